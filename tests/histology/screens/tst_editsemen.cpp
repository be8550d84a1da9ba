// The semen analysis screen: the number box, the actions with their checks
// and writes, un-validation, print requests, navigation and the patient feed.
#include "results/EntryFixture.h"
#include "RecentListRoads.h"
#include "frame/core/Clock.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/Settings.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/frmDemogCheck.h"
#include "histology/SemenStore.h"
#include "histology/screens/frmEditSemen.h"
#include "support/RefuseWrites.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditSemen;

namespace {

namespace tst_editsemen {
// Added to the typed number to make the SampleID in the tables: sample 41 is stored as 70000041.
// init() gives the screen the same offset, and the two must agree or the tests would read other
// rows than the screen writes.
constexpr qint64 Offset = 70000000;
} // namespace tst_editsemen

// Opens the screen on a sample by way of the remembered number, as a user would find it on
// starting. An empty number opens it with no sample on show, which the tests of side buttons and
// saves use. The caller owns the screen.
std::unique_ptr<frmEditSemen> openSemen(const QString& number = QStringLiteral("41"))
{
    // Stored before the screen is made, since the screen takes its first sample from this setting.
    // Writing it in each call also replaces the number that an earlier save has left there.
    qv::SaveSetting("StartUp", "LastUsedSemen", number);
    auto f = std::make_unique<frmEditSemen>();
    f->show();
    f->activate();
    return f;
}

namespace tst_editsemen {
// Fills in name, sex and ward, enough for a save or print to pass its checks. Tests that need a
// refusal take one of them away again afterwards.
void typePatient(frmEditSemen& f)
{
    f.txtName->setText(QStringLiteral("John Byrne"));
    f.txtSex->setText(QStringLiteral("Male"));
    f.cmbWard->setCurrentText(QStringLiteral("Ward A"));
}
} // namespace tst_editsemen

// Binds the id to the statement's question mark, so a statement must have exactly one. Tests that
// count a whole table therefore write "SampleID >= ?" and pass 0.
int scalar(const char* sql, qint64 id)
{
    return db::scalar(0, sql, {id}).toInt();
}

// Takes the number as typed and adds the offset itself. Details and analysis are both marked
// valid, as validating on the screen would leave them, so the sample opens locked.
void validatedSample(qint64 typed)
{
    const qint64 id = typed + tst_editsemen::Offset;
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                "VALUES (?, 'John Byrne', 'Ward A', 'M', 1, 'Pellbrook')",
             {id});
    db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 1)", {id});
}

} // namespace

