// The widget-free parts of the general entry screen: sample numbers, the
// demographics row, the sample searches and the patient look-ups.
#include "EntryFixture.h"
#include "results/DemographicsStore.h"
#include "results/EntryDepartments.h"
#include "results/SampleNumber.h"
#include "frame/core/basPatient.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

using namespace entrytest;

class TestEntryStore : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    void sampleNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("number"); // 0: refused
        QTest::newRow("zero") << "0" << 0LL;
        QTest::newRow("one above the largest") << "2147483648" << 0LL;
        QTest::newRow("the largest") << "2147483647" << 2147483647LL;
        QTest::newRow("leading zeros and a decimal part") << "00123.9" << 123LL;
        QTest::newRow("decimal part") << "12.7" << 12LL;
        QTest::newRow("below one") << "0.9" << 0LL;
        QTest::newRow("blanks") << "  42 " << 42LL;
        QTest::newRow("empty") << "" << 0LL;
        QTest::newRow("not a number") << "abc" << 0LL;
    }
    void sampleNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qlonglong, number);
        const std::optional<qint64> n = qv::ParseSampleNumber(typed);
        QCOMPARE(n.value_or(0), qint64(number));
    }

    // A new row is whole; a later save changes the patient but not who
    // created the row, when, or its validation.
    void demographicsInsertThenUpdate()
    {
        qv::DemographicsEntry e;
        e.SampleID = 2147483647;
        e.PatName = QStringLiteral("O'Brien Mary");
        e.Sex = QStringLiteral("F");
        e.Ward = QStringLiteral("Ward A");
        e.RunDate = QDate(2024, 3, 1);
        e.SampleDate = QDateTime(QDate(2024, 3, 1), QTime(9, 15));
        e.RecDate = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        e.DoB = QDate(1950, 1, 2);
        e.Urgent = true;
        qv::SaveDemographicsRecord(e, QStringLiteral("Creator"));
        db::Row r = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {e.SampleID}).value(0);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("O'Brien Mary"));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["FAXed"].toInt(), 0);
        QVERIFY(!r["DateTimeDemographics"].isNull());
        QVERIFY(!r["RecordDateTime"].isNull());
        QCOMPARE(r["SampleDate"].toDateTime(), e.SampleDate);
        QCOMPARE(r["DoB"].toDate(), e.DoB);
        QCOMPARE(r["Urgent"].toInt(), 1);
        const QDateTime created = r["RecordDateTime"].toDateTime();

        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1, FAXed = 1 WHERE SampleID = ?"), {e.SampleID});
        e.PatName = QStringLiteral("Smith John");
        e.DoB = QDate();
        e.Urgent = false;
        qv::SaveDemographicsRecord(e, QStringLiteral("Editor"));
        r = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {e.SampleID}).value(0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Demographics")).toInt(), 1);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("Smith John"));
        QVERIFY(r["DoB"].isNull());
        QCOMPARE(r["Urgent"].toInt(), 0);
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Editor"));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["RecordDateTime"].toDateTime(), created);
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["FAXed"].toInt(), 1);
    }

    // Two workstations read the same details; the first corrects one column and
    // saves, the second, still showing the old value, saves another change: the
    // second is told and the correction stays, whatever column was corrected.
    void anOlderCopyCannotPutBackACorrection_data()
    {
        QTest::addColumn<std::function<void(qv::DemographicsEntry&)>>("correct");
        QTest::addColumn<QString>("column");
        using Fix = std::function<void(qv::DemographicsEntry&)>;
        QTest::newRow("a corrected sample date")
            << Fix([](qv::DemographicsEntry& e) { e.SampleDate = QDateTime(QDate(2024, 2, 28), QTime(7, 5)); }) << "SampleDate";
        QTest::newRow("a corrected run date") << Fix([](qv::DemographicsEntry& e) { e.RunDate = QDate(2024, 3, 2); })
                                              << "RunDate";
        QTest::newRow("a corrected category") << Fix([](qv::DemographicsEntry& e) { e.Category = "Antenatal"; })
                                              << "Category";
        QTest::newRow("a fasting mark") << Fix([](qv::DemographicsEntry& e) { e.Fasting = true; }) << "Fasting";
        QTest::newRow("an urgent mark") << Fix([](qv::DemographicsEntry& e) { e.Urgent = true; }) << "Urgent";
        QTest::newRow("out of hours") << Fix([](qv::DemographicsEntry& e) { e.RooH = false; }) << "RooH";
        QTest::newRow("a corrected name") << Fix([](qv::DemographicsEntry& e) { e.PatName = "Byrne Anne"; }) << "PatName";
    }
    void anOlderCopyCannotPutBackACorrection()
    {
        QFETCH(std::function<void(qv::DemographicsEntry&)>, correct);
        QFETCH(QString, column);
        qv::DemographicsEntry e;
        e.SampleID = 7001;
        e.PatName = QStringLiteral("Byrne Ann");
        e.Sex = QStringLiteral("F");
        e.RunDate = QDate(2024, 3, 1);
        e.SampleDate = QDateTime(QDate(2024, 3, 1), QTime(9, 15));
        e.RecDate = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        qv::SaveDemographicsRecord(e, QStringLiteral("Creator"));
        const qv::DemographicsStamp first = qv::ReadDemographicsStamp(e.SampleID);
        const qv::DemographicsStamp older = first;

        qv::DemographicsEntry corrected = e;
        correct(corrected);
        qv::SaveDemographicsRecord(corrected, QStringLiteral("Corrector"), &first);
        const QString sql = QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(column);
        const QVariant kept = db::scalar(0, sql, {e.SampleID}).value();

        qv::DemographicsEntry sexChange = e;
        sexChange.Sex = QStringLiteral("M");
        QVERIFY_THROWS_EXCEPTION(db::ConcurrencyError,
                                 qv::SaveDemographicsRecord(sexChange, QStringLiteral("Older"), &older));
        QCOMPARE(db::scalar(0, sql, {e.SampleID}).value(), kept);
        QCOMPARE(db::scalar(0, "SELECT Sex FROM Demographics WHERE SampleID = ?", {e.SampleID}).toString(), "F");
    }

    // Two workstations store the first details of one new sample at once: one
    // row is stored, the other workstation is told and writes nothing.
    void twoFirstSavesOfOneSample()
    {
        const qv::DemographicsStamp none = qv::ReadDemographicsStamp(7002);
        QVERIFY(!none.exists);
        std::latch holding(1);
        std::atomic<bool> opened{true};
        std::thread other([&] {
            db::Connection c;
            if (!qvtest::openSecond(c)) {
                opened = false;
                holding.count_down();
                return;
            }
            {
                db::Transaction tx(c);
                db::exec(c, "INSERT INTO Demographics (SampleID, PatName, Sex) VALUES (7002, 'Other Workstation', 'M')");
                holding.count_down();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                tx.commit();
            }
            c.close();
        });
        holding.wait();
        qv::DemographicsEntry e;
        e.SampleID = 7002;
        e.PatName = QStringLiteral("This Workstation");
        e.Sex = QStringLiteral("F");
        bool told = false;
        try {
            qv::SaveDemographicsRecord(e, QStringLiteral("Second"), &none);
        } catch (const db::ConcurrencyError&) {
            told = true;
        }
        other.join();
        QVERIFY(opened);
        QVERIFY(told);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Demographics WHERE SampleID = 7002").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = 7002").toString(),
                 QStringLiteral("Other Workstation"));
        // With the stored row read, the save goes through.
        const qv::DemographicsStamp now = qv::ReadDemographicsStamp(7002);
        qv::SaveDemographicsRecord(e, QStringLiteral("Second"), &now);
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = 7002").toString(),
                 QStringLiteral("This Workstation"));
    }

    void validationNeedsARow()
    {
        QVERIFY(!qv::SetDemographicsValid(5, true, QStringLiteral("Tester")));
        addSample(5, QStringLiteral("Smith John"));
        QVERIFY(qv::SetDemographicsValid(5, true, QStringLiteral("Tester")));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = 5")).toInt(), 1);
    }

    void dateOrder_data()
    {
        QTest::addColumn<QDate>("sample");
        QTest::addColumn<QDate>("received");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QString>("refusal");
        const QDate d(2024, 5, 10);
        QTest::newRow("in order") << d << d << d << QString();
        QTest::newRow("sample after run") << d.addDays(1) << d << d << "Sample Date After Run Date. Please Amend!";
        QTest::newRow("received after run") << d << d.addDays(1) << d << "Rec. Date After Run Date. Please Amend!";
        QTest::newRow("sample after received") << d << d.addDays(-1) << d
                                               << "Sample Date After Rec. Date. Please Amend!";
    }
    void dateOrder()
    {
        QFETCH(QDate, sample);
        QFETCH(QDate, received);
        QFETCH(QDate, run);
        QFETCH(QString, refusal);
        QCOMPARE(qv::DateOrderRefusal(sample, received, run), refusal);
    }

    // A time box as shown: blanks, a whole time, or something the save refuses.
    void timeBox_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QTime>("time");
        QTest::newRow("blank mask") << "__:__" << true << QTime();
        QTest::newRow("blanks as spaces") << "  :  " << true << QTime();
        QTest::newRow("nothing at all") << "" << true << QTime();
        QTest::newRow("whole time") << "12:30" << false << QTime(12, 30);
        QTest::newRow("midnight") << "00:00" << false << QTime(0, 0);
        QTest::newRow("minute part-typed") << "12:3_" << false << QTime();
        QTest::newRow("hour part-typed") << "1_:30" << false << QTime();
        QTest::newRow("no such hour") << "25:00" << false << QTime();
        QTest::newRow("no such minute") << "23:60" << false << QTime();
    }
    void timeBox()
    {
        QFETCH(QString, shown);
        QFETCH(bool, empty);
        QFETCH(QTime, time);
        const qv::TypedTime t = qv::ReadTimeBox(shown);
        QCOMPARE(t.empty, empty);
        QCOMPARE(t.time, time);
        QCOMPARE(t.invalid(), !empty && !time.isValid());
    }

    void sampleSearches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<qlonglong>("from");
        QTest::addColumn<QStringList>("split");
        QTest::addColumn<qlonglong>("found"); // 0: none
        QTest::newRow("next result") << "Results" << false << 10LL << QStringList() << 15LL;
        QTest::newRow("previous result") << "Results" << true << 10LL << QStringList() << 5LL;
        QTest::newRow("next request") << "Request" << false << 10LL << QStringList() << 12LL;
        QTest::newRow("next unvalidated") << "UnValid" << false << 5LL << QStringList() << 15LL;
        QTest::newRow("film on biochemistry is results") << "Film" << false << 5LL << QStringList() << 10LL;
        QTest::newRow("split narrows") << "Results" << false << 5LL << QStringList{"K"} << 15LL;
        QTest::newRow("split narrows unvalidated") << "UnValid" << false << 0LL << QStringList{"NA"} << 0LL;
        QTest::newRow("none after") << "Results" << false << 15LL << QStringList() << 0LL;
    }
    void sampleSearches()
    {
        QFETCH(QString, search);
        QFETCH(bool, previous);
        QFETCH(qlonglong, from);
        QFETCH(QStringList, split);
        QFETCH(qlonglong, found);
        auto result = [](qint64 id, const char* code, int valid) {
            db::insert(qvtest::conn(), QStringLiteral("BioResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QString::fromLatin1(code)},
                        {QStringLiteral("Valid"), valid}});
        };
        result(5, "NA", 1);
        result(10, "NA", 1);
        result(15, "K", 0);
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"),
                   {{QStringLiteral("SampleID"), 12}, {QStringLiteral("Code"), QStringLiteral("NA")}});
        const std::optional<qint64> n = qv::RelevantSample(qv::TabBiochemistry, qv::SampleSearchFromCaption(search),
                                                           previous, from, split);
        QCOMPARE(n.value_or(0), qint64(found));
    }

    void lastSampleOfDepartment()
    {
        for (qint64 id : {100LL, 8999999LL, 9000001LL})
            db::insert(qvtest::conn(), QStringLiteral("CoagResults"), {{QStringLiteral("SampleID"), id}});
        QCOMPARE(qv::LastSampleOfDepartment(qv::TabCoagulation, {}, false).value_or(0), 9000001);
        QCOMPARE(qv::LastSampleOfDepartment(qv::TabCoagulation, {}, true).value_or(0), 8999999);
        QVERIFY(!qv::LastSampleOfDepartment(qv::TabBloodGas, {}, false));
    }

    void searchCaptions()
    {
        using qv::SampleSearch;
        QCOMPARE(qv::NextSampleSearch(SampleSearch::UnValid, qv::TabHaematology), SampleSearch::Film);
        QCOMPARE(qv::NextSampleSearch(SampleSearch::UnValid, qv::TabBiochemistry), SampleSearch::Results);
        QCOMPARE(qv::NextSampleSearch(SampleSearch::Film, qv::TabHaematology), SampleSearch::Results);
        QCOMPARE(qv::MarkedTabCaption(qv::TabBloodGas), QStringLiteral("<<Blood Gas>>"));
    }

    // Which source a chart number's patient comes from.
    void chartLookUp_data()
    {
        QTest::addColumn<bool>("feed");
        QTest::addColumn<int>("feedMinutes");   // feed amended, minutes from now
        QTest::addColumn<bool>("sample");
        QTest::addColumn<int>("sampleMinutes"); // sample row created
        QTest::addColumn<QString>("name");
        QTest::newRow("feed only") << true << -60 << false << 0 << "FEED PATIENT";
        QTest::newRow("sample only") << false << 0 << true << -60 << "Sample Patient";
        QTest::newRow("feed newer") << true << -5 << true << -60 << "FEED PATIENT";
        QTest::newRow("sample newer") << true << -60 << true << -5 << "Sample Patient";
        QTest::newRow("same minute") << true << 0 << true << 0 << "Sample Patient";
        QTest::newRow("neither") << false << 0 << false << 0 << "";
    }
    void chartLookUp()
    {
        QFETCH(bool, feed);
        QFETCH(int, feedMinutes);
        QFETCH(bool, sample);
        QFETCH(int, sampleMinutes);
        QFETCH(QString, name);
        const QDateTime now(QDate(2024, 6, 3), QTime(11, 30, 20));
        if (feed)
            addFeed(QStringLiteral("C100"), QStringLiteral("FEED PATIENT"), QStringLiteral("F"), now.addSecs(feedMinutes * 60));
        if (sample)
            addSample(40, QStringLiteral("Sample Patient"), QStringLiteral("M"), QStringLiteral("C100"),
                      now.addSecs(sampleMinutes * 60));
        const std::optional<qv::FoundPatient> p = qv::FindPatientByChart(QStringLiteral("c100"), false);
        QVERIFY(p);
        QCOMPARE(p->PatName, name);
    }

    // The feed may hold a chart twice: the newest row is the patient.
    void chartInTheFeedTwice()
    {
        const QDateTime t(QDate(2024, 6, 3), QTime(9, 0));
        addFeed(QStringLiteral("C200"), QStringLiteral("OLD NAME"), QStringLiteral("F"), t);
        addFeed(QStringLiteral("C200"), QStringLiteral("NEW NAME"), QStringLiteral("F"), t.addDays(2));
        addSample(41, QStringLiteral("Sample Patient"), QStringLiteral("F"), QStringLiteral("C200"), t.addDays(1));
        QCOMPARE(qv::FindPatientByChart(QStringLiteral("C200"), false)->PatName, QStringLiteral("NEW NAME"));
        QCOMPARE(qv::FindPatientByChart(QStringLiteral("C200"), true)->PatName, QStringLiteral("NEW NAME"));
        QVERIFY(!qv::FindPatientByChart(QStringLiteral("C999"), true));
    }

    // The A and E look-up takes the earlier sample only when the feed's last
    // change falls in an earlier clock hour than that sample's save.
    void aandeLookUp_data()
    {
        QTest::addColumn<QTime>("amended");
        QTest::addColumn<QTime>("saved");
        QTest::addColumn<QString>("name");
        QTest::newRow("feed in an earlier hour") << QTime(9, 59) << QTime(10, 1) << "Sample Patient";
        QTest::newRow("same hour") << QTime(10, 59) << QTime(10, 1) << "FEED PATIENT";
        QTest::newRow("feed later") << QTime(11, 0) << QTime(10, 1) << "FEED PATIENT";
    }
    void aandeLookUp()
    {
        QFETCH(QTime, amended);
        QFETCH(QTime, saved);
        QFETCH(QString, name);
        const QDate d(2024, 6, 3);
        addFeed(QStringLiteral("C300"), QStringLiteral("FEED PATIENT"), QStringLiteral("M"), QDateTime(d, amended),
                QStringLiteral("AE7"));
        addSample(42, QStringLiteral("Sample Patient"), QStringLiteral("M"), QStringLiteral("C300"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET AandE = 'AE7', DateTimeDemographics = ? WHERE SampleID = 42"),
                 {QDateTime(d, saved)});
        QCOMPARE(qv::FindPatientByAandE(QStringLiteral("ae7")).PatName, name);
        QCOMPARE(qv::FindPatientByAandE(QStringLiteral("AE8")).source, qv::FoundPatient::Source::None);
    }
};

QV_TEST(TestEntryStore)
#include "tst_entrystore.moc"
