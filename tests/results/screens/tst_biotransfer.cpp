// The calculated results on the entry screen, offscreen: the associated-glucose
// link, the eGFR of the add row and of the load, and the screens that copy
// validated biochemistry results to immunology and endocrinology.
#include "EntryFixture.h"
#include "ResultFixtures.h"
#include "frame/core/Clock.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/frmBio2Imm.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_biotransfer {
// Calls the lost-focus handler directly, so the window need not hold the focus. The tab is chosen
// last, when the sample's rows have been read.
std::unique_ptr<frmEditAll> openOn(qint64 sample)
{
    auto f = std::make_unique<frmEditAll>();
    f->show();
    f->activate();
    f->txtSampleID->setText(QString::number(sample));
    f->txtSampleID_LostFocus();
    f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
    return f;
}

// The cast is to a reference: a tab of another class throws std::bad_cast here instead of giving a
// null pointer.
qv::EditAllBio& bioTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllBio&>(*f.departmentTab(qv::TabBiochemistry));
}

void chemTest(const QString& code, double low = 1, double high = 200)
{
    fx::definition(QStringLiteral("BioTestDefinitions"), code, {0, 43830, low, high, low, high});
    db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'Pellbrook' WHERE Code = ?"), {code});
}
} // namespace tst_biotransfer

// Header rows are skipped, so entry i of the list is grid row i + fixedRows(). A caller that
// clicks a row it found here has to add the fixed rows back.
QStringList gridColumn(qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}

namespace tst_biotransfer {
// The table name goes in as text because a placeholder can bind a value but not a table.
int rowsOf(const QString& table, qint64 sample)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ?").arg(table), {sample});
}
} // namespace tst_biotransfer

} // namespace

