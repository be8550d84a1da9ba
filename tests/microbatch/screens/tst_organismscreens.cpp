// The organisms, negative results and microbiology code-list screens as a
// user works them.
#include "MicroBatchFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/Organisms.h"
#include "microbatch/screens/frmMicroLists.h"
#include "microbatch/screens/frmNegativeResults.h"
#include "microbatch/screens/frmOrganisms.h"
#include "support/PdfText.h"
#include <tuple>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace qv;
using microbatchtest::addListRow;
using microbatchtest::addOrganism;
using microbatchtest::addSite;
using microbatchtest::storedList;
using microbatchtest::storedOrganisms;

namespace tst_organismscreens {

// Shows the form and then activates it by hand, so the activation step runs whether or not the
// desktop gives the window the focus. The caller owns the form, and it is destroyed when the test
// function ends.
template <class T>
std::unique_ptr<T> open()
{
    auto f = std::make_unique<T>();
    f->show();
    f->activate();
    return f;
}

// Reads the grid back as text, one string per row with the cells joined by a bar. Counting starts
// at row 1 because row 0 is the heading, which rows() counts too: two entries give rows() == 3 and
// two strings here. An empty row read over six columns comes out as five bars.
QStringList gridRows(const FlexGrid* g, int cols)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells.append(g->textMatrix(r, c));
        out.append(cells.join('|'));
    }
    return out;
}

// Picks a group as a user would. Qt emits activated only for a choice made by the user, not for
// setCurrentIndex, so the signal is sent by hand after the index is set; without it the screen
// would not react as it does to a real choice. The combo box therefore already shows the new group
// when the screen's handler runs.
void chooseGroup(frmOrganisms& f, const QString& group)
{
    const int i = f.cmbGroups->findText(group);
    f.cmbGroups->setCurrentIndex(i);
    emit f.cmbGroups->activated(i);
}

// Fills the code, name and site boxes and presses Add, which leaves the organism in the grid but
// not yet in the table: the tests still have to press Save or answer a question. The group must be
// chosen first.
void addOrganismOnScreen(frmOrganisms& f, const QString& code, const QString& name, const QString& site = "Generic")
{
    f.txtCode->setText(code);
    f.txtNewOrg->setText(name);
    f.cmbSite->setCurrentIndex(f.cmbSite->findText(site));
    // Add is offered only once there is a name as well as a code. isVisibleTo asks whether the
    // button itself is hidden within the form, whatever the state of the window. A failure here
    // returns from this helper and not from the test that called it.
    QVERIFY(f.cmdAdd->isVisibleTo(&f));
    f.cmdAdd->click();
}

