// Every printout of the statistics screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading and row on one line; the daily work
// list of a sample with ten tests and the test counts of a long list read at
// their own size, and the chart of ninety sources stays readable.
#include "OutstandingFixture.h"
#include "StatisticsFixture.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "statistics/screens/frmArchiveNew.h"
#include "statistics/screens/frmBiochemistryUsage.h"
#include "statistics/screens/frmCoagSourceTotals.h"
#include "statistics/screens/frmDaily.h"
#include "statistics/screens/frmExternalStats.h"
#include "statistics/screens/frmGraph.h"
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "statistics/screens/frmTotHaem.h"
#include "statistics/screens/frmTotalTests.h"
#include "statistics/screens/frmTotals.h"
#include "support/OpenScreen.h"
#include "support/PrintInARow.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace statisticstest;

namespace tst_printoutsinarow {

// Asks isLoaded before touching instance, so cleanup can name each screen in turn whichever of
// them the finished test opened.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// The click is deferred: a case prepares its data and screen first and hands back this function,
// which prints when it is called. Only the pointer is captured, so the screen owning the button
// must stay loaded until the last call.
std::function<void()> clicking(QPushButton* button)
{
    return [button] { button->click(); };
}

// Both ends are set explicitly, so the result does not depend on the day the test runs. The cases
// using this range date their samples 1 or 2 March 2026, inside it.
void march(QDateEdit* from, QDateEdit* to)
{
    from->setDate(QDate(2026, 3, 1));
    to->setDate(QDate(2026, 3, 31));
}

// A name's position gives its code in tenTestSample: Sodium is T0 and Magnesium T9. The names are
// single words without spaces, which lets the work list test compare them with single words of the
// printed page.
const QStringList TenTests{"Sodium",     "Potassium", "Urea",     "Creatinine", "Chloride",
                           "Bicarbonate", "Glucose",  "Calcium",  "Phosphate",  "Magnesium"};

// A sample of today with ten biochemistry tests requested.
void tenTestSample()
{
    // The callers open the daily list without setting a date on it, so the samples are dated today
    // rather than on a fixed day.
    const QDate today = QDate::currentDate();
    // Nine-digit samples, names, wards and clinicians of 30 characters.
    for (qint64 id : {qint64(240512345), qint64(240512346)})
        outstandingtest::patient(id, outstandingtest::on(today, 9), QStringLiteral("KOWALCZYK-WISNIEWSKA Dominique"),
                                 QStringLiteral("Cardiothoracic Surgical Ward 7"),
                                 QStringLiteral("DR ANNE-MARIE O'SULLIVAN-FITZP"), QStringLiteral("Dr Gee"));
    // Each definition is inserted once, but requested for both samples: ten definitions and twenty
    // requests. A printed list therefore names every test twice.
    for (int k = 0; k < TenTests.size(); ++k) {
        const QString code = QStringLiteral("T%1").arg(k);
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES (?, ?, ?, 1)",
                 {code, TenTests[k], TenTests[k]});
        for (qint64 id : {qint64(240512345), qint64(240512346)})
            outstandingtest::request(QStringLiteral("BioRequests"), id, code, 0);
    }
}

// Test counts of `tests` tests, each run once in March.
qv::frmBioTotalTests& testCounts(int tests)
{
    for (int k = 0; k < tests; ++k) {
        // Padding to three digits gives C000 to C139 for 140 tests, so the codes sort as text in
        // the same order as their numbers.
        const QString code = QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0'));
        // The long name starts "Test k of a name", with k as a plain number.
        // testCountsEndWithTheirLastTestsAndTotals matches its rows against that wording, so the
        // two must be changed together.
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES (?, ?, ?, 1)",
                 {code, code, QStringLiteral("Test %1 of a name longer than its column").arg(k)});
        // Every result belongs to sample 1 and each code gets exactly one. The total thus equals
        // the number of tests, and each row's count is 1.
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunDate, RunTime, Analyser) "
                    "VALUES (1, ?, '1', ?, ?, 'P1')",
                 {code, at(2026, 3, 2), at(2026, 3, 2)});
    }
    // The data is in place before the screen opens, and the dates and option are chosen before
    // start is clicked. The reference returned is to the open screen and holds until cleanup
    // unloads it; the caller still has to click print.
    auto& f = qvtest::openScreen<qv::frmBioTotalTests>();
    f.dtFrom->setDate(QDate(2026, 3, 1));
    f.dtTo->setDate(QDate(2026, 3, 31));
    f.SSOption1[0]->click();
    f.start->click();
    return f;
}

