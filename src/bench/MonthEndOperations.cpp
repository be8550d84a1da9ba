// The lists a laboratory reads every morning and at every month end, beyond
// those measured beside the entry screen: the abnormal results of a day, the
// microbiology report of a cultured sample, the outstanding microbiology
// requests, the surveillance search and the surveillance screen's whole Start,
// the biochemistry totals per clinician and tests per GP of a year, and a test's
// turnaround over a month. Each bare side replays the statements the program
// sent for the same input (`Replay`), so the ratio is the program's own work
// over the driver's.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "microreports/MicroReport.h"
#include "microreports/MicroStatistics.h"
#include "microreports/Surveillance.h"
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "frame/widgets/FlexGrid.h"
#include "review/Abnormals.h"
#include "review/ControlCharts.h"
#include "statistics/Periods.h"
#include "statistics/BiochemistryUsage.h"
#include "statistics/SourceStatistics.h"
#include "statistics/SourceTotals.h"
#include "statistics/TurnaroundStatistics.h"
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <memory>

namespace bench {

namespace monthendoperations {

// An operation whose bare side replays the program's statements of each input,
// recorded at its first run (in the warm-up, so only for operations measured).
Operation replayed(const QString& name, int inputs, const std::function<int(int)>& project)
{
    // Shared by the copies of the operation, so that the statements recorded by one are there for
    // all of them.
    auto replay = std::make_shared<Replay>();
    Operation op;
    op.name = name;
    op.inputs = inputs;
    op.project = project;
    // The first call records every input and not just the one asked for, since run(i) finds the
    // statements by position. The loop must therefore go through the inputs in order from 0: with
    // three inputs, the third recording is the one that run(2) replays.
    op.bare = [replay, project, inputs](int i) {
        if (replay->inputs() == 0) {
            // The count of bare statements is kept and put back after the recording, so that it
            // shows only what the replays send.
            const qint64 sent = bareStatements();
            for (int k = 0; k < inputs; ++k)
                replay->record([&] { return project(k); });
            bareStatements() = sent;
        }
        return replay->run(i);
    };
    return op;
}

// The last day with biochemistry results and the test run most often on it.
struct BusiestTest {
    QDate day;
    QString longName;
};

// Returns a valid day with an empty name when there are results but none of a test in use on that
// day, and an invalid day when there are no results at all. Callers test the name, which covers
// both cases.
BusiestTest busiestTest()
{
    BusiestTest b;
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunTime) FROM BioResults"));
    if (last.isNull())
        return b;
    // The day before the latest run: a last result on 15 May at 09:30 gives 14 May.
    b.day = last.toDateTime().date().addDays(-1);
    // Counts by long name, so codes that share a name are counted together. The name also settles
    // ties, which keeps the choice the same from one run to the next on the same data.
    const QList<db::Row> busiest = db::rows(
        0,
        QStringLiteral("SELECT T.LongName FROM BioResults R JOIN BioTestDefinitions T ON T.Code = R.Code AND T.InUse = 1 "
                       "WHERE R.RunTime >= ? AND R.RunTime < ? GROUP BY T.LongName ORDER BY COUNT(*) DESC, T.LongName "
                       "LIMIT 1"),
        {b.day.startOfDay(), b.day.addDays(1).startOfDay()});
    if (!busiest.isEmpty())
        b.longName = busiest.first()[0].trimmed();
    return b;
}

// The surveillance screen's Start as a user runs it over every specimen site:
// the General and GP/Clinician lists, the counts, the working grids and their
// antibiotic spread, painted. Only where the benchmark has a widget
// application.
Operation surveillanceStart(const QString& name, const QDate& from, const QDate& to)
{
    // The screen is created by the first run and not while the list is built, and later runs use
    // it again. Two calls of this function make two separate screens.
    auto screen = std::make_shared<std::unique_ptr<qv::frmMicroSurveillanceSearches>>();
    // The recording for the bare side goes through this same function, so it works on the same
    // screen as the measured runs.
    Operation op = replayed(name, 1, [screen, from, to](int) {
        if (!*screen) {
            *screen = std::make_unique<qv::frmMicroSurveillanceSearches>();
            (*screen)->show();
        }
        qv::frmMicroSurveillanceSearches& f = **screen;
        // The sites and both dates must be set before the recalculation, which is called directly,
        // as a click on the button would.
        f.lstSites->selectAll();
        f.dtFrom->setDate(from);
        f.dtTo->setDate(to);
        f.cmdRecalc_Click();
        // Showing and filling the grids only queues their painting. Handling the events here
        // brings the painting into the run.
        QCoreApplication::processEvents();
        return f.GeneralG->rows() + f.g->rows() + f.g3->rows() + f.G7->rows();
    });
    // Destroys the screen but keeps the holder, so a later run would simply create a new one.
    op.finish = [screen] { screen->reset(); };
    op.note = QStringLiteral("the surveillance screen's Start over every specimen site, every grid filled and painted; "
                             "the bare side replays its statements");
    // Widgets need a QApplication, and a console run has only a QCoreApplication, so the cast
    // decides whether the screen may be created at all. It is tested first, which spares the query
    // for the sites when there is none. No inputs means nothing to measure.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || microreports::SurveillanceSites().isEmpty())
        op.inputs = 0;
    return op;
}

} // namespace monthendoperations

