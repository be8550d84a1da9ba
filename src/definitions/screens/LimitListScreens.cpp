/*
 * Shows a department's tests with a low and a high limit each, lets the user change one limit at a
 * time by clicking it, and prints the list. The base screen does all the work, while derived
 * screens supply a Design, the table prefix, the question and the printed heading. The first
 * activation fills the grid from LoadLimitRows, and a click then leads through the question to
 * SaveLimitEdit. Grid and m_rows are tied by the index stored with each grid row, so the two must
 * be refilled together.
 */
#include "definitions/screens/LimitListScreens.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Only widgets are built here. The list can't be read yet, because prefix() is pure virtual and
// the derived part of the object does not exist until this constructor has returned; Form_Activate
// does the reading.
LimitListScreen::LimitListScreen(const Design& design, QWidget* parent) : Screen(parent), m_design(design)
{
    setWindowTitle(design.caption);
    grid = new FlexGrid(this);
    grid->setObjectName(QLatin1String(design.grid));
    grid->setCols(3);
    grid->setFixedCols(0);
    grid->setFormatString(QStringLiteral("<Parameter           |^Low         |<High        "));
    QFont bold = grid->font();
    bold.setBold(true);
    grid->setFont(bold);
    printButton = namedButton(this, design.print, QStringLiteral("&Print"));
    exitButton = namedButton(this, design.exit, QStringLiteral("Exit"));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addStretch(1);
    buttons->addWidget(exitButton);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grid, 1);
    main->addWidget(pb);
    main->addLayout(buttons);
    setCancelButton(exitButton);
    resize(420, 520);

    connect(grid, &FlexGrid::clicked, this, &LimitListScreen::grid_Click);
    connect(printButton, &QPushButton::clicked, this, &LimitListScreen::Print_Click);
    connect(exitButton, &QPushButton::clicked, this, [this] { unload(); });
}

void LimitListScreen::Form_Activate()
{
    // A screen can be activated many times, for instance on coming back from another window, but
    // the list is read on the first one only, so a sort order chosen by the user stays.
    if (m_loaded)
        return;
    // Set before the fill, so an activation arriving while it runs returns at once instead of
    // starting a second one.
    m_loaded = true;
    beforeFill();
    FillG();
    if (m_design.userFont)
        Set_Font(this, FONT());
}

// Replaces the grid's lines and m_rows as a pair. References into m_rows and grid row numbers held
// by a caller are no longer valid afterwards.
void LimitListScreen::FillG()
{
    trap(m_design.module, QStringLiteral("FillG"), [&] {
        ClearFGrid(grid);
        m_rows = LoadLimitRows(prefix(), m_design.kind, m_design.perVariant);
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const LimitRow& r = m_rows[i];
            grid->addItem(QStringList{r.shortName, r.low, r.high});
            // The line's own rows, whatever order a heading click sorts it into.
            grid->setRowData(grid->rows() - 1, int(i));
        }
        FixG(grid);
    });
}

void LimitListScreen::grid_Click()
{
    const int row = grid->mouseRow();
    const int col = grid->mouseCol();
    if (row < 0 || col < 0)
        return;
    // A click on the heading sorts by that column. m_ascending starts false and flips after each
    // sort, so the first click sorts descending and the second ascending; the flag is shared by
    // the three columns.
    if (row == 0) {
        grid->setRow(1);
        grid->setRowSel(grid->rows() - 1);
        grid->setCol(col);
        grid->sort(m_ascending ? GridSort::GenericAscending : GridSort::GenericDescending);
        m_ascending = !m_ascending;
        return;
    }
    // The name column can't be edited, and a line without a name has no test whose limit could be
    // changed.
    if (col == 0 || grid->textMatrix(row, 0).isEmpty())
        return;
    editLimit(row, col);
}

void LimitListScreen::editLimit(int row, int col)
{
    // After a sort the grid row no longer matches the position in m_rows, so the line is found by
    // its stored index. A row that carries none, or one outside the list, is left alone.
    const QVariant index = grid->rowData(row);
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= m_rows.size())
        return;
    // A reference, so the value stored below stays with the line for its next edit. It must not be
    // used after FillG, which replaces the list.
    LimitRow& shown = m_rows[index.toInt()];
    const bool high = col == 2;
    // Keeps a further click from opening a second edit while the question is up.
    grid->setEnabled(false);
    const auto answer = iBOXOrCancel(prompt(shown.shortName, high), QStringLiteral("Quorvane"), grid->textMatrix(row, col));
    // A cancelled or emptied box keeps the limit; an answer that is not a
    // number is refused with a word, as storing it as 0 would make every
    // result fall outside the range. Only this line's rows take the answer,
    // over the limits listed.
    if (answer && !answer->trimmed().isEmpty() && !LimitValue(*answer))
        iMsg(QStringLiteral("%1 is not a number").arg(answer->trimmed()), vbExclamation);
    else if (answer && !answer->trimmed().isEmpty()) {
        bool changedElsewhere = false;
        const bool saved = SaveOrTell(
            m_design.module, QStringLiteral("SaveG"), QStringLiteral("range of %1").arg(shown.shortName.trimmed()), {},
            [&] { SaveLimitEdit(prefix(), m_design.kind, shown, m_design.perVariant, high, *answer); },
            [&] { changedElsewhere = true; });
        if (saved) {
            // The cell shows the limit as stored ("1,500" typed is 1500).
            QVariant& stored = high ? shown.highStored : shown.lowStored;
            // The dereference relies on the first branch having turned away answers for which
            // LimitValue gives nothing. The line must hold the new limit because the next
            // SaveLimitEdit is given it as the limits listed.
            stored = *LimitValue(*answer);
            grid->setTextMatrix(row, col, LimitText(stored));
        } else if (changedElsewhere) {
            // What the other workstation stored is listed again.
            grid->setEnabled(true);
            // This ends the use of shown and row, as both belong to the list being replaced.
            FillG();
        }
    }
    grid->setEnabled(true);
}

