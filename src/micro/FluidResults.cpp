/*
 * Stores named text results for a sample, orders chemistry for it under a second sample number,
 * and maintains the list of fluid sites with a count of samples per site. Results can be written
 * outright, or through edits that carry the value loaded, in which case a row changed since is
 * refused. For the chemistry order, the typed number is first checked and the two samples'
 * patients compared; PlaceInHouseOrder then writes requests, demographics and log together, and
 * InHouseResults reads back what was reported. The order boxes are tied together by index across
 * the long names, the flag columns and the tests array.
 */
#include "micro/FluidResults.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "db/GuardedWrite.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/BIEResults.h"
#include "results/basBiochemistry.h"

namespace qv::micro {

// A row whose Result is null is left out, so a caller cannot tell it from a missing row.
// SaveChangedGenericResults allows for this when it adds a result.
QHash<QString, QString> LoadGenericResults(qint64 stored)
{
    QHash<QString, QString> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? "
                                                       "AND Result IS NOT NULL"),
                                     {stored}))
        out.insert(r[0].toString(), r[1].toString());
    return out;
}

// Writes without looking at what is stored, so the last save wins. SaveChangedGenericResults is
// the variant that compares with the value loaded. A result of spaces counts as empty and deletes
// the row.
void SaveGenericResult(qint64 stored, const QString& testName, const QString& result, const QString& user)
{
    if (result.trimmed().isEmpty()) {
        db::exec(0, QStringLiteral("DELETE FROM GenericResults WHERE SampleID = ? AND TestName = ?"), {stored, testName});
        return;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("GenericResults"), {QStringLiteral("SampleID"), QStringLiteral("TestName")},
               {{QStringLiteral("SampleID"), stored},
                {QStringLiteral("TestName"), testName},
                {QStringLiteral("Result"), result},
                {QStringLiteral("UserName"), user}});
}

void SaveGenericResults(qint64 stored, const QList<QPair<QString, QString>>& results, const QString& user)
{
    // One transaction covers the whole list, so a failure part way leaves none of the results
    // saved.
    db::Transaction t;
    for (const auto& [name, result] : results)
        SaveGenericResult(stored, name, result, user);
    t.commit();
}

// Reads the current rows under the dialect's row lock and compares each with the value loaded. It
// writes nothing and ignores the edits' `now` field. The lock is useful only while a transaction
// is open, so the caller must have begun one and do its own writes before ending it.
void CheckGenericResultsAsRead(qint64 stored, const QList<GenericResultEdit>& shown)
{
    if (shown.isEmpty())
        return;
    db::Connection& c = db::Cnxn(0);
    // The sample number comes first and the names follow, matching the order of the placeholders
    // in the statement.
    db::Params params{stored};
    for (const GenericResultEdit& e : shown)
        params << e.testName;
    // Names are trimmed and lower-cased on both sides, so a row returned as "RSV " still pairs
    // with an edit for "rsv".
    QHash<QString, QString> now;
    for (const db::Row& r : db::rows(c,
                                     QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? "
                                                    "AND Result IS NOT NULL AND TestName IN (%1)")
                                             .arg(db::marks(shown.size())) +
                                         c.dialect().rowLock(),
                                     params))
        now.insert(r[0].trimmed().toLower(), r[1].toString());
    QStringList changed;
    for (const GenericResultEdit& e : shown) {
        const QString key = e.testName.trimmed().toLower();
        // A test has changed if a result appeared or vanished since loading, or if both exist and
        // the texts differ. The comparison is exact: "5.1" loaded and "5.10" stored is a change.
        // All changed names are collected before the exception is raised.
        if (now.contains(key) != e.loaded.has_value() || (e.loaded && now.value(key) != *e.loaded))
            changed << e.testName;
    }
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("GenericResults"), {{QStringLiteral("SampleID"), stored}}, changed,
                                   QString(), __LINE__);
}

