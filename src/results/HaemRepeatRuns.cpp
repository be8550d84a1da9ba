/*
 * Reads the stored result and the repeats of a sample into value snapshots, then writes changes
 * back from those snapshots. The code list decides which columns a snapshot holds; the same
 * snapshot later supplies both the values to write and the old values a row must still hold. Swap
 * and move first copy values between rows and then shift the flag rows, while a delete removes a
 * repeat with its flags. Each of these runs in its own transaction, so a refusal part way leaves
 * nothing half moved.
 */
#include "results/HaemRepeatRuns.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/ErrorTrap.h"
#include "results/HaemFlags.h"

namespace qv {

namespace {

// Looks a listed code up in the declared HaemResults columns and returns null for one that must
// not be carried. Callers use the returned column's name in statements, so the SQL takes the
// schema's spelling and not the list's.
const db::schema::Column* haemColumn(const QString& code)
{
    const db::schema::Table* t = db::schema::find(QStringLiteral("HaemResults"));
    const db::schema::Column* c = t ? t->column(code.trimmed()) : nullptr;
    // The key and the pictures are never carried from run to run.
    if (!c || c->name.compare(QLatin1String("SampleID"), Qt::CaseInsensitive) == 0 || c->type == db::schema::Type::Bytes)
        return nullptr;
    return c;
}

// Gives a NULL that carries the column's kind, for binding in place of an empty value. Types not
// named here, text among them, get the text NULL.
QVariant typedNull(db::schema::Type t)
{
    switch (t) {
    case db::schema::Type::Integer:
    case db::schema::Type::BigInt: return db::nullInt();
    case db::schema::Type::Double: return db::nullDouble();
    case db::schema::Type::DateTime: return db::nullDateTime();
    default: return db::nullText();
    }
}

// Builds two views of the same record: a temporary row with the text of every column, needed to
// work out the flag mark, and the run's own values, limited to the listed known columns.
HaemRun runOf(const db::Row& r, qint64 sample, bool repeat, const QList<HaemRepeatColumn>& columns,
             const HaemFlagMarks& marks)
{
    HaemRun run;
    run.sample = sample;
    run.repeat = repeat;
    run.runDateTime = r["RunDateTime"].toDateTime();
    run.analyser = r["Analyser"].trimmed();
    // Without a Valid column in the record, validAsRead stays an invalid variant.
    if (r.has(QStringLiteral("Valid")))
        run.validAsRead = r["Valid"].value();
    HaemRow row;
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.name(i).toLower();
        const db::Field f = r[i];
        row.values.insert(name, f.value().typeId() == QMetaType::QByteArray ? QString() : f.toString());
    }
    // Values keep the type they were read with, not their text, because they later serve as the
    // old values in guarded writes. Keys are lower-cased, so every lookup must lower-case the code
    // too.
    for (const HaemRepeatColumn& c : columns)
        if (c.known && r.has(c.code))
            run.values.insert(c.code.toLower(), r[c.code].value());
    run.mark = marks.mark(repeat, run.runDateTime, row);
    return run;
}

// Opens no transaction of its own: the callers hold one, so the copy and the delete succeed or
// fail together. Both statements use the same half-open range; a run at 10:15:42 takes the rows
// from 10:15:00 up to, but not including, 10:16:00.
void moveRepeatFlags(db::Connection& c, qint64 sample, const QDateTime& repeatRun)
{
    const RunMinute m = MinuteOf(repeatRun);
    db::exec(c, QStringLiteral("INSERT INTO HaemFlags (SampleID, Flags, FlagType, DateTime) SELECT SampleID, Flags, "
                               "FlagType, DateTime FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {sample, m.from, m.to});
    db::exec(c, QStringLiteral("DELETE FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {sample, m.from, m.to});
}

// Removes the repeat row only while it holds the values the viewer shows: a
// run another workstation changed or removed since is refused.
void deleteAsShown(db::Connection& c, const HaemRun& repeat)
{
    db::Values shown;
    // The keys are lower-cased codes, so each is resolved to its declared name again. RunDateTime
    // is left out because it is already part of the key.
    for (auto it = repeat.values.constBegin(); it != repeat.values.constEnd(); ++it)
        if (const db::schema::Column* col = haemColumn(it.key());
            col && col->name.compare(QLatin1String("RunDateTime"), Qt::CaseInsensitive) != 0)
            shown.append({col->name, it.value()});
    db::deleteLoaded(c, QStringLiteral("HaemRepeats"),
                     {{QStringLiteral("SampleID"), repeat.sample}, {QStringLiteral("RunDateTime"), repeat.runDateTime}}, shown);
}

} // namespace

QString HaemRun::text(const QString& column) const
{
    const QVariant v = values.value(column.toLower());
    return db::Field(v).trimmed();
}

QList<HaemRepeatColumn> HaemRepeatColumns()
{
    QList<HaemRepeatColumn> out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Code, Text, InUse FROM Lists WHERE ListType = 'HaemRepeatTests' ORDER BY ListOrder")))
        out.append({r["Code"].trimmed(), r["Text"].toString(), r["InUse"].isNull() || r["InUse"].toBool(),
                    haemColumn(r["Code"].trimmed()) != nullptr});
    return out;
}

QList<HaemRun> LoadHaemRuns(qint64 sample, const QList<HaemRepeatColumn>& columns)
{
    QList<HaemRun> runs;
    // Read once before the loops, so the marks cost no further statements per run.
    const HaemFlagMarks marks = ReadHaemFlagMarks(sample);
    // A sample without a stored result yields repeats only, so the first entry need not be the
    // current run; the repeat member tells them apart.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?"), {sample}))
        runs.append(runOf(r, sample, false, columns, marks));
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT * FROM HaemRepeats WHERE SampleID = ? ORDER BY RunDateTime"), {sample}))
        runs.append(runOf(r, sample, true, columns, marks));
    return runs;
}

void UpdateHaem(const QString& table, const HaemRun& from, const HaemRun& target, const QList<HaemRepeatColumn>& columns,
                const HaemCarry& carry)
{
    // Any name but HaemRepeats, in whatever case, means the sample's own row.
    const bool results = table.compare(QLatin1String("HaemRepeats"), Qt::CaseInsensitive) != 0;
    // The row as the viewer read it: each carried value still as shown, and
    // (the sample's row) its validation as read. A run another workstation
    // changed, moved, removed or validated since is refused whole.
    db::RowEdit e{results ? QStringLiteral("HaemResults") : QStringLiteral("HaemRepeats"),
                  {{QStringLiteral("SampleID"), target.sample}, {QStringLiteral("RunDateTime"), target.runDateTime}}};
    // Only the sample's row is locked by its validation; a repeat's row is guarded by its carried
    // values alone.
    if (results)
        e.lock = {{QStringLiteral("Valid"), target.validAsRead}};
    for (const HaemRepeatColumn& c : columns) {
        const db::schema::Column* col = c.known ? haemColumn(c.code) : nullptr;
        if (!col)
            continue;
        const bool esr = col->name.compare(QLatin1String("ESR"), Qt::CaseInsensitive) == 0;
        // With fbc set and esr not, hgb passes and ESR is skipped. A column listed twice is taken
        // once, since the edit already holds a change for it.
        if (!(esr ? carry.esr : carry.fbc) || e.change(col->name))
            continue;
        const QVariant v = from.values.value(c.code.toLower());
        const QVariant loaded = target.values.value(c.code.toLower());
        // A value absent from the target's snapshot counts as NULL when the old value is compared.
        // A source value of blanks only is written as NULL, not as blanks.
        e.set(col->name, loaded.isValid() ? loaded : typedNull(col->type),
              db::Field(v).trimmed().isEmpty() ? typedNull(col->type) : v);
    }
    db::Connection& c = db::Cnxn(0);
    // Nothing carried still leaves the flags to move: only while the row is as read.
    if (!db::writeEdit(c, e))
        db::checkAsLoaded(c, e);
}

void SwapHaemRuns(const HaemRun& current, const HaemRun& repeat, const QList<HaemRepeatColumn>& columns,
                  const HaemCarry& carry)
{
    db::Transaction t;
    // Both updates draw on the snapshots in memory, so the second still has the current run's old
    // values although the first has already overwritten them in the table.
    UpdateHaem(QStringLiteral("HaemResults"), repeat, current, columns, carry);
    UpdateHaem(QStringLiteral("HaemRepeats"), current, repeat, columns, carry);
    const qint64 sample = current.sample;
    // The order matters from here on. The current flags are read before they are deleted, and
    // deleted before the repeat's flags arrive, or the delete would take those as well. They go
    // into HaemFlagsRep last: put there earlier, flags stamped in the repeat's minute would be
    // moved straight back.
    const QList<db::Row> held =
        db::rows(t.connection(), QStringLiteral("SELECT SampleID, Flags, FlagType, DateTime FROM HaemFlags WHERE SampleID = ?"),
                 {sample});
    db::exec(t.connection(), QStringLiteral("DELETE FROM HaemFlags WHERE SampleID = ?"), {sample});
    moveRepeatFlags(t.connection(), sample, repeat.runDateTime);
    for (const db::Row& r : held)
        db::insert(t.connection(), QStringLiteral("HaemFlagsRep"),
                   {{QStringLiteral("SampleID"), r["SampleID"].value()},
                    {QStringLiteral("Flags"), r["Flags"].isNull() ? db::nullText() : r["Flags"].value()},
                    {QStringLiteral("FlagType"), r["FlagType"].isNull() ? db::nullText() : r["FlagType"].value()},
                    {QStringLiteral("DateTime"), r["DateTime"].isNull() ? db::nullDateTime() : QVariant(r["DateTime"].toDateTime())}});
    t.commit();
}

void MoveHaemRepeat(const HaemRun& current, const HaemRun& repeat, const QList<HaemRepeatColumn>& columns,
                    const HaemCarry& carry)
{
    db::Transaction t;
    UpdateHaem(QStringLiteral("HaemResults"), repeat, current, columns, carry);
    deleteAsShown(t.connection(), repeat);
    // A repeat without a mark leaves the current flag rows standing. With one, the old rows must
    // go before the repeat's are copied in, since the delete covers the whole sample.
    if (repeat.mark == QLatin1String("Y")) {
        db::exec(t.connection(), QStringLiteral("DELETE FROM HaemFlags WHERE SampleID = ?"), {repeat.sample});
        moveRepeatFlags(t.connection(), repeat.sample, repeat.runDateTime);
    }
    t.commit();
}

void DeleteHaemRepeat(const HaemRun& repeat)
{
    db::Transaction t;
    const RunMinute m = MinuteOf(repeat.runDateTime);
    // The guarded delete comes first, so a repeat that has changed since it was read is refused
    // before its flag rows are touched.
    deleteAsShown(t.connection(), repeat);
    db::exec(t.connection(), QStringLiteral("DELETE FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {repeat.sample, m.from, m.to});
    t.commit();
}

} // namespace qv
