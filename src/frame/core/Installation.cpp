/*
 * Finds the program's folders and files, reads and writes the installation settings, turns
 * connection texts into site configurations and back, and recognises or makes a laboratory
 * database. Settings are served from a per-thread copy of the installation file, which both
 * settings writers make stale by raising a shared counter. ParseConnect takes the TLS options from
 * those settings, and the login and password too when the text gives none. CreateSiteDatabase
 * depends on its order: it refuses a database that belongs to another program before it lets any
 * table be created.
 */
#include "frame/core/Installation.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/IniFile.h"
#include "frame/core/PrivateFiles.h"
#include "frame/core/modNoConstant.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include "db/Catalogue.h"
#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace qv {

namespace {

// A static inside the function is built at first use, so it does not depend on the order in which
// files are initialised. Empty means no override.
QString& configOverride()
{
    static QString s;
    return s;
}

QString& dataOverride()
{
    static QString s;
    return s;
}

const QString kInstallation = QStringLiteral("Installation");

// Counts this program's writes of the installation file.
std::atomic<int> installationWrites{0};
const QString kDataSources = QStringLiteral("DataSources");

// A value of a connection text, between braces when it must be.
QString connectValue(const QString& v)
{
    // A ";" would end the value early, an opening brace would be read as quoting, and outer blanks
    // would be trimmed. Between braces each "}" is doubled: a;b} becomes {a;b}}}, which
    // connectPairs reads back as a;b}.
    if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}'))
        || v != v.trimmed())
        return QLatin1Char('{') + QString(v).replace(QStringLiteral("}"), QStringLiteral("}}")) + QLatin1Char('}');
    return v;
}

// The key/value pairs of a connection text; keys lower-cased.
QList<QPair<QString, QString>> connectPairs(const QString& text)
{
    // Pairs keep the order of the text and duplicates stay in, so the caller decides which one
    // wins. i stands at the start of the next part.
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // In "foo;Server=x" the ";" at 3 comes before the "=" at 10, so foo is dropped and reading
        // goes on at 4.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": skipped.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        // Skips blanks only to see whether a brace follows; an unbraced value is cut again from
        // behind the "=" and trimmed.
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && text[j] == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text[j] == QLatin1Char('}')) {
                    // A doubled "}" stands for one and the value goes on; a single one closes it.
                    // If none closes it, the value runs to the end of the text.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // The search starts behind the closing brace, so a ";" inside the braces does not end
            // the part. Anything between the brace and the next ";" is ignored.
            const qsizetype end = text.indexOf(QLatin1Char(';'), j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), eq + 1);
            value = text.mid(eq + 1, (end < 0 ? n : end) - eq - 1).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

// Returns false every time, so a failing caller can report and leave in one statement. error may
// be null.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// ---- paths ----

QString ConfigFolder()
{
    if (!configOverride().isEmpty())
        return configOverride();
    // applicationDirPath needs the QCoreApplication object, so without an override this must not
    // be called before that exists.
    return QCoreApplication::applicationDirPath();
}

void setConfigFolder(const QString& folder)
{
    // An empty folder takes the override away. installationIni compares paths, so the next setting
    // asked for comes from the new folder.
    configOverride() = folder;
}

QString ConfigFile()
{
    return ConfigFolder() + QStringLiteral("/Quorvane.INI");
}

QString InstallationFile()
{
    return ConfigFolder() + QStringLiteral("/Installation.INI");
}

