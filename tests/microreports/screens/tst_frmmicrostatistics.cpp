// The microbiology statistics screens offscreen, as the bench uses them: the
// urine statistics with their blanks, printout and export, the faeces and
// fluid counts, and the outstanding request list.
#include "MicroReportFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "microreports/screens/frmMicroFluidStats.h"
#include "microreports/screens/frmMicroTotals.h"
#include "microreports/screens/frmOutstandingMicro.h"
#include "microreports/screens/frmUrineStats.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include "support/XlsxRead.h"
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace microreporttest;

namespace {

namespace tst_frmmicrostatistics {

// The clock is held at this instant, so expected dates can be written as plain figures: seven days
// back from 10 March is 3 March 2026.
const QDateTime Now(QDate(2026, 3, 10), QTime(11, 0));

// Stores one sample as two rows under the same stored number, demographics and site. Patient and
// ward are fixed here, which is why the tests expect Mary Walsh and Ward 4 without passing them.
void run(int typed, const QString& site, const QDateTime& when, const QString& clinician)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, RunDate, Clinician, Ward) VALUES (?, 'Mary Walsh', ?, ?, 'Ward 4')",
             {stored(typed), when, clinician});
    db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, ?)", {stored(typed), site});
}

// Reads the row at the grid's present width, so a comparison fails on a missing or extra column as
// well as on a wrong text.
QStringList gridRow(const qv::FlexGrid* g, int row)
{
    QStringList out;
    for (int c = 0; c < g->cols(); ++c)
        out << g->textMatrix(row, c);
    return out;
}

// Asks isLoaded first, so cleanup() can name the four screens although a test opens just one of
// them.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace tst_frmmicrostatistics

} // namespace

