/*
 * Lists a range of sample numbers in a grid, takes their immunology results there and saves them
 * as a batch, on one screen for four autoimmune tests and on another for HIV. On both, m_rows
 * keeps what was read, with m_rows[i] shown in grid row i + 1, while the grid text carries what
 * the user entered. An EditRecord takes a snapshot after a list is filled or saved, and the leave
 * guard uses it to ask about unsaved results. If a save finds a result changed elsewhere, the
 * range is read again and the user's entries are laid over the new list where they still fit.
 */
#include "review/screens/ImmunologyBatchScreens.h"
#include "db/GuardedWrite.h"
#include "review/ListRefusal.h"
#include "frame/core/CellsState.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/ResultSupport.h"
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace qv {

using namespace review;

namespace ImmunologyBatchScreensFile {

const QString ImmModule = QStringLiteral("frmImmBatch");
const QString HivModule = QStringLiteral("frmBatchHiv");
// Columns 0 and 1 hold the name and sample ID, so tests 0 to 3 sit in columns 2 to 5. Code that
// goes from a column to a cell of m_rows subtracts this.
constexpr int FirstTest = 2;
constexpr int HivCol = 3;

// Results the batch may not change: validated ones, and on the HIV screen
// numbers already resulted or not registered.
QColor lockedBack()
{
    return QColor(0xD3, 0xD3, 0xD3);
}

QLineEdit* rangeBox(const QString& name, QWidget* parent)
{
    auto* box = named(new QLineEdit(parent), name);
    box->setMaximumWidth(140);
    return box;
}

// RAII: the screen's own moves of the entry box are not the user's typing.
struct Placing {
    // The destructor puts back the earlier value, not false, so an inner Placing that ends does
    // not lift the flag for an outer one still in force.
    explicit Placing(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Placing() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};

} // namespace ImmunologyBatchScreensFile

using namespace ImmunologyBatchScreensFile;

// ---- autoimmune panel ----

frmImmBatch::frmImmBatch(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvanne - Batch AutoImmune Entry"));
    auto* rangeGroup = new QGroupBox(QStringLiteral(" Sample ID's "), this);
    auto* range = new QHBoxLayout(rangeGroup);
    txtFrom = rangeBox(QStringLiteral("txtFrom"), rangeGroup);
    txtTo = rangeBox(QStringLiteral("txtTo"), rangeGroup);
    range->addWidget(new QLabel(QStringLiteral("From"), rangeGroup));
    range->addWidget(txtFrom);
    range->addWidget(new QLabel(QStringLiteral("To"), rangeGroup));
    range->addWidget(txtTo);
    cmdCo = named(new QPushButton(QStringLiteral("Get Names"), this), QStringLiteral("cmdCo"));

    gBio = named(new FlexGrid(this), QStringLiteral("gBio"));
    gBio->setCols(6);
    gBio->setFixedCols(1);
    gBio->setFormatString(QStringLiteral("<Name                          |<Sample ID   |^ANA          |^ASMA         "
                                         "|^AMA          |^GPC          "));
    gBio->setMinimumSize(900, 420);
    // The box is a child of the grid's viewport so that placeBox can lay it over a cell with the
    // rectangle cellRect gives.
    tInput = named(new QLineEdit(gBio->viewport()), QStringLiteral("tInput"));
    tInput->hide();

    auto* negs = new QHBoxLayout;
    negs->addSpacing(460);
    for (int i = 0; i < 4; ++i) {
        cmdNeg[size_t(i)] =
            named(new QPushButton(QStringLiteral("Negative"), this), QStringLiteral("cmdNeg_%1").arg(i));
        negs->addWidget(cmdNeg[size_t(i)]);
        // The button's index is the test number, which cmdNeg_Click turns into a column.
        connect(cmdNeg[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdNeg_Click(i); });
    }
    negs->addStretch();
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    // Stays off until an editable cell is opened or a Negative button is used on a filled list.
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(rangeGroup);
    top->addWidget(cmdCo);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(gBio, 1);
    main->addLayout(negs);
    main->addLayout(buttons);
    resize(1000, 620);

    connect(txtFrom, &QLineEdit::editingFinished, this, [this] { rangeBoxLeft(txtFrom); });
    connect(txtTo, &QLineEdit::editingFinished, this, [this] { rangeBoxLeft(txtTo); });
    connect(cmdCo, &QPushButton::clicked, this, &frmImmBatch::cmdCo_Click);
    connect(gBio, &FlexGrid::clicked, this, &frmImmBatch::gBio_Click);
    connect(tInput, &QLineEdit::textChanged, this, [this] { tInput_Change(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmImmBatch::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Results typed and not saved are asked about before another list, at
    // Exit, Escape and the close box; Yes saves them.
    m_results = new EditRecord(this, QStringLiteral("Autoimmune results"));
    // The two functions are a pair: resultsState writes out the editable cells and paintResults
    // puts them back, so both must walk the same cells in the same order.
    m_results->bindCustom(
        QStringLiteral("gBio"), [this] { return resultsState(); }, [this](const QString& st) { paintResults(st); }, {},
        BoxRule::asTyped(), QStringLiteral("Autoimmune results"));
    m_results->takeState();
    leaveGuard().watch(m_results);
    leaveGuard().setSave([this] { return saveResults(); });
    trap(ImmModule, QStringLiteral("Form_Load"), [&] {
        ClearFGrid(gBio);
        gBio->setVisible(true);
        Set_Font(this, FONT());
    });
    // The entry box's arrows and F2 come before the screen's own key habits.
    qApp->installEventFilter(this);
}

// The filter sits on the application, so it is offered events from the whole program while the
// screen lives; it comes off before the members it uses are destroyed.
frmImmBatch::~frmImmBatch()
{
    qApp->removeEventFilter(this);
}

// An empty box is accepted without a word. Anything else that does not read as a sample number is
// cleared, so cmdCo_Click finds no number there and lists nothing.
void frmImmBatch::rangeBoxLeft(QLineEdit* box)
{
    if (box->text().trimmed().isEmpty() || results::sampleNumber(box->text()))
        return;
    iMsg(QStringLiteral("Number not numeric!"));
    box->clear();
}

// A blank cell counts as unchanged and gives back the result listed. With "Negative" listed and
// the cell wiped, this returns "Negative", so the save sees no difference and the stored result
// stays. The row and column must already be known to lie within the tests of m_rows.
QString frmImmBatch::cellToStore(int row, int col) const
{
    const QString text = gBio->textMatrix(row, col);
    return text.trimmed().isEmpty() ? m_rows[row - 1].cells[size_t(col - FirstTest)].result : text;
}

QString frmImmBatch::resultsState() const
{
    // The editable cells in order, each whole: a result stored with a line
    // end does not push the later ones into the wrong cells.
    QStringList cells;
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t)
            if (editable(i + 1, FirstTest + t))
                cells << cellToStore(i + 1, FirstTest + t);
    return CellsState({cells});
}

// Walks the cells as resultsState does; k moves on only at an editable cell, so a validated cell
// uses up no value. Cells beyond the end of the saved state keep their text.
void frmImmBatch::paintResults(const QString& state)
{
    const QStringList cells = CellsOfState(state).value(0);
    qsizetype k = 0;
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t)
            if (editable(i + 1, FirstTest + t) && k < cells.size())
                gBio->setTextMatrix(i + 1, FirstTest + t, cells[k++]);
    // An open entry box shows a copy of its cell and must follow it. Placing keeps this setText
    // from being taken as typing.
    if (m_boxRow >= 0) {
        Placing placing(m_placing);
        tInput->setText(gBio->textMatrix(m_boxRow, m_boxCol));
    }
}

void frmImmBatch::cmdCo_Click()
{
    // Asked before anything is cleared, so staying keeps both the list and the typing.
    if (!leaveGuard().mayLeave())
        return;
    trap(ImmModule, QStringLiteral("cmdCo_Click"), [&] {
        Placing placing(m_placing);
        tInput->hide();
        // The box is closed before m_rows is emptied, as its row and column would otherwise point
        // at a result that is gone.
        m_boxRow = m_boxCol = -1;
        m_rows.clear();
        m_results->takeState();
        ClearFGrid(gBio);
        gBio->setVisible(true);
        const std::optional<qint64> from = results::sampleNumber(txtFrom->text());
        const std::optional<qint64> to = results::sampleNumber(txtTo->text());
        // This leaves only the trapped block: the list stays empty and the takeState after the
        // block still runs.
        if (!from || !to)
            return;
        fill(*from, *to);
    });
    m_results->takeState();
}

// Reads the range and rebuilds grid and m_rows together. m_rows is emptied before the read, so a
// failed read leaves no rows behind an empty grid, and the range is kept for relistKeepingTyped.
void frmImmBatch::fill(qint64 from, qint64 to)
{
    ClearFGrid(gBio);
    gBio->setVisible(true);
    m_rows.clear();
    m_from = from;
    m_to = to;
    const QList<AutoimmuneRow> rows = autoimmuneRows(from, to);
    for (const AutoimmuneRow& r : rows) {
        QStringList cells{r.name, QString::number(r.sampleId)};
        for (const AutoimmuneCell& c : r.cells)
            cells << c.result;
        gBio->addItem(cells);
    }
    m_rows = rows;
    FixG(gBio);
    // Colouring goes by row number, so it waits until FixG has settled the rows. For i = 0 and t =
    // 2 it colours row 1, column 4, which is AMA.
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t)
            if (m_rows[i].cells[size_t(t)].valid)
                gBio->setCellBackColor(i + 1, FirstTest + t, lockedBack());
}

// Saves the typing aside, reads the range again and enters the typing where the cell is still
// editable. Returns the sample and test code of each entry that found no place, for the refusal
// message.
QStringList frmImmBatch::relistKeepingTyped()
{
    // Keyed by sample and test because row numbers may shift between the two reads: "1205 3" is
    // the fourth test of sample 1205.
    QHash<QString, QString> typed; // "sample code" -> what the cell shows
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t) {
            const QString shown = gBio->textMatrix(i + 1, FirstTest + t);
            if (editable(i + 1, FirstTest + t) && shown != m_rows[i].cells[size_t(t)].result)
                typed.insert(QStringLiteral("%1 %2").arg(m_rows[i].sampleId).arg(t), shown);
        }
    Placing placing(m_placing);
    tInput->hide();
    m_boxRow = m_boxCol = -1;
    fill(m_from, m_to);
    // Taken before the typing goes back in, so the new snapshot holds only what was read and the
    // typing still counts as unsaved.
    m_results->takeState();
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t)
            if (const auto it = typed.constFind(QStringLiteral("%1 %2").arg(m_rows[i].sampleId).arg(t));
                it != typed.cend() && editable(i + 1, FirstTest + t)) {
                enter(i + 1, FirstTest + t, *it);
                // Entries put back are removed, so what remains in `typed` afterwards is exactly
                // what was dropped.
                typed.erase(it);
            }
    // What could not go back: validated there since, or no longer listed.
    QStringList dropped;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        dropped << it.key().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                       + autoimmuneCodes().value(it.key().section(QLatin1Char(' '), 1, 1).toInt());
    // A QHash has no fixed order, so the sort gives the message a steady one.
    dropped.sort();
    return dropped;
}

