// The organism dictionary, the negative-result wordings and the microbiology
// code lists as stored.
#include "MicroBatchFixture.h"
#include "microbatch/MicroGridRows.h"
#include "microbatch/Organisms.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace qv;
using microbatchtest::addListRow;
using microbatchtest::addOrganism;
using microbatchtest::addSite;
using microbatchtest::storedList;
using microbatchtest::storedOrganisms;

namespace tst_organisms {

// Builds an organism by position: code, name, short name, a field left empty, site, and a last
// field left empty. The fields are all filled with texts, so a change in their order in Organism
// would still compile and put values in the wrong place.
Organism organism(const QString& code, const QString& name, const QString& site = QString())
{
    return Organism{code, name, QString(), QString(), site, QString()};
}

class TestOrganisms : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // The groups and the sites are each added with the later place first, so the order they were
    // inserted in would fail the comparison. Generic heads the sites although no row for it is
    // stored.
    void groupsAndSitesComeInListOrder()
    {
        addListRow("OR", "B", "Gram Negative", 2);
        addListRow("OR", "A", "Gram Positive", 1);
        addSite("UR", "Urine", 2);
        addSite("EAR", "Ear", 1);
        QCOMPARE(OrganismGroups(), (QStringList{"Gram Positive", "Gram Negative"}));
        QCOMPARE(OrganismSites(), (QStringList{"Generic", "Ear", "Urine"}));
    }

    // A row is known by its group and name, not by its code or site. The appended organism has
    // another code and site than the one taken off, yet the group ends with one row, and its place
    // 5 has become 2. The same name in group GN is left alone.
    void aNameAlreadyInTheGroupUpdatesThatRowAtAnySite()
    {
        addOrganism("GP", "SA", "Staph aureus", "Urine", 5, "S. aur");
        addOrganism("GN", "SA", "Staph aureus", "Ear", 1);
        OrganismGrid g;
        g.load("GP", ReadOrganisms("GP"));
        g.remove(0);
        Organism o = organism("SA2", "Staph aureus", "Ear");
        o.ShortName = "S.A.";
        g.append(o);
        SaveOrganismEdits(g);
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA2|Staph aureus|S.A.|Ear|2"});
        QCOMPARE(storedOrganisms("GN"), QStringList{"SA|Staph aureus||Ear|1"});
    }

    void blankRowsKeepTheirPlaceAndEmptySitesAreGeneric()
    {
        OrganismGrid g;
        g.load("GP", ReadOrganisms("GP"));
        // A group with nothing stored still loads as one blank row. That row is not stored, but it
        // holds place 1, so the two organisms appended below it are stored at 2 and 3.
        QCOMPARE(g.count(), 1);
        // No site is given, and the stored row says Generic.
        g.append(organism("EC", "E. coli"));
        g.append(organism("KL", "Klebsiella", "Urine"));
        SaveOrganismEdits(g);
        QCOMPARE(storedOrganisms("GP"), (QStringList{"EC|E. coli||Generic|2", "KL|Klebsiella||Urine|3"}));
    }

