#pragma once
// The haematology history without its screen: the patient's samples with a
// haematology row, and the 23 parameter rows read from one wide HaemResults
// row per sample, flagged by the haematology flag rule at each sample's date.
#include "history/Cumulative.h"

namespace qv::history {

struct HaemParameter {
    const char* label;
    const char* column;   // read from HaemResults (the validated view's Retic differs)
    const char* analyte;  // flagged under this name; nullptr: not flagged
    const char* amended;  // the column checked for an amendment
    bool large;           // WBC, Hgb, Plt: label 10 pt, values 12 pt
};
// The rows in grid order.
const QList<HaemParameter>& HaemParameters();

// The newest `limit` (0: all) samples with a haematology row whose run date
// lies from `from` to the whole `to` day, newest sample date first; the run
// time is the earliest of the sample's haematology rows.
QList<CumulativeSample> haemSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit);

// Whether the group sees unvalidated haematology (option CUMSHOW off and the
// group neither Secretarys nor LookUp).
bool seesUnvalidatedHaem(const QString& group, bool cumShow);

// The flag letter as a grid flag: "X" implausible, "H", "L".
CumulativeFlag haemFlag(const QString& letter);

// Fills grid.rows (one per parameter) and grid.notValidated for the samples
// in grid.samples. A sample hidden from the user shows "Not" and "Valid" in
// its first two rows. A run time missing from the heading comes from the row.
void fillHaemResults(CumulativeGrid& grid, const CumulativeKey& p, bool fullView,
                     const std::function<void(int, int)>& progress = {});

} // namespace qv::history
