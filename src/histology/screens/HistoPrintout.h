#pragma once
// The histology report printed straight to the workstation's printer, one
// print document a page. Histology reports are normally printed by the
// printing program from the print queue; this layout is kept for direct use.
#include <QString>

namespace qv {

struct HistoPrintCase;
class LinePrinter;

// Prints the report of a histology case (its stored number as text); prints
// nothing when the case has no report.
void PrintResultHisto(const QString& SampleID);
// The heading of one page.
void PrintHistoHeading(LinePrinter& p, const HistoPrintCase& c, const QString& SampleID, int page, int pages);

} // namespace qv
