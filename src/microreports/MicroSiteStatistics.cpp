#include "microreports/MicroSiteStatistics.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include <QHash>
#include <algorithm>
#include <cmath>

namespace qv {

namespace micrositestatistics {

bool siteOrder(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace micrositestatistics

qint64 MicroStatisticsOffset()
{
    // Raises when the database does not answer: the site statistics would
    // otherwise take the offset for none and show nothing found.
    return qint64(std::llround(OptionSettingOrRaise(QStringLiteral("MICROOFFSET"), QStringLiteral("0")).trimmed().toDouble()));
}

QList<SiteStatisticsRow> MicroSiteStatistics(const QDate& from, const QDate& to)
{
    const qint64 offset = MicroStatisticsOffset();
    if (offset == 0)
        return {};
    // A GP sample is told by its ward "GP"; samples from GPs whose name was
    // not taken count all the same. A ward of blanks only is no ward, and
    // "GP " is the ward GP.
    const auto read = db::rows(0,
        QStringLiteral("SELECT M.Site, SUM(CASE WHEN UPPER(TRIM(D.Ward)) = ? THEN 1 ELSE 0 END) AS GP, "
                       "SUM(CASE WHEN UPPER(TRIM(D.Ward)) = ? THEN 0 ELSE 1 END) AS Wards "
                       "FROM Demographics D JOIN MicroSiteDetails M ON M.SampleID = D.SampleID "
                       "WHERE D.SampleID > ? AND D.RunDate >= ? AND D.RunDate < ? AND COALESCE(TRIM(D.Ward), '') <> '' "
                       "GROUP BY M.Site"),
        {QStringLiteral("GP"), QStringLiteral("GP"), offset, QDateTime(from, QTime(0, 0)),
         QDateTime(to.addDays(1), QTime(0, 0))});
    // A site stored with a trailing blank is the same site: one row, as the
    // site count shows it.
    QList<SiteStatisticsRow> out;
    QHash<QString, qsizetype> at;
    for (const db::Row& r : read) {
        const QString site = r[QStringLiteral("Site")].toString();
        const QString key = db::boundKey(site);
        if (!at.contains(key)) {
            at.insert(key, out.size());
            out << SiteStatisticsRow{site, 0, 0};
        }
        SiteStatisticsRow& row = out[at.value(key)];
        row.GP += r[QStringLiteral("GP")].toLongLong();
        row.Wards += r[QStringLiteral("Wards")].toLongLong();
    }
    std::sort(out.begin(), out.end(), [](const SiteStatisticsRow& a, const SiteStatisticsRow& b) {
        return micrositestatistics::siteOrder(a.Site, b.Site);
    });
    return out;
}

QList<SiteCountRow> MicroSiteCounts(const QDate& from, const QDate& to)
{
    // A site missing from a row counts with the empty site.
    QList<SiteCountRow> out;
    QHash<QString, qsizetype> at;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Site FROM MicroSiteDetails"))) {
        const QString site = r[QStringLiteral("Site")].toString();
        const QString key = db::boundKey(site);
        if (at.contains(key))
            continue;
        at.insert(key, -1);
        out << SiteCountRow{site, 0};
    }
    std::sort(out.begin(), out.end(), [](const SiteCountRow& a, const SiteCountRow& b) {
        return micrositestatistics::siteOrder(a.Site, b.Site);
    });
    for (qsizetype i = 0; i < out.size(); ++i)
        at[db::boundKey(out[i].Site)] = i;
    const auto counts = db::rows(0,
        QStringLiteral("SELECT M.Site, COUNT(*) AS Tot FROM MicroSiteDetails M JOIN Demographics D ON D.SampleID = M.SampleID "
                       "WHERE D.RunDate >= ? AND D.RunDate < ? GROUP BY M.Site"),
        {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))});
    for (const db::Row& r : counts) {
        const auto i = at.value(db::boundKey(r[QStringLiteral("Site")].toString()), -1);
        if (i >= 0)
            out[i].Samples += r[QStringLiteral("Tot")].toLongLong();
    }
    return out;
}

} // namespace qv
