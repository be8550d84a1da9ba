#include "statistics/BulkPrinting.h"
#include "db/InParts.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "results/PrintQueue.h"
#include <cmath>

namespace qv::statistics {

namespace bulkprinting {

struct DeptTables {
    const char* results; // the result table (urine and faeces: the microbiology table)
    const char* dayColumn;
    const char* extra;   // a further condition of the department's numbers
    const char* letter;  // the print queue's letter
};

// In the order of RangeDept.
constexpr DeptTables Depts[7] = {
    {"HaemResults", "RunDateTime", " AND R.SampleID < 9000000", "H"},
    {"BioResults", "RunDate", "", "B"},
    {"CoagResults", "RunDate", " AND R.SampleID > 1000", "C"},
    {"EndResults", "RunDate", "", "E"},
    {"ImmResults", "RunDate", "", "I"},
    {"Urine", nullptr, "", "N"},
    {"Faeces", nullptr, "", "N"},
};

// The sections whose validation sends a urine or faeces report.
const QString UrineSections = QStringLiteral("'D'");
const QString FaecesSections = QStringLiteral("'A', 'D', 'F', 'G', 'O', 'Y'");

const DeptTables& tablesOf(RangeDept d)
{
    const int i = int(d);
    if (i < 0 || i >= 7)
        fail(QStringLiteral("No such department %1").arg(i));
    return Depts[i];
}

bool isMicro(RangeDept d)
{
    return d == RangeDept::Urine || d == RangeDept::Faeces;
}

qint64 microOffset()
{
    return std::llround(MICROOFFSET());
}

QString selectionCondition(RangeSelection s)
{
    switch (s) {
    case RangeSelection::ValidNotPrinted: return QStringLiteral(" AND R.Valid = 1 AND COALESCE(R.Printed, 0) = 0");
    case RangeSelection::Valid: return QStringLiteral(" AND R.Valid = 1");
    case RangeSelection::All: return {};
    }
    return {};
}

// The microbiology samples of the period with a valid, unprinted section of the
// department's report.
QString microSamplesSql(RangeDept d, const QString& what)
{
    return QStringLiteral("SELECT %1 FROM %2 R JOIN Demographics D ON D.SampleID = R.SampleID "
                          "WHERE D.RunDate >= ? AND D.RunDate < ? AND EXISTS (SELECT 1 FROM PrintValidLog P "
                          "WHERE P.SampleID = R.SampleID AND COALESCE(P.Printed, 0) = 0 AND P.Valid = 1 "
                          "AND P.Department IN (%3))")
        .arg(what, QLatin1String(tablesOf(d).results), d == RangeDept::Urine ? UrineSections : FaecesSections);
}

// 1 when the sample R's report is still with the consultant: it is held for
// the consultant's authorisation and must not go out as a final report.
QString heldColumn()
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM ConsultantList C WHERE C.SampleID = R.SampleID "
                          "AND COALESCE(C.Status, 0) = 0) THEN 1 ELSE 0 END AS Held");
}

} // namespace bulkprinting

using namespace bulkprinting;

RangeNumbers FillToAndFrom(RangeDept d, RangeSelection s, const Period& p)
{
    const DeptTables& t = tablesOf(d);
    const QString what = QStringLiteral("MIN(R.SampleID) AS First, MAX(R.SampleID) AS Last, "
                                        "COUNT(DISTINCT R.SampleID) AS Samples");
    const QString sql = isMicro(d) ? microSamplesSql(d, what)
                                   : QStringLiteral("SELECT %1 FROM %2 R WHERE R.%3 >= ? AND R.%3 < ?%4%5")
                                         .arg(what, QLatin1String(t.results), QLatin1String(t.dayColumn),
                                              QLatin1String(t.extra), selectionCondition(s));
    const db::Row r = db::rows(0, sql, {p.start(), p.end()}).value(0);
    RangeNumbers n;
    n.count = r[QStringLiteral("Samples")].toInt();
    if (n.count == 0)
        return n;
    const qint64 shift = isMicro(d) ? microOffset() : 0;
    n.from = r[QStringLiteral("First")].toLongLong() - shift;
    n.to = r[QStringLiteral("Last")].toLongLong() - shift;
    return n;
}

RangeRun UrineRun(const Period& p)
{
    RangeRun run;
    const qint64 shift = microOffset();
    db::forEach(db::Cnxn(0),
                microSamplesSql(RangeDept::Urine, QStringLiteral("DISTINCT R.SampleID, ") + heldColumn()) +
                    QStringLiteral(" ORDER BY R.SampleID"),
                {p.start(), p.end()}, [&](const db::Row& r) {
                    const qint64 typed = r[0].toLongLong() - shift;
                    (r[1].toInt() != 0 ? run.withConsultant : run.queue).append(typed);
                    return true;
                });
    return run;
}

