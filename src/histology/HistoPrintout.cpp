/*
 * Turns a stored histology case into the texts its printed report needs. LoadHistoPrintCase
 * fetches the report and its demographics in one read; the report text then suits CutReportLines,
 * and the number of lines that returns suits ReportPages. PathologistSignatures supplies the
 * prefixes IsReportHeadingLine compares each line with, while the remaining functions word single
 * heading fields. The functions do not call one another or keep state of a case, so the caller
 * joins the steps.
 */
#include "histology/HistoPrintout.h"
#include "frame/core/basOptions.h"
#include "db/Sql.h"
#include <QRegularExpression>

namespace qv {

QStringList CutReportLines(const QString& report)
{
    QString rest = report.trimmed();
    while (!rest.isEmpty() && (rest.endsWith(QLatin1Char(' ')) || rest.endsWith(QLatin1Char('\r'))
                               || rest.endsWith(QLatin1Char('\n'))))
        rest.chop(1);
    QStringList lines;
    while (!rest.isEmpty()) {
        // Reports typed here break lines with a line feed alone, older ones
        // with a carriage return and line feed.
        const int cr = rest.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
        // A break at position 0 gives an empty line, so blank lines inside the report are kept and
        // count towards the page.
        if (cr >= 0 && cr < 90) {
            lines << rest.left(cr);
            int next = cr + 1;
            // Carriage return and line feed together are one break; taken singly they would add an
            // empty line after the text.
            if (rest.at(cr) == QLatin1Char('\r') && next < rest.size() && rest.at(next) == QLatin1Char('\n'))
                ++next;
            rest = rest.mid(next);
            continue;
        }
        if (rest.size() < 92) {
            lines << rest;
            break;
        }
        // A last space at index 90 gives a line of 91 characters, one at index 84 a line of 85.
        // The cut is at least 1, so each pass shortens the rest and the loop ends.
        const int space = rest.left(91).lastIndexOf(QLatin1Char(' '));
        // Without a space the stretch is cut after its 91st character.
        const int cut = space >= 0 ? space + 1 : 91;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    return lines;
}

int ReportPages(int lines, int linesPerPage)
{
    if (lines <= 0 || linesPerPage <= 0)
        return 1;
    // Rounds up in whole numbers: 56 lines at 56 a page give 55 / 56 + 1 = 1, and 57 lines give 56
    // / 56 + 1 = 2.
    return (lines - 1) / linesPerPage + 1;
}

QStringList PathologistSignatures()
{
    QStringList out;
    // Empty parts, as from a closing ";", are dropped, because an empty prefix would match every
    // line.
    for (const QString& s : GetOptionSetting(QStringLiteral("HistoSignatures"), QString()).split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            out << s.trimmed().toUpper();
    return out;
}

bool IsReportHeadingLine(const QString& line, const QStringList& signatures)
{
    static const QStringList headings = {
        QStringLiteral("MICROSCOPIC EXAMINATION:"), QStringLiteral("BONE MARROW ASPIRATE & BIOPSY"),
        QStringLiteral("GROSS EXAMINATION:"),       QStringLiteral("SUPPLEMENTARY REPORT:"),
        QStringLiteral("PATHOLOGIST"),              QStringLiteral("FURTHER REPORT"),
        QStringLiteral("APPEARANCE"),               QStringLiteral("MICROSCOPIC EXAMINATION"),
        QStringLiteral("CONSULTANT"),               QStringLiteral("COMMENT"),
        QStringLiteral("SUPPLEMENTARY REPORT")};
    // The comparison starts at the first character, so an indented heading does not match. Only
    // the line is upper-cased here; the signatures must arrive in upper case.
    const QString upper = line.toUpper();
    for (const QString& h : headings)
        if (upper.startsWith(h))
            return true;
    for (const QString& s : signatures)
        if (!s.isEmpty() && upper.startsWith(s))
            return true;
    return false;
}

std::optional<HistoPrintCase> LoadHistoPrintCase(qint64 SampleID)
{
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT h.historeport, h.NatureOfSpecimen, h.natureofspecimenB, h.natureofspecimenC, "
                       "h.natureofspecimenD, d.PatName, d.Clinician, d.Addr0, d.Addr1, d.DoB, d.Sex, d.GP, d.Chart, "
                       "d.Ward, d.RunDate, d.TimeTaken FROM HistoResults h "
                       "JOIN Demographics d ON d.SampleID = h.SampleID WHERE h.SampleID = ?"),
        {SampleID});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    HistoPrintCase c;
    c.historeport = r["historeport"].toString();
    c.nature = {r["NatureOfSpecimen"].toString(), r["natureofspecimenB"].toString(), r["natureofspecimenC"].toString(),
                r["natureofspecimenD"].toString()};
    c.PatName = r["PatName"].toString();
    c.Clinician = r["Clinician"].toString();
    c.Addr0 = r["Addr0"].toString();
    c.Addr1 = r["Addr1"].toString();
    c.Sex = r["Sex"].toString();
    c.GP = r["GP"].toString();
    c.Chart = r["Chart"].toString();
    c.Ward = r["Ward"].toString();
    c.DoB = r["DoB"].toDateTime();
    c.RunDate = r["RunDate"].toDateTime();
    c.TimeTaken = r["TimeTaken"].toDateTime();
    return c;
}

QString SexWord(const QString& sex)
{
    // Only the first letter decides: "m" and " Male" both give "Male".
    const QString s = sex.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('M')))
        return QStringLiteral("Male");
    if (s.startsWith(QLatin1Char('F')))
        return QStringLiteral("Female");
    return QString();
}

QString PrintedDoB(const QDateTime& dob)
{
    return dob.isValid() ? dob.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString PrintedReceived(const HistoPrintCase& c)
{
    const QString date = c.RunDate.isValid() ? c.RunDate.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    const QString time = c.TimeTaken.isValid() ? c.TimeTaken.toString(QStringLiteral("hh:mm")) : QString();
    // The space stays when one half is missing: without a valid run date, a sample taken at 14:30
    // gives " 14:30".
    return date + QLatin1Char(' ') + time;
}

} // namespace qv
