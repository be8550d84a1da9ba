#include "shell/MainWorkLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include <QHash>
#include <QSet>

namespace qv {

namespace {

// The department tables the urgent grid looks at; names from code only.
struct UrgentDept {
    UrgentColumn column;
    const char* results;
    const char* requests; // null: the department takes no requests
};
constexpr UrgentDept kUrgentDepts[] = {
    {UrgHaem, "HaemResults", "HaemRequests"}, {UrgBio, "BioResults", "BioRequests"},
    {UrgCoag, "CoagResults", "CoagRequests"}, {UrgEnd, "EndResults", "EndRequests"},
    {UrgBga, "BgaResults", nullptr},          {UrgImm, "ImmResults", "ImmRequests"},
};

// The marks of the looked-at departments for a group of samples, read in one
// statement: each results table's count and open count per sample, then which
// samples each requests table holds. A department with results is done or
// outstanding by its open rows; without, outstanding when requested.
void lookAt(const QList<const UrgentDept*>& depts, QList<UrgentSample>& samples)
{
    if (samples.isEmpty() || depts.isEmpty())
        return;
    db::Params ids;
    for (const UrgentSample& s : samples)
        ids << s.SampleID;
    QStringList parts;
    for (int k = 0; k < depts.size(); ++k) {
        parts << QStringLiteral("SELECT %1 AS k, SampleID, COUNT(*) AS n, SUM(CASE WHEN COALESCE(Valid, 0) = 0 THEN 1 "
                                "ELSE 0 END) AS open FROM %2 WHERE SampleID IN (SELECT SampleID FROM ids) GROUP BY SampleID")
                     .arg(k)
                     .arg(QLatin1String(depts[k]->results));
        if (depts[k]->requests)
            parts << QStringLiteral("SELECT %1 AS k, SampleID, 0 AS n, 1 AS open FROM %2 "
                                    "WHERE SampleID IN (SELECT SampleID FROM ids) GROUP BY SampleID")
                         .arg(k + 100)
                         .arg(QLatin1String(depts[k]->requests));
    }
    QHash<QPair<int, qint64>, std::pair<qint64, qint64>> found;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("WITH ids(SampleID) AS (VALUES %1) ").arg(db::marks(ids.size(), QStringLiteral("(CAST(? AS BIGINT))"))) +
                                         parts.join(QStringLiteral(" UNION ALL ")),
                                     ids))
        found.insert({r[0].toInt(), r[1].toLongLong()}, {r[2].toLongLong(), r[3].toLongLong()});
    for (UrgentSample& s : samples)
        for (int k = 0; k < depts.size(); ++k) {
            UrgentMark mark = UrgentMark::NotAsked;
            if (const auto it = found.constFind({k, s.SampleID}); it != found.cend() && it->first > 0)
                mark = it->second > 0 ? UrgentMark::Outstanding : UrgentMark::Done;
            else if (found.contains({k + 100, s.SampleID}))
                mark = UrgentMark::Outstanding;
            s.marks[static_cast<size_t>(depts[k]->column)] = mark;
        }
}

// "later than the server's present time less `days` days", for a column.
QString inPeriod(const QString& column)
{
    const db::Dialect& d = db::Cnxn(0).dialect();
    return QStringLiteral("%1 > %2").arg(column, d.addDays(d.now(), QStringLiteral("CAST(? AS %1)").arg(d.typeDouble())));
}

QList<qint64> sampleIds(const QList<db::Row>& rows)
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const db::Row& r : rows)
        ids.append(r[QStringLiteral("SampleID")].toLongLong());
    return ids;
}

QList<qint64> requestsNewestFirst(const char* table)
{
    return sampleIds(db::rows(0, QStringLiteral("SELECT DISTINCT SampleID, DateTime FROM %1 "
                                                "ORDER BY DateTime DESC NULLS LAST, SampleID DESC LIMIT 100")
                                     .arg(QLatin1String(table))));
}

QList<qint64> unprintedNewestFirst(const char* table, const char* timeColumn, double days)
{
    const QString t = QLatin1String(timeColumn);
    return sampleIds(db::rows(0,
                              QStringLiteral("SELECT DISTINCT SampleID, %2 FROM %1 WHERE COALESCE(Printed, 0) = 0 AND %3 "
                                             "ORDER BY %2 DESC, SampleID DESC LIMIT 100")
                                  .arg(QLatin1String(table), t, inPeriod(t)),
                              {-days}));
}

} // namespace

