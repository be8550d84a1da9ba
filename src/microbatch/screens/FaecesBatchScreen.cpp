/*
 * Lists faeces samples in one or more grids, steps results through colour lists by clicking, and
 * saves only what differs from the list as read. Each block keeps two lists in step, listed (as
 * read) and shown (as on screen), where entry i belongs to grid row fixedRows + i; ticks live in
 * the grid alone. Blocks must be added before start, which loads their colour lists and fills
 * them. Clicks and setAll change shown once the lock is held, changedSections derives the edits
 * for both the leave guard and the save, and a completed save lists everything again.
 */
#include "microbatch/screens/FaecesBatchScreen.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

FaecesBatchScreen::FaecesBatchScreen(const QString& lockKey, const QString& module, QWidget* parent)
    : Screen(parent), m_module(module), m_lockKey(lockKey)
{
    dtStart = DatePickerBox(QStringLiteral("dtStart"));
    dtEnd = DatePickerBox(QStringLiteral("dtEnd"));
    optUnResulted = named(new QRadioButton(QStringLiteral("Show Unresulted Requests"), this), QStringLiteral("optUnResulted"));
    optNotValid = named(new QRadioButton(QStringLiteral("Show Unvalidated Results"), this), QStringLiteral("optNotValid"));
    optUnResulted->setChecked(true);
    bsearch = named(new QPushButton(QStringLiteral("&Search"), this), QStringLiteral("bsearch"));
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    cmdXL = named(new QPushButton(QStringLiteral("Export to Excel"), this), QStringLiteral("cmdXL"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    setCancelButton(cmdCancel);
    const BatchWindow w = BatchWindow::lastFourDays(Clock::now().date());
    dtStart->setDate(w.first);
    dtEnd->setDate(w.last);
    // The options are connected by clicked, which setChecked does not emit, so refill can put the
    // old option back without being called again. A changed date lists nothing by itself; the next
    // search or option click reads it.
    connect(bsearch, &QPushButton::clicked, this, &FaecesBatchScreen::refill);
    connect(optUnResulted, &QRadioButton::clicked, this, &FaecesBatchScreen::refill);
    connect(optNotValid, &QRadioButton::clicked, this, &FaecesBatchScreen::refill);
    connect(cmdSave, &QPushButton::clicked, this, &FaecesBatchScreen::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdXL, &QPushButton::clicked, this, &FaecesBatchScreen::cmdXL_Click);

    // The cells on show against the rows listed: a result clicked round to
    // what was listed is no entry.
    leaveGuard().watch(
        QStringLiteral("The batch"), [this] { return hasEntries(); },
        [this] {
            // Dropping the entries is a fresh read: FillAll replaces shown and the ticks with what
            // is stored.
            cmdSave->setEnabled(false);
            FillAll();
        });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

// Asks the same function as the save, so a row that changedSections passes over does not hold the
// user back either.
bool FaecesBatchScreen::hasEntries() const
{
    for (const FaecesSectionEdits& se : changedSections())
        if (!se.edits.isEmpty())
            return true;
    return false;
}

FlexGrid* FaecesBatchScreen::addBlock(const QString& name, const QString& letter, const QStringList& listTypes,
                                      const QString& heading, const QString& exportLine, QuestionRule rule)
{
    Block b;
    b.grid = named(new FlexGrid(this), name);
    // One column for the number, one for each list type and one for the Valid tick: three types
    // give five columns, results in 1 to 3 and Valid in 4. Elsewhere Valid is found as
    // section.columns.size() + 1, so listTypes needs one entry for each column of the section, in
    // the same order.
    b.grid->setCols(int(listTypes.size()) + 2);
    b.grid->setFixedCols(0);
    b.grid->setFormatString(heading);
    b.section = FaecesSectionOf(letter);
    b.exportLine = exportLine;
    b.rule = rule;
    b.listTypes = listTypes;
    for (int i = 0; i < listTypes.size(); ++i)
        b.lists.append(ColourList{});
    // Taken before the append, so it is this block's own place. The click handler holds the index
    // and not a reference, because a later append can move the blocks in memory.
    const int index = int(m_blocks.size());
    // Remembers the button for grid_Click, whose own signal is handled without one.
    connect(b.grid, &FlexGrid::mouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) { m_button = button; });
    connect(b.grid, &FlexGrid::clicked, this, [this, index] { grid_Click(index); });
    m_blocks.append(b);
    return b.grid;
}

QHBoxLayout* FaecesBatchScreen::filterRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Filter:         From"), this));
    row->addWidget(dtStart);
    row->addWidget(new QLabel(QStringLiteral("To"), this));
    row->addWidget(dtEnd);
    row->addWidget(optUnResulted);
    row->addWidget(optNotValid);
    row->addWidget(bsearch);
    row->addStretch();
    return row;
}

QHBoxLayout* FaecesBatchScreen::buttonRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(lblExcelInfo);
    row->addStretch();
    row->addWidget(cmdXL);
    row->addWidget(cmdSave);
    row->addWidget(cmdCancel);
    return row;
}

