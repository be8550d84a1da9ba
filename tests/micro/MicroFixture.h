/*
 * Prepares the database for microbiology tests and reads rows back from it. A test calls reset
 * first, which sets the offset after the entry fixture's own reset, then adds the sites and sample
 * rows it needs. Sample numbers passed in are the stored ones, with the offset already added:
 * sample 20 is 10000020.
 */
#pragma once
// What the microbiology tests share: the entry fixture's logged-on user and
// clean database, the microbiology offset 10000000, sites with their tab
// set-up, and rows of a sample.
#include "../results/EntryFixture.h"
#include "db/Sql.h"

namespace microtest {

inline constexpr qint64 Offset = 10000000;

inline void reset()
{
    entrytest::reset();
    qv::MICROOFFSET.setAll(double(Offset));
}

inline void addSite(const QString& code, const QString& text, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("SI")}, {QStringLiteral("Code"), code},
                {QStringLiteral("Text"), text}, {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// The site's set-up: the tabs (1 to 13) it shows.
inline void setUpSite(const QString& site, const QList<int>& tabs)
{
    // The order is the tab number less one, so tabs {1, 4} set Urine and cS to 1 and the other
    // columns to 0.
    static const char* const columns[] = {"Urine", "UrIdent", "Faeces", "cS",     "FOB", "Rota",   "RS",
                                          "RSV",   "Fluids",  "CDiff",  "OP",     "BC",  "HPylori"};
    db::Values v{{QStringLiteral("Site"), site}};
    for (int t = 1; t <= 13; ++t)
        v.append({QLatin1String(columns[t - 1]), tabs.contains(t) ? 1 : 0});
    db::insert(qvtest::conn(), QStringLiteral("MicroSetup"), v);
}

inline void addSiteDetails(qint64 stored, const QString& site, const QString& details = {},
                           const QStringList& abs = {})
{
    db::Values v{{QStringLiteral("SampleID"), stored}, {QStringLiteral("Site"), site},
                 {QStringLiteral("SiteDetails"), details}};
    // Entries go to PCA0, PCA1 and so on; columns beyond the list are left out of the insert.
    for (int i = 0; i < abs.size(); ++i)
        v.append({QStringLiteral("PCA%1").arg(i), abs[i]});
    db::insert(qvtest::conn(), QStringLiteral("MicroSiteDetails"), v);
}

// The first row found, or an empty one when nothing matches.
inline db::Row row(const QString& sql, const db::Params& params)
{
    return db::rows(qvtest::conn(), sql, params).value(0);
}

inline qint64 count(const QString& sql, const db::Params& params)
{
    return db::scalar(qvtest::conn(), sql, params).toLongLong();
}

} // namespace microtest
