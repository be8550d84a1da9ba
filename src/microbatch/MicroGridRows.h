#pragma once
// The rows of a reference-list grid without its widget: the cells of every
// row, the one marked (painted) row, held moves, heading sorts and whether
// anything waits for Save.
#include <QList>
#include <QStringList>

namespace qv {

class MicroGridRows {
public:
    explicit MicroGridRows(int columns = 2) : m_columns(columns) {}

    // The rows read from the database; none gives one blank row.
    void load(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const QStringList& at(int i) const { return m_rows.at(i); }
    QString cell(int i, int col) const { return m_rows.at(i).value(col); }
    // True when the only row is blank.
    bool isEmptyList() const;

    // Goes to the end (below a blank row too); counts as a change.
    void append(const QStringList& row);
    // Takes the row off; an only row leaves one blank row. Counts as a change.
    void remove(int i);
    void setCell(int i, int col, const QString& text);

    // Marks the row (clearing the earlier mark); -1 clears it.
    void mark(int i) { m_marked = (i >= 0 && i < count()) ? i : -1; }
    int marked() const { return m_marked; }
    // Moves a row one place, keeping its mark; its new index, or -1 at the top / bottom.
    int moveUp(int i);
    int moveDown(int i);
    // Sorts by a column, as numbers where both cells are numbers, else as text:
    // descending at the first sort after loading, then ascending, alternately.
    // Not a change to save.
    void sortBy(int col);

    bool changed() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }

private:
    QStringList blank() const;

    int m_columns;
    QList<QStringList> m_rows;
    int m_marked = -1;
    bool m_changed = false;
    bool m_nextDescending = true;
};

} // namespace qv
