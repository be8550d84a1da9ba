#pragma once
// The antibiotic dictionary: each antibiotic's code (stored with every
// sensitivity result), name (the key the reporting panels hold), display
// order, report and Mystria names, and whether it may be reported for a
// pregnant patient, an out-patient, a child or a patient with penicillin
// allergy (an empty restriction counts as allowed).
#include "microbatch/ListedRows.h"
#include <QList>
#include <QString>
#include <stdexcept>

namespace qv {

struct Antibiotic {
    QString Code;
    QString AntibioticName;
    bool AllowIfPregnant = true;
    bool AllowIfOutPatient = true;
    bool AllowIfChild = true;
    bool AllowIfPenAll = true;
    QString ReportName;
    QString MystriaName;
    bool operator==(const Antibiotic&) const = default;
};

// Every antibiotic in ListOrder (empty values as empty text). With `loaded`,
// each row as read too, keyed by its name as stored (AntibioticsLoadedKey).
QList<Antibiotic> LoadAntibiotics(EditRows* loaded = nullptr);
QString AntibioticsLoadedKey(const Antibiotic& a);

// The dictionary's grid: code, name, the four restrictions ("1" allowed, "0"
// excluded), report name, Mystria name.
QStringList AntibioticCells(const Antibiotic& a);

// What a save of the grid writes: each stored antibiotic only in the columns
// changed since it was loaded (code, restrictions, report and Mystria names),
// over the loaded values; ListOrder (the row's place, 1 for the first, a row
// without a name counted) only when the loaded rows stand in another order,
// and then only on rows whose number changes; each antibiotic added, inserted
// while no stored one has its name, below the stored ones unless the order
// changed. A row without a name is not written. One edit per listed row.
QList<db::RowEdit> AntibioticEdits(const EditRows& loaded, const QList<ListedRow>& rows);
// After a save refused because another workstation changed the dictionary
// meanwhile: the grid's rows (cells as AntibioticCells, each origin the key it
// was loaded under) over the antibiotics as stored now (`stored`, read with
// LoadAntibiotics into the EditRows that becomes the loaded rows), by the
// rules of RetakeRows; an antibiotic is known again by its name.
QList<ListedRow> RetakeAntibiotics(const EditRows& loaded, const QList<ListedRow>& rows,
                                   const QList<Antibiotic>& stored);
// Whether the loaded antibiotics stand in another order than loaded.
bool AntibioticsReordered(const EditRows& loaded, const QList<ListedRow>& rows);
// A save refused because a code it writes is held by another stored
// antibiotic (stored at another workstation meanwhile): results are stored
// under the code and read back as one antibiotic.
struct AntibioticCodeTaken : std::runtime_error {
    AntibioticCodeTaken(const QString& code, const QString& by);
    QString code, by;
    // "Code <code> is already used by <by>. Nothing was saved; your entries
    // are still on the screen."
    QString text() const;
};
// Writes the edits of AntibioticEdits in one transaction, one save of the
// dictionary at a time: raises AntibioticCodeTaken, writing nothing, when a
// code an edit writes (trimmed, any case) is stored for another antibiotic;
// db::ChangedElsewhere as SaveListedEdits.
void SaveAntibioticEdits(const QList<db::RowEdit>& edits);

// How many stored sensitivity results carry the code (compared without case
// or surrounding blanks): they are read back as names through it.
qint64 SensitivitiesUnderCode(const QString& code);

} // namespace qv
