// The fluids and CSF, RSV and reducing-substances tabs, the in-house
// chemistry order of fluid samples, the fluid site list and the samples per site.
#include "MicroScreenFixture.h"
#include "../../results/ResultFixtures.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "db/StatementCount.h"
#include "micro/FluidResults.h"
#include "micro/screens/FluidSections.h"
#include "micro/screens/FluidSiteScreens.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_fluidsFile {

// Writes straight to the table, so a result exists before the screen opens. The id is the stored
// number: the screen's sample "1" is row 10000001, so a test passes 10000001 here and "1" to
// loadSample.
void addGeneric(qint64 id, const QString& name, const QString& result)
{
    db::insert(qvtest::conn(), QStringLiteral("GenericResults"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("TestName"), name}, {QStringLiteral("Result"), result}});
}

// Counts rows rather than reading the result, so a test can tell a deleted result (0) from one
// stored as empty text.
qint64 generic(qint64 id, const QString& name)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ? AND TestName = ?"), {id, name});
}

// Gives the stored text as it is, without the short form of ChemistryDisplay, so ".5" comes back
// as ".5" while the screen shows "0.5".
QString genericResult(qint64 id, const QString& name)
{
    return row(QStringLiteral("SELECT Result FROM GenericResults WHERE SampleID = ? AND TestName = ?"), {id, name})
        ["Result"]
            .toString();
}

// A biochemistry test of the long name.
void bioTest(const QString& code, const QString& longName)
{
    // The code doubles as the short name, and the age limits run from 0 to 43830 days. The fluid
    // screen's read-back finds a test by its long name, so that text has to be one the screen
    // knows, such as "Glucose".
    db::insert(qvtest::conn(), QStringLiteral("BioTestDefinitions"),
               {{QStringLiteral("Code"), code}, {QStringLiteral("LongName"), longName},
                {QStringLiteral("ShortName"), code}, {QStringLiteral("InUse"), 1}, {QStringLiteral("SampleType"), QStringLiteral("S")},
                {QStringLiteral("AgeFromDays"), 0}, {QStringLiteral("AgeToDays"), 43830}, {QStringLiteral("PrintPriority"), 1},
                {QStringLiteral("Category"), QString()}});
}

// Stores the details for a fluid sample (10000003) or an in-house one (600) alike. The ward is
// "Ward A" so that a copy made by an order, which carries "Micro Lab", can be told from the
// original.
void patient(qint64 id, const QString& name, const QString& chart)
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("PatName"), name}, {QStringLiteral("Chart"), chart},
                {QStringLiteral("Ward"), QStringLiteral("Ward A")}, {QStringLiteral("Sex"), QStringLiteral("F")},
                {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
}

