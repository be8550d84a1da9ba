#include "db/ServerRoles.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include <QRegularExpression>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace db {

namespace serverroles {

QString quoted(const QString& name)
{
    if (!validRoleName(name))
        throw qv::Error(QStringLiteral("\"%1\" cannot be a role name: use letters, digits and _.").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A name read from the server's catalogue (the schema, the database), as an identifier.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

PGconn* clientOf(Connection& c)
{
    const QVariant h = c.database().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        throw qv::Error(QStringLiteral("The server's client library cannot be reached on this connection."));
    return *static_cast<PGconn* const*>(h.constData());
}

// A text libpq made, handed back and freed.
QString taken(char* made)
{
    if (!made)
        return {};
    const QString out = QString::fromUtf8(made);
    PQfreemem(made);
    return out;
}

// The role's password as the server keeps it (a SCRAM-SHA-256 verifier), made
// here so that the password itself is in no statement the server sees or logs.
QString passwordClause(Connection& c, const QString& role, const QString& password)
{
    PGconn* pg = clientOf(c);
    const QByteArray r = role.toUtf8(), p = password.toUtf8();
    const QString verifier = taken(PQencryptPasswordConn(pg, p.constData(), r.constData(), "scram-sha-256"));
    if (verifier.isEmpty())
        throw qv::Error(QStringLiteral("The login's password could not be prepared: %1")
                            .arg(QString::fromUtf8(PQerrorMessage(pg)).trimmed()));
    const QByteArray v = verifier.toUtf8();
    const QString literal = taken(PQescapeLiteral(pg, v.constData(), size_t(v.size())));
    if (literal.isEmpty())
        throw qv::Error(QStringLiteral("The login's password could not be prepared."));
    return QStringLiteral(" PASSWORD ") + literal;
}

bool isAuditCopy(const QString& table)
{
    return table.endsWith(QLatin1String("audit"), Qt::CaseInsensitive);
}

bool isArchiveCopy(const QString& table)
{
    return table.startsWith(QLatin1String("arc"), Qt::CaseInsensitive)
           || table.endsWith(QLatin1String("arc"), Qt::CaseInsensitive);
}

} // namespace serverroles

bool validRoleName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return valid.match(name).hasMatch();
}

bool ensureLoginRole(Connection& owner, const QString& login, const std::optional<QString>& password)
{
    const QString role = serverroles::quoted(login);
    if (owner.dialect().isSQLite() || exists(owner, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {login}))
        return false;
    const QString pass = password && !password->isEmpty() ? serverroles::passwordClause(owner, login, *password) : QString();
    exec(owner, QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT%2").arg(role, pass));
    return true;
}

void grantProgramLogin(Connection& owner, const QString& login)
{
    if (owner.dialect().isSQLite())
        return;
    const QString role = serverroles::quoted(login);
    const QString schema = serverroles::quotedName(scalar(owner, QStringLiteral("SELECT current_schema()")).toString());
    const QString database = serverroles::quotedName(scalar(owner, QStringLiteral("SELECT current_database()")).toString());
    Transaction tx(owner);
    exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(schema));
    exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(schema, role));
    // A temporary table, view or function of the session's own could stand in for
    // one of the schema's where a name is looked up: the program makes none.
    exec(owner, QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(database));
    exec(owner, QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM %2").arg(database, role));
    exec(owner, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
    exec(owner, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, role));
    exec(owner, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
    for (const QString& t : tableNames(owner)) {
        const QString table = schema + QLatin1Char('.') + serverroles::quotedName(t);
        // The history of the results: the audit copies (and the mark setup writes)
        // are read only; an archive copy is added to, never changed or emptied.
        if (serverroles::isAuditCopy(t) || t.compare(QLatin1String(schema::MarkTable), Qt::CaseInsensitive) == 0)
            exec(owner, QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON TABLE %1 FROM %2").arg(table, role));
        else if (serverroles::isArchiveCopy(t))
            exec(owner, QStringLiteral("REVOKE UPDATE, DELETE ON TABLE %1 FROM %2").arg(table, role));
    }
    exec(owner, QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role));
    // The functions that run with the owner's rights: only those the program calls.
    exec(owner, QStringLiteral("REVOKE ALL ON FUNCTION %1.qv_audit() FROM %2").arg(schema, role));
    exec(owner, QStringLiteral("GRANT EXECUTE ON FUNCTION %1.qv_rehash_user_password(text, text, text), "
                               "%1.qv_rehash_option_password(text, bigint, text) TO %2")
                    .arg(schema, role));
    tx.commit();
}

QStringList rightsLeftToLogin(Connection& owner, const QString& login)
{
    QStringList left;
    if (owner.dialect().isSQLite())
        return left;
    if (scalar(owner, QStringLiteral("SELECT has_database_privilege(CAST(? AS text), current_database(), 'TEMPORARY')"),
               {login})
            .toBool())
        left.append(QStringLiteral("The login %1 may still make temporary tables: the owner of the database, not %2, "
                                   "must run REVOKE TEMPORARY ON DATABASE %3 FROM PUBLIC (and FROM %1).")
                        .arg(login, owner.config().login.isEmpty() ? QStringLiteral("this role") : owner.config().login,
                             scalar(owner, QStringLiteral("SELECT current_database()")).toString()));
    if (scalar(owner, QStringLiteral("SELECT has_schema_privilege(CAST(? AS text), current_schema(), 'CREATE')"), {login})
            .toBool())
        left.append(QStringLiteral("The login %1 may still make tables in the schema %2.")
                        .arg(login, scalar(owner, QStringLiteral("SELECT current_schema()")).toString()));
    return left;
}

bool giveUpMakingRoles(Connection& owner)
{
    if (owner.dialect().isSQLite())
        return true;
    const QList<Row> me =
        rows(owner, QStringLiteral("SELECT rolcreaterole, rolsuper FROM pg_roles WHERE rolname = current_user"));
    if (me.isEmpty() || !me[0][0].toBool() || me[0][1].toBool())
        return true;
    try {
        exec(owner, QStringLiteral("ALTER ROLE CURRENT_USER NOCREATEROLE"));
    } catch (const SqlError&) {
        return false;
    }
    return true;
}

} // namespace db
