/*
 * Reads and edits test panels, which are stored as one row per member test in Panels, EndPanels or
 * IPanels, and sets the method and allergy mark of ImmunoCAP tests. Callers pick a table by
 * department or name, and the shared check on table names then guards the panel statements built
 * from it. Most panel work is limited to the current site, but bar codes are read and set across
 * sites. Allergy panels are IPanels rows of type AL whose panel names come from the immunology
 * test definitions. Adding a member checks, inserts and commits in one transaction.
 */
#include "orders/PanelStore.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include <QHash>

namespace qv::orders {

namespace {

namespace panelstore {
QString site()
{
    return HospName[0];
}
} // namespace panelstore

// Table names come only from this list.
const QStringList kPanelTables{QStringLiteral("Panels"), QStringLiteral("EndPanels"), QStringLiteral("IPanels")};

// A table name cannot be a bound parameter, so it is put into the SQL as text. The spelling
// returned is the list's own, never the caller's. Case is ignored but blanks are not trimmed, so "
// panels" is accepted by PanelTableNamed and refused here.
QString checkedTable(const QString& table)
{
    for (const QString& t : kPanelTables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    fail(QStringLiteral("No panel table %1").arg(table));
    return {};
}

// Panel, member, sample type and site together identify a member row. Both add functions ask this
// inside their transaction before they insert.
bool panelRowExists(const QString& table, const QString& panel, const QString& member, const QString& typeCode)
{
    return db::exists(0,
                      QStringLiteral("SELECT 1 FROM %1 WHERE PanelType = ? AND Hospital = ? AND Content = ? "
                                     "AND PanelName = ?")
                          .arg(checkedTable(table)),
                      {typeCode, panelstore::site(), member, panel});
}

// Tells a panel definition from a single test by the second character of its code, in either case:
// "AX1" and "ax1" are panels, "XA1" is not. A null code satisfies neither this condition nor its
// NOT, so such a row is in neither allergy list.
const QString kAllergyPanelCode = QStringLiteral("upper(substr(Code, 2, 1)) = 'X'");

} // namespace

// Case and surrounding blanks are ignored. A department other than these three has no panel tables
// and gives nullopt, which the caller must test for.
std::optional<PanelTables> PanelTablesFor(const QString& department)
{
    const QString d = department.trimmed().toLower();
    if (d == QLatin1String("biochemistry"))
        return PanelTables{QStringLiteral("Panels"), QStringLiteral("BioTestDefinitions"), QStringLiteral("Biochemestry")};
    if (d == QLatin1String("endocrinology"))
        return PanelTables{QStringLiteral("EndPanels"), QStringLiteral("EndTestDefinitions"),
                           QStringLiteral("Endocrinology")};
    if (d == QLatin1String("immunology"))
        return PanelTables{QStringLiteral("IPanels"), QStringLiteral("ImmTestDefinitions"), QStringLiteral("Immunology")};
    return std::nullopt;
}

std::optional<QString> PanelTableNamed(const QString& name)
{
    for (const QString& t : kPanelTables)
        if (t.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

QStringList SampleTypeTexts()
{
    QStringList out;
    for (const QString& t : ListTexts(QStringLiteral("ST"), false))
        out << t.trimmed();
    return out;
}

QString SampleTypeCode(const QString& text)
{
    return ListCodeFor(QStringLiteral("ST"), text);
}

// A name with several definitions in use is listed once, at its lowest print priority: rows at 5
// and 2 place it at 2, ahead of a name at 3. Names of equal priority go alphabetically.
QStringList PanelTestNames(const PanelTables& t, const QString& typeCode)
{
    // The name put into the SQL is one of three literals, not the caller's text. Anything
    // unrecognised reads the biochemistry definitions.
    const QString defs = t.definitions == QLatin1String("EndTestDefinitions")   ? QStringLiteral("EndTestDefinitions")
                         : t.definitions == QLatin1String("ImmTestDefinitions") ? QStringLiteral("ImmTestDefinitions")
                                                                                : QStringLiteral("BioTestDefinitions");
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT LongName FROM %1 WHERE SampleType = ? AND InUse = 1 "
                                                       "GROUP BY LongName ORDER BY MIN(PrintPriority), LongName")
                                            .arg(defs),
                                     {typeCode}))
        out << r["LongName"].toString().trimmed();
    return out;
}

// Builds the tree in one pass by comparing each row with the last node only, so the query must
// keep ordering by PanelName. Rows A/x, A/y, B/z give node A with two members and node B with one.
QList<PanelNode> PanelTree(const QString& table, const QString& typeCode)
{
    QList<PanelNode> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName, Content FROM %1 WHERE PanelType = ? "
                                                       "AND Hospital = ? GROUP BY PanelName, Content "
                                                       "ORDER BY PanelName, Content")
                                            .arg(checkedTable(table)),
                                     {typeCode, panelstore::site()})) {
        const QString name = r["PanelName"].toString();
        // One node a panel, as the rows were grouped: whatever the case of each row's name.
        if (out.isEmpty() || db::boundKey(out.last().name) != db::boundKey(name))
            out.append({name, {}});
        out.last().members << r["Content"].toString();
    }
    return out;
}

