#include "db/ServerRoles.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <functional>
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

// True (as SQL over a role oid `who`) when the session's role owns it: itself,
// or pg_database_owner in a database the role owns (the public schema of a new
// database), or the role is a superuser.
QString ownedByMe(const QString& who)
{
    return QStringLiteral(
               "(%1 = (SELECT oid FROM pg_roles WHERE rolname = current_user) "
               "OR (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) "
               "OR (%1 = (SELECT oid FROM pg_roles WHERE rolname = 'pg_database_owner') "
               "AND (SELECT datdba FROM pg_database WHERE datname = current_database()) = "
               "(SELECT oid FROM pg_roles WHERE rolname = current_user)))")
        .arg(who);
}

// The schemas of the server itself and of each session's temporary objects.
const char* const NotSystemSchema = "n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' "
                                    "AND n.nspname NOT LIKE 'pg\\_temp\\_%'";

// The functions this version of the schema makes in the site's schema, by name
// and the types of their arguments: a function of the same name taking other
// arguments is another function.
bool madeBySetup(const QString& function, const QString& argumentTypes)
{
    static const QHash<QString, QString> own{{QStringLiteral("qv_user"), QString()},
                                             {QStringLiteral("soundex"), QStringLiteral("text")},
                                             {QStringLiteral("qv_audit"), QString()},
                                             {QStringLiteral("qv_rehash_user_password"), QStringLiteral("text, text")},
                                             {QStringLiteral("qv_rehash_option_password"), QStringLiteral("text, bigint")}};
    const auto it = own.find(function);
    return it != own.end() && *it == argumentTypes;
}

// A parameter name as the server's catalogue keeps it in a setting ("search_path",
// "qv.user"), safe to write into a RESET.
bool plainParameter(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return plain.match(name).hasMatch();
}

