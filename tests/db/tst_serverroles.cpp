// The server's two roles: the program's login, which every workstation holds,
// cannot rewrite the history (audit and archive copies), silence its triggers,
// change the schema or act with the owner's rights by any road, and its
// ordinary writes still leave their copies with the user's name. Run by
// ./test.sh on a server that asks every role but the superuser for its password.
#include "db/Catalogue.h"
#include "db/ServerRoles.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/Globals.h"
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
#include <tuple>
#include <utility>

using namespace db;

namespace tst_serverroles {
const QString OwnerSecret = QStringLiteral("Owner-Secret-1");
const QString LoginSecret = QStringLiteral("Lab-Secret-1");
} // namespace tst_serverroles

class TestServerRoles : public QObject {
    Q_OBJECT
    QString m_owner;
    QString m_login;
    SiteConfig m_site;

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

    // The owner's password functions, called by the login with values of its
    // choosing, change nothing: a hash replaces a plain copy only together with
    // the same plain text in the live row.
    void thePasswordFunctionsTakeNoChosenHash_data()
    {
        QTest::addColumn<QString>("sql"); // %option and %other stand for the rows' OptionIDs
        QTest::newRow("a forged hash for a plain copy of an earlier password")
            << "SELECT qv_rehash_user_password('$argon2id$forged', 'Ann Lee', 'PLAIN1')";
        QTest::newRow("no hash for a plain copy") << "SELECT qv_rehash_user_password(NULL, 'Ann Lee', 'PLAIN1')";
        QTest::newRow("a text that is not a hash") << "SELECT qv_rehash_user_password('PLAIN2', 'Ann Lee', 'PLAIN1')";
        QTest::newRow("a forged hash for an option's plain copy")
            << "SELECT qv_rehash_option_password('$argon2id$forged', %option, 'OPT1')";
        QTest::newRow("an option that holds no password")
            << "SELECT qv_rehash_option_password('$argon2id$forged', %other, 'LIVE')";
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

    // The program's own re-hash of a plain password, run as the login, leaves no
    // plain text in the audit copies; the copy its change made keeps the hash.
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
            if (key.isEmpty()) {
                const auto user = qv::FindUserForLogOn(QStringLiteral("Ann Lee"));
                QVERIFY(user && qv::VerifyUserRecord(*user, QStringLiteral("plain1")));
                qv::RehashPlainPassword(*user, QStringLiteral("plain1"));
            } else {
                QVERIFY(qv::CheckOptionPassword(key, QStringLiteral("plain1")));
            }
        }
        const QString live = key.isEmpty() ? QStringLiteral("SELECT PassWord FROM Users")
                                           : QStringLiteral("SELECT Contents FROM Options");
        const QString hash = scalar(owner, live).toString();
        QVERIFY(qv::VerifyPassword(QStringLiteral("PLAIN1"), hash));
        const QList<Row> copies = rows(owner, key.isEmpty() ? QStringLiteral("SELECT PassWord FROM UsersAudit")
                                                            : QStringLiteral("SELECT Contents FROM OptionsAudit"));
        QCOMPARE(copies.size(), 2);
        for (const Row& r : copies)
            QCOMPARE(r[0].toString(), hash);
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
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("qv_setup_owner_") + tag, login = QStringLiteral("qv_setup_lab_") + tag;
        const QString database = QStringLiteral("qv_setup_") + tag, password = QStringLiteral("Lab-Pass-%1-Zq").arg(tag);
        Connection& su = qvtest::conn();
        const auto drop = [&] {
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(owner));
        };
        drop();
        auto dropAfter = qScopeGuard(drop);
        exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'").arg(owner, tst_serverroles::OwnerSecret));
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

    // The README's upgrade path: setup --owner run on a database an earlier
    // version left (the older password function, the login's rights on the
    // archive copies and temporary tables, no audit copy of the haematology
    // results, no mark, a plain password in an audit copy) brings it to this
    // version's functions, triggers, rights and mark.
    void setupBringsAnOlderDatabaseUpToDate()
    {
        if (!QFileInfo::exists(setupCommand()))
            QSKIP("the setup command is not built");
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("qv_older_owner_") + tag, login = QStringLiteral("qv_older_lab_") + tag;
        const QString database = QStringLiteral("qv_older_") + tag;
        Connection& su = qvtest::conn();
        const auto drop = [&] {
            exec(su, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
            exec(su, QStringLiteral("DROP ROLE IF EXISTS %1").arg(owner));
        };
        drop();
        auto dropAfter = qScopeGuard(drop);
        exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD '%2'").arg(owner, tst_serverroles::OwnerSecret));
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
                     "DROP TABLE HaemResultsAudit CASCADE", "DROP TRIGGER trg_haemresults_audit ON HaemResults",
                     "DROP TABLE SchemaIdentity", "GRANT TEMPORARY ON DATABASE %db TO PUBLIC",
                     "GRANT EXECUTE ON FUNCTION qv_audit() TO PUBLIC",
                     "INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', 'OLDER1')"}) {
                QString text = QLatin1String(sql);
                exec(c, text.replace(QLatin1String("%db"), database));
            }
            exec(c, QStringLiteral("ALTER FUNCTION qv_hash_audit_password(text, text, text) OWNER TO %1").arg(owner));
            exec(c, QStringLiteral("GRANT UPDATE, DELETE ON ArcHaemResults TO %1").arg(login));
        }

        std::tie(code, out) = runSetup(dir.path(), database, owner, login, tst_serverroles::LoginSecret);
        QVERIFY2(code == 0, qPrintable(out));
        Connection c;
        QVERIFY2(c.open(older), qPrintable(c.lastError()));
        QVERIFY(!exists(c, QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'qv_hash_audit_password'")));
        QVERIFY(tableExists(c, QStringLiteral("HaemResultsAudit")));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'trg_haemresults_audit'")));
        QVERIFY(exists(c, QStringLiteral("SELECT 1 FROM SchemaIdentity")));
        for (const char* right :
             {"SELECT has_database_privilege(CAST(? AS text), current_database(), 'TEMPORARY')",
              "SELECT has_table_privilege(CAST(? AS text), 'archaemresults', 'UPDATE')",
              "SELECT has_table_privilege(CAST(? AS text), 'archaemresults', 'DELETE')",
              "SELECT has_function_privilege(CAST(? AS text), 'qv_audit()', 'EXECUTE')",
              "SELECT has_function_privilege('public', 'qv_rehash_user_password(text, text, text)', 'EXECUTE') "
              "AND CAST(? AS text) IS NOT NULL"})
            QVERIFY2(!scalar(c, QLatin1String(right), {login}).toBool(), right);
        QVERIFY(scalar(c, QStringLiteral("SELECT has_function_privilege(CAST(? AS text), "
                                         "'qv_rehash_user_password(text, text, text)', 'EXECUTE')"),
                       {login})
                    .toBool());
        QVERIFY(qv::VerifyPassword(QStringLiteral("older1"),
                                   scalar(c, QStringLiteral("SELECT PassWord FROM UsersAudit WHERE Name = 'Ann Lee'")).toString()));
        QCOMPARE(scalar(c, QStringLiteral("SELECT CAST(proconfig AS text) FROM pg_proc WHERE proname = 'qv_audit' "
                                          "AND prosecdef"))
                     .toString(),
                 QStringLiteral("{\"search_path=pg_catalog, public, pg_temp\"}"));
    }
};

QV_TEST(TestServerRoles)
#include "tst_serverroles.moc"