// Each case has a name, a function that fills the database, opens the screen and returns the
// printing step, and, where given, the lines expected on paper. The preparing functions run only
// when a case is run, not when the list is built, so each one starts from what init has left.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the daily work list of a sample with ten tests",
         [] {
             tenTestSample();
             auto& f = qvtest::openScreen<qv::frmDaily>();
             f.optBio->click();
             return clicking(f.bprint);
         },
         {"Sample ID Name Chart G.P. Ward Clinician Tests", "240512345 KOWALCZYK-WISNIEW C240512345 Dr Gee ... Bicarbonate,",
          "240512346 KOWALCZYK-WISNIEW C240512346 Dr Gee ... Bicarbonate,"},
         {"C240512345", "C240512346"}},
        {"the unvalidated and unprinted list",
         [] {
             const QDate today = QDate::currentDate();
             outstandingtest::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"),
                                         QStringLiteral("Sodium"));
             outstandingtest::patient(77, outstandingtest::on(today, 9), QStringLiteral("Printed Patient"));
             outstandingtest::result(QStringLiteral("BioResults"), 77, QStringLiteral("NA"),
                                     outstandingtest::on(today, 9), 0, 0);
             auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
             f.cmdRefresh->click();
             return clicking(f.bprint);
         },
         {"Unvalidated / Not Printed Samples List"}},
        {"the referred statistics",
         [] {
             // The long source name is expected uncut in its row, followed by 1 sample, 1 test and
             // the ratio 1 / 1 = 1.00.
             sample({1, at(2026, 3, 2), "Dr Who of a name long enough to pass the next column"});
             db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (1, 'B12', ?)", {at(2026, 3, 2)});
             auto& f = qvtest::openScreen<qv::frmExternalStats>();
             march(f.dtFrom, f.dtTo);
             f.breCalc->click();
             return clicking(f.cmdPrint);
         },
         {"Source Samples Tests T/S", "Dr Who of a name long enough to pass the next column 1 1 1.00", "Analyte Total", "B12 1"}},
        {"the referred tests per source",
         [] {
             // Unlike the referred statistics above, this case also enters B12 in
             // ExternalDefinitions, not just as a result.
             db::exec(0, "INSERT INTO ExternalDefinitions (AnalyteName) VALUES ('B12')");
             sample({1, at(2026, 3, 2), "Dr Who", "Ward 3"});
             db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (1, 'B12', ?)", {at(2026, 3, 2)});
             auto& f = qvtest::openScreen<qv::frmExtStats>();
             march(f.calFrom, f.calTo);
             f.cmdStart->click();
             // Here the screen's print handler is called directly instead of through a button. f
             // is itself a reference to the screen, so the capture outlives this preparing
             // function as long as the screen stays loaded.
             return std::function<void()>([&f] { f.cmdPrint_Click(); });
         }},
        {"the biochemistry usage",
         [] {
             // The single sample and its single result are the whole of the period, hence the
             // expected G.P. row: 1 sample is 100 %, 1 test is 100 %, and tests per sample are
             // 1.00.
             sample({1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green"});
             result("BioResults", 1, "NA", at(2026, 3, 2));
             auto& f = qvtest::openScreen<qv::frmBiochemistryUsage>();
             march(f.calFromDate, f.calToDate);
             f.Bstart->click();
             return clicking(f.bprint);
         },
         {"Analysis of Tests and Samples", "Samples % Tests % T/S", "G.P. 1 100 1 100 1.00"}},
        {"the GP workload",
         [] {
             // The GP's name is longer than its column: the expected row holds its first 20
             // characters, "Dr Greenwood-Fitzpat", and still keeps all its figures on the one
             // line.
             sample({1, at(2026, 3, 2), "Dr Who", "GP", "Dr Greenwood-Fitzpatrick of Ballymount"});
             result("BioResults", 1, "NA", at(2026, 3, 2));
             qv::SaveOptionSetting(QStringLiteral("GPSTATSHEADING"), QStringLiteral("General Hospital Brenlow"));
             auto& f = qvtest::openScreen<qv::frmBiochemistryUsage>();
             march(f.calFromDate, f.calToDate);
             f.Bstart->click();
             return std::function<void()>([&f] {
                 // The action is queued before bGP is clicked, because it works on the dialog that
                 // click opens: it prints from it, then cancels it so the click can return.
                 // Queuing it inside the returned function gives every printing its own action.
                 qv::BoxHook::pushAction([](QDialog& d) {
                     auto& s = static_cast<qv::frmGPStats&>(d);
                     s.bPrint->click();
                     s.bcancel->click();
                 });
                 f.bGP->click();
             });
         },
         {"Name Tests Samples T/S Test Workload Sample Workload %Lab Tests %Lab Samples",
          "Dr Greenwood-Fitzpat 1 1 1.0 100.0% 100.0% 100.0% 100.0%"}},
        {"the department totals",
         [] {
             // The site name must equal the name given to hospital below, whose code "2" is also
             // the one the clinician is entered under. HospName is global; cleanup puts the old
             // value back.
             qv::HospName[0] = QStringLiteral("Pellbrook");
             hospital("2", QStringLiteral("Pellbrook"), 2);
             source("Clinicians", "DW", QStringLiteral("Dr Who"), "2");
             sample({1, at(2026, 3, 2), "Dr Who"});
             result("BioResults", 1, "NA", at(2026, 3, 2));
             // The department is set in the callback given to openScreen, not after it has
             // returned the screen.
             auto& f = qvtest::openScreen<qv::frmTotals>([](qv::frmTotals& s) { s.TotDept = QStringLiteral("Bio"); });
             march(f.calFrom, f.calTo);
             f.bReCalc->click();
             return clicking(f.bprint);
         }},
        {"the haematology totals",
         [] {
             qv::HospName[0] = QStringLiteral("Pellbrook");
             hospital("2", QStringLiteral("Pellbrook"), 2);
             source("Clinicians", "DW", QStringLiteral("Dr Who"), "2");
             // This sample lies on 1 March, the very first day of the range, so the expected count
             // of 1 also shows that the start date is included.
             sample({1, at(2026, 3, 1), "Dr Who"});
             db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, cESR) VALUES (1, ?, ?, '6.0', 1)",
                      {at(2026, 3, 1), at(2026, 3, 1)});
             auto& f = qvtest::openScreen<qv::frmTotHaem>();
             march(f.calFrom, f.calTo);
             f.cmdRecalc->click();
             return clicking(f.cmdPrint);
         },
         {"FBC : 1"}},
        {"the coagulation source totals",
         [] {
             qv::HospName[0] = QStringLiteral("Pellbrook");
             hospital("2", QStringLiteral("Pellbrook"), 2);
             source("Clinicians", "DW", QStringLiteral("Dr Who"), "2");
             db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('PT', 'PT')");
             // Sample and result carry the same date and time, so both fall into the same period.
             sample({1, at(2026, 3, 2, 14), "Dr Who"});
             result("CoagResults", 1, "PT", at(2026, 3, 2, 14));
             auto& f = qvtest::openScreen<qv::frmCoagSourceTotals>();
             march(f.calFromDate, f.calToDate);
             f.bRecalc->click();
             return clicking(f.bprint);
         }},
        {"the test counts of a long list",
         [] { return clicking(testCounts(140).print); },
         {"Test Name Number Test Name Number", "Total Tests: 140"}},
        {"the chart of the sources",
         [] {
             auto g = std::make_shared<qv::FlexGrid>();
             g->setCols(2);
             // Row 0 is left for headings, rows 1 to 90 hold the sources and row 91 the total: 92
             // rows in all.
             g->setRows(92);
             for (int r = 1; r <= 90; ++r) {
                 g->setTextMatrix(r, 0, QStringLiteral("Dr Source %1").arg(r));
                 g->setTextMatrix(r, 1, QString::number(r));
             }
             g->setTextMatrix(91, 0, QStringLiteral("Total"));
             auto& f = qvtest::openScreen<qv::frmGraph>();
             f.DrawGraph(QStringLiteral("Clinicians"), g.get(), 2);
             // The grid is captured by value though the body does not use it: the shared pointer
             // keeps it alive for as long as the chart may still be printed.
             return std::function<void()>([&f, g] { f.cmdPrint->click(); });
         }},
        {"the audit trail of a sample changed a hundred times",
         [] {
             // Only PatName differs between this current record and the audit rows below; operator
             // and ward stay the same throughout, so each step in the trail is a change of one
             // field.
             db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Operator, Ward) VALUES (4711, 'New', 'AB', 'W1')");
             // Each row is archived a minute after the one before, from 09:01 for k = 1 to 10:40
             // for k = 100. No two share a time, so their order is definite.
             for (int k = 1; k <= 100; ++k)
                 db::exec(0, "INSERT INTO DemographicsAudit (SampleID, PatName, Operator, Ward, ArchivedBy, "
                             "ArchiveDateTime) VALUES (4711, ?, 'AB', 'W1', 'Ann', ?)",
                          {QStringLiteral("Name %1").arg(k), QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(60 * k)});
             auto& f = qvtest::openScreen<qv::frmArchiveNew>([](qv::frmArchiveNew& s) {
                 s.setTableName(QStringLiteral("Demographics"));
                 s.setSampleID(QStringLiteral("4711"));
             });
             return clicking(f.cmdPrint);
         },
         {"Audit Records:"}},
    };
    return all;
}

