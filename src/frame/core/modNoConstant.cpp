#include "frame/core/modNoConstant.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/PrivateFiles.h"
#include "frame/core/Settings.h"
#include "frame/core/modErrorHandler.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

namespace modnoconstant {
const QString kModule = QStringLiteral("modNoConstant");
} // namespace modnoconstant

// How long the start-up gives the quick check of an SQLite file's pages; a
// larger file is opened without it.
constexpr int QuickCheckMs = 1500;

// What keeps a configured database from being used, or an empty text when
// nothing does. Only what the database holds is read, and nothing is written.
QString refusalOfTables(const SiteCatalogue& found, bool mayCreate)
{
    const SiteTables holds = WhatTheTablesAre(found);
    if (holds == SiteTables::None && !mayCreate)
        return QStringLiteral("The database is empty: it holds none of the laboratory's tables. A site's database is "
                              "made by quorvane-setup; nothing was written to this one.");
    if (holds == SiteTables::Foreign)
        return ForeignDatabaseText(found);
    return {};
}

// Opens one site; on failure names it in a message and logs it. Only the
// embedded database of an installation with nothing configured may be made
// here (`mayCreate`): a configured site whose database is missing, empty, holds
// another program's tables or is damaged is refused, never filled with new
// tables that no other workstation sees.
bool openSite(int site, const QString& connect, bool mayCreate = false)
{
    db::Connection& c = db::Cnxn(site);
    c.close();
    const QString who = HospName[site].isEmpty()
                            ? (site == 0 ? QStringLiteral("the working site") : QStringLiteral("site %1").arg(site))
                            : QStringLiteral("the site \"%1\"").arg(HospName[site]);
    db::SiteConfig config;
    QString error;
    if (ParseConnect(connect, config, &error)) {
        const bool sqlite = config.engine == db::Engine::SQLite;
        QString problem;
        if (sqlite) {
            const QFileInfo file(config.path);
            if (!file.exists()) {
                if (!mayCreate)
                    problem = QStringLiteral("The database file does not exist.");
                // The embedded database holds patients' details: its folder and the
                // file are its user's only whatever the umask, and so are the working
                // files SQLite makes beside it, which take the file's permissions.
                else if (!PreparePrivateFolder(file.absolutePath()) || !PreparePrivateFile(config.path))
                    problem = QStringLiteral("The database file could not be made.");
            } else if (file.size() == 0) {
                if (!mayCreate)
                    problem = QStringLiteral("The database file is empty.");
            } else {
                const db::SqliteFileLook look = db::lookIntoSqliteFile(config.path, QuickCheckMs);
                if (!look.read)
                    problem = SqliteOpenCause(config.path, look.error, look.failure);
                else if (!look.damage.isEmpty())
                    problem = QStringLiteral("The file is damaged: a check of its pages found \"%1\".").arg(look.damage);
                else
                    problem = refusalOfTables({look.tables, look.columns, look.marks}, mayCreate);
            }
        } else if (config.host.trimmed().isEmpty() || config.database.trimmed().isEmpty()) {
            // The database client's own defaults (its environment) are never a site.
            problem = config.host.trimmed().isEmpty() ? QStringLiteral("The connection names no server.")
                                                      : QStringLiteral("The connection names no database.");
        }
        if (!problem.isEmpty()) {
            error = config.describe() + QLatin1Char('\n') + problem;
        } else if (c.open(config)) {
            try {
                if (sqlite) {
                    // Opening reads nothing yet: the catalogue must read on this connection too.
                    db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
                } else {
                    problem = refusalOfTables(ReadSiteCatalogue(c), mayCreate);
                }
            } catch (const db::SqlError& e) {
                problem = sqlite ? SqliteOpenCause(config.path, e.description(), db::sqliteFailureOf(e.code()))
                                 : e.description();
            } catch (const std::exception& e) {
                problem = sqlite ? SqliteOpenCause(config.path, QString::fromLocal8Bit(e.what()), db::SqliteFailure::Other)
                                 : QString::fromLocal8Bit(e.what());
            }
            if (problem.isEmpty())
                return true;
            c.close();
            error = config.describe() + QLatin1Char('\n') + problem;
        } else {
            error = config.describe() + QLatin1Char('\n') + c.lastError();
        }
    }
    const QString text = QStringLiteral("The database of %1 could not be opened.\n%2").arg(who, error);
    LogError(modnoconstant::kModule, QStringLiteral("ConnectToDatabase"), 0, text);
    PlainMessage(text);
    return false;
}

