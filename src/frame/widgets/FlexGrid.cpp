/*
 * Keeps, paints and drives a grid of text cells with fixed heading rows and columns, a current
 * cell, a selection, sorting and mouse and keyboard input. A row holds its texts sparsely: reads
 * go through textAt and writes through textSlot, while colours, fonts, pictures and data go
 * through lookAt and lookRef. Sizes are kept in twips, and pxWidth and pxHeight turn them into the
 * pixels that the scroll bars, cellRect, cellAt and painting share. A change of shape has to be
 * followed by clampCurrent and then updateScrollBars, because the bars are worked out from the
 * clamped top row and left column.
 */
#include "frame/widgets/FlexGrid.h"
#include "db/SqlError.h"
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <numeric>

namespace qv {

namespace {

// A cell's text read as a number, as the generic and numeric sorts see it.
bool gridNumber(const QString& text, double* out)
{
    // Reads in the C locale, so the decimal mark is a point whatever the workstation's settings.
    // On blank or other text `out` is left as it was, which is why callers that use it start from
    // 0.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && out)
        *out = v;
    return ok;
}

int compareText(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    // QString::compare promises just the sign of its result, so it is brought down to -1, 0 or 1.
    const int r = QString::compare(a, b, cs);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive just while a button is held, and mouseMoved and the
    // cell under the mouse would not follow a plain hover.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_backFixed = palette().color(QPalette::Button);
    m_backSel = palette().color(QPalette::Highlight);
    m_foreSel = palette().color(QPalette::HighlightedText);
    m_cols.resize(2);
    m_rows.append(newRow());
    m_rows.append(newRow());
    updateScrollBars();
}

QSize FlexGrid::sizeHint() const { return {400, 200}; }

// ------------------------------------------------------------------ shape

FlexGrid::Row FlexGrid::newRow() const
{
    // A row holds its cells only up to the last one written, so a wide grid of many
    // rows costs what its texts cost.
    return Row{};
}

void FlexGrid::setRows(int n)
{
    // A negative count is taken as 0, and the fixed rows are lowered with the rows so that
    // m_fixedRows stays within rows().
    n = qMax(n, 0);
    if (n < m_fixedRows)
        m_fixedRows = n;
    // A year's list grows or shrinks by hundreds of thousands of rows at once.
    if (m_rows.size() > n) {
        dropRowsFrom(n);
    } else if (m_rows.size() < n) {
        // Grown geometrically, so a grid grown a row at a time stays linear.
        if (n > m_rows.capacity())
            m_rows.reserve(qMax<qsizetype>(n, 2 * m_rows.capacity()));
        while (m_rows.size() < n)
            m_rows.append(newRow());
    }
    // Clamped before the bars are set: updateVerticalBar reads m_topRow, which may point past the
    // rows just dropped.
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::dropRowsFrom(qsizetype n)
{
    // A year's list cleared for the next run lets go of its texts on a pooled
    // thread, so the screen does not wait for hundreds of thousands of rows to
    // be freed. The rows kept are shared with the old list, not copied.
    static constexpr qsizetype FreedAside = 10000;
    // Cutting 300000 rows to 1 frees 299999 and goes to the pool; cutting 5000 to none is erased
    // here at once.
    if (m_rows.size() - n < FreedAside) {
        m_rows.erase(m_rows.begin() + n, m_rows.end());
        return;
    }
    // The new short list is built first, then swapped in, so m_rows is complete again before the
    // old list is let go. The lambda holds the shared pointer and keeps the old list alive until
    // the pooled thread has emptied it.
    auto old = std::make_shared<QList<Row>>(QList<Row>(m_rows.cbegin(), m_rows.cbegin() + n));
    m_rows.swap(*old);
    QThreadPool::globalInstance()->start([old] { old->clear(); });
}

void FlexGrid::setCols(int n)
{
    n = qMax(n, 0);
    if (n < m_fixedCols)
        m_fixedCols = n;
    m_cols.resize(n);
    // Cells past the new last column are cut from the texts, the cells held apart and the looks.
    // Left behind, they would come back when the grid is widened again.
    for (Row& r : m_rows) {
        if (r.texts.size() > n)
            r.texts.resize(n);
        r.apart.removeIf([n](const std::pair<int, QString>& cell) { return cell.first >= n; });
        if (r.extra && std::as_const(r.extra)->looks.size() > n)
            r.extra->looks.resize(n);
    }
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setFixedRows(int n)
{
    // As many fixed rows as rows is allowed: the grid then has headings and nothing to select, and
    // clampCurrent puts the current row at rows().
    if (n < 0 || n > rows())
        fail(QStringLiteral("Invalid FixedRows value"));
    m_fixedRows = n;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols())
        fail(QStringLiteral("Invalid FixedCols value"));
    m_fixedCols = n;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::clampCurrent()
{
    // With no unfixed row the upper bound falls below the lower, which qBound does not accept. The
    // lower bound is taken then: one fixed row in a grid of one row gives m_row 1, which is not a
    // row, so code that indexes by it has to test first.
    auto clamp = [](int v, int lo, int hi) { return hi < lo ? lo : qBound(lo, v, hi); };
    // The row remembered at a heading click may not be the same row, or exist, after a change of
    // shape.
    m_headingChosen = false;
    m_row = clamp(m_row, m_fixedRows, rows() - 1);
    m_rowSel = clamp(m_rowSel, m_fixedRows, rows() - 1);
    m_col = clamp(m_col, m_fixedCols, cols() - 1);
    m_colSel = clamp(m_colSel, m_fixedCols, cols() - 1);
    m_topRow = clamp(m_topRow, m_fixedRows, rows() - 1);
    m_leftCol = clamp(m_leftCol, m_fixedCols, cols() - 1);
}

// Sets the columns from items parted by "|", each with an optional leading mark for left, centre
// or right, and the row headings after ";". "<Name|>Total" gives two columns, the first set left
// and the second right. Rows are added when the headings need them but not taken away, and a
// second semicolon stays part of the row headings.
void FlexGrid::setFormatString(const QString& format)
{
    m_format = format;
    QString colPart = format, rowPart;
    const qsizetype semi = format.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        colPart = format.left(semi);
        rowPart = format.mid(semi + 1);
    }
    const QStringList items = colPart.split(QLatin1Char('|'));
    if (rows() == 0)
        setRows(1);
    // The columns are made before the loop, which indexes m_cols by item.
    setCols(int(items.size()));
    const QFontMetrics fm(font());
    for (int c = 0; c < items.size(); ++c) {
        QString t = items[c];
        // An item without a mark leaves the alignment empty, and paintCell then decides by the
        // text: numbers right, other text left.
        Qt::Alignment a = {};
        if (t.startsWith(QLatin1Char('<')))
            a = Qt::AlignLeft;
        else if (t.startsWith(QLatin1Char('^')))
            a = Qt::AlignHCenter;
        else if (t.startsWith(QLatin1Char('>')))
            a = Qt::AlignRight;
        if (a)
            t.remove(0, 1);
        m_cols[c].align = a;
        m_cols[c].fixedAlign = a;
        if (m_fixedRows > 0)
            textSlot(m_rows[0], c) = t;
        // The width is that of the heading plus 8 pixels, so a heading 50 pixels wide makes a
        // column of 58. Blanks at its end are measured too, which is how a format widens a column.
        m_cols[c].width = (fm.horizontalAdvance(t) + 8) * TwipsPerPixel;
    }
    if (!rowPart.isEmpty() && m_fixedCols > 0) {
        const QStringList heads = rowPart.split(QLatin1Char('|'));
        if (rows() < heads.size())
            setRows(int(heads.size()));
        // Row 0 is skipped when there is a fixed row, since the corner cell already has its text
        // from the column part. With one, ";|Mon|Tue" puts Mon in row 1 and Tue in row 2.
        for (int r = 0; r < heads.size(); ++r)
            if (r > 0 || m_fixedRows == 0)
                textSlot(m_rows[r], 0) = heads[r];
    }
    updateScrollBars();
    viewport()->update();
}

// ------------------------------------------------------------------ cells

void FlexGrid::checkRow(int row) const
{
    // Callers index m_rows straight after this test, so they depend on fail not returning.
    if (row < 0 || row >= rows())
        fail(QStringLiteral("Subscript out of range (row %1 of %2)").arg(row).arg(rows()));
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= cols())
        fail(QStringLiteral("Subscript out of range (column %1 of %2)").arg(col).arg(cols()));
}

const QString& FlexGrid::cellText(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return textAt(m_rows[row], col);
}

// Gives a cell's text for writing. The repaint is asked before the caller writes, which works
// because update() paints later, from the event loop. The reference holds until the next write to
// the row, which may move its cells.
QString& FlexGrid::textRef(int row, int col)
{
    checkRow(row);
    checkCol(col);
    changed();
    return textSlot(m_rows[row], col);
}

// One repaint is asked for however many cells change before it comes, so filling
// a grid costs no more than the cells' texts.
void FlexGrid::changed()
{
    // A hidden grid, or one whose updates are held, is painted whole when it
    // is shown or let go (a list filled while hidden changes row by row).
    if (m_repaintAsked)
        return;
    QWidget* const v = viewport();
    if (!v->isVisible() || !v->updatesEnabled())
        return;
    // Stays up until paintEvent lowers it, so further changes before that paint return at the
    // first test.
    m_repaintAsked = true;
    v->update();
}

const FlexGrid::CellLook& FlexGrid::lookAt(const Row& r, int col)
{
    // One look with nothing set stands for the cells without their own. Reading a look therefore
    // makes no storage; lookRef does.
    static const CellLook plain;
    if (!r.extra)
        return plain;
    const auto& looks = r.extra->looks;
    return col < looks.size() && looks[col] ? *looks[col] : plain;
}

const FlexGrid::CellLook& FlexGrid::lookOf(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return lookAt(m_rows[row], col);
}

FlexGrid::CellLook& FlexGrid::lookRef(int row, int col)
{
    checkRow(row);
    checkCol(col);
    changed();
    Row& r = m_rows[row];
    if (!r.extra)
        r.extra = new RowExtra;
    auto& looks = r.extra->looks;
    // The looks grow just as far as the column written, and the columns before it stay null, which
    // lookAt reads as plain.
    if (col >= looks.size())
        looks.resize(col + 1);
    if (!looks[col])
        looks[col] = new CellLook;
    return *looks[col];
}

// The cells held apart are searched first because they override the shared text of the same
// column. textSlot searches in the same order; were the two to differ, a write would not be seen
// by the next read.
const QString& FlexGrid::textAt(const Row& r, int col)
{
    static const QString empty;
    for (const auto& [c, text] : r.apart)
        if (c == col)
            return text;
    return col < r.texts.size() ? r.texts[col] : empty;
}

QString& FlexGrid::textSlot(Row& r, int col)
{
    // Found without touching the list, which the row may share.
    const auto& apart = std::as_const(r.apart);
    for (qsizetype k = 0; k < apart.size(); ++k)
        if (apart[k].first == col)
            return r.apart[k].second;
    // Texts shared with other rows (or with the list they were given from)
    // are not copied for one cell; nor does a cell far to the right make room
    // for every column before it.
    const qsizetype size = r.texts.size();
    // Texts shared with another list count as not the row's own; a row without texts has nothing
    // to copy and so counts as its own.
    const bool own = size == 0 || r.texts.isDetached();
    if (own && col < size)
        return r.texts[col];
    if (!own || col > size + NearCells) {
        if (r.apart.size() < MostApart) {
            // The new cell starts with the text the column shows now, so a caller that reads
            // through the reference before writing sees no change.
            r.apart.append({col, col < size ? r.texts.at(col) : QString()});
            return r.apart.last().second;
        }
        // With MostApart cells already apart, they are folded into the row's list, which costs one
        // copy but keeps the search above short.
        takeInApart(r);
    }
    if (col >= r.texts.size())
        r.texts.resize(col + 1);
    return r.texts[col];
}

// Moves the cells held apart into the row's own list and empties them. The list is first made long
// enough for the furthest one: 3 texts and a cell apart in column 7 give a list of 8. Where both
// have a text for a column, the one apart wins, as in textAt.
void FlexGrid::takeInApart(Row& r)
{
    int last = int(r.texts.size()) - 1;
    for (const auto& [c, text] : std::as_const(r.apart))
        last = qMax(last, c);
    r.texts.resize(last + 1);
    for (auto& [c, text] : r.apart)
        r.texts[c] = std::move(text);
    r.apart.clear();
}

QString FlexGrid::textMatrix(int row, int col) const { return cellText(row, col); }
void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    // Taken first: the text may stand in this row, whose cells the write may move.
    QString kept = text;
    textRef(row, col) = std::move(kept);
}

void FlexGrid::setRowTexts(int row, const QStringList& texts, int first)
{
    // An empty list changes nothing; it does not blank the row.
    if (texts.isEmpty())
        return;
    checkRow(row);
    checkCol(first);
    // Both ends are tested before the first write, so a list too wide for the grid is refused with
    // the row untouched.
    checkCol(first + int(texts.size()) - 1);
    changed();
    Row& r = m_rows[row];
    // The texts given replace the cells held apart in their columns.
    const int end = first + int(texts.size());
    r.apart.removeIf([first, end](const std::pair<int, QString>& cell) { return cell.first >= first && cell.first < end; });
    // A row without texts takes the list itself.
    if (first == 0 && r.texts.isEmpty()) {
        // The list is shared, not copied, so many rows given the same list cost one. A later write
        // to a cell finds it shared and goes apart.
        r.texts = texts;
        return;
    }
    // Texts after the last one given are made only when the row has them already.
    int last = int(texts.size()) - 1;
    // Over a row of 2 texts, "a" and two blanks given from column 1 are cut to "a", since columns
    // 2 and 3 have no text to blank. A blank over a text the row has is kept and written.
    while (last >= 0 && texts[last].isEmpty() && first + last >= r.texts.size())
        --last;
    if (last < 0)
        return;
    if (first + last >= r.texts.size())
        r.texts.resize(first + last + 1);
    for (int k = 0; k <= last; ++k)
        r.texts[first + k] = texts[k];
}

// Replaces the texts of the whole row: `texts` as a shared list and `ownCells` over it for what
// differs. A column should stand once in `ownCells`, because textAt shows the first of two while
// takeInApart leaves the last. The columns are tested before anything is replaced.
void FlexGrid::setRowTexts(int row, const QStringList& texts, const QList<std::pair<int, QString>>& ownCells)
{
    checkRow(row);
    if (!texts.isEmpty())
        checkCol(int(texts.size()) - 1);
    for (const auto& cell : ownCells)
        checkCol(cell.first);
    changed();
    Row& r = m_rows[row];
    r.texts = texts;
    r.apart = ownCells;
}

// Writes the cells given and leaves the row's other cells alone. For a column given twice the last
// text stays, as both writes reach the same slot.
void FlexGrid::setRowCells(int row, const QList<std::pair<int, QString>>& cells)
{
    if (cells.isEmpty())
        return;
    checkRow(row);
    for (const auto& cell : cells)
        checkCol(cell.first);
    changed();
    Row& r = m_rows[row];
    // The cells held apart grow once for all the cells given, not a cell at a time.
    if (!r.texts.isEmpty() && !r.texts.isDetached())
        r.apart.reserve(qMin(r.apart.size() + cells.size(), MostApart));
    for (const auto& [col, text] : cells)
        textSlot(r, col) = text;
}

void FlexGrid::addItem(const QString& tabbedText, int index)
{
    addItem(tabbedText.split(QLatin1Char('\t')), index);
}

// Inserts before `index`; a negative index, or one equal to rows(), appends. Cells past the last
// column are dropped without a word. The current row keeps its number, so after an insert above it
// a different row is current.
void FlexGrid::addItem(const QStringList& cells, int index)
{
    if (index < 0)
        index = rows();
    if (index > rows())
        fail(QStringLiteral("Invalid row index %1").arg(index));
    Row r = newRow();
    for (int c = 0; c < cells.size() && c < cols(); ++c)
        textSlot(r, c) = cells[c];
    m_rows.insert(index, r);
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::removeItem(int index)
{
    checkRow(index);
    if (index < m_fixedRows)
        fail(QStringLiteral("Cannot remove a fixed row"));
    // At least one unfixed row has to stay here; setRows is the way to take the last one out.
    if (rows() - m_fixedRows <= 1)
        fail(QStringLiteral("Cannot remove last non-fixed row"));
    m_rows.removeAt(index);
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

// Blanks texts, looks, cell data and row data, headings included. The number of rows and columns,
// their sizes and the selection stay.
void FlexGrid::clear()
{
    for (Row& r : m_rows) {
        r.texts = QStringList();
        r.apart = QList<std::pair<int, QString>>();
        r.extra.reset();
    }
    viewport()->update();
}

QColor FlexGrid::cellBackColor(int row, int col) const { return lookOf(row, col).back; }
QColor FlexGrid::cellForeColor(int row, int col) const { return lookOf(row, col).fore; }
void FlexGrid::setCellBackColor(int row, int col, const QColor& c) { lookRef(row, col).back = c; }
void FlexGrid::setCellForeColor(int row, int col, const QColor& c) { lookRef(row, col).fore = c; }

void FlexGrid::setRowBackColor(int row, const QColor& c, int firstCol, int lastCol)
{
    // The default last column, a negative number, means through to the grid's last one.
    if (lastCol < 0)
        lastCol = cols() - 1;
    for (int k = firstCol; k <= lastCol; ++k)
        lookRef(row, k).back = c;
}

void FlexGrid::setRowForeColor(int row, const QColor& c, int firstCol, int lastCol)
{
    if (lastCol < 0)
        lastCol = cols() - 1;
    for (int k = firstCol; k <= lastCol; ++k)
        lookRef(row, k).fore = c;
}

Qt::Alignment FlexGrid::cellAlignment(int row, int col) const { return lookOf(row, col).align; }
void FlexGrid::setCellAlignment(int row, int col, Qt::Alignment a) { lookRef(row, col).align = a; }

// An unset value follows the grid's font, while false set on a cell is a choice of its own and
// keeps it plain in a bold grid.
bool FlexGrid::cellFontBold(int row, int col) const { return lookOf(row, col).bold.value_or(font().bold()); }
bool FlexGrid::cellFontItalic(int row, int col) const
{
    return lookOf(row, col).italic.value_or(font().italic());
}
bool FlexGrid::cellFontUnderline(int row, int col) const
{
    return lookOf(row, col).underline.value_or(font().underline());
}
QString FlexGrid::cellFontName(int row, int col) const
{
    const CellLook& c = lookOf(row, col);
    return c.fontName.isEmpty() ? font().family() : c.fontName;
}
double FlexGrid::cellFontSize(int row, int col) const
{
    const CellLook& c = lookOf(row, col);
    // A size of 0 or less means that the cell has none of its own.
    return c.fontSize > 0 ? c.fontSize : font().pointSizeF();
}
void FlexGrid::setCellFontBold(int row, int col, bool on) { lookRef(row, col).bold = on; }
void FlexGrid::setCellFontItalic(int row, int col, bool on) { lookRef(row, col).italic = on; }
void FlexGrid::setCellFontUnderline(int row, int col, bool on) { lookRef(row, col).underline = on; }
void FlexGrid::setCellFontName(int row, int col, const QString& name) { lookRef(row, col).fontName = name; }
void FlexGrid::setCellFontSize(int row, int col, double points) { lookRef(row, col).fontSize = points; }

GridPicture FlexGrid::cellPicture(int row, int col) const { return lookOf(row, col).pic; }
void FlexGrid::setCellPicture(int row, int col, GridPicture p, Qt::Alignment a)
{
    CellLook& c = lookRef(row, col);
    c.pic = p;
    c.picAlign = a;
}

QString FlexGrid::cellToolTip(int row, int col) const { return lookOf(row, col).tip; }
void FlexGrid::setCellToolTip(int row, int col, const QString& tip) { lookRef(row, col).tip = tip; }

// Cell data is kept in the cell's look, so it also goes wherever copyRowLooks takes the looks.
QVariant FlexGrid::cellData(int row, int col) const { return lookOf(row, col).data; }
void FlexGrid::setCellData(int row, int col, const QVariant& v) { lookRef(row, col).data = v; }
QVariant FlexGrid::rowData(int row) const
{
    checkRow(row);
    const Row& r = m_rows[row];
    return r.extra ? r.extra->data : QVariant();
}
// Asks for no repaint, since row data is not drawn.
void FlexGrid::setRowData(int row, const QVariant& v)
{
    checkRow(row);
    Row& r = m_rows[row];
    if (!r.extra)
        r.extra = new RowExtra;
    r.extra->data = v;
}

// Replaces everything held in the row's extra part: besides colours and fonts also pictures, tool
// tips, cell data and the row data. Copying from a row without any clears them. Texts and height
// stay.
void FlexGrid::copyRowLooks(int row, int from)
{
    checkRow(row);
    checkRow(from);
    changed();
    m_rows[row].extra = m_rows[from].extra;
}

// ------------------------------------------------------------- sizes

int FlexGrid::colWidth(int col) const
{
    checkCol(col);
    // A negative width means never set and reads as 960 twips. pxWidth has the same number, and
    // the two must agree or the width told is not the width painted.
    return m_cols[col].width < 0 ? 960 : m_cols[col].width;
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    // Any negative width goes back to the default; 0 hides the column.
    m_cols[col].width = twips < 0 ? -1 : twips;
    updateScrollBars();
    viewport()->update();
}

Qt::Alignment FlexGrid::colAlignment(int col) const
{
    checkCol(col);
    return m_cols[col].align;
}

void FlexGrid::setColAlignment(int col, Qt::Alignment a)
{
    checkCol(col);
    m_cols[col].align = a;
    viewport()->update();
}

int FlexGrid::defaultRowTwips() const
{
    // Measured once and kept, since heights are asked row by row over long lists. changeEvent
    // drops the value when the font changes.
    if (m_defaultRowTwips < 0)
        m_defaultRowTwips = (QFontMetrics(font()).height() + 4) * TwipsPerPixel;
    return m_defaultRowTwips;
}

void FlexGrid::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        m_defaultRowTwips = -1;
    QAbstractScrollArea::changeEvent(e);
}

int FlexGrid::rowHeight(int row) const
{
    checkRow(row);
    return m_rows[row].height < 0 ? defaultRowTwips() : m_rows[row].height;
}

void FlexGrid::setRowHeight(int row, int twips)
{
    checkRow(row);
    m_rows[row].height = twips < 0 ? -1 : twips;
    // A row's height moves only the rows' scroll bar.
    updateVerticalBar();
    viewport()->update();
}

// Hides the rows marked true, counting from `first`, with one pass of the scroll bar for the whole
// list. False leaves a row as it is and does not bring back a hidden one; setRowHeight does that.
void FlexGrid::hideRows(int first, const QList<bool>& hidden)
{
    if (hidden.isEmpty())
        return;
    checkRow(first);
    checkRow(first + int(hidden.size()) - 1);
    for (qsizetype k = 0; k < hidden.size(); ++k)
        if (hidden[k])
            m_rows[first + k].height = 0;
    updateVerticalBar();
    viewport()->update();
}

int FlexGrid::pxWidth(int col) const
{
    const int w = m_cols[col].width < 0 ? 960 : m_cols[col].width;
    // Rounded to the nearest pixel, but a size above 0 is at least 1 pixel, so that just a width
    // of 0 hides a column.
    return w <= 0 ? 0 : qMax(1, (w + TwipsPerPixel / 2) / TwipsPerPixel);
}

int FlexGrid::pxHeight(int row) const
{
    const int h = m_rows[row].height < 0 ? defaultRowTwips() : m_rows[row].height;
    return h <= 0 ? 0 : qMax(1, (h + TwipsPerPixel / 2) / TwipsPerPixel);
}

// ------------------------------------------------------------- geometry

void FlexGrid::updateScrollBars()
{
    updateVerticalBar();
    updateHorizontalBar();
}

void FlexGrid::updateVerticalBar()
{
    const QSize vp = viewport()->size();
    int fixedH = 0;
    for (int r = 0; r < m_fixedRows && r < rows(); ++r)
        fixedH += pxHeight(r);
    // The last top row that still fills the view.
    int lastTop = m_fixedRows, used = 0;
    // Counted from the bottom up. With a view of 100 pixels, one heading and 10 rows of 20 each,
    // 80 pixels are left for 4 rows, so the last top row is 7 and the bar runs from 0 to 6.
    for (int r = rows() - 1; r >= m_fixedRows; --r) {
        used += pxHeight(r);
        if (used > vp.height() - fixedH)
            break;
        lastTop = r;
    }
    // Blocked because a change of the bar's value would come back through scrollContentsBy and
    // emit scrolled for what is not the user's scrolling.
    const QSignalBlocker b(verticalScrollBar());
    verticalScrollBar()->setRange(0, qMax(0, lastTop - m_fixedRows));
    // In rows of default height and at least 1; the Page Up and Page Down keys move by this step.
    // The inner qMax keeps the division from meeting 0.
    verticalScrollBar()->setPageStep(qMax(1, vp.height() / qMax(1, defaultRowTwips() / TwipsPerPixel)));
    // After rows were removed or the view grew, the top row is pulled back so that the view stays
    // filled.
    if (m_topRow > qMax(lastTop, m_fixedRows))
        m_topRow = qMax(lastTop, m_fixedRows);
    verticalScrollBar()->setValue(m_topRow - m_fixedRows);
}

// Works as updateVerticalBar does, by columns, except that a page is one column.
void FlexGrid::updateHorizontalBar()
{
    const QSize vp = viewport()->size();
    int fixedW = 0;
    for (int c = 0; c < m_fixedCols && c < cols(); ++c)
        fixedW += pxWidth(c);
    int lastLeft = m_fixedCols, used = 0;
    for (int c = cols() - 1; c >= m_fixedCols; --c) {
        used += pxWidth(c);
        if (used > vp.width() - fixedW)
            break;
        lastLeft = c;
    }
    const QSignalBlocker b(horizontalScrollBar());
    horizontalScrollBar()->setRange(0, qMax(0, lastLeft - m_fixedCols));
    horizontalScrollBar()->setPageStep(1);
    if (m_leftCol > qMax(lastLeft, m_fixedCols))
        m_leftCol = qMax(lastLeft, m_fixedCols);
    horizontalScrollBar()->setValue(m_leftCol - m_fixedCols);
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void FlexGrid::scrollContentsBy(int, int)
{
    // The distances passed in are not used: the bars count rows and columns, not pixels, so the
    // position is read from their values and the whole view is painted again.
    m_topRow = m_fixedRows + verticalScrollBar()->value();
    m_leftCol = m_fixedCols + horizontalScrollBar()->value();
    viewport()->update();
    Q_EMIT scrolled();
}

void FlexGrid::setTopRow(int r)
{
    checkRow(r);
    // The bar cuts the value to its range, so the top row is read back from it and may lie above
    // the one asked for. A fixed row scrolls to the start.
    verticalScrollBar()->setValue(qMax(0, r - m_fixedRows));
    m_topRow = m_fixedRows + verticalScrollBar()->value();
    viewport()->update();
}

void FlexGrid::setLeftCol(int c)
{
    checkCol(c);
    horizontalScrollBar()->setValue(qMax(0, c - m_fixedCols));
    m_leftCol = m_fixedCols + horizontalScrollBar()->value();
    viewport()->update();
}

// Gives the cell's place in the view, or an empty rectangle for a cell outside the grid, scrolled
// past or hidden. A cell beyond the right or bottom edge still gets its rectangle. With a heading
// of 20 pixels, rows of 20 and top row 5, row 7 starts at 20 + 40 = 60.
QRect FlexGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    if ((row >= m_fixedRows && row < m_topRow) || (col >= m_fixedCols && col < m_leftCol))
        return {};
    int x = 0, y = 0;
    for (int c = 0; c < m_fixedCols && c < col; ++c)
        x += pxWidth(c);
    if (col >= m_fixedCols)
        for (int c = m_leftCol; c < col; ++c)
            x += pxWidth(c);
    for (int r = 0; r < m_fixedRows && r < row; ++r)
        y += pxHeight(r);
    if (row >= m_fixedRows)
        for (int r = m_topRow; r < row; ++r)
            y += pxHeight(r);
    const QRect rect(x, y, pxWidth(col), pxHeight(row));
    return rect.isEmpty() ? QRect() : rect;
}

void FlexGrid::cellAt(const QPoint& p, int* row, int* col) const
{
    *row = -1;
    *col = -1;
    // `y` runs on from the fixed rows to those from m_topRow, just as they are stacked in the
    // view. A row of height 0 cannot match, and a point outside the cells leaves -1.
    int y = 0;
    auto findRow = [&](int from, int to) {
        for (int r = from; r < to; ++r) {
            const int h = pxHeight(r);
            if (p.y() >= y && p.y() < y + h) {
                *row = r;
                return true;
            }
            y += h;
        }
        return false;
    };
    if (!findRow(0, qMin(m_fixedRows, rows())))
        findRow(m_topRow, rows());
    int x = 0;
    auto findCol = [&](int from, int to) {
        for (int c = from; c < to; ++c) {
            const int w = pxWidth(c);
            if (p.x() >= x && p.x() < x + w) {
                *col = c;
                return true;
            }
            x += w;
        }
        return false;
    };
    if (!findCol(0, qMin(m_fixedCols, cols())))
        findCol(m_leftCol, cols());
}

// ------------------------------------------------------------- selection

void FlexGrid::setRow(int r)
{
    checkRow(r);
    const bool changed = r != m_row;
    m_headingChosen = false;
    // The selected rows shrink to this one; the selected columns stay. The view is not scrolled.
    m_row = m_rowSel = r;
    viewport()->update();
    if (changed)
        Q_EMIT rowColChanged();
}

void FlexGrid::setCol(int c)
{
    checkCol(c);
    const bool changed = c != m_col;
    m_col = m_colSel = c;
    viewport()->update();
    if (changed)
        Q_EMIT rowColChanged();
}

void FlexGrid::setRowSel(int r)
{
    checkRow(r);
    m_headingChosen = false;
    m_rowSel = r;
    viewport()->update();
    Q_EMIT selChanged();
}

void FlexGrid::setColSel(int c)
{
    checkCol(c);
    m_colSel = c;
    viewport()->update();
    Q_EMIT selChanged();
}

void FlexGrid::setCurrent(int r, int c, bool extend)
{
    // Taken before the fields are overwritten, for the signal at the end.
    const bool changed = r != m_row || c != m_col;
    m_headingChosen = false;
    if (extend) {
        m_rowSel = r;
        m_colSel = c;
    } else {
        m_row = m_rowSel = r;
        m_col = m_colSel = c;
    }
    // The mode widens the selection after the cell is set, so by row the current column becomes
    // the first unfixed one, whatever column was given.
    if (m_selMode == GridSelection::ByRow) {
        m_col = m_fixedCols;
        m_colSel = cols() - 1;
    } else if (m_selMode == GridSelection::ByColumn) {
        m_row = m_fixedRows;
        m_rowSel = rows() - 1;
    }
    viewport()->update();
    // Extending moves just the far end of the selection, so the current cell is not reported as
    // changed.
    if (changed && !extend)
        Q_EMIT rowColChanged();
    Q_EMIT selChanged();
}

bool FlexGrid::inSelection(int r, int c) const
{
    // The current cell may lie on either side of the selection's far end, so both pairs are put in
    // order first.
    const int r1 = qMin(m_row, m_rowSel), r2 = qMax(m_row, m_rowSel);
    const int c1 = qMin(m_col, m_colSel), c2 = qMax(m_col, m_colSel);
    return r >= r1 && r <= r2 && c >= c1 && c <= c2;
}

// Scrolls as little as needed to show the cell, rows and columns each by themselves. A fixed or
// negative number leaves its direction alone, and sortByColumn passes -1 as the column for that.
void FlexGrid::ensureVisible(int r, int c)
{
    if (r >= m_fixedRows && r < m_topRow)
        setTopRow(r);
    else if (r >= m_fixedRows) {
        int h = 0;
        for (int k = 0; k < m_fixedRows; ++k)
            h += pxHeight(k);
        for (int k = m_topRow; k <= r; ++k)
            h += pxHeight(k);
        int top = m_topRow;
        // Rows are dropped from the top until the wanted one fits or is itself the top. With a
        // view of 100, a heading and rows of 20 and top row 1, row 7 needs 160; dropping three
        // leaves 100 and makes row 4 the top.
        while (h > viewport()->height() && top < r) {
            h -= pxHeight(top);
            ++top;
        }
        if (top != m_topRow)
            setTopRow(top);
    }
    if (c >= m_fixedCols && c < m_leftCol)
        setLeftCol(c);
    else if (c >= m_fixedCols) {
        int w = 0;
        for (int k = 0; k < m_fixedCols; ++k)
            w += pxWidth(k);
        for (int k = m_leftCol; k <= c; ++k)
            w += pxWidth(k);
        int left = m_leftCol;
        while (w > viewport()->width() && left < c) {
            w -= pxWidth(left);
            ++left;
        }
        if (left != m_leftCol)
            setLeftCol(left);
    }
}

// ------------------------------------------------------------- sorting

void FlexGrid::sort(GridSort how)
{
    int r1 = 0;
    sortRows(how, &r1);
}

// Sorts the unfixed rows by one column and keeps the user's row current, wherever it lands. With
// no unfixed row just the column is set.
void FlexGrid::sortByColumn(int col, GridSort how)
{
    checkCol(col);
    if (rows() <= m_fixedRows) {
        setCol(col);
        return;
    }
    // A heading click has moved m_row to the first unfixed row, so the row chosen before the click
    // is the one to follow.
    const int kept = m_headingChosen ? m_rowBeforeHeading : m_row;
    const int oldRow = m_row, oldCol = m_col;
    m_headingChosen = false;
    // The selection is brought down to one cell, which sortRows takes as the whole list with this
    // column as its key.
    m_row = m_rowSel = m_fixedRows;
    m_col = m_colSel = col;
    int r1 = 0;
    const QList<int> order = sortRows(how, &r1);
    int now = kept;
    // `order` holds the old row numbers in their new order. If row 5 was kept, r1 is 3 and the
    // order is 3, 5, 4, it is found at 1 and now stands in row 4. An empty order, when nothing was
    // sorted, leaves the row where it was.
    const qsizetype at = order.indexOf(kept);
    if (at >= 0)
        now = r1 + int(at);
    if (now < m_fixedRows || now >= rows())
        now = m_fixedRows;
    m_row = m_rowSel = now;
    ensureVisible(now, -1);
    viewport()->update();
    if (now != oldRow || col != oldCol)
        Q_EMIT rowColChanged();
    Q_EMIT selChanged();
}

// Sorts the selected rows by the selected columns, from left to right, and returns the old row
// numbers in their new order, or an empty list when nothing was sorted. `first` receives the row
// where the sorted block starts.
QList<int> FlexGrid::sortRows(GridSort how, int* first)
{
    if (how == GridSort::None || rows() <= m_fixedRows)
        return {};
    int r1 = qMin(m_row, m_rowSel), r2 = qMax(m_row, m_rowSel);
    // A selection within one row means the whole list below the headings.
    if (r1 == r2) {
        r1 = m_fixedRows;
        r2 = rows() - 1;
    }
    *first = r1;
    const int c1 = qMin(m_col, m_colSel), c2 = qMax(m_col, m_colSel);
    if (how == GridSort::Custom && !m_compare)
        return {};

    auto compareCells = [&](const QString& a, const QString& b) -> int {
        switch (how) {
        case GridSort::GenericAscending:
        case GridSort::GenericDescending: {
            double x = 0, y = 0;
            // Two numbers compare by value, so "9" comes before "10", and "abc" comes after both.
            // A blank counts as text. Descending turns the whole order round, which puts text
            // before numbers.
            const bool nx = gridNumber(a, &x), ny = gridNumber(b, &y);
            if (nx && ny)
                return compareNumbers(x, y);
            if (nx != ny)
                return nx ? -1 : 1; // numbers before text
            return compareText(a, b, Qt::CaseInsensitive);
        }
        case GridSort::NumericAscending:
        case GridSort::NumericDescending: {
            // Text that is no number stays at 0, so it sorts between -1 and 1.
            double x = 0, y = 0;
            gridNumber(a, &x);
            gridNumber(b, &y);
            return compareNumbers(x, y);
        }
        case GridSort::StringNoCaseAscending:
        case GridSort::StringNoCaseDescending:
            return compareText(a, b, Qt::CaseInsensitive);
        default:
            return compareText(a, b, Qt::CaseSensitive);
        }
    };
    const bool descending = how == GridSort::GenericDescending || how == GridSort::NumericDescending ||
                            how == GridSort::StringNoCaseDescending || how == GridSort::StringDescending;

    // Row numbers are sorted, not rows, because the custom compare is given row numbers and reads
    // the grid by them. The rows have to stay in place until the sort has ended.
    QList<int> order(r2 - r1 + 1);
    std::iota(order.begin(), order.end(), r1);
    // Stable, so rows with equal keys keep their order, also when descending, as the result is
    // negated and not the list reversed. The custom compare is not negated and has to bring its
    // own direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int r = 0;
        if (how == GridSort::Custom) {
            r = m_compare(a, b);
        } else {
            for (int c = c1; c <= c2 && r == 0; ++c)
                r = compareCells(textAt(m_rows[a], c), textAt(m_rows[b], c));
            if (descending)
                r = -r;
        }
        return r < 0;
    });
    // Rows are gathered before they are written back, since writing in place would overwrite rows
    // still to be read. A row moves whole, with its height, looks and data.
    QList<Row> sorted;
    sorted.reserve(order.size());
    for (int k : order)
        sorted.append(m_rows[k]);
    for (int k = 0; k < sorted.size(); ++k)
        m_rows[r1 + k] = sorted[k];
    viewport()->update();
    return order;
}

