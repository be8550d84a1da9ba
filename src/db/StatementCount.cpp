#include "db/StatementCount.h"

namespace db {

namespace statementcount {
bool counting = false;
StatementCount counts;
} // namespace statementcount

void countStatements(bool on) { statementcount::counting = on; }

StatementCount statementCount() { return statementcount::counts; }

void noteStatement()
{
    if (statementcount::counting)
        ++statementcount::counts.statements;
}

void noteCommit()
{
    if (statementcount::counting)
        ++statementcount::counts.commits;
}

} // namespace db
