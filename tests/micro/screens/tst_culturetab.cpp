// The identification and culture-and-sensitivities tabs of the microbiology
// sample screen, offscreen: choosing a group, editing and saving the grids,
// the questions before a save or validation, and what stays stored.
#include "MicroFixture.h"
#include "db/StatementCount.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/screens/MicroCultureTab.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace microtest;
using qv::frmEditMicrobiologyNew;
using qv::micro::ReportMark;

namespace tst_culturetabFile {

// The SampleID the database holds for the sample typed as "200". The SQL strings in the data
// tables further down spell 10000200 out, so a change here has to be made there too.
constexpr qint64 Stored = 10000200;

// Every test opens its own form and owns it through the returned pointer, so the form goes when
// the test function ends. A test must therefore not use a section or grid after its form pointer
// has gone.
std::unique_ptr<frmEditMicrobiologyNew> openScreen()
{
    auto f = std::make_unique<frmEditMicrobiologyNew>();
    f->show();
    // Called directly rather than left to a window event, so the result does not depend on the
    // platform delivering an activation offscreen.
    f->activate();
    return f;
}

qv::CultureSection& culture(frmEditMicrobiologyNew& f)
{
    // The section under TabCS has to be a CultureSection, because the cast's result is
    // dereferenced at once. The reference serves every later load on the same form, which is why
    // tests fetch it once and go on using it after a reload.
    return *dynamic_cast<qv::CultureSection*>(f.section(qv::micro::TabCS));
}

// Loads a sample the way a user does: number typed, box left, culture tab chosen. Calling it again
// on the same form reloads the sample, which is how the tests see what was really stored.
void loadSample(frmEditMicrobiologyNew& f, const QString& typed)
{
    f.txtSampleID->setText(typed);
    // setText moves no focus, so the handler that reads the sample is called by hand. On a reload
    // the culture tab is usually current already and setCurrentIndex then signals nothing, which
    // leaves this call to do the work.
    f.txtSampleID_LostFocus();
    f.SSTab1->setCurrentIndex(qv::micro::TabCS);
}

void addList(const QString& type, const QString& code, const QString& text, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), code}, {QStringLiteral("Text"), text},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// Leaves AllowIfChild to the column's default. Tests that need an antibiotic excluded for a child
// set it to 0 with an UPDATE before the group is chosen.
void addAntibiotic(const QString& name, const QString& code, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
               {{QStringLiteral("AntibioticName"), name}, {QStringLiteral("Code"), code},
                {QStringLiteral("ListOrder"), order}});
}

// Every row goes in under the site "Generic", never under "Wound". A count of ABDefinitions rows
// for 'Wound' thus starts at 0 and grows only when the screen itself copies a panel.
void addPanelRow(const QString& group, const QString& name, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
               {{QStringLiteral("Site"), QStringLiteral("Generic")}, {QStringLiteral("OrganismGroup"), group},
                {QStringLiteral("AntibioticName"), name}, {QStringLiteral("ListOrder"), order},
                {QStringLiteral("PriSec"), QStringLiteral("P")}});
}

// Picks a group from the list of isolate n and runs the click handler, which lays out that
// isolate's grid. The group must be one that init() put in the list: findText gives -1 for an
// unknown text, and that would clear the box instead.
void chooseGroup(frmEditMicrobiologyNew& f, int n, const QString& group)
{
    QComboBox* c = culture(f).cmbOrgGroup[size_t(n)];
    c->setCurrentIndex(c->findText(group));
    culture(f).cmbOrgGroup_Click(n);
}

// Stores an isolate and one sensitivity, oxacillin "R", straight into the tables. Valid, Forced,
// Report and the other columns are left unset. The "R" matters when the organism is Staphylococcus
// aureus, as the screen then adds " (MRSA)" to its name; tests that want the stored name left
// alone set RSI to 'S' or use another organism.
void addIsolate(qint64 id, int n, const QString& organism)
{
    db::insert(qvtest::conn(), QStringLiteral("Isolates"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("IsolateNumber"), n},
                {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                {QStringLiteral("OrganismName"), organism}});
    db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("IsolateNumber"), n},
                {QStringLiteral("AntibioticCode"), QStringLiteral("OXA")}, {QStringLiteral("Antibiotic"), QStringLiteral("Oxacillin")},
                {QStringLiteral("RSI"), QStringLiteral("R")}});
}

