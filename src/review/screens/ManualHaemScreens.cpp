/*
 * Two screens for entering haematology results by hand, built on one shared date and view strip.
 * Picking a day or view runs refill(), which asks the leave guard first, then lets FillGrid() read
 * the list anew. In frmAsot an answer is asked for per clicked cell and kept in m_entries until
 * Save; in frmHaemImm a text box types into the chosen requested cell, and the grid itself holds
 * the typing until store() collects it. Each screen remembers the day and view it last listed, so
 * that a refused move can put the controls back.
 */
#include "review/screens/ManualHaemScreens.h"
#include "db/GuardedWrite.h"
#include "review/ListRefusal.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/CellsState.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <algorithm>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

namespace qv {

using namespace review;

namespace ManualHaemScreensFile {

// These names serve both as the screen's object name and as the source passed to trap() with each
// procedure name.
const QString kAsot = QStringLiteral("frmAsot");
const QString kHaemImm = QStringLiteral("frmHaemImm");
const QString kCaption = QStringLiteral("Quorvane - Add Haematology Result");
// &H00FFFF: a test requested for the sample.
const QColor kRequested(255, 255, 0);

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}

// The run date and the "Show" frame both screens open with; each change refills.
template <class S>
QHBoxLayout* dateAndView(S* s, const QString& dateLabel)
{
    // S must have the members dtDate, fraShow and optView and a refill() method, as both screens
    // here do; the template fills in the first three and calls the last.
    auto* row = new QHBoxLayout;
    if (!dateLabel.isEmpty())
        row->addWidget(new QLabel(dateLabel, s));
    s->dtDate = named(new TypedDateBox(s), QStringLiteral("dtDate"));
    s->dtDate->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    s->dtDate->setCalendarPopup(true);
    row->addWidget(s->dtDate);
    s->fraShow = named(new QGroupBox(QStringLiteral("Show"), s), QStringLiteral("fraShow"));
    auto* views = new QHBoxLayout(s->fraShow);
    const QStringList captions{QStringLiteral("&All"), QStringLiteral("&Incomplete"), QStringLiteral("&Ordered")};
    // The index of a button is its view number, which viewChosen() casts straight to AsotView and
    // showListed() uses to check it again. Reordering the captions would therefore change what
    // each choice lists.
    for (int k = 0; k < 3; ++k) {
        s->optView[k] = named(new QRadioButton(captions[k], s->fraShow), QStringLiteral("optView_%1").arg(k));
        views->addWidget(s->optView[k]);
        QObject::connect(s->optView[k], &QRadioButton::clicked, s, [s] { s->refill(); });
    }
    // Checking a button from code emits no clicked signal, so this default does not fill the grid;
    // the first fill is left to Form_Activate().
    s->optView[1]->setChecked(true);
    row->addWidget(s->fraShow);
    row->addStretch();
    onCalendarChoice(s->dtDate, s, [s] { s->refill(); });
    return row;
}

// Puts the date and view back to those of the list still on screen after the user chose to stay
// with unsaved typing. The date box's signals are blocked and setChecked() emits no clicked, so
// restoring them does not start another refill() and ask the question twice.
template <class S>
void showListed(S* s, const QDate& day, int view)
{
    const QSignalBlocker quiet(s->dtDate);
    s->dtDate->setDate(day);
    s->optView[size_t(view)]->setChecked(true);
}

// The column count follows the headings, so a list with more or fewer headings resizes the grid.
// Row 0 is the heading row; data starts at row 1.
void setHeadings(FlexGrid* g, const QStringList& headings)
{
    g->setCols(int(headings.size()));
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, headings[c]);
}

} // namespace ManualHaemScreensFile

namespace shs = ManualHaemScreensFile;

// ---- frmAsot ----

