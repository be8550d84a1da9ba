/*
 * Shows one sample's current, repeat and archive rows in three stacked grids. The caller supplies
 * two functions, one giving the headings and one the rows for a kind of grid; the constructor
 * calls only the first, and rows are read when FillGrids runs. Call setSampleID before FillGrids,
 * since fill works out the stored number from the text kept there, and a new sample does not
 * refresh the grids by itself.
 */
#include "microreports/screens/ResultHistoryScreen.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

ResultHistoryScreen::ResultHistoryScreen(const QString& caption, const QString& module, Rows rows, Headings headings,
                                         QWidget* parent)
    : Screen(parent), m_module(module), m_rows(rows), m_headings(headings)
{
    setWindowTitle(caption);
    lblSampleID = named(new QLabel, QStringLiteral("lblSampleID"));
    auto grid = [&](const QString& name, HistoryGrid which) {
        auto* g = named(new FlexGrid, name);
        g->setFixedCols(0);
        g->setFormatString(m_headings(which));
        return g;
    };
    grdCurrent = grid(QStringLiteral("grdCurrent"), HistoryGrid::Current);
    grdRepeat = grid(QStringLiteral("grdRepeat"), HistoryGrid::Repeats);
    grdArc = grid(QStringLiteral("grdArc"), HistoryGrid::Archive);
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel")), QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample ID")));
    top->addWidget(lblSampleID);
    top->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    const std::pair<const char*, FlexGrid*> grids[] = {{"Current", grdCurrent}, {"Repeats", grdRepeat}, {"Archive", grdArc}};
    for (const auto& [label, g] : grids) {
        v->addWidget(new QLabel(QLatin1String(label)));
        v->addWidget(g, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    resize(1180, 700);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void ResultHistoryScreen::setSampleID(const QString& typed)
{
    m_typed = typed;
    lblSampleID->setText(typed);
}

void ResultHistoryScreen::FillGrids()
{
    fill(grdCurrent, HistoryGrid::Current, QStringLiteral("FillCurrent"));
    fill(grdRepeat, HistoryGrid::Repeats, QStringLiteral("FillRepeats"));
    fill(grdArc, HistoryGrid::Archive, QStringLiteral("FillArchive"));
}

void ResultHistoryScreen::fill(FlexGrid* grid, HistoryGrid which, const QString& procedure)
{
    // Cut back to the heading and one blank row before the read, so a sample without rows does not
    // leave the previous sample's results on show.
    grid->setRows(2);
    grid->clear();
    grid->setFormatString(m_headings(which));
    trap(m_module, procedure, [&] {
        const QList<QStringList> rows = m_rows(StoredHistoryNumber(m_typed, MICROOFFSET()), which);
        if (rows.isEmpty())
            return;
        // Row 0 holds the headings, so 3 records need 4 grid rows and record 0 lands in row 1.
        grid->setRows(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size() && c < grid->cols(); ++c)
                grid->setTextMatrix(r + 1, c, rows[r][c]);
    });
}

} // namespace qv

#include "moc_ResultHistoryScreen.cpp"
