// The creatinine clearance and 24-hour urine screens offscreen: choosing a
// pair of samples, the values on show, what Save stores and the queued reports.
#include "../TimedUrineFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/frm24hrUrine.h"
#include "review/screens/frmCreatClear.h"
#include "support/OpenScreen.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace timedurinetest;

namespace tst_timedurinescreens {

// Dates of birth of the two patients the samples belong to. 1 June 1950 has a different day and
// month, so a swap of the two would show in the check for 01/06/1950; 9 September reads the same
// either way.
const QDate DobA(1950, 6, 1);
const QDate DobB(1962, 9, 9);

// Reads the entries in the order the box holds them, so comparing the result checks the sorting of
// a list as well as its content. An empty box gives an empty list.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Chooses a sample as a user would. setCurrentIndex alone does not send activated, which Qt keeps
// for choices made by the user, so the signal is sent by hand. It goes out even when the sample is
// already the current one, which lets a test choose the same sample twice. Returns false when the
// sample is not listed, so callers wrap it in QVERIFY.
bool choose(QComboBox* c, const QString& sample)
{
    // findText matches the whole text by default, so "2" cannot pick an entry such as "12"; -1
    // means not found.
    const int i = c->findText(sample);
    if (i < 0)
        return false;
    c->setCurrentIndex(i);
    emit c->activated(i);
    return true;
}

// Counts the waiting reports of one sample under one department letter. The tests expect "R" for
// the urine report, "T" for the serum report and "B" for the 24-hour urine. A count, unlike a test
// for existence, also shows a report queued twice.
int queued(qint64 sample, const QString& letter)
{
    return db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = ? AND Department = ?", {sample, letter})
        .toInt();
}

// Asks isLoaded before touching instance, so a test that opened just one of the two screens, or
// stopped before opening one, can still be cleaned up.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Opens the clearance screen with its range starting at March1. Both ends count: March1.addDays(6)
// makes seven days and March1.addDays(7) makes eight.
qv::frmCreatClear& openWeek(const QDate& to)
{
    return qvtest::openScreen<qv::frmCreatClear>([to](qv::frmCreatClear& s) {
        s.dtFrom->setDate(March1);
        s.dtTo->setDate(to);
    });
}

} // namespace tst_timedurinescreens

namespace tu = tst_timedurinescreens;

// Qt Test calls the private slots by itself: init and cleanup run around each test function, and
// around each row where a slot with the suffix _data supplies rows. A failed QCOMPARE or QVERIFY
// returns from the function it stands in, so the later steps of a test can rely on the earlier
// checks having held.
class TestTimedUrineScreens : public QObject {
    Q_OBJECT
private slots:
    // Builds the same samples for each test and each row, so no test depends on what another one
    // stored. Tests of the 24-hour urine add their own definitions and samples 7 and 8 on top of
    // these.
    void init()
    {
        // Must come first: the definitions, patients and results below are written into the state
        // it leaves.
        reviewtest::reset();
        setCodes();
        // With recording on, a test pushes the answer before the step that opens a box and reads
        // the text of the box afterwards.
        qv::BoxHook::setRecording(true);
        // The two results the clearance screen stores. Their units are the ones its labels are
        // expected to show, mL/min and g/24h.
        definition("CCL", "mL/min", "U");
        definition("24UPRO", "g/24h", "U");
        // Patient A: serum 1, urines 2 and 5 (5 without urine creatinine).
        patient(1, "KIDD ANN", tu::DobA);
        // With urine creatinine 8 and 1440 ml this gives 8 x 1000 x 1440 / (100 x 1440) = 80, the
        // clearance most of the pair tests start from.
        result(1, "CRE", "100");
        patient(2, "KIDD ANN", tu::DobA);
        result(2, "UCRE", "8", March1.addDays(1), "U");
        // With 1440 ml this protein gives 0.25 x 1440 / 1000 = 0.360 g; the 0.5 of sample 5 gives
        // 0.720. The two urines of one patient therefore cannot be mistaken for each other in a
        // check.
        result(2, "UPRO", "0.25", March1.addDays(1), "U");
        patient(5, "KIDD ANN", tu::DobA);
        result(5, "UPRO", "0.5", March1.addDays(2), "U");
        // Patient B: serum 3, urine 4; a serum without a date of birth, 6.
        patient(3, "STONE BOB", tu::DobB);
        result(3, "CRE", "120", March1.addDays(6));
        patient(4, "STONE BOB", tu::DobB);
        result(4, "UCRE", "6", March1.addDays(6), "U");
        // A null QDate stands for the missing date of birth. The sample is still listed among the
        // serums; it is the match to a urine that fails for it.
        patient(6, "NODOB SAM", QDate());
        result(6, "CRE", "80", March1.addDays(3));
        // On the eighth day.
        patient(9, "KIDD ANN", tu::DobA);
        // One day past the seven-day range, so this sample must be absent from the urine list of
        // each test that opens the week.
        result(9, "UCRE", "9", March1.addDays(7), "U");
    }
    // Runs after a failed test too, so either screen may still be open here with typing that was
    // not saved.
    void cleanup()
    {
        // What a test typed and left goes with the screen.
        if (qv::Screen::isLoaded<qv::frmCreatClear>())
            qv::BoxHook::push(qv::vbNo);
        // The No pushed just above is ready for a question about an unsaved volume, so the unload
        // does not wait for an answer the test did not give.
        tu::unloadIfLoaded<qv::frmCreatClear>();
        // For this screen the leave guard is dropped before the unload, in place of pushing an
        // answer.
        if (qv::Screen::isLoaded<qv::frm24hrUrine>())
            qv::Screen::instance<qv::frm24hrUrine>().leaveGuard().drop();
        tu::unloadIfLoaded<qv::frm24hrUrine>();
    }

