/*
 * Lists the urine samples of a date window, takes their microscopy results through an entry box, a
 * choice list or a single click, and saves the differences together. m_listed, m_shown and
 * m_validRead run parallel to the data rows: what was loaded, what the cells hold now, and the
 * validation last read. The box serves the WCC and RCC counts and the list the text columns;
 * eventFilter routes their keys and focus changes. m_moving marks moves made by code, so the focus
 * loss they cause commits nothing. SaveDetails takes in the open box, checks, writes and fills the
 * list again.
 */
#include "microbatch/screens/frmBatchUrine.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatchUrineFile {
const QString Module = QStringLiteral("frmBatchUrine");

// The entry box's colours before the first value is clicked into it.
StoredColour boxBack()
{
    return StoredColour::fromValue(qint32(vbWindowBackground));
}
StoredColour boxFore()
{
    return StoredColour::fromValue(qint32(vbWindowText));
}

// RAII: while it lives the screen's own moves of the box and the list are not
// taken for the user leaving them.
struct Moving {
    // The earlier value is kept so that guards can nest: openList holds one while placeList makes
    // another, and the inner one puts back true, not false. The flag is held by reference, so a
    // guard belongs in a local scope.
    explicit Moving(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Moving() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};
} // namespace frmBatchUrineFile

frmBatchUrine::frmBatchUrine(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Urine Results Batch Entry"));
    dtStart = DatePickerBox(QStringLiteral("dtStart"));
    dtEnd = DatePickerBox(QStringLiteral("dtEnd"));
    optUnResulted = named(new QRadioButton(QStringLiteral("Show Unresulted Requests"), this), QStringLiteral("optUnResulted"));
    optNotValid = named(new QRadioButton(QStringLiteral("Show Unvalidated Results"), this), QStringLiteral("optNotValid"));
    optUnResulted->setChecked(true);
    bsearch = named(new QPushButton(QStringLiteral("&Search"), this), QStringLiteral("bsearch"));
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    // Save becomes available with the first click on a data row or the first key in the box, and
    // is disabled again after a successful save.
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    cmdXL = named(new QPushButton(QStringLiteral("Export to Excel"), this), QStringLiteral("cmdXL"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    grdUrn = named(new FlexGrid(this), QStringLiteral("grdUrn"));
    grdUrn->setCols(11);
    grdUrn->setFixedCols(0);
    grdUrn->setFormatString(QStringLiteral(
        "<Sample #     |^-  |<WCC   |<RCC   |<Crystals                           |<Casts                              "
        "|<Miscellaneous              |<Miscellaneous              |<Miscellaneous             |^Display|^Valid   "));
    grdUrn->setMinimumSize(1180, 480);
    // Box and list are children of the grid's viewport, so the rectangles from cellRect can place
    // them without any conversion.
    txtInput = named(new QLineEdit(grdUrn->viewport()), QStringLiteral("txtInput"));
    txtInput->hide();
    lstU = named(new QListWidget(grdUrn->viewport()), QStringLiteral("lstU"));
    lstU->hide();
    // Escape in the list of a cell's choices puts the list away, not the screen.
    keepsEscape(lstU);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filter:         From"), this));
    filter->addWidget(dtStart);
    filter->addWidget(new QLabel(QStringLiteral("To"), this));
    filter->addWidget(dtEnd);
    filter->addWidget(optUnResulted);
    filter->addWidget(optNotValid);
    filter->addWidget(bsearch);
    filter->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdXL);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filter);
    main->addWidget(grdUrn, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    m_boxFore = frmBatchUrineFile::boxFore();
    m_boxBack = frmBatchUrineFile::boxBack();
    const BatchWindow w = BatchWindow::lastFourDays(Clock::now().date());
    dtStart->setDate(w.first);
    dtEnd->setDate(w.last);
    FillG();
    // m_rr holds the entries a click steps through in the RCC column, m_ww those for WCC.
    LoadListGenericColour(m_rr, QStringLiteral("RR"));
    LoadListGenericColour(m_ww, QStringLiteral("WW"));

    // What is typed, in the box or in the grid, is asked about on every road
    // off the list: Search, the selection, Exit, Escape and the close box.
    m_entry = new EditRecord(this, QStringLiteral("Urine microscopy"));
    // Text still in the box has not reached m_shown, so changedRows cannot see it; this watch
    // covers that gap.
    m_entry->watch(txtInput, BoxRule::text(), QStringLiteral("Count"));
    m_entry->takeState();
    leaveGuard().watch(m_entry);
    leaveGuard().watch(QStringLiteral("Urine microscopy results"), [this] { return !changedRows().isEmpty(); },
                       [this] { FillG(); });
    // The guard gets the result of SaveDetails, so it can tell a refused or failed save from a
    // finished one.
    leaveGuard().setSave([this] { return SaveDetails(); });
    leaveGuard().setQuestion(QStringLiteral("Urine microscopy results have changed. Save?"));

    connect(bsearch, &QPushButton::clicked, this, &frmBatchUrine::listAgain);
    connect(optUnResulted, &QRadioButton::clicked, this, &frmBatchUrine::listAgain);
    connect(optNotValid, &QRadioButton::clicked, this, &frmBatchUrine::listAgain);
    connect(grdUrn, &FlexGrid::clicked, this, &frmBatchUrine::grdUrn_Click);
    connect(lstU, &QListWidget::itemDoubleClicked, this, &frmBatchUrine::lstU_DblClick);
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        SaveDetails();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(frmBatchUrineFile::Module, QStringLiteral("cmdXL_Click"), [&] {
            ExportBatchGrid(grdUrn, this, QStringLiteral("Urine"),
                            optUnResulted->isChecked() ? BatchSelection::Unresulted : BatchSelection::Unvalidated);
        });
    });
    // The box's and the list's keys come before the screen's own key habits
    // (Tab moves the box on, Escape leaves the list, not the screen).
    qApp->installEventFilter(this);
}

