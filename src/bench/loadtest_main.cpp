// quorvane-loadtest: several workstations at once on one database, entering,
// amending and validating results of shared samples; then a check that nothing
// was lost, doubled or overwritten unseen (see the README, "Benchmark").
#include "bench/Cli.h"
#include "bench/LoadTest.h"
#include "db/Sql.h"
#include "frame/core/Installation.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// Shared by both parts of the program, so a message from a workstation process and one from the
// parent begin alike.
const char* const Program = "quorvane-loadtest";

// The part of one workstation, in a process of its own.
int workstation(int index, const db::SiteConfig& config, const bench::load::Plan& plan, qint64 deadline,
                const QString& journalPath)
{
    // The numbers are worked out from the plan here and again in the parent, so both mean the same
    // samples only while the parent hands its plan over unchanged.
    const std::vector<qint64> samples = bench::load::sampleNumbers(plan);
    // Unbuffered writing passes an entry to the system at once, so what a workstation noted before
    // being killed can still be read by the parent.
    QFile journal(journalPath);
    if (samples.empty() || !journal.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return bench::fail(Program, QStringLiteral("workstation %1: no samples or no journal").arg(index + 1));
    // runWorkstation is given no connection; site 0's shared one is opened beforehand. It outlives
    // this function, so both ways out after the open close it explicitly.
    db::Connection& c = db::Cnxn(0);
    if (!c.open(config))
        return bench::fail(Program, QStringLiteral("workstation %1: %2").arg(index + 1).arg(c.lastError()));
    try {
        bench::load::runWorkstation(index, plan, samples, deadline, journal);
    } catch (const qv::Error& e) {
        c.close();
        return bench::fail(Program, QStringLiteral("workstation %1: %2").arg(index + 1).arg(e.description()));
    }
    c.close();
    return 0;
}

} // namespace

