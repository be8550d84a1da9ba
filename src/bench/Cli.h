#pragma once
// Command-line pieces shared by the generator and the benchmark: which database.
#include "db/Connection.h"
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

namespace bench {

struct DatabaseOptions {
    QCommandLineOption sqlite{QStringLiteral("sqlite"), QStringLiteral("An SQLite database file."), QStringLiteral("file")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("A PostgreSQL database (the server from --server or libpq's PGHOST, "
                                               "PGPORT, PGUSER and PGPASSWORD)."),
                                QStringLiteral("name")};
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("The PostgreSQL server: host, host:port or a socket folder."),
                              QStringLiteral("server")};
    QCommandLineOption login{QStringLiteral("login"), QStringLiteral("The PostgreSQL login (default: libpq's PGUSER)."),
                             QStringLiteral("name")};

    void addTo(QCommandLineParser& p) const { p.addOptions({sqlite, database, server, login}); }
    // The databases named: the SQLite file first, then the PostgreSQL database.
    QList<db::SiteConfig> sites(const QCommandLineParser& p) const;
};

// A PostgreSQL database name that can stand in SQL text as an identifier.
bool validDatabaseName(const QString& name);

// Deletes the SQLite file (with its journal files) or drops the PostgreSQL
// database of `config`, for --replace. False with `error` set when it failed.
bool removeDatabase(const db::SiteConfig& config, QString* error);

// Prints "<program>: <text>" on standard error and returns `code`.
int fail(const char* program, const QString& text, int code = 1);

} // namespace bench
