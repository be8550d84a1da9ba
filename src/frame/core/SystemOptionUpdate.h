#pragma once
// The Update of the system option list: each changed line written only over
// the value the screen showed when it read the row.
#include <QList>
#include <QString>

namespace qv {

struct ShownOptionLine {
    QString key;    // upper-cased and trimmed
    QString value;  // as OptionDisplayValue shows it
    QString atLoad; // what the screen showed when it read the row
};

// Writes the lines as UpdateSystemOptions does (OptionEdits.h), each only
// while a system row of its key still shows its value at load: a row deleted
// or changed at another workstation meanwhile raises db::ChangedElsewhere
// naming the key, and nothing of the update is written. One transaction.
void UpdateShownSystemOptions(const QList<ShownOptionLine>& changed);

} // namespace qv
