// The specimen sites and tab set-up screens as a user works them: adding,
// numbering, moving, deleting and saving sites; ticking a site's tabs.
#include "MicroBatchFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/frmMicroSites.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace qv;
using microbatchtest::addSite;
using microbatchtest::storedSites;

namespace tst_micrositescreens {

// The test owns the screen through the pointer. It lives on after close(), so a test can still ask
// isVisible() or read a cell, and it goes when the test function ends, which keeps one test's
// edits out of the next.
template <class T>
std::unique_ptr<T> open()
{
    auto f = std::make_unique<T>();
    f->show();
    f->activate();
    return f;
}

// The urine site's tabs as stored first: the first tab alone.
MicroTabs urineFirstTabOnly()
{
    // The braces start all tabs at false, so the one set below is the only tick.
    MicroTabs urine{};
    urine[0] = true;
    return urine;
}

// The set-up screen with the urine site stored with its first tab alone,
// the urine site chosen in the box (when `chooseUrine`), then FOB ticked and
// not saved.
std::unique_ptr<frmMicroSetUp> fobTickedOnUrine(bool chooseUrine)
{
    // Stored before the screen opens, so that Urine has a row to be shown and compared with.
    SaveMicroSetup("Urine", urineFirstTabOnly());
    auto f = open<frmMicroSetUp>();
    if (chooseUrine) {
        // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand. Index 0 is Ear, the first site the set-up tests add: the FOB
        // tick below is therefore made on Ear, which has no row yet, while Urine at index 1 keeps
        // the one stored above.
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
    }
    // click() toggles the box and sends clicked as a user's click would; setChecked would not send
    // it. Box 4 is the FOB column of the table.
    f->chk[4]->click();
    return f;
}

// Fills both boxes and presses Add. The row lands in the grid only; nothing is stored until Save.
void typeSite(frmMicroSites& f, const QString& code, const QString& text)
{
    f.txtCode->setText(code);
    f.txtText->setText(text);
    f.cmdAdd->click();
}

// Code|Text|AB's of every grid row.
QStringList gridRows(const FlexGrid* g)
{
    QStringList out;
    // Row 0 is the heading row.
    for (int r = 1; r < g->rows(); ++r)
        out.append(QStringList{g->textMatrix(r, 0), g->textMatrix(r, 1), g->textMatrix(r, 2)}.join('|'));
    return out;
}

class TestMicroSitesScreen : public QObject {
    Q_OBJECT
private slots:
    // DEFAULTABS is a global that outlives a test, so it is put back to 0, meaning no default,
    // before each one.
    void init()
    {
        qvtest::clean();
        DEFAULTABS.setAll(0);
    }
    // Runs after a failed test too, so a clock stopped by one test is not left standing for the
    // next.
    void cleanup() { Clock::setManual(false); }

    // An empty list still shows one row of three empty cells, "||". The first site has to take its
    // place and not stand below it. Save is hidden while there is nothing to store, comes up with
    // the add and goes again once saved.
    void theBlankRowOfAnEmptyListGivesWayToTheFirstAdd()
    {
        auto f = open<frmMicroSites>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Microbiology - Sites"));
        QCOMPARE(gridRows(f->g), QStringList{"||"});
        QVERIFY(f->cmdSave->isHidden());
        typeSite(*f, " ear ", " Ear Swab ");
        // Both texts lose their outer blanks, and the code is put in capitals while the name keeps
        // its case. The 3 comes from the button chosen when the screen opens without a default.
        QCOMPARE(gridRows(f->g), QStringList{"EAR|Ear Swab|3"});
        QVERIFY(f->txtCode->text().isEmpty());
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        // The fourth part is the site's place in the list, taken from its grid row.
        QCOMPARE(storedSites(), QStringList{"EAR|Ear Swab|3|1"});
        QVERIFY(f->cmdSave->isHidden());
    }

