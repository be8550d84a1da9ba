/*
 * Holds the screen that places a phoresis order for one sample and a read-only screen that shows a
 * sample's phoresis comments. For an order, the caller passes the sample and the patient through
 * setSample and setPatient, and Form_Load lists the programs. An EditRecord compares the chosen
 * program and the number with their last taken state, and the leave guard uses it to ask about
 * unsaved edits. The Save button and the guard both store through saveOrder, which returns true
 * only once the order is stored.
 */
#include "orders/screens/PhoresisScreens.h"
#include "orders/PhoresisOrder.h"
#include "orders/screens/OrderControls.h"
#include "frame/core/ErrorTrap.h"
#include "results/ResultSupport.h"
#include "frame/core/Format.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/UpDownBuddy.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {

const QString kOrder = QStringLiteral("frmOrderPhoresis");

// Text that results::sampleNumber cannot read gives 0, so callers get a number in every case.
qint64 sampleNumber(const QString& text)
{
    return results::sampleNumber(text).value_or(0);
}

} // namespace

frmOrderPhoresis::frmOrderPhoresis(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Order Phoresis"));
    auto label = [](const char* name) { return named(new QLabel, QLatin1String(name)); };
    lblName = label("lblName");
    lblChart = label("lblChart");
    lblAandE = label("lblAandE");
    lblDoB = label("lblDoB");
    lblAge = label("lblAge");
    lblSex = label("lblSex");
    lblClinician = label("lblClinician");
    lblSampleDate = label("lblSampleDate");
    lblSampleID = label("lblSampleID");
    lstOrder = named(new QListWidget, QStringLiteral("lstOrder"));
    txtPhoresisNumber = named(new QLineEdit(QStringLiteral("0000")), QStringLiteral("txtPhoresisNumber"));
    udPhoresisNumber = named(new QSpinBox, QStringLiteral("udPhoresisNumber"));
    // The range matches the four digits that saveOrder accepts.
    udPhoresisNumber->setRange(0, 9999);
    udPhoresisNumber->setButtonSymbols(QSpinBox::UpDownArrows);
    // Narrow enough to leave little but the arrows; the number itself is shown and typed in
    // txtPhoresisNumber.
    udPhoresisNumber->setFixedWidth(22);
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("E&xit"));
    // Save stays hidden until a program is clicked in the list. The guard's question can still
    // save without the button.
    cmdSave->hide();

    auto* grid = new QGridLayout;
    const QList<QPair<QString, QLabel*>> rows{
        {QStringLiteral("Sample ID"), lblSampleID}, {QStringLiteral("Name"), lblName},
        {QStringLiteral("Chart"), lblChart},        {QStringLiteral("A and E"), lblAandE},
        {QStringLiteral("DoB"), lblDoB},            {QStringLiteral("Age"), lblAge},
        {QStringLiteral("Sex"), lblSex},            {QStringLiteral("Clinician"), lblClinician},
        {QStringLiteral("Sample Date"), lblSampleDate}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Phoresis Number")));
    number->addWidget(txtPhoresisNumber);
    number->addWidget(udPhoresisNumber);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(lstOrder);
    v->addLayout(number);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);

    connect(lstOrder, &QListWidget::itemClicked, this, [this] { cmdSave->show(); });
    // Steps of the arrows are written to the text box padded to four digits: 7 becomes "0007". The
    // text box, not the spin box, is what saveOrder reads.
    connect(udPhoresisNumber, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int n) { txtPhoresisNumber->setText(Format(n, QStringLiteral("0000"))); });
    ArrowsStepFromTyped(udPhoresisNumber, txtPhoresisNumber);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A program picked or a number typed and not saved is asked about on leaving.
    m_order = new EditRecord(this, QStringLiteral("Electrophoresis order"));
    // The list has no text of its own to watch, so the record gets one function to read the chosen
    // program and one to put it back. Reading also asks for the selected state, because a list can
    // have a current item that is not selected; that counts as no program.
    m_order->bindCustom(
        QStringLiteral("lstOrder"),
        [this] { return lstOrder->currentItem() && lstOrder->currentItem()->isSelected() ? lstOrder->currentItem()->text() : QString(); },
        [this](const QString& program) {
            const auto found = lstOrder->findItems(program, Qt::MatchExactly);
            if (found.isEmpty()) {
                // A program no longer listed, or none at all, clears both the current row and the
                // selection, so the reading function gives an empty string again.
                lstOrder->setCurrentRow(-1);
                lstOrder->clearSelection();
            } else {
                lstOrder->setCurrentItem(found.first());
            }
        },
        {}, BoxRule::asTyped(), QStringLiteral("Program"));
    m_order->watch(txtPhoresisNumber, BoxRule::text(), QStringLiteral("Phoresis Number"));
    // Takes the starting state after both fields are bound, so the untouched screen does not count
    // as edited.
    m_order->takeState();
    leaveGuard().watch(m_order);
    leaveGuard().setSave([this] { return saveOrder(); });
}

// The label keeps the text as it was given, while the order is saved under the number read from it
// into m_sample.
void frmOrderPhoresis::setSample(const QString& number)
{
    m_sample = sampleNumber(number);
    lblSampleID->setText(number);
}

