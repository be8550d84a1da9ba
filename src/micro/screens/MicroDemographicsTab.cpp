// The microbiology sample screen, tab 0: the patient and request details,
// their save, check and validation, the patient look-ups and the specimen site.
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/UserStore.h"
#include "frame/core/basDates.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basDatesScreen.h"
#include "frame/widgets/basLibraryScreen.h"
#include "frame/widgets/basSharedScreen.h"
#include "micro/MicroSite.h"
#include "micro/Isolates.h"
#include "micro/Sensitivities.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "micro/screens/MicroEvents.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace qv {

using namespace micro;

namespace MicroDemographicsTabFile {

// The discipline LoadDemographics asks Observations for when it fills the demographic comment box.
const QString DemographicDiscipline = QStringLiteral("Demographic");

// A time box holds "hh:mm" or nothing.
QTime typedTime(const QLineEdit* box)
{
    // An empty box and an unreadable text both come back as an invalid QTime, so a caller that has
    // to tell them apart asks timeBoxEmpty as well. The second pattern takes a one-digit hour:
    // "9:05" fails HH:mm and is read by H:mm, while "25:10" fails both.
    const QString t = box->text().trimmed();
    QTime v = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!v.isValid())
        v = QTime::fromString(t, QStringLiteral("H:mm"));
    return v;
}

bool timeBoxEmpty(const QLineEdit* box)
{
    // A box that shows just its mask, "__:__" or a bare colon, counts as empty too.
    // demographicsDetails relies on this to let a sample without a time through while refusing a
    // time that cannot be read.
    const QString t = box->text().trimmed();
    return t.isEmpty() || t == QLatin1String("__:__") || t == QLatin1String(":");
}

QString timeText(const QTime& t)
{
    // An invalid time becomes an empty text, so typedTime and timeText agree on how "no time"
    // looks in a box.
    return t.isValid() ? Format(t, QStringLiteral("hh:mm")) : QString();
}