// Each test opens its own screen and mostly checks the tables directly, since a box can show
// something other than what is stored. Sections are reached by tab number through sectionOf and
// are driven by their own load, save and click methods.
class TestFluids : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again for every data row, so each row
    // starts with the CSF site and samples 10000001 to 10000009 on it. No patient details are
    // stored here: a test that needs a patient or a run date adds them itself.
    void init()
    {
        startWithSite(QStringLiteral("C"), QStringLiteral("CSF"), {7, 8, 9});
        for (int id = 1; id <= 9; ++id)
            addSiteDetails(10000000 + id, QStringLiteral("CSF"));
    }

    void chemistryDisplay_data()
    {
        // The rules for display: a missing leading zero is put in, decimals after the third go, a
        // shorter number stays as it is, and text that is no number passes through unchanged.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half without zero") << ".5" << "0.5";
        QTest::newRow("three decimals") << "0.1234" << "0.123";
        QTest::newRow("above one") << "1.25" << "1.25";
        QTest::newRow("a word") << "Turbid" << "Turbid";
    }
    void chemistryDisplay()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(qv::micro::ChemistryDisplay(stored), shown);
    }

    // A chemistry box shows a short form of the stored value; saving the tab
    // for another box keeps the measured value, and a typed one replaces it.
    void untouchedChemistryIsSavedAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty "typed" means the protein box is left alone; the stored text must then survive
        // the save character for character.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("five decimals shown as three") << "0.12345" << "" << "0.12345";
        QTest::newRow("half without zero") << ".5" << "" << ".5";
        QTest::newRow("a typed value replaces it") << "0.12345" << "0.2" << "0.2";
    }
    void untouchedChemistryIsSavedAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        addGeneric(10000001, QStringLiteral("FluidProtein"), stored);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("1"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFluids);
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        // Box 1 holds FluidProtein and box 0 FluidGlucose; the index is the only link between a
        // box and its test name.
        QLineEdit* protein = s.txtBioResult[1];
        // Proves that the box really shows the short form, for instance 0.123 for 0.12345. Without
        // this the later check could pass on a box that never shortened anything.
        QCOMPARE(protein->text(), qv::micro::ChemistryDisplay(stored));
        if (!typed.isEmpty())
            protein->setText(typed);
        // A change in another box gives the save something to write, so the protein value goes
        // through a real save and not one with nothing to do.
        s.txtHaem[0]->setText(QStringLiteral("3"));
        s.save();
        // Saving the box's text would turn 0.12345 into 0.123 and lose two digits of the
        // measurement for good.
        QCOMPARE(genericResult(10000001, QStringLiteral("FluidProtein")), saved);
    }

    void fluidsLoadAndSave()
    {
        // One stored result for each kind of control on the tab: a chemistry box, a cell count
        // box, a clickable label, a pair of tick boxes and a combo box. Each kind is loaded by its
        // own path.
        addGeneric(10000001, QStringLiteral("FluidGlucose"), QStringLiteral(".5"));
        addGeneric(10000001, QStringLiteral("CSFHaem4"), QStringLiteral("12"));
        addGeneric(10000001, QStringLiteral("BATScreen"), QStringLiteral("Weak"));
        addGeneric(10000001, QStringLiteral("FungalElements"), QStringLiteral("Not Seen"));
        addGeneric(10000001, QStringLiteral("FluidZN"), QStringLiteral("AAFB seen"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("1"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFluids);
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        QCOMPARE(s.txtBioResult[0]->text(), QStringLiteral("0.5"));
        QCOMPARE(s.txtHaem[4]->text(), QStringLiteral("12"));
        // "Not Seen" under FungalElements belongs to the second box; the first one must stay
        // clear, so a result under one name does not tick its neighbour.
        QVERIFY(s.chkFungal[1]->isChecked() && !s.chkFungal[0]->isChecked());
        QCOMPARE(s.lblBATResult->text(), QStringLiteral("Weak"));
        s.lblBATResult_Click(); // a value outside the cycle: empty
        QCOMPARE(s.lblBATResult->text(), QString());
        s.lblBATResult_Click();
        QCOMPARE(s.lblBATResult->text(), QStringLiteral("Positive"));
        // Nothing was stored for this label, so the click starts from empty and gives "Negative".
        // The BAT label goes from empty to "Positive" instead: the two cycles do not begin with
        // the same answer.
        s.lblPneuAT_Click(s.lblPneuAT);
        QCOMPARE(s.lblPneuAT->text(), QStringLiteral("Negative"));
        // Label clicks alone have to count as a change, as no box has been typed in yet.
        QVERIFY(f->cmdSaveMicro->isEnabled());
        // The answers clicked to are saved, whatever their labels show by then.
        s.lblBATResult->setText(QStringLiteral("Weak"));
        s.lblPneuAT->clear();

        // Emptying a box that had a stored result means the result is withdrawn: the save removes
        // its row instead of keeping one with empty text.
        s.txtHaem[4]->clear();
        s.cmbZN->setEditText(QString());
        s.cmbFluidCrystals->setEditText(QString()); // never stored: nothing to delete
        s.save();
        // Zero rows, not an empty result, is what is wanted for both the cleared count box and the
        // cleared combo box.
        QCOMPARE(generic(10000001, QStringLiteral("CSFHaem4")), 0);
        QCOMPARE(generic(10000001, QStringLiteral("FluidZN")), 0);
        QCOMPARE(genericResult(10000001, QStringLiteral("BATScreen")), QStringLiteral("Positive"));
        QCOMPARE(genericResult(10000001, QStringLiteral("PneumococcalAT")), QStringLiteral("Negative"));
        // The glucose box showed "0.5" all along and was not touched, so the row keeps ".5".
        QCOMPARE(genericResult(10000001, QStringLiteral("FluidGlucose")), QStringLiteral(".5"));
        // The save also records who made it; the name is read back for this tab, and the user of
        // the test session is "Tester".
        f->FillNamesForTab(qv::micro::TabFluids);
        QCOMPARE(f->txtWhoSaved->text(), QStringLiteral("Saved By Tester"));
    }

    // Both sections are loaded by calling load() directly, without changing tabs, and load()
    // returns true when it has succeeded. The RSV result here is plain text with no colours after
    // it, which must still be shown.
    void rsvAndRedSub()
    {
        addGeneric(10000002, QStringLiteral("RSV"), QStringLiteral("Detected"));
        addGeneric(10000002, QStringLiteral("RedSub"), QStringLiteral("1 %"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        auto& rsv = sectionOf<qv::RSVSection>(*f, qv::micro::TabRSV);
        QVERIFY(rsv.load());
        QCOMPARE(rsv.lblRSV->text(), QStringLiteral("Detected"));
        auto& rs = sectionOf<qv::RedSubSection>(*f, qv::micro::TabRedSub);
        QVERIFY(rs.load());
        // Each box stands for one fixed text: "1 %" is box 4 and "0.5 %" is box 2.
        QVERIFY(rs.chkRS[4]->isChecked());
        // The boxes exclude one another, as a sample has one result: ticking box 2 must clear box
        // 4 by itself.
        rs.chkRS[2]->click();
        QVERIFY(!rs.chkRS[4]->isChecked() && rs.chkRS[2]->isChecked());
        rs.save();
        rs.takeSaved(); // the save's transaction kept, as the screen's buttons do
        QCOMPARE(genericResult(10000002, QStringLiteral("RedSub")), QStringLiteral("0.5 %"));
        // A second click on the ticked box clears it, unlike a radio button, and so leaves no box
        // ticked. A save in that state deletes the row.
        rs.chkRS[2]->click(); // unticked: nothing left
        rs.save();
        QCOMPARE(generic(10000002, QStringLiteral("RedSub")), 0);
    }

    // Two codes of the RSV list share a text in different colours: clicks go
    // on past the second of them, and the result is stored in the colours of
    // the entry shown (text, text colour, background).
    void rsvClicksReachEveryEntryOfASharedText_data()
    {
        // The clicks start from the first "Detected". A search by text alone would find that first
        // entry again after each click and never get to "Not Detected".
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("saved");
        QTest::newRow("one click: the second of the shared text, in its colours") << 1 << "Detected|1|65535";
        QTest::newRow("two clicks: the value after the shared text") << 2 << "Not Detected|1|65280";
    }
    void rsvClicksReachEveryEntryOfASharedText()
    {
        QFETCH(int, clicks);
        QFETCH(QString, saved);
        // The list holds the colours as background, then text colour, while a result holds them
        // the other way round after its text. So "65535|1" in the list is saved as
        // "Detected|1|65535".
        const auto addRsv = [](const QString& code, const QString& text, int order, const QString& colours) {
            db::insert(qvtest::conn(), QStringLiteral("Lists"),
                       {{QStringLiteral("ListType"), QStringLiteral("RSV")}, {QStringLiteral("Code"), code},
                        {QStringLiteral("Text"), text}, {QStringLiteral("ListOrder"), order},
                        {QStringLiteral("InUse"), 1}, {QStringLiteral("Default"), colours}});
        };
        addRsv(QStringLiteral("DET"), QStringLiteral("Detected"), 1, QStringLiteral("255|16777215"));
        addRsv(QStringLiteral("DETW"), QStringLiteral("Detected"), 2, QStringLiteral("65535|1"));
        addRsv(QStringLiteral("ND"), QStringLiteral("Not Detected"), 3, QStringLiteral("65280|1"));
        // This is the first entry with its colours turned round: "255|16777215" becomes
        // "Detected|16777215|255". The colours are what tell load() which of the two "Detected"
        // entries is shown.
        addGeneric(10000002, QStringLiteral("RSV"), QStringLiteral("Detected|16777215|255"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        auto& rsv = sectionOf<qv::RSVSection>(*f, qv::micro::TabRSV);
        QVERIFY(rsv.load());
        // One click goes from DET to DETW, where the text stays the same and only the colours
        // change; a second goes on to ND.
        for (int i = 0; i < clicks; ++i)
            rsv.lblRSV_Click();
        rsv.save();
        QCOMPARE(genericResult(10000002, QStringLiteral("RSV")), saved);
    }

    // A reducing substances result that no box shows (stored by another
    // program) is left by a save of the tab nobody ticked; a result changed
    // meanwhile at another workstation is not written over.
    void redSubSaveWritesOnlyATickChanged_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty "meanwhile" means that nobody else changes the row; the stored result itself
        // must then be unchanged after the save.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("a result no box shows, untouched") << QStringLiteral("Trace") << QString();
        QTest::newRow("a result changed meanwhile, untouched") << QStringLiteral("1 %") << QStringLiteral("2 %");
    }
    void redSubSaveWritesOnlyATickChanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, meanwhile);
        addGeneric(10000002, QStringLiteral("RedSub"), stored);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        auto& rs = sectionOf<qv::RedSubSection>(*f, qv::micro::TabRedSub);
        // Loading comes before the other workstation's update, so the section holds an outdated "1
        // %" when it saves.
        rs.load();
        // The update needs no sample number, because the test has stored just one RedSub row.
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), QStringLiteral("UPDATE GenericResults SET Result = ? WHERE TestName = 'RedSub'"), {meanwhile});
        rs.save();
        // Nobody ticked a box, so the save may neither delete "Trace" for want of a matching box
        // nor put "1 %" back over "2 %".
        QCOMPARE(genericResult(10000002, QStringLiteral("RedSub")), meanwhile.isEmpty() ? stored : meanwhile);
    }

    // The reducing substances (saved by the result buttons) and the RSV
    // result (saved on leaving its tab) are not stored over a section
    // validated or locked at another workstation since it was shown, a
    // second try included.
    void singleResultsStayOffASectionClosedMeanwhile_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("word");
        // A section can be closed in two tables that name it differently: PrintValidLog by a
        // letter and LockStatus by a number. Reducing substances are R and 7, RSV is V and 8,
        // filled in for %1 in each row.
        const QString validated = QStringLiteral(
            "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000002, '%1', 1, 'Other')");
        const QString locked = QStringLiteral("INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (10000002, %1, 1)");
        QTest::newRow("reducing substances validated") << int(qv::micro::TabRedSub) << validated.arg(QLatin1Char('R'))
                                                       << "validated";
        QTest::newRow("reducing substances locked") << int(qv::micro::TabRedSub) << locked.arg(7) << "locked";
        QTest::newRow("RSV validated") << int(qv::micro::TabRSV) << validated.arg(QLatin1Char('V')) << "validated";
        QTest::newRow("RSV locked") << int(qv::micro::TabRSV) << locked.arg(8) << "locked";
    }
    void singleResultsStayOffASectionClosedMeanwhile()
    {
        QFETCH(int, tab);
        QFETCH(QString, meanwhile);
        QFETCH(QString, word);
        // The RSV label takes its answers from this list, so without an entry a click would have
        // nothing to enter. The reducing substances rows do not use it.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("RSV")}, {QStringLiteral("Code"), QStringLiteral("DET")},
                    {QStringLiteral("Text"), QStringLiteral("Detected")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("InUse"), 1}, {QStringLiteral("Default"), QStringLiteral("255|0")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        // The sample is opened and the entry made while the section is still open; the closing row
        // comes afterwards. In the other order the screen would show a closed section and the
        // check at saving would not be tested.
        f->SSTab1->setCurrentIndex(tab);
        if (tab == qv::micro::TabRedSub)
            sectionOf<qv::RedSubSection>(*f, tab).chkRS[2]->click();
        else
            sectionOf<qv::RSVSection>(*f, tab).lblRSV_Click();
        db::exec(qvtest::conn(), meanwhile);
        // The second round shows that a refused save does not make the screen forget the clash and
        // let the same entry through next time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Clears the messages of the round before, so the checks below see only what this
            // attempt has said.
            qv::BoxHook::reset();
            if (tab == qv::micro::TabRedSub) {
                f->cmdSaveHold_Click();
            } else {
                // An RSV result is saved by leaving its tab, so the tab must be the current one
                // first. In the first round it already is; in the second this goes back to it.
                f->SSTab1->setCurrentIndex(tab);
                f->SSTab1->setCurrentIndex(qv::micro::TabFluids);
            }
            // The sample started without any result, so even one row means that a save got
            // through.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GenericResults WHERE SampleID = 10000002"), {}), 0);
            QVERIFY(!qv::BoxHook::texts().isEmpty());
            // The exact wording is checked for the first refusal only; the second has to say
            // something, but what it says is left open.
            if (attempt == 0)
                QCOMPARE(qv::BoxHook::texts().first(),
                         QStringLiteral("Sample 2 was %1 at another workstation after you opened it. Nothing was saved; "
                                        "your entries are still on the screen.")
                             .arg(word));
        }
    }

    void inHouseOrder()
    {
        // Two tests under plain names and two under CSF names, each tied to an order box by its
        // long name: box 1 orders TP, box 6 CGLU, and boxes 6 and 7 together the two CSF tests.
        bioTest(QStringLiteral("GLU"), QStringLiteral("Glucose"));
        bioTest(QStringLiteral("TP"), QStringLiteral("Protein"));
        bioTest(QStringLiteral("CGLU"), QStringLiteral("CSF Glucose"));
        bioTest(QStringLiteral("CTP"), QStringLiteral("CSF Protein"));
        patient(10000003, QStringLiteral("Ann Smith"), QStringLiteral("C1"));
        // An unprogrammed request of another test, and a taken one of this test.
        for (const auto& [code, programmed] : {std::pair{"K", 0}, std::pair{"TP", 1}})
            db::insert(qvtest::conn(), QStringLiteral("BioRequests"),
                       {{QStringLiteral("SampleID"), 500LL}, {QStringLiteral("Code"), QLatin1String(code)},
                        {QStringLiteral("Programmed"), programmed}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);

        // Not a general-laboratory number: refused.
        s.txtInHouseSID->setText(QStringLiteral("12a"));
        // The answer to a message box is queued before the click that brings it up, as the click
        // does not return until the box is answered.
        qv::BoxHook::push(qv::vbOK);
        s.cmdOrderInHouse_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Enter In House Sample ID"));
        // A proper number this time, but one in the range of the microbiology samples, so it is
        // refused with the same message as "12a".
        s.txtInHouseSID->setText(QStringLiteral("10000500"));
        qv::BoxHook::push(qv::vbOK);
        s.cmdOrderInHouse_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Enter In House Sample ID"));

        s.txtInHouseSID->setText(QStringLiteral("500"));
        s.chkBio[6]->setChecked(true);
        s.chkBio[7]->setChecked(true);
        s.cmdOrderInHouse_Click();
        QCOMPARE(s.cmdOrderInHouse->text(), QStringLiteral("Ordered"));
        // Requests for the CSF tests carry sample type C, although their definitions above were
        // stored with type S.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 500 AND SampleType = 'C'"), {}), 2);
        // Sample 500 had no patient, so the order copies the details of the fluid sample to it.
        // The name is carried over, but the ward becomes "Micro Lab" in place of "Ward A".
        const db::Row copied = row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 500"), {});
        QCOMPARE(copied["PatName"].toString(), QStringLiteral("Ann Smith"));
        QCOMPARE(copied["Ward"].toString(), QStringLiteral("Micro Lab"));

        // Again with one box: the unticked request goes, the taken one and the
        // other test's request stay.
        s.chkBio[6]->setChecked(false);
        s.chkBio[1]->setChecked(true);
        s.cmdOrderInHouse_Click();
        // The CGLU request had not been taken yet and its box is now clear, so the new order
        // withdraws it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 500 AND Code = 'CGLU'"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 500 AND Code = 'K'"), {}), 1);
        // Two rows: the request already taken, which was there from the start, and the new one
        // from box 1. A taken request neither disappears nor stands in for a new order.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 500 AND Code = 'TP'"), {}), 2);
        // MicroExternals keeps the ticks under the fluid sample's number and must show the latest
        // order, not the first: CSF glucose is back to 0 and protein is 1.
        const db::Row log = row(QStringLiteral("SELECT * FROM MicroExternals WHERE MicroSID = 10000003"), {});
        QCOMPARE(log["OrderCSFGlu"].toInt(), 0);
        QCOMPARE(log["OrderTP"].toInt(), 1);

        // The read-back: validated results only, by long name.
        fx::result(QStringLiteral("BioResults"), 500, QStringLiteral("GLU"), QStringLiteral(".8"));
        loadSample(*f, QStringLiteral("3"));
        // The section is the same object after the sample is loaded again, so its boxes must be
        // filled from the tables. The in-house number and the ticks come back from the last order.
        QVERIFY(s.load());
        QCOMPARE(s.txtInHouseSID->text(), QStringLiteral("500"));
        QVERIFY(s.chkBio[1]->isChecked() && !s.chkBio[6]->isChecked());
        // A glucose result of .8 exists for sample 500 but is not validated, so its box stays
        // empty.
        QCOMPARE(s.txtBioResult[0]->text(), QString());
        db::exec(qvtest::conn(), QStringLiteral("UPDATE BioResults SET Valid = 1"), {});
        // With the result validated, the same load fills the box, in the display form: ".8" is
        // shown as "0.8".
        QVERIFY(s.load());
        QCOMPARE(s.txtBioResult[0]->text(), QStringLiteral("0.8"));
    }

    // The in-house number and the order ticks are placed by "Order Tests"
    // alone: a result save stores nothing of them, so typing them offers no
    // save and leaving the sample asks nothing. A chemistry result typed is
    // saved and asked about.
    void onlyWhatSaveStoresCountsAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("counted");
        QTest::newRow("an in-house number typed offers no save") << "in-house number" << false;
        QTest::newRow("an order box ticked offers no save") << "order box" << false;
        QTest::newRow("a chemistry result typed is saved or asked about") << "chemistry" << true;
    }
    void onlyWhatSaveStoresCountsAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, counted);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("1"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFluids);
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        QVERIFY(!f->cmdSaveMicro->isEnabled());
        // Real key presses and a mouse click are sent because setText and setChecked do not raise
        // the signals Qt keeps for a user's own input. The click lands 4 pixels from the left, on
        // the tick itself, since the middle of a wide check box may lie beyond the part that
        // reacts.
        if (typed == QLatin1String("in-house number"))
            QTest::keyClicks(s.txtInHouseSID, QStringLiteral("500"));
        else if (typed == QLatin1String("order box"))
            QTest::mouseClick(s.chkBio[1], Qt::LeftButton, {}, QPoint(4, s.chkBio[1]->height() / 2));
        else
            QTest::keyClicks(s.txtBioResult[0], QStringLiteral("5.2"));
        // Makes sure the input arrived. Otherwise the rows that expect no save to be offered would
        // pass on a click or key press that went nowhere.
        QVERIFY(s.txtInHouseSID->text() == QLatin1String("500") || s.chkBio[1]->isChecked() ||
                s.txtBioResult[0]->text() == QLatin1String("5.2"));
        QCOMPARE(f->cmdSaveMicro->isEnabled(), counted);
        QCOMPARE(f->cmdSaveHold->isEnabled(), counted);
        QCOMPARE(f->resultsChanged(), counted);

        // Another sample: asked about only what a save would store.
        const qsizetype before = qv::BoxHook::shown().size();
        qv::BoxHook::push(qv::vbNo);
        loadSample(*f, QStringLiteral("2"));
        QCOMPARE(qv::BoxHook::shown().size() - before, counted ? 1 : 0);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("2"));
        // Nothing is stored in any row: the chemistry value was refused with "No", and the number
        // and the tick are not stored without an order.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GenericResults"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroExternals"), {}), 0);
    }

    // An in-house number holding another patient is not overwritten unasked.
    void inHouseOtherPatient()
    {
        bioTest(QStringLiteral("GLU"), QStringLiteral("Glucose"));
        patient(10000004, QStringLiteral("Ann Smith"), QStringLiteral("C1"));
        patient(600, QStringLiteral("Bob Jones"), QStringLiteral("C2"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        // Number 600 already belongs to Bob Jones, whose name and chart both differ from those of
        // the fluid sample's patient.
        s.txtInHouseSID->setText(QStringLiteral("600"));
        s.chkBio[0]->setChecked(true);
        qv::BoxHook::push(qv::vbNo);
        s.cmdOrderInHouse_Click();
        QVERIFY(qv::BoxHook::texts().last().contains(QLatin1String("another patient")));
        // "No" has to stop the order before anything is written: no request, no record of the
        // ticks, and the other patient's details as they were.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroExternals"), {}), 0);
        QCOMPARE(row(QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = 600"), {})["PatName"].toString(),
                 QStringLiteral("Bob Jones"));
        QCOMPARE(s.cmdOrderInHouse->text(), QStringLiteral("Order Tests"));
        // The same order again with "Yes" goes through, so the refusal left the number and the
        // tick in place for another try.
        qv::BoxHook::push(qv::vbYes);
        s.cmdOrderInHouse_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 600"), {}), 1);
    }

    // A failing write orders nothing at all and says so.
    void inHouseOrderFailure()
    {
        bioTest(QStringLiteral("GLU"), QStringLiteral("Glucose"));
        patient(10000005, QStringLiteral("Ann Smith"), QStringLiteral("C1"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        s.txtInHouseSID->setText(QStringLiteral("700"));
        s.chkBio[0]->setChecked(true);
        {
            // Only the insert into MicroExternals is refused, and only inside these braces. The
            // order also writes requests and patient details, so this shows whether all three
            // stand or fall together.
            RefuseWrites refuse(QStringLiteral("MicroExternals"), QStringLiteral("INSERT"));
            qv::BoxHook::push(qv::vbOK);
            s.cmdOrderInHouse_Click();
        }
        // Neither table may keep a row: a request without its record in MicroExternals would reach
        // the laboratory while the fluid screen knew nothing of it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE SampleID = 700"), {}), 0);
        QCOMPARE(s.cmdOrderInHouse->text(), QStringLiteral("Order Tests"));
        QVERIFY(qv::BoxHook::texts().last().contains(QLatin1String("nothing was ordered")));
    }

    // Tests ordered for a sample without stored patient details would be
    // requests for nobody: refused until the details are saved.
    void inHouseOrderNeedsThePatient()
    {
        bioTest(QStringLiteral("GLU"), QStringLiteral("Glucose"));
        auto f = openScreen();
        // Sample 6 has its site from init() but no row in Demographics, as patient() is not called
        // here.
        loadSample(*f, QStringLiteral("6"));
        auto& s = sectionOf<qv::FluidsSection>(*f, qv::micro::TabFluids);
        s.txtInHouseSID->setText(QStringLiteral("701"));
        s.chkBio[0]->setChecked(true);
        qv::BoxHook::push(qv::vbOK);
        s.cmdOrderInHouse_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Save the patient's details before ordering tests."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BioRequests"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroExternals"), {}), 0);
        QCOMPARE(s.cmdOrderInHouse->text(), QStringLiteral("Order Tests"));
    }

    void fluidSites()
    {
        addSite(QStringLiteral("P"), QStringLiteral("Pleural Fluid"), 2);
        addSite(QStringLiteral("W"), QStringLiteral("Wound"), 3);
        qv::frmMicroFluidSites f;
        // The CSF site from init() and the two added here, in list order, which puts "Pleural
        // Fluid" at index 1.
        QCOMPARE(f.lstKnown->count(), 3);
        f.lstKnown->item(1)->setSelected(true);
        f.cmdAdd_Click();
        QCOMPARE(f.lstFluid->count(), 1);
        QCOMPARE(f.lstFluid->item(0)->text(), QStringLiteral("Pleural Fluid"));
        // A fluid site is a row of its own in Lists, of type FF, that takes over the code of the
        // site it was made from.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lists WHERE ListType = 'FF' AND Code = 'P' AND InUse = 1"), {}),
                 1);
        QCOMPARE(f.lstKnown->count(), 2); // a fluid site is no longer offered
        f.lstFluid->item(0)->setSelected(true);
        f.cmdRemove_Click();
        QCOMPARE(f.lstFluid->count(), 0);
        QCOMPARE(f.lstKnown->count(), 3);
    }

    // Adding or removing a fluid site that cannot be stored (the lists'
    // table held or gone) is told once, and both lists stay as stored.
    void aFluidSiteChangeThatFailsIsTold_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("told");
        QTest::newRow("adding") << true << "\"Add to Fluid List\" could not be done. Nothing was changed.";
        QTest::newRow("removing") << false << "\"Remove from Fluid List\" could not be done. Nothing was changed.";
    }
    void aFluidSiteChangeThatFailsIsTold()
    {
        QFETCH(bool, adding);
        QFETCH(QString, told);
        addSite(QStringLiteral("P"), QStringLiteral("Pleural Fluid"), 2);
        addSite(QStringLiteral("W"), QStringLiteral("Wound"), 3);
        // Wound is made a fluid site before the form opens, so each list has something to select:
        // "Pleural Fluid" at index 1 on the left and "Wound" at index 0 on the right.
        QVERIFY(qv::micro::AddFluidSite(QStringLiteral("Wound")));
        qv::frmMicroFluidSites f;
        // Writes both lists out as one, with a bar after each: CSF, Pleural Fluid, |, Wound, |. A
        // site that moved across would change the place of a bar even if no text were lost.
        const auto shown = [&] {
            QStringList out;
            for (QListWidget* l : {f.lstKnown, f.lstFluid}) {
                for (int i = 0; i < l->count(); ++i)
                    out << l->item(i)->text();
                out << QStringLiteral("|");
            }
            return out;
        };
        const QStringList before = shown();
        (adding ? f.lstKnown : f.lstFluid)->item(adding ? 1 : 0)->setSelected(true);
        qv::BoxHook::reset();
        // With the table renamed, reading fails as well as writing. A form that emptied its lists
        // and then tried to fill them again would end up blank, which the comparison with "before"
        // would show.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE Lists RENAME TO ListsAway"));
        adding ? f.cmdAdd_Click() : f.cmdRemove_Click();
        // The name is put back before the checks, as the counts below read Lists themselves.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ListsAway RENAME TO Lists"));
        // Comparing the whole list of messages, not just the last one, proves that the failure was
        // told a single time.
        QCOMPARE(qv::BoxHook::texts(), QStringList{told});
        QCOMPARE(shown(), before);
        // One FF row and that one "Wound": the failed adding left no second row, and the failed
        // removal did not take the first.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lists WHERE ListType = 'FF'"), {}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lists WHERE ListType = 'FF' AND Text = 'Wound'"), {}), 1);
    }

    // A list shown before another workstation made the site a fluid site
    // still offers it: adding it again keeps one fluid row and logs no error.
    void aFluidSiteIsAddedOnce()
    {
        addSite(QStringLiteral("P"), QStringLiteral("Pleural Fluid"), 2);
        qv::frmMicroFluidSites f;
        // The form has already filled its lists, so this change in the table is not on the screen
        // yet.
        QVERIFY(qv::micro::AddFluidSite(QStringLiteral("Pleural Fluid")));
        f.lstKnown->item(1)->setSelected(true);
        QCOMPARE(f.lstKnown->item(1)->text(), QStringLiteral("Pleural Fluid"));
        f.cmdAdd_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lists WHERE ListType = 'FF'"), {}), 1);
        // An empty error log shows that the second adding was recognised as already done, and was
        // not left to fail on a duplicate row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog"), {}), 0);
        QCOMPARE(f.lstFluid->count(), 1);
    }

    // Every site's count comes from one read, sites in list order, a sample
    // counted by the day of its run whatever the hour.
    void samplesPerSiteInOneRead()
    {
        // The sites are added out of their list order (3, 2, 4), so a result in the order of
        // adding would put Wound before Pleural Fluid and fail.
        addSite(QStringLiteral("W"), QStringLiteral("Wound"), 3);
        addSite(QStringLiteral("P"), QStringLiteral("Pleural Fluid"), 2);
        addSite(QStringLiteral("E"), QStringLiteral("Ear"), 4);
        const QDate day(2026, 3, 10);
        // The period is 3 to 10 March, both days included. Wound counts twice, on 8 March and at
        // 23:59:30 on the 10th; Pleural Fluid once. Ear falls at midnight on the 11th, just
        // outside. The numbers start at 10000101 to keep clear of the samples made in init().
        const QList<std::tuple<qint64, QString, QDateTime>> samples{
            {10000101, QStringLiteral("Wound"), QDateTime(day, QTime(23, 59, 30))},
            {10000102, QStringLiteral("Wound"), QDateTime(day.addDays(-2), QTime(0, 0))},
            {10000103, QStringLiteral("Pleural Fluid"), QDateTime(day, QTime(8, 0))},
            {10000104, QStringLiteral("Ear"), QDateTime(day.addDays(1), QTime(0, 0))}};
        for (const auto& [id, site, run] : samples) {
            addSiteDetails(id, site);
            db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("RunDate"), run}});
        }
        // Counting starts after the rows are in, and only the difference is used, so the inserts
        // above do not count as reads.
        db::countStatements(true);
        const qint64 before = db::statementCount().statements;
        const auto counts = qv::micro::SamplesPerSite(day.addDays(-7), day);
        const qint64 reads = db::statementCount().statements - before;
        db::countStatements(false);
        QCOMPARE(reads, 1);
        // A site without a sample in the period is left out instead of being listed with 0: Ear is
        // a day late, and the CSF samples have no run date here.
        QCOMPARE(counts, (QList<QPair<QString, qint64>>{{QStringLiteral("Pleural Fluid"), 1}, {QStringLiteral("Wound"), 2}}));
    }

    void samplesPerSite()
    {
        qv::frmMicroGeneral g;
        const QDate to(2026, 3, 10);
        g.dtTo->setDate(to);
        g.dtFrom->setDate(to.addDays(-7));
        g.FillSites();
        // The heading row and one blank row. No sample has patient details yet, so there is no run
        // date to count by.
        QCOMPARE(g.g->rows(), 2); // one blank row
        QCOMPARE(g.g->textMatrix(1, 0), QString());
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("RunDate"), QDateTime(to, QTime(23, 30))}});
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000002LL},
                    {QStringLiteral("RunDate"), QDateTime(to.addDays(1), QTime(0, 0))}});
        // Filling again replaces the blank row instead of adding below it, so the grid still has
        // two rows. Sample 10000001 counts at 23:30 on the last day; 10000002, at midnight half an
        // hour later, does not.
        g.FillSites();
        QCOMPARE(g.g->rows(), 2);
        QCOMPARE(g.g->textMatrix(1, 0), QStringLiteral("CSF"));
        QCOMPARE(g.g->textMatrix(1, 1), QStringLiteral("1"));
    }
};

QV_TEST(TestFluids)

} // namespace tst_fluidsFile

#include "tst_fluids.moc"