// The filter sits on the application, and child widgets are destroyed only later, in the base
// class. It is taken off here, while the members that eventFilter reads still exist.
frmBatchUrine::~frmBatchUrine()
{
    qApp->removeEventFilter(this);
}

void frmBatchUrine::listAgain()
{
    if (!leaveGuard().mayLeave())
        return;
    FillG();
}

int frmBatchUrine::lastRow() const
{
    return grdUrn->rows() - 1;
}

void frmBatchUrine::FillG()
{
    trap(frmBatchUrineFile::Module, QStringLiteral("FillG"), [&] {
        // Hiding a box that has the focus makes it lose it. With the flag raised, that loss does
        // not write the text into a row about to be replaced.
        frmBatchUrineFile::Moving moving(m_moving);
        hideEditors();
        // -1 means that no cell is open in the box; txtInput_Key and txtInput_LostFocus then leave
        // the grid alone.
        m_entryRow = m_entryCol = -1;
        // The three lists are emptied and filled together, since one index, the data row, serves
        // them all.
        m_listed.clear();
        m_shown.clear();
        m_validRead.clear();
        ClearFGrid(grdUrn);
        m_listed = LoadUrineBatch(WindowOf(dtStart, dtEnd),
                                  optUnResulted->isChecked() ? BatchSelection::Unresulted : BatchSelection::Unvalidated);
        for (const UrineBatchRow& r : m_listed) {
            // The second cell is the column clicked for a normal result and stays blank. The two
            // counts are added blank as well and painted below, because they bring colours with
            // them.
            QStringList cells{QString::number(r.sampleId - MicroOffset()), QString()};
            cells << QString() << QString() << r.results.crystals << r.results.casts << r.results.misc[0]
                  << r.results.misc[1] << r.results.misc[2];
            grdUrn->addItem(cells);
            const int row = grdUrn->rows() - 1;
            m_shown.append(r.results);
            m_validRead.append(r.validated);
            PaintColoured(grdUrn, row, ColWCC, r.results.wcc);
            PaintColoured(grdUrn, row, ColRCC, r.results.rcc);
            // Each row starts with Display ticked, as changedRows reads a missing tick as takeOut.
            SetTicked(grdUrn, row, ColDisplay, true);
            SetTicked(grdUrn, row, ColValid, r.validated);
        }
        FixBatchGrid(grdUrn);
    });
    grdUrn->show();
    // The constructor fills the list before it makes m_entry, hence the test.
    if (m_entry)
        m_entry->takeState();
}

QString frmBatchUrine::cellText(int row, int col) const
{
    return grdUrn->textMatrix(row, col);
}