std::optional<qint64> RangeNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

RangeRun RangeSamples(RangeDept d, RangeSelection s, qint64 from, qint64 to)
{
    RangeRun run;
    if (to < from)
        std::swap(from, to);
    if (isMicro(d)) {
        // Every faeces sample of the range, with or without its log rows.
        const qint64 shift = microOffset();
        const QString sql =
            QStringLiteral("SELECT R.SampleID, CASE WHEN EXISTS (SELECT 1 FROM PrintValidLog P "
                           "WHERE P.SampleID = R.SampleID AND COALESCE(P.Printed, 0) = 0 AND P.Valid = 1 "
                           "AND P.Department IN (%1)) THEN 1 ELSE 0 END AS Qualifies, %2 FROM "
                           "(SELECT SampleID FROM %3 WHERE SampleID >= ? AND SampleID <= ? UNION "
                           "SELECT SampleID FROM PrintValidLog WHERE SampleID >= ? AND SampleID <= ? "
                           "AND Department IN (%1)) R ORDER BY R.SampleID")
                .arg(d == RangeDept::Urine ? UrineSections : FaecesSections, heldColumn(),
                     QLatin1String(tablesOf(d).results));
        db::forEach(db::Cnxn(0), sql, {from + shift, to + shift, from + shift, to + shift}, [&](const db::Row& r) {
            const qint64 typed = r[0].toLongLong() - shift;
            if (r[1].toInt() == 0)
                run.notQualifying.append(typed);
            else if (r[2].toInt() != 0)
                run.withConsultant.append(typed);
            else
                run.queue.append(typed);
            return true;
        });
        return run;
    }
    // Each sample of the range judged by all its rows, in one read: as the list
    // that offered the range (Get Numbers) selects, a sample qualifies by any
    // valid, unprinted result ("Valid, not Printed") or any valid result
    // ("Valid"), whichever row was read first.
    const QString sql =
        QStringLiteral("SELECT R.SampleID, MAX(CASE WHEN R.Valid = 1 AND COALESCE(R.Printed, 0) = 0 THEN 1 ELSE 0 END), "
                       "MAX(CASE WHEN R.Valid = 1 THEN 1 ELSE 0 END) FROM %1 R WHERE R.SampleID >= ? AND "
                       "R.SampleID <= ? GROUP BY R.SampleID ORDER BY R.SampleID")
            .arg(QLatin1String(tablesOf(d).results));
    db::forEach(db::Cnxn(0), sql, {from, to}, [&](const db::Row& r) {
        bool qualifies = true;
        switch (s) {
        case RangeSelection::ValidNotPrinted: qualifies = r[1].toInt() != 0; break;
        case RangeSelection::Valid: qualifies = r[2].toInt() != 0; break;
        case RangeSelection::All: break;
        }
        (qualifies ? run.queue : run.notQualifying).append(r[0].toLongLong());
        return true;
    });
    return run;
}

bool QueueRangeSample(RangeDept d, qint64 number)
{
    const DeptTables& t = tablesOf(d);
    db::Transaction tx;
    if (isMicro(d)) {
        // Looked at again as the report is queued: it may have been sent to the
        // consultant since the run's list was read.
        if (!HeldForConsultant({number + microOffset()}).isEmpty())
            return false;
        QueueDepartmentReport(number + microOffset(), PrintLetter::Micro);
        tx.commit();
        return true;
    }
    // Printed again: only what was already validated; an unvalidated result
    // stays unvalidated and off the report. A row already waiting to be printed
    // is left as it is.
    if (d != RangeDept::Haematology)
        db::exec(0, QStringLiteral("UPDATE %1 SET Printed = 0 WHERE SampleID = ? AND Valid = 1 AND COALESCE(Printed, 0) <> 0")
                        .arg(QLatin1String(t.results)),
                 {number});
    QueueDepartmentReport(number, QLatin1String(t.letter));
    tx.commit();
    return true;
}

