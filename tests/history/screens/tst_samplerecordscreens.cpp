// The notepad, phone log and copy-recipient screens as staff use them.
#include "HistoryFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/modExportExcel.h"
#include "support/XlsxRead.h"
#include "frame/widgets/basBoxes.h"
#include "history/screens/frmCopyTo.h"
#include "history/screens/frmPatientNotePad.h"
#include "history/screens/frmPhoneLog.h"
#include "history/screens/frmPhoneLogHistory.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include "LoggedErrors.h"
#include <QTest>

using namespace historytest;
using namespace qv;

namespace tst_samplerecordscreens {

// The sample and caller are set in the callback handed to openScreen, so the screen has them when
// it loads. The reference returned stays usable after the screen has unloaded itself, which
// noDemographicsClosesTheScreen relies on.
frmPatientNotePad& openNotePad(const QString& sample, const QString& caller = QStringLiteral("General"))
{
    return openScreen<frmPatientNotePad>([&](frmPatientNotePad& f) {
        f.SampleID = sample;
        f.Caller = caller;
    });
}

// Takes the sample number as stored, offset included: a microbiology call passes 500020, where
// openNotePad is given the short number. gp and wardOrGP are what the opener puts forward as Phone
// To, so a test that doesn't choose anyone still has a recipient, WARD A.
frmPhoneLog& openPhoneLog(const QString& stored, const QString& caller, const QString& gp = QStringLiteral("WARD A"),
                          const QString& wardOrGP = QStringLiteral("Ward"))
{
    return openScreen<frmPhoneLog>([&](frmPhoneLog& f) {
        f.SampleID = stored;
        f.Caller = caller;
        f.GP = gp;
        f.WardOrGP = wardOrGP;
    });
}

// The sample goes in through setSample, not through the label, because the screen loads and saves
// by that number. Hospital is the name from the HO list row in init, whose code P the wards and
// GPs below carry.
frmCopyTo& openCopyTo(qint64 sample)
{
    return openScreen<frmCopyTo>([&](frmCopyTo& f) {
        f.Hospital = QStringLiteral("Pellbrook");
        f.setSample(sample);
        f.lblOriginal->setText(QStringLiteral("Ward A"));
    });
}

// Screen::instance is also how the phone log history tests get a screen nobody has opened yet, so
// isLoaded is asked first. Without it, cleanup would bring up a screen just to unload it.
template <class T>
void unloadIfLoaded()
{
    if (Screen::isLoaded<T>())
        Screen::instance<T>().unload();
}

// Qt Test runs the private slots, with init and cleanup around each test and around each row of a
// _data table. The class is declared in a .cpp file, so its moc output has to be included after
// it, at the end of the file.
class TestSampleRecordScreens : public QObject {
    Q_OBJECT
private slots:
    // The hospital row goes in after reset, so that it is there whatever reset empties. It ties
    // the code P in Wards and GPs to the name Pellbrook given to the copy-recipient screen.
    void init()
    {
        reset();
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('HO', 'P', 'Pellbrook', 1)");
    }
    // Any error left in the log fails the test, even if its own checks passed. A test that
    // provokes an error on purpose has to delete that entry before it ends, as
    // aPhoneLogRemovalThatFailsSaysSo does.
    void cleanup()
    {
        const QString errors = historytest::loggedErrors();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // The answer is queued before the unload, since the question comes up during it. It is
        // queued only when the guard reports a change, because an answer no box takes would be
        // left over for a later one.
        if (Screen::isLoaded<frmPatientNotePad>() && Screen::instance<frmPatientNotePad>().leaveGuard().changed())
            BoxHook::push(vbNo); // a note typed and not added goes
        unloadIfLoaded<frmPatientNotePad>();
        if (Screen::isLoaded<frmPhoneLog>())
            BoxHook::push(vbNo); // a call typed and not recorded goes
        unloadIfLoaded<frmPhoneLog>();
        unloadIfLoaded<frmPhoneLogHistory>();
        if (Screen::isLoaded<frmCopyTo>() && Screen::instance<frmCopyTo>().leaveGuard().changed())
            BoxHook::push(vbNo); // recipients changed and not saved go
        unloadIfLoaded<frmCopyTo>();
    }

    // ---- notepad ----