    void aCodeAddedTwiceIsStoredOnceWithTheLowerRow()
    {
        addSite("SW", "Swab", 1, "2");
        addSite("EAR", "Ear", 2, "3");
        auto f = open<frmMicroSites>();
        // Button i stands for i + 1 antibiotics, so index 3 adds the site with 4.
        f->optABs[3]->setChecked(true);
        // Renaming a site is asked about: No adds nothing.
        BoxHook::push(vbNo);
        typeSite(*f, "SW", "Wound Swab");
        QCOMPARE(BoxHook::last().text, QString("SW is the code of Swab. Its samples, antibiotic panels and tab set-up "
                                               "stay under Swab. Rename it to Wound Swab?"));
        // Two sites and the heading row make 3; the refused rename added nothing.
        QCOMPARE(f->g->rows(), 3);
        BoxHook::push(vbYes);
        typeSite(*f, "SW", "Wound Swab");
        // After Yes the renamed site is added as a row of its own at the bottom, so until Save the
        // grid holds SW twice.
        QCOMPARE(f->g->rows(), 4);
        f->cmdSave->click();
        // The rows are saved from top to bottom under their code: SW is first Swab at place 1 and
        // then Wound Swab at place 3, and the later one stands. EAR keeps place 2, so no site has
        // place 1. The grid is then read again and shows SW once.
        QCOMPARE(storedSites(), (QStringList{"EAR|Ear|3|2", "SW|Wound Swab|4|3"}));
        QCOMPARE(gridRows(f->g), (QStringList{"EAR|Ear|3", "SW|Wound Swab|4"}));
    }

    // The second number is a button index, one less than the antibiotics it stands for: a default
    // of 2 is button 1. The other two cases start from button 3 and stay there, since neither 0
    // nor 6 has a button.
    void afterAnAddTheButtonsShowTheDefault_data()
    {
        QTest::addColumn<int>("byDefault");
        QTest::addColumn<int>("chosen");
        QTest::newRow("a default of 1 to 4 is chosen again") << 2 << 1;
        QTest::newRow("no default keeps the last choice") << 0 << 3;
        QTest::newRow("a default above 4 keeps the last choice") << 6 << 3;
    }
    void afterAnAddTheButtonsShowTheDefault()
    {
        QFETCH(int, byDefault);
        // Set before the screen opens, so that it is in force for the whole test.
        DEFAULTABS.setAll(byDefault);
        auto f = open<frmMicroSites>();
        f->optABs[3]->setChecked(true);
        typeSite(*f, "EAR", "Ear");
        // The new row takes the 4 chosen before Add; the default comes back to the buttons only
        // after the row is made.
        QCOMPARE(gridRows(f->g), QStringList{"EAR|Ear|4"});
        QFETCH(int, chosen);
        QVERIFY(f->optABs[chosen]->isChecked());
    }

    // A default reset at another workstation after this one read it is not
    // written over unseen: refused in one sentence, the choice stays on show,
    // and a second reset writes it knowingly.
    void aDefaultResetElsewhereIsNotWrittenOver()
    {
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('DefaultABs', '3')");
        // Table and global agree on 3 when the screen opens. The UPDATE below changes the table
        // alone, so this workstation still believes in 3.
        DEFAULTABS.setAll(3);
        auto f = open<frmMicroSites>();
        db::exec(0, "UPDATE Options SET Contents = '4' WHERE Description = 'DefaultABs'");
        // Two boxes follow the one click, so two answers are queued in their order: Yes to the
        // reset question, then OK to the refusal.
        BoxHook::push(vbYes);
        BoxHook::push(vbOK);
        f->optABs[1]->click();
        QCOMPARE(BoxHook::last().text,
                 QString("The default number of antibiotics was changed at another workstation after you opened it "
                         "(DefaultABs). Nothing was saved; your entries are still on the screen."));
        QCOMPARE(GetOptionSetting("DefaultABs", ""), QString("4"));
        QVERIFY(f->optABs[1]->isChecked());
        // The same button, already chosen, asks again when clicked. This time the 2 goes over the
        // 4, and table and global agree once more.
        BoxHook::push(vbYes);
        f->optABs[1]->click();
        QCOMPARE(GetOptionSetting("DefaultABs", ""), QString("2"));
        QCOMPARE(int(DEFAULTABS), 2);
    }