// The heading row gives i = -1 and the blank row of an empty list gives i = 0 with no rows, so
// both are refused along with validated cells. Callers can pass any row and column, which the
// arrow keys rely on.
bool frmImmBatch::editable(int row, int col) const
{
    const int i = row - 1;
    return i >= 0 && i < m_rows.size() && col >= FirstTest && col < FirstTest + 4 &&
           !m_rows[i].cells[size_t(col - FirstTest)].valid;
}

// Typing, F2, the Negative buttons and the relisting all write through this check, so none of them
// can overwrite a validated result.
void frmImmBatch::enter(int row, int col, const QString& text)
{
    if (!editable(row, col))
        return;
    gBio->setTextMatrix(row, col, text);
}

// Moves the single entry box onto a cell and records which cell it stands for. The text is set
// under Placing, so tInput_Change does not write it back. The box is shown before it takes the
// focus, and its text is selected so that typing replaces it.
void frmImmBatch::placeBox(int row, int col)
{
    Placing placing(m_placing);
    gBio->setRow(row);
    gBio->setCol(col);
    m_boxRow = row;
    m_boxCol = col;
    tInput->setGeometry(gBio->cellRect(row, col));
    tInput->setText(gBio->textMatrix(row, col));
    tInput->selectAll();
    tInput->show();
    tInput->raise();
    tInput->setFocus();
}

