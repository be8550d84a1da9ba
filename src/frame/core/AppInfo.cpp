/*
 * Supplies the program's name and version and the machine's name. The version numbers are fixed
 * when the program is compiled; an override changes only what appVersionText returns, not the
 * dotted form or the single numbers.
 */
#include "frame/core/AppInfo.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace qv {

static QString& versionOverride()
{
    static QString v;
    return v;
}

QString appName()
{
    const QString path = QCoreApplication::applicationFilePath();
    // completeBaseName drops only the last suffix, so "a.b.exe" gives "a.b".
    return path.isEmpty() ? QStringLiteral("quorvane") : QFileInfo(path).completeBaseName();
}

int appVersionMajor() { return QV_VERSION_MAJOR; }
int appVersionMinor() { return QV_VERSION_MINOR; }
int appVersionRevision() { return QV_VERSION_PATCH; }

QString appVersionText()
{
    if (!versionOverride().isEmpty())
        return versionOverride();
    return QStringLiteral("%1-%2-%3").arg(appVersionMajor()).arg(appVersionMinor()).arg(appVersionRevision());
}

QString appVersionDotted()
{
    return QStringLiteral("%1.%2.%3").arg(appVersionMajor()).arg(appVersionMinor()).arg(appVersionRevision());
}

QString machineName()
{
    return QSysInfo::machineHostName();
}

void overrideAppVersion(const QString& versionText)
{
    // An empty text removes the override, since appVersionText uses it only when it is not empty.
    versionOverride() = versionText;
}

} // namespace qv
