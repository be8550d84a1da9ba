#pragma once
// The statistics screens' periods: a From and a To day, both counted whole,
// set by hand or by the presets the screens offer, and cut into calendar
// months so that a long count reads one month at a time.
#include <QDate>
#include <QDateTime>
#include <QList>

namespace qv::statistics {

struct Period {
    QDate from;
    QDate to;
    // The period's bounds as the counts bind them: From at midnight, and the
    // midnight after the To day, so a result run late on the To day counts.
    QDateTime start() const { return from.startOfDay(); }
    QDateTime end() const { return to.addDays(1).startOfDay(); }
};

// The preset of the period buttons (0 Last Week .. 6 Today, as the list
// screens share them); an invalid Period for any other index.
Period PresetPeriod(int index, const QDate& today);

// Why a period chosen on a statistics screen cannot be counted, or empty when
// it can: a To day before the From day, or a To day more than a year after
// today (a year typed wrongly, 9999 say, would read every month up to it).
QString PeriodRefusal(const Period& p, const QDate& today);

// One chunk per calendar month from the From month to the To month: the first
// starts at the From day, each ends on its month's last day, the last ends at
// the To day. None when To is before From.
QList<Period> MonthChunks(const Period& p);

} // namespace qv::statistics
