// The specimen sites and tab set-up as stored: the grid's save, the default
// number of antibiotics, and the tab rows the entry screen reads.
#include "MicroBatchFixture.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "microbatch/MicroSites.h"
#include "support/RefuseWrites.h"
#include <QTest>
#include <array>

using namespace qv;
using microbatchtest::addSite;
using microbatchtest::storedSites;

namespace tst_microsites {

// The sites as read, with rows added as the screen adds them (code, text, number).
CodeListGrid gridWith(const QList<std::array<QString, 3>>& added)
{
    // The stored sites are loaded first, so that the added rows stand below them and only the
    // additions count as changes.
    CodeListGrid g;
    g.load(LoadMicroSites());
    for (const auto& [code, text, number] : added) {
        // The entries of the list are const and add() wants variables of its own, hence the two
        // copies.
        QString c = code, t = text;
        g.add(c, t);
        // The number goes to the last row, so it relies on add() having just put the new row
        // there.
        g.setNumber(g.count() - 1, number);
    }
    return g;
}

class TestMicroSites : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // The grid holds SW, EAR and SW again in rows 1, 2 and 3. The upper SW gives way to the lower,
    // yet its place still counts: EAR is stored at 2 and SW at 3. A stored site is shown here as
    // code, text, number and place.
    void aCodeListedTwiceKeepsTheLowerRow()
    {
        addSite("SW", "Swab", 1, "2");
        SaveMicroSites(gridWith({{"EAR", "Ear", "3"}, {"SW", "Wound Swab", "4"}}));
        QCOMPARE(storedSites(), (QStringList{"EAR|Ear|3|2", "SW|Wound Swab|4|3"}));
        const auto loaded = LoadMicroSites();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[1].Text, QString("Wound Swab"));
        QCOMPARE(loaded[1].Number, QString("4"));
    }

    void aFailedSaveStoresNothing()
    {
        // The stored number 3 is changed to 1 in the grid before the save that fails. Finding 3 at
        // the end shows that the first row's update was undone along with the refused insert.
        addSite("EAR", "Ear", 1, "3");
        CodeListGrid g;
        g.load(LoadMicroSites());
        g.setNumber(0, "1");
        QString code = "NEW", text = "New Site";
        g.add(code, text);
        g.setNumber(1, "2");
        {
            // The second row fails after the first has been written.
            RefuseWrites refuse("Lists", "INSERT", "new.Code = 'NEW'");
            QVERIFY_THROWS_EXCEPTION(std::exception, SaveMicroSites(g));
        }
        QCOMPARE(storedSites(), (QStringList{"EAR|Ear|3|1"}));
    }

    // Each site is written over what was read: a change made at another
    // workstation to what the save writes refuses it, storing nothing.
    void theSaveWritesOnlyWhatChangedOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");
        // An empty text in the second column means nothing is done at the other workstation.
        const QString none;
        // The grid still holds the text Ear. A save that wrote every row back would undo the other
        // workstation's Ear swab, so its survival shows that the row was not written.
        QTest::newRow("nothing changed writes nothing")
            << "none" << "UPDATE Lists SET Text = 'Ear swab' WHERE Code = 'EAR'" << false
            << QStringList{"EAR|Ear swab|3|1", "SW|Swab|2|2"};
        QTest::newRow("a number changed")
            << "number" << none << false << QStringList{"EAR|Ear|3|1", "SW|Swab|4|2"};
        QTest::newRow("another site changed elsewhere is kept")
            << "number" << "UPDATE Lists SET Text = 'Ear swab' WHERE Code = 'EAR'" << false
            << QStringList{"EAR|Ear swab|3|1", "SW|Swab|4|2"};
        // The number was read as 2, typed as 4 and is 1 in the table by the time of the save. The
        // typed value may only replace the value that was read, so the save is refused and 1
        // stays.
        QTest::newRow("the same number changed elsewhere is refused")
            << "number" << "UPDATE Lists SET \"Default\" = '1' WHERE Code = 'SW'" << true
            << QStringList{"EAR|Ear|3|1", "SW|Swab|1|2"};
        QTest::newRow("the site deleted elsewhere is refused")
            << "number" << "DELETE FROM Lists WHERE Code = 'SW'" << true << QStringList{"EAR|Ear|3|1"};
        // Two sites are stored, so the new one takes place 3; the 2 before it is its number.
        QTest::newRow("a site added")
            << "add" << none << false << QStringList{"EAR|Ear|3|1", "NEW|New Site|2|3", "SW|Swab|2|2"};
        // Their row was inserted without a number, which is why the field between text and place
        // is empty. The refusal leaves it at its own place 7.
        QTest::newRow("a site added and stored elsewhere first is refused")
            << "add"
            << "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SI', 'NEW', 'Theirs', 7, 1)"
            << true << QStringList{"EAR|Ear|3|1", "NEW|Theirs||7", "SW|Swab|2|2"};
        // Moving SW up swaps places 1 and 2. Both rows are written, but only in their place, so
        // the text changed elsewhere for EAR is kept and refuses nothing.
        QTest::newRow("moved rows write only their places")
            << "move" << "UPDATE Lists SET Text = 'Ear swab' WHERE Code = 'EAR'" << false
            << QStringList{"EAR|Ear swab|3|2", "SW|Swab|2|1"};
    }
    void theSaveWritesOnlyWhatChangedOverWhatWasRead()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        addSite("EAR", "Ear", 1, "3");
        addSite("SW", "Swab", 2, "2");
        // The grid has to be read before the other connection writes: the test is about a save
        // whose read values have gone stale. Row 1 is SW, since rows are counted from 0.
        CodeListGrid g = gridWith({});
        if (edit == "number")
            g.setNumber(1, "4");
        else if (edit == "add")
            g = gridWith({{"NEW", "New Site", "2"}});
        else if (edit == "move")
            g.moveUp(1);
        // Checked before anything is written elsewhere, so it speaks for the user's edits alone.
        QCOMPARE(g.changed(), edit != "none");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere);
        bool refused = false;
        try {
            // Just the refusal for a changed row is caught. Another exception leaves the test and
            // fails it, so it can't pass for the expected refusal.
            SaveMicroSites(g);
        } catch (const db::ChangedElsewhere&) {
            refused = true;
        }
        // QTEST compares with the named column of the current data row, so the expected values
        // need no QFETCH.
        QTEST(refused, "refused");
        QTEST(storedSites(), "stored");
    }

    // After a refusal the grid takes the sites as stored now with the user's
    // changes on top: a second Save writes the typing knowingly and keeps
    // what the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QStringList>("stored"); // after the second Save
        // Both cells of SW changed elsewhere, but the user touched only the number: 4 replaces
        // their 1, and their text stays.
        QTest::newRow("a number typed over theirs; their text kept")
            << "number" << "UPDATE Lists SET \"Default\" = '1', Text = 'Wound Swab' WHERE Code = 'SW'"
            << QStringList{"EAR|Ear|3|1", "SW|Wound Swab|4|2"};
        // The row no longer exists, so the second save has to insert it whole, with the text and
        // place the grid still holds and the typed number 4.
        QTest::newRow("a site typed and deleted there is stored again")
            << "number" << "DELETE FROM Lists WHERE Code = 'SW'" << QStringList{"EAR|Ear|3|1", "SW|Swab|4|2"};
        // Their row is stored with InUse 0. Writing over it must also bring it into use, which the
        // count at the end of the test checks.
        QTest::newRow("a site added and stored there first is written over")
            << "add" << "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SI', 'NEW', 'Theirs', 7, 0)"
            << QStringList{"EAR|Ear|3|1", "NEW|New Site|2|3", "SW|Swab|2|2"};
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        addSite("EAR", "Ear", 1, "3");
        addSite("SW", "Swab", 2, "2");
        CodeListGrid g = edit == "add" ? gridWith({{"NEW", "New Site", "2"}}) : gridWith({});
        if (edit == "number")
            g.setNumber(1, "4");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, SaveMicroSites(g));
        // Without this step the grid would go on comparing with the values it first read, and the
        // second save would be refused for the same difference.
        g.retake(LoadMicroSites());
        // The typing must still count as a change after the stored rows have been taken over, or
        // it would be lost.
        QVERIFY(g.changed());
        SaveMicroSites(g);
        QTEST(storedSites(), "stored");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'SI' AND InUse <> 1").toInt(), 0);
    }

    void deleteRemovesOnlyTheSiteRowWhileItIsAsRead()
    {
        addSite("EAR", "Ear", 1);
        addSite("SW", "Swab", 2);
        // A set-up row with no tab ticked is still a row. It is stored under the site's text, Ear,
        // and has to outlive the deletion of the site itself.
        SaveMicroSetup("Ear", MicroTabs{});
        const QList<CodeListItem> read = LoadMicroSites();
        DeleteMicroSite(read[0]);
        QCOMPARE(storedSites(), (QStringList{"SW|Swab|3|2"}));
        QVERIFY(LoadMicroSetup("Ear").has_value());
        // Renamed at another workstation after it was read: not deleted.
        db::exec(0, "UPDATE Lists SET Text = 'Wound Swab' WHERE Code = 'SW'");
        // The item still says Swab while the table says Wound Swab, so the deletion is refused and
        // the row stays.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, DeleteMicroSite(read[1]));
        QCOMPARE(storedSites(), (QStringList{"SW|Wound Swab|3|2"}));
    }

    void theDefaultIsStoredWhenItsOptionRowIsMissing()
    {
        // Starting from 0 makes sure that the 2 found in memory comes from the call below.
        DEFAULTABS.setAll(0);
        QVERIFY(SetDefaultAntibiotics(2));
        QCOMPARE(int(DEFAULTABS), 2);
        // The fallback given is an empty text, so a 2 can only have come from a stored option.
        QCOMPARE(GetOptionSetting("DefaultABs", ""), QString("2"));
        LoadOptions();
        QCOMPARE(int(DEFAULTABS), 2);
    }

    void tabExistsForSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a blank site has no tab") << "" << 4 << false;
        QTest::newRow("a site without a row has no tab, not even C & S") << "Ear" << 4 << false;
        // Tabs are numbered from 1 and the array from 0: tab 1 is tabs[0] and tab 13 is tabs[12].
        // Tab 4 is tabs[3], which is left cleared.
        QTest::newRow("a ticked column") << "Urine" << 1 << true;
        QTest::newRow("the last ticked column") << "Urine" << 13 << true;
        QTest::newRow("a cleared column") << "Urine" << 4 << false;
        QTest::newRow("the site matched without regard to case") << "URINE" << 1 << true;
    }
    void tabExistsForSite()
    {
        MicroTabs tabs{};
        tabs[0] = true;
        tabs[12] = true;
        SaveMicroSetup("Urine", tabs);
        QFETCH(QString, site);
        QFETCH(int, tab);
        QTEST(TabExistsForSite(site, tab), "exists");
    }

    void aSecondSaveRewritesEveryColumn()
    {
        MicroTabs tabs{};
        tabs.fill(true);
        SaveMicroSetup("Swab", tabs);
        // All columns go from ticked to cleared except tabs[3]. Comparing the whole array below
        // shows that the second save writes cleared columns too, and the count of 1 that it reuses
        // the site's row.
        tabs.fill(false);
        tabs[3] = true;
        SaveMicroSetup("Swab", tabs);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM MicroSetup").toInt(), 1);
        QCOMPARE(LoadMicroSetup("Swab").value(), tabs);
    }
};

} // namespace tst_microsites

using tst_microsites::TestMicroSites;
QV_TEST(TestMicroSites)
#include "tst_microsites.moc"
