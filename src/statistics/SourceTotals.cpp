/*
 * Counts samples and tests per requesting source from Demographics and the result tables, and
 * turns the counts into text rows for the totals grids. Each Count function runs its SQL and fills
 * a plain struct; the matching Rows function only formats that struct, so the count has to come
 * first. Department and haematology counts ask the database for one source grouping per month and
 * merge the months through addUp, while the coagulation count reads one row per sample and gathers
 * them in memory. No counts are kept between calls; the one global read is HospName, which decides
 * the first hospital of the list.
 */
#include "statistics/SourceTotals.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "statistics/Counters.h"
#include <QHash>
#include <stdexcept>

namespace qv::statistics {

namespace sourcetotals {

// Both names are spliced into SQL text, where a placeholder cannot stand for a column or table, so
// they have to remain constants of the program and never come from input.
struct KindNames {
    const char* column;
    const char* table;
};
// Indexed by the numeric value of SourceKind, so the entries must stay in the order Clinicians =
// 0, Wards = 1, GPs = 2.
constexpr KindNames Kinds[3] = {{"Clinician", "Clinicians"}, {"Ward", "Wards"}, {"GP", "GPs"}};

// The department words of the totals screens and their result tables.
struct DeptTable {
    const char* word;
    const char* table;
};
constexpr DeptTable TotalsTables[4] = {
    {"Bio", "BioResults"}, {"Coag", "CoagResults"}, {"End", "EndResults"}, {"Imm", "ImmResults"}};

const KindNames& names(SourceKind kind)
{
    // A value outside 0 to 2, possible through a cast from a button index, falls back to the
    // clinicians' entry instead of reading past the array.
    const int i = int(kind);
    return Kinds[i >= 0 && i < 3 ? i : 0];
}

// The texts of the kind's list at the hospital named, as a sub-select taking
// the hospital's text as its one value.
QString sourcesOfHospital(SourceKind kind)
{
    // The one placeholder is left for the caller to bind, and its place among the parameters
    // depends on where the caller splices this text in. Both counting queries put it inside an IN
    // ahead of their other conditions, so the hospital is their first value.
    return QStringLiteral("SELECT s.Text FROM %1 s JOIN Lists l ON s.HospitalCode = l.Code "
                          "WHERE l.ListType = 'HO' AND l.Text = ?")
        .arg(QLatin1String(names(kind).table));
}

// Adds a month's counts to the rows: a source already listed gets them added,
// a new one is appended. A source is found as the month's grouping compared
// it, so "Dr Ahern" in January and "DR AHERN" in February stay one row.
void addUp(QList<SourceCount>& rows, const QString& source, qint64 samples, qint64 tests)
{
    // The row keeps the spelling of the month that first brought the source; only the keys are
    // compared. New sources go to the end, so the list stays in order of first appearance as long
    // as the months are fed in date order.
    const QString key = db::boundKey(source);
    for (SourceCount& r : rows) {
        if (db::boundKey(r.source) == key) {
            r.samples += samples;
            r.tests += tests;
            return;
        }
    }
    rows.append({source, samples, tests});
}

// A zero denominator gives an empty cell, not a zero. The division is done in double, so 5 tests
// over 2 samples hands 2.5 to Format and not 2.
QString ratio(qint64 num, qint64 den, const QString& pattern)
{
    return den == 0 ? QString() : Format(double(num) / double(den), pattern);
}

// Percentage of the whole, empty when the whole is zero: 25 of 200 is formatted from 12.5.
QString share(qint64 part, qint64 whole)
{
    return whole == 0 ? QString() : Format(double(part) * 100.0 / double(whole), QStringLiteral("0.00"));
}

// Progress may be left out by the caller, and calling an empty std::function throws, hence the
// test.
void tell(const Progress& progress, int value, int maximum)
{
    if (progress)
        progress(value, maximum);
}

} // namespace sourcetotals

QString SourceColumn(SourceKind kind)
{
    return QLatin1String(sourcetotals::names(kind).column);
}

QString SourceTable(SourceKind kind)
{
    return QLatin1String(sourcetotals::names(kind).table);
}

QStringList Hospitals()
{
    QStringList out;
    // Compared trimmed and in upper case, so the working site is found however the list writes it.
    // An empty site name is ruled out below, or a blank list entry would match it and be moved to
    // the front.
    const QString site = HospName[0].trimmed().toUpper();
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'HO' "
                                                       "ORDER BY COALESCE(ListOrder, 0), Code"))) {
        const QString text = r["Text"].trimmed();
        if (!site.isEmpty() && text.toUpper() == site)
            out.prepend(text);
        else
            out.append(text);
    }
    return out;
}

