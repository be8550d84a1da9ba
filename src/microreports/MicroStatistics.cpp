/*
 * Counts microbiology samples, results and requests by joining the microbiology tables to
 * Demographics, which supplies the source, the patient name and, for nearly every count, the run
 * date. The period counts take their two date bounds from one helper and bind them last, so the
 * date placeholders must stay at the end of each statement. Urine figures pass through stages: the
 * sources are listed, three grouped counts are added to those rows, and the rows become grid text
 * that can then be stripped of zero rows. Faeces and fluid counts fill plain structs, while the
 * outstanding list takes no period. Nothing is kept between calls.
 */
#include "microreports/MicroStatistics.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <QHash>
#include <cmath>

namespace qv {

namespace microstatistics {

// Indexed by the number of a UrineStatsSource, so the order here must follow that enum.
constexpr const char* SourceColumns[3] = {"Clinician", "Ward", "GP"};

// Whole days: a sample run late on the To day counts.
db::Params period(const QDate& from, const QDate& to)
{
    // The upper bound is the start of the day after To and is compared with "<". From 1 to 3 March
    // binds the starts of 1 March and 4 March, so a sample run at 23:59 on 3 March is in and one
    // at midnight on 4 March is out.
    return {from.startOfDay(), to.addDays(1).startOfDay()};
}

// A grouped count per source, added to the row of the same source as the
// database compares it; counts of sources not listed are left out.
void addCounts(QList<UrineStatsRow>& rows, const QString& sql, const db::Params& params,
               qint64 UrineStatsRow::*field)
{
    // Maps a source's comparison key to its row index, so one pass over the counts is enough.
    // Should two rows share a key, the later one takes the counts.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byKey.insert(db::boundKey(rows[i].source), i);
    for (const db::Row& r : db::rows(0, sql, params)) {
        // Both sides go through db::boundKey; comparing the raw texts could miss a source that the
        // database groups under another spelling.
        const auto it = byKey.constFind(db::boundKey(r["Source"].toString()));
        if (it != byKey.constEnd())
            rows[*it].*field += r["N"].toLongLong();
    }
}

// Calling an empty std::function throws, and CountUrineStats passes one by default, hence the
// test.
void tell(const StatsProgress& progress, int value, int maximum)
{
    if (progress)
        progress(value, maximum);
}

// Compares the grid text, not numbers: cells 1 to 3 must read exactly "0". A blank row, or one too
// short to have those cells, yields empty strings and so does not count as zero.
bool allZero(const QStringList& row)
{
    for (int c = 1; c <= 3; ++c)
        if (row.value(c) != QLatin1String("0"))
            return false;
    return true;
}

// A finding of blanks only is no finding: it is counted as empty.
QString nonEmpty(const char* column)
{
    // The column name is spliced into the statement because an identifier cannot be a bound value;
    // pass fixed names only. The alias f must be the table that holds the column.
    return QStringLiteral("SUM(CASE WHEN COALESCE(TRIM(f.%1), '') <> '' THEN 1 ELSE 0 END)").arg(QLatin1String(column));
}

// The requests of a faecal request row, its flags from the third column on in
// the order of the outstanding list's statement (cS, ToxinAB, OP, OB0 to OB2,
// Rota, Adeno, HPylori, Coli0157, ssScreen, GDH, PCR).
QString faecalDetails(const db::Row& r)
{
    QString out;
    // With every request set the text is 94 characters long, so 96 holds it without growing.
    out.reserve(96);
    out += QLatin1String("Faeces - ");
    auto word = [&](bool requested, const char* text) {
        if (requested)
            out += QLatin1String(text);
    };
    word(r[2].toBool(), "C & S ");
    word(r[3].toBool(), "C. Difficile ");
    word(r[4].toBool(), "O/P ");
    // The three occult blood flags give one phrase, however many of them are set.
    word(r[5].toBool() || r[6].toBool() || r[7].toBool(), "Occult Blood ");
    word(r[8].toBool(), "Rota ");
    word(r[9].toBool(), "Adeno ");
    word(r[10].toBool(), "H.Pylori ");
    word(r[11].toBool(), "Coli 0157 ");
    word(r[12].toBool(), "S/S Screen ");
    word(r[13].toBool(), "GDH ");
    word(r[14].toBool(), "PCR ");
    return out;
}

// The requests of a urine request row: CS, Pregnancy and RedSub from the third column on.
QString urineDetails(const db::Row& r)
{
    // Reads by position like faecalDetails: 0 and 1 are the sample number and patient name, so the
    // flags start at 2. A request with no flag set still gives the "Urine - " prefix.
    QString out = QStringLiteral("Urine - ");
    if (r[2].toBool())
        out += QStringLiteral("C & S ");
    if (r[3].toBool())
        out += QStringLiteral("Pregnancy ");
    if (r[4].toBool())
        out += QStringLiteral("Red Sub");
    return out;
}

} // namespace microstatistics

QString UrineStatsColumn(UrineStatsSource source)
{
    // A number outside 0 to 2 falls back to Clinician. The result is spliced into SQL, so it must
    // only ever be one of the fixed column names.
    const int i = int(source);
    return QLatin1String(microstatistics::SourceColumns[i >= 0 && i < 3 ? i : 0]);
}

// Counts joined rows by the run date in Demographics; a sample without a Demographics row is not
// counted. The site is bound before the two dates, in placeholder order.
qint64 CountUrineSamples(const QDate& from, const QDate& to)
{
    return db::scalar(0,
                      QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails m JOIN Demographics d ON d.SampleID = m.SampleID "
                                     "WHERE m.Site = ? AND d.RunDate >= ? AND d.RunDate < ?"),
                      db::Params{QStringLiteral("Urine")} + microstatistics::period(from, to))
        .toLongLong();
}