void frmImmBatch::gBio_Click()
{
    trap(ImmModule, QStringLiteral("gBio_Click"), [&] {
        const int row = gBio->row(), col = gBio->col();
        if (!editable(row, col))
            return;
        placeBox(row, col);
        cmdSave->setEnabled(true);
    });
}

// Each change goes into the grid at once, so nothing is left waiting in the box when it is moved
// or hidden. Text set by the screen itself, or with no cell open, is ignored.
void frmImmBatch::tInput_Change()
{
    if (m_placing || m_boxRow < 0)
        return;
    enter(m_boxRow, m_boxCol, tInput->text());
}

// Handles one key for the open box and tells eventFilter whether to swallow it. Keys other than F2
// and the arrows return false and reach the box as usual.
bool frmImmBatch::tInput_Key(int key)
{
    bool consumed = false;
    trap(ImmModule, QStringLiteral("tInput_KeyUp"), [&] {
        if (m_boxRow < 0)
            return;
        const int row = m_boxRow, col = m_boxCol;
        int toRow = row, toCol = col;
        switch (key) {
        // F2 replaces the typed text with the result immunologyResultText finds for it and closes
        // the box. If it finds none, the box and its text stay and only the focus moves to the
        // grid.
        case Qt::Key_F2: {
            if (const std::optional<QString> text = immunologyResultText(tInput->text())) {
                enter(row, col, *text);
                Placing placing(m_placing);
                tInput->hide();
                m_boxRow = m_boxCol = -1;
            }
            gBio->setFocus();
            consumed = true;
            return;
        }
        case Qt::Key_Down: toRow = row + 1; break;
        case Qt::Key_Up: toRow = row - 1; break;
        case Qt::Key_Left: toCol = col - 1; break;
        case Qt::Key_Right: toCol = col + 1; break;
        default: return;
        }
        // An arrow is swallowed even when the box cannot move. Left from column 2 leads to column
        // 1, which is no test, so the box stays put; a validated neighbour likewise stops the move
        // and is not skipped.
        consumed = true;
        enter(row, col, tInput->text());
        if (editable(toRow, toCol))
            placeBox(toRow, toCol);
    });
    return consumed;
}

