/*
 * Keeps the per-tab lock flags in the LockStatus table through connection 0, one row for each
 * sample and tab; both readers turn the stored value into a bool, and the writer stores through
 * one upsert.
 */
#include "micro/LockStatus.h"
#include "db/Connection.h"
#include "db/Sql.h"

namespace qv {

bool IsSectionLocked(qint64 sampleId, int tab)
{
    return db::scalar(0, QStringLiteral("SELECT Lock FROM LockStatus WHERE SampleID = ? AND DeptIndex = ?"),
                      {sampleId, tab})
        .toBool();
}

QHash<int, bool> SectionLocks(qint64 sampleId)
{
    QHash<int, bool> locks;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DeptIndex, Lock FROM LockStatus WHERE SampleID = ?"), {sampleId}))
        locks.insert(r[0].toInt(), r[1].toBool());
    return locks;
}

void StoreSectionLock(qint64 sampleId, int tab, bool locked)
{
    // SampleID and DeptIndex form the match key, so a repeated press updates the row already
    // there.
    db::upsert(db::Cnxn(0), QStringLiteral("LockStatus"), {QStringLiteral("SampleID"), QStringLiteral("DeptIndex")},
               {{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("DeptIndex"), tab},
                {QStringLiteral("Lock"), locked}});
}

} // namespace qv
