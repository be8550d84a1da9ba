// The urinalysis screens as the laboratory works them: the urine work list
// searched, printed and marked; a repeat run chosen as the result; the
// analyser's test definitions and the work station's ranges kept.
#include "UrinalysisFixture.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/frmIQ200TestDefinition.h"
#include "microbatch/screens/frmIQ200Worklist.h"
#include "microbatch/screens/frmUwamRanges.h"
#include "db/StatementCount.h"
#include "microbatch/screens/frmViewIQ200Repeat.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include "support/XlsxRead.h"
#include "frame/widgets/modExportExcel.h"
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace urinalysistest;

namespace tst_urinalysisscreens {

// The grid's data rows, cells joined by "|".
QStringList gridRows(const FlexGrid* g)
{
    // Row 0 holds the headings and is left out. A grid of eight columns with one blank row gives a
    // single string of seven bars, which is how the tests recognise an empty list.
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells.append(g->textMatrix(r, c));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Takes the sample number as typed and adds Offset to reach the stored one. MIN makes the answer
// strict: one row of the sample left at 0 gives 0, so 1 tells that no row was left at 0. A sample
// without rows also reads as 0.
qint64 worklisted(qint64 typed)
{
    return db::scalar(0, "SELECT MIN(WorkListPrinted) FROM IQ200 WHERE SampleID = ?", {typed + Offset}).toLongLong();
}

// The screen opens on today, while the samples are stored on the fixture's fixed day, 10/03/2026.
// Both dates are therefore moved to that day; the times keep the values the screen opened with,
// 00:00 and 23:59.
frmIQ200Worklist& openWorkList()
{
    auto& f = qvtest::openScreen<frmIQ200Worklist>();
    f.calFrom->setDate(runAt(0, 0).date());
    f.calTo->setDate(runAt(0, 0).date());
    return f;
}

// Sample 1 listed with its counts, 2 without them, 3 not at all.
void addThreeSamples()
{
    // The stored text alone decides the three outcomes: "30 cells" is shown in the list, "25"
    // leaves its column empty though the sample is listed, and "[none]" keeps the sample out. The
    // marking tests use sample 3 as the one that must stay unmarked.
    addAdult(1);
    addCount(1, QStringLiteral("WBC"), QStringLiteral("30 cells"));
    addAdult(2);
    addCount(2, QStringLiteral("WBC"), QStringLiteral("25"));
    addAdult(3);
    addCount(3, QStringLiteral("WBC"), QStringLiteral("[none]"));
}

// Each test stores its samples, opens the work list and drives it through its buttons, then
// compares the grid, the printed or exported text and the stored marks. The tests share the
// screen's single instance and two global settings, the hospital name and the printout folder,
// which cleanup() puts back.
class TestIQ200WorkListScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        urinebatchtest::useOffset();
        // The hospital name is a global that other tests read, so the old value is kept. The name
        // set here comes out in the printed title as "Velmoor General".
        m_site = HospName[0];
        HospName[0] = QStringLiteral("VELMOOR GENERAL");
    }
    void cleanup()
    {
        // Qt Test runs this after a failed check too, so the restoring belongs here and not at the
        // end of a test. The printout folder needs it because the printer failure test points it
        // at a path that cannot be made.
        if (Screen::isLoaded<frmIQ200Worklist>())
            Screen::instance<frmIQ200Worklist>().unload();
        LinePrinter::setPdfFolder(QString());
        HospName[0] = m_site;
    }

    void opensOnTodayWithTheWholeDayAndSearchesNothing()
    {
        addThreeSamples();
        // Opened directly and not through openWorkList(), since the dates and times the screen
        // picks itself are what is tested.
        auto& f = qvtest::openScreen<frmIQ200Worklist>();
        QCOMPARE(f.windowTitle(), QString("Quorvane - Urine Worklist"));
        QCOMPARE(f.tFromTime->text(), QString("00:00"));
        QCOMPARE(f.tToTime->text(), QString("23:59"));
        QVERIFY(f.optDisplay[0]->isChecked());
        // The samples are stored, yet the grid holds only its blank row: eight empty cells joined
        // by seven bars. Nothing is read until Search is clicked.
        QCOMPARE(gridRows(f.grdReport), QStringList{"|||||||"});
    }

    void aSearchListsSamplesWithAndWithoutTheirCounts()
    {
        addThreeSamples();
        auto& f = openWorkList();
        f.cmdSearch->click();
        // Sample 3 is missing because its only count is "[none]". Sample 2 keeps its line with an
        // empty count column, so being listed and showing a count are two separate decisions.
        QCOMPARE(gridRows(f.grdReport), (QStringList{"1|10/03/2026|30 cells|||56|No|Ward 3",
                                                     "2|10/03/2026||||56|No|Ward 3"}));
        QCOMPARE(f.grdReport->textMatrix(0, 4).trimmed(), QString("ASP"));
    }

    void reversedDatesShowTheMessageOnceAndListNothing()
    {
        addThreeSamples();
        auto& f = openWorkList();
        // From becomes 11/03/2026 while To stays on 10/03/2026. The size check catches a message
        // shown twice, which checking only the last box would miss.
        f.calFrom->setDate(runAt(0, 0).date().addDays(1));
        f.cmdSearch->click();
        QCOMPARE(BoxHook::shown().size(), 1);
        QCOMPARE(BoxHook::last().text, QString("From Date must be before To Date!"));
        QCOMPARE(gridRows(f.grdReport), QStringList{"|||||||"});
    }

    void emptiedTimeBoxesGiveTheWholeDays()
    {
        // The two samples sit at the edges of the day. The second ran at 23:59:30, thirty seconds
        // past the 23:59 shown in the box, so the upper limit has to cover the whole last minute
        // for both to be listed.
        addAdult(1);
        addCount(1, QStringLiteral("WBC"), QStringLiteral("30"), runAt(0, 0));
        addAdult(2);
        addCount(2, QStringLiteral("WBC"), QStringLiteral("30"), runAt(23, 59, 30));
        auto& f = openWorkList();
        // With both boxes emptied, the search has to fill in the default times itself. The checks
        // after the click look both at the text put back in the boxes and at the two lines found.
        EmptyTimeBox(f.tFromTime);
        EmptyTimeBox(f.tToTime);
        f.cmdSearch->click();
        QCOMPARE(f.tFromTime->text(), QString("00:00"));
        QCOMPARE(f.tToTime->text(), QString("23:59"));
        QCOMPARE(f.lines().size(), 2);
    }

    void printingMarksTheListedSamplesWhichThenShowAsPrevious()
    {
        addThreeSamples();
        auto& f = openWorkList();
        f.cmdSearch->click();
        f.cmdPrint->click();
        // simplified() turns every run of blanks into one space, so empty columns disappear from
        // the text: the row with two empty cells between "30 cells" and 56 reads "1 10/03/2026 30
        // cells 56 No Ward 3".
        const QString text = qvtest::pdfText(Printer().lastDocument()).simplified();
        QVERIFY2(text.contains("Regional Hospital Velmoor General : Microbiology"), qPrintable(text));
        QVERIFY(text.contains("IQ200 WorkList Report"));
        QVERIFY(text.contains("10/Mar/2026 00:00 To 10/Mar/2026 23:59"));
        QVERIFY(text.contains("1 10/03/2026 30 cells 56 No Ward 3"));
        QCOMPARE(worklisted(1), 1);
        QCOMPARE(worklisted(2), 1);
        // Sample 3 was stored on the same day but not listed. Marking by date range instead of by
        // the listed samples would set it to 1 and fail here.
        QCOMPARE(worklisted(3), 0);

        // The first search still has the first display choice set, the one for new samples, and
        // finds none because both were just marked. Under the second choice the same two come
        // back, so a printed sample moves between the lists and is not lost.
        f.cmdSearch->click();
        QCOMPARE(f.lines().size(), 0);
        f.optDisplay[1]->setChecked(true);
        f.cmdSearch->click();
        QCOMPARE(f.lines().size(), 2);
    }

    void theExportCarriesTheTitleAndMarksNothing()
    {
        addThreeSamples();
        QTemporaryDir dir;
        // The export folder is a global setting. It is cleared straight after the export and
        // before the first check, because a failing check returns from the test at once and would
        // leave it pointing at a deleted folder.
        setExportFolder(dir.path());
        auto& f = openWorkList();
        f.cmdSearch->click();
        f.cmdExcel->click();
        setExportFolder(QString());
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const auto sheet = xlsxtest::readSheet(QDir(dir.path()).filePath(files.first()));
        // The title cell keeps a trailing blank, which is part of the expected text. The PDF
        // checks cannot see such a blank because they simplify the text first.
        QCOMPARE(sheet.text.value("A1"), QString("Regional Hospital Velmoor General : Microbiology "));
        QCOMPARE(sheet.text.value("A2"), QString("IQ200 WorkList Report"));
        QCOMPARE(sheet.text.value("A3"), QString("10/Mar/2026 00:00 To 10/Mar/2026 23:59"));
        QVERIFY(sheet.text.values().contains(QString("30 cells")));
        // Exporting is not listing: a sample that was only exported has to stay new, so that a
        // later search for the work list to print still finds it.
        QCOMPARE(worklisted(1), 0);
    }