ColouredCell FaecesBatchScreen::BlueOnGreenNegative()
{
    ColouredCell c;
    c.text = QStringLiteral("Negative");
    c.fore = StoredColour::fromValue(qint32(vbBlue));
    c.back = StoredColour::fromValue(qint32(vbGreen));
    // Without this mark PaintColoured would ignore both colours.
    c.coloured = true;
    return c;
}

// When the status read names a holder the grids stay unfilled, and m_refused leaves the message
// and the closing to Form_Activate.
void FaecesBatchScreen::start()
{
    for (Block& b : m_blocks)
        for (int i = 0; i < b.listTypes.size(); ++i)
            LoadListGenericColour(b.lists[i], b.listTypes[i]);
    // Opening writes nothing: the lock held by another workstation is only
    // read here; this workstation takes it with its first entry.
    m_refused = !getBatchOccultOpenStatus(m_lockKey, true).isEmpty();
    if (!m_refused)
        FillAll();
}

void FaecesBatchScreen::tellHolder()
{
    // Read again here, so the message names the holder at this moment, not the one seen when the
    // screen opened.
    const QString holder = getBatchOccultOpenStatus(m_lockKey, true);
    const QString what = m_lockKey == QLatin1String("OPTBATCHENTRYOCCULTBLOOD")
                             ? QStringLiteral(" - has the Occult Blood Batch Entry screen already opened.")
                             : QStringLiteral(" - has the Batch Entry screen already opened.");
    iMsg(QStringLiteral("User - ") + holder + what + QLatin1Char('\n') +
             QStringLiteral("Only one user can open the batch entry screen at a time."),
         vbOKOnly);
}

// Called before an entry is made; false means the entry must not go ahead. Once taken, the lock is
// held until Form_Unload and later entries return at once; after a failure m_locked stays false,
// so the next click tries again.
bool FaecesBatchScreen::takeLockToEdit()
{
    if (m_locked)
        return true;
    // Taken in one step: of two workstations entering at once, one gets it.
    m_locked = MarkBatchEntryOccultBloodOpen4Use(m_lockKey);
    if (!m_locked)
        tellHolder();
    return m_locked;
}

void FaecesBatchScreen::Form_Activate()
{
    if (!m_refused)
        return;
    // Cleared before the message, since closing a message box can activate the screen again and
    // would then tell and unload a second time.
    m_refused = false;
    tellHolder();
    cmdSave->setEnabled(false);
    unload();
}

void FaecesBatchScreen::Form_Unload()
{
    // Only a lock this screen took is removed; without the test, closing a refused screen would
    // clear the mark of the workstation that holds it.
    if (m_locked)
        delBatchEntryOpenStatus(m_lockKey);
    m_locked = false;
}

void FaecesBatchScreen::refill()
{
    // By now the clicked option is already checked. If the user stays, the option that the rows on
    // show were listed with is put back, so option and list still agree.
    if (!leaveGuard().mayLeave()) {
        (m_filledUnresulted ? optUnResulted : optNotValid)->setChecked(true);
        return;
    }
    cmdSave->setEnabled(false);
    FillAll();
}

