// The histology bench's work list of a run date, its checked marks, and the
// frozen-section count.
#include "results/EntryFixture.h"
#include "db/StatementCount.h"
#include "histology/BenchWork.h"
#include "histology/CaseNumbers.h"
#include "histology/HistoWork.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_benchwork {
// The run date the bench lists are asked for. Specimens meant to stay out of a list get another
// date.
const QDate Day(2026, 3, 2);
} // namespace tst_benchwork

namespace tst_benchwork {
// Gives the stored number of a histology case. The year is part of that number, so a case of 2025
// needs the year here as well as in the save.
qint64 stored(int n, const QString& year = QStringLiteral("2026"))
{
    return qv::StoredCaseNumber(n, year, qv::CaseDept::Histology);
}
} // namespace tst_benchwork

// A specimen row written as the case screen writes it.
void specimen(qint64 sample, int index, const QString& type, const QVariant& blocks, const QDate& runDate = tst_benchwork::Day,
              const QString& year = QStringLiteral("2026"), const QVariant& fs = db::nullInt())
{
    // The run date is stored as the start of its day. FS is null unless given, which frozenCount
    // needs to tell a specimen without a frozen section from one with a count.
    db::exec(0, "INSERT INTO HistoSpecimen (SampleID, Specimen, Type, Blocks, Rundate, HYear, FS) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {sample, index, type, blocks, runDate.startOfDay(), year, fs});
}

// Stores a block directly, always under the year 2026, so it suits only cases of that year.
// Specimen indexes start at 0 and block numbers at 1. The check mark goes in as given, which lets
// a test store values other than 0 and 1.
void block(qint64 sample, int index, int b, const QVariant& pieces, const QString& type = QStringLiteral("Skin"),
           const QString& comment = {}, int checked = 0)
{
    db::exec(0, "INSERT INTO HistoBlock (SampleID, Specimen, Block, Pieces, Type, HYear, PiComm, Checked) "
                "VALUES (?, ?, ?, ?, ?, '2026', ?, ?)",
             {sample, index, b, pieces, type, comment, checked});
}

// Reads the stored mark itself, not the Y or N the list makes of it.
int checked(qint64 sample, int index, int b)
{
    return db::scalar(0, "SELECT Checked FROM HistoBlock WHERE SampleID = ? AND Specimen = ? AND Block = ?",
                      {sample, index, b})
        .toInt();
}

// Puts the five cell texts of a row in one list for comparing. The fields comment, groupStart and
// stored are not in it and are checked on their own.
QStringList cells(const qv::BenchRow& r)
{
    return {r.caseCell, r.specimenCell, r.blockCell, r.detailCell, r.correct};
}

} // namespace