// The site catalogue: the first active row of table Constant in the data source
// "Constant" gives the working site's name and data source.
bool readCatalogue(QString& site, QString& connect, QString& bbConnect)
{
    QString error;
    try {
        db::SiteConfig config;
        if (ParseConnect(QStringLiteral("dsn=Constant;"), config, &error)) {
            db::Connection catalogue;
            if (catalogue.open(config)) {
                const QList<db::Row> rs = db::rows(catalogue, QStringLiteral("SELECT * FROM Constant WHERE active = 1"));
                if (!rs.isEmpty()) {
                    const db::Row& r = rs.first();
                    site = r[QStringLiteral("Hosp")].trimmed();
                    const QString dsn = r[QStringLiteral("DSN")].toString().trimmed();
                    const QString bb = r[QStringLiteral("DSNBB")].toString().trimmed();
                    // A name only: anything more would be read as further connection
                    // settings, and could send the installation's login to another server.
                    if (!BareDataSourceName(dsn) || (!bb.isEmpty() && !BareDataSourceName(bb))) {
                        error = QStringLiteral("Its active row names a data source that is not a plain name.");
                    } else {
                        connect = QStringLiteral("dsn=%1;").arg(dsn);
                        if (!bb.isEmpty())
                            bbConnect = QStringLiteral("dsn=%1;").arg(bb);
                        return true;
                    }
                } else {
                    error = QStringLiteral("It names no active site.");
                }
            } else {
                error = config.describe() + QLatin1Char('\n') + catalogue.lastError();
            }
        }
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    const QString text = QStringLiteral("The site catalogue (data source \"Constant\") could not be read.\n%1").arg(error);
    LogError(modnoconstant::kModule, QStringLiteral("ConnectToDatabase"), 0, text);
    PlainMessage(text);
    return false;
}

} // namespace

bool BareDataSourceName(const QString& name)
{
    static const QRegularExpression other(QStringLiteral("[;={}]"));
    return !name.trimmed().isEmpty() && !name.contains(other);
}

QString SiteNameOf(const QString& section)
{
    if (section.left(5).compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0)
        return section.mid(5);
    return section;
}

