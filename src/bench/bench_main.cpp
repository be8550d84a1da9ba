// quorvane-bench: measures the operations of the main road on a generated
// database, each beside its bare-SQL twin (see the README, "Benchmark").
#include "bench/Cli.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

const char* const Program = "quorvane-bench";

// The peak resident memory of this process, in MB (0 where it cannot be read).
double peakResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Measures the operations of the main road on a database made by quorvane-generate, each through the "
        "project's code and beside it as the bare SQL statements that fetch the same data. Prints a table of "
        "medians, 95th percentiles and ratios, and writes it to a file. Name one database or both.\n\n"
        "  quorvane-bench --sqlite /tmp/quorvane-bench.db --database quorvane_bench --out bench.txt"));
    p.addHelpOption();
    bench::DatabaseOptions dbOptions;
    dbOptions.addTo(p);
    const QCommandLineOption reps(QStringLiteral("reps"), QStringLiteral("Timed runs of each operation (default 200)."),
                                  QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption warmup(QStringLiteral("warmup"), QStringLiteral("Untimed runs first (default 20)."),
                                    QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed of the samples picked (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file the table is written to (default "
                                                                       "quorvane-bench.txt)."),
                                 QStringLiteral("file"), QStringLiteral("quorvane-bench.txt"));
    p.addOptions({reps, warmup, seed, out});
    p.process(app);

    if (!p.positionalArguments().isEmpty())
        return bench::fail(Program, QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()), 2);
    const QList<db::SiteConfig> sites = dbOptions.sites(p);
    if (sites.isEmpty())
        return bench::fail(Program, QStringLiteral("name a database with --sqlite FILE and/or --database NAME (see --help)"), 2);
    bench::Settings settings;
    bool ok1 = false, ok2 = false, ok3 = false;
    settings.repetitions = p.value(reps).toInt(&ok1);
    settings.warmup = p.value(warmup).toInt(&ok2);
    const quint64 pickSeed = p.value(seed).toULongLong(&ok3);
    if (!ok1 || !ok2 || !ok3 || settings.repetitions < 1 || settings.warmup < 0)
        return bench::fail(Program, QStringLiteral("--reps, --warmup and --seed take whole numbers (reps at least 1)"), 2);

    std::vector<bench::Measurement> rows;
    QStringList databases;
    for (const db::SiteConfig& site : sites) {
        db::Connection& c = db::Cnxn(0);
        if (!c.open(site))
            return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2").arg(site.describe(), c.lastError()));
        const QString engine = db::engineName(site.engine);
        try {
            const qint64 samples = db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM Demographics")).toLongLong();
            const qint64 results = db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM BioResults")).toLongLong();
            databases << QStringLiteral("%1: %2 (%3 samples, %4 biochemistry results)")
                             .arg(engine, site.describe()).arg(samples).arg(results);
            std::printf("%s: picking samples...\n", qPrintable(engine));
            std::fflush(stdout);
            const bench::Inputs inputs = bench::pickInputs(std::min(settings.repetitions, 200), pickSeed);
            if (inputs.samples.empty())
                return bench::fail(Program, QStringLiteral("%1 holds no sample with biochemistry results: run "
                                                           "quorvane-generate first").arg(site.describe()));
            const std::vector<bench::Operation> ops = bench::operations(inputs);
            for (const bench::Operation& op : ops) {
                std::printf("%s: %s\n", qPrintable(engine), qPrintable(op.name));
                std::fflush(stdout);
                rows.push_back(bench::measure(op, engine, settings));
            }
        } catch (const qv::Error& e) {
            QString text = e.description();
            if (!e.sql().isEmpty())
                text += QStringLiteral("\n") + e.sql().left(400);
            c.close();
            return bench::fail(Program, text);
        }
        c.close();
    }

    QString text = QStringLiteral("Quorvane benchmark, %1: %2 timed runs of each operation after %3 untimed\n")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                       .arg(settings.repetitions)
                       .arg(settings.warmup);
    for (const QString& d : databases)
        text += QStringLiteral("  ") + d + QLatin1Char('\n');
    text += QLatin1Char('\n') + bench::formatTable(rows);
    text += QStringLiteral("\nPeak resident memory of the benchmark: %1 MB\n").arg(peakResidentMb(), 0, 'f', 0);
    std::printf("\n%s", qPrintable(text));

    QFile file(p.value(out));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return bench::fail(Program, QStringLiteral("%1 could not be written: %2").arg(file.fileName(), file.errorString()));
    QTextStream(&file) << text;
    std::printf("Written to %s\n", qPrintable(file.fileName()));
    return 0;
}
