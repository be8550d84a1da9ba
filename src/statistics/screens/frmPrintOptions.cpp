/*
 * Queues the reports of many samples of one department, chosen by sample number or, for urine, by
 * date. FillToAndFrom proposes the numbers for the dates and selection; cmdPrint_Click reads the
 * samples, refuses or questions a large run and hands it to runQueue, which queues them one by one
 * and lets waiting events in between. Two flags connect those events with the run: m_printing
 * holds off a second run and an unload, and m_stopAsked ends the loop and has the screen closed
 * afterwards.
 */
#include "statistics/screens/frmPrintOptions.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/UpDownBuddy.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/StatisticsControls.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace frmprintoptions {
const QString kModule = QStringLiteral("frmPrintOptions");
constexpr int SpinMaximum = 9999999;

const QString NotANumber = QStringLiteral("From and To must be sample numbers.");

// Serves both the urine maximum and the range limit. For 600 reports against a maximum of 500 it
// reads "Too many to print (600) reports." with "Maximum 500" on the next line.
QString tooMany(qint64 n, qint64 maximum)
{
    return QStringLiteral("Too many to print (") + QString::number(n) + QStringLiteral(") reports.\nMaximum ") +
           QString::number(maximum);
}
} // namespace frmprintoptions

using statistics::RangeDept;
using statistics::RangeSelection;

