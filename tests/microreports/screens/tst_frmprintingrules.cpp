// The print formatting rules screen as the laboratory works it: the checks of
// Add Rule, the grid as the working copy across types, and Save storing every
// rule by its name, all or nothing.
#include "MicroReportFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "microreports/screens/frmPrintingRules.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace microreporttest;

namespace {

namespace tst_frmprintingrules {

// The screen a test works on, shown and activated as in use. Rules must be stored before this call
// to be in the grid at the start. The caller owns the screen, so it goes away at the end of the
// test, or sooner when the pointer does.
std::unique_ptr<qv::frmPrintingRules> open()
{
    auto f = std::make_unique<qv::frmPrintingRules>();
    f->show();
    f->activate();
    return f;
}

// Puts a rule straight into the table, past the checks of the screen. The formats are given as 0
// or 1, which the grid shows as False or True.
void storeRule(const QString& name, const QString& criteria, const QString& type, int bold, int italic, int underline)
{
    db::exec(0, "INSERT INTO PrintingRules (TestName, Criteria, Type, Bold, Italic, Underline) VALUES (?, ?, ?, ?, ?, ?)",
             {name, criteria, type, bold, italic, underline});
}

// Sets all five inputs on each call, so a tick left by an earlier rule can't slip into this one,
// then presses Add Rule. The name goes in as typed text, so it need not be in the list. Nothing is
// returned: a test reads a refusal from BoxHook and an added rule from the grid.
void addRule(qv::frmPrintingRules& f, const QString& name, const QString& criteria, bool bold, bool italic = false,
             bool underline = false)
{
    f.cmbTestName->setEditText(name);
    f.txtCriteria->setText(criteria);
    f.chkBold->setChecked(bold);
    f.chkItalic->setChecked(italic);
    f.chkUnderline->setChecked(underline);
    f.cmdAddRule->click();
}

void chooseType(qv::frmPrintingRules& f, int index)
{
    // Qt sends activated only for a choice made by the user, so setting the index alone would not
    // act as one; the signal is sent by hand after the index is in place. Index 0 is Organisms, 1
    // is Generic Results.
    f.cmbType->setCurrentIndex(index);
    emit f.cmbType->activated(index);
}

// Name|Criteria|Bold|Italic|Underline|Type of every grid row.
QStringList gridRows(const qv::FlexGrid* g)
{
    QStringList out;
    // Row 0 is the heading, so a grid without rules gives an empty list.
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << g->textMatrix(r, c);
        out << cells.join('|');
    }
    return out;
}

// Every stored rule, Counter included, by name.
QStringList stored()
{
    // Sorted by name, so tests can pick a rule with first() or last(). A test that can't know the
    // Counter drops it with section('|', 1); one that keeps it can tell a row updated in place
    // from one deleted and inserted anew. A null format comes out as empty text, not as 0.
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Counter, TestName, Criteria, Type, Bold, Italic, Underline FROM "
                                        "PrintingRules ORDER BY TestName"))
        out << QStringList{r["Counter"].toString(), r["TestName"].toString(), r["Criteria"].toString(),
                           r["Type"].toString(), r["Bold"].toString(), r["Italic"].toString(), r["Underline"].toString()}
                   .join('|');
    return out;
}

} // namespace tst_frmprintingrules

} // namespace

using namespace tst_frmprintingrules;