// Each edit takes one of four paths: nothing to do, add, delete or change. The value loaded goes
// with the delete and the change, so that the database layer can refuse when the row no longer
// holds it.
void SaveChangedGenericResults(qint64 stored, const QList<GenericResultEdit>& edits, const QString& user)
{
    db::Transaction t;
    db::Connection& c = t.connection();
    for (const GenericResultEdit& e : edits) {
        // An emptied result is no result: its row goes.
        const QString now = e.now.trimmed().isEmpty() ? QString() : e.now;
        const db::Values key{{QStringLiteral("SampleID"), stored}, {QStringLiteral("TestName"), e.testName}};
        try {
            // Nothing was loaded, so the result is new. If it is still empty there is nothing to
            // store.
            if (!e.loaded) {
                if (now.isEmpty())
                    continue;
                // A row kept without a result was shown as none.
                if (db::exec(c,
                             QStringLiteral("UPDATE GenericResults SET Result = ?, UserName = ? WHERE SampleID = ? "
                                            "AND TestName = ? AND Result IS NULL"),
                             {now, user, stored, e.testName}) > 0)
                    continue;
                // No row with a null result took the update, so a row has to be added. Marking it
                // as not existing before makes this an insert, and a result stored meanwhile by
                // someone else is not overwritten.
                db::RowEdit add;
                add.table = QStringLiteral("GenericResults");
                add.key = key;
                add.existed = false;
                add.set(QStringLiteral("Result"), QVariant(), now);
                db::writeEdit(c, add, {{QStringLiteral("UserName"), user}});
                continue;
            }
            // Unchanged results are passed over, which also leaves their UserName as it was.
            if (*e.loaded == now)
                continue;
            // The value loaded was not empty here, since an empty one would have equalled `now`
            // and been skipped above.
            if (now.isEmpty()) {
                db::deleteLoaded(c, QStringLiteral("GenericResults"), key, {{QStringLiteral("Result"), *e.loaded}});
                continue;
            }
            db::RowEdit edit;
            edit.table = QStringLiteral("GenericResults");
            edit.key = key;
            edit.set(QStringLiteral("Result"), *e.loaded, now);
            db::writeEdit(c, edit, {{QStringLiteral("UserName"), user}});
        } catch (const db::ChangedElsewhere& refused) {
            // The refusal is raised again with the test name in place of the column name, because
            // "Result" would not tell the user which test is meant. It leaves the function before
            // the commit, so edits already made in this loop are dropped too.
            throw db::ChangedElsewhere(refused.table(), refused.key(), {e.testName}, refused.sql(), refused.line());
        }
    }
    t.commit();
}

// The first row is chosen by test name, not by time, so with several users this is not necessarily
// the latest one to save. Rows with a null or empty user are filtered out so that they cannot hide
// a later name.
QString FluidSavedBy(qint64 stored)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT UserName FROM GenericResults WHERE SampleID = ? AND (TestName LIKE 'Fluid%' OR "
                          "TestName LIKE 'CSF%' OR TestName IN ('PneumococcalAT', 'LegionellaAT', 'FungalElements')) "
                          "AND COALESCE(UserName, '') <> '' ORDER BY TestName"),
        {stored});
    return rows.isEmpty() ? QString() : rows.first()[0].toString();
}

QString GenericSavedBy(qint64 stored, const QString& testName)
{
    return db::scalar(0, QStringLiteral("SELECT UserName FROM GenericResults WHERE SampleID = ? AND TestName = ?"),
                      {stored, testName})
        .toString();
}

QString ChemistryDisplay(const QString& stored)
{
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    // Only text that is wholly a number is reformatted: 0.25 goes through Format, while 1, "<0.1"
    // and "Trace" come back as stored.
    if (ok && v < 1)
        return Format(v, QStringLiteral("0.0##"));
    return stored;
}

namespace FluidResultsFile {
// Steps to the following entry and wraps at the end: in a cycle of three, the last entry has index
// 2 and (2 + 1) % 3 is 0. Text that is not in the cycle, including a known word in another case,
// gives an empty string, so a click on free text clears it.
QString nextOf(const QStringList& cycle, const QString& current)
{
    const int i = int(cycle.indexOf(current));
    return i < 0 ? QString() : cycle[(i + 1) % int(cycle.size())];
}
} // namespace FluidResultsFile

