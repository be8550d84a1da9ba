/*
 * Counts a department's results per test and per requesting source, and lays the figures out as a
 * grid with totals. CountSuperStats settles the columns first, because each row is sized by them,
 * then reads one calendar month at a time and adds every month into the same cells. SourceRows
 * finds the row for a source and a map finds the column for a code, so texts that differ only in
 * case or outer blanks meet in one cell. SuperStatsGrid then turns the finished SuperStats into
 * text. The remaining public functions supply departments, hospitals, sources and test names.
 */
#include "statistics/SourceStatistics.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include <QHash>
#include <cmath>

namespace qv::statistics {

namespace sourcestatistics {

// The second text is the word a request names its department by, and CountSuperStats compares it
// with "Haem", "Micro" and "Coag" to choose its way of counting, so changing one changes the path
// taken. Departments with a null last entry have no definitions table, and their columns come from
// elsewhere.
constexpr SuperStatsDepartment Departments[SuperStatsDepartmentCount] = {
    {"Biochemistry", "Bio", "BioResults", "BioTestDefinitions"},
    {"Coagulation", "Coag", "CoagResults", "CoagTestDefinitions"},
    {"Haematology", "Haem", "HaemResults", nullptr},
    {"Endocrinology", "End", "EndResults", "EndTestDefinitions"},
    {"Immunology", "Imm", "ImmResults", "ImmTestDefinitions"},
    {"Blood Gas", "BGA", "BgaResults", "BgaTestDefinitions"},
    {"Microbiology", "Micro", "MicroSiteDetails", nullptr},
};

// Used both as the row heading and as the name of the Demographics column in the SQL.
constexpr const char* GroupWords[3] = {"Gp", "Clinician", "Ward"};
// The tables the source texts are read from, in the same order as GroupWords.
constexpr const char* SourceLists[3] = {"GPs", "Clinicians", "Wards"};

// The haematology columns counted, each 1 for a sample whose row holds a value
// there, and what the grid calls them.
struct HaemColumn {
    const char* column;
    const char* heading;
};
// The position here is also the cell index and the number in the C0 to C7 aliases of the
// haematology query. The loops there run to a fixed 8, so they must change together with this
// array.
constexpr HaemColumn HaemColumns[8] = {{"WBC", "FBC"},         {"RetA", "Retics"},       {"ESR", "Esr"},
                                       {"tRA", "RF"},          {"Malaria", "Malaria"},   {"Monospot", "Monospot/IM"},
                                       {"Sickledex", "Sickledex"}, {"tASOT", "Asot"}};

// Sources are one row whatever their case or surrounding blanks.
QString sourceKey(const QString& s)
{
    return s.trimmed().toUpper();
}

// Applied to the column codes as well as to the codes and sites read with the results, so that
// both sides match.
QString codeKey(const QString& s)
{
    return s.trimmed().toUpper();
}


// The conditions every count shares: the hospital, the month, the chosen
// sources and the routine clause, whose form differs for haematology.
QString conditions(const SuperStatsRequest& r, const Period& chunk, bool haem, db::Params& params)
{
    // A named hospital is matched on the column itself: the server then knows
    // how many samples it has, where through COALESCE it guesses a handful and
    // sorts a month of results on disk instead of counting them in memory.
    QString where = r.hospital.isEmpty() ? QStringLiteral("COALESCE(d.Hospital, '') = ?")
                                         : QStringLiteral("d.Hospital = ?");
    where += QStringLiteral(" AND d.RunDate >= ? AND d.RunDate < ?");
    // Values are appended in the order in which their placeholders enter the text. The caller must
    // keep to this too, adding its own conditions and values after these.
    params << r.hospital << chunk.start() << chunk.end();
    const std::pair<const std::optional<QString>*, const char*> filters[] = {
        {&r.gp, "GP"}, {&r.clinician, "Clinician"}, {&r.ward, "Ward"}};
    for (const auto& [value, column] : filters) {
        // A source left unset adds no condition, so the count takes in every value of that column.
        if (!*value)
            continue;
        where += QStringLiteral(" AND d.%1 = ?").arg(QLatin1String(column));
        params << **value;
    }
    // Haematology takes only RooH = 1 as routine, while the other departments take any value but
    // 0. A null RooH meets none of these comparisons, so such a sample counts only when neither
    // clause is added.
    if (r.when == WhenRun::Routine)
        where += haem ? QStringLiteral(" AND d.RooH = 1") : QStringLiteral(" AND d.RooH <> 0");
    else if (r.when == WhenRun::OutOfHours)
        where += QStringLiteral(" AND d.RooH = 0");
    return where;
}

// The rows of the count, found by their source: "Not Assigned" for an empty
// one, else the row first met with the same name, else a new one at the end.
class SourceRows {
public:
    // Keeps a reference to the statistics it fills, which must outlive it. The number of columns
    // is fixed here, so the codes have to be complete beforehand.
    SourceRows(SuperStats& s, int columns) : m_s(s), m_columns(columns) {}