QStringList SourceNames(SourceKind kind, const QString& hospital)
{
    QStringList out;
    // The hospital's sub-select is wrapped as a derived table so that DISTINCT, the null test and
    // the ordering apply to its texts alone. The texts are returned untrimmed, unlike those of
    // SourceNamesInListOrder.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Text FROM (") +
                                            sourcetotals::sourcesOfHospital(kind) +
                                            QStringLiteral(") x WHERE Text IS NOT NULL ORDER BY Text"),
                                     {hospital}))
        out.append(r["Text"].toString());
    return out;
}

QStringList SourceNamesInListOrder(SourceKind kind, const QString& hospital)
{
    // Only GPs are sorted by ListOrder, a missing one counting as 0 and ties falling back to the
    // code; clinicians and wards come in code order.
    const QString order = kind == SourceKind::GPs ? QStringLiteral("COALESCE(s.ListOrder, 0), s.Code")
                                                  : QStringLiteral("s.Code");
    QStringList out;
    for (const db::Row& r : db::rows(0, sourcetotals::sourcesOfHospital(kind) + QStringLiteral(" ORDER BY ") + order,
                                     {hospital})) {
        const QString text = r["Text"].trimmed();
        // Duplicates are dropped here and not in the SQL because two texts may become equal only
        // after trimming. The comparison is exact, so "Ward 1" and "WARD 1" both stay, and the
        // first one met fixes the position.
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
    }
    return out;
}

// The match is exact, case included: "Bio" finds its table, "bio" finds none.
std::optional<QString> TotalsResultTable(const QString& totDept)
{
    for (const auto& d : sourcetotals::TotalsTables) {
        if (totDept == QLatin1String(d.word))
            return QString::fromLatin1(d.table);
    }
    return std::nullopt;
}

DepartmentTotals CountDepartmentTotals(const QString& totDept, SourceKind kind, const QString& hospital,
                                       const Period& p, const Progress& progress)
{
    // The word is resolved before anything else because the table name goes into the SQL text; an
    // unknown word raises before any query runs or progress is told.
    const std::optional<QString> table = TotalsResultTable(totDept);
    if (!table)
        throw std::runtime_error("No result table for the department \"" + totDept.toStdString() + "\"");
    DepartmentTotals t;
    const QList<Period> chunks = MonthChunks(p);
    // One step for the start and one per chunk: three months report 1, 2, 3 and 4 of 4.
    const int maximum = int(chunks.size()) + 1;
    int value = 1;
    sourcetotals::tell(progress, value, maximum);
    const QString col = SourceColumn(kind);
    // Each sample with results counts once and adds its number of results: a
    // count per sample through the results' sample index, rather than a join of
    // every result and a sort of the month's samples to count them distinct.
    const QString sql =
        QStringLiteral("SELECT d.%1 AS Src, SUM((SELECT COUNT(*) FROM %2 r WHERE r.SampleID = d.SampleID)) AS TotTests, "
                       "COUNT(*) AS TotSamples FROM Demographics d WHERE d.%1 IN (")
            .arg(col, *table) +
        sourcetotals::sourcesOfHospital(kind) +
        QStringLiteral(") AND d.RunDate >= ? AND d.RunDate < ? AND d.Hospital = ? "
                       "AND EXISTS (SELECT 1 FROM %2 e WHERE e.SampleID = d.SampleID) "
                       "GROUP BY d.%1 ORDER BY MIN(d.RunDate), MIN(d.SampleID)")
            .arg(col, *table);
    for (const Period& chunk : chunks) {
        sourcetotals::tell(progress, ++value, maximum);
        // The values follow the order of the placeholders: the hospital for the source list, the
        // chunk's bounds, then the hospital again for the sample itself. The haematology query has
        // its hospital test before the dates, so the two lists are not interchangeable.
        for (const db::Row& r : db::rows(0, sql, {hospital, chunk.start(), chunk.end(), hospital}))
            sourcetotals::addUp(t.sources, r["Src"].toString(), r["TotSamples"].toLongLong(),
                                r["TotTests"].toLongLong());
    }
    // Read over the whole period in one go, because distinct counts of single months cannot be
    // added: a sample with results in two months would count twice. This goes by the results'
    // RunTime and covers every hospital and source, so the sources above need not add up to it.
    const QList<db::Row> dept =
        db::rows(0, QStringLiteral("SELECT COUNT(DISTINCT SampleID) AS Samples, COUNT(*) AS Tests FROM %1 "
                                   "WHERE RunTime >= ? AND RunTime < ?")
                        .arg(*table),
                 {p.start(), p.end()});
    if (!dept.isEmpty()) {
        t.deptSamples = dept.first()["Samples"].toLongLong();
        t.deptTests = dept.first()["Tests"].toLongLong();
    }
    return t;
}

