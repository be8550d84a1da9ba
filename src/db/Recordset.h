#pragma once
// Recordsets as the screens use them: opened on their first row (or at end of
// file), moved through, read by field name without regard to case, and, for a
// query over one table, edited in place: AddNew / setValue / Update.
//
// An update is optimistic: it finds the row by its key and by the values the
// changed fields held when they were read; when another workstation changed
// them meanwhile, nothing is written and db::ConcurrencyError is raised into
// the caller's error trap.
#include "db/Sql.h"

namespace db {

class Recordset {
public:
    Recordset() = default;

    bool isOpen() const { return m_open; }
    bool eof() const { return !m_open || m_pos >= m_rows.size(); }
    bool bof() const { return !m_open || m_pos < 0 || m_rows.isEmpty(); }
    int recordCount() const { return m_open ? int(m_rows.size()) : 0; }
    int position() const { return m_pos; }

    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    void move(int index);

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int i) const { return m_names.value(i); }
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }

    // The current row's value (the edited value while an edit is pending).
    Field field(const QString& name) const;
    Field field(int index) const;
    Field operator[](const QString& name) const { return field(name); }
    Field operator[](int index) const { return field(index); }
    Row row() const;

    // Editing.
    void addNew();
    void setValue(const QString& name, const QVariant& value);
    void update(Loc loc = Loc::current());
    void cancelUpdate();
    void deleteCurrent(Loc loc = Loc::current());
    bool editPending() const { return m_mode != Mode::None; }

    // The table an update writes and the columns that find its row. Found from
    // the query and the schema when not set.
    void setUpdateTable(const QString& table, const QStringList& keyColumns = {});

    const QString& source() const { return m_sql; }
    void close();

    // Used by the openers.
    void open(Connection& c, const QString& sql, const Params& params, Loc loc);

private:
    enum class Mode { None, Edit, AddNew };
    int indexOf(const QString& name) const;
    void requireRow() const;
    void resolveTable(Loc loc);

    Connection* m_conn = nullptr;
    QString m_sql;
    bool m_open = false;
    QStringList m_names;
    QList<QList<QVariant>> m_rows;
    int m_pos = 0;
    Mode m_mode = Mode::None;
    QList<QVariant> m_newRow;
    QHash<int, QVariant> m_changes;
    QString m_table;
    QStringList m_key;
};

// The shared openers. The site is an index of Cnxn. Both read the whole result;
// the names stay as the screens know them.
void RecOpenServer(int site, Recordset& rs, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
void RecOpenClient(int site, Recordset& rs, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
void RecOpen(Connection& c, Recordset& rs, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
// Closes the recordset; a recordset that was not open is reported to the error log.
void RecClose(Recordset& rs);

} // namespace db
