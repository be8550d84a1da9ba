/*
 * Runs the registered test classes against SQLite, then PostgreSQL, each in a database made for
 * the run, and gives tests their clean starts, extra databases and rival writers. runMain points
 * settings and folders at a temporary directory, then for each wanted engine calls openRun, runAll
 * and closeRun in that order. openRun sets the engine and configuration kept in file-level
 * variables, which the database helpers read, so it must come before them. Connection 0 is the
 * working database and connection 1 the second site. The rival helpers write in the midst of the
 * tested code's work, from another thread or from a statement recorder.
 */
#include "support/TestSupport.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/Passwords.h"
#include "frame/core/Installation.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/core/modErrorHandler.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <chrono>
#include <thread>
#include <cstdio>
#include <optional>

namespace qvtest {

namespace {
db::Engine g_engine = db::Engine::SQLite;
db::SiteConfig g_config;
QTemporaryDir* g_tmp = nullptr;
// Filled by cleanTables at its first use and kept for both engines, as the list comes from the
// schema and not from a database.
QStringList g_tables;
std::vector<std::function<void()>> g_cleaners;
}

std::vector<Registration>& registry()
{
    // Being local to the function, the list is built at the first call, so static initialisers in
    // other files can add to it whatever order they run in.
    static std::vector<Registration> r;
    return r;
}

db::Engine engine() { return g_engine; }
QString engineName() { return db::engineName(g_engine); }
db::Connection& conn() { return db::Cnxn(0); }
db::SiteConfig config() { return g_config; }

bool openSecond(db::Connection& c)
{
    return c.open(g_config);
}

// Runs `meanwhile` while a second connection, on its own thread, keeps open the transaction in
// which `hold` did its work. Returns false without running `meanwhile` when that connection cannot
// open. Exceptions from either side are rethrown here after the join; if both threw, the one from
// `meanwhile` wins.
bool whileAnotherHolds(const std::function<void(db::Connection&)>& hold, const std::function<void()>& meanwhile)
{
    // Each path through the thread must count this down exactly once: never would leave wait()
    // hanging, and twice would take the latch below zero, which is undefined.
    std::latch holding(1);
    bool counted = false; // the other thread's own
    std::atomic<bool> holds{false};
    std::exception_ptr failed; // read only after the join
    std::thread other([&] {
        db::Connection c;
        if (!openSecond(c)) {
            holding.count_down();
            return;
        }
        try {
            db::Transaction tx(c);
            hold(c);
            holds = true;
            counted = true;
            holding.count_down();
            // Keeps the transaction open long enough for `meanwhile` to run into it; a statement
            // that waits for its lock can go on after the commit below.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tx.commit();
        } catch (...) {
            failed = std::current_exception();
            // A throw from `hold` comes before the latch was released, so it is released here; a
            // throw from commit comes after, and must not count again.
            if (!counted)
                holding.count_down();
        }
        c.close();
    });
    holding.wait();
    std::exception_ptr here;
    if (holds) {
        try {
            meanwhile();
        } catch (...) {
            here = std::current_exception();
        }
    }
    // Joined before anything is rethrown: the thread uses this function's locals by reference, and
    // destroying a std::thread that is still joinable ends the program.
    other.join();
    if (here)
        std::rethrow_exception(here);
    if (failed)
        std::rethrow_exception(failed);
    return holds;
}

struct RivalUnderLock::State {
    std::thread thread;
    std::atomic<bool> ready{false};
    QString error;
};

// Returns once the rival has taken the lock and run its statement but not yet committed, so the
// caller's next statements meet an open transaction. The rival commits by itself after holdMs. If
// it fails, the constructor still returns, and finish() tells the error.
RivalUnderLock::RivalUnderLock(const QString& lock, const QString& sql, const QList<QVariant>& params, int holdMs)
    : m_state(std::make_unique<State>())
{
    State* st = m_state.get();
    // Copied here, so the thread never reads the global configuration while the main thread may be
    // changing it.
    const db::SiteConfig sc = g_config;
    st->thread = std::thread([st, sc, lock, sql, params, holdMs] {
        try {
            db::Connection c;
            if (!c.open(sc))
                throw std::runtime_error(c.lastError().toStdString());
            db::Transaction tx(c);
            db::holdUntilCommit(c, lock);
            db::exec(c, sql, params);
            st->ready = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            tx.commit();
        } catch (const std::exception& e) {
            st->error = QString::fromLocal8Bit(e.what());
        }
        // Set again for the failing paths, which skip the line above; without it the constructor
        // would wait for ever.
        st->ready = true;
    });
    while (!st->ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

RivalUnderLock::~RivalUnderLock()
{
    finish();
}

// Waits for the rival to end, then gives its error, empty if it had none. The join must come
// first, as a failing commit writes the error after `ready` is set. A second call, such as the
// destructor's, finds nothing left to join.
QString RivalUnderLock::finish()
{
    if (m_state->thread.joinable())
        m_state->thread.join();
    return m_state->error;
}

// Runs `sql` once, at the first SAVEPOINT statement reported to the recorder. On PostgreSQL it
// goes through a second connection, as another user's write would; on SQLite through the working
// connection itself, since a second one could not write beside an open write transaction. If the
// second connection cannot open, no recorder is set and m_error says why.
KeyTakenMeanwhile::KeyTakenMeanwhile(const QString& sql, const QList<QVariant>& params)
{
    const bool server = engine() != db::Engine::SQLite;
    if (server && !openSecond(m_second)) {
        m_error = m_second.lastError();
        return;
    }
    db::recordStatements([this, sql, params, server](const QString& sent, const QList<QVariant>&) {
        if (m_fired || !sent.startsWith(QLatin1String("SAVEPOINT")))
            return;
        // Set before the write, so that nothing the write sets off can run it a second time.
        m_fired = true;
        // Past the database layer: its recorder is what runs this.
        db::Connection& c = server ? m_second : conn();
        QSqlQuery q(c.database());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(db::bindable(c.dialect(), v));
        m_written = q.exec();
        if (!m_written)
            m_error = q.lastError().text();
    });
}

KeyTakenMeanwhile::~KeyTakenMeanwhile()
{
    // The recorder holds a pointer to this object, so it must be gone before the object is.
    db::recordStatements({});
}

QString tempDir()
{
    return g_tmp ? g_tmp->path() : QDir::tempPath();
}

QString artefactsDir()
{
    QString d = qEnvironmentVariable("QV_TEST_ARTEFACTS");
    if (d.isEmpty())
        d = QDir::currentPath() + QStringLiteral("/artefacts");
    QDir().mkpath(d);
    return d;
}

namespace {

// Empties every table of the connection's database (the run's or the second site's).
void cleanTables(db::Connection& c)
{
    // Prepending turns the schema's order round, so tables declared later are emptied first, and
    // audit copies go to the end. With A (audited) and then B in the schema, the list becomes B,
    // A, AAudit.
    if (g_tables.isEmpty()) {
        for (const auto& t : db::schema::tables()) {
            g_tables.prepend(t.name);
            if (t.audited)
                g_tables.append(t.name + QStringLiteral("Audit"));
        }
    }
    if (c.dialect().isSQLite()) {
        // Audit copies last: deleting a row fills its table's copy.
        for (const QString& t : g_tables)
            db::exec(c, QStringLiteral("DELETE FROM %1").arg(t));
        // SQLite has this table only once an AUTOINCREMENT table was made; emptying it makes
        // numbering start again, so tests can count on the same keys.
        if (db::tableExists(c, QStringLiteral("sqlite_sequence")))
            db::exec(c, QStringLiteral("DELETE FROM sqlite_sequence"));
    } else {
        // Only tables that hold rows: a TRUNCATE of every table costs far more.
        db::exec(c, QStringLiteral("SELECT qv_test_clean()"));
    }
}

// The PostgreSQL function behind cleanTables, made in each test database.
void createCleaner(db::Connection& c)
{
    if (c.dialect().isSQLite())
        return;
    // The replica role switches off ordinary triggers, those that check foreign keys included, so
    // the tables can be emptied in whatever order pg_tables gives them. SET LOCAL ends with the
    // transaction, so later statements have their triggers back.
    db::exec(c, QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION qv_test_clean() RETURNS void LANGUAGE plpgsql AS $$
DECLARE t text; has_rows boolean;
BEGIN
  SET LOCAL session_replication_role = replica; -- no audit copies of the cleaning
  FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = current_schema() LOOP
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I)', t) INTO has_rows;
    IF has_rows THEN EXECUTE format('DELETE FROM %I', t); END IF;
  END LOOP;
END $$)SQL"));
}

// The second site's database of this run: made with every table at its first
// use, dropped when the run ends.
std::optional<db::SiteConfig> g_secondSite;

} // namespace

void clean()
{
    // This is whatever connection 0 has open now: under a WorkingSiteSwap the other database is
    // emptied, not the run's.
    db::Connection& c = conn();
    cleanTables(c);
    qv::UserName.clear();
    qv::UserCode.clear();
    qv::UserMemberOf.clear();
    qv::LogOffDelay = 0;
    qv::LogOffDelaySecs = 0;
    c.setAuditUser(QString());
    qv::Clock::setManual(false);
    QFile::remove(qv::KeptErrorsFile());
    for (const auto& f : g_cleaners)
        f();
}

void alsoOnClean(std::function<void()> forget)
{
    // Kept until the program ends, across both engines: whatever `forget` refers to must live as
    // long. They run in the order added, after the tables are emptied.
    g_cleaners.push_back(std::move(forget));
}

db::SiteConfig createScratch(const QString& name)
{
    db::SiteConfig sc = g_config;
    if (sc.engine == db::Engine::SQLite) {
        sc.path = tempDir() + QStringLiteral("/") + name + QStringLiteral(".db");
        QFile::remove(sc.path);
        return sc;
    }
    // Lower case because PostgreSQL folds unquoted names: for a run database qvt_labtests_4711,
    // the name "Site1" gives qvt_labtests_4711_site1.
    sc.database = g_config.database + QStringLiteral("_") + name.toLower();
    db::Connection admin;
    db::SiteConfig ac = g_config;
    // A database cannot be dropped over a connection to itself, so the work goes through the
    // server's standard postgres database.
    ac.database = QStringLiteral("postgres");
    if (admin.open(ac)) {
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sc.database));
        db::exec(admin, QStringLiteral("CREATE DATABASE %1").arg(sc.database));
    }
    return sc;
}