frmAsot::frmAsot(QWidget* parent) : Screen(parent)
{
    setObjectName(shs::kAsot);
    setWindowTitle(shs::kCaption);
    auto* top = new QVBoxLayout(this);
    top->addLayout(shs::dateAndView(this, QString()));
    grdHaem = named(new FlexGrid(this), QStringLiteral("grdHaem"));
    // With no fixed columns, the sample number in column 0 is an ordinary cell, which the click,
    // reread and print code read back as the row's key.
    grdHaem->setFixedCols(0);
    shs::setHeadings(grdHaem, asotHeadings());
    grdHaem->setColWidth(2, 3000);
    top->addWidget(grdHaem, 1);
    auto* buttons = new QHBoxLayout;
    cmdSave = shs::button(this, "cmdSave", QStringLiteral("&Save"));
    cmdPrint = shs::button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCancel = shs::button(this, "cmdCancel", QStringLiteral("Exit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdPrint);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    setCancelButton(cmdCancel);
    resize(1000, 650);

    connect(grdHaem, &FlexGrid::clicked, this, [this] { grdHaem_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // The guard asks hasEntries() whether anything would be lost, and drops the typing by filling
    // the grid again, since FillGrid() clears m_entries. No save is offered here, hence the
    // question about discarding.
    leaveGuard().watch(QStringLiteral("The results typed"), [this] { return hasEntries(); },
                       [this] { FillGrid(); });
    leaveGuard().setDropQuestion(QStringLiteral("The results typed have not been saved. Discard them?"));
}

void frmAsot::Form_Activate()
{
    trap(shs::kAsot, QStringLiteral("Form_Activate"), [&] {
        Set_Font(this, FONT());
        if (m_filled)
            return;
        // Activation happens again whenever the window comes back to the front. Without this flag
        // each return would reset the date to today and refill, throwing away the answers typed so
        // far; the font alone is renewed each time.
        m_filled = true;
        const QSignalBlocker quiet(dtDate);
        dtDate->setDate(Clock::now().date());
        FillGrid();
    });
}

void frmAsot::Form_Unload()
{
    // The next activation after an unload starts over with today's date and a fresh list.
    m_filled = false;
}

AsotView frmAsot::viewChosen() const
{
    for (int k = 0; k < 3; ++k)
        if (optView[k]->isChecked())
            return AsotView(k);
    return AsotView::Incomplete;
}

void frmAsot::refill()
{
    // By now the date box or radio button already shows the new choice while the grid still holds
    // the old list. If the user stays, the controls must go back, or the day shown would not be
    // that of the rows.
    if (!leaveGuard().mayLeave()) {
        shs::showListed(this, m_listedDay, m_listedView);
        return;
    }
    FillGrid();
}

bool frmAsot::hasEntries() const
{
    // An answer counts as unsaved only when it differs from the text the cell showed after the
    // last fill. A cell showing 200 that was answered with 200 again has an entry, yet raises no
    // question.
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [this](const AsotEntry& e) {
        return e.value != m_filledCells.value(QStringLiteral("%1\t%2").arg(e.SampleID).arg(e.column));
    });
}

void frmAsot::FillGrid()
{
    trap(shs::kAsot, QStringLiteral("FillGrid"), [&] {
        ClearFGrid(grdHaem);
        // Entries and both lookup maps describe one particular list, so they are emptied together
        // before the next is read. A caller that wants to keep the typing must copy m_entries
        // first, as rereadKeepingTyped() does.
        m_entries.clear();
        m_filledCells.clear();
        m_storedCells.clear();
        m_listedDay = dtDate->date();
        m_listedView = int(viewChosen());
        for (const AsotRow& r : readAsotGrid(dtDate->date(), viewChosen())) {
            // Three identifying cells come before the tests, so the first test lands in column 3.
            // The map is keyed by sample number, a tab and the column, not by row: sample 1234 in
            // column 3 becomes "1234", tab, "3".
            const QStringList cells = QStringList{QString::number(r.SampleID), r.Chart, r.PatName} + r.tests;
            for (int c = 0; c < cells.size(); ++c)
                m_filledCells.insert(QStringLiteral("%1\t%2").arg(r.SampleID).arg(c), cells[c]);
            // r.stored holds test values alone, without the three leading cells, so its index is
            // shifted by AsotFirstTest to give the grid column. The values are kept apart from the
            // displayed text because an entry carries the stored one as its loaded value.
            for (int k = 0; k < r.stored.size(); ++k)
                m_storedCells.insert(QStringLiteral("%1\t%2").arg(r.SampleID).arg(AsotFirstTest + k), r.stored[k]);
            grdHaem->addItem(cells);
        }
        FixG(grdHaem);
        WidenCutColumns(grdHaem);
    });
}

void frmAsot::grdHaem_Click()
{
    trap(shs::kAsot, QStringLiteral("grdHaem_Click"), [&] {
        const int row = grdHaem->rowSel();
        const int col = grdHaem->col();
        // Clicks on the heading, on the identifying columns or on the blank row of an empty list
        // open no input box.
        if (row < 1 || col < AsotFirstTest || grdHaem->textMatrix(row, 0).trimmed().isEmpty())
            return;
        const qint64 id = grdHaem->textMatrix(row, 0).trimmed().toLongLong();
        // Asked anew at each click, as a sample may have been validated since the list was read.
        if (!asotSampleEditable(id)) {
            iMsg(QStringLiteral("Result Valid. Can not be changed!"));
            return;
        }
        // Sickle screen, malaria and RF are shown only: nothing typed there would be stored.
        if (!asotColumnTakesInput(col))
            return;
        // A cancelled box gives no value, which differs from an empty answer. Both reach
        // checkAsotAnswer() with an empty text, so the separate flag tells it which one it was.
        const std::optional<QString> typed =
            iBOXOrCancel(QStringLiteral("Enter %1 for \n%2")
                             .arg(grdHaem->textMatrix(0, col), grdHaem->textMatrix(row, 2)),
                         QStringLiteral("Quorvane"), grdHaem->textMatrix(row, col));
        const AsotAnswer a = checkAsotAnswer(col, typed.value_or(QString()), !typed.has_value());
        if (!a.message.isEmpty())
            iMsg(a.message);
        grdHaem->setTextMatrix(row, col, a.value);
        // A refused answer empties the cell but stores nothing over the stored value.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const AsotEntry& e) { return e.SampleID == id && e.column == col; }),
                        m_entries.end());
        // The older entry for this cell was removed just above, so a cell has at most one entry
        // and the last accepted answer is the one saved. The stored value as read travels with it,
        // and rereadKeepingTyped() later compares against it.
        if (a.accepted)
            m_entries << AsotEntry{id, col, a.value, m_storedCells.value(QStringLiteral("%1\t%2").arg(id).arg(col))};
    });
}

void frmAsot::cmdSave_Click()
{
    // Three outcomes are told apart after the save: done is false when SaveOrTell reports failure,
    // refused is set when a value changed elsewhere, and notSaved lists answers that were left out
    // of a save that otherwise went through.
    QList<AsotNotSaved> notSaved;
    std::optional<db::ChangedElsewhere> refused;
    const bool done = SaveOrTell(shs::kAsot, QStringLiteral("cmdSave_Click"), QStringLiteral("batch"), QString(), [&] {
        try {
            saveAsotEntries(m_entries, &notSaved);
        } catch (const db::ChangedElsewhere& e) {
            // The conflict is caught here and handled below instead of passing to SaveOrTell as an
            // ordinary error. Returning before the clear keeps m_entries, which the reread needs
            // in order to put the typing back.
            refused = e;
            return;
        }
        // Emptied once the save has returned, so hasEntries() is false and the unload() below
        // finds nothing unsaved.
        m_entries.clear();
    });
    if (!done)
        return;
    if (refused) {
        // Told once the list shows what it now holds.
        trap(shs::kAsot, QStringLiteral("cmdSave_Click"), [&] {
            // The reread comes before the message because the message names the typed results that
            // found no place in the new list.
            const QStringList dropped = rereadKeepingTyped();
            // The refusal names the sample another workstation changed.
            QString what = QStringLiteral("batch");
            // The sample number is looked up by column name without regard to case; a key without
            // that column leaves the general word "batch" in the message.
            for (const auto& [column, value] : refused->key())
                if (column.compare(QLatin1String("SampleID"), Qt::CaseInsensitive) == 0)
                    what = QStringLiteral("haematology results of sample %1").arg(value.toLongLong());
            iMsg(listRefusalText(what, refused->columns(), refused->lockTaken(), dropped), vbExclamation);
        });
        return;
    }
    if (notSaved.isEmpty()) {
        unload();
        return;
    }
    // The bench learns which results did not go in, and sees what is stored.
    iMsg(asotNotSavedMessage(notSaved), vbExclamation);
    FillGrid();
}

QStringList frmAsot::rereadKeepingTyped()
{
    // FillGrid() empties m_entries, so the typing is copied before the list is read again.
    const QList<AsotEntry> typed = m_entries;
    FillGrid();
    QStringList dropped;
    for (const AsotEntry& e : typed) {
        // A cell entered again at the value the list read holds no typing: it
        // shows what is stored now, and the second Save leaves it alone.
        if (e.value.trimmed() == e.loaded.toString().trimmed())
            continue;
        bool kept = false;
        for (int row = 1; row < grdHaem->rows(); ++row) {
            if (grdHaem->textMatrix(row, 0).trimmed().toLongLong() != e.SampleID)
                continue;
            grdHaem->setTextMatrix(row, e.column, e.value);
            // The entry is rebuilt with the value just read as its loaded value. Keeping the old
            // one would leave the next Save comparing with a state that is already out of date.
            m_entries << AsotEntry{e.SampleID, e.column, e.value,
                                   m_storedCells.value(QStringLiteral("%1\t%2").arg(e.SampleID).arg(e.column))};
            kept = true;
        }
        // A sample the view no longer lists (no longer incomplete) takes
        // its typing off the screen.
        if (!kept)
            dropped << QStringLiteral("%1 %2").arg(e.SampleID).arg(grdHaem->textMatrix(0, e.column));
    }
    return dropped;
}

void frmAsot::cmdPrint_Click()
{
    trap(shs::kAsot, QStringLiteral("cmdPrint_Click"), [&] {
        // An empty list still has its heading and one blank row, so two rows with no sample number
        // mean there is nothing to print.
        if (grdHaem->rows() == 2 && grdHaem->textMatrix(1, 0).trimmed().isEmpty())
            return;
        LinePrinter& p = Printer().newDocument();
        p.setFontName(font().family());
        p.setFontSize(font().pointSizeF());
        // Row 0 is collected too, so the headings are measured along with the data and printed as
        // the first line.
        QList<QStringList> rows;
        for (int r = 0; r < grdHaem->rows(); ++r)
            rows << QStringList{grdHaem->textMatrix(r, 0), grdHaem->textMatrix(r, 1),
                                grdHaem->textMatrix(r, 2).left(25), grdHaem->textMatrix(r, 3),
                                grdHaem->textMatrix(r, 4), grdHaem->textMatrix(r, 5)};
        // The font is the screen's, often proportional: the columns make room
        // for the longest sample number, chart and name rather than cut them.
        const QList<int> columns = p.roomFor({1, 10, 18, 44, 50, 68}, rows);
        for (int r = 0; r < rows.size(); ++r)
            p.printRow(columns, rows[r], r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        p.endDoc();
    });
}

// ---- frmHaemImm ----

frmHaemImm::frmHaemImm(QWidget* parent) : Screen(parent)
{
    setObjectName(shs::kHaemImm);
    setWindowTitle(shs::kCaption);
    auto* top = new QVBoxLayout(this);
    top->addLayout(shs::dateAndView(this, QStringLiteral("Rundate")));
    grdHaem = named(new FlexGrid(this), QStringLiteral("grdHaem"));
    grdHaem->setFixedCols(0);
    shs::setHeadings(grdHaem, haemImmFixedHeadings());
    top->addWidget(grdHaem, 1);
    txtInput = named(new QLineEdit(this), QStringLiteral("txtInput"));
    // The filter sees each key before the box does, which lets eventFilter() pass printable ones
    // through haemImmKey().
    txtInput->installEventFilter(this);
    // The input types into the result cell chosen in the grid: with no cell
    // chosen there is nowhere for the typing to go, and it takes none.
    txtInput->setEnabled(false);
    top->addWidget(txtInput);
    auto* buttons = new QHBoxLayout;
    cmdSave = shs::button(this, "cmdSave", QStringLiteral("&Save"));
    cmdPrint = shs::button(this, "cmdPrint", QStringLiteral("Save  && &Print"));
    cmdSetPrinter = shs::button(this, "cmdSetPrinter", QString());
    cmdSetPrinter->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdSetPrinter->setToolTip(QStringLiteral("Printer SELECTed Automatically"));
    cmdCancel = shs::button(this, "cmdCancel", QStringLiteral("Exit"));
    // Save stays off until txtInput_Change() has written into a requested cell.
    cmdSave->setEnabled(false);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdSetPrinter);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    setCancelButton(cmdCancel);
    resize(1200, 650);

    connect(grdHaem, &FlexGrid::clicked, this, [this] { grdHaem_Click(); });
    connect(txtInput, &QLineEdit::textChanged, this, [this] { txtInput_Change(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Results typed and not saved are asked about on every road off the
    // grid: another day or view, Exit, Escape and the close box.
    m_typed = new EditRecord(this, QStringLiteral("Haematology immunology results"));
    // The record cannot watch the grid as a plain box, so it is given two functions: one that
    // turns the typed cells into a text, and one that paints such a text back. The two must agree
    // on the format.
    m_typed->bindCustom(
        QStringLiteral("results"), [this] { return typedState(); }, [this](const QString& st) { paintTyped(st); }, {},
        BoxRule::asTyped(), QStringLiteral("Results"));
    m_typed->takeState();
    leaveGuard().watch(m_typed);
    // Lets the guard save as well as discard; the result of store() tells it whether the save went
    // through.
    leaveGuard().setSave([this] { return store(false, QStringLiteral("cmdSave_Click")); });
}

QString frmHaemImm::typedState() const
{
    // Each cell by its place: a result stored with a tab or a line end stays
    // in its own cell.
    QList<QStringList> out;
    // Blank cells are left out, so a result typed and then erased gives the same state as one
    // never typed and counts as no change. Each item is row, column and text, such as 2, 7 and
    // "1.5".
    for (int r = 1; r < grdHaem->rows(); ++r)
        for (int c = HaemImmFirstTest; c < grdHaem->cols(); ++c)
            if (m_requested.contains({r, c}) && !grdHaem->textMatrix(r, c).trimmed().isEmpty())
                out << QStringList{QString::number(r), QString::number(c), grdHaem->textMatrix(r, c).trimmed()};
    return CellsState(out);
}

void frmHaemImm::paintTyped(const QString& state)
{
    // All requested cells are blanked first, because the state does not mention blank ones;
    // without this, typing absent from the state would stay on screen.
    for (int r = 1; r < grdHaem->rows(); ++r)
        for (int c = HaemImmFirstTest; c < grdHaem->cols(); ++c)
            if (m_requested.contains({r, c}))
                grdHaem->setTextMatrix(r, c, QString());
    for (const QStringList& f : CellsOfState(state)) {
        // Items that are not a full triple, or that point at a cell not requested in the present
        // list, are passed over, so nothing is painted outside the yellow cells.
        if (f.size() == 3 && m_requested.contains({f[0].toInt(), f[1].toInt()}))
            grdHaem->setTextMatrix(f[0].toInt(), f[1].toInt(), f[2]);
    }
}

void frmHaemImm::Form_Activate()
{
    trap(shs::kHaemImm, QStringLiteral("Form_Activate"), [&] {
        Set_Font(this, FONT());
        if (m_filled)
            return;
        m_filled = true;
        const QSignalBlocker quiet(dtDate);
        dtDate->setDate(Clock::now().date());
        FillGrid();
    });
}

void frmHaemImm::Form_Unload()
{
    m_filled = false;
}

void frmHaemImm::refill()
{
    if (!leaveGuard().mayLeave()) {
        shs::showListed(this, m_listedDay, m_listedView);
        return;
    }
    FillGrid();
}

void frmHaemImm::FillGrid()
{
    cmdSave->setEnabled(false);
    // No row is numbered -1, so m_requested cannot contain the edit cell until one is clicked.
    // Together with the blocked signals, this keeps clearing the box from blanking a result or
    // turning Save on.
    m_editRow = -1;
    {
        const QSignalBlocker quiet(txtInput);
        txtInput->clear();
    }
    txtInput->setEnabled(false);
    m_listedDay = dtDate->date();
    for (int k = 0; k < 3; ++k)
        if (optView[size_t(k)]->isChecked())
            m_listedView = k;
    trap(shs::kHaemImm, QStringLiteral("FillGrid"), [&] {
        // The tests are read at every fill and decide the columns: m_tests[i] belongs to column
        // HaemImmFirstTest + i. store() relies on the same order to find the code for a column.
        m_tests = readHaemImmTests();
        QStringList headings = haemImmFixedHeadings();
        for (const HaemImmTest& t : m_tests)
            headings << t.ShortName;
        ClearFGrid(grdHaem);
        shs::setHeadings(grdHaem, headings);
        for (int c = HaemImmFirstTest; c < grdHaem->cols(); ++c)
            grdHaem->setColWidth(c, 1000);
        m_requested.clear();
        m_editRow = m_editCol = -1;
        m_rows = readHaemImmGrid(dtDate->date(), m_tests);
        // Only the identifying cells are filled in. The test columns start blank, so whatever text
        // they hold later was typed since this fill.
        for (const HaemImmRow& r : m_rows)
            grdHaem->addItem(QStringList{QString::number(r.SampleID), r.Chart, r.PatName, r.Ward, r.GP, r.Clinician});
        FixG(grdHaem);
        WidenCutColumns(grdHaem);
        // After FixG the samples stand on rows 1, 2, ... in the order read.
        for (int s = 0; s < m_rows.size(); ++s)
            for (int i = 0; i < m_tests.size(); ++i)
                if (m_rows[s].requested.contains(m_tests[i].Code)) {
                    // The first sample is s = 0 but stands on row 1, below the headings; with i =
                    // 2 its cell is row 1, column HaemImmFirstTest + 2. This set, not the colour,
                    // decides where typing is accepted.
                    m_requested.insert({s + 1, HaemImmFirstTest + i});
                    grdHaem->setCellBackColor(s + 1, HaemImmFirstTest + i, shs::kRequested);
                }
    });
    // The fresh list becomes the state that later typing is compared with, so a fill leaves
    // nothing to ask about.
    if (m_typed)
        m_typed->takeState();
}

void frmHaemImm::grdHaem_Click()
{
    trap(shs::kHaemImm, QStringLiteral("grdHaem_Click"), [&] {
        const int row = grdHaem->row();
        const int col = grdHaem->col();
        if (row < 1 || col < HaemImmFirstTest || grdHaem->textMatrix(row, 0).trimmed().isEmpty() ||
            !m_requested.contains({row, col}))
            return;
        // Setting the text fires txtInput_Change(). With the row at -1 that call writes nothing
        // and leaves Save as it was; with the former cell still chosen, the new cell's text would
        // be copied into it. The new position is therefore set after the text.
        m_editRow = -1;
        txtInput->setEnabled(true);
        txtInput->setText(grdHaem->textMatrix(row, col));
        m_editRow = row;
        m_editCol = col;
        txtInput->setFocus();
    });
}

bool frmHaemImm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtInput && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const QString text = key->text();
        // Printable keys are consumed here and the whole text is replaced by what haemImmKey()
        // makes of the present text and the key. Backspace and keys without printable text go on
        // to the box as usual.
        if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint()) {
            txtInput->setText(haemImmKey(txtInput->text(), text));
            return true;
        }
    }
    return Screen::eventFilter(watched, e);
}

void frmHaemImm::txtInput_Change()
{
    trap(shs::kHaemImm, QStringLiteral("txtInput_Change"), [&] {
        // The cursor goes to the end after every change, since replacing the text as a whole would
        // otherwise lose the typing position.
        txtInput->setCursorPosition(int(txtInput->text().size()));
        // This also runs when code sets the text, so the grid is written only if the chosen cell
        // is a requested one.
        if (!m_requested.contains({m_editRow, m_editCol}))
            return;
        grdHaem->setTextMatrix(m_editRow, m_editCol, txtInput->text().trimmed());
        cmdSave->setEnabled(true);
    });
}

bool frmHaemImm::store(bool print, const QString& procedure)
{
    return trap(shs::kHaemImm, procedure, [&] {
        QList<HaemImmEntry> entries;
        // Samples come from m_rows as listed, not from the date box, which may already show
        // another day when the guard saves during refill(). Grid row r matches m_rows[r - 1]; the
        // second bound stops at the blank row of an empty list.
        for (int r = 1; r < grdHaem->rows() && r - 1 < m_rows.size(); ++r) {
            const HaemImmRow& sample = m_rows[r - 1];
            HaemImmEntry e{sample.SampleID, sample.Ward, sample.GP, sample.Clinician, {}, sample.validated};
            for (int i = 0; i < m_tests.size(); ++i) {
                const int col = HaemImmFirstTest + i;
                const QString text = grdHaem->textMatrix(r, col).trimmed();
                // Blank cells are not sent, so erasing the text of a cell does not ask for a
                // stored result to be removed. A sample with no text in any requested cell is left
                // out altogether.
                if (m_requested.contains({r, col}) && !text.isEmpty())
                    e.results.append({m_tests[i].Code, text});
            }
            if (!e.results.isEmpty())
                entries << e;
        }
        // With nothing typed, neither Save nor Save & Print does anything, and the grid is not
        // refilled.
        if (entries.isEmpty())
            return;
        QStringList kept;
        saveHaemImmResults(entries, print, m_printer, UserName, UserCode, &kept);
        cmdSave->setEnabled(false);
        // Reached only if the save threw nothing; otherwise the typing stays in the grid for
        // another try. The refill blanks the cells and takes a new state, and the message about
        // kept results follows over the new list.
        FillGrid();
        if (!kept.isEmpty())
            iMsg(haemImmKeptText(kept), vbExclamation);
    });
}

void frmHaemImm::cmdSave_Click()
{
    store(false, QStringLiteral("cmdSave_Click"));
}

void frmHaemImm::cmdPrint_Click()
{
    store(true, QStringLiteral("cmdPrint_Click"));
}

void frmHaemImm::cmdSetPrinter_Click()
{
    trap(shs::kHaemImm, QStringLiteral("cmdSetPrinter_Click"), [&] {
        ChooseForcedPrinter(*this);
        // The button shows the present choice of m_printer, the same value store() hands to
        // saveHaemImmResults().
        ShowForcedPrinter(cmdSetPrinter, m_printer, QStringLiteral("Printer SELECTed Automatically"));
    });
}

} // namespace qv

#include "moc_ManualHaemScreens.cpp"
