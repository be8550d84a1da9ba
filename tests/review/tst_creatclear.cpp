// Creatinine clearance without its screen: the calculation, the pairing of two
// samples as one patient, the stored results, the calculation's record and the
// queued reports.
#include "TimedUrineFixture.h"
#include "db/SqlError.h"
#include "frame/core/Globals.h"
#include "review/CreatClear.h"
#include <QTest>

using namespace timedurinetest;
using namespace qv::review;

namespace tst_creatclear {

// Builds a serum side in memory, without the database. Only the date form of the birth date is
// set, not the text form that readSerumSide also fills, because pairing and calculating work on
// the date.
SerumSide serum(qint64 id, const QString& name, const QDate& dob, const QString& creat)
{
    SerumSide s;
    s.panel.sampleId = id;
    s.panel.name = name;
    s.panel.dobDate = dob;
    s.creat = creat;
    return s;
}

// An empty creat or prot stands for a test without a result, so a row can leave out either one.
UrineSide urine(qint64 id, const QString& name, const QDate& dob, const QString& creat, const QString& prot)
{
    UrineSide u;
    u.panel.sampleId = id;
    u.panel.name = name;
    u.panel.dobDate = dob;
    u.creat = creat;
    u.prot = prot;
    return u;
}

// Shared by both sides, so that two panels of the same name pair up unless a test changes one of
// them on purpose.
const QDate Dob(1950, 6, 1);

} // namespace tst_creatclear

namespace cc = tst_creatclear;

