#include "db/Transaction.h"
#include "db/StatementCount.h"
#include <QSqlQuery>

namespace db {

Transaction::Transaction(Connection& c, Loc loc) : Transaction(c, Nesting::Savepoint, loc) {}

Transaction::Transaction(Connection& c, Nesting nesting, Loc loc)
    : m_conn(c), m_level(c.transactionDepth()), m_joined(m_level > 0 && nesting == Nesting::Join)
{
    if (m_level == 0) {
        exec(c, c.dialect().isSQLite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {}, loc);
        c.transactionSpoilt() = 0;
    }
    else if (!m_joined)
        exec(c, QStringLiteral("SAVEPOINT qv_sp%1").arg(m_level), {}, loc);
    ++c.transactionDepth();
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

void Transaction::commit(Loc loc)
{
    if (m_done)
        return;
    if (m_level == 0) {
        // A joined part that failed was caught and the rest went on: what is
        // left is not the whole of the work, so none of it is stored.
        if (m_conn.transactionSpoilt() > 0) {
            rollback();
            throw qv::Error(QStringLiteral("A part of the transaction failed; nothing of it was stored"),
                            int(loc.line()));
        }
        // Statements into an embedded file removed meanwhile succeed on the
        // handle still open and would be lost with it: nothing is reported
        // saved that exists nowhere.
        if (m_conn.fileGone()) {
            rollback();
            throw SqlError(m_conn.fileGoneText(), QStringLiteral("COMMIT"), int(loc.line()));
        }
        exec(m_conn, QStringLiteral("COMMIT"), {}, loc);
        noteCommit();
    }
    else if (!m_joined)
        exec(m_conn, QStringLiteral("RELEASE SAVEPOINT qv_sp%1").arg(m_level), {}, loc);
    m_done = true;
    m_conn.transactionDepth() = m_level;
    m_conn.transactionEnded();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    m_conn.transactionDepth() = m_level;
    if (m_joined) {
        if (m_conn.transactionSpoilt() == 0)
            m_conn.transactionSpoilt() = m_level;
        return;
    }
    if (m_conn.transactionSpoilt() > m_level)
        m_conn.transactionSpoilt() = 0;
    if (!m_conn.isOpen())
        return;
    QSqlQuery q(m_conn.database());
    if (m_level == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_sp%1").arg(m_level));
        q.exec(QStringLiteral("RELEASE SAVEPOINT qv_sp%1").arg(m_level));
    }
    q.finish();
    m_conn.transactionEnded();
}

void holdUntilCommit(Connection& c, const QString& name, Loc loc)
{
    if (c.transactionDepth() == 0)
        throw qv::Error(QStringLiteral("The lock \"%1\" is taken outside a transaction").arg(name), int(loc.line()));
    const QString sql = c.dialect().holdUntilCommit();
    if (!sql.isEmpty())
        scalar(c, sql, {Dialect::lockNumber(name)}, loc);
}

PlansReused::PlansReused(Connection& c, Loc loc) : m_conn(c), m_depth(c.transactionDepth())
{
    const QString sql = c.dialect().plansReused(true);
    if (sql.isEmpty() || m_depth == 0)
        return;
    exec(c, sql, {}, loc);
    m_on = true;
}

namespace transaction {
// Whether the setting still stands: a transaction (or the savepoint it was
// made in) ended since took it with it.
bool standing(Connection& c, int depth)
{
    return c.isOpen() && c.transactionDepth() >= depth;
}
} // namespace transaction

void PlansReused::end(Loc loc)
{
    if (!m_on)
        return;
    m_on = false;
    if (transaction::standing(m_conn, m_depth))
        exec(m_conn, m_conn.dialect().plansReused(false), {}, loc);
}

PlansReused::~PlansReused()
{
    if (!m_on || !transaction::standing(m_conn, m_depth))
        return;
    // A transaction spoilt by a failed statement refuses this too: no loss.
    QSqlQuery q(m_conn.database());
    q.exec(m_conn.dialect().plansReused(false));
    q.finish();
}

bool writeUnlessTaken(Connection& c, const std::function<void()>& write, Loc loc)
{
    Transaction step(c, loc);
    try {
        write();
    } catch (const UniqueViolation&) {
        // On the server the refused statement spoilt the transaction: only its
        // savepoint is given up, and the caller may go on reading.
        step.rollback();
        return false;
    }
    step.commit(loc);
    return true;
}

} // namespace db
