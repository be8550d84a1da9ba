/*
 * Builds the pieces of SQL that SQLite and PostgreSQL spell differently, so that one statement can
 * serve both engines. Nothing is run here: the functions return text, or text with its values to
 * bind, chosen by the engine. Expressions, tables and aliases passed in go into the text as they
 * stand, while values go through a ? placeholder. An empty text means that SQLite needs nothing at
 * that place.
 */
#include "db/Dialect.h"
#include "db/SqliteFunctions.h"
#include "db/SevenDigits.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QtEndian>

namespace db {

// Local time in whole seconds on both. PostgreSQL reads it in the session's zone, which
// Connection::open sets, and repeats the transaction's start time until that transaction ends.
QString Dialect::now() const
{
    return isSQLite() ? QStringLiteral("datetime('now','localtime')") : QStringLiteral("LOCALTIMESTAMP(0)");
}

QString Dialect::today() const
{
    return isSQLite() ? QStringLiteral("datetime('now','localtime','start of day')")
                      : QStringLiteral("CAST(CURRENT_DATE AS timestamp)");
}

// Counts midnights passed from a to b, negative when b is earlier: 23:50 to 00:10 the next day is
// 1.
QString Dialect::daysBetween(const QString& a, const QString& b) const
{
    if (isSQLite())
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(a, b);
    return QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))").arg(a, b);
}

// Keeps the fraction: 90 seconds give 1.5.
QString Dialect::minutesBetween(const QString& a, const QString& b) const
{
    if (isSQLite())
        return QStringLiteral("((julianday(%2) - julianday(%1)) * 1440.0)").arg(a, b);
    return QStringLiteral("(EXTRACT(EPOCH FROM (%2 - %1)) / 60.0)").arg(a, b);
}

QString Dialect::addDays(const QString& ts, const QString& days) const
{
    // The parentheses keep a sum whole, since || binds tighter than +; -3 becomes the modifier '-3
    // days'.
    if (isSQLite())
        return QStringLiteral("datetime(%1, (%2) || ' days')").arg(ts, days);
    return QStringLiteral("(%1 + (%2) * INTERVAL '1 day')").arg(ts, days);
}

QString Dialect::dateOf(const QString& ts) const
{
    if (isSQLite())
        return QStringLiteral("datetime(%1, 'start of day')").arg(ts);
    return QStringLiteral("date_trunc('day', %1)").arg(ts);
}

QString Dialect::castInt(const QString& expr) const
{
    return isSQLite() ? QStringLiteral("CAST(%1 AS INTEGER)").arg(expr) : QStringLiteral("CAST(%1 AS bigint)").arg(expr);
}

QString Dialect::castText(const QString& expr) const
{
    return QStringLiteral("CAST(%1 AS text)").arg(expr);
}

// Rounds to seven significant digits by way of text: 0.123456789 becomes 0.1234568. The server's
// pattern has one digit before the point and six after it.
QString sevenDigits(const Dialect& d, const QString& expr)
{
    if (d.isSQLite())
        return QStringLiteral("CAST(printf('%.7g', %1) AS REAL)").arg(expr);
    return QStringLiteral("CAST(to_char(CAST(%1 AS double precision), '9.999999EEEE') AS double precision)").arg(expr);
}

// A ctid is the row's physical place and changes when the row is updated, so one read earlier
// finds the row only while it is unchanged.
QString Dialect::rowIdentity() const
{
    return isSQLite() ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

// Read as text such as (0,5), which boundRowIdentity casts back to a tid.
QString Dialect::readRowIdentity() const
{
    return isSQLite() ? QStringLiteral("rowid") : QStringLiteral("ctid::text");
}

QString Dialect::boundRowIdentity() const
{
    return isSQLite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS tid)");
}

QVariant Dialect::rowIdentityValue(const QVariant& read) const
{
    return isSQLite() ? QVariant(read.toLongLong()) : QVariant(read.toString());
}

bool Dialect::isUniqueViolation(const QString& code, const QString& message) const
{
    if (isPostgres())
        return code == QLatin1String("23505");
    // SQLite's constraint code (or its extended codes for a unique and a primary
    // key) names any broken rule; its message tells a unique key from the rest.
    static const QStringList codes{QStringLiteral("19"), QStringLiteral("1555"), QStringLiteral("2067")};
    // A missing NOT NULL value also comes as 19, but its message differs and gives false.
    return codes.contains(code) && message.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
}

QString Dialect::rowLock() const
{
    return isSQLite() ? QString() : QStringLiteral(" FOR UPDATE");
}

// Takes the number from lockNumber; the server frees the lock at commit or rollback.
QString Dialect::holdUntilCommit() const
{
    return isSQLite() ? QString() : QStringLiteral("SELECT pg_advisory_xact_lock(?)");
}

