// quorvane-generate: fills a new database with a year of a mid-size hospital
// laboratory, for the benchmark (see the README, "Benchmark").
#include "bench/Cli.h"
#include "bench/Generator.h"
#include "db/Sql.h"
#include "frame/core/Installation.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Passed to each bench::fail call in main as its first argument, so every error goes out under the
// same program name.
const char* const Program = "quorvane-generate";

// Uses decimal units and switches at exactly 1e9 bytes: 2,500,000,000 gives "2.50 GB" and
// 12,340,000 gives "12.3 MB". Just under the switch, rounding can show "1000.0 MB".
QString size(double bytes)
{
    return bytes >= 1e9 ? QStringLiteral("%1 GB").arg(bytes / 1e9, 0, 'f', 2) : QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Fills a new database with a year of a mid-size hospital laboratory for the benchmark: at scale 1, 300,000 "
        "patients, 1,000,000 samples and about 10,000,000 biochemistry results with the endocrinology, immunology "
        "and blood gas results, repeats, outstanding requests and frozen ranges. The database is made when it does "
        "not exist; one that holds patients, samples or tests already is refused.\n\n"
        "  quorvane-generate --sqlite quorvane-bench.db\n"
        "  quorvane-generate --database quorvane_bench --scale 0.1 --seed 7"));
    p.addHelpOption();
    bench::DatabaseOptions dbOptions;
    // The database options go into the same parser as the ones below, so this has to come before
    // process(), and sites(p) can only be asked after it.
    dbOptions.addTo(p);
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("1.0 is the full volume (default 1.0)."),
                                   QStringLiteral("factor"), QStringLiteral("1.0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed of the random data (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Delete the SQLite file, or drop the PostgreSQL database, first."));
    const QCommandLineOption until(QStringLiteral("until"),
                                   QStringLiteral("The end of the year of samples, yyyy-MM-ddTHH:mm local time (default now): "
                                                  "two databases made with the same seed, scale and end hold the same rows."),
                                   QStringLiteral("time"));
    p.addOptions({scale, seed, until, replace});
    // On --help or an unknown option Qt prints its text and ends the process here, so the code
    // below sees only options that parsed.
    p.process(app);

    if (!p.positionalArguments().isEmpty())
        return bench::fail(Program, QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()), 2);
    const QList<db::SiteConfig> sites = dbOptions.sites(p);
    // Neither option gives no site and several give more than one; both end here, since exactly
    // one database is filled. Mistakes on the command line return 2, while failures in the later
    // database work leave the code to fail's default.
    if (sites.size() != 1)
        return bench::fail(Program, QStringLiteral("give either --sqlite FILE or --database NAME (see --help)"), 2);
    db::SiteConfig config = sites.first();
    if (config.engine == db::Engine::PostgreSQL && !bench::validDatabaseName(config.database))
        return bench::fail(Program, QStringLiteral("\"%1\" cannot be a database name: use letters, digits and _").arg(config.database), 2);
    // Both name checks come before removeDatabase, which would otherwise be handed such a name
    // when --replace is set.
    if (config.engine == db::Engine::PostgreSQL && qv::IsServersOwnDatabase(config.database))
        return bench::fail(Program, qv::ServersOwnDatabaseText(config.database), 2);
    bool ok = false;
    bench::GenerateOptions options;
    options.scale = p.value(scale).toDouble(&ok);
    // Written so that "nan" (which reads as a number) is refused too.
    if (!ok || !(options.scale > 0 && options.scale <= 100))
        return bench::fail(Program, QStringLiteral("the scale must be a number above 0 and at most 100"), 2);
    // The whole text must convert: "7" is taken, while "1.5" or an empty value clears ok.
    options.seed = p.value(seed).toULongLong(&ok);
    if (!ok)
        return bench::fail(Program, QStringLiteral("the seed must be a whole number"), 2);
    // Without --until the field keeps whatever GenerateOptions starts with. A time given without
    // an offset is read as local time.
    if (p.isSet(until)) {
        options.until = QDateTime::fromString(p.value(until), Qt::ISODate);
        if (!options.until.isValid())
            return bench::fail(Program, QStringLiteral("the end of the year must read as yyyy-MM-ddTHH:mm"), 2);
    }

    // Started before the removal and creation, so the total printed at the end covers them too.
    QElapsedTimer total;
    total.start();
    QString error;
    // Runs only after every argument has been checked, so a mistyped scale or date cannot cost the
    // user the existing database. It must also precede CreateSiteDatabase, which makes the new
    // one.
    if (p.isSet(replace)) {
        if (!bench::removeDatabase(config, &error))
            return bench::fail(Program, error);
    }
    if (!qv::CreateSiteDatabase(config, &error))
        return bench::fail(Program, error);

    db::Connection c;
    if (!c.open(config))
        return bench::fail(Program, QStringLiteral("The database %1 could not be opened.\n%2").arg(config.describe(), c.lastError()));
    std::printf("Generating %s at scale %s (seed %llu)\n", qPrintable(config.describe()), qPrintable(p.value(scale)),
                static_cast<unsigned long long>(options.seed));
    // Output sent to a file or pipe is buffered in blocks; without the flush, progress would show
    // up long after the work it describes.
    std::fflush(stdout);
    bench::GenerateReport report;
    try {
        // generate reports progress through this callback; each line carries the seconds since
        // total started, so 12,345 ms prints as 12.3 s.
        report = bench::generate(c, options, [&](const QString& s) {
            std::printf("%7.1f s  %s\n", total.elapsed() / 1000.0, qPrintable(s));
            std::fflush(stdout);
        });
    } catch (const qv::Error& e) {
        QString text = e.description();
        // Only the first 400 characters of the failed statement are shown, which keeps a long one
        // from burying the description above it.
        if (!e.sql().isEmpty())
            text += QStringLiteral("\n") + e.sql().left(400);
        return bench::fail(Program, text);
    }

    double bytes = 0;
    if (config.engine == db::Engine::SQLite) {
        // Closed before measuring, because SQLite normally folds the write-ahead log into the main
        // file when the last connection closes.
        c.close();
        // The empty suffix is the database file itself. QFileInfo gives size 0 for a file that
        // does not exist, so an absent log adds nothing.
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            bytes += double(QFileInfo(config.path + suffix).size());
    } else {
        // The server reports the size of the database this connection is in, so here the query has
        // to come before close().
        bytes = db::scalar(c, QStringLiteral("SELECT pg_database_size(current_database())")).toDouble();
        c.close();
    }

    std::printf("\nRows written:\n");
    for (const bench::TableCount& t : report.counts)
        std::printf("  %-20s %12lld\n", qPrintable(t.table), static_cast<long long>(t.rows));
    std::printf("Time:\n");
    for (const auto& [phase, secs] : report.phases)
        std::printf("  %-20s %10.1f s\n", qPrintable(phase), secs);
    // The total is read from the timer, not summed from the phases, so it also includes time spent
    // outside them, such as creating the database and measuring its size.
    std::printf("  %-20s %10.1f s\nDatabase size: %s\n", "total", total.elapsed() / 1000.0, qPrintable(size(bytes)));
    return 0;
}