    void aPrinterFailureMarksNothing()
    {
        addThreeSamples();
        QTemporaryDir dir;
        // An ordinary file is put where a folder is needed. "blocker/printouts" can then never be
        // created, so the printout fails on any machine without depending on folder permissions.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LinePrinter::setPdfFolder(dir.filePath("blocker/printouts"));
        auto& f = openWorkList();
        f.cmdSearch->click();
        f.cmdPrint->click();
        // Marks may be written only after the printout succeeded. If they were written first,
        // these samples would drop out of the list of new ones without ever having reached paper.
        QCOMPARE(worklisted(1), 0);
        QCOMPARE(worklisted(2), 0);
        // A failed printout must not leave the shared printer object in the middle of a document,
        // or the next one would be added to it. The failure is logged once, under the screen's
        // name.
        QVERIFY(!Printer().isPrinting());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmIQ200Worklist'").toInt(), 1);
    }

    // The printout has gone when the marking fails (the analyser's table held
    // or gone): said once in a sentence of its own, no sample marked, and the
    // list on show is the list as stored, every sample still new.
    void aMarkingThatFailsAfterThePrintoutIsTold()
    {
        addThreeSamples();
        auto& f = openWorkList();
        f.cmdSearch->click();
        const QStringList shown = gridRows(f.grdReport);
        QCOMPARE(shown.size(), 2);
        // Boxes shown up to here are forgotten, so the list of texts checked below holds just what
        // the print click produced.
        BoxHook::reset();
        // Renaming the table makes the marking statement fail while the list is already in the
        // grid. It is renamed back right after the click and before any check, because the checks
        // read the table themselves and a failing one would leave it away.
        db::exec(0, "ALTER TABLE IQ200 RENAME TO IQ200Away");
        f.cmdPrint->click();
        db::exec(0, "ALTER TABLE IQ200Away RENAME TO IQ200");
        QVERIFY(qvtest::pdfText(Printer().lastDocument()).simplified().contains("1 10/03/2026 30 cells 56 No Ward 3"));
        QCOMPARE(BoxHook::texts(), QStringList{"The list was printed, but its samples could not be marked as listed."});
        QCOMPARE(worklisted(1), 0);
        QCOMPARE(worklisted(2), 0);
        QCOMPARE(gridRows(f.grdReport), shown);
        // A new search reads the table again. Getting the same rows shows that the samples are
        // still new in the database, and not only left on the screen from before.
        f.cmdSearch->click();
        QCOMPARE(gridRows(f.grdReport), shown);
    }

private:
    QString m_site;
};

// ---- repeats

frmViewIQ200Repeat& openRepeats(qint64 typed)
{
    // The screen takes the stored number, so Offset is added to the number as typed; the fixture's
    // functions such as addCount() and stored() take the typed one. The callback gives the screen
    // its sample as it is opened.
    return qvtest::openScreen<frmViewIQ200Repeat>([&](frmViewIQ200Repeat& f) { f.SampleID = typed + Offset; });
}

// Main results WBC 5 and PC 100; run 1 at 09:15 (WBC 7, RBC 2), run 2 a
// minute later (WBC 40, BACT 3 and an EPI without a result).
void addRuns()
{
    // The last argument of addCount() is the run number, and that number makes the run: WBC at
    // 09:15:10 and RBC at 09:15:40 are both run 1. EPI is stored as "[none]", so it never shows in
    // the grid but still belongs to run 2, which the copy test relies on. PC exists only in the
    // main results, so it shows whether a copy replaces them whole.
    addCount(1, QStringLiteral("WBC"), QStringLiteral("5"));
    addCount(1, QStringLiteral("PC"), QStringLiteral("100"));
    const QString r = QStringLiteral("IQ200Repeats");
    addCount(r, 1, QStringLiteral("WBC"), QStringLiteral("7"), runAt(9, 15, 10), 1);
    addCount(r, 1, QStringLiteral("RBC"), QStringLiteral("2"), runAt(9, 15, 40), 1);
    addCount(r, 1, QStringLiteral("WBC"), QStringLiteral("40"), runAt(9, 16, 5), 2);
    addCount(r, 1, QStringLiteral("BACT"), QStringLiteral("3"), runAt(9, 16, 5), 2);
    addCount(r, 1, QStringLiteral("EPI"), QStringLiteral("[none]"), runAt(9, 16, 5), 2);
}

// A marked row is known only by the back colour of its first cell, stored colour 255. The row
// numbers count from 1 because the headings are row 0.
QList<int> markedRows(const frmViewIQ200Repeat& f)
{
    QList<int> out;
    for (int r = 1; r < f.g->rows(); ++r)
        if (f.g->cellBackColor(r, 0) == colourFromStored(255))
            out.append(r);
    return out;
}

