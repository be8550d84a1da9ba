// The microbiology sample screen, offscreen: the number and its offset, tabs
// per site, the demographics save and its questions, the site details, the
// search by site, unsaved result edits and the patient feed look-up.
#include "MicroScreenFixture.h"
#include "frame/core/Settings.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroSample.h"
#include "micro/PrintValidLog.h"
#include "micro/basMicro.h"
#include "support/RefuseWrites.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_microscreenFile {

// Collects the indexes of the tabs on show, in tab order, so that a test can compare the whole set
// at once. Indexes count hidden tabs too: with tabs 0 and 4 shown the result is {0, 4}, not {0,
// 1}.
QList<int> visibleTabs(const frmEditMicrobiologyNew& f)
{
    QList<int> out;
    for (int t = 0; t < f.SSTab1->count(); ++t)
        if (f.SSTab1->isTabVisible(t))
            out << t;
    return out;
}

// Reads the stored row afresh on each call, by the stored number and not the typed one, so a check
// made after a save sees the database and not the boxes of the screen.
db::Row demographics(qint64 id)
{
    return row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {id});
}

// Stores a patient directly, without the screen. The dates are in sequence (sampled 08:30,
// received 09:45, run the same day), so loading the row gives no date error of its own. Tests that
// need other dates insert their own row.
void addPatient(qint64 stored, const QString& name)
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), stored}, {QStringLiteral("PatName"), name},
                {QStringLiteral("Sex"), QStringLiteral("M")}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                {QStringLiteral("Hospital"), QStringLiteral("Pellbrook")},
                {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 2), QTime(8, 30))},
                {QStringLiteral("RecDate"), QDateTime(QDate(2026, 3, 2), QTime(9, 45))},
                {QStringLiteral("RooH"), 1}});
}

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests store their rows first, then open a screen of their own, act on it
// and check the boxes, the recorded message boxes and the database. A typed number N is stored as
// 10000000 + N, so sample 42 has its rows under 10000042.
class TestMicroScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and again before each data row. Every test can therefore count on the
    // site Urine (code U) with tabs 1, 2, 4 and 7 and on the site Wound (code W), for which no
    // tabs are set up here.
    void init()
    {
        startWithSite(QStringLiteral("U"), QStringLiteral("Urine"), {1, 2, 4, 7});
        addSite(QStringLiteral("W"), QStringLiteral("Wound"), 2);
    }
    // Runs after each test, a failed one included. Many tests compare the complete list of boxes
    // shown, so texts left by one test would upset the next.
    void cleanup() { qv::BoxHook::reset(); }

    void typedNumberLoadsTheStoredSample()
    {
        // The row is stored under 10000042 while the test types "0042": the leading zeros go, the
        // box shows 42, and the offset of 10000000 is added to reach the row.
        addPatient(10000042, QStringLiteral("Smith John"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("0042"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("42"));
        QCOMPARE(f->SampleIDWithOffset, 10000042);
        QCOMPARE(f->txtName->text(), QStringLiteral("Smith John"));

        // An empty box becomes "0" and the sample stays.
        loadSample(*f, QString());
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("0"));
        QCOMPARE(f->txtName->text(), QStringLiteral("Smith John"));
    }

    // Sample 5 has nothing stored and so no site, which leaves tabs 0 and 4. Choosing Urine adds
    // the tabs set up for it in init(), 1, 2 and 7; tab 4 belongs to both sets.
    void tabsFollowTheSite()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        QCOMPARE(visibleTabs(*f), (QList<int>{0, 4}));
        f->cmbSite->setEditText(QStringLiteral("Urine"));
        // setEditText only changes the text and activates no list entry, so the handler for a
        // chosen site is called by hand. Without this call the tabs would have no reason to
        // follow.
        f->cmbSite_Click();
        QCOMPARE(visibleTabs(*f), (QList<int>{0, 1, 2, 4, 7}));
        // Choosing a site counts as a change to the demographics, so the save becomes available
        // without any typing.
        QVERIFY(f->cmdSaveDemographics->isEnabled());
    }

    // A result stored for the sample is loaded and its tab shown, whether or
    // not the site or the faecal order shows the tab; it fixes the site. A
    // section without data keeps the tabs as the site and the order show them.
    void aStoredResultIsNeverHidden_data()
    {
        // An empty table name marks the row in which no result is stored. The test derives its
        // expectations from it: tab shown and site box disabled when a table is named, the
        // opposite when it is empty.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        // The tab constants are converted to int because Qt Test checks the type of each streamed
        // value against the type of its column. The angle brackets in the expected caption mark a
        // section that has data.
        QTest::newRow("a C. difficile toxin the faecal order leaves out")
            << "Faeces" << "Faeces" << "ToxinAB" << int(qv::micro::TabCDiff) << "<<C.diff>>";
        QTest::newRow("an H. pylori result the faecal order leaves out")
            << "Faeces" << "Faeces" << "HPylori" << int(qv::micro::TabHPylori) << "<<H.Pylori>>";
        QTest::newRow("a urine on a sample of a site without urine")
            << "Wound" << "Urine" << "SG" << int(qv::micro::TabUrine) << "<<Urine>>";
        QTest::newRow("a site's section without data stays hidden") << "Wound" << "" << "" << int(qv::micro::TabUrine)
                                                                    << "Urine";
    }
    void aStoredResultIsNeverHidden()
    {
        QFETCH(QString, site);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, tab);
        QFETCH(QString, caption);
        // Faeces gets tabs 5, 10 and 13 before the screen opens, so that the rows for that site
        // begin with its tabs allowed and only the faecal order narrows them.
        addSite(QStringLiteral("F"), QStringLiteral("Faeces"), 3);
        setUpSite(QStringLiteral("Faeces"), {5, 10, 13});
        addSiteDetails(10000006, site);
        // The order asks for occult blood only: the C. difficile and H. pylori tabs go.
        db::insert(qvtest::conn(), QStringLiteral("FaecalRequests"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("OB0"), 1}});
        // The result goes into the table and column named by the data row. The last row skips this
        // step, so its urine tab has neither a site nor data to show it.
        if (!table.isEmpty())
            db::insert(qvtest::conn(), table,
                       {{QStringLiteral("SampleID"), 10000006LL}, {column, QStringLiteral("Positive|0|255")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("6"));
        QCOMPARE(f->SSTab1->isTabVisible(tab), !table.isEmpty());
        QCOMPARE(f->SSTab1->tabText(tab), caption);
        // The site's tabs and the order shown again later leave it shown.
        f->GetTabsFromSetUp();
        f->LoadFaecalOrders();
        QCOMPARE(f->SSTab1->isTabVisible(tab), !table.isEmpty());
        // A stored result fixes the site: the box is disabled as soon as one exists and stays open
        // to change when there is none.
        QCOMPARE(f->cmbSite->isEnabled(), table.isEmpty());
        // Occult blood was ordered, so its tab must still show beside the tab that the stored
        // result brings back. This guards against a stored result replacing the order instead of
        // adding to it.
        if (site == QLatin1String("Faeces"))
            QVERIFY(f->SSTab1->isTabVisible(qv::micro::TabFOB));
    }

    // A validated and printed urine section carries both marks.
    void validatedAndPrintedUrineShowsItsMarks()
    {
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000007LL}, {QStringLiteral("SG"), QStringLiteral("1.010")}});
        addSiteDetails(10000007, QStringLiteral("Urine"));
        // The log is keyed by sample and department, and department U is the urine section on tab
        // 1. Valid adds the V and Printed the P to the caption, after the brackets that the stored
        // specific gravity row brings: "<<Urine>>VP".
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000007LL}, {QStringLiteral("Department"), QStringLiteral("U")},
                    {QStringLiteral("Valid"), 1}, {QStringLiteral("Printed"), 1}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("7"));
        QCOMPARE(f->SSTab1->tabText(1), QStringLiteral("<<Urine>>VP"));
        QVERIFY(!f->cmbSite->isEnabled());
    }

    // The demographics time is written by the first save alone. The test saves twice and checks
    // that the second save changes the name but leaves the time as it stood.
    void firstSaveStampsTheDemographicsTime()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("8"));
        f->txtName->setText(QStringLiteral("New Patient"));
        // setText does not emit textEdited as keystrokes do, so the change is marked explicitly
        // before the save.
        f->markDemographicsChanged();
        QVERIFY(f->SaveDemographics());
        const QDateTime first = demographics(10000008)["DateTimeDemographics"].toDateTime();
        QVERIFY(first.isValid());
        // The time is moved back to 2020 between the saves. Two saves in quick succession would
        // carry nearly the same time, and a second stamp could pass unnoticed; against 2020 it
        // stands out. The next save still succeeds, so a change to this column alone does not make
        // it refuse.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET DateTimeDemographics = ? WHERE SampleID = ?"),
                 {QDateTime(QDate(2020, 1, 1), QTime(7, 0)), 10000008LL});
        f->txtName->setText(QStringLiteral("New Patient Two"));
        qv::BoxHook::push(qv::vbOK); // the name change is accepted
        QVERIFY(f->SaveDemographics());
        QCOMPARE(demographics(10000008)["PatName"].toString(), QStringLiteral("New Patient Two"));
        QCOMPARE(demographics(10000008)["DateTimeDemographics"].toDateTime(),
                 QDateTime(QDate(2020, 1, 1), QTime(7, 0)));
    }

    // The demographics tab's two saves say "Sample N saved" on the status
    // line, as Save Details does; Save then moves on to the next number. A
    // save refused (the name changed at another workstation meanwhile) stays
    // on the sample with the typing on show and says nothing of saving.
    void aDemographicsSaveSaysSavedOrStaysWithTheTyping_data()
    {
        // The two flags give four cases: which button is pressed, and whether the row changes
        // under the screen. Only a successful Save reaches 91, the number after 90; the other
        // three cases stay on 90.
        QTest::addColumn<bool>("andMoveOn");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("Save stores and moves on") << true << false << "91";
        QTest::newRow("Save & Hold stores and stays") << false << false << "90";
        QTest::newRow("Save refused stays") << true << true << "90";
        QTest::newRow("Save & Hold refused stays") << false << true << "90";
    }
    void aDemographicsSaveSaysSavedOrStaysWithTheTyping()
    {
        QFETCH(bool, andMoveOn);
        QFETCH(bool, changedElsewhere);
        QFETCH(QString, shownAfter);
        addPatient(10000090, QStringLiteral("Saved Person"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("90"));
        f->txtName->setText(QStringLiteral("Saved Persons"));
        f->markDemographicsChanged();
        // The update goes past the screen after the sample was loaded, so the name the screen
        // remembers ("Saved Person") no longer matches the stored one ("Elsewhere"). The save has
        // to notice this by comparing with the row as it now stands.
        if (changedElsewhere)
            db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET PatName = 'Elsewhere' WHERE SampleID = ?"),
                     {10000090LL});
        qv::BoxHook::push(qv::vbOK); // the name change is accepted
        (andMoveOn ? f->cmdSaveInc : f->cmdSaveDemographics)->click();
        QCOMPARE(f->txtSampleID->text(), shownAfter);
        if (changedElsewhere) {
            // Three things must hold after a refusal: the other workstation's name is still
            // stored, the typed name is still in its box, and the status line does not claim a
            // save.
            QCOMPARE(demographics(10000090)["PatName"].toString(), QStringLiteral("Elsewhere"));
            QCOMPARE(f->txtName->text(), QStringLiteral("Saved Persons"));
            QVERIFY(!f->StatusBar1->currentMessage().contains(QStringLiteral("saved")));
        } else {
            QCOMPARE(demographics(10000090)["PatName"].toString(), QStringLiteral("Saved Persons"));
            QCOMPARE(f->StatusBar1->currentMessage(), QStringLiteral("Sample 90 saved"));
        }
    }

    // The name question compares names without regard to case or outer spaces. "smith " against
    // "Smith" is saved without asking, and trimmed; "Smyth" against "Smith" is a real change and
    // asks.
    void nameChangeAsksOnlyForRealChanges()
    {
        // Switches on the setting for confirming a changed name. It is stored before the screen
        // opens, so the screen finds it whenever it reads it.
        qv::SaveOptionSetting(QStringLiteral("MicroConfirmChangeName"), QStringLiteral("True"));
        addPatient(10000009, QStringLiteral("Smith"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("9"));
        f->txtName->setText(QStringLiteral("smith "));
        QVERIFY(f->SaveDemographics());
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        QCOMPARE(demographics(10000009)["PatName"].toString(), QStringLiteral("smith"));

        // Puts the original spelling back and reloads, so that the second half starts again from
        // "Smith" both in the table and on the screen. The update needs no WHERE because this test
        // stored a single patient.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET PatName = 'Smith'"));
        loadSample(*f, QStringLiteral("9"));
        f->txtName->setText(QStringLiteral("Smyth"));
        // Cancel declines the new name only. The save still returns true, the box goes back to
        // "Smith", and the stored name is unchanged.
        qv::BoxHook::push(qv::vbCancel);
        QVERIFY(f->SaveDemographics());
        QCOMPARE(qv::BoxHook::shown().size(), 1);
        QCOMPARE(f->txtName->text(), QStringLiteral("Smith"));
        QCOMPARE(demographics(10000009)["PatName"].toString(), QStringLiteral("Smith"));
    }

    void unchangedSaveStoresOnlyTheSite()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("10"));
        // Sample 10 has no rows and nothing was typed. Saving it succeeds but must not leave an
        // empty site row behind, which later loads and site searches would find.
        QVERIFY(f->SaveDemographics()); // a new sample with nothing to store
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails"), {}), 0);

        addPatient(10000011, QStringLiteral("Jones Ann"));
        loadSample(*f, QStringLiteral("11"));
        f->cmbSite->setEditText(QStringLiteral("Wound"));
        f->txtSiteDetails->setText(QStringLiteral("left leg"));
        // The items are added to the list directly, past the check made when an antibiotic is
        // chosen, which is how five get in. The columns count from PCA0, so the fourth item,
        // Genta, belongs in PCA3.
        for (const char* ab : {"Amoxil", "Cipro", "Fluclox", "Genta", "Vanco"})
            f->lstABsInUse->addItem(QLatin1String(ab));
        // The operator serves as a marker written after the load. If the save rewrote the
        // demographics row, the marker would be replaced; finding "Before" afterwards shows that
        // only the site row was written.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET Operator = 'Before' WHERE SampleID = ?"),
                 {10000011LL});
        QVERIFY(f->SaveDemographics());
        QCOMPARE(demographics(10000011)["Operator"].toString(), QStringLiteral("Before"));
        const db::Row site = row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000011LL});
        QCOMPARE(site["Site"].toString(), QStringLiteral("Wound"));
        QCOMPARE(site["PCA3"].toString(), QStringLiteral("Genta"));
    }

    // Choosing a site, or "Order Tests", opens the order screen the site
    // asks for: "Urine" exactly the urine orders (whose details replace the
    // site's; by "Order Tests" only when some were chosen), a site holding
    // "Faeces" (that case) the faecal order, emptying the details, and
    // "Order Tests" on any other site the microbiology orders.
    void aSiteOpensItsOrders_data()
    {
        // An empty "opened" means that no order screen may open. The details box starts as "left
        // leg" in every row, so "left leg" in the last column means untouched and an empty text
        // means emptied.
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("byOrderTests");
        QTest::addColumn<QString>("urineDetails"); // what the urine order screen answers
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("details");
        QTest::newRow("Urine chosen") << "Urine" << false << "MSU" << "urine" << "MSU";
        // The comparison with "Urine" is exact, capitals included. The same holds for "Faeces",
        // which may however be just a part of the site's name.
        QTest::newRow("URINE chosen opens nothing") << "URINE" << false << "MSU" << "" << "left leg";
        QTest::newRow("a faeces site chosen") << "Faeces Swab" << false << "" << "faeces" << "";
        QTest::newRow("faeces in lower case opens nothing") << "faeces swab" << false << "" << "" << "left leg";
        QTest::newRow("Order Tests on Urine with no details chosen")
            << "Urine" << true << "" << "urine" << "left leg";
        QTest::newRow("Order Tests on Urine with details chosen") << "Urine" << true << "CSU" << "urine" << "CSU";
        QTest::newRow("Order Tests on a faeces site keeps the details")
            << "Faeces Swab" << true << "" << "faeces" << "left leg";
        QTest::newRow("Order Tests on another site") << "Wound" << true << "" << "orders 12" << "left leg";
    }
    void aSiteOpensItsOrders()
    {
        QFETCH(QString, site);
        QFETCH(bool, byOrderTests);
        QFETCH(QString, urineDetails);
        QFETCH(QString, opened);
        QFETCH(QString, details);
        addPatient(10000012, QStringLiteral("Jones Ann"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("12"));
        QString called;
        // The hooks take the place of the real order screens. Each notes in "called" which one was
        // opened, and the urine hook also answers with the details from the data row.
        qv::MicroScreenHooks::orderUrine = [&](const QString&) {
            called = QStringLiteral("urine");
            return std::pair<QString, bool>(urineDetails, false);
        };
        qv::MicroScreenHooks::orderFaeces = [&](frmEditMicrobiologyNew&) { called = QStringLiteral("faeces"); };
        // The hook records the number it is given. The expected "orders 12" shows that this is the
        // typed number and not the stored 10000012.
        qv::MicroScreenHooks::orderTests = [&](const QString& typed) { called = QStringLiteral("orders ") + typed; };
        f->txtSiteDetails->setText(QStringLiteral("left leg"));
        f->cmbSite->setEditText(site);
        // The two roads share most of their work but treat the details differently: choosing a
        // faeces site empties them, while Order Tests on the same site keeps them.
        if (byOrderTests)
            f->cmdOrderTests_Click();
        else
            f->cmbSite_Click();
        // The hooks are global and the lambdas refer to local variables. They are cleared before
        // the first check because a failing QCOMPARE returns at once, which would leave hooks
        // pointing at variables that no longer exist.
        qv::MicroScreenHooks::orderUrine = nullptr;
        qv::MicroScreenHooks::orderFaeces = nullptr;
        qv::MicroScreenHooks::orderTests = nullptr;
        QCOMPARE(called, opened);
        QCOMPARE(f->txtSiteDetails->text(), details);
        // The search by site follows the site (as its list spells it).
        QCOMPARE(f->cmbSiteSearch->currentText().toLower(), site.toLower());
    }

    // Leaving the site box: a text that is neither a site nor a site's code
    // is emptied with the details; a code typed stays as typed.
    void aTypedSiteIsCheckedOnLeaving_data()
    {
        // The site W is the code that init() gives to Wound. "Nasal" is neither a code nor a name
        // there, so it is the one text that must not survive, and the details go with it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("details");
        QTest::newRow("an unknown site is emptied") << "Nasal" << "" << "";
        QTest::newRow("a code stays as typed") << "W" << "W" << "left leg";
        QTest::newRow("a site stays") << "Wound" << "Wound" << "left leg";
    }
    void aTypedSiteIsCheckedOnLeaving()
    {
        QFETCH(QString, typed);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("12"));
        f->txtSiteDetails->setText(QStringLiteral("left leg"));
        f->cmbSite->setEditText(typed);
        // The handler is called directly, so the check does not depend on where the keyboard focus
        // is in an offscreen window.
        f->cmbSite_LostFocus();
        QTEST(f->cmbSite->currentText(), "site");
        QTEST(f->txtSiteDetails->text(), "details");
    }

    // The site boxes are saved over the row as loaded: details another
    // workstation stored meanwhile stay under a save of another box, and the
    // site and details an order screen opened from here stored are this
    // screen's own write, not another workstation's.
    void siteSaveKeepsWhatWasStoredMeanwhile()
    {
        // The test has two halves on one open screen. First a save of an address box must leave
        // alone the details changed elsewhere; then a row written by an order screen opened from
        // here must not be mistaken for a change made elsewhere.
        addPatient(10000011, QStringLiteral("Jones Ann"));
        addSiteDetails(10000011, QStringLiteral("Wound"), QStringLiteral("left leg"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("11"));
        db::exec(qvtest::conn(), QStringLiteral("UPDATE MicroSiteDetails SET SiteDetails = 'right leg' WHERE SampleID = ?"),
                 {10000011LL});
        // Only an address line is edited, so the save has work to do while the site details box
        // still holds the "left leg" it was loaded with. Writing that box back would undo "right
        // leg".
        f->tAddress[0]->setText(QStringLiteral("1 Main Street"));
        QVERIFY(f->SaveDemographics());
        // A lambda and not a fixed row, because it is asked again after the second save and has to
        // read the table anew.
        const auto site = [] {
            return row(QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?"), {10000011LL});
        };
        QCOMPARE(site()["SiteDetails"].toString(), QStringLiteral("right leg"));

        // Behaves as the order screen does when it stores the site itself: it writes Urine and CSU
        // under the stored number and then hands CSU back. The screen must take that row as its
        // new starting point when the call returns.
        qv::MicroScreenHooks::orderUrine = [](const QString& typed) {
            qv::SaveInitialMicroSiteDetails(QStringLiteral("Urine"), qv::micro::StoredMicroNumber(typed), QStringLiteral("CSU"),
                                            QStringLiteral("Orderer"));
            return std::pair<QString, bool>(QStringLiteral("CSU"), false);
        };
        f->cmbSite->setEditText(QStringLiteral("Urine"));
        f->cmbSite_Click();
        qv::MicroScreenHooks::orderUrine = nullptr;
        // Gives the second save something of its own to write into the site row. Without it the
        // save might not touch that row, and the comparison with the order screen's write would go
        // untested.
        f->lstABsInUse->addItem(QStringLiteral("Amoxil"));
        qv::BoxHook::reset();
        QVERIFY(f->SaveDemographics());
        // Only the text about another workstation is ruled out. Other boxes may appear during this
        // save without failing the test.
        for (const QString& t : qv::BoxHook::texts())
            QVERIFY2(!t.contains(QLatin1String("another workstation")), qPrintable(t));
        QCOMPARE(site()["Site"].toString(), QStringLiteral("Urine"));
        QCOMPARE(site()["SiteDetails"].toString(), QStringLiteral("CSU"));
        QCOMPARE(site()["PCA0"].toString(), QStringLiteral("Amoxil"));
    }

    // Details typed over details stored meanwhile at another workstation:
    // the save is refused naming the box, the typing stays, and a second
    // save writes it knowingly.
    void siteDetailsChangedOnBothSidesAreAskedOnce()
    {
        // Three values are in play: "left leg" as loaded, "right leg" as stored meanwhile, and
        // "left knee" as typed. A box counts as a conflict when both the typed and the stored
        // value have moved away from the loaded one.
        addPatient(10000011, QStringLiteral("Jones Ann"));
        addSiteDetails(10000011, QStringLiteral("Wound"), QStringLiteral("left leg"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("11"));
        db::exec(qvtest::conn(), QStringLiteral("UPDATE MicroSiteDetails SET SiteDetails = 'right leg' WHERE SampleID = ?"),
                 {10000011LL});
        f->txtSiteDetails->setText(QStringLiteral("left knee"));
        qv::BoxHook::reset();
        QVERIFY(!f->SaveDemographics());
        // The whole sentence is compared, with the box named in brackets, and the list must hold
        // nothing else. The user is therefore told once, and told which box to look at.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The microbiology sample of sample 11 was changed at another workstation "
                                            "after you opened it (Site Details). Nothing was saved; your entries are "
                                            "still on the screen.")});
        QCOMPARE(f->txtSiteDetails->text(), QStringLiteral("left knee"));
        // Selects a single column, so index 0 of the row is the details text. It is called after
        // each save to read the current value.
        const auto details = [] {
            return row(QStringLiteral("SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"), {10000011LL})[0]
                .toString();
        };
        QCOMPARE(details(), QStringLiteral("right leg"));
        qv::BoxHook::reset();
        // Nothing is reloaded or retyped in between. The refusal has made "right leg" the known
        // value, so the second save sees no further change elsewhere and writes "left knee"
        // without a box.
        QVERIFY(f->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts(), QStringList{});
        QCOMPARE(details(), QStringLiteral("left knee"));
    }

    // Antibiotics added to the list and kept through a refused save are
    // stored by the second save as listed, a stored name whole whatever it
    // holds.
    void antibioticsAddedOutliveARefusal_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a plain name") << "Amoxil";
        // The line end inside the name shows whether names are kept as separate items. If the list
        // were joined into lines and split again on the way, this one name would come back as two.
        QTest::newRow("a name stored with a line end") << "Co-\namoxiclav";
    }
    void antibioticsAddedOutliveARefusal()
    {
        QFETCH(QString, stored);
        addPatient(10000011, QStringLiteral("Jones Ann"));
        addSiteDetails(10000011, QStringLiteral("Wound"), QStringLiteral("left leg"), {stored, QStringLiteral("Genta")});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("11"));
        // Two names were stored, so two items must be listed. A name broken at its line end would
        // make three.
        QCOMPARE(f->lstABsInUse->count(), 2);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE MicroSiteDetails SET SiteDetails = 'right leg' WHERE SampleID = ?"),
                 {10000011LL});
        // The antibiotic is added in the same visit as the conflicting details. The conflict
        // concerns the details alone, yet it refuses the whole save, so the new item has to wait
        // in the list for the second one.
        f->lstABsInUse->addItem(QStringLiteral("Vanco"));
        f->txtSiteDetails->setText(QStringLiteral("left knee"));
        qv::BoxHook::reset();
        QVERIFY(!f->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        // The two loaded names and the added one are all still listed: a refusal must not refill
        // the list from the stored row, which holds only two.
        QCOMPARE(f->lstABsInUse->count(), 3);
        qv::BoxHook::reset();
        QVERIFY(f->SaveDemographics());
        // The columns are read in the order of the list: the loaded names keep PCA0 and PCA1, and
        // the added Vanco takes the next free one, PCA2.
        const db::Row site = row(QStringLiteral("SELECT PCA0, PCA1, PCA2 FROM MicroSiteDetails WHERE SampleID = ?"),
                                 {10000011LL});
        QCOMPARE(site[0].toString(), stored);
        QCOMPARE(site[1].toString(), QStringLiteral("Genta"));
        QCOMPARE(site[2].toString(), QStringLiteral("Vanco"));
    }

    // The previous arrow at a site's first sample finds nothing and reloads it.
    void siteSearchArrows()
    {
        // Samples 20 and 25 are wounds, and 22 is a urine between them. An arrow that ignored the
        // site would stop at 22; one that follows it goes from 20 straight to 25.
        addSiteDetails(10000020, QStringLiteral("Wound"));
        addSiteDetails(10000025, QStringLiteral("Wound"));
        addSiteDetails(10000022, QStringLiteral("Urine"));
        addPatient(10000020, QStringLiteral("First Wound"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("20"));
        QCOMPARE(f->cmbSiteSearch->currentText(), QStringLiteral("Wound"));
        f->txtName->setText(QStringLiteral("Edited"));
        // The typed name is asked about first (No drops it).
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        // Index 0 is the previous arrow and index 1 the next one. No earlier wound exists, so the
        // number stays at 20, and the reload is seen by the name returning from "Edited" to "First
        // Wound".
        f->iRelevant_Click(0);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Save Details")}));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("20"));
        QCOMPARE(f->txtName->text(), QStringLiteral("First Wound"));
        f->iRelevant_Click(1);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("25"));
        // The last wound is already on show, so going to the last one must stay there and not run
        // past it.
        f->imgLast_Click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("25"));
    }

    // Unsaved edits of a result section are asked about before another
    // sample loads; a validated section is not rewritten by "Save && Hold".
    void unsavedResultEdits()
    {
        addSiteDetails(10000030, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("30"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        // The box is looked up by its object name within the urine page only, so a box on another
        // tab cannot be picked up by mistake.
        auto* edit = f->SSTab1->widget(qv::micro::TabUrine)->findChild<QLineEdit*>(QStringLiteral("txtHCGLevel"));
        QVERIFY(edit);
        // Real keystrokes are sent, so the change reaches the screen in the way a user's typing
        // does. The enabled Save & Hold button shows that the section was marked as changed.
        QTest::keyClicks(edit, "5");
        QVERIFY(f->cmdSaveHold->isEnabled());
        qv::BoxHook::push(qv::vbNo);
        loadSample(*f, QStringLiteral("31"));
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Urine results have changed. Save?")}));
        QCOMPARE(f->SampleIDWithOffset, 10000031);
        // Answering No drops the edit, so sample 31 starts with nothing to save. A button still
        // enabled here would offer to store the old edit under the new number.
        QVERIFY(!f->cmdSaveHold->isEnabled());

        loadSample(*f, QStringLiteral("30"));
        // The log row is added after the load, so the section becomes validated while its sample
        // is already open. The save must still find out and refuse.
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000030LL}, {QStringLiteral("Department"), QStringLiteral("U")},
                    {QStringLiteral("Valid"), 1}});
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        qv::BoxHook::reset();
        f->markResultsChanged();
        // Two answers are queued, for the two attempts that follow: Save & Hold and then Save
        // Details. The text list checked in between holds one box, the one from the first attempt.
        qv::BoxHook::push(qv::vbOK);
        qv::BoxHook::push(qv::vbOK);
        f->cmdSaveHold_Click();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Validated Result - Cannot Save")}));
        // The refused edit is still unsaved, so the button stays enabled. If it were disabled, the
        // screen would look as though the results had been stored.
        QVERIFY(f->cmdSaveHold->isEnabled());
        // "Save Details" refuses too and keeps the sample on show.
        f->cmdSaveMicro_Click();
        // A successful Save Details moves on to the next number, so staying on 10000030 shows that
        // the refusal also stopped the move.
        QCOMPARE(f->SampleIDWithOffset, 10000030);
    }

    // Every road to another sample asks about unsaved result edits first;
    // No drops them and the other sample loads.
    void everyRoadToAnotherSampleAsksFirst_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("the number box") << 0;
        QTest::newRow("the up arrow") << 1;
        QTest::newRow("the consultant's list") << 2;
    }
    void everyRoadToAnotherSampleAsksFirst()
    {
        // Each road leads from 30 to 31, so the same checks serve all of them: one question, the
        // new sample loaded, and nothing written.
        QFETCH(int, road);
        addSiteDetails(10000030, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("30"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        auto* edit = f->SSTab1->widget(qv::micro::TabUrine)->findChild<QLineEdit*>(QStringLiteral("txtHCGLevel"));
        QTest::keyClicks(edit, "5");
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        if (road == 0) {
            loadSample(*f, QStringLiteral("31"));
        } else if (road == 1) {
            f->UpDown1_Click(true);
        } else {
            // The entry is added by the test and selected as the last one. The handler is then
            // called by hand, because selecting an entry from code is not a click on it.
            f->cmbConsultantVal->addItem(QStringLiteral("31"));
            f->cmbConsultantVal->setCurrentIndex(f->cmbConsultantVal->count() - 1);
            f->cmbConsultantVal_Click();
        }
        // The list must hold exactly one text. A road that passes through the number box as well
        // could otherwise ask twice for the same edit.
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Urine results have changed. Save?")}));
        QCOMPARE(f->SampleIDWithOffset, 10000031);
        // The typed "5" was given up, so no urine row may exist for either sample.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine"), {}), qint64(0));
    }

    // A picker's typing (taken into its box when the picker is left) is asked
    // about on Escape, which leaves no box: Yes takes it into its box and
    // stores it, No gives it up and the screen closes.
    void pickerTypingIsAskedAboutOnEscape_data()
    {
        QTest::addColumn<QString>("picker");
        // The answers are cast to long when streamed because Qt Test insists that a value has the
        // same type as its column, and QFETCH must name that type as well.
        QTest::addColumn<long>("answer");
        QTest::addColumn<QString>("question");
        QTest::newRow("clinical details, Yes: stored") << "cmbClinDetails" << long(qv::vbYes) << "The clinical details typed has changed. Save?";
        QTest::newRow("clinical details, No: given up") << "cmbClinDetails" << long(qv::vbNo) << "The clinical details typed has changed. Save?";
        QTest::newRow("demographic comment, Yes: stored") << "cmbDemogComment" << long(qv::vbYes) << "The demographic comment typed has changed. Save?";
        QTest::newRow("demographic comment, Cancel: stays") << "cmbDemogComment" << long(qv::vbCancel) << "The demographic comment typed has changed. Save?";
    }
    void pickerTypingIsAskedAboutOnEscape()
    {
        QFETCH(QString, picker);
        QFETCH(long, answer);
        QFETCH(QString, question);
        addSiteDetails(10000030, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("30"));
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        auto* box = f->findChild<QComboBox*>(picker);
        QVERIFY(box);
        // The typing stays in the picker because the focus never leaves it. Escape is then sent to
        // the same line edit, so the usual moment for taking the text into its box has not come
        // when the screen is asked to close.
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("Feverish"));
        qv::BoxHook::reset();
        qv::BoxHook::push(answer);
        QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
        // value(0) gives an empty text when no box was shown, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(qv::BoxHook::texts().value(0), question);
        // Yes and No both close the screen, the first after storing. Only Cancel keeps it open.
        QCOMPARE(f->isUnloaded(), answer != qv::vbCancel);
        // The two texts are stored in different places: clinical details in a column of the
        // demographics row, the demographic comment in a row of its own in Observations. The first
        // is read as text and the second counted, so the checks below differ too.
        const QString stored = picker == QLatin1String("cmbClinDetails")
                                   ? db::scalar(0, QStringLiteral("SELECT ClDetails FROM Demographics WHERE SampleID = 10000030"))
                                         .toString()
                                   : db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = 10000030 "
                                                                  "AND Comment LIKE '%Feverish%'"))
                                         .toString();
        if (picker == QLatin1String("cmbClinDetails"))
            QCOMPARE(stored.contains(QLatin1String("Feverish")), answer == qv::vbYes);
        else
            QCOMPARE(stored, QString(answer == qv::vbYes ? "1" : "0"));
        // After Cancel the picker still holds what was typed, so the user can go on from there.
        if (answer == qv::vbCancel)
            QCOMPARE(box->currentText(), QStringLiteral("Feverish"));
    }

    void feedNameShowsOneQuote()
    {
        // The feed row holds the name in capitals with its quote doubled. The look-up must show
        // "O'Brien" and turn F into "Female", while the row itself stays as it came; the last
        // check reads it again.
        entrytest::addFeed(QStringLiteral("C55"), QStringLiteral("O''BRIEN"), QStringLiteral("F"), qv::Clock::now());
        auto f = openScreen();
        loadSample(*f, QStringLiteral("40"));
        f->LoadDemo(QStringLiteral("C55"));
        QCOMPARE(f->txtName->text(), QStringLiteral("O'Brien"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT PatName FROM PatientIFs")).toString(),
                 QStringLiteral("O''BRIEN"));
    }

    void validationLocksAndAPasswordUnlocks()
    {
        addPatient(10000050, QStringLiteral("Valid Person"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("50"));
        // Validating marks the stored row as well as the screen: the button caption changes, the
        // boxes are disabled, and Valid becomes 1 in the table.
        f->ValidateDemographics(true);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(!f->txtName->isEnabled());
        QCOMPARE(demographics(10000050)["Valid"].toInt(), 1);
        // The text pushed here answers the password box. Un-validating checks it before writing,
        // so a wrong one leaves Valid at 1 and the right one sets it to 0 and opens the boxes
        // again.
        qv::BoxHook::push("wrong");
        f->ValidateDemographics(false);
        QCOMPARE(demographics(10000050)["Valid"].toInt(), 1);
        qv::BoxHook::push("secret");
        f->ValidateDemographics(false);
        QCOMPARE(demographics(10000050)["Valid"].toInt(), 0);
        QVERIFY(f->txtName->isEnabled());

        // Sample 51 has no demographics row to carry the mark. The caption must stay as it was,
        // since showing VALID would claim something that is not stored.
        loadSample(*f, QStringLiteral("51")); // no row: nothing happens
        f->ValidateDemographics(true);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
    }

    // Details validated at another workstation after the sample was opened
    // stay as validated: either demographic save is refused in one sentence
    // and writes nothing, the screen stays on the sample showing them
    // validated with the typing kept, a second save is refused too, leaving
    // only offers to give the typing up, and the un-validation (with the
    // password) lets the typing be saved.
    void detailsValidatedMeanwhileStayValidated_data()
    {
        // The button is given by object name and looked up by the test. Only one box is typed into
        // in each row, because each is stored in a different table and each save must check the
        // validation even when that box is the only change.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box"); // the box typed into, alone
        QTest::newRow("Save && Hold: the clinical details") << "cmdSaveDemographics" << "clinical details";
        QTest::newRow("Save: the clinical details") << "cmdSaveInc" << "clinical details";
        QTest::newRow("Save && Hold: the demographic comment alone") << "cmdSaveDemographics" << "comment";
        QTest::newRow("Save && Hold: the site details alone") << "cmdSaveDemographics" << "site details";
    }
    void detailsValidatedMeanwhileStayValidated()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        const bool comment = box == QLatin1String("comment");
        const bool site = box == QLatin1String("site details");
        addPatient(10000052, QStringLiteral("Lock Person"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("52"));
        // The casts bring the different kinds of box to one pointer type, which the conditional
        // operator needs for its branches.
        QWidget* typedBox = comment ? static_cast<QWidget*>(f->txtDemographicComment)
                            : site  ? static_cast<QWidget*>(f->txtSiteDetails)
                                    : f->txtClinDetails;
        typedBox->setFocus();
        // The text is typed and not set, so that it counts as the user's own entry. It is kept in
        // the box until the last save of the test.
        QTest::keyClicks(typedBox, QStringLiteral("Fever"));
        const auto typed = [&] {
            return comment ? f->txtDemographicComment->toPlainText()
                   : site  ? f->txtSiteDetails->text()
                           : f->txtClinDetails->text();
        };
        // Reads the typed text back from where it would be stored: Observations for the comment,
        // MicroSiteDetails for the site details, the demographics row for the clinical details. It
        // gives an empty text as long as nothing was saved.
        const auto storedTyped = [&] {
            return comment ? db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 10000052"))
                                 .toString()
                   : site ? db::scalar(0, QStringLiteral("SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = 10000052"))
                                .toString()
                          : demographics(10000052)["ClDetails"].toString();
        };
        {
            // The validation is written over a second connection, as another workstation would do
            // it. The block ends that connection's life before the screen tries to save.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = 'Other' WHERE SampleID = 10000052"));
        }
        const QString sentence = QStringLiteral("Sample 52 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        qv::BoxHook::reset();
        auto* save = f->findChild<QPushButton*>(button);
        // click() does nothing on a disabled button, so it is enabled first. The test is about the
        // check made by the save, not about when the button is offered.
        save->setEnabled(true);
        save->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(storedTyped().isEmpty());
        // The user name written with the validation is still there, which shows that the refused
        // save did not touch the row.
        QCOMPARE(demographics(10000052)["UserName"].toString(), QStringLiteral("Other"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("52"));
        QCOMPARE(typed(), QStringLiteral("Fever"));
        // The refusal also brings the screen up to date: it now shows the sample as validated and
        // disables the name box, while the typed text stays.
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(!f->txtName->isEnabled());

        qv::BoxHook::reset();
        // Unlike a conflict over a single box, a repeated save does not go through. The refusal
        // rests on the stored mark, so it lasts until the mark is removed.
        QVERIFY(!f->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(storedTyped().isEmpty());
        // Leaving only offers to give the typing up.
        QVERIFY2(f->leaveGuard().question().endsWith(QLatin1String(
                     "validated at another workstation, so your entries cannot be saved. Leave without saving them?")),
                 qPrintable(f->leaveGuard().question()));

        // The password lets the mark be removed through the same button that sets it. The typing
        // has to survive this step, because the next save is the first one that may store it.
        qv::BoxHook::push("secret");
        f->cmdDemoVal->click();
        QCOMPARE(demographics(10000052)["Valid"].toInt(), 0);
        QCOMPARE(typed(), QStringLiteral("Fever"));
        QVERIFY(f->txtName->isEnabled());
        f->cmdSaveDemographics->setEnabled(true);
        f->cmdSaveDemographics->click();
        QCOMPARE(storedTyped(), QStringLiteral("Fever"));
        // Saving the details must not bring the validation back: the sample stays un-validated
        // until someone validates it again.
        QCOMPARE(demographics(10000052)["Valid"].toInt(), 0);
    }

    // What is validated is what was shown: a detail another workstation
    // changed after the sample was read refuses the validation, which puts
    // nothing back; seen, it is validated.
    void validationValidatesWhatWasShown()
    {
        // The row is changed after the load and nothing is typed, so the conflict is between what
        // the user saw and what is stored. Validating at that moment would vouch for a clinician
        // who was never on the screen.
        addPatient(10000053, QStringLiteral("Shown Person"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("53"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Clinician = 'Dr Other' WHERE SampleID = 10000053"));
        qv::BoxHook::reset();
        f->cmdDemoVal->click();
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The microbiology sample of sample 53 was changed at another workstation "
                                            "after you opened it (Clinician). Nothing was saved; your entries are "
                                            "still on the screen.")});
        QCOMPARE(demographics(10000053)["Valid"].toInt(), 0);
        QCOMPARE(demographics(10000053)["Clinician"].toString(), QStringLiteral("Dr Other"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("53"));
        // The refused validation has refreshed the box, so "Dr Other" is now on show. That is why
        // the second click, with nothing else done, is accepted.
        QCOMPARE(f->cmbClinician->currentText(), QStringLiteral("Dr Other"));
        f->cmdDemoVal->click();
        QCOMPARE(demographics(10000053)["Valid"].toInt(), 1);
    }

    void wardsAndDates()
    {
        // Adds the wards that typed texts are checked against on leaving the box.
        entrytest::addSources();
        auto f = openScreen();
        loadSample(*f, QStringLiteral("60"));
        // "wa" is resolved to Ward A, whereas an unknown text and an empty one both become GP. The
        // box therefore never keeps a text that was not recognised in these three cases.
        for (const auto& [typed, shown] : {std::pair{"wa", "Ward A"}, std::pair{"Nowhere", "GP"}, std::pair{"", "GP"}}) {
            f->cmbWard->setEditText(QLatin1String(typed));
            f->cmbWard_LostFocus();
            QCOMPARE(f->cmbWard->currentText(), QLatin1String(shown));
        }
        // The forward arrow stops at today; the back arrow does not.
        const QDate today = qv::Clock::now().date();
        // Index 1 is the forward arrow and index 0 the back arrow. Sample 60 has no stored run
        // date and opens on today, so the forward click has no room and the back click gives
        // yesterday.
        f->iRunDate[1]->click();
        QCOMPARE(f->dtRunDate->date(), today);
        f->iRunDate[0]->click();
        QCOMPARE(f->dtRunDate->date(), today.addDays(-1));
        // Moving the run date counts as a change, so the sample can be saved without any typing.
        QVERIFY(f->cmdSaveInc->isEnabled());
    }

    // The date order is checked whenever a date or time box changes, by
    // whatever road, a load included: a sample received before it was taken,
    // or run before it was received, shows "Date Sequence Error" with the
    // date frame in red; in order again, it goes.
    void dateOrderIsCheckedAtEveryChange_data()
    {
        // The road names what is done to the dates; the test compares it with fixed texts. Roads
        // that it does not single out, such as "load", only load a sample.
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("error");
        QTest::newRow("loaded in order") << "load" << false;
        QTest::newRow("loaded received before it was taken") << "load received early" << true;
        QTest::newRow("received date picked before the sample date") << "pick received" << true;
        QTest::newRow("run date stepped back before the received date") << "arrow run" << true;
        QTest::newRow("received time typed before the sample time, the same day") << "type received time" << true;
        QTest::newRow("a sample in order loaded after one out of order") << "load after" << false;
        QTest::newRow("received date stepped forward into order again") << "arrow received" << false;
    }
    void dateOrderIsCheckedAtEveryChange()
    {
        QFETCH(QString, road);
        QFETCH(bool, error);
        // Three days back leaves room to move dates forward without meeting today, which the
        // forward arrow of the run date does not pass.
        const QDate day = qv::Clock::now().date().addDays(-3);
        // The run date and sample time are the same for both samples and only the received time
        // differs. The run date is stored at midnight, yet a sample received at 09:45 that day is
        // in order, so the run is compared by its day alone.
        const auto addSample = [&](qint64 stored, const QDateTime& received) {
            db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                       {{QStringLiteral("SampleID"), stored}, {QStringLiteral("PatName"), QStringLiteral("Ann Smith")},
                        {QStringLiteral("RunDate"), QDateTime(day, QTime(0, 0))},
                        {QStringLiteral("SampleDate"), QDateTime(day, QTime(8, 30))},
                        {QStringLiteral("RecDate"), received}});
            addSiteDetails(stored, QStringLiteral("Urine"));
        };
        // Sample 62 is received at 09:45 on the day it was taken at 08:30, which is in order.
        // Sample 63 is received the day before it was taken, which is not.
        addSample(10000062, QDateTime(day, QTime(9, 45)));
        addSample(10000063, QDateTime(day.addDays(-1), QTime(9, 45)));
        auto f = openScreen();
        auto* lblDateError = f->findChild<QLabel*>(QStringLiteral("lblDateError"));
        QVERIFY(lblDateError);
        QCOMPARE(lblDateError->text(), QStringLiteral("Date Sequence Error"));
        // The sample out of order is loaded first and 62 after it, so the error of the first must
        // be cleared by loading the second.
        if (road == QLatin1String("load after"))
            loadSample(*f, QStringLiteral("63"));
        loadSample(*f, road == QLatin1String("load received early") ? QStringLiteral("63") : QStringLiteral("62"));
        if (road == QLatin1String("pick received"))
            f->dtRecDate->setDate(day.addDays(-1));
        else if (road == QLatin1String("arrow run"))
            f->iRunDate[0]->click();
        else if (road == QLatin1String("type received time")) {
            // The whole time is selected so that the typing replaces it. 07:15 lies before the
            // 08:30 of the sample on the same day, so the check has to look at times and not only
            // at dates.
            f->tRecTime->selectAll();
            QTest::keyClicks(f->tRecTime, QStringLiteral("07:15"));
        } else if (road == QLatin1String("arrow received")) {
            // Puts the received date a day too early and confirms the error, then steps forward
            // one day, which restores 09:45 on the sample's day. Without the check in between, a
            // label that never appeared would pass.
            f->dtRecDate->setDate(day.addDays(-1));
            QVERIFY(!lblDateError->isHidden());
            f->iRecDate[1]->click();
        }
        // isHidden() reports the label's own state and not whether its window or tab is on show,
        // so it can be relied on offscreen. The label's text is fixed from the start; showing and
        // hiding it is what signals the error.
        QCOMPARE(!lblDateError->isHidden(), error);
        // The colour is read from the palette of one label inside the date frame and must be red
        // exactly when the error shows.
        const QColor shown = f->findChild<QWidget*>(QStringLiteral("lblDate_0"))->palette().color(QPalette::WindowText);
        QCOMPARE(shown == QColor(255, 0, 0), error);
    }

    // Ten minutes without activity close the screen without a question.
    void inactivityCloses()
    {
        // The clock is stopped before the screen opens, so the idle time is measured only by the
        // steps below and not by how long the test takes.
        qv::Clock::setManual(true);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("61"));
        f->markResultsChanged();
        // 599 000 ms is one second short of ten minutes and must not close the screen; the further
        // 1 000 ms reach 600 000 and must. poll() is called by hand after each step to make the
        // screen look at the clock.
        qv::Clock::advance(599'000);
        f->inactivity().poll();
        QVERIFY(!f->isUnloaded());
        qv::Clock::advance(1'000);
        f->inactivity().poll();
        QVERIFY(f->isUnloaded());
        // The results were marked as changed, and on any ordinary way out that would raise a
        // question. Nobody is there to answer it, so none may be shown.
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        qv::Clock::setManual(false);
    }

    // Validating the urine tab moves on to the next number; the culture tab
    // stays on the sample; un-validating needs the password.
    void validateButton()
    {
        // The second sample is 72 and not 71, because validating 70 moves the screen to 71.
        addSiteDetails(10000070, QStringLiteral("Urine"));
        addSiteDetails(10000072, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("70"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        QVERIFY(f->cmdValidateMicro->isVisible());
        // The answer must be queued before the click: the question comes up while the handler
        // runs, and the handler returns only once it is answered.
        qv::BoxHook::push(qv::vbNo); // demographics question
        f->cmdValidateMicro_Click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("71"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = 10000070 AND "
                                      "Department = 'U' AND Valid = 1"),
                       {}),
                 1);

        loadSample(*f, QStringLiteral("72"));
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        // The same steps on the culture tab keep both the sample and the tab, so the button can
        // turn into Un&Validate for the section just validated.
        qv::BoxHook::push(qv::vbNo);
        f->cmdValidateMicro_Click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("72"));
        QCOMPARE(f->SSTab1->currentIndex(), int(qv::micro::TabCS));
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("Un&Validate"));

        qv::BoxHook::push("wrong");
        f->cmdValidateMicro_Click();
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        // A wrong password must leave no trace. The archive receives a row only when a validation
        // is really removed, so it is still empty at this point.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc"), {}), 0);
        qv::BoxHook::push("secret");
        f->cmdValidateMicro_Click();
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("&Validate"));
        // Un-validating keeps the old log entry by copying it to the archive under the user's
        // name. Exactly one row shows that the failed attempt before it added nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc WHERE ArchivedBy = 'Tester'"), {}), 1);
    }

    // When the section cannot be stored with its mark, neither is written
    // and the user is told.
    void failedValidationWritesNothing()
    {
        addSiteDetails(10000080, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("80"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        {
            // Refuses inserts into the log for the length of the block, so the mark cannot be
            // stored. The results and their mark belong to one step, and the failure of the second
            // must undo the first.
            RefuseWrites refuse(QStringLiteral("PrintValidLog"), QStringLiteral("INSERT"));
            qv::BoxHook::push(qv::vbNo);
            // The first answer is for the demographics question and this one for the message about
            // the failure.
            qv::BoxHook::push(qv::vbOK);
            f->cmdValidateMicro_Click();
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog"), {}), 0);
        // A successful validation of the urine tab would have moved on to 81. Staying on 80 keeps
        // the section in front of the user.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("80"));
        QVERIFY(qv::BoxHook::texts().last().startsWith(QStringLiteral("The results could not be saved")));
    }

    // A lock that cannot be stored (its table taken away) is told once and
    // the button goes on offering the lock: it shows what is stored.
    void aLockNotStoredIsNotShown()
    {
        addSiteDetails(10000092, QStringLiteral("Urine"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("92"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("&Lock Result"));
        qv::BoxHook::reset();
        // With the table renamed, the write of the lock fails for certain. The name is put back
        // right after the click, since the count further down needs the table.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE LockStatus RENAME TO LockStatusAway"));
        f->cmdLock_Click(1);
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE LockStatusAway RENAME TO LockStatus"));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("\"Lock Result\" could not be done. Nothing was changed.")});
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("&Lock Result"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LockStatus"), {}), 0);
        auto* entry = f->SSTab1->widget(qv::micro::TabUrine)->findChild<QLineEdit*>(QStringLiteral("txtWCC"));
        // The entry boxes follow the stored state too: no lock was stored, so the urine boxes stay
        // open to typing.
        QVERIFY(entry->isEnabled());
    }

    void sectionLocks()
    {
        addSiteDetails(10000090, QStringLiteral("Urine"));
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000090LL}, {QStringLiteral("SG"), QStringLiteral("1.010")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("90"));
        f->SSTab1->setCurrentIndex(qv::micro::TabIdentification);
        QCOMPARE(f->cmdLock[2]->text(), QStringLiteral("&Lock Result")); // no row: unlocked
        // Without a stored state the button shows its design caption, and a click from there
        // stores an unlocked row (Lock = 0). A second click is then needed to lock, so the button
        // acts on what it shows.
        f->showLockState(1, std::nullopt); // the design caption
        f->cmdLock_Click(1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LockStatus WHERE SampleID = 10000090 AND DeptIndex = 1 "
                                      "AND Lock = 0"),
                       {}),
                 1);
        f->cmdLock_Click(1);
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("Un&Lock Result"));
        // Leaving for sample 91 and coming back forces the state to be read from the table, so the
        // caption checked next cannot be a leftover of the click.
        loadSample(*f, QStringLiteral("91"));
        loadSample(*f, QStringLiteral("90"));
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("Un&Lock Result"));
        auto* entry = f->SSTab1->widget(qv::micro::TabUrine)->findChild<QLineEdit*>(QStringLiteral("txtWCC"));
        QVERIFY(!entry->isEnabled());
        // Another workstation locks the culture and unlocks the urine: the next
        // load shows both as stored, and a tab opened afterwards reads its own.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE LockStatus SET Lock = 0 WHERE SampleID = 10000090"));
        // The update above cleared the urine lock and this row adds one for the culture. Sample 90
        // is on show meanwhile, so the screen knows of neither until it loads again.
        db::insert(qvtest::conn(), QStringLiteral("LockStatus"),
                   {{QStringLiteral("SampleID"), 10000090LL}, {QStringLiteral("DeptIndex"), int(qv::micro::TabCS)},
                    {QStringLiteral("Lock"), 1}});
        loadSample(*f, QStringLiteral("90"));
        QVERIFY(entry->isEnabled());
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("&Lock Result"));
        // The lock buttons are indexed like the tabs: the row stored with the culture's tab number
        // appears on button 4.
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        QCOMPARE(f->cmdLock[4]->text(), QStringLiteral("Un&Lock Result"));
        // Changed without a new load. Opening the tab must be enough to show the lock, because
        // each tab reads its own state when it is opened.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE LockStatus SET Lock = 1 WHERE SampleID = 10000090 AND DeptIndex = 1"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("Un&Lock Result"));
    }

    // The log shows on every tab: the marks, the disabled frame of a validated
    // section, and who validated and printed it with the time to the second.
    void validatedMarksAndNames()
    {
        addSiteDetails(10000095, QStringLiteral("Urine"));
        // Department D is the culture section, index 4. The name is stored with spaces around it,
        // which the text shown for the validation must not have.
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000095LL}, {QStringLiteral("Department"), QStringLiteral("D")},
                    {QStringLiteral("Valid"), 1}, {QStringLiteral("ValidatedBy"), QStringLiteral(" Anne ")},
                    {QStringLiteral("ValidatedDateTime"), QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))},
                    {QStringLiteral("Printed"), 1}, {QStringLiteral("PrintedBy"), QStringLiteral("Bob")},
                    {QStringLiteral("PrintedDateTime"), QDateTime(QDate(2026, 3, 5), QTime(18, 0, 1))}});
        // The urine is printed but not validated, so its P and V marks must be handled apart from
        // each other.
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000095LL}, {QStringLiteral("Department"), QStringLiteral("U")},
                    {QStringLiteral("Valid"), 0}, {QStringLiteral("Printed"), 1},
                    {QStringLiteral("PrintedBy"), QStringLiteral("Bob")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("95"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        // The culture's entry follows its log row while another tab shows.
        QVERIFY(!f->fraValid[4]->isEnabled());
        QVERIFY(f->fraValid[1]->isEnabled());
        // isVisibleTo() tells whether a label would show within the screen, whatever the state of
        // the window itself, so it suits a screen that is not on a display.
        QVERIFY(!f->lblValid[1]->isVisibleTo(f.get()) && f->lblPrinted[1]->isVisibleTo(f.get()));
        QVERIFY(!f->txtWhoValidated->isVisibleTo(f.get()));
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("&Validate"));

        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        QVERIFY(f->lblValid[4]->isVisibleTo(f.get()) && f->lblPrinted[4]->isVisibleTo(f.get()));
        QCOMPARE(f->lblValid[4]->text(), QStringLiteral("V"));
        // The text joins the trimmed name with the stored time, written as day, short month name
        // and year: 4 March 2026, 09:05:07 becomes "04/Mar/2026 09:05:07".
        QCOMPARE(f->txtWhoValidated->text(), QStringLiteral("Validated By Anne On 04/Mar/2026 09:05:07"));
        QCOMPARE(f->txtWhoPrinted->text(), QStringLiteral("Printed By Bob On 05/Mar/2026 18:00:01"));
        QVERIFY(f->txtWhoPrinted->isVisibleTo(f.get()));

        // Un-validated elsewhere: the next load enables the frame again.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE PrintValidLog SET Valid = 0 WHERE Department = 'D'"), {});
        // The same sample is loaded again because the frames and marks follow the log as read by a
        // load. The frame must be enabled again and not only the mark taken away.
        loadSample(*f, QStringLiteral("95"));
        QVERIFY(f->fraValid[4]->isEnabled());
        QVERIFY(!f->lblValid[4]->isVisibleTo(f.get()));
    }

    // The lock buttons carry the main window's image keys with their captions.
    void lockImages()
    {
        addSiteDetails(10000096, QStringLiteral("Urine"));
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000096LL}, {QStringLiteral("SG"), QStringLiteral("1.010")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("96"));
        // The key names the picture and the icon check makes sure that a picture was found for it.
        // Locking must change both caption and key, from Key to Locked, so that they never tell
        // different stories.
        QCOMPARE(f->cmdLock[1]->property("imageKey").toString(), QStringLiteral("Key"));
        QVERIFY(!f->cmdLock[1]->icon().isNull());
        f->cmdLock_Click(1);
        QCOMPARE(f->cmdLock[1]->text(), QStringLiteral("Un&Lock Result"));
        QCOMPARE(f->cmdLock[1]->property("imageKey").toString(), QStringLiteral("Locked"));
    }

    // A number typed over the sample on show is not taken until the box is
    // left; an action reached meanwhile (its Alt key, a toolbar button) works
    // on the sample shown and puts its number back in the box.
    void typedNumberNotTakenActsOnTheShownSample_data()
    {
        // The number after a save tells which sample was used. Sample 5 is shown and 9 is typed,
        // so moving on gives 6; a 10 would mean that the typed number had been taken.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("boxAfter");
        QTest::newRow("Save && Hold stores the shown sample") << 0 << QStringLiteral("5");
        QTest::newRow("Save Details stores the shown sample, then the next") << 1 << QStringLiteral("6");
        QTest::newRow("Validate marks the shown sample") << 2 << QStringLiteral("6");
    }
    void typedNumberNotTakenActsOnTheShownSample()
    {
        QFETCH(int, action);
        QFETCH(QString, boxAfter);
        addSiteDetails(10000005, QStringLiteral("Urine"));
        addSiteDetails(10000009, QStringLiteral("Urine"));
        // Sample 9 already holds 77. Had the action worked on the typed number, this value would
        // have been overwritten with the 12 typed for sample 5.
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000009LL}, {QStringLiteral("HCGLevel"), QStringLiteral("77")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        auto* edit = f->SSTab1->widget(qv::micro::TabUrine)->findChild<QLineEdit*>(QStringLiteral("txtHCGLevel"));
        QTest::keyClicks(edit, "12");
        // Only the text of the number box changes. The box is not left, so sample 5 remains the
        // one on show, with its unsaved 12.
        f->txtSampleID->setText(QStringLiteral("9"));
        if (action == 0)
            f->cmdSaveHold->click();
        else if (action == 1)
            f->cmdSaveMicro->click();
        else {
            // Validating asks about the demographics first, and the answer must be waiting before
            // the click.
            qv::BoxHook::push(qv::vbNo); // demographics left unvalidated
            f->cmdValidateMicro->click();
        }
        QCOMPARE(row(QStringLiteral("SELECT HCGLevel FROM Urine WHERE SampleID = ?"), {10000005LL})["HCGLevel"].toString(),
                 QStringLiteral("12"));
        QCOMPARE(row(QStringLiteral("SELECT HCGLevel FROM Urine WHERE SampleID = ?"), {10000009LL})["HCGLevel"].toString(),
                 QStringLiteral("77"));
        QCOMPARE(f->txtSampleID->text(), boxAfter);
        // Only the validation writes a mark, and it must be on sample 5 and not on 9.
        if (action == 2)
            QVERIFY(qv::ValidStatus4MicroDept(10000005, QStringLiteral("U")) &&
                    !qv::ValidStatus4MicroDept(10000009, QStringLiteral("U")));
    }

    // With no sample on show a number typed and not yet taken names none: a
    // save is refused for want of a number and nothing is stored under it.
    void typedNumberWithNoSampleShownStoresNothing_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("Save && Hold of the details") << 0;
        QTest::newRow("Save of the details, then the next") << 1;
    }
    void typedNumberWithNoSampleShownStoresNothing()
    {
        QFETCH(int, action);
        // A screen opens on the last number used. Emptying that setting is what makes it open with
        // no sample, which the stored number 0 confirms below.
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro"), QString());
        // The guard removes the setting however the test ends, including the early return of a
        // failed check, so later tests do not inherit it.
        const auto forget = qScopeGuard([] { qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro")); });
        auto f = openScreen();
        QCOMPARE(f->SampleIDWithOffset, qint64(0));
        // Name, sex and ward are filled in so that the missing number is the first thing the save
        // has to complain about.
        QTest::keyClicks(f->txtName, "Ann Byrne");
        f->txtSex->setText(QStringLiteral("Female"));
        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        f->txtSampleID->setText(QStringLiteral("9"));
        QVERIFY(f->cmdSaveDemographics->isEnabled() && f->cmdSaveInc->isEnabled());
        qv::BoxHook::reset();
        // Turns on the recording of boxes, for which no answer is queued in this test.
        qv::BoxHook::setRecording(true);
        (action == 0 ? f->cmdSaveDemographics : f->cmdSaveInc)->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Must have Lab Number."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Demographics"), {}), 0);
        QCOMPARE(f->SampleIDWithOffset, qint64(0));
    }

    // A text longer than its column is refused by the box as it is typed,
    // so the stored text is the one shown.
    void storedDemographicTextIsTheShownText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("clinical details") << QStringLiteral("txtClinDetails") << QStringLiteral("ClDetails");
        QTest::newRow("ward") << QStringLiteral("cmbWard") << QStringLiteral("Ward");
    }
    void storedDemographicTextIsTheShownText()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("8"));
        // The data row names either a plain box or a combo box. The search for a line edit finds
        // nothing under a combo box's name, and the combo box's own line edit is used instead.
        QLineEdit* edit = f->findChild<QLineEdit*>(box);
        if (!edit)
            edit = f->findChild<QComboBox*>(box)->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QString(60, QLatin1Char('w')));
        const QString shown = edit->text();
        // Sixty letters were typed and fewer arrived, so the limit of the box was really met.
        // Without this the last comparison would also pass for a box without a limit whose column
        // held the whole text.
        QVERIFY(shown.size() < 60);
        f->txtName->setText(QStringLiteral("Long Text"));
        f->markDemographicsChanged();
        QVERIFY(f->SaveDemographics());
        QCOMPARE(demographics(10000008)[column].toString(), shown);
    }

    // Four current antibiotics are stored; a fifth is refused when chosen,
    // not shown and then dropped by the save.
    void fifthCurrentAntibioticIsRefused()
    {
        // Fills all four places before the screen opens, so the next antibiotic chosen is the
        // fifth.
        addSiteDetails(10000005, QStringLiteral("Urine"), {}, {QStringLiteral("Amoxicillin"),
                       QStringLiteral("Gentamicin"), QStringLiteral("Cefuroxime"), QStringLiteral("Trimethoprim")});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        f->cmbABsInUse->addItem(QStringLiteral("Nitrofurantoin"));
        // The new entry is the last in the picker. Selecting it from code is followed by a direct
        // call of the handler, which is where the limit is checked.
        f->cmbABsInUse->setCurrentIndex(f->cmbABsInUse->count() - 1);
        f->cmbABsInUse_Click();
        QCOMPARE(f->lstABsInUse->count(), 4);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Only 4 current antibiotics can be recorded.")}));
        // The label that sums up the current antibiotics must agree with the list: a name shown
        // there but never stored would mislead.
        QVERIFY(!f->lblABsInUse->text().contains(QLatin1String("Nitrofurantoin")));
    }

    void lastUsedNumberIsKept()
    {
        {
            // The first screen is closed with unload() and destroyed at the end of the block, so
            // the second one can know the number 77 only from the stored setting.
            auto f = openScreen();
            loadSample(*f, QStringLiteral("77"));
            f->unload();
        }
        auto g = openScreen();
        QCOMPARE(g->txtSampleID->text(), QStringLiteral("77"));
    }
};

QV_TEST(TestMicroScreen)

} // namespace tst_microscreenFile

#include "tst_microscreen.moc"
