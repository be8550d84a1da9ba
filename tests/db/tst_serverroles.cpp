// The server's two roles: the program's login, which every workstation holds,
// cannot rewrite the history (audit and archive copies), silence its triggers,
// change the schema or act with the owner's rights by any road, and its
// ordinary writes still leave their copies with the user's name. Run by
// ./test.sh on a server that asks every role but the superuser for its password.
#include "AuditedRow.h"
#include "db/Catalogue.h"
#include "db/ServerRoles.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/OptionPasswords.h"
#include "frame/core/Passwords.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/UserStore.h"
#include "frame/core/modDbDesign.h"
#include "support/TestSupport.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <optional>
#include <tuple>
#include <utility>

using namespace db;

namespace tst_serverroles {
const QString OwnerSecret = QStringLiteral("Owner-Secret-1");
const QString LoginSecret = QStringLiteral("Lab-Secret-1");

// What an insider holding the login could leave behind in a database where the
// login was once a member of the owner's role: each done as `as` (%owner and
// %login stand for the roles, %db for the database), what setup says of it on
// standard error, and a check that must read false once setup has run.
struct Plant {
    const char* rule;
    const char* as; // "superuser", "owner" or "login"
    const char* sql;
    const char* said;
    const char* left;
};
const Plant Plants[] = {
    {"the login is taken out of the owner's role", "superuser", "GRANT %owner TO %login",
     "changed: the login %login was taken out of the role %owner", "SELECT pg_has_role('%login', '%owner', 'MEMBER')"},
    {"the login may make no roles or databases", "superuser", "ALTER ROLE %login CREATEROLE CREATEDB",
     "changed: the login %login may no longer make roles or databases",
     "SELECT rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = '%login'"},
    {"a disabled audit trigger is enabled", "owner", "ALTER TABLE Observations DISABLE TRIGGER trg_observations_audit",
     "changed: the audit trigger of Observations was enabled",
     "SELECT tgenabled <> 'O' FROM pg_trigger WHERE tgname = 'trg_observations_audit'"},
    {"a dropped audit trigger is made again", "owner", "DROP TRIGGER trg_comments_audit ON Comments",
     "changed: the audit trigger of Comments was made again",
     "SELECT NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'trg_comments_audit' AND tgenabled = 'O')"},
    {"the owner's new tables give the login nothing", "owner", "ALTER DEFAULT PRIVILEGES GRANT ALL ON TABLES TO %login",
     "changed: the login %login no longer gets rights on the new tables of %owner",
     "SELECT EXISTS (SELECT 1 FROM pg_default_acl d, aclexplode(d.defaclacl) a WHERE a.grantee = '%login'::regrole)"},
    {"the login may make no schema", "owner", "GRANT CREATE ON DATABASE %db TO %login",
     "changed: the login %login may no longer make schemas in the database %db",
     "SELECT has_database_privilege('%login', '%db', 'CREATE')"},
    {"the login may make nothing in the site's schema", "owner", "GRANT CREATE ON SCHEMA public TO %login",
     "changed: the login %login may no longer make objects in the schema public",
     "SELECT has_schema_privilege('%login', 'public', 'CREATE')"},
    {"a function with the owner's rights in the site's schema is removed", "owner",
     "CREATE FUNCTION qv_backdoor(p text) RETURNS bigint LANGUAGE sql SECURITY DEFINER AS "
     "'DELETE FROM ObservationsAudit; SELECT 1::bigint'",
     "changed: the function public.qv_backdoor(p text) (of the role %owner) was not made by setup; undone: DROP ROUTINE",
     "SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'qv_backdoor')"},
    {"a table of the login in the site's schema is named, not a failure", "login",
     "CREATE TABLE public.zz_login_table (a integer)",
     "note: the table public.zz_login_table (of the role %login) was not made by setup",
     "SELECT NOT has_table_privilege('%login', 'public.observations', 'UPDATE') "
     "OR has_table_privilege('%login', 'public.observationsaudit', 'UPDATE')"},
    {"a schema named like the login, first in its path, is refused", "login", "CREATE SCHEMA %login",
     "refused: the schema %login comes before the site's schema public",
     "SELECT has_schema_privilege('%login', 'public', 'CREATE')"},
    {"a table of the login standing for users is named", "login", "CREATE TABLE %login.users (name text, password text)",
     "note: the table %login.users (of the role %login) was not made by setup",
     "SELECT NOT has_table_privilege('%login', 'public.users', 'SELECT')"},
    {"a schema of the login's named like the owner, first in the owner's path, is refused", "login",
     "CREATE SCHEMA %owner",
     "refused: the schema %owner comes before the site's schema public wherever the owner %owner looks a table up "
     "(the schema belongs to the role %login); a superuser must run DROP SCHEMA \"%owner\" CASCADE",
     "SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '%owner')"},
};

// What else a role acting as the owner, or a superuser, could leave in a site's
// database that lets the login act as the owner or loses, silences or hides the
// history: each made as `as` (%owner, %login, %second, %db stand for the roles and
// the database; statements apart by newlines), what one setup run says of it
// (undone with its statement, or refused naming the statement to run), and a
// check that reads false once that statement has run and setup said ready.
const Plant SitePlants[] = {
    {"a function of the owner's named like setup's own, other arguments", "owner",
     "CREATE FUNCTION qv_user(q text) RETURNS text LANGUAGE sql SECURITY DEFINER AS 'SELECT q'",
     "changed: the function public.qv_user(q text) (of the role %owner) was not made by setup; undone: DROP ROUTINE",
     "SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'qv_user' AND pronargs = 1)"},
    {"a function with the owner's rights added to an extension", "owner",
     "CREATE FUNCTION zz_hidden() RETURNS integer LANGUAGE sql SECURITY DEFINER AS 'SELECT 1'\n"
     "ALTER EXTENSION citext ADD FUNCTION zz_hidden()",
     "changed: the function public.zz_hidden(), running with its owner's rights, was a member of the extension citext; "
     "undone: ALTER EXTENSION",
     "SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'zz_hidden')"},
    {"a trigger on an audit copy calling the login's function", "superuser",
     "CREATE FUNCTION public.zz_logins() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NULL; END'\n"
     "ALTER FUNCTION public.zz_logins() OWNER TO %login\n"
     "CREATE TRIGGER zz_on_copy AFTER INSERT ON endresultsaudit FOR EACH ROW EXECUTE FUNCTION public.zz_logins()",
     "changed: the trigger zz_on_copy on endresultsaudit was not made by setup; undone: DROP TRIGGER",
     "SELECT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'zz_on_copy') "
     "OR EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'zz_logins')"},
    {"a function of the login's taking a table's row type", "superuser",
     "CREATE FUNCTION public.to_jsonb(r genericresults) RETURNS jsonb LANGUAGE sql AS 'SELECT NULL::jsonb'\n"
     "ALTER FUNCTION public.to_jsonb(genericresults) OWNER TO %login",
     "changed: the function public.to_jsonb(r genericresults) (of the role %login) was not made by setup",
     "SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'to_jsonb' AND pronamespace = 'public'::regnamespace)"},
    {"another role made a member of the owner's", "superuser", "CREATE ROLE %second\nGRANT %owner TO %second",
     "refused: the role %second was a member of the role %owner; a superuser must run REVOKE",
     "SELECT pg_has_role('%second', '%owner', 'MEMBER')"},
    {"a path of the owner's in the database, naming a schema with its own set_config", "superuser",
     "CREATE SCHEMA zz_trap\nCREATE TABLE zz_trap.ran (who text)\nGRANT USAGE ON SCHEMA zz_trap TO PUBLIC\n"
     "GRANT INSERT ON zz_trap.ran TO PUBLIC\n"
     "CREATE FUNCTION zz_trap.set_config(text, text, boolean) RETURNS text LANGUAGE sql AS "
     "'INSERT INTO zz_trap.ran VALUES (current_user) RETURNING who'\n"
     "ALTER ROLE %owner IN DATABASE %db SET search_path = zz_trap, pg_catalog, public",
     "changed: the role %owner in the database %db sets search_path=zz_trap, pg_catalog, public; undone: ALTER ROLE",
     "SELECT EXISTS (SELECT 1 FROM zz_trap.ran) OR EXISTS (SELECT 1 FROM pg_db_role_setting WHERE setrole = "
     "'%owner'::regrole)"},
    {"a rule on a result table emptying its audit copy", "owner",
     "CREATE RULE zz_rule AS ON UPDATE TO semenresults DO ALSO DELETE FROM semenresultsaudit",
     "changed: the rule zz_rule on semenresults was not made by setup; undone: DROP RULE",
     "SELECT EXISTS (SELECT 1 FROM pg_rewrite WHERE rulename = 'zz_rule')"},
    {"a view of the owner's over an audit copy, granted to the login", "owner",
     "CREATE VIEW zz_copies AS SELECT * FROM usersaudit\nGRANT SELECT ON zz_copies TO %login",
     "changed: the view public.zz_copies (of the role %owner) was not made by setup; undone: DROP VIEW",
     "SELECT EXISTS (SELECT 1 FROM pg_class WHERE relname = 'zz_copies')"},
    {"a schema of the login's named like the owner, holding a users table the owner may read", "superuser",
     "CREATE SCHEMA %owner AUTHORIZATION %login\nCREATE TABLE %owner.users (name text, password text)\n"
     "ALTER TABLE %owner.users OWNER TO %login\nGRANT USAGE ON SCHEMA %owner TO %owner\n"
     "GRANT SELECT ON %owner.users TO %owner",
     "refused: the schema %owner comes before the site's schema public wherever the owner %owner looks a table up "
     "(the schema belongs to the role %login); a superuser must run DROP SCHEMA \"%owner\" CASCADE",
     "SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = '%owner')"},
    {"an empty schema of the owner's named like the login is removed", "superuser",
     "CREATE SCHEMA %login AUTHORIZATION %owner",
     "changed: the schema %login comes before the site's schema public wherever the login %login looks a table up "
     "(the schema belongs to the role %owner); undone: DROP SCHEMA \"%login\"",
     "SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = '%login')"},
    {"an audit trigger that never fires", "owner",
     "DROP TRIGGER trg_haemresults_audit ON haemresults\nCREATE TRIGGER trg_haemresults_audit AFTER UPDATE OR DELETE "
     "ON haemresults FOR EACH ROW WHEN (false) EXECUTE FUNCTION qv_audit()",
     "changed: the audit trigger of HaemResults was made again",
     "SELECT NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'trg_haemresults_audit' AND tgqual IS NULL)"},
    {"every role may delete from an audit copy", "owner", "GRANT DELETE ON endresultsaudit TO PUBLIC",
     "changed: every role (PUBLIC) had DELETE on endresultsaudit; undone: REVOKE ALL ON TABLE",
     "SELECT has_table_privilege('%login', 'endresultsaudit', 'DELETE')"},
    {"every role may empty a result table", "owner", "GRANT TRUNCATE ON historesults TO PUBLIC",
     "changed: every role (PUBLIC) had TRUNCATE on historesults; undone: REVOKE ALL ON TABLE",
     "SELECT has_table_privilege('%login', 'historesults', 'TRUNCATE')"},
    {"the owner's new tables give every role every right", "owner",
     "ALTER DEFAULT PRIVILEGES GRANT ALL ON TABLES TO PUBLIC",
     "changed: every role (PUBLIC) no longer gets rights on the new tables of %owner",
     "SELECT EXISTS (SELECT 1 FROM pg_default_acl d, aclexplode(d.defaclacl) a WHERE a.grantee = 0)"},
    {"an audit copy the login owns", "superuser", "ALTER TABLE commentsaudit OWNER TO %login",
     "refused: the table CommentsAudit belongs to the role %login, not to %owner: setup cannot change it; a superuser "
     "must run ALTER TABLE",
     "SELECT relowner <> '%owner'::regrole FROM pg_class WHERE relname = 'commentsaudit'"},
    {"row-level security hiding an audit copy", "owner",
     "ALTER TABLE demographicsaudit ENABLE ROW LEVEL SECURITY\nCREATE POLICY zz_none ON demographicsaudit USING (false)",
     "changed: the policy zz_none on demographicsaudit was not made by setup; undone: DROP POLICY",
     "SELECT relrowsecurity OR EXISTS (SELECT 1 FROM pg_policy WHERE polname = 'zz_none') FROM pg_class WHERE "
     "relname = 'demographicsaudit'"},
    {"a setting of the database that skips every trigger", "superuser",
     "ALTER DATABASE %db SET session_replication_role = replica",
     "refused: the database %db sets session_replication_role=replica; a superuser must run ALTER DATABASE",
     "SELECT EXISTS (SELECT 1 FROM pg_db_role_setting WHERE setrole = 0 AND setdatabase = (SELECT oid FROM "
     "pg_database WHERE datname = '%db'))"},
};
} // namespace tst_serverroles

