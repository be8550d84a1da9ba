/*
 * Serves the organism lists: it reads groups, sites and organisms, holds one group in an editable
 * grid, and saves that grid as edits and deletes; negative-result wordings and the microbiology
 * list types are handled beside it. Each grid row carries a key behind its cells: R and an index
 * for a row read, N and a counter for one added. The rows as read stay in m_stored under their R
 * keys, and edits() and deletes() work out what to write by setting the grid against them.
 * SaveOrganismEdits writes both in one transaction, and retake() moves the user's work onto
 * freshly read rows.
 */
#include "microbatch/Organisms.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/RetakeRows.h"
#include <QHash>
#include <QSet>

namespace qv {

namespace OrganismsFile {
const QString Generic = QStringLiteral("Generic");

// A NULL ListOrder sorts as 0, so rows without a place come before those numbered from 1; equal
// places go by code.
QStringList listTexts(const QString& type)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, "SELECT Text FROM Lists WHERE ListType = ? ORDER BY COALESCE(ListOrder, 0), Code", {type}))
        out.append(r["Text"].trimmed());
    return out;
}

// microListType takes an entry by its option number less one, so the order here is the numbering
// callers use. MicroListAddCaption cuts the last character off the third text, so each must end in
// one that can go.
constexpr MicroListType Types[MicroListTypeCount] = {
    {"Organism Groups", "OR", "Organisms."}, {"Ovae", "OV", "Ova."},
    {"Gram Stains", "GS", "Gram Stains."},   {"Wet Preps", "WP", "Wet Preps."},
    {"Casts", "CA", "Casts."},               {"Crystals", "CR", "Crystals."},
    {"Miscellaneous", "MI", "Miscellaneous."}, {"Qualifiers", "MQ", "Qualifiers"},
};
} // namespace OrganismsFile

QStringList OrganismGroups()
{
    return OrganismsFile::listTexts(QStringLiteral("OR"));
}

QStringList OrganismSites()
{
    return QStringList{OrganismsFile::Generic} + OrganismsFile::listTexts(QStringLiteral("SI"));
}

QList<StoredOrganism> ReadOrganisms(const QString& group)
{
    QList<StoredOrganism> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, Name, ShortName, ReportName, Site, MystriaName, ListOrder FROM Organisms "
                                     "WHERE GroupName = ? ORDER BY COALESCE(ListOrder, 0), Name",
                                     {group})) {
        // `shown` turns NULL into empty text, while `read` keeps the raw values, so a save can
        // still tell them apart. The names in `read` are put in lower case, and lookups must use
        // that form.
        StoredOrganism o{Organism{r["Code"].toString(), r["Name"].toString(), r["ShortName"].toString(),
                                  r["ReportName"].toString(), r["Site"].toString(), r["MystriaName"].toString()},
                         {}};
        for (int i = 0; i < r.count(); ++i)
            o.read.insert(r.name(i).toLower(), r[i].value());
        out.append(o);
    }
    return out;
}

QList<Organism> LoadOrganisms(const QString& group)
{
    QList<Organism> out;
    for (const StoredOrganism& o : ReadOrganisms(group))
        out.append(o.shown);
    return out;
}

// ---- the grid of one group ----

namespace OrganismsFile {
// The columns a row read may change in the grid, with the cell that shows each.
const QList<std::pair<QString, int>> EditedColumns = {{QStringLiteral("Code"), OrganismGrid::Code},
                                                     {QStringLiteral("ShortName"), OrganismGrid::ShortName},
                                                     {QStringLiteral("ReportName"), OrganismGrid::ReportName},
                                                     {QStringLiteral("MystriaName"), OrganismGrid::MystriaName}};

// Names are matched in this form throughout the grid, so " E. Coli" and "e. coli" count as one
// organism.
QString folded(const QString& name) { return name.trimmed().toCaseFolded(); }
QString siteOrGeneric(const QString& site) { return site.trimmed().isEmpty() ? Generic : site.trimmed(); }
} // namespace OrganismsFile