QComboBox* editableCombo(const QString& name)
{
    auto* c = named(new QComboBox, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void setComboText(QComboBox* box, const QString& text)
{
    // An editable box takes the text as it is, without selecting a list entry. A fixed list can
    // show nothing but its own entries, so there the text is looked up first.
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // MatchFixedString without the case flag ignores case, so "urine" selects an existing "Urine".
    // A text not found is appended and selected, which keeps a stored site visible even when the
    // list no longer holds it; an empty text is added as an entry in the same way.
    int i = box->findText(text, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

} // namespace MicroDemographicsTabFile

QWidget* frmEditMicrobiologyNew::buildDemographicsTab()
{
    // Makes the controls first, then places them, then connects them, and that order is needed
    // because the later parts use the member pointers set by the first. The page is returned
    // without a parent, so the caller has to place it somewhere that takes ownership.
    auto* page = named(new QWidget, QStringLiteral("fraDemographics"));
    auto* g = new QGridLayout(page);

    lblChartNumber = named(new QLabel(HospName[0] + QStringLiteral(" Chart #")), QStringLiteral("lblChartNumber"));
    txtChart = named(new QLineEdit, QStringLiteral("txtChart"));
    lblAandE = named(new QLabel(QStringLiteral("A and E")), QStringLiteral("lblAandE"));
    txtAandE = named(new QLineEdit, QStringLiteral("txtAandE"));
    lblNameTitle = named(new QLabel(QStringLiteral("Name")), QStringLiteral("lblNameTitle"));
    txtName = named(new QLineEdit, QStringLiteral("txtName"));
    txtDoB = named(new QLineEdit, QStringLiteral("txtDoB"));
    txtAge = named(new QLineEdit, QStringLiteral("txtAge"));
    txtSex = named(new QLineEdit, QStringLiteral("txtSex"));
    txtSex->setReadOnly(true);
    tAddress[0] = named(new QLineEdit, QStringLiteral("tAddress_0"));
    tAddress[1] = named(new QLineEdit, QStringLiteral("tAddress_1"));
    cmbWard = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbWard"));
    cmbClinician = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbClinician"));
    cmbGP = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbGP"));
    cmbHospital = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbHospital"));
    // Wide enough for their longest ordinary content.
    WideEnoughFor(txtName, QStringLiteral("Fitzgerald-O'Brien, Mary"));
    WideEnoughFor(cmbClinician, QStringLiteral("Dr Fitzgerald-Doyle"));
    WideEnoughFor(cmbHospital, QStringLiteral("Regional General Hospital"));
    txtClinDetails = named(new QLineEdit, QStringLiteral("txtClinDetails"));
    // A longer text stored by another program is shown whole.
    LimitTyping(txtClinDetails, MicroClDetailsWidth);
    cmbClinDetails = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbClinDetails"));
    cmbDemogComment = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbDemogComment"));
    for (int i = 0; i < 3; ++i)
        iToday[size_t(i)] = named(new QPushButton(QStringLiteral("Today")), QStringLiteral("iToday_%1").arg(i));
    for (int i = 0; i < 2; ++i) {
        const QString arrowText = i == 0 ? QStringLiteral("<") : QStringLiteral(">");
        iRunDate[size_t(i)] = named(new QPushButton(arrowText), QStringLiteral("iRunDate_%1").arg(i));
        iSampleDate[size_t(i)] = named(new QPushButton(arrowText), QStringLiteral("iSampleDate_%1").arg(i));
        iRecDate[size_t(i)] = named(new QPushButton(arrowText), QStringLiteral("iRecDate_%1").arg(i));
    }
    txtDemographicComment = named(new QPlainTextEdit, QStringLiteral("txtDemographicComment"));
    txtDemographicComment->setTabChangesFocus(true);
    dtRunDate = DatePickerBox(QStringLiteral("dtRunDate"));
    dtSampleDate = DatePickerBox(QStringLiteral("dtSampleDate"));
    dtRecDate = DatePickerBox(QStringLiteral("dtRecDate"));
    tSampleTime = named(new QLineEdit, QStringLiteral("tSampleTime"));
    tRecTime = named(new QLineEdit, QStringLiteral("tRecTime"));
    cRooH[0] = named(new QRadioButton(QStringLiteral("Routine")), QStringLiteral("cRooH_0"));
    cRooH[1] = named(new QRadioButton(QStringLiteral("Out of Hours")), QStringLiteral("cRooH_1"));
    chkPregnant = named(new QCheckBox(QStringLiteral("Pregnant")), QStringLiteral("chkPregnant"));
    chkPenicillin = named(new QCheckBox(QStringLiteral("Penicillin Allergy")), QStringLiteral("chkPenicillin"));
    cmbSite = MicroDemographicsTabFile::editableCombo(QStringLiteral("cmbSite"));
    txtSiteDetails = named(new QLineEdit, QStringLiteral("txtSiteDetails"));
    lblSiteDetails = named(new QLabel, QStringLiteral("lblSiteDetails"));
    lstABsInUse = named(new QListWidget, QStringLiteral("lstABsInUse"));
    lstABsInUse->setMaximumHeight(70);
    lblABsInUse = named(new QLabel, QStringLiteral("lblABsInUse"));
    cmbABsInUse = named(new QComboBox, QStringLiteral("cmbABsInUse"));
    // The antibiotic picker and the list of current antibiotics share one place in the layout. The
    // picker starts hidden; cmdABsInUse_Click swaps it in and cmbABsInUse_Click swaps the list
    // back.
    cmbABsInUse->setVisible(false);
    cmdABsInUse = named(new QPushButton(QStringLiteral("...")), QStringLiteral("cmdABsInUse"));
    cmdABsInUse->setMaximumWidth(30);
    lblAddWardGP = named(new QLabel, QStringLiteral("lblAddWardGP"));
    cmdOrderTests = named(new QPushButton(QStringLiteral("Order Tests")), QStringLiteral("cmdOrderTests"));
    bsearch = named(new QPushButton(QStringLiteral("Searc&h")), QStringLiteral("bsearch"));
    bDoB = named(new QPushButton(QStringLiteral("Search")), QStringLiteral("bDoB"));
    cmdDemoVal = named(new QPushButton(QStringLiteral("&Validate")), QStringLiteral("cmdDemoVal"));
    txtWhoSaved = named(new QLineEdit, QStringLiteral("txtWhoSaved"));
    txtWhoSaved->setReadOnly(true);
    txtWhoSaved->setVisible(false);
    txtNoCopies = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("txtNoCopies"));
    // Accepts nothing or one to two digits, so the number of copies is blank or 0 to 99.
    txtNoCopies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), txtNoCopies));
    for (int i = 0; i < 3; ++i)
        cmdObserva[size_t(i)] = named(new QPushButton(QStringLiteral("Observa")), QStringLiteral("cmdObserva_%1").arg(i));
    cmdBloodCulture_1 = named(new QPushButton(QStringLiteral("Identification")), QStringLiteral("cmdBloodCulture_1"));
    cmdSaveDemographics = named(new QPushButton(QStringLiteral("Save && &Hold")), QStringLiteral("cmdSaveDemographics"));
    cmdSaveInc = named(new QPushButton(QStringLiteral("&Save")), QStringLiteral("cmdSaveInc"));
    // In a QDialog, Enter pressed in an entry box can click a button whose autoDefault is on.
    // Switching it off keeps a stray Enter from saving, validating or opening a search.
    for (QPushButton* b : {cmdOrderTests, bsearch, bDoB, cmdDemoVal, cmdSaveDemographics, cmdSaveInc})
        b->setAutoDefault(false);

    // r is the current grid row, and the last widget placed in a row usually carries the r++. A
    // widget added after that one lands in the next row, so new controls go before it.
    int r = 0;
    g->addWidget(lblChartNumber, r, 0);
    g->addWidget(txtChart, r, 1);
    g->addWidget(lblAandE, r, 2);
    g->addWidget(txtAandE, r, 3);
    g->addWidget(lblNameTitle, r, 4);
    g->addWidget(txtName, r, 5, 1, 2);
    g->addWidget(bsearch, r++, 7);
    g->addWidget(new QLabel(QStringLiteral("D.o.B.")), r, 0);
    g->addWidget(txtDoB, r, 1);
    g->addWidget(bDoB, r, 2);
    g->addWidget(new QLabel(QStringLiteral("Age")), r, 3);
    g->addWidget(txtAge, r, 4);
    g->addWidget(new QLabel(QStringLiteral("Sex")), r, 5);
    g->addWidget(txtSex, r++, 6);
    g->addWidget(new QLabel(QStringLiteral("Address")), r, 0);
    g->addWidget(tAddress[0], r, 1, 1, 3);
    g->addWidget(tAddress[1], r++, 4, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Ward")), r, 0);
    g->addWidget(cmbWard, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Clinician")), r, 2);
    g->addWidget(cmbClinician, r, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("GP")), r, 5);
    g->addWidget(cmbGP, r++, 6, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Hospital")), r, 0);
    g->addWidget(cmbHospital, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Clinical Details")), r, 2);
    g->addWidget(txtClinDetails, r, 3, 1, 4);
    g->addWidget(cmbClinDetails, r++, 7);
    {
        // The date frame the date order check colours, with its error label.
        auto* fraDate = named(new QWidget, QStringLiteral("fraDate"));
        auto* dg = new QGridLayout(fraDate);
        dg->setContentsMargins(0, 0, 0, 0);
        dg->addWidget(named(new QLabel(QStringLiteral("Run")), QStringLiteral("lblDate_1")), 0, 0);
        dg->addWidget(dtRunDate, 0, 1);
        dg->addWidget(new QLabel(QStringLiteral("Sample")), 0, 2);
        dg->addWidget(dtSampleDate, 0, 3);
        dg->addWidget(tSampleTime, 0, 4);
        dg->addWidget(named(new QLabel(QStringLiteral("Received")), QStringLiteral("lblDate_0")), 0, 5);
        dg->addWidget(dtRecDate, 0, 6);
        dg->addWidget(tRecTime, 0, 7);
        auto* arrows = new QHBoxLayout;
        for (QPushButton* b : {iRunDate[0], iRunDate[1], iToday[0], iSampleDate[0], iSampleDate[1], iToday[1],
                               iRecDate[0], iRecDate[1], iToday[2]}) {
            b->setAutoDefault(false);
            b->setMaximumWidth(50);
            arrows->addWidget(b);
        }
        auto* lblDateError = named(new QLabel(QStringLiteral("Date Sequence Error")), QStringLiteral("lblDateError"));
        lblDateError->setStyleSheet(QStringLiteral("color: red"));
        lblDateError->hide();
        arrows->addWidget(lblDateError);
        dg->addLayout(arrows, 1, 0, 1, 8);
        g->addWidget(fraDate, r, 0, 2, 8);
        // The date frame spans two grid rows, so the counter moves by two; moving by one would lay
        // the next widgets over its arrows.
        r += 2;
    }
    g->addWidget(cRooH[0], r, 0);
    g->addWidget(cRooH[1], r, 1);
    g->addWidget(chkPregnant, r, 2);
    g->addWidget(chkPenicillin, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Copies")), r, 4);
    g->addWidget(txtNoCopies, r++, 5);
    g->addWidget(new QLabel(QStringLiteral("Site")), r, 0);
    g->addWidget(cmbSite, r, 1);
    g->addWidget(txtSiteDetails, r, 2, 1, 2);
    g->addWidget(cmdOrderTests, r, 4);
    g->addWidget(lblSiteDetails, r++, 5, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Patients Current Antibiotics")), r, 0);
    {
        auto* abs = new QHBoxLayout;
        abs->addWidget(lstABsInUse, 1);
        abs->addWidget(cmbABsInUse, 1);
        abs->addWidget(cmdABsInUse);
        g->addLayout(abs, r, 1, 1, 2);
    }
    g->addWidget(lblABsInUse, r++, 3, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Comment")), r, 0);
    g->addWidget(txtDemographicComment, r, 1, 1, 6);
    g->addWidget(cmbDemogComment, r++, 7);
    g->addWidget(lblAddWardGP, r++, 0, 1, 8);
    for (int i = 0; i < 3; ++i)
        g->addWidget(cmdObserva[size_t(i)], r, i);
    g->addWidget(cmdBloodCulture_1, r, 3);
    ++r;
    g->addWidget(cmdDemoVal, r, 4);
    g->addWidget(cmdSaveDemographics, r, 5);
    g->addWidget(cmdSaveInc, r, 6);

    // Edits mark the demographics as unsaved.
    auto marking = [this] { markDemographicsChanged(); };
    // textEdited is emitted for typing but not for setText, so a load or a patient look-up that
    // fills these boxes does not mark them as changed through this connection.
    for (QLineEdit* e : {txtChart, txtAandE, txtName, txtDoB, txtAge, tAddress[0], tAddress[1], txtClinDetails,
                         tSampleTime, tRecTime, txtSiteDetails})
        connect(e, &QLineEdit::textEdited, this, marking);
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP, cmbHospital})
        connect(c->lineEdit(), &QLineEdit::textEdited, this, marking);
    // Unlike textEdited, dateChanged is emitted for setDate too, and the same holds for the
    // comment's textChanged and the radio button's toggled below. A load therefore sets off these
    // marks, and LoadDemographics calls setDemographicButtons(false) once its boxes are filled.
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        connect(d, &QDateEdit::dateChanged, this, marking);
    // The date order is checked whenever a date or time changes: typed,
    // picked, stepped by an arrow or "Today", or shown by a load.
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { SetDatesColour(this); });
    for (QLineEdit* t : {tSampleTime, tRecTime})
        connect(t, &QLineEdit::textChanged, this, [this] { SetDatesColour(this); });
    connect(txtDemographicComment, &QPlainTextEdit::textChanged, this, marking);
    connect(cRooH[0], &QRadioButton::toggled, this, marking);
    // clicked is not emitted by setChecked, so showing a stored pregnancy adds no text. The search
    // for "Pregnant" keeps the words from being added twice: "Fever" becomes "Fever Pregnant;" and
    // a second tick leaves it so. Clearing the tick leaves the text in place.
    connect(chkPregnant, &QCheckBox::clicked, this, [this] {
        if (chkPregnant->isChecked() && !txtClinDetails->text().contains(QLatin1String("Pregnant")))
            txtClinDetails->setText(txtClinDetails->text() + QStringLiteral(" Pregnant;"));
        // The save button follows the validation state: while the demographics are validated, a
        // click here must not light it.
        cmdSaveDemographics->setEnabled(!m_demoValid);
    });
    connect(chkPenicillin, &QCheckBox::clicked, this, [this] { chkPenicillin_Click(); });
    connect(cmdABsInUse, &QPushButton::clicked, this, [this] { cmdABsInUse_Click(); });
    connect(cmbABsInUse, qOverload<int>(&QComboBox::activated), this, [this] { cmbABsInUse_Click(); });
    connect(lstABsInUse, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstABsInUse_Click(lstABsInUse->row(item)); });
    connect(cmbWard, &QComboBox::editTextChanged, this, [this] { SetWardClinGP(); });
    // A GP picked from the list implies the ward "GP". activated is emitted for the user's choice
    // and not for setEditText, so loading a stored GP does not overwrite the stored ward.
    connect(cmbGP, qOverload<int>(&QComboBox::activated), this, [this] {
        resetInactivity();
        cmbWard->setEditText(QStringLiteral("GP"));
        SetWardClinGP();
        markDemographicsChanged();
    });
    connect(txtSiteDetails, &QLineEdit::textChanged, this, [this] {
        lblSiteDetails->setText(cmbSite->currentText() + QStringLiteral(" ") + txtSiteDetails->text());
    });

    onLostFocus(txtChart, [this] { txtChart_LostFocus(); });
    onLostFocus(txtAandE, [this] { txtAandE_LostFocus(); });
    onLostFocus(txtName, [this] { txtName_LostFocus(); });
    onLostFocus(txtDoB, [this] { txtDoB_LostFocus(); });
    onLostFocus(cmbWard, [this] { cmbWard_LostFocus(); });
    // A code typed becomes the known name; a name as loaded is left as
    // stored, so that passing through the box changes nothing.
    onLostFocus(cmbClinician, [this] {
        resetInactivity();
        // Without an m_demo record there is nothing to compare with, and the look-up then runs on
        // whatever the box holds. The GP box below follows the same rule.
        if (m_demo && !m_demo->boxChanged(cmbClinician))
            return;
        // The hospital on show is part of the look-up, so the same code can give a different
        // clinician after the hospital is changed.
        cmbClinician->setEditText(QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(),
                                             cmbHospital->currentText()));
    });
    onLostFocus(cmbGP, [this] {
        if (m_demo && !m_demo->boxChanged(cmbGP))
            return;
        cmbGP->setEditText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), cmbHospital->currentText()));
    });
    connect(cmbHospital, qOverload<int>(&QComboBox::activated), this, [this] { cmbHospital_Click(); });
    connect(cmbHospital, &QComboBox::editTextChanged, this, [this](const QString& text) {
        lblChartNumber->setText(text.trimmed() + QStringLiteral(" Chart #"));
    });
    onLostFocus(cmbHospital, [this] { cmbHospital_LostFocus(); });
    // The chosen text is added behind what is already typed, and the picker is emptied afterwards.
    // The emptying matters: takeTypedClinicalDetails adds whatever is left in the picker, so a
    // text left standing there would be added a second time.
    connect(cmbClinDetails, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        txtClinDetails->setText(txtClinDetails->text() + cmbClinDetails->itemText(i) + QStringLiteral(" "));
        cmbClinDetails->setCurrentIndex(-1);
        cmbClinDetails->setEditText(QString());
        markDemographicsChanged();
    });
    onLostFocus(cmbClinDetails, [this] {
        resetInactivity();
        const QString typed = cmbClinDetails->currentText().trimmed();
        if (typed.isEmpty())
            return;
        // Leaving the box just expands a known code in place; a text that is no code stays as
        // typed. Adding it to the clinical details is the work of takeTypedClinicalDetails.
        const QString text = micro::ListTextForCode(QStringLiteral("CD"), typed);
        if (!text.isEmpty())
            cmbClinDetails->setEditText(text);
    });
    connect(cmbDemogComment, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        appendDemographicComment(cmbDemogComment->itemText(i));
        markDemographicsChanged();
    });
    onLostFocus(cmbDemogComment, [this] { takeTypedDemographicComment(); });
    // The date arrows move a date a day, never past today; "Today" sets it.
    auto stepDate = [this](QDateEdit* d, int days) {
        // A step back is not limited, but a step forward needs a date before today. With today the
        // 10th, the 9th moves to the 10th and the 10th stays where it is. The demographics are
        // marked as changed even when the date did not move.
        const QDate moved = d->date().addDays(days);
        if (days < 0 || d->date() < Clock::now().date())
            d->setDate(moved);
        markDemographicsChanged();
    };
    const std::array<QDateEdit*, 3> pickers{dtRunDate, dtSampleDate, dtRecDate};
    const std::array<std::array<QPushButton*, 2>*, 3> arrows{&iRunDate, &iSampleDate, &iRecDate};
    for (size_t p = 0; p < 3; ++p) {
        // The lambdas capture by value because stepDate, pickers and p are locals of this method
        // and are gone by the time a button is clicked.
        connect((*arrows[p])[0], &QPushButton::clicked, this, [=] { stepDate(pickers[p], -1); });
        connect((*arrows[p])[1], &QPushButton::clicked, this, [=] { stepDate(pickers[p], 1); });
    }
    connect(iToday[0], &QPushButton::clicked, this, [this] { dtRunDate->setDate(Clock::now().date()); });
    connect(iToday[1], &QPushButton::clicked, this, [this] {
        // The sample's "Today" follows the run date when that lies in the past, so a sample
        // entered for an earlier run does not get a sample date after it. With a run date of the
        // 7th and today the 10th it gives the 7th; with a run date of today or later it gives the
        // 10th.
        const QDate today = Clock::now().date();
        dtSampleDate->setDate(dtRunDate->date() < today ? dtRunDate->date() : today);
    });
    connect(iToday[2], &QPushButton::clicked, this, [this] { dtRecDate->setDate(Clock::now().date()); });
    onLostFocus(cmbSite, [this] { cmbSite_LostFocus(); });
    // The sex box is chosen by clicks (blank, Male, Female) and keys act as clicks.
    txtSex->installEventFilter(this);

    connect(cmbSite, qOverload<int>(&QComboBox::activated), this, [this] { cmbSite_Click(); });
    connect(cmbSite, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // The label follows the site during a load as well. The lines after the m_loading check
        // are for a change made outside a load, because they alter the search box, the order
        // button and the number of copies.
        lblSiteDetails->setText(text + QStringLiteral(" ") + txtSiteDetails->text());
        if (m_loading)
            return;
        cmdOrderTests->setEnabled(true);
        MicroDemographicsTabFile::setComboText(cmbSiteSearch, text);
        // An MRSA site, in upper or lower case, asks for two copies, and other sites for one. The
        // number is set again at each change of the site's text outside a load, replacing a number
        // typed before it.
        txtNoCopies->setText(text.toUpper().contains(QLatin1String("MRSA")) ? QStringLiteral("2") : QStringLiteral("1"));
    });
    connect(cmdOrderTests, &QPushButton::clicked, this, [this] { cmdOrderTests_Click(); });
    connect(cmdSaveDemographics, &QPushButton::clicked, this, [this] { cmdSaveDemographics_Click(); });
    connect(cmdSaveInc, &QPushButton::clicked, this, [this] { cmdSaveInc_Click(); });
    connect(cmdDemoVal, &QPushButton::clicked, this, [this] { cmdDemoVal_Click(); });
    enableForOpener(bsearch, MicroSideScreens::patientSearch);
    enableForOpener(bDoB, MicroSideScreens::patientSearch);
    connect(bsearch, &QPushButton::clicked, this, [this] {
        resetInactivity();
        // Both search buttons open the same screen. The last argument tells the two searches
        // apart: false goes with the patient's name, true with the date of birth.
        callOpener(MicroSideScreens::patientSearch, *this, txtName->text().trimmed(), false);
    });
    connect(bDoB, &QPushButton::clicked, this, [this] {
        resetInactivity();
        callOpener(MicroSideScreens::patientSearch, *this, txtDoB->text(), true);
    });
    return page;
}