// The tests follow one path: runs are stored, the screen lists them, a click on any row marks its
// whole run, and the buttons copy the marked run or delete the repeats. What counts at the end is
// the content of the two tables, IQ200 for the main results and IQ200Repeats for the rest.
class TestIQ200RepeatScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        urinebatchtest::useOffset();
    }
    void cleanup()
    {
        // A copy or a confirmed delete closes the screen by itself, so it is unloaded here only
        // when it is still there.
        if (Screen::isLoaded<frmViewIQ200Repeat>())
            Screen::instance<frmViewIQ200Repeat>().unload();
    }

    void runsAMinuteApartMarkSeparatelyAndASecondClickUnmarks()
    {
        addRuns();
        auto& f = openRepeats(1);
        // Five repeats are stored but four are listed, the EPI without a result being left out.
        // The last column is the run number; the time column shows minutes only and cannot tell
        // two runs of one minute apart.
        QCOMPARE(gridRows(f.g), (QStringList{"WBC|WBC count|7|10/03/26 09:15|1", "RBC|RBC count|2|10/03/26 09:15|1",
                                             "BACT|BACT count|3|10/03/26 09:16|2", "WBC|WBC count|40|10/03/26 09:16|2"}));
        QVERIFY(f.cmdTransfer->isHidden());
        // Row 3 is the BACT of run 2, and the WBC of the same run in row 4 is marked with it. The
        // copy button shows only while a run is marked.
        f.g->clickCell(3, 1);
        QCOMPARE(markedRows(f), (QList<int>{3, 4}));
        QVERIFY(!f.cmdTransfer->isHidden());
        // Clicking a row of the other run moves the mark, so two runs are never marked together
        // here. Copying needs exactly one run to take.
        f.g->clickCell(1, 2);
        QCOMPARE(markedRows(f), (QList<int>{1, 2}));
        // Row 2 is not the row clicked before but belongs to the same run. Unmarking therefore
        // goes by run: any row of the marked run takes the mark off.
        f.g->clickCell(2, 0);
        QCOMPARE(markedRows(f), QList<int>{});
        QVERIFY(f.cmdTransfer->isHidden());
        // The heading row carries no run, so a click on it must not mark or offer anything.
        f.g->clickCell(0, 0);
        QCOMPARE(markedRows(f), QList<int>{});
    }

    // Two runs stored within one minute are two runs: a click marks and
    // copies only the run clicked.
    void runsWithinOneMinuteMarkAndCopySeparately()
    {
        addCount(1, QStringLiteral("WBC"), QStringLiteral("5"));
        const QString r = QStringLiteral("IQ200Repeats");
        // Both runs show as 10:05 in the grid, the first stored ten seconds and the second fifty
        // seconds into the minute. Only run numbers 3 and 4 keep them apart; matching on the time
        // shown would mark both rows.
        addCount(r, 1, QStringLiteral("WBC"), QStringLiteral("7"), runAt(10, 5, 10), 3);
        addCount(r, 1, QStringLiteral("WBC"), QStringLiteral("40"), runAt(10, 5, 50), 4);
        auto& f = openRepeats(1);
        f.g->clickCell(1, 0);
        QCOMPARE(markedRows(f), QList<int>{1});
        f.cmdTransfer->click();
        // The main WBC of 5 is replaced by the 7 of run 3. That run leaves the repeats as it is
        // copied, and run 4 with its 40 stays there.
        QCOMPARE(stored("IQ200", 1), QStringList{"WBC=7"});
        QCOMPARE(stored("IQ200Repeats", 1), QStringList{"WBC=40"});
    }

    void anEmptyListMarksNothing()
    {
        addCount(QStringLiteral("IQ200Repeats"), 1, QStringLiteral("EPI"), QStringLiteral("[none]"), runAt(9, 0), 1);
        auto& f = openRepeats(1);
        // One repeat is stored, but without a result, so nothing is listed. The two rows are the
        // headings and the blank row a grid keeps; clicking that blank row must not count as
        // choosing a run.
        QCOMPARE(f.g->rows(), 2);
        f.g->clickCell(1, 0);
        QCOMPARE(markedRows(f), QList<int>{});
        QVERIFY(f.cmdTransfer->isHidden());
    }

    void copyingARunMakesItTheMainResults()
    {
        addRuns();
        auto& f = openRepeats(1);
        f.g->clickCell(3, 0);
        f.cmdTransfer->click();
        QVERIFY(f.isUnloaded());
        // The main results are replaced whole, not merged: PC=100 is gone although run 2 has no
        // PC. EPI comes across although the grid never showed it, so the copy takes the run as
        // stored and not the rows as listed.
        QCOMPARE(stored("IQ200", 1), (QStringList{"BACT=3", "EPI=[none]", "WBC=40"}));
        // Run 1 is left untouched and can still be chosen later. The copied rows are no longer
        // repeats, so copying moves a run and does not duplicate it.
        QCOMPARE(stored("IQ200Repeats", 1), (QStringList{"RBC=2", "WBC=7"}));
    }

    void aRefusedCopyLeavesTheMainResultsAndTheScreen()
    {
        addRuns();
        auto& f = openRepeats(1);
        f.g->clickCell(1, 0);
        {
            // Inserts into the main table fail as long as this object lives, and the braces end
            // that before the checks.
            RefuseWrites refuse("IQ200", "INSERT");
            f.cmdTransfer->click();
        }
        QVERIFY(!f.isUnloaded());
        // The old PC and WBC are still there and all five repeats too. Replacing the results is
        // therefore all or nothing: whatever the copy had done before the refused insert is undone
        // with it.
        QCOMPARE(stored("IQ200", 1), (QStringList{"PC=100", "WBC=5"}));
        QCOMPARE(stored("IQ200Repeats", 1).size(), 5);
    }

    // Between the list and the copy another workstation copies or deletes
    // the run, changes one of its results, or validates or locks the urine
    // results: the main results stay as they are (never deleted with nothing
    // in their place, never replaced under a validation), the screen stays
    // open with the run still marked, and a second copy is refused alike.
    void aCopyOverARunChangedElsewhereOrAClosedSampleWritesNothing_data()
    {
        // "elsewhere" is the SQL run as the other workstation and "told" the one message expected.
        // "markedAfter" and "offeredAfter" give the grid rows still marked and whether the copy
        // button is still on offer after the refusal.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QList<int>>("markedAfter");
        QTest::addColumn<bool>("offeredAfter");
        const QString changed = "The repeat run of sample 1 was changed at another workstation after you opened "
                                "it. Nothing was saved; your entries are still on the screen.";
        const QString validated = "Sample 1 was validated at another workstation after you opened it. Nothing was "
                                  "saved; your entries are still on the screen.";
        // Only run 2, the marked one, is removed here. With the run gone there is nothing left to
        // mark or to copy again, so the marks are empty and the button is hidden.
        QTest::newRow("the run copied at another workstation")
            << "DELETE FROM IQ200Repeats WHERE Counter = 2" << changed << QList<int>{} << false;
        QTest::newRow("every repeat deleted at another workstation")
            << "DELETE FROM IQ200Repeats" << changed << QList<int>{} << false;
        // The run still exists with another value, 41 for 40. Its rows 3 and 4 stay marked and the
        // copy stays on offer, now for the run as read again.
        QTest::newRow("a result of the run changed at another workstation")
            << "UPDATE IQ200Repeats SET Result = '41' WHERE Counter = 2 AND TestCode = 'WBC'" << changed
            << QList<int>{3, 4} << true;
        // Sample 1 is 1000001 in the tables, the number with the offset added. The run itself is
        // unchanged and stays marked, but the button is withdrawn because the sample is closed.
        QTest::newRow("the urine results validated at another workstation")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy, Printed) "
               "VALUES (1000001, 'U', 1, 'AB', 0)"
            << validated << QList<int>{3, 4} << false;
        // The text is the validated one with a single word changed, giving "Sample 1 was locked at
        // another workstation". A lock is thus told like a validation and refused the same way.
        QTest::newRow("the urine tab locked at another workstation")
            << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (1000001, 1, 1)"
            << QString(validated).replace("validated", "locked") << QList<int>{3, 4} << false;
    }
    // Between the list and the copy another workstation copies or deletes
    // the run, changes one of its results, or validates or locks the urine
    // results: the main results stay as they are (never deleted with nothing
    // in their place, never replaced under a validation) and the screen stays
    // open with the run still marked while it stands. A second copy copies
    // the run as read again, and is refused again under the validation.
    void aCopyOverARunChangedElsewhereOrAClosedSampleWritesNothing()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QList<int>, markedAfter);
        QFETCH(bool, offeredAfter);
        addRuns();
        auto& f = openRepeats(1);
        f.g->clickCell(3, 0);
        QVERIFY(!f.cmdTransfer->isHidden());
        // The second connection plays the other workstation. It writes after the run was marked
        // here, so the screen still holds the older picture when the copy is clicked.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        // Read after the other workstation's change and before the click. Comparing with this list
        // afterwards shows that the refused copy itself removed nothing, whatever the other side
        // had deleted.
        const QStringList repeats = stored("IQ200Repeats", 1);
        f.cmdTransfer->click();
        QFETCH(QString, told);
        // The whole list of texts is compared, so a second box or an added question would fail the
        // test as well.
        QCOMPARE(BoxHook::texts(), QStringList{told});
        QVERIFY(!f.isUnloaded());
        QCOMPARE(stored("IQ200", 1), (QStringList{"PC=100", "WBC=5"}));
        QCOMPARE(stored("IQ200Repeats", 1), repeats);
        QCOMPARE(markedRows(f), markedAfter);
        QCOMPARE(!f.cmdTransfer->isHidden(), offeredAfter);
        // The run no longer exists in these rows, so there is no second copy to try.
        if (markedAfter.isEmpty())
            return;
        // The second click runs after the screen has read the run again. For the changed result it
        // succeeds and stores WBC=41, the other workstation's value and not the 40 first listed;
        // under a validation or a lock the main results stay at PC=100 and WBC=5.
        f.cmdTransfer->click();
        if (offeredAfter) {
            QVERIFY(f.isUnloaded());
            QCOMPARE(stored("IQ200", 1), (QStringList{"BACT=3", "EPI=[none]", "WBC=41"}));
        } else {
            QVERIFY(!f.isUnloaded());
            QCOMPARE(stored("IQ200", 1), (QStringList{"PC=100", "WBC=5"}));
        }
    }

    void deletingAllRepeatsAsksFirst_data()
    {
        // "arrived" tells whether one more run is stored after the screen was opened, and "left"
        // is the number of repeat rows expected at the end.
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<int>("left");
        QTest::newRow("No keeps every repeat and the screen") << long(vbNo) << false << 5;
        QTest::newRow("Yes deletes them and closes") << long(vbYes) << false << 0;
        // Six rows are stored when Yes is given, but the user saw a list read when there were
        // five. The late one stays, so the delete covers the repeats read on opening and not
        // everything stored for the sample.
        QTest::newRow("Yes leaves a run stored after the list was read") << long(vbYes) << true << 1;
    }
    void deletingAllRepeatsAsksFirst()
    {
        addRuns();
        auto& f = openRepeats(1);
        QFETCH(bool, arrived);
        // Stored after openRepeats(), so this run 3 at 09:30 is not in the list the user is asked
        // about.
        if (arrived)
            addCount(QStringLiteral("IQ200Repeats"), 1, QStringLiteral("WBC"), QStringLiteral("9"), runAt(9, 30), 3);
        QFETCH(long, answer);
        // The answer has to be queued before the click, because the question is asked and answered
        // inside it.
        BoxHook::push(answer);
        f.cmdDelete->click();
        QCOMPARE(BoxHook::last().text,
                 QString("DELETE All Repeats?\nYou will not be able to undo this process!\nContinue?"));
        QFETCH(int, left);
        QCOMPARE(stored("IQ200Repeats", 1).size(), left);
        QCOMPARE(f.isUnloaded(), answer == vbYes);
        // Deleting repeats never touches the main results, whichever answer was given.
        QCOMPARE(stored("IQ200", 1), (QStringList{"PC=100", "WBC=5"}));
    }
};

// ---- definitions and ranges

void addDefinition(const QString& code, const QVariant& printable)
{
    // The host code is the code with an H added, "WBC" giving "WBCH". The other values are the
    // same for every code, so a definition RBC also has the long name "White cells" and the short
    // name "WBC", and tests have to tell rows apart by code. Printable is a QVariant so that a
    // null can be stored.
    db::insert(qvtest::conn(), QStringLiteral("IQ200TestDefinitions"),
               {{QStringLiteral("Code"), code}, {QStringLiteral("HostCode"), QString(code + QStringLiteral("H"))},
                {QStringLiteral("SampleType"), QStringLiteral("U")}, {QStringLiteral("LongName"), QStringLiteral("White cells")},
                {QStringLiteral("ShortName"), QStringLiteral("WBC")}, {QStringLiteral("PrintPriority"), QStringLiteral("1")},
                {QStringLiteral("DP"), QStringLiteral("0")}, {QStringLiteral("Units"), QStringLiteral("/ul")},
                {QStringLiteral("Category"), QStringLiteral("Default")}, {QStringLiteral("Printable"), printable},
                {QStringLiteral("KnownToAnalyser"), 1}, {QStringLiteral("InUse"), 1},
                {QStringLiteral("Analyser"), QStringLiteral("IQ200")}});
}

// Every stored definition, columns joined by "|".
QStringList storedDefinitions()
{
    // The columns come in the order the screen's grid has them, so a row can be read beside
    // gridRows(). The switches differ: stored as 1 or 0, shown as Yes or No. A null reads as an
    // empty cell, giving two bars side by side.
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Code, HostCode, SampleType, LongName, ShortName, PrintPriority, DP, "
                                        "Units, Category, Printable, KnownToAnalyser, InUse, Analyser "
                                        "FROM IQ200TestDefinitions ORDER BY Code")) {
        QStringList cells;
        for (int c = 0; c < r.count(); ++c)
            cells.append(r[c].toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

void addChoices()
{
    // Serum and Default are deliberately not first: Urine has list order 1 and Adult is stored
    // before Default. A screen that merely took the first entry would show Urine and Adult.
    // Serum's code S is what an added definition carries in its sample type column.
    urinebatchtest::addListRow(QStringLiteral("ST"), QStringLiteral("Urine"), 1);
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("ST")}, {QStringLiteral("Code"), QStringLiteral("S")},
                {QStringLiteral("Text"), QStringLiteral("Serum")}, {QStringLiteral("ListOrder"), 2},
                {QStringLiteral("InUse"), 1}});
    urinebatchtest::addListRow(QStringLiteral("UN"), QStringLiteral("/ul"), 1);
    db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{QStringLiteral("Cat"), QStringLiteral("Adult")}});
    db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{QStringLiteral("Cat"), QStringLiteral("Default")}});
}

