// The antibiotic panels as stored and the rules of their lists.
#include "MicroBatchFixture.h"
#include "PanelFixture.h"
#include "db/GuardedWrite.h"
#include "db/SqlError.h"
#include "db/StatementCount.h"
#include "microbatch/AntibioticPanels.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace qv;
using paneltest::addAntibiotic;
using paneltest::addPanelRow;
using paneltest::storedPanel;

namespace tst_antibioticpanels {

// "A1 B2 C-" as rows named A, B, C with priorities 1, 2 and none.
PanelList rowsOf(const QString& text)
{
    // Each cell is one letter of name followed by its number. The dash is not parsed specially:
    // toInt fails on "-" and gives 0, which stands for no priority. So "C-" becomes a ticked row C
    // with criterion R and priority 0. A name longer than one letter would spill into the number
    // and turn it into 0.
    PanelList out;
    for (const QString& cell : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(PanelRow{cell.left(1), true, QStringLiteral("R"), cell.mid(1).toInt()});
    return out;
}

// The inverse of rowsOf for name and priority, so a whole list compares as one string and a
// failure shows all the numbers at once. The tick and the criterion are left out, so a change to
// them would not show here.
QString priorities(const PanelList& rows)
{
    QStringList out;
    for (const PanelRow& r : rows)
        out.append(r.AntibioticName + (r.AutoPriority == 0 ? QStringLiteral("-") : QString::number(r.AutoPriority)));
    return out.join(QLatin1Char(' '));
}

// Keeps the list order, so comparing the result checks the sorting of a panel as well as its
// content.
QStringList names(const PanelList& rows)
{
    QStringList out;
    for (const PanelRow& r : rows)
        out.append(r.AntibioticName);
    return out;
}

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without the
// suffix runs once per table row, taking the inputs with QFETCH and comparing with QTEST against
// the named column. Renaming one of a pair separates it from its data.
class TestAntibioticPanels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test slot and again for each data row, so the rows stored by
    // one case can't be seen by the next.
    void init() { qvtest::clean(); }

    // "current" is the index of the row in the list counted from 0, while "chosen" is a priority
    // counted from 1.
    void aChosenPriorityRenumbersTheList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("after");
        // Index 2 is C with priority 3. Choosing 1 moves it past A and B, which each go down one
        // place: 1 becomes 2 and 2 becomes 3.
        QTest::newRow("moved up: the ones passed go down") << "A1 B2 C3" << 2 << 1 << "A2 B3 C1";
        QTest::newRow("moved down: the ones passed go up") << "A1 B2 C3" << 0 << 3 << "A3 B1 C2";
        // D had no priority, so it leaves no gap to close. B holds the wanted 2, so B and C move
        // to 3 and 4, while A at 1 lies before it and stays.
        QTest::newRow("a new one taking a used number pushes it and those after")
            << "A1 B2 C3 D-" << 3 << 2 << "A1 B3 C4 D2";
        // The gap is kept: D gets 5 as chosen and is not drawn in to 3.
        QTest::newRow("a new one taking a free number changes only itself") << "A1 B2 D-" << 2 << 5 << "A1 B2 D5";
        QTest::newRow("the same number changes nothing") << "A1 B2 C3" << 1 << 2 << "A1 B2 C3";
        // B has 0, which is below every real priority. Shifting must leave it out, or an
        // antibiotic without a priority would be given one.
        QTest::newRow("rows without a priority keep none") << "A1 B- C2" << 0 << 2 << "A2 B- C1";
        // A and B share 1. When A moves to 2, B goes along with it, and C passes from 2 to 1. The
        // shift works on the numbers, so a duplicate already in the list stays a duplicate.
        QTest::newRow("a number given twice moves as one") << "A1 B1 C2" << 0 << 2 << "A2 B2 C1";
    }
    void aChosenPriorityRenumbersTheList()
    {
        QFETCH(QString, before);
        QFETCH(int, current);
        QFETCH(int, chosen);
        PanelList rows = rowsOf(before);
        ChoosePriority(rows, current, chosen);
        QTEST(priorities(rows), "after");
    }

