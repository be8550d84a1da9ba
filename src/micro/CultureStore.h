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
#include <optional>

namespace qv::micro {

// What the save does to the validation of the sample's sensitivities.
enum class CultureValidation {
    Keep,     // a plain save: the validation stays as stored
    Validate, // every sensitivity the grids show valid, the user its authoriser
    Withdraw, // every sensitivity of the sample not valid, without authoriser
};

struct CultureIsolate {
    IsolateEntry entry;      // an empty group deletes the stored isolate and its sensitivities
    AbRows rows;             // stored only while the group is set
    bool keepStored = false; // the group was emptied but the user refused to delete the isolate
    // The group was changed and the user agreed to give up the old group's
    // results the new grid does not show (UnshownResults): they are deleted.
    bool dropUnshown = false;
    // The isolate's row as the screen read it (none: not stored then), and
    // its sensitivity rows as read, by antibiotic code (db::boundKey).
    std::optional<LoadedValues> loaded;
    QHash<QString, LoadedValues> loadedRows;
};

struct CultureGrid {
    qint64 sample = 0;                  // the stored number
    QMap<int, CultureIsolate> isolates; // by isolate number
    // The blood-culture screen shows no qualifier, so a stored one stays; and
    // a sensitivity a later save changes records its user again.
    bool bloodCulture = false;
    // The site whose panels the grids show ("Blood Culture" on the blood-culture
    // screen): the save gives it its own copy of the "Generic" panel of each
    // group it stores where it has none.
    QString panelSite;
    // The isolates carry their rows as the screen read them; otherwise the
    // save reads the rows stored now and writes over those.
    bool asRead = false;
};

// Stores the grid with the user in one transaction, the "Generic" panels of
// its groups copied to the panel site where it has none. Only what the user
// changed is written, each column over the value read: an isolate's changed
// columns (its user with them), each grid row's changed columns (one
// statement per changed row), a new isolate or row only while still absent,
// an emptied isolate deleted (with its sensitivities) only while it holds
// what was read. A row changed or deleted at another workstation meanwhile
// raises db::ChangedElsewhere and nothing is stored. A plain save of the
// culture tab then renames an oxacillin-resistant Staphylococcus aureus of
// its isolates to the MRSA name, and answers the isolates renamed (the
// blood-culture screen renames when it loads). `written` (when given)
// receives the grid with its rows as now stored, as the next save's rows read.
QList<int> SaveCulture(const CultureGrid& grid, CultureValidation choice, const QString& user,
                       CultureGrid* written = nullptr);

// What a culture shows (groups, organisms, qualifiers, report marks and
// every grid row's entries), as a screen compares it with its state at load.
QString CultureState(const CultureGrid& grid);

} // namespace qv::micro