PatientControls frmEditMicrobiologyNew::patientControls()
{
    // The bundle holds pointers to the live controls and no copies of their contents, so whoever
    // receives it reads and writes the screen itself. It can be filled only after
    // buildDemographicsTab has made the controls.
    PatientControls c;
    c.txtChart = txtChart;
    c.txtName = txtName;
    c.txtSex = txtSex;
    c.txtDoB = txtDoB;
    c.txtAge = txtAge;
    c.cmbWard = cmbWard;
    c.cmbClinician = cmbClinician;
    c.cmbGP = cmbGP;
    c.cmbHospital = cmbHospital;
    c.taddress[0] = tAddress[0];
    c.taddress[1] = tAddress[1];
    c.txtAandE = txtAandE;
    c.dtRunDate = dtRunDate;
    c.txtSampleID = txtSampleID;
    c.cRooH[0] = cRooH[0];
    c.cRooH[1] = cRooH[1];
    c.txtDemographicComment = txtDemographicComment;
    c.tSampleTime = tSampleTime;
    return c;
}

// ------------------------------------------------------------------ loading

void frmEditMicrobiologyNew::setChartLabel(const QString& hospital, bool foreign)
{
    // Red with yellow text warns that the chart number belongs to another hospital than the
    // laboratory's own. An empty style sheet takes the warning away again.
    lblChartNumber->setText(hospital + QStringLiteral(" Chart #"));
    lblChartNumber->setStyleSheet(foreign ? QStringLiteral("background-color: red; color: yellow") : QString());
}

void frmEditMicrobiologyNew::ClearDemographics()
{
    // Puts the patient and request boxes to their starting values: today's dates, the time now as
    // received, the ward "GP" and the laboratory's own hospital. The site, its details and the
    // current antibiotics are not touched here; LoadDemographics empties those.
    const QDate today = Clock::now().date();
    dtRunDate->setDate(today);
    dtSampleDate->setDate(today);
    dtRecDate->setDate(today);
    tRecTime->setText(Format(Clock::now(), QStringLiteral("HH:nn")));
    tSampleTime->clear();
    for (QLineEdit* e : {txtChart, txtAandE, txtName, tAddress[0], tAddress[1], txtSex, txtDoB, txtAge, txtClinDetails})
        e->clear();
    cmbWard->setEditText(QStringLiteral("GP"));
    cmbClinician->setEditText(QString());
    cmbGP->setEditText(QString());
    cmbHospital->setEditText(HospName[0]);
    txtDemographicComment->clear();
    setChartLabel(HospName[0], false);
    chkPregnant->setChecked(false);
    chkPenicillin->setChecked(false);
    lblAddWardGP->clear();
    EnableDemographicEntry(true);
}