bool UrgentSample::outstanding() const
{
    for (int c = UrgHaem; c < UrgColumns; ++c)
        if (marks[static_cast<size_t>(c)] == UrgentMark::Outstanding)
            return true;
    return false;
}

QDateTime UrgentCutOff(const QDateTime& now, double autoValUrgentDays)
{
    return now.addMSecs(-qRound64(autoValUrgentDays * 86400000.0));
}

QList<UrgentSample> UrgentSamples(const QDateTime& cutOff, bool deptEnd, bool deptBga, bool deptImm)
{
    // Each tick clears at most a batch of the oldest marks, so that the first tick after
    // a night without the main window (hundreds of marks, each copied to the audit)
    // does not hold the screen; the rest go on the next ticks. The grid itself leaves
    // out every sample received before the cut-off, cleared yet or not.
    db::exec(0,
             QStringLiteral("UPDATE Demographics SET Urgent = 0 WHERE Urgent = 1 AND SampleID IN "
                            "(SELECT SampleID FROM Demographics WHERE Urgent = 1 AND RecDate < ? ORDER BY RecDate LIMIT ?)"),
             {cutOff, qint64(UrgentClearBatch)});
    const QList<db::Row> marked =
        db::rows(0, QStringLiteral("SELECT SampleID FROM Demographics WHERE Urgent = 1 AND (RecDate >= ? OR RecDate IS NULL) "
                                   "ORDER BY RunDate DESC NULLS LAST, SampleID DESC"),
                 {cutOff});
    QList<const UrgentDept*> looked;
    for (const UrgentDept& d : kUrgentDepts)
        if (!((d.column == UrgEnd && !deptEnd) || (d.column == UrgBga && !deptBga) || (d.column == UrgImm && !deptImm)))
            looked << &d;
    QList<UrgentSample> all;
    for (const db::Row& r : marked) {
        UrgentSample s;
        s.SampleID = r[QStringLiteral("SampleID")].toLongLong();
        for (const UrgentDept& d : kUrgentDepts)
            s.marks[static_cast<size_t>(d.column)] = UrgentMark::NotLooked;
        all.append(s);
    }
    // The marks of a few hundred samples at a time (a statement takes so many values).
    constexpr qsizetype Group = 400;
    QList<UrgentSample> out;
    for (qsizetype first = 0; first < all.size(); first += Group) {
        QList<UrgentSample> group = all.mid(first, Group);
        lookAt(looked, group);
        for (const UrgentSample& s : group)
            if (s.outstanding())
                out.append(s);
    }
    return out;
}

QString RequestAnalyserLabel(const QString& analyserId)
{
    const QString a = analyserId.trimmed().toUpper();
    if (a == QLatin1String("4"))
        return QStringLiteral("Immuno");
    if (a == QLatin1String("A"))
        return QStringLiteral("Bio (A)");
    if (a == QLatin1String("B"))
        return QStringLiteral("Bio (B)");
    return QStringLiteral("General");
}

QString ResultAnalyserLabel(const QString& analyser, const QString& bion1, const QString& bion2)
{
    const QString a = analyser.trimmed().toUpper();
    if (a == QLatin1String("P1"))
        return bion1;
    if (a == QLatin1String("P2"))
        return bion2;
    return RequestAnalyserLabel(a);
}

QList<WorkListEntry> BioNoResults(double days)
{
    QList<WorkListEntry> out;
    const QList<db::Row> rows =
        db::rows(0,
                 QStringLiteral("SELECT SampleID, AnalyserID FROM BioRequests WHERE %1 "
                                "GROUP BY SampleID, AnalyserID ORDER BY MAX(DateTime) DESC, SampleID DESC")
                     .arg(inPeriod(QStringLiteral("DateTime"))),
                 {-days});
    for (const db::Row& r : rows)
        out.append({r[QStringLiteral("SampleID")].toLongLong(), RequestAnalyserLabel(r[QStringLiteral("AnalyserID")].toString())});
    return out;
}

