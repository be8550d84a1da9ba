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
    for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
        const int n = it.key();
        const CultureIsolate& isolate = it.value();
        IsolateEntry e = isolate.entry;
        const bool emptied = e.group.trimmed().isEmpty();
        if (emptied && isolate.keepStored)
            continue;
        if (!emptied && grid.bloodCulture)
            e.qualifier = LoadIsolates(grid.sample, n, n).value(n).qualifier;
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

} // namespace qv::micro
