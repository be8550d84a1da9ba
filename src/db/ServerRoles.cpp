#include "db/ServerRoles.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include <QRegularExpression>

namespace db {

namespace serverroles {

QString quoted(const QString& name)
{
    if (!validRoleName(name))
        throw qv::Error(QStringLiteral("\"%1\" cannot be a role name: use letters, digits and _.").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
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
    exec(owner, QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT").arg(role));
    if (password && !password->isEmpty()) {
        // The server takes a password only as text in the statement: it is put there
        // on the server, from a bound value, so that it is in no statement text here.
        exec(owner, QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.qv_set_password(r text, p text) RETURNS void "
                                   "LANGUAGE plpgsql AS $$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', r, p); END $$"));
        scalar(owner, QStringLiteral("SELECT pg_temp.qv_set_password(?, ?)"), {login, *password});
    }
    return true;
}

void grantProgramLogin(Connection& owner, const QString& login)
{
    if (owner.dialect().isSQLite())
        return;
    const QString role = serverroles::quoted(login);
    const QString schema = QLatin1Char('"') + scalar(owner, QStringLiteral("SELECT current_schema()")).toString()
                           + QLatin1Char('"');
    Transaction tx(owner);
    exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(schema));
    exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(schema, role));
    exec(owner, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
    exec(owner, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, role));
    exec(owner, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
    for (const QString& t : tableNames(owner))
        if (t.endsWith(QLatin1String("audit"), Qt::CaseInsensitive))
            exec(owner, QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON TABLE %1.%2 FROM %3")
                            .arg(schema, QLatin1Char('"') + t + QLatin1Char('"'), role));
    exec(owner, QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role));
    tx.commit();
}

} // namespace db
