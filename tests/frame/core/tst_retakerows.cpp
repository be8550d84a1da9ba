// A list editor's rows taken again after a refused save: the rows stored now
// with the user's changes on top.
#include "frame/core/RetakeRows.h"
#include "support/TestSupport.h"
#include <QTest>

namespace tst_retakerows {

// "A:Alpha:1,B:Beta:2": rows of cells, the first cell the row's identity.
QList<QStringList> rowsOf(const QString& text)
{
    QList<QStringList> out;
    // Empty text must give no rows, not one row with an empty cell. Empty cells inside a row are
    // kept, so ":Zulu:7" has an empty identity.
    for (const QString& row : text.split(',', Qt::SkipEmptyParts))
        out.append(row.split(':'));
    return out;
}

} // namespace tst_retakerows

// Each data row describes edits to a loaded grid and the rows stored meanwhile. The test plays the
// edits on the input, calls RetakeRows once and compares the result as text.
class TestRetakeRows : public QObject {
    Q_OBJECT
private slots:
    // Loaded: A Alpha 1, B Beta 2, C Gamma 3. The edits: "text A Apple" (a
    // cell typed), "out B" (taken off), "add D Delta" (a row added), "up C"
    // (moved, the order the user's), "end A" (put below the others, as a row
    // added back), "blank" (the grid is one blank row). A row shown with "+"
    // is one to be inserted.
    void theStoredRowsWithTheUsersChangesOnTop_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("storedNow");
        QTest::addColumn<QStringList>("shown");
        // The merge goes cell by cell: the typed "Apple" beats the stored "Other", while the
        // untouched last cell takes the stored 9.
        QTest::newRow("a cell typed over theirs; their other cell shown")
            << QStringList{"text A Apple"} << "A:Other:9,B:Beta:2,C:Gamma:3"
            << QStringList{"A:Apple:9", "B:Beta:2", "C:Gamma:3"};
        // Typing is judged against the loaded text, not by whether a cell was ever touched. A is
        // back at "Alpha", so the stored "Other" shows.
        QTest::newRow("a cell typed back to its loaded text is no typing")
            << QStringList{"text A Other", "text A Alpha"} << "A:Other:1,B:Beta:2,C:Gamma:3"
            << QStringList{"A:Other:1", "B:Beta:2", "C:Gamma:3"};
        // No stored row is left to fill the untyped cell, so it keeps its loaded 2.
        QTest::newRow("a row typed and deleted there stays, below the row above it, to be inserted")
            << QStringList{"text B Bravo"} << "A:Alpha:1,C:Gamma:3"
            << QStringList{"A:Alpha:1", "B:Bravo:2+", "C:Gamma:3"};
        QTest::newRow("the first row typed and deleted there stays at the top")
            << QStringList{"text A Apple"} << "B:Beta:2,C:Gamma:3"
            << QStringList{"A:Apple:1+", "B:Beta:2", "C:Gamma:3"};
        QTest::newRow("an untouched row deleted there leaves")
            << QStringList{"text A Apple"} << "A:Alpha:1,B:Beta:2"
            << QStringList{"A:Apple:1", "B:Beta:2"};
        QTest::newRow("rows stored there join in their stored place")
            << QStringList{"text A Apple"} << "A:Alpha:1,E:Echo:5,B:Beta:2,C:Gamma:3"
            << QStringList{"A:Apple:1", "E:Echo:5", "B:Beta:2", "C:Gamma:3"};
        QTest::newRow("a row taken off stays off, changed there or not")
            << QStringList{"out B", "text A Apple"} << "A:Alpha:1,B:Other:2,C:Gamma:3"
            << QStringList{"A:Apple:1", "C:Gamma:3"};
        // An added row has no loaded text to compare with, so all its cells stand as typed: D
        // shows an empty last cell, not the stored 7. D has a stored row and gets no "+"; F has
        // none.
        QTest::newRow("a row added stays below; one stored there first stands for it, as typed")
            << QStringList{"add D Delta", "add F Fox"} << "A:Alpha:1,B:Beta:2,C:Gamma:3,D:Other:7"
            << QStringList{"A:Alpha:1", "B:Beta:2", "C:Gamma:3", "D:Delta:", "F:Fox:+"};
        // B was added at the bottom of the grid but returns to its stored place, between A and C.
        QTest::newRow("a row taken off and added again stands for its stored row")
            << QStringList{"out B", "add B Bravo"} << "A:Alpha:1,B:Other:2,C:Gamma:3"
            << QStringList{"A:Alpha:1", "B:Bravo:", "C:Gamma:3"};
        // The swap gives A, C, B. E is stored first, but the user's order leads, so E goes below.
        QTest::newRow("the user's order kept, rows stored there below")
            << QStringList{"up C", "text C Golf"} << "E:Echo:0,A:Alpha:1,B:Beta:2,C:Gamma:3"
            << QStringList{"A:Alpha:1", "C:Golf:3", "B:Beta:2", "E:Echo:0"};
        QTest::newRow("a row put below the others stays there")
            << QStringList{"end A", "text A Apple"} << "A:Alpha:8,B:Beta:2,C:Gamma:3"
            << QStringList{"B:Beta:2", "C:Gamma:3", "A:Apple:8"};
        QTest::newRow("a stored row without an identity (another list's) never shows")
            << QStringList{"text A Apple"} << "A:Alpha:1,:Zulu:7,B:Beta:2,C:Gamma:3"
            << QStringList{"A:Apple:1", "B:Beta:2", "C:Gamma:3"};
        QTest::newRow("an empty list's blank row goes when rows were stored there")
            << QStringList{"blank"} << "E:Echo:1" << QStringList{"E:Echo:1"};
        // Three empty cells joined by colons, then the mark for a row to be inserted.
        QTest::newRow("an empty list's blank row stays while none was")
            << QStringList{"blank"} << "" << QStringList{"::+"};
    }
    void theStoredRowsWithTheUsersChangesOnTop()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, storedNow);
        qv::RetakeInput in;
        QList<QStringList> loaded = tst_retakerows::rowsOf("A:Alpha:1,B:Beta:2,C:Gamma:3");
        for (int i = 0; i < loaded.size(); ++i) {
            in.loadedIds.append(loaded[i][0]);
            // A grid row carries the index of its loaded row; -1 marks a row the user added.
            in.grid.append({loaded[i], i});
        }
        // Captures by reference, so it sees the grid as it is after the edits below. Rows may have
        // moved by then, so it compares through r.loaded and not the row number. It must not be
        // asked about an added row, whose index is -1.
        in.typed = [&](int row, int column) {
            const auto& r = in.grid[row];
            return r.cells[column] != loaded[r.loaded][column];
        };
        in.storedCells = tst_retakerows::rowsOf(storedNow);
        for (const QStringList& r : in.storedCells)
            in.storedIds.append(r[0]);
        in.idOf = [](const QStringList& cells) { return cells.value(0); };
        in.isBlank = [](const QStringList& cells) { return cells.join(QString()).trimmed().isEmpty(); };
        // The edits use the result as an index without a check, so an edit must name a row that is
        // still in the grid.
        const auto rowOf = [&](const QString& id) {
            for (int i = 0; i < in.grid.size(); ++i)
                if (in.grid[i].cells[0] == id)
                    return i;
            return -1;
        };
        for (const QString& edit : edits) {
            // Splits at blanks, so the texts in the edits must be single words.
            const QStringList w = edit.split(' ');
            if (w[0] == "text")
                in.grid[rowOf(w[1])].cells[1] = w[2];
            else if (w[0] == "out")
                in.grid.removeAt(rowOf(w[1]));
            else if (w[0] == "add")
                in.grid.append({{w[1], w[2], QString()}, -1});
            else if (w[0] == "up") {
                // Swaps with the row above, so it does not suit the first row. The flag is what
                // tells RetakeRows that the order is the user's.
                in.grid.swapItemsAt(rowOf(w[1]), rowOf(w[1]) - 1);
                in.reordered = true;
            } else if (w[0] == "end") {
                // Marks the one row instead of setting reordered, so the other rows still follow
                // the stored order.
                auto r = in.grid.takeAt(rowOf(w[1]));
                r.placedAtEnd = true;
                in.grid.append(r);
            } else if (w[0] == "blank") {
                // Clears the loaded rows and their ids too, as for a list that was empty when
                // loaded.
                loaded.clear();
                in.loadedIds.clear();
                in.grid = {{{QString(), QString(), QString()}, -1}};
            }
        }

        QStringList shown;
        for (const qv::RetakenRow& r : qv::RetakeRows(in)) {
            shown.append(r.cells.join(':') + (r.stored < 0 ? "+" : ""));
            // The shown text cannot reveal a row tied to the wrong stored row, so the identity
            // behind the index is compared as well.
            if (r.stored >= 0)
                QCOMPARE(in.storedIds[r.stored], r.cells[0]);
        }
        QTEST(shown, "shown");
    }
};

QV_TEST(TestRetakeRows)
#include "tst_retakerows.moc"