void OrganismGrid::load(const QString& group, const QList<StoredOrganism>& given)
{
    const QList<StoredOrganism> rows = given; // may be this grid's own
    m_group = group;
    m_read = rows;
    m_stored.clear();
    QList<std::pair<QString, BoxRule>> columns;
    // Name and Site are left out of the compared columns: they are what finds a stored row again
    // when it is saved.
    for (const auto& [column, cell] : OrganismsFile::EditedColumns)
        columns.append({column, BoxRule::text()});
    m_stored.setColumns(columns);
    QList<QStringList> cells;
    for (int i = 0; i < rows.size(); ++i) {
        // The number is the row's index in m_read; retake() cuts off the R to get it back.
        const QString key = QStringLiteral("R%1").arg(i);
        const Organism& o = rows[i].shown;
        cells.append({o.Code, o.Name, o.ShortName, o.ReportName, o.Site, o.MystriaName, key});
        m_stored.add(key, {{QStringLiteral("GroupName"), group}}, rows[i].read);
    }
    m_rows.load(cells);
    // Moves are judged against this order, which after a load is the order read.
    m_baseOrder = m_stored.keys();
    m_added = 0;
}

// Describes the earlier load, the rows stored now and the grid in one RetakeInput and lets
// RetakeRows merge them. The new rows then become the base, and the merged rows go into the grid
// on top of it.
void OrganismGrid::retake(const QList<StoredOrganism>& given)
{
    using OrganismsFile::folded;
    const QList<StoredOrganism> stored = given; // may be this grid's own
    // A row read is the same row stored now while its group, name and site
    // are; an organism added (or a row changed here and deleted elsewhere) is
    // written over the row stored under its name, as a save writes it.
    const auto identity = [](const QHash<QString, QVariant>& read) -> QString {
        // The site goes in as stored, with no default put in its place, since one name may stand
        // at two sites. The group is not needed, as a grid holds just one.
        return folded(read.value(QStringLiteral("name")).toString()) + QLatin1Char('\n')
               + folded(read.value(QStringLiteral("site")).toString());
    };
    const auto cellsOf = [](const Organism& o) {
        return QStringList{o.Code, o.Name, o.ShortName, o.ReportName, o.Site, o.MystriaName};
    };
    RetakeInput in;
    for (const StoredOrganism& o : m_read)
        in.loadedIds.append(identity(o.read));
    for (const StoredOrganism& o : stored) {
        in.storedCells.append(cellsOf(o.shown));
        in.storedIds.append(identity(o.read));
        in.storedAddedIds.append(folded(o.shown.Name));
    }
    // R7 becomes loaded index 7; a row that was not read gets -1.
    for (int i = 0; i < m_rows.count(); ++i)
        in.grid.append({at(i), m_stored.has(rowKey(i)) ? rowKey(i).mid(1).toInt() : -1});
    in.typed = [&](int row, int column) {
        const auto& r = in.grid[row];
        // For index -1 m_read.value() gives an empty organism, so in a row added every cell with
        // text counts as typed. The lambda refers to `in` and m_read, so both must stay as they
        // are until RetakeRows returns.
        return r.cells.value(column).trimmed() != cellsOf(m_read.value(r.loaded).shown).value(column).trimmed();
    };
    in.idOf = [](const QStringList& cells) { return folded(cells.value(Name)); };
    in.isBlank = [](const QStringList& cells) { return cells.join(QString()).trimmed().isEmpty(); };
    QStringList keptOrder;
    const QStringList nowOrder = baseOrderNow();
    // Rows taken off the grid are dropped from the base order first, so a removal alone is no
    // move: base R0, R1, R2 with R0, R2 left is not reordered.
    for (const QString& key : m_baseOrder)
        if (nowOrder.contains(key))
            keptOrder.append(key);
    in.reordered = nowOrder != keptOrder;
    const QList<RetakenRow> rows = RetakeRows(in);

    // load() replaces m_read and zeroes the counter, so it comes after the merge. The counter is
    // put back so that new N keys go on from the old ones.
    const int added = m_added;
    load(m_group, stored);
    m_added = added;
    QList<QStringList> cells;
    for (const RetakenRow& r : rows) {
        QStringList c = r.cells;
        // The key belongs at index Columns, so the cells are brought to exactly that length before
        // it is appended.
        c.resize(Columns);
        // A row added stays added: the save writes it over the row stored
        // under its name, site and place included.
        c.append(r.blank ? QString() : !r.added ? QStringLiteral("R%1").arg(r.stored) : QStringLiteral("N%1").arg(++m_added));
        cells.append(c);
    }
    // Only the visible rows are replaced. m_baseOrder still holds the stored order from load(), so
    // an order the user gave earlier goes on counting as a move.
    m_rows.load(cells);
}