// Closes the screen's instance, answering Yes to an unsaved-changes question.
template <class T>
void closeAnswering()
{
    // Leaving early when no screen is open also avoids queueing an answer that nothing would take.
    if (!Screen::isLoaded<T>())
        return;
    // Needed because a test may end with unsaved edits, and unload() would then ask its question
    // with nobody there to answer.
    BoxHook::push(vbYes);
    Screen::instance<T>().unload();
}

// Fills the text boxes and the in-use switch only. Sample type and category keep what the screen
// chose, and the units stay unselected, so a caller must choose a unit before Add unless it wants
// the question about missing units.
void fillEntries(frmIQ200TestDefinition& f)
{
    f.tcode->setText("RBC");
    f.txtHost->setText("RBCH");
    f.tLongName->setText("Red cells");
    f.tShortName->setText("RBC");
    f.txtPrintPriority->setText("2");
    f.txtDP->setText("1");
    f.txtAnalyserName->setText("IQ200");
    f.chkInUse->setChecked(true);
}

// These tests cover two screens built alike: cells are edited by double click, Add puts a row in
// the grid only, and Save writes the changes to the table in one go. Questions are answered
// through BoxHook, each answer queued before the action that asks. Other workstations are played
// by a second database connection.
class TestIQ200DefinitionScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }
    // Both screens are closed here because either may be left open with edits, for instance after
    // a refused save.
    void cleanup()
    {
        closeAnswering<frmIQ200TestDefinition>();
        closeAnswering<frmUwamRanges>();
    }

    void serumAndDefaultAreChosenAndAnAddIsSaved()
    {
        addChoices();
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QCOMPARE(f.windowTitle(), QString("Quorvane - Add  Test"));
        QCOMPARE(f.cSampleType->currentText(), QString("Serum"));
        QCOMPARE(f.cCat->currentText(), QString("Default"));
        // One unit is stored, but none is chosen beforehand. The user has to pick it, otherwise
        // Add asks.
        QCOMPARE(f.cunits->currentIndex(), -1);
        fillEntries(f);
        f.cunits->setCurrentIndex(0);
        f.cmdAdd->click();
        // Add has only changed the grid. Printable and known to analyser read No because
        // fillEntries() leaves those boxes unticked, while in use was ticked. Clearing the entries
        // afterwards makes the screen ready for the next definition.
        QCOMPARE(gridRows(f.grdEnd), QStringList{"RBC|RBCH|S|Red cells|RBC|2|1|/ul|Default|No|No|Yes|IQ200"});
        QVERIFY(f.tcode->text().isEmpty());
        QVERIFY(!f.chkInUse->isChecked());
        f.bsave->click();
        // The same row after Save: No, No, Yes have become 0, 0, 1, and the sample type is stored
        // by its code S, not by the word Serum.
        QCOMPARE(storedDefinitions(), QStringList{"RBC|RBCH|S|Red cells|RBC|2|1|/ul|Default|0|0|1|IQ200"});
    }

    void addChecksTheEntriesInOrder_data()
    {
        // "emptied" is the object name of the box to blank, looked up with findChild(), so a name
        // here has to match the one the screen gives its widget.
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("an empty code first, whatever else is empty") << "all" << "Enter Code.";
        QTest::newRow("host code") << "txtHost" << "Enter Host Code.";
        QTest::newRow("long name") << "tLongName" << "Enter Long Name.";
        QTest::newRow("decimal places") << "txtDP" << "Enter DP.";
    }
    void addChecksTheEntriesInOrder()
    {
        addChoices();
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QFETCH(QString, emptied);
        // For "all" nothing is filled in, so several messages would be possible and the one for
        // the code must win. In the other rows a single box is blanked after the rest were filled.
        if (emptied != QLatin1String("all")) {
            fillEntries(f);
            // Two blanks instead of nothing: an entry of blanks only counts as empty.
            f.findChild<QLineEdit*>(emptied)->setText("  ");
        }
        f.cmdAdd->click();
        QTEST(BoxHook::last().text, "message");
        QCOMPARE(f.model().isEmptyList(), true);
    }

    void noUnitsAsksAndNoAddsNothing_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("added");
        QTest::newRow("No adds nothing and keeps the entries") << long(vbNo) << false;
        QTest::newRow("Yes adds without units") << long(vbYes) << true;
    }
    void noUnitsAsksAndNoAddsNothing()
    {
        addChoices();
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        // fillEntries() leaves the units unselected, which is what brings up the question.
        fillEntries(f);
        QFETCH(long, answer);
        BoxHook::push(answer);
        f.cmdAdd->click();
        QCOMPARE(BoxHook::last().text, QString("No Units Selected.\nIs this correct?"));
        QFETCH(bool, added);
        // The model and the entry boxes have to agree with the answer. After No the list is still
        // empty and the code is still typed in, so the user can pick a unit and try again; after
        // Yes the row is added and the boxes are cleared.
        QCOMPARE(!f.model().isEmptyList(), added);
        QCOMPARE(f.tcode->text().isEmpty(), added);
    }

    // An empty switch reads as off; like any cell nobody touched it stays as
    // stored until the user changes it, and a switch changed is stored 1 or 0.
    void anEmptyStoredSwitchShowsNoAndStaysUntilChanged()
    {
        // The null goes into Printable, column 9 of the grid. Known to analyser is column 10 and
        // stored as 1.
        addDefinition("WBC", QVariant());
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QCOMPARE(f.grdEnd->textMatrix(1, 9), QString("No"));
        QCOMPARE(f.grdEnd->textMatrix(1, 10), QString("Yes"));
        // Showing the null as No must not count as an edit, otherwise opening and saving the
        // screen would quietly turn it into 0.
        QVERIFY(!f.listChanged());
        f.bsave->click();
        QCOMPARE(storedDefinitions(), QStringList{"WBC|WBCH|U|White cells|WBC|1|0|/ul|Default||1|1|IQ200"});
        // Only column 10 is turned, so the stored row goes from "Default||1|1" to "Default||0|1".
        // The empty Printable beside it survives even a save that writes this same row.
        f.grdEnd->doubleClickCell(1, 10);
        f.bsave->click();
        QCOMPARE(storedDefinitions(), QStringList{"WBC|WBCH|U|White cells|WBC|1|0|/ul|Default||0|1|IQ200"});
    }

    void aCellEdit_data()
    {
        // Cancel and an empty answer are separate rows because both leave no text: Cancel has to
        // keep "White cells" while an empty answer really empties the cell.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("cell");
        QTest::newRow("takes the answer") << false << "Leucocytes" << "Leucocytes";
        QTest::newRow("Cancel keeps the cell") << true << "" << "White cells";
        QTest::newRow("an empty answer empties it") << false << "" << "";
    }
    void aCellEdit()
    {
        addDefinition("WBC", 1);
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        // The answer waits in the hook until the double click on column 3 asks for the long name.
        if (cancel)
            BoxHook::pushCancel();
        else
            BoxHook::push(answer);
        f.grdEnd->doubleClickCell(1, 3);
        QCOMPARE(BoxHook::last().text, QString("Enter Long Name "));
        QTEST(f.grdEnd->textMatrix(1, 3), "cell");
        // Column 11 is the in-use switch. It turns from Yes to No on the double click alone, and
        // no answer is queued for it.
        f.grdEnd->doubleClickCell(1, 11);
        QCOMPARE(f.grdEnd->textMatrix(1, 11), QString("No"));
    }

    void aFailedSaveLeavesTheTableAndTheGrid()
    {
        addDefinition("WBC", 1);
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        BoxHook::push("Leucocytes");
        f.grdEnd->doubleClickCell(1, 3);
        // Read before the save, while the edit exists only in the grid, so this is the table with
        // its old long name.
        const QStringList before = storedDefinitions();
        {
            // Updates are refused only inside these braces. The second save after them runs
            // against a working table.
            RefuseWrites refuse("IQ200TestDefinitions", "UPDATE");
            f.bsave->click();
        }
        QCOMPARE(BoxHook::last().text, QString("The changes were not saved: nothing was written. Your entries are kept."));
        QCOMPARE(storedDefinitions(), before);
        // The typed name is still in the grid and still counts as unsaved: the next click on Save
        // writes it without the user typing it again.
        QCOMPARE(f.grdEnd->textMatrix(1, 3), QString("Leucocytes"));
        f.bsave->click();
        QCOMPARE(db::scalar(0, "SELECT LongName FROM IQ200TestDefinitions").toString(), QString("Leucocytes"));
    }

    // Save writes only the definitions changed or added, each over its
    // values as read (a code read as nothing included); another
    // workstation's change to a definition changed here, its delete, or the
    // code added there first refuses the save whole, the grid keeping the edits.
    void definitionSaveWritesOnlyWhatChanged_data()
    {
        // Row texts pair an action with a code: "long WBC" as the edit types Leucocytes here, and
        // as the other side's change it stores Other. "refused" is whether Save must report the
        // other workstation, and "after" is the table once Save is done.
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after"); // code|long name|short name|in use, by code
        const QString rbc = "RBC|White cells|WBC|1", wbc = "WBC|White cells|WBC|1";
        QTest::newRow("nothing changed: nothing written") << "" << "" << false << QStringList{rbc, wbc};
        // The two workstations change different columns of one definition. Both survive,
        // "Leucocytes" from here and "Other" as the short name from there, so Save compares and
        // writes single columns and not whole rows.
        QTest::newRow("a long name edited: that column only")
            << "long WBC" << "short WBC" << false << QStringList{rbc, "WBC|Leucocytes|Other|1"};
        QTest::newRow("another definition changed elsewhere is kept")
            << "long WBC" << "long RBC" << false << QStringList{"RBC|Other|WBC|1", "WBC|Leucocytes|WBC|1"};
        // Now both changed the long name. The other value stands and the save is refused, because
        // writing here would silently wipe out what somebody else just stored.
        QTest::newRow("the same column changed elsewhere: refused")
            << "long WBC" << "long WBC" << true << QStringList{rbc, "WBC|Other|WBC|1"};
        QTest::newRow("the definition deleted elsewhere: refused") << "long WBC" << "delete WBC" << true << QStringList{rbc};
        QTest::newRow("a switch toggled: stored 0") << "in use WBC" << "" << false << QStringList{rbc, "WBC|White cells|WBC|0"};
        // In SQL an equals sign never matches NULL, so finding the row by its host code needs a
        // separate treatment of null. Without it the update would hit no row and look like a
        // definition deleted elsewhere.
        QTest::newRow("a host code read as nothing still finds its row")
            << "long WBC" << "no host code" << false << QStringList{rbc, "WBC|Leucocytes|WBC|1"};
        // The other workstation's NEW has the same host code RBCH as the one added here, so both
        // have the same key. Its values Other and X stay in the table.
        QTest::newRow("a code added, stored elsewhere first: refused")
            << "add" << "add" << true << QStringList{"NEW|Other|X|1", rbc, wbc};
    }
    void definitionSaveWritesOnlyWhatChanged()
    {
        addChoices();
        addDefinition("WBC", 1);
        addDefinition("RBC", 1);
        QFETCH(QString, elsewhere);
        // Done before the screen opens, so the null is part of what the screen read and not a
        // change made behind its back.
        if (elsewhere == "no host code")
            db::exec(0, "UPDATE IQ200TestDefinitions SET HostCode = NULL WHERE Code = 'WBC'");
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        // WBC was stored first but stands in row 2, since the grid is sorted by code. The edits
        // below count on that row number.
        QCOMPARE(f.grdEnd->textMatrix(2, 0), QString("WBC"));
        QFETCH(QString, edit);
        if (edit == "long WBC") {
            BoxHook::push("Leucocytes");
            f.grdEnd->doubleClickCell(2, 3);
        } else if (edit == "in use WBC") {
            f.grdEnd->doubleClickCell(2, 11);
        } else if (edit == "add") {
            fillEntries(f);
            f.tcode->setText("NEW");
            f.cunits->setCurrentIndex(0);
            f.cmdAdd->click();
        }
        // Checked before the other workstation writes, so it depends on the edit made here alone.
        QCOMPARE(f.listChanged(), !edit.isEmpty());

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Everything after "long " is the code, so "long RBC" changes the row of RBC. An empty
        // text, or the null host code already handled above, matches none of these branches and
        // writes nothing.
        if (elsewhere.startsWith("long "))
            db::exec(other, "UPDATE IQ200TestDefinitions SET LongName = 'Other' WHERE Code = ?", {elsewhere.mid(5)});
        else if (elsewhere == "short WBC")
            db::exec(other, "UPDATE IQ200TestDefinitions SET ShortName = 'Other' WHERE Code = 'WBC'");
        else if (elsewhere == "delete WBC")
            db::exec(other, "DELETE FROM IQ200TestDefinitions WHERE Code = 'WBC'");
        else if (elsewhere == "add")
            db::insert(other, "IQ200TestDefinitions",
                       {{"Code", "NEW"}, {"HostCode", "RBCH"}, {"LongName", "Other"}, {"ShortName", "X"}, {"InUse", 1}});

        int writes = 0;
        // Counts every recorded statement that does not begin with SELECT. Reading is allowed in a
        // save without changes; writing is not.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            if (!sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                ++writes;
        });
        // Boxes from the edits are already in the list. Remembering its length lets the check
        // below accept only a message that came from the save.
        const qsizetype from = BoxHook::shown().size();
        f.bsave->click();
        // Recording has to stop before the test reads the table, and in any case before it
        // returns: the recorder holds a reference to the local counter.
        db::recordStatements({});
        QFETCH(bool, refused);
        QCOMPARE(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"),
                 refused);
        if (edit.isEmpty())
            QCOMPARE(writes, 0);
        // A refused save leaves the edits pending, and a successful one leaves nothing to save.
        QCOMPARE(f.listChanged(), refused);
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT Code, LongName, ShortName, InUse FROM IQ200TestDefinitions ORDER BY Code"))
            stored.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|'));
        QTEST(stored, "after");
    }

    // A definition added with the code and host code of one listed (stored,
    // or added before) is refused at Add in a word naming it, the entries
    // kept; a stored code typed over frees its key, and a stored definition
    // typed onto an added one's key is told at Save. Save never says the
    // list was changed at another workstation when nobody else touched it.
    void aDefinitionListedAlreadyIsRefusedAtAdd_data()
    {
        // Steps are run in order. "add" fills the boxes and clicks Add; "code" types a new code
        // into the given grid row, where row 2 is the stored WBC.
        QTest::addColumn<QStringList>("steps"); // "add CODE|HOST" or "code ROW|ANSWER"
        QTest::addColumn<QString>("told");     // the word, at Add or at Save; empty: none
        QTest::addColumn<QStringList>("after"); // code|host code, stored after Save
        const QString rbc = "RBC|RBCH", wbc = "WBC|WBCH";
        QTest::newRow("a definition stored already")
            << QStringList{"add WBC|WBCH"} << "WBC with host code WBCH is already in the list." << QStringList{rbc, wbc};
        QTest::newRow("the same definition added twice")
            << QStringList{"add NEW|NEWH", "add NEW|NEWH"} << "NEW with host code NEWH is already in the list."
            << QStringList{"NEW|NEWH", rbc, wbc};
        // "wbc " with a blank behind it matches the stored WBC. The message names it as typed but
        // without the blank.
        QTest::newRow("case and outer blanks aside")
            << QStringList{"add wbc |WBCH"} << "wbc with host code WBCH is already in the list." << QStringList{rbc, wbc};
        // The key is the code and the host code together, so WBC with WBCX stands beside WBC with
        // WBCH.
        QTest::newRow("the code with another host code is another definition")
            << QStringList{"add WBC|WBCX"} << "" << QStringList{rbc, wbc, "WBC|WBCX"};
        // Row 2 is renamed from WBC to LEU in the grid only, before any save. The key WBC with
        // WBCH is then free for Add, and one Save has to store both the renamed and the new row.
        QTest::newRow("a stored code typed over frees it")
            << QStringList{"code 2|LEU", "add WBC|WBCH"} << "" << QStringList{"LEU|WBCH", rbc, wbc};
        // The clash arises here by editing a cell, after NEW was added without trouble. It is
        // found at Save, which then stores neither row, so the table keeps just RBC and WBC.
        QTest::newRow("a stored definition typed onto an added one: told at Save")
            << QStringList{"add NEW|WBCH", "code 2|NEW"} << "NEW with host code WBCH is already in the list."
            << QStringList{rbc, wbc};
    }
    void aDefinitionListedAlreadyIsRefusedAtAdd()
    {
        addChoices();
        addDefinition("WBC", 1);
        addDefinition("RBC", 1);
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QFETCH(QStringList, steps);
        for (const QString& step : steps) {
            // Cuts at the first space and then at the bar: "code 2|LEU" gives "2" and "LEU". A
            // trailing blank as in "wbc |WBCH" is kept, so the screen gets it as typed.
            const QStringList parts = step.mid(step.indexOf(' ') + 1).split('|');
            if (step.startsWith("add ")) {
                fillEntries(f);
                f.tcode->setText(parts[0]);
                f.txtHost->setText(parts[1]);
                // The first sample type is chosen for every row added, so the type never makes the
                // difference between two definitions.
                f.cSampleType->setCurrentIndex(0);
                f.cunits->setCurrentIndex(0);
                f.cmdAdd->click();
            } else {
                BoxHook::push(parts[1]);
                f.grdEnd->doubleClickCell(parts[0].toInt(), 0);
            }
        }
        QFETCH(QString, told);
        // Taken before Save, since afterwards the last box could be Save's own. In the case told
        // at Save the last box so far is the question for the new code, so this is false and the
        // entry boxes are not checked.
        const bool toldAtAdd = !told.isEmpty() && BoxHook::shown().size() > 0 && BoxHook::last().text == told;
        // For "add wbc |WBCH" this expects "wbc " with its blank: the refused entry stays exactly
        // as typed.
        if (toldAtAdd)
            QCOMPARE(f.tcode->text(), steps.last().mid(4).section('|', 0, 0)); // the entries kept
        f.bsave->click();
        QStringList words;
        for (const auto& b : BoxHook::shown())
            words.append(b.text);
        QCOMPARE(words.filter("another workstation"), QStringList());
        // Exactly one such message is allowed over the whole test. A definition refused at Add
        // never entered the list, so Save must not complain about it again.
        QCOMPARE(words.filter("already in the list"), told.isEmpty() ? QStringList() : QStringList{told});
        QStringList stored;
        // Sorted by host code as well, because one case stores WBC twice.
        for (const db::Row& r : db::rows(0, "SELECT Code, HostCode FROM IQ200TestDefinitions ORDER BY Code, HostCode"))
            stored.append(r[0].toString() + '|' + r[1].toString());
        QTEST(stored, "after");
    }

    // The same for the ranges: a test and limits listed (stored, or added
    // before) are refused at Add, the entries kept; a stored range's limits
    // typed over free them, and a stored range typed onto an added one's
    // limits is told at Save, nothing stored.
    void aRangeListedAlreadyIsRefusedAtAdd_data()
    {
        // In a "cell" step, column 1 is the low limit and column 2 the high one, always in row 1
        // where the stored range stands.
        QTest::addColumn<QStringList>("steps"); // "add TEST|LOW|HIGH|SYMBOL" or "cell COLUMN|ANSWER" on the stored range
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("after"); // test|low|high|symbol, stored after Save
        const QString crystals = "Crystals|1|3|+";
        QTest::newRow("a range stored already")
            << QStringList{"add Crystals|1|3|#"} << "Crystals from 1 to 3 is already in the list." << QStringList{crystals};
        // The second entry differs only in its symbol, * instead of #. The symbol is not part of
        // the key, so it is refused, and the first one is stored with its #.
        QTest::newRow("the same range added twice")
            << QStringList{"add Crystals|5|9|#", "add Crystals|5|9|*"} << "Crystals from 5 to 9 is already in the list."
            << QStringList{crystals, "Crystals|5|9|#"};
        QTest::newRow("outer blanks aside")
            << QStringList{"add Crystals| 1|3 |#"} << "Crystals from 1 to 3 is already in the list." << QStringList{crystals};
        QTest::newRow("another test with the same limits is another range")
            << QStringList{"add Epthelial Cells|1|3|#"} << "" << QStringList{crystals, "Epthelial Cells|1|3|#"};
        // The low limit goes from 1 to 2, so the stored range becomes 2 to 3 and the limits 1 to 3
        // can be used again by Add.
        QTest::newRow("the stored range's limits typed over free them")
            << QStringList{"cell 1|2", "add Crystals|1|3|#"} << "" << QStringList{"Crystals|1|3|#", "Crystals|2|3|+"};
        // The range is 5 to 3 for a moment between the two edits. Cells are accepted one at a time
        // and the rows are judged at Save, where the clash on 5 to 9 keeps even the added range
        // out of the table.
        QTest::newRow("the stored range typed onto an added one: told at Save")
            << QStringList{"add Crystals|5|9|#", "cell 1|5", "cell 2|9"} << "Crystals from 5 to 9 is already in the list."
            << QStringList{crystals};
    }
    void aRangeListedAlreadyIsRefusedAtAdd()
    {
        db::insert(qvtest::conn(), QStringLiteral("UwamRanges"),
                   {{QStringLiteral("test"), QStringLiteral("Crystals")}, {QStringLiteral("Low"), QStringLiteral("1")},
                    {QStringLiteral("High"), QStringLiteral("3")}, {QStringLiteral("symbol"), QStringLiteral("+")}});
        auto& f = qvtest::openScreen<frmUwamRanges>();
        QFETCH(QStringList, steps);
        for (const QString& step : steps) {
            // Only the first space separates the step's word from its values, so a test name with
            // a space in it, "Epthelial Cells", stays in one piece.
            const QStringList parts = step.mid(step.indexOf(' ') + 1).split('|');
            if (step.startsWith("add ")) {
                // The name has to be spelled as the box offers it; findText() gives -1 for another
                // spelling and no test would be selected.
                f.cmbTest->setCurrentIndex(f.cmbTest->findText(parts[0]));
                f.txtLow->setText(parts[1]);
                f.txtHigh->setText(parts[2]);
                f.txtSymbol->setText(parts[3]);
                f.cmdAdd->click();
            } else {
                BoxHook::push(parts[1]);
                f.g->doubleClickCell(1, parts[0].toInt());
            }
        }
        QFETCH(QString, told);
        // The symbol box is compared with the fourth part of the last step. The condition fails in
        // the case told at Save, where the last box so far is the question for the high limit.
        if (!told.isEmpty() && BoxHook::shown().size() > 0 && BoxHook::last().text == told)
            QCOMPARE(f.txtSymbol->text(), steps.last().section('|', 3, 3)); // the entries kept
        BoxHook::push(vbOK);
        f.cmdSave->click();
        QStringList words;
        for (const auto& b : BoxHook::shown())
            words.append(b.text);
        QCOMPARE(words.filter("another workstation"), QStringList());
        // One message in all, whether it came from Add or from Save.
        QCOMPARE(words.filter("already in the list"), told.isEmpty() ? QStringList() : QStringList{told});
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT test, Low, High, symbol FROM UwamRanges ORDER BY test, Low"))
            stored.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|'));
        QTEST(stored, "after");
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes without saving") << long(vbYes) << true;
        QTest::newRow("No keeps the screen") << long(vbNo) << false;
    }
    void closingWithChangesAsks()
    {
        addDefinition("WBC", 1);
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        // Turns Printable from 1 to off in the grid, which is enough to count as an unsaved
        // change.
        f.grdEnd->doubleClickCell(1, 9);
        QFETCH(long, answer);
        BoxHook::push(answer);
        // unload() tells whether the screen really closed. After No it stays open with its change,
        // and cleanup() closes it later with a Yes.
        QTEST(f.unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        // Field 9 is Printable, still 1 in the table: neither answer saves anything.
        QCOMPARE(storedDefinitions().first().section('|', 9, 9), QString("1"));
    }

    // A range the save would drop (an empty cell) or that can hold no value
    // (low above high) is refused with a word; nothing is stored and the
    // grid keeps it for mending.
    void rangesAreSavedOnlyWhole_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("a row without its symbol")
            << "1" << "3" << "" << "A range of Epthelial Cells has no low value, high value or symbol.";
        // 10 and 2 are chosen because they order differently as text and as numbers. Compared as
        // text "10" comes before "2" and the range would pass; it is refused because the values
        // are compared as numbers.
        QTest::newRow("low above high")
            << "10" << "2" << "+" << "A range of Epthelial Cells has its low value above its high value.";
        QTest::newRow("a whole range") << "1" << "3" << "+" << "";
    }
    void rangesAreSavedOnlyWhole()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, symbol);
        QFETCH(QString, refusal);
        auto& f = qvtest::openScreen<frmUwamRanges>();
        // Save stays hidden until there is something to save, and it is shown again as soon as a
        // range is added.
        QVERIFY(f.cmdSave->isHidden());
        // A complete range, 0 to 5, goes in first and the range under test second. It shows
        // whether one bad row stops the good one too.
        f.cmbTest->setCurrentIndex(0);
        f.txtLow->setText("0");
        f.txtHigh->setText("5");
        f.txtSymbol->setText("+");
        f.cmdAdd->click();
        f.cmbTest->setCurrentIndex(1);
        f.txtLow->setText(low);
        f.txtHigh->setText(high);
        f.txtSymbol->setText(symbol);
        // Add accepts the incomplete or reversed range into the grid. The rule is applied at Save,
        // which is why the button is expected to be visible here.
        f.cmdAdd->click();
        QVERIFY(!f.cmdSave->isHidden());
        BoxHook::push(vbOK);
        f.cmdSave->click();
        if (refusal.isEmpty()) {
            QVERIFY(f.cmdSave->isHidden());
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UwamRanges").toInt(), 2);
        } else {
            QCOMPARE(BoxHook::last().text, refusal);
            // Both rows are still in the grid and none is in the table: the whole first range was
            // not stored either, so the user mends one row and saves everything together.
            QCOMPARE(gridRows(f.g).size(), 2);
            QVERIFY(!f.cmdSave->isHidden());
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UwamRanges").toInt(), 0);
            // The refused rows are unsaved changes, so closing asks; Yes lets them go.
            BoxHook::push(vbYes);
            f.unload();
        }
    }

    // Save writes only the ranges changed or added, each over its values as
    // read; another workstation's change to a range changed here (or its
    // delete, or the same range added first) refuses the save whole, in one
    // sentence, the grid keeping the edits.
    void rangeSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after");
        // "Crystals" sorts before "Epthelial Cells", and the lists below are in that order because
        // the table is read back by test and low limit.
        const QString crystals = "Crystals|1|3|+", cells = "Epthelial Cells|1|5|++";
        QTest::newRow("nothing changed: nothing written") << "" << "" << false << QStringList{crystals, cells};
        // Sorting changes only the order of the grid rows, so the row each range came from must be
        // followed by more than its position.
        QTest::newRow("a sort alone: nothing written") << "sort" << "" << false << QStringList{crystals, cells};
        QTest::newRow("a symbol edited: that range's symbol only")
            << "symbol Crystals" << "" << false << QStringList{"Crystals|1|3|+++", cells};
        // The two workstations changed different ranges. The x stored there survives because the
        // untouched range is not written from here.
        QTest::newRow("another range changed elsewhere is kept")
            << "symbol Crystals" << "symbol Epthelial Cells" << false << QStringList{"Crystals|1|3|+++", "Epthelial Cells|1|5|x"};
        QTest::newRow("the same range changed elsewhere: refused")
            << "symbol Crystals" << "symbol Crystals" << true << QStringList{"Crystals|1|3|x", cells};
        QTest::newRow("the range deleted elsewhere: refused")
            << "symbol Crystals" << "delete Crystals" << true << QStringList{cells};
        QTest::newRow("a range added: inserted") << "add" << "" << false << QStringList{crystals, "Crystals|5|9|#", cells};
        // Both sides add Crystals from 5 to 9, here with # and there with x. The limits are the
        // same range, so the one stored first stands.
        QTest::newRow("a range added, stored elsewhere first: refused")
            << "add" << "add" << true << QStringList{crystals, "Crystals|5|9|x", cells};
    }
    void rangeSaveWritesOnlyWhatChanged()
    {
        // Stored in the reverse of the grid's order, so finding Crystals in row 1 below shows that
        // the screen sorts and does not rely on the order of storing.
        for (const QStringList& r : {QStringList{"Epthelial Cells", "1", "5", "++"}, QStringList{"Crystals", "1", "3", "+"}})
            db::insert(qvtest::conn(), QStringLiteral("UwamRanges"),
                       {{QStringLiteral("test"), r[0]}, {QStringLiteral("Low"), r[1]}, {QStringLiteral("High"), r[2]},
                        {QStringLiteral("symbol"), r[3]}});
        auto& f = qvtest::openScreen<frmUwamRanges>();
        QCOMPARE(f.g->textMatrix(1, 0), QString("Crystals"));
        QFETCH(QString, edit);
        if (edit == "symbol Crystals") {
            BoxHook::push("+++");
            f.g->doubleClickCell(1, 3);
        } else if (edit == "sort") {
            // Row 0 is the heading. The list starts sorted by test, so this turns the order round
            // and brings Epthelial Cells to the top.
            f.g->doubleClickCell(0, 0);
            QCOMPARE(f.g->textMatrix(1, 0), QString("Epthelial Cells"));
        } else if (edit == "add") {
            f.cmbTest->setCurrentIndex(0);
            f.txtLow->setText("5");
            f.txtHigh->setText("9");
            f.txtSymbol->setText("#");
            f.cmdAdd->click();
        }
        // Sorting is an edit only in the test table's wording. The screen must neither report a
        // change nor offer Save for it.
        const bool changes = !edit.isEmpty() && edit != "sort";
        QCOMPARE(f.listChanged(), changes);
        QCOMPARE(!f.cmdSave->isHidden(), changes);

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        // The rest after "symbol " is the test name, "Epthelial Cells" included with its space.
        if (elsewhere.startsWith("symbol "))
            db::exec(other, "UPDATE UwamRanges SET symbol = 'x' WHERE test = ?", {elsewhere.mid(7)});
        else if (elsewhere == "delete Crystals")
            db::exec(other, "DELETE FROM UwamRanges WHERE test = 'Crystals'");
        else if (elsewhere == "add")
            db::insert(other, "UwamRanges", {{"test", "Crystals"}, {"Low", "5"}, {"High", "9"}, {"symbol", "x"}});

        int writes = 0;
        // Counts every statement other than a SELECT, so a save that only reads still passes as
        // having written nothing.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            if (!sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                ++writes;
        });
        const qsizetype from = BoxHook::shown().size();
        // In the rows without a change the button is hidden. The click is sent all the same, and
        // the counter shows that nothing is written.
        f.cmdSave->click();
        // The recorder refers to the local counter and is removed before anything else can run or
        // return.
        db::recordStatements({});
        QFETCH(bool, refused);
        QCOMPARE(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"),
                 refused);
        if (!changes)
            QCOMPARE(writes, 0);
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT test, Low, High, symbol FROM UwamRanges ORDER BY test, Low"))
            stored.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|'));
        QTEST(stored, "after");
        // The refused edit has to be kept: the grid still shows +++ although the table holds x or
        // no longer has the range at all.
        if (refused) {
            QVERIFY(f.listChanged());
            if (edit == "symbol Crystals")
                QVERIFY(gridRows(f.g).contains("Crystals|1|3|+++"));
        }
    }

    // After a refusal the grid shows the ranges as stored now with the
    // user's edits on top: a second Save writes the typing knowingly and
    // keeps what the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheRangesTyped_data()
    {
        // "shown" is compared with the grid in its own order, "after" with the table sorted by
        // test and low limit, so the two lists may hold the same ranges in a different order.
        QTest::addColumn<QString>("edit");         // what this workstation does
        QTest::addColumn<QStringList>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<QStringList>("shown");     // the grid after the refusal
        QTest::addColumn<QStringList>("after");     // stored after the second Save
        const QString cells = "Epthelial Cells|1|5|++";
        const QString symbolX = "UPDATE UwamRanges SET symbol = 'x' WHERE test = 'Crystals'";
        // Crystals was changed on both sides and causes the refusal; the +++ typed here wins at
        // the second Save. The y on the other range was not touched here, so the grid takes it
        // over and it stays stored.
        QTest::newRow("a symbol typed over theirs; theirs in another range kept")
            << "symbol Crystals"
            << QStringList{symbolX, "UPDATE UwamRanges SET symbol = 'y' WHERE test = 'Epthelial Cells'"}
            << QStringList{"Crystals|1|3|+++", "Epthelial Cells|1|5|y"}
            << QStringList{"Crystals|1|3|+++", "Epthelial Cells|1|5|y"};
        // The merge works by cell. In Crystals the typed low 0 meets the x stored there, giving 0,
        // 3, x. In Epthelial Cells both sides changed the symbol, so the typed +++ replaces y. The
        // low limit is part of the key, so the row has to be found by the limit as read, 1.
        QTest::newRow("a low limit typed; their symbol of that range kept")
            << "low Crystals, symbol Epthelial Cells"
            << QStringList{symbolX, "UPDATE UwamRanges SET symbol = 'y' WHERE test = 'Epthelial Cells'"}
            << QStringList{"Crystals|0|3|x", "Epthelial Cells|1|5|+++"}
            << QStringList{"Crystals|0|3|x", "Epthelial Cells|1|5|+++"};
        // The range no longer exists in the table, so it comes after the stored ones in the
        // refreshed grid and the second Save has to insert it, not update it.
        QTest::newRow("a range typed and deleted there is stored again")
            << "symbol Crystals" << QStringList{"DELETE FROM UwamRanges WHERE test = 'Crystals'"}
            << QStringList{cells, "Crystals|1|3|+++"} << QStringList{"Crystals|1|3|+++", cells};
        // The x on Crystals brings about the refusal. Epthelial Cells was not edited here, so its
        // deletion is accepted and the second Save must not bring it back.
        QTest::newRow("an untouched range deleted there stays deleted")
            << "symbol Crystals"
            << QStringList{symbolX, "DELETE FROM UwamRanges WHERE test = 'Epthelial Cells'"}
            << QStringList{"Crystals|1|3|+++"} << QStringList{"Crystals|1|3|+++"};
        QTest::newRow("a range stored there meanwhile joins the grid")
            << "symbol Crystals"
            << QStringList{symbolX, "INSERT INTO UwamRanges (test, Low, High, symbol) VALUES ('Crystals', '5', '9', 'z')"}
            << QStringList{"Crystals|1|3|+++", "Crystals|5|9|z", cells}
            << QStringList{"Crystals|1|3|+++", "Crystals|5|9|z", cells};
        // Their row is spelled "crystals", yet it counts as the same range as the one added here.
        // The grid shows one row, not two, and the second Save writes over theirs, leaving the
        // spelling and the symbol from here.
        QTest::newRow("a range added and stored there first is written over")
            << "add Crystals 5 9"
            << QStringList{"INSERT INTO UwamRanges (test, Low, High, symbol) VALUES ('crystals', '5', '9', 'x')"}
            << QStringList{"Crystals|1|3|+", "Crystals|5|9|#", cells}
            << QStringList{"Crystals|1|3|+", "Crystals|5|9|#", cells};
    }
    void aSecondSaveAfterARefusalWritesTheRangesTyped()
    {
        for (const QStringList& r : {QStringList{"Epthelial Cells", "1", "5", "++"}, QStringList{"Crystals", "1", "3", "+"}})
            db::insert(qvtest::conn(), QStringLiteral("UwamRanges"),
                       {{QStringLiteral("test"), r[0]}, {QStringLiteral("Low"), r[1]}, {QStringLiteral("High"), r[2]},
                        {QStringLiteral("symbol"), r[3]}});
        auto& f = qvtest::openScreen<frmUwamRanges>();
        QFETCH(QString, edit);
        // Row 1 is Crystals and row 2 Epthelial Cells. Column 1 is the low limit and column 3 the
        // symbol.
        if (edit.startsWith("symbol Crystals")) {
            BoxHook::push("+++");
            f.g->doubleClickCell(1, 3);
        } else if (edit.startsWith("low Crystals")) {
            BoxHook::push("0");
            f.g->doubleClickCell(1, 1);
            BoxHook::push("+++");
            f.g->doubleClickCell(2, 3);
        } else if (edit.startsWith("add")) {
            f.cmbTest->setCurrentIndex(0);
            f.txtLow->setText("5");
            f.txtHigh->setText("9");
            f.txtSymbol->setText("#");
            f.cmdAdd->click();
        }
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QStringList, elsewhere);
        // The other workstation stores its changes after the edits were typed, so the screen's
        // values as read are out of date when Save is clicked.
        for (const QString& sql : elsewhere)
            db::exec(other, sql);

        qsizetype from = BoxHook::shown().size();
        f.cmdSave->click();
        // The first Save must be refused in every case, and by a box newer than the ones the edits
        // showed.
        QVERIFY(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"));
        // The refusal itself refreshes the grid: no search or reopening takes place between the
        // click and this check.
        QTEST(gridRows(f.g), "shown");
        QVERIFY(f.listChanged());
        QVERIFY(!f.cmdSave->isHidden());

        // The mark is set again, since the refusal added a box. No new box at the second Save
        // means that it neither refused nor asked.
        from = BoxHook::shown().size();
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().size(), from);
        QVERIFY(!f.listChanged());
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT test, Low, High, symbol FROM UwamRanges ORDER BY test, Low"))
            stored.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|'));
        QTEST(stored, "after");
    }

    // The same for the definitions, found by code and host code.
    void aSecondSaveAfterARefusalWritesTheDefinitionsTyped_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QStringList>("shown"); // code|long name|short name|in use in the grid after the refusal
        QTest::addColumn<QStringList>("after"); // the same, stored after the second Save, by code
        // The last part is the in-use switch, written Yes or No as the grid shows it; the stored 1
        // or 0 is turned into the same words for comparing.
        const QString rbc = "RBC|White cells|WBC|Yes";
        // The long name was changed on both sides and causes the refusal. LEU was stored there
        // only, so it is taken over beside the Leucocytes typed here.
        QTest::newRow("a long name typed over theirs; their short name kept")
            << "long WBC"
            << QStringList{"UPDATE IQ200TestDefinitions SET LongName = 'Other', ShortName = 'LEU' WHERE Code = 'WBC'"}
            << QStringList{rbc, "WBC|Leucocytes|LEU|Yes"} << QStringList{rbc, "WBC|Leucocytes|LEU|Yes"};
        // The long name of RBC, changed on both sides, is what gets the save refused; the switch
        // and the short name of WBC do not collide. The whole save waits all the same, and WBC
        // then has both changes, LEU and No.
        QTest::newRow("a switch turned; their short name of that definition kept")
            << "in use WBC, long RBC"
            << QStringList{"UPDATE IQ200TestDefinitions SET LongName = 'Red cells' WHERE Code = 'RBC'",
                           "UPDATE IQ200TestDefinitions SET ShortName = 'LEU' WHERE Code = 'WBC'"}
            << QStringList{"RBC|Leucocytes|WBC|Yes", "WBC|White cells|LEU|No"}
            << QStringList{"RBC|Leucocytes|WBC|Yes", "WBC|White cells|LEU|No"};
        QTest::newRow("a definition typed and deleted there is stored again")
            << "long WBC" << QStringList{"DELETE FROM IQ200TestDefinitions WHERE Code = 'WBC'"}
            << QStringList{rbc, "WBC|Leucocytes|WBC|Yes"} << QStringList{rbc, "WBC|Leucocytes|WBC|Yes"};
        // The changed long name of WBC causes the refusal. RBC was not edited here, so it leaves
        // the grid and is not stored again.
        QTest::newRow("an untouched definition deleted there stays deleted")
            << "long WBC"
            << QStringList{"UPDATE IQ200TestDefinitions SET LongName = 'Other' WHERE Code = 'WBC'",
                           "DELETE FROM IQ200TestDefinitions WHERE Code = 'RBC'"}
            << QStringList{"WBC|Leucocytes|WBC|Yes"} << QStringList{"WBC|Leucocytes|WBC|Yes"};
        // EPI is new to this screen and is stored with a few columns only. It joins the grid in
        // its place by code and is left as it is by the second Save.
        QTest::newRow("a definition stored there meanwhile joins the grid")
            << "long WBC"
            << QStringList{"UPDATE IQ200TestDefinitions SET LongName = 'Other' WHERE Code = 'WBC'",
                           "INSERT INTO IQ200TestDefinitions (Code, HostCode, LongName, ShortName, InUse) "
                           "VALUES ('EPI', 'EPIH', 'Epithelial', 'EP', 1)"}
            << QStringList{"EPI|Epithelial|EP|Yes", rbc, "WBC|Leucocytes|WBC|Yes"}
            << QStringList{"EPI|Epithelial|EP|Yes", rbc, "WBC|Leucocytes|WBC|Yes"};
        // Their code is "new" in small letters, with the host code RBCH that fillEntries() types
        // here. Case aside it is the same definition, so the second Save turns it into NEW with
        // the values from here and the switch from 0 to Yes.
        QTest::newRow("a code added and stored there first is written over")
            << "add"
            << QStringList{"INSERT INTO IQ200TestDefinitions (Code, HostCode, LongName, ShortName, InUse) "
                           "VALUES ('new', 'RBCH', 'Other', 'X', 0)"}
            << QStringList{"NEW|Red cells|RBC|Yes", rbc, "WBC|White cells|WBC|Yes"}
            << QStringList{"NEW|Red cells|RBC|Yes", rbc, "WBC|White cells|WBC|Yes"};
    }
    void aSecondSaveAfterARefusalWritesTheDefinitionsTyped()
    {
        addChoices();
        addDefinition("WBC", 1);
        addDefinition("RBC", 1);
        auto& f = qvtest::openScreen<frmIQ200TestDefinition>();
        QCOMPARE(f.grdEnd->textMatrix(2, 0), QString("WBC"));
        QFETCH(QString, edit);
        if (edit == "long WBC") {
            BoxHook::push("Leucocytes");
            f.grdEnd->doubleClickCell(2, 3);
        } else if (edit == "in use WBC, long RBC") {
            // Turned twice, the switch is back at the value read and nothing counts as changed: an
            // edit is judged by its value, not by the number of clicks. The third turn leaves it
            // at No.
            f.grdEnd->doubleClickCell(2, 11);
            f.grdEnd->doubleClickCell(2, 11);
            QVERIFY(!f.listChanged());
            f.grdEnd->doubleClickCell(2, 11);
            BoxHook::push("Leucocytes");
            f.grdEnd->doubleClickCell(1, 3);
        } else if (edit == "add") {
            fillEntries(f);
            f.tcode->setText("NEW");
            f.cunits->setCurrentIndex(0);
            f.cmdAdd->click();
        }
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QStringList, elsewhere);
        for (const QString& sql : elsewhere)
            db::exec(other, sql);
        // Picks the code, long name, short name and in-use switch out of the thirteen columns, so
        // the rows can be compared with the shorter texts of the test table.
        const auto shownRows = [&f] {
            QStringList out;
            for (const QString& row : gridRows(f.grdEnd)) {
                const QStringList c = row.split('|');
                out.append(QStringList{c[0], c[3], c[4], c[11]}.join('|'));
            }
            return out;
        };

        qsizetype from = BoxHook::shown().size();
        // The first Save is refused because of the other workstation. It also brings the grid up
        // to date, which the next check reads.
        f.bsave->click();
        QVERIFY(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"));
        QTEST(shownRows(), "shown");
        QVERIFY(f.listChanged());

        // Counted afresh after the refusal, so the check allows no further box from the second
        // Save.
        from = BoxHook::shown().size();
        f.bsave->click();
        QCOMPARE(BoxHook::shown().size(), from);
        QVERIFY(!f.listChanged());
        QStringList stored;
        // The stored switch is turned into Yes or No here, so "after" can use the same wording as
        // "shown". A null would read as No, just as in the grid.
        for (const db::Row& r : db::rows(0, "SELECT Code, LongName, ShortName, InUse FROM IQ200TestDefinitions ORDER BY Code"))
            stored.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(),
                                      r[3].toInt() ? QStringLiteral("Yes") : QStringLiteral("No")}
                              .join('|'));
        QTEST(stored, "after");
    }

    void rangeCellEdits()
    {
        db::insert(qvtest::conn(), QStringLiteral("UwamRanges"),
                   {{QStringLiteral("test"), QStringLiteral("Epthelial Cells")}, {QStringLiteral("Low"), QStringLiteral("1")},
                    {QStringLiteral("High"), QStringLiteral("3")}, {QStringLiteral("symbol"), QStringLiteral("+")}});
        auto& f = qvtest::openScreen<frmUwamRanges>();
        // The test column asks nothing; each double click steps to another name: Epthelial Cells,
        // then Crystals, then Epithelial.
        f.g->doubleClickCell(1, 0);
        QCOMPARE(f.g->textMatrix(1, 0), QString("Crystals"));
        f.g->doubleClickCell(1, 0);
        QCOMPARE(f.g->textMatrix(1, 0), QString("Epithelial"));
        // Cancel at the question for the high limit keeps the 3, and the text of the question is
        // checked with its trailing blank.
        BoxHook::pushCancel();
        f.g->doubleClickCell(1, 2);
        QCOMPARE(BoxHook::last().text, QString("Enter High Rang Val "));
        QCOMPARE(f.g->textMatrix(1, 2), QString("3"));
        // The changed test name makes closing ask. No keeps the screen open, so unload() returns
        // false, and cleanup() answers Yes afterwards.
        BoxHook::push(vbNo);
        QVERIFY(!f.unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
    }
};

} // namespace tst_urinalysisscreens

using tst_urinalysisscreens::TestIQ200DefinitionScreens;
using tst_urinalysisscreens::TestIQ200RepeatScreen;
using tst_urinalysisscreens::TestIQ200WorkListScreen;
// The classes live in a namespace, and the using lines above let them be registered by their plain
// names. Since they are declared with Q_OBJECT in a source file, the generated .moc file has to be
// included after them.
QV_TEST(TestIQ200WorkListScreen)
QV_TEST(TestIQ200RepeatScreen)
QV_TEST(TestIQ200DefinitionScreens)
#include "tst_urinalysisscreens.moc"
