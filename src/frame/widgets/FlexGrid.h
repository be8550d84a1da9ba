#pragma once
// The grid of the screens: fixed heading rows and columns, cells of text with
// their own colours, alignment, font and picture, column widths in twips (0
// hides a column), the current cell and a selection, sorting.
//
// Rows and columns count from 0 and include the fixed ones: with one fixed row,
// row 0 is the heading and the data start at row 1.
//
//   g->setFormatString("<Sample Id |^H  |>Result   ");   // "<" left, "^" centre, ">" right
//   ClearFGrid(g);
//   for (...) g->addItem(QStringList{id, h, result});       // a row of cells
//   FixG(g);
//
// What a cell means (a forced row, a test marked for printing) is kept in data:
// cellData/rowData travel with the row when the grid sorts. Pictures are held
// as a kind (tick, cross...) and are read back as that kind, never from pixels.
#include <QAbstractScrollArea>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace qv {

enum class GridPicture { None, Tick, Cross, SquareTick, SquareCross, Plus, Minus };

// The sort orders, numbered as the screens store them.
enum class GridSort {
    None = 0,
    GenericAscending = 1,   // numbers by value, other text as text (case ignored)
    GenericDescending = 2,
    NumericAscending = 3,   // every cell read as a number (text counts as 0)
    NumericDescending = 4,
    StringNoCaseAscending = 5,
    StringNoCaseDescending = 6,
    StringAscending = 7,
    StringDescending = 8,
    Custom = 9              // the caller's comparison (setCompare)
};

enum class GridSelection { Free, ByRow, ByColumn };