QString Obfuscate(const QString& Text)
{
    // Groups of five code points, each transposed by an order that is its own
    // inverse (1st<->3rd, 2nd<->5th); a shorter last group is reversed.
    static constexpr int order[5] = {2, 4, 0, 3, 1};
    const QList<uint> in = Text.toUcs4();
    QList<uint> out(in.size());
    const qsizetype full = in.size() - in.size() % 5;
    for (qsizetype g = 0; g < full; g += 5)
        for (int i = 0; i < 5; ++i)
            out[g + i] = in[g + order[i]];
    for (qsizetype i = full; i < in.size(); ++i)
        out[i] = in[in.size() - 1 - (i - full)];
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

QStringList GetINISectionNames(const QString& FileName, int& Count)
{
    IniFile ini;
    if (!ini.load(FileName))
        return {};
    const QStringList names = ini.sections();
    if (!names.isEmpty())
        Count = static_cast<int>(names.size());
    return names;
}

QString ProfileGetItem(const QString& Section, const QString& Key, const QString& Default, const QString& FileName)
{
    IniFile ini;
    ini.load(FileName);
    return ini.value(Section, Key, Default);
}

QString GetcurrentConnectInfo(QString& Connect, QString& BBConnect, const QString& Index)
{
    const QString file = ConfigFile();
    // No file is the ordinary case of an installation on the embedded database
    // or the settings store: nothing to report.
    if (!QFileInfo::exists(file))
        return {};
    int count = 0;
    const QStringList sections = GetINISectionNames(file, count);
    if (sections.isEmpty()) {
        LogError(modnoconstant::kModule, QStringLiteral("GetcurrentConnectInfo"), 40,
                 QStringLiteral("The configuration file %1 has no section.").arg(file));
        PlainMessage(QStringLiteral("GetCurrentConnectInfo Error Line 40"));
        return {};
    }
    const int wanted = static_cast<int>(Val(Index));
    if (wanted < 0 || wanted > count - 1)
        return {};
    const QString section = sections[wanted];
    const QString site = SiteNameOf(section);
    const QString server = Obfuscate(ProfileGetItem(section, QStringLiteral("N") + Index, {}, file));
    const QString database = Obfuscate(ProfileGetItem(section, QStringLiteral("D") + Index, {}, file));
    const QString transfusion = Obfuscate(ProfileGetItem(section, QStringLiteral("T") + Index, {}, file));
    // A section without its server or database is named as incomplete; no
    // default of the database client stands in for what it lacks.
    const QString missing = server.trimmed().isEmpty()   ? QStringLiteral("N") + Index
                            : database.trimmed().isEmpty() ? QStringLiteral("D") + Index
                                                           : QString();
    if (!missing.isEmpty()) {
        const QString text = QStringLiteral("The configuration file %1 is incomplete: its section [%2] (the site \"%3\") "
                                            "has no %4 (the %5). No database is opened for this site until it is "
                                            "mended.")
                                 .arg(QDir::toNativeSeparators(file), section, site, missing,
                                      missing.startsWith(QLatin1Char('N')) ? QStringLiteral("server")
                                                                           : QStringLiteral("database"));
        LogError(modnoconstant::kModule, QStringLiteral("GetcurrentConnectInfo"), 0, text);
        PlainMessage(text);
        Connect.clear();
        return site;
    }
    Connect = SiteConnect(server, database);
    if (!transfusion.isEmpty())
        BBConnect = SiteConnect(server, transfusion);
    if (Index.isEmpty()) {
        SiteSwitchCaption = site;
        SiteSwitchConnect = Connect;
    }
    return site;
}

bool GetConnectInfo(const QString& Key, QString& Connect, QString* Site)
{
    if (Site)
        *Site = SiteNameOf(GetSetting(QStringLiteral("HospName"), Key));
    const QString raw = GetSetting(QStringLiteral("Cnxn"), Key);
    if (raw.trimmed().isEmpty()) {
        Connect = raw;
        return false;
    }
    Connect = Obfuscate(raw);
    return true;
}

void ConnectToDatabase()
{
    HospName = {};
    MaxHospIndex = 0;
    TransfusionConnect = {};
    SiteSwitchCaption.clear();
    SiteSwitchConnect.clear();

    for (int i = 0; i < db::MaxSites; ++i)
        db::Cnxn(i).close();
    // A configuration file that is there but names no site (empty, damaged,
    // unreadable) is reported once; no other database is opened in its place.
    if (const QString file = ConfigFile(); QFileInfo::exists(file)) {
        int count = 0;
        if (GetINISectionNames(file, count).isEmpty()) {
            const QString text = QStringLiteral("The configuration file %1 could not be read: it names no site.\n"
                                                "No database is opened until it is mended.")
                                     .arg(QDir::toNativeSeparators(file));
            LogError(modnoconstant::kModule, QStringLiteral("ConnectToDatabase"), 0, text);
            PlainMessage(text);
            return;
        }
    }

    // Nor when the installation file is there but is not settings: its login
    // would be passed over and the server reached as whatever login the
    // workstation's environment gives, outside the program login's limits.
    if (const QString fault = InstallationFileFault(); !fault.isEmpty()) {
        const QString text = QStringLiteral("The installation file %1 cannot be read as settings: %2.\n"
                                            "No database is opened until it is mended.")
                                 .arg(QDir::toNativeSeparators(InstallationFile()), fault);
        LogError(modnoconstant::kModule, QStringLiteral("ConnectToDatabase"), 0, text);
        PlainMessage(text);
        return;
    }

    QString connect, bb;
    HospName[0] = GetcurrentConnectInfo(connect, bb, {});
    bool haveSite0 = !HospName[0].isEmpty();
    bool embedded = false;
    if (!haveSite0) {
        QString site;
        connect.clear();
        bb.clear();
        if (GetConnectInfo(QStringLiteral("Active"), connect, &site)) {
            HospName[0] = site;
            QString remote;
            GetConnectInfo(QStringLiteral("BB"), bb);
            GetConnectInfo(QStringLiteral("RemoteBB"), remote);
            if (bb.trimmed().isEmpty())
                bb = remote.trimmed().isEmpty() ? QString() : remote;
            haveSite0 = true;
        } else if (!DataSourceConnect(QStringLiteral("Constant")).isEmpty()) {
            haveSite0 = readCatalogue(site, connect, bb);
            if (haveSite0)
                HospName[0] = site;
        } else {
            // Nothing configured: the embedded database.
            db::SiteConfig local;
            local.engine = db::Engine::SQLite;
            local.path = EmbeddedDatabaseFile();
            connect = ComposeConnect(local);
            haveSite0 = true;
            embedded = true;
        }
    }
    TransfusionConnect[0] = bb;
    // An incomplete section was named already.
    if (haveSite0 && !connect.isEmpty())
        openSite(0, connect, embedded);
    else
        db::Cnxn(0).close();

    for (int i = 1; i <= 2; ++i) {
        QString c, b;
        db::Cnxn(i).close();
        HospName[i] = GetcurrentConnectInfo(c, b, QString::number(i));
        TransfusionConnect[i] = b;
        if (!HospName[i].isEmpty() && !c.isEmpty() && openSite(i, c))
            MaxHospIndex = i;
    }
}

namespace {
db::Connection& transfusionConnection()
{
    static db::Connection c;
    return c;
}
} // namespace

db::Connection& CnxnBB()
{
    db::Connection& c = transfusionConnection();
    if (c.isOpen())
        return c;
    const QString text = TransfusionConnect[0].trimmed();
    if (text.isEmpty())
        fail(QStringLiteral("No transfusion database is configured"));
    db::SiteConfig config;
    QString error;
    if (!ParseConnect(text, config, &error))
        fail(QStringLiteral("The transfusion database cannot be reached: %1").arg(error));
    if (config.engine == db::Engine::SQLite && !QFileInfo::exists(config.path))
        fail(QStringLiteral("The transfusion database cannot be reached: %1").arg(config.describe()));
    if (!c.open(config))
        fail(QStringLiteral("The transfusion database cannot be reached: %1").arg(config.describe()));
    return c;
}

void CloseCnxnBB()
{
    transfusionConnection().close();
}

void CloseConnections()
{
    CloseCnxnBB();
    for (int i = 0; i <= MaxHospIndex && i < db::MaxSites; ++i)
        db::Cnxn(i).close();
}

bool StatisticsCollectionVisible()
{
    return !HospName[0].isEmpty() && HospName[0].compare(StatisticsCollectionSite(), Qt::CaseInsensitive) == 0;
}

} // namespace qv