// Returns false, with nothing added, when the test is already in the panel for this site and
// sample type. A panel has no record of its own here, so adding a first member is what creates it.
bool AddPanelItem(const QString& table, const QString& panel, const QString& member, const QString& typeCode)
{
    const QString t = checkedTable(table);
    db::Transaction tx;
    if (panelRowExists(t, panel, member, typeCode))
        return false;
    // Bar code and list order are repeated on each member row, so the new row copies them from the
    // panel's first member by Content.
    const QList<db::Row> first = db::rows(0,
                                          QStringLiteral("SELECT BarCode, ListOrder FROM %1 WHERE PanelType = ? "
                                                         "AND Hospital = ? AND PanelName = ? ORDER BY Content LIMIT 1")
                                              .arg(t),
                                          {typeCode, panelstore::site(), panel});
    QString barCode;
    // A new panel starts with an empty bar code and order 0. An existing panel whose first row has
    // no order gives 999, and one with order 4 gives 4.
    int order = 0;
    if (!first.isEmpty()) {
        barCode = first[0]["BarCode"].toString();
        order = first[0]["ListOrder"].isNull() ? 999 : first[0]["ListOrder"].toInt();
    }
    // Another workstation adding the same test to the panel at the same moment
    // wins; this one is told the test is in the panel.
    if (!db::writeUnlessTaken(tx.connection(), [&] {
            db::insert(tx.connection(), t,
                       {{QStringLiteral("PanelName"), panel},
                        {QStringLiteral("BarCode"), barCode},
                        {QStringLiteral("ListOrder"), order},
                        {QStringLiteral("Content"), member},
                        {QStringLiteral("PanelType"), typeCode},
                        {QStringLiteral("Hospital"), panelstore::site()}});
        }))
        return false;
    tx.commit();
    return true;
}

// Removing the last member also removes the panel from PanelTree, as the tree is built from member
// rows alone. A member that is not there is passed over without notice.
void RemovePanelItem(const QString& table, const QString& panel, const QString& member, const QString& typeCode)
{
    db::exec(0, QStringLiteral("DELETE FROM %1 WHERE Hospital = ? AND PanelType = ? AND PanelName = ? AND Content = ?")
                    .arg(checkedTable(table)),
             {panelstore::site(), typeCode, panel, member});
}

// Deletes the panel's member rows for this site and one sample type. The same panel name under
// another type or site stays.
void RemovePanel(const QString& table, const QString& panel, const QString& typeCode)
{
    db::exec(0, QStringLiteral("DELETE FROM %1 WHERE PanelType = ? AND PanelName = ? AND Hospital = ?")
                    .arg(checkedTable(table)),
             {typeCode, panel, panelstore::site()});
}

