// 24-hour urine excretion without its screen: the amounts worked out, the
// sample's stored values loaded, and what a save stores where.
#include "TimedUrineFixture.h"
#include "review/UrineExcretion.h"
#include "db/GuardedWrite.h"
#include <QTest>

using namespace timedurinetest;
using namespace qv::review;

namespace tst_urineexcretion {

// Urea (row 1) given as typed or as stored with its format; the other rows empty.
UrineConcentrations urea(const QString& text, bool stored = false)
{
    // The rows not set below stay default constructed, which the calculation treats as having no
    // concentration.
    UrineConcentrations rows;
    // A stored value brings its display format along, a typed one has none. The three spaces at
    // the end of the format matter: they come back at the end of every text formatted with it, as
    // in "300   ".
    rows[1] = {text, stored, stored ? QStringLiteral("####0   ") : QString()};
    return rows;
}

} // namespace tst_urineexcretion

namespace ue = tst_urineexcretion;

// The tests follow the values through three steps: calculateUrine() turns concentrations and
// volume into amounts, loadUrineSample() fills the rows from stored results, and
// saveUrineResults() writes what is new. A row number means the same in all three, so urea is row
// 1 and sodium row 2 throughout.
class TestUrineExcretion : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reviewtest::reset();
        setCodes();
    }

    void amountsOfTheCollection_data()
    {
        QTest::addColumn<QString>("urea");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("nitrogen");
        // The amount is the concentration times the volume in litres: 300 * 1500 / 1000 = 450. The
        // nitrogen is 0.028 times the urea amount, 450 * 0.028 = 12.6, given to one decimal place.
        QTest::newRow("1500 ml of urea 300 is 450, nitrogen 12.6") << "300" << false << "1500" << "24" << "450"
                                                                   << "12.6";
        // The stored row's format carries over to the amount, so 600 gets the three trailing
        // spaces. The nitrogen, 16.8, does not take that format.
        QTest::newRow("2000 ml of a stored urea 300 is 600 in its format")
            << "300   " << true << "2000" << "24" << "600   " << "16.8";
        // The hours do not scale the result. They only have to be above zero, as the last row
        // shows.
        QTest::newRow("12 hours give the amounts of 24") << "300" << false << "1500" << "12" << "450" << "12.6";
        // Without a format the amount keeps all its decimals, 3.3 * 1.5 = 4.95, while the nitrogen
        // of 0.1386 is still cut to 0.1.
        QTest::newRow("a typed amount in full") << "3.3" << false << "1500" << "24" << "4.95" << "0.1";
        QTest::newRow("a concentration of 0 gives none") << "0" << false << "1500" << "24" << "" << "";
        QTest::newRow("an empty concentration gives none") << "" << false << "1500" << "24" << "" << "";
        QTest::newRow("a concentration below a limit gives none") << "<5" << false << "1500" << "24" << "" << "";
        QTest::newRow("volume 0 gives none") << "300" << false << "0" << "24" << "" << "";
        QTest::newRow("an empty volume gives none") << "300" << false << "" << "24" << "" << "";
        // A reader of leading numbers would stop at the comma and work with 1 ml, which gives a
        // believable but wrong 0.3. Such a volume has to count as missing.
        QTest::newRow("a volume written 1,500 gives none, not the amounts of 1 ml")
            << "300" << false << "1,500" << "24" << "" << "";
        QTest::newRow("0 hours give none") << "300" << false << "1500" << "0" << "" << "";
    }
    void amountsOfTheCollection()
    {
        QFETCH(QString, urea);
        QFETCH(bool, stored);
        QFETCH(QString, volume);
        QFETCH(QString, hours);
        const UrineAmounts a = calculateUrine(ue::urea(urea, stored), volume, hours);
        // QTEST compares with the column of the current data row that is named in its second
        // argument.
        QTEST(a[1], "amount");
        QTEST(a[kNitrogenRow], "nitrogen");
        // Only urea was given, so a row without a concentration must stay empty instead of showing
        // 0.
        QVERIFY(a[0].isEmpty());
    }

    void codesOfTheRows()
    {
        // Each row has two codes: the one of the measured concentration and, with 24 in front, the
        // one of the amount worked out from it.
        QCOMPARE(GetCodeUrine("1"), QStringLiteral("UUREA"));
        QCOMPARE(GetCode("1"), QStringLiteral("24UUREA"));
        QCOMPARE(GetCode("8"), QStringLiteral("24UPRO"));
        QCOMPARE(GetCodeUrine("8"), QStringLiteral("UPRO"));
        QCOMPARE(GetCode("9"), QString()); // the nitrogen has no code
        QCOMPARE(GetCodeUrine("9"), QString());
        QCOMPARE(GetCode("x"), QString());
        QCOMPARE(urineRowLabel(8), QStringLiteral("T. Prot"));
        // Row 2 has its own format with two decimals, whatever is passed in; row 5 returns the
        // format it is given.
        QCOMPARE(urineFormatFor(2, "####0   "), QStringLiteral("####0.00"));
        QCOMPARE(urineFormatFor(5, "####0   "), QStringLiteral("####0   "));
        definition("UNA", "mmol/L", "U");
        QCOMPARE(BioUnitsFor("UNA"), QStringLiteral("mmol/L"));
        QCOMPARE(BioUnitsFor("NONE"), QString());
    }

    void loadingTheSample()
    {
        definition("UUREA", "mmol/L", "U", 0);
        definition("UNA", "mmol/L", "U", 2);
        definition("24VOL", "ml", "U");
        definition("887", "Hrs", "U");
        patient(5, "STONE BOB", QDate(1960, 2, 3), "C5");
        // The volume and the hours are stored as ordinary results of the sample, under the codes
        // 24VOL and 887, and are picked out into fields of their own instead of a row.
        result(5, "UUREA", "300", March1, "U");
        result(5, "UNA", "41.5", March1, "U");
        result(5, "24VOL", "1800", March1, "U");
        result(5, "887", "12", March1, "U");
        const UrineSample s = loadUrineSample(5);
        QCOMPARE(s.name, QStringLiteral("STONE BOB"));
        QCOMPARE(s.dob, QStringLiteral("03/02/1960"));
        QCOMPARE(s.runDate, QStringLiteral("01/03/2024"));
        QCOMPARE(s.runTime, QStringLiteral("01/03/24 10:30"));
        QCOMPARE(s.volume, QStringLiteral("1800"));
        QCOMPARE(s.hours, QStringLiteral("12"));
        // The text is already formatted for display, so 300 arrives with trailing spaces and 41.5
        // as 41.50. A comparison with the stored text would fail.
        QCOMPARE(s.rows[1].text, QStringLiteral("300   "));
        QVERIFY(s.rows[1].stored);
        QCOMPARE(s.rows[2].text, QStringLiteral("41.50"));
        QCOMPARE(s.rows[2].format, QStringLiteral("####0.00"));
        // No result exists for row 0, so it stays open for typing: not stored and empty.
        QVERIFY(!s.rows[0].stored);
        QVERIFY(s.rows[0].text.isEmpty());
    }

    void whatASaveStoresWhere()
    {
        definition("UNA", "mmol/L", "U");
        definition("24UNA", "mmol/24h", "U");
        result(5, "UUREA", "300", March1, "U");
        UrineSave save;
        save.sampleId = 5;
        // Urea is marked as stored and sodium as typed. A save writes only typed concentrations,
        // so UUREA is not written again, but both rows yield amounts: 450, and 140 * 1.5 = 210.
        save.rows = ue::urea("300   ", true);
        save.rows[2] = {"140", false, {}};
        save.rows[0] = {"", false, {}};
        save.volume = "1500";
        save.amounts = calculateUrine(save.rows, save.volume, "24");
        save.userCode = "TC";
        // A fixed moment is passed in so that the stored RunTime can be compared exactly.
        const QDateTime now(QDate(2024, 3, 2), QTime(9, 5, 7));
        UrineSaved first = saveUrineResults(save, now);
        QCOMPARE(first.results, 4); // sodium, two amounts, the volume
        QCOMPARE(first.repeats, 0);
        // After a save the sodium is a stored value, so its row is reported as locked; the empty
        // row 0 stays open.
        QVERIFY(first.locked[2]);
        QVERIFY(!first.locked[0]);
        const db::Row na = row("BioResults", 5, "UNA");
        QCOMPARE(na["SampleType"].toString(), QStringLiteral("U"));
        QCOMPARE(na["Result"].toString(), QStringLiteral("140"));
        QCOMPARE(na["Units"].toString(), QStringLiteral("mmol/L"));
        QCOMPARE(na["Operator"].toString(), QStringLiteral("TC"));
        QCOMPARE(na["RunTime"].toDateTime(), now);
        QCOMPARE(row("BioResults", 5, "24UNA")["Result"].toString(), QStringLiteral("210"));
        // The units come from the definition of the code being written, so the amount has other
        // units than its concentration.
        QCOMPARE(row("BioResults", 5, "24UNA")["Units"].toString(), QStringLiteral("mmol/24h"));
        QCOMPARE(row("BioResults", 5, "24UUREA")["Result"].toString(), QStringLiteral("450"));
        QCOMPARE(row("BioResults", 5, "24VOL")["Result"].toString(), QStringLiteral("1500"));

        // The typed sodium sent again as typed: it is stored now, so amounts
        // from it are refused and nothing is written.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, saveUrineResults(save, now));
        // The refusal has to come before anything is written: not even the amounts, which would
        // otherwise be filed as repeats, may be left behind.
        QCOMPARE(count("BioRepeats", 5, "24UNA"), 0);
        // Saved again as the screen shows it after the save (the sodium locked
        // as stored): the sodium once, amounts and volume as repeats.
        save.rows[2] = {"140", true, {}};
        UrineSaved second = saveUrineResults(save, now);
        QCOMPARE(second.results, 0);
        // The first results stay as they are. 24UUREA, 24UNA and 24VOL already exist for this
        // sample, so the new ones go to BioRepeats.
        QCOMPARE(second.repeats, 3);
        QCOMPARE(count("BioResults", 5, "UNA"), 1);
        QCOMPARE(count("BioRepeats", 5, "UNA"), 0);
        QCOMPARE(count("BioRepeats", 5, "24UNA"), 1);
        QCOMPARE(count("BioRepeats", 5, "24UUREA"), 1);
        QCOMPARE(count("BioRepeats", 5, "24VOL"), 1);
        // The nitrogen is worked out and shown, but its row has no code to store it under, so 12.6
        // must not turn up in any result.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults WHERE Result = '12.6'").toInt(), 0);
    }

    void aVolumeIsStoredOnlyAboveZero_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("stored");
        QTest::newRow("an empty volume") << "" << 0;
        QTest::newRow("volume 0") << "0" << 0;
        QTest::newRow("a text without a number") << "lost" << 0;
        QTest::newRow("a volume") << "1500" << 1;
        // Text after the number is accepted, unlike the comma two rows down, which leaves it open
        // where the number ends.
        QTest::newRow("a volume in mL") << "1500 mL" << 1;
        QTest::newRow("a volume with a thousands comma, which would read 1") << "1,500" << 0;
    }
    void aVolumeIsStoredOnlyAboveZero()
    {
        QFETCH(QString, volume);
        UrineSave save;
        // No concentrations or amounts are set, so the volume is the only thing this save could
        // write, and a count of 0 means it was refused.
        save.sampleId = 6;
        save.volume = volume;
        save.userCode = "TC";
        saveUrineResults(save, QDateTime::currentDateTime());
        QTEST(count("BioResults", 6, "24VOL"), "stored");
    }
};

QV_TEST(TestUrineExcretion)
#include "tst_urineexcretion.moc"