// The inputs are looked up here, while the list is built, so their queries are not part of a
// measured run. The count limits the samples and charts picked, and the same seed gives the same
// picks on the same data.
std::vector<Operation> monthEndOperations(int count, quint64 seed)
{
    using namespace monthendoperations;
    std::vector<Operation> ops;
    {
        const BusiestTest test = busiestTest();
        Operation op = replayed(QStringLiteral("Biochemistry abnormal list of a test over a day"),
                                test.longName.isEmpty() ? 0 : 1, [test](int) {
                                    // The test's definition is read again in each run, as part of
                                    // the work measured. A test that is not found gives 0 rows.
                                    const auto t = qv::review::readAbnormalTest(qv::review::AbnDept::Biochemistry,
                                                                                test.longName);
                                    if (!t)
                                        return 0;
                                    // The same day is given as first and last, which makes the
                                    // period one day.
                                    const QList<qv::review::AbnRow> rows = qv::review::readAbnormalResults(
                                        qv::review::AbnDept::Biochemistry, t->code, t->dp, test.day, test.day);
                                    // The marks are thrown away: the loop is there so that the
                                    // cost of judging each row is in the measured time.
                                    for (const qv::review::AbnRow& r : rows)
                                        static_cast<void>(qv::review::markOutsideRange(r.result, 2, 100));
                                    return int(rows.size());
                                });
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("the day before the last run day, of the test run most often on it");
        ops.push_back(op);
    }
    {
        const auto samples = std::make_shared<QList<qint64>>();
        for (const db::Row& r :
             pickRows(QStringLiteral("SELECT DISTINCT SampleID FROM Isolates ORDER BY SampleID"), count, seed))
            *samples << r[0].toLongLong();
        Operation op = replayed(QStringLiteral("Microbiology: report of a sample with a culture"), int(samples->size()),
                                [samples](int i) {
                                    // Composes the report and counts its line breaks, which gives
                                    // a figure that depends on the whole text: three lines without
                                    // a closing break count as 2.
                                    return int(qv::ComposeMicroReport((*samples)[i]).plainText().count(QLatin1Char('\n')));
                                });
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("the report composed as the report screen shows it, of cultured samples picked at random");
        ops.push_back(op);
    }
    {
        Operation op = replayed(QStringLiteral("Microbiology: outstanding requests"), 1,
                                [](int) { return int(qv::OutstandingMicroRequests().size()); });
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("every faecal and urine request still out, with the patient's name");
        ops.push_back(op);
    }
    {
        // Filled once and then only read by the runs, through the shared pointer.
        auto query = std::make_shared<microreports::SurveillanceQuery>();
        // The names are kept as stored, without trimming. When there are none, the operation gets
        // no input.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Site FROM MicroSiteDetails WHERE Site <> '' "
                                                           "ORDER BY Site")))
            query->sites << r[0].toString();
        query->to = QDate::currentDate().addDays(-1);
        // Both ends belong to the year: up to 14 May it starts on 15 May of the year before, so no
        // day of the year is counted twice.
        query->from = query->to.addYears(-1).addDays(1);
        Operation op = replayed(QStringLiteral("Microbiology: surveillance General search of a year"),
                                query->sites.isEmpty() ? 0 : 1, [query](int) {
                                    return int(microreports::RunGeneralSearch(*query, qv::MICROOFFSET()).lines.size());
                                });
        op.runs = 3;
        op.target = {10000, 0, 1.5};
        op.note = QStringLiteral("the year up to yesterday over every specimen site; the organism filter then narrows the "
                                 "filled grid on the screen without reading again");
        ops.push_back(op);
    }
    {
        const QStringList hospitals = qv::statistics::Hospitals();
        // With no hospital listed the name stays empty and the operation still runs, unlike those
        // that drop out for want of an input.
        const QString hospital = hospitals.isEmpty() ? QString() : hospitals.first();
        const QDate today = QDate::currentDate();
        // Today itself is left out: on 15 May the period runs from 15 May of the year before to 14
        // May.
        const qv::statistics::Period year{today.addYears(-1), today.addDays(-1)};
        Operation op = replayed(QStringLiteral("Statistics: biochemistry department totals of a year"), 1,
                                [hospital, year](int) {
                                    return int(qv::statistics::CountDepartmentTotals(
                                                   QStringLiteral("Bio"), qv::statistics::SourceKind::Clinicians,
                                                   hospital, year)
                                                   .sources.size());
                                });
        op.runs = 3;
        op.target = {10000, 0, 1.5};
        op.note = QStringLiteral("the year up to yesterday, clinicians of the working site's hospital, a month a statement, "
                                 "and the department's totals");
        ops.push_back(op);
    }
    {
        const QDate today = QDate::currentDate();
        const qv::statistics::Period year{today.addYears(-1), today.addDays(-1)};
        // The hospital with the most samples, which need not be the first in the list used by the
        // department totals above. Samples without a hospital are not considered.
        const QString hospital =
            db::scalar(0, QStringLiteral("SELECT Hospital FROM Demographics WHERE Hospital IS NOT NULL GROUP BY Hospital "
                                         "ORDER BY COUNT(*) DESC LIMIT 1"))
                .toString();
        Operation op = replayed(QStringLiteral("Statistics: biochemistry tests per GP of a year"), 1, [hospital, year](int) {
            qv::statistics::SuperStatsRequest r;
            r.hospital = hospital;
            r.deptWord = QStringLiteral("Bio");
            r.group = qv::statistics::SuperGroup::Gp;
            r.period = year;
            return int(qv::statistics::CountSuperStats(r).sources.size());
        });
        op.runs = 3;
        op.target = {10000, 0, 1.5};
        op.note = QStringLiteral("the year up to yesterday, the busiest hospital: the tests in use, a grouped count a "
                                 "month, their names");
        ops.push_back(op);
    }
    {
        const QDate today = QDate::currentDate();
        const qv::statistics::Period year{today.addYears(-1), today.addDays(-1)};
        Operation op = replayed(QStringLiteral("Statistics: biochemistry usage of a year"), 1, [year](int) {
            // New for each run, or the counts of one run would be added to those of the run
            // before. The same object is filled first and analysed afterwards, as the analysis
            // works on what the counting left in it.
            qv::statistics::Counterbs counts;
            qv::statistics::CountBiochemistryUsage(year, counts);
            qv::statistics::AnalyseUsage(counts);
            return counts.Count();
        });
        op.runs = 3;
        op.target = {10000, 0, 1.5};
        op.note = QStringLiteral("the year up to yesterday: the samples with biochemistry results and their results, "
                                 "per clinician and ward, laid out in the ten categories");
        ops.push_back(op);
    }
    {
        const BusiestTest test = busiestTest();
        // With 14 May as the day, the month is 15 April to 14 May. When there is no day the period
        // is invalid too, but then the name is empty and the operation has no input.
        const qv::statistics::Period month{test.day.addMonths(-1).addDays(1), test.day};
        Operation op = replayed(QStringLiteral("Statistics: turnaround of a biochemistry test over a month"),
                                test.longName.isEmpty() ? 0 : 1, [test, month](int) {
                                    // Looking up the test is part of the run, so its statement is
                                    // recorded and replayed with those of the turnaround.
                                    const QList<qv::statistics::TatTest> tests =
                                        qv::statistics::CreateTestArray(0, {test.longName});
                                    return int(qv::statistics::ReadTurnaround(0, tests, {}, month, 4).rows.size());
                                });
        op.target = {1000, 0, 1.5};
        op.note = QStringLiteral("the month up to the day before the last run day, the test run most often on that day, "
                                 "limit 4 hours");
        ops.push_back(op);
    }
    {
        // The materials and tests with limits kept, as the chart window is opened on them.
        struct Chart {
            QString chart, parameter;
        };
        auto charts = std::make_shared<std::vector<Chart>>();
        // Grouped by material and parameter, so a code with several definitions gives one chart
        // and not several; MIN then settles on one of their names. The seed differs from that of
        // the cultured samples, so the two picks are drawn separately.
        for (const db::Row& r :
             pickRows(QStringLiteral("SELECT C.ControlName, MIN(T.LongName) FROM Controls C JOIN BioTestDefinitions T "
                                     "ON T.Code = C.Parameter AND T.InUse = 1 GROUP BY C.ControlName, C.Parameter "
                                     "ORDER BY C.ControlName, C.Parameter"),
                      count, seed + 1))
            charts->push_back({r[0].trimmed(), r[1].trimmed()});
        const QDate to = QDate::currentDate().addDays(-1);
        // Three months with both ends included: up to 14 May they start on 15 February.
        const QDate from = to.addMonths(-3).addDays(1);
        Operation op = replayed(QStringLiteral("Quality control: a control chart over three months"), int(charts->size()),
                                [charts, from, to](int i) {
                                    const Chart& c = (*charts)[size_t(i)];
                                    const qv::review::QcRun run = qv::review::readControlRun(
                                        qv::review::QcDept::Bio, c.chart, c.parameter, from, to);
                                    // Results that give no number are left out of the statistics
                                    // but stay in the count returned: ten points with one
                                    // unreadable result make nine values and return 10.
                                    QList<float> values;
                                    for (const qv::review::QcPoint& p : run.points)
                                        if (const auto v = qv::review::qcValue(p.result))
                                            values << *v;
                                    // The text is dropped; it is made so that the statistics and
                                    // their layout are part of the time.
                                    static_cast<void>(qv::review::qcStatsText(qv::review::qcStatistics(values)));
                                    return int(run.points.size());
                                });
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("a biochemistry control material and test with limits, picked at random: the points of "
                                 "the three months up to yesterday and their statistics");
        ops.push_back(op);
    }
    {
        // Counting from the first of the month gives whole calendar months: on any day in March
        // the period is 1 February to the last day of February, whatever its length.
        const QDate firstOfThis(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        Operation op = surveillanceStart(QStringLiteral("Microbiology: surveillance screen Start of a month"),
                                         firstOfThis.addMonths(-1), firstOfThis.addDays(-1));
        op.target = {1000, 0, 1.5};
        ops.push_back(std::move(op));
    }
    {
        const QDate to = QDate::currentDate().addDays(-1);
        Operation op = surveillanceStart(QStringLiteral("Microbiology: surveillance screen Start of a year"),
                                         to.addYears(-1).addDays(1), to);
        op.runs = 3;
        op.target = {10000, 0, 1.5};
        ops.push_back(std::move(op));
    }
    return ops;
}

} // namespace bench
