// The total-tests screens and the source panel and GP/clinician/ward screens,
// offscreen: what a user sees after a count.
#include "../StatisticsFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "statistics/screens/frmStatSources.h"
#include "statistics/screens/frmTotalTests.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace statisticstest;

namespace testtotalsscreenstest {

// Asks for the instance only once isLoaded has said yes, so cleanup can name every screen type of
// this class after any test, whichever one that test opened.
template <class T>
void ttUnload()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Stores one biochemistry result with the value '1'. The same moment goes into RunDate and
// RunTime, so the two columns cannot disagree about the day.
void ttBio(qint64 id, const QString& code, const QDateTime& run, const QString& analyser)
{
    db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunDate, RunTime, Analyser) VALUES (?, ?, '1', ?, ?, ?)",
             {id, code, run, run, analyser});
}

// Takes the common base type, so the biochemistry and the coagulation screen can both be passed.
// It sets the dates and counts nothing: the caller still has to start the count.
void ttPeriod(qv::TotalTestsScreen& f, const QDate& from, const QDate& to)
{
    f.dtFrom->setDate(from);
    f.dtTo->setDate(to);
}

// Flattens the grid to one string per row, so that a single QCOMPARE checks texts, row count and
// column count together. A row holding Sodium and 1 becomes "Sodium|1", and a blank row of two
// columns becomes "|".
QStringList ttGridRows(const qv::FlexGrid* g)
{
    QStringList out;
    // Row 0 is the heading and is left out; a grid with nothing but its heading gives an empty
    // list.
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells.append(g->textMatrix(r, c));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace testtotalsscreenstest

using namespace testtotalsscreenstest;

class TestTestTotalsScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. A test that needs another setup changes it
    // afterwards, as the one with a single analyser does.
    void init()
    {
        qvtest::clean();
        qv::SaveOptionSetting(QStringLiteral("BioAn1"), QStringLiteral("Alpha"));
        qv::SaveOptionSetting(QStringLiteral("BioAn2"), QStringLiteral("Beta"));
        // Short and long names differ, which lets the tests tell them apart: the biochemistry
        // totals list "Sodium", the GP/clinician/ward screen lists "Na".
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES ('NA', 'Na', 'Sodium', 1)");
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES ('K', 'K', 'Potassium', 1)");
    }
    // Runs after a failed test as well, so a QCOMPARE that returns early leaves no screen loaded
    // for the next one.
    void cleanup()
    {
        ttUnload<qv::frmBioTotalTests>();
        ttUnload<qv::frmImmTotalTests>();
        ttUnload<qv::frmCoagTotalTests>();
        ttUnload<qv::frmEndTotalTests>();
        ttUnload<qv::frmStatSources>();
        ttUnload<qv::frmGPClinWard>();
    }

    void biochemistryAnalyserChangesRowsNotTotals()
    {
        // Three results on two samples, split between the analysers: P1 holds Sodium and
        // Potassium, P2 holds one Sodium.
        ttBio(1, "NA", at(2026, 1, 5), "P1");
        ttBio(1, "K", at(2026, 1, 5), "P1");
        ttBio(2, "NA", at(2026, 1, 6), "P2");
        auto& f = qvtest::openScreen<qv::frmBioTotalTests>();
        QCOMPARE(f.SSOption1[1]->text(), QStringLiteral("Alpha"));
        QCOMPARE(f.SSOption1[2]->text(), QStringLiteral("Beta"));
        // The start button is hidden on opening, on offer once a period and an analyser are set,
        // and hidden again by the count.
        QVERIFY(f.start->isHidden());
        ttPeriod(f, QDate(2026, 1, 1), QDate(2026, 1, 31));
        f.SSOption1[2]->click();
        QVERIFY(!f.start->isHidden());
        f.start->click();
        QVERIFY(f.start->isHidden());
        // Only P2's result is listed; without the analyser choice the grid would show Sodium 2 and
        // Potassium 1. The totals below still cover both analysers: 3 tests on 2 samples, 3 / 2 =
        // 1.50.
        QCOMPARE(ttGridRows(f.grid), QStringList{"Sodium|1"});
        QCOMPARE(f.ltotal->text(), QStringLiteral("3"));
        QCOMPARE(f.lsamples->text(), QStringLiteral("2"));
        QCOMPARE(f.ltps->text(), QStringLiteral("1.50"));

        // Printed before the period changes, so the document holds the January figures.
        f.Print_Click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        for (const char* line : {"Total Number of Tests", "Parameter", "Sodium", "Total Tests: 3", "Tests per Sample: 1.50"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));

        // A period without results leaves no earlier totals on the screen.
        ttPeriod(f, QDate(2025, 1, 1), QDate(2025, 1, 31));
        // click() works on a hidden button as long as it is enabled, so the count runs whether or
        // not the new dates brought the button back.
        f.start->click();
        QCOMPARE(f.ltotal->text(), QStringLiteral("0"));
        QCOMPARE(f.lsamples->text(), QStringLiteral("0"));
        // With 0 samples there is nothing to divide by, and the field shows a plain "0" instead of
        // "0.00".
        QCOMPARE(f.ltps->text(), QStringLiteral("0"));
    }

    void oneBiochemistryAnalyserCountsEvery()
    {
        // Saved before the screen opens, so that it starts with one named analyser: option 0 then
        // bears that name and options 1 and 2 are hidden.
        qv::SaveOptionSetting(QStringLiteral("BioAn2"), QString());
        ttBio(1, "NA", at(2026, 1, 5), "P1");
        ttBio(2, "NA", at(2026, 1, 6), "P2");
        auto& f = qvtest::openScreen<qv::frmBioTotalTests>();
        QCOMPARE(f.SSOption1[0]->text(), QStringLiteral("Alpha"));
        QVERIFY(f.SSOption1[1]->isHidden());
        QVERIFY(f.SSOption1[2]->isHidden());
        ttPeriod(f, QDate(2026, 1, 1), QDate(2026, 1, 31));
        f.SSOption1[0]->click();
        f.start->click();
        // The results carry P1 and P2 and both are counted, so option 0 does not filter by
        // analyser.
        QCOMPARE(ttGridRows(f.grid), QStringList{"Sodium|2"});
    }

    void immunologyCountsAtLoad()
    {
        db::exec(0, "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, InUse) VALUES ('IGE', 'IgE', 'IgE total', 1)");
        db::exec(0, "INSERT INTO ImmResults (SampleID, Code, Result, RunDate, RunTime, Analyser) VALUES (1, 'IGE', '1', ?, ?, '3')",
                 {QDateTime(QDate::currentDate(), QTime(8, 0)), QDateTime(QDate::currentDate(), QTime(8, 0))});
        // Opened after the result is stored, because this test presses no start button: the
        // figures come from the count made on opening. The result is dated today to fall in the
        // period the screen sets itself.
        auto& f = qvtest::openScreen<qv::frmImmTotalTests>();
        QCOMPARE(f.SSOption1[3]->text(), QStringLiteral("Prospec"));
        QVERIFY(f.SSOption1[2]->isHidden());
        QCOMPARE(ttGridRows(f.grid), QStringList{"IgE total|1"});
        QCOMPARE(f.ltotal->text(), QStringLiteral("1"));
    }

    void coagulationToolbarByTags()
    {
        db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('12000', 'Anti Xa')");
        db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime) VALUES (1, '12000', '1', 'S', ?, ?)",
                 {at(2026, 1, 5), at(2026, 1, 5)});
        // Code 77 has no row in CoagTestDefinitions, so it reaches neither the grid nor the total,
        // which stays 1 instead of 2.
        db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime) VALUES (1, '77', '1', 'S', ?, ?)",
                 {at(2026, 1, 5), at(2026, 1, 5)});
        auto& f = qvtest::openScreen<qv::frmCoagTotalTests>();
        QVERIFY(f.SSOption1.isEmpty());
        ttPeriod(f, QDate(2026, 1, 1), QDate(2026, 1, 31));
        f.Toolbar1_1->trigger();
        QVERIFY(!f.Toolbar1_1->isEnabled());
        QCOMPARE(ttGridRows(f.grid), QStringList{"Anti Xa|1"});
        QCOMPARE(f.ltotal->text(), QStringLiteral("1"));
        QCOMPARE(f.lsamples->text(), QStringLiteral("1"));
        // Sent by hand because setDate() does not emit editingFinished. The signal makes the
        // action available again after the count disabled it.
        emit f.dtTo->editingFinished();
        QVERIFY(f.Toolbar1_1->isEnabled());
    }

    void endocrinologyEndsWithTotal()
    {
        db::exec(0, "INSERT INTO EndTestDefinitions (Code, ShortName, InUse, PrintPriority) VALUES ('E1', 'TSH', 1, 1)");
        auto& f = qvtest::openScreen<qv::frmEndTotalTests>();
        QCOMPARE(f.lstTest->count(), 1);
        // This screen has no total label; its total is the last row of the grid, which is why the
        // printout lacks a "Total Tests:" line too.
        QVERIFY(f.ltotal == nullptr);
        f.obetween_Click(6);
        // No results are stored, yet two blank rows and a total of 0 remain. The extra parentheses
        // keep the macro from splitting the list at its commas.
        QCOMPARE(ttGridRows(f.grid), (QStringList{"|", "|", "Total|0"}));
        f.Print_Click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(!text.contains(QStringLiteral("Total Tests:")), qPrintable(text));
    }

    void sourcePanelsScreen()
    {
        auto& f = qvtest::openScreen<qv::frmStatSources>();
        QCOMPARE(f.dtFrom->date(), QDate::currentDate().addDays(-365));
        f.bCalc->click();
        // The heading and one blank row.
        QCOMPARE(f.g->rows(), 2); // no panel of wards
        // The doubled quote is SQL's way to write one quote, so Content equals the clinician of
        // the sample below and the name has to match despite its apostrophe.
        db::exec(0, "INSERT INTO SourcePanels (SourcePanelName, SourcePanelType, Content, ListOrder) "
                    "VALUES ('Surgical', 'C', 'Mr O''Brien', 1)");
        sample({1, QDateTime(QDate::currentDate(), QTime(9, 0)), QStringLiteral("Mr O'Brien")});
        f.oSource[1]->click();
        f.bCalc->click();
        // One sample and no results: the first figure is 1 and the others stay 0.
        QCOMPARE(ttGridRows(f.g), QStringList{"Surgical|1|0|0|0"});
    }

    void gpClinicianWardScreen()
    {
        // Half a minute before midnight: a period that ended at 23:59:00 would miss both the
        // sample and its result.
        const QDateTime today(QDate::currentDate(), QTime(23, 59, 30));
        sample({1, today, QStringLiteral("Dr Who"), QStringLiteral("Surg OPD"), QStringLiteral("Dr Green")});
        ttBio(1, "NA", today, "P1");
        auto& f = qvtest::openScreen<qv::frmGPClinWard>();
        f.cmdStart->click();
        QVERIFY(f.lblCalculating->isHidden());
        // The one result counts once for each of the sample's three sources, so the last column is
        // 1 + 1 + 1 = 3 and not a number of tests.
        QCOMPARE(ttGridRows(f.g), QStringList{"Na|1|1|1|3"});
        QCOMPARE(ttGridRows(f.gOPD), QStringList{"Na|1"});
    }
};

QV_TEST(TestTestTotalsScreens)
#include "tst_testtotalsscreens.moc"