// Each test stores its rules, opens the screen, works its controls through the helpers above and
// compares the grid, the boxes shown and the table. A test with a _data function runs once for
// each row there, and init() runs before each of those runs.
class TestFrmPrintingRules : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::BoxHook::reset();
        // Inserted out of alphabetical order, so the sorted names expected of the list can't come
        // from the order of insertion.
        for (const char* name : {"Staph aureus", "E. coli", "Candida"})
            db::exec(0, "INSERT INTO Organisms (Name) VALUES (?)", {QString::fromLatin1(name)});
    }

    void opensOnOrganismsWithTheirNamesAndRules()
    {
        // One rule of each type: only the one of the type on show, Organisms, may reach the grid.
        storeRule("E. coli", "coli", "Organisms", 0, 1, 0);
        storeRule("MRSA", "screen", "Generic Results", 1, 0, 0);
        auto f = open();
        QCOMPARE(f->windowTitle(), QString("Quorvane --- Print Formatting"));
        QCOMPARE(f->cmbType->currentText(), QString("Organisms"));
        QStringList names;
        for (int i = 0; i < f->cmbTestName->count(); ++i)
            names << f->cmbTestName->itemText(i);
        QCOMPARE(names, (QStringList{"Candida", "E. coli", "Staph aureus"}));
        QCOMPARE(gridRows(f->g), QStringList{"E. coli|coli|False|True|False|Organisms"});
        // The Type column has no width, so the user doesn't see it, yet its text is there for each
        // row.
        QCOMPARE(f->g->colWidth(5), 0);
    }

    // Each row fails one check and passes the others, so the message expected can come from that
    // check alone.
    void addRuleRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "coli" << true << "Please select test name";
        QTest::newRow("no criteria") << "Candida" << "" << true << "Please enter criteria";
        QTest::newRow("no format ticked") << "Candida" << "albicans" << false
                                          << "Please select atleast one formatting option";
        // The criteria differ from the stored "coli": the name alone makes a rule a duplicate.
        QTest::newRow("a name already in the grid") << "E. coli" << "other" << true << "Rule already exists";
        // This rule is stored under Generic Results while the screen shows Organisms, so looking
        // through the grid would not find it.
        QTest::newRow("a stored rule of the other type, not on show") << "Salmonella" << "typhi" << true
                                                                       << "Rule already exists";
    }
    void addRuleRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, criteria);
        QFETCH(bool, bold);
        QFETCH(QString, message);
        storeRule("E. coli", "coli", "Organisms", 1, 0, 0);
        storeRule("Salmonella", "enterica", "Generic Results", 1, 0, 0);
        auto f = open();
        addRule(*f, name, criteria, bold);
        QCOMPARE(qv::BoxHook::last().text, message);
        QCOMPARE(qv::BoxHook::last().caption, QString("Quorvane"));
        // The heading and the stored E. coli: a refused rule adds no row.
        QCOMPARE(f->g->rows(), 2);
    }

    // Rules added and not saved are asked about at Exit; saved ones are not.
    void addedRulesAreAskedAboutAtExit_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unsaved, No keeps the screen") << false << qv::vbNo << false;
        QTest::newRow("unsaved, Yes closes") << false << qv::vbYes << true;
        // An answer of 0 stands for none: nothing is queued, as no question is expected.
        QTest::newRow("saved, no question") << true << 0L << true;
    }
    void addedRulesAreAskedAboutAtExit()
    {
        QFETCH(bool, save);
        QFETCH(long, answer);
        QFETCH(bool, closed);
        auto f = open();
        addRule(*f, "Salmonella", "typhi", true);
        if (save)
            f->cmdSave->click();
        // Clears what Add Rule and Save may have shown, so the texts compared below come from
        // unload() alone.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // The answer must be waiting before unload(), which asks its question during the call.
        if (answer != 0)
            qv::BoxHook::push(answer);
        QCOMPARE(f->unload(), closed);
        QCOMPARE(qv::BoxHook::texts(), save ? QStringList() : QStringList{"Cancel without Saving?"});
    }

    // Add Rule compares names by case, so "E. COLI" passes beside "E. coli" and the grid holds
    // both. Saving matches names without regard to case, so the two end as one stored row with the
    // criteria of the rule added.
    void aNameDifferingOnlyInCaseIsAddedAndStoredOverTheOther()
    {
        storeRule("E. coli", "coli", "Organisms", 1, 0, 0);
        auto f = open();
        addRule(*f, "E. COLI", "COLI", false, false, true);
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QCOMPARE(gridRows(f->g), (QStringList{"E. coli|coli|True|False|False|Organisms",
                                              "E. COLI|COLI|False|False|True|Organisms"}));
        f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintingRules").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Criteria FROM PrintingRules").toString(), QString("COLI"));
    }

    void aQuoteInTheCriteriaIsStoredAsTyped()
    {
        auto f = open();
        addRule(*f, "Candida", "O'Brien's; DROP TABLE Organisms --", true, true, false);
        f->cmdSave->click();
        // The count comes first because first() may not be called on an empty list.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().section('|', 1),
                 QString("Candida|O'Brien's; DROP TABLE Organisms --|Organisms|1|1|0"));
        // A second screen reads the rule back from the table, so the text is checked on the way in
        // and on the way out.
        auto again = open();
        QCOMPARE(gridRows(again->g), QStringList{"Candida|O'Brien's; DROP TABLE Organisms --|True|True|False|Organisms"});
    }

    // Rules of each type chosen join the grid; choosing one twice shows its
    // rules twice, and saving stores each once.
    void typesAddToTheGridAndSavingTwiceChangesNothing()
    {
        storeRule("E. coli", "coli", "Organisms", 1, 0, 0);
        storeRule("MRSA", "screen", "Generic Results", 0, 0, 1);
        auto f = open();
        chooseType(*f, 1);
        // Generic Results offers no names to pick, so the name of the next rule can only be typed.
        QCOMPARE(f->cmbTestName->count(), 0);
        addRule(*f, "VRE", "vanA", true);
        // Choosing Organisms again appends its stored rule below VRE, which stays though not yet
        // saved. The grid then has four rows for three names.
        chooseType(*f, 0);
        QCOMPARE(gridRows(f->g), (QStringList{"E. coli|coli|True|False|False|Organisms",
                                              "MRSA|screen|False|False|True|Generic Results",
                                              "VRE|vanA|True|False|False|Generic Results",
                                              "E. coli|coli|True|False|False|Organisms"}));
        f->cmdSave->click();
        const QStringList once = stored();
        QCOMPARE(once.size(), 3);
        // VRE sorts last. It took its type from the one chosen when it was added.
        QVERIFY(once.last().endsWith("|VRE|vanA|Generic Results|1|0|0"));
        f->cmdSave->click();
        // The Counters are compared too, so a second save that deleted the rows and inserted them
        // under new Counters would fail here.
        QCOMPARE(stored(), once);
    }

    // A rule added over a stored one of the same name writes only the formats
    // and criteria that differ, over what was read; a rule read and not
    // replaced is never written; the stored rule changed or deleted at
    // another workstation meanwhile refuses the save in one sentence, the
    // rules added still on show and asked about.
    void savesOnlyWhatWasAddedOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        QTest::newRow("a rule edited") << "";
        QTest::newRow("a rule changed meanwhile elsewhere") << "changed";
        QTest::newRow("a rule deleted meanwhile") << "deleted";
    }
    void savesOnlyWhatWasAddedOverWhatWasRead()
    {
        QFETCH(QString, meanwhile);
        storeRule("E. coli", "coli", "Organisms", 1, 0, 0);
        // This rule is never touched on the screen. Its formats are left out and its criteria end
        // in a space, so a save that wrote it back with zeros or trimmed text would show.
        db::exec(0, "INSERT INTO PrintingRules (TestName, Criteria, Type) VALUES ('Candida', 'albicans ', 'Organisms')");
        const QString candida = stored().first();
        auto f = open();
        // The other case gets the name past the duplicate check, while saving still takes it for
        // the stored E. coli.
        addRule(*f, "e. coli", "coli", true, true, false); // only Italic differs
        // A second connection plays the other workstation. It has to write after the screen has
        // read the rules and before Save is pressed.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "changed")
            db::exec(other, "UPDATE PrintingRules SET Italic = 1, Criteria = 'O157' WHERE TestName = 'E. coli'");
        else if (meanwhile == "deleted")
            db::exec(other, "DELETE FROM PrintingRules WHERE TestName = 'E. coli'");
        f->cmdSave->click();
        QCOMPARE(stored().first(), candida); // Bold, Italic and Underline still nothing
        if (meanwhile.isEmpty()) {
            QVERIFY(qv::BoxHook::shown().isEmpty());
            // The stored spelling of the name stays, though "e. coli" was typed.
            QCOMPARE(stored().last().section('|', 1), QString("E. coli|coli|Organisms|1|1|0"));
            // Written once: a second save sends nothing, leaving asks nothing.
            QVERIFY(f->unload());
            QVERIFY(qv::BoxHook::shown().isEmpty());
            return;
        }
        QVERIFY2(qv::BoxHook::last().text.startsWith(
                     "The list of print formatting rules was changed at another workstation after you opened it"),
                 qPrintable(qv::BoxHook::last().text));
        // The refused save left the other workstation's work alone: O157 is still there, or the
        // deleted rule is still gone.
        if (meanwhile == "changed")
            QCOMPARE(stored().last().section('|', 1), QString("E. coli|O157|Organisms|1|1|0"));
        else
            QCOMPARE(stored().size(), 1);
        // The grid shows the rules as stored now: a rule deleted elsewhere
        // that nobody typed over leaves; the rule added stays.
        QCOMPARE(f->g->rows(), meanwhile == "changed" ? 4 : 3);
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(qv::BoxHook::last().text, QString("Cancel without Saving?"));
        // A second Save writes the rule added knowingly over what is stored now.
        f->cmdSave->click();
        QCOMPARE(stored().first(), candida);
        // Where the row still exists it is updated and keeps its spelling, and "coli" replaces
        // O157. Where it was deleted the rule is inserted with the name as typed.
        QCOMPARE(stored().last().section('|', 1), meanwhile == "changed" ? QString("E. coli|coli|Organisms|1|1|0")
                                                                        : QString("e. coli|coli|Organisms|1|1|0"));
        QVERIFY(f->unload());
    }

    // After a refused save the grid shows the rules as stored now with the
    // rules added on top, and a second Save writes them over what is stored
    // now.
    void aRefusedSaveShowsTheRulesStoredNowUnderTheRulesAdded_data()
    {
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QStringList>("saved");
        // The rules added stand last in each expected grid, in the order they were added.
        const QStringList added{"Staph aureus|mecA|True|False|False|Organisms", "e. coli|coli|True|True|False|Organisms"};
        const QStringList bothSaved{"Candida|albicans|Organisms|1|0|0", "E. coli|coli|Organisms|1|1|0",
                                    "Staph aureus|mecA|Organisms|1|0|0"};
        QTest::newRow("a rule read changed elsewhere shows as stored now")
            << QStringList{"UPDATE PrintingRules SET Italic = 1, Criteria = 'O157' WHERE TestName = 'E. coli'"}
            << QStringList{"E. coli|O157|True|True|False|Organisms", "Candida|albicans|True|False|False|Organisms"} + added
            << bothSaved;
        // The mecA2 rule stored elsewhere gets no row of its own in the grid, as the rule added
        // has its name. The second Save then replaces its criteria, sets Bold and clears
        // Underline.
        QTest::newRow("a name added stored elsewhere first is written over")
            << QStringList{"INSERT INTO PrintingRules (TestName, Criteria, Type, Bold, Italic, Underline) "
                           "VALUES ('Staph aureus', 'mecA2', 'Organisms', 0, 0, 1)"}
            << QStringList{"E. coli|coli|True|False|False|Organisms", "Candida|albicans|True|False|False|Organisms"} + added
            << bothSaved;
        // With its row gone, "e. coli" is stored as typed, while Candida auris, which the screen
        // didn't add, is left as the other workstation stored it.
        QTest::newRow("a rule read deleted elsewhere leaves and a rule stored meanwhile joins")
            << QStringList{"DELETE FROM PrintingRules WHERE TestName = 'E. coli'",
                           "INSERT INTO PrintingRules (TestName, Criteria, Type, Bold, Italic, Underline) "
                           "VALUES ('Candida auris', 'auris', 'Organisms', 0, 1, 0)"}
            << QStringList{"Candida|albicans|True|False|False|Organisms", "Candida auris|auris|False|True|False|Organisms"} +
                   added
            << QStringList{"Candida|albicans|Organisms|1|0|0", "Candida auris|auris|Organisms|0|1|0",
                           "e. coli|coli|Organisms|1|1|0", "Staph aureus|mecA|Organisms|1|0|0"};
    }
    void aRefusedSaveShowsTheRulesStoredNowUnderTheRulesAdded()
    {
        QFETCH(QStringList, meanwhile);
        storeRule("E. coli", "coli", "Organisms", 1, 0, 0);
        storeRule("Candida", "albicans", "Organisms", 1, 0, 0);
        auto f = open();
        addRule(*f, "Staph aureus", "mecA", true);
        addRule(*f, "e. coli", "coli", true, true);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        for (const QString& sql : meanwhile)
            db::exec(other, sql);
        f->cmdSave->click();
        QVERIFY2(qv::BoxHook::last().text.startsWith("The list of print formatting rules was changed"),
                 qPrintable(qv::BoxHook::last().text));
        QTEST(gridRows(f->g), "grid");
        f->cmdSave->click();
        QStringList now;
        // The Counter is dropped, since rules inserted during the test get numbers the expected
        // rows can't name.
        for (const QString& row : stored())
            now << row.section('|', 1);
        QTEST(now, "saved");
        QVERIFY(f->unload());
    }

    // Typing in the rule boxes is work the screen asks about; a rule added
    // takes the typing with it.
    void typedRuleBoxesAreAskedAbout()
    {
        auto f = open();
        // Only typed: Add Rule has not been pressed, so the grid has nothing unsaved and the
        // question comes from the box itself.
        f->txtCriteria->setText("coli");
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Cancel without Saving?"});
        addRule(*f, "Candida", "albicans", true);
        f->cmdSave->click();
        QVERIFY(f->unload());
        // BoxHook was not reset in between, so a single text means that adding, saving and the
        // second unload() showed no box.
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Cancel without Saving?"});
    }

    // A rule of a name stored under the other type replaces it on saving;
    // when any rule is refused, none is stored.
    void aRefusedSaveLeavesTheRulesAsTheyWere()
    {
        storeRule("MRSA", "screen", "Organisms", 1, 0, 0);
        const QStringList before = stored();
        auto f = open();
        addRule(*f, "mrsa", "aureus", false, true); // stored over the rule of that name, which keeps its name
        addRule(*f, "Candida", "albicans", true);
        {
            // Only the insert of Candida is refused. The rule for MRSA is an update that could
            // succeed by itself, so finding it unchanged shows that both belong to one
            // transaction. The refusal must end with this block, or the second Save would fail as
            // well.
            RefuseWrites refuse("PrintingRules", "INSERT", "new.TestName = 'Candida'");
            f->cmdSave->click();
        }
        QCOMPARE(stored(), before);
        // The failure is written to the error log once, under the name of the screen and of the
        // Save procedure.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmPrintingRules' AND "
                               "ProcedureName = 'cmdSave_Click'")
                     .toInt(),
                 1);
        // The same screen saves again without the rules being entered anew, so the failed save
        // must have kept them as unsaved.
        f->cmdSave->click();
        const QStringList after = stored();
        QCOMPARE(after.size(), 2);
        QVERIFY(after[0].endsWith("|Candida|albicans|Organisms|1|0|0"));
        // The Counter is that of the row stored at the start, so the rule was updated in place.
        // Bold goes from 1 to 0 and Italic from 0 to 1: saving clears a format as well as setting
        // one.
        QCOMPARE(after[1], before[0].section('|', 0, 0) + "|MRSA|aureus|Organisms|0|1|0");
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its .moc file included after it, or its
// slots would have no generated code to run them.
QV_TEST(TestFrmPrintingRules)
#include "tst_frmprintingrules.moc"
