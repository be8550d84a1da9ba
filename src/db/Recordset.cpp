/*
 * Holds a query's whole result in memory and writes edits of single rows back as SQL. open()
 * copies the names and values out of the result; the moves then change only an index, and a read
 * takes a pending change before the stored value. addNew() or setValue() starts an edit, whose
 * changes gather by column index until update() turns them into an INSERT or UPDATE, or
 * cancelUpdate() drops them. update() and deleteCurrent() call resolveTable() before they build
 * SQL, and take the values for their WHERE from the stored rows.
 */
#include "db/Recordset.h"
#include "db/GuardedWrite.h"
#include "db/StatementCount.h"
#include "db/ErrorSink.h"
#include "db/schema/Schema.h"
#include <QRegularExpression>
#include <QSqlQuery>

namespace db {

// ADO's wording for a missing current record, shared by the moves and requireRow().
static const QString kNoRow =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");

// Begins with close(), which drops a pending edit unwritten and forgets what setUpdateTable() was
// given: call that after opening, not before.
void Recordset::open(Connection& c, const QString& sql, const Params& params, Loc loc)
{
    close();
    // Only the address is kept, so the connection must outlive every later update() or
    // deleteCurrent().
    m_conn = &c;
    m_sql = sql;
    const QList<Row> all = rows(c, sql, params, loc);
    // rows() gives no field names for an empty result: read them from a prepared query.
    if (!all.isEmpty()) {
        for (int i = 0; i < all.first().count(); ++i)
            m_names.append(all.first().name(i));
    } else {
        QSqlQuery q(c.database());
        noteStatement(sql, params);
        // If this second query fails, the names stay empty and every lookup by name raises an
        // error.
        if (params.isEmpty() ? q.exec(sql) : q.prepare(sql)) {
            if (!params.isEmpty()) {
                for (const QVariant& v : params)
                    q.addBindValue(bindable(c.dialect(), v));
                q.exec();
            }
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m_names.append(r.fieldName(i));
        }
    }
    for (const Row& r : all)
        m_rows.append(r.values());
    m_pos = 0;
    // Set last, so a query that throws leaves the recordset closed.
    m_open = true;
}

// The query text is kept, so source() still gives it after closing.
void Recordset::close()
{
    m_open = false;
    m_conn = nullptr;
    m_names.clear();
    m_rows.clear();
    m_pos = 0;
    m_mode = Mode::None;
    m_changes.clear();
    m_newRow.clear();
    m_table.clear();
    m_key.clear();
}

// Stepping off the last row is allowed and gives end of file; one step more raises. With 3 rows,
// position 2 becomes 3, and the next call throws.
void Recordset::moveNext()
{
    if (!m_open || m_pos >= m_rows.size())
        throw qv::Error(kNoRow);
    ++m_pos;
}

// From position 0 this goes to -1, where bof() is true; from end of file it returns to the last
// row.
void Recordset::movePrevious()
{
    if (!m_open || m_pos < 0)
        throw qv::Error(kNoRow);
    --m_pos;
    if (m_pos < 0)
        m_pos = -1;
}

void Recordset::moveFirst() { m_pos = 0; }
void Recordset::moveLast() { m_pos = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1; }
// Out of range is clamped, not refused: with 3 rows, move(-2) gives 0 and move(10) gives 3, which
// is end of file.
void Recordset::move(int index) { m_pos = qBound(0, index, int(m_rows.size())); }

// When two columns share a name, the first one is found.
int Recordset::indexOf(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row being added is not in m_rows until update() stores it, so AddNew passes without a valid
// position.
void Recordset::requireRow() const
{
    if (m_mode == Mode::AddNew)
        return;
    if (!m_open || m_pos < 0 || m_pos >= m_rows.size())
        throw qv::Error(kNoRow);
}

Field Recordset::field(int i) const
{
    requireRow();
    if (i < 0 || i >= m_names.size())
        throw qv::Error(QStringLiteral("No field at position %1.").arg(i));
    if (m_changes.contains(i))
        return Field(m_changes.value(i));
    if (m_mode == Mode::AddNew)
        return Field();
    return Field(m_rows[m_pos][i]);
}

Field Recordset::field(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw qv::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1").arg(name));
    return field(i);
}

// Reads through field(), so the copy includes changes not yet written.
Row Recordset::row() const
{
    requireRow();
    QList<QVariant> values;
    for (int i = 0; i < m_names.size(); ++i)
        values.append(field(i).value());
    return Row(m_names, values);
}

// The position is left alone, so cancelUpdate() returns to the row that was current. Changes
// already pending are discarded.
void Recordset::addNew()
{
    if (!m_open)
        throw qv::Error(QStringLiteral("Operation is not allowed when the object is closed."));
    m_mode = Mode::AddNew;
    m_changes.clear();
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    if (!m_open)
        throw qv::Error(QStringLiteral("Operation is not allowed when the object is closed."));
    const int i = indexOf(name);
    if (i < 0)
        throw qv::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1").arg(name));
    // The first change outside addNew() starts an edit of the current row, so there must be one.
    if (m_mode == Mode::None) {
        requireRow();
        m_mode = Mode::Edit;
    }
    m_changes.insert(i, value);
}

void Recordset::cancelUpdate()
{
    m_mode = Mode::None;
    m_changes.clear();
}

void Recordset::setUpdateTable(const QString& table, const QStringList& keyColumns)
{
    m_table = table;
    m_key = keyColumns;
}

// Takes the table from the query text unless one was set: "SELECT a FROM Results r WHERE a = 1"
// gives Results.
void Recordset::resolveTable(Loc loc)
{
    if (m_table.isEmpty()) {
        static const QRegularExpression re(
            QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:(?:as\\s+)?[A-Za-z_][A-Za-z0-9_]*\\s*)?(where\\b.*|order\\b.*|limit\\b.*)?$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(m_sql);
        if (!m.hasMatch() || m_sql.contains(QStringLiteral(" join "), Qt::CaseInsensitive))
            throw SqlError(QStringLiteral("This recordset cannot be updated: it is not a query over one table."), m_sql,
                           int(loc.line()));
        m_table = m.captured(1);
    }
    if (m_key.isEmpty()) {
        if (const schema::Table* t = schema::find(m_table))
            m_key = t->primaryKey;
    }
    // Part of a key could match several rows, so one missing column drops the whole key.
    for (const QString& k : m_key)
        if (indexOf(k) < 0) {
            m_key.clear(); // key not selected: find the row by every column read
            break;
        }
}

// Does nothing when no edit is pending. The mode and changes are reset only after the statement
// succeeds, so after an exception the edit is still pending, to be corrected or cancelled.
void Recordset::update(Loc loc)
{
    if (m_mode == Mode::None)
        return;
    resolveTable(loc);
    Connection& c = *m_conn;
    if (m_mode == Mode::AddNew) {
        Values values;
        for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
            values.append({m_names[it.key()], it.value()});
        QString sql;
        Params params;
        QStringList cols, marks;
        for (const auto& [n, v] : values) {
            cols.append(ident(n));
            marks.append(QStringLiteral("?"));
            params.append(v);
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(m_table)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                   .arg(m_table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // RETURNING * brings back what the server filled in, such as defaults and generated keys.
        // A selected column not among the returned ones keeps the value set, or null.
        const QList<Row> back = rows(c, sql, params, loc);
        QList<QVariant> stored;
        for (int i = 0; i < m_names.size(); ++i) {
            if (!back.isEmpty() && back.first().has(m_names[i]))
                stored.append(back.first()[m_names[i]].value());
            else
                stored.append(m_changes.value(i));
        }
        // The new row goes last and becomes current, whatever order the query asked for.
        m_rows.append(stored);
        m_pos = int(m_rows.size()) - 1;
        m_mode = Mode::None;
        m_changes.clear();
        return;
    }

    // Edit: SET the changed columns WHERE the key matches and the changed
    // columns still hold what was read (bound as read, never trimmed).
    QStringList sets, where;
    // Kept apart because the marks of SET come before those of WHERE; they are joined in that
    // order below.
    Params params, whereParams;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        sets.append(QStringLiteral("%1 = ?").arg(ident(m_names[it.key()])));
        params.append(it.value());
    }
    // With columns ID, Name, Phone, key ID and a new Phone, this holds 0 and 2: a Name changed
    // elsewhere does not stop the update.
    QList<int> whereCols;
    if (!m_key.isEmpty()) {
        for (const QString& k : m_key)
            whereCols.append(indexOf(k));
        for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
            if (!whereCols.contains(it.key()))
                whereCols.append(it.key());
    } else {
        for (int i = 0; i < m_names.size(); ++i)
            whereCols.append(i);
    }
    for (int i : whereCols) {
        const QVariant& old = m_rows[m_pos][i];
        if (old.typeId() == QMetaType::QByteArray)
            continue; // bytes are not compared
        QString one;
        appendSameAsLoaded(c.dialect(), m_names[i], old, one, whereParams);
        where.append(one);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    const qint64 n = exec(c, sql, params + whereParams, loc);
    if (n < 1)
        throw ConcurrencyError(
            QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
            sql, int(loc.line()));
    // The next update() compares with these values; left as first read, a second change to the
    // same field would find no row.
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
        m_rows[m_pos][it.key()] = bindable(c.dialect(), it.value());
    m_mode = Mode::None;
    m_changes.clear();
}

// With a key, only the key is compared, so other columns changed since the read do not stop the
// deletion.
void Recordset::deleteCurrent(Loc loc)
{
    requireRow();
    resolveTable(loc);
    QStringList where;
    Params params;
    QList<int> cols;
    if (!m_key.isEmpty())
        for (const QString& k : m_key)
            cols.append(indexOf(k));
    else
        for (int i = 0; i < m_names.size(); ++i)
            cols.append(i);
    for (int i : cols) {
        const QVariant& old = m_rows[m_pos][i];
        if (old.typeId() == QMetaType::QByteArray)
            continue;
        QString one;
        appendSameAsLoaded(m_conn->dialect(), m_names[i], old, one, params);
        where.append(one);
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QStringLiteral(" AND ")));
    if (exec(*m_conn, sql, params, loc) < 1)
        throw ConcurrencyError(
            QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
            sql, int(loc.line()));
    // The following row moves into this position, or end of file is reached, so a loop that
    // deletes must not also call moveNext().
    m_rows.removeAt(m_pos);
    m_mode = Mode::None;
    m_changes.clear();
}

void RecOpenServer(int site, Recordset& rs, const QString& sql, const Params& params, Loc loc)
{
    rs.open(Cnxn(site), sql, params, loc);
}

void RecOpenClient(int site, Recordset& rs, const QString& sql, const Params& params, Loc loc)
{
    rs.open(Cnxn(site), sql, params, loc);
}

void RecOpen(Connection& c, Recordset& rs, const QString& sql, const Params& params, Loc loc)
{
    rs.open(c, sql, params, loc);
}

// Closing twice is reported, not thrown, so the caller carries on.
void RecClose(Recordset& rs)
{
    if (!rs.isOpen()) {
        reportError(QStringLiteral("basLibrary"), QStringLiteral("RecClose"), 0,
                    QStringLiteral("Operation is not allowed when the object is closed."), {});
        return;
    }
    rs.close();
}

} // namespace db
