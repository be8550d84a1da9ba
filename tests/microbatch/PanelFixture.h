/*
 * Fills Antibiotics and ABDefinitions, then renders one organism group's panel at one site as
 * pipe-joined lines. The two tables are written independently: a panel row carries the
 * antibiotic's name, not its code, and adding one does not create the antibiotic. A null site
 * selects its own set of rows on both the writing and the reading side.
 */
#pragma once
// Antibiotic panels written and read back as the culture screen finds them.
#include "db/Sql.h"
#include "support/TestSupport.h"

namespace paneltest {

inline void addAntibiotic(const QString& name, int order)
{
    // The code is the first three letters in capitals, so Cefuroxime and Cefotaxime would both get
    // CEF.
    db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
               {{QStringLiteral("Code"), name.left(3).toUpper()}, {QStringLiteral("AntibioticName"), name},
                {QStringLiteral("ListOrder"), order}});
}

// A panel row; a null site is written as NULL.
inline void addPanelRow(const QString& group, const QVariant& site, const QString& name, int order,
                        const QString& priSec = QStringLiteral("P"), int autoReport = 0,
                        const QVariant& criterion = QVariant(), const QVariant& priority = QVariant())
{
    db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
               {{QStringLiteral("OrganismGroup"), group},
                {QStringLiteral("Site"), site.isNull() ? db::nullText() : site},
                {QStringLiteral("AntibioticName"), name},
                {QStringLiteral("ListOrder"), order},
                {QStringLiteral("PriSec"), priSec},
                {QStringLiteral("AutoReport"), autoReport},
                {QStringLiteral("AutoReportIf"), criterion.isNull() ? db::nullText() : criterion},
                {QStringLiteral("AutoPriority"), priority.isNull() ? db::nullInt() : priority}});
}

// PriSec|ListOrder|Name|AutoReport|AutoReportIf|AutoPriority of the group's
// rows at the site (a null site: the rows without one), NULL shown as "-".
inline QStringList storedPanel(const QString& group, const QVariant& site)
{
    // In SQL, "Site = NULL" matches no row, so a null site needs its own IS NULL test.
    const QString where = site.isNull() ? QStringLiteral("Site IS NULL") : QStringLiteral("Site = ?");
    db::Params params{group};
    // The site is bound only when the condition has a second placeholder, keeping parameters and
    // question marks equal in number.
    if (!site.isNull())
        params.append(site);
    QStringList out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT PriSec, ListOrder, AntibioticName, AutoReport, AutoReportIf, AutoPriority "
                                 "FROM ABDefinitions WHERE OrganismGroup = ? AND ") +
                      where + QStringLiteral(" ORDER BY PriSec, ListOrder"),
                  params)) {
        QStringList cells;
        // Cells are read by position, so the limit of 6 and the SELECT's column order must change
        // together. A row added with just a group, null site, Amoxicillin and order 1 gives
        // "P|1|Amoxicillin|0|-|-".
        for (int i = 0; i < 6; ++i)
            cells.append(r[i].isNull() ? QStringLiteral("-") : r[i].toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace paneltest