    // No Options row exists, so the first Yes has to create it as well as set the global.
    void yesToTheDefaultQuestionStoresItWithoutAnOptionRow()
    {
        DEFAULTABS.setAll(3);
        auto f = open<frmMicroSites>();
        BoxHook::push(vbYes);
        f->optABs[1]->click();
        QCOMPARE(BoxHook::last().text, QString("Do you want to reset the Default to 2 ?"));
        QCOMPARE(int(DEFAULTABS), 2);
        QCOMPARE(GetOptionSetting("DefaultABs", ""), QString("2"));
        // No turns down the new default only: button 0 stays chosen for the next add, and the
        // default remains 2.
        BoxHook::push(vbNo);
        f->optABs[0]->click();
        QCOMPARE(int(DEFAULTABS), 2);
        QVERIFY(f->optABs[0]->isChecked());
    }

    void theNumberAnswer_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("number");
        QTest::newRow("a number replaces it") << false << "7" << "7";
        QTest::newRow("Cancel keeps it") << true << "" << "2";
        QTest::newRow("an answer that is no number keeps it") << false << "abc" << "2";
    }
    // The site is stored with 2 while the default is 3, so a kept number can be told from one
    // replaced by the default.
    void theNumberAnswer()
    {
        addSite("SW", "Swab", 1, "2");
        DEFAULTABS.setAll(3);
        auto f = open<frmMicroSites>();
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        // Cancel and an answer are queued differently, as the box must report that it was left and
        // not that an empty text was given.
        if (cancel)
            BoxHook::pushCancel();
        else
            BoxHook::push(answer);
        // Column 2 holds the number of antibiotics, and a click on it asks for a new one.
        f->g->clickCell(1, 2);
        QCOMPARE(BoxHook::last().text, QString("Number of Antibiotics to Report?"));
        QFETCH(QString, number);
        QCOMPARE(f->g->textMatrix(1, 2), number);
        // A number left as it was is no edit, so Save stays hidden unless the 7 went in.
        QCOMPARE(f->cmdSave->isHidden(), number == "2");
    }

