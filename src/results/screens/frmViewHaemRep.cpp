/*
 * Shows the current haematology result and the repeat runs of one sample in a grid, and lets the
 * user put a repeat's values in place of the current ones or delete a repeat. The sample is set
 * first; the first activation then loads columns and runs, and each run row keeps an index into
 * m_runs, through which clicks and buttons find their run. A click on a repeat sets m_selected and
 * shows the buttons that act on it. Writes go through runsSaved, and a refill replaces m_runs and
 * drops the selection.
 */
#include "results/screens/frmViewHaemRep.h"
#include "db/GuardedWrite.h"
#include "db/SqlError.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/frmHaemErrors.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

namespace {
namespace frmviewhaemrep {
const QString kModule = QStringLiteral("frmViewHaemRep");
} // namespace frmviewhaemrep
}

frmViewHaemRep::frmViewHaemRep(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmViewHaemRep"));
    setWindowTitle(QStringLiteral("Quorvane - View Repeats"));
    auto label = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    lSampleID = label(QStringLiteral("lSampleID"));
    lname = label(QStringLiteral("lname"));
    lRunDate = label(QStringLiteral("lRunDate"));
    lRunDate->hide();
    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    bswap = button(QStringLiteral("bswap"), QStringLiteral("&Swap Haematology Results"));
    bmove = button(QStringLiteral("bmove"), QStringLiteral("&Move Haematology Result"));
    bdelete = button(QStringLiteral("bdelete"), QStringLiteral("&Delete Haematology Repeat"));
    bcancel = button(QStringLiteral("bcancel"), QStringLiteral("Exit"));
    chkFBCRec = new QCheckBox(QStringLiteral("FBC/Retics"), this);
    chkFBCRec->setObjectName(QStringLiteral("chkFBCRec"));
    chkESR = new QCheckBox(QStringLiteral("ESR"), this);
    chkESR->setObjectName(QStringLiteral("chkESR"));
    chkRetics = new QCheckBox(QStringLiteral("Retics"), this);
    chkRetics->setObjectName(QStringLiteral("chkRetics"));
    chkRetics->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample ID")));
    top->addWidget(lSampleID);
    top->addWidget(new QLabel(QStringLiteral("Name")));
    top->addWidget(lname, 1);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkFBCRec, chkESR, bswap, bmove, bdelete})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(bcancel);
    auto* main = new QGridLayout(this);
    main->addLayout(top, 0, 0);
    main->addWidget(g, 1, 0);
    main->addLayout(bottom, 2, 0);
    setCancelButton(bcancel);
    resize(900, 360);
    showChoice(false);

    connect(g, &FlexGrid::clicked, this, [this] { g_Click(g->mouseRow(), g->mouseCol()); });
    connect(bswap, &QPushButton::clicked, this, [this] { bswap_Click(); });
    connect(bmove, &QPushButton::clicked, this, [this] { bmove_Click(); });
    connect(bdelete, &QPushButton::clicked, this, [this] { bdelete_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmViewHaemRep::setSample(qint64 sample)
{
    m_sample = sample;
    lSampleID->setText(QString::number(sample));
}

qint64 frmViewHaemRep::sample() const
{
    return m_sample;
}

// Only the first activation loads the runs. Filling again when the user comes back to the viewer
// would reset m_selected while the row buttons stay on show.
void frmViewHaemRep::Form_Activate()
{
    if (m_filled)
        return;
    FillG();
    m_filled = true;
}

void frmViewHaemRep::Form_Unload()
{
    m_filled = false;
}

void frmViewHaemRep::showChoice(bool on)
{
    // A validated result keeps the values it was validated with: no run is
    // put in its place.
    const HaemRun* current = currentRun();
    // With the current result locked, Swap and Move stay hidden even for a chosen repeat; Delete
    // and the ticks follow the argument alone, as Delete is handed only the repeat.
    const bool open = on && !(current && db::lockValueSet(current->validAsRead));
    bmove->setVisible(open && !SiteIs(QStringLiteral("Velmoor")));
    bswap->setVisible(open);
    for (QWidget* w : std::initializer_list<QWidget*>{bdelete, chkFBCRec, chkESR})
        w->setVisible(on);
}

// The pointer leads into m_runs and is good only until the next FillG, which clears that list.
const HaemRun* frmViewHaemRep::runOfRow(int row) const
{
    if (row < 0 || row >= g->rows())
        return nullptr;
    bool ok = false;
    // Row data without a run fails the conversion and leaves i at 0, so ok has to be tested:
    // without it the blank row would pass for m_runs[0].
    const int i = g->rowData(row).toInt(&ok);
    if (!ok || i < 0 || i >= m_runs.size())
        return nullptr;
    return &m_runs[i];
}

const HaemRun* frmViewHaemRep::currentRun() const
{
    for (const HaemRun& r : m_runs)
        if (!r.repeat)
            return &r;
    return nullptr;
}

HaemCarry frmViewHaemRep::carry() const
{
    return {chkFBCRec->isChecked(), chkESR->isChecked()};
}

// Rebuilds the grid and m_runs together, so that row data and list indexes agree. It resets
// m_selected but does not hide the row buttons; that is left to the caller.
void frmViewHaemRep::FillG()
{
    trap(frmviewhaemrep::kModule, QStringLiteral("FillG"), [&] {
        m_selected = -1;
        m_runs.clear();
        g->setCols(1);
        g->setFixedCols(0);
        ClearFGrid(g);
        g->setRowData(1, QVariant());
        m_columns = HaemRepeatColumns();
        // Column 0 holds the run's mark, so m_columns[c] sits in grid column c + 1: three tests
        // need four columns. The row added here is the blank line that ends up between the current
        // result and the repeats.
        if (!m_columns.isEmpty()) {
            g->addItem(QString());
            g->setCols(1 + int(m_columns.size()));
            for (int c = 0; c < m_columns.size(); ++c) {
                const HaemRepeatColumn& col = m_columns[c];
                g->setTextMatrix(0, c + 1, col.heading);
                g->setTextMatrix(1, c + 1, col.code);
                if (!col.inUse)
                    g->setColWidth(c + 1, 0);
            }
        }
        const QList<HaemRun> runs = LoadHaemRuns(sample(), m_columns);
        auto line = [&](const HaemRun& r) {
            QStringList cells{r.mark};
            for (const HaemRepeatColumn& c : m_columns)
                cells.append(c.known ? r.text(c.code) : QString());
            return cells;
        };
        for (const HaemRun& r : runs) {
            m_runs.append(r);
            const int index = int(m_runs.size() - 1);
            // With headings in row 0, codes in row 1 and the blank row 2, the current run is
            // inserted at 2 and pushes the blank row to 3; rows() is then 4, so its index goes to
            // row 4 - 2 = 2. Repeats are appended from row 4. This needs the current run to come
            // before the repeats in the list, as the last row is blank only until a repeat is
            // added.
            if (!r.repeat) {
                // Before the last (empty) row.
                g->addItem(line(r), g->rows() - 1);
                g->setRowData(g->rows() - 2, index);
            } else {
                g->addItem(line(r));
                g->setRowData(g->rows() - 1, index);
            }
        }
        g->show();
        FixGridColWidth(g, this);
        // Set to zero again after the fit, so that unused columns stay hidden whatever width the
        // fit gave them.
        for (int c = 0; c < m_columns.size(); ++c)
            if (!m_columns[c].inUse)
                g->setColWidth(c + 1, 0);
        if (g->rows() > 1)
            g->setRowHeight(1, 0);
    });
}

void frmViewHaemRep::g_Click(int row, int col)
{
    trap(frmviewhaemrep::kModule, QStringLiteral("g_Click"), [&] {
        // Rows 0 to 3 are headings, codes, current result and blank line, so a choice starts at
        // row 4. A click elsewhere withdraws the earlier choice.
        const HaemRun* run = row >= 4 ? runOfRow(row) : nullptr;
        if (!run || !run->repeat) {
            m_selected = -1;
            g->setRow(std::max(0, std::min(row, g->rows() - 1)));
            showChoice(false);
            return;
        }
        m_selected = row;
        g->setRow(row);
        g->setCol(1 < g->cols() ? 1 : 0);
        g->setRowSel(row);
        g->setColSel(g->cols() - 1);
        showChoice(true);
        bswap->setFocus();
        if (col == 0 && run->mark == QLatin1String("Y")) {
            // The flag screen lists its flags once, on its first activation, so an instance still
            // loaded could show those of an earlier run. It is unloaded and given its sample and
            // run time before it is shown.
            if (Screen::isLoaded<frmHaemErrorsRep>())
                Screen::instance<frmHaemErrorsRep>().unload();
            auto& rep = Screen::instance<frmHaemErrorsRep>();
            rep.move(6000 / 15, 100 / 15);
            rep.SampleID = QString::number(run->sample);
            rep.Datetime = Format(run->runDateTime, QStringLiteral("dd/MMM/yyyy HH:mm:ss"));
            // The run's analyser: a first-analyser run follows HAEMAN1.
            rep.Analyser->setText(run->analyser);
            rep.showModal();
        }
    });
}

// Does nothing without both a chosen repeat and a current run. The two pointers are not used after
// the write, because a refill may have replaced m_runs by then.
void frmViewHaemRep::bswap_Click()
{
    const HaemRun* repeat = runOfRow(m_selected);
    const HaemRun* current = currentRun();
    if (!repeat || !current)
        return;
    if (runsSaved(QStringLiteral("bswap_Click"), bswap->text(), [&] { SwapHaemRuns(*current, *repeat, m_columns, carry()); }))
        unload();
}

// A run changed, removed or validated at another workstation since the grid
// was filled is told in one sentence and the stored runs are shown again.
bool frmViewHaemRep::runsSaved(const QString& procedure, const QString& caption, const std::function<void()>& write)
{
    // A swap, move or delete that fails for another reason is told too: it must not look done.
    return changeOrTell(frmviewhaemrep::kModule, procedure, caption, QStringLiteral("haematology results"),
                      QString::number(sample()), write, [this] {
                          // The buttons go first: FillG drops the selection they would act on.
                          showChoice(false);
                          FillG();
                      });
}

void frmViewHaemRep::bmove_Click()
{
    const HaemRun* repeat = runOfRow(m_selected);
    const HaemRun* current = currentRun();
    if (!repeat || !current)
        return;
    if (runsSaved(QStringLiteral("bmove_Click"), bmove->text(), [&] { MoveHaemRepeat(*current, *repeat, m_columns, carry()); }))
        unload();
}

// Unlike Swap and Move it needs no current run, and it keeps the viewer open with a fresh list.
void frmViewHaemRep::bdelete_Click()
{
    trap(frmviewhaemrep::kModule, QStringLiteral("bdelete_Click"), [&] {
        const HaemRun* repeat = runOfRow(m_selected);
        if (!repeat)
            return;
        if (iMsg(QStringLiteral("Delete this haematology repeat?"), vbYesNo + vbQuestion, QStringLiteral("Quorvane"),
                 WarningColour)
            != vbYes)
            return;
        if (!runsSaved(QStringLiteral("bdelete_Click"), bdelete->text(), [&] { DeleteHaemRepeat(*repeat); }))
            return;
        showChoice(false);
        FillG();
    });
}

} // namespace qv

#include "moc_frmViewHaemRep.cpp"
