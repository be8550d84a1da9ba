// The load test's check: the database against the workstations' journals. Each
// case is a small state the check must pass or fail for the right reason.
#include "bench/LoadTest.h"
#include "db/Sql.h"
#include "support/TestSupport.h"
#include <QTest>

// Checks bench::load::verify, which compares the stored results with what the workstations'
// journals say was done. Each row of check_data holds the rows to store, a journal and the five
// counts expected; check() inserts the rows, passes the journal to verify, and compares the counts
// and the overall pass. The last test stores nothing and looks at how failed actions are grouped
// by reason and printed by format.
class TestLoadTestCheck : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each data row. The cases share sample 7 and test NA, so rows left by
    // one would be counted in the next.
    void init() { qvtest::clean(); }

    void check_data()
    {
        // Rows: "R value" a result row, "P value" a repeat row, "Q" the request
        // (all of sample 7, test NA). Journal lines as the workstations write them.
        QTest::addColumn<QStringList>("rows");
        // Fields are separated by tabs: E has sample, test, value and 1 or 0; A has sample, test,
        // old value, new value and ok, conflict or error; V has sample and 1, 0 or conflict. A
        // reason may follow a failure.
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QList<qint64>>("expected"); // lost, duplicates, overwritten, foreign, requests left

        const QString e1 = "E\t7\tNA\t1.000001\t1\n", e2 = "E\t7\tNA\t2.000001\t1\n";
        // The result goes from 1.000001 to 3.000001 to 2.000002, the second entry stays as the
        // repeat 2.000001, and the refused 4.000001 must be nowhere.
        QTest::newRow("a result, a repeat, two amendments in turn and a refused one")
            << QStringList{"R 2.000002", "P 2.000001"}
            << e1 + e2 + "A\t7\tNA\t1.000001\t3.000001\tok\n" + "A\t7\tNA\t3.000001\t2.000002\tok\n" +
                   "A\t7\tNA\t1.000001\t4.000001\tconflict\nV\t7\t1\nN\t7\tK\n"
            << QList<qint64>{0, 0, 0, 0, 0};
        // The failed 1.000001 is absent and not counted as lost, yet the run does not pass,
        // because a save failed.
        QTest::newRow("a save that reported a failure may or may not be stored")
            << QStringList{"R 2.000001"} << "E\t7\tNA\t1.000001\t0\n" + e2 << QList<qint64>{0, 0, 0, 0, 0};
        QTest::newRow("a stored result missing") << QStringList{"R 1.000001"} << e1 + e2 << QList<qint64>{1, 0, 0, 0, 0};
        // A second value for a test belongs in the repeat table, so nothing is lost here but the
        // extra result row is a duplicate.
        QTest::newRow("two result rows of one test")
            << QStringList{"R 1.000001", "R 2.000001"} << e1 + e2 << QList<qint64>{0, 1, 0, 0, 0};
        QTest::newRow("a repeat stored twice")
            << QStringList{"R 1.000001", "P 2.000001", "P 2.000001"} << e1 + e2 << QList<qint64>{0, 1, 0, 0, 0};
        // Both amendments started from 1.000001 and both were told ok, so the second never saw
        // 3.000001.
        QTest::newRow("two amendments over the same value: one overwrote the other unseen")
            << QStringList{"R 4.000001"}
            << e1 + "A\t7\tNA\t1.000001\t3.000001\tok\n" + "A\t7\tNA\t1.000001\t4.000001\tok\n"
            << QList<qint64>{0, 0, 1, 0, 0};
        // One wrong write shows in three counts: 1.000001, which should have stayed, is lost and
        // overwritten, and 3.000001 is a value the journal does not account for.
        QTest::newRow("an amendment refused as a conflict but written")
            << QStringList{"R 3.000001"} << e1 + "A\t7\tNA\t1.000001\t3.000001\tconflict\n"
            << QList<qint64>{1, 0, 1, 1, 0};
        QTest::newRow("a value nobody entered") << QStringList{"R 9.000009"} << QString() << QList<qint64>{0, 0, 0, 1, 0};
        // The result still holds 1.000001 although its amendment was accepted, which counts as
        // overwritten; 3.000001 among the repeats is foreign, as it was entered there by nobody.
        QTest::newRow("an amended value in the repeat table")
            << QStringList{"R 1.000001", "P 3.000001"} << e1 + "A\t7\tNA\t1.000001\t3.000001\tok\n"
            << QList<qint64>{0, 0, 1, 1, 0};
        // The stored state is right, so the five counts are zero; the run fails only through its
        // failed actions.
        QTest::newRow("an amendment and a validation that failed")
            << QStringList{"R 1.000001"} << e1 + "A\t7\tNA\t1.000001\t3.000001\terror\nV\t7\t0\n"
            << QList<qint64>{0, 0, 0, 0, 0};
        // A detected conflict is not a failure, so this run passes.
        QTest::newRow("a validation refused as a result changed since it was shown")
            << QStringList{"R 3.000001"} << e1 + "A\t7\tNA\t1.000001\t3.000001\tok\n" + "V\t7\tconflict\n"
            << QList<qint64>{0, 0, 0, 0, 0};
        QTest::newRow("the request left after its result")
            << QStringList{"R 1.000001", "Q"} << e1 << QList<qint64>{0, 0, 0, 0, 1};
    }

    void check()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, journal);
        QFETCH(QList<qint64>, expected);
        for (const QString& r : rows) {
            // Skips the letter and the space after it; a "Q" row has no value and does not use
            // this.
            const QString value = r.mid(2);
            if (r.startsWith('Q'))
                db::insert(db::Cnxn(0), "BioRequests", {{"SampleID", 7}, {"Code", "NA"}});
            else
                db::insert(db::Cnxn(0), r.startsWith('R') ? "BioResults" : "BioRepeats",
                           {{"SampleID", 7}, {"Code", "NA"}, {"Result", value}});
        }
        const bench::load::Summary s = bench::load::verify(db::Cnxn(0), {7}, {journal});
        const QList<qint64> got{s.lost, s.duplicates, s.overwritten, s.foreign, s.requestsLeft};
        // Printed before the comparison, since a failed QCOMPARE leaves the function at once.
        if (got != expected)
            qWarning().noquote() << s.problems.join("\n");
        QCOMPARE(got, expected);
        QCOMPARE(s.validateConflicts, qint64(journal.count("V\t7\tconflict")));
        // A failure other than a detected conflict fails the run, whatever is stored.
        const bool failures = s.enterFailed + s.amendFailed + s.validateFailed > 0;
        // Clean counts are not enough to pass: at least one result must have been entered, so an
        // empty journal cannot pass, and no action may have failed.
        QCOMPARE(s.passed(), expected == QList<qint64>({0, 0, 0, 0, 0}) && s.entered > 0 && !failures);
        if (failures)
            QVERIFY(s.problems.join('\n').contains("Failed other than by a detected conflict"));
    }

    // The summary gives the reasons of the failed actions and their counts
    // itself, whether or not the database took the error rows.
    void failuresAreCountedByReason()
    {
        // The entry and the amendment share a reason and are counted together as 2, whatever the
        // action; the last line has no reason and goes under a placeholder.
        const QString journal = "E\t7\tNA\t1.000001\t0\tdatabase is locked\n"
                                "A\t7\tNA\t1.000001\t3.000001\terror\tdatabase is locked\n"
                                "V\t7\t0\tThe connection to the database of Pellbrook was lost.\n"
                                "V\t7\t0\n";
        const bench::load::Summary s = bench::load::verify(db::Cnxn(0), {7}, {journal});
        QCOMPARE(s.foreign, 0);
        QCOMPARE(s.failureReasons.value("database is locked"), 2);
        QCOMPARE(s.failureReasons.value("The connection to the database of Pellbrook was lost."), 1);
        QCOMPARE(s.failureReasons.value("(no reason given)"), 1);
        const QString text = bench::load::format(s);
        QVERIFY2(text.contains("x2: database is locked"), qPrintable(text));
        QVERIFY(!text.contains("in the error log"));
    }
};

QV_TEST(TestLoadTestCheck)

#include "tst_loadtest.moc"
