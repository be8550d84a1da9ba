/*
 * Holds a snapshot of each row as loaded and works out, on request, what the screen's present
 * states change in it. changedColumns() is the core: changed(), refusal() and edit() all build on
 * it, so they agree on what counts as a change. Callers set the column rules first, add rows, and
 * ask refusal() before edit(), which throws on a state that cannot be stored. Column names match
 * in any case, row keys exactly.
 */
#include "frame/core/EditRows.h"
#include "db/SqlError.h"

namespace qv {

const BoxRule* EditRows::rule(const QString& column) const
{
    for (const auto& [name, r] : m_columns)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

void EditRows::add(const QString& rowKey, const db::Values& key, const QHash<QString, QVariant>& loaded)
{
    // Values are filed under lower-case column names, the form the lookups use. Adding a key again
    // replaces its snapshot but keeps its place in the order.
    Loaded l;
    l.key = key;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        l.values.insert(it.key().toLower(), it.value());
    if (!m_rows.contains(rowKey))
        m_order.append(rowKey);
    m_rows.insert(rowKey, l);
}

void EditRows::addNew(const QString& rowKey, const db::Values& key)
{
    // No loaded values are kept, so an edit of this row carries an invalid QVariant as each
    // column's old value.
    Loaded l;
    l.key = key;
    l.existed = false;
    if (!m_rows.contains(rowKey))
        m_order.append(rowKey);
    m_rows.insert(rowKey, l);
}

void EditRows::remove(const QString& rowKey)
{
    m_rows.remove(rowKey);
    m_order.removeAll(rowKey);
}

bool EditRows::existed(const QString& rowKey) const
{
    const auto it = m_rows.constFind(rowKey);
    return it != m_rows.cend() && it->existed;
}

const db::Values& EditRows::key(const QString& rowKey) const
{
    // An unknown key gets this shared empty list, since the method returns a reference and needs
    // something that outlives the call.
    static const db::Values none;
    const auto it = m_rows.constFind(rowKey);
    return it == m_rows.cend() ? none : it->key;
}

QVariant EditRows::loaded(const QString& rowKey, const QString& column) const
{
    const auto it = m_rows.constFind(rowKey);
    return it == m_rows.cend() ? QVariant() : it->values.value(column.toLower());
}

QString EditRows::shownAtLoad(const QString& rowKey, const QString& column) const
{
    const BoxRule* r = rule(column);
    const QVariant v = loaded(rowKey, column);
    return r ? r->show(v) : BoxRule::text().show(v);
}

QStringList EditRows::changedColumns(const QString& rowKey, const StateNow& now) const
{
    QStringList out;
    const auto it = m_rows.constFind(rowKey);
    if (it == m_rows.cend())
        return out;
    // A new row has nothing to compare with, so any state that is not blank counts. For a stored
    // row the loaded value is first put through the rule's show(), so that two shown states are
    // compared, not a state with a raw value.
    for (const auto& [column, r] : m_columns) {
        const QString state = now(column);
        if (!it->existed) {
            if (!state.trimmed().isEmpty())
                out.append(column);
            continue;
        }
        if (!r.same(state, r.show(it->values.value(column.toLower()))))
            out.append(column);
    }
    return out;
}

bool EditRows::changed(const QString& rowKey, const StateNow& now) const
{
    // A new row counts as changed even while all its boxes are blank; an unknown key does not.
    if (!existed(rowKey) && has(rowKey))
        return true;
    return !changedColumns(rowKey, now).isEmpty();
}

QString EditRows::refusal(const QString& rowKey, const StateNow& now) const
{
    for (const QString& column : changedColumns(rowKey, now)) {
        QString why;
        // rule() cannot return null here, because the column names come from m_columns itself.
        if (!rule(column)->store(now(column), &why, column).isValid())
            return why;
    }
    return {};
}

db::RowEdit EditRows::edit(const QString& rowKey, const QString& table, const StateNow& now) const
{
    db::RowEdit e;
    e.table = table;
    const auto it = m_rows.constFind(rowKey);
    // An unknown key yields an edit with just the table name: no key and no changes.
    if (it == m_rows.cend())
        return e;
    e.key = it->key;
    e.existed = it->existed;
    for (const QString& column : changedColumns(rowKey, now)) {
        QString why;
        const QVariant value = rule(column)->store(now(column), &why, column);
        if (!value.isValid())
            throw Error(why); // ask refusal() first: nothing is stored as something else
        e.changes.append({column, it->values.value(column.toLower()), value});
    }
    return e;
}

db::Values EditRows::loadedValues(const QString& rowKey, const QStringList& columns) const
{
    db::Values out;
    // A column that was not loaded still gets an entry, with an invalid QVariant as its value.
    for (const QString& c : columns)
        out.append({c, loaded(rowKey, c)});
    return out;
}

} // namespace qv