// Each test pushes the answers for the message boxes before the action that raises them, in the
// order they will be asked, then checks three places: abRows(n) for the tab's data, grdAB[n] for
// what is drawn, and the tables for what was stored. abRows counts from 0 and the grid's
// antibiotics from row 1, so abRows(1)[2] is grid row 3. Grid column 0 is the name, 1 the result
// and 2 the report mark.
class TestCultureTab : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before every data row, so no row sees what an
    // earlier one stored. The sample gets a site but no isolate; tests add isolates themselves
    // before they load it.
    void init()
    {
        reset();
        qv::BoxHook::reset();
        addSite(QStringLiteral("W"), QStringLiteral("Wound"), 1);
        setUpSite(QStringLiteral("Wound"), {2, 4});
        addSiteDetails(Stored, QStringLiteral("Wound"));
        addList(QStringLiteral("OR"), QStringLiteral("STA"), QStringLiteral("Staphylococci"), 1);
        addList(QStringLiteral("OR"), QStringLiteral("COL"), QStringLiteral("Coliforms"), 2);
        addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 2);
        // Vancomycin is a known antibiotic but gets no panel row below. It can reach a grid only
        // as a forced row or after a test adds it to the panel.
        addAntibiotic(QStringLiteral("Vancomycin"), QStringLiteral("VAN"), 3);
        // These two rows fix the positions used throughout: Oxacillin is abRows index 0 and grid
        // row 1, Gentamicin index 1 and grid row 2.
        addPanelRow(QStringLiteral("Staphylococci"), QStringLiteral("Oxacillin"), 1);
        addPanelRow(QStringLiteral("Staphylococci"), QStringLiteral("Gentamicin"), 2);
    }
    // Qt Test calls this even when a check has failed and the test function has returned early, so
    // an answer that was pushed but never asked for does not wait for the next test.
    void cleanup() { qv::BoxHook::reset(); }

    // A patient's current antibiotic outside the panel is ticked, stored as
    // forced and still shown after a reload; the group code expands; the
    // oxacillin result renames the organism at once and at save.
    void groupPanelAndReload()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        // Put in after the load and before the group is chosen, because the group click is what
        // combines the panel with the patient's current antibiotics.
        f->lstABsInUse->addItem(QStringLiteral("Vancomycin"));
        c.cmbOrgGroup[1]->setEditText(QStringLiteral("STA"));
        // Leaving the box turns the code STA into the list's text. The click handler after it
        // needs that full text, since the panel rows are stored under "Staphylococci".
        c.cmbOrgGroup_LostFocus(1);
        QCOMPARE(c.cmbOrgGroup[1]->currentText(), QStringLiteral("Staphylococci"));
        c.cmbOrgGroup_Click(1);
        // Two rows come from the panel and the third is Vancomycin from the current antibiotics,
        // placed after them at index 2.
        QCOMPARE(c.abRows(1).size(), 3);
        QVERIFY(c.abRows(1)[2].forced);
        QCOMPARE(c.grdAB[1]->cellPicture(3, 2), qv::GridPicture::SquareTick);
        QCOMPARE(c.grdAB[1]->cellBackColor(3, 0), QColor(192, 255, 255));
        QVERIFY(f->cmdSaveMicro->isEnabled());

        c.cmbOrgName[1]->setEditText(QStringLiteral("Staphylococcus aureus"));
        c.grdAB[1]->clickCell(1, 1); // Oxacillin: "R"
        QCOMPARE(c.abRows(1)[0].rsi, QStringLiteral("R"));
        // A result entered by a click leaves this row crossed, not ticked: the panel rows set up
        // in init() have no automatic reporting.
        QCOMPARE(c.abRows(1)[0].report, ReportMark::Cross);
        QCOMPARE(c.cmbOrgName[1]->currentText(), QStringLiteral("Staphylococcus aureus (MRSA)"));
        c.grdAB[1]->clickCell(1, 1); // "S" renames back
        QCOMPARE(c.cmbOrgName[1]->currentText(), QStringLiteral("Staphylococcus aureus"));
        c.grdAB[1]->clickCell(1, 1);
        c.grdAB[1]->clickCell(1, 1);
        c.grdAB[1]->clickCell(1, 1); // round to "R" again
        QCOMPARE(c.abRows(1)[0].rsi, QStringLiteral("R"));
        // The suffix is taken off by hand while the result stays "R", so the name checked after
        // the save can only come from the renaming done by the save itself.
        c.cmbOrgName[1]->setEditText(QStringLiteral("Staphylococcus aureus"));
        f->cmdSaveHold_Click();

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND Forced = 1 AND "
                                      "AntibioticCode = 'VAN'"),
                       {Stored}),
                 1);
        QCOMPARE(row(QStringLiteral("SELECT OrganismName FROM Isolates WHERE SampleID = ?"), {Stored})[0].toString(),
                 QStringLiteral("Staphylococcus aureus (MRSA)"));
        // The combo must follow the stored name, or the next save would find a difference the user
        // never typed.
        QCOMPARE(c.cmbOrgName[1]->currentText(), QStringLiteral("Staphylococcus aureus (MRSA)"));

        // With the list empty, the Vancomycin row seen after the reload can come only from the
        // stored sensitivity marked Forced.
        f->lstABsInUse->clear();
        qv::BoxHook::push(qv::vbNo); // the current antibiotics emptied are not saved
        loadSample(*f, QStringLiteral("200"));
        QCOMPARE(c.abRows(1).size(), 3);
        QCOMPARE(c.abRows(1)[2].name, QStringLiteral("Vancomycin"));
        QCOMPARE(c.grdAB[1]->cellPicture(3, 2), qv::GridPicture::SquareTick);
        // The site now has its own copy of the panel.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {}), 2);

        // A forced row goes on a click on its name and a Yes.
        qv::BoxHook::push(qv::vbYes);
        // Column 0 is the name; a click there is the way to remove a forced row. Grid row 3 is
        // abRows index 2, Vancomycin.
        c.grdAB[1]->clickCell(3, 0);
        QCOMPARE(c.abRows(1).size(), 2);
        // No save is called between the click and this count, so the stored result is deleted by
        // the click itself.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'VAN'"), {}), 0);
    }

    // Loading a sample writes nothing: a site without its own panel of a group
    // shows the "Generic" one, changes to it included, until a culture of the
    // group is first saved there; from then on the site keeps its own copy.
    void loadWritesNothingAndTheFirstSaveCopiesThePanel()
    {
        addIsolate(Stored, 1, QStringLiteral("Staphylococcus aureus"));
        auto f = openScreen();
        auto& c = culture(*f);
        // Reads abRows anew at each call, so the same lambda shows the panel as it stands after
        // each of the three loads.
        auto shownNames = [&c] {
            QStringList names;
            for (const auto& r : c.abRows(1))
                names << r.name;
            return names;
        };
        QStringList writes;
        // Collects every statement that is not a plain read. Queries opening with WITH count as
        // reads, and trimming keeps leading white space from hiding the first word. It is set
        // after the form is open, so only the load is watched.
        db::recordStatements([&writes](const QString& sql, const QList<QVariant>&) {
            const QString t = sql.trimmed();
            if (!t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
                !t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
                writes << t;
        });
        loadSample(*f, QStringLiteral("200"));
        // The recorder has to come off here: the test writes rows itself further down, and the
        // callback holds a reference to a local list that ends with this function.
        db::recordStatements({});
        QCOMPARE(writes, QStringList());
        QCOMPARE(shownNames(), (QStringList{"Oxacillin", "Gentamicin"}));
        QCOMPARE(c.abRows(1)[0].rsi, QStringLiteral("R"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {}), 0);

        // Changes the "Generic" panel after the sample has been loaded once. The next load showing
        // three names proves that the first one fixed no copy for the site.
        addPanelRow(QStringLiteral("Staphylococci"), QStringLiteral("Vancomycin"), 3);
        loadSample(*f, QStringLiteral("200"));
        QCOMPARE(shownNames(), (QStringList{"Oxacillin", "Gentamicin", "Vancomycin"}));
        // Nothing was typed, so the culture is marked as changed by hand; the save is meant to
        // store it and with it the site's own panel.
        f->markResultsChanged();
        f->cmdSaveHold_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {}), 3);

        // Takes Vancomycin out of "Generic" only. If the reload still read that panel it would
        // show two names; three names mean it reads the copy stored for Wound.
        db::exec(qvtest::conn(), QStringLiteral("DELETE FROM ABDefinitions WHERE Site = 'Generic' AND "
                                                "AntibioticName = 'Vancomycin'"));
        loadSample(*f, QStringLiteral("200"));
        QCOMPARE(shownNames(), (QStringList{"Oxacillin", "Gentamicin", "Vancomycin"}));
    }

    // Saving only a comment of the culture tab stores the comment and writes
    // no isolate or sensitivity again: no audit copy of a change never made.
    void commentOnlySaveWritesNoResultRow()
    {
        // Sensitive to oxacillin: the screen shows the organism as stored.
        addIsolate(Stored, 1, QStringLiteral("Staphylococcus aureus"));
        // Gives the row a decided report mark and a result that triggers no renaming, so that what
        // the screen holds after the load equals what is stored and the save has no reason of its
        // own to write the row.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET Report = 1, RSI = 'S', "
                                                "Organism = 'Staphylococcus aureus'"));
        // Counts both audit tables. The test compares a count before with one after instead of
        // expecting zero, because the UPDATE above may already have left audit rows.
        const auto audit = [] {
            return QList<qint64>{count(QStringLiteral("SELECT COUNT(*) FROM IsolatesAudit"), {}),
                              count(QStringLiteral("SELECT COUNT(*) FROM SensitivitiesAudit"), {})};
        };
        const QList<qint64> auditBefore = audit();
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        // Loading alone must not count as a change; otherwise the check further down, that typing
        // enables the button, would show nothing.
        QVERIFY(!f->cmdSaveMicro->isEnabled());
        f->txtMSC->setFocus();
        // Selecting everything first makes the typed text replace whatever the box holds, so the
        // stored comment can be compared with the whole sentence.
        f->txtMSC->selectAll();
        QTest::keyClicks(f->txtMSC, QStringLiteral("Seen by the registrar."));
        QVERIFY(f->cmdSaveMicro->isEnabled());
        f->cmdSaveHold_Click();
        const auto obs = qv::Observations::Load(double(Stored), {QStringLiteral("MicroCS")});
        QVERIFY(obs.has_value());
        QCOMPARE(obs->Item(1).Comment, QStringLiteral("Seen by the registrar."));
        QCOMPARE(audit(), auditBefore);
        // Index 0 is NonReportable, which addIsolate leaves unset. Its still being null shows that
        // the save did not write the isolate row.
        QVERIFY(row(QStringLiteral("SELECT NonReportable, UserName FROM Isolates WHERE SampleID = ?"), {Stored})[0]
                    .isNull());
    }

    // The report cell of an excluded antibiotic asks first; a No changes nothing.
    void excludedAntibioticAsks()
    {
        // Must come before the group is chosen, as the exclusion is worked out when the grid's
        // rows are laid out.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET AllowIfChild = 0 WHERE Code = 'GEN'"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        // 1 January three years back gives an age of 3 on any day the test runs: in a run during
        // 2030 the date is 01/01/2027. Equal day and month also make the order in which they are
        // read irrelevant. It is set after the load and before the group, so the layout sees a
        // child.
        f->txtDoB->setText(QStringLiteral("01/01/%1").arg(QDate::currentDate().year() - 3));
        auto& c = culture(*f);
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        // "C" is the row's exclusion flag for a child. Such a row starts crossed, where an
        // ordinary panel row starts undecided.
        QCOMPARE(c.abRows(1)[1].cpo, QStringLiteral("C"));
        QCOMPARE(c.grdAB[1]->cellPicture(2, 2), qv::GridPicture::SquareCross);
        // The answer has to be waiting before the click, because the box is raised and answered
        // inside it.
        qv::BoxHook::push(qv::vbNo);
        c.grdAB[1]->clickCell(2, 2);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Report Gentamicin on a Child?"));
        QCOMPARE(c.abRows(1)[1].report, ReportMark::Cross);
        qv::BoxHook::push(qv::vbYes);
        c.grdAB[1]->clickCell(2, 2);
        QCOMPARE(c.abRows(1)[1].report, ReportMark::Tick);
        // The Yes is recorded in ForcedABReport at once; no save has been called.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE ABName = 'Gentamicin' AND Report = 1 "
                                      "AND SampleID = ?"),
                       {Stored}),
                 1);
    }

    // A child's excluded antibiotic whose result is stepped round to the one
    // its panel reports is asked about, never ticked unasked.
    void excludedAntibioticIsNeverTickedUnasked()
    {
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET AllowIfChild = 0 WHERE Code = 'GEN'"));
        // There is no WHERE clause, so both panel rows now report themselves at "R". Only
        // Gentamicin is also excluded, and only its cell is clicked here.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE ABDefinitions SET AutoReport = 1, AutoReportIf = 'R'"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->txtDoB->setText(QStringLiteral("01/01/%1").arg(QDate::currentDate().year() - 3));
        auto& c = culture(*f);
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        QCOMPARE(c.abRows(1)[1].cpo, QStringLiteral("C"));
        // The row starts crossed, and the first "R" leaves that cross standing without a question
        // although the rule matches. Stepping on to blank clears the mark to undecided, and from
        // there the next "R" would let the rule tick the row.
        const QList<ReportMark> stepped{ReportMark::Cross, ReportMark::Cross, ReportMark::Cross, ReportMark::None};
        for (ReportMark expected : stepped) { // R, S, I, blank
            c.grdAB[1]->clickCell(2, 1);
            QCOMPARE(c.abRows(1)[1].report, expected);
        }
        // A full round of four clicks has asked nothing; the question belongs only to the step
        // that would turn an undecided row into a reported one.
        QVERIFY(qv::BoxHook::texts().isEmpty());
        qv::BoxHook::push(qv::vbNo);
        c.grdAB[1]->clickCell(2, 1); // R again: the rule would report it
        QCOMPARE(c.abRows(1)[1].rsi, QStringLiteral("R"));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Report Gentamicin on a Child?")});
        // No leaves a cross, not the undecided state the row had before the click, so the refusal
        // counts as a decision.
        QCOMPARE(c.abRows(1)[1].report, ReportMark::Cross);
        QCOMPARE(c.grdAB[1]->cellPicture(2, 2), qv::GridPicture::SquareCross);
        // Round once more, and a Yes reports it as a mark set by hand.
        for (int i = 0; i < 3; ++i)
            c.grdAB[1]->clickCell(2, 1);
        // The three clicks above went S, I, blank and made the row undecided again. The click
        // below brings "R" back, and with it the second question.
        qv::BoxHook::push(qv::vbYes);
        c.grdAB[1]->clickCell(2, 1);
        QCOMPARE(qv::BoxHook::texts().size(), 2);
        QCOMPARE(c.abRows(1)[1].report, ReportMark::Tick);
        // A Yes to the question is kept like a tick set in the report column, as a ForcedABReport
        // row with Report = 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE ABName = 'Gentamicin' AND Report = 1"),
                       {}),
                 1);
    }

    // An excluded antibiotic left undecided with the result its panel
    // reports (an empty one here) is passed over by the fill-up to 23 at the
    // save and loads unticked; its neighbour is reported.
    void undecidedExcludedRowStaysUnticked()
    {
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET AllowIfChild = 0 WHERE Code = 'GEN'"));
        // An empty AutoReportIf makes the blank result the one that is reported, for both panel
        // rows. Neither row needs a result typed for the rule to match.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE ABDefinitions SET AutoReport = 1, AutoReportIf = ''"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->txtDoB->setText(QStringLiteral("01/01/%1").arg(QDate::currentDate().year() - 3));
        auto& c = culture(*f);
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        for (int i = 0; i < 4; ++i) // R, S, I, blank
            c.grdAB[1]->clickCell(2, 1);
        // After the full round the blank result matches the rule, yet the row is left undecided
        // and nothing is asked at this step.
        QCOMPARE(c.abRows(1)[1].report, ReportMark::None);
        // The save decides the marks still open. Oxacillin, blank and not excluded, is ticked by
        // the rule; Gentamicin has the flag "C" and must be left as it is.
        f->cmdSaveHold_Click();
        QVERIFY(qv::BoxHook::texts().isEmpty());
        // Report has to be NULL and not 0: the row is stored as undecided, neither reported nor
        // crossed out. The flag is stored with it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = 'GEN' "
                                      "AND CPOFlag = 'C' AND Report IS NULL"),
                       {Stored}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = 'OXA' "
                                      "AND Report = 1"),
                       {Stored}),
                 1);
        // The load meets the same blank result and the same rule once more. It must show the row
        // undecided instead of ticking it, and must not ask either.
        loadSample(*f, QStringLiteral("200"));
        QCOMPARE(c.abRows(1)[1].name, QStringLiteral("Gentamicin"));
        QCOMPARE(c.abRows(1)[1].report, ReportMark::None);
        QCOMPARE(c.grdAB[1]->cellPicture(2, 2), qv::GridPicture::None);
        QVERIFY(qv::BoxHook::texts().isEmpty());
    }

    // "Report all" and "Set all R" tick the other rows at once and ask once
    // for the excluded one: No leaves it crossed, Yes ticks it.
    void blockReportAsksOnceForExcludedRows_data()
    {
        // Two buttons times two answers. Both buttons are expected to act alike on the excluded
        // row, so one test body serves all four rows.
        QTest::addColumn<bool>("setAllR");
        QTest::addColumn<int>("answer");
        QTest::newRow("Report all, No") << false << int(qv::vbNo);
        QTest::newRow("Report all, Yes") << false << int(qv::vbYes);
        QTest::newRow("Set all R, No") << true << int(qv::vbNo);
        QTest::newRow("Set all R, Yes") << true << int(qv::vbYes);
    }
    // Gives both antibiotics the result "R", presses one of the two buttons and checks the grid,
    // then saves to see that the stored marks agree with it.
    void blockReportAsksOnceForExcludedRows()
    {
        QFETCH(bool, setAllR);
        QFETCH(int, answer);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET AllowIfChild = 0 WHERE Code = 'GEN'"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->txtDoB->setText(QStringLiteral("01/01/%1").arg(QDate::currentDate().year() - 3));
        auto& c = culture(*f);
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        c.grdAB[1]->clickCell(1, 1); // results for "Report all"
        c.grdAB[1]->clickCell(2, 1);
        QVERIFY(qv::BoxHook::texts().isEmpty());
        qv::BoxHook::push(long(answer));
        (setAllR ? c.lblSetAllR[1] : c.cmdReportAll[1])->click();
        // Comparing the whole list, not just the last text, proves that there was a single
        // question and that Oxacillin raised none.
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Report Gentamicin on a Child?")});
        QCOMPARE(c.abRows(1)[0].report, ReportMark::Tick);
        const bool yes = answer == qv::vbYes;
        QCOMPARE(c.abRows(1)[1].report, yes ? ReportMark::Tick : ReportMark::Cross);
        QCOMPARE(c.grdAB[1]->cellPicture(2, 2), yes ? qv::GridPicture::SquareTick : qv::GridPicture::SquareCross);
        f->cmdSaveHold_Click();
        // Oxacillin always counts. Gentamicin adds to it only after a Yes, so 2 or 1 rows are
        // stored as reported.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND Report = 1"), {Stored}),
                 yes ? 2 : 1);
    }

    // The baby-ward reminder: Yes stops the validation before anything is stored.
    void gentamicinReminderStopsValidation()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        // The ward is what brings up the reminder here; it is set after the load so that the load
        // cannot replace it.
        f->cmbWard->setEditText(QStringLiteral("paediatrics"));
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        // The order of the two answers matters: the demographics question comes first. Swapped,
        // the No would go to the reminder and the validation would run on.
        qv::BoxHook::push(qv::vbNo);  // demographics question
        qv::BoxHook::push(qv::vbYes); // report gentamicin first
        f->cmdValidateMicro_Click();
        QVERIFY(qv::BoxHook::texts().last().contains(QStringLiteral("Do you wish to report Gentamicin?")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog"), {}), 0);
        // The group was chosen on the screen but never saved, so any row here would have been
        // written by the validation before it stopped.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}), 0);
    }

    // Validation stores the results valid; withdrawing it leaves them not valid.
    void validateThenUnvalidate()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        // No ward is set and no save is made. The validation therefore has to store the two panel
        // rows itself before it can mark them valid.
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        qv::BoxHook::push(qv::vbNo);
        f->cmdValidateMicro_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE Valid = 1 AND AuthoriserCode = ?"),
                       {qv::UserName}),
                 2);
        // While the culture is valid its frame is disabled, which closes the grids to editing.
        QVERIFY(!culture(*f).fraCS->isEnabled());
        // The same button withdraws a validation, and that takes a password. "secret" is the one
        // accepted in these tests.
        qv::BoxHook::push("secret");
        f->cmdValidateMicro_Click();
        // COALESCE makes a null and an empty authoriser count alike. Both rows must still exist,
        // only no longer valid.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE Valid = 0 AND "
                                      "COALESCE(AuthoriserCode, '') = ''"),
                       {}),
                 2);
    }

    // Emptying a stored group asks as the Delete button does; a wrong
    // password keeps the isolate, the right one deletes it. Isolate 5 of the
    // blood-culture screen is never touched.
    void emptiedGroupAsksAndKeepsOtherIsolates()
    {
        // Isolates 2 and 5 both get oxacillin "R", so there are two isolates and two sensitivities
        // to count. Slot 1 is left empty to show that isolates are placed by number and not moved
        // up.
        addIsolate(Stored, 2, QStringLiteral("Staphylococcus aureus"));
        addIsolate(Stored, 5, QStringLiteral("Staphylococcus aureus"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        QCOMPARE(c.cmbOrgGroup[2]->currentText(), QStringLiteral("Staphylococci"));
        QVERIFY(c.cmbOrgGroup[1]->currentText().isEmpty());
        c.cmbOrgGroup[2]->setEditText(QString());
        // Setting the text from code is not relied on to count as an edit, so the change is marked
        // explicitly before the save.
        f->markResultsChanged();
        // The refused round takes three answers: Yes to the deletion, the wrong password, and OK
        // to the "Incorrect Password" message.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("wrong");
        qv::BoxHook::push(qv::vbOK);
        f->cmdSaveHold_Click();
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("Incorrect Password")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ?"), {Stored}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ?"), {Stored}), 2);

        // The group box is still empty after the refusal, so saving again raises the same question
        // and password. This time two answers are enough.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        f->cmdSaveHold_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ? AND IsolateNumber = 2"), {Stored}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = 2"), {Stored}), 0);
        // Isolate 5: neither renamed by the save nor deleted.
        QCOMPARE(row(QStringLiteral("SELECT OrganismName FROM Isolates WHERE SampleID = ? AND IsolateNumber = 5"), {Stored})[0]
                     .toString(),
                 QStringLiteral("Staphylococcus aureus"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = 5"), {Stored}), 1);
    }

    // A group whose panel does not show the isolate's stored results asks
    // first: Yes lays the grid out afresh and the save removes those results,
    // so they are never reported under the new organism; No keeps the group
    // and the grid as they were.
    void groupChangeAsksAboutTheOldGroupsResults_data()
    {
        // The columns are the answer given, the group expected on screen and in the table, and the
        // number of oxacillin rows left after the save.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("oxacillinRows");
        QTest::newRow("Yes: the old group's results go") << int(qv::vbYes) << "Coliforms" << 0;
        QTest::newRow("No: the group and its results stay") << int(qv::vbNo) << "Staphylococci" << 1;
    }
    // Loads an isolate with a stored oxacillin result, chooses Coliforms, gives the row's answer
    // and then saves. The save runs for No as well, to show that keeping the group also keeps its
    // stored result.
    void groupChangeAsksAboutTheOldGroupsResults()
    {
        QFETCH(int, answer);
        QFETCH(QString, group);
        QFETCH(int, oxacillinRows);
        // The Coliforms panel holds Gentamicin alone, so the stored oxacillin result has no row
        // there. It is this that brings up the question.
        addPanelRow(QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 1);
        addIsolate(Stored, 1, QStringLiteral("Staphylococcus aureus"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        QCOMPARE(c.abRows(1)[0].rsi, QStringLiteral("R"));
        qv::BoxHook::push(answer);
        chooseGroup(*f, 1, QStringLiteral("Coliforms"));
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("Isolate 1 has results stored under Staphylococci that the Coliforms panel does not "
                                "show: Oxacillin.\r\nThey will be removed when the culture is saved, so that they are "
                                "not reported under the new organism.\r\n\r\nChange the group?"));
        // chooseGroup has already put Coliforms in the box, so after a No the handler has to set
        // it back to Staphylococci.
        QCOMPARE(c.cmbOrgGroup[1]->currentText(), group);
        QCOMPARE(c.abRows(1)[0].name, group == QLatin1String("Coliforms") ? QStringLiteral("Gentamicin")
                                                                          : QStringLiteral("Oxacillin"));
        c.cmbOrgName[1]->setEditText(QStringLiteral("E. coli"));
        f->cmdSaveHold_Click();
        QCOMPARE(row(QStringLiteral("SELECT OrganismGroup FROM Isolates WHERE SampleID = ?"), {Stored})[0].toString(), group);
        // Counted only after the save: the message promises removal when the culture is saved, not
        // when the group changes.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = 'OXA'"),
                       {Stored}),
                 oxacillinRows);
    }

    // Save && Hold writes only the isolate columns and grid rows typed into,
    // over what the tab read: a change another workstation made meanwhile to
    // another column stays; one to the same column refuses the save in one
    // sentence, the typing stays on show, and a second save writes it
    // knowingly.
    void saveOverAChangeMadeElsewhere_data()
    {
        // "qualifier" and "organism" are the values expected in the table after the first save,
        // which for a refused save are those the other workstation left there.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("qualifier");
        QTest::addColumn<QString>("organism");
        QTest::newRow("an organism changed elsewhere stays when the qualifier is saved")
            << "UPDATE Isolates SET OrganismName = 'Staphylococcus epidermidis'" << false << "Scanty"
            << "Staphylococcus epidermidis";
        QTest::newRow("the qualifier changed elsewhere is refused, the typing kept")
            << "UPDATE Isolates SET Qualifier = 'Heavy growth'" << true << "Heavy growth" << "Staphylococcus aureus";
        // A null qualifier, not an empty one, tells the test body that no isolate row is expected
        // at all.
        QTest::newRow("the isolate deleted elsewhere is refused, the typing kept")
            << "DELETE FROM Isolates" << true << QString() << QString();
    }
    // Loads, types only a qualifier, lets the other workstation's statement run directly on the
    // database, then saves. The statement has to come between the load and the save, or the tab
    // would simply read the new values.
    void saveOverAChangeMadeElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, qualifier);
        QFETCH(QString, organism);
        addIsolate(Stored, 2, QStringLiteral("Staphylococcus aureus"));
        // With "S" the organism needs no renaming, so the qualifier is the only isolate column the
        // save has a reason to write. With "R" the name would be written too and would collide
        // with the change in the first data row.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET RSI = 'S'"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        QCOMPARE(c.cmbOrgName[2]->currentText(), QStringLiteral("Staphylococcus aureus"));
        c.cmbQualifier[2]->setEditText(QStringLiteral("Scanty"));
        f->markResultsChanged();
        QVERIFY(c.hasChanges());
        db::exec(qvtest::conn(), meanwhile);
        // Taken after the other workstation's statement, so the later comparison counts only what
        // the save writes to the audit.
        const qint64 audited = count(QStringLiteral("SELECT COUNT(*) FROM SensitivitiesAudit"), {});
        // Answers the refusal's message. In the row that is not refused it is never asked for and
        // is dropped in cleanup().
        qv::BoxHook::push(qv::vbOK);
        f->cmdSaveHold_Click();
        // Joins both columns into one string, such as "Scanty|Staphylococcus epidermidis". The
        // COALESCE calls are needed because joining a null to text gives null in SQL. With no row
        // at all the scalar turns into an empty string.
        const QString isolate = QStringLiteral("SELECT COALESCE(Qualifier, '') || '|' || COALESCE(OrganismName, '') "
                                               "FROM Isolates WHERE SampleID = ? AND IsolateNumber = 2");
        QCOMPARE(db::scalar(qvtest::conn(), isolate, {Stored}).toString(),
                 qualifier.isNull() ? QString() : qualifier + QLatin1Char('|') + organism);
        // The untouched sensitivity is never written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SensitivitiesAudit"), {}), audited);
        if (!refused)
            return;
        QVERIFY2(qv::BoxHook::texts().join(QLatin1Char('\n')).contains(QLatin1String("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('\n'))));
        // The combo keeps what was typed although the table holds "Heavy growth" or no row, so the
        // user does not have to type it again.
        QCOMPARE(c.cmbQualifier[2]->currentText(), QStringLiteral("Scanty"));
        // Only a changed isolate goes on to the second save. For the deleted one the test ends
        // with the typing still on show.
        if (!meanwhile.startsWith(QLatin1String("UPDATE")))
            return;
        // By now the refusal has told the user about the other change, so the same typing goes
        // through: "Heavy growth|Staphylococcus aureus" becomes "Scanty|Staphylococcus aureus".
        f->markResultsChanged();
        f->cmdSaveHold_Click();
        QCOMPARE(db::scalar(qvtest::conn(), isolate, {Stored}).toString(), QStringLiteral("Scanty|Staphylococcus aureus"));
    }

    // Removing a forced row deletes its stored result only while it is as
    // the tab read it and the culture is neither validated nor locked since;
    // otherwise it is refused in one sentence and the row stays in the grid.
    void removingAForcedRowOverAChangeElsewhere_data()
    {
        // "meanwhile" is run between the load and the click, and an empty one stands for nothing
        // having happened. "said" is only part of the message and is looked at only where the
        // removal is refused.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("said");
        QTest::newRow("a result as read goes") << QString() << false << QString();
        QTest::newRow("a result changed elsewhere stays, the row with it")
            << "UPDATE Sensitivities SET RSI = 'S' WHERE AntibioticCode = 'VAN'" << true
            << "changed at another workstation";
        QTest::newRow("a culture validated elsewhere keeps its result")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000200, 'D', 1, 'Other')"
            << true << "Sample 200 was validated at another workstation";
        QTest::newRow("a culture locked elsewhere keeps its result")
            << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (10000200, 4, 1)" << true
            << "Sample 200 was locked at another workstation";
    }
    // Adds a forced Vancomycin result to the isolate, loads it, lets the other workstation act and
    // clicks the name. The table and the grid must agree afterwards: either both still have the
    // row or neither has.
    void removingAForcedRowOverAChangeElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, said);
        addIsolate(Stored, 2, QStringLiteral("Staphylococcus epidermidis"));
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 2},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("VAN")},
                    {QStringLiteral("Antibiotic"), QStringLiteral("Vancomycin")}, {QStringLiteral("RSI"), QStringLiteral("R")},
                    {QStringLiteral("Forced"), 1}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        // Looks the forced row up instead of assuming its place. With the panel's two rows first
        // it is found at i = 2, which is grid row 3; -1 means that the load did not show it, and
        // the check below stops before a click on a row that is not there.
        int at = -1;
        for (int i = 0; i < c.abRows(2).size(); ++i)
            if (c.abRows(2)[i].forced)
                at = i + 1;
        QVERIFY(at > 0);
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), meanwhile);
        // Yes goes to the removal question and OK to the message of a refusal. The OK is left over
        // when the removal succeeds.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        c.grdAB_Click(2, at, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'VAN'"), {}),
                 refused ? 1 : 0);
        bool shown = false;
        for (const auto& r : c.abRows(2))
            shown = shown || r.forced;
        // A refused removal has to leave the forced row in the grid, and a successful one has to
        // take it out.
        QCOMPARE(shown, refused);
        if (refused)
            QVERIFY2(qv::BoxHook::texts().join(QLatin1Char('\n')).contains(said),
                     qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
    }

    // An isolate is deleted only as shown: not from a culture validated or
    // locked at another workstation since the tab was shown, nor when the
    // isolate or one of its sensitivities was validated or changed there
    // since, nor when a sensitivity was added there; a validation already
    // shown is no reason to refuse.
    void anIsolateGoesOnlyAsShown_data()
    {
        // "before" runs before the tab reads the sample and "meanwhile" after it, which is the
        // whole difference between a validation already shown and one made since. An empty "said"
        // means that the deletion goes through.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        const QString validated = QStringLiteral("validated at another workstation after you opened it");
        const QString changed = QStringLiteral("changed at another workstation after you opened it");
        QTest::newRow("culture validated since") << QString()
                                                 << "INSERT INTO PrintValidLog (SampleID, Department, Valid, "
                                                    "ValidatedBy) VALUES (10000200, 'D', 1, 'Other')"
                                                 << validated;
        QTest::newRow("culture locked since")
            << QString() << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (10000200, 4, 1)"
            << QStringLiteral("locked at another workstation after you opened it");
        QTest::newRow("isolate validated since")
            << QString() << "UPDATE Isolates SET Valid = 1 WHERE SampleID = 10000200" << validated;
        QTest::newRow("a sensitivity validated since")
            << QString() << "UPDATE Sensitivities SET Valid = 1 WHERE SampleID = 10000200" << validated;
        // For a changed row the message names the column that differs, here the organism's name
        // and in the next row the result.
        QTest::newRow("isolate changed since")
            << QString() << "UPDATE Isolates SET OrganismName = 'Staphylococcus aureus' WHERE SampleID = 10000200"
            << changed + QStringLiteral(" (OrganismName)");
        QTest::newRow("a sensitivity changed since")
            << QString() << "UPDATE Sensitivities SET RSI = 'S' WHERE SampleID = 10000200"
            << changed + QStringLiteral(" (RSI)");
        // An added row has no differing column to name, so the sentence runs straight on to ".
        // Nothing was saved". Matching that far shows that no bracket comes between.
        QTest::newRow("a sensitivity added since")
            << QString()
            << "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) "
               "VALUES (10000200, 3, 'VAN', 'Vancomycin', 'S')"
            << changed + QStringLiteral(". Nothing was saved");
        QTest::newRow("sensitivity validated when shown: deleted")
            << "UPDATE Sensitivities SET Valid = 1 WHERE SampleID = 10000200" << QString() << QString();
    }
    // Every row presses Delete for isolate 3 with a Yes and the right password, so a refusal can
    // come only from the comparison with what the tab read.
    void anIsolateGoesOnlyAsShown()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        addIsolate(Stored, 3, QStringLiteral("Staphylococcus epidermidis"));
        if (!before.isEmpty())
            db::exec(qvtest::conn(), before);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), meanwhile);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        culture(*f).cmdDelete_Click(3);
        const int left = said.isEmpty() ? 0 : 1;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), left);
        // Only oxacillin is counted, because one row adds a Vancomycin result meanwhile. The
        // expected number is then 1 for every refusal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'OXA'"), {}), left);
        const QStringList told = qv::BoxHook::texts();
        if (said.isEmpty())
            return;
        // One sentence, after the question and the password.
        QCOMPARE(told.size(), 3);
        QVERIFY2(told.last().contains(said), qPrintable(told.last()));
    }

    // An emptied group's isolate goes at Save && Hold with its results only
    // as the grid read them: a result validated at another workstation since
    // refuses the save in the lock's sentence, the typing kept, and a second
    // Save too; one changed or added there is refused once, and the second
    // Save removes what is stored now knowingly.
    void anEmptiedIsolateGoesOnlyAsShown_data()
    {
        // The last column serves for isolates and sensitivities alike. It stays 1 only for the
        // validated result, as a second save does not get past a validation.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("leftAfterSecondSave");
        QTest::newRow("as read: the isolate and its results go") << QString() << QString() << 0;
        QTest::newRow("a result validated since: refused, a second Save too")
            << "UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Other' WHERE SampleID = 10000200"
            << "Sample 200 was validated at another workstation after you opened it" << 1;
        QTest::newRow("a result changed since: refused once")
            << "UPDATE Sensitivities SET RSI = 'S' WHERE SampleID = 10000200"
            << "changed at another workstation after you opened it" << 0;
        QTest::newRow("a result added since: refused once")
            << "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) "
               "VALUES (10000200, 2, 'VAN', 'Vancomycin', 'S')"
            << "changed at another workstation after you opened it" << 0;
    }
    // Saves twice with the group left empty. The first save must refuse whatever differs from what
    // the grid read and delete nothing; the second shows which refusals can be passed knowingly.
    void anEmptiedIsolateGoesOnlyAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        QFETCH(int, leftAfterSecondSave);
        addIsolate(Stored, 2, QStringLiteral("Staphylococcus aureus"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        c.cmbOrgGroup[2]->setEditText(QString());
        f->markResultsChanged();
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), meanwhile);
        // Counted after the other workstation's statement: 2 where a result was added and 1
        // otherwise. A refused save must leave all of these.
        const int stored = int(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}));
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        f->cmdSaveHold_Click();
        const int left = said.isEmpty() ? 0 : 1;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), left);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}), said.isEmpty() ? 0 : stored);
        if (said.isEmpty())
            return;
        QVERIFY2(qv::BoxHook::last().text.contains(said), qPrintable(qv::BoxHook::last().text));
        // The group stays empty on the screen after the refusal, so the wish to delete is still
        // there for the second save.
        QVERIFY(c.cmbOrgGroup[2]->currentText().isEmpty());

        f->markResultsChanged();
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        f->cmdSaveHold_Click();
        // "Action cancelled" is what the user is told after a No. Its absence shows that the
        // pushed Yes reached the deletion question and was not used up by another box.
        QVERIFY(!qv::BoxHook::texts().contains(QStringLiteral("Action cancelled")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), leftAfterSecondSave);
        // In the row with the added result the second save removes both results, the one read and
        // the one added since.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}), leftAfterSecondSave);
    }

    // Three tries on the same isolate: a No, a Yes with a wrong password, and a Yes with the right
    // one. Only the last deletes anything.
    void deleteButtonAsks()
    {
        addIsolate(Stored, 3, QStringLiteral("Staphylococcus epidermidis"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        // A No is followed by the "Action cancelled" message, which takes the OK pushed next.
        qv::BoxHook::push(qv::vbNo);
        qv::BoxHook::push(qv::vbOK);
        culture(*f).cmdDelete_Click(3);
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Action cancelled"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), 1);
        // Here the OK is for the message about the wrong password. The isolate has to survive this
        // try, or the last one would have nothing to delete.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("wrong");
        qv::BoxHook::push(qv::vbOK);
        culture(*f).cmdDelete_Click(3);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        culture(*f).cmdDelete_Click(3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), 0);
        // The sensitivities must go together with their isolate, so that no result is left without
        // one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}), 0);
    }

    // The E. coli O157 comment is appended once.
    void eColiCommentOnce()
    {
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QStringLiteral("Notify public health."));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        auto& c = culture(*f);
        // Enters the same organism and leaves the box twice; the second time the comment is
        // already in the text and must not be added again.
        for (int i = 0; i < 2; ++i) {
            c.cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli O157"));
            c.cmbOrgName_LostFocus(1);
        }
        QCOMPARE(f->txtMSC->toPlainText().count(QStringLiteral("Notify public health.")), 1);
        // Nothing has been saved by the test, so the stored comment found here was written when
        // the organism box was left.
        const auto obs = qv::Observations::Load(double(Stored), {QStringLiteral("MicroCS")});
        QVERIFY(obs.has_value());
    }

    // The patient's current antibiotics are picked and removed on the
    // demographics tab; the penicillin allergy is noted once.
    void currentAntibioticsAndAllergy()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        f->cmdABsInUse_Click();
        // Asks about visibility relative to the form, which does not depend on the form itself
        // being shown on a display.
        QVERIFY(f->cmbABsInUse->isVisibleTo(f.get()));
        QCOMPARE(f->cmbABsInUse->count(), 3);
        // Picks the same antibiotic twice. The list takes it both times, with no check for
        // duplicates, and the label repeats the name with a space after each.
        for (int i = 0; i < 2; ++i) {
            f->cmbABsInUse->setCurrentIndex(f->cmbABsInUse->findText(QStringLiteral("Gentamicin")));
            f->cmbABsInUse_Click();
        }
        QCOMPARE(f->lstABsInUse->count(), 2);
        QCOMPARE(f->lblABsInUse->text(), QStringLiteral("Gentamicin Gentamicin "));
        // Removes one entry by its index, so the other Gentamicin stays and the label is built
        // again from what is left.
        f->lstABsInUse_Click(0);
        QCOMPARE(f->lblABsInUse->text(), QStringLiteral("Gentamicin "));
        QVERIFY(f->cmdSaveInc->isEnabled());

        f->txtClinDetails->setText(QStringLiteral("Cellulitis;"));
        // Three clicks tick, clear and tick the box again. The note must be in the text once at
        // the end, after the details already there.
        f->chkPenicillin->click();
        f->chkPenicillin->click();
        f->chkPenicillin->click();
        QCOMPARE(f->txtClinDetails->text(), QStringLiteral("Cellulitis; Allergic to Penicillin;"));
    }

    // Identification tab: cycled boxes by click, and a blank row deleted.
    void identificationTab()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->SSTab1->setCurrentIndex(qv::micro::TabIdentification);
        auto* s = dynamic_cast<qv::IdentificationSection*>(f->section(qv::micro::TabIdentification));
        // The events are sent to the widgets themselves instead of calling handlers, because it is
        // the boxes' own mouse and key handling that is being checked.
        QTest::mouseClick(s->txtZN[1], Qt::LeftButton);
        QCOMPARE(s->txtZN[1]->text(), QStringLiteral("No acid fast bacilli seen"));
        QTest::mouseClick(s->txtCoagulase[2], Qt::LeftButton);
        QTest::mouseClick(s->txtCoagulase[2], Qt::LeftButton);
        // The first click leaves a different value, so the two clicks above show that the box
        // steps on and does not just fill in one text.
        QCOMPARE(s->txtCoagulase[2]->text(), QStringLiteral("Negative"));
        // A key steps the ZN box instead of typing; the coagulase box ignores it.
        QTest::keyClick(s->txtZN[1], Qt::Key_A);
        QCOMPARE(s->txtZN[1]->text(), QStringLiteral("Acid fast bacilli seen"));
        QTest::keyClick(s->txtZN[1], Qt::Key_A);
        // The ZN box has gone through its whole round: blank, "No acid fast bacilli seen", "Acid
        // fast bacilli seen" and blank again.
        QVERIFY(s->txtZN[1]->text().isEmpty());
        // Gives the ZN box a value again, as a blank one would leave isolate 1 without a row in
        // the save below.
        QTest::mouseClick(s->txtZN[1], Qt::LeftButton);
        QTest::keyClick(s->txtCoagulase[2], Qt::Key_A);
        QCOMPARE(s->txtCoagulase[2]->text(), QStringLiteral("Negative"));
        QVERIFY(f->cmdSaveMicro->isEnabled());
        f->cmdSaveHold_Click();
        // One row for isolate 1 from the ZN box and one for isolate 2 from the coagulase box.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineIdent WHERE SampleID = ?"), {Stored}), 2);
        // Spaces count as blank. As the ZN box was the only one filled for isolate 1, its row is
        // deleted at the next save and that of isolate 2 stays.
        s->txtZN[1]->setText(QStringLiteral("  "));
        f->cmdSaveHold_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineIdent WHERE SampleID = ?"), {Stored}), 1);
        loadSample(*f, QStringLiteral("200"));
        QCOMPARE(s->txtCoagulase[2]->text(), QStringLiteral("Negative"));
    }

    // A report mark set by hand is recorded at once and the grid shows it
    // only once stored: when the record cannot be written (its table taken
    // away) or the culture was validated at another workstation since it was
    // shown, the user is told once and the row keeps the mark it had.
    void aReportMarkNotRecordedIsNotShown_data()
    {
        // "action" picks the click made in the switch of the test body, "at" is the index in
        // abRows of the row looked at, "shown" the mark it must keep, and "recorded" the number of
        // ForcedABReport rows with Report = 1 at the end.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("recorded");
        const QString away = QStringLiteral("away");
        const QString validated = QStringLiteral(
            "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000200, 'D', 1, 'Other')");
        const auto notDone = [](const char* caption) {
            return QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(QLatin1String(caption));
        };
        QTest::newRow("a tick set by hand") << 0 << away << 0 << int(ReportMark::None) << notDone("Report Oxacillin") << 0;
        // One record is expected because the tick made beforehand was stored while the table was
        // still there. The failed cross must not change it.
        QTest::newRow("a cross set by hand")
            << 1 << away << 0 << int(ReportMark::Tick) << notDone("Do not report Oxacillin") << 1;
        QTest::newRow("an excluded antibiotic after its Yes")
            << 2 << away << 1 << int(ReportMark::Cross) << notDone("Report Gentamicin") << 0;
        QTest::newRow("an excluded antibiotic stepped to its reported result, after its Yes")
            << 3 << away << 1 << int(ReportMark::Cross) << notDone("Report Gentamicin") << 0;
        QTest::newRow("Report All's excluded antibiotic after its Yes")
            << 4 << away << 1 << int(ReportMark::Cross) << notDone("Report All") << 0;
        QTest::newRow("Set All Resistant's excluded antibiotic after its Yes")
            << 5 << away << 1 << int(ReportMark::Cross) << notDone("Set All Resistant") << 0;
        // Here the table stays in place and it is the validation that refuses the mark, so the
        // user is given a different sentence.
        QTest::newRow("a tick over a culture validated elsewhere")
            << 0 << validated << 0 << int(ReportMark::None) << "Sample 200 was validated at another workstation" << 0;
    }
    // Brings the row to its starting mark with everything working, then takes the table away or
    // validates the culture, makes one click and puts the table back before counting. Grid and
    // table must both be as they were before the click.
    void aReportMarkNotRecordedIsNotShown()
    {
        QFETCH(int, action);
        QFETCH(QString, meanwhile);
        QFETCH(int, at);
        QFETCH(int, shown);
        QFETCH(QString, told);
        QFETCH(int, recorded);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET AllowIfChild = 0 WHERE Code = 'GEN'"));
        // Only action 3 needs the rule. With it in force for the others, stepping a result to "R"
        // while preparing them could already set a mark or ask.
        if (action == 3)
            db::exec(qvtest::conn(), QStringLiteral("UPDATE ABDefinitions SET AutoReport = 1, AutoReportIf = 'R'"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("200"));
        f->txtDoB->setText(QStringLiteral("01/01/%1").arg(QDate::currentDate().year() - 3));
        auto& c = culture(*f);
        chooseGroup(*f, 1, QStringLiteral("Staphylococci"));
        if (action == 1)
            c.grdAB[1]->clickCell(1, 2); // ticked and recorded
        if (action == 3)
            for (int i = 0; i < 4; ++i) // R, S, I, blank: undecided again
                c.grdAB[1]->clickCell(2, 1);
        if (action >= 4) {
            c.grdAB[1]->clickCell(1, 1); // results for "Report All"
            c.grdAB[1]->clickCell(2, 1);
        }
        // Oxacillin starts undecided unless action 1 has ticked it. Gentamicin, excluded for a
        // child, starts crossed, and only the full round of action 3 makes it undecided.
        const ReportMark before = action == 1 ? ReportMark::Tick
                                  : action == 3 || action == 0 ? ReportMark::None
                                                               : ReportMark::Cross;
        QCOMPARE(c.abRows(1)[at].report, before);
        // Clears what the preparation may have raised, so the count of messages below covers the
        // one click under test.
        qv::BoxHook::reset();
        const bool takenAway = meanwhile == QLatin1String("away");
        // Renaming the table makes each write to it fail while its rows are kept, so the earlier
        // tick of action 1 can still be counted afterwards.
        db::exec(qvtest::conn(), takenAway ? QStringLiteral("ALTER TABLE ForcedABReport RENAME TO ForcedABReportAway")
                                           : meanwhile);
        qv::BoxHook::push(qv::vbYes); // the exclusion's question, where asked
        switch (action) {
        case 0:
        case 1: c.grdAB[1]->clickCell(1, 2); break;
        case 2: c.grdAB[1]->clickCell(2, 2); break;
        case 3: c.grdAB[1]->clickCell(2, 1); break;
        case 4: c.cmdReportAll[1]->click(); break;
        default: c.lblSetAllR[1]->click(); break;
        }
        // The name has to be restored before the counts at the end, which read this very table,
        // and before the next row's set-up.
        if (takenAway)
            db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ForcedABReportAway RENAME TO ForcedABReport"));
        // Counts the boxes that contain the sentence. Exactly one is required: none would leave
        // the user unaware, and two would mean that the failure is reported at two levels.
        int saying = 0;
        for (const QString& t : qv::BoxHook::texts())
            saying += t.contains(told) ? 1 : 0;
        QVERIFY2(saying == 1, qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        // For action 3 this is a cross although the row was undecided: the result did move to "R",
        // and a row that is excluded and not reported there is shown crossed.
        QCOMPARE(int(c.abRows(1)[at].report), shown);
        QCOMPARE(c.grdAB[1]->cellPicture(at + 1, 2), shown == int(ReportMark::Tick)    ? qv::GridPicture::SquareTick
                                                     : shown == int(ReportMark::Cross) ? qv::GridPicture::SquareCross
                                                                                        : qv::GridPicture::None);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE SampleID = ? AND Report = 1"), {Stored}),
                 recorded);
        // No cross may be recorded either, neither by the failed click of action 1 nor in place of
        // a tick that could not be stored.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE SampleID = ? AND Report = 0"), {Stored}),
                 0);
    }
};

QV_TEST(TestCultureTab)

} // namespace tst_culturetabFile

#include "tst_culturetab.moc"