void OrganismGrid::append(const Organism& o)
{
    // An N key is not in m_stored, which holds R keys only; that is how a row added is told from a
    // row read.
    m_rows.append({o.Code, o.Name, o.ShortName, o.ReportName, o.Site, o.MystriaName,
                   QStringLiteral("N%1").arg(++m_added)});
}

void OrganismGrid::remove(int i) { m_rows.remove(i); }

void OrganismGrid::setCell(int i, int col, const QString& text)
{
    // The cell at index Columns is the row key, and this bound keeps typed text out of it.
    if (col >= 0 && col < Columns)
        m_rows.setCell(i, col, text);
}

// The keys of the rows read in the order they stand now; rows added or blank are passed over.
QStringList OrganismGrid::baseOrderNow() const
{
    QStringList out;
    for (int i = 0; i < m_rows.count(); ++i)
        if (m_stored.has(rowKey(i)))
            out.append(rowKey(i));
    return out;
}

void OrganismGrid::sortBy(int col)
{
    m_rows.sortBy(col);
    // A view: the order a save keeps is the sorted one.
    m_baseOrder = baseOrderNow();
}

// The function returned looks the cell up by row number when it is called, so use it before rows
// are moved or removed. A column outside EditedColumns reads as empty.
std::function<QString(const QString&)> OrganismGrid::stateOf(int i) const
{
    return [this, i](const QString& column) {
        for (const auto& [name, cell] : OrganismsFile::EditedColumns)
            if (name == column)
                return m_rows.cell(i, cell);
        return QString();
    };
}

// Worked out anew at each call, so a text typed and then put back leaves nothing to save.
bool OrganismGrid::changed() const { return !edits().isEmpty() || !deletes().isEmpty(); }

