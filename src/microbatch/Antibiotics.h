#pragma once
// The antibiotic dictionary: each antibiotic's code (stored with every
// sensitivity result), name (the key the reporting panels hold), display
// order, report and Mystria names, and whether it may be reported for a
// pregnant patient, an out-patient, a child or a patient with penicillin
// allergy (an empty restriction counts as allowed).
#include <QList>
#include <QString>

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

// Every antibiotic in ListOrder (empty values as empty text).
QList<Antibiotic> LoadAntibiotics();
// Writes the dictionary as listed, in one transaction: a row without a name is
// skipped but keeps its place; each name's row is updated or added with
// ListOrder its place (1 for the first); a name listed twice keeps the lower
// row's values. Raises and stores nothing when a statement fails.
void SaveAntibiotics(const QList<Antibiotic>& rows);
// How many stored sensitivity results carry the code (compared without case
// or surrounding blanks): they are read back as names through it.
qint64 SensitivitiesUnderCode(const QString& code);

} // namespace qv