    void deleteAsksAndKeepsTheOtherUnsavedEdits()
    {
        addSite("A", "Alpha", 1);
        addSite("B", "Beta", 2);
        addSite("C", "Gamma", 3);
        auto f = open<frmMicroSites>();
        f->g->clickCell(3, 0);
        // Sent as a real press and release because the move buttons act while they are held down.
        // The grid is now A, C, B and the table still A, B, C.
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton); // C above B, not saved
        // The move left C marked, so Alpha has to be marked before Delete can take it.
        f->g->clickCell(1, 0);
        BoxHook::push(vbNo);
        f->cmdDelete->click();
        QCOMPARE(BoxHook::last().text, QString("Delete site Alpha?"));
        QCOMPARE(storedSites().size(), 3);
        BoxHook::push(vbYes);
        f->cmdDelete->click();
        // Delete is written at once, but nothing else with it: B and C keep places 2 and 3 in the
        // table although the grid shows them the other way round.
        QCOMPARE(storedSites(), (QStringList{"B|Beta|3|2", "C|Gamma|3|3"}));
        QCOMPARE(gridRows(f->g), (QStringList{"C|Gamma|3", "B|Beta|3"}));
        // The deleted row took the mark with it, and Delete has nothing to act on until another
        // row is clicked.
        QVERIFY(!f->cmdDelete->isEnabled());
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        // Save numbers the sites by grid row, so C becomes 1 and B becomes 2, and the gap left by
        // Alpha closes.
        QCOMPARE(storedSites(), (QStringList{"B|Beta|3|2", "C|Gamma|3|1"}));
    }

    // A site renamed at another workstation after the list was read is not
    // deleted: the user is told, and the grid keeps it.
    void deleteOfASiteChangedElsewhereIsRefused()
    {
        addSite("A", "Alpha", 1);
        addSite("B", "Beta", 2);
        auto f = open<frmMicroSites>();
        // The name is changed after the grid was read, so the row no longer matches what the user
        // was shown when asked about deleting it.
        db::exec(0, "UPDATE Lists SET Text = 'Alpha Swab' WHERE Code = 'A'");
        f->g->clickCell(1, 0);
        BoxHook::push(vbYes);
        f->cmdDelete->click();
        QCOMPARE(BoxHook::last().text, QString("The site Alpha was changed at another workstation after you opened it. "
                                               "Nothing was saved; your entries are still on the screen."));
        QCOMPARE(storedSites(), (QStringList{"A|Alpha Swab|3|1", "B|Beta|3|2"}));
        QCOMPARE(gridRows(f->g), (QStringList{"A|Alpha|3", "B|Beta|3"}));
    }

    // S1 stands in grid row 2, which the model counts as 1. The press itself moves it to 2, the
    // first repeat after 250 ms to 3, the last place; further repeats must leave it there and not
    // run past the end.
    void holdingMoveDownStopsAtTheLastRow()
    {
        for (int i = 0; i < 4; ++i)
            addSite(QString("S%1").arg(i), QString("Site %1").arg(i), i + 1);
        // With the clock set by hand the repeats come from advance() alone, so the test does not
        // depend on the speed of the machine.
        Clock::setManual(true);
        auto f = open<frmMicroSites>();
        f->g->clickCell(2, 0);
        QTest::mousePress(f->cmdMoveDown, Qt::LeftButton);
        QCOMPARE(f->model().marked(), 2);
        Clock::advance(250);
        QCOMPARE(f->model().marked(), 3);
        // Long enough for many more repeats, so a move past the last row would show.
        Clock::advance(2000);
        QCOMPARE(f->model().marked(), 3);
        QTest::mouseRelease(f->cmdMoveDown, Qt::LeftButton);
        QCOMPARE(f->g->textMatrix(4, 0), QString("S1"));
        // The mark moves with the site, not with the row number.
        QCOMPARE(f->g->cellBackColor(4, 2), QColor(Qt::yellow));
    }

    void exitWithUnsavedEditsAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes without saving") << long(vbYes) << true;
        QTest::newRow("No keeps the screen open") << long(vbNo) << false;
    }
    void exitWithUnsavedEditsAsks()
    {
        auto f = open<frmMicroSites>();
        typeSite(*f, "EAR", "Ear");
        QFETCH(long, answer);
        BoxHook::push(answer);
        // unload() tells whether the screen let itself be closed, which is false after No.
        QTEST(f->unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(storedSites().isEmpty());
    }

    // Save writes each site over what was read: a number changed meanwhile
    // at another workstation refuses it in one sentence, the grid kept.
    void saveOverAChangeMadeElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("another site changed meanwhile is kept")
            << "UPDATE Lists SET Text = 'Ear swab' WHERE Code = 'EAR'" << false
            << QStringList{"EAR|Ear swab|3|1", "SW|Swab|7|2"};
        QTest::newRow("the number changed meanwhile is refused")
            << "UPDATE Lists SET \"Default\" = '1' WHERE Code = 'SW'" << true
            << QStringList{"EAR|Ear|3|1", "SW|Swab|1|2"};
        QTest::newRow("the site deleted meanwhile is refused")
            << "DELETE FROM Lists WHERE Code = 'SW'" << true << QStringList{"EAR|Ear|3|1"};
    }
    void saveOverAChangeMadeElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addSite("EAR", "Ear", 1, "3");
        addSite("SW", "Swab", 2, "2");
        auto f = open<frmMicroSites>();
        // Answers the number question of the click below, so SW goes from 2 to 7 in the grid while
        // the table still has 2.
        BoxHook::push(QString("7"));
        f->g->clickCell(2, 2);
        // A second connection plays the other workstation and changes the table behind the open
        // screen.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        f->cmdSave->click();
        QTEST(storedSites(), "stored");
        // In the accepted case no box follows the number question, so the last text is that one
        // and the compare gives false, as expected.
        QCOMPARE(BoxHook::last().text.startsWith("The site list was changed at another workstation after you opened it"),
                 refused);
        // The 7 stays in the grid either way; after a refusal Save also stays on show, so the user
        // can still act on it.
        QCOMPARE(f->g->textMatrix(2, 2), QString("7"));
        QCOMPARE(f->cmdSave->isHidden(), !refused);
    }

    // Typing in the add boxes not yet added is asked about on leaving: No
    // stays with it, Yes gives it up.
    void typingNotAddedIsAskedAbout()
    {
        auto f = open<frmMicroSites>();
        // Typed by key and not set by code, as a user would leave it. Nothing was added to the
        // grid, so the text in the box is the only thing that can raise the question.
        QTest::keyClicks(f->txtText, "Wound");
        BoxHook::push(vbNo);
        QTest::keyClick(f->txtText, Qt::Key_Escape);
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(f->isVisible());
        QCOMPARE(f->txtText->text(), QString("Wound"));
        BoxHook::push(vbYes);
        // Escape and the close box both ask, and here the Yes lets the screen go.
        f->close();
        QVERIFY(!f->isVisible());
    }

    void printListsEverySite()
    {
        addSite("EAR", "Ear", 1, "2");
        addSite("SW", "Swab", 2, "4");
        auto f = open<frmMicroSites>();
        f->cmdPrint->click();
        // The printed pages are read back as text, so the test covers what is on paper and not
        // only what was in the grid.
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY(text.contains("List of Sites."));
        QVERIFY(text.contains("Ear"));
        QVERIFY(text.contains("Swab"));
    }
};