// Writes a cell to m_shown and to the grid together; both are needed, because changedRows compares
// m_shown and not the grid's text. For the two counts only the text changes and the colours in
// m_shown stay. Rows without an entry and columns without a result are ignored.
void frmBatchUrine::setCell(int row, int col, const QString& text)
{
    const int i = row - grdUrn->fixedRows();
    if (i < 0 || i >= m_shown.size())
        return;
    UrineMicroscopy& m = m_shown[i];
    switch (col) {
    case ColWCC: m.wcc.text = text; break;
    case ColRCC: m.rcc.text = text; break;
    case ColCrystals: m.crystals = text; break;
    case ColCasts: m.casts = text; break;
    // The three columns must stay next to each other in the enum: ColMisc0 gives index 0 and
    // ColMisc2 gives index 2.
    case ColMisc0: case ColMisc1: case ColMisc2: m.misc[size_t(col - ColMisc0)] = text; break;
    default: return;
    }
    grdUrn->setTextMatrix(row, col, text);
}

// Counterpart of setCell for the two counts, replacing text and colours at once. Any other column,
// or a row without an entry in m_shown, is left alone.
void frmBatchUrine::setColouredCell(int row, int col, const ColouredCell& cell)
{
    const int i = row - grdUrn->fixedRows();
    if (i < 0 || i >= m_shown.size() || (col != ColWCC && col != ColRCC))
        return;
    (col == ColWCC ? m_shown[i].wcc : m_shown[i].rcc) = cell;
    PaintColoured(grdUrn, row, col, cell);
}

// The moving keys call this before they open the next editor, because openBox overwrites both the
// text of the box and the colours kept for it.
void frmBatchUrine::takeBox(int row, int col)
{
    // A value clicked to goes into the cell with the colours the box shows; a
    // typed count keeps the cell's colours.
    if (SteppedEntry(txtInput) < 0) {
        setCell(row, col, txtInput->text());
        return;
    }
    ColouredCell c;
    c.text = txtInput->text();
    c.fore = m_boxFore;
    c.back = m_boxBack;
    c.coloured = true;
    setColouredCell(row, col, c);
}

// The flag is raised because hiding the focused widget sends FocusOut, which would otherwise count
// as the user leaving the box. m_entryRow and m_entryCol are not touched; txtInput_LostFocus also
// tests that the box is visible.
void frmBatchUrine::hideEditors()
{
    frmBatchUrineFile::Moving moving(m_moving);
    txtInput->hide();
    lstU->hide();
}

// Puts the box over a count cell and loads it with the cell's text and colours. The text it held
// before is lost, so callers that want to keep it call takeBox first. The grid's current cell is
// moved along, since the F2 and F3 keys look at it.
void frmBatchUrine::openBox(int row, int col)
{
    frmBatchUrineFile::Moving moving(m_moving);
    lstU->hide();
    grdUrn->setRow(row);
    grdUrn->setCol(col);
    m_entryRow = row;
    m_entryCol = col;
    txtInput->setGeometry(grdUrn->cellRect(row, col));
    txtInput->setText(cellText(row, col));
    // The box takes the cell's colours, so that leaving it keeps them and a
    // click steps on from the entry the cell shows (never from the colours of
    // the cell the box was open on before).
    const int i = row - grdUrn->fixedRows();
    // A row without an entry in m_shown gives an empty cell, and the box then opens in its default
    // colours.
    const ColouredCell cell = i >= 0 && i < m_shown.size() ? (col == ColRCC ? m_shown[i].rcc : m_shown[i].wcc) : ColouredCell{};
    m_boxFore = cell.coloured ? cell.fore : frmBatchUrineFile::boxFore();
    m_boxBack = cell.coloured ? cell.back : frmBatchUrineFile::boxBack();
    QPalette pal = txtInput->palette();
    if (m_boxBack.toQColor().isValid())
        pal.setColor(QPalette::Base, m_boxBack.toQColor());
    if (m_boxFore.toQColor().isValid())
        pal.setColor(QPalette::Text, m_boxFore.toQColor());
    txtInput->setPalette(pal);
    // -1 says that no list entry has been stepped to yet, so takeBox treats the text as typed and
    // leaves the colours of the cell alone.
    SetSteppedEntry(txtInput, -1);
    // Taken after the cell's text is in, so merely opening the box does not count as a change.
    m_entry->takeState();
    txtInput->selectAll();
    txtInput->show();
    txtInput->setFocus();
}