// Fills in only cells whose test was requested and which are still blank, so typed and listed
// results are kept. Validated cells are held back by enter.
void frmImmBatch::cmdNeg_Click(int index)
{
    trap(ImmModule, QStringLiteral("cmdNeg_Click"), [&] {
        if (m_rows.isEmpty())
            return;
        const int col = FirstTest + index;
        for (int i = 0; i < m_rows.size(); ++i) {
            const int row = i + 1;
            if (m_rows[i].cells[size_t(index)].requested && gBio->textMatrix(row, col).trimmed().isEmpty())
                enter(row, col, QStringLiteral("Negative"));
        }
        if (m_boxRow >= 0) {
            Placing placing(m_placing);
            tInput->setText(gBio->textMatrix(m_boxRow, m_boxCol));
        }
        cmdSave->setEnabled(true);
    });
}

void frmImmBatch::cmdSave_Click()
{
    saveResults();
}

// True means nothing is left to save, which includes an empty list and a list without changes.
// False means the typing is still unsaved, so a caller about to leave must not go on.
bool frmImmBatch::saveResults()
{
    if (m_rows.isEmpty())
        return true;
    // Only the results that differ from those listed (or last saved) are
    // written, each over the result listed, so a second Save neither credits
    // the results to another user nor marks them unprinted.
    QList<AutoimmuneEntry> entries;
    // Runs parallel to `entries`: cells[k] is the grid position of entries[k], needed after the
    // write to bring m_rows up to date.
    QList<QPair<int, int>> cells;
    for (int i = 0; i < m_rows.size(); ++i)
        for (int t = 0; t < 4; ++t) {
            const int row = i + 1, col = FirstTest + t;
            if (!editable(row, col))
                continue;
            const QString text = cellToStore(row, col);
            const AutoimmuneCell& listed = m_rows[i].cells[size_t(t)];
            // With "Negative" listed, a cell reading "Positive" is written, while an untouched or
            // wiped cell is not.
            if (text.trimmed().isEmpty() || text == listed.result)
                continue;
            // The cell as listed goes along with the new text, which gives the write something to
            // compare the stored result with.
            entries.append({m_rows[i].sampleId, autoimmuneCodes()[t], text, listed});
            cells.append({row, col});
        }
    if (entries.isEmpty())
        return true;
    // A result changed at another workstation since it was listed refuses the
    // save in one sentence; the range is listed again under the typing.
    std::optional<db::ChangedElsewhere> refused;
    if (!SaveOrTell(ImmModule, QStringLiteral("cmdSave_Click"), QStringLiteral("list of autoimmune results"), QString(),
                    [&] {
                        // The exception is caught inside the action so that SaveOrTell does not
                        // report it as a failed write; it is kept in `refused` and answered below.
                        try {
                            saveAutoimmune(entries, UserCode);
                        } catch (const db::ChangedElsewhere& e) {
                            refused = e;
                        }
                    }))
        return false;
    if (refused) {
        // Told once the list shows what it now holds.
        trap(ImmModule, QStringLiteral("cmdSave_Click"), [&] {
            const QStringList dropped = relistKeepingTyped();
            iMsg(listRefusalText(QStringLiteral("list of autoimmune results"), refused->columns(), refused->lockTaken(),
                                  dropped),
                 vbExclamation);
        });
        // The typing has been put back over the fresh list but not written, so the save still
        // counts as not done.
        return false;
    }
    // Brings m_rows into line with what was written. The next save then finds these cells
    // unchanged and holds later edits to the new values.
    for (int k = 0; k < entries.size(); ++k) {
        const auto [row, col] = cells[k];
        AutoimmuneCell& cell = m_rows[row - 1].cells[size_t(col - FirstTest)];
        cell.result = entries[k].result;
        cell.requested = false;
        // As written: a bound text loses its outer blanks; the batch stores it unvalidated.
        cell.hasRow = true;
        // `result` keeps the text just as the grid shows it, for the comparison in the next save,
        // while the value taken as read from the database is the trimmed one.
        cell.resultRead = entries[k].result.trimmed();
        cell.validRead = 0;
    }
    m_results->takeState();
    return true;
}

