#pragma once
// How much work a department did per test in a period, with its samples and
// tests per sample; how many samples each source panel sent; and where each
// biochemistry test's requests came from. Everything here only reads; a
// failure at the database raises db::SqlError.
#include "statistics/Periods.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace qv::statistics {

// ---- total tests per department

enum class TestTotalsDept { Bio, Imm, Coag, End };

// What tells one department's totals screen from another's.
struct TestTotalsKind {
    TestTotalsDept dept;
    const char* caption;
    // The Analyser values of the analyser buttons after "All" (button 1 first);
    // none for a department without analyser buttons.
    QStringList analysers;
    bool countAtLoad;   // the count runs as the screen opens
    bool totalRow;      // the grid ends with a "Total" row instead of the three totals
};
const TestTotalsKind& TestTotalsKindOf(TestTotalsDept dept);

struct TestTotals {
    QList<QStringList> rows; // name and count of each test with results
    qint64 tests = 0;
    qint64 samples = 0;
};

// The count of one department over the period. `analyser` empty counts every
// analyser; otherwise only the per-test rows follow it, the totals never do.
// Endocrinology's rows follow `endList` (EndTestList), the other departments'
// the codes of their definitions.
TestTotals CountTestTotals(TestTotalsDept dept, const Period& p, const QString& analyser = {},
                           const QStringList& endList = {});

// The short names of the endocrinology tests in use, by print priority (a
// name with two priorities twice).
QStringList EndTestList();

// Tests per sample: ".00" form (.50 for one half), "0" without samples.
QString TestsPerSample(qint64 tests, qint64 samples);

// The grid rows below the heading: one row per test (at least one, empty,
// row); endocrinology then adds an empty row and "Total".
QList<QStringList> TestTotalsRows(TestTotalsDept dept, const TestTotals& t);

// A printed line: each text at its character column (1 the first).
using PrintLine = QList<std::pair<int, QString>>;
// The printout after its title and period lines: the headings, then the grid
// rows (heading row first) two to a line, name and count at 1 and 25 or at 40
// and 65, then an empty line and, when `totals` (tests, samples, tests per
// sample) is given, the three totals lines.
QList<PrintLine> TestTotalsPrintBody(const QList<QStringList>& gridRows, const QStringList& totals);

// ---- source panels

struct PanelCount {
    QString panel;
    qint64 total = 0, coag = 0, bio = 0, haem = 0;
};

// The panels of the type ("W", "C" or "G", the Demographics column Ward,
// Clinician or GP) with the samples their members sent over whole days; a
// sample counts once for every member row naming its source.
QList<PanelCount> CountPanels(const QString& panelType, const Period& p);

// ---- GP, clinician and ward

struct SourceTestCount {
    QString code;
    QString shortName;
    qint64 gp = 0, clinician = 0, ward = 0, opd = 0;
    qint64 total() const { return gp + clinician + ward; }
};

// One row per biochemistry test (code and short name) with results of samples
// run in the period (whole days), in one read.
QList<SourceTestCount> CountGPClinWard(const Period& p);

} // namespace qv::statistics
