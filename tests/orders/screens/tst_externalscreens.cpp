// The referred-test editors, offscreen: the dictionary of one referral
// department, the referral laboratories' addresses and the referral panels.
#include "OrderFixture.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "orders/ExternalTests.h"
#include "orders/screens/ExternalScreens.h"
#include "support/PdfText.h"
#include "support/XlsxRead.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace ordertest;
using namespace qv;

namespace {

// Stores one definition with the fixed range 1-10 and units ug/L, values the tests later look for
// as "unchanged". The laboratory and the in-use mark are variants so that a test can store a null
// or an odd number in them.
void addDefinition(const QString& code, const QString& name, const QString& department,
                   const QVariant& sendTo = QStringLiteral("Farley Lab"), const QVariant& inUse = 1)
{
    addExternal(code, name, sendTo, department, {{"InUse", inUse}, {"NormalRange", "1-10"}, {"Units", "ug/L"}});
}

// Opens the definitions screen on one department. The department has to be set before Form_Load,
// and the definitions a test wants listed are stored before this call; for a later one the grid
// must be filled again, as exportAndPrint() does.
std::unique_ptr<frmExtTests> openTests(const QString& department = "General")
{
    auto f = std::make_unique<frmExtTests>();
    f->Department = department;
    f->Form_Load();
    f->show();
    f->activate();
    return f;
}

// Returns one column as shown on the grid, from the top. Row 0 is the heading and is left out, so
// an empty list means no tests are listed.
QStringList gridColumn(FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

namespace tst_externalscreens {
// Returns the first row below the heading whose cell equals the text exactly, or -1. A row found
// is therefore at least 1. Rows move when the grid is sorted or filled again, so look the row up
// just before using it.
int gridRow(FlexGrid* g, int col, const QString& text)
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, col) == text)
            return r;
    return -1;
}
} // namespace tst_externalscreens

// Returns the stored definitions, read from the database and not from the grid, as
// "Department/Code/Name". The fixed order by department and code lets a test compare the whole
// list at once, which also catches rows that should not be there.
QStringList definitions()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Department, QlnCode, AnalyteName FROM ExternalDefinitions "
                                        "ORDER BY Department, QlnCode"))
        out << r["Department"].toString() + "/" + r["QlnCode"].toString() + "/" + r["AnalyteName"].toString();
    return out;
}

// Writes a panel member directly, with no code in Content. The rows the screen writes carry the
// definition's code there, so the two can be told apart.
void addPanelRow(const QString& panel, const QString& test, const QString& department)
{
    db::insert(qvtest::conn(), "ExtPanels",
               {{"PanelName", panel}, {"TestName", test}, {"Department", department}, {"Content", ""}});
}

// Returns the texts under the first top node with the given text. A missing node gives "<no node>"
// and a node without children an empty list, so a test can tell the two cases apart.
QStringList nodeChildren(QTreeWidget* t, const QString& nodeText)
{
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0) == nodeText) {
            QStringList out;
            for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c)
                out << t->topLevelItem(i)->child(c)->text(0);
            return out;
        }
    return {"<no node>"};
}

// Returns the top nodes in the order shown, which some checks rely on, such as "Other" standing
// last.
QStringList topNodes(QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0);
    return out;
}

// Acts as a user's click on a top node or on a test under it. A check that fails here leaves this
// helper but not the test that called it, which goes on with the earlier selection and is still
// reported as failed.
void choose(QTreeWidget* t, const QString& parentText, const QString& childText = {})
{
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < t->topLevelItemCount() && !node; ++i)
        if (t->topLevelItem(i)->text(0) == parentText)
            node = t->topLevelItem(i);
    QVERIFY(node);
    if (!childText.isEmpty()) {
        node->setExpanded(true); // as the user opens a node before clicking a test in it
        QTreeWidgetItem* child = nullptr;
        for (int c = 0; c < node->childCount() && !child; ++c)
            if (node->child(c)->text(0) == childText)
                child = node->child(c);
        QVERIFY(child);
        node = child;
    }
    // Making the node current does not send the click signal, so it is sent as well; the screen
    // may follow either of them.
    t->setCurrentItem(node);
    emit t->itemClicked(node, 0);
}

} // namespace