class TestBenchWork : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    // Specimen indexes 0 to 5 become the letters A to F; 6 and a text that is no number give an
    // empty string. The correct mark runs in a circle: empty, Y, N, empty.
    void letters()
    {
        QCOMPARE(qv::FindLetter("0"), QStringLiteral("A"));
        QCOMPARE(qv::FindLetter("5"), QStringLiteral("F"));
        QCOMPARE(qv::FindLetter("6"), QString());
        QCOMPARE(qv::FindLetter("x"), QString());
        QCOMPARE(qv::NextCorrectMark(""), QStringLiteral("Y"));
        QCOMPARE(qv::NextCorrectMark("Y"), QStringLiteral("N"));
        QCOMPARE(qv::NextCorrectMark("N"), QString());
    }

    // A day of many cases reads in as many statements as a day of one.
    void statementsDoNotGrowWithTheCases_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("pieces") << int(qv::BenchView::Pieces);
        QTest::newRow("stains") << int(qv::BenchView::Stain);
    }
    void statementsDoNotGrowWithTheCases()
    {
        QFETCH(int, view);
        // Two blocks and one stain give a case rows in both views, so the comparison of row counts
        // means something in each of them.
        const auto addCase = [](int n) {
            qv::HistoWork w;
            w.specimens[0].nature = QStringLiteral("Skin");
            w.specimens[0].blocks = {{QStringLiteral("2"), {}}, {QStringLiteral("1"), {}}};
            w.specimens[0].stains = {{QStringLiteral("H&E"), {}, {}}};
            qv::SaveHistoWork(tst_benchwork::stored(n), "2026", w, tst_benchwork::Day);
        };
        // Counts the statements of one read as the difference of two counter readings, and returns
        // it with the number of rows. The second reading follows the end of counting, so the
        // counter has to keep its value when counting stops.
        const auto statements = [&] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView(view));
            db::countStatements(false);
            return std::pair(db::statementCount().statements - before, rows.size());
        };
        addCase(1);
        const auto one = statements();
        // Starts at 2 because case 1 is already stored. With r rows for one case, twelve cases
        // give 12 times r plus 11 empty rows between them; at two rows a case that is 35.
        for (int n = 2; n <= 12; ++n)
            addCase(n);
        const auto twelve = statements();
        QCOMPARE(twelve.first, one.first);
        // Every case still shows its rows, with an empty row between cases.
        QCOMPARE(twelve.second, 12 * one.second + 11);
    }

    void emptyDateIsOneEmptyRow()
    {
        // The only specimen belongs to the next day, so a list that ignored the date would show it
        // in place of the empty row.
        specimen(tst_benchwork::stored(1), 0, "Skin", 1, tst_benchwork::Day.addDays(1));
        for (qv::BenchView v : {qv::BenchView::Pieces, qv::BenchView::Stain}) {
            const QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, v);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(cells(rows[0]), (QStringList{"", "", "", "", ""}));
        }
    }

    // Written through the case screen's own save: the label is the row's own
    // year and number, blocks carry their letter, pieces, mark and comment.
    void piecesView()
    {
        // The position in specimens decides the letter: 0 is A, 1 is B and 2 is C. The unused
        // position 1 of the first case produces no row.
        qv::HistoWork w;
        w.specimens[0].nature = QStringLiteral("Skin");
        w.specimens[0].blocks = {{QStringLiteral("2"), QStringLiteral("Fragmented")}, {QStringLiteral("1"), {}}};
        w.specimens[2].nature = QStringLiteral("Colon");
        w.specimens[2].stains = {{QStringLiteral("H&E"), {}, {}}}; // no blocks
        // The year is passed twice, inside the stored number and as the case's year, and the two
        // must agree for the label 2025/123H to come out.
        qv::SaveHistoWork(tst_benchwork::stored(123, "2025"), "2025", w, tst_benchwork::Day);
        qv::HistoWork other;
        other.specimens[1].nature = QStringLiteral("Skin");
        other.specimens[1].blocks = {{QStringLiteral("3"), {}}};
        qv::SaveHistoWork(tst_benchwork::stored(7), "2026", other, tst_benchwork::Day);

        const QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        // Two blocks of case 123, the empty row, and one block of case 7.
        QCOMPARE(rows.size(), 4);
        // A1 joins the letter of specimen 0 and block number 1; 2 is the pieces text of that
        // block, and N stands for a block not yet checked.
        QCOMPARE(cells(rows[0]), (QStringList{"2025/123H", "Skin", "A1", "2", "N"}));
        QVERIFY(rows[0].groupStart);
        QCOMPARE(rows[0].comment, QStringLiteral("Fragmented"));
        // The case and the specimen are named once; a further block of the same specimen leaves
        // both cells empty.
        QCOMPARE(cells(rows[1]), (QStringList{"", "", "A2", "1", "N"}));
        QVERIFY(!rows[1].groupStart);
        // The specimen without blocks shows nothing; an empty row starts the next case.
        QCOMPARE(cells(rows[2]), (QStringList{"", "", "", "", ""}));
        // A stored number of 0 marks a row without a block behind it, and UpdateBenchChecks passes
        // over such rows.
        QCOMPARE(rows[2].stored, 0);
        QCOMPARE(cells(rows[3]), (QStringList{"2026/7H", "Skin", "B1", "3", "N"}));

        const QList<qv::BenchRow> stain = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Stain);
        // The blocks of Skin have no stains and Colon has a stain but no block, so neither adds a
        // stain row. What is left is one row for each of the three specimens and the empty row
        // between the cases.
        QCOMPARE(stain.size(), 4);
        QCOMPARE(cells(stain[0]), (QStringList{QString::number(tst_benchwork::stored(123, "2025")), "Skin", "A", "", ""}));
        // Shown though it has no blocks.
        QCOMPARE(cells(stain[1]), (QStringList{QString::number(tst_benchwork::stored(123, "2025")), "Colon", "C", "", ""}));
        // In this view the case cell holds the stored number, not the label, and it is repeated
        // for the second specimen of a case.
        QCOMPARE(cells(stain[2]), (QStringList{"", "", "", "", ""}));
        QCOMPARE(cells(stain[3]), (QStringList{QString::number(tst_benchwork::stored(7)), "Skin", "B", "", ""}));
    }

    void stainsPerBlock()
    {
        qv::HistoWork w;
        w.specimens[0].nature = QStringLiteral("Skin");
        // Two blocks without any text still count as blocks 1 and 2.
        w.specimens[0].blocks = {{}, {}};
        w.specimens[0].stains = {{QStringLiteral("H&E"), {}, {}}, {QStringLiteral("PAS"), {}, {}}};
        qv::SaveHistoWork(tst_benchwork::stored(5), "2026", w, tst_benchwork::Day);
        const QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Stain);
        // One row for the specimen, then each of the two blocks with each of its two stains: 1 + 2
        // * 2 = 5. Rows 1 and 2 are block 1, rows 3 and 4 block 2.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(cells(rows[1]), (QStringList{"", "Block Number", "1", "H&E", ""}));
        QCOMPARE(cells(rows[2]), (QStringList{"", "Block Number", "1", "PAS", ""}));
        QCOMPARE(cells(rows[4]), (QStringList{"", "Block Number", "2", "PAS", ""}));
        // The stain view carries no block: Update writes nothing.
        for (const qv::BenchRow& r : rows)
            QCOMPARE(r.stored, 0);
    }

    // A case's specimens stored out of order still form one group.
    void outOfOrderSpecimens()
    {
        // Case 9 is stored first and last, with case 8 between. A list that followed the stored
        // order would split case 9 in two and put C before A.
        specimen(tst_benchwork::stored(9), 2, "Colon", 1);
        specimen(tst_benchwork::stored(8), 0, "Skin", 1);
        specimen(tst_benchwork::stored(9), 0, "Colon", 1);
        block(tst_benchwork::stored(9), 2, 1, 1, "Colon");
        block(tst_benchwork::stored(9), 0, 1, 2, "Colon");
        block(tst_benchwork::stored(8), 0, 1, 4);
        const QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].caseCell, QStringLiteral("2026/8H"));
        QCOMPARE(cells(rows[2]), (QStringList{"2026/9H", "Colon", "A1", "2", "N"}));
        // The specimen cell is empty although C is another specimen than A: both are Colon, and a
        // repeated nature is not written again. The letter in the block cell tells them apart.
        QCOMPARE(cells(rows[3]), (QStringList{"", "", "C1", "1", "N"}));
    }

    // Blocks counted but not stored show without block; Update skips them. Two
    // digits mark their full number; an emptied mark stores 0.
    void updateMarks()
    {
        // The specimen claims 13 blocks while only 1, 2 and 12 are stored, all three of them
        // checked.
        specimen(tst_benchwork::stored(4), 0, "Skin", 13);
        for (int b : {1, 2, 12})
            block(tst_benchwork::stored(4), 0, b, 1, "Skin", {}, 1);
        QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        // There is a row for each block counted, so block b stands in row b - 1: rows[2] is block
        // 3 and rows[11] is block 12.
        QCOMPARE(rows.size(), 13);
        QCOMPARE(cells(rows[2]), (QStringList{"", "", "", "", ""}));
        QCOMPARE(rows[11].blockCell, QStringLiteral("A12"));
        QCOMPARE(rows[11].correct, QStringLiteral("Y"));
        rows[0].correct = QStringLiteral("N");
        // The mark of block 2 is emptied while A12 stays Y. If only one digit of A12 were used,
        // its Y would go to block 2, which is expected to hold 0 below.
        rows[1].correct = qv::NextCorrectMark(qv::NextCorrectMark(rows[1].correct)); // Y > N > ""
        rows[11].correct = QStringLiteral("Y");
        rows[2].correct = QStringLiteral("Y"); // no block behind it
        qv::UpdateBenchChecks(rows);
        QCOMPARE(checked(tst_benchwork::stored(4), 0, 1), 0);
        QCOMPARE(checked(tst_benchwork::stored(4), 0, 2), 0);
        QCOMPARE(checked(tst_benchwork::stored(4), 0, 12), 1);
        // Still three blocks: the Y set on the row of block 3 did not create one.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoBlock").toInt(), 3);
    }

    // A block's check mark is any non-zero value, as the case screen reads
    // it; the list shows it and a change of mark is written over it.
    void checkMarkIsAnyNonZero_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("marked as 1") << 1 << "Y";
        QTest::newRow("marked as -1, as older programs stored it") << -1 << "Y";
        QTest::newRow("not marked") << 0 << "N";
    }
    // Shows a stored mark, turns it over and saves it. A stored -1 shows as Y, is changed to N and
    // becomes 0; a stored 0 shows as N, is changed to Y and becomes 1.
    void checkMarkIsAnyNonZero()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        specimen(tst_benchwork::stored(4), 0, "Skin", 1);
        block(tst_benchwork::stored(4), 0, 1, 1, "Skin", {}, stored);
        QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        // value(0) gives a default row if the list is empty, so the comparison fails and ends the
        // test before rows[0] is touched.
        QCOMPARE(rows.value(0).correct, shown);
        rows[0].correct = shown == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
        qv::UpdateBenchChecks(rows);
        QCOMPARE(checked(tst_benchwork::stored(4), 0, 1), shown == QLatin1String("Y") ? 0 : 1);
    }

    // Two specimens of one nature keep their own blocks and marks.
    void twoSpecimensOfOneNature()
    {
        qv::HistoWork w;
        w.specimens[0].nature = QStringLiteral("Skin");
        w.specimens[0].blocks = {{QStringLiteral("2"), {}}};
        w.specimens[1].nature = QStringLiteral("Skin");
        w.specimens[1].blocks = {{QStringLiteral("5"), {}}};
        qv::SaveHistoWork(tst_benchwork::stored(3), "2026", w, tst_benchwork::Day);
        QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(cells(rows[0]), (QStringList{"2026/3H", "Skin", "A1", "2", "N"}));
        // The second Skin leaves the specimen cell empty as a further block would, and only the
        // letter B shows that a new specimen starts.
        QCOMPARE(cells(rows[1]), (QStringList{"", "", "B1", "5", "N"}));
        // Both specimens have a block 1. An update that matched only the case and the block number
        // would mark specimen 0 too, and the first check below would find 1.
        rows[1].correct = QStringLiteral("Y");
        qv::UpdateBenchChecks(rows);
        QCOMPARE(checked(tst_benchwork::stored(3), 0, 1), 0);
        QCOMPARE(checked(tst_benchwork::stored(3), 1, 1), 1);
    }

    // The marks of one update are stored together or not at all.
    void failedUpdateStoresNone()
    {
        specimen(tst_benchwork::stored(4), 0, "Skin", 3);
        for (int b : {1, 2, 3})
            block(tst_benchwork::stored(4), 0, b, 1);
        QList<qv::BenchRow> rows = qv::BenchWorkRows(tst_benchwork::Day, qv::BenchView::Pieces);
        for (qv::BenchRow& r : rows)
            r.correct = QStringLiteral("Y");
        {
            // Only the update of block 3 is refused, so blocks 1 and 2 may be written before the
            // failure. The count of 0 then needs their marks to be taken back. The inner block
            // ends the refusal before the table is read.
            RefuseWrites refuse("HistoBlock", "UPDATE", "old.Block = 3");
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::UpdateBenchChecks(rows));
        }
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoBlock WHERE Checked = 1").toInt(), 0);
    }

    void frozenCount()
    {
        // Gives a case its run date in Demographics, the date the count goes by. The specimen
        // helper writes a run date of its own, which the count must not use.
        const auto demographics = [](qint64 sample, const QDateTime& run) {
            db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, HYear) VALUES (?, ?, '2026')", {sample, run});
        };
        qv::FrozenCount c = qv::CountFrozenSections(tst_benchwork::Day, tst_benchwork::Day.addDays(5));
        QCOMPARE(c.frozenSections, 0);
        QCOMPARE(c.blocks, 0);
        // Midnight of the first day is inside the range.
        demographics(tst_benchwork::stored(1), QDateTime(tst_benchwork::Day, QTime(0, 0)));
        demographics(tst_benchwork::stored(2), QDateTime(tst_benchwork::Day.addDays(5), QTime(23, 59, 30))); // the last day counts whole
        // Midnight of the day after the last is outside. The specimen of this case below carries
        // Day as its own run date and 9 for both counts, so choosing by that date would raise both
        // totals by 9.
        demographics(tst_benchwork::stored(3), QDateTime(tst_benchwork::Day.addDays(6), QTime(0, 0)));
        specimen(tst_benchwork::stored(1), 0, "Skin", 3, tst_benchwork::Day, "2026", 2);
        specimen(tst_benchwork::stored(1), 1, "Skin", db::nullInt()); // neither
        specimen(tst_benchwork::stored(2), 0, "Colon", 4);            // blocks only
        specimen(tst_benchwork::stored(3), 0, "Colon", 9, tst_benchwork::Day, "2026", 9);
        c = qv::CountFrozenSections(tst_benchwork::Day, tst_benchwork::Day.addDays(5));
        // The frozen sections come from the one specimen with an FS of 2. The blocks are 3 + 4 =
        // 7; the specimen with null in both columns adds nothing to either total.
        QCOMPARE(c.frozenSections, 2);
        QCOMPARE(c.blocks, 7);
    }
};

QV_TEST(TestBenchWork)
#include "tst_benchwork.moc"
