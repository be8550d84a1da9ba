// quorvane-bench: measures the operations of the main road on a generated
// database, each beside its bare-SQL twin (see the README, "Benchmark").
#include "frame/core/Clock.h"
#include "bench/Cli.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "results/EntryDepartments.h"
#include "results/basBiochemistry.h"
#include "results/screens/frmEditAll.h"
#include "shell/frmMain.h"
#include "history/screens/frmFullBio.h"
#include "microreports/Surveillance.h"
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "frame/widgets/FlexGrid.h"
#include "statistics/Periods.h"
#include "statistics/SourceTotals.h"
#include "statistics/screens/frmTotals.h"
#include <QDateEdit>
#include <QElapsedTimer>
#include <QThread>
#include <QApplication>
#include <QPushButton>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The tables the generator fills: two databases made with the same seed, scale and
// end of year hold the same number of rows in each.
const char* const GeneratedTables[] = {
    "PatientIFs",  "Demographics",     "BioResults", "BioRepeats",    "BioRequests",  "EndResults",   "ImmResults",
    "BgaResults",  "HaemResults",      "CoagResults", "ExtResults",   "PhoneLog",     "MicroSiteDetails",
    "Isolates",    "Sensitivities",    "HistoResults", "HistoSpecimen", "HistoBlock", "HistoStain",   "CytoResults"};

// The counts follow the order of GeneratedTables, and dataCheck pairs them by position. A table
// name cannot be a bound value, so it is put into the text; the names come from the fixed list
// above.
QList<qint64> generatedCounts(db::Connection& c)
{
    QList<qint64> out;
    for (const char* t : GeneratedTables)
        out << db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong();
    return out;
}

// The data check of two databases: the tables whose counts differ, or that none do.
QString dataCheck(const QList<QList<qint64>>& counts)
{
    // With one database there is nothing to compare, and the report simply has no such line.
    if (counts.size() != 2)
        return {};
    QStringList differing;
    // A differing table is listed with both counts, the first database's before the second's, such
    // as "Isolates 120 against 118".
    for (qsizetype i = 0; i < std::ssize(GeneratedTables); ++i)
        if (counts[0][i] != counts[1][i])
            differing << QStringLiteral("%1 %2 against %3").arg(QLatin1String(GeneratedTables[i])).arg(counts[0][i]).arg(counts[1][i]);
    if (differing.isEmpty())
        return QStringLiteral("Data check: both databases hold the same number of rows in each of the %1 generated tables\n")
            .arg(std::ssize(GeneratedTables));
    return QStringLiteral("Data check: the databases differ (made with another seed, scale or end of year?): %1\n")
        .arg(differing.join(QStringLiteral("; ")));
}

const char* const Program = "quorvane-bench";

// These are written with their dashes because they are passed to the child process as they stand;
// main skips the first two characters when it declares them to the parser.
const char* const EntryScreenOption = "--entry-screen-memory";
const char* const SurveillanceOption = "--surveillance-memory";
const char* const YearStatisticOption = "--year-statistic";

// The statistic a month end runs over a year: the biochemistry samples and
// tests per clinician of the working site's hospital, the year up to yesterday.
int yearStatistic()
{
    // Needs connection 0 open and startAsProgram done, as the child mode in main does before it
    // starts the loop.
    const QStringList hospitals = qv::statistics::Hospitals();
    const QDate today = QDate::currentDate();
    return int(qv::statistics::CountDepartmentTotals(QStringLiteral("Bio"), qv::statistics::SourceKind::Clinicians,
                                                     hospitals.isEmpty() ? QString() : hospitals.first(),
                                                     {today.addYears(-1), today.addDays(-1)})
                   .sources.size());
}

