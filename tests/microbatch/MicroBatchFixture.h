#pragma once
// What the microbiology reference-list tests share: sites and options written
// as the screens would find them.
#include "db/Sql.h"
#include "support/TestSupport.h"

namespace microbatchtest {

inline void addSite(const QString& code, const QString& text, int order, const QString& number = QStringLiteral("3"))
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("SI")}, {QStringLiteral("Code"), code},
                {QStringLiteral("Text"), text}, {QStringLiteral("Default"), number},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// Code|Text|Default|ListOrder of every stored site, by code.
inline QStringList storedSites()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Code, Text, \"Default\", ListOrder FROM Lists WHERE ListType = 'SI' "
                                        "ORDER BY Code"))
        out.append(QStringList{r["Code"].trimmed(), r["Text"].trimmed(), r["Default"].trimmed(),
                               r["ListOrder"].toString()}
                       .join(QLatin1Char('|')));
    return out;
}

} // namespace microbatchtest