    // The reference is good only until the next call, because appending a row can move the list;
    // callers write to the row at once. A row keeps the spelling of the source first met.
    SuperStatsRow& of(const QString& source)
    {
        const QString key = sourceKey(source);
        if (key.isEmpty())
            return m_s.notAssigned;
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return m_s.sources[*found];
        // The size before the append is the position the new row is about to take.
        m_index.insert(key, int(m_s.sources.size()));
        // The cells start without a value, which the grid shows as blank rather than as 0.
        m_s.sources.append({source, QList<std::optional<qint64>>(m_columns)});
        return m_s.sources.last();
    }

private:
    SuperStats& m_s;
    int m_columns;
    QHash<QString, int> m_index;
};

// Adding 0 to an empty cell makes it a 0. Haematology does this for columns without values, so its
// sources show 0 where the other departments leave a blank.
void add(std::optional<qint64>& cell, qint64 x)
{
    cell = cell.value_or(0) + x;
}

// The test columns of a chemistry department: its tests in use, in print order.
QStringList testsInUse(const SuperStatsDepartment& d)
{
    QStringList codes;
    // A code defined on several rows is taken once, at its lowest print priority; a missing
    // priority sorts as 0.
    const QString sql = QStringLiteral("SELECT Code, COALESCE(MIN(PrintPriority), 0) AS P FROM %1 "
                                       "WHERE InUse = 1 AND COALESCE(TRIM(Code), '') <> '' "
                                       "GROUP BY Code ORDER BY COALESCE(MIN(PrintPriority), 0), Code")
                            .arg(QLatin1String(d.definitions));
    for (const db::Row& r : db::rows(0, sql)) {
        const QString code = r["Code"].trimmed();
        bool seen = false;
        // The database may still return codes that differ only in case; the first in print order
        // keeps the column.
        for (const QString& c : codes)
            seen = seen || codeKey(c) == codeKey(code);
        if (!seen)
            codes.append(code);
    }
    return codes;
}

// Coagulation shows only the tests with results in the period for samples
// with a source.
QStringList coagTestsWithResults(const SuperStatsRequest& r)
{
    const QString group = SuperGroupWord(r.group);
    // Serves as a set: only the keys are looked at.
    QHash<QString, bool> resulted;
    // Looks at the whole period and asks only that the source be filled in. The request's
    // hospital, chosen sources and routine choice are not applied, so a column can appear here and
    // stay blank in the count.
    for (const db::Row& x :
         db::rows(0,
                  QStringLiteral("SELECT DISTINCT TRIM(c.Code) AS Code FROM Demographics d "
                                 "JOIN CoagResults c ON c.SampleID = d.SampleID "
                                 "WHERE d.RunDate >= ? AND d.RunDate < ? AND COALESCE(TRIM(d.%1), '') <> ''")
                      .arg(group),
                  {r.period.start(), r.period.end()}))
        resulted.insert(codeKey(x["Code"].toString()), true);
    QStringList codes;
    for (const db::Row& x : db::rows(0, QStringLiteral("SELECT DISTINCT TRIM(Code) AS Code FROM CoagTestDefinitions "
                                                       "WHERE InUse = 1 ORDER BY TRIM(Code)"))) {
        const QString code = x["Code"].toString();
        // A column needs both a definition in use and a result, and the order is that of the
        // codes, not of print priority.
        if (resulted.contains(codeKey(code)) && !codes.contains(code, Qt::CaseInsensitive))
            codes.append(code);
    }
    return codes;
}

// These texts become the microbiology columns and are matched against the Site of each result, so
// a site that is not in the list is not counted.
QStringList siteTexts()
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT Text FROM Lists WHERE ListType = 'SI' ORDER BY Text"))) {
        const QString t = r["Text"].trimmed();
        if (!t.isEmpty() && !out.contains(t, Qt::CaseInsensitive))
            out.append(t);
    }
    return out;
}