QString RangeRunSummary(RangeDept d, RangeSelection s, const RangeRun& run, int queued, bool stopped,
                        const std::optional<RangeFailure>& failed)
{
    auto numbers = [](const QList<qint64>& list) {
        // A long list is cut: the message must fit on the screen.
        constexpr int shown = 20;
        QStringList out;
        for (int i = 0; i < list.size() && i < shown; ++i)
            out << QString::number(list[i]);
        QString text = out.join(QStringLiteral(", "));
        if (list.size() > shown)
            text += QStringLiteral(" and %1 more").arg(list.size() - shown);
        return text;
    };
    QString text = queued == 0   ? QStringLiteral("No reports queued.")
                   : queued == 1 ? QStringLiteral("1 report queued.")
                                 : QStringLiteral("%1 reports queued.").arg(queued);
    if (stopped && queued < run.queue.size())
        text = QStringLiteral("Stopped: ") + text + QStringLiteral(" %1 not queued.").arg(run.queue.size() - queued);
    if (failed) {
        // The reports queued before the failure stay queued: the sentence
        // says how far the run went, so the rest can be queued again.
        text = QStringLiteral("Sample %1 could not be queued, so printing stopped: ").arg(failed->sample);
        text += queued == 0   ? QStringLiteral("no reports were queued.")
                : queued == 1 ? QStringLiteral("1 report was queued")
                              : QStringLiteral("%1 reports were queued").arg(queued);
        if (queued > 0)
            text += failed->notQueued == 1 ? QStringLiteral(" and 1 was not.")
                                           : QStringLiteral(" and %1 were not.").arg(failed->notQueued);
    }
    if (!run.withConsultant.isEmpty())
        text += QStringLiteral("\nSkipped, still with the consultant: ") + numbers(run.withConsultant);
    if (!run.notQualifying.isEmpty()) {
        const QString why = isMicro(d)                              ? QStringLiteral("no valid, unprinted report")
                            : s == RangeSelection::ValidNotPrinted ? QStringLiteral("not valid or already printed")
                                                                     : QStringLiteral("not valid");
        text += QStringLiteral("\nSkipped, ") + why + QStringLiteral(": ") + numbers(run.notQualifying);
    }
    return text;
}

QList<BatchRow> ReadBatchList(BatchKind k, BatchFilter f, const QDate& start, const QDate& end)
{
    const bool urine = k == BatchKind::Urine;
    const QString sql =
        QStringLiteral("SELECT DISTINCT M.SampleID, P.Department, COALESCE(P.Printed, 0) AS Printed FROM %1 M "
                       "LEFT JOIN PrintValidLog P ON P.SampleID = M.SampleID%2 "
                       "JOIN %3 Q ON Q.SampleID = M.SampleID "
                       "WHERE COALESCE(P.Valid, 0) = 1 AND %4 >= ? AND %4 < ? ORDER BY M.SampleID, P.Department")
            .arg(urine ? QStringLiteral("Urine") : QStringLiteral("Faeces"),
                 urine ? QStringLiteral(" AND P.Department = 'U'") : QString(),
                 urine ? QStringLiteral("UrineRequests") : QStringLiteral("FaecalRequests"),
                 f == BatchFilter::DateValidated ? QStringLiteral("P.ValidatedDateTime")
                                                 : QStringLiteral("Q.DateTimeOfRecord"));
    const qint64 shift = microOffset();
    QList<BatchRow> out;
    db::forEach(db::Cnxn(0), sql, {start.startOfDay(), end.addDays(1).startOfDay()}, [&](const db::Row& r) {
        out.append({r[QStringLiteral("SampleID")].toLongLong() - shift, r[QStringLiteral("Printed")].toInt() != 0});
        return true;
    });
    return out;
}

QList<qint64> HeldForConsultant(const QList<qint64>& stored)
{
    QList<qint64> out;
    db::inParts(stored, [&](const db::Params& params, const QString& marks) {
        db::forEach(db::Cnxn(0),
                    QStringLiteral("SELECT DISTINCT SampleID FROM ConsultantList WHERE SampleID IN (%1) "
                                   "AND COALESCE(Status, 0) = 0")
                        .arg(marks),
                    params, [&](const db::Row& r) {
                        out.append(r[0].toLongLong());
                        return true;
                    });
    });
    return out;
}

void QueueBatchPrints(const QList<qint64>& typed, const QString& user, RangeRun& run)
{
    const qint64 shift = microOffset();
    for (qint64 n : typed) {
        const qint64 s = n + shift;
        db::Transaction tx;
        // Looked at inside the sample's own transaction: a report sent to the
        // consultant while the run goes on is not queued.
        if (!HeldForConsultant({s}).isEmpty()) {
            run.withConsultant.append(n);
            continue;
        }
        PrintRequest r;
        r.SampleID = s;
        r.Department = PrintLetter::Micro;
        r.Initiator = user;
        r.Ward = QString();
        r.Clinician = QString();
        r.GP = QString();
        const QList<db::Row> demo =
            db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {s});
        if (!demo.isEmpty()) {
            r.Ward = demo.first()[QStringLiteral("Ward")].toString();
            r.Clinician = demo.first()[QStringLiteral("Clinician")].toString();
            r.GP = demo.first()[QStringLiteral("GP")].toString();
        }
        r.UsePrinter = QString();
        r.time = PrintTime::Workstation;
        // A print row without a print action: the consultant's render
        // ("SaveTemp") and a release keep their own rows and actions.
        QueuePrintRequest(r, PrintReuse::PrintRowSameAction);
        tx.commit();
        run.queue.append(n);
    }
}

} // namespace qv::statistics