// Q_OBJECT in a source file needs the moc include at the end of this file; without it the class
// does not link.
class TestStatisticsPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so each printout case
    // starts afresh. The site name is remembered here because some cases overwrite it.
    void init()
    {
        qvtest::clean();
        m_site = qv::HospName[0];
    }
    // Runs after each row, also after a failed one, so a screen left open by one case does not
    // reach the next. frmGPStats goes before frmBiochemistryUsage, the screen that opens it.
    void cleanup()
    {
        unloadIfLoaded<qv::frmDaily>();
        unloadIfLoaded<qv::frmNotValidatedPrinted>();
        unloadIfLoaded<qv::frmExternalStats>();
        unloadIfLoaded<qv::frmExtStats>();
        unloadIfLoaded<qv::frmGPStats>();
        unloadIfLoaded<qv::frmBiochemistryUsage>();
        unloadIfLoaded<qv::frmTotals>();
        unloadIfLoaded<qv::frmTotHaem>();
        unloadIfLoaded<qv::frmCoagSourceTotals>();
        unloadIfLoaded<qv::frmBioTotalTests>();
        unloadIfLoaded<qv::frmGraph>();
        unloadIfLoaded<qv::frmArchiveNew>();
        qv::HospName[0] = m_site;
    }

    // Rows and test body take the same list from cases(), so a new case there needs no change
    // here.
    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }

    // The sample's ten tests are all on the work list, in the list's own
    // 8 pt, going on under the tests' column.
    void aSampleOfTenTestsListsThemAllAtTheListsSize()
    {
        tenTestSample();
        auto& f = qvtest::openScreen<qv::frmDaily>();
        f.optBio->click();
        f.bprint->click();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(qv::Printer().lastDocument());
        QCOMPARE(pages.size(), 1);
        // Stays -1 if the heading word "Tests" is not found, which the check on column below then
        // reports.
        double column = -1;
        QStringList printed;
        QList<double> lefts; // of each line the tests go on on
        for (const qvtest::PdfWord& w : pages[0].words) {
            if (w.text == QLatin1String("Tests"))
                column = w.box.left();
            // The tests are printed separated by commas, so "Bicarbonate," has to lose its comma
            // before it can match a name.
            QString name = w.text;
            if (name.endsWith(QLatin1Char(',')))
                name.chop(1);
            if (TenTests.contains(name)) {
                printed << name;
                // Allows sizes between 7.4 and 8.6 pt, enough for rounding in the document but not
                // for a list shrunk to fit.
                QVERIFY2(qAbs(w.pointSize() - 8) < 0.6, qPrintable(w.text));
            }
        }
        std::sort(printed.begin(), printed.end());
        printed.removeDuplicates(); // each sample lists them
        // Both lists are sorted before comparing: the test asks that all ten names are printed,
        // not in which order.
        QStringList all = TenTests;
        std::sort(all.begin(), all.end());
        QCOMPARE(printed, all);
        QVERIFY(column > 0);
        // Every line holding tests starts them at the tests' column.
        int lines = 0;
        // Only lines whose first word is a test name are measured, that is, those on which the
        // list goes on. A sample's first line begins with its number and is passed over.
        for (const QString& line : pages[0].lines())
            for (const qvtest::PdfWord& w : pages[0].words)
                if (line.contains(w.text) && TenTests.contains(w.text.chopped(w.text.endsWith(QLatin1Char(',')) ? 1 : 0)) &&
                    line.section(QLatin1Char(' '), 0, 0) == w.text) {
                    QVERIFY2(qAbs(w.box.left() - column) < 0.5, qPrintable(line));
                    ++lines;
                }
        // At least one such line must exist; otherwise the loop above could pass without having
        // measured anything.
        QVERIFY2(lines >= 1, qPrintable(pages[0].lines().join('\n')));
    }

    // A long list of counts ends with its last tests and the totals on one
    // page, never the totals alone; each count stands beside its name.
    void testCountsEndWithTheirLastTestsAndTotals()
    {
        testCounts(140).print->click();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(qv::Printer().lastDocument());
        QVERIFY(pages.size() >= 2);
        const QStringList last = pages.last().lines();
        // Four lines leave room for more than the totals. "Test " with its space fits the heading
        // "Test Name" and a row such as "Test 139 of a name", but not "Total Tests:" or "Tests per
        // Sample:".
        QVERIFY2(last.size() >= 4 && last.first().startsWith(QLatin1String("Test ")), qPrintable(last.join('\n')));
        QVERIFY(last.last().startsWith(QLatin1String("Tests per Sample:")));
        // A row holds one or two tests side by side. Each name may be cut anywhere after "of a
        // name ", and must be followed by its own count, 1. A count that had slipped to another
        // line, or two names ahead of their counts, would not match.
        static const QRegularExpression pair(QStringLiteral("^Test \\d+ of a name [a-z ]*1( Test \\d+ of a name [a-z ]*1)?$"));
        for (const qvtest::PdfPage& page : pages)
            for (const QString& line : page.lines())
                if (line.startsWith(QLatin1String("Test ")) && !line.startsWith(QLatin1String("Test Name")))
                    QVERIFY2(pair.match(line).hasMatch(), qPrintable(line));
    }

    // Ninety sources: the nineteen largest and "Others" as bars, named upright
    // under them; no legend until a bar is chosen.
    void ninetySourcesChartTheLargestAndOthers()
    {
        qv::FlexGrid g;
        g.setCols(2);
        g.setRows(92);
        for (int r = 1; r <= 90; ++r) {
            g.setTextMatrix(r, 0, QStringLiteral("Dr Source %1").arg(r));
            g.setTextMatrix(r, 1, QString::number(r));
        }
        auto& f = qvtest::openScreen<qv::frmGraph>();
        f.DrawGraph(QStringLiteral("Clinicians"), &g, 2);
        // The Total row is left out: 90 labels from 91 filled rows.
        QCOMPARE(f.labels().size(), 90);
        QCOMPARE(f.barLabels().size(), 20);
        // Source r has the count r, so the largest comes first: index 0 is source 90 and index 18
        // is source 90 - 18 = 72.
        QCOMPARE(f.barLabels().first(), QStringLiteral("Dr Source 90"));
        QCOMPARE(f.barLabels().at(18), QStringLiteral("Dr Source 72"));
        QCOMPARE(f.barLabels().last(), QStringLiteral("Others"));
        // "Others" gathers sources 1 to 71: 72 * 71 / 2 = 2556.
        QCOMPARE(f.barValues().last(), QString::number((1 + 71) * 71 / 2));
        // Points count from 0, so 19 is the twentieth and last bar, "Others", and its value is
        // shown as the series name.
        f.selectPoint(19);
        QCOMPARE(f.seriesName(), QString::number((1 + 71) * 71 / 2));
    }

private:
    // The site name as init found it, held until cleanup restores it.
    QString m_site;
};

QV_TEST(TestStatisticsPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