// The names of a department's tests in use, by code, read once.
QHash<QString, QString> testNames(const SuperStatsDepartment& d)
{
    // The coagulation definitions hold the name in another column than the rest, and GetSCode
    // makes the same choice.
    const bool coag = QLatin1String(d.word) == QLatin1String("Coag");
    const QString sql = QStringLiteral("SELECT Code, %1 AS Name FROM %2 WHERE InUse = 1 ORDER BY COALESCE(PrintPriority, 0)")
                            .arg(coag ? QStringLiteral("TestName") : QStringLiteral("ShortName"),
                                 QLatin1String(d.definitions));
    QHash<QString, QString> out;
    for (const db::Row& r : db::rows(0, sql)) {
        const QString key = codeKey(r["Code"].toString());
        // Rows come in order of print priority, so the first name for a code wins.
        if (!out.contains(key))
            out.insert(key, r["Name"].toString());
    }
    return out;
}

void tell(const Progress& progress, int value, int maximum)
{
    if (progress)
        progress(value, maximum);
}

QString number(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : QString();
}

} // namespace sourcestatistics

std::optional<SuperStatsDepartment> SuperStatsDepartmentAt(int index)
{
    if (index < 0 || index >= SuperStatsDepartmentCount)
        return std::nullopt;
    return sourcestatistics::Departments[index];
}

// Ignores letter case but not blanks. Callers go on with the word from the table, so later exact
// comparisons hold whatever case was passed in.
std::optional<SuperStatsDepartment> SuperStatsDepartmentOf(const QString& word)
{
    for (const SuperStatsDepartment& d : sourcestatistics::Departments)
        if (word.compare(QLatin1String(d.word), Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

QString SuperGroupWord(SuperGroup g)
{
    // A value outside the enum falls back to the first word.
    const int i = int(g);
    return QLatin1String(sourcestatistics::GroupWords[i >= 0 && i < 3 ? i : 0]);
}

QList<SuperStatsHospital> SuperStatsHospitals()
{
    QList<SuperStatsHospital> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Text FROM Lists WHERE ListType = 'HO' "
                                                       "AND COALESCE(TRIM(Text), '') <> '' ORDER BY Text"))) {
        const QString text = r["Text"].trimmed();
        bool seen = false;
        for (const SuperStatsHospital& h : out)
            seen = seen || h.text.compare(text, Qt::CaseInsensitive) == 0;
        if (text.isEmpty() || seen)
            continue;
        // Only the display name is cut to 25 characters; the text beside it stays whole.
        out.append({text, initial2upper(text).left(25)});
        // Stops the list at 15 hospitals; the rest in text order are not offered.
        if (out.size() == 15)
            break;
    }
    return out;
}

QStringList SuperStatsSourceTexts(SuperGroup g)
{
    const int i = int(g);
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Text FROM %1 WHERE Text IS NOT NULL ORDER BY Text")
                                            .arg(QLatin1String(sourcestatistics::SourceLists[i >= 0 && i < 3 ? i : 0]))))
        out.append(r["Text"].toString());
    return out;
}

