/*
 * Builds the coagulation history as a grid with one row per test and one column per sample.
 * coagSamples finds the samples, addCoagTests gathers their distinct "code units" entries, and
 * fillCoagResults turns entries into rows and results into cells. That entry text is the key that
 * ties the steps together, so each place that builds it must do so in the same form. Definition
 * rows are matched to a test by testRowOf for its name, range and decimals, and by flagDefinition
 * for its flag, under different rules.
 */
#include "history/CumulativeCoag.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "history/CumulativeReads.h"
#include "results/basCoagulation.h"
#include <QHash>
#include <tuple>

namespace qv::history {

namespace CumulativeCoagFile {

// Text that is not numeric, or a dp outside 0 to 2, comes back unchanged; "12.34" with dp 1
// becomes "12.3".
QString formatted(const QString& result, int dp)
{
    if (!IsNumeric(result))
        return result;
    static const char* formats[] = {"0", "0.0", "0.00"};
    // dp indexes the array above, so this test also keeps the access in bounds.
    if (dp < 0 || dp > 2)
        return result;
    return Format(CDbl(result), QLatin1String(formats[dp]));
}

} // namespace CumulativeCoagFile

bool coagRangeExempt(const QString& code)
{
    static const QStringList exempt{"1", "13", "14", "27", "94", "95", "8001", "9999"};
    return exempt.contains(code.trimmed());
}

QList<CumulativeSample> coagSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    return samplesRunBetween(p, RunDepartment::Coagulation, from, to, limit, true);
}

void addCoagTests(QStringList& tests, const QList<CumulativeSample>& samples, int site)
{
    // site must be a valid index of HospName.
    const QString hospital = HospName[size_t(site)];
    // Without this clause a result joins the hospital's definitions of its code in whatever units;
    // GROUP BY then folds them into one row, and MIN gives the priority to sort by. COALESCE lets
    // missing units equal empty ones.
    const QString unitsMatch =
        EXP(site) ? QStringLiteral(" AND COALESCE(R.Units, '') = COALESCE(T.Units, '')") : QString();
    // Every sample's tests, a few hundred samples a read; met in the samples' order.
    QHash<qint64, QStringList> bySample;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < samples.size(); first += perRead) {
        db::Params values;
        for (qsizetype i = first; i < qMin(samples.size(), first + perRead); ++i)
            values.append(samples[i].sampleId);
        const QString in = db::marks(values.size());
        // The hospital's placeholder comes after the IN list in the statement, so its value must
        // be appended after the ids.
        values.append(hospital);
        const QList<db::Row> found = db::rows(
            site,
            QStringLiteral("SELECT R.SampleID, R.Code, R.Units, MIN(T.PrintPriority) AS Priority FROM CoagResults R "
                           "JOIN CoagTestDefinitions T ON T.Code = R.Code "
                           "WHERE R.SampleID IN (%1) AND T.Hospital = ? AND R.Code <> '4'")
                    .arg(in) +
                unitsMatch +
                QStringLiteral(" GROUP BY R.SampleID, R.Code, R.Units "
                               "ORDER BY R.SampleID, COALESCE(MIN(T.PrintPriority), 0), R.Code"),
            values);
        // A result without units gives an entry that ends in the blank, such as "5 ".
        // fillCoagResults rebuilds the same form to find its row, so the blank must stay.
        for (const db::Row& r : found)
            bySample[r[QStringLiteral("SampleID")].toLongLong()].append(r[QStringLiteral("Code")].trimmed() + QLatin1Char(' ') +
                                                                       r[QStringLiteral("Units")].trimmed());
    }
    // The hash has no order of its own, so the walk follows the samples. Entries already in the
    // list keep their place, which lets a later call with more samples only append.
    for (const CumulativeSample& s : samples)
        for (const QString& entry : bySample.value(s.sampleId))
            if (!tests.contains(entry))
                tests << entry;
}

