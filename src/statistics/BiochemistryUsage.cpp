/*
 * Counts samples and results per requester from Demographics and BioResults, and lays the counts
 * out as text cells. CountBiochemistryUsage fills the records that AnalyseUsage groups into
 * categories, and CountGPWorkload builds the list that GPWorkloadRows turns into rows with shares.
 * The counting functions read the database; the layout functions work only on what they are
 * handed, so the counting has to come first.
 */
#include "statistics/BiochemistryUsage.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include <QHash>
#include <algorithm>

namespace qv::statistics {

namespace biochemistryusage {

const char* const Categories[UsageCategoryCount] = {"Medical",   "Surgical",     "Paeds", "G.P.",     "Ext. Hosp",
                                                    "Maternity", "Out Patients", "Rooms", "Casualty", "Misc."};
// Rows count from 1 while the captions count from 0: row 4 takes Categories[3], "G.P.". Reordering
// the captions means changing these numbers too.
constexpr int GPRow = 4;
constexpr int OutPatientsRow = 7;
constexpr int MiscRow = 10;

// The period's samples with biochemistry results, each with its number of
// results, summed per requester: one read through the results' sample index.
const QString UsageSql = QStringLiteral(
    "SELECT d.Clinician, d.Ward, COUNT(*) AS Samples, "
    "SUM((SELECT COUNT(*) FROM BioResults r WHERE r.SampleID = d.SampleID)) AS Tests "
    "FROM Demographics d WHERE d.RunDate >= ? AND d.RunDate < ? "
    "AND EXISTS (SELECT 1 FROM BioResults e WHERE e.SampleID = d.SampleID) GROUP BY d.Clinician, d.Ward");

// A NULL GP is dropped here, a blank one in CountGPWorkload, which also merges groups whose names
// differ only in case or outer blanks.
const QString GPSql = QStringLiteral(
    "SELECT d.GP, COUNT(*) AS Samples, "
    "SUM((SELECT COUNT(*) FROM BioResults r WHERE r.SampleID = d.SampleID)) AS Tests "
    "FROM Demographics d WHERE d.RunDate >= ? AND d.RunDate < ? AND d.GP IS NOT NULL "
    "AND EXISTS (SELECT 1 FROM BioResults e WHERE e.SampleID = d.SampleID) GROUP BY d.GP");

// A share to one decimal, written as a plain number: 50 rather than 50.0.
QString plainShare(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return {};
    // Val turns the rounded text back into a number, so the outer Format has no fixed decimals to
    // pad: 1 of 2 goes from "50.0" to 50 to "50".
    return Format(Val(Format(double(part) * 100.0 / double(whole), QStringLiteral("#0.0"))));
}

QString percent(qint64 part, qint64 whole)
{
    // The whole must not be 0, which GPWorkloadRows checks before each call. The percent sign in
    // the format does the multiplying: 1 of 4 gives "25.0%".
    return Format(double(part) / double(whole), QStringLiteral("0.0%"));
}

} // namespace biochemistryusage

QString UsageCategoryCaption(int row)
{
    if (row < 1 || row > UsageCategoryCount)
        return {};
    return QLatin1String(biochemistryusage::Categories[row - 1]);
}

int UsageCategoryRow(const QString&, const QString& ward)
{
    using namespace biochemistryusage;
    const QString w = ward.trimmed().toUpper();
    // GP must be the entire ward name, while OPD may stand anywhere in it: " gp " gives row 4,
    // "Surgical OPD" row 7 and "GP Unit" row 10.
    if (w == QLatin1String("GP"))
        return GPRow;
    if (w.contains(QLatin1String("OPD")))
        return OutPatientsRow;
    return MiscRow;
}

void CountBiochemistryUsage(const Period& p, Counterbs& counts,
                            const std::function<void(int value, int maximum)>& progress)
{
    counts.Clear();
    if (progress)
        progress(0, 1);
    // The whole period in one read: over a year the server's own plan beats
    // twelve monthly reads.
    for (const db::Row& r : db::rows(0, biochemistryusage::UsageSql, {p.start(), p.end()})) {
        const QString clinician = r["Clinician"].toString();
        const QString ward = r["Ward"].toString();
        // The query has already summed the group, so a clinician and ward with 3 samples and 12
        // results pass 3 under "S" and 12 under "T".
        counts.Add(clinician, ward, QStringLiteral("S"), qint32(r["Samples"].toLongLong()));
        counts.Add(clinician, ward, QStringLiteral("T"), qint32(r["Tests"].toLongLong()));
    }
    if (progress)
        progress(1, 1);
}

UsageAnalysis AnalyseUsage(const Counterbs& counts)
{
    using namespace biochemistryusage;
    // Element 0 stays unused so that the category row indexes these arrays directly.
    qint64 samples[UsageCategoryCount + 1] = {};
    qint64 tests[UsageCategoryCount + 1] = {};
    // Kept apart from the sums so that a category whose records add up to 0 shows "0", while one
    // without a record stays blank.
    bool counted[UsageCategoryCount + 1] = {};
    for (const auto& c : counts.records()) {
        const int row = UsageCategoryRow(c->Clinician, c->Ward);
        samples[row] += c->SampleCounter;
        tests[row] += c->TestCounter;
        counted[row] = true;
    }
    UsageAnalysis a;
    // Both totals must be complete before the next loop, which divides each category by them.
    for (int row = 1; row <= UsageCategoryCount; ++row) {
        a.samples += samples[row];
        a.tests += tests[row];
    }
    if (a.samples != 0 && a.tests != 0)
        a.testsPerSample = Format(double(a.tests) / double(a.samples), QStringLiteral("0.00"));
    for (int row = 1; row <= UsageCategoryCount; ++row) {
        QStringList cells(7);
        if (counted[row]) {
            cells[0] = QString::number(samples[row]);
            cells[3] = QString::number(tests[row]);
        }
        cells[1] = plainShare(samples[row], a.samples);
        cells[4] = plainShare(tests[row], a.tests);
        if (samples[row] > 0)
            cells[6] = Format(double(tests[row]) / double(samples[row]), QStringLiteral("0.00"));
        a.rows.append(cells);
    }
    return a;
}

QList<GPWorkload> CountGPWorkload(const Period& p)
{
    QList<GPWorkload> out;
    // Maps the upper-cased name to its position in the list. The positions hold only while entries
    // are appended, so the sort has to come after the last lookup.
    QHash<QString, int> at;
    for (const db::Row& r : db::rows(0, biochemistryusage::GPSql, {p.start(), p.end()})) {
        const QString gp = r["GP"].trimmed();
        if (gp.isEmpty())
            continue;
        // Names apart only by trailing blanks are one GP.
        const QString key = gp.toUpper();
        auto it = at.constFind(key);
        if (it == at.cend()) {
            // The first spelling read is the one shown; later ones only add their counts to it.
            it = at.insert(key, int(out.size()));
            out.append({gp, 0, 0});
        }
        out[*it].samples += r["Samples"].toLongLong();
        out[*it].tests += r["Tests"].toLongLong();
    }
    std::sort(out.begin(), out.end(), [](const GPWorkload& a, const GPWorkload& b) {
        return QString::compare(a.gp, b.gp, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<QStringList> GPWorkloadRows(const QList<GPWorkload>& gps, qint64 labTests, qint64 labSamples)
{
    using namespace biochemistryusage;
    QList<QStringList> out;
    qint64 T = 0;
    qint64 S = 0;
    for (const GPWorkload& g : gps) {
        out.append({g.gp, QString::number(g.tests), QString::number(g.samples), {}, {}, {}, {}, {}});
        T += g.tests;
        S += g.samples;
    }
    // Without tests or samples there is no Totals row and the shares stay blank; past this point T
    // and S are safe to divide by.
    if (T <= 0 || S <= 0)
        return out;
    out.append({QStringLiteral("Totals"), QString::number(T), QString::number(S), {}, {}, {}, {}, {}});
    // Totals goes through the same loop, so its shares of the GPs' work come to "100.0%". With
    // totals of 120 tests and 40 samples, a GP with 30 and 10 gets "3.0", "25.0%" and "25.0%", and
    // with 240 laboratory tests "12.5%" of those.
    for (QStringList& row : out) {
        const qint64 t = row[1].toLongLong();
        const qint64 s = row[2].toLongLong();
        if (s <= 0)
            continue;
        row[3] = Format(double(t) / double(s), QStringLiteral("0.0"));
        row[4] = percent(t, T);
        row[5] = percent(s, S);
        if (labTests != 0)
            row[6] = percent(t, labTests);
        if (labSamples != 0)
            row[7] = percent(s, labSamples);
    }
    return out;
}

} // namespace qv::statistics