QString GetSCode(const QString& code, const QString& deptWord)
{
    const std::optional<SuperStatsDepartment> d = SuperStatsDepartmentOf(deptWord);
    // Haematology, microbiology and unknown words have no definitions to search, so they give an
    // empty name.
    if (!d || !d->definitions)
        return {};
    const bool coag = QLatin1String(d->word) == QLatin1String("Coag");
    return db::scalar(0,
                      QStringLiteral("SELECT %1 FROM %2 WHERE Code = ? AND InUse = 1 ORDER BY COALESCE(PrintPriority, 0) LIMIT 1")
                          .arg(coag ? QStringLiteral("TestName") : QStringLiteral("ShortName"),
                               QLatin1String(d->definitions)),
                      {code})
        .toString();
}

// Raises on an unknown department; a period that yields no months gives only the source heading.
SuperStats CountSuperStats(const SuperStatsRequest& request, const Progress& progress)
{
    using namespace sourcestatistics;
    const std::optional<SuperStatsDepartment> found = SuperStatsDepartmentOf(request.deptWord);
    if (!found)
        fail(QStringLiteral("No department \"%1\" for the statistics by source").arg(request.deptWord));
    const SuperStatsDepartment dept = *found;
    const QString word = QLatin1String(dept.word);
    const bool haem = word == QLatin1String("Haem");
    const bool micro = word == QLatin1String("Micro");
    const QString group = SuperGroupWord(request.group);

    SuperStats s;
    s.sourceHeading = group + QStringLiteral(" Name");
    const QList<Period> chunks = MonthChunks(request.period);
    // One step more than there are months: for three months the calls are 1 of 4 before the
    // columns are read, then 2, 3 and 4 of 4, each before its month is read.
    const int maximum = int(chunks.size()) + 1;
    int value = 1;
    tell(progress, value, maximum);
    if (chunks.isEmpty())
        return s;

    if (haem) {
        for (const HaemColumn& c : HaemColumns) {
            s.codes.append(QLatin1String(c.column));
            s.headings.append(QLatin1String(c.heading));
        }
    } else if (micro) {
        s.codes = siteTexts();
    } else if (word == QLatin1String("Coag")) {
        s.codes = coagTestsWithResults(request);
    } else {
        s.codes = testsInUse(dept);
    }
    const int columns = int(s.codes.size());
    // Sized here because SourceRows hands this row out as it is, without creating it.
    s.notAssigned.cells = QList<std::optional<qint64>>(columns);
    QHash<QString, int> columnOf;
    // If two codes share a key, the first column takes the counts.
    for (int i = 0; i < columns; ++i)
        if (!columnOf.contains(codeKey(s.codes[i])))
            columnOf.insert(codeKey(s.codes[i]), i);
    SourceRows rows(s, columns);

    for (const Period& chunk : chunks) {
        tell(progress, ++value, maximum);
        // Started afresh for each month, since the bounds differ and the values must match that
        // month's statement.
        db::Params params;
        if (haem) {
            // The eight counts of a month in one grouped read: nothing is
            // written, so workstations counting at once cannot mix figures.
            QString sums;
            // Each sum counts the samples whose column holds something other than blanks, whatever
            // the value.
            for (int i = 0; i < 8; ++i)
                sums += QStringLiteral(", SUM(CASE WHEN COALESCE(TRIM(r.%1), '') <> '' THEN 1 ELSE 0 END) AS C%2")
                            .arg(QLatin1String(HaemColumns[i].column))
                            .arg(i);
            const QString where = conditions(request, chunk, true, params);
            const QString sql = QStringLiteral("SELECT TRIM(d.%1) AS Choice").arg(group) + sums +
                                QStringLiteral(" FROM Demographics d JOIN HaemResults r ON r.SampleID = d.SampleID WHERE ") +
                                where + QStringLiteral(" GROUP BY TRIM(d.%1) ORDER BY UPPER(TRIM(d.%1)), MIN(d.SampleID)").arg(group);
            for (const db::Row& r : db::rows(0, sql, params)) {
                SuperStatsRow& row = rows.of(r[0].toString());
                // The source is field 0 of the result, so count i stands in field i + 1.
                for (int i = 0; i < 8; ++i)
                    add(row.cells[i], r[i + 1].toLongLong());
            }
            continue;
        }
        const QString codeColumn = micro ? QStringLiteral("r.Site") : QStringLiteral("r.Code");
        QString where = conditions(request, chunk, false, params);
        if (micro) {
            where += QStringLiteral(" AND d.SampleID > ?");
            // Appended last because its placeholder is the last in the statement; the offset is
            // rounded to a whole sample number.
            params << qint64(std::llround(MICROOFFSET()));
        }
        // Grouped on the trimmed texts, which compare as they are stored: a
        // month of results sorts much faster so than case-blind, and the rows
        // that differ only in case are added together below.
        const QString sql = QStringLiteral("SELECT TRIM(%1) AS Code, TRIM(d.%2) AS Choice, COUNT(*) AS X FROM %3 r "
                                           "JOIN Demographics d ON d.SampleID = r.SampleID WHERE ")
                                .arg(codeColumn, group, QLatin1String(dept.results)) +
                            where +
                            QStringLiteral(" GROUP BY TRIM(d.%1), TRIM(%2) ORDER BY UPPER(TRIM(d.%1)), MIN(d.SampleID)").arg(group, codeColumn);
        // One row per code and source. The order by source name sets the order of new rows, but a
        // source first met in a later month goes below those already there.
        for (const db::Row& r : db::rows(0, sql, params)) {
            const auto column = columnOf.constFind(codeKey(r[0].toString()));
            // Checked before rows.of is called, so a source whose results all lack a column gets
            // no row.
            if (column == columnOf.constEnd())
                continue;
            add(rows.of(r[1].toString()).cells[*column], r[2].toLongLong());
        }
    }

    // Microbiology keeps its site texts as headings. The departments with definitions get test
    // names instead, and a code without one gets an empty heading.
    s.headings = haem ? s.headings : s.codes;
    if (!haem && !micro) {
        const QHash<QString, QString> names = testNames(dept);
        for (int i = 0; i < columns; ++i)
            s.headings[i] = names.value(codeKey(s.codes[i]));
    }
    return s;
}

