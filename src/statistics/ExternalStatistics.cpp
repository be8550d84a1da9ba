/*
 * Reads referred tests from the database and turns the figures into rows of text for a grid or an
 * export. The counts by source and by analyte select on the sample's RunDate and go in two steps:
 * a Count function fills a struct, and the matching Rows function formats it. The request counts
 * select on SentDate instead and return finished rows in one step. CountExternalBySource takes the
 * source list and the lowest sample number as arguments, so a caller needs them first, for example
 * from ExternalSources and ExternalMinSampleID. No state is kept between calls.
 */
#include "statistics/ExternalStatistics.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <QHash>
#include <QLocale>
#include <QSet>

namespace qv::statistics {

namespace externalstatistics {

// The period's samples as both referred-test fills take them: run on the
// period's whole days, and numbered above the site's lowest number when it
// has one (an offset department's numbers lie below it).
QString sampleCondition(const QString& alias, std::optional<qint64> minSampleID)
{
    // The upper bound is exclusive because Period::end() is the midnight after the To day. The
    // placeholders stand in the order start, end, lowest number.
    QString c = QStringLiteral("%1.RunDate >= ? AND %1.RunDate < ?").arg(alias);
    if (minSampleID)
        c += QStringLiteral(" AND %1.SampleID > ?").arg(alias);
    return c;
}

// Supplies the values for the placeholders of sampleCondition, in the same order. Both must get
// the same minSampleID, or the number of values no longer fits the statement.
db::Params sampleParams(const Period& p, std::optional<qint64> minSampleID)
{
    db::Params params{p.start(), p.end()};
    if (minSampleID)
        params.append(*minSampleID);
    return params;
}

// Asks only whether a sample was run, with or without referred tests, so a period can pass this
// check and still give no source or analyte.
bool anySample(const Period& p, std::optional<qint64> minSampleID)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Demographics d WHERE ") + sampleCondition("d", minSampleID) +
                             QStringLiteral(" LIMIT 1"),
                      sampleParams(p, minSampleID));
}

// A list entry as the source column is matched against it.
QString entryKey(const QString& text)
{
    return text.trimmed().toUpper();
}

// Indexed by the number of the SourceKind, in the same order as the captions in
// ExternalTotalsCaption; the two arrays must stay in step.
const char* const SourceWords[3] = {"Clinicians", "Wards", "GP's"};

} // namespace externalstatistics

// DISTINCT works on the texts as stored, so spellings that differ in blanks or case can still
// arrive as several rows and are folded together in the loop.
QStringList ExternalSources(SourceKind kind, const Period& p)
{
    // Ordered by the column itself, so that both engines sort its letters
    // alike; the samples without a source make one empty entry, first.
    const QString col = SourceColumn(kind);
    QStringList out;
    QSet<QString> seen;
    bool empty = false;
    // The column name is written into the statement because a placeholder can stand only for a
    // value.
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT DISTINCT %1 AS Src FROM Demographics "
                                                    "WHERE RunDate >= ? AND RunDate < ? ORDER BY Src")
                                         .arg(col),
                                     {p.start(), p.end()})) {
        const QString source = r["Src"].trimmed();
        if (source.isEmpty()) {
            empty = true;
            continue;
        }
        const QString key = externalstatistics::entryKey(source);
        // The first spelling in column order is the one listed: after "Ward 3", a later "WARD 3"
        // has the same key and is dropped.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(source);
    }
    // Added after the loop, so that it comes first wherever the sort put the blank texts, and once
    // however many of them there were.
    if (empty)
        out.prepend(QString());
    return out;
}

std::optional<qint64> ExternalMinSampleID()
{
    const QString text = GetOptionSetting(QStringLiteral("EXTSTATSMINSAMPLEID"), QString()).trimmed();
    // The text is tested before CDbl converts it, so a wrongly typed option means no limit rather
    // than an error.
    if (text.isEmpty() || !IsNumeric(text))
        return std::nullopt;
    // A fraction is cut off: 12.7 becomes 12, and the samples from 13 up are counted.
    return qint64(CDbl(text));
}

