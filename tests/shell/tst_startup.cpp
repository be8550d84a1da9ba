// Start-up: configuration files, the settings store, site connections, the
// single copy of the program, the setup writers and the splash screen.
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/modErrorHandler.h"
#include "db/schema/Schema.h"
#include "frame/core/Globals.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/Settings.h"
#include "shell/StartUp.h"
#include "frame/core/modDbDesign.h"
#include "frame/core/basOptions.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "frame/core/modNoConstant.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <QThread>
#include <QSemaphore>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <thread>

namespace {

// The server and database that name the current run's database in the configuration file.
qv::SiteEntry thisDatabase(const QString& name)
{
    // The word SQLite in the server field marks a file database, and the file's path then takes
    // the place of the database name. The last field, the transfusion database, stays empty, so
    // these entries give no transfusion connection text.
    const db::SiteConfig c = qvtest::config();
    if (c.engine == db::Engine::SQLite)
        return {name, QStringLiteral("SQLite"), c.path, {}};
    // A run on PostgreSQL may leave its host to the environment. The configuration file has to
    // name the server itself, so PGHOST is looked up here and written out.
    const QString host = c.host.isEmpty() ? qEnvironmentVariable("PGHOST") : c.host;
    return {name, host, c.database, {}};
}

// A new SQLite database file with every table.
QString newSqliteDatabase(const QString& file)
{
    // Any file left under the same name is removed first. Setup accepts a laboratory database that
    // already exists and would leave rows from an earlier test in it.
    const QString path = qvtest::tempDir() + QLatin1Char('/') + file;
    QFile::remove(path);
    db::SiteConfig c;
    c.engine = db::Engine::SQLite;
    c.path = path;
    QString error;
    // A failure is only warned about, because QVERIFY cannot be used in a function that returns a
    // value. The path is returned all the same, and the caller's own checks on the opened site
    // then fail.
    if (!qv::CreateSiteDatabase(c, &error))
        qWarning("%s", qPrintable(error));
    return path;
}

// Writes a configuration file by hand: section names as given, values scrambled.
void writeRawIni(const QList<QPair<QString, QStringList>>& sections)
{
    QString text;
    for (int i = 0; i < sections.size(); ++i) {
        // The first section's keys carry no number and later ones carry their position. Three
        // sections therefore hold N and D, then N1 and D1, then N2 and D2.
        const QString index = i == 0 ? QString() : QString::number(i);
        text += QStringLiteral("[%1]\n").arg(sections[i].first);
        const QStringList& v = sections[i].second;
        // Both placeholders are filled by one arg() call, so a percent sign and digit that happen
        // to appear in the scrambled text are not taken for a placeholder. A list that is too
        // short gives an empty value instead of running past its end.
        text += QStringLiteral("N%1=\"%2\"\n").arg(index, qv::Obfuscate(v.value(0)));
        text += QStringLiteral("D%1=\"%2\"\n").arg(index, qv::Obfuscate(v.value(1)));
    }
    QDir().mkpath(qv::ConfigFolder());
    QFile f(qv::ConfigFile());
    // A failure here leaves only this helper. The calling test is marked as failed but runs on,
    // without the configuration file it asked for.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text reaches the disk when f is destroyed at the end of the function, so callers may let
    // the start-up read the file straight away.
    f.write(text.toUtf8());
}

} // namespace

// Drives the start-up against real files and databases. Each test begins with connection 0 on the
// run's own database, the other connections closed and no configuration, installation or settings
// file present. A test then writes the files it needs, calls ConnectToDatabase() or a setup
// function, and checks the connections, the site names and the messages caught in m_messages.
// Tests that point connection 0 elsewhere rely on restore() to bring it back, and some call it
// early so that a database can be dropped.
class TestStartUp : public QObject {
    Q_OBJECT
    QStringList m_messages;

    // Puts the shared state back: connections, site names, files and data folder. It runs before
    // and after each test, and also within tests whose scratch database must be let go before it
    // is dropped.
    void restore()
    {
        // Connection 0 is left out because the tests use it to reach the run's own database. It is
        // dealt with separately below.
        for (int i = 1; i < db::MaxSites; ++i)
            db::Cnxn(i).close();
        // Connection 0 is reopened only if it is closed or points elsewhere. Both fields are
        // compared because an SQLite run is told apart by its path and a PostgreSQL run by its
        // database name.
        if (db::Cnxn(0).config().path != qvtest::config().path
            || db::Cnxn(0).config().database != qvtest::config().database || !db::Cnxn(0).isOpen())
            QVERIFY(db::Cnxn(0).open(qvtest::config()));
        qv::HospName = {};
        qv::MaxHospIndex = 0;
        QFile::remove(qv::ConfigFile());
        QFile::remove(qv::InstallationFile());
        QFile::remove(qv::SettingsFile());
        // The folder goes last, after connection 0 has been moved off whatever database the test
        // had opened, so no file is deleted beneath a connection still in use.
        QDir(qv::DataFolder()).removeRecursively();
    }

private slots:
    // restore() has to come before clean(), so that connection 0 is on the run's database again by
    // then. The message hook is set last, so m_messages starts empty and collects only what the
    // test itself causes.
    void init()
    {
        restore();
        qvtest::clean();
        m_messages.clear();
        qv::setPlainMessageHook([this](const QString& t) { m_messages.append(t); });
    }
    // The hook set by init() holds a pointer to this object, so it is replaced by one that does
    // nothing before the state is restored. Qt Test calls this after a failed test too.
    void cleanup()
    {
        qv::setPlainMessageHook([](const QString&) {});
        restore();
    }

    // ---- the scramble and the files ----