// Tests open the screen on a sample, change boxes by key or by call, press a button and compare
// boxes, messages and tables. Answers to questions are queued in BoxHook beforehand, because a
// question is asked and answered inside the click. Another workstation is played by writing to the
// tables after the sample was loaded, and a failing database by RefuseWrites.
class TestEditSemen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The offset is set after the general reset, so it is in place when a test opens its
        // screen.
        reset();
        qv::SEMENOFFSET.setAll(double(tst_editsemen::Offset));
    }

    // Keys typed into the recent-sample list choose nothing: the sample on
    // show stays and nothing is asked.
    void theRecentListTakesNoKeys_data()
    {
        // The roads are shared with the tests of other recent lists; recentroads::press() in the
        // test below turns the name of a road into keys.
        recentroads::addRoadRows();
    }
    void theRecentListTakesNoKeys()
    {
        QFETCH(QString, road);
        auto f = openSemen("41");
        f->cMRU->addItems({QStringLiteral("44"), QStringLiteral("45")});
        // A combo box that gets its first items makes the first one current. With nothing current,
        // a key that did choose an item would show as a change.
        f->cMRU->setCurrentIndex(-1);
        recentroads::press(f->cMRU, road);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("41"));
        QVERIFY(qv::BoxHook::texts().isEmpty());
    }

    // The date order is checked whenever a date or a time changes, however
    // it was changed; nothing else is needed to show or clear the error.
    void theDateOrderIsCheckedWhenADateOrTimeChanges_data()
    {
        // The change names the box to be altered, and error says whether the sample, received and
        // run dates are then out of order. The last row alters two dates but keeps them in order.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("error");
        QTest::newRow("a sample date picked after the received date") << "sample date" << true;
        QTest::newRow("a run date picked before the received date") << "run date" << true;
        QTest::newRow("a sample time typed after the received time") << "sample time" << true;
        QTest::newRow("a received date picked after the sample, in order") << "received date" << false;
    }
    void theDateOrderIsCheckedWhenADateOrTimeChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, error);
        auto f = openSemen("41");
        const QDate today = qv::Clock::now().date();
        // isHidden() asks about the label's own state, whereas isVisible() would also be false
        // because of a hidden parent.
        QVERIFY(f->lblDateError->isHidden());
        if (change == "sample date") {
            // One day after the date the sample was received, which for a new sample is today.
            f->dtSampleDate->setDate(today.addDays(1));
        } else if (change == "run date") {
            f->dtRunDate->setDate(today.addDays(-1));
        } else if (change == "sample time") {
            // The received time is typed first, as 09:00, and then the sample time as 10:00. On
            // the same day that puts the sample an hour after its receipt, so the times count and
            // not just the dates.
            f->tRecTime->setFocus();
            QTest::keyClicks(f->tRecTime, "0900");
            f->tSampleTime->setFocus();
            QTest::keyClicks(f->tSampleTime, "1000");
        } else {
            // Sample two days ago, received yesterday and run today: in order at the end, so no
            // error may be left standing.
            f->dtSampleDate->setDate(today.addDays(-2));
            f->dtRecDate->setDate(today.addDays(-1));
        }
        QCOMPARE(!f->lblDateError->isHidden(), error);
        if (error) {
            // Put back in order, the error goes.
            f->dtSampleDate->setDate(today.addDays(-3));
            // Sample three days ago, received two days ago, run today. The label is read after the
            // last of the three changes, when the order is right again.
            f->dtRecDate->setDate(today.addDays(-2));
            f->dtRunDate->setDate(today);
            QVERIFY(f->lblDateError->isHidden());
        }
    }

    void numberBox_data()
    {
        // What is typed is either emptied from the box or turned into a usable number. 2147483648
        // is one more than a signed 32-bit integer can hold, and 12.7 is cut to 12, not rounded to
        // 13.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("beyond 31 bits") << "2147483648" << "";
        QTest::newRow("decimal") << "12.7" << "12";
    }
    void numberBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto f = openSemen();
        f->txtSampleID->setText(typed);
        // Called by hand, since setText() doesn't move the focus and the number is checked on
        // leaving the box.
        f->txtSampleID_LostFocus();
        QCOMPARE(f->txtSampleID->text(), shown);
    }

    // F2 in the demographic comment puts the comment of the two characters
    // before the caret in their place and keeps what was typed after it.
    void demographicCommentCodeKeepsWhatFollowsTheCaret()
    {
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('DE', 'XY', 'Fasting', 1)");
        auto f = openSemen();
        f->txtDemographicComment->setPlainText(QStringLiteral("abc XY tail"));
        QTextCursor cur = f->txtDemographicComment->textCursor();
        // The caret stands right after XY: "abc " takes positions 0 to 3, X and Y are 4 and 5. F2
        // looks at those two characters, not at the end of the text.
        cur.setPosition(6);
        f->txtDemographicComment->setTextCursor(cur);
        f->txtDemographicComment->setFocus();
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("abc Fasting tail"));
        // The code began at 4 and "Fasting" has seven letters, so the caret comes to 11, just
        // after the inserted text and before " tail".
        QCOMPARE(f->txtDemographicComment->textCursor().position(), 11);
        // A replaced code counts as a change by the user, so it can be saved without a further
        // key.
        QVERIFY(f->cmdSave->isEnabled());

        // The blank before a one-letter code is the user's: the two characters
        // are no code, and the blank stays.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('DE', 'N', 'Normal', 1)");
        f->txtDemographicComment->setPlainText(QStringLiteral("Seen N"));
        cur = f->txtDemographicComment->textCursor();
        // At position 6 the two characters before the caret are a blank and N. Trimming them would
        // find the code N, insert "Normal" and swallow the blank; so the pair must be looked up as
        // it stands.
        cur.setPosition(6);
        f->txtDemographicComment->setTextCursor(cur);
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Seen N"));
    }

    // Save stores the sample, remembers its number and moves to the next.
    void saveMovesOn()
    {
        auto f = openSemen("41");
        tst_editsemen::typePatient(*f);
        // Typing stops at the volume's five characters.
        f->cmbVolume->lineEdit()->setFocus();
        // Six characters are typed and the box takes five, so the 5 at the end is lost. Keys are
        // used because the limit is one on typing: a longer stored volume is shown whole, as a
        // later test checks.
        QTest::keyClicks(f->cmbVolume->lineEdit(), "12.345");
        QCOMPARE(f->cmbVolume->currentText(), QStringLiteral("12.34"));
        f->txtMorphology->setText("4");
        f->lblSemenMorph_Click(); // "% Normal Forms", kept as the option
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        // Changes the label behind the screen's back. The save must not read the title from here,
        // and reloading 41 below shows that the clicked title was stored.
        f->lblSemenMorph->setText(qv::AbnormalFormsTitle); // the label only shows the title
        f->cmdSave->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 41 + tst_editsemen::Offset), 1);
        QCOMPARE(db::scalar(0, "SELECT Volume FROM SemenResults WHERE SampleID = ?", {41 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("12.34"));
        // The number remembered is that of the sample saved, 41, although the screen has already
        // moved to 42.
        QCOMPARE(qv::GetSetting("StartUp", "LastUsedSemen"), QStringLiteral("41"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("42"));
        QVERIFY(f->cmdSave->isEnabled() && f->cmdSaveHold->isEnabled());

        // The stored title comes back though the option was toggled back.
        f->lblSemenMorph_Click();
        // The click on 42 turns the shared option back to the other title. From here the option
        // and the title stored with 41 differ, so the reload can show which of them wins.
        QCOMPARE(qv::SemenMorphologyTitleOption(), qv::AbnormalFormsTitle);
        qv::BoxHook::push(qv::vbNo); // the title clicked on 42 is not kept
        f->txtSampleID->setText("41");
        f->txtSampleID_LostFocus();
        // A stored sample brings its own title with it, so its figure keeps the meaning it was
        // entered with whatever the option says now.
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        QCOMPARE(f->txtMorphology->text(), QStringLiteral("4"));
    }

    // Every road to another sample, and Exit, asks about what was typed on
    // the sample on show: Yes stores it there, No drops it; a save its checks
    // refuse keeps the sample on show.
    void noRoadOffASampleLosesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("road");
        // The column is long because the vb answer constants are; QFETCH needs the very type the
        // column was declared with.
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("ward");     // the ward typed, which the save needs
        QTest::addColumn<bool>("stored");   // the name typed, under 41
        QTest::addColumn<QString>("shown"); // the number box afterwards; "" when the screen closed
        QTest::newRow("the up arrow, Yes stores the name") << "up" << qv::vbYes << true << true << "42";
        // After No there is nothing stored and no later sample with results to go to, so the arrow
        // shows 41 again, without the typed name.
        QTest::newRow("the next-sample arrow, No drops it") << "next" << qv::vbNo << true << false << "41";
        QTest::newRow("another number typed, Yes") << "number" << qv::vbYes << true << true << "45";
        // The save needs a ward. Without one the Yes leads to a refusal, and the screen must stay
        // where the typing is.
        QTest::newRow("a recent sample, Yes without a ward stays") << "recent" << qv::vbYes << false << false << "41";
        QTest::newRow("Exit, Yes without a ward stays") << "exit" << qv::vbYes << false << false << "41";
        QTest::newRow("Exit, Yes stores and closes") << "exit" << qv::vbYes << true << true << "";
    }
    void noRoadOffASampleLosesWhatWasTyped()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, ward);
        QFETCH(bool, stored);
        QFETCH(QString, shown);
        auto f = openSemen("41");
        f->cMRU->addItem(QStringLiteral("44"));
        tst_editsemen::typePatient(*f);
        if (!ward)
            f->cmbWard->setCurrentText(QString());
        f->txtName->setFocus();
        // Typed by key after the text set by typePatient(), so the name becomes "John Byrne Jr"
        // and the changed end is easy to find later.
        QTest::keyClicks(f->txtName, " Jr");
        QVERIFY(f->cmdSave->isEnabled());
        // The answer has to be waiting before the road is taken, since the question comes up
        // inside the call.
        qv::BoxHook::push(answer);
        bool closed = false;
        if (road == "up") {
            f->UpDown1_up->click();
        } else if (road == "next") {
            f->iRelevant[1]->click();
        } else if (road == "number") {
            f->txtSampleID->setText("45");
            f->txtSampleID_LostFocus();
        } else if (road == "recent") {
            f->cMRU->setCurrentIndex(f->cMRU->count() - 1);
            // A combo box sends activated() for a user's choice but not for setCurrentIndex(), so
            // the test sends it by hand.
            emit f->cMRU->activated(f->cMRU->count() - 1);
        } else {
            // unload() tells whether the screen really closed; false means that the refused save
            // has kept it open.
            closed = f->unload();
        }
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Demographic Details have changed!\nSave?"));
        // With a ward there is the question alone. Without one the question is followed by the
        // message of the check that refused the save.
        QCOMPARE(qv::BoxHook::texts().size(), ward ? 1 : 2); // the check's refusal follows
        // When nothing was stored there is no row, and the scalar reads as an empty text.
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {41 + tst_editsemen::Offset})
                     .toString(),
                 stored ? QStringLiteral("John Byrne Jr") : QString());
        QCOMPARE(closed, shown.isEmpty());
        if (!closed)
            QCOMPARE(f->txtSampleID->text(), shown);
        // Two kinds of row end on 41. After No the sample was read again and "Jr" is gone; after a
        // refused save the typing must still be in the box.
        if (shown == "41")
            QCOMPARE(f->txtName->text().endsWith("Jr"), !ward); // kept on show while its save was refused
    }

    // The morphology title option set at another workstation after this one
    // read it is not written over unseen by a click on the title: refused in
    // one sentence, the title clicked stays on show, and the next click
    // writes knowingly.
    void aMorphologyTitleSetElsewhereIsNotWrittenOver()
    {
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('SemenMorphologyTitle', ?)",
                 {qv::AbnormalFormsTitle});
        auto f = openSemen("41");
        // Done after the screen has read the option, so what the screen remembers and what is
        // stored now differ.
        db::exec(0, "UPDATE Options SET Contents = '% Normal Morphology' WHERE Description = 'SemenMorphologyTitle'");
        qv::BoxHook::push(qv::vbOK);
        f->lblSemenMorph_Click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The morphology title option was changed at another workstation after you opened it "
                                "(SemenMorphologyTitle). Nothing was saved; your entries are still on the screen."));
        // The other workstation's text is still there: the click compared the stored option with
        // the one read on opening before writing.
        QCOMPARE(qv::SemenMorphologyTitleOption(), QStringLiteral("% Normal Morphology"));
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        // The refusal has brought the stored value to the screen's knowledge, so this click may
        // write. It turns the label from the normal to the abnormal title and stores that.
        f->lblSemenMorph_Click();
        QCOMPARE(qv::SemenMorphologyTitleOption(), qv::AbnormalFormsTitle);
    }

    // A click whose option write fails (the table held) says so once: the
    // title stays this sample's, the next samples keep the stored one.
    void aMorphologyTitleNotKeptIsTold()
    {
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('SemenMorphologyTitle', ?)",
                 {qv::AbnormalFormsTitle});
        auto f = openSemen("42");
        // Clears what opening the screen may have recorded, so the comparison below sees the
        // click's message and nothing else.
        qv::BoxHook::reset();
        // With the table renamed the option can't be written. It gets its name back right after
        // the click, because the checks below read the option from it.
        db::exec(0, "ALTER TABLE Options RENAME TO OptionsAway");
        f->lblSemenMorph_Click();
        db::exec(0, "ALTER TABLE OptionsAway RENAME TO Options");
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The morphology title could not be kept for the next samples.")});
        // The label has changed although the option has not: the title applies to the sample on
        // show even when it can't be kept for later ones.
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        QCOMPARE(qv::SemenMorphologyTitleOption(), qv::AbnormalFormsTitle);
    }

    void saveKeepsValidation()
    {
        validatedSample(43);
        auto f = openSemen("43");
        QVERIFY(f->validated());
        QVERIFY(!f->fraSpecimen->isEnabled());
        // A click on a disabled button does nothing in Qt. The sample was opened unchanged, so the
        // button is enabled by hand to make the save run.
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        // Saving a validated sample writes its rows again, and the Valid mark must survive that in
        // both tables.
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 43 + tst_editsemen::Offset), 1);
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 43 + tst_editsemen::Offset), 1);
    }

    void invalidTimeWritesNothing()
    {
        auto f = openSemen("44");
        tst_editsemen::typePatient(*f);
        // There is no such time as 25:99. Both counts at the end are 0, so the time is checked
        // before the first of the two tables is written.
        f->tSampleTime->setText("25:99");
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Invalid Time"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Demographics WHERE SampleID = ?", 44 + tst_editsemen::Offset), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 44 + tst_editsemen::Offset), 0);
    }

    void failedWriteStaysOnTheSample()
    {
        // The sample already has its details, so the save is an update, the kind of write refused
        // below. For a new sample it would be an insert and would go through.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Hospital) VALUES (?, 'John Byrne', 'Ward A', 'Pellbrook')",
                 {45 + tst_editsemen::Offset});
        auto f = openSemen("45");
        f->txtName->setText("Changed Name");
        {
            RefuseWrites refuse("Demographics", "UPDATE");
            f->cmdSave->setEnabled(true);
            f->cmdSave->click();
        }
        // Save moves to the next sample when it succeeds, as saveMovesOn() shows with 41 and 42.
        // After a failure it must stay on 45, where the typed name can be saved again.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("45"));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {45 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("John Byrne"));
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The sample could not be saved."));
        QCOMPARE(f->txtName->text(), QStringLiteral("Changed Name"));
    }

    void unvalidation()
    {
        validatedSample(46);
        auto f = openSemen("46");
        // Opening a sample doesn't put it on the recent list, so finding it there later is the
        // work of the un-validation.
        QCOMPARE(f->cMRU->findText(QStringLiteral("46")), -1);
        // Another workstation changed the count meanwhile: a wrong password
        // still reloads the sample and puts it on the recent list.
        db::exec(0, "UPDATE SemenResults SET SemenCount = '60' WHERE SampleID = ?", {46 + tst_editsemen::Offset});
        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdValidate->click();
        // One box in all: the request for the password. The wrong one gets no message of its own,
        // and the sample simply stays validated.
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Unvalidate ! Enter Password"}));
        QVERIFY(f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 46 + tst_editsemen::Offset), 1);
        // Was 45 when the sample was opened; 60 can have come from a fresh read of the table
        // alone.
        QCOMPARE(f->cmbCount->currentText(), QStringLiteral("60"));
        QVERIFY(f->cMRU->findText(QStringLiteral("46")) >= 0);
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdValidate->click();
        QVERIFY(!f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 46 + tst_editsemen::Offset), 0);
        // Un-validating takes the mark from the details as well as from the analysis, and
        // validating again puts it back on both.
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 46 + tst_editsemen::Offset), 0);
        // Validation again.
        f->cmdValidate->click();
        QVERIFY(f->validated());
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 46 + tst_editsemen::Offset), 1);
    }

    // A Validate that stored nothing leaves the button as the analysis now
    // stands, and the next click takes the road that state calls for: an
    // analysis validated at another workstation meanwhile shows VALID and asks
    // for the password to un-validate; a failed write leaves it to validate.
    void aValidationThatStoredNothingLeavesTheAnalysisAsItStands_data()
    {
        // Both rows begin with an analysis that is not validated and a click that fails to
        // validate it. They differ in what the database holds afterwards, and the button has to
        // follow that.
        QTest::addColumn<bool>("validatedElsewhere");
        QTest::newRow("validated at another workstation: VALID, the next click un-validates") << true;
        QTest::newRow("the write failed: Validate, the next click validates") << false;
    }
    void aValidationThatStoredNothingLeavesTheAnalysisAsItStands()
    {
        QFETCH(bool, validatedElsewhere);
        const qint64 id = 50 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 0, 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        auto f = openSemen("50");
        QVERIFY(!f->validated());
        qv::BoxHook::reset();
        if (validatedElsewhere) {
            db::Connection other;
            // A second connection writes as another workstation would, apart from the connection
            // that the screen uses.
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, "UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?", {id});
            f->cmdValidate->click();
        } else {
            // Lasts to the end of this branch, so it covers the first click and not the second one
            // further down.
            RefuseWrites refuse("SemenResults", "UPDATE");
            f->cmdValidate->click();
        }
        QVERIFY(!qv::BoxHook::texts().isEmpty());
        QCOMPARE(f->validated(), validatedElsewhere);
        // The ampersand marks the shortcut letter in a Qt button text and is part of what text()
        // returns.
        QCOMPARE(f->cmdValidate->text(), validatedElsewhere ? QStringLiteral("&VALID") : QStringLiteral("&Validate"));
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), validatedElsewhere ? 1 : 0);

        qv::BoxHook::reset();
        // Needed by the first row alone. There the password is asked for, and a wrong one keeps
        // the analysis validated; in the other row the click validates and asks for none.
        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdValidate->click();
        QCOMPARE(qv::BoxHook::texts().contains(QStringLiteral("Unvalidate ! Enter Password")), validatedElsewhere);
        // Both rows end with 1 but get there differently: in one the mark was never taken off, in
        // the other this click has set it. The password question checked above is what tells the
        // two apart.
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 1);
        QVERIFY(f->validated());
    }

    // An analysis validated at another workstation after it was opened stays
    // as validated: Save and Save & Hold are refused in one sentence and
    // write nothing, not the count, not the morphology rows; the analysis
    // shows validated with the typing kept, a second save is refused too, and
    // the un-validation (with the password) stores the typing with it.
    void analysisValidatedMeanwhileStaysValidated_data()
    {
        // The names are those of the buttons as Qt objects; the test looks the button up by name
        // and so runs the same steps for both.
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "cmdSave";
        QTest::newRow("Save && Hold") << "cmdSaveHold";
    }
    void analysisValidatedMeanwhileStaysValidated()
    {
        QFETCH(QString, button);
        const qint64 id = 47 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 0, 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        auto f = openSemen("47");
        QVERIFY(!f->validated());
        f->cmbCount->lineEdit()->setFocus();
        // Selecting the old 45 first makes the typed 80 replace it; without that the keys would be
        // added to it.
        f->cmbCount->lineEdit()->selectAll();
        QTest::keyClicks(f->cmbCount->lineEdit(), "80");
        f->txtMorphology->setFocus();
        QTest::keyClicks(f->txtMorphology, "4");
        {
            // The second connection lives for this block only and is closed before the save is
            // pressed. Both tables are marked, as a validation on the other screen would do.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, "UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?", {id});
            db::exec(other, "UPDATE Demographics SET Valid = 1 WHERE SampleID = ?", {id});
        }
        const QString sentence = QStringLiteral("Sample 47 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        // Looks at the three things a half-done save could have altered: the count still 45, the
        // mark still 1 and no morphology row. A failed QCOMPARE inside leaves the lambda only; the
        // test counts as failed but runs on.
        const auto nothingWritten = [&] {
            QCOMPARE(db::scalar(0, "SELECT SemenCount FROM SemenResults WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("45"));
            QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ?", id), 0);
        };
        qv::BoxHook::reset();
        QPushButton* save = f->findChild<QPushButton*>(button);
        // Enabled by hand so that the click arrives whatever state the button is in.
        save->setEnabled(true);
        save->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        nothingWritten();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("47"));
        // The refused save has also brought the screen up to date: it now shows the sample as
        // validated and closes the specimen frame, yet the typed 80 and 4 remain in their boxes.
        QVERIFY(f->validated());
        QVERIFY(!f->fraSpecimen->isEnabled());
        QCOMPARE(f->cmbCount->currentText(), QStringLiteral("80"));
        QCOMPARE(f->txtMorphology->text(), QStringLiteral("4"));

        qv::BoxHook::reset();
        f->cmdSaveHold->setEnabled(true);
        // A repeated save doesn't get through here, unlike one refused because a value was changed
        // elsewhere, where the second press writes. A validation has to be taken off first.
        f->cmdSaveHold->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        nothingWritten();

        // The right password this time. Un-validating takes off the mark and stores the waiting
        // entries in one go, so the count turns from 45 to 80 without a further save.
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdValidate->click();
        QVERIFY(!f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 0);
        QCOMPARE(db::scalar(0, "SELECT SemenCount FROM SemenResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("80"));
        // The one morphology figure typed is kept as two rows in GenericResults, where there were
        // none before.
        QCOMPARE(scalar("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ?", id), 2);
    }

    // An analysis validated at another workstation after the sample was
    // opened closes the requester, the dates and the demographic comment
    // typed meanwhile: the save is refused in the lock's sentence, a second
    // one too, and leaving only offers to give the typing up. The patient's
    // identity stays open and is saved.
    void detailsTheAnalysisClosesStayClosedWhenValidatedMeanwhile_data()
    {
        // The box is found by its object name. The first three belong to what a validated analysis
        // closes; the name belongs to the patient's identity and may still be saved.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("an address typed: refused") << "taddress_0" << "1 Main Street" << false;
        QTest::newRow("a sample time typed: refused") << "tSampleTime" << "10:30" << false;
        QTest::newRow("the demographic comment typed: refused") << "txtDemographicComment" << "Haemolysed" << false;
        QTest::newRow("the patient's name typed: saved") << "txtName" << "John Burns" << true;
    }
    void detailsTheAnalysisClosesStayClosedWhenValidatedMeanwhile()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        const qint64 id = 60 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 0, 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        auto f = openSemen("60");
        QWidget* w = f->findChild<QWidget*>(box);
        QVERIFY(w);
        // The boxes are of two classes with different setters, so the class is asked for before
        // the text is put in.
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(typed);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setPlainText(typed);
        {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            // Only the analysis is marked, not the details. The refusal therefore has to come from
            // the analysis, since the details row still has Valid 0.
            db::exec(other, "UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?", {id});
        }
        // Reads the row afresh on each call. first() needs a row to be there, which the insert
        // above sees to.
        const auto details = [&] {
            return db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {id}).first();
        };
        const auto comments = [&] { return scalar("SELECT COUNT(*) FROM Observations WHERE SampleID = ?", id); };
        // Taken after the other workstation's write, so a difference found later can be the work
        // of the save alone.
        const db::Row before = details();
        const int commentsBefore = comments();
        const QString sentence = QStringLiteral("Sample 60 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        // The refused boxes are tried twice, because the second press must not slip through once
        // the screen knows of the validation. The name is saved at the first press and the test
        // returns from inside the loop.
        for (int attempt = 0; attempt < (saved ? 1 : 2); ++attempt) {
            qv::BoxHook::reset();
            f->cmdSaveHold->setEnabled(true);
            f->cmdSaveHold->click();
            if (saved) {
                QVERIFY(qv::BoxHook::texts().isEmpty());
                QCOMPARE(details()["PatName"].toString(), typed);
                return;
            }
            QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
            // Compares the details column by column, so a change to a column other than the typed
            // one would be found as well.
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(details()[i].value(), before[i].value());
            QCOMPARE(comments(), commentsBefore);
            QVERIFY(f->validated());
            QVERIFY(!f->fraDate->isEnabled());
        }
        // After both refusals the typed text is still in its box; the cast picks the reader that
        // fits the class.
        QCOMPARE(qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)->text()
                                              : qobject_cast<QPlainTextEdit*>(w)->toPlainText(),
                 typed);
        // With entries that can't be stored, the question on leaving must say so and not offer to
        // save them.
        QVERIFY(f->leaveGuard().question().contains(QLatin1String("so your entries cannot be saved")));
    }

    // What is validated is what was shown: a result another workstation
    // changed after the sample was read refuses the validation, which stores
    // nothing and puts nothing back.
    void validationValidatesWhatWasShown()
    {
        const qint64 id = 48 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        auto f = openSemen("48");
        f->cmbCount->lineEdit()->setFocus();
        f->cmbCount->lineEdit()->selectAll();
        // Typed but not saved. Validate would have to store it, which makes the click a save as
        // well, with the same comparison against the values loaded.
        QTest::keyClicks(f->cmbCount->lineEdit(), "80");
        // Changes a value the user has not touched. For a plain save that would be no obstacle,
        // but validating vouches for the whole analysis, so this refuses it.
        db::exec(0, "UPDATE SemenResults SET Volume = '4' WHERE SampleID = ?", {id});
        qv::BoxHook::reset();
        f->cmdValidate->click();
        // The message names Volume, the value that differs from what was shown, and not Count,
        // which is the user's own typing.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The semen analysis of sample 48 was changed at another workstation after "
                                            "you opened it (Volume). Nothing was saved; your entries are still on the "
                                            "screen.")});
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 0);
        QCOMPARE(db::scalar(0, "SELECT Volume FROM SemenResults WHERE SampleID = ?", {id}).toString(), QStringLiteral("4"));
        QCOMPARE(db::scalar(0, "SELECT SemenCount FROM SemenResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("45"));
        // The refusal shows the new volume, 4, in place of the 3 that was loaded, and keeps the
        // typed 80 in the other box. The table still has 45, so nothing was written in between.
        QCOMPARE(f->cmbVolume->currentText(), QStringLiteral("4"));
        QCOMPARE(f->cmbCount->currentText(), QStringLiteral("80"));
        QVERIFY(!f->validated());
        // Seen now: the validation goes.
        f->cmdValidate->click();
        QVERIFY(f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 1);
        QCOMPARE(db::scalar(0, "SELECT SemenCount FROM SemenResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("80"));
    }

    void printQueuesWithoutResults()
    {
        auto f = openSemen("47");
        tst_editsemen::typePatient(*f);
        // Clearing the sex brings up the question about it. Yes means the user wants to enter it
        // now, so the request is dropped and no row is queued.
        f->txtSex->clear();
        qv::BoxHook::push(qv::vbYes); // "Do you want to enter sex now?": the print stops
        f->bPrint->click();
        QVERIFY(qv::BoxHook::texts().value(0).startsWith("Sex not entered."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", 47 + tst_editsemen::Offset), 0);
        f->txtSex->setText("Male");
        // Entered after the details, so that the sample has one change which Print stores and one
        // which it leaves to the save question.
        f->cmbCount->setCurrentText("45");
        // The count is not stored by Print: it is asked about before the next sample.
        qv::BoxHook::reset();
        // Switched on again after the reset, which comes first, so that the texts shown by the
        // next click are recorded.
        qv::BoxHook::setRecording(true);
        qv::BoxHook::push(qv::vbNo);
        f->bPrint->click();
        // Just the semen question is asked, since Print has stored the details itself. The No
        // drops the count, so no analysis row is made and the screen goes on to 48.
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Semen Details have changed!\nSave?")});
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("48"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 47 + tst_editsemen::Offset), 0);
        // Goes back to 47 to print it again, this time without a count waiting to be asked about.
        f->txtSampleID->setText("47");
        f->txtSampleID_LostFocus();
        f->bPrint->click();
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ?", {47 + tst_editsemen::Offset});
        // Print has been pressed twice for 47 with its details complete, and one request is
        // expected. It exists although the sample has no results.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Z"));
        QCOMPARE(rows[0]["Ward"].toString(), QStringLiteral("Ward A"));
    }

    void foreignHospital()
    {
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Farley')",
                 {49 + tst_editsemen::Offset});
        auto f = openSemen("49");
        // The label takes the name of the hospital stored with the sample, which tells the user
        // that the chart number is not this site's.
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Farley Chart #"));
        // Gives the save something to write; the question about the hospital comes up on the way.
        f->txtAge->setText(QStringLiteral("40Yr"));
        qv::BoxHook::push(qv::vbNo);
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        QVERIFY(qv::BoxHook::texts().value(0).startsWith("Confirm this Patient has"));
        // After No the save is given up and the stored hospital stays. After Yes, further down,
        // the same press stores this site's hospital in its place.
        QCOMPARE(db::scalar(0, "SELECT Hospital FROM Demographics WHERE SampleID = ?", {49 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("Farley"));
        qv::BoxHook::push(qv::vbYes);
        f->cmdSaveHold->click();
        QCOMPARE(db::scalar(0, "SELECT Hospital FROM Demographics WHERE SampleID = ?", {49 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("Pellbrook"));
    }

    // Leaving the ward box looks the ward up among the in-use wards whatever
    // the hospital box says: the saved hospital is always this site.
    void wardLookUp_data()
    {
        // Three results are possible: a known ward stays, a code turns into its ward's text, and
        // whatever isn't found among the wards in use becomes GP, the empty box included.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("this site's ward on another hospital's sample") << "Ward A" << "Ward A";
        QTest::newRow("a ward's code gives its text") << "WA" << "Ward A";
        QTest::newRow("a ward out of use becomes GP") << "Ward Old" << "GP";
        QTest::newRow("an unknown ward becomes GP") << "Ward Z" << "GP";
        QTest::newRow("an empty ward becomes GP") << "" << "GP";
    }
    void wardLookUp()
    {
        QFETCH(QString, typed);
        entrytest::addSources();
        // Listed but with InUse 0, so the look-up has to leave it out and not just fail to find
        // it.
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('WO', 'Ward Old', 'P', 0)");
        // The sample comes from another hospital and has Ward B, so neither its own ward nor its
        // hospital can be the reason for the text shown at the end.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward B', 'M', 'Farley')",
                 {48 + tst_editsemen::Offset});
        auto f = openSemen("48");
        QCOMPARE(f->cmbHospital->currentText(), QStringLiteral("Farley"));
        f->cmbWard->setCurrentText(typed);
        f->cmbWard_LostFocus();
        // QTEST reads the expected text from the named data column itself, so that column needs no
        // QFETCH.
        QTEST(f->cmbWard->currentText(), "shown");
    }

    void orderAndNavigation()
    {
        // Samples 50 and 53 are stored with results and the numbers between them are not, so the
        // arrows have a gap to cross.
        validatedSample(50);
        validatedSample(53);
        auto f = openSemen("53");
        // Ordering an analysis that already has results must leave them alone, so the volume is
        // still 3.
        f->cmdOrderSemen->click();
        QCOMPARE(db::scalar(0, "SELECT Volume FROM SemenResults WHERE SampleID = ?", {53 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("3"));
        f->iRelevant[1]->click(); // the highest: reloaded
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("53"));
        // Goes down from 53 past the two numbers without results to 50, where a plain step would
        // give 52.
        f->iRelevant[0]->click(); // 52 and 51 have no results
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("50"));
        f->txtSampleID->setText("60");
        f->txtSampleID_LostFocus();
        f->cmdOrderSemen->click();
        // Sample 60 had no analysis. Ordering creates one that carries the ordered mark, and the
        // store can read it back.
        QVERIFY(qv::LoadSemenResult(60 + tst_editsemen::Offset)->ordered);
    }

    void aspermiaHidesMotility()
    {
        // Puts the entry into the list before the screen is opened, so that the count box offers
        // it and findText() has something to find.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('SemenCount', 'A', 'Aspermatazoa/None Seen', 1)");
        auto f = openSemen("55");
        // A percentage is entered first, so that the empty box below shows it was wiped and not
        // merely hidden with its frame.
        f->txtMotility[0]->setText("40");
        f->cmbCount->setCurrentIndex(f->cmbCount->findText(qv::AspermiaCount));
        // Setting the index is not a user's click, so the handler is called directly.
        f->cmbCount_Click();
        // isVisibleTo() asks whether the frame would be seen with the screen open, so its own
        // hidden state is what counts.
        QVERIFY(!f->fraMotility->isVisibleTo(f.get()));
        QCOMPARE(f->txtMotility[0]->text(), QString());
        f->udMotility_Click(1, true);
        // A letter picks the entry that it begins, here Watery. One without an entry, like x,
        // empties the box and doesn't leave the former choice standing.
        f->cmbConsistency_Key("w");
        QCOMPARE(f->cmbConsistency->currentText(), QStringLiteral("Watery"));
        f->cmbConsistency_Key("x");
        QCOMPARE(f->cmbConsistency->currentText(), QString());
    }

    // The motility arrows move a percentage by five within 0 to 100; a text
    // that is no number is never taken for 0.
    void motilityArrows_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after");
        // An empty box counts as 0, so one step up gives 5. That differs from the word in the last
        // row, which has no value to step from and is left as it is.
        QTest::newRow("empty, up from nought") << "" << true << "5";
        QTest::newRow("a whole percentage up") << "40" << true << "45";
        // The step is added to 40.5 itself and gives 45.5. Reading the text as a whole number
        // first would lose the half.
        QTest::newRow("a stored decimal moves from its own value") << "40.5" << true << "45.5";
        // 3 less 5 would be -2 and 98 plus 5 would be 103; both are held at the end of the range.
        QTest::newRow("down stops at nought") << "3" << false << "0";
        QTest::newRow("up stops at a hundred") << "98" << true << "100";
        QTest::newRow("a word stays as stored") << "Nil" << true << "Nil";
    }
    void motilityArrows()
    {
        QFETCH(QString, shown);
        QFETCH(bool, up);
        QFETCH(QString, after);
        auto f = openSemen("55");
        f->txtMotility[2]->setText(shown);
        f->udMotility_Click(2, up);
        QTEST(f->txtMotility[2]->text(), "after");
    }

    // A letter typed in the sex box turns it like a click; Escape is not
    // taken by the box: it closes the screen.
    void theSexBoxLetsEscapeThrough()
    {
        auto f = openSemen("58");
        f->txtSex->setFocus();
        // The same key is pressed three times and goes round from empty to Male, Female and empty
        // again. The letter itself doesn't choose: F gives Male first.
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QString());
        // Sent while the box still has the focus, so it closes the screen only if the box passes
        // it on.
        QTest::keyClick(f->txtSex, Qt::Key_Escape);
        QVERIFY(f->isUnloaded());
    }

    // The viewer is started with the typed number as its one argument, no shell.
    void documentViewer()
    {
        qv::IniFile ini;
        // The file is loaded before one value is set and the whole is saved, so entries already in
        // it are kept.
        ini.load(qv::InstallationFile());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("DocumentViewerPath"), QStringLiteral("/opt/viewer"));
        QVERIFY(ini.save(qv::InstallationFile()));
        QStringList started;
        // Takes the place of starting a real program: it notes the program and its arguments and
        // reports success. The list must outlive the starter, as it is captured by reference.
        qv::setProgramStarter([&](const QString& program, const QStringList& args) {
            started << program << args;
            return true;
        });
        // The remembered number has other text behind it. The expected call holds 41 as a single
        // argument, so none of that text may reach the viewer.
        auto f = openSemen("41; rm -rf x");
        f->txtSampleID->setText("41");
        f->cmdDartViewer->click();
        QCOMPARE(started, (QStringList{"/opt/viewer", "41"}));
        // The starter and the file outlast this test, so both are put back for the tests that
        // follow.
        qv::setProgramStarter({});
        QFile::remove(qv::InstallationFile());
    }

    void feedNameWithDoubledQuote()
    {
        // In an SQL literal two quotes stand for one, so the four written here store two: O''NEILL
        // JOHN. That is the doubled form in which the feed delivers such a name.
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('C77', 'AE9', 'O''''NEILL JOHN', 'M', "
                    "'1 MAIN ST')");
        auto f = openSemen("56");
        f->LoadDemo("C77");
        // The doubled quote becomes one and the capitals become a normal name, on the screen
        // alone: the feed's own row is read again below and has not changed.
        QCOMPARE(f->txtName->text(), QStringLiteral("O'Neill John"));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM PatientIFs").toString(), QStringLiteral("O''NEILL JOHN"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
    }

    // A number that is one patient's chart and another's casualty number: the
    // user is asked which, and the screen takes that patient.
    void feedNumberOfTwoPatientsAsksWhich()
    {
        // N5 is the chart number of the first patient and the casualty number of the second, whose
        // chart is C9. Looking in one column only would find a single patient and ask nothing.
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('N5', '', 'SMITH ANN', 'F', "
                    "'2 QUAY RD')");
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('C9', 'N5', 'BROWN TOM', 'M', "
                    "'3 HILL ST')");
        auto f = openSemen("57");
        QStringList offered;
        // Has to be queued before LoadDemo(), which opens the chooser and waits for it. The action
        // notes both names offered, then takes the second.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& c = static_cast<qv::frmDemogCheck&>(d);
            QVERIFY(c.bSelect[1]->isVisible() && c.bSelect[2]->isVisible());
            offered << c.lName[1]->text() << c.lName[2]->text();
            c.bSelect[2]->click();
        });
        f->LoadDemo("N5");
        // The patient found by chart comes first and the one found by casualty number second.
        QCOMPARE(offered, (QStringList{"SMITH ANN", "BROWN TOM"}));
        QCOMPARE(f->txtName->text(), QStringLiteral("Brown Tom"));
        // The chart box gets the chosen patient's own chart, C9, and not the N5 that was looked
        // up.
        QCOMPARE(f->txtChart->text(), QStringLiteral("C9"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
    }
    // Whatever was typed on a sample, every road off it asks once, naming
    // only what changed, and Yes stores it: a comment picked from either list
    // or expanded by F2, a received time, the A and E number, the clinical
    // details, the volume, the count and the specimen type.
    void everyRoadAsksAboutWhatWasTyped_data()
    {
        // Each row pairs one way of changing the sample with one way of leaving it. The question
        // tells which half changed, and the statement reads the place where Yes must have stored
        // it.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("sql"); // reads what Yes stored
        QTest::addColumn<QString>("stored");
        const QString demo = QStringLiteral("Demographic Details have changed!\nSave?");
        const QString semen = QStringLiteral("Semen Details have changed!\nSave?");
        const QString semenComment = "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'Semen'";
        const QString demoComment = "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'Demographic'";
        QTest::newRow("a semen comment picked from its list, then another number")
            << "pick semen" << "number" << semen << semenComment << "Repeat in 3 months";
        QTest::newRow("a demographic comment picked from its list, then the next arrow")
            << "pick demographic" << "next" << demo << demoComment << "Fasting";
        // "Late RP" is already stored, and F2 turns its end into the listed text. The change comes
        // from the expansion alone, and it must be noticed like typing.
        QTest::newRow("a stored semen comment's code expanded by F2, then the next arrow")
            << "F2 semen" << "next" << semen << semenComment << "Late Repeat in 3 months";
        QTest::newRow("a stored demographic comment's code expanded by F2, then Exit")
            << "F2 demographic" << "Exit" << demo << demoComment << "Late Fasting";
        // The received date and time share one column, so the expected value is today's date with
        // 10:30 and no seconds.
        QTest::newRow("a received time typed, then another number")
            << "received time" << "number" << demo << "SELECT RecDate FROM Demographics WHERE SampleID = ?"
            << QDateTime(qv::Clock::now().date(), QTime(10, 30)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QTest::newRow("the A and E number typed, then Escape")
            << "A and E" << "Escape" << demo << "SELECT AandE FROM Demographics WHERE SampleID = ?" << "AE77";
        QTest::newRow("the clinical details typed, then the close box")
            << "clinical details" << "close box" << demo << "SELECT ClDetails FROM Demographics WHERE SampleID = ?"
            << "Infertility";
        QTest::newRow("the volume typed, then Escape")
            << "volume" << "Escape" << semen << "SELECT Volume FROM SemenResults WHERE SampleID = ?" << "3.5";
        QTest::newRow("the count typed, then the close box")
            << "count" << "close box" << semen << "SELECT SemenCount FROM SemenResults WHERE SampleID = ?" << "45";
        QTest::newRow("the specimen type typed, then the up arrow")
            << "specimen type" << "up" << semen << "SELECT SpecimenType FROM SemenResults WHERE SampleID = ?" << "Split";
        QTest::newRow("the volume typed, then a recent sample")
            << "volume" << "recent" << semen << "SELECT Volume FROM SemenResults WHERE SampleID = ?" << "3.5";
    }
    void everyRoadAsksAboutWhatWasTyped()
    {
        QFETCH(QString, edit);
        QFETCH(QString, road);
        QFETCH(QString, question);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('SE', 'RP', 'Repeat in 3 months', 1)");
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('DE', 'XY', 'Fasting', 1)");
        const qint64 id = 41 + tst_editsemen::Offset;
        // Sample and run date are both the start of today, so a sample received at 10:30 today
        // comes after it was taken and the date order holds.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital, RunDate, SampleDate) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Pellbrook', ?, ?)",
                 {id, qv::Clock::now().date().startOfDay(), qv::Clock::now().date().startOfDay()});
        // The codes stored at the end of the comments, expanded without a key typed.
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Semen', 'Late RP')", {id});
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Demographic', 'Late XY')", {id});
        auto f = openSemen("41");
        f->cMRU->addItem(QStringLiteral("44"));
        const auto typeInto = [](QWidget* box, const QString& text) {
            box->setFocus();
            QTest::keyClicks(box, text);
        };
        // The code is the last two characters of the stored comment, so the caret must go to the
        // end before F2 looks back from it.
        const auto atTheEnd = [](QPlainTextEdit* box) {
            box->setFocus();
            box->moveCursor(QTextCursor::End);
            QTest::keyClick(box, Qt::Key_F2);
        };
        if (edit == "pick semen") {
            // Emptied first, so the text stored at the end is the picked comment alone and not one
            // added to "Late RP".
            f->txtSemenComment->clear();
            // Stands for the user's choice: activated() with the position of the text. Changing
            // the current entry from code wouldn't send it.
            emit f->cmbSemenComments->activated(f->cmbSemenComments->findText("Repeat in 3 months"));
        } else if (edit == "pick demographic") {
            f->txtDemographicComment->clear();
            emit f->cmbDemogComments->activated(f->cmbDemogComments->findText("Fasting"));
        } else if (edit == "F2 semen") {
            atTheEnd(f->txtSemenComment);
        } else if (edit == "F2 demographic") {
            atTheEnd(f->txtDemographicComment);
        } else if (edit == "received time") {
            f->tRecTime->setFocus();
            // The keys start at the front of the box, so 1030 fills hours and minutes and is read
            // as 10:30.
            f->tRecTime->setCursorPosition(0);
            QTest::keyClicks(f->tRecTime, "1030");
        } else if (edit == "A and E") {
            typeInto(f->txtAandE, "AE77");
        } else if (edit == "clinical details") {
            typeInto(f->cmbClinDetails->lineEdit(), "Infertility");
        } else if (edit == "volume") {
            typeInto(f->cmbVolume->lineEdit(), "3.5");
        } else if (edit == "count") {
            typeInto(f->cmbCount->lineEdit(), "45");
        } else if (edit == "specimen type") {
            // Selected so that typing replaces a specimen type already in the box.
            f->cmbSpecimenType->lineEdit()->selectAll();
            typeInto(f->cmbSpecimenType->lineEdit(), "Split");
        }
        // Forgets what editing brought up. The one text found below is then the question of the
        // road itself.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        qv::BoxHook::push(qv::vbYes);
        if (road == "number") {
            f->txtSampleID->setText("45");
            f->txtSampleID_LostFocus();
        } else if (road == "next") {
            f->iRelevant[1]->click();
        } else if (road == "up") {
            f->UpDown1_up->click();
        } else if (road == "recent") {
            // Chooses the last entry of the list, the 44 added above.
            emit f->cMRU->activated(f->cMRU->count() - 1);
        } else if (road == "Exit") {
            f->bCancel->click();
        } else if (road == "Escape") {
            // Sent to the screen itself and not to the box last edited; the sex box test covers a
            // key that goes through a box.
            QTest::keyClick(f.get(), Qt::Key_Escape);
        } else {
            f->close();
        }
        // The whole list is compared, so a second question, or one naming the half that was not
        // changed, fails the test.
        QCOMPARE(qv::BoxHook::texts(), QStringList{question});
        QCOMPARE(db::scalar(0, sql, {id}).toString(), stored);
    }

    // A save writes only the columns changed on screen, over the values loaded:
    // another workstation's change to another column stays; one to the same
    // column refuses the save with one sentence, the typing stays on the
    // screen over the stored values, and a second save writes knowingly.
    void aSaveWritesOnlyWhatChangedOverWhatWasLoaded_data()
    {
        // Rows without a label have two different columns changed, and both changes must last.
        // Rows with a label have one column changed on both sides, and the label is what the
        // refusal calls it.
        QTest::addColumn<QString>("box");      // typed into
        QTest::addColumn<QString>("elsewhere"); // statement of another workstation
        QTest::addColumn<QString>("sql");       // reads the column typed
        QTest::addColumn<QString>("kept");      // reads the column changed elsewhere; "" when it is the same
        QTest::addColumn<QString>("label");     // named in the refusal; "" when none
        QTest::newRow("the count saved, a volume stored elsewhere stays")
            << "count" << "UPDATE SemenResults SET Volume = '9' WHERE SampleID = ?"
            << "SELECT SemenCount FROM SemenResults WHERE SampleID = ?"
            << "SELECT Volume FROM SemenResults WHERE SampleID = ?" << "";
        QTest::newRow("the name saved, a ward stored elsewhere stays")
            << "name" << "UPDATE Demographics SET Ward = 'Ward B' WHERE SampleID = ?"
            << "SELECT PatName FROM Demographics WHERE SampleID = ?"
            << "SELECT Ward FROM Demographics WHERE SampleID = ?" << "";
        QTest::newRow("a count changed elsewhere refuses the count typed")
            << "count" << "UPDATE SemenResults SET SemenCount = '70' WHERE SampleID = ?"
            << "SELECT SemenCount FROM SemenResults WHERE SampleID = ?" << "" << "Count";
        QTest::newRow("a name changed elsewhere refuses the name typed")
            << "name" << "UPDATE Demographics SET PatName = 'Sean Byrne' WHERE SampleID = ?"
            << "SELECT PatName FROM Demographics WHERE SampleID = ?" << "" << "Name";
        QTest::newRow("a semen comment changed elsewhere refuses the comment typed")
            << "comment" << "UPDATE Observations SET Comment = 'Elsewhere' WHERE SampleID = ?"
            << "SELECT Comment FROM Observations WHERE SampleID = ?" << "" << "Semen Comment";
    }
    void aSaveWritesOnlyWhatChangedOverWhatWasLoaded()
    {
        QFETCH(QString, box);
        QFETCH(QString, elsewhere);
        QFETCH(QString, sql);
        QFETCH(QString, kept);
        QFETCH(QString, label);
        const qint64 id = 41 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Semen', 'Late')", {id});
        auto f = openSemen("41");
        // Looks at the column changed elsewhere, which is the typed one when the row names no
        // other. It is read again after the change, so the test knows the value that must survive.
        const QString before = db::scalar(0, kept.isEmpty() ? sql : kept, {id}).toString();
        db::exec(0, elsewhere, {id});
        const QString meanwhile = db::scalar(0, kept.isEmpty() ? sql : kept, {id}).toString();
        QString typed;
        if (box == "count") {
            // The text is kept in typed as it is put into the box, so one set of checks below
            // serves the three boxes.
            f->cmbCount->setEditText(typed = QStringLiteral("60"));
        } else if (box == "name") {
            f->txtName->setText(typed = QStringLiteral("John Byrne Jr"));
        } else {
            f->txtSemenComment->setPlainText(typed = QStringLiteral("Very late"));
        }
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f->cmdSaveHold->click();
        const auto onScreen = [&] {
            return box == "count" ? f->cmbCount->currentText()
                   : box == "name" ? f->txtName->text()
                                   : f->txtSemenComment->toPlainText();
        };
        if (label.isEmpty()) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(db::scalar(0, sql, {id}).toString(), typed);
            QCOMPARE(db::scalar(0, kept, {id}).toString(), meanwhile);
            // Makes sure that the other workstation's statement really changed something;
            // otherwise a value that stayed would prove nothing.
            QVERIFY(meanwhile != before);
            return;
        }
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The semen analysis of sample 41 was changed at another workstation after "
                                            "you opened it (%1). Nothing was saved; your entries are still on the screen.")
                                 .arg(label)});
        // For the count: 45 was loaded, 70 was stored elsewhere and 60 was typed. After the first
        // press the table still has 70 and the box 60.
        QCOMPARE(db::scalar(0, sql, {id}).toString(), meanwhile);
        QCOMPARE(onScreen(), typed);
        // The refusal has replaced the loaded 45 by the 70 now stored as the value to compare
        // with. The table agrees with it this time, so the typed 60 is written.
        f->cmdSaveHold->click();
        QCOMPARE(db::scalar(0, sql, {id}).toString(), typed);
    }

    // What another program stored longer than a box, in another case or not in
    // the lists is shown whole, and leaving its box untouched, then saving
    // another box, writes it nowhere.
    void anUntouchedBoxIsShownWholeAndNeverWritten_data()
    {
        // Names the column that another program filled, its value, and the box that shows it. The
        // values are ones the screen itself would shorten, recase or not offer.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        QTest::newRow("clinical details longer than thirty characters")
            << "ClDetails" << "Investigation of infertility, second sample" << "cmbClinDetails";
        QTest::newRow("a ward not in the list") << "Ward" << "Old Ward" << "cmbWard";
        QTest::newRow("a clinician not in the list") << "Clinician" << "Dr Gone" << "cmbClinician";
        QTest::newRow("a GP not in the list") << "GP" << "Dr Away" << "cmbGP";
        QTest::newRow("a name in capitals") << "PatName" << "JOHN BYRNE" << "txtName";
        QTest::newRow("an A and E number in small letters") << "AandE" << "ae12" << "txtAandE";
        QTest::newRow("an address in capitals") << "Addr0" << "1 MAIN ST" << "taddress_0";
        QTest::newRow("a volume longer than five characters") << "Volume" << "12.345 mL" << "cmbVolume";
    }
    void anUntouchedBoxIsShownWholeAndNeverWritten()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, box);
        const qint64 id = 41 + tst_editsemen::Offset;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital, Age) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Pellbrook', '40Yr')",
                 {id});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 0)", {id});
        const QString table = column == "Volume" ? QStringLiteral("SemenResults") : QStringLiteral("Demographics");
        // Table and column names can't be bound as parameters, so they are put into the statement;
        // the value itself is bound.
        db::exec(0, QStringLiteral("UPDATE %1 SET %2 = ? WHERE SampleID = ?").arg(table, column), {value, id});
        auto f = openSemen("41");
        QWidget* w = f->findChild<QWidget*>(box);
        QVERIFY(w);
        // A value missing from a combo box's list can still be its text, so the current text is
        // read and not the chosen entry.
        const QString shown = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                          : static_cast<QLineEdit*>(w)->text();
        QCOMPARE(shown, value);
        // Through the box and out again.
        w->setFocus();
        // Moving on to the age makes the box lose the focus, which is when a look-up or a change
        // of case could alter its text.
        f->txtAge->setFocus();
        QApplication::processEvents();
        // One change in the details and one in the analysis, so both rows are written and the
        // untouched column has its chance to be overwritten in either table.
        f->txtAge->setText(QStringLiteral("41Yr"));
        f->cmbCount->setEditText(QStringLiteral("50"));
        f->cmdSaveHold->click();
        QCOMPARE(db::scalar(0, "SELECT Age FROM Demographics WHERE SampleID = ?", {id}).toString(), QStringLiteral("41Yr"));
        // Compared with the exact value put in, so a shortened volume or a name in other capitals
        // would fail here.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(column, table), {id}).toString(),
                 value);
    }

    // A road that reads the sample again after storing only part of it, or
    // nothing (Print stores the details, a wrong un-validate password
    // stores nothing), keeps what was typed over the values it was typed
    // over: another workstation's change to them meanwhile refuses the later
    // save instead of being written over unseen.
    void readingAgainKeepsWhatTheTypingWasOver_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Print: the count typed, changed elsewhere") << "print";
        QTest::newRow("a wrong password: the name typed, changed elsewhere") << "wrong password";
        QTest::newRow("Print refused for the name: the count typed, changed elsewhere too") << "print refused";
    }
    void readingAgainKeepsWhatTheTypingWasOver()
    {
        QFETCH(QString, road);
        const qint64 id = 49 + tst_editsemen::Offset;
        const bool print = road != "wrong password";
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 0, 'Pellbrook')",
                 {id});
        // Print works on an open analysis. The password is asked for only when a validated one is
        // to be opened, so that row starts with Valid 1.
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', ?)",
                 {id, print ? 0 : 1});
        auto f = openSemen("49");
        if (print) {
            // The sample was loaded with 45, 50 is typed and 60 is then stored elsewhere. Reading
            // again must not take 60 as the value the typing was over, or the later save would
            // find no conflict and write 50.
            f->cmbCount->setCurrentText(QStringLiteral("50"));
            db::exec(0, "UPDATE SemenResults SET SemenCount = '60' WHERE SampleID = ?", {id});
            if (road == "print refused") {
                f->txtName->setText(QStringLiteral("John Byrne Jr"));
                // A conflict in the details as well. Print stores the details before it queues, so
                // this one stops it at once.
                db::exec(0, "UPDATE Demographics SET PatName = 'John Burke' WHERE SampleID = ?", {id});
            }
        } else {
            f->txtName->setText(QStringLiteral("John Byrne Jr"));
            db::exec(0, "UPDATE Demographics SET PatName = 'John Burke' WHERE SampleID = ?", {id});
        }
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        if (road == "print refused") {
            f->bPrint->click();
            QVERIFY(qv::BoxHook::texts().value(0).contains(QStringLiteral("changed at another workstation")));
            QCOMPARE(scalar("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", id), 0);
            // The refused Print has read the sample again, and the typed count is still there,
            // waiting for a save of its own.
            QCOMPARE(f->cmbCount->currentText(), QStringLiteral("50"));
            qv::BoxHook::reset();
            // Has to be refused for the count. The first refusal was about the name, so the change
            // to the count has not yet been shown to the user.
            f->cmdSaveHold->click();
        } else if (print) {
            // The next sample asks about the count: Yes saves it.
            qv::BoxHook::push(qv::vbYes);
            f->bPrint->click();
            // The details had no conflict, so the request was queued; the refusal concerns just
            // the count that the Yes then tried to store.
            QCOMPARE(scalar("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", id), 1);
        } else {
            qv::BoxHook::push(QStringLiteral("wrong"));
            f->cmdValidate->click();
            QVERIFY(f->validated());
            // The wrong password has made the screen read the sample again, but the typed name
            // stands over the newer one in the table.
            QCOMPARE(f->txtName->text(), QStringLiteral("John Byrne Jr"));
            f->cmdSaveHold->click();
        }
        // The roads show different boxes before the refusal, so the texts are joined and searched,
        // and printed if the sentence isn't among them.
        QVERIFY2(qv::BoxHook::texts().join(QLatin1Char('|')).contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        if (print)
            QCOMPARE(db::scalar(0, "SELECT SemenCount FROM SemenResults WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("60"));
        else
            QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("John Burke"));
    }

    // With no sample on show a side button does nothing: no screen opens for
    // the offset alone, the viewer is not started, and no copy recipient is
    // stored under a sample that does not exist.
    void noSampleShownOpensNothing_data()
    {
        // The door is the object name of the button. No sample is on show in these rows, and the
        // number box is empty too.
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("shown"); // the sample opened, its number then emptied from the box
        QTest::newRow("copy to: no recipient stored") << "cmdCopyTo" << "";
        QTest::newRow("printed reports") << "cmdViewMicroRep" << "";
        QTest::newRow("audit trail") << "cmdArchive" << "";
        QTest::newRow("document viewer") << "cmdDartViewer" << "";
    }
    void noSampleShownOpensNothing()
    {
        QFETCH(QString, door);
        QFETCH(QString, shown);
        QStringList opened;
        qv::SemenSideScreens::copyTo = [&](frmEditSemen&, qint64 stored, const QString&) {
            opened << "copy to";
            // Stores a recipient as the real screen would, so a door opened without a sample would
            // leave a row for the last check to find.
            db::exec(0, "INSERT INTO SendCopyTo (SampleID, Ward, Device) VALUES (?, 'Ward B', 'Printer')", {stored});
        };
        qv::SemenSideScreens::storedReports = [&](qint64, const QString&) { opened << "reports"; };
        qv::SemenSideScreens::auditMicro = [&](qint64) { opened << "audit"; };
        // The starter in place before is returned and kept, so that the guard can put it back.
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList&) {
            opened << "viewer";
            return true;
        });
        // The hooks hold references to local variables, so they must be gone before those are. The
        // guard is declared after the variables and therefore runs before they are destroyed, also
        // when a check fails and returns early.
        const auto restore = qScopeGuard([&] {
            qv::setProgramStarter(before);
            qv::SemenSideScreens::copyTo = nullptr;
            qv::SemenSideScreens::storedReports = nullptr;
            qv::SemenSideScreens::auditMicro = nullptr;
        });
        auto f = openSemen(shown);
        f->txtSampleID->clear();
        auto* b = f->findChild<QPushButton*>(door);
        QVERIFY2(b, qPrintable(door));
        b->click();
        QCOMPARE(opened, QStringList());
        // From 0 upwards takes in the whole table, including a row stored under the bare offset.
        QCOMPARE(scalar("SELECT COUNT(*) FROM SendCopyTo WHERE SampleID >= ?", 0), 0);
    }

    // A side button acts on the sample on show, never on a number typed over
    // it and not yet taken (the box not left, or emptied): the copy
    // recipients, printed reports, audit trail and documents are those of the
    // sample the user is looking at. With none on show, a number typed opens
    // nothing.
    void aSideButtonActsOnTheSampleShown_data()
    {
        // Shown is the sample loaded and typed what stands in the number box when the button is
        // pressed. Where the two differ, the expected text follows the sample loaded.
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("shown"); // the sample loaded; "" none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // the screen and the number it was given; "" nothing
        // Copy recipients and printed reports are given the stored number, 70000041. The audit
        // trail and the viewer are given the plain 41, without the offset.
        const QString stored = QString::number(41 + tst_editsemen::Offset);
        QTest::newRow("copy to: the sample on show, not the number typed") << "cmdCopyTo" << "41" << "42"
                                                                         << "copy to " + stored;
        QTest::newRow("copy to: the sample on show, its number emptied") << "cmdCopyTo" << "41" << ""
                                                                       << "copy to " + stored;
        QTest::newRow("printed reports: the sample on show") << "cmdViewMicroRep" << "41" << "42" << "reports " + stored;
        QTest::newRow("audit trail: the sample on show, without its offset") << "cmdArchive" << "41" << "42" << "audit 41";
        QTest::newRow("document viewer: the sample on show, without its offset") << "cmdDartViewer" << "41" << "42"
                                                                               << "viewer 41";
        QTest::newRow("copy to: none on show, a number typed opens nothing") << "cmdCopyTo" << "" << "42" << "";
        QTest::newRow("printed reports: none on show, a number typed") << "cmdViewMicroRep" << "" << "42" << "";
        QTest::newRow("audit trail: none on show, a number typed") << "cmdArchive" << "" << "42" << "";
        QTest::newRow("document viewer: none on show, a number typed") << "cmdDartViewer" << "" << "42" << "";
    }
    void aSideButtonActsOnTheSampleShown()
    {
        QFETCH(QString, door);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QStringList doors;
        // The noted text includes the number handed over, so one comparison checks both which
        // screen was opened and for which sample.
        qv::SemenSideScreens::copyTo = [&](frmEditSemen&, qint64 stored, const QString&) {
            doors << "copy to " + QString::number(stored);
            db::exec(0, "INSERT INTO SendCopyTo (SampleID, Ward, Device) VALUES (?, 'Ward B', 'Printer')", {stored});
        };
        qv::SemenSideScreens::storedReports = [&](qint64 stored, const QString&) {
            doors << "reports " + QString::number(stored);
        };
        qv::SemenSideScreens::auditMicro = [&](qint64 n) { doors << "audit " + QString::number(n); };
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList& args) {
            doors << "viewer " + args.join(QLatin1Char(' '));
            return true;
        });
        const auto restore = qScopeGuard([&] {
            qv::setProgramStarter(before);
            qv::SemenSideScreens::copyTo = nullptr;
            qv::SemenSideScreens::storedReports = nullptr;
            qv::SemenSideScreens::auditMicro = nullptr;
        });
        auto f = openSemen(shown);
        // The audit button shows for a sample with archived entries only.
        f->cmdArchive->setVisible(true);
        // The lost-focus handler isn't called, so the text in the box has not become the sample on
        // show.
        f->txtSampleID->setText(typed);
        auto* b = f->findChild<QPushButton*>(door);
        QVERIFY2(b, qPrintable(door));
        b->click();
        // Nothing expected means an empty list, not a list with one empty text in it.
        QCOMPARE(doors, opened.isEmpty() ? QStringList() : QStringList{opened});
        const qint64 on = 41 + tst_editsemen::Offset;
        // A recipient stored under a sample other than 41 would be counted here, even one under
        // the typed 42.
        QCOMPARE(scalar("SELECT COUNT(*) FROM SendCopyTo WHERE SampleID <> ?", on), 0);
        if (door == QLatin1String("cmdCopyTo") && !opened.isEmpty())
            QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++")); // the mark of the sample on show
    }

    // A save with no sample on show stores nothing, whatever number has been
    // typed and not yet taken; with a sample on show it stores that sample.
    void aSaveIsForTheSampleShown_data()
    {
        // Both rows type 42 without leaving the box. The difference is whether a sample was loaded
        // before that, which decides between a save and a refusal.
        QTest::addColumn<QString>("shown");
        QTest::newRow("another number typed: the sample on show is stored") << "41";
        QTest::newRow("none on show, a number typed: refused") << "";
    }
    void aSaveIsForTheSampleShown()
    {
        QFETCH(QString, shown);
        auto f = openSemen(shown);
        // With the patient complete, the refusal in the second row can be about the missing number
        // only.
        tst_editsemen::typePatient(*f);
        f->txtSampleID->setText(QStringLiteral("42"));
        qv::BoxHook::setRecording(true);
        qv::BoxHook::reset();
        f->cmdSaveHold->click();
        // Holds for both rows: nothing may be stored under the typed 42, whether 41 is on show or
        // no sample at all.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Demographics WHERE SampleID <> ?", 41 + tst_editsemen::Offset), 0);
        if (shown.isEmpty()) {
            QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Must have Lab Number."));
            QCOMPARE(scalar("SELECT COUNT(*) FROM Demographics WHERE SampleID >= ?", 0), 0);
            return;
        }
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {41 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("John Byrne"));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it; without that the test slots would not be found.
QV_TEST(TestEditSemen)
#include "tst_editsemen.moc"
