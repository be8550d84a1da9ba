#include "microbatch/AntibioticPanels.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basText.h"
#include "microbatch/Antibiotics.h"
#include "microbatch/Organisms.h"
#include <algorithm>

namespace qv {

namespace AntibioticPanelsFile {
const QString Columns = QStringLiteral("SELECT AntibioticName, PriSec, COALESCE(AutoReport, 0) AS AutoReport, "
                                       "AutoReportIf, COALESCE(AutoPriority, 0) AS AutoPriority FROM ABDefinitions ");
const QString Order = QStringLiteral(" ORDER BY COALESCE(ListOrder, 0), AntibioticName");

void appendRows(QList<QVariantList>& out, const QString& group, const QString& site, const PanelList& list,
                const QString& priSec)
{
    for (int i = 0; i < list.size(); ++i) {
        const PanelRow& r = list[i];
        out.append({r.AntibioticName, group, site, i + 1, priSec, r.AutoReport ? 1 : 0,
                    r.AutoReport ? QVariant(r.AutoReportIf) : db::nullText(),
                    r.AutoReport ? QVariant(r.AutoPriority) : db::nullInt()});
    }
}

bool incomplete(const PanelList& list)
{
    return std::any_of(list.begin(), list.end(), [](const PanelRow& r) {
        return r.AutoReport && (r.AutoReportIf.trimmed().isEmpty() || r.AutoPriority == 0);
    });
}
} // namespace AntibioticPanelsFile

AntibioticPanel LoadAntibioticPanel(const QString& group, const QString& site)
{
    using namespace AntibioticPanelsFile;
    QList<db::Row> rows = db::rows(0, Columns + QStringLiteral("WHERE OrganismGroup = ? AND Site = ?") + Order,
                                   {group, site});
    if (rows.isEmpty())
        rows = db::rows(0,
                        Columns + QStringLiteral("WHERE OrganismGroup = ? AND (Site = ? OR Site IS NULL)") + Order,
                        {group, GenericPanelSite});
    AntibioticPanel panel;
    for (const db::Row& r : rows) {
        const PanelRow row{r["AntibioticName"].trimmed(), r["AutoReport"].toInt() == 1, r["AutoReportIf"].trimmed(),
                           r["AutoPriority"].toInt()};
        const QString priSec = r["PriSec"].toString();
        if (priSec == QLatin1String("P"))
            panel.Primary.append(row);
        else if (priSec == QLatin1String("S"))
            panel.Secondary.append(row);
        panel.Listed.append(row.AntibioticName);
    }
    return panel;
}

QStringList PanelOrganismGroups()
{
    QStringList out;
    for (const QString& g : OrganismGroups())
        out.append(initial2upper(g));
    return out;
}

QStringList AvailableAntibiotics()
{
    QStringList out;
    for (const Antibiotic& a : LoadAntibiotics())
        out.append(a.AntibioticName.trimmed());
    return out;
}

void TakeOutOfAvailable(QStringList& available, const QStringList& names)
{
    for (const QString& name : names)
        available.removeOne(name);
}

void ToggleAutoReport(PanelRow& row, bool primary)
{
    row.AutoReport = !row.AutoReport;
    if (primary)
        row.AutoReportIf = row.AutoReport ? QStringLiteral("R") : QString();
}

QString NextReportCriterion(const QString& criterion)
{
    const QString c = criterion.trimmed();
    if (c.isEmpty())
        return QStringLiteral("R");
    if (c == QLatin1String("R"))
        return QStringLiteral("S");
    if (c == QLatin1String("S"))
        return QStringLiteral("I");
    return QString();
}

void ChoosePriority(PanelList& rows, int current, int n)
{
    if (current < 0 || current >= rows.size())
        return;
    const int o = rows[current].AutoPriority;
    if (o == n)
        return;
    if (o == 0) {
        const bool taken =
            std::any_of(rows.begin(), rows.end(), [n](const PanelRow& r) { return r.AutoPriority == n; });
        if (taken)
            for (PanelRow& r : rows)
                if (r.AutoPriority >= n)
                    ++r.AutoPriority;
        rows[current].AutoPriority = n;
        return;
    }
    // Every row holding the old number follows the chosen one, so a number
    // given twice by hand moves as one.
    for (PanelRow& r : rows) {
        const int p = r.AutoPriority;
        if (p == o)
            r.AutoPriority = n;
        else if (o < n && p > o && p < n)
            r.AutoPriority = p - 1;
        else if (o < n && p == n)
            r.AutoPriority = n - 1;
        else if (n < o && p > n && p < o)
            r.AutoPriority = p + 1;
        else if (n < o && p == n)
            r.AutoPriority = n + 1;
    }
}

QString AntibioticPanelRefusal(const AntibioticPanel& panel)
{
    // "priorty" is the laboratory's message as the staff know it.
    if (AntibioticPanelsFile::incomplete(panel.Primary))
        return QStringLiteral("Please select report criteria and report priorty for all auto reportable antibiotics "
                              "in primary list");
    if (AntibioticPanelsFile::incomplete(panel.Secondary))
        return QStringLiteral("Please select report criteria and report priorty for all auto reportable antibiotics "
                              "in secondary list");
    return QString();
}

void SaveAntibioticPanel(const QString& group, const QString& site, const AntibioticPanel& panel)
{
    using namespace AntibioticPanelsFile;
    db::Transaction t;
    db::exec(0, "DELETE FROM ABDefinitions WHERE OrganismGroup = ? AND Site = ?", {group, site});
    // The site-less rows are shown as part of the default panel, so saving it
    // replaces them too.
    if (site.trimmed().compare(GenericPanelSite, Qt::CaseInsensitive) == 0)
        db::exec(0, "DELETE FROM ABDefinitions WHERE OrganismGroup = ? AND Site IS NULL", {group});
    QList<QVariantList> rows;
    appendRows(rows, group, site, panel.Primary, QStringLiteral("P"));
    appendRows(rows, group, site, panel.Secondary, QStringLiteral("S"));
    if (!rows.isEmpty())
        db::insertRows(db::Cnxn(0), QStringLiteral("ABDefinitions"),
                       {"AntibioticName", "OrganismGroup", "Site", "ListOrder", "PriSec", "AutoReport",
                        "AutoReportIf", "AutoPriority"},
                       rows);
    t.commit();
}

} // namespace qv