// The statistic mode (a child process of the benchmark): runs the year's
// statistic over and over, printing each run's time, until it is stopped.
int yearStatisticLoop()
{
    // measureBesideStatistic waits for this exact line before it times anything. The flush is
    // needed because output to a pipe is held back until the buffer fills.
    std::printf("year-statistic started\n");
    std::fflush(stdout);
    // There is no way out by return: the parent kills the process, or a database error leaves the
    // loop as an exception that main reports.
    for (;;) {
        QElapsedTimer t;
        t.start();
        yearStatistic();
        std::printf("year-statistic-run %.1f\n", double(t.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
    }
}

// A memory figure of this process from /proc/self/status ("VmRSS:" now, "VmHWM:" the
// peak), in MB (0 where it cannot be read).
double statusMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc give their size as zero, so the text is read whole and then split. A line
    // "VmRSS: 204800 kB" loses its key, is cut at the space to 204800 and divided by 1024, giving
    // 200 MB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The kernel keeps this as a high-water mark: it does not fall when memory is released, so it
// covers the process's whole life up to the call.
double peakResidentMb() { return statusMb("VmHWM:"); }

// What the program sets up before its screens open: the options, the control
// materials and a logged-on user.
void startAsProgram()
{
    // Connection 0 must be open before this, as the hospital's name below is read through it.
    qv::LoadOptions();
    qv::GetControlNames();
    qv::HospName = {db::scalar(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'HO' ORDER BY ListOrder LIMIT 1"))
                        .trimmed(),
                    QString(), QString()};
    qv::UserName = QStringLiteral("Benchmark");
    qv::UserCode = QStringLiteral("BM");
    qv::UserMemberOf = QStringLiteral("Users");
    qv::LogOffDelay = 60;
    qv::LogOffDelaySecs = 3600;
}

// The memory mode (a child process of the benchmark): the main window open, the entry
// screen open on the biochemistry tab, offscreen, loading the given samples in turn,
// then the cumulative biochemistry history of the patient with the most samples;
// prints the resident memory after that.
int entryScreenMemory(const std::vector<qint64>& samples)
{
    startAsProgram();
    // The window is held until the function returns, so its memory is part of both figures printed
    // below.
    auto main = std::make_unique<frmMain>();
    main->show();
    // No event loop runs in this mode, so the pending show, layout and paint events are handled
    // here by hand. Without these calls the figures would miss work the screens do when they are
    // really seen.
    QCoreApplication::processEvents();
    auto f = std::make_unique<qv::frmEditAll>();
    f->show();
    f->activate();
    // The tab is chosen before the first sample, so that every sample is loaded with the
    // biochemistry tab in front.
    f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
    QCoreApplication::processEvents();
    for (qint64 id : samples) {
        // Setting the text does not move the focus, so the handler that follows a typed number is
        // called directly.
        f->txtSampleID->setText(QString::number(id));
        f->txtSampleID_LostFocus();
        QCoreApplication::processEvents();
    }
    // The patient with the most samples; the control materials are no patients.
    const auto longest = db::rows(0, QStringLiteral("SELECT Chart, MIN(PatName) AS PatName, MIN(DoB) AS DoB, MIN(Sex) AS Sex "
                                                    "FROM Demographics WHERE Chart IS NOT NULL "
                                                    "AND COALESCE(Ward, '') <> 'Laboratory' GROUP BY Chart "
                                                    "ORDER BY COUNT(*) DESC LIMIT 1"));
    // With no patient to show, the history is left out and the memory line is still printed.
    if (!longest.isEmpty()) {
        const db::Row& p = longest.first();
        auto& history = qv::Screen::instance<qv::frmFullBio>();
        // A missing or unreadable birth date is passed on as an empty text instead of a formatted
        // date.
        const QDate dob = p["DoB"].toDate();
        history.setPatient(p["Chart"].trimmed(), p["PatName"].trimmed(),
                           dob.isValid() ? dob.toString(QStringLiteral("dd/MM/yyyy")) : QString(), p["Sex"].trimmed(),
                           QString(), QString());
        history.show();
        history.activate();
        QCoreApplication::processEvents();
    }
    // The parent finds this line by its tag and reads resident, peak and count by position, so the
    // order and the single spaces matter. It is printed before the statistics screen opens, which
    // keeps that screen out of these figures.
    std::printf("entry-screen-memory %.1f %.1f %d\n", statusMb("VmRSS:"), statusMb("VmHWM:"), int(samples.size()));
    std::fflush(stdout);
    // Then a statistics screen filled for a year beside them.
    auto& totals = qv::Screen::instance<qv::frmTotals>();
    totals.TotDept = QStringLiteral("Bio");
    totals.show();
    totals.activate();
    QCoreApplication::processEvents();
    const QDate today = QDate::currentDate();
    // The same span as in yearStatistic: from this day a year ago up to yesterday.
    totals.calFrom->setDate(today.addYears(-1));
    totals.calTo->setDate(today.addDays(-1));
    totals.FillGrid();
    QCoreApplication::processEvents();
    // The peak here also covers the earlier screens, since it is the process's highest so far. The
    // sample count fills the third place of the shared line format; the parent does not use it for
    // this line.
    std::printf("statistics-screen-memory %.1f %.1f %d\n", statusMb("VmRSS:"), statusMb("VmHWM:"), int(samples.size()));
    std::fflush(stdout);
    return 0;
}

// The surveillance memory mode (a child process of the benchmark, so that
// nothing the benchmark read before, and no bare replay, stands beside it):
// the surveillance screen's Start over every specimen site for the year up to
// yesterday, offscreen; prints the resident memory and its peak after it.
int surveillanceMemory()
{
    startAsProgram();
    // Having no sites is reported as a line of its own with exit code 0, so the parent can name
    // the reason instead of treating the run as a failure.
    if (microreports::SurveillanceSites().isEmpty()) {
        std::printf("surveillance-memory none\n");
        return 0;
    }
    auto f = std::make_unique<qv::frmMicroSurveillanceSearches>();
    f->show();
    QCoreApplication::processEvents();
    // Both ends are counted, so the start is one day after the same date a year before: up to 30
    // June means from 1 July of the previous year.
    const QDate to = QDate::currentDate().addDays(-1);
    f->lstSites->selectAll();
    f->dtFrom->setDate(to.addYears(-1).addDays(1));
    f->dtTo->setDate(to);
    // The sites and dates must be set before this call, which runs the button's handler directly
    // and not through a click.
    f->cmdRecalc_Click();
    QCoreApplication::processEvents();
    std::printf("surveillance-memory %.1f %.1f %d\n", statusMb("VmRSS:"), statusMb("VmHWM:"),
                f->GeneralG->rows() + f->g3->rows());
    std::fflush(stdout);
    return 0;
}

// One database's line in each of the three memory tables. Each part has its own measured flag, so
// a mode that fails leaves the figures of the others standing.
struct MemoryFigure {
    QString engine;
    bool measured = false;
    double rss = 0, peak = 0;
    int samples = 0;
    bool statisticsMeasured = false; // the statistics screen filled for a year beside them
    double statisticsRss = 0, statisticsPeak = 0;
    QString failure;
    // The surveillance screen's Start of a year, in a process of its own.
    bool surveillanceMeasured = false;
    double surveillanceRss = 0, surveillancePeak = 0;
    int surveillanceRows = 0;
    QString surveillanceFailure;
};

// Runs this program in one of its memory modes on site `index` of the command
// line; the lines it printed, or the failure.
QList<QByteArray> runMemoryMode(const char* option, int index, QString* failure)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child whatever platform this process uses, so its screens do not appear even
    // when the benchmark itself was told to show them.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Output and errors stay apart: the first is searched for figures, the second becomes the
    // failure text.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The child gets the whole command line again without the program name, so it builds the same
    // list of databases and the index points at the same one. Seed and repetitions travel with it
    // too.
    QStringList args = QCoreApplication::arguments().mid(1);
    args << QString::fromLatin1(option) << QString::number(index);
    child.start(QCoreApplication::applicationFilePath(), args);
    // The limit is ten minutes. A child still running then is treated as failed, and QProcess
    // kills it when this function returns.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        *failure = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        if (failure->isEmpty())
            *failure = QStringLiteral("the screen could not be opened");
        return {};
    }
    // Even empty output splits into one empty piece, so a successful run does not give an empty
    // list; measureEntryScreen relies on that to tell failure apart.
    return child.readAllStandardOutput().split('\n');
}

// The figures after a memory line's tag: resident MB, peak MB and what was counted.
struct MemoryLine {
    double rss = 0;
    double peak = 0;
    int count = 0;
};

// A missing or unreadable field becomes 0 and does not fail. "entry-screen-memory 150.2 160.0 200"
// gives 150.2, 160.0 and 200; the tag is field 0, and the caller has already checked it.
MemoryLine memoryLine(const QByteArray& line)
{
    const QList<QByteArray> v = line.split(' ');
    return {v.value(1).toDouble(), v.value(2).toDouble(), v.value(3).toInt()};
}

// The surveillance screen's Start of a year on site `index`, in a process of its own.
void measureSurveillance(MemoryFigure& m, int index)
{
    // When the child fails, the list is empty, the loop is skipped and the failure already holds
    // the reason.
    for (const QByteArray& line : runMemoryMode(SurveillanceOption, index, &m.surveillanceFailure)) {
        // Must come before the test of the prefix: this line starts with the same tag and would
        // otherwise be read as a measurement of zeros.
        if (line.trimmed() == "surveillance-memory none") {
            m.surveillanceFailure = QStringLiteral("no specimen sites in list MicroSS");
            return;
        }
        if (!line.startsWith("surveillance-memory "))
            continue;
        const MemoryLine v = memoryLine(line);
        m.surveillanceRss = v.rss;
        m.surveillancePeak = v.peak;
        m.surveillanceRows = v.count;
        m.surveillanceMeasured = true;
    }
    // Covers a child that ended normally but printed no figure; a reason already set is kept.
    if (!m.surveillanceMeasured && m.surveillanceFailure.isEmpty())
        m.surveillanceFailure = QStringLiteral("the surveillance screen reported no figure");
}

// Runs this program in its memory mode on site `index` of the command line.
MemoryFigure measureEntryScreen(const QString& engine, int index)
{
    MemoryFigure m;
    m.engine = engine;
    const QList<QByteArray> lines = runMemoryMode(EntryScreenOption, index, &m.failure);
    if (lines.isEmpty())
        return m;
    for (const QByteArray& line : lines) {
        // One child prints both lines, so they are told apart by tag and may come in any order.
        if (line.startsWith("statistics-screen-memory ")) {
            const MemoryLine v = memoryLine(line);
            m.statisticsRss = v.rss;
            m.statisticsPeak = v.peak;
            m.statisticsMeasured = true;
            continue;
        }
        if (!line.startsWith("entry-screen-memory "))
            continue;
        const MemoryLine v = memoryLine(line);
        m.rss = v.rss;
        m.peak = v.peak;
        m.samples = v.count;
        m.measured = true;
    }
    // This reason belongs to the entry screen's figures. A missing statistics line just leaves its
    // flag unset, and the table then shows "not measured".
    if (!m.measured)
        m.failure = QStringLiteral("the entry screen reported no figure");
    return m;
}

// The entry screen's load measured while another process runs a year's
// statistic on the same database over and over; the statistic's own times go
// into the note.
bench::Measurement measureBesideStatistic(const std::vector<bench::Operation>& ops, const QString& name,
                                          const QString& engine, int index, const bench::Settings& settings)
{
    // Found by its exact name, so renaming the operation where it is defined means changing the
    // text here as well. It is a copy: the new name and target do not touch the plain load in the
    // list.
    bench::Operation load;
    for (const bench::Operation& op : ops)
        if (op.name == QStringLiteral("Load a sample for the entry screen"))
            load = op;
    load.name = name;
    // No ratio: the other process's statistic falls on one side's runs or the
    // other's as it happens; the load's own ratio is the line without it.
    load.target = {20, 0, 0};
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args = QCoreApplication::arguments().mid(1);
    // The child opens the same database by its place on the command line, through a connection of
    // its own, so the two loads meet in the database and not in this process.
    args << QString::fromLatin1(YearStatisticOption) << QString::number(index);
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray output;
    // Stops at the start line, at the child's end, or after a minute without output. Output is
    // gathered over several reads because the line may arrive in pieces.
    while (!output.contains("year-statistic started") && child.waitForReadyRead(60000))
        output += child.readAllStandardOutput();
    if (!output.contains("year-statistic started")) {
        // The child is stopped and waited for before its error text is read, so that nothing it
        // wrote is missed and no process stays behind.
        child.kill();
        child.waitForFinished();
        bench::Measurement m;
        m.operation = name;
        m.engine = engine;
        m.note = QStringLiteral("the year's statistic could not be started: ") +
                 QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        return m;
    }
    // Let the statistic's first statements reach the database.
    QThread::msleep(300);
    bench::Measurement m = bench::measure(load, engine, settings);
    // The statistic runs on until its run in progress ends, so each figure is a whole run.
    QElapsedTimer waited;
    waited.start();
    // The child's lines are not read while the load is measured, so they are collected here. One
    // finished run is enough to go on; otherwise the loop gives up when the child ends or the time
    // runs out.
    while (!output.contains("year-statistic-run") && waited.elapsed() < 120000 && child.waitForReadyRead(120000))
        output += child.readAllStandardOutput();
    child.kill();
    child.waitForFinished();
    // Takes in what the child wrote between the last read and its end, so those runs count as
    // well.
    output += child.readAllStandardOutput();
    std::vector<double> times;
    // The tag with its trailing space is 19 characters long, so what follows is the time in
    // milliseconds. The run cut off by the kill has printed no line and is not counted.
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("year-statistic-run "))
            times.push_back(line.mid(19).toDouble());
    const bench::Stats st = bench::statsOf(times);
    // Replaces the note that came with the load, so the table tells what ran beside it.
    m.note = QStringLiteral("the biochemistry totals per clinician of the year up to yesterday run over and over in "
                            "another process on the same database: %1 runs, median %2 ms")
                 .arg(st.count)
                 .arg(st.median, 0, 'f', 0);
    return m;
}

