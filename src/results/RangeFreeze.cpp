#include "results/RangeFreeze.h"
#include "db/Connection.h"
#include "db/SevenDigits.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "results/PrintQueue.h"

namespace qv::results {

namespace {
namespace rangefreeze {

// Samples a statement: each number is bound twice.
constexpr qsizetype kChunk = 300;

// The shown range of every result of the samples without a frozen one, as the
// common table S (SampleID, Code, the six limits), after the patients as P.
// Binds: the samples, the category when given, the site's name twice, the
// samples again.
QString shownRanges(Chemistry dept, const db::Dialect& d, qsizetype samples, bool categoryGiven)
{
    const QString pre = prefix(dept);
    const QString in = db::marks(samples);
    const QString at = QStringLiteral("COALESCE(RunDate, SampleDate, %1)").arg(d.today());
    const QString days = d.daysBetween(QStringLiteral("DoB"), at);
    QString category;
    if (dept == Chemistry::Bio || dept == Chemistry::Bga)
        category = QStringLiteral("''");
    else if (categoryGiven)
        category = QStringLiteral("?");
    else
        category = QStringLiteral("COALESCE(NULLIF(P.Cat, ''), 'Default')");
    // Definitions kept as versions: the one in use (blood gas keeps none).
    auto current = [&](const char* alias) {
        return dept == Chemistry::Bga
                   ? QString()
                   : QStringLiteral(" AND NOT (COALESCE(%1.InUse, 0) = 0 AND %1.ActiveToDate IS NOT NULL)")
                         .arg(QLatin1String(alias));
    };
    return QStringLiteral(
               "WITH P AS (SELECT SampleID, CASE WHEN %1 = 0 THEN 1 ELSE %1 END AS Age, "
               "upper(substr(trim(Sex), 1, 1)) AS Sx, Category AS Cat FROM Demographics "
               "WHERE SampleID IN (%2) AND DoB IS NOT NULL AND trim(COALESCE(Sex, '')) <> ''), "
               "S AS (SELECT R.SampleID, R.Code, %7 AS NL, %8 AS NH, %9 AS FL, %10 AS FH, %11 AS PL, %12 AS PH "
               "FROM %3Results R JOIN P ON P.SampleID = R.SampleID "
               "JOIN %3TestDefinitions D ON D.Code = R.Code AND D.SampleType = R.SampleType AND D.Category = %4 "
               "AND D.AgeFromDays <= P.Age AND D.AgeToDays >= P.Age%5 "
               // One definition per result: where two sites' rows hold the band, the read site's.
               "AND NOT (COALESCE(D.Hospital, '') <> ? AND EXISTS (SELECT 1 FROM %3TestDefinitions O "
               "WHERE O.Code = D.Code AND O.SampleType = D.SampleType AND O.Category = D.Category "
               "AND O.AgeFromDays <= P.Age AND O.AgeToDays >= P.Age AND COALESCE(O.Hospital, '') = ?%6)) "
               "WHERE R.SampleID IN (%2) AND COALESCE(R.DefIndex, 0) = 0) ")
        .arg(days, in, pre, category, current("D"), current("O"))
        .arg(db::sevenDigits(d, QStringLiteral("COALESCE(CASE WHEN P.Sx = 'M' THEN D.MaleLow ELSE D.FemaleLow END, 0)")),
             db::sevenDigits(d, QStringLiteral("COALESCE(CASE WHEN P.Sx = 'F' THEN D.FemaleHigh ELSE D.MaleHigh END, 9999)")),
             db::sevenDigits(d, QStringLiteral("COALESCE(CASE WHEN P.Sx = 'M' THEN D.FlagMaleLow ELSE D.FlagFemaleLow END, 0)")),
             db::sevenDigits(d, 
                 QStringLiteral("COALESCE(CASE WHEN P.Sx = 'F' THEN D.FlagFemaleHigh ELSE D.FlagMaleHigh END, 9999)")),
             db::sevenDigits(d, QStringLiteral("COALESCE(D.PlausibleLow, 0)")),
             db::sevenDigits(d, QStringLiteral("COALESCE(D.PlausibleHigh, 9999)")));
}

db::Params samplesOf(const QList<qint64>& samples)
{
    db::Params out;
    for (qint64 s : samples)
        out.append(s);
    return out;
}

QString sameLimits(const QString& x)
{
    return QStringLiteral("%1.NormalLow = S.NL AND %1.NormalHigh = S.NH AND %1.FlagLow = S.FL AND %1.FlagHigh = S.FH "
                          "AND %1.PlausibleLow = S.PL AND %1.PlausibleHigh = S.PH")
        .arg(x);
}

} // namespace rangefreeze
} // namespace

FreezeStatements FreezeShownRangesSql(Chemistry dept, const db::Dialect& d, const QList<qint64>& samples,
                                      const QString& siteName, const QString& category)
{
    const QString pre = prefix(dept);
    const bool categoryGiven = !category.trimmed().isEmpty() && (dept == Chemistry::Imm || dept == Chemistry::End);
    const db::Params numbers = rangefreeze::samplesOf(samples);
    FreezeStatements out;
    out.addValues = numbers;
    if (categoryGiven)
        out.addValues.append(category.trimmed());
    out.addValues.append(siteName);
    out.addValues.append(siteName);
    out.addValues += numbers;
    out.pointValues = out.addValues + numbers;
    const QString with = rangefreeze::shownRanges(dept, d, samples.size(), categoryGiven);
    // The limits no range row holds yet (a new row validates automatically from 0 to 9999).
    out.addRanges = with + QStringLiteral("INSERT INTO %1DefIndex (NormalLow, NormalHigh, FlagLow, FlagHigh, PlausibleLow, "
                                          "PlausibleHigh, AutoValLow, AutoValHigh) "
                                          "SELECT DISTINCT NL, NH, FL, FH, PL, PH, 0, 9999 FROM S "
                                          "WHERE NOT EXISTS (SELECT 1 FROM %1DefIndex X WHERE %2)")
                                .arg(pre, rangefreeze::sameLimits(QStringLiteral("X")));
    // Every row of a result's code takes the range (of equal rows, the lowest
    // number, so every workstation agrees).
    out.pointResults = with + QStringLiteral("UPDATE %1Results SET DefIndex = (SELECT MIN(X.DefIndex) FROM S JOIN %1DefIndex X "
                                             "ON %2 WHERE S.SampleID = %1Results.SampleID AND S.Code = %1Results.Code) "
                                             "WHERE SampleID IN (%3) AND COALESCE(DefIndex, 0) = 0 AND EXISTS (SELECT 1 FROM S "
                                             "WHERE S.SampleID = %1Results.SampleID AND S.Code = %1Results.Code)")
                                   .arg(pre, rangefreeze::sameLimits(QStringLiteral("X")), db::marks(samples.size()));
    return out;
}

void FreezeShownRanges(Chemistry dept, const QList<qint64>& samples, int site, const QString& category)
{
    db::Connection& c = db::Cnxn(site);
    // Found by sample numbers alone: one plan serves every sample. Planned for
    // each save's numbers, the two joins took the server longer to plan than
    // to run, and longer than the rest of a save of twenty results.
    db::PlansReused reused(c);
    for (qsizetype from = 0; from < samples.size(); from += rangefreeze::kChunk) {
        const FreezeStatements f =
            FreezeShownRangesSql(dept, c.dialect(), samples.mid(from, rangefreeze::kChunk), HospName.at(size_t(site)), category);
        db::exec(c, f.addRanges, f.addValues);
        db::exec(c, f.pointResults, f.pointValues);
    }
    reused.end();
}

QList<Chemistry> FrozenDepartmentsOfLetter(const QString& letter)
{
    if (letter == PrintLetter::Bio || letter == PrintLetter::CombinedFax || letter == PrintLetter::GlucoseSeries
        || letter == PrintLetter::CreatClearUrine || letter == PrintLetter::CreatClearSerum)
        return {Chemistry::Bio};
    if (letter == PrintLetter::End)
        return {Chemistry::End};
    if (letter == PrintLetter::Imm || letter == PrintLetter::ImmReal || letter == PrintLetter::Allergy)
        return {Chemistry::Imm};
    if (letter == PrintLetter::BloodGas)
        return {Chemistry::Bga};
    if (letter == PrintLetter::BloodGasRoutine)
        return {Chemistry::Bga, Chemistry::Bio};
    return {};
}

} // namespace qv::results