// Six cells a row: source, samples, share of the department's samples, tests, share of its tests,
// tests per sample. With 40 samples and 100 tests in a department of 200 and 400, the shares are
// 20 and 25 percent and the last cell is formatted from 2.5.
QList<QStringList> DepartmentTotalsRows(const DepartmentTotals& t)
{
    using namespace sourcetotals;
    QList<QStringList> out;
    qint64 samples = 0;
    qint64 tests = 0;
    for (const SourceCount& s : t.sources) {
        const QString ts = s.samples > 0 && s.tests > 0 ? ratio(s.tests, s.samples, QStringLiteral("##.00")) : QString();
        out.append({s.source, QString::number(s.samples), share(s.samples, t.deptSamples), QString::number(s.tests),
                    share(s.tests, t.deptTests), ts});
        samples += s.samples;
        tests += s.tests;
    }
    // Six empty cells and not an empty list, so the spacer row is as wide as the others.
    out.append(QStringList(6));
    if (samples != 0 && tests != 0)
        out.append({QStringLiteral("Sub Total"), QString::number(samples), share(samples, t.deptSamples),
                    QString::number(tests), share(tests, t.deptTests), ratio(tests, samples, QStringLiteral(".00"))});
    else
        out.append({QStringLiteral("Sub Total"), {}, {}, {}, {}, {}});
    out.append(QStringList(6));
    // One non-zero count is enough to show the numbers here, whereas the sub total needs both;
    // ratio leaves the last cell empty when there are no samples.
    if (t.deptSamples + t.deptTests != 0)
        out.append({QStringLiteral("Total"), QString::number(t.deptSamples), {}, QString::number(t.deptTests), {},
                    ratio(t.deptTests, t.deptSamples, QStringLiteral(".00"))});
    else
        out.append({QStringLiteral("Total"), {}, {}, {}, {}, {}});
    return out;
}

// The nine sums are independent: one haematology row can add to several of them, so together they
// do not give a number of samples. A blood or reticulocyte count is taken as present when its text
// is neither null nor blank, the other tests when their flag is 1.
HaemRequestTotals CountHaemRequests(const Period& p)
{
    // One count on the working connection: no work table that another
    // workstation's count could fill at the same time.
    const QList<db::Row> r = db::rows(
        0,
        QStringLiteral("SELECT SUM(CASE WHEN COALESCE(TRIM(WBC), '') <> '' THEN 1 ELSE 0 END) AS TotWBC, "
                       "SUM(CASE WHEN cESR = 1 THEN 1 ELSE 0 END) AS TotESR, "
                       "SUM(CASE WHEN cMonospot = 1 THEN 1 ELSE 0 END) AS TotMonoSpot, "
                       "SUM(CASE WHEN COALESCE(TRIM(RetP), '') <> '' THEN 1 ELSE 0 END) AS TotRetP, "
                       "SUM(CASE WHEN cMalaria = 1 THEN 1 ELSE 0 END) AS TotMalaria, "
                       "SUM(CASE WHEN cSickledex = 1 THEN 1 ELSE 0 END) AS TotSickledex, "
                       "SUM(CASE WHEN cAsot = 1 THEN 1 ELSE 0 END) AS TotASOT, "
                       "SUM(CASE WHEN cRA = 1 THEN 1 ELSE 0 END) AS TotRA, "
                       "SUM(CASE WHEN cFilm = 1 THEN 1 ELSE 0 END) AS TotFilm "
                       "FROM HaemResults WHERE RunDateTime >= ? AND RunDateTime < ?"),
        {p.start(), p.end()});
    HaemRequestTotals t;
    // Without a row the struct's own zeros are the answer.
    if (r.isEmpty())
        return t;
    const db::Row& x = r.first();
    t.fbc = x["TotWBC"].toLongLong();
    t.esr = x["TotESR"].toLongLong();
    t.monospot = x["TotMonoSpot"].toLongLong();
    t.retics = x["TotRetP"].toLongLong();
    t.malaria = x["TotMalaria"].toLongLong();
    t.sickle = x["TotSickledex"].toLongLong();
    t.asot = x["TotASOT"].toLongLong();
    t.ra = x["TotRA"].toLongLong();
    t.film = x["TotFilm"].toLongLong();
    return t;
}