QString NextAntigen(const QString& current)
{
    return FluidResultsFile::nextOf({QString(), QStringLiteral("Negative"), QStringLiteral("Positive")}, current);
}

QString NextBATResult(const QString& current)
{
    return FluidResultsFile::nextOf({QString(), QStringLiteral("Positive"), QStringLiteral("Negative"),
                                     QStringLiteral("Inclusive"), QStringLiteral("No Sample Received")},
                                    current);
}

// ------------------------------------------------------------------ in-house chemistry

const QStringList& InHouseLongNames()
{
    // The position in this list is the box number used by InHouseSampleType, FlagColumns and
    // InHouseOrder::tests. Reordering it alone would attach ticks to the wrong tests. The names
    // are also matched exactly against the LongName of results.
    static const QStringList names{QStringLiteral("Glucose"), QStringLiteral("Protein"),   QStringLiteral("Albumin"),
                                   QStringLiteral("Globulin"), QStringLiteral("LDH"),      QStringLiteral("Amylase"),
                                   QStringLiteral("CSF Glucose"), QStringLiteral("CSF Protein")};
    return names;
}

// Boxes 6 and 7 are the two CSF tests and get "C"; the six before them get "S".
QString InHouseSampleType(int box)
{
    return box >= 6 ? QStringLiteral("C") : QStringLiteral("S");
}

namespace FluidResultsFile {
// These are column names of MicroExternals, used both to read the log and to write it, in the
// order of InHouseLongNames.
const char* const FlagColumns[InHouseTestCount] = {"OrderGlu", "OrderTP",  "OrderAlb",    "OrderGlo",
                                                   "OrderLDH", "OrderAmy", "OrderCSFGlu", "OrderCSFTP"};
}

bool InHouseOrder::any() const
{
    for (bool b : tests)
        if (b)
            return true;
    return false;
}

std::optional<InHouseOrder> LoadInHouseOrder(qint64 stored)
{
    // Column 0 is the in-house number, so the flag of test i is read from column i + 1. A null
    // flag counts as not ordered.
    QStringList cols{QStringLiteral("InHouseSID")};
    for (const char* c : FluidResultsFile::FlagColumns)
        cols << QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(c));
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT %1 FROM MicroExternals WHERE MicroSID = ?").arg(cols.join(QStringLiteral(", "))),
        {stored});
    if (rows.isEmpty())
        return std::nullopt;
    InHouseOrder o;
    o.inHouseSID = rows.first()[0].toString();
    for (int i = 0; i < InHouseTestCount; ++i)
        o.tests[size_t(i)] = rows.first()[i + 1].toInt() != 0;
    return o;
}

// The whole trimmed text must be a number, so "123a", "0" and "-5" are refused. With an offset of
// 1000, 999 is accepted and 1000 is not; an offset of zero or less switches the upper limit off.
std::optional<qint64> InHouseNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    const double offset = MICROOFFSET();
    if (offset > 0 && double(n) >= offset)
        return std::nullopt;
    return n;
}

bool InHouseHoldsOtherPatient(qint64 stored, qint64 inHouse)
{
    const QString sql = QStringLiteral("SELECT Chart, PatName, DoB FROM Demographics WHERE SampleID = ?");
    const QList<db::Row> micro = db::rows(0, sql, {stored});
    const QList<db::Row> house = db::rows(0, sql, {inHouse});
    // With either row missing there is nothing to compare, so the answer is no conflict.
    if (micro.isEmpty() || house.isEmpty())
        return false;
    const db::Row& m = micro.first();
    const db::Row& h = house.first();
    // When both samples have a chart number, it decides alone, ignoring case, and differences in
    // name or date of birth are not looked at. If either chart is blank, name and date of birth
    // must both agree.
    const QString mChart = m[0].trimmed(), hChart = h[0].trimmed();
    if (!mChart.isEmpty() && !hChart.isEmpty())
        return mChart.compare(hChart, Qt::CaseInsensitive) != 0;
    const bool sameName = m[1].trimmed().compare(h[1].trimmed(), Qt::CaseInsensitive) == 0;
    const bool sameDoB = m[2].toDateTime().date() == h[2].toDateTime().date();
    // An empty in-house row (no name) holds nobody yet.
    if (h[1].trimmed().isEmpty())
        return false;
    return !(sameName && sameDoB);
}

