#pragma once
// A transaction on one connection that rolls back unless committed. Nested
// transactions become savepoints of the outer one.
//
//   db::Transaction tx;            // the working site
//   db::exec(0, "DELETE ...", {id});
//   db::exec(0, "INSERT ...", {...});
//   tx.commit();
#include "db/Connection.h"
#include "db/Sql.h"
#include <functional>

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& c = Cnxn(0), Loc loc = Loc::current());
    explicit Transaction(int site, Loc loc = Loc::current()) : Transaction(Cnxn(site), loc) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit(Loc loc = Loc::current());
    void rollback();
    Connection& connection() { return m_conn; }

private:
    Connection& m_conn;
    int m_level;
    bool m_done = false;
};

// Inside a transaction on c: waits while another connection's transaction holds
// the lock of that name (failing after the lock wait, as a locked row does), then
// holds it until this transaction ends. For work that must run one workstation
// at a time though it may find no row to lock yet: taking the next number,
// adding the first row of a key. Raises when no transaction is open, where the
// lock would be let go at once.
void holdUntilCommit(Connection& c, const QString& name, Loc loc = Loc::current());

// Runs `write`, which adds a row under a unique key after a read found the key
// free, in a savepoint of the caller's transaction (a transaction of its own
// when none is open): true when written; false, with nothing of it kept and the
// caller's transaction still usable, when another workstation stored the key
// between the read and the write (db::UniqueViolation). The caller then reads
// again and tells the user what is stored, in the program's words rather than
// the server's. Any other failure raises.
bool writeUnlessTaken(Connection& c, const std::function<void()>& write, Loc loc = Loc::current());

} // namespace db