    void obfuscateIsItsOwnInverse()
    {
        // The pool mixes letters, digits, the characters an INI file treats specially, accented
        // and Greek letters, and one character outside the basic plane, which QString stores as
        // two units.
        const QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 ;=\"'\\ÄéΩ")
                              + QString::fromUcs4(U"\U0001F600", 1);
        // Texts are built from whole code points, so the two halves of the last character are
        // never separated or counted as two.
        const QList<uint> pool = chars.toUcs4();
        for (int len = 0; len <= 50; ++len) {
            QList<char32_t> points;
            // Steps of 7 through the 46 code points visit each one before any repeats. The
            // two-unit character at index 45 comes at i = 13, since 13 * 7 = 91 and 91 % 46 = 45,
            // so texts of 14 or more code points contain it.
            for (int i = 0; i < len; ++i)
                points.append(pool[(i * 7) % pool.size()]);
            const QString x = QString::fromUcs4(points.constData(), points.size());
            const QString once = qv::Obfuscate(x);
            // The length is compared in UTF-16 units, so the scramble may neither add to a text
            // nor drop half of a two-unit character. Applying it a second time must give back the
            // original.
            QCOMPARE(once.size(), x.size());
            QCOMPARE(qv::Obfuscate(once), x);
            // Texts of no or one character are exempt: the test does not demand that anything so
            // short should change.
            if (len >= 2)
                QVERIFY2(once != x, qPrintable(QStringLiteral("length %1 left unscrambled").arg(len)));
        }
    }

    // Each row holds something that a line-based format could lose: blanks at the ends, quotes,
    // backslashes, line breaks, a leading comment sign, or the characters that mark keys and
    // sections.
    void iniValuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Server01";
        QTest::newRow("blanks around") << "  padded  ";
        QTest::newRow("quotes") << "\"quoted\" and 'single'";
        QTest::newRow("backslash") << "C:\\data\\new";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree\tfour";
        QTest::newRow("comment sign first") << ";not a comment";
        QTest::newRow("equals and brackets") << "a=b [c]";
        QTest::newRow("empty") << "";
    }
    void iniValuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        const QString file = qvtest::tempDir() + QStringLiteral("/round.ini");
        qv::IniFile w;
        // A second section follows the value under test. A value that broke out of its line or its
        // quotes would also disturb the section list checked at the end.
        w.setValue("First", "Key", value);
        w.setValue("Second", "Key", "x");
        QVERIFY(w.save(file));
        qv::IniFile r;
        QVERIFY(r.load(file));
        // The look-up uses another case than the writing did, since names are matched without
        // regard to case. The fallback text tells a stored empty value from a key that was not
        // found.
        QCOMPARE(r.value("first", "KEY", "missing"), value);
        QCOMPARE(r.sections(), (QStringList{"First", "Second"}));
    }

    void iniFileAsWrittenByHand()
    {
        qv::IniFile ini;
        // Covers what an editor may leave behind: comments, a key before any section, blanks
        // around names and values, single quotes, mixed line endings, and a section repeated in
        // another case.
        ini.parse("; a comment\r\nstray=before any section\r\n[Zeta]\r\n  N = server one  \r\nD='quoted'\r\n"
                  "[Alpha]\nP=C:\\new\\path\n\n[zeta]\nN=second\n");
        // Sections are listed in file order and in their own spelling, so Zeta and zeta are two
        // entries here. A look-up ignores case and takes the first match, which is why N gives
        // "server one" and not "second".
        QCOMPARE(ini.sections(), (QStringList{"Zeta", "Alpha", "zeta"}));
        QCOMPARE(ini.value("ZETA", "n"), QStringLiteral("server one"));
        QCOMPARE(ini.value("Zeta", "D"), QStringLiteral("quoted"));
        // In an unquoted value a backslash stands for itself. The \n in this path must not turn
        // into a line break.
        QCOMPARE(ini.value("Alpha", "P"), QStringLiteral("C:\\new\\path"));
        QCOMPARE(ini.value("Alpha", "missing", "dflt"), QStringLiteral("dflt"));

        // The count starts at an arbitrary 7 to show that a file that does not exist leaves the
        // caller's variable untouched, rather than setting it to 0.
        int count = 7;
        QVERIFY(qv::GetINISectionNames(qvtest::tempDir() + "/no-such.ini", count).isEmpty());
        QCOMPARE(count, 7);
    }

    // Values are saved under one spelling and read under another, then one key is deleted and
    // afterwards the whole section. The default passed to GetSetting shows when nothing is stored
    // any more.
    void settingsStoreKeepsValuesByCaseFreeNames()
    {
        QCOMPARE(qv::GetSetting("StartUp", "LastUsed", "1"), QStringLiteral("1"));
        qv::SaveSetting("StartUp", "LastUsed", "12345");
        // The section is spelled differently from the line before, yet both keys must land in the
        // same section. The blanks around the value belong to it and are kept.
        qv::SaveSetting("startup", "Split", " Pri ");
        QCOMPARE(qv::GetSetting("STARTUP", "lastused", "1"), QStringLiteral("12345"));
        QCOMPARE(qv::GetSetting("StartUp", "Split"), QStringLiteral(" Pri "));
        qv::DeleteSetting("StartUp", "LastUsed");
        QCOMPARE(qv::GetSetting("StartUp", "LastUsed", "1"), QStringLiteral("1"));
        QCOMPARE(qv::GetSetting("StartUp", "Split"), QStringLiteral(" Pri "));
        // Without a key name the whole section goes. Until then Split had survived the deletion of
        // its neighbour.
        qv::DeleteSetting("StartUp");
        QCOMPARE(qv::GetSetting("StartUp", "Split", "All"), QStringLiteral("All"));
    }

    // ---- connection texts ----

    void connectionTexts_data()
    {
        // Each row gives the two texts of a configuration section and what they must come to. For
        // SQLite rows only the path is compared. For server rows a port of 0 means that no port
        // was named.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name"); // file or database
        QTest::newRow("sqlite") << "SQLite" << "/srv/lab/site.db" << int(db::Engine::SQLite) << "" << 0 << "/srv/lab/site.db";
        QTest::newRow("sqlite any case") << "sqlite" << "/srv/a;b {c}.db" << int(db::Engine::SQLite) << "" << 0 << "/srv/a;b {c}.db";
        // The marker stands for the configuration folder, known only when the test runs. A
        // relative database path is resolved against that folder and not against the current
        // directory.
        QTest::newRow("sqlite relative") << "SQLite" << "sites/x.db" << int(db::Engine::SQLite) << "" << 0 << "@config/sites/x.db";
        QTest::newRow("server") << "labdb01" << "quorvane" << int(db::Engine::PostgreSQL) << "labdb01" << 0 << "quorvane";
        QTest::newRow("server and port") << "labdb01:5433" << "lab" << int(db::Engine::PostgreSQL) << "labdb01" << 5433 << "lab";
        QTest::newRow("socket folder") << "/run/postgresql" << "lab" << int(db::Engine::PostgreSQL) << "/run/postgresql" << 0 << "lab";
        // Brackets separate an IPv6 address from its port. The bare address in the next row ends
        // in a colon and a digit too, but must be taken whole, with no port.
        QTest::newRow("ipv6 with port") << "[::1]:5432" << "lab" << int(db::Engine::PostgreSQL) << "::1" << 5432 << "lab";
        QTest::newRow("bare ipv6") << "::1" << "lab" << int(db::Engine::PostgreSQL) << "::1" << 0 << "lab";
        QTest::newRow("socket folder and port")
            << "/run/postgresql:5477" << "lab" << int(db::Engine::PostgreSQL) << "/run/postgresql" << 5477 << "lab";
        // Only the last colon starts the port. The earlier one is part of the folder's name, so
        // the host is /srv/a:b/pg and the port 5477.
        QTest::newRow("socket folder with a colon, and port")
            << "/srv/a:b/pg:5477" << "lab" << int(db::Engine::PostgreSQL) << "/srv/a:b/pg" << 5477 << "lab";
        // An empty host is kept empty while the port is still read. The port alone must not be
        // mistaken for a host name.
        QTest::newRow("default host on a port") << ":5477" << "lab" << int(db::Engine::PostgreSQL) << "" << 5477 << "lab";
        QTest::newRow("default server") << "" << "" << int(db::Engine::PostgreSQL) << "" << 0 << "";
    }
    // Sends a server and database through SiteConnect() and back through ParseConnect(), then
    // compares the fields. Login and password come from the installation file and join only during
    // parsing.
    void connectionTexts()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(int, engine);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        name.replace("@config", qv::ConfigFolder());
        // The password holds the separator and both braces of the connection text, so it would be
        // cut short or break the text if it were ever joined in without care.
        qv::WriteInstallationSettings(qv::InstallationFile(), {QStringLiteral("labuser"), QStringLiteral("pa;ss{}"), {}, {}});
        db::SiteConfig c;
        QString error;
        QVERIFY2(qv::ParseConnect(qv::SiteConnect(server, database), c, &error), qPrintable(error));
        QCOMPARE(int(c.engine), engine);
        if (c.engine == db::Engine::SQLite) {
            QCOMPARE(c.path, name);
        } else {
            QCOMPARE(c.host, host);
            QCOMPARE(c.port, port);
            QCOMPARE(c.database, name);
            // The installation's login, never part of the text itself.
            QCOMPARE(c.login, QStringLiteral("labuser"));
            QCOMPARE(c.password, QStringLiteral("pa;ss{}"));
            QVERIFY(!qv::SiteConnect(server, database).contains("pa;ss"));
            // The same server with a port named reads back as that server on that port.
            db::SiteConfig withPort;
            // The host goes in without its port, and ServerWithPort() has to write it so that it
            // can be read again. For ::1 the added 5488 must not be read as a further part of the
            // address.
            QVERIFY(qv::ParseConnect(qv::SiteConnect(qv::ServerWithPort(host, 5488), database), withPort));
            QCOMPARE(withPort.host, host);
            QCOMPARE(withPort.port, 5488);
        }
    }

    // Covers the rules of precedence and refusal in ParseConnect(): what the text says itself,
    // what a named data source adds, and what the installation file supplies.
    void connectionTextsWithLoginAndDataSources()
    {
        qv::WriteInstallationSettings(qv::InstallationFile(),
                                      {QStringLiteral("labuser"), QStringLiteral("secret"), {},
                                       {{"Main", "Driver=PostgreSQL;Server=db1;Database=lab;"}}});
        db::SiteConfig c;
        // Within braces a semicolon is plain text and a doubled closing brace stands for one.
        // {a;b}};c} therefore reads as a;b};c. The login given here wins over the installation's
        // labuser, while server and database come from the data source Main.
        QVERIFY(qv::ParseConnect("uid={other};pwd={a;b}};c};dsn=Main;", c));
        QCOMPARE(c.host, QStringLiteral("db1"));
        QCOMPARE(c.database, QStringLiteral("lab"));
        QCOMPARE(c.login, QStringLiteral("other"));
        QCOMPARE(c.password, QStringLiteral("a;b};c"));
        // describe() gives a text meant for showing, so the password must not appear in it.
        QVERIFY(!c.describe().contains("a;b"));

        QString error;
        // Refusals have to name the cause: the unknown data source, and below it the unsupported
        // driver. A port that is not a number is refused as well, rather than read as no port.
        QVERIFY(!qv::ParseConnect("dsn=Nowhere;", c, &error));
        QVERIFY(error.contains("Nowhere"));
        QVERIFY(!qv::ParseConnect("Driver={SQL Server};Server=x;", c, &error));
        QVERIFY(error.contains("SQL Server"));
        QVERIFY(!qv::ParseConnect("Driver=PostgreSQL;Port=http;", c, &error));

        // The installation's TLS settings reach every server connection; a mode
        // libpq does not know is refused rather than left to its default.
        qv::WriteInstallationEntries(qv::InstallationFile(),
                                     {{"SslMode", "verify-full"}, {"SslRootCert", "/etc/quorvane/root.crt"}});
        QVERIFY(qv::ParseConnect("Driver=PostgreSQL;Server=db1;Database=lab;", c));
        QCOMPARE(c.sslMode, QStringLiteral("verify-full"));
        QCOMPARE(c.sslRootCert, QStringLiteral("/etc/quorvane/root.crt"));
        // Only the installation file changes here. The connection text that was accepted a moment
        // ago is now refused, and the error names the setting at fault.
        qv::WriteInstallationEntries(qv::InstallationFile(), {{"SslMode", "sometimes"}});
        QVERIFY(!qv::ParseConnect("Driver=PostgreSQL;Server=db1;Database=lab;", c, &error));
        QVERIFY(error.contains("SslMode"));
    }

    // ---- sites from the configuration file ----

    void oneLocalSection_data()
    {
        // The second column is the site name expected after a leading LOCAL, in any case, has been
        // dropped. Only the prefix itself goes: "Local Velmoor" keeps its blank and becomes "
        // Velmoor".
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("site");
        QTest::newRow("prefix") << "LOCALVelmoor" << "Velmoor";
        QTest::newRow("prefix any case") << "localVelmoor" << "Velmoor";
        QTest::newRow("blank after prefix") << "Local Velmoor" << " Velmoor";
        QTest::newRow("no prefix") << "Kestrel" << "Kestrel";
    }
    void oneLocalSection()
    {
        QFETCH(QString, section);
        QFETCH(QString, site);
        const qv::SiteEntry me = thisDatabase(section);
        // The file is written by hand so that the section name stands exactly as the row gives it,
        // prefix included.
        writeRawIni({{section, {me.server, me.database}}});
        qv::ConnectToDatabase();
        QCOMPARE(qv::HospName[0], site);
        QCOMPARE(qv::HospName[1], QString());
        QCOMPARE(qv::HospName[2], QString());
        QVERIFY(db::Cnxn(0).isOpen());
        QVERIFY(!db::Cnxn(1).isOpen());
        QVERIFY(!db::Cnxn(2).isOpen());
        // This is the highest index of an open site, not a count, so a single site gives 0.
        QCOMPARE(qv::MaxHospIndex, 0);
        QCOMPARE(qv::SiteSwitchCaption, site);
        QVERIFY(qv::SiteSwitchConnect.startsWith("Driver="));
        QVERIFY(m_messages.isEmpty());
        // The working connection is the configured database.
        QVERIFY(db::tableExists(db::Cnxn(0), "Options"));
        QCOMPARE(db::Cnxn(0).config().engine, qvtest::engine());
    }

    // Opens three sites at once and shows that their order in the file decides their connection
    // numbers, that a fourth section is ignored, and that the connections do not share a database.
    void threeSitesEachToItsOwnDatabase()
    {
        const QString first = newSqliteDatabase("first.db");
        const QString second = newSqliteDatabase("second.db");
        QList<qv::SiteEntry> sites{{"Velmoor", "SQLite", first, "bloodbank"}, {"Kestrel", "SQLite", second, "bb2"}};
        // The third is this run's database: PostgreSQL when the run is on PostgreSQL.
        sites.append(qvtest::engine() == db::Engine::PostgreSQL ? thisDatabase("Brenlow")
                                                                : qv::SiteEntry{"Brenlow", "SQLite", newSqliteDatabase("third.db"), {}});
        // A fourth section is never read: were it tried, its failure would show.
        sites.append({"Ignored", "SQLite", "/no/such/folder/fourth.db", {}});
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), sites));

        qv::ConnectToDatabase();
        QCOMPARE(qv::HospName, (std::array<QString, 3>{"Velmoor", "Kestrel", "Brenlow"}));
        QCOMPARE(qv::MaxHospIndex, 2);
        for (int i = 0; i < 3; ++i)
            QVERIFY(db::Cnxn(i).isOpen());
        // The paths are compared one by one, so two sites opened in swapped order would be noticed
        // although both connections are open.
        QCOMPARE(db::Cnxn(0).config().path, first);
        QCOMPARE(db::Cnxn(1).config().path, second);
        QCOMPARE(db::Cnxn(2).config().engine, qvtest::engine());
        if (qvtest::engine() == db::Engine::PostgreSQL)
            QCOMPARE(db::Cnxn(2).config().database, qvtest::config().database);
        QVERIFY(m_messages.isEmpty());
        // Each connection reaches its own database.
        db::exec(1, "INSERT INTO Options (Description, Contents) VALUES ('WhoAmI', 'Kestrel')");
        // The row written through connection 1 must not be visible through connection 0. This
        // would fail if both numbers led to the same database.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = 'WhoAmI'").toInt(), 0);
        QCOMPARE(db::scalar(1, "SELECT Contents FROM Options WHERE Description = 'WhoAmI'").toString(), QStringLiteral("Kestrel"));
        // Transfusion databases: composed on the site's server, never opened.
        QVERIFY(qv::TransfusionConnect[0].contains("bloodbank"));
        QVERIFY(qv::TransfusionConnect[1].contains("bb2"));
        // The third entry names no transfusion database, so its text stays empty.
        QVERIFY(qv::TransfusionConnect[2].isEmpty());
    }

    void aFailingSiteIsNamedAndTheOthersStillOpen_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("working site") << 0;
        QTest::newRow("site 1") << 1;
        QTest::newRow("site 2") << 2;
    }
    // Breaks one of three sites in turn. The other two must open under their own numbers, and one
    // message must name the broken site and its file.
    void aFailingSiteIsNamedAndTheOthersStillOpen()
    {
        QFETCH(int, failing);
        QList<qv::SiteEntry> sites;
        const QStringList names{"Velmoor", "Brokenham", "Kestrel"};
        // The failing entry points into a folder that does not exist. When site 0 works it is the
        // run's own database, which is where the error log is read afterwards.
        for (int i = 0; i < 3; ++i) {
            if (i == failing)
                sites.append({names[i], "SQLite", "/no/such/folder/site.db", {}});
            else if (i == 0)
                sites.append(thisDatabase(names[i]));
            else
                sites.append({names[i], "SQLite", newSqliteDatabase(QStringLiteral("site%1.db").arg(i)), {}});
        }
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), sites));
        qv::ConnectToDatabase();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(db::Cnxn(i).isOpen(), i != failing);
        // Sites keep their numbers when one before them fails. With site 0 or 1 broken the highest
        // open index is still 2, and only with site 2 broken does it fall to 1.
        QCOMPARE(qv::MaxHospIndex, failing == 2 ? 1 : 2);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains(QStringLiteral("\"%1\"").arg(names[failing])));
        QVERIFY(m_messages[0].contains("/no/such/folder/site.db"));
        // The log is a table on connection 0, so there is nowhere to look for a row when that site
        // is the one that failed.
        if (failing != 0) {
            // Logged on the working site.
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'modNoConstant' "
                                   "AND ProcedureName = 'ConnectToDatabase'").toInt(), 1);
        }
    }

    void theDatabasePasswordIsNeverShownOrLogged()
    {
        if (qvtest::engine() != db::Engine::PostgreSQL)
            QSKIP("needs a server");
        qv::WriteInstallationSettings(qv::InstallationFile(), {{}, QStringLiteral("Sw0rdf1sh!"), {}, {}});
        qv::SiteEntry bad = thisDatabase("Kestrel");
        // The second site is on the same server but names a database that does not exist, so its
        // failure comes with the installation's password in use.
        bad.database = "qv_no_such_database";
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {thisDatabase("Velmoor"), bad}));
        qv::ConnectToDatabase();
        QVERIFY(db::Cnxn(0).isOpen());
        QVERIFY(!db::Cnxn(1).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("Kestrel"));
        QVERIFY(!m_messages[0].contains("Sw0rdf1sh"));
        // Both logged columns are searched, because the password could get in through the error
        // text or through a recorded statement.
        QVERIFY(!db::exists(0, "SELECT 1 FROM ErrorLog WHERE ErrorDescription LIKE ? OR SQLStatement LIKE ?",
                            {db::likeContains("Sw0rdf1sh"), db::likeContains("Sw0rdf1sh")}));
        // Shows that the failure was logged at all. Without this row the search above would
        // succeed on an empty log and prove nothing.
        QVERIFY(db::exists(0, "SELECT 1 FROM ErrorLog WHERE ErrorDescription LIKE ?", {db::likeContains("Kestrel")}));
    }

    // A configuration that cannot be read is named once and nothing is opened in
    // its place; the program does not start.
    void anUnreadableConfigurationIsNamedOnce()
    {
        QDir().mkpath(qv::ConfigFolder());
        QFile f(qv::ConfigFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; nothing here\n\x01\x02garbage");
        // The file is closed before the start-up runs, so that its content is on the disk and not
        // still in the buffer.
        f.close();
        qv::ConnectToDatabase();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains(QDir::toNativeSeparators(qv::ConfigFile())));
        for (int i = 0; i < db::MaxSites; ++i)
            QVERIFY(!db::Cnxn(i).isOpen());
        // The embedded database is for an installation with no configuration. A configuration file
        // that is present but cannot be read must not lead to it.
        QVERIFY(!QFileInfo::exists(qv::EmbeddedDatabaseFile()));
    }

    // An installation file that is there but is not settings is named and no
    // site is opened: read as it stands it gives no login, and the server would
    // be reached as whatever login the environment names. A file of settings
    // with comments and blank lines opens as before.
    void anInstallationFileThatIsNotSettingsIsNamedAndNoSiteOpened_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why"); // empty: the site opens
        QByteArray junk(4096, '\0');
        // The generator has a fixed seed, so the junk is the same bytes in each run and a failure
        // can be repeated.
        QRandomGenerator bytes(140);
        for (char& b : junk)
            b = char(bytes.bounded(256));
        QTest::newRow("binary junk") << junk << "holds a character that is not text";
        QTest::newRow("a 10 MB line") << "[Installation]\nDocumentViewerPath=" + QByteArray(10 * 1024 * 1024, 'x') + "\n"
                                      << "its line 2 is longer than any setting";
        // The length is given because the text holds a NUL, at which a plain C string would end.
        // The three lines come to 15, 17 and 13 bytes, 45 in all, and the number must be changed
        // along with the text.
        QTest::newRow("a NUL in DbLogin") << QByteArray("[Installation]\nDbLogin=lab\0user\nDbPassword=x\n", 45)
                                          << "its line 2 holds a character that is not text";
        // Windows line endings, a leading tab and blanks around the equals sign are all ordinary
        // in a settings file, so this row must open the site.
        QTest::newRow("settings, comments and blank lines: opened")
            << QByteArray("; the laboratory's settings\r\n\r\n[Installation]\r\n\tStatisticsCollectionSite = Velmoor\r\n")
            << "";
    }
    void anInstallationFileThatIsNotSettingsIsNamedAndNoSiteOpened()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {thisDatabase("Velmoor")}));
        QFile f(qv::InstallationFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The count written is checked because the largest row is over 10 MB. A short write would
        // put a different file to the test.
        QCOMPARE(f.write(content), qint64(content.size()));
        f.close();
        qv::ConnectToDatabase();
        if (why.isEmpty()) {
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0)));
            QVERIFY(db::Cnxn(0).isOpen());
            // Opening the site is not enough: the indented setting must also have been read, not
            // skipped along with the comments.
            QCOMPARE(qv::StatisticsCollectionSite(), QStringLiteral("Velmoor"));
            return;
        }
        for (int i = 0; i < db::MaxSites; ++i)
            QVERIFY(!db::Cnxn(i).isOpen());
        QCOMPARE(m_messages.size(), 1);
        // The message has to hold both the file's name and the reason. Only its first 300
        // characters are printed on failure, which keeps the output readable should it quote the
        // file's content.
        QVERIFY2(m_messages[0].contains(QStringLiteral("The installation file %1 cannot be read as settings")
                                            .arg(QDir::toNativeSeparators(qv::InstallationFile())))
                     && m_messages[0].contains(why),
                 qPrintable(m_messages[0].left(300)));
    }

    // A configured site whose database file is gone, empty or not a database is
    // refused with its name and file: never a new empty database in its place.
    void aConfiguredDatabaseFileIsNeverMadeAnew_data()
    {
        // A dash stands for no file at all, so that an empty value can stand for a file with
        // nothing in it. The two are different cases here.
        QTest::addColumn<QByteArray>("content"); // what the file holds; "-" for no file
        QTest::newRow("deleted, its folder still there") << QByteArray("-");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a database") << QByteArray("This is not a database, it is a letter.").repeated(200);
    }
    void aConfiguredDatabaseFileIsNeverMadeAnew()
    {
        QFETCH(QByteArray, content);
        const QString path = qvtest::tempDir() + "/gone.db";
        QFile::remove(path);
        if (content != "-") {
            QFile f(path);
            // Opening for writing creates the file even when nothing is written, which gives the
            // empty row its file of zero bytes. It is closed at the end of the block, before the
            // start-up looks at it.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", "SQLite", path, {}}}));
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("\"Velmoor\""));
        QVERIFY(m_messages[0].contains(path));
        // A missing file must still be missing, and a bad one must keep its size. SQLite by itself
        // would create the first and fill an empty one.
        if (content == "-")
            QVERIFY(!QFileInfo::exists(path));
        else
            QCOMPARE(QFileInfo(path).size(), qint64(content.size()));
        QVERIFY(!QFileInfo::exists(qv::EmbeddedDatabaseFile()));
    }

    // A configured database that is not the laboratory's (empty, or another
    // program's, even one with a Demographics and an Options of its own) is
    // refused with the site, the database and what it holds named, nothing is
    // written to it, and the refusal is kept on the workstation.
    void aDatabaseWithoutTheLaboratorysTablesIsRefused_data()
    {
        // The statements make another program's database, and the second column is what the
        // refusal must say about it. The last row has a SchemaIdentity table of its own, so it is
        // the name in the mark that counts, not the table being there.
        QTest::addColumn<QStringList>("made"); // the other program's tables
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << QStringList() << "is empty";
        QTest::newRow("another program's tables")
            << QStringList{"CREATE TABLE Invoices (InvoiceNo INTEGER, Amount INTEGER)",
                           "INSERT INTO Invoices (InvoiceNo, Amount) VALUES (1, 250)"}
            << "(Invoices)";
        QTest::newRow("another program's Demographics and Options")
            << QStringList{"CREATE TABLE Demographics (SampleID INTEGER, Chart TEXT, PatName TEXT)",
                           "CREATE TABLE Options (Description TEXT, Contents TEXT)",
                           "INSERT INTO Options (Description, Contents) VALUES ('Theme', 'Dark')"}
            << "(Demographics, Options)";
        QTest::newRow("a mark of another schema")
            << QStringList{"CREATE TABLE SchemaIdentity (Name TEXT, Version INTEGER)",
                           "INSERT INTO SchemaIdentity (Name, Version) VALUES ('Ledger', 3)"}
            << "\"Ledger\"";
    }
    void aDatabaseWithoutTheLaboratorysTablesIsRefused()
    {
        QFETCH(QStringList, made);
        QFETCH(QString, says);
        const db::SiteConfig other = qvtest::createScratch(made.isEmpty() ? "empty" : "foreign");
        // The connection opened near the end of the test is declared after this guard, so it is
        // destroyed before the database is dropped.
        auto drop = qScopeGuard([&] { qvtest::dropScratch(other); });
        QStringList tables;
        {
            db::Connection c;
            QVERIFY(c.open(other));
            for (const QString& sql : made)
                db::exec(c, sql);
            // Without a statement that writes, the SQLite file would have no content, which is a
            // case tested elsewhere. Setting user_version makes it a real database file that still
            // has no table.
            if (made.isEmpty() && other.engine == db::Engine::SQLite)
                db::exec(c, "PRAGMA user_version = 7"); // a database file, without a table
            // The names are read back rather than taken from the statements, because PostgreSQL
            // turns unquoted names into lower case. The search for the expected text ignores case
            // for the same reason.
            tables = db::tableNames(c);
            tables.sort(Qt::CaseInsensitive);
        }
        // The file is read after the block above has closed its connection, so these are the final
        // bytes. They are compared with the file once it has been refused.
        QByteArray before;
        if (other.engine == db::Engine::SQLite) {
            QFile f(other.path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        const QString name = other.engine == db::Engine::SQLite ? other.path : other.database;
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", thisDatabase("x").server, name, {}}}));
        // An earlier test may have kept errors for a site of the same name. Removing them makes
        // sure that the entry found at the end belongs to this refusal.
        QFile::remove(qv::KeptErrorsFile());

        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("\"Velmoor\""));
        QVERIFY(m_messages[0].contains(name));
        QVERIFY2(m_messages[0].contains(says, Qt::CaseInsensitive), qPrintable(m_messages[0]));
        // An empty database is nobody's, so only the rows that made tables are expected to be
        // called another program's.
        if (!made.isEmpty())
            QVERIFY(m_messages[0].contains("another program's"));
        if (other.engine == db::Engine::SQLite) {
            QFile f(other.path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == before);
        }
        db::Connection c;
        QVERIFY(c.open(other));
        QStringList after = db::tableNames(c);
        after.sort(Qt::CaseInsensitive);
        QCOMPARE(after, tables);
        c.close();
        // With no site open there is no ErrorLog table to write to, so the refusal is looked for
        // in the workstation's own file.
        QFile kept(qv::KeptErrorsFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().contains("Velmoor"));
    }

    // A database an earlier version made carries no mark: with every core table
    // of the laboratory it is taken for ours, and marked by the first who may
    // change its schema (the start-up here, setup on the server).
    void anOlderDatabaseOfOursIsMarked_data()
    {
        QTest::addColumn<bool>("bySetup");
        QTest::newRow("at start") << false;
        QTest::newRow("by setup") << true;
    }
    void anOlderDatabaseOfOursIsMarked()
    {
        QFETCH(bool, bySetup);
        const db::SiteConfig older = qvtest::createScratch("older");
        // restore() comes first because connection 0 may be on the scratch database, which has to
        // be let go before it is dropped.
        auto drop = qScopeGuard([&] {
            restore();
            qvtest::dropScratch(older);
        });
        {
            db::Connection c;
            QVERIFY(c.open(older));
            // A database from before the mark is imitated by building the full schema and then
            // dropping only SchemaIdentity. The check that follows makes sure that it is
            // recognised as such before anything marks it.
            db::schema::createMissing(c);
            db::exec(c, "DROP TABLE SchemaIdentity");
            QCOMPARE(qv::WhatTheDatabaseHolds(c), qv::SiteTables::OlderOurs);
        }
        if (bySetup) {
            QString error;
            QVERIFY2(qv::CreateSiteDatabase(older, &error), qPrintable(error));
        } else {
            const QString name = older.engine == db::Engine::SQLite ? older.path : older.database;
            QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", thisDatabase("x").server, name, {}}}));
            qv::ConnectToDatabase();
            QVERIFY2(db::Cnxn(0).isOpen(), qPrintable(m_messages.join('\n')));
            // Connecting alone is not what the test relies on for the mark. The login must be one
            // that may change the schema, and CreateMissingTables() is called as the start-up's
            // next step.
            QVERIFY(qv::MayChangeSchema());
            qv::CreateMissingTables();
        }
        // A new connection reads the result, so the mark must really be stored and not merely be
        // visible to the connection that wrote it.
        db::Connection c;
        QVERIFY(c.open(older));
        QCOMPARE(qv::WhatTheDatabaseHolds(c), qv::SiteTables::Ours);
        QCOMPARE(db::scalar(c, "SELECT Version FROM SchemaIdentity").toInt(), db::schema::MarkVersion);
        QVERIFY(m_messages.isEmpty());
    }

    // A site section without its server or database is named as incomplete; the
    // database client's own defaults never stand in for it.
    void aSectionWithoutItsKeysIsNamedIncomplete_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no keys") << QByteArray("[Velmoor]\n") << "has no N";
        // The server is there and readable, so only the missing D can be the cause. In the first
        // row neither key is there, and N is the one the message names.
        QTest::newRow("no database")
            << QByteArray("[Velmoor]\nN=\"") + qv::Obfuscate(thisDatabase("x").server).toUtf8() + "\"\n" << "has no D";
    }
    void aSectionWithoutItsKeysIsNamedIncomplete()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, missing);
        QDir().mkpath(qv::ConfigFolder());
        QFile f(qv::ConfigFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        qv::ConnectToDatabase();
        // The site's name is taken from the section header even though the section is incomplete,
        // and no connection is opened for it.
        QCOMPARE(qv::HospName[0], QStringLiteral("Velmoor"));
        for (int i = 0; i < db::MaxSites; ++i)
            QVERIFY(!db::Cnxn(i).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains("incomplete") && m_messages[0].contains(missing), qPrintable(m_messages[0]));
        QVERIFY(!QFileInfo::exists(qv::EmbeddedDatabaseFile()));
    }

    // A file whose catalogue still reads but one of whose pages is damaged is
    // found by the start-up's quick check and refused as damaged.
    void aDamagedPageIsFoundAtStart()
    {
        if (qvtest::engine() != db::Engine::SQLite)
            QSKIP("a file's pages");
        const QString path = newSqliteDatabase("damaged.db");
        int root = 0, pageSize = 0;
        {
            db::Connection c;
            db::SiteConfig sc;
            sc.engine = db::Engine::SQLite;
            sc.path = path;
            QVERIFY(c.open(sc));
            // One transaction around the 2000 inserts avoids a separate commit for each row. The
            // rows spread the table over many pages.
            db::Transaction tx(c);
            for (int i = 1; i <= 2000; ++i)
                db::exec(c, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Demographic', ?)",
                         {i, QString(60, QLatin1Char('x'))});
            tx.commit();
            root = db::scalar(c, "SELECT rootpage FROM sqlite_master WHERE name = 'Observations'").toInt();
            pageSize = db::scalar(c, "PRAGMA page_size").toInt();
        }
        // The write-ahead log has to be gone or empty. A good copy of the page left in it would be
        // read in place of the damaged one in the main file.
        QVERIFY(!QFileInfo::exists(path + "-wal") || QFileInfo(path + "-wal").size() == 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite numbers its pages from 1, so page n starts at (n - 1) * pageSize. A root page of
        // 5 with pages of 4096 bytes starts at byte 16384. Just that one page is overwritten.
        QVERIFY(f.seek(qint64(root - 1) * pageSize));
        f.write(QByteArray(pageSize, '\x5a'));
        f.close();

        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", "SQLite", path, {}}}));
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains("damaged") && m_messages[0].contains(path), qPrintable(m_messages[0]));
    }

    // A healthy database on a file system that became read-only, or on a full
    // disk, is named for that, not as damaged. Needs a small file system of the
    // test's own (mounted as the system's administrator).
    void aReadOnlyOrFullDiskIsNotCalledDamage_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only file system") << false << "cannot be written to";
        QTest::newRow("full disk") << true << "is full";
    }
    void aReadOnlyOrFullDiskIsNotCalledDamage()
    {
        QFETCH(bool, full);
        QFETCH(QString, says);
        if (qvtest::engine() != db::Engine::SQLite)
            QSKIP("a database file's own disk");
        const QString mountPoint = qvtest::tempDir() + "/small-disk";
        QDir().mkpath(mountPoint);
        // Mounting needs an administrator's rights. Where it is refused the test is skipped, not
        // failed.
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=8m", "tmpfs", mountPoint}) != 0)
            QSKIP("no file system of the test's own can be mounted here");
        // The lazy option detaches the file system even if something still holds a file on it. The
        // guard is set only once the mount has succeeded, so nothing else can be unmounted.
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {"-l", mountPoint}); });
        const QString path = mountPoint + "/lab.db";
        db::SiteConfig sc;
        sc.engine = db::Engine::SQLite;
        sc.path = path;
        QString error;
        QVERIFY2(qv::CreateSiteDatabase(sc, &error), qPrintable(error));
        // Setup must have closed the database fully. A shared-memory file left behind could spare
        // the start-up from making its own, which is what a full or read-only disk prevents.
        QVERIFY(!QFileInfo::exists(path + "-shm"));
        if (full) {
            QFile filler(mountPoint + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'f');
            // Fills the 8 MB in blocks of 64 KB, so it ends after 128 blocks at the latest. The
            // flush is needed because QFile buffers its writes and could report success on a disk
            // that is already full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        } else {
            // The database is made first and the file system turned read-only afterwards. The
            // other order would make setup fail instead of the start-up.
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mountPoint}), 0);
        }
        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", "SQLite", path, {}}}));
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(says) && !m_messages[0].contains("damaged or is not"), qPrintable(m_messages[0]));
    }

    // A file another workstation or program holds is waited for as a statement
    // waits for a lock; one still held after the wait is named as in use, never
    // as damaged (a laboratory told so may restore a backup over live data).
    void aBusyDatabaseIsWaitedForAndNeverCalledDamaged_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("opens");
        // The first row uses the normal wait, which has to be longer than the 2 s for which the
        // file is held. In the second the start-up gives up after about 500 ms, roughly 2 s before
        // the file is released.
        QTest::newRow("held 2 s, within the wait: opened") << 2000 << db::lockWaitMs() << true;
        QTest::newRow("held past the wait: in use") << 2500 << 500 << false;
    }
    void aBusyDatabaseIsWaitedForAndNeverCalledDamaged()
    {
        QFETCH(int, holdMs);
        QFETCH(int, waitMs);
        QFETCH(bool, opens);
        if (qvtest::engine() != db::Engine::SQLite)
            QSKIP("a database file held by another program");
        const QString path = newSqliteDatabase("busy.db");
        // The wait is shared by the whole test program, so the old value is kept and put back
        // however the test ends.
        const int wasWait = db::lockWaitMs();
        db::setLockWaitMs(waitMs);
        auto restoreWait = qScopeGuard([&] { db::setLockWaitMs(wasWait); });

        // Another program takes the whole file (as a workstation does for a
        // moment while it starts) and lets it go after holdMs.
        QSemaphore held;
        // The connection is made, used and closed within this thread, as Qt requires of an SQL
        // connection.
        std::thread holder([&] {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "busy-holder");
                other.setDatabaseName(path);
                QSqlQuery q(other.open() ? other : QSqlDatabase());
                // In write-ahead mode an exclusive transaction still lets others read. The
                // exclusive locking mode, together with the read below, keeps them out of the
                // whole file.
                q.exec("PRAGMA locking_mode = EXCLUSIVE");
                q.exec("BEGIN EXCLUSIVE");
                q.exec("SELECT COUNT(*) FROM Options");
                // Released whether or not the statements worked, so the main thread cannot wait
                // for ever. It comes after the lock is taken, so the start-up does not get in
                // first.
                held.release();
                QThread::msleep(holdMs);
                q.exec("COMMIT");
                q.finish();
                // In exclusive locking mode the commit alone does not give up the lock. Closing
                // the connection does, and the query has to be finished before that.
                other.close();
            }
            // The block above ends first so that no QSqlDatabase or QSqlQuery still refers to the
            // connection. Qt warns when a connection is removed while in use.
            QSqlDatabase::removeDatabase("busy-holder");
        });
        // A failed check returns early from the test, and destroying a thread that has not been
        // joined ends the whole program. The guard joins it on each way out, before the semaphore
        // it uses is destroyed.
        auto join = qScopeGuard([&] { holder.join(); });
        held.acquire();

        QVERIFY(qv::WriteConfigurationFile(qv::ConfigFile(), {{"Velmoor", "SQLite", path, {}}}));
        qv::ConnectToDatabase();
        QCOMPARE(db::Cnxn(0).isOpen(), opens);
        if (opens) {
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0)));
            QCOMPARE(db::Cnxn(0).config().path, path);
        } else {
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages[0].contains(QStringLiteral("Another workstation or program is using the database %1. "
                                                           "Try again in a moment.")
                                                .arg(QDir::toNativeSeparators(path)))
                         && !m_messages[0].contains("damaged"),
                     qPrintable(m_messages[0]));
        }
    }

    // The setup fills neither the server's own databases nor another program's.
    void theSetupRefusesADatabaseNotTheLaboratorys()
    {
        QString error;
        if (qvtest::engine() == db::Engine::PostgreSQL) {
            db::SiteConfig own = qvtest::config();
            // template1 belongs to the server and is copied into new databases, so tables put
            // there would turn up in each one made later.
            own.database = "template1";
            QVERIFY(!qv::CreateSiteDatabase(own, &error));
            QVERIFY2(error.contains("server's own"), qPrintable(error));
            db::Connection c;
            QVERIFY(c.open(own));
            // Looks into the server's database itself to show that the refusal came before
            // anything was created in it.
            QCOMPARE(qv::WhatTheDatabaseHolds(c), qv::SiteTables::None);
        }
        const db::SiteConfig other = qvtest::createScratch("theirs");
        auto drop = qScopeGuard([&] { qvtest::dropScratch(other); });
        {
            db::Connection c;
            QVERIFY(c.open(other));
            db::exec(c, "CREATE TABLE Invoices (InvoiceNo INTEGER)");
        }
        QVERIFY(!qv::CreateSiteDatabase(other, &error));
        QVERIFY2(error.contains("another program's") && error.contains("(Invoices)", Qt::CaseInsensitive), qPrintable(error));
        db::Connection c;
        QVERIFY(c.open(other));
        // Just the Invoices table is left, so setup added neither its mark nor a first table
        // before it refused.
        QCOMPARE(db::tableNames(c).size(), 1);
    }

    // The embedded database, once there, is not made anew either when damaged.
    void aDamagedEmbeddedDatabaseIsNotReplaced()
    {
        // The data folder is removed before each test, and QFile does not create folders, so it
        // has to be made here.
        QDir().mkpath(QFileInfo(qv::EmbeddedDatabaseFile()).absolutePath());
        QFile f(qv::EmbeddedDatabaseFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("garbage, not a database ").repeated(100));
        f.close();
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains(qv::EmbeddedDatabaseFile()));
        // The text is 24 bytes long and written 100 times, so 2400 bytes means that the file has
        // neither been replaced nor added to.
        QCOMPARE(QFileInfo(qv::EmbeddedDatabaseFile()).size(), qint64(2400));
        QFile::remove(qv::EmbeddedDatabaseFile());
    }

    // ---- without a configuration file ----

    void theSettingsStoreGivesTheWorkingSite()
    {
        // With no configuration file, the settings store is the next source. The stored name still
        // carries the LOCAL prefix, which is dropped as it is for a section name.
        qv::SaveSetting("HospName", "Active", "LOCALKestrel");
        const qv::SiteEntry me = thisDatabase("Kestrel");
        // Connection texts are stored scrambled. The transfusion text must come out unscrambled
        // and unchanged, since that database is not opened here.
        qv::SaveSetting("Cnxn", "Active", qv::Obfuscate(qv::SiteConnect(me.server, me.database)));
        qv::SaveSetting("Cnxn", "BB", qv::Obfuscate("Driver=SQLite;Database=/srv/bb.db;"));
        qv::ConnectToDatabase();
        QCOMPARE(qv::HospName[0], QStringLiteral("Kestrel"));
        QVERIFY(db::Cnxn(0).isOpen());
        QCOMPARE(db::Cnxn(0).config().engine, qvtest::engine());
        QVERIFY(db::tableExists(db::Cnxn(0), "Options"));
        QCOMPARE(qv::TransfusionConnect[0], QStringLiteral("Driver=SQLite;Database=/srv/bb.db;"));
        QCOMPARE(qv::MaxHospIndex, 0);
        QVERIFY(m_messages.isEmpty());
    }

    void theCatalogueGivesTheWorkingSite()
    {
        // The catalogue is this run's database; its active row names the data source "Main".
        const qv::SiteEntry me = thisDatabase({});
        // The site gets a file of its own, separate from the catalogue's database. The path
        // checked later therefore proves that the active row was followed and that the catalogue
        // was not taken for the site.
        const QString mainFile = newSqliteDatabase("main.db");
        qv::WriteInstallationSettings(qv::InstallationFile(),
                                      {{}, {}, {},
                                       {{"Constant", qv::SiteConnect(me.server, me.database)},
                                        {"Main", QStringLiteral("Driver=SQLite;Database=%1;").arg(mainFile)}}});
        // A blank connection text in the settings store does not count.
        qv::SaveSetting("HospName", "Active", "Ignored");
        // Blanks alone count as no connection text, so the search moves on to the catalogue, and
        // the name saved beside it is ignored as well.
        qv::SaveSetting("Cnxn", "Active", "   ");
        db::exec(0, "CREATE TABLE Constant (DSN varchar(50), DSNBB varchar(50), RemoteDSNbb varchar(50), "
                    "Hosp varchar(50), active integer)");
        // The guard acts on connection 0, which must be back on the run's database when the test
        // ends. That is why the last line opens it again.
        auto dropCatalogue = qScopeGuard([] { db::exec(0, "DROP TABLE IF EXISTS Constant"); });
        // The inactive row stands first, so taking simply the first row would give Oldtown. The
        // blanks around Velmoor in the active row are dropped.
        db::exec(0, "INSERT INTO Constant VALUES ('Old', '', '', 'Oldtown', 0)");
        db::exec(0, "INSERT INTO Constant VALUES ('Main', 'BBMain', '', ' Velmoor ', 1)");

        qv::ConnectToDatabase();
        QCOMPARE(qv::HospName[0], QStringLiteral("Velmoor"));
        QVERIFY(db::Cnxn(0).isOpen());
        QCOMPARE(db::Cnxn(0).config().path, mainFile);
        // The transfusion source is only turned into a text and not looked up, so it need not be
        // among the installation's data sources.
        QCOMPARE(qv::TransfusionConnect[0], QStringLiteral("dsn=BBMain;"));
        QVERIFY(m_messages.isEmpty());

        // Back on this run's database: a catalogue without an active row.
        restore();
        qv::WriteInstallationSettings(qv::InstallationFile(), {{}, {}, {}, {{"Constant", qv::SiteConnect(me.server, me.database)}}});
        // With no active row the start-up reports the catalogue and opens nothing. It does not go
        // on to the embedded database.
        db::exec(0, "UPDATE Constant SET active = 0");
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("Constant"));
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
    }

    // A data source name carrying connection settings would take the
    // installation's login and password to another server.
    void theCatalogueGivesOnlyADataSourceName_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("bb");
        // Placed after dsn= in a connection text, each of these values would be read as more than
        // a name. The last row checks that the transfusion source is held to the same rule
        // although it is never opened.
        QTest::newRow("a further server after ';'") << "Main;Server=elsewhere;Port=5432" << "";
        QTest::newRow("a setting without ';'") << "Server=elsewhere" << "";
        QTest::newRow("a braced value") << "{Main}" << "";
        QTest::newRow("in the transfusion source") << "Main" << "BB;Server=elsewhere";
    }
    void theCatalogueGivesOnlyADataSourceName()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, bb);
        const qv::SiteEntry me = thisDatabase({});
        qv::WriteInstallationSettings(qv::InstallationFile(),
                                      {{}, {}, {}, {{"Constant", qv::SiteConnect(me.server, me.database)}}});
        db::exec(0, "CREATE TABLE Constant (DSN varchar(50), DSNBB varchar(50), RemoteDSNbb varchar(50), "
                    "Hosp varchar(50), active integer)");
        auto dropCatalogue = qScopeGuard([] { db::exec(0, "DROP TABLE IF EXISTS Constant"); });
        // The values are bound, not written into the statement, so their semicolons and braces
        // reach the table exactly as the row gives them.
        db::exec(0, "INSERT INTO Constant VALUES (?, ?, '', 'Velmoor', 1)", {dsn, bb});
        qv::ConnectToDatabase();
        QVERIFY(!db::Cnxn(0).isOpen());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("not a plain name"));
        // The start-up has left connection 0 closed, and the guard needs it open to drop the
        // table.
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
    }

    void nothingConfiguredOpensTheEmbeddedDatabase()
    {
        QVERIFY(!QFileInfo::exists(qv::EmbeddedDatabaseFile()));
        // The embedded database holds patients' details: its user's only, whatever the umask.
        const mode_t umaskBefore = ::umask(022);
        qv::ConnectToDatabase();
        ::umask(umaskBefore);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(db::Cnxn(0).isOpen());
        QCOMPARE(db::Cnxn(0).engine(), db::Engine::SQLite);
        QCOMPARE(db::Cnxn(0).config().path, qv::EmbeddedDatabaseFile());
        QCOMPARE(qv::HospName[0], QString());
        QCOMPARE(qv::MaxHospIndex, 0);
        // Made whole on its first start, and marked as the laboratory's.
        qv::CreateMissingTables();
        // Goes through the schema's own list, so a table added there later is checked without a
        // change here.
        for (const auto& t : db::schema::tables())
            QVERIFY2(db::tableExists(db::Cnxn(0), t.name), qPrintable(t.name));
        QCOMPARE(qv::WhatTheDatabaseHolds(db::Cnxn(0)), qv::SiteTables::Ours);
        const QString file = qv::EmbeddedDatabaseFile();
        // Gives -1 when the file cannot be looked up, which matches no mode, so a missing file
        // fails the check.
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        // The log and the shared-memory file are part of the open database, and the log holds
        // copies of its pages. They need the same protection, and both must be there while
        // connection 0 is open.
        for (const QString& f : QStringList{file, file + "-wal", file + "-shm"})
            QVERIFY2(mode(f) == 0600, qPrintable(QStringLiteral("%1: %2").arg(f).arg(mode(f), 0, 8)));
        QCOMPARE(mode(QFileInfo(file).absolutePath()), 0700);
    }

    void statisticsCollectionShowsOnlyAtItsSite_data()
    {
        // An empty setting leaves the default site, Dranwick, in force. Once another site is set,
        // Dranwick no longer counts, and a workstation without a site name does not match.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("shown");
        QTest::newRow("default site") << "Dranwick" << "" << true;
        QTest::newRow("any case") << "dRANWICK" << "" << true;
        QTest::newRow("another site") << "Velmoor" << "" << false;
        QTest::newRow("configured") << "Velmoor" << "VELMOOR" << true;
        QTest::newRow("default no longer") << "Dranwick" << "Velmoor" << false;
        QTest::newRow("no site name") << "" << "" << false;
    }
    void statisticsCollectionShowsOnlyAtItsSite()
    {
        QFETCH(QString, site);
        QFETCH(QString, setting);
        QFETCH(bool, shown);
        if (!setting.isEmpty())
            qv::WriteInstallationSettings(qv::InstallationFile(), {{}, {}, setting, {}});
        // The site name is set directly, as no connection is needed to decide whether the entry is
        // shown.
        qv::HospName[0] = site;
        QCOMPARE(qv::StatisticsCollectionVisible(), shown);
    }

    // The file is read once and kept; a change on disk, by hand or by the program, is seen
    // at the next look-up.
    void anInstallationFileChangedOnDiskIsReadAgain()
    {
        // Writes past the program's own functions, as an editor would, so the program gets no word
        // of the change and must notice it on the disk.
        auto byHand = [](const QByteArray& text) {
            QDir().mkpath(qv::ConfigFolder());
            QFile f(qv::InstallationFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // With no file, a role answers to its own name.
        QCOMPARE(qv::SiteNameForRole(QStringLiteral("Dranwick")), QStringLiteral("Dranwick"));
        byHand("[Installation]\nSiteDranwick=Aaaa\n");
        QCOMPARE(qv::SiteNameForRole(QStringLiteral("Dranwick")), QStringLiteral("Aaaa"));
        // Both contents have the same length, so the size cannot give the change away. The pause
        // makes sure that the time of the last change can.
        QTest::qSleep(20); // a later clock tick: the same size, written in place
        byHand("[Installation]\nSiteDranwick=Bbbb\n");
        QCOMPARE(qv::SiteNameForRole(QStringLiteral("Dranwick")), QStringLiteral("Bbbb"));
        // Two writes of the program at once, of the same length.
        QVERIFY(qv::WriteInstallationSettings(qv::InstallationFile(), {{}, {}, QStringLiteral("Velmoor1"), {}}));
        QCOMPARE(qv::StatisticsCollectionSite(), QStringLiteral("Velmoor1"));
        // There is no pause before this write, unlike above, and the length is again the same. The
        // new value must be seen even if the file's time has not moved on.
        QVERIFY(qv::WriteInstallationSettings(qv::InstallationFile(), {{}, {}, QStringLiteral("Velmoor2"), {}}));
        QCOMPARE(qv::StatisticsCollectionSite(), QStringLiteral("Velmoor2"));
        QVERIFY(QFile::remove(qv::InstallationFile()));
        QCOMPARE(qv::StatisticsCollectionSite(), QStringLiteral("Dranwick"));
    }

    void theMainWindowsLoadRunsTheStartUp_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("iq200");
        QTest::addColumn<bool>("statistics");
        // Covers two rules at once: the prefix is dropped, and what remains matches the default
        // statistics site without regard to case.
        QTest::newRow("the statistics site") << "LOCALdranwick" << false << true;
        QTest::newRow("another site, urinalysis analyser") << "Velmoor" << true << false;
    }
    void theMainWindowsLoadRunsTheStartUp()
    {
        QFETCH(QString, site);
        QFETCH(bool, iq200);
        QFETCH(bool, statistics);
        // The claim of the single copy goes into a runtime folder of the test's own.
        const QString run = qvtest::tempDir() + "/run";
        QDir().mkpath(run);
        // Only the owner may enter, as is usual for a runtime folder.
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldRun = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
        // The claim is released while the variable still names the test's folder, and only then is
        // the old value put back. Loading the options again drops those read from this test's
        // rows.
        auto back = qScopeGuard([&] {
            qv::ReleaseSingleInstance();
            qputenv("XDG_RUNTIME_DIR", oldRun);
            qv::InitOptions();
        });
        // Makes sure before Load() that the lock will be in the test's folder. Otherwise a copy of
        // the program running on the same machine could decide the result.
        QVERIFY(qv::SingleInstanceLockFile().startsWith(run));

        const qv::SiteEntry me = thisDatabase(site);
        writeRawIni({{site, {me.server, me.database}}});
        // The option rows go in while connection 0 is still open. It is then closed, so that an
        // open connection afterwards can only be the work of Load().
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('DEPTHAEM', '1')");
        if (iq200)
            db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('SHOWIQ200', '1')");
        db::Cnxn(0).close();

        frmMain w;
        QVERIFY(w.Load());
        QCOMPARE(qv::HospName[0], qv::SiteNameOf(site));
        QVERIFY(db::Cnxn(0).isOpen());
        QVERIFY(qv::DEPTHAEM()); // the options are loaded
        // The two menu entries depend on different things: this one on the site's name, the next
        // on an option row. The rows set them to opposite values.
        QCOMPARE(w.item("mnuStatsCol")->isVisible(), statistics);
        QCOMPARE(w.item("mnuIQ200Worklist")->isVisible(), iq200);
        QCOMPARE(w.item("mnuHospital_0")->text(), qv::SiteNameOf(site));
        // The schema upkeep ran: its option rows are there.
        QVERIFY(db::exists(0, "SELECT 1 FROM Options WHERE Description = 'MicrobiologyEColi0157Comment'"));
        QVERIFY(m_messages.isEmpty());

        // A second load while the first holds the claim ends at once, touching nothing.
        db::Cnxn(0).close();
        // Connection 0 has just been closed. If it is still closed after the refused load, the
        // claim was tested before any database was opened.
        frmMain second;
        QVERIFY(!second.Load());
        QVERIFY(!db::Cnxn(0).isOpen());
        QVERIFY(m_messages.isEmpty());
    }

    // ---- the setup writers ----

    // Two setups making one new server database at once: the second is told so
    // in the program's words, before it touches the server, and may run again
    // once the first has ended.
    void aSecondSetupMakingTheSameDatabaseWaitsItsTurn()
    {
        if (qvtest::engine() != db::Engine::PostgreSQL)
            QSKIP("a server database");
        db::SiteConfig target = qvtest::config();
        // The process number keeps two test runs on one server from using the same database.
        target.database = QStringLiteral("qvt_twosetups_%1").arg(QCoreApplication::applicationPid());
        auto dropDatabase = qScopeGuard(
            [&] { db::exec(0, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target.database)); });
        // The target does not exist yet, so the claim is made through the postgres database on the
        // same server.
        db::SiteConfig admin = target;
        admin.database = QStringLiteral("postgres");
        QString error;
        {
            db::Connection first;
            QVERIFY2(first.open(admin), qPrintable(first.lastError()));
            // The claim belongs to this connection and ends with it at the close of the block. The
            // setup that was refused inside the block must therefore succeed after it.
            QVERIFY(qv::ClaimDatabaseMaking(first, target.database));
            QVERIFY(!qv::CreateSiteDatabase(target, &error));
            QCOMPARE(error, QStringLiteral("Another setup is making the database %1; run setup again when it has ended.")
                                .arg(target.database));
            // The refused setup must not have created even an empty database.
            QVERIFY(!db::exists(0, "SELECT 1 FROM pg_database WHERE datname = ?", {target.database}));
        }
        QVERIFY2(qv::CreateSiteDatabase(target, &error), qPrintable(error));
        db::Connection made;
        QVERIFY(made.open(target));
        QCOMPARE(qv::WhatTheDatabaseHolds(made), qv::SiteTables::Ours);
    }

    void setupCreatesADatabaseAndItsConfiguration()
    {
        db::SiteConfig target;
        target.engine = qvtest::engine();
        QString server;
        if (target.engine == db::Engine::SQLite) {
            // Nothing here creates the folder named setup, so the setup function has to. The blank
            // in the file name must survive the trip through the configuration file.
            target.path = qvtest::tempDir() + "/setup/new site.db";
            QFile::remove(target.path);
            server = "SQLite";
        } else {
            target.database = QStringLiteral("qvt_setup_%1").arg(QCoreApplication::applicationPid());
            server = qEnvironmentVariable("PGHOST");
        }
        auto dropDatabase = qScopeGuard([&] {
            if (target.engine == db::Engine::PostgreSQL)
                db::exec(0, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target.database));
        });
        QString error;
        QVERIFY2(qv::CreateSiteDatabase(target, &error), qPrintable(error));
        // Running it again on the existing database is harmless.
        QVERIFY2(qv::CreateSiteDatabase(target, &error), qPrintable(error));

        const QString name = "Localton"; // begins with the prefix that reading drops
        QVERIFY(qv::WriteConfigurationFile(
            qv::ConfigFile(), {{name, server, target.engine == db::Engine::SQLite ? target.path : target.database, {}}}));
        // The file holds the password, the reason its rights are checked next. The site named in
        // the third field is what makes the statistics entry show at the end.
        QVERIFY(qv::WriteInstallationSettings(qv::InstallationFile(), {QString(), QStringLiteral("Sw0rdf1sh!"), "Localton", {}}));
        // Readable by its owner only.
        const QFileDevice::Permissions p = QFile::permissions(qv::InstallationFile());
        QVERIFY(p.testFlag(QFileDevice::ReadOwner));
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        // The configuration file holds nothing readable and no password.
        QFile f(qv::ConfigFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Values are scrambled in the file, so neither the SQLite file's name nor the server
        // database's name may be found in plain text.
        QVERIFY(!text.contains(target.engine == db::Engine::SQLite ? "new site" : target.database));
        QVERIFY(!text.contains("Sw0rdf1sh"));

        qv::ConnectToDatabase();
        // The name must come back whole. Written without care it would lose its first five letters
        // on reading and become "ton".
        QCOMPARE(qv::HospName[0], name);
        QVERIFY(db::Cnxn(0).isOpen());
        QVERIFY(db::tableExists(db::Cnxn(0), "ErrorLog"));
        QVERIFY(qv::StatisticsCollectionVisible());
        QVERIFY(m_messages.isEmpty());
        // The guard drops the database through connection 0, and PostgreSQL does not drop the
        // database a connection is itself using. Connection 0 therefore goes back to the run's
        // database first.
        restore();
    }

    // A refused argument is found before the database is made: nothing is left behind.
    void theSetupCommandChecksEveryArgumentFirst_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for a fresh folder
        QTest::addColumn<QString>("says");
        QTest::newRow("a bracket in the site name") << QStringList{"--config-dir", "@", "--site", "Velmoor [North]"}
                                                    << "cannot be a site name";
        QTest::newRow("a line break in the site name") << QStringList{"--config-dir", "@", "--site", "Velmoor\nNorth"}
                                                       << "cannot be a site name";
        // The folder would have to lie beneath lab.db, which the test creates as an ordinary file,
        // so it cannot be made whatever rights the user has.
        QTest::newRow("a configuration folder that cannot be made")
            << QStringList{"--config-dir", "@/lab.db/config", "--site", "Velmoor"} << "--config-dir";
    }
    void theSetupCommandChecksEveryArgumentFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const QString command = QCoreApplication::applicationDirPath() + "/../src/quorvane-setup";
        if (!QFileInfo::exists(command))
            QSKIP("the setup command is not built");
        QTemporaryDir dir;
        // A file where the configuration folder would be made.
        if (arguments.contains("@/lab.db/config")) {
            QFile blocker(dir.path() + "/lab.db");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Done after the blocking file has been made, because the test above looks for the
        // argument with its marker still in place.
        for (QString& a : arguments)
            a.replace("@", dir.path());
        QProcess setup;
        setup.start(command, arguments + QStringList{"--sqlite", dir.path() + "/new.db"});
        QVERIFY(setup.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput() + setup.readAllStandardError());
        QVERIFY2(setup.exitCode() != 0, qPrintable(out));
        QVERIFY2(out.contains(says), qPrintable(out));
        // The database file is the thing to look for: had it been made before the arguments were
        // checked, it would be left behind here.
        QVERIFY(!QFileInfo::exists(dir.path() + "/new.db"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/Quorvane.INI"));
    }

    void theSetupCommandPreparesASite()
    {
        const QString command = QCoreApplication::applicationDirPath() + "/../src/quorvane-setup";
        if (!QFileInfo::exists(command))
            QSKIP("the setup command is not built");
        QTemporaryDir dir;
        QStringList args{"--config-dir", dir.path(), "--site", "Velmoor", "--statistics-site", "Velmoor"};
        // Stays empty in an SQLite run, and so also tells the later steps whether there is a
        // server database to check and to drop.
        QString dropName;
        if (qvtest::engine() == db::Engine::SQLite) {
            args << "--sqlite" << dir.path() + "/lab.db";
        } else {
            dropName = QStringLiteral("qvt_cmd_%1").arg(QCoreApplication::applicationPid());
            args << "--server" << qEnvironmentVariable("PGHOST") << "--database" << dropName << "--login"
                 << qEnvironmentVariable("PGUSER", "postgres") << "--password-stdin";
        }
        // restore() takes connection 0 off the new database before the drop is sent through that
        // same connection.
        auto dropDatabase = qScopeGuard([&] {
            restore();
            if (!dropName.isEmpty())
                db::exec(0, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dropName));
        });
        QProcess setup;
        setup.start(command, args);
        QVERIFY(setup.waitForStarted());
        setup.write("Sw0rdf1sh!\n");
        // Closing the channel ends the input, so a command that reads to the end does not wait for
        // more. The line is sent in SQLite runs too, where no argument asks for it.
        setup.closeWriteChannel();
        QVERIFY(setup.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput() + setup.readAllStandardError());
        QVERIFY2(setup.exitCode() == 0, qPrintable(out));
        QVERIFY(out.contains("Velmoor"));
        // The password went in through standard input and must not be echoed in either output.
        QVERIFY(!out.contains("Sw0rdf1sh"));

        qv::setConfigFolder(dir.path());
        // Set after the drop guard and so run before it. The program looks in the usual folder
        // again by the time restore() removes files.
        auto back = qScopeGuard([] { qv::setConfigFolder(qvtest::tempDir() + "/config"); });
        if (!dropName.isEmpty()) {
            QCOMPARE(qv::DbPassword(), QStringLiteral("Sw0rdf1sh!"));
            QVERIFY(!(QFile::permissions(qv::InstallationFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        }
        qv::ConnectToDatabase();
        QCOMPARE(qv::HospName[0], QStringLiteral("Velmoor"));
        QVERIFY(db::Cnxn(0).isOpen());
        QCOMPARE(db::Cnxn(0).engine(), qvtest::engine());
        QVERIFY(db::tableExists(db::Cnxn(0), "Options"));
        QVERIFY(qv::StatisticsCollectionVisible());
        QVERIFY(m_messages.isEmpty());

        // Wrong use is refused with a word on what to give.
        QProcess wrong;
        wrong.start(command, {"--site", "X"});
        QVERIFY(wrong.waitForFinished(10000));
        // An exit code of 2 marks wrong use, and the error text names an argument that could have
        // been given.
        QCOMPARE(wrong.exitCode(), 2);
        QVERIFY(wrong.readAllStandardError().contains("--sqlite"));
    }

    // The server setup reached, by a socket folder and its port on the command
    // or by libpq's environment, is the one the configuration names: a
    // workstation started without that environment reaches it too.
    void theSetupCommandWritesTheServerItReached_data()
    {
        // Where the port or the host is not on the command, it is put into the command's
        // environment instead. The written configuration must be the same in all three rows.
        QTest::addColumn<bool>("portOnTheCommand");
        QTest::addColumn<bool>("hostOnTheCommand");
        QTest::newRow("folder:port on the command") << true << true;
        QTest::newRow("the folder on the command, the port from PGPORT") << false << true;
        QTest::newRow("folder and port from PGHOST and PGPORT") << false << false;
    }
    void theSetupCommandWritesTheServerItReached()
    {
        QFETCH(bool, portOnTheCommand);
        QFETCH(bool, hostOnTheCommand);
        if (qvtest::engine() != db::Engine::PostgreSQL)
            QSKIP("an SQLite file has no server");
        const QString command = QCoreApplication::applicationDirPath() + "/../src/quorvane-setup";
        if (!QFileInfo::exists(command))
            QSKIP("the setup command is not built");
        const db::SiteConfig here = qvtest::config();
        const QString host = here.host.isEmpty() ? qEnvironmentVariable("PGHOST") : here.host;
        const int port = here.port ? here.port : qEnvironmentVariableIntValue("PGPORT");
        // The rows are about a socket folder together with a port, so a run that reaches its
        // server in another way has nothing to test here.
        if (!host.startsWith('/') || port == 0)
            QSKIP("the test server is reached by a socket folder named in PGHOST and PGPORT");
        QTemporaryDir dir;
        const QString database = QStringLiteral("qvt_port_%1").arg(QCoreApplication::applicationPid());
        QStringList args{"--config-dir", dir.path(), "--site", "Velmoor", "--database", database, "--login",
                         qEnvironmentVariable("PGUSER", "postgres"), "--password-stdin"};
        if (hostOnTheCommand)
            args << "--server" << (portOnTheCommand ? QStringLiteral("%1:%2").arg(host).arg(port) : host);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are taken out first, so that the command sees only what the row means it
        // to see. Left in, they could supply a value that the command failed to take from its
        // arguments.
        env.remove("PGHOST");
        env.remove("PGPORT");
        if (!hostOnTheCommand)
            env.insert("PGHOST", host);
        if (!portOnTheCommand)
            env.insert("PGPORT", QString::number(port));
        auto drop = qScopeGuard([&] {
            restore();
            db::exec(0, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        });
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(command, args);
        QVERIFY(setup.waitForStarted());
        setup.write("Sw0rdf1sh!\n");
        setup.closeWriteChannel();
        QVERIFY(setup.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput() + setup.readAllStandardError());
        QVERIFY2(setup.exitCode() == 0, qPrintable(out));

        qv::setConfigFolder(dir.path());
        auto back = qScopeGuard([] { qv::setConfigFolder(qvtest::tempDir() + "/config"); });
        QString connect, transfusion;
        // The connection text is read from the written files without connecting, so the comparison
        // below is about what setup wrote.
        QCOMPARE(qv::GetcurrentConnectInfo(connect, transfusion, QString()), QStringLiteral("Velmoor"));
        db::SiteConfig written;
        QVERIFY(qv::ParseConnect(connect, written));
        QCOMPARE(written.host, host);
        // With PGPORT at 5477 and only the folder on the command, the configuration must still
        // name port 5477. Otherwise a workstation without that variable would try the default
        // port.
        QCOMPARE(written.port, port);
    }

    // On the server setup makes the schema the owner's and gives the program's
    // login only its rights; an SQLite file shared by a group is made so.
    void theSetupCommandSeparatesOwnerAndLogin()
    {
        const QString command = QCoreApplication::applicationDirPath() + "/../src/quorvane-setup";
        if (!QFileInfo::exists(command))
            QSKIP("the setup command is not built");
        QTemporaryDir dir;
        QStringList args{"--config-dir", dir.path(), "--site", "Velmoor"};
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString database = QStringLiteral("qvt_own_") + tag, login = QStringLiteral("qvt_lab_") + tag;
        const bool server = qvtest::engine() == db::Engine::PostgreSQL;
        // The owner is the run's own user, and the login is a new role named after this process.
        // The two must differ for the check on the schema rights to mean anything.
        if (server)
            args << "--server" << qEnvironmentVariable("PGHOST") << "--database" << database << "--owner"
                 << qEnvironmentVariable("PGUSER", "postgres") << "--login" << login << "--password-stdin" << "--sslmode"
                 << "prefer";
        else
            args << "--sqlite" << dir.path() + "/lab.db" << "--group-shared";
        auto drop = qScopeGuard([&] {
            restore();
            if (server) {
                // The database is dropped before the role. PostgreSQL refuses to drop a role that
                // still holds rights in a database.
                db::exec(0, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
                db::exec(0, QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
            }
        });
        // This mask takes the group's write right from new files, so finding it on the database
        // file shows that setup granted it.
        const mode_t before = ::umask(022);
        QProcess setup;
        setup.start(command, args);
        QVERIFY(setup.waitForStarted());
        setup.write("Sw0rdf1sh!\n");
        setup.closeWriteChannel();
        QVERIFY(setup.waitForFinished(60000));
        ::umask(before);
        const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput() + setup.readAllStandardError());
        QVERIFY2(setup.exitCode() == 0, qPrintable(out));
        if (!server) {
            const QFileDevice::Permissions p = QFile::permissions(dir.path() + "/lab.db");
            QVERIFY(p & QFileDevice::WriteGroup);
            QVERIFY(!(p & (QFileDevice::ReadOther | QFileDevice::WriteOther)));
            // An SQLite file has no logins, so the remaining checks are for a server only.
            return;
        }
        QVERIFY(out.contains(login));
        qv::setConfigFolder(dir.path());
        auto back = qScopeGuard([] { qv::setConfigFolder(qvtest::tempDir() + "/config"); });
        QCOMPARE(qv::DbLogin(), login);
        QCOMPARE(qv::DbSslMode(), QStringLiteral("prefer"));
        qv::ConnectToDatabase();
        QVERIFY(db::Cnxn(0).isOpen());
        QCOMPARE(db::Cnxn(0).config().login, login);
        QCOMPARE(db::Cnxn(0).config().sslMode, QStringLiteral("prefer"));
        QVERIFY(db::tableExists(db::Cnxn(0), "Options"));
        // The program's login can work with the tables but is not their owner, so the start-up
        // must find that it may not change the schema.
        QVERIFY(!qv::MayChangeSchema());
        QVERIFY(m_messages.isEmpty());

        // A mode libpq does not know is refused before anything is made.
        QProcess wrong;
        wrong.start(command, {"--config-dir", dir.path(), "--site", "X", "--database", "qvt_never", "--sslmode", "sometimes"});
        QVERIFY(wrong.waitForFinished(10000));
        QCOMPARE(wrong.exitCode(), 2);
        QVERIFY(wrong.readAllStandardError().contains("sslmode"));
    }

    void setupRefusesUnsafeNames()
    {
        db::SiteConfig target;
        target.engine = db::Engine::PostgreSQL;
        // The quote would end a quoted name, and the rest would run as a statement. The test runs
        // on SQLite too, where there need be no server, so the name has to be refused before a
        // connection is tried.
        target.database = "lab\"; DROP TABLE Options; --";
        QString error;
        QVERIFY(!qv::CreateSiteDatabase(target, &error));
        QVERIFY(error.contains("cannot be a database name"));
        // The closing bracket would end the section header early: [Bad]Name] would be read as a
        // section called Bad.
        QVERIFY(!qv::WriteConfigurationFile(qv::ConfigFile(), {{"Bad]Name", "SQLite", "x.db", {}}}, &error));
        QVERIFY(!QFileInfo::exists(qv::ConfigFile()));
    }

    // ---- one copy per workstation ----

    void aSecondClaimIsRefused()
    {
        const QString lock = qvtest::tempDir() + "/single.lock";
        QVERIFY(qv::ClaimSingleInstance(lock));
        // The claim is refused even to the process that already holds it. It must be released
        // before the same lock can be claimed again.
        QVERIFY(!qv::ClaimSingleInstance(lock));
        qv::ReleaseSingleInstance();
        QVERIFY(qv::ClaimSingleInstance(lock));
        qv::ReleaseSingleInstance();
    }

    void aSecondStartOfTheProgramEndsAtOnce()
    {
        if (qvtest::engine() != db::Engine::SQLite)
            QSKIP("the program runs on its own embedded database: once is enough");
        const QString built = QCoreApplication::applicationDirPath() + "/../src/quorvane";
        if (!QFileInfo::exists(built))
            QSKIP("the program is not built");
        // A copy in a folder of its own: no configuration file beside it, and
        // data, settings and lock in folders of the test's own.
        QTemporaryDir dir;
        // The program is copied because it would otherwise look beside the built one, where a
        // configuration file may lie.
        const QString exe = dir.path() + "/quorvane";
        QVERIFY(QFile::copy(built, exe));
        for (const char* sub : {"data", "config", "home"})
            QVERIFY(QDir(dir.path()).mkpath(sub));
        QVERIFY(QDir(dir.path()).mkpath("run"));
        QFile::setPermissions(dir.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The folders are redirected for both processes alike. They share the runtime folder and
        // so the lock, while the user's real data and settings stay out of reach.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
        env.insert("HOME", dir.path() + "/home");
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted(10000));
        // Set after the temporary folder and so run before the folder is deleted. The program is
        // asked to end and is killed only if it is still there after 5 s.
        auto stopFirst = qScopeGuard([&] {
            first.terminate();
            if (!first.waitForFinished(5000)) {
                first.kill();
                first.waitForFinished(5000);
            }
        });
        // The README's default: the embedded database, made whole on the first start.
        const QString dbFile = dir.path() + "/data/Quorvane/Quorvane/quorvane.db";
        bool ready = false;
        // Looks every 200 ms up to 150 times, about 30 s in all, and stops early if the program
        // has ended.
        for (int i = 0; i < 150 && !ready && first.state() == QProcess::Running; ++i) {
            QThread::msleep(200);
            if (!QFileInfo::exists(dbFile))
                continue;
            db::Connection c;
            db::SiteConfig cfg;
            cfg.path = dbFile;
            // The file appears before its tables do, so being able to open it is not enough. A new
            // connection is used for each attempt and closed again after it.
            ready = c.open(cfg) && db::tableExists(c, "Options") && db::tableExists(c, "ErrorLog");
        }
        QVERIFY2(ready, qPrintable(QString::fromLocal8Bit(first.readAllStandardError())));
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // Ending because another copy runs is not an error, so the second process must leave
        // normally with code 0.
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        // The first copy must still be running, undisturbed by the attempt.
        QCOMPARE(first.state(), QProcess::Running);
    }

    // ---- the splash ----

    void theSplashShowsTheVersionAndClosesOnAKey()
    {
        frmSplash s;
        s.show();
        QCOMPARE(s.findChild<QLabel*>("lblVersion")->text(),
                 QStringLiteral("Version %1.%2.%3").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR).arg(QV_VERSION_PATCH));
        QCOMPARE(s.findChild<QLabel*>("lblProductName")->text(),
                 QStringLiteral("%1.%2.%3").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR).arg(QV_VERSION_PATCH));
        QCOMPARE(s.findChild<QLabel*>("lblPlatform")->text(), QStringLiteral("Windows NT/Citrix/Windows XP"));
        QTest::keyClick(&s, Qt::Key_Space);
        QVERIFY(!s.isVisible());
        // The key has just closed the window, so it is shown again to try the mouse. The click
        // goes to the frame inside it, which covers a click on a child and not on the window
        // itself.
        s.show();
        QTest::mouseClick(s.findChild<QWidget*>("Frame1"), Qt::LeftButton);
        QVERIFY(!s.isVisible());
    }
};

QV_TEST(TestStartUp)
#include "tst_startup.moc"
