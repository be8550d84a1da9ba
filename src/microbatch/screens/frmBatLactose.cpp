/*
 * Lists samples with five groups of readings in one wide grid, lets the user step single cells or
 * fill a whole column, and saves only the rows that differ from what was loaded. m_listed is the
 * reference for this: list row i stands at grid row fixedRows() + i, and its cell c - 1 at grid
 * column c. Changing the order of either means drawing the grid again through showRows(). A
 * successful save brings m_listed up to date, while a save refused because of a change elsewhere
 * reloads it and lays the user's own cells back on top.
 */
#include "microbatch/screens/frmBatLactose.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include <QHash>
#include <algorithm>
#include "microbatch/BatchKit.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatLactoseFile {
const QString Module = QStringLiteral("frmBatLactose");
const char* const Groups[LactoseGroups] = {"Organism 1", "Organism 2", "Organism 3", "Organism 4", "Selenite"};
} // namespace frmBatLactoseFile

frmBatLactose::frmBatLactose(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Batch Entry - Lactose/Urea & Purity"));
    grdLact = named(new FlexGrid(this), QStringLiteral("grdLact"));
    // Column 0 is the sample number; the cells of the groups follow it without gaps, group after
    // group.
    grdLact->setCols(1 + LactoseGroups * LactoseCellsPerGroup);
    grdLact->setFixedCols(0);
    grdLact->setColWidth(0, 1000);
    for (int c = 1; c < grdLact->cols(); ++c)
        grdLact->setColWidth(c, 487);
    grdLact->setMinimumSize(760, 420);

    auto* sets = new QGridLayout;
    for (int k = 1; k <= LactoseGroups; ++k) {
        // Each heading spans the four buttons below it: group 2 starts at layout column 2 * 4 - 3
        // = 5 and covers 5 to 8.
        sets->addWidget(new QLabel(QLatin1String(frmBatLactoseFile::Groups[k - 1]), this), 0, k * 4 - 3, 1, 4,
                        Qt::AlignCenter);
        // The same number serves as the layout column and the grid column. With four cells to a
        // group, group 3 starts at 4 * 2 + 1 = 9.
        const int first = LactoseCellsPerGroup * (k - 1) + 1;
        struct Set {
            QPushButton** button;
            const char* name;
            const char* caption;
            const char* value;
        };
        // The order here must match the order of the cells within a group, since entry j fills
        // column first + j. The entries hold the addresses of the member pointers, so the loop can
        // store each new button in its own array.
        const Set group[4] = {{&bu[k], "bu", "Up", "Up"}, {&bl[k], "bl", "Lac", "Neg"}, {&br[k], "br", "Urea", "Neg"},
                              {&bp[k], "bp", "Pur", "OK"}};
        for (int j = 0; j < 4; ++j) {
            *group[j].button = named(new QPushButton(QLatin1String(group[j].caption), this),
                                     QStringLiteral("%1_%2").arg(QLatin1String(group[j].name)).arg(k));
            sets->addWidget(*group[j].button, 1, first + j);
            // The column and the value are copied into the click handler, because the table they
            // come from is gone when the constructor ends.
            const int col = first + j;
            const QString value = QLatin1String(group[j].value);
            connect(*group[j].button, &QPushButton::clicked, this, [this, col, value] { setColumn(col, value); });
        }
    }
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(sets);
    main->addWidget(grdLact, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(grdLact, &FlexGrid::clicked, this, &frmBatLactose::grdLact_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBatLactose::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Readings set and not saved are asked about at Exit, Escape and the
    // close box; Yes saves them.
    leaveGuard().watch(
        QStringLiteral("Lactose and urea readings"), [this] { return !changedRows().isEmpty(); },
        [this] { showListed(); });
    leaveGuard().setSave([this] { return saveRows(); });

    FillG();
}

void frmBatLactose::showListed()
{
    // Stops at the shorter of the grid's columns and the row's cells, so a short row leaves its
    // remaining columns alone.
    for (int i = 0; i < m_listed.size(); ++i)
        for (int c = 1; c < grdLact->cols() && c <= m_listed[i].cells.size(); ++c)
            grdLact->setTextMatrix(grdLact->fixedRows() + i, c, m_listed[i].cells[c - 1]);
}

void frmBatLactose::FillG()
{
    trap(frmBatLactoseFile::Module, QStringLiteral("FillG"), [&] {
        // The list and the grid are emptied together before loading, so a failed load leaves no
        // old rows that could be edited or saved.
        m_listed.clear();
        ClearFGrid(grdLact);
        m_listed = LoadLactoseBatch();
        showRows();
    });
    // Outside the trap, so the grid is shown after a failed load too.
    grdLact->show();
}

void frmBatLactose::showRows()
{
    // Draws from m_listed alone, so cells set by the user and not yet copied there are lost;
    // relistKeepingTyped() puts them back afterwards.
    ClearFGrid(grdLact);
    for (const LactoseBatchRow& r : m_listed)
        grdLact->addItem(QStringList{QString::number(r.sampleId - MicroOffset())} + r.cells);
    FixG(grdLact);
}

void frmBatLactose::setColumn(int col, const QString& value)
{
    // Counts by m_listed and not by the grid's rows, so an empty list writes nothing.
    for (int r = grdLact->fixedRows(); r < grdLact->fixedRows() + m_listed.size(); ++r)
        grdLact->setTextMatrix(r, col, value);
}

void frmBatLactose::grdLact_Click()
{
    trap(frmBatLactoseFile::Module, QStringLiteral("grdLact_Click"), [&] {
        if (m_listed.isEmpty() || grdLact->mouseRow() < grdLact->fixedRows() || grdLact->col() < 1)
            return;
        // Gives the cell's place in its group, counted from 1, which decides the values it steps
        // through. With four cells to a group, column 7 gives (7 - 1) % 4 + 1 = 3, the Urea cell.
        const int inGroup = (grdLact->col() - 1) % LactoseCellsPerGroup + 1;
        grdLact->setText(NextLactoseValue(inGroup, grdLact->text()));
    });
}

QList<LactoseBatchRow> frmBatLactose::changedRows() const
{
    QList<LactoseBatchRow> out;
    for (int i = 0; i < m_listed.size(); ++i) {
        // Starts from a copy of the listed row, so the sample id and the readings noted at loading
        // go to the save together with the new cells.
        LactoseBatchRow shown = m_listed[i];
        shown.cells.clear();
        for (int c = 1; c < grdLact->cols(); ++c)
            shown.cells << grdLact->textMatrix(grdLact->fixedRows() + i, c);
        // The lists are compared whole, so one different cell brings in the entire row. A loaded
        // row needs one cell for each column after the first, or it would count as changed at
        // once.
        if (shown.cells != m_listed[i].cells)
            out.append(shown);
    }
    return out;
}

void frmBatLactose::cmdSave_Click()
{
    // A refused or failed save keeps the screen open with the readings still on show.
    if (saveRows())
        unload();
}

bool frmBatLactose::saveRows()
{
    const QList<LactoseBatchRow> rows = changedRows();
    // Nothing to write counts as success, so Save on an unchanged screen simply closes it.
    if (rows.isEmpty())
        return true;
    // A row changed at another workstation since it was listed refuses the
    // save in one sentence; the list is read again under the readings set.
    const bool saved = SaveBatchOrTell(frmBatLactoseFile::Module, QStringLiteral("cmdSave_Click"),
                                       QStringLiteral("lactose and urea readings"), [&] { SaveLactoseBatch(rows); },
                                       [this] { relistKeepingTyped(); });
    if (!saved)
        return false;
    // What was saved is now what the list holds: leaving asks nothing more.
    for (const LactoseBatchRow& done : rows)
        for (LactoseBatchRow& r : m_listed)
            if (r.sampleId == done.sampleId) {
                // Must be worked out before r.cells is replaced below. Only a reading that differs
                // moves its noted value: if just the lactose cells changed, lactRead takes the new
                // value and ureaRead stays as it was.
                const LactoseStored was = LactoseValues(r.cells);
                const LactoseStored now = LactoseValues(done.cells);
                if (now.screen != was.screen)
                    r.screenRead = now.screen;
                if (now.lact != was.lact)
                    r.lactRead = now.lact;
                if (now.urea != was.urea)
                    r.ureaRead = now.urea;
                if (now.purity != was.purity)
                    r.purityRead = now.purity;
                r.cells = done.cells;
            }
    return true;
}

void frmBatLactose::relistKeepingTyped()
{
    // The cells the user set, by sample and cell: they go back over the
    // readings now stored; the others show what is stored now.
    QHash<qint64, QHash<int, QString>> typed;
    // Must be taken before FillG(), which empties both the list and the grid it is worked out
    // from.
    const QList<LactoseBatchRow> changed = changedRows();
    for (const LactoseBatchRow& r : changed)
        for (const LactoseBatchRow& was : m_listed)
            if (was.sampleId == r.sampleId)
                for (int k = 0; k < r.cells.size(); ++k)
                    if (r.cells[k] != was.cells.value(k))
                        typed[r.sampleId].insert(k, r.cells[k]);
    FillG();
    // A row validated meanwhile is no longer listed, but its readings set stay
    // on show (the refusal says so), as stored now: a second Save is refused
    // again until they are taken back.
    QList<qint64> gone;
    // Looks for samples with typed cells that the new list lacks. If the reload failed, the list
    // is empty and each of these samples is read by its id instead.
    for (auto t = typed.cbegin(); t != typed.cend(); ++t)
        if (std::none_of(m_listed.cbegin(), m_listed.cend(),
                         [&](const LactoseBatchRow& r) { return r.sampleId == t.key(); }))
            gone << t.key();
    if (!gone.isEmpty()) {
        m_listed += ReadLactoseRows(gone);
        // The added rows were appended at the end; they are sorted into sample order, and the grid
        // is then drawn again to match.
        std::sort(m_listed.begin(), m_listed.end(),
                  [](const LactoseBatchRow& a, const LactoseBatchRow& b) { return a.sampleId < b.sampleId; });
        showRows();
    }
    // Runs after the last redraw, which would wipe the cells. Only the grid is written, so
    // changedRows() still sees them as unsaved; cell 0 goes to column 1, as column 0 is the sample
    // number.
    for (int i = 0; i < m_listed.size(); ++i) {
        const auto it = typed.constFind(m_listed[i].sampleId);
        if (it == typed.cend())
            continue;
        for (auto cell = it->cbegin(); cell != it->cend(); ++cell)
            grdLact->setTextMatrix(grdLact->fixedRows() + i, cell.key() + 1, cell.value());
    }
}

} // namespace qv

#include "moc_frmBatLactose.cpp"