// Reads the rows of all sites and keeps the first met for each trimmed name. With 101 stored at
// site A and 102 at site B, the panel is listed once, with 101.
QList<PanelBarCode> PanelBarCodes(const QString& table, const QString& typeCode)
{
    QList<PanelBarCode> out;
    QStringList seen;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName, BarCode FROM %1 WHERE PanelType = ? "
                                                       "ORDER BY PanelName, Hospital")
                                            .arg(checkedTable(table)),
                                     {typeCode})) {
        const QString name = r["PanelName"].toString().trimmed();
        if (seen.contains(name))
            continue;
        seen << name;
        out.append({name, r["BarCode"].toString().trimmed()});
    }
    return out;
}

// Writes the code to the panel's member rows at every site, matching PanelBarCodes, which also
// reads across sites. The result counts rows, not panels: a panel of six members at one site gives
// 6, and 0 means no such panel.
int SetPanelBarCode(const QString& table, const QString& panel, const QString& typeCode, const QString& barCode)
{
    return int(db::exec(0,
                        QStringLiteral("UPDATE %1 SET BarCode = ? WHERE PanelName = ? AND PanelType = ?")
                            .arg(checkedTable(table)),
                        {barCode, panel, typeCode}));
}

// ---------------------------------------------------------------- allergy

QStringList ConjugateMethods()
{
    return ListTexts(QStringLiteral("Conjugate"), false);
}

// DISTINCT makes one entry of definition rows that agree in all five columns, so an entry can
// stand for several rows.
QList<AllergyTest> ImmunoCapTests()
{
    QList<AllergyTest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Code, LongName, ShortName, Method, "
                                                       "COALESCE(IsAllergy, 0) AS IsAllergy FROM ImmTestDefinitions "
                                                       "WHERE Analyser = 'ImmunoCAP' ORDER BY Code, LongName"))) {
        AllergyTest t{r["Code"].toString(), r["LongName"].toString(), r["ShortName"].toString(), r["Method"].toString(),
                      r["IsAllergy"].toInt() != 0};
        // The values as read are kept beside the editable ones, because SaveAllergyMethods finds
        // the rows by them. IsAllergy is kept after COALESCE, so a null is held as 0.
        for (const QString& c : {QStringLiteral("Code"), QStringLiteral("LongName"), QStringLiteral("ShortName"),
                                 QStringLiteral("Method"), QStringLiteral("IsAllergy")})
            t.read.append({c, r[c].value()});
        out.append(t);
    }
    return out;
}

// Names only the columns that differ from the listed test. SaveAllergyMethods builds its SET
// clause from the result and skips a change for which it is empty.
QStringList AllergyChange::columns() const
{
    QStringList out;
    if (method != listed.method)
        out.append(QStringLiteral("Method"));
    if (allergy != listed.allergy)
        out.append(QStringLiteral("IsAllergy"));
    return out;
}

// The changes stand or fall together: one that finds no row throws before the commit is reached.
void SaveAllergyMethods(const QList<AllergyChange>& changes)
{
    db::Transaction tx;
    db::Connection& c = tx.connection();
    for (const AllergyChange& ch : changes) {
        const QStringList columns = ch.columns();
        if (columns.isEmpty())
            continue;
        QString sql = QStringLiteral("UPDATE ImmTestDefinitions SET ");
        // Placeholders are filled by position, so the new values must be appended before those of
        // the WHERE clause, in the same order as their columns.
        db::Params params;
        QStringList sets;
        if (columns.contains(QStringLiteral("Method"))) {
            sets.append(QStringLiteral("Method = ?"));
            params.append(ch.method);
        }
        if (columns.contains(QStringLiteral("IsAllergy"))) {
            sets.append(QStringLiteral("IsAllergy = ?"));
            params.append(ch.allergy ? 1 : 0);
        }
        // Only the ImmunoCAP rows of the combination listed: a test of another
        // analyser sharing the long name keeps its own method, and a row
        // changed since it was listed is not written over.
        sql += sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Analyser = 'ImmunoCAP'");
        db::Values key;
        for (const auto& [column, value] : ch.listed.read) {
            sql += QStringLiteral(" AND ");
            // The list read a null IsAllergy as 0, so the column is compared the same way. A plain
            // "IsAllergy = 0" would miss null rows and report them as changed elsewhere.
            if (column == QLatin1String("IsAllergy")) {
                sql += QStringLiteral("COALESCE(IsAllergy, 0) = ?");
                params.append(value.toInt());
            } else {
                db::appendSameAsLoaded(c.dialect(), column, value, sql, params);
            }
            // Code and LongName are enough to name the test in the error, so the other columns
            // stay out of the key.
            if (column == QLatin1String("Code") || column == QLatin1String("LongName"))
                key.append({column, value});
        }
        // No row updated means the listed combination no longer exists. More than one is normal,
        // as an entry can cover several rows.
        if (db::exec(c, sql, params) < 1)
            throw db::ChangedElsewhere(QStringLiteral("ImmTestDefinitions"), key, columns, sql, __LINE__);
    }
    tx.commit();
}

