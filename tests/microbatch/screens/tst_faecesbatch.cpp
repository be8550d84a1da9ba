// The faeces result batch screens as a user works them: the single-user lock,
// colour lists cycled by clicks, set-alls, and saves that write only what was
// changed and leave samples validated elsewhere alone.
#include "UrineBatchFixture.h"
#include "db/StatementCount.h"
#include "frame/core/basShared.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "microbatch/screens/frmBatchERA.h"
#include "microbatch/screens/frmBatchOccult.h"
#include "microbatch/screens/frmBatchOva.h"
#include "support/OpenScreen.h"
#include "support/RefuseWrites.h"
#include "support/XlsxRead.h"
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace urinebatchtest;

namespace tst_faecesbatch {

// Stores one request row for a sample. The number as a user types it is raised by Offset to give
// the stored SampleID, so typed 7 becomes 7 + Offset, and each flag names a column set to 1.
// Columns not named are left out of the insert.
void addFaecalRequest(qint64 typed, const QStringList& flags)
{
    db::Values v{{QStringLiteral("SampleID"), typed + Offset}, {QStringLiteral("DateTimeOfRecord"), Clock::now()}};
    for (const QString& f : flags)
        v.append({f, 1});
    db::insert(qvtest::conn(), QStringLiteral("FaecalRequests"), v);
}

// The last argument is background|foreground, each number being red + 256 * green + 65536 * blue.
// So 65280|16711680 is blue text on green. A saved result turns the pair round, as
// text|foreground|background: picking this entry stores Negative|16711680|65280. The third
// argument sets the order in which clicks step through a list.
void addLists()
{
    addListRow("Rota", "Negative", 1, "16777215|0");
    addListRow("Rota", "Positive", 2, "255|16777215");
    addListRow("Adeno", "Negative", 1, "16777215|0");
    addListRow("OccultBlood", "Negative", 1, "65280|16711680");
    addListRow("OccultBlood", "Positive", 2, "255|0");
    addListRow("Crypto", "Not Detected", 1, "16777215|0");
}

// Reads one stored result as text. The tests take an empty string to mean nothing stored, whether
// the row is absent or the column is empty. The column name is put into the SQL text because an
// identifier cannot be bound as a parameter, so pass only literal column names.
QString faeces(qint64 typed, const QString& column)
{
    return db::scalar(0, QStringLiteral("SELECT %1 FROM Faeces WHERE SampleID = ?").arg(column), {typed + Offset})
        .toString();
}

// Valid|ValidatedBy|Printed of a section letter.
QString sectionLog(qint64 typed, const QString& letter)
{
    const QList<db::Row> rows =
        db::rows(0, "SELECT Valid, ValidatedBy, Printed FROM PrintValidLog WHERE SampleID = ? AND Department = ?",
                 {typed + Offset, letter});
    // No log row gives an empty string, which the tests tell apart from a row that exists with
    // Valid 0.
    if (rows.isEmpty())
        return QString();
    // The user name is trimmed so that padding from the column does not spoil the comparison. A
    // sample validated by Tester and not printed reads 1|Tester|0.
    return QStringList{rows[0][0].toString(), rows[0][1].trimmed(), rows[0][2].toString()}.join('|');
}

// Gives computer|user from the Options row that serves as a screen's lock, or an empty string when
// no such row exists, which is how the tests see a freed lock.
QString lockHolder(const QString& key)
{
    const QList<db::Row> rows = db::rows(0, "SELECT Contents, UserName FROM Options WHERE Description = ?", {key});
    return rows.isEmpty() ? QString() : rows[0][0].trimmed() + "|" + rows[0][1].trimmed();
}

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// no test may count on rows or screens left by another.
class TestFaecesBatch : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        useOffset();
        qvtest::logOnTester();
        addLists();
    }
    // A failed QCOMPARE or QVERIFY returns from the test at once, so a screen can still be open
    // here with entries unsaved. The Yes is queued before unload because the question is asked
    // during it, when the test can no longer answer.
    void cleanup()
    {
        if (Screen::isLoaded<frmBatchERA>()) {
            BoxHook::push(vbYes);
            Screen::instance<frmBatchERA>().unload();
        }
        if (Screen::isLoaded<frmBatchOccult>()) {
            BoxHook::push(vbYes);
            Screen::instance<frmBatchOccult>().unload();
        }
        if (Screen::isLoaded<frmBatchOva>()) {
            BoxHook::push(vbYes);
            Screen::instance<frmBatchOva>().unload();
        }
    }

    // An empty selection leaves each grid with its heading row only.
    void anEmptySelectionLeavesTheHeadingRowOnly()
    {
        auto& era = qvtest::openScreen<frmBatchERA>();
        // The array can have slots without a grid, hence the null check. The tests below use slots
        // 0, 2 and 3.
        for (FlexGrid* g : era.grdBatch)
            if (g)
                QCOMPARE(g->rows(), g->fixedRows());
        era.unload();
        auto& occult = qvtest::openScreen<frmBatchOccult>();
        QCOMPARE(occult.grdOccult->rows(), occult.grdOccult->fixedRows());
        occult.unload();
        auto& ova = qvtest::openScreen<frmBatchOva>();
        QCOMPARE(ova.grdOva->rows(), ova.grdOva->fixedRows());
    }

    void aLockHeldElsewhereClosesTheScreenAndStays()
    {
        // A second database connection plays the other workstation throughout these tests.
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        QVERIFY(takeBatchLock(second, "OPTBATCHENTRYERA", "WARDPC", "Someone"));
        // The screen has closed itself by the time openScreen returns, so the reference must not
        // be used; the checks go through Screen::isLoaded instead.
        auto& f = qvtest::openScreen<frmBatchERA>();
        Q_UNUSED(f);
        QCOMPARE(BoxHook::texts(), QStringList{"User - Someone - has the Batch Entry screen already opened.\n"
                                               "Only one user can open the batch entry screen at a time."});
        QVERIFY(!Screen::isLoaded<frmBatchERA>());
        // Closing must remove only a lock of the screen's own, so the other holder's row has to
        // survive.
        QCOMPARE(lockHolder("OPTBATCHENTRYERA"), QString("WARDPC|Someone"));
    }

    void closingByEitherWayFreesTheLock_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("the close box") << false;
    }
    void closingByEitherWayFreesTheLock()
    {
        QFETCH(bool, byExit);
        auto& f = qvtest::openScreen<frmBatchOva>();
        // No request was added, so the grid has no sample rows, yet the set-all still counts as a
        // first entry and takes the lock.
        f.cmdSetAll->click();
        QVERIFY(f.lockHeld());
        QCOMPARE(lockHolder("OPTBATCHENTRYOVA"), vbGetComputerName() + "|Tester");
        // Answers have to be queued before the click that raises the box, since the click does not
        // return until the box is answered.
        BoxHook::push(vbYes);
        if (byExit)
            f.cmdCancel->click();
        else
            f.close();
        QVERIFY(!Screen::isLoaded<frmBatchOva>());
        QCOMPARE(lockHolder("OPTBATCHENTRYOVA"), QString());
    }

    void aLockLeftByACrashHereIsTakenBack()
    {
        // Taking the lock directly, with no screen behind it, leaves the row a crash would leave:
        // same computer, same user. The first entry must then take it over without showing any
        // box.
        QVERIFY(takeBatchLock(qvtest::conn(), "OPTBATCHENTRYOCCULTBLOOD", vbGetComputerName(), "Tester"));
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.cmdSetAll->click();
        QVERIFY(f.lockHeld());
        QVERIFY(BoxHook::shown().isEmpty());
    }

    // Opening a screen and leaving it unchanged writes nothing, the lock row
    // and its audit copy included: the lock is taken by the first entry.
    void openingAndLeavingWritesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("rota, adeno, C. difficile and H. pylori") << "frmBatchERA";
        QTest::newRow("occult blood") << "frmBatchOccult";
        QTest::newRow("ova and parasites") << "frmBatchOva";
    }
    void openingAndLeavingWritesNothing()
    {
        QFETCH(QString, screen);
        // One request with a flag for each of the three screens gives whichever one is opened a
        // sample to list.
        addFaecalRequest(21, {"Rota", "OB0", "Cryptosporidium"});
        QStringList writes;
        // Recording starts after the request is inserted, so the test's own write is not counted.
        // Statements are sorted by their first word, whatever its case, and only the three writing
        // verbs are kept.
        db::recordStatements([&writes](const QString& sql, const QList<QVariant>&) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE"))
                writes << sql;
        });
        if (screen == QLatin1String("frmBatchERA"))
            qvtest::openScreen<frmBatchERA>().cmdCancel->click();
        else if (screen == QLatin1String("frmBatchOccult"))
            qvtest::openScreen<frmBatchOccult>().cmdCancel->click();
        else
            qvtest::openScreen<frmBatchOva>().cmdCancel->click();
        // The recorder holds a reference to the local list, so it must be removed before the
        // function ends. Doing it before the checks matters, because a failing check returns
        // early.
        db::recordStatements({});
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join(QLatin1Char('\n'))));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM OptionsAudit").toInt(), 0);
    }

    // Another workstation that took the lock after this one opened the screen
    // refuses this one's first entry, naming the holder; nothing changes.
    void anEntryWhileAnotherHoldsTheLockIsRefused()
    {
        addFaecalRequest(23, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        QVERIFY(takeBatchLock(second, "OPTBATCHENTRYERA", "WARDPC", "Someone"));
        // Opening took no lock, so the other workstation could get it. This click is the first
        // entry and the moment the lock is asked for; on refusal the cell must stay empty and Save
        // disabled.
        f.grdBatch[0]->clickCell(1, 1);
        QCOMPARE(BoxHook::texts(), QStringList{"User - Someone - has the Batch Entry screen already opened.\n"
                                               "Only one user can open the batch entry screen at a time."});
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 1), QString());
        QVERIFY(!f.cmdSave->isEnabled());
        QVERIFY(!f.lockHeld());
        // No answer is queued: the refused click left nothing unsaved, so Exit has nothing to ask.
        f.cmdCancel->click();
        QCOMPARE(lockHolder("OPTBATCHENTRYERA"), QString("WARDPC|Someone"));
    }

    void occultSetAllPaintsBlueOnGreenOnNumberedRowsOnly()
    {
        // With no samples listed, set-all must not add a row or write into the heading. The screen
        // is then unloaded and opened anew so that the request added in between is listed.
        auto& empty = qvtest::openScreen<frmBatchOccult>();
        empty.cmdSetAll->click();
        QCOMPARE(empty.grdOccult->rows(), empty.grdOccult->fixedRows());
        BoxHook::push(vbYes);
        empty.unload();
        addFaecalRequest(7, {"OB0", "OB1", "OB2"});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        // cmdSet[1] fills only the OB1 column, grid column 2. Although OB0 and OB2 are requested
        // too, they stay empty, which the check on OB0 after the save relies on.
        f.cmdSet[1]->click();
        QCOMPARE(f.grdOccult->textMatrix(1, 2), QString("Negative"));
        QCOMPARE(f.grdOccult->cellForeColor(1, 2), QColor(0, 0, 255));
        QCOMPARE(f.grdOccult->cellBackColor(1, 2), QColor(0, 255, 0));
        // The spreadsheet keeps the result's colours.
        QDir folder(qvtest::tempDir() + "/occult");
        // The folder is emptied first so that exactly one workbook can be expected, whatever an
        // earlier run left there.
        folder.removeRecursively();
        QDir().mkpath(folder.path());
        setExportFolder(folder.path());
        f.cmdXL->click();
        const QStringList files = folder.entryList({"*.xlsx"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(folder.filePath(files.first()));
        // Looks up the cell by its text, and uses the cell found as the key to its fill and font
        // colour. This works because only one cell was set to Negative.
        const QString negative = sheet.text.key("Negative");
        QVERIFY(!negative.isEmpty());
        QCOMPARE(sheet.fill.value(negative), QString("#00ff00"));
        QCOMPARE(sheet.fontColour.value(negative), QString("#0000ff"));
        f.cmdSave->click();
        QCOMPARE(faeces(7, "OB1"), QString("Negative|16711680|65280"));
        QCOMPARE(faeces(7, "OB0"), QString());
        // No Valid tick was set, so the result is stored without a validation row for section F.
        QCOMPARE(sectionLog(7, "F"), QString());
    }

    void resultsCycleThroughTheColumnsList()
    {
        addFaecalRequest(8, {"Rota", "Adeno"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // The cell starts empty and the list runs Negative, Positive, so two left clicks end on
        // Positive. The right click on the Adeno cell must leave it empty. Column 3 is the Valid
        // tick.
        f.grdBatch[0]->clickCell(1, 1);
        f.grdBatch[0]->clickCell(1, 1);
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 1), QString("Positive"));
        f.grdBatch[0]->clickCell(1, 2, Qt::RightButton);
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 2), QString());
        f.grdBatch[0]->clickCell(1, 3);
        f.cmdSave->click();
        // The list entry 255|16777215 is background then foreground, so the stored form is
        // Positive|16777215|255: white text on red.
        QCOMPARE(faeces(8, "Rota"), QString("Positive|16777215|255"));
        QCOMPARE(faeces(8, "UserName"), QString("Tester"));
        QCOMPARE(sectionLog(8, "A"), QString("1|Tester|0"));
    }

    // Two codes of a column's list share a text in different colours: the
    // clicks go on past the second of them to the value after it.
    void clicksGoOnPastASharedText()
    {
        // Inserted directly rather than through addListRow, because this row needs a Code of its
        // own beside a Text that is already in the list.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("Rota")}, {QStringLiteral("Code"), QStringLiteral("NEGW")},
                    {QStringLiteral("Text"), QStringLiteral("Negative")}, {QStringLiteral("Default"), QStringLiteral("65535|1")},
                    {QStringLiteral("ListOrder"), 3}, {QStringLiteral("InUse"), 1}});
        addListRow("Rota", "Weak", 4, "65280|0");
        addFaecalRequest(9, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        QStringList seen;
        for (int click = 0; click < 4; ++click) {
            f.grdBatch[0]->clickCell(1, 1);
            seen << f.grdBatch[0]->textMatrix(1, 1);
        }
        // The list is Negative, Positive, Negative, Weak. Finding the current place by text alone
        // would match the first Negative on the third click, so the fourth would give Positive
        // again and Weak could never be reached.
        QCOMPARE(seen.join(','), QString("Negative,Positive,Negative,Weak"));
        f.cmdSave->click();
        QCOMPARE(faeces(9, "Rota"), QString("Weak|0|65280"));
    }

    void eraExportsEachGridToItsOwnWorkbook()
    {
        QDir folder(qvtest::tempDir() + "/era");
        folder.removeRecursively();
        QDir().mkpath(folder.path());
        setExportFolder(folder.path());
        addFaecalRequest(9, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        f.cmdXL->click();
        // Only the Rota grid has a sample; the grids with just a heading row still get their
        // workbooks, which makes three.
        QCOMPARE(QDir(exportFolder()).entryList({"*.xlsx"}, QDir::Files).size(), 3);
    }

    void aSampleValidatedElsewhereAfterTheFillKeepsItsResults()
    {
        addFaecalRequest(10, {"Cryptosporidium"});
        auto& f = qvtest::openScreen<frmBatchOva>();
        // The set-all and the tick together give the sample both a result and a validation waiting
        // to be saved, so the save has two things it must hold back.
        f.cmdSetAll->click();
        f.grdOva->clickCell(1, 2); // ticked
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        // Both rows arrive after the grid was filled, so the screen can learn of them only by
        // looking again when it saves.
        db::exec(second, "INSERT INTO Faeces (SampleID, Cryptosporidium) VALUES (?, ?)", {10 + Offset, "Seen|0|0"});
        db::exec(second, "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy, Printed) VALUES (?, 'O', 1, 'Other', 1)",
                 {10 + Offset});
        f.cmdSave->click();
        QCOMPARE(faeces(10, "Cryptosporidium"), QString("Seen|0|0"));
        QCOMPARE(sectionLog(10, "O"), QString("1|Other|1"));
        // Kept, and said: the user's entry was not stored.
        QCOMPARE(BoxHook::last().text, QString("Validated or stored at another workstation meanwhile, so not changed here: 10"));
    }

    void aQuestionRowWritesNeitherResultsNorValidation()
    {
        // The list is named CDiffToxinAB while the request flag is ToxinAB; both are needed for
        // the cell to be listed and to cycle.
        addListRow("CDiffToxinAB", "?", 1, "16777215|0");
        addFaecalRequest(11, {"ToxinAB"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // The list holds only the question mark, so a single click selects it. The second click,
        // in column 2, asks for validation, which must be held back along with the result.
        f.grdBatch[2]->clickCell(1, 1);
        QCOMPARE(f.grdBatch[2]->textMatrix(1, 1), QString("?"));
        f.grdBatch[2]->clickCell(1, 2);
        f.cmdSave->click();
        QCOMPARE(count("Faeces") + count("PrintValidLog"), qint64(0));
    }

    void anEmptiedCellStoresNothingAndTheSampleIsUnresultedAgain()
    {
        addFaecalRequest(12, {"Rota"});
        db::exec(0, "INSERT INTO Faeces (SampleID, Rota) VALUES (?, 'Negative|0|16777215')", {12 + Offset});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // The sample has a stored result and no validation, so it is found under this selection
        // and not among the unresulted ones.
        f.optNotValid->click();
        // The cell starts at the stored Negative, the first of two list entries, so one click
        // gives Positive and the next passes the end of the list to empty.
        f.grdBatch[0]->clickCell(1, 1); // Positive
        f.grdBatch[0]->clickCell(1, 1); // the empty entry
        f.cmdSave->click();
        QCOMPARE(faeces(12, "Rota"), QString());
        QCOMPARE(sectionLog(12, "A"), QString());
        f.optUnResulted->click();
        // Column 0 shows the number as typed, without Offset. The sample is back in the list
        // because an emptied result counts as none.
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 0), QString("12"));
    }

    void anOccultQuestionCellIsNotWrittenButTheOthersAre()
    {
        // Order 3 puts the question mark after Negative and Positive, so three clicks from an
        // empty cell reach it.
        addListRow("OccultBlood", "?", 3, "16777215|0");
        addFaecalRequest(14, {"OB0", "OB1"});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.cmdSet[0]->click();
        for (int k = 0; k < 3; ++k)
            f.grdOccult->clickCell(1, 2); // Negative, Positive, ?
        QCOMPARE(f.grdOccult->textMatrix(1, 2), QString("?"));
        // Columns 1 to 3 hold OB0 to OB2 and column 4 the Valid tick. The question mark holds back
        // its own cell only: OB0 is stored and the row is still validated.
        f.grdOccult->clickCell(1, 4);
        f.cmdSave->click();
        QCOMPARE(faeces(14, "OB0"), QString("Negative|16711680|65280"));
        QCOMPARE(faeces(14, "OB1"), QString());
        QCOMPARE(sectionLog(14, "F"), QString("1|Tester|0"));
    }

    void aFailedSaveWritesNothingAndKeepsTheGrids()
    {
        addFaecalRequest(15, {"Rota"});
        addFaecalRequest(16, {"HPylori"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // Two grids are filled but only the H. pylori row is ticked, so sample 15 needs no
        // validation row and sample 16 does.
        f.cmdSet[0]->click();
        f.cmdSet[3]->click();
        f.grdBatch[3]->clickCell(1, 2);
        {
            // Inserts into PrintValidLog fail until this block ends. The results of both samples
            // must be undone with it, so the save has to be all or nothing across the grids, not
            // one grid at a time.
            RefuseWrites refuse("PrintValidLog", "INSERT");
            f.cmdSave->click();
        }
        QCOMPARE(count("Faeces") + count("PrintValidLog"), qint64(0));
        QCOMPARE(BoxHook::shown().size(), 1);
        QVERIFY(f.cmdSave->isEnabled());
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 1), QString("Negative"));
        // The refusal is over, so the same entries must now go through without being typed again.
        f.cmdSave->click();
        // The set-all here stores 0 for both colours, unlike a click through the list, which
        // stores the colours of the entry.
        QCOMPARE(faeces(15, "Rota"), QString("Negative|0|0"));
        QCOMPARE(sectionLog(16, "Y"), QString("1|Tester|0"));
    }

    void occultExitAsksWhileSaveIsEnabled()
    {
        addFaecalRequest(17, {"OB2"});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.cmdSetAll->click();
        // No must leave the screen open and its lock in place; cleanup later answers Yes to close
        // it.
        BoxHook::push(vbNo);
        f.cmdCancel->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(Screen::isLoaded<frmBatchOccult>());
        QVERIFY(f.lockHeld());
    }

    // Entries not saved are asked about on every road that would drop them;
    // No keeps them, the selection they were made in and the lock.
    void unsavedEntriesAreAskedAbout_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Search") << 1;
        QTest::newRow("another selection") << 2;
    }
    void unsavedEntriesAreAskedAbout()
    {
        QFETCH(int, road);
        addFaecalRequest(19, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        f.grdBatch[0]->clickCell(1, 1);
        const QString entered = f.grdBatch[0]->textMatrix(1, 1);
        QVERIFY(!entered.isEmpty());
        BoxHook::push(vbNo);
        if (road == 0)
            f.cmdCancel->click();
        else if (road == 1)
            f.bsearch->click();
        else
            f.optNotValid->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(Screen::isLoaded<frmBatchERA>());
        QCOMPARE(f.grdBatch[0]->textMatrix(1, 1), entered);
        // Clicking the other radio button has already checked it by the time the question is
        // asked, so after No the screen must put the old selection back to match the rows still
        // listed.
        QVERIFY(f.optUnResulted->isChecked());
        QVERIFY(f.cmdSave->isEnabled());
    }

    // A cell clicked back to what was listed is no entry: no road asks.
    void entriesTakenBackAreNotAskedAbout_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Search") << 1;
        QTest::newRow("another selection") << 2;
    }
    void entriesTakenBackAreNotAskedAbout()
    {
        QFETCH(int, road);
        addFaecalRequest(19, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // Column 3 is the Valid tick; the second click takes off what the first set, so the grid
        // is again as it was listed.
        f.grdBatch[0]->clickCell(1, 3);
        f.grdBatch[0]->clickCell(1, 3);
        // Cleared here so that the text check below covers only boxes raised by the road taken.
        BoxHook::reset();
        if (road == 0)
            f.cmdCancel->click();
        else if (road == 1)
            f.bsearch->click();
        else
            f.optNotValid->click();
        QCOMPARE(BoxHook::texts(), QStringList{});
        // Exit closes the screen and the other two roads leave it open. The reference may be used
        // afterwards only where the screen is still loaded, hence the test on road 2 alone.
        QCOMPARE(Screen::isLoaded<frmBatchERA>(), road != 0);
        if (road == 2)
            QVERIFY(f.optNotValid->isChecked());
    }

    // A Valid tick on a row without a result validates nothing.
    void aRowWithoutAResultIsNotValidated()
    {
        addFaecalRequest(18, {"Rota"});
        addFaecalRequest(20, {"Rota"});
        auto& f = qvtest::openScreen<frmBatchERA>();
        // Row 1 is sample 18, ticked without a result; row 2 is sample 20, given a result and then
        // ticked. Saving both at once shows that the empty row is passed over without stopping the
        // other.
        f.grdBatch[0]->clickCell(1, 3);
        f.grdBatch[0]->clickCell(2, 1);
        f.grdBatch[0]->clickCell(2, 3);
        f.cmdSave->click();
        QCOMPARE(sectionLog(18, "A"), QString());
        QCOMPARE(sectionLog(20, "A"), QString("1|Tester|0"));
    }

    // A save writes only the cells typed, each over the value listed: what
    // another workstation stored meanwhile in another cell stays, the same
    // cell changed there refuses the save with the typing kept (the cells
    // nobody touched then show the stored values, and a second Save writes
    // knowingly), and a sample validated there keeps its results.
    void aSaveWritesOnlyTypedCellsOverWhatWasListed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run on sample 20 by another workstation
        QTest::addColumn<QString>("ob0");       // stored after Save
        QTest::addColumn<QString>("ob1");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("shownOb1");  // on the grid after Save
        QTest::addColumn<QString>("ob0Again");  // stored after a second Save
        // The list's Negative in stored order, foreground before background.
        const QString negative = "Negative|16711680|65280";
        QTest::newRow("typed cell written, untouched row not")
            << QString() << negative << QString() << QString() << QString() << negative;
        QTest::newRow("another cell changed elsewhere kept")
            << "UPDATE Faeces SET OB1 = 'Weak|0|0' WHERE SampleID = ?" << negative << "Weak|0|0" << QString()
            << QString() << negative;
        // The only row that needs a second Save. After the first, OB1 shows the Weak stored
        // elsewhere, while OB0 keeps the typed Negative, which the second Save then writes over
        // Weak.
        QTest::newRow("the same cell changed elsewhere refused, typing kept")
            << "UPDATE Faeces SET OB0 = 'Weak|0|0', OB1 = 'Weak|0|0' WHERE SampleID = ?" << "Weak|0|0" << "Weak|0|0"
            << "The faeces results of sample 20 were changed at another workstation after you opened it (OB0). "
               "Nothing was saved; your entries are still on the screen."
            << "Weak" << negative;
        // Validation alone is enough to leave the sample out, even though its stored OB0 still
        // equals the value listed.
        QTest::newRow("row validated elsewhere")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy, Printed) VALUES (?, 'F', 1, 'Other', 0)"
            << "Positive|255|0" << QString()
            << "Validated or stored at another workstation meanwhile, so not changed here: 20" << QString()
            << "Positive|255|0";
    }
    void aSaveWritesOnlyTypedCellsOverWhatWasListed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, ob0);
        QFETCH(QString, ob1);
        QFETCH(QString, said);
        QFETCH(QString, shownOb1);
        QFETCH(QString, ob0Again);
        // Sample 20 is the one typed into and changed elsewhere. Sample 21 is never touched: its
        // UserName must stay Before, which would change if the save rewrote rows without entries.
        for (const qint64 typed : {20, 21}) {
            addFaecalRequest(typed, {"OB0", "OB1"});
            db::exec(0, "INSERT INTO Faeces (SampleID, OB0, UserName) VALUES (?, 'Positive|255|0', 'Before')",
                     {typed + Offset});
        }
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.optNotValid->click();
        QCOMPARE(f.grdOccult->textMatrix(1, 0), QString("20"));
        // The list is Negative, Positive, and the cell starts at the stored Positive, so the first
        // click passes the end to empty and the second starts again at Negative.
        f.grdOccult->clickCell(1, 1); // Positive to the empty entry
        f.grdOccult->clickCell(1, 1); // and round to Negative
        QCOMPARE(f.grdOccult->textMatrix(1, 1), QString("Negative"));
        if (!elsewhere.isEmpty()) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {20 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(faeces(20, "OB0"), ob0);
        QCOMPARE(faeces(20, "OB1"), ob1);
        QCOMPARE(faeces(21, "UserName").trimmed(), QString("Before"));
        // An empty expected text means that no box was shown at all.
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, said);
        // True only when the first Save was refused: OB0 is then Weak|0|0 and not yet the typed
        // Negative. In the other rows both expected values are equal, so the block is skipped and
        // shownOb1 is not compared.
        if (faeces(20, "OB0") != ob0Again) {
            QCOMPARE(f.grdOccult->textMatrix(1, 1), QString("Negative"));
            QCOMPARE(f.grdOccult->textMatrix(1, 2), shownOb1);
            f.cmdSave->click();
        }
        QCOMPARE(faeces(20, "OB0"), ob0Again);
        QCOMPARE(faeces(21, "OB0"), QString("Positive|255|0"));
    }

    // Samples listed without a Faeces row, one of them stored meanwhile at
    // another workstation: a row holding only other sections' results is
    // written over as it stands; one holding a result of the section refuses
    // the save naming that sample and that result, and a second Save writes
    // the typing beside it.
    void aRowStoredSinceItWasListedAbsent_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run on sample 25
        QTest::addColumn<QString>("said");
        // Written as column=value, so one field can name a different column for each row; the test
        // splits it at the equals sign.
        QTest::addColumn<QString>("other"); // the column stored elsewhere, and its value after the saves
        QTest::newRow("another section's result stored there: written, kept")
            << "INSERT INTO Faeces (SampleID, pc0157) VALUES (?, 'P')" << QString() << "pc0157=P";
        QTest::newRow("a result of the section stored there: refused naming it")
            << "INSERT INTO Faeces (SampleID, OB1) VALUES (?, 'Weak|0|0')"
            << "The faeces results of sample 25 were changed at another workstation after you opened it (OB1). "
               "Nothing was saved; your entries are still on the screen."
            << "OB1=Weak|0|0";
    }
    void aRowStoredSinceItWasListedAbsent()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, said);
        QFETCH(QString, other);
        addFaecalRequest(24, {"OB0"});
        addFaecalRequest(25, {"OB0"});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        // The heading row and the two samples.
        QCOMPARE(f.grdOccult->rows(), 3);
        f.cmdSet[0]->click();
        {
            // The block ends the second connection's life before Save is clicked.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {25 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, said);
        if (!said.isEmpty()) {
            // Sample 24 was not changed by anyone else, yet it must not be stored either: a
            // conflict on one sample refuses the whole save.
            QCOMPARE(faeces(24, "OB0") + faeces(25, "OB0"), QString());
            f.cmdSave->click();
        }
        // Neither the refusal nor the row that appeared since listing may be logged as an error.
        QCOMPARE(count("ErrorLog"), qint64(0));
        QCOMPARE(faeces(24, "OB0"), QString("Negative|16711680|65280"));
        QCOMPARE(faeces(25, "OB0"), QString("Negative|16711680|65280"));
        const QString column = other.section('=', 0, 0);
        QCOMPARE(column + "=" + faeces(25, column), other);
    }

    // A Valid tick validates the results listed: a result of the section
    // changed at another workstation since refuses the save in the sentence,
    // nothing validated and the stored result kept; a column of another
    // section changed there does not.
    void aTickValidatesOnlyTheResultsListed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run on sample 22 by another workstation
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("log");       // section F after Save
        QTest::newRow("nothing changed: validated") << QString() << QString() << "1|Tester|0";
        QTest::newRow("another result of the section changed: refused")
            << "UPDATE Faeces SET OB1 = 'Weak|0|0' WHERE SampleID = ?"
            << "The faeces results of sample 22 were changed at another workstation after you opened it (OB1). "
               "Nothing was saved; your entries are still on the screen."
            << QString();
        QTest::newRow("the result ticked changed: refused")
            << "UPDATE Faeces SET OB0 = 'Negative|0|0' WHERE SampleID = ?"
            << "The faeces results of sample 22 were changed at another workstation after you opened it (OB0). "
               "Nothing was saved; your entries are still on the screen."
            << QString();
        // Rota belongs to section A, so a change to it says nothing about the occult blood results
        // being validated under F.
        QTest::newRow("another section's result changed: validated")
            << "UPDATE Faeces SET Rota = 'Pos|0|0' WHERE SampleID = ?" << QString() << "1|Tester|0";
    }
    void aTickValidatesOnlyTheResultsListed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, said);
        QFETCH(QString, log);
        addFaecalRequest(22, {"OB0", "OB1"});
        db::exec(0, "INSERT INTO Faeces (SampleID, OB0) VALUES (?, 'Positive|255|0')", {22 + Offset});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.optNotValid->click();
        QCOMPARE(f.grdOccult->textMatrix(1, 0), QString("22"));
        // Only the tick is set and no result is typed, so comparing typed cells alone would miss a
        // change. The save has to compare every listed result of the section.
        f.grdOccult->clickCell(1, 4);
        if (!elsewhere.isEmpty()) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {22 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, said);
        QCOMPARE(sectionLog(22, "F"), log);
        // OB0 and OB1 joined read Positive|255|0 before the change elsewhere. After a refusal they
        // must differ, for example Positive|255|0Weak|0|0, which shows that the other
        // workstation's value was not overwritten with the listed one.
        if (!said.isEmpty())
            QVERIFY(faeces(22, "OB0") + faeces(22, "OB1") != QString("Positive|255|0"));
    }

    void validatingAnUnvalidatedResultTakesItOffTheList()
    {
        addFaecalRequest(13, {"OB0"});
        db::exec(0, "INSERT INTO Faeces (SampleID, OB0) VALUES (?, 'Positive|255|0')", {13 + Offset});
        auto& f = qvtest::openScreen<frmBatchOccult>();
        f.optNotValid->click();
        QCOMPARE(f.grdOccult->textMatrix(1, 1), QString("Positive"));
        f.grdOccult->clickCell(1, 4);
        f.cmdSave->click();
        QCOMPARE(sectionLog(13, "F"), QString("1|Tester|0"));
        // The save fills the grid again under the same selection, leaving only the heading row.
        QCOMPARE(f.grdOccult->rows(), 1); // validated: no longer listed
    }
};

} // namespace tst_faecesbatch

using tst_faecesbatch::TestFaecesBatch;
// The macro gets the class by its bare name, which the using declaration makes visible outside the
// namespace. The moc include has to follow the class definition, because a Q_OBJECT class defined
// in a .cpp file has its generated code compiled in that same file.
QV_TEST(TestFaecesBatch)
#include "tst_faecesbatch.moc"
