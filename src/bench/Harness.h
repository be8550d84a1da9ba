#pragma once
// A small benchmark harness: each operation of the main road runs through the
// project's own code and, beside it, as the bare SQL statements that fetch the
// same data. The two run in turn on the same inputs, so the ratio of their
// medians holds on a noisy machine.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace bench {

struct Stats {
    int count = 0;
    double median = 0; // milliseconds
    double p95 = 0;
};

// Median and 95th percentile (nearest rank) of a list of times in milliseconds.
Stats statsOf(std::vector<double> ms);

// What an operation must meet; 0 = no limit.
struct Target {
    double median = 0;
    double p95 = 0;
    double ratio = 0;
    int commits = 0; // at most this many commits a run
    QString text() const;
};

// One operation. `project` and `bare` run input i (0 <= i < inputs) and return the
// number of items they fetched (rows, results); the harness checks in the warm-up
// that both fetch as many. An empty `project` is a slot for code still being
// written: `pending` says which.
struct Operation {
    QString name;
    std::function<int(int)> project;
    std::function<int(int)> bare;
    int inputs = 0;
    Target target;
    QString pending;
    QString note; // shown under the table (what the project side runs for now)
    std::function<void()> finish; // after the last run: removes what the runs wrote
    int runs = 0; // at most this many timed runs after one warm-up (a year's statistic); 0: as set
};

struct Settings {
    int warmup = 20;
    int repetitions = 200;
    // Each run timed by the processor time this process spent on it, on every
    // thread, rather than by the clock: a measure of the program's own work that
    // other programs on a busy machine leave alone (the server's work on
    // PostgreSQL is not in it).
    bool processorTime = false;
};

struct Measurement {
    QString operation, engine;
    Stats project, bare;
    bool projectRun = false, bareRun = false;
    double ratio = 0; // project median / bare median
    Target target;
    QString pending, note;
    QStringList mismatches; // inputs where the two sides fetched different counts
    // Per run, over the warm-up: the statements each side sent and the program's
    // commits (-1 when the side did not run).
    double statements = -1, bareStatements = -1, commits = -1;
    // "met", "NOT MET", or empty when nothing was measured against the target.
    QString verdict() const;
};

Measurement measure(const Operation& op, const QString& engine, const Settings& s);

// The table: operation, engine, median, 95th percentile, bare SQL median and 95th
// percentile, ratio, the statements of each side and the program's commits per
// run, target and verdict; notes below it.
QString formatTable(const std::vector<Measurement>& rows);

} // namespace bench