// The tests that can be put into an allergy panel: immunology definitions of any analyser, less
// those that are panels themselves.
QList<ImmTest> AllergyMemberTests()
{
    QList<ImmTest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Code, ShortName, LongName FROM ImmTestDefinitions "
                                                       "WHERE NOT (%1) ORDER BY ShortName, Code")
                                            .arg(kAllergyPanelCode)))
        out.append({r["Code"].toString(), r["ShortName"].toString(), r["LongName"].toString()});
    return out;
}

// A panel exists through its definition, not its member rows. One without members is still listed,
// with an empty list, and member rows whose panel has no definition at this site do not show.
QList<PanelNode> AllergyPanels()
{
    // Two reads whatever the number of panels: the members of every allergy
    // panel of the site, then the panels.
    QHash<QString, QStringList> members;
    // Keyed by boundKey, the form PanelTree also compares, so a member row finds its panel even
    // where the two tables differ in the case of the name.
    for (const db::Row& m : db::rows(0, QStringLiteral("SELECT PanelName, Content FROM IPanels WHERE PanelType = 'AL' "
                                                       "AND Hospital = ? ORDER BY PanelName, Content"),
                                     {panelstore::site()}))
        members[db::boundKey(m["PanelName"].toString())] << m["Content"].toString();
    QList<PanelNode> out;
    for (const db::Row& p : db::rows(0, QStringLiteral("SELECT LongName FROM ImmTestDefinitions WHERE %1 AND Hospital = ? "
                                                       "ORDER BY PrintPriority, Code")
                                            .arg(kAllergyPanelCode),
                                     {panelstore::site()})) {
        const QString name = p["LongName"].toString();
        out.append({name, members.value(db::boundKey(name))});
    }
    return out;
}

// Works as AddPanelItem does, but copies nothing from the panel's other rows: list order is always
// 999 and no bar code is set. False means the test is already a member.
bool AddAllergyMember(const QString& panel, const QString& member)
{
    db::Transaction tx;
    if (panelRowExists(QStringLiteral("IPanels"), panel, member, QStringLiteral("AL")))
        return false;
    if (!db::writeUnlessTaken(tx.connection(), [&] {
            db::insert(tx.connection(), QStringLiteral("IPanels"),
                       {{QStringLiteral("PanelName"), panel},
                        {QStringLiteral("Content"), member},
                        {QStringLiteral("PanelType"), QStringLiteral("AL")},
                        {QStringLiteral("Hospital"), panelstore::site()},
                        {QStringLiteral("ListOrder"), 999}});
        }))
        return false;
    tx.commit();
    return true;
}

// The panel itself stays listed after its last member goes, because AllergyPanels takes it from
// the definitions.
void RemoveAllergyMember(const QString& panel, const QString& member)
{
    RemovePanelItem(QStringLiteral("IPanels"), panel, member, QStringLiteral("AL"));
}

} // namespace qv::orders
