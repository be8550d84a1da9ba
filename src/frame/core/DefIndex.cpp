/*
 * Turns six reference limits into the number of one shared row in a discipline's range table. The
 * limits are rounded once, and the same rounded values serve both the lookup and the insert, so a
 * row written by one call is matched by plain equality in the next. The table name is spliced into
 * the SQL text and so has to pass a fixed list first; the limits travel as bound values.
 */
#include "frame/core/DefIndex.h"
#include "db/Sql.h"
#include "db/SqlError.h"

namespace qv {

namespace {

namespace defindex {
// Table names are made from this list only.
QString checkedDiscipline(const QString& discipline)
{
    // Matches in any case but returns the list's own spelling, so "bio" and "BIO" both lead to
    // BioDefIndex.
    for (const char* d : {"Bio", "End", "Imm", "Bga"})
        if (discipline.compare(QLatin1String(d), Qt::CaseInsensitive) == 0)
            return QLatin1String(d);
    fail(QStringLiteral("No definition index for discipline \"%1\"").arg(discipline));
}
} // namespace defindex

} // namespace

double frozenLimit(double value)
{
    // Through text and back: 12.3456789 becomes 12.34568.
    return QString::number(value, 'g', 7).toDouble();
}

qint64 FindOrAddDefIndex(const QString& discipline, const FrozenRanges& ranges, db::Connection& c)
{
    FrozenRanges v = ranges;
    for (double* d : {&v.NormalLow, &v.NormalHigh, &v.FlagLow, &v.FlagHigh, &v.PlausibleLow, &v.PlausibleHigh})
        *d = frozenLimit(*d);
    const QString table = defindex::checkedDiscipline(discipline) + QStringLiteral("DefIndex");
    const db::Params six = {v.NormalLow, v.NormalHigh, v.FlagLow, v.FlagHigh, v.PlausibleLow, v.PlausibleHigh};
    const db::Field found = db::scalar(c,
                                       QStringLiteral("SELECT DefIndex FROM %1 WHERE NormalLow = ? AND NormalHigh = ? "
                                                      "AND FlagLow = ? AND FlagHigh = ? AND PlausibleLow = ? "
                                                      "AND PlausibleHigh = ? ORDER BY DefIndex LIMIT 1")
                                           .arg(table),
                                       six);
    if (!found.isNull())
        return found.toLongLong();
    // The automatic validation limits take no part in the lookup: an existing row is returned
    // whatever its own are, and 0 to 9999 goes into new rows.
    return db::insertReturning(c, table,
                               {{QStringLiteral("NormalLow"), v.NormalLow},
                                {QStringLiteral("NormalHigh"), v.NormalHigh},
                                {QStringLiteral("FlagLow"), v.FlagLow},
                                {QStringLiteral("FlagHigh"), v.FlagHigh},
                                {QStringLiteral("PlausibleLow"), v.PlausibleLow},
                                {QStringLiteral("PlausibleHigh"), v.PlausibleHigh},
                                {QStringLiteral("AutoValLow"), 0.0},
                                {QStringLiteral("AutoValHigh"), 9999.0}},
                               QStringLiteral("DefIndex"))
        .toLongLong();
}

} // namespace qv