void frmEditMicrobiologyNew::LoadDemographics()
{
    // The rows held for the previous sample are dropped before the trapped part begins. If the
    // load then fails, no later save can compare this sample with the other one's rows.
    m_demoRow.reset();
    m_siteRow.reset();
    // Resets the site, the antibiotics and the validation state, then reads the site, the
    // demographics and the comment in turn. The patient boxes are not emptied here when no
    // demographics are stored; ClearDemographics does that.
    trap(MicroScreenModule, QStringLiteral("LoadDemographics"), [&] {
        (IsRoutine(Clock::now()) ? cRooH[0] : cRooH[1])->setChecked(true);
        lstABsInUse->clear();
        lblABsInUse->clear();
        cmbSite->setEditText(QString());
        txtSiteDetails->clear();
        cmdDemoVal->setText(QStringLiteral("&Validate"));
        m_demoValid = false;
        EnableDemographicEntry(true);
        cmbSite->setEnabled(true);
        // The return leaves the lambda and not the method. With no sample number the reads are
        // skipped, but the lines after the trap still run and take the boxes as they stand for the
        // values at load.
        if (txtSampleID->text().trimmed().isEmpty())
            return;
        GetSampleIDWithOffset();
        // The row is kept as well as shown, because demographicsDetails hands it to the save as
        // the site the user started from.
        m_siteRow = LoadMicroSiteDetails(SampleIDWithOffset);
        if (const auto& site = m_siteRow) {
            cmbSite->setEditText(site->Site);
            txtSiteDetails->setText(site->SiteDetails);
            lstABsInUse->addItems(site->antibiotics);
        }
        lblABsInUse->setText(currentAntibioticsLine());
        MicroDemographicsTabFile::setComboText(cmbSiteSearch, cmbSite->currentText());

        const auto stored = LoadMicroDemographics(SampleIDWithOffset);
        // The stored row is kept whole, while the boxes show a typed version of it. The save gets
        // both, through the MicroDemographicsEdit built in demographicsDetails.
        m_demoRow = stored ? std::optional<db::Row>(stored->row) : std::nullopt;
        m_releasedAtLoad = stored && stored->releasedToResultsService;
        if (stored) {
            showStoredDemographics(*stored);
            // The boxes are filled before entry is closed, and both the button text and
            // m_demoValid follow the stored mark. cmdDemoVal_Click decides by m_demoValid whether
            // a click validates or opens again.
            if (stored->Valid) {
                cmdDemoVal->setText(QStringLiteral("VALID"));
                m_demoValid = true;
                EnableDemographicEntry(false);
            }
        }
        // Each comment found replaces the text of the one before it, so the box ends up with the
        // last. When nothing is stored the box is left as it was.
        if (const auto comments =
                Observations::Load(double(SampleIDWithOffset), {MicroDemographicsTabFile::DemographicDiscipline}))
            for (const Observation& o : *comments)
                txtDemographicComment->setPlainText(o.Comment);
        SetWardClinGP();
        // Comes after the filling, since setting the dates, the routine choice and the comment
        // sets off the same signals as a user's change.
        setDemographicButtons(false);
    });
    // What a save compares with: the boxes as the load left them.
    m_demoAtLoad = shownDemographics();
    if (m_demo) {
        // The table and key have to name the present sample before its row is taken, so that the
        // record describes the sample on show.
        m_demo->setSource(QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), SampleIDWithOffset}});
        takeDemographicsRowAsLoaded();
    }
}

// The record holds the row of the sample on show (its Valid with it), never
// one read for another sample: the boxes are painted by the load itself.
void frmEditMicrobiologyNew::takeDemographicsRowAsLoaded()
{
    // A sample without a row is recorded as absent, which is not the same as a row of empty
    // values. The comment lock is refreshed on this path too, or it would keep the Valid of the
    // sample shown before.
    if (!m_demoRow) {
        m_demo->loadAbsent();
        holdDemographicCommentLock();
        return;
    }
    // The old record is emptied first, so that no column of an earlier row survives. takeState
    // comes last, when the columns are in and the boxes already show the load.
    m_demo->clear();
    for (int i = 0; i < m_demoRow->count(); ++i)
        m_demo->keepLoaded(m_demoRow->name(i), (*m_demoRow)[i].value());
    m_demo->takeState();
    holdDemographicCommentLock();
}

void frmEditMicrobiologyNew::holdDemographicCommentLock()
{
    // The comments are saved under the validation mark of the demographics, so their record gets
    // the same Valid. m_demo has to hold the new value before this is called, which is why the
    // callers change it first.
    if (m_comments && m_demo)
        m_comments->keepLoaded(QStringLiteral("Valid"), m_demo->loaded(QStringLiteral("Valid")));
}

// The sample's stored demographics in the boxes (not the validation).
void frmEditMicrobiologyNew::showStoredDemographics(const StoredMicroDemographics& stored)
{
    const MicroDemographics& d = stored.shown;
    // A hospital is shown as stored; none stored shows the laboratory's own.
    if (d.Hospital.trimmed().isEmpty()) {
        cmbHospital->setEditText(HospName[0]);
        setChartLabel(HospName[0], false);
    } else {
        cmbHospital->setEditText(d.Hospital);
        // The comparison ignores case and outer blanks, so the own hospital stored with a trailing
        // blank or in capitals is not shown as foreign.
        setChartLabel(d.Hospital.trimmed(), d.Hospital.trimmed().toUpper() != HospName[0].trimmed().toUpper());
    }
    // A date that is not stored leaves its picker on the day it already shows, since a QDateEdit
    // ignores an invalid date anyway.
    if (d.RunDate.isValid())
        dtRunDate->setDate(d.RunDate);
    if (d.SampleDate.isValid())
        dtSampleDate->setDate(d.SampleDate);
    if (d.RecDate.isValid())
        dtRecDate->setDate(d.RecDate);
    // Without a stored routine or out-of-hours mark, the choice LoadDemographics made from the
    // present time stays.
    if (stored.RooH)
        (d.Routine ? cRooH[0] : cRooH[1])->setChecked(true);
    txtChart->setText(d.Chart);
    txtAandE->setText(d.AandE);
    txtName->setText(d.PatName);
    tAddress[0]->setText(d.Addr0);
    tAddress[1]->setText(d.Addr1);
    txtSex->setText(d.Sex);
    txtDoB->setText(d.DoB.isValid() ? Format(d.DoB, QStringLiteral("dd/mm/yyyy")) : QString());
    txtAge->setText(d.Age);
    cmbClinician->setEditText(d.Clinician);
    cmbGP->setEditText(d.GP);
    cmbWard->setEditText(d.Ward);
    txtClinDetails->setText(d.ClDetails);
    tSampleTime->setText(MicroDemographicsTabFile::timeText(d.SampleTime));
    tRecTime->setText(MicroDemographicsTabFile::timeText(d.RecTime));
    // setChecked does not emit clicked, so these two lines do not add the pregnancy or allergy
    // words to the clinical details just shown.
    chkPregnant->setChecked(d.Pregnant);
    chkPenicillin->setChecked(d.PenicillinAllergy);
}

micro::MicroDemographics frmEditMicrobiologyNew::shownDemographics() const
{
    // The reverse of showStoredDemographics. The load's values and the present ones are both read
    // through here, so a difference between them comes from a change in the boxes and not from the
    // way a value is shown. A date of birth or a time that cannot be read stays an invalid value.
    MicroDemographics d;
    d.Chart = txtChart->text();
    d.AandE = txtAandE->text();
    d.PatName = txtName->text();
    if (IsDate(txtDoB->text()))
        d.DoB = CDate(txtDoB->text()).date();
    d.Age = txtAge->text();
    d.Sex = txtSex->text();
    d.Addr0 = tAddress[0]->text();
    d.Addr1 = tAddress[1]->text();
    d.Ward = cmbWard->currentText();
    d.Clinician = cmbClinician->currentText();
    d.GP = cmbGP->currentText();
    d.ClDetails = txtClinDetails->text();
    d.Hospital = cmbHospital->currentText();
    d.SampleDate = dtSampleDate->date();
    d.RecDate = dtRecDate->date();
    d.RunDate = dtRunDate->date();
    d.SampleTime = MicroDemographicsTabFile::typedTime(tSampleTime);
    d.RecTime = MicroDemographicsTabFile::typedTime(tRecTime);
    d.Routine = cRooH[0]->isChecked();
    d.Pregnant = chkPregnant->isChecked();
    d.PenicillinAllergy = chkPenicillin->isChecked();
    return d;
}

// ------------------------------------------------------------------ saving

bool frmEditMicrobiologyNew::SaveDemographics(const std::function<void()>& with, const QString& notSaved)
{
    // Returns true only when the write succeeded and the details were part of it. A save that kept
    // just the comments gives false, so callers do not move on from a sample whose details were
    // not stored.
    bool saved = false;
    // A failure before the writes (reading the stored details) is a failure too.
    const bool ran = trap(MicroScreenModule, QStringLiteral("SaveDemographics"), [&] {
        // The box is rewritten with the number as it was read, in plain digits, before the save
        // uses it in its messages.
        txtSampleID->setText(QString::number(typedNumber()));
        // Without a set of writes the save ends here with false. That is an ordinary return and no
        // failure, so the notSaved sentence below is not shown for it.
        const std::optional<MicroSampleWrites> w = sampleWrites(true);
        if (!w)
            return;
        // The comments are kept even when the sample time was refused; what
        // goes with the details is written only with them.
        saved = writeSample(*w, QStringLiteral("SaveDemographics"), w->details ? with : std::function<void()>(),
                            notSaved) &&
                w->details;
    });
    // The save's failures are told by writeSample; one before it is told here
    // when the caller has a sentence for it.
    if (!ran && !notSaved.isEmpty())
        iMsg(notSaved, vbExclamation);
    return saved;
}