ExternalBySource CountExternalBySource(SourceKind kind, const Period& p, const QStringList& sources,
                                       std::optional<qint64> minSampleID)
{
    using namespace externalstatistics;
    ExternalBySource c;
    // When no sample was run, the struct goes back with anySample false, which
    // ExternalBySourceRows turns into no rows at all, not even a total.
    c.anySample = anySample(p, minSampleID);
    if (!c.anySample)
        return c;
    // One grouped read instead of one per source and one per sample: each
    // sample with referred tests once, with its number of them.
    const QString col = SourceColumn(kind);
    QHash<QString, ExternalSourceRow> byKey;
    // EXISTS keeps the samples that have referred tests, and the inner count adds up their tests
    // without repeating the sample, as a join would. Two samples with 2 and 3 tests give Samples 2
    // and Tests 5. Only sampleCondition brings placeholders, so sampleParams covers the whole
    // statement.
    for (const db::Row& r : db::rows(
             0,
             QStringLiteral("SELECT d.%1 AS Src, COUNT(*) AS Samples, "
                            "SUM((SELECT COUNT(*) FROM ExtResults r WHERE r.SampleID = d.SampleID)) AS Tests "
                            "FROM Demographics d WHERE ")
                     .arg(col) +
                 sampleCondition("d", minSampleID) +
                 QStringLiteral(" AND EXISTS (SELECT 1 FROM ExtResults e WHERE e.SampleID = d.SampleID) "
                                "GROUP BY d.%1")
                     .arg(col),
             sampleParams(p, minSampleID))) {
        if (r["Src"].isNull())
            continue; // a missing source equals no entry, not even the empty one
        // A new key starts from a row of zeros. Groups that differ only in case or outer blanks
        // add up here: "Smith" with 2 samples and "SMITH" with 1 make 3.
        ExternalSourceRow& row = byKey[entryKey(r["Src"].toString())];
        row.samples += r["Samples"].toLongLong();
        row.tests += r["Tests"].toLongLong();
    }
    // Walks the caller's list because a QHash keeps no order. A source missing from the list is
    // not counted, and an entry listed twice would get the full figures twice, so each key should
    // occur once, as in the result of ExternalSources.
    for (const QString& entry : sources) {
        const auto it = byKey.constFind(entryKey(entry));
        // Leaving out entries without samples also keeps the division in ExternalBySourceRows away
        // from zero.
        if (it == byKey.cend() || it->samples <= 0 || it->tests <= 0)
            continue;
        c.sources.append({entry, it->samples, it->tests});
    }
    return c;
}

QList<QStringList> ExternalBySourceRows(const ExternalBySource& c)
{
    QList<QStringList> out;
    if (!c.anySample)
        return out;
    qint64 samples = 0;
    qint64 tests = 0;
    for (const ExternalSourceRow& s : c.sources) {
        // The last cell is tests per sample: 5 tests over 2 samples is 2.5, shown with two
        // decimals.
        out.append({s.source, QString::number(s.samples), QString::number(s.tests),
                    Format(double(s.tests) / double(s.samples), QStringLiteral("##.00"))});
        samples += s.samples;
        tests += s.tests;
    }
    // Four empty cells, as wide as the other rows.
    out.append(QStringList(4));
    // The ratio is taken from the sums and is not the mean of the rows: 5 tests over 2 samples and
    // 1 over 1 give 6 / 3 = 2, not 1.75.
    if (samples > 0 && tests > 0)
        out.append({QStringLiteral("Total"), QString::number(samples), QString::number(tests),
                    Format(double(tests) / double(samples), QStringLiteral(".00"))});
    else
        out.append({QStringLiteral("Total"), {}, {}, {}});
    return out;
}

ExternalByAnalyte CountExternalByAnalyte(const Period& p, std::optional<qint64> minSampleID)
{
    using namespace externalstatistics;
    ExternalByAnalyte c;
    c.anySample = anySample(p, minSampleID);
    if (!c.anySample)
        return c;
    // Maps an analyte to its position in c.analytes. The positions stay valid because entries are
    // only appended.
    QHash<QString, int> at;
    // Gives one row per referred test, counted in the loop. The order by sample number decides the
    // order of the analytes in the result.
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT r.Analyte FROM ExtResults r JOIN Demographics d ON d.SampleID = r.SampleID "
                                 "WHERE ") +
                      sampleCondition("d", minSampleID) + QStringLiteral(" ORDER BY r.SampleID, r.Analyte"),
                  sampleParams(p, minSampleID))) {
        const QString analyte = r["Analyte"].trimmed();
        const auto it = at.constFind(analyte);
        if (it != at.cend()) {
            ++c.analytes[*it].second;
            continue;
        }
        at.insert(analyte, int(c.analytes.size()));
        c.analytes.append({analyte, 1});
    }
    return c;
}

