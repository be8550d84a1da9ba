#include "microbatch/MicroSites.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basOptions.h"
#include <QHash>
#include <QStringList>

namespace qv {

namespace MicroSitesFile {
const QString Sites = QStringLiteral("SI");

// MicroSetup's tab columns, in the entry screen's tab order.
constexpr const char* TabColumns[MicroTabCount] = {"Urine", "UrIdent", "Faeces", "cS",  "FOB", "Rota",   "RS",
                                                   "RSV",   "Fluids",  "CDiff",  "OP",  "BC",  "HPylori"};
} // namespace MicroSitesFile

QList<CodeListItem> LoadMicroSites()
{
    QList<CodeListItem> out;
    const auto rows = db::rows(0,
                               "SELECT Code, Text, \"Default\" FROM Lists WHERE ListType = ? "
                               "ORDER BY COALESCE(ListOrder, 0), Code",
                               {MicroSitesFile::Sites});
    for (const db::Row& r : rows) {
        CodeListItem item{r["Code"].trimmed(), r["Text"].trimmed(), std::nullopt};
        item.Number = r["Default"].trimmed();
        out.append(item);
    }
    return out;
}

void SaveMicroSites(const QList<CodeListItem>& rows)
{
    // The lower of two rows of one code prevails: keep its place for that code.
    QHash<QString, int> lowest;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].Code.trimmed().isEmpty())
            lowest.insert(rows[i].Code.trimmed().toUpper(), i);
    db::Transaction t;
    for (int i = 0; i < rows.size(); ++i) {
        const CodeListItem& item = rows[i];
        if (item.Code.trimmed().isEmpty() || lowest.value(item.Code.trimmed().toUpper()) != i)
            continue;
        db::upsert(db::Cnxn(0), "Lists", {"ListType", "Code"},
                   {{"ListType", MicroSitesFile::Sites},
                    {"Code", item.Code},
                    {"Text", item.Text},
                    {"Default", item.Number},
                    {"ListOrder", i + 1},
                    {"InUse", 1}},
                   {"Text", "Default", "ListOrder", "InUse"});
    }
    t.commit();
}

void DeleteMicroSite(const QString& code)
{
    db::exec(0, "DELETE FROM Lists WHERE ListType = ? AND Code = ?", {MicroSitesFile::Sites, code});
}

QStringList MicroSiteTexts()
{
    QStringList out;
    for (const CodeListItem& item : LoadMicroSites())
        out.append(item.Text);
    return out;
}

bool SetDefaultAntibiotics(int number)
{
    if (!SaveOptionSetting(QStringLiteral("DefaultABs"), QString::number(number)))
        return false;
    DEFAULTABS.set(0, number);
    return true;
}

std::optional<MicroTabs> LoadMicroSetup(const QString& site)
{
    QStringList cols;
    for (const char* c : MicroSitesFile::TabColumns)
        cols.append(QLatin1String(c));
    const auto rows = db::rows(0, QStringLiteral("SELECT %1 FROM MicroSetup WHERE Site = ?").arg(cols.join(", ")), {site});
    if (rows.isEmpty())
        return std::nullopt;
    MicroTabs tabs{};
    for (int i = 0; i < MicroTabCount; ++i)
        tabs[size_t(i)] = rows.first()[i].toBool();
    return tabs;
}

void SaveMicroSetup(const QString& site, const MicroTabs& tabs)
{
    db::Values values{{"Site", site}};
    QStringList update;
    for (int i = 0; i < MicroTabCount; ++i) {
        values.append({MicroSitesFile::TabColumns[i], tabs[size_t(i)] ? 1 : 0});
        update.append(QLatin1String(MicroSitesFile::TabColumns[i]));
    }
    db::upsert(db::Cnxn(0), "MicroSetup", {"Site"}, values, update);
}

} // namespace qv
