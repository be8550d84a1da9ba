// The batch log-in screens as a user works them: typed ranges, their checks
// and questions, the request boxes, and saves that go through whole or not.
#include "UrineBatchFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/frmBatchLogInFaeces.h"
#include "microbatch/screens/frmBatchLogInUrine.h"
#include "support/OpenScreen.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

using namespace qv;
using namespace urinebatchtest;

namespace tst_batchlogin {

// Both log-in screens name their range boxes alike, so one template serves either. The text goes
// in as key presses, so the boxes react as they would to a user. Clearing first keeps old text
// from running into the new number, and an empty string sends no keys, which leaves that box
// blank.
template <class T>
void typeRange(T& f, const QString& start, const QString& stop)
{
    f.txtFromNumber->clear();
    QTest::keyClicks(f.txtFromNumber, start);
    f.txtToNumber->clear();
    QTest::keyClicks(f.txtToNumber, stop);
}

// The class holds no state of its own: what one step passes to the next lives in the open screen,
// the database and the BoxHook queue. QtTest calls init and cleanup round each data row as well as
// round each plain test.
class TestBatchLogIn : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Many tests compare the row count of a whole table with an exact number, so rows left by
        // an earlier test would break them. The log-on gives the name "Tester" that later checks
        // expect in UserName.
        qvtest::clean();
        useOffset();
        qvtest::logOnTester();
    }
    void cleanup()
    {
        // A failed QCOMPARE or QVERIFY returns from the test at once, so closing the screen
        // belongs here and not at the end of the tests. A screen the test has already closed is
        // skipped.
        if (Screen::isLoaded<frmBatchLogInUrine>()) {
            // The answer must be queued before unload, because a screen with unsaved entries asks
            // its question during that call. No is the answer that writes nothing; Yes would log
            // the range in.
            BoxHook::push(vbNo);
            Screen::instance<frmBatchLogInUrine>().unload();
        }
        if (Screen::isLoaded<frmBatchLogInFaeces>()) {
            BoxHook::push(vbNo);
            Screen::instance<frmBatchLogInFaeces>().unload();
        }
    }

    void theUrineRangeIsCheckedAndAskedAbout_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        // An answer of 0 means that none is queued for the row. The shown column is the full list
        // of box texts in order, and written is the row count expected in both tables.
        QTest::addColumn<long>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("written");
        QTest::newRow("one number, no question, and said")
            << "1000" << "1000" << 0L << QStringList{"Number 1000 logged in."} << 1;
        // Both ends count: 1020 - 1000 + 1 = 21. The question comes before the write and the
        // report after it, so Yes gives two texts and No only the first.
        QTest::newRow("21 numbers are asked about and said")
            << "1000" << "1020" << vbYes << QStringList{"Save 21 Numbers?", "21 Numbers logged in, 1000 to 1020."}
            << 21;
        QTest::newRow("No to the question writes nothing")
            << "1000" << "1020" << vbNo << QStringList{"Save 21 Numbers?"} << 0;
        // 151 - 1 + 1 = 151 is one over the limit. The refusal is the only text, so the save
        // question must not come before it.
        QTest::newRow("151 numbers are too many") << "1" << "151" << 0L << QStringList{"Only 150 numbers per batch!"}
                                                  << 0;
        QTest::newRow("a start typed as letters") << "abc" << "5" << 0L << QStringList{"Invalid Start Number"} << 0;
        QTest::newRow("stop below start")
            << "9" << "3" << 0L << QStringList{"Stop Number must be greater than Start Number"} << 0;
        // Nothing is typed into the stop box, and an empty stop gets its own message, not the one
        // for a stop below the start.
        QTest::newRow("no stop") << "9" << "" << 0L << QStringList{"Enter Stop Number"} << 0;
    }
    void theUrineRangeIsCheckedAndAskedAbout()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(long, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, written);
        auto& f = qvtest::openScreen<frmBatchLogInUrine>();
        QCOMPARE(f.windowTitle(), QString("Quorvane - Urine Batch Sample Log In"));
        // One test has to be ticked, or the rows with a good range would end in "No tests
        // requested!" and write nothing.
        f.chkUrine[0]->click();
        typeRange(f, start, stop);
        // The box opens inside the click on Save, so its answer has to be waiting before the
        // click.
        if (answer != 0)
            BoxHook::push(answer);
        f.cmdSave->click();
        // Comparing the whole list also fails the test on an extra box or a changed order, not
        // just on a missing text.
        QCOMPARE(BoxHook::texts(), shown);
        QCOMPARE(count("UrineRequests"), qint64(written));
        QCOMPARE(count("MicroSiteDetails"), qint64(written));
        // Save goes out only when something was written. After a refusal or a No it stays enabled,
        // so the user can correct the range and try again.
        QCOMPARE(f.cmdSave->isEnabled(), written == 0);
    }

    void noTestTickedIsRefusedAfterTheRangeChecks()
    {
        auto& f = qvtest::openScreen<frmBatchLogInUrine>();
        // The range 1 to 2 passes the range checks, so the missing test is the only thing left to
        // refuse.
        typeRange(f, "1", "2");
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts(), QStringList{"No tests requested!"});
        QCOMPARE(count("UrineRequests"), qint64(0));
    }

    void loggingInAgainReplacesTheRequestsAndKeepsTheResults()
    {
        addRequest(40);
        // RedSub is set beforehand and its box is left unticked below. The save must turn it back
        // to 0, which shows that old requests are replaced and not merged with the new ones.
        db::exec(0, "UPDATE UrineRequests SET RedSub = 1 WHERE SampleID = ?", {40 + Offset});
        addUrine(40, "WCC", "10|0|16777215");
        addUrine(40, "Pregnancy", "Negative");
        auto& f = qvtest::openScreen<frmBatchLogInUrine>();
        // This choice is what ends up as the site details "SPA" checked below.
        f.optU[3]->click();
        f.chkUrine[1]->click();
        // Number 40 already has requests and results while 41 is new, so one save covers both the
        // replacing and the first writing of a sample.
        typeRange(f, "40", "41");
        f.cmdSave->click();
        // The three flags are joined in the order CS, Pregnancy, RedSub. Only box 1 was ticked, so
        // "010" means Pregnancy is requested and the earlier RedSub is gone.
        QCOMPARE(request(40, "CS") + request(40, "Pregnancy") + request(40, "RedSub"), QString("010"));
        QCOMPARE(urine(40, "WCC"), QString("10|0|16777215"));
        QCOMPARE(urine(40, "Pregnancy"), QString("Negative"));
        QCOMPARE(urine(40, "UserName"), QString("Tester"));
        QCOMPARE(db::scalar(0, "SELECT Site FROM MicroSiteDetails WHERE SampleID = ?", {41 + Offset}).trimmed(),
                 QString("Urine"));
        QCOMPARE(db::scalar(0, "SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = ?", {41 + Offset}).trimmed(),
                 QString("SPA"));
        QVERIFY(!f.cmdSave->isEnabled());
    }

    void aRefusedInsertAtTheFifthNumberLeavesNothing()
    {
        auto& f = qvtest::openScreen<frmBatchLogInUrine>();
        f.chkUrine[0]->click();
        typeRange(f, "1", "9");
        {
            // The tables hold the typed number plus Offset, so the condition must add it too. The
            // refusal lasts only for this block, round the one click.
            RefuseWrites refuse("UrineRequests", "INSERT", QStringLiteral("new.SampleID = %1").arg(5 + Offset));
            f.cmdSave->click();
        }
        // Counts cannot be negative, so a sum of zero proves all three tables empty. Whatever was
        // written for other numbers of the range before the refusal must have been undone with it.
        QCOMPARE(count("UrineRequests") + count("MicroSiteDetails") + count("Urine"), qint64(0));
        QCOMPARE(BoxHook::shown().size(), 1);
        // The failure leaves the typed range and the Save button as they were, so the user can
        // save again without retyping.
        QVERIFY(f.cmdSave->isEnabled());
        QCOMPARE(f.txtFromNumber->text(), QString("1"));
    }

    // The urine log-in asks at Exit, Escape and the close box about a range
    // chosen and not logged in, as the faeces log-in does; nothing chosen,
    // nothing asked.
    void urineLogInAsksWhenLeftUnsaved_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("chosen");
        // Here 0 means that no question is expected, and the test checks that none came. Any other
        // value is the button pressed when the screen asks.
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("written");
        QTest::newRow("nothing chosen, Exit") << "Exit" << false << 0L << true << 0;
        QTest::newRow("chosen, Exit, Cancel stays") << "Exit" << true << long(vbCancel) << false << 0;
        QTest::newRow("chosen, Escape, No closes") << "Escape" << true << long(vbNo) << true << 0;
        // The range 60 to 61 is two numbers, so Yes has to write two rows before the screen
        // closes. Cancel and No both write none, and differ in whether the screen stays open.
        QTest::newRow("chosen, close box, Yes logs in") << "close" << true << long(vbYes) << true << 2;
    }
    void urineLogInAsksWhenLeftUnsaved()
    {
        QFETCH(QString, road);
        QFETCH(bool, chosen);
        QFETCH(long, answer);
        QFETCH(bool, closed);
        QFETCH(int, written);
        auto& f = qvtest::openScreen<frmBatchLogInUrine>();
        if (chosen) {
            f.chkUrine[0]->click();
            typeRange(f, "60", "61");
        }
        if (answer != 0)
            BoxHook::push(answer);
        if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close();
        // This one comparison works both ways: a question where none is due fails it, and so does
        // a missing question where an answer was queued.
        QCOMPARE(BoxHook::shown().isEmpty(), answer == 0);
        // Only the first box is looked at, since a Yes can be followed by the report of the save.
        if (answer != 0)
            QVERIFY(BoxHook::shown().first().text.endsWith(QLatin1String("Save?")));
        QCOMPARE(f.isUnloaded(), closed);
        QCOMPARE(count("UrineRequests"), qint64(written));
    }

    // The faeces log-in asks about requests or a range chosen and not logged
    // in at Exit, Escape and the close box, judged against the boxes as
    // opened (a box ticked and unticked again, or a range logged in, asks
    // nothing); Yes logs the range in, No closes writing nothing.
    void faecesLogInAsksWhenLeftUnsaved_data()
    {
        QTest::addColumn<QString>("road");
        // The boxes are clicked in list order, so an index given twice is ticked and then
        // unticked.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("written");
        const QList<int> none;
        QTest::newRow("nothing chosen, Escape") << "Escape" << none << false << false << 0L << true << 0;
        QTest::newRow("nothing chosen, close box") << "close" << none << false << false << 0L << true << 0;
        QTest::newRow("ticked and unticked, Exit") << "Exit" << QList<int>{13, 13} << false << false << 0L << true << 0;
        // The two rows counted at the end come from the Save click, not from leaving the screen.
        // The box and the range are still filled in, but as they have been logged in, nothing is
        // asked.
        QTest::newRow("logged in, then Escape") << "Escape" << QList<int>{0} << true << true << 0L << true << 2;
        QTest::newRow("ticked, Escape, No closes") << "Escape" << QList<int>{13} << false << false << long(vbNo) << true << 0;
        // A typed range counts as unsaved work even with no box ticked.
        QTest::newRow("range typed, Exit, Cancel stays") << "Exit" << none << true << false << long(vbCancel) << false << 0;
        QTest::newRow("ticked and range, close box, Yes logs in")
            << "close" << QList<int>{0} << true << false << long(vbYes) << true << 2;
    }
    void faecesLogInAsksWhenLeftUnsaved()
    {
        QFETCH(QString, road);
        QFETCH(QList<int>, clicks);
        QFETCH(bool, typed);
        QFETCH(bool, saved);
        QFETCH(long, answer);
        QFETCH(bool, closed);
        QFETCH(int, written);
        auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
        // The click lands near the left end of the box. A check box answers only over its
        // indicator and label, so the default click at the centre could miss when the widget is
        // wider than its text.
        for (int c : clicks)
            QTest::mouseClick(f.chkFaecal[c], Qt::LeftButton, {}, QPoint(5, 5));
        if (typed)
            typeRange(f, "60", "61");
        if (saved) {
            f.cmdSave->click();
            // This drops the report made by Save, so that the check further down sees only what
            // leaving the screen showed.
            BoxHook::reset();
        }
        if (answer != 0)
            BoxHook::push(answer);
        if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close();
        // With Yes the report of the save may follow the question, so this branch asks for at
        // least one box and reads the first, while the other branch allows none at all.
        if (answer == 0)
            QCOMPARE(BoxHook::texts(), QStringList{});
        else
            QVERIFY(BoxHook::shown().size() >= 1 && BoxHook::shown().first().text.endsWith(QLatin1String("Save?")));
        QCOMPARE(f.isUnloaded(), closed);
        QCOMPARE(count("FaecalRequests"), qint64(written));
    }

    void faecalBoxesFollowTheCultureRules_data()
    {
        // The result depends on the order of the clicks, since a click can also change other
        // boxes. Index 0 is C & S, 1 to 4 the culture screens it brings, 5 Rota and 6 Adeno.
        QTest::addColumn<QList<int>>("clicks"); // -1 is K - C & S
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("kcs");
        QTest::newRow("C & S brings the four culture screens") << QList<int>{0} << QList<int>{0, 1, 2, 3, 4} << false;
        // The first click ticks 0 to 4, the second adds 5 and the third adds 6. With all seven
        // ticked, K - C & S becomes ticked without being clicked.
        QTest::newRow("with Rota and Adeno it is K - C & S") << QList<int>{0, 5, 6} << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                                             << true;
        QTest::newRow("K - C & S ticks the seven") << QList<int>{-1} << QList<int>{0, 1, 2, 3, 4, 5, 6} << true;
        // The link is not the same both ways: ticking K - C & S ticks the seven boxes, but
        // unticking it clears only itself.
        QTest::newRow("unticking K - C & S leaves the seven")
            << QList<int>{-1, -1} << QList<int>{0, 1, 2, 3, 4, 5, 6} << false;
        // K - C & S stands only while all seven are ticked. Taking 6 away clears it and leaves 0
        // to 5 as they were.
        QTest::newRow("unticking Adeno unticks K - C & S") << QList<int>{-1, 6} << QList<int>{0, 1, 2, 3, 4, 5}
                                                           << false;
        QTest::newRow("Rota and Adeno alone are no K - C & S") << QList<int>{5, 6} << QList<int>{5, 6} << false;
    }
    void faecalBoxesFollowTheCultureRules()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, ticked);
        QFETCH(bool, kcs);
        auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
        for (int c : clicks)
            QTest::mouseClick(c < 0 ? f.chkKCandS : f.chkFaecal[c], Qt::LeftButton, {}, QPoint(5, 5));
        // The ticked boxes are gathered in rising index order, so the expected lists in the data
        // must be written in that order too.
        QList<int> shown;
        for (int i = 0; i < frmBatchLogInFaeces::BoxCount; ++i)
            if (f.chkFaecal[i]->isChecked())
                shown << i;
        QCOMPARE(shown, ticked);
        QCOMPARE(f.chkKCandS->isChecked(), kcs);
        QVERIFY(f.cmdSave->isEnabled());
    }

    void aFaecalRangeIsWrittenWithItsFlags()
    {
        auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
        // This click ticks boxes 1 to 4 as well, so the stored row has more flags set than the two
        // boxes clicked here.
        QTest::mouseClick(f.chkFaecal[0], Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(f.chkFaecal[13], Qt::LeftButton, {}, QPoint(5, 5));
        typeRange(f, "300", "302");
        f.cmdSave->click();
        // Besides checking the range 300 to 302, this makes sure there are rows before first() is
        // called on a result below.
        QCOMPARE(count("FaecalRequests"), qint64(3));
        const db::Row r = db::rows(0, "SELECT cS, ssScreen, Cryptosporidium, Rota, RedSub, CDiff, UserName, "
                                      "DateTimeOfRecord FROM FaecalRequests WHERE SampleID = ?",
                                   {301 + Offset})
                              .first();
        // The flags are joined in the order of the SELECT. "111010" means cS, ssScreen,
        // Cryptosporidium and RedSub are set, while Rota and CDiff, which were not chosen, are 0.
        QCOMPARE(QString("%1%2%3%4%5%6").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt())
                     .arg(r[4].toInt()).arg(r[5].toInt()),
                 QString("111010"));
        QCOMPARE(r[6].trimmed(), QString("Tester"));
        QVERIFY(!r[7].isNull());
        QCOMPARE(db::scalar(0, "SELECT Site FROM MicroSiteDetails WHERE SampleID = ?", {302 + Offset}).trimmed(),
                 QString("Faeces"));
        QVERIFY(!f.cmdSave->isEnabled());
    }

    // Logging a faeces number in again replaces the requests its boxes show
    // and keeps what it cannot show: C. diff culture, GDH, PCR and Giardia
    // ordered on the order screen, and the site details typed on the sample
    // screen. A number without an order starts with those four not requested.
    void loggingAFaecesNumberInAgainKeepsWhatTheScreenCannotShow_data()
    {
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QString>("flags"); // cS Rota CDiff GDH PCR GL, "n" for null
        QTest::addColumn<QString>("details");
        // The stored order has cS 0 and Rota 1, the opposite of what the screen will save. The
        // first two digits therefore change from "01" to "10", and the last four stay "1111".
        QTest::newRow("C. diff culture, GDH, PCR and Giardia ordered elsewhere stay")
            << true << "101111" << "Loose";
        // The four must be stored as 0 and not left null; a null would show as "n" in the string
        // and fail the comparison.
        QTest::newRow("a number without an order gets the four as not requested") << false << "100000" << "";
    }
    void loggingAFaecesNumberInAgainKeepsWhatTheScreenCannotShow()
    {
        QFETCH(bool, ordered);
        if (ordered) {
            db::insert(qvtest::conn(), "FaecalRequests",
                       {{"SampleID", 60 + Offset}, {"cS", 0}, {"Rota", 1}, {"CDiff", 1}, {"GDH", 1}, {"PCR", 1},
                        {"GL", 1}, {"UserName", "AB"}});
            db::insert(qvtest::conn(), "MicroSiteDetails",
                       {{"SampleID", 60 + Offset}, {"Site", "Faeces"}, {"SiteDetails", "Loose"}, {"UserName", "AB"}});
        }
        auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
        QTest::mouseClick(f.chkFaecal[0], Qt::LeftButton, {}, QPoint(5, 5));
        typeRange(f, "60", "60");
        f.cmdSave->click();
        const db::Row r =
            db::rows(0, "SELECT cS, Rota, CDiff, GDH, PCR, GL, UserName FROM FaecalRequests WHERE SampleID = ?",
                     {60 + Offset})
                .first();
        QString flags;
        // toInt gives 0 for a null as well, so the null has to be tested first to tell "not
        // requested" from "never written".
        for (int i = 0; i < 6; ++i)
            flags += r[i].isNull() ? QString("n") : QString::number(r[i].toInt());
        // QTEST compares with the data column of that name directly, which is why flags and
        // details are not fetched above.
        QTEST(flags, "flags");
        QCOMPARE(r[6].trimmed(), QString("Tester"));
        const db::Row site =
            db::rows(0, "SELECT Site, SiteDetails FROM MicroSiteDetails WHERE SampleID = ?", {60 + Offset}).first();
        QCOMPARE(site[0].trimmed(), QString("Faeces"));
        QTEST(site[1].trimmed(), "details");
    }

    // A number in the range whose sample already stands with validated
    // demographics (validated at another workstation after the range was
    // typed, or before), or under a site of another kind (a sputum sample
    // inside a urine range), keeps its site, its site details and its
    // requests: the log-in writes the other numbers and says which it left
    // and why. A sample of the same kind, not validated, is logged in again.
    void aValidatedOrOtherSiteSampleInTheRangeIsLeftAsItWas_data()
    {
        QTest::addColumn<bool>("faeces");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("valid"); // 1: the demographics validated, 2: the rota/adeno results
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("kept");
        // Sample 51 lies in the middle of the range, so 50 and 52 show that the numbers on either
        // side of one left alone are still written: 2 of 3.
        QTest::newRow("urine: a validated sample keeps its site and requests")
            << false << "50" << "52" << 1 << "Urine"
            << "2 of 3 Numbers logged in, 50 to 52. Sample 51 is validated and was left as it was." << true;
        QTest::newRow("faeces: a validated sample keeps its site and requests")
            << true << "50" << "52" << 1 << "Faeces"
            << "2 of 3 Numbers logged in, 50 to 52. Sample 51 is validated and was left as it was." << true;
        QTest::newRow("faeces: a sample with validated results keeps its requests")
            << true << "50" << "52" << 2 << "Faeces"
            << "2 of 3 Numbers logged in, 50 to 52. Sample 51 is validated and was left as it was." << true;
        // With 51 as the whole range nothing remains to write, so the message has a wording of its
        // own instead of "0 of 1".
        QTest::newRow("a range of only validated samples logs nothing in")
            << false << "51" << "51" << 1 << "Urine" << "Nothing logged in. Sample 51 is validated and was left as it was."
            << true;
        QTest::newRow("urine: a sputum sample keeps its site and requests")
            << false << "50" << "52" << 0 << "Sputum"
            << "2 of 3 Numbers logged in, 50 to 52. Sample 51 (Sputum) is of another site and was left as it was."
            << true;
        QTest::newRow("faeces: a urine sample keeps its site and requests")
            << true << "50" << "52" << 0 << "Urine"
            << "2 of 3 Numbers logged in, 50 to 52. Sample 51 (Urine) is of another site and was left as it was."
            << true;
        QTest::newRow("a urine sample not validated is logged in again")
            << false << "50" << "52" << 0 << "Urine" << "3 Numbers logged in, 50 to 52." << false;
        QTest::newRow("a faeces sample not validated is logged in again")
            << true << "50" << "52" << 0 << "Faeces" << "3 Numbers logged in, 50 to 52." << false;
    }
    void aValidatedOrOtherSiteSampleInTheRangeIsLeftAsItWas()
    {
        QFETCH(bool, faeces);
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(int, valid);
        QFETCH(QString, site);
        QFETCH(bool, kept);
        // The sample starts as not validated, so nothing marks it as validated while the screen
        // opens and the range is typed.
        db::insert(qvtest::conn(), "Demographics", {{"SampleID", 51 + Offset}, {"PatName", "A Patient"}, {"Valid", 0}});
        db::insert(qvtest::conn(), "MicroSiteDetails",
                   {{"SampleID", 51 + Offset}, {"Site", site}, {"SiteDetails", "Left"}, {"UserName", "AB"}});
        // Requests of both kinds are stored whichever screen is tested, so a save that touched the
        // other kind's table would show. CS and cS start at 0, and the box ticked later sets the
        // one or the other to 1.
        db::insert(qvtest::conn(), "UrineRequests",
                   {{"SampleID", 51 + Offset}, {"CS", 0}, {"Pregnancy", 1}, {"RedSub", 0}, {"UserName", "AB"}});
        db::insert(qvtest::conn(), "FaecalRequests", {{"SampleID", 51 + Offset}, {"cS", 0}, {"Rota", 1}, {"UserName", "AB"}});
        // Validated at another workstation after the range was typed.
        const auto validateElsewhere = [&] {
            // The change goes in over a second connection after the range is typed and before
            // Save. A log-in that judged the samples only when the screen opened or the range was
            // typed would miss it.
            db::Connection other;
            // A failed QVERIFY in here returns from the lambda only. The failure is recorded, but
            // the test goes on to the Save click.
            QVERIFY(qvtest::openSecond(other));
            // Value 2 leaves the demographics at 0 and validates through PrintValidLog alone, so
            // that source is tested by itself. Value 0 takes the other branch and writes the 0
            // that is already there.
            if (valid == 2)
                db::exec(other, "INSERT INTO PrintValidLog (SampleID, Department, Valid) VALUES (?, 'A', 1)",
                         {51 + Offset});
            else
                db::exec(other, "UPDATE Demographics SET Valid = ? WHERE SampleID = ?", {valid, 51 + Offset});
        };
        if (faeces) {
            auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
            QTest::mouseClick(f.chkFaecal[0], Qt::LeftButton, {}, QPoint(5, 5));
            typeRange(f, start, stop);
            validateElsewhere();
            f.cmdSave->click();
        } else {
            auto& f = qvtest::openScreen<frmBatchLogInUrine>();
            f.chkUrine[0]->click();
            typeRange(f, start, stop);
            validateElsewhere();
            f.cmdSave->click();
        }
        QFETCH(QString, told);
        QCOMPARE(BoxHook::texts(), QStringList{told});
        const db::Row stored = db::rows(0, "SELECT Site, SiteDetails FROM MicroSiteDetails WHERE SampleID = ?",
                                        {51 + Offset})
                                   .first();
        // A sample left alone keeps its site and "Left". One logged in again keeps its details on
        // the faeces screen, while the urine screen replaces them with "MSU", its choice when no
        // option is clicked.
        QCOMPARE(QString(stored[0].trimmed() + "|" + stored[1].trimmed()),
                 kept ? site + "|Left" : faeces ? QString("Faeces|Left") : QString("Urine|MSU"));
        // The requests of the kind logged in are replaced only where the sample was written.
        QCOMPARE(request(51, "CS") + request(51, "Pregnancy"), QString(kept || faeces ? "01" : "10"));
        QCOMPARE(db::scalar(0, "SELECT cS FROM FaecalRequests WHERE SampleID = ?", {51 + Offset}).toInt(),
                 faeces && !kept ? 1 : 0);
        // Number 52 belongs only to the longer ranges. Its site proves that the save carried on
        // past 51 and did not stop there.
        if (stop == "52")
            QCOMPARE(db::scalar(0, "SELECT Site FROM MicroSiteDetails WHERE SampleID = ?", {52 + Offset}).trimmed(),
                     QString(faeces ? "Faeces" : "Urine"));
    }

    // Save is put out only by a save that went through: after a refused range
    // or a failed write the kept entries can be saved once put right, and
    // Exit asks before they are lost.
    void faecesSaveStaysEnabledUntilTheRangeIsWritten_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("refuseWrites");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("enabled");
        // 101 - 1 + 1 = 101 is one over the limit, which is 100 on this screen and 150 on the
        // urine one.
        QTest::newRow("a refused range") << "101" << false << "Only 100 numbers per batch!" << true;
        QTest::newRow("a failed write")
            << "3" << true << "The batch was not saved: nothing of it was written. Your entries are kept." << true;
        QTest::newRow("a written range") << "3" << false << "3 Numbers logged in, 1 to 3." << false;
    }
    void faecesSaveStaysEnabledUntilTheRangeIsWritten()
    {
        QFETCH(QString, stop);
        QFETCH(bool, refuseWrites);
        QFETCH(QString, said);
        QFETCH(bool, enabled);
        auto& f = qvtest::openScreen<frmBatchLogInFaeces>();
        // No box is ticked, and the range is still logged in where nothing refuses it. Unlike the
        // urine screen, this one does not ask for a test.
        typeRange(f, "1", stop);
        {
            // The optional lets the refusal exist for one row only. It ends with the block, before
            // the steps at Exit.
            std::optional<RefuseWrites> refuse;
            if (refuseWrites)
                refuse.emplace("FaecalRequests", "INSERT", QStringLiteral("new.SampleID = %1").arg(2 + Offset));
            f.cmdSave->click();
        }
        QCOMPARE(BoxHook::texts(), QStringList{said});
        QCOMPARE(f.cmdSave->isEnabled(), enabled);
        // While Save is enabled the entries are still unsaved, so Exit must ask, and Cancel must
        // keep the screen loaded. The question is the last box because the refusal or failure text
        // came first; cleanup closes the screen afterwards.
        if (enabled) {
            BoxHook::push(vbCancel);
            f.cmdCancel->click();
            QVERIFY(BoxHook::last().text.endsWith(QLatin1String("Save?")));
            QVERIFY(Screen::isLoaded<frmBatchLogInFaeces>());
        }
    }

    // Enter after a typed number goes on to the next box, as a scanner's
    // Enter does; it never saves a range half typed.
    void enterAfterTheStartNumberGoesOnToTheStopNumber_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::newRow("urine") << true;
        QTest::newRow("faeces") << false;
    }
    void enterAfterTheStartNumberGoesOnToTheStopNumber()
    {
        QFETCH(bool, urine);
        // Both screens are handled through their common base and the boxes are found by object
        // name, so the names set on the widgets must stay the same on the two screens.
        Screen* s = urine ? static_cast<Screen*>(&qvtest::openScreen<frmBatchLogInUrine>())
                          : static_cast<Screen*>(&qvtest::openScreen<frmBatchLogInFaeces>());
        // hasFocus is true only in the active window, so the test has to wait for activation or
        // the focus check below could fail for no fault of the screen.
        s->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s));
        auto* from = s->findChild<QLineEdit*>("txtFromNumber");
        auto* to = s->findChild<QLineEdit*>("txtToNumber");
        from->setFocus();
        QTest::keyClicks(from, "1000");
        QTest::keyClick(from, Qt::Key_Return);
        QVERIFY(to->hasFocus());
        QTest::keyClicks(to, "1001");
        QTest::keyClick(to, Qt::Key_Return);
        // The range is complete by now, so a Save set off by Enter would not go unnoticed: with no
        // test ticked the urine screen would show its refusal, and the faeces screen would write
        // two rows and report them.
        QVERIFY(BoxHook::shown().isEmpty());
        QCOMPARE(count(urine ? "UrineRequests" : "FaecalRequests"), qint64(0));
    }
};

} // namespace tst_batchlogin

using tst_batchlogin::TestBatchLogIn;
// The macro gets the plain class name, which the using line brings out of the namespace. As the
// Q_OBJECT class is declared in a .cpp file, the moc output has to be included after it, or its
// meta-object code would be missing at link time.
QV_TEST(TestBatchLogIn)
#include "tst_batchlogin.moc"