// ------------------------------------------------------------- painting

QFont FlexGrid::cellFont(const CellLook& c) const
{
    QFont f = font();
    if (!c.fontName.isEmpty())
        f.setFamily(c.fontName);
    if (c.fontSize > 0)
        f.setPointSizeF(c.fontSize);
    if (c.bold)
        f.setBold(*c.bold);
    if (c.italic)
        f.setItalic(*c.italic);
    if (c.underline)
        f.setUnderline(*c.underline);
    return f;
}

void FlexGrid::paintPicture(QPainter& p, const QRect& rect, GridPicture pic, Qt::Alignment a,
                            const QColor& fore) const
{
    if (pic == GridPicture::None)
        return;
    // The side lies between 6 and 14 pixels and leaves 4 of the height free: a row of 16 gives 12.
    const int s = qMax(6, qMin(rect.height() - 4, 14));
    int x = rect.left() + 2;
    if (a & Qt::AlignHCenter)
        x = rect.center().x() - s / 2;
    else if (a & Qt::AlignRight)
        x = rect.right() - s - 2;
    const int y = rect.center().y() - s / 2;
    // The half pixel puts a 1-pixel line on the pixels' centres; with antialiasing it would
    // otherwise blur over two.
    const QRectF box(x + 0.5, y + 0.5, s - 1, s - 1);
    // Saved and restored so that the antialiasing and the pens do not reach the text and lines
    // painted after it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0, 150, 0), red(200, 0, 0);
    auto tick = [&](const QColor& c) {
        QPainterPath path;
        path.moveTo(box.left() + s * 0.15, box.top() + s * 0.55);
        path.lineTo(box.left() + s * 0.4, box.top() + s * 0.8);
        path.lineTo(box.left() + s * 0.85, box.top() + s * 0.2);
        p.setPen(QPen(c, qMax(1.5, s / 7.0)));
        p.drawPath(path);
    };
    auto cross = [&](const QColor& c) {
        p.setPen(QPen(c, qMax(1.5, s / 7.0)));
        p.drawLine(QPointF(box.left() + s * 0.2, box.top() + s * 0.2), QPointF(box.left() + s * 0.8, box.top() + s * 0.8));
        p.drawLine(QPointF(box.left() + s * 0.8, box.top() + s * 0.2), QPointF(box.left() + s * 0.2, box.top() + s * 0.8));
    };
    switch (pic) {
    case GridPicture::Tick: tick(green); break;
    case GridPicture::Cross: cross(red); break;
    case GridPicture::SquareTick:
        p.setPen(QPen(fore, 1));
        p.drawRect(box);
        tick(green);
        break;
    case GridPicture::SquareCross:
        p.setPen(QPen(fore, 1));
        p.drawRect(box);
        cross(red);
        break;
    case GridPicture::Plus:
    case GridPicture::Minus:
        p.setPen(QPen(fore, 1));
        p.drawRect(box);
        p.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
        if (pic == GridPicture::Plus)
            p.drawLine(QPointF(box.center().x(), box.top() + 3), QPointF(box.center().x(), box.bottom() - 3));
        break;
    case GridPicture::None: break;
    }
    p.restore();
}