namespace FluidResultsFile {

// Copies every column of the microbiology sample's Demographics row to the
// in-house sample, the sources set to "Micro Lab".
void copyDemographics(qint64 stored, qint64 inHouse)
{
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return;
    const db::Row& r = rows.first();
    static const QStringList micro{QStringLiteral("addr0"), QStringLiteral("addr1"), QStringLiteral("ward"),
                                   QStringLiteral("clinician"), QStringLiteral("gp")};
    db::Values v;
    // Columns are taken from the row itself, so a column added to Demographics is copied without a
    // change here. The row's own rowguid is left out because it identifies the source row, and
    // nulls are passed on as nulls.
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.name(i);
        const QString lower = name.toLower();
        if (lower == QLatin1String("sampleid"))
            v.append({name, inHouse});
        else if (micro.contains(lower))
            v.append({name, QStringLiteral("Micro Lab")});
        else if (lower != QLatin1String("rowguid"))
            v.append({name, r[i].isNull() ? QVariant() : r[i].value()});
    }
    // With SampleID as the key, demographics already held under the in-house number are replaced
    // by the copied values.
    db::upsert(db::Cnxn(0), QStringLiteral("Demographics"), {QStringLiteral("SampleID")}, v);
}

} // namespace FluidResultsFile

// The requests and the copied patient go to `inHouse`, while the log row takes its number from
// order.inHouseSID, so the caller has to pass the same sample in both. Placing the order again
// replaces the earlier log row, as MicroSID is its key.
void PlaceInHouseOrder(qint64 stored, qint64 inHouse, const InHouseOrder& order, const QString& user,
                       const QDateTime& now)
{
    // A test without a code keeps an empty entry, so that codes[i] still belongs to box i. Both
    // loops below skip the empty entries.
    QStringList codes;
    for (const QString& name : InHouseLongNames()) {
        const QString code = CodeForLongName(name);
        codes << (code == QLatin1String("???") ? QString() : code); // no such test defined
    }
    db::Transaction t;
    // Only the unprogrammed requests of these eight tests are replaced; other
    // tests ordered for the in-house sample stay.
    for (const QString& code : codes)
        if (!code.isEmpty())
            db::exec(0, QStringLiteral("DELETE FROM BioRequests WHERE SampleID = ? AND Code = ? AND "
                                       "COALESCE(Programmed, 0) = 0"),
                     {inHouse, code});
    // The request time is cut to the minute, and all requests of one order share it.
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute()));
    // The deletion above covered all eight tests, ticked or not, so a box unticked since the last
    // order loses its waiting request and gets no new one.
    for (int i = 0; i < InHouseTestCount; ++i) {
        if (!order.tests[size_t(i)] || codes[i].isEmpty())
            continue;
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"),
                   {{QStringLiteral("SampleID"), inHouse},
                    {QStringLiteral("Code"), codes[i]},
                    {QStringLiteral("DateTime"), at},
                    {QStringLiteral("SampleType"), InHouseSampleType(i)},
                    {QStringLiteral("Programmed"), 0},
                    {QStringLiteral("AnalyserID"), BioAnalyserIDForCode(codes[i])},
                    {QStringLiteral("Hospital"), GetHospitalName(codes[i], QStringLiteral("Bio"))}});
    }
    FluidResultsFile::copyDemographics(stored, inHouse);
    db::Values log{{QStringLiteral("MicroSID"), stored}, {QStringLiteral("InHouseSID"), order.inHouseSID}};
    // Every flag is written, as 1 or 0, so that boxes unticked since the last order are cleared in
    // the log.
    for (int i = 0; i < InHouseTestCount; ++i)
        log.append({QLatin1String(FluidResultsFile::FlagColumns[i]), order.tests[size_t(i)] ? 1 : 0});
    log.append({QStringLiteral("UserName"), user});
    db::upsert(db::Cnxn(0), QStringLiteral("MicroExternals"), {QStringLiteral("MicroSID")}, log);
    t.commit();
}