HaemTotals CountHaemTotals(SourceKind kind, const QString& hospital, const Period& p, const Progress& progress)
{
    HaemTotals t;
    const QList<Period> chunks = MonthChunks(p);
    // The chunks plus three, with the first report already at 2: for three months the steps told
    // are 2, then 3, 4 and 5, then 6 of 6.
    const int maximum = int(chunks.size()) + 3;
    int value = 1;
    sourcetotals::tell(progress, ++value, maximum);
    t.requests = CountHaemRequests(p);
    const QString col = SourceColumn(kind);
    // A sample has at most one haematology row: the samples with one are counted.
    const QString sql = QStringLiteral("SELECT d.%1 AS Src, COUNT(*) AS Tot FROM Demographics d WHERE d.%1 IN (")
                            .arg(col) +
                        sourcetotals::sourcesOfHospital(kind) +
                        QStringLiteral(") AND d.Hospital = ? AND d.RunDate >= ? AND d.RunDate < ? "
                                       "AND EXISTS (SELECT 1 FROM HaemResults r WHERE r.SampleID = d.SampleID) "
                                       "GROUP BY d.%1 ORDER BY MIN(d.RunDate), MIN(d.SampleID)")
                            .arg(col);
    for (const Period& chunk : chunks) {
        sourcetotals::tell(progress, ++value, maximum);
        for (const db::Row& r : db::rows(0, sql, {hospital, hospital, chunk.start(), chunk.end()})) {
            const qint64 tot = r["Tot"].toLongLong();
            t.total += tot;
            // Only samples are counted for haematology, so the tests stay 0 and HaemTotalsRows
            // does not show them.
            sourcetotals::addUp(t.sources, r["Src"].toString(), tot, 0);
        }
    }
    sourcetotals::tell(progress, ++value, maximum);
    // The source is not tested here, so samples whose source is blank or not on the hospital's
    // list are included and this figure can exceed the total. The join counts rows, which equals
    // samples only while each has at most one haematology row.
    t.hospitalSamples =
        db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Demographics d JOIN HaemResults r ON r.SampleID = d.SampleID "
                                     "WHERE d.Hospital = ? AND d.RunDate >= ? AND d.RunDate < ?"),
                   {hospital, p.start(), p.end()})
            .toLongLong();
    return t;
}

// The last row shows the total gathered during the count; the requests and the hospital's samples
// are not part of these rows.
QList<QStringList> HaemTotalsRows(const HaemTotals& t)
{
    QList<QStringList> out;
    for (const SourceCount& s : t.sources)
        out.append({s.source, QString::number(s.samples)});
    out.append({QStringLiteral("Total"), QString::number(t.total)});
    return out;
}

