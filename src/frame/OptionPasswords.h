#pragma once
// The password options OPTPASS (the system options and maintenance screens)
// and PRINTALL (the printed-flag screen). Their values are stored hashed, in
// the same form as the users' passwords.
#include <QString>

namespace qv {

// True for the keys that hold a password (any letter case, blanks around ignored).
bool IsPasswordOption(const QString& key);

// What an option screen stores for a value typed for the key: for a password
// key its hashed form (a value already hashed, or an empty one, unchanged);
// for any other key the value itself.
QString StoredOptionValue(const QString& key, const QString& typed);

// The password check of a password option. No row, or an empty value: only an
// empty answer passes. A row that still holds the password in plain text is
// accepted when it equals the typed text without regard to case, and is then
// rewritten in hashed form.
bool CheckOptionPassword(const QString& key, const QString& typed);

} // namespace qv
