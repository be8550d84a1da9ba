#pragma once
// The Update of the system option list and of the user's own option list:
// each changed line written only over the value the screen showed when it
// read the row.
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

// Writes the lines to the user's own rows of their keys as UpdateUserOptions
// does (OptionEdits.h), each only while the user's row of its key still shows
// its value at load: a row deleted or changed meanwhile (the same user at
// another workstation, or the option editor) raises db::ChangedElsewhere
// naming the key, and nothing is written. One transaction.
void UpdateShownUserOptions(const QString& userName, const QList<ShownOptionLine>& changed);

// Sets the user's rows of the keys as SetUserOption does, adding those
// missing, each over the value the screen showed (`atLoad`, the stored text):
// a row changed meanwhile elsewhere keeps its value when the screen did not
// change it (or changed it to the same), and raises db::ChangedElsewhere
// naming the key when the screen changed it to another value; nothing is
// written then. One transaction.
void SetShownUserOptions(const QString& userName, const QList<ShownOptionLine>& lines);

// Saves the keys as SaveOptionSetting does (basOptions.h), each over the value
// the screen read with GetOptionSetting and `defaultValue` (`atLoad`): a key
// whose value reads otherwise now keeps it when `value` is still `atLoad` (not
// changed here) or is that value, and raises db::ChangedElsewhere naming the
// key when the screen changed it to another; nothing is written then. One
// transaction.
void SaveShownOptionSettings(const QList<ShownOptionLine>& lines, const QString& defaultValue);
// Saves one key a user chose (SaveOptionSetting) over the value the screen
// read (`atLoad`, GetOptionSetting with `defaultValue`, compared trimmed): a
// key set at another workstation meanwhile to another value than `value`
// raises db::ChangedElsewhere naming the key, and nothing is written. A key
// without a row is added. The screen then takes the value stored now as read,
// keeping the choice on show, so that a second save writes it knowingly.
void SaveShownOptionSetting(const QString& key, const QString& value, const QString& atLoad,
                            const QString& defaultValue = QString());

} // namespace qv
