// The antibiotic panel screen as a user works it, read back as the culture
// screen finds the panels.
#include "MicroBatchFixture.h"
#include "PanelFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/MicroBatchSideScreens.h"
#include "microbatch/screens/frmAntibioticLists.h"
#include "support/RefuseWrites.h"
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace qv;
using paneltest::addAntibiotic;
using paneltest::addPanelRow;
using paneltest::storedPanel;

namespace tst_antibioticlistscreens {

// Stored by init with list orders 1 to 5, which is also their alphabetical order. Tests compare
// the available list against this whole list, so a name added here changes their expectations.
const QStringList Antibiotics{"Amoxicillin", "Gentamicin", "Nitrofurantoin", "Penicillin", "Vancomycin"};

// The caller owns the screen, so it is destroyed when the test function ends, also when a failed
// check returns early.
std::unique_ptr<frmAntibioticLists> open()
{
    auto f = std::make_unique<frmAntibioticLists>();
    f->show();
    f->activate();
    return f;
}

// Setting the index from code does not emit activated, which Qt keeps for a user's choice, so the
// signal is emitted by hand. A failed QVERIFY leaves this helper but not the calling test, which
// then runs on without the choice made.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY(i >= 0);
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// The grid's names, each followed by its AR tick ("+" or "x"), RC and ARP.
QStringList shown(const FlexGrid* g)
{
    // Row 0 holds the headings, so reading starts at row 1. A ticked Amoxicillin with criterion R
    // and priority 1 reads "Amoxicillin|+|R|1"; a picture other than the square tick reads as "x".
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out.append(QStringList{g->textMatrix(r, 1),
                               g->cellPicture(r, 2) == GridPicture::SquareTick ? QStringLiteral("+") : QStringLiteral("x"),
                               g->textMatrix(r, 3), g->textMatrix(r, 4)}
                       .join(QLatin1Char('|')));
    return out;
}

// Names come in the list box's own order and are not sorted here, so a comparison also checks
// where a removed antibiotic was put back.
QStringList available(const frmAntibioticLists& f)
{
    QStringList out;
    for (int i = 0; i < f.lstAvailable->count(); ++i)
        out.append(f.lstAvailable->item(i)->text());
    return out;
}

// Makes the antibiotic the current item, which the transfer buttons then act on; by itself this
// moves nothing. The match is on the whole name.
void pick(frmAntibioticLists& f, const QString& name)
{
    const QList<QListWidgetItem*> found = f.lstAvailable->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.lstAvailable->setCurrentItem(found.first());
}

// The screen's three states but the first: a panel unchanged (group, site and
// the other screens open) or changed (Save enabled, all those locked).
enum State { Unchanged, Changed, Mixed };
// Each of the four widgets must be the opposite of Save. With Save enabled and cmdNewSite enabled
// too, the two are equal and the answer is Mixed, which no test expects, so a half-locked screen
// fails whichever state was wanted.
State stateOf(const frmAntibioticLists& f)
{
    const QList<const QWidget*> locked{f.fraOrg, f.cmdNewSite, f.cmdOrganisms, f.cmdNewAntibiotic};
    const bool save = f.cmdSave->isEnabled();
    for (const QWidget* w : locked)
        if (w->isEnabled() == save)
            return Mixed;
    return save ? Changed : Unchanged;
}

class TestAntibioticListsScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test function and again before each of its data rows, so no panel saved
        // by one case reaches the next.
        qvtest::clean();
        for (int i = 0; i < Antibiotics.size(); ++i)
            addAntibiotic(Antibiotics[i], i + 1);
        // Two groups and two sites, but a panel for Coliforms at Generic alone: Wound and Ear have
        // to fall back on it, and Staphylococci starts with nothing.
        microbatchtest::addListRow("OR", "C", "coliforms", 1);
        microbatchtest::addListRow("OR", "S", "Staphylococci", 2);
        microbatchtest::addSite("WO", "Wound", 1);
        microbatchtest::addSite("EA", "Ear", 2);
        // After the name come the place in the list, the list (P primary, S secondary), then AR,
        // RC and ARP. This row is shown as "Amoxicillin|+|R|1" and read back by storedPanel as
        // "P|1|Amoxicillin|1|R|1".
        addPanelRow("Coliforms", "Generic", "Amoxicillin", 1, "P", 1, "R", 1);
        addPanelRow("Coliforms", "Generic", "Gentamicin", 2);
        // Place 1 again, because the secondary list has its own numbering.
        addPanelRow("Coliforms", "Generic", "Penicillin", 1, "S");
    }

    void anOpeningScreenHasNoGroupAndEveryAntibioticAvailable()
    {
        auto f = open();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Micro Information"));
        QCOMPARE(f->cmbOrganismGroup->currentIndex(), -1);
        QCOMPARE(f->cmbOrganismGroup->count(), 2);
        QCOMPARE(f->cmbSite->currentText(), QString("Generic"));
        QCOMPARE(f->gPrimary->rows(), 1);
        QCOMPARE(available(*f), Antibiotics);
        QCOMPARE(stateOf(*f), Unchanged);
        // A site without a group loads no panel: the grid keeps its heading row alone and all five
        // antibiotics stay available.
        choose(f->cmbSite, "Wound");
        QCOMPARE(f->gPrimary->rows(), 1);
        QCOMPARE(available(*f), Antibiotics);
    }

    void aSiteWithoutAPanelShowsGenericAndAfterASaveHasItsOwn()
    {
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        QCOMPARE(shown(f->gPrimary), (QStringList{"Amoxicillin|+|R|1", "Gentamicin|x||"}));
        QCOMPARE(shown(f->gSecondary), QStringList{"Penicillin|x||"});
        QCOMPARE(available(*f), (QStringList{"Nitrofurantoin", "Vancomycin"}));
        // Wound has no rows of its own, so the Generic panel stays on view. Showing it under
        // another site does not count as a change.
        choose(f->cmbSite, "Wound");
        QCOMPARE(shown(f->gPrimary), (QStringList{"Amoxicillin|+|R|1", "Gentamicin|x||"}));
        QCOMPARE(stateOf(*f), Unchanged);
        pick(*f, "Vancomycin");
        f->cmdTransferToPrimary->click();
        // The new row goes below the two already there and becomes the current row.
        QCOMPARE(f->gPrimary->textMatrix(3, 1), QString("Vancomycin"));
        QCOMPARE(f->gPrimary->row(), 3);
        QCOMPARE(available(*f), QStringList{"Nitrofurantoin"});
        QCOMPARE(stateOf(*f), Changed);
        f->cmdSave->click();
        QCOMPARE(stateOf(*f), Unchanged);
        // The save writes the whole panel shown under Wound, including the rows that came from
        // Generic and were not touched. Empty RC and ARP cells read back as "-".
        QCOMPARE(storedPanel("Coliforms", "Wound"), (QStringList{"P|1|Amoxicillin|1|R|1", "P|2|Gentamicin|0|-|-",
                                                                 "P|3|Vancomycin|0|-|-", "S|1|Penicillin|0|-|-"}));
        // The Generic rows served as a template and must survive the save for Wound.
        QCOMPARE(int(storedPanel("Coliforms", "Generic").size()), 3);
    }

    void aTickAndACriterionClick_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("row");
        // Column 2 is the AR tick. Clearing it in the primary list takes the R away but leaves
        // priority 1 in its cell.
        QTest::newRow("AR off in the primary list empties RC") << true << 2 << "Amoxicillin|x||1";
        QTest::newRow("RC steps on in the primary list") << true << 3 << "Amoxicillin|+|S|1";
        QTest::newRow("AR on in the secondary list keeps RC") << false << 2 << "Penicillin|+|I|";
        QTest::newRow("RC steps on whatever AR shows") << false << 3 << "Penicillin|x||";
    }
    void aTickAndACriterionClick()
    {
        db::exec(0, "UPDATE ABDefinitions SET AutoReportIf = 'I' WHERE PriSec = 'S'");
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        QFETCH(bool, primary);
        QFETCH(int, column);
        FlexGrid* g = primary ? f->gPrimary : f->gSecondary;
        // Row 1 is Amoxicillin in the primary grid and Penicillin in the secondary one.
        g->clickCell(1, column);
        QTEST(shown(g).value(0), "row");
        QCOMPARE(stateOf(*f), Changed);
    }

    void thePriorityDropDownRenumbersTheList()
    {
        // Replaces the seeded panel by three ticked rows with priorities 1 to 3 and an unticked
        // one without a priority.
        db::exec(0, "DELETE FROM ABDefinitions");
        addPanelRow("Coliforms", "Generic", "Amoxicillin", 1, "P", 1, "R", 1);
        addPanelRow("Coliforms", "Generic", "Gentamicin", 2, "P", 1, "S", 2);
        addPanelRow("Coliforms", "Generic", "Penicillin", 3, "P", 1, "R", 3);
        addPanelRow("Coliforms", "Generic", "Vancomycin", 4, "P");
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        // Vancomycin is not ticked, so a click on its priority cell opens no drop-down.
        f->gPrimary->clickCell(4, 4);
        QVERIFY(!f->cmbPriorityPri->isVisible());
        QCOMPARE(stateOf(*f), Unchanged);
        f->gPrimary->clickCell(3, 4);
        QVERIFY(f->cmbPriorityPri->isVisible());
        QCOMPARE(f->cmbPriorityPri->count(), 4);
        QCOMPARE(stateOf(*f), Unchanged); // the drop-down open is no change yet
        // Entry 0 stands for priority 1. Penicillin goes from 3 to 1, which pushes Amoxicillin
        // from 1 to 2 and Gentamicin from 2 to 3, so no priority occurs twice. The rows themselves
        // stay where they are.
        f->cmbPriorityPri->setCurrentIndex(0);
        emit f->cmbPriorityPri->activated(0);
        QVERIFY(!f->cmbPriorityPri->isVisible());
        QCOMPARE(stateOf(*f), Changed);
        QCOMPARE(shown(f->gPrimary), (QStringList{"Amoxicillin|+|R|2", "Gentamicin|+|S|3", "Penicillin|+|R|1",
                                                  "Vancomycin|x||"}));
        f->cmdSave->click();
        // The places 1 to 4 are unchanged beside the new priorities: list order and report
        // priority are separate numbers.
        QCOMPARE(storedPanel("Coliforms", "Generic"),
                 (QStringList{"P|1|Amoxicillin|1|R|2", "P|2|Gentamicin|1|S|3", "P|3|Penicillin|1|R|1",
                              "P|4|Vancomycin|0|-|-"}));
    }

    void aSaveIsRefused_data()
    {
        QTest::addColumn<bool>("chooseGroup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<long>("icon");
        QTest::newRow("with no organism group chosen") << false << "SELECT Organism" << long(vbCritical);
        QTest::newRow("with a ticked row lacking its priority")
            << true
            << "Please select report criteria and report priorty for all auto reportable antibiotics in "
               "secondary list"
            << 0L;
    }
    void aSaveIsRefused()
    {
        auto f = open();
        QFETCH(bool, chooseGroup);
        if (chooseGroup) {
            choose(f->cmbOrganismGroup, "Coliforms");
            // Ticks Penicillin and steps its criterion but leaves the priority blank, which is
            // what the save must object to.
            f->gSecondary->clickCell(1, 2);
            f->gSecondary->clickCell(1, 3);
        } else {
            // Without a group a transfer still works and enables Save, so the missing group is
            // first noticed by the save itself.
            pick(*f, "Vancomycin");
            f->cmdTransferToPrimary->click();
        }
        f->cmdSave->click();
        QTEST(BoxHook::last().text, "message");
        // The mask 0x70 keeps the bits of the box flags that select the icon; vbCritical is 0x10
        // among them, and 0 means a box without an icon.
        QTEST(BoxHook::last().flags & 0x70, "icon");
        QCOMPARE(stateOf(*f), Changed);
        QCOMPARE(storedPanel("Coliforms", "Generic"),
                 (QStringList{"P|1|Amoxicillin|1|R|1", "P|2|Gentamicin|0|-|-", "S|1|Penicillin|0|-|-"}));
    }

    void aRefusedWriteLeavesTheStoredPanelAndSaveEnabled()
    {
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        // The click makes Gentamicin's row the current one, which Remove then takes out.
        f->gPrimary->clickCell(2, 1);
        f->cmdRemoveFromPrimary->click();
        // A removed antibiotic goes to the end of the available list, not back to its place by
        // list order.
        QCOMPARE(available(*f), (QStringList{"Nitrofurantoin", "Vancomycin", "Gentamicin"}));
        {
            // Deletes on ABDefinitions are refused while this object lives. The inner block ends
            // it before the second save, which then must succeed with the edits still on the
            // screen.
            RefuseWrites refuse("ABDefinitions", "DELETE");
            f->cmdSave->click();
        }
        QCOMPARE(stateOf(*f), Changed);
        // All three rows are still stored, so the refused save left no half-written panel.
        QCOMPARE(int(storedPanel("Coliforms", "Generic").size()), 3);
        f->cmdSave->click();
        QCOMPARE(storedPanel("Coliforms", "Generic"),
                 (QStringList{"P|1|Amoxicillin|1|R|1", "S|1|Penicillin|0|-|-"}));
    }

    void movesAndTransfers_data()
    {
        // The button column holds object names, looked up with findChild; a misspelt one gives a
        // null pointer and not a failed check.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("primary");
        QTest::addColumn<bool>("change");
        QTest::newRow("Move Up on the first row does nothing")
            << "cmdMoveUpPri" << 1 << QStringList{"Amoxicillin", "Gentamicin"} << false;
        QTest::newRow("Move Down on the last row does nothing")
            << "cmdMoveDownPri" << 2 << QStringList{"Amoxicillin", "Gentamicin"} << false;
        QTest::newRow("Move Down swaps with the row below")
            << "cmdMoveDownPri" << 1 << QStringList{"Gentamicin", "Amoxicillin"} << true;
        QTest::newRow("Move Up swaps with the row above")
            << "cmdMoveUpPri" << 2 << QStringList{"Gentamicin", "Amoxicillin"} << true;
        // The test chooses nothing in the available list, so the transfer has no item to move and
        // Save must stay disabled.
        QTest::newRow("a transfer with nothing chosen adds nothing and is no change")
            << "cmdTransferToPrimary" << 1 << QStringList{"Amoxicillin", "Gentamicin"} << false;
        QTest::newRow("Remove on an empty secondary list does nothing")
            << "cmdRemoveFromSecondary" << 1 << QStringList{"Amoxicillin", "Gentamicin"} << false;
    }
    void movesAndTransfers()
    {
        // Empties the secondary list for the Remove case. Penicillin is then in neither list,
        // which is why it is among the available ones below.
        db::exec(0, "DELETE FROM ABDefinitions WHERE PriSec = 'S'");
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        QFETCH(int, row);
        QFETCH(QString, button);
        f->gPrimary->clickCell(row, 1);
        f->findChild<QPushButton*>(button)->click();
        QStringList names;
        for (int r = 1; r < f->gPrimary->rows(); ++r)
            names.append(f->gPrimary->textMatrix(r, 1));
        QTEST(names, "primary");
        QFETCH(bool, change);
        // Also checks that a button without effect leaves the screen unlocked, so the user is not
        // asked to save nothing.
        QCOMPARE(stateOf(*f), change ? Changed : Unchanged);
        QCOMPARE(available(*f), (QStringList{"Nitrofurantoin", "Penicillin", "Vancomycin"}));
    }

    void theSiteLessRowsAndThoseOfNeitherList()
    {
        // A null QVariant stores the row with a NULL site. Such rows are shown as the Generic
        // panel.
        addPanelRow("Staphylococci", QVariant(), "Vancomycin", 1);
        // X is neither P nor S: the row appears in no grid, yet its antibiotic is not offered as
        // available either.
        addPanelRow("Staphylococci", QVariant(), "Penicillin", 2, "X");
        auto f = open();
        choose(f->cmbOrganismGroup, "Staphylococci");
        QCOMPARE(shown(f->gPrimary), QStringList{"Vancomycin|x||"});
        QVERIFY(!available(*f).contains("Penicillin"));
        // Ticking AR on a primary row with a blank criterion also sets it to R, as the stored row
        // below shows without a click on column 3. The next click opens the priority drop-down,
        // whose entry 0 gives priority 1.
        f->gPrimary->clickCell(1, 2);
        f->gPrimary->clickCell(1, 4);
        emit f->cmbPriorityPri->activated(0);
        f->cmdSave->click();
        QCOMPARE(storedPanel("Staphylococci", "Generic"), QStringList{"P|1|Vancomycin|1|R|1"});
        // The save moves the panel to Generic and clears the NULL-site rows, the X row included,
        // so the old rows cannot show up beside the new ones.
        QVERIFY(storedPanel("Staphylococci", QVariant()).isEmpty());
    }

    void theSideScreensRefillWhatTheyChange()
    {
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        choose(f->cmbSite, "Ear");
        // Stored straight into the table in place of a user working the side screens. The buttons'
        // clicks below must make this screen read the lists again.
        addAntibiotic("Ciprofloxacin", 0);
        microbatchtest::addSite("NO", "Nose", 3);
        f->cmdNewAntibiotic->click();
        // List order 0 puts Ciprofloxacin first. The antibiotics already in the panel stay out of
        // the refilled list.
        QCOMPARE(available(*f), (QStringList{"Ciprofloxacin", "Nitrofurantoin", "Vancomycin"}));
        f->cmdNewSite->click();
        QCOMPARE(f->cmbSite->count(), 3);
        // The refill must keep the chosen site, or the next save would go to another site's panel.
        QCOMPARE(f->cmbSite->currentText(), QString("Ear"));
    }

    void aNewOrganismGroupLeavesNoGroupChosen()
    {
        QString opened;
        // Stands in for the list editing screen: it notes which list type was asked for and stores
        // a third group, as a user would.
        MicroBatchSideScreens::genericList = [&](const QString& type, const QString&, const QString&) {
            opened = type;
            microbatchtest::addListRow("OR", "A", "Anaerobes", 3);
        };
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        f->cmdNewOrganismGroup->click();
        // Reset before the first check of this function, since a failed check returns at once and
        // would leave the hook holding a reference to the local variable opened.
        MicroBatchSideScreens::genericList = nullptr;
        QCOMPARE(opened, QString("OR"));
        QCOMPARE(f->cmbOrganismGroup->count(), 3);
        QCOMPARE(f->cmbOrganismGroup->currentIndex(), -1);
        // The panel stays on view although its group is no longer chosen, so the save has to
        // refuse instead of guessing a group.
        QCOMPARE(int(shown(f->gPrimary).size()), 2);
        pick(*f, "Vancomycin");
        f->cmdTransferToPrimary->click();
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("SELECT Organism"));
    }

    // After a refusal the lists show the panel as stored now with the user's
    // changes on top: a second Save writes them knowingly and keeps what the
    // other workstation stored in the cells and rows nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("edit");           // what this workstation does
        QTest::addColumn<QString>("elsewhere");      // what another one stored meanwhile
        QTest::addColumn<QStringList>("primary");    // shown after the refusal
        QTest::addColumn<QStringList>("secondary");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("after");      // stored after the second Save
        // Amoxicillin shows "x||2": tick and criterion as changed here, priority 2 as stored
        // there. Penicillin was not touched here and takes over their "+|I|1". An unticked row is
        // stored without its priority, hence "0|-|-".
        QTest::newRow("the typing over theirs, their priority and their other row kept")
            << "AR off Amoxicillin" << "criterion Amoxicillin, Penicillin reported"
            << QStringList{"Amoxicillin|x||2", "Gentamicin|x||"} << QStringList{"Penicillin|+|I|1"}
            << QStringList{"Nitrofurantoin", "Vancomycin"}
            << QStringList{"P|1|Amoxicillin|0|-|-", "P|2|Gentamicin|0|-|-", "S|1|Penicillin|1|I|1"};
        QTest::newRow("a row typed and deleted there is stored again, an untouched one deleted there stays deleted")
            << "AR off Amoxicillin" << "Amoxicillin and Penicillin deleted"
            << QStringList{"Amoxicillin|x||1", "Gentamicin|x||"} << QStringList{}
            << QStringList{"Nitrofurantoin", "Penicillin", "Vancomycin"}
            << QStringList{"P|2|Gentamicin|0|-|-", "P|3|Amoxicillin|0|-|-"};
        // Vancomycin was stored there in the secondary list, so it appears in that grid and leaves
        // the available list.
        QTest::newRow("a row stored there joins")
            << "AR off Amoxicillin" << "criterion Amoxicillin, Vancomycin added"
            << QStringList{"Amoxicillin|x||2", "Gentamicin|x||"}
            << QStringList{"Penicillin|x||", "Vancomycin|x||"} << QStringList{"Nitrofurantoin"}
            << QStringList{"P|1|Amoxicillin|0|-|-", "P|2|Gentamicin|0|-|-", "S|1|Penicillin|0|-|-",
                           "S|2|Vancomycin|0|-|-"};
        // The move here swaps places 1 and 2 and must outlast the merge, although the other
        // workstation changed the same row.
        QTest::newRow("the user's order kept")
            << "Gentamicin up, AR off Amoxicillin" << "criterion Amoxicillin"
            << QStringList{"Gentamicin|x||", "Amoxicillin|x||2"} << QStringList{"Penicillin|x||"}
            << QStringList{"Nitrofurantoin", "Vancomycin"}
            << QStringList{"P|1|Gentamicin|0|-|-", "P|2|Amoxicillin|0|-|-", "S|1|Penicillin|0|-|-"};
        // Both put Vancomycin in the primary list. Theirs is ticked with S and 2, the one here is
        // blank, and the blank one wins at the second save.
        QTest::newRow("an antibiotic put in a list and stored there first is written over")
            << "Vancomycin to primary" << "Vancomycin added to primary"
            << QStringList{"Amoxicillin|+|R|1", "Gentamicin|x||", "Vancomycin|x||"}
            << QStringList{"Penicillin|x||"} << QStringList{"Nitrofurantoin"}
            << QStringList{"P|1|Amoxicillin|1|R|1", "P|2|Gentamicin|0|-|-", "P|3|Vancomycin|0|-|-",
                           "S|1|Penicillin|0|-|-"};
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        using tst_antibioticlistscreens::shown;
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        QFETCH(QString, edit);
        // These phrases are compared literally with the data rows; a phrase that matches neither
        // branch ends in the Vancomycin transfer.
        if (edit == "AR off Amoxicillin") {
            f->gPrimary->clickCell(1, 2);
        } else if (edit == "Gentamicin up, AR off Amoxicillin") {
            f->gPrimary->clickCell(2, 1);
            f->cmdMoveUpPri->click();
            // After the move Amoxicillin is in row 2, so its tick is cleared there.
            f->gPrimary->clickCell(2, 2);
        } else {
            pick(*f, "Vancomycin");
            f->cmdTransferToPrimary->click();
        }
        QCOMPARE(stateOf(*f), Changed);

        // The second connection plays the other workstation. It writes after this screen has
        // loaded its panel, so the values read here are out of date at the save.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        const QString generic = "OrganismGroup = 'Coliforms' AND Site = 'Generic'";
        // Testing the start and the end of the phrase separately lets one phrase make two changes:
        // "criterion Amoxicillin, Penicillin reported" runs this update and the next.
        if (elsewhere.startsWith("criterion Amoxicillin"))
            db::exec(other, "UPDATE ABDefinitions SET AutoReportIf = 'S', AutoPriority = 2 WHERE " + generic +
                                " AND AntibioticName = 'Amoxicillin'");
        if (elsewhere.endsWith("Penicillin reported"))
            db::exec(other, "UPDATE ABDefinitions SET AutoReport = 1, AutoReportIf = 'I', AutoPriority = 1 WHERE " +
                                generic + " AND AntibioticName = 'Penicillin'");
        if (elsewhere == "Amoxicillin and Penicillin deleted")
            db::exec(other, "DELETE FROM ABDefinitions WHERE " + generic +
                                " AND AntibioticName IN ('Amoxicillin', 'Penicillin')");
        if (elsewhere.endsWith("Vancomycin added"))
            db::insert(other, "ABDefinitions",
                       {{"OrganismGroup", "Coliforms"}, {"Site", "Generic"}, {"AntibioticName", "Vancomycin"},
                        {"ListOrder", 2}, {"PriSec", "S"}, {"AutoReport", 0}});
        if (elsewhere == "Vancomycin added to primary")
            db::insert(other, "ABDefinitions",
                       {{"OrganismGroup", "Coliforms"}, {"Site", "Generic"}, {"AntibioticName", "Vancomycin"},
                        {"ListOrder", 3}, {"PriSec", "P"}, {"AutoReport", 1}, {"AutoReportIf", "S"},
                        {"AutoPriority", 2}});

        f->cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation"), qPrintable(BoxHook::last().text));
        QTEST(shown(f->gPrimary), "primary");
        QTEST(shown(f->gSecondary), "secondary");
        QTEST(available(*f), "available");
        QCOMPARE(stateOf(*f), Changed);

        // The number of boxes before the second save; an equal number afterwards shows that it
        // went through without another message.
        const qsizetype told = BoxHook::shown().size();
        f->cmdSave->click();
        QCOMPARE(BoxHook::shown().size(), told);
        QTEST(storedPanel("Coliforms", "Generic"), "after");
        QCOMPARE(stateOf(*f), Unchanged);
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes without saving") << long(vbYes) << true;
        QTest::newRow("No keeps the screen and its changes") << long(vbNo) << false;
    }
    void closingWithChangesAsks()
    {
        auto f = open();
        choose(f->cmbOrganismGroup, "Coliforms");
        pick(*f, "Vancomycin");
        f->cmdTransferToSecondary->click();
        QFETCH(long, answer);
        // The answer is queued before unload, because the question is asked while that call runs.
        BoxHook::push(answer);
        QTEST(f->unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        if (answer == vbNo) {
            QCOMPARE(shown(f->gSecondary), (QStringList{"Penicillin|x||", "Vancomycin|x||"}));
            QCOMPARE(stateOf(*f), Changed);
        }
        // Neither answer may write anything: Yes drops the transfer and No merely keeps it on the
        // screen.
        QCOMPARE(int(storedPanel("Coliforms", "Generic").size()), 3);
    }
};

} // namespace tst_antibioticlistscreens

using tst_antibioticlistscreens::TestAntibioticListsScreen;
// The macro gets the bare class name, hence the using line above. The moc output is included last
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same file, after the
// class.
QV_TEST(TestAntibioticListsScreen)
#include "tst_antibioticlistscreens.moc"
