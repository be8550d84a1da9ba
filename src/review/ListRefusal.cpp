/*
 * Words the refusal of a list's save, as validated or as changed elsewhere, and names any typing
 * that could not be kept.
 */
#include "review/ListRefusal.h"
#include "frame/core/BoxRules.h"

namespace qv::review {

QString listRefusalText(const QString& what, const QStringList& columns, bool lockTaken, const QStringList& dropped)
{
    QString s = lockTaken ? LockTakenText(what, QString(), QStringLiteral("validated"))
                          : ChangedElsewhereText(what, QString(), columns);
    if (dropped.isEmpty())
        return s;
    // The refusal's own words end by saying the typing is all still there.
    const QString kept = QStringLiteral("your entries are still on the screen.");
    // Cut only when it is the exact ending; otherwise the new words would contradict it by
    // promising that everything typed is still there.
    if (s.endsWith(kept))
        s.chop(kept.size());
    return s + QStringLiteral("the list now shows the results as stored, and what you typed for %1 is no longer on it; "
                              "your other entries are still on the screen.")
                   .arg(dropped.join(QStringLiteral(", ")));
}

} // namespace qv::review