// Fills the site and demographics part of w from the screen. False means the sample time could not
// be read, and w is then left as it came; the questions further down do not make it fail.
bool frmEditMicrobiologyNew::demographicsDetails(MicroSampleWrites& w)
{
    if (!MicroDemographicsTabFile::timeBoxEmpty(tSampleTime) &&
        !MicroDemographicsTabFile::typedTime(tSampleTime).isValid()) {
        iMsg(QStringLiteral("Invalid Time"), vbExclamation);
        return false;
    }
    QStringList abs;
    for (int i = 0; i < lstABsInUse->count(); ++i)
        abs.append(lstABsInUse->item(i)->text());
    // Read again at the moment of saving, so the questions compare with what is stored now and not
    // with what the load found.
    const auto stored = LoadMicroDemographics(SampleIDWithOffset);
    // The questions come first, so that what is stored is written at once;
    // only a detail changed on this screen is asked about.
    if (stored) {
        const MicroDemographics shown = shownDemographics();
        for (const ConfirmChange& c : ChangesToConfirm(shown, *stored)) {
            // The typed value is compared with the one at load. If the ward was loaded as "GP",
            // another workstation stored "Ward 3" and the box still says "GP", it differs from the
            // store but was not typed here, so no question is asked. The last branch stands for
            // the clinician, so a further field in ChangesToConfirm needs its own branch here and
            // in the chain below.
            const bool typed = c.field == QLatin1String("Name")  ? shown.PatName != m_demoAtLoad.PatName
                               : c.field == QLatin1String("DoB") ? shown.DoB != m_demoAtLoad.DoB
                               : c.field == QLatin1String("Chart") ? shown.Chart != m_demoAtLoad.Chart
                               : c.field == QLatin1String("Ward")  ? shown.Ward != m_demoAtLoad.Ward
                                                                   : shown.Clinician != m_demoAtLoad.Clinician;
            if (!typed || !ConfirmDemographicChange(c.field, c.stored, c.shown, QString::number(SampleIDWithOffset)))
                continue;
            if (c.field == QLatin1String("Name"))
                txtName->setText(c.stored);
            else if (c.field == QLatin1String("DoB"))
                txtDoB->setText(c.stored);
            else if (c.field == QLatin1String("Chart"))
                txtChart->setText(c.stored);
            else if (c.field == QLatin1String("Ward"))
                cmbWard->setEditText(c.stored);
            else
                cmbClinician->setEditText(c.stored);
        }
    }
    w.site = cmbSite->currentText();
    w.siteDetails = txtSiteDetails->text();
    w.antibiotics = abs;
    w.siteLoaded = m_siteRow;
    // The boxes are read a second time because the questions above may have put stored values back
    // into them. The three parts are the row as read, the boxes as loaded and the boxes now, from
    // which the save can tell what was changed on this screen.
    w.demographics = MicroDemographicsEdit{m_demoRow, m_demoAtLoad, shownDemographics()};
    return true;
}

bool frmEditMicrobiologyNew::writeSample(const MicroSampleWrites& w, const QString& procedure,
                                         const std::function<void()>& results, const QString& notSaved)
{
    // Filled by SaveMicroSample and handed to takeWritesAsLoaded after a successful save, so that
    // the next save compares with what this one wrote. The second lambda below is the way for a
    // refused save: it reads the sample again and repaints it without losing what was typed.
    std::optional<db::Row> demographicsAsLoaded;
    const bool ok = SaveOrTell(
        MicroScreenModule, procedure, QStringLiteral("microbiology sample"), txtSampleID->text(),
        [&] { SaveMicroSample(w, results, &demographicsAsLoaded); },
        [&] {
            // The rows as stored now are the rows loaded: the boxes nobody
            // touched show them, the typed ones keep what was typed, and a
            // second save writes it over them knowingly.
            reloadCommentsKeepingTyped(QString(), {}, true);
            // A section validated or locked meanwhile is shown closed now, and
            // its next save is refused too.
            if (w.section)
                showSectionStateAgain(w.section->tab);
            for (const SectionAsRead& s : w.commentSections)
                showSectionStateAgain(s.tab);
            // The sample is read by the number inside w, the one the save was for, and not by the
            // number on the screen. With no demographics stored there is nothing to repaint, and
            // the handler ends here.
            const auto stored = LoadMicroDemographics(w.stored);
            if (!stored)
                return;
            // Demographics typed beside a save that did not take them were
            // not refused: they stay typed over the values they were typed
            // over, and their own save is refused where another workstation
            // changed them.
            const MicroDemographicsEdit typedBefore{m_demoRow, m_demoAtLoad, shownDemographics()};
            // typedBefore is taken before this line because its three parts are about to be
            // replaced: the row here, the values at load and the boxes by the repaint.
            m_demoRow = stored->row;
            // Validated meanwhile: shown closed, as a load shows it.
            if (stored->Valid && !m_demoValid) {
                cmdDemoVal->setText(QStringLiteral("VALID"));
                m_demoValid = true;
                EnableDemographicEntry(false);
                setDemographicButtons(false);
            }
            const auto site = LoadMicroSiteDetails(w.stored);
            // A save that did not include the details keeps the site row read earlier, so a site
            // typed meanwhile is still compared with the row it was typed over.
            if (w.details)
                m_siteRow = site;
            // During the repaint the site's change handler must not treat the text as a user's
            // choice, or it would reset the number of copies and enable ordering. The earlier
            // value is put back afterwards, so a load already under way is not ended early.
            const bool wasLoading = std::exchange(m_loading, true);
            const auto paintStored = [&] {
                showStoredDemographics(*stored);
                // No row stored: the site boxes as stored are empty (typing
                // in them stays typing, put back over them).
                cmbSite->setEditText(site ? site->Site : QString());
                txtSiteDetails->setText(site ? site->SiteDetails : QString());
                lstABsInUse->clear();
                if (site)
                    lstABsInUse->addItems(site->antibiotics);
                // Taken inside the repaint, while the boxes show nothing but stored values. Taken
                // later, after the typing is put back, the typed text would pass for loaded text
                // and its change would go unnoticed.
                m_demoAtLoad = shownDemographics();
            };
            if (w.details) {
                m_demo->reloadKeepingTyped(stored->row, true, paintStored);
            } else {
                // In this branch m_demoRow is set a second time, from typedBefore and the new row,
                // so the plain stored row assigned further up lasts only for a save that included
                // the details.
                m_demo->readAgainKeepingTyped(stored->row, true, paintStored);
                m_demoRow = MicroDemographicsTypedOver(typedBefore, stored->row, m_demoAtLoad);
            }
            holdDemographicCommentLock();
            // Validated meanwhile: shown locked, the typing kept, until un-validated.
            m_demoValid = stored->Valid;
            // Written for both outcomes, so a sample un-validated at another workstation is opened
            // here just as one validated there is closed.
            cmdDemoVal->setText(stored->Valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
            EnableDemographicEntry(!stored->Valid);
            m_loading = wasLoading;
        },
        {m_comments, m_demo, m_sectionLocks}, notSaved);
    // The record moves on to the written values only after a success. After a refusal the handler
    // above has already set it from the stored rows.
    if (ok)
        takeWritesAsLoaded(w, demographicsAsLoaded);
    return ok;
}

bool frmEditMicrobiologyNew::CheckTimes()
{
    // Just the one hospital named here insists on the times; elsewhere the check passes at once.
    if (HospName[0] != QLatin1String("Pellbrook"))
        return true;
    // The sentence in the comment serves as the mark that the question was answered. It is
    // searched for exactly as it is added below, so the two texts have to be changed together;
    // otherwise the user is asked again at each save.
    if (!MicroDemographicsTabFile::typedTime(tSampleTime).isValid() &&
        !txtDemographicComment->toPlainText().contains(QLatin1String("Sample Time Unknown."))) {
        if (iMsg(QStringLiteral("Is Sample Time unknown?"), vbYesNo + vbQuestion) == vbYes) {
            txtDemographicComment->setPlainText(txtDemographicComment->toPlainText() +
                                                QStringLiteral(" Sample Time Unknown."));
        } else {
            const QString answer = iTIME(QStringLiteral("Sample Time?"), QStringLiteral("Quorvane"),
                                         QStringLiteral("__:__"));
            // An answer left as the mask "__:__" does not parse, and false then stops the save
            // that asked. The time box is filled only from an answer that parses.
            if (!QTime::fromString(answer, QStringLiteral("HH:mm")).isValid())
                return false;
            tSampleTime->setText(answer);
        }
    }
    // The received time has no "unknown" choice: it has to be readable in the box or given in
    // answer to the question.
    if (!MicroDemographicsTabFile::typedTime(tRecTime).isValid()) {
        const QString answer = iTIME(QStringLiteral("Received Time?"), QStringLiteral("Quorvane"),
                                     QStringLiteral("__:__"));
        if (!QTime::fromString(answer, QStringLiteral("HH:mm")).isValid())
            return false;
        tRecTime->setText(answer);
    }
    return true;
}

bool frmEditMicrobiologyNew::cmdSaveDemographics_Click()
{
    // Stays false on each way out but a stored save, and cmdDemoVal_Click relies on that before it
    // validates.
    bool saved = false;
    trap(MicroScreenModule, QStringLiteral("cmdSaveDemographics_Click"), [&] {
        resetInactivity();
        // The checks are of the sample on show, not of a number typed over it.
        GetSampleIDWithOffset();
        // EntriesOK comes first, so the questions about the times are not asked while another
        // entry is still refused.
        if (!EntriesOK(txtSampleID->text(), txtName->text(), txtSex->text(), cmbWard->currentText(),
                       cmbGP->currentText()) ||
            !CheckTimes())
            return;
        cmdSaveDemographics->setText(QStringLiteral("Saving"));
        saved = SaveDemographics();
        // The caption is put back before the result is looked at, so a refused save does not leave
        // the button reading "Saving".
        cmdSaveDemographics->setText(QStringLiteral("Save && &Hold"));
        // A refused save keeps the typing on show, and the buttons lit.
        if (!saved)
            return;
        UPDATEMRU(txtSampleID->text(), cMRU);
        txtSampleID->setFocus();
        setDemographicButtons(false);
        tellSaved(txtSampleID->text());
    });
    return saved;
}

void frmEditMicrobiologyNew::cmdSaveInc_Click()
{
    // Makes the same checks and the same save as the Save and Hold button, and then goes on to the
    // next sample number instead of staying.
    trap(MicroScreenModule, QStringLiteral("cmdSaveInc_Click"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        if (!EntriesOK(txtSampleID->text(), txtName->text(), txtSex->text(), cmbWard->currentText(),
                       cmbGP->currentText()) ||
            !CheckTimes())
            return;
        // A refused save stays on the sample, its edits on show: moving on
        // would leave them behind unsaved.
        if (!SaveDemographics())
            return;
        // Remembered before the box moves on, so that the message at the end names the sample that
        // was saved. It is read after the save because SaveDemographics rewrites the box.
        const QString saved = txtSampleID->text();
        UPDATEMRU(saved, cMRU);
        setDemographicButtons(false);
        // After saving 1041 the box holds 1042, and LoadAllDetails then loads that sample. The
        // number has to be set first because the load works from the box.
        txtSampleID->setText(QString::number(typedNumber() + 1));
        LoadAllDetails();
        txtSampleID->selectAll();
        txtSampleID->setFocus();
        setResultButtons(false);
        tellSaved(saved);
    });
}

// ------------------------------------------------------------------ validation

void frmEditMicrobiologyNew::cmdDemoVal_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdDemoVal_Click"), [&] {
        resetInactivity();
        if (!m_demoValid) {
            GetSampleIDWithOffset();
            if (!EntriesOK(txtSampleID->text(), txtName->text(), txtSex->text(), cmbWard->currentText(),
                           cmbGP->currentText()))
                return;
            // Nothing is validated after a refused save, and a refused
            // validation stays on the sample.
            if (!cmdSaveDemographics_Click())
                return;
            // ValidateDemographics returns nothing, so its success is read from m_demoValid. Only
            // then does the number step to the next sample, which LoadAllDetails below loads.
            ValidateDemographics(true);
            if (!m_demoValid)
                return;
            txtSampleID->setText(QString::number(typedNumber() + 1));
            txtSampleID->selectAll();
            txtSampleID->setFocus();
        } else {
            // Worked out before the validation is taken off, because ValidateDemographics changes
            // the Valid held in m_demo and m_comments. Typing can stand in closed boxes after a
            // save was refused because the sample had been validated elsewhere.
            const bool typed = !SameMicroDemographics(shownDemographics(), m_demoAtLoad)
                               || (m_demo && m_demo->changed()) || (m_comments && m_comments->changed());
            ValidateDemographics(false);
            if (typed && !m_demoValid) {
                // Un-validated to correct them: what was typed while they were
                // validated stays on the screen, for the next save to store.
                setDemographicButtons(true);
                // Returning here skips LoadAllDetails, which would paint the stored values over
                // the typing that is to be kept.
                return;
            }
        }
        LoadAllDetails();
        cmdSaveInc->setEnabled(false);
        cmdSaveDemographics->setEnabled(false);
    });
}

