// The grid: shape, fill protocol, look, selection, sorting and cell typing.
#include "db/SqlError.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "support/TestSupport.h"
#include <QDate>
#include <QScrollBar>
#include <QTest>

using qv::FlexGrid;
using qv::GridPicture;
using qv::GridSort;

// Exercises the FlexGrid widget and the free routines around it through Qt Test, with a fresh grid
// built in each test so that no state passes between them. Most tests load records through the
// helper fill, act on the grid by calls, clicks or keys, and read the result back cell by cell or
// as a whole column. Grid routines need a fixed order: clear, add the rows, then fix. Sorting
// tests set the current row and column first, because these choose the rows and the key. GridSort
// is made known to Qt's meta-type system so that it can be a column in a test data table.
Q_DECLARE_METATYPE(qv::GridSort)

namespace {

// Starts below the fixed rows, so expected lists hold records only and no heading. Row heights are
// not looked at: hidden rows would be listed too.
QStringList column(const FlexGrid& g, int c)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out.append(g.textMatrix(r, c));
    return out;
}

// ClearFGrid leaves one empty row under the heading, the records are appended after it, and FixG
// then takes that row away. Without the last step each list would begin with an empty record. When
// no rows are given the empty row stays.
void fill(FlexGrid& g, const QStringList& rows)
{
    qv::ClearFGrid(&g);
    for (const QString& r : rows)
        g.addItem(r);
    qv::FixG(&g);
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init() { qvtest::clean(); }

    void formatStringSetsHeadingsAlignmentAndWidths()
    {
        FlexGrid g;
        // A bar separates the columns. A leading <, ^ or > sets the alignment and is taken off the
        // heading, while trailing blanks stay part of the text. A column without a mark, like the
        // fourth, reports no alignment flags at all.
        g.setFormatString("<Sample Id      |^H  |>Result|Plain");
        QCOMPARE(g.cols(), 4);
        QCOMPARE(g.textMatrix(0, 0), QStringLiteral("Sample Id      "));
        QCOMPARE(g.textMatrix(0, 1), QStringLiteral("H  "));
        QCOMPARE(g.textMatrix(0, 3), QStringLiteral("Plain"));
        QCOMPARE(g.colAlignment(0), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(g.colAlignment(1), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(g.colAlignment(2), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(g.colAlignment(3), Qt::Alignment());
        // Blanks widen a column.
        QVERIFY(g.colWidth(0) > g.colWidth(3));
        QVERIFY(g.colWidth(1) > 0);
    }

    void fillProtocolLeavesNoPlaceholder()
    {
        FlexGrid g;
        g.setFormatString("<Id|<Name|<Hidden");
        g.setColWidth(2, 0);
        // A new grid already has the heading and one empty row, so this record becomes row 2 and
        // the colour below goes to the empty row 1. The clear has to remove both: the extra row
        // and the leftover look.
        g.addItem("old\trow\tx");
        g.setCellBackColor(1, 0, Qt::red);

        // Clearing also hides the widget, and FixG shows it again. A refill that ends without FixG
        // leaves the grid invisible.
        qv::ClearFGrid(&g);
        QVERIFY(g.isHidden());
        QCOMPARE(g.rows(), 2);
        QCOMPARE(g.textMatrix(1, 0), QString());
        QVERIFY(!g.cellBackColor(1, 0).isValid());
        qv::FixG(&g);
        QVERIFY(!g.isHidden());
        QCOMPARE(g.rows(), 2); // no records: the single empty row stays

        fill(g, {"1\tAnn\th1", "2\tBob\th2"});
        // Heading, empty row and two records make four rows; FixG removes the empty one, which
        // leaves three.
        QCOMPARE(g.rows(), 3);
        QCOMPARE(column(g, 0), (QStringList{"1", "2"}));
        QCOMPARE(g.textMatrix(2, 2), QStringLiteral("h2"));
        // A hidden column stays hidden through a refill.
        QCOMPARE(g.colWidth(2), 0);
        QVERIFY(g.colHidden(2));
        QVERIFY(g.cellRect(1, 2).isEmpty());

        // A record may have fewer texts than there are columns.
        fill(g, {"7\tCy"});
        QCOMPARE(column(g, 0), QStringList{"7"});
        QCOMPARE(g.colWidth(2), 0);
    }

    void addAndRemoveRows()
    {
        FlexGrid g;
        g.setCols(3);
        // Goes to row 2, after the empty row a new grid starts with. The fourth text has no column
        // to go to, and no column is added for it.
        g.addItem("a\tb\tc\td-is-dropped");
        QCOMPARE(g.rows(), 3);
        QCOMPARE(g.textMatrix(2, 2), QStringLiteral("c"));
        // With an index the row is inserted there and the others move down: the data rows are now
        // "first", the empty one and "a".
        g.addItem("first", 1);
        QCOMPARE(g.textMatrix(1, 0), QStringLiteral("first"));
        // Each removal moves the rows below up by one, so the same index takes "first" and then
        // the empty row. Only "a" is left, at row 1.
        g.removeItem(1);
        g.removeItem(1);
        QCOMPARE(g.rows(), 2);
        // The last data row cannot go, and nothing outside the grid can be reached.
        QVERIFY_THROWS_EXCEPTION(qv::Error, g.removeItem(1));
        QVERIFY_THROWS_EXCEPTION(qv::Error, g.textMatrix(2, 0));
        QVERIFY_THROWS_EXCEPTION(qv::Error, g.setTextMatrix(0, 3, "x"));
    }

    void rowTextsFillFromTheirColumnAndStayInsideTheGrid()
    {
        FlexGrid g;
        g.setCols(4);
        g.setRows(2);
        g.setTextMatrix(1, 0, "kept");
        // The last argument is the column where the first text goes: "b", an empty text and "d"
        // land in columns 1 to 3, and column 0 is not touched.
        g.setRowTexts(1, {"b", QString(), "d"}, 1);
        QCOMPARE(g.textMatrix(1, 0), QStringLiteral("kept"));
        QCOMPARE(g.textMatrix(1, 1), QStringLiteral("b"));
        QCOMPARE(g.textMatrix(1, 2), QString());
        QCOMPARE(g.textMatrix(1, 3), QStringLiteral("d"));
        // Empty texts clear what the row holds.
        g.setRowTexts(1, {"x", QString(), QString()}, 1);
        QCOMPARE(g.textMatrix(1, 1), QStringLiteral("x"));
        QCOMPARE(g.textMatrix(1, 3), QString());
        // Puts "b" back so that the failing calls can be seen to change nothing. Four texts from
        // column 1 would need a column 4, which a grid of four columns does not have. Since column
        // 1 still reads "b" and not "a", the list is refused before its first text is written.
        g.setRowTexts(1, {"b", QString(), "d"}, 1);
        QVERIFY_THROWS_EXCEPTION(qv::Error, g.setRowTexts(1, {"a", "b", "c", "d"}, 1));
        QVERIFY_THROWS_EXCEPTION(qv::Error, g.setRowTexts(2, {"a"}));
        QCOMPARE(g.textMatrix(1, 1), QStringLiteral("b"));
    }

    // One list given whole to several rows stays one list: a cell written into
    // one of them changes that row alone. A cell far to the right is kept
    // without making room for every column before it. Either way it reads,
    // sorts, narrows and clears as any cell does.
    void cellsHeldApartBehaveAsAnyCell()
    {
        FlexGrid g;
        g.setCols(200);
        g.setRows(4);
        // QStringList is implicitly shared, so both rows can refer to the same data as this
        // variable. Writing into row 1 must therefore detach first, or row 2 and the list itself
        // would change too.
        const QStringList shared{"a", "b", "c"};
        g.setRowTexts(1, shared);
        g.setRowTexts(2, shared);
        // Column 1 lies within the shared list and column 3 just past its end, so both overwriting
        // and extending are covered.
        g.setTextMatrix(1, 1, "x");
        g.setTextMatrix(1, 3, "d");
        QCOMPARE(g.textMatrix(1, 1), QStringLiteral("x"));
        QCOMPARE(g.textMatrix(1, 3), QStringLiteral("d"));
        QCOMPARE(g.textMatrix(2, 1), QStringLiteral("b"));
        QCOMPARE(g.textMatrix(2, 3), QString());
        QCOMPARE(shared, (QStringList{"a", "b", "c"}));

        g.setTextMatrix(2, 150, "far");
        QCOMPARE(g.textMatrix(2, 150), QStringLiteral("far"));
        QCOMPARE(g.textMatrix(2, 149), QString());
        // More cells apart than a row keeps so: every one still in its place.
        for (int c = 40; c < 200; c += 2)
            g.setTextMatrix(3, c, QString::number(c));
        // Gives row 3 the sort key used further down, after its 80 cells in the even columns 40 to
        // 198 are in place.
        g.setTextMatrix(3, 0, "z");
        for (int c = 40; c < 200; c += 2)
            QCOMPARE(g.textMatrix(3, c), QString::number(c));
        QCOMPARE(g.textMatrix(3, 41), QString());
        // Texts given over a cell held apart replace it, an empty one clears it.
        g.setRowTexts(2, {"y"}, 150);
        QCOMPARE(g.textMatrix(2, 150), QStringLiteral("y"));
        g.setRowTexts(2, {QString()}, 150);
        QCOMPARE(g.textMatrix(2, 150), QString());
        // Puts the distant text back after the clearing above, so that the sort has one to carry
        // along.
        g.setTextMatrix(2, 150, "far");

        g.setRow(1);
        g.setRowSel(3);
        g.setCol(0);
        g.setColSel(0);
        g.sort(GridSort::StringDescending); // z, x, a
        QCOMPARE(column(g, 0), (QStringList{"z", "a", "a"}));
        QCOMPARE(g.textMatrix(1, 98), QStringLiteral("98"));
        // The two rows with key "a" tie and keep their order, so "x" comes before "b". For column
        // 150 the joined texts only tell that "far" is still held by exactly one of the two rows.
        QCOMPARE(g.textMatrix(2, 1) + g.textMatrix(3, 1), QStringLiteral("xb"));
        QCOMPARE(g.textMatrix(2, 150) + g.textMatrix(3, 150), QStringLiteral("far"));

        // Narrowing drops the texts in columns 100 to 199 for good: after widening again column
        // 150 is empty in row 1, which held "150", and in row 3, which held "far". Column 98 lies
        // inside the narrower grid and survives.
        g.setCols(100);
        QCOMPARE(g.textMatrix(1, 98), QStringLiteral("98"));
        g.setCols(200);
        QCOMPARE(g.textMatrix(1, 150), QString());
        QCOMPARE(g.textMatrix(3, 150), QString());
        g.clear();
        QCOMPARE(g.textMatrix(2, 1), QString());
        QCOMPARE(g.textMatrix(1, 98), QString());
    }

    // Several cells of a row written in one go, and rows hidden in one go,
    // leave the grid as a cell and a row at a time do: a row sharing its
    // texts leaves the other row's cells alone, the last text given for a
    // column holds, cells past what a row keeps apart all stand, only the
    // rows flagged are hidden and the scroll bar reaches as far.
    void cellsAndHiddenRowsInOneGo()
    {
        // Two grids start out the same. One gets the bulk calls and the other the single calls,
        // which serve as the reference.
        FlexGrid one, each;
        const QStringList shared{"a", "b", "c"};
        // Column 30 is given twice and after column 31, so the list is neither sorted nor free of
        // duplicates; "r2" has to win over "r".
        QList<std::pair<int, QString>> cells{{1, "x"}, {30, "r"}, {31, "S"}, {30, "r2"}};
        for (int c = 40; c < 200; c += 2)
            cells.append({c, QString::number(c)});
        // Entry j stands for row j + 1 because hiding starts at row 1. The seven flags cover rows
        // 1 to 7 and hide rows 2, 3, 5 and 7.
        const QList<bool> hidden{false, true, true, false, true, false, true};
        for (FlexGrid* g : {&one, &each}) {
            // Both grids need the same size, since the scroll bar's maximum depends on how much of
            // the rows fits in the view.
            g->resize(300, 90);
            g->setCols(200);
            g->setRows(8);
            g->setRowTexts(1, shared);
            g->setRowTexts(2, shared);
        }
        one.setRowCells(1, cells);
        one.hideRows(1, hidden);
        for (const auto& [c, text] : cells)
            each.setTextMatrix(1, c, text);
        for (qsizetype j = 0; j < hidden.size(); ++j)
            if (hidden[j])
                each.setRowHeight(int(j) + 1, 0);
        // Row 0 and columns never written are compared as well, so a bulk call that strays outside
        // its target shows up here.
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 200; ++c)
                QCOMPARE(one.textMatrix(r, c), each.textMatrix(r, c));
            QCOMPARE(one.rowHeight(r), each.rowHeight(r));
        }
        QCOMPARE(one.textMatrix(1, 30), QStringLiteral("r2"));
        QCOMPARE(one.textMatrix(2, 1), QStringLiteral("b"));
        QVERIFY(one.rowHeight(1) > 0);
        QCOMPARE(one.rowHeight(2), 0);
        QVERIFY(one.rowHeight(4) > 0);
        QCOMPARE(one.verticalScrollBar()->maximum(), each.verticalScrollBar()->maximum());
        // Seven flags from row 2 would reach row 8, but the last row is 7. In the next call column
        // 200 is one past the last, and one bad column is enough to make the call throw although
        // the first pair is valid.
        QVERIFY_THROWS_EXCEPTION(qv::Error, one.hideRows(2, hidden));
        QVERIFY_THROWS_EXCEPTION(qv::Error, one.setRowCells(1, {{2, "y"}, {200, "z"}}));
    }

    // Qt Test runs this first and then calls sortOrders once per row. The column names must match
    // the names given to QFETCH there.
    void sortOrders_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<GridSort>("how");
        QTest::addColumn<QStringList>("sorted");
        // Chosen so that order by value and order by text differ: as text, "10" and "100" come
        // before "2" and "9".
        const QStringList nums{"9", "10", "2", "100", "-1", "2.5"};
        QTest::newRow("generic ascending: numbers by value")
            << nums << GridSort::GenericAscending << QStringList{"-1", "2", "2.5", "9", "10", "100"};
        QTest::newRow("generic descending")
            << nums << GridSort::GenericDescending << QStringList{"100", "10", "9", "2.5", "2", "-1"};
        QTest::newRow("numeric ascending") << nums << GridSort::NumericAscending
                                           << QStringList{"-1", "2", "2.5", "9", "10", "100"};
        QTest::newRow("numeric: text counts as 0")
            << QStringList{"5", "abc", "-2"} << GridSort::NumericAscending << QStringList{"-2", "abc", "5"};
        // Plain string order goes by character code: digits, then capitals, then small letters,
        // which puts "B" before "a".
        QTest::newRow("string ascending: 10 before 9")
            << QStringList{"9", "10", "b", "B", "a"} << GridSort::StringAscending
            << QStringList{"10", "9", "B", "a", "b"};
        QTest::newRow("no case descending")
            << QStringList{"beta", "Alpha", "gamma"} << GridSort::StringNoCaseDescending
            << QStringList{"gamma", "beta", "Alpha"};
        // An empty text is not taken as a number. It sorts with the texts and, being the smallest,
        // comes right after 12.
        QTest::newRow("generic: numbers before text, text without case")
            << QStringList{"Smith", "12", "adams", "3", ""} << GridSort::GenericAscending
            << QStringList{"3", "12", "", "adams", "Smith"};
        QTest::newRow("generic descending: text first")
            << QStringList{"Smith", "12", "adams", "3"} << GridSort::GenericDescending
            << QStringList{"Smith", "adams", "12", "3"};
    }
    void sortOrders()
    {
        QFETCH(QStringList, values);
        QFETCH(GridSort, how);
        QFETCH(QStringList, sorted);
        FlexGrid g;
        g.setFormatString("<Key|<Tag");
        // Leaves only the empty row, as there are no records yet. The values are appended after
        // it, and the second FixG removes it; otherwise the sorted column would hold one more,
        // empty entry.
        fill(g, {});
        for (int k = 0; k < values.size(); ++k)
            g.addItem(values[k] + "\t" + QString::number(k));
        qv::FixG(&g);
        // No range of rows is selected, so the sort takes all data rows, with the current column
        // as its key.
        g.setRow(1);
        g.setCol(0);
        g.sort(how);
        QCOMPARE(column(g, 0), sorted);
    }

    void sortCarriesLookAndMeaningWithTheRow()
    {
        FlexGrid g;
        g.setFormatString("<Test|^Print|<Result");
        // Sorting by name swaps Na (row 1) and Cl (row 3), while K stays in row 2. Each look, cell
        // value, row value and height set below must be found where its record ends up.
        fill(g, {"Na\t\t140", "K\t\t4.1", "Cl\t\t101"});
        g.setCellPicture(1, 1, GridPicture::Tick);
        g.setCellPicture(2, 1, GridPicture::Cross);
        g.setCellBackColor(3, 0, Qt::yellow);
        g.setCellFontUnderline(2, 2, true);
        g.setRowData(1, "forced");
        g.setCellData(3, 2, 42);
        g.setRowHeight(2, 600);

        g.setRow(1);
        g.setCol(0);
        g.sort(GridSort::StringAscending); // Cl, K, Na
        QCOMPARE(column(g, 0), (QStringList{"Cl", "K", "Na"}));
        QCOMPARE(g.cellBackColor(1, 0), QColor(Qt::yellow));
        QCOMPARE(g.cellData(1, 2).toInt(), 42);
        QCOMPARE(g.cellPicture(2, 1), GridPicture::Cross);
        QVERIFY(g.cellFontUnderline(2, 2));
        QCOMPARE(g.rowHeight(2), 600);
        QCOMPARE(g.cellPicture(3, 1), GridPicture::Tick);
        QCOMPARE(g.rowData(3).toString(), QStringLiteral("forced"));
        // The underline belongs to K, so the row now holding Na must not have picked it up.
        QVERIFY(!g.cellFontUnderline(3, 2));
    }

    void sortIsStableAndKeyedOnTheSelectedColumns()
    {
        FlexGrid g;
        g.setFormatString("<A|<B|<C");
        // The third column numbers the records in their first order, so reading it after a sort
        // shows which record went where.
        fill(g, {"x\t2\t1", "y\t1\t2", "x\t1\t3", "y\t2\t4"});
        g.setRow(1);
        g.setCol(0);
        g.sort(GridSort::StringAscending);
        QCOMPARE(column(g, 2), (QStringList{"1", "3", "2", "4"})); // ties keep their order
        g.setCol(0);
        // The key is now columns 0 to 1, compared from left to right. Within x, B puts record 3
        // (1) before record 1 (2); within y, record 2 (1) stays before record 4 (2).
        g.setColSel(1);
        g.sort(GridSort::GenericAscending);
        QCOMPARE(column(g, 2), (QStringList{"3", "1", "2", "4"}));
        // Only rows row..rowSel when a range of rows is selected.
        g.setRow(3);
        // Only rows 3 and 4 change places, from 2, 4 to 4, 2. A sort of the whole grid would give
        // 4, 3, 2, 1.
        g.setRowSel(4);
        g.setCol(2);
        g.sort(GridSort::NumericDescending);
        QCOMPARE(column(g, 2), (QStringList{"3", "1", "4", "2"}));
    }

    void customSortComparesRowsBothWays()
    {
        FlexGrid g;
        g.setFormatString("<Sample|<Date");
        fill(g, {"1\t03/02/2020", "2\t01/12/2019", "3\t", "4\t15/01/2020"});
        // The grid passes two row numbers, not texts, and the function reads the cells itself; a
        // negative result puts row a first. A row without a valid date goes after any dated one,
        // and two such rows tie, which keeps the ordering consistent.
        auto byDate = [&g](int a, int b) {
            const QDate x = QDate::fromString(g.textMatrix(a, 1), "dd/MM/yyyy");
            const QDate y = QDate::fromString(g.textMatrix(b, 1), "dd/MM/yyyy");
            if (!x.isValid() || !y.isValid())
                return x.isValid() ? -1 : (y.isValid() ? 1 : 0);
            return x < y ? -1 : (x > y ? 1 : 0);
        };
        g.setCompare(byDate);
        g.setRow(1);
        g.setCol(1);
        g.sort(GridSort::Custom);
        // By date: 1 December 2019, 15 January 2020, 3 February 2020, then the row without a date.
        // Compared as text, 03/02/2020 would come before 15/01/2020.
        QCOMPARE(column(g, 0), (QStringList{"2", "4", "1", "3"}));
        // Swapping the sign reverses the whole order, so the row without a date now comes first.
        // byDate is captured by reference and has to live as long as the grid may call this.
        g.setCompare([&](int a, int b) { return -byDate(a, b); });
        g.sort(GridSort::Custom);
        QCOMPARE(column(g, 0), (QStringList{"3", "1", "4", "2"}));
    }

    void headingClickSelectsTheColumnForSorting()
    {
        FlexGrid g;
        g.resize(400, 300);
        g.setFormatString("^Analyser |<Sample ID");
        // A new grid has one fixed column. Without this call a click in column 0 would make column
        // 1 current, as the end of this test shows.
        g.setFixedCols(0);
        fill(g, {"A\t9", "B\t10", "C\t8"});
        int clicks = 0;
        connect(&g, &FlexGrid::clicked, this, [&] {
            ++clicks;
            if (g.mouseRow() == 0) // the screens sort on a heading click
                g.sort(GridSort::GenericDescending);
        });
        // The click makes column 1 current and selects rows 1 to 3 before the signal goes out, so
        // the plain sort in the handler already has its key and its range.
        g.clickCell(0, 1);
        QCOMPARE(clicks, 1);
        QCOMPARE(g.mouseRow(), 0);
        QCOMPARE(g.mouseCol(), 1);
        QCOMPARE(g.col(), 1);
        QCOMPARE(g.row(), 1);
        QCOMPARE(g.rowSel(), 3);
        QCOMPARE(column(g, 1), (QStringList{"10", "9", "8"}));

        // A click on a data row reduces the selection to that row. The handler runs as well but
        // does not sort, because the mouse row is not 0.
        g.clickCell(2, 0);
        QCOMPARE(g.row(), 2);
        QCOMPARE(g.col(), 0);
        QCOMPARE(g.rowSel(), 2);
        QCOMPARE(g.mouseRow(), 2);

        // With a fixed column, a click on it selects the row.
        g.setFixedCols(1);
        g.clickCell(3, 0);
        QCOMPARE(g.row(), 3);
        QCOMPARE(g.col(), 1);
    }

    // A list sorted by a heading click keeps the record the user chose as
    // the current row: what an action on "the current row" takes.
    void sortByHeadingKeepsTheChosenRecord_data()
    {
        QTest::addColumn<QString>("choose"); // "click", "keys" or "block"
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("row");
        // Sorted by result from high to low the samples stand B (10), A (9), C (8), which gives
        // the expected rows 1, 2 and 3.
        QTest::newRow("a clicked row follows its sample") << "click" << "B" << 1;
        QTest::newRow("a row reached by arrow keys follows its sample") << "keys" << "C" << 3;
        QTest::newRow("a block shrinks to the row it started from") << "block" << "A" << 2;
    }
    void sortByHeadingKeepsTheChosenRecord()
    {
        QFETCH(QString, choose);
        QFETCH(QString, kept);
        QFETCH(int, row);
        FlexGrid g;
        g.resize(400, 300);
        g.setFormatString("<Sample|>Result");
        g.setFixedCols(0);
        fill(g, {"A\t9", "B\t10", "C\t8"});
        // Uses sortByColumn, not sort: it is told the column and leaves row and rowSel together on
        // the chosen record, although a heading click by itself selects all data rows.
        connect(&g, &FlexGrid::clicked, this, [&] {
            if (g.mouseRow() == 0)
                g.sortByColumn(g.mouseCol(), GridSort::GenericDescending);
        });
        if (choose == "click") {
            g.clickCell(2, 0);
        } else if (choose == "keys") {
            g.clickCell(1, 0);
            QTest::keyClick(&g, Qt::Key_Down);
            QTest::keyClick(&g, Qt::Key_Down);
        } else {
            g.clickCell(1, 0);
            // Shift extends the selection to row 3 while the current row stays at 1, where the
            // block began. That is why sample A is the one kept.
            g.clickCell(3, 0, Qt::LeftButton, Qt::ShiftModifier);
            QCOMPARE(g.rowSel(), 3);
        }
        g.clickCell(0, 1);
        QCOMPARE(column(g, 1), (QStringList{"10", "9", "8"}));
        QCOMPARE(g.row(), row);
        QCOMPARE(g.rowSel(), row);
        QCOMPARE(g.textMatrix(g.row(), 0), kept);
        QCOMPARE(g.col(), 1);
    }

    void scrollingMovesTopRow()
    {
        FlexGrid g;
        // Far too low for 50 rows, so the grid has something to scroll.
        g.resize(300, 120);
        g.show();
        g.setFormatString("<Row");
        g.setFixedCols(0);
        QStringList many;
        for (int k = 1; k <= 50; ++k)
            many.append(QString::number(k));
        fill(g, many);
        QCOMPARE(g.topRow(), 1);
        g.setTopRow(20);
        QCOMPARE(g.topRow(), 20);
        // A row scrolled out of view has an empty rectangle, just like a hidden one.
        QVERIFY(g.cellRect(5, 0).isEmpty());
        QVERIFY(!g.cellRect(0, 0).isEmpty()); // the heading stays
        // QRect::bottom() is the last pixel row inside the rectangle, so the next row starts one
        // further down. Row 20 follows the heading directly.
        QCOMPARE(g.cellRect(20, 0).top(), g.cellRect(0, 0).bottom() + 1);
        // Clicking a row further down brings it into view.
        g.clickCell(50, 0);
        QCOMPARE(g.row(), 50);
        QVERIFY(!g.cellRect(50, 0).isEmpty());
        // A hidden row takes no room.
        g.setTopRow(1);
        // Taken before row 2 is hidden, to show afterwards that row 3 moved up.
        const int y3 = g.cellRect(3, 0).top();
        g.setRowHeight(2, 0);
        // If row 2 still took room the expected value would be -1, which the position of a visible
        // row below the heading cannot equal, so the check fails in that case as well.
        QCOMPARE(g.cellRect(3, 0).top(), g.cellRect(2, 0).isEmpty() ? g.cellRect(1, 0).bottom() + 1 : -1);
        QVERIFY(g.cellRect(3, 0).top() < y3);
    }

    // Keys and modifiers are stored as int and turned back into Qt types in the test. The keypad
    // flag matters: a keypad digit is refused, while the keypad point is taken like the ordinary
    // one.
    void cellTyping_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("letter") << "x" << int(Qt::Key_A) << int(Qt::NoModifier) << "xa" << true;
        QTest::newRow("shifted letter") << "x" << int(Qt::Key_A) << int(Qt::ShiftModifier) << "xA" << true;
        QTest::newRow("digit") << "1" << int(Qt::Key_7) << int(Qt::NoModifier) << "17" << true;
        QTest::newRow("keypad digit") << "1" << int(Qt::Key_7) << int(Qt::KeypadModifier) << "1" << false;
        QTest::newRow("full stop") << "1" << int(Qt::Key_Period) << int(Qt::NoModifier) << "1." << true;
        QTest::newRow("keypad point") << "1" << int(Qt::Key_Period) << int(Qt::KeypadModifier) << "1." << true;
        QTest::newRow("space") << "a" << int(Qt::Key_Space) << int(Qt::NoModifier) << "a " << true;
        QTest::newRow("backspace") << "ab" << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "a" << true;
        QTest::newRow("backspace on empty") << "" << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "" << false;
        QTest::newRow("delete") << "ab" << int(Qt::Key_Delete) << int(Qt::NoModifier) << "ab" << false;
        QTest::newRow("arrow") << "ab" << int(Qt::Key_Left) << int(Qt::NoModifier) << "ab" << false;
    }
    void cellTyping()
    {
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        FlexGrid g;
        g.setFormatString("Code|Value");
        g.setTextMatrix(1, 1, before);
        g.setRow(1);
        g.setCol(1);
        // The return value tells whether the text was changed: backspace gives true on "ab" but
        // false on an empty cell.
        QCOMPARE(qv::GridCellKeyDown(&g, key, Qt::KeyboardModifiers(mods)), changed);
        QCOMPARE(g.textMatrix(1, 1), after);
        // A fixed column takes no typing.
        g.setCol(0);
        QVERIFY(!qv::GridCellKeyDown(&g, Qt::Key_A, Qt::NoModifier));
    }

    void columnWidthsFitTheTexts()
    {
        FlexGrid g;
        g.setFormatString("<A|<B|<C");
        g.setColWidth(0, 150);
        g.setColWidth(1, 30000);
        g.setColWidth(2, 0);
        // Column 0 gets a text wider than its 150 and has to grow. Column 2 also gets a long text,
        // but its width of 0 means hidden and must not be fitted.
        fill(g, {"a rather long text\tx\tlong hidden text"});
        qv::FixGridColWidth(&g, nullptr);
        QVERIFY(g.colWidth(0) > 150);
        QCOMPARE(g.colWidth(1), 30000); // never narrowed
        QCOMPARE(g.colWidth(2), 0);     // hidden stays hidden
    }

    void markRowAndLookOfCells()
    {
        FlexGrid g;
        g.setFormatString("<A|<B|<C|<D");
        fill(g, {"1\t2\t3\t4"});
        // Marks row 1 from column 1 to column 2, both included. The cells on either side keep an
        // invalid colour, meaning none of their own was set.
        qv::MarkFlexGridRow(&g, 1, 1, 2, Qt::yellow);
        QVERIFY(!g.cellBackColor(1, 0).isValid());
        QCOMPARE(g.cellBackColor(1, 1), QColor(Qt::yellow));
        QCOMPARE(g.cellBackColor(1, 2), QColor(Qt::yellow));
        QVERIFY(!g.cellBackColor(1, 3).isValid());
        g.setCellForeColor(1, 0, Qt::red);
        g.setCellFontBold(1, 0, true);
        g.setCellAlignment(1, 3, Qt::AlignRight);
        g.setCellToolTip(1, 0, "Click to edit");
        g.setCellPicture(1, 3, GridPicture::SquareTick, Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(g.cellFontBold(1, 0));
        QVERIFY(!g.cellFontBold(1, 1));
        QCOMPARE(g.cellToolTip(1, 0), QStringLiteral("Click to edit"));
        QCOMPARE(g.cellPicture(1, 3), GridPicture::SquareTick);
        g.resize(400, 100);
        // Grabbing paints the widget, so the drawing of the picture, colours and fonts set above
        // is run too. The image is kept for viewing and is not compared with anything.
        g.grab().save(qvtest::artefactsDir() + "/grid.png");
    }

    void copiedLooksAreEachRowsOwnOnceChanged()
    {
        FlexGrid g;
        g.setFormatString("<A|<B|<C");
        fill(g, {"1\t2\t3", "4\t5\t6", "7\t8\t9"});
        g.setCellBackColor(1, 2, Qt::darkRed);
        g.setCellData(1, 2, true);
        g.setRowData(1, 7);
        // The row that receives the looks comes first and the source second. Cell data and row
        // data are copied as well, but not the texts.
        g.copyRowLooks(2, 1);
        g.copyRowLooks(3, 1);
        for (int row : {2, 3}) {
            QCOMPARE(g.cellBackColor(row, 2), QColor(Qt::darkRed));
            QVERIFY(g.cellData(row, 2).toBool());
            QCOMPARE(g.rowData(row).toInt(), 7);
            // The first column holds 1, 4 and 7, that is row * 3 - 2: 4 for row 2 and 7 for row 3.
            QCOMPARE(g.cellText(row, 0), QString::number(row * 3 - 2)); // the texts stay the row's own
        }
        // A change to one row leaves the rows it shared its looks with as they were.
        g.setCellBackColor(2, 2, Qt::yellow);
        g.setCellData(3, 2, false);
        // Changes the source row after copying: its new text colour must not reach rows 2 and 3,
        // just as their changes must not reach it.
        g.setCellForeColor(1, 0, Qt::blue);
        g.setRowData(3, 9);
        QCOMPARE(g.cellBackColor(1, 2), QColor(Qt::darkRed));
        QCOMPARE(g.cellBackColor(2, 2), QColor(Qt::yellow));
        QCOMPARE(g.cellBackColor(3, 2), QColor(Qt::darkRed));
        QVERIFY(g.cellData(1, 2).toBool() && g.cellData(2, 2).toBool() && !g.cellData(3, 2).toBool());
        QVERIFY(!g.cellForeColor(2, 0).isValid() && !g.cellForeColor(3, 0).isValid());
        QCOMPARE(g.rowData(1).toInt(), 7);
        QCOMPARE(g.rowData(3).toInt(), 9);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the code moc generates for it has to be included here,
// after the class is defined.
QV_TEST(TestGrid)
#include "tst_grid.moc"
