#pragma once
// A long list of keys (samples) read in parts: an engine takes only so many
// bound values in one statement, so an IN list is bound a part at a time.
#include "db/Sql.h"
#include <functional>

namespace db {

// Calls `part` for each part of `keys` in order (500 at the most), with the
// part's keys as values to bind and the marks of its IN list ("?, ?, ?").
inline void inParts(const QList<qint64>& keys, const std::function<void(const Params& values, const QString& marks)>& part)
{
    for (qsizetype from = 0; from < keys.size(); from += 500) {
        const QList<qint64> some = keys.mid(from, 500);
        Params values;
        for (const qint64 k : some)
            values << k;
        part(values, marks(some.size()));
    }
}

} // namespace db
