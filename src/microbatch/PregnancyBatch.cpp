/*
 * Lists urine samples for pregnancy results and stores the cells a user changed. Each row read
 * carries both the wording shown and the raw column value; the raw value must come back in the
 * edit, because the save compares it with the table to detect a change made meanwhile. The refusal
 * check judges edits only by what was known when the list was filled and reads nothing from the
 * database, while the save checks validation and results again inside its transaction. An
 * exception there ends the whole batch.
 */
#include "microbatch/PregnancyBatch.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basShared.h"
#include "micro/PrintValidLog.h"

namespace qv {

// The two selections start from opposite tables. Unresulted starts from the requests and
// left-joins Urine, so a sample with no Urine row still appears; Unvalidated needs a Urine row
// with a non-blank result and does not test the request's Pregnancy flag. The window includes its
// start and excludes its end.
QList<PregnancyBatchRow> LoadPregnancyBatch(const BatchWindow& window, BatchSelection selection)
{
    // The rows are read by position, so this column order must match the indexes used below.
    // UrineRow is null only when the join found no Urine row, which tells that case from a row
    // whose Pregnancy is null.
    const QString columns = QStringLiteral(
        "SELECT r.SampleID, u.Pregnancy, COALESCE(p.Valid, 0) AS Valid, u.SampleID AS UrineRow ");
    // The department test belongs in the join condition: in the WHERE clause it would drop samples
    // that have no log row, which should count as not validated.
    const QString validJoin =
        QStringLiteral("LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = 'U' ");
    const QString sql =
        selection == BatchSelection::Unresulted
            ? columns + QStringLiteral("FROM UrineRequests r LEFT JOIN Urine u ON u.SampleID = r.SampleID ") +
                  validJoin +
                  QStringLiteral("WHERE r.DateTimeOfRecord >= ? AND r.DateTimeOfRecord < ? AND r.Pregnancy = 1 "
                                 "AND COALESCE(TRIM(u.Pregnancy), '') = '' ORDER BY r.SampleID")
            : columns + QStringLiteral("FROM Urine u JOIN UrineRequests r ON r.SampleID = u.SampleID ") + validJoin +
                  QStringLiteral("WHERE r.DateTimeOfRecord >= ? AND r.DateTimeOfRecord < ? AND "
                                 "COALESCE(TRIM(u.Pregnancy), '') <> '' AND COALESCE(p.Valid, 0) = 0 "
                                 "ORDER BY r.SampleID");
    QList<PregnancyBatchRow> out;
    // The trimmed, worded result is for display only; the last field keeps the value untouched for
    // the comparison at save.
    for (const db::Row& r : db::rows(0, sql, {window.from(), window.before()}))
        out.append({r[0].toLongLong(), PregnancyShown(r[1].trimmed()), r[2].toBool(), !r[3].isNull(), r[1].value()});
    return out;
}

QList<PregnancyBatchRow> ReadPregnancyRows(const QList<qint64>& samples)
{
    const QString sql = QStringLiteral(
        "SELECT r.SampleID, u.Pregnancy, COALESCE(p.Valid, 0) AS Valid, u.SampleID AS UrineRow "
        "FROM UrineRequests r LEFT JOIN Urine u ON u.SampleID = r.SampleID "
        "LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = 'U' WHERE r.SampleID = ?");
    QList<PregnancyBatchRow> out;
    // One query per sample keeps the caller's order. A sample without a UrineRequests row adds
    // nothing, and a number given twice is read twice.
    for (const qint64 id : samples)
        for (const db::Row& r : db::rows(0, sql, {id}))
            out.append({r[0].toLongLong(), PregnancyShown(r[1].trimmed()), r[2].toBool(), !r[3].isNull(), r[1].value()});
    return out;
}

// The match is exact and case-sensitive, so "n" or "N " comes back unchanged; the loaders trim
// before calling.
QString PregnancyShown(const QString& stored)
{
    if (stored == QLatin1String("N"))
        return QStringLiteral("Negative");
    if (stored == QLatin1String("P"))
        return QStringLiteral("Positive");
    if (stored == QLatin1String("I"))
        return QStringLiteral("Inconclusive");
    return stored;
}

QStringList LoadListPregnancy()
{
    return QStringList{QString()} + ListTexts(QStringLiteral("PG"), false);
}

// Stops at the first offending edit, so the message names one sample even when several would be
// refused.
QString PregnancyBatchRefusal(const QList<PregnancyBatchEdit>& edits)
{
    for (const PregnancyBatchEdit& e : edits) {
        // An absent validation means the Valid cell was untouched, which is not a withdrawal. With
        // validatedWhenListed true and a new result, an untouched cell is refused, while a
        // validation of false lets the edit through.
        const bool withdrawing = e.validation && !*e.validation;
        if (e.result && e.validatedWhenListed && !withdrawing)
            return QStringLiteral("Sample %1 was validated when the list was read: its result can be changed only "
                                  "with its validation taken back (its Valid cell crossed). Nothing was saved; your "
                                  "entries are still on the screen.")
                .arg(e.sampleId - MicroOffset());
    }
    return {};
}

void SavePregnancyBatch(const QList<PregnancyBatchEdit>& edits, const QString& user, const QDateTime& now)
{
    db::Transaction t;
    db::Connection& c = t.connection();
    for (const PregnancyBatchEdit& e : edits) {
        // The section's validation now, held to the end of the save.
        const bool validNow = db::lockValueSet(
            db::scalar(c,
                       QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND Department = 'U'") +
                           c.dialect().rowLock(),
                       {e.sampleId})
                .value());
        // A result is never written over the section's validation, one given
        // at another workstation since the list was read included; only the
        // batch's own withdrawal (with the password) opens it.
        const bool withdrawing = e.validation && !*e.validation;
        // An edit without a Urine row is tested even when it has no result, since it goes on to
        // add or write that row below.
        if ((e.result || !e.hasUrineRow) && validNow && !withdrawing)
            throw db::ChangedElsewhere(QStringLiteral("PrintValidLog"),
                                       {{QStringLiteral("SampleID"), e.sampleId}, {QStringLiteral("Department"), QStringLiteral("U")}},
                                       {QStringLiteral("Valid")}, QString(), __LINE__, {QStringLiteral("Valid")});
        // A tick validates the result shown: only while the row still holds it.
        if (e.validation && *e.validation && !e.result && e.hasUrineRow) {
            // The helper extends both the statement and its parameters, so the sample number has
            // to be bound first. A tick that comes with a new result skips this check, as the
            // write below is itself guarded by the loaded value.
            QString sql = QStringLiteral("SELECT 1 FROM Urine WHERE SampleID = ? AND ");
            db::Params params{e.sampleId};
            db::appendSameAsLoaded(c.dialect(), QStringLiteral("Pregnancy"), e.loaded, sql, params);
            if (!db::exists(c, sql, params))
                throw db::ChangedElsewhere(QStringLiteral("Urine"), {{QStringLiteral("SampleID"), e.sampleId}},
                                           {QStringLiteral("Pregnancy")}, sql, __LINE__);
        }
        // A tick alone on a sample without a Urine row also comes here and writes an empty
        // Pregnancy.
        if (e.result || !e.hasUrineRow) {
            // Written only over the result read; a Urine row absent then is
            // added only while still absent. One stored since (by the log-in
            // or the microscopy batch) without a pregnancy result still shows
            // what was listed and is written over as it stands.
            bool existed = e.hasUrineRow;
            QVariant loaded = e.hasUrineRow ? e.loaded : QVariant();
            if (!e.hasUrineRow) {
                const QList<db::Row> since =
                    db::rows(c, QStringLiteral("SELECT Pregnancy FROM Urine WHERE SampleID = ?") + c.dialect().rowLock(),
                             {e.sampleId});
                if (!since.isEmpty()) {
                    if (!since.first()[0].trimmed().isEmpty())
                        throw db::ChangedElsewhere(QStringLiteral("Urine"), {{QStringLiteral("SampleID"), e.sampleId}},
                                                   {QStringLiteral("Pregnancy")}, QString(), __LINE__);
                    // From here the row is treated as one to update: if it now holds a null
                    // Pregnancy, that null becomes the value the write expects to find, instead of
                    // an insert being tried on an existing row.
                    existed = true;
                    loaded = since.first()[0].value();
                }
            }
            db::RowEdit edit{QStringLiteral("Urine"), {{QStringLiteral("SampleID"), e.sampleId}}, existed};
            // The comparison needs the raw value: a stored "N" is shown as "Negative", and
            // guarding on the shown word would never match the row.
            edit.set(QStringLiteral("Pregnancy"), loaded, e.result ? e.result->trimmed() : QString());
            db::writeEdit(t.connection(), edit, {{QStringLiteral("UserName"), user}},
                          {{QStringLiteral("Valid"), e.ticked ? 1 : 0}, {QStringLiteral("Printed"), 0}});
        }
        // Only a change of the section's state is written: a sample validated
        // elsewhere since it was listed keeps who validated it.
        if (e.validation && *e.validation != validNow)
            UpdatePrintValidLog(e.sampleId, QStringLiteral("URINE"), *e.validation ? LogSet : LogClear, LogClear,
                                user, now);
    }
    // The single commit comes after the loop, so a refusal on the last edit also discards the
    // writes of those before it.
    t.commit();
}

} // namespace qv