CoagSourceTotals CountCoagSourceTotals(SourceKind kind, const Period& p, const Progress& progress)
{
    CoagSourceTotals t;
    // A sample's tests in the same read as the sample: its results run at the
    // sample's run time whose code is defined; a code defined per age band has
    // several definition rows but is one test.
    const QString col = SourceColumn(kind);
    // One row per sample, with neither a hospital nor a source list to limit it. The sample
    // qualifies by having any coagulation result, so its Tests may be 0 when none was run at its
    // run time under a defined code.
    const QList<db::Row> samples = db::rows(
        0,
        QStringLiteral("SELECT d.SampleID, d.RunDate, d.%1 AS Src, "
                       "(SELECT COUNT(*) FROM CoagResults r WHERE r.SampleID = d.SampleID AND r.RunDate = d.RunDate "
                       "AND EXISTS (SELECT 1 FROM CoagTestDefinitions c WHERE c.Code = r.Code)) AS Tests "
                       "FROM Demographics d WHERE d.RunDate >= ? AND d.RunDate < ? "
                       "AND EXISTS (SELECT 1 FROM CoagResults r WHERE r.SampleID = d.SampleID) "
                       "ORDER BY d.RunDate, d.SampleID")
            .arg(col),
        {p.start(), p.end()});
    // Taken before samples without a source are skipped, because CoagSourceTotalsRows uses it to
    // tell an empty period from one with no usable source. When it is 0 the department totals stay
    // 0 and progress is never told.
    t.samplesCounted = samples.size();
    if (samples.isEmpty())
        return t;
    Counters counters;
    QHash<QString, std::shared_ptr<Counter>> byName;
    for (const db::Row& r : samples) {
        if (r["RunDate"].isNull())
            continue;
        // Trimming brings padded names together, but case still separates them, unlike in addUp:
        // "Dr Ahern" and "DR AHERN" get a row each.
        const QString source = r["Src"].trimmed();
        if (source.isEmpty())
            continue;
        // A new source yields a null pointer, filled just below. The same counter is then held by
        // the hash, for finding it, and by counters, for listing it, so the additions made here
        // show up in the records. The reference must not outlive the next insertion into the hash.
        std::shared_ptr<Counter>& c = byName[source];
        if (!c) {
            c = std::make_shared<Counter>();
            c->Name = source;
            counters.Add(c);
        }
        ++c->SampleCount;
        c->testCount += r["Tests"].toInt();
    }
    for (const auto& c : counters.records())
        t.sources.append({c->Name, c->SampleCount, c->testCount});
    sourcetotals::tell(progress, 25, 100);
    // The department's figures go by the RunDate of the results and not of the samples, and they
    // include samples left out above for lack of a source. Samples count whatever their codes;
    // tests only when the code is defined.
    t.deptSamples = db::scalar(0, QStringLiteral("SELECT COUNT(DISTINCT SampleID) FROM CoagResults "
                                                 "WHERE RunDate >= ? AND RunDate < ?"),
                               {p.start(), p.end()})
                        .toLongLong();
    sourcetotals::tell(progress, 50, 100);
    t.deptTests = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM CoagResults r WHERE r.RunDate >= ? AND r.RunDate < ? "
                                               "AND EXISTS (SELECT 1 FROM CoagTestDefinitions c WHERE c.Code = r.Code)"),
                             {p.start(), p.end()})
                      .toLongLong();
    sourcetotals::tell(progress, 100, 100);
    return t;
}

QList<QStringList> CoagSourceTotalsRows(const CoagSourceTotals& t)
{
    QList<QStringList> out;
    // A period without coagulation samples gives no rows at all, not even the closing totals.
    if (t.samplesCounted == 0)
        return out;
    qint64 samples = 0;
    qint64 tests = 0;
    for (const SourceCount& s : t.sources) {
        out.append({s.source, QString::number(s.samples), QString::number(s.tests),
                    sourcetotals::ratio(s.tests, s.samples, QStringLiteral("##.00"))});
        samples += s.samples;
        tests += s.tests;
    }
    out.append(QStringList(4));
    if (samples > 0 && tests > 0)
        out.append({QStringLiteral("Total above"), QString::number(samples), QString::number(tests),
                    sourcetotals::ratio(tests, samples, QStringLiteral(".00"))});
    else
        out.append({QStringLiteral("Total above"), {}, {}, {}});
    out.append(QStringList(4));
    // Each figure stands in the column it belongs to, samples second and tests third, and both are
    // shown even when 0.
    out.append({QStringLiteral("Total Samples"), QString::number(t.deptSamples), {}, {}});
    out.append({QStringLiteral("Total Tests"), {}, QString::number(t.deptTests), {}});
    return out;
}

} // namespace qv::statistics