QList<QStringList> SuperStatsGrid(const SuperStats& s)
{
    using namespace sourcestatistics;
    const int columns = int(s.codes.size());
    QList<QStringList> out;
    out.append(QStringList{s.sourceHeading} + s.headings + QStringList{QStringLiteral("Totals")});
    // One total per column, and a last one for the grand total.
    QList<qint64> totals(columns + 1, 0);
    // Formats one row and adds it to the column totals in the same pass, so each row must go
    // through here exactly once. Cells of 3, blank and 2 give a row sum of 5.
    auto line = [&](const QString& caption, const SuperStatsRow& r) {
        QStringList cells{caption};
        qint64 sum = 0;
        for (int i = 0; i < columns; ++i) {
            // A row with fewer cells than there are columns is filled up with blanks.
            const std::optional<qint64> v = i < r.cells.size() ? r.cells[i] : std::nullopt;
            cells.append(number(v));
            sum += v.value_or(0);
            totals[i] += v.value_or(0);
        }
        cells.append(QString::number(sum));
        totals[columns] += sum;
        out.append(cells);
    };
    // Written first and in every grid, even when no sample lacked a source; its sum is then 0.
    line(QStringLiteral("Not Assigned"), s.notAssigned);
    for (const SuperStatsRow& r : s.sources)
        line(r.source, r);
    // An empty row as wide as the others: the source, the columns and the row sum.
    out.append(QStringList(columns + 2));
    QStringList total{QStringLiteral("TOTAL")};
    for (qint64 t : totals)
        total.append(QString::number(t));
    out.append(total);
    return out;
}

} // namespace qv::statistics
