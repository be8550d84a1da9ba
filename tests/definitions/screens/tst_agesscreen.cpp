// The age-band editor as a user works it: picking a band, choosing an age in
// the pickers, saving, adding and removing.
#include "db/Sql.h"
#include "definitions/screens/frmAges.h"
#include "definitions/screens/frmBioMultiAddAge.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// Stores one sodium band straight into the table, as the screens expect to find it. The hospital
// defaults to HospName[0], which suits frmAges because openAges hands it no hospital. Tests of
// frmBioMultiAddAge pass the same name they put in its Hospital field.
void bioBand(int from, int to, const QString& hospital = HospName[0])
{
    db::insert(qvtest::conn(), "BioTestDefinitions",
               {{"LongName", "Sodium"}, {"SampleType", "S"}, {"AgeFromDays", from}, {"AgeToDays", to},
                {"Hospital", hospital}, {"InUse", 1}});
}

// Opens the editor on sodium of serum with its fields set before show() and activate(), so the
// bands must be in the table before this is called. Each call makes a new screen, which lets a
// test open a second one to see what was really stored.
std::unique_ptr<frmAges> openAges(const QString& discipline = "Biochemistry")
{
    auto f = std::make_unique<frmAges>();
    f->Discipline = discipline;
    f->Analyte = "Sodium";
    f->SampleType = "S";
    f->show();
    f->activate();
    return f;
}

// Picks a value as a user does. QComboBox does not emit activated() when the index is set by code,
// so the signal is sent by hand; without it the screen would not take the change for a user's
// pick. The value must be on the list: findText gives -1 for a missing one, which leaves the box
// with no entry chosen.
void choose(QComboBox* c, int value)
{
    c->setCurrentIndex(c->findText(QString::number(value)));
    emit c->activated(c->currentIndex());
}

// Writes the bands a screen holds as "0-30 31-60". It is a template so that both editors can use
// it, needing just bands() from them. It shows the screen's own list and not the table, so tests
// that care about storage query the table as well.
template <class Screen>
QString bandsText(const Screen& f)
{
    QStringList out;
    for (const AgeBand& b : f.bands())
        out.append(QString("%1-%2").arg(b.from).arg(b.to));
    return out.join(' ');
}

} // namespace