    void organismsNoLongerListedLeaveTheGroup()
    {
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1);
        addOrganism("GP", "EC", "E. coli", "Generic", 2);
        addOrganism("GN", "EC", "E. coli", "Generic", 1);
        OrganismGrid g;
        g.load("GP", ReadOrganisms("GP"));
        // Row 1 is E. coli, which is also stored in group GN under the same code and name. Saving
        // GP must delete it from GP alone.
        g.remove(1);
        SaveOrganismEdits(g);
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA|Staph aureus||Generic|1"});
        QCOMPARE(storedOrganisms("GN").size(), 1);
    }

    void aFailedSaveStoresNothing()
    {
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1);
        OrganismGrid g;
        g.load("GP", ReadOrganisms("GP"));
        // Klebsiella comes before the refused E. coli in the grid, so the save has an insert to
        // undo when the second one fails.
        g.append(organism("KL", "Klebsiella"));
        g.append(organism("EC", "E. coli"));
        {
            RefuseWrites refuse("Organisms", "INSERT", "new.Code = 'EC'");
            QVERIFY_THROWS_EXCEPTION(std::exception, SaveOrganismEdits(g));
        }
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA|Staph aureus||Generic|1"});
    }

    // What a save of the group writes: only the rows changed, each only its
    // changed columns over what was read; a change another workstation made
    // to anything the save writes (or deletes) refuses it, storing nothing.
    void theSaveWritesOnlyWhatChangedOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");
        const QString none;
        // The stored rows as the comparison shows them: code, name, short name, site and place.
        // They are listed alphabetically and not by place, so the place shows only in the last
        // field.
        const QString ec = "EC|E. coli||Generic|2", kl = "KL|Klebsiella||Urine|3", sa = "SA|Staph aureus|S. aur|Generic|1";
        QTest::newRow("nothing changed writes nothing")
            << "none" << "UPDATE Organisms SET ShortName = 'K.' WHERE Name = 'Klebsiella'" << false
            << QStringList{ec, "KL|Klebsiella|K.|Urine|3", sa};
        QTest::newRow("a short name edited") << "short name" << none << false
                                             << QStringList{ec, kl, "SA|Staph aureus|S.A.|Generic|1"};
        QTest::newRow("another row changed elsewhere is kept")
            << "short name" << "UPDATE Organisms SET ShortName = 'K.' WHERE Name = 'Klebsiella'" << false
            << QStringList{ec, "KL|Klebsiella|K.|Urine|3", "SA|Staph aureus|S.A.|Generic|1"};
        // The comparison is made column by column. The save writes the short name alone, so a code
        // changed elsewhere in the same row neither refuses it nor is put back to SA.
        QTest::newRow("another column of the row changed elsewhere is kept")
            << "short name" << "UPDATE Organisms SET Code = 'SAU' WHERE Name = 'Staph aureus'" << false
            << QStringList{ec, kl, "SAU|Staph aureus|S.A.|Generic|1"};
        // The column the user typed in no longer holds the S. aur that was read, so the save is
        // refused and their Staph stays.
        QTest::newRow("the same column changed elsewhere is refused")
            << "short name" << "UPDATE Organisms SET ShortName = 'Staph' WHERE Name = 'Staph aureus'" << true
            << QStringList{ec, kl, "SA|Staph aureus|Staph|Generic|1"};
        QTest::newRow("the row deleted elsewhere is refused")
            << "short name" << "DELETE FROM Organisms WHERE Name = 'Staph aureus'" << true << QStringList{ec, kl};
        // Klebsiella keeps place 3 after E. coli at 2 is gone: the gap is not closed, and the rows
        // left are not written.
        QTest::newRow("a row taken off is deleted") << "remove" << none << false << QStringList{kl, sa};
        // A deletion takes the whole row away, so a change elsewhere to a column the user never
        // touched is enough to refuse it.
        QTest::newRow("a row taken off and changed elsewhere is refused")
            << "remove" << "UPDATE Organisms SET ShortName = 'E.' WHERE Name = 'E. coli'" << true
            << QStringList{"EC|E. coli|E.|Generic|2", kl, sa};
        // Klebsiella goes from 3 to 2 and E. coli from 2 to 3. Staph aureus does not move, so its
        // short name changed elsewhere is kept.
        QTest::newRow("moved rows write only their places")
            << "move" << "UPDATE Organisms SET ShortName = 'S' WHERE Name = 'Staph aureus'" << false
            << QStringList{"EC|E. coli||Generic|3", "KL|Klebsiella||Urine|2", "SA|Staph aureus|S|Generic|1"};
        // Sorting changes the order shown, not the places. Place 7, given elsewhere, would be
        // overwritten if the sorted order were saved.
        QTest::newRow("a heading sort is only a view")
            << "sort" << "UPDATE Organisms SET ListOrder = 7 WHERE Name = 'Klebsiella'" << false
            << QStringList{ec, "KL|Klebsiella||Urine|7", sa};
        QTest::newRow("an organism added goes below the stored rows")
            << "add" << none << false << QStringList{ec, kl, "PA|Pseudomonas||Urine|4", sa};
        // Their row has another code and another site than the one added here. The shared name
        // within the group is enough for the two to clash.
        QTest::newRow("an organism added and stored elsewhere first is refused")
            << "add"
            << "INSERT INTO Organisms (GroupName, Code, Name, Site, ListOrder) VALUES ('GP', 'PS', 'Pseudomonas', 'Ear', 9)"
            << true << QStringList{ec, kl, "PS|Pseudomonas||Ear|9", sa};
        // E. coli is still listed in row 2 when it is added again in row 4. One row is stored,
        // with the lower row's values and its place 4.
        QTest::newRow("a name added again writes over its row")
            << "add again" << none << false << QStringList{"EC2|E. coli|E.c.|Urine|4", kl, sa};
        // Blanks round the name and its case are ignored when the stored row is looked for. The
        // name keeps its stored spelling, E. coli, while code, short name, site and place come
        // from the added row.
        QTest::newRow("a name added again in another case and with blanks writes over its row")
            << "add again, other case" << none << false << QStringList{"EC2|E. coli|E.c.|Urine|4", kl, sa};
        // The two added rows stand at 4 and 5 and differ in the case of the name. The lower one is
        // stored as typed, at 5: the dropped row still uses up its place.
        QTest::newRow("a name added twice is one row, the lower one's")
            << "add twice" << none << false << QStringList{ec, kl, "PS|pseudomonas||Ear|5", sa};
    }
    void theSaveWritesOnlyWhatChangedOverWhatWasRead()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1, "S. aur");
        addOrganism("GP", "EC", "E. coli", "Generic", 2);
        addOrganism("GP", "KL", "Klebsiella", "Urine", 3);
        OrganismGrid g;
        // Read before the other connection writes, so the grid holds values that may be out of
        // date when it is saved.
        g.load("GP", ReadOrganisms("GP"));
        if (edit == "short name")
            g.setCell(0, OrganismGrid::ShortName, "S.A.");
        else if (edit == "remove")
            g.remove(1);
        else if (edit == "move")
            g.moveUp(2);
        else if (edit == "sort")
            g.sortBy(OrganismGrid::Name);
        else if (edit == "add")
            g.append(organism("PA", "Pseudomonas", "Urine"));
        else if (edit == "add again")
            g.append(Organism{"EC2", "E. coli", "E.c.", "", "Urine", ""});
        else if (edit == "add again, other case")
            g.append(Organism{"EC2", " e. COLI ", "E.c.", "", "Urine", ""});
        else if (edit == "add twice") {
            g.append(organism("PA", "Pseudomonas", "Urine"));
            g.append(organism("PS", "pseudomonas", "Ear"));
        }
        // A sort is left out beside "none" because the grid must not report it as a change.
        QCOMPARE(g.changed(), edit != "none" && edit != "sort");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere);
        bool refused = false;
        try {
            SaveOrganismEdits(g);
        } catch (const db::ChangedElsewhere&) {
            refused = true;
        }
        QTEST(refused, "refused");
        QTEST(storedOrganisms("GP"), "stored");
    }

    // After a refusal the grid takes the group as stored now with the user's
    // changes on top: a second Save writes the typing knowingly and keeps
    // what the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QStringList>("stored"); // after the second Save
        const QString ec = "EC|E. coli||Generic|2", kl = "KL|Klebsiella||Urine|3";
        // The typed S.A. replaces their Staph. Their code SAU is kept, as nobody touched the code
        // here.
        QTest::newRow("a short name typed over theirs; their code kept")
            << "short name"
            << QStringList{"UPDATE Organisms SET ShortName = 'Staph', Code = 'SAU' WHERE Name = 'Staph aureus'"}
            << QStringList{ec, kl, "SAU|Staph aureus|S.A.|Generic|1"};
        // The row was first in the group, but when stored again it goes below the rows that
        // remain: they stand at 2 and 3, so it gets 4.
        QTest::newRow("a row typed and deleted there is stored again")
            << "short name" << QStringList{"DELETE FROM Organisms WHERE Name = 'Staph aureus'"}
            << QStringList{ec, kl, "SA|Staph aureus|S.A.|Generic|4"};
        // Unlike a code changed elsewhere, their site is not kept: the Generic that was read is
        // written back over Blood. What matters most is the single row, as the name must not be
        // stored a second time under the other site.
        QTest::newRow("a row typed whose site was changed there is written over that row, one row")
            << "short name" << QStringList{"UPDATE Organisms SET Site = 'Blood' WHERE Name = 'Staph aureus'"}
            << QStringList{ec, kl, "SA|Staph aureus|S.A.|Generic|1"};
        // The first statement brings about the refusal, by changing the short name the user also
        // typed. Klebsiella was untouched here, so the second save must not insert it again.
        QTest::newRow("an untouched row deleted there stays deleted")
            << "short name"
            << QStringList{"UPDATE Organisms SET ShortName = 'Staph' WHERE Name = 'Staph aureus'",
                           "DELETE FROM Organisms WHERE Name = 'Klebsiella'"}
            << QStringList{ec, "SA|Staph aureus|S.A.|Generic|1"};
        // The row stays taken off when the stored rows are taken over. The second save then
        // deletes it as it now stands, with their short name E.
        QTest::newRow("a row taken off and changed there is deleted")
            << "remove" << QStringList{"UPDATE Organisms SET ShortName = 'E.' WHERE Name = 'E. coli'"}
            << QStringList{kl, "SA|Staph aureus|S. aur|Generic|1"};
        // The added organism is matched to their row by name. Code, site and place all become the
        // user's: PA for PS, Urine for Ear, 4 for 9.
        QTest::newRow("an organism added and stored there first is written over")
            << "add"
            << QStringList{"INSERT INTO Organisms (GroupName, Code, Name, Site, ListOrder) "
                           "VALUES ('GP', 'PS', 'Pseudomonas', 'Ear', 9)"}
            << QStringList{ec, kl, "PA|Pseudomonas||Urine|4", "SA|Staph aureus|S. aur|Generic|1"};
        // Klebsiella was read at place 3 and is at 8 by the time of the save, so the move is
        // refused first. The second save then writes the user's order, Klebsiella at 2 and E. coli
        // at 3.
        QTest::newRow("the user's order over theirs; their short name kept")
            << "move"
            << QStringList{"UPDATE Organisms SET ListOrder = 8 WHERE Name = 'Klebsiella'",
                           "UPDATE Organisms SET ShortName = 'S' WHERE Name = 'Staph aureus'"}
            << QStringList{"EC|E. coli||Generic|3", "KL|Klebsiella||Urine|2", "SA|Staph aureus|S|Generic|1"};
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, elsewhere);
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1, "S. aur");
        addOrganism("GP", "EC", "E. coli", "Generic", 2);
        addOrganism("GP", "KL", "Klebsiella", "Urine", 3);
        OrganismGrid g;
        g.load("GP", ReadOrganisms("GP"));
        if (edit == "short name")
            g.setCell(0, OrganismGrid::ShortName, "S.A.");
        else if (edit == "remove")
            g.remove(1);
        else if (edit == "move")
            g.moveUp(2);
        else if (edit == "add")
            g.append(organism("PA", "Pseudomonas", "Urine"));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        for (const QString& sql : elsewhere)
            db::exec(other, sql);
        // The refused save must leave the edits in the grid, since the next step puts them on top
        // of the rows stored now.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, SaveOrganismEdits(g));
        g.retake(ReadOrganisms("GP"));
        QVERIFY(g.changed());
        SaveOrganismEdits(g);
        QTEST(storedOrganisms("GP"), "stored");
    }

    void aCodeAddedAgainAtTheSiteReplacesItsWordingAtTheEnd()
    {
        addOrganism(NegativeResultsGroup, "NG", "No growth", "Urine", 1);
        addOrganism(NegativeResultsGroup, "NS", "No significant growth", "Urine", 2);
        addOrganism(NegativeResultsGroup, "NG", "No growth", "Ear", 1);
        // The code is matched without its blanks and without regard to case, so " ng " finds NG at
        // Urine. The wording is stored trimmed.
        QVERIFY(AddNegativeResult("Urine", " ng ", " No growth after 48 hours "));
        QCOMPARE(LoadNegativeResults("Urine"),
                 (QList<NegativeResult>{{"NS", "No significant growth"}, {"NG", "No growth after 48 hours"}}));
        // The replaced wording gets place 999, which puts it behind No significant growth at 2.
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Site = 'Urine' AND Code = 'NG'").toInt(), 999);
        QCOMPARE(LoadNegativeResults("Ear"), (QList<NegativeResult>{{"NG", "No growth"}}));
        // A code or a wording of nothing but blanks is turned down with false. The list of texts
        // below shows that neither call stored anything.
        QVERIFY(!AddNegativeResult("Urine", "  ", "Text"));
        QVERIFY(!AddNegativeResult("Urine", "X", "  "));
        // The texts of all sites come together in alphabetical order. No growth is there because
        // Ear still has it; at Urine it has been replaced.
        QCOMPARE(NegativeResultTexts(),
                 (QStringList{"No growth", "No growth after 48 hours", "No significant growth"}));
    }

    void theOrderAndTheDeleteTouchOnlyTheSite()
    {
        addOrganism(NegativeResultsGroup, "A", "Alpha", "Urine", 1);
        addOrganism(NegativeResultsGroup, "B", "Beta", "Urine", 2);
        // The same code and wording as at Urine, with a place of its own. Neither the new order
        // nor the deletion may reach it, so it must still be at 7 and still be there at the end.
        addOrganism(NegativeResultsGroup, "A", "Alpha", "Ear", 7);
        // The order is given by the wordings and not by the codes.
        SaveNegativeResultOrder("Urine", {"Beta", "Alpha"});
        QCOMPARE(LoadNegativeResults("Urine"), (QList<NegativeResult>{{"B", "Beta"}, {"A", "Alpha"}}));
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Site = 'Ear'").toInt(), 7);
        DeleteNegativeResult("Urine", "A", "Alpha");
        QCOMPARE(LoadNegativeResults("Urine"), (QList<NegativeResult>{{"B", "Beta"}}));
        QCOMPARE(LoadNegativeResults("Ear").size(), 1);
    }

    void theAddFrameCaptionDropsTheLastLetter_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("caption");
        QTest::newRow("organism groups") << 1 << "Add New Organism Group";
        QTest::newRow("ovae loses its e") << 2 << "Add New Ova";
        QTest::newRow("crystals") << 6 << "Add New Crystal";
        // The caption is the list's name less its last character, whatever that is, so a name that
        // is no plain plural loses a letter too. The expected text records just that.
        QTest::newRow("miscellaneous loses its s") << 7 << "Add New Miscellaneou";
        QTest::newRow("qualifiers") << 8 << "Add New Qualifier";
    }
    void theAddFrameCaptionDropsTheLastLetter()
    {
        QFETCH(int, option);
        QTEST(MicroListAddCaption(option), "caption");
    }

    void aCodeListedTwiceIsWrittenOnceWithTheLaterRow()
    {
        // UA starts out of use, with 0 as the last value, and ends in use: the stored rows below
        // show code, text, place and whether the row is in use.
        addListRow("CR", "UA", "Uric acid", 1, 0);
        addListRow("CR", "CO", "Calcium oxalate", 2);
        CodeListGrid g;
        g.load(LoadCodeList("CR"));
        QString code = "UA", text = "Uric Acid Crystals";
        // A code already listed is accepted by add(). The two rows are settled only by the save,
        // where the lower one wins and keeps place 3.
        QVERIFY(g.add(code, text));
        SaveCodeList("CR", g);
        QCOMPARE(storedList("CR"), (QStringList{"CO|Calcium oxalate|2|1", "UA|Uric Acid Crystals|3|1"}));
    }

    void gridRowsSortDescendingFirstAndNumbersAsNumbers()
    {
        MicroGridRows rows(2);
        rows.load({{"9", "b"}, {"10", "a"}, {"X", "c"}});
        rows.sortBy(0);
        QCOMPARE(rows.cell(0, 0), QString("X"));
        // The direction turns with each sort, even on another column. The first sort was
        // descending, with X on top; this one is ascending, so a comes before b and c.
        rows.sortBy(1);
        QCOMPARE(rows.cell(0, 1), QString("a"));
        rows.load({{"9", "b"}, {"10", "a"}});
        rows.sortBy(0);
        // Descending again, and compared as numbers: as texts, 9 would come before 10.
        QCOMPARE(rows.cell(0, 0), QString("10"));
        // Sorting is no edit, so nothing needs saving after it.
        QVERIFY(!rows.changed());
    }
};

} // namespace tst_organisms

using tst_organisms::TestOrganisms;
QV_TEST(TestOrganisms)
#include "tst_organisms.moc"
