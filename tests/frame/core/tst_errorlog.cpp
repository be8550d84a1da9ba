// The error logger, the error trap and AddTicks.
#include "db/Recordset.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/AppInfo.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/basLibrary.h"
#include "frame/core/modErrorHandler.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

// Tests how failures are caught, logged and told to the user. qv::trap runs an action, returns
// false if it fails, and logs the failure in ErrorLog, where repeats at one place are counted on
// one row. When the database as a whole refuses writes, the user gets a message and the rows wait
// in a file until their own site takes them. The tests bring such faults about for real, by making
// the session read-only, deleting the database file or ending the server session. They share
// connection 0, the message hook and the file of kept errors, so what a test changes it has to put
// back.
class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The version is part of what identifies a log row, so an override left by an earlier test
        // must not carry over.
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
        // Only spaces are trimmed from the ends; the leading tab and the final line break stay.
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
        // Same module, procedure and line, so this adds to the counter of the first row although
        // the description and statement differ.
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom again", "SELECT 2");
        qv::UserName = "Second";
        qv::LogError("frmX", "cmdGo_Click", 120, "Boom 3", "SELECT 3");
        auto rs = db::rows(0, "SELECT * FROM ErrorLog");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["EventCounter"].toInt(), 3);
        // The row keeps the latest occurrence: user, description and statement are those of the
        // third call.
        QCOMPARE(rs[0]["UserName"].toString(), QStringLiteral("Second"));
        QCOMPARE(rs[0]["ErrorDescription"].toString(), QStringLiteral("Boom 3"));
        QCOMPARE(rs[0]["SQLStatement"].toString(), QStringLiteral("SELECT 3"));
        QCOMPARE(rs[0]["AppVersion"].toString(), qv::appVersionText());
        QVERIFY(!rs[0]["Guid"].isEmpty());
        QVERIFY(rs[0]["DateTime"].toDateTime().isValid());

        // The same place under another version gets a row of its own, which takes the count from 1
        // to 2.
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
        // The driver prefix of the next row is also the start of this one. Replacing it first
        // would leave "[SQL][SQL Server]Bad", so the longer prefix has to win.
        QTest::newRow("server") << "[Microsoft][ODBC SQL Server Driver][SQL Server]Bad" << "[MSSQL]Bad";
        QTest::newRow("driver") << "[Microsoft][ODBC SQL Server Driver]Timeout" << "[SQL]Timeout";
        // The quote is stored as it came, not doubled.
        QTest::newRow("quote") << "Can't do it" << "Can't do it";
    }
    void descriptionsAreShortenedAndKept()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        qv::LogError("basX", "Proc", 1, in);
        QCOMPARE(db::scalar(0, "SELECT ErrorDescription FROM ErrorLog").toString(), out);
        // No user is set here, so a name given by an earlier test, such as Second, must not
        // survive into this one.
        QCOMPARE(db::scalar(0, "SELECT UserName FROM ErrorLog").toString(), QString());
    }

    void closedConnectionWritesNothing()
    {
        db::Connection& c = db::Cnxn(0);
        c.close();
        qv::LogError("basX", "Proc", 1, "lost"); // must neither crash nor throw
        // Opened again with the test settings, both to count the rows and to leave later tests a
        // working connection.
        QVERIFY(c.open(qvtest::config()));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void databaseFaultsAreTold_data()
    {
        QTest::addColumn<QString>("description");
        // The enum travels as an int, which QVariant holds without the type being registered.
        QTest::addColumn<int>("fault");
        using F = qv::DatabaseFault;
        QTest::newRow("SQLite read-only") << "attempt to write a readonly database" << int(F::ReadOnly);
        QTest::newRow("server read-only") << "ERROR:  cannot execute INSERT in a read-only transaction" << int(F::ReadOnly);
        QTest::newRow("SQLite full") << "database or disk is full" << int(F::DiskFull);
        QTest::newRow("server full") << "could not extend file: No space left on device" << int(F::DiskFull);
        QTest::newRow("damaged") << "database disk image is malformed" << int(F::Damaged);
        QTest::newRow("lock wait") << "ERROR:  canceling statement due to lock timeout" << int(F::LockWait);
        QTest::newRow("SQLite busy") << "database is locked" << int(F::LockWait);
        QTest::newRow("lost") << "The connection to PostgreSQL x/y was lost: terminating connection" << int(F::ConnectionLost);
        QTest::newRow("file removed")
            << "The database file /x/site.db is no longer there; nothing was saved" << int(F::FileGone);
        // This row and the next are refusals of a single statement or row, not faults of the
        // database, so they must not be classed as one.
        QTest::newRow("a refused statement") << "duplicate key value violates unique constraint" << int(F::None);
        QTest::newRow("a row changed elsewhere") << "Row cannot be located for updating." << int(F::None);
    }
    void databaseFaultsAreTold()
    {
        QFETCH(QString, description);
        QFETCH(int, fault);
        QCOMPARE(int(qv::ClassifyDatabaseFault(description)), fault);
    }

    // A write the database refuses as a whole (here: the database made
    // read-only) is told once however often it happens, and its rows are kept
    // on the workstation until the database takes them again.
    void aReadOnlyDatabaseIsToldOnceAndItsErrorsKept()
    {
        QStringList shown;
        const auto before = qv::setPlainMessageHook([&](const QString& t) { shown << t; });
        // Runs even if a check fails halfway; a hook left behind would write to a list that no
        // longer exists, and a kept file would add its rows to a later test's log.
        auto back = qScopeGuard([&] {
            qv::setPlainMessageHook(before);
            QFile::remove(qv::KeptErrorsFile());
        });
        const bool sqlite = db::Cnxn(0).dialect().isSQLite();
        // Each engine has its own session switch. It makes real writes fail while reading still
        // works, and the same call turns it off again.
        const auto readOnly = [&](bool on) {
            db::exec(0, sqlite ? QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0)
                               : QStringLiteral("SET default_transaction_read_only = %1").arg(on ? "on" : "off"));
        };
        readOnly(true);
        for (int i = 0; i < 3; ++i) {
            qv::trap("frmX", "cmdSave_Click", [] {
                db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('x', 'y')");
            });
        }
        readOnly(false);
        // Three failed saves, one message.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("read-only"), qPrintable(shown[0]));
        // Taking writes again does not by itself bring the kept rows in: the table is still empty
        // and the file still there until something is logged.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        QVERIFY(QFileInfo::exists(qv::KeptErrorsFile()));

        // The next row written brings the kept ones along.
        qv::LogError("basX", "Proc", 1, "something else");
        // One row for the new error and one for the three kept failures, whose repeats were
        // counted while they waited.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 2);
        QCOMPARE(db::scalar(0, "SELECT EventCounter FROM ErrorLog WHERE ModuleName = 'frmX'").toInt(), 3);
        QVERIFY(!QFileInfo::exists(qv::KeptErrorsFile()));
        // Only the error rows are made up for; the refused saves themselves are not repeated.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = 'x'").toInt(), 0);
    }

    // A row kept while one site's database refused it goes only into that site:
    // the next program may log to another site first, which takes its own rows
    // only, and the kept one waits for its own site.
    void aKeptErrorGoesOnlyToItsOwnSite()
    {
        qvtest::SecondSite other;
        QVERIFY(other.ok());
        // A copy of the settings, taken for the swap that makes this the working site.
        const db::SiteConfig otherSite = other.conn().config();
        const auto before = qv::setPlainMessageHook([](const QString&) {});
        auto back = qScopeGuard([&] {
            qv::setPlainMessageHook(before);
            QFile::remove(qv::KeptErrorsFile());
        });
        const bool sqlite = db::Cnxn(0).dialect().isSQLite();
        const auto readOnly = [&](bool on) {
            db::exec(0, sqlite ? QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0)
                               : QStringLiteral("SET default_transaction_read_only = %1").arg(on ? "on" : "off"));
        };
        readOnly(true);
        qv::trap("frmHere", "cmdSave_Click", [] { db::exec(0, "INSERT INTO Options (Description) VALUES ('x')"); });
        readOnly(false);
        QVERIFY(QFileInfo::exists(qv::KeptErrorsFile()));
        {
            // Until the end of this block connection 0 means the other site; the swap's destructor
            // brings the first one back.
            qvtest::WorkingSiteSwap swap(otherSite);
            QVERIFY(swap.ok());
            // Empties the other site's log so that the single row expected below can only be the
            // one written here.
            db::exec(0, "DELETE FROM ErrorLog");
            qv::LogError("basThere", "Proc", 1, "something at the other site");
            // Logging has had its chance to bring kept rows along; this asks for it outright, and
            // the row of frmHere must stay behind in both cases.
            qv::WriteKeptErrors();
            const QList<db::Row> there = db::rows(0, "SELECT ModuleName FROM ErrorLog ORDER BY ModuleName");
            QCOMPARE(there.size(), 1);
            QCOMPARE(there[0][0].toString(), QStringLiteral("basThere"));
            QVERIFY(QFileInfo::exists(qv::KeptErrorsFile()));
        }
        // Back at its own site, it is written and the file is gone.
        qv::WriteKeptErrors();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmHere'").toInt(), 1);
        // The exchange must not run the other way either: the other site's row stays there.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'basThere'").toInt(), 0);
        QVERIFY(!QFileInfo::exists(qv::KeptErrorsFile()));
    }

    // Saves into an embedded file removed from outside: each is refused and
    // each is told, so that no save is taken for done.
    void eachSaveIntoARemovedFileIsTold()
    {
        if (!db::Cnxn(0).dialect().isSQLite())
            QSKIP("the server keeps no file of the workstation's");
        QStringList shown;
        const auto before = qv::setPlainMessageHook([&](const QString& t) { shown << t; });
        // The site gets a folder of its own, so deleting it leaves the database of the other tests
        // alone.
        const QString folder = qvtest::tempDir() + QStringLiteral("/removed-site");
        // Declared before the swap, so it runs after it: the swap is undone first, and only then
        // is the folder cleared.
        auto back = qScopeGuard([&] {
            qv::setPlainMessageHook(before);
            QFile::remove(qv::KeptErrorsFile());
            QDir(folder).removeRecursively();
        });
        // Clears what a run that was broken off may have left.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        db::SiteConfig sc = qvtest::config();
        sc.path = folder + QStringLiteral("/site.db");
        qvtest::WorkingSiteSwap swap(sc);
        QVERIFY(swap.ok());
        db::exec(0, "CREATE TABLE Kept (Name TEXT)");
        // The file goes while its connection is open. Where a system allows that, SQLite could go
        // on writing to the deleted file and the save would look done, which is what the three
        // refusals below rule out.
        QVERIFY(QDir(folder).removeRecursively());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!qv::trap("frmX", "cmdSave_Click", [] {
                db::Transaction tx(db::Cnxn(0));
                db::exec(0, "INSERT INTO Kept (Name) VALUES (?)", {"x"});
                tx.commit();
            }));
        const QString said = QStringLiteral("The database file %1 is no longer there; nothing was saved.").arg(sc.path);
        // One message for each of the three saves, unlike the read-only case, where repeats stay
        // silent: here each one tells the user that this save was lost.
        QCOMPARE(shown, QStringList({said, said, said}));
    }

    // The server ends the session: the action under way fails and is told as a
    // lost connection, once; the next statement connects again, and the error
    // row is written then.
    void aLostConnectionComesBackAtTheNextAction()
    {
        if (qvtest::engine() != db::Engine::PostgreSQL)
            QSKIP("needs a server");
        QStringList shown;
        const auto before = qv::setPlainMessageHook([&](const QString& t) { shown << t; });
        auto back = qScopeGuard([&] { qv::setPlainMessageHook(before); });
        // Set so that the test can see whether the session's settings are made again after the
        // reconnect.
        db::Cnxn(0).setAuditUser(QStringLiteral("Fay"));
        const qint64 pid = db::scalar(0, "SELECT pg_backend_pid()").toLongLong();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::scalar(other, "SELECT pg_terminate_backend(?)", {pid});
        // The server ends a session a little after being asked. This waits until it is gone from
        // pg_stat_activity, for up to about 100 x 20 ms = 2 seconds, so that the save below really
        // meets a dead connection.
        for (int i = 0; i < 100 && db::exists(other, "SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid}); ++i)
            QTest::qWait(20);
        other.close();

        bool ran = false;
        QVERIFY(!qv::trap("frmX", "cmdSave_Click", [&] {
            db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('x', 'y')");
            ran = true;
        }));
        // The failed insert is not quietly repeated on a new connection; the action stops there
        // and the user has to save again.
        QVERIFY(!ran);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("connection"), qPrintable(shown[0]));
        // Connected again: the error row is there and the session is set up again.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmX'").toInt(), 1);
        // Another process id shows that this is a new session, and a new session knows nothing of
        // qv.user unless it is set once more, which the next check looks at.
        QVERIFY(db::scalar(0, "SELECT pg_backend_pid()").toLongLong() != pid);
        QCOMPARE(db::scalar(0, "SELECT current_setting('qv.user')").toString(), QStringLiteral("Fay"));
        QVERIFY(qv::trap("frmX", "cmdSave_Click", [] {
            db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('x', 'y')");
        }));
        QCOMPARE(shown.size(), 1);
        // The connection outlives the test, so the name is taken off it for those that follow.
        db::Cnxn(0).setAuditUser({});
    }

    void trapLogsTheStatementAndGoesOn()
    {
        bool after = false;
        const bool ok = qv::trap("frmTest", "cmdSave_Click", [&] {
            db::exec(0, "UPDATE NoSuchTable SET x = ? WHERE y = ?", {"secret value", 1});
            after = true;
        });
        QVERIFY(!ok);
        // The action is left at the failing statement; nothing after it runs.
        QVERIFY(!after);
        auto rs = db::rows(0, "SELECT * FROM ErrorLog");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["ModuleName"].toString(), QStringLiteral("frmTest"));
        QCOMPARE(rs[0]["ProcedureName"].toString(), QStringLiteral("cmdSave_Click"));
        // The statement is logged with its question marks, as it was written, so the values bound
        // to them stay out.
        QCOMPARE(rs[0]["SQLStatement"].toString(), QStringLiteral("UPDATE NoSuchTable SET x = ? WHERE y = ?"));
        QVERIFY(rs[0]["ErrorLineNumber"].toInt() > 0);
        // Bound values are not logged.
        QVERIFY(!rs[0]["SQLStatement"].toString().contains("secret"));
        QVERIFY(!rs[0]["ErrorDescription"].toString().contains("secret"));
        // An action without a failure returns true, so callers can use the result to decide
        // whether to go on.
        QVERIFY(qv::trap("frmTest", "Other", [] {}));
    }

    // The server quotes the refused row in its detail lines; the log keeps the
    // first line and the error code only.
    void refusedRowValuesStayOutOfTheLog_data()
    {
        QTest::addColumn<QString>("sql");
        // Fails on the name, which the slot inserts beforehand with another code. The row below
        // fails on the NULL year, with the patient's name bound to a different column of the
        // refused row.
        QTest::newRow("a duplicate key") << "INSERT INTO Users (Name, Code) VALUES (?, 'X1')";
        QTest::newRow("a missing value") << "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (1, NULL, ?)";
    }
    void refusedRowValuesStayOutOfTheLog()
    {
        QFETCH(QString, sql);
        const QString patient = QStringLiteral("Mary Patient-Name");
        db::exec(0, "INSERT INTO Users (Name, Code) VALUES (?, 'X0')", {patient});
        QVERIFY(!qv::trap("frmTest", "cmdSave_Click", [&] { db::exec(0, sql, {patient}); }));
        const QList<db::Row> rs = db::rows(0, "SELECT ErrorDescription FROM ErrorLog");
        QCOMPARE(rs.size(), 1);
        const QString description = rs[0][0].toString();
        QVERIFY2(!description.contains(patient, Qt::CaseInsensitive), qPrintable(description));
        // A single line only, as the details the server adds on further lines are where the values
        // appear.
        QVERIFY(!description.contains(QLatin1Char('\n')));
        // Codes beginning with 23 are constraint violations, such as 23505 for a duplicate key and
        // 23502 for a missing value. SQLite gives no such code, so the check is left out there.
        if (!qvtest::conn().dialect().isSQLite())
            QVERIFY2(description.contains(QStringLiteral("SQLSTATE 23")), qPrintable(description));
    }

    void refusedOpenerLeavesTheRecordsetClosed()
    {
        // Either opener, given SQL text the server refuses, closes the recordset it was
        // handed (one left open by an earlier read too) and raises into the caller's trap,
        // whose row carries the text.
        for (const bool client : {false, true}) {
            // init has run once for the whole slot, so the second pass has to clear the first
            // pass's row itself.
            qvtest::clean();
            db::Recordset rs;
            // Opened with a good query first, otherwise the check that the failed opener closes it
            // would prove nothing.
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
            // A recordset closed this way reports its end, so a loop that reads until eof does not
            // start.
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
        // Both recordsets read the row before either writes, so both hold a delay of 5.
        db::RecOpenServer(0, mine, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        db::RecOpen(other, theirs, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        QVERIFY(qv::trap("frmA", "cmdSave_Click", [&] {
            mine.setValue("LogOffDelay", 10);
            mine.update();
        }));
        // The first update has made the value 10, while this recordset still holds the 5 it read.
        // Its update has to fail instead of overwriting a change its user has not seen.
        QVERIFY(!qv::trap("frmB", "cmdSave_Click", [&] {
            theirs.setValue("LogOffDelay", 20);
            theirs.update();
        }));
        other.close();
        QCOMPARE(db::scalar(0, "SELECT LogOffDelay FROM Users WHERE Name = ?", {"Dan"}).toInt(), 10);
        const auto logged = db::rows(0, "SELECT ModuleName, SQLStatement FROM ErrorLog");
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0]["ModuleName"].toString(), QStringLiteral("frmB"));
        // The caller wrote no SQL here; the log shows the statement the recordset made for the
        // update.
        QVERIFY(logged[0]["SQLStatement"].toString().startsWith(QLatin1String("UPDATE Users SET")));
    }

    void errorInsideATransactionIsStillLogged()
    {
        // A handler that traps a failure while a transaction is open (a save run inside
        // a print request): the row is written once the transaction has ended, so the
        // rollback does not take it away (on PostgreSQL the failed statement has spoilt
        // the transaction for any other write).
        {
            // Left without a commit on purpose: the end of the block rolls it back, taking Kim's
            // row with it.
            db::Transaction tx;
            db::exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Kim"});
            QVERIFY(!qv::trap("frmTest", "SaveInside", [] { db::exec(0, "UPDATE NoSuchTable SET x = ?", {1}); }));
            // The trap deals with the failure but does not end a transaction it did not begin;
            // that stays with the outer code.
            QCOMPARE(db::Cnxn(0).transactionDepth(), 1);
        } // rolled back
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 0);
        const auto logged = db::rows(0, "SELECT ProcedureName, SQLStatement, EventCounter FROM ErrorLog");
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0]["ProcedureName"].toString(), QStringLiteral("SaveInside"));
        QCOMPARE(logged[0]["SQLStatement"].toString(), QStringLiteral("UPDATE NoSuchTable SET x = ?"));
        // Written once, not both at the failure and again after the rollback.
        QCOMPARE(logged[0]["EventCounter"].toInt(), 1);
    }

    void recCloseOnAClosedRecordsetLogsOnce()
    {
        db::Recordset rs;
        // Closing a recordset that was not opened does not throw; it leaves a row under the name
        // RecClose.
        db::RecClose(rs);
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("RecClose"));
        db::RecOpenServer(0, rs, "SELECT * FROM Users");
        db::RecClose(rs);
        QVERIFY(!rs.isOpen());
        // The proper close adds nothing, so the counter still stands at 1 from the first call.
        QCOMPARE(db::scalar(0, "SELECT EventCounter FROM ErrorLog").toInt(), 1);
    }
};

QV_TEST(TestErrorLog)
#include "tst_errorlog.moc"
