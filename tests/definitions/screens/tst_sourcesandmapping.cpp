// Source sets dragged together, the analysers' test codes typed and saved,
// and the reagent screens that store nothing.
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "definitions/screens/StockScreens.h"
#include "definitions/screens/frmSetSources.h"
#include "definitions/screens/frmTestCodeMapping.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace {

// Stores one member of one source set. A set has no row of its own here, so a set of two members
// is two calls with the same name and kind. Calls that leave out the order share ListOrder 1.
void panel(const QString& kind, const QString& name, const QString& content, int order = 1)
{
    db::insert(qvtest::conn(), "SourcePanels",
               {{"SourcePanelName", name}, {"SourcePanelType", kind}, {"Content", content}, {"ListOrder", order}});
}

// Flattens the tree to one string for each top node, "set:member,member", in the order shown, so
// one comparison checks sets, members and order. A set without members ends in its colon, as "New
// Panel1:". Nodes below the second level are not read.
QStringList treeText(const QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* set = t->topLevelItem(i);
        QStringList members;
        for (int j = 0; j < set->childCount(); ++j)
            members << set->child(j)->text(0);
        out << set->text(0) + ":" + members.join(',');
    }
    return out;
}

// Joins the cells of a row with '/', so one comparison checks both the values and the number of
// rows. A null cell becomes an empty string: a mapping without a time reads "K/k1/Potassium/". The
// order is the query's own, so a query for differing rows needs an ORDER BY.
QStringList rowsOf(const QString& sql)
{
    QStringList out;
    for (const db::Row& r : db::rows(qvtest::conn(), sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r[i].toString();
        out << cells.join('/');
    }
    return out;
}

namespace tst_sourcesandmapping {
// Defines one biochemistry test in use. Calling it twice with one code and two long names is how
// the tests below get a code shown on two lines of the mapping grid.
void bio(const QString& code, const QString& longName, const QString& shortName)
{
    db::insert(qvtest::conn(), "BioTestDefinitions",
               {{"Code", code}, {"LongName", longName}, {"ShortName", shortName}, {"InUse", 1}});
}

// Reads one grid column from row 1, since row 0 holds the headings. Entry i of the list is
// therefore grid row i + 1, which is why callers add 1 to indexOf().
QStringList column(const FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Presses Escape on a screen with `answer` ready for its question; checks
// whether "Cancel without Saving?" was asked and whether the screen closed.
void escapeAnswering(QWidget* f, int answer, bool asked, bool left)
{
    // Boxes shown earlier must be forgotten first, or they would count as the question. The answer
    // has to be queued before the key is pressed, because the box is raised and answered inside
    // keyClick().
    BoxHook::reset();
    BoxHook::setRecording(true);
    BoxHook::push(answer);
    QTest::keyClick(f, Qt::Key_Escape);
    // A failed QCOMPARE returns from this helper alone and the calling test runs on. A caller with
    // further checks has to look at QTest::currentTestFailed() itself.
    QCOMPARE(!BoxHook::shown().isEmpty(), asked);
    if (asked)
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
    QCOMPARE(!f->isVisible(), left);
}
} // namespace tst_sourcesandmapping

// Opens the mapping screen for "BIO", the Department the tests give their mapping rows. With an
// analyser named, it sets the combo and then calls the click handler itself, which is what loads
// that analyser's lines. An empty name leaves the screen as it opens.
std::unique_ptr<frmTestCodeMapping> openMapping(const QString& analyser)
{
    auto f = openScreen<frmTestCodeMapping>([](frmTestCodeMapping& s) { s.Discipline = "BIO"; });
    if (!analyser.isEmpty()) {
        f->cmbAnalyser->setCurrentText(analyser);
        f->cmbAnalyser_Click();
    }
    return f;
}

// Types a code into a line's fourth cell as a user does: click, type, Enter.
void typeCode(frmTestCodeMapping& f, int row, const QString& code)
{
    f.g->clickCell(row, 3);
    // The cell's present code is selected so that typing replaces it instead of adding to it. An
    // empty code needs the Delete key, as keyClicks() with an empty string sends nothing and the
    // old code would stay.
    f.txtText->selectAll();
    if (code.isEmpty())
        QTest::keyClick(f.txtText, Qt::Key_Delete);
    else
        QTest::keyClicks(f.txtText, code);
    QTest::keyClick(f.txtText, Qt::Key_Return);
}

} // namespace

// Drives the real screens against the test database and then reads the tables back with SQL, so a
// test sees what was stored and not just what is displayed. Questions are answered through
// BoxHook, whose answers must be queued before the action that asks. The slots ending in _data
// supply the rows for the slot of the same name.
class TestSourcesAndMapping : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and again before each data row, so no row sees what an
    // earlier one stored or any box it left behind.
    void init()
    {
        qvtest::clean();
        BoxHook::reset();
        // The site's name has to match the "HO" row added next: that row gives it the code P, and
        // P is the HospitalCode of the wards and GPs that count as this site's own.
        HospName[0] = "Pellbrook";
        addRow("HO", "P", "Pellbrook", 1);
        addRow("BioAnalysers", "A", "Alpha", 1);
        addRow("BioAnalysers", "B", "Beta", 2);
    }
    // Runs after a failed test too, so a clock stopped by one test cannot stay stopped for the
    // next.
    void cleanup() { Clock::setManual(false); }

    void sourceListIsTheSitesOwn()
    {
        // This ward carries three cases at once: it is stored before Ward A but must be listed
        // after it, its trailing space must go, and it must be listed although InUse is 0.
        db::insert(qvtest::conn(), "Wards", {{"Code", "W2"}, {"Text", "Ward B "}, {"HospitalCode", "P"}, {"InUse", 0}});
        db::insert(qvtest::conn(), "Wards", {{"Code", "W1"}, {"Text", "Ward A"}, {"HospitalCode", "P"}, {"InUse", 1}});
        // Belongs to hospital X, so the list must hold two wards and not three.
        db::insert(qvtest::conn(), "Wards", {{"Code", "W9"}, {"Text", "Elsewhere"}, {"HospitalCode", "X"}, {"InUse", 1}});
        db::insert(qvtest::conn(), "GPs", {{"Code", "G1"}, {"Text", "Dr Two"}, {"HospitalCode", "P"}, {"ListOrder", 2}});
        db::insert(qvtest::conn(), "GPs", {{"Code", "G2"}, {"Text", "Dr One"}, {"HospitalCode", "P"}, {"ListOrder", 3}});
        auto f = openScreen<frmSetSources>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Set Sources"));
        QCOMPARE(f->lstSource->count(), 2);
        QCOMPARE(f->lstSource->item(0)->text(), QString("Ward A"));
        QCOMPARE(f->lstSource->item(1)->text(), QString("Ward B"));
        // Switching the type refills the same list with GPs. Dr Two has ListOrder 2 and Dr One has
        // 3, so Dr Two comes first although the alphabet would put it second.
        f->optType[2]->click();
        QCOMPARE(f->lstSource->item(0)->text(), QString("Dr Two"));
    }

    void droppedNamesAreStoredAtOnce()
    {
        panel("W", "North", "Ward A");
        // A set of another type with the same name. It must not appear among the ward sets, and it
        // must outlive the removal of the ward set at the end.
        panel("C", "North", "Dr X");
        auto f = openScreen<frmSetSources>();
        QCOMPARE(treeText(f->Tree), QStringList{"North:Ward A"});
        QTreeWidgetItem* north = f->Tree->topLevelItem(0);
        // A set read from the table has a key starting "key", while one made on the screen and not
        // yet stored has "newkey", as the next test shows.
        QCOMPARE(frmSetSources::keyOf(north), QString("key0"));
        // The same name is dropped twice on purpose. Nothing turns the second drop away: the tree
        // shows Ward B twice and the table holds two rows, both with ListOrder 999.
        f->dropName(north, "Ward B");
        f->dropName(north, "Ward B");
        QCOMPARE(treeText(f->Tree), QStringList{"North:Ward A,Ward B,Ward B"});
        QCOMPARE(rowsOf("SELECT Content, ListOrder FROM SourcePanels WHERE SourcePanelType = 'W' AND Content = 'Ward B'"),
                 (QStringList{"Ward B/999", "Ward B/999"}));
        // A drop on a member stores nothing.
        f->dropName(north->child(0), "Ward C");
        // Four rows are the two panels stored at the start and the two drops of Ward B. A fifth
        // would mean that the drop on a member was stored.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM SourcePanels").toInt(), 4);

        // Removing the member listed twice deletes both rows.
        f->Tree->setCurrentItem(f->Tree->topLevelItem(0)->child(1));
        // The selected node decides which button can be used: a member enables the removal of an
        // item and leaves the removal of a panel disabled.
        QVERIFY(f->cmdRemoveItem->isEnabled() && !f->cmdRemovePanel->isEnabled());
        f->cmdRemoveItem->click();
        QCOMPARE(treeText(f->Tree), QStringList{"North:Ward A"});
        // The set is looked up in the tree again and not reached through north, so the test does
        // not depend on the old node outliving the removal before it.
        f->Tree->setCurrentItem(f->Tree->topLevelItem(0));
        f->cmdRemovePanel->click();
        QVERIFY(treeText(f->Tree).isEmpty());
        // The GP-side row of type C is still there, which shows that removing a panel goes by type
        // as well as by name.
        QCOMPARE(rowsOf("SELECT SourcePanelType FROM SourcePanels"), QStringList{"C"});
    }

    void newPanelsLiveUntilStoredOrRefilled()
    {
        auto f = openScreen<frmSetSources>();
        // Adding a panel makes a numbered node in the tree and no row in the table. The second one
        // is "New Panel2" with the key "newkey2".
        f->cmdAddPanel->click();
        f->cmdAddPanel->click();
        QCOMPARE(treeText(f->Tree), (QStringList{"New Panel1:", "New Panel2:"}));
        QCOMPARE(frmSetSources::keyOf(f->Tree->topLevelItem(1)), QString("newkey2"));
        // This first member is what gives New Panel2 a row. New Panel1 gets none.
        f->dropName(f->Tree->topLevelItem(1), "Ward A");
        // Going to another type and back fills the tree again from the table. New Panel1 was never
        // stored and is gone, while New Panel2 comes back with its member.
        f->optType[1]->click();
        f->optType[0]->click();
        QCOMPARE(treeText(f->Tree), QStringList{"New Panel2:Ward A"});
    }

    // Every stored set shows as a set, whatever other nodes are called: the
    // statistics count it all the same.
    void everyStoredSetIsShown_data()
    {
        QTest::addColumn<QStringList>("stored"); // set/member, in list order
        QTest::addColumn<QStringList>("tree");
        // Here "Ward 3" is a member of the first set and the name of the second. A search for the
        // set by text over all nodes could find the member and hang Ward 4 in the wrong place.
        QTest::newRow("a set named like another set's member")
            << QStringList{"Medical/Ward 3", "Ward 3/Ward 4"} << QStringList{"Medical:Ward 3", "Ward 3:Ward 4"};
        QTest::newRow("a set named like its own member")
            << QStringList{"Ward 5/Ward 5", "Surgical/Ward 6"} << QStringList{"Ward 5:Ward 5", "Surgical:Ward 6"};
        // Names that differ in case alone are one set. It is shown in the spelling that comes
        // first in list order, so "MEDICAL/Ward 4" joins "Medical".
        QTest::newRow("one set stored in two cases")
            << QStringList{"Medical/Ward 3", "MEDICAL/Ward 4"} << QStringList{"Medical:Ward 3,Ward 4"};
    }
    void everyStoredSetIsShown()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, tree);
        int order = 0;
        // "Medical/Ward 3" is split at the first slash into set and member. The rows get ListOrder
        // 1, 2 and so on, so the expected tree can rely on their order.
        for (const QString& row : stored)
            panel("W", row.section('/', 0, 0), row.section('/', 1), ++order);
        auto f = openScreen<frmSetSources>();
        QCOMPARE(treeText(f->Tree), tree);
    }

    void renamingASetMovesItsRowsAndAMemberStays()
    {
        panel("W", "North", "Ward A", 1);
        panel("W", "South", "Ward B", 2);
        panel("G", "North", "Dr X", 1);
        auto f = openScreen<frmSetSources>();
        // Changing the label is all it takes to store a new name, with no button to press. South
        // takes the name of a set that exists already, so the ward rows of both end up under
        // North.
        f->Tree->topLevelItem(1)->setText(0, "North");
        QCOMPARE(rowsOf("SELECT SourcePanelName FROM SourcePanels WHERE SourcePanelType = 'W' ORDER BY Content"),
                 (QStringList{"North", "North"}));
        QCOMPARE(rowsOf("SELECT SourcePanelName FROM SourcePanels WHERE SourcePanelType = 'G'"), QStringList{"North"});
        // Until the tree is filled again it holds two nodes called North. Reading the rows anew
        // brings them together as one set with both wards.
        f->FillTree();
        QCOMPARE(treeText(f->Tree), QStringList{"North:Ward A,Ward B"});

        // A member's label goes back; an emptied set label too.
        const QStringList before = rowsOf("SELECT * FROM SourcePanels ORDER BY SourcePanelType, Content");
        // The text given to the member is the name of its own set, so a rename that took the
        // member for a set would show up here.
        f->Tree->topLevelItem(0)->child(0)->setText(0, "North");
        QCOMPARE(f->Tree->topLevelItem(0)->child(0)->text(0), QString("Ward A"));
        // A label of spaces counts as empty. The name read from the table is put back and no row
        // changes.
        f->Tree->topLevelItem(0)->setText(0, "  ");
        QCOMPARE(f->Tree->topLevelItem(0)->text(0), QString("North"));
        QCOMPARE(rowsOf("SELECT * FROM SourcePanels ORDER BY SourcePanelType, Content"), before);
    }

    // Renaming and removing write over the name as read: a set renamed or
    // removed at another workstation meanwhile is refused in one sentence,
    // nothing is written, and the sets are read again.
    void aSetChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("action"); // rename, remove, drop (a name on the set), remove member
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("tree");
        // Neither statement has a WHERE, which is enough because the test stores a single row,
        // North with Ward A.
        const QString renamed = "UPDATE SourcePanels SET SourcePanelName = 'East'";
        const QString removed = "DELETE FROM SourcePanels";
        // Four actions against two changes give eight data rows. What is expected depends on the
        // change alone, since a refused action must leave no trace of its own.
        for (const char* action : {"rename", "remove", "drop", "remove member"}) {
            QTest::addRow("%s on a set renamed elsewhere", action)
                << renamed << QString(action) << QStringList{"East/Ward A"} << QStringList{"East:Ward A"};
            QTest::addRow("%s on a set removed elsewhere", action)
                << removed << QString(action) << QStringList{} << QStringList{};
        }
    }
    void aSetChangedElsewhereIsRefused()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, action);
        panel("W", "North", "Ward A");
        auto f = openScreen<frmSetSources>();
        // This has to come after the screen was opened: the screen still holds the name North
        // while the table already says East or nothing.
        db::exec(qvtest::conn(), elsewhere);
        BoxHook::setRecording(true);
        QTreeWidgetItem* north = f->Tree->topLevelItem(0);
        if (action == "rename") {
            north->setText(0, "South");
            // Lets queued events run before the tree is compared. The rename is the one action
            // here that starts from editing a node's own label; the others are checked at once.
            QCoreApplication::processEvents();
        } else if (action == "remove") {
            f->Tree->setCurrentItem(north);
            f->cmdRemovePanel->click();
        } else if (action == "drop") {
            f->dropName(north, "Ward B");
        } else {
            f->Tree->setCurrentItem(north->child(0));
            f->cmdRemoveItem->click();
        }
        // Comparing the whole list of texts shows that one box came up and no second one. It names
        // the set North, as it was read, even when the user had just typed South.
        QCOMPARE(BoxHook::texts(), QStringList{ChangedElsewhereText("source set North", {}, {})});
        QTEST(rowsOf("SELECT SourcePanelName, Content FROM SourcePanels"), "rows");
        QTEST(treeText(f->Tree), "tree");
        // A refusal is an expected outcome, so it must not be recorded as an error.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void mappingTableIsMadeForAnOlderDatabase()
    {
        // A scratch database is used because the test drops a table that other tests need.
        const db::SiteConfig scratch = qvtest::createScratch("mapping_older");
        {
            // The swap makes the scratch database the working site as long as this block lasts. It
            // has to end before the database is dropped below.
            qvtest::WorkingSiteSwap swap(scratch);
            QVERIFY(swap.ok());
            // An older database: every table but the mapping.
            db::schema::createMissing(db::Cnxn(0));
            db::exec(db::Cnxn(0), "DROP TABLE AnalyserTestCodeMapping");
            QVERIFY(!db::tableExists(db::Cnxn(0), "AnalyserTestCodeMapping"));
            {
                // The inner block destroys the screen before the table is looked for. Opening it a
                // second time then checks that an existing table is kept and that no error is
                // logged.
                auto f = openMapping(QString());
                QCOMPARE(f->windowTitle(), QString("Quorvane --- BIO Test Code Mapping"));
            }
            QVERIFY(db::tableExists(db::Cnxn(0), "AnalyserTestCodeMapping"));
            { auto again = openMapping(QString()); }
            QVERIFY(db::tableExists(db::Cnxn(0), "AnalyserTestCodeMapping"));
            QCOMPARE(db::scalar(db::Cnxn(0), "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        }
        qvtest::dropScratch(scratch);
    }

    void codesAreTypedAndSavedPerAnalyser()
    {
        tst_sourcesandmapping::bio("NA", "Sodium", "Na");
        tst_sourcesandmapping::bio("NA", "Sodium (serum)", "Na");
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        db::insert(qvtest::conn(), "AnalyserTestCodeMapping",
                   {{"AnalyserName", "Alpha"}, {"QuorvaneTestCode", "K"}, {"Department", "BIO"},
                    {"EquipmentAnalyserCode", "k1"}, {"TestName", "Potassium"}});
        // The clock is stopped so that the stored DateTimeOfRecord can be compared exactly.
        Clock::setManual(true);
        Clock::setNow(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        auto f = openMapping("Alpha");
        QCOMPARE(f->g->textMatrix(0, 3), QString("Alpha Code"));
        // Only the lines typed into are written and stamped: another
        // workstation's change to a line left as read stays.
        // Unmapped tests first; a code with two long names twice.
        QCOMPARE(tst_sourcesandmapping::column(f->g, 0), (QStringList{"NA", "NA", "K"}));
        QVERIFY(f->cmdSave->isHidden());
        // Both lines belong to the one code NA, which has one row in the table. Typing n1 and then
        // n2 stores n2 with the long name of the second line.
        typeCode(*f, 1, "n1");
        typeCode(*f, 2, "n2");
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        // The last cell of K is empty because its row was inserted without a time and its line was
        // not typed into. A save that wrote all lines would have stamped it.
        QCOMPARE(rowsOf("SELECT QuorvaneTestCode, EquipmentAnalyserCode, TestName, DateTimeOfRecord FROM AnalyserTestCodeMapping "
                        "ORDER BY QuorvaneTestCode"),
                 (QStringList{"K/k1/Potassium/", "NA/n2/Sodium (serum)/2026-05-01 10:00:00"}));

        // Clearing a code deletes its row.
        const int k = tst_sourcesandmapping::column(f->g, 0).indexOf("K") + 1;
        typeCode(*f, k, "");
        f->cmdSave->click();
        QCOMPARE(rowsOf("SELECT QuorvaneTestCode FROM AnalyserTestCodeMapping"), QStringList{"NA"});
    }

    // A test shown on two lines (two long names of one code): the line the
    // user typed into is what Save stores, never the other line left as it was.
    void theEditedLineOfATestOnTwoLinesWins_data()
    {
        QTest::addColumn<QList<int>>("edits"); // lines typed into, in order
        QTest::addColumn<QString>("stored");
        QTest::newRow("the first line edited") << QList<int>{1} << "e1";
        QTest::newRow("the second line edited") << QList<int>{2} << "e2";
        QTest::newRow("both edited: the later typing wins") << QList<int>{2, 1} << "e1";
    }
    void theEditedLineOfATestOnTwoLinesWins()
    {
        QFETCH(QList<int>, edits);
        QFETCH(QString, stored);
        tst_sourcesandmapping::bio("NA", "Sodium", "Na");
        tst_sourcesandmapping::bio("NA", "Sodium (serum)", "Na");
        db::insert(qvtest::conn(), "AnalyserTestCodeMapping",
                   {{"AnalyserName", "Alpha"}, {"QuorvaneTestCode", "NA"}, {"Department", "BIO"},
                    {"EquipmentAnalyserCode", "old"}, {"TestName", "Sodium"}});
        auto f = openMapping("Alpha");
        // Both lines show "old" because they read the same mapping row. After an edit to one, the
        // other still holds the old code, and saving it as well could undo the edit.
        QCOMPARE(tst_sourcesandmapping::column(f->g, 3), (QStringList{"old", "old"}));
        for (int line : edits)
            typeCode(*f, line, QStringLiteral("e%1").arg(line));
        f->cmdSave->click();
        QCOMPARE(rowsOf("SELECT EquipmentAnalyserCode FROM AnalyserTestCodeMapping"), QStringList{stored});
    }

    void changingTheAnalyserAsks()
    {
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        auto f = openMapping("Alpha");
        typeCode(*f, 1, "k1");
        // With No, k1 is dropped and the screen goes on to Beta, so the table stays empty and the
        // heading changes.
        BoxHook::push(vbNo);
        f->cmbAnalyser->setCurrentText("Beta");
        f->cmbAnalyser_Click();
        QCOMPARE(BoxHook::last().text, QString("Do you want to save changes?"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AnalyserTestCodeMapping").toInt(), 0);
        QCOMPARE(f->g->textMatrix(0, 3), QString("Beta Code"));

        typeCode(*f, 1, "kb");
        BoxHook::push(vbYes);
        f->cmbAnalyser->setCurrentText("Alpha");
        f->cmbAnalyser_Click();
        // The combo already says Alpha when the question comes, yet the code must be saved for
        // Beta, whose lines were on the grid. Alpha then opens with an empty cell, as its own k1
        // was dropped earlier.
        QCOMPARE(rowsOf("SELECT AnalyserName, EquipmentAnalyserCode FROM AnalyserTestCodeMapping"), QStringList{"Beta/kb"});
        QVERIFY(f->g->textMatrix(1, 3).isEmpty());
    }

    // Every road off the analyser shown asks about codes typed and not saved;
    // a code typed and typed back is no change; Cancel stays, No drops, Yes saves.
    void everyRoadAsksAboutCodesNotSaved_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("Exit, nothing typed") << "exit" << "" << int(vbYes) << false << true << QStringList{};
        // The line is read as k0 and k0 is typed again. What counts is whether the code differs
        // from the one read, not whether keys were pressed.
        QTest::newRow("Exit, a code typed back") << "exit" << "k0" << int(vbYes) << false << true << QStringList{"k0"};
        QTest::newRow("Exit, Cancel stays") << "exit" << "k1" << int(vbCancel) << true << false << QStringList{"k0"};
        QTest::newRow("Escape, No leaves the code unsaved") << "escape" << "k1" << int(vbNo) << true << true
                                                            << QStringList{"k0"};
        QTest::newRow("the close box, Yes saves") << "close" << "k1" << int(vbYes) << true << true << QStringList{"k1"};
        QTest::newRow("another analyser, Yes saves for the one shown")
            << "analyser" << "k1" << int(vbYes) << true << true << QStringList{"k1"};
    }
    void everyRoadAsksAboutCodesNotSaved()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, left);
        QFETCH(QStringList, stored);
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        // A mapping of k0 is stored first for all rows but the one that expects an empty table.
        // For "Escape, No" the line reads k0, k1 is typed over it and k0 must still be stored at
        // the end.
        if (typed == QLatin1String("k0") || !stored.isEmpty())
            db::insert(qvtest::conn(), "AnalyserTestCodeMapping",
                       {{"AnalyserName", "Alpha"}, {"QuorvaneTestCode", "K"}, {"Department", "BIO"},
                        {"EquipmentAnalyserCode", "k0"}, {"TestName", "Potassium"}});
        auto f = openMapping("Alpha");
        if (!typed.isEmpty())
            typeCode(*f, 1, typed);
        BoxHook::reset();
        BoxHook::setRecording(true);
        BoxHook::push(answer);
        bool gone = false;
        if (road == QLatin1String("exit")) {
            gone = f->unload();
        } else if (road == QLatin1String("escape")) {
            QTest::keyClick(f.get(), Qt::Key_Escape);
            gone = !f->isVisible();
        } else if (road == QLatin1String("close")) {
            f->close();
            gone = !f->isVisible();
        } else {
            f->cmbAnalyser->setCurrentText("Beta");
            f->cmbAnalyser_Click();
            // The screen stays open on this road, so leaving means that the heading now names the
            // new analyser.
            gone = f->g->textMatrix(0, 3) == QLatin1String("Beta Code");
        }
        QCOMPARE(!BoxHook::shown().isEmpty(), asked);
        if (asked)
            QCOMPARE(BoxHook::last().text, QString("Do you want to save changes?"));
        QCOMPARE(gone, left);
        // Looking at Alpha alone makes the last row meaningful: Yes must save k1 for the analyser
        // being left and not for Beta.
        QCOMPARE(rowsOf("SELECT EquipmentAnalyserCode FROM AnalyserTestCodeMapping WHERE AnalyserName = 'Alpha'"), stored);
    }

    // Save writes each line typed into over the code read: a code another
    // workstation stored meanwhile for that line refuses the save in one
    // sentence and the typing stays; lines left as read keep what is stored.
    void codesWrittenOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run after the list was read
        QTest::addColumn<QString>("typed");     // into the potassium line
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored"); // code/analyser code
        QTest::newRow("a code typed over the one read")
            << "" << "k2" << false << QStringList{"K/k2", "NA/n0"};
        QTest::newRow("another line changed meanwhile stays")
            << "UPDATE AnalyserTestCodeMapping SET EquipmentAnalyserCode = 'n9' WHERE QuorvaneTestCode = 'NA'" << "k2"
            << false << QStringList{"K/k2", "NA/n9"};
        QTest::newRow("the line's code changed meanwhile is refused")
            << "UPDATE AnalyserTestCodeMapping SET EquipmentAnalyserCode = 'k9' WHERE QuorvaneTestCode = 'K'" << "k2"
            << true << QStringList{"K/k9", "NA/n0"};
        QTest::newRow("emptied over a code changed meanwhile is refused")
            << "UPDATE AnalyserTestCodeMapping SET EquipmentAnalyserCode = 'k9' WHERE QuorvaneTestCode = 'K'" << ""
            << true << QStringList{"K/k9", "NA/n0"};
        // "map CL" is a marker and not SQL. The test inserts a mapping for CL itself and types c1,
        // so the empty typed column of this row is not used.
        QTest::newRow("a code for a line read unmapped, mapped meanwhile, is refused")
            << "map CL" << "" << true << QStringList{"CL/c9", "K/k1", "NA/n0"};
    }
    void codesWrittenOverWhatWasRead()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QStringList, stored);
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        tst_sourcesandmapping::bio("NA", "Sodium", "Na");
        tst_sourcesandmapping::bio("CL", "Chloride", "Cl");
        // K and NA start mapped to k1 and n0, and CL is left without a code.
        for (const auto& [code, mapped] : {std::pair{"K", "k1"}, std::pair{"NA", "n0"}})
            db::insert(qvtest::conn(), "AnalyserTestCodeMapping",
                       {{"AnalyserName", "Alpha"}, {"QuorvaneTestCode", code}, {"Department", "BIO"},
                        {"EquipmentAnalyserCode", mapped}, {"TestName", code}});
        // The codes are read here, before the change from elsewhere. In the refused K row the
        // screen read k1, the table then gets k9, and saving k2 finds k9 where it expects k1.
        auto f = openMapping("Alpha");
        const bool unmapped = elsewhere == QLatin1String("map CL");
        if (unmapped)
            db::insert(qvtest::conn(), "AnalyserTestCodeMapping",
                       {{"AnalyserName", "Alpha"}, {"QuorvaneTestCode", "CL"}, {"Department", "BIO"},
                        {"EquipmentAnalyserCode", "c9"}, {"TestName", "Chloride"}});
        else if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        // The row is looked up by code because lines without a mapping come first, which puts CL
        // above the others whatever the order of insertion.
        const int row = tst_sourcesandmapping::column(f->g, 0).indexOf(unmapped ? "CL" : "K") + 1;
        typeCode(*f, row, unmapped ? QString("c1") : typed);
        BoxHook::reset();
        BoxHook::setRecording(true);
        f->cmdSave->click();
        QCOMPARE(!BoxHook::shown().isEmpty()
                     && BoxHook::last().text.startsWith("The list of Alpha codes was changed at another workstation"),
                 refused);
        QCOMPARE(rowsOf("SELECT QuorvaneTestCode, EquipmentAnalyserCode FROM AnalyserTestCodeMapping "
                        "ORDER BY QuorvaneTestCode"),
                 stored);
        // After a refusal the grid still holds what was typed, so the user does not lose it. For
        // the emptied line that means a cell that stays empty and does not go back to k1 or k9.
        if (refused)
            QCOMPARE(f->g->textMatrix(row, 3), unmapped ? QString("c1") : typed);
    }

    void aRefusedRowStoresNothing()
    {
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        tst_sourcesandmapping::bio("NA", "Sodium", "Na");
        auto f = openMapping("Alpha");
        typeCode(*f, 1, "c1");
        typeCode(*f, 2, "c2");
        {
            // The insert for NA is made to fail while the one for K would succeed. A count of 0
            // shows that the codes are stored together or not at all, whichever is written first.
            RefuseWrites refuse("AnalyserTestCodeMapping", "INSERT", "new.QuorvaneTestCode = 'NA'");
            f->cmdSave->click();
        }
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AnalyserTestCodeMapping").toInt(), 0);
    }

    void reagentTestsGatherAndNothingIsStored()
    {
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        db::insert(qvtest::conn(), "CoagTestDefinitions", {{"Code", "PT"}, {"TestName", "PT"}, {"ShortName", "PT"}});
        db::insert(qvtest::conn(), "HaemTestDefinitions", {{"AnalyteName", "WBC"}, {"Code", "WBC"}, {"ShortName", "WBC"}});
        addRow("RG", "R1", "Reagent one", 1);
        auto f = openScreen<frmReagentSet>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Set Reagent Levels"));
        // Choosing a further discipline adds its tests to those already in the combo. K is there
        // from the opening, and PT and WBC join it.
        f->optDisp[1]->click();
        f->optDisp[2]->click();
        QStringList tests;
        for (int i = 0; i < f->cmbTest->count(); ++i)
            tests << f->cmbTest->itemText(i);
        QCOMPARE(tests, (QStringList{"K", "PT", "WBC"}));
        QVERIFY(!f->cmdSave->isEnabled());
        f->cmbReagents->setCurrentIndex(0);
        QVERIFY(f->cmdAdd->isEnabled());
        // A reagent is chosen but no amount is given, so Add is enabled yet puts nothing in the
        // grid.
        f->cmdAdd->click();
        QVERIFY(f->grdReg->textMatrix(1, 0).isEmpty());
        f->txtAmount->setText("5");
        f->cmdAdd->click();
        // Two rows are the heading and the one line added. Save stays disabled even now that there
        // is a line.
        QCOMPARE(f->grdReg->rows(), 2);
        QCOMPARE(f->grdReg->textMatrix(1, 0), QString("Reagent one"));
        QVERIFY(!f->cmdSave->isEnabled());
    }

    // What is typed or added for reagents is stored nowhere: leaving with
    // it asks before it is given up (No stays, Yes leaves); leaving with
    // nothing typed asks nothing.
    void reagentLinesAreAskedAboutOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("left");
        // No is queued although no question is expected. Should one come up after all, No would
        // keep the screen open and the row would fail.
        QTest::newRow("nothing typed") << "" << false << int(vbNo) << false << true;
        QTest::newRow("an amount typed, No stays") << "5" << false << int(vbNo) << true << false;
        QTest::newRow("a line added, No stays") << "5" << true << int(vbNo) << true << false;
        QTest::newRow("a line added, Yes gives it up") << "5" << true << int(vbYes) << true << true;
    }
    void reagentLinesAreAskedAboutOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(bool, added);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, left);
        tst_sourcesandmapping::bio("K", "Potassium", "K");
        addRow("RG", "R1", "Reagent one", 1);
        auto f = openScreen<frmReagentSet>();
        if (!typed.isEmpty())
            QTest::keyClicks(f->txtAmount, typed);
        if (added) {
            f->cmbReagents->setCurrentIndex(0);
            f->cmdAdd->click();
            // Makes sure that the line went in before leaving is tried. Without this check the
            // amount typed could bring up the question alone, and the row would say nothing about
            // added lines.
            QCOMPARE(f->grdReg->textMatrix(1, 0), QString("Reagent one"));
        }
        tst_sourcesandmapping::escapeAnswering(f.get(), answer, asked, left);
    }

    // Nothing on the delta set-up is stored: leaving asks "Cancel without
    // Saving?" exactly when another sample type than the one shown was
    // chosen (No stays, Yes leaves), and never when nothing was. An
    // activation (a box closed over the screen) keeps the choice.
    void deltaScreenAsksOnlyWhenASampleTypeWasChosen_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("chosenBack");
        QTest::addColumn<bool>("activatedAgain");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("left");
        QTest::newRow("nothing chosen") << "" << false << false << int(vbNo) << false << true;
        QTest::newRow("nothing chosen, activated again") << "" << false << true << int(vbNo) << false << true;
        // The question depends on the sample type now selected compared with the one first shown,
        // so going to Urine and back to Serum leaves nothing to ask about.
        QTest::newRow("another chosen and chosen back") << "Urine" << true << false << int(vbNo) << false << true;
        QTest::newRow("another chosen, No stays") << "Urine" << false << false << int(vbNo) << true << false;
        QTest::newRow("another chosen, Yes leaves") << "Urine" << false << false << int(vbYes) << true << true;
        QTest::newRow("another chosen, activated again, still asked") << "Urine" << false << true << int(vbNo) << true
                                                                      << false;
    }
    void deltaScreenAsksOnlyWhenASampleTypeWasChosen()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, chosenBack);
        QFETCH(bool, activatedAgain);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, left);
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        auto f = openScreen<frmDelta>([](frmDelta& s) { s.Discipline = "Bio"; });
        QCOMPARE(f->cmbSampleType->currentText(), QString("Serum"));
        if (!chosen.isEmpty())
            f->cmbSampleType->setCurrentIndex(f->cmbSampleType->findText(chosen));
        // Index 0 is Serum, the type selected when the screen opens.
        if (chosenBack)
            f->cmbSampleType->setCurrentIndex(0);
        if (activatedAgain) {
            // Activating again adds both sample types a second time, so two entries become four.
            // The selection has to survive this, or a choice of Urine would be lost and Escape
            // would ask nothing.
            f->activate();
            QCOMPARE(f->cmbSampleType->count(), 4);
            QCOMPARE(f->cmbSampleType->currentText(), chosen.isEmpty() || chosenBack ? QString("Serum") : chosen);
        }
        tst_sourcesandmapping::escapeAnswering(f.get(), answer, asked, left);
        // The helper's failed comparison does not end this test, so it stops here by itself and
        // does not go on to the next check.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!f->cmdSave->isEnabled());
    }

    void deltaScreenAddsTheSampleTypesAtEachActivation()
    {
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        auto f = openScreen<frmDelta>([](frmDelta& s) { s.Discipline = "Bio"; });
        QCOMPARE(f->cmbSampleType->count(), 2);
        f->activate();
        QCOMPARE(f->cmbSampleType->count(), 4);
        // No sample type was chosen, so the screen can be left although its list has grown.
        QVERIFY(f->unload());

        // A sample type given before the screen is used fixes the choice: the combo holds that one
        // entry and its frame is disabled.
        auto one = openScreen<frmDelta>([](frmDelta& s) { s.SampleType = "Urine"; });
        QCOMPARE(one->cmbSampleType->count(), 1);
        QVERIFY(!one->fraSampleType->isEnabled());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
QV_TEST(TestSourcesAndMapping)
#include "tst_sourcesandmapping.moc"
