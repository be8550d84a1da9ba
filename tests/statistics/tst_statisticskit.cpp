// The statistics kit: periods and their months, and the counting records.
#include "statistics/Counters.h"
#include "statistics/Periods.h"
#include "db/Sql.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;

// Checks how a date range is cut into calendar months and turned into start and end times, and how
// two record collections add, find and drop their records. The period cases compare plain values.
// The collection cases fill a local collection through Add and read it back by position, counting
// from 1. Two cases also read ErrorLog, so they rely on init having run first and left no earlier
// rows in it.
class TestStatisticsKit : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void monthChunks_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<QDate>>("bounds"); // from and to of each chunk in turn
        QTest::newRow("one month gives one chunk")
            << QDate(2026, 3, 4) << QDate(2026, 3, 20) << QList<QDate>{QDate(2026, 3, 4), QDate(2026, 3, 20)};
        QTest::newRow("15 Jan to 10 Mar gives three, the last ending on the 10th")
            << QDate(2026, 1, 15) << QDate(2026, 3, 10)
            << QList<QDate>{QDate(2026, 1, 15), QDate(2026, 1, 31), QDate(2026, 2, 1), QDate(2026, 2, 28),
                            QDate(2026, 3, 1), QDate(2026, 3, 10)};
        QTest::newRow("across a year end")
            << QDate(2025, 12, 31) << QDate(2026, 1, 1)
            << QList<QDate>{QDate(2025, 12, 31), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2026, 1, 1)};
        QTest::newRow("To before From gives none") << QDate(2026, 3, 2) << QDate(2026, 3, 1) << QList<QDate>{};
    }
    void monthChunks()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<QDate>, bounds);
        QList<QDate> got;
        // Flattening the chunks into one list lets a single comparison catch a missing chunk, a
        // wrong order and a wrong first or last day.
        for (const Period& c : MonthChunks({from, to}))
            got << c.from << c.to;
        QCOMPARE(got, bounds);
    }

    void lastFullQuarterIsThreeWholeMonths()
    {
        // 17 May lies inside the second quarter, which is not over, so the last full quarter is
        // January to March.
        const Period q = PresetPeriod(4, QDate(2026, 5, 17));
        QCOMPARE(q.from, QDate(2026, 1, 1));
        QCOMPARE(q.to, QDate(2026, 3, 31));
        QCOMPARE(MonthChunks(q).size(), 3);
        // A preset number that has no period comes back with an invalid From date, which is what a
        // caller has to test.
        QVERIFY(!PresetPeriod(7, QDate(2026, 5, 17)).from.isValid());
    }

    void periodCoversTheWholeToDay()
    {
        const Period p{QDate(2026, 3, 1), QDate(2026, 3, 10)};
        QCOMPARE(p.start(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        // The end is the midnight after the To day, so 23:59 on the 10th still comes before it.
        QCOMPARE(p.end(), QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
    }

    void countersKeepTheCallersRecordAndEveryAdd()
    {
        Counters cs;
        auto a = std::make_shared<Counter>();
        a->Name = QStringLiteral("Dr Who");
        QCOMPARE(cs.Add(a), a);
        cs.Add(std::make_shared<Counter>(Counter{QStringLiteral("Dr Who"), 0, 0}));
        // Changed through the caller's own pointer after Add: Item(1) shows the 3 only because the
        // collection shares the record.
        a->SampleCount = 3;
        QCOMPARE(cs.Item(1)->SampleCount, 3);
        QCOMPARE(cs.records().size(), 2); // merging same names is the caller's business
        QVERIFY(!cs.Item(0));
        QVERIFY(!cs.Item(3));
        cs.RemoveItem(1);
        QCOMPARE(cs.records().size(), 1);
        // The reads at 0 and 3 above return null without logging, unlike Counterbs::Item, which
        // writes an ErrorLog row.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void counterbsMatchTrimmedUpperCasedPairs()
    {
        Counterbs cs;
        cs.Add(QStringLiteral(" smith "), QStringLiteral("Ward 1"), QStringLiteral("S"));
        cs.Add(QStringLiteral("SMITH"), QStringLiteral("Ward 1 "), QStringLiteral("T"));
        QCOMPARE(cs.Count(), 1);
        QCOMPARE(cs.Item(1)->Clinician, QStringLiteral("SMITH"));
        QCOMPARE(cs.Item(1)->Ward, QStringLiteral("WARD 1"));
        QCOMPARE(cs.Item(1)->SampleCounter, 1);
        QCOMPARE(cs.Item(1)->TestCounter, 1);
        cs.Add(QStringLiteral("Smith"), QStringLiteral("Ward 2"), QStringLiteral("E"));
        QCOMPARE(cs.Count(), 2);
        // Only the ward differs from the first pair, and that is enough for a second record.
        QCOMPARE(cs.Item(2)->ESRCounter, 1);
        // A new count starts from nothing: a pair seen before is a new record.
        cs.Clear();
        cs.Add(QStringLiteral("Smith"), QStringLiteral("Ward 2"), QStringLiteral("S"));
        QCOMPARE(cs.Count(), 1);
        QCOMPARE(cs.Item(1)->ESRCounter, 0);
        QCOMPARE(cs.Item(1)->SampleCounter, 1);
    }

    void counterbsLetters_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("counts"); // ESR, FBC, Sample, Test
        QTest::newRow("E counts an ESR") << "E" << QList<int>{1, 0, 0, 0};
        QTest::newRow("F counts an FBC") << "F" << QList<int>{0, 1, 0, 0};
        QTest::newRow("S counts a sample") << "S" << QList<int>{0, 0, 1, 0};
        QTest::newRow("T counts a test") << "T" << QList<int>{0, 0, 0, 1};
        QTest::newRow("lower-case letter counts nothing") << "t" << QList<int>{0, 0, 0, 0};
        QTest::newRow("unknown letter counts nothing") << "X" << QList<int>{0, 0, 0, 0};
    }
    void counterbsLetters()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, counts);
        Counterbs cs;
        cs.Add(QStringLiteral("Dr A"), QStringLiteral("W"), which); // a new pair
        cs.Add(QStringLiteral("Dr A"), QStringLiteral("W"), which); // the pair again
        // This holds for "t" and "X" too: a letter that counts nothing still creates the pair's
        // record.
        QCOMPARE(cs.Count(), 1);
        const auto c = cs.Item(1);
        // The first Add creates the record and the second finds it, so doubled counts show that
        // both paths count. The extra parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE((QList<int>{c->ESRCounter, c->FBCCounter, c->SampleCounter, c->TestCounter}),
                 (QList<int>{counts[0] * 2, counts[1] * 2, counts[2] * 2, counts[3] * 2}));
    }

    void counterbsItemOutOfRangeIsLogged()
    {
        Counterbs cs;
        cs.Clear();
        QCOMPARE(cs.Count(), 0);
        QVERIFY(!cs.Item(1));
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("Item"));
    }
};

QV_TEST(TestStatisticsKit)
#include "tst_statisticskit.moc"