// Drives frmAges through its grid, pickers and buttons against real definition rows. Grid row 1 is
// band 0, since row 0 is the heading, so clickCell(3, 0) makes selected() 2. Answers to message
// boxes are queued with BoxHook::push before the click that raises them. A save is checked both in
// the screen's list and in the table.
class TestAgesScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and before each data row. The exact row counts
    // and box texts checked below rest on starting clean.
    void init() { qvtest::clean(); }

    // A bound moved past the following bands pushes them up instead of overlapping them, and no
    // band is lost even when its whole range has been swallowed.
    void pickAndSaveMovesTheLaterBands()
    {
        bioBand(0, 30);
        bioBand(31, 60);
        bioBand(61, 43830);
        auto f = openAges();
        // The first band is selected on opening, yet the pickers stay hidden until a band is
        // clicked.
        QCOMPARE(f->selected(), 0);
        QVERIFY(f->cmbYear->isHidden());
        f->grdAge->clickCell(1, 0);
        QCOMPARE(f->cmbYear->currentText(), QString("0"));
        QCOMPARE(f->cmbMonth->currentText(), QString("1"));
        QCOMPARE(f->cmbDay->currentText(), QString("0"));
        // Three months come to 91 days. The second band must then start at 92, above its old end
        // of 60, so it shrinks to the single day 92-92. The third starts at 93 and keeps its end
        // of 43830.
        choose(f->cmbMonth, 3);
        f->cmdSave->click();
        QCOMPARE(bandsText(*f), QString("0-91 92-92 93-43830"));
        // The squeezed band must be stored as one row of its own, not just shown on the screen.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioTestDefinitions WHERE AgeFromDays = 92 AND AgeToDays = 92").toInt(), 1);
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(f->grdAge->cellBackColor(1, 0), QColor(Qt::yellow)); // biochemistry keeps the selection
    }

    // Two saves that must write nothing: one with the pickers as the click filled them, one with
    // all three set to zero.
    void untouchedPresetAndZeroSaveNothing()
    {
        bioBand(0, 365);
        bioBand(366, 43830);
        auto f = openAges();
        f->grdAge->clickCell(2, 0);
        // The pickers show the bound 43830 as 120 years and 1 month, which does not convert back
        // to the same day count. An untouched preset must therefore count as no change, or a plain
        // click and Save would shift the last bound.
        QCOMPARE(f->cmbYear->currentText(), QString("120"));
        QCOMPARE(f->cmbMonth->currentText(), QString("1"));
        f->cmdSave->click(); // the preset would be 43860
        // Zero years, months and days is taken as no age chosen, so this Save is ignored and does
        // not try to end the band at day 0.
        choose(f->cmbYear, 0);
        choose(f->cmbMonth, 0);
        choose(f->cmbDay, 0);
        f->cmdSave->click();
        QCOMPARE(bandsText(*f), QString("0-365 366-43830"));
        QCOMPARE(db::scalar(0, "SELECT MAX(AgeToDays) FROM BioTestDefinitions").toInt(), 43830);
    }

    // A new upper age picked and not saved is asked about on the roads off
    // the band: Yes saves it, No gives it up and the road is taken, Cancel
    // stays with the pick.
    void anUpperAgePickedIsAskedAboutOnLeaving_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<QString>("bands");
        QTest::addColumn<bool>("left");
        // Four roads with three answers each make twelve rows. "Add" differs after Yes and No
        // because the road is then taken: a new one-day band 43831-43831 follows the last one.
        // After Cancel nothing is added, so all four roads expect the same bands.
        for (const char* road : {"another band", "Add", "Exit", "Escape"}) {
            const bool adds = QByteArray(road) == "Add";
            // The answers are cast to long because Qt Test checks that each value has exactly the
            // type its column was declared with.
            QTest::addRow("%s, Yes: saved", road) << road << long(vbYes) << (adds ? "0-91 92-92 93-43830 43831-43831" : "0-91 92-92 93-43830") << true;
            QTest::addRow("%s, No: given up", road) << road << long(vbNo) << (adds ? "0-30 31-60 61-43830 43831-43831" : "0-30 31-60 61-43830") << true;
            QTest::addRow("%s, Cancel: stays with the pick", road) << road << long(vbCancel) << "0-30 31-60 61-43830" << false;
        }
    }
    void anUpperAgePickedIsAskedAboutOnLeaving()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, left);
        bioBand(0, 30);
        bioBand(31, 60);
        bioBand(61, 43830);
        auto f = openAges();
        f->grdAge->clickCell(1, 0);
        choose(f->cmbMonth, 3);
        QVERIFY(f->upperAgeChanged());
        // Boxes are counted from here, so the check below proves that leaving raised exactly one
        // question.
        const qsizetype before = BoxHook::shown().size();
        // The answer has to be waiting before the click, because the box is raised and answered
        // within it.
        BoxHook::push(answer);
        if (road == "another band")
            f->grdAge->clickCell(3, 0);
        else if (road == "Add")
            f->cmdAdd->click();
        else if (road == "Exit")
            f->cmdCancel->click();
        else {
            // Escape is sent to a picker holding the focus, so the key has to work from inside a
            // combo box and not just on the bare screen.
            f->cmbMonth->setFocus();
            QTest::keyClick(f->cmbMonth, Qt::Key_Escape);
        }
        QCOMPARE(BoxHook::shown().size() - before, 1);
        QCOMPARE(BoxHook::last().text, QString("The upper age has changed. Save?"));
        QTEST(bandsText(*f), "bands");
        // A second screen reads the table afresh. This tells a bound that was stored from one that
        // merely shows on the first screen.
        QTEST(bandsText(*openAges()), "bands");
        // Row 3 is band 2. After Cancel the selection has to be back on band 0, which the pending
        // pick belongs to.
        if (road == "another band")
            QCOMPARE(f->selected(), left ? 2 : 0);
        if (road == "Exit" || road == "Escape")
            QCOMPARE(f->isUnloaded(), left);
        // Cancel must leave the pick as it was, still pending and still shown, so the user can go
        // on and save it.
        if (!left) {
            QVERIFY(f->upperAgeChanged());
            QCOMPARE(f->cmbMonth->currentText(), QString("3"));
        }
    }

    // The second band starts at day 366 and two months end far below that, so the Save is refused
    // with a message and neither band moves.
    void boundBelowTheBandsStartIsRefused()
    {
        bioBand(0, 365);
        bioBand(366, 43830);
        auto f = openAges();
        f->grdAge->clickCell(2, 0);
        choose(f->cmbYear, 0);
        choose(f->cmbMonth, 2);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, BoundBelowStartMessage);
        QCOMPARE(bandsText(*f), QString("0-365 366-43830"));
    }

    // Choosing 11 years sets months and days back to 0, so the year is picked last here to have
    // something to clear. The reverse does not hold: a month picked afterwards leaves the 11 years
    // standing.
    void elevenYearsClearsMonthsAndDays()
    {
        bioBand(0, 30);
        bioBand(31, 43830);
        auto f = openAges();
        f->grdAge->clickCell(1, 0);
        choose(f->cmbMonth, 4);
        choose(f->cmbDay, 5);
        choose(f->cmbYear, 11);
        QCOMPARE(f->cmbMonth->currentText(), QString("0"));
        QCOMPARE(f->cmbDay->currentText(), QString("0"));
        choose(f->cmbMonth, 6);
        QCOMPARE(f->cmbYear->currentText(), QString("11"));
    }

    // With a single band there is no bound to move and nothing to merge into, so picking and
    // removing are both barred until a second band exists.
    void oneBandCannotBePickedOrRemoved()
    {
        bioBand(0, 43830);
        auto f = openAges();
        QVERIFY(!f->cmdRemove->isEnabled());
        f->grdAge->clickCell(1, 0);
        QVERIFY(f->cmbYear->isHidden());
        // Add puts a one-day band right after the last end: 43830 gives 43831-43831. The list is
        // then read again with no band selected, hence the -1 below.
        f->cmdAdd->click();
        QCOMPARE(bandsText(*f), QString("0-43830 43831-43831"));
        QVERIFY(f->cmdRemove->isEnabled());
        QCOMPARE(f->selected(), -1);
        BoxHook::push(vbOK);
        f->cmdRemove->click();
        QCOMPARE(BoxHook::last().text, QString("No row select for deletion!"));
        // Removing the last band hands its range to the one before it, so 0-43830 grows to 0-43831
        // and no age is left uncovered.
        f->grdAge->clickCell(2, 0);
        f->cmdRemove->click();
        QCOMPARE(bandsText(*f), QString("0-43831"));
    }

    // A band that cannot be added (the definitions' table held or gone) is
    // told once, and the bands on show stay as stored.
    void aBandThatCannotBeAddedIsTold()
    {
        bioBand(0, 43830);
        auto f = openAges();
        // Cleared after opening, so the exact list compared below holds just what the Add click
        // raised.
        BoxHook::reset();
        // With the table renamed, statements on it fail. It has to get its name back before the
        // checks, which read it again, and before the next test.
        db::exec(qvtest::conn(), "ALTER TABLE BioTestDefinitions RENAME TO BioTestDefinitionsAway");
        f->cmdAdd->click();
        db::exec(qvtest::conn(), "ALTER TABLE BioTestDefinitionsAway RENAME TO BioTestDefinitions");
        QCOMPARE(BoxHook::texts(), QStringList{"\"Add Age Range\" could not be done. Nothing was changed."});
        QCOMPARE(bandsText(*f), QString("0-43830"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 1);
    }

    // "Remove" with no band picked tells the user in every department and
    // removes nothing.
    void removeWithoutAPickedBandTellsTheUser_data()
    {
        // The departments name the analyte in different columns, and two of them have rows written
        // without a sample type. An empty sampleType or category here means that the column is
        // left out of the insert.
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("analyteColumn");
        QTest::addColumn<QString>("sampleType");
        QTest::addColumn<QString>("category");
        QTest::newRow("biochemistry") << "Biochemistry" << "BioTestDefinitions" << "LongName" << "S" << "";
        QTest::newRow("immunology") << "Immunology" << "ImmTestDefinitions" << "LongName" << "S" << "Default";
        QTest::newRow("endocrinology") << "Endocrinology" << "EndTestDefinitions" << "LongName" << "S" << "";
        QTest::newRow("blood gas") << "Blood Gas" << "BgaTestDefinitions" << "LongName" << "S" << "";
        QTest::newRow("coagulation") << "Coagulation" << "CoagTestDefinitions" << "TestName" << "" << "";
        QTest::newRow("haematology") << "Haematology" << "HaemTestDefinitions" << "AnalyteName" << "" << "";
    }
    // Runs the same steps in each department. A freshly opened screen may have its first band
    // selected, so Add is used first to reach the state with none picked.
    void removeWithoutAPickedBandTellsTheUser()
    {
        QFETCH(QString, discipline);
        QFETCH(QString, table);
        QFETCH(QString, analyteColumn);
        QFETCH(QString, sampleType);
        QFETCH(QString, category);
        for (const auto& [from, to] : {std::pair{0, 365}, std::pair{366, 43830}}) {
            db::Values v{{analyteColumn, "Sodium"}, {"AgeFromDays", from}, {"AgeToDays", to}, {"Hospital", HospName[0]}};
            // The column is skipped, not written as empty text, for the coagulation and
            // haematology rows.
            if (!sampleType.isEmpty())
                v.append({"SampleType", sampleType});
            if (!category.isEmpty())
                v.append({"Category", category});
            db::insert(qvtest::conn(), table, v);
        }
        auto f = openAges(discipline);
        QCOMPARE(bandsText(*f), QString("0-365 366-43830"));
        f->cmdAdd->click(); // lists the bands afresh, none picked
        QCOMPARE(f->selected(), -1);
        BoxHook::push(vbOK);
        f->cmdRemove->click();
        QCOMPARE(BoxHook::texts(), QStringList{"No row select for deletion!"});
        QCOMPARE(bandsText(*f), QString("0-365 366-43830 43831-43831"));
        // Two stored bands and the added one make three rows, so the refused Remove deleted none
        // of them.
        QCOMPARE(db::scalar(0, QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 3);
    }
};

// Drives frmBioMultiAddAge, which is told its hospital and, where needed, a category. It counts
// 365-day years and 30-day months, so its day counts differ from those of frmAges: its preset for
// day 43830 would not be worked out the same way. Its question on leaving is "Cancel without
// Saving?", where Yes gives the change up and No stays.
class TestVersionAgesScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // A band that cannot be added (the definitions' table held or gone) is
    // told once, and the bands on show stay as stored.
    void aBandThatCannotBeAddedIsTold()
    {
        bioBand(0, 365, "Velmoor");
        bioBand(366, 43830, "Velmoor");
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Biochemistry";
        f.show();
        f.activate();
        BoxHook::reset();
        db::exec(qvtest::conn(), "ALTER TABLE BioTestDefinitions RENAME TO BioTestDefinitionsAway");
        f.cmdAdd->click();
        db::exec(qvtest::conn(), "ALTER TABLE BioTestDefinitionsAway RENAME TO BioTestDefinitions");
        QCOMPARE(BoxHook::texts(), QStringList{"\"Add Age Range\" could not be done. Nothing was changed."});
        QCOMPARE(bandsText(f), QString("0-365 366-43830"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 2);
    }

    // An immunology test kept for analysers "1" and "2" (and a band stored
    // twice for one analyser) is one run to this editor: no bound is moved, no
    // band added or removed, and the refusal is told; one analyser's bands are
    // still changed.
    void bandsThatRepeatAreNeverChanged_data()
    {
        // Each text is one stored row: "1:0-365" is analyser 1, days 0 to 365. The cases cover
        // equal bands of two analysers, differing bands of two analysers and one band stored
        // twice. The last row is the control, where a single analyser's bands may be changed.
        QTest::addColumn<QStringList>("rows"); // analyser:from-to
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        const QStringList twoAnalysers{"1:0-365", "1:366-43830", "2:0-365", "2:366-43830"};
        QTest::newRow("two analysers' bands, a bound chosen") << twoAnalysers << "move" << true;
        QTest::newRow("two analysers' bands, a band added") << twoAnalysers << "add" << true;
        QTest::newRow("two analysers' bands, a band removed") << twoAnalysers << "remove" << true;
        QTest::newRow("two analysers of other bands, a bound chosen")
            << QStringList{"1:0-365", "1:366-43830", "2:0-100", "2:101-43830"} << "move" << true;
        QTest::newRow("one band stored twice, a bound chosen")
            << QStringList{"1:0-365", "1:0-365", "1:366-43830"} << "move" << true;
        QTest::newRow("one analyser's bands, a bound moved") << QStringList{"1:0-365", "1:366-43830"} << "move"
                                                             << false;
    }
    // Performs one action on the screen and compares the whole table before and after. A refused
    // set is then tried directly on the store.
    void bandsThatRepeatAreNeverChanged()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        for (const QString& r : rows) {
            // For "1:0-365" the part after the colon is "0-365", which splits into 0 and 365; the
            // part before it is the analyser.
            const QStringList bounds = r.section(':', 1).split('-');
            db::insert(qvtest::conn(), "ImmTestDefinitions",
                       {{"LongName", "IgG"}, {"SampleType", "S"}, {"Category", "Default"}, {"Hospital", "Velmoor"},
                        {"Analyser", r.section(':', 0, 0)}, {"AgeFromDays", bounds[0].toInt()},
                        {"AgeToDays", bounds[1].toInt()}, {"InUse", 1}});
        }
        // Reads the analyser along with the bounds, which bandsText leaves out, and sorts the rows
        // so that two readings can be compared as lists.
        const auto stored = [] {
            QStringList out;
            for (const db::Row& r :
                 db::rows(0, "SELECT Analyser, AgeFromDays, AgeToDays FROM ImmTestDefinitions "
                             "ORDER BY Analyser, AgeFromDays, AgeToDays"))
                out << QString("%1:%2-%3").arg(r["Analyser"].toString()).arg(r["AgeFromDays"].toInt()).arg(
                           r["AgeToDays"].toInt());
            return out;
        };
        const QStringList before = stored();
        frmBioMultiAddAge f;
        f.Analyte = "IgG";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Category = "Default";
        f.Discipline = "Immunology";
        f.show();
        f.activate();
        // Only what the action itself raises is compared, so anything said while opening is
        // dropped here.
        BoxHook::reset();
        if (action == "move") {
            f.grdAges->clickCell(1, 0);
            // The pickers may stay hidden for a refused set. The test accepts a refusal at the
            // click or at the Save, but it must be told exactly once.
            if (!f.cY->isHidden()) {
                // Two years are 730 days, so for the single analyser 0-365 becomes 0-730 and the
                // next band starts at 731.
                choose(f.cY, 2);
                f.cmdSave->click();
            }
        } else if (action == "add") {
            f.cmdAdd->click();
        } else {
            f.cmdRemove->click();
        }
        if (refused) {
            QCOMPARE(BoxHook::texts(), QStringList{BandsRepeatedMessage});
            QCOMPARE(stored(), before);
        } else {
            QVERIFY(BoxHook::texts().isEmpty());
            QCOMPARE(stored(), (QStringList{"1:0-730", "1:731-43830"}));
        }
        // The store refuses such a set whatever screen calls it.
        BandSetKey key;
        key.department = BandDepartment::Immunology;
        key.analyte = "IgG";
        key.sampleType = "S";
        key.category = "Default";
        key.hospital = QStringLiteral("Velmoor");
        key.byAnalyser = false;
        if (refused) {
            // Tries to end the first band at day 1000 without going through the screen. The
            // exception has to come before anything is written, as the next check shows.
            QVERIFY_THROWS_EXCEPTION(BandsRepeated, SaveUpperBound(key, ListBands(key), 0, 1000));
            QCOMPARE(stored(), before);
        }
        QVERIFY(f.unload());
    }

    // A save must touch just the rows of the chosen hospital that are still in use, although other
    // rows share the analyte, sample type and bounds.
    void savesIn365DayYearsOnTheSelectionsRows()
    {
        bioBand(0, 365, "Velmoor");
        bioBand(366, 43830, "Velmoor");
        // Another hospital's rows and a retired version are not the selection's.
        db::insert(qvtest::conn(), "BioTestDefinitions",
                   {{"LongName", "Sodium"}, {"SampleType", "S"}, {"AgeFromDays", 0}, {"AgeToDays", 365},
                    {"Hospital", "Another Site"}, {"InUse", 1}});
        db::insert(qvtest::conn(), "BioTestDefinitions",
                   {{"LongName", "Sodium"}, {"SampleType", "S"}, {"AgeFromDays", 0}, {"AgeToDays", 365},
                    {"Hospital", "Velmoor"}, {"InUse", 0},
                    {"ActiveToDate", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Biochemistry"; // no category: biochemistry's is the empty one
        f.show();
        f.activate();
        QVERIFY(BoxHook::texts().isEmpty());
        QCOMPARE(bandsText(f), QString("0-365 366-43830"));

        f.grdAges->clickCell(1, 0);
        QCOMPARE(f.cY->currentText(), QString("1"));
        // All three pickers at zero count as no age chosen. They also leave months and days at 0,
        // so picking 2 years next gives exactly 730.
        choose(f.cY, 0);
        choose(f.cM, 0);
        choose(f.cD, 0);
        f.cmdSave->click(); // nothing
        QCOMPARE(bandsText(f), QString("0-365 366-43830"));
        choose(f.cY, 2);
        f.cmdSave->click();
        QCOMPARE(bandsText(f), QString("0-730 731-43830"));
        // The two rows still ending at 365 are the other hospital's and the retired one; the
        // selection's own row has moved to 730.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioTestDefinitions WHERE AgeToDays = 365").toInt(), 2);
        QVERIFY(f.cmdSave->isHidden());
        QVERIFY(f.unload());
    }

    // The preset is the bound in 365-day years, 30-day months and the days
    // left, twelve months included; a Save of it untouched moves nothing, and
    // a day chosen beside it counts the months as shown.
    void presetIsTheBoundAndAnUntouchedSaveWritesNothing_data()
    {
        // Day 364 is no full year, so it shows as 12 months of 30 days and 4 days; choosing day 5
        // gives 360 + 5 = 365. Day 729 shows as 1 year, 12 months, 4 days, and day 1 gives 365 +
        // 360 + 1 = 726. Twelve months must not be rolled into a year, which would give 731
        // instead.
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("dayChosen");
        QTest::addColumn<int>("saved");
        QTest::newRow("day 364: twelve months and four days") << 364 << "0 12 4" << 5 << 365;
        QTest::newRow("day 365: one year") << 365 << "1 0 0" << 3 << 368;
        QTest::newRow("day 729: a year, twelve months and four days") << 729 << "1 12 4" << 1 << 726;
        QTest::newRow("day 395: a year and a month") << 395 << "1 1 0" << 29 << 424;
    }
    // Saves twice: first with the preset untouched, then after changing just the day. The second
    // band ends at 1000, above every saved bound, so just its start has to follow.
    void presetIsTheBoundAndAnUntouchedSaveWritesNothing()
    {
        QFETCH(int, bound);
        QFETCH(QString, preset);
        QFETCH(int, dayChosen);
        QFETCH(int, saved);
        bioBand(0, bound, "Velmoor");
        bioBand(bound + 1, 1000, "Velmoor");
        bioBand(1001, 43830, "Velmoor");
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Biochemistry";
        f.show();
        f.activate();
        f.grdAges->clickCell(1, 0);
        QCOMPARE(QStringList({f.cY->currentText(), f.cM->currentText(), f.cD->currentText()}).join(' '), preset);
        // Save is offered as soon as a band is clicked, so a click on it with nothing changed is a
        // case that can really happen.
        QVERIFY(!f.cmdSave->isHidden());
        const QString before = bandsText(f);
        f.cmdSave->click();
        QCOMPARE(bandsText(f), before);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioTestDefinitions WHERE AgeToDays = ? AND AgeFromDays = 0",
                            {bound})
                     .toInt(),
                 1);
        choose(f.cD, dayChosen);
        f.cmdSave->click();
        QCOMPARE(f.bands().value(0).to, saved);
        QCOMPARE(f.bands().value(1).from, saved + 1);
        // The lowest start above 0 is the second band's, so this checks in the table that it
        // follows the saved bound without gap or overlap.
        QCOMPARE(db::scalar(0, "SELECT MIN(AgeFromDays) FROM BioTestDefinitions WHERE AgeFromDays > 0").toInt(),
                 saved + 1);
    }

    // An upper age chosen and not saved is asked about by the close and by
    // a click on another band ("Cancel without Saving?": Yes gives it up, No
    // stays); an age chosen back to the band's own bound is no change.
    void anUpperAgeChosenIsAskedAboutOnLeaving_data()
    {
        // The first band ends at 365. Choosing 2 years is a change, while choosing 1 year gives
        // 365 again and must not raise the question.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("years"); // 1: the band's own bound
        QTest::addColumn<long>("answer"); // 0: no question
        QTest::addColumn<bool>("left");
        QTest::newRow("another band, No: stays") << "band" << 2 << long(vbNo) << false;
        QTest::newRow("another band, Yes: given up") << "band" << 2 << long(vbYes) << true;
        QTest::newRow("Exit, No: stays") << "Exit" << 2 << long(vbNo) << false;
        QTest::newRow("Exit, chosen back to the bound: no question") << "Exit" << 1 << 0L << true;
    }
    // Leaves by one of two roads with a choice made in the pickers. Neither answer saves, so the
    // stored bounds are expected on screen in each case.
    void anUpperAgeChosenIsAskedAboutOnLeaving()
    {
        QFETCH(QString, road);
        QFETCH(int, years);
        QFETCH(long, answer);
        QFETCH(bool, left);
        bioBand(0, 365, "Velmoor");
        bioBand(366, 730, "Velmoor");
        bioBand(731, 43830, "Velmoor");
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Biochemistry";
        f.show();
        f.activate();
        f.grdAges->clickCell(1, 0);
        choose(f.cY, years);
        const qsizetype before = BoxHook::shown().size();
        if (answer)
            BoxHook::push(answer);
        if (road == "band")
            f.grdAges->clickCell(2, 0);
        else
            f.cmdCancel->click();
        QCOMPARE(BoxHook::shown().size() - before, answer ? 1 : 0);
        if (answer)
            QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        // Row 2 is band 1. On No the highlight must stay on band 0, whose choice is still pending.
        if (road == "band")
            QCOMPARE(f.highlighted(), left ? 1 : 0);
        else
            QCOMPARE(f.isUnloaded(), left);
        QCOMPARE(bandsText(f), QString("0-365 366-730 731-43830"));
        // After a No the choice is still pending and closing asks again, so a Yes is queued to let
        // the screen go.
        if (!f.isUnloaded()) {
            BoxHook::push(vbYes);
            f.unload();
        }
    }

    // A bound chosen in the pickers is pending until saved: leaving or taking
    // a band out asks first; a band merely clicked asks nothing; and once the
    // bands are read again the choice is gone, not saved on the first band.
    void aChosenBoundIsAskedForAndNeverCarriedPastARefill_data()
    {
        // The second band, 366-1000, shows as 2 years and 9 months. Choosing 1 year makes that 365
        // + 270 = 635. Removing the band gives 0-1000; had the choice outlived the refill, the
        // Save that follows could have cut the first band to 0-635.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("yearsChosen"); // -1: the band only clicked
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("a band only clicked closes without a question")
            << "close" << -1 << 0 << false << "0-365 366-1000 1001-43830";
        QTest::newRow("a chosen bound asks at closing, No keeps the screen")
            << "close" << 1 << int(vbNo) << true << "0-365 366-1000 1001-43830";
        QTest::newRow("a chosen bound asks before a band is taken out, No keeps both")
            << "remove" << 1 << int(vbNo) << true << "0-365 366-1000 1001-43830";
        QTest::newRow("Yes takes the band out and the bound chosen for it is not saved on the first band")
            << "remove" << 1 << int(vbYes) << true << "0-1000 1001-43830";
        QTest::newRow("a band only clicked is taken out without a question")
            << "remove" << -1 << 0 << false << "0-1000 1001-43830";
    }
    // Clicks the middle band, perhaps chooses a bound, then closes or removes. The result is read
    // from the table, since the screen may already be closed.
    void aChosenBoundIsAskedForAndNeverCarriedPastARefill()
    {
        QFETCH(QString, road);
        QFETCH(int, yearsChosen);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, storedAfter);
        bioBand(0, 365, "Velmoor");
        bioBand(366, 1000, "Velmoor");
        bioBand(1001, 43830, "Velmoor");
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Biochemistry";
        f.show();
        f.activate();
        f.grdAges->clickCell(2, 0);
        if (yearsChosen >= 0)
            choose(f.cY, yearsChosen);
        if (asked)
            BoxHook::push(answer);
        if (road == "close") {
            // unload() returns true when the screen really closes: with no question, or after a
            // Yes.
            QCOMPARE(f.unload(), !asked || answer == vbYes);
        } else {
            f.cmdRemove->click();
            // Once the band is out, a Save moves nothing.
            if (!asked || answer == vbYes)
                f.cmdSave->click();
        }
        // Compares the whole list, so a second question, or a message from the extra Save, would
        // fail the test too.
        QCOMPARE(BoxHook::texts(), asked ? QStringList{"Cancel without Saving?"} : QStringList{});
        const auto stored = db::rows(0, "SELECT AgeFromDays, AgeToDays FROM BioTestDefinitions ORDER BY AgeFromDays");
        QStringList bands;
        for (const db::Row& r : stored)
            bands << QString("%1-%2").arg(r["AgeFromDays"].toInt()).arg(r["AgeToDays"].toInt());
        QCOMPARE(bands.join(' '), storedAfter);
    }

    // What the screen refuses, each in its own words, leaving the bands as
    // stored (another workstation's change included) and on show.
    void refusalsLeaveTheBandsAsStored_data()
    {
        // With yearsChosen at -1 the refusal is expected on opening, and a hospital of one space
        // counts as none. Choosing 0 years leaves 9 months, 270 days, below the band's start at
        // 366. Choosing 1 year gives 635, a valid bound, so that row is refused purely because the
        // table has changed.
        QTest::addColumn<QString>("sampleType");
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("elsewhere"); // run after the bands were shown
        QTest::addColumn<int>("yearsChosen"); // for the second band, shown as 2 years 9 months
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no sample type") << "" << "Velmoor" << "" << -1 << "Define Sample Type"
                                        << "0-365 366-1000 1001-43830";
        QTest::newRow("no hospital") << "S" << " " << "" << -1 << "Define Hospital" << "0-365 366-1000 1001-43830";
        QTest::newRow("a bound below the band's lower age")
            << "S" << "Velmoor" << "" << 0 << BoundBelowStartMessage << "0-365 366-1000 1001-43830";
        QTest::newRow("bands moved at another workstation since shown")
            << "S" << "Velmoor" << "UPDATE BioTestDefinitions SET AgeToDays = 900 WHERE AgeToDays = 1000" << 1
            << BandsChangedMessage << "0-365 366-900 1001-43830";
    }
    void refusalsLeaveTheBandsAsStored()
    {
        QFETCH(QString, sampleType);
        QFETCH(QString, hospital);
        QFETCH(QString, elsewhere);
        QFETCH(int, yearsChosen);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        bioBand(0, 365, "Velmoor");
        bioBand(366, 1000, "Velmoor");
        bioBand(1001, 43830, "Velmoor");
        frmBioMultiAddAge f;
        f.Analyte = "Sodium";
        f.SampleType = sampleType;
        f.Hospital = hospital;
        f.Discipline = "Biochemistry";
        // Queued before show(), because a missing sample type or hospital is reported while the
        // screen opens.
        BoxHook::push(vbOK);
        f.show();
        f.activate();
        if (yearsChosen >= 0) {
            // Run after activate() has listed the bands, so the screen was filled with 1000 while
            // the table now says 900.
            if (!elsewhere.isEmpty())
                db::exec(0, elsewhere);
            f.grdAges->clickCell(2, 0);
            choose(f.cY, yearsChosen);
            BoxHook::push(vbOK);
            f.cmdSave->click();
        }
        QCOMPARE(BoxHook::last().text, said);
        QStringList bands;
        for (const db::Row& r : db::rows(0, "SELECT AgeFromDays, AgeToDays FROM BioTestDefinitions ORDER BY AgeFromDays"))
            bands << QString("%1-%2").arg(r["AgeFromDays"].toInt()).arg(r["AgeToDays"].toInt());
        QCOMPARE(bands.join(' '), stored);
        // After a refused Save the screen must show what is stored. In the last row that is
        // 366-900, so the list has to be read again and not left as it was.
        if (yearsChosen >= 0)
            QCOMPARE(bandsText(f), stored);
    }

    // Biochemistry works with an empty category, but immunology has to be given one. Everything
    // else is filled in here, so the missing category is the one thing left to report.
    void otherDepartmentsNeedACategory()
    {
        frmBioMultiAddAge f;
        f.Analyte = "IgE";
        f.SampleType = "S";
        f.Hospital = "Velmoor";
        f.Discipline = "Immunology";
        BoxHook::push(vbOK);
        f.show();
        f.activate();
        QCOMPARE(BoxHook::last().text, QString("Define Category"));
    }
};

// Both classes are declared in this .cpp and use Q_OBJECT, so the moc output has to be included at
// the end for their slots to be found and run.
QV_TEST(TestAgesScreen)
QV_TEST(TestVersionAgesScreen)
#include "tst_agesscreen.moc"