// Acts only on key presses meant for the entry box while it is visible. Returning true ends the
// event there, so neither the box nor the screen sees a key that tInput_Key has used.
bool frmImmBatch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == tInput && e->type() == QEvent::KeyPress && tInput->isVisible()) {
        if (tInput_Key(static_cast<QKeyEvent*>(e)->key()))
            return true;
    }
    return Screen::eventFilter(watched, e);
}

// ---- HIV ----

frmBatchHiv::frmBatchHiv(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Batch Hiv"));
    txtFrom = rangeBox(QStringLiteral("txtFrom"), this);
    txtTo = rangeBox(QStringLiteral("txtTo"), this);
    cmdSet = named(new QPushButton(QStringLiteral("Set"), this), QStringLiteral("cmdSet"));
    grdHiv = named(new FlexGrid(this), QStringLiteral("grdHiv"));
    grdHiv->setCols(4);
    grdHiv->setFixedCols(0);
    grdHiv->setFormatString(QStringLiteral("<Specimen    |<Chart       |<Name                          |^Hiv    "));
    grdHiv->setMinimumSize(640, 420);
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Number From"), this));
    top->addWidget(txtFrom);
    top->addWidget(new QLabel(QStringLiteral("To"), this));
    top->addWidget(txtTo);
    top->addWidget(cmdSet);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grdHiv, 1);
    main->addLayout(buttons);
    resize(720, 600);

    connect(cmdSet, &QPushButton::clicked, this, &frmBatchHiv::cmdSet_Click);
    connect(grdHiv, &FlexGrid::clicked, this, &frmBatchHiv::grdHiv_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBatchHiv::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // A result switched and not saved is asked about before another range,
    // at Exit, Escape and the close box; Yes saves the range.
    m_results = new EditRecord(this, QStringLiteral("HIV results"));
    m_results->bindCustom(
        QStringLiteral("grdHiv"),
        [this] {
            // Only rows the user can switch are recorded. They hold "Neg" or "Pos" and nothing
            // else, so a line end is enough to part them.
            QStringList cells;
            for (int i = 0; i < m_rows.size(); ++i)
                if (!m_rows[i].stored && m_rows[i].hasDemographics)
                    cells << grdHiv->textMatrix(i + 1, HivCol);
            return cells.join(QLatin1Char('\n'));
        },
        [this](const QString& state) {
            const QStringList cells = state.split(QLatin1Char('\n'));
            // Advances only on rows that can be switched, matching the order in which the state
            // was written.
            qsizetype k = 0;
            for (int i = 0; i < m_rows.size(); ++i)
                if (!m_rows[i].stored && m_rows[i].hasDemographics && k < cells.size())
                    grdHiv->setTextMatrix(i + 1, HivCol, cells[k++]);
        },
        {}, BoxRule::asTyped(), QStringLiteral("HIV results"));
    m_results->takeState();
    leaveGuard().watch(m_results);
    leaveGuard().setSave([this] { return saveResults(); });
    trap(HivModule, QStringLiteral("Form_Load"), [&] {
        ClearFGrid(grdHiv);
        grdHiv->setVisible(true);
        Set_Font(this, FONT());
    });
}