void FlexGrid::paintCell(QPainter& p, const QRect& rect, int r, int c, bool fixed)
{
    const QString& text = textAt(m_rows[r], c);
    const CellLook& cl = lookAt(m_rows[r], c);
    const bool current = !fixed && r == m_row && c == m_col;
    // A selection of one cell is not coloured, and in a wider one the current cell keeps its own
    // colours so that it stands out.
    const bool multi = m_row != m_rowSel || m_col != m_colSel;
    const bool selected = !fixed && m_highlight && multi && inSelection(r, c) && !current;
    // The cell's own colour comes first, then the one for fixed or plain cells; the selection's
    // colours override both.
    QColor back = cl.back.isValid() ? cl.back : (fixed ? m_backFixed : m_back);
    QColor fore = cl.fore.isValid() ? cl.fore : (fixed ? palette().color(QPalette::ButtonText) : m_fore);
    if (selected) {
        back = m_backSel;
        fore = m_foreSel;
    }
    p.fillRect(rect, back);
    p.setPen(fixed ? palette().color(QPalette::Dark) : QColor(192, 192, 192));
    // A cell draws just its right and bottom lines, so neighbours do not draw a double line
    // between them.
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());

    paintPicture(p, rect, cl.pic, cl.picAlign, fore);
    if (!text.isEmpty()) {
        // A cell's own alignment replaces the column's entirely. One that sets just the vertical
        // part gets its horizontal part from the text below, not from the column.
        Qt::Alignment a = cl.align ? cl.align : (fixed ? m_cols[c].fixedAlign : m_cols[c].align);
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= gridNumber(text, nullptr) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        p.setFont(cellFont(cl));
        p.setPen(fore);
        const int flags = int(a) | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // Blanks after a heading of the format string only widened its
        // column: centred or set to the right (and in a bolder font) they
        // would push the word itself out of the cell ("ext" for "Text").
        qsizetype shown = text.size();
        while (shown > 0 && text[shown - 1] == QLatin1Char(' '))
            --shown;
        p.drawText(rect.adjusted(3, 1, -3, -1), flags, shown == text.size() ? text : text.left(shown));
    }
    if (current && hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        p.drawRect(rect.adjusted(1, 1, -2, -2));
    }
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    // Lowered first, so that the next change can ask for a repaint again.
    m_repaintAsked = false;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const QRect area = viewport()->rect();
    auto rowsToPaint = [&](QList<int>& out) {
        int y = 0;
        for (int r = 0; r < m_fixedRows && r < rows(); ++r) {
            out.append(r);
            y += pxHeight(r);
        }
        // The height is tested before a row is added, so the last row is included when it shows in
        // part.
        for (int r = m_topRow; r < rows() && y < area.height(); ++r) {
            out.append(r);
            y += pxHeight(r);
        }
    };
    auto colsToPaint = [&](QList<int>& out) {
        int x = 0;
        for (int c = 0; c < m_fixedCols && c < cols(); ++c) {
            out.append(c);
            x += pxWidth(c);
        }
        for (int c = m_leftCol; c < cols() && x < area.width(); ++c) {
            out.append(c);
            x += pxWidth(c);
        }
    };
    QList<int> rs, cs;
    rowsToPaint(rs);
    colsToPaint(cs);
    for (int r : rs)
        for (int c : cs) {
            const QRect rect = cellRect(r, c);
            if (!rect.isEmpty())
                paintCell(p, rect, r, c, r < m_fixedRows || c < m_fixedCols);
        }
}

