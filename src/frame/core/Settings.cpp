/*
 * Loads the INI file anew at each call and keeps only the override path in memory, so a value
 * changed by another process is seen at the next read. Writes change the loaded copy and save it
 * back.
 */
#include "frame/core/Settings.h"
#include "frame/core/IniFile.h"
#include "frame/core/modErrorHandler.h"
#include <QStandardPaths>

namespace qv {

namespace {
QString& overridePath()
{
    static QString p;
    return p;
}
} // namespace

QString SettingsFile()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

void setSettingsFile(const QString& path)
{
    overridePath() = path;
}

QString GetSetting(const QString& section, const QString& key, const QString& def)
{
    IniFile ini;
    ini.load(SettingsFile());
    return ini.value(section, key, def);
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    IniFile ini;
    ini.load(SettingsFile());
    ini.setValue(section, key, value);
    QString error;
    if (!ini.save(SettingsFile(), &error))
        LogError(QStringLiteral("Settings"), QStringLiteral("SaveSetting"), 0, error);
}

void DeleteSetting(const QString& section, const QString& key)
{
    IniFile ini;
    // A store that does not load has nothing to remove, and returning here also leaves its file
    // unwritten.
    if (!ini.load(SettingsFile()))
        return;
    if (key.isEmpty())
        ini.removeSection(section);
    else
        ini.removeKey(section, key);
    QString error;
    if (!ini.save(SettingsFile(), &error))
        LogError(QStringLiteral("Settings"), QStringLiteral("DeleteSetting"), 0, error);
}

} // namespace qv
