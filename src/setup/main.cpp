// quorvane-setup: makes a site's database and writes the installation's
// configuration for it. The program itself takes no arguments; installations
// are set up with this command.
#include "db/ServerRoles.h"
#include "db/Sql.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Installation.h"
#include "frame/core/modDbDesign.h"
#include "frame/core/modErrorHandler.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

// Returns the exit code, so that a caller can report and leave in one statement. The checks of the
// arguments pass 2; failures after them keep the default of 1.
int fail(const QString& text, int code = 1)
{
    std::fprintf(stderr, "quorvane-setup: %s\n", qPrintable(text));
    return code;
}

// Reports in the same form as fail but leaves the run going; whether to stop is the caller's
// choice.
void warn(const QString& text)
{
    std::fprintf(stderr, "quorvane-setup: %s\n", qPrintable(text));
}

// The connection of the owner: its password from --owner-password-stdin, else
// from libpq's PGPASSWORD or ~/.pgpass; never the login's, which an earlier run
// stored in the installation file of the same folder.
void connectAsOwner(db::SiteConfig& config, const QString& owner, const std::optional<QString>& ownerPassword)
{
    // Changes the caller's config in place, so each later open with it, the one for the example
    // data included, is the owner's.
    config.login = owner;
    config.password = ownerPassword.value_or(QString());
}

// After the owner has given the login its rights: the owner keeps no right to
// make roles, and the login holds no right the owner could not take. False,
// naming each with the statement that ends it, when one is left.
bool settleTheOwnersRights(db::Connection& owner, const QString& login)
{
    // Both checks run even when the first fails, so that a single run names everything left to put
    // right.
    bool settled = true;
    if (!db::giveUpMakingRoles(owner)) {
        warn(QStringLiteral("refused: the role %1 may still make roles: a superuser must run ALTER ROLE %1 NOCREATEROLE, "
                            "as code running with the owner's rights could otherwise make roles.")
                 .arg(owner.config().login));
        settled = false;
    }
    for (const QString& left : db::rightsLeftToLogin(owner, login)) {
        warn(QStringLiteral("refused: %1").arg(left));
        settled = false;
    }
    return settled;
}

// The upkeep's steps trap their own failures (a workstation's start carries on
// after one): here any of them ends setup, with its cause.
void runTheUpkeep()
{
    // Since a failed step does not throw, the count of logged errors is compared before and after.
    // Only a change matters, as the count need not start at zero. If two steps fail, the message
    // carries the last one's description.
    const int before = qv::LoggedErrorCount();
    qv::RunSchemaUpkeep();
    if (qv::LoggedErrorCount() != before)
        throw qv::Error(QStringLiteral("a step of the upkeep failed: %1").arg(qv::LastErrorDescription()));
}

