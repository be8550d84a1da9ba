/*
 * Edits the codes an analyser uses for a department's tests, in a grid with a text box laid over
 * the cell being typed in. Choosing an analyser runs FillGrid, typing copies text into the grid,
 * and save sends the changed lines. Each line keeps three things apart: the cell text is the code
 * now, the row data is the code read, and the cell data is the number of its last edit. m_previous
 * names the analyser whose codes are on show, since the combo box may already name the next one.
 */
#include "definitions/screens/frmTestCodeMapping.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/modDbDesign.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include <QComboBox>
#include <QHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmtestcodemapping {
const QString kModule = QStringLiteral("frmTestCodeMapping");
} // namespace frmtestcodemapping
// The analyser code, the one column where g_Click opens the box; the other three are only shown.
constexpr int CodeCol = 3;
} // namespace

frmTestCodeMapping::frmTestCodeMapping(QWidget* parent) : Screen(parent)
{
    cmbAnalyser = new QComboBox(this);
    cmbAnalyser->setObjectName(QStringLiteral("cmbAnalyser"));
    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    // A child of the viewport, so the rectangle from cellRect can be used as its geometry without
    // conversion.
    txtText = new QLineEdit(g->viewport());
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->hide();
    txtText->installEventFilter(this);
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));
    cmdSave->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select Analyser"), this));
    top->addWidget(cmbAnalyser, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(g, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    resize(720, 560);
    setUpGrid();

    connect(cmbAnalyser, &QComboBox::activated, this, &frmTestCodeMapping::cmbAnalyser_Click);
    connect(g, &FlexGrid::clicked, this, &frmTestCodeMapping::g_Click);
    // The box does not travel with its cell, so it is hidden when the grid scrolls or the current
    // cell changes. The typed text is in the grid by then.
    connect(g, &FlexGrid::scrolled, this, &frmTestCodeMapping::hideBox);
    connect(g, &FlexGrid::rowColChanged, this, &frmTestCodeMapping::hideBox);
    connect(g, &FlexGrid::keyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
        // Row 0 is the heading and is kept out. A key that GridCellKeyDown reports as handled
        // counts as an edit, so it gets the next edit number just as typing in the box does.
        if (g->col() == CodeCol && g->row() >= 1 && GridCellKeyDown(g, key, mods)) {
            g->setCellData(g->row(), CodeCol, ++m_edits);
            cmdSave->show();
        }
    });
    connect(txtText, &QLineEdit::editingFinished, this, &frmTestCodeMapping::hideBox);
    connect(cmdSave, &QPushButton::clicked, this, &frmTestCodeMapping::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Every road off the analyser shown (another analyser, Exit, Escape, the
    // close box) asks about codes that differ from those read.
    leaveGuard().watch(
        QStringLiteral("The analyser codes"), [this] { return codesChanged(); },
        [this] {
            // Dropping the edits reads the lines again, which sets both cell text and row data;
            // with no analyser chosen there is nothing to read.
            if (!cmbAnalyser->currentText().isEmpty())
                FillGrid();
        },
        [this] { return save(m_previous); });
    leaveGuard().setQuestion(QStringLiteral("Do you want to save changes?"));
}

// Compares the cell with the code read, both trimmed, so "12 " against "12" is no change, and
// typing the old code back undoes the edit.
bool frmTestCodeMapping::lineChanged(int row) const
{
    return g->textMatrix(row, CodeCol).trimmed() != g->rowData(row).toString().trimmed();
}

// Starts at row 1 to pass over the heading, and skips lines without a test code, as save does, so
// that the question and the write agree on what changed.
bool frmTestCodeMapping::codesChanged() const
{
    for (int r = 1; r < g->rows(); ++r)
        if (!g->textMatrix(r, 0).isEmpty() && lineChanged(r))
            return true;
    return false;
}

void frmTestCodeMapping::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    CheckAnalyserTestCodeMappingInDb();
    setWindowTitle(QStringLiteral("Quorvane --- ") + Discipline + QStringLiteral(" Test Code Mapping"));
    trap(frmtestcodemapping::kModule, QStringLiteral("Form_Load"), [&] {
        QString listType;
        cmbAnalyser->clear();
        // Gives the list type to fill the box from. If it returns false, the box stays empty.
        if (MappingDepartment(Discipline, nullptr, &listType))
            FillGenericList(cmbAnalyser, listType, false);
        // Starts with no analyser chosen, so the grid holds only its heading until the user picks
        // one.
        cmbAnalyser->setCurrentIndex(-1);
    });
}

// Also empties the grid, because setRows(1) leaves just the heading. FillGrid calls it before
// adding lines and then overwrites the last heading.
void frmTestCodeMapping::setUpGrid()
{
    g->setRows(1);
    g->setCols(4);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Code|<Test Name|<Short Name|<Analyser Code"));
    const int widths[] = {1500, 3000, 1500, 1500};
    for (int c = 0; c < 4; ++c)
        g->setColWidth(c, widths[c]);
}

void frmTestCodeMapping::FillGrid()
{
    hideBox();
    trap(frmtestcodemapping::kModule, QStringLiteral("FillGrid"), [&] {
        const QString analyser = cmbAnalyser->currentText();
        const QList<MappingLine> lines = LoadMappingLines(Discipline, analyser);
        cmdSave->hide();
        setUpGrid();
        for (const MappingLine& l : lines) {
            g->addItem(QStringList{l.code, l.longName, l.shortName, l.analyserCode});
            // The code as read travels with its line when the grid sorts.
            g->setRowData(g->rows() - 1, l.analyserCode);
        }
        // Names the analyser in the heading: one called X gives "X Code". It has to follow
        // setUpGrid, which writes the general heading.
        g->setTextMatrix(0, CodeCol, analyser + QStringLiteral(" Code"));
    });
}

// activated comes after the box has changed, so its text is the new analyser while m_previous is
// still the one on show. When leaving is refused the old text is put back, which raises no
// activated signal.
void frmTestCodeMapping::cmbAnalyser_Click()
{
    hideBox();
    if (!leaveGuard().mayLeave()) {
        cmbAnalyser->setCurrentText(m_previous);
        return;
    }
    cmdSave->hide();
    // Must come after mayLeave, because saving from the leave question writes under m_previous.
    m_previous = cmbAnalyser->currentText();
    if (!cmbAnalyser->currentText().isEmpty())
        FillGrid();
}

void frmTestCodeMapping::g_Click()
{
    const int row = g->mouseRow();
    const int col = g->mouseCol();
    // A click on a heading selects the lines from 1 to the last and sorts them by that column. One
    // flag serves all columns, so the direction turns at each heading click, whichever column is
    // clicked.
    if (row == 0 && col >= 0) {
        g->setRow(1);
        g->setRowSel(g->rows() - 1);
        g->setCol(col);
        g->sort(m_ascending ? GridSort::GenericAscending : GridSort::GenericDescending);
        m_ascending = !m_ascending;
        return;
    }
    if (row < 1 || col != CodeCol)
        return;
    // Remembered because eventFilter writes the typed text to this row.
    m_editRow = row;
    const QRect cell = g->cellRect(row, col);
    // One pixel less on the right and at the bottom leaves the grid lines visible around the box.
    txtText->setGeometry(cell.adjusted(0, 0, -1, -1));
    txtText->setText(g->textMatrix(row, col));
    txtText->selectAll();
    txtText->show();
    txtText->setFocus();
}

bool frmTestCodeMapping::eventFilter(QObject* o, QEvent* e)
{
    // By the time a key is released the box already holds the new text, so every keystroke reaches
    // the grid at once and no separate commit is needed.
    if (o == txtText && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            hideBox();
        } else if (key != Qt::Key_Up && key != Qt::Key_Down && m_editRow >= 1 && m_editRow < g->rows()) {
            g->setTextMatrix(m_editRow, CodeCol, txtText->text());
            // The order of the edits: of two lines of one test, the last typed wins at Save.
            g->setCellData(m_editRow, CodeCol, ++m_edits);
            cmdSave->show();
        }
    } else if (o == txtText && e->type() == QEvent::FocusOut) {
        hideBox();
    }
    // Events are passed on in all cases; the filter only watches and does not swallow keys.
    return Screen::eventFilter(o, e);
}

