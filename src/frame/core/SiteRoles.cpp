/*
 * Answers which site plays a role and which hospital an entity code means, asking the installation
 * settings first and the built-in names after.
 */
#include "frame/core/SiteRoles.h"
#include "frame/core/Globals.h"
#include "frame/core/Installation.h"

namespace qv {

QString SiteNameForRole(const QString& role)
{
    const QString s = InstallationSetting(QStringLiteral("Site") + role).trimmed();
    return s.isEmpty() ? role : s;
}

bool SiteIs(const QString& role)
{
    const QString site = HospName[0].trimmed().toUpper();
    // A blank working site plays no role, whatever the settings hold.
    return !site.isEmpty() && site == SiteNameForRole(role).toUpper();
}

QString HospitalForEntity(const QString& entity)
{
    const QString code = entity.trimmed();
    if (code.isEmpty())
        return {};
    // The setting overrides the table below, even for "01"; the table ignores case, so "qmos"
    // gives Brenlow.
    const QString set = InstallationSetting(QStringLiteral("Entity") + code).trimmed();
    if (!set.isEmpty())
        return set;
    const QString upper = code.toUpper();
    if (upper == QLatin1String("01"))
        return QStringLiteral("Dranwick");
    if (upper == QLatin1String("02"))
        return QStringLiteral("Velmore");
    if (upper == QLatin1String("03") || upper == QLatin1String("QMOS"))
        return QStringLiteral("Brenlow");
    return {};
}

} // namespace qv
