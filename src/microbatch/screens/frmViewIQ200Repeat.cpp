/*
 * Shows one sample's repeat runs in a grid, copies the marked run to the main results or deletes
 * the lot. Three things must stay in step: m_rows as last read, m_marked holding indexes into it,
 * and the grid, where m_rows[k] sits in row k + 1. FillG rebuilds the rows and drops the marks,
 * g_Click replaces the marks and paintMarks shows them. Copy and delete hand over the rows as
 * listed; success closes the screen, and a refused copy fills the list again. SampleID has to be
 * set before the first activation, because FillG reads it.
 */
#include "microbatch/screens/frmViewIQ200Repeat.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/BatchKit.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmViewIQ200RepeatFile {
const QString Module = QStringLiteral("frmViewIQ200Repeat");
constexpr int ColRun = 3;
constexpr int ColCounter = 4;
// The back colour of a row's first cell while its run is marked for copying.
constexpr qint32 MarkColour = 255;
} // namespace frmViewIQ200RepeatFile

frmViewIQ200Repeat::frmViewIQ200Repeat(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - IQ200 Repeats"));
    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(5);
    g->setRows(2);
    g->setFormatString(QStringLiteral(
        "<Test        |<Name                         |<Result                |<Date/Time          |Counter"));
    g->setColWidth(frmViewIQ200RepeatFile::ColCounter, 0);
    g->setMinimumSize(760, 360);
    lblInfo = named(new QLabel(QStringLiteral("Tests in RED will be Transfered"), this), QStringLiteral("lblInfo"));
    cmdTransfer = named(new QPushButton(QStringLiteral("Copy to Main &File"), this), QStringLiteral("cmdTransfer"));
    // Stays hidden until g_Click has marked a run and the results are open to a copy.
    cmdTransfer->hide();
    cmdDelete = named(new QPushButton(QStringLiteral("&Delete All Repeats"), this), QStringLiteral("cmdDelete"));
    cmdCancel = named(new QPushButton(QStringLiteral("E&xit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblInfo);
    buttons->addStretch();
    buttons->addWidget(cmdTransfer);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(g, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // The urine results' locks, for the sentence that refuses a copy.
    m_urineLocks = new EditRecord(this, QStringLiteral("urine results"));
    m_urineLocks->lockWith(QStringLiteral("Valid"));
    m_urineLocks->lockWith(QStringLiteral("Lock"), QStringLiteral("locked"));

    connect(g, &FlexGrid::clicked, this, &frmViewIQ200Repeat::g_Click);
    connect(cmdTransfer, &QPushButton::clicked, this, &frmViewIQ200Repeat::cmdTransfer_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmViewIQ200Repeat::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmViewIQ200Repeat::Form_Activate()
{
    // Once per opening: a box closing over the screen must not lose the marks.
    if (m_filled)
        return;
    // Set before the fill, so an activation that arrives while FillG is still running returns at
    // once.
    m_filled = true;
    FillG();
}

void frmViewIQ200Repeat::Form_Unload()
{
    // Lets the next opening read the list afresh.
    m_filled = false;
}

void frmViewIQ200Repeat::FillG()
{
    trap(frmViewIQ200RepeatFile::Module, QStringLiteral("FillG"), [&] {
        // The grid restarts as the heading and one empty row, and the repeats are added below
        // that. With three repeats it grows to five rows, then loses row 1, so m_rows[0] lands in
        // row 1. With none, the empty row stays.
        g->setRows(2);
        g->clear();
        g->setFormatString(QStringLiteral(
            "<Test        |<Name                         |<Result                |<Date/Time          |Counter"));
        g->setColWidth(frmViewIQ200RepeatFile::ColCounter, 0);
        m_marked.clear();
        cmdTransfer->hide();
        // Read once with the list; g_Click relies on this value and does not ask again.
        m_closed = UrineResultsClosed(SampleID);
        m_rows = LoadIQ200Repeats(SampleID);
        for (const IQ200RepeatRow& r : m_rows)
            g->addItem(QStringList{r.TestCode, r.LongName, r.Result, r.runText(), QString::number(r.Counter)});
        if (g->rows() > 2)
            g->removeItem(1);
    });
}

void frmViewIQ200Repeat::g_Click()
{
    trap(frmViewIQ200RepeatFile::Module, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        // Row 0 is the heading. The upper bound also turns away the empty row that stands when
        // there are no repeats.
        if (r < 1 || r > m_rows.size())
            return;
        const int i = r - 1;
        cmdTransfer->hide();
        // A run is its minute and its counter: two runs stored within one
        // minute are still two, and only the one clicked is copied.
        const QString run = m_rows[i].runText();
        const qint64 counter = m_rows[i].Counter;
        // Taken before the marks are cleared, so that a second click on a marked run leaves
        // nothing marked.
        const bool wasMarked = m_marked.contains(i);
        m_marked.clear();
        if (!wasMarked)
            for (int k = 0; k < m_rows.size(); ++k)
                if (m_rows[k].runText() == run && m_rows[k].Counter == counter)
                    m_marked.insert(k);
        paintMarks();
        // Validated or locked urine results take no copy over them.
        cmdTransfer->setVisible(!m_marked.isEmpty() && !m_closed);
    });
}

void frmViewIQ200Repeat::paintMarks()
{
    const QColor red = colourFromStored(frmViewIQ200RepeatFile::MarkColour);
    // Goes over every row, not just the marked ones, so the red of an earlier choice is replaced.
    for (int k = 0; k < m_rows.size(); ++k)
        g->setCellBackColor(k + 1, 0, m_marked.contains(k) ? red : QColor());
}

void frmViewIQ200Repeat::cmdTransfer_Click()
{
    QList<IQ200RepeatRow> run;
    // The counters are kept apart from m_marked because FillG, run after a refusal, clears the
    // marks and reloads m_rows; the old indexes could then point at other rows.
    QList<qint64> counters;
    for (int k = 0; k < m_rows.size(); ++k)
        if (m_marked.contains(k)) {
            run.append(m_rows[k]);
            if (!counters.contains(m_rows[k].Counter))
                counters.append(m_rows[k].Counter);
        }
    if (run.isEmpty())
        return;
    // Refused (validated, locked, or the run copied or deleted at another
    // workstation): the list is read again, the run kept marked while it
    // still stands.
    const bool copied = SaveOrTell(
        frmViewIQ200RepeatFile::Module, QStringLiteral("cmdTransfer_Click"), QStringLiteral("repeat run"),
        QString::number(SampleID - MicroOffset()), [&] { CopyIQ200RepeatRun(SampleID, run); },
        [&] {
            FillG();
            for (int k = 0; k < m_rows.size(); ++k)
                if (counters.contains(m_rows[k].Counter))
                    m_marked.insert(k);
            paintMarks();
            cmdTransfer->setVisible(!m_marked.isEmpty() && !m_closed);
        },
        {m_urineLocks});
    if (copied)
        unload();
}

void frmViewIQ200Repeat::cmdDelete_Click()
{
    if (iMsg(QStringLiteral("DELETE All Repeats?\nYou will not be able to undo this process!\nContinue?"),
             vbQuestion + vbYesNo, QStringLiteral("Quorvane"))
        != vbYes)
        return;
    // The delete is given the rows that were on the screen as well as the sample number.
    if (changeOrTell(frmViewIQ200RepeatFile::Module, QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                     QStringLiteral("urinalysis repeats"), QString(), [&] { DeleteIQ200Repeats(SampleID, m_rows); },
                     [this] { FillG(); }))
        unload();
}

} // namespace qv

#include "moc_frmViewIQ200Repeat.cpp"