namespace CumulativeCoagFile {

// The row of a test from its code's definition rows: of the test's units, the
// band holding the age that starts latest.
CoagTestRow testRowOf(const QString& entry, int ageDays, const QList<db::Row>& definitionsOfCode)
{
    CoagTestRow row;
    // Only the first blank separates, so units may hold blanks but a code may not: "5 x y" gives
    // code "5" and units "x y".
    const int blank = entry.indexOf(QLatin1Char(' '));
    row.code = blank < 0 ? entry : entry.left(blank);
    row.units = blank < 0 ? QString() : entry.mid(blank + 1);
    const QString units = db::boundKey(row.units);
    const db::Row* chosen = nullptr;
    for (const db::Row& r : definitionsOfCode) {
        const db::Field from = r[QStringLiteral("AgeFromDays")], to = r[QStringLiteral("AgeToDays")];
        // Both ends of a band are inclusive, and a row missing either end is passed over. Other
        // units rule a row out here, while flagDefinition only ranks them lower.
        if (from.isNull() || to.isNull() || from.toLongLong() > ageDays || to.toLongLong() < ageDays ||
            db::boundKey(r[QStringLiteral("Units")].toString()) != units)
            continue;
        // At 5000 days, bands 0 to 40000 and 4000 to 40000 both fit, and the second wins because
        // 4000 is the later start. On equal starts the earlier row stays.
        if (!chosen || from.toLongLong() > (*chosen)[QStringLiteral("AgeFromDays")].toLongLong())
            chosen = &r;
    }
    // The row still carries its code and units, so the test keeps its line in the grid with one
    // decimal by default.
    if (!chosen)
        return row;
    const db::Row& d = *chosen;
    row.name = d[QStringLiteral("TestName")].toString();
    row.unitsShown = UnitConv(row.units).toString();
    row.dp = d[QStringLiteral("DP")].isNull() ? 1 : d[QStringLiteral("DP")].toInt();
    // The text pairs FemaleLow with MaleHigh whatever the sex: 10 and 16 give "( 10 - 16 ) ".
    // flagOf uses the same pair when the sex is neither M nor F.
    if (!coagRangeExempt(row.code))
        row.range = QStringLiteral("( ") + d[QStringLiteral("FemaleLow")].toString() + QStringLiteral(" - ") +
                    d[QStringLiteral("MaleHigh")].toString() + QStringLiteral(" ) ");
    return row;
}

// The columns a test row and a flag are judged by.
const QString kDefinitionColumns = QStringLiteral("Code, Units, InUse, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
                                                  "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, TestName, DP");

} // namespace CumulativeCoagFile

// Reads the definitions of this one code and leaves the choice to testRowOf, which fillCoagResults
// also uses with definitions it has read in bulk.
CoagTestRow coagTestRow(const QString& entry, int ageDays, int site)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    return CumulativeCoagFile::testRowOf(
        entry, ageDays,
        db::rows(site, QStringLiteral("SELECT %1 FROM CoagTestDefinitions WHERE Code = ?")
                           .arg(CumulativeCoagFile::kDefinitionColumns),
                 {blank < 0 ? entry : entry.left(blank)}));
}