// Walks the grid from the top and yields at most one edit per name. A row is written over the row
// it was read from, over the first row read of the same name when it was added, or as a new row
// when the name is unknown.
QList<db::RowEdit> OrganismGrid::edits() const
{
    using OrganismsFile::folded;
    // The lowest row of each name prevails; a nameless row keeps its place only.
    QHash<QString, int> lowest;
    for (int i = 0; i < m_rows.count(); ++i)
        if (!folded(m_rows.cell(i, Name)).isEmpty())
            lowest.insert(folded(m_rows.cell(i, Name)), i);
    // The first row read of each name: an organism added under it writes over it.
    QHash<QString, QString> readByName;
    for (const QString& key : m_stored.keys()) {
        const QString name = folded(m_stored.loaded(key, QStringLiteral("Name")).toString());
        if (!readByName.contains(name))
            readByName.insert(name, key);
    }
    // Only the rows read still listed in the order kept count as a move.
    QStringList kept;
    const QStringList now = baseOrderNow();
    for (const QString& key : m_baseOrder)
        if (now.contains(key))
            kept.append(key);
    const bool reordered = now != kept;
    // Rows added are placed below this number as long as the user has moved nothing.
    int highest = 0;
    for (const QString& key : m_stored.keys())
        highest = std::max(highest, m_stored.loaded(key, QStringLiteral("ListOrder")).toInt());

    QList<db::RowEdit> out;
    int below = 0;
    for (int i = 0; i < m_rows.count(); ++i) {
        const QString name = folded(m_rows.cell(i, Name));
        if (name.isEmpty() || lowest.value(name) != i)
            continue;
        const int place = i + 1;
        // Empty only for a row added under a name that was not among the rows read.
        QString readKey = m_stored.has(rowKey(i)) ? rowKey(i) : readByName.value(name);
        if (readKey.isEmpty()) {
            db::RowEdit e{QStringLiteral("Organisms"),
                          {{QStringLiteral("GroupName"), m_group}, {QStringLiteral("Name"), m_rows.cell(i, Name).trimmed()}}};
            e.existed = false;
            e.set(QStringLiteral("Code"), QVariant(), m_rows.cell(i, Code).trimmed());
            e.set(QStringLiteral("ShortName"), QVariant(), m_rows.cell(i, ShortName).trimmed());
            e.set(QStringLiteral("ReportName"), QVariant(), m_rows.cell(i, ReportName).trimmed());
            e.set(QStringLiteral("Site"), QVariant(), OrganismsFile::siteOrGeneric(m_rows.cell(i, Site)));
            // With stored places 1, 2 and 999 and nothing moved, a row added fourth gets max(4,
            // 1000) = 1000 and the next one 1001. After a move the row's plain place, 4, is used,
            // since the rows read are renumbered too.
            e.set(QStringLiteral("ListOrder"), QVariant(), reordered ? place : std::max(place, highest + ++below));
            e.set(QStringLiteral("MystriaName"), QVariant(), m_rows.cell(i, MystriaName).trimmed());
            out.append(e);
            continue;
        }
        db::RowEdit e = m_stored.edit(readKey, QStringLiteral("Organisms"), stateOf(i));
        // Found by its name and site as read (a group may list one name at two sites).
        e.unchanged = m_stored.loadedValues(readKey, {QStringLiteral("Name"), QStringLiteral("Site")});
        const QVariant order = m_stored.loaded(readKey, QStringLiteral("ListOrder"));
        if (readKey != rowKey(i)) {
            // Added again under a name read: that row takes this one's site and place.
            const QVariant site = m_stored.loaded(readKey, QStringLiteral("Site"));
            if (site.toString().trimmed() != OrganismsFile::siteOrGeneric(m_rows.cell(i, Site)))
                e.set(QStringLiteral("Site"), site, OrganismsFile::siteOrGeneric(m_rows.cell(i, Site)));
            if (order.isNull() || order.toInt() != place)
                e.set(QStringLiteral("ListOrder"), order, place);
        } else if (reordered && (order.isNull() || order.toInt() != place)) {
            // Only a move renumbers a row read. Removing the row above leaves its stored number
            // alone, so a removal does not rewrite the rest of the group.
            e.set(QStringLiteral("ListOrder"), order, place);
        }
        if (e.changed())
            out.append(e);
    }
    return out;
}

// Pairs the key of each row read that has left the grid with the values it must still hold to be
// deleted.
QList<std::pair<db::Values, db::Values>> OrganismGrid::deletes() const
{
    using OrganismsFile::folded;
    QSet<QString> listed;
    QSet<QString> addedNames;
    for (int i = 0; i < m_rows.count(); ++i) {
        listed.insert(rowKey(i));
        if (!m_stored.has(rowKey(i)) && !folded(m_rows.cell(i, Name)).isEmpty())
            addedNames.insert(folded(m_rows.cell(i, Name)));
    }
    QList<std::pair<db::Values, db::Values>> out;
    QSet<QString> takenOver;
    for (const QString& key : m_stored.keys()) {
        // This must pick the same row as readByName in edits(). If a name was read as R0 and R1,
        // both were removed and the name was added again, R0 is written over and R1 is deleted.
        const QString name = folded(m_stored.loaded(key, QStringLiteral("Name")).toString());
        // The first row read of a name added again is written over, not deleted.
        if (addedNames.contains(name) && !takenOver.contains(name)) {
            takenOver.insert(name);
            continue;
        }
        if (listed.contains(key))
            continue;
        // ListOrder is not among the values compared, so a new place given elsewhere does not
        // refuse the delete.
        out.append({m_stored.key(key),
                    m_stored.loadedValues(key, {QStringLiteral("Name"), QStringLiteral("Site"), QStringLiteral("Code"),
                                                QStringLiteral("ShortName"), QStringLiteral("ReportName"),
                                                QStringLiteral("MystriaName")})});
    }
    return out;
}