    void theCriterionStepsRoundOnEachClick_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty to resistant") << "" << "R";
        QTest::newRow("resistant to sensitive") << " R " << "S";
        QTest::newRow("sensitive to intermediate") << "S" << "I";
        QTest::newRow("intermediate back to empty") << "I" << "";
        QTest::newRow("anything else to empty") << "X" << "";
    }
    void theCriterionStepsRoundOnEachClick()
    {
        QFETCH(QString, before);
        QTEST(NextReportCriterion(before), "after");
    }

    void switchingAutoReport_data()
    {
        QTest::addColumn<bool>("primary");
        // "on" is the state before the switch, so a data row named "on in ..." starts with false.
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("criterion");
        QTest::newRow("on in the primary list sets resistant") << true << false << "R";
        QTest::newRow("off in the primary list empties the criterion") << true << true << "";
        QTest::newRow("on in the secondary list keeps the criterion") << false << false << "S";
        QTest::newRow("off in the secondary list keeps the criterion") << false << true << "S";
    }
    void switchingAutoReport()
    {
        QFETCH(bool, primary);
        QFETCH(bool, on);
        // Starting from S makes the three outcomes distinct: R was set, empty was cleared, S was
        // left alone.
        PanelRow row{QStringLiteral("Gentamicin"), on, QStringLiteral("S"), 4};
        ToggleAutoReport(row, primary);
        QCOMPARE(row.AutoReport, !on);
        QTEST(row.AutoReportIf, "criterion");
        // Switching keeps the priority in the row, even when it goes off. It is the save that
        // stores none for an unticked row, as the "untick Amoxicillin" case further down shows.
        QCOMPARE(row.AutoPriority, 4);
    }

    // The three cases share one set of stored rows and differ in the site asked for. A site's own
    // rows replace the default panel entirely; they are not added to it.
    void whichRowsAPanelShows_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("primary");
        QTest::addColumn<QStringList>("secondary");
        QTest::newRow("a site with rows of its own shows them alone")
            << "Wound" << QStringList{"Vancomycin"} << QStringList{};
        // The two sources are merged by list order: Amoxicillin 1 and Gentamicin 3 from Generic,
        // with the site-less Penicillin 2 between them.
        QTest::newRow("a site without shows the Generic and the site-less rows in list order")
            << "Ear" << QStringList{"Amoxicillin", "Penicillin", "Gentamicin"} << QStringList{"Flucloxacillin"};
        QTest::newRow("Generic with rows of its own hides the site-less rows")
            << "Generic" << QStringList{"Amoxicillin", "Gentamicin"} << QStringList{"Flucloxacillin"};
    }
    void whichRowsAPanelShows()
    {
        // The Staphylococci row at Ear must not count as a row of Ear's own for Coliforms, or the
        // Ear case would come out empty. The group is stored as "Coliforms" and loaded as
        // "coliforms", so its case must not matter.
        addPanelRow("Coliforms", "Generic", "Amoxicillin", 1);
        addPanelRow("Coliforms", "Generic", "Gentamicin", 3);
        addPanelRow("Coliforms", "Generic", "Flucloxacillin", 1, "S");
        addPanelRow("Coliforms", QVariant(), "Penicillin", 2);
        addPanelRow("Coliforms", "Wound", "Vancomycin", 1);
        addPanelRow("Staphylococci", "Ear", "Nitrofurantoin", 1);
        QFETCH(QString, site);
        const AntibioticPanel panel = LoadAntibioticPanel("coliforms", site);
        QTEST(names(panel.Primary), "primary");
        QTEST(names(panel.Secondary), "secondary");
    }

    void aRowOfNeitherListIsShownNowhereButTakesItsAntibiotic()
    {
        // The dictionary holds just the three antibiotics of the panel, so an empty list of
        // available ones proves that all three were taken out.
        addAntibiotic("Amoxicillin", 1);
        addAntibiotic("Gentamicin", 2);
        addAntibiotic("Penicillin", 3);
        // Neither "X" nor the lower-case "p" puts a row in a list; the mark is matched by case.
        // The blanks around " Amoxicillin " check that the name is still recognised as the
        // dictionary's.
        addPanelRow("Coliforms", "Generic", "Gentamicin", 1, "X");
        addPanelRow("Coliforms", "Generic", " Amoxicillin ", 2, "p");
        addPanelRow("Coliforms", "Generic", "Penicillin", 3, "P", 1, "R", 1);
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", "Generic");
        QCOMPARE(panel.Primary, (PanelList{PanelRow{"Penicillin", true, "R", 1}}));
        QVERIFY(panel.Secondary.isEmpty());
        // Listed carries the names of all rows read, including those in neither list. If the names
        // came from Primary and Secondary alone, Amoxicillin and Gentamicin would be offered again
        // although they have stored rows.
        QStringList available = AvailableAntibiotics();
        TakeOutOfAvailable(available, panel.Listed);
        QVERIFY(available.isEmpty());
        // Saved unchanged: nothing is written, the rows of neither list stay.
        SaveAntibioticPanel("Coliforms", "Generic", panel);
        QCOMPARE(int(storedPanel("Coliforms", "Generic").size()), 3);
        // A save that writes something drops them; the row kept keeps its place.
        panel.Primary[0].AutoReportIf = "S";
        SaveAntibioticPanel("Coliforms", "Generic", panel);
        // The fields are list, place, name, auto report, criterion and priority, with "-" for an
        // empty one. Penicillin stays at place 3 although it is now the sole row: a place is not
        // rewritten while the order of the list is unchanged.
        QCOMPARE(storedPanel("Coliforms", "Generic"), QStringList{"P|3|Penicillin|1|S|1"});
    }

    void aSaveReplacesThePanelWithBothListsCountedFromOne()
    {
        addPanelRow("Coliforms", "Wound", "Nitrofurantoin", 7);
        addPanelRow("Coliforms", "Generic", "Amoxicillin", 1);
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", "Wound");
        // Amoxicillin is unticked but still carries R and 1. Both must be stored as empty, which
        // is why its expected row ends in "0|-|-".
        panel.Primary = {PanelRow{"Gentamicin", true, "S", 2}, PanelRow{"Amoxicillin", false, "R", 1}};
        panel.Secondary = {PanelRow{"Vancomycin", false, "", 0}};
        SaveAntibioticPanel("Coliforms", "Wound", panel);
        QCOMPARE(storedPanel("Coliforms", "Wound"),
                 (QStringList{"P|1|Gentamicin|1|S|2", "P|2|Amoxicillin|0|-|-", "S|1|Vancomycin|0|-|-"}));
        // Amoxicillin is also stored under Generic, so this checks that the save is bound to its
        // site and does not reach rows of the same antibiotic elsewhere.
        QCOMPARE(storedPanel("Coliforms", "Generic"), QStringList{"P|1|Amoxicillin|0|-|-"});
    }

    // For Ear the site-less row is merely shown as the default, so taking it out there must not
    // delete it for the other sites. For Generic it belongs to the panel being saved and goes with
    // it.
    void savingGenericAlsoReplacesTheSiteLessRows_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("siteLess");
        QTest::newRow("Generic") << "Generic" << 0;
        QTest::newRow("Generic in any case") << "GENERIC" << 0;
        QTest::newRow("another site leaves them") << "Ear" << 1;
    }
    void savingGenericAlsoReplacesTheSiteLessRows()
    {
        addPanelRow("Coliforms", QVariant(), "Penicillin", 1);
        addPanelRow("Staphylococci", QVariant(), "Penicillin", 1);
        QFETCH(QString, site);
        // Shown as the default panel, every row taken out, saved.
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", site);
        // Without a row shown at the start, clearing the list would change nothing and the case
        // would prove nothing.
        QCOMPARE(int(panel.Primary.size()), 1);
        panel.Primary.clear();
        SaveAntibioticPanel("Coliforms", site, panel);
        QTEST(int(storedPanel("Coliforms", QVariant()).size()), "siteLess");
        QCOMPARE(int(storedPanel("Staphylococci", QVariant()).size()), 1);
    }

    void aFailedSaveLeavesTheStoredPanel()
    {
        addPanelRow("Coliforms", "Wound", "Amoxicillin", 1);
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", "Wound");
        // This save has to remove Amoxicillin and insert two rows. With the inserts refused, the
        // removal must be undone too, or the site would be left with no rows and would fall back
        // to the default panel.
        panel.Primary = {PanelRow{"Gentamicin", false, "", 0}, PanelRow{"Vancomycin", false, "", 0}};
        {
            RefuseWrites refuse("ABDefinitions", "INSERT");
            QVERIFY_THROWS_EXCEPTION(db::SqlError, SaveAntibioticPanel("Coliforms", "Wound", panel));
        }
        QCOMPARE(storedPanel("Coliforms", "Wound"), QStringList{"P|1|Amoxicillin|0|-|-"});
    }

    // A save writes only what changed in the panel since it was read, each
    // row over its values as read; another workstation's change to a row
    // changed here (or its delete, or the antibiotic added there first)
    // refuses the save whole.
    void saveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after");
        // The three rows as stored before the edit, in the form storedPanel gives. An expectation
        // that reuses one of them says that this row must come through untouched.
        const QString amx = "P|1|Amoxicillin|1|R|1", gen = "P|2|Gentamicin|0|-|-", pen = "S|1|Penicillin|0|-|-";
        QTest::newRow("nothing changed: nothing written") << "" << "" << false << QStringList{amx, gen, pen};
        QTest::newRow("a criterion changed: that row's criterion only")
            << "criterion Amoxicillin" << "" << false << QStringList{"P|1|Amoxicillin|1|S|1", gen, pen};
        // The save neither refuses nor puts Penicillin back to place 1: it was not edited here, so
        // the other workstation's 5 stands.
        QTest::newRow("another row changed elsewhere is kept")
            << "criterion Amoxicillin" << "order Penicillin" << false
            << QStringList{"P|1|Amoxicillin|1|S|1", gen, "S|5|Penicillin|0|-|-"};
        QTest::newRow("the same row changed elsewhere: refused")
            << "criterion Amoxicillin" << "criterion Amoxicillin" << true << QStringList{"P|1|Amoxicillin|1|I|1", gen, pen};
        QTest::newRow("the row deleted elsewhere: refused")
            << "criterion Amoxicillin" << "delete Amoxicillin" << true << QStringList{gen, pen};
        // Amoxicillin was read with R and now holds I. As it was not edited here, the old R must
        // not be written back over it, and its change is no reason to refuse.
        QTest::newRow("a row taken out: deleted, the others untouched")
            << "remove Gentamicin" << "criterion Amoxicillin" << false << QStringList{"P|1|Amoxicillin|1|I|1", pen};
        QTest::newRow("AR switched off: no criterion and no priority stored")
            << "untick Amoxicillin" << "" << false << QStringList{"P|1|Amoxicillin|0|-|-", gen, pen};
        // The rows trade places 1 and 2, while tick, criterion and priority travel with the
        // antibiotic.
        QTest::newRow("moved: the places written") << "swap" << "" << false
                                                   << QStringList{"P|1|Gentamicin|0|-|-", "P|2|Amoxicillin|1|R|1", pen};
        // Places are counted per list: Penicillin has 1 in the secondary list, so the new row gets
        // 2 there, regardless of the two primary rows.
        QTest::newRow("an antibiotic added: below the list")
            << "add Vancomycin" << "" << false << QStringList{amx, gen, pen, "S|2|Vancomycin|0|-|-"};
        // The stored place 9 shows that the surviving row is the other workstation's; the one
        // added here would have had 2.
        QTest::newRow("an antibiotic added, stored elsewhere first: refused")
            << "add Vancomycin" << "add Vancomycin" << true << QStringList{amx, gen, pen, "S|9|Vancomycin|0|-|-"};
    }
    void saveWritesOnlyWhatChanged()
    {
        addPanelRow("Coliforms", "Wound", "Amoxicillin", 1, "P", 1, "R", 1);
        addPanelRow("Coliforms", "Wound", "Gentamicin", 2);
        addPanelRow("Coliforms", "Wound", "Penicillin", 1, "S");
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", "Wound");
        QFETCH(QString, edit);
        if (edit == "criterion Amoxicillin")
            panel.Primary[0].AutoReportIf = "S";
        else if (edit == "remove Gentamicin")
            panel.Primary.removeAt(1);
        else if (edit == "untick Amoxicillin")
            ToggleAutoReport(panel.Primary[0], true);
        else if (edit == "swap")
            panel.Primary.swapItemsAt(0, 1);
        else if (edit == "add Vancomycin")
            panel.Secondary.append(PanelRow{"Vancomycin", false, "", 0});
        // The panel itself knows whether it differs from what was read. This is asked before the
        // other workstation writes, so the answer reflects the edit made here alone.
        QCOMPARE(AntibioticPanelChanged(panel, "Wound"), !edit.isEmpty());

        // A second connection plays the other workstation. Its write has to fall between the load
        // above and the save below: before the load it would be part of the values read, and no
        // conflict could arise.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        if (elsewhere == "order Penicillin")
            db::exec(other, "UPDATE ABDefinitions SET ListOrder = 5 WHERE AntibioticName = 'Penicillin'");
        else if (elsewhere == "criterion Amoxicillin")
            db::exec(other, "UPDATE ABDefinitions SET AutoReportIf = 'I' WHERE AntibioticName = 'Amoxicillin'");
        else if (elsewhere == "delete Amoxicillin")
            db::exec(other, "DELETE FROM ABDefinitions WHERE AntibioticName = 'Amoxicillin'");
        else if (elsewhere == "add Vancomycin")
            db::insert(other, "ABDefinitions",
                       {{"OrganismGroup", "Coliforms"}, {"Site", "Wound"}, {"AntibioticName", "Vancomycin"},
                        {"ListOrder", 9}, {"PriSec", "S"}, {"AutoReport", 0}});

        // Counts whatever is recorded during the save and does not begin with SELECT, so an
        // insert, update or delete would each raise it.
        int writes = 0;
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            if (!sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                ++writes;
        });
        bool threw = false;
        try {
            SaveAntibioticPanel("Coliforms", "Wound", panel);
        } catch (const db::ChangedElsewhere&) {
            // The throw is noted rather than ending the test, because the stored rows must be
            // checked after a refusal as well.
            threw = true;
        }
        // The recorder holds a reference to the local counter, so it is taken off before the
        // function ends, and before storedPanel runs its own statements.
        db::recordStatements({});
        QTEST(threw, "refused");
        // The count is asserted just for the unedited panel. A save that rewrote equal values
        // would leave the same rows, so the comparison of stored rows alone could not tell it from
        // one that wrote nothing.
        if (edit.isEmpty())
            QCOMPARE(writes, 0);
        // Compared for refused saves too: the rows must then be exactly what the other workstation
        // left, with nothing of this edit among them.
        QTEST(storedPanel("Coliforms", "Wound"), "after");
    }

    void aSaveIsRefused_data()
    {
        QTest::addColumn<QString>("primaryIf");
        QTest::addColumn<int>("primaryPriority");
        QTest::addColumn<QString>("secondaryIf");
        QTest::addColumn<int>("secondaryPriority");
        // The list the message should name; empty means the panel may be saved.
        QTest::addColumn<QString>("list");
        QTest::newRow("a ticked primary row without a criterion") << "" << 1 << "R" << 1 << "primary";
        QTest::newRow("a ticked primary row without a priority") << "R" << 0 << "R" << 1 << "primary";
        // Both lists are incomplete here, yet one message is given and it names the primary list.
        QTest::newRow("the primary list is looked at first") << "R" << 0 << "" << 0 << "primary";
        QTest::newRow("a ticked secondary row without a priority") << "R" << 1 << "S" << 0 << "secondary";
        QTest::newRow("every ticked row complete") << "R" << 1 << "I" << 2 << "";
    }
    void aSaveIsRefused()
    {
        QFETCH(QString, primaryIf);
        QFETCH(int, primaryPriority);
        QFETCH(QString, secondaryIf);
        QFETCH(int, secondaryPriority);
        QFETCH(QString, list);
        AntibioticPanel panel;
        // Penicillin has neither criterion nor priority but is unticked, so it must not cause a
        // refusal. It stands first to show that the check goes on to the rows after it.
        panel.Primary = {PanelRow{"Penicillin", false, "", 0}, PanelRow{"Amoxicillin", true, primaryIf, primaryPriority}};
        panel.Secondary = {PanelRow{"Gentamicin", true, secondaryIf, secondaryPriority}};
        // The check returns the message to show, or an empty string when nothing is missing. It
        // works on the rows in memory, so this test stores no panel.
        const QString refusal = AntibioticPanelRefusal(panel);
        if (list.isEmpty())
            QVERIFY(refusal.isEmpty());
        else
            QCOMPARE(refusal, "Please select report criteria and report priorty for all auto reportable antibiotics in " +
                                  list + " list");
    }

    // An antibiotic the panel lists under its name in another case (or with
    // outer blanks) is not offered again: added a second time it would be a
    // second row of one key, and every save of the panel would be refused as
    // changed at another workstation. What is still offered saves.
    void aListedNameInAnotherCaseIsNotOfferedAgain_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("another case") << "amoxicillin";
        QTest::newRow("outer blanks and another case") << " AMOXICILLIN ";
        QTest::newRow("as in the dictionary") << "Amoxicillin";
    }
    void aListedNameInAnotherCaseIsNotOfferedAgain()
    {
        QFETCH(QString, stored);
        addAntibiotic("Amoxicillin", 1);
        addAntibiotic("Gentamicin", 2);
        addPanelRow("Coliforms", "Wound", stored, 1, "P");
        AntibioticPanel panel = LoadAntibioticPanel("Coliforms", "Wound");
        QStringList available = AvailableAntibiotics();
        TakeOutOfAvailable(available, panel.Listed);
        // Gentamicin has to remain: an empty list would also pass for "not offered again" while
        // hiding that too much was taken out.
        QCOMPARE(available, QStringList{"Gentamicin"});
        // Adds all that is still offered, as a user could, so the save shows that none of it
        // collides with the row already stored. Two rows are expected: the stored one and
        // Gentamicin.
        for (const QString& name : available)
            panel.Primary.append(PanelRow{name, false, "", 0});
        SaveAntibioticPanel("Coliforms", "Wound", panel); // a refusal would throw
        QCOMPARE(int(storedPanel("Coliforms", "Wound").size()), 2);
    }

    void groupsAreShownWithEachWordCapitalised()
    {
        // The blanks, the lower-case "gram" and the upper-case "NEGATIVE" check that outer blanks
        // are dropped and that the letters after the first are lowered, not just the first one
        // raised. The rows go in out of order, so the result can't simply follow insertion.
        microbatchtest::addListRow("OR", "B", "  gram NEGATIVE rods ", 2);
        microbatchtest::addListRow("OR", "A", "coliforms", 1);
        QCOMPARE(PanelOrganismGroups(), (QStringList{"Coliforms", "Gram Negative Rods"}));
    }
};

} // namespace tst_antibioticpanels

using tst_antibioticpanels::TestAntibioticPanels;
// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header; without it the class would lack its meta-object code.
QV_TEST(TestAntibioticPanels)
#include "tst_antibioticpanels.moc"
