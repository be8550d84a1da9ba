#pragma once
// The manual differential count of a blood film, without widgets: the tally
// of fifteen cell types counted by key, the laboratory's default keys and
// names (DifferentialTitles), and the sample's stored count (Differentials).
#include <QString>
#include <array>
#include <optional>

namespace qv {

constexpr int DiffRows = 15;

struct DiffRow {
    QString key;   // one character, upper case
    QString cell;  // the cell type's name
    QString count; // cells counted (the percentage once 100 are counted)
    QString absolute; // count x WBC / 100, "0.0"
};
using DiffTable = std::array<DiffRow, DiffRows>;

// The names rows 0 to 5 start with.
DiffTable DefaultDiffTable();

// The tally: a key press counts a cell of the first row with that key.
struct DiffCounter {
    DiffTable rows = DefaultDiffTable();
    qint64 total = 0; // cells counted so far (recomputed after a counted key)

    enum class Press { Counted, Ignored, Full };
    // Full: the rows already hold 100 cells or more (beep, nothing changes). Otherwise the
    // key counts on the first row whose key it is (upper-cased), with the
    // absolute count from the white cell count, and the total is worked out
    // again; reachedHundred tells whether that made 100 (beep). A row whose
    // count is a word is not counted on (Ignored).
    Press press(const QString& key, const QString& wbc);
    bool reachedHundred = false;
    void clearCounts();
    // The counts added up, to the nearest whole number.
    qint64 sum() const;
};

// The laboratory's keys (K0..K14) and names of rows 5 to 14 (C5..C14): the
// table with the counts emptied.
DiffTable LoadDifferentialTitles(DiffTable t = DefaultDiffTable());

struct DifferentialCount {
    DiffTable rows;
    bool print = false;
    QString operatorCode;
};
// The sample's stored count (counts of 0 shown empty); nullopt without one.
std::optional<DifferentialCount> LoadDifferential(qint64 sample, const DiffTable& titles);

// The total the save checks: the counts' leading numbers added up, whole.
qint64 DifferentialTotal(const DiffTable& t);
// The absolute count of a count: count x WBC / 100, "0.0"; empty for a
// count or a white cell count that is no number. Counted by key or
// typed by hand, the absolute is this.
QString DiffAbsolute(const QString& count, const QString& wbc);
// Why the counts cannot be stored: "abc is not a number." for the first named
// row whose count is no number; "" when every count can be.
QString DiffCountRefusal(const DiffTable& t);
// Stores the count (a row without a name as NULLs, an empty count as NULL,
// never as 0), each absolute worked out from its count and the white count,
// and with saveTitles the keys and names as the laboratory's defaults, in one
// transaction; the sample's earlier count is replaced. Raises on a failure
// and on a count that is no number (nothing stored).
void SaveDifferential(qint64 sample, const DiffTable& t, const QString& wbc, bool print, bool saveTitles,
                      const QString& user);

} // namespace qv
