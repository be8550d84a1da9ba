/*
 * Builds one SQL statement per discipline, runs it between two moments, and folds the rows into
 * one list entry per sample. The discipline's entry in a constant table decides whether the shared
 * request statement is used or one written out in a switch. Each statement returns the same
 * patient columns plus TestName, sorted by sample, and the folding relies on that order. The cells
 * of an entry are then laid out by position for a printed line.
 */
#include "statistics/DailyWorkList.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "histology/CaseNumbers.h"
#include <cmath>

namespace qv::statistics {

namespace dailyworklist {

// A null requests name marks a discipline without request rows; workListSql then goes on to its
// switch, and the other two names are not read.
struct WorkTables {
    const char* caption;
    const char* requests;    // request rows (requests disciplines)
    const char* definitions; // their test definitions
    const char* nameColumn;  // the name the "Tests" column shows
};

// In the order of WorkDiscipline.
constexpr WorkTables Disciplines[11] = {
    {"Biochemistry", "BioRequests", "BioTestDefinitions", "ShortName"},
    {"Haematology", nullptr, nullptr, nullptr},
    {"Coagulation", "CoagRequests", "CoagTestDefinitions", "TestName"},
    {"External", nullptr, nullptr, nullptr},
    {"Endocrinology", "EndRequests", "EndTestDefinitions", "ShortName"},
    {"Immunology", "ImmRequests", "ImmTestDefinitions", "ShortName"},
    {"Blood Gas", "BgaRequests", "BgaTestDefinitions", "ShortName"},
    {"Histology", nullptr, nullptr, nullptr},
    {"Cytology", nullptr, nullptr, nullptr},
    {"Microbiology", nullptr, nullptr, nullptr},
    {"Semen Analysis", nullptr, nullptr, nullptr},
};

// The enum value is the index, so the table and WorkDiscipline must keep the same order. A value
// outside the table falls back to the first entry, Biochemistry.
const WorkTables& tablesOf(WorkDiscipline d)
{
    const int i = int(d);
    return Disciplines[i >= 0 && i < 11 ? i : 0];
}

// The statements alias Demographics as D to suit this list, and ReadWorkList fetches the columns
// by these names.
const QString PatientColumns = QStringLiteral("D.SampleID, D.PatName, D.HYear, D.Chart, D.GP, D.Ward, D.Clinician");

// The statement of the discipline: its values are the two ends of the window.
QString workListSql(WorkDiscipline d)
{
    const WorkTables& t = tablesOf(d);
    if (t.requests) {
        // DISTINCT folds the repeats that arise when several definition rows share a code and
        // name. A null Programmed counts as 0 and so stays outstanding. Only table and column
        // names from the constant table are put into the text; the window ends are bound as
        // values.
        return QStringLiteral("SELECT DISTINCT %1, T.%4 AS TestName FROM Demographics D "
                              "JOIN %2 Q ON Q.SampleID = D.SampleID JOIN %3 T ON T.Code = Q.Code "
                              "WHERE D.RunDate >= ? AND D.RunDate < ? AND COALESCE(Q.Programmed, 0) <> 2 "
                              "ORDER BY D.SampleID, TestName")
            .arg(PatientColumns, QLatin1String(t.requests), QLatin1String(t.definitions), QLatin1String(t.nameColumn));
    }
    switch (d) {
    case WorkDiscipline::External:
        // The window applies to SentDate here, not RunDate, and a null result counts as empty.
        return QStringLiteral("SELECT DISTINCT %1, R.Analyte AS TestName FROM Demographics D "
                              "JOIN ExtResults R ON R.SampleID = D.SampleID "
                              "WHERE R.SentDate >= ? AND R.SentDate < ? AND COALESCE(R.Result, '') = '' "
                              "ORDER BY D.SampleID, TestName")
            .arg(PatientColumns);
    case WorkDiscipline::Haematology:
    case WorkDiscipline::Semen: {
        const bool haem = d == WorkDiscipline::Haematology;
        // No test is named for these samples, but the blank TestName column keeps the row shape
        // ReadWorkList expects.
        return QStringLiteral("SELECT %1, '' AS TestName FROM Demographics D JOIN %2 R ON R.SampleID = D.SampleID "
                              "WHERE D.RunDate >= ? AND D.RunDate < ? AND COALESCE(R.%3, '') = '' "
                              "ORDER BY D.SampleID")
            .arg(PatientColumns, haem ? QStringLiteral("HaemResults") : QStringLiteral("SemenResults"),
                 haem ? QStringLiteral("RBC") : QStringLiteral("Motility"));
    }
    case WorkDiscipline::Histology:
    case WorkDiscipline::Cytology:
        // A case is outstanding until its report is validated.
        return QStringLiteral("SELECT %1, '' AS TestName FROM Demographics D "
                              "JOIN %2 H ON H.SampleID = D.SampleID AND H.Hyear = D.HYear "
                              "WHERE D.RunDate >= ? AND D.RunDate < ? AND H.ValidDate IS NULL "
                              "ORDER BY D.SampleID")
            .arg(PatientColumns, CaseReportTable(d == WorkDiscipline::Cytology ? CaseDept::Cytology
                                                                                : CaseDept::Histology));
    // An empty statement means there is nothing to list, and ReadWorkList returns before it
    // touches the database.
    default: return {};
    }
}

} // namespace dailyworklist

using namespace dailyworklist;

QString WorkDisciplineCaption(WorkDiscipline d)
{
    return QLatin1String(tablesOf(d).caption);
}

QString WorkListCaption(WorkDiscipline d)
{
    return QStringLiteral("Quorvane - Daily ") + WorkDisciplineCaption(d) +
           (d == WorkDiscipline::External ? QStringLiteral(" Outstanding") : QStringLiteral(" Worklist"));
}

QStringList WorkListRow::cells() const
{
    // WorkListPrintFields picks cells by index, so a change of order here has to be made there
    // too.
    return {shown, PatName, Chart, GP, Ward, Clinician, Tests};
}

QList<WorkListRow> ReadWorkList(WorkDiscipline d, const QDate& day, const QTime& from, const QTime& to)
{
    const QString sql = workListSql(d);
    if (sql.isEmpty())
        return {};
    // Referred tests go by the day they were sent, whatever the window.
    const bool wholeDay = d == WorkDiscipline::External;
    const QDateTime start = wholeDay ? day.startOfDay() : QDateTime(day, from);
    // The statements compare with "<", so one second is added to take in the whole last second: a
    // To of 17:00:00 gives 17:00:01, and a sample at 17:00:00.500 is still listed. A To of
    // 23:59:59 ends at the next midnight.
    const QDateTime end = wholeDay ? day.addDays(1).startOfDay() : QDateTime(day, to).addSecs(1);
    // Rounded to a whole number so that the subtraction below is done in integers.
    const qint64 semenOffset = std::llround(SEMENOFFSET());
    QList<WorkListRow> out;
    qint64 last = -1;
    db::forEach(db::Cnxn(0), sql, {start, end}, [&](const db::Row& r) {
        const qint64 stored = r[QStringLiteral("SampleID")].toLongLong();
        const QString test = r[QStringLiteral("TestName")].toString();
        // Rows of one sample arrive together, so comparing with the previous number is enough.
        // Rows 1001 Glucose and 1001 Urea become one entry with "Glucose, Urea". The comparison
        // uses the stored number, not the shown one.
        if (stored == last && !out.isEmpty()) {
            out.last().Tests += QStringLiteral(", ") + test;
            return true;
        }
        last = stored;
        WorkListRow row;
        const QString year = r[QStringLiteral("HYear")].trimmed();
        switch (d) {
        case WorkDiscipline::Semen: row.shown = QString::number(stored - semenOffset); break;
        case WorkDiscipline::Histology:
            row.shown = CaseLabel(year, CaseNumberOf(stored, year, CaseDept::Histology), CaseDept::Histology);
            break;
        case WorkDiscipline::Cytology:
            row.shown = CaseLabel(year, CaseNumberOf(stored, year, CaseDept::Cytology), CaseDept::Cytology);
            break;
        default: row.shown = QString::number(stored); break;
        }
        row.PatName = r[QStringLiteral("PatName")].toString();
        row.Chart = r[QStringLiteral("Chart")].toString();
        row.GP = r[QStringLiteral("GP")].toString();
        row.Ward = r[QStringLiteral("Ward")].toString();
        row.Clinician = r[QStringLiteral("Clinician")].toString();
        row.Tests = test;
        out.append(row);
        return true;
    });
    return out;
}

QTime WorkListTime(const QString& typed)
{
    // Text that does not fit the format gives an invalid time, which must be caught before
    // ReadWorkList: QDateTime would take it as midnight.
    return QTime::fromString(typed.trimmed(), QStringLiteral("HH:mm:ss"));
}

QList<PrintField> WorkListPrintFields(const QStringList& cells)
{
    // Cutting keeps a field clear of the next: a name from column 17 ends at 33 at the latest,
    // before the chart at 35. Clinician and tests are not cut. A row with fewer than seven cells
    // gives empty text for the rest.
    return {{1, cells.value(0)},          {17, cells.value(1).left(17)}, {35, cells.value(2).trimmed()},
            {43, cells.value(3).left(16)}, {65, cells.value(4).left(17)}, {85, cells.value(5)},
            {110, cells.value(6)}};
}

} // namespace qv::statistics