    void notesSharedByChartAndKeptBySample()
    {
        // Samples 1 and 2 share chart 12345, while 3 and 4 share a name and have no chart. The
        // pairs show that a note follows the chart, and that without a chart it stays with its
        // sample even when the names match.
        addSample({.id = 1, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("12345")});
        addSample({.id = 2, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("12345")});
        addSample({.id = 3, .name = QStringLiteral("Nolan Ray"), .chart = QString()});
        addSample({.id = 4, .name = QStringLiteral("Nolan Ray"), .chart = QString()});
        {
            auto& f = openNotePad(QStringLiteral("1"));
            QCOMPARE(f.lblSurNameD->text(), QStringLiteral("Byrne"));
            QCOMPARE(f.lblForeNameD->text(), QStringLiteral("Ann"));
            // The apostrophe is deliberate: it would end a text literal early if the note were
            // pasted into an SQL statement. The note has to come back whole, both now and when
            // sample 2 reads it.
            f.txtComments[0]->setPlainText(QStringLiteral("Mrs O'Brien rang"));
            f.cmdAddComments[0]->click();
            // Row 0 is the heading, so two rows mean one note and one row means an empty list. The
            // cell holds the note with a line break at its end, which is why other tests trim
            // before comparing.
            QCOMPARE(f.grid[0]->rows(), 2);
            QCOMPARE(f.grid[0]->textMatrix(1, 1), QStringLiteral("Mrs O'Brien rang\r\n"));
            QVERIFY(f.txtComments[0]->toPlainText().isEmpty());
            // Blanks alone don't count as a note: Add leaves the list at two rows.
            f.txtComments[0]->setPlainText(QStringLiteral("   "));
            f.cmdAddComments[0]->click();
            QCOMPARE(f.grid[0]->rows(), 2);
            // Unloading makes the next openNotePad start from a fresh screen, so what sample 2
            // lists has come from the database and not from this grid.
            f.unload();
        }
        {
            auto& f = openNotePad(QStringLiteral("2"));
            QCOMPARE(f.grid[0]->rows(), 2);
            QCOMPARE(f.grid[0]->textMatrix(1, 1), QStringLiteral("Mrs O'Brien rang\r\n"));
            f.unload();
        }
        {
            auto& f = openNotePad(QStringLiteral("3"));
            // The note goes into box 1, and the Add button and grid with the same index belong to
            // it. The tab is brought to the front before its button is clicked.
            f.txtComments[1]->setPlainText(QStringLiteral("only sample 3"));
            f.SSTab->setCurrentIndex(1);
            f.cmdAddComments[1]->click();
            f.unload();
        }
        auto& f = openNotePad(QStringLiteral("4"));
        // Neither the chart note from sample 1 nor the note from sample 3 may show here, so both
        // grids hold just their heading.
        QCOMPARE(f.grid[0]->rows(), 1);
        QCOMPARE(f.grid[1]->rows(), 1);
    }

