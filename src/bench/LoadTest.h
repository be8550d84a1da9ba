#pragma once
// The load test: several workstations, each a process of its own with its own
// connection and its own user, enter, amend and validate biochemistry results
// of a small shared set of samples at once for a bounded time, through the
// program's own code. Each writes a journal of what it was told; afterwards the
// database is checked against the journals: every result stored is there
// exactly once (a second result of a code in the repeat table), nothing a
// workstation was told is stored got lost, and every amendment was either
// written over the value its workstation had read or refused as a conflict.
#include "db/Connection.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class QIODevice;

namespace bench::load {

struct Plan {
    int workstations = 4;
    int seconds = 5;
    int samples = 4;          // the samples every workstation works on at one time
    int roundMs = 500;        // after each round all move on to the next samples, whose results are all new
    int maxActions = 100000;  // per workstation (at most 999,999 values each)
    int thinkMs = 10;         // the longest pause between reading a result and writing it back
    quint64 seed = 1;

    // The rounds of the run, and so the sets of samples prepared.
    int rounds() const { return int((qint64(seconds) * 1000 + roundMs - 1) / roundMs) + 1; }
};

// The user of a workstation (counted from 0): name and code.
QString userName(int workstation);
QString userCode(int workstation);

// The samples of the run, round after round.
std::vector<qint64> sampleNumbers(const Plan& plan);

// Fills a database that has the schema and no rows: the example site and its
// tests, one user per workstation, and the samples of every round (patients of
// known age and sex, the biochemistry tests requested).
void prepare(db::Connection& c, const Plan& plan);

// One workstation on the working site (db::Cnxn(0), open): logs on as its user,
// then until the deadline (milliseconds since the epoch) or its action limit
// enters, amends and validates results of the current round's samples, as the
// entry screen does; the rounds are counted from the deadline back, so all
// workstations are on the same samples at the same time. Each outcome goes to
// the journal as a line as soon as it is known. Returns the number of actions.
int runWorkstation(int workstation, const Plan& plan, const std::vector<qint64>& samples, qint64 deadline,
                   QIODevice& journal);

struct Summary {
    int workstations = 0;
    double seconds = 0;
    int failedWorkstations = 0;  // a process that did not end cleanly
    qint64 actions = 0;
    // Entries.
    qint64 entered = 0;          // results a workstation was told are stored
    qint64 enterFailed = 0;      // saves that reported a failure (may or may not be stored)
    qint64 resultRows = 0;       // rows of the shared samples afterwards
    qint64 repeatRows = 0;
    // Amendments.
    qint64 amended = 0;
    qint64 amendedOthers = 0;    // of these, over a value another workstation wrote
    qint64 conflicts = 0;        // refused: the row had changed since it was read
    qint64 amendFailed = 0;      // other failures
    qint64 nothingToAmend = 0;
    // Validations.
    qint64 validated = 0;
    qint64 validateConflicts = 0; // refused: a result shown had changed since
    qint64 validateFailed = 0;
    // What must be 0.
    qint64 lost = 0;             // told stored, not in the database
    qint64 duplicates = 0;       // a value twice, or two result rows of one code
    qint64 overwritten = 0;      // an amendment that succeeded over a stale value, or a refused one written
    qint64 foreign = 0;          // a stored value no workstation entered, or in the wrong place
    qint64 requestsLeft = 0;     // a request still there after its result was stored
    qint64 validWithoutUser = 0; // a valid row without a workstation's user as operator
    QStringList problems;        // the first few, in words
    QMap<QString, qint64> failureReasons; // each failed action's reason (from its journal line), counted
    QStringList errorLog;        // the error log's rows (module, procedure, count, text)

    bool passed() const;
};

// Checks the database against the journals' texts (one per workstation).
Summary verify(db::Connection& c, const std::vector<qint64>& samples, const QStringList& journals);

QString format(const Summary& s);

} // namespace bench::load
