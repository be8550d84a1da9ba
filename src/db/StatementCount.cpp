#include "db/StatementCount.h"

namespace db {

namespace statementcount {
bool counting = false;
StatementCount counts;
StatementRecorder recorder;
} // namespace statementcount

void countStatements(bool on) { statementcount::counting = on; }

StatementCount statementCount() { return statementcount::counts; }

void recordStatements(StatementRecorder r) { statementcount::recorder = std::move(r); }

void noteStatement(const QString& sql, const QList<QVariant>& params)
{
    if (statementcount::counting)
        ++statementcount::counts.statements;
    if (statementcount::recorder)
        statementcount::recorder(sql, params);
}

void noteCommit()
{
    if (statementcount::counting)
        ++statementcount::counts.commits;
}

} // namespace db