void frmEditMicrobiologyNew::ValidateDemographics(bool validate)
{
    trap(MicroScreenModule, QStringLiteral("ValidateDemographics"), [&] {
        GetSampleIDWithOffset();
        if (validate) {
            // Unsaved changes are stored first, so the validation covers what is on the screen. If
            // that save is refused, nothing is validated.
            if (demographicsChangedMark() && !SaveDemographics())
                return;
            // What is validated is what was shown: the details as loaded (or
            // as just stored), each only while it still holds that value.
            MicroSampleWrites w;
            // w carries just the sample, the user and the time, with no section or details set
            // here. The validation itself runs as the results step inside the same save.
            w.stored = SampleIDWithOffset;
            w.user = UserName;
            w.now = Clock::now();
            bool validated = false;
            const MicroDemographicsEdit shown{m_demoRow, m_demoAtLoad, shownDemographics()};
            // Two things have to succeed: writeSample, which can be refused or fail, and the
            // validation inside it, which reports through validated. Unless both do, the screen
            // stays open and unvalidated.
            if (!writeSample(w, QStringLiteral("ValidateDemographics"), [&] {
                    validated = ValidateMicroDemographicsAsShown(w.stored, shown, UserName, w.now);
                }))
                return;
            if (!validated)
                return;
            // The validation's own write is taken as loaded.
            m_demo->keepLoaded(QStringLiteral("Valid"), 1);
            holdDemographicCommentLock();
            m_demoValid = true;
            EnableDemographicEntry(false);
            cmdDemoVal->setText(QStringLiteral("VALID"));
            setDemographicButtons(false);
            return;
        }
        const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                   QString(), true);
        // A wrong or missing password leaves m_demoValid as it was, and cmdDemoVal_Click reads
        // from it whether the demographics were opened.
        if (!VerifyUserPassword(typed))
            return;
        if (!SetMicroDemographicsValid(SampleIDWithOffset, false, UserName, &m_demoRow))
            return;
        // Opened again: what was typed on the details is saved by a Save.
        m_demo->keepLoaded(QStringLiteral("Valid"), 0);
        holdDemographicCommentLock();
        m_demoValid = false;
        EnableDemographicEntry(true);
        cmdDemoVal->setText(QStringLiteral("&Validate"));
    });
}

void frmEditMicrobiologyNew::EnableDemographicEntry(bool enable)
{
    // The validate button is left out of this list, since it has to stay usable to take the
    // validation off again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblChartNumber, txtChart, txtAandE, txtName, txtDoB, txtAge, txtSex, lblABsInUse, lblAddWardGP,
             lblSiteDetails, bsearch, bDoB, cmbWard, cmbClinician, cmbGP, cmbHospital, txtDemographicComment,
             chkPregnant, chkPenicillin, txtNoCopies, dtRunDate, dtSampleDate, dtRecDate, tSampleTime, tRecTime,
             cRooH[0], cRooH[1], cmbSite, txtSiteDetails, lstABsInUse, txtClinDetails})
        w->setEnabled(enable);
    // The loop has just enabled both search buttons without regard to the search screen.
    // enableForOpener sets them again according to patientSearch, as it did when the page was
    // built.
    if (enable) {
        enableForOpener(bsearch, MicroSideScreens::patientSearch);
        enableForOpener(bDoB, MicroSideScreens::patientSearch);
    }
    StatusBar1_3->setText(enable ? QStringLiteral("Check Demographics") : QStringLiteral("Demographics Validated"));
}

void frmEditMicrobiologyNew::FillNameDemographics()
{
    trap(MicroScreenModule, QStringLiteral("FillNameDemographics"), [&] {
        // Hidden before the read, so the name saved with an earlier sample does not stay on show
        // when this one has no row, no user or cannot be read.
        txtWhoSaved->setVisible(false);
        const auto stored = LoadMicroDemographics(SampleIDWithOffset);
        if (!stored || stored->UserName.trimmed().isEmpty())
            return;
        txtWhoSaved->setText(QStringLiteral("Saved By ") + stored->UserName.trimmed() + QStringLiteral(" On ") +
                             Format(stored->DateTimeDemographics, QStringLiteral("dd/mm/yyyy hh:mm:ss")));
        txtWhoSaved->setVisible(true);
    });
}

void frmEditMicrobiologyNew::SetWardClinGP()
{
    // Builds one line from the address, ward, GP, the GP's own address and the clinician, for
    // example "1 High St Town : GP : Dr A:" followed by the last two. It reads the boxes as they
    // are, so it has to be called again after one of them is filled by code; the ward's edits do
    // so through their signal.
    lblAddWardGP->setText(tAddress[0]->text().trimmed() + QStringLiteral(" ") + tAddress[1]->text().trimmed() +
                          QStringLiteral(" : ") + cmbWard->currentText() + QStringLiteral(" : ") +
                          cmbGP->currentText() + QStringLiteral(":") + AddressOfGP(cmbGP->currentText()) +
                          QStringLiteral(" ") + cmbClinician->currentText());
}

void frmEditMicrobiologyNew::takeTypedDemographicComment()
{
    const QString typed = cmbDemogComment->currentText();
    if (typed.trimmed().isEmpty())
        return;
    // A known code gives its list text and anything else is taken as typed.
    // appendDemographicComment empties the picker, so a second call without new typing returns at
    // the check above and adds nothing.
    const QString text = micro::ListTextForCode(QStringLiteral("DE"), typed.trimmed());
    appendDemographicComment(text.isEmpty() ? typed : text);
}