QList<QStringList> ExternalByAnalyteRows(const ExternalByAnalyte& c)
{
    QList<QStringList> out;
    if (!c.anySample)
        return out;
    qint64 total = 0;
    for (const auto& [analyte, count] : c.analytes) {
        // Added before the name is looked at: counts of 3 and 2 for named analytes and 1 without a
        // name show two rows and a total of 6.
        total += count;
        if (!analyte.isEmpty())
            out.append({analyte, QString::number(count)});
    }
    // Written even when nothing was referred; the total is then 0.
    out.append({QStringLiteral("Total"), QString::number(total)});
    return out;
}

QList<QStringList> CountExternalRequests(SourceKind kind, const Period& p)
{
    const QString col = SourceColumn(kind);
    QList<QStringList> out;
    // The left join to the definitions keeps tests that have none, and they share one row per
    // source: two undefined analytes with 2 and 3 requests show as 5 under an empty name. The
    // condition on the source drops requests without a matching sample. Sorting on IS NOT NULL
    // first puts the undefined group ahead of the named tests on either engine.
    for (const db::Row& r : db::rows(
             0,
             QStringLiteral("SELECT D.%1 AS Src, T.AnalyteName AS Analyte, COUNT(*) AS Tot "
                            "FROM ExtResults R LEFT JOIN ExternalDefinitions T ON T.AnalyteName = R.Analyte "
                            "LEFT JOIN Demographics D ON R.SampleID = D.SampleID "
                            "WHERE R.SentDate >= ? AND R.SentDate < ? AND TRIM(COALESCE(D.%1, '')) <> '' "
                            "GROUP BY T.AnalyteName, D.%1 "
                            "ORDER BY D.%1, T.AnalyteName IS NOT NULL, T.AnalyteName")
                 .arg(col),
             {p.start(), p.end()}))
        out.append({r["Src"].toString(), r["Analyte"].toString().left(50), QString::number(r["Tot"].toLongLong())});
    return out;
}

QList<QStringList> CountExternalRequestTotals(SourceKind kind, const Period& p)
{
    const QString col = SourceColumn(kind);
    // Applies to wards alone; for clinicians and GPs, a sample whose ward is "GP" still counts.
    const QString notGP = kind == SourceKind::Wards ? QStringLiteral(" AND D.Ward <> 'GP'") : QString();
    QList<QStringList> out;
    // Joins and selects as CountExternalRequests does but groups by test only, so a test requested
    // by several sources becomes one row.
    for (const db::Row& r : db::rows(
             0,
             QStringLiteral("SELECT T.AnalyteName AS Analyte, COUNT(*) AS Tot "
                            "FROM ExtResults R LEFT JOIN ExternalDefinitions T ON T.AnalyteName = R.Analyte "
                            "LEFT JOIN Demographics D ON R.SampleID = D.SampleID "
                            "WHERE R.SentDate >= ? AND R.SentDate < ? AND TRIM(COALESCE(D.%1, '')) <> ''%2 "
                            "GROUP BY T.AnalyteName ORDER BY T.AnalyteName IS NOT NULL, T.AnalyteName")
                 .arg(col, notGP),
             {p.start(), p.end()}))
        out.append({r["Analyte"].toString(), QString::number(r["Tot"].toLongLong())});
    return out;
}

QString ExternalTotalsCaption(SourceKind kind)
{
    static const char* const captions[3] = {"Total from all Clinicians", "Total from all Wards", "Total from all GPs"};
    const int i = int(kind);
    // A kind outside the array falls back to the first caption instead of reading past the end.
    return QLatin1String(captions[i >= 0 && i < 3 ? i : 0]);
}

QString ExternalExportTitle(SourceKind kind, bool totals, const Period& p)
{
    const int i = int(kind);
    const QString word = QLatin1String(externalstatistics::SourceWords[i >= 0 && i < 3 ? i : 0]);
    // A default-constructed QLocale takes the application's default locale, which decides how both
    // dates are written.
    const QLocale here;
    // Each line ends with its break: the export writes no text after the last one.
    return QStringLiteral("External Statistics\r") +
           (totals ? QStringLiteral("Total Requests from all ") : QStringLiteral("List of Requests from ")) + word +
           QStringLiteral("\rBetween ") + here.toString(p.from, QLocale::ShortFormat) + QStringLiteral(" and ") +
           here.toString(p.to, QLocale::ShortFormat) + QStringLiteral("\r");
}

} // namespace qv::statistics
