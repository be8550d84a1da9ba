// The referred-test statistics and the biochemistry usage screens, offscreen:
// what a user sees after a count, prints and exports.
#include "../StatisticsFixture.h"
#include "frame/core/Colours.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/frmBiochemistryUsage.h"
#include <QFile>
#include <QLocale>
#include "statistics/screens/frmExternalStats.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include "support/XlsxRead.h"
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace statisticstest;

namespace referredusagescreens {

// The loaded check comes first, so one cleanup can name all four screens although a test opens one
// or two of them. A screen that is not loaded is left alone.
template <class T>
void unloadReferredScreen()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Adds one row for a test sent out. The sample itself must be added with sample() by the caller. A
// sample may have several rows here, which is how a test gets more tests than samples for a
// source.
void referred(qint64 id, const QString& analyte, const QDateTime& sent)
{
    db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (?, ?, ?)", {id, analyte, sent});
}

// Joins the cells of a row with bars and keeps empty cells, so a blank row of a four-column grid
// reads "|||". Reading starts below the heading by default: entry 0 of the result is grid row 1,
// and an expected list also fixes the number and order of the rows.
QStringList gridRows(const qv::FlexGrid* g, int fromRow = 1)
{
    QStringList out;
    for (int r = fromRow; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells.append(g->textMatrix(r, c));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// The newest spreadsheet written to the export folder, read back.
xlsxtest::Sheet newestSheet()
{
    // QDir::Time puts the latest file first. With no file at all the result is an empty sheet, so
    // the caller's check on its text fails instead of first() being called on an empty list.
    const QStringList files = QDir(qv::exportFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return {};
    // entryList gives bare file names, so the folder has to be put in front again.
    return xlsxtest::readSheet(QDir(qv::exportFolder()).filePath(files.first()));
}

// The screen fits a display of 1280 by 800 and closes by Escape.
void fitsAndClosesByEscape(qv::Screen& s)
{
    // Lets waiting layout and resize events run before the frame is measured.
    QApplication::processEvents();
    QVERIFY2(s.frameGeometry().width() <= 1280 && s.frameGeometry().height() <= 800,
             qPrintable(QStringLiteral("%1x%2").arg(s.frameGeometry().width()).arg(s.frameGeometry().height())));
    // A failed size check returns from this helper alone, before Escape is sent. The screen then
    // stays loaded until cleanup unloads it.
    QTest::keyClick(&s, Qt::Key_Escape);
    QVERIFY(s.isUnloaded());
}

// Sets March 2026, the month most samples here are dated in. The screens open on other dates, so a
// count without this call would miss those samples.
void period(QDateEdit* from, QDateEdit* to)
{
    from->setDate(QDate(2026, 3, 1));
    to->setDate(QDate(2026, 3, 31));
}

} // namespace referredusagescreens

namespace rus = referredusagescreens;


// Each slot fills the database, opens a screen, presses its buttons and compares the grids, the
// printed text or the exported sheet with worked figures. The slots share the database, the export
// folder and the printer's last document, so init has to clear the data and a printout must be
// read before the next one is made. Q_OBJECT in a source file is the reason the .moc file is
// included at the end.
class TestReferredUsageScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // Exports must land where newestSheet looks for them, which is the folder set here.
        qv::setExportFolder(qvtest::tempDir());
    }
    void cleanup()
    {
        // Qt Test runs cleanup after a failed check too, so a slot that stopped halfway does not
        // leave its screen loaded for the next one.
        rus::unloadReferredScreen<qv::frmExternalStats>();
        rus::unloadReferredScreen<qv::frmExtStats>();
        rus::unloadReferredScreen<qv::frmGPStats>();
        rus::unloadReferredScreen<qv::frmBiochemistryUsage>();
    }

    void externalStatsBySource()
    {
        // Dr Who gets two samples with three referred tests between them. Dr No's sample has none:
        // he adds to the two entries of List1 but gets no row in the grid.
        sample({1, at(2026, 3, 2), "Dr Who"});
        rus::referred(1, QStringLiteral("B12"), at(2026, 3, 2));
        rus::referred(1, QStringLiteral("Folate"), at(2026, 3, 2));
        sample({2, at(2026, 3, 3), "Dr Who"});
        rus::referred(2, QStringLiteral("B12"), at(2026, 3, 3));
        sample({3, at(2026, 3, 4), "Dr No"});
        auto& f = qvtest::openScreen<qv::frmExternalStats>();
        // The choices the screen opens with. The first count below runs on them unchanged.
        QVERIFY(f.oBetween[6]->isChecked());
        QVERIFY(f.oSource[0]->isChecked());
        // Today has no sample: both grids keep their heading and placeholder rows.
        f.breCalc->click();
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.grdAnalyte->rows(), 2);
        QCOMPARE(f.g->textMatrix(0, 3).trimmed(), QStringLiteral("T/S"));

        rus::period(f.dtFrom, f.dtTo);
        f.breCalc->click();
        QCOMPARE(f.List1->count(), 2);
        // Source, samples, tests, tests per sample: 3 / 2 = 1.50. An empty row stands between the
        // sources and the total. In the second grid B12 was sent for samples 1 and 2 and Folate
        // for sample 1, which gives 2 + 1 = 3.
        QCOMPARE(rus::gridRows(f.g), (QStringList{"Dr Who|2|3|1.50", "|||", "Total|2|3|1.50"}));
        QCOMPARE(rus::gridRows(f.grdAnalyte), (QStringList{"B12|2", "Folate|1", "Total|3"}));
        QVERIFY(f.pb->isHidden());
        // Another kind of source refills the list.
        f.oSource[1]->click();
        // The samples were added with no value for this kind of source, so they share a single
        // entry with an empty name.
        QCOMPARE(f.List1->count(), 1);
        QCOMPARE(f.List1->item(0)->text(), QString());

        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Totals:")), qPrintable(text));
        // Folate stands in the analyte grid and 1.50 in the source grid, so the two checks
        // together show that both grids are printed. They are printed as counted, although another
        // kind of source was chosen since.
        QVERIFY2(text.contains(QStringLiteral("Folate")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1.50")), qPrintable(text));

        f.cmdXL->click();
        QVERIFY(rus::newestSheet().text.values().contains(QStringLiteral("Dr Who")));
        rus::fitsAndClosesByEscape(f);
    }

    void externalStatsPerSourceAndTest()
    {
        // B12 is defined and Mystery is not. The undefined test is still counted, but its name is
        // shown empty, as in the row "Ward 3||1".
        db::exec(0, "INSERT INTO ExternalDefinitions (AnalyteName) VALUES ('B12')");
        sample({1, at(2026, 3, 2), "Dr Who", "GP"});
        rus::referred(1, QStringLiteral("B12"), at(2026, 3, 31, 15));
        sample({2, at(2026, 3, 2), "Dr Adams", "Ward 3"});
        rus::referred(2, QStringLiteral("B12"), at(2026, 3, 2));
        rus::referred(2, QStringLiteral("Mystery"), at(2026, 3, 2));
        auto& f = qvtest::openScreen<qv::frmExtStats>();
        // The screen opens on a period that reaches back seven days from its last day.
        QCOMPARE(f.calFrom->date(), f.calTo->date().addDays(-7));
        QVERIFY(f.optClinician->isChecked());
        rus::period(f.calFrom, f.calTo);
        f.optWard->click();
        f.cmdStart->click();
        QCOMPARE(f.lblTotals->text(), QStringLiteral("Total from all Wards"));
        QVERIFY(f.lblCalculating->isHidden());
        QCOMPARE(rus::gridRows(f.grdRes), (QStringList{"GP|B12|1", "Ward 3||1", "Ward 3|B12|1"}));
        QCOMPARE(rus::gridRows(f.grdTot), (QStringList{"|1", "B12|1"}));

        // The heading sorts: descending first, then ascending.
        f.grdRes->clickCell(0, 0);
        QCOMPARE(f.grdRes->textMatrix(1, 0), QStringLiteral("Ward 3"));
        f.grdRes->clickCell(0, 0);
        QCOMPARE(f.grdRes->textMatrix(1, 0), QStringLiteral("GP"));

        f.cmdExcelTot->click();
        const QStringList texts = rus::newestSheet().text.values();
        QVERIFY(texts.contains(QStringLiteral("External Statistics")));
        QVERIFY(texts.contains(QStringLiteral("Total Requests from all Wards")));
        // The rest of this line holds dates written by the locale, so its beginning is enough
        // here. The dates themselves are checked further down.
        bool between = false;
        for (const QString& t : texts)
            between = between || t.startsWith(QStringLiteral("Between "));
        QVERIFY(between);

        // Another kind of source and other days chosen without Start: the
        // export still names what its grid counted.
        f.optGP->click();
        f.calFrom->setDate(QDate(2026, 1, 1));
        // The first export has to go. Two files written close together can carry the same time,
        // and newestSheet might then read the old one back.
        for (const QString& file : QDir(qv::exportFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            QFile::remove(QDir(qv::exportFolder()).filePath(file));
        f.cmdExcelTot->click();
        // The cells are joined into one string so that contains finds a date inside a longer cell.
        // On the list of cells it would match whole cells and miss it.
        const QString again = rus::newestSheet().text.values().join(QLatin1Char('|'));
        QVERIFY2(again.contains(QStringLiteral("Total Requests from all Wards")), qPrintable(again));
        // 1 March is the start of the period counted and 1 January the date picked afterwards. The
        // file must hold the first and not the second.
        QVERIFY2(again.contains(QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat)), qPrintable(again));
        QVERIFY2(!again.contains(QLocale().toString(QDate(2026, 1, 1), QLocale::ShortFormat)), qPrintable(again));

        f.cmdPrint_Click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Ward 3")), qPrintable(text));
        rus::fitsAndClosesByEscape(f);
    }

    void usageAndTheGPWorkload()
    {
        // Three samples with 3 + 1 + 1 = 5 results, one from a GP, one from a ward and one from an
        // out-patient clinic. Each lands in a different line of the usage grid. Two of the samples
        // belong to Dr Brown and one to Dr Green, which the GP workload uses below.
        sample({1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green"});
        for (const char* code : {"NA", "K", "UREA"})
            result("BioResults", 1, QLatin1String(code), at(2026, 3, 2));
        sample({2, at(2026, 3, 3), "Dr Who", "Ward 3", "Dr Brown"});
        result("BioResults", 2, "NA", at(2026, 3, 3));
        sample({3, at(2026, 3, 4), "Dr No", "Medical OPD", "Dr Brown"});
        result("BioResults", 3, "NA", at(2026, 3, 4));
        // Stored before the screens open. The printout of the GP workload is expected to carry
        // this text.
        qv::SaveOptionSetting(QStringLiteral("GPSTATSHEADING"), QStringLiteral("General Hospital Brenlow"));

        auto& f = qvtest::openScreen<qv::frmBiochemistryUsage>();
        // The GP workload needs a finished count, so its button stays disabled until Bstart has
        // run.
        QVERIFY(!f.bGP->isEnabled());
        QCOMPARE(f.bsamples->text(), QStringLiteral("0"));
        QCOMPARE(f.l[4]->text(), QStringLiteral("G.P."));
        // Going through qint32 first makes the value negative and keeps it so when it is widened.
        // Without that step a 64-bit long would hold a large positive number.
        const QColor desktop = qv::colourFromStored(long(qint32(0x80000001u)));
        QCOMPARE(f.g->cellBackColor(1, 2), desktop);
        rus::period(f.calFromDate, f.calToDate);
        // The second count must give the same figures as the first. Totals that were not reset
        // would show 6 samples and 10 tests.
        for (int twice = 0; twice < 2; ++twice) {
            f.Bstart->click();
            QCOMPARE(f.bsamples->text(), QStringLiteral("3"));
            QCOMPARE(f.btests->text(), QStringLiteral("5"));
            // 5 tests / 3 samples = 1.67.
            QCOMPARE(f.tpers->text(), QStringLiteral("1.67"));
            // Entry 3 is grid row 4, because gridRows leaves out the heading. The GP sample is 1
            // of 3 (33.3%) and its 3 tests are 3 of 5 (60%), 3.00 per sample. If the grid were too
            // short, value() would give an empty string and the comparison would fail cleanly.
            QCOMPARE(rus::gridRows(f.g).value(3), QStringLiteral("1|33.3||3|60||3.00")); // G.P.
            QCOMPARE(rus::gridRows(f.g).value(6), QStringLiteral("1|33.3||1|20||1.00")); // Out Patients
        }
        QVERIFY(f.bGP->isEnabled());
        QVERIFY(f.bar->isHidden());
        QCOMPARE(f.g->cellBackColor(10, 5), desktop);

        f.bprint->click();
        const QString usage = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(usage.contains(QStringLiteral("Analysis of Tests and Samples")), qPrintable(usage));
        QVERIFY2(usage.contains(QStringLiteral("Out Patients")), qPrintable(usage));

        QStringList gpRows;
        QString gpPrint;
        // The workload opens as a dialog from within the click on bGP, so what is to be done in it
        // has to be queued beforehand. The action copies the rows and the printed text into
        // locals, because they are compared after the dialog has closed.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& s = static_cast<qv::frmGPStats&>(d);
            gpRows = rus::gridRows(s.g);
            s.bPrint->click();
            gpPrint = qvtest::pdfText(qv::Printer().lastDocument());
            // Closes the dialog, which lets the click on bGP return.
            s.bcancel->click();
        });
        f.bGP->click();
        // Tests, samples, tests per sample, then two pairs of shares. Dr Brown has 2 of 5 tests
        // (40.0%) and 2 of 3 samples (66.7%). The first pair is taken of the GPs' totals and the
        // second of the laboratory's. They agree because every sample here has a GP.
        QCOMPARE(gpRows, (QStringList{"Dr Brown|2|2|1.0|40.0%|66.7%|40.0%|66.7%",
                                      "Dr Green|3|1|3.0|60.0%|33.3%|60.0%|33.3%",
                                      "Totals|5|3|1.7|100.0%|100.0%|100.0%|100.0%"}));
        QVERIFY2(gpPrint.contains(QStringLiteral("General Hospital Brenlow")), qPrintable(gpPrint));
        QVERIFY2(gpPrint.contains(QStringLiteral("01/March/2026")), qPrintable(gpPrint));
        rus::fitsAndClosesByEscape(f);
    }

    // Dates moved after a count, without counting again: the printout and the
    // GP workload keep to the period the figures on show were counted for.
    void theGPWorkloadTakesThePeriodCounted()
    {
        // March holds two tests for Dr Green and February one for Dr Brown. A screen that took the
        // moved dates would show Dr Brown, so the two periods cannot be confused.
        sample({1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green"});
        result("BioResults", 1, "NA", at(2026, 3, 2));
        result("BioResults", 1, "K", at(2026, 3, 2));
        sample({2, at(2026, 2, 3), "Dr Who", "GP", "Dr Brown"});
        result("BioResults", 2, "NA", at(2026, 2, 3));
        auto& f = qvtest::openScreen<qv::frmBiochemistryUsage>();
        rus::period(f.calFromDate, f.calToDate);
        f.Bstart->click();
        QCOMPARE(f.btests->text(), QStringLiteral("2"));
        // Moves the dates without pressing Bstart. The figures on show still belong to March.
        f.calFromDate->setDate(QDate(2026, 2, 1));
        f.calToDate->setDate(QDate(2026, 2, 28));

        f.bprint->click();
        const QString usage = qvtest::pdfText(qv::Printer().lastDocument());
        // Built with the same locale format the printout uses, so the check holds on a machine
        // with other regional settings.
        const QString counted = QStringLiteral("Between dates ") +
                                QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat) + QStringLiteral(" and ") +
                                QLocale().toString(QDate(2026, 3, 31), QLocale::ShortFormat);
        QVERIFY2(usage.contains(counted), qPrintable(usage));

        QStringList gpRows;
        QDate gpFrom;
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& s = static_cast<qv::frmGPStats&>(d);
            gpRows = rus::gridRows(s.g);
            // Read while the dialog is open: the period it was given, not the one now in the usage
            // screen's date boxes.
            gpFrom = s.calFromDate->date();
            s.bcancel->click();
        });
        f.bGP->click();
        QCOMPARE(gpFrom, QDate(2026, 3, 1));
        // Dr Green's 2 tests on 1 sample are all there is in March, hence 2.0 and four full
        // shares.
        QCOMPARE(gpRows.value(0), QStringLiteral("Dr Green|2|1|2.0|100.0%|100.0%|100.0%|100.0%"));
    }

    void gpWorkloadFitsAndSorts()
    {
        sample({1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green"});
        result("BioResults", 1, "NA", at(2026, 3, 2));
        sample({2, at(2026, 3, 3), "Dr Who", "GP", "Dr Brown"});
        result("BioResults", 2, "NA", at(2026, 3, 3));
        result("BioResults", 2, "K", at(2026, 3, 3));
        // The period is handed over in the callback, before the screen is activated, because
        // activation already counts. Both laboratory totals are 0 here.
        auto& s = qvtest::openScreen<qv::frmGPStats>([](qv::frmGPStats& s) {
            s.setLaboratoryTotals(QDate(2026, 3, 1), QDate(2026, 3, 31), 0, 0, QString());
        });
        // Activation counts; without the laboratory's totals their shares stay empty.
        QCOMPARE(rus::gridRows(s.g).value(0), QStringLiteral("Dr Brown|2|1|2.0|66.7%|50.0%||"));
        s.g->clickCell(0, 1); // tests, descending
        // The totals line is sorted along with the doctors. Its 3 tests are more than 2 and 1, so
        // a descending sort brings it to the top.
        QCOMPARE(s.g->textMatrix(1, 0), QStringLiteral("Totals"));
        rus::fitsAndClosesByEscape(s);
    }
};

QV_TEST(TestReferredUsageScreens)
#include "tst_referredusagescreens.moc"
