/*
 * Keeps the rows of a list grid as text cells and edits them in place. A load pads the rows and
 * resets the mark, the change flag and the sort direction; edits and moves then raise the flag,
 * while a sort only reorders. From the first load on there is at least one row, a blank one when
 * nothing is left.
 */
#include "microbatch/MicroGridRows.h"
#include <algorithm>

namespace qv {

namespace MicroGridRowsFile {
// Numbers count only when both cells parse, so 9 comes before 10; an empty cell does not parse and
// compares as text.
int compareCells(const QString& a, const QString& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a, b, Qt::CaseInsensitive);
}
} // namespace MicroGridRowsFile

QStringList MicroGridRows::blank() const
{
    QStringList row;
    for (int c = 0; c < m_columns; ++c)
        row.append(QString());
    return row;
}

void MicroGridRows::load(const QList<QStringList>& rows)
{
    m_rows = rows;
    // Only short rows are padded; a longer row keeps its extra cells, such as a row key.
    for (QStringList& r : m_rows)
        while (r.size() < m_columns)
            r.append(QString());
    if (m_rows.isEmpty())
        m_rows.append(blank());
    m_marked = -1;
    m_changed = false;
    m_nextDescending = true;
}

bool MicroGridRows::isEmptyList() const
{
    return m_rows.size() == 1 && m_rows.first().value(0).isEmpty();
}

void MicroGridRows::append(const QStringList& row)
{
    QStringList r = row;
    while (r.size() < m_columns)
        r.append(QString());
    m_rows.append(r);
    m_changed = true;
}

void MicroGridRows::remove(int i)
{
    if (i < 0 || i >= count())
        return;
    if (count() == 1)
        m_rows[0] = blank();
    else
        m_rows.removeAt(i);
    m_marked = -1;
    m_changed = true;
}

void MicroGridRows::setCell(int i, int col, const QString& text)
{
    if (i < 0 || i >= count() || col < 0 || col >= m_columns)
        return;
    m_rows[i][col] = text;
    m_changed = true;
}

int MicroGridRows::moveUp(int i)
{
    if (i <= 0 || i >= count())
        return -1;
    m_rows.swapItemsAt(i, i - 1);
    m_marked = i - 1;
    m_changed = true;
    return i - 1;
}

int MicroGridRows::moveDown(int i)
{
    if (i < 0 || i >= count() - 1)
        return -1;
    m_rows.swapItemsAt(i, i + 1);
    m_marked = i + 1;
    m_changed = true;
    return i + 1;
}

void MicroGridRows::sortBy(int col)
{
    // The direction flips at each call whichever column is given: column 0 and then column 1 sort
    // descending, then ascending.
    const bool descending = m_nextDescending;
    m_nextDescending = !m_nextDescending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QStringList& a, const QStringList& b) {
        const int c = MicroGridRowsFile::compareCells(a.value(col), b.value(col));
        // Equal cells answer false both ways, so the stable sort leaves them in their order.
        return descending ? c > 0 : c < 0;
    });
    m_marked = -1;
}

} // namespace qv
