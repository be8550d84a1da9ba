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

const db::schema::Column* haemColumn(const QString& code)
{
    const db::schema::Table* t = db::schema::find(QStringLiteral("HaemResults"));
    const db::schema::Column* c = t ? t->column(code.trimmed()) : nullptr;
    // The key and the pictures are never carried from run to run.
    if (!c || c->name.compare(QLatin1String("SampleID"), Qt::CaseInsensitive) == 0 || c->type == db::schema::Type::Bytes)
        return nullptr;
    return c;
}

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

HaemRun runOf(const db::Row& r, qint64 sample, bool repeat, const QList<HaemRepeatColumn>& columns)
{
    HaemRun run;
    run.sample = sample;
    run.repeat = repeat;
    run.runDateTime = r["RunDateTime"].toDateTime();
    run.analyser = r["Analyser"].trimmed();
    if (r.has(QStringLiteral("Valid")))
        run.validAsRead = r["Valid"].value();
    HaemRow row;
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.name(i).toLower();
        const db::Field f = r[i];
        row.values.insert(name, f.value().typeId() == QMetaType::QByteArray ? QString() : f.toString());
    }
    for (const HaemRepeatColumn& c : columns)
        if (c.known && r.has(c.code))
            run.values.insert(c.code.toLower(), r[c.code].value());
    run.mark = HaemFlagsExist(repeat, sample, run.runDateTime, row);
    return run;
}

void moveRepeatFlags(db::Connection& c, qint64 sample, const QDateTime& repeatRun)
{
    const RunMinute m = MinuteOf(repeatRun);
    db::exec(c, QStringLiteral("INSERT INTO HaemFlags (SampleID, Flags, FlagType, DateTime) SELECT SampleID, Flags, "
                               "FlagType, DateTime FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {sample, m.from, m.to});
    db::exec(c, QStringLiteral("DELETE FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {sample, m.from, m.to});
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
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?"), {sample}))
        runs.append(runOf(r, sample, false, columns));
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT * FROM HaemRepeats WHERE SampleID = ? ORDER BY RunDateTime"), {sample}))
        runs.append(runOf(r, sample, true, columns));
    return runs;
}

void UpdateHaem(const QString& table, const HaemRun& from, const QDateTime& targetRun,
                const QList<HaemRepeatColumn>& columns, const HaemCarry& carry, const QVariant& targetValid)
{
    const QString t = table.compare(QLatin1String("HaemRepeats"), Qt::CaseInsensitive) == 0 ? QStringLiteral("HaemRepeats")
                                                                                            : QStringLiteral("HaemResults");
    QStringList sets;
    db::Params params;
    for (const HaemRepeatColumn& c : columns) {
        const db::schema::Column* col = c.known ? haemColumn(c.code) : nullptr;
        if (!col)
            continue;
        const bool esr = col->name.compare(QLatin1String("ESR"), Qt::CaseInsensitive) == 0;
        if (!(esr ? carry.esr : carry.fbc))
            continue;
        if (sets.contains(col->name + QStringLiteral(" = ?")))
            continue;
        sets.append(col->name + QStringLiteral(" = ?"));
        const QVariant v = from.values.value(c.code.toLower());
        params.append(db::Field(v).trimmed().isEmpty() ? typedNull(col->type) : v);
    }
    if (sets.isEmpty())
        return;
    params.append(from.sample);
    params.append(targetRun);
    // The sample's row keeps the validation it was read with: one validated at
    // another workstation meanwhile takes no other run's values.
    QString valid;
    if (t == QLatin1String("HaemResults"))
        valid = db::lockValueSet(targetValid) ? QStringLiteral(" AND COALESCE(Valid, 0) <> 0")
                                               : QStringLiteral(" AND COALESCE(Valid, 0) = 0");
    // A run another workstation moved or removed since the viewer read it: the
    // values bound for it would go nowhere, and a swap would lose the other run's.
    if (db::exec(0, QStringLiteral("UPDATE %1 SET %2 WHERE SampleID = ? AND RunDateTime = ?%3")
                        .arg(t, sets.join(QStringLiteral(", ")), valid),
                 params)
        == 0)
        throw db::ConcurrencyError(QStringLiteral("The haematology run of sample %1 at %2 was changed or removed since it was read.")
                                       .arg(from.sample)
                                       .arg(targetRun.toString(Qt::ISODateWithMs)),
                                   QString(), 0);
}

void SwapHaemRuns(const HaemRun& current, const HaemRun& repeat, const QList<HaemRepeatColumn>& columns,
                  const HaemCarry& carry)
{
    db::Transaction t;
    UpdateHaem(QStringLiteral("HaemResults"), repeat, current.runDateTime, columns, carry, current.validAsRead);
    UpdateHaem(QStringLiteral("HaemRepeats"), current, repeat.runDateTime, columns, carry);
    const qint64 sample = current.sample;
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
    UpdateHaem(QStringLiteral("HaemResults"), repeat, current.runDateTime, columns, carry, current.validAsRead);
    db::exec(t.connection(), QStringLiteral("DELETE FROM HaemRepeats WHERE SampleID = ? AND RunDateTime = ?"),
             {repeat.sample, repeat.runDateTime});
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
    db::exec(t.connection(), QStringLiteral("DELETE FROM HaemRepeats WHERE SampleID = ? AND RunDateTime = ?"),
             {repeat.sample, repeat.runDateTime});
    db::exec(t.connection(), QStringLiteral("DELETE FROM HaemFlagsRep WHERE SampleID = ? AND DateTime >= ? AND DateTime < ?"),
             {repeat.sample, m.from, m.to});
    t.commit();
}

} // namespace qv
