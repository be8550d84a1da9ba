// The statistics by source and the statistics collection, offscreen: what a
// user sees after a count, and what the spreadsheet holds.
#include "../StatisticsFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/frmStatisticsCollection.h"
#include "statistics/screens/frmSuperStats.h"
#include "support/OpenScreen.h"
#include "support/TestSupport.h"
#include "support/XlsxRead.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace statisticstest;

namespace tst_sourcestatisticsscreens {

// Tests here open one of two screens, and cleanup calls this for both. The check leaves the one
// that was not opened alone.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// 39 characters, longer than the 25 a hospital button shows. The same text names the hospital in
// init and in the samples, so that choosing the button finds them.
const QString LongHospital = QStringLiteral("Pellbrook And District General Hospital");

// Uses one moment for the run, the demographics and the receipt of a sample. Turnaround is later
// counted from it to the RunTime of the result. The hospital is the same for every sample added
// here, and an empty gp makes a sample without a GP.
void registered(qint64 id, const QDateTime& run, const QString& gp)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, GP, Hospital, RooH, DateTimeDemographics, RecDate) "
                "VALUES (?, ?, ?, ?, 1, ?, ?)",
             {id, run, gp, LongHospital, run, run});
}

// The first cells of the grid's rows below the heading, the empty row left out.
QStringList namedRows(const qv::FlexGrid* g)
{
    QStringList out;
    // Keeps the order of the screen, so comparing the result with a list also checks the sort.
    for (int r = 1; r < g->rows(); ++r)
        if (!g->textMatrix(r, 0).isEmpty())
            out.append(g->textMatrix(r, 0));
    return out;
}

// The newest spreadsheet of the export folder, read back.
xlsxtest::Sheet lastExport()
{
    // The latest file comes first. An empty folder gives an empty sheet, on which the caller's
    // check fails.
    const QStringList files = QDir(qv::exportFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return {};
    return xlsxtest::readSheet(QDir(qv::exportFolder()).filePath(files.first()));
}

} // namespace tst_sourcestatisticsscreens

namespace sss = tst_sourcestatisticsscreens;