void dropScratch(const db::SiteConfig& config)
{
    if (config.engine == db::Engine::SQLite) {
        QFile::remove(config.path);
        return;
    }
    db::Connection admin;
    db::SiteConfig ac = config;
    ac.database = QStringLiteral("postgres");
    if (admin.open(ac)) {
        try {
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(config.database));
        } catch (...) {
        }
    }
}

// Connection 0 is shared by everything that uses conn(), so all of it works on `other` until the
// destructor opens the run's database again.
WorkingSiteSwap::WorkingSiteSwap(const db::SiteConfig& other)
{
    db::Cnxn(0).close();
    m_ok = db::Cnxn(0).open(other);
}

WorkingSiteSwap::~WorkingSiteSwap()
{
    db::Cnxn(0).close();
    db::Cnxn(0).open(g_config);
}

SecondSite::SecondSite()
{
    // Saved before anything can fail: an early return still leaves a finished object, whose
    // destructor puts this value back.
    m_oldMaxHospIndex = qv::MaxHospIndex;
    try {
        if (!g_secondSite) {
            const db::SiteConfig sc = createScratch(QStringLiteral("site1"));
            db::Connection c;
            if (!c.open(sc))
                return;
            db::schema::createMissing(c);
            createCleaner(c);
            // Remembered only when the schema is complete, so a failed attempt is made afresh next
            // time. Later objects reuse the database and just empty it.
            g_secondSite = sc;
        }
        if (!db::Cnxn(1).open(*g_secondSite))
            return;
        cleanTables(db::Cnxn(1));
        // Raised to 1 at least and never lowered: 0 becomes 1, 3 stays 3.
        qv::MaxHospIndex = std::max(qv::MaxHospIndex, 1);
        m_ok = true;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "The second site could not be made: %s\n", ex.what());
    }
}

