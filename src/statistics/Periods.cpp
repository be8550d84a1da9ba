/*
 * Builds, checks and splits periods by date arithmetic, with today's date passed in by the caller.
 */
#include "statistics/Periods.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"

namespace qv::statistics {

Period PresetPeriod(int index, const QDate& today)
{
    QString to;
    // Returns the From text and fills in the To text; an empty From means there is no such preset.
    const QString from = BetweenDates(index, to, today);
    if (from.isEmpty())
        return {};
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    return {QDate::fromString(from, pattern), QDate::fromString(to, pattern)};
}

QString PeriodRefusal(const Period& p, const QDate& today)
{
    if (p.to < p.from)
        return QStringLiteral("Wrong date selection. From date cannot be greater than To date");
    const QDate latest = today.addYears(1);
    if (p.to > latest)
        return QStringLiteral("Wrong date selection. To date cannot be later than ") +
               Format(latest, QStringLiteral("dd/mm/yyyy"));
    return {};
}

QList<Period> MonthChunks(const Period& p)
{
    QList<Period> out;
    if (!p.from.isValid() || !p.to.isValid() || p.to < p.from)
        return out;
    QDate start = p.from;
    while (start <= p.to) {
        // From 20 January to 10 March gives 20 to 31 January, all of February, and 1 to 10 March.
        // Restarting on the day after the month's end leaves no gap or overlap.
        const QDate monthEnd(start.year(), start.month(), start.daysInMonth());
        const QDate end = monthEnd < p.to ? monthEnd : p.to;
        out.append({start, end});
        start = monthEnd.addDays(1);
    }
    return out;
}

} // namespace qv::statistics
