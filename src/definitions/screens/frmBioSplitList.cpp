/*
 * Shows a department's tests in three grids, one for each split value 0 to 2, and moves a marked
 * test between them. Filling a grid stores each test's sample type as row data; a click on such a
 * row marks it in m_grid and m_row and enables the buttons that fit; a button saves the move, and
 * the grids are then read again. Disp picks the department and must be set before the form is
 * first activated, because the lists are loaded then.
 */
#include "definitions/screens/frmBioSplitList.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

namespace {
namespace frmbiosplitlist {
const QString kModule = QStringLiteral("frmBioSplitList");
} // namespace frmbiosplitlist
}

// The same index 0 to 2 stands for a grid, its button and the split number saved, so the arrays
// must keep this order. Nothing is loaded here, since Disp can only be set once the form exists.
frmBioSplitList::frmBioSplitList(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Splits"));
    auto* layout = new QGridLayout(this);
    const char* captions[] = {"", "Primary", "Secondary"};
    for (int i = 0; i < 3; ++i) {
        auto* g = new FlexGrid(this);
        g->setObjectName(QStringLiteral("grdSplit_%1").arg(i));
        g->setCols(2);
        g->setFixedCols(0);
        g->setFormatString(QStringLiteral("<Type        |<Analyte Name                  "));
        g->setCellAlignment(0, 0, Qt::AlignCenter);
        grdSplit[size_t(i)] = g;
        connect(g, &FlexGrid::clicked, this, [this, i] { grdSplit_Click(i); });
        // Grid 0 has no heading label. The labels of grids 1 and 2 go to layout rows 0 and 2, just
        // above their grids in rows 1 and 3.
        if (i > 0)
            layout->addWidget(new QLabel(QLatin1String(captions[i]), this), i == 1 ? 0 : 2, 2);
    }
    cmdMove[0] = namedButton(this, "cmdMove_0", QStringLiteral("Remove Item"));
    cmdMove[1] = namedButton(this, "cmdMove_1", QStringLiteral("Move to Split 1"));
    cmdMove[2] = namedButton(this, "cmdMove_2", QStringLiteral("Move to Split 2"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("Exit"));
    for (int i = 0; i < 3; ++i)
        connect(cmdMove[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdMove_Click(i); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    layout->addWidget(grdSplit[0], 0, 0, 4, 1);
    layout->addWidget(cmdMove[1], 0, 1);
    layout->addWidget(cmdMove[2], 1, 1);
    layout->addWidget(cmdMove[0], 2, 1);
    layout->addWidget(grdSplit[1], 1, 2);
    layout->addWidget(grdSplit[2], 3, 2);
    layout->addWidget(new QLabel(QStringLiteral("Highlight item to be moved then click appropriate arrow."), this), 4, 0,
                      1, 2);
    layout->addWidget(cmdCancel, 4, 2);
    setCancelButton(cmdCancel);
    enableMoves(false, false);
    resize(760, 520);
}

void frmBioSplitList::Form_Activate()
{
    // A later activation must not refill the grids, which would drop the user's mark.
    if (m_loaded)
        return;
    m_loaded = true;
    FillGrids();
}

void frmBioSplitList::enableMoves(bool remove, bool move)
{
    cmdMove[0]->setEnabled(remove);
    cmdMove[1]->setEnabled(move);
    cmdMove[2]->setEnabled(move);
}

void frmBioSplitList::FillGrids()
{
    trap(frmbiosplitlist::kModule, QStringLiteral("FillGrids"), [&] {
        // The mark is only a grid and row number, so after a refill it could point at another
        // test.
        m_grid = m_row = -1;
        for (FlexGrid* g : grdSplit)
            ClearFGrid(g);
        if (Disp == QLatin1String("End"))
            setWindowTitle(QStringLiteral("Quorvane - Endocrinology Splits"));
        else if (Disp == QLatin1String("Imm"))
            setWindowTitle(QStringLiteral("Quorvane - Immunology Splits"));
        std::array<bool, 3> filled{};
        for (const SplitRow& r : LoadSplitRows(Disp)) {
            FlexGrid* g = grdSplit[size_t(r.split)];
            // The first test for a grid cuts it back to its heading rows; a grid that gets no test
            // stays as ClearFGrid left it.
            if (!filled[size_t(r.split)]) {
                g->setRows(g->fixedRows());
                filled[size_t(r.split)] = true;
            }
            g->addItem(QStringList{r.sampleText, r.longName});
            // The sample type is kept beside its shown text because the save needs it, and its
            // presence tells a click that the row holds a test.
            g->setRowData(g->rows() - 1, r.sampleType);
        }
    });
    for (FlexGrid* g : grdSplit) {
        g->show();
        WidenCutColumns(g);
    }
}

void frmBioSplitList::grdSplit_Click(int index)
{
    FlexGrid* g = grdSplit[size_t(index)];
    const int row = g->mouseRow();
    // Headings, a click outside the rows and a row without a sample type cannot be marked.
    if (row < g->fixedRows() || !g->rowData(row).isValid())
        return;
    m_grid = index;
    m_row = row;
    const QColor plain = palette().color(QPalette::ToolTipBase);
    // One mark serves all three grids, so every row goes back to plain before the clicked one
    // turns yellow.
    for (FlexGrid* each : grdSplit)
        for (int r = each->fixedRows(); r < each->rows(); ++r)
            each->setRowBackColor(r, plain, 0, 1);
    g->setRowBackColor(row, colourFromStored(vbYellow), 0, 1);
    // A test with no split can go to 1 or 2; one that has a split can only be removed. Going from
    // Primary to Secondary therefore takes two moves.
    enableMoves(index != 0, index == 0);
}

void frmBioSplitList::cmdMove_Click(int index)
{
    // Exactly one of source and target must be grid 0. From grid 1 to button 2 both sides are
    // false, so nothing happens; from grid 1 to button 0 they differ and the move goes on.
    if (m_grid < 0 || (index == 0) == (m_grid == 0))
        return;
    FlexGrid* g = grdSplit[size_t(m_grid)];
    // Name, sample type and split are copied first, because a refill during the save clears the
    // grid and resets m_grid.
    const QString longName = g->textMatrix(m_row, 1);
    const QString sampleType = g->rowData(m_row).toString();
    const int shown = m_grid;
    // Moved meanwhile at another workstation: said in one sentence, and the
    // lists show where the test is now.
    const bool saved = SaveOrTell(
        frmbiosplitlist::kModule, QStringLiteral("cmdMove_Click"), QStringLiteral("split of %1").arg(longName), {},
        [&] { SaveSplit(Disp, longName, sampleType, shown, index); }, [&] { FillGrids(); }, {},
        QStringLiteral("The split was not saved."));
    enableMoves(false, false);
    if (saved)
        FillGrids();
}

} // namespace qv

#include "moc_frmBioSplitList.cpp"
