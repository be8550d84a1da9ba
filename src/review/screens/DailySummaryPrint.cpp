/*
 * Prints a grid as a document of its own, from newDocument to endDoc in one call.
 * printDailySummary writes the title lines, keeps grid row 0 as the heading and hands each row's
 * cells to the layout's printRow, checking the room left on the page before a data row is started.
 * printLinesOf builds such a printRow from a function that only turns cells into lines of text.
 */
#include "review/screens/DailySummaryPrint.h"
#include "frame/widgets/FlexGrid.h"

namespace qv {

namespace DailySummaryPrintFile {

// Room kept at the foot of a page before a row is started (twips).
constexpr double FootRoom = 800;

QStringList rowCells(const FlexGrid* g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c)
        cells << g->textMatrix(row, c);
    return cells;
}

} // namespace DailySummaryPrintFile

std::function<void(LinePrinter&, const QStringList&, bool)>
printLinesOf(std::function<QStringList(const QStringList& cells)> lines)
{
    return [lines = std::move(lines)](LinePrinter& p, const QStringList& cells, bool) {
        for (const QString& l : lines(cells))
            p.printLine(l);
    };
}

void printDailySummary(const FlexGrid* g, const DailySummaryLayout& layout)
{
    LinePrinter& p = Printer().newDocument();
    p.setOrientation(layout.orientation);
    p.setFontName(layout.titleFont);
    p.setFontSize(layout.titleSize);
    p.printLine(layout.siteLine);
    p.printLine(layout.title);
    p.printLine(QStringLiteral("Sorted by ") + layout.sortedBy);
    p.printLine();
    p.setFontSize(layout.rowSize);
    const QStringList heading = DailySummaryPrintFile::rowCells(g, 0);
    auto printRow = [&](const QStringList& cells, bool isHeading) {
        layout.printRow(p, cells, isHeading);
        p.setFontSize(layout.rowSize);
    };
    printRow(heading, true);
    for (int r = 1; r < g->rows(); ++r) {
        // With a scaleHeight of 11000 a row still starts at 10200, but at 10201 it goes to a new
        // page under a repeated heading.
        if (p.currentY() > p.scaleHeight() - DailySummaryPrintFile::FootRoom) {
            p.newPage();
            printRow(heading, true);
        }
        printRow(DailySummaryPrintFile::rowCells(g, r), false);
    }
    p.endDoc();
}

} // namespace qv
