#include "statistics/TurnaroundStatistics.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/schema/Schema.h"
#include "frame/core/Format.h"
#include <QHash>

namespace qv::statistics {

namespace turnaroundstatistics {

constexpr TatDepartment Departments[TatDepartmentCount] = {
    {"Biochemistry", "BioTestDefinitions", "LongName", "BioResults", "RunTime"},
    {"Coagulation", "CoagTestDefinitions", "TestName", "CoagResults", "RunTime"},
    {"Endocrinology", "EndTestDefinitions", "LongName", "EndResults", "RunTime"},
    {"Haematology", "HaemTestDefinitions", "AnalyteName", "HaemResults", "RunDateTime"},
    {"Immunology", "ImmTestDefinitions", "LongName", "ImmResults", "RunTime"},
};
constexpr int Haematology = 3;

const TatDepartment& departmentAt(int index)
{
    if (index < 0 || index >= TatDepartmentCount)
        fail(QStringLiteral("No department %1 for the turnaround statistics").arg(index));
    return Departments[index];
}

// The HaemResults column a haematology code names, as declared; none for a
// code that names no value column. The analyser's RDW is kept as RDWCV.
std::optional<QString> haemColumn(const QString& code)
{
    const QString wanted = code.trimmed().compare(QLatin1String("RDW"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("RDWCV")
                               : code.trimmed();
    const db::schema::Table* t = db::schema::find(QStringLiteral("HaemResults"));
    if (!t || wanted.isEmpty())
        return std::nullopt;
    for (const db::schema::Column& c : t->columns)
        if (c.type != db::schema::Type::Bytes && c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return c.name;
    return std::nullopt;
}

QString cleaned(const QString& name)
{
    QString out;
    for (const QChar ch : name)
        if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
            out.append(ch);
    return out;
}

// A ticked filter: the chosen source, or any source at all when none is chosen.
void filterOn(const std::optional<QString>& value, const char* column, QString& where, db::Params& params)
{
    if (!value)
        return;
    if (value->trimmed().isEmpty()) {
        where += QStringLiteral(" AND COALESCE(TRIM(d.%1), '') <> ''").arg(QLatin1String(column));
        return;
    }
    where += QStringLiteral(" AND d.%1 = ?").arg(QLatin1String(column));
    params << *value;
}

} // namespace turnaroundstatistics

std::optional<TatDepartment> TatDepartmentAt(int index)
{
    if (index < 0 || index >= TatDepartmentCount)
        return std::nullopt;
    return turnaroundstatistics::Departments[index];
}

QStringList TatTestNames(int department)
{
    const TatDepartment& d = turnaroundstatistics::departmentAt(department);
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT %1 AS Name FROM %2 WHERE InUse = 1 AND %1 IS NOT NULL ORDER BY %1")
                         .arg(QLatin1String(d.nameColumn), QLatin1String(d.definitions)))) {
        const QString name = r["Name"].toString();
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

std::optional<QString> FindTestCode(int department, const QString& name)
{
    const TatDepartment& d = turnaroundstatistics::departmentAt(department);
    std::optional<QString> code;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT Code FROM %1 WHERE %2 = ? AND InUse = 1 "
                                    "AND COALESCE(TRIM(Code), '') <> '' ORDER BY Code")
                         .arg(QLatin1String(d.definitions), QLatin1String(d.nameColumn)),
                  {name}))
        code = r["Code"].trimmed();
    return code;
}

QString TatAlias(const QString& name, const QStringList& earlier)
{
    const QString clean = turnaroundstatistics::cleaned(name);
    const QString alias = clean.toUpper();
    return earlier.contains(alias) ? clean + QStringLiteral("1") : alias;
}

QList<TatTest> CreateTestArray(int department, const QStringList& names)
{
    QList<TatTest> out;
    QStringList aliases;
    for (const QString& name : names) {
        std::optional<QString> code = FindTestCode(department, name);
        if (code && department == turnaroundstatistics::Haematology)
            code = turnaroundstatistics::haemColumn(*code);
        if (!code)
            continue;
        const QString alias = TatAlias(name, aliases);
        aliases.append(alias);
        out.append({name, *code, alias});
    }
    return out;
}

qint64 ClockMinutes(const QDateTime& from, const QDateTime& to)
{
    // Wall-clock minutes, so a change of summer time does not count an hour.
    auto minuteOfDay = [](const QTime& t) { return qint64(t.hour()) * 60 + t.minute(); };
    return from.date().daysTo(to.date()) * 1440 + minuteOfDay(to.time()) - minuteOfDay(from.time());
}

int TatLimitHours(const QString& text)
{
    bool ok = false;
    const int hours = text.trimmed().toInt(&ok);
    if (!ok)
        fail(QStringLiteral("Type mismatch: the limit in hours \"%1\" is not a whole number").arg(text));
    return hours;
}

QString TatLimitRefusal(const QString& text)
{
    return QStringLiteral("The limit must be whole hours: \"%1\" is not a whole number. Nothing was listed.")
        .arg(text.trimmed());
}

TatList ReadTurnaround(int department, const QList<TatTest>& tests, const TatFilter& filter, const Period& p,
                       int limitHours)
{
    using namespace turnaroundstatistics;
    const TatDepartment& d = departmentAt(department);
    TatList out;
    out.tests = tests;
    if (tests.isEmpty() || p.to < p.from)
        return out;
    const bool haem = department == Haematology;

    QString where = QStringLiteral("d.DateTimeDemographics >= ? AND d.DateTimeDemographics < ?");
    db::Params params{p.start(), p.end()};
    filterOn(filter.gp, "GP", where, params);
    filterOn(filter.clinician, "Clinician", where, params);
    filterOn(filter.ward, "Ward", where, params);

    const QString demographics = QStringLiteral(
        "d.SampleID, d.DoB, d.Sex, d.GP, d.Ward, d.Clinician, d.RunDate, d.RecDate, "
        "(SELECT MAX(x.%1) FROM %2 x WHERE x.SampleID = d.SampleID) AS FinishTime")
                                     .arg(QLatin1String(d.runTime), QLatin1String(d.results));
    QString sql;
    db::Params all;
    if (haem) {
        // One row per sample; the columns come from the declared table, never
        // from the typed name, and are read under fixed names.
        QString values;
        for (int i = 0; i < tests.size(); ++i) {
            const std::optional<QString> column = haemColumn(tests[i].code);
            values += column ? QStringLiteral(", r.%1 AS V%2").arg(*column).arg(i)
                             : QStringLiteral(", NULL AS V%1").arg(i);
        }
        sql = QStringLiteral("SELECT ") + demographics + values +
              QStringLiteral(" FROM Demographics d JOIN HaemResults r ON r.SampleID = d.SampleID WHERE ") + where +
              QStringLiteral(" ORDER BY d.SampleID DESC");
        all = params;
    } else {
        // A row per result of a chosen test; whether a result is a number is
        // judged here, the same way on both engines.
        // The period's samples are read first and each looks up its own results:
        // a test's results over the whole year are far more than a month's
        // samples, and both engines would otherwise read them all (SQLite for
        // want of statistics, the server because it guesses a sample holds many
        // more results than it does).
        const QString join = db::Cnxn(0).dialect().joinEachRow(
            QLatin1String(d.results), QStringLiteral("r"),
            QStringLiteral("r.SampleID = d.SampleID AND r.Code IN (") + db::marks(tests.size()) + QStringLiteral(")"));
        sql = QStringLiteral("SELECT ") + demographics +
              QStringLiteral(", r.Code AS Code, r.Result AS Result FROM Demographics d ") + join +
              QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY d.SampleID DESC, r.%1").arg(QLatin1String(d.runTime));
        for (const TatTest& t : tests)
            all << t.code;
        all << params;
    }

    QHash<QString, QList<int>> columnsOfCode;
    for (int i = 0; i < tests.size(); ++i)
        columnsOfCode[tests[i].code.trimmed().toUpper()].append(i);

    TatRow current;
    bool any = false;
    auto finish = [&] {
        if (!any)
            return;
        if (current.timeIn.isValid() && current.timeOut.isValid()) {
            current.tat = ClockMinutes(current.timeIn, current.timeOut);
            current.over = *current.tat > qint64(limitHours) * 60;
            if (current.over)
                ++out.over;
        }
        out.rows.append(current);
    };
    // The rows are taken as they come, by column number (the order of the
    // statement's columns above): a month holds tens of thousands of results,
    // and keeping them all first and looking each column up by its name cost
    // as much again as reading them.
    enum Column { SampleID, DoB, Sex, GP, Ward, Clinician, RunDate, RecDate, FinishTime, First };
    qint64 sample = -1;
    db::forEach(db::Cnxn(0), sql, all, [&](const db::Row& r) {
        const qint64 id = r[SampleID].toLongLong();
        if (id != sample) {
            finish();
            sample = id;
            any = false;
            current = TatRow{};
            current.sampleId = id;
            current.dob = r[DoB].toDateTime();
            current.sex = r[Sex].toString();
            current.gp = r[GP].toString();
            current.ward = r[Ward].toString();
            current.clinician = r[Clinician].toString();
            current.runDate = r[RunDate].toDateTime();
            current.timeIn = r[RecDate].toDateTime();
            current.timeOut = r[FinishTime].toDateTime();
            current.results = QStringList(tests.size());
        }
        if (haem) {
            for (int i = 0; i < tests.size(); ++i) {
                const QString v = r[First + i].trimmed();
                if (!v.isEmpty()) {
                    current.results[i] = v;
                    any = true;
                }
            }
            return true;
        }
        const QString result = r[First + 1].trimmed();
        if (!IsNumeric(result))
            return true;
        for (int i : columnsOfCode.value(r[First].trimmed().toUpper())) {
            current.results[i] = result;
            any = true;
        }
        return true;
    });
    finish();
    return out;
}

} // namespace qv::statistics
