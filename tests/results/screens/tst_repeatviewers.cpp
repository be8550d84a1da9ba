// The repeat viewers and the toxicology entry, offscreen, opened from the
// entry screen: listing, highlighting, copying, deleting; toxicology saves.
#include "EntryFixture.h"
#include "ResultFixtures.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/frmEditAll.h"
#include "results/screens/frmViewRepeats.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_repeatviewers {
// Opens the entry screen the way a user reaches a tab: shown, activated, sample number entered,
// then the tab chosen. The caller owns the screen and must keep it alive while a viewer is open,
// since the viewer hooks take it by reference.
std::unique_ptr<frmEditAll> openOn(const QString& sample, int tab)
{
    auto f = std::make_unique<frmEditAll>();
    f->show();
    f->activate();
    f->txtSampleID->setText(sample);
    // Focus never moves here, so the handler for leaving the box is called directly to load the
    // sample. It comes before the tab is chosen, so the tab is opened with that sample already
    // entered.
    f->txtSampleID_LostFocus();
    f->ssTabAll->setCurrentIndex(tab);
    return f;
}

// Defines one test in a chemistry table. The first two numbers are the age band in days; 43830
// days is about 120 years, so one band covers any patient. The sample type defaults to S, the type
// that init() lists as Serum.
void chemTest(const QString& table, const QString& code, const QString& category = {},
              const QString& sampleType = QStringLiteral("S"))
{
    fx::definition(table, code, {0, 43830, 0, 1000, 0, 1000}, category, sampleType);
    // Matches on Code alone, so it sets every band of that code stored by now. A band added
    // afterwards through fx::definition is not touched by it.
    db::exec(0, QStringLiteral("UPDATE %1 SET Hospital = 'Pellbrook' WHERE Code = ?").arg(table), {code});
}

// Reads one column from top to bottom, starting below the fixed heading rows. The order is the
// grid's own, and a grid with headings only gives an empty list.
QStringList column(qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}

// Turns a test's place in column 0 into a grid row: with one fixed row, the second test listed has
// index 1 and so row 2. A name that is not listed has index -1 and would give the last heading
// row, so ask only for tests expected in the grid.
int rowOf(qv::FlexGrid* g, const QString& test)
{
    return int(tst_repeatviewers::column(g, 0).indexOf(test)) + g->fixedRows();
}
} // namespace tst_repeatviewers

