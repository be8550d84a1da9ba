// The bench work list screen and the frozen-section count screen.
#include "results/EntryFixture.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmFrozen.h"
#include "histology/screens/frmHistoWork.h"
#include "support/RefuseWrites.h"
#include "support/PdfText.h"
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace entrytest;

namespace {

namespace tst_histoworklist {
// Tests seed their cases on this date. The expected titles spell it out as "02/03/2026" and
// "02/Mar/2026" and the seeded rows carry HYear '2026', so moving the date means changing those
// texts too.
const QDate Day(2026, 3, 2);
} // namespace tst_histoworklist

namespace tst_histoworklist {
// Gives the number the tables hold for case n of 2026. The pieces list shows case 12 as
// "2026/12H", while the stain list shows this stored number as it is.
qint64 stored(int n)
{
    return qv::StoredCaseNumber(n, QStringLiteral("2026"), qv::CaseDept::Histology);
}
} // namespace tst_histoworklist

// Seeds one case with a single specimen, index 0, and its blocks, each with two pieces and not
// checked. The comment goes to block 1 alone, so a test can compare a commented row with a plain
// one. HYear is fixed at 2026 to agree with stored(), whatever runDate is given.
void specimenWithBlocks(int caseNumber, int blocks, const QDate& runDate = tst_histoworklist::Day, const QString& comment = {})
{
    db::exec(0, "INSERT INTO HistoSpecimen (SampleID, Specimen, Type, Blocks, Rundate, HYear) "
                "VALUES (?, 0, 'Skin', ?, ?, '2026')",
             {tst_histoworklist::stored(caseNumber), blocks, runDate.startOfDay()});
    // Blocks count from 1, so with one case on the list block b stands in grid row b, below the
    // heading row. The tests click rows on that footing.
    for (int b = 1; b <= blocks; ++b)
        db::exec(0, "INSERT INTO HistoBlock (SampleID, Specimen, Block, Pieces, Type, HYear, PiComm, Checked) "
                    "VALUES (?, 0, ?, 2, 'Skin', '2026', ?, 0)",
                 {tst_histoworklist::stored(caseNumber), b, b == 1 ? comment : QString()});
}

// Opens the screen without choosing a date. A test sets Day afterwards, and that change of date is
// what fills the grid, so the rows must be in the database before it. The caller owns the screen.
std::unique_ptr<qv::frmHistoWork> openList()
{
    auto f = std::make_unique<qv::frmHistoWork>();
    f->show();
    f->activate();
    return f;
}

} // namespace

