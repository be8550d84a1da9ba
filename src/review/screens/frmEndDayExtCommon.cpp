/*
 * Shows one day's referred tests in a grid, then prints or exports what the grid holds. The first
 * activation sets the date box to today, cmdStart_Click fills the grid for the day picked, and a
 * click on the headings sorts it. Printing and exporting work from the grid and do not read the
 * day again, so they follow the last search. The day of that search is kept in m_listed, and both
 * titles are built from it even after the date box has moved on. The click handlers run their work
 * inside trap.
 */
#include "review/screens/frmEndDayExtCommon.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "review/EndOfDay.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace frmEndDayExtCommonFile {
const QString kModule = QStringLiteral("frmEndDayExtCommon");
// A rule of 107 characters, printed above the headings and again below them.
const QString Hyphens = QString(107, QLatin1Char('-'));
} // namespace frmEndDayExtCommonFile

using namespace frmEndDayExtCommonFile;

frmEndDayExtCommon::frmEndDayExtCommon(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - External End Of Day Summary"));
    auto* top = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Date Requested"), this));
    dtRunDate = new TypedDateBox(this);
    dtRunDate->setObjectName(QStringLiteral("dtRunDate"));
    dtRunDate->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    dtRunDate->setCalendarPopup(true);
    dateRow->addWidget(dtRunDate);
    cmdStart = new QPushButton(QStringLiteral("&Search"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    dateRow->addWidget(cmdStart);
    lblTotalRecords = new QLabel(this);
    lblTotalRecords->setObjectName(QStringLiteral("lblTotalRecords"));
    dateRow->addWidget(lblTotalRecords);
    dateRow->addStretch();
    top->addLayout(dateRow);

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(7);
    // Both loops below index by column up to cols(), so extHeadings() must give at least seven
    // headings and widths must hold seven numbers. A column added in setCols needs an entry in
    // each.
    const QStringList headings = extHeadings();
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, headings[c]);
    const int widths[] = {1200, 2800, 2800, 1800, 1500, 1200, 1500};
    for (int c = 0; c < g->cols(); ++c)
        g->setColWidth(c, widths[c]);
    top->addWidget(g, 1);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->hide();
    top->addWidget(pb);

    auto* buttons = new QHBoxLayout;
    breport = new QPushButton(QStringLiteral("Print &Report"), this);
    breport->setObjectName(QStringLiteral("breport"));
    cmdExcel = new QPushButton(QStringLiteral("Export to Excel"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    lblExcelInfo = new QLabel(QStringLiteral("Exporting..."), this);
    lblExcelInfo->setObjectName(QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    bcancel = new QPushButton(QStringLiteral("Exit"), this);
    bcancel->setObjectName(QStringLiteral("bcancel"));
    buttons->addWidget(breport);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(bcancel);
    top->addLayout(buttons);
    setCancelButton(bcancel);
    resize(1100, 650);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(breport, &QPushButton::clicked, this, [this] { breport_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmEndDayExtCommon::Form_Activate()
{
    // Only the first activation sets the screen up. A later one would put the date box and
    // m_listed back to today while the grid still held another day's rows.
    if (m_loaded)
        return;
    m_loaded = true;
    trap(kModule, QStringLiteral("Form_Load"), [&] {
        dtRunDate->setDate(Clock::now().date());
        // Gives a title made before the first search a valid date.
        m_listed = dtRunDate->date();
        lblTotalRecords->clear();
        pb->hide();
        Set_Font(this, FONT());
    });
}

void frmEndDayExtCommon::cmdStart_Click()
{
    trap(kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        lblTotalRecords->clear();
        const QList<ExtRow> rows = readExternalDay(dtRunDate->date());
        m_listed = dtRunDate->date();
        // One more than the number of rows keeps the maximum above zero: a QProgressBar with the
        // range 0 to 0 shows a busy indicator. With 3 rows the maximum is 4 and the last value set
        // is 3.
        pb->setMaximum(int(rows.size()) + 1);
        pb->setValue(0);
        pb->show();
        for (int i = 0; i < rows.size(); ++i) {
            g->addItem(rows[i].cells());
            pb->setValue(i + 1);
        }
        FixG(g);
        lblTotalRecords->setText(extTotalCaption(int(rows.size())));
        pb->hide();
    });
}

// Sorts only on a click in row 0, the headings. One flag serves all columns and flips after each
// sort: it starts false, so the first sort is descending and the next ascending, even on another
// column.
void frmEndDayExtCommon::g_Click()
{
    trap(kModule, QStringLiteral("g_Click"), [&] {
        if (g->mouseRow() != 0)
            return;
        // A negative mouseCol() is no column to sort by, so the grid's current column is taken.
        const int col = g->mouseCol() >= 0 ? g->mouseCol() : g->col();
        g->sortByColumn(col, m_ascending ? GridSort::StringAscending : GridSort::StringDescending);
        m_ascending = !m_ascending;
    });
}

void frmEndDayExtCommon::breport_Click()
{
    trap(kModule, QStringLiteral("breport_Click"), [&] {
        // The loop sets the bar to the row index, so the last index is the maximum: 5 rows give 4.
        // The max() keeps a grid without rows from giving -1.
        pb->setMaximum(std::max(0, g->rows() - 1));
        pb->show();
        LinePrinter& p = Printer().newDocument();
        p.setOrientation(LinePrinter::Landscape);
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(10);
        p.setFontBold(true);
        const QString title = extTitle(m_listed);
        // Centres the title in 99 characters: a title of 39 gets (99 - 39) / 2 = 30 spaces before
        // it, and one longer than 99 gets none.
        const int pad = std::max(0, int(99 - title.size()) / 2);
        p.printLine(QString(pad, QLatin1Char(' ')) + title);
        p.setFontSize(9);
        p.setFontBold(false);
        p.printLine(Hyphens);
        // Rows are printed in the order the grid has now, a sort by g_Click included. Row 0 holds
        // the headings, the one bold line here, with a rule under it.
        for (int r = 0; r < g->rows(); ++r) {
            pb->setValue(r);
            QStringList cells;
            for (int c = 0; c < g->cols(); ++c)
                cells << g->textMatrix(r, c);
            p.setFontBold(r == 0);
            p.printLine(extPrintLine(cells));
            if (r == 0) {
                p.setFontBold(false);
                p.printLine(Hyphens);
            }
        }
        p.setFontBold(false);
        p.endDoc();
        pb->hide();
    });
}

void frmEndDayExtCommon::cmdExcel_Click()
{
    trap(kModule, QStringLiteral("cmdExcel_Click"),
         [&] { ExportGridToExcel(g, this, extTitle(m_listed) + QStringLiteral("\r\r")); });
}

} // namespace qv

#include "moc_frmEndDayExtCommon.cpp"
