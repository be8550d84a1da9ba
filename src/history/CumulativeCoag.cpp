#include "history/CumulativeCoag.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "history/CumulativeReads.h"
#include "results/basCoagulation.h"

namespace qv::history {

namespace CumulativeCoagFile {

QString formatted(const QString& result, int dp)
{
    if (!IsNumeric(result))
        return result;
    static const char* formats[] = {"0", "0.0", "0.00"};
    if (dp < 0 || dp > 2)
        return result;
    return Format(CDbl(result), QLatin1String(formats[dp]));
}

// The age in days at a sample: from the date of birth to the run date (the
// sample date when there is none); 12783 without a date of birth.
int ageAt(const CumulativeKey& p, const CumulativeSample& s, int site)
{
    if (!p.hasDoB())
        return 12783;
    const QDate run = db::scalar(site, QStringLiteral("SELECT RunDate FROM Demographics WHERE SampleID = ?"),
                                 {s.sampleId})
                          .toDate();
    const QDate at = run.isValid() ? run : s.sampleDate.date();
    return int(qAbs(p.dobDate().daysTo(at)));
}

} // namespace CumulativeCoagFile

bool coagRangeExempt(const QString& code)
{
    static const QStringList exempt{"1", "13", "14", "27", "94", "95", "8001", "9999"};
    return exempt.contains(code.trimmed());
}

QList<CumulativeSample> coagSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    return samplesRunBetween(p, RunDepartment::Coagulation, from, to, limit);
}

void addCoagTests(QStringList& tests, const QList<CumulativeSample>& samples, int site)
{
    const QString hospital = HospName[size_t(site)];
    const QString unitsMatch =
        EXP(site) ? QStringLiteral(" AND COALESCE(R.Units, '') = COALESCE(T.Units, '')") : QString();
    for (const CumulativeSample& s : samples) {
        const QList<db::Row> found = db::rows(
            site,
            QStringLiteral("SELECT R.Code, R.Units, MIN(T.PrintPriority) AS Priority FROM CoagResults R "
                           "JOIN CoagTestDefinitions T ON T.Code = R.Code "
                           "WHERE R.SampleID = ? AND T.Hospital = ? AND R.Code <> '4'") +
                unitsMatch +
                QStringLiteral(" GROUP BY R.Code, R.Units ORDER BY COALESCE(MIN(T.PrintPriority), 0), R.Code"),
            {s.sampleId, hospital});
        for (const db::Row& r : found) {
            const QString entry = r[QStringLiteral("Code")].trimmed() + QLatin1Char(' ') + r[QStringLiteral("Units")].trimmed();
            if (!tests.contains(entry))
                tests << entry;
        }
    }
}

CoagTestRow coagTestRow(const QString& entry, int ageDays, int site)
{
    CoagTestRow row;
    const int blank = entry.indexOf(QLatin1Char(' '));
    row.code = blank < 0 ? entry : entry.left(blank);
    row.units = blank < 0 ? QString() : entry.mid(blank + 1);
    const QList<db::Row> def = db::rows(
        site,
        QStringLiteral("SELECT TestName, DP, FemaleLow, MaleHigh FROM CoagTestDefinitions "
                       "WHERE Code = ? AND COALESCE(Units, '') = ? AND AgeFromDays <= ? AND AgeToDays >= ? "
                       "ORDER BY AgeFromDays DESC LIMIT 1"),
        {row.code, row.units, ageDays, ageDays});
    if (def.isEmpty())
        return row;
    const db::Row& d = def.first();
    row.name = d[QStringLiteral("TestName")].toString();
    row.unitsShown = UnitConv(row.units).toString();
    row.dp = d[QStringLiteral("DP")].isNull() ? 1 : d[QStringLiteral("DP")].toInt();
    if (!coagRangeExempt(row.code))
        row.range = QStringLiteral("( ") + d[QStringLiteral("FemaleLow")].toString() + QStringLiteral(" - ") +
                    d[QStringLiteral("MaleHigh")].toString() + QStringLiteral(" ) ");
    return row;
}

