#pragma once
// Test support: every test class runs once on SQLite (a temporary file) and
// once on PostgreSQL (a throwaway database on the server named by libpq's
// PGHOST/PGPORT/PGUSER when QV_TEST_PG=1).
//
//   class TestThing : public QObject {
//       Q_OBJECT
//   private slots:
//       void init() { qvtest::clean(); }
//       void someCase();
//   };
//   QV_TEST(TestThing)
#include "db/Connection.h"
#include <QList>
#include <QObject>
#include <QVariant>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qvtest {

// The engine of the current run.
db::Engine engine();
QString engineName();
// The working connection of the current run (db::Cnxn(0)).
db::Connection& conn();
// The site configuration of the current run's database.
db::SiteConfig config();
// Opens another connection to the current run's database (a second workstation).
bool openSecond(db::Connection& c);
// Another workstation's transaction on a second connection and thread: `hold`
// runs in it, then `meanwhile` runs here while that transaction stays open a
// moment longer before it commits. False when no second connection opened
// (`meanwhile` then does not run); what either side throws is thrown here.
bool whileAnotherHolds(const std::function<void(db::Connection&)>& hold, const std::function<void()>& meanwhile);
// Empties every table, forgets the logged-on user and the error rows kept on
// the workstation (and, in tests with screens, the queued box answers, the
// record of boxes shown and the beeps), and puts the clock back to real time.
void clean();
// Something more for clean() to forget, for support that only some tests link.
void alsoOnClean(std::function<void()> forget);
// A new empty database beside the current run's (a file on SQLite, a database on
// the same server on PostgreSQL), for tests that build a database of their own.
db::SiteConfig createScratch(const QString& name);
void dropScratch(const db::SiteConfig& config);
// Points the working connection (Cnxn(0)) at another database until destroyed,
// then back at the run's database.
class WorkingSiteSwap {
public:
    explicit WorkingSiteSwap(const db::SiteConfig& other);
    ~WorkingSiteSwap();
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};
// A second site: Cnxn(1) open on a database of the current run's engine with
// every table, emptied for each use, and MaxHospIndex at least 1, until
// destroyed (then Cnxn(1) is closed and MaxHospIndex as it was). The database
// is made at the first use and dropped when the run ends.
//
//   qvtest::SecondSite site1;
//   QVERIFY(site1.ok());
//   db::exec(1, "INSERT INTO Observations ...", {...});
class SecondSite {
public:
    SecondSite();
    ~SecondSite();
    SecondSite(const SecondSite&) = delete;
    SecondSite& operator=(const SecondSite&) = delete;
    bool ok() const { return m_ok; }
    static constexpr int index = 1;
    db::Connection& conn();

private:
    bool m_ok = false;
    int m_oldMaxHospIndex = 0;
};
// Another workstation stores a row (`sql` with `params`) between this one's
// check and its write, while it lives: just before this workstation's first
// savepoint, which is where a store's guarded write begins
// (db::writeUnlessTaken). On the server a second connection writes it and
// commits at once, so the write meets another workstation's row; SQLite admits
// one writer at a time, so the race cannot happen there and the row is written
// inside this workstation's transaction: the key is taken though the check saw
// it free all the same.
class KeyTakenMeanwhile {
public:
    KeyTakenMeanwhile(const QString& sql, const QList<QVariant>& params);
    ~KeyTakenMeanwhile();
    KeyTakenMeanwhile(const KeyTakenMeanwhile&) = delete;
    KeyTakenMeanwhile& operator=(const KeyTakenMeanwhile&) = delete;
    // Whether the row was written, and the error when it could not be.
    bool written() const { return m_written; }
    QString error() const { return m_error; }

private:
    db::Connection m_second;
    bool m_fired = false;
    bool m_written = false;
    QString m_error;
};
// Another workstation in the middle of a write under a named lock
// (db::holdUntilCommit): by the end of the constructor a second connection, on
// a thread of its own, has taken the lock and run `sql` with `params`; it
// commits `holdMs` later. A write of the program's started meanwhile that takes
// the same lock waits for it, as it would for another workstation, and then
// finds its row.
class RivalUnderLock {
public:
    RivalUnderLock(const QString& lock, const QString& sql, const QList<QVariant>& params, int holdMs = 500);
    ~RivalUnderLock();
    RivalUnderLock(const RivalUnderLock&) = delete;
    RivalUnderLock& operator=(const RivalUnderLock&) = delete;
    // Waits for the rival's commit; its error, empty when it committed.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
// The user "Tester" (code "TE", password "secret") of that group, created
// when missing, is logged on with a ten-minute log-off delay.
void logOnTester(const QString& group = QStringLiteral("Users"));
// Where tests leave screenshots and files worth keeping.
QString artefactsDir();
// A fresh temporary folder for this test process.
QString tempDir();

using Factory = std::function<std::unique_ptr<QObject>()>;
struct Registration {
    const char* name;
    Factory make;
};
std::vector<Registration>& registry();
// Runs the registered test classes on the engines the arguments ask for; the
// caller's main() makes the application object first.
int runMain(int argc, char** argv);

template <class T>
struct Registrar {
    explicit Registrar(const char* name)
    {
        registry().push_back({name, [] { return std::unique_ptr<QObject>(new T); }});
    }
};

} // namespace qvtest

#define QV_TEST(Class) static qvtest::Registrar<Class> qv_registrar_##Class(#Class);