// A step of bringing the database to its state: its own savepoint, so that a
// refusal leaves the others to run. True when it ran.
bool step(Connection& c, const std::function<void()>& work)
{
    try {
        Transaction tx(c);
        work();
        tx.commit();
        return true;
    } catch (const SqlError&) {
        return false;
    }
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
    // The owner's own tables only: another role's table (one the login made while
    // it could) would refuse the owner and stop the whole grant half-way.
    QStringList data, readOnly, addOnly, sequences;
    for (const Row& r : rows(owner, QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON "
                                                   "n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                                                   "c.relkind IN ('r', 'p', 'S') AND %1 ORDER BY c.relname")
                                    .arg(serverroles::ownedByMe(QStringLiteral("c.relowner"))))) {
        const QString t = r[0].toString();
        const QString table = schema + QLatin1Char('.') + serverroles::quotedName(t);
        if (r[1].toString() == QLatin1String("S"))
            sequences.append(table);
        else {
            data.append(table);
            // The history of the results: the audit copies (and the mark setup writes)
            // are read only; an archive copy is added to, never changed or emptied.
            if (serverroles::isAuditCopy(t) || t.compare(QLatin1String(schema::MarkTable), Qt::CaseInsensitive) == 0)
                readOnly.append(table);
            else if (serverroles::isArchiveCopy(t))
                addOnly.append(table);
        }
    }
    const auto onEach = [&](const QString& what, const QStringList& tables) {
        if (!tables.isEmpty())
            exec(owner, what.arg(tables.join(QStringLiteral(", ")), role));
    };
    onEach(QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2"), data);
    onEach(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO %2"), data);
    onEach(QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON TABLE %1 FROM %2"), readOnly);
    onEach(QStringLiteral("REVOKE UPDATE, DELETE ON TABLE %1 FROM %2"), addOnly);
    onEach(QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %1 TO %2"), sequences);
    // The functions that run with the owner's rights: only those the program calls.
    exec(owner, QStringLiteral("REVOKE ALL ON FUNCTION %1.qv_audit() FROM %2").arg(schema, role));
    exec(owner, QStringLiteral("GRANT EXECUTE ON FUNCTION %1.qv_rehash_user_password(text, text), "
                               "%1.qv_rehash_option_password(text, bigint) TO %2")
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

namespace db {

QString siteSchema(Connection& owner)
{
    // A schema holds a site when it holds the mark, or the site's tables without
    // the mark (an older database, marked at its first setup).
    const QList<Row> marked = rows(
        owner, QStringLiteral("SELECT DISTINCT n.nspname, %1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                              "c.relnamespace WHERE c.relname IN (pg_catalog.lower(?), 'demographics') AND c.relkind = "
                              "'r' ORDER BY n.nspname")
                   .arg(serverroles::ownedByMe(QStringLiteral("n.nspowner"))),
        {QLatin1String(schema::MarkTable)});
    QStringList mine;
    for (const Row& r : marked)
        if (r[1].toBool())
            mine.append(r[0].toString());
    if (mine.size() > 1)
        throw qv::Error(QStringLiteral("The schemas %1 of the role %2 each hold a laboratory database's mark or its "
                                       "tables: setup cannot tell which is the site's. Remove the ones that are not.")
                            .arg(mine.join(QStringLiteral(", ")), owner.config().login));
    const QString schema = mine.isEmpty() ? QStringLiteral("public") : mine.first();
    const QList<Row> found =
        rows(owner, QStringLiteral("SELECT %1, pg_get_userbyid(n.nspowner) FROM pg_namespace n WHERE n.nspname = ?")
                        .arg(serverroles::ownedByMe(QStringLiteral("n.nspowner"))),
             {schema});
    if (found.isEmpty())
        throw qv::Error(QStringLiteral("The database has no schema %1 for the site's tables.").arg(schema));
    if (!found[0][0].toBool())
        throw qv::Error(QStringLiteral("The schema %1 belongs to the role %2, not to %3: a schema the owner does not own "
                                       "cannot hold the site's tables. A superuser may run ALTER SCHEMA %1 OWNER TO %3.")
                            .arg(schema, found[0][1].toString(), owner.config().login));
    return schema;
}

SiteState bringToKnownState(Connection& owner, const QString& login)
{
    SiteState out;
    if (owner.dialect().isSQLite())
        return out;
    using serverroles::quotedName;
    using serverroles::step;
    const QString role = serverroles::quoted(login);
    const QString me = owner.config().login.isEmpty() ? scalar(owner, QStringLiteral("SELECT current_user")).toString()
                                                      : owner.config().login;
    const QString site = scalar(owner, QStringLiteral("SELECT current_schema()")).toString();
    const QString database = scalar(owner, QStringLiteral("SELECT current_database()")).toString();
    const QString notSystem = QLatin1String(serverroles::NotSystemSchema);

    // The login a member of no role: a member may act as that role (SET ROLE).
    for (const Row& r : rows(owner, QStringLiteral("SELECT g.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = "
                                                   "m.roleid JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = ? "
                                                   "ORDER BY 1"),
                             {login})) {
        const QString group = r[0].toString();
        // A server may answer a revoke it does not carry out with a warning only.
        const auto stillMember = [&] {
            return exists(owner, QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                                "JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = ? AND g.rolname = ?"),
                          {login, group});
        };
        if (step(owner, [&] { exec(owner, QStringLiteral("REVOKE %1 FROM %2").arg(quotedName(group), role)); })
            && !stillMember())
            out.changed.append(QStringLiteral("the login %1 was taken out of the role %2").arg(login, group));
        else
            out.refused.append(QStringLiteral("the login %1 is a member of the role %2: a superuser must run REVOKE %2 "
                                              "FROM %1").arg(login, group));
    }
    // Nor may it make roles or databases.
    const QList<Row> attributes = rows(
        owner, QStringLiteral("SELECT rolsuper, rolcreaterole, rolcreatedb FROM pg_roles WHERE rolname = ?"), {login});
    if (!attributes.isEmpty() && attributes[0][0].toBool())
        out.refused.append(QStringLiteral("the login %1 is a superuser: a superuser must run ALTER ROLE %1 NOSUPERUSER")
                               .arg(login));
    if (!attributes.isEmpty() && (attributes[0][1].toBool() || attributes[0][2].toBool())) {
        if (step(owner, [&] { exec(owner, QStringLiteral("ALTER ROLE %1 NOCREATEROLE NOCREATEDB").arg(role)); }))
            out.changed.append(QStringLiteral("the login %1 may no longer make roles or databases").arg(login));
        else
            out.refused.append(QStringLiteral("the login %1 may make roles or databases: a superuser must run ALTER ROLE "
                                              "%1 NOCREATEROLE NOCREATEDB").arg(login));
    }
    // No schema of its own to come: no CREATE on the database.
    const QString mayCreate = QStringLiteral("SELECT has_database_privilege(CAST(? AS text), current_database(), 'CREATE')");
    if (scalar(owner, mayCreate, {login}).toBool()) {
        step(owner, [&] {
            exec(owner, QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC").arg(quotedName(database)));
            exec(owner, QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM %2").arg(quotedName(database), role));
        });
        if (scalar(owner, mayCreate, {login}).toBool())
            out.refused.append(QStringLiteral("the login %1 may make schemas in the database %2: its owner must run REVOKE "
                                              "CREATE ON DATABASE %2 FROM PUBLIC, %1").arg(login, database));
        else
            out.changed.append(QStringLiteral("the login %1 may no longer make schemas in the database %2").arg(login, database));
    }
    // No CREATE on a schema of the owner's (the login's own schemas are named below).
    for (const Row& r :
         rows(owner, QStringLiteral("SELECT n.nspname FROM pg_namespace n WHERE %1 AND %2 AND "
                                    "has_schema_privilege(CAST(? AS text), n.oid, 'CREATE') ORDER BY 1")
                         .arg(notSystem, serverroles::ownedByMe(QStringLiteral("n.nspowner"))),
              {login})) {
        const QString schema = r[0].toString();
        if (step(owner, [&] {
                exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(quotedName(schema)));
                exec(owner, QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(quotedName(schema), role));
            })
            && !scalar(owner, QStringLiteral("SELECT has_schema_privilege(CAST(? AS text), CAST(? AS text), 'CREATE')"),
                       {login, schema})
                    .toBool())
            out.changed.append(QStringLiteral("the login %1 may no longer make objects in the schema %2").arg(login, schema));
        else
            out.refused.append(QStringLiteral("the login %1 may make objects in the schema %2").arg(login, schema));
    }
    // No default privileges of the owner's objects to come, to any role (PUBLIC
    // included); the server's own default (every role may call a new function or
    // use a new type) is left as it is.
    static const QHash<QString, QString> kinds{{QStringLiteral("r"), QStringLiteral("TABLES")},
                                               {QStringLiteral("S"), QStringLiteral("SEQUENCES")},
                                               {QStringLiteral("f"), QStringLiteral("FUNCTIONS")},
                                               {QStringLiteral("T"), QStringLiteral("TYPES")},
                                               {QStringLiteral("n"), QStringLiteral("SCHEMAS")}};
    for (const Row& r :
         rows(owner, QStringLiteral("SELECT DISTINCT COALESCE(n.nspname, ''), CAST(d.defaclobjtype AS text), "
                                    "CASE WHEN a.grantee = 0 THEN '' ELSE pg_get_userbyid(a.grantee) END FROM "
                                    "pg_default_acl d LEFT JOIN pg_namespace n ON n.oid = d.defaclnamespace "
                                    "CROSS JOIN LATERAL aclexplode(d.defaclacl) a WHERE d.defaclrole = (SELECT oid "
                                    "FROM pg_roles WHERE rolname = current_user) AND a.grantee <> d.defaclrole "
                                    "AND NOT (a.grantee = 0 AND d.defaclobjtype IN ('f', 'T')) ORDER BY 1, 2, 3"))) {
        const QString schema = r[0].toString(), kind = kinds.value(r[1].toString()), grantee = r[2].toString();
        if (kind.isEmpty())
            continue;
        const QString in = schema.isEmpty() ? QString() : QStringLiteral(" IN SCHEMA ") + quotedName(schema);
        const QString where = schema.isEmpty() ? QString() : QStringLiteral(" in the schema ") + schema;
        const QString to = grantee.isEmpty() ? QStringLiteral("PUBLIC") : quotedName(grantee);
        const QString who = grantee == login    ? QStringLiteral("the login ") + login
                            : grantee.isEmpty() ? QStringLiteral("every role (PUBLIC)")
                                                : QStringLiteral("the role ") + grantee;
        const QString statement = QStringLiteral("ALTER DEFAULT PRIVILEGES%1 REVOKE ALL ON %2 FROM %3").arg(in, kind, to);
        if (step(owner, [&] { exec(owner, statement); }))
            out.changed.append(QStringLiteral("%1 no longer gets rights on the new %2 of %3%4").arg(who, kind.toLower(), me, where));
        else
            out.refused.append(QStringLiteral("%1 gets rights on the new %2 of %3%4: %3 must run %5")
                                   .arg(who, kind.toLower(), me, where, statement));
    }

    // What follows is undone by the owner where it may be (the statement is named
    // with what it undid) and refused, naming the statement someone else must
    // run, where it may not.
    const auto undo = [&](const QString& what, const QStringList& statements, const QString& who) {
        if (step(owner, [&] {
                for (const QString& sql : statements)
                    exec(owner, sql);
            }))
            out.changed.append(QStringLiteral("%1; undone: %2").arg(what, statements.join(QStringLiteral("; "))));
        else
            out.refused.append(QStringLiteral("%1; %2 must run %3").arg(what, who, statements.join(QStringLiteral("; "))));
    };
    const QString superuser = QStringLiteral("a superuser");
    const QString qsite = quotedName(site);
    const auto inSite = [&](const QString& name) -> QString { return qsite + QLatin1Char('.') + quotedName(name); };

    // No other role may act as the owner: a member of the owner's role may (SET ROLE).
    for (const Row& r : rows(owner, QStringLiteral("SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = "
                                                   "m.roleid JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = "
                                                   "current_user AND u.rolname <> ? ORDER BY 1"),
                             {login}))
        undo(QStringLiteral("the role %1 was a member of the role %2").arg(r[0].toString(), me),
             {QStringLiteral("REVOKE %1 FROM %2").arg(quotedName(me), quotedName(r[0].toString()))}, superuser);
    // Nor make schemas in the database or objects in the owner's schemas.
    for (const Row& r : rows(owner, QStringLiteral("SELECT DISTINCT pg_get_userbyid(a.grantee) FROM pg_database d CROSS "
                                                   "JOIN LATERAL aclexplode(d.datacl) a WHERE d.datname = "
                                                   "current_database() AND a.privilege_type = 'CREATE' AND a.grantee "
                                                   "NOT IN (0, d.datdba) ORDER BY 1")))
        undo(QStringLiteral("the role %1 may make schemas in the database %2").arg(r[0].toString(), database),
             {QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM %2").arg(quotedName(database), quotedName(r[0].toString()))},
             QStringLiteral("the owner of the database"));
    for (const Row& r : rows(owner, QStringLiteral("SELECT DISTINCT n.nspname, pg_get_userbyid(a.grantee) FROM pg_namespace "
                                                   "n CROSS JOIN LATERAL aclexplode(n.nspacl) a WHERE %1 AND %2 AND "
                                                   "a.privilege_type = 'CREATE' AND a.grantee NOT IN (0, n.nspowner) "
                                                   "ORDER BY 1, 2")
                                        .arg(notSystem, serverroles::ownedByMe(QStringLiteral("n.nspowner")))))
        undo(QStringLiteral("the role %1 may make objects in the schema %2").arg(r[1].toString(), r[0].toString()),
             {QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(quotedName(r[0].toString()), quotedName(r[1].toString()))},
             superuser);

    // No setting of the owner's, the login's or the database's: each session of
    // theirs would start with it (a path naming another schema, triggers skipped).
    // Logging is the administrator's and only named.
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT CASE WHEN s.setrole = 0 THEN '' ELSE pg_get_userbyid(s.setrole) END, "
                                        "s.setdatabase <> 0, c.setting FROM pg_db_role_setting s CROSS JOIN LATERAL "
                                        "unnest(s.setconfig) c(setting) WHERE (s.setdatabase = (SELECT oid FROM "
                                        "pg_database WHERE datname = current_database()) AND (s.setrole = 0 OR "
                                        "pg_get_userbyid(s.setrole) IN (current_user, ?))) OR (s.setdatabase = 0 AND "
                                        "pg_get_userbyid(s.setrole) IN (current_user, ?)) ORDER BY 1, 2, 3"),
                             {login, login})) {
        const QString holder = r[0].toString(), setting = r[2].toString();
        const QString parameter = setting.section(QLatin1Char('='), 0, 0);
        const QString whose = holder.isEmpty() ? QStringLiteral("the database %1").arg(database)
                              : r[1].toBool() ? QStringLiteral("the role %1 in the database %2").arg(holder, database)
                                              : QStringLiteral("the role %1").arg(holder);
        const QString what = QStringLiteral("%1 sets %2").arg(whose, setting);
        if (parameter.startsWith(QLatin1String("log_"), Qt::CaseInsensitive)) {
            out.named.append(what);
            continue;
        }
        const QString target = holder.isEmpty() ? QStringLiteral("DATABASE %1").arg(quotedName(database))
                               : r[1].toBool() ? QStringLiteral("ROLE %1 IN DATABASE %2").arg(quotedName(holder), quotedName(database))
                                               : QStringLiteral("ROLE %1").arg(quotedName(holder));
        if (!serverroles::plainParameter(parameter)) {
            out.refused.append(QStringLiteral("%1; a superuser must run ALTER %2 RESET ALL").arg(what, target));
            continue;
        }
        undo(what, {QStringLiteral("ALTER %1 RESET %2").arg(target, parameter)}, superuser);
    }

    // A function running with its owner's rights hidden in an extension (whose
    // members are the extension's own) is taken out of it, and removed unless it is
    // one of the site's own.
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT e.extname, n.nspname, p.proname, pg_get_function_identity_arguments(p.oid), "
                                        "oidvectortypes(p.proargtypes) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                        "p.pronamespace JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = "
                                        "p.oid AND d.deptype = 'e' JOIN pg_extension e ON e.oid = d.refobjid WHERE "
                                        "p.prosecdef AND %1 ORDER BY 1, 2, 3")
                                        .arg(notSystem))) {
        const QString schema = r[1].toString(), name = r[2].toString();
        const QString signature = QStringLiteral("%1.%2(%3)").arg(quotedName(schema), quotedName(name), r[3].toString());
        QStringList statements{QStringLiteral("ALTER EXTENSION %1 DROP FUNCTION %2").arg(quotedName(r[0].toString()), signature)};
        if (schema != site || !serverroles::madeBySetup(name, r[4].toString()))
            statements.append(QStringLiteral("DROP FUNCTION %1").arg(signature));
        undo(QStringLiteral("the function %1.%2(%3), running with its owner's rights, was a member of the extension %4")
                 .arg(schema, name, r[3].toString(), r[0].toString()),
             statements, QStringLiteral("the owner of the extension"));
    }

    // Every trigger in the site's schema is a declared table's audit trigger as
    // setup makes it: after an update or delete, for each row, calling the site's
    // qv_audit() with no condition and no columns. Any other (one on an audit or
    // archive copy among them) is removed; a missing one is made again below.
    QSet<QString> audited;
    for (const schema::Table& t : schema::tables())
        if (t.audited)
            audited.insert(t.name.toLower());
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT c.relname, t.tgname, t.tgtype = 25 AND t.tgfoid = (SELECT p.oid FROM "
                                        "pg_proc p WHERE p.pronamespace = n.oid AND p.proname = 'qv_audit' AND "
                                        "p.pronargs = 0) AND t.tgqual IS NULL AND t.tgnargs = 0 AND "
                                        "cardinality(CAST(t.tgattr AS int2[])) = 0 AND t.tgconstraint = 0 AND "
                                        "t.tgoldtable IS NULL AND t.tgnewtable IS NULL, %1, pg_get_userbyid(c.relowner) "
                                        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON "
                                        "n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = "
                                        "current_schema() ORDER BY 1, 2")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner"))))) {
        const QString table = r[0].toString(), trigger = r[1].toString();
        if (audited.contains(table) && trigger == QStringLiteral("trg_%1_audit").arg(table) && r[2].toBool())
            continue;
        const QString what = QStringLiteral("the trigger %1 on %2 was not made by setup").arg(trigger, table);
        if (!r[3].toBool())
            out.named.append(QStringLiteral("%1 (the table belongs to the role %2)").arg(what, r[4].toString()));
        else
            undo(what, {QStringLiteral("DROP TRIGGER %1 ON %2").arg(quotedName(trigger), inSite(table))}, superuser);
    }
    // No rule, policy or row-level security on the owner's tables: each would
    // change or hide what the program writes and reads.
    for (const Row& r : rows(owner, QStringLiteral("SELECT c.relname, r.rulename FROM pg_rewrite r JOIN pg_class c ON c.oid = "
                                                   "r.ev_class JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                                                   "n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND "
                                                   "r.rulename <> '_RETURN' AND %1 ORDER BY 1, 2")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner")))))
        undo(QStringLiteral("the rule %1 on %2 was not made by setup").arg(r[1].toString(), r[0].toString()),
             {QStringLiteral("DROP RULE %1 ON %2").arg(quotedName(r[1].toString()), inSite(r[0].toString()))}, superuser);
    for (const Row& r : rows(owner, QStringLiteral("SELECT c.relname, p.polname FROM pg_policy p JOIN pg_class c ON c.oid = "
                                                   "p.polrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                                                   "n.nspname = current_schema() AND %1 ORDER BY 1, 2")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner")))))
        undo(QStringLiteral("the policy %1 on %2 was not made by setup").arg(r[1].toString(), r[0].toString()),
             {QStringLiteral("DROP POLICY %1 ON %2").arg(quotedName(r[1].toString()), inSite(r[0].toString()))}, superuser);
    for (const Row& r : rows(owner, QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                                   "c.relnamespace WHERE n.nspname = current_schema() AND "
                                                   "(c.relrowsecurity OR c.relforcerowsecurity) AND %1 ORDER BY 1")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner")))))
        undo(QStringLiteral("the table %1 had row-level security").arg(r[0].toString()),
             {QStringLiteral("ALTER TABLE %1 NO FORCE ROW LEVEL SECURITY").arg(inSite(r[0].toString())),
              QStringLiteral("ALTER TABLE %1 DISABLE ROW LEVEL SECURITY").arg(inSite(r[0].toString()))},
             superuser);

    // No view and no function in the site's schema but the site's own, whoever
    // made it (the owner of a schema may remove what others made in it): a view
    // could show an audit copy to a role setup gave no right on it, and a function
    // taking one of the tables' row types would be chosen over the server's own.
    // The tables themselves hold data and are only named (below).
    for (int pass = 0; pass < 2; ++pass) { // a view over another view goes after it
        const QList<Row> views = rows(owner, QStringLiteral("SELECT c.relname, c.relkind, pg_get_userbyid(c.relowner) FROM "
                                                            "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                                                            "n.nspname = current_schema() AND c.relkind IN ('v', 'm', 'f') "
                                                            "ORDER BY 1"));
        for (const Row& r : views) {
            const QString kind = r[1].toString() == QLatin1String("v")   ? QStringLiteral("VIEW")
                                 : r[1].toString() == QLatin1String("m") ? QStringLiteral("MATERIALIZED VIEW")
                                                                         : QStringLiteral("FOREIGN TABLE");
            const QString statement = QStringLiteral("DROP %1 %2").arg(kind, inSite(r[0].toString()));
            const QString what = QStringLiteral("the %1 %2.%3 (of the role %4) was not made by setup")
                                     .arg(kind.toLower(), site, r[0].toString(), r[2].toString());
            if (step(owner, [&] { exec(owner, statement); }))
                out.changed.append(QStringLiteral("%1; undone: %2").arg(what, statement));
            else if (pass == 1)
                out.refused.append(QStringLiteral("%1; a superuser must run %2").arg(what, statement));
        }
    }
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT p.proname, pg_get_function_identity_arguments(p.oid), "
                                        "oidvectortypes(p.proargtypes), pg_get_userbyid(p.proowner), %1 FROM pg_proc p "
                                        "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = "
                                        "current_schema() AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = "
                                        "'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e') ORDER BY 1, 2")
                                        .arg(serverroles::ownedByMe(QStringLiteral("p.proowner"))))) {
        const QString name = r[0].toString();
        if (r[4].toBool() && serverroles::madeBySetup(name, r[2].toString()))
            continue;
        undo(QStringLiteral("the function %1.%2(%3) (of the role %4) was not made by setup")
                 .arg(site, name, r[1].toString(), r[3].toString()),
             {QStringLiteral("DROP ROUTINE %1.%2(%3)").arg(qsite, quotedName(name), r[1].toString())}, superuser);
    }

    // No right on the owner's tables and functions in the site's schema for any
    // role but the login (whose rights the grant below sets afresh), PUBLIC
    // included; column rights go with a table's. Every role may call the server's
    // and the site's plain functions (soundex), as on any database.
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT c.relname, CASE WHEN c.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, "
                                        "CASE WHEN a.grantee = 0 THEN '' ELSE pg_get_userbyid(a.grantee) END, "
                                        "string_agg(DISTINCT a.privilege_type, ', ') FROM pg_class c JOIN pg_namespace n "
                                        "ON n.oid = c.relnamespace LEFT JOIN pg_attribute at ON at.attrelid = c.oid AND "
                                        "at.attnum > 0 AND at.attacl IS NOT NULL CROSS JOIN LATERAL (SELECT * FROM "
                                        "aclexplode(c.relacl) UNION ALL SELECT * FROM aclexplode(at.attacl)) a WHERE "
                                        "n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'S') AND %1 AND "
                                        "a.grantee <> c.relowner AND (a.grantee = 0 OR pg_get_userbyid(a.grantee) <> ?) "
                                        "GROUP BY 1, 2, 3 ORDER BY 1, 3")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner"))),
                             {login})) {
        const QString grantee = r[2].toString();
        undo(QStringLiteral("%1 had %2 on %3")
                 .arg(grantee.isEmpty() ? QStringLiteral("every role (PUBLIC)") : QStringLiteral("the role ") + grantee,
                      r[3].toString(), r[0].toString()),
             {QStringLiteral("REVOKE ALL ON %1 %2 FROM %3")
                  .arg(r[1].toString(), inSite(r[0].toString()),
                       grantee.isEmpty() ? QStringLiteral("PUBLIC") : quotedName(grantee))},
             superuser);
    }
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT p.proname, pg_get_function_identity_arguments(p.oid), "
                                        "pg_get_userbyid(a.grantee) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                        "p.pronamespace CROSS JOIN LATERAL aclexplode(p.proacl) a WHERE n.nspname = "
                                        "current_schema() AND %1 AND a.grantee NOT IN (0, p.proowner) AND "
                                        "pg_get_userbyid(a.grantee) <> ? ORDER BY 1, 2, 3")
                                        .arg(serverroles::ownedByMe(QStringLiteral("p.proowner"))),
                             {login}))
        undo(QStringLiteral("the role %1 may call the function %2(%3)").arg(r[2].toString(), r[0].toString(), r[1].toString()),
             {QStringLiteral("REVOKE ALL ON FUNCTION %1.%2(%3) FROM %4")
                  .arg(qsite, quotedName(r[0].toString()), r[1].toString(), quotedName(r[2].toString()))},
             superuser);

    // Every declared table and audit copy the owner's, every audit trigger there
    // and enabled.
    QHash<QString, QPair<QString, QString>> present; // table -> its audit trigger's state, its owner
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT c.relname, COALESCE(CAST(t.tgenabled AS text), ''), "
                                        "pg_get_userbyid(c.relowner), %1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                        "c.relnamespace LEFT JOIN pg_trigger t ON t.tgrelid = c.oid AND t.tgname = "
                                        "'trg_' || c.relname || '_audit' WHERE n.nspname = current_schema() AND "
                                        "c.relkind = 'r'")
                                        .arg(serverroles::ownedByMe(QStringLiteral("c.relowner")))))
        present.insert(r[0].toString(), {r[1].toString(), r[3].toBool() ? QString() : r[2].toString()});
    QSet<QString> declared;
    const auto strangers = [&](const QString& table) {
        const QString stranger = present.value(table.toLower()).second;
        if (!present.contains(table.toLower()) || stranger.isEmpty())
            return false;
        out.refused.append(QStringLiteral("the table %1 belongs to the role %2, not to %3: setup cannot change it; a "
                                          "superuser must run ALTER TABLE %4 OWNER TO %5")
                               .arg(table, stranger, me, inSite(table.toLower()), quotedName(me)));
        return true;
    };
    for (const schema::Table& t : schema::tables()) {
        const QString name = t.name.toLower();
        declared.insert(name);
        if (t.audited)
            declared.insert(name + QStringLiteral("audit"));
        if (!present.contains(name))
            continue;
        const bool foreignTable = strangers(t.name);
        // An audit copy another role made: the trigger would keep the history
        // where that role may change it.
        const bool foreignCopy = t.audited && strangers(t.name + QStringLiteral("Audit"));
        if (foreignTable || foreignCopy || !t.audited || !present.contains(name + QStringLiteral("audit")))
            continue;
        const QString trigger = QStringLiteral("trg_%1_audit").arg(name);
        const QString state = present.value(name).first;
        if (state.isEmpty()) {
            if (step(owner, [&] {
                    exec(owner, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OR DELETE ON %2 FOR EACH ROW EXECUTE "
                                               "FUNCTION %3.qv_audit()").arg(trigger, inSite(name), qsite));
                }))
                out.changed.append(QStringLiteral("the audit trigger of %1 was made again").arg(t.name));
            else
                out.refused.append(QStringLiteral("the audit trigger of %1 could not be made").arg(t.name));
        } else if (state != QLatin1String("O") && state != QLatin1String("A")) {
            if (step(owner, [&] { exec(owner, QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER %2").arg(inSite(name), trigger)); }))
                out.changed.append(QStringLiteral("the audit trigger of %1 was enabled").arg(t.name));
            else
                out.refused.append(QStringLiteral("the audit trigger of %1 is disabled").arg(t.name));
        }
    }

    // What setup did not make elsewhere: other schemas and their tables and
    // functions, and the tables of the site's schema it does not declare.
    const QString sessionRole = scalar(owner, QStringLiteral("SELECT current_user")).toString();
    for (const Row& r : rows(owner, QStringLiteral("SELECT n.nspname, pg_get_userbyid(n.nspowner) FROM pg_namespace n "
                                                   "WHERE %1 AND n.nspname <> current_schema() ORDER BY 1")
                                        .arg(notSystem))) {
        const QString schema = r[0].toString(), holder = r[1].toString();
        // The server's default path looks in the schema named as the session's role
        // first: there a table of that schema stands in for the site's, in every
        // workstation's statements (the login's) or in an administrator's own
        // session as the owner. An empty one is removed where the owner may (a
        // schema that holds anything refuses a plain drop); any other is refused,
        // its contents left to whoever removes it.
        if (schema != login && schema != me && schema != sessionRole) {
            out.named.append(QStringLiteral("the schema %1 (of the role %2) was not made by setup").arg(schema, holder));
            continue;
        }
        const QString what = QStringLiteral("the schema %1 comes before the site's schema %2 wherever the %3 %1 looks a "
                                            "table up (the schema belongs to the role %4)")
                                 .arg(schema, site, schema == login ? QStringLiteral("login") : QStringLiteral("owner"), holder);
        const QString drop = QStringLiteral("DROP SCHEMA %1").arg(quotedName(schema));
        if (step(owner, [&] { exec(owner, drop); }))
            out.changed.append(QStringLiteral("%1; undone: %2").arg(what, drop));
        else
            out.refused.append(QStringLiteral("%1; a superuser must run %2 CASCADE").arg(what, drop));
    }
    for (const Row& r : rows(owner, QStringLiteral("SELECT n.nspname, c.relname, pg_get_userbyid(c.relowner) FROM "
                                                   "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE %1 AND "
                                                   "c.relkind IN ('r', 'p', 'v', 'm', 'f') ORDER BY 1, 2")
                                        .arg(notSystem))) {
        if (r[0].toString() == site && declared.contains(r[1].toString()))
            continue;
        out.named.append(QStringLiteral("the table %1.%2 (of the role %3) was not made by setup")
                             .arg(r[0].toString(), r[1].toString(), r[2].toString()));
    }
    // A function elsewhere that runs with the owner's rights acts as the owner for
    // whoever may call it: it is taken from every caller and refused.
    for (const Row& r : rows(owner, QStringLiteral(
                                        "SELECT n.nspname, p.proname, pg_get_function_identity_arguments(p.oid), "
                                        "pg_get_userbyid(p.proowner), p.prosecdef, %2 FROM pg_proc p JOIN pg_namespace n "
                                        "ON n.oid = p.pronamespace WHERE %1 AND n.nspname <> current_schema() AND NOT "
                                        "EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND "
                                        "d.objid = p.oid AND d.deptype = 'e') ORDER BY 1, 2")
                                        .arg(notSystem, serverroles::ownedByMe(QStringLiteral("p.proowner"))))) {
        const QString schema = r[0].toString(), name = r[1].toString();
        const QString function = QStringLiteral("%1.%2(%3)").arg(schema, name, r[2].toString());
        if (r[4].toBool() && r[5].toBool()) {
            const QString signature = QStringLiteral("%1.%2(%3)").arg(quotedName(schema), quotedName(name), r[2].toString());
            if (step(owner, [&] {
                    exec(owner, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(signature));
                    exec(owner, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM %2").arg(signature, role));
                }))
                out.changed.append(QStringLiteral("no one may call the function %1 any more").arg(function));
            out.refused.append(QStringLiteral("the function %1 runs with the rights of %2 and was not made by setup: "
                                              "remove it (DROP FUNCTION %3) and run setup again")
                                   .arg(function, r[3].toString(), signature));
        } else {
            out.named.append(
                QStringLiteral("the function %1 (of the role %2) was not made by setup").arg(function, r[3].toString()));
        }
    }
    return out;
}

} // namespace db