// Only hides. The text is already in the cell, so it does not matter that losing the focus can
// bring more than one call.
void frmTestCodeMapping::hideBox()
{
    txtText->hide();
}

bool frmTestCodeMapping::save(const QString& analyser)
{
    // Only the lines typed into are written (and stamped), each over the
    // code read; a line left as read keeps what is stored for it.
    QList<MappingLine> lines;
    // Each line carries the new code, its edit number and the code read. A line read as A1 and
    // typed as B2 in the third edit goes out with B2, 3 and A1.
    for (int r = 1; r < g->rows(); ++r)
        if (!g->textMatrix(r, 0).isEmpty() && lineChanged(r))
            lines << MappingLine{g->textMatrix(r, 0), g->textMatrix(r, 1), g->textMatrix(r, 2),
                                 g->textMatrix(r, CodeCol), g->cellData(r, CodeCol).toInt(), g->rowData(r).toString()};
    // Nothing to write counts as success, so leaving or saving goes on.
    if (lines.isEmpty())
        return true;
    return SaveOrTell(
        frmtestcodemapping::kModule, QStringLiteral("Save"), QStringLiteral("list of %1 codes").arg(analyser), {},
        [&] { SaveMapping(Discipline, analyser, lines); }, [this] { takeStored(); });
}

// After a save refused because another workstation changed the codes: each
// line takes the code stored now as read, and shows it unless typed into.
void frmTestCodeMapping::takeStored()
{
    QHash<QString, QString> stored;
    for (const MappingLine& l : LoadMappingLines(Discipline, m_previous))
        stored.insert(l.code, l.analyserCode);
    // Lines whose test code is not among those stored now are left untouched.
    for (int r = 1; r < g->rows(); ++r) {
        const QString code = g->textMatrix(r, 0);
        if (code.isEmpty() || !stored.contains(code))
            continue;
        // Must be taken before the row data changes, since lineChanged compares against it. Read
        // 10, typed 12, stored now 11: the row data becomes 11 and the cell keeps 12, so the next
        // Save writes 12 over 11. An untouched 10 becomes 11 in both.
        const bool typed = lineChanged(r);
        g->setRowData(r, stored.value(code));
        if (!typed)
            g->setTextMatrix(r, CodeCol, stored.value(code));
    }
}

void frmTestCodeMapping::cmdSave_Click()
{
    hideBox();
    // After a failed save the grid and the Save button stay as they are, so the typed codes are
    // kept for another try.
    if (!save(m_previous))
        return;
    // Reads the lines again, so that the codes just saved become the codes read and no longer
    // count as changes.
    FillGrid();
    cmdSave->hide();
}

} // namespace qv

#include "moc_frmTestCodeMapping.cpp"