// The owner's sessions look names up in the site's schema alone. An existing
// database's schema is found before anything is made in it; a new one's is public.
bool pinTheSitesSchema(db::SiteConfig& config, QString* error)
{
    // A connection of its own, apart from the Cnxn(0) that main opens later.
    db::Connection probe;
    // Set before the probe opens, and left standing when it cannot open.
    config.schema = QStringLiteral("public");
    if (!probe.open(config))
        return true; // no database yet: made below, or its failure reported there
    // An exception here becomes the text in error, and main then ends before CreateSiteDatabase is
    // called.
    try {
        config.schema = db::siteSchema(probe);
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

// Says on standard error what bringing the database to its state changed and
// named; false, naming each, when something is left that keeps it from being ready.
bool reportTheState(const db::SiteState& state)
{
    for (const QString& line : state.changed)
        warn(QStringLiteral("changed: %1").arg(line));
    for (const QString& line : state.named)
        warn(QStringLiteral("note: %1").arg(line));
    for (const QString& line : state.refused)
        warn(QStringLiteral("refused: %1").arg(line));
    // Only refused lines make the state unready; changes and notes are there to be read and do not
    // stop setup.
    return state.refused.isEmpty();
}

// Without --owner the login owns every table on the server, audit copies and
// triggers included: nothing keeps it from rewriting the history.
void warnOfNoProtectedHistory(const QString& login)
{
    // Without --login the name can be empty. The word LOGIN then stands in the message, so that
    // the statements in it still read as patterns to fill in. The single arg() below replaces
    // every %1.
    const QString role = login.isEmpty() ? QStringLiteral("LOGIN") : login;
    warn(QStringLiteral("this installation has no protected history: the login %1 owns every table, so any workstation "
                        "can change or empty the audit copies (*Audit) and switch off the triggers that fill them. To "
                        "give it one, have a superuser run REASSIGN OWNED BY %1 TO OWNER in this database (OWNER a role "
                        "other than the login), then run this command again with --owner OWNER --login %1.")
             .arg(role));
}

} // namespace

// Checks the arguments, reads the passwords, works out the connection, makes the database, does
// the owner's steps, loads the example and only then writes the configuration. A failure at any
// database step returns before those writes. A new step that can fail on the database belongs
// ahead of them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Makes the database of a site (an SQLite file, or a PostgreSQL database on a server) with every table, "
        "and writes the configuration file Quorvane.INI (and Installation.INI for the login) for it.\n\n"
        "  quorvane-setup --site Velmoor --sqlite /srv/quorvane/velmoor.db\n"
        "  quorvane-setup --site Velmoor --server dbhost:5432 --database quorvane --owner lab_owner --login lab "
        "--password-stdin\n"
        "  quorvane-setup --site \"Example General Hospital\" --sqlite example.db --example"));
    p.addHelpOption();
    const QCommandLineOption site(QStringLiteral("site"), QStringLiteral("The site's name."), QStringLiteral("name"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("An SQLite database file."), QStringLiteral("file"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The PostgreSQL server: host, host:port, a socket folder or "
                                                   "folder:port (default: libpq's PGHOST and PGPORT, written "
                                                   "to the configuration)."),
                                    QStringLiteral("server"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("The PostgreSQL database."),
                                      QStringLiteral("name"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("The database login (DbLogin)."),
                                   QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password-stdin"),
                                      QStringLiteral("Read the login's password (DbPassword) from the first line of "
                                                     "standard input."));
    const QCommandLineOption statistics(QStringLiteral("statistics-site"),
                                        QStringLiteral("The site that collects statistics (StatisticsCollectionSite)."),
                                        QStringLiteral("name"));
    const QCommandLineOption folder(QStringLiteral("config-dir"),
                                    QStringLiteral("Where to write the configuration (default: the program's folder)."),
                                    QStringLiteral("folder"));
    const QCommandLineOption owner(QStringLiteral("owner"),
                                   QStringLiteral("The PostgreSQL role that owns the tables, their audit copies and "
                                                  "triggers; setup connects as it (its password from "
                                                  "--owner-password-stdin, libpq's PGPASSWORD or ~/.pgpass, never from "
                                                  "the installation file) and gives --login only the rights the program "
                                                  "needs. The login is made when the server has none of that name; the "
                                                  "owner then gives up the right to make roles."),
                                   QStringLiteral("role"));
    const QCommandLineOption ownerPassword(QStringLiteral("owner-password-stdin"),
                                           QStringLiteral("Read the owner's password from the first line of standard "
                                                          "input (before the login's, with --password-stdin)."));
    const QCommandLineOption sslmode(QStringLiteral("sslmode"),
                                     QStringLiteral("How the program's connections use TLS (libpq's sslmode: disable, "
                                                    "allow, prefer, require, verify-ca, verify-full)."),
                                     QStringLiteral("mode"));
    const QCommandLineOption sslroot(QStringLiteral("sslrootcert"),
                                     QStringLiteral("The root certificate that verify-ca and verify-full check the "
                                                    "server's against."),
                                     QStringLiteral("file"));
    const QCommandLineOption groupShared(QStringLiteral("group-shared"),
                                         QStringLiteral("Make a new SQLite file readable and writable by its group "
                                                        "as well (by default by its owner only)."));
    const QCommandLineOption example(QStringLiteral("example"),
                                     QStringLiteral("Load the example data set into the new database (only into one "
                                                    "that holds no tests yet). A real installation starts empty."));
    p.addOptions({site, sqlite, server, database, login, password, statistics, folder, owner, ownerPassword, sslmode, sslroot,
                  groupShared, example});
    // Ends the program itself on --help or an unknown option, so the checks below see only options
    // that were declared.
    p.process(app);

    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()), 2);
    if (!p.isSet(site) || p.value(site).trimmed().isEmpty())
        return fail(QStringLiteral("name the site with --site (see --help)"), 2);
    // Every argument is checked before anything is made: a refused name must not leave a database behind.
    if (QString nameError; !qv::ValidSiteName(p.value(site).trimmed(), &nameError))
        return fail(nameError, 2);
    // Equal answers mean that both were given or neither; exactly one must be, as it decides the
    // engine.
    if (p.isSet(sqlite) == p.isSet(database))
        return fail(QStringLiteral("give either --sqlite FILE or --database NAME (see --help)"), 2);
    // --owner-password-stdin need not be listed: a check below ties it to --owner, which is
    // refused here.
    if (p.isSet(sqlite) && (p.isSet(server) || p.isSet(login) || p.isSet(password) || p.isSet(owner) || p.isSet(sslmode)
                            || p.isSet(sslroot)))
        return fail(QStringLiteral("--server, --login, --password-stdin, --owner and --sslmode belong to a PostgreSQL "
                                   "database"),
                    2);
    if (p.isSet(database) && p.isSet(groupShared))
        return fail(QStringLiteral("--group-shared belongs to an SQLite file"), 2);
    if (p.isSet(ownerPassword) && !p.isSet(owner))
        return fail(QStringLiteral("--owner-password-stdin belongs to --owner"), 2);
    if (p.isSet(owner)) {
        if (!p.isSet(login))
            return fail(QStringLiteral("--owner needs the program's --login"), 2);
        for (const QCommandLineOption* role : {&owner, &login})
            if (!db::validRoleName(p.value(*role)))
                return fail(QStringLiteral("\"%1\" cannot be a role name: use letters, digits and _.").arg(p.value(*role)), 2);
        // The history is protected only while the login does not own the tables, so one role
        // cannot fill both places.
        if (p.value(owner) == p.value(login))
            return fail(QStringLiteral("the owner and the program's login must be two roles"), 2);
    }
    if (p.isSet(sslmode) && !qv::ValidSslMode(p.value(sslmode)))
        return fail(QStringLiteral("\"%1\" is not an sslmode (disable, allow, prefer, require, verify-ca, verify-full)")
                        .arg(p.value(sslmode)),
                    2);
    if (p.isSet(folder)) {
        const QString dir = QFileInfo(p.value(folder)).absoluteFilePath();
        // Opening a temporary file shows that the folder can be written to before any database is
        // made. The file is removed when probe goes out of scope at the end of this block.
        QTemporaryFile probe(dir + QStringLiteral("/.quorvane-setup-XXXXXX"));
        // mkpath must come first, as no file can be opened in a folder that is not there yet. It
        // also succeeds when the folder exists already.
        if (!QDir().mkpath(dir) || !probe.open())
            return fail(QStringLiteral("--config-dir: the folder %1 cannot be made or written to").arg(dir), 2);
        qv::setConfigFolder(dir);
    }

    // Fields for options not given stay unset, which the code below tells apart from a value that
    // is empty.
    qv::InstallationValues values;
    std::optional<QString> ownerSecret;
    // One stream serves both passwords: it reads ahead into a buffer, so a second stream on stdin
    // could miss the second line. With both options given, the first line is the owner's password
    // and the second the login's; swapping the two reads would swap the passwords.
    QTextStream in(stdin);
    if (p.isSet(ownerPassword))
        ownerSecret = in.readLine();
    if (p.isSet(login))
        values.login = p.value(login);
    if (p.isSet(password))
        values.password = in.readLine();
    if (p.isSet(statistics))
        values.statisticsSite = p.value(statistics);
    // The TLS settings are needed twice: here as entries for the installation file, and further
    // down in config for setup's own connections.
    QList<QPair<QString, QString>> tls;
    if (p.isSet(sslmode))
        tls.append({QString::fromLatin1(qv::SslModeKey), p.value(sslmode)});
    // A relative path counts from the folder setup was started in. Made absolute, it names the
    // same file wherever the program is started later.
    if (p.isSet(sslroot))
        tls.append({QString::fromLatin1(qv::SslRootCertKey), QFileInfo(p.value(sslroot)).absoluteFilePath()});

    qv::SiteEntry entry;
    entry.name = p.value(site).trimmed();
    if (p.isSet(sqlite)) {
        // An SQLite site has no server; this fixed word in the server's place marks the kind of
        // database.
        entry.server = QLatin1String(qv::SqliteServer);
        entry.database = QFileInfo(p.value(sqlite)).absoluteFilePath();
    } else {
        // Empty when --server was not given. PGHOST then fills it, unless it contains a comma:
        // libpq reads that as a list of hosts, and the entry is to name one.
        entry.server = p.value(server).trimmed();
        entry.database = p.value(database).trimmed();
        // Setup reaches the server libpq's environment names when the command
        // names none; the workstations read only the configuration, so it names
        // what setup reached.
        if (entry.server.isEmpty() && !qEnvironmentVariable("PGHOST").contains(QLatin1Char(',')))
            entry.server = qEnvironmentVariable("PGHOST").trimmed();
    }

    db::SiteConfig config;
    QString error;
    // The connection is worked out from the entry that goes into the configuration, so setup works
    // on the database that the file will name.
    if (!qv::ParseConnect(qv::SiteConnect(entry.server, entry.database), config, &error))
        return fail(error);
    // Port 0 means that the entry named none. PGPORT is then used if it is a number from 1 to
    // 65535: 5433 goes into both the entry, which is written to the file, and config, which setup
    // connects with. A value such as abc or 70000 is passed over.
    if (config.engine == db::Engine::PostgreSQL && config.port == 0) {
        bool isNumber = false;
        const int port = qEnvironmentVariableIntValue("PGPORT", &isNumber);
        if (isNumber && port > 0 && port <= 65535) {
            entry.server = qv::ServerWithPort(entry.server, port);
            config.port = port;
        }
    }
    if (p.isSet(sslmode))
        config.sslMode = p.value(sslmode);
    if (p.isSet(sslroot))
        config.sslRootCert = QFileInfo(p.value(sslroot)).absoluteFilePath();
    if (p.isSet(owner)) {
        // The owner makes the database and its tables.
        connectAsOwner(config, p.value(owner), ownerSecret);
        if (!pinTheSitesSchema(config, &error))
            return fail(error);
    } else {
        // Without an owner, setup connects as the program's login, which therefore owns the tables
        // it makes. If --login was not given either, config keeps the login that ParseConnect left
        // in it.
        if (values.login)
            config.login = *values.login;
        if (values.password)
            config.password = *values.password;
    }
    // Comes after the schema is settled and before Cnxn(0) is opened on the database. The last
    // argument can only be true for SQLite, as --group-shared was refused above for PostgreSQL.
    if (!qv::CreateSiteDatabase(config, &error, p.isSet(groupShared)))
        return fail(error);
    // A warning only: setup carries on and can still end with 0.
    if (p.isSet(database) && !p.isSet(owner))
        warnOfNoProtectedHistory(config.login);
    if (p.isSet(owner)) {
        // The schema upkeep that the program's login may not run, then the login's rights.
        db::Connection& c = db::Cnxn(0);
        if (!c.open(config))
            return fail(c.lastError());
        // Installed before the upkeep, whose failures are found through the logged errors.
        qv::installErrorLogger();
        bool ready = true;
        try {
            // The schema was settled before the database was made. This looks again at where the
            // tables are now, and stops before the upkeep and the grants if the two differ.
            if (const QString schema = db::siteSchema(c); schema != config.schema)
                throw qv::Error(QStringLiteral("The site's tables were made in the schema %1, not in %2.")
                                    .arg(config.schema, schema));
            runTheUpkeep();
            // The order matters from here on: the login must exist before it is granted rights,
            // and making it takes the owner's right to make roles, which settleTheOwnersRights
            // gives up at the end. The message appears only when the role was made in this run.
            if (db::ensureLoginRole(c, *values.login, values.password))
                std::printf("The login %s was made.\n", qPrintable(*values.login));
            // A refusal here does not end the block: the grants and the last check still run, so
            // that one run reports all that is wrong.
            ready = reportTheState(db::bringToKnownState(c, *values.login));
            db::grantProgramLogin(c, *values.login);
            // The call stands to the left of && on purpose. The other way round, a ready that is
            // already false would skip it, and the owner would keep the right to make roles.
            ready = settleTheOwnersRights(c, *values.login) && ready;
        } catch (const std::exception& e) {
            // Cnxn(0) is not local to this block, so nothing closes it on leaving; both ways out
            // must do so. The example block below opens it again.
            c.close();
            return fail(QString::fromLocal8Bit(e.what()));
        }
        c.close();
        // Returns before the example data and the configuration, so an unready database gets
        // neither.
        if (!ready)
            return fail(QStringLiteral("the database %1 is not ready: see what was refused above.").arg(config.database));
    }
    if (p.isSet(example)) {
        db::Connection& c = db::Cnxn(0);
        if (!c.open(config))
            return fail(c.lastError());
        qv::installErrorLogger();
        try {
            // One row in this table is enough to leave the data alone. That is not a failure: the
            // run goes on and writes the configuration, so the command can be repeated with
            // --example.
            if (db::exists(c, QStringLiteral("SELECT 1 FROM BioTestDefinitions")))
                std::printf("The database holds tests already: the example data was not loaded.\n");
            else {
                qv::loadExampleData(c);
                qv::loadExampleSamples(c);
            }
        } catch (const std::exception& e) {
            c.close();
            return fail(QString::fromLocal8Bit(e.what()));
        }
        c.close();
    }
    // The database steps are over. From here a failure leaves the database made, and the message
    // names the file that could not be written.
    if (!qv::WriteConfigurationFile(qv::ConfigFile(), {entry}, &error))
        return fail(QStringLiteral("%1: %2").arg(qv::ConfigFile(), error));
    // The example's settings first: a --statistics-site given is written over its own.
    if (p.isSet(example) && !qv::WriteInstallationEntries(qv::InstallationFile(), qv::ExampleInstallationEntries(), &error))
        return fail(QStringLiteral("%1: %2").arg(qv::InstallationFile(), error));
    // Skipped when none of the three was given. The test is whether a value was given, not what it
    // holds, so an empty password line still counts as one.
    if ((values.login || values.password || values.statisticsSite)
        && !qv::WriteInstallationSettings(qv::InstallationFile(), values, &error))
        return fail(QStringLiteral("%1: %2").arg(qv::InstallationFile(), error));
    if (!tls.isEmpty() && !qv::WriteInstallationEntries(qv::InstallationFile(), tls, &error))
        return fail(QStringLiteral("%1: %2").arg(qv::InstallationFile(), error));

    // Reached only when every step asked for has succeeded; these lines go to standard output, the
    // warnings and failures to standard error.
    std::printf("The database of %s is ready: %s\nConfiguration written to %s\n", qPrintable(entry.name),
                qPrintable(config.describe()), qPrintable(qv::ConfigFile()));
    return 0;
}
