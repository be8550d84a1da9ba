// The isolate report, the microbiology statistics and the site count as a user
// works them: the period, refills, the messages, the totals, the printout and
// the export.
#include "../MicroStatisticsFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/modExportExcel.h"
#include "microreports/screens/frmIsolateReport.h"
#include "microreports/screens/frmMicroFluidStats.h"
#include "microreports/screens/frmMicroStatsGeneral.h"
#include "microreports/screens/frmMicroTotals.h"
#include "microreports/screens/frmSiteCount.h"
#include "microreports/screens/frmUrineStats.h"
#include "frame/core/Format.h"
#include <QLocale>
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/XlsxRead.h"
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace microstatisticstest;

namespace {

namespace tst_microstatscreens {

// Does nothing for a screen that the test did not open, so cleanup() can go through the whole
// list.
template <class T>
void close()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Counts back from the date of qv::Clock, the same clock the tests compare the date boxes with.
// The time matters for the edges of a period: tests pass 00:00 and 23:00 to place a sample at the
// start or near the end of a day.
QDateTime daysAgo(int days, QTime at = QTime(10, 0))
{
    return QDateTime(qv::Clock::now().date().addDays(-days), at);
}

} // namespace tst_microstatscreens

} // namespace

class TestMicroStatScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The offset option is set after the reset because
    // the general statistics show nothing at all while it is 0, which a test below checks.
    void init()
    {
        microreporttest::reset();
        offsetOption(QString::number(microreporttest::Offset));
        qv::LinePrinter::setPdfFolder(qvtest::tempDir());
    }
    // The error log is read over connection 0, so a test that closes the connection has to open it
    // again before it ends.
    void cleanup()
    {
        tst_microstatscreens::close<qv::frmIsolateReport>();
        tst_microstatscreens::close<qv::frmMicroStatsGeneral>();
        tst_microstatscreens::close<qv::frmUrineStats>();
        tst_microstatscreens::close<qv::frmSiteCount>();
        tst_microstatscreens::close<qv::frmMicroTotals>();
        tst_microstatscreens::close<qv::frmMicroFluidStats>();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // A count pressed again and again while the database does not answer says
    // so at every press: its empty figures are not a finding, and the error
    // log tells a fault of the database only once in ten minutes.
    void aCountDuringAnOutageIsToldAtEveryPress_data()
    {
        // The second column is only the start of the message; the test adds the common ending "
        // could not be read from the database" to it.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("told");
        QTest::newRow("site statistics") << "frmMicroStatsGeneral" << "The site statistics";
        QTest::newRow("site counts") << "frmSiteCount" << "The site counts";
        QTest::newRow("urine statistics") << "frmUrineStats" << "The urine sample count";
        QTest::newRow("faeces totals") << "frmMicroTotals" << "The faeces totals";
        QTest::newRow("fluid statistics") << "frmMicroFluidStats" << "The fluid statistics";
    }
    void aCountDuringAnOutageIsToldAtEveryPress()
    {
        QFETCH(QString, screen);
        QFETCH(QString, told);
        // Each screen names its count button differently. Once the pointer is set, the rest of the
        // test is the same for all five.
        QPushButton* start = nullptr;
        if (screen == QLatin1String("frmMicroStatsGeneral"))
            start = qvtest::openScreen<qv::frmMicroStatsGeneral>().cmdSearch;
        else if (screen == QLatin1String("frmSiteCount"))
            start = qvtest::openScreen<qv::frmSiteCount>().cmdStart;
        else if (screen == QLatin1String("frmUrineStats"))
            start = qvtest::openScreen<qv::frmUrineStats>().bReCalc;
        else if (screen == QLatin1String("frmMicroTotals"))
            start = qvtest::openScreen<qv::frmMicroTotals>().bCalc;
        else
            start = qvtest::openScreen<qv::frmMicroFluidStats>().bCalc;
        // Recording is switched on before the connection goes down, so the very first message is
        // already among the texts counted below.
        qv::BoxHook::setRecording(true);
        // Closing the connection stands for a database that does not answer; the screens stay open
        // and do not know of it until they read.
        db::Cnxn(0).close();
        for (int press = 0; press < 3; ++press)
            start->click();
        // Opened again before anything is compared, because a failing comparison leaves the
        // function at once and cleanup() still needs the database.
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        // The file of kept errors is removed, so that the outage made on purpose here leaves
        // nothing in it for what follows.
        QFile::remove(qv::KeptErrorsFile());
        int toldCount = 0;
        // Other texts may have been recorded too, so only those beginning with this screen's own
        // message are counted.
        for (const QString& text : qv::BoxHook::texts())
            toldCount += text.startsWith(told + QStringLiteral(" could not be read from the database")) ? 1 : 0;
        // One message for each of the three presses. If the message were held back like the
        // repeated log entry, the count would be 1.
        QCOMPARE(toldCount, 3);
    }

    // A count that could not be read leaves no figure beside the dates on
    // show: neither a 0 that reads as "none" nor a figure of an earlier count.
    void aCountNotReadShowsNoFigure_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("faeces totals") << "frmMicroTotals";
        QTest::newRow("fluid statistics") << "frmMicroFluidStats";
        QTest::newRow("urine statistics") << "frmUrineStats";
    }
    void aCountNotReadShowsNoFigure()
    {
        QFETCH(QString, screen);
        // Two samples serve all three screens: sample 1 gives the faeces total and, through its
        // FungalElements result, the first fluid figure; sample 2 gives the urine count. Each
        // screen's first label must therefore read 1.
        add({.typed = 1, .run = tst_microstatscreens::daysAgo(1), .site = "Faeces"});
        add({.typed = 2, .run = tst_microstatscreens::daysAgo(1), .site = "Urine"});
        db::exec(0, "INSERT INTO Faeces (SampleID, OB0, OP0) VALUES (?, 'Positive', 'Seen')", {stored(1)});
        db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'FungalElements', 'Seen')",
                 {stored(1)});
        QPushButton* start = nullptr;
        // The first label in each list is the one that must show 1 after the good count. A new
        // figure on one of these screens should be added to its list, or it will not be checked
        // for being cleared.
        QList<QLabel*> labels;
        if (screen == QLatin1String("frmMicroTotals")) {
            auto& f = qvtest::openScreen<qv::frmMicroTotals>();
            start = f.bCalc;
            labels = {f.lTotFaeces, f.lOB[0], f.lOB[1], f.lOB[2], f.lblCDiff, f.lOP, f.lblRota, f.lblAdeno,
                      f.lblCrypto, f.lblGiardia, f.lblHPylori, f.lblRedSub, f.lblCultured};
        } else if (screen == QLatin1String("frmMicroFluidStats")) {
            auto& f = qvtest::openScreen<qv::frmMicroFluidStats>();
            start = f.bCalc;
            labels = {f.lblFungalSeen, f.lblNoFungalSeen, f.lblPneuATPos, f.lblPneuATNeg, f.lblLegionellaATPos,
                      f.lblLegionellaATNeg};
        } else {
            auto& f = qvtest::openScreen<qv::frmUrineStats>();
            start = f.bReCalc;
            labels = {f.lUrineSamples};
        }
        start->click();
        // There must be a real figure on show before the outage; otherwise the empty labels
        // further down would prove nothing.
        QCOMPARE(labels.first()->text(), QStringLiteral("1"));
        qv::BoxHook::setRecording(true);
        db::Cnxn(0).close();
        // The same dates are counted a second time, now without a database, so the 1 shown before
        // has to disappear.
        start->click();
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        QFile::remove(qv::KeptErrorsFile());
        // value(0) gives an empty string when no message was recorded, so the check then fails in
        // the normal way instead of reading past the end of the list.
        QVERIFY(qv::BoxHook::texts().value(0).contains(QStringLiteral("could not be read from the database")));
        // Empty text is demanded, so a label showing 0 fails just as one still showing the old 1
        // does. The object name in the message tells which label it was.
        for (QLabel* l : labels)
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName() + QStringLiteral(" shows ") + l->text()));
        // The urine screen also has a table. Its rows may remain, but each cell below the heading
        // must be blank, which is why the loop starts at row 1.
        if (screen == QLatin1String("frmUrineStats")) {
            const auto& g = *qv::Screen::instance<qv::frmUrineStats>().g;
            for (int r = 1; r < g.rows(); ++r)
                for (int c = 0; c < g.cols(); ++c)
                    QCOMPARE(g.textMatrix(r, c), QString());
        }
    }

    void isolateReportFillsAtEveryActivation()
    {
        auto& f = qvtest::openScreen<qv::frmIsolateReport>();
        // The period offered at opening runs from one month ago to today, so samples of today and
        // of three days ago both fall inside it.
        QCOMPARE(f.calToDate->date(), qv::Clock::now().date());
        QCOMPARE(f.calFromDate->date(), qv::Clock::now().date().addMonths(-1));
        // Nothing found: the heading and one blank row.
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->textMatrix(1, 1), QString());
        // Trimmed because only the word matters here, not any spaces put around the heading.
        QCOMPARE(f.g->textMatrix(0, 11).trimmed(), QStringLiteral("MRSA"));
        QCOMPARE(f.lblTotal->text(), QStringLiteral("0"));

        // Midnight today is the very first moment of the last day in the period, and the sample
        // must still be included.
        add({.typed = 7, .run = tst_microstatscreens::daysAgo(0, QTime(0, 0)), .dob = QDate(1950, 4, 7)});
        isolate(7, 1, QStringLiteral("Staphylococcus aureus (MRSA)"));
        // Sample 8 gets a toxin result but no isolate, so its row can only come from the toxin
        // results.
        add({.typed = 8, .run = tst_microstatscreens::daysAgo(3)});
        toxin(8, QStringLiteral("P|255|0"));
        f.deactivate();
        f.activate();
        // The heading and two samples. The blank row seen before must be gone, or there would be
        // 4.
        QCOMPARE(f.g->rows(), 3);
        // The isolates first, then the toxin of a sample without an isolate.
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("7"));
        // The grid writes the year of birth in full, while the printout checked below shortens it
        // to 07/04/50.
        QCOMPARE(f.g->textMatrix(1, 4), QStringLiteral("07/04/1950"));
        QCOMPARE(f.g->textMatrix(1, 11), QStringLiteral("X"));
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("8"));
        QCOMPARE(f.g->textMatrix(2, 17), QStringLiteral("X"));
        QCOMPARE(f.lblTotal->text(), QStringLiteral("2"));

        f.cmdPrint->click();
        const QString printed = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(printed.contains("Isolate Report") && printed.contains("Between Dates") &&
                     printed.contains("07/04/50") && printed.contains("C.diff"),
                 qPrintable(printed));

        // Start after a narrower period.
        f.calFromDate->setDate(qv::Clock::now().date().addDays(-1));
        // Moving the date is not relied on to refill the grid; the button does the counting.
        f.bGen->click();
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("7"));
    }

    void statisticsWithoutOffsetShowNothingAndNoMessage()
    {
        // The dates set below are the wrong way round on purpose. With an offset of 0 the search
        // ends before the dates are judged, so not even the message about them appears.
        offsetOption(QStringLiteral("0"));
        add({.run = tst_microstatscreens::daysAgo(0)});
        auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
        f.calFrom->setDate(qv::Clock::now().date());
        f.calTo->setDate(qv::Clock::now().date().addDays(-2));
        f.cmdSearch->click();
        // This grid keeps only its heading when nothing is shown, unlike the isolate report, which
        // adds a blank row.
        QCOMPARE(f.g->rows(), 1);
        QCOMPARE(qv::BoxHook::shown().size(), 0);
    }

    void statisticsRefuseFromAfterTo()
    {
        add({.run = tst_microstatscreens::daysAgo(1)});
        auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
        f.calFrom->setDate(qv::Clock::now().date());
        f.calTo->setDate(qv::Clock::now().date().addDays(-2));
        // The answer is queued before the click, since the message box comes up while the click is
        // still being handled.
        qv::BoxHook::push(qv::vbOK);
        f.cmdSearch->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Invalid date selection, Please amend"));
        // A refused search leaves the table with its heading only, although a sample of yesterday
        // is stored.
        QCOMPARE(f.g->rows(), 1);
    }

    void statisticsTotalsEverySiteAndExport()
    {
        add({.typed = 1, .run = tst_microstatscreens::daysAgo(1), .ward = "GP", .gp = "Dr Byrne", .site = "Urine"});
        // A sample from ward GP without a doctor's name still counts in the GP column, which is
        // why Urine shows 2 there.
        add({.typed = 2, .run = tst_microstatscreens::daysAgo(1), .ward = "GP", .gp = "", .site = "Urine"});
        add({.typed = 3, .run = tst_microstatscreens::daysAgo(1), .ward = "Ward 3", .site = "Urine"});
        // Eleven at night on the last day must be counted, so the period has to reach to the end
        // of that day and not stop at its midnight.
        add({.typed = 4, .run = tst_microstatscreens::daysAgo(0, QTime(23, 0)), .ward = "Ward 3", .site = "Faeces"});
        auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
        QCOMPARE(f.calFrom->date(), qv::Clock::now().date().addDays(-1));
        f.cmdSearch->click();
        // Heading, two sites and the total line make 4 rows.
        QCOMPARE(f.g->rows(), 4);
        // Urine has samples 1 and 2 from GP and sample 3 from a ward: 2 + 1 = 3. Faeces has sample
        // 4 from a ward, and its missing GP count is shown blank, not as 0. The last line adds the
        // columns: 2, 2 and 4.
        const QStringList expected[] = {{"Faeces", "", "1", "1"}, {"Urine", "2", "1", "3"}, {"Total Samples", "2", "2", "4"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(f.g->textMatrix(r + 1, c), expected[r][c]);
        // The totals stand out in bold, both in the last column and in the last row, while an
        // ordinary figure such as cell (1, 2) does not.
        QVERIFY(f.g->cellFontBold(1, 3));
        QVERIFY(!f.g->cellFontBold(1, 2));
        QVERIFY(f.g->cellFontBold(3, 0));

        f.bprint->click();
        const QString printed = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(printed.contains("Microbiology Statistics") && printed.contains("Total Samples"), qPrintable(printed));

        // A site too long for the printout's column is printed whole.
        const QString longSite = QStringLiteral("Peritoneal dialysis fluid from the left catheter exit site");
        add({.typed = 5, .run = tst_microstatscreens::daysAgo(1), .ward = "Ward 3", .site = longSite});
        f.cmdSearch->click();
        // The sites are in alphabetical order, so the new one stands between Faeces in row 1 and
        // Urine in row 3.
        QCOMPARE(f.g->textMatrix(2, 0), longSite);
        f.bprint->click();
        const QString printedLong = qvtest::pdfText(qv::Printer().lastDocument());
        // simplified() turns line breaks and runs of spaces into single spaces, so a name wrapped
        // over several printed lines is still found as a whole.
        QVERIFY2(printedLong.simplified().contains(longSite), qPrintable(printedLong));
        // Without its site row the long name drops out at the next count, and the export starts
        // from the shorter table again.
        db::exec(0, "DELETE FROM MicroSiteDetails WHERE SampleID = ?", {stored(5)});
        f.cmdSearch->click();

        qv::setExportFolder(qvtest::tempDir());
        // The list is emptied first, so that the first entry read below is the document of this
        // export.
        qv::clearOpenedDocuments();
        f.cmdExcel->click();
        const QString file = qv::openedDocuments().value(0);
        QVERIFY2(!file.isEmpty(), "no export opened");
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(file);
        QCOMPARE(sheet.text.value(QStringLiteral("A1")), QStringLiteral("Microbiology Statistics"));
        // The second row of the sheet carries the period; another test reads the same cell to
        // check its dates.
        QVERIFY(sheet.text.value(QStringLiteral("A2")).startsWith(QStringLiteral("From ")));
        QVERIFY(sheet.text.values().contains(QStringLiteral("Total Samples")));
    }

    void statisticsPeriodsAndCustom()
    {
        auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
        // Option 6 sets both boxes to today. Option 7 is the custom period, which leaves the dates
        // to the user.
        f.oBetween[6]->click();
        QCOMPARE(f.calFrom->date(), qv::Clock::now().date());
        QCOMPARE(f.calTo->date(), qv::Clock::now().date());
        // Touching a date box with the mouse must switch the choice to the custom period by
        // itself.
        QTest::mouseClick(f.calFrom, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f.oBetween[7]->isChecked());
        // Back to today first, so the next check starts with option 7 off and the key press has to
        // switch it on.
        f.oBetween[6]->click();
        // The key is sent to the line edit inside the date box, because that is the child widget
        // in which a user types.
        QTest::keyClick(f.calTo->findChild<QLineEdit*>(), Qt::Key_Up);
        QVERIFY(f.oBetween[7]->isChecked());
        f.calFrom->setDate(QDate(2026, 1, 5));
        // Choosing the custom period must leave a date already entered as it is.
        f.oBetween[7]->click();
        QCOMPARE(f.calFrom->date(), QDate(2026, 1, 5));
    }

    void exportOfAnEmptyTableSaysSo()
    {
        // The export is pressed without a search before it, so the table has no figures yet.
        auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
        qv::BoxHook::push(qv::vbOK);
        f.cmdExcel->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Nothing to export"));
    }

    // A printout or an export names the period its figures were counted for,
    // not days chosen in the boxes since without counting again.
    void printoutsNameThePeriodCounted_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("the microbiology statistics printout") << "statistics print";
        QTest::newRow("the microbiology statistics export") << "statistics export";
        QTest::newRow("the urine statistics printout") << "urine print";
    }
    void printoutsNameThePeriodCounted()
    {
        QFETCH(QString, what);
        // The two days lie 17 apart and the only sample is on the counted day, so the name of
        // either day in the output shows which period was used.
        const QDate counted = qv::Clock::now().date().addDays(-3);
        const QDate moved = qv::Clock::now().date().addDays(-20);
        add({.typed = 1, .run = tst_microstatscreens::daysAgo(3), .ward = "Ward 3", .site = "Urine"});
        qv::LinePrinter::setPdfFolder(qvtest::tempDir());
        QString text;
        if (what.startsWith(QLatin1String("statistics"))) {
            auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
            f.calFrom->setDate(counted);
            f.calTo->setDate(counted);
            f.cmdSearch->click();
            // Both boxes are moved after the count and nothing is counted again, so the figures on
            // show still belong to the earlier day.
            f.calFrom->setDate(moved);
            f.calTo->setDate(moved);
            if (what == QLatin1String("statistics print")) {
                f.bprint->click();
                text = qvtest::pdfText(qv::Printer().lastDocument());
            } else {
                qv::setExportFolder(qvtest::tempDir());
                qv::clearOpenedDocuments();
                f.cmdExcel->click();
                // Only the period line of the sheet is taken, as that is where the dates stand.
                text = xlsxtest::readSheet(qv::openedDocuments().value(0)).text.value(QStringLiteral("A2"));
            }
        } else {
            auto& f = qvtest::openScreen<qv::frmUrineStats>();
            f.dtFrom->setDate(counted);
            f.dtTo->setDate(counted);
            f.bReCalc->click();
            f.dtFrom->setDate(moved);
            f.dtTo->setDate(moved);
            f.cmdPrint->click();
            text = qvtest::pdfText(qv::Printer().lastDocument());
        }
        // A day may be written with a numeric month, with the month's name or in the short form of
        // the locale. All three are tried, since the second check below would otherwise pass
        // merely because the wrong day was written in another form.
        auto names = [&text](const QDate& d) {
            return text.contains(d.toString(QStringLiteral("dd/MM/yyyy"))) ||
                   text.contains(qv::Format(d, QStringLiteral("dd/mmmm/yyyy"))) ||
                   text.contains(QLocale().toString(d, QLocale::ShortFormat));
        };
        // Both checks are needed: an empty text would pass the second one alone.
        QVERIFY2(names(counted), qPrintable(text));
        QVERIFY2(!names(moved), qPrintable(text));
    }

    void siteCountShowsEverySite()
    {
        // Forty days ago lies before the default start of 30 days ago, so this sample is not
        // counted, yet its site must still be listed.
        add({.typed = 1, .run = tst_microstatscreens::daysAgo(40), .site = "Urine"});
        add({.typed = 2, .run = tst_microstatscreens::daysAgo(2), .site = "Urine_2"});
        auto& f = qvtest::openScreen<qv::frmSiteCount>();
        QCOMPARE(f.dtStart->date(), qv::Clock::now().date().addDays(-30));
        f.cmdStart->click();
        QCOMPARE(f.g->rows(), 3);
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("Urine"));
        // The 0 also shows that the sample of Urine_2 is not counted under Urine, although the one
        // name begins with the other.
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("0"));
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("Urine_2"));
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("1"));
    }
};

QV_TEST(TestMicroStatScreens)
#include "tst_microstatscreens.moc"
