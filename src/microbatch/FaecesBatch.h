#pragma once
// The faeces result batches: rota and adeno virus, C. difficile toxin,
// H. pylori, the three occult bloods and ova and parasites, each a section of
// one or more Faeces result columns with its request flags and its letter in
// PrintValidLog. Results are coloured values ("text|fore|back"); an emptied
// result is stored as an empty text, so the sample stays unresulted.
#include "frame/core/Colours.h"
#include "microbatch/BatchKit.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

struct FaecesSection {
    QString letter;      // PrintValidLog.Department
    QString section;     // the section name UpdatePrintValidLog takes
    QStringList columns; // the request flags and result columns, of the same names
};

// "A" rota and adeno, "G" C. difficile toxin, "Y" H. pylori, "F" occult
// blood, "O" ova and parasites.
const FaecesSection& FaecesSectionOf(const QString& letter);

struct FaecesBatchRow {
    qint64 sampleId = 0;
    QList<ColouredCell> results; // one per column, trimmed texts
    QList<QVariant> stored;      // one per column, as read (null where no Faeces row)
    bool hasRow = false;         // a Faeces row was stored when read
    bool validated = false;
};

// Unresulted: requests of the window with a flag of the section, not
// validated, without any of its results. Unvalidated: results of the
// window's requests not validated. Both by number.
QList<FaecesBatchRow> LoadFaecesBatch(const FaecesSection& s, const BatchWindow& window, BatchSelection selection);

// The rows of the samples given as stored now, whatever the list they were
// on (a refused save shows the other workstation's values under the typing).
QList<FaecesBatchRow> ReadFaecesRows(const FaecesSection& s, const QList<qint64>& samples);

struct FaecesBatchEdit {
    qint64 sampleId = 0;
    QList<QPair<QString, ColouredCell>> results; // the columns to write
    QList<QVariant> loaded;                      // each one's value as read
    bool hasRow = true;                          // the Faeces row was there when read
    std::optional<bool> validation;              // the Valid cell was changed
    // Every column of the section as read (column, value): a tick validates
    // only while the section still holds what was listed.
    QList<QPair<QString, QVariant>> listed;
};

// The stored form: empty for a blank text, else text, fore and back colour
// (0 for a colour the cell never took).
QString StoredFaecesResult(const ColouredCell& cell);

// The edits of each section given, all in one transaction: results go to the
// Faeces row with UserName, each only over the value read (a row absent when
// read is added only while still absent: one stored since holding results of
// the section refuses the save naming them, one holding none is written as
// stored now), unless the sample is validated in
// the section by now; a changed Valid cell sets or clears the section (its
// printed mark cleared). Answers the samples whose results were kept as
// validated. A result changed at another workstation meanwhile raises
// db::ChangedElsewhere, as does a tick that would validate a section no
// longer holding the values listed; any failure writes nothing.
struct FaecesSectionEdits {
    FaecesSection section;
    QList<FaecesBatchEdit> edits;
};
QList<qint64> SaveFaecesBatch(const QList<FaecesSectionEdits>& sections, const QString& user, const QDateTime& now);

} // namespace qv