// The tests cover two screens: frmSuperStats, which counts tests per source, and
// frmStatisticsCollection, which lists samples with their turnaround. Both rely on the hospital,
// the two tests and the GP that init adds, and on dates set before Start is pressed.
class TestSourceStatisticsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        hospital("1", sss::LongHospital);
        // Na has the lower PrintPriority and K the next, which matches their order in the
        // statistics grid: column 1 and column 2.
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, PrintPriority, InUse) VALUES "
                    "('NA', 'Na', 'Sodium', 1, 1), ('K', 'K', 'Potassium', 2, 1)");
        // Dr Who is the one GP on file. Dr Ash, used below, is known from the samples alone and
        // still gets a row.
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, InUse) VALUES ('W', 'Dr Who', '1', 1)");
        qv::setExportFolder(qvtest::tempDir());
    }
    void cleanup()
    {
        sss::unloadIfLoaded<qv::frmSuperStats>();
        sss::unloadIfLoaded<qv::frmStatisticsCollection>();
    }

    void aTickedFilterWithoutAChoiceIsRefusedGpFirst()
    {
        auto& f = qvtest::openScreen<qv::frmSuperStats>();
        qv::BoxHook::setRecording(true);
        // The second box is ticked before the first, yet the message must ask for the GP. The
        // order of the checks decides, not the order of the ticks.
        f.chkCriteria[1]->click();
        f.chkCriteria[0]->click();
        QVERIFY(f.cmbList[0]->isEnabled());
        // The answer has to be queued before the click, as the message box opens and waits inside
        // it.
        qv::BoxHook::push(qv::vbOK);
        f.cmdStart->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Please select GP first"});
        // An empty heading cell shows that no count was started.
        QVERIFY(f.grdStats->textMatrix(0, 0).isEmpty());
        // Clearing the box empties and disables its combo.
        f.cmbList[1]->setEditText(QStringLiteral("Dr No"));
        // Text is typed first, so that there is something for the clearing to remove.
        f.chkCriteria[1]->click();
        QVERIFY(!f.cmbList[1]->isEnabled());
        QCOMPARE(f.cmbList[1]->currentText(), QString());

        // With the filters settled, a reversed period is refused and counts nothing.
        f.chkCriteria[0]->click();
        f.dtFrom->setDate(QDate(2026, 3, 2));
        f.dtTo->setDate(QDate(2026, 3, 1));
        qv::BoxHook::push(qv::vbOK);
        f.cmdStart->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Wrong date selection. From date cannot be greater than To date"));
        QVERIFY(f.grdStats->textMatrix(0, 0).isEmpty());
    }

    void countHideZeroColumnsSortAndExport()
    {
        // One Na for Dr Who and two for Dr Ash, three in all, and no K. The K column is therefore
        // the one to be hidden.
        sss::registered(1, at(2026, 1, 5), QStringLiteral("Dr Who"));
        result("BioResults", 1, "NA", at(2026, 1, 5));
        sss::registered(2, at(2026, 1, 6), QStringLiteral("Dr Ash"));
        result("BioResults", 2, "NA", at(2026, 1, 6));
        sss::registered(3, at(2026, 1, 7), QStringLiteral("Dr Ash"));
        result("BioResults", 3, "NA", at(2026, 1, 7));
        auto& f = qvtest::openScreen<qv::frmSuperStats>();
        // init adds one hospital, so one button is shown and the next stays hidden.
        QVERIFY(f.optHosp[0]->isVisible());
        QVERIFY(f.optHosp[1]->isHidden());
        // The name of 39 characters is cut to 25 for the button. The count below must still find
        // the samples stored under the full name.
        QCOMPARE(f.optHosp[0]->text().size(), 25);
        f.optHosp[0]->click();
        f.dtFrom->setDate(QDate(2026, 1, 1));
        f.dtTo->setDate(QDate(2026, 1, 31));
        f.cmdStart->click();
        QVERIFY(f.grdStats->isVisible());
        QCOMPARE(f.grdStats->textMatrix(0, 1), QStringLiteral("Na"));
        // Samples without a source have their own row ahead of the named ones, even when it counts
        // nothing. The last row is the total and column 3 the sum over the tests: 1 + 2 = 3.
        QCOMPARE(f.grdStats->textMatrix(1, 0), QStringLiteral("Not Assigned"));
        QCOMPARE(f.grdStats->textMatrix(2, 0), QStringLiteral("Dr Ash"));
        QCOMPARE(f.grdStats->textMatrix(f.grdStats->rows() - 1, 3), QStringLiteral("3"));

        // K was asked for by nobody: hidden with the box ticked, back without a new run.
        f.chkHideZeroCount->click();
        // A hidden column keeps its place with width 0, so the column numbers used below do not
        // shift.
        QCOMPARE(f.grdStats->colWidth(2), 0);
        QCOMPARE(f.grdStats->colWidth(1), 1000);
        // With the results gone a new count would find nothing. That Dr Ash is still listed after
        // the box is cleared shows the column came back from the figures already on show.
        db::exec(0, "DELETE FROM BioResults");
        f.chkHideZeroCount->click();
        QCOMPARE(f.grdStats->colWidth(2), 1000);
        QCOMPARE(f.grdStats->textMatrix(2, 0), QStringLiteral("Dr Ash"));

        // A heading click sorts every row below it, descending first.
        f.grdStats->clickCell(0, 3);
        // By the sum in column 3: the total 3, Dr Ash 2, Dr Who 1, Not Assigned 0. The second
        // click turns this round. The total line moves like any other row.
        QCOMPARE(sss::namedRows(f.grdStats), (QStringList{"TOTAL", "Dr Ash", "Dr Who", "Not Assigned"}));
        f.grdStats->clickCell(0, 3);
        QCOMPARE(sss::namedRows(f.grdStats), (QStringList{"Not Assigned", "Dr Who", "Dr Ash", "TOTAL"}));

        f.cmdExcel->click();
        QVERIFY(sss::lastExport().text.values().contains(QStringLiteral("Dr Who")));
    }

    void collectionListsTurnaroundAndExportsWhatIsOnShow()
    {
        // Sample 5 is in at 9:00 and run at 11:00, a turnaround of 120 minutes. Sample 6 takes 30
        // minutes and has no GP. With the limit at one hour, one of the two is over it.
        sss::registered(5, QDateTime(QDate(2026, 2, 3), QTime(9, 0)), QStringLiteral("Dr Who"));
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (5, 'NA', '140', ?)",
                 {QDateTime(QDate(2026, 2, 3), QTime(11, 0))});
        sss::registered(6, QDateTime(QDate(2026, 2, 3), QTime(9, 0)), QString());
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (6, 'K', '4.2', ?)",
                 {QDateTime(QDate(2026, 2, 3), QTime(9, 30))});
        auto& f = qvtest::openScreen<qv::frmStatisticsCollection>();
        QVERIFY(!f.tabResults->isTabVisible(1));
        QCOMPARE(f.cmbHours->currentText(), QStringLiteral("01"));
        // No department chosen yet: Start does nothing.
        f.cmdRecalc->click();
        // The heading and one empty row, as the screen opened.
        QCOMPARE(f.G7->rows(), 2);

        // Calls the handler directly to choose a department, which fills the list with the two
        // tests from init.
        f.lstSites_Click(0);
        QCOMPARE(f.lstDefinitions->count(), 2);
        f.dtFrom->setDate(QDate(2026, 2, 1));
        f.dtTo->setDate(QDate(2026, 2, 28));
        // Filling the list selects nothing. A run without a chosen test stops before it lists
        // anything.
        for (int i = 0; i < f.lstDefinitions->count(); ++i)
            f.lstDefinitions->item(i)->setSelected(true);
        f.cmdRecalc->click();
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("2"));
        QCOMPARE(f.txtOver1hr->text(), QStringLiteral("1"));
        QCOMPARE(f.G7->rows(), 4); // heading, two samples, an empty row
        // Columns 0 to 9 are fixed, and the chosen tests follow from 10 on under their long names
        // in capitals. Potassium comes before Sodium here, although its print priority is later.
        QCOMPARE(f.G7->textMatrix(0, 10), QStringLiteral("POTASSIUM"));
        QCOMPARE(f.G7->textMatrix(1, 0), QStringLiteral("6"));
        // 9:00 to 11:00 is 120 minutes, over the limit of 60, so the cell is red. The 30 minutes
        // of sample 6 are below it and stay unmarked.
        QCOMPARE(f.G7->textMatrix(2, 9), QStringLiteral("120"));
        QCOMPARE(f.G7->cellBackColor(2, 9), QColor(255, 0, 0));
        QCOMPARE(f.G7->textMatrix(1, 9), QStringLiteral("30"));
        QVERIFY(f.G7->cellBackColor(1, 9) != QColor(255, 0, 0));

        // A ticked GP box with nothing chosen keeps the samples that have a GP.
        f.chkGP->click();
        // Index -1 leaves the combo without a choice. Sample 6 has no GP and drops out, so sample
        // 5 moves up to row 1.
        f.cmbGp->setCurrentIndex(-1);
        f.cmdRecalc->click();
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("1"));
        QCOMPARE(f.G7->textMatrix(1, 3), QStringLiteral("Dr Who"));

        f.G7->setColWidth(5, 0); // the clinician column put out of sight
        f.cmdExcel->click();
        const xlsxtest::Sheet sheet = sss::lastExport();
        QCOMPARE(sheet.text.value("A1"), QStringLiteral("Counts from Statistics Collection Searches "));
        QCOMPARE(sheet.text.value("A2"), QStringLiteral("Sample ID"));
        QCOMPARE(sheet.text.value("F2"), QStringLiteral("Run Date"));
        QVERIFY(!sheet.text.values().contains(QStringLiteral("Clinician")));
        // Row 1 of the sheet holds the title and row 2 the headings, so the first sample is in row
        // 3.
        QCOMPARE(sheet.text.value("A3"), QStringLiteral("5"));
        // The turnaround over the limit is red in the file as on screen.
        QCOMPARE(sheet.text.value("I3"), QStringLiteral("120"));
        QCOMPARE(sheet.fill.value("I3"), QStringLiteral("#ff0000"));
        QCOMPARE(sheet.fontColour.value("I3"), QStringLiteral("#ffffff"));
        // The neighbouring cell has no fill: the mark belongs to the turnaround and not to the
        // whole row.
        QCOMPARE(sheet.fill.value("H3"), QString());
        // The title spans what was exported: ten fixed columns and two tests, less the hidden one,
        // make eleven, A to K.
        QVERIFY(sheet.merged.contains(QStringLiteral("A1:K1")));
        QVERIFY(sheet.bold.value("A2"));

        // A refused period clears the list: Export finds nothing of the last
        // period to put under the new dates.
        qv::BoxHook::setRecording(true);
        // From is still 1 February, so this end date reverses the period.
        f.dtTo->setDate(QDate(2026, 1, 1));
        f.cmdRecalc->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Wrong date selection. From date cannot be greater than To date"));
        QCOMPARE(f.G7->rows(), 2);
        QCOMPARE(f.G7->textMatrix(1, 0), QString());
        // The columns of the two tests go as well, which leaves the ten fixed ones.
        QCOMPARE(f.G7->cols(), 10);
        QCOMPARE(f.txtResultTotal->text(), QString());
        f.cmdExcel->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No Demographics to export"));
    }

    // A limit that is no whole number of hours stops the run before it reads
    // anything; it is logged and told as what it is, not as a failed read.
    void collectionLimitMustBeWhole_data()
    {
        // One row is a number with a fraction and the other no number at all. Both must lead to
        // the same message, with the text quoted as typed.
        QTest::addColumn<QString>("limit");
        QTest::newRow("an hour and a half") << "1.5";
        QTest::newRow("a word") << "two";
    }
    void collectionLimitMustBeWhole()
    {
        QFETCH(QString, limit);
        db::exec(0, "INSERT INTO Demographics (SampleID, DateTimeDemographics) VALUES (1, ?)", {QDateTime::currentDateTime()});
        auto& f = qvtest::openScreen<qv::frmStatisticsCollection>();
        f.lstSites_Click(0);
        // A test has to be chosen, or the run could stop for want of one and the limit would not
        // be what is tested.
        f.lstDefinitions->item(0)->setSelected(true);
        // The combo takes free text, which is how a value outside its list gets in.
        f.cmbHours->setEditText(limit);
        // Empties the record first. The comparison below is with the whole list of messages, so a
        // second box would make it fail.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.cmdRecalc->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("The limit must be whole hours: \"%1\" is not a whole "
                                                                  "number. Nothing was listed.")
                                                       .arg(limit)});
        QCOMPARE(f.txtResultTotal->text(), QString());
        QCOMPARE(f.G7->textMatrix(1, 0), QString());
        // One entry, logged under the name of the handler. A second one would mean the run went on
        // and failed again.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ProcedureName = 'cmdRecalc_Click'").toInt(), 1);
    }

    // A heading click sorts the total line in among the sources; hiding the
    // tests nobody asked for still goes by the totals, not by the last row.
    void hidingUnaskedTestsAfterASort_data()
    {
        // A positive number is the count of clicks on the sum in column 3. A negative one stands
        // for a single click on the sources' names in column 0, and the loop over the clicks then
        // does nothing.
        QTest::addColumn<int>("clicks");
        QTest::newRow("after a descending sort") << 1;
        QTest::newRow("after an ascending sort") << 2;
        QTest::newRow("after a sort by the sources' names") << -1;
    }
    void hidingUnaskedTestsAfterASort()
    {
        QFETCH(int, clicks);
        // One Na for each doctor and no K, so the totals are 2 for Na and 0 for K.
        sss::registered(1, at(2026, 1, 5), QStringLiteral("Dr Who"));
        result("BioResults", 1, "NA", at(2026, 1, 5));
        sss::registered(2, at(2026, 1, 6), QStringLiteral("Dr Ash"));
        result("BioResults", 2, "NA", at(2026, 1, 6));
        auto& f = qvtest::openScreen<qv::frmSuperStats>();
        f.optHosp[0]->click();
        f.dtFrom->setDate(QDate(2026, 1, 1));
        f.dtTo->setDate(QDate(2026, 1, 31));
        f.cmdStart->click();
        QCOMPARE(f.grdStats->textMatrix(0, 1), QStringLiteral("Na"));
        QCOMPARE(f.grdStats->textMatrix(0, 2), QStringLiteral("K"));
        if (clicks < 0)
            f.grdStats->clickCell(0, 0);
        for (int i = 0; i < clicks; ++i)
            f.grdStats->clickCell(0, 3);
        f.chkHideZeroCount->click();
        // After one descending click the order runs from the total, 2, down to Not Assigned, 0.
        // Going by the last row would find 0 for Na as well and hide it. Going by the totals keeps
        // Na and hides K alone.
        QCOMPARE(f.grdStats->colWidth(1), 1000);
        QCOMPARE(f.grdStats->colWidth(2), 0);
        // The sum over the tests is no test and must stay in sight.
        QVERIFY(f.grdStats->colWidth(3) > 0);
    }

    // A Start that stops before listing empties the list, and the totals
    // beside it go with it: none of the last list's figures stays on show.
    void aStartThatStopsKeepsNoFiguresOfTheLastList_data()
    {
        // Two ways to make Start stop early. Both begin from the same filled list, so whatever is
        // still on show afterwards is left over from it.
        QTest::addColumn<QString>("change");
        QTest::newRow("no test chosen") << "none";
        QTest::newRow("a limit that is no whole number") << "limit";
    }
    void aStartThatStopsKeepsNoFiguresOfTheLastList()
    {
        QFETCH(QString, change);
        const QDateTime in(QDate(2026, 2, 3), QTime(9, 0));
        sss::registered(5, in, QStringLiteral("Dr Who"));
        // Three hours after receipt, 180 minutes, so the one sample is over the limit of an hour
        // and its turnaround is marked.
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (5, 'NA', '140', ?)",
                 {in.addSecs(3 * 3600)});
        auto& f = qvtest::openScreen<qv::frmStatisticsCollection>();
        f.lstSites_Click(0);
        f.dtFrom->setDate(QDate(2026, 2, 1));
        f.dtTo->setDate(QDate(2026, 2, 28));
        for (int i = 0; i < f.lstDefinitions->count(); ++i)
            f.lstDefinitions->item(i)->setSelected(true);
        f.cmdRecalc->click();
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("1"));
        QCOMPARE(f.txtOver1hr->text(), QStringLiteral("1"));
        // Taken while the mark is on show. Row 1 is the only sample now and the empty row later,
        // so the same cell can be compared at the end.
        const QColor red = f.G7->cellBackColor(1, 9);

        if (change == QLatin1String("none"))
            f.lstDefinitions->clearSelection();
        else
            f.cmbHours->setEditText(QStringLiteral("two"));
        // The dates are unchanged and valid. What stops this run is the missing choice or the
        // limit.
        f.cmdRecalc->click();
        // The heading and one empty row remain. Row 1 is reused for the empty one, so its colour
        // has to be cleared along with its text.
        QCOMPARE(f.G7->rows(), 2);
        QCOMPARE(f.G7->textMatrix(1, 0), QString());
        QCOMPARE(f.txtResultTotal->text(), QString());
        QCOMPARE(f.txtOver1hr->text(), QString());
        QVERIFY(f.G7->cellBackColor(1, 9) != red); // no turnaround mark beside no sample
    }
};

QV_TEST(TestSourceStatisticsScreens)
#include "tst_sourcestatisticsscreens.moc"