// Tests of the organisms screen. Each one seeds the table, opens the form, works its controls, and
// then compares the grid with what is stored, since the two differ until Save.
class TestOrganismsScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what an earlier one stored. The two OR entries are the groups offered in the group list, and
    // Urine is the one site besides Generic.
    void init()
    {
        qvtest::clean();
        addListRow("OR", "GP", "Gram Positive", 1);
        addListRow("OR", "GN", "Gram Negative", 2);
        addSite("UR", "Urine", 1);
    }

    void anEmptyGroupShowsABlankRowAndTheAddedOrganismIsSecond()
    {
        auto f = open<frmOrganisms>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Organisms"));
        QCOMPARE(f->cmbSite->currentText(), QString("Generic"));
        // Two entries: Generic, which is also the one preselected, and Urine from init.
        QCOMPARE(f->cmbSite->count(), 2);
        chooseGroup(*f, "Gram Positive");
        QCOMPARE(gridRows(f->grdOrg, 6), QStringList{"|||||"});
        // A code alone is not enough to add an organism, so the button must still be hidden at
        // this point.
        f->txtCode->setText("sa");
        QVERIFY(!f->cmdAdd->isVisibleTo(f.get()));
        addOrganismOnScreen(*f, "sa", "Staph aureus");
        // The code typed as "sa" is shown as "SA", and the new organism goes below the blank row
        // instead of filling it.
        QCOMPARE(gridRows(f->grdOrg, 6), (QStringList{"|||||", "SA|Staph aureus|||Generic|"}));
        QVERIFY(f->txtNewOrg->text().isEmpty());
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        // The blank row is not stored but still counts as a place: the organism stands in grid row
        // 2 and so gets list order 2. The string reads code, name, short name, site, order.
        QCOMPARE(storedOrganisms("Gram Positive"), QStringList{"SA|Staph aureus||Generic|2"});
        QVERIFY(f->cmdSave->isHidden());
    }

    // Delete takes the marked row off, and Save then removes it from the table. The organism left
    // behind keeps order 2 and is not renumbered to 1, although it is now the only one in the
    // group.
    void aDeletedOrganismIsGoneAfterSave()
    {
        addOrganism("Gram Positive", "SA", "Staph aureus", "Generic", 1);
        addOrganism("Gram Positive", "SE", "Staph epidermidis", "", 2);
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        // A click in the code column marks the row, which is what brings out the Delete button.
        // Once the row is gone nothing is marked, so the button hides again.
        f->grdOrg->clickCell(1, 0);
        QVERIFY(!f->cmdDelete->isHidden());
        f->cmdDelete->click();
        QVERIFY(f->cmdDelete->isHidden());
        f->cmdSave->click();
        // Only the organism taken off is written: the other keeps its row as stored.
        QCOMPARE(storedOrganisms("Gram Positive"), QStringList{"SE|Staph epidermidis|||2"});
    }

    // One row for each way an input box can end. Cancel and an empty answer are kept apart: the
    // first leaves "S. aur" in the cell, the second empties it. The col values are grid columns,
    // where 2 is the short name and 3 the report name.
    void editingANameCell_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Cancel on a short name keeps it") << 2 << true << "" << "Short Name" << "S. aur";
        QTest::newRow("an empty O. K. empties it") << 2 << false << "" << "Short Name" << "";
        QTest::newRow("a report name is replaced") << 3 << false << "Staphylococcus aureus" << "Report Name"
                                                   << "Staphylococcus aureus";
        QTest::newRow("the Mystria name asks as the screen always did") << 5 << false << "SAUR" << "Mysteria Name"
                                                                        << "SAUR";
    }
    // Clicking a name cell opens an input box for that cell, and the test compares the prompt, the
    // resulting cell text and whether there is now something to save.
    void editingANameCell()
    {
        addOrganism("Gram Positive", "SA", "Staph aureus", "Generic", 1, "S. aur");
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        QFETCH(int, col);
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        // The answer is queued before the click because the box is opened and answered within
        // clickCell itself. Cancel has its own call, since an empty string is a valid answer.
        if (cancel)
            BoxHook::pushCancel();
        else
            BoxHook::push(answer);
        f->grdOrg->clickCell(1, col);
        QTEST(BoxHook::last().text, "prompt");
        QTEST(f->grdOrg->textMatrix(1, col), "shown");
        // Only a Cancel leaves nothing to save; emptying the name counts as a change like any
        // other.
        QCOMPARE(f->cmdSave->isHidden(), cancel);
        // The click marks the row for moving as well, even when the input box was cancelled.
        QVERIFY(f->bMoveUp->isEnabled());
    }

    // The answers are cast to long because a data column accepts only values of exactly its
    // declared type, and QFETCH below asks for the same type.
    void theGroupListOffersToSaveFirst_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("Yes saves") << long(vbYes) << 1;
        QTest::newRow("No drops") << long(vbNo) << 0;
    }
    // The question comes as soon as the group list takes the focus, before another group can be
    // picked. Yes stores the one organism added and No drops it; both leave nothing waiting.
    void theGroupListOffersToSaveFirst()
    {
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        addOrganismOnScreen(*f, "EC", "E. coli");
        QFETCH(long, answer);
        BoxHook::push(answer);
        // Built without a reason, the event carries Qt::OtherFocusReason, so the screen treats it
        // as the user going to the list. The event with ActiveWindowFocusReason further down is
        // the case that must ask nothing.
        QFocusEvent focus(QEvent::FocusIn);
        QCoreApplication::sendEvent(f->cmbGroups, &focus);
        QCOMPARE(BoxHook::last().text, QString("Save Changes?"));
        QTEST(int(storedOrganisms("Gram Positive").size()), "stored");
        QVERIFY(f->cmdSave->isHidden());
        chooseGroup(*f, "Gram Negative");
        QVERIFY(f->unload()); // nothing waits: no question
    }

    // The question is "Cancel without Saving?", so the answers work the other way round from "Save
    // Changes?": Yes throws the organism away and No stores it.
    void cancelWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("No saves, then closes") << long(vbNo) << 1;
        QTest::newRow("Yes closes without saving") << long(vbYes) << 0;
    }
    void cancelWithUnsavedChangesAsks()
    {
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Negative");
        addOrganismOnScreen(*f, "EC", "E. coli", "Urine");
        QFETCH(long, answer);
        BoxHook::push(answer);
        // The form closes after either answer, so unload returns true in both rows. The
        // microbiology lists screen differs here: its No keeps the form open.
        QVERIFY(f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QTEST(int(storedOrganisms("Gram Negative").size()), "stored");
    }

    // Save Details writes the row edited over what was read: a change made
    // meanwhile at another workstation to that row refuses it in one
    // sentence, and the grid keeps the edit for a second try.
    void saveDetailsOverAChangeMadeElsewhere_data()
    {
        // An empty elsewhere means that nobody else touched the table. Every expected list assumes
        // that SA has its short name edited to S.A. on the screen: where the save is refused, the
        // stored SA row shows the other workstation's value or is gone, and SE is never written by
        // this screen.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("a row edited is stored")
            << QString() << false << QStringList{"SA|Staph aureus|S.A.|Generic|1", "SE|Staph epidermidis||Generic|2"};
        QTest::newRow("another row changed meanwhile is kept")
            << "UPDATE Organisms SET ShortName = 'S. epi' WHERE Code = 'SE'" << false
            << QStringList{"SA|Staph aureus|S.A.|Generic|1", "SE|Staph epidermidis|S. epi|Generic|2"};
        QTest::newRow("the row changed meanwhile is refused")
            << "UPDATE Organisms SET ShortName = 'Staph' WHERE Code = 'SA'" << true
            << QStringList{"SA|Staph aureus|Staph|Generic|1", "SE|Staph epidermidis||Generic|2"};
        QTest::newRow("the row deleted meanwhile is refused")
            << "DELETE FROM Organisms WHERE Code = 'SA'" << true << QStringList{"SE|Staph epidermidis||Generic|2"};
    }
    // The order of steps makes the conflict: the screen reads the group, the short name is edited,
    // a second connection changes the table, and only then is Save pressed. A change made before
    // chooseGroup would simply be read in and refuse nothing.
    void saveDetailsOverAChangeMadeElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addOrganism("Gram Positive", "SA", "Staph aureus", "Generic", 1, "S. aur");
        addOrganism("Gram Positive", "SE", "Staph epidermidis", "Generic", 2);
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        BoxHook::push(QString("S.A."));
        f->grdOrg->clickCell(1, 2);
        // A second connection plays the other workstation, so the change does not pass through the
        // connection the screen uses.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere);
        f->cmdSave->click();
        QTEST(storedOrganisms("Gram Positive"), "stored");
        // Only the start of the message is compared. The field named in brackets is Short Name
        // even where the whole row was deleted. When nothing is refused, the last box is not this
        // message, so startsWith must give false.
        QCOMPARE(BoxHook::last().text.startsWith("The organism list was changed at another workstation after you opened it "
                                                 "(Short Name). Nothing was saved"),
                 refused);
        // The typed value stays in the grid after a save and after a refusal alike; the Save
        // button tells the two apart, staying out only when there is still something to write.
        QCOMPARE(f->grdOrg->textMatrix(1, 2), QString("S.A."));
        QCOMPARE(f->cmdSave->isHidden(), !refused);
        if (!refused)
            return;
        // The grid now stands on what is stored: a second Save writes the typing.
        f->cmdSave->click();
        // The row is looked up by name because the deleted case must come out the same: there the
        // second Save has to put the organism back with S.A. as its short name.
        QCOMPARE(db::scalar(0, "SELECT ShortName FROM Organisms WHERE Name = 'Staph aureus'").toString(), QString("S.A."));
        // The neighbour must still be there exactly once, neither lost nor written a second time
        // by the two saves.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Organisms WHERE Name = 'Staph epidermidis'").toInt(), 1);
    }

    // What is typed in the add boxes and not added is asked about on every
    // road off the screen: No stays with the typing, Yes gives it up.
    void typingNotAddedIsAskedAbout_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("the close box") << "close";
    }
    // Only a name is typed, with no code, so nothing has reached the grid and nothing could be
    // saved. Leaving still asks, and here No means staying on the screen, whereas with an organism
    // already added No saves and closes.
    void typingNotAddedIsAskedAbout()
    {
        QFETCH(QString, road);
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        // Real key events are sent, as from a keyboard. setText would not do the same, because Qt
        // does not emit textEdited for text set by the program.
        QTest::keyClicks(f->txtNewOrg, "Pseudomonas");
        // One way of leaving, used twice, so that the same road is tried with No and then with
        // Yes. Escape is sent to the box that holds the typing, and close() goes through the
        // form's close event as the window's own close box does.
        const auto leave = [&] {
            if (road == "Cancel")
                f->cmdCancel->click();
            else if (road == "Escape")
                QTest::keyClick(f->txtNewOrg, Qt::Key_Escape);
            else
                f->close();
        };
        BoxHook::push(vbNo);
        leave();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(f->isVisible());
        QCOMPARE(f->txtNewOrg->text(), QString("Pseudomonas"));
        BoxHook::push(vbYes);
        leave();
        QVERIFY(!f->isVisible());
        QVERIFY(storedOrganisms("Gram Positive").isEmpty());
    }

    // Another group with edits waiting: Cancel stays on the group shown
    // with the edits.
    void cancelOnAnotherGroupStays()
    {
        // The organism added to Gram Positive is the edit that waits. It must still be in the grid
        // and still be unstored at the end.
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        addOrganismOnScreen(*f, "EC", "E. coli");
        // chooseGroup has moved the combo box to Gram Negative before the screen is told, so on
        // Cancel the screen must set the box back to Gram Positive as well as leave the grid
        // alone. Otherwise the box would name one group while the grid showed another.
        BoxHook::push(vbCancel);
        chooseGroup(*f, "Gram Negative");
        QCOMPARE(BoxHook::last().text, QString("Save Changes?"));
        QCOMPARE(f->cmbGroups->currentText(), QString("Gram Positive"));
        QCOMPARE(gridRows(f->grdOrg, 6), (QStringList{"|||||", "EC|E. coli|||Generic|"}));
        QVERIFY(storedOrganisms("Gram Positive").isEmpty());
    }

    // The focus coming back to the group list with the window (as after the
    // question's own box closes) asks nothing, so Cancel is not asked again.
    void focusBackWithTheWindowAsksNothing()
    {
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        addOrganismOnScreen(*f, "EC", "E. coli");
        // The number of boxes shown so far is kept, because the text of the last box alone could
        // not tell whether a new one had appeared.
        const qsizetype before = BoxHook::shown().size();
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(f->cmbGroups, &back);
        QCOMPARE(BoxHook::shown().size(), before);
        // The edit still waits for Save: the focus event neither stored nor dropped it.
        QVERIFY(!f->cmdSave->isHidden());
    }

    // Holding the button repeats the move until the row reaches the end of the list. The move
    // changes the grid only; the stored order changes at Save.
    void heldMoveDownStopsAtTheLastRowAndWaitsForSave()
    {
        for (int i = 0; i < 3; ++i)
            addOrganism("Gram Positive", QString("C%1").arg(i), QString("Org %1").arg(i), "Generic", i + 1);
        // The clock is put under the test's control before the form is opened, so the repeats of
        // the held button come from advance() and not from real time.
        Clock::setManual(true);
        auto f = open<frmOrganisms>();
        chooseGroup(*f, "Gram Positive");
        f->grdOrg->clickCell(1, 0);
        QTest::mousePress(f->bMoveDown, Qt::LeftButton);
        Clock::advance(2000);
        QTest::mouseRelease(f->bMoveDown, Qt::LeftButton);
        // The clock is set back before the first comparison after the move. A failing QCOMPARE
        // returns at once, and a clock left in manual mode would then carry over into the tests
        // that follow.
        Clock::setManual(false);
        // marked() counts entries from 0 while the grid counts its heading as row 0. Org 0 starts
        // as entry 0 in grid row 1 and ends as entry 2 in grid row 3, which is the last of the
        // three.
        QCOMPARE(f->model().marked(), 2);
        QCOMPARE(f->grdOrg->textMatrix(3, 1), QString("Org 0"));
        // Before Save the table still holds the old place 1; after it, the new place 3.
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Name = 'Org 0'").toInt(), 1);
        f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Name = 'Org 0'").toInt(), 3);
    }
};

