// The benchmark harness: its figures (median, 95th percentile, ratio), its verdict
// against a target, and the warm-up's check that both sides fetch the same.
#include "bench/Harness.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/Transaction.h"
#include "support/TestSupport.h"
#include <QTest>
#include <chrono>
#include <thread>

// Feeds the harness inputs whose answers are known beforehand: fixed lists of times for the
// statistics, a hand-filled Measurement for the verdict, and small operations made of lambdas for
// bench::measure. Those operations send statements, record the inputs they were given, or sleep,
// so the Measurement that comes back can be compared with what they did. Some results also go
// through formatTable, whose text is searched for the parts a reader relies on. The declaration
// here lets QTest carry a vector of doubles as a data column.
Q_DECLARE_METATYPE(std::vector<double>)

class TestHarness : public QObject {
    Q_OBJECT
private slots:
    void medianAndPercentile_data()
    {
        QTest::addColumn<std::vector<double>>("times");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p95");
        // No times at all must give zeros, not a read past the end of an empty list.
        QTest::newRow("none") << std::vector<double>{} << 0.0 << 0.0;
        QTest::newRow("one") << std::vector<double>{4} << 4.0 << 4.0;
        QTest::newRow("two: the median between them") << std::vector<double>{3, 1} << 2.0 << 3.0;
        std::vector<double> twenty, hundred;
        // Pushed from 20 down to 1, so the figures are right only if the times are put in order
        // first: the 19th as pushed is 2, the 19th in order is 19. The median lies between 10 and
        // 11.
        for (int i = 20; i >= 1; --i)
            twenty.push_back(i);
        for (int i = 1; i <= 100; ++i)
            hundred.push_back(i);
        QTest::newRow("twenty, unsorted: the 19th is the 95th percentile") << twenty << 10.5 << 19.0;
        QTest::newRow("a hundred") << hundred << 50.5 << 95.0;
        // In order, the 19th of the twenty is still 1 and only the 20th is 500. A mean would have
        // shown 25.95 for the same runs.
        QTest::newRow("one slow run in twenty stays out of p95")
            << std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 500} << 1.0 << 1.0;
    }

    void medianAndPercentile()
    {
        QFETCH(std::vector<double>, times);
        QFETCH(double, median);
        QFETCH(double, p95);
        const bench::Stats s = bench::statsOf(times);
        QCOMPARE(s.count, int(times.size()));
        QCOMPARE(s.median, median);
        QCOMPARE(s.p95, p95);
    }

    void verdictAgainstTheTarget_data()
    {
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p95");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("commits");
        QTest::addColumn<QString>("verdict");
        // The row the others start from: each row below changes one figure of it, so a NOT MET can
        // come from that figure alone. The commits here equal their limit of 1 and still pass.
        QTest::newRow("all under") << 10.0 << 40.0 << 1.2 << 1.0 << "met";
        // The median's limit is exclusive: 20 against a target of 20 already fails, unlike the
        // commits, which may equal theirs.
        QTest::newRow("median at the limit") << 20.0 << 40.0 << 1.2 << 1.0 << "NOT MET";
        QTest::newRow("p95 over") << 10.0 << 60.0 << 1.2 << 1.0 << "NOT MET";
        QTest::newRow("ratio over") << 10.0 << 40.0 << 1.6 << 1.0 << "NOT MET";
        QTest::newRow("a commit per result") << 10.0 << 40.0 << 1.2 << 21.0 << "NOT MET";
    }

    void verdictAgainstTheTarget()
    {
        QFETCH(double, median);
        QFETCH(double, p95);
        QFETCH(double, ratio);
        QFETCH(double, commits);
        QFETCH(QString, verdict);
        bench::Measurement m;
        // Both sides are marked as run, because the verdict is given only for a measurement that
        // took place; the end of this test clears one mark and expects an empty text.
        m.projectRun = m.bareRun = true;
        m.project.median = median;
        m.project.p95 = p95;
        m.ratio = ratio;
        m.commits = commits;
        // In order the limits are median, 95th percentile, ratio and commits, as the failing rows
        // show: 60 is over 50, 1.6 over 1.5 and 21 over 1.
        m.target = {20, 50, 1.5, 1};
        QCOMPARE(m.verdict(), verdict);
        m.projectRun = false; // a slot: nothing to judge
        QCOMPARE(m.verdict(), QString());
    }

    void statementsAndCommitsPerRun()
    {
        bench::Operation op;
        op.name = QStringLiteral("A read and a save");
        op.inputs = 1;
        op.project = [](int) {
            db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM MRU"));
            db::Transaction tx;
            // The delete need not find a row: the statement and its commit are counted for being
            // sent, not for what they change.
            db::exec(0, QStringLiteral("DELETE FROM MRU WHERE UserCode = ?"), {QStringLiteral("nobody")});
            tx.commit();
            return 1;
        };
        op.bare = [](int) { return 1; };
        bench::Settings s;
        // Four warm-up runs of four statements make 16, which must be reported as 4 a run; a total
        // left undivided would fail the comparison below.
        s.warmup = 4;
        s.repetitions = 2;
        const bench::Measurement m = bench::measure(op, QStringLiteral("SQLite"), s);
        // The read, BEGIN, the delete and COMMIT.
        QCOMPARE(m.statements, 4.0);
        QCOMPARE(m.commits, 1.0);
        QCOMPARE(m.bareStatements, 0.0);
        // Counting stops with the warm-up.
        const qint64 after = db::statementCount().statements;
        op.project(0);
        QCOMPARE(db::statementCount().statements, after);
        QVERIFY(bench::formatTable({m}).contains(QStringLiteral("Stmts")));
    }

    void bothSidesRunOnTheSameInputs()
    {
        std::vector<int> projectInputs, bareInputs;
        bench::Operation op;
        op.name = QStringLiteral("Look-up");
        op.inputs = 3;
        // Both lambdas note each input they are given; this one differs from the other side only
        // for input 2, where it reports five items instead of one.
        op.project = [&](int i) { projectInputs.push_back(i); return i == 2 ? 5 : 1; };
        op.bare = [&](int i) { bareInputs.push_back(i); return 1; };
        op.target = {5, 0, 0};
        bench::Settings s;
        s.warmup = 3;
        s.repetitions = 6;
        const bench::Measurement m = bench::measure(op, QStringLiteral("SQLite"), s);
        // Three warm-up runs and six timed ones make nine calls, and the inputs start again at 0
        // after 2. Only the six timed runs enter the statistics below.
        QCOMPARE(projectInputs, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
        QCOMPARE(bareInputs, projectInputs);
        QCOMPARE(m.project.count, 6);
        // Input 2 comes round three times in the nine runs but is reported once.
        QCOMPARE(m.bare.count, 6);
        // Input 2 fetched five items on one side and one on the other.
        QCOMPARE(m.mismatches, QStringList{QStringLiteral("input 2: 5 against 1")});
        // Only the sign is checked, since lambdas this short give no steady ratio.
        QVERIFY(m.ratio > 0);

        // The statements each side sent a run, counted in the warm-up, stand in the table.
        QCOMPARE(m.statements, 0.0);
        QCOMPARE(m.bareStatements, 0.0);
        QCOMPARE(m.commits, 0.0);

        // An operation with a pending reason and neither side set: measure must return without
        // running anything, and the table must still list it with its reason.
        bench::Operation slot;
        slot.name = QStringLiteral("Queue a print request");
        slot.pending = QStringLiteral("waits for the print queue");
        const QString table = bench::formatTable({m, bench::measure(slot, QStringLiteral("SQLite"), s)});
        QVERIFY(table.contains(QStringLiteral("Queue a print request")));
        QVERIFY(table.contains(QStringLiteral("pending")));
        QVERIFY(table.contains(QStringLiteral("Queue a print request: waits for the print queue")));
        QVERIFY(table.contains(QStringLiteral("the two sides fetched different counts, input 2: 5 against 1")));
    }

    // Timed by processor time, a side that waits (as for a busy machine's other
    // programs) is timed by its own work alone; by the clock, with its wait.
    void processorTimeLeavesOutWaiting_data()
    {
        QTest::addColumn<bool>("processor");
        QTest::addColumn<bool>("waitCounted");
        QTest::newRow("by the clock") << false << true;
        QTest::newRow("by processor time") << true << false;
    }
    void processorTimeLeavesOutWaiting()
    {
        QFETCH(bool, processor);
        QFETCH(bool, waitCounted);
        bench::Operation op;
        op.name = QStringLiteral("Waits");
        op.inputs = 1;
        op.project = [](int) {
            // A sleeping thread uses next to no processor time, so these 40 ms show up by the
            // clock alone.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return 1;
        };
        op.bare = [](int) { return 1; };
        bench::Settings s;
        // Without a warm-up only the three timed runs sleep, about 120 ms for a data row.
        s.warmup = 0;
        s.repetitions = 3;
        s.processorTime = processor;
        const bench::Measurement m = bench::measure(op, QStringLiteral("SQLite"), s);
        // sleep_for waits at least the time asked, so by the clock the median cannot fall below
        // 40.
        QCOMPARE(m.project.median >= 40, waitCounted);
        // The comparison above would accept 39 ms of processor time; the tighter limit of 20 shows
        // that the wait is really left out.
        if (!waitCounted)
            QVERIFY(m.project.median < 20);
    }
};

QV_TEST(TestHarness)
#include "tst_harness.moc"
