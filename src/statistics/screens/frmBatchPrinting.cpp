/*
 * Lists urine and faeces samples of a date range in two grids and queues the ticked ones for
 * printing. Index 0 means urine and 1 faeces throughout, in the grids, the buttons and the
 * handlers. FillG reads both lists and draws a tick or a cross for each row; a click on the
 * picture flips it, and cmdPrint_Click collects the ticked numbers of its own grid. The pictures
 * are the only record of the user's choice, so calling FillG again discards it.
 */
#include "statistics/screens/frmBatchPrinting.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/StatisticsControls.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmbatchprinting {
const QString kModule = QStringLiteral("frmBatchPrinting");
// Column 0 holds the sample number as text; this one has no text, just the tick or cross picture.
constexpr int PrintColumn = 1;
} // namespace frmbatchprinting

frmBatchPrinting::frmBatchPrinting(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Batch Printing"));
    dtStart = statistics::datePicker(QStringLiteral("dtStart"));
    // Opens on a short range: on the 10th of a month the start is the 7th. The end keeps the date
    // its picker was made with.
    dtStart->setDate(Clock::now().date().addDays(-3));
    dtEnd = statistics::datePicker(QStringLiteral("dtEnd"));
    optDateValidated = named(new QRadioButton(QStringLiteral("Filter by Date Validated")),
                             QStringLiteral("optDateValidated"));
    optDateRequested = named(new QRadioButton(QStringLiteral("Filter by Date Requested")),
                             QStringLiteral("optDateRequested"));
    // Checking it in code does not emit clicked, the signal connected below, so the first listing
    // is left to Form_Activate.
    optDateValidated->setChecked(true);
    bsearch = named(new QPushButton(QStringLiteral("&Search")), QStringLiteral("bsearch"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    auto* top = new QHBoxLayout;
    top->addWidget(dtStart);
    top->addWidget(dtEnd);
    auto* filters = new QVBoxLayout;
    filters->addWidget(optDateValidated);
    filters->addWidget(optDateRequested);
    top->addLayout(filters);
    top->addWidget(bsearch);
    top->addStretch();

    auto* grids = new QHBoxLayout;
    const char* titles[2] = {"Urine samples to print", "Faeces samples to print"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(QLatin1String(titles[i]));
        auto* bl = new QVBoxLayout(box);
        grdBatchPrint[i] = named(new FlexGrid, QStringLiteral("grdBatchPrint_%1").arg(i));
        grdBatchPrint[i]->setCols(2);
        grdBatchPrint[i]->setFixedCols(0);
        grdBatchPrint[i]->setFormatString(QStringLiteral("<Sample ID         |^Print     "));
        cmdPrint[i] = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint_%1").arg(i));
        bl->addWidget(grdBatchPrint[i], 1);
        bl->addWidget(cmdPrint[i]);
        grids->addWidget(box);
        // The index is captured by value, so each grid and button keeps its own number after the
        // loop ends.
        connect(grdBatchPrint[i], &FlexGrid::clicked, this, [this, i] { grdBatchPrint_Click(i); });
        connect(cmdPrint[i], &QPushButton::clicked, this, [this, i] { cmdPrint_Click(i); });
    }
    // With auto-default on, Enter pressed elsewhere in a dialog could press one of these buttons,
    // and two of them queue prints.
    for (QPushButton* b : {bsearch, cmdPrint[0], cmdPrint[1], cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCancel);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(grids, 1);
    v->addLayout(bottom);
    resize(720, 600);

    // Reacts to clicked and not to toggled: one click changes both radio buttons, and toggled
    // would read the lists twice.
    for (QRadioButton* o : {optDateValidated, optDateRequested})
        connect(o, &QRadioButton::clicked, this, [this] { FillG(); });
    connect(bsearch, &QPushButton::clicked, this, [this] { FillG(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmBatchPrinting::Form_Activate()
{
    // Listed when the screen first shows: a box closing over it (the
    // summary of a print) must not turn the user's crosses back into ticks,
    // which the next Print would queue. Search and the filters list again.
    if (m_listed)
        return;
    // Form_Unload clears the flag again, so the screen lists afresh the next time it is opened.
    m_listed = true;
    FillG();
}

void frmBatchPrinting::FillG()
{
    // One trap covers both grids. If the urine read fails, the faeces grid is not reached and
    // keeps its former rows; if the faeces read fails, the urine grid is already complete.
    trap(frmbatchprinting::kModule, QStringLiteral("FillG"), [&] {
        const statistics::BatchFilter filter = optDateRequested->isChecked() ? statistics::BatchFilter::DateRequested
                                                                              : statistics::BatchFilter::DateValidated;
        for (int i = 0; i < 2; ++i) {
            FlexGrid* g = grdBatchPrint[i];
            ClearFGrid(g);
            const QList<statistics::BatchRow> rows = statistics::ReadBatchList(
                i == 0 ? statistics::BatchKind::Urine : statistics::BatchKind::Faeces, filter, dtStart->date(),
                dtEnd->date());
            for (const statistics::BatchRow& r : rows) {
                // The trailing tab gives the row an empty second cell, where the picture goes. The
                // new row is the last one, hence rows() - 1 below.
                g->addItem(QString::number(r.typed) + QLatin1Char('\t'));
                g->setCellPicture(g->rows() - 1, frmbatchprinting::PrintColumn,
                                  r.printed ? GridPicture::SquareCross : GridPicture::SquareTick);
            }
            FixG(g);
        }
    });
}

void frmBatchPrinting::grdBatchPrint_Click(int index)
{
    FlexGrid* g = grdBatchPrint[index];
    const int row = g->mouseRow();
    // Ignores the heading row, clicks outside the picture column, and a row without a sample
    // number.
    if (row < 1 || g->mouseCol() != frmbatchprinting::PrintColumn || g->textMatrix(row, 0).isEmpty())
        return;
    // Changes the picture and nothing else; no sample is marked as printed here. A cross may
    // therefore be turned back into a tick to queue a printed sample again.
    const bool ticked = g->cellPicture(row, frmbatchprinting::PrintColumn) == GridPicture::SquareTick;
    g->setCellPicture(row, frmbatchprinting::PrintColumn, ticked ? GridPicture::SquareCross : GridPicture::SquareTick);
}

void frmBatchPrinting::cmdPrint_Click(int index)
{
    trap(frmbatchprinting::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        FlexGrid* g = grdBatchPrint[index];
        QList<qint64> ticked;
        // Starts below the heading. Rows whose first cell is not a number fail the conversion and
        // are passed over; the rest keep the grid's order, which the failure report below depends
        // on.
        for (int r = 1; r < g->rows(); ++r) {
            bool ok = false;
            const qint64 n = g->textMatrix(r, 0).trimmed().toLongLong(&ok);
            // A faeces sample listed for two sections is queued once.
            if (ok && g->cellPicture(r, frmbatchprinting::PrintColumn) == GridPicture::SquareTick && !ticked.contains(n))
                ticked.append(n);
        }
        // With nothing ticked there is no run and no message.
        if (ticked.isEmpty())
            return;
        // The grid's rows stay as they are; the user is told what went. A
        // failure stops the run at its sample: those before it stay queued,
        // and the user is told how far it went.
        statistics::RangeRun run;
        // The inner trap lets the method go on after a failure and report it; the outer one alone
        // would skip the summary. The run is filled through a reference, so it still holds what
        // was done before the failure.
        const bool ran = trap(frmbatchprinting::kModule, QStringLiteral("cmdPrint_Click"),
                              [&] { statistics::QueueBatchPrints(ticked, UserName, run); });
        std::optional<statistics::RangeFailure> failed;
        if (!ran) {
            // Samples dealt with are those queued plus those in withConsultant, so their sum is
            // the index of the one that failed. With 5 ticked, 2 queued and 1 withConsultant,
            // reached is 3: ticked.value(3), the fourth sample, is named, and 5 - 3 = 2 are
            // reported as not done, the failed one included. An index past the end would give 0
            // instead of a crash.
            const qsizetype reached = run.queue.size() + run.withConsultant.size();
            failed = statistics::RangeFailure{ticked.value(reached), int(ticked.size() - reached)};
        }
        const statistics::RangeDept d = index == 0 ? statistics::RangeDept::Urine : statistics::RangeDept::Faeces;
        // Shown for a complete run and a broken one alike; the failure is empty after a complete
        // run, and the icon tells the two apart.
        iMsg(statistics::RangeRunSummary(d, statistics::RangeSelection::ValidNotPrinted, run, int(run.queue.size()),
                                         false, failed),
             ran ? vbInformation : vbExclamation);
    });
}

} // namespace qv

#include "moc_frmBatchPrinting.cpp"