// Chooses the list by the heading of the column, which lets the three Miscellaneous columns share
// one. The match is exact, so the caller trims the heading.
void frmBatchUrine::FillU(const QString& heading)
{
    trap(frmBatchUrineFile::Module, QStringLiteral("FillU"), [&] {
        QString type;
        if (heading == QLatin1String("Crystals"))
            type = QStringLiteral("CR");
        else if (heading == QLatin1String("Casts"))
            type = QStringLiteral("CA");
        else if (heading == QLatin1String("Miscellaneous"))
            type = QStringLiteral("MI");
        // Emptied before the type is tested, so an unknown heading shows no choices left over from
        // another column.
        lstU->clear();
        if (type.isEmpty())
            return;
        lstU->addItems(ListTexts(type, false));
        // The blank last entry lets the user empty a cell from the list.
        lstU->addItem(QString());
        FitListHeight(lstU);
    });
}

void frmBatchUrine::placeList(int row, int col)
{
    frmBatchUrineFile::Moving moving(m_moving);
    const QRect cell = grdUrn->cellRect(row, col);
    lstU->move(cell.topLeft());
    lstU->setFixedWidth(cell.width());
    // The entry equal to the cell's text is made current, so pressing Enter straight away keeps
    // the value. Without a match the current item is not changed here.
    const QList<QListWidgetItem*> same = lstU->findItems(cellText(row, col), Qt::MatchExactly);
    if (!same.isEmpty())
        lstU->setCurrentItem(same.first());
    lstU->show();
    lstU->raise();
    lstU->setFocus();
}

// Moves the grid's current cell before showing the list, because lstU_Key and lstU_DblClick write
// to that cell. The choices are filled before placeList, which searches them for the cell's text.
void frmBatchUrine::openList(int row, int col)
{
    frmBatchUrineFile::Moving moving(m_moving);
    txtInput->hide();
    grdUrn->setRow(row);
    grdUrn->setCol(col);
    FillU(grdUrn->textMatrix(0, col).trimmed());
    placeList(row, col);
}

void frmBatchUrine::grdUrn_Click()
{
    trap(frmBatchUrineFile::Module, QStringLiteral("grdUrn_Click"), [&] {
        if (m_listed.isEmpty())
            return;
        // lstU_DblClick sets this when it puts the list away; the next grid click is then dropped
        // once, so it does not open an editor on the cell.
        if (m_skip) {
            m_skip = false;
            return;
        }
        if (grdUrn->mouseRow() < grdUrn->fixedRows())
            return;
        hideEditors();
        cmdSave->setEnabled(true);
        const int row = grdUrn->row();
        switch (grdUrn->col()) {
        // One click enters a normal result: both counts become Nill in black on white, crystals
        // and casts None Seen, the first Miscellaneous cell a dash, and Valid is ticked. The other
        // two Miscellaneous cells keep what they hold.
        case ColNormal: {
            ColouredCell nill;
            nill.text = QStringLiteral("Nill");
            nill.fore = StoredColour::fromValue(qint32(vbBlack));
            nill.back = StoredColour::fromValue(qint32(vbWhite));
            nill.coloured = true;
            setColouredCell(row, ColWCC, nill);
            setColouredCell(row, ColRCC, nill);
            setCell(row, ColCrystals, QStringLiteral("None Seen"));
            setCell(row, ColCasts, QStringLiteral("None Seen"));
            setCell(row, ColMisc0, QStringLiteral("-"));
            SetTicked(grdUrn, row, ColValid, true);
            break;
        }
        case ColWCC:
        case ColRCC:
            openBox(row, grdUrn->col());
            break;
        case ColCrystals:
        case ColCasts:
        case ColMisc0:
        case ColMisc1:
        case ColMisc2:
            openList(row, grdUrn->col());
            break;
        case ColDisplay:
            // Putting the tick back needs no question. Taking it off does, and any answer but Yes
            // leaves it on.
            if (!IsTicked(grdUrn, row, ColDisplay))
                SetTicked(grdUrn, row, ColDisplay, true);
            else if (iMsg(QStringLiteral("Are you sure you wish remove \nSample ID %1 from batch urine report?")
                              .arg(grdUrn->textMatrix(row, ColNumber)),
                          vbYesNo + vbQuestion) == vbYes)
                SetTicked(grdUrn, row, ColDisplay, false);
            break;
        case ColValid:
            SetTicked(grdUrn, row, ColValid, !IsTicked(grdUrn, row, ColValid));
            break;
        default:
            break;
        }
    });
}

