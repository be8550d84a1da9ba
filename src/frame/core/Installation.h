#pragma once
// Where an installation keeps its configuration, and how its connection texts
// read and are written.
//
// Files of the configuration folder (by default the program's own folder):
//   Quorvane.INI      one section per site, in site order; keys N, D, T (with
//                     the site's index for sites 1 and 2: N1, D1, N2...) hold
//                     the server, the database and the transfusion database,
//                     each scrambled by Obfuscate. A site whose server is
//                     "SQLite" is an SQLite database file (D; a relative path
//                     is taken from the configuration folder); any other
//                     server is a PostgreSQL server ("host", "host:port" or a
//                     socket folder). A site without N or D is refused as
//                     incomplete: the libpq defaults never name a site.
//   Installation.INI  readable by its owner only: section [Installation] with
//                     DbLogin, DbPassword, SslMode, SslRootCert and
//                     StatisticsCollectionSite, and
//                     section [DataSources] naming connection texts (the data
//                     source "Constant" is the site catalogue).
//
// A connection text names the engine: "Driver=SQLite;Database=<file>;" or
// "Driver=PostgreSQL;Server=<host>;Port=<n>;Database=<name>;", optionally
// "uid=...;pwd=...;"; "dsn=<name>;" stands for a data source's text. A value
// holding ';' or braces or blanks at its ends is written between braces. The
// login and password come from DbLogin and DbPassword unless the text names
// them; the program never writes a password into a connection text.
#include "db/Catalogue.h"
#include "db/Connection.h"
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

