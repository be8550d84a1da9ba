/*
 * Collects the alert organisms found in a range of run dates and lays the resulting list out as
 * fixed-width text for printing. One table of organisms drives the search patterns, the headings
 * and the choice of the marked column, so the three stay in step. IsolateReportRows reads the
 * isolates first and then the positive toxins, because a toxin is merged into a row that the first
 * read has already made. For printing, IsolatePrintWidths has to see the whole list before
 * IsolatePrintHeading and IsolatePrintLine are called, and both must be given the same widths or
 * the columns part.
 */
#include "microreports/IsolateReport.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include <algorithm>
#include <cmath>

namespace qv {

namespace isolatereport {

// The search text and the marker are kept apart because they may differ in reach: for MRSA the
// marker "STAPH" would fit any staphylococcus, but the query only lets in names beginning with
// "Staphylococcus aureus (MRSA)".
struct AlertOrganism {
    const char* heading;
    const char* selected; // the beginning of the organism names read
    const char* marker;   // the upper-case beginning that marks the column
};

// The position in the table is the column number, so the order is fixed by ToxinColumn (8, the
// last entry) and by the heading text written out in IsolatePrintHeading.
constexpr AlertOrganism Organisms[IsolateColumnCount] = {
    {"VRE", "VRE", "VRE"},
    {"ESBL", "ESBL", "ESBL"},
    {"MRSA", "Staphylococcus aureus (MRSA)", "STAPH"},
    {"Salm", "Salmonella", "SALM"},
    {"Shig", "Shigella", "SHIG"},
    {"Camp", "Campylobacter", "CAMP"},
    {"E.coli0*", "E.coli0", "E.COLI0"},
    {"EPEC", "EPEC", "EPEC"},
    {"C.diff", "C.diff", "C.DIFF"},
};

// Shared by both statements, which must therefore call Demographics D; patientRow reads these
// columns back by name.
const QString PatientColumns = QStringLiteral(
    "D.RunDate, D.SampleID, D.Chart, D.PatName, D.DoB, D.Addr0, D.Ward, D.Clinician, D.GP");

IsolateReportRow patientRow(const db::Row& r, qint64 offset)
{
    IsolateReportRow row;
    row.RunDate = r[QStringLiteral("RunDate")].toDate();
    // The offset comes off in this one place, so rows of both reads carry the same kind of number
    // and can be compared by it.
    row.SampleID = r[QStringLiteral("SampleID")].toLongLong() - offset;
    row.Chart = r[QStringLiteral("Chart")].toString();
    row.PatName = r[QStringLiteral("PatName")].toString();
    row.DoB = r[QStringLiteral("DoB")].toDate();
    row.Addr0 = r[QStringLiteral("Addr0")].toString();
    row.Ward = r[QStringLiteral("Ward")].toString();
    row.Clinician = r[QStringLiteral("Clinician")].toString();
    row.GP = r[QStringLiteral("GP")].toString();
    return row;
}

QString fixed(QString text, int width)
{
    return PadText(text, width, QString(), 0);
}

// The grid's "dd/mm/yyyy" as the printout's "dd/MM/yy"; an empty cell stays empty.
QString shortDate(const QString& cell)
{
    // A text that does not parse in exactly this form is passed on unchanged instead of being
    // blanked.
    const QDate d = QDate::fromString(cell, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : cell;
}

} // namespace isolatereport

QString IsolateColumnHeading(int column)
{
    if (column < 0 || column >= IsolateColumnCount)
        return QString();
    return QString::fromLatin1(isolatereport::Organisms[column].heading);
}

int IsolateColumnOf(const QString& organismName)
{
    const QString upper = organismName.toUpper();
    // "Salmonella typhi" becomes "SALMONELLA TYPHI", fails the first three markers and returns 3
    // at "SALM".
    for (int c = 0; c < IsolateColumnCount; ++c)
        if (upper.startsWith(QLatin1String(isolatereport::Organisms[c].marker)))
            return c;
    return -1;
}

QList<IsolateReportRow> IsolateReportRows(const QDate& from, const QDate& to)
{
    using namespace isolatereport;
    const qint64 offset = qint64(std::llround(MICROOFFSET()));
    const db::Dialect& dialect = db::Cnxn(0).dialect();
    const QDateTime start(from, QTime(0, 0));
    // The end is midnight after the last day and is compared with "<", so a run date with a time
    // of day on the last day is still included.
    const QDateTime end(to.addDays(1), QTime(0, 0));

    QStringList likes;
    // The values must stand in the order of the question marks: the two dates, then one pattern
    // for each LIKE, which is why the loop adds to both lists together.
    db::Params params{start, end};
    for (const AlertOrganism& o : Organisms) {
        likes << dialect.likeCaseBlind(QStringLiteral("I.OrganismName"));
        params << db::likeStarts(QString::fromLatin1(o.selected));
    }
    QList<IsolateReportRow> out;
    const auto isolates = db::rows(0,
        QStringLiteral("SELECT %1, I.OrganismName FROM Demographics D JOIN Isolates I ON I.SampleID = D.SampleID "
                       "WHERE D.RunDate >= ? AND D.RunDate < ? AND (%2) "
                       "ORDER BY D.RunDate, D.SampleID, I.IsolateNumber")
            .arg(PatientColumns, likes.join(QStringLiteral(" OR "))),
        params);
    for (const db::Row& r : isolates) {
        IsolateReportRow row = patientRow(r, offset);
        const int c = IsolateColumnOf(r[QStringLiteral("OrganismName")].toString());
        // A name that fits no marker is still listed, only without a mark; the test keeps -1 from
        // being used as an index.
        if (c >= 0)
            row.marks[c] = true;
        out << row;
    }

    // A toxin may be stored with its colours ("P|255|65535"): its result is the first field.
    const auto toxins = db::rows(0,
        QStringLiteral("SELECT %1 FROM Demographics D JOIN Faeces F ON F.SampleID = D.SampleID "
                       "WHERE D.RunDate >= ? AND D.RunDate < ? AND (F.ToxinAB = ? OR F.ToxinAB LIKE ? ESCAPE '\\') "
                       "ORDER BY D.RunDate, D.SampleID")
            .arg(PatientColumns),
        {start, end, QStringLiteral("P"), db::likeStarts(QStringLiteral("P|"))});
    for (const db::Row& r : toxins) {
        IsolateReportRow row = patientRow(r, offset);
        // The search also covers rows added by this loop, so a sample with a second positive
        // faeces row does not get a second line.
        auto same = std::find_if(out.begin(), out.end(), [&](const IsolateReportRow& o) { return o.SampleID == row.SampleID; });
        if (same != out.end()) {
            same->marks[ToxinColumn] = true;
            continue;
        }
        row.marks[ToxinColumn] = true;
        out << row;
    }
    return out;
}

QList<int> IsolatePrintWidths(const QList<QStringList>& rows)
{
    // Date, sample, chart, name, date of birth, address, ward, consultant, GP,
    // then the alert columns.
    QList<int> widths{8, 9, 8, 15, 8, 15, 10, 10, 10, 4, 5, 5, 5, 5, 5, 9, 5};
    // A laboratory number or chart is never cut: its column takes the longest
    // of the list and the columns after it move right. Names and addresses keep
    // the report's widths.
    for (const QStringList& cells : rows)
        for (int c : {1, 2})
            widths[c] = std::max(widths[c], int(cells.value(c).trimmed().size()));
    return widths;
}

QString IsolatePrintHeading(const QList<int>& widths)
{
    using namespace isolatereport;
    const QStringList labels{"Date", "Sample ID", "Chart", "Name", "Dob", "Address", "Ward", "Consultant", "GP"};
    QString line;
    for (int c = 0; c < 9; ++c)
        line += fixed(labels[c], widths.value(c)) + QLatin1Char(' ');
    // These labels carry their own blanks, and the widths from column 9 on count them: "VRE " is
    // 4, "ESBL " is 5, "E.coli0* " is 9.
    return line + QStringLiteral("VRE ESBL MRSA Salm Shig Camp E.coli0* EPEC C.diff");
}

QString IsolatePrintLine(const QStringList& cells, const QList<int>& widths)
{
    using namespace isolatereport;
    QString line;
    for (int c = 0; c < 17; ++c) {
        QString text = cells.value(c);
        if (c == 0 || c == 4)
            text = shortDate(text);
        line += fixed(text, widths.value(c));
        // Only the nine patient columns get a separating blank, since the alert widths already
        // include one. The last cell, 17, closes the line unpadded.
        if (c <= 8)
            line += QLatin1Char(' ');
    }
    return line + cells.value(17);
}

} // namespace qv