namespace CumulativeCoagFile {

// The columns a flag is judged by.
const QString kFlagColumns = QStringLiteral("Code, Units, InUse, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, "
                                            "FemaleHigh, PlausibleLow, PlausibleHigh");

// The definition a flag is judged by, from a code's rows: its band holding the
// age, the result's units first, then one in use, then the narrowest band
// (the latest start).
const db::Row* flagDefinition(const QList<db::Row>& rows, const QString& units, int ageDays)
{
    // The result points into rows, so the caller must keep that list alive while using it; it is
    // null when no band holds the age.
    const QString wanted = db::boundKey(units);
    const db::Row* best = nullptr;
    std::tuple<int, int, qint64> bestRank;
    for (const db::Row& r : rows) {
        const db::Field from = r[QStringLiteral("AgeFromDays")], to = r[QStringLiteral("AgeToDays")];
        if (from.isNull() || to.isNull() || from.toLongLong() > ageDays || to.toLongLong() < ageDays)
            continue;
        // Tuples compare from left to right and the smallest wins; the start is negated so that a
        // later one ranks first. A row in the wanted units but not in use, (0, 1, 0), beats one in
        // other units that is in use from day 4000, (1, 0, -4000).
        const std::tuple<int, int, qint64> rank{db::boundKey(r[QStringLiteral("Units")].toString()) == wanted ? 0 : 1,
                                                 r[QStringLiteral("InUse")].toInt() == 1 ? 0 : 1, -from.toLongLong()};
        if (!best || rank < bestRank) {
            best = &r;
            bestRank = rank;
        }
    }
    return best;
}

QString flagOf(const db::Row* def, const QString& sex, const QString& result)
{
    const bool greater = result.contains(QLatin1Char('>'));
    const bool less = result.contains(QLatin1Char('<'));
    // Text that Val reads as 0 gets no flag. Results with a sign pass on, to be parsed without it
    // below.
    if (!greater && !less && Val(result) == 0)
        return {};
    if (!def)
        return {};
    const db::Row& d = *def;
    // A missing limit takes the open value given. Limits and results are both narrowed to float,
    // so a result equal to its limit compares as equal and is not flagged.
    auto limit = [&](const char* col, double open) {
        return d[QLatin1String(col)].isNull() ? float(open) : float(d[QLatin1String(col)].toDouble());
    };
    const QString s = sex.trimmed().toUpper().left(1);
    // The sex is judged by its first letter. With female limits 10 to 14 and male limits 12 to 16,
    // an unknown sex gets the widest span, 10 to 16.
    const float low = s == QLatin1String("M") ? limit("MaleLow", 0) : limit("FemaleLow", 0);
    const float high = s == QLatin1String("F") ? limit("FemaleHigh", 9999) : limit("MaleHigh", 9999);
    if (greater || less) {
        QString rest = result;
        rest.remove(QLatin1Char('>')).remove(QLatin1Char('<'));
        // "<" or ">" before a word holds no number to compare: no flag.
        const auto n = leadingNumber(rest);
        if (!n)
            return {};
        const float v = float(*n);
        // With a high limit of 40, ">120" is compared as 120 and gives "H".
        return v > high ? QStringLiteral("H") : v < low ? QStringLiteral("L") : QString();
    }
    const float v = float(Val(result));
    // Plausibility is tested before the range, so a value beyond both limits gives "X" and not "H"
    // or "L".
    if (v > limit("PlausibleHigh", 9999) || v < limit("PlausibleLow", 0))
        return QStringLiteral("X");
    return v > high ? QStringLiteral("H") : v < low ? QStringLiteral("L") : QString();
}

} // namespace CumulativeCoagFile

QString coagFlag(const QString& sex, const QString& code, const QString& units, const QString& result, int ageDays,
                 int site)
{
    const bool greater = result.contains(QLatin1Char('>'));
    const bool less = result.contains(QLatin1Char('<'));
    // The same test as in flagOf, made early to spare the database read.
    if (!greater && !less && Val(result) == 0)
        return {};
    // The list needs a name here because flagDefinition returns a pointer into it. Exempt codes
    // are not filtered, so a caller that wants them unflagged asks coagRangeExempt first.
    const QList<db::Row> defs = db::rows(
        site,
        QStringLiteral("SELECT %1 FROM CoagTestDefinitions WHERE Code = ?").arg(CumulativeCoagFile::kFlagColumns),
        {code});
    return CumulativeCoagFile::flagOf(CumulativeCoagFile::flagDefinition(defs, units, ageDays), sex, result);
}

