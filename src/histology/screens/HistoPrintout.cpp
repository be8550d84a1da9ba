/*
 * Loads a histology case, cuts its report into lines and prints them page by page under a heading.
 * PrintResultHisto works out the page count first, because PrintHistoHeading prints it on every
 * page of a longer report. Both write to one LinePrinter, whose font, colour and bold setting
 * carry over from call to call, so the heading sets them afresh at its start and bold is switched
 * off again after each use.
 */
#include "histology/screens/HistoPrintout.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/HistoPrintout.h"
#include <QColor>

namespace qv {

namespace {

const QString kFont = QStringLiteral("Courier New");

// A label in normal weight with its value in bold after it.
void labelled(LinePrinter& p, int column, const QString& label, const QString& value)
{
    // The line is left open, so several pairs can share it; the caller ends it with endLine().
    p.tab(column);
    p.setFontBold(false);
    p.print(label);
    p.setFontBold(true);
    p.print(value);
    p.setFontBold(false);
}

} // namespace

void PrintHistoHeading(LinePrinter& p, const HistoPrintCase& c, const QString& SampleID, int page, int pages)
{
    p.setFontName(kFont);
    p.setFontSize(10);
    p.setForeColor(Qt::black);
    // A single page gets a blank line where the page count would stand, so the rows below keep
    // their place.
    if (pages == 1) {
        p.printLine();
    } else {
        p.setFontBold(true);
        p.printLine(QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        p.setFontBold(false);
    }
    p.setFontSize(14);
    p.setForeColor(Qt::red);
    p.setFontBold(true);
    p.tab(17);
    p.printLine(HospName[0] + QStringLiteral(" Histopathology  Laboratory"));
    p.setFontSize(10);
    p.setForeColor(Qt::black);
    p.setFontBold(false);

    labelled(p, 72, QStringLiteral("Lab #: "), SampleID);
    p.endLine();
    labelled(p, 3, QStringLiteral(" Name: "), c.PatName);
    labelled(p, 73, QStringLiteral("Cons: "), c.Clinician);
    p.endLine();
    labelled(p, 3, QStringLiteral(" Addr: "), c.Addr0 + QLatin1Char(' ') + c.Addr1);
    labelled(p, 73, QStringLiteral("Hosp: "), QString());
    p.endLine();
    labelled(p, 3, QStringLiteral("  DoB: "), PrintedDoB(c.DoB));
    labelled(p, 23, QStringLiteral("Sex: "), SexWord(c.Sex));
    labelled(p, 75, QStringLiteral("GP: "), c.GP);
    p.endLine();
    labelled(p, 3, QStringLiteral("Chart: "), c.Chart);
    labelled(p, 22, QStringLiteral("Ward: "), c.Ward);
    labelled(p, 68, QStringLiteral("Date Recd: "), PrintedReceived(c));
    p.endLine();
    labelled(p, 3, QStringLiteral("Nature of Specimen [A]: "), c.nature[0]);
    if (!c.nature[1].isEmpty())
        labelled(p, 55, QStringLiteral("[B]: "), c.nature[1]);
    p.endLine();
    if (!c.nature[2].isEmpty()) {
        labelled(p, 22, QStringLiteral("[C]: "), c.nature[2]);
        labelled(p, 55, QStringLiteral("[D]: "), c.nature[3]);
        p.endLine();
    } else {
        // Without a third specimen a blank line is printed instead, and the dashes fall on the
        // same row in every heading.
        p.printLine();
    }
    p.tab(3);
    p.printLine(QString(90, QLatin1Char('-')));
}

void PrintResultHisto(const QString& SampleID)
{
    const std::optional<HistoPrintCase> c = LoadHistoPrintCase(SampleID.trimmed().toLongLong());
    if (!c)
        return;
    const QStringList lines = CutReportLines(c->historeport);
    const QStringList signatures = PathologistSignatures();
    const int pages = ReportPages(int(lines.size()));
    LinePrinter& p = Printer().newDocument();
    for (int page = 1; page <= pages; ++page) {
        PrintHistoHeading(p, *c, SampleID, page, pages);
        // With 40 lines a page and 55 in the report, page 2 would take indexes 40 to 54: first is
        // 40 and last is the smaller of 55 and 80.
        const int first = (page - 1) * HistoLinesPerPage;
        const int last = std::min(int(lines.size()), first + HistoLinesPerPage);
        for (int i = first; i < last; ++i) {
            p.setFontBold(IsReportHeadingLine(lines[i], signatures));
            p.tab(3);
            p.printLine(lines[i]);
        }
        p.setFontBold(false);
        p.endDoc();
    }
}

} // namespace qv
