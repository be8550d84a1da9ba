/*
 * Keeps the print formatting rules shown on a screen and works out what a save must write. Stored
 * rules are read into the list along with their raw column values; rules added later carry a flag,
 * and the edits are found by comparing the added rules with those raw values. The usual path is
 * read, refusal check, add, save, then saved() with the edits written. After a save refused for a
 * change made elsewhere, retake() rebuilds the list on fresh values so that the save can be tried
 * again. Names are matched trimmed and case-folded throughout the list.
 */
#include "microreports/PrintingRules.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/RetakeRows.h"
#include <utility>

namespace qv {

QStringList PrintingRuleTypes()
{
    return {QStringLiteral("Organisms"), QStringLiteral("Generic Results")};
}

QStringList PrintingRuleNames(const QString& type)
{
    QStringList out;
    // Any type other than "Organisms" gives no names, an unknown one included.
    if (type != QLatin1String("Organisms"))
        return out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Name FROM Organisms ORDER BY Name")))
        out.append(r["Name"].toString());
    return out;
}

namespace printingrules {

// Used both as the SELECT list and, split at ", ", as the keys of the values kept as read; the
// separator must stay a comma and one blank.
const QString kColumns = QStringLiteral("TestName, Criteria, Type, Bold, Italic, Underline");

PrintingRule ruleOf(const db::Row& r)
{
    PrintingRule rule;
    rule.TestName = r["TestName"].toString();
    rule.Criteria = r["Criteria"].toString();
    rule.Type = r["Type"].toString();
    rule.Bold = r["Bold"].toInt() != 0;
    rule.Italic = r["Italic"].toInt() != 0;
    rule.Underline = r["Underline"].toInt() != 0;
    return rule;
}

QList<db::Row> storedOfType(const QString& type)
{
    return db::rows(0, QStringLiteral("SELECT %1 FROM PrintingRules WHERE Type = ? ORDER BY Counter").arg(kColumns),
                    {type});
}

// The key under which rules are matched in memory: " E. Coli" and "e. coli " both become "e.
// coli". Look up m_read only with a name folded here.
QString folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace printingrules

QList<PrintingRule> LoadPrintingRules(const QString& type)
{
    QList<PrintingRule> out;
    for (const db::Row& r : printingrules::storedOfType(type))
        out.append(printingrules::ruleOf(r));
    return out;
}

// Tests run from cheapest to dearest, and the first that fails gives the message; the database is
// read only once the others have passed.
QString PrintingRuleRefusal(const PrintingRule& rule, const QList<PrintingRule>& shown)
{
    if (rule.TestName.isEmpty())
        return QStringLiteral("Please select test name");
    if (rule.Criteria.isEmpty())
        return QStringLiteral("Please enter criteria");
    if (!rule.Bold && !rule.Italic && !rule.Underline)
        return QStringLiteral("Please select atleast one formatting option");
    for (const PrintingRule& r : shown)
        if (r.TestName == rule.TestName)
            return QStringLiteral("Rule already exists");
    // The name is the table's key: a stored rule of the other type, not on
    // show, would be taken over by this one at the save.
    const QList<db::Row> stored =
        db::rows(0, QStringLiteral("SELECT Type FROM PrintingRules WHERE TestName = ?"), {rule.TestName});
    // A stored rule of the same type passes, and edits() then turns the new rule into an update of
    // it.
    for (const db::Row& r : stored)
        if (r["Type"].trimmed().compare(rule.Type.trimmed(), Qt::CaseInsensitive) != 0)
            return QStringLiteral("Rule already exists");
    return {};
}

void PrintingRuleList::read(const QString& type)
{
    load(printingrules::storedOfType(type));
    // Noted only after the read succeeded, for retake() to read again. Rows handed straight to
    // load() leave no type behind.
    m_types.append(type);
}

void PrintingRuleList::load(const QList<db::Row>& rows)
{
    for (const db::Row& r : rows) {
        m_items.append({printingrules::ruleOf(r), false});
        // The raw values are kept beside the rule because the conversion loses detail: a format
        // stored as null and one stored as 0 both show as not set, yet an edit must carry the old
        // value as read.
        QHash<QString, QVariant> read;
        for (const QString& c : printingrules::kColumns.split(QStringLiteral(", ")))
            read.insert(c, r[c].value());
        m_read.insert(printingrules::folded(r["TestName"].toString()), read);
    }
}

void PrintingRuleList::add(const PrintingRule& rule)
{
    m_items.append({rule, true});
}

QList<PrintingRule> PrintingRuleList::shown() const
{
    QList<PrintingRule> out;
    for (const Item& i : m_items)
        out.append(i.rule);
    return out;
}

void PrintingRuleList::revert()
{
    // Dropping the flagged items is enough: rules read are not altered in the list, and the values
    // in m_read stay valid.
    m_items.removeIf([](const Item& i) { return i.added; });
}

QList<db::RowEdit> PrintingRuleList::edits() const
{
    // Holds the names in the order first added, while the hash holds the latest rule for each.
    // Adding "E. coli" bold and then "E. COLI" italic gives one edit, italic only.
    QStringList order;
    QHash<QString, PrintingRule> last;
    for (const Item& i : m_items) {
        const QString name = printingrules::folded(i.rule.TestName);
        if (!i.added || name.isEmpty())
            continue;
        if (!last.contains(name))
            order.append(name);
        last.insert(name, i.rule);
    }
    QList<db::RowEdit> out;
    for (const QString& name : order) {
        const PrintingRule& now = last[name];
        const auto read = m_read.constFind(name);
        // No rule of this name was read, so the edit is an insert: existed is false and the old
        // values are empty.
        if (read == m_read.cend()) {
            db::RowEdit e{QStringLiteral("PrintingRules"), {{QStringLiteral("TestName"), now.TestName.trimmed()}}};
            e.existed = false;
            e.set(QStringLiteral("Criteria"), QVariant(), now.Criteria);
            e.set(QStringLiteral("Type"), QVariant(), now.Type);
            e.set(QStringLiteral("Bold"), QVariant(), int(now.Bold));
            e.set(QStringLiteral("Italic"), QVariant(), int(now.Italic));
            e.set(QStringLiteral("Underline"), QVariant(), int(now.Underline));
            out.append(e);
            continue;
        }
        // Keyed by the name as read, not as typed, so the update finds the stored row and its
        // spelling stays.
        db::RowEdit e{QStringLiteral("PrintingRules"), {{QStringLiteral("TestName"), read->value(QStringLiteral("TestName"))}}};
        for (const auto& [column, text] : {std::pair{QStringLiteral("Criteria"), now.Criteria},
                                           std::pair{QStringLiteral("Type"), now.Type}})
            if (read->value(column).toString() != text)
                e.set(column, read->value(column), text);
        // A format stored as nothing shows as not set: only a format ticked
        // otherwise than shown is a change.
        for (const auto& [column, on] : {std::pair{QStringLiteral("Bold"), now.Bold},
                                         std::pair{QStringLiteral("Italic"), now.Italic},
                                         std::pair{QStringLiteral("Underline"), now.Underline}})
            if ((read->value(column).toInt() != 0) != on)
                e.set(column, read->value(column), int(on));
        // An added rule equal to the stored one writes nothing, and changed() stays false if it is
        // the only one.
        if (e.changed())
            out.append(e);
    }
    return out;
}

// Brings the values as read up to what was written; otherwise the next edits() would compare with
// outdated values. Pass the edits that were actually saved, and only after the commit.
void PrintingRuleList::saved(const QList<db::RowEdit>& written)
{
    for (const db::RowEdit& e : written) {
        const QString name = printingrules::folded(e.key.first().second.toString());
        QHash<QString, QVariant>& read = m_read[name];
        // operator[] has just made an empty entry for an inserted rule, so its name must be filled
        // in; an updated rule already holds its own.
        if (!e.existed)
            read.insert(QStringLiteral("TestName"), e.key.first().second);
        for (const db::ColumnChange& c : e.changes)
            read.insert(c.column, c.now);
    }
    for (Item& i : m_items)
        i.added = false;
}

// Describes the present grid to RetakeRows, reads the stored rules again and rebuilds the items
// from the merged rows. The grid must be captured first, since m_items is replaced at the end.
void PrintingRuleList::retake()
{
    using namespace printingrules;
    const auto cellsOf = [](const PrintingRule& r) {
        return QStringList{r.TestName, r.Criteria, r.Type, QString::number(int(r.Bold)), QString::number(int(r.Italic)),
                           QString::number(int(r.Underline))};
    };
    RetakeInput in;
    for (const Item& i : m_items) {
        // Rules read point to their place in loadedIds, taken as its size just before the append:
        // the first gets 0, the next 1. Added rules get -1.
        in.grid.append({cellsOf(i.rule), i.added ? -1 : int(in.loadedIds.size())});
        if (!i.added)
            in.loadedIds.append(folded(i.rule.TestName));
    }
    QList<PrintingRule> stored;
    m_read.clear();
    const auto keepRead = [&](const db::Row& r) {
        QHash<QString, QVariant> read;
        for (const QString& c : kColumns.split(QStringLiteral(", ")))
            read.insert(c, r[c].value());
        m_read.insert(folded(r["TestName"].toString()), read);
    };
    for (const QString& type : m_types)
        for (const db::Row& r : storedOfType(type)) {
            stored.append(ruleOf(r));
            in.storedCells.append(cellsOf(stored.last()));
            in.storedIds.append(folded(stored.last().TestName));
            keepRead(r);
        }
    // A name added here may be stored under a type not on show: a second
    // save writes over that rule too, as read now.
    QStringList addedNames;
    for (const Item& i : m_items)
        if (i.added)
            addedNames.append(folded(i.rule.TestName));
    // Reads the whole table and filters here, so that names are matched by the same folding as the
    // keys of m_read. These rows only renew the values as read; they are not put on show.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT %1 FROM PrintingRules").arg(kColumns)))
        if (addedNames.contains(folded(r["TestName"].toString())))
            keepRead(r);
    in.idOf = [](const QStringList& cells) { return folded(cells.value(0)); };
    in.typed = [](int, int) { return false; }; // rules read are never edited here, only added
    QList<Item> items;
    for (const RetakenRow& r : RetakeRows(in)) {
        // Cells follow the order of cellsOf, with formats as "1" or "0"; change both together.
        PrintingRule rule{r.cells.value(0), r.cells.value(1), r.cells.value(2), r.cells.value(3) == QLatin1String("1"),
                          r.cells.value(4) == QLatin1String("1"), r.cells.value(5) == QLatin1String("1")};
        // A row showing a stored rule as stored is a rule read; any other is
        // a rule added, still to be written.
        items.append({rule, r.stored < 0 || r.cells != in.storedCells[r.stored]});
    }
    m_items = items;
}

void SavePrintingRules(const PrintingRuleList& rules)
{
    // Worked out before the transaction opens, so a list without changes opens none. The list is
    // const and keeps its added flags; the caller reports success through saved().
    const QList<db::RowEdit> edits = rules.edits();
    if (edits.isEmpty())
        return;
    db::Transaction tx;
    // An exception from a write leaves before the commit, so no part of the edits is kept.
    for (const db::RowEdit& e : edits)
        db::writeEdit(tx.connection(), e);
    tx.commit();
}

} // namespace qv
