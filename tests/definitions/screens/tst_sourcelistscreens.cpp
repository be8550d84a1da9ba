// The GP, clinician and ward lists as a user works them: adding, editing,
// toggling, sorting, moving, saving and the print-suppression list, read back
// from the database.
#include "db/Sql.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/frmGps.h"
#include "definitions/screens/frmWardList.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include "support/XlsxRead.h"
#include "support/PdfText.h"
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace tst_sourcelistscreens {

// The name stored for hospital code EXH. start() puts its upper-case form into HospName[0], so the
// site's own name and the name in the list differ in case while the tests run.
const QString Hospital = QStringLiteral("Example Hospital");

// Two hospitals, so that a test can show that rows of one are neither listed nor saved with the
// other. OTH comes second in list order unless a test rewrites ListOrder in Lists.
void hospitals()
{
    addRow("HO", "EXH", Hospital, 1);
    addRow("HO", "OTH", "Other Hospital", 2);
}

// Writes straight to the table, so the row counts as stored before the screen opens. The text
// fills Text and SurName alike, and the fixed fax, MC1, Compiled and HealthLink are the values
// later tests look for after an edit.
void gpRow(const QString& code, const QString& text, int order, const QString& hospital = "EXH")
{
    db::insert(qvtest::conn(), "GPs",
               {{"Code", code}, {"Text", text}, {"HospitalCode", hospital}, {"InUse", 1}, {"ListOrder", order},
                {"SurName", text}, {"Fax", "0123456"}, {"MCNumber", "MC1"}, {"Compiled", 1}, {"HealthLink", 1}});
}

// Title, forename and ward are left out, so a test that needs one of them sets it on the screen.
void clinicianRow(const QString& code, const QString& text, int order)
{
    db::insert(qvtest::conn(), "Clinicians",
               {{"Code", code}, {"Text", text}, {"SurName", text}, {"HospitalCode", "EXH"}, {"InUse", 1},
                {"ListOrder", order}});
}

// Both rule columns are left out on purpose: opensOnTheFirstHospitalAndReadsNullRules() needs a
// ward whose rules were never stored.
void wardRow(const QString& code, const QString& text, int order, const QString& hospital = "EXH")
{
    db::insert(qvtest::conn(), "Wards",
               {{"Code", code}, {"Text", text}, {"HospitalCode", hospital}, {"InUse", 1}, {"ListOrder", order}});
}

namespace tst_sourcelistscreens {
// Starts at 1 because row 0 is the heading. A list without entries still shows one blank row, so
// the result there is one empty string and not an empty list.
QStringList column(const FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}

// Code=ListOrder of a hospital's rows, in list order.
QStringList stored(const QString& table, const QString& hospital = "EXH")
{
    // Equal orders fall back to the code, which keeps the result the same on each run. A row AAA
    // with ListOrder 5 comes out as "AAA=5".
    QStringList out;
    // The table name comes from the tests' own calls.
    for (const db::Row& r : db::rows(0, "SELECT Code, ListOrder FROM " + table +
                                            " WHERE HospitalCode = ? ORDER BY ListOrder, Code",
                                     {hospital}))
        out.append(r["Code"].toString() + "=" + r["ListOrder"].toString());
    return out;
}
} // namespace tst_sourcelistscreens

// Title, forename and address boxes are not touched, so a test fills them before calling this.
// Without a fax argument the fax box is emptied.
void addGP(frmGps& f, const QString& code, const QString& surname, const QString& fax = {})
{
    f.txtCode->setText(code);
    f.txtSurName->setText(surname);
    f.txtFax->setText(fax);
    f.cmdAdd->click();
}

// click() does nothing on a disabled button, and Add here is disabled until code and surname both
// hold text. A test of the checks behind it calls cmdAdd_Click() instead.
void addClinician(frmClinicians& f, const QString& code, const QString& surname)
{
    f.txtCode->setText(code);
    f.txtSurName->setText(surname);
    f.cmdAdd->click();
}

// Unlike the clinicians' Add, this button can be clicked with an empty code, so the refusals can
// be reached through it.
void addWard(frmWardList& f, const QString& code, const QString& name)
{
    f.txtCode->setText(code);
    f.txtWard->setText(name);
    f.cmdAdd->click();
}

// One string per row, such as "GP|EXA|Biochemistry|Dr Same Code|1". Both types are read, GP rows
// before WARD rows, so a comparison also shows that rows of the other type with the same code were
// left alone.
QStringList suppressions()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Type, GPCode, Department, GPName, Disable FROM DisablePrinting "
                                        "ORDER BY Type, Department"))
        out.append(QStringList{r["Type"].toString(), r["GPCode"].toString(), r["Department"].toString(),
                               r["GPName"].toString(), r["Disable"].toString()}
                       .join('|'));
    return out;
}

