#pragma once
// How many statements and commits the program sends to the database: a
// counter kept while switched on, so the benchmark can show beside each
// operation's time how many round trips it takes. Off, it costs one test of
// a flag per statement; the program never switches it on.
#include <QtGlobal>

namespace db {

struct StatementCount {
    qint64 statements = 0; // every statement sent, BEGIN and COMMIT included
    qint64 commits = 0;    // outermost transactions committed
};

// Switches the counting on or off; the counts run on from where they were.
void countStatements(bool on);
// The counts so far.
StatementCount statementCount();

// Called by the database layer for each statement and each outermost commit.
void noteStatement();
void noteCommit();

} // namespace db