void frmEditMicrobiologyNew::takeTypedClinicalDetails()
{
    const QString typed = cmbClinDetails->currentText().trimmed();
    if (typed.isEmpty())
        return;
    const QString text = micro::ListTextForCode(QStringLiteral("CD"), typed);
    // Works like the pick from the list: the text goes behind the details with a blank after it
    // and the picker is emptied, so a repeated call does not add it again.
    txtClinDetails->setText(txtClinDetails->text() + (text.isEmpty() ? typed : text) + QStringLiteral(" "));
    cmbClinDetails->setCurrentIndex(-1);
    cmbClinDetails->setEditText(QString());
}

void frmEditMicrobiologyNew::appendDemographicComment(const QString& text)
{
    // The trim removes the joining blank when the box was empty. "Haemolysed" added to nothing
    // gives "Haemolysed", and "Repeat" added to that gives "Haemolysed Repeat".
    txtDemographicComment->setPlainText(
        QString(txtDemographicComment->toPlainText() + QStringLiteral(" ") + text).trimmed());
    cmbDemogComment->setCurrentIndex(-1);
    cmbDemogComment->setEditText(QString());
}

void frmEditMicrobiologyNew::cmbHospital_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmbHospital_Click"), [&] {
        lblChartNumber->setText(cmbHospital->currentText().trimmed() + QStringLiteral(" Chart #"));
        // The GPs, clinicians and wards belong to a hospital, so the lists are filled again for
        // the one chosen.
        FillGPsClinWard(this, cmbHospital->currentText());
        markDemographicsChanged();
    });
}

// The typed beginning of a hospital is completed to its list entry.
void frmEditMicrobiologyNew::cmbHospital_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("cmbHospital_LostFocus"), [&] {
        // A value as loaded is left as stored: passing through changes nothing.
        if (m_demo && !m_demo->boxChanged(cmbHospital))
            return;
        const QString typed = cmbHospital->currentText();
        if (cmbHospital->count() == 0)
            return;
        QString found;
        // Takes the first entry that begins with the typed text, in either case. Without a match
        // the typed text stays as it is.
        for (int i = 0; i < cmbHospital->count() && found.isEmpty(); ++i)
            if (cmbHospital->itemText(i).left(typed.size()).compare(typed, Qt::CaseInsensitive) == 0)
                found = cmbHospital->itemText(i);
        if (found.isEmpty())
            return;
        // A second pass moves on to a longer entry that begins with the one found. With "St Mary"
        // and "St Mary North" in the list, "st" first finds "St Mary" and ends as "St Mary North".
        // found changes inside the loop, so later entries are compared with the newer, longer
        // text.
        for (int i = 0; i < cmbHospital->count(); ++i)
            if (cmbHospital->itemText(i) != found &&
                cmbHospital->itemText(i).left(found.size()).compare(found, Qt::CaseInsensitive) == 0)
                found = cmbHospital->itemText(i);
        cmbHospital->setEditText(found);
    });
}

void frmEditMicrobiologyNew::FillDemographicLists()
{
    trap(MicroScreenModule, QStringLiteral("FillDemographicComments"), [&] {
        LoadListGeneric(cmbHospital, QStringLiteral("HO"));
        cmbHospital->setEditText(HospName[0]);
        FillGPsClinWard(this, HospName[0]);
        cmbDemogComment->clear();
        cmbDemogComment->addItems(DemographicCommentTexts());
        // Adding entries to an empty combo box makes Qt select the first of them. Clearing the
        // text keeps that entry from being taken as a typed comment when the box loses focus.
        cmbDemogComment->setEditText(QString());
        LoadListGeneric(cmbClinDetails, QStringLiteral("CD"));
        cmbClinDetails->setEditText(QString());
    });
}

// ------------------------------------------------------------------ patient look-ups

void frmEditMicrobiologyNew::showPatient(const micro::FeedPatient& p)
{
    // Fills the boxes from a patient found in the feed. The GP and the hospital are not set and
    // keep what they show. Text set by code emits no textEdited, so a caller that wants the
    // changes marked has to do that itself.
    txtChart->setText(p.Chart);
    txtName->setText(p.PatName);
    txtDoB->setText(p.DoB);
    // The age is worked out at the run date and not at today's, so a sample entered late gets the
    // age that belongs to its run. Without a date of birth it is cleared, so the previous
    // patient's age does not remain.
    txtAge->setText(p.DoB.isEmpty() ? QString()
                                    : CalcAge(p.DoB, Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
    txtSex->setText(p.Sex);
    tAddress[0]->setText(p.Addr0);
    tAddress[1]->setText(p.Addr1);
    cmbWard->setEditText(p.Ward);
    cmbClinician->setEditText(p.Clinician);
}

void frmEditMicrobiologyNew::LoadDemo(const QString& number)
{
    trap(MicroScreenModule, QStringLiteral("LoadDemo"), [&] {
        // An empty kind means there is nothing to look up for this number. With no patient found
        // the boxes also stay as they are.
        const QString kind = CheckDemographics(number);
        if (kind.isEmpty())
            return;
        if (const auto p = FindFeedPatient(kind, number))
            showPatient(*p);
    });
}

void frmEditMicrobiologyNew::lblChartNumber_Click()
{
    trap(MicroScreenModule, QStringLiteral("lblChartNumber_Click"), [&] {
        // The click acknowledges the warning colours, and that happens even when there is no chart
        // number to look up.
        lblChartNumber->setStyleSheet(QString());
        if (txtChart->text().trimmed().isEmpty())
            return;
        LoadPatientFromChart(*this);
        setDemographicButtons(true);
    });
}

void frmEditMicrobiologyNew::txtChart_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("txtChart_LostFocus"), [&] {
        // A chart as loaded is left as stored; only what is typed is cased.
        if (!m_demo || m_demo->boxChanged(txtChart))
            txtChart->setText(txtChart->text().trimmed().toUpper());
        // The look-up runs just when there is no name yet, so leaving the chart box does not
        // replace a patient already typed or loaded.
        if (!txtChart->text().isEmpty() && txtName->text().trimmed().isEmpty())
            LoadPatientFromChart(*this);
    });
}

void frmEditMicrobiologyNew::txtAandE_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("txtAandE_LostFocus"), [&] {
        // Validated details must not be replaced by a look-up, nor the save buttons lit, so
        // nothing further happens here.
        if (m_demoValid)
            return;
        // A number as loaded is left as stored; only what is typed is cased.
        if (!m_demo || m_demo->boxChanged(txtAandE))
            txtAandE->setText(txtAandE->text().trimmed().toUpper());
        if (SiteIs(QStringLiteral("Dranwick")))
            LoadPatientFromAandE(*this);
        // Asked after the site's own look-up, so LoadDemo is a second attempt for when the name is
        // still empty and does not overwrite a patient that was found.
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtAandE->text());
        setDemographicButtons(true);
    });
}

void frmEditMicrobiologyNew::txtName_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("txtName_LostFocus"), [&] {
        // A value as loaded is left as stored: passing through changes nothing.
        if (m_demo && !m_demo->boxChanged(txtName))
            return;
        QString name = txtName->text();
        QString sex = txtSex->text();
        // NameLostFocus works on copies of the two texts and may change both. They are written
        // back only where they differ, so an unchanged box is not set again.
        NameLostFocus(name, sex);
        if (name != txtName->text())
            txtName->setText(name);
        if (sex != txtSex->text())
            txtSex->setText(sex);
    });
}

void frmEditMicrobiologyNew::txtDoB_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("txtDoB_LostFocus"), [&] {
        if (!txtDoB->isEnabled() || (m_demo && !m_demo->boxChanged(txtDoB)))
            return;
        const QString dob = Convert62Date(txtDoB->text().trimmed(), 2, Clock::now());
        if (IsDate(dob)) {
            txtDoB->setText(dob);
            // The age follows the corrected date at once, again as at the run date. An empty
            // result means no age could be worked out, and the red background points the user to
            // the date.
            txtAge->setText(CalcAge(dob, Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
            txtDoB->setStyleSheet(txtAge->text().isEmpty() ? QStringLiteral("background-color: red") : QString());
        } else {
            txtDoB->clear();
        }
    });
}

void frmEditMicrobiologyNew::txtSex_Click()
{
    if (!txtSex->isEnabled())
        return;
    // A click steps from blank to Male, to Female and back to blank. Another stored text matches
    // none of the branches and stays, though the demographics are still marked as changed.
    const QString s = txtSex->text();
    if (s.isEmpty())
        txtSex->setText(QStringLiteral("Male"));
    else if (s == QLatin1String("Male"))
        txtSex->setText(QStringLiteral("Female"));
    else if (s == QLatin1String("Female"))
        txtSex->clear();
    markDemographicsChanged();
}

void frmEditMicrobiologyNew::cmbWard_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("cmbWard_LostFocus"), [&] {
        // A value as loaded is left as stored: passing through changes nothing.
        if (m_demo && !m_demo->boxChanged(cmbWard))
            return;
        const QString typed = cmbWard->currentText().trimmed();
        if (typed.isEmpty()) {
            cmbWard->setEditText(QStringLiteral("GP"));
            return;
        }
        // Wards are looked up under the code of the hospital on show. An empty box and a ward not
        // known there both end as "GP".
        const QString code = ListCodeFor(QStringLiteral("HO"), cmbHospital->currentText());
        const QString text = WardInUse(code, typed);
        cmbWard->setEditText(text.isEmpty() ? QStringLiteral("GP") : text);
    });
}

// ------------------------------------------------------------------ the specimen site