// Sets the state of every item, so a department not named is unticked and an empty list clears
// them all. A name that is not in the list is passed over silently.
void tick(QListWidget* l, const QStringList& departments)
{
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState(departments.contains(l->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

// Shared set-up of the list tests. start() and finish() are plain methods that Qt Test does not
// run by itself, so each derived class calls them from init() and cleanup(), which run around each
// test function and each of its data rows.
class SourceListTest : public QObject {
    Q_OBJECT
protected:
    // The old site name has to be read before HospName[0] is overwritten, or finish() would put
    // the test's own name back.
    void start()
    {
        qvtest::clean();
        m_site = HospName[0];
        HospName[0] = Hospital.toUpper();
        hospitals();
    }
    // Called from cleanup(), which Qt Test also runs after a failed test, so the global name does
    // not leak into the next one.
    void finish() { HospName[0] = m_site; }

private:
    // What HospName[0] held before the test, kept from start() to finish().
    QString m_site;
};

// Each test stores its rows first, opens the screen on them, works it through its widgets and
// reads grid and table back. Answers to message boxes are queued in BoxHook before the click that
// raises the box, in the order the boxes appear.
class TestGpScreen : public SourceListTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // The other hospital's GP is stored to show that it is neither listed nor renumbered. The code
    // " ab1" is trimmed and put in upper case, and the name is joined from title, forename and
    // surname to "Dr Ann Able".
    void emptyHospitalShowsOneBlankRowUntilTheFirstGP()
    {
        gpRow("OGP", "Other GP", 1, "OTH");
        auto f = openScreen<frmGps>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - G. P. Entry"));
        QCOMPARE(f->cmbHospital->currentText(), Hospital);
        // The heading and one blank row.
        QCOMPARE(f->g->rows(), 2);
        QVERIFY(f->g->textMatrix(1, 0).isEmpty());
        QVERIFY(f->cmdSave->isHidden());
        f->txtTitle->setText("Dr");
        f->txtForeName->setText("Ann");
        addGP(*f, " ab1", "Able");
        // The first GP takes the place of the blank row. Had that row stayed, the column would
        // hold an empty string beside AB1.
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), QStringList{"AB1"});
        QCOMPARE(f->g->textMatrix(1, gp::Name), QString("Dr Ann Able"));
        QCOMPARE(f->g->textMatrix(1, gp::InUse), QString("Yes"));
        QVERIFY(!f->cmdSave->isHidden());
        QVERIFY(f->txtCode->text().isEmpty() && f->txtSurName->text().isEmpty());

        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(f->pb->isHidden());
        QCOMPARE(f->cmdSave->text(), QString("&Save"));
        QCOMPARE(tst_sourcelistscreens::stored("GPs"), QStringList{"AB1=1"});
        // The save of one hospital leaves the other's row at its order, although both now have a
        // row numbered 1.
        QCOMPARE(tst_sourcelistscreens::stored("GPs", "OTH"), QStringList{"OGP=1"});
        QCOMPARE(db::scalar(0, "SELECT Text FROM GPs WHERE Code = 'AB1'").toString(), QString("Dr Ann Able"));
    }

    // codeAfter is what the code box holds once the message is gone. Two blanks are not three
    // characters either, yet the message is "Enter Code", so the empty check comes before the
    // length check. "ab" is already in upper case when its length is refused, and a code in use is
    // cleared from the box.
    void addRefusesInOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("codeAfter");
        QTest::newRow("no code") << "  " << "Smith" << "Enter Code" << "";
        QTest::newRow("two characters") << "ab" << "Smith" << "Code Length must be 3 Chars." << "AB";
        QTest::newRow("no surname") << "NEW" << " " << "Enter Surname" << "NEW";
        QTest::newRow("a saved code of this hospital") << "exg" << "Smith" << "Code Already Exists!" << "";
    }
    // Whatever the reason, a refusal adds no row and does not bring Save on show. "exg" is refused
    // because it is compared in upper case with the stored EXG.
    void addRefusesInOrder()
    {
        gpRow("EXG", "Dr Example", 1);
        auto f = openScreen<frmGps>();
        QFETCH(QString, code);
        QFETCH(QString, surname);
        BoxHook::push(vbOK);
        addGP(*f, code, surname);
        QTEST(BoxHook::last().text, "message");
        QTEST(f->txtCode->text(), "codeAfter");
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), QStringList{"EXG"});
        QVERIFY(f->cmdSave->isHidden());
    }

    // NEW has no stored row, so saving it needs an INSERT, which is the write refused here. Save
    // has to stay on show, since the new row exists nowhere but in the grid.
    void failedSaveSaysSoAndKeepsSave()
    {
        gpRow("EXG", "Dr Example", 1);
        auto f = openScreen<frmGps>();
        addGP(*f, "NEW", "Unsaved");
        {
            // Lives for this one click: the block ends it before the table is read back.
            RefuseWrites refuse("GPs", "INSERT");
            f->cmdSave->click();
        }
        QCOMPARE(BoxHook::last().text, QString("The list was not saved."));
        QVERIFY(!f->cmdSave->isHidden());
        QCOMPARE(tst_sourcelistscreens::stored("GPs"), QStringList{"EXG=1"});
    }

    void unsavedCodeAddedAgainIsRefused()
    {
        // Two rows of one code are one GP once stored: the second would take
        // the first one's place without a word.
        gpRow("EXG", "Dr Example", 1);
        auto f = openScreen<frmGps>();
        addGP(*f, "DUP", "First", "111");
        BoxHook::push(vbOK);
        addGP(*f, "DUP", "Second", "222");
        QCOMPARE(BoxHook::last().text, QString("Code Already Exists!"));
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"EXG", "DUP"}));
        // The fax tells the two entries apart: 111 belongs to the first and has to be the one
        // stored. DUP gets order 2, one above EXG.
        f->cmdSave->click();
        QCOMPARE(tst_sourcelistscreens::stored("GPs"), (QStringList{"EXG=1", "DUP=2"}));
        const db::Row r = db::rows(0, "SELECT SurName, Fax FROM GPs WHERE Code = 'DUP'").first();
        QCOMPARE(r["SurName"].toString(), QString("First"));
        QCOMPARE(r["Fax"].toString(), QString("111"));
    }

    // Follows one row through Edit and Add: Yes moves it from the grid into the boxes, Add puts it
    // back at the end, and Save writes it. Values without an entry box, such as the in-use state,
    // have to survive the trip as well.
    void editAndAddBackKeepsTheSwitchesAndGoesLast()
    {
        gpRow("EXG", "Dr Example", 1);
        gpRow("EXF", "Dr Family", 2);
        // gpRow() stores GPs in use, so the retired state is set here. A row added as new would
        // read "Yes", which makes a lost switch visible.
        db::exec(0, "UPDATE GPs SET InUse = 0 WHERE Code = 'EXG'");
        auto f = openScreen<frmGps>();
        QCOMPARE(f->g->textMatrix(1, gp::InUse), QString("No"));
        BoxHook::push(vbYes);
        f->g->clickCell(1, gp::Code);
        QCOMPARE(BoxHook::last().text, QString("Edit/Remove this line?"));
        // The code identifies the stored row, so it is locked for as long as that row is in the
        // boxes and freed again by Add.
        QVERIFY(f->txtCode->isReadOnly());
        QCOMPARE(f->lblCompiled->text(), QString("Yes"));
        QCOMPARE(f->lblHealthlink->text(), QString("Yes"));
        QCOMPARE(f->txtMCNumber->text(), QString("MC1"));
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), QStringList{"EXF"});
        // Adding it back is not refused although the code is stored.
        f->cmdAdd->click();
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"EXF", "EXG"}));
        QVERIFY(!f->txtCode->isReadOnly());
        // The labels fall back after Add, so the next GP entered does not inherit the switches of
        // the one just edited.
        QCOMPARE(f->lblCompiled->text(), QString("No"));
        // EXF stays at 2, so EXG needs a number above it and goes from 1 to 3.
        f->cmdSave->click();
        // It goes below the others; the row left in place keeps its order.
        QCOMPARE(tst_sourcelistscreens::stored("GPs"), (QStringList{"EXF=2", "EXG=3"}));
        const db::Row r = db::rows(0, "SELECT InUse, Compiled, HealthLink, MCNumber FROM GPs WHERE Code = 'EXG'").first();
        QCOMPARE(r["InUse"].toInt(), 0); // an edit does not put a retired GP back in the pick lists
        QCOMPARE(r["Compiled"].toInt(), 1);
        QCOMPARE(r["HealthLink"].toInt(), 1);
        QCOMPARE(r["MCNumber"].toString(), QString("MC1"));

        // No leaves the row where it was.
        BoxHook::push(vbNo);
        f->g->clickCell(1, gp::Code);
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"EXF", "EXG"}));
        QVERIFY(f->g->isEnabled());
    }

    // Save stores surname, forename and address in proper case, while Text keeps the name as it
    // was joined from the typing. So SurName reads "O'Brien" and Text "mary o'brien" in the same
    // row.
    void namesAndAddressesAreProperCasedWhenSaved()
    {
        auto f = openScreen<frmGps>();
        f->txtForeName->setText("mary");
        f->txtAddr0->setText("main street");
        addGP(*f, "OBR", "o'brien");
        QCOMPARE(f->g->textMatrix(1, gp::SurName), QString("o'brien"));
        f->cmdSave->click();
        const db::Row r = db::rows(0, "SELECT SurName, ForeName, Addr0, Text FROM GPs WHERE Code = 'OBR'").first();
        QCOMPARE(r["SurName"].toString(), QString("O'Brien"));
        QCOMPARE(r["ForeName"].toString(), QString("Mary"));
        QCOMPARE(r["Addr0"].toString(), QString("Main Street"));
        QCOMPARE(r["Text"].toString(), QString("mary o'brien"));
        // The grid keeps what was typed until the next load.
        QCOMPARE(f->g->textMatrix(1, gp::SurName), QString("o'brien"));
    }

    // Fax and MC number ask for a value in a box; the In Use, Compiled and HealthLink cells change
    // at the click. All of these wait in the grid until Save.
    void cellsToggleAndAskInPlace()
    {
        gpRow("EXG", "Dr Example", 1);
        auto f = openScreen<frmGps>();
        // Cancel and an empty answer are different: cancelling keeps 0123456 and leaves Save
        // hidden, while the empty string given next clears the fax.
        BoxHook::pushCancel();
        f->g->clickCell(1, gp::Fax);
        QCOMPARE(BoxHook::last().text, QString("Enter Fax Number "));
        QCOMPARE(f->g->textMatrix(1, gp::Fax), QString("0123456"));
        QVERIFY(f->cmdSave->isHidden());
        BoxHook::push(QString());
        f->g->clickCell(1, gp::Fax);
        QCOMPARE(f->g->textMatrix(1, gp::Fax), QString());
        BoxHook::push("MC-77");
        f->g->clickCell(1, gp::MCNumber);
        QCOMPARE(BoxHook::last().text, QString("Enter MC Number "));
        f->g->clickCell(1, gp::InUse);
        // This cell does not go from Yes to No: it shows "Full" after the click, and "Full" is
        // stored as 0, as read back below.
        f->g->clickCell(1, gp::Compiled);
        f->g->clickCell(1, gp::HealthLink);
        QCOMPARE(f->g->textMatrix(1, gp::InUse), QString("No"));
        QCOMPARE(f->g->textMatrix(1, gp::Compiled), QString("Full"));
        QCOMPARE(f->g->textMatrix(1, gp::HealthLink), QString("No"));
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        const db::Row r =
            db::rows(0, "SELECT InUse, Compiled, HealthLink, MCNumber, Fax FROM GPs WHERE Code = 'EXG'").first();
        QCOMPARE(r["InUse"].toInt(), 0);
        QCOMPARE(r["Compiled"].toInt(), 0);
        QCOMPARE(r["HealthLink"].toInt(), 0);
        QCOMPARE(r["MCNumber"].toString(), QString("MC-77"));
        // A null and an empty QString compare equal, so this holds whether the column was emptied
        // or set to null.
        QCOMPARE(r["Fax"].toString(), QString());
    }

    // A row without a code cannot be stored: Save stores the others, names
    // the row to the user and stays on show. The blank row of an empty list
    // holding only toggled words is no such row.
    void saveNamesTheRowsWithoutACode()
    {
        // The grid rows become 1 for EXG, 2 for the row without a code and, after the add, 3 for
        // NEW. The message counts the same way, hence "Row 2".
        gpRow("EXG", "Dr Example", 1);
        gpRow("", "Dr Nocode", 2);
        auto f = openScreen<frmGps>();
        QCOMPARE(f->g->rows(), 3);
        addGP(*f, "NEW", "Newman");
        // Left as loaded, the row is no loss; changed, it is named.
        f->g->clickCell(2, gp::InUse);
        BoxHook::push(vbOK);
        f->cmdSave->click();
        // The whole list of texts is compared, so this also shows that the save raised one box and
        // no more.
        QCOMPARE(BoxHook::texts(), QStringList{"These rows have no code and were not saved:\nRow 2: Dr Nocode"});
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM GPs WHERE Code = 'EXG'").toInt(), 1);
        // NEW gets 3 because the row above it holds order 2, even though that row is itself not
        // saved.
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM GPs WHERE Code = 'NEW'").toInt(), 3);
        // EXG, NEW and the codeless row stored at the start, which is still in the table.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM GPs").toInt(), 3);
        // The changed row is still unsaved, so Save stays although the other rows were written.
        QVERIFY(!f->cmdSave->isHidden());
        QCOMPARE(f->cmdSave->text(), QString("&Save"));
    }

    // Row 1 is the blank row of a hospital without GPs. Toggled words in it raise no message and
    // write nothing, but Save must still go away, or the user could never get rid of it.
    void blankRowWithToggledWordsSavesQuietly()
    {
        auto f = openScreen<frmGps>();
        f->g->clickCell(1, gp::InUse);
        f->g->clickCell(1, gp::Compiled);
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        QVERIFY(BoxHook::texts().isEmpty());
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM GPs").toInt(), 0);

        // A fax typed into that row is something the user meant to keep.
        BoxHook::push("0123");
        f->g->clickCell(1, gp::Fax);
        BoxHook::push(vbOK);
        f->cmdSave->click();
        // The row has no name, so the message ends at its number without the colon and text that
        // "Row 2: Dr Nocode" has in the test above.
        QCOMPARE(BoxHook::last().text, QString("These rows have no code and were not saved:\nRow 1"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM GPs").toInt(), 0);
    }

    // GP and ward suppressions share one table and may share a code, so the type has to be part of
    // every read and delete. The ward rows stored here under EXA would show a mix-up.
    void printingListWritesOnlyTheGPsRows()
    {
        // Set before the screen opens. Without the option the printing column has no width, as
        // printingColumnHasNoWidthWithoutTheOption() shows.
        SaveOptionSetting("DisablePrinting", "1");
        gpRow("EXA", "Dr Same Code", 1);
        for (const QString& dept : {QString("Haematology"), QString("Microbiology")})
            db::insert(qvtest::conn(), "DisablePrinting",
                       {{"GPCode", "EXA"}, {"GPName", "Ward A"}, {"Type", "WARD"}, {"Disable", 1}, {"Department", dept}});
        auto f = openScreen<frmGps>();
        // Shown at its width at least; a list that scrolls sideways widens it to its heading.
        QVERIFY(f->g->colWidth(gp::Printing) >= 1200);
        f->g->clickCell(1, gp::Printing);
        QVERIFY(f->fraGPPrinting->isVisible());
        QCOMPARE(f->fraGPPrinting->title(), QString("Dr Same Code"));
        // The ward's rows of the same code are not the GP's.
        for (int i = 0; i < f->lstGpPrinting->count(); ++i)
            QCOMPARE(f->lstGpPrinting->item(i)->checkState(), Qt::Unchecked);
        tick(f->lstGpPrinting, {"Biochemistry", "Haematology"});
        f->cmdPrintingSave->click();
        QVERIFY(!f->fraGPPrinting->isVisible());
        QCOMPARE(suppressions(), (QStringList{"GP|EXA|Biochemistry|Dr Same Code|1", "GP|EXA|Haematology|Dr Same Code|1",
                                              "WARD|EXA|Haematology|Ward A|1", "WARD|EXA|Microbiology|Ward A|1"}));
        // The printing list is written by its own button at once and is no part of the grid's
        // unsaved changes.
        QVERIFY(f->cmdSave->isHidden());

        f->g->clickCell(1, gp::Printing);
        // Items 0 and 1 are the two departments ticked above, read back from the table on
        // reopening. Item 6 stands for one that was left alone.
        QCOMPARE(f->lstGpPrinting->item(0)->checkState(), Qt::Checked);
        QCOMPARE(f->lstGpPrinting->item(1)->checkState(), Qt::Checked);
        QCOMPARE(f->lstGpPrinting->item(6)->checkState(), Qt::Unchecked);
        tick(f->lstGpPrinting, {});
        f->cmdPrintingSave->click();
        // An unticked department loses its row; it is not kept with Disable set to 0.
        QCOMPARE(suppressions(), (QStringList{"WARD|EXA|Haematology|Ward A|1", "WARD|EXA|Microbiology|Ward A|1"}));

        // Exit stores nothing.
        f->g->clickCell(1, gp::Printing);
        tick(f->lstGpPrinting, {"Coagulation"});
        f->cmdPrintingExit->click();
        // The two ward rows stored at the start. Coagulation would have made a third.
        QCOMPARE(suppressions().size(), 2);
    }

    // The column still exists without the option, so the numbers of the other columns do not
    // shift. It has no width, and its empty cell rectangle leaves the mouse nothing to hit.
    void printingColumnHasNoWidthWithoutTheOption()
    {
        gpRow("EXA", "Dr Example", 1);
        auto f = openScreen<frmGps>();
        QCOMPARE(f->g->colWidth(gp::Printing), 0);
        QVERIFY(f->g->cellRect(1, gp::Printing).isEmpty());
        QVERIFY(!f->fraGPPrinting->isVisible());
    }

    // The rows are stored as BBB, AAA, CCC, an order that neither direction of the sort gives, so
    // a click that sorted nothing would show.
    void headingSortsDescendingFirstAndShowsSave()
    {
        gpRow("BBB", "Dr B", 1);
        gpRow("AAA", "Dr A", 2);
        gpRow("CCC", "Dr C", 3);
        auto f = openScreen<frmGps>();
        f->g->clickCell(2, gp::Name);
        QVERIFY(f->cmdMoveUp->isEnabled());
        f->g->clickCell(0, gp::Code);
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"CCC", "BBB", "AAA"}));
        // The sort moves the rows under the selection, so the row picked for moving is given up
        // and has to be clicked again.
        QVERIFY(!f->cmdMoveUp->isEnabled());
        QVERIFY(!f->cmdSave->isHidden());
        f->g->clickCell(0, gp::Code);
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"AAA", "BBB", "CCC"}));
        f->g->clickCell(3, gp::Name);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        // CCC was picked in row 3 and went up one place past BBB.
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"AAA", "CCC", "BBB"}));
        // The mark has moved with the row from 3 to 2, so a further click on the button would move
        // the same GP.
        QCOMPARE(f->g->cellBackColor(2, 0), QColor(Qt::yellow));
        f->cmdSave->click();
        // After sorting and moving, Save numbers the rows from 1 as they stand in the grid: BBB,
        // first when loaded, ends as 3.
        QCOMPARE(tst_sourcelistscreens::stored("GPs"), (QStringList{"AAA=1", "CCC=2", "BBB=3"}));
    }

    // Changing hospital and closing both throw away unsaved rows, so both put the same question.
    // No has to leave everything as it was, including the hospital shown.
    void anotherHospitalAndClosingAskBeforeEditsGo()
    {
        gpRow("EXG", "Dr Example", 1);
        gpRow("OGP", "Other GP", 1, "OTH");
        auto f = openScreen<frmGps>();
        addGP(*f, "NEW", "Unsaved");
        // Typed keys choose nothing.
        QTest::keyClick(f->cmbHospital, Qt::Key_Down);
        QTest::keyClick(f->cmbHospital, 'o');
        QCOMPARE(f->cmbHospital->currentText(), Hospital);
        QVERIFY(!f->cmdSave->isHidden());
        // Another hospital asks before the unsaved row goes; No keeps both.
        BoxHook::push(vbNo);
        f->cmbHospital->setCurrentIndex(1);
        // Qt emits activated() when a user picks an entry, not when code sets the index, so the
        // test emits it by hand.
        emit f->cmbHospital->activated(1);
        QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
        // The box had already changed to the other hospital, so answering No has to set it back,
        // or it would name one hospital above the rows of another.
        QCOMPARE(f->cmbHospital->currentText(), Hospital);
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), (QStringList{"EXG", "NEW"}));
        BoxHook::push(vbYes);
        f->cmbHospital->setCurrentIndex(1);
        emit f->cmbHospital->activated(1);
        QCOMPARE(tst_sourcelistscreens::column(f->g, gp::Code), QStringList{"OGP"});
        QVERIFY(f->cmdSave->isHidden());
        addGP(*f, "NEW", "Unsaved");
        BoxHook::push(vbNo);
        // A false result means that the screen refuses to close.
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
        BoxHook::push(vbYes);
        QVERIFY(f->unload());
        // NEW was added under the second hospital and given up on closing, so it did not reach the
        // table.
        QCOMPARE(tst_sourcelistscreens::stored("GPs", "OTH"), QStringList{"OGP=1"});
    }

    // Reads the printed document and the exported workbook back as text. In this sheet the
    // headings are in row 1 and the first GP in row 2, with the code in column A and the name in
    // column C.
    void printsAndExports()
    {
        gpRow("EXG", "Dr Example", 1);
        db::exec(0, "UPDATE GPs SET Addr0 = 'Example Health Centre'");
        auto f = openScreen<frmGps>();
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(text.contains("List of G. P.'s."), qPrintable(text));
        QVERIFY(text.contains("EXG"));
        QVERIFY(text.contains("Example Health Centre"));
        f->cmdXL->click();
        const xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text.value("A1").trimmed(), QString("Code"));
        QCOMPARE(s.text.value("A2"), QString("EXG"));
        QCOMPARE(s.text.value("C2"), QString("Dr Example"));
    }
};