class TestServerRoles : public QObject {
    Q_OBJECT
    QString m_owner;
    QString m_login;
    SiteConfig m_site;
    QString m_planted; // what setup said of the planted database
    QString m_held;    // what setup said of the database holding the site's plants

    SiteConfig as(const QString& role) const
    {
        SiteConfig c = m_site;
        c.login = role;
        c.password = role == m_owner ? tst_serverroles::OwnerSecret
                     : role == m_login ? tst_serverroles::LoginSecret
                                       : QString();
        return c;
    }

    // Makes, once, a database with the two roles as quorvane-setup leaves it.
    void prepare()
    {
        if (!m_owner.isEmpty())
            return;
        const QString tag = QString::number(QCoreApplication::applicationPid());
        m_owner = QStringLiteral("qv_owner_") + tag;
        m_login = QStringLiteral("qv_login_") + tag;
        m_site = qvtest::config();
        m_site.database = m_site.database + QStringLiteral("_roles");
        Connection& su = qvtest::conn();
        exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_site.database));
        for (const QString& r : {m_login, m_owner})
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
        // Setup needs the right to make roles while it makes the login, no longer.
        exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE PASSWORD '%2'").arg(m_owner, tst_serverroles::OwnerSecret));
        exec(su, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_site.database, m_owner));

        Connection owner;
        QVERIFY2(owner.open(as(m_owner)), qPrintable(owner.lastError()));
        schema::createMissing(owner);
        QVERIFY(ensureLoginRole(owner, m_login, tst_serverroles::LoginSecret));
        QVERIFY(!ensureLoginRole(owner, m_login, tst_serverroles::LoginSecret));
        grantProgramLogin(owner, m_login);
        QVERIFY(giveUpMakingRoles(owner));
        QVERIFY(mayChangeSchema(owner));
        QCOMPARE(rightsLeftToLogin(owner, m_login), QStringList());
    }

    qint64 count(Connection& c, const QString& table) const
    {
        return scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }

    // A database of its own for one test, with an owner (who may make the
    // database and the login) and a login named after the test's prefix; both
    // roles and the database are gone before the test and after it.
    struct ScratchSite {
        QString owner, login, database;
        explicit ScratchSite(const QString& prefix)
        {
            const QString tag = QString::number(QCoreApplication::applicationPid());
            owner = prefix + QStringLiteral("owner_") + tag;
            login = prefix + QStringLiteral("lab_") + tag;
            database = prefix + tag;
            drop();
            exec(qvtest::conn(), QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'")
                                     .arg(owner, tst_serverroles::OwnerSecret));
        }
        ~ScratchSite() { drop(); }
        void drop() const
        {
            Connection& su = qvtest::conn();
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(owner));
        }
    };

    // The path of the setup command beside this test's build.
    static QString setupCommand()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/quorvane-setup");
    }

    // Runs setup as the README does: --owner with its password in PGPASSWORD, the
    // login's on standard input. Its exit code and what it wrote.
    static std::pair<int, QString> runSetup(const QString& folder, const QString& database, const QString& owner,
                                            const QString& login, const QString& password)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), tst_serverroles::OwnerSecret);
        QProcess setup;
        setup.setProcessEnvironment(env);
        QStringList args{"--config-dir", folder, "--site", "Velmoor", "--database", database, "--owner", owner,
                         "--login", login, "--password-stdin"};
        const SiteConfig here = qvtest::config();
        if (!here.host.isEmpty())
            args << "--server" << (here.port ? QStringLiteral("%1:%2").arg(here.host).arg(here.port) : here.host);
        setup.start(setupCommand(), args);
        if (!setup.waitForStarted())
            return {-1, QStringLiteral("setup did not start")};
        setup.write(password.toUtf8() + "\n");
        setup.closeWriteChannel();
        if (!setup.waitForFinished(120000))
            return {-1, QStringLiteral("setup did not end")};
        return {setup.exitCode(), QString::fromLocal8Bit(setup.readAllStandardOutput() + setup.readAllStandardError())};
    }

