#include "frame/core/RetakeRows.h"
#include <QHash>
#include <QSet>
#include <utility>

namespace qv {

QList<RetakenRow> RetakeRows(const RetakeInput& in)
{
    // A stored row without an identity is none of this grid's (a row of
    // another list): it never joins.
    QSet<int> taken;
    for (int j = 0; j < in.storedIds.size(); ++j)
        if (in.storedIds[j].isEmpty())
            taken.insert(j);
    const auto match = [&](const QString& id, const QStringList& ids) {
        if (id.isEmpty())
            return -1;
        for (int j = 0; j < ids.size(); ++j)
            if (ids[j] == id && !taken.contains(j)) {
                taken.insert(j);
                return j;
            }
        return -1;
    };

    // Rows sharing an identity: each loaded row (listed or taken off) first
    // takes the stored row still holding what it read.
    QList<int> pairOf(in.loadedIds.size(), -1);
    if (in.holdsLoaded)
        for (int o = 0; o < in.loadedIds.size(); ++o)
            for (int j = 0; j < in.storedIds.size() && !in.loadedIds[o].isEmpty(); ++j)
                if (in.storedIds[j] == in.loadedIds[o] && !taken.contains(j) && in.holdsLoaded(o, j)) {
                    taken.insert(j);
                    pairOf[o] = j;
                    break;
                }

    struct Merged {
        RetakenRow row;
        bool orphan = false; // changed here, deleted elsewhere: shown where it stood
        bool added = false;  // matched as a row added, once the loaded rows are
    };
    QList<Merged> merged;
    QSet<int> listed;
    for (int i = 0; i < in.grid.size(); ++i) {
        const RetakeInput::GridRow& r = in.grid[i];
        if (r.loaded < 0 || r.loaded >= in.loadedIds.size()) {
            const bool blank = in.isBlank && in.isBlank(r.cells);
            merged.append({RetakenRow{r.cells, -1, r.placedAtEnd, blank, !blank}, false, !blank});
            continue;
        }
        listed.insert(r.loaded);
        QList<int> typed;
        for (int c = 0; c < r.cells.size(); ++c)
            if (in.typed(i, c))
                typed.append(c);
        const int j = pairOf[r.loaded] >= 0 ? pairOf[r.loaded] : match(in.loadedIds.value(r.loaded), in.storedIds);
        if (j >= 0) {
            QStringList cells = in.storedCells[j];
            cells.resize(std::max(cells.size(), r.cells.size()));
            for (int c : typed)
                cells[c] = r.cells[c];
            merged.append({RetakenRow{cells, j, r.placedAtEnd}});
        } else if (!typed.isEmpty()) {
            merged.append({RetakenRow{r.cells, -1, r.placedAtEnd, false, true}, true, !in.storedAddedIds.isEmpty()});
        }
    }
    // A row added here under an identity stored (meanwhile, or a row taken
    // off and added again) is that row now.
    const QStringList& addedIds = in.storedAddedIds.isEmpty() ? in.storedIds : in.storedAddedIds;
    for (Merged& m : merged) {
        if (!m.added || !in.idOf)
            continue;
        const QString id = in.idOf(m.row.cells);
        m.row.stored = match(id, addedIds);
        // Or the row a loaded row taken off had taken.
        for (int o = 0; o < pairOf.size() && m.row.stored < 0 && !id.isEmpty(); ++o)
            if (!listed.contains(o) && pairOf[o] >= 0 && addedIds[pairOf[o]] == id)
                m.row.stored = std::exchange(pairOf[o], -1);
    }
    // A loaded row taken off stays off: its stored row does not join.
    for (int o = 0; o < in.loadedIds.size(); ++o)
        if (!listed.contains(o) && pairOf[o] < 0)
            match(in.loadedIds[o], in.storedIds);

    const auto freshRow = [&](int j) { return RetakenRow{in.storedCells[j], j}; };
    QList<RetakenRow> rows;
    if (in.reordered) {
        for (const Merged& m : merged)
            rows.append(m.row);
        for (int j = 0; j < in.storedCells.size(); ++j)
            if (!taken.contains(j))
                rows.append(freshRow(j));
        return rows;
    }

    QHash<int, RetakenRow> inPlace;
    QList<RetakenRow> atEnd;
    QList<std::pair<int, RetakenRow>> orphans; // and the stored row above it (-1: the top)
    int above = -1;
    bool blank = false;
    for (const Merged& m : merged) {
        if (m.row.blank)
            blank = true;
        else if (m.orphan && !m.row.placedAtEnd && !in.deletedAtEnd)
            orphans.append({above, m.row});
        else if (m.row.stored >= 0 && !m.row.placedAtEnd)
            inPlace.insert(m.row.stored, m.row), above = m.row.stored;
        else
            atEnd.append(m.row);
    }
    for (int j = 0; j < in.storedCells.size(); ++j) {
        if (inPlace.contains(j))
            rows.append(inPlace.value(j));
        else if (!taken.contains(j))
            rows.append(freshRow(j));
    }
    for (auto it = orphans.crbegin(); it != orphans.crend(); ++it) {
        const auto& [j, r] = *it;
        // Below the row it stood under (the top when it stood first).
        qsizetype at = 0;
        for (qsizetype k = 0; k < rows.size(); ++k)
            if (j >= 0 && rows[k].stored == j)
                at = k + 1;
        rows.insert(at, r);
    }
    if (rows.isEmpty() && blank) {
        for (const Merged& m : merged)
            if (m.row.blank) {
                rows.append(m.row);
                break;
            }
    }
    rows += atEnd;
    return rows;
}

} // namespace qv
