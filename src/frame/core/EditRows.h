#pragma once
// The rows of a list or grid as a screen loaded them, each by its key: the
// values stored, and each column's rule (BoxRules.h). What changed is
// computed against them from the states the screen holds now, never marked;
// a save writes only the changed columns of the changed rows, each over the
// values loaded (db::writeEdit), deletes only rows still as loaded, and
// inserts the rows added on the screen only while still absent.
//
//   m_rows.setColumns({{"Code", BoxRule::code(5)}, {"Text", BoxRule::text(320)}});
//   m_rows.add(code, {{"ListType", type}, {"Code", code}}, {{"Code", code}, {"Text", text}});
//   ...
//   db::RowEdit e = m_rows.edit(code, "Lists", [&](const QString& col) { return cellNow(code, col); });
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace qv {

class EditRows {
public:
    using StateNow = std::function<QString(const QString& column)>;

    void setColumns(const QList<QPair<QString, BoxRule>>& columns) { m_columns = columns; }
    const QList<QPair<QString, BoxRule>>& columns() const { return m_columns; }
    const BoxRule* rule(const QString& column) const;

    void clear() { m_rows.clear(); m_order.clear(); }
    // A stored row as loaded: its key columns and its values (column -> value as read).
    void add(const QString& rowKey, const db::Values& key, const QHash<QString, QVariant>& loaded);
    // A row added on the screen, not stored when loaded.
    void addNew(const QString& rowKey, const db::Values& key);
    void remove(const QString& rowKey);
    bool has(const QString& rowKey) const { return m_rows.contains(rowKey); }
    bool existed(const QString& rowKey) const;
    QStringList keys() const { return m_order; }
    const db::Values& key(const QString& rowKey) const;

    QVariant loaded(const QString& rowKey, const QString& column) const;
    // The state a column of a loaded row shows under its rule.
    QString shownAtLoad(const QString& rowKey, const QString& column) const;

    // Whether a row's columns differ from what was loaded, given their states now.
    bool changed(const QString& rowKey, const StateNow& now) const;
    QStringList changedColumns(const QString& rowKey, const StateNow& now) const;
    // The first state of a changed column that cannot be stored as shown.
    QString refusal(const QString& rowKey, const StateNow& now) const;
    // The edit of a row: its changed columns with their loaded values (a new
    // row: every column with a state).
    db::RowEdit edit(const QString& rowKey, const QString& table, const StateNow& now) const;
    // The loaded values of a row's columns, for a guarded delete.
    db::Values loadedValues(const QString& rowKey, const QStringList& columns) const;

private:
    struct Loaded {
        db::Values key;
        QHash<QString, QVariant> values; // column folded -> value as read
        bool existed = true;
    };
    QList<QPair<QString, BoxRule>> m_columns;
    QHash<QString, Loaded> m_rows;
    QStringList m_order;
};

} // namespace qv