class TestMicroSetUpScreen : public QObject {
    Q_OBJECT
private slots:
    // The order matters: Ear gets place 1 and so index 0 of the site box, Urine index 1. The tests
    // below choose sites by these numbers.
    void init()
    {
        qvtest::clean();
        addSite("EAR", "Ear", 1);
        addSite("UR", "Urine", 2);
    }

    void aSiteWithoutARowShowsNothingTickedAndSaveCreatesIt()
    {
        auto f = open<frmMicroSetUp>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Microbiology Set Up"));
        QCOMPARE(f->cmbSite->count(), 2);
        // Both sites are in the box, but none is chosen for the user, so ticks cannot land on a
        // site nobody picked.
        QVERIFY(f->cmbSite->currentText().isEmpty());
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        // A site without a row is shown with all tabs unticked; the row is first made by Save.
        for (QCheckBox* b : f->chk)
            QVERIFY(!b->isChecked());
        f->chk[3]->click();
        QVERIFY(f->cmdSave->isEnabled());
        f->cmdSave->click();
        QVERIFY(!f->cmdSave->isEnabled());
        MicroTabs expected{};
        expected[3] = true;
        QCOMPARE(LoadMicroSetup("Ear").value(), expected);
    }

    // The tick comes from the keyboard, so Save must follow a change of the box and not the mouse.
    void aSpaceBarTickEnablesSave()
    {
        auto f = open<frmMicroSetUp>();
        f->cmbSite->setCurrentIndex(1);
        emit f->cmbSite->activated(1);
        f->chk[0]->setFocus();
        QTest::keyClick(f->chk[0], Qt::Key_Space);
        QVERIFY(f->chk[0]->isChecked());
        QVERIFY(f->cmdSave->isEnabled());
    }

    void anotherSiteWithUnsavedTicksAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes saves the site shown first") << long(vbYes) << true;
        QTest::newRow("No drops the ticks") << long(vbNo) << false;
    }
    // FOB is ticked on Ear, at index 0, and the box then moves to Urine. Yes stores Ear first,
    // which is the only way it gets a row here; No leaves it without one.
    void anotherSiteWithUnsavedTicksAsks()
    {
        auto f = fobTickedOnUrine(true);
        QFETCH(long, answer);
        BoxHook::push(answer);
        f->cmbSite->setCurrentIndex(1);
        emit f->cmbSite->activated(1);
        QCOMPARE(BoxHook::last().text, QString("Save Changes?"));
        QFETCH(bool, saved);
        QCOMPARE(LoadMicroSetup("Ear").has_value(), saved);
        // Either way the boxes now show Urine as stored, the first tab alone. The FOB tick did not
        // come across, and Save has nothing to write.
        QVERIFY(f->chk[0]->isChecked());
        QVERIFY(!f->chk[4]->isChecked());
        QVERIFY(!f->cmdSave->isEnabled());
    }

    // A site saved without any tab is asked about; a failed save says so
    // and keeps Save enabled.
    void aSiteWithoutTabsIsAskedAndAFailedSaveSaysSo()
    {
        auto f = open<frmMicroSetUp>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        // Ticked and unticked again, so no tab is left. Ear has no row, and storing one without
        // tabs would be a change, so Save stays enabled.
        f->chk[3]->click();
        f->chk[3]->click();
        QVERIFY(f->cmdSave->isEnabled());
        BoxHook::push(vbNo);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("No tab is ticked: samples of Ear will show no results. Save?"));
        QVERIFY(!LoadMicroSetup("Ear").has_value());
        QVERIFY(f->cmdSave->isEnabled());
        f->chk[3]->click();
        {
            // Makes inserts into MicroSetup fail until the block ends. The Save after it then goes
            // through with the tick still on the screen, which shows that the failure lost
            // nothing.
            RefuseWrites refuse("MicroSetup", "INSERT");
            f->cmdSave->click();
        }
        QCOMPARE(BoxHook::last().text, QString("The changes were not saved: nothing was written. Your entries are kept."));
        QVERIFY(f->cmdSave->isEnabled());
        QVERIFY(!LoadMicroSetup("Ear").has_value());
        f->cmdSave->click();
        QVERIFY(LoadMicroSetup("Ear").has_value());
    }

    // Save writes only the ticks changed, over what was read: another tab
    // changed meanwhile stays; the same tab or the row deleted meanwhile
    // refuses the save in one sentence, the ticks kept.
    void saveOverAChangeMadeElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("urine"); // Urine as stored afterwards (-1: no row)
        QTest::addColumn<int>("fob");
        QTest::newRow("another tab changed meanwhile is kept")
            << "UPDATE MicroSetup SET Urine = 0 WHERE Site = 'Ear'" << false << 0 << 1;
        QTest::newRow("the same tab changed meanwhile is refused")
            << "UPDATE MicroSetup SET FOB = 2 WHERE Site = 'Ear'" << true << 1 << 2;
        QTest::newRow("the row deleted meanwhile is refused")
            << "DELETE FROM MicroSetup WHERE Site = 'Ear'" << true << -1 << -1;
    }
    void saveOverAChangeMadeElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        MicroTabs ear{};
        ear[0] = true;
        SaveMicroSetup("Ear", ear);
        auto f = open<frmMicroSetUp>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        QVERIFY(f->chk[0]->isChecked());
        f->chk[4]->click();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        f->cmdSave->click();
        // The whole sentence is compared, with the column in brackets, and an accepted save must
        // not have shown it.
        QCOMPARE(BoxHook::last().text == "The tab set-up of Ear was changed at another workstation after you opened it "
                                         "(FOB). Nothing was saved; your entries are still on the screen.",
                 refused);
        const auto row = ReadMicroSetup("Ear");
        // The row may be gone, so it is tested before a column is read from it.
        QTEST(row ? (*row)["Urine"].toInt() : -1, "urine");
        QTEST(row ? (*row)["FOB"].toInt() : -1, "fob");
        QVERIFY(f->chk[4]->isChecked());
    }

    // A site looked at, or a tick put back, is no change: leaving asks
    // nothing and writes nothing.
    void aTickPutBackIsNoChange()
    {
        MicroTabs ear{};
        ear[0] = true;
        SaveMicroSetup("Ear", ear);
        auto f = open<frmMicroSetUp>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        // The first click unticks the stored tab and the second ticks it again. What counts is the
        // difference from what was read, not that a box was clicked.
        f->chk[0]->click();
        f->chk[0]->click();
        // The number of boxes is taken before Escape, so that the check is about the leaving
        // alone.
        const qsizetype before = BoxHook::shown().size();
        QTest::keyClick(f->cmbSite, Qt::Key_Escape);
        QCOMPARE(BoxHook::shown().size(), before);
        QVERIFY(!f->isVisible());
        QCOMPARE(LoadMicroSetup("Ear").value(), ear);
    }

    // Ticks made before any site was chosen belong to no site: choosing one,
    // or Save with one put in the box, asks; Yes puts them on it as changes
    // (Save writes them), No shows its tabs as stored.
    void ticksMadeBeforeASiteAreAskedAbout_data()
    {
        QTest::addColumn<bool>("bySave");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("fobShown");
        QTest::addColumn<int>("fobStored");
        QTest::newRow("chosen, Yes: on the site, still to be saved") << false << long(vbYes) << true << 0;
        QTest::newRow("chosen, No: the site as stored") << false << long(vbNo) << false << 0;
        QTest::newRow("Save, Yes: written to the site") << true << long(vbYes) << true << 1;
        QTest::newRow("Save, No: nothing written") << true << long(vbNo) << false << 0;
    }
    void ticksMadeBeforeASiteAreAskedAbout()
    {
        QFETCH(bool, bySave);
        QFETCH(long, answer);
        auto f = fobTickedOnUrine(false);
        BoxHook::push(answer);
        // Puts Urine in the box without the signal that the user chose it. The Save cases go on
        // from there, so Save itself has to see that the ticks belong to no site yet.
        f->cmbSite->setCurrentIndex(1);
        if (bySave)
            f->cmdSave->click();
        else
            emit f->cmbSite->activated(1);
        QCOMPARE(BoxHook::texts(), QStringList{"Tabs were ticked before a site was chosen. Put them on Urine? (No shows "
                                               "its tabs as stored.)"});
        // Urine's stored first tab shows in all four cases. Yes adds the FOB tick to the stored
        // tabs and does not replace them, and No shows them as they are.
        QVERIFY(f->chk[0]->isChecked());
        QTEST(f->chk[4]->isChecked(), "fobShown");
        // Choosing the site with Yes only puts the tick on the screen, so FOB is still 0 in the
        // table; with Save and Yes it is written at once.
        QTEST(ReadMicroSetup("Urine").value()["FOB"].toInt(), "fobStored");
    }

    // Save with another site put in the box than the one whose ticks are
    // shown asks about the shown site's ticks as choosing the site does:
    // they are saved for the site they were ticked on, never written to the
    // site in the box.
    void saveWithAnotherSiteInTheBoxAsksForTheSiteShown()
    {
        // The ticks shown are Ear's, with FOB not yet saved. The box is then moved to Urine
        // without the activated signal, so box and ticks stand for different sites when Save is
        // clicked.
        auto f = fobTickedOnUrine(true);
        BoxHook::push(vbYes);
        f->cmbSite->setCurrentIndex(1);
        f->cmdSave->click();
        QCOMPARE(BoxHook::texts(), QStringList{"Save Changes?"});
        QCOMPARE(ReadMicroSetup("Ear").value()["FOB"].toInt(), 1);
        // Urine keeps its first tab alone, although it was the site in the box. The screen then
        // goes over to it and shows just that.
        QCOMPARE(LoadMicroSetup("Urine").value(), urineFirstTabOnly());
        QVERIFY(f->chk[0]->isChecked());
        QVERIFY(!f->chk[4]->isChecked());
    }

    void saveWithoutASiteIsRefused()
    {
        auto f = open<frmMicroSetUp>();
        // A tick made with no site in the box: Save has nowhere to write it and must say so
        // instead of making a row without a site.
        f->chk[0]->click();
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("Please select a site first"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM MicroSetup").toInt(), 0);
        // The refused save left the tick unsaved, so leaving still asks, and Yes gives it up.
        BoxHook::push(vbYes);
        QVERIFY(f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
    }
};

} // namespace tst_micrositescreens

using tst_micrositescreens::TestMicroSetUpScreen;
using tst_micrositescreens::TestMicroSitesScreen;
// Each class is handed over on its own, so each runs with its own init. The moc file below serves
// both, as both are declared in this source file.
QV_TEST(TestMicroSitesScreen)
QV_TEST(TestMicroSetUpScreen)
#include "tst_micrositescreens.moc"
