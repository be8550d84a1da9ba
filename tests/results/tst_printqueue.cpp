// The print queue: the rows the printing program reads, the reuse rule of each
// writer, the department routines and the entry screen's requests.
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "results/PrintQueue.h"
#include "support/TestSupport.h"
#include <QTest>

using qv::PrintReuse;
using qv::PrintRequest;
using qv::PrintTime;

namespace {

// Two fixed moments on one day. Tests make the first request at T1 and a repeat at T2, so a row's
// pTime tells which of them wrote it last.
const QDateTime T1(QDate(2024, 3, 5), QTime(10, 15, 30));
const QDateTime T2(QDate(2024, 3, 5), QTime(11, 40, 5));

namespace tst_printqueue {
// The queue as the printing program reads it, oldest first.
QList<db::Row> queue(qint64 sample)
{
    // The order matters to the callers: they pick rows by position and compare whole lists.
    return db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ? ORDER BY Counter", {sample});
}
} // namespace tst_printqueue

// "letter/fax/printer" of every row of the sample, oldest first.
QStringList summary(qint64 sample)
{
    // A null column reads as empty text, so "B//" is a print row with neither fax number nor
    // printer. Tests that must tell null from empty look at the row itself.
    QStringList out;
    for (const db::Row& r : tst_printqueue::queue(sample))
        out << r["Department"].toString() + "/" + r["FaxNumber"].toString() + "/" + r["UsePrinter"].toString();
    return out;
}

// The sources are variants so that a test can store real nulls through db::nullText().
void addDemographics(qint64 sample, const QVariant& ward, const QVariant& clinician, const QVariant& gp)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, Ward, Clinician, GP) VALUES (?, ?, ?, ?)",
             {sample, ward, clinician, gp});
}

void addResult(const QString& table, qint64 sample, const QString& code, int valid, int printed)
{
    // A table name cannot be a bound parameter, so it is put into the text; callers pass fixed
    // names only. The result is the same '1' throughout because these tests look only at the two
    // marks.
    db::exec(0, QString("INSERT INTO %1 (SampleID, Code, Result, Valid, Printed) VALUES (?, ?, '1', ?, ?)").arg(table),
             {sample, code, valid, printed});
}

namespace tst_printqueue {
// "valid/printed" of each result row of a table, by code.
QStringList marks(const QString& table, qint64 sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QString("SELECT Code, Valid, Printed FROM %1 WHERE SampleID = ? ORDER BY Code")
                                            .arg(table),
                                     {sample}))
        out << r["Code"].toString() + "=" + r["Valid"].toString() + "/" + r["Printed"].toString();
    return out;
}
} // namespace tst_printqueue

// The sources for tests that do not care about them; printingTwiceLeavesOneRow uses a second set
// to see them replaced.
const qv::RequestSources Sources{"Ward 3", "Dr Example", "Dr Practice"};

void setUser(const QString& name)
{
    // The routines take the Initiator of a row from this global, so switching it between two
    // requests shows who wrote the row last.
    qv::UserName = name;
}

void setTime(const QDateTime& t)
{
    // The clock is taken off real time and put at t, where it stays until a test sets or advances
    // it.
    qv::Clock::setManual(true);
    qv::Clock::setNow(t);
}

} // namespace

