#pragma once
// One attribute of every test of a chemistry department, listed and written
// by name: plausible and auto-validation limits by short name, the two split
// views by long name and sample type, print priorities by code and analyser,
// and the biochemistry print order, decimals and units by short name. Beside
// them the three fasting ranges (table fastings).
//
// The department is its table prefix "Bio", "Imm" or "End"; the table name
// comes from that fixed list. Listings leave out retired versions (InUse 0
// with ActiveToDate set) and no write touches them.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

// "BioTestDefinitions", "ImmTestDefinitions" or "EndTestDefinitions"; any
// other prefix raises an error.
QString DeptDefinitionTable(const QString& prefix);

// ---- plausible and auto-validation limits ----

enum class LimitKind { Plausible, AutoVal };

struct LimitRow {
    QString shortName;
    int printPriority = 0;
    QString low;  // the stored number as text; empty when missing
    QString high;
    QVariant lowStored, highStored; // as read: what an answer is written over
};

// perVariant: one row per distinct short name, priority and both limits;
// otherwise one per short name, with the limits of its first row in
// print-priority order.
QList<LimitRow> LoadLimitRows(const QString& prefix, LimitKind kind, bool perVariant);

// A typed limit: empty stores no limit (NULL), a number its value; anything
// else is refused (nullopt).
std::optional<QVariant> LimitValue(const QString& text);
// A stored limit as the lists show it: empty for none.
QString LimitText(const QVariant& stored);

// An answer for one limit of a line of the list: that limit alone, on the
// current rows the line stands for (its short name, with its print priority
// when the list shows each variant, and both limits as listed), each written
// over the values listed; the other variants of the name keep theirs. False
// (nothing written) when the answer is refused. Raises db::ChangedElsewhere
// when no row holds the line's limits any more.
bool SaveLimitEdit(const QString& prefix, LimitKind kind, const LimitRow& shown, bool perVariant, bool high,
                   const QString& answer);

// ---- splits ----

struct SplitRow {
    QString longName;
    QString sampleType; // the code
    QString sampleText; // its list text
    int split = 0;      // 0 none, 1 primary, 2 secondary
};

// Distinct long name, sample type and split, by long name and sample text.
// A split outside 1 and 2 reads 0.
QList<SplitRow> LoadSplitRows(const QString& prefix);
// Moves the test from the split it was shown in (`shown`, as LoadSplitRows
// reads it) to `split`: every current row of the long name and sample type,
// in one transaction. Raises db::ChangedElsewhere, writing nothing, when no
// such row is in the split shown any more (moved at another workstation).
void SaveSplit(const QString& prefix, const QString& longName, const QString& sampleType, int shown, int split);

// ---- fasting ranges ----

struct FastingBoxes {
    QString low, high, text;
};
// Glucose, cholesterol, triglyceride.
using FastingSet = std::array<FastingBoxes, 3>;
inline const std::array<QString, 3> FastingNames = {QStringLiteral("GLU"), QStringLiteral("CHO"),
                                                    QStringLiteral("TRI")};

// "( low - high )".
QString FastingText(const QString& low, const QString& high);
// The one rule by which the screen, the entry screen's ranges and the store
// find a range: a stored name is GLU, CHO or TRI as the database compares it
// (outer blanks dropped, case folded: "cho " is cholesterol). The index of
// the name (glucose 0, cholesterol 1, triglyceride 2), -1 for any other.
int FastingIndex(const QString& storedName);
// Each name's boxes from its row (LoadFastingRows).
FastingSet LoadFastings();
// The stored row of each name (glucose, cholesterol, triglyceride), when there
// is one: by FastingIndex, the first in the order of the names where two
// spellings are stored. Every reader of the ranges takes its row from here.
std::array<std::optional<db::Row>, 3> LoadFastingRows();
// Why the set cannot be stored as shown ("Glucose Low is not a number.", "Glucose
// High is below Low."), or nothing. A limit stored as 0 for a text would flag
// every fasting result high while the box and the printout text show another.
std::optional<QString> FastingRefusal(const FastingSet& set);
// One row per name, its code from the options; an empty limit is stored
// empty. One transaction; a set with a refusal writes nothing and returns it.
std::optional<QString> SaveFastings(const FastingSet& set);
// The edits of the names changed on the screen (row i: glucose, cholesterol,
// triglyceride; an edit with nothing changed is skipped): each only its
// changed columns over the values loaded, with the name's code from the
// options, the row found by its name as stored (outer blanks kept); a name
// stored nowhere when loaded is added while still absent. One transaction;
// raises db::ChangedElsewhere when a row is not as loaded.
void SaveFastingEdits(const std::array<db::RowEdit, 3>& edits);

// ---- print priorities ----

struct PriorityRow {
    QString code, longName, shortName, analyser;
    int printPriority = 0;
};
QList<PriorityRow> LoadPriorityRows(const QString& prefix);
// The message refusing "&Update" to the typed position, or none.
std::optional<QString> PriorityPositionRefusal(const QString& typed, int count);
// Row i (from 0) takes priority i + 1 on every current row of its code and
// analyser (a missing analyser reads empty) that still holds the priority
// listed; a row already at i + 1 is not written. One transaction; raises
// db::ChangedElsewhere when a row's priority changed since it was listed.
void SavePriorities(const QString& prefix, const QList<PriorityRow>& rows);
// The user's order laid over the rows as stored now, after a save refused
// because the order changed elsewhere: the lines the user moved (those off
// the longest run of lines still in their listed order) stay at the places
// they were put; every other line, and a line stored meanwhile, takes its
// stored order around them; a line no longer stored goes. Each line carries
// its priority as stored now, so that the next save writes over it.
QList<PriorityRow> MovesOverStoredOrder(const QList<PriorityRow>& listed, const QList<PriorityRow>& shown,
                                        const QList<PriorityRow>& storedNow);

// ---- biochemistry print order, decimals and units ----

struct PodpuRow {
    QString shortName;
    QString dp;
    QString units;
    // The line as read, for the guarded write: its DP, Units and
    // PrintPriority (null where the row held none).
    QVariant storedDp, storedUnits, storedPriority;
    // Other rows of the name hold another print priority than the line's:
    // a saved order must reach them even where the line keeps its place.
    bool priorityMixed = false;
};
QList<PodpuRow> LoadPodpuRows();
// 0, 1, 2, 3, 4, then 0; any other text gives "0".
QString NextDecimals(const QString& dp);
// The edits of the lines shown against the lines read (`listed`): a line's
// decimals and units where they differ from those read and, once the order
// differs from the one read, print priority i + 1 on line i where it read
// another or where the name's rows hold several. Each edit is keyed by the
// short name.
QList<db::RowEdit> PodpuEdits(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown);
// Writes PodpuEdits onto every current row of each short name (the lowest of
// a name's rows was read and decides), each only while the line shown still
// holds the values read of its changed columns. One transaction; raises
// db::ChangedElsewhere, writing nothing, when a line changed or went
// meanwhile. Nothing changed: no statement.
void SavePodpu(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown);
// After a save refused as changed elsewhere: the lines as stored now with the
// user's decimals and units on top where they changed them; the user's order
// kept where they moved lines (a name stored meanwhile takes its stored
// place), else the stored order. A name no longer stored goes.
QList<PodpuRow> PodpuOverStored(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown,
                                const QList<PodpuRow>& storedNow);

} // namespace qv