void FaecesBatchScreen::FillAll()
{
    // Kept for refill, which needs the option of the list on show after the buttons have changed.
    m_filledUnresulted = optUnResulted->isChecked();
    for (Block& b : m_blocks)
        fillBlock(b);
}

void FaecesBatchScreen::fillBlock(Block& b)
{
    trap(m_module, m_blocks.size() > 1 ? QStringLiteral("FillG") : QStringLiteral("FillGrid"), [&] {
        // Both lists are emptied before the read, so a read that raises leaves no old rows for a
        // click or a save to work on.
        b.listed.clear();
        b.shown.clear();
        ClearFGrid(b.grid);
        b.listed = LoadFaecesBatch(b.section, WindowOf(dtStart, dtEnd),
                                   optUnResulted->isChecked() ? BatchSelection::Unresulted : BatchSelection::Unvalidated);
        const int validCol = int(b.section.columns.size()) + 1;
        for (const FaecesBatchRow& r : b.listed) {
            // The grid shows the number without MicroOffset; listed keeps the stored number, which
            // the edits use.
            b.grid->addItem(QString::number(r.sampleId - MicroOffset()));
            const int row = b.grid->rows() - 1;
            for (int i = 0; i < r.results.size(); ++i)
                PaintColoured(b.grid, row, i + 1, r.results[i]);
            SetTicked(b.grid, row, validCol, r.validated);
            // Starts as a copy of the results: entries change shown, while listed stays as the
            // measure of what changed.
            b.shown.append(r.results);
        }
        // Runs after the last row is added; from here on the row numbers are matched to listed by
        // position.
        FixBatchGrid(b.grid);
    });
    b.grid->show();
}

void FaecesBatchScreen::grid_Click(int index)
{
    trap(m_module, QStringLiteral("grdBatch_Click"), [&] {
        Block& b = m_blocks[index];
        FlexGrid* g = b.grid;
        // An empty list, a right click, the heading and the number column do nothing.
        if (b.listed.isEmpty() || m_button == Qt::RightButton || g->mouseRow() < g->fixedRows() || g->col() == 0)
            return;
        const int row = g->row(), col = g->col();
        const int i = row - g->fixedRows();
        const int validCol = int(b.section.columns.size()) + 1;
        // The lock is asked for last, so a click that could change nothing, such as one on a
        // column with an empty colour list, does not take it.
        if (col < 1 || col > validCol || (col < validCol && b.lists[col - 1].isEmpty()) || !takeLockToEdit())
            return;
        if (col == validCol) {
            // The tick has no copy in shown; changedSections reads it back from the grid.
            SetTicked(g, row, col, !IsTicked(g, row, col));
        } else if (col >= 1 && col < validCol) {
            const ColourList& list = b.lists[col - 1];
            if (list.isEmpty())
                return;
            // On from the entry the cell shows: two entries may share a text.
            const ColouredCell& was = b.shown[i][col - 1];
            const int next = NextEntry(list, ShownEntry(list, was.text, long(was.back.value()), long(was.fore.value()),
                                                        SteppedEntry(g, row, col)));
            // Kept with the cell and handed to ShownEntry at the next click, which steps on from
            // there.
            SetSteppedEntry(g, next, row, col);
            ColouredCell c;
            c.text = list[next].Text;
            c.fore = StoredColour::fromValue(qint32(list[next].ForeColour));
            c.back = StoredColour::fromValue(qint32(list[next].BackColour));
            c.coloured = true;
            // The save reads results from shown and not from the grid, so a cell that was only
            // painted would not be saved.
            b.shown[i][col - 1] = c;
            PaintColoured(g, row, col, c);
        }
        cmdSave->setEnabled(true);
    });
}