// Lists the sources first, with zero counts, then lets addCounts fill one field per pass. A source
// with no work of a kind therefore still has its row, showing 0.
QList<UrineStatsRow> CountUrineStats(UrineStatsSource source, const QDate& from, const QDate& to,
                                     const StatsProgress& progress)
{
    const QString col = QStringLiteral("d.") + UrineStatsColumn(source);
    const db::Params p = microstatistics::period(from, to);
    QList<UrineStatsRow> rows;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT DISTINCT %1 AS Source FROM Demographics d "
                                                    "WHERE d.RunDate >= ? AND d.RunDate < ? AND COALESCE(TRIM(%1), '') <> '' "
                                                    "ORDER BY %1")
                                         .arg(col),
                                     p))
        rows.append({r["Source"].toString(), 0, 0, 0});
    // Without sources the three counts are skipped, and progress is not told anything.
    if (rows.isEmpty())
        return rows;
    // Appended to the three counting statements after their own column has been filled in. It
    // drops blank sources as the source list does and groups by the same column.
    const QString grouped = QStringLiteral(" AND COALESCE(TRIM(%1), '') <> '' GROUP BY %1").arg(col);
    microstatistics::tell(progress, 0, 3);
    // Goes by the run date of the sensitivity, whereas the source list goes by that of the sample.
    // DISTINCT is needed because a sample has a row per sensitivity: one with eight of them counts
    // as 1.
    microstatistics::addCounts(
        rows,
        QStringLiteral("SELECT %1 AS Source, COUNT(DISTINCT s.SampleID) AS N FROM Sensitivities s "
                       "JOIN MicroSiteDetails m ON m.SampleID = s.SampleID JOIN Demographics d ON d.SampleID = s.SampleID "
                       "WHERE m.Site = ? AND s.RunDate >= ? AND s.RunDate < ?")
                .arg(col) +
            grouped,
        db::Params{QStringLiteral("Urine")} + p, &UrineStatsRow::cultures);
    microstatistics::tell(progress, 1, 3);
    microstatistics::addCounts(rows,
                               QStringLiteral("SELECT %1 AS Source, COUNT(*) AS N FROM Urine u "
                                              "JOIN Demographics d ON d.SampleID = u.SampleID "
                                              "WHERE COALESCE(TRIM(u.Pregnancy), '') <> '' AND d.RunDate >= ? AND d.RunDate < ?")
                                       .arg(col) +
                                   grouped,
                               p, &UrineStatsRow::pregnancy);
    microstatistics::tell(progress, 2, 3);
    // The test name takes the first placeholder, so it is put in front of the period.
    microstatistics::addCounts(rows,
                               QStringLiteral("SELECT %1 AS Source, COUNT(*) AS N FROM GenericResults g "
                                              "JOIN Demographics d ON d.SampleID = g.SampleID "
                                              "WHERE g.TestName = ? AND d.RunDate >= ? AND d.RunDate < ?")
                                       .arg(col) +
                                   grouped,
                               db::Params{QStringLiteral("RedSub")} + p, &UrineStatsRow::redSub);
    microstatistics::tell(progress, 3, 3);
    return rows;
}

