// What the two engines spell differently, run on each: one of several equal
// rows found again by its identity, rows held by the transaction that read
// them, a named lock that makes workstations take turns, and the case-blind
// match of a typed name.
#include "db/Sql.h"
#include "db/Transaction.h"
#include "support/TestSupport.h"
#include <QTest>
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

using namespace db;

namespace {

// Long enough for a waiting workstation to have gone on, had nothing held it.
constexpr auto kWhileHeld = std::chrono::milliseconds(400);

// Stores one row through connection 0. The values are bound, so two calls with the same arguments
// give two rows that no condition on these three columns can tell apart.
void repeat(qint64 sample, const QString& code, const QString& result)
{
    exec(0, "INSERT INTO BioRepeats (SampleID, Code, Result) VALUES (?, ?, ?)", {sample, code, result});
}

} // namespace

// Each test starts from a cleaned database. Where a second workstation is needed, it is a thread
// with a connection of its own, and a latch tells the test when that thread is about to ask for
// what the first one holds.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // Two repeats equal in every column: the one whose identity was read is
    // the one changed and the one removed, and its twin stays as it was.
    void rowIdentityFindsOneOfEqualRows()
    {
        repeat(5, "NA", "140");
        repeat(5, "NA", "140");
        repeat(5, "K", "4.1");
        Connection& c = Cnxn(0);
        const Dialect& d = c.dialect();
        // One condition with a single placeholder, used for the reads and the deletes alike. The
        // dialect supplies both sides, because an engine may need its row identity written or
        // bound in a way of its own.
        const QString byIdentity = d.rowIdentity() + QStringLiteral(" = ") + d.boundRowIdentity();
        Transaction tx(c);
        // Two rows fit SampleID 5 and NA, so the order by identity with LIMIT 1 settles on one of
        // them. The identity is selected in its readable form, which rowIdentityValue then turns
        // into something that can be bound.
        const Field read = scalar(c,
                                  QStringLiteral("SELECT %1 FROM BioRepeats WHERE SampleID = ? AND Code = ? ORDER BY %1 LIMIT 1")
                                      .arg(d.readRowIdentity()),
                                  {5, "NA"});
        QVERIFY(!read.isNull());
        const QVariant id = d.rowIdentityValue(read.value());
        // A match on Code and Result would give 2 here; the identity must give 1.
        QCOMPARE(rows(c, QStringLiteral("SELECT Code, Result FROM BioRepeats WHERE %1").arg(byIdentity), {id}).size(), 1);
        QCOMPARE(scalar(c, QStringLiteral("SELECT Code FROM BioRepeats WHERE %1").arg(byIdentity), {id}).toString(),
                 QStringLiteral("NA"));
        // The same delete is run twice. The first takes one row and the second none, which shows
        // that the twin does not answer to the identity of the removed row.
        QCOMPARE(exec(c, QStringLiteral("DELETE FROM BioRepeats WHERE %1").arg(byIdentity), {id}), qint64(1));
        QCOMPARE(exec(c, QStringLiteral("DELETE FROM BioRepeats WHERE %1").arg(byIdentity), {id}), qint64(0));
        tx.commit();
        // Two NA rows less one leaves 1, and the K row of the same sample is still there.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM BioRepeats WHERE SampleID = 5 AND Code = 'NA' AND Result = '140'").toInt(), 1);
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM BioRepeats WHERE SampleID = 5 AND Code = 'K'").toInt(), 1);
    }

    // A workstation that read a row with the lock and writes it later in the same
    // transaction: another one's change of that row waits until it has committed,
    // so it is neither lost under the first's write nor slipped in between.
    void rowLockHoldsTheRowsReadUntilCommit()
    {
        // The starting 5 makes the order of the writes readable at the end: the first workstation
        // writes 5 + 1 = 6, then the waiting one adds 100 and gives 106. Had the other change come
        // first, its 105 would be overwritten and 6 would remain.
        exec(0, "INSERT INTO Users (Name, Code, LogOffDelay) VALUES (?, ?, ?)", {"Ann", "A", 5});
        Connection& c = Cnxn(0);
        // Counted down by the other thread whether or not its connection opens; without that on
        // the failing path, the wait below would not end.
        std::latch reading(1);
        std::atomic<bool> opened{true}, changed{false};
        bool changedWhileHeld = false;
        // Declared outside the block so that it outlives the transaction. The other thread may be
        // waiting for the row, so on the normal path it is joined only after the commit has let
        // the row go.
        std::thread other;
        {
            Transaction tx(c);
            const QList<Row> read = rows(c, QStringLiteral("SELECT LogOffDelay FROM Users WHERE Name = ?") + c.dialect().rowLock(),
                                         {"Ann"});
            // Checked before the thread is started, because leaving the test with a thread still
            // joinable would end the whole program.
            QCOMPARE(read.size(), qsizetype(1));
            other = std::thread([&] {
                Connection second;
                if (!qvtest::openSecond(second)) {
                    opened = false;
                    reading.count_down();
                    return;
                }
                // Counted down before the update and not after it: the update is expected to
                // block, and the test would then wait for a thread that waits for the test.
                reading.count_down();
                try {
                    exec(second, "UPDATE Users SET LogOffDelay = LogOffDelay + 100 WHERE Name = ?", {"Ann"});
                    // Reached only when the update has returned, so the flag means the change went
                    // through and not merely that it was tried.
                    changed = true;
                } catch (const std::exception&) {
                }
                second.close();
            });
            reading.wait();
            std::this_thread::sleep_for(kWhileHeld);
            // Sampled before this workstation writes and commits; later the flag may rightly be
            // true.
            changedWhileHeld = changed;
            try {
                exec(c, "UPDATE Users SET LogOffDelay = ? WHERE Name = ?", {read.first()[0].toInt() + 1, "Ann"});
                tx.commit();
            } catch (...) {
                other.join();
                throw;
            }
        }
        // The join comes before the checks, since a failed check returns from the test and would
        // destroy a running thread. It also makes sure that the other update has finished before
        // the delay is read.
        other.join();
        QVERIFY(opened);
        QVERIFY2(!changedWhileHeld, "the row read with the lock was changed by another workstation");
        QVERIFY(changed);
        QCOMPARE(scalar(0, "SELECT LogOffDelay FROM Users WHERE Name = ?", {"Ann"}).toInt(), 106);
    }

    void holdUntilCommitMakesWorkstationsTakeTurns_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("firstCommits");
        QTest::addColumn<bool>("otherWaits");
        // An empty statement from the dialect means the engine has no named lock of its own. The
        // last row then expects a wait even for a different name, and with a server lock it
        // expects none.
        const bool serverLock = !qvtest::conn().dialect().holdUntilCommit().isEmpty();
        QTest::newRow("the same name waits until the holder commits") << QStringLiteral("quorvane test 7") << true << true;
        QTest::newRow("the same name waits until the holder rolls back") << QStringLiteral("quorvane test 7") << false << true;
        // SQLite admits one writing transaction whatever it holds.
        QTest::newRow("another name waits only for the write transaction")
            << QStringLiteral("quorvane test 8") << true << !serverLock;
    }
    void holdUntilCommitMakesWorkstationsTakeTurns()
    {
        QFETCH(QString, otherName);
        QFETCH(bool, firstCommits);
        QFETCH(bool, otherWaits);
        Connection& c = Cnxn(0);
        std::latch asking(1);
        std::atomic<bool> opened{true}, held{false}, failed{false};
        bool heldMeanwhile = false;
        std::thread other;
        {
            Transaction tx(c);
            // The name is taken first and the insert follows, so this side holds both the lock and
            // an open write. The inserted row later shows which way the transaction ended.
            holdUntilCommit(c, QStringLiteral("quorvane test 7"));
            exec(c, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {"first", "1"});
            other = std::thread([&] {
                Connection second;
                if (!qvtest::openSecond(second)) {
                    opened = false;
                    asking.count_down();
                    return;
                }
                asking.count_down();
                try {
                    // Begun inside the try, so a refusal to begin, to take the name or to write is
                    // reported through the failed flag and does not escape the thread, which would
                    // end the program.
                    Transaction tx2(second);
                    holdUntilCommit(second, otherName);
                    // Set between taking the name and the insert, so the flag tells how long the
                    // name was waited for, not the write.
                    held = true;
                    exec(second, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {"second", "2"});
                    tx2.commit();
                } catch (const std::exception&) {
                    failed = true;
                }
                second.close();
            });
            asking.wait();
            std::this_thread::sleep_for(kWhileHeld);
            // Read while the first transaction is still open. For the same name it must be false;
            // for another name under a server lock the second workstation has had 400 ms to get
            // through and it must be true.
            heldMeanwhile = held;
            if (firstCommits)
                tx.commit();
            else
                tx.rollback();
        }
        other.join();
        QCOMPARE(heldMeanwhile, !otherWaits);
        QVERIFY(opened);
        QVERIFY(!failed);
        QVERIFY(held);
        // The first row is there only if its transaction committed, while the second is there once
        // in either case: the waiter carries on after a rollback just as after a commit.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = 'first'").toInt(), firstCommits ? 1 : 0);
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = 'second'").toInt(), 1);
    }

    // Outside a transaction the lock would be let go as soon as it was taken.
    void holdUntilCommitRefusedOutsideATransaction()
    {
        // The refusal must be an error and not a silent success, or a caller would go on believing
        // it held the name. The same call is accepted once a transaction is open on the
        // connection.
        QVERIFY_THROWS_EXCEPTION(qv::Error, holdUntilCommit(Cnxn(0), QStringLiteral("quorvane test 7")));
        Transaction tx(Cnxn(0));
        holdUntilCommit(Cnxn(0), QStringLiteral("quorvane test 7"));
        tx.commit();
    }

    // One plan for any values only while asked: the statements after it, a
    // read of a period among them, are planned for their own values again,
    // however the asking ended, and its ending never fails the work around it.
    void plansReusedOnlyWhileAsked_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("ended when done") << QStringLiteral("done");
        QTest::newRow("a failure of the work in between, caught in the transaction") << QStringLiteral("failure");
        QTest::newRow("a statement refused in between") << QStringLiteral("refused");
        QTest::newRow("asked outside a transaction") << QStringLiteral("outside");
    }
    void plansReusedOnlyWhileAsked()
    {
        if (qvtest::engine() != Engine::PostgreSQL)
            QSKIP("SQLite keeps one plan a prepared statement whatever is asked");
        QFETCH(QString, ending);
        Connection& c = Cnxn(0);
        // Asks the server on the tested connection, as the setting belongs to the session; another
        // connection would not show the change.
        auto mode = [&c] { return scalar(c, "SELECT current_setting('plan_cache_mode')").toString(); };
        const QString perRun = QStringLiteral("force_custom_plan"), reusing = QStringLiteral("force_generic_plan");
        QCOMPARE(mode(), perRun);
        if (ending == QLatin1String("outside")) {
            // With no transaction open the request changes nothing, and end() must cope with
            // having nothing to undo.
            PlansReused reused(c);
            QCOMPARE(mode(), perRun);
            reused.end();
            QCOMPARE(mode(), perRun);
            return;
        }
        Transaction tx(c);
        bool failed = false;
        try {
            // Lives inside the try so that its destructor has run before the catch body. In the
            // failure case end() is skipped, and the destructor alone must put the setting back.
            PlansReused reused(c);
            QCOMPARE(mode(), reusing);
            if (ending == QLatin1String("failure"))
                throw qv::Error(QStringLiteral("stopped"), 0);
            if (ending == QLatin1String("refused"))
                exec(c, "INSERT INTO NoSuchTable (X) VALUES (?)", {1});
            reused.end();
        } catch (const std::exception&) {
            failed = true;
        }
        QCOMPARE(failed, ending != QLatin1String("done"));
        // PostgreSQL refuses further statements in a transaction after one has failed, so the mode
        // can be asked only after the rollback. In the other endings the transaction must still be
        // usable, which the insert and its commit prove.
        if (ending == QLatin1String("refused")) {
            tx.rollback();
        } else {
            QCOMPARE(mode(), perRun);
            exec(c, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {"after", "1"});
            tx.commit();
            QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = 'after'").toInt(), 1);
        }
        QCOMPARE(mode(), perRun);
    }

    // The same match on a case-blind column and on one that keeps case, so the
    // folding is the match's own and not the column's.
    void likeCaseBlind_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("matched");
        // Case folds but accents count: the small ó finds Ó, and the plain O of the second name
        // stays out.
        QTest::newRow("accented capitals match small letters")
            << QStringList{QStringLiteral("Ó Súilleabháin"), QStringLiteral("O Sullivan")}
            << likeStarts(QStringLiteral("ó súil")) << QStringList{QStringLiteral("Ó Súilleabháin")};
        QTest::newRow("small accented letters match capitals")
            << QStringList{QStringLiteral("ní bhriain"), QStringLiteral("Nic Bhriain"), QStringLiteral("Ni Bhriain")}
            << likeStarts(QStringLiteral("NÍ BH")) << QStringList{QStringLiteral("ní bhriain")};
        QTest::newRow("letters beyond Latin-1 fold")
            << QStringList{QStringLiteral("Łukasz Øvergård"), QStringLiteral("Lukasz Overgard")}
            << likeContains(QStringLiteral("łUKASZ øVERGÅRD")) << QStringList{QStringLiteral("Łukasz Øvergård")};
        // Left unescaped, the typed percent would be a wildcard and 1000 Ward would match as well.
        QTest::newRow("a typed percent matches itself only")
            << QStringList{QStringLiteral("100% Ward"), QStringLiteral("1000 Ward")} << likeStarts(QStringLiteral("100%"))
            << QStringList{QStringLiteral("100% Ward")};
        // An unescaped underscore stands for any one character, so it would also accept the
        // apostrophe in O'Neill.
        QTest::newRow("a typed underscore matches itself only")
            << QStringList{QStringLiteral("o_neill"), QStringLiteral("O'Neill")} << likeContains(QStringLiteral("O_N"))
            << QStringList{QStringLiteral("o_neill")};
        // A backslash taken as the escape character would vanish from the pattern and find AB.
        QTest::newRow("a typed backslash matches itself only")
            << QStringList{QStringLiteral("A\\B"), QStringLiteral("AB"), QStringLiteral("A%B")}
            << likeContains(QStringLiteral("a\\b")) << QStringList{QStringLiteral("A\\B")};
        // This pattern is given directly, not through likeStarts or likeContains, so its percents
        // remain wildcards.
        QTest::newRow("the pattern's own percent still spans")
            << QStringList{QStringLiteral("MAC GIOLLA PHÁDRAIG"), QStringLiteral("Mac an tSaoi")}
            << QStringLiteral("mac%phád%") << QStringList{QStringLiteral("MAC GIOLLA PHÁDRAIG")};
    }
    void likeCaseBlind()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, pattern);
        QFETCH(QStringList, matched);
        // The same texts go into both tables, with ListOrder set to their index, so the results
        // come back in a fixed order and can be compared as whole lists.
        for (int i = 0; i < stored.size(); ++i) {
            exec(0, "INSERT INTO Options (Description, ListOrder) VALUES (?, ?)", {stored[i], i});
            exec(0, "INSERT INTO Users (Name, PassWord, ListOrder) VALUES (?, ?, ?)",
                 {QStringLiteral("user %1").arg(i), stored[i], i});
        }
        const Dialect& d = Cnxn(0).dialect();
        const auto found = [](const QList<Row>& rs) {
            QStringList out;
            for (const Row& r : rs)
                out << r[0].toString();
            return out;
        };
        QCOMPARE(found(rows(0,
                            QStringLiteral("SELECT Description FROM Options WHERE %1 ORDER BY ListOrder")
                                .arg(d.likeCaseBlind(QStringLiteral("Description"))),
                            {pattern})),
                 matched);
        QCOMPARE(found(rows(0,
                            QStringLiteral("SELECT PassWord FROM Users WHERE %1 ORDER BY ListOrder")
                                .arg(d.likeCaseBlind(QStringLiteral("PassWord"))),
                            {pattern})),
                 matched);
    }
};

QV_TEST(TestDialect)

#include "tst_dialect.moc"
