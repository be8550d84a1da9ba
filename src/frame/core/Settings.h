#pragma once
// The per-user settings store: small values kept between runs by section and
// key ("StartUp" / "LastUsed", "Cnxn" / "Active"), in one INI file in the
// user's configuration folder. Section and key names compare without regard to
// case. Nothing here raises: a store that cannot be read reads as empty, and a
// failed write is logged.
#include <QString>

namespace qv {

// The value, or def when it is not set.
QString GetSetting(const QString& section, const QString& key, const QString& def = {});
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Removes one key, or the whole section when key is empty.
void DeleteSetting(const QString& section, const QString& key = {});

// The store's file (by default "settings.ini" in the user's configuration folder).
QString SettingsFile();
// Points the store at another file (tests); an empty path restores the default.
void setSettingsFile(const QString& path);

} // namespace qv