QString DataFolder()
{
    if (!dataOverride().isEmpty())
        return dataOverride();
    // Qt builds this path from the organisation and application names, so these must be set before
    // the folder is first used.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setDataFolder(const QString& folder)
{
    dataOverride() = folder;
}

QString EmbeddedDatabaseFile()
{
    return DataFolder() + QStringLiteral("/quorvane.db");
}

// ---- installation settings ----

namespace {

// The installation file as last read. Its settings are asked for on every sample
// load, so the file is read again only when it changes on disk (or appears or goes).
struct InstallationCache {
    // The counter starts at 0, so -1 matches no count.
    int writes = -1;
    QString path;
    bool known = false;
    bool present = false;
    // Device and inode tell a replaced file from the old one even when size and times agree.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    // The time of the last status change also moves when a tool sets the modification time back.
    timespec changed{};
    IniFile ini;
};

// Calls stat every time but parses the file again only when something differs. The reference is to
// this thread's own copy, so threads need no lock among themselves; the next call on the same
// thread may refill it, so take values out at once and do not keep it.
const IniFile& installationIni()
{
    thread_local InstallationCache cache;
    const QString path = InstallationFile();
    struct stat st {};
    // The stamp is taken before the file is read. If the file changes in between, the cache holds
    // the older stamp, and the next call sees a difference and reads again.
    const bool present = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    const int writes = installationWrites.load();
    // For a file that was missing and still is, the stamps are not compared: no reading is tried
    // until it appears.
    const bool same = cache.known && cache.writes == writes && cache.path == path && cache.present == present
                      && (!present
                          || (cache.device == st.st_dev && cache.inode == st.st_ino && cache.size == st.st_size
                              && cache.modified.tv_sec == st.st_mtim.tv_sec
                              && cache.modified.tv_nsec == st.st_mtim.tv_nsec
                              && cache.changed.tv_sec == st.st_ctim.tv_sec
                              && cache.changed.tv_nsec == st.st_ctim.tv_nsec));
    if (!same) {
        cache.writes = writes;
        cache.path = path;
        cache.known = true;
        cache.present = present;
        cache.device = present ? st.st_dev : 0;
        cache.inode = present ? st.st_ino : 0;
        cache.size = present ? st.st_size : 0;
        cache.modified = present ? st.st_mtim : timespec{};
        cache.changed = present ? st.st_ctim : timespec{};
        // Starts from an empty IniFile, so when the file has gone no old setting survives and
        // callers get their defaults.
        cache.ini = IniFile();
        if (present)
            cache.ini.load(path);
    }
    return cache.ini;
}

} // namespace

// Gives empty text when the file is missing or nothing is found, otherwise a clause meant to
// follow the file's name. It names the line number but never the line's content, which may be a
// password.
QString InstallationFileFault()
{
    QFile f(InstallationFile());
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be opened (%1)").arg(f.errorString());
    // Far longer than any path, name or password the file holds.
    constexpr qsizetype LongestLine = 32 * 1024;
    // Both counts carry over from block to block, so a line that crosses a 64 KiB edge is still
    // measured whole.
    qsizetype line = 1, length = 0;
    QByteArray block;
    while (!(block = f.read(64 * 1024)).isEmpty()) {
        for (const char ch : block) {
            // Plain char may be signed: the UTF-8 byte 0xC3 would then be negative, fall below
            // 0x20 and be refused as a control character.
            const auto byte = static_cast<unsigned char>(ch);
            if (ch == '\n') {
                ++line;
                length = 0;
                continue;
            }
            // Counts bytes without the line feed: a line of 32768 passes, one of 32769 does not.
            if (++length > LongestLine)
                return QStringLiteral("its line %1 is longer than any setting").arg(line);
            if ((byte < 0x20 && ch != '\t' && ch != '\r') || byte == 0x7f)
                return QStringLiteral("its line %1 holds a character that is not text").arg(line);
        }
    }
    // read gives an empty block both at the end and on a failure, so only the error state tells
    // them apart.
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    return {};
}

QString InstallationSetting(const QString& key, const QString& def)
{
    return installationIni().value(kInstallation, key, def);
}

QString DbLogin()
{
    return InstallationSetting(QStringLiteral("DbLogin"));
}

QString DbSslMode()
{
    return InstallationSetting(QString::fromLatin1(SslModeKey));
}

QString DbSslRootCert()
{
    return InstallationSetting(QString::fromLatin1(SslRootCertKey));
}

// Case counts: "require" is valid, "Require" is not. Empty text is not valid either, so
// ParseConnect tests for an unset mode first.
bool ValidSslMode(const QString& mode)
{
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

QString DbPassword()
{
    return InstallationSetting(QStringLiteral("DbPassword"));
}

QString StatisticsCollectionSite()
{
    // A key that is present but blank would not bring up the default of InstallationSetting, so
    // blank is tested here and treated like missing.
    const QString s = InstallationSetting(QStringLiteral("StatisticsCollectionSite")).trimmed();
    return s.isEmpty() ? QStringLiteral("Dranwick") : s;
}

QString DataSourceConnect(const QString& name)
{
    // Reads the file itself and not the cached copy. A missing file, a missing name and a blank
    // entry all give empty text, which ParseConnect reports as no such data source.
    IniFile ini;
    ini.load(InstallationFile());
    return ini.value(kDataSources, name).trimmed();
}

// ---- connection texts ----

QString SiteConnect(const QString& server, const QString& database)
{
    db::SiteConfig c;
    // With the SQLite word as server, database is a file path and is passed on untrimmed.
    if (server.trimmed().compare(QLatin1String(SqliteServer), Qt::CaseInsensitive) == 0) {
        c.engine = db::Engine::SQLite;
        c.path = database;
    } else {
        c.engine = db::Engine::PostgreSQL;
        QString host = server.trimmed();
        // "host:port", "[v6 address]:port" or "socket folder:port"; a bare v6
        // address keeps its colons.
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        const QString tail = colon >= 0 ? host.mid(colon + 1) : QString();
        // Five digits are enough for 65535, the highest port. The range itself is checked only
        // when ParseConnect reads the text, so 99999 still counts as a port here.
        const bool port = !tail.isEmpty() && tail.size() <= 5
                          && std::all_of(tail.cbegin(), tail.cend(), [](QChar ch) { return ch.isDigit(); });
        if (port && host.startsWith(QLatin1Char('[')) && host.left(colon).endsWith(QLatin1Char(']'))) {
            c.port = tail.toInt();
            // For "[::1]:5433" the last colon is at 5, so three characters from 1 are kept: "::1",
            // without the brackets.
            host = host.mid(1, colon - 2);
        } else if (port && (host.startsWith(QLatin1Char('/')) || host.count(QLatin1Char(':')) == 1)) {
            // "db1:5433" has a single colon and splits into db1 and 5433. "::1" also ends in a
            // digit behind a colon, but it has two colons and stays whole.
            c.port = tail.toInt();
            host.truncate(colon);
        }
        c.host = host;
        c.database = database;
    }
    return ComposeConnect(c);
}

QString ServerWithPort(const QString& server, int port)
{
    // Writes the form that SiteConnect takes apart: "::1" with 5433 becomes "[::1]:5433". Without
    // the brackets the port would read as one more group of the address.
    QString host = server.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('/')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return host + QLatin1Char(':') + QString::number(port);
}

QString ComposeConnect(const db::SiteConfig& c)
{
    if (c.engine == db::Engine::SQLite)
        return QStringLiteral("Driver=SQLite;Database=%1;").arg(connectValue(c.path));
    // Login, password and TLS options are not put into the text; ParseConnect fills them in from
    // the installation settings.
    QString s = QStringLiteral("Driver=PostgreSQL;Server=%1;").arg(connectValue(c.host));
    // A port of 0 counts as not given and is left out.
    if (c.port)
        s += QStringLiteral("Port=%1;").arg(c.port);
    s += QStringLiteral("Database=%1;").arg(connectValue(c.database));
    return s;
}

// Builds the result in a local configuration and copies it out at the end, so on failure config
// keeps what it held. A data source is followed one step only: a DSN inside its own text is not
// looked up.
bool ParseConnect(const QString& text, db::SiteConfig& config, QString* error)
{
    QList<QPair<QString, QString>> pairs = connectPairs(text);
    auto get = [&](const char* key, bool* found = nullptr) {
        QString v;
        bool f = false;
        // Runs through all pairs without stopping, so the last one of a key wins. The merging of a
        // data source below relies on this.
        for (const auto& p : pairs)
            if (p.first == QLatin1String(key)) {
                v = p.second;
                f = true;
            }
        if (found)
            *found = f;
        return v;
    };
    bool hasDsn = false;
    const QString dsn = get("dsn", &hasDsn);
    if (hasDsn) {
        const QString source = DataSourceConnect(dsn);
        if (source.isEmpty())
            return setError(error, QStringLiteral("There is no data source named \"%1\".").arg(dsn));
        // The source's pairs come first. With "Uid=a" in the source and "Uid=b" in the text, both
        // are in the list and get returns b.
        QList<QPair<QString, QString>> merged = connectPairs(source);
        for (const auto& p : pairs)
            if (p.first != QLatin1String("dsn"))
                merged.append(p); // the text's own login wins over the data source's
        pairs = merged;
    }
    const QString driver = get("driver").trimmed();
    db::SiteConfig c;
    if (driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        c.engine = db::Engine::SQLite;
        c.path = get("database");
        if (c.path.isEmpty())
            return setError(error, QStringLiteral("The connection names no database file."));
        // A relative path counts from the configuration folder, so it does not depend on the
        // folder the program was started in.
        if (QFileInfo(c.path).isRelative())
            c.path = QDir(ConfigFolder()).absoluteFilePath(c.path);
    } else if (driver.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        c.engine = db::Engine::PostgreSQL;
        c.host = get("server");
        const QString port = get("port");
        if (!port.isEmpty()) {
            bool ok = false;
            c.port = port.toInt(&ok);
            if (!ok || c.port <= 0 || c.port > 65535)
                return setError(error, QStringLiteral("The port \"%1\" is not a port number.").arg(port));
        }
        c.database = get("database");
        bool hasUid = false, hasPwd = false;
        const QString uid = get("uid", &hasUid);
        const QString pwd = get("pwd", &hasPwd);
        // Being present decides, not being filled: "Uid=;" gives an empty login and does not fall
        // back to the installation's.
        c.login = hasUid ? uid : DbLogin();
        c.password = hasPwd ? pwd : DbPassword();
        c.sslMode = DbSslMode();
        // An unset mode passes and stays empty; a misspelt one stops the connection here with the
        // list of valid words.
        if (!c.sslMode.isEmpty() && !ValidSslMode(c.sslMode))
            return setError(error, QStringLiteral("The installation's SslMode \"%1\" is not one of disable, allow, prefer, "
                                                  "require, verify-ca, verify-full.")
                                       .arg(c.sslMode));
        c.sslRootCert = DbSslRootCert();
    } else if (driver.isEmpty()) {
        return setError(error, QStringLiteral("The connection names no driver."));
    } else {
        return setError(error, QStringLiteral("The driver \"%1\" is not known (SQLite or PostgreSQL).").arg(driver));
    }
    config = c;
    return true;
}

// ---- writing ----

bool ValidSiteName(const QString& name, QString* error)
{
    // The name is written as a "[name]" line. A line break would split that line, and outer blanks
    // would be lost when it is read, so the name would come back changed.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))
        || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name != name.trimmed())
        return setError(error, QStringLiteral("\"%1\" cannot be a site name.").arg(name));
    return true;
}

bool WriteConfigurationFile(const QString& file, const QList<SiteEntry>& sites, QString* error)
{
    IniFile ini;
    for (int i = 0; i < sites.size(); ++i) {
        const SiteEntry& s = sites[i];
        if (!ValidSiteName(s.name, error))
            return false;
        // A name that itself begins with "LOCAL" keeps it: the prefix is dropped when read.
        QString section = s.name;
        // "Localton" is written as "LOCALLocalton", so dropping five letters gives the name back.
        if (section.left(5).compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0)
            section.prepend(QStringLiteral("LOCAL"));
        // The first site has bare keys N, D and T; the second has N1, D1 and T1, the third N2, D2
        // and T2.
        const QString index = i == 0 ? QString() : QString::number(i);
        ini.appendSection(section);
        ini.setValue(section, QStringLiteral("N") + index, Obfuscate(s.server));
        ini.setValue(section, QStringLiteral("D") + index, Obfuscate(s.database));
        if (!s.transfusion.isEmpty())
            ini.setValue(section, QStringLiteral("T") + index, Obfuscate(s.transfusion));
    }
    return ini.save(file, error);
}

bool WriteInstallationSettings(const QString& file, const InstallationValues& v, QString* error)
{
    IniFile ini;
    // Loading first keeps the sections and keys that v does not name. A missing file simply gives
    // an empty start.
    ini.load(file);
    // An unset value leaves the key alone, while one set to empty text overwrites it with nothing.
    if (v.login)
        ini.setValue(kInstallation, QStringLiteral("DbLogin"), *v.login);
    if (v.password)
        ini.setValue(kInstallation, QStringLiteral("DbPassword"), *v.password);
    if (v.statisticsSite)
        ini.setValue(kInstallation, QStringLiteral("StatisticsCollectionSite"), *v.statisticsSite);
    for (const auto& ds : v.dataSources)
        ini.setValue(kDataSources, ds.first, ds.second);
    // Owner rights only, as the file may hold the database password.
    const bool saved = ini.save(file, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ++installationWrites; // a write in the same clock tick as the last read is still seen
    return saved;
}

bool WriteInstallationEntries(const QString& file, const QList<QPair<QString, QString>>& entries, QString* error)
{
    IniFile ini;
    ini.load(file);
    for (const auto& e : entries)
        ini.setValue(kInstallation, e.first, e.second);
    const bool saved = ini.save(file, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Raised after the save, as in WriteInstallationSettings: raised before it, another thread
    // could cache the old file under the new count. After a failed save it costs just one more
    // reading.
    ++installationWrites;
    return saved;
}

namespace installationfile {

// The tables every database of the laboratory has had since this program first
// made one, with columns they have always had (none the upkeep adds): together
// they tell an older database of ours that carries no mark yet.
struct CoreTable {
    const char* table;
    std::initializer_list<const char*> columns;
};
const CoreTable coreTables[] = {
    {"Demographics", {"SampleID", "Chart", "PatName", "DoB", "SampleDate"}},
    {"Options", {"OptionID", "Description", "Contents"}},
    {"Users", {"Name", "PassWord", "MemberOf"}},
    {"ErrorLog", {"ModuleName", "ProcedureName", "ErrorLineNumber"}},
    {"Observations", {"SampleID", "Discipline", "Comment"}},
    {"BioResults", {"SampleID", "Code", "Result"}},
    {"BioTestDefinitions", {"Code", "ShortName", "LongName"}},
    {"CoagResults", {"SampleID", "Code", "Result"}},
    {"HaemResults", {"SampleID", "WBC", "RBC"}},
};

} // namespace installationfile

// Judges by names alone, in the order empty, marked, complete core. A database that has only a
// Users table and no mark fails at demographics.sampleid and is Foreign; one with every core
// column but no mark is OlderOurs.
SiteTables WhatTheTablesAre(const SiteCatalogue& found)
{
    if (found.tables.isEmpty())
        return SiteTables::None;
    for (const QString& m : found.marks)
        if (m.trimmed().compare(QLatin1String(db::schema::MarkName), Qt::CaseInsensitive) == 0)
            return SiteTables::Ours;
    for (const installationfile::CoreTable& t : installationfile::coreTables) {
        // Both halves are lower-cased because found.columns is searched for "table.column" in
        // lower case; PostgreSQL folds unquoted names to lower case, while SQLite keeps them as
        // written.
        const QString table = QString::fromLatin1(t.table).toLower();
        for (const char* column : t.columns)
            if (!found.columns.contains(table + QLatin1Char('.') + QString::fromLatin1(column).toLower()))
                return SiteTables::Foreign;
    }
    return SiteTables::OlderOurs;
}

SiteCatalogue ReadSiteCatalogue(db::Connection& c)
{
    SiteCatalogue found;
    found.tables = db::tableNames(c);
    found.columns = db::allColumns(c);
    const QString mark = QString::fromLatin1(db::schema::MarkTable);
    // The column is looked for first because a SELECT on a missing table would fail, and a
    // database without the mark table is an ordinary case here.
    if (found.columns.contains(mark.toLower() + QStringLiteral(".name")))
        for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Name FROM %1").arg(mark)))
            found.marks.append(r[0].toString());
    return found;
}

SiteTables WhatTheDatabaseHolds(db::Connection& c)
{
    return WhatTheTablesAre(ReadSiteCatalogue(c));
}

QString ForeignDatabaseText(const SiteCatalogue& found)
{
    QStringList names = found.tables;
    names.sort(Qt::CaseInsensitive);
    constexpr int shown = 8;
    // With 12 tables the text gives the number 12, the first eight names in order and then ",
    // ...".
    const QString list = names.mid(0, shown).join(QStringLiteral(", ")) + (names.size() > shown ? QStringLiteral(", ...") : QString());
    QString text = QStringLiteral("It holds %1 table(s) (%2) but not the mark that quorvane-setup writes into a "
                                  "laboratory database")
                       .arg(names.size())
                       .arg(list);
    if (!found.marks.isEmpty())
        text += QStringLiteral(" (its mark names \"%1\")").arg(found.marks.first().trimmed());
    return text + QStringLiteral(", nor every table of one: it is taken for another program's database. Nothing was "
                                 "written to it.");
}

SqliteFolderState SqliteFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Tries a real file, since permission bits alone do not show a read-only file system. Qt
    // replaces the XXXXXX with a unique ending and removes the file when probe goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/.quorvane-probe-XXXXXX"));
    if (!probe.open())
        return SqliteFolderState::CannotWrite;
    // Room for the working files SQLite makes as the database opens.
    const QByteArray room(256 * 1024, '\0');
    // write may only fill a buffer, so a full disk can show first at flush.
    const bool written = probe.write(room) == room.size() && probe.flush();
    const QStorageInfo disk(folder);
    // The probe still takes up its 256 KiB at this point, so as much again must be free.
    if (!written || (disk.isValid() && disk.bytesAvailable() < room.size()))
        return SqliteFolderState::Full;
    return SqliteFolderState::Writable;
}

QString SqliteOpenCause(const QString& path, const QString& sqliteError, db::SqliteFailure failure)
{
    // Busy comes first because the file is merely in use and the folder need not be probed.
    if (failure == db::SqliteFailure::Busy)
        return QStringLiteral("Another workstation or program is using the database %1. Try again in a moment.")
            .arg(QDir::toNativeSeparators(path));
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is examined before the failure is put down to damage: an unwritable folder or a
    // full disk can stop a sound database from opening, and the user should not be told that the
    // file is broken.
    const SqliteFolderState state = SqliteFolderOf(path);
    if (state == SqliteFolderState::CannotWrite)
        return QStringLiteral("Its folder %1 cannot be written to (a read-only file system, or no right to write "
                              "there): the database keeps its working files beside it. The file itself is not damaged "
                              "by this.")
            .arg(QDir::toNativeSeparators(folder));
    if (state == SqliteFolderState::Full)
        return QStringLiteral("The disk holding %1 is full: the database cannot open until room is made there. "
                              "The file itself is not damaged by this.")
            .arg(QDir::toNativeSeparators(folder));
    if (failure == db::SqliteFailure::Damaged)
        return QStringLiteral("The file cannot be read as a database: it is damaged or is not one. (%1)").arg(sqliteError);
    return QStringLiteral("The file could not be read (%1).").arg(sqliteError);
}

bool IsServersOwnDatabase(const QString& name)
{
    for (const char* own : {"postgres", "template0", "template1"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ServersOwnDatabaseText(const QString& name)
{
    return QStringLiteral("\"%1\" is one of the server's own databases: name a database of the laboratory's own.")
        .arg(name);
}

bool ClaimDatabaseMaking(db::Connection& server, const QString& database)
{
    // The lock number is made from the name, so setups of different databases do not hold each
    // other up. The call returns at once instead of waiting. The lock belongs to the server
    // session: the caller must keep this connection open for as long as the claim is to hold.
    return db::scalar(server, QStringLiteral("SELECT pg_try_advisory_lock(?)"),
                      {db::Dialect::lockNumber(QStringLiteral("making the database ") + database)})
        .toBool();
}

bool CreateSiteDatabase(const db::SiteConfig& config, QString* error, bool groupShared)
{
    // Declared outside the try block, so it outlives the connection c and holds the claim until
    // the function returns.
    db::Connection server; // the server's own database, while a server database is made
    try {
        if (config.engine == db::Engine::SQLite) {
            if (config.path.isEmpty())
                return setError(error, QStringLiteral("No database file was named."));
            // A missing or empty file counts as new. One with content is looked into before
            // anything is written, and an unreadable or foreign one is refused.
            if (QFileInfo(config.path).size() > 0) {
                const db::SqliteFileLook look = db::lookIntoSqliteFile(config.path, 0);
                if (!look.read)
                    return setError(error, QStringLiteral("%1\n%2").arg(config.describe(),
                                                                       SqliteOpenCause(config.path, look.error, look.failure)));
                if (const SiteCatalogue found{look.tables, look.columns, look.marks};
                    WhatTheTablesAre(found) == SiteTables::Foreign)
                    return setError(error, QStringLiteral("%1\n%2").arg(config.describe(), ForeignDatabaseText(found)));
            }
            QDir().mkpath(QFileInfo(config.path).absolutePath());
            // SQLite gives its journal files the database file's permissions. An
            // existing file keeps the ones it was given.
            if (!QFileInfo::exists(config.path) && !PreparePrivateFile(config.path, groupShared ? OwnerAndGroup : OwnerOnly))
                return setError(error, QStringLiteral("The database file %1 could not be made.").arg(config.path));
        } else {
            if (IsServersOwnDatabase(config.database))
                return setError(error, ServersOwnDatabaseText(config.database));
            // The name goes into SQL text as an identifier: letters, digits and '_' only.
            static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
            // One first character and up to 62 more make 63, the longest name PostgreSQL keeps
            // whole. lab_2 passes; 2lab and lab-2 do not.
            if (!valid.match(config.database).hasMatch())
                return setError(error, QStringLiteral("\"%1\" cannot be a database name: use letters, digits and _ "
                                                      "(at most 63, not starting with a digit).")
                                           .arg(config.database));
            // The wanted database may not exist yet, so the first connection goes to "postgres",
            // with host and login unchanged.
            db::SiteConfig admin = config;
            admin.database = QStringLiteral("postgres");
            if (!server.open(admin))
                return setError(error, QStringLiteral("The server %1 could not be reached.\n%2")
                                           .arg(admin.describe(), server.lastError()));
            // Held until the tables are made: a second setup at the same moment
            // would otherwise end in the server's own refusal half-way.
            if (!ClaimDatabaseMaking(server, config.database))
                return setError(error, QStringLiteral("Another setup is making the database %1; run setup again when "
                                                      "it has ended.")
                                           .arg(config.database));
            // PostgreSQL has no IF NOT EXISTS for CREATE DATABASE, so the name is looked up first,
            // under the claim. The quotes keep upper and lower case as given, which agrees with
            // the exact comparison on datname.
            if (!db::exists(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {config.database}))
                db::exec(server, QStringLiteral("CREATE DATABASE \"%1\"").arg(config.database));
        }
        db::Connection c;
        if (!c.open(config))
            return setError(error, QStringLiteral("The database %1 could not be opened.\n%2")
                                       .arg(config.describe(), c.lastError()));
        // A server database can be looked into only once it is connected to, whereas an SQLite
        // file was examined above. One without tables gives None and goes on.
        if (config.engine == db::Engine::PostgreSQL)
            if (const SiteCatalogue found = ReadSiteCatalogue(c); WhatTheTablesAre(found) == SiteTables::Foreign)
                return setError(error, QStringLiteral("%1\n%2").arg(config.describe(), ForeignDatabaseText(found)));
        // Reached only when the target is empty, carries the mark or is an older one of ours.
        db::schema::createMissing(c);
        return true;
    } catch (const std::exception& e) {
        // Turns an exception from any database step into the same false and error text as the
        // other failures.
        return setError(error, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace qv