void LimitListScreen::Print_Click()
{
    trap(m_design.module, QStringLiteral("cmdPrint_Click"), [&] {
        LinePrinter& p = Printer().newDocument();
        p.printLine();
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(12);
        p.printLine(heading());
        p.printLine();
        QList<QStringList> rows;
        // Starts at row 0, so the column headings are printed too. Reading the grid rather than
        // m_rows prints the lines in the order they are sorted on screen.
        for (int r = 0; r < grid->rows(); ++r)
            rows << QStringList{grid->textMatrix(r, 0), grid->textMatrix(r, 1), grid->textMatrix(r, 2)};
        p.printTable({1, 20, 30}, rows, int(rows.size()));
        p.endDoc();
    });
}

// ---- plausible ranges

PlausibleScreen::PlausibleScreen(const Design& design, const QString& prefix, const QString& heading,
                                 QWidget* parent)
    : LimitListScreen(design, parent), m_prefix(prefix), m_heading(heading)
{
}

QString PlausibleScreen::prompt(const QString& shortName, bool high) const
{
    return shortName + (high ? QStringLiteral(" Plausible High?") : QStringLiteral(" Plausible Low?"));
}

namespace {

// Module and caption are copied into strings, but grid, print and exit are kept as bare pointers,
// so callers must pass text that outlives the Design, such as literals.
LimitListScreen::Design plausible(const char* module, const char* department, const char* grid, const char* print,
                                  const char* exit, bool perVariant, bool userFont)
{
    LimitListScreen::Design d;
    d.module = QLatin1String(module);
    d.caption = QStringLiteral("Quorvane - %1 Plausible Ranges").arg(QLatin1String(department));
    d.kind = LimitKind::Plausible;
    d.perVariant = perVariant;
    d.userFont = userFont;
    d.grid = grid;
    d.print = print;
    d.exit = exit;
    return d;
}

} // namespace

// Unlike the other two plausible screens, this one lists per variant, so a test can take several
// lines when its priorities or limits differ.
frmBioPlausible::frmBioPlausible(QWidget* parent)
    : PlausibleScreen(plausible("frmBioPlausible", "Biochemistry", "grdPla", "cmdPrint", "cmdCancel", true, false),
                      QStringLiteral("Bio"), QStringLiteral("List of Biochemistry Plausible Ranges."), parent)
{
}

frmImmPlausible::frmImmPlausible(QWidget* parent)
    : PlausibleScreen(plausible("frmImmPlausible", "Immunology", "g", "bPrint", "bCancel", false, true),
                      QStringLiteral("Imm"), QStringLiteral("List of Immunology Plausible Ranges."), parent)
{
}

frmEndPlausible::frmEndPlausible(QWidget* parent)
    : PlausibleScreen(plausible("frmEndPlausible", "Endocrinology", "g", "bPrint", "bCancel", false, false),
                      QStringLiteral("End"), QStringLiteral("List of Endocrinology Plausible Ranges."), parent)
{
}

// ---- auto-validation ranges

namespace {

// The Design holds no prefix: that comes from Disp, which the opener must set before the first
// activation, when FillG reads it.
LimitListScreen::Design autoVal()
{
    LimitListScreen::Design d;
    d.module = QStringLiteral("frmBioAutoVal");
    d.caption = QStringLiteral("Quorvane - Biochemistry AutoValidate Ranges");
    d.kind = LimitKind::AutoVal;
    d.perVariant = true;
    d.userFont = true;
    d.grid = "grdVal";
    d.print = "cmdPrint";
    d.exit = "cmdCancel";
    return d;
}

} // namespace

frmBioAutoVal::frmBioAutoVal(QWidget* parent) : LimitListScreen(autoVal(), parent)
{
    cmbSampleType = new QComboBox(this);
    cmbSampleType->setObjectName(QStringLiteral("cmbSampleType"));
    // The cast holds only while the base constructor gives the screen a QVBoxLayout; index 0 puts
    // the box above the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, cmbSampleType);
    // The activated signal comes from a user's choice only, so setting the index in beforeFill
    // does not cause an extra fill.
    connect(cmbSampleType, &QComboBox::activated, this, [this] { FillG(); });
}

void frmBioAutoVal::beforeFill()
{
    trap(m_design.module, QStringLiteral("Form_Load"), [&] {
        cmbSampleType->clear();
        for (const QString& t : ListTexts(QStringLiteral("ST"), false))
            cmbSampleType->addItem(t.trimmed());
        if (cmbSampleType->count() > 0)
            cmbSampleType->setCurrentIndex(0);
    });
}

QString frmBioAutoVal::prompt(const QString&, bool high) const
{
    return high ? QStringLiteral("AutoValidate High?") : QStringLiteral("AutoValidate Low?");
}

// Any Disp other than "End" or "Imm", including an unset one, gets the biochemistry heading.
QString frmBioAutoVal::heading() const
{
    if (Disp == QLatin1String("End"))
        return QStringLiteral("List of Endocrinology AutoValidate Ranges.");
    if (Disp == QLatin1String("Imm"))
        return QStringLiteral("List of Immunology AutoValidate Ranges.");
    return QStringLiteral("List of Biochemistry AutoValidate Ranges.");
}

} // namespace qv

#include "moc_LimitListScreens.cpp"