// ------------------------------------------------------------- input

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    int r, c;
    cellAt(e->position().toPoint(), &r, &c);
    m_mouseRow = r;
    m_mouseCol = c;
    setFocus(Qt::MouseFocusReason);
    if (r >= 0 && c >= 0 && e->button() == Qt::LeftButton) {
        // Raised just for a left press on a cell; dragging and the clicked signal depend on it.
        m_pressed = true;
        const bool extend = e->modifiers() & Qt::ShiftModifier;
        if (r < m_fixedRows && c >= m_fixedCols && rows() > m_fixedRows) {
            // A heading click selects the whole column; the row the user had
            // chosen is kept for a sort that follows (sortByColumn).
            if (!m_headingChosen)
                m_rowBeforeHeading = m_row;
            // Raised after the test above, so that a second heading click, when m_row is already
            // the first row, does not overwrite the row remembered.
            m_headingChosen = true;
            m_row = m_fixedRows;
            m_rowSel = rows() - 1;
            m_col = m_colSel = c;
            viewport()->update();
            Q_EMIT rowColChanged();
            Q_EMIT selChanged();
        } else if (c < m_fixedCols && r >= m_fixedRows && cols() > m_fixedCols) {
            // A click on a row's heading selects that row across the unfixed columns. A click on
            // the corner, fixed both ways, changes no selection.
            m_col = m_fixedCols;
            m_colSel = cols() - 1;
            m_headingChosen = false;
            m_row = m_rowSel = r;
            viewport()->update();
            Q_EMIT rowColChanged();
            Q_EMIT selChanged();
        } else if (r >= m_fixedRows && c >= m_fixedCols) {
            setCurrent(r, c, extend);
        }
    }
    // Emitted last, so that its handlers see the new selection. It also comes for other buttons
    // and off the cells, where the mouse row or column is -1.
    Q_EMIT mouseDown(e->button(), e->modifiers());
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    int r, c;
    cellAt(e->position().toPoint(), &r, &c);
    m_mouseRow = r;
    m_mouseCol = c;
    // Extends the selection just when the mouse has reached a cell other than its far end, so
    // small moves within a cell do not repeat the signals.
    if (m_pressed && (e->buttons() & Qt::LeftButton) && r >= m_fixedRows && c >= m_fixedCols &&
        (r != m_rowSel || c != m_colSel))
        setCurrent(r, c, true);
    Q_EMIT mouseMoved(e->buttons(), e->modifiers());
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    int r, c;
    cellAt(e->position().toPoint(), &r, &c);
    m_mouseRow = r;
    m_mouseCol = c;
    const bool wasPressed = m_pressed;
    // Lowered before the signals, since a handler may open a dialog, and the grid would still take
    // itself as being dragged.
    m_pressed = false;
    Q_EMIT mouseUp(e->button(), e->modifiers());
    if (wasPressed && e->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

// Does not raise m_pressed, so the release that ends a double click emits no second clicked.
void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    int r, c;
    cellAt(e->position().toPoint(), &r, &c);
    m_mouseRow = r;
    m_mouseCol = c;
    Q_EMIT doubleClicked();
}