// Clears m_rows and the grid together, since grid row i + 1 must keep matching m_rows[i].
void frmBatchHiv::empty()
{
    m_rows.clear();
    ClearFGrid(grdHiv);
    grdHiv->setVisible(true);
}

void frmBatchHiv::cmdSet_Click()
{
    if (!leaveGuard().mayLeave())
        return;
    trap(HivModule, QStringLiteral("cmdSet_Click"), [&] {
        const std::optional<qint64> from = results::sampleNumber(txtFrom->text());
        const std::optional<qint64> to = results::sampleNumber(txtTo->text());
        // The optionals are passed on unread: fill dereferences both, so this check has to refuse
        // a missing number. A refused range leaves the list on screen as it was.
        if (const QString refusal = hivRangeRefusal(from, to); !refusal.isEmpty()) {
            iMsg(refusal);
            return;
        }
        fill(*from, *to);
        // Save is available without any click, because an untouched range already stands for a
        // full set of "Neg" results.
        cmdSave->setEnabled(true);
    });
    m_results->takeState();
}

// A number without a stored result starts as "Neg". Rows with a stored result, or without
// demographics, are coloured as locked, the same test that grdHiv_Click uses to refuse a switch.
void frmBatchHiv::fill(qint64 from, qint64 to)
{
    empty();
    m_from = from;
    m_to = to;
    const QList<HivRow> rows = hivRows(from, to);
    for (const HivRow& r : rows)
        grdHiv->addItem(QStringList{QString::number(r.sampleId), r.chart, r.name, r.stored.value_or(QStringLiteral("Neg"))});
    m_rows = rows;
    FixG(grdHiv);
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].stored || !m_rows[i].hasDemographics)
            grdHiv->setRowBackColor(i + 1, lockedBack());
}

// Notes what each open row shows, reads the range again and restores the values on rows still
// open. Returns the numbers whose "Pos" could not be restored.
QStringList frmBatchHiv::relistKeepingTyped()
{
    QHash<qint64, QString> shown;
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].stored && m_rows[i].hasDemographics)
            shown.insert(m_rows[i].sampleId, grdHiv->textMatrix(i + 1, HivCol));
    fill(m_from, m_to);
    // Comes before the switches are restored, so they still differ from the snapshot and count as
    // unsaved.
    m_results->takeState();
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].stored && m_rows[i].hasDemographics && shown.contains(m_rows[i].sampleId))
            grdHiv->setTextMatrix(i + 1, HivCol, shown.take(m_rows[i].sampleId));
    // A number switched here whose result was stored there since shows that
    // result, not the switch.
    QList<qint64> lost;
    // Restored rows were removed by take, so these are the ones that found no place. "Neg" is what
    // a row starts with and is no loss: if 501 showed "Pos" and 502 "Neg" and both are now stored,
    // only 501 is named.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (it.value() != QLatin1String("Neg"))
            lost << it.key();
    // Sorted as numbers, before they become text, so 99 comes ahead of 100.
    std::sort(lost.begin(), lost.end());
    QStringList dropped;
    for (qint64 n : lost)
        dropped << QString::number(n);
    return dropped;
}

// Switches the result between "Neg" and "Pos" on a click in the last column. The upper row limit
// comes from m_rows, so the blank row of an empty list is ignored too.
void frmBatchHiv::grdHiv_Click()
{
    trap(HivModule, QStringLiteral("grdHiv_Click"), [&] {
        const int row = grdHiv->row();
        if (row < 1 || row > m_rows.size() || grdHiv->col() != HivCol)
            return;
        const HivRow& r = m_rows[row - 1];
        if (r.stored || !r.hasDemographics)
            return;
        const bool neg = grdHiv->textMatrix(row, HivCol) == QLatin1String("Neg");
        grdHiv->setTextMatrix(row, HivCol, neg ? QStringLiteral("Pos") : QStringLiteral("Neg"));
    });
}