// Goes over the same figures three times, once for each table, and looks at the flag that belongs
// to that table. A database without a figure keeps its line, with the words "not measured".
QString memoryTable(const std::vector<MemoryFigure>& figures)
{
    QString text = QStringLiteral("\nMemory: the main window and the entry screen open on the biochemistry tab "
                                  "(offscreen), after loading the benchmark's samples one by one, then the cumulative "
                                  "biochemistry history of the patient with the most samples\n");
    text += QStringLiteral("Engine      Resident MB  Peak MB  Samples  Target           \n");
    text += QStringLiteral("----------  -----------  -------  -------  -----------------\n");
    for (const MemoryFigure& m : figures) {
        if (!m.measured) {
            text += m.engine.leftJustified(10) + QStringLiteral("  not measured: ") + m.failure + QLatin1Char('\n');
            continue;
        }
        // The widths 10, 11, 7 and 7 match the dashes of the heading, so they must change
        // together. The verdict uses the unrounded figures and needs both below 200: 180 resident
        // with a peak of 210 is "NOT MET", while 199.6 is printed as 200 and still met.
        text += m.engine.leftJustified(10) + QStringLiteral("  ") + QString::number(m.rss, 'f', 0).rightJustified(11)
                + QStringLiteral("  ") + QString::number(m.peak, 'f', 0).rightJustified(7) + QStringLiteral("  ")
                + QString::number(m.samples).rightJustified(7) + QStringLiteral("  resident < 200 MB  ")
                + (m.rss < 200 && m.peak < 200 ? QStringLiteral("met") : QStringLiteral("NOT MET")) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nMemory: then the biochemistry totals per clinician filled for a year beside them\n");
    text += QStringLiteral("Engine      Resident MB  Peak MB  Target           \n");
    text += QStringLiteral("----------  -----------  -------  -----------------\n");
    for (const MemoryFigure& m : figures) {
        if (!m.statisticsMeasured) {
            text += m.engine.leftJustified(10) + QStringLiteral("  not measured\n");
            continue;
        }
        // As above, resident and peak must both be below the limit, here 300.
        text += m.engine.leftJustified(10) + QStringLiteral("  ") + QString::number(m.statisticsRss, 'f', 0).rightJustified(11)
                + QStringLiteral("  ") + QString::number(m.statisticsPeak, 'f', 0).rightJustified(7)
                + QStringLiteral("  resident < 300 MB  ")
                + (m.statisticsRss < 300 && m.statisticsPeak < 300 ? QStringLiteral("met") : QStringLiteral("NOT MET"))
                + QLatin1Char('\n');
    }
    text += QStringLiteral("\nMemory: the surveillance screen's Start of the year up to yesterday over every specimen "
                           "site (offscreen, every grid filled and painted), in a process of its own\n");
    text += QStringLiteral("Engine      Resident MB  Peak MB  Grid rows  Target       \n");
    text += QStringLiteral("----------  -----------  -------  ---------  -------------\n");
    for (const MemoryFigure& m : figures) {
        if (!m.surveillanceMeasured) {
            text += m.engine.leftJustified(10) + QStringLiteral("  not measured: ") + m.surveillanceFailure +
                    QLatin1Char('\n');
            continue;
        }
        // Here the peak alone decides; the resident figure is shown for information. A peak of 500
        // exactly is not met.
        text += m.engine.leftJustified(10) + QStringLiteral("  ") +
                QString::number(m.surveillanceRss, 'f', 0).rightJustified(11) + QStringLiteral("  ") +
                QString::number(m.surveillancePeak, 'f', 0).rightJustified(7) + QStringLiteral("  ") +
                QString::number(m.surveillanceRows).rightJustified(9) + QStringLiteral("  peak < 500 MB  ") +
                (m.surveillancePeak < 500 ? QStringLiteral("met") : QStringLiteral("NOT MET")) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Runs in one of four ways: as the benchmark itself, or as one of three child modes that the
// benchmark starts with a hidden option. All of them parse the same command line, and a child mode
// returns before any timing begins.
int main(int argc, char** argv)
{
    // As the program does (the operations run its code).
    qv::PinLocalTimeZone();
    // Some operations and the memory mode open screens: the benchmark is a widget
    // application, offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, because Qt chooses its platform when
    // the application object is made.
    auto application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Measures the operations of the main road on a database made by quorvane-generate, each through the "
        "project's code and beside it as the bare SQL statements that fetch the same data. Prints a table of "
        "medians, 95th percentiles and ratios, and writes it to a file. Name one database or both.\n\n"
        "  quorvane-bench --sqlite quorvane-bench.db --database quorvane_bench --out bench.txt"));
    p.addHelpOption();
    bench::DatabaseOptions dbOptions;
    dbOptions.addTo(p);
    const QCommandLineOption reps(QStringLiteral("reps"), QStringLiteral("Timed runs of each operation (default 200)."),
                                  QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption warmup(
        QStringLiteral("warmup"),
        QStringLiteral("Untimed runs first (default 20; at least one of each input the timed runs take)."),
        QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed of the samples picked (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file the table is written to (default "
                                                                       "quorvane-bench.txt)."),
                                 QStringLiteral("file"), QStringLiteral("quorvane-bench.txt"));
    const QCommandLineOption noMemory(QStringLiteral("no-memory"),
                                      QStringLiteral("Leave out the memory figures (the entry screen's and the surveillance screen's)."));
    const QCommandLineOption processor(
        QStringLiteral("cpu"),
        QStringLiteral("Time each run by the processor time the benchmark spent on it (all its threads) instead of "
                       "the clock: the program's own work, whatever else the machine runs (the server's is not in it)."));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Only the operations whose name contains this text (any case)."),
                                  QStringLiteral("text"));
    // The + 2 steps over the leading dashes, since the parser wants the bare name:
    // "--entry-screen-memory" becomes "entry-screen-memory".
    QCommandLineOption screenMemory(QString::fromLatin1(EntryScreenOption + 2),
                                          QStringLiteral("(Used by the benchmark itself.) Opens the entry screen on "
                                                         "the database of that place on the command line and prints "
                                                         "its resident memory."),
                                          QStringLiteral("index"));
    screenMemory.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption statisticLoop(QString::fromLatin1(YearStatisticOption + 2),
                                     QStringLiteral("(Used by the benchmark itself.) Runs a year's statistic over and "
                                                    "over on the database of that place on the command line."),
                                     QStringLiteral("index"));
    statisticLoop.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption surveillanceMemoryOption(
        QString::fromLatin1(SurveillanceOption + 2),
        QStringLiteral("(Used by the benchmark itself.) Runs the surveillance screen's Start of a year on the "
                       "database of that place on the command line and prints its peak resident memory."),
        QStringLiteral("index"));
    surveillanceMemoryOption.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOptions({reps, warmup, seed, out, noMemory, processor, only, screenMemory, statisticLoop, surveillanceMemoryOption});
    // For --help or an unknown option this call ends the program itself, so the lines below see a
    // command line that was parsed.
    p.process(app);

    if (!p.positionalArguments().isEmpty())
        return bench::fail(Program, QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()), 2);
    // The order of this list is what the hidden options' index refers to, in the parent and in the
    // child alike.
    const QList<db::SiteConfig> sites = dbOptions.sites(p);
    if (sites.isEmpty())
        return bench::fail(Program, QStringLiteral("name a database with --sqlite FILE and/or --database NAME (see --help)"), 2);
    bench::Settings settings;
    bool ok1 = false, ok2 = false, ok3 = false;
    settings.repetitions = p.value(reps).toInt(&ok1);
    settings.warmup = p.value(warmup).toInt(&ok2);
    settings.processorTime = p.isSet(processor);
    const quint64 pickSeed = p.value(seed).toULongLong(&ok3);
    // The flags catch text that is no number, which the conversions would turn into 0. No warm-up
    // runs at all is allowed; no timed runs is not.
    if (!ok1 || !ok2 || !ok3 || settings.repetitions < 1 || settings.warmup < 0)
        return bench::fail(Program, QStringLiteral("--reps, --warmup and --seed take whole numbers (reps at least 1)"), 2);

    if (p.isSet(screenMemory)) {
        const int index = p.value(screenMemory).toInt();
        if (index < 0 || index >= sites.size())
            return bench::fail(Program, QStringLiteral("no database at that place"), 2);
        // Connection 0 is the one the program's own code reads through, so opening it here is all
        // the screens need.
        db::Connection& c = db::Cnxn(0);
        if (!c.open(sites[index]))
            return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2")
                                            .arg(sites[index].describe(), c.lastError()));
        try {
            // Same count and same seed as in the benchmark's own pick below, so on the same data
            // the screen is asked to load the samples the operations were timed with.
            return entryScreenMemory(bench::pickInputs(std::min(settings.repetitions, 200), pickSeed).samples);
        } catch (const qv::Error& e) {
            return bench::fail(Program, e.description());
        }
    }

    if (p.isSet(surveillanceMemoryOption)) {
        const int index = p.value(surveillanceMemoryOption).toInt();
        if (index < 0 || index >= sites.size())
            return bench::fail(Program, QStringLiteral("no database at that place"), 2);
        db::Connection& c = db::Cnxn(0);
        if (!c.open(sites[index]))
            return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2")
                                            .arg(sites[index].describe(), c.lastError()));
        try {
            return surveillanceMemory();
        } catch (const qv::Error& e) {
            return bench::fail(Program, e.description());
        }
    }

    if (p.isSet(statisticLoop)) {
        const int index = p.value(statisticLoop).toInt();
        if (index < 0 || index >= sites.size())
            return bench::fail(Program, QStringLiteral("no database at that place"), 2);
        db::Connection& c = db::Cnxn(0);
        if (!c.open(sites[index]))
            return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2")
                                            .arg(sites[index].describe(), c.lastError()));
        try {
            // The loop does not prepare the program itself, unlike the two memory modes, which
            // call this as their first step.
            startAsProgram();
            return yearStatisticLoop();
        } catch (const qv::Error& e) {
            return bench::fail(Program, e.description());
        }
    }

    std::vector<bench::Measurement> rows;
    std::vector<MemoryFigure> memory;
    QStringList databases;
    QList<QList<qint64>> counts;
    // The databases are measured one after the other through the same connection, which is closed
    // before the next is opened. An error in one ends the whole run, and no table is written.
    for (int siteIndex = 0; siteIndex < sites.size(); ++siteIndex) {
        const db::SiteConfig& site = sites[siteIndex];
        db::Connection& c = db::Cnxn(0);
        if (!c.open(site))
            return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2").arg(site.describe(), c.lastError()));
        const QString engine = db::engineName(site.engine);
        try {
            startAsProgram();
            const qint64 samples = db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM Demographics")).toLongLong();
            const qint64 results = db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM BioResults")).toLongLong();
            databases << QStringLiteral("%1: %2 (%3 samples, %4 biochemistry results)")
                             .arg(engine, site.describe()).arg(samples).arg(results);
            // Added once per database in the order of the command line, which gives dataCheck its
            // first and second side.
            counts << generatedCounts(c);
            std::printf("%s: picking samples...\n", qPrintable(engine));
            std::fflush(stdout);
            // At most 200 samples are picked: with --reps 1000 the timed runs are still 1000, over
            // 200 inputs.
            const bench::Inputs inputs = bench::pickInputs(std::min(settings.repetitions, 200), pickSeed);
            if (inputs.samples.empty())
                return bench::fail(Program, QStringLiteral("%1 holds no sample with biochemistry results: run "
                                                           "quorvane-generate first").arg(site.describe()));
            const std::vector<bench::Operation> ops = bench::operations(inputs);
            for (const bench::Operation& op : ops) {
                if (p.isSet(only) && !op.name.contains(p.value(only), Qt::CaseInsensitive))
                    continue;
                std::printf("%s: %s\n", qPrintable(engine), qPrintable(op.name));
                std::fflush(stdout);
                rows.push_back(bench::measure(op, engine, settings));
            }
            const QString beside = QStringLiteral("Load a sample for the entry screen beside a year's statistic");
            // This measurement is not in the list of operations, so the --only filter is applied
            // to it separately.
            if (!p.isSet(only) || beside.contains(p.value(only), Qt::CaseInsensitive)) {
                std::printf("%s: %s\n", qPrintable(engine), qPrintable(beside));
                std::fflush(stdout);
                rows.push_back(measureBesideStatistic(ops, beside, engine, siteIndex, settings));
            }
        } catch (const qv::Error& e) {
            QString text = e.description();
            // The statement is cut to 400 characters to keep the message readable.
            if (!e.sql().isEmpty())
                text += QStringLiteral("\n") + e.sql().left(400);
            c.close();
            return bench::fail(Program, text);
        }
        // Closed before the memory children start, each of which opens the database for itself.
        c.close();
        if (!p.isSet(noMemory)) {
            std::printf("%s: the entry screen's memory\n", qPrintable(engine));
            std::fflush(stdout);
            // The children run one at a time, each waited for to its end, so their screens do not
            // compete with each other or with the timed runs.
            memory.push_back(measureEntryScreen(engine, siteIndex));
            std::printf("%s: the surveillance screen's memory\n", qPrintable(engine));
            std::fflush(stdout);
            // Fills the surveillance fields of the figure just added, so it has to follow the
            // push.
            measureSurveillance(memory.back(), siteIndex);
        }
    }

    QString text = QStringLiteral("Quorvane benchmark, %1: %2 timed runs of each operation after %3 untimed%4\n")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                       .arg(settings.repetitions)
                       .arg(settings.warmup)
                       .arg(settings.processorTime ? QStringLiteral(", timed by processor time") : QString());
    for (const QString& d : databases)
        text += QStringLiteral("  ") + d + QLatin1Char('\n');
    text += dataCheck(counts);
    text += QLatin1Char('\n') + bench::formatTable(rows);
    if (!memory.empty())
        text += memoryTable(memory);
    // Counts this process alone; the memory of the child processes is in their own tables.
    text += QStringLiteral("\nPeak resident memory of the benchmark: %1 MB\n").arg(peakResidentMb(), 0, 'f', 0);
    // Printed before the file is opened, so the results are still on the screen if the file cannot
    // be written.
    std::printf("\n%s", qPrintable(text));

    QFile file(p.value(out));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return bench::fail(Program, QStringLiteral("%1 could not be written: %2").arg(file.fileName(), file.errorString()));
    // The stream is a temporary object and hands its text to the file when it is destroyed at the
    // end of this statement, before the message below.
    QTextStream(&file) << text;
    std::printf("Written to %s\n", qPrintable(file.fileName()));
    return 0;
}