// One program plays two parts. Started by hand, it sets up the database, starts itself once per
// workstation with the hidden options, waits, and checks the journals against the database.
// Started with --workstation, it parses the same options, runs workstation() and returns before
// the set-up.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Several workstations at once, each a process with its own connection and user, enter, amend and validate "
        "biochemistry results of a few shared samples for a bounded time through the program's own code. Then the "
        "database is checked against what each workstation was told: every result stored is there exactly once (a "
        "second result of a test as a repeat), nothing is lost, and every amendment either was written over the "
        "value its workstation read or was refused as a conflict. Exits with 1 when a check fails.\n\n"
        "The database is made for the run: --replace drops it (or deletes the file) first; without it, one that "
        "holds data is refused.\n\n"
        "  quorvane-loadtest --database quorvane_load --replace --workstations 8 --seconds 60"));
    p.addHelpOption();
    bench::DatabaseOptions dbOptions;
    dbOptions.addTo(p);
    const QCommandLineOption workstations(QStringLiteral("workstations"), QStringLiteral("Workstations (default 4)."),
                                          QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long they work (default 5)."),
                                     QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption samples(QStringLiteral("samples"),
                                     QStringLiteral("Samples all workstations work on at one time (default 4)."),
                                     QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption round(QStringLiteral("round"),
                                   QStringLiteral("Milliseconds until all move on to the next samples, whose results "
                                                  "are all new (default 500)."),
                                   QStringLiteral("ms"), QStringLiteral("500"));
    const QCommandLineOption maxActions(QStringLiteral("max-actions"),
                                        QStringLiteral("At most this many actions per workstation (default 100000)."),
                                        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption think(QStringLiteral("think"),
                                   QStringLiteral("The longest pause in milliseconds between reading a result and "
                                                  "writing it back amended (default 10)."),
                                   QStringLiteral("ms"), QStringLiteral("10"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed of the workstations' choices (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Delete the SQLite file, or drop the PostgreSQL database, first."));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Also write the summary to this file."),
                                 QStringLiteral("file"));
    // The workstation processes' own options.
    QCommandLineOption child(QStringLiteral("workstation"), QStringLiteral("(internal)"), QStringLiteral("n"));
    QCommandLineOption childDeadline(QStringLiteral("deadline"), QStringLiteral("(internal)"), QStringLiteral("ms"));
    QCommandLineOption childJournal(QStringLiteral("journal"), QStringLiteral("(internal)"), QStringLiteral("file"));
    // The flags have to be set before addOptions, which copies the options into the parser.
    for (QCommandLineOption* o : {&child, &childDeadline, &childJournal})
        o->setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOptions({workstations, seconds, samples, round, maxActions, think, seed, replace, out, child, childDeadline,
                  childJournal});
    p.process(app);

    if (!p.positionalArguments().isEmpty())
        return bench::fail(Program, QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()), 2);
    const QList<db::SiteConfig> sites = dbOptions.sites(p);
    if (sites.size() != 1)
        return bench::fail(Program, QStringLiteral("give either --sqlite FILE or --database NAME (see --help)"), 2);
    const db::SiteConfig config = sites.first();
    // Both name tests come before the set-up, because --replace would drop the named database
    // there. For SQLite the database is a file path instead.
    if (config.engine == db::Engine::PostgreSQL && !bench::validDatabaseName(config.database))
        return bench::fail(Program, QStringLiteral("\"%1\" cannot be a database name: use letters, digits and _").arg(config.database), 2);
    if (config.engine == db::Engine::PostgreSQL && qv::IsServersOwnDatabase(config.database))
        return bench::fail(Program, qv::ServersOwnDatabaseText(config.database), 2);

    bench::load::Plan plan;
    // One flag per number, since a text that is no number converts to 0. For --think that 0 is in
    // range: "--think abc" would pass as no pause if ok[4] did not say otherwise. The seed has no
    // range test, so ok[5] is its whole check.
    bool ok[7] = {};
    plan.workstations = p.value(workstations).toInt(&ok[0]);
    plan.seconds = p.value(seconds).toInt(&ok[1]);
    plan.samples = p.value(samples).toInt(&ok[2]);
    plan.maxActions = p.value(maxActions).toInt(&ok[3]);
    plan.thinkMs = p.value(think).toInt(&ok[4]);
    plan.seed = p.value(seed).toULongLong(&ok[5]);
    plan.roundMs = p.value(round).toInt(&ok[6]);
    // The order matters: rounds() is reached only once the numbers before it have passed their
    // ranges. The product is taken in 64 bits, so it cannot overflow int before it is compared
    // with 100000.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || plan.workstations < 1 ||
        plan.workstations > 64 || plan.seconds < 1 || plan.seconds > 3600 || plan.samples < 1 || plan.samples > 1000 ||
        plan.maxActions < 1 || plan.maxActions > 999999 || plan.thinkMs < 0 || plan.thinkMs > 10000 ||
        plan.roundMs < 10 || plan.roundMs > 3600000 || qint64(plan.samples) * plan.rounds() > 100000)
        return bench::fail(Program, QStringLiteral("--workstations (1-64), --seconds (1-3600), --samples (1-1000), "
                                                   "--round (10-3600000), --max-actions (1-999999) and --think "
                                                   "(0-10000) take whole numbers, and samples times rounds is at "
                                                   "most 100000"),
                           2);

    // This branch must stay above the set-up: a child that went on would try to create the
    // database its siblings work in.
    if (p.isSet(child)) {
        bool okIndex = false, okDeadline = false;
        const int index = p.value(child).toInt(&okIndex);
        const qint64 deadline = p.value(childDeadline).toLongLong(&okDeadline);
        // The index counts from 0, messages and journal names from 1: with 4 workstations, 0 to 3
        // are accepted and 4 is refused.
        if (!okIndex || !okDeadline || index < 0 || index >= plan.workstations)
            return bench::fail(Program, QStringLiteral("bad workstation options"), 2);
        return workstation(index, config, plan, deadline, p.value(childJournal));
    }

    // Set-up: a new database with the example site, the users and the shared samples.
    QString error;
    if (p.isSet(replace)) {
        if (!bench::removeDatabase(config, &error))
            return bench::fail(Program, error);
    }
    if (!qv::CreateSiteDatabase(config, &error))
        return bench::fail(Program, error);
    db::Connection c;
    if (!c.open(config))
        return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2").arg(config.describe(), c.lastError()));
    std::vector<qint64> shared;
    try {
        // Has to run before prepare(), or data from earlier could not be told from the run's own.
        if (db::exists(c, QStringLiteral("SELECT 1 FROM Demographics")) || db::exists(c, QStringLiteral("SELECT 1 FROM Users")))
            return bench::fail(Program, QStringLiteral("%1 holds data already: give --replace to start it afresh")
                                            .arg(config.describe()));
        bench::load::prepare(c, plan);
        shared = bench::load::sampleNumbers(plan);
    } catch (const qv::Error& e) {
        return bench::fail(Program, e.description() + QLatin1Char('\n') + e.sql().left(400));
    }
    std::printf("%s: %d workstations, %d s, %d shared samples at a time (%d rounds of %d ms) on %s\n", Program,
                plan.workstations, plan.seconds, plan.samples, plan.rounds(), plan.roundMs, qPrintable(config.describe()));
    // The children write to the same output. Without the flush this line could come after theirs
    // when the output is a file or a pipe.
    std::fflush(stdout);

    // The workstations, each a process of this program.
    QTemporaryDir dir;
    if (!dir.isValid())
        return bench::fail(Program, QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    // The database options are written out again for the children. --replace and --out are not
    // among them, as a child reaches neither the set-up nor the summary.
    QStringList base;
    if (config.engine == db::Engine::SQLite) {
        base << QStringLiteral("--sqlite") << config.path;
    } else {
        base << QStringLiteral("--database") << config.database;
        // What the parent has no value for is left out. A port of 0 counts as not given: host
        // "lab" gives "lab", and with port 5433 "lab:5433".
        if (!config.host.isEmpty())
            base << QStringLiteral("--server")
                 << (config.port ? QStringLiteral("%1:%2").arg(config.host).arg(config.port) : config.host);
        if (!config.login.isEmpty())
            base << QStringLiteral("--login") << config.login;
    }
    // The plan travels as text and the child tests it against the same ranges. A field added to
    // Plan must be added here too, or the children would not learn its value.
    base << QStringLiteral("--workstations") << QString::number(plan.workstations) << QStringLiteral("--seconds")
         << QString::number(plan.seconds) << QStringLiteral("--samples") << QString::number(plan.samples)
         << QStringLiteral("--round") << QString::number(plan.roundMs)
         << QStringLiteral("--max-actions") << QString::number(plan.maxActions) << QStringLiteral("--think")
         << QString::number(plan.thinkMs) << QStringLiteral("--seed") << QString::number(plan.seed);
    // Time to start and connect, then the same moment of ending for all.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 1000 + qint64(plan.seconds) * 1000;
    // Runs from the moment the deadline is fixed, so its reading includes the second allowed for
    // starting.
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> procs;
    QStringList journals;
    for (int i = 0; i < plan.workstations; ++i) {
        const QString journal = dir.filePath(QStringLiteral("workstation-%1.txt").arg(i + 1));
        journals.append(journal);
        auto proc = std::make_unique<QProcess>();
        proc->setProcessChannelMode(QProcess::ForwardedChannels);
        // start() does not wait for the child's work, so the workstations overlap. One that could
        // not be started shows up below, where waitForFinished answers false.
        proc->start(QCoreApplication::applicationFilePath(),
                    base + QStringList{QStringLiteral("--workstation"), QString::number(i), QStringLiteral("--deadline"),
                                       QString::number(deadline), QStringLiteral("--journal"), journal});
        procs.push_back(std::move(proc));
    }
    bench::load::Summary summary;
    int failed = 0;
    // waitForFinished also answers false for a process Qt already knows to have ended. No event
    // loop runs between the start and here, so a workstation that finished while an earlier one
    // was awaited is still noticed by its own call and not counted as failed.
    for (auto& proc : procs) {
        // The allowance is shared and ends two minutes past the deadline: with --seconds 5 the
        // first wait is at most about 126000 ms. Once it is used up, the rest get a second apiece.
        // The lower bound also keeps out -1, which would wait without end.
        const qint64 left = deadline + 120000 - QDateTime::currentMSecsSinceEpoch();
        if (!proc->waitForFinished(int(std::max<qint64>(1000, left)))) {
            // The second wait gives the killed process time to be gone before verify() reads the
            // database.
            proc->kill();
            proc->waitForFinished(5000);
            ++failed;
        } else if (proc->exitStatus() != QProcess::NormalExit || proc->exitCode() != 0) {
            ++failed;
        }
    }
    const double elapsed = timer.elapsed() / 1000.0;

    QStringList texts;
    // A journal that cannot be opened adds an empty text instead of being skipped, so the texts
    // keep the order of the workstations: entry 0 belongs to workstation 1.
    for (const QString& path : journals) {
        QFile f(path);
        texts.append(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
    }
    try {
        // The result replaces the whole summary, so the fields filled in below must be set after
        // this call.
        summary = bench::load::verify(c, shared, texts);
    } catch (const qv::Error& e) {
        return bench::fail(Program, QStringLiteral("the check could not read the database: ") + e.description());
    }
    c.close();
    summary.workstations = plan.workstations;
    summary.failedWorkstations = failed;
    // Takes off the second granted for starting: 6.3 s on the timer count as 5.3 s. Workstations
    // that end within that second would give a negative figure, hence the lower bound.
    summary.seconds = std::max(0.0, elapsed - 1.0);

    const QString text = bench::load::format(summary);
    std::printf("%s", qPrintable(text));
    if (p.isSet(out)) {
        QFile file(p.value(out));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return bench::fail(Program, QStringLiteral("%1 could not be written: %2").arg(file.fileName(), file.errorString()));
        // The temporary stream writes its buffer out when it is destroyed at the end of this
        // statement, while the file is still open.
        QTextStream(&file) << text;
    }
    return summary.passed() ? 0 : 1;
}