// The clinician list shares the grid work with the GP list but differs in its entry checks, in a
// ward box filled from the hospital's wards, and in the casing of the stored name.
class TestClinicianScreen : public SourceListTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A code counts as used while it is in the grid, and not because the table holds it. That lets
    // a row taken out by Edit be added back under its own code.
    void addChecksTheGridOnly()
    {
        clinicianRow("EXP", "Dr Physician", 1);
        clinicianRow("EXS", "Dr Surgeon", 2);
        db::exec(0, "UPDATE Clinicians SET InUse = 0 WHERE Code = 'EXP'");
        wardRow("EXA", "Ward A", 1);
        // A closed ward is still offered in the ward box, hence the count of 2 below.
        db::insert(qvtest::conn(), "Wards",
                   {{"Code", "OLD"}, {"Text", "Closed Ward"}, {"HospitalCode", "EXH"}, {"InUse", 0}, {"ListOrder", 2}});
        auto f = openScreen<frmClinicians>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Clinician List"));
        QCOMPARE(f->g->objectName(), QString("grdClin"));
        QCOMPARE(f->cmbWard->count(), 2);
        QCOMPARE(f->cmbWard->itemText(1), QString("Closed Ward"));
        QVERIFY(!f->cmdAdd->isEnabled());
        f->txtCode->setText("exp");
        QVERIFY(!f->cmdAdd->isEnabled());
        f->txtSurName->setText("Jones");
        // Add needs text in both boxes: the code alone left it disabled.
        QVERIFY(f->cmdAdd->isEnabled());
        BoxHook::push(vbOK);
        f->cmdAdd->click();
        QCOMPARE(BoxHook::last().text, QString("Code already used"));

        // Taken out by Edit, the code is free until it is added back. The
        // entry refused is still in the boxes: the row replaces it once the
        // user gives it up.
        BoxHook::push(vbYes);
        BoxHook::push(vbYes);
        f->g->clickCell(1, clin::Code);
        QCOMPARE(BoxHook::shown().value(BoxHook::shown().size() - 2).text, QString("Edit this line?"));
        QCOMPARE(BoxHook::last().text, UnaddedEntryQuestion);
        QCOMPARE(f->txtCode->text(), QString("EXP"));
        QVERIFY(f->txtCode->isReadOnly());
        f->txtSurName->setText("Other");
        f->cmbWard->setEditText("Closed Ward");
        f->cmdAdd->click();
        QCOMPARE(tst_sourcelistscreens::column(f->g, clin::Code), (QStringList{"EXS", "EXP"}));
        QCOMPARE(f->g->textMatrix(2, clin::Ward), QString("Closed Ward"));
        QCOMPARE(f->g->textMatrix(2, clin::InUse), QString("No")); // retired before the edit
        // Title and forename are empty, but the blanks that join the three parts remain, so the
        // name starts with two spaces.
        QCOMPARE(f->g->textMatrix(2, clin::Name), QString("  Other"));
    }

    // Each entry fails one check, and the other box holds something acceptable, so the message
    // names the check that stopped it.
    void addRefusesInOrder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("message");
        QTest::newRow("two characters") << "ab" << "Smith" << "Code Length muxt be 3 Chars.";
        QTest::newRow("blank surname") << "NEW" << "  " << "Enter Clinicians Surname.";
    }
    void addRefusesInOrder()
    {
        auto f = openScreen<frmClinicians>();
        QFETCH(QString, code);
        QFETCH(QString, surname);
        BoxHook::push(vbOK);
        f->txtCode->setText(code);
        f->txtSurName->setText(surname);
        // Called directly, so that the checks run whether or not the button is enabled for this
        // input.
        f->cmdAdd_Click();
        QTEST(BoxHook::last().text, "message");
        // The heading and the blank row: nothing was added.
        QCOMPARE(f->g->rows(), 2);
        QVERIFY(f->cmdSave->isHidden());
    }

    // Shows two moments of casing. The title is corrected when its box is left; the other names
    // stay as typed in the grid and are corrected by Save, which here also stores Text in proper
    // case, giving "Dr Sean McDonald".
    void namesAreProperCasedAndAHospitalWithoutWardsStoresNoWard()
    {
        auto f = openScreen<frmClinicians>();
        QCOMPARE(f->cmbWard->count(), 0);
        f->txtTitle->setText("dr");
        // setText() does not emit editingFinished(), so leaving the box is imitated. The forename
        // gets no such signal and therefore still reads "sean" in the grid.
        emit f->txtTitle->editingFinished();
        QCOMPARE(f->txtTitle->text(), QString("Dr"));
        f->txtForeName->setText(" sean ");
        addClinician(*f, "abc", "mcdonald");
        QCOMPARE(tst_sourcelistscreens::column(f->g, clin::Code), QStringList{"ABC"});
        QCOMPARE(f->g->textMatrix(1, clin::Name), QString("Dr sean mcdonald"));
        f->cmdSave->click();
        const db::Row r = db::rows(0, "SELECT Text, SurName, Ward, InUse, ListOrder FROM Clinicians").first();
        QCOMPARE(r["Text"].toString(), QString("Dr Sean McDonald"));
        QCOMPARE(r["SurName"].toString(), QString("McDonald"));
        QCOMPARE(r["Ward"].toString(), QString());
        QCOMPARE(r["InUse"].toInt(), 1);
        QCOMPARE(r["ListOrder"].toInt(), 1);
    }

    // Unlike a toggled cell, a sort changes the place of the rows, so Save renumbers them: CCC
    // goes from 2 to 1, BBB from 3 to 2 and AAA from 1 to 3.
    void sortThenSaveStoresTheSortedOrder()
    {
        clinicianRow("AAA", "Dr A", 1);
        clinicianRow("CCC", "Dr C", 2);
        clinicianRow("BBB", "Dr B", 3);
        auto f = openScreen<frmClinicians>();
        f->g->clickCell(0, clin::Name);
        QCOMPARE(tst_sourcelistscreens::column(f->g, clin::Code), (QStringList{"CCC", "BBB", "AAA"}));
        // The in-use toggle turns anything but "Yes" into "Yes".
        f->g->clickCell(1, clin::InUse);
        QCOMPARE(f->g->textMatrix(1, clin::InUse), QString("No"));
        f->cmdSave->click();
        QCOMPARE(tst_sourcelistscreens::stored("Clinicians"), (QStringList{"CCC=1", "BBB=2", "AAA=3"}));
        QCOMPARE(db::scalar(0, "SELECT InUse FROM Clinicians WHERE Code = 'CCC'").toInt(), 0);
    }

    // The tip depends on the column, and the heading row has none. A click on a cell tipped as
    // movable, such as the title, picks the row and enables the move buttons.
    void tipsNameWhatAClickDoes()
    {
        clinicianRow("AAA", "Dr A", 1);
        auto f = openScreen<frmClinicians>();
        QCOMPARE(f->tipAt(1, 0), QString("Click to Toggle"));
        QCOMPARE(f->tipAt(1, 1), QString("Click to Edit"));
        QCOMPARE(f->tipAt(1, 5), QString("Click to Move"));
        QCOMPARE(f->tipAt(0, 1), QString());
        f->g->clickCell(1, clin::Title);
        QVERIFY(f->cmdMoveDown->isEnabled());
    }

    // The printed name is cut: the 25 characters of "Dr Example Physician With" are there and the
    // "A" after them is gone. The exported sheet has a title in row 1, so the first clinician is
    // in row 3, with the code in column B.
    void printsAndExports()
    {
        clinicianRow("EXP", "Dr Example Physician With A Long Name", 1);
        auto f = openScreen<frmClinicians>();
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(text.contains("List of Clinicians."), qPrintable(text));
        QVERIFY(text.contains("Dr Example Physician With"));
        QVERIFY(!text.contains("With A"));
        f->cmdXL->click();
        const xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text.value("A1"), QString("List of Clinicians"));
        QCOMPARE(s.text.value("B3"), QString("EXP"));
    }
};