// Clicks by sending a press and a release to the viewport, so the handlers above run as they do
// for the user. The cell is scrolled into view first; a hidden one has an empty rectangle and is
// refused.
void FlexGrid::clickCell(int row, int col, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    ensureVisible(row, col);
    const QRect rect = cellRect(row, col);
    if (rect.isEmpty())
        fail(QStringLiteral("The cell %1, %2 is not on view").arg(row).arg(col));
    const QPointF pos = rect.center();
    const QPointF global = viewport()->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, mods);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton, mods);
    QApplication::sendEvent(viewport(), &press);
    QApplication::sendEvent(viewport(), &release);
}

void FlexGrid::doubleClickCell(int row, int col)
{
    clickCell(row, col);
    // The place is asked after the click, which may have scrolled the grid.
    const QPointF pos = cellRect(row, col).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, viewport()->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport(), &dbl);
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    Q_EMIT keyDown(e->key(), e->modifiers());
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    // Read after keyDown was emitted, so a move made by its handler counts. With Shift the far end
    // of the selection moves, and the current cell stays.
    int r = extend ? m_rowSel : m_row, c = extend ? m_colSel : m_col;
    // Steps over columns of width 0 and gives back the start when there is no visible one left
    // that way.
    auto nextCol = [&](int from, int step) {
        for (int k = from + step; k >= m_fixedCols && k < cols(); k += step)
            if (pxWidth(k) > 0)
                return k;
        return from;
    };
    auto nextRow = [&](int from, int step) {
        for (int k = from + step; k >= m_fixedRows && k < rows(); k += step)
            if (pxHeight(k) > 0)
                return k;
        return from;
    };
    switch (e->key()) {
    case Qt::Key_Left: c = nextCol(c, -1); break;
    case Qt::Key_Right: c = nextCol(c, 1); break;
    case Qt::Key_Up: r = nextRow(r, -1); break;
    case Qt::Key_Down: r = nextRow(r, 1); break;
    case Qt::Key_PageUp: r = qMax(m_fixedRows, r - verticalScrollBar()->pageStep()); break;
    case Qt::Key_PageDown: r = qMin(rows() - 1, r + verticalScrollBar()->pageStep()); break;
    // Home starts one before the first unfixed column and End one past the last. With no visible
    // column they give back that start, which the range test below refuses.
    case Qt::Key_Home: c = nextCol(m_fixedCols - 1, 1); break;
    case Qt::Key_End: c = nextCol(cols(), -1); break;
    case Qt::Key_Escape:
        // Ignored so that Qt passes the key on to the parent.
        e->ignore(); // the screen's own Escape
        return;
    default:
        if (!e->text().isEmpty())
            Q_EMIT keyPressed(e->text());
        return;
    }
    // Also covers a grid without unfixed rows, where m_row stands at rows().
    if (r >= m_fixedRows && c >= m_fixedCols && r < rows() && c < cols()) {
        setCurrent(r, c, extend);
        ensureVisible(r, c);
    }
}