void frmBatchUrine::txtInput_Click()
{
    trap(frmBatchUrineFile::Module, QStringLiteral("txtInput_Click"), [&] {
        const ColourList& list = m_entryCol == ColRCC ? m_rr : m_ww;
        // The colours kept are those of the entry the box now shows, not of
        // another entry of the same text.
        const int shown = CycleTextBox(list, txtInput);
        // A negative index names no entry, so the colours kept for the box stay as they were.
        if (shown >= 0) {
            m_boxFore = StoredColour::fromValue(qint32(list[shown].ForeColour));
            m_boxBack = StoredColour::fromValue(qint32(list[shown].BackColour));
        }
    });
}

// Up, Down, Left, Right and Tab store the box through takeBox and then open the next editor; F2
// and F3 only put a fixed text in the box. True means the key was used, and eventFilter then keeps
// it from the box; other keys go on to it as typing.
bool frmBatchUrine::txtInput_Key(int key, Qt::KeyboardModifiers mods)
{
    bool consumed = false;
    trap(frmBatchUrineFile::Module, QStringLiteral("txtInput_KeyUp"), [&] {
        cmdSave->setEnabled(true);
        if (m_entryRow < 0)
            return;
        const int row = m_entryRow, col = m_entryCol;
        // Held over the whole switch, because takeBox has already stored the value and the focus
        // changes that follow must not store it again.
        frmBatchUrineFile::Moving moving(m_moving);
        switch (key) {
        case Qt::Key_Down:
            takeBox(row, col);
            // The last row is the end: with data rows 1 to 5, Down on row 4 opens row 5, and Down
            // on row 5 opens row 5 again. Up stops at the first data row in the same way.
            openBox(row < lastRow() ? row + 1 : row, col);
            consumed = true;
            return;
        case Qt::Key_Up:
            takeBox(row, col);
            openBox(row > grdUrn->fixedRows() ? row - 1 : row, col);
            consumed = true;
            return;
        case Qt::Key_Left:
            takeBox(row, col);
            // WCC is the first entry column, so Left ends there from either count.
            openBox(row, ColWCC);
            consumed = true;
            return;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            takeBox(row, col);
            if (col == ColWCC) {
                openBox(row, ColRCC);
            } else {
                // After RCC comes a list and no box is open any more. Without this reset,
                // m_entryRow would still name the cell just left.
                m_entryRow = m_entryCol = -1;
                openList(row, ColCrystals);
            }
            consumed = true;
            return;
        case Qt::Key_F2:
        case Qt::Key_F3:
            if (grdUrn->col() == ColWCC || grdUrn->col() == ColRCC) {
                txtInput->setText(key == Qt::Key_F2 ? QStringLiteral("<5") : QStringLiteral(">200"));
                consumed = true;
            }
            return;
        default:
            break;
        }
        Q_UNUSED(mods);
    });
    return consumed;
}

// Stores the box when the user leaves it, and is also called by SaveDetails to take in a value
// still being typed. It does nothing during the screen's own moves, with no cell open, or with the
// box hidden, so calling it once too often does no harm.
void frmBatchUrine::txtInput_LostFocus()
{
    if (m_moving || m_entryRow < 0 || !txtInput->isVisible())
        return;
    trap(frmBatchUrineFile::Module, QStringLiteral("txtInput_LostFocus"), [&] {
        const int row = m_entryRow, col = m_entryCol;
        // The cell is copied and the members are reset first, so a focus loss caused while storing
        // finds nothing left to store.
        m_entryRow = m_entryCol = -1;
        ColouredCell c;
        c.text = txtInput->text();
        c.fore = m_boxFore;
        c.back = m_boxBack;
        c.coloured = true;
        setColouredCell(row, col, c);
        hideEditors();
        if (!cellText(row, col).isEmpty())
            SetTicked(grdUrn, row, ColDisplay, false);
        // The count is in the grid now, a change of its row.
        m_entry->takeState();
    });
}