// Tests of the negative results screen, where the wordings are organisms filed under one fixed
// group and listed by site. Most tests choose Urine, change its short list and check that Ear's
// single wording is left alone.
class TestNegativeResultsScreen : public QObject {
    Q_OBJECT
private slots:
    // List orders run separately for each site: Urine has NG at 1 and NS at 2, and Ear has NF at 1
    // again. Urine comes first in the site list, which is why the tests may pick it as index 0.
    void init()
    {
        qvtest::clean();
        addSite("UR", "Urine", 1);
        addSite("EAR", "Ear", 2);
        addOrganism(NegativeResultsGroup, "NG", "No growth", "Urine", 1);
        addOrganism(NegativeResultsGroup, "NS", "No significant growth", "Urine", 2);
        addOrganism(NegativeResultsGroup, "NF", "No fungi", "Ear", 1);
    }

    // A code the site already uses is replaced (its wording moved to the
    // end) only when the user says so.
    void aCodeAddedAgainReplacesItsWordingWhenTheUserSaysSo_data()
    {
        // Both rows start from NG then NS. Yes takes the old NG away and puts the new wording
        // after NS; No leaves the two as they were.
        QTest::addColumn<long>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Yes replaces it at the end")
            << long(vbYes) << QStringList{"NS|No significant growth", "NG|No growth after 48 hours"};
        QTest::newRow("No keeps the stored wording")
            << long(vbNo) << QStringList{"NG|No growth", "NS|No significant growth"};
    }
    void aCodeAddedAgainReplacesItsWordingWhenTheUserSaysSo()
    {
        QFETCH(long, answer);
        QFETCH(QStringList, rows);
        auto f = open<frmNegativeResults>();
        QCOMPARE(f->windowTitle(), QString("Quorvane"));
        // No site is chosen on opening, yet the wording box already offers the three wordings of
        // both sites.
        QCOMPARE(f->cmbSite->currentIndex(), -1);
        QCOMPARE(f->cmbText->count(), 3);
        // As with the groups, setting the index does not emit activated, so the signal that loads
        // the site's list is sent by hand.
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        QCOMPARE(gridRows(f->g, 2), (QStringList{"NG|No growth", "NS|No significant growth"}));
        // The spaces around the code and the wording are there on purpose: the question below must
        // show both trimmed, and the code in capitals.
        f->txtCode->setText(" ng");
        f->cmbText->setEditText("No growth after 48 hours ");
        BoxHook::push(answer);
        f->cmdAdd->click();
        QCOMPARE(BoxHook::last().text, QString("NG is the code of \"No growth\". Replace it with \"No growth after 48 hours\"?"));
        QCOMPARE(gridRows(f->g, 2), rows);
        // After Yes the code box is cleared for the next entry; after No the typing stays so that
        // the user can correct it.
        QCOMPARE(f->txtCode->text().isEmpty(), answer == vbYes);
        // The code is in the table once after either answer, so replacing never leaves the old
        // wording beside the new one.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Organisms WHERE Code = 'NG'").toInt(), 1);
    }

