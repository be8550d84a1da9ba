// The batch kit and the urine batch stores: the checks of a log-in range, the
// window of days and the two selections, and what a log-in writes.
#include "UrineBatchFixture.h"
#include "frame/core/Clock.h"
#include "microbatch/BatchLogIn.h"
#include "microbatch/PregnancyBatch.h"
#include "microbatch/UrineBatch.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace qv;
using namespace urinebatchtest;

namespace tst_batchkit {

// Takes the fixture's Offset back off every sample number, so expected lists can be written in the
// small numbers the tests use. The rows keep the order they were loaded in, so a comparison with
// the result checks the order of the batch as well as its content.
QList<qint64> numbers(const QList<UrineBatchRow>& rows)
{
    QList<qint64> out;
    for (const UrineBatchRow& r : rows)
        out << r.sampleId - Offset;
    return out;
}

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the slot of the same name without the ending, which then runs once per row and reads its values
// with QFETCH.
class TestBatchKit : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before each test and again before each data row, so no row sees what an
    // earlier one stored.
    void init()
    {
        qvtest::clean();
        useOffset();
    }

    void theLogInChecksComeInOrder_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("count");
        // Both boxes are blank here, and the expected refusal names the start: the start is looked
        // at before the stop.
        QTest::newRow("no start") << " " << "" << 150 << "Enter Start Number" << qint64(0);
        QTest::newRow("no stop") << "5" << "  " << 150 << "Enter Stop Number" << qint64(0);
        QTest::newRow("letters read as no number") << "abc" << "5" << 150 << "Invalid Start Number" << qint64(0);
        QTest::newRow("a stop of 0") << "5" << "0" << 150 << "Invalid Stop Number" << qint64(0);
        QTest::newRow("a negative start") << "-4" << "5" << 150 << "Invalid Start Number" << qint64(0);
        // 2147483000 is itself 647 below the largest signed 32-bit number, 2147483647. It is the
        // offset added to it that takes it past, so the check has to cover the number as stored
        // and not only as typed.
        QTest::newRow("a number past the largest once offset")
            << "5" << "2147483000" << 150 << "Invalid Stop Number" << qint64(0);
        // A count of 0 in this table means the count is not compared; only the refusal is.
        QTest::newRow("stop below start") << "10" << "9" << 150 << "Stop Number must be greater than Start Number"
                                          << qint64(0);
        QTest::newRow("stop equal to start is one number") << "1000" << "1000" << 150 << "" << qint64(1);
        // Letters and blanks after the digits are dropped: 12 to 20 with both ends included is 20
        // - 12 + 1 = 9 numbers.
        QTest::newRow("leading digits are the number") << "12ab" << "20 " << 150 << "" << qint64(9);
        QTest::newRow("150 urine numbers") << "1" << "150" << 150 << "" << qint64(150);
        // A range refused for its size still carries its two ends, so count() gives 151 beside the
        // refusal.
        QTest::newRow("151 urine numbers") << "1" << "151" << 150 << "Only 150 numbers per batch!" << qint64(151);
        QTest::newRow("100 faeces numbers") << "1" << "100" << 100 << "" << qint64(100);
        QTest::newRow("101 faeces numbers") << "1" << "101" << 100 << "Only 100 numbers per batch!" << qint64(101);
    }
    void theLogInChecksComeInOrder()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(int, most);
        QFETCH(QString, refusal);
        QFETCH(qint64, count);
        const LogInRange r = CheckLogInRange(start, stop, most);
        QCOMPARE(r.refusal, refusal);
        if (count > 0)
            QCOMPARE(r.count(), count);
    }

    void theWindowTakesWholeDays_data()
    {
        QTest::addColumn<QDateTime>("logged");
        QTest::addColumn<bool>("listed");
        const QDate first(2026, 3, 10), last(2026, 3, 13);
        QTest::newRow("the first moment of the first day") << QDateTime(first, QTime(0, 0)) << true;
        QTest::newRow("the last second of the last day") << QDateTime(last, QTime(23, 59, 59)) << true;
        // The window ends where the day after its last day begins: 13 March 23:59:59 is in, 14
        // March 00:00 is out.
        QTest::newRow("midnight after the last day") << QDateTime(last.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("the evening before") << QDateTime(first.addDays(-1), QTime(22, 0)) << false;
    }
    void theWindowTakesWholeDays()
    {
        QFETCH(QDateTime, logged);
        QFETCH(bool, listed);
        addRequest(7, true, logged);
        const BatchWindow w{QDate(2026, 3, 10), QDate(2026, 3, 13)};
        QCOMPARE(LoadUrineBatch(w, BatchSelection::Unresulted).size(), listed ? 1 : 0);
        QCOMPARE(LoadPregnancyBatch(w, BatchSelection::Unresulted).size(), listed ? 1 : 0);
    }

    void aWindowStartingAfterItsEndSelectsNothing()
    {
        // 11 March lies between the two dates of the window below, so a load that quietly swapped
        // its ends would list this request and fail the test.
        addRequest(7, true, QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        const BatchWindow w{QDate(2026, 3, 12), QDate(2026, 3, 10)};
        QVERIFY(LoadUrineBatch(w, BatchSelection::Unresulted).isEmpty());
    }

    void theSelectionsSplitOnResultsAndValidation()
    {
        const QDateTime at(QDate(2026, 3, 11), QTime(9, 0));
        addRequest(1, false, at);           // nothing entered
        addRequest(2, false, at);
        addUrine(2, "Casts", "Hyaline");    // a result, not validated
        addRequest(3, false, at);
        addUrine(3, "WCC", "10|0|16777215"); // a result, validated
        addValidation(3, "AB", false);
        addRequest(4, false, at);
        // A log-in leaves a Urine row holding just the user's name. The selection therefore has to
        // look at the result columns: going by whether a row exists would move sample 4 out of the
        // unresulted ones.
        addUrine(4, "UserName", "LOGIN");    // logged in: a row without results
        addValidation(4, "AB", false);
        const BatchWindow w{QDate(2026, 3, 10), QDate(2026, 3, 13)};
        // Sample 3 has a result and a validation and so is in neither selection. Sample 4 is
        // validated but has no result, and stays with the unresulted.
        QCOMPARE(numbers(LoadUrineBatch(w, BatchSelection::Unresulted)), (QList<qint64>{1, 4}));
        QCOMPARE(numbers(LoadUrineBatch(w, BatchSelection::Unvalidated)), QList<qint64>{2});
        const QList<UrineBatchRow> unresulted = LoadUrineBatch(w, BatchSelection::Unresulted);
        // Row 1 is sample 4, by the order checked above. Its validation is reported in the row
        // even though it does not affect which selection the row falls in.
        QVERIFY(unresulted[1].validated);
    }

    void aCheckedRangeIsLoggedInAsOneAndKeepsResults()
    {
        // 1001 is the middle number of the range logged in below, so the log-in meets a number
        // with a request and a result between two that have neither.
        addRequest(1001);
        addUrine(1001, "WCC", "5");
        UrineLogIn tests;
        tests.pregnancy = true;
        tests.sampleType = "CSU";
        SaveUrineLogIn(CheckLogInRange("1000", "1002", UrineLogInMax), tests, "Tester");
        // Three rows, not four: the request already stored for 1001 is written over and not
        // doubled.
        QCOMPARE(count("UrineRequests"), qint64(3));
        // The three columns are joined into one text, so "010" reads CS off, Pregnancy on, RedSub
        // off.
        QCOMPARE(request(1001, "CS") + request(1001, "Pregnancy") + request(1001, "RedSub"), QString("010"));
        QCOMPARE(urine(1001, "WCC"), QString("5"));
        QCOMPARE(urine(1000, "UserName"), QString("Tester"));
        QVERIFY(!db::scalar(0, "SELECT DateTimeOfRecord FROM UrineRequests WHERE SampleID = ?", {1000 + Offset})
                     .isNull());
        QCOMPARE(db::scalar(0, "SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = ?", {1002 + Offset})
                     .trimmed(),
                 QString("CSU"));
    }

    void aRefusedNumberLeavesTheWholeRangeUnwritten_data()
    {
        QTest::addColumn<bool>("faeces");
        QTest::newRow("urine") << false;
        QTest::newRow("faeces") << true;
    }
    void aRefusedNumberLeavesTheWholeRangeUnwritten()
    {
        QFETCH(bool, faeces);
        const LogInRange range = CheckLogInRange("1", "8", 100);
        {
            // The refusal strikes at number 5, inside the range 1 to 8, so a log-in that kept what
            // it had written up to then would leave rows behind. The object lives for this block
            // only.
            RefuseWrites refuse("MicroSiteDetails", "INSERT", QStringLiteral("new.SampleID = %1").arg(5 + Offset));
            if (faeces) {
                micro::FaecalOrder o;
                o.flags[0] = true;
                QVERIFY_THROWS_EXCEPTION(std::exception, SaveFaecesLogIn(range, o, "Tester", Clock::now()));
            } else {
                UrineLogIn tests;
                tests.cs = true;
                QVERIFY_THROWS_EXCEPTION(std::exception, SaveUrineLogIn(range, tests, "Tester"));
            }
        }
        // No count can be negative, so the sum is 0 only when all four tables are empty.
        QCOMPARE(count("UrineRequests") + count("FaecalRequests") + count("MicroSiteDetails") + count("Urine"), qint64(0));
    }
};

} // namespace tst_batchkit

using tst_batchkit::TestBatchKit;
QV_TEST(TestBatchKit)
#include "tst_batchkit.moc"