bool FlexGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        int r, c;
        cellAt(he->pos(), &r, &c);
        m_mouseRow = r;
        m_mouseCol = c;
        QString tip;
        if (r >= 0 && c >= 0)
            tip = lookAt(m_rows[r], c).tip;
        // The cell's own tip comes first, then the grid's; with neither, a tip still showing is
        // taken down.
        if (tip.isEmpty())
            tip = toolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// Makes a compare function for the custom sort, by the dates in a column's cell data and not by
// its texts. It holds `this`, so it must not be called after the grid is gone.
std::function<int(int, int)> FlexGrid::dateCompare(int col, bool latestFirst,
                                                  std::function<QDateTime(const QVariant&)> when) const
{
    if (!when)
        when = [](const QVariant& v) { return v.toDateTime(); };
    return [this, col, latestFirst, when](int a, int b) {
        const QDateTime x = when(cellData(a, col)), y = when(cellData(b, col));
        if (x == y)
            return 0;
        // A row without a valid date goes last in either direction, so this is decided before
        // latestFirst is looked at.
        if (!x.isValid() || !y.isValid())
            return x.isValid() ? -1 : 1;
        // The custom sort is not turned round by sortRows, so the direction is settled here: with
        // x before y the result is -1, or 1 when the latest comes first.
        return (x < y) != latestFirst ? -1 : 1;
    };
}

} // namespace qv

#include "moc_FlexGrid.cpp"
