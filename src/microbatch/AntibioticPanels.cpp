/*
 * Loads, edits, compares and stores the antibiotic lists of an organism group at a site.
 * LoadAntibioticPanel keeps the stored rows beside the two editable lists, and each list row
 * points back to its stored row through origin. writesOf matches the two sides again and derives
 * the deletes, updates and inserts; AntibioticPanelChanged and SaveAntibioticPanel both rely on
 * it, so the question and the save agree. A site showing the default panel is saved as a full set
 * of new rows instead. After a refused save, RetakeAntibioticPanel puts the user's lists over
 * freshly loaded rows, ready for another save.
 */
#include "microbatch/AntibioticPanels.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/RetakeRows.h"
#include "frame/core/basText.h"
#include "microbatch/Antibiotics.h"
#include "microbatch/Organisms.h"
#include <QSet>
#include <algorithm>

namespace qv {

namespace AntibioticPanelsFile {
// Ends in a space because the callers append their WHERE clause directly.
const QString Columns = QStringLiteral("SELECT Site, OrganismGroup, AntibioticName, PriSec, ListOrder, AutoReport, "
                                       "AutoReportIf, AutoPriority FROM ABDefinitions ");
// A row without a ListOrder sorts as 0, ahead of those numbered from 1; equal numbers fall back to
// the name, which keeps the order stable between loads.
const QString Order = QStringLiteral(" ORDER BY COALESCE(ListOrder, 0), AntibioticName");

bool isGeneric(const QString& site)
{
    return site.trimmed().compare(GenericPanelSite, Qt::CaseInsensitive) == 0;
}

// NULL while the row is not reported automatically, whatever criterion it still carries in memory:
// a secondary row keeps its criterion when the tick goes off, and this keeps it out of the table.
QVariant criterionOf(const PanelRow& r)
{
    return r.AutoReport ? QVariant(r.AutoReportIf) : db::nullText();
}

// Follows the same rule as criterionOf: the number survives on the screen when the tick goes off,
// but is stored as NULL.
QVariant priorityOf(const PanelRow& r)
{
    return r.AutoReport ? QVariant(r.AutoPriority) : db::nullInt();
}

// The columns that find a stored row: those holding a value go into the key,
// a NULL one (a row without a site) into the values it must still hold.
db::Values keyOf(const AntibioticPanel::LoadedRow& l, db::Values& held)
{
    db::Values key;
    const std::pair<const char*, QVariant> columns[] = {
        {"Site", l.site}, {"OrganismGroup", l.group}, {"PriSec", l.priSec}, {"AntibioticName", l.name}};
    // In SQL an equality test against NULL never matches, so a NULL column in the key would find
    // no row.
    for (const auto& [column, value] : columns)
        (value.isNull() ? held : key).append({QString::fromLatin1(column), value});
    return key;
}

// A row of the lists as it stands now: its list and place.
struct Now {
    const PanelRow* row;
    QString priSec;
    // Counted from 1 within its own list, so it can be stored as ListOrder directly.
    int place;
};

// The rows of the lists, each loaded row found again (a row taken out and
// added back is that stored row again).
QList<Now> rowsNow(const AntibioticPanel& panel, QList<int>& originOf)
{
    QList<Now> out;
    for (int i = 0; i < panel.Primary.size(); ++i)
        out.append({&panel.Primary[i], QStringLiteral("P"), i + 1});
    for (int i = 0; i < panel.Secondary.size(); ++i)
        out.append({&panel.Secondary[i], QStringLiteral("S"), i + 1});
    QSet<int> used;
    originOf.clear();
    for (const Now& n : out) {
        const int o = n.row->origin;
        // A stored row can be claimed once. A second list row with the same origin, or one whose
        // origin is outside Loaded, counts as unmatched here and gets its chance by name below.
        const bool ok = o >= 0 && o < panel.Loaded.size() && !used.contains(o);
        originOf.append(ok ? o : -1);
        if (ok)
            used.insert(o);
    }
    // This pass waits until the direct origins are claimed; otherwise a name match could take a
    // stored row that a later list row still points to.
    for (int k = 0; k < out.size(); ++k) {
        if (originOf[k] >= 0)
            continue;
        // The search covers both lists, so an antibiotic removed from the primary list and added
        // to the secondary one becomes a change of PriSec rather than a delete and an insert. Rows
        // of neither list are passed over.
        for (int o = 0; o < panel.Loaded.size(); ++o)
            if (!used.contains(o) && panel.Loaded[o].inList
                && panel.Loaded[o].shown.AntibioticName.compare(out[k].row->AntibioticName.trimmed(), Qt::CaseInsensitive) == 0) {
                originOf[k] = o;
                used.insert(o);
                break;
            }
    }
    return out;
}

// Whether the loaded rows still in a list stand there in another order than loaded.
bool reordered(const AntibioticPanel& panel, const QList<Now>& now, const QList<int>& originOf, const QString& priSec)
{
    // Compares only rows that were loaded in this list and still stand in it. With 0, 1, 2 loaded,
    // a list now reading 2, 0, 1 is reordered, whereas 0, 2 after taking out 1 is not, so a
    // removal alone renumbers nothing.
    QList<int> nowOrder;
    for (int k = 0; k < now.size(); ++k)
        if (now[k].priSec == priSec && originOf[k] >= 0
            && panel.Loaded[originOf[k]].priSec.toString() == priSec)
            nowOrder.append(originOf[k]);
    QList<int> loadedOrder;
    for (int o = 0; o < panel.Loaded.size(); ++o)
        if (nowOrder.contains(o))
            loadedOrder.append(o);
    return nowOrder != loadedOrder;
}

// What a save writes over the panel's own rows.
struct Writes {
    QList<int> deleted;        // loaded rows taken out (or of neither list)
    QList<db::RowEdit> edits;  // rows kept with a change, rows added
    bool shownChange = false;  // something the user changed
};

// Works out the writes without touching the database. The site is used for added rows; kept rows
// are found by their stored key, so the result suits a save over the panel's own rows.
Writes writesOf(const QString& group, const QString& site, const AntibioticPanel& panel)
{
    Writes w;
    QList<int> originOf;
    const QList<Now> now = rowsNow(panel, originOf);
    // May also contain -1 from added rows, which does no harm because the loop below starts at 0.
    QSet<int> kept(originOf.cbegin(), originOf.cend());
    for (int o = 0; o < panel.Loaded.size(); ++o)
        if (!kept.contains(o)) {
            // A row of neither list is deleted here too, but does not count as a user change, so
            // its presence alone does not make the panel differ.
            w.deleted.append(o);
            w.shownChange = w.shownChange || panel.Loaded[o].inList;
        }
    for (const QString& priSec : {QStringLiteral("P"), QStringLiteral("S")}) {
        const bool moved = reordered(panel, now, originOf, priSec);
        // Rows new to the list go below the stored rows it keeps.
        int highest = 0;
        // The stored numbers may have gaps, so the highest number kept can exceed the count of
        // rows.
        for (int o = 0; o < panel.Loaded.size(); ++o)
            if (kept.contains(o) && panel.Loaded[o].priSec.toString() == priSec)
                highest = std::max(highest, panel.Loaded[o].listOrder.toInt());
        int added = 0;
        for (int k = 0; k < now.size(); ++k) {
            if (now[k].priSec != priSec)
                continue;
            const PanelRow& r = *now[k].row;
            const int o = originOf[k];
            const bool sameList = o >= 0 && panel.Loaded[o].priSec.toString() == priSec;
            QVariant order;
            // Example: the list keeps stored numbers 1, 2 and 5 and gains two rows at places 4 and
            // 5. They get max(4, 5+1) = 6 and max(5, 5+2) = 7, so they sort last without
            // renumbering the others. In a reordered list the place itself is used, since the kept
            // rows are renumbered to their places as well.
            if (!sameList)
                order = moved ? now[k].place : std::max(now[k].place, highest + ++added);
            if (o < 0) {
                db::RowEdit e{QStringLiteral("ABDefinitions"),
                              {{QStringLiteral("Site"), site}, {QStringLiteral("OrganismGroup"), group},
                               {QStringLiteral("PriSec"), priSec}, {QStringLiteral("AntibioticName"), r.AntibioticName}}};
                // Marks an insert; SaveAntibioticPanel separates updates from inserts by this
                // flag.
                e.existed = false;
                e.set(QStringLiteral("ListOrder"), QVariant(), order);
                e.set(QStringLiteral("AutoReport"), QVariant(), r.AutoReport ? 1 : 0);
                e.set(QStringLiteral("AutoReportIf"), QVariant(), criterionOf(r));
                e.set(QStringLiteral("AutoPriority"), QVariant(), priorityOf(r));
                w.edits.append(e);
                w.shownChange = true;
                continue;
            }
            const auto& l = panel.Loaded[o];
            db::RowEdit e;
            e.table = QStringLiteral("ABDefinitions");
            // NULL key columns go to e.unchanged, so the update still requires them to be NULL.
            e.key = keyOf(l, e.unchanged);
            if (!sameList) {
                e.set(QStringLiteral("PriSec"), l.priSec, priSec);
                e.set(QStringLiteral("ListOrder"), l.listOrder, order);
            } else if (moved && (l.listOrder.isNull() || l.listOrder.toInt() != now[k].place)) {
                // A kept row already carrying its place number is left out: if stored rows 1, 2, 3
                // become A, C, B, then only C and B get a new ListOrder.
                e.set(QStringLiteral("ListOrder"), l.listOrder, now[k].place);
            }
            // Switching the tick also rewrites the criterion and the priority, because what is
            // stored for both depends on AutoReport even if their own values did not change.
            const bool reportChanged = r.AutoReport != l.shown.AutoReport;
            if (reportChanged)
                e.set(QStringLiteral("AutoReport"), l.autoReport, r.AutoReport ? 1 : 0);
            if (reportChanged || r.AutoReportIf.trimmed() != l.shown.AutoReportIf)
                e.set(QStringLiteral("AutoReportIf"), l.autoReportIf, criterionOf(r));
            if (reportChanged || r.AutoPriority != l.shown.AutoPriority)
                e.set(QStringLiteral("AutoPriority"), l.autoPriority, priorityOf(r));
            // An untouched row yields no edit, so it is neither written nor checked against
            // changes made elsewhere.
            if (e.changed()) {
                w.edits.append(e);
                w.shownChange = true;
            }
        }
    }
    return w;
}

// The lists as a panel of its own: every row new, ListOrder from 1 in each
// list, an antibiotic standing twice in a list (the default panel and its
// rows without a site) written once.
QList<QVariantList> newPanelRows(const QString& group, const QString& site, const AntibioticPanel& panel)
{
    QList<QVariantList> out;
    for (const QString& priSec : {QStringLiteral("P"), QStringLiteral("S")}) {
        const PanelList& list = priSec == QLatin1String("P") ? panel.Primary : panel.Secondary;
        // Started afresh for each list, so an antibiotic standing in both lists keeps a row in
        // each; PriSec tells them apart.
        QStringList seen;
        int place = 0;
        for (const PanelRow& r : list) {
            if (seen.contains(r.AntibioticName, Qt::CaseInsensitive))
                continue;
            seen.append(r.AntibioticName);
            // The place advances only for rows written: A, a, B gives A 1 and B 2, without a gap
            // for the duplicate.
            out.append({r.AntibioticName, group, site, ++place, priSec, r.AutoReport ? 1 : 0, criterionOf(r),
                        priorityOf(r)});
        }
    }
    return out;
}

bool incomplete(const PanelList& list)
{
    // Rows not reported automatically pass whatever they hold, as their criterion and priority are
    // stored as NULL.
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
    AntibioticPanel panel;
    panel.Group = group;
    panel.Site = site;
    // Taken before the fallback query replaces the rows. It later decides whether a save edits
    // these rows or creates a panel for the site.
    panel.Own = !rows.isEmpty();
    if (rows.isEmpty())
        rows = db::rows(0,
                        Columns + QStringLiteral("WHERE OrganismGroup = ? AND (Site = ? OR Site IS NULL)") + Order,
                        {group, GenericPanelSite});
    for (const db::Row& r : rows) {
        // The index this row will have in Loaded, where it is appended at the end of the same
        // pass; the two must stay in step for origin to be right.
        const int o = int(panel.Loaded.size());
        const PanelRow row{r["AntibioticName"].trimmed(), r["AutoReport"].toInt() == 1, r["AutoReportIf"].trimmed(),
                           r["AutoPriority"].toInt(), o};
        const QString priSec = r["PriSec"].toString();
        // Compared exactly, without trimming or folding case, so a stored "p" belongs to neither
        // list.
        const bool inList = priSec == QLatin1String("P") || priSec == QLatin1String("S");
        if (priSec == QLatin1String("P"))
            panel.Primary.append(row);
        else if (priSec == QLatin1String("S"))
            panel.Secondary.append(row);
        panel.Listed.append(row.AntibioticName);
        // Keeps the values untrimmed and with their NULLs, since a save uses them to find the row
        // and to check that it is unchanged; the trimmed copy in row is for showing and comparing.
        panel.Loaded.append({r["Site"].value(), r["OrganismGroup"].value(), r["AntibioticName"].value(),
                             r["PriSec"].value(), r["ListOrder"].value(), r["AutoReport"].value(),
                             r["AutoReportIf"].value(), r["AutoPriority"].value(), row, inList});
    }
    return panel;
}

AntibioticPanel RetakeAntibioticPanel(const AntibioticPanel& shown, const AntibioticPanel& given)
{
    using namespace AntibioticPanelsFile;
    // Loaded, Group, Site and Own come from the stored panel; only the two lists are rebuilt
    // below.
    AntibioticPanel out = given;
    const auto folded = [](const QString& name) { return name.trimmed().toCaseFolded(); };
    const auto cellsOf = [](const PanelRow& r) {
        // The cell order is name, tick, criterion, priority. The rebuilding of PanelRow at the end
        // of the loop reads them by these positions.
        return QStringList{r.AntibioticName, r.AutoReport ? QStringLiteral("1") : QStringLiteral("0"),
                           r.AutoReportIf.trimmed(), QString::number(r.AutoPriority)};
    };
    QList<int> originOf;
    const QList<Now> now = rowsNow(shown, originOf);
    for (const QString& priSec : {QStringLiteral("P"), QStringLiteral("S")}) {
        // A row is known again by its list and its antibiotic.
        const auto idOf = [&](const AntibioticPanel::LoadedRow& l) {
            // A row of the other list gets an empty id instead of being left out, so positions in
            // the id and cell lists stay equal to positions in Loaded.
            return l.inList && l.priSec.toString() == priSec ? folded(l.shown.AntibioticName) : QString();
        };
        RetakeInput in;
        for (const auto& l : shown.Loaded)
            in.loadedIds.append(idOf(l));
        for (const auto& l : given.Loaded) {
            in.storedCells.append(cellsOf(l.shown));
            in.storedIds.append(idOf(l));
        }
        QList<const PanelRow*> rows;
        for (int k = 0; k < now.size(); ++k) {
            if (now[k].priSec != priSec)
                continue;
            // A row come from the other list is new to this one.
            const int o = originOf[k];
            const bool sameList = o >= 0 && shown.Loaded[o].priSec.toString() == priSec;
            // The -1 marks a row with no loaded counterpart in this list, which includes one moved
            // over from the other list.
            in.grid.append({cellsOf(*now[k].row), sameList ? o : -1});
            rows.append(now[k].row);
        }
        in.typed = [&](int row, int column) {
            // Compares a cell with the value first loaded, not with the one stored now, to tell
            // the user's changes from those made elsewhere. It indexes shown.Loaded, so it applies
            // only to grid rows with a loaded index.
            return in.grid[row].cells.value(column) != cellsOf(shown.Loaded[in.grid[row].loaded].shown).value(column);
        };
        in.idOf = [&](const QStringList& cells) { return folded(cells.value(0)); };
        in.reordered = reordered(shown, now, originOf, priSec);
        PanelList& list = priSec == QLatin1String("P") ? out.Primary : out.Secondary;
        list.clear();
        // The stored index becomes the origin. It refers to the rows of the given panel, which are
        // now out.Loaded, so the next save matches against them.
        for (const RetakenRow& r : RetakeRows(in))
            list.append(PanelRow{r.cells.value(0), r.cells.value(1) == QLatin1String("1"), r.cells.value(2),
                                 r.cells.value(3).toInt(), r.stored});
    }
    return out;
}

QStringList PanelTakenNames(const AntibioticPanel& panel)
{
    // Built from the current lists rather than Listed, so an antibiotic the user has taken out
    // becomes available again.
    QStringList out;
    for (const PanelRow& r : panel.Primary + panel.Secondary)
        out.append(r.AntibioticName);
    for (const auto& l : panel.Loaded)
        if (!l.inList)
            out.append(l.shown.AntibioticName);
    return out;
}

QStringList PanelOrganismGroups()
{
    QStringList out;
    // LoadAntibioticPanel looks the group up by this text, so its spelling has to agree with the
    // stored OrganismGroup.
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
        for (qsizetype i = 0; i < available.size(); ++i)
            if (available[i].trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                // Leaving the loop at once keeps the index valid after the removal, and a name
                // given once takes out one entry.
                available.removeAt(i);
                break;
            }
}

void ToggleAutoReport(PanelRow& row, bool primary)
{
    row.AutoReport = !row.AutoReport;
    // The priority is left alone, so switching the tick off and on again before a save brings the
    // old number back.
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
    // Reached from "I" and from anything unknown; the comparison is case-sensitive, so "r" is
    // emptied too.
    return QString();
}

// Changes the numbers in place and leaves the order of the rows as it is. An index outside the
// list, or the number the row already has, changes nothing.
void ChoosePriority(PanelList& rows, int current, int n)
{
    if (current < 0 || current >= rows.size())
        return;
    const int o = rows[current].AutoPriority;
    if (o == n)
        return;
    if (o == 0) {
        // Others move up only if the number is in use: with 1 and 3 given, choosing 2 fills the
        // gap and 3 stays.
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
        // The branches test the number from before the move, so no row is shifted twice. With 1,
        // 2, 3, 4 and the 4 moved to 2, the 4 becomes 2, 3 becomes 4, 2 becomes 3 and 1 stays.
        // Rows at 0 match no branch, as both o and n are at least 1 here.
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

// SaveAntibioticPanel does not make this check itself, so it has to be asked before saving.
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

bool AntibioticPanelChanged(const AntibioticPanel& panel, const QString& site)
{
    // Compares by working out the actual writes, so a change the user has undone, such as a row
    // taken out and put back at its place, no longer counts.
    if (AntibioticPanelsFile::writesOf(panel.Group, site, panel).shownChange)
        return true;
    // The lists shown, to be stored under a site typed since they were read.
    return site.trimmed() != panel.Site.trimmed() && !(panel.Primary.isEmpty() && panel.Secondary.isEmpty());
}

void SaveAntibioticPanel(const QString& group, const QString& site, const AntibioticPanel& panel)
{
    using namespace AntibioticPanelsFile;
    // Group and site must both be those the panel was read for; otherwise the loaded rows are not
    // the rows to write over.
    const bool sameSite = panel.Group == group && panel.Site.trimmed() == site.trimmed();
    // Also leaves a site that merely shows the default panel without rows of its own, as long as
    // nothing in the lists was changed.
    if (sameSite && !AntibioticPanelChanged(panel, site))
        return;
    db::Transaction t;
    if (sameSite && panel.Own) {
        const Writes w = writesOf(group, site, panel);
        // Deletes go first, freeing their keys for the updates and inserts that follow.
        for (int o : w.deleted) {
            const auto& l = panel.Loaded[o];
            // The columns outside the key are held to their loaded values, so a row edited
            // elsewhere since is not silently deleted; keyOf adds any NULL key column to them.
            db::Values held{{QStringLiteral("ListOrder"), l.listOrder}, {QStringLiteral("AutoReport"), l.autoReport},
                            {QStringLiteral("AutoReportIf"), l.autoReportIf},
                            {QStringLiteral("AutoPriority"), l.autoPriority}};
            const db::Values key = keyOf(l, held);
            db::deleteLoaded(db::Cnxn(0), QStringLiteral("ABDefinitions"), key, held);
        }
        // Rows changing list first leave their old place, then rows are added.
        for (const db::RowEdit& e : w.edits)
            if (e.existed)
                db::writeEdit(db::Cnxn(0), e);
        for (const db::RowEdit& e : w.edits)
            if (!e.existed)
                db::writeEdit(db::Cnxn(0), e);
    } else {
        // A panel of its own for the site, only while it still has none: one
        // stored meanwhile at another workstation is not written over.
        if (db::exists(0, "SELECT 1 FROM ABDefinitions WHERE OrganismGroup = ? AND Site = ?", {group, site}))
            throw db::ChangedElsewhere(QStringLiteral("ABDefinitions"),
                                       {{QStringLiteral("OrganismGroup"), group}, {QStringLiteral("Site"), site}},
                                       {QStringLiteral("AntibioticName")}, QString(), __LINE__);
        // The default panel's rows without a site, shown and saved as "Generic", become its rows.
        if (isGeneric(site))
            for (const auto& l : panel.Loaded)
                if (l.site.isNull()) {
                    // Those standing in a list are written again by newPanelRows with the site
                    // filled in, so the old copies must go.
                    db::Values held;
                    const db::Values key = keyOf(l, held);
                    db::deleteLoaded(db::Cnxn(0), QStringLiteral("ABDefinitions"), key, held);
                }
        // Origins play no part here: the lists are written whole, including rows the user did not
        // touch.
        const QList<QVariantList> rows = newPanelRows(group, site, panel);
        // Lists the user has emptied give no rows, and there is nothing to insert.
        if (!rows.isEmpty())
            db::insertRows(db::Cnxn(0), QStringLiteral("ABDefinitions"),
                           {"AntibioticName", "OrganismGroup", "Site", "ListOrder", "PriSec", "AutoReport",
                            "AutoReportIf", "AutoPriority"},
                           rows);
    }
    // The group's rows without a site belong to the default panel: saving it
    // leaves none of them beside it.
    if (isGeneric(site))
        db::exec(0, "DELETE FROM ABDefinitions WHERE OrganismGroup = ? AND Site IS NULL", {group});
    // Reached only when no write above has thrown; an exception leaves the function with the
    // transaction uncommitted.
    t.commit();
}

} // namespace qv