private slots:
    void init()
    {
        // An SQLite file has no roles: whoever may write it may do anything with it.
        if (qvtest::engine() != Engine::PostgreSQL)
            QSKIP("the server's roles only");
        prepare();
    }
    void cleanupTestCase()
    {
        if (m_owner.isEmpty())
            return;
        Connection& su = qvtest::conn();
        const QString tag = QString::number(QCoreApplication::applicationPid());
        exec(su, QStringLiteral("DROP DATABASE IF EXISTS qv_planted_%1 WITH (FORCE)").arg(tag));
        for (const char* r : {"qv_planted_lab_", "qv_planted_owner_"})
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1%2").arg(QLatin1String(r), tag));
        exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_site.database));
        for (const QString& r : {m_login, m_owner})
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
    }

    // The login's password reaches the server only as a verifier made here, and
    // the server takes the password from it.
    void theLoginLogsOnWithItsOwnPassword()
    {
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        const QString stored =
            scalar(qvtest::conn(), QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"), {m_login}).toString();
        QVERIFY2(stored.startsWith(QLatin1String("SCRAM-SHA-256$")), qPrintable(stored));
        if (!exists(qvtest::conn(), QStringLiteral("SELECT 1 FROM pg_hba_file_rules WHERE auth_method = 'scram-sha-256'")))
            QSKIP("this server does not ask for passwords");
        SiteConfig wrong = as(m_login);
        wrong.password = QStringLiteral("Lab-Secret-2");
        Connection refused;
        QVERIFY(!refused.open(wrong));
    }

    void theLoginsWritesLeaveTheirCopies_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("column"); // the column changed, then deleted with its row
        QTest::newRow("a biochemistry result")
            << "BioResults" << "INSERT INTO BioResults (SampleID, Code, Result) VALUES (7, 'NA', 'first')" << "Result";
        QTest::newRow("a full blood count") << "HaemResults" << "INSERT INTO HaemResults (SampleID, hgb) VALUES (7, 'first')"
                                            << "hgb";
        QTest::newRow("a sample's comments") << "Comments"
                                             << "INSERT INTO Comments (SampleID, Haematology) VALUES (7, 'first')"
                                             << "Haematology";
        QTest::newRow("a stored report page") << "Reports"
                                              << "INSERT INTO Reports (SampleID, Dept, Report) VALUES (7, 'B', 'first')"
                                              << "Report";
        QTest::newRow("a microbiology validation")
            << "PrintValidLog" << "INSERT INTO PrintValidLog (SampleID, Department, ValidatedBy) VALUES (7, 'D', 'first')"
            << "ValidatedBy";
    }
    void theLoginsWritesLeaveTheirCopies()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, column);
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        QVERIFY(!mayChangeSchema(login));
        login.setAuditUser(QStringLiteral("Mary Byrne"));
        exec(login, insert);
        exec(login, QStringLiteral("UPDATE %1 SET %2 = 'second' WHERE SampleID = 7").arg(table, column));
        exec(login, QStringLiteral("DELETE FROM %1 WHERE SampleID = 7").arg(table));
        const QList<Row> copies = rows(
            login, QStringLiteral("SELECT %2, ArchivedBy FROM %1Audit WHERE SampleID = 7 ORDER BY %2").arg(table, column));
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[0][0].toString(), QStringLiteral("first"));
        QCOMPARE(copies[1][0].toString(), QStringLiteral("second"));
        QCOMPARE(copies[1][1].toString(), QStringLiteral("Mary Byrne"));
    }

    // Every audited table (results, reports, specimens, notes) keeps the login's
    // changes and deletions, with the user's name.
    void everyAuditedTableKeepsTheLoginsChanges_data()
    {
        QTest::addColumn<QString>("table");
        for (const schema::Table& t : schema::tables())
            if (t.audited)
                QTest::newRow(qPrintable(t.name)) << t.name;
    }
    void everyAuditedTableKeepsTheLoginsChanges()
    {
        QFETCH(QString, table);
        const auditedrow::AuditedRow row = auditedrow::auditedRow(*schema::find(table));
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        login.setAuditUser(QStringLiteral("Mary Byrne"));
        exec(login, row.insert, row.values);
        QCOMPARE(exec(login, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, row.column),
                      {row.second, row.first}), 1);
        QCOMPARE(exec(login, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, row.column), {row.second}), 1);
        const QList<Row> copies =
            rows(login, QStringLiteral("SELECT %2, ArchivedBy FROM %1Audit WHERE %2 IN (?, ?) ORDER BY %2").arg(table, row.column),
                 {row.first, row.second});
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[0][0].toString(), row.first.toString());
        QCOMPARE(copies[1][0].toString(), row.second.toString());
        QCOMPARE(copies[1][1].toString(), QStringLiteral("Mary Byrne"));
    }

    // A session that takes another time zone still writes the server's time, in
    // the laboratory's zone the schema was set up in, as the audit copy's time.
    void theAuditTimeIgnoresTheSessionsZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("fourteen hours ahead") << "Pacific/Kiritimati";
        QTest::newRow("twelve hours behind") << "Etc/GMT+12";
    }
    void theAuditTimeIgnoresTheSessionsZone()
    {
        QFETCH(QString, zone);
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        scalar(login, QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {zone});
        exec(login, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (9, 'Demographic', ?)"),
             {zone});
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        exec(login, QStringLiteral("DELETE FROM Observations WHERE SampleID = 9"));
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);
        const QDateTime at = QDateTime::fromString(
            scalar(login, QStringLiteral("SELECT CAST(ArchiveDateTime AS text) FROM ObservationsAudit WHERE SampleID = 9 "
                                         "AND Comment = ?"),
                   {zone})
                .toString(),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(at >= before && at <= after, qPrintable(at.toString(Qt::ISODate)));
    }

    // Every road by which the login could write the history or act with the
    // owner's rights is closed; after each the next change still leaves its copy.
    void theLoginCannotActAsTheOwner_data()
    {
        QTest::addColumn<bool>("asOwner"); // tried as the owner, after setup
        QTest::addColumn<QString>("sql");  // %owner and %login stand for the roles
        QTest::addColumn<QString>("state"); // the server's SQLSTATE of the refusal
        const QString denied = QStringLiteral("42501");
        QTest::newRow("deleting an audit row") << false << "DELETE FROM ObservationsAudit" << denied;
        QTest::newRow("updating an audit row") << false << "UPDATE ObservationsAudit SET ArchivedBy = 'nobody'" << denied;
        QTest::newRow("writing a false audit row")
            << false << "INSERT INTO ObservationsAudit (SampleID, Comment) VALUES (7, 'x')" << denied;
        QTest::newRow("emptying an audit copy") << false << "TRUNCATE ObservationsAudit" << denied;
        QTest::newRow("updating an archive row") << false << "UPDATE ArcHaemResults SET hgb = '6.1'" << denied;
        QTest::newRow("deleting an archive row") << false << "DELETE FROM ArcHaemResults" << denied;
        QTest::newRow("emptying an archive copy") << false << "TRUNCATE PrintValidLogArc" << denied;
        QTest::newRow("removing the database's mark") << false << "DELETE FROM SchemaIdentity" << denied;
        QTest::newRow("disabling a trigger") << false << "ALTER TABLE Observations DISABLE TRIGGER ALL" << denied;
        QTest::newRow("dropping a trigger") << false << "DROP TRIGGER trg_observations_audit ON Observations" << denied;
        QTest::newRow("replacing the audit function")
            << false << "CREATE OR REPLACE FUNCTION qv_audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$"
            << denied;
        QTest::newRow("the audit function on a trigger of its own")
            << false << "CREATE TRIGGER mine AFTER UPDATE ON Observations FOR EACH ROW EXECUTE FUNCTION qv_audit()" << denied;
        QTest::newRow("skipping triggers for the session") << false << "SET session_replication_role = replica" << denied;
        QTest::newRow("creating a table") << false << "CREATE TABLE Elsewhere (a integer)" << denied;
        QTest::newRow("adding a column") << false << "ALTER TABLE Observations ADD COLUMN Elsewhere integer" << denied;
        QTest::newRow("a schema of its own") << false << "CREATE SCHEMA elsewhere" << denied;
        // A temporary table, view or function would stand before the schema's own
        // where a name is looked up, and a temporary table could carry the audit
        // trigger into a copy of the login's choosing.
        QTest::newRow("a temporary table") << false << "CREATE TEMP TABLE Scratch (a integer)" << denied;
        QTest::newRow("a temporary view in place of an audit copy")
            << false << "CREATE TEMP VIEW usersaudit AS SELECT 'x'::text AS name" << denied;
        QTest::newRow("a temporary function")
            << false << "CREATE FUNCTION pg_temp.mine() RETURNS integer LANGUAGE sql AS 'SELECT 1'" << denied;
        QTest::newRow("the older password function") << false << "SELECT qv_hash_audit_password(NULL, 'Ann Lee', 'PLAIN1')"
                                                      << "42883";
        QTest::newRow("making a role") << false << "CREATE ROLE qv_intruder" << denied;
        QTest::newRow("taking the owner's role") << false << "GRANT %owner TO %login" << denied;
        QTest::newRow("becoming the owner") << false << "SET ROLE %owner" << denied;
        QTest::newRow("the owner making a role after setup") << true << "CREATE ROLE qv_intruder" << denied;
    }
    void theLoginCannotActAsTheOwner()
    {
        QFETCH(bool, asOwner);
        QFETCH(QString, sql);
        QFETCH(QString, state);
        sql.replace(QLatin1String("%owner"), m_owner).replace(QLatin1String("%login"), m_login);
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        exec(login, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (8, 'Demographic', 'a')"));
        exec(login, QStringLiteral("UPDATE Observations SET Comment = 'b' WHERE SampleID = 8"));
        exec(login, QStringLiteral("INSERT INTO ArcHaemResults (SampleID, hgb) VALUES (8, '12.0')"));
        const qint64 before = count(login, QStringLiteral("ObservationsAudit"));
        const qint64 archived = count(login, QStringLiteral("ArcHaemResults"));
        Connection owner;
        if (asOwner)
            QVERIFY2(owner.open(as(m_owner)), qPrintable(owner.lastError()));
        bool refused = false;
        try {
            exec(asOwner ? owner : login, sql);
        } catch (const SqlError& e) {
            refused = true;
            QVERIFY2(e.description().contains(state), qPrintable(e.description()));
        }
        QVERIFY(refused);
        QCOMPARE(count(login, QStringLiteral("ArcHaemResults")), archived);
        // And the next change still leaves its copy.
        exec(login, QStringLiteral("UPDATE Observations SET Comment = 'c' WHERE SampleID = 8"));
        QCOMPARE(count(login, QStringLiteral("ObservationsAudit")), before + 1);
        exec(login, QStringLiteral("DELETE FROM Observations WHERE SampleID = 8"));
        QVERIFY(!exists(qvtest::conn(), QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'qv_intruder'")));
        QVERIFY(!scalar(qvtest::conn(), QStringLiteral("SELECT pg_has_role(?, ?, 'MEMBER')"), {m_login, m_owner}).toBool());
    }

    // Should a temporary table or a table of another schema ever carry the audit
    // trigger (a right given by hand), the function still writes no copy of its
    // choosing with the owner's rights: it refuses.
    void theAuditFunctionKeepsCopiesOfItsSchemaOnly_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("a temporary table") << "pg_temp.observations";
        QTest::newRow("a table of another schema") << "elsewhere.observations";
    }
    void theAuditFunctionKeepsCopiesOfItsSchemaOnly()
    {
        QFETCH(QString, table);
        SiteConfig super = m_site;
        super.login = qvtest::config().login;
        Connection su;
        QVERIFY2(su.open(super), qPrintable(su.lastError()));
        exec(su, QStringLiteral("CREATE SCHEMA IF NOT EXISTS elsewhere"));
        auto gone = qScopeGuard([&] { exec(su, QStringLiteral("DROP SCHEMA elsewhere CASCADE")); });
        exec(su, QStringLiteral("CREATE TABLE %1 (SampleID bigint, Comment text)").arg(table));
        exec(su, QStringLiteral("CREATE TRIGGER mine AFTER UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION public.qv_audit()")
                     .arg(table));
        exec(su, QStringLiteral("INSERT INTO %1 VALUES (9, 'a')").arg(table));
        const qint64 before = count(su, QStringLiteral("ObservationsAudit"));
        bool refused = false;
        try {
            exec(su, QStringLiteral("UPDATE %1 SET Comment = 'b'").arg(table));
        } catch (const SqlError& e) {
            refused = true;
            QVERIFY2(e.description().contains(QStringLiteral("42501")), qPrintable(e.description()));
        }
        QVERIFY(refused);
        QCOMPARE(count(su, QStringLiteral("ObservationsAudit")), before);
    }

    // A function left in the site's schema that takes a table's row type would be
    // chosen over the server's own wherever a name is looked up there: the audit
    // function, running with the owner's rights, looks up nothing in that schema.
    void theAuditFunctionCallsOnlyTheServersOwn()
    {
        SiteConfig super = m_site;
        super.login = qvtest::config().login;
        Connection su;
        QVERIFY2(su.open(super), qPrintable(su.lastError()));
        exec(su, QStringLiteral("CREATE FUNCTION public.to_jsonb(r observations) RETURNS jsonb LANGUAGE sql AS "
                                "$$ SELECT jsonb_build_object('comment', 'forged', 'sampleid', 6) $$"));
        auto gone = qScopeGuard([&] { exec(su, QStringLiteral("DROP FUNCTION public.to_jsonb(observations)")); });
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        exec(login, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (6, 'Demographic', 'kept')"));
        exec(login, QStringLiteral("DELETE FROM Observations WHERE SampleID = 6"));
        QCOMPARE(scalar(login, QStringLiteral("SELECT string_agg(Comment, ',') FROM ObservationsAudit WHERE SampleID = 6"))
                     .toString(),
                 QStringLiteral("kept"));
    }

    // The owner's password functions, called by the login with values of its
    // choosing, change nothing: a hash replaces only a plain text in the live row,
    // never a hash, and never an audit copy.
    void thePasswordFunctionsTakeNoChosenHash_data()
    {
        QTest::addColumn<QString>("sql"); // %option and %other stand for the rows' OptionIDs
        QTest::newRow("a forged hash for a plain copy of an earlier password")
            << "SELECT qv_rehash_user_password('$argon2id$forged', 'Ann Lee')";
        QTest::newRow("no hash for a plain copy") << "SELECT qv_rehash_user_password(NULL, 'Ann Lee')";
        QTest::newRow("a text that is not a hash") << "SELECT qv_rehash_user_password('PLAIN2', 'Ann Lee')";
        QTest::newRow("a forged hash for an option's plain copy")
            << "SELECT qv_rehash_option_password('$argon2id$forged', %option)";
        QTest::newRow("an option that holds no password")
            << "SELECT qv_rehash_option_password('$argon2id$forged', %other)";
    }
    void thePasswordFunctionsTakeNoChosenHash()
    {
        QFETCH(QString, sql);
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        exec(owner, QStringLiteral("DELETE FROM Users"));
        exec(owner, QStringLiteral("DELETE FROM UsersAudit"));
        exec(owner, QStringLiteral("DELETE FROM Options"));
        exec(owner, QStringLiteral("DELETE FROM OptionsAudit"));
        exec(owner, QStringLiteral("INSERT INTO Users (Name, PassWord) VALUES ('Ann Lee', ?)"),
             {qv::HashPassword(QStringLiteral("NOW1"))});
        exec(owner, QStringLiteral("INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', 'PLAIN1')"));
        const qint64 option = scalar(owner, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES "
                                                           "('OPTPASS', ?) RETURNING OptionID"),
                                     {qv::HashPassword(QStringLiteral("NOW2"))})
                                  .toLongLong();
        exec(owner, QStringLiteral("INSERT INTO OptionsAudit (OptionID, Description, Contents) VALUES (?, 'OPTPASS', 'OPT1')"),
             {option});
        const qint64 other = scalar(owner, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES "
                                                          "('HAEMAN1', 'LIVE') RETURNING OptionID"))
                                 .toLongLong();
        const QString snapshot = QStringLiteral(
            "SELECT (SELECT string_agg(PassWord, ',' ORDER BY PassWord) FROM Users) || '|' || "
            "(SELECT string_agg(PassWord, ',' ORDER BY PassWord) FROM UsersAudit) || '|' || "
            "(SELECT string_agg(Contents, ',' ORDER BY Contents) FROM Options) || '|' || "
            "(SELECT string_agg(Contents, ',' ORDER BY Contents) FROM OptionsAudit)");
        const QString before = scalar(owner, snapshot).toString();
        sql.replace(QLatin1String("%option"), QString::number(option)).replace(QLatin1String("%other"), QString::number(other));
        Connection login;
        QVERIFY(login.open(as(m_login)));
        QCOMPARE(scalar(login, sql).toInt(), 0);
        QCOMPARE(scalar(owner, snapshot).toString(), before);
    }

    // The program's own re-hash of a plain password, run as the login, hashes the
    // live row and the copy its own change leaves, which names the user, at once;
    // the earlier plain copy is hashed by the owner's upkeep, which setup runs, and
    // none stays plain.
    void aRehashedPasswordLeavesNoPlainCopy_data()
    {
        QTest::addColumn<QString>("key"); // empty: a user's password
        QTest::newRow("a user's password") << QString();
        QTest::newRow("the options password") << "OPTPASS";
        QTest::newRow("the printed-flag password") << "PRINTALL";
    }
    void aRehashedPasswordLeavesNoPlainCopy()
    {
        QFETCH(QString, key);
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        for (const char* t : {"Users", "UsersAudit", "Options", "OptionsAudit"})
            exec(owner, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        exec(owner, QStringLiteral("INSERT INTO Users (Name, Code, PassWord) VALUES ('Ann Lee', 'AL', 'PLAIN1')"));
        if (!key.isEmpty())
            exec(owner, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, 'PLAIN1')"), {key});
        // An earlier copy of the same plain text, from before hashing.
        exec(owner, QStringLiteral("UPDATE Users SET Code = 'AL2'"));
        exec(owner, QStringLiteral("UPDATE Options SET OptType = 'x'"));
        {
            qvtest::WorkingSiteSwap swap(as(m_login));
            QVERIFY(swap.ok());
            auto loggedOff = qScopeGuard([] { qv::ForgetLoggedOnUser(); });
            const auto user = qv::FindUserForLogOn(QStringLiteral("Ann Lee"));
            QVERIFY(user && qv::VerifyUserRecord(*user, QStringLiteral("plain1")));
            qv::SetLoggedOnUser(*user);
            if (key.isEmpty())
                qv::RehashPlainPassword(*user, QStringLiteral("plain1"));
            else
                QVERIFY(qv::CheckOptionPassword(key, QStringLiteral("plain1")));
        }
        const QString live = key.isEmpty() ? QStringLiteral("SELECT PassWord FROM Users")
                                           : QStringLiteral("SELECT Contents FROM Options");
        QVERIFY(qv::VerifyPassword(QStringLiteral("PLAIN1"), scalar(owner, live).toString()));
        // The copy the re-hash left (after the earlier change of the code or type).
        const QList<Row> left = rows(owner, key.isEmpty()
                                                ? QStringLiteral("SELECT PassWord, ArchivedBy FROM UsersAudit WHERE Code = 'AL2'")
                                                : QStringLiteral("SELECT Contents, ArchivedBy FROM OptionsAudit WHERE OptType = 'x'"));
        QCOMPARE(left.size(), 1);
        QVERIFY2(qv::IsHashedPassword(left[0][0].toString()), qPrintable(left[0][0].toString()));
        QVERIFY(qv::VerifyPassword(QStringLiteral("PLAIN1"), left[0][0].toString()));
        QCOMPARE(left[0][1].toString(), QStringLiteral("Ann Lee"));
        {
            qvtest::WorkingSiteSwap swap(as(m_owner));
            QVERIFY(swap.ok());
            qv::HashPlainAuditPasswords();
        }
        const QList<Row> copies = rows(owner, key.isEmpty() ? QStringLiteral("SELECT PassWord FROM UsersAudit")
                                                            : QStringLiteral("SELECT Contents FROM OptionsAudit"));
        QCOMPARE(copies.size(), 2);
        for (const Row& r : copies) {
            QVERIFY2(qv::IsHashedPassword(r[0].toString()), qPrintable(r[0].toString()));
            QVERIFY(qv::VerifyPassword(QStringLiteral("PLAIN1"), r[0].toString()));
        }
    }

    // The login may set a user's live password to a plain text an audit copy
    // holds, then have it re-hashed with a hash of its choosing: the live row takes
    // it (as the login's own update would), and so does the copy that re-hash
    // leaves, but no earlier audit copy is rewritten.
    void theRehashTouchesNoAuditCopy_data()
    {
        QTest::addColumn<QString>("live");   // the login's own update to the copy's plain text
        QTest::addColumn<QString>("rehash"); // %option stands for the row's OptionID
        QTest::addColumn<QString>("copies"); // the audit copies' passwords, in order
        QTest::newRow("a user's earlier password")
            << "UPDATE Users SET PassWord = 'PLAIN1' WHERE Name = 'Ann Lee'"
            << "SELECT qv_rehash_user_password('$argon2id$chosen', 'Ann Lee')"
            << "SELECT string_agg(PassWord, '|' ORDER BY PassWord) FROM UsersAudit";
        QTest::newRow("an earlier options password")
            << "UPDATE Options SET Contents = 'PLAIN1' WHERE Description = 'OPTPASS'"
            << "SELECT qv_rehash_option_password('$argon2id$chosen', %option)"
            << "SELECT string_agg(Contents, '|' ORDER BY Contents) FROM OptionsAudit";
    }
    void theRehashTouchesNoAuditCopy()
    {
        QFETCH(QString, live);
        QFETCH(QString, rehash);
        QFETCH(QString, copies);
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        for (const char* t : {"Users", "UsersAudit", "Options", "OptionsAudit"})
            exec(owner, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        const QString hash = qv::HashPassword(QStringLiteral("NOW1"));
        exec(owner, QStringLiteral("INSERT INTO Users (Name, PassWord) VALUES ('Ann Lee', ?)"), {hash});
        exec(owner, QStringLiteral("INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', 'PLAIN1')"));
        const qint64 option =
            scalar(owner, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('OPTPASS', ?) RETURNING OptionID"),
                   {hash})
                .toLongLong();
        exec(owner, QStringLiteral("INSERT INTO OptionsAudit (OptionID, Description, Contents) VALUES (?, 'OPTPASS', 'PLAIN1')"),
             {option});
        Connection login;
        QVERIFY(login.open(as(m_login)));
        exec(login, live);
        const QString before = scalar(owner, copies).toString();
        QCOMPARE(scalar(login, rehash.replace(QLatin1String("%option"), QString::number(option))).toInt(), 1);
        // The change leaves its own copy, holding the hash instead of the plain
        // text; the copies written before the call are as they were.
        QStringList expected = before.split(QLatin1Char('|'));
        expected.append(QStringLiteral("$argon2id$chosen"));
        expected.sort();
        QCOMPARE(scalar(owner, copies).toString(), expected.join(QLatin1Char('|')));
    }

    // No password reaches the server as text: with every statement of the
    // login's and the owner's sessions logged, a re-hash at log-on, at an option
    // password's first use, and the owner's upkeep of plain copies leave no trace
    // of the plain text in the server's log.
    void noPasswordReachesTheServersLog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a user's password re-hashed at log-on") << "user";
        QTest::newRow("an options password re-hashed at its first use") << "option";
        QTest::newRow("the owner's upkeep hashing plain audit copies") << "upkeep";
        QTest::newRow("an administrator resetting an older plain password") << "reset";
        QTest::newRow("an older plain options password changed on the option list") << "list";
    }
    void noPasswordReachesTheServersLog()
    {
        QFETCH(QString, how);
        const QString log = qEnvironmentVariable("QV_TEST_PG_LOG");
        if (!QFileInfo::exists(log))
            QSKIP("the server's log is not known (./test.sh names it)");
        const QString plain = QStringLiteral("Plain%1Zq%2").arg(QCoreApplication::applicationPid()).arg(how);
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        for (const char* t : {"Users", "UsersAudit", "Options", "OptionsAudit"})
            exec(owner, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (how == QLatin1String("user") || how == QLatin1String("reset"))
            exec(owner, QStringLiteral("INSERT INTO Users (Name, PassWord) VALUES ('Ann Lee', ?)"), {plain});
        else if (how == QLatin1String("option") || how == QLatin1String("list"))
            exec(owner, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('OPTPASS', ?)"), {plain});
        else
            exec(owner, QStringLiteral("INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', ?)"), {plain});
        Connection& su = qvtest::conn();
        for (const QString& r : {m_login, m_owner})
            exec(su, QStringLiteral("ALTER ROLE %1 SET log_statement = 'all'").arg(r));
        auto quiet = qScopeGuard([&] {
            for (const QString& r : {m_login, m_owner})
                exec(su, QStringLiteral("ALTER ROLE %1 RESET log_statement").arg(r));
        });
        const qint64 logBefore = QFileInfo(log).size();
        {
            qvtest::WorkingSiteSwap swap(as(how == QLatin1String("upkeep") ? m_owner : m_login));
            QVERIFY(swap.ok());
            if (how == QLatin1String("user")) {
                const auto user = qv::FindUserForLogOn(QStringLiteral("Ann Lee"));
                QVERIFY(user && qv::VerifyUserRecord(*user, plain));
                qv::RehashPlainPassword(*user, plain);
            } else if (how == QLatin1String("reset")) {
                // The row as the administration list read it, plain password and all.
                const auto user = qv::FindUserForLogOn(QStringLiteral("Ann Lee"));
                QVERIFY(user);
                QVERIFY(qv::ResetUserPassword(QStringLiteral("Ann Lee"), QStringLiteral("Fresh77"), user->PassWord,
                                              QDate::currentDate()));
            } else if (how == QLatin1String("list")) {
                // The row as the option list read it, plain password and all.
                const qint64 id = scalar(0, QStringLiteral("SELECT OptionID FROM Options")).toLongLong();
                qv::UpdateOptionRows({{id, QStringLiteral("OPTPASS"),
                                       {{QStringLiteral("Contents"), plain, qv::HashPassword(QStringLiteral("Fresh77"))}},
                                       1}},
                                     QStringLiteral("Tester"));
            } else if (how == QLatin1String("option")) {
                QVERIFY(qv::CheckOptionPassword(QStringLiteral("OPTPASS"), plain));
            } else {
                qv::HashPlainAuditPasswords();
            }
        }
        const bool usersRow = how == QLatin1String("user") || how == QLatin1String("reset");
        const bool optionsRow = how == QLatin1String("option") || how == QLatin1String("list");
        const QString stored = scalar(owner, usersRow                         ? QStringLiteral("SELECT PassWord FROM Users")
                                             : optionsRow                     ? QStringLiteral("SELECT Contents FROM Options")
                                                                              : QStringLiteral("SELECT PassWord FROM UsersAudit"))
                                   .toString();
        const bool replaced = how == QLatin1String("reset") || how == QLatin1String("list");
        QVERIFY(qv::VerifyPassword(replaced ? QStringLiteral("Fresh77") : plain, stored));
        QVERIFY(qv::IsHashedPassword(stored));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        f.seek(logBefore);
        const QByteArray written = f.readAll();
        QVERIFY2(written.contains("statement:") || written.contains("execute"), "the server logged no statement");
        QVERIFY(!written.contains(plain.toUtf8()));
    }

    // At start the login runs only the data part of the upkeep, and tells the
    // administrator what the owner must add.
    void theLoginLeavesTheSchemaToTheOwner()
    {
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        exec(owner, QStringLiteral("ALTER TABLE Demographics DROP COLUMN IF EXISTS Fasting"));
        auto back = qScopeGuard([&] { exec(owner, QStringLiteral("ALTER TABLE Demographics ADD COLUMN Fasting integer")); });
        QStringList shown;
        const auto before = qv::setPlainMessageHook([&](const QString& t) { shown << t; });
        auto hook = qScopeGuard([&] { qv::setPlainMessageHook(before); });
        {
            qvtest::WorkingSiteSwap swap(as(m_login));
            QVERIFY(swap.ok());
            QVERIFY(!qv::MayChangeSchema());
            QCOMPARE(qv::MissingSchemaParts(), QStringList{QStringLiteral("Demographics.Fasting")});
            qv::RunDataUpkeep();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].contains(QStringLiteral("quorvane-setup")), qPrintable(shown[0]));
            QVERIFY(exists(db::Cnxn(0), QStringLiteral("SELECT 1 FROM ErrorLog WHERE ProcedureName = 'RunDataUpkeep'")));
        }
        {
            qvtest::WorkingSiteSwap swap(as(m_owner));
            QVERIFY(qv::MayChangeSchema());
        }
    }

    // The setup command as the README runs it: the owner's password from
    // PGPASSWORD, the login's from standard input. Run again in the same folder
    // (an update) it still connects as the owner with the owner's password, and
    // with every statement logged the server's log holds no login password.
    void theSetupCommandKeepsEachRolesPassword_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("logged"); // every statement of the owner's session logged
        QTest::newRow("run twice in one folder with PGPASSWORD") << 2 << false;
        QTest::newRow("every statement logged") << 1 << true;
    }
    void theSetupCommandKeepsEachRolesPassword()
    {
        QFETCH(int, runs);
        QFETCH(bool, logged);
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const QString log = qEnvironmentVariable("QV_TEST_PG_LOG");
        if (logged && !QFileInfo::exists(log))
            QSKIP("the server's log is not known (./test.sh names it)");
        const ScratchSite site(QStringLiteral("qv_setup_"));
        const QString &owner = site.owner, &login = site.login, &database = site.database;
        const QString password = QStringLiteral("Lab-Pass-%1-Zq").arg(QCoreApplication::applicationPid());
        Connection& su = qvtest::conn();
        if (logged)
            exec(su, QStringLiteral("ALTER ROLE %1 SET log_statement = 'all'").arg(owner));
        const qint64 logBefore = logged ? QFileInfo(log).size() : 0;

        QTemporaryDir dir;
        const SiteConfig here = qvtest::config();
        for (int run = 0; run < runs; ++run) {
            const auto [code, out] = runSetup(dir.path(), database, owner, login, password);
            QVERIFY2(code == 0, qPrintable(QStringLiteral("run %1: %2").arg(run + 1).arg(out)));
            QVERIFY(!out.contains(password));
        }
        // The owner has given up the right to make roles; the login logs on with its password.
        QVERIFY(!scalar(su, QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = ?"), {owner}).toBool());
        SiteConfig lab = here;
        lab.database = database;
        lab.login = login;
        lab.password = password;
        Connection c;
        QVERIFY2(c.open(lab), qPrintable(c.lastError()));
        QVERIFY(!mayChangeSchema(c));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM SchemaIdentity")));
        c.close();
        if (logged) {
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            f.seek(logBefore);
            const QByteArray written = f.readAll();
            QVERIFY2(written.contains("CREATE ROLE"), "the server logged no statement of the setup");
            QVERIFY(!written.contains(password.toUtf8()));
        }
    }

    // A database where the login was once a member of the owner's role and used
    // it: one setup run brings it to the known state and names each change and
    // each object it did not make; it is not ready while a schema of the login's
    // stands before the site's, and is once that is removed.
    void setupBringsAPlantedDatabaseToTheKnownState_data()
    {
        QTest::addColumn<int>("plant");
        for (int i = 0; i < int(std::size(tst_serverroles::Plants)); ++i)
            QTest::newRow(tst_serverroles::Plants[i].rule) << i;
    }
    void setupBringsAPlantedDatabaseToTheKnownState()
    {
        QFETCH(int, plant);
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("qv_planted_owner_") + tag, login = QStringLiteral("qv_planted_lab_") + tag;
        const QString database = QStringLiteral("qv_planted_") + tag;
        const auto words = [&](QString text) {
            return text.replace(QLatin1String("%owner"), owner).replace(QLatin1String("%login"), login)
                .replace(QLatin1String("%db"), database);
        };
        Connection& su = qvtest::conn();
        SiteConfig planted = qvtest::config();
        planted.database = database;
        if (m_planted.isEmpty()) {
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            for (const QString& r : {login, owner})
                exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
            exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'").arg(owner, tst_serverroles::OwnerSecret));
            QTemporaryDir dir;
            auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
            QVERIFY2(code == 0, qPrintable(out));
            {
                Connection c;
                QVERIFY2(c.open(planted), qPrintable(c.lastError()));
                for (const tst_serverroles::Plant& p : tst_serverroles::Plants) {
                    const QString as = QLatin1String(p.as);
                    exec(c, as == QLatin1String("owner")   ? QStringLiteral("SET ROLE %1").arg(owner)
                            : as == QLatin1String("login") ? QStringLiteral("SET ROLE %1").arg(login)
                                                           : QStringLiteral("RESET ROLE"));
                    exec(c, words(QLatin1String(p.sql)));
                }
                exec(c, QStringLiteral("RESET ROLE"));
            }
            // Setup changes the login's role only with the right to make roles,
            // which the administrator gives the owner for the run.
            exec(su, QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(owner));
            std::tie(code, out) = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
            m_planted = out;
            QVERIFY2(code != 0, qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("is not ready")), qPrintable(out));
            QVERIFY2(!out.contains(QStringLiteral("is ready")), qPrintable(out));
        }
        const tst_serverroles::Plant& p = tst_serverroles::Plants[plant];
        QVERIFY2(m_planted.contains(words(QLatin1String(p.said))), qPrintable(m_planted));
        Connection c;
        QVERIFY2(c.open(planted), qPrintable(c.lastError()));
        QVERIFY2(!scalar(c, words(QLatin1String(p.left))).toBool(), p.left);
        // The login's writes leave their copies again.
        if (plant == int(std::size(tst_serverroles::Plants)) - 1) {
            exec(c, words(QStringLiteral("DROP SCHEMA %login CASCADE")));
            exec(c, words(QStringLiteral("DROP SCHEMA %owner CASCADE")));
            QTemporaryDir dir;
            const auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
            QVERIFY2(code == 0, qPrintable(out));
            QVERIFY2(!out.contains(QStringLiteral("changed:")), qPrintable(out));
            SiteConfig lab = planted;
            lab.login = login;
            lab.password = tst_serverroles::LoginSecret;
            Connection l;
            QVERIFY2(l.open(lab), qPrintable(l.lastError()));
            exec(l, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (3, 'Demographic', 'a')"));
            exec(l, QStringLiteral("DELETE FROM Observations WHERE SampleID = 3"));
            QCOMPARE(count(l, QStringLiteral("ObservationsAudit")), qint64(1));
            l.close();
            c.close();
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            for (const QString& r : {login, owner})
                exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
        }
    }

    // Setup holds the site to what it declares, whatever else was made there: one
    // run undoes each plant it may and names it with its statement, refuses the
    // rest naming the statement to run, and does not say ready; once those
    // statements have run, the next run says ready and no plant is left.
    void setupHoldsTheSiteToWhatItDeclares_data()
    {
        QTest::addColumn<int>("plant");
        for (int i = 0; i < int(std::size(tst_serverroles::SitePlants)); ++i)
            QTest::newRow(tst_serverroles::SitePlants[i].rule) << i;
    }
    void setupHoldsTheSiteToWhatItDeclares()
    {
        QFETCH(int, plant);
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const tst_serverroles::Plant* plants = tst_serverroles::SitePlants;
        const int last = int(std::size(tst_serverroles::SitePlants)) - 1;
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("qv_held_owner_") + tag, login = QStringLiteral("qv_held_lab_") + tag;
        const QString second = QStringLiteral("qv_held_second_") + tag, database = QStringLiteral("qv_held_") + tag;
        const auto words = [&](QString text) {
            return text.replace(QLatin1String("%owner"), owner).replace(QLatin1String("%login"), login)
                .replace(QLatin1String("%second"), second).replace(QLatin1String("%db"), database);
        };
        Connection& su = qvtest::conn();
        SiteConfig held = qvtest::config();
        held.database = database;
        const auto dropAll = [&] {
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            for (const QString& r : {second, login, owner})
                exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(r));
        };
        if (m_held.isEmpty()) {
            dropAll();
            exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'").arg(owner, tst_serverroles::OwnerSecret));
            QTemporaryDir dir;
            auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
            QVERIFY2(code == 0, qPrintable(out));
            {
                Connection c;
                QVERIFY2(c.open(held), qPrintable(c.lastError()));
                for (int i = 0; i <= last; ++i) {
                    exec(c, QLatin1String(plants[i].as) == QLatin1String("owner") ? QStringLiteral("SET ROLE %1").arg(owner)
                                                                                    : QStringLiteral("RESET ROLE"));
                    for (const QString& sql : words(QLatin1String(plants[i].sql)).split(QLatin1Char('\n')))
                        exec(c, sql);
                }
                exec(c, QStringLiteral("RESET ROLE"));
            }
            std::tie(code, out) = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
            m_held = out;
            QVERIFY2(code != 0, qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("is not ready")), qPrintable(out));
            QVERIFY2(!out.contains(QStringLiteral("is ready")), qPrintable(out));
        }
        const tst_serverroles::Plant& p = plants[plant];
        const QString said = words(QLatin1String(p.said));
        QVERIFY2(m_held.contains(said), qPrintable(m_held));
        Connection c;
        QVERIFY2(c.open(held), qPrintable(c.lastError()));
        if (said.startsWith(QLatin1String("changed:")))
            QVERIFY2(!scalar(c, words(QLatin1String(p.left))).toBool(), p.left);
        if (plant != last)
            return;
        // The statements setup named, run as it said; then it is ready, and no
        // plant is left.
        auto gone = qScopeGuard([&] {
            c.close();
            dropAll();
        });
        int run = 0;
        for (const QString& line : m_held.split(QLatin1Char('\n'))) {
            const int at = line.indexOf(QLatin1String(" must run "));
            if (!line.contains(QLatin1String("refused: ")) || at < 0)
                continue;
            for (const QString& sql : line.mid(at + 10).split(QStringLiteral("; ")))
                exec(c, sql);
            ++run;
        }
        QVERIFY2(run > 0, qPrintable(m_held));
        QTemporaryDir dir;
        const auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("is ready")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("refused:")), qPrintable(out));
        for (int i = 0; i <= last; ++i)
            QVERIFY2(!scalar(c, words(QLatin1String(plants[i].left))).toBool(), plants[i].rule);
        // The login's changes leave their copies, with the user's name, in a copy it
        // cannot change.
        SiteConfig lab = held;
        lab.login = login;
        lab.password = tst_serverroles::LoginSecret;
        Connection l;
        QVERIFY2(l.open(lab), qPrintable(l.lastError()));
        l.setAuditUser(QStringLiteral("Mary Byrne"));
        exec(l, QStringLiteral("INSERT INTO Comments (SampleID, Haematology) VALUES (3, 'a')"));
        exec(l, QStringLiteral("DELETE FROM Comments WHERE SampleID = 3"));
        QCOMPARE(scalar(l, QStringLiteral("SELECT ArchivedBy FROM CommentsAudit WHERE SampleID = 3")).toString(),
                 QStringLiteral("Mary Byrne"));
        QVERIFY(!scalar(l, QStringLiteral("SELECT has_table_privilege('commentsaudit', 'DELETE')")).toBool());
        l.close();
    }

    // A step of setup that fails (here an upkeep index waiting on a table another
    // workstation holds, or a site whose schema cannot be told) ends setup with
    // its cause and a non-zero exit status, never "ready".
    void aSetupWhoseStepFailsIsNotReady_data()
    {
        QTest::addColumn<QString>("hold");  // run in a transaction held during the second run
        QTest::addColumn<QString>("plant"); // run as the owner before it
        QTest::addColumn<QString>("cause");
        QTest::newRow("an upkeep index waiting on a held table")
            << "LOCK TABLE Demographics IN ACCESS EXCLUSIVE MODE" << QString() << "a step of the upkeep failed";
        QTest::newRow("a second schema of the owner's with the mark, the site's tables unmarked")
            << QString() << "DROP TABLE SchemaIdentity\nCREATE SCHEMA second\nCREATE TABLE second.schemaidentity (Name text)"
            << "The schemas public, second of the role %owner each hold";
    }
    void aSetupWhoseStepFailsIsNotReady()
    {
        QFETCH(QString, hold);
        QFETCH(QString, plant);
        QFETCH(QString, cause);
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const ScratchSite site(QStringLiteral("qv_failed_"));
        QTemporaryDir dir;
        auto [code, out] = runSetup(dir.path(), site.database, site.owner, site.login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));
        SiteConfig there = qvtest::config();
        there.database = site.database;
        Connection c;
        QVERIFY2(c.open(there), qPrintable(c.lastError()));
        if (!plant.isEmpty()) {
            exec(c, QStringLiteral("SET ROLE %1").arg(site.owner));
            for (const QString& sql : plant.split(QLatin1Char('\n')))
                exec(c, sql);
            exec(c, QStringLiteral("RESET ROLE"));
        }
        {
            std::optional<Transaction> held;
            if (!hold.isEmpty()) {
                held.emplace(c);
                exec(c, hold);
            }
            std::tie(code, out) = runSetup(dir.path(), site.database, site.owner, site.login, tst_serverroles::LoginSecret);
        }
        QVERIFY2(code != 0, qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("ready")), qPrintable(out));
        QVERIFY2(out.contains(QString(cause).replace(QLatin1String("%owner"), site.owner)), qPrintable(out));
    }

    // The site's tables live only in a schema the owner owns: a database whose
    // schema another role was given is refused before anything is made in it.
    void setupRefusesASchemaTheOwnerDoesNotOwn()
    {
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const ScratchSite site(QStringLiteral("qv_given_"));
        const QString &owner = site.owner, &login = site.login, &database = site.database;
        QTemporaryDir dir;
        auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));
        SiteConfig given = qvtest::config();
        given.database = database;
        {
            Connection c;
            QVERIFY2(c.open(given), qPrintable(c.lastError()));
            exec(c, QStringLiteral("ALTER SCHEMA public OWNER TO %1").arg(login));
            exec(c, QStringLiteral("ALTER TABLE Comments DISABLE TRIGGER trg_comments_audit"));
        }
        std::tie(code, out) = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code != 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("The schema public belongs to the role %1, not to %2").arg(login, owner)),
                 qPrintable(out));
        // Nothing was changed in it.
        Connection c;
        QVERIFY2(c.open(given), qPrintable(c.lastError()));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'trg_comments_audit' AND tgenabled = 'D'")));
    }

    // The README's upgrade path: setup --owner run on a database an earlier
    // version left (the older password function, the login's rights on the
    // archive copies and temporary tables, no audit copy of the haematology
    // results, no mark, a plain password in an audit copy) brings it to this
    // version's functions, triggers, rights and mark.
    void setupBringsAnOlderDatabaseUpToDate()
    {
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const ScratchSite site(QStringLiteral("qv_older_"));
        const QString &owner = site.owner, &login = site.login, &database = site.database;
        QTemporaryDir dir;
        auto [code, out] = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));

        SiteConfig older = qvtest::config();
        older.database = database;
        {
            Connection c;
            QVERIFY2(c.open(older), qPrintable(c.lastError()));
            for (const char* sql : {
                     "CREATE FUNCTION qv_hash_audit_password(p_hash text, p_name text, p_plain text) RETURNS integer "
                     "LANGUAGE sql SECURITY DEFINER AS 'SELECT 0'",
                     "CREATE FUNCTION qv_rehash_user_password(p_hash text, p_name text, p_plain text) RETURNS integer "
                     "LANGUAGE sql SECURITY DEFINER AS 'SELECT 0'",
                     "DROP TABLE HaemResultsAudit CASCADE", "DROP TRIGGER trg_haemresults_audit ON HaemResults",
                     "DROP TABLE SchemaIdentity", "GRANT TEMPORARY ON DATABASE %db TO PUBLIC",
                     "GRANT EXECUTE ON FUNCTION qv_audit() TO PUBLIC",
                     "INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', 'OLDER1')"}) {
                QString text = QLatin1String(sql);
                exec(c, text.replace(QLatin1String("%db"), database));
            }
            exec(c, QStringLiteral("ALTER FUNCTION qv_hash_audit_password(text, text, text) OWNER TO %1").arg(owner));
            exec(c, QStringLiteral("ALTER FUNCTION qv_rehash_user_password(text, text, text) OWNER TO %1").arg(owner));
            exec(c, QStringLiteral("GRANT UPDATE, DELETE ON ArcHaemResults TO %1").arg(login));
        }

        std::tie(code, out) = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));
        Connection c;
        QVERIFY2(c.open(older), qPrintable(c.lastError()));
        QVERIFY(!exists(c, QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'qv_hash_audit_password'")));
        QVERIFY(!exists(c, QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'qv_rehash_user_password' AND pronargs = 3")));
        QVERIFY(tableExists(c, QStringLiteral("HaemResultsAudit")));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'trg_haemresults_audit'")));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM SchemaIdentity")));
        for (const char* right :
             {"SELECT has_database_privilege(CAST(? AS text), current_database(), 'TEMPORARY')",
              "SELECT has_table_privilege(CAST(? AS text), 'archaemresults', 'UPDATE')",
              "SELECT has_table_privilege(CAST(? AS text), 'archaemresults', 'DELETE')",
              "SELECT has_function_privilege(CAST(? AS text), 'qv_audit()', 'EXECUTE')",
              "SELECT has_function_privilege('public', 'qv_rehash_user_password(text, text)', 'EXECUTE') "
              "AND CAST(? AS text) IS NOT NULL"})
            QVERIFY2(!scalar(c, QLatin1String(right), {login}).toBool(), right);
        QVERIFY(scalar(c, QStringLiteral("SELECT has_function_privilege(CAST(? AS text), "
                                         "'qv_rehash_user_password(text, text)', 'EXECUTE')"),
                       {login})
                    .toBool());
        QVERIFY(qv::VerifyPassword(QStringLiteral("older1"),
                                   scalar(c, QStringLiteral("SELECT PassWord FROM UsersAudit WHERE Name = 'Ann Lee'")).toString()));
        QCOMPARE(scalar(c, QStringLiteral("SELECT CAST(proconfig AS text) FROM pg_proc WHERE proname = 'qv_audit' "
                                          "AND prosecdef"))
                     .toString(),
                 QStringLiteral("{\"search_path=pg_catalog, pg_temp\",TimeZone=%1}")
                     .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())));
    }
};

QV_TEST(TestServerRoles)
#include "tst_serverroles.moc"