// The tests send requests through the department routines, the entry screen's print, fax and
// re-print functions or QueuePrintRequest directly, then read PrintPending back and check which
// rows exist and what they hold. The usual pattern is two requests for one sample with user, time
// or printer changed in between: one row with the second request's values means it was reused, two
// rows mean it was not. Result marks, Demographics print times, PrintInhibit and ErrorLog are
// checked where a request touches them. User, clock and options are global state that init puts
// back before each run.
class TestPrintQueue : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // These options change letters, printers and which codes are re-printed, and a test that
        // sets one does not reset it itself.
        qv::REALIMM.reset();
        qv::FAXCOM.reset();
        qv::BIOBAD.reset();
        setUser("First User");
        setTime(T1);
    }
    void cleanupTestCase()
    {
        // init clears the options only ahead of a test, so what the last one set has to be cleared
        // here.
        qv::REALIMM.reset();
        qv::FAXCOM.reset();
        qv::BIOBAD.reset();
    }

    // ---- department routines ----

    void departmentRoutinesQueueOneRowPerLetter_data()
    {
        // The number is a position in the routines array of the test below; the two orders must
        // stay in step.
        QTest::addColumn<int>("routine");
        QTest::addColumn<QString>("letter");
        QTest::newRow("haematology") << 0 << "H";
        QTest::newRow("biochemistry") << 1 << "B";
        QTest::newRow("coagulation") << 2 << "C";
        QTest::newRow("endocrinology") << 3 << "E";
        QTest::newRow("immunology") << 4 << "I";
        // The department routine writes G for blood gas, while the entry screen's print, fax and
        // re-print write Q.
        QTest::newRow("blood gas") << 5 << "G";
    }
    void departmentRoutinesQueueOneRowPerLetter()
    {
        QFETCH(int, routine);
        QFETCH(QString, letter);
        const std::function<void(qint64)> routines[] = {qv::PrintResultHaemWin, qv::PrintResultBioWin,
                                                        qv::PrintResultCWin,    qv::PrintResultEndWin,
                                                        qv::PrintResultImmWin,  qv::PrintResultBGA};
        addDemographics(501, "Ward 3", "Dr Example", "Dr Practice");
        routines[routine](501);
        // The second call differs only in user and time. One row carrying both new values shows
        // that the first row was overwritten rather than left alone or doubled.
        setUser("Second User");
        setTime(T2);
        routines[routine](501);

        const auto rows = tst_printqueue::queue(501);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), letter);
        QCOMPARE(rows[0]["Initiator"].toString(), QString("Second User"));
        QCOMPARE(rows[0]["pTime"].toDateTime(), T2);
        QCOMPARE(rows[0]["Ward"].toString(), QString("Ward 3"));
        QCOMPARE(rows[0]["Clinician"].toString(), QString("Dr Example"));
        QCOMPARE(rows[0]["GP"].toString(), QString("Dr Practice"));
        // These routines name no printer and no fax number, and the columns stay null rather than
        // empty.
        QVERIFY(rows[0]["UsePrinter"].isNull());
        QVERIFY(rows[0]["FaxNumber"].isNull());
    }

    void departmentRoutineWithoutDemographicsStillQueues()
    {
        qv::PrintResultBioWin(502);
        // Sample 502 has no Demographics row at all and 503 has one full of nulls. Both must queue
        // with empty texts, which is why the loop checks for not null besides comparing the ward.
        addDemographics(503, db::nullText(), db::nullText(), db::nullText());
        qv::PrintResultHaemWin(503);

        for (qint64 sample : {502, 503}) {
            const auto rows = tst_printqueue::queue(sample);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0]["Ward"].toString(), QString());
            QVERIFY(!rows[0]["Ward"].isNull());
            QVERIFY(!rows[0]["GP"].isNull());
            QVERIFY(!rows[0]["Clinician"].isNull());
        }
    }

    void immunologyRoutineWritesIWhateverRealImm()
    {
        qv::REALIMM.setAll(true);
        qv::PrintResultImmWin(504);
        QCOMPARE(summary(504), QStringList{"I//"});
    }

    void departmentRoutineFailureIsLoggedAndWritesNothing()
    {
        // Sample number 0 makes the request fail. The routine does not throw: it leaves one
        // ErrorLog entry under its own name, and the queue stays empty.
        qv::PrintResultCWin(0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'basBiochemistry' "
                               "AND ProcedureName = 'PrintResultCWin'")
                     .toInt(),
                 1);
    }

    // ---- print rows and fax rows ----

    void faxRowIsReusedByTheSameFaxOnlyAndKeepsItsNumber()
    {
        qv::QueueEntryFax({505, 3, "0123456", Sources, {}});
        setUser("Second User");
        setTime(T2);
        qv::QueueEntryFax({505, 3, "0123456", Sources, {}});
        // A fax row carries "Fax" in the printer column. Two identical faxes leave one row, with
        // the second one's user and time.
        QCOMPARE(summary(505), QStringList{"C/0123456/Fax"});
        const auto fax = tst_printqueue::queue(505)[0];
        QCOMPARE(fax["Initiator"].toString(), QString("Second User"));
        QCOMPARE(fax["pTime"].toDateTime(), T2);

        // Neither the department routine nor the entry screen's print takes the fax row over.
        qv::PrintResultCWin(505);
        // The routine above added a print row without a printer, and this request takes that row
        // over and fills in its printer. So the three further requests add only two rows: this one
        // and the fax to the other number.
        qv::QueueEntryPrint({505, 3, false, Sources, "Lab Printer 2", false});
        // A fax to another number is another request.
        qv::QueueEntryFax({505, 3, "0987654", Sources, {}});
        QCOMPARE(summary(505), (QStringList{"C/0123456/Fax", "C//Lab Printer 2", "C/0987654/Fax"}));
    }

    void faxDoesNotTakeOverAPrintRow()
    {
        qv::QueueEntryPrint({506, 2, false, Sources, {}, false});
        qv::QueueEntryFax({506, 2, "55512345", Sources, {}});
        QCOMPARE(summary(506), (QStringList{"B//", "B/55512345/Fax"}));

        // A fax matched by any fax number (microbiology) still skips print rows.
        PrintRequest r;
        // The only fax row has the number 55512345. AnyFax takes it over and replaces the number
        // with 44412345; the printer stays "Fax" because this request does not set one.
        r.SampleID = 506;
        r.Department = "B";
        r.FaxNumber = "44412345";
        qv::QueuePrintRequest(r, PrintReuse::AnyFax);
        QCOMPARE(summary(506), (QStringList{"B//", "B/44412345/Fax"}));
    }

    // ---- the entry screen's print and print-and-hold ----

    void printingTwiceLeavesOneRow_data()
    {
        // Tab numbers as the entry screen counts them: 1 haematology, 2 biochemistry, 3
        // coagulation, 4 endocrinology, 5 blood gas, 6 immunology, 7 externals. Tab 0 is
        // demographics.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<bool>("allergy");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("letter");
        QTest::newRow("haematology") << 1 << false << false << false << "H";
        QTest::newRow("biochemistry") << 2 << false << false << false << "B";
        QTest::newRow("biochemistry, hold") << 2 << false << false << true << "B";
        QTest::newRow("coagulation") << 3 << false << false << false << "C";
        QTest::newRow("endocrinology") << 4 << false << false << false << "E";
        QTest::newRow("blood gas") << 5 << false << false << false << "Q";
        QTest::newRow("immunology") << 6 << false << false << false << "I";
        QTest::newRow("immunology, REALIMM") << 6 << true << false << false << "J";
        QTest::newRow("immunology, REALIMM, hold") << 6 << true << false << true << "J";
        QTest::newRow("allergy") << 6 << false << true << false << "W";
        // Allergy is decided before REALIMM: with both set the letter is W, not J.
        QTest::newRow("allergy, REALIMM") << 6 << true << true << false << "W";
        QTest::newRow("externals") << 7 << false << false << false << "X";
    }
    void printingTwiceLeavesOneRow()
    {
        QFETCH(int, tab);
        QFETCH(bool, realImm);
        QFETCH(bool, allergy);
        QFETCH(bool, hold);
        QFETCH(QString, letter);
        qv::REALIMM.setAll(realImm);

        QCOMPARE(qv::QueueEntryPrint({507, tab, allergy, Sources, {}, hold}).letter, letter);
        setUser("Second User");
        setTime(T2);
        // The second request differs in sources and printer as well as user and time, so each
        // column compared below shows whether it was really overwritten.
        QCOMPARE(qv::QueueEntryPrint({507, tab, allergy, {"Ward 9", "Dr Other", "Dr GP"}, "Lab 1", hold}).letter,
                 letter);

        const auto rows = tst_printqueue::queue(507);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), letter);
        QCOMPARE(rows[0]["Initiator"].toString(), QString("Second User"));
        QCOMPARE(rows[0]["Ward"].toString(), QString("Ward 9"));
        QCOMPARE(rows[0]["Clinician"].toString(), QString("Dr Other"));
        QCOMPARE(rows[0]["GP"].toString(), QString("Dr GP"));
        QCOMPARE(rows[0]["UsePrinter"].toString(), QString("Lab 1"));
        // A hold is stamped with the server's time and not the manual clock at T2, so it can only
        // be compared with the present, with a minute's leeway.
        if (hold) // the server's clock
            QVERIFY(qAbs(rows[0]["pTime"].toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        else
            QCOMPARE(rows[0]["pTime"].toDateTime(), T2);
    }

    // One sample and letter printed at two workstations at the same moment:
    // the second waits for the first's row and overwrites it, whichever road
    // printed; the printing program finds one request.
    void printingAtTwoWorkstationsAtOnceLeavesOneRow_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("department print routine") << "routine";
        QTest::newRow("entry screen Print") << "entry";
        QTest::newRow("biochemistry re-print") << "reprint";
    }
    void printingAtTwoWorkstationsAtOnceLeavesOneRow()
    {
        QFETCH(QString, road);
        addDemographics(520, "Ward 1", "Dr One", "Dr GP");
        // The biochemistry re-print works on result rows, so there is one valid, printed result
        // for it to find.
        addResult("BioResults", 520, "NA", 1, 1);
        // The rival works under the lock for sample 520 and letter B and inserts its row there. A
        // road that did not take the same lock could look before that row is visible and add a
        // second one.
        qvtest::RivalUnderLock other(qv::PrintRequestLock(520, "B"),
                                     "INSERT INTO PrintPending (SampleID, Department, Initiator) VALUES (520, 'B', 'Other')",
                                     {});
        if (road == QLatin1String("routine"))
            qv::PrintResultBioWin(520);
        else if (road == QLatin1String("entry"))
            QCOMPARE(qv::QueueEntryPrint({520, 2, false, Sources, {}, false}).letter, QString("B"));
        else
            qv::QueueBioReprint(520, Sources, "Lab 1");
        // The rival's own failure comes back as text. Without this check a rival that never
        // inserted its row would make the single row below look like success.
        const QString otherError = other.finish();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        const auto rows = tst_printqueue::queue(520);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0]["Initiator"].toString() != QLatin1String("Other"));
        // The department routine logs its failures instead of throwing, so an error while waiting
        // for the lock would otherwise go unseen.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void printOnTheDemographicsTabQueuesNothing()
    {
        // Demographics has no print letter, so the request reports not queued instead of raising
        // an error.
        QVERIFY(!qv::QueueEntryPrint({508, 0, false, Sources, {}, false}).queued());
        QVERIFY(tst_printqueue::queue(508).isEmpty());
    }

    void printMarksHaematologyPrintedAndCoagulationUnprinted()
    {
        db::exec(0, "INSERT INTO HaemResults (SampleID, Valid, Printed) VALUES (509, 1, 0)");
        // The last value is the hold flag. For haematology even a hold sets Printed, here from 0
        // to 1.
        qv::QueueEntryPrint({509, 1, false, Sources, {}, true});
        QCOMPARE(db::scalar(0, "SELECT Printed FROM HaemResults WHERE SampleID = 509").toInt(), 1);

        addResult("CoagResults", 510, "PT", 1, 1);
        qv::QueueEntryPrint({510, 3, false, Sources, {}, true}); // hold leaves the marks
        QCOMPARE(tst_printqueue::marks("CoagResults", 510), QStringList{"PT=1/1"});
        // Coagulation goes the opposite way: a plain print takes Printed from 1 back to 0, where
        // the hold above left it at 1.
        qv::QueueEntryPrint({510, 3, false, Sources, {}, false});
        QCOMPARE(tst_printqueue::marks("CoagResults", 510), QStringList{"PT=1/0"});
    }

    void aFailedSaveQueuesNothing()
    {
        db::exec(0, "INSERT INTO HaemResults (SampleID, Valid, Printed) VALUES (511, 0, 0)");
        // The tab's save refuses: nothing queued, nothing marked.
        auto refused = [] {
            db::exec(0, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 511");
            return false;
        };
        QVERIFY(!qv::QueueEntryPrint({511, 1, false, Sources, {}, false}, refused).queued());
        QVERIFY(!qv::QueueEntryFax({511, 2, "0123456", Sources, {}}, refused).queued());
        // The tab's save fails: the same, and the failure reaches the caller.
        auto failing = [] {
            // The first update works and the second one throws on the missing table, so there is
            // again a change to undo, this time with an exception passing through to the caller.
            db::exec(0, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 511");
            db::exec(0, "UPDATE NoSuchTable SET x = 1");
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueueEntryFax({511, 2, "0123456", Sources, {}}, failing));
        QVERIFY(tst_printqueue::queue(511).isEmpty());
        // Two refusals and one failure have each tried to set Valid to 1 by now; 0 shows that none
        // of them left it behind.
        QCOMPARE(db::scalar(0, "SELECT Valid FROM HaemResults WHERE SampleID = 511").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT Printed FROM HaemResults WHERE SampleID = 511").toInt(), 0);

        // A save that succeeds is kept with the request.
        auto saving = [] {
            db::exec(0, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 511");
            return true;
        };
        QVERIFY(qv::QueueEntryPrint({511, 1, false, Sources, {}, false}, saving).queued());
        QCOMPARE(summary(511), QStringList{"H//"});
        QCOMPARE(db::scalar(0, "SELECT Valid FROM HaemResults WHERE SampleID = 511").toInt(), 1);
    }

    // The print selection is stored with the request, in its commit; with
    // nothing left to print it alone is stored and the user is told.
    void printSelectionGoesWithTheRequest_data()
    {
        // One character per test, NA first and K second: "+x" ticks NA and crosses K.
        QTest::addColumn<QString>("marks"); // per test NA, K: + tick, x cross
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("queued");
        QTest::newRow("a tick prints, the cross is kept off") << "+x" << "" << true;
        QTest::newRow("all crossed out: nothing to print") << "xx" << "" << false;
        QTest::newRow("all crossed out with a comment prints") << "xx" << "See comment" << true;
    }
    void printSelectionGoesWithTheRequest()
    {
        QFETCH(QString, marks);
        QFETCH(QString, comment);
        QFETCH(bool, queued);
        // An entry from an earlier selection. It must be gone in every case, since the new
        // selection replaces the stored one rather than adding to it.
        db::exec(0, "INSERT INTO PrintInhibit (SampleID, Discipline, Parameter) VALUES (512, 'Bio', 'OLD')");
        const qv::EntrySelection selection{
            {{QStringLiteral("NA"), marks[0] == QLatin1Char('x') ? qv::PrintMark::Cross : qv::PrintMark::Tick},
             {QStringLiteral("K"), marks[1] == QLatin1Char('x') ? qv::PrintMark::Cross : qv::PrintMark::Tick}},
            comment};
        db::countStatements(true);
        // The counter is compared with its value before the call, so commits made earlier do not
        // count.
        const qint64 commits = db::statementCount().commits;
        const qv::EntryQueued q = qv::QueueEntryPrint({512, 2, false, Sources, {}, false}, {}, selection);
        db::countStatements(false);
        // Exactly one commit, also where nothing is queued: the selection is then stored alone,
        // and otherwise it can never be saved without its request.
        QCOMPARE(db::statementCount().commits - commits, 1);
        QCOMPARE(q.queued(), queued);
        // The message for the user is there exactly when nothing was queued.
        QCOMPARE(q.message.isEmpty(), queued);
        QCOMPARE(tst_printqueue::queue(512).size(), queued ? 1 : 0);
        QStringList kept;
        for (const db::Row& r : db::rows(0, "SELECT Parameter FROM PrintInhibit WHERE SampleID = 512 ORDER BY Parameter"))
            kept << r[0].toString();
        // Only crosses are stored: "+x" leaves K, both "xx" rows leave K and NA, with or without a
        // comment.
        const QStringList expected = marks == QLatin1String("+x") ? QStringList{"K"} : QStringList{"K", "NA"};
        QCOMPARE(kept, expected);
    }

    void aFailedRequestKeepsTheOldSelection()
    {
        db::exec(0, "INSERT INTO PrintInhibit (SampleID, Discipline, Parameter) VALUES (513, 'Bio', 'OLD')");
        const qv::EntrySelection selection{{{QStringLiteral("NA"), qv::PrintMark::Tick}}, QString()};
        // The save step fails on a missing table. The old entry must survive and the ticked NA
        // must leave no trace, so the selection is undone together with the request.
        const auto failing = [] {
            db::exec(0, "UPDATE NoSuchTable SET x = 1");
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueueEntryPrint({513, 2, false, Sources, {}, false}, failing, selection));
        QCOMPARE(db::scalar(0, "SELECT Parameter FROM PrintInhibit WHERE SampleID = 513").toString(), QStringLiteral("OLD"));
        QVERIFY(tst_printqueue::queue(513).isEmpty());
    }

    void firstPrintTimes_data()
    {
        QTest::addColumn<QString>("request"); // print, hold, fax, reprint
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("faxCom");
        // Only haematology, biochemistry and coagulation have such a column, which is why
        // endocrinology expects none.
        QTest::addColumn<QString>("stamped"); // the column stamped, empty for none
        QTest::newRow("print, haematology") << "print" << 1 << false << "DateTimeHaemPrinted";
        QTest::newRow("hold, biochemistry") << "hold" << 2 << false << "DateTimeBioPrinted";
        QTest::newRow("print, coagulation") << "print" << 3 << false << "DateTimeCoagPrinted";
        QTest::newRow("print, endocrinology") << "print" << 4 << false << "";
        QTest::newRow("fax, coagulation") << "fax" << 3 << false << "DateTimeCoagPrinted";
        // With FAXCOM set the coagulation fax goes out as the combined report, and then no
        // department's first time is stamped.
        QTest::newRow("combined fax") << "fax" << 3 << true << "";
        QTest::newRow("biochemistry re-print") << "reprint" << 2 << false << "DateTimeBioPrinted";
    }
    void firstPrintTimes()
    {
        QFETCH(QString, request);
        QFETCH(int, tab);
        QFETCH(bool, faxCom);
        QFETCH(QString, stamped);
        qv::FAXCOM.setAll(faxCom);
        addDemographics(530, "Ward 3", "Dr Example", "Dr Practice");
        // Hold and print share one call: any request word other than fax or reprint is a print,
        // and the word "hold" only sets its last flag.
        auto send = [&] {
            if (request == "fax")
                qv::QueueEntryFax({530, tab, "0123456", Sources, {}});
            else if (request == "reprint")
                qv::QueueBioReprint(530, Sources, {});
            else
                qv::QueueEntryPrint({530, tab, false, Sources, {}, request == "hold"});
        };
        send();
        setTime(T2);
        send(); // the first time stays
        const db::Row demo = db::rows(0, "SELECT * FROM Demographics WHERE SampleID = 530").first();
        // All three columns are looked at, so a time written for the wrong department is noticed
        // too. The stamped one must be T1 although the second request came at T2.
        for (const char* column : {"DateTimeHaemPrinted", "DateTimeBioPrinted", "DateTimeCoagPrinted"}) {
            if (stamped == column)
                QCOMPARE(demo[column].toDateTime(), T1);
            else
                QVERIFY2(demo[column].isNull(), column);
        }
        // Whatever the kind, the repeat finds its own earlier row.
        QCOMPARE(tst_printqueue::queue(530).size(), 1);
    }

    // ---- fax ----

    void faxLetterAndPrinter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("faxCom");
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<QString>("row"); // letter/fax/printer, empty when nothing is queued
        QTest::newRow("haematology") << 1 << false << false << "H/01234/Fax";
        // FAXCOM turns the first three tabs into letter M and sends them to the printer given with
        // the request. Otherwise, and on the other tabs that can fax, the printer column says
        // "Fax".
        QTest::newRow("haematology, FAXCOM") << 1 << true << false << "M/01234/Lab 1";
        QTest::newRow("biochemistry, FAXCOM") << 2 << true << false << "M/01234/Lab 1";
        QTest::newRow("coagulation, FAXCOM") << 3 << true << false << "M/01234/Lab 1";
        QTest::newRow("endocrinology, FAXCOM") << 4 << true << false << "E/01234/Fax";
        QTest::newRow("blood gas") << 5 << false << false << "Q/01234/Fax";
        QTest::newRow("immunology") << 6 << false << false << "I/01234/Fax";
        QTest::newRow("immunology, REALIMM") << 6 << false << true << "J/01234/Fax";
        // Externals can be printed, as X, but not faxed; like demographics it queues nothing and
        // raises no error.
        QTest::newRow("externals") << 7 << false << false << "";
        QTest::newRow("demographics") << 0 << false << false << "";
    }
    void faxLetterAndPrinter()
    {
        QFETCH(int, tab);
        QFETCH(bool, faxCom);
        QFETCH(bool, realImm);
        QFETCH(QString, row);
        qv::FAXCOM.setAll(faxCom);
        qv::REALIMM.setAll(realImm);
        // The number is given with blanks around it and must be stored as "01234": trimmed, and
        // kept as text so the leading zero stays.
        const auto done = qv::QueueEntryFax({512, tab, " 01234 ", Sources, "Lab 1"});
        QCOMPARE(done.queued(), !row.isEmpty());
        QCOMPARE(summary(512), row.isEmpty() ? QStringList() : QStringList{row});
        if (!row.isEmpty()) {
            const auto r = tst_printqueue::queue(512)[0];
            QCOMPARE(r["pTime"].toDateTime(), T1);
            QCOMPARE(r["Initiator"].toString(), QString("First User"));
            QCOMPARE(r["Ward"].toString(), Sources.Ward);
        }
    }

    void faxNumberCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number"); // empty when refused
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "" << "No Fax Number Entered!\nFax Cancelled!";
        QTest::newRow("blanks") << "   " << "" << "No Fax Number Entered!\nFax Cancelled!";
        // Four digits are the shortest number accepted; "123" below is refused. The zero counts as
        // a digit and is kept.
        QTest::newRow("four digits, leading zero") << "0123" << "0123" << "";
        QTest::newRow("blanks around") << " 0214567 " << "0214567" << "";
        QTest::newRow("three digits") << "123" << "" << "Incorrect Fax Number Entered!\nFax Cancelled!";
        QTest::newRow("letters") << "021ABC45" << "" << "Incorrect Fax Number Entered!\nFax Cancelled!";
        // Blanks are removed only at the ends, so one in the middle makes the number incorrect.
        QTest::newRow("blank inside") << "021 4567" << "" << "Incorrect Fax Number Entered!\nFax Cancelled!";
    }
    void faxNumberCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, message);
        const auto check = qv::CheckFaxNumber(typed);
        QCOMPARE(check.ok, !number.isEmpty());
        // The number is compared only when the check passed; on a refusal just the message
        // matters.
        if (check.ok)
            QCOMPARE(check.number, number);
        QCOMPARE(check.message, message);
        // The queue function repeats the check itself and throws, so a caller that skipped
        // CheckFaxNumber still cannot queue a bad number.
        if (!check.ok)
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueueEntryFax({513, 2, typed, Sources, {}}));
        QCOMPARE(tst_printqueue::queue(513).size(), 0);
    }

    void defaultFaxNumberComesFromTheWardOrTheGP()
    {
        // Two hospitals share the ward name, and only the hospital code tells them apart: EX must
        // give 0211111, with its stored blanks removed.
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, Fax) VALUES ('W3', 'Ward 3', 'EX', ' 0211111 ')");
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, Fax) VALUES ('W3', 'Ward 3', 'OT', '0219999')");
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, Fax, InUse) VALUES ('G1', 'Dr Practice', 'EX', '0212222', 1)");
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, Fax, InUse) VALUES ('G2', 'Dr Retired', 'EX', '0213333', 0)");
        QCOMPARE(qv::DefaultFaxNumber("Ward 3", "Dr Practice", "EX"), QString("0211111"));
        // The ward GP, in any case, stands for the practice, so the number comes from the GPs
        // table.
        QCOMPARE(qv::DefaultFaxNumber("gp", "Dr Practice", "EX"), QString("0212222"));
        // A GP no longer in use gives no number, and neither does an unknown ward: the answer is
        // empty rather than an error.
        QCOMPARE(qv::DefaultFaxNumber("GP", "Dr Retired", "EX"), QString());
        QCOMPARE(qv::DefaultFaxNumber("Ward 4", "", "EX"), QString());
    }

    void sourceRefusals_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("gp");
        QTest::addColumn<QString>("message");
        // An empty message means the request may go ahead.
        QTest::newRow("complete") << "514" << "Ward 3" << "" << "";
        // Blanks count as nothing typed, here and for the ward.
        QTest::newRow("no number") << " " << "Ward 3" << "" << "Must have Lab Number.";
        QTest::newRow("no ward") << "514" << "  " << "Dr GP" << "Must have Ward entry.";
        // The ward is compared trimmed and in any case, so " gp " is the GP ward and then needs a
        // GP name.
        QTest::newRow("GP without GP") << "514" << " gp " << "" << "Must have Ward or GP entry.";
        QTest::newRow("GP with GP") << "514" << "GP" << "Dr GP" << "";
    }
    void sourceRefusals()
    {
        QFETCH(QString, sample);
        QFETCH(QString, ward);
        QFETCH(QString, gp);
        QFETCH(QString, message);
        QCOMPARE(qv::SourceRefusal(sample, ward, gp), message);
    }

    // ---- re-prints, unvalidated report, print all ----

    void biochemistryReprintMarksValidRowsForPrintingAgain()
    {
        // Results with this code are passed over by the re-print, even when they are valid.
        qv::BIOBAD.setAll("BAD");
        addResult("BioResults", 515, "NA", 1, 1);
        addResult("BioResults", 515, "K", 0, 0);
        addResult("BioResults", 515, "BAD", 1, 1);
        // A fax row for the same sample and letter is queued first. The re-prints must leave it
        // alone and share one print row of their own.
        qv::QueuePrintRequest([] {
            PrintRequest r;
            r.SampleID = 515;
            r.Department = "B";
            r.FaxNumber = "0123456";
            return r;
        }(), PrintReuse::SameFax);
        qv::QueueBioReprint(515, Sources, "Lab 1");
        qv::QueueBioReprint(515, Sources, "Lab 1");
        // Only NA changes, from printed to unprinted. BAD is excluded by the option, and K is not
        // valid.
        QCOMPARE(tst_printqueue::marks("BioResults", 515), (QStringList{"BAD=1/1", "K=0/0", "NA=1/0"}));
        QCOMPARE(summary(515), (QStringList{"B/0123456/", "B//Lab 1"}));
        QCOMPARE(tst_printqueue::queue(515)[1]["pTime"].toDateTime(), T1);

        // Nothing valid: still queued.
        qv::QueueBioReprint(516, Sources, {});
        QCOMPARE(summary(516), QStringList{"B//"});
    }

    void chemistryReprints_data()
    {
        // 0 is endocrinology, 1 immunology and 2 blood gas; this numbering is separate from the
        // entry screen's tabs.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QStringList>("after"); // code=valid/printed
        QTest::addColumn<bool>("timed");
        QTest::newRow("endocrinology") << 0 << false << "EndResults" << "E" << QStringList{"A=1/0", "B=0/1"} << false;
        QTest::newRow("immunology") << 1 << false << "ImmResults" << "I" << QStringList{"A=1/0", "B=0/1"} << false;
        QTest::newRow("immunology, REALIMM") << 1 << true << "ImmResults" << "J" << QStringList{"A=1/0", "B=0/1"}
                                             << false;
        // Blood gas also validates the tests it is given: B goes from 0/1 to 1/0, where the other
        // departments leave an unvalidated row as it was.
        QTest::newRow("blood gas") << 2 << false << "BgaResults" << "Q" << QStringList{"A=1/0", "B=1/0"} << true;
    }
    void chemistryReprints()
    {
        QFETCH(int, index);
        QFETCH(bool, realImm);
        QFETCH(QString, table);
        QFETCH(QString, letter);
        QFETCH(QStringList, after);
        QFETCH(bool, timed);
        qv::REALIMM.setAll(realImm);
        addResult(table, 517, "A", 1, 1);
        addResult(table, 517, "B", 0, 1);

        // The blood gas re-print is given the tests its tab shows.
        const QStringList shown{"A", "B"};
        QCOMPARE(qv::QueueChemistryReprint(index, 517, Sources, "Lab 1", shown).letter, letter);
        QCOMPARE(tst_printqueue::marks(table, 517), after);
        QCOMPARE(summary(517), QStringList{letter + "//Lab 1"});
        // Only the blood gas re-print writes a time; the others leave pTime null in a new row.
        if (timed)
            QCOMPARE(tst_printqueue::queue(517)[0]["pTime"].toDateTime(), T1);
        else
            QVERIFY(tst_printqueue::queue(517)[0]["pTime"].isNull());

        // A second re-print reuses the row; without a time of its own it keeps the first one's.
        db::exec(0, "UPDATE PrintPending SET pTime = ? WHERE SampleID = 517", {T1});
        setTime(T2);
        qv::QueueChemistryReprint(index, 517, Sources, {}, shown);
        // The repeat names no printer, and that empties the column: unlike the time, the first
        // request's "Lab 1" is not kept.
        QCOMPARE(summary(517), QStringList{letter + "//"});
        QCOMPARE(tst_printqueue::queue(517)[0]["pTime"].toDateTime(), timed ? T2 : T1);
    }

    void unvalidatedReportAndPrintAll()
    {
        // The unvalidated report has its own letter, K. The second request reuses the row and
        // fills in the printer.
        qv::QueueUnvalidatedReport(518, Sources, {});
        qv::QueueUnvalidatedReport(518, Sources, "Lab 1");
        QCOMPARE(summary(518), QStringList{"K//Lab 1"});

        // The tab's step validates what it shows; a result no step validated
        // (one the tab could not show) is neither validated nor marked printed.
        addResult("CoagResults", 519, "PT", 0, 0);
        addResult("CoagResults", 519, "APTT", 0, 0);
        qv::QueueCoagPrintAll(519, Sources, {}, [] {
            // The step validates only one of the two tests. APTT ends as 1/1 because the print-all
            // marks what is valid after the step has run; PT stays 0/0.
            db::exec(0, "UPDATE CoagResults SET Valid = 1 WHERE SampleID = 519 AND Code = 'APTT'");
            return true;
        });
        QCOMPARE(tst_printqueue::marks("CoagResults", 519), (QStringList{"APTT=1/1", "PT=0/0"}));
        QCOMPARE(summary(519), QStringList{"D//"});
        QVERIFY(tst_printqueue::queue(519)[0]["pTime"].isNull());
    }

    // ---- the general request ----

    void reuseRules_data()
    {
        // The rule travels through the table as an int and is turned back into the enum in the
        // test.
        QTest::addColumn<int>("reuse");
        QTest::addColumn<QString>("first");  // action or Hyear of the first request
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("seconds");    // between the two requests
        QTest::addColumn<int>("rows");
        QTest::newRow("same action") << int(PrintReuse::PrintRowSameAction) << "SaveFinal" << "SaveFinal" << 0 << 1;
        QTest::newRow("other action") << int(PrintReuse::PrintRowSameAction) << "SaveTemp" << "SaveFinal" << 0 << 2;
        // Two requests without an action count as having the same one.
        QTest::newRow("no action twice") << int(PrintReuse::PrintRowSameAction) << "" << "" << 0 << 1;
        QTest::newRow("same second") << int(PrintReuse::PrintRowSameTime) << "2024" << "2024" << 0 << 1;
        // Under this rule the year must match as well as the time, so a different year in the same
        // second makes a second row.
        QTest::newRow("same second, other year") << int(PrintReuse::PrintRowSameTime) << "2023" << "2024" << 0 << 2;
        QTest::newRow("next second") << int(PrintReuse::PrintRowSameTime) << "2024" << "2024" << 1 << 2;
        QTest::newRow("new row") << int(PrintReuse::NewRow) << "" << "" << 0 << 2;
    }
    void reuseRules()
    {
        QFETCH(int, reuse);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, seconds);
        QFETCH(int, rows);
        const auto rule = PrintReuse(reuse);
        // Only the column that the rule compares gets the value; the reuse by action never sees a
        // year, and the reuse by time never sees an action.
        auto request = [&](const QString& value) {
            PrintRequest r;
            r.SampleID = 520;
            r.Department = rule == PrintReuse::PrintRowSameTime ? "P" : "N";
            r.Initiator = qv::UserName;
            if (rule == PrintReuse::PrintRowSameAction)
                r.PrintAction = value;
            if (rule == PrintReuse::PrintRowSameTime)
                r.Hyear = value;
            return r;
        };
        const auto a = qv::QueuePrintRequest(request(first), rule);
        QVERIFY(!a.reused);
        // The clock advances in milliseconds. With 0 seconds both requests carry the same time.
        qv::Clock::advance(seconds * 1000);
        const auto b = qv::QueuePrintRequest(request(second), rule);
        // One expected row means the second request must report a reuse, two that it must not, so
        // the reported flag is checked against the table.
        QCOMPARE(b.reused, rows == 1);
        QCOMPARE(tst_printqueue::queue(520).size(), rows);
    }

    void unsetColumnsKeepWhatTheRowHad()
    {
        // The first request fills the optional columns and the second leaves them unset. An unset
        // column must not be written, or the batch routine would wipe the printer and copies
        // chosen earlier.
        PrintRequest micro;
        micro.SampleID = 521;
        micro.Department = "N";
        micro.Initiator = "First User";
        micro.UsePrinter = "Lab 1";
        micro.NoOfCopies = 2;
        micro.FinalInterim = "F";
        micro.PrintAction = QString();
        qv::QueuePrintRequest(micro, PrintReuse::PrintRowSameAction);

        PrintRequest batch; // the batch routine's form: no printer, copies or action
        batch.SampleID = 521;
        batch.Department = "N";
        batch.Initiator = "Second User";
        batch.time = PrintTime::Keep;
        qv::QueuePrintRequest(batch, PrintReuse::PrintRow);

        const auto rows = tst_printqueue::queue(521);
        QCOMPARE(rows.size(), 1);
        // The one column both requests set takes the second value.
        QCOMPARE(rows[0]["Initiator"].toString(), QString("Second User"));
        QCOMPARE(rows[0]["UsePrinter"].toString(), QString("Lab 1"));
        QCOMPARE(rows[0]["NoOfCopies"].toInt(), 2);
        QCOMPARE(rows[0]["FinalInterim"].toString(), QString("F"));
        QCOMPARE(rows[0]["pTime"].toDateTime(), T1);
        // Neither request set this column, so it is null rather than empty text.
        QVERIFY(rows[0]["UseConnection"].isNull());
    }

    void malformedRequestsAreRefused()
    {
        // The request is changed one step at a time, so each call is wrong in a single respect: an
        // unknown letter, a lower-case letter, a fax rule without a number, a number under a print
        // rule, and sample number 0.
        PrintRequest r;
        r.SampleID = 522;
        r.Department = "A";
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueuePrintRequest(r, PrintReuse::PrintRow));
        r.Department = "b"; // letters are upper case
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueuePrintRequest(r, PrintReuse::PrintRow));
        r.Department = "B";
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueuePrintRequest(r, PrintReuse::SameFax));
        r.FaxNumber = "0123456";
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueuePrintRequest(r, PrintReuse::PrintRow));
        r.SampleID = 0;
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::QueuePrintRequest(r, PrintReuse::SameFax));
        // A refusal must come before anything is written.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
    }

    void largeSampleNumbers()
    {
        // The sum, 2177483647, is beyond a signed 32-bit integer; the LL suffixes make the
        // addition itself 64-bit.
        const qint64 stored = 2147483647LL + 30000000LL; // a number plus a department offset
        PrintRequest r;
        r.SampleID = stored;
        r.Department = "N";
        qv::QueuePrintRequest(r, PrintReuse::PrintRow);
        // The repeat has to find the first row by its number, so the value must survive both the
        // insert and the search. A cut-off number in either would show as a missing or second row.
        qv::QueuePrintRequest(r, PrintReuse::PrintRow);
        QCOMPARE(summary(stored), QStringList{"N//"});
    }
};

QV_TEST(TestPrintQueue)
#include "tst_printqueue.moc"