// The whole record is kept because saveOrder copies it into the order; the labels are for display
// and are not read back.
void frmOrderPhoresis::setPatient(const orders::PhoresisPatient& patient)
{
    m_patient = patient;
    lblName->setText(patient.name);
    lblChart->setText(patient.chart);
    lblAandE->setText(patient.aandE);
    lblDoB->setText(patient.dob);
    lblAge->setText(patient.age);
    lblSex->setText(patient.sex);
    lblClinician->setText(patient.clinician);
    lblSampleDate->setText(Format(patient.sampleDate, QStringLiteral("dd/mm/yyyy")));
}

// The state is taken after the list is filled, so whatever the fields hold at this point counts as
// unedited.
void frmOrderPhoresis::Form_Load()
{
    PopulateTestCodes();
    m_order->takeState();
}

void frmOrderPhoresis::PopulateTestCodes()
{
    trap(kOrder, QStringLiteral("PopulateTestCodes"), [&] {
        const QStringList programs = orders::PhoresisPrograms();
        // With no programs read, the list is left as it stands instead of being cleared.
        if (programs.isEmpty())
            return;
        lstOrder->clear();
        lstOrder->addItems(programs);
    });
}

// Closes only after a successful save, so a refused or failed order stays on the screen to be
// corrected.
void frmOrderPhoresis::cmdSave_Click()
{
    if (saveOrder())
        unload();
}

// Each early return leaves only the lambda, with saved still false, and a failure caught by the
// trap ends the same way. The checks run in order: the number first, which needs no read, then the
// sample's own values.
bool frmOrderPhoresis::saveOrder()
{
    bool saved = false;
    trap(kOrder, QStringLiteral("cmdSave_Click"), [&] {
        // The instrument takes the phoresis number as four digits: a word or
        // a longer number would reach it as another sample's.
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{1,4}$"));
        // One to four digits pass, with blanks around them ignored in the test: "7" and "0007" are
        // accepted, while "12345", "12a" and an empty box are refused.
        if (!fourDigits.match(txtPhoresisNumber->text().trimmed()).hasMatch()) {
            iMsg(QStringLiteral("The Phoresis Number must be a number from 0000 to 9999."), vbExclamation + vbOKOnly);
            return;
        }
        const qint64 sample = m_sample;
        // Read at the time of saving, and the same values are then passed to SavePhoresisOrder, so
        // the order is stored with what the refusal was judged on.
        const orders::PhoresisValues values = orders::ReadPhoresisValues(sample);
        const QString refusal = orders::PhoresisRefusal(values);
        if (!refusal.isEmpty()) {
            iMsg(refusal);
            return;
        }
        orders::PhoresisOrder o;
        // Assigns only the patient part of the order; the program, number and sample are filled in
        // below.
        static_cast<orders::PhoresisPatient&>(o) = m_patient;
        o.program = lstOrder->currentItem() ? lstOrder->currentItem()->text() : QString();
        o.number = txtPhoresisNumber->text();
        o.sampleId = sample;
        orders::SavePhoresisOrder(o, values);
        // Reached only when the save did not throw. It makes the saved entry the new unedited
        // state, so the unload that follows in cmdSave_Click does not ask about it.
        m_order->takeState();
        saved = true;
    });
    return saved;
}

// ---------------------------------------------------------------- frmPhoresisComments

frmPhoresisComments::frmPhoresisComments(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Phoresis Comments"));
    auto box = [](const char* name) {
        auto* b = named(new QPlainTextEdit, QLatin1String(name));
        b->setReadOnly(true);
        return b;
    };
    txtImmunologyA = box("txtImmunologyA");
    txtImmunologyB = box("txtImmunologyB");
    txtImmunologyC = box("txtImmunologyC");
    txtImmunologyD = box("txtImmunologyD");
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("E&xit"));
    auto* v = new QVBoxLayout(this);
    // Only the first pair spells out its type; the others are converted to it. The order here is
    // the order of the boxes on the screen.
    for (const auto& [caption, b] : {std::pair<const char*, QPlainTextEdit*>{"Serum Immunotyping Comments", txtImmunologyA},
                                     {"Serum Immunofixation Comments", txtImmunologyB},
                                     {"Electrophoresis Comments", txtImmunologyC},
                                     {"Serum Electrophoresis Comments", txtImmunologyD}}) {
        v->addWidget(new QLabel(QLatin1String(caption)));
        v->addWidget(b);
    }
    v->addWidget(cmdExit, 0, Qt::AlignRight);
    setCancelButton(cmdExit);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        // Drops the sample on exit, so the caller has to set SampleID again before the next
        // Form_Load.
        SampleID.clear();
        unload();
    });
}

void frmPhoresisComments::Form_Load()
{
    trap(QStringLiteral("frmPhoresisComments"), QStringLiteral("Form_Load"), [&] {
        const QHash<QString, QString> c = orders::PhoresisComments(sampleNumber(SampleID));
        // A comment type the sample does not have gives an empty string from value(), which also
        // wipes any text left in the box by an earlier sample. The four keys must stay paired with
        // the captions set in the constructor.
        txtImmunologyA->setPlainText(c.value(QStringLiteral("IT")));
        txtImmunologyB->setPlainText(c.value(QStringLiteral("FIX")));
        txtImmunologyC->setPlainText(c.value(QStringLiteral("ECOM")));
        txtImmunologyD->setPlainText(c.value(QStringLiteral("ELEC")));
    });
}

} // namespace qv

#include "moc_PhoresisScreens.cpp"