// Flattens a query's result to one string for each row, cells joined by a bar, as in "FT4|15|0",
// so a whole table can be compared in one step. The order is the query's, so a query that may
// return several rows needs an ORDER BY.
QStringList rows(const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const db::Row& r : db::rows(0, sql, params)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells.append(r[i].toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace

// Each test queues an action with BoxHook and then calls a screen hook, which opens the dialog;
// the action runs against that open dialog. A failed QVERIFY or QCOMPARE inside the action leaves
// only the action, not the test, so what matters most is copied to locals and checked after the
// hook returns.
class TestRepeatViewers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        // Switches on the three departments whose tabs these tests open.
        for (auto* o : {&qv::DEPTBIO, &qv::DEPTEND, &qv::DEPTCOAG})
            o->setAll(true);
        // The list entry for sample type S, the type chemTest gives by default.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum"}, {"ListOrder", 1}, {"InUse", 1}});
        // The category named by the endocrinology tests when they define TSH and FT4.
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Default"}, {"ListOrder", 1}});
        // Sets the viewRepeats and toxicology hooks that the tests call; cleanup() clears them, so
        // this is needed before each test.
        qv::RegisterRepeatScreens();
    }

    // The hooks and the box queue are static and would outlast the test, so they are cleared
    // first. The comparison comes last because a failing QCOMPARE returns at once and would skip
    // anything after it. An error logged during a test fails it even when its own checks passed.
    void cleanup()
    {
        qv::ChemistrySideScreens::viewRepeats = nullptr;
        qv::ChemistrySideScreens::toxicology = nullptr;
        qv::BoxHook::reset();
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
    }

    // Three repeats stand for three cases: NA has a validated main result, K an unvalidated but
    // printed one, and CL has no main result at all.
    void biochemistryViewer()
    {
        for (const char* code : {"NA", "K", "CL"})
            tst_repeatviewers::chemTest(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code));
        addSample(400, QStringLiteral("Repeat Patient"));
        fx::result(QStringLiteral("BioResults"), 400, QStringLiteral("NA"), QStringLiteral("140"));
        fx::result(QStringLiteral("BioResults"), 400, QStringLiteral("K"), QStringLiteral("4.0"));
        // NA must refuse the highlight because it is validated; K is marked printed so that the
        // copy can be seen to clear the mark.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1 WHERE Code = 'NA'"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Printed = 1 WHERE Code = 'K'"));
        fx::result(QStringLiteral("BioRepeats"), 400, QStringLiteral("NA"), QStringLiteral("141"));
        fx::result(QStringLiteral("BioRepeats"), 400, QStringLiteral("K"), QStringLiteral("4.4"));
        fx::result(QStringLiteral("BioRepeats"), 400, QStringLiteral("CL"), QStringLiteral("99"));
        auto f = tst_repeatviewers::openOn(QStringLiteral("400"), qv::TabBiochemistry);

        QStringList listed, after;
        // The flags start at the opposite of what is expected, so an action that never ran fails
        // the checks below and cannot pass by default.
        bool copyShownForValid = true, copyShown = false, copyEnabledAfter = true;
        qv::BoxHook::pushAction([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Quorvane - Biochemistry Repeats"));
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("g"));
            auto* copy = d.findChild<QPushButton*>(QStringLiteral("cmdCopy"));
            listed = tst_repeatviewers::column(g, 0);
            // The grid shows a test by its name from the definition, here the code with an "s"
            // added, so NA is looked up as NAs.
            g->clickCell(tst_repeatviewers::rowOf(g, QStringLiteral("NAs")), 0);
            copyShownForValid = copy->isVisible();
            // A highlighted row has a background colour set; an invalid colour means the click on
            // the validated test was ignored.
            QVERIFY(!g->cellBackColor(tst_repeatviewers::rowOf(g, QStringLiteral("NAs")), 0).isValid());
            // Clicked in column 1, to show that the highlight does not depend on hitting the name.
            g->clickCell(tst_repeatviewers::rowOf(g, QStringLiteral("Ks")), 1);
            copyShown = copy->isVisible();
            copy->click();
            // Read again after the copy: the copied repeat has left the grid, and with nothing
            // highlighted Copy is disabled.
            after = tst_repeatviewers::column(g, 0);
            copyEnabledAfter = copy->isEnabled();
        });
        qv::ChemistrySideScreens::viewRepeats(*f, QStringLiteral("Bio"));
        // Sorted because the test does not depend on the grid's order. CL is absent: on this tab a
        // repeat with no main result is not listed.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("Ks"), QStringLiteral("NAs")}));
        QVERIFY(!copyShownForValid);
        QVERIFY(copyShown);
        QCOMPARE(after, QStringList{QStringLiteral("NAs")});
        QVERIFY(!copyEnabledAfter);
        const db::Row k = db::rows(0, QStringLiteral("SELECT * FROM BioResults WHERE Code = 'K'")).value(0);
        QCOMPARE(k["Result"].toString(), QStringLiteral("4.4"));
        // The copied value is a new, unchecked result, so it is unvalidated and its Printed mark,
        // set to 1 above, is back to 0.
        QCOMPARE(k["Valid"].toInt(), 0);
        QCOMPARE(k["Printed"].toInt(), 0);
        // Compared with the program's own clock and not the system's, since that is the clock the
        // copy is expected to date from.
        QCOMPARE(k["RunDate"].toDateTime().date(), qv::Clock::now().date());
        // Only K's repeat is used up. NA was never copied, and CL stays stored although the viewer
        // did not list it.
        QCOMPARE(rows(QStringLiteral("SELECT Code FROM BioRepeats ORDER BY Code")),
                 (QStringList{QStringLiteral("CL"), QStringLiteral("NA")}));
    }

    // TSH has a validated main result and cannot be highlighted. FT4 has a repeat and no main
    // result; unlike biochemistry, this viewer lists it, and copying it creates the result.
    void endocrinologyRefusesAValidatedMainResult()
    {
        tst_repeatviewers::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), QStringLiteral("Default"));
        tst_repeatviewers::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("FT4"), QStringLiteral("Default"));
        addSample(410, QStringLiteral("Repeat Patient"));
        fx::result(QStringLiteral("EndResults"), 410, QStringLiteral("TSH"), QStringLiteral("2.0"));
        // Needs no WHERE: TSH is the one endocrinology result stored at this point.
        db::exec(0, QStringLiteral("UPDATE EndResults SET Valid = 1"));
        fx::result(QStringLiteral("EndRepeats"), 410, QStringLiteral("TSH"), QStringLiteral("2.2"));
        fx::result(QStringLiteral("EndRepeats"), 410, QStringLiteral("FT4"), QStringLiteral("15"));
        auto f = tst_repeatviewers::openOn(QStringLiteral("410"), qv::TabEndocrinology);
        bool closed = false;
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("g"));
            auto* copy = d.findChild<QPushButton*>(QStringLiteral("cmdCopy"));
            g->clickCell(tst_repeatviewers::rowOf(g, QStringLiteral("TSHs")), 0);
            QVERIFY(!copy->isVisible());
            g->clickCell(tst_repeatviewers::rowOf(g, QStringLiteral("FT4s")), 0);
            QVERIFY(copy->isVisible());
            copy->click();
            // A successful copy closes the viewer by itself, even though the TSH repeat is still
            // waiting.
            closed = !d.isVisible();
        });
        qv::ChemistrySideScreens::viewRepeats(*f, QStringLiteral("End"));
        QVERIFY(closed);
        // FT4 arrives as a new row with its repeat's value 15, unvalidated; TSH keeps 2.0 and not
        // the repeat's 2.2.
        QCOMPARE(rows(QStringLiteral("SELECT Code, Result, Valid FROM EndResults ORDER BY Code")),
                 (QStringList{QStringLiteral("FT4|15|0"), QStringLiteral("TSH|2.0|1")}));
        QCOMPARE(rows(QStringLiteral("SELECT Code FROM EndRepeats")), QStringList{QStringLiteral("TSH")});
    }

    // A main result validated at another workstation after its repeat was
    // highlighted: Copy is refused in the lock's words, nothing is copied,
    // the viewer stays open and that repeat loses its highlight.
    void aCopyOverAResultValidatedMeanwhileIsRefused()
    {
        tst_repeatviewers::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), QStringLiteral("Default"));
        tst_repeatviewers::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("FT4"), QStringLiteral("Default"));
        addSample(415, QStringLiteral("Repeat Patient"));
        fx::result(QStringLiteral("EndResults"), 415, QStringLiteral("TSH"), QStringLiteral("2.0"));
        fx::result(QStringLiteral("EndResults"), 415, QStringLiteral("FT4"), QStringLiteral("14"));
        fx::result(QStringLiteral("EndRepeats"), 415, QStringLiteral("TSH"), QStringLiteral("2.2"));
        fx::result(QStringLiteral("EndRepeats"), 415, QStringLiteral("FT4"), QStringLiteral("15"));
        auto f = tst_repeatviewers::openOn(QStringLiteral("415"), qv::TabEndocrinology);
        bool open = false, tshRed = true, ft4Red = false, copyShown = false;
        qv::BoxHook::setRecording(true);
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("g"));
            auto* copy = d.findChild<QPushButton*>(QStringLiteral("cmdCopy"));
            // Both row numbers are taken once and used again after the click; they still hold
            // because a refused copy removes no row.
            const int tsh = tst_repeatviewers::rowOf(g, QStringLiteral("TSHs"));
            const int ft4 = tst_repeatviewers::rowOf(g, QStringLiteral("FT4s"));
            g->clickCell(tsh, 0);
            // The second click adds to the highlight and does not replace it, so Copy is asked to
            // take both repeats.
            g->clickCell(ft4, 0);
            // A second connection plays the other workstation. The change goes straight to the
            // table, so the open viewer still shows TSH as free to copy.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, QStringLiteral("UPDATE EndResults SET Valid = 1 WHERE Code = 'TSH'"));
            // The answer to the refusal message has to be queued before the click, because the
            // message opens inside it.
            qv::BoxHook::push(qv::vbOK);
            copy->click();
            open = d.isVisible();
            tshRed = g->cellBackColor(tsh, 0).isValid();
            ft4Red = g->cellBackColor(ft4, 0).isValid();
            copyShown = copy->isVisible();
            // Closed only after the four states are read, as closing would make every isVisible()
            // false.
            d.reject();
        });
        qv::ChemistrySideScreens::viewRepeats(*f, QStringLiteral("End"));
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral(
            "Sample 415 was validated at another workstation after you opened it. Nothing was saved; your entries are "
            "still on the screen.")));
        QVERIFY(open);
        QVERIFY(!tshRed);
        QVERIFY(ft4Red && copyShown);
        // The copy is all or nothing: FT4 was never validated, yet it stays at 14 because TSH in
        // the same copy was refused. The 1 on TSH comes from the other connection.
        QCOMPARE(rows(QStringLiteral("SELECT Code, Result, Valid FROM EndResults ORDER BY Code")),
                 (QStringList{QStringLiteral("FT4|14|0"), QStringLiteral("TSH|2.0|1")}));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndRepeats")), 2);
    }

    // Two repeats of one test, first kept by answering No and then deleted by answering Yes. The
    // order matters: the second round needs the two rows that No leaves in place.
    void coagulationDeleteAllAsks()
    {
        db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                   {{"Code", "2"}, {"TestName", "PT"}, {"InUse", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830}});
        addSample(420, QStringLiteral("Repeat Patient"));
        for (const char* r : {"12.0", "12.5"})
            db::insert(qvtest::conn(), QStringLiteral("CoagRepeats"),
                       {{"SampleID", 420}, {"Code", "2"}, {"Result", r}, {"Units", "secs"}});
        auto f = tst_repeatviewers::openOn(QStringLiteral("420"), qv::TabCoagulation);
        for (long answer : {qv::vbNo, qv::vbYes}) {
            QStringList listed;
            bool open = false;
            // Clears the first round's recorded question, so the check below proves that the
            // second round asked it again.
            qv::BoxHook::reset();
            qv::BoxHook::pushAction([&](QDialog& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Quorvane - Coagulation Repeats"));
                // In this grid column 1 holds the result, which tells apart two repeats of the
                // same code.
                listed = tst_repeatviewers::column(d.findChild<qv::FlexGrid*>(QStringLiteral("grdRep")), 1);
                qv::BoxHook::push(answer);
                d.findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
                open = d.isVisible();
            });
            qv::ChemistrySideScreens::viewRepeats(*f, QStringLiteral("Coag"));
            QCOMPARE(listed, (QStringList{QStringLiteral("12.0"), QStringLiteral("12.5")}));
            QVERIFY(qv::BoxHook::texts().contains(
                QStringLiteral("DELETE All Repeats?\nYou will not be able to undo this process!\nContinue?")));
            // No leaves the viewer open with both repeats stored; Yes deletes them and closes it.
            QCOMPARE(open, answer == qv::vbNo);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagRepeats")), answer == qv::vbNo ? 2 : 0);
        }
    }

    void toxicologySaves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("onTab");     // a toxicology test already on the biochemistry grid
        QTest::addColumn<bool>("meanwhile"); // stored at another workstation after the screen was filled
        QTest::addColumn<qint64>("stored");  // the sample stored under, 0 for none
        QTest::newRow("no clicks: negative for every test") << "430" << false << false << qint64(430);
        QTest::newRow("leading zeros") << "00431" << false << false << qint64(431);
        QTest::newRow("test already on the tab") << "432" << true << false << qint64(0);
        QTest::newRow("test stored meanwhile: nothing doubled") << "433" << false << true << qint64(0);
        // "0" is refused by the box; the sample on show (the last used, 1) takes the save.
        QTest::newRow("a number not loaded: the sample on show") << "0" << false << false << qint64(1);
    }

    // Saves the toxicology entry without touching a result and checks where the rows land, or that
    // nothing is added when one of the tests already has a result.
    void toxicologySaves()
    {
        QFETCH(QString, typed);
        QFETCH(bool, onTab);
        QFETCH(bool, meanwhile);
        QFETCH(qint64, stored);
        for (const char* code : {"AMP", "COC"})
            tst_repeatviewers::chemTest(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code), QString(), QStringLiteral("T"));
        // A second age band of one test.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("AMP"), {43831, 50000, 0, 1, 0, 1}, QString(),
                       QStringLiteral("T"));
        // "00431" gives 431. "0" gives 0, so no sample or request is created for it.
        const qint64 n = typed.toLongLong();
        if (n > 0) {
            addSample(n, QStringLiteral("Tox Patient"));
            // A waiting request for AMP: a save must remove it, a refused save must leave it.
            db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", n}, {"Code", "AMP"}});
            if (onTab)
                fx::result(QStringLiteral("BioResults"), n, QStringLiteral("COC"), QStringLiteral("Negative"), QStringLiteral("T"));
        }
        auto f = tst_repeatviewers::openOn(typed, qv::TabBiochemistry);
        // The raw text is put back after loading, so the entry opens on "00431" or "0" exactly as
        // typed, whatever the load left in the box.
        f->txtSampleID->setText(typed);
        QStringList listed;
        bool open = false;
        qv::BoxHook::pushAction([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Quorvane --- Toxicology Results"));
            // AMP has two age bands but must be listed once, so two tests give two rows.
            listed = tst_repeatviewers::column(d.findChild<qv::FlexGrid*>(QStringLiteral("g")), 1);
            // Stored after the list was filled, so only a check made at the moment of saving can
            // find it.
            if (meanwhile)
                fx::result(QStringLiteral("BioResults"), n, QStringLiteral("COC"), QStringLiteral("Negative"), QStringLiteral("T"));
            if (onTab || meanwhile)
                qv::BoxHook::push(qv::vbOK);
            d.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
            open = d.isVisible();
        });
        qv::ChemistrySideScreens::toxicology(*f);
        QCOMPARE(listed, (QStringList{QStringLiteral("AMPs"), QStringLiteral("COCs")}));
        // The entry closes after a save and stays open after a refusal.
        QCOMPARE(open, stored == 0);
        const int before = onTab || meanwhile ? 1 : 0;
        // Only COC is a duplicate, yet AMP is not stored either: the count stays at the one COC
        // row and the request remains.
        if (stored == 0) {
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), before);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests")), 1);
            if (onTab || meanwhile)
                QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("Test already Exists. Please delete before adding!")));
            return;
        }
        QCOMPARE(rows(QStringLiteral("SELECT SampleID, Code, Result, SampleType FROM BioResults ORDER BY Code")),
                 (QStringList{QStringLiteral("%1|AMP|Negative|T").arg(stored), QStringLiteral("%1|COC|Negative|T").arg(stored)}));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests")), 0);
        // The box ends up with the plain number stored under: "00431" becomes 431, and "0" becomes
        // 1.
        QCOMPARE(f->txtSampleID->text(), QString::number(stored));
    }

    // With one test defined, row 1 is its row below the heading. A result starts as Negative in
    // column 3, and a click on that cell is what makes it Positive.
    void toxicologyClickMarksPositive()
    {
        tst_repeatviewers::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("AMP"), QString(), QStringLiteral("T"));
        addSample(440, QStringLiteral("Tox Patient"));
        auto f = tst_repeatviewers::openOn(QStringLiteral("440"), qv::TabBiochemistry);
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto* g = d.findChild<qv::FlexGrid*>(QStringLiteral("g"));
            g->clickCell(1, 1); // not the result column: nothing
            QCOMPARE(g->textMatrix(1, 3), QStringLiteral("Negative"));
            g->clickCell(1, 3);
            d.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        });
        qv::ChemistrySideScreens::toxicology(*f);
        QCOMPARE(rows(QStringLiteral("SELECT Result FROM BioResults")), QStringList{QStringLiteral("Positive")});
    }
};

QV_TEST(TestRepeatViewers)
#include "tst_repeatviewers.moc"
