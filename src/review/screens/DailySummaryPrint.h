#pragma once
// The daily summary printout of the haematology, coagulation and blood gas
// summaries: two title lines and "Sorted by", then the grid's heading row and
// each row as the summary lays it out, the heading again at the top of every
// new page. It reads only the grid, in the order the user last sorted it.
#include "frame/widgets/LinePrinter.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class FlexGrid;

struct DailySummaryLayout {
    QString siteLine;                 // the first title line
    QString title;                    // "Haematology - Summary " and the listed day
    QString sortedBy;                 // the words after "Sorted by "
    LinePrinter::Orientation orientation = LinePrinter::Landscape;
    QString titleFont = QStringLiteral("Courier");
    double titleSize = 12;
    double rowSize = 10;
    // Prints one grid row (the heading when `heading`), ending its line; the
    // font size is rowSize when it is called and is set back afterwards.
    std::function<void(LinePrinter& p, const QStringList& cells, bool heading)> printRow;
};

// A printRow that prints the lines a layout function gives for the cells.
std::function<void(LinePrinter&, const QStringList&, bool)>
printLinesOf(std::function<QStringList(const QStringList& cells)> lines);

// Prints the grid on the program's printer as a document of its own.
void printDailySummary(const FlexGrid* g, const DailySummaryLayout& layout);

} // namespace qv