QList<QStringList> UrineStatsGridRows(const QList<UrineStatsRow>& rows)
{
    // Keeps the grid at one row below its heading; the cells are empty rather than "0", so
    // RemoveBlankRows leaves this row alone.
    if (rows.isEmpty())
        return {QStringList{QString(), QString(), QString(), QString()}};
    UrineStatsRow total{QStringLiteral("Total of Below")};
    QList<QStringList> out;
    for (const UrineStatsRow& r : rows) {
        total.cultures += r.cultures;
        total.pregnancy += r.pregnancy;
        total.redSub += r.redSub;
        out.append({r.source, QString::number(r.cultures), QString::number(r.pregnancy), QString::number(r.redSub)});
    }
    // Put in front only after the loop, when the sums are known. Sources with 2 and 3 cultures
    // give a first row of "Total of Below" with 5.
    out.prepend({total.source, QString::number(total.cultures), QString::number(total.pregnancy),
                 QString::number(total.redSub)});
    return out;
}

QList<QStringList> RemoveBlankRows(const QList<QStringList>& rows)
{
    QList<QStringList> out = rows;
    // Runs from the end because removeAt shifts the later rows down; going forward would skip the
    // row after each one removed.
    for (qsizetype i = out.size() - 1; i >= 0; --i)
        if (microstatistics::allZero(out[i]))
            out.removeAt(i);
    // Applies only when rows were given and all of them went; an empty input stays empty.
    if (out.isEmpty() && !rows.isEmpty())
        out.append(QStringList{QString(), QString(), QString(), QString()});
    return out;
}

QString UrineStatsPeriodLine(const QDate& from, const QDate& to)
{
    return Format(from, QStringLiteral("dd/mmmm/yyyy")) + QStringLiteral(" to ") + Format(to, QStringLiteral("dd/mmmm/yyyy"));
}

QString UrineStatsPrintedSource(const QString& source)
{
    // The last argument makes it cut as well as pad: a 35-character name loses its last 6, so the
    // columns that follow stay aligned.
    return source.leftJustified(29, QLatin1Char(' '), true);
}

// Takes three reads: one pass over Faeces for the per-column counts, then Red Sub and cultured
// samples, which depend on other tables.
FaecesTotals CountFaecesTotals(const QDate& from, const QDate& to)
{
    using microstatistics::nonEmpty;
    const db::Params p = microstatistics::period(from, to);
    FaecesTotals t;
    // The nine expressions go in through a single arg call, matched to %1 to %9 by position; keep
    // their order in step with the aliases, from which the fields are read.
    const QList<db::Row> faeces = db::rows(
        0, QStringLiteral("SELECT COUNT(*) AS Total, %1 AS OB0, %2 AS OB1, %3 AS OB2, %4 AS CDiff, "
                          "SUM(CASE WHEN COALESCE(TRIM(f.OP0), '') <> '' OR COALESCE(TRIM(f.OP1), '') <> '' "
                          "OR COALESCE(TRIM(f.OP2), '') <> '' THEN 1 ELSE 0 END) AS OvaParasites, "
                          "%5 AS Rota, %6 AS Adeno, %7 AS Crypto, %8 AS Giardia, %9 AS HPylori "
                          "FROM Faeces f JOIN Demographics d ON d.SampleID = f.SampleID "
                          "WHERE d.RunDate >= ? AND d.RunDate < ?")
               .arg(nonEmpty("OB0"), nonEmpty("OB1"), nonEmpty("OB2"), nonEmpty("ToxinAB"), nonEmpty("Rota"),
                    nonEmpty("Adeno"), nonEmpty("Cryptosporidium"), nonEmpty("GiardiaLambila"), nonEmpty("HPylori")),
        p);
    if (!faeces.isEmpty()) {
        const db::Row& r = faeces.first();
        t.total = r["Total"].toLongLong();
        for (int i = 0; i < 3; ++i)
            t.occultBlood[i] = r[QStringLiteral("OB%1").arg(i)].toLongLong();
        t.cDiff = r["CDiff"].toLongLong();
        t.ovaParasites = r["OvaParasites"].toLongLong();
        t.rota = r["Rota"].toLongLong();
        t.adeno = r["Adeno"].toLongLong();
        t.crypto = r["Crypto"].toLongLong();
        t.giardia = r["Giardia"].toLongLong();
        t.hPylori = r["HPylori"].toLongLong();
    }
    // Not joined to Faeces: it counts RedSub results of any sample run in the period, the same
    // results that CountUrineStats splits by source.
    t.redSub = db::scalar(0,
                          QStringLiteral("SELECT COUNT(*) FROM GenericResults g JOIN Demographics d ON d.SampleID = g.SampleID "
                                         "WHERE g.TestName = ? AND d.RunDate >= ? AND d.RunDate < ?"),
                          db::Params{QStringLiteral("RedSub")} + p)
                   .toLongLong();
    // EXISTS only asks whether there is an isolate, so a faeces row whose sample has three
    // isolates adds 1; a join to Isolates would add 3.
    t.cultured = db::scalar(0,
                            QStringLiteral("SELECT COUNT(*) FROM Demographics d JOIN Faeces f ON f.SampleID = d.SampleID "
                                           "WHERE d.RunDate >= ? AND d.RunDate < ? "
                                           "AND EXISTS (SELECT 1 FROM Isolates i WHERE i.SampleID = d.SampleID)"),
                            p)
                     .toLongLong();
    return t;
}