// On the definitions grid column 1 is the name, 2 the normal range, 4 the laboratory, 5 the
// comment and 6 the in-use mark. A click on column 0 or 1 asks to remove the test, one on 2, 4 or
// 5 asks for a new text, and one on 6 switches the mark. BoxHook answers the questions in the
// order the answers were queued, so queue them before the click.
class TestExternalScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so that the rows one of them stores are not met by
    // the next.
    void init() { reset(); }

    // The code is unique within a department only; a refused code empties its box.
    void addingChecksTheCodeWithinTheDepartment()
    {
        // The same code in another department is there from the start and must not stand in the
        // way of FER in General.
        addDefinition("FER", "Ferritin", "Micro");
        addDefinition("B12", "Vitamin B12", "General");
        auto f = openTests("General");
        f->cmbDepartment->setCurrentText("General");
        f->cmbDepartment_Click();
        // Fills the three boxes and presses Add to List. The laboratory box is made editable so
        // that text not in its list can be entered, blanks included.
        auto fill = [&](const QString& name, const QString& code, const QString& sendTo) {
            f->txtTestName->setText(name);
            f->txtCode->setText(code);
            f->cmbSendTo->setEditable(true);
            f->cmbSendTo->setEditText(sendTo);
            f->cmdAddToList->click();
        };
        // The outer blanks must be gone from both the name and the code when stored. In the grid
        // Ferritin comes before Vitamin B12, although B12 is the lower code.
        fill(" Ferritin ", " FER ", "Farley Lab");
        QCOMPARE(definitions(), (QStringList{"General/B12/Vitamin B12", "General/FER/Ferritin", "Micro/FER/Ferritin"}));
        QCOMPARE(gridColumn(f->g, 1), (QStringList{"Ferritin", "Vitamin B12"}));
        QVERIFY(f->txtTestName->text().isEmpty());

        // "fer" is refused because FER is in use: case does not make a new code. The code box
        // alone is emptied, so the name need not be typed again.
        fill("Iron", "fer", "Farley Lab");
        QCOMPARE(BoxHook::last().text, QString("Code already used!\nEnter new Code"));
        QCOMPARE(BoxHook::last().flags, vbOKOnly + vbCritical);
        QVERIFY(f->txtCode->text().isEmpty());
        QCOMPARE(f->txtTestName->text(), QString("Iron"));
        QCOMPARE(definitions().size(), 3);

        // Two blanks count as no laboratory. This and the missing name below store nothing, so the
        // count stays at 3.
        fill("Iron", "FE", "  ");
        QCOMPARE(BoxHook::last().text, QString("Enter 'Send To' Address"));
        fill("", "FE", "Lab");
        QCOMPARE(BoxHook::last().text, QString("Enter Test Name"));
        QCOMPARE(definitions().size(), 3);
    }

    // A code added at another workstation between the check and the write is
    // refused as one the check found.
    void aCodeAddedMeanwhileElsewhereIsRefusedAsUsed()
    {
        auto f = openTests("General");
        f->cmbDepartment->setCurrentText("General");
        f->cmbDepartment_Click();
        f->txtTestName->setText("Ferritin");
        f->txtCode->setText("FER");
        f->cmbSendTo->setEditable(true);
        f->cmbSendTo->setEditText("Farley Lab");
        {
            // While this object lives, the other workstation's row gets in between the screen's
            // check and its write. The block ends its life before the results are read, and
            // written() confirms that the clash really took place.
            qvtest::KeyTakenMeanwhile other("INSERT INTO ExternalDefinitions (AnalyteName, QlnCode, Department, SendTo) "
                                            "VALUES (?, ?, ?, ?)",
                                            {"Ferritin", "FER", "General", "Farley Lab"});
            f->cmdAddToList->click();
            QVERIFY2(other.written(), qPrintable(other.error()));
        }
        QCOMPARE(BoxHook::last().text, QString("Code already used!\nEnter new Code"));
        QVERIFY(f->txtCode->text().isEmpty());
        // How many rows remain depends on the database engine: none with SQLite, the other
        // workstation's one otherwise. In neither case is there a second FER in General.
        QCOMPARE(definitions().size(), qvtest::engine() == db::Engine::SQLite ? 0 : 1);
    }

    // A test named by a referral row, even one without a result, or used in a
    // panel of the department stays; removing one takes only the clicked
    // department's definition and fills the grid again.
    void removingATest()
    {
        addDefinition("FER", "Ferritin", "General");
        addDefinition("FER", "Ferritin", "Micro");
        addDefinition("ZN", "Zinc", "General");
        addDefinition("CU", "Copper", "General");
        // This referral row names Zinc and holds no result, which is enough to keep the
        // definition.
        db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 5}, {"Analyte", "Zinc"}});
        addPanelRow("Trace", "Copper", "General");
        auto f = openTests();
        QCOMPARE(f->Department, QString("General"));

        // The Yes answers the question; the refusal follows it as a second box, and the record
        // must hold exactly these two texts in this order.
        BoxHook::push(vbYes);
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Zinc"), 1);
        QCOMPARE(BoxHook::texts(),
                 (QStringList{"Remove Zinc from list?", "Cannot Remove Zinc from list.\nResults are present."}));
        BoxHook::reset();
        BoxHook::push(vbYes);
        // This click is on the code column, which asks to remove the test just as the name column
        // does.
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Copper"), 0);
        QCOMPARE(BoxHook::last().text, QString("Cannot Remove Copper from list.\nIt is used in Trace Panel."));

        // No leaves the four definitions alone; the same click answered with Yes then removes one.
        BoxHook::push(vbNo);
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Ferritin"), 1);
        QCOMPARE(definitions().size(), 4);

        BoxHook::push(vbYes);
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Ferritin"), 1);
        QCOMPARE(definitions(), (QStringList{"General/CU/Copper", "General/ZN/Zinc", "Micro/FER/Ferritin"}));
        QCOMPARE(gridColumn(f->g, 1), (QStringList{"Copper", "Zinc"}));
        // The definition taken off is left in the entry boxes, so it can be corrected and added
        // again.
        QCOMPARE(f->txtCode->text(), QString("FER"));
        QCOMPARE(f->txtTestName->text(), QString("Ferritin"));
        QCOMPARE(f->txtNormalRange->text(), QString("1-10"));
        QCOMPARE(f->cmbSendTo->currentText(), QString("Farley Lab"));
    }

    // A definition is taken off only as the list showed it: changed, renamed
    // or taken off at another workstation since, the removal is refused in
    // one sentence, the stored row stays as the other left it, the list
    // shows it as stored and the boxes keep nothing of it.
    void aDefinitionChangedElsewhereIsNotTakenOff_data()
    {
        // The road is either a click on the test's name or the Delete handler. "stored" is the
        // expected content of the database as definitions() gives it, and "shown" the range column
        // of the grid after the refusal.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        // A changed range does not show in the stored names, so for those rows the proof is in the
        // range column: 1-10 for Vitamin B12 and 2-20 for Zinc.
        const QStringList both{"General/B12/Vitamin B12", "General/ZN/Zinc"};
        QTest::newRow("range changed, name clicked") << "click" << "UPDATE ExternalDefinitions SET NormalRange = '2-20' "
                                                                   "WHERE QlnCode = 'ZN'" << both << QStringList{"1-10", "2-20"};
        QTest::newRow("range changed, Delete") << "delete" << "UPDATE ExternalDefinitions SET NormalRange = '2-20' "
                                                              "WHERE QlnCode = 'ZN'" << both << QStringList{"1-10", "2-20"};
        QTest::newRow("renamed, name clicked") << "click" << "UPDATE ExternalDefinitions SET AnalyteName = 'Zinc Serum' "
                                                             "WHERE QlnCode = 'ZN'"
                                               << QStringList{"General/B12/Vitamin B12", "General/ZN/Zinc Serum"}
                                               << QStringList{"1-10", "1-10"};
        QTest::newRow("taken off, Delete") << "delete" << "DELETE FROM ExternalDefinitions WHERE QlnCode = 'ZN'"
                                           << QStringList{"General/B12/Vitamin B12"} << QStringList{"1-10"};
    }
    void aDefinitionChangedElsewhereIsNotTakenOff()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        addDefinition("B12", "Vitamin B12", "General");
        addDefinition("ZN", "Zinc", "General");
        auto f = openTests();
        // The row is looked up before the other workstation writes, so the removal acts on the
        // definition as it was listed.
        const int zinc = tst_externalscreens::gridRow(f->g, 1, "Zinc");
        QVERIFY(zinc > 0);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        BoxHook::reset();
        BoxHook::push(vbYes);
        if (road == "click") {
            f->g->clickCell(zinc, 1);
        } else {
            // The Delete handler works on the current row, which has to be set by hand here
            // because nothing is clicked.
            f->g->setRow(zinc);
            f->cmdDelete_Click();
        }
        QCOMPARE(definitions(), stored);
        QVERIFY2(BoxHook::last().text.contains("at another workstation"), qPrintable(BoxHook::last().text));
        // The grid is filled again from the database although the removal was refused. A
        // definition deleted elsewhere disappears from it, leaving one range in place of two.
        QCOMPARE(gridColumn(f->g, 2), shown);
        // A removal that succeeds puts the definition in the boxes, as removingATest() shows; a
        // refused one must not.
        QCOMPARE(f->txtCode->text(), QString());
    }

    // Save Changes writes the grid in its order on show: a sort by name,
    // descending first, gives the priorities 1, 2, 3 from the top.
    void savingStoresTheGridOrder()
    {
        // The names are stored out of alphabetical order, so the order checked below can come from
        // nothing but the sort.
        addDefinition("A1", "Aldosterone", "General");
        addDefinition("C1", "Cortisol", "General");
        addDefinition("B1", "Bile Acids", "General");
        auto f = openTests();
        // A click on the heading row sorts by that column, the first time in descending order.
        f->g->clickCell(0, 1);
        QCOMPARE(gridColumn(f->g, 1), (QStringList{"Cortisol", "Bile Acids", "Aldosterone"}));
        // The in-use mark changes with no question asked, and the edit brings up Save. The row is
        // looked up after the sort because the sort moved it.
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Bile Acids"), 6); // in use -> not
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(f->cmdSave->text(), QString("&Save Changes"));
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT AnalyteName, PrintPriority, InUse FROM ExternalDefinitions "
                                            "ORDER BY PrintPriority"))
            stored << r["AnalyteName"].toString() + "/" + r["PrintPriority"].toString() + "/" + r["InUse"].toString();
        // Cortisol at the top gets priority 1, Bile Acids 2 and Aldosterone 3. Bile Acids is also
        // the one stored as not in use, so the mark stayed with its test through the sort.
        QCOMPARE(stored, (QStringList{"Cortisol/1/1", "Bile Acids/2/0", "Aldosterone/3/1"}));
    }

    // Save Changes writes only the cells edited, over what was listed: a
    // definition changed at another workstation meanwhile keeps that change
    // when another cell is saved, and refuses a save of its own changed cell
    // with one sentence, the edit staying on the grid.
    void savingWritesOnlyTheEditedCells_data()
    {
        QTest::addColumn<QString>("elsewhere"); // the column changed at another workstation
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("units");
        // The edit here is always to the range. When the units changed elsewhere both changes end
        // up stored, 9-99 and mg/L; when the range itself changed, the other workstation's 2-20
        // stays and the 9-99 is refused.
        QTest::newRow("another column changed elsewhere is kept") << "Units" << false << "9-99" << "mg/L";
        QTest::newRow("the same column changed elsewhere is refused") << "NormalRange" << true << "2-20" << "ug/L";
    }
    void savingWritesOnlyTheEditedCells()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, range);
        QFETCH(QString, units);
        addDefinition("ZN", "Zinc", "General");
        addDefinition("CU", "Copper", "General");
        auto f = openTests();
        // The answer goes into the grid alone; the database keeps 1-10 until Save, which leaves
        // room for the other change in between.
        BoxHook::push("9-99");
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Zinc"), 2);
        // A column name cannot be bound as a parameter, so it is put into the statement as text;
        // it comes from the rows above. The value is bound.
        db::exec(0, QStringLiteral("UPDATE ExternalDefinitions SET %1 = ? WHERE QlnCode = 'ZN'").arg(elsewhere),
                 {elsewhere == QLatin1String("Units") ? "mg/L" : "2-20"});
        if (refused)
            BoxHook::push(vbOK);
        f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT NormalRange FROM ExternalDefinitions WHERE QlnCode = 'ZN'").toString(), range);
        QCOMPARE(db::scalar(0, "SELECT Units FROM ExternalDefinitions WHERE QlnCode = 'ZN'").toString(), units);
        // Compared with the flag and not just checked for presence, so the row that should save
        // also fails if the message appears.
        QCOMPARE(BoxHook::last().text.contains("changed at another workstation after you opened it"), refused);
        if (refused)
            QCOMPARE(f->g->textMatrix(tst_externalscreens::gridRow(f->g, 1, "Zinc"), 2), QString("9-99"));
        // Copper, untouched, was not written.
        QCOMPARE(db::scalar(0, "SELECT NormalRange FROM ExternalDefinitions WHERE QlnCode = 'CU'").toString(), QString("1-10"));
    }

    // An edit not yet saved survives removing or adding another test, and a
    // change of department asks before it drops it; a removed test does not
    // come back with the save.
    void unsavedEditsOnTheWay_data()
    {
        // The range is what the database holds for Zinc at the end: 9-99 if the edit survived and
        // was saved, 1-10 if it was dropped.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");     // to the question on leaving, 0 when not asked
        QTest::addColumn<QString>("range");  // Zinc's stored range after Save Changes
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("removing another test keeps the edit")
            << "remove" << 0 << "9-99" << QStringList{"General/ZN/Zinc", "Micro/CU/Copper"};
        QTest::newRow("adding a test keeps the edit")
            << "add" << 0 << "9-99"
            << QStringList{"General/CU/Copper", "General/SE/Selenium", "General/ZN/Zinc", "Micro/CU/Copper"};
        QTest::newRow("another department, Cancel keeps the edit")
            << "department" << int(vbCancel) << "9-99" << QStringList{"General/CU/Copper", "General/ZN/Zinc", "Micro/CU/Copper"};
        QTest::newRow("another department, No drops it")
            << "department" << int(vbNo) << "1-10" << QStringList{"General/CU/Copper", "General/ZN/Zinc", "Micro/CU/Copper"};
        QTest::newRow("another department, Yes saves it first")
            << "department" << int(vbYes) << "9-99" << QStringList{"General/CU/Copper", "General/ZN/Zinc", "Micro/CU/Copper"};
    }
    void unsavedEditsOnTheWay()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(QString, range);
        QFETCH(QStringList, stored);
        addDefinition("ZN", "Zinc", "General");
        addDefinition("CU", "Copper", "General");
        addDefinition("CU", "Copper", "Micro");
        auto f = openTests();
        // Each road starts from the same unsaved edit: Zinc's range on the grid is 9-99 and 1-10
        // in the database.
        BoxHook::push("9-99");
        f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Zinc"), 2);
        QVERIFY(!f->cmdSave->isHidden());
        if (road == "remove") {
            BoxHook::push(vbYes);
            // Removing Copper writes to the database and fills the grid again; Zinc's unsaved
            // range has to come through that.
            f->g->clickCell(tst_externalscreens::gridRow(f->g, 1, "Copper"), 1);
        } else if (road == "add") {
            f->txtTestName->setText("Selenium");
            f->txtCode->setText("SE");
            f->cmbSendTo->setEditable(true);
            f->cmbSendTo->setEditText("Farley Lab");
            f->cmdAddToList->click();
        } else {
            // Choosing an entry from code does not run the click handler, so it is called by hand.
            // The answer is queued first because the question opens inside that call.
            BoxHook::push(answer);
            f->cmbDepartment->setCurrentIndex(f->cmbDepartment->findText("Micro"));
            f->cmbDepartment_Click();
            QCOMPARE(BoxHook::last().text, QString("The definitions have changed. Save?"));
            // Cancel has to put the box back to General, or it would name one department while the
            // grid shows another.
            QCOMPARE(f->cmbDepartment->currentText(), answer == vbCancel ? QString("General") : QString("Micro"));
            if (answer != vbCancel) {
                QVERIFY(f->cmdSave->isHidden());
                QCOMPARE(gridColumn(f->g, 1), QStringList{"Copper"});
            }
        }
        // Save is still on show when the edit is pending, so pressing it proves that the edit was
        // kept. After No it is hidden and the stored 1-10 stays; after Yes it is hidden because
        // the save is already done.
        if (!f->cmdSave->isHidden())
            f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT NormalRange FROM ExternalDefinitions WHERE QlnCode = 'ZN'").toString(), range);
        QCOMPARE(definitions(), stored);
    }

    // With addresses stored and nothing typed there is no test to add: no
    // road asks; an address chosen is a test begun, asked about.
    void nothingTypedIsNothingToAdd_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("chooseAnAddress");
        QTest::newRow("Exit, nothing typed: no question") << "Exit" << false;
        QTest::newRow("another department, nothing typed: no question") << "department" << false;
        QTest::newRow("Exit, an address chosen: asked") << "Exit" << true;
    }
    void nothingTypedIsNothingToAdd()
    {
        QFETCH(QString, road);
        QFETCH(bool, chooseAnAddress);
        db::insert(qvtest::conn(), "ExtAddress", {{"Code", "FAR"}, {"Addr0", "Farley Lab"}});
        addDefinition("ZN", "Zinc", "General");
        addDefinition("CU", "Copper", "Micro");
        auto f = openTests();
        // One address is offered but none is chosen. Were the first one chosen on opening, the
        // screen would take it for a test begun and ask on leaving.
        QCOMPARE(f->cmbSendTo->count(), 1);
        QCOMPARE(f->cmbSendTo->currentText(), QString());
        if (chooseAnAddress)
            f->cmbSendTo->setCurrentIndex(0);
        // Boxes are counted from here, so the check below concerns the leaving alone.
        const qsizetype before = BoxHook::shown().size();
        if (chooseAnAddress)
            BoxHook::push(vbCancel);
        if (road == "Exit") {
            f->cmdCancel->click();
        } else {
            f->cmbDepartment->setCurrentIndex(f->cmbDepartment->findText("Micro"));
            f->cmbDepartment_Click();
            QCOMPARE(f->Department, QString("Micro"));
        }
        // One question when an address was chosen and none otherwise; the row with a question
        // answers Cancel, so the screen must still be open after it.
        QCOMPARE(BoxHook::shown().size() - before, chooseAnAddress ? 1 : 0);
        if (chooseAnAddress) {
            QCOMPARE(BoxHook::last().text, QString("The test to add has changed. Save?"));
            QVERIFY(!f->isUnloaded());
        } else if (road == "Exit") {
            QVERIFY(f->isUnloaded());
        }
    }

    // Cancelling a question gives a blank answer, which asks again; No keeps the text.
    void blankAnswersAreConfirmed()
    {
        addDefinition("A1", "Aldosterone", "General");
        auto f = openTests();
        // Two boxes are answered: the cancelled text question, which yields a blank, and then No
        // to taking the blank. The range stays 1-10 and nothing counts as edited, so Save stays
        // hidden.
        BoxHook::pushCancel();
        BoxHook::push(vbNo);
        f->g->clickCell(1, 2);
        QCOMPARE(BoxHook::texts(), (QStringList{"Enter Normal Range for Aldosterone", "Blank Normal Range?"}));
        QCOMPARE(f->g->textMatrix(1, 2), QString("1-10"));
        QVERIFY(f->cmdSave->isHidden());

        BoxHook::reset();
        // A blank entered and confirmed with Yes is taken as an edit and brings up Save.
        BoxHook::push("");
        BoxHook::push(vbYes);
        f->g->clickCell(1, 5);
        QCOMPARE(BoxHook::texts(), (QStringList{"Enter Comment for Aldosterone", "Blank Comment?"}));
        QVERIFY(!f->cmdSave->isHidden());

        // The address is stored after the screen was opened. The answer FAR stays on the grid as
        // typed and is not replaced by the laboratory's name.
        db::insert(qvtest::conn(), "ExtAddress", {{"Code", "FAR"}, {"Addr0", "Farley Lab"}});
        BoxHook::push("FAR");
        f->g->clickCell(1, 4);
        QCOMPARE(f->g->textMatrix(1, 4), QString("FAR"));

        // Closing with unsaved changes asks; Cancel keeps the screen open.
        BoxHook::push(vbCancel);
        // unload() returns false when the user chose to stay.
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("The definitions have changed. Save?"));
    }

    // A definition with a missing name or laboratory or an odd InUse is listed
    // with empty texts, and the rows after it still are.
    void incompleteDefinitionsAreListed()
    {
        // The three rows are incomplete in different ways: a null laboratory, an in-use value of
        // 7, and a null in-use value. None of them may end the fill before the rows after it.
        addDefinition("A1", "Aldosterone", "General", QVariant());
        addDefinition("B1", "Bile Acids", "General", "Lab", 7);
        addDefinition("C1", "Cortisol", "General");
        db::exec(0, "UPDATE ExternalDefinitions SET InUse = NULL WHERE QlnCode = 'C1'");
        auto f = openTests();
        QCOMPARE(gridColumn(f->g, 1), (QStringList{"Aldosterone", "Bile Acids", "Cortisol"}));
        QCOMPARE(gridColumn(f->g, 4), (QStringList{"", "Lab", "Farley Lab"}));
        // Nothing but the stored 1 is shown as Yes; 7 and null are both shown as No.
        QCOMPARE(gridColumn(f->g, 6), (QStringList{"Yes", "No", "No"}));
        QCOMPARE(f->lblABC->text(), QString("A"));
    }

    // Exports first with an empty grid, which opens no document, and then with one test. The title
    // is expected in the first cell, bold and merged, while the test's name may stand in whichever
    // cell the layout gives it.
    void exportAndPrint()
    {
        // The folder is deleted with this object, so it has to live until the exported sheet has
        // been read.
        QTemporaryDir dir;
        setExportFolder(dir.path());
        // The list of opened documents is not private to this test, so the checks compare with its
        // size at this point.
        const qsizetype opened = openedDocuments().size();
        auto f = openTests("Micro");
        f->cmdExcel->click();
        QCOMPARE(BoxHook::last().text, QString("Nothing to export"));
        QCOMPARE(openedDocuments().size(), opened);

        addDefinition("A1", "Aldosterone", "Micro");
        // The definition was stored behind the open screen, so the grid must be filled again
        // before there is something to export.
        f->FillG();
        f->cmdExcel->click();
        // The folder setting is needed while the sheet is written. It is cleared before the checks
        // that follow, because a failing check would leave the method with it still set.
        setExportFolder({});
        QCOMPARE(openedDocuments().size(), opened + 1);
        const xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text["A1"], QString("External Tests List"));
        QVERIFY(s.bold["A1"]);
        QCOMPARE(s.merged.size(), 1);
        QVERIFY(s.text.values().contains("Aldosterone"));

        f->cmdPrint->click();
        QVERIFY(!LinePrinter::pdfFiles().isEmpty());
    }

    // Both printed lists show every column of every row on the paper, each
    // row on one line under the heading line at the list's 12 pt, however
    // long the laboratory's address or the comment: the widest columns of
    // free text give up what a landscape page lacks; a test's name, range,
    // units, code, phone and fax are printed whole.
    void printedListsShowEveryColumn()
    {
        const QString address = "Farley Regional Reference Laboratory Services";
        addExternal("TSH1", "Thyroid Stimulating Hormone Receptor Ab", address, "General",
                    {{"InUse", 1}, {"NormalRange", "0.00 - 1.75 IU/L"}, {"Units", "IU/L"},
                     {"Comment", "Send frozen, same day, with the request form"}});
        addDefinition("A1", "Aldosterone", "General");
        auto tests = openTests("General");
        tests->cmdPrint->click();
        QList<qvtest::PdfPage> pages = qvtest::pdfPages(LinePrinter::pdfFiles().last());
        QCOMPARE(pages.size(), 1);
        qvtest::PrintoutRules rules;
        // "..." stands where a text may be cut short. In the first line the address and the
        // comment give way, while the name and the range must be complete; the second line is
        // short enough to be printed in full.
        rules.lines = {"TSH1 Thyroid Stimulating Hormone Receptor Ab 0.00 - 1.75 IU/L IU/L Farley ... Send ... Yes",
                       "A1 Aldosterone 1-10 ug/L Farley Lab Yes"};
        // These are the values that must appear whole on the paper, wherever the column widths
        // fall.
        rules.values = {"Thyroid Stimulating Hormone Receptor Ab", "0.00 - 1.75 IU/L"};
        QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n') + '\n' + pages[0].lines().join('\n')));
        QStringList lines = pages[0].lines();
        QCOMPARE(lines.value(0), QString("Code Test Name Normal Range Units Address Send To Comment InUse"));

        auto addresses = std::make_unique<frmAddress>();
        addresses->Form_Load();
        addresses->show();
        addresses->txtCode->setText("FRRL");
        addresses->txtAddr[0]->setText(address);
        addresses->txtAddr[1]->setText("Unit 4, Meadowbank Business Park");
        addresses->txtAddr[2]->setText("Ballymount Road Upper");
        addresses->txtAddr[3]->setText("Dublin 24");
        addresses->txtPhone->setText("+353 1 555 0199");
        addresses->txtFAX->setText("+353 1 555 0198");
        addresses->cmdAdd->click();
        addresses->cmdPrint->click();
        pages = qvtest::pdfPages(LinePrinter::pdfFiles().last());
        // The same rules serve the second list with its own lines and values. Three of the address
        // parts are cut, while "Dublin 24" and both numbers fit.
        rules.lines = {"FRRL Farley ... Unit ... Ballymount ... Dublin 24 +353 1 555 0199 +353 1 555 0198"};
        rules.values = {"+353 1 555 0199", "+353 1 555 0198"};
        faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n') + '\n' + pages[0].lines().join('\n')));
        lines = pages[0].lines();
        QCOMPARE(lines.value(0), QString("Code Send to Address (1) Address (2) Address (3) Phone FAX"));
    }

    // Codes are stored upper-cased; a code in use is replaced only on Yes;
    // Delete shows between a row click and typing.
    // A definition added or deleted, or an address deleted, whose table cannot
    // be written (held or gone) is told once; the list stays as stored and
    // the boxes keep what was typed.
    void aDefinitionOrAddressChangeThatFailsIsTold_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("told");
        QTest::newRow("a definition added") << "add" << "\"Add to List\" could not be done. Nothing was changed.";
        QTest::newRow("a definition deleted") << "delete" << "\"Delete\" could not be done. Nothing was changed.";
        QTest::newRow("an address deleted") << "address" << "\"Delete\" could not be done. Nothing was changed.";
    }
    void aDefinitionOrAddressChangeThatFailsIsTold()
    {
        QFETCH(QString, road);
        QFETCH(QString, told);
        // Addresses have their own screen and table, so this road is done here and returns before
        // the part on definitions.
        if (road == "address") {
            db::insert(qvtest::conn(), "ExtAddress", {{"Code", "FAR"}, {"Addr0", "Farley Lab"}});
            auto f = std::make_unique<frmAddress>();
            f->Form_Load();
            f->show();
            // The click fills the boxes with the address, which is what Delete then works on.
            f->grdAddr->clickCell(1, 2);
            BoxHook::reset();
            // With the table renamed, each statement on it fails, as it would if the table were
            // held or gone. The name is put back before the first check, since the checks read the
            // table and a failing one would otherwise leave it renamed.
            db::exec(0, "ALTER TABLE ExtAddress RENAME TO ExtAddressAway");
            f->cmdDelete_Click();
            db::exec(0, "ALTER TABLE ExtAddressAway RENAME TO ExtAddress");
            // The record was emptied just before, so comparing the whole list proves that the
            // failure was told once and nothing else was said.
            QCOMPARE(BoxHook::texts(), QStringList{told});
            QCOMPARE(count("SELECT COUNT(*) FROM ExtAddress"), 1);
            QCOMPARE(f->grdAddr->textMatrix(1, 0), QString("FAR"));
            QCOMPARE(f->txtCode->text(), QString("FAR"));
            return;
        }
        addDefinition("B12", "Vitamin B12", "General");
        auto f = openTests("General");
        f->cmbDepartment->setCurrentText("General");
        f->cmbDepartment_Click();
        if (road == "add") {
            f->txtTestName->setText("Ferritin");
            f->txtCode->setText("FER");
            f->cmbSendTo->setEditable(true);
            f->cmbSendTo->setEditText("Farley Lab");
        } else {
            // The click makes this test the current one for Delete. The question it raises is
            // wiped from the record by the reset below.
            f->g->clickCell(1, 1);
        }
        BoxHook::reset();
        db::exec(0, "ALTER TABLE ExternalDefinitions RENAME TO ExternalDefinitionsAway");
        // Both handlers are called with the table out of reach, so neither the check for a used
        // code nor the write can succeed.
        road == "add" ? f->cmdAddToList_Click() : f->cmdDelete_Click();
        db::exec(0, "ALTER TABLE ExternalDefinitionsAway RENAME TO ExternalDefinitions");
        QCOMPARE(BoxHook::texts(), QStringList{told});
        QCOMPARE(definitions(), QStringList{"General/B12/Vitamin B12"});
        QCOMPARE(gridColumn(f->g, 1), QStringList{"Vitamin B12"});
        // What was typed must still be there, so that Add can be pressed again once the table is
        // back.
        if (road == "add")
            QCOMPARE(f->txtTestName->text(), QString("Ferritin"));
    }

    // A test added to a panel or removed from it, or a panel removed, whose
    // table cannot be written (held or gone) is told once, the panels shown
    // as stored.
    void aPanelChangeThatFailsIsTold_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("told");
        QTest::newRow("a test added") << "add" << "\"Add to Panel\" could not be done. Nothing was changed.";
        QTest::newRow("a test removed") << "remove" << "\"Remove from Panel\" could not be done. Nothing was changed.";
        QTest::newRow("the panel removed") << "panel" << "\"Remove Panel\" could not be done. Nothing was changed.";
    }
    void aPanelChangeThatFailsIsTold()
    {
        QFETCH(QString, road);
        QFETCH(QString, told);
        addDefinition("ZN", "Zinc", "General");
        addDefinition("CU", "Copper", "General");
        addPanelRow("Trace", "Zinc", "General");
        auto f = std::make_unique<frmExtPanels>();
        f->Department = "General";
        f->Form_Load();
        f->show();
        if (road == "add") {
            // Adding needs a choice in both trees: the test on one side and the panel it goes to
            // on the other. Removing a test needs the member under its panel, and removing a panel
            // its top node.
            choose(f->tvTests, "C", "Copper");
            choose(f->tvPanels, "Trace");
        } else if (road == "remove") {
            choose(f->tvPanels, "Trace", "Zinc");
        } else {
            choose(f->tvPanels, "Trace");
        }
        BoxHook::reset();
        // The selections are made before the table is renamed, so the failure falls in the handler
        // being tested and not in preparing it.
        db::exec(0, "ALTER TABLE ExtPanels RENAME TO ExtPanelsAway");
        if (road == "add")
            f->cmdAdd_Click();
        else if (road == "remove")
            f->cmdRemove_Click();
        else
            f->cmdRemovePanel_Click();
        db::exec(0, "ALTER TABLE ExtPanelsAway RENAME TO ExtPanels");
        QCOMPARE(BoxHook::texts(), QStringList{told});
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels"), 1);
        // The tree must still show Trace with Zinc alone: Copper not added, Zinc not removed and
        // the panel not gone, whichever road was taken.
        QCOMPARE(topNodes(f->tvPanels), QStringList{"Trace"});
        QCOMPARE(nodeChildren(f->tvPanels, "Trace"), QStringList{"Zinc"});
    }

    // Walks one address through its life: refused without a first line, added, replaced on Yes,
    // chosen from the list and deleted.
    void addresses()
    {
        auto f = std::make_unique<frmAddress>();
        f->Form_Load();
        f->show();
        // The code alone is not enough. It is kept after the refusal, so the address can be
        // completed and added without typing it again.
        f->txtCode->setText("far");
        f->cmdAdd->click();
        QCOMPARE(BoxHook::last().text, QString("First line of Address must be filled."));
        QCOMPARE(BoxHook::last().caption, QString("Save Error"));
        f->txtAddr[0]->setText("Farley Lab");
        f->txtPhone->setText("0123");
        f->cmdAdd->click();
        // "far" is stored as FAR, and the boxes are emptied once the address is in the list.
        QCOMPARE(db::scalar(0, "SELECT Code FROM ExtAddress").toString(), QString("FAR"));
        QCOMPARE(f->grdAddr->textMatrix(1, 0), QString("FAR"));
        QVERIFY(f->txtCode->text().isEmpty());

        // "Far" meets the stored FAR, so case does not make a new address. No leaves the first
        // line as it was; Yes replaces it and the table still holds one row.
        f->txtCode->setText("Far");
        f->txtAddr[0]->setText("Farley Reference Lab");
        BoxHook::push(vbNo);
        f->cmdAdd->click();
        QCOMPARE(BoxHook::last().text, QString("This code already used. Edit this entry?"));
        QCOMPARE(db::scalar(0, "SELECT Addr0 FROM ExtAddress").toString(), QString("Farley Lab"));
        BoxHook::push(vbYes);
        f->cmdAdd->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ExtAddress"), 1);
        QCOMPARE(db::scalar(0, "SELECT Addr0 FROM ExtAddress").toString(), QString("Farley Reference Lab"));

        QVERIFY(f->cmdDelete->isHidden());
        // A click on a row fills the boxes and brings up Delete, since they now show an address
        // that is stored.
        f->grdAddr->clickCell(1, 2);
        QVERIFY(!f->cmdDelete->isHidden());
        QCOMPARE(f->txtAddr[0]->text(), QString("Farley Reference Lab"));
        // One typed character makes the boxes differ from the stored row, so Delete is hidden
        // again.
        QTest::keyClicks(f->txtPhone, "4");
        QVERIFY(f->cmdDelete->isHidden());
        // Another row over typing not added asks first.
        BoxHook::push(vbNo);
        // The No gives up the typed character and loads the row anew, which brings Delete back.
        f->grdAddr->clickCell(1, 0);
        QCOMPARE(BoxHook::last().text, QString("The address typed has changed. Save?"));
        QVERIFY(!f->cmdDelete->isHidden());
        f->cmdDelete->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ExtAddress"), 0);
    }

    // An address typed and not added is asked about on leaving: Cancel
    // stays with it, No gives it up, Yes adds it.
    // An address chosen from the list is replaced or taken off only as the
    // list showed it: changed or removed at another workstation since, the
    // Add or Delete is refused in one sentence, the stored row stays as the
    // other left it and the boxes keep what was typed.
    void anAddressChosenIsChangedOnlyAsShown_data()
    {
        // "stored" lists code and first line only, so the row with the changed phone still expects
        // FAR/Farley Lab. That row shows that a change to the phone alone is enough to refuse
        // Delete.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("edited, its address changed meanwhile")
            << "add" << "UPDATE ExtAddress SET Addr0 = 'Farley North' WHERE Code = 'FAR'" << QStringList{"FAR/Farley North"};
        QTest::newRow("edited, removed meanwhile") << "add" << "DELETE FROM ExtAddress WHERE Code = 'FAR'" << QStringList{};
        QTest::newRow("deleted, its phone changed meanwhile")
            << "delete" << "UPDATE ExtAddress SET Phone = '999' WHERE Code = 'FAR'" << QStringList{"FAR/Farley Lab"};
        QTest::newRow("deleted, removed meanwhile") << "delete" << "DELETE FROM ExtAddress WHERE Code = 'FAR'" << QStringList{};
    }
    void anAddressChosenIsChangedOnlyAsShown()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, stored);
        db::insert(qvtest::conn(), "ExtAddress", {{"Code", "FAR"}, {"Addr0", "Farley Lab"}, {"Phone", "0123"}});
        auto f = std::make_unique<frmAddress>();
        f->Form_Load();
        f->show();
        f->grdAddr->clickCell(1, 1);
        QCOMPARE(f->txtAddr[0]->text(), QString("Farley Lab"));
        // The second connection plays the other workstation and writes after the row was chosen,
        // so the boxes hold an outdated address.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        BoxHook::reset();
        if (road == "add") {
            // The second line is edited and the code left alone, so Add finds the code in use and
            // asks before it compares the row.
            f->txtAddr[1]->setText("Level 2");
            BoxHook::push(vbYes); // This code already used. Edit this entry?
            f->cmdAdd->click();
        } else {
            f->cmdDelete->click();
        }
        QStringList now;
        for (const db::Row& r : db::rows(0, "SELECT Code, Addr0 FROM ExtAddress ORDER BY Code"))
            now << r["Code"].toString() + "/" + r["Addr0"].toString();
        QCOMPARE(now, stored);
        QVERIFY2(BoxHook::last().text.contains("at another workstation"), qPrintable(BoxHook::last().text));
        if (road == "add")
            QCOMPARE(f->txtAddr[1]->text(), QString("Level 2"));
        // Told once, a second press acts knowingly on the address as stored now.
        if (!stored.isEmpty() && road == "add") {
            // The refusal has brought the screen up to date with the stored row, so the same step
            // now goes through: the edit is written with Yes, or the address is deleted. Where the
            // row was removed elsewhere, no second press is tried.
            BoxHook::push(vbYes);
            f->cmdAdd->click();
            QCOMPARE(db::scalar(0, "SELECT Addr1 FROM ExtAddress").toString(), QString("Level 2"));
        } else if (!stored.isEmpty()) {
            f->cmdDelete->click();
            QCOMPARE(count("SELECT COUNT(*) FROM ExtAddress"), 0);
        }
    }

    // Three ways to leave times three answers gives nine rows. The answers are cast to long
    // because the column is declared as long and the fetch below has to use the same type.
    void anAddressTypedIsAskedAboutOnLeaving_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("stored");
        for (const char* road : {"Escape", "Exit", "close box"}) {
            QTest::addRow("%s, Cancel: stays", road) << road << long(vbCancel) << 0;
            QTest::addRow("%s, No: given up", road) << road << long(vbNo) << 0;
            QTest::addRow("%s, Yes: added", road) << road << long(vbYes) << 1;
        }
    }
    void anAddressTypedIsAskedAboutOnLeaving()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(int, stored);
        auto f = std::make_unique<frmAddress>();
        f->Form_Load();
        f->show();
        f->txtCode->setFocus();
        QTest::keyClicks(f->txtCode, "far");
        QTest::keyClicks(f->txtAddr[0], "Farley Lab");
        // The answer is queued before leaving because each of the three ways opens the question at
        // once.
        BoxHook::push(answer);
        if (road == "Escape") {
            // Escape is sent to the address box, so it has to work from an entry box and not just
            // from the Exit button.
            f->txtAddr[0]->setFocus();
            QTest::keyClick(f->txtAddr[0], Qt::Key_Escape);
        } else if (road == "Exit") {
            f->cmdCancel->click();
        } else {
            f->close();
        }
        QCOMPARE(BoxHook::last().text, QString("The address typed has changed. Save?"));
        // Cancel alone keeps the screen open. Of the two answers that close it, Yes is the one
        // that leaves a stored row.
        QCOMPARE(f->isUnloaded(), answer != vbCancel);
        QCOMPARE(count("SELECT COUNT(*) FROM ExtAddress"), stored);
        if (answer == vbCancel)
            QCOMPARE(f->txtAddr[0]->text(), QString("Farley Lab"));
    }

    // The key is the node a test is filed under: its first letter in capitals, "#" and the digit
    // for a digit, and "Other" for the rest. "17-OH Progesterone" goes under #1, and the accented
    // first letter goes under Other, not under O.
    void treeKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("a letter, either case") << "ferritin" << "F";
        QTest::newRow("a digit") << "17-OH Progesterone" << "#1";
        QTest::newRow("a bracket goes under Other") << "(1-3)-Beta-D-Glucan" << "Other";
        QTest::newRow("an accented letter goes under Other") << QString::fromUtf8("Ötzi") << "Other";
        QTest::newRow("one character") << "Q" << "Q";
    }
    void treeKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(orders::ExtTreeKey(name), key);
    }

    // "General" shows every department's tests and panels and stores its own
    // rows; a test added twice is two rows and one node; a name under "Other"
    // does not end the fill; an empty new panel is gone after a refill.
    void panels()
    {
        // Two of the definitions belong to Micro and must still be found in the "General" view,
        // one of them under "Other" and one under a letter.
        addDefinition("G1", "(1-3)-Beta-D-Glucan", "Micro");
        addDefinition("AS", "Aspergillus Ag", "Micro");
        addDefinition("ZN", "Zinc", "General");
        addPanelRow("Fungal", "Aspergillus Ag", "Micro");
        // The name is stored with a line break, which the tree must not show: the check below
        // expects plain "Zinc".
        addPanelRow("Trace", "Zinc\r\n", "General");
        auto f = std::make_unique<frmExtPanels>();
        f->Department = "General";
        f->Form_Load();
        f->show();
        QCOMPARE(f->cmbDepartment->itemText(0), QString("General"));
        QCOMPARE(f->cmbDepartment->count(), 2);
        QCOMPARE(nodeChildren(f->tvTests, "Other"), QStringList{"(1-3)-Beta-D-Glucan"});
        QCOMPARE(nodeChildren(f->tvTests, "Z"), QStringList{"Zinc"});
        QCOMPARE(nodeChildren(f->tvTests, "A"), QStringList{"Aspergillus Ag"});
        QCOMPARE(topNodes(f->tvTests).last(), QString("Other"));
        QCOMPARE(topNodes(f->tvPanels), (QStringList{"Fungal", "Trace"}));
        QCOMPARE(nodeChildren(f->tvPanels, "Trace"), QStringList{"Zinc"});

        // The blanks around the name are dropped. The new panel is so far a node with a key of its
        // own, without a stored row; the first test added to it writes one.
        BoxHook::push("  Mould ");
        f->cmdAddNew->click();
        QCOMPARE(topNodes(f->tvPanels).last(), QString("Mould"));
        QCOMPARE(frmExtPanels::nodeKey(f->tvPanels->topLevelItem(2)), QString("newkey1"));
        // Adding the same test twice writes two rows. They carry the definition's code G1 and the
        // department General, though the test itself is defined in Micro.
        for (int i = 0; i < 2; ++i) {
            choose(f->tvTests, "Other", "(1-3)-Beta-D-Glucan");
            choose(f->tvPanels, "Mould");
            f->cmdAdd->click();
        }
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels WHERE PanelName = 'Mould' AND Department = 'General' "
                       "AND Content = 'G1'"),
                 2);
        // Filled again from the database, the two rows must come out as a single node.
        f->FilltvPanels();
        QCOMPARE(nodeChildren(f->tvPanels, "Mould"), QStringList{"(1-3)-Beta-D-Glucan"});

        // The "General" view removes only "General" rows and says so.
        choose(f->tvPanels, "Fungal");
        QVERIFY(f->cmdRemovePanel->isEnabled());
        // Fungal is visible here, but its rows are Micro's, so the removal takes nothing and the
        // message names the owner.
        f->cmdRemovePanel->click();
        QCOMPARE(BoxHook::last().text, QString("Nothing removed: the panel belongs to Micro"));
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels WHERE PanelName = 'Fungal'"), 1);
        // With a test chosen and not a panel, Remove Panel is disabled. Remove then has to take
        // both rows of the test, since the tree shows them as one.
        choose(f->tvPanels, "Mould", "(1-3)-Beta-D-Glucan");
        QVERIFY(!f->cmdRemovePanel->isEnabled());
        f->cmdRemove->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels WHERE PanelName = 'Mould'"), 0);

        // An empty new panel vanishes at the department change.
        BoxHook::push("Empty");
        f->cmdAddNew->click();
        f->cmbDepartment->setCurrentText("Micro");
        f->cmbDepartment_Click();
        QCOMPARE(f->lblDepartment->text(), QString("Micro"));
        // Two panels are missing for different reasons: "Empty" never had a stored row, and Trace
        // belongs to General.
        QCOMPARE(topNodes(f->tvPanels), QStringList{"Fungal"});
        // The letter node is there but holds nothing: Zinc is defined in General, and a missing
        // node would have given "<no node>".
        QCOMPARE(nodeChildren(f->tvTests, "Z"), QStringList{});
        choose(f->tvPanels, "Fungal");
        // The same removal that was refused in the "General" view succeeds here, because the
        // department shown now owns the panel.
        f->cmdRemovePanel->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels WHERE PanelName = 'Fungal'"), 0);
        QVERIFY(topNodes(f->tvPanels).isEmpty());
    }

    // A test added to a panel in the "General" view goes under the panel's own
    // department, so the panel is not split in two.
    void addedTestJoinsThePanelsDepartment_data()
    {
        // A panel that has rows passes its department on to the test added. A new panel has none,
        // so the department on show, General, is used.
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("department");
        QTest::newRow("a panel of another department") << "Fungal" << "Micro";
        QTest::newRow("a panel of General") << "Trace" << "General";
        QTest::newRow("a new panel") << "Mould" << "General";
    }
    void addedTestJoinsThePanelsDepartment()
    {
        QFETCH(QString, panel);
        QFETCH(QString, department);
        addDefinition("AS", "Aspergillus Ag", "Micro");
        addDefinition("ZN", "Zinc", "General");
        // Both stored panels hold a test other than Zinc, so the Zinc row read at the end can be
        // nothing but the one just added.
        addPanelRow("Fungal", "Aspergillus Ag", "Micro");
        addPanelRow("Trace", "Aspergillus Ag", "General");
        auto f = std::make_unique<frmExtPanels>();
        f->Department = "General";
        f->Form_Load();
        f->show();
        if (panel == "Mould") {
            // The new panel has to exist as a node before it can be chosen below; the other two
            // come from their stored rows.
            BoxHook::push("Mould");
            f->cmdAddNew->click();
        }
        choose(f->tvTests, "Z", "Zinc");
        choose(f->tvPanels, panel);
        f->cmdAdd->click();
        QCOMPARE(db::scalar(0, "SELECT Department FROM ExtPanels WHERE PanelName = ? AND TestName = 'Zinc'", {panel})
                     .toString(),
                 department);
    }

    // The trees show names without the line break an older editor stored
    // with some; removing and adding work on the stored spelling.
    void namesStoredWithALineBreak_data()
    {
        // "definition" is the spelling in the definitions, and "stored" the spellings of the
        // panel's rows. Between them the rows put the line break on one side, on both spellings of
        // a member, and on the other side.
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("a member stored with a line break is removed") << "Zinc" << QStringList{"Zinc\r\n"};
        QTest::newRow("a member stored under both spellings shows once and goes whole")
            << "Zinc" << QStringList{"Zinc", "Zinc\r\n"};
        QTest::newRow("a definition stored with a line break gives its code") << "Zinc\r\n" << QStringList{"Zinc"};
    }
    void namesStoredWithALineBreak()
    {
        QFETCH(QString, definition);
        QFETCH(QStringList, stored);
        addDefinition("ZN", definition, "General");
        for (const QString& t : stored)
            addPanelRow("Trace", t, "General");
        auto f = std::make_unique<frmExtPanels>();
        f->Department = "General";
        f->Form_Load();
        f->show();
        // Whichever spellings are stored, the panel shows one node with the plain name.
        QCOMPARE(nodeChildren(f->tvPanels, "Trace"), QStringList{"Zinc"});
        // The boxes so far are noted, so the check after Remove proves that it neither asked nor
        // reported a failure.
        const QStringList before = BoxHook::texts();
        choose(f->tvPanels, "Trace", "Zinc");
        f->cmdRemove->click();
        QCOMPARE(BoxHook::texts(), before);
        // None of the rows may remain, in either spelling. With its last test gone, the panel
        // leaves the tree as well.
        QCOMPARE(count("SELECT COUNT(*) FROM ExtPanels WHERE PanelName = 'Trace'"), 0);
        QVERIFY(topNodes(f->tvPanels).isEmpty());

        // The second half adds the test from the other tree. The new row must hold the plain name
        // and still get the code ZN, even when the definition is stored with the line break.
        BoxHook::push("Metals");
        f->cmdAddNew->click();
        choose(f->tvTests, "Z", "Zinc");
        choose(f->tvPanels, "Metals");
        f->cmdAdd->click();
        QCOMPARE(db::scalar(0, "SELECT Content FROM ExtPanels WHERE PanelName = 'Metals' AND TestName = 'Zinc'")
                     .toString(),
                 QString("ZN"));
    }

    // A test is found under its name as the database compares it: the panel
    // row gets the definition's code and the panel's department whatever the
    // case it is typed in.
    void aPanelTestIsFoundAsTheDatabaseComparesIt_data()
    {
        QTest::addColumn<QString>("test");
        QTest::newRow("the same spelling") << "Zinc";
        QTest::newRow("another case") << "ZINC";
    }
    void aPanelTestIsFoundAsTheDatabaseComparesIt()
    {
        QFETCH(QString, test);
        // Three spellings meet here: the definition has Zinc, the panel row zinc, and the test is
        // asked for as Zinc or ZINC. A comparison that minded case would miss at least one of
        // them.
        addDefinition("ZN", "Zinc", "Micro");
        addPanelRow("Fungal", "zinc", "Micro");
        // Called without a screen: the first call finds the department of a panel that has the
        // test, the second adds the test to a panel with no rows and returns the department it was
        // stored under.
        QCOMPARE(orders::ExtPanelDepartmentOf("Fungal", test), QString("Micro"));
        QCOMPARE(orders::AddExtPanelTest("Metals", test, "Micro"), QString("Micro"));
        QCOMPARE(db::scalar(0, "SELECT Content FROM ExtPanels WHERE PanelName = 'Metals'").toString(), QString("ZN"));
    }
};

QV_TEST(TestExternalScreens)
#include "tst_externalscreens.moc"
