#include "db/StatementCount.h"
#include <atomic>
#include <mutex>

namespace db {

// A read beside the caller's (db::Beside) sends its statements from a thread of
// its own, so the counts and the recorder are shared with care.
namespace statementcount {
std::atomic<bool> counting = false;
std::atomic<qint64> statements = 0;
std::atomic<qint64> commits = 0;
std::atomic<bool> recording = false;
std::mutex recorderLock;
StatementRecorder recorder;
} // namespace statementcount

void countStatements(bool on) { statementcount::counting = on; }

StatementCount statementCount() { return {statementcount::statements, statementcount::commits}; }

void recordStatements(StatementRecorder r)
{
    const std::lock_guard lock(statementcount::recorderLock);
    statementcount::recording = bool(r);
    statementcount::recorder = std::move(r);
}

void noteStatement(const QString& sql, const QList<QVariant>& params)
{
    if (statementcount::counting)
        ++statementcount::statements;
    if (statementcount::recording) {
        const std::lock_guard lock(statementcount::recorderLock);
        if (statementcount::recorder)
            statementcount::recorder(sql, params);
    }
}

void noteCommit()
{
    if (statementcount::counting)
        ++statementcount::commits;
}

} // namespace db
