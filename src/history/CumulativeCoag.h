#pragma once
// The coagulation history without its screen: the patient's samples with
// coagulation results, the tests met (a code with its units) and their rows,
// each result flagged at the patient's age at its own sample.
#include "history/Cumulative.h"
#include <QStringList>

namespace qv::history {

// Codes shown without a range and never coloured.
bool coagRangeExempt(const QString& code);

// The newest `limit` (0: all) samples with coagulation results whose run date
// lies from `from` to the whole `to` day, newest sample date first.
QList<CumulativeSample> coagSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit);

// Adds to `tests` ("code units") the tests of the samples not met yet, in the
// order met (samples newest first, within a sample by print priority): the
// definitions of the site's hospital, never code "4"; with option EXP the
// result's units must be the definition's.
void addCoagTests(QStringList& tests, const QList<CumulativeSample>& samples, int site);

// The row of a test for an age: name, units as shown, range (none for an
// exempt code); empty texts when no definition holds the age.
struct CoagTestRow {
    QString code, units;
    QString name, unitsShown, range;
    int dp = 1;
};
CoagTestRow coagTestRow(const QString& entry, int ageDays, int site);

// The flag of a result ("X", "H", "L" or "") against the code's definition
// (its units preferred) at an age, for the sex on the site. A result behind
// "<" or ">" is compared without the sign and never as implausible; a plain 0
// is never flagged.
QString coagFlag(const QString& sex, const QString& code, const QString& units, const QString& result, int ageDays,
                 int site);

// Fills grid.rows (one per test entry) for grid.samples: the result at the
// test's decimals; unvalidated ones as "NV" (Secretarys, or option CUMSHOW)
// or followed by " (NV)"; each sample's result flagged at that sample's age.
// The rows' ranges are those at the newest sample's age.
void fillCoagResults(CumulativeGrid& grid, const CumulativeKey& p, const QStringList& tests, bool nvOnly,
                     const std::function<void(int, int)>& progress = {});

} // namespace qv::history
