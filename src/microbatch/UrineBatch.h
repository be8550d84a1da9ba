#pragma once
// The urine microscopy batch: the urine samples of a window of days listed
// for entry in one grid, and the save of the rows the user changed.
//
// Results live in Urine (WCC and RCC as coloured values "text|fore|back",
// Crystals, Casts and Misc0 to Misc2 as plain text; an empty result is an
// empty text), the take-out mark in UrineRequests.DoNotDisplayInBatchEntry,
// and validation in section U of PrintValidLog. The grid's own state (the
// entry cell, the Display tick) is never stored.
#include "frame/core/Colours.h"
#include "microbatch/BatchKit.h"
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace qv {

struct UrineMicroscopy {
    ColouredCell wcc, rcc;
    QString crystals, casts;
    std::array<QString, 3> misc;
};
// True when both would be stored alike (a result without colours stands as
// one in the grid's own colours).
bool SameUrineResults(const UrineMicroscopy& a, const UrineMicroscopy& b);

// One listed sample: its stored number, its results as read (trimmed, a null
// as empty) and whether section U was validated when it was listed.
struct UrineBatchRow {
    qint64 sampleId = 0;
    UrineMicroscopy results;
    bool validated = false;
    bool hasRow = false;    // a Urine row was stored when listed
    QList<QVariant> stored; // the seven result columns exactly as read (UrineResultColumns)
};

// The seven result columns of Urine, in the order the rows hold them.
const QStringList& UrineResultColumns();

// Unresulted: the requests of the window without any of the seven results.
// Unvalidated: the requests of the window with at least one result and
// section U not validated. Both by number; the take-out mark is not tested.
QList<UrineBatchRow> LoadUrineBatch(const BatchWindow& window, BatchSelection selection);
// The rows of the samples given as stored now, whatever the list they were on
// (a refused save shows the other workstation's values under the typing).
QList<UrineBatchRow> ReadUrineRows(const QList<qint64>& samples);

// A row's results after a refused save: each cell typed here (its stored
// form no longer the one listed) as shown, every other cell as stored now.
UrineMicroscopy UrineRetaken(const UrineMicroscopy& shown, const UrineMicroscopy& listed,
                             const UrineMicroscopy& now);

// What the user changed on one row; a row the user left alone is not saved.
struct UrineBatchEdit {
    qint64 sampleId = 0;
    UrineBatchRow listed;                   // the row as listed (its results as read, its validation)
    std::optional<UrineMicroscopy> results; // all seven results, as shown
    bool takeOut = false;                   // the Display cell was crossed
    bool validate = false;                  // the Valid cell was ticked on a row not validated when listed
};

// The refusal of results changed on a sample whose section U was validated
// when it was listed: "Sample N was validated when the list was read: ...".
// Empty when there is none. (A validation given since the list was read is
// the save's own refusal.)
QString UrineBatchRefusal(const QList<UrineBatchEdit>& edits);
// The stored form of a coloured result: the text, its fore and back colour
// (0 for a colour the cell never took) joined by bars; empty for a blank text.
QString StoredUrineColoured(const ColouredCell& cell);

// Writes the edits in one transaction (results with UserName, the take-out
// mark, validation by the user now with the printed mark cleared): raises and
// writes nothing when a statement fails. Only the result columns that differ
// from the row as listed are written, each over its value as read (a Urine
// row absent when listed is added only while still absent: one stored
// meanwhile with results refuses the save naming them, one stored without
// any is written as read now); results on a row whose section is validated
// (when listed, or at another workstation since) are refused whole (a
// db::ChangedElsewhere whose lock is taken), and a row ticked valid is
// validated only while its results are still those listed.
void SaveUrineBatch(const QList<UrineBatchEdit>& edits, const QString& user, const QDateTime& now);

} // namespace qv