QList<WorkListEntry> BioNotPrinted(const QString& bion1, const QString& bion2)
{
    // The definitions are few: the printable codes are read once and each result's
    // code looked up here, without regard to case as the column compares codes.
    QSet<QString> printable;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM BioTestDefinitions WHERE COALESCE(Printable, 0) = 1")))
        printable.insert(r[QStringLiteral("Code")].toString().toCaseFolded());

    // The unprinted rows are read newest first through their own index, so a pair of
    // sample and analyser comes first at its latest run, which is the list's order.
    // Reading stops at the hundredth pair instead of grouping the fortnight: the rows
    // come in slices that grow until a hundred pairs are found or the period ends.
    constexpr int Wanted = 100;
    const QString sql = QStringLiteral("SELECT SampleID, Analyser, Code FROM BioResults WHERE COALESCE(Printed, 0) = 0 AND %1 "
                                       "ORDER BY RunTime DESC, SampleID DESC LIMIT ?")
                            .arg(inPeriod(QStringLiteral("RunTime")));
    QList<WorkListEntry> out;
    for (qint64 slice = 2000;; slice *= 8) {
        out.clear();
        QSet<QPair<qint64, QString>> seen;
        const QList<db::Row> rows = db::rows(0, sql, {-14.0, slice});
        for (const db::Row& r : rows) {
            if (!printable.contains(r[QStringLiteral("Code")].toString().toCaseFolded()))
                continue;
            const qint64 id = r[QStringLiteral("SampleID")].toLongLong();
            const QString analyser = r[QStringLiteral("Analyser")].toString();
            // Analysers are told apart without regard to case, as the column groups them.
            const QPair<qint64, QString> pair{id, analyser.toCaseFolded()};
            if (seen.contains(pair))
                continue;
            seen.insert(pair);
            out.append({id, ResultAnalyserLabel(analyser, bion1, bion2)});
            if (out.size() == Wanted)
                return out;
        }
        if (rows.size() < slice)
            return out;
    }
}

QList<qint64> HaemNotPrinted(double days)
{
    return unprintedNewestFirst("HaemResults", "RunDateTime", days);
}

QList<qint64> CoagNoResults()
{
    return sampleIds(db::rows(0, QStringLiteral("SELECT DISTINCT SampleID FROM CoagRequests ORDER BY SampleID DESC LIMIT 100")));
}

QList<qint64> CoagNotPrinted(double days)
{
    // Only a sample with an unprinted row in the period can be listed: those rows come
    // from the index of unprinted results (kept apart, so that the engine does not walk
    // every sample number above 20000), then the sample is left out when any of its
    // rows in the period is printed.
    return sampleIds(db::rows(0,
                              QStringLiteral("WITH u AS MATERIALIZED (SELECT SampleID, RunTime FROM CoagResults "
                                             "WHERE COALESCE(Printed, 0) = 0 AND %1) "
                                             "SELECT u.SampleID FROM u WHERE u.SampleID > 20000 AND NOT EXISTS "
                                             "(SELECT 1 FROM CoagResults p WHERE p.SampleID = u.SampleID "
                                             "AND COALESCE(p.Printed, 0) <> 0 AND %2) "
                                             "GROUP BY u.SampleID ORDER BY MAX(u.RunTime) DESC, u.SampleID DESC")
                                  .arg(inPeriod(QStringLiteral("RunTime")), inPeriod(QStringLiteral("p.RunTime"))),
                              {-days, -days}));
}

QList<qint64> ImmNoResults() { return requestsNewestFirst("ImmRequests"); }
QList<qint64> ImmNotPrinted(double days) { return unprintedNewestFirst("ImmResults", "RunTime", days); }
QList<qint64> EndNoResults() { return requestsNewestFirst("EndRequests"); }
QList<qint64> EndNotPrinted(double days) { return unprintedNewestFirst("EndResults", "RunTime", days); }

void UpdateLoggedOnUser(const QString& machineName, const QString& userName)
{
    db::upsert(db::Cnxn(0), QStringLiteral("LoggedOnUsers"), {QStringLiteral("MachineName"), QStringLiteral("AppName")},
               {{QStringLiteral("MachineName"), machineName.toUpper()},
                {QStringLiteral("UserName"), userName},
                {QStringLiteral("AppName"), QStringLiteral("Quorvane")}});
}

} // namespace qv
