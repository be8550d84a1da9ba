// The biochemistry history as staff use it: opened on a patient, the count
// choice, the date range, the chart, the printed report, the export and the
// inactivity close.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "support/XlsxRead.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "history/screens/frmCopyTo.h"
#include "history/screens/frmFullBga.h"
#include "history/screens/frmFullBio.h"
#include "history/screens/frmFullEnd.h"
#include "history/screens/frmFullImm.h"
#include "history/screens/frmFullParaImm.h"
#include "history/screens/frmPatientNotePad.h"
#include "history/screens/frmPhoneLog.h"
#include "history/screens/frmPhoneLogHistory.h"
#include "history/screens/frmRFT.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include "LoggedErrors.h"
#include <QTest>

using namespace cumtest;
using qv::frmFullBio;
using qv::LinePrinter;

namespace tst_frmfullbio {

// Drives the biochemistry history as a user would and checks the grid, chart, printout,
// spreadsheet and timed close. A test writes its samples and results first, then calls open, which
// hands over the patient and, where a second site is meant, its number; later steps go through the
// screen's own buttons and boxes. The sodium definition comes from init, so tests at site 0 can
// add NA results straight away. The site, the logged-on group, the clock and the export folder are
// shared settings that must be in place before the step that reads them.
frmFullBio& open(const Patient& p = Patient(), const QString& tn = QString())
{
    return openHistory<frmFullBio>(p, tn);
}

// n samples a day apart ending today, each with a sodium result.
void samplesUpToToday(int n, const Patient& p = Patient())
{
    // Sample 100 is the newest with sodium 140, and each step back in time adds one to both id and
    // value: sample 104 is four days old and holds 144. The first sample column should therefore
    // read 100.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < n; ++i) {
        addSample(100 + i, QDateTime(today.addDays(-i), QTime(9, 0)), p);
        addBio(100 + i, QStringLiteral("NA"), QString::number(140 + i));
    }
}