    // A note can be deleted or edited in the same opening it was added in. The row Add puts in the
    // grid must therefore already lead to the stored note, without the list being read again.
    void justAddedNoteDeletes()
    {
        addSample({.id = 5, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("55")});
        auto& f = openNotePad(QStringLiteral("5"));
        f.txtComments[0]->setPlainText(QStringLiteral("to go"));
        f.cmdAddComments[0]->click();
        f.grid[0]->setRow(1);
        // The answer is queued before the click, because the box comes up inside the click handler
        // and takes its answer from the queue. The same order holds wherever an answer is pushed
        // in these tests.
        BoxHook::push(vbYes);
        f.cmdDelete[0]->click();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Do you want to delete selected comment"));
        QCOMPARE(f.grid[0]->rows(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PatientNotePad").toInt(), 0);
        // Edit takes the note into the box and leaves it stored.
        f.txtComments[0]->setPlainText(QStringLiteral("first"));
        f.cmdAddComments[0]->click();
        f.grid[0]->setRow(1);
        f.cmdEdit[0]->click();
        QCOMPARE(f.txtComments[0]->toPlainText().trimmed(), QStringLiteral("first"));
        QCOMPARE(f.grid[0]->rows(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PatientNotePad").toInt(), 1);
    }

    // Edit puts the chosen note into the box: a note typed there and not
    // added is asked about first (Cancel keeps it and the list, Yes adds it
    // before the note is taken, No lets it go); nothing typed, nothing asked.
    void editOverANoteTypedAsksFirst_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box"); // the note box after Edit
        QTest::addColumn<int>("stored");  // notes stored after Edit
        QTest::addColumn<int>("listed");  // notes listed after Edit
        // The note "first" is stored before Edit and stays stored. Edit takes it off the list, so
        // one note is stored and none is listed.
        QTest::newRow("nothing typed: the note taken, nothing asked") << "" << 0 << "first" << 1 << 0;
        // Cancel stops the Edit before it touches anything: "Ward rang" stays in the box, and
        // "first" is still both stored and listed.
        QTest::newRow("typed, Cancel: the typing and the list stay")
            << "Ward rang" << int(vbCancel) << "Ward rang" << 1 << 1;
        // Yes stores "Ward rang" beside "first", which makes two stored. Then "first" goes into
        // the box and off the list, which leaves one listed.
        QTest::newRow("typed, Yes: the typing added, then the note taken")
            << "Ward rang" << int(vbYes) << "first" << 2 << 1;
        QTest::newRow("typed, No: the typing let go, the note taken") << "Ward rang" << int(vbNo) << "first" << 1 << 0;
    }
    void editOverANoteTypedAsksFirst()
    {
        QFETCH(QString, typing);
        QFETCH(int, answer);
        BoxHook::setRecording(true);
        addSample({.id = 8, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("88")});
        auto& f = openNotePad(QStringLiteral("8"));
        f.txtComments[0]->setPlainText(QStringLiteral("first"));
        f.cmdAddComments[0]->click();
        f.txtComments[0]->setPlainText(typing);
        f.grid[0]->setRow(1);
        // The recorder may already hold boxes from the steps above, so the difference from this
        // count shows how many Edit itself raised.
        const qsizetype before = BoxHook::shown().size();
        // An answer of 0 means that no box is expected and nothing is queued. It can't be mistaken
        // for a real answer, since vbCancel, vbYes and vbNo are all nonzero.
        if (answer)
            BoxHook::push(answer);
        f.cmdEdit[0]->click();
        QCOMPARE(BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        if (answer)
            QCOMPARE(BoxHook::last().text, QStringLiteral("The comment typed has not been added. Add it?"));
        QTEST(f.txtComments[0]->toPlainText().trimmed(), "box");
        QTEST(db::scalar(0, "SELECT COUNT(*) FROM PatientNotePad").toInt(), "stored");
        // The heading row is taken off, so that the listed column counts notes alone.
        QTEST(f.grid[0]->rows() - 1, "listed");
    }

    // Delete takes the note off the list once it is no longer stored: also
    // when another workstation deleted it meanwhile, which is said.
    void deleteOfANoteGoneElsewhere_data()
    {
        QTest::addColumn<bool>("goneElsewhere");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("still stored: deleted")
            << false << QStringList{"Do you want to delete selected comment"};
        QTest::newRow("deleted at another workstation meanwhile: its row goes, and that is said")
            << true
            << QStringList{"Do you want to delete selected comment",
                           "This comment had already been deleted at another workstation."};
    }
    void deleteOfANoteGoneElsewhere()
    {
        QFETCH(bool, goneElsewhere);
        BoxHook::setRecording(true);
        addSample({.id = 9, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("99")});
        auto& f = openNotePad(QStringLiteral("9"));
        // Notes are listed in the order they were added, so "to go" is row 1 and "to stay" row 2.
        // Once the first is gone, "to stay" must have moved up to row 1.
        f.txtComments[0]->setPlainText(QStringLiteral("to go"));
        f.cmdAddComments[0]->click();
        f.txtComments[0]->setPlainText(QStringLiteral("to stay"));
        f.cmdAddComments[0]->click();
        // A second connection plays the other workstation. It deletes after the list was filled,
        // so the row is still on screen but no longer in the table. The pattern ends in % because
        // a note carries a line break after its text.
        if (goneElsewhere) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, "DELETE FROM PatientNotePad WHERE Comment LIKE 'to go%'");
        }
        f.grid[0]->setRow(1);
        // Boxes from the steps above are dropped so that texts() holds what Delete says and
        // nothing else. The answer is queued after the reset, not before it.
        BoxHook::reset();
        BoxHook::push(vbYes);
        f.cmdDelete[0]->click();
        QTEST(BoxHook::texts(), "said");
        // Both cases end alike, with the heading and "to stay" on the list and one note stored.
        // What differs is whether the second message is said.
        QCOMPARE(f.grid[0]->rows(), 2);
        QCOMPARE(f.grid[0]->textMatrix(1, 1).trimmed(), QStringLiteral("to stay"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PatientNotePad").toInt(), 1);
    }

    // A note typed and not added is asked about on every road off the
    // notepad; a note taken back by Edit and left as it was is still stored,
    // so nothing is asked.
    void notePadAsksAboutANoteNotAdded_data()
    {
        // The roads "Close" and "close" differ only in their first letter: the first is the Close
        // button, the second the window's own close box. The stored column includes the note
        // "kept", which the test adds before it leaves.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("stored");
        QTest::newRow("nothing typed, Close") << "Close" << "" << 0 << true << 1;
        // Blanks don't count as typing, in line with Add, which takes no blank note. Asking here
        // would offer to add something that can't be added.
        QTest::newRow("blanks only, Escape") << "Escape" << "   " << 0 << true << 1;
        QTest::newRow("typed, Escape, Cancel stays") << "Escape" << "Ward rang" << int(vbCancel) << false << 1;
        QTest::newRow("typed, close box, No") << "close" << "Ward rang" << int(vbNo) << true << 1;
        QTest::newRow("typed, Close, Yes adds it") << "Close" << "Ward rang" << int(vbYes) << true << 2;
        QTest::newRow("taken back by Edit unchanged, Close") << "Close" << "edit" << 0 << true << 1;
        // The changed text is added as a new note and does not replace the one it was taken from,
        // so "kept" and the changed note make two.
        QTest::newRow("taken back by Edit and changed, Yes") << "Close" << "edit+" << int(vbYes) << true << 2;
    }
    void notePadAsksAboutANoteNotAdded()
    {
        QFETCH(QString, road);
        QFETCH(QString, typing);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, stored);
        BoxHook::setRecording(true);
        addSample({.id = 6, .name = QStringLiteral("Byrne Ann"), .chart = QStringLiteral("66")});
        auto& f = openNotePad(QStringLiteral("6"));
        // The boxes, buttons and grids at index 2 belong to this tab, and their notes are stored
        // under Haematology, as the count at the end shows. The column is spelled Descipline in
        // the table, so queries have to spell it that way too.
        f.SSTab->setCurrentIndex(2);
        f.txtComments[2]->setPlainText(QStringLiteral("kept"));
        f.cmdAddComments[2]->click();
        // Typing that starts with "edit" is an instruction, not text: the stored note is taken
        // back into the box. A trailing + also changes it, so the guard has to compare the box
        // with the note taken and not merely see that it is filled.
        if (typing.startsWith(QLatin1String("edit"))) {
            f.grid[2]->setRow(1);
            f.cmdEdit[2]->click();
            if (typing.endsWith(QLatin1Char('+')))
                f.txtComments[2]->setPlainText(f.txtComments[2]->toPlainText() + QStringLiteral("and more"));
        } else {
            f.txtComments[2]->setPlainText(typing);
        }
        const qsizetype before = BoxHook::shown().size();
        if (answer)
            BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else if (road == QLatin1String("Close"))
            f.cmdClose->click();
        else
            f.close();
        QCOMPARE(BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        if (answer)
            QCOMPARE(BoxHook::last().text, QStringLiteral("The comment typed has not been added. Add it?"));
        QCOMPARE(f.isUnloaded(), closed);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PatientNotePad WHERE Descipline = 'Haematology'").toInt(),
                 stored);
        // After Cancel the box still holds exactly what was typed. The notepad is left open with
        // that change, so cleanup answers No for it.
        if (!closed)
            QCOMPARE(f.txtComments[2]->toPlainText(), typing);
    }

    void microbiologyNotesUseTheOffset()
    {
        // The option row has to be in the table before InitOptions and LoadOptions run, because
        // the offset is taken from the loaded options. With 500000 set, the short number 7 given
        // below becomes sample 500007.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('MICROOFFSET', '500000')");
        InitOptions();
        LoadOptions();
        addSample({.id = 500007, .name = QStringLiteral("Byrne Ann"), .chart = QString()});
        auto& f = openNotePad(QStringLiteral("7"), QStringLiteral("Microbiology"));
        QCOMPARE(f.lblSampleIDD->text(), QStringLiteral("500007"));
        // A microbiology caller gets tab 3 and lands on it, while tab 0 is hidden. The test
        // therefore checks both which tabs show and which one is current.
        QVERIFY(f.SSTab->isTabVisible(3));
        QVERIFY(!f.SSTab->isTabVisible(0));
        QCOMPARE(f.SSTab->currentIndex(), 3);
    }

    // No sample 999 was added, so the notepad finds no demographics and unloads itself while it is
    // being opened. The test needs no click to close it.
    void noDemographicsClosesTheScreen()
    {
        auto& f = openNotePad(QStringLiteral("999"));
        QVERIFY(f.isUnloaded());
    }

    // ---- phone log ----

    void microbiologyCall()
    {
        // The offset is set up as for the notepad but works the other way round: the screen is
        // given the stored number 500020 and shows 500020 - 500000 = 20.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('MICROOFFSET', '500000')");
        InitOptions();
        LoadOptions();
        auto& f = openPhoneLog(QStringLiteral("500020"), QStringLiteral("Micro"));
        QCOMPARE(f.lblSampleID->text(), QStringLiteral("20"));
        // For a Micro caller the box at index 6 is the one that can be ticked, and it is stored
        // below as the letter M.
        for (int i = 0; i < history::PhoneDepartments; ++i)
            QCOMPARE(f.chkDiscipline[size_t(i)]->isEnabled(), i == 6);
        QCOMPARE(f.cmbWard->currentText(), QStringLiteral("WARD A"));
        QVERIFY(!f.cmdSave->isEnabled());
        f.cmdHistory->isVisible();
        // A comment typed survives a message box and coming back.
        f.txtComment->setText(QStringLiteral("URGENT"));
        f.chkDiscipline[6]->click();
        QVERIFY(f.cmdSave->isEnabled());
        // Deactivating and activating again is what a message box does to the screen. Whatever
        // activation fills in must not replace a comment already typed.
        f.deactivate();
        f.activate();
        QCOMPARE(f.txtComment->text(), QStringLiteral("URGENT"));
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        // The call is recorded under the full number, not under the 20 shown. Otherwise it would
        // land on a different sample.
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PhoneLog").toLongLong(), 500020);
        // Stored trimmed, as every bound text is; the letter keeps its meaning.
        QCOMPARE(db::scalar(0, "SELECT Discipline FROM PhoneLog").toString(), QStringLiteral("M"));
    }

    // A call typed and not recorded is asked about when the phone log is
    // left by Escape, Exit or the close box; opened and left, nothing is
    // asked or written.
    void phoneLogAsksAboutACallNotRecorded_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("recorded");
        QTest::newRow("nothing typed, Escape") << "Escape" << false << 0 << true << 0;
        QTest::newRow("typed, Escape, Cancel stays") << "Escape" << true << int(vbCancel) << false << 0;
        QTest::newRow("typed, close box, No") << "close" << true << int(vbNo) << true << 0;
        QTest::newRow("typed, Exit, Yes records it") << "Exit" << true << int(vbYes) << true << 1;
    }
    void phoneLogAsksAboutACallNotRecorded()
    {
        QFETCH(QString, road);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, recorded);
        BoxHook::setRecording(true);
        auto& f = openPhoneLog(QStringLiteral("20"), QStringLiteral("General"));
        // A comment alone would not do for the row that answers Yes, because Save refuses a call
        // without a discipline. With box 0 ticked and WARD A passed in by the opener, the call is
        // complete and can be recorded.
        if (typed) {
            f.txtComment->setText(QStringLiteral("Potassium 6.8"));
            f.chkDiscipline[0]->click();
        }
        const qsizetype before = BoxHook::shown().size();
        if (answer)
            BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else
            f.close();
        QCOMPARE(BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        QCOMPARE(f.isUnloaded(), closed);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PhoneLog").toInt(), recorded);
    }

    void generalCallChecks()
    {
        auto& f = openPhoneLog(QStringLiteral("20"), QStringLiteral("General"), QStringLiteral("Dr Who"),
                               QStringLiteral("GP"));
        // The opener's "GP" selects the GP option. For a General caller boxes 5 and 6 are off
        // while box 7 is on, so the limit is not simply a matter of position.
        QVERIFY(f.optGP->isChecked());
        QVERIFY(!f.chkDiscipline[5]->isEnabled());
        QVERIFY(!f.chkDiscipline[6]->isEnabled());
        QVERIFY(f.chkDiscipline[7]->isEnabled());
        // Save is switched on by hand, because it starts off until there is something to record.
        // This is how the test reaches the check on the discipline itself.
        f.cmdSave->setEnabled(true);
        f.cmdSave->click();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Select Discipline."));
        f.chkDiscipline[0]->click();
        // Switching to Ward empties Phone To, since the name given on opening was a GP's.
        // Switching back brings "Dr Who" up again. The discipline is checked before Phone To, so
        // one has to be ticked before the second message can appear.
        f.optWard->click();
        QCOMPARE(f.cmbWard->currentText(), QString());
        f.cmdSave->click();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Fill in 'Phone To'"));
        f.optGP->click();
        QCOMPARE(f.cmbGP->currentText(), QStringLiteral("Dr Who"));
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT PhonedTo FROM PhoneLog").toString(), QStringLiteral("Dr Who"));
    }

    // The call is recorded as made by the user logged on when the screen
    // opened, whatever the caller label shows.
    void callIsRecordedByTheUserNotTheLabel()
    {
        auto& f = openPhoneLog(QStringLiteral("20"), QStringLiteral("General"), QStringLiteral("Dr Who"),
                               QStringLiteral("GP"));
        const QString user = qv::UserName;
        // With an empty user name the comparisons below would hold for a blank label and a blank
        // column, and would prove nothing.
        QVERIFY(!user.isEmpty());
        QCOMPARE(f.lblPhonedBy->text(), user);
        f.lblPhonedBy->setText(QStringLiteral("Other"));
        f.chkDiscipline[0]->click();
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT PhonedBy FROM PhoneLog").toString(), user);
    }

    // A removal said Yes to that fails (the table held or gone at another
    // workstation) is told, and the entry stays listed and stored.
    void aPhoneLogRemovalThatFailsSaysSo_data()
    {
        QTest::addColumn<bool>("tableAway");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("told");
        QTest::newRow("removed") << false << 0 << "Are you sure you want to remove this phone log entry?";
        QTest::newRow("the table held elsewhere: told, nothing removed")
            << true << 1 << "\"Remove phone log entry\" could not be done. Nothing was changed.";
    }
    void aPhoneLogRemovalThatFailsSaysSo()
    {
        QFETCH(bool, tableAway);
        QFETCH(int, stored);
        QFETCH(QString, told);
        // Discipline is written with its letters first and padded with blanks to eight characters,
        // so the history also has to cope with rows in that form.
        db::exec(0, "INSERT INTO PhoneLog (SampleID, DateTime, Discipline, PhonedTo) VALUES (20, ?, 'HB      ', 'W')",
                 {QDateTime::currentDateTime()});
        auto& f = Screen::instance<frmPhoneLogHistory>();
        f.SampleID = QStringLiteral("20");
        f.show();
        f.activate();
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("20"));
        // Renaming the table makes the delete fail while its rows are kept. It is done after the
        // list was read, so the entry is there to click, and undone before the count below, which
        // needs the table under its own name.
        if (tableAway)
            db::exec(0, "ALTER TABLE PhoneLog RENAME TO PhoneLogAway");
        BoxHook::push(vbYes);
        f.g->clickCell(1, 14);
        if (tableAway)
            db::exec(0, "ALTER TABLE PhoneLogAway RENAME TO PhoneLog");
        // On success the question is the last box shown. On failure the message follows the
        // question, so last() gives that instead.
        QCOMPARE(BoxHook::last().text, told);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PhoneLog").toInt(), stored);
        if (stored)
            QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("20"));
        // The failure is in the error log, and only it.
        QCOMPARE(int(db::exec(0, "DELETE FROM ErrorLog WHERE ModuleName = 'frmPhoneLogHistory'")), tableAway ? 1 : 0);
    }