// Results are picked by exact long name and the rest of the sample's biochemistry is ignored. If a
// name occurs more than once, the one loaded last is kept.
QHash<QString, QString> InHouseResults(qint64 inHouse)
{
    QHash<QString, QString> out;
    const auto results = BIEResults::Load(QStringLiteral("Bio"), QString::number(inHouse), QStringLiteral("Results"), 1, 0);
    if (!results)
        return out;
    for (const BIEResultPtr& r : *results)
        if (InHouseLongNames().contains(r->LongName))
            out.insert(r->LongName, r->Result);
    return out;
}

// ------------------------------------------------------------------ fluid sites

QStringList FluidSites()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'FF' ORDER BY Text"), {}))
        out << r[0].toString();
    return out;
}

// The join looks for a fluid entry with the same text, and B.Text IS NULL keeps the sites that
// have none. Sites are therefore matched by text here, not by code.
QStringList KnownNonFluidSites()
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT A.Text FROM Lists A LEFT OUTER JOIN Lists B ON A.Text = B.Text AND "
                                    "B.ListType = 'FF' WHERE A.ListType = 'SI' AND B.Text IS NULL ORDER BY A.ListOrder, "
                                    "A.Text"),
                  {}))
        out << r[0].toString();
    return out;
}

// True means that the site exists, not that a row was added: a site already on the fluid list also
// gives true. An entry with either the same text or the same code blocks the insert.
bool AddFluidSite(const QString& text)
{
    const QList<db::Row> site =
        db::rows(0, QStringLiteral("SELECT Code FROM Lists WHERE ListType = 'SI' AND Text = ?"), {text});
    if (site.isEmpty())
        return false;
    // A list shown before another workstation added the site offers it
    // still: it is a fluid site once, not a second time.
    db::exec(0,
             QStringLiteral("INSERT INTO Lists (Code, ListType, Text, InUse) SELECT ?, 'FF', ?, 1 WHERE NOT EXISTS "
                            "(SELECT 1 FROM Lists WHERE ListType = 'FF' AND (Text = ? OR Code = ?))"),
             {site.first()[0].toString(), text, text, site.first()[0].toString()});
    return true;
}

// Only the fluid entry goes. The site itself stays in the 'SI' list, so KnownNonFluidSites offers
// it again.
void RemoveFluidSite(const QString& text)
{
    db::exec(0, QStringLiteral("DELETE FROM Lists WHERE ListType = 'FF' AND Text = ?"), {text});
}

QList<QPair<QString, qint64>> SamplesPerSite(const QDate& from, const QDate& to)
{
    QList<QPair<QString, qint64>> out;
    const QDateTime start(from, QTime(0, 0));
    // The end is midnight after the last day and is excluded by the query, so samples run at any
    // hour of that day count. From 3 March to 3 March covers 00:00 on the 3rd up to, but not
    // including, 00:00 on the 4th.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    // Every site's count in one read: a site list runs to many entries.
    for (const db::Row& r : db::rows(
             0, QStringLiteral("SELECT L.Text, COUNT(*) FROM Lists L JOIN MicroSiteDetails M ON M.Site = L.Text "
                               "JOIN Demographics D ON D.SampleID = M.SampleID WHERE L.ListType = 'SI' AND "
                               "D.RunDate >= ? AND D.RunDate < ? GROUP BY L.Code, L.Text, L.ListOrder "
                               "ORDER BY COALESCE(L.ListOrder, 0), L.Text, L.Code"),
             {start, end}))
        out.append({r[0].toString(), r[1].toLongLong()});
    return out;
}

} // namespace qv::micro