void frmEditMicrobiologyNew::FillSites()
{
    trap(MicroScreenModule, QStringLiteral("FillSites"), [&] {
        const QStringList sites = MicroSites();
        cmbSite->clear();
        cmbSite->addItems(sites);
        cmbSiteSearch->clear();
        // The search box gets a blank first entry so that it can show no site. Apart from that
        // both boxes hold the same list.
        cmbSiteSearch->addItem(QString());
        cmbSiteSearch->addItems(sites);
    });
}

void frmEditMicrobiologyNew::cmbSite_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmbSite_Click"), [&] {
        // The question is put only for a blood culture site with Bactek3DEnabled set, because the
        // conditions are tested from left to right.
        if (cmbSite->currentText().toUpper() == QLatin1String("BLOOD CULTURE") && Bactek3DEnabled &&
            iMsg(QStringLiteral("Order Blood Culture?"), vbYesNo + vbQuestion) == vbYes) {
            if (txtName->text().isEmpty() || txtDoB->text().isEmpty() || txtSex->text().isEmpty()) {
                iMsg(QStringLiteral("Must have patient Name, DoB, and Sex"));
                // Deselects the site and returns before its effects run, so an order that cannot
                // be made does not change the tabs or the search box.
                cmbSite->setCurrentIndex(-1);
                return;
            }
            // The order is stored with the details or not at all: a save
            // refused (told in its sentence) or failing orders nothing, and a
            // failure is told too. The site chosen stays on show as typed.
            SaveDemographics(
                [&] {
                    if (MicroScreenHooks::bloodCultureRequest)
                        MicroScreenHooks::bloodCultureRequest(*this);
                },
                NotDoneText(QStringLiteral("Order Blood Culture")));
        }
        // Runs whether the order was stored, refused or declined. The result of SaveDemographics
        // is not asked for, since the chosen site stays in the box either way.
        cmbSiteEffects();
        MicroDemographicsTabFile::setComboText(cmbSiteSearch, cmbSite->currentText());
    });
}

void frmEditMicrobiologyNew::cmbSiteEffects()
{
    trap(MicroScreenModule, QStringLiteral("cmbSiteEffects"), [&] {
        const QString site = cmbSite->currentText();
        GetTabsFromSetUp();
        // A change of the site's text enables this button through the editTextChanged handler; a
        // choice from the list turns it off again here.
        cmdOrderTests->setEnabled(false);
        if (Val(GetOptionSetting(QStringLiteral("EnablePatHistoryMicro"), QStringLiteral("0"))) == 1)
            callOpener(MicroSideScreens::siteHistory, site);
        // No order screen opens for a sample number of none.
        const bool sampleShown = shownSample() != 0;
        // Faeces is matched anywhere in the site's name, while Urine has to be the whole name.
        if (sampleShown && site.contains(QLatin1String("Faeces"))) {
            callOpener(MicroScreenHooks::orderFaeces, *this);
            // Done straight after the order screen returns and before further details are shown,
            // so that m_siteRow already counts its write as known.
            takeOrderScreenSiteWrite();
            txtSiteDetails->clear();
        } else if (sampleShown && site == QLatin1String("Urine") && MicroScreenHooks::orderUrine) {
            const auto [details, redSub] = MicroScreenHooks::orderUrine(QString::number(shownTypedNumber()));
            takeOrderScreenSiteWrite();
            txtSiteDetails->setText(details);
            // The tab is shown on request but not hidden here when redSub is false.
            if (redSub)
                setTabVisible(TabRedSub, true);
        }
        lblSiteDetails->setText(site + QStringLiteral(" ") + txtSiteDetails->text());
        setDemographicButtons(true);
    });
}

void frmEditMicrobiologyNew::takeOrderScreenSiteWrite()
{
    // The order screen may write the site's row itself. Taking that write into the loaded row
    // keeps the next save from being refused over a change this user made. A sample number of 0
    // means no sample is shown and nothing is taken over.
    if (const qint64 stored = shownSample())
        m_siteRow = MicroSiteWithOwnWrite(m_siteRow, stored);
}

void frmEditMicrobiologyNew::cmbSite_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("cmbSite_LostFocus"), [&] {
        // A value as loaded is left as stored: passing through changes nothing.
        if (m_demo && !m_demo->boxChanged(cmbSite))
            return;
        const QString typed = cmbSite->currentText();
        if (typed.trimmed().isEmpty())
            return;
        // A site not in the list is removed together with its details, which would otherwise
        // describe a site no longer named. The search box is then brought into line with whatever
        // remains.
        if (!IsKnownSite(typed)) {
            cmbSite->setEditText(QString());
            txtSiteDetails->clear();
        }
        MicroDemographicsTabFile::setComboText(cmbSiteSearch, cmbSite->currentText());
    });
}

void frmEditMicrobiologyNew::cmdOrderTests_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdOrderTests_Click"), [&] {
        resetInactivity();
        // No sample on show: no order screen opens for a number 0.
        if (shownSample() == 0)
            return;
        const QString site = cmbSite->currentText();
        if (site == QLatin1String("Urine")) {
            if (MicroScreenHooks::orderUrine) {
                const auto [details, redSub] = MicroScreenHooks::orderUrine(QString::number(shownTypedNumber()));
                takeOrderScreenSiteWrite();
                // Details already typed are kept when the order screen returns none.
                // cmbSiteEffects differs here: after a new choice of site it shows the returned
                // text even when it is empty.
                if (!details.isEmpty())
                    txtSiteDetails->setText(details);
                if (redSub)
                    setTabVisible(TabRedSub, true);
            }
        } else if (site.contains(QLatin1String("Faeces"))) {
            callOpener(MicroScreenHooks::orderFaeces, *this);
            takeOrderScreenSiteWrite();
        } else {
            // Sites other than urine and faeces share the general order screen. It receives the
            // number on show as text, and the site row is taken over afterwards as in the other
            // branches.
            callOpener(MicroScreenHooks::orderTests, QString::number(shownTypedNumber()));
            takeOrderScreenSiteWrite();
        }
    });
}

} // namespace qv

namespace qv {

void frmEditMicrobiologyNew::FillCurrentABs()
{
    trap(QStringLiteral("frmEditMicrobiologyNew"), QStringLiteral("FillCurrentABs"), [&] {
        cmbABsInUse->clear();
        QStringList names;
        // Blank and repeated names are left out, and the first appearance decides the place, so
        // the order of the antibiotic list is kept.
        for (const QString& n : AntibioticsInListOrder())
            if (!n.isEmpty() && !names.contains(n))
                names << n;
        cmbABsInUse->addItems(names);
        // Qt selects the first entry when an empty box is filled; -1 lets the picker open with
        // nothing chosen.
        cmbABsInUse->setCurrentIndex(-1);
    });
}

void frmEditMicrobiologyNew::cmdABsInUse_Click()
{
    // Filled at first use and kept afterwards, so opening the picker again does not read the
    // antibiotics once more.
    if (cmbABsInUse->count() == 0)
        FillCurrentABs();
    lstABsInUse->setVisible(false);
    cmbABsInUse->setVisible(true);
    cmbABsInUse->setFocus();
    // Opening the picker already lights the save buttons, so cmbABsInUse_Click does not need to do
    // it when a name is picked.
    setDemographicButtons(true);
}

QString frmEditMicrobiologyNew::currentAntibioticsLine() const
{
    // Joins the names with a blank after each one. Since it reads the list widget, it has to be
    // called after the list was changed.
    QString line;
    for (int i = 0; i < lstABsInUse->count(); ++i)
        line += lstABsInUse->item(i)->text() + QStringLiteral(" ");
    return line;
}

void frmEditMicrobiologyNew::cmbABsInUse_Click()
{
    const QString name = cmbABsInUse->currentText();
    // Only four current antibiotics are stored: a fifth is refused here
    // rather than shown and then lost at the save.
    if (!name.isEmpty() && lstABsInUse->count() >= CurrentAntibioticSlots)
        iMsg(QStringLiteral("Only %1 current antibiotics can be recorded.").arg(CurrentAntibioticSlots),
             vbExclamation);
    else if (!name.isEmpty())
        lstABsInUse->addItem(name);
    // The list comes back after a name was added, refused or left blank, so the picker does not
    // stay open in its place.
    cmbABsInUse->setVisible(false);
    lstABsInUse->setVisible(true);
    lblABsInUse->setText(currentAntibioticsLine());
}

void frmEditMicrobiologyNew::lstABsInUse_Click(int row)
{
    if (row < 0 || row >= lstABsInUse->count())
        return;
    // takeItem removes the entry from the widget but leaves it to the caller to free, hence the
    // delete. The row check above covers the -1 QListWidget gives for an unknown item.
    delete lstABsInUse->takeItem(row);
    lblABsInUse->setText(currentAntibioticsLine());
    setDemographicButtons(true);
}

void frmEditMicrobiologyNew::chkPenicillin_Click()
{
    // Works as for pregnancy: text that already mentions "Penicillin" is left alone, and clearing
    // the tick does not take the words out again.
    if (chkPenicillin->isChecked() && !txtClinDetails->text().contains(QLatin1String("Penicillin")))
        txtClinDetails->setText(txtClinDetails->text() + QStringLiteral(" Allergic to Penicillin;"));
    cmdSaveDemographics->setEnabled(!m_demoValid);
}

} // namespace qv
