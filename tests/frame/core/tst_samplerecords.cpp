// Shared writes and checks on a sample's rows, and the single-user locks of the
// batch-entry screens.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/AppInfo.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "support/TestSupport.h"
#include <QTest>
#include <atomic>
#include <latch>
#include <thread>

namespace {

namespace tst_samplerecords {
// Counts are absolute, so a test that expects 1 or 2 relies on ErrorLog holding no row of that
// procedure when it starts.
int errors(const QString& procedure)
{
    return db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ProcedureName = ?", {procedure}).toInt();
}
} // namespace tst_samplerecords

// Deleting first leaves exactly one row for the key, so a test can switch an option from "0" to
// "1" halfway through without an older row still being found.
void setOption(const QString& key, const QString& value)
{
    db::exec(0, "DELETE FROM Options WHERE Description = ?", {key});
    db::exec(0, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {key, value});
}

// Only the number and the name are filled. The time columns stay null, so a value found there
// later was written by the function under test.
void addDemographics(qint64 sample)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'SMITH JOHN')", {sample});
}

} // namespace

// The tests put rows in place with plain SQL on connection 0, call one function of qv, then
// compare its return value or the tables. Refusals do not reach the caller as exceptions here:
// they show as an unchanged table or a false or empty result, plus a row in ErrorLog, which is why
// many tests also check the log.
class TestSampleRecords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what an earlier one wrote. The user is set again because some tests change the global.
    void init()
    {
        qvtest::clean();
        qv::UserName = "Anne Byrne";
        qv::UserCode = "AB";
    }

    // The second value names the one column that must be filled; an empty one means that no column
    // may be. "Bio" acts like "B" and "h" like "H", while "X", "E" and an empty text are ignored.
    void logTimeOfPrinting_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("column");
        QTest::newRow("H") << "H" << "DateTimeHaemPrinted";
        QTest::newRow("h") << "h" << "DateTimeHaemPrinted";
        QTest::newRow("B") << "B" << "DateTimeBioPrinted";
        QTest::newRow("Bio") << "Bio" << "DateTimeBioPrinted";
        QTest::newRow("C") << "C" << "DateTimeCoagPrinted";
        QTest::newRow("D") << "D" << "DateTimeDemographics";
        QTest::newRow("X") << "X" << "";
        QTest::newRow("E") << "E" << "";
        QTest::newRow("empty") << "" << "";
    }
    void logTimeOfPrinting()
    {
        QFETCH(QString, letter);
        QFETCH(QString, column);
        addDemographics(4711);
        addDemographics(4712);
        // The clock is set by hand so that the stored time can be compared exactly.
        qv::Clock::setManual(true);
        const QDateTime first(QDate(2024, 5, 4), QTime(10, 15, 30));
        // The extra 700 ms must be dropped, not rounded: 10:15:30.700 is expected back as
        // 10:15:30, where rounding would give 10:15:31.
        qv::Clock::setNow(first.addMSecs(700)); // written to the second
        qv::LogTimeOfPrinting("4711", letter);
        // The clock has to move between the two calls; with equal times, an overwritten first time
        // would look the same as a kept one.
        qv::Clock::advance(3600'000);
        qv::LogTimeOfPrinting("4711", letter); // a reprint keeps the first time
        const QStringList all{"DateTimeHaemPrinted", "DateTimeBioPrinted", "DateTimeCoagPrinted", "DateTimeDemographics"};
        // All four columns are read for each letter, so a time written to the wrong column fails
        // too. When the expected column is empty, no name matches it and all four must be null.
        for (const QString& c : all) {
            const db::Field f = db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = 4711").arg(c));
            if (c == column)
                QCOMPARE(f.toDateTime(), first);
            else
                QVERIFY2(f.isNull(), qPrintable(c));
            // The second sample shows that the update is limited to the number given.
            QVERIFY(db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = 4712").arg(c)).isNull());
        }
        // An unknown letter is no error: it writes nothing and logs nothing.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // A second call for the same sample and department must change the existing row, not add one.
    // The row then carries the values and the user of the last call.
    void consultantList()
    {
        qv::UpdateConsultantList("900123", "Micro", 0, 0, 0);
        // The user name is no argument of the function, so changing the global between the calls
        // is what shows that the update writes Username again.
        qv::UserName = "Carl Dunne";
        qv::UpdateConsultantList("900123", "Micro", 3, 1, 0);
        const QList<db::Row> rows = db::rows(0, "SELECT SampleID, Department, Status, Username, Ack, ConAck FROM ConsultantList");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["SampleID"].toLongLong(), 900123);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Micro"));
        QCOMPARE(rows[0]["Status"].toInt(), 3);
        QCOMPARE(rows[0]["Username"].toString(), QStringLiteral("Carl Dunne"));
        QCOMPARE(rows[0]["Ack"].toInt(), 1);
        // A number that is no number is refused and logged.
        qv::UpdateConsultantList("12a", "Micro", 0, 0, 0);
        QCOMPARE(tst_samplerecords::errors("UpdateConsultantList"), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ConsultantList").toInt(), 1);
    }

    // The numbers are the rows left out of three in each table. With 1, Reports loses one and
    // keeps 2; with 0, UnauthorisedReports does; with 2, both keep 3.
    void removeReport_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("unauthorised");
        QTest::newRow("1: stored reports") << 1 << 2 << 3;
        QTest::newRow("0: unauthorised reports") << 0 << 3 << 2;
        QTest::newRow("2: nothing") << 2 << 3 << 3;
    }
    // Each table gets the same three rows, of which only sample 500 with department N matches on
    // both. The other two differ in one part each, so a delete that ignores the sample or the
    // department takes too many.
    void removeReport()
    {
        QFETCH(int, which);
        QFETCH(int, reports);
        QFETCH(int, unauthorised);
        for (const char* table : {"Reports", "UnauthorisedReports"}) {
            db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Dept) VALUES (500, 'N')").arg(QLatin1String(table)));
            db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Dept) VALUES (500, 'M')").arg(QLatin1String(table)));
            db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Dept) VALUES (501, 'N')").arg(QLatin1String(table)));
        }
        qv::RemoveReport("0", "500", "N", which);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports").toInt(), reports);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UnauthorisedReports").toInt(), unauthorised);
        // The counts tell how many rows went, not which ones; these two look for rows that had to
        // stay.
        QVERIFY(db::exists(0, "SELECT 1 FROM Reports WHERE SampleID = 500 AND Dept = 'M'"));
        QVERIFY(db::exists(0, "SELECT 1 FROM UnauthorisedReports WHERE SampleID = 501"));
    }

    // The second argument ends up in ForMicro, and the release time is set along with it for that
    // sample alone.
    void releaseMicro()
    {
        addDemographics(20001);
        addDemographics(20002);
        // The time is compared with the system clock, not with qv::Clock. Two seconds of slack on
        // either side leave room for a stored time without fractions of a second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        qv::ReleaseMicro("20001", 2);
        const db::Row r = db::rows(0, "SELECT ForMicro, MicroHealthLinkReleaseTime FROM Demographics WHERE SampleID = 20001").first();
        QCOMPARE(r[0].toInt(), 2);
        const QDateTime at = r[1].toDateTime();
        QVERIFY2(at >= before && at <= QDateTime::currentDateTime().addSecs(2), qPrintable(at.toString(Qt::ISODate)));
        QVERIFY(db::scalar(0, "SELECT MicroHealthLinkReleaseTime FROM Demographics WHERE SampleID = 20002").isNull());
        // A later call replaces the earlier value, so 0 must be written like any other number and
        // not be taken as "nothing to do".
        qv::ReleaseMicro("20001", 0);
        QCOMPARE(db::scalar(0, "SELECT ForMicro FROM Demographics WHERE SampleID = 20001").toInt(), 0);
    }

    // The row mixes texts, a date, a flag and binary data, because a copy that passes a value
    // through the wrong type would lose part of it.
    void archiveHaemCopiesTheWholeRow()
    {
        const QDateTime run(QDate(2024, 2, 29), QTime(8, 30, 5));
        // The byte array is given its length because the data contains a zero byte; without the 3,
        // the constructor would stop there and keep one byte.
        db::exec(0, "INSERT INTO HaemResults (SampleID, WBC, Hgb, Plt, Valid, RunDateTime, gWB1, Operator, WVF) "
                    "VALUES (300, '5.4', '13.2', '>999', 1, ?, ?, 'AB', 'x')",
                 {run, QByteArray("\x01\x00\xff", 3)});
        // A second sample that is never archived. If the copy ignored the sample number, the count
        // below would be more than 2.
        db::exec(0, "INSERT INTO HaemResults (SampleID, WBC) VALUES (301, '9.9')");
        qv::ArchiveHaem("300");
        // Changing WBC between the calls makes the copies distinguishable: the first holds 5.4,
        // the second 5.5. It also shows that archiving leaves the live row in place.
        db::exec(0, "UPDATE HaemResults SET WBC = '5.5' WHERE SampleID = 300");
        qv::ArchiveHaem("300");
        qv::ArchiveHaem("302"); // no row: nothing to copy
        // Three calls give two copies, as sample 302 has no row. That case logs no error either,
        // which the last check of this test confirms.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ArcHaemResults").toInt(), 2);
        // Copies of the same sample must still differ in rowguid, so the value has to be made anew
        // for each copy.
        QCOMPARE(db::scalar(0, "SELECT COUNT(DISTINCT rowguid) FROM ArcHaemResults").toInt(), 2);
        QCOMPARE(db::rows(0, "SELECT WBC FROM ArcHaemResults ORDER BY WBC").first()[0].toString(), QStringLiteral("5.4"));
        // Every column of the second copy equals the row as it is now.
        const db::Row now = db::rows(0, "SELECT * FROM HaemResults WHERE SampleID = 300").first();
        const db::Row copy = db::rows(0, "SELECT * FROM ArcHaemResults WHERE WBC = '5.5'").first();
        // The column list comes from the schema, so a column added to HaemResults is checked here
        // without a change to the test. Values may match as text instead, for a column whose type
        // differs between the two tables.
        for (const db::schema::Column& c : db::schema::find("HaemResults")->columns)
            QVERIFY2(now[c.name].value() == copy[c.name].value() ||
                         now[c.name].toString() == copy[c.name].toString(),
                     qPrintable(c.name));
        QCOMPARE(copy["gWB1"].toByteArray(), QByteArray("\x01\x00\xff", 3));
        QCOMPARE(copy["RunDateTime"].toDateTime(), run);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // A result counts as amended when the option is on and an archived value of the same sample
    // differs from the live one. The exceptions are differences in outer blanks and an archived
    // null, which gives nothing to compare with.
    void haemAmended_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("amended");
        QTest::newRow("changed value") << "1" << "WBC" << true;
        QTest::newRow("option off") << "0" << "WBC" << false;
        QTest::newRow("blanks and case only") << "1" << "Hgb" << false;
        QTest::newRow("null before") << "1" << "Plt" << false;
        QTest::newRow("unchanged") << "1" << "MCV" << false;
        // Valid goes from 0 to 1, so the comparison has to work on a numeric column as well as on
        // texts.
        QTest::newRow("whole number column") << "1" << "Valid" << true;
        QTest::newRow("column name in another case") << "1" << "wbc" << true;
    }
    // Sample 78 is there to catch a missing sample filter. MCV is 90 both live and archived for
    // sample 77, but 1 for sample 78, so reading the wrong row would turn "unchanged" into
    // amended.
    void haemAmended()
    {
        QFETCH(QString, option);
        QFETCH(QString, column);
        QFETCH(bool, amended);
        setOption("EnableAmendedTest", option);
        db::exec(0, "INSERT INTO HaemResults (SampleID, WBC, Hgb, Plt, MCV, Valid) VALUES (77, '6.1', '12.5 ', '250', '90', 1)");
        db::exec(0, "INSERT INTO ArcHaemResults (SampleID, WBC, Hgb, Plt, MCV, Valid) VALUES (77, '5.0', ' 12.5', NULL, '90', 0)");
        db::exec(0, "INSERT INTO ArcHaemResults (SampleID, WBC, Hgb, Plt, MCV, Valid) VALUES (78, '1', '1', '1', '1', 0)");
        QCOMPARE(qv::IsHaemResultAmended(77, column), amended);
        QCOMPARE(tst_samplerecords::errors("IsHaemResultAmended"), 0);
    }

    // A column name cannot be bound as a parameter, so it has to be a known column before it goes
    // into a statement. This text would close a bracket and add a condition that is true for any
    // row; it must give false and one log entry.
    void haemAmendedRefusesUnknownColumns()
    {
        setOption("EnableAmendedTest", "1");
        db::exec(0, "INSERT INTO HaemResults (SampleID, WBC) VALUES (77, '6.1')");
        QVERIFY(!qv::IsHaemResultAmended(77, "WBC) OR (1=1"));
        QCOMPARE(tst_samplerecords::errors("IsHaemResultAmended"), 1);
    }

    void resultAmended()
    {
        // The audit copy of a result is written by the database when the row changes.
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (88, 'NA', '140')");
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (88, 'K', '4.1')");
        // 140 becomes 138, a real change. The update of K below only adds a trailing blank: it
        // changes the row too, but must not count as an amendment.
        db::exec(0, "UPDATE BioResults SET Result = '138' WHERE SampleID = 88 AND Code = 'NA'");
        db::exec(0, "UPDATE BioResults SET Result = '4.1 ' WHERE SampleID = 88 AND Code = 'K'");
        QVERIFY(db::exists(0, "SELECT 1 FROM BioResultsAudit WHERE SampleID = 88"));

        setOption("EnableAmendedTest", "0");
        QVERIFY(!qv::IsResultAmended("Bio", 88, "NA", "138"));
        // Off, nothing is read: not even an unknown department is noticed.
        QVERIFY(!qv::IsResultAmended("Nonsense", 88, "NA", "138"));
        // With the option off, the unknown department above left no log entry, so the option is
        // checked before the department.
        QCOMPARE(tst_samplerecords::errors("IsResultAmended"), 0);

        setOption("EnableAmendedTest", "1");
        // The last argument does not decide the outcome: any text, even an empty one, gives true
        // as long as the stored result was changed. Department and code are matched without regard
        // to case.
        QVERIFY(qv::IsResultAmended("Bio", 88, "NA", "anything shown"));
        QVERIFY(qv::IsResultAmended("bio", 88, "na", ""));
        QVERIFY(!qv::IsResultAmended("Bio", 88, "K", "4.1"));   // blanks only
        QVERIFY(!qv::IsResultAmended("Bio", 89, "NA", "138"));  // another sample
        QVERIFY(!qv::IsResultAmended("Imm", 88, "NA", "138"));  // another department
        QCOMPARE(tst_samplerecords::errors("IsResultAmended"), 0);
        QVERIFY(!qv::IsResultAmended("Nonsense", 88, "NA", "138"));
        QVERIFY(!qv::IsResultAmended("Haem", 88, "NA", "138")); // keeps no audit copies
        // Both refusals above are logged, unlike the plain "not amended" answers before them,
        // which logged nothing.
        QCOMPARE(tst_samplerecords::errors("IsResultAmended"), 2);
    }

    // The marks of many samples at once agree with the one-by-one check.
    void resultsAmendedTogether()
    {
        // Four results, one for each way a row can end up: changed, changed in blanks only,
        // changed and set back, and never touched.
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (88, 'NA', '140')");
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (88, 'K', '4.1')");
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (90, 'K', '5.0')");
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (91, 'NA', '133')");
        db::exec(0, "UPDATE BioResults SET Result = '138' WHERE SampleID = 88 AND Code = 'NA'");
        db::exec(0, "UPDATE BioResults SET Result = '4.1 ' WHERE SampleID = 88 AND Code = 'K'");
        db::exec(0, "UPDATE BioResults SET Result = '5.2' WHERE SampleID = 90 AND Code = 'K'");
        // The result goes 5.0, 5.2, 5.0 and ends where it began. It still counts as amended,
        // because the 5.2 in between differs from the present value; comparing first and last
        // values alone would miss it.
        db::exec(0, "UPDATE BioResults SET Result = '5.0' WHERE SampleID = 90 AND Code = 'K'");

        setOption("EnableAmendedTest", "0");
        QVERIFY(qv::AmendedResults("Bio", {88, 90, 91}).isEmpty());
        setOption("EnableAmendedTest", "1");
        // 88 NA changed; 88 K only in blanks; 90 K went through another value; 91 never changed.
        const QSet<QPair<qint64, QString>> expected{{88, QStringLiteral("na")}, {90, QStringLiteral("k")}};
        // Codes come back case-folded, so the stored NA is "na" in the set. Whoever looks a code
        // up must fold it first, as the loop below does.
        QCOMPARE(qv::AmendedResults("Bio", {88, 90, 91}), expected);
        // The single check must agree for each pair: true for 88 NA and 90 K, false for 88 K and
        // 91 NA. The two functions have to change together.
        for (const auto& [sample, code] : {std::pair{88, "NA"}, std::pair{88, "K"}, std::pair{90, "K"}, std::pair{91, "NA"}})
            QCOMPARE(qv::IsResultAmended("Bio", sample, QLatin1String(code), QString()),
                     expected.contains({sample, QString::fromLatin1(code).toCaseFolded()}));
        // More samples than one statement may carry values: the amended ones at
        // either end are still found.
        QList<qint64> many{88};
        // Adds 40,000 numbers that have no rows, between 88 and 90. The list of 40,002 must give
        // the same set as the short one, so results from separate statements have to be joined and
        // none dropped.
        for (qint64 id = 100000; id < 140000; ++id)
            many << id;
        many << 90;
        QCOMPARE(qv::AmendedResults("Bio", many), expected);
        QCOMPARE(qv::AmendedResults("bio", {91}), (QSet<QPair<qint64, QString>>()));
        // An empty list is valid input: it gives an empty set and, as the next check shows, no log
        // entry.
        QVERIFY(qv::AmendedResults("Bio", {}).isEmpty());
        QCOMPARE(tst_samplerecords::errors("AmendedResults"), 0);
        QVERIFY(qv::AmendedResults("Haem", {88}).isEmpty()); // keeps no audit copies
        // An empty set can thus also mean a refused department; only the log tells the two apart.
        QCOMPARE(tst_samplerecords::errors("AmendedResults"), 1);
    }

    // The amended checks of another site's sample read that site's rows.
    void amendedOnAnotherSite()
    {
        // The second site has to be open before the first statement on connection 1. The rows go
        // in through the literal 1 and the checks use site1.index, so both must mean the same
        // site.
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The option is set on connection 0 only, and the checks for the other site are still
        // expected to follow it.
        setOption("EnableAmendedTest", "1");
        db::exec(1, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (88, 'NA', '140')");
        db::exec(1, "UPDATE BioResults SET Result = '138' WHERE SampleID = 88 AND Code = 'NA'");
        db::exec(1, "INSERT INTO HaemResults (SampleID, WBC) VALUES (77, '6.1')");
        db::exec(1, "INSERT INTO ArcHaemResults (SampleID, WBC) VALUES (77, '5.0')");
        QVERIFY(qv::IsResultAmended("Bio", 88, "NA", "138", site1.index));
        // Without a site the check reads connection 0, which has no such sample, so the same
        // question gets the opposite answer. The haematology pair below works the same way.
        QVERIFY(!qv::IsResultAmended("Bio", 88, "NA", "138"));
        QVERIFY(qv::IsHaemResultAmended(77, "WBC", site1.index));
        QVERIFY(!qv::IsHaemResultAmended(77, "WBC"));
        QCOMPARE(tst_samplerecords::errors("IsResultAmended") + tst_samplerecords::errors("IsHaemResultAmended"), 0);
    }

    // The latest run is inserted first and a row without a time last, so neither insertion order
    // nor a null may decide the outcome.
    void latestRunDateTime()
    {
        const QDateTime early(QDate(2024, 1, 10), QTime(9, 0)), late(QDate(2024, 1, 10), QTime(14, 45, 10));
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (60, 'NA', '140', ?)", {late});
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (60, 'K', '4', ?)", {early});
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (60, 'CL', '99', NULL)");
        // The same sample number has an earlier time here than in BioResults, which shows that the
        // department picks the table.
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDateTime) VALUES (60, ?)", {early});

        // Off (no option, or 0): the run time given.
        QCOMPARE(qv::GetLatestRunDateTime("Bio", "60", "given"), QStringLiteral("given"));
        setOption("GetLatestRunDate", "0");
        QCOMPARE(qv::GetLatestRunDateTime("Bio", "60", "given"), QStringLiteral("given"));
        // On: the latest run of the sample, whatever was given.
        setOption("GetLatestRunDate", "1");
        // Of 14:45:10, 09:00 and null, the largest wins. The result is text with the date in ISO
        // order, a blank and the time to the second.
        QCOMPARE(qv::GetLatestRunDateTime("Bio", "60", "given"), QStringLiteral("2024-01-10 14:45:10"));
        QCOMPARE(qv::GetLatestRunDateTime("Haem", "60", ""), QStringLiteral("2024-01-10 09:00:00"));
        // With the option on, a sample without runs gives an empty text and not the time passed
        // in. Callers cannot count on that argument as a fallback.
        QCOMPARE(qv::GetLatestRunDateTime("Bio", "61", "given"), QString());
        QCOMPARE(qv::GetLatestRunDateTime("Imm", "60", "given"), QString());
    }

    // Blanks around the number are ignored, and an empty number gives false.
    void phoneLog()
    {
        db::exec(0, "INSERT INTO PhoneLog (SampleID, DateTime, PhonedTo) VALUES (7000, ?, 'Ward 3')",
                 {QDateTime::currentDateTime()});
        QVERIFY(qv::CheckPhoneLog("7000"));
        QVERIFY(qv::CheckPhoneLog(" 7000 "));
        QVERIFY(!qv::CheckPhoneLog("7001"));
        QVERIFY(!qv::CheckPhoneLog(""));
    }
};

