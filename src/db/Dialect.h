#pragma once
// What differs between the two engines. Everything else is written once, in the
// SQL both understand: LIMIT, ON CONFLICT ... DO UPDATE, RETURNING, COALESCE,
// IS NOT DISTINCT FROM, and the functions registered by the connection
// (soundex on both; upper, lower and LIKE folding beyond ASCII on SQLite).
#include "db/Engine.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isSQLite() const { return m_engine == Engine::SQLite; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // The server's current local time, to the second.
    QString now() const;
    // The server's current date at midnight.
    QString today() const;
    // Whole days from timestamp expression a to b (b - a), as an integer.
    QString daysBetween(const QString& a, const QString& b) const;
    // Minutes from timestamp expression a to b, as a number.
    QString minutesBetween(const QString& a, const QString& b) const;
    // A timestamp expression moved by a whole number of days (an SQL expression).
    QString addDays(const QString& ts, const QString& days) const;
    // A timestamp expression cut to its date (midnight).
    QString dateOf(const QString& ts) const;
    // Converts a text expression to an integer.
    QString castInt(const QString& expr) const;
    // Converts any expression to text.
    QString castText(const QString& expr) const;
    // Concatenation is || on both; kept here for the rare caller that wants it spelt out.
    QString concat(const QString& a, const QString& b) const { return a + QStringLiteral(" || ") + b; }

    // A row's own identity, to tell apart rows equal in every column: the
    // expression to compare and order by. It holds only while the row is not
    // changed, so it is read and used inside one transaction.
    QString rowIdentity() const;
    // The identity as a select list reads it, in a form that can be bound back.
    QString readRowIdentity() const;
    // Where a read identity is bound: `rowIdentity() + " = " + boundRowIdentity()`.
    QString boundRowIdentity() const;
    // A read identity as it is bound back to boundRowIdentity().
    QVariant rowIdentityValue(const QVariant& read) const;

    // Added at the end of a SELECT inside a transaction: the rows read stay
    // locked until the transaction ends, so that another workstation cannot
    // change them between the read and this transaction's write. Empty on
    // SQLite, whose write transaction (BEGIN IMMEDIATE) already holds them all.
    QString rowLock() const;

    // The named lock taken inside a transaction and held until it ends: the
    // statement, with lockNumber(name) bound. Empty on SQLite, where the write
    // transaction already admits one writer at a time. Take it through
    // db::holdUntilCommit.
    QString holdUntilCommit() const;
    // The number of a named lock, the same in every program and on every run.
    static qint64 lockNumber(const QString& name);

    // Statements are planned for the values of each run (the connection asks so
    // when it opens). The statement that makes those sent after it, up to the
    // end of the transaction, reuse one plan for any values (`reuse`) or go
    // back to a plan per run. Empty on SQLite, which keeps one plan a prepared
    // statement. Use it through db::PlansReused.
    QString plansReused(bool reuse) const;

    // A timestamp column as the driver reads it, to compare with a time read
    // before: the server keeps microseconds and the driver rounds them to the
    // millisecond.
    QString timeAsRead(const QString& column) const;

    // The text column matched case-blind (beyond ASCII) against a bound LIKE
    // pattern whose backslash escapes % and _ (db::likeStarts and the like). On
    // the server through the lower-cased text, which a name index can hold.
    QString likeCaseBlind(const QString& column) const;

    // A join the plan must take row by row from the tables before it: each of
    // their rows looks up its own rows of `table` (called `alias`) where
    // `condition` holds, which may name the earlier tables. For a read driven
    // by a short period when the server's guess of the rows per key is far too
    // high and it would rather read the whole table once. SQLite keeps the
    // order a cross join is written in; the server needs a lateral subquery it
    // may not fold back into a plain join.
    QString joinEachRow(const QString& table, const QString& alias, const QString& condition) const;

    // Whether the schema's server expression indexes (a name's sound, its
    // folded form) exist: the server keeps them; on SQLite the functions are the
    // connection's own, so no index can hold their results and a read that
    // wants one must find another road.
    bool keepsExpressionIndexes() const { return isPostgres(); }

    // A statement with the values it is run with.
    struct Bound {
        QString sql;
        QList<QVariant> values;
    };
    // Replaces a user's plain password by its hash in Users: the hash, the user's
    // name and the plain text as stored. On SQLite the user's audit copies holding
    // the same plain text take the hash too. On the server the plain text is sent
    // nowhere (a statement's values reach the server's log): a function of the
    // schema's owner replaces whatever plain text the user's row holds by the hash,
    // and the copy that change leaves in UsersAudit with it; no other audit copy
    // (the login may not change one; the owner's upkeep hashes the older plain
    // copies).
    QList<Bound> rehashUserPassword(const QString& hash, const QString& name, const QString& plain) const;
    // The same for a password option (OPTPASS, PRINTALL) in Options (and, on
    // SQLite, OptionsAudit), by the option's OptionID.
    QList<Bound> rehashOptionPassword(const QString& hash, qint64 optionId, const QString& plain) const;

    // Whether a refused statement (its engine's code and message) was refused
    // because a stored row holds the unique key it would write.
    bool isUniqueViolation(const QString& code, const QString& message) const;

    // Column types for the schema module.
    QString typeInteger() const;
    QString typeBigInt() const;
    QString typeDouble() const;
    QString typeText(bool caseInsensitive) const;
    QString typeDateTime() const;
    QString typeBytes() const;
    QString identityColumn() const; // a 64-bit key filled by the database

private:
    Engine m_engine;
};

} // namespace db
