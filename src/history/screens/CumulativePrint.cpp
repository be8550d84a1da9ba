/*
 * Turns a cumulative result grid into a fixed-width paper report. cumulativePrintout() cuts the
 * grid to its first samples and copies the texts; the caller can then set the patient, title and
 * column options on the result, and printCumulativeReport() lays it out page by page. Every cell
 * goes through cell(), which pads it to a column width and ends it with a bar, so columns line up
 * only while headings and test rows use the same widths in a fixed-pitch font.
 */
#include "history/screens/CumulativePrint.h"
#include "frame/core/Format.h"
#include "frame/core/basText.h"
#include "frame/widgets/LinePrinter.h"

namespace qv {

using namespace history;

namespace {

constexpr int kLabelWidth = 16;
constexpr int kCellWidth = 9;

QString cell(QString text, int width, int align)
{
    return PadText(text, width, QStringLiteral("|"), align);
}

// Draws a line across the page as 217 dashes in 4-point bold. The small bold font stays set
// afterwards, so whatever prints next has to choose its own size. With lineBreak false the print
// line is left open, which suits the closing rule, as a new page or the end of the document
// follows it.
void rule(LinePrinter& p, bool lineBreak)
{
    p.setFontSize(4);
    p.setFontBold(true);
    const QString dashes(217, QLatin1Char('-'));
    if (lineBreak)
        p.printLine(dashes);
    else
        p.print(dashes);
}

void endRow(LinePrinter& p)
{
    p.setFontSize(9);
    p.setFontBold(false);
    p.printLine();
}

// The widths of the test's name and of a sample's cell: the layout's, or the
// longest name or result and a blank at each side (a cell is centred
// between bars) where one is longer, so that no name or result is cut (two
// tests cut to the name's width would print alike) or runs into a bar.
struct Widths {
    int label = kLabelWidth;
    int cell = kCellWidth;
};

// One heading row: the bold label, the sample-type and range columns, then a
// text per sample.
void headingRow(LinePrinter& p, const CumulativePrintout& r, const Widths& w, const QString& label,
                const QString& rangeText, const QStringList& texts, const QString& typeText = QString())
{
    // Only the label is bold; the weight is dropped before the sample cells.
    p.setFontSize(10);
    p.setFontBold(true);
    p.print(cell(label, w.label, 0));
    p.setFontBold(false);
    if (r.sampleTypeColumn)
        p.print(cell(typeText, r.typeWidth, 1));
    p.print(cell(rangeText, r.rangeWidth, r.centredHeadings ? 1 : 0));
    for (const QString& t : texts)
        p.print(cell(t, w.cell, 1));
    endRow(p);
}

namespace cumulativeprint {
// Midnight counts as "no time recorded": 00:00 gives a blank, and so does 00:00:30, since seconds
// are not looked at, while 00:01 is printed.
QString timeOrBlank(const QDateTime& when)
{
    if (!when.isValid() || (when.time().hour() == 0 && when.time().minute() == 0))
        return {};
    return Format(when.time(), QStringLiteral("hh:mm"));
}

QString dateOrBlank(const QDateTime& when)
{
    return when.isValid() ? Format(when.date(), QStringLiteral("dd/MM/yy")) : QString();
}
} // namespace cumulativeprint

} // namespace

CumulativePrintout cumulativePrintout(const CumulativeGrid& grid, int maxSamples)
{
    CumulativePrintout out;
    // A grid with fewer samples than asked for gives all it has: 3 samples with a maximum of 5
    // make 3 columns.
    const int n = qMin(int(grid.samples.size()), maxSamples);
    out.samples = grid.samples.mid(0, n);
    for (const CumulativeRow& r : grid.rows) {
        CumulativePrintout::Row row{r.shortName, r.sampleType, r.range, {}};
        // The screen marks an unvalidated result over its column, a row the
        // printout leaves out: the value carries the mark itself, as the
        // other histories print it.
        for (int c = 0; c < n; ++c) {
            // value() yields a default cell where a row has fewer cells than there are samples, so
            // each row still gets exactly n texts and later columns do not shift.
            const CumulativeCell cell = r.cells.value(c);
            row.cells << (cell.notValidated ? cell.text.trimmed() + QStringLiteral(" NV") : cell.text);
        }
        out.rows << row;
    }
    return out;
}

void printCumulativeReport(const CumulativePrintout& report)
{
    LinePrinter& p = Printer().newDocument();
    p.setFontName(QStringLiteral("Courier New"));
    p.setOrientation(LinePrinter::Landscape);
    const QList<int> pages = cumulativePageRows(int(report.rows.size()));
    // A birth date that cannot be read as a date is printed just as it was handed over.
    const QString dob = IsDate(report.dob) ? Format(CDate(report.dob).date(), QStringLiteral("dd/mm/yyyy"))
                                           : report.dob;
    QStringList ids, dates, times, runDates, runTimes;
    for (const CumulativeSample& s : report.samples) {
        ids << QString::number(s.sampleId);
        dates << cumulativeprint::dateOrBlank(s.sampleDate);
        times << cumulativeprint::timeOrBlank(s.sampleDate);
        runDates << cumulativeprint::dateOrBlank(s.runDateTime);
        runTimes << cumulativeprint::timeOrBlank(s.runDateTime);
    }
    // Widths are settled once over all rows, before the first page, so columns keep their place
    // from page to page. A name of 15 characters still fits the standard 16, while one of 20
    // widens the column to 21.
    Widths w;
    for (const CumulativePrintout::Row& row : report.rows) {
        w.label = qMax(w.label, int(row.name.trimmed().size()) + 1);
        for (const QString& t : row.cells)
            w.cell = qMax(w.cell, int(t.trimmed().size()) + 2);
    }
    // The heading texts count too: an eight-character date needs 8 + 2 = 10, which already exceeds
    // the standard cell of 9.
    for (const QStringList* texts : {&ids, &dates, &times, &runDates, &runTimes})
        for (const QString& t : *texts)
            w.cell = qMax(w.cell, int(t.size()) + 2);
    // Runs on across pages: each page takes up the test rows where the one before stopped.
    int next = 0;
    for (int page = 0; page < pages.size(); ++page) {
        p.setFontSize(10);
        p.setFontBold(false);
        p.printLine();
        QString title = report.title;
        p.setFontSize(14);
        p.setFontBold(true);
        p.printLine(PadText(title, 70, QString(), 1));
        QString pageText = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size());
        p.setFontSize(10);
        p.setFontBold(false);
        p.printLine(PadText(pageText, 100, QString(), 1));
        p.setFontSize(14);
        p.setFontBold(true);
        p.printLine(QStringLiteral("  Patient Name: ") + report.name);
        p.printLine(QStringLiteral(" Date of Birth: ") + dob);
        if (report.chartLine)
            p.printLine(QStringLiteral("         Chart: ") + report.chart);
        p.setFontBold(false);
        p.printLine();
        rule(p, true);
        const bool st = report.sampleTypeColumn;
        headingRow(p, report, w, QStringLiteral("SAMPLE ID"), QString(), ids);
        headingRow(p, report, w, QStringLiteral("SAMPLE DATE"), QString(), dates);
        headingRow(p, report, w, QStringLiteral("SAMPLE TIME"), QString(), times);
        headingRow(p, report, w, QStringLiteral("RUN DATE"), QString(), runDates);
        headingRow(p, report, w, QStringLiteral("RUN TIME"), report.rangeHeading, runTimes, QStringLiteral("S/T"));
        rule(p, true);
        // pages[page] is the number of test rows this page may hold; the second test stops the
        // loop at the last row even if the page has room left.
        for (int i = 0; i < pages[page] && next < report.rows.size(); ++i, ++next) {
            const CumulativePrintout::Row& row = report.rows[next];
            p.setFontSize(10);
            p.setFontBold(false);
            p.print(cell(row.name, w.label, 0));
            if (st)
                p.print(cell(row.sampleType, report.typeWidth, report.centredHeadings ? 0 : 1));
            p.print(cell(row.range, report.rangeWidth, report.centredHeadings ? 1 : 0));
            for (const QString& t : row.cells)
                p.print(cell(t, w.cell, 1));
            endRow(p);
        }
        rule(p, false);
        // A new page is started only between pages, so no blank sheet follows the last one.
        if (page + 1 < pages.size())
            p.newPage();
    }
    p.endDoc();
}

} // namespace qv