// The slots run one at a time, each between its own init and cleanup, and once more for each data
// row, so each run starts with sodium as its only definition from here.
class TestFrmFullBio : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startScreenTest();
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")));
    }
    void cleanup()
    {
        // Errors the screen logged without showing them fail the test here.
        const QString errors = historytest::loggedErrors();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // The clock is shared by the whole program; left on manual it would stand still for the
        // next test.
        qv::Clock::setManual(false);
        unloadScreens<frmFullBio>();
    }

    void previousSamples_data()
    {
        // The columns are the samples written, the text of the count of earlier samples, and the
        // top of its spin box.
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("maximum");
        QTest::newRow("one") << 1 << "0" << 0;
        QTest::newRow("three") << 3 << "2" << 2;
        // Eight samples leave seven earlier ones, which is the maximum, but the count first shown
        // stops at 6.
        QTest::newRow("eight") << 8 << "6" << 7;
    }
    void previousSamples()
    {
        QFETCH(int, samples);
        QFETCH(QString, shown);
        QFETCH(int, maximum);
        samplesUpToToday(samples);
        auto& f = open();
        // The count shown does not limit the grid: all eight samples have a column after the three
        // fixed ones.
        QCOMPARE(f.g->cols(), 3 + samples);
        QCOMPARE(f.lblPrevious->text(), shown);
        QCOMPARE(f.udPrevious->maximum(), maximum);
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("100"));
        QCOMPARE(f.g->textMatrix(4, 1), QStringLiteral("Sodium"));
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("140.0"));
        // Column 0 has no width and is out of sight, so the test name is read from column 1 here.
        QCOMPARE(f.g->colWidth(0), 0);
        // The demographics grid has one heading row and one row for each sample.
        QCOMPARE(f.gDem->rows(), 1 + samples);
    }

    void countChoiceAndChartNumber()
    {
        samplesUpToToday(12);
        auto& f = open();
        QCOMPARE(f.cmbResultCount->currentText(), QStringLiteral("All"));
        // Twelve samples and three fixed columns make 15; "First 5" below cuts this to 8 and ends
        // at sample 104, so the newest are kept.
        QCOMPARE(f.g->cols(), 15);
        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        QCOMPARE(f.g->cols(), 8);
        QCOMPARE(f.g->textMatrix(1, 7), QStringLiteral("104"));
        // An unknown or empty text fills nothing and leaves the grid.
        f.cmbResultCount->setEditText(QStringLiteral("some"));
        f.cmbResultCount->setEditText(QString());
        QCOMPARE(f.g->cols(), 8);
        // A chart number is matched unless ignored; with EnableiPMSChart the box starts ticked.
        QVERIFY(f.chkChartNumber->isEnabled());
        QVERIFY(!f.chkChartNumber->isChecked());
        // The option is written while the screen is open and takes effect at the next activation,
        // with no need to open it again.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('EnableiPMSChart', '1')");
        f.activate();
        QVERIFY(f.chkChartNumber->isChecked());
    }

    void emptyChartLeavesTheBoxDisabled()
    {
        // The samples are stored for the same patient without a chart number, so they can be found
        // only by the other details; both must still appear.
        Patient p;
        p.chart.clear();
        samplesUpToToday(2, p);
        auto& f = open(p);
        QVERIFY(!f.chkChartNumber->isEnabled());
        QCOMPARE(f.g->cols(), 5);
    }

    void dateRange()
    {
        samplesUpToToday(3);
        auto& f = open();
        QCOMPARE(f.dtFrom->date(), QDate::currentDate().addDays(-90));
        // From is today and To is yesterday, a reversed range that must bring up the message and
        // leave the three samples in place.
        f.dtFrom->setDate(QDate::currentDate());
        f.dtTo->setDate(QDate::currentDate().addDays(-1));
        f.cmdRefresh->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("From cannot be greater than To date"));
        QCOMPARE(f.g->cols(), 6);
        // Coming back from the message activates the screen: the grid stays.
        f.activate();
        QCOMPARE(f.g->cols(), 6);
        // Equal dates are accepted: today's sample only.
        f.dtTo->setDate(QDate::currentDate());
        f.cmdRefresh->click();
        QCOMPARE(f.g->cols(), 4);
        // The plot list follows the grid: one sample left, one date to choose.
        QCOMPARE(f.cmbPlotFrom->count(), 1);
        // A range without samples clears the sample columns.
        f.dtFrom->setDate(QDate(2001, 1, 1));
        f.dtTo->setDate(QDate(2001, 1, 2));
        f.cmdRefresh->click();
        QCOMPARE(f.g->cols(), 3);
        QCOMPARE(f.lblPrevious->text(), QStringLiteral("0"));
        // A count change that finds nothing clears them too.
        f.dtFrom->setDate(QDate::currentDate().addDays(-5));
        f.dtTo->setDate(QDate::currentDate());
        f.cmdRefresh->click();
        QCOMPARE(f.g->cols(), 6);
        // The samples stay in the demographics and only their results go, so a sample without
        // biochemistry results must not get a column.
        db::exec(0, "DELETE FROM BioResults");
        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        QCOMPARE(f.g->cols(), 3);
    }

    void plotDatesAndChart()
    {
        const QDate today = QDate::currentDate();
        // The ages in days are chosen around one year. Ids are 200 plus the age and values 100
        // plus the age, so the sodium results are 100, 110, 464 and 465.
        for (int i : {0, 10, 364, 365}) {
            addSample(200 + i, QDateTime(today.addDays(-i), QTime(0, 0)));
            addBio(200 + i, QStringLiteral("NA"), QString::number(100 + i));
        }
        auto& f = open();
        // The screen opens with a range of 90 days, which would miss the two oldest samples; 400
        // days back takes in all four.
        f.dtFrom->setDate(today.addDays(-400));
        f.cmdRefresh->click();
        QCOMPARE(f.cmbPlotFrom->count(), 4);
        QCOMPARE(f.cmbPlotTo->currentText(), qv::Format(today, QStringLiteral("dd/mmm/yyyy")));
        // The sample exactly 365 days older is outside the default span.
        QCOMPARE(f.cmbPlotFrom->currentText(), qv::Format(today.addDays(-364), QStringLiteral("dd/mmm/yyyy")));
        QCOMPARE(f.g->textMatrix(2, 3), qv::Format(today, QStringLiteral("dd/mm/yy")));
        // Typing into the plot combos does nothing.
        QTest::keyClicks(f.cmbPlotFrom, QStringLiteral("0"));
        // The arrow key would normally move the selection, so it is tried as well as typing. Index
        // 2 is the sample of 364 days ago, the date chosen by default.
        QTest::keyClick(f.cmbPlotFrom, Qt::Key_Down);
        QCOMPARE(f.cmbPlotFrom->currentIndex(), 2);

        // The clicked cell decides the test that is plotted and named in the label.
        f.g->clickCell(4, 3);
        QVERIFY(f.chartTable().drawn());
        QCOMPARE(f.lblTest->text(), QStringLiteral("Sodium"));
        // The newest year: 100, 110 and 464; the top is 464 x 1.1.
        QCOMPARE(f.lblMaxVal->text(), QStringLiteral("510"));
        // This is not the average of the results, which would be about 224.7, but the middle of
        // the scale: half of the rounded top, 510 / 2 = 255.0.
        QCOMPARE(f.lblMeanVal->text(), QStringLiteral("255.0"));
        // The tooltip names the nearest point.
        const qv::history::ChartPosition& newest = f.chartTable().points.last();
        // The points run from oldest to newest, so the last one is today's. The pointer is placed
        // 5 to its right to show that an exact hit is not needed.
        f.pb_MouseMove(newest.x + 5, newest.y);
        QCOMPARE(f.pb->toolTip(), qv::Format(today, QStringLiteral("dd/mmm/yyyy")) + QStringLiteral(" 100"));
        // From equal to To draws nothing.
        f.cmbPlotFrom->setCurrentIndex(0);
        // Both ends are now the same date, so the earlier chart and its scale labels have to be
        // cleared, not left standing.
        f.cmdGo->click();
        QVERIFY(!f.chartTable().drawn());
        QCOMPARE(f.lblMaxVal->text(), QString());
    }

    void unvalidatedResultsByGroup()
    {
        addSample(1, QDateTime(QDate::currentDate(), QTime(9, 0)));
        addBio(1, QStringLiteral("NA"), QStringLiteral("141"), false);
        historytest::logOn(QStringLiteral("Secretarys"));
        {
            auto& f = open();
            // A secretary gets the mark in place of the value, and the heading row above the
            // column stays empty.
            QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("NV"));
            QCOMPARE(f.g->textMatrix(0, 3), QString());
            // The next open must build the grid for the other group, so this screen is closed
            // before the logon changes.
            f.unload();
        }
        historytest::logOn(QStringLiteral("Users"));
        auto& f = open();
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("141.0"));
        // A user sees the value itself, and the mark moves to row 0 at the head of the column.
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("NV"));
    }

    // The printed report marks every unvalidated value the user is shown, as
    // the other histories print it; a validated one stays unmarked, and a
    // group that sees "NV" in place of the value prints that.
    void printoutMarksEveryUnvalidatedValue_data()
    {
        // Each row names a group and the text the printout must hold for the unvalidated sodium.
        // The validated potassium is expected without a mark for all of them.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("unvalidated");
        QTest::newRow("Users: the value with its mark") << "Users" << "987.0 NV";
        QTest::newRow("Managers: the value with its mark") << "Managers" << "987.0 NV";
        QTest::newRow("Secretarys: the mark alone") << "Secretarys" << "NV";
    }
    void printoutMarksEveryUnvalidatedValue()
    {
        QFETCH(QString, group);
        QFETCH(QString, unvalidated);
        addDefinition(def(QStringLiteral("K"), QStringLiteral("Potassium"), 2));
        addSample(1, QDateTime(QDate::currentDate(), QTime(9, 0)));
        addBio(1, QStringLiteral("NA"), QStringLiteral("987"), false);
        addBio(1, QStringLiteral("K"), QStringLiteral("4.1"));
        historytest::logOn(group);
        auto& f = open();
        f.cmdPrint->click();
        QStringList cells;
        // In the extracted text the cells of a line are separated by bars: field 0 is the test
        // name and field 2 the first sample's value. Gluing them as "name=value" ties each mark to
        // its own test.
        for (const QString& line : qvtest::pdfText(qv::Printer().lastDocument()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("Sodium")) || line.trimmed().startsWith(QLatin1String("Potassium")))
                cells << line.section(QLatin1Char('|'), 0, 0).trimmed() + QLatin1Char('=')
                             + line.section(QLatin1Char('|'), 2, 2).trimmed();
        // Sorting makes the comparison independent of the order in which the tests are printed.
        cells.sort();
        QCOMPARE(cells, (QStringList{QStringLiteral("Potassium=4.1"), QStringLiteral("Sodium=") + unvalidated}));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Biochemistry Report");
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void flagColoursAndLegend()
    {
        Definition crp = def(QStringLiteral("CRP"), QStringLiteral("CRP"), 2);
        // The patient is female, so only the female limits matter. "<5" counts as 5 and lies below
        // 10; ">900" counts as 900, beyond the plausible 500, and is replaced by "*****".
        crp.femaleLow = 10;
        crp.femaleHigh = 20;
        crp.plausibleHigh = 500;
        addDefinition(crp);
        addSample(1, QDateTime(QDate::currentDate(), QTime(9, 0)));
        addSample(2, QDateTime(QDate::currentDate().addDays(-1), QTime(9, 0)));
        addBio(1, QStringLiteral("CRP"), QStringLiteral("<5"));
        addBio(2, QStringLiteral("CRP"), QStringLiteral(">900"));
        auto& f = open();
        // Row 4 is the first test row. Sodium is defined by init but has no result here, so it
        // takes up no row.
        QCOMPARE(f.g->textMatrix(4, 1), QStringLiteral("CRP"));
        QCOMPARE(f.g->textMatrix(4, 2), QStringLiteral("10-20"));
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("<5"));
        QCOMPARE(f.g->cellBackColor(4, 3), QColor(0, 0, 255));
        QCOMPARE(f.g->cellForeColor(4, 3), QColor(255, 255, 0));
        QCOMPARE(f.g->textMatrix(4, 4), QStringLiteral("*****"));
        QVERIFY(!f.fraHL->isHidden());

        // The spreadsheet keeps the low result's colours.
        qv::setExportFolder(qvtest::tempDir());
        // The list of opened documents is emptied so that its first entry is the file this export
        // makes.
        qv::clearOpenedDocuments();
        f.cmdExcel->click();
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(qv::openedDocuments().value(0));
        // The sheet maps cell addresses to texts, so the reverse lookup finds where the result was
        // written without fixing a position. An empty address means that it is not there.
        const QString low = sheet.text.key(QStringLiteral("<5"));
        QVERIFY2(!low.isEmpty(), "the low result is not in the file");
        QCOMPARE(sheet.fill.value(low), QStringLiteral("#0000ff"));
        QCOMPARE(sheet.fontColour.value(low), QStringLiteral("#ffff00"));
        // The cell with the test's name must have no fill, so the colour belongs to the result and
        // not to the whole row.
        QCOMPARE(sheet.fill.value(sheet.text.key(QStringLiteral("CRP"))), QString());
    }

    void printedReportPages()
    {
        // 28 tests on seven samples: two pages, the six newest samples.
        addSample(1, QDateTime(QDate::currentDate(), QTime(9, 0)));
        // Numbers are padded to two digits, so that a search for one test name cannot hit the
        // start of another, as "Test 2" would in "Test 23".
        for (int t = 0; t < 28; ++t) {
            const QString code = QStringLiteral("T%1").arg(t, 2, 10, QLatin1Char('0'));
            addDefinition(def(code, QStringLiteral("Test %1").arg(t, 2, 10, QLatin1Char('0')), 10 + t));
            addBio(1, code, QStringLiteral("5"));
        }
        // The older samples hold only the first test. They are 2 to 7 days old in the order of
        // their ids, so sample 7 is the oldest and falls off the report.
        for (int i = 2; i <= 7; ++i) {
            addSample(i, QDateTime(QDate::currentDate().addDays(-i), QTime(0, 0)));
            addBio(i, QStringLiteral("T00"), QString::number(i));
        }
        // Two made-up printers with a set default let the test expect "Office" in the list
        // whatever printers the machine has.
        qv::LinePrinter::setTestPrinters({QStringLiteral("Lab Printer"), QStringLiteral("Office")},
                                         QStringLiteral("Office"));
        auto& f = open();
        QCOMPARE(f.cmbPrinter->currentText(), QStringLiteral("Office"));
        f.cmdPrint->click();
        // The made-up printers are removed before the checks on the text, because a failed check
        // leaves the function at once and would skip a later removal.
        qv::LinePrinter::clearTestPrinters();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Biochemistry Report")), qPrintable(text));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Biochemistry Report");
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(text.contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
        QVERIFY(text.contains(QStringLiteral("Patient Name: Mary Byrne")));
        QVERIFY(text.contains(QStringLiteral("Date of Birth: 01/05/1970")));
        QVERIFY(text.contains(QStringLiteral("Chart: C100")));
        QVERIFY(text.contains(QStringLiteral("Ref Range")));
        // Test 23 is the last of page 1, test 24 the first of page 2.
        const int page2 = text.indexOf(QStringLiteral("Page 2 of 2"));
        // A page holds 24 tests, 00 to 23, and the other four go to page 2. The page mark is
        // printed ahead of the tests of its page, so its position divides the text between them.
        QVERIFY(text.indexOf(QStringLiteral("Test 23")) < page2);
        QVERIFY(text.indexOf(QStringLiteral("Test 24")) > page2);
        QStringList ids;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("SAMPLE ID"))) {
                for (const QString& c : line.split(QLatin1Char('|')))
                    if (!c.trimmed().isEmpty())
                        ids << c.trimmed();
                break;
            }
        // Seven samples exist and six are printed, newest first.
        QCOMPARE(ids, (QStringList{"SAMPLE ID", "1", "2", "3", "4", "5", "6"}));
    }

    void exportTitles()
    {
        samplesUpToToday(2);
        qv::setExportFolder(qvtest::tempDir());
        qv::clearOpenedDocuments();
        auto& f = open();
        f.cmdExcel->click();
        // If no document was opened this gives an empty name, which the next check reports plainly
        // before the file is read.
        const QString file = qv::openedDocuments().value(0);
        QVERIFY2(!file.isEmpty(), "no export opened");
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(file);
        QCOMPARE(sheet.text.value(QStringLiteral("A1")), QStringLiteral("Biochemistry History"));
        QCOMPARE(sheet.text.value(QStringLiteral("A2")), QStringLiteral("Patient Name: Mary Byrne"));
    }

    // A refresh and the export take the patient the opener handed over,
    // whatever the patient labels show meanwhile.
    void theHandedPatientIsReadNotItsLabels()
    {
        samplesUpToToday(2);
        qv::setExportFolder(qvtest::tempDir());
        qv::clearOpenedDocuments();
        auto& f = open();
        QCOMPARE(f.g->cols(), 5);
        // All five labels are overwritten, the one for the site too. If the refresh searched by
        // them, it would look for a patient called "Other" and lose both sample columns.
        for (QLabel* l : {f.lblName, f.lblChart, f.lblDoB, f.lblSex, f.Tn})
            l->setText(QStringLiteral("Other"));
        f.cmdRefresh->click();
        QCOMPARE(f.g->cols(), 5);
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("100"));
        f.cmdExcel->click();
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(qv::openedDocuments().value(0));
        QCOMPARE(sheet.text.value(QStringLiteral("A2")), QStringLiteral("Patient Name: Mary Byrne"));
    }

    void siteOfTheOpeningSample()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The definition made by init exists only at site 0, so the second site needs its own
        // before its sodium can be shown.
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")), 1);
        addSample(55, QDateTime(QDate::currentDate(), QTime(9, 0)), Patient(), 1);
        // The empty date and time is passed only to reach the last argument, the site.
        addBio(55, QStringLiteral("NA"), QStringLiteral("150"), true, QDateTime(), 1);
        auto& f = open(Patient(), QStringLiteral("1"));
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("55"));
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("150.0"));
    }

    // Every history screen of the family fits a display of 1280 by 800.
    void historiesFitASmallDisplay()
    {
        // Both the size a screen asks for and the size it has are tested: the larger of its hint
        // and its set minimum must fit, and so must its present width and height.
        auto fits = [](qv::Screen& f) {
            const QSize need = f.minimumSizeHint().expandedTo(f.minimumSize());
            return need.width() <= 1280 && need.height() <= 800 && f.width() <= 1280 && f.height() <= 800;
        };
        QVERIFY(fits(open()));
        // The other screens are fetched without a patient being opened on them, as only their size
        // matters here.
        QVERIFY(fits(qv::Screen::instance<qv::frmFullEnd>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmFullBga>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmFullImm>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmFullParaImm>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmRFT>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmPhoneLog>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmPhoneLogHistory>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmPatientNotePad>()));
        QVERIFY(fits(qv::Screen::instance<qv::frmCopyTo>()));
        // The cleanup of this class closes only the biochemistry screen, so the screens fetched
        // here have to be unloaded by the test itself.
        qv::Screen::instance<qv::frmFullEnd>().unload();
        qv::Screen::instance<qv::frmFullBga>().unload();
        qv::Screen::instance<qv::frmFullImm>().unload();
        qv::Screen::instance<qv::frmFullParaImm>().unload();
        qv::Screen::instance<qv::frmRFT>().unload();
        qv::Screen::instance<qv::frmPhoneLog>().unload();
        qv::Screen::instance<qv::frmPhoneLogHistory>().unload();
        qv::Screen::instance<qv::frmPatientNotePad>().unload();
        qv::Screen::instance<qv::frmCopyTo>().unload();
    }

    void inactivityCloseOnlyWhileActive()
    {
        samplesUpToToday(1);
        qv::LogOffDelaySecs = 30;
        // The clock goes on manual and the delay is set before the screen opens, so that time
        // passes only through the advance calls and the countdown starts from 30.
        qv::Clock::setManual(true);
        auto& f = open();
        QCOMPARE(f.PBar->maximum(), 30);
        f.deactivate();
        // Twice the delay passes while another screen could be in use; a screen that is not active
        // must stay open.
        qv::Clock::advance(60'000);
        QVERIFY(!f.isUnloaded());
        f.activate();
        // Activation starts the count afresh: 29 of 30 seconds leave the screen open although 89
        // have passed since it was opened, and one more closes it.
        qv::Clock::advance(29'000);
        QVERIFY(!f.isUnloaded());
        qv::Clock::advance(1'000);
        QVERIFY(f.closedByInactivity());
    }
};

QV_TEST(TestFrmFullBio)

} // namespace tst_frmfullbio

#include "tst_frmfullbio.moc"