    // A wording is deleted at once, so the user is asked first; a Yes that
    // fails (the table held at another workstation) says so and keeps it.
    void deleteTakesThePaintedRowOnlyWhenTheUserSaysSo_data()
    {
        // The told column is the last box expected. Normally that is the question itself, but when
        // the delete fails a second box follows it, and that message is the one compared.
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("tableAway");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("told");
        const QString asked = "Delete \"No significant growth\"?";
        QTest::newRow("Yes deletes it") << long(vbYes) << false << QStringList{"NG|No growth"} << asked;
        QTest::newRow("No keeps it") << long(vbNo) << false << QStringList{"NG|No growth", "NS|No significant growth"}
                                     << asked;
        QTest::newRow("Yes that fails is told and keeps it")
            << long(vbYes) << true << QStringList{"NG|No growth", "NS|No significant growth"}
            << "\"Delete\" could not be done. Nothing was changed.";
    }
    void deleteTakesThePaintedRowOnlyWhenTheUserSaysSo()
    {
        QFETCH(long, answer);
        QFETCH(bool, tableAway);
        QFETCH(QStringList, rows);
        QFETCH(QString, told);
        auto f = open<frmNegativeResults>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        QVERIFY(f->cmdDelete->isHidden());
        // Row 2 is NS. Until a row is marked there is nothing to delete and the button stays
        // hidden.
        f->g->clickCell(2, 0);
        QVERIFY(!f->cmdDelete->isHidden());
        // Renaming the table after the list was read makes the delete fail. It gets its name back
        // straight after the click and before any comparison, because LoadNegativeResults needs it
        // and an early return must not leave it renamed.
        if (tableAway)
            db::exec(0, "ALTER TABLE Organisms RENAME TO OrganismsAway");
        BoxHook::push(answer);
        f->cmdDelete->click();
        if (tableAway)
            db::exec(0, "ALTER TABLE OrganismsAway RENAME TO Organisms");
        QCOMPARE(BoxHook::last().text, told);
        QCOMPARE(gridRows(f->g, 2), rows);
        // The table must agree with the grid in each case: one wording left after a successful
        // delete, two after a No or a failure. Ear keeps its one wording throughout.
        QCOMPARE(LoadNegativeResults("Urine").size(), rows.size());
        QCOMPARE(LoadNegativeResults("Ear").size(), 1);
    }