FluidStats CountFluidStats(const QDate& from, const QDate& to)
{
    FluidStats s;
    struct Target {
        const char* test;
        const char* result;
        qint64 FluidStats::*field;
    };
    // Ties a test and result text to the field that receives the count. A new test also needs a
    // placeholder and a bound name in the statement below.
    const Target targets[6] = {{"FungalElements", "Seen", &FluidStats::fungalSeen},
                               {"FungalElements", "Not Seen", &FluidStats::fungalNotSeen},
                               {"PneumococcalAT", "Positive", &FluidStats::pneumococcalPositive},
                               {"PneumococcalAT", "Negative", &FluidStats::pneumococcalNegative},
                               {"LegionellaAT", "Positive", &FluidStats::legionellaPositive},
                               {"LegionellaAT", "Negative", &FluidStats::legionellaNegative}};
    const QList<db::Row> counts = db::rows(
        0, QStringLiteral("SELECT g.TestName, g.Result, COUNT(*) AS N FROM GenericResults g "
                          "JOIN Demographics d ON d.SampleID = g.SampleID "
                          "WHERE g.TestName IN (?, ?, ?) AND d.RunDate >= ? AND d.RunDate < ? "
                          "GROUP BY g.TestName, g.Result"),
        db::Params{QStringLiteral("FungalElements"), QStringLiteral("PneumococcalAT"), QStringLiteral("LegionellaAT")} +
            microstatistics::period(from, to));
    // A result outside the six pairs matches no target and is left out. Counts are added rather
    // than assigned, so several groups with the same key sum up.
    for (const db::Row& r : counts) {
        for (const Target& t : targets) {
            if (db::boundKey(r["TestName"].toString()) == db::boundKey(QLatin1String(t.test)) &&
                db::boundKey(r["Result"].toString()) == db::boundKey(QLatin1String(t.result)))
                s.*t.field += r["N"].toLongLong();
        }
    }
    return s;
}

QList<OutstandingMicroRow> OutstandingMicroRequests()
{
    // Rounded, not truncated, so a value held a hair below a whole number does not shift the
    // sample numbers by one.
    const qint64 offset = qint64(std::llround(MICROOFFSET()));
    // Filled by two reads in turn, so urine requests follow the faecal ones; a sample with both
    // kinds appears twice. The LEFT JOINs keep requests that have no Demographics row.
    QList<OutstandingMicroRow> out;
    // The columns by their place in each statement.
    db::forEach(db::Cnxn(0),
                QStringLiteral("SELECT f.SampleID, d.PatName, f.cS, f.ToxinAB, f.OP, f.OB0, f.OB1, f.OB2, f.Rota, f.Adeno, "
                               "f.HPylori, f.Coli0157, f.ssScreen, f.GDH, f.PCR FROM FaecalRequests f "
                               "LEFT JOIN Demographics d ON d.SampleID = f.SampleID ORDER BY f.SampleID"),
                {}, [&](const db::Row& r) {
                    // With an offset of 1000, stored sample 1042 is listed as 42.
                    out.append({r[0].toLongLong() - offset, r[1].toString(), microstatistics::faecalDetails(r)});
                    return true;
                });
    db::forEach(db::Cnxn(0),
                QStringLiteral("SELECT u.SampleID, d.PatName, u.CS, u.Pregnancy, u.RedSub FROM UrineRequests u "
                               "LEFT JOIN Demographics d ON d.SampleID = u.SampleID ORDER BY u.SampleID"),
                {}, [&](const db::Row& r) {
                    out.append({r[0].toLongLong() - offset, r[1].toString(), microstatistics::urineDetails(r)});
                    return true;
                });
    return out;
}

} // namespace qv
