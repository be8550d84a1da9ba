#pragma once
// Helpers the definition tests share: stored rows as text, a test definition
// with its usual columns.
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QStringList>
#include <algorithm>

// Each row the query reads as its values joined by "/", a null as "null".
inline QStringList values(const QString& sql, const db::Params& p = {})
{
    QStringList out;
    for (const db::Row& r : db::rows(qvtest::conn(), sql, p)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << (r[i].isNull() ? QStringLiteral("null") : r[i].toString());
        out << cells.join('/');
    }
    return out;
}

namespace deftest {

// A row of a department's definitions: sodium of serum, analyser A, all ages,
// this site, in use, print priority 5, unless v gives the column.
inline void def(const QString& table, db::Values v)
{
    const db::Values base{{"Code", "NA"},       {"LongName", "Sodium"},        {"ShortName", "Na"},
                          {"SampleType", "S"},  {"Analyser", "A"},             {"AgeFromDays", 0},
                          {"AgeToDays", 43830}, {"Hospital", qv::HospName[0]}, {"InUse", 1},
                          {"PrintPriority", 5}};
    for (const auto& b : base)
        if (std::none_of(v.cbegin(), v.cend(), [&](const auto& p) { return p.first == b.first; }))
            v.append(b);
    db::insert(qvtest::conn(), table, v);
}
inline void bio(db::Values v = {})
{
    def(QStringLiteral("BioTestDefinitions"), std::move(v));
}

} // namespace deftest