// The choice goes to the grid's current cell, which openList set when it showed the list.
void frmBatchUrine::lstU_DblClick()
{
    trap(frmBatchUrineFile::Module, QStringLiteral("lstU_DblClick"), [&] {
        m_skip = true;
        if (QListWidgetItem* item = lstU->currentItem())
            setCell(grdUrn->row(), grdUrn->col(), item->text());
        hideEditors();
    });
}

// Plain Up and Down are left to the list itself, to move its selection; with Shift they carry the
// list to the same column of the next row. Enter stores the current entry and moves on, while
// Left, Right and Shift with an arrow move without storing. True makes eventFilter swallow the
// key.
bool frmBatchUrine::lstU_Key(int key, Qt::KeyboardModifiers mods)
{
    bool consumed = false;
    trap(frmBatchUrineFile::Module, QStringLiteral("lstU_KeyDown"), [&] {
        frmBatchUrineFile::Moving moving(m_moving);
        const int row = grdUrn->row(), col = grdUrn->col();
        const bool shift = mods & Qt::ShiftModifier;
        switch (key) {
        case Qt::Key_Up:
            if (shift) {
                if (row > grdUrn->fixedRows()) {
                    grdUrn->setRow(row - 1);
                    // placeList is enough here: the column is the same, so the choices already in
                    // the list still apply.
                    placeList(row - 1, col);
                }
                // Consumed on the first row too, so Shift+Up never reaches the list as a selection
                // key.
                consumed = true;
            }
            return;
        case Qt::Key_Down:
            if (shift) {
                if (row < lastRow()) {
                    grdUrn->setRow(row + 1);
                    placeList(row + 1, col);
                }
                consumed = true;
            }
            return;
        case Qt::Key_Left:
            // The column to the left of Crystals is a count, which needs the box and not the list.
            if (col == ColCrystals)
                openBox(row, ColRCC);
            else
                openList(row, col - 1);
            consumed = true;
            return;
        case Qt::Key_Right:
            // Right stops at the last Miscellaneous column and opens it again, whereas Enter goes
            // from there back to WCC in the same row.
            openList(row, col < ColMisc2 ? col + 1 : col);
            consumed = true;
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (QListWidgetItem* item = lstU->currentItem())
                setCell(row, col, item->text());
            SetTicked(grdUrn, row, ColDisplay, false);
            if (col == ColMisc2)
                openBox(row, ColWCC);
            else
                openList(row, col + 1);
            consumed = true;
            return;
        case Qt::Key_Escape:
            hideEditors();
            grdUrn->setFocus();
            consumed = true;
            return;
        default:
            return;
        }
    });
    return consumed;
}

// Installed on the application, so it sees the events of other widgets too and has to compare
// watched first. Only a key that was used is stopped with true; focus and mouse events are acted
// on and still go on to the base class and their widget.
bool frmBatchUrine::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtInput) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (txtInput_Key(k->key(), k->modifiers()))
                return true;
        } else if (e->type() == QEvent::FocusOut) {
            txtInput_LostFocus();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            txtInput_Click();
        }
    } else if (watched == lstU || watched == lstU->viewport()) {
        if (e->type() == QEvent::KeyPress && watched == lstU) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (lstU_Key(k->key(), k->modifiers()))
                return true;
        } else if (e->type() == QEvent::FocusOut && watched == lstU && !m_moving && lstU->isVisible()) {
            // Focus leaving the list hides it without storing the current entry; only Enter and a
            // double-click store one.
            frmBatchUrineFile::Moving moving(m_moving);
            lstU->hide();
        }
    }
    return Screen::eventFilter(watched, e);
}

QList<UrineBatchEdit> frmBatchUrine::changedRows() const
{
    QList<UrineBatchEdit> out;
    for (int i = 0; i < m_listed.size() && i < m_shown.size(); ++i) {
        const int row = grdUrn->fixedRows() + i;
        UrineBatchEdit e;
        e.sampleId = m_listed[i].sampleId;
        // The whole listed row travels with the edit, so the refusal check and the save can
        // compare it with the new values.
        e.listed = m_listed[i];
        // results is assigned only when something differs, so a row that was merely ticked carries
        // no results.
        if (!SameUrineResults(m_shown[i], m_listed[i].results))
            e.results = m_shown[i];
        e.takeOut = !IsTicked(grdUrn, row, ColDisplay);
        // A sample validated before keeps who validated it and its printed
        // mark; a tick is the user's only where the cell differs from the
        // validation last read.
        e.validate = IsTicked(grdUrn, row, ColValid) && !m_validRead.value(i);
        // Read as unvalidated and now ticked, a row has validate true; read as validated and still
        // ticked, it has validate false and is left out unless its results or Display changed.
        if (e.results || e.takeOut || e.validate)
            out.append(e);
    }
    return out;
}

