// The rows of a keyless reference grid taken over the rows stored now after a
// refused save: which stored row each grid row stands for when rows share
// their key (the urine work station's ranges have no key of their own).
#include "microbatch/ListedRows.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace tst_listedrows {

const CellColumns RangeCells{{"test", 0}, {"Low", 1}, {"High", 2}, {"symbol", 3}};

// Ranges as a load reads them: each "test|low|high|symbol", keyed "0", "1"...
EditRows rangesRead(const QStringList& rows, QList<ListedRow>* listed)
{
    EditRows out;
    QList<QPair<QString, BoxRule>> columns;
    for (const auto& [column, cell] : RangeCells)
        columns.append({column, BoxRule::text()});
    out.setColumns(columns);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList c = rows[i].split('|');
        out.add(QString::number(i), {{"test", c[0]}, {"Low", c[1]}, {"High", c[2]}},
                {{"test", c[0]}, {"Low", c[1]}, {"High", c[2]}, {"symbol", c[3]}});
        listed->append(ListedRow{c, QString::number(i)});
    }
    return out;
}

db::Values rangeKey(const QStringList& c)
{
    return {{"test", c.value(0)}, {"Low", c.value(1)}, {"High", c.value(2)}};
}

class TestListedRows : public QObject {
    Q_OBJECT
private slots:
    // Two ranges of the same test and limits differ only in their symbol: a
    // row stands for the stored row still holding every value it read, so
    // the typing never lands on the other one, and an untouched row deleted
    // elsewhere is not brought back under its twin's values.
    void rowsSharingAKeyKeepToTheirOwn_data()
    {
        QTest::addColumn<QStringList>("storedNow");
        QTest::addColumn<QStringList>("rows"); // cells@the stored row it stands for ("" typed here)
        QTest::newRow("stored now in the other order")
            << QStringList{"Crystals|1|3|++", "Crystals|1|3|+"}
            << QStringList{"Crystals|1|3|#@0", "Crystals|1|3|+@1"};
        QTest::newRow("the untouched one deleted there leaves")
            << QStringList{"Crystals|1|3|++"} << QStringList{"Crystals|1|3|#@0"};
        QTest::newRow("the changed one deleted there stays, to be stored again")
            << QStringList{"Crystals|1|3|+"} << QStringList{"Crystals|1|3|+@0", "Crystals|1|3|#@"};
    }
    void rowsSharingAKeyKeepToTheirOwn()
    {
        QFETCH(QStringList, storedNow);
        QList<ListedRow> shown, stored;
        const EditRows read = rangesRead({"Crystals|1|3|+", "Crystals|1|3|++"}, &shown);
        const EditRows now = rangesRead(storedNow, &stored);
        shown[1].cells[3] = "#";
        QStringList out;
        for (const ListedRow& r : RetakeListedRows(read, RangeCells, shown, now, stored, rangeKey))
            out.append(r.cells.join('|') + '@' + r.origin);
        QTEST(out, "rows");
    }

    // A range taken off and added again is its stored row again, as typed,
    // not a second row whose insert the next Save would refuse.
    void aRowTakenOffAndAddedAgainStandsForItsStoredRow()
    {
        QList<ListedRow> shown, stored;
        const EditRows read = rangesRead({"Crystals|1|3|+"}, &shown);
        const EditRows now = rangesRead({"Crystals|1|3|+"}, &stored);
        shown = {ListedRow{{"crystals", "1", "3", "#"}, QString()}};
        QStringList out;
        for (const ListedRow& r : RetakeListedRows(read, RangeCells, shown, now, stored, rangeKey))
            out.append(r.cells.join('|') + '@' + r.origin);
        QCOMPARE(out, QStringList{"crystals|1|3|#@0"});
    }
};

} // namespace tst_listedrows

using tst_listedrows::TestListedRows;
QV_TEST(TestListedRows)
#include "tst_listedrows.moc"
