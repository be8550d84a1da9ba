/*
 * Inserts rows into the Lists and Organisms tables and reads them back as pipe-joined strings, so
 * a test can compare a whole table section with one QStringList. The add functions write through
 * qvtest::conn(), and the stored functions query the same tables afresh, sharing no state beyond
 * the database. Nothing here deletes rows, so whatever a test has already stored under the same
 * list type or group also turns up in the result.
 */
#pragma once
// What the microbiology reference-list tests share: sites and options written
// as the screens would find them.
#include "db/Sql.h"
#include "support/TestSupport.h"

namespace microbatchtest {

inline void addSite(const QString& code, const QString& text, int order, const QString& number = QStringLiteral("3"))
{
    // The number goes into the Default column as text, and the site is always written as in use.
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("SI")}, {QStringLiteral("Code"), code},
                {QStringLiteral("Text"), text}, {QStringLiteral("Default"), number},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// Code|Text|Default|ListOrder of every stored site, by code.
inline QStringList storedSites()
{
    QStringList out;
    // Default is an SQL keyword, hence the quotes around the column name. InUse is not filtered,
    // so retired sites are listed too. A site added as UR, Urine, order 1 reads back as
    // "UR|Urine|3|1".
    for (const db::Row& r : db::rows(0, "SELECT Code, Text, \"Default\", ListOrder FROM Lists WHERE ListType = 'SI' "
                                        "ORDER BY Code"))
        out.append(QStringList{r["Code"].trimmed(), r["Text"].trimmed(), r["Default"].trimmed(),
                               r["ListOrder"].toString()}
                       .join(QLatin1Char('|')));
    return out;
}

inline void addListRow(const QString& type, const QString& code, const QString& text, int order, int inUse = 1)
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), code}, {QStringLiteral("Text"), text},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), inUse}});
}

inline void addOrganism(const QString& group, const QString& code, const QString& name, const QString& site,
                        int order, const QString& shortName = QString())
{
    db::insert(qvtest::conn(), QStringLiteral("Organisms"),
               {{QStringLiteral("GroupName"), group}, {QStringLiteral("Code"), code}, {QStringLiteral("Name"), name},
                {QStringLiteral("Site"), site}, {QStringLiteral("ListOrder"), order},
                {QStringLiteral("ShortName"), shortName}});
}

// Code|Name|ShortName|Site|ListOrder of the group's organisms, by name.
inline QStringList storedOrganisms(const QString& group)
{
    QStringList out;
    // Sorting by Site after Name fixes the order when one organism is stored for several sites;
    // ListOrder is reported but does not affect the sequence.
    for (const db::Row& r : db::rows(0, "SELECT Code, Name, ShortName, Site, ListOrder FROM Organisms "
                                        "WHERE GroupName = ? ORDER BY Name, Site",
                                     {group}))
        out.append(QStringList{r["Code"].toString(), r["Name"].toString(), r["ShortName"].toString(),
                               r["Site"].toString(), r["ListOrder"].toString()}
                       .join(QLatin1Char('|')));
    return out;
}

// Code|Text|ListOrder|InUse of a list type, by code.
inline QStringList storedList(const QString& type)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, "SELECT Code, Text, ListOrder, InUse FROM Lists WHERE ListType = ? ORDER BY Code", {type}))
        out.append(QStringList{r["Code"].trimmed(), r["Text"].toString(), r["ListOrder"].toString(),
                               r["InUse"].toString()}
                       .join(QLatin1Char('|')));
    return out;
}

} // namespace microbatchtest