// The early tests work on sides built in memory and check the arithmetic and the pairing rule. The
// later ones store patients and results first, then read the samples back, save or queue, and look
// at the tables. Pairing runs through all of them: calculating, listing, saving and queueing each
// have to refuse two samples that are not one patient's.
class TestCreatClear : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Several tests
    // count the rows of a whole table, and one replaces the clearance code, so each has to start
    // from a fresh state.
    void init()
    {
        reviewtest::reset();
        setCodes();
    }

    void valuesOfAPair_data()
    {
        QTest::addColumn<QString>("sc");
        QTest::addColumn<QString>("uc");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("prot24");
        QTest::addColumn<QString>("clearance");
        // 0.25 x 1800 / 1000 = 0.45, written with three decimals. Neither creatinine is needed for
        // the protein.
        QTest::newRow("protein 0.25 in 1800 mL is 0.450 a day") << "" << "" << "0.25" << "1800" << 1 << "0.450" << "";
        // 8.0 x 1000 x 1440 / (100.0 x 1440) = 80. The volume cancels the 1440 of the divisor,
        // which makes the result easy to check by hand.
        QTest::newRow("clearance is uc x factor x V over sc x 1440")
            << "100.0" << "8.0" << "" << "1440" << 1000 << "" << "80";
        // 7.3 x 1000 x 1500 / (90.0 x 1440) = 84.49, which rounds to 84; the protein is 0.12 x
        // 1500 / 1000 = 0.180.
        QTest::newRow("clearance rounds to a whole number") << "90.0" << "7.3" << "0.12" << "1500" << 1000 << "0.180"
                                                            << "84";
        // Both values depend on the volume, so both stay empty although every concentration is
        // there.
        QTest::newRow("no volume, no value") << "100.0" << "8.0" << "0.25" << "" << 1000 << "" << "";
        QTest::newRow("a volume read by its leading number") << "100.0" << "8.0" << "" << "1440 mL" << 1000 << ""
                                                             << "80";
        // Read by its leading number this would be a volume of 1 and give a tiny but believable
        // protein. A comma therefore makes the whole volume unusable.
        QTest::newRow("a volume written with a thousands comma is no volume")
            << "100.0" << "8.0" << "0.25" << "1,440" << 1000 << "" << "";
        // The leading number alone would give 80 and 0.360 here, so the empty values show that the
        // comma is refused and not just cut off.
        QTest::newRow("a volume with a decimal comma is no volume")
            << "100.0" << "8.0" << "0.25" << "1440,5" << 1000 << "" << "";
        // The protein needs only its own concentration and the volume: 0.25 x 1800 / 1000 = 0.450.
        QTest::newRow("no urine creatinine, no clearance") << "100.0" << "" << "0.25" << "1800" << 1000 << "0.450"
                                                           << "";
        // The serum creatinine is the divisor, so a missing one has to leave the clearance empty
        // and not be taken as zero.
        QTest::newRow("no serum creatinine, no clearance") << "" << "8.0" << "" << "1440" << 1000 << "" << "";
    }
    void valuesOfAPair()
    {
        QFETCH(QString, sc);
        QFETCH(QString, uc);
        QFETCH(QString, up);
        QFETCH(QString, volume);
        QFETCH(int, factor);
        // Both sides carry the same name and date of birth. Otherwise the pairing rule would empty
        // both values and the rows would say nothing about the arithmetic.
        const CreatValues v = calculateCreat(cc::serum(1, "KIDD ANN", cc::Dob, sc), cc::urine(2, "KIDD ANN", cc::Dob, uc, up),
                                             volume, factor);
        QTEST(v.prot24, "prot24");
        QTEST(v.clearance, "clearance");
    }

    void twoPanelsAreOnePatient_data()
    {
        QTest::addColumn<QString>("serumName");
        QTest::addColumn<QDate>("serumDob");
        QTest::addColumn<QString>("urineName");
        QTest::addColumn<QDate>("urineDob");
        QTest::addColumn<bool>("same");
        QTest::newRow("same name and date of birth") << "KIDD ANN" << cc::Dob << "KIDD ANN" << cc::Dob << true;
        // Upper and lower case and a trailing blank make no difference to the name.
        QTest::newRow("names as the database compares them") << "Kidd Ann " << cc::Dob << "KIDD ANN" << cc::Dob << true;
        QTest::newRow("another name") << "KIDD ANN" << cc::Dob << "KIDD BOB" << cc::Dob << false;
        QTest::newRow("a namesake born another day") << "KIDD ANN" << cc::Dob << "KIDD ANN" << cc::Dob.addDays(1)
                                                     << false;
        // Two null dates are equal to each other in Qt, so a plain comparison would pair these. An
        // unknown date of birth must count as no match.
        QTest::newRow("no date of birth on either") << "KIDD ANN" << QDate() << "KIDD ANN" << QDate() << false;
        // Two empty names are equal as strings too, and must not pair either.
        QTest::newRow("no name on either") << "" << cc::Dob << "" << cc::Dob << false;
    }
    void twoPanelsAreOnePatient()
    {
        QFETCH(QString, serumName);
        QFETCH(QDate, serumDob);
        QFETCH(QString, urineName);
        QFETCH(QDate, urineDob);
        QFETCH(bool, same);
        const auto s = cc::serum(1, serumName, serumDob, "100.0");
        const auto u = cc::urine(2, urineName, urineDob, "8.0", "0.25");
        QCOMPARE(samePatient(s.panel, u.panel), same);
        // All the inputs are present, so an empty value below can come only from the pairing. For
        // one patient the protein is 0.25 x 1440 / 1000 = 0.360.
        const CreatValues v = calculateCreat(s, u, "1440", 1000);
        // Two patients' samples give no value at all.
        QCOMPARE(v.clearance, same ? QStringLiteral("80") : QString());
        QCOMPARE(v.prot24, same ? QStringLiteral("0.360") : QString());
        // An empty refusal means that the pair is accepted.
        QCOMPARE(creatPairRefusal(s, u), same ? QString() : CreatMessages::NotSamePatient);
    }

    void listsOfAtMostSevenDays()
    {
        patient(1, "KIDD ANN", cc::Dob);
        result(1, "CRE", "100", March1);
        patient(2, "KIDD ANN", cc::Dob);
        // The last day of a seven-day period still belongs to it. This sample has two urine tests
        // on that day, which is why it could turn up twice.
        result(2, "UCRE", "8", March1.addDays(6));
        result(2, "UPRO", "0.2", March1.addDays(6));
        patient(3, "KIDD ANN", cc::Dob);
        // One day past the week, but inside the eight-day period asked for below. The empty lists
        // there thus come from the limit and not from a lack of samples.
        result(3, "UPRO", "0.3", March1.addDays(7));
        result(4, "CRE", "90", March1.addDays(-1));

        const CreatSampleLists week = suggestCreatSamples(March1, March1.addDays(6));
        QCOMPARE(week.serum, QStringList{"1"});
        QCOMPARE(week.urine, QStringList{"2"}); // each sample once
        // Six days apart makes seven days counted with both ends. The dates may come in either
        // order, and the limit holds both ways.
        QVERIFY(!creatPeriodTooLong(March1.addDays(6), March1));
        QVERIFY(creatPeriodTooLong(March1, March1.addDays(7)));
        QVERIFY(creatPeriodTooLong(March1.addDays(7), March1));
        // A period that is too long gives empty lists; it is not shortened to the first seven
        // days.
        const CreatSampleLists eight = suggestCreatSamples(March1, March1.addDays(7));
        QVERIFY(eight.serum.isEmpty());
        QVERIFY(eight.urine.isEmpty());
    }

    void theOtherListNarrowedToThePatient()
    {
        patient(1, "KIDD ANN", cc::Dob);
        result(1, "CRE", "100");
        patient(2, "kidd ann", cc::Dob);
        result(2, "UCRE", "8", March1, "U");
        // The same name with another date of birth: a namesake who must stay out of both lists
        // below.
        patient(3, "KIDD ANN", cc::Dob.addDays(3));
        result(3, "UCRE", "8", March1, "U");
        patient(4, "KIDD ANN", QDate());
        result(4, "UPRO", "0.2", March1, "U");
        patient(5, "KIDD ANN", cc::Dob);
        result(5, "UPRO", "0.2", March1.addDays(2), "U");

        const SerumSide s = readSerumSide(1);
        QCOMPARE(s.panel.name, QStringLiteral("KIDD ANN"));
        QCOMPARE(s.panel.dob, QStringLiteral("01/06/1950"));
        QCOMPARE(s.panel.runDate, QStringLiteral("01/03/2024"));
        // Stored as 100 and read with one decimal; the urine protein below is read with two, 0.2
        // as 0.20.
        QCOMPARE(s.creat, QStringLiteral("100.0"));
        // Sample 5 lies two days after the first date, so it is missing from this shorter period
        // and appears in the next.
        QCOMPARE(urineSamplesOf(s.panel, March1, March1.addDays(1)), (QStringList{"2"}));
        QCOMPARE(urineSamplesOf(s.panel, March1, March1.addDays(6)), (QStringList{"2", "5"}));
        // A patient without a date of birth is nobody's pair.
        const UrineSide noDob = readUrineSide(4);
        QCOMPARE(noDob.prot, QStringLiteral("0.20"));
        QVERIFY(serumSamplesOf(noDob.panel, March1, March1.addDays(6)).isEmpty());
        // No Demographics row: the number alone.
        const SerumSide none = readSerumSide(99);
        QCOMPARE(none.panel.sampleId, 99);
        QVERIFY(none.panel.name.isEmpty());
        QVERIFY(none.creat.isEmpty());
    }

    void savingTwiceKeepsOneRowPerCode()
    {
        // The units come from these test definitions, so they have to exist before creatClearUnits
        // reads them.
        definition("CCL", "mL/min", "U");
        definition("24UPRO", "g/24h", "U");
        patient(1, "KIDD ANN", cc::Dob);
        patient(2, "KIDD ANN", cc::Dob);
        const auto s = cc::serum(1, "KIDD ANN", cc::Dob, "100.0");
        const auto u = cc::urine(2, "KIDD ANN", cc::Dob, "8.0", "0.25");
        const CreatUnits units = creatClearUnits();
        QCOMPARE(units.creatClear, QStringLiteral("mL/min"));
        QCOMPARE(units.urineProt24, QStringLiteral("g/24h"));
        // The 40 seconds are there to show that the stored run time is cut to the minute.
        const QDateTime now(QDate(2024, 3, 8), QTime(14, 25, 40));
        // The return value is the number of results stored, here the clearance and the protein.
        QCOMPARE(saveCreatResults(s, u, calculateCreat(s, u, "1440", 1000), units, now), 2);
        // Marks both rows as validated and sent, so that the second save has something to take
        // back.
        db::exec(0, "UPDATE BioResults SET HealthLink = 1, Valid = 1");
        // The larger volume changes both results: 8.0 x 1000 x 1800 / (100.0 x 1440) = 100 and
        // 0.25 x 1800 / 1000 = 0.450.
        QCOMPARE(saveCreatResults(s, u, calculateCreat(s, u, "1800", 1000), units, now), 2);
        QCOMPARE(count("BioResults", 2, "CCL"), 1);
        QCOMPARE(count("BioResults", 2, "24UPRO"), 1);
        // The replaced value is overwritten in its row and does not become a repeat.
        QCOMPARE(count("BioRepeats", 2, "CCL"), 0);
        const db::Row ccl = row("BioResults", 2, "CCL");
        QCOMPARE(ccl["Result"].toString(), QStringLiteral("100"));
        QCOMPARE(ccl["Units"].toString(), QStringLiteral("mL/min"));
        QCOMPARE(ccl["SampleType"].toString(), QStringLiteral("U"));
        // A changed result is not valid and goes to the results service again.
        QCOMPARE(ccl["Valid"].toInt(), 0);
        QCOMPARE(ccl["HealthLink"].toInt(), 0);
        QCOMPARE(ccl["RunTime"].toDateTime(), QDateTime(now.date(), QTime(14, 25)));
        QCOMPARE(row("BioResults", 2, "24UPRO")["Result"].toString(), QStringLiteral("0.450"));
        // The results belong to the urine sample; the serum sample gets none.
        QCOMPARE(count("BioResults", 1, "CCL"), 0);
    }

    void nothingStoredWithoutAValue_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("uc");
        QTest::addColumn<QString>("clearCode");
        QTest::addColumn<int>("stored");
        QTest::newRow("no volume stores nothing") << "" << "8.0" << "CCL" << 0;
        QTest::newRow("no urine creatinine stores the protein only") << "1800" << "" << "CCL" << 1;
        // The clearance itself can be calculated here, 80, but without a code it cannot be stored.
        // The protein must not be lost with it.
        QTest::newRow("no clearance code stores the protein only") << "1440" << "8.0" << "" << 1;
    }
    void nothingStoredWithoutAValue()
    {
        QFETCH(QString, volume);
        QFETCH(QString, uc);
        QFETCH(QString, clearCode);
        qv::BIOCODEFORCREATCLEAR.setAll(clearCode);
        const auto s = cc::serum(1, "KIDD ANN", cc::Dob, "100.0");
        const auto u = cc::urine(2, "KIDD ANN", cc::Dob, uc, "0.25");
        // Empty units do not stop a save.
        QTEST(saveCreatResults(s, u, calculateCreat(s, u, volume, 1000), {}, QDateTime::currentDateTime()), "stored");
        QCOMPARE(count("BioResults", 2, "CCL"), 0);
    }

    void twoPatientsAreNeitherStoredNorQueued()
    {
        const auto s = cc::serum(1, "KIDD ANN", cc::Dob, "100.0");
        const auto u = cc::urine(2, "STONE BOB", cc::Dob, "8.0", "0.25");
        // These values look complete, so the refusal has to come from comparing the two patients
        // and not from a missing value.
        CreatValues shown{"1440", "0.360", "80"}; // as an earlier pair left them
        QVERIFY_THROWS_EXCEPTION(qv::Error, saveCreatResults(s, u, shown, {}, QDateTime::currentDateTime()));
        QVERIFY_THROWS_EXCEPTION(qv::Error, queueCreatReport(s, u, shown, CreatReport::Urine, "Tester"));
        // A refused call leaves nothing half done: no result, no calculation record and no print
        // request.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Creatinine").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
    }

    void printingKeepsOneRecordAndOneRequestPerLetter()
    {
        patient(1, "KIDD ANN", cc::Dob, "S1");
        patient(2, "KIDD ANN", cc::Dob, "U2");
        // Only the urine sample gets this ward, so the ward found in its print request shows which
        // sample it was taken from.
        db::exec(0, "UPDATE Demographics SET Ward = 'Ward 9' WHERE SampleID = 2");
        result(2, "UCRE", "8", March1, "U");
        auto s = cc::serum(1, "KIDD ANN", cc::Dob, "100.0");
        // Read from the database and not built by hand, because the request and the record also
        // need the ward, clinician and chart of the sample.
        auto u = readUrineSide(2);
        QCOMPARE(u.creat, QStringLiteral("8.0"));
        const CreatValues v = calculateCreat(s, u, "1440", 1000);
        queueCreatReport(s, u, v, CreatReport::Urine, "Tester");
        // Asking again for the same report must not add a second request.
        queueCreatReport(s, u, v, CreatReport::Urine, "Tester");
        // The serum report is a request of its own, under the serum sample's number and another
        // department letter.
        queueCreatReport(s, u, v, CreatReport::Serum, "Other");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = 2 AND Department = 'R'").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = 1 AND Department = 'T'").toInt(), 1);
        const db::Row r = db::rows(0, "SELECT * FROM PrintPending WHERE Department = 'R'").first();
        QCOMPARE(r["Initiator"].toString(), QStringLiteral("Tester"));
        QCOMPARE(r["Ward"].toString(), QStringLiteral("Ward 9"));
        QCOMPARE(r["Clinician"].toString(), QStringLiteral("DR KIDNEY"));
        QVERIFY(!r["pTime"].isNull());

        const QList<db::Row> rec = db::rows(0, "SELECT * FROM Creatinine");
        // Three queued reports of one pair share a single calculation record.
        QCOMPARE(rec.size(), 1);
        QCOMPARE(rec[0]["SerumNumber"].toLongLong(), 1);
        QCOMPARE(rec[0]["UrineNumber"].toLongLong(), 2);
        QCOMPARE(rec[0]["urinevolume"].toString(), QStringLiteral("1440"));
        QCOMPARE(rec[0]["serumcreat"].toString(), QStringLiteral("100.0"));
        QCOMPARE(rec[0]["urinecreat"].toString(), QStringLiteral("8.0"));
        QCOMPARE(rec[0]["ccl"].toString(), QStringLiteral("80"));
        // The chart in the record is the urine sample's, U2, and not the serum sample's S1.
        QCOMPARE(rec[0]["Chart"].toString(), QStringLiteral("U2"));
        QCOMPARE(rec[0]["Dob"].toDate(), cc::Dob);
    }
};

QV_TEST(TestCreatClear)
#include "tst_creatclear.moc"