// Checks and writes the changed rows. True means the guard may go on, either because the batch was
// saved or because the grid holds no rows; false leaves the screen with the user's entries.
bool frmBatchUrine::SaveDetails()
{
    if (!HasBatchRows(grdUrn))
        return true;
    // A value still in the entry box reaches its cell first.
    txtInput_LostFocus();
    // Collected after the box has been stored, or the count typed last would be missing from the
    // batch.
    const QList<UrineBatchEdit> edits = changedRows();
    // Results typed over a validation the list showed are refused before
    // anything is written.
    if (const QString why = UrineBatchRefusal(edits); !why.isEmpty()) {
        iMsg(why, vbExclamation);
        return false;
    }
    const bool saved = SaveBatchOrTell(frmBatchUrineFile::Module, QStringLiteral("SaveDetails"),
                                       QStringLiteral("urine microscopy batch"),
                                       [&] { SaveUrineBatch(edits, UserName, Clock::now()); },
                                       [&] { rereadKeepingTyped(); });
    // Save stays enabled here, so the user can try again with the entries that were kept.
    if (!saved)
        return false;
    cmdSave->setEnabled(false);
    // Filling again makes the stored rows the new basis, so the entries just saved no longer count
    // as changes.
    FillG();
    return true;
}

void frmBatchUrine::rereadKeepingTyped()
{
    QList<qint64> ids;
    for (const UrineBatchRow& r : m_listed)
        ids << r.sampleId;
    // Keyed by id, so the order in which the rows are read does not matter; a sample that does not
    // come back keeps its cells and its listed entry.
    QHash<qint64, UrineBatchRow> now;
    for (const UrineBatchRow& r : ReadUrineRows(ids))
        now.insert(r.sampleId, r);
    frmBatchUrineFile::Moving moving(m_moving);
    for (int i = 0; i < m_listed.size() && i < m_shown.size(); ++i) {
        const auto it = now.constFind(m_listed[i].sampleId);
        if (it == now.constEnd())
            continue;
        const int row = grdUrn->fixedRows() + i;
        UrineBatchRow& listed = m_listed[i];
        // Cell by cell: a cell typed here stays, every other shows what is
        // stored now, so a second Save writes only the typing.
        m_shown[i] = UrineRetaken(m_shown[i], listed.results, it->results);
        const UrineMicroscopy& m = m_shown[i];
        // Painted straight from m_shown, which already holds the merged values, so setCell and
        // setColouredCell are not needed. The Display ticks are not touched and stay as the user
        // left them.
        PaintColoured(grdUrn, row, ColWCC, m.wcc);
        PaintColoured(grdUrn, row, ColRCC, m.rcc);
        grdUrn->setTextMatrix(row, ColCrystals, m.crystals);
        grdUrn->setTextMatrix(row, ColCasts, m.casts);
        for (int k = 0; k < 3; ++k)
            grdUrn->setTextMatrix(row, ColMisc0 + k, m.misc[size_t(k)]);
        // A Valid cell the user left shows the validation now, and is no tick
        // of the user's.
        if (IsTicked(grdUrn, row, ColValid) == m_validRead.value(i))
            SetTicked(grdUrn, row, ColValid, it->validated);
        // Updated only after the comparison above, which needs the validation read before.
        if (i < m_validRead.size())
            m_validRead[i] = it->validated;
        // The validation stays as first listed: a section validated since is a
        // lock the next Save must meet again, not a state taken as read.
        const bool validatedWhenListed = listed.validated;
        // Example: listed unvalidated and validated elsewhere since. m_validRead becomes true, so
        // the tick now shown is not sent as the user's, while listed.validated goes back to false
        // and still tells the next save what the user first saw.
        listed = *it;
        listed.validated = validatedWhenListed;
    }
}

} // namespace qv

#include "moc_frmBatchUrine.cpp"
