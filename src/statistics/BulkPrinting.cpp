#include "statistics/BulkPrinting.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "micro/MicroRequests.h"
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

QList<qint64> UrineSamplesToPrint(const Period& p)
{
    QList<qint64> out;
    const qint64 shift = microOffset();
    db::forEach(db::Cnxn(0),
                microSamplesSql(RangeDept::Urine, QStringLiteral("DISTINCT R.SampleID")) +
                    QStringLiteral(" ORDER BY R.SampleID"),
                {p.start(), p.end()}, [&](const db::Row& r) {
                    out.append(r[QStringLiteral("SampleID")].toLongLong() - shift);
                    return true;
                });
    return out;
}

qint64 CountRangeSamples(RangeDept d, RangeSelection s, qint64 from, qint64 to)
{
    const DeptTables& t = tablesOf(d);
    if (isMicro(d)) {
        return db::scalar(0,
                          QStringLiteral("SELECT COUNT(DISTINCT SampleID) FROM %1 WHERE SampleID >= ? AND SampleID <= ?")
                              .arg(QLatin1String(t.results)),
                          {from + microOffset(), to + microOffset()})
            .toLongLong();
    }
    return db::scalar(0,
                      QStringLiteral("SELECT COUNT(DISTINCT R.SampleID) FROM %1 R WHERE R.SampleID >= ? "
                                     "AND R.SampleID <= ?%2")
                          .arg(QLatin1String(t.results), selectionCondition(s)),
                      {from, to})
        .toLongLong();
}

bool RangeSampleQualifies(RangeDept d, RangeSelection s, qint64 number)
{
    if (isMicro(d)) {
        return db::exists(0,
                          QStringLiteral("SELECT 1 FROM PrintValidLog WHERE SampleID = ? AND COALESCE(Printed, 0) = 0 "
                                         "AND Valid = 1 AND Department IN (%1)")
                              .arg(d == RangeDept::Urine ? UrineSections : FaecesSections),
                          {number + microOffset()});
    }
    const DeptTables& t = tablesOf(d);
    const QString order = d == RangeDept::Haematology ? QStringLiteral("RunDateTime")
                                                      : QStringLiteral("RunTime, Code");
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Valid, Printed FROM %1 WHERE SampleID = ? ORDER BY %2 LIMIT 1")
               .arg(QLatin1String(t.results), order),
        {number});
    if (rows.isEmpty())
        return false;
    const db::Field valid = rows.first()[QStringLiteral("Valid")];
    const db::Field printed = rows.first()[QStringLiteral("Printed")];
    switch (s) {
    case RangeSelection::ValidNotPrinted: return !valid.isNull() && valid.toInt() != 0 && printed.toInt() != 1;
    case RangeSelection::Valid: return valid.isNull() || valid.toInt() != 0;
    case RangeSelection::All: return true;
    }
    return false;
}

void QueueRangeSample(RangeDept d, qint64 number)
{
    const DeptTables& t = tablesOf(d);
    if (isMicro(d)) {
        micro::PrintResultUrnWin(QString::number(number));
        return;
    }
    db::Transaction tx;
    // Printed again: only what was already validated; an unvalidated result
    // stays unvalidated and off the report.
    if (d != RangeDept::Haematology)
        db::exec(0, QStringLiteral("UPDATE %1 SET Printed = 0 WHERE SampleID = ? AND Valid = 1")
                        .arg(QLatin1String(t.results)),
                 {number});
    QueueDepartmentReport(number, QLatin1String(t.letter));
    tx.commit();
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

int QueueBatchPrints(const QList<qint64>& typed, const QString& user)
{
    const qint64 shift = microOffset();
    int queued = 0;
    for (qint64 n : typed) {
        const qint64 stored = n + shift;
        db::Transaction tx;
        PrintRequest r;
        r.SampleID = stored;
        r.Department = PrintLetter::Micro;
        r.Initiator = user;
        r.Ward = QString();
        r.Clinician = QString();
        r.GP = QString();
        const QList<db::Row> demo =
            db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {stored});
        if (!demo.isEmpty()) {
            r.Ward = demo.first()[QStringLiteral("Ward")].toString();
            r.Clinician = demo.first()[QStringLiteral("Clinician")].toString();
            r.GP = demo.first()[QStringLiteral("GP")].toString();
        }
        r.UsePrinter = QString();
        r.time = PrintTime::Workstation;
        QueuePrintRequest(r, PrintReuse::PrintRow);
        tx.commit();
        ++queued;
    }
    return queued;
}

} // namespace qv::statistics