// Each test stores its samples, opens one screen and reads its widgets directly. The samples go in
// first, because the urine and outstanding screens already read them on opening.
class TestMicroStatisticsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The tests reuse the same sample numbers and compare exact counts, so no row of an
        // earlier test may remain.
        reset();
        qv::Clock::setManual(true);
        qv::Clock::setNow(tst_frmmicrostatistics::Now);
    }
    // Qt Test runs this after a failed check too, when the test function has returned early, so a
    // screen left open does not reach the next test.
    void cleanup()
    {
        using namespace tst_frmmicrostatistics;
        unloadIfLoaded<qv::frmUrineStats>();
        unloadIfLoaded<qv::frmMicroTotals>();
        unloadIfLoaded<qv::frmMicroFluidStats>();
        unloadIfLoaded<qv::frmOutstandingMicro>();
        qv::Clock::setManual(false);
    }

    void urineStatisticsOpenOnSevenDaysAndClinicians()
    {
        using namespace tst_frmmicrostatistics;
        // Samples 1 and 2 fall on 8 and 7 March, inside the seven days. Sample 3 falls on 1 March,
        // before the first day, and must not count.
        run(1, QStringLiteral("Urine"), Now.addDays(-2), QStringLiteral("Dr Byrne"));
        db::exec(0, "INSERT INTO Urine (SampleID, Pregnancy) VALUES (?, 'Negative')", {stored(1)});
        run(2, QStringLiteral("Urine"), Now.addDays(-3), QStringLiteral("Dr Kelly"));
        run(3, QStringLiteral("Urine"), Now.addDays(-9), QStringLiteral("Dr Old"));
        auto& f = qvtest::openScreen<qv::frmUrineStats>();
        QCOMPARE(f.dtFrom->date(), QDate(2026, 3, 3));
        QCOMPARE(f.dtTo->date(), QDate(2026, 3, 10));
        QVERIFY(f.o[0]->isChecked());
        QCOMPARE(f.lUrineSamples->text(), QStringLiteral("2"));
        // Four rows are the heading, the total and one for each of the two clinicians; Dr Old has
        // none. The single pregnancy result appears on Dr Byrne's row and again in the total.
        QCOMPARE(f.g->rows(), 4);
        QCOMPARE(gridRow(f.g, 1), (QStringList{"Total of Below", "0", "1", "0"}));
        QCOMPARE(gridRow(f.g, 2), (QStringList{"Dr Byrne", "0", "1", "0"}));
        QCOMPARE(gridRow(f.g, 3), (QStringList{"Dr Kelly", "0", "0", "0"}));
        QVERIFY(f.pb->isHidden());
        QVERIFY(f.g->isVisible());

        // Removing drops Dr Kelly, whose counts are all 0, and keeps the total row above Dr Byrne.
        f.cmdRemove->click();
        QCOMPARE(f.g->rows(), 3);
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("Dr Byrne"));

        // Grouped by ward, the two samples share Ward 4, which leaves heading, total and one line.
        f.o[1]->click();
        QCOMPARE(f.g->rows(), 3);
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("Ward 4"));
    }

    void urineStatisticsTodayCoversTheWholeDay()
    {
        using namespace tst_frmmicrostatistics;
        // The first and the last second of today count although the clock stands at 11:00; the
        // last second of yesterday does not. An upper bound at the present time would lose sample
        // 2.
        run(1, QStringLiteral("Urine"), QDateTime(Now.date(), QTime(0, 0)), QStringLiteral("Dr Byrne"));
        run(2, QStringLiteral("Urine"), QDateTime(Now.date(), QTime(23, 59, 59)), QStringLiteral("Dr Byrne"));
        run(3, QStringLiteral("Urine"), QDateTime(Now.date().addDays(-1), QTime(23, 59, 59)), QStringLiteral("Dr Byrne"));
        auto& f = qvtest::openScreen<qv::frmUrineStats>();
        f.oBetween[6]->click();
        QCOMPARE(f.dtFrom->date(), Now.date());
        QCOMPARE(f.dtTo->date(), Now.date());
        QCOMPARE(f.lUrineSamples->text(), QStringLiteral("2"));
    }

    void urineStatisticsPrintAndExportTheTotalRow()
    {
        using namespace tst_frmmicrostatistics;
        const QString longName = QStringLiteral("Dr Abcdefghijklmnopqrstuvwxyz123456");
        QCOMPARE(longName.size(), 35);
        run(1, QStringLiteral("Urine"), Now.addDays(-1), longName);
        generic(1, QStringLiteral("RedSub"), QStringLiteral("Negative"));
        auto& f = qvtest::openScreen<qv::frmUrineStats>();
        f.cmdPrint->click();
        QCOMPARE(f.cmdPrint->text(), QStringLiteral("&Print"));
        // A new Printer object returns the document the screen printed, so the last document does
        // not belong to the object that printed it.
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Urine Statistics.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("03/March/2026 to 10/March/2026")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total of Below")), qPrintable(text));
        // The source is cut to its 29 characters, all of them printed, and a
        // blank stays before the counts.
        QVERIFY2(text.contains(longName.left(29) + QStringLiteral(" ")), qPrintable(text));
        // With the check above this fixes the cut exactly: "Dr " and the 26 letters make 29
        // characters, and the digit 1 would be the thirtieth.
        QVERIFY2(!text.contains(longName.left(30)), qPrintable(text));

        qv::setExportFolder(qvtest::tempDir());
        f.cmdXL->click();
        // QDir::Time puts the newest file first, so the first entry is the workbook just written
        // even if the folder holds older ones.
        const QStringList files = QDir(qv::exportFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        const auto sheet = xlsxtest::readSheet(QDir(qv::exportFolder()).filePath(files.first()));
        QVERIFY(sheet.text.values().contains(QStringLiteral("Total of Below")));
        // The cut applies to the printout; the workbook carries the full 35 characters.
        QVERIFY(sheet.text.values().contains(longName));
    }

    void faecesTotalsCountOnStart()
    {
        using namespace tst_frmmicrostatistics;
        // The sample is three hours later than the held clock, yet it counts, because the end date
        // takes in its whole day.
        run(1, QStringLiteral("Faeces"), QDateTime(Now.date(), QTime(14, 0)), QStringLiteral("Dr Byrne"));
        // One OP field is empty and one is filled, and the sample counts once under OP.
        db::exec(0, "INSERT INTO Faeces (SampleID, OP0, OP1, OB0) VALUES (?, '', 'Seen', 'Positive')", {stored(1)});
        auto& f = qvtest::openScreen<qv::frmMicroTotals>();
        QCOMPARE(f.calFrom->date(), Now.date().addDays(-365));
        QCOMPARE(f.calTo->date(), Now.date());
        // Before Start the labels are blank, not 0, so a screen that has not counted cannot be
        // read as one that found nothing.
        QCOMPARE(f.lTotFaeces->text(), QString());
        QCOMPARE(f.lOP->text(), QString());
        f.bCalc->click();
        QCOMPARE(f.lTotFaeces->text(), QStringLiteral("1"));
        QCOMPARE(f.lOP->text(), QStringLiteral("1"));
        QCOMPARE(f.lOB[0]->text(), QStringLiteral("1"));
        QCOMPARE(f.lOB[1]->text(), QStringLiteral("0"));
        // After Start a count without samples reads "0" instead of staying blank.
        QCOMPARE(f.lblHPylori->text(), QStringLiteral("0"));
        QCOMPARE(f.lblCultured->text(), QStringLiteral("0"));
    }

    void fluidStatisticsCountOnStart()
    {
        using namespace tst_frmmicrostatistics;
        // Half a minute before midnight on the last day is still inside the period.
        run(1, QStringLiteral("CSF"), QDateTime(Now.date(), QTime(23, 59, 30)), QStringLiteral("Dr Byrne"));
        generic(1, QStringLiteral("FungalElements"), QStringLiteral("Seen"));
        run(2, QStringLiteral("CSF"), Now.addDays(-3), QStringLiteral("Dr Byrne"));
        generic(2, QStringLiteral("PneumococcalAT"), QStringLiteral("Positive"));
        auto& f = qvtest::openScreen<qv::frmMicroFluidStats>();
        QCOMPARE(f.dtFrom->date(), Now.date().addDays(-30));
        QCOMPARE(f.lblFungalSeen->text(), QString());
        f.bCalc->click();
        QCOMPARE(f.lblFungalSeen->text(), QStringLiteral("1"));
        QCOMPARE(f.lblNoFungalSeen->text(), QStringLiteral("0"));
        QCOMPARE(f.lblPneuATPos->text(), QStringLiteral("1"));
        QCOMPARE(f.lblLegionellaATNeg->text(), QStringLiteral("0"));
    }

    void outstandingListRefillsOnActivation()
    {
        using namespace tst_frmmicrostatistics;
        // The site is Faeces, yet the sample also gets a urine line: the list follows the request
        // tables and gives one row for each request, not one for each sample.
        run(4, QStringLiteral("Faeces"), Now, QStringLiteral("Dr Byrne"));
        db::exec(0, "INSERT INTO FaecalRequests (SampleID, cS) VALUES (?, 1)", {stored(4)});
        db::exec(0, "INSERT INTO UrineRequests (SampleID, CS) VALUES (?, 1)", {stored(4)});
        auto& f = qvtest::openScreen<qv::frmOutstandingMicro>();
        QCOMPARE(f.grd->rows(), 3);
        QCOMPARE(gridRow(f.grd, 1), (QStringList{"4", "Mary Walsh", "Faeces - C & S "}));
        QCOMPARE(gridRow(f.grd, 2), (QStringList{"4", "Mary Walsh", "Urine - C & S "}));
        // The row goes while the screen is open, so the list can only lose its line if activate()
        // reads the database again.
        db::exec(0, "DELETE FROM FaecalRequests");
        f.activate();
        QCOMPARE(f.grd->rows(), 2);
        QCOMPARE(f.grd->textMatrix(1, 2), QStringLiteral("Urine - C & S "));
    }
};

QV_TEST(TestMicroStatisticsScreens)
#include "tst_frmmicrostatistics.moc"