// Puts one text into a result column of the listed rows, over whatever the cells hold. The column
// is the grid's own, counted from 1, so column 1 is shown[i][0]; 0 would fall outside the list.
// With colours given, the whole cell is replaced and rows without a number are passed over;
// without them only the text changes and each cell keeps its colours.
void FaecesBatchScreen::setAll(int index, int column, const QString& text, const std::optional<ColouredCell>& colours)
{
    trap(m_module, QStringLiteral("cmdSet_Click"), [&] {
        if (!takeLockToEdit())
            return;
        Block& b = m_blocks[index];
        for (int i = 0; i < b.listed.size(); ++i) {
            const int row = b.grid->fixedRows() + i;
            // A reference, so the assignments below change shown itself before the cell is painted
            // from it.
            ColouredCell& c = b.shown[i][column - 1];
            if (colours) {
                if (b.grid->textMatrix(row, 0).isEmpty())
                    continue;
                c = *colours;
            }
            c.text = text;
            PaintColoured(b.grid, row, column, c);
        }
        cmdSave->setEnabled(true);
    });
}

// Builds the edits by comparing shown and the ticks with listed; it changes nothing and can be
// called at any time after a fill. The block's rule decides which rows and cells marked "?" are
// left out, and a row left out loses its tick change as well as its results.
QList<FaecesSectionEdits> FaecesBatchScreen::changedSections() const
{
    QList<FaecesSectionEdits> out;
    for (const Block& b : m_blocks) {
        FaecesSectionEdits se{b.section, {}};
        const int validCol = int(b.section.columns.size()) + 1;
        for (int i = 0; i < b.listed.size(); ++i) {
            const FaecesBatchRow& listed = b.listed[i];
            const QList<ColouredCell>& shown = b.shown[i];
            const int row = b.grid->fixedRows() + i;
            // A "?" counts as text here, so a row holding only that still has anyResult true.
            bool anyResult = false;
            for (const ColouredCell& c : shown)
                anyResult = anyResult || !c.text.trimmed().isEmpty();
            // The whole row is passed over when its first cell is "?" once trimmed; value(0) gives
            // an empty cell if the row has none.
            if (b.rule == QuestionRule::FirstCell && shown.value(0).text.trimmed() == QLatin1String("?"))
                continue;
            // Here the mark only has to lead the untrimmed text: "? repeat" is passed over, " ?"
            // is not.
            if (b.rule == QuestionRule::StartsWithMark && shown.value(0).text.startsWith(QLatin1Char('?')))
                continue;
            // This rule drops a row with no text at all, and further down each "?" cell by itself:
            // of "?" and "Negative" only the second becomes an edit.
            if (b.rule == QuestionRule::EachCell && !anyResult)
                continue;
            FaecesBatchEdit e;
            e.sampleId = listed.sampleId;
            e.hasRow = listed.hasRow;
            // Every column of the section goes along with its value as read, whether or not it was
            // changed.
            for (int k = 0; k < b.section.columns.size(); ++k)
                e.listed.append({b.section.columns[k], listed.stored.value(k)});
            for (int k = 0; k < shown.size(); ++k) {
                // Compared in stored form, so a difference that would not reach the database is no
                // edit.
                if (StoredFaecesResult(shown[k]) == StoredFaecesResult(listed.results[k]))
                    continue;
                if (b.rule == QuestionRule::EachCell && shown[k].text.trimmed() == QLatin1String("?"))
                    continue;
                // Results and loaded grow together: entry n of loaded is the value as read of
                // entry n of results.
                e.results.append({b.section.columns[k], shown[k]});
                e.loaded.append(listed.stored.value(k));
            }
            // The validation stays unset when the tick is as listed, and is true to give one or
            // false to take one back. A row listed as validated and now crossed gives false even
            // without a result; a new tick on a row without results gives nothing.
            const bool ticked = IsTicked(b.grid, row, validCol);
            // A row without a result is not validated: "validated" would
            // stand over no result.
            if (ticked != listed.validated && (anyResult || !ticked))
                e.validation = ticked;
            if (!e.results.isEmpty() || e.validation)
                se.edits.append(e);
        }
        // Added even without edits, so callers must look into edits and not at the length of the
        // list.
        out.append(se);
    }
    return out;
}

