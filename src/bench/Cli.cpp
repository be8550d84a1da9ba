/*
 * Turns the parsed command line into database configurations, and clears the way for a new
 * database by deleting the old one. A run can name an SQLite file, a PostgreSQL database or both,
 * and the configurations come out in that order. Removal goes by the engine of the configuration:
 * files are deleted directly, while a server database is dropped over a separate connection.
 * Failures come back as false with an error text.
 */
#include "bench/Cli.h"
#include "db/Sql.h"
#include "frame/core/Installation.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace bench {

QList<db::SiteConfig> DatabaseOptions::sites(const QCommandLineParser& p) const
{
    QList<db::SiteConfig> out;
    if (p.isSet(sqlite)) {
        db::SiteConfig c;
        c.engine = db::Engine::SQLite;
        c.path = QFileInfo(p.value(sqlite)).absoluteFilePath();
        out.append(c);
    }
    if (p.isSet(database)) {
        db::SiteConfig c;
        c.engine = db::Engine::PostgreSQL;
        c.database = p.value(database).trimmed();
        QString host = p.value(server).trimmed();
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        // "db1:5433" splits at index 3 into host "db1" and port 5433. A socket folder starts with
        // a slash and is kept whole, as is a host whose tail is not a number.
        if (colon > 0 && !host.startsWith(QLatin1Char('/'))) {
            bool ok = false;
            const int port = host.mid(colon + 1).toInt(&ok);
            if (ok) {
                c.port = port;
                host.truncate(colon);
            }
        }
        c.host = host;
        c.login = p.value(login).trimmed();
        out.append(c);
    }
    return out;
}

bool validDatabaseName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return valid.match(name).hasMatch();
}

bool removeDatabase(const db::SiteConfig& config, QString* error)
{
    if (config.engine == db::Engine::SQLite) {
        // A file that does not exist counts as removed. The first failure stops the loop, and
        // files deleted before it stay deleted.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            QFile f(config.path + suffix);
            if (f.exists() && !f.remove()) {
                *error = QStringLiteral("%1 could not be removed: %2").arg(f.fileName(), f.errorString());
                return false;
            }
        }
        return true;
    }
    // The server's own databases are never dropped: refused before the server is reached.
    if (qv::IsServersOwnDatabase(config.database)) {
        *error = qv::ServersOwnDatabaseText(config.database);
        return false;
    }
    // PostgreSQL refuses to drop the database a session is connected to, so the same server and
    // login are used with another database.
    db::SiteConfig admin = config;
    admin.database = QStringLiteral("postgres");
    db::Connection server;
    if (!server.open(admin)) {
        *error = QStringLiteral("The server %1 could not be reached.\n%2").arg(admin.describe(), server.lastError());
        return false;
    }
    try {
        // The name was checked to be a plain identifier; it is quoted as the database was
        // made, so a mixed-case name drops that database and not its lower-case namesake.
        db::exec(server, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(config.database));
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

int fail(const char* program, const QString& text, int code)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(text));
    return code;
}

} // namespace bench