void frmBatchHiv::cmdSave_Click()
{
    saveResults();
}

// Starts from false and turns true only for an empty list or a finished write. A missing code, a
// No, a refusal or an error caught by the trap therefore all report that the results are still
// unsaved.
bool frmBatchHiv::saveResults()
{
    bool stored = false;
    trap(HivModule, QStringLiteral("cmdSave_Click"), [&] {
        if (m_rows.isEmpty()) {
            stored = true;
            return;
        }
        // Without a test code there is nothing to store the results under, so the user is told and
        // the list is kept.
        if (HIVCODE().trimmed().isEmpty()) {
            iMsg(hivNoCode());
            return;
        }
        QList<HivEntry> entries;
        QStringList positives;
        // A number listed unregistered showed no result the user could set:
        // registered meanwhile, it still gets none from this list.
        QList<qint64> unregistered;
        for (int i = 0; i < m_rows.size(); ++i) {
            const HivRow& r = m_rows[i];
            if (r.stored)
                continue;
            if (!r.hasDemographics) {
                unregistered << r.sampleId;
                continue;
            }
            const QString result = grdHiv->textMatrix(i + 1, HivCol);
            // Rows the user never clicked are included, so their "Neg" is stored as a result.
            entries.append({r.sampleId, result});
            if (result == QLatin1String("Pos"))
                positives << QString::number(r.sampleId);
        }
        // Asked before the write, so a No stores nothing at all, the negatives included. With no
        // positives there is no question.
        if (!positives.isEmpty() &&
            iMsg(QStringLiteral("The following numbers were positive : \n") + positives.join(QLatin1Char('\n')),
                 vbYesNo + vbQuestion) != vbYes)
            return;
        HivSaved saved;
        // A result stored at another workstation since the range was listed
        // refuses the save in one sentence; the range is listed again under
        // the results switched.
        std::optional<db::ChangedElsewhere> refused;
        if (!changeOrTell(HivModule, QStringLiteral("cmdSave_Click"), cmdSave->text(),
                          QStringLiteral("list of HIV results"), QString(), [&] {
                              // Caught here so that changeOrTell does not tell it as an ordinary
                              // failure; the refusal has its own message after the range is listed
                              // again.
                              try {
                                  saved = saveHiv(entries, UserCode);
                              } catch (const db::ChangedElsewhere& e) {
                                  refused = e;
                              }
                          }))
            return;
        if (refused) {
            // Told once the range shows what it now holds.
            const QStringList dropped = relistKeepingTyped();
            iMsg(listRefusalText(QStringLiteral("list of HIV results"), refused->columns(), refused->lockTaken(), dropped),
                 vbExclamation);
            return;
        }
        auto numbers = [](const QList<qint64>& list) {
            QStringList out;
            for (qint64 n : list)
                out << QString::number(n);
            return out.join(QStringLiteral(", "));
        };
        QString report = QStringLiteral("%1 result(s) stored.").arg(saved.stored.size());
        QList<qint64> kept;
        // These were already stored when the range was listed and were left out of the entries;
        // they are gathered now because empty() discards m_rows further down.
        for (const HivRow& r : m_rows)
            if (r.stored)
                kept << r.sampleId;
        std::sort(kept.begin(), kept.end());
        if (!kept.isEmpty())
            report += QStringLiteral("\nAlready resulted, kept: ") + numbers(kept);
        // Joins the numbers listed without demographics to those the write itself found to have
        // none, so the report names both in one sorted line.
        unregistered += saved.noDemographics;
        std::sort(unregistered.begin(), unregistered.end());
        if (!unregistered.isEmpty())
            report += QStringLiteral("\nNot registered, not stored: ") + numbers(unregistered);
        empty();
        txtFrom->clear();
        txtTo->clear();
        cmdSave->setEnabled(false);
        // Taken after the grid is emptied, so the snapshot matches the empty list and leaving asks
        // nothing.
        m_results->takeState();
        // Set before the report is shown, because the write is done by then and trouble with the
        // message must not make it look unsaved.
        stored = true;
        iMsg(report, vbInformation);
    });
    return stored;
}

} // namespace qv

#include "moc_ImmunologyBatchScreens.cpp"
