#include "micro/CultureStore.h"
#include "db/Transaction.h"
#include "micro/Sensitivities.h"

namespace qv::micro {

QList<int> SaveCulture(const CultureGrid& grid, CultureValidation choice, const QString& user)
{
    if (grid.isolates.isEmpty())
        return {};
    db::Transaction t;
    // The panels the grids were laid out from become the site's own when its
    // first culture of the group is stored (an empty group box's too, as the
    // report reads a column without an isolate as the empty group).
    QStringList groups;
    for (const CultureIsolate& isolate : grid.isolates)
        groups << isolate.entry.group;
    CopyGenericPanels(grid.panelSite, groups);
    // An isolate is written only when the user changed it: rewriting one
    // nobody touched would put the saver's name on it and leave an audit copy
    // of a change never made.
    const QMap<int, IsolateEntry> stored =
        LoadIsolates(grid.sample, grid.isolates.firstKey(), grid.isolates.lastKey());
    for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
        const int n = it.key();
        const CultureIsolate& isolate = it.value();
        IsolateEntry e = isolate.entry;
        const bool emptied = e.group.trimmed().isEmpty();
        if (emptied && isolate.keepStored)
            continue;
        if (!emptied && grid.bloodCulture)
            e.qualifier = stored.value(n).qualifier;
        if (emptied || !stored.contains(n) || !SameIsolate(stored.value(n), e))
            SaveIsolate(grid.sample, n, e, user);
        if (!emptied)
            SaveSensitivityRows(grid.sample, n, isolate.rows, e.organism, user, grid.bloodCulture);
    }
    QList<int> renamed;
    switch (choice) {
    case CultureValidation::Keep:
        if (!grid.bloodCulture)
            renamed = AdjustOrganism(grid.sample, grid.isolates.firstKey(), grid.isolates.lastKey());
        break;
    case CultureValidation::Validate:
        MarkSensitivitiesValid(grid.sample, true, user);
        break;
    case CultureValidation::Withdraw:
        MarkSensitivitiesValid(grid.sample, false, user);
        break;
    }
    t.commit();
    return renamed;
}

QString CultureState(const CultureGrid& grid)
{
    QStringList parts;
    for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
        const IsolateEntry& e = it->entry;
        parts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(it.key())
                     .arg(e.group.trimmed(), e.organism.trimmed(), e.qualifier.trimmed())
                     .arg(e.nonReportable);
        for (const AbRow& r : it->rows)
            parts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(r.name.trimmed(), r.rsi.trimmed(), r.cpo.trimmed(), r.result.trimmed())
                         .arg(int(r.report))
                         .arg(r.forced)
                         .arg(r.secondary);
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace qv::micro