SecondSite::~SecondSite()
{
    db::Cnxn(1).close();
    qv::MaxHospIndex = m_oldMaxHospIndex;
}

db::Connection& SecondSite::conn()
{
    return db::Cnxn(1);
}

namespace {

int runAll(const QStringList& args, const QString& only)
{
    int failures = 0;
    for (const auto& reg : registry()) {
        if (!only.isEmpty() && only != QLatin1String(reg.name))
            continue;
        std::unique_ptr<QObject> obj = reg.make();
        failures += QTest::qExec(obj.get(), args);
    }
    return failures;
}

bool openRun(db::Engine e, QString* adminDbName)
{
    g_engine = e;
    g_config = {};
    g_config.engine = e;
    if (e == db::Engine::SQLite) {
        g_config.path = tempDir() + QStringLiteral("/test.db");
        QFile::remove(g_config.path);
    } else {
        // A throwaway database named after this process.
        const QString name = QStringLiteral("qvt_%1_%2")
                                 .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower())
                                 .arg(QCoreApplication::applicationPid());
        {
            db::Connection admin;
            db::SiteConfig ac;
            ac.engine = e;
            ac.database = QStringLiteral("postgres");
            if (!admin.open(ac)) {
                std::fprintf(stderr, "PostgreSQL: cannot connect: %s\n", qPrintable(admin.lastError()));
                return false;
            }
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            db::exec(admin, QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        // Handed out only once the database exists; after a failed connection the name stays empty
        // and closeRun drops nothing.
        g_config.database = name;
        *adminDbName = name;
    }
    if (!db::Cnxn(0).open(g_config)) {
        std::fprintf(stderr, "%s: cannot open the test database: %s\n", qPrintable(db::engineName(e)),
                     qPrintable(db::Cnxn(0).lastError()));
        return false;
    }
    qv::installErrorLogger();
    try {
        db::schema::createMissing(db::Cnxn(0));
        createCleaner(db::Cnxn(0));
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s: cannot create the schema: %s\n", qPrintable(db::engineName(e)), ex.what());
        return false;
    }
    return true;
}

void closeRun(const QString& pgName)
{
    // Connections close before their databases are dropped. This also runs after a failed openRun.
    db::Cnxn(1).close();
    if (g_secondSite) {
        dropScratch(*g_secondSite);
        // Forgotten, so that the next engine makes a second site of its own instead of opening
        // this one's.
        g_secondSite.reset();
    }
    db::Cnxn(0).close();
    if (!pgName.isEmpty()) {
        db::Connection admin;
        db::SiteConfig ac;
        ac.engine = db::Engine::PostgreSQL;
        ac.database = QStringLiteral("postgres");
        if (admin.open(ac)) {
            try {
                db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName));
            } catch (...) {
            }
        }
    }
}

} // namespace

