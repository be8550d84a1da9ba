/*
 * Finds the samples run in a span of days and points a sample's unfrozen results at frozen range
 * rows. FreezeSampleRanges reads the patient first, because sex picks the limit columns and age
 * picks the definition's band; it then joins results to definitions and hands each code's limits
 * to FindOrAddDefIndex. That call defaults to connection 0, the one the transaction is opened on,
 * so new range rows and the updates pointing at them stand or fall together.
 */
#include "frame/core/DefIndexRebuild.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include <QSet>

namespace qv {

namespace {

namespace defindexrebuild {
// Table names are made from this list only.
QString checkedDiscipline(const QString& discipline)
{
    // Narrower than the list in DefIndex.cpp: "Bga" is refused here.
    for (const char* d : {"Bio", "End", "Imm"})
        if (discipline.compare(QLatin1String(d), Qt::CaseInsensitive) == 0)
            return QLatin1String(d);
    fail(QStringLiteral("No definition index for discipline \"%1\"").arg(discipline));
}
} // namespace defindexrebuild

double orDefault(const db::Field& f, double whenNull)
{
    return f.isNull() ? whenNull : f.toDouble();
}

} // namespace

QList<qint64> DefIndexRebuildSamples(const QDate& from, const QDate& to, double semenOffset)
{
    QList<qint64> out;
    // The upper bound is the day after, exclusive, so a run time on the last day still counts:
    // with to = 10 March, 10 March 23:59 is in and 11 March 00:00 is out.
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT DISTINCT SampleID FROM Demographics WHERE SampleID < ? "
                                              "AND RunDate >= ? AND RunDate < ? ORDER BY SampleID"),
                               {semenOffset, from, to.addDays(1)});
    for (const db::Row& r : rows)
        out.append(r[0].toLongLong());
    return out;
}

int FreezeSampleRanges(const QString& discipline, qint64 sampleId, bool repeats, const QString& category)
{
    const QString dept = defindexrebuild::checkedDiscipline(discipline);
    const QString results = dept + (repeats ? QStringLiteral("Repeats") : QStringLiteral("Results"));
    const QString definitions = dept + QStringLiteral("TestDefinitions2");
    // Biochemistry matches definitions whose category is null or empty, whatever the caller
    // passed.
    const QString cat = dept == QLatin1String("Bio") ? QString() : category;

    // The patient: age in days on the run date (0 counts as 1; 9125 when
    // unknown) and the first letter of the sex.
    int ageDays = 9125;
    bool validDoB = false;
    QString sex;
    const auto demo = db::rows(0, QStringLiteral("SELECT DoB, Sex, RunDate FROM Demographics WHERE SampleID = ?"),
                               {sampleId});
    if (!demo.isEmpty()) {
        const QDateTime dob = demo[0][QStringLiteral("DoB")].toDateTime();
        const QDateTime run = demo[0][QStringLiteral("RunDate")].toDateTime();
        validDoB = dob.isValid();
        // Without a valid run date the age stays 9125 and the sample is still frozen; a missing
        // date of birth is what stops it further down.
        if (validDoB && run.isValid()) {
            ageDays = int(dob.date().daysTo(run.date()));
            if (ageDays == 0)
                ageDays = 1;
        }
        sex = demo[0][QStringLiteral("Sex")].trimmed().toUpper().left(1);
    }
    // A letter other than M or F takes the female low with the male high: "Unknown" gives "U",
    // hence FemaleLow and MaleHigh. The flag limits follow the same pattern.
    const QString low = sex == QLatin1String("M") ? QStringLiteral("MaleLow") : QStringLiteral("FemaleLow");
    const QString high = sex == QLatin1String("F") ? QStringLiteral("FemaleHigh") : QStringLiteral("MaleHigh");
    const QString flagLow = sex == QLatin1String("M") ? QStringLiteral("FlagMaleLow") : QStringLiteral("FlagFemaleLow");
    const QString flagHigh = sex == QLatin1String("F") ? QStringLiteral("FlagFemaleHigh") : QStringLiteral("FlagMaleHigh");

    db::Transaction tx(db::Cnxn(0));
    // The sample's rows with the definition that applies to them (same code,
    // category and sample type, age band holding the age), by print priority.
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT r.Code, r.DefIndex, d.%3 AS NLow, d.%4 AS NHigh, d.%5 AS FLow, "
                                              "d.%6 AS FHigh, d.PlausibleLow, d.PlausibleHigh "
                                              "FROM %1 r JOIN %2 d ON d.Code = r.Code AND d.SampleType = r.SampleType "
                                              "AND COALESCE(d.category, '') = ? AND d.AgeFromDays <= ? AND d.AgeToDays >= ? "
                                              "WHERE r.SampleID = ? ORDER BY d.PrintPriority, r.Code")
                                   .arg(results, definitions, low, high, flagLow, flagHigh),
                               {cat, ageDays, ageDays, sampleId});
    int frozen = 0;
    QSet<QString> done;
    for (const db::Row& r : rows) {
        if (!r[QStringLiteral("DefIndex")].isNull() && r[QStringLiteral("DefIndex")].toLongLong() != 0)
            continue;
        // The same answer for every row of the sample: without a date of birth or sex nothing is
        // written and the result is 0.
        if (!validDoB || sex.isEmpty())
            continue;
        const QString code = r[QStringLiteral("Code")].toString();
        // The join can bring a code up more than once, for example when two age bands both hold
        // the age. The first by print priority decides the limits, and the code is counted once.
        if (done.contains(code.toUpper()))
            continue;
        done.insert(code.toUpper());
        FrozenRanges v;
        // A null limit becomes the open end of its range, the same 0 and 9999 that FrozenRanges
        // starts with.
        v.NormalLow = orDefault(r[QStringLiteral("NLow")], 0);
        v.NormalHigh = orDefault(r[QStringLiteral("NHigh")], 9999);
        v.FlagLow = orDefault(r[QStringLiteral("FLow")], 0);
        v.FlagHigh = orDefault(r[QStringLiteral("FHigh")], 9999);
        v.PlausibleLow = orDefault(r[QStringLiteral("PlausibleLow")], 0);
        v.PlausibleHigh = orDefault(r[QStringLiteral("PlausibleHigh")], 9999);
        const qint64 index = FindOrAddDefIndex(dept, v);
        // The condition on DefIndex is repeated because the update goes by code: if a sample holds
        // a code twice, one row already pointing at 12 and one at 0, just the second is changed.
        db::exec(0,
                 QStringLiteral("UPDATE %1 SET DefIndex = ? WHERE SampleID = ? AND Code = ? "
                                "AND (DefIndex IS NULL OR DefIndex = 0)")
                     .arg(results),
                 {index, sampleId, code});
        ++frozen;
    }
    tx.commit();
    return frozen;
}

} // namespace qv