class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int TwipsPerPixel = 15;

    explicit FlexGrid(QWidget* parent = nullptr);

    // --- shape
    int rows() const { return int(m_rows.size()); }
    int cols() const { return int(m_cols.size()); }
    void setRows(int n);
    void setCols(int n);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    // "|" between columns; a leading "<", "^" or ">" aligns the column left,
    // centre or right; the heading text (blanks included) sets the width. A part
    // after ";" gives the headings of the fixed column, rows from 1.
    void setFormatString(const QString& format);
    QString formatString() const { return m_format; }

    // --- text
    QString textMatrix(int row, int col) const;
    // The same text without a copy, for reading a long grid back.
    const QString& cellText(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The texts of a row's cells from column `first` on, one per column, in one
    // go: a list of hundreds of thousands of rows fills cell by cell slowly.
    void setRowTexts(int row, const QStringList& texts, int first = 0);
    // A row's texts from column 0 and a few cells of its own, each with its
    // column, that stand in for those texts: both lists shared, not copied, so
    // that many rows can share one list of texts (the rows of one sample in a
    // long list) and keep only what differs.
    void setRowTexts(int row, const QStringList& texts, const QList<std::pair<int, QString>>& ownCells);
    // Several cells of one row written in one go, each with its column (a
    // later cell of a column holds over an earlier one): as many
    // setTextMatrix calls, the row's cells held apart made room for once.
    void setRowCells(int row, const QList<std::pair<int, QString>>& cells);
    // Adds a row (texts joined by tabs, from column 0) at index, or at the end.
    // Only for texts the program writes itself: a stored name or comment may
    // hold a tab of its own, so rows of stored text are added cell by cell.
    void addItem(const QString& tabbedText, int index = -1);
    // Adds a row of cells from column 0, each text as it stands (a tab inside a
    // stored text stays in its cell), at index, or at the end.
    void addItem(const QStringList& cells, int index = -1);
    // Removes a row; the last data row cannot be removed (raises an error).
    void removeItem(int index);
    // Empties every cell's text and look; the shape stays.
    void clear();
    // The text of the current cell.
    QString text() const { return textMatrix(m_row, m_col); }
    void setText(const QString& t) { setTextMatrix(m_row, m_col, t); }

    // --- look of a cell (an invalid colour / nullopt means the grid's own)
    QColor cellBackColor(int row, int col) const;
    QColor cellForeColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& c);
    void setCellForeColor(int row, int col, const QColor& c);
    // Back colour of a range of cells of one row (the row painted as a whole).
    void setRowBackColor(int row, const QColor& c, int firstCol = 0, int lastCol = -1);
    void setRowForeColor(int row, const QColor& c, int firstCol = 0, int lastCol = -1);
    Qt::Alignment cellAlignment(int row, int col) const;   // 0: the column's
    void setCellAlignment(int row, int col, Qt::Alignment a);
    bool cellFontBold(int row, int col) const;
    bool cellFontItalic(int row, int col) const;
    bool cellFontUnderline(int row, int col) const;
    QString cellFontName(int row, int col) const;
    double cellFontSize(int row, int col) const;
    void setCellFontBold(int row, int col, bool on);
    void setCellFontItalic(int row, int col, bool on);
    void setCellFontUnderline(int row, int col, bool on);
    void setCellFontName(int row, int col, const QString& name);
    void setCellFontSize(int row, int col, double points);
    GridPicture cellPicture(int row, int col) const;
    void setCellPicture(int row, int col, GridPicture p, Qt::Alignment a = Qt::AlignCenter);
    QString cellToolTip(int row, int col) const;
    void setCellToolTip(int row, int col, const QString& tip);

    // --- meaning kept with the row
    QVariant cellData(int row, int col) const;
    void setCellData(int row, int col, const QVariant& v);
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& v);
    // Row `row` takes the looks and meanings of row `from`'s cells and its
    // data as they stand, shared until either row's are changed (many rows
    // marked alike).
    void copyRowLooks(int row, int from);

    // --- columns and rows
    int colWidth(int col) const;                  // twips
    void setColWidth(int col, int twips);         // 0 hides the column; -1 the default
    Qt::Alignment colAlignment(int col) const;    // 0: general (numbers right, text left)
    void setColAlignment(int col, Qt::Alignment a);
    int rowHeight(int row) const;                 // twips
    void setRowHeight(int row, int twips);        // 0 hides the row; -1 the default
    // Hides the rows from `first` whose flag is set (the others keep their
    // height), in one go: the scroll bar is laid out once, not once a row.
    void hideRows(int first, const QList<bool>& hidden);
    bool colHidden(int col) const { return colWidth(col) == 0; }

    // --- current cell and selection
    int row() const { return m_row; }
    int col() const { return m_col; }
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    void setRow(int r);                           // also sets rowSel
    void setCol(int c);                           // also sets colSel
    void setRowSel(int r);
    void setColSel(int c);
    void setSelectionMode(GridSelection m) { m_selMode = m; viewport()->update(); }
    // The cell under the mouse at the last mouse event (-1 outside the cells).
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }
    // The first data row on view; setting it scrolls.
    int topRow() const { return m_topRow; }
    void setTopRow(int r);
    int leftCol() const { return m_leftCol; }
    void setLeftCol(int c);

    // --- sorting: rows row..rowSel (all data rows when they are equal), keys
    // col..colSel, stable. The comparison of Custom is given two row numbers.
    void sort(GridSort how);
    // Sorts every data row by one column, as a click on its heading does, and
    // keeps the current row on the record it stood on: the highlight follows
    // the sample the user chose, so an action on "the current row" takes that
    // sample after the sort (a block of several rows shrinks to that one). The
    // column becomes the current one (a Custom comparison reads it).
    void sortByColumn(int col, GridSort how);
    void setCompare(std::function<int(int row1, int row2)> cmp) { m_compare = std::move(cmp); }
    // A comparison (for setCompare) of two rows by the dates a column holds
    // as cell data, read by `when` (by default the data as a date and time):
    // earliest first, or latest first; a row without a date goes last either
    // way. Dates shown day first do not sort as their text.
    std::function<int(int, int)> dateCompare(int col, bool latestFirst,
                                             std::function<QDateTime(const QVariant&)> when = {}) const;

    // --- look of the grid
    void setBackColorFixed(const QColor& c) { m_backFixed = c; viewport()->update(); }
    void setBackColorSel(const QColor& c) { m_backSel = c; viewport()->update(); }
    void setForeColorSel(const QColor& c) { m_foreSel = c; viewport()->update(); }
    void setGridBackColor(const QColor& c) { m_back = c; viewport()->update(); }
    void setGridForeColor(const QColor& c) { m_fore = c; viewport()->update(); }
    void setHighlight(bool on) { m_highlight = on; viewport()->update(); }
    void setWordWrap(bool on) { m_wordWrap = on; viewport()->update(); }

    // Where a cell stands in the viewport (pixels); empty when hidden.
    QRect cellRect(int row, int col) const;
    // Clicks a cell as the mouse would (press, release, click).
    void clickCell(int row, int col, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers mods = Qt::NoModifier);
    void doubleClickCell(int row, int col);

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void rowColChanged();
    void selChanged();
    void keyDown(int key, Qt::KeyboardModifiers mods);
    void keyPressed(const QString& text);
    void scrolled();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // How a cell looks and what it means beyond its text. Most cells have only
    // text, so the rest is held apart and made when a cell first needs it: a
    // year's search fills hundreds of thousands of rows.
    struct CellLook : QSharedData {
        QColor fore, back;
        Qt::Alignment align = {};
        std::optional<bool> bold, italic, underline;
        QString fontName;
        double fontSize = 0;
        GridPicture pic = GridPicture::None;
        Qt::Alignment picAlign = Qt::AlignCenter;
        QString tip;
        QVariant data;
    };
    // A row holds its texts only up to the last one written, and the looks of
    // its cells only up to the last cell given one (null: the grid's own look).
    // A list given whole (setRowTexts) is shared, not copied, also by several
    // rows. A few cells are held apart, each with its column: those written
    // far to the right of the row's texts (a line's antibiotic results in the
    // 200 columns of a surveillance list) and those written into texts the row
    // shares, which stay shared. Past MostApart cells the row's texts take
    // them in.
    // The looks of a row's cells and its meaning, made when the row first
    // needs them (most rows of a long list have neither).
    struct RowExtra : QSharedData {
        QList<QSharedDataPointer<CellLook>> looks;
        QVariant data;
    };
    struct Row {
        QStringList texts;
        QList<std::pair<int, QString>> apart;
        QSharedDataPointer<RowExtra> extra;
        int height = -1;
    };
    static constexpr qsizetype MostApart = 32;
    // A cell written no further than this past the row's last text extends them.
    static constexpr qsizetype NearCells = 8;
    struct Column {
        int width = -1;
        Qt::Alignment align = {};
        Qt::Alignment fixedAlign = {};
    };

    void dropRowsFrom(qsizetype n);
    QString& textRef(int row, int col);
    static const QString& textAt(const Row& r, int col);
    static QString& textSlot(Row& r, int col);
    static void takeInApart(Row& r);
    static const CellLook& lookAt(const Row& r, int col);
    const CellLook& lookOf(int row, int col) const;
    CellLook& lookRef(int row, int col);
    void changed();
    void checkRow(int row) const;
    void checkCol(int col) const;
    Row newRow() const;
    int pxWidth(int col) const;
    int pxHeight(int row) const;
    int defaultRowTwips() const;
    void updateScrollBars();
    void updateVerticalBar();
    void updateHorizontalBar();
    void cellAt(const QPoint& p, int* row, int* col) const;
    void setCurrent(int r, int c, bool extend);
    void ensureVisible(int r, int c);
    QFont cellFont(const CellLook& c) const;
    void paintCell(QPainter& p, const QRect& rect, int r, int c, bool fixed);
    void paintPicture(QPainter& p, const QRect& rect, GridPicture pic, Qt::Alignment a, const QColor& fore) const;
    bool inSelection(int r, int c) const;
    // The rows r1..r2 of a sort in their new order (their old numbers); r1 is
    // set to the first row sorted. Empty when nothing was sorted.
    QList<int> sortRows(GridSort how, int* r1);
    void clampCurrent();

    QList<Row> m_rows;
    QList<Column> m_cols;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    QString m_format;
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_mouseRow = -1, m_mouseCol = -1;
    // A heading click selected the column; the row current before it.
    bool m_headingChosen = false;
    int m_rowBeforeHeading = 1;
    int m_topRow = 1, m_leftCol = 1;
    GridSelection m_selMode = GridSelection::Free;
    std::function<int(int, int)> m_compare;
    QColor m_back = Qt::white, m_fore = Qt::black;
    QColor m_backFixed, m_backSel, m_foreSel;
    bool m_highlight = true;
    bool m_wordWrap = false;
    bool m_pressed = false;
    bool m_repaintAsked = false;
    // The height of a row of the grid's font, taken once per font: every row's
    // height is asked for when the view is laid out.
    mutable int m_defaultRowTwips = -1;
};

} // namespace qv
