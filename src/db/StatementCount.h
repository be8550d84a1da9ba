#pragma once
// How many statements and commits the program sends to the database: a
// counter kept while switched on, so the benchmark can show beside each
// operation's time how many round trips it takes. Off, it costs one test of
// a flag per statement; the program never switches it on.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

struct StatementCount {
    qint64 statements = 0; // every statement sent, BEGIN and COMMIT included
    qint64 commits = 0;    // outermost transactions committed
};

// Switches the counting on or off; the counts run on from where they were.
void countStatements(bool on);
// The counts so far.
StatementCount statementCount();

// While set, told the text and values of each statement the layer sends (the
// benchmark replays a screen's reads on the bare driver); an empty one stops it.
using StatementRecorder = std::function<void(const QString& sql, const QList<QVariant>& params)>;
void recordStatements(StatementRecorder recorder);

// Called by the database layer for each statement and each outermost commit.
void noteStatement(const QString& sql, const QList<QVariant>& params);
void noteCommit();

} // namespace db