frmPrintOptions::frmPrintOptions(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Print Results"));
    auto* depts = new QGroupBox;
    auto* dl = new QVBoxLayout(depts);
    // The captions follow the order of RangeDept, because dept() casts a button's index to it.
    const char* captions[7] = {"Haematology", "Biochemistry", "Coagulation", "Endocrinology",
                               "Immunology",  "Urine",        "Faeces"};
    for (int i = 0; i < 7; ++i) {
        optDept[i] = named(new QRadioButton(QLatin1String(captions[i])), QStringLiteral("optDept_%1").arg(i));
        dl->addWidget(optDept[i]);
        connect(optDept[i], &QRadioButton::clicked, this, [this, i] { optDept_Click(i); });
    }
    // A department that is switched off is hidden and not left out, so the indexes of the buttons
    // after it still hold.
    optDept[3]->setVisible(DEPTEND());
    optDept[4]->setVisible(DEPTIMM());
    optDept[1]->setChecked(true);

    auto* sel = new QGroupBox;
    auto* sl = new QVBoxLayout(sel);
    // These follow the order of RangeSelection, which selection() casts the index to.
    const char* selections[3] = {"Valid, not Printed", "Valid (Printed or Not Printed)",
                                 "All (Valid, Not Valid, Printed and Not Printed)"};
    for (int i = 0; i < 3; ++i) {
        v[i] = named(new QRadioButton(QLatin1String(selections[i])), QStringLiteral("v_%1").arg(i));
        sl->addWidget(v[i]);
    }
    v[0]->setChecked(true);

    auto* range = new QGroupBox(QStringLiteral("Between Numbers"));
    auto* rl = new QGridLayout(range);
    tfrom = named(new QLineEdit, QStringLiteral("tfrom"));
    tto = named(new QLineEdit, QStringLiteral("tto"));
    spnFrom = named(new QSpinBox, QStringLiteral("spnFrom"));
    spnTo = named(new QSpinBox, QStringLiteral("spnTo"));
    for (QLineEdit* box : {tfrom, tto})
        WideEnoughFor(box, QStringLiteral("99999999"));
    for (QSpinBox* s : {spnFrom, spnTo}) {
        s->setRange(0, frmprintoptions::SpinMaximum);
        s->setButtonSymbols(QSpinBox::UpDownArrows);
        s->setFixedWidth(s->sizeHint().height());
        // An up-down beside its number box: its arrows only, not the number
        // squeezed into a box too narrow for it (the box beside shows it).
        if (auto* number = s->findChild<QLineEdit*>())
            number->hide();
    }
    rl->addWidget(tfrom, 0, 0);
    rl->addWidget(spnFrom, 0, 1);
    rl->addWidget(tto, 1, 0);
    rl->addWidget(spnTo, 1, 1);
    // The number box is what counts: the arrows write into it, and cmdPrint_Click reads the box
    // and not the spin box.
    connect(spnFrom, &QSpinBox::valueChanged, this, [this](int n) { tfrom->setText(QString::number(n)); });
    connect(spnTo, &QSpinBox::valueChanged, this, [this](int n) { tto->setText(QString::number(n)); });
    ArrowsStepFromTyped(spnFrom, tfrom);
    ArrowsStepFromTyped(spnTo, tto);
    // A change to either number, typed or set by code, takes the count away, as it may no longer
    // fit the range.
    for (QLineEdit* box : {tfrom, tto})
        connect(box, &QLineEdit::textChanged, this, [this] { hideCount(); });

    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtFrom);
    dates->addWidget(dtTo);

    fraNumSample2Print = named(new QGroupBox, QStringLiteral("fraNumSample2Print"));
    auto* fl = new QVBoxLayout(fraNumSample2Print);
    lblNum2Print = named(new QLabel, QStringLiteral("lblNum2Print"));
    fl->addWidget(lblNum2Print);
    fraNumSample2Print->hide();

    cmdGet = named(new QPushButton(QStringLiteral("Get Numbers")), QStringLiteral("cmdGet"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdStop = named(new QPushButton(QStringLiteral("&Stop Print")), QStringLiteral("cmdStop"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdGet, cmdPrint, cmdStop, cmdCancel})
        b->setAutoDefault(false);
    cmdStop->hide();
    setCancelButton(cmdCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(depts);
    auto* right = new QVBoxLayout;
    right->addWidget(sel);
    right->addWidget(range);
    right->addLayout(dates);
    right->addWidget(cmdGet);
    right->addWidget(fraNumSample2Print);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdPrint, cmdStop, cmdCancel})
        buttons->addWidget(b);
    auto* vl = new QVBoxLayout(this);
    vl->addLayout(top);
    vl->addLayout(buttons);

    connect(cmdGet, &QPushButton::clicked, this, [this] { FillToAndFrom(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // This comes last because it reads the buttons and dates and writes to the number boxes and
    // the count, which must exist by then.
    FillToAndFrom();
}

RangeDept frmPrintOptions::dept() const
{
    for (int i = 0; i < 7; ++i)
        if (optDept[i]->isChecked())
            return RangeDept(i);
    return RangeDept::Biochemistry;
}

RangeSelection frmPrintOptions::selection() const
{
    for (int i = 0; i < 3; ++i)
        if (v[i]->isChecked())
            return RangeSelection(i);
    return RangeSelection::ValidNotPrinted;
}

void frmPrintOptions::paintCaptions()
{
    // The whole row of buttons is repainted, since the one chosen before has to go back to black.
    for (QRadioButton* o : optDept) {
        QPalette p = o->palette();
        p.setColor(QPalette::WindowText, o->isChecked() ? Qt::red : Qt::black);
        o->setPalette(p);
    }
}

void frmPrintOptions::hideCount()
{
    lblNum2Print->clear();
    fraNumSample2Print->hide();
}

void frmPrintOptions::optDept_Click(int index)
{
    paintCaptions();
    // The first selection is checked before the other two are disabled, so a urine or faeces run
    // cannot keep a choice the user is no longer able to change.
    v[0]->setChecked(true);
    const bool micro = index == int(RangeDept::Urine) || index == int(RangeDept::Faeces);
    v[1]->setEnabled(!micro);
    v[2]->setEnabled(!micro);
    tfrom->clear();
    tto->clear();
    hideCount();
}

void frmPrintOptions::FillToAndFrom()
{
    trap(frmprintoptions::kModule, QStringLiteral("FillToAndFrom"), [&] {
        const RangeDept d = dept();
        const statistics::RangeNumbers n =
            statistics::FillToAndFrom(d, selection(), statistics::periodOf(dtFrom, dtTo));
        if (n.count == 0) {
            // Clearing a filled box runs hideCount through textChanged, so the message is set and
            // shown afterwards; the other way round it would be wiped at once.
            tfrom->clear();
            tto->clear();
            lblNum2Print->setText(NoneFound());
            fraNumSample2Print->show();
            return;
        }
        tfrom->setText(QString::number(n.from));
        tto->setText(QString::number(n.to));
        // The count is shown for urine and faeces alone, and after the setText calls above for the
        // same reason.
        if (d == RangeDept::Urine || d == RangeDept::Faeces) {
            lblNum2Print->setText(QStringLiteral("Number of samples to print: ") + QString::number(n.count));
            fraNumSample2Print->show();
        }
    });
}

void frmPrintOptions::cmdPrint_Click()
{
    // Events let in during a run can bring another click on Print, which stays on show for urine.
    if (m_printing)
        return;
    m_printing = true;
    m_stopAsked = false;
    // The early returns below leave just the lambda, so the flag and the buttons are still put
    // right after it.
    trap(frmprintoptions::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        const RangeDept d = dept();
        const RangeSelection s = selection();
        statistics::RangeRun run;
        if (d == RangeDept::Urine) {
            // Urine goes by the dates and ignores the number boxes. Its maximum comes from an
            // option, and a run within it starts without a question.
            run = statistics::UrineRun(statistics::periodOf(dtFrom, dtTo));
            const qint64 maximum = MAXSAMPLEURINEBATCHPRINTING();
            if (run.queue.size() > maximum) {
                iMsg(frmprintoptions::tooMany(run.queue.size(), maximum));
                return;
            }
        } else {
            const std::optional<qint64> typedFrom = statistics::RangeNumber(tfrom->text());
            const std::optional<qint64> typedTo = statistics::RangeNumber(tto->text());
            if (!typedFrom || !typedTo) {
                iMsg(frmprintoptions::NotANumber, vbExclamation);
                return;
            }
            qint64 from = *typedFrom, to = *typedTo;
            // Numbers entered the wrong way round are exchanged, in the boxes too: 500 to 400
            // becomes 400 to 500.
            if (to < from) {
                std::swap(from, to);
                tfrom->setText(QString::number(from));
                tto->setText(QString::number(to));
            }
            // The samples of the range are read at once, so the question
            // names what will be queued and the run walks only them.
            run = statistics::RangeSamples(d, s, from, to);
            // The limits apply to the samples found and not to the width of the range: 1000 to
            // 9000 with 30 samples in it counts as 30. A count equal to the limit is still
            // allowed.
            const qint64 count = run.queue.size();
            if (count > statistics::RangeLimit) {
                iMsg(frmprintoptions::tooMany(count, statistics::RangeLimit));
                return;
            }
            if (count > statistics::RangeQuestion &&
                iMsg(QStringLiteral("You requested to print ") + QString::number(count) +
                         QStringLiteral(" reports.\nAre you sure?"),
                     vbYesNo + vbQuestion) != vbYes)
                return;
        }
        std::optional<statistics::RangeFailure> failed;
        const int queued = runQueue(d, run, failed);
        // A failure ends the run as its last number would: the reports queued
        // stay queued, and the user is told how far it went.
        iMsg(statistics::RangeRunSummary(d, s, run, queued, m_stopAsked && !failed, failed),
             failed ? vbExclamation : vbInformation);
    });
    // The flag has to fall before the unload below, because Form_QueryUnload answers false while
    // it is set.
    m_printing = false;
    cmdPrint->show();
    cmdCancel->show();
    cmdStop->hide();
    if (m_stopAsked)
        unload();
}

// Returns the number of reports queued and changes run on the way: a sample that no longer
// qualifies moves from its queue to withConsultant. If queueing a sample fails, the loop ends and
// failed holds its number and how many were left.
int frmPrintOptions::runQueue(RangeDept d, statistics::RangeRun& run, std::optional<statistics::RangeFailure>& failed)
{
    int queued = 0;
    // The loop walks a copy, because removeOne below takes numbers out of run.queue while it runs.
    const QList<qint64> numbers = run.queue;
    for (qint64 n : numbers) {
        if (m_stopAsked)
            break;
        // A urine run leaves Print and Exit on show.
        if (d != RangeDept::Urine) {
            // The buttons are changed inside the loop, so a run with no samples leaves them alone.
            cmdPrint->hide();
            cmdCancel->hide();
            cmdStop->show();
        }
        bool qualifies = false;
        if (!trap(frmprintoptions::kModule, QStringLiteral("cmdPrint_Click"),
                  [&] { qualifies = statistics::QueueRangeSample(d, n); })) {
            // The number left includes the failed sample. Of 10 samples, with 1 moved to the
            // consultant and 3 queued, the fifth fails and 9 - 3 = 6 remain.
            failed = statistics::RangeFailure{n, int(run.queue.size()) - queued};
            break;
        }
        if (!qualifies) {
            // Sent to the consultant since the list was read.
            run.queue.removeOne(n);
            run.withConsultant.append(n);
            continue;
        }
        // The signal carries the reports queued so far, 1, 2, 3 and on; samples moved to the
        // consultant are not counted.
        Q_EMIT sampleQueued(++queued);
        // "&Stop Print" can be pressed between two samples.
        QCoreApplication::processEvents();
    }
    return queued;
}

// During a run this click arrives from processEvents, inside runQueue, so it sets a flag and
// leaves the closing to cmdPrint_Click.
void frmPrintOptions::cmdStop_Click()
{
    // The run ends after the sample being queued; the screen closes then.
    if (m_printing)
        m_stopAsked = true;
    else
        unload();
}

// A close asked for during processEvents must wait, since runQueue and cmdPrint_Click go on using
// this screen's members after it returns.
bool frmPrintOptions::Form_QueryUnload()
{
    return !m_printing;
}

} // namespace qv

#include "moc_frmPrintOptions.cpp"
