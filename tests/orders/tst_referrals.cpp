// Referred tests after ordering: the rows an order writes for the referral
// laboratories and the print queue, the batch of tests without a result, the
// outstanding list and the returned reports.
#include "OrderFixture.h"
#include "db/GuardedWrite.h"
#include "db/StatementCount.h"
#include "orders/ReferralOrders.h"

using namespace ordertest;
using namespace qv;

namespace {

namespace tst_referrals {
// Orders and results refer to a test by its name, while the laboratory requests carry a code. The
// Biomnis code is empty unless given, which is the case orderRows uses for Copper.
void definition(const QString& code, const QString& name, const QString& sendTo, const QString& department = "General",
                const QString& biomnis = {}, const QString& sampleType = "Serum")
{
    addExternal(code, name, sendTo, department, {{"BiomnisCode", biomnis}, {"SampleType", sampleType}, {"Units", "ug/L"}});
}
} // namespace tst_referrals

// A laboratory is linked through the Text of its entry, and the match ignores case: "FARLEY LAB"
// serves tests sent to "Farley Lab". The code is just the first three characters, for example FAR.
void linkLab(const QString& listType, const QString& laboratory)
{
    db::insert(qvtest::conn(), "Lists", {{"ListType", listType}, {"Code", laboratory.left(3)}, {"Text", laboratory}, {"ListOrder", 1}});
}

namespace tst_referrals {
// Builds the rows from the definitions already stored, so a test has to enter those first. A name
// without a definition still gets a row, with its other fields empty; leaving it out is up to
// PlaceReferralOrder.
orders::ReferralOrder order(qint64 sample, const QStringList& names)
{
    orders::ReferralOrder o;
    o.sampleId = sample;
    o.sampleDate = "02/05/2024";
    o.sampleTime = "14:35";
    o.clinDetails = "Query coeliac";
    o.ward = "Ward 3";
    o.clinician = "Dr Byrne";
    o.gp = "Dr Lee";
    for (const QString& n : names) {
        const auto d = orders::FindReferralDefinition(n, true);
        o.rows << orders::ReferralRow{n, d ? d->sampleType : QString(), d ? d->sendTo : QString(),
                                      d ? d->department : QString()};
    }
    return o;
}
} // namespace tst_referrals

// Gives the sample a patient and a chart derived from its number, so sample 1001 has chart C1001.
// Tests leave this call out where they need a sample without demographics.
void sample(qint64 id, const QString& name)
{
    db::insert(qvtest::conn(), "Demographics", {{"SampleID", id}, {"PatName", name}, {"Chart", QString("C%1").arg(id)}});
}

} // namespace

class TestReferrals : public QObject {
    Q_OBJECT
private slots:
    // The signed-in user is global state that ends up in the written rows: as "MW^Tester" in a
    // messaging request, and as the name alone in ExtResults and PrintPending.
    void init()
    {
        reset();
        UserCode = "MW";
        UserName = "Tester";
    }

    void sampleDateTime_data()
    {
        // Without a usable time the sample keeps its date and gets one minute past midnight. An
        // untouched input mask, an empty text and an impossible hour are treated alike.
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("a time") << "14:35" << QDateTime(QDate(2024, 5, 2), QTime(14, 35));
        QTest::newRow("an empty box") << "__:__" << QDateTime(QDate(2024, 5, 2), QTime(0, 1));
        QTest::newRow("nothing") << "" << QDateTime(QDate(2024, 5, 2), QTime(0, 1));
        QTest::newRow("not a time") << "25:00" << QDateTime(QDate(2024, 5, 2), QTime(0, 1));
    }
    void sampleDateTime()
    {
        QFETCH(QString, time);
        QFETCH(QDateTime, expected);
        QCOMPARE(orders::ReferralSampleDateTime("02/05/2024", time), expected);
    }