// This screen picks its hospital from a list and opens on the first entry, not on the site's own
// hospital. Tests that need EXH therefore set its ListOrder to 0 before opening.
class TestWardScreen : public SourceListTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A ward whose rules were never stored reads as "Yes" for the ward rule and "No" for the
    // pregnancy rule. Reading them that way must not count as a change.
    void opensOnTheFirstHospitalAndReadsNullRules()
    {
        // The site's own hospital is the second of the list here.
        db::exec(0, "UPDATE Lists SET ListOrder = 3 WHERE Code = 'EXH'");
        wardRow("OWA", "Other Ward", 1, "OTH");
        auto f = openScreen<frmWardList>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Ward List"));
        QCOMPARE(f->lHospital->currentItem()->text(), QString("Other Hospital"));
        QCOMPARE(f->g->textMatrix(1, ward::Code), QString("OWA"));
        QCOMPARE(f->g->textMatrix(1, ward::WardRule), QString("Yes"));
        QCOMPARE(f->g->textMatrix(1, ward::PregnancyRule), QString("No"));
        QCOMPARE(f->g->colWidth(ward::Printing), 0);
        f->g->clickCell(1, ward::WardRule);
        f->g->clickCell(1, ward::WardRule);
        QCOMPARE(f->g->textMatrix(1, ward::WardRule), QString("Yes"));
        // Save depends on whether the cells differ from what was loaded, not on whether something
        // was clicked.
        QVERIFY(f->cmdSave->isHidden()); // toggled back: nothing to save
        // A rule stored as nothing is written over as it was read.
        f->g->clickCell(1, ward::WardRule);
        f->cmdSave->click();
        const db::Row r = db::rows(0, "SELECT WardRuleForUWam, Uwamruleforpregnenecy FROM Wards").first();
        // The third click left the cell at "No", which is stored as 0 where the column held
        // nothing before.
        QCOMPARE(r["WardRuleForUWam"].toInt(), 0);
        QVERIFY(r["Uwamruleforpregnenecy"].isNull()); // untouched, not written

        // Row 1 of the list is EXH here. It has no wards, so the grid has to fall back to the
        // blank row instead of keeping OWA.
        f->lHospital->setCurrentRow(1);
        QCOMPARE(f->g->rows(), 2);
        QVERIFY(f->g->textMatrix(1, ward::Code).isEmpty());
    }

    void codeAlreadyListedIsRefused()
    {
        // The grid holds every ward of the hospital: a second row of a code
        // would be stored over the first (a ward is amended by Edit).
        wardRow("EXA", "Ward A", 1);
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        auto f = openScreen<frmWardList>();
        QCOMPARE(f->lHospital->currentItem()->text(), Hospital);
        BoxHook::push(vbOK);
        addWard(*f, "exa", "Ward A Renamed");
        QCOMPARE(BoxHook::last().text, QString("Code already used"));
        // No box is expected for W01, so no answer is queued for it.
        addWard(*f, "W01", "Ward 1");
        BoxHook::push(vbOK);
        addWard(*f, "w01", "Ward One");
        QCOMPARE(BoxHook::last().text, QString("Code already used"));
        f->chkPregnancyRule->setChecked(true);
        f->txtFax->setText("555");
        addWard(*f, "W02", "Ward 2");
        QCOMPARE(tst_sourcelistscreens::column(f->g, ward::Code), (QStringList{"EXA", "W01", "W02"}));
        // A ward added by hand takes the state of the tick boxes. The ward rule is unticked here
        // and so reads "No", unlike a rule with nothing stored, which reads "Yes".
        QCOMPARE(f->g->textMatrix(3, ward::WardRule), QString("No"));
        QCOMPARE(f->g->textMatrix(3, ward::PregnancyRule), QString("Yes"));
        // Add clears the rule again, so the next ward does not inherit it.
        QVERIFY(!f->chkPregnancyRule->isChecked());
        f->cmdSave->click();
        QCOMPARE(tst_sourcelistscreens::stored("Wards"), (QStringList{"EXA=1", "W01=2", "W02=3"}));
        const db::Row r = db::rows(0, "SELECT Text, Fax, WardRuleForUWam, Uwamruleforpregnenecy FROM Wards "
                                      "WHERE Code = 'W02'").first();
        QCOMPARE(r["Text"].toString(), QString("Ward 2"));
        QCOMPARE(r["Fax"].toString(), QString("555"));
        QCOMPARE(r["WardRuleForUWam"].toInt(), 0);
        QCOMPARE(r["Uwamruleforpregnenecy"].toInt(), 1);
        // The refused "Ward One" has not replaced the name of the first W01.
        QCOMPARE(db::scalar(0, "SELECT Text FROM Wards WHERE Code = 'W01'").toString(), QString("Ward 1"));
    }

    void addRefusesAndEditRestoresTheRules()
    {
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        // Each value is the opposite of what a row without it would show: closed, ward rule off,
        // pregnancy rule on. A value lost between Edit, Add and Save would therefore turn up as
        // the default.
        db::insert(qvtest::conn(), "Wards",
                   {{"Code", "EXA"}, {"Text", "Ward A"}, {"HospitalCode", "EXH"}, {"InUse", 0}, {"ListOrder", 1},
                    {"Fax", "1"}, {"PrinterAddress", "P1"}, {"WardRuleForUWam", 0}, {"Uwamruleforpregnenecy", 1}});
        wardRow("EXB", "Ward B", 2);
        auto f = openScreen<frmWardList>();
        // An empty code, a code one character too long and a blank name, each with its own
        // message. The entries stay in the boxes, which is why the click on row 1 further down
        // raises a second question.
        for (const auto& [code, name, message] :
             {std::tuple{"", "X", "Enter Code."}, std::tuple{"ABCD", "X", "Code Length Must be 3 Chars."},
              std::tuple{"NEW", " ", "Enter Ward."}}) {
            BoxHook::push(vbOK);
            addWard(*f, code, name);
            QCOMPARE(BoxHook::last().text, QString(message));
        }
        QVERIFY(f->cmdSave->isHidden());
        // The entry refused is still in the boxes: given up, the row replaces it.
        BoxHook::push(vbYes);
        BoxHook::push(vbYes);
        f->g->clickCell(1, ward::Code);
        QCOMPARE(BoxHook::last().text, UnaddedEntryQuestion);
        QVERIFY(!f->chkWardRule->isChecked());
        QVERIFY(f->chkPregnancyRule->isChecked());
        QCOMPARE(f->txtPrinter->text(), QString("P1"));
        f->cmdAdd->click();
        f->cmdSave->click();
        // EXB keeps 2 and EXA, added back below it, goes from 1 to 3.
        QCOMPARE(tst_sourcelistscreens::stored("Wards"), (QStringList{"EXB=2", "EXA=3"}));
        const db::Row r = db::rows(0, "SELECT * FROM Wards WHERE Code = 'EXA'").first();
        QCOMPARE(r["InUse"].toInt(), 0); // edited, a closed ward stays closed
        QCOMPARE(r["Fax"].toString(), QString("1"));
        QCOMPARE(r["PrinterAddress"].toString(), QString("P1"));
        QCOMPARE(r["WardRuleForUWam"].toInt(), 0);
        QCOMPARE(r["Uwamruleforpregnenecy"].toInt(), 1);
        QCOMPARE(f->tipAt(1, 0), QString("Click to Toggle 1 for Inuse, 0 for not Inuse"));
    }

    // Edit takes a row out into the add boxes over what they hold: a ward
    // typed there and not added is asked about first; No keeps it, and the
    // row stays in the list.
    void rowTakenOutOverAWardTypedAsks_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // to the question about the typing; 0: not asked
        QTest::newRow("nothing typed: taken out without a further question") << false << 0;
        QTest::newRow("a ward typed, No: the typing stays and the row with it") << true << int(vbNo);
        QTest::newRow("a ward typed, Yes: the row replaces it") << true << int(vbYes);
    }
    void rowTakenOutOverAWardTypedAsks()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        wardRow("EXA", "Ward A", 1);
        wardRow("EXB", "Ward B", 2);
        auto f = openScreen<frmWardList>();
        if (typed) {
            f->txtCode->setText("NEW");
            f->txtWard->setText("New Ward");
        }
        // Starts from an empty record, so the texts checked below come from this click alone.
        BoxHook::reset();
        BoxHook::push(vbYes); // "Edit this line?"
        // An answer is queued when the second question is expected, so 0 in the data stands for a
        // box that must not appear.
        if (answer)
            BoxHook::push(answer);
        f->g->clickCell(2, ward::Code);
        QCOMPARE(BoxHook::texts().contains(UnaddedEntryQuestion), answer != 0);
        if (answer == vbNo) {
            QCOMPARE(f->txtCode->text(), QString("NEW"));
            QCOMPARE(f->txtWard->text(), QString("New Ward"));
            // With No the row must not have left the grid, although the edit question itself was
            // answered with Yes.
            QCOMPARE(tst_sourcelistscreens::column(f->g, ward::Code), (QStringList{"EXA", "EXB"}));
        } else {
            QCOMPARE(f->txtCode->text(), QString("EXB"));
            QCOMPARE(f->txtWard->text(), QString("Ward B"));
            QCOMPARE(tst_sourcelistscreens::column(f->g, ward::Code), QStringList{"EXA"});
        }
        BoxHook::reset();
    }

    // The counterpart of the GP test, switched by an option of its own, DisableWardPrinting. Here
    // a GP row with the ward's code is the one that must survive both the ticking and the
    // unticking.
    void printingListWritesWardRows()
    {
        SaveOptionSetting("DisableWardPrinting", "1");
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        wardRow("EXA", "Ward A", 1);
        db::insert(qvtest::conn(), "DisablePrinting",
                   {{"GPCode", "EXA"}, {"GPName", "Dr A"}, {"Type", "GP"}, {"Disable", 1}, {"Department", "Immunology"}});
        auto f = openScreen<frmWardList>();
        // Shown at its width at least; a list that scrolls sideways widens it to its heading.
        QVERIFY(f->g->colWidth(ward::Printing) >= 1200);
        f->g->clickCell(1, ward::Printing);
        QCOMPARE(f->fraGPPrinting->title(), QString("Ward A"));
        tick(f->lstGpPrinting, {"Immunology"});
        f->cmdPrintingSave->click();
        QCOMPARE(suppressions(), (QStringList{"GP|EXA|Immunology|Dr A|1", "WARD|EXA|Immunology|Ward A|1"}));
        f->g->clickCell(1, ward::Printing);
        tick(f->lstGpPrinting, {});
        f->cmdPrintingSave->click();
        QCOMPARE(suppressions(), QStringList{"GP|EXA|Immunology|Dr A|1"});
    }

    // The printing list writes the departments the user ticked or unticked,
    // over what it read: another workstation's tick or untick of another
    // department meanwhile stays.
    void printingListKeepsAnotherWorkstationsTicks_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QStringList>("ticked"); // as the user leaves the list
        QTest::addColumn<QStringList>("stored"); // departments afterwards
        // Both statements concern ward EXA, for which the test stores Immunology before the list
        // is opened: one adds Coagulation beside it, the other takes Immunology away.
        const QString added = "INSERT INTO DisablePrinting (GPCode, GPName, Type, Disable, Department) "
                              "VALUES ('EXA', 'Ward A', 'WARD', 1, 'Coagulation')";
        const QString removed = "DELETE FROM DisablePrinting WHERE Department = 'Immunology'";
        // The list was read with Immunology ticked, so the user's change is Haematology alone.
        // Added to Immunology and to the Coagulation stored meanwhile, that makes three
        // departments.
        QTest::newRow("a department ticked elsewhere stays ticked")
            << added << QStringList{"Immunology", "Haematology"}
            << QStringList{"Coagulation", "Haematology", "Immunology"};
        // Immunology is still ticked on the screen, but the user did not tick it here, so saving
        // must not store it again. Haematology is what remains.
        QTest::newRow("a department unticked elsewhere is not ticked again")
            << removed << QStringList{"Immunology", "Haematology"} << QStringList{"Haematology"};
        // The user's change is the removal of Immunology. Clearing all rows of the ward would also
        // take away Coagulation, which was not on the list when it was read.
        QTest::newRow("the user's untick is stored beside theirs")
            << added << QStringList{} << QStringList{"Coagulation"};
    }
    void printingListKeepsAnotherWorkstationsTicks()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, ticked);
        SaveOptionSetting("DisableWardPrinting", "1");
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        wardRow("EXA", "Ward A", 1);
        // Has to be stored before the printing list is opened, since it is the state the user's
        // ticks are compared with.
        SaveSuppressedDepartments("EXA", "Ward A", "WARD", {"Immunology"});
        auto f = openScreen<frmWardList>();
        f->g->clickCell(1, ward::Printing);
        // The other workstation is a second connection. Its write must fall between the opening of
        // the list and the save; any earlier and the list would already show it.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        tick(f->lstGpPrinting, ticked);
        f->cmdPrintingSave->click();
        QStringList stored;
        // Sorted by name, so the expected lists in the data are alphabetical too.
        for (const db::Row& r : db::rows(0, "SELECT Department FROM DisablePrinting WHERE Type = 'WARD' "
                                            "ORDER BY Department"))
            stored << r["Department"].toString();
        QTEST(stored, "stored");
    }

    void printsTheHospitalsWards()
    {
        db::exec(0, "UPDATE Lists SET ListOrder = 0 WHERE Code = 'EXH'");
        wardRow("EXA", "Ward A", 1);
        auto f = openScreen<frmWardList>();
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(text.contains("List of Wards. (Example Hospital)"), qPrintable(text));
        QVERIFY(text.contains("Ward A"));
    }
};

