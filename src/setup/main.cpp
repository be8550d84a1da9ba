// quorvane-setup: prepares a database for Quorvane from the command line.
//
//   quorvane-setup --create FILE    creates a new embedded (SQLite) database with the whole schema
//   quorvane-setup --example FILE   the same, then loads the example data set
//
// An existing file is never touched.
#include "db/Connection.h"
#include "db/schema/Schema.h"
#include "frame/ExampleData.h"
#include "frame/modErrorHandler.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: quorvane-setup --create FILE | --example FILE\n"
                         "  --create FILE   create a new database file with the whole schema\n"
                         "  --example FILE  create it and load the example data set\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("--create") && args[1] != QLatin1String("--example")))
        return usage();
    const bool example = args[1] == QLatin1String("--example");
    const QString path = QFileInfo(args[2]).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "quorvane-setup: %s exists already; it is left as it is.\n", qPrintable(path));
        return 1;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());

    db::SiteConfig site;
    site.engine = db::Engine::SQLite;
    site.path = path;
    db::Connection& c = db::Cnxn(0);
    if (!c.open(site)) {
        std::fprintf(stderr, "quorvane-setup: cannot open %s: %s\n", qPrintable(path), qPrintable(c.lastError()));
        return 1;
    }
    qv::installErrorLogger();
    try {
        db::schema::createMissing(c);
        if (example)
            qv::loadExampleData(c);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvane-setup: %s\n", e.what());
        c.close();
        QFile::remove(path);
        return 1;
    }
    c.close();
    std::printf("%s %s\n", example ? "Example database created:" : "Database created:", qPrintable(path));
    return 0;
}