    // A laboratory linked to both gets the messaging link's request only; a
    // Biomnis test without its code gets no request; nothing is written twice.
    void orderRows()
    {
        // The four tests take four paths. Farley Lab is in both lists, Zinc has a linked
        // laboratory and a Biomnis code, Copper has the laboratory without the code, and the
        // laboratory of Selenium is in neither list. All four still get a row in ExtResults.
        tst_referrals::definition("TTG", "Tissue Transglutaminase", "Farley Lab");
        tst_referrals::definition("ZN", "Zinc", "Biomnis Lyon", "General", "BZ01");
        tst_referrals::definition("CU", "Copper", "Biomnis Lyon", "General", "");
        tst_referrals::definition("SE", "Selenium", "Post Only");
        linkLab("QlnEnableLabs", "FARLEY LAB");
        linkLab("BiomnisEnableLabs", "FARLEY LAB");
        linkLab("BiomnisEnableLabs", "BIOMNIS LYON");
        const orders::ReferralOrder o = tst_referrals::order(100, {"Tissue Transglutaminase", "Zinc", "Copper", "Selenium"});
        orders::PlaceReferralOrder(o);

        // Only Tissue Transglutaminase comes here. The request carries the definition's own code,
        // the sample type as specimen source, and date and time joined into one value.
        QCOMPARE(count("SELECT COUNT(*) FROM QuillonRequests"), 1);
        const db::Row q = db::rows(0, "SELECT * FROM QuillonRequests").first();
        QCOMPARE(q["TestCode"].toString(), QString("TTG"));
        QCOMPARE(q["Orderer"].toString(), QString("MW^Tester"));
        QCOMPARE(q["Status"].toString(), QString("Requested"));
        QCOMPARE(q["SpecimenSource"].toString(), QString("Serum"));
        QCOMPARE(q["ClinDetails"].toString(), QString("Query coeliac"));
        QCOMPARE(q["SampleDateTime"].toDateTime(), QDateTime(QDate(2024, 5, 2), QTime(14, 35)));
        // Only Zinc is left for this table: Farley Lab was served by the messaging link and Copper
        // has no code to send. TestCode is the Biomnis code BZ01, not ZN.
        QCOMPARE(count("SELECT COUNT(*) FROM BiomnisRequests"), 1);
        const db::Row b = db::rows(0, "SELECT * FROM BiomnisRequests").first();
        QCOMPARE(b["TestCode"].toString(), QString("BZ01"));
        QCOMPARE(b["SampleID"].toString(), QString("100"));
        // The two request tables use different first states, "Requested" and "OutStanding", and
        // the comparison is exact, capitals included.
        QCOMPARE(b["Status"].toString(), QString("OutStanding"));
        QCOMPARE(b["SendTo"].toString(), QString("Biomnis Lyon"));

        QStringList ext;
        for (const db::Row& r : db::rows(0, "SELECT Analyte, OrderList, SendTo, Units, Valid, HealthLink, UserName, "
                                            "Department, SentDate FROM ExtResults ORDER BY OrderList")) {
            // Analyte, position and laboratory are joined into one text, so a single comparison
            // covers the content and the sequence. OrderList counts from 1 in the order of the
            // rows handed over.
            ext << r["Analyte"].toString() + "/" + r["OrderList"].toString() + "/" + r["SendTo"].toString();
            QVERIFY(r["SentDate"].toDateTime().isValid());
            QCOMPARE(r["UserName"].toString(), QString("Tester"));
            QCOMPARE(r["Valid"].toInt(), 0);
        }
        QCOMPARE(ext, (QStringList{"Tissue Transglutaminase/1/Farley Lab", "Zinc/2/Biomnis Lyon",
                                   "Copper/3/Biomnis Lyon", "Selenium/4/Post Only"}));

        // Placing the same order again must leave all three tables as they were, so each one has
        // to be checked for an existing row before writing.
        orders::PlaceReferralOrder(o);
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults"), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM QuillonRequests"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM BiomnisRequests"), 1);
    }

    // Of two definitions of one name the first entered serves; a name without
    // a definition is not written.
    void firstDefinitionServes()
    {
        // The two definitions differ in laboratory and department, so the stored SendTo tells
        // which of them was used.
        tst_referrals::definition("F1", "Ferritin", "First Lab", "General");
        tst_referrals::definition("F2", "Ferritin", "Second Lab", "Micro Referrals");
        orders::ReferralOrder o = tst_referrals::order(5, {"Ferritin"});
        // The unknown name is left out without stopping the order: Ferritin, in the same order, is
        // still written.
        o.rows << orders::ReferralRow{"Unknown Test", "", "", ""};
        orders::PlaceReferralOrder(o);
        QCOMPARE(db::scalar(0, "SELECT SendTo FROM ExtResults").toString(), QString("First Lab"));
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults"), 1);
    }

