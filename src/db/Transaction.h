#pragma once
// A transaction on one connection that rolls back unless committed. Nested
// transactions become savepoints of the outer one, unless opened to join it.
//
//   db::Transaction tx;            // the working site
//   db::exec(0, "DELETE ...", {id});
//   db::exec(0, "INSERT ...", {...});
//   tx.commit();
#include "db/Connection.h"
#include "db/Sql.h"
#include <functional>

namespace db {

// How a transaction opened inside another one stands to it.
enum class Nesting {
    // A savepoint: when it fails it alone is given up and the outer one may
    // still commit the rest.
    Savepoint,
    // A part of the outer one, with no statement of its own (SQLite copies
    // every page a savepoint changes aside, and each savepoint is two more
    // round trips on the server). Ended without its commit, it leaves the
    // outer one unable to commit: nothing of either is stored. Alone it is a
    // transaction as any other.
    Join,
};

class Transaction {
public:
    explicit Transaction(Connection& c = Cnxn(0), Loc loc = Loc::current());
    explicit Transaction(int site, Loc loc = Loc::current()) : Transaction(Cnxn(site), loc) {}
    Transaction(Connection& c, Nesting nesting, Loc loc = Loc::current());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit(Loc loc = Loc::current());
    void rollback();
    Connection& connection() { return m_conn; }

private:
    Connection& m_conn;
    int m_level;
    bool m_joined = false;
    bool m_done = false;
};

// Inside a transaction on c: waits while another connection's transaction holds
// the lock of that name (failing after the lock wait, as a locked row does), then
// holds it until this transaction ends. For work that must run one workstation
// at a time though it may find no row to lock yet: taking the next number,
// adding the first row of a key. Raises when no transaction is open, where the
// lock would be let go at once.
void holdUntilCommit(Connection& c, const QString& name, Loc loc = Loc::current());

// While it lives, inside a transaction on c: the statements sent reuse one plan
// for any values instead of being planned for the values of each run. For
// statements that find their rows by sample numbers and codes alone, whose best
// plan is the same whatever the numbers, and whose joins take the server longer
// to plan than to run (the range freeze's); never around a read of a period,
// whose plan depends on its length. Does nothing outside a transaction or on
// SQLite; the transaction's end ends it too.
//
//   db::PlansReused reused(c);
//   db::exec(c, "WITH ... INSERT ...", values);
//   reused.end();
class PlansReused {
public:
    explicit PlansReused(Connection& c, Loc loc = Loc::current());
    // Back to a plan per run; raises as any statement does.
    void end(Loc loc = Loc::current());
    // Without end() (a failure on its way): back to a plan per run, quietly,
    // since the rollback that follows drops the setting anyway.
    ~PlansReused();
    PlansReused(const PlansReused&) = delete;
    PlansReused& operator=(const PlansReused&) = delete;

private:
    Connection& m_conn;
    int m_depth = 0;
    bool m_on = false;
};

// Runs `write`, which adds a row under a unique key after a read found the key
// free, in a savepoint of the caller's transaction (a transaction of its own
// when none is open): true when written; false, with nothing of it kept and the
// caller's transaction still usable, when another workstation stored the key
// between the read and the write (db::UniqueViolation). The caller then reads
// again and tells the user what is stored, in the program's words rather than
// the server's. Any other failure raises.
bool writeUnlessTaken(Connection& c, const std::function<void()>& write, Loc loc = Loc::current());

} // namespace db