QString coagFlag(const QString& sex, const QString& code, const QString& units, const QString& result, int ageDays,
                 int site)
{
    const bool greater = result.contains(QLatin1Char('>'));
    const bool less = result.contains(QLatin1Char('<'));
    if (!greater && !less && Val(result) == 0)
        return {};
    const QList<db::Row> defs = db::rows(
        site,
        QStringLiteral("SELECT MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh "
                       "FROM CoagTestDefinitions WHERE Code = ? AND AgeFromDays <= ? AND AgeToDays >= ? "
                       "ORDER BY CASE WHEN COALESCE(Units, '') = ? THEN 0 ELSE 1 END, "
                       "CASE WHEN InUse = 1 THEN 0 ELSE 1 END, AgeFromDays DESC LIMIT 1"),
        {code, ageDays, ageDays, units});
    if (defs.isEmpty())
        return {};
    const db::Row& d = defs.first();
    auto limit = [&](const char* col, double open) {
        return d[QLatin1String(col)].isNull() ? float(open) : float(d[QLatin1String(col)].toDouble());
    };
    const QString s = sex.trimmed().toUpper().left(1);
    const float low = s == QLatin1String("M") ? limit("MaleLow", 0) : limit("FemaleLow", 0);
    const float high = s == QLatin1String("F") ? limit("FemaleHigh", 9999) : limit("MaleHigh", 9999);
    if (greater || less) {
        QString rest = result;
        rest.remove(QLatin1Char('>')).remove(QLatin1Char('<'));
        const float v = float(Val(rest.trimmed()));
        return v > high ? QStringLiteral("H") : v < low ? QStringLiteral("L") : QString();
    }
    const float v = float(Val(result));
    if (v > limit("PlausibleHigh", 9999) || v < limit("PlausibleLow", 0))
        return QStringLiteral("X");
    return v > high ? QStringLiteral("H") : v < low ? QStringLiteral("L") : QString();
}

void fillCoagResults(CumulativeGrid& grid, const CumulativeKey& p, const QStringList& tests, bool nvOnly,
                     const std::function<void(int, int)>& progress)
{
    const int columns = int(grid.samples.size());
    const int newestAge = columns > 0 ? CumulativeCoagFile::ageAt(p, grid.samples.first(), p.site) : 12783;
    grid.rows.clear();
    QList<CoagTestRow> rows;
    for (const QString& entry : tests) {
        const CoagTestRow t = coagTestRow(entry, newestAge, p.site);
        rows << t;
        CumulativeRow row;
        row.code = t.code + QLatin1Char(' ') + t.units;
        row.shortName = t.name;
        row.range = t.unitsShown + QLatin1Char('\t') + t.range;
        row.cells.resize(columns);
        grid.rows << row;
    }
    grid.notValidated = QVector<bool>(columns, false);
    // The sex of the newest sample's row chooses the ranges.
    const QString sex = columns > 0 ? db::scalar(p.site, QStringLiteral("SELECT Sex FROM Demographics WHERE SampleID = ?"),
                                                 {grid.samples.first().sampleId})
                                          .toString()
                                    : QString();
    for (int c = 0; c < columns; ++c) {
        if (progress)
            progress(c, columns);
        CumulativeSample& s = grid.samples[c];
        const int age = CumulativeCoagFile::ageAt(p, s, p.site);
        const QList<db::Row> results = db::rows(
            p.site, QStringLiteral("SELECT Code, Units, Result, Valid, RunTime FROM CoagResults WHERE SampleID = ? "
                                   "ORDER BY Code, Units"),
            {s.sampleId});
        for (const db::Row& r : results) {
            const QString code = r[QStringLiteral("Code")].trimmed();
            const QString units = r[QStringLiteral("Units")].trimmed();
            if (!s.runDateTime.isValid())
                s.runDateTime = r[QStringLiteral("RunTime")].toDateTime();
            // The row of this code in these units.
            const int i = int(tests.indexOf(code + QLatin1Char(' ') + units));
            if (i < 0)
                continue;
            const QString result = r[QStringLiteral("Result")].trimmed();
            const bool valid = r[QStringLiteral("Valid")].toBool();
            CumulativeCell cell;
            cell.isSet = true;
            if (!valid && nvOnly)
                cell.text = QStringLiteral("NV");
            else
                cell.text = CumulativeCoagFile::formatted(result, rows[i].dp) +
                            (valid ? QString() : QStringLiteral(" (NV)"));
            cell.underline = IsResultAmended(QStringLiteral("Coag"), s.sampleId, code, result, p.site);
            if (!coagRangeExempt(code)) {
                const QString f = coagFlag(sex, code, units, result, age, p.site);
                cell.flag = f == QLatin1String("X")   ? CumulativeFlag::AbovePlausible
                            : f == QLatin1String("H") ? CumulativeFlag::High
                            : f == QLatin1String("L") ? CumulativeFlag::Low
                                                      : CumulativeFlag::None;
            }
            grid.rows[i].cells[c] = cell;
        }
    }
}

} // namespace qv::history