    // The range limit from both sides: seven days fill the lists, eight days are refused and leave
    // them empty.
    void creatListsOfAtMostSevenDays()
    {
        auto& f = tu::openWeek(March1.addDays(6));
        // Sample 6 is listed although its patient has no date of birth. Samples of both patients
        // appear, because nothing has been chosen yet to narrow the list.
        QCOMPARE(tu::items(f.cSerum), (QStringList{"1", "3", "6"}));
        QCOMPARE(tu::items(f.cUrine), (QStringList{"2", "4", "5"}));
        QCOMPARE(f.lblCreatClear->text(), QStringLiteral("mL/min"));
        QCOMPARE(f.lblUrnProt24->text(), QStringLiteral("g/24h"));

        f.dtTo->setDate(March1.addDays(7));
        // Changing a date brings up the refresh button. isVisibleTo asks whether the button would
        // show within its screen, so the check does not depend on the window itself being on a
        // display.
        QVERIFY(f.bRefresh->isVisibleTo(&f));
        // Pushed before the click because the box opens inside the click handler.
        qv::BoxHook::push(qv::vbOK);
        f.bRefresh->click();
        QCOMPARE(qv::BoxHook::last().text, qv::review::CreatMessages::MaximumSevenDays);
        // A refused range must not leave the samples of the previous range on offer under the new
        // dates.
        QCOMPARE(f.cSerum->count(), 0);
        QCOMPARE(f.cUrine->count(), 0);
        // The button goes away after a refusal as well; changing a date is what brought it up.
        QVERIFY(!f.bRefresh->isVisibleTo(&f));
    }

