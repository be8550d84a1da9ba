/*
 * Times the two sides of an operation, project and bare, on the same inputs and turns the results
 * into a text table. measure first runs an uncounted-in-time warm-up that compares what both sides
 * fetched and counts statements and commits, then switches counting off and takes the timed runs.
 * statsOf reduces those times to a median and a 95th percentile, from which the ratio is formed.
 * Measurement::verdict holds the result against the target, and formatTable prints one row per
 * measurement with the notes below. The statement counters are shared with the code being
 * measured, so they are read as differences.
 */
#include "bench/Harness.h"
#include "bench/Bare.h"
#include "db/StatementCount.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace bench {

namespace {

// The processor time of every thread of the process so far, in milliseconds.
double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Hands the item count back through items and returns milliseconds. Processor time adds up all
// threads of this process and leaves out time spent waiting, for example on a server in another
// process; the steady clock includes that waiting and cannot jump when the system time is set.
double timeMs(const std::function<int(int)>& fn, int input, int& items, bool processor)
{
    if (processor) {
        const double start = processorMs();
        items = fn(input);
        return processorMs() - start;
    }
    const auto start = std::chrono::steady_clock::now();
    items = fn(input);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

QString ms(double v) { return QString::number(v, 'f', v < 10 ? 2 : 1); }

// A count per run: whole when it is, else to one place.
QString perRun(double v)
{
    // A negative value means nothing was counted, and gives an empty cell rather than a zero.
    if (v < 0)
        return QString();
    return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 1);
}

QString pad(const QString& s, int width, bool right = false)
{
    return right ? s.rightJustified(width) : s.leftJustified(width);
}

} // namespace

// Takes its own copy because it sorts. An even count averages the two middle times, so 1, 2, 4 and
// 9 give a median of 3. No times leave the count at 0.
Stats statsOf(std::vector<double> v)
{
    Stats s;
    s.count = int(v.size());
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // Nearest rank: the smallest time that at least 95 in 100 runs do not exceed.
    const size_t rank = size_t(std::ceil(0.95 * double(n)));
    // Ranks start at 1 and indexes at 0. Ten runs give 9.5, rounded up to rank 10, the slowest
    // time; thirty give 28.5, so rank 29, the second slowest.
    s.p95 = v[std::max<size_t>(rank, 1) - 1];
    return s;
}

QString Target::text() const
{
    // A limit of zero or less counts as not set and is left out. A median of 5 with one commit
    // reads "median < 5 ms, one commit".
    QStringList parts;
    if (median > 0)
        parts << QStringLiteral("median < %1 ms").arg(median);
    if (p95 > 0)
        parts << QStringLiteral("p95 < %1 ms").arg(p95);
    if (ratio > 0)
        parts << QStringLiteral("ratio < %1").arg(ratio);
    if (commits > 0)
        parts << (commits == 1 ? QStringLiteral("one commit") : QStringLiteral("%1 commits").arg(commits));
    return parts.join(QStringLiteral(", "));
}

// Empty when the project side did not run or no limit is set. Times and ratio must be strictly
// below their limits, while commits may equal theirs. A ratio limit without a bare run, or a
// commit limit without a commit count, is not met.
QString Measurement::verdict() const
{
    if (!projectRun || (target.median <= 0 && target.p95 <= 0 && target.ratio <= 0 && target.commits <= 0))
        return {};
    bool ok = true;
    if (target.median > 0 && project.median >= target.median)
        ok = false;
    if (target.p95 > 0 && project.p95 >= target.p95)
        ok = false;
    if (target.ratio > 0 && (!bareRun || ratio >= target.ratio))
        ok = false;
    if (target.commits > 0 && (commits < 0 || commits > target.commits))
        ok = false;
    return ok ? QStringLiteral("met") : QStringLiteral("NOT MET");
}

