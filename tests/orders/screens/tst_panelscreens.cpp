// The panel editors and the allergy editors, offscreen: panels built per
// site, their barcodes set across sites, a new panel ordered from the order
// screen, ImmunoCAP methods and allergy panel members.
#include "OrderFixture.h"
#include "db/StatementCount.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "orders/PanelStore.h"
#include "orders/screens/AllergyScreens.h"
#include "orders/screens/PanelScreens.h"
#include "orders/screens/frmNewOrder.h"
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace ordertest;
using namespace qv;

namespace {

// Stores sample types S (Serum) and U (Urine) in the Lists table. The panel tests below use both
// as PanelType values.
void addSampleTypes()
{
    db::insert(qvtest::conn(), "Lists", {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum"}, {"ListOrder", 1}});
    db::insert(qvtest::conn(), "Lists", {{"ListType", "ST"}, {"Code", "U"}, {"Text", "Urine"}, {"ListOrder", 2}});
}

// Opens the panel editor by hand in a fixed order: Department is set before Form_Load, so the load
// already knows which department it serves, and show and activate follow. The caller owns the
// form, which goes when the returned pointer does.
std::unique_ptr<frmPanels> openPanels(const QString& department = "Biochemistry")
{
    auto f = std::make_unique<frmPanels>();
    f->Department = department;
    f->Form_Load();
    f->show();
    f->activate();
    return f;
}

// Flattens a tree into one text per top-level node, "panel:member,member", in the order shown, so
// a comparison checks the order of panels and members as well as their names. A panel without
// members gives its name and a bare colon, such as "Bone:".
QStringList tree(QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QStringList members;
        for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c)
            members << t->topLevelItem(i)->child(c)->text(0);
        out << t->topLevelItem(i)->text(0) + ":" + members.join(",");
    }
    return out;
}

// Picks a test by its exact name and runs the list's click handler itself, because setCurrentItem
// moves the selection without sending a click. A failed QVERIFY returns from this helper only: the
// test is marked failed, but its caller runs on.
void chooseTest(frmPanels& f, const QString& name)
{
    // value(0) on an empty result gives a null pointer instead of reading out of range, so a
    // missing name ends at the QVERIFY below.
    QListWidgetItem* it = f.List1->findItems(name, Qt::MatchExactly).value(0);
    QVERIFY(it);
    f.List1->setCurrentItem(it);
    f.List1_Click();
}

// Picks a panel by name and sends itemClicked by hand, since setCurrentItem alone does not.
// findItems looks only at top-level nodes here, so a member of the same name is not taken; of two
// panels with the same name the first is used.
void choosePanel(QTreeWidget* t, const QString& name)
{
    QTreeWidgetItem* it = t->findItems(name, Qt::MatchExactly).value(0);
    QVERIFY(it);
    t->setCurrentItem(it);
    emit t->itemClicked(it, 0);
}

namespace tst_panelscreens {
// Finds the first row whose cell in the given column holds exactly this text, case included. The
// search starts at 1 because row 0 is the heading, so a found row is above 0 and -1 means none.
int gridRow(FlexGrid* g, int col, const QString& text)
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, col) == text)
            return r;
    return -1;
}
} // namespace tst_panelscreens

// Stores one immunology test, with its code as its short name too. Method and IsAllergy are not
// written, which is why the queries below wrap IsAllergy in COALESCE. Calling it twice with one
// code and another hospital or priority makes two rows, which several tests rely on.
void addImmunoCap(const QString& code, const QString& longName, const QString& analyser = "ImmunoCAP",
                  const QString& hospital = Site, int priority = 1)
{
    db::insert(qvtest::conn(), "ImmTestDefinitions",
               {{"Code", code}, {"LongName", longName}, {"ShortName", code}, {"Analyser", analyser},
                {"InUse", 1}, {"Hospital", hospital}, {"PrintPriority", priority}, {"SampleType", "S"}});
}

} // namespace

