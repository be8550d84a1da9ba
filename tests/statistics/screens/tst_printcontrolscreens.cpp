// The print-control screens, offscreen: the range print, the microbiology
// batch and the master buttons.
#include "../OutstandingFixture.h"
#include "db/StatementCount.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/MasterButtons.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "statistics/screens/frmBatchPrinting.h"
#include "statistics/screens/frmPrintOptions.h"
#include "statistics/screens/frmUpdatePrinted.h"
#include "support/OpenScreen.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <optional>

using namespace outstandingtest;

namespace tstprintcontrolscreens {

// Reads one number from database 0. QVariant::toInt() turns a value it cannot convert into 0, so
// an expected 0 says less than an expected count above it.
int count(const QString& sql)
{
    return db::scalar(0, sql).toInt();
}

// The order has to follow MasterButton, because tests use one number both as the index here and
// cast to that enum. Indexes 0 to 5 set results to printed, 6 to 9 remove requests. The index is
// not checked, and an enum value added without a button here would leave a null pointer at the
// end.
QPushButton* masterButton(qv::frmUpdatePrinted& f, int index)
{
    QPushButton* const buttons[qv::statistics::MasterButtonCount] = {
        f.bHaem, f.bBio, f.bCoag, f.bImm, f.cmdSetEndo, f.bBGA, f.bRemoveBioRequests, f.bRemoveCoagRequests,
        f.bRemoveImmRequests, f.cmdRemoveEndo};
    return buttons[index];
}

// Biochemistry results of today for the samples, valid and not printed.
void validToday(qint64 first, qint64 last)
{
    // Both ends are included: validToday(10, 12) writes samples 10, 11 and 12. The day is the
    // machine's own current date, as this class does not set the clock.
    for (qint64 id = first; id <= last; ++id)
        result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), QDate::currentDate().startOfDay(), 1, 0);
}

// Counts rows, not samples, so a report queued into two rows shows up as 2. The tests use B for
// biochemistry and N for microbiology.
int queued(const QString& letter)
{
    return db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE Department = ?", {letter}).toInt();
}

// A microbiology sample of today with its log row of a section.
void microSample(const QString& table, qint64 stored, const QString& section, int valid, bool withDemographics = true)
{
    // A table name cannot be a bound value, so it is put into the text; the sample number is
    // bound.
    db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID) VALUES (?)").arg(table), {stored});
    // Without a patient row the sample has no ward, which the batch test uses to see what is
    // queued for such a sample.
    if (withDemographics)
        patient(stored, on(QDate::currentDate(), 9), QStringLiteral("Micro Patient"), QStringLiteral("Ward M"));
    // Printed starts at 0, so a test that needs a report already printed has to update this row
    // afterwards.
    db::exec(0,
             "INSERT INTO PrintValidLog (SampleID, Department, Valid, Printed, ValidatedDateTime) "
             "VALUES (?, ?, ?, 0, ?)",
             {stored, section, valid, on(QDate::currentDate(), 10)});
}

} // namespace tstprintcontrolscreens

using namespace tstprintcontrolscreens;

class TestPrintControlScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // With recording on, a test reads what the boxes said from BoxHook and gives its answers
        // ahead with push().
        qv::BoxHook::setRecording(true);
    }
    void cleanup()
    {
        // Each screen is asked for only if it is still loaded: the test of the stop button ends
        // with its screen already closed.
        if (qv::Screen::isLoaded<qv::frmUpdatePrinted>())
            qv::Screen::instance<qv::frmUpdatePrinted>().unload();
        if (qv::Screen::isLoaded<qv::frmPrintOptions>())
            qv::Screen::instance<qv::frmPrintOptions>().unload();
        if (qv::Screen::isLoaded<qv::frmBatchPrinting>())
            qv::Screen::instance<qv::frmBatchPrinting>().unload();
        // Several tests raise this maximum to 5 or 10. urineWithoutItsMaximumIsRefused() depends
        // on finding it unset, whichever test ran before.
        qv::MAXSAMPLEURINEBATCHPRINTING.reset();
    }

    // ---- the range print

    // The arrows beside a number box step from the number it shows: the one
    // offered at opening or the one typed.
    void theRangeArrowsStepFromTheNumberShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("shown");
        // Samples 10 to 12 make the screen offer 10 as From, and one step up shows 11.
        QTest::newRow("the number offered at opening, one up") << "" << 1 << "11";
        // Going by the number typed, one step down from 40 gives 39. An arrow that still went by
        // the 10 offered at opening would show 9.
        QTest::newRow("a number typed, one down") << "40" << -1 << "39";
    }
    void theRangeArrowsStepFromTheNumberShown()
    {
        QFETCH(QString, typed);
        QFETCH(int, steps);
        QFETCH(QString, shown);
        validToday(10, 12);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        QCOMPARE(f.tfrom->text(), QStringLiteral("10"));
        if (!typed.isEmpty()) {
            // Selecting the text first makes the keys replace the 10 that is offered instead of
            // being added to it. Real key events are sent, so the box changes the way it does for
            // a user.
            f.tfrom->selectAll();
            QTest::keyClicks(f.tfrom, typed);
        }
        // The arrows are a widget of their own beside the text box, so this step shows whether
        // they pick up what the box holds.
        f.spnFrom->stepBy(steps);
        QCOMPARE(f.tfrom->text(), shown);
    }

    void openingOffersTodaysValidUnprintedBiochemistry()
    {
        validToday(10, 10);
        validToday(12, 12);
        // Sample 5 is already printed and sample 15 is not valid. Both lie outside 10 to 12, so
        // counting either by mistake would widen the range offered.
        result(QStringLiteral("BioResults"), 5, QStringLiteral("NA"), QDate::currentDate().startOfDay(), 1, 1);
        result(QStringLiteral("BioResults"), 15, QStringLiteral("NA"), QDate::currentDate().startOfDay(), 0, 0);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        // The range offered runs from the lowest to the highest sample that qualifies, and the gap
        // at 11 does not matter.
        QCOMPARE(f.tfrom->text(), QStringLiteral("10"));
        QCOMPARE(f.tto->text(), QStringLiteral("12"));
        QVERIFY(f.cmdStop->isHidden());
        QVERIFY(f.fraNumSample2Print->isHidden());
    }

    void theSizeOfARangeDecidesTheQuestion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // How many samples exist, numbered from 1. It differs from the width of the range in some
        // rows to show that samples are counted, not numbers.
        QTest::addColumn<int>("samples");
        QTest::addColumn<QStringList>("boxes"); // what the user is told, in turn
        QTest::addColumn<int>("queued");
        // The rows show 15 samples passing without a question and 30 asking, but do not fix the
        // number between them where the question begins.
        QTest::newRow("15 samples queue without a question") << 1 << 15 << 15 << QStringList{"15 reports queued."} << 15;
        QTest::newRow("30 samples ask; No queues nothing")
            << 1 << 30 << 30 << QStringList{"You requested to print 30 reports.\nAre you sure?"} << 0;
        // All 55 samples lie within 1 to 60 and exceed the maximum of 50, so the run is refused
        // outright and no question is put.
        QTest::newRow("60 numbers holding 55 samples are refused")
            << 1 << 60 << 55 << QStringList{"Too many to print (55) reports.\nMaximum 50"} << 0;
        QTest::newRow("60 numbers holding 40 samples ask for the samples")
            << 1 << 60 << 40 << QStringList{"You requested to print 40 reports.\nAre you sure?"} << 0;
        // Thirty samples would ask, but only 10 of these 30 numbers hold one, so they are queued
        // straight away.
        QTest::newRow("30 numbers holding 10 samples queue them without a question")
            << 1 << 30 << 10 << QStringList{"10 reports queued."} << 10;
        QTest::newRow("a reversed range is swapped") << 15 << 1 << 15 << QStringList{"15 reports queued."} << 15;
    }
    void theSizeOfARangeDecidesTheQuestion()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, samples);
        QFETCH(QStringList, boxes);
        QFETCH(int, queued);
        validToday(1, samples);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.tfrom->setText(QString::number(from));
        f.tto->setText(QString::number(to));
        // Boxes shown while the screen was opening are left out of the comparison by starting from
        // this position.
        const qsizetype before = qv::BoxHook::shown().size();
        // Answers the question with No in the rows that ask. The other rows leave it unused.
        qv::BoxHook::push(qv::vbNo);
        f.cmdPrint->click();
        QCOMPARE(qv::BoxHook::texts().mid(before), boxes);
        // Drops an answer that was not used, so it cannot reply to a later box.
        qv::BoxHook::reset();
        // The name is written in full because the local variable made by QFETCH hides the helper
        // function of the same name.
        QCOMPARE(tstprintcontrolscreens::queued(QStringLiteral("B")), queued);
        // The boxes show the range in rising order after the run: 15 to 1 typed becomes 1 to 15.
        QCOMPARE(f.tfrom->text(), QString::number(std::min(from, to)));
        QCOMPARE(f.tto->text(), QString::number(std::max(from, to)));
        QVERIFY(!f.printing());
        QVERIFY(f.cmdPrint->isVisible());
    }

    // Only what qualifies is counted and queued; the rest is named at the end.
    void aRunSaysWhatItQueuedAndWhatItPassedOver_data()
    {
        // The index into the option buttons v: 0 takes valid and unprinted, 1 takes valid, 2 takes
        // all.
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("summary");
        // Sample 5's first result is printed, a later one valid and unprinted;
        // sample 6's first is unvalidated, a later one valid: each is judged by
        // all its results, as the list that offered the range judges it.
        QTest::newRow("valid, not printed")
            << 0 << "3 reports queued.\nSkipped, not valid or already printed: 2, 3, 4";
        // Sample 2 now qualifies although it is printed, so 1, 2, 5 and 6 are queued. Sample 3 has
        // a null Valid and counts as not valid, just as 4 does.
        QTest::newRow("valid: an empty Valid is not valid") << 1 << "4 reports queued.\nSkipped, not valid: 3, 4";
        // All six samples are queued. Nothing is skipped, so the summary has no second line.
        QTest::newRow("all") << 2 << "6 reports queued.";
    }
    void aRunSaysWhatItQueuedAndWhatItPassedOver()
    {
        QFETCH(int, selection);
        QFETCH(QString, summary);
        const QDateTime today = QDate::currentDate().startOfDay();
        result(QStringLiteral("BioResults"), 1, QStringLiteral("NA"), today, 1, 0);
        result(QStringLiteral("BioResults"), 2, QStringLiteral("NA"), today, 1, 1);
        // An empty QVariant stores a null Valid, as distinct from the 0 of sample 4.
        result(QStringLiteral("BioResults"), 3, QStringLiteral("NA"), today, QVariant(), 0);
        result(QStringLiteral("BioResults"), 4, QStringLiteral("NA"), today, 0, 0);
        // The printed result of sample 5 is an hour earlier than its unprinted one, so judging the
        // sample by its first result alone would pass it over.
        result(QStringLiteral("BioResults"), 5, QStringLiteral("K"), today.addSecs(3600), 1, 1);
        result(QStringLiteral("BioResults"), 5, QStringLiteral("NA"), today.addSecs(7200), 1, 0);
        result(QStringLiteral("BioResults"), 6, QStringLiteral("K"), today.addSecs(3600), 0, 0);
        result(QStringLiteral("BioResults"), 6, QStringLiteral("NA"), today.addSecs(7200), 1, 0);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.v[selection]->click();
        f.tfrom->setText(QStringLiteral("1"));
        // The range goes on to 9, but 7, 8 and 9 hold no results. The summary names only samples
        // that exist and were passed over, so they do not appear in it.
        f.tto->setText(QStringLiteral("9"));
        f.cmdPrint->click();
        QCOMPARE(qv::BoxHook::last().text, summary);
    }

    void aTypedRangeMustBeNumbers_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("letters in From") << "abc" << "5";
        QTest::newRow("an empty To") << "1" << "";
        QTest::newRow("a negative number") << "-3" << "5";
        QTest::newRow("a decimal") << "1.5" << "5";
    }
    void aTypedRangeMustBeNumbers()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Samples 0 to 5 exist so that a lenient reading would be noticed: letters taken as 0
        // would give the range 0 to 5 and queue reports, and the check for an empty queue would
        // fail.
        validToday(0, 5);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.tfrom->setText(from);
        f.tto->setText(to);
        f.cmdPrint->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("From and To must be sample numbers."));
        QCOMPARE(queued(QStringLiteral("B")), 0);
        QVERIFY(!f.printing());
    }

    // A wide range is read in one statement, not one per number.
    void aWideRangeIsReadAtOnce()
    {
        // Fifty samples spread from 4000 to 200000. Fifty is the largest number that is still
        // allowed, so the run asks its question and is not refused.
        for (qint64 id = 1; id <= 50; ++id)
            result(QStringLiteral("BioResults"), id * 4000, QStringLiteral("NA"), QDate::currentDate().startOfDay(), 1,
                   0);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.tfrom->setText(QStringLiteral("1"));
        f.tto->setText(QStringLiteral("200000"));
        qv::BoxHook::push(qv::vbYes);
        const qint64 before = db::statementCount().statements;
        // Counting begins after the screen has opened, so the figure covers the press alone.
        db::countStatements(true);
        f.cmdPrint->click();
        db::countStatements(false);
        const qint64 sent = db::statementCount().statements - before;
        QCOMPARE(qv::BoxHook::texts().first(), QStringLiteral("You requested to print 50 reports.\nAre you sure?"));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("50 reports queued."));
        QCOMPARE(queued(QStringLiteral("B")), 50);
        // A few statements for each queued report and one read of the range,
        // however many numbers the range spans.
        QVERIFY2(sent < 1000, qPrintable(QString::number(sent)));
    }

    void allQueuesAgainWithoutValidating()
    {
        const QDateTime today = QDate::currentDate().startOfDay();
        // Sample 7 has one result that is neither valid nor printed and one that is both, so each
        // flag can be followed separately.
        result(QStringLiteral("BioResults"), 7, QStringLiteral("NA"), today, 0, 0);
        result(QStringLiteral("BioResults"), 7, QStringLiteral("K"), today.addSecs(60), 1, 1);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.v[2]->click();
        f.tfrom->setText(QStringLiteral("7"));
        f.tto->setText(QStringLiteral("7"));
        f.cmdPrint->click();
        f.cmdPrint->click(); // queued twice: one row
        // The second run finds the row of the first still pending and does not add another.
        QCOMPARE(queued(QStringLiteral("B")), 1);
        QCOMPARE(db::scalar(0, "SELECT Valid FROM BioResults WHERE Code = 'NA'").toInt(), 0);
        // Queuing under All puts the printed result back to unprinted, while Valid keeps its value
        // in both results.
        QCOMPARE(db::scalar(0, "SELECT Printed FROM BioResults WHERE Code = 'K'").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT Valid FROM BioResults WHERE Code = 'K'").toInt(), 1);
    }

    void stopEndsTheRunAndThenTheScreenCloses()
    {
        validToday(1, 10);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        QCOMPARE(f.tto->text(), QStringLiteral("10"));
        // The signal comes in the middle of the run with the number queued so far, which lets the
        // test act while the click on cmdPrint has not yet returned. A QVERIFY that fails in here
        // leaves only the lambda, not the test, but still marks the test as failed.
        connect(&f, &qv::frmPrintOptions::sampleQueued, &f, [&f](int count) {
            QVERIFY(f.cmdStop->isVisible());
            // unload() is refused as long as the run goes on, but the request is remembered: the
            // screen has closed by the end of the test without being asked again.
            QVERIFY(!f.unload()); // Exit waits for the run
            // Stopping at the third report leaves 3 of the 10 queued, and the message reports the
            // other 7.
            if (count == 3)
                f.cmdStop->click();
        });
        f.cmdPrint->click();
        QCOMPARE(queued(QStringLiteral("B")), 3);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Stopped: 3 reports queued. 7 not queued."));
        // The screen is gone by this point, so the check asks isLoaded() and does not go through
        // f.
        QVERIFY(!qv::Screen::isLoaded<qv::frmPrintOptions>());
    }

    // A run that fails (the print queue taken away, a sample's report
    // refused) stops at that sample: the reports queued before it stay
    // queued, the user is told in one sentence how far it went, and the
    // screen is idle again with the range still typed.
    void aRangeRunThatFailsSaysHowFarItWent_data()
    {
        QTest::addColumn<QString>("failure"); // "away": the queue renamed before the run; else the sample refused
        QTest::addColumn<int>("queuedNow");
        QTest::addColumn<QString>("told");
        // When the very first sample fails, the sentence says that no reports were queued and
        // gives no count of the rest.
        QTest::newRow("the print queue taken away before the run")
            << "away" << 0 << "Sample 1 could not be queued, so printing stopped: no reports were queued.";
        // The sample that fails is counted among those not queued: with 5 samples and the second
        // refused, 1 was queued and 2, 3, 4 and 5 were not. The wording also follows singular and
        // plural.
        QTest::newRow("the second sample refused")
            << "2" << 1 << "Sample 2 could not be queued, so printing stopped: 1 report was queued and 4 were not.";
        QTest::newRow("the last sample refused")
            << "5" << 4 << "Sample 5 could not be queued, so printing stopped: 4 reports were queued and 1 was not.";
    }
    void aRangeRunThatFailsSaysHowFarItWent()
    {
        QFETCH(QString, failure);
        QFETCH(int, queuedNow);
        QFETCH(QString, told);
        validToday(1, 5);
        // Opened while the queue is still in place, so only the run itself meets the failure.
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.tfrom->setText(QStringLiteral("1"));
        f.tto->setText(QStringLiteral("5"));
        {
            // The optional lets one branch create the refusal and still keeps it in force until
            // the block ends. It is lifted before the checks below.
            std::optional<RefuseWrites> refuse;
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE PrintPending RENAME TO PrintPendingAway"));
            else
                refuse.emplace(QStringLiteral("PrintPending"), QStringLiteral("INSERT"),
                               QStringLiteral("new.SampleID = %1").arg(failure));
            f.cmdPrint->click();
            // The table gets its name back before the checks, since those count its rows.
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE PrintPendingAway RENAME TO PrintPending"));
        }
        // Exactly one box: five samples are too few to ask about, and the failure is not followed
        // by the usual summary.
        QCOMPARE(qv::BoxHook::texts(), QStringList{told});
        QCOMPARE(queued(QStringLiteral("B")), queuedNow);
        // Counts without a department as well, so a row queued under another letter would be
        // noticed.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), queuedNow);
        QVERIFY(qv::Screen::isLoaded<qv::frmPrintOptions>());
        // The run is over although it failed: printing() is false, Print and Cancel are back and
        // Stop is hidden, so the user can try again at once.
        QVERIFY(!f.printing());
        QVERIFY(!f.cmdPrint->isHidden());
        QVERIFY(!f.cmdCancel->isHidden());
        QVERIFY(f.cmdStop->isHidden());
        QCOMPARE(f.tfrom->text() + "-" + f.tto->text(), QStringLiteral("1-5"));
    }

    void urineWithoutItsMaximumIsRefused()
    {
        microSample(QStringLiteral("Urine"), 31, QStringLiteral("D"), 1);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        // The tests use index 5 of optDept for urine and 6 for faeces.
        f.optDept[5]->click();
        QVERIFY(!f.v[1]->isEnabled());
        f.cmdGet->click();
        QCOMPARE(f.tfrom->text(), QStringLiteral("31"));
        QCOMPARE(f.lblNum2Print->text(), QStringLiteral("Number of samples to print: 1"));
        QVERIFY(f.fraNumSample2Print->isVisible());
        f.cmdPrint->click();
        // While the maximum is unset it works as 0, so even one sample is too many.
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Too many to print (1) reports.\nMaximum 0"));
        QCOMPARE(queued(QStringLiteral("N")), 0);
        // The screen stays open while the maximum changes, and the next press goes by the new
        // value. The limit is therefore read at each print and not kept from opening.
        qv::MAXSAMPLEURINEBATCHPRINTING.setAll(5);
        f.cmdPrint->click();
        QCOMPARE(queued(QStringLiteral("N")), 1);
    }

    void aFaecesNumberWithoutAValidSectionIsPassedOver()
    {
        // The urine maximum is left unset here and the faeces report is still queued, so that
        // limit does not apply to faeces.
        microSample(QStringLiteral("Faeces"), 41, QStringLiteral("F"), 1);
        microSample(QStringLiteral("Faeces"), 42, QStringLiteral("F"), 0);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        f.optDept[6]->click();
        f.tfrom->setText(QStringLiteral("41"));
        f.tto->setText(QStringLiteral("42"));
        f.cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending WHERE Department = 'N'").toLongLong(), 41);
        QCOMPARE(queued(QStringLiteral("N")), 1);
        // Sample 42 exists, but its only section is not valid, so it is named as skipped and not
        // left out without a word.
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("1 report queued.\nSkipped, no valid, unprinted report: 42"));
    }

    // A report held for the consultant is never printed from a range or a
    // batch, and the consultant's pending render is left as it was; a plain
    // pending print row is reused.
    void aReportHeldForTheConsultantIsSkipped_data()
    {
        QTest::addColumn<QString>("run"); // "urine", "faeces" or "batch"
        QTest::newRow("a range of urine run days") << "urine";
        QTest::newRow("a range of faeces numbers") << "faeces";
        QTest::newRow("the batch of ticked urines") << "batch";
    }
    void aReportHeldForTheConsultantIsSkipped()
    {
        QFETCH(QString, run);
        qvtest::logOnTester();
        const bool faeces = run == "faeces";
        const QString table = faeces ? QStringLiteral("Faeces") : QStringLiteral("Urine");
        // The range print of urine is tested with section D and the batch with section U.
        const QString section = faeces ? QStringLiteral("F") : run == "batch" ? QStringLiteral("U") : QStringLiteral("D");
        for (qint64 id : {61, 62, 63})
            microSample(table, id, section, 1);
        // For the batch each sample also gets a row in UrineRequests, as in the other batch tests.
        if (run == "batch")
            for (qint64 id : {61, 62, 63})
                db::exec(0, "INSERT INTO UrineRequests (SampleID) VALUES (?)", {id});
        // 62 waits for the consultant, its render still pending; 63 has a plain print row pending.
        db::exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (62, 'Micro', 0)");
        // Sample 63 is on the consultant's list as well, but with Status 1, which does not hold it
        // back. Status 0 does, as for 62.
        db::exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (63, 'Micro', 1)");
        // Sample 61 has a render pending but is not on the list, so a pending render alone must
        // not stop its report from being queued.
        db::exec(0,
                 "INSERT INTO PrintPending (SampleID, Department, Initiator, PrintAction, FinalInterim) "
                 "VALUES (62, 'N', 'Consultant', 'SaveTemp', 'I'), (61, 'N', 'Consultant', 'SaveTemp', 'I'), "
                 "(63, 'N', 'Office', NULL, 'F')");
        qv::MAXSAMPLEURINEBATCHPRINTING.setAll(10);
        if (run == "batch") {
            auto& f = qvtest::openScreen<qv::frmBatchPrinting>();
            f.cmdPrint[0]->click();
        } else {
            auto& f = qvtest::openScreen<qv::frmPrintOptions>();
            f.optDept[faeces ? 6 : 5]->click();
            f.tfrom->setText(QStringLiteral("61"));
            f.tto->setText(QStringLiteral("63"));
            f.cmdPrint->click();
        }
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("2 reports queued.\nSkipped, still with the consultant: 62"));
        // Both renders stand as they were; 61 gets a print row of its own, 63's is reused.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE PrintAction = 'SaveTemp' AND Initiator = 'Consultant' "
                       "AND FinalInterim = 'I'"),
                 2);
        // The single row of 62 is the render inserted above: skipping the sample neither adds a
        // row nor removes one.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 62"), 1);
        // A render row is no substitute for a print row, so 61 gets a second row whose PrintAction
        // is null.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 61 AND PrintAction IS NULL"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 63"), 1);
        // The row of 63 is taken over and not left untouched: its Initiator changes from Office to
        // the user who printed.
        QCOMPARE(db::scalar(0, "SELECT Initiator FROM PrintPending WHERE SampleID = 63").toString(), qv::UserName);
    }

    // The consultant's hold is looked at as each report is queued: a urine
    // sent to the consultant while the run goes on is not queued.
    void aReportSentToTheConsultantDuringTheRunIsNotQueued()
    {
        qvtest::logOnTester();
        for (qint64 id : {61, 62, 63})
            microSample(QStringLiteral("Urine"), id, QStringLiteral("D"), 1);
        qv::MAXSAMPLEURINEBATCHPRINTING.setAll(10);
        auto& f = qvtest::openScreen<qv::frmPrintOptions>();
        // The hold on 62 is inserted as soon as 61 is queued, after the range has been read and
        // before 62 has its turn. A run that looked at the holds once at the start would still
        // queue it.
        connect(&f, &qv::frmPrintOptions::sampleQueued, &f, [](int count) {
            if (count == 1)
                db::exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (62, 'Micro', 0)");
        });
        f.optDept[5]->click();
        f.tfrom->setText(QStringLiteral("61"));
        f.tto->setText(QStringLiteral("63"));
        f.cmdPrint->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("2 reports queued.\nSkipped, still with the consultant: 62"));
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 62"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID IN (61, 63)"), 2);
    }

    // ---- the microbiology batch

    void theBatchQueuesItsTickedSamplesOnce()
    {
        qvtest::logOnTester();
        microSample(QStringLiteral("Urine"), 51, QStringLiteral("U"), 1, false);
        microSample(QStringLiteral("Urine"), 52, QStringLiteral("U"), 1);
        // Sample 52 is valid but already printed, so it is listed with a cross, while 53, which is
        // not valid, is not listed at all.
        db::exec(0, "UPDATE PrintValidLog SET Printed = 1 WHERE SampleID = 52");
        microSample(QStringLiteral("Urine"), 53, QStringLiteral("U"), 0);
        for (qint64 id : {51, 52, 53})
            db::exec(0, "INSERT INTO UrineRequests (SampleID) VALUES (?)", {id});
        // A fax of sample 51 is already waiting. It must not be taken for the print row and
        // reused.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, FaxNumber) VALUES (51, 'N', '0123456')");

        auto& f = qvtest::openScreen<qv::frmBatchPrinting>();
        qv::FlexGrid* g = f.grdBatchPrint[0];
        // One heading row and two samples, 51 in row 1 and 52 in row 2.
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("51"));
        QCOMPARE(g->cellPicture(1, 1), qv::GridPicture::SquareTick);
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareCross);
        // A click on the mark turns it over; a click on the number does not.
        g->clickCell(2, 1);
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareTick);
        g->clickCell(1, 0);
        QCOMPARE(g->cellPicture(1, 1), qv::GridPicture::SquareTick);
        // Two minutes of leeway, so that a small difference in the time stored does not fail the
        // check.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
        f.cmdPrint[0]->click();
        // The second press finds the rows of the first and reuses them, so two samples still make
        // two rows.
        f.cmdPrint[0]->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE Department = 'N' AND FaxNumber IS NULL").toInt(),
                 2);
        const db::Row row =
            db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = 51 AND FaxNumber IS NULL").value(0);
        // Sample 51 was made without a patient row, so there is no ward to queue, and the report
        // is queued all the same. Sample 52 shows its ward further down.
        QCOMPARE(row[QStringLiteral("Ward")].toString(), QString());
        QCOMPARE(row[QStringLiteral("Initiator")].toString(), qv::UserName);
        QVERIFY(row[QStringLiteral("pTime")].toDateTime() >= before);
        QCOMPARE(db::scalar(0, "SELECT Ward FROM PrintPending WHERE SampleID = 52").toString(), QStringLiteral("Ward M"));
        // The fax of sample 51 is left as it was.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE FaxNumber = '0123456' AND Initiator IS NULL")
                     .toInt(),
                 1);
    }

    // The batch stops at a sample whose report cannot be queued: those before
    // it stay queued and the user is told how far it went.
    void theBatchStopsAtASampleThatCannotBeQueued()
    {
        qvtest::logOnTester();
        for (qint64 id : {51, 52, 53}) {
            microSample(QStringLiteral("Urine"), id, QStringLiteral("U"), 1);
            db::exec(0, "INSERT INTO UrineRequests (SampleID) VALUES (?)", {id});
        }
        auto& f = qvtest::openScreen<qv::frmBatchPrinting>();
        // One heading row and three samples.
        QCOMPARE(f.grdBatchPrint[0]->rows(), 4);
        {
            // The refusal lasts only for this block, and it concerns inserts for sample 52 alone.
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"), QStringLiteral("new.SampleID = 52"));
            f.cmdPrint[0]->click();
        }
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{"Sample 52 could not be queued, so printing stopped: 1 report was queued and 2 were not."});
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 51"), 1);
        // With the check before it, this shows that 51 has the only row: 53 is not tried after 52
        // has failed.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), 1);
    }

    // A sample crossed out stays crossed when the screen is activated again
    // (a box closing over it): the next Print leaves it out. Search lists
    // the marks afresh.
    void aCrossStaysWhenTheScreenIsActivatedAgain()
    {
        qvtest::logOnTester();
        microSample(QStringLiteral("Urine"), 51, QStringLiteral("U"), 1, false);
        microSample(QStringLiteral("Urine"), 53, QStringLiteral("U"), 1, false);
        for (qint64 id : {51, 53})
            db::exec(0, "INSERT INTO UrineRequests (SampleID) VALUES (?)", {id});
        auto& f = qvtest::openScreen<qv::frmBatchPrinting>();
        qv::FlexGrid* g = f.grdBatchPrint[0];
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareTick);
        g->clickCell(2, 1);
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareCross);
        // Stands in for a box that opens over the screen and closes again. If activating filled
        // the list anew, the cross would be lost and 53 would be printed against the user's
        // choice.
        f.deactivate();
        f.activate();
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareCross);
        f.cmdPrint[0]->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = 53").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = 51").toInt(), 1);
        // Search builds the list again from the database, where nothing records the cross, so 53
        // is ticked once more.
        f.bsearch->click();
        QCOMPARE(g->cellPicture(2, 1), qv::GridPicture::SquareTick);
    }

    void eachMasterButtonAsksThenClosesOutItsTable_data()
    {
        // The same number picks the widget through masterButton() and the action through the enum,
        // so the rows follow that order.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        // A query for the rows the button still has to deal with. COALESCE counts a null Printed
        // as not printed, so the button has to set those too.
        QTest::addColumn<QString>("left");
        QTest::newRow("haematology printed") << 0 << "Set All Haematology Status to  Printed"
                                             << "SELECT COUNT(*) FROM HaemResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("biochemistry printed") << 1 << "Set All Biochemistry Status to  Printed"
                                              << "SELECT COUNT(*) FROM BioResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("coagulation printed") << 2 << "Set All Coagulation Status to  Printed"
                                             << "SELECT COUNT(*) FROM CoagResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("immunology printed") << 3 << "Set All Immunology Status to  Printed"
                                            << "SELECT COUNT(*) FROM ImmResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("endocrinology printed") << 4 << "Set All Endocrinology Status to  Printed"
                                               << "SELECT COUNT(*) FROM EndResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("blood gas printed") << 5 << "Set All Blood Gas Status to  Printed"
                                           << "SELECT COUNT(*) FROM BgaResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("biochemistry requests") << 6 << "Remove All Biochemistry Requests"
                                               << "SELECT COUNT(*) FROM BioRequests";
        QTest::newRow("coagulation requests") << 7 << "Remove All Coagulation Requests"
                                              << "SELECT COUNT(*) FROM CoagRequests";
        QTest::newRow("immunology requests") << 8 << "Remove All Immunology Requests"
                                             << "SELECT COUNT(*) FROM ImmRequests";
        QTest::newRow("endocrinology requests") << 9 << "Remove All Endocrinology Requests"
                                                << "SELECT COUNT(*) FROM EndRequests";
    }
    void eachMasterButtonAsksThenClosesOutItsTable()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QString, left);
        // A fixed day and not the current one: the buttons take in the whole table, whatever the
        // date of its rows.
        const QDateTime run = on(QDate(2026, 3, 10), 9);
        // Three results in each table: unprinted, null and already printed. Two are left for the
        // button to set, and one counts as printed from the start.
        for (const char* t : {"BioResults", "CoagResults", "ImmResults", "EndResults", "BgaResults"}) {
            result(QLatin1String(t), 1, QStringLiteral("NA"), run, 0, 0);
            result(QLatin1String(t), 2, QStringLiteral("NA"), run, 1, QVariant());
            result(QLatin1String(t), 3, QStringLiteral("NA"), run, 1, 1);
        }
        // Neither haematology row is printed at the start, unlike the other result tables, which
        // matters for the sums further down.
        db::exec(0, "INSERT INTO HaemResults (SampleID, Printed) VALUES (1, 0)");
        db::exec(0, "INSERT INTO HaemResults (SampleID, Printed) VALUES (2, NULL)");
        for (const char* t : {"BioRequests", "CoagRequests", "ImmRequests", "EndRequests"}) {
            request(QLatin1String(t), 1, QStringLiteral("NA"), 0);
            request(QLatin1String(t), 1, QStringLiteral("K"), 2);
        }
        const int before = count(left);
        // Without rows to begin with, the check for 0 after Yes would pass even if the button did
        // nothing.
        QVERIFY(before > 0);

        auto& f = qvtest::openScreen<qv::frmUpdatePrinted>();
        QPushButton* b = masterButton(f, button);
        QCOMPARE(b->text(), caption);
        qv::BoxHook::push(qv::vbNo);
        b->click();
        QCOMPARE(qv::BoxHook::last().text, caption + QStringLiteral("?"));
        // Answering No leaves the table exactly as it was.
        QCOMPARE(count(left), before);

        qv::BoxHook::push(qv::vbYes);
        b->click();
        QCOMPARE(count(left), 0);
        // The other departments are left as they were.
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests") + count("SELECT COUNT(*) FROM CoagRequests") +
                     count("SELECT COUNT(*) FROM ImmRequests") + count("SELECT COUNT(*) FROM EndRequests"),
                 button >= 6 ? 6 : 8);
        // Five tables start with one printed row each, which makes 5. A printing button sets the
        // two open rows of its own table, giving 7, and a removing button leaves the 5 alone.
        QCOMPARE(count("SELECT COUNT(*) FROM BioResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM CoagResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM ImmResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM EndResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM BgaResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM HaemResults WHERE Printed = 1"),
                 button < 6 ? 7 : 5);
        // A second time finds nothing left to change.
        QCOMPARE(qv::statistics::RunMasterButton(qv::statistics::MasterButton(button)), 0);
    }

    // A Yes followed by silence reads as done: a button whose statement
    // fails says so, and the department is left as it was.
    void aMasterButtonThatFailsSaysSo_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("table");
        QTest::newRow("printed flags not set") << 0 << "HaemResults";
        QTest::newRow("requests not removed") << 6 << "BioRequests";
    }
    void aMasterButtonThatFailsSaysSo()
    {
        QFETCH(int, button);
        QFETCH(QString, table);
        db::exec(0, "INSERT INTO HaemResults (SampleID, Printed) VALUES (1, 0)");
        request(QStringLiteral("BioRequests"), 1, QStringLiteral("NA"), 0);
        // Opened before the table is taken away, so the failure comes from the button's own
        // statement.
        auto& f = qvtest::openScreen<qv::frmUpdatePrinted>();
        // arg() replaces both places marked %1, so one argument gives the old name and the new
        // one.
        db::exec(0, QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
        qv::BoxHook::push(qv::vbYes);
        masterButton(f, button)->click();
        // Renamed back before the checks, which count the rows of this same table.
        db::exec(0, QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        const QString caption = qv::statistics::MasterButtonCaption(qv::statistics::MasterButton(button));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(caption));
        // Both tables are checked in both rows: the one whose statement failed and the one the
        // button has nothing to do with.
        QCOMPARE(count("SELECT COUNT(*) FROM HaemResults WHERE Printed = 0"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests"), 1);
    }
};

QV_TEST(TestPrintControlScreens)
#include "tst_printcontrolscreens.moc"
