#include "statistics/Periods.h"
#include "frame/core/basDates.h"

namespace qv::statistics {

Period PresetPeriod(int index, const QDate& today)
{
    QString to;
    const QString from = BetweenDates(index, to, today);
    if (from.isEmpty())
        return {};
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    return {QDate::fromString(from, pattern), QDate::fromString(to, pattern)};
}

QList<Period> MonthChunks(const Period& p)
{
    QList<Period> out;
    if (!p.from.isValid() || !p.to.isValid() || p.to < p.from)
        return out;
    QDate start = p.from;
    while (start <= p.to) {
        const QDate monthEnd(start.year(), start.month(), start.daysInMonth());
        const QDate end = monthEnd < p.to ? monthEnd : p.to;
        out.append({start, end});
        start = monthEnd.addDays(1);
    }
    return out;
}

} // namespace qv::statistics