QV_TEST(TestSampleRecords)

class TestBatchLocks : public QObject {
    Q_OBJECT

    const QString key = QStringLiteral("OPTBATCHENTRYOVA");

private slots:
    // The functions of the batch screens take the user from this global, so each test starts under
    // the same identity.
    void init()
    {
        qvtest::clean();
        qv::UserName = "Anne Byrne";
        qv::UserCode = "AB";
    }

    // A lock is a row in Options: the key in Description, the workstation in Contents and the user
    // in UserName. An empty holder means the lock is free.
    void heldOnEveryWorkstationUntilReleased()
    {
        // The second connection plays another workstation. The functions that take a connection
        // are told machine and user, while those of the screens use this program's own.
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QString());
        QVERIFY(qv::MarkBatchEntryOccultBloodOpen4Use(key));
        const db::Row row = db::rows(0, "SELECT Contents, UserName FROM Options WHERE Description = ?", {key}).first();
        QCOMPARE(row[0].toString(), qv::machineName());
        QCOMPARE(row[1].toString(), QStringLiteral("Anne Byrne"));
        // Held: for this workstation too, and for another.
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("Anne Byrne"));
        QCOMPARE(qv::batchLockHolder(second, key), QStringLiteral("Anne Byrne"));
        QVERIFY(!qv::takeBatchLock(second, key, "WARD-PC-2", "Bob Kane"));
        // A refused attempt must leave the holder as it was.
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("Anne Byrne"));
        // The other two screens are free.
        QCOMPARE(qv::getBatchOccultOpenStatus("OPTBATCHENTRYERA"), QString());
        QVERIFY(qv::takeBatchLock(second, "OPTBATCHENTRYERA", "WARD-PC-2", "Bob Kane"));

        // Releasing deletes the row instead of blanking it, as the count of 0 shows, and the other
        // workstation sees the lock free at once.
        qv::delBatchEntryOpenStatus(key);
        QCOMPARE(qv::batchLockHolder(second, key), QString());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {key}).toInt(), 0);
        QVERIFY(qv::takeBatchLock(second, key, "WARD-PC-2", "Bob Kane"));
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("Bob Kane"));
    }

    void aRefusedWorkstationReleasesNothing()
    {
        // The screen of a workstation that did not get the lock unloads as
        // every batch screen does; the holder keeps the lock.
        QVERIFY(qv::takeBatchLock(db::Cnxn(0), key, "WARD-PC-2", "Bob Kane"));
        // The refusal must also not be remembered as a lock of this program. The release that
        // follows gets just the key, and would otherwise delete the row of Bob Kane.
        QVERIFY(!qv::MarkBatchEntryOccultBloodOpen4Use(key));
        qv::delBatchEntryOpenStatus(key);
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("Bob Kane"));
    }

    void theHolderTakesItBackAfterACrash()
    {
        // A lock left by this workstation and user (the program stopped without
        // releasing it) reads as held, and as free when the caller allows it.
        QVERIFY(qv::takeBatchLock(db::Cnxn(0), key, qv::machineName(), "Anne Byrne"));
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("Anne Byrne"));
        // With true as second argument, a lock of this same workstation and user reads as free, so
        // a screen can open again after a stop.
        QCOMPARE(qv::getBatchOccultOpenStatus(key, true), QString());
        // Taking a lock that is already one's own succeeds; workstation and user must both match.
        QVERIFY(qv::MarkBatchEntryOccultBloodOpen4Use(key));
        // Another user on the same workstation (a shared terminal) may not.
        qv::UserName = "Bob Kane";
        QCOMPARE(qv::getBatchOccultOpenStatus(key, true), QStringLiteral("Anne Byrne"));
        QVERIFY(!qv::MarkBatchEntryOccultBloodOpen4Use(key));
        QCOMPARE(db::scalar(0, "SELECT UserName FROM Options WHERE Description = ?", {key}).toString(),
                 QStringLiteral("Anne Byrne"));
        // The lock is released under the identity that took it.
        qv::delBatchEntryOpenStatus(key);
        // The global user is Bob Kane by now, yet the lock of Anne Byrne is gone. The identity has
        // to be kept from the successful take; using the current global would leave the row
        // behind, and the refused attempt above must not replace it.
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QString());
    }

    void olderRowsOfTheKey()
    {
        // A blank row (free) is taken over; of duplicate rows, one held is enough
        // to refuse.
        db::exec(0, "INSERT INTO Options (Description, Contents, UserName) VALUES (?, '', 'System')", {key});
        // Contents alone tells whether a lock is held: it is empty here, so the user name System
        // does not count.
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QString());
        QVERIFY(qv::takeBatchLock(db::Cnxn(0), key, "WARD-PC-2", "Bob Kane"));
        // The blank row is reused or replaced; either way one row remains for the key.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {key}).toInt(), 1);
        // Now the key has a held row and a blank one. The blank row must not be taken as a free
        // lock.
        db::exec(0, "INSERT INTO Options (Description, Contents, UserName) VALUES (?, NULL, NULL)", {key});
        QVERIFY(!qv::takeBatchLock(db::Cnxn(0), key, "LAB-PC-1", "Carl Dunne"));
        // A held row without a user name still reads as held.
        db::exec(0, "UPDATE Options SET UserName = NULL WHERE Description = ?", {key});
        // The update clears the name in both rows, so the workstation in Contents stands in as the
        // holder. An empty answer would wrongly mean free.
        QCOMPARE(qv::getBatchOccultOpenStatus(key), QStringLiteral("WARD-PC-2"));
    }

    // Locks share their table with ordinary settings. Without a check of the key, taking one would
    // overwrite a setting and releasing it would delete the row.
    void onlyTheLockRowsAreWritten()
    {
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('DEPTHAEM', '1')");
        QVERIFY(!qv::MarkBatchEntryOccultBloodOpen4Use("DEPTHAEM"));
        qv::delBatchEntryOpenStatus("DEPTHAEM");
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'DEPTHAEM'").toString(),
                 QStringLiteral("1"));
        QCOMPARE(tst_samplerecords::errors("MarkBatchEntryOccultBloodOpen4Use"), 1);
        QCOMPARE(tst_samplerecords::errors("delBatchEntryOpenStatus"), 1);
        // Keys compare without regard to case.
        QVERIFY(qv::MarkBatchEntryOccultBloodOpen4Use("optBatchEntryOccultBlood"));
        QCOMPARE(qv::getBatchOccultOpenStatus("OPTBATCHENTRYOCCULTBLOOD"), QStringLiteral("Anne Byrne"));
    }

    void twoWorkstationsAtOnce()
    {
        // Workstations open their connections and ask for the lock at the same
        // moment, round after round: exactly one gets it each time.
        constexpr int workstations = 6;
        constexpr int rounds = 5;
        // Read once before the threads start; they share it by reference and only read it.
        const db::SiteConfig config = qvtest::config();
        for (int round = 0; round < rounds; ++round) {
            // Rounds 0, 2 and 4 use one key, rounds 1 and 3 the other. Keys come up again, so the
            // release at the end of a round matters.
            const QString k = round % 2 ? key : QStringLiteral("OPTBATCHENTRYERA");
            // A latch cannot be used twice, so each round makes its own.
            std::latch ready(workstations);
            std::atomic<int> winners{0}, failures{0};
            std::vector<std::thread> threads;
            for (int w = 0; w < workstations; ++w) {
                // The number is captured by value because w changes while the thread runs. The
                // rest is captured by reference, which holds because the threads are joined before
                // the round ends.
                threads.emplace_back([&, w] {
                    db::Connection c;
                    const bool opened = c.open(config);
                    // The thread reports in even if its connection did not open. Returning before
                    // this point would leave the other threads waiting for good.
                    ready.arrive_and_wait();
                    if (!opened) {
                        ++failures;
                        return;
                    }
                    // An exception that leaves a thread function ends the whole program, so it is
                    // counted here and checked after the join.
                    try {
                        if (qv::takeBatchLock(c, k, QStringLiteral("PC-%1").arg(w), QStringLiteral("User %1").arg(w)))
                            ++winners;
                    } catch (const std::exception&) {
                        ++failures;
                    }
                    c.close();
                });
            }
            // The counters are compared once no thread can still change them, and on the thread of
            // the test itself.
            for (std::thread& t : threads)
                t.join();
            QCOMPARE(failures.load(), 0);
            QCOMPARE(winners.load(), 1);
            // One winner is not enough: a losing attempt may not leave a second row behind either.
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {k}).toInt(), 1);
            const QString holder = qv::getBatchOccultOpenStatus(k);
            QVERIFY(holder.startsWith("User "));
            // Rebuilds the workstation from the user: "User 3" without its first five characters
            // is "3", which gives PC-3. The release gets the same pair that took the lock, and the
            // key is free for its next round.
            qv::releaseBatchLock(db::Cnxn(0), k, QStringLiteral("PC-") + holder.mid(5), holder);
            QCOMPARE(qv::getBatchOccultOpenStatus(k), QString());
        }
    }
};

QV_TEST(TestBatchLocks)

#include "tst_samplerecords.moc"
