// The totals screens and their chart, offscreen: what a user sees after a count.
#include "../StatisticsFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/frmCoagSourceTotals.h"
#include "statistics/screens/frmGraph.h"
#include "statistics/screens/frmTotHaem.h"
#include "statistics/screens/frmTotals.h"
#include "frame/core/basOptions.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/XlsxRead.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace statisticstest;

namespace {

// A two-column grid as the haematology screen leaves it: heading, sources, "Total".
void haemGrid(qv::FlexGrid& g, const QList<QStringList>& rows)
{
    g.setCols(2);
    // One row more than the data, for the heading in row 0, which stays blank. So rows[0] lands in
    // grid row 1. Each inner list must hold at least two texts, or the loop below reads past its
    // end.
    g.setRows(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c)
            g.setTextMatrix(r + 1, c, rows[r][c]);
}

// Does nothing for a screen that is not loaded, so it serves both as the general tidying up in
// cleanup and in the middle of a test that closes the chart itself.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace

class TestTotalsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The same name as the second hospital below. The department screen is expected to
        // preselect it although Ashdown is stored first.
        qv::HospName[0] = QStringLiteral("Pellbrook");
        hospital("1", QStringLiteral("Ashdown"), 1);
        hospital("2", QStringLiteral("Pellbrook"), 2);
        // The clinician carries "2", the code of Pellbrook, and the samples in these tests name
        // him as their source.
        source("Clinicians", "DW", QStringLiteral("Dr Who"), "2");
    }
    void cleanup()
    {
        // The chart is listed too, because the totals screens open it themselves when their graph
        // button is clicked.
        unloadIfLoaded<qv::frmGraph>();
        unloadIfLoaded<qv::frmTotals>();
        unloadIfLoaded<qv::frmTotHaem>();
        unloadIfLoaded<qv::frmCoagSourceTotals>();
    }

    void graphOfOneSourceAndItsToggles()
    {
        qv::FlexGrid g;
        haemGrid(g, {{"Dr Who", "12.50"}, {"Total", "12.50"}});
        auto& f = qvtest::openScreen<qv::frmGraph>();
        // The last argument covers the rows that are not sources, here the heading and "Total".
        // The grid has 3 rows, so 3 - 2 = 1 point is drawn.
        f.DrawGraph(QStringLiteral("Clinicians"), &g, 2);
        QCOMPARE(f.labels(), QStringList{"Dr Who"});
        QCOMPARE(f.title(), QStringLiteral("Clinicians"));
        QCOMPARE(f.chartType(), 0);
        QList<int> types;
        // Four clicks go once round the chart types: from 0 to 1, 2, 3 and back to 0.
        for (int i = 0; i < 4; ++i) {
            f.cmdToggle->click();
            types << f.chartType();
        }
        QCOMPARE(types, (QList<int>{1, 2, 3, 0}));
        // Points count from 0, unlike grid rows, where the first source is row 1. The series name
        // then shows the selected point's figure as the grid had it.
        f.selectPoint(0);
        QCOMPARE(f.seriesName(), QStringLiteral("12.50"));
    }

    void graphTakesColumnTwoOfAWideGrid()
    {
        qv::FlexGrid g;
        g.setCols(4);
        g.setRows(8); // heading, two sources, the coagulation screen's five closing rows
        g.setTextMatrix(1, 0, QStringLiteral("Dr Who"));
        // A decoy: a chart that read column 1, as it does for a two-column grid, would give "2"
        // here instead of the "3" of column 2.
        g.setTextMatrix(1, 1, QStringLiteral("2"));
        g.setTextMatrix(1, 2, QStringLiteral("3"));
        g.setTextMatrix(2, 0, QStringLiteral("Dr No"));
        g.setTextMatrix(2, 2, QStringLiteral("1"));
        auto& f = qvtest::openScreen<qv::frmGraph>();
        // 8 rows less 6, the heading and five closing rows, leave the two sources. The closing
        // rows are blank in this test and must not turn up as points.
        f.DrawGraph(QStringLiteral("Ward"), &g, 6);
        QCOMPARE(f.values(), (QStringList{"3", "1"}));
    }

    void departmentTotalsScreen()
    {
        // One sample in January and one in February, so the count has to run across the end of a
        // month to reach 2.
        sample({1, at(2026, 1, 20), "Dr Who"});
        result("BioResults", 1, "NA", at(2026, 1, 20));
        sample({2, at(2026, 2, 3), "Dr Who"});
        result("BioResults", 2, "NA", at(2026, 2, 3));
        // The lambda gives the screen its department; the results stored above are in BioResults
        // to suit it.
        auto& f = qvtest::openScreen<qv::frmTotals>([](qv::frmTotals& s) { s.TotDept = QStringLiteral("Bio"); });
        QCOMPARE(f.cmbHosp->currentText(), QStringLiteral("Pellbrook"));
        // The chart waits for a count.
        f.bGraph->click();
        QVERIFY(!qv::Screen::isLoaded<qv::frmGraph>());
        f.calFrom->setDate(QDate(2026, 1, 1));
        f.calTo->setDate(QDate(2026, 2, 28));
        f.bReCalc->click();
        // The count hides its own button, and further down the progress frame is hidden again as
        // well.
        QVERIFY(f.bReCalc->isHidden());
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("Dr Who"));
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("2"));
        // Addressed from the end, since the number of rows depends on how many sources were found.
        QCOMPARE(f.g->textMatrix(f.g->rows() - 1, 0), QStringLiteral("Total"));
        QVERIFY(f.fraProgress->isHidden());
        f.bGraph->click();
        QVERIFY(qv::Screen::isLoaded<qv::frmGraph>());
        // The chart shows a share and not the count: Dr Who has 2 of the 2 samples, which is
        // 100.00.
        QCOMPARE(qv::Screen::instance<qv::frmGraph>().values(), QStringList{"100.00"});
        QCOMPARE(qv::Screen::instance<qv::frmGraph>().title(), QStringLiteral("Clinicians"));
        unloadIfLoaded<qv::frmGraph>();

        // The printout leaves out the tests per sample.
        f.bprint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Totals: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Dr Who")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("T/S")), qPrintable(text));

        // Set before the export, so the workbook goes to the tests' temporary folder.
        qv::setExportFolder(qvtest::tempDir());
        f.cmdExcel->click();
        // QDir::Time sorts the newest first, so files.first() is the workbook just written even if
        // the folder holds older ones.
        const QStringList files = QDir(qv::exportFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        const auto sheet = xlsxtest::readSheet(QDir(qv::exportFolder()).filePath(files.first()));
        QVERIFY(sheet.text.values().contains(QStringLiteral("Dr Who")));
    }

    void haematologyWrongDatesChangeNothing()
    {
        auto& f = qvtest::openScreen<qv::frmTotHaem>();
        qv::BoxHook::setRecording(true);
        f.calFrom->setDate(QDate(2026, 3, 2));
        f.calTo->setDate(QDate(2026, 3, 1));
        // The answer is queued before the click, because the message comes up while the click is
        // still being handled.
        qv::BoxHook::push(qv::vbOK);
        f.cmdRecalc->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("Wrong date selection. From date cannot be greater than To date"));
        // Blank and not "0": the count never ran. The grid likewise keeps its heading and one
        // blank row.
        QCOMPARE(f.lblFbc->text(), QString());
        QCOMPARE(f.grdHaem->rows(), 2);
        QCOMPARE(f.grdHaem->textMatrix(0, 1), QStringLiteral("Tests"));
    }

    void haematologyScreenCounts()
    {
        sample({1, at(2026, 3, 1), "Dr Who"});
        // One row with both a WBC and a cESR: it counts once as FBC and once as ESR, while the
        // overall total is 1 and not 2.
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, cESR) VALUES (1, ?, ?, '6.0', 1)",
                 {at(2026, 3, 1), at(2026, 3, 1)});
        auto& f = qvtest::openScreen<qv::frmTotHaem>();
        f.calFrom->setDate(QDate(2026, 3, 1));
        f.calTo->setDate(QDate(2026, 3, 31));
        f.cmdRecalc->click();
        QCOMPARE(f.lblFbc->text(), QStringLiteral("1"));
        QCOMPARE(f.lblEsr->text(), QStringLiteral("1"));
        QCOMPARE(f.lblTot->text(), QStringLiteral("1"));
        QCOMPARE(f.grdHaem->textMatrix(1, 0), QStringLiteral("Dr Who"));
        QCOMPARE(f.grdHaem->textMatrix(2, 0), QStringLiteral("Total"));
        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        // "End of REport" is spelled as the printout has it; contains() is case-sensitive here, so
        // changing the capitals on one side alone fails the test.
        for (const char* line : {"Tests from", "Dr Who", "FBC : 1", "ESR : 1", "End of REport"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
        f.o[1]->click(); // another kind empties the grid and the totals
        QCOMPARE(f.grdHaem->rows(), 2);
        QCOMPARE(f.lblFbc->text(), QString());
    }

    // A count that could not be read leaves neither a 0 nor an earlier
    // count's figures on show, so nothing of them is printed under the new dates.
    void haematologyCountNotReadShowsNoFigure()
    {
        sample({1, at(2026, 3, 1), "Dr Who"});
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, cESR) VALUES (1, ?, ?, '6.0', 1)",
                 {at(2026, 3, 1), at(2026, 3, 1)});
        auto& f = qvtest::openScreen<qv::frmTotHaem>();
        f.calFrom->setDate(QDate(2026, 3, 1));
        f.calTo->setDate(QDate(2026, 3, 31));
        f.cmdRecalc->click();
        // Makes sure there are figures to be left behind; without a first count that worked, the
        // blank labels below would prove nothing.
        QCOMPARE(f.lblFbc->text(), QStringLiteral("1"));
        f.calFrom->setDate(QDate(2026, 4, 1));
        f.calTo->setDate(QDate(2026, 4, 30));
        // Recording is on before the connection closes, so a message about the failed count is
        // recorded and does not hold up the test.
        qv::BoxHook::setRecording(true);
        db::Cnxn(0).close();
        f.cmdRecalc->click();
        // Reopened before anything else is checked: a failed check leaves the function at once,
        // and the next test's init needs the database.
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        // Removes what the failed count may have written there, so that it does not carry over
        // into later tests.
        QFile::remove(qv::KeptErrorsFile());
        for (QLabel* l : {f.lblFbc, f.lblEsr, f.lblTot, f.lblRa, f.lblFilm})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName() + QStringLiteral(" shows ") + l->text()));
        // Column 0 is checked in each row below the heading, so neither a source nor the "Total"
        // caption may remain.
        for (int r = 1; r < f.grdHaem->rows(); ++r)
            QCOMPARE(f.grdHaem->textMatrix(r, 0), QString());
    }

    void coagulationScreenCounts()
    {
        db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('PT', 'PT')");
        // Two in the afternoon on the last day of the period: an end date taken as midnight at the
        // start of 30 April would lose this sample.
        sample({1, at(2026, 4, 30, 14), "Dr Who"});
        result("CoagResults", 1, "PT", at(2026, 4, 30, 14));
        auto& f = qvtest::openScreen<qv::frmCoagSourceTotals>();
        f.calFromDate->setDate(QDate(2026, 4, 1));
        f.calToDate->setDate(QDate(2026, 4, 30));
        f.bRecalc->click();
        // Heading, one source and five closing rows: 1 + 1 + 5 = 7. Row 6, read below, is
        // therefore the last one.
        QCOMPARE(f.g->rows(), 7);
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("1.00"));
        QCOMPARE(f.g->textMatrix(6, 2), QStringLiteral("1"));
        f.bprint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Totals between ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Dr Who")), qPrintable(text));
        f.bGraph->click();
        // One label, so the five closing rows are kept out of the chart.
        QCOMPARE(qv::Screen::instance<qv::frmGraph>().labels(), QStringList{"Dr Who"});
    }

    // Another kind of source chosen after a count, without counting again:
    // the grid still holds the clinicians, and the chart says so.
    void theChartNamesTheKindCounted_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        // The two screens word the title differently, plural here and singular for coagulation, so
        // the expected title is part of the row.
        QTest::newRow("department totals") << "totals" << "Clinicians";
        QTest::newRow("coagulation source totals") << "coag" << "Clinician";
    }
    void theChartNamesTheKindCounted()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('PT', 'PT')");
        sample({1, at(2026, 4, 20, 14), "Dr Who"});
        // Both departments get a result whichever row is running, which lets the two branches
        // share one setup.
        result("BioResults", 1, "NA", at(2026, 4, 20, 14));
        result("CoagResults", 1, "PT", at(2026, 4, 20, 14));
        if (screen == QLatin1String("totals")) {
            auto& f = qvtest::openScreen<qv::frmTotals>([](qv::frmTotals& s) { s.TotDept = QStringLiteral("Bio"); });
            f.calFrom->setDate(QDate(2026, 4, 1));
            f.calTo->setDate(QDate(2026, 4, 30));
            f.bReCalc->click();
            // The order matters: the kind changes after the count and before the chart, with no
            // second count between. A title taken from the current choice would be wrong here.
            f.o[1]->click();
            f.bGraph->click();
        } else {
            auto& f = qvtest::openScreen<qv::frmCoagSourceTotals>();
            f.calFromDate->setDate(QDate(2026, 4, 1));
            f.calToDate->setDate(QDate(2026, 4, 30));
            f.bRecalc->click();
            f.o[1]->click();
            f.bGraph->click();
        }
        QVERIFY(qv::Screen::isLoaded<qv::frmGraph>());
        // Shows that the choice left the counted rows in place, unlike on the haematology screen,
        // where choosing another kind empties the grid.
        QCOMPARE(qv::Screen::instance<qv::frmGraph>().labels(), QStringList{"Dr Who"});
        QCOMPARE(qv::Screen::instance<qv::frmGraph>().title(), title);
    }

    // Each screen takes the user's font when one is set.
    void screensTakeTheUsersFont()
    {
        // Set before the screens are opened, as they take the font while they are being built.
        qv::FONT.setAll(QStringLiteral("DejaVu Serif"));
        auto& totals = qvtest::openScreen<qv::frmTotals>([](qv::frmTotals& s) { s.TotDept = QStringLiteral("Bio"); });
        auto& haem = qvtest::openScreen<qv::frmTotHaem>();
        auto& coag = qvtest::openScreen<qv::frmCoagSourceTotals>();
        // Reset before the checks, because a failed QCOMPARE returns at once and would leave the
        // font set for later tests. The open screens keep the font they took.
        qv::FONT.reset();
        // family() gives the name that was asked for, so this holds on a machine without that font
        // too.
        QCOMPARE(totals.o[0]->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(haem.o[0]->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(coag.o[0]->font().family(), QStringLiteral("DejaVu Serif"));
    }
};

QV_TEST(TestTotalsScreens)
#include "tst_totalsscreens.moc"