    // A new order not yet saved is asked about before another site's list
    // replaces it and when the screen is left: Cancel keeps it, No drops
    // it, Yes stores it for the site it was made on.
    void anUnsavedOrderIsAskedAboutOnLeaving_data()
    {
        // Moving NS up makes it first on the screen, so firstStored tells what happened to the
        // order: NS if it was written, NG if it was dropped or is still waiting.
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<QString>("site");       // shown afterwards ("" closed)
        QTest::addColumn<QString>("firstStored"); // Urine's first wording afterwards
        QTest::newRow("another site, Cancel stays") << "site" << long(vbCancel) << "Urine" << "NG";
        QTest::newRow("another site, No drops it") << "site" << long(vbNo) << "Ear" << "NG";
        QTest::newRow("another site, Yes stores it") << "site" << long(vbYes) << "Ear" << "NS";
        QTest::newRow("Exit, No drops it") << "Exit" << long(vbNo) << "" << "NG";
        QTest::newRow("Exit, Yes stores it") << "Exit" << long(vbYes) << "" << "NS";
    }
    // The answer is queued once, after the move and before the road is taken, and one question
    // must be enough for it.
    void anUnsavedOrderIsAskedAboutOnLeaving()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(QString, site);
        QFETCH(QString, firstStored);
        auto f = open<frmNegativeResults>();
        f->cmbSite->setCurrentIndex(f->cmbSite->findText("Urine"));
        emit f->cmbSite->activated(f->cmbSite->currentIndex());
        f->g->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        BoxHook::push(answer);
        if (road == QLatin1String("site")) {
            // The box shows Ear before the handler runs, so on Cancel the screen has to turn it
            // back to Urine to match the list still shown.
            f->cmbSite->setCurrentIndex(f->cmbSite->findText("Ear"));
            emit f->cmbSite->activated(f->cmbSite->currentIndex());
            QCOMPARE(f->cmbSite->currentText(), site);
        } else {
            f->bcancel->click();
            QCOMPARE(f->isUnloaded(), true);
        }
        QCOMPARE(BoxHook::last().text, QString("Save the new order of the negative results?"));
        // value(0) gives a default entry when the list is empty, so a lost list shows up as a
        // failed comparison and not as an access out of range.
        QCOMPARE(LoadNegativeResults("Urine").value(0).Code, firstStored);
    }

    // Activation normally reads the list again, which would wipe out an order not yet saved. The
    // first round trip must therefore keep the moved rows, and the second, after Save, must fetch
    // what was added meanwhile.
    void anUnsavedOrderSurvivesAnotherWindowTakingTheFocus()
    {
        auto f = open<frmNegativeResults>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        f->g->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QVERIFY(!f->cmdSave->isHidden());
        // Delete is not offered while a new order waits for Save.
        QVERIFY(f->cmdDelete->isHidden());
        f->deactivate();
        f->activate();
        QCOMPARE(gridRows(f->g, 2), (QStringList{"NS|No significant growth", "NG|No growth"}));
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(LoadNegativeResults("Urine"),
                 (QList<NegativeResult>{{"NS", "No significant growth"}, {"NG", "No growth"}}));
        // Saved: the next activation reads the table again.
        AddNegativeResult("Urine", "NX", "Elsewhere added");
        f->deactivate();
        f->activate();
        // Four rows are the heading, NS, NG and the added NX.
        QCOMPARE(f->g->rows(), 4);
    }

    // Save writes the places of the wordings moved, each over its place as
    // read; a wording of the list changed or deleted at another workstation
    // meanwhile refuses the order in one sentence; the user's order stays on
    // show over the list as stored now (here already in that order, so
    // nothing waits for Save).
    void theOrderIsSavedOverWhatWasRead_data()
    {
        // Each row starts with NS moved above NG on the screen while the table still has NG:1 and
        // NS:2. The after column lists what is stored once Save was pressed a single time, so a
        // refused row shows the other workstation's change and nothing of the move.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("after"); // Urine's code:order, then Ear's
        const QStringList moved{"NS|No significant growth", "NG|No growth"};
        QTest::newRow("moved: the places written") << "" << false << moved << QStringList{"NS:1", "NG:2", "NF:1"};
        QTest::newRow("another site's list changed elsewhere is kept")
            << "order NF" << false << moved << QStringList{"NS:1", "NG:2", "NF:7"};
        // With NG sent to place 7 the table reads NS:2, NG:7, which is already the order the user
        // made. The save is refused, but the list stays as moved and nothing is left to write.
        QTest::newRow("a place changed elsewhere: refused")
            << "order NG" << true << moved << QStringList{"NS:2", "NG:7", "NF:1"};
        // A renamed wording counts as another wording. The one the user moved is gone, so its move
        // is dropped and "Renamed" is listed after NG.
        QTest::newRow("a wording renamed elsewhere: refused")
            << "rename NS" << true << QStringList{"NG|No growth", "NS|Renamed"} << QStringList{"NG:1", "NS:2", "NF:1"};
        QTest::newRow("a wording deleted elsewhere: refused")
            << "delete NS" << true << QStringList{"NG|No growth"} << QStringList{"NG:1", "NF:1"};
    }
    void theOrderIsSavedOverWhatWasRead()
    {
        auto f = open<frmNegativeResults>();
        f->cmbSite->setCurrentIndex(0);
        emit f->cmbSite->activated(0);
        f->g->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        // mid(6) skips the six characters of "order ", so "order NG" changes the wording with code
        // NG. The text "order NF" changes the other site's list instead.
        if (elsewhere.startsWith("order "))
            db::exec(other, "UPDATE Organisms SET ListOrder = 7 WHERE Code = ?", {elsewhere.mid(6)});
        else if (elsewhere == "rename NS")
            db::exec(other, "UPDATE Organisms SET Name = 'Renamed' WHERE Code = 'NS'");
        else if (elsewhere == "delete NS")
            db::exec(other, "DELETE FROM Organisms WHERE Code = 'NS'");
        const qsizetype from = BoxHook::shown().size();
        f->cmdSave->click();
        QFETCH(bool, refused);
        // The count is tested first, so last() is consulted only if this Save showed a box. A box
        // left from earlier steps cannot pass for a refusal.
        QCOMPARE(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"),
                 refused);
        // Save is hidden in all five rows, the refused ones too, because in none of them does the
        // user's order still differ from the stored one.
        QVERIFY(f->cmdSave->isHidden());
        QTEST(gridRows(f->g, 2), "shown");
        QStringList stored;
        // Ear's NF has an order of its own that could tie with Urine's, so the CASE puts Urine's
        // wordings first and keeps the result in a fixed sequence.
        for (const db::Row& r : db::rows(0, "SELECT Code, ListOrder FROM Organisms WHERE GroupName = ? "
                                            "ORDER BY CASE WHEN Site = 'Urine' THEN 0 ELSE 1 END, ListOrder",
                                         {NegativeResultsGroup}))
            stored.append(r[0].toString() + ':' + r[1].toString());
        QTEST(stored, "after");
    }

    // After a refusal the list shows the wordings as stored now in the
    // user's order: a second Save (or Yes on leaving) writes that order
    // knowingly and keeps what the other workstation stored meanwhile.
    void aSecondSaveAfterARefusalWritesTheUsersOrder_data()
    {
        // Before each change the table holds NG:1, NS:2, NX:3 and the screen shows NX, NG, NS. The
        // shown column is the list after the refusal, and after is the table at the end, once any
        // second save is done.
        QTest::addColumn<QString>("road");          // how the order is saved: Save, or Exit answered Yes
        QTest::addColumn<QStringList>("elsewhere"); // what another workstation stored meanwhile
        QTest::addColumn<QStringList>("shown");     // the list after the refusal
        QTest::addColumn<QStringList>("after");     // Urine's code:order after the second save
        const QString nx = "NX|No yeasts", ng = "NG|No growth", ns = "NS|No significant growth";
        QTest::newRow("a place changed there: the user's order written over it")
            << "Save" << QStringList{"UPDATE Organisms SET ListOrder = 7 WHERE Code = 'NG'"}
            << QStringList{nx, ng, ns} << QStringList{"NX:1", "NG:2", "NS:3"};
        // On the first Yes the refusal keeps the screen open; on the second the order is written
        // and the screen closes.
        QTest::newRow("Exit answered Yes twice: the second writes it")
            << "Exit" << QStringList{"UPDATE Organisms SET ListOrder = 7 WHERE Code = 'NG'"}
            << QStringList{nx, ng, ns} << QStringList{"NX:1", "NG:2", "NS:3"};
        QTest::newRow("a wording deleted there leaves")
            << "Save" << QStringList{"DELETE FROM Organisms WHERE Code = 'NS'"} << QStringList{nx, ng}
            << QStringList{"NX:1", "NG:2"};
        // The renamed wording does not keep the middle place its old name had. It goes behind the
        // ones still recognised, giving NX:1, NS:2, NG:3.
        QTest::newRow("a wording renamed there keeps its name, at the end")
            << "Save" << QStringList{"UPDATE Organisms SET Name = 'Renamed' WHERE Code = 'NG'"}
            << QStringList{nx, ns, "NG|Renamed"} << QStringList{"NX:1", "NS:2", "NG:3"};
        // Without NX the user's move has nothing left to act on. The remaining two already stand
        // as stored, so no second save is made and their places 1 and 2 are the untouched ones.
        QTest::newRow("the wording being moved deleted there: nothing waits")
            << "Save" << QStringList{"DELETE FROM Organisms WHERE Code = 'NX'"} << QStringList{ng, ns}
            << QStringList{"NG:1", "NS:2"};
        // The added wording was stored at place 8. It is listed last and the second save closes
        // the gap, so it ends at 4.
        QTest::newRow("a wording added there joins at the end")
            << "Save"
            << QStringList{"UPDATE Organisms SET ListOrder = 7 WHERE Code = 'NG'",
                           "INSERT INTO Organisms (GroupName, Code, Name, Site, ListOrder) "
                           "VALUES ('" + NegativeResultsGroup + "', 'NZ', 'No zygomycetes', 'Urine', 8)"}
            << QStringList{nx, ng, ns, "NZ|No zygomycetes"} << QStringList{"NX:1", "NG:2", "NS:3", "NZ:4"};
    }
    void aSecondSaveAfterARefusalWritesTheUsersOrder()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, elsewhere);
        const QString nx = "NX|No yeasts";
        // A third Urine wording on top of the two from init, so that the move passes two others
        // and the user's order still differs from the stored one after most of the changes.
        addOrganism(NegativeResultsGroup, "NX", "No yeasts", "Urine", 3);
        auto f = open<frmNegativeResults>();
        f->cmbSite->setCurrentIndex(f->cmbSite->findText("Urine"));
        emit f->cmbSite->activated(f->cmbSite->currentIndex());
        f->g->clickCell(3, 0);
        // Two presses take NX from row 3 to row 1. The order must be complete before the other
        // connection changes anything.
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QCOMPARE(gridRows(f->g, 2), (QStringList{"NX|No yeasts", "NG|No growth", "NS|No significant growth"}));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        for (const QString& sql : elsewhere)
            db::exec(other, sql);
        // Saves by whichever road the row names. For Exit the Yes is queued on each call, because
        // the question is asked anew every time.
        const auto save = [&] {
            if (road == QLatin1String("Exit")) {
                BoxHook::push(vbYes);
                f->bcancel->click();
            } else {
                f->cmdSave->click();
            }
        };

        // Looks through the boxes shown from a given count onwards. On Exit the save question is
        // shown as well as the refusal, so checking a single box would depend on which came last.
        const auto refusedSince = [](qsizetype from) {
            for (qsizetype i = from; i < BoxHook::shown().size(); ++i)
                if (BoxHook::shown().at(i).text.contains("changed at another workstation"))
                    return true;
            return false;
        };
        qsizetype from = BoxHook::shown().size();
        save();
        QVERIFY(refusedSince(from));
        // A refusal must keep the screen open even on Exit, or the user's order would be lost.
        QVERIFY(!f->isUnloaded());
        QFETCH(QStringList, shown);
        QCOMPARE(gridRows(f->g, 2), shown);
        // The move buttons stay while the wording being moved (put first) is listed.
        const bool moving = shown.first() == nx;
        QCOMPARE(!f->cmdMoveUp->isHidden(), moving);
        QCOMPARE(!f->cmdSave->isHidden(), moving);

        // The second save must go through without a refusal, since the list now stands on what the
        // other workstation stored. The Save button is checked only where the form is still open.
        if (moving) {
            from = BoxHook::shown().size();
            save();
            QVERIFY(!refusedSince(from));
            QCOMPARE(f->isUnloaded(), road == QLatin1String("Exit"));
            if (road != QLatin1String("Exit"))
                QVERIFY(f->cmdSave->isHidden());
        }
        QStringList stored;
        // Ordered by place and then by code, so that two wordings sharing a place would still come
        // out in a fixed sequence.
        for (const db::Row& r : db::rows(0, "SELECT Code, ListOrder FROM Organisms WHERE GroupName = ? AND Site = 'Urine' "
                                            "ORDER BY ListOrder, Code",
                                         {NegativeResultsGroup}))
            stored.append(r[0].toString() + ':' + r[1].toString());
        QTEST(stored, "after");
    }

    // Wordings stored without a site are listed while no site is chosen;
    // their new order is written over them like any other.
    void wordingsWithoutASiteTakeTheirNewOrder()
    {
        // The rows are inserted directly so that Site is a true NULL. In SQL a comparison Site =
        // NULL matches no row, so both reading these wordings and writing their places need a
        // condition made for NULL.
        for (const auto& [code, name, order] : {std::tuple{"N1", "First", 1}, std::tuple{"N2", "Second", 2}})
            db::insert(qvtest::conn(), "Organisms",
                       {{"Code", code}, {"Name", name}, {"GroupName", NegativeResultsGroup}, {"Site", db::nullText()},
                        {"ListOrder", order}});
        auto f = open<frmNegativeResults>();
        // No site is chosen, and the three wordings from init, which do have a site, must not be
        // listed.
        QCOMPARE(gridRows(f->g, 2), (QStringList{"N1|First", "N2|Second"}));
        f->g->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        const qsizetype from = BoxHook::shown().size();
        f->cmdSave->click();
        // No new box means that the save was not taken for a conflict, which an update finding no
        // row would look like.
        QCOMPARE(BoxHook::shown().size(), from);
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Code = 'N2'").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Code = 'N1'").toInt(), 2);
    }
};

