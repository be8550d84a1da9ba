// The error logger, the error trap and AddTicks.
#include "db/Recordset.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/AppInfo.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basLibrary.h"
#include "frame/core/modErrorHandler.h"
#include "support/TestSupport.h"
#include <QTest>

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::overrideAppVersion({});
    }

    void addTicks_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("name") << "  O'Neill  " << "O''Neill";
        QTest::newRow("spaces only") << "    " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two quotes") << "''" << "''''";
        QTest::newRow("tabs stay") << "\tA B\n" << "\tA B\n";
    }
    void addTicks()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(qv::AddTicks(in), out);
    }

    void repeatsCountOnOneRowPerVersion()
    {
        qv::UserName = "First";
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom", "SELECT 1");
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom again", "SELECT 2");
        qv::UserName = "Second";
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom 3", "SELECT 3");
        auto rs = db::rows(0, "SELECT * FROM ErrorLog");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["EventCounter"].toInt(), 3);
        QCOMPARE(rs[0]["UserName"].toString(), QStringLiteral("Second"));
        QCOMPARE(rs[0]["ErrorDescription"].toString(), QStringLiteral("Boom 3"));
        QCOMPARE(rs[0]["SQLStatement"].toString(), QStringLiteral("SELECT 3"));
        QCOMPARE(rs[0]["AppVersion"].toString(), qv::appVersionText());
        QVERIFY(!rs[0]["Guid"].isEmpty());
        QVERIFY(rs[0]["DateTime"].toDateTime().isValid());

        qv::overrideAppVersion("99-0-0");
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom", "SELECT 1");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 2);
        // Another line is another place.
        qv::LogError("frmX", "cmdGo_Click", 121, "Boom");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 3);
    }

    void descriptionsAreShortenedAndKept_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("server") << "[Microsoft][ODBC SQL Server Driver][SQL Server]Bad" << "[MSSQL]Bad";
        QTest::newRow("driver") << "[Microsoft][ODBC SQL Server Driver]Timeout" << "[SQL]Timeout";
        QTest::newRow("quote") << "Can't do it" << "Can't do it";
    }
    void descriptionsAreShortenedAndKept()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        qv::LogError("basX", "Proc", 1, in);
        QCOMPARE(db::scalar(0, "SELECT ErrorDescription FROM ErrorLog").toString(), out);
        QCOMPARE(db::scalar(0, "SELECT UserName FROM ErrorLog").toString(), QString());
    }

    void closedConnectionWritesNothing()
    {
        db::Connection& c = db::Cnxn(0);
        c.close();
        qv::LogError("basX", "Proc", 1, "lost"); // must neither crash nor throw
        QVERIFY(c.open(qvtest::config()));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void trapLogsTheStatementAndGoesOn()
    {
        bool after = false;
        const bool ok = qv::trap("frmTest", "cmdSave_Click", [&] {
            db::exec(0, "UPDATE NoSuchTable SET x = ? WHERE y = ?", {"secret value", 1});
            after = true;
        });
        QVERIFY(!ok);
        QVERIFY(!after);
        auto rs = db::rows(0, "SELECT * FROM ErrorLog");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["ModuleName"].toString(), QStringLiteral("frmTest"));
        QCOMPARE(rs[0]["ProcedureName"].toString(), QStringLiteral("cmdSave_Click"));
        QCOMPARE(rs[0]["SQLStatement"].toString(), QStringLiteral("UPDATE NoSuchTable SET x = ? WHERE y = ?"));
        QVERIFY(rs[0]["ErrorLineNumber"].toInt() > 0);
        // Bound values are not logged.
        QVERIFY(!rs[0]["SQLStatement"].toString().contains("secret"));
        QVERIFY(!rs[0]["ErrorDescription"].toString().contains("secret"));
        QVERIFY(qv::trap("frmTest", "Other", [] {}));
    }

    void refusedOpenerLeavesTheRecordsetClosed()
    {
        // Either opener, given SQL text the server refuses, closes the recordset it was
        // handed (one left open by an earlier read too) and raises into the caller's trap,
        // whose row carries the text.
        for (const bool client : {false, true}) {
            qvtest::clean();
            db::Recordset rs;
            db::RecOpenServer(0, rs, "SELECT * FROM Users");
            QVERIFY(rs.isOpen());
            const QString sql = QStringLiteral("SELECT Name FROM NoSuchTable WHERE Code = ?");
            const bool ok = qv::trap("frmTest", "FillList", [&] {
                if (client)
                    db::RecOpenClient(0, rs, sql, {"A"});
                else
                    db::RecOpenServer(0, rs, sql, {"A"});
            });
            QVERIFY(!ok);
            QVERIFY(!rs.isOpen());
            QVERIFY(rs.eof());
            const auto logged = db::rows(0, "SELECT ProcedureName, SQLStatement FROM ErrorLog");
            QCOMPARE(logged.size(), 1);
            QCOMPARE(logged[0]["ProcedureName"].toString(), QStringLiteral("FillList"));
            QCOMPARE(logged[0]["SQLStatement"].toString(), sql);
        }
    }

    void updateOfARowChangedElsewhereIsLoggedAndWritesNothing()
    {
        // Two workstations read one row; the second one's update fails into its trap
        // and the first one's value stays.
        db::exec(0, "INSERT INTO Users (Name, Code, LogOffDelay) VALUES (?, ?, ?)", {"Dan", "D", 5});
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::Recordset mine, theirs;
        db::RecOpenServer(0, mine, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        db::RecOpen(other, theirs, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        QVERIFY(qv::trap("frmA", "cmdSave_Click", [&] {
            mine.setValue("LogOffDelay", 10);
            mine.update();
        }));
        QVERIFY(!qv::trap("frmB", "cmdSave_Click", [&] {
            theirs.setValue("LogOffDelay", 20);
            theirs.update();
        }));
        other.close();
        QCOMPARE(db::scalar(0, "SELECT LogOffDelay FROM Users WHERE Name = ?", {"Dan"}).toInt(), 10);
        const auto logged = db::rows(0, "SELECT ModuleName, SQLStatement FROM ErrorLog");
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0]["ModuleName"].toString(), QStringLiteral("frmB"));
        QVERIFY(logged[0]["SQLStatement"].toString().startsWith(QLatin1String("UPDATE Users SET")));
    }

    void errorInsideATransactionIsStillLogged()
    {
        // A handler that traps a failure while a transaction is open (a save run inside
        // a print request): the row is written once the transaction has ended, so the
        // rollback does not take it away (on PostgreSQL the failed statement has spoilt
        // the transaction for any other write).
        {
            db::Transaction tx;
            db::exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Kim"});
            QVERIFY(!qv::trap("frmTest", "SaveInside", [] { db::exec(0, "UPDATE NoSuchTable SET x = ?", {1}); }));
            QCOMPARE(db::Cnxn(0).transactionDepth(), 1);
        } // rolled back
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 0);
        const auto logged = db::rows(0, "SELECT ProcedureName, SQLStatement, EventCounter FROM ErrorLog");
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0]["ProcedureName"].toString(), QStringLiteral("SaveInside"));
        QCOMPARE(logged[0]["SQLStatement"].toString(), QStringLiteral("UPDATE NoSuchTable SET x = ?"));
        QCOMPARE(logged[0]["EventCounter"].toInt(), 1);
    }

    void recCloseOnAClosedRecordsetLogsOnce()
    {
        db::Recordset rs;
        db::RecClose(rs);
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("RecClose"));
        db::RecOpenServer(0, rs, "SELECT * FROM Users");
        db::RecClose(rs);
        QVERIFY(!rs.isOpen());
        QCOMPARE(db::scalar(0, "SELECT EventCounter FROM ErrorLog").toInt(), 1);
    }
};

QV_TEST(TestErrorLog)
#include "tst_errorlog.moc"