void logOnTester(const QString& group)
{
    if (qv::UserNameExists(QStringLiteral("Tester")))
        qv::SetUserGroup(QStringLiteral("Tester"), group);
    else
        qv::AddUser(QStringLiteral("Tester"), QStringLiteral("TE"), QStringLiteral("secret"), group, 10,
                    qv::Clock::now().date());
    // clean() empties these, so a test that needs a user logged on calls this after it.
    qv::UserName = QStringLiteral("Tester");
    qv::UserCode = QStringLiteral("TE");
    qv::UserMemberOf = group;
    qv::LogOffDelay = 10;
    qv::LogOffDelaySecs = 600;
}

int runMain(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QTemporaryDir tmp;
    // Points at a local variable, which outlives both runs because closeRun is called before this
    // function returns.
    qvtest::g_tmp = &tmp;
    // Stored passwords made by tests need not resist an attacker.
    qv::setPasswordHashCost(qv::PasswordHashCost::Minimal);
    // No test reads or writes the user's own settings, configuration or data,
    // and no plain message box waits for a person.
    qv::setSettingsFile(tmp.path() + QStringLiteral("/settings/settings.ini"));
    qv::setConfigFolder(tmp.path() + QStringLiteral("/config"));
    qv::setDataFolder(tmp.path() + QStringLiteral("/data"));
    qv::setPlainMessageHook([](const QString&) {});
    // Printouts and exports made without a folder of their own go to the
    // test's temporary folder, not the user's documents.
    if (QDir().mkpath(tmp.path() + QStringLiteral("/xdg"))) {
        QFile dirs(tmp.path() + QStringLiteral("/xdg/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + tmp.path().toUtf8() + "/documents\"\n");
        // On Linux Qt looks up the documents folder in user-dirs.dirs under this directory.
        qputenv("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/xdg")).toUtf8());
    }

    // Our own options: -engine sqlite|postgresql|both, -class Name. The rest goes to QTest.
    QString engines = QStringLiteral("both"), only;
    // QTest takes the first entry for the program's name and skips it.
    QStringList args{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("-engine") && i + 1 < argc)
            engines = QString::fromLocal8Bit(argv[++i]).toLower();
        else if (a == QLatin1String("-class") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else
            args.append(a);
    }

    int failures = 0;
    // The first letter is enough: "-engine PG" is lowered to "pg" and runs PostgreSQL alone.
    const bool wantPg = engines == QLatin1String("both") || engines.startsWith(QLatin1String("p"));
    const bool wantLite = engines == QLatin1String("both") || engines.startsWith(QLatin1String("s"));
    if (wantLite) {
        std::printf("********* Engine: SQLite *********\n");
        QString none;
        if (qvtest::openRun(db::Engine::SQLite, &none))
            failures += qvtest::runAll(args, only);
        else
            ++failures;
        qvtest::closeRun({});
    }
    if (wantPg) {
        // Without this setting the engine is skipped and the run can still pass; QV_REQUIRE_PG=1
        // turns the skip into a failure.
        if (qEnvironmentVariable("QV_TEST_PG") != QLatin1String("1")) {
            std::printf("********* Engine: PostgreSQL: not configured (QV_TEST_PG=1), skipped *********\n");
            if (qEnvironmentVariable("QV_REQUIRE_PG") == QLatin1String("1"))
                ++failures;
        } else {
            std::printf("********* Engine: PostgreSQL *********\n");
            QString name;
            if (qvtest::openRun(db::Engine::PostgreSQL, &name))
                failures += qvtest::runAll(args, only);
            else
                ++failures;
            qvtest::closeRun(name);
        }
    }
    std::printf("********* %s *********\n", failures ? "FAILED" : "PASSED");
    // Not the count itself: Unix keeps the low eight bits of an exit status, so 256 failures would
    // read as 0.
    return failures ? 1 : 0;
}

} // namespace qvtest