    void historyOpenedOnASample()
    {
        // Two samples get a call, so the single entry listed for 20 shows that the filter works
        // and that the list is not simply the whole table.
        for (qint64 id : {20, 21}) {
            db::exec(0, "INSERT INTO PhoneLog (SampleID, DateTime, Discipline, PhonedTo) VALUES (?, ?, 'HB      ', 'W')",
                     {id, QDateTime::currentDateTime()});
        }
        auto& f = Screen::instance<frmPhoneLogHistory>();
        // The sample is set before show and activate, so that the screen opens with the sample
        // filter chosen and its list already filled.
        f.SampleID = QStringLiteral("20");
        f.show();
        f.activate();
        QVERIFY(f.optSampleID->isChecked());
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("20"));
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("H"));
        QCOMPARE(f.g->cellToolTip(1, 4), QStringLiteral("Biochemistry"));
        // Removing the entry by its cross.
        BoxHook::push(vbYes);
        f.g->clickCell(1, 14);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Are you sure you want to remove this phone log entry?"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PhoneLog").toInt(), 1);
        // The date checks.
        f.optDate->click();
        // Choosing the date filter empties the sample box, so a number left from the earlier
        // filter can't seem to apply.
        QVERIFY(f.txtSampleID->text().isEmpty());
        // A From date of tomorrow is past the To date, which stays as the screen set it. The
        // search stops with the message.
        f.dtFrom->setDate(QDate::currentDate().addDays(1));
        f.cmdSearch->click();
        QCOMPARE(BoxHook::last().text, QStringLiteral("From date cannot be bigger than To date"));
        // The export names the filter.
        setExportFolder(qvtest::tempDir());
        // The list of opened documents is emptied so that its first entry is the export made next.
        clearOpenedDocuments();
        f.optSampleID->setChecked(true);
        f.txtSampleID->setText(QStringLiteral("21"));
        f.cmdSearch->click();
        f.cmdExcel->click();
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(openedDocuments().value(0));
        QCOMPARE(sheet.text.value(QStringLiteral("A1")), QStringLiteral("Phone Log History"));
        QCOMPARE(sheet.text.value(QStringLiteral("A2")), QStringLiteral("For SampleId 21"));
        // It names the calls listed, not a choice made since without a search.
        clearOpenedDocuments();
        // The box now says 22 but no search was run, so the rows exported are still those of 21. A
        // heading built from the box would put the wrong sample over them.
        f.txtSampleID->setText(QStringLiteral("22"));
        f.cmdExcel->click();
        QCOMPARE(xlsxtest::readSheet(openedDocuments().value(0)).text.value(QStringLiteral("A2")),
                 QStringLiteral("For SampleId 21"));
    }

    // ---- copy recipients ----

    void noCopiesGivesOneBlankRow()
    {
        auto& f = openCopyTo(30);
        // The two rows are the heading and a blank line to type in. The destination column has no
        // width until there is something to show, and a blank line is not saved as a recipient.
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->colWidth(frmCopyTo::ColDestination), 0);
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM SendCopyTo").toInt(), 0);
    }

    // Recipients changed and not saved are asked about on every road off
    // the list; a box opened and left as it was changes nothing.
    void copyToAsksAboutRecipientsNotSaved_data()
    {
        // "add" commits the ward to the grid before leaving, while "type" leaves it in the open
        // box. Both must count as a change. "open" only opens the box on a filled cell and must
        // not.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedWards");
        QTest::newRow("nothing changed, Exit") << "" << "Exit" << 0 << true << "Ward One";
        QTest::newRow("a box opened and left, Escape") << "open" << "Escape" << 0 << true << "Ward One";
        QTest::newRow("a ward added, Exit, Cancel stays") << "add" << "Exit" << int(vbCancel) << false << "Ward One";
        QTest::newRow("a ward typed in its box, Escape, Yes saves")
            << "type" << "Escape" << int(vbYes) << true << "Ward One,Ward Two";
        QTest::newRow("the wards cleared, close box, No keeps the stored")
            << "clear" << "close" << int(vbNo) << true << "Ward One";
        QTest::newRow("a ward added, menu Exit, Yes saves") << "add" << "menu" << int(vbYes) << true
                                                             << "Ward One,Ward Two";
    }
    void copyToAsksAboutRecipientsNotSaved()
    {
        QFETCH(QString, edit);
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, storedWards);
        // W1 and W2 belong to hospital P, so the screen finds them by code. The code is typed
        // below as "w2" and must still be matched.
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('W1', 'Ward One', 'P', 1)");
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('W2', 'Ward Two', 'P', 1)");
        // In a recipient the ward comes first, the GP third and the device fourth. It is saved
        // before the screen opens, so Ward One is on row 1 and row 2 is the blank line that the
        // edits use.
        qv::history::saveCopyTo(32, {{QStringLiteral("Ward One"), {}, {}, QStringLiteral("Printer"), {}}});
        BoxHook::setRecording(true);
        auto& f = openCopyTo(32);
        if (edit == QLatin1String("open")) {
            f.g->clickCell(1, frmCopyTo::ColWard);
        } else if (edit == QLatin1String("add") || edit == QLatin1String("type")) {
            f.g->clickCell(2, frmCopyTo::ColWard);
            f.cmbWard->setEditText(QStringLiteral("w2"));
            // g_GotFocus is what carries the text of the open box into the grid. With "type" it is
            // not called, so leaving the screen has to take the box's text itself, or Ward Two
            // would be missing after Yes.
            if (edit == QLatin1String("add"))
                f.g_GotFocus();
        } else if (edit == QLatin1String("clear")) {
            f.cmdClear[0]->click();
        }
        const qsizetype before = BoxHook::shown().size();
        if (answer)
            BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else if (road == QLatin1String("Exit"))
            f.bCancel->click();
        else if (road == QLatin1String("menu"))
            f.mnuExit->trigger();
        else
            f.close();
        QCOMPARE(BoxHook::shown().size() - before, qsizetype(answer ? 1 : 0));
        // This looks at the first box raised by leaving, and not the last one, so the question
        // must come before anything else that is said.
        if (answer)
            QCOMPARE(BoxHook::shown()[before].text, QStringLiteral("The copy recipients have changed. Save?"));
        QCOMPARE(f.isUnloaded(), closed);
        // The recipients are read back from the database and joined in order, so the comparison
        // covers their order as well as their number.
        QStringList wards;
        for (const qv::history::CopyRecipient& r : qv::history::loadCopyTo(32))
            wards << r.ward;
        QCOMPARE(wards.join(QLatin1Char(',')), storedWards);
    }

    // Recipients another workstation changed after the list was read are not
    // replaced unseen: the save says what they are now and keeps the list on
    // screen; a second Save replaces them.
    void copyToChangedElsewhereIsNotReplacedUnseen()
    {
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('W2', 'Ward Two', 'P', 1)");
        qv::history::saveCopyTo(33, {{QStringLiteral("Ward One"), {}, {}, QStringLiteral("Printer"), {}}});
        auto& f = openCopyTo(33);
        f.g->clickCell(2, frmCopyTo::ColWard);
        f.cmbWard->setEditText(QStringLiteral("w2"));
        f.g_GotFocus();
        // This second save plays the other workstation. It comes after the screen has read the
        // list and been edited, so what is stored now differs from what the screen started from.
        qv::history::saveCopyTo(33, {{QStringLiteral("Ward One"), {}, {}, QStringLiteral("Printer"), {}},
                                     {{}, {}, QStringLiteral("Dr Else"), QStringLiteral("Printer"), {}}});
        BoxHook::push(vbOK);
        f.cmdSave->click();
        QCOMPARE(BoxHook::last().text,
                 QStringLiteral("The copy recipients of this sample were changed at another workstation (now: Ward "
                                "One, Dr Else). Yours are kept on screen; Save again to replace them."));
        QVERIFY(!f.isUnloaded());
        // The refused save has kept both sides: row 2 on screen is still Ward Two, while the
        // second stored recipient is Dr Else.
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("Ward Two"));
        QCOMPARE(qv::history::loadCopyTo(33).size(), 2);
        QCOMPARE(qv::history::loadCopyTo(33)[1].gp, QStringLiteral("Dr Else"));
        // By now the user has been told what is stored, so this save goes through and replaces the
        // whole list. Dr Else is gone, and Ward One and Ward Two make the two recipients.
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        const QList<qv::history::CopyRecipient> stored = qv::history::loadCopyTo(33);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[1].ward, QStringLiteral("Ward Two"));
    }

    // The recipients are read and saved for the sample the screen was opened
    // for; the label only shows it, whatever it says.
    void copyToSavesTheSampleOpened_data()
    {
        QTest::addColumn<QString>("label"); // null: the label as the opener set it
        QTest::newRow("label as opened") << QString();
        QTest::newRow("label showing another sample's number") << QStringLiteral("34");
        QTest::newRow("label emptied, nothing saved under sample 0") << QStringLiteral("");
    }
    void copyToSavesTheSampleOpened()
    {
        QFETCH(QString, label);
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('W2', 'Ward Two', 'P', 1)");
        qv::history::saveCopyTo(32, {{QStringLiteral("Ward One"), {}, {}, QStringLiteral("Printer"), {}}});
        qv::history::saveCopyTo(34, {{QStringLiteral("Ward Three"), {}, {}, QStringLiteral("Printer"), {}}});
        auto& f = openScreen<frmCopyTo>([&](frmCopyTo& s) {
            s.Hospital = QStringLiteral("Pellbrook");
            s.setSample(32);
            // isNull, not isEmpty, because the third row passes an empty string that is not null.
            // It must empty the label, while the null of the first row leaves the label alone.
            if (!label.isNull())
                s.lblSampleID->setText(label);
        });
        QCOMPARE(f.g->textMatrix(1, frmCopyTo::ColWard), QStringLiteral("Ward One"));
        f.g->clickCell(2, frmCopyTo::ColWard);
        f.cmbWard->setEditText(QStringLiteral("w2"));
        f.g_GotFocus();
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QStringList wards;
        for (const qv::history::CopyRecipient& r : qv::history::loadCopyTo(32))
            wards << r.ward;
        QCOMPARE(wards, (QStringList{QStringLiteral("Ward One"), QStringLiteral("Ward Two")}));
        // Sample 34 keeps its one recipient although the label may have shown 34. The count after
        // it catches rows saved under any further number, such as 0 from an emptied label.
        QCOMPARE(qv::history::loadCopyTo(34).size(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM SendCopyTo WHERE SampleID NOT IN (32, 34)").toInt(), 0);
    }

    // A list length set at another workstation after the screen read it is
    // not written over unseen; chosen again, it is written knowingly.
    void aListLengthSetElsewhereIsNotWrittenOver()
    {
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('WardCCListLength', '10')");
        auto& f = openCopyTo(31);
        // The screen has read 10 by now, and the table changes to 25 behind it. Before the
        // opening, this update would simply be the value read.
        db::exec(0, "UPDATE Options SET Contents = '25' WHERE Description = 'WardCCListLength'");
        // Two answers are queued in the order they are used: 15 for the length asked for, then OK
        // for the message that it was not saved.
        BoxHook::push(QStringLiteral("15"));
        BoxHook::push(vbOK);
        f.mnuWardListLength->trigger();
        QCOMPARE(BoxHook::last().text,
                 QStringLiteral("The list length was changed at another workstation after you opened it "
                                "(WardCCListLength). Nothing was saved; your entries are still on the screen."));
        // 25 is the other workstation's value. The 8 is just the fallback for a missing option, so
        // neither a lost row nor the refused 15 could pass here.
        QCOMPARE(GetOptionSetting(QStringLiteral("WardCCListLength"), QStringLiteral("8")), QStringLiteral("25"));
        // One answer is enough this time. The first attempt has told the user of the change, so
        // choosing 15 again replaces 25.
        BoxHook::push(QStringLiteral("15"));
        f.mnuWardListLength->trigger();
        QCOMPARE(GetOptionSetting(QStringLiteral("WardCCListLength"), QStringLiteral("8")), QStringLiteral("15"));
    }

    void editsAndTheListLengthDialog()
    {
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('W1', 'Ward One', 'P', 1)");
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, InUse, Fax) VALUES ('G1', 'Dr Fax', 'P', 1, '0151234')");
        auto& f = openCopyTo(31);
        // A blank ward becomes "GP".
        f.g->clickCell(1, frmCopyTo::ColWard);
        QVERIFY(f.cmbWard->isVisible());
        f.cmbWard->setEditText(QString());
        f.g_GotFocus();
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("GP"));
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("Printer"));
        // Filling the last line adds a new blank one: heading, the GP line and a blank line make
        // three rows.
        QCOMPARE(f.g->rows(), 3);
        // A ward code becomes the ward's text.
        f.g->clickCell(1, frmCopyTo::ColWard);
        f.cmbWard->setEditText(QStringLiteral("w1"));
        f.g_GotFocus();
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("Ward One"));
        // A GP on the blank line; its GP cell opens nothing once there is a ward.
        f.g->clickCell(2, frmCopyTo::ColGP);
        QVERIFY(f.cmbGP->isVisible());
        f.cmbGP->setEditText(QStringLiteral("g1"));
        f.g_GotFocus();
        QCOMPARE(f.g->textMatrix(2, 2), QStringLiteral("Dr Fax"));
        // Ward and GP exclude each other on a line. Row 1 has a ward, so its GP cell opens
        // nothing, and row 2 has a GP, so its ward cell opens nothing.
        f.g->clickCell(1, frmCopyTo::ColGP);
        QVERIFY(!f.cmbGP->isVisible());
        f.g->clickCell(2, frmCopyTo::ColWard);
        QVERIFY(!f.cmbWard->isVisible());
        // The GP with a fax toggles.
        f.g->clickCell(2, frmCopyTo::ColDevice);
        // One click turns Printer into FAX and brings the number from the GPs table into the
        // destination column. Dr Fax was given a fax number above for this.
        QCOMPARE(f.g->textMatrix(2, 3), QStringLiteral("FAX"));
        QCOMPARE(f.g->textMatrix(2, 4), QStringLiteral("0151234"));
        // The list-length choice keeps the edits.
        BoxHook::push(QStringLiteral("15"));
        f.mnuGPListLength->trigger();
        // The screen is activated again, as happens when the length dialog closes. That must not
        // reload the recipients, because Dr Fax has not been saved yet.
        f.activate();
        QCOMPARE(GetOptionSetting(QStringLiteral("GPCCListLength"), QStringLiteral("8")), QStringLiteral("15"));
        QCOMPARE(f.g->textMatrix(2, 2), QStringLiteral("Dr Fax"));
        // Cancelling the dialog writes nothing. No ward length has been stored in this test, so
        // the reading falls back to the default of 8.
        BoxHook::pushCancel();
        f.mnuWardListLength->trigger();
        QCOMPARE(GetOptionSetting(QStringLiteral("WardCCListLength"), QStringLiteral("8")), QStringLiteral("8"));
        // Clearing the GPs leaves the ward line and one blank line.
        f.cmdClear[2]->click();
        QCOMPARE(f.g->rows(), 3);
        f.g->clickCell(1, frmCopyTo::ColWard);
        f.cmbWard->setEditText(QStringLiteral("w1"));
        f.g_GotFocus();
        f.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT Ward FROM SendCopyTo WHERE SampleID = 31").toString(), QStringLiteral("Ward One"));
        // The blank line at the end is left out of the save, so one recipient is stored although
        // the grid has two lines below its heading.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM SendCopyTo").toInt(), 1);
    }
};

QV_TEST(TestSampleRecordScreens)

} // namespace tst_samplerecordscreens

#include "tst_samplerecordscreens.moc"