class TestBioTransfer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        qv::DEPTBIO.setAll(true);
        qv::DEPTIMM.setAll(true);
        qv::DEPTEND.setAll(true);
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum"}, {"ListOrder", 1}, {"InUse", 1}});
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Default"}, {"ListOrder", 1}});
        // Fills the static hooks of ChemistrySideScreens, through which the tests below call the
        // copy screen and the tab reaches the calculated results.
        qv::RegisterCalculatedResults();
    }

    void cleanup()
    {
        // The hooks are static and would outlive this test, so they are emptied again, as are the
        // answers and texts kept by BoxHook.
        qv::ChemistrySideScreens::calculated = nullptr;
        qv::ChemistrySideScreens::addRowValue = nullptr;
        qv::ChemistrySideScreens::copyFromBiochemistry = nullptr;
        qv::BoxHook::reset();
        // No handler met an error on the way (they log and carry on).
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
    }

    void associatedGlucoseLinkLoadsTheNeighbour()
    {
        qv::DOASSGLUCOSE.setAll(true);
        qv::BIOCODEFORGLUCOSE.setAll(QStringLiteral("GLU"));
        tst_biotransfer::chemTest(QStringLiteral("NA"));
        tst_biotransfer::chemTest(QStringLiteral("GLU"));
        // Both samples have the same name and, from the fixture, the same date of birth; 100 has
        // no glucose of its own and 101 has one, which makes 101 the neighbour to link to.
        addSample(100, QStringLiteral("Glucose Patient"));
        addSample(101, QStringLiteral("Glucose Patient"));
        fx::result(QStringLiteral("BioResults"), 100, QStringLiteral("NA"), QStringLiteral("140"));
        fx::result(QStringLiteral("BioResults"), 101, QStringLiteral("GLU"), QStringLiteral("5.2"));

        auto f = tst_biotransfer::openOn(100);
        QLabel* link = tst_biotransfer::bioTab(*f).lblAss;
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), QStringLiteral("Associated Glucose 101"));
        link->setText(QStringLiteral("Associated Glucose 999")); // the caption only shows the link
        QTest::mouseClick(link, Qt::LeftButton);
        // Sample 101 and not 999 shows that the click follows the number kept by the tab and does
        // not read the caption back.
        QCOMPARE(f->shownSample(), 101);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("101"));
    }

    void egfrOfTheAddRow()
    {
        tst_biotransfer::chemTest(QStringLiteral("235"));
        tst_biotransfer::chemTest(QStringLiteral("EGFR"), 0, 200);
        addSample(110, QStringLiteral("Kidney Patient"));
        // Here the eGFR is worked out from code 235, in the next two tests from code 234; a value
        // of 80 gives ">60" by both.
        fx::result(QStringLiteral("BioResults"), 110, QStringLiteral("235"), QStringLiteral("80"));
        auto f = tst_biotransfer::openOn(110);
        qv::EditAllBio& t = tst_biotransfer::bioTab(*f);
        // The add row lists short names, so the test is looked up as "EGFRs". Setting the index is
        // followed by a direct call of the click handler, which fills in the value.
        t.cAdd->setCurrentIndex(t.cAdd->findText(QStringLiteral("EGFRs")));
        t.cAdd_Click();
        QCOMPARE(t.tnewvalue->text(), QStringLiteral(">60"));

        // Without a date of birth the add row says why and empties its boxes.
        db::exec(0, QStringLiteral("UPDATE Demographics SET DoB = NULL WHERE SampleID = 110"));
        // The screen is opened afresh because the first one read the date of birth before it was
        // removed; assigning to f also destroys that first screen.
        f = tst_biotransfer::openOn(110);
        qv::EditAllBio& u = tst_biotransfer::bioTab(*f);
        // A leftover value is put in first, so that the empty box at the end proves it was
        // cleared.
        u.tnewvalue->setText(QStringLiteral("9"));
        qv::BoxHook::reset();
        // The answer is queued before the click: the message comes up inside cAdd_Click, which
        // would otherwise have no reply waiting.
        qv::BoxHook::push(qv::vbOK);
        u.cAdd->setCurrentIndex(u.cAdd->findText(QStringLiteral("EGFRs")));
        u.cAdd_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("No Date of Birth.\nCan't add eGFR.")});
        QCOMPARE(u.tnewvalue->text(), QString());
        QCOMPARE(u.cAdd->currentText(), QString());
    }

    void requestedEgfrIsShownWhenTheTabLoads()
    {
        tst_biotransfer::chemTest(QStringLiteral("234"));
        tst_biotransfer::chemTest(QStringLiteral("EGFR"), 0, 200);
        addSample(120, QStringLiteral("Kidney Patient"));
        fx::result(QStringLiteral("BioResults"), 120, QStringLiteral("234"), QStringLiteral("80"));
        // The eGFR exists only as a request here. Loading the tab is expected to turn it into a
        // result row and take the request away, without any click.
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", 120}, {"Code", "EGFR"}});
        auto f = tst_biotransfer::openOn(120);
        QVERIFY(gridColumn(tst_biotransfer::bioTab(*f).gBio, 0).contains(QStringLiteral("EGFRs")));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 120")), 0);
    }

    // The user deletes the creatinine on the tab and types the corrected
    // value: the automatic eGFR goes with the old value and comes back from
    // the new one, on the grid and in the table.
    void correctingTheCreatinineOnTheTabCarriesTheEgfr()
    {
        tst_biotransfer::chemTest(QStringLiteral("234"), 45, 90);
        tst_biotransfer::chemTest(QStringLiteral("EGFR"), 0, 200);
        // Without decimals the eGFR shows as "22"; the fixture's definition has one decimal place.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET DP = 0 WHERE Code = 'EGFR'"));
        addSample(125, QStringLiteral("Kidney Patient"), QStringLiteral("F"));
        // The birthday lies ten days back, so the patient is 70 on whatever day the test runs and
        // the expected eGFR of 22 stays the same.
        db::exec(0, QStringLiteral("UPDATE Demographics SET DoB = ? WHERE SampleID = 125"),
                 {QDateTime(qv::Clock::now().date().addYears(-70).addDays(-10), QTime(0, 0))});
        fx::result(QStringLiteral("BioResults"), 125, QStringLiteral("234"), QStringLiteral("80"));
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", 125}, {"Code", "EGFR"}});
        auto f = tst_biotransfer::openOn(125);
        qv::EditAllBio& t = tst_biotransfer::bioTab(*f);
        // Looks the row up on each call, because deleting or adding a result fills the grid again.
        // An empty string stands for "no eGFR row".
        auto egfrShown = [&] {
            const int row = int(gridColumn(t.gBio, 0).indexOf(QStringLiteral("EGFRs")));
            return row < 0 ? QString() : t.gBio->textMatrix(row + t.gBio->fixedRows(), 1);
        };
        auto egfrStored = [] {
            return db::scalar(0, QStringLiteral("SELECT Result FROM BioResults WHERE SampleID = 125 AND Code = 'EGFR'"))
                .toString();
        };
        QCOMPARE(egfrShown(), QStringLiteral(">60"));

        // Yes to the delete question. The deleted value then waits in the add row, which is why
        // the box holds 80 afterwards.
        qv::BoxHook::push(qv::vbYes);
        t.gBio->clickCell(int(gridColumn(t.gBio, 0).indexOf(QStringLiteral("234s"))) + t.gBio->fixedRows(), 1);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("DELETE 234s ?"));
        QCOMPARE(egfrStored(), QString());
        QCOMPARE(egfrShown(), QString());
        QCOMPARE(t.tnewvalue->text(), QStringLiteral("80"));

        // The old 80 is cleared before typing, or the keys would be added to it. From 200 the eGFR
        // becomes 22, below the limit where ">60" was shown.
        t.tnewvalue->clear();
        QTest::keyClicks(t.tnewvalue, QStringLiteral("200"));
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        QCOMPARE(egfrStored(), QStringLiteral("22"));
        QCOMPARE(egfrShown(), QStringLiteral("22"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 125")), 0);
    }

    void onlyValidatedResultsAreOfferedAndExitCopiesNothing()
    {
        for (const char* code : {"IGE", "CRP", "IGA"})
            tst_biotransfer::chemTest(QString::fromLatin1(code));
        addSample(130, QStringLiteral("Immune Patient"));
        fx::result(QStringLiteral("BioResults"), 130, QStringLiteral("IGE"), QStringLiteral("55"));
        fx::result(QStringLiteral("BioResults"), 130, QStringLiteral("CRP"), QStringLiteral("12"));
        fx::result(QStringLiteral("BioResults"), 130, QStringLiteral("IGA"), QStringLiteral("2"));
        // CRP stays unvalidated, so two of the three results are to be offered.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1 WHERE Code IN ('IGE', 'IGA')"));
        auto f = tst_biotransfer::openOn(130);

        QStringList offered;
        // The action is queued first and runs when the copy screen opens within
        // copyFromBiochemistry. It marks a row and then leaves by Cancel, so a copied row would
        // show that the mark alone was enough.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("grdB2I"));
            offered = gridColumn(g, 0);
            g->clickCell(1, 0);
            d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        qv::ChemistrySideScreens::copyFromBiochemistry(*f, false);
        QCOMPARE(offered.size(), 2);
        QVERIFY(offered.contains(QStringLiteral("IGEs")) && offered.contains(QStringLiteral("IGAs")));
        QCOMPARE(tst_biotransfer::rowsOf(QStringLiteral("ImmResults"), 130), 0);

        // Chosen twice is not chosen; the other row is copied and the screen closes.
        QString caption;
        bool open = true;
        qv::BoxHook::pushAction([&](QDialog& d) {
            caption = d.windowTitle();
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("grdB2I"));
            // Row 1 is clicked once and row 2 twice, in different columns: the choice belongs to
            // the whole row, red when chosen and white when the second click takes it back.
            g->clickCell(1, 1);
            g->clickCell(2, 0);
            g->clickCell(2, 1);
            QCOMPARE(g->cellBackColor(2, 0), QColor(255, 255, 255));
            QCOMPARE(g->cellBackColor(1, 0), QColor(255, 0, 0));
            QCOMPARE(g->cellBackColor(1, 1), QColor(255, 0, 0));
            d.findChild<QPushButton*>(QStringLiteral("cmdCopy"))->click();
            open = d.isVisible();
        });
        qv::ChemistrySideScreens::copyFromBiochemistry(*f, false);
        QCOMPARE(caption, QStringLiteral("Quorvane - Bio Related Immunology Results"));
        QVERIFY(!open);
        QCOMPARE(tst_biotransfer::rowsOf(QStringLiteral("ImmResults"), 130), 1);
        // Row 1 of the grid is offered[0]; cutting the last letter of its short name gives the
        // code back, "IGEs" to "IGE", whichever of the two came first.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE SampleID = 130 AND Code = ?"),
                           {QString(offered[0]).chopped(1)}),
                 1);
    }

    void copyToEndocrinologyFromTheScreen()
    {
        tst_biotransfer::chemTest(QStringLiteral("TSH"));
        addSample(140, QStringLiteral("Thyroid Patient"));
        fx::result(QStringLiteral("BioResults"), 140, QStringLiteral("TSH"), QStringLiteral("2.1"));
        // The source is marked printed so that the check of Printed = 0 at the end shows the copy
        // starting as not yet printed while it keeps Valid = 1.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Printed = 1"));
        auto f = tst_biotransfer::openOn(140);
        // The same result is copied twice: the first copy lands in EndResults, and the second,
        // finding the test there, goes to EndRepeats.
        for (int i = 0; i < 2; ++i) {
            qv::BoxHook::pushAction([&](QDialog& d) {
                d.findChild<qv::FlexGrid*>(QStringLiteral("grdB2I"))->clickCell(1, 0);
                d.findChild<QPushButton*>(QStringLiteral("cmdCopy"))->click();
            });
            qv::ChemistrySideScreens::copyFromBiochemistry(*f, true);
        }
        QCOMPARE(tst_biotransfer::rowsOf(QStringLiteral("EndResults"), 140), 1);
        QCOMPARE(tst_biotransfer::rowsOf(QStringLiteral("EndRepeats"), 140), 1);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndResults WHERE Valid = 1 AND Printed = 0")), 1);
    }

    // The copy takes the results as the screen listed them: one changed at
    // another workstation meanwhile is told by its test, nothing is copied
    // and the screen stays open with the choice; Exit then copies nothing.
    void aResultChangedSinceListedIsToldAndNothingCopied()
    {
        tst_biotransfer::chemTest(QStringLiteral("TSH"));
        tst_biotransfer::chemTest(QStringLiteral("FT4"));
        addSample(150, QStringLiteral("Thyroid Patient"));
        fx::result(QStringLiteral("BioResults"), 150, QStringLiteral("TSH"), QStringLiteral("2.1"));
        fx::result(QStringLiteral("BioResults"), 150, QStringLiteral("FT4"), QStringLiteral("14"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        auto f = tst_biotransfer::openOn(150);
        QStringList told;
        bool open = false;
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("grdB2I"));
            g->clickCell(1, 0);
            g->clickCell(2, 0);
            // The change comes over a second connection while the copy screen is already open, so
            // what the screen listed (FT4 14) and what is stored (19) differ when Copy is pressed.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, QStringLiteral("UPDATE BioResults SET Result = '19' WHERE Code = 'FT4'"));
            d.findChild<QPushButton*>(QStringLiteral("cmdCopy"))->click();
            // Texts and visibility are taken inside the action, before Cancel closes the screen.
            // TSH was chosen as well and unchanged, yet it is not copied either: the copy is all
            // or nothing.
            told = qv::BoxHook::texts();
            open = d.isVisible();
            d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        qv::ChemistrySideScreens::copyFromBiochemistry(*f, true);
        QCOMPARE(told, QStringList{QStringLiteral("The biochemistry results of sample 150 were changed at another "
                                                  "workstation after you opened it (FT4s result). Nothing was saved; "
                                                  "your entries are still on the screen.")});
        QVERIFY(open);
        QCOMPARE(tst_biotransfer::rowsOf(QStringLiteral("EndResults"), 150), 0);
    }
};

QV_TEST(TestBioTransfer)
#include "tst_biotransfer.moc"