    // One pair from choice to paper: serum, urine, volume, Save, then both reports. The second
    // half moves on to a urine sample without a creatinine to see that nothing of the first pair
    // lingers.
    void creatPairCalculatedStoredAndPrinted()
    {
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "1"));
        // Index 0 of the name and date labels is the serum side; index 1 is the urine side.
        QCOMPARE(f.lname[0]->text(), QStringLiteral("KIDD ANN"));
        QCOMPARE(f.ldob[0]->text(), QStringLiteral("01/06/1950"));
        QCOMPARE(f.lsc->text(), QStringLiteral("100.0"));
        QCOMPARE(tu::items(f.cUrine), (QStringList{"2", "5"})); // narrowed to the patient
        // A serum alone is not a pair, so Save stays off.
        QVERIFY(!f.cmdSave->isEnabled());

        QVERIFY(tu::choose(f.cUrine, "2"));
        QCOMPARE(f.luc->text(), QStringLiteral("8.0"));
        QCOMPARE(f.lup->text(), QStringLiteral("0.25"));
        QCOMPARE(tu::items(f.cSerum), (QStringList{"1", "3", "6"})); // the same patient: not narrowed
        // Both creatinines are known here, but without a volume there is no clearance to show.
        QCOMPARE(f.lcc->text(), QString());
        QTest::keyClicks(f.tvolume, "1440");
        // The handler is called directly, so the test does not depend on keyboard focus actually
        // moving in an offscreen window.
        f.tvolume_LostFocus();
        // 8 x 1000 x 1440 / (100 x 1440) = 80. The 1000 brings the urine creatinine to the unit of
        // the serum one, and the 1440 below the line is the minutes of a day.
        QCOMPARE(f.lcc->text(), QStringLiteral("80"));
        // 0.25 x 1440 / 1000 = 0.36, shown with three decimals.
        QCOMPARE(f.lupc->text(), QStringLiteral("0.360"));

        f.cmdSave->click();
        QVERIFY(!f.cmdSave->isEnabled());
        // A click on a disabled button does nothing, so the volume box is left once more before
        // the second press. The counts below then hold for two presses: one row for each code.
        f.tvolume_LostFocus();
        f.cmdSave->click();
        QCOMPARE(count("BioResults", 2, "CCL"), 1);
        QCOMPARE(count("BioResults", 2, "24UPRO"), 1);
        QCOMPARE(row("BioResults", 2, "CCL")["Result"].toString(), QStringLiteral("80"));

        f.bprinturine->click();
        f.bprinturine->click();
        // Two presses, one waiting report: a report already in the queue is not queued again.
        QCOMPARE(tu::queued(2, "R"), 1);
        f.bprintserum->click();
        // The serum report waits under the serum's own number, 1, and not under the urine's number
        // 2 that keys the stored results.
        QCOMPARE(tu::queued(1, "T"), 1);
        // Three prints of the same pair share one record.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Creatinine").toInt(), 1);

        // The next urine sample has no urine creatinine: no clearance is left on show.
        QVERIFY(tu::choose(f.cUrine, "5"));
        QCOMPARE(f.luc->text(), QString());
        QCOMPARE(f.lcc->text(), QString());
        // The volume is typed again because choosing another urine emptied the box. keyClicks adds
        // to what is there, so a volume left behind would spoil the number.
        QTest::keyClicks(f.tvolume, "1440");
        f.tvolume_LostFocus();
        // 0.5 x 1440 / 1000 = 0.720. The protein amount needs no creatinine, so it is worked out
        // although the clearance cannot be.
        QCOMPARE(f.lupc->text(), QStringLiteral("0.720"));
        f.cmdSave->click();
        // A clearance that could not be worked out gets no row at all, while the protein amount of
        // the same Save is stored.
        QCOMPARE(count("BioResults", 5, "CCL"), 0);
        QCOMPARE(row("BioResults", 5, "24UPRO")["Result"].toString(), QStringLiteral("0.720"));
    }

    // The clearance is worked out from the creatinines the samples hold: one
    // changed at another workstation after it was read refuses the save, and
    // each print, in one sentence, nothing stored or queued; the pair then
    // shows the stored value and the clearance from it, and a second press
    // stores or prints that.
    void creatClearanceFromWhatTheSamplesHold_data()
    {
        // Here road picks the button pressed, elsewhere is the SQL run while the pair is on show,
        // column is the name the message must give, and clearance is the value expected after the
        // pair has been read again.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("clearance");
        const QString serum = QStringLiteral("UPDATE BioResults SET Result = '200' WHERE SampleID = 1 AND Code = 'CRE'");
        const QString urine = QStringLiteral("UPDATE BioResults SET Result = '4' WHERE SampleID = 2 AND Code = 'UCRE'");
        // Doubling the serum, 8 x 1000 / 200, and halving the urine, 4 x 1000 / 100, both bring
        // the clearance from 80 to 40.
        QTest::newRow("Save: the serum creatinine changed there") << "save" << serum << "Serum Creatinine" << "40";
        QTest::newRow("Save: the urine creatinine changed there") << "save" << urine << "Urine Creatinine" << "40";
        QTest::newRow("urine print: the urine creatinine changed there") << "urine" << urine << "Urine Creatinine" << "40";
        QTest::newRow("serum print: the serum creatinine changed there") << "serum" << serum << "Serum Creatinine" << "40";
        // The protein plays no part in the clearance, which stays 80, yet its change refuses the
        // print just the same.
        QTest::newRow("urine print: the urine protein changed there")
            << "urine" << "UPDATE BioResults SET Result = '0.5' WHERE SampleID = 2 AND Code = 'UPRO'" << "Urine Protein"
            << "80";
    }
    void creatClearanceFromWhatTheSamplesHold()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QString, column);
        QFETCH(QString, clearance);
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "1"));
        QVERIFY(tu::choose(f.cUrine, "2"));
        QTest::keyClicks(f.tvolume, "1440");
        f.tvolume_LostFocus();
        QCOMPARE(f.lcc->text(), QStringLiteral("80"));
        // Written straight to the table while the screen still holds the old values, which is how
        // a change at another workstation looks to it.
        db::exec(0, elsewhere);
        QPushButton* press = road == QLatin1String("save") ? f.cmdSave
                             : road == QLatin1String("urine") ? f.bprinturine
                                                              : f.bprintserum;
        // Boxes shown while the pair was being set up are forgotten, so the comparison below sees
        // just what the press brought up.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        press->click();
        // The whole list is compared, so a second box would fail the test too. The wording differs
        // by button: a refused save speaks of the entries kept, a refused print of the samples as
        // now shown.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{road == QLatin1String("save")
                                 ? QStringLiteral("The creatinine clearance of sample 2 was changed at another workstation "
                                                  "after you opened it (%1). Nothing was saved; your entries are still "
                                                  "on the screen.")
                                       .arg(column)
                                 : QStringLiteral("The creatinine clearance of sample 2 was changed at another workstation "
                                                  "after you opened it (%1). Nothing was printed; the screen now shows the "
                                                  "samples as stored, with the values worked out again from the volume "
                                                  "in the box.")
                                       .arg(column)});
        QCOMPARE(count("BioResults", 2, "CCL"), 0);
        // The pair's record is checked as well as the results and the queue: a refused print must
        // not leave a record behind with the old clearance.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Creatinine").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
        QCOMPARE(f.tvolume->text(), QStringLiteral("1440"));
        // The refusal has already read the samples again and worked the clearance out from the
        // volume that was kept, with no further step by the user.
        QCOMPARE(f.lcc->text(), clearance);
        // The screen now agrees with the tables, so the same press goes through.
        press->click();
        if (road == QLatin1String("save")) {
            QCOMPARE(row("BioResults", 2, "CCL")["Result"].toString(), clearance);
        } else {
            QCOMPARE(tu::queued(road == QLatin1String("urine") ? 2 : 1, road == QLatin1String("urine") ? "R" : "T"), 1);
            // A print also writes the pair's record, and that record must carry the new clearance,
            // not the 80 first shown.
            QCOMPARE(db::scalar(0, "SELECT ccl FROM Creatinine").toString(), clearance);
        }
    }

    // A print keeps the pair's record as the screen stands, the volume box
    // left or not.
    void creatPrintKeepsTheVolumeInTheBox_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::newRow("urine report") << true;
        QTest::newRow("serum report") << false;
    }
    void creatPrintKeepsTheVolumeInTheBox()
    {
        QFETCH(bool, urine);
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "1"));
        QVERIFY(tu::choose(f.cUrine, "2"));
        // The volume box is deliberately not left here: no LostFocus call follows, and click() in
        // code does not move the focus. The print has to take the volume from the box itself and
        // work out the values before it writes the record.
        QTest::keyClicks(f.tvolume, "1440");
        (urine ? f.bprinturine : f.bprintserum)->click();
        const QList<db::Row> rs = db::rows(0, "SELECT urinevolume, ccl, urinepro24hr FROM Creatinine");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["urinevolume"].toString(), QStringLiteral("1440"));
        QCOMPARE(rs[0]["ccl"].toString(), QStringLiteral("80"));
        // 0.25 x 1440 / 1000 = 0.360; the print works out the protein amount along with the
        // clearance.
        QCOMPARE(rs[0]["urinepro24hr"].toString(), QStringLiteral("0.360"));
        // The screen is brought up to date by the print too, so it agrees with the record.
        QCOMPARE(f.lcc->text(), QStringLiteral("80"));
    }

    // Moves from a complete pair to another patient's urine. The urine list had been narrowed to
    // samples 2 and 5 by serum 1, so it has to be refreshed before sample 4 can be chosen.
    void creatAnotherPatientClearsThePair()
    {
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "1"));
        QVERIFY(tu::choose(f.cUrine, "2"));
        QTest::keyClicks(f.tvolume, "1440");
        f.tvolume_LostFocus();
        QCOMPARE(f.lcc->text(), QStringLiteral("80"));

        // The whole lists again, then another patient's urine: the volume
        // typed for the first is given up.
        f.bRefresh->click();
        // Answers the question about the 1440 typed for the first pair, which was not saved. No
        // lets the choice of sample 4 go ahead.
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(tu::choose(f.cUrine, "4"));
        QCOMPARE(f.tvolume->text(), QString());
        QCOMPARE(f.lname[1]->text(), QStringLiteral("STONE BOB"));
        // The serum side is emptied because serum 1 belongs to the other patient. Keeping it would
        // pair one patient's serum with another's urine.
        QCOMPARE(f.lname[0]->text(), QString());
        QCOMPARE(f.lsc->text(), QString());
        // The serum list is now narrowed by the urine, the other way round from the usual order of
        // choosing.
        QCOMPARE(tu::items(f.cSerum), QStringList{"3"});
        QCOMPARE(f.lcc->text(), QString());
        QCOMPARE(f.lupc->text(), QString());
        QVERIFY(!f.cmdSave->isEnabled());
        qv::BoxHook::push(qv::vbOK);
        // Called as a function because the button is off and a click on it would do nothing. The
        // handler has to check for a complete pair on its own.
        f.cmdSave_Click();
        QCOMPARE(qv::BoxHook::last().text, qv::review::CreatMessages::ChooseBoth);
        qv::BoxHook::push(qv::vbOK);
        // The print button is pressed with half a pair; the two checks below expect neither a
        // waiting report nor a stored clearance.
        f.bprinturine->click();
        QCOMPARE(tu::queued(4, "R"), 0);
        QCOMPARE(count("BioResults", 4, "CCL"), 0);

        QVERIFY(tu::choose(f.cSerum, "3"));
        QTest::keyClicks(f.tvolume, "1440");
        f.tvolume_LostFocus();
        QCOMPARE(f.lcc->text(), QStringLiteral("50")); // 6 x 1000 x 1440 / (120 x 1440)
    }

    // The volume is of one urine collection: another urine sample, or the
    // urine put away with another patient's serum, starts without it, after
    // a volume typed and not saved has been asked about. The same sample
    // chosen again, and a volume typed before the first urine sample, stay.
    void theVolumeOfOneCollectionIsNeverAnothers_data()
    {
        QTest::addColumn<bool>("saved");    // Save pressed before the choice
        QTest::addColumn<QString>("list");  // the list chosen from
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("answer");    // to the question; 0: none asked
        QTest::addColumn<QString>("urine"); // the urine sample on show after
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("clearance");
        QTest::addColumn<int>("stored");    // the clearance rows of urine 2
        // With the volume already saved there is nothing to ask about. The box still empties, and
        // the one stored clearance is the one saved for urine 2.
        QTest::newRow("another urine sample of the patient, the volume saved")
            << true << "urine" << "5" << 0 << "5" << "" << "" << 1;
        // Cancel has to undo the choice in the list as well: the box shows 2 again, although 5 was
        // picked before the question came up.
        QTest::newRow("a volume typed and not saved, another urine sample, Cancel stays with the pair")
            << false << "urine" << "5" << int(qv::vbCancel) << "2" << "1440" << "80" << 0;
        QTest::newRow("a volume typed and not saved, another urine sample, No drops it")
            << false << "urine" << "5" << int(qv::vbNo) << "5" << "" << "" << 0;
        // Yes must save before the screen moves on, so the clearance lands under urine 2. Saving
        // after the move would give sample 5 the volume of another collection.
        QTest::newRow("a volume typed and not saved, another urine sample, Yes saves it for its pair first")
            << false << "urine" << "5" << int(qv::vbYes) << "5" << "" << "" << 1;
        // Serum 3 is of the other patient, so no urine remains chosen, and the volume, date and
        // clearance go with it.
        QTest::newRow("another patient's serum puts the urine away with its volume")
            << true << "serum" << "3" << 0 << "" << "" << "" << 1;
        QTest::newRow("a volume typed and not saved, another patient's serum, Cancel stays with the pair")
            << false << "serum" << "3" << int(qv::vbCancel) << "2" << "1440" << "80" << 0;
        QTest::newRow("the same urine sample chosen again keeps its volume")
            << false << "urine" << "2" << 0 << "2" << "1440" << "80" << 0;
        QTest::newRow("another serum sample of the patient keeps the urine's volume")
            << false << "serum" << "1" << 0 << "2" << "1440" << "80" << 0;
    }
    void theVolumeOfOneCollectionIsNeverAnothers()
    {
        QFETCH(bool, saved);
        QFETCH(QString, list);
        QFETCH(QString, sample);
        QFETCH(int, answer);
        QFETCH(QString, urine);
        QFETCH(QString, volume);
        QFETCH(QString, clearance);
        QFETCH(int, stored);
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "1"));
        // Typed before the urine sample: the volume of the sample chosen next.
        QTest::keyClicks(f.tvolume, "1440");
        QVERIFY(tu::choose(f.cUrine, "2"));
        // No LostFocus call is needed: choosing the urine completes the pair, and the clearance is
        // worked out at once from the volume already in the box.
        QCOMPARE(f.lcc->text(), QStringLiteral("80"));
        if (saved)
            f.cmdSave->click();
        // Boxes are counted from here, so one shown while the pair was being set up or saved does
        // not enter the comparison.
        const qsizetype before = qv::BoxHook::shown().size();
        if (answer)
            qv::BoxHook::push(answer);
        QVERIFY(tu::choose(list == QLatin1String("urine") ? f.cUrine : f.cSerum, sample));
        // Exactly one question when an answer is expected and none otherwise. An unexpected box
        // fails here even though no answer was pushed for it.
        QCOMPARE(qv::BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        QCOMPARE(f.cUrine->currentText(), urine);
        // Checks both directions at once: the urine date is empty exactly when no urine is on
        // show.
        QCOMPARE(f.lurinedate->text().isEmpty(), urine.isEmpty());
        QCOMPARE(f.tvolume->text(), volume);
        QCOMPARE(f.lcc->text(), clearance);
        QCOMPARE(count("BioResults", 2, "CCL"), stored);
        // Sample 5 holds a protein of 0.5, so 1440 ml carried over to it and saved would leave a
        // 24UPRO row of 0.720 here.
        QCOMPARE(count("BioResults", 5, "24UPRO"), 0);
    }

    void creatSerumWithoutDateOfBirthHasNoUrine()
    {
        auto& f = tu::openWeek(March1.addDays(6));
        QVERIFY(tu::choose(f.cSerum, "6"));
        QCOMPARE(f.lname[0]->text(), QStringLiteral("NODOB SAM"));
        QCOMPARE(f.ldob[0]->text(), QString());
        // Without a date of birth the patient cannot be matched to a urine. The list must then be
        // empty; the urines 2, 4 and 5 of the other patients must not stay on offer.
        QCOMPARE(f.cUrine->count(), 0);
    }

    // Follows one sample through loading, typing, two saves, a volume of 0 and a print. The steps
    // build on one another, so their order matters.
    void urineAmountsStoredAndQueued()
    {
        definition("UUREA", "mmol/L", "U", 0);
        definition("UNA", "mmol/L", "U", 1);
        definition("24UUREA", "mmol/24h", "U");
        definition("24UNA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        // Just the urea is stored beforehand. The sodium box stays open for typing, which puts a
        // locked and an open concentration side by side.
        result(7, "UUREA", "300", March1, "U");
        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        // Blanks and leading zeros are taken off when the box is left, so " 007" finds sample 7.
        f.txtSampleID->setText(" 007");
        f.txtSampleID_LostFocus();
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("7"));
        QCOMPARE(f.tName->text(), QStringLiteral("STONE BOB"));
        // A stored value is shown with blanks after it, so the comparison has to include them.
        QCOMPARE(f.tmmol[1]->text(), QStringLiteral("300   "));
        // A concentration the sample already holds is locked; one it does not hold can be typed.
        QVERIFY(f.tmmol[1]->isReadOnly());
        QVERIFY(!f.tmmol[2]->isReadOnly());
        // The sample holds no collection period, so the screen starts from 24 hours.
        QCOMPARE(f.tUnits->text(), QStringLiteral("24"));

        QTest::keyClicks(f.txtVolume, "2000");
        f.txtVolume_LostFocus();
        // 300 x 2000 / 1000 = 600.
        QCOMPARE(f.tper24[1]->text(), QStringLiteral("600   "));
        // The last amount follows the urea amount: 600 x 0.028 = 16.8, and further down 450 x
        // 0.028 = 12.6.
        QCOMPARE(f.tper24[9]->text(), QStringLiteral("16.8"));

        const int beeps = qv::beepCount();
        // The letter is turned away with one beep and the digits around it are kept, so the box
        // ends at 140.
        QTest::keyClicks(f.tmmol[2], "14a0");
        QCOMPARE(f.tmmol[2]->text(), QStringLiteral("140"));
        QCOMPARE(qv::beepCount(), beeps + 1);
        f.txtVolume->setText("1500");
        f.udHours->setValue(0); // one hour at the least
        QCOMPARE(f.tUnits->text(), QStringLiteral("1"));
        f.udHours->setValue(12);
        QCOMPARE(f.tUnits->text(), QStringLiteral("12"));
        f.txtVolume_LostFocus();
        // 300 x 1500 / 1000 = 450. The period is 12 hours by now and the amount is not scaled by
        // it: it is the amount in the volume collected.
        QCOMPARE(f.tper24[1]->text(), QStringLiteral("450   "));
        // 140 x 1500 / 1000 = 210, without the blanks that follow an amount worked out from a
        // stored concentration.
        QCOMPARE(f.tper24[2]->text(), QStringLiteral("210"));
        QCOMPARE(f.tper24[9]->text(), QStringLiteral("12.6"));

        f.cmdSave->click();
        QVERIFY(!f.cmdSave->isEnabled());
        // Once saved, the typed sodium is a value the sample holds and is locked like the urea.
        QVERIFY(f.tmmol[2]->isReadOnly());
        QCOMPARE(row("BioResults", 7, "UNA")["SampleType"].toString(), QStringLiteral("U"));
        // Stored without the blanks that the box shows after the number.
        QCOMPARE(row("BioResults", 7, "24UUREA")["Result"].toString(), QStringLiteral("450"));
        QCOMPARE(row("BioResults", 7, "24UNA")["Operator"].toString(), qv::UserCode);
        QCOMPARE(row("BioResults", 7, "24VOL")["Result"].toString(), QStringLiteral("1500"));

        // A second save: the typed sodium once, amounts and volume as repeats.
        f.txtVolume_LostFocus();
        f.cmdSave->click();
        QCOMPARE(count("BioResults", 7, "UNA"), 1);
        // The sodium is locked after the first Save and is not stored again, so it must not turn
        // up as a repeat either.
        QCOMPARE(count("BioRepeats", 7, "UNA"), 0);
        QCOMPARE(count("BioRepeats", 7, "24UUREA"), 1);
        QCOMPARE(count("BioRepeats", 7, "24UNA"), 1);
        QCOMPARE(count("BioRepeats", 7, "24VOL"), 1);
        // The amount in box 9 is for the screen alone: its value must reach neither results table.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults WHERE Result = '12.6'").toInt(), 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioRepeats WHERE Result = '12.6'").toInt(), 0);

        // Volume 0 empties every amount, and a save then stores nothing.
        f.txtVolume->setText("0");
        f.txtVolume_LostFocus();
        for (QLineEdit* t : f.tper24)
            QCOMPARE(t->text(), QString());
        // Counted before the press, because the second Save has already put rows in this table.
        // The volume is covered too: a 0 stored as a repeat would raise the count.
        const int stored = db::scalar(0, "SELECT COUNT(*) FROM BioRepeats").toInt();
        f.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioRepeats").toInt(), stored);

        f.cmdPrint->click();
        f.cmdPrint->click();
        QCOMPARE(tu::queued(7, "B"), 1);
        // first() needs at least one row, which the count just above has made sure of.
        const db::Row req = db::rows(0, "SELECT Initiator, UsePrinter FROM PrintPending WHERE SampleID = 7").first();
        QCOMPARE(req["Initiator"].toString(), qv::UserName);
        QCOMPARE(req["UsePrinter"].toString(), QString());
    }

    // The collection period is the one the sample holds or the up-down set:
    // its box only shows it, and a box painted over works out nothing else.
    void urineAmountsTakeThePeriodKeptNotItsBox()
    {
        definition("UUREA", "mmol/L", "U", 0);
        definition("24UUREA", "mmol/24h", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UUREA", "300", March1, "U");
        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        f.txtSampleID->setText("7");
        f.txtSampleID_LostFocus();
        f.udHours->setValue(12);
        // Written into the box past the up-down, so the box and the period kept now disagree: 0
        // against 12.
        f.tUnits->setText(QStringLiteral("0"));
        QTest::keyClicks(f.txtVolume, "2000");
        f.txtVolume_LostFocus();
        // 300 x 2000 / 1000 = 600, the same as with an untouched box.
        QCOMPARE(f.tper24[1]->text(), QStringLiteral("600   "));
    }

    // The amounts are worked out from the concentrations the sample holds: a
    // concentration stored or changed at another workstation after the load
    // refuses the save in one sentence; the sample then shows it, locked, with
    // the amounts from it, and a second Save stores them.
    void urineAmountsFromWhatTheSampleHolds_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("typedSodium");
        QTest::addColumn<QString>("shownSodium");
        QTest::addColumn<QString>("sodiumAmount");
        QTest::addColumn<QString>("told"); // what the sentence says after "... (<rows>). Nothing was saved; "
        QTest::addColumn<bool>("readAgain"); // the sample's number left again before Save
        const QString shown = QStringLiteral("the screen now shows the sample as stored, with the amounts worked out from it.");
        // The stored 55 gives 55 x 1500 / 1000 = 82.5. The typed 40 would give 60, so the amount
        // shows which of the two was used.
        QTest::newRow("a sodium typed here and stored there first: the box shows the stored one, and the sentence says so")
            << "INSERT INTO BioResults (SampleID, Code, Result, SampleType) VALUES (7, 'UNA', '55', 'U')" << "40"
            << "55.0 " << "82.5 "
            << "(Sodium). Nothing was saved; " + shown
                   + " Sodium shows the value stored there, not the one you typed. Your other entries are still on "
                     "the screen."
            << false;
        QTest::newRow("a sodium typed here and stored there first, the sample read again: the typing stays open until Save")
            << "INSERT INTO BioResults (SampleID, Code, Result, SampleType) VALUES (7, 'UNA', '55', 'U')" << "40"
            << "55.0 " << "82.5 "
            << "(Sodium). Nothing was saved; " + shown
                   + " Sodium shows the value stored there, not the one you typed. Your other entries are still on "
                     "the screen."
            << true;
        // With no sodium typed or stored, its box and amount stay empty. The urea amount to be
        // stored by the second Save becomes 200 x 1500 / 1000 = 300.
        QTest::newRow("the stored urea changed there")
            << "UPDATE BioResults SET Result = '200' WHERE SampleID = 7 AND Code = 'UUREA'" << "" << "" << ""
            << "(Urea). Nothing was saved; " + shown + " Your entries are still on the screen." << false;
        // With the urea gone there is no amount to work out, and the second Save must leave no
        // 24UUREA row from the old 300.
        QTest::newRow("the stored urea removed there")
            << "DELETE FROM BioResults WHERE SampleID = 7 AND Code = 'UUREA'" << "" << "" << ""
            << "(Urea). Nothing was saved; " + shown + " Your entries are still on the screen." << false;
    }
    // The order is what counts: load, type, change the table, then Save. A change made before the
    // load would simply be read with the sample and nothing would be refused.
    void urineAmountsFromWhatTheSampleHolds()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typedSodium);
        definition("UUREA", "mmol/L", "U", 0);
        definition("UNA", "mmol/L", "U", 1);
        definition("24UUREA", "mmol/24h", "U");
        definition("24UNA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UUREA", "300", March1, "U");
        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        f.txtSampleID->setText("7");
        f.txtSampleID_LostFocus();
        QTest::keyClicks(f.txtVolume, "1500");
        f.txtVolume_LostFocus();
        if (!typedSodium.isEmpty())
            QTest::keyClicks(f.tmmol[2], typedSodium);
        db::exec(0, elsewhere);
        QFETCH(bool, readAgain);
        if (readAgain) {
            // The typing is never shown locked as the sample's own value.
            f.txtSampleID_LostFocus();
            // Reading the sample again does not replace the typed 40 by the stored 55. The clash
            // is left for Save to report, and the box stays open until then.
            QCOMPARE(f.tmmol[2]->text(), typedSodium);
            QVERIFY(!f.tmmol[2]->isReadOnly());
        }
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.cmdSave->click();
        QFETCH(QString, told);
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The 24-hour urine of sample 7 was changed at another workstation after you "
                                            "opened it ") + told});
        QCOMPARE(count("BioResults", 7, "24UUREA"), 0);
        QCOMPARE(count("BioResults", 7, "24UNA"), 0);
        QCOMPARE(count("BioResults", 7, "24VOL"), 0);
        // The volume is not in dispute, so the refusal leaves it in the box for the second Save.
        QCOMPARE(f.txtVolume->text(), QStringLiteral("1500"));
        QTEST(f.tmmol[2]->text(), "shownSodium");
        // The sodium is locked in exactly the rows where it was stored elsewhere; in the urea rows
        // its box is still open.
        QCOMPARE(f.tmmol[2]->isReadOnly(), !typedSodium.isEmpty());
        QTEST(f.tper24[2]->text(), "sodiumAmount");
        // The second Save stores amounts from what the sample holds.
        const QString urea = db::scalar(0, "SELECT Result FROM BioResults WHERE SampleID = 7 AND Code = 'UUREA'").toString();
        const qsizetype boxes = qv::BoxHook::shown().size();
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::shown().size(), boxes);
        // Reckoned from the table and not from the screen: 200 gives 300. After the delete there
        // is no urea, and both sides are empty.
        QCOMPARE(db::scalar(0, "SELECT Result FROM BioResults WHERE SampleID = 7 AND Code = '24UUREA'").toString(),
                 urea.isEmpty() ? QString() : QString::number(urea.toDouble() * 1.5));
        if (!typedSodium.isEmpty())
            QCOMPARE(row("BioResults", 7, "24UNA")["Result"].toString(), QStringLiteral("82.5"));
    }

    // A Save that fails for another reason than another workstation's change
    // (the results table held or taken away) says so once; the volume and the
    // sodium typed stay, Save stays offered, nothing is stored; the same Save
    // then stores them.
    void urineSaveThatFailsIsToldOnce()
    {
        definition("UUREA", "mmol/L", "U", 0);
        definition("UNA", "mmol/L", "U", 1);
        definition("24UUREA", "mmol/24h", "U");
        definition("24UNA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UUREA", "300", March1, "U");
        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        f.txtSampleID->setText("7");
        f.txtSampleID_LostFocus();
        QTest::keyClicks(f.txtVolume, "1500");
        f.txtVolume_LostFocus();
        QTest::keyClicks(f.tmmol[2], "40");
        qv::BoxHook::reset();
        // Takes the results table away, so the save fails in the database although no value of the
        // sample has changed.
        db::exec(0, "ALTER TABLE BioResults RENAME TO BioResultsAway");
        f.cmdSave->click();
        // Put back straight after the press, because the counts below and the second Save need the
        // table.
        db::exec(0, "ALTER TABLE BioResultsAway RENAME TO BioResults");
        // The text must not blame another workstation, and the list must hold this one box.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The 24-hour urine of sample 7 could not be saved. Nothing was changed.")});
        QCOMPARE(count("BioResults", 7, "UNA"), 0);
        QCOMPARE(count("BioResults", 7, "24VOL"), 0);
        QCOMPARE(f.txtVolume->text(), QStringLiteral("1500"));
        QCOMPARE(f.tmmol[2]->text(), QStringLiteral("40"));
        // Save has to stay on, or the user could not try again without typing something once more.
        QVERIFY(f.cmdSave->isEnabled());
        qv::BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(row("BioResults", 7, "UNA")["Result"].toString(), QStringLiteral("40"));
        QCOMPARE(row("BioResults", 7, "24VOL")["Result"].toString(), QStringLiteral("1500"));
    }

    // What the next sample shows and stores after one whose volume and
    // collection period were on show.
    void urineNextSampleStartsFromItsOwnCollection_data()
    {
        QTest::addColumn<QString>("storedVolume"); // of the next sample, "" for none
        QTest::addColumn<QString>("storedHours");
        QTest::addColumn<QString>("volume");       // shown for the next sample
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("ureaAmount");
        // Sample 7 has 2000 ml and 6 hours. Neither may carry over: the volume is empty, the
        // period goes back to 24, and without a volume there is no urea amount.
        QTest::newRow("a sample without a volume shows none, not the last one's") << "" << "" << "" << "24" << "";
        // 300 x 1000 / 1000 = 300. The sample's own 12 hours are shown and do not scale the
        // amount.
        QTest::newRow("a sample with its own volume and period shows them")
            << "1000" << "12" << "1000" << "12" << "300   ";
    }
    void urineNextSampleStartsFromItsOwnCollection()
    {
        QFETCH(QString, storedVolume);
        QFETCH(QString, storedHours);
        QFETCH(QString, volume);
        QFETCH(QString, hours);
        QFETCH(QString, ureaAmount);
        definition("UUREA", "mmol/L", "U", 0);
        definition("24UUREA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        definition("887", "Hrs", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UUREA", "300", March1, "U");
        result(7, "24VOL", "2000", March1, "U");
        // The collection period is kept as a result of the sample under code 887; the screen is
        // expected to show this 6 as its hours.
        result(7, "887", "6", March1, "U");
        patient(8, "KIDD ANN", tu::DobA, "C8");
        result(8, "UUREA", "300", March1, "U");
        if (!storedVolume.isEmpty())
            result(8, "24VOL", storedVolume, March1, "U");
        if (!storedHours.isEmpty())
            result(8, "887", storedHours, March1, "U");

        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        f.txtSampleID->setText("7");
        f.txtSampleID_LostFocus();
        QCOMPARE(f.txtVolume->text(), QStringLiteral("2000"));
        QCOMPARE(f.tUnits->text(), QStringLiteral("6"));
        f.txtVolume->setText("2500"); // typed for sample 7, not saved
        f.txtVolume_LostFocus();

        // Another sample: the typed volume is asked about; No lets it go.
        qv::BoxHook::push(qv::vbNo);
        f.txtSampleID->setText("8");
        f.txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("24-hour urine has changed. Save?"));
        QCOMPARE(f.txtVolume->text(), volume);
        QCOMPARE(f.tUnits->text(), hours);
        // The box and the up-down are checked separately, because the period could be right in one
        // and left from sample 7 in the other.
        QCOMPARE(f.udHours->value(), hours.toInt());
        QCOMPARE(f.tper24[1]->text(), ureaAmount);
        f.cmdSave->click();
        // Looks under sample 8 for anything of sample 7: the volumes 2000 and 2500, and the urea
        // amounts they would give, 300 x 2.5 = 750 and 300 x 2 = 600.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults WHERE SampleID = 8 AND Result IN ('2000', '2500', "
                               "'750', '600')")
                     .toInt(),
                 0);

        // The same sample read again keeps the volume typed for it, over the
        // stored one too.
        f.txtVolume->setText("1500");
        f.txtSampleID_LostFocus();
        QCOMPARE(f.txtVolume->text(), QStringLiteral("1500"));
    }

    // A load shows what the sample holds. Typing made while no sample was
    // shown belongs to none: the load asks about it first (it can only be
    // given up) and never shows it as the sample's value.
    void typingWithNoSampleShownIsNeverTheSamplesValue_data()
    {
        QTest::addColumn<QString>("typedIn");  // "sodium" or "volume"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sample");   // shown after
        QTest::addColumn<QString>("sodium");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("amount");   // of sodium
        // The stored values win: 100 x 2000 / 1000 = 200. The typed 77 with the typed 1500 ml
        // would have given 115.5.
        QTest::newRow("a sodium typed, Yes gives it up: the stored sodium shown locked, the amount from it")
            << "sodium" << int(qv::vbYes) << "7" << "100.0 " << true << "2000" << "200.0 ";
        QTest::newRow("a volume typed, Yes gives it up: the stored volume shown")
            << "volume" << int(qv::vbYes) << "7" << "100.0 " << true << "2000" << "200.0 ";
        // After No the typing stands with its own amount, 77 x 1500 / 1000 = 115.5, and the sample
        // number is emptied, so the screen does not claim to show sample 7.
        QTest::newRow("a sodium typed, No stays with no sample shown and the typing")
            << "sodium" << int(qv::vbNo) << "" << "77" << false << "1500" << "115.5";
    }
    void typingWithNoSampleShownIsNeverTheSamplesValue()
    {
        QFETCH(QString, typedIn);
        QFETCH(int, answer);
        definition("UNA", "mmol/L", "U", 1);
        definition("24UNA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UNA", "100", March1, "U");
        result(7, "24VOL", "2000", March1, "U");
        auto& f = qvtest::openScreen<qv::frm24hrUrine>();
        // The volume is typed in each row, before a sample number is entered; the sodium is added
        // just for the rows that name it.
        QTest::keyClicks(f.txtVolume, "1500");
        if (typedIn == QLatin1String("sodium"))
            QTest::keyClicks(f.tmmol[2], "77");
        f.txtVolume_LostFocus();
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        qv::BoxHook::push(answer);
        f.txtSampleID->setText("7");
        f.txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("No sample is shown, so what was typed cannot be saved. Give it up?")});
        // QTEST compares with the column of that name in the current row, so these five checks
        // cover both the Yes and the No outcome.
        QTEST(f.txtSampleID->text(), "sample");
        QTEST(f.tmmol[2]->text(), "sodium");
        QTEST(f.tmmol[2]->isReadOnly(), "locked");
        QTEST(f.txtVolume->text(), "volume");
        QTEST(f.tper24[2]->text(), "amount");
        // After No there is no sample on show, so the Save steps below do not apply.
        if (answer != qv::vbYes)
            return;
        // Nothing typed is left to ask about, and Save stores the amounts of
        // the sample as it is.
        qv::BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(row("BioResults", 7, "24UNA")["Result"].toString(), QStringLiteral("200.0"));
        // The sodium was the sample's own, so saving the amounts must not add a second row for it.
        QCOMPARE(count("BioResults", 7, "UNA"), 1);
    }

    // A concentration or a volume typed and not saved is asked about when
    // the screen is left by Escape, Exit or the close box; nothing typed,
    // nothing asked.
    void typedWorkAskedAboutOnLeaving_data()
    {
        QTest::addColumn<bool>("clearance"); // the creatinine clearance, else the 24-hour urine
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // Answer 0 means that no question is expected; a box that came up all the same would fail
        // the count further down.
        QTest::newRow("24-hour urine, nothing typed, Escape") << false << "Escape" << false << 0 << true;
        QTest::newRow("24-hour urine, a sodium typed, Escape, Cancel") << false << "Escape" << true << int(qv::vbCancel) << false;
        QTest::newRow("24-hour urine, a sodium typed, close box, No") << false << "close" << true << int(qv::vbNo) << true;
        // Yes stores the sodium and then lets the screen close; the stored row is what tells this
        // outcome apart from No.
        QTest::newRow("24-hour urine, a sodium typed, Exit, Yes") << false << "Exit" << true << int(qv::vbYes) << true;
        QTest::newRow("clearance, nothing typed, close box") << true << "close" << false << 0 << true;
        QTest::newRow("clearance, a volume typed, Escape, Cancel") << true << "Escape" << true << int(qv::vbCancel) << false;
        QTest::newRow("clearance, a volume typed, Exit, No") << true << "Exit" << true << int(qv::vbNo) << true;
    }
    void typedWorkAskedAboutOnLeaving()
    {
        QFETCH(bool, clearance);
        QFETCH(QString, road);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        definition("UNA", "mmol/L", "U", 1);
        definition("24UNA", "mmol/24h", "U");
        definition("24VOL", "ml", "U");
        patient(7, "STONE BOB", tu::DobB, "C7");
        result(7, "UCRE", "6", March1, "U");
        // Both screens are handled through their common base from here on, so the ways of leaving
        // are written once for the two of them.
        qv::Screen* screen = nullptr;
        QPushButton* exit = nullptr;
        if (clearance) {
            auto& f = tu::openWeek(March1.addDays(6));
            // No samples are chosen here: a volume typed without a pair is work to ask about as
            // well.
            if (typed)
                QTest::keyClicks(f.tvolume, "1500");
            screen = &f;
            exit = f.bcancel;
        } else {
            auto& f = qvtest::openScreen<qv::frm24hrUrine>();
            f.txtSampleID->setText("7");
            f.txtSampleID_LostFocus();
            if (typed) {
                f.txtVolume->setText("2000");
                // Typed with keys, as a user would do it; the volume above is just set, being
                // needed alongside the sodium.
                QTest::keyClicks(f.tmmol[2], "140");
            }
            screen = &f;
            exit = f.cmdCancel;
        }
        const qsizetype before = qv::BoxHook::shown().size();
        if (answer)
            qv::BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(screen, Qt::Key_Escape);
        else if (road == QLatin1String("Exit"))
            exit->click();
        else
            screen->close();
        QCOMPARE(qv::BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        // Cancel has to keep the screen loaded by each road, the close box included.
        QCOMPARE(screen->isUnloaded(), closed);
        // The sodium reaches the table after Yes and in no other row. The clearance screen has no
        // such box, so it is left out.
        if (!clearance)
            QCOMPARE(count("BioResults", 7, "UNA"), answer == qv::vbYes ? 1 : 0);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the code behind Q_OBJECT would be missing when linking.
QV_TEST(TestTimedUrineScreens)
#include "tst_timedurinescreens.moc"