namespace qv {

// ---- paths ----
QString ConfigFolder();
void setConfigFolder(const QString& folder); // tests; empty restores the program folder
QString ConfigFile();                        // <ConfigFolder>/Quorvane.INI
QString InstallationFile();                  // <ConfigFolder>/Installation.INI
// The user's data folder, where the embedded database lives.
QString DataFolder();
void setDataFolder(const QString& folder); // tests; empty restores the default
QString EmbeddedDatabaseFile();            // <DataFolder>/quorvane.db

// ---- installation settings (read at each use) ----
QString InstallationSetting(const QString& key, const QString& def = {});
// Why the installation file, which is there, cannot be read as settings (it
// cannot be opened, holds characters that are not text, or a line longer than
// any setting); empty when it can or is missing. Read as it stands, such a file
// would give no DbLogin, and the server would be reached as whatever login the
// workstation's environment names.
QString InstallationFileFault();
QString DbLogin();
QString DbPassword();
// How connections to a PostgreSQL server use TLS (libpq's sslmode, and the root
// certificate that verify-ca and verify-full check against); empty when not set,
// which leaves libpq's own default.
inline constexpr const char* SslModeKey = "SslMode";
inline constexpr const char* SslRootCertKey = "SslRootCert";
QString DbSslMode();
QString DbSslRootCert();
bool ValidSslMode(const QString& mode);
// The site that collects statistics; "Dranwick" when not set.
QString StatisticsCollectionSite();
// The connection text of a data source, or an empty text when none has that name.
QString DataSourceConnect(const QString& name);

// ---- connection texts ----
// The server name that marks an SQLite site in the configuration file.
inline constexpr const char* SqliteServer = "SQLite";
// The connection text of a configured site (server and database as stored,
// unscrambled). A server is a host, host:port, [v6 address]:port, a socket
// folder or folder:port (":port" alone: libpq's default host on that port).
QString SiteConnect(const QString& server, const QString& database);
// The server text naming `port` as well, as SiteConnect reads it.
QString ServerWithPort(const QString& server, int port);
QString ComposeConnect(const db::SiteConfig& config); // without login or password
// Reads a connection text into a site configuration (data sources resolved,
// the installation's login applied). False with `error` set when it cannot.
bool ParseConnect(const QString& text, db::SiteConfig& config, QString* error = nullptr);

// ---- what a site's database holds ----
// A database's catalogue as far as the judgement below reads it: its tables,
// their columns ("table.column", lower case) and the names in its mark
// (db::schema::MarkTable; none when it has no mark).
struct SiteCatalogue {
    QStringList tables;
    QSet<QString> columns;
    QStringList marks;
};
// None: no table at all. Ours: it carries this program's mark. OlderOurs: no
// mark, but every core table of the laboratory with its key columns, as a
// database made before the mark was written has: it is ours, and is marked by
// the next one who may change its schema (setup, or the start-up upkeep).
// Foreign: tables, and neither (another program's database, even one with a
// `Demographics` and an `Options` of its own).
enum class SiteTables { None, Ours, OlderOurs, Foreign };
SiteTables WhatTheTablesAre(const SiteCatalogue& found);
SiteCatalogue ReadSiteCatalogue(db::Connection& c); // raises db::SqlError
SiteTables WhatTheDatabaseHolds(db::Connection& c); // raises db::SqlError
// Why a Foreign database is refused, naming what was found in it.
QString ForeignDatabaseText(const SiteCatalogue& found);
// Why an SQLite file that is there could not be opened or read, in words for
// the administrator: another workstation or program held it past the lock
// wait, its folder cannot be written (SQLite keeps its working files beside the
// database, so a read-only file system stops it before a page is read), its
// disk is full, the file is damaged or not a database, or it could not be read
// for another reason. Only SQLite's own finding of damage is called damage: a
// laboratory told its database is damaged may restore a backup over live data.
// `sqliteError` is SQLite's own account, added to the last two.
QString SqliteOpenCause(const QString& path, const QString& sqliteError, db::SqliteFailure failure);
// The folder of an SQLite file: whether a file can be made there and written.
enum class SqliteFolderState { Writable, CannotWrite, Full };
SqliteFolderState SqliteFolderOf(const QString& path);
// Claims the making of the server database `database` for this setup, on a
// connection to the server's own database "postgres" (where every setup
// connects first) until that connection closes: false when another setup holds
// the claim.
bool ClaimDatabaseMaking(db::Connection& server, const QString& database);
// PostgreSQL's own databases, never a site's.
bool IsServersOwnDatabase(const QString& name);
// The refusal of one of them, as setup and the benchmark's tools give it before
// they connect.
QString ServersOwnDatabaseText(const QString& name);

// ---- writing (the setup command) ----
struct SiteEntry {
    QString name;        // the site's name (the section)
    QString server;      // "SQLite", or the PostgreSQL server
    QString database;    // the SQLite file or the PostgreSQL database
    QString transfusion; // optional
};
// A site name a configuration file can hold as a section: not blank, without
// brackets or line breaks, without leading or trailing blanks.
bool ValidSiteName(const QString& name, QString* error = nullptr);
// Writes the configuration file whole: one section per site, values scrambled.
bool WriteConfigurationFile(const QString& file, const QList<SiteEntry>& sites, QString* error = nullptr);

struct InstallationValues {
    std::optional<QString> login;
    std::optional<QString> password;
    std::optional<QString> statisticsSite;
    QList<QPair<QString, QString>> dataSources; // name, connection text
};
// Sets the given values in the installation settings file (others stay), which
// is written readable by its owner only.
bool WriteInstallationSettings(const QString& file, const InstallationValues& values, QString* error = nullptr);
// Sets further named installation settings (key, value) in the same file, others staying.
bool WriteInstallationEntries(const QString& file, const QList<QPair<QString, QString>>& entries, QString* error = nullptr);

// Makes the site's database when it does not exist (an SQLite file, or a
// PostgreSQL database on the server) and creates every missing table in it.
// Refuses PostgreSQL's own databases and a database that holds another
// program's tables and none of the laboratory's, writing nothing to it. A new
// SQLite file is readable by its owner only, or by its group as well when the
// workstations' users share it through their group.
bool CreateSiteDatabase(const db::SiteConfig& config, QString* error = nullptr, bool groupShared = false);

} // namespace qv