void FaecesBatchScreen::cmdSave_Click()
{
    // Worked out once, so the password question and the save act on the same edits.
    const QList<FaecesSectionEdits> sections = changedSections();
    bool unvalidating = false;
    for (const FaecesSectionEdits& se : sections)
        for (const FaecesBatchEdit& e : se.edits)
            unvalidating = unvalidating || (e.validation && !*e.validation);
    // Taking back a validation, whoever gave it, needs the user's own password.
    if (unvalidating) {
        const QString typed = iBOX(QStringLiteral("Enter password to unValidate ?"), QStringLiteral("Quorvane"),
                                   QString(), true);
        // An empty or wrong password ends the save before anything is written; the entries stay on
        // show and Save stays enabled.
        if (typed.isEmpty() || !VerifyUserPassword(typed))
            return;
    }
    QList<qint64> kept;
    const bool saved =
        SaveBatchOrTell(m_module, QStringLiteral("cmdsave_Click"), QStringLiteral("faeces results"),
                        [&] { kept = SaveFaecesBatch(sections, UserName, Clock::now()); }, [&] { rereadKeepingTyped(); });
    // After a failure the grids are not filled again, as FillAll would replace the entries with
    // stored values.
    if (!saved)
        return;
    TellKeptAsValidated(kept);
    cmdSave->setEnabled(false);
    // Reads the list anew, so listed matches what is stored now and samples that no longer fit the
    // selection drop out.
    FillAll();
}

// Brings the rows up to date after a refused save without losing entries. Suppose a cell was
// listed empty, "Negative" was entered here and "Positive" is stored now: shown keeps "Negative"
// and listed becomes "Positive", so the next save compares the entry with the newer value. A cell
// not changed here takes "Positive" in both.
void FaecesBatchScreen::rereadKeepingTyped()
{
    for (Block& b : m_blocks) {
        QList<qint64> ids;
        for (const FaecesBatchRow& r : b.listed)
            ids << r.sampleId;
        // Keyed by sample, so the match does not depend on the order or number of the rows read.
        QHash<qint64, FaecesBatchRow> now;
        for (const FaecesBatchRow& r : ReadFaecesRows(b.section, ids))
            now.insert(r.sampleId, r);
        const int validCol = int(b.section.columns.size()) + 1;
        for (int i = 0; i < b.listed.size(); ++i) {
            const auto it = now.constFind(b.listed[i].sampleId);
            // A sample that was not read back keeps its row and its old listed values.
            if (it == now.constEnd())
                continue;
            const int row = b.grid->fixedRows() + i;
            FaecesBatchRow& listed = b.listed[i];
            QList<ColouredCell>& shown = b.shown[i];
            for (int k = 0; k < shown.size() && k < it->results.size(); ++k) {
                // A cell the user left takes the stored value; a typed one stays.
                if (StoredFaecesResult(shown[k]) == StoredFaecesResult(listed.results[k])) {
                    shown[k] = it->results[k];
                    PaintColoured(b.grid, row, k + 1, shown[k]);
                }
            }
            // A tick the user changed stays; one still as listed follows the stored validation.
            if (IsTicked(b.grid, row, validCol) == listed.validated)
                SetTicked(b.grid, row, validCol, it->validated);
            // Must come last: the tests above need the old listed values to tell an entry from a
            // cell left alone.
            listed = *it;
        }
    }
}

void FaecesBatchScreen::cmdXL_Click()
{
    trap(m_module, QStringLiteral("cmdXL_Click"), [&] {
        // The message comes once, and only when no grid has rows; going through ExportBatchGrid
        // would give it for each empty grid.
        bool any = false;
        for (const Block& b : m_blocks)
            any = any || HasBatchRows(b.grid);
        if (!any) {
            iMsg(QStringLiteral("Nothing to export"), vbOKOnly + vbInformation);
            return;
        }
        // The options still describe the rows on show, because refill either lists again or puts
        // the old option back.
        const BatchSelection sel =
            optUnResulted->isChecked() ? BatchSelection::Unresulted : BatchSelection::Unvalidated;
        // A result keeps the colour it was stored with.
        for (const Block& b : m_blocks)
            ExportGridToExcel(b.grid, this, BatchExportTitle(b.exportLine, sel), ExportOptions{.cellColours = true});
    });
}

} // namespace qv

#include "moc_FaecesBatchScreen.cpp"
