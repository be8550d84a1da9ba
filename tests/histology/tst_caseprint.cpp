// Print requests of a case: the copies count, and the save and the request
// stored together.
#include "results/EntryFixture.h"
#include "frame/core/Clock.h"
#include "histology/CaseNumbers.h"
#include "histology/CasePrint.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_caseprint {
// Reads one number. Besides counts it serves for a plain column, as with NoOfCopies in sameSecond.
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}
} // namespace tst_caseprint

// A histology case whose report has not been stored yet. The number 6202017 is the year part
// 6202000 of 2026 plus case 17, written out so that the tests do not depend on the offsets.
qv::CaseSave histologyCase()
{
    qv::CaseSave s;
    s.dept = qv::CaseDept::Histology;
    s.stored = 6202017;
    s.year = QStringLiteral("2026");
    s.user = QStringLiteral("Tess");
    s.histology = db::RowEdit{QStringLiteral("HistoResults"),
                              {{QStringLiteral("SampleID"), s.stored}, {QStringLiteral("Hyear"), s.year}}};
    // Marks the report as a new row, so the save inserts it. Saving this same case again once the
    // row exists is refused as changed elsewhere.
    s.histology.existed = false;
    s.histology.set(QStringLiteral("historeport"), QVariant(), QStringLiteral("Benign skin."));
    return s;
}

// The sources are the ward, the clinician and the GP in that order; the GP is left empty.
qv::CasePrintRequest request(int copies = 3)
{
    qv::CasePrintRequest r;
    r.sources = {QStringLiteral("Ward A"), QStringLiteral("Dr Lee"), QString()};
    r.printer = QStringLiteral("Lab2");
    r.copies = copies;
    r.user = QStringLiteral("Tess");
    return r;
}

} // namespace

class TestCasePrint : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // The clock stands still unless a test moves it, so the time of a request can be compared
        // exactly.
        qv::Clock::setManual(true);
        qv::Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
    }
    // Lets the clock run again after each test, so the fixed time does not carry over.
    void cleanup() { qv::Clock::setManual(false); }

    void copies_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("copies"); // 0: refused
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("nine") << "9" << 9;
        QTest::newRow("spaces around") << " 4 " << 4;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("ten") << "10" << 0;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("not a number") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("a fraction") << "2.5" << 0;
    }
    // A refused text gives no value, which value_or turns into 0. That cannot hide an accepted 0,
    // since 1 to 9 are the only counts allowed.
    void copies()
    {
        QFETCH(QString, typed);
        QFETCH(int, copies);
        QCOMPARE(qv::CopiesFromText(typed).value_or(0), copies);
    }

    void copiesArrows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        QTest::newRow("up") << "3" << true << "4";
        QTest::newRow("up stops at 9") << "9" << true << "9";
        QTest::newRow("typed above 9") << "40" << false << "9";
        QTest::newRow("down") << "3" << false << "2";
        QTest::newRow("down stops at 1") << "1" << false << "1";
        QTest::newRow("not a number, up") << "x" << true << "1";
    }
    // The result is kept within 1 to 9: a step down from 40 gives 9 and not 39. A text that is no
    // number steps up to 1, as if it had been 0.
    void copiesArrows()
    {
        QFETCH(QString, typed);
        QFETCH(bool, up);
        QFETCH(QString, after);
        QCOMPARE(qv::StepCopies(typed, up), after);
    }

    void requestRow()
    {
        qv::QueueCasePrint(histologyCase(), request(4));
        const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM PrintPending"));
        QCOMPARE(rows.size(), 1);
        const db::Row& r = rows[0];
        QCOMPARE(r["SampleID"].toLongLong(), 6202017LL);
        // Histology requests are queued under P and cytology requests, further down, under Y.
        QCOMPARE(r["Department"].toString(), QStringLiteral("P"));
        QCOMPARE(r["Ward"].toString(), QStringLiteral("Ward A"));
        QCOMPARE(r["Clinician"].toString(), QStringLiteral("Dr Lee"));
        // This comparison holds for null and for an empty text alike, because a null QString
        // equals an empty one. The fax number below must really be null.
        QCOMPARE(r["GP"].toString(), QString());
        QCOMPARE(r["Initiator"].toString(), QStringLiteral("Tess"));
        QCOMPARE(r["UsePrinter"].toString(), QStringLiteral("Lab2"));
        QCOMPARE(r["Hyear"].toString(), QStringLiteral("2026"));
        QCOMPARE(r["NoOfCopies"].toInt(), 4);
        QVERIFY(r["FaxNumber"].isNull());
        QCOMPARE(r["pTime"].toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        // The report was stored by the same call that queued the request.
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM HistoResults WHERE SampleID = 6202017"), 1LL);

        qv::CaseSave cyto;
        cyto.dept = qv::CaseDept::Cytology;
        cyto.stored = 16202017;
        cyto.year = QStringLiteral("2026");
        cyto.cytology = db::RowEdit{QStringLiteral("CytoResults"),
                                    {{QStringLiteral("SampleID"), cyto.stored}, {QStringLiteral("Hyear"), cyto.year}}};
        cyto.cytology.existed = false;
        cyto.cytology.set(QStringLiteral("cytoreport"), QVariant(), QStringLiteral("Negative."));
        qv::QueueCasePrint(cyto, request());
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM PrintPending WHERE Department = 'Y' AND SampleID = 16202017"), 1LL);
    }

    // A second request of the case within the same second is the same
    // request; one a second later is another.
    void sameSecond()
    {
        qv::QueueCasePrint(histologyCase(), request());
        // The case is stored now: the next requests store nothing more.
        qv::CaseSave stored = histologyCase();
        // The copy still describes a report row to insert, which would now be refused because the
        // first request stored it. An empty edit leaves only the request.
        stored.histology = {};
        // The clock goes from 10:00:00.0 to 10:00:00.4, still the same second. The further 1000
        // below takes it to 10:00:01.4, which makes a new request.
        qv::Clock::advance(400);
        qv::QueueCasePrint(stored, request(5));
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM PrintPending"), 1LL);
        // The single row now has 5 copies in place of 3: the later request replaces the earlier
        // one and does not add to it.
        QCOMPARE(tst_caseprint::count("SELECT NoOfCopies FROM PrintPending"), 5LL);
        qv::Clock::advance(1000);
        qv::QueueCasePrint(stored, request());
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM PrintPending"), 2LL);
    }

    void failedSaveQueuesNothing()
    {
        {
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            // The insert of the report is refused, so the request must not be left in PrintPending
            // without a stored report.
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueueCasePrint(histologyCase(), request()));
        }
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        // A report stored meanwhile by another workstation: nothing is queued either.
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (6202017, '2026', 'Other')");
        // The case still claims that its report row is new, but the row exists now, so the save
        // throws and takes the request with it.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::QueueCasePrint(histologyCase(), request()));
        QCOMPARE(tst_caseprint::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
    }
};

QV_TEST(TestCasePrint)
#include "tst_caseprint.moc"