void fillCoagResults(CumulativeGrid& grid, const CumulativeKey& p, const QStringList& tests, bool nvOnly,
                     const std::function<void(int, int)>& progress)
{
    const int columns = int(grid.samples.size());
    // Read once for the whole grid: its results, the amendments and the flag
    // rules (each sample's run date and sex came with the samples).
    QList<qint64> ids;
    for (const CumulativeSample& s : grid.samples)
        ids.append(s.sampleId);
    QHash<qint64, QList<db::Row>> results;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < ids.size(); first += perRead) {
        db::Params part;
        for (qint64 id : ids.mid(first, perRead))
            part.append(id);
        for (const db::Row& r : db::rows(p.site, QStringLiteral("SELECT SampleID, Code, Units, Result, Valid, RunTime "
                                                                "FROM CoagResults WHERE SampleID IN (%1) "
                                                                "ORDER BY SampleID, Code, Units")
                                                     .arg(db::marks(part.size())),
                                         part))
            results[r[QStringLiteral("SampleID")].toLongLong()].append(r);
    }
    const QSet<QPair<qint64, QString>> amended = AmendedResults(QStringLiteral("Coag"), ids, p.site);
    QHash<QString, QList<db::Row>> definitions;
    // Grouped by db::boundKey of the code, so lookups must pass their code through it too.
    for (const db::Row& r : db::rows(p.site, QStringLiteral("SELECT %1 FROM CoagTestDefinitions")
                                                 .arg(CumulativeCoagFile::kDefinitionColumns)))
        definitions[db::boundKey(r[QStringLiteral("Code")].toString())].append(r);
    // The age in days at a sample: from the date of birth to the run date (the
    // sample date when there is none); 12783 without a date of birth.
    const auto ageAt = [&](const CumulativeSample& s) {
        if (!p.hasDoB())
            return 12783;
        // daysTo gives 0 when a date is invalid, so a sample with neither date counts as age 0.
        const QDate at = s.runDay.isValid() ? s.runDay : s.sampleDate.date();
        return int(qAbs(p.dobDate().daysTo(at)));
    };

    const int newestAge = columns > 0 ? ageAt(grid.samples.first()) : 12783;
    grid.rows.clear();
    QList<CoagTestRow> rows;
    for (const QString& entry : tests) {
        const int blank = entry.indexOf(QLatin1Char(' '));
        const CoagTestRow t = CumulativeCoagFile::testRowOf(
            entry, newestAge, definitions.value(db::boundKey(blank < 0 ? entry : entry.left(blank))));
        rows << t;
        CumulativeRow row;
        row.code = t.code + QLatin1Char(' ') + t.units;
        row.shortName = t.name;
        row.units = t.unitsShown;
        row.range = t.range;
        row.cells.resize(columns);
        grid.rows << row;
    }
    grid.notValidated = QVector<bool>(columns, false);
    // The sex of the newest sample's row chooses the ranges.
    const QString sex = columns > 0 ? grid.samples.first().sex : QString();
    for (int c = 0; c < columns; ++c) {
        if (progress)
            progress(c, columns);
        // A reference, because the run time found below is stored back into the grid.
        CumulativeSample& s = grid.samples[c];
        const int age = ageAt(s);
        for (const db::Row& r : results.value(s.sampleId)) {
            const QString code = r[QStringLiteral("Code")].trimmed();
            const QString units = r[QStringLiteral("Units")].trimmed();
            // Done before the row lookup, so a result whose test is not listed can still supply
            // the time. The first valid one stays.
            if (!s.runDateTime.isValid())
                s.runDateTime = r[QStringLiteral("RunTime")].toDateTime();
            // The row of this code in these units.
            const int i = int(tests.indexOf(code + QLatin1Char(' ') + units));
            // Results of tests not asked for are dropped, such as code "4", which addCoagTests
            // leaves out.
            if (i < 0)
                continue;
            const QString result = r[QStringLiteral("Result")].trimmed();
            const bool valid = r[QStringLiteral("Valid")].toBool();
            CumulativeCell cell;
            cell.isSet = true;
            if (!valid && nvOnly)
                cell.text = QStringLiteral("NV");
            else {
                // The chart number comes from the rounded text before " (NV)" is added: 12.34 at
                // one decimal shows "12.3 (NV)" and charts "12.3". The flag below is judged on the
                // unrounded result.
                const QString shown = CumulativeCoagFile::formatted(result, rows[i].dp);
                cell.text = shown + (valid ? QString() : QStringLiteral(" (NV)"));
                cell.number = chartNumber(shown);
            }
            // The key holds no units, so an amendment marks the code's result in whichever units
            // row it stands.
            cell.underline = amended.contains({s.sampleId, code.toCaseFolded()});
            if (!coagRangeExempt(code)) {
                // The pointer from flagDefinition leads into the list returned by value(), so it
                // is used within the same expression, while that list exists.
                const QString f = CumulativeCoagFile::flagOf(
                    CumulativeCoagFile::flagDefinition(definitions.value(db::boundKey(code)), units, age), sex, result);
                // "X" stands for either side of the plausible limits, and both map to this one
                // value.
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