void SaveOrganismEdits(const OrganismGrid& grid)
{
    // Both lists are built before the first write, from the same state of the grid.
    const QList<db::RowEdit> edits = grid.edits();
    const auto deletes = grid.deletes();
    if (edits.isEmpty() && deletes.isEmpty())
        return;
    db::Transaction t;
    // Deletes go first. Say a name was read at sites A and B, both rows were removed and the name
    // was added at B: the A row is rewritten to B, and a later delete of the old B row could match
    // it as well.
    for (const auto& [key, loaded] : deletes)
        db::deleteLoaded(db::Cnxn(0), QStringLiteral("Organisms"), key, loaded);
    for (const db::RowEdit& e : edits)
        db::writeEdit(db::Cnxn(0), e);
    t.commit();
}

QList<NegativeResult> LoadNegativeResults(const QString& site)
{
    QList<NegativeResult> out;
    // An empty site also finds rows whose Site is NULL.
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, Name FROM Organisms WHERE GroupName = ? AND "
                                     "COALESCE(Site, '') = ? ORDER BY COALESCE(ListOrder, 0), Name",
                                     {NegativeResultsGroup, site}))
        out.append(NegativeResult{r["Code"].toString(), r["Name"].toString()});
    return out;
}

QStringList NegativeResultTexts()
{
    QStringList out;
    // Read across all sites, so DISTINCT lists a wording used at several of them once.
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT Name FROM Organisms WHERE GroupName = ? ORDER BY Name",
                                     {NegativeResultsGroup}))
        out.append(r["Name"].toString());
    return out;
}

bool AddNegativeResult(const QString& site, QString code, QString text)
{
    code = code.trimmed().toUpper();
    text = text.trimmed();
    if (code.isEmpty() || text.isEmpty())
        return false;
    db::Transaction t;
    // The update goes first and its row count tells whether the site already has this code; only a
    // count of 0 leads to the insert. Either way the wording gets place 999, which sorts it behind
    // lower places, so a code already listed loses its earlier place.
    const qint64 updated = db::exec(0,
                                    "UPDATE Organisms SET Name = ?, ListOrder = 999 WHERE GroupName = ? AND "
                                    "COALESCE(Site, '') = ? AND Code = ?",
                                    {text, NegativeResultsGroup, site, code});
    if (updated == 0)
        db::insert(db::Cnxn(0), "Organisms",
                   {{"Code", code}, {"Name", text}, {"GroupName", NegativeResultsGroup}, {"Site", site},
                    {"ListOrder", 999}});
    t.commit();
    return true;
}

void DeleteNegativeResult(const QString& site, const QString& code, const QString& name)
{
    // Code and name must both match, so a wording renamed since it was listed stays; no error is
    // raised when nothing matches.
    db::exec(0, "DELETE FROM Organisms WHERE GroupName = ? AND COALESCE(Site, '') = ? AND Code = ? AND Name = ?",
             {NegativeResultsGroup, site, code, name});
}

void SaveNegativeResultOrder(const QString& site, const QStringList& names)
{
    db::Transaction t;
    // Places are written without a look at the stored ones, unlike the overload that takes the
    // wordings as read. Rows are found by name, so rows sharing a name all get the same number.
    for (int i = 0; i < names.size(); ++i)
        db::exec(0, "UPDATE Organisms SET ListOrder = ? WHERE GroupName = ? AND COALESCE(Site, '') = ? AND Name = ?",
                 {i + 1, NegativeResultsGroup, site, names[i]});
    t.commit();
}

// Options count from 1: 1 gives Organism Groups, and 0 or a number past the last gives null. The
// pointer is into a constant table, so nothing is to be freed.
const MicroListType* microListType(int option)
{
    if (option < 1 || option > MicroListTypeCount)
        return nullptr;
    return &OrganismsFile::Types[option - 1];
}

QString MicroListAddCaption(int option)
{
    const MicroListType* t = microListType(option);
    if (!t)
        return QStringLiteral("Add New ");
    const QString caption = QLatin1String(t->caption);
    // The last character goes: "Ova." gives "Add New Ova" and "Qualifiers" gives "Add New
    // Qualifier".
    return QStringLiteral("Add New ") + caption.left(caption.size() - 1);
}

} // namespace qv