QString Dialect::plansReused(bool reuse) const
{
    if (isSQLite())
        return QString();
    // The last argument, true, limits the setting to the current transaction; afterwards the
    // session's own plan mode holds again.
    return reuse ? QStringLiteral("SELECT pg_catalog.set_config('plan_cache_mode', 'force_generic_plan', true)")
                 : QStringLiteral("SELECT pg_catalog.set_config('plan_cache_mode', 'force_custom_plan', true)");
}

QString Dialect::timeAsRead(const QString& column) const
{
    if (isSQLite())
        return column;
    // Adding half a millisecond before cutting rounds to the nearest one: .1236 becomes .124 and
    // .1234 becomes .123.
    return QStringLiteral("date_trunc('milliseconds', %1 + interval '0.5 milliseconds')").arg(column);
}

// The hash's first eight bytes, read in a fixed byte order, give every workstation the same number
// for a name. Names differing only in case get different numbers.
qint64 Dialect::lockNumber(const QString& name)
{
    const QByteArray h = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return qFromBigEndian<qint64>(h.constData());
}

// The bound pattern must put a backslash before a %, _ or backslash meant literally.
QString Dialect::likeCaseBlind(const QString& column) const
{
    if (isSQLite())
        return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
    return QStringLiteral("lower(CAST(%1 AS text)) LIKE lower(?) ESCAPE '\\'").arg(column);
}

// Makes the engine look up the table once for each row to its left: SQLite does not reorder a
// CROSS JOIN, and LATERAL lets the condition name columns from the left. Rows without a match drop
// out.
QString Dialect::joinEachRow(const QString& table, const QString& alias, const QString& condition) const
{
    if (isSQLite())
        return QStringLiteral("CROSS JOIN %1 %2 ON %3").arg(table, alias, condition);
    // OFFSET 0 keeps the planner from pulling the subquery up into a hash join.
    return QStringLiteral("CROSS JOIN LATERAL (SELECT * FROM %1 %2 WHERE %3 OFFSET 0) %2").arg(table, alias, condition);
}

// On SQLite both statements are needed, one for the table and one for its audit copy, and each
// changes only rows still holding the plain text. The server's function is given no plain text.
QList<Dialect::Bound> Dialect::rehashUserPassword(const QString& hash, const QString& name, const QString& plain) const
{
    if (isSQLite())
        return {{QStringLiteral("UPDATE Users SET PassWord = ? WHERE Name = ? AND PassWord = ?"), {hash, name, plain}},
                {QStringLiteral("UPDATE UsersAudit SET PassWord = ? WHERE Name = ? AND PassWord = ?"), {hash, name, plain}}};
    return {{QStringLiteral("SELECT qv_rehash_user_password(CAST(? AS text), CAST(? AS text))"), {hash, name}}};
}

QList<Dialect::Bound> Dialect::rehashOptionPassword(const QString& hash, qint64 optionId, const QString& plain) const
{
    // Only options with these two descriptions are touched, whatever their case or outer spaces.
    if (isSQLite())
        return {{QStringLiteral("UPDATE Options SET Contents = ? WHERE OptionID = ? AND Contents = ? "
                                "AND UPPER(TRIM(Description)) IN ('OPTPASS', 'PRINTALL')"),
                 {hash, optionId, plain}},
                {QStringLiteral("UPDATE OptionsAudit SET Contents = ? WHERE OptionID = ? AND Contents = ? "
                                "AND UPPER(TRIM(Description)) IN ('OPTPASS', 'PRINTALL')"),
                 {hash, optionId, plain}}};
    return {{QStringLiteral("SELECT qv_rehash_option_password(CAST(? AS text), CAST(? AS bigint))"), {hash, optionId}}};
}

QString Dialect::typeInteger() const { return isSQLite() ? QStringLiteral("INTEGER") : QStringLiteral("integer"); }
QString Dialect::typeBigInt() const { return isSQLite() ? QStringLiteral("INTEGER") : QStringLiteral("bigint"); }
QString Dialect::typeDouble() const { return isSQLite() ? QStringLiteral("REAL") : QStringLiteral("double precision"); }
QString Dialect::typeText(bool ci) const
{
    if (isSQLite())
        return ci ? QStringLiteral("TEXT COLLATE ") + QLatin1String(TextCollation) : QStringLiteral("TEXT");
    return ci ? QStringLiteral("citext") : QStringLiteral("text");
}
QString Dialect::typeDateTime() const { return isSQLite() ? QStringLiteral("TEXT") : QStringLiteral("timestamp(3)"); }
QString Dialect::typeBytes() const { return isSQLite() ? QStringLiteral("BLOB") : QStringLiteral("bytea"); }
// BY DEFAULT lets a load store its own numbers; the server's sequence does not follow those by
// itself, hence numberingFollows.
QString Dialect::identityColumn() const
{
    return isSQLite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

} // namespace db
