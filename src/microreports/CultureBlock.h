#pragma once
// The culture and susceptibility block of the microbiology report: the
// sample's isolates and their reported susceptibilities gathered into an
// isolate table, and the two columns of the block made from it (organisms on
// the left, antibiotics by isolate on the right). Read only: Isolates,
// Organisms, Sensitivities, Antibiotics, ABDefinitions, MicroSiteDetails.
#include "microreports/MicroReport.h"
#include <QList>
#include <QString>
#include <array>

namespace qv {

// One isolate of the table, as its six label rows hold it.
struct IsolateColumn {
    QString OrganismGroup;
    QString OrganismName;
    QString Qualifier;
    QString ShortName;  // Organisms.ShortName, empty when the organism is not listed
    QString ReportName; // Organisms.ReportName, likewise
    QString IsolateNumber;

    bool isEmpty() const;
};

// One antibiotic of the table: its report name (or its name) and the result
// word of each isolate ("Resistant", "Sensitive", "Intermediate" or empty),
// indexed by isolate number 1 to 6 (index 0 unused).
struct AntibioticRow {
    QString Label;
    std::array<QString, 7> Words;
};

// The isolates 1 to 6 of a sample (index 0 unused; the index is the isolate
// number) and its antibiotics: the panel antibiotics by their lowest list
// order, then the forced ones. Only results marked for the report are held.
struct IsolateTable {
    std::array<IsolateColumn, 7> Isolates;
    QList<AntibioticRow> Antibiotics;

    // Isolate k holds an organism cell or a result word.
    bool ColHasValue(int k) const;
    // Isolate k has at least one result word.
    bool IsolateHasAntibiotics(int k) const;
};

// The word of a stored RSI letter: "R", "S", "I" (any case, blanks aside);
// any other value gives an empty word.
QString ResultWord(const QString& rsi);

// The isolate table of a stored number, in three reads. An isolate numbered
// outside 1 to 6 has no column and is left out. Raises on a database failure.
IsolateTable FillG(qint64 stored);

// The block of a site other than blood culture: "CULTURE" for isolates 1 to 4,
// then the susceptibility lines when there is an antibiotic.
void PrepareSensitivitiesOther(const IsolateTable& t, ResultLines& lines);
// "CULTURE" and one line per isolate 1 to 4 with an organism; a text over 46
// characters goes on in a second line indented by two blanks.
void GetPrintLineOrganismsOther(const IsolateTable& t, ResultLines& lines);
// "SUSCEPTIBILITIES" with the numbers of the isolates that have results, then
// one line per antibiotic: the name in 21, one letter per isolate (isolate 1
// centred in 3, isolates 2 to 6 right-aligned in 2).
void GetPrintLineBloodCultureSensitivities(const IsolateTable& t, ResultLines& lines);

} // namespace qv