Measurement measure(const Operation& op, const QString& engine, const Settings& settings)
{
    Settings s = settings;
    // An operation with its own run count can only lower the settings: with runs at 3, a warm-up
    // of 10 and 50 repetitions become 1 and 3.
    if (op.runs > 0) {
        s.warmup = std::min(s.warmup, 1);
        s.repetitions = std::min(s.repetitions, op.runs);
    }
    Measurement m;
    m.operation = op.name;
    m.engine = engine;
    m.target = op.target;
    m.pending = op.pending;
    m.note = op.note;
    // Must come before the loops, which take the run number modulo the number of inputs. The early
    // return also skips finish.
    if (op.inputs <= 0)
        return m;
    const bool withProject = bool(op.project), withBare = bool(op.bare);

    // Warm-up: fills the caches, checks that both sides fetch the same and
    // counts the statements each side sends. It takes every input the timed runs
    // will, so that no timed run is an input's first: whichever side went first
    // on an input would pay for reading its pages, and with an odd number of runs
    // the program's median would be such a first run more often than the bare's.
    if (op.runs <= 0)
        s.warmup = std::max(s.warmup, std::min(op.inputs, s.repetitions));
    db::countStatements(true);
    const db::StatementCount before = db::statementCount();
    const qint64 bareBefore = bareStatements();
    qint64 programStatements = 0;
    // With 20 inputs, 50 repetitions and a warm-up set to 5, the warm-up has been raised to 20 and
    // visits inputs 0 to 19 once each.
    for (int k = 0; k < s.warmup; ++k) {
        const int i = k % op.inputs;
        // Read around the project call alone, so that nothing the bare side does can enter the
        // project's statement count.
        const qint64 atStart = db::statementCount().statements;
        const int a = withProject ? op.project(i) : -1;
        programStatements += db::statementCount().statements - atStart;
        const int b = withBare ? op.bare(i) : -1;
        // Keeps the first five differences at most, and compares only when both sides exist, since
        // -1 stands for an absent one.
        if (withProject && withBare && a != b && m.mismatches.size() < 5)
            m.mismatches << QStringLiteral("input %1: %2 against %3").arg(i).arg(a).arg(b);
    }
    db::countStatements(false);
    // Averages per warm-up run; without a warm-up there is nothing to divide by and the counts
    // keep their initial values.
    if (s.warmup > 0) {
        if (withProject) {
            m.statements = double(programStatements) / s.warmup;
            m.commits = double(db::statementCount().commits - before.commits) / s.warmup;
        }
        if (withBare)
            m.bareStatements = double(bareStatements() - bareBefore) / s.warmup;
    }

    // The two sides in turn, the first of the pair alternating, on the same input.
    std::vector<double> project, bare;
    for (int k = 0; k < s.repetitions; ++k) {
        const int i = k % op.inputs;
        int items = 0;
        if (k % 2 == 0) {
            if (withProject)
                project.push_back(timeMs(op.project, i, items, s.processorTime));
            if (withBare)
                bare.push_back(timeMs(op.bare, i, items, s.processorTime));
        } else {
            if (withBare)
                bare.push_back(timeMs(op.bare, i, items, s.processorTime));
            if (withProject)
                project.push_back(timeMs(op.project, i, items, s.processorTime));
        }
    }
    // Called once, after the last timed run, so its cost is in none of the times.
    if (op.finish)
        op.finish();
    m.projectRun = withProject && !project.empty();
    m.bareRun = withBare && !bare.empty();
    m.project = statsOf(project);
    m.bare = statsOf(bare);
    // Medians of 3 ms and 2 ms give 1.5. A bare median of zero, possible with a coarse clock,
    // would otherwise be a division by zero.
    if (m.projectRun && m.bareRun && m.bare.median > 0)
        m.ratio = m.project.median / m.bare.median;
    return m;
}

QString formatTable(const std::vector<Measurement>& rows)
{
    const QStringList head{QStringLiteral("Operation"), QStringLiteral("Engine"), QStringLiteral("Median ms"),
                           QStringLiteral("P95 ms"), QStringLiteral("Bare median"), QStringLiteral("Bare P95"),
                           QStringLiteral("Ratio"), QStringLiteral("Stmts"), QStringLiteral("Bare stmts"),
                           QStringLiteral("Commits"), QStringLiteral("Target"), QStringLiteral("")};
    std::vector<QStringList> cells;
    // Each row must get exactly as many cells as the heading, in the same order, because the
    // widths below are found by heading index. That is why a side that did not run still adds two
    // cells.
    for (const Measurement& m : rows) {
        QStringList c;
        c << m.operation << m.engine;
        if (m.projectRun)
            c << ms(m.project.median) << ms(m.project.p95);
        else
            c << QStringLiteral("pending") << QString();
        if (m.bareRun)
            c << ms(m.bare.median) << ms(m.bare.p95);
        else
            c << QStringLiteral("pending") << QString();
        c << (m.projectRun && m.bareRun ? QString::number(m.ratio, 'f', 2) : QString());
        c << perRun(m.statements) << perRun(m.bareStatements) << perRun(m.commits);
        c << m.target.text() << m.verdict();
        cells.push_back(c);
    }
    std::vector<int> width(head.size());
    for (int i = 0; i < head.size(); ++i) {
        width[i] = int(head[i].size());
        for (const QStringList& c : cells)
            width[i] = std::max(width[i], int(c[i].size()));
    }
    // Columns 2 to 9 hold the figures and are set to the right. Trimming drops the padding after
    // the last filled column.
    auto line = [&](const QStringList& c) -> QString {
        QStringList out;
        for (int i = 0; i < c.size(); ++i)
            out << pad(c[i], width[i], i >= 2 && i <= 9);
        return out.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    };
    QString text = line(head);
    QStringList rule;
    for (int w : width)
        rule << QString(w, QLatin1Char('-'));
    text += rule.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    for (const QStringList& c : cells)
        text += line(c);

    // An operation measured on several engines would repeat its pending text and note, so each is
    // listed once. Mismatches name the engine and are all kept.
    QStringList notes;
    for (const Measurement& m : rows) {
        if (!m.pending.isEmpty() && !notes.contains(m.operation + QStringLiteral(": ") + m.pending))
            notes << m.operation + QStringLiteral(": ") + m.pending;
        if (!m.note.isEmpty() && !notes.contains(m.operation + QStringLiteral(": ") + m.note))
            notes << m.operation + QStringLiteral(": ") + m.note;
        for (const QString& x : m.mismatches)
            notes << QStringLiteral("%1 (%2): the two sides fetched different counts, %3").arg(m.operation, m.engine, x);
    }
    if (!notes.isEmpty())
        text += QLatin1Char('\n') + notes.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

} // namespace bench