    void printRequest()
    {
        tst_referrals::definition("ZN", "Zinc", "Post Only");
        // Without the option an order leaves the print queue empty.
        orders::PlaceReferralOrder(tst_referrals::order(7, {"Zinc"}));
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), 0);
        option("ExtPrintRequests", "1");
        // Zinc was already ordered by the first call, so no new result row is due, yet the print
        // request is still queued. The further call finds it pending and adds no second one.
        orders::PlaceReferralOrder(tst_referrals::order(7, {"Zinc"}));
        orders::PlaceReferralOrder(tst_referrals::order(7, {"Zinc"}));
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), 1);
        const db::Row p = db::rows(0, "SELECT * FROM PrintPending").first();
        QCOMPARE(p["Department"].toString(), QString("X"));
        QCOMPARE(p["SampleID"].toLongLong(), 7);
        QCOMPARE(p["Initiator"].toString(), QString("Tester"));
        QCOMPARE(p["Ward"].toString(), QString("Ward 3"));
        QCOMPARE(p["GP"].toString(), QString("Dr Lee"));
    }

    // 50 at a time, lowest samples first; a stored result does not take the
    // test off the outstanding list, which looks at the return date.
    void batchAndOutstanding()
    {
        tst_referrals::definition("ZN", "Zinc", "Farley Lab");
        // 51 samples, 1001 to 1051, are one more than a batch holds. They were sent 30 seconds
        // before midnight, so a range ending on 2 May has to reach to the very end of that day to
        // include them.
        for (int i = 1; i <= 51; ++i) {
            sample(1000 + i, "Patient " + QString::number(i));
            db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 1000 + i}, {"Analyte", "Zinc"}, {"SendTo", "Farley Lab"},
                                                     {"SentDate", QDateTime(QDate(2024, 5, 2), QTime(23, 59, 30))}});
        }
        // As the lowest number this sample would head the batch if demographics were not required.
        // It has no send date either, which keeps it off the outstanding list.
        db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 999}, {"Analyte", "Zinc"}}); // no Demographics row
        QList<orders::BatchRow> batch = orders::ReferralBatch();
        QCOMPARE(batch.size(), 50);
        QCOMPARE(batch.first().sampleId, 1001);
        QCOMPARE(batch.first().chart, QString("C1001"));
        QCOMPARE(batch.last().sampleId, 1050);
        QList<orders::BatchResult> results;
        for (const orders::BatchRow& b : batch)
            results << orders::BatchResult{b.sampleId, b.analyte, "Received"};
        // Storing a result takes a test out of the next batch, so the second read returns just the
        // one that did not fit, sample 1051.
        orders::SaveBatchResults(results);
        batch = orders::ReferralBatch();
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch.first().sampleId, 1051);
        const db::Row r = db::rows(0, "SELECT * FROM ExtResults WHERE SampleID = 1001").first();
        QCOMPARE(r["Result"].toString(), QString("Received"));
        // The save sets the result and the save time but leaves the return date empty. That is why
        // all 51 tests are still outstanding below.
        QVERIFY(r["RetDate"].isNull());
        QVERIFY(r["SaveTime"].toDateTime().isValid());

        const QList<orders::OutstandingReferral> out = orders::OutstandingReferrals(QDate(2024, 5, 1), QDate(2024, 5, 2));
        QCOMPARE(out.size(), 51);
        QCOMPARE(out.first().patient, QString("Patient 1"));
        QCOMPARE(out.first().sentTo, QString("Farley Lab"));
        QVERIFY(orders::OutstandingReferrals(QDate(2024, 5, 3), QDate(2024, 5, 4)).isEmpty());
        // Gives a return date to every sample but 1001, which is then the only one outstanding.
        // The range of a single day also shows that both ends are included.
        db::exec(0, "UPDATE ExtResults SET RetDate = SentDate WHERE SampleID > 1001");
        QCOMPARE(orders::OutstandingReferrals(QDate(2024, 5, 2), QDate(2024, 5, 2)).size(), 1);
    }

    // A result stored at another workstation after the batch was listed (or
    // the test taken off) refuses the batch's save: nothing of it is stored.
    void batchSaveKeepsAResultStoredMeanwhile_data()
    {
        // The last column is what sample 3002 holds afterwards. When the row has been deleted the
        // read finds nothing and turns into an empty text.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("stored"); // the second sample's result afterwards
        QTest::newRow("still without a result") << "" << "Received";
        QTest::newRow("a result stored meanwhile") << "UPDATE ExtResults SET Result = '12' WHERE SampleID = 3002" << "12";
        QTest::newRow("the test taken off") << "DELETE FROM ExtResults WHERE SampleID = 3002" << "";
    }
    void batchSaveKeepsAResultStoredMeanwhile()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        for (int i = 1; i <= 2; ++i) {
            sample(3000 + i, "Patient " + QString::number(i));
            db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 3000 + i}, {"Analyte", "Zinc"}, {"SendTo", "Farley Lab"}});
        }
        QList<orders::BatchResult> results;
        // The batch is listed before the other workstation's statement runs, so the results being
        // saved rest on what was true at that earlier moment.
        for (const orders::BatchRow& b : orders::ReferralBatch())
            results << orders::BatchResult{b.sampleId, b.analyte, "Received"};
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        bool refused = false;
        try {
            // The refusal arrives as an exception, so a caller has to catch db::ChangedElsewhere
            // and list the batch again before another attempt.
            orders::SaveBatchResults(results);
        } catch (const db::ChangedElsewhere&) {
            refused = true;
        }
        QCOMPARE(refused, !elsewhere.isEmpty());
        // Nothing had changed for sample 3001, yet its result must be missing after a refusal.
        // Saving row by row without undoing the earlier ones would leave "Received" here.
        QCOMPARE(db::scalar(0, "SELECT Result FROM ExtResults WHERE SampleID = 3001").toString(),
                 QString(refused ? "" : "Received"));
        QCOMPARE(db::scalar(0, "SELECT Result FROM ExtResults WHERE SampleID = 3002").toString(), stored);
    }

    void outstandingNames_data()
    {
        QTest::addColumn<QString>("analyte");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("sentTo");
        // An analyte may hold a name or a code. Code 4711 is turned into its name and laboratory
        // because its department is General; 4712 belongs to Micro and shows question marks. A
        // name is displayed as it was stored, even when its case differs from the definition's.
        QTest::newRow("a name") << "Zinc" << "Zinc" << "Farley Lab";
        QTest::newRow("a General code") << "4711" << "Copper" << "Copper Lab";
        QTest::newRow("a code of another department") << "4712" << "???" << "???";
        QTest::newRow("a name without definition") << "Lead" << "Lead" << "Lead";
        QTest::newRow("a name in another case finds its laboratory") << "zinc" << "zinc" << "Farley Lab";
    }
    void outstandingNames()
    {
        QFETCH(QString, analyte);
        QFETCH(QString, test);
        QFETCH(QString, sentTo);
        tst_referrals::definition("ZN", "Zinc", "Farley Lab");
        tst_referrals::definition("4711", "Copper", "Copper Lab");
        tst_referrals::definition("4712", "Lead", "Lead Lab", "Micro");
        // The row has no SendTo of its own, so the laboratory shown has to come from the
        // definition.
        db::insert(qvtest::conn(), "ExtResults",
                   {{"SampleID", 1}, {"Analyte", analyte}, {"SentDate", QDateTime(QDate(2024, 5, 2), QTime(9, 0))}});
        const QList<orders::OutstandingReferral> out = orders::OutstandingReferrals(QDate(2024, 5, 2), QDate(2024, 5, 2));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().test, test);
        if (analyte != "Lead")
            QCOMPARE(out.first().sentTo, sentTo);
        // No demographics were entered. The test is listed all the same, with an empty patient
        // name, so a referral cannot drop out of the list for want of them.
        QVERIFY(out.first().patient.isEmpty());
    }

    // The outstanding list reads in the same statements for one referred
    // test as for many, names and laboratories included.
    void outstandingReadIsBounded()
    {
        tst_referrals::definition("ZN", "Zinc", "Farley Lab");
        tst_referrals::definition("4711", "Copper", "Copper Lab");
        // Counting is on only around the read, so the inserts between the two measurements do not
        // enter. The total is taken before and after, and the difference is what counts, whatever
        // the counter held earlier.
        auto statements = [] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const int n = int(orders::OutstandingReferrals(QDate(2024, 5, 2), QDate(2024, 5, 2)).size());
            db::countStatements(false);
            return std::pair{db::statementCount().statements - before, n};
        };
        auto sent = [](int sample, const QString& analyte) {
            db::insert(qvtest::conn(), "ExtResults",
                       {{"SampleID", sample}, {"Analyte", analyte}, {"SentDate", QDateTime(QDate(2024, 5, 2), QTime(9, 0))}});
        };
        sent(1, "Zinc");
        const auto one = statements();
        // Even samples get the code and odd ones the name, which makes three of each with sample
        // 1. The second read therefore has a code to resolve that the first did not, and must
        // still need no further statement.
        for (int i = 2; i <= 6; ++i)
            sent(i, i % 2 ? "Zinc" : "4711");
        const auto six = statements();
        QCOMPARE(one.second, 1);
        // Checks that all six rows were really read; otherwise equal statement counts would prove
        // nothing.
        QCOMPARE(six.second, 6);
        QCOMPARE(six.first, one.first);
    }

    void sexTexts_data()
    {
        // Case and surrounding spaces do not matter. "Unknown" is a recorded answer and needs its
        // own letter; an empty or unrecognised value becomes "Not Given".
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("text");
        QTest::newRow("female in lower case") << "female" << "Female";
        QTest::newRow("M") << " M" << "Male";
        QTest::newRow("unknown") << "u" << "Unknown";
        QTest::newRow("empty") << "" << "Not Given";
        QTest::newRow("other") << "X" << "Not Given";
    }
    void sexTexts()
    {
        QFETCH(QString, sex);
        QFETCH(QString, text);
        QCOMPARE(orders::ReportSexText(sex), text);
    }
};

// The moc output below must follow the class, as Q_OBJECT is used in a .cpp file.
QV_TEST(TestReferrals)
#include "tst_referrals.moc"
