#pragma once
// The culture save of a microbiology sample: its isolates as the screen shows
// them, each with the rows of its antibiotic grid, and the validation of the
// sample's sensitivities, written together in one transaction or not at all.
// The culture tab of the sample screen (isolates 1 to 4) and the
// blood-culture screen (isolates 1 to 6) both save through it.
#include "micro/Isolates.h"
#include "micro/ReportingRules.h"
#include <QList>
#include <QMap>
#include <QString>

namespace qv::micro {

// What the save does to the validation of the sample's sensitivities.
enum class CultureValidation {
    Keep,     // a plain save: the validation stays as stored
    Validate, // every sensitivity of the sample valid, the user its authoriser
    Withdraw, // every sensitivity of the sample not valid, without authoriser
};

struct CultureIsolate {
    IsolateEntry entry;      // an empty group deletes the stored isolate and its sensitivities
    AbRows rows;             // stored only while the group is set
    bool keepStored = false; // the group was emptied but the user refused to delete the isolate
};

struct CultureGrid {
    qint64 sample = 0;                  // the stored number
    QMap<int, CultureIsolate> isolates; // by isolate number
    // The blood-culture screen shows no qualifier, so a stored one stays; and
    // a later save of a sensitivity records its user again.
    bool bloodCulture = false;
    // The site whose panels the grids show ("Blood Culture" on the blood-culture
    // screen): the save gives it its own copy of the "Generic" panel of each
    // group it stores where it has none.
    QString panelSite;
};

// Stores the grid with the user in one transaction, the "Generic" panels of
// its groups copied to the panel site where it has none. A plain save of the
// culture tab then renames an oxacillin-resistant Staphylococcus aureus of
// its isolates to the MRSA name, and answers the isolates renamed (the
// blood-culture screen renames when it loads).
QList<int> SaveCulture(const CultureGrid& grid, CultureValidation choice, const QString& user);

// What a culture shows (groups, organisms, qualifiers, report marks and
// every grid row's entries), as a screen compares it with its state at load.
QString CultureState(const CultureGrid& grid);

} // namespace qv::micro