// What a save writes, for each of the three lists: only the rows changed,
// each only its changed columns, over what was loaded; a row another
// workstation changed or deleted meanwhile refuses the whole save.
class TestSourceListSaves : public SourceListTest {
    Q_OBJECT
private:
    // The list's screen, its table and the grid column of "In Use".
    struct List {
        // All three screens are held through their common base, so one test body can work any of
        // them.
        std::unique_ptr<SourceListScreen> screen;
        QString table;
        // Each list numbers its columns differently, so the column travels with the screen.
        int inUse;
    };
    // The screen loads its rows on opening, so storeTwo() has to run first. A kind that is neither
    // GPs nor Clinicians opens the ward list.
    static List open(const QString& kind)
    {
        if (kind == "GPs")
            return {openScreen<frmGps>(), "GPs", gp::InUse};
        if (kind == "Clinicians")
            return {openScreen<frmClinicians>(), "Clinicians", clin::InUse};
        return {openScreen<frmWardList>(), "Wards", ward::InUse};
    }
    // Two stored rows with names in lower case and orders with gaps, as
    // another program may store them: a save that rewrites every row shows.
    static void storeTwo(const QString& table)
    {
        // The gaps give room on purpose: 7 fits between the two, and a row added at the end must
        // get 10. Renumbering would show at once as 1 and 2.
        for (const auto& [code, order] : {std::pair{QString("AAA"), 5}, std::pair{QString("BBB"), 9}}) {
            db::Values v{{QString("Code"), code}, {QString("Text"), QString("ward " + code)}, {QString("HospitalCode"), QString("EXH")},
                         {QString("InUse"), 1}, {QString("ListOrder"), order}};
            // Wards are stored without a surname.
            if (table != "Wards")
                v.append({QString("SurName"), QVariant(QString("lower " + code))});
            db::insert(qvtest::conn(), table, v);
        }
    }
    // Returns an invalid value when the hospital has no row with this code, which the tests use to
    // tell a deleted row from one with empty columns.
    static QVariant storedAt(const QString& table, const QString& code, const QString& column)
    {
        // Table and column names come from the test's own rows.
        return db::scalar(0, "SELECT " + column + " FROM " + table + " WHERE Code = ? AND HospitalCode = 'EXH'", {code})
            .value();
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // Runs the same three situations for each list, nine rows in all.
    void savesOnlyTheChangeOverWhatWasLoaded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        for (const char* kind : {"GPs", "Clinicians", "Wards"}) {
            QTest::newRow(qPrintable(QString(kind) + ": a row edited")) << kind << "";
            QTest::newRow(qPrintable(QString(kind) + ": a row changed meanwhile elsewhere")) << kind << "changed";
            QTest::newRow(qPrintable(QString(kind) + ": a row deleted meanwhile")) << kind << "deleted";
        }
    }
    void savesOnlyTheChangeOverWhatWasLoaded()
    {
        QFETCH(QString, kind);
        QFETCH(QString, meanwhile);
        storeTwo(kind);
        List l = open(kind);
        SourceListScreen& f = *l.screen;
        QVERIFY(f.cmdSave->isHidden());
        // Both rows are changed although the other workstation touches BBB alone. AAA could be
        // saved by itself, so its stored value shows whether a refusal stops the whole save.
        f.g->clickCell(1, l.inUse);
        f.g->clickCell(2, l.inUse);
        QVERIFY(!f.cmdSave->isHidden());
        // Happens after the screen has loaded its rows, so what it holds for BBB is out of date by
        // the time Save is clicked.
        if (meanwhile == "changed")
            db::exec(0, "UPDATE " + l.table + " SET InUse = 0, Text = 'Elsewhere' WHERE Code = 'BBB'");
        else if (meanwhile == "deleted")
            db::exec(0, "DELETE FROM " + l.table + " WHERE Code = 'BBB'");
        // Queued in all three cases; with no change elsewhere no box appears and it goes unused.
        BoxHook::push(vbOK);
        f.cmdSave->click();

        if (meanwhile.isEmpty()) {
            QVERIFY(BoxHook::texts().isEmpty());
            QVERIFY(f.cmdSave->isHidden());
            QCOMPARE(storedAt(l.table, "AAA", "InUse").toInt(), 0);
            QCOMPARE(storedAt(l.table, "BBB", "InUse").toInt(), 0);
            // Untouched columns keep their case, untouched rows their order.
            QCOMPARE(tst_sourcelistscreens::stored(l.table), (QStringList{"AAA=5", "BBB=9"}));
            QCOMPARE(storedAt(l.table, "BBB", "Text").toString(), QString("ward BBB"));
            if (l.table != "Wards")
                QCOMPARE(storedAt(l.table, "BBB", "SurName").toString(), QString("lower BBB"));
            // Nothing left to save: leaving asks nothing.
            QVERIFY(f.unload());
            return;
        }
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation after you opened it"),
                 qPrintable(BoxHook::last().text));
        // Nothing was written, the other row neither; the clicks stay on show.
        QCOMPARE(storedAt(l.table, "AAA", "InUse").toInt(), 1);
        if (meanwhile == "changed")
            QCOMPARE(storedAt(l.table, "BBB", "Text").toString(), QString("Elsewhere"));
        else
            QVERIFY(!storedAt(l.table, "BBB", "Code").isValid());
        QCOMPARE(f.g->textMatrix(1, l.inUse), QString("No"));
        QCOMPARE(f.g->textMatrix(2, l.inUse), QString("No"));
        QVERIFY(!f.cmdSave->isHidden());
    }

    // A row taken out to the add frame, then Save instead of Add: the edit
    // stays in the boxes, leaving asks, and no row gets another's order.
    void rowTakenOutAndSavedKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("GPs") << "GPs";
        QTest::newRow("Clinicians") << "Clinicians";
        QTest::newRow("Wards") << "Wards";
    }
    // A row in the add boxes is missing from the grid, and Save must not take that for a deletion
    // or close the gap in the numbers. The later steps show that the edit can still be finished
    // normally.
    void rowTakenOutAndSavedKeepsTheEdit()
    {
        QFETCH(QString, kind);
        storeTwo(kind);
        List l = open(kind);
        SourceListScreen& f = *l.screen;
        // Picks a box that exists on the screen in question: the clinician list uses the forename,
        // the other two the fax. "Typed" is already in proper case, so Save stores it unchanged in
        // either.
        auto* box = f.findChild<QLineEdit*>(kind == "Wards" ? "txtFax" : kind == "GPs" ? "txtFax" : "txtForeName");
        const QString column = kind == "Clinicians" ? "ForeName" : "Fax";
        QVERIFY(box);
        const int codeColumn = kind == "GPs" ? gp::Code : kind == "Clinicians" ? int(clin::Code) : int(ward::Code);
        BoxHook::push(vbYes);
        f.g->clickCell(1, codeColumn); // AAA out to the add frame
        box->setText("Typed");
        // With AAA in the boxes, BBB has moved up to row 1.
        f.g->clickCell(1, l.inUse); // and BBB's switch, so that Save is on show
        QVERIFY(!f.cmdSave->isHidden());
        f.cmdSave->click();
        QCOMPARE(storedAt(l.table, "BBB", "InUse").toInt(), 0);
        QCOMPARE(box->text(), QString("Typed"));
        // AAA is still stored with its old order while it is out of the grid.
        QCOMPARE(tst_sourcelistscreens::stored(l.table), (QStringList{"AAA=5", "BBB=9"}));
        // Escape asks about the typing; No stays.
        BoxHook::push(vbNo);
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
        QVERIFY(f.isVisible());
        QCOMPARE(box->text(), QString("Typed"));
        // Added back and saved: the edit is stored, the row goes below the other.
        f.findChild<QPushButton*>("cmdAdd")->click();
        f.cmdSave->click();
        QCOMPARE(storedAt(l.table, "AAA", column).toString(), QString("Typed"));
        // AAA goes below BBB and gets 10, one above BBB's 9, so BBB itself need not be rewritten.
        QCOMPARE(tst_sourcelistscreens::stored(l.table), (QStringList{"BBB=9", "AAA=10"}));
        // The number of boxes shown so far. It must not grow on closing, since nothing is left
        // unsaved.
        const qsizetype asked = BoxHook::shown().size();
        QVERIFY(f.unload());
        QCOMPARE(BoxHook::shown().size(), asked);
    }

    // After a refusal the grid shows the rows as stored now with the user's
    // edit on top: a second Save writes the typing knowingly and keeps what
    // the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("elsewhere");      // what another workstation stored meanwhile
        QTest::addColumn<QStringList>("shown");      // the grid's codes after the refusal
        QTest::addColumn<QString>("inUseShown");     // AAA's In Use after the refusal
        QTest::addColumn<QStringList>("after");      // Code=ListOrder after the second Save
        QTest::addColumn<int>("inUseAfter");         // AAA's InUse after it
        for (const char* kind : {"GPs", "Clinicians", "Wards"}) {
            // Both sides wrote the same box of AAA, and the user's text wins on the second Save.
            // The other side's In Use was not touched here, so it stays 0, and AAA keeps its new
            // place below BBB with 10.
            QTest::newRow(qPrintable(QString(kind) + ": the typing over theirs, their In Use kept"))
                << kind << "AAA typed, not in use" << QStringList{"BBB", "AAA"} << "No"
                << QStringList{"BBB=9", "AAA=10"} << 0;
            // AAA carries the user's typing and is inserted anew; with no other row left it gets
            // order 1. BBB was only loaded, so it disappears from the grid and is not brought
            // back.
            QTest::newRow(qPrintable(QString(kind) + ": a row typed and deleted there is stored again, "
                                                     "an untouched one deleted there stays deleted"))
                << kind << "AAA and BBB deleted" << QStringList{"AAA"} << "Yes" << QStringList{"AAA=1"} << 1;
            // CCC is stored with 7 and so appears before BBB with 9. AAA was added back at the end
            // and stays there with 10.
            QTest::newRow(qPrintable(QString(kind) + ": a row stored there joins"))
                << kind << "AAA typed, CCC added" << QStringList{"CCC", "BBB", "AAA"} << "Yes"
                << QStringList{"CCC=7", "BBB=9", "AAA=10"} << 1;
        }
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, elsewhere);
        storeTwo(kind);
        List l = open(kind);
        SourceListScreen& f = *l.screen;
        auto* box = f.findChild<QLineEdit*>(kind == "Clinicians" ? "txtForeName" : "txtFax");
        const QString column = kind == "Clinicians" ? "ForeName" : "Fax";
        const int codeColumn = kind == "GPs" ? gp::Code : kind == "Clinicians" ? int(clin::Code) : int(ward::Code);
        QVERIFY(box);
        // AAA out to the add frame, a box typed, added back below BBB.
        BoxHook::push(vbYes);
        f.g->clickCell(1, codeColumn);
        box->setText("Typed");
        f.findChild<QPushButton*>("cmdAdd")->click();
        QVERIFY(!f.cmdSave->isHidden());

        // Everything below is written after the user's edit and before the first Save, so the
        // screen can learn of it no earlier than from the refusal.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Table and column names come from the test's own rows.
        if (elsewhere.startsWith("AAA typed"))
            db::exec(other, "UPDATE " + l.table + " SET " + column + " = 'Theirs' WHERE Code = 'AAA'");
        if (elsewhere == "AAA typed, not in use")
            db::exec(other, "UPDATE " + l.table + " SET InUse = 0 WHERE Code = 'AAA'");
        if (elsewhere == "AAA and BBB deleted")
            db::exec(other, "DELETE FROM " + l.table + " WHERE Code IN ('AAA', 'BBB')");
        // The third case adds CCC on top of the change to AAA, since a new row alone would
        // conflict with nothing the user edited.
        if (elsewhere == "AAA typed, CCC added")
            db::insert(other, l.table, {{"Code", "CCC"}, {"Text", "ward CCC"}, {"HospitalCode", "EXH"}, {"InUse", 1},
                                        {"ListOrder", 7}});

        BoxHook::push(vbOK);
        f.cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation after you opened it"),
                 qPrintable(BoxHook::last().text));
        QTEST(tst_sourcelistscreens::column(f.g, codeColumn), "shown");
        // The model counts rows from 0 and has no heading, so the grid row is one higher.
        const int aaa = f.model().find("AAA");
        QVERIFY(aaa >= 0);
        QTEST(f.g->textMatrix(aaa + 1, l.inUse), "inUseShown");
        QCOMPARE(f.model().cell(aaa, f.model().codeColumn()), QString("AAA"));
        QVERIFY(!f.cmdSave->isHidden());

        // The refusal has brought the screen up to date with the table, so the second Save meets
        // no conflict and must raise no further box.
        const qsizetype told = BoxHook::shown().size();
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().size(), told);
        QVERIFY(f.cmdSave->isHidden());
        QTEST(tst_sourcelistscreens::stored(l.table), "after");
        // "Typed" has replaced "Theirs" where the other workstation had written it, and is stored
        // in the new row where AAA had been deleted.
        QCOMPARE(storedAt(l.table, "AAA", column).toString(), QString("Typed"));
        QTEST(storedAt(l.table, "AAA", "InUse").toInt(), "inUseAfter");
        if (elsewhere == "AAA typed, CCC added")
            QCOMPARE(storedAt(l.table, "CCC", "Text").toString(), QString("ward CCC"));
        QVERIFY(f.unload());
    }
};

// The classes carry Q_OBJECT in a source file, so the moc output has to be included below them;
// without it their meta objects would be missing at link time.
QV_TEST(TestGpScreen)
QV_TEST(TestClinicianScreen)
QV_TEST(TestWardScreen)
QV_TEST(TestSourceListSaves)

} // namespace tst_sourcelistscreens

#include "tst_sourcelistscreens.moc"