// The tests share one path: seed rows, open the list, set the date, click cells, then compare the
// grid, the recorded message boxes, the tables or the last printed PDF. Rows written after the
// list was read stand for work done at another bench, since the grid still holds the older marks.
class TestHistoWorkList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row. Queries such as
    // "SELECT Checked FROM HistoBlock" name no case and count on finding this test's rows alone.
    void init() { reset(); }

    void emptyDatePrintsHeadingAndEnd()
    {
        auto f = openList();
        f->dtRunDate->setDate(tst_histoworklist::Day);
        // An empty list still has two rows, the heading and a blank one. A list of one block has
        // two rows as well, so the count alone does not tell the two apart.
        QCOMPARE(f->grdHist->rows(), 2);
        QCOMPARE(f->grdHist->colWidth(5), 0);
        QCOMPARE(f->grdHist->colWidth(6), 0);
        f->bPrint->click();
        const QStringList lines = qvtest::pdfText(qv::Printer().lastDocument()).split('\n');
        // indexOf() with a regular expression matches the whole line, hence the leading ".*" here
        // and the "\\s+" before the end line below. It gives -1 when nothing matches. As title
        // must be at least 0 and each later index greater than the one before, a missing line
        // fails as surely as a misplaced one.
        const int title = int(lines.indexOf(QRegularExpression(".*Histology Work List for .*2026\\.")));
        QVERIFY(title >= 0);
        const int heading = int(lines.indexOf(QRegularExpression("Sample No\\s+Specimen\\s+Blocks\\s+Pieces\\s+Checked")));
        QVERIFY(heading > title);
        const int end = int(lines.indexOf(QRegularExpression("\\s+End of Worklist")));
        QVERIFY(end > heading);
        // The blank grid row must print no text, so only empty lines may stand between the
        // headings and the end line.
        for (int i = heading + 1; i < end; ++i)
            QVERIFY(lines[i].trimmed().isEmpty());
    }

    // Each change of the date refills the list; a click cycles the mark and
    // Update stores it; a commented pieces cell is yellow and its tip the comment.
    void dateMarksAndUpdate()
    {
        specimenWithBlocks(12, 2, tst_histoworklist::Day, QStringLiteral("Fragmented"));
        auto f = openList();
        // Day has not been chosen yet, so the grid has just its heading and the blank row. After
        // the date is set it has 3 rows: the heading and two blocks.
        QCOMPARE(f->grdHist->rows(), 2);
        f->dtRunDate->setDate(tst_histoworklist::Day);
        QCOMPARE(f->grdHist->rows(), 3);
        QCOMPARE(f->grdHist->textMatrix(1, 0), QStringLiteral("2026/12H"));
        QCOMPARE(f->grdHist->cellBackColor(1, 0), QColor(0, 255, 255));
        QCOMPARE(f->grdHist->cellToolTip(1, 3), QStringLiteral("Fragmented"));
        QCOMPARE(f->grdHist->cellBackColor(1, 3), QColor(255, 255, 0));
        QCOMPARE(f->grdHist->cellToolTip(2, 3), QString());
        f->grdHist->clickCell(2, 4); // "N" as stored, then "", then "Y"
        QCOMPARE(f->grdHist->textMatrix(2, 4), QString());
        f->grdHist->clickCell(2, 4);
        QCOMPARE(f->grdHist->textMatrix(2, 4), QStringLiteral("Y"));
        f->cmdUpdate->click();
        QVERIFY(!f->cmdUpdate->isEnabled());
        QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Block = 2").toInt(), 1);
        f->grdHist->clickCell(1, 1); // any click on a data row enables Update
        QVERIFY(f->cmdUpdate->isEnabled());

        // The marks were stored above and the click on column 1 altered none, so the test pushes
        // no answer for a question at this change of view.
        f->opt[1]->click();
        QCOMPARE(f->grdHist->textMatrix(0, 3), QStringLiteral("Stain"));
        QCOMPARE(f->grdHist->textMatrix(1, 0), QString::number(tst_histoworklist::stored(12)));
    }

    // Marks clicked and not stored are asked about before the list they
    // belong to goes: Yes stores them, No drops them, Cancel keeps the list,
    // its date and the screen.
    void marksNotStoredAreAskedAbout_data()
    {
        QTest::addColumn<QString>("road");
        // A streamed value must have exactly the type of its column, and QFETCH must name that
        // type again. The answers are therefore long throughout, like the vb constants.
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("checked"); // stored for the block afterwards
        QTest::addColumn<bool>("stays");  // the marked list still on show
        QTest::newRow("another date, Yes stores the marks") << "date" << qv::vbYes << 1 << false;
        QTest::newRow("another date, No drops them") << "date" << qv::vbNo << 0 << false;
        QTest::newRow("another date, Cancel keeps the list and its date") << "date" << qv::vbCancel << 0 << true;
        QTest::newRow("the stain view, Yes stores the marks") << "view" << qv::vbYes << 1 << false;
        QTest::newRow("the stain view, Cancel keeps the pieces") << "view" << qv::vbCancel << 0 << true;
        QTest::newRow("Exit, Cancel keeps the screen") << "exit" << qv::vbCancel << 0 << true;
        QTest::newRow("Exit, Yes stores the marks") << "exit" << qv::vbYes << 1 << false;
    }
    void marksNotStoredAreAskedAbout()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(int, checked);
        QFETCH(bool, stays);
        specimenWithBlocks(12, 1);
        auto f = openList();
        f->dtRunDate->setDate(tst_histoworklist::Day);
        f->grdHist->clickCell(1, 4); // "N" as stored, then ""
        f->grdHist->clickCell(1, 4); // then "Y"
        // The answer has to wait in the queue beforehand, because the question comes up inside the
        // setDate(), click() or unload() call below.
        qv::BoxHook::push(answer);
        // Stays false on the "date" and "view" roads, so the check on it further down tells
        // something only for "exit".
        bool closed = false;
        if (road == "date")
            f->dtRunDate->setDate(tst_histoworklist::Day.addDays(1));
        else if (road == "view")
            f->opt[1]->click();
        else
            closed = f->unload();
        // Comparing the whole list also proves that the question came once. After Cancel the date
        // goes back to Day, and that must not ask a second time.
        QCOMPARE(qv::BoxHook::texts(), QStringList{"The Correct marks have not been stored.\nStore them now?"});
        // Read from the table and not the grid, since after Yes or No the grid may already show
        // another list.
        QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock").toInt(), checked);
        if (stays) {
            QVERIFY(!closed);
            QCOMPARE(f->dtRunDate->date(), tst_histoworklist::Day);
            QVERIFY(f->opt[0]->isChecked());
            QCOMPARE(f->grdHist->textMatrix(1, 4), QStringLiteral("Y"));
        } else if (road == "exit") {
            QVERIFY(closed);
        }
    }

    void failedUpdateSaysSoAndStaysEnabled()
    {
        // The third block's write will be refused, by which time blocks 1 and 2 may have been
        // written. The count of 0 at the end shows that the update stores all marks or none.
        specimenWithBlocks(12, 3);
        auto f = openList();
        f->dtRunDate->setDate(tst_histoworklist::Day);
        for (int r = 1; r <= 3; ++r) {
            f->grdHist->clickCell(r, 4); // "N" as stored, then ""
            f->grdHist->clickCell(r, 4); // then "Y"
        }
        {
            // The inner braces confine the refusal to the one click.
            RefuseWrites refuse("HistoBlock", "UPDATE", "old.Block = 3");
            f->cmdUpdate->click();
        }
        // Update stays enabled so that the user can try again with the marks still on the screen.
        QVERIFY(f->cmdUpdate->isEnabled());
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The marks could not be stored; none was changed."));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoBlock WHERE Checked = 1").toInt(), 0);
    }

    // Update stores only the marks clicked here, each over the mark read: a
    // block marked at another bench meanwhile keeps its mark, and one also
    // clicked here refuses the update with one sentence, the clicks kept.
    void updateWritesOnlyTheMarksClicked_data()
    {
        // 0 means that nobody else marks a block before the click; that row takes its own path
        // through the test and returns early.
        QTest::addColumn<int>("elsewhere"); // block marked at another bench after the list was read
        QTest::addColumn<bool>("refused");
        QTest::newRow("another block marked elsewhere keeps its mark") << 2 << false;
        QTest::newRow("the block clicked here, marked elsewhere: refused") << 1 << true;
        QTest::newRow("a mark cycled back to the one read writes nothing") << 0 << false;
    }
    void updateWritesOnlyTheMarksClicked()
    {
        QFETCH(int, elsewhere);
        QFETCH(bool, refused);
        specimenWithBlocks(12, 2);
        auto f = openList();
        f->dtRunDate->setDate(tst_histoworklist::Day);
        if (elsewhere == 0) {
            // "N" and "" both count as not checked, so one click changes the text of the cell but
            // not the mark to be stored.
            f->grdHist->clickCell(1, 4); // "N" as stored, then "": still not checked
            QVERIFY(!f->marksChanged());
            // The other bench checks the block after the list was read. If Update wrote the grid's
            // mark regardless, the 1 would turn back into 0, so finding 1 afterwards proves that
            // nothing was written.
            db::exec(0, "UPDATE HistoBlock SET Checked = 1 WHERE Block = 1");
            f->cmdUpdate->click();
            QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Block = 1").toInt(), 1);
            return;
        }
        f->grdHist->clickCell(1, 4);
        f->grdHist->clickCell(1, 4); // block 1: "Y"
        // Written straight to the table, so the screen still believes the block is unchecked, as
        // it was when the list was read.
        db::exec(0, "UPDATE HistoBlock SET Checked = 1 WHERE Block = ?", {elsewhere});
        // Clears earlier boxes, so that texts() below holds only what the Update click shows.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f->cmdUpdate->click();
        // With elsewhere = 2, block 1 gets its mark from the click and block 2 keeps the one from
        // the other bench. An update that wrote every row would set block 2 back to 0.
        if (!refused) {
            QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Block = 1").toInt(), 1);
            QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Block = 2").toInt(), 1);
            QVERIFY(qv::BoxHook::texts().isEmpty());
            return;
        }
        // The sentence names the block in conflict: case 2026/12H, specimen index 0 as letter A,
        // block 1.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The work list was changed at another workstation after you opened it "
                                            "(2026/12H A1). Nothing was saved; your entries are still on the screen.")});
        QCOMPARE(f->grdHist->textMatrix(1, 4), QStringLiteral("Y"));
        // Now over the mark stored elsewhere: nothing is left to store.
        QVERIFY(!f->marksChanged());
    }

    // Every page opens with the title, the date and the column headings and
    // ends with its number; no page is left blank.
    void longListBreaksPages_data()
    {
        QTest::addColumn<bool>("stains");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("headings");
        // The case as the first data line prints it: in the form 2026/20H for pieces, as the
        // stored number for stains.
        QTest::addColumn<QString>("firstCase");
        QTest::newRow("pieces") << false << "Histology Work List for 02/03/2026."
                                << "Sample No Specimen Blocks Pieces Checked" << "2026/20H";
        QTest::newRow("stains") << true << "Histology Pieces Work List for 02/03/2026."
                                << "Sample No Specimen Blocks Stain Checked" << "6202020";
    }
    void longListBreaksPages()
    {
        QFETCH(bool, stains);
        QFETCH(QString, title);
        QFETCH(QString, headings);
        QFETCH(QString, firstCase);
        // 90 and 40 blocks make 130 rows in the pieces list, more than one page takes. With two
        // cases a later page may open with either of them.
        specimenWithBlocks(20, 90);
        specimenWithBlocks(21, 40);
        if (stains) {
            db::Transaction t(0);
            for (int b = 1; b <= 90; ++b)
                db::exec(0, "INSERT INTO HistoStain (SampleID, Stain, Block, Grid, Specimen, HYear) "
                            "VALUES (?, 'H&E', ?, 1, 0, '2026')",
                         {tst_histoworklist::stored(20), b});
            // The stain rows must be committed before the list is opened and reads them.
            t.commit();
        }
        auto f = openList();
        f->dtRunDate->setDate(tst_histoworklist::Day);
        if (stains)
            f->opt[1]->click();
        f->bPrint->click();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(qv::Printer().lastDocument());
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        qvtest::PrintoutRules rules;
        rules.heading = title;
        rules.lines = {headings};
        // Returns one text for each broken rule, so an empty list is a pass and the joined texts
        // explain a failure.
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        for (int k = 0; k < pages.size(); ++k) {
            const QString text = pages[k].text();
            const QStringList lines = pages[k].lines();
            // Every page holds rows of the list (the end never stands alone
            // on one), the first under the headings naming its case.
            const qsizetype top = lines.indexOf(headings);
            QVERIFY2(top >= 0, qPrintable(text.left(300)));
            QVERIFY2(text.contains("___"), qPrintable(text.left(300)));
            // Page 1 must open with case 20 in full. Later pages may open with case 20 or 21, so
            // only the first four characters are compared, "2026" or "6202", which both cases
            // share. value() gives an empty string past the last line, which fails here instead of
            // crashing.
            QVERIFY2(lines.value(top + 1).startsWith(k == 0 ? firstCase : firstCase.left(4)),
                     qPrintable(lines.mid(top, 3).join('\n')));
            // The page number is checked for the pieces list alone. The \b at the end keeps "Page
            // 1" from matching "Page 12".
            if (!stains)
                QCOMPARE(text.count(QRegularExpression(QString("\\bPage %1\\b").arg(k + 1))), 1);
        }
        QVERIFY(pages.last().text().contains("End of Worklist"));
    }

    void frozenCountScreen()
    {
        // Set before the screen is built, because its constructor takes the default range from
        // this clock: one month back up to today.
        qv::Clock::setManual(true);
        auto f = std::make_unique<qv::frmFrozen>();
        QCOMPARE(f->CalTo->date(), qv::Clock::now().date());
        QCOMPARE(f->CalFrom->date(), qv::Clock::now().date().addMonths(-1));
        f->CalFrom->setDate(tst_histoworklist::Day);
        f->CalTo->setDate(tst_histoworklist::Day.addDays(1));
        f->show();
        f->activate();
        QCOMPARE(f->lblCount->text(), QStringLiteral("0"));
        QCOMPARE(f->lblBCount->text(), QStringLiteral("0"));

        // The date of the case stands only in Demographics here; the specimen row below is given
        // no Rundate.
        db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, HYear) VALUES (?, ?, '2026')",
                 {tst_histoworklist::stored(1), QDateTime(tst_histoworklist::Day, QTime(10, 0))});
        // FS 2 and Blocks 3 differ on purpose for the checks below: swapped labels would show.
        db::exec(0, "INSERT INTO HistoSpecimen (SampleID, Specimen, Type, Blocks, FS, HYear) VALUES (?, 0, 'Skin', 3, 2, '2026')",
                 {tst_histoworklist::stored(1)});
        f->cmdCalc->click();
        QCOMPARE(f->lblCount->text(), QStringLiteral("2"));
        QCOMPARE(f->lblBCount->text(), QStringLiteral("3"));

        // Dates changed without calculating: the printout names what was calculated.
        f->CalFrom->setDate(tst_histoworklist::Day.addDays(10));
        f->CalTo->setDate(tst_histoworklist::Day.addDays(11));
        f->cmdPrint->click();
        const QStringList lines = qvtest::pdfPages(qv::Printer().lastDocument()).value(0).lines();
        // The date boxes now show 12 and 13 March, yet the report must name 2 and 3 March, the
        // range its figures of 2 and 3 belong to.
        QVERIFY2(lines.contains("Report between 02/Mar/2026 and 03/Mar/2026"), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("No. of Frozen sections : 2"));
        QVERIFY(lines.contains("No. of Blocks : 3"));
        QVERIFY(lines.contains("------ End of Report -------"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// or the test would not link.
QV_TEST(TestHistoWorkList)
#include "tst_histoworklist.moc"