// Tests of the microbiology code lists, where one screen serves several lists and an option button
// picks the one shown. The option numbers used here pair with the stored list types: 1 is OR, 2
// OV, 3 GS, 4 WP, 5 CA, 6 CR and 8 MQ.
class TestMicroListsScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // Opens the screen on one list. The choice is made before the form is shown, so the first
    // display is already the wanted list. Although it stands among the slots, Qt Test does not run
    // it as a test, because it takes an argument and returns a value.
    std::unique_ptr<frmMicroLists> openOn(int option)
    {
        auto f = std::make_unique<frmMicroLists>();
        f->choose(option);
        f->show();
        f->activate();
        return f;
    }

    // The hyaline row belongs to another list and must not appear. The crystal is stored in small
    // letters and shown with capitals, which is a matter of display only.
    void theCrystalsItemListsTheCrystals()
    {
        addListRow("CR", "CO", "calcium oxalate", 1, 0);
        addListRow("CA", "HY", "Hyaline", 1);
        auto f = openOn(6);
        QCOMPARE(f->windowTitle(), QString("Quorvane - Micrbiology Lists"));
        QCOMPARE(gridRows(f->grdList, 2), QStringList{"CO|Calcium Oxalate"});
        QCOMPARE(f->fraAdd->title(), QString("Add New Crystal"));
        // optList counts from 0 while the options count from 1, so index 5 is option 6, as its
        // object name confirms.
        QVERIFY(f->optList[5]->isChecked());
        QCOMPARE(f->optList[5]->objectName(), QString("optList_6"));
    }

    void aCodeAddedAgainReplacesItsTextAtItsNewPlace_data()
    {
        // Both rows add GP a second time, once in a plain list and once in the group list, where
        // the question carries an extra sentence.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("asked");
        QTest::newRow("a gram stain is asked about")
            << 3 << "GS" << "GP is the code of Gram positive cocci. Replace it with Gram Positive Cocci In Clusters?";
        // Organisms and panels are filed under a group's text: the user is
        // told they stay under the old one.
        QTest::newRow("an organism group's question says what stays under the old text")
            << 1 << "OR"
            << "GP is the code of Gram positive cocci. Its organisms and antibiotic panels stay under Gram positive "
               "cocci. Replace it with Gram Positive Cocci In Clusters?";
    }
    void aCodeAddedAgainReplacesItsTextAtItsNewPlace()
    {
        QFETCH(int, option);
        QFETCH(QString, type);
        addListRow(type, "GP", "Gram positive cocci", 1, 0);
        addListRow(type, "GN", "Gram negative rods", 2);
        auto f = openOn(option);
        // Code and text are typed with spaces around them, and the code in small letters; the
        // question must show them trimmed and the code as GP.
        f->txtCode->setText(" gp ");
        f->txtText->setText(" Gram Positive Cocci In Clusters ");
        // Asked first: No adds nothing.
        BoxHook::push(vbNo);
        f->cmdAdd->click();
        QTEST(BoxHook::last().text, "asked");
        // Three rows are the heading and the two entries. After Yes there are four: the
        // replacement is put at the end, and the entry it replaces leaves the grid only with Save.
        QCOMPARE(f->grdList->rows(), 3);
        BoxHook::push(vbYes);
        f->cmdAdd->click();
        QCOMPARE(f->grdList->rows(), 4);
        f->cmdSave->click();
        // GP moves from place 1 to place 3, where it stood in the grid, and GN keeps place 2. GN
        // also keeps its stored wording, although the grid shows it as "Gram Negative Rods".
        QCOMPARE(storedList(type), (QStringList{"GN|Gram negative rods|2|1", "GP|Gram Positive Cocci In Clusters|3|1"}));
        QCOMPARE(gridRows(f->grdList, 2),
                 (QStringList{"GN|Gram Negative Rods", "GP|Gram Positive Cocci In Clusters"}));
        QVERIFY(f->cmdSave->isHidden());
    }

    // The grid shows "MRSA" as "Mrsa", so writing the cells back would spoil the stored text.
    // Adding a third entry makes a real Save take place, after which the two old texts must be as
    // they were.
    void untouchedEntriesKeepTheirStoredText()
    {
        addListRow("MQ", "M", "MRSA", 1);
        addListRow("MQ", "E", "esbl producer", 2);
        auto f = openOn(8);
        QCOMPARE(f->grdList->textMatrix(1, 1), QString("Mrsa"));
        f->txtCode->setText("V");
        f->txtText->setText("VRE");
        f->cmdAdd->click();
        f->cmdSave->click();
        // storedList comes back sorted by code, not by place, hence E with place 2 before M with
        // place 1. The new text keeps the capitals it was typed with.
        QCOMPARE(storedList("MQ"), (QStringList{"E|esbl producer|2|1", "M|MRSA|1|1", "V|VRE|3|1"}));
    }

    // Another list, or the list on show clicked again, is read only after
    // the unsaved moves are saved or given up.
    void switchingListWithUnsavedMovesAsks_data()
    {
        // The casts column is the stored CA list at the end. After the move a saved list has HY at
        // 1 and GR at 2; an unsaved one still has them the other way round.
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("clicked"); // the option clicked after the move
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("casts");
        QTest::newRow("No leaves both lists as stored")
            << long(vbNo) << 6 << QStringList{"CO|Calcium Oxalate"} << QStringList{"GR|Granular|1|1", "HY|Hyaline|2|1"};
        QTest::newRow("Yes saves the list shown")
            << long(vbYes) << 6 << QStringList{"CO|Calcium Oxalate"} << QStringList{"GR|Granular|2|1", "HY|Hyaline|1|1"};
        QTest::newRow("the same list again: No reads it as stored")
            << long(vbNo) << 5 << QStringList{"GR|Granular", "HY|Hyaline"}
            << QStringList{"GR|Granular|1|1", "HY|Hyaline|2|1"};
        QTest::newRow("the same list again: Yes saves the move")
            << long(vbYes) << 5 << QStringList{"HY|Hyaline", "GR|Granular"}
            << QStringList{"GR|Granular|2|1", "HY|Hyaline|1|1"};
    }
    void switchingListWithUnsavedMovesAsks()
    {
        addListRow("CA", "GR", "Granular", 1);
        addListRow("CA", "HY", "Hyaline", 2);
        addListRow("CR", "CO", "Calcium Oxalate", 1);
        auto f = openOn(5);
        f->grdList->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QVERIFY(!f->cmdSave->isHidden());
        QFETCH(long, answer);
        QFETCH(int, clicked);
        BoxHook::push(answer);
        // The option number is turned into an index counted from 0. Clicking 5 hits the button
        // already checked, which must ask all the same.
        f->optList[size_t(clicked - 1)]->click();
        QCOMPARE(BoxHook::last().text, QString("Save Changes?"));
        QCOMPARE(f->shownOption(), clicked);
        QTEST(gridRows(f->grdList, 2), "shown");
        // Whatever the answer, the move is settled by now, so the unload that follows must close
        // without a further question.
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(f->unload());
        QTEST(storedList("CA"), "casts");
        QCOMPARE(storedList("CR"), QStringList{"CO|Calcium Oxalate|1|1"});
    }

    // Here No stays on the screen with the addition still waiting, and Yes closes and drops it.
    // Neither answer stores anything, so the OV list is empty in both rows.
    void exitWithUnsavedAdditionsAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes without saving") << long(vbYes) << true;
        QTest::newRow("No keeps the screen open") << long(vbNo) << false;
    }
    void exitWithUnsavedAdditionsAsks()
    {
        auto f = openOn(2);
        f->txtCode->setText("AS");
        f->txtText->setText("Ascaris");
        f->cmdAdd->click();
        QFETCH(long, answer);
        BoxHook::push(answer);
        QTEST(f->unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(storedList("OV").isEmpty());
    }

    // Save writes each entry over what was read: an entry changed meanwhile
    // at another workstation refuses it in one sentence. The grid then shows
    // the entries as stored with the user's changes on top; what is left to
    // save is what still differs.
    void saveOverAnEntryChangedElsewhere_data()
    {
        // The user always moves HY above GR, which asks for HY at 1 and GR at 2. The casts and
        // grid columns are taken after the first Save, and toSave says whether a second one is
        // still needed.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("casts");
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<bool>("toSave");
        QTest::newRow("a move is stored") << QString() << false << QStringList{"GR|Granular|2|1", "HY|Hyaline|1|1"}
                                          << QStringList{"HY|Hyaline", "GR|Granular"} << false;
        // GR sent to place 5 leaves HY:2, GR:5 in the table, which already reads in the order the
        // user wanted, so Save hides although the numbers are not 1 and 2.
        QTest::newRow("an entry moved meanwhile to the place wanted: nothing left to save")
            << "UPDATE Lists SET ListOrder = 5 WHERE Code = 'GR'" << true
            << QStringList{"GR|Granular|5|1", "HY|Hyaline|2|1"} << QStringList{"HY|Hyaline", "GR|Granular"} << false;
        // GR sent to place 0 keeps it in front of HY in the table, against the user's move. The
        // grid goes on showing the move and Save stays out.
        QTest::newRow("an entry moved meanwhile, the move still to save")
            << "UPDATE Lists SET ListOrder = 0 WHERE Code = 'GR'" << true
            << QStringList{"GR|Granular|0|1", "HY|Hyaline|2|1"} << QStringList{"HY|Hyaline", "GR|Granular"} << true;
        // A move alone does not bring back an entry deleted elsewhere.
        QTest::newRow("the entry moved, deleted meanwhile, leaves")
            << "DELETE FROM Lists WHERE Code = 'HY'" << true << QStringList{"GR|Granular|1|1"}
            << QStringList{"GR|Granular"} << false;
    }
    void saveOverAnEntryChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addListRow("CA", "GR", "Granular", 1);
        addListRow("CA", "HY", "Hyaline", 2);
        auto f = openOn(5);
        f->grdList->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        // The change comes through a second connection after the screen has read the list and the
        // move was made, so Save finds an entry different from the one it read.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere);
        f->cmdSave->click();
        QTEST(storedList("CA"), "casts");
        QCOMPARE(BoxHook::last().text.startsWith("The list was changed at another workstation after you opened it"),
                 refused);
        QTEST(gridRows(f->grdList, 2), "grid");
        QTEST(!f->cmdSave->isHidden(), "toSave");
        if (f->cmdSave->isHidden())
            return;
        f->cmdSave->click(); // the second Save writes the move over what is stored now
        // The second Save is made over the entries as they are stored now, so it is accepted and
        // the places come out as 1 and 2 in the user's order.
        QCOMPARE(storedList("CA"), (QStringList{"GR|Granular|2|1", "HY|Hyaline|1|1"}));
    }

    // Typing not yet added stays when another list is chosen, and is asked
    // about on leaving.
    void typingNotAddedStaysAndIsAskedAbout()
    {
        addListRow("CR", "CO", "Calcium Oxalate", 1);
        auto f = openOn(5);
        QTest::keyClicks(f->txtCode, "UA");
        // Nothing in the grid has changed, so going to another list raises no question, and the
        // code typed must survive the new list being read.
        f->optList[5]->click();
        QCOMPARE(f->shownOption(), 6);
        QCOMPARE(f->txtCode->text(), QString("UA"));
        // No keeps the form open with the typing, and the same question comes again on the next
        // try, where Yes lets it close.
        BoxHook::push(vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        BoxHook::push(vbYes);
        QVERIFY(f->unload());
    }

    // The printed document is turned back into text, so the test covers the heading, which names
    // the list chosen, as well as the entry itself.
    void printNamesTheList()
    {
        addListRow("WP", "TV", "Trichomonas", 1);
        auto f = openOn(4);
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY(text.contains("List of Wet Preps."));
        QVERIFY(text.contains("Trichomonas"));
    }
};

} // namespace tst_organismscreens

using tst_organismscreens::TestMicroListsScreen;
using tst_organismscreens::TestNegativeResultsScreen;
using tst_organismscreens::TestOrganismsScreen;
// The using lines above let the three classes be named here without their namespace. The .moc file
// has to be included at the end because Q_OBJECT classes declared in a source file need their
// generated code compiled along with them; without it the program would not link.
QV_TEST(TestOrganismsScreen)
QV_TEST(TestNegativeResultsScreen)
QV_TEST(TestMicroListsScreen)
#include "tst_organismscreens.moc"
