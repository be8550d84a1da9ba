// The server's two roles: the program's login, which every workstation holds,
// cannot rewrite the audit copies, silence their triggers or change the schema,
// and its ordinary writes still leave their copies with the user's name.
#include "db/Catalogue.h"
#include "db/ServerRoles.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/Globals.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/modDbDesign.h"
#include "support/TestSupport.h"
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>

using namespace db;

class TestServerRoles : public QObject {
    Q_OBJECT
    QString m_owner;
    QString m_login;
    SiteConfig m_site;

    SiteConfig as(const QString& role) const
    {
        SiteConfig c = m_site;
        c.login = role;
        c.password.clear();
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
        exec(su, QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(m_owner));
        exec(su, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_site.database, m_owner));

        Connection owner;
        QVERIFY2(owner.open(as(m_owner)), qPrintable(owner.lastError()));
        schema::createMissing(owner);
        QVERIFY(ensureLoginRole(owner, m_login, QStringLiteral("Lab-Secret-1")));
        QVERIFY(!ensureLoginRole(owner, m_login, QStringLiteral("Lab-Secret-1")));
        grantProgramLogin(owner, m_login);
        QVERIFY(mayChangeSchema(owner));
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

    void theLoginsWritesLeaveTheirCopies()
    {
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        QVERIFY(!mayChangeSchema(login));
        login.setAuditUser(QStringLiteral("Mary Byrne"));
        exec(login, QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result) VALUES (7, 'NA', 'first')"));
        exec(login, QStringLiteral("UPDATE BioResults SET Result = 'second' WHERE SampleID = 7"));
        exec(login, QStringLiteral("DELETE FROM BioResults WHERE SampleID = 7"));
        const QList<Row> copies =
            rows(login, QStringLiteral("SELECT Result, ArchivedBy FROM BioResultsAudit WHERE SampleID = 7 ORDER BY Result"));
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[0][0].toString(), QStringLiteral("first"));
        QCOMPARE(copies[1][1].toString(), QStringLiteral("Mary Byrne"));
    }

    void theLoginCannotRewriteTheAudit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("deleting an audit row") << "DELETE FROM ObservationsAudit";
        QTest::newRow("updating an audit row") << "UPDATE ObservationsAudit SET ArchivedBy = 'nobody'";
        QTest::newRow("writing a false audit row") << "INSERT INTO ObservationsAudit (SampleID, Comment) VALUES (7, 'x')";
        QTest::newRow("emptying an audit copy") << "TRUNCATE ObservationsAudit";
        QTest::newRow("disabling a trigger") << "ALTER TABLE Observations DISABLE TRIGGER ALL";
        QTest::newRow("dropping a trigger") << "DROP TRIGGER trg_observations_audit ON Observations";
        QTest::newRow("replacing the audit function")
            << "CREATE OR REPLACE FUNCTION qv_audit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$";
        QTest::newRow("skipping triggers for the session") << "SET session_replication_role = replica";
        QTest::newRow("creating a table") << "CREATE TABLE Elsewhere (a integer)";
        QTest::newRow("adding a column") << "ALTER TABLE Observations ADD COLUMN Elsewhere integer";
    }
    void theLoginCannotRewriteTheAudit()
    {
        QFETCH(QString, sql);
        Connection login;
        QVERIFY2(login.open(as(m_login)), qPrintable(login.lastError()));
        exec(login, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (8, 'Demographic', 'a')"));
        exec(login, QStringLiteral("UPDATE Observations SET Comment = 'b' WHERE SampleID = 8"));
        const qint64 before = scalar(login, QStringLiteral("SELECT COUNT(*) FROM ObservationsAudit")).toLongLong();
        bool refused = false;
        try {
            exec(login, sql);
        } catch (const SqlError& e) {
            refused = true;
            QVERIFY2(e.description().contains(QStringLiteral("42501")) || e.description().contains(QStringLiteral("must be owner"))
                         || e.description().contains(QStringLiteral("permission denied")),
                     qPrintable(e.description()));
        }
        QVERIFY(refused);
        // And the next change still leaves its copy.
        exec(login, QStringLiteral("UPDATE Observations SET Comment = 'c' WHERE SampleID = 8"));
        QCOMPARE(scalar(login, QStringLiteral("SELECT COUNT(*) FROM ObservationsAudit")).toLongLong(), before + 1);
        exec(login, QStringLiteral("DELETE FROM Observations WHERE SampleID = 8"));
    }

    // An older plain password in UsersAudit is hashed through the owner's function,
    // which changes plain passwords and nothing else.
    void theLoginHashesOnlyPlainAuditPasswords()
    {
        Connection owner;
        QVERIFY(owner.open(as(m_owner)));
        exec(owner, QStringLiteral("INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', 'PLAIN1'), ('Ann Lee', '$argon2id$old')"));
        Connection login;
        QVERIFY(login.open(as(m_login)));
        const QString sql = login.dialect().hashPlainAuditPassword();
        exec(login, sql, {QStringLiteral("$argon2id$new"), QStringLiteral("Ann Lee"), QStringLiteral("PLAIN1")});
        exec(login, sql, {QStringLiteral("$argon2id$new"), QStringLiteral("Ann Lee"), QStringLiteral("$argon2id$old")});
        exec(login, sql, {QStringLiteral("not a hash"), QStringLiteral("Ann Lee"), QStringLiteral("$argon2id$new")});
        QCOMPARE(scalar(login, QStringLiteral("SELECT COUNT(*) FROM UsersAudit WHERE PassWord = '$argon2id$new'")).toInt(), 1);
        QCOMPARE(scalar(login, QStringLiteral("SELECT COUNT(*) FROM UsersAudit WHERE PassWord = '$argon2id$old'")).toInt(), 1);
        QCOMPARE(scalar(login, QStringLiteral("SELECT COUNT(*) FROM UsersAudit WHERE PassWord = 'PLAIN1'")).toInt(), 0);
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
};

QV_TEST(TestServerRoles)
#include "tst_serverroles.moc"