// Each test stores its own rows, drives a form or a store function, then compares both the widgets
// and the tables. A slot whose name ends in _data only supplies the rows that Qt Test feeds to the
// slot of the same name without the ending.
class TestPanelScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row. Tests here count
    // whole tables, for example expecting exactly one row in Panels, so rows left by an earlier
    // test would break them. The sample types go in after the reset.
    void init()
    {
        reset();
        addSampleTypes();
    }

    // Shows what a new row takes from the panel's existing ones. Calcium starts the panel and P07
    // is then put on it, so Phosphate is stored with P07 as well. Once the order is null in the
    // stored rows, Albumin still takes P07 but gets 999 as its order.
    void panelRowsCopyTheFirst()
    {
        QVERIFY(orders::AddPanelItem("Panels", "Bone", "Calcium", "S"));
        db::exec(0, "UPDATE Panels SET BarCode = 'P07' WHERE PanelName = 'Bone'");
        QVERIFY(orders::AddPanelItem("Panels", "Bone", "Phosphate", "S"));
        // A test already in the panel is refused with false and adds no row; the final list has
        // Phosphate once.
        QVERIFY(!orders::AddPanelItem("Panels", "Bone", "Phosphate", "S"));
        // This empties the order of both stored rows, so Calcium and Phosphate end in a bare slash
        // in the list compared below.
        db::exec(0, "UPDATE Panels SET ListOrder = NULL WHERE PanelName = 'Bone'");
        QVERIFY(orders::AddPanelItem("Panels", "Bone", "Albumin", "S"));
        QStringList rows;
        for (const db::Row& r : db::rows(0, "SELECT Content, BarCode, ListOrder FROM Panels ORDER BY Content"))
            rows << r["Content"].toString() + "/" + r["BarCode"].toString() + "/" + r["ListOrder"].toString();
        QCOMPARE(rows, (QStringList{"Albumin/P07/999", "Calcium/P07/", "Phosphate/P07/"}));
        // The lookup gives an empty optional for a table that holds no panels, so a caller has to
        // test the result before using it.
        QVERIFY(!orders::PanelTableNamed("Users").has_value());
    }

    // A test put into the panel at another workstation between the check and
    // the write is taken as already there: nothing is added and no refusal of
    // the server's reaches the user.
    void aMemberAddedMeanwhileElsewhereIsTakenAsThere_data()
    {
        QTest::addColumn<bool>("allergy");
        QTest::newRow("a panel") << false;
        QTest::newRow("an allergy panel") << true;
    }
    void aMemberAddedMeanwhileElsewhereIsTakenAsThere()
    {
        // The flag picks the table and type together: Panels with S, or IPanels with AL. The
        // competing row has to use the same pair as the add that follows, or the two would not
        // meet on one key.
        QFETCH(bool, allergy);
        const QString table = allergy ? QStringLiteral("IPanels") : QStringLiteral("Panels");
        const QString type = allergy ? QStringLiteral("AL") : QStringLiteral("S");
        bool added = true;
        {
            // The competing insert is armed for as long as this object lives, so the add must run
            // inside the same block. The object is gone before the rows are counted.
            qvtest::KeyTakenMeanwhile other(
                QStringLiteral("INSERT INTO %1 (PanelName, Content, PanelType, Hospital) VALUES (?, ?, ?, ?)").arg(table),
                {QStringLiteral("Bone"), QStringLiteral("Calcium"), type, qv::HospName[0]});
            added = allergy ? orders::AddAllergyMember("Bone", "Calcium")
                            : orders::AddPanelItem("Panels", "Bone", "Calcium", "S");
            // Proves that the competing row really was written. Without this check the add could
            // have returned false for some other reason and the test would still pass.
            QVERIFY2(other.written(), qPrintable(other.error()));
        }
        QVERIFY(!added);
        // On SQLite the competing row is undone together with the refused add, which leaves 0
        // rows. On another engine it stays, giving 1, and a count of 2 would mean the member was
        // stored twice.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(),
                 qvtest::engine() == db::Engine::SQLite ? 0 : 1);
    }

    // The test the user adds was put into the panel at another workstation
    // since the screen was filled: the user is told so, in one sentence, and
    // the panel is shown again; one row is stored.
    void aMemberAddedElsewhereIsToldOnTheScreen_data()
    {
        QTest::addColumn<bool>("betweenCheckAndWrite");
        QTest::newRow("added before the click") << false;
        QTest::newRow("added between the check and the write") << true;
    }
    void aMemberAddedElsewhereIsToldOnTheScreen()
    {
        QFETCH(bool, betweenCheckAndWrite);
        addBio("NA", "Na", "Sodium");
        addBio("CA", "Ca", "Calcium");
        addPanel("Panels", "Bone", "S", "Sodium");
        auto f = openPanels();
        choosePanel(f->Tree, "Bone");
        chooseTest(*f, "Calcium");
        // Both roads write the same row, once through the armed object and once over a second
        // connection, so they differ only in when the row arrives.
        const QString sql = "INSERT INTO Panels (PanelName, Content, PanelType, Hospital) VALUES (?, ?, ?, ?)";
        const QList<QVariant> row{QStringLiteral("Bone"), QStringLiteral("Calcium"), QStringLiteral("S"), Site};
        // From here the texts of the boxes are collected. Comparing the whole list later proves
        // that one box came up and no second one followed it.
        BoxHook::setRecording(true);
        if (betweenCheckAndWrite) {
            qvtest::KeyTakenMeanwhile other(sql, row);
            f->cmdAddItem->click();
            QVERIFY2(other.written(), qPrintable(other.error()));
        } else {
            // A second connection plays the other workstation. It writes and closes before the
            // click, so the editor's tree is out of date but the check made by the click can
            // already see the row.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, sql, row);
            other.close();
            f->cmdAddItem->click();
        }
        QCOMPARE(BoxHook::texts(),
                 QStringList{"Calcium is already in the panel Bone: it was added at another workstation."});
        // SQLite admits one writer: the row "written meanwhile" went with this
        // workstation's refused transaction.
        const bool stored = !betweenCheckAndWrite || qvtest::engine() != db::Engine::SQLite;
        QCOMPARE(count("SELECT COUNT(*) FROM Panels WHERE Content = 'Calcium'"), stored ? 1 : 0);
        // Members are shown by name, not in the order stored: Sodium was there first, yet the tree
        // reads "Calcium,Sodium". The comparison also proves that the tree was filled again after
        // the message.
        QCOMPARE(tree(f->Tree), QStringList{stored ? "Bone:Calcium,Sodium" : "Bone:Sodium"});
    }

    // Adding a test to a panel, removing one or removing the panel, when the
    // panels' table cannot be written (held or gone), is told once and the
    // tree stays as stored.
    void aPanelChangeThatFailsIsTold_data()
    {
        // "road" picks the handler to run and "told" is the whole text the user must see for it.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("told");
        QTest::newRow("adding a test") << "add" << "\"Add Item\" could not be done. Nothing was changed.";
        QTest::newRow("removing a test") << "remove" << "\"Remove Item\" could not be done. Nothing was changed.";
        QTest::newRow("removing the panel") << "panel" << "\"Remove Panel\" could not be done. Nothing was changed.";
    }
    void aPanelChangeThatFailsIsTold()
    {
        QFETCH(QString, road);
        QFETCH(QString, told);
        addBio("NA", "Na", "Sodium");
        addBio("CA", "Ca", "Calcium");
        addPanel("Panels", "Bone", "S", "Sodium");
        auto f = openPanels();
        choosePanel(f->Tree, "Bone");
        // Adding needs a test chosen beside the panel, and removing a test needs the member node
        // to be current. Removing the panel needs neither, since the panel is still current from
        // choosePanel.
        if (road == "add")
            chooseTest(*f, "Calcium");
        else if (road == "remove")
            f->Tree->setCurrentItem(f->Tree->topLevelItem(0)->child(0));
        BoxHook::setRecording(true);
        // Renaming the table after the screen is filled makes the change itself fail, not the
        // load. The handlers are called directly because click() does nothing on a disabled
        // button. The name is put back before the row count, which reads the same table.
        db::exec(0, "ALTER TABLE Panels RENAME TO PanelsAway");
        if (road == "add")
            f->cmdAddItem_Click();
        else if (road == "remove")
            f->cmdRemoveItem_Click();
        else
            f->cmdRemovePanel_Click();
        db::exec(0, "ALTER TABLE PanelsAway RENAME TO Panels");
        QCOMPARE(BoxHook::texts(), QStringList{told});
        QCOMPARE(count("SELECT COUNT(*) FROM Panels"), 1);
        QCOMPARE(tree(f->Tree), QStringList{"Bone:Sodium"});
    }

    // Built on the screen: the first test stores no barcode and order 0; a
    // second click on the same test changes nothing; an empty new panel is
    // gone at the next fill; another site's panels are not shown.
    void definePanels()
    {
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        // A panel of another site, stored so that the empty tree below proves the filter by site.
        // It must also survive the removals, which is why the last count is 1.
        addPanel("Panels", "Far Panel", "S", "Sodium", "Elsewhere");
        auto f = openPanels();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Define Biochemistry Panels"));
        QVERIFY(tree(f->Tree).isEmpty());
        // The answer is queued before the click that asks for it. Its outer blanks are trimmed: "
        // U&E " appears in the tree as "U&E".
        BoxHook::push("  U&E ");
        f->cmdAddNewPanel->click();
        // A panel that is only on the screen carries a "newkey" key. After its first test is
        // stored the tree is filled from the table, and the same panel then has "key0".
        QCOMPARE(frmPanels::nodeKey(f->Tree->currentItem()), QString("newkey1"));
        chooseTest(*f, "Sodium");
        QVERIFY(f->cmdAddItem->isEnabled());
        f->cmdAddItem->click();
        QCOMPARE(tree(f->Tree), QStringList{"U&E:Sodium"});
        QCOMPARE(frmPanels::nodeKey(f->Tree->topLevelItem(0)), QString("key0"));
        // The refill after an add replaces the tree's nodes, so the panel has to be chosen again
        // before the next step.
        choosePanel(f->Tree, "U&E");
        chooseTest(*f, "Sodium");
        f->cmdAddItem->click();
        QCOMPARE(count("SELECT COUNT(*) FROM Panels WHERE Hospital = ?", {Site}), 1);
        QVERIFY(!f->cmdAddItem->isEnabled());
        const db::Row r = db::rows(0, "SELECT BarCode, ListOrder FROM Panels WHERE Hospital = ?", {Site}).value(0);
        QCOMPARE(r["BarCode"].toString(), QString());
        QCOMPARE(r["ListOrder"].toInt(), 0);

        BoxHook::push("Empty One");
        f->cmdAddNewPanel->click();
        // The new panel is a node in the tree with no row behind it, so two panels are shown while
        // the table knows only one for this site. FillTree reads the table and the node is lost.
        QCOMPARE(f->Tree->topLevelItemCount(), 2);
        f->FillTree();
        QCOMPARE(tree(f->Tree), QStringList{"U&E:Sodium"});
        QCOMPARE(BoxHook::shown().size(), 2); // the two names asked, nothing else

        // Removing a test, then the panel.
        choosePanel(f->Tree, "U&E");
        chooseTest(*f, "Potassium");
        f->cmdAddItem->click();
        // Members are sorted by name, so child 0 is Potassium, the test just added. Removing it
        // leaves "U&E:Sodium".
        f->Tree->setCurrentItem(f->Tree->topLevelItem(0)->child(0));
        emit f->Tree->itemClicked(f->Tree->currentItem(), 0);
        f->cmdRemoveItem->click();
        QCOMPARE(tree(f->Tree), QStringList{"U&E:Sodium"});
        choosePanel(f->Tree, "U&E");
        f->cmdRemovePanel->click();
        QVERIFY(tree(f->Tree).isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM Panels"), 1); // the other site's
    }

    // The barcode of "U&E" reaches every row of that type at every site;
    // Cancel keeps it, a blank answer clears it.
    void panelBarCodes()
    {
        // U&E is stored as serum at two sites and as urine at one. This lets the test tell apart a
        // barcode that reaches every site from one that wrongly crosses into another sample type.
        addPanel("Panels", "U&E", "S", "Sodium");
        addPanel("Panels", "U&E", "S", "Potassium");
        addPanel("Panels", "U&E", "S", "Sodium", "Elsewhere");
        addPanel("Panels", "U&E", "U", "Urine Sodium");
        addPanel("Panels", "Far Panel", "S", "Sodium", "Elsewhere");
        frmPanelBarCodes f;
        // The table name and heading are set before Form_Load, which fills the grid and the window
        // title from them.
        f.Tabelname = "PANELS";
        f.frmHeading = "Biochemestry";
        f.Form_Load();
        f.show();
        QCOMPARE(f.windowTitle(), QString("Quorvane - Panel Bar Codes Biochemestry"));
        QCOMPARE(f.g->rows(), 3); // heading, Far Panel, U&E
        const int row = tst_panelscreens::gridRow(f.g, 0, "U&E");
        QVERIFY(row > 0);

        // Lists each distinct pair of type and barcode for U&E. The three serum rows give a single
        // "S=" entry only when they all agree; if one site were missed, two serum entries would
        // appear and the comparison would fail.
        auto codes = [] {
            QStringList out;
            for (const db::Row& r : db::rows(0, "SELECT DISTINCT PanelType, BarCode FROM Panels "
                                                "WHERE PanelName = 'U&E' ORDER BY PanelType"))
                out << r["PanelType"].toString() + "=" + r["BarCode"].toString();
            return out;
        };
        BoxHook::push("P01");
        f.g->clickCell(row, 1);
        QCOMPARE(codes(), (QStringList{"S=P01", "U="}));
        QCOMPARE(f.g->textMatrix(row, 1), QString("P01"));
        // Cancel and a blank answer must stay apart: Cancel leaves P01 in the table and the cell,
        // while the empty text pushed further down is a real answer that wipes it.
        BoxHook::pushCancel();
        f.g->clickCell(row, 1);
        QCOMPARE(codes(), (QStringList{"S=P01", "U="}));
        QCOMPARE(f.g->textMatrix(row, 1), QString("P01"));
        BoxHook::push("");
        f.g->clickCell(row, 1);
        QCOMPARE(codes(), (QStringList{"S=", "U="}));

        // The heading sorts descending first.
        f.g->clickCell(0, 0);
        QCOMPARE(f.g->textMatrix(1, 0), QString("U&E"));
        // A second click on the same heading turns the order round, so Far Panel comes back to the
        // first row.
        f.g->clickCell(0, 0);
        QCOMPARE(f.g->textMatrix(1, 0), QString("Far Panel"));
    }

    // The cell shows a barcode only once it is stored: a panel removed at
    // another workstation meanwhile leaves the list read again.
    void panelBarCodeOfAPanelRemovedMeanwhile()
    {
        addPanel("Panels", "U&E", "S", "Sodium");
        // Lipids stays in the table, so the list read again is not empty and a barcode written to
        // the wrong panel would be found.
        addPanel("Panels", "Lipids", "S", "Cholesterol");
        frmPanelBarCodes f;
        f.Tabelname = "PANELS";
        f.frmHeading = "Biochemestry";
        f.Form_Load();
        f.show();
        const int row = tst_panelscreens::gridRow(f.g, 0, "U&E");
        QVERIFY(row > 0);
        // The panel goes after the grid has listed it and before the click, so the barcode has no
        // row left to land on.
        db::exec(qvtest::conn(), "DELETE FROM Panels WHERE PanelName = 'U&E'");
        BoxHook::push("P01");
        f.g->clickCell(row, 1);
        QCOMPARE(tst_panelscreens::gridRow(f.g, 0, "U&E"), -1);
        QCOMPARE(tst_panelscreens::gridRow(f.g, 1, "P01"), -1);
        QCOMPARE(count("SELECT COUNT(*) FROM Panels WHERE BarCode = 'P01'"), 0);
    }

    // A serum panel made on the editor is listed by the order screen and its
    // click selects the members.
    void panelReachesTheOrderScreen()
    {
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        // Calcium is defined but never put into the panel, so the final comparison also fails if
        // the click selects too much.
        addBio("CA", "Ca", "Calcium");
        {
            // The block closes the editor before the order screen is opened, so that screen can
            // know the panel only from the stored rows.
            auto p = openPanels();
            BoxHook::push("U&E");
            p->cmdAddNewPanel->click();
            for (const char* t : {"Sodium", "Potassium"}) {
                choosePanel(p->Tree, "U&E");
                chooseTest(*p, t);
                p->cmdAddItem->click();
            }
        }
        frmNewOrder f;
        f.show();
        f.activate();
        QCOMPARE(f.lSerumPanel->count(), 1);
        QListWidgetItem* panel = f.lSerumPanel->item(0);
        QCOMPARE(panel->text(), QString("U&E"));
        // A real mouse click at the middle of the item is sent, because the members are selected
        // in answer to the click, not by setting the selection in code.
        QTest::mouseClick(f.lSerumPanel->viewport(), Qt::LeftButton, {}, f.lSerumPanel->visualItemRect(panel).center());
        QStringList chosen;
        for (QListWidgetItem* it : f.lSerumTests->selectedItems())
            chosen << it->text();
        // Sorted so that the result does not depend on the order in which selectedItems returns
        // the tests.
        chosen.sort();
        QCOMPARE(chosen, (QStringList{"Potassium", "Sodium"}));
    }

    // Follows a method from the grid to the table. A click on the name in column 1 marks the row,
    // Assign writes the one selected method into column 3 of the marked row and clears the mark,
    // and a click in column 4 switches the allergy flag to "Yes". Nothing is stored until Save.
    void allergyMethods()
    {
        addImmunoCap("A1", "Cat Dander");
        // Same long name but another analyser: it is not listed, so the grid has three rows, the
        // heading and two tests. Its stored row shows later whether the save goes by name alone.
        addImmunoCap("A1B", "Cat Dander", "Other Analyser");
        addImmunoCap("A2", "House Dust Mite");
        db::insert(qvtest::conn(), "Lists", {{"ListType", "Conjugate"}, {"Code", "C1"}, {"Text", "Anti-IgE"}});
        db::insert(qvtest::conn(), "Lists", {{"ListType", "Conjugate"}, {"Code", "C2"}, {"Text", "Anti-IgG"}});
        frmAllergyMethods f;
        f.show();
        f.activate();
        QCOMPARE(f.g->rows(), 3);
        QVERIFY(!f.cmdAddMethod->isEnabled()); // no list editor wired here
        const int cat = tst_panelscreens::gridRow(f.g, 1, "Cat Dander");
        f.g->clickCell(cat, 1);
        QVERIFY(f.isMarked(cat));
        // No method, then two methods: nothing happens.
        f.cmdAssign->click();
        f.lstMethods->item(0)->setSelected(true);
        f.lstMethods->item(1)->setSelected(true);
        f.cmdAssign->click();
        QCOMPARE(f.g->textMatrix(cat, 3), QString());
        QVERIFY(!f.cmdSave->isEnabled());
        // With only Anti-IgE left selected, the same Assign click now takes effect; the row was
        // still marked from before.
        f.lstMethods->item(1)->setSelected(false);
        f.cmdAssign->click();
        QCOMPARE(f.g->textMatrix(cat, 3), QString("Anti-IgE"));
        QVERIFY(!f.isMarked(cat));
        f.g->clickCell(cat, 4);
        QCOMPARE(f.g->textMatrix(cat, 4), QString("Yes"));

        // Answering No keeps the form open, so unload returns false and the unsaved method and
        // flag are still there for the Save below.
        BoxHook::push(vbNo);
        QVERIFY(!f.unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));

        f.cmdSave->click();
        QVERIFY(!f.cmdSave->isEnabled());
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT Code, Method, COALESCE(IsAllergy, 0) AS IsAllergy "
                                            "FROM ImmTestDefinitions WHERE LongName = 'Cat Dander' ORDER BY Code"))
            stored << r["Code"].toString() + "/" + r["Method"].toString() + "/" + r["IsAllergy"].toString();
        // The other analyser's test of the same name keeps its own.
        QCOMPARE(stored, (QStringList{"A1/Anti-IgE/1", "A1B//0"}));
        QCOMPARE(count("SELECT COUNT(*) FROM ImmTestDefinitions WHERE IsAllergy = 1"), 1);
        // After the save nothing is pending, so the form closes.
        QVERIFY(f.unload());
    }

    // The method save writes only the mark switched, onto the rows its
    // combination was listed from and over what was listed: the other
    // combination, stored with a method of its own, is never written; a
    // combination changed or deleted at another workstation meanwhile
    // refuses the save in one sentence and the grid keeps the switch.
    void allergyMethodsSaveOnlyTheChange_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        QTest::newRow("a row edited") << "";
        QTest::newRow("a row changed meanwhile elsewhere") << "changed";
        QTest::newRow("a row deleted meanwhile") << "deleted";
    }
    void allergyMethodsSaveOnlyTheChange()
    {
        QFETCH(QString, meanwhile);
        addImmunoCap("A1", "Cat Dander");
        // The same code and name at a second site fold into one grid row. A save of that row must
        // reach both stored rows, hence the two equal entries expected for A1.
        addImmunoCap("A1", "Cat Dander", "ImmunoCAP", "Other Site");
        addImmunoCap("A2", "House Dust Mite");
        db::exec(0, "UPDATE ImmTestDefinitions SET Method = 'Anti-IgE' WHERE Code = 'A1'");
        // The odd case and the trailing blank are deliberate test data: if the save rewrote the
        // untouched row with a tidied method, the comparison for A2 would show it.
        db::exec(0, "UPDATE ImmTestDefinitions SET Method = 'anti-igg ', IsAllergy = 1 WHERE Code = 'A2'");
        frmAllergyMethods f;
        f.show();
        f.activate();
        QCOMPARE(f.g->rows(), 3); // the two sites' Cat Dander rows listed as one
        const int cat = tst_panelscreens::gridRow(f.g, 1, "Cat Dander");
        f.g->clickCell(cat, 4);
        QVERIFY(f.cmdSave->isEnabled());
        // The other workstation acts after the grid was filled and the flag switched, so the
        // values the form read no longer match the table when Save runs.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "changed")
            db::exec(other, "UPDATE ImmTestDefinitions SET Method = 'Anti-IgG' WHERE Code = 'A1'");
        else if (meanwhile == "deleted")
            db::exec(other, "DELETE FROM ImmTestDefinitions WHERE Code = 'A1'");
        BoxHook::push(vbOK);
        f.cmdSave->click();
        auto storedOf = [](const QString& code) {
            QStringList out;
            // A null flag is read as -1, so it can be told from a stored 0. "Anti-IgG/-1"
            // therefore proves that the refused save wrote no flag at all.
            for (const db::Row& r : db::rows(0, "SELECT Method, COALESCE(IsAllergy, -1) AS IsAllergy FROM ImmTestDefinitions WHERE Code = ? "
                                                "ORDER BY Hospital",
                                             {code}))
                out << r["Method"].toString() + "/" + r["IsAllergy"].toString();
            return out;
        };
        QCOMPARE(storedOf("A2"), QStringList{"anti-igg /1"});
        if (meanwhile.isEmpty()) {
            QVERIFY(BoxHook::shown().isEmpty());
            QCOMPARE(storedOf("A1"), (QStringList{"Anti-IgE/1", "Anti-IgE/1"}));
            QVERIFY(!f.cmdSave->isEnabled());
            QVERIFY(f.unload());
            QVERIFY(BoxHook::shown().isEmpty());
            return;
        }
        QVERIFY2(BoxHook::last().text.startsWith("The allergy method list was changed at another workstation after you "
                                                 "opened it (IsAllergy)"),
                 qPrintable(BoxHook::last().text));
        if (meanwhile == "changed")
            QCOMPARE(storedOf("A1"), (QStringList{"Anti-IgG/-1", "Anti-IgG/-1"})); // the mark still nothing
        else
            QVERIFY(storedOf("A1").isEmpty());
        // Listed again with the switch on top: a second Save writes it knowingly.
        if (meanwhile == "changed") {
            // The list read again shows the other workstation's method next to this user's own
            // unsaved switch, and Save stays enabled for it.
            QCOMPARE(f.g->textMatrix(cat, 3), QString("Anti-IgG"));
            QCOMPARE(f.g->textMatrix(cat, 4), QString("Yes"));
            QVERIFY(f.cmdSave->isEnabled());
        } else {
            // Only the heading and House Dust Mite are left. The switch went with its row, so
            // there is nothing to save.
            QCOMPARE(f.g->rows(), 2);
            QVERIFY(!f.cmdSave->isEnabled());
        }
        BoxHook::push(vbNo);
        // With the row deleted nothing is pending and the form closes. With the row changed the
        // switch is still unsaved, the question is asked, and the queued No keeps the form open
        // for the second Save.
        QCOMPARE(f.unload(), meanwhile == "deleted");
        if (meanwhile == "changed") {
            QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
            f.cmdSave->click();
            QCOMPARE(storedOf("A1"), (QStringList{"Anti-IgG/1", "Anti-IgG/1"}));
            QCOMPARE(storedOf("A2"), QStringList{"anti-igg /1"});
        }
    }

    // The allergy panel tree reads in the same statements whatever the
    // number of panels.
    void allergyPanelTreeReadIsBounded()
    {
        // Returns the number of statements one read of the tree needs and the number of panels it
        // found. It takes the difference from the count before the read, so what earlier calls
        // counted does not matter.
        auto statements = [] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const QList<orders::PanelNode> panels = orders::AllergyPanels();
            db::countStatements(false);
            return std::pair{db::statementCount().statements - before, int(panels.size())};
        };
        addImmunoCap("AX1", "Pollen Panel");
        addPanel("IPanels", "Pollen Panel", "AL", "Birch");
        const auto one = statements();
        for (int i = 2; i <= 6; ++i) {
            addImmunoCap(QString("AX%1").arg(i), QString("Panel %1").arg(i));
            addPanel("IPanels", QString("Panel %1").arg(i), "AL", "Birch");
        }
        const auto six = statements();
        // The panel counts are checked first: equal statement counts would prove nothing if both
        // reads had found the same panels. One query per panel would make the second read cost
        // five statements more.
        QCOMPARE(one.second, 1);
        QCOMPARE(six.second, 6);
        QCOMPARE(six.first, one.first);
    }

    // A panel's members are shown under its test whatever the case the
    // panel's rows write its name in.
    void allergyPanelMembersWhateverTheCaseOfItsName()
    {
        // The test's name and the two member rows use three different spellings. The members must
        // still gather under one node, and the plain panel tree, read by table and type, must fold
        // the two spellings into one as well.
        addImmunoCap("AX1", "Pollen Panel");
        addPanel("IPanels", "POLLEN PANEL", "AL", "Birch");
        addPanel("IPanels", "pollen panel", "AL", "Timothy Grass");
        const QList<orders::PanelNode> panels = orders::AllergyPanels();
        QCOMPARE(panels.size(), 1);
        QCOMPARE(panels.first().members, (QStringList{"Birch", "Timothy Grass"}));
        const QList<orders::PanelNode> tree = orders::PanelTree(QStringLiteral("IPanels"), QStringLiteral("AL"));
        QCOMPARE(tree.size(), 1);
        QCOMPARE(tree.first().members, (QStringList{"Birch", "Timothy Grass"}));
    }

    // An allergen added to an allergy panel or removed from it, when the
    // panels' table cannot be written (held or gone), is told once and the
    // tree stays as stored.
    void anAllergyPanelChangeThatFailsIsTold_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("told");
        QTest::newRow("adding") << true << "\"Add Item\" could not be done. Nothing was changed.";
        QTest::newRow("removing") << false << "\"Remove Item\" could not be done. Nothing was changed.";
    }
    void anAllergyPanelChangeThatFailsIsTold()
    {
        QFETCH(bool, adding);
        QFETCH(QString, told);
        addImmunoCap("AX1", "Pollen Panel", "ImmunoCAP", Site, 1);
        addImmunoCap("G6", "Timothy Grass");
        addImmunoCap("T3", "Birch");
        addPanel("IPanels", "Pollen Panel", "AL", "Birch");
        frmAllergyPanels f;
        f.show();
        f.activate();
        const QStringList before = tree(f.tvPanels);
        QCOMPARE(before, QStringList{"Pollen Panel:Birch"});
        if (adding) {
            choosePanel(f.tvPanels, "Pollen Panel");
            // In this grid the test name is in column 2, unlike the methods grid, where it is in
            // column 1.
            f.g->clickCell(tst_panelscreens::gridRow(f.g, 2, "Timothy Grass"), 2);
        } else {
            f.tvPanels->setCurrentItem(f.tvPanels->topLevelItem(0)->child(0));
            f.tvPanels_Click(f.tvPanels->currentItem());
        }
        BoxHook::setRecording(true);
        // The table is taken away only after the tree is filled and the choice made, so the
        // failure falls on the write. It is named back before the count below can read it.
        db::exec(0, "ALTER TABLE IPanels RENAME TO IPanelsAway");
        adding ? f.cmdAddItem_Click() : f.cmdRemoveItem_Click();
        db::exec(0, "ALTER TABLE IPanelsAway RENAME TO IPanels");
        QCOMPARE(BoxHook::texts(), QStringList{told});
        QCOMPARE(count("SELECT COUNT(*) FROM IPanels"), 1);
        QCOMPARE(tree(f.tvPanels), before);
    }

    // Adds two allergens to a panel that has two test rows, then removes one. The AX1 rows differ
    // only in print priority and give two nodes of the same name.
    void allergyPanels()
    {
        addImmunoCap("AX1", "Pollen Panel", "ImmunoCAP", Site, 1);
        addImmunoCap("AX1", "Pollen Panel", "ImmunoCAP", Site, 2);
        addImmunoCap("BX9", "Far Panel", "ImmunoCAP", "Elsewhere");
        addImmunoCap("G6", "Timothy Grass");
        addImmunoCap("T3", "Birch");
        // Two rows that must not count as members here: one belongs to another site, the other is
        // of type S. Neither may stop Birch from being added, and both must outlive its removal.
        addPanel("IPanels", "Pollen Panel", "AL", "Birch", "Elsewhere");
        addPanel("IPanels", "Pollen Panel", "S", "Birch");
        frmAllergyPanels f;
        f.show();
        f.activate();
        QCOMPARE(f.g->rows(), 3); // the two tests that are no panels
        QCOMPARE(f.tvPanels->topLevelItemCount(), 2);

        choosePanel(f.tvPanels, "Pollen Panel");
        for (const char* t : {"Timothy Grass", "Birch"}) {
            f.g->clickCell(tst_panelscreens::gridRow(f.g, 2, t), 2);
            QVERIFY(f.cmdAddItem->isEnabled());
            f.cmdAddItem->click();
            // The add refills the tree, so the panel is chosen again before the next allergen.
            choosePanel(f.tvPanels, "Pollen Panel");
        }
        // Both nodes show both members although the adds went through the first one, because
        // members belong to the panel's name and not to a single test row.
        QCOMPARE(tree(f.tvPanels), (QStringList{"Pollen Panel:Birch,Timothy Grass", "Pollen Panel:Birch,Timothy Grass"}));
        const db::Row r = db::rows(0, "SELECT ListOrder, BarCode FROM IPanels WHERE PanelType = 'AL' AND Hospital = ? "
                                      "AND Content = 'Birch'",
                                   {Site}).value(0);
        QCOMPARE(r["ListOrder"].toInt(), 999);
        // isNull is asked because toString would give an empty text for a null and for a stored
        // blank alike.
        QVERIFY(r["BarCode"].isNull());

        // Members are sorted by name, so child 0 is Birch. Its removal leaves Timothy Grass as
        // this site's only allergy row.
        f.tvPanels->setCurrentItem(f.tvPanels->topLevelItem(0)->child(0));
        f.tvPanels_Click(f.tvPanels->currentItem());
        QVERIFY(f.cmdRemoveItem->isEnabled());
        f.cmdRemoveItem->click();
        QCOMPARE(count("SELECT COUNT(*) FROM IPanels WHERE Content = 'Birch'"), 2); // another site's, and the serum row
        QCOMPARE(count("SELECT COUNT(*) FROM IPanels WHERE PanelType = 'AL' AND Hospital = ?", {Site}), 1);
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// at the end of that same file.
QV_TEST(TestPanelScreens)
#include "tst_panelscreens.moc"
