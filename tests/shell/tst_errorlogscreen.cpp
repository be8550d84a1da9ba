// The error log screen: listing, filters, sorting, deleting a selection and
// the export (read back from the file).
#include "db/Sql.h"
#include "frame/core/AppInfo.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/modExportExcel.h"
#include "shell/frmSystemErrorLog.h"
#include "support/RefuseWrites.h"
#include "support/XlsxRead.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using qv::frmSystemErrorLog;

namespace {

// One ErrorLog row as another workstation's logger left it.
void logged(const QString& module, const QString& procedure, int line, const QString& machine, const QDateTime& when)
{
    // The row is inserted directly because LogError() stamps its own time and machine, while these
    // tests need to choose both. The line number appears again in the description and serves as
    // the row's identity in the checks.
    db::insert(db::Cnxn(0), "ErrorLog",
               {{"ModuleName", module}, {"ProcedureName", procedure}, {"ErrorLineNumber", line},
                {"ErrorDescription", QString("Failed at " + QString::number(line))}, {"UserName", "Ann"},
                {"MachineName", machine}, {"AppName", "Quorvane"}, {"AppVersion", "1-0-0"},
                {"DateTime", when}});
}

QDateTime day(int d, int h = 10)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, 0));
}

namespace tst_errorlogscreen {
// Reads the displayed texts from top to bottom and skips the heading rows. A list without entries
// yields one text, since the grid then shows a single "No Entries" line.
QStringList column(const qv::FlexGrid* g, int c)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, c));
    return out;
}
} // namespace tst_errorlogscreen

// The blank first item, which stands for no filter, is part of the result.
QStringList comboItems(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out.append(c->itemText(i));
    return out;
}

} // namespace

// The tests build the form without showing it and call its handlers or click its buttons. That is
// why they ask isHidden(): isVisible() would be false for every child of a form that is not on
// screen, whatever the code had set.
class TestErrorLogScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The list of opened documents outlives a single test, and the export test expects exactly
        // one entry in it.
        qv::clearOpenedDocuments();
    }

    void listsTheLoggersRowsNewestFirst()
    {
        qv::LogError("frmOld", "cmdGo_Click", 12, "It's broken", "SELECT 1");
        // This update has no condition, so it must run before the second error is logged. Only
        // frmOld gets the old date, and basNew keeps the present time and has to come first.
        db::exec(0, "UPDATE ErrorLog SET DateTime = ?", {day(1)});
        qv::LogError("basNew", "Load", 7, "Later");

        frmSystemErrorLog f;
        const qv::FlexGrid* g = f.grdErrors;
        // One heading row and two entries; the older entry is therefore on grid row 2 in the
        // checks below.
        QCOMPARE(g->rows(), 3);
        QCOMPARE(tst_errorlogscreen::column(g, frmSystemErrorLog::colModule), (QStringList{"basNew", "frmOld"}));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colDateTime), QStringLiteral("01/03/2024 10:00:00"));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colProcedure), QStringLiteral("cmdGo_Click"));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colLine), QStringLiteral("12"));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colSql), QStringLiteral("SELECT 1"));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colDescription), QStringLiteral("It's broken"));
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colApp), qv::appName());
        // The identifier is kept in the grid in a column of width 0: the user does not see it, but
        // the code can still tell which stored row a line belongs to.
        QCOMPARE(g->textMatrix(2, frmSystemErrorLog::colGuid),
                 db::scalar(0, "SELECT Guid FROM ErrorLog WHERE ModuleName = ?", {"frmOld"}).toString());
        QCOMPARE(g->colWidth(frmSystemErrorLog::colGuid), 0);
        QCOMPARE(g->textMatrix(0, frmSystemErrorLog::colDescription), QStringLiteral("Error Description"));
        QVERIFY(f.cmdDelete->isHidden());
    }

    void nothingToListShowsNoEntries()
    {
        frmSystemErrorLog f;
        const qv::FlexGrid* g = f.grdErrors;
        // The grid does not go down to its heading alone. One placeholder line remains, with the
        // present time and an empty identifier.
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, frmSystemErrorLog::colProcedure), QStringLiteral("No Entries"));
        QCOMPARE(g->textMatrix(1, frmSystemErrorLog::colGuid), QString());
        // cellData() gives the date as a value instead of text. The margin of 60 seconds allows
        // for the time between filling the grid and this check.
        const QDateTime shown = g->cellData(1, frmSystemErrorLog::colDateTime).toDateTime();
        QVERIFY(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 60);
        // Deleting that line deletes nothing and does not fail.
        f.grdErrors->setRow(1);
        f.grdErrors->setCol(1);
        f.grdErrors->setColSel(3);
        // The handler is called directly because the button is hidden at this point and the
        // placeholder has no identifier to delete by. The check below looks for errors logged
        // under the form's own name.
        f.cmdDelete_Click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = ?", {"frmSystemErrorLog"}).toInt(), 0);
    }

    void oneFilterAtATime()
    {
        logged("frmB", "P1", 1, "WS1", day(1));
        logged("frmA", "P2", 2, "WS2", day(2));
        logged("frmA", "P1", 3, "WS1", day(3));
        logged("frmC", "P3", 4, "WS2", day(4));

        frmSystemErrorLog f;
        // Each box offers a blank item and then the distinct values in alphabetical order, so frmA
        // is item 1 although frmB was logged first.
        QCOMPARE(comboItems(f.cmbModule), (QStringList{"", "frmA", "frmB", "frmC"}));
        QCOMPARE(comboItems(f.cmbMachine), (QStringList{"", "WS1", "WS2"}));

        f.cmbModule->setCurrentIndex(1);
        // The test chooses the item in code and then calls the handler itself, as a user's choice
        // would. The handler is given the box because all the filters share it.
        f.cmbFilter_Click(f.cmbModule);
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colLine), (QStringList{"3", "2"}));

        f.cmbMachine->setCurrentIndex(2);
        f.cmbFilter_Click(f.cmbMachine);
        QCOMPARE(f.cmbModule->currentText(), QString());
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colLine), (QStringList{"4", "2"}));

        // A filter that matches nothing any more (rows deleted meanwhile).
        db::exec(0, "DELETE FROM ErrorLog WHERE ProcedureName = ?", {"P3"});
        // The box was filled before the rows were deleted, so it still offers P3. The query finds
        // nothing and the placeholder line appears instead of an error.
        f.cmbProcedure->setCurrentIndex(f.cmbProcedure->findText("P3"));
        f.cmbFilter_Click(f.cmbProcedure);
        QCOMPARE(f.cmbMachine->currentText(), QString());
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colProcedure), QStringList{"No Entries"});
    }

    void maxRecordsLimitsTheList()
    {
        for (int i = 1; i <= 60; ++i)
            logged("frmX", "P", i, "WS", day(1).addSecs(i));
        frmSystemErrorLog f;
        QCOMPARE(f.udMaxRecords->value(), 50);
        QCOMPARE(f.grdErrors->rows() - 1, 50);
        QCOMPARE(f.grdErrors->textMatrix(1, frmSystemErrorLog::colLine), QStringLiteral("60"));
        // Changing the number reads the list again at once, without a button.
        f.udMaxRecords->setValue(100);
        QCOMPARE(f.grdErrors->rows() - 1, 60);
    }

    void headingClickSorts()
    {
        logged("frmB", "P", 1, "WS", day(2));
        logged("frmA", "P", 2, "WS", day(3));
        logged("frmC", "P", 3, "WS", day(1));
        frmSystemErrorLog f;
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colLine), (QStringList{"2", "1", "3"}));

        // Row 0 is the heading, and releasing the mouse there sorts by that column. The list
        // starts with the newest first, so the first click on the date turns it round and the
        // second restores it.
        f.grdErrors_MouseUp(0, frmSystemErrorLog::colDateTime); // oldest first
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colLine), (QStringList{"3", "1", "2"}));
        f.grdErrors_MouseUp(0, frmSystemErrorLog::colDateTime);
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colLine), (QStringList{"2", "1", "3"}));
        f.grdErrors_MouseUp(0, frmSystemErrorLog::colModule); // the next click: descending
        QCOMPARE(tst_errorlogscreen::column(f.grdErrors, frmSystemErrorLog::colModule), (QStringList{"frmC", "frmB", "frmA"}));
        // Sorting leaves a single cell selected. A range kept from before would now cover other
        // entries, and Delete would be offered for them.
        QCOMPARE(f.grdErrors->row(), f.grdErrors->rowSel());
        QCOMPARE(f.grdErrors->col(), f.grdErrors->colSel());
        QVERIFY(f.cmdDelete->isHidden());
        // The hidden identifier travelled with its row.
        QCOMPARE(f.grdErrors->textMatrix(1, frmSystemErrorLog::colGuid),
                 db::scalar(0, "SELECT Guid FROM ErrorLog WHERE ModuleName = ?", {"frmC"}).toString());
    }

    // The same five rows are selected from either end, because a user can drag upwards as well,
    // which puts the end of the selection above its start.
    void deleteRemovesExactlyTheSelectedRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("downwards") << 3 << 7;
        QTest::newRow("upwards") << 7 << 3;
    }
    void deleteRemovesExactlyTheSelectedRows()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        for (int i = 1; i <= 10; ++i)
            logged("frmX", "P", i, "WS", day(1).addSecs(60 * i)); // line 10 is the newest, on grid row 1
        frmSystemErrorLog f;
        qv::FlexGrid* g = f.grdErrors;

        // One cell selected: no Delete.
        g->setRow(from);
        g->setCol(2);
        f.grdErrors_MouseUp(from, 2);
        QVERIFY(f.cmdDelete->isHidden());

        g->setRowSel(to);
        g->setColSel(3);
        f.grdErrors_MouseUp(to, 3);
        QVERIFY(!f.cmdDelete->isHidden());
        f.cmdDelete->click();

        // Delete acts at once, so the choice of rows has to be exact.
        QCOMPARE(qv::BoxHook::shown().size(), 0); // no question
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 5);
        QList<int> left;
        for (const db::Row& r : db::rows(0, "SELECT ErrorLineNumber FROM ErrorLog ORDER BY ErrorLineNumber"))
            left.append(r[0].toInt());
        QCOMPARE(left, (QList<int>{1, 2, 3, 9, 10}));
        QCOMPARE(tst_errorlogscreen::column(g, frmSystemErrorLog::colLine), (QStringList{"10", "9", "3", "2", "1"}));
        // The list is read again after the delete and the old range is gone, so the button has to
        // disappear with it.
        QVERIFY(f.cmdDelete->isHidden());
    }

    // A delete that fails deletes none of the rows and says so.
    void aDeleteThatFailsDeletesNone()
    {
        for (int i = 1; i <= 5; ++i)
            logged("frmX", "P", i, "WS", day(1).addSecs(60 * i));
        frmSystemErrorLog f;
        qv::FlexGrid* g = f.grdErrors;
        g->setRow(1);
        g->setCol(2);
        g->setRowSel(5);
        g->setColSel(3);
        f.grdErrors_MouseUp(5, 3);
        // Recording starts just before the click, so the texts compared below come from the delete
        // alone.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        {
            RefuseWrites refuse(QStringLiteral("ErrorLog"), QStringLiteral("DELETE"), QStringLiteral("old.ErrorLineNumber = 3"));
            f.cmdDelete->click();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{"\"Delete\" could not be done. Nothing was changed."});
        // The count is limited to frmX because the failed delete may itself add an entry to the
        // same table.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmX'").toInt(), 5);
    }

    // Delete removes the rows as the list showed them: an error that occurred
    // again after the list was shown counts occurrences nobody saw, so nothing
    // is deleted and the list is read again. A row deleted at another
    // workstation meanwhile is already what the user asked for: the others go.
    // The list holds lines 4 (the newest, as the logger stamped it), 3, 2, 1.
    void deleteTakesTheRowsAsShown_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("told");
        const QString again = QStringLiteral("The error in frmX Proc at line %1 occurred again after the list was "
                                             "shown. Nothing was deleted; the list now shows what is stored.");
        QTest::newRow("unchanged rows are deleted") << 1 << 2 << "" << 0 << QList<int>{1, 2} << "";
        QTest::newRow("an error occurred again: nothing deleted")
            << 2 << 2 << "logged again" << 3 << QList<int>{1, 2, 3, 4} << again.arg(3);
        // Only the counter changes here and the time stays the same, so comparing the time shown
        // with the time stored would miss the new occurrence.
        QTest::newRow("counted again elsewhere in the same second: nothing deleted")
            << 3 << 3 << "counted elsewhere" << 2 << QList<int>{1, 2, 3, 4} << again.arg(2);
        QTest::newRow("one of several occurred again: none deleted")
            << 4 << 1 << "logged again" << 2 << QList<int>{1, 2, 3, 4} << again.arg(2);
        QTest::newRow("an error outside the selection occurred again: the selection goes")
            << 2 << 3 << "logged again" << 4 << QList<int>{1, 4} << "";
        QTest::newRow("a row deleted elsewhere: the others go, nothing told")
            << 2 << 4 << "deleted elsewhere" << 2 << QList<int>{4} << "";
        QTest::newRow("deleted elsewhere and occurred again since: the new occurrence stays")
            << 1 << 2 << "deleted and logged again" << 4 << QList<int>{1, 2, 4} << "";
    }
    void deleteTakesTheRowsAsShown()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, meanwhile);
        QFETCH(int, line);
        QFETCH(QList<int>, left);
        QFETCH(QString, told);
        // LogError() is used instead of a plain insert because it counts a repeat of the same
        // module, procedure and line on the existing row, even when description and SQL differ.
        // The expected lists therefore hold each line once.
        for (int i = 1; i <= 4; ++i)
            qv::LogError("frmX", "Proc", i, QStringLiteral("Failed at %1").arg(i), "SELECT 1");
        for (int i = 1; i <= 3; ++i)
            db::exec(0, "UPDATE ErrorLog SET DateTime = ? WHERE ErrorLineNumber = ?",
                     {QDateTime(QDate(2024, 3, 1), QTime(10, i, 0, 125 * i)), i});
        frmSystemErrorLog f;
        qv::FlexGrid* g = f.grdErrors;
        QCOMPARE(tst_errorlogscreen::column(g, frmSystemErrorLog::colLine), (QStringList{"4", "3", "2", "1"}));

        // A second connection plays the other workstation. It acts after the form has read its
        // list and before the click, which is the gap this test is about.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "logged again") {
            qv::LogError("frmX", "Proc", line, "Failed again", "SELECT 2");
        } else if (meanwhile == "counted elsewhere") {
            db::exec(other, "UPDATE ErrorLog SET EventCounter = EventCounter + 1 WHERE ErrorLineNumber = ?", {line});
        } else if (meanwhile == "deleted elsewhere") {
            db::exec(other, "DELETE FROM ErrorLog WHERE ErrorLineNumber = ?", {line});
        } else if (meanwhile == "deleted and logged again") {
            db::exec(other, "DELETE FROM ErrorLog WHERE ErrorLineNumber = ?", {line});
            qv::LogError("frmX", "Proc", line, "Failed again", "SELECT 2");
        }

        g->setRow(from);
        g->setCol(2);
        g->setRowSel(to);
        g->setColSel(3);
        f.grdErrors_MouseUp(to, 3);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.cmdDelete->click();

        QList<int> stored;
        for (const db::Row& r : db::rows(0, "SELECT ErrorLineNumber FROM ErrorLog ORDER BY ErrorLineNumber"))
            stored.append(r[0].toInt());
        QCOMPARE(stored, left);
        // An empty text in the data means that no box at all may appear, not a box without text.
        QCOMPARE(qv::BoxHook::texts(), told.isEmpty() ? QStringList{} : QStringList{told});
        // The list shows what is stored, the count of a repeat among it.
        QStringList listed;
        for (auto it = left.crbegin(); it != left.crend(); ++it)
            listed.append(QString::number(*it));
        QStringList shown = tst_errorlogscreen::column(g, frmSystemErrorLog::colLine);
        // Both lists are sorted because a repeat gets a new time and may move in the grid; what
        // counts here is which lines are listed. Sorting them as text works since the numbers have
        // one digit.
        shown.sort();
        listed.sort();
        QCOMPARE(shown, listed);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = ?", {"frmSystemErrorLog"}).toInt(), 0);
    }

    void exportWritesTheGrid()
    {
        // The folder must exist until the end of the test, because the workbook is read back from
        // it further down; QTemporaryDir removes it when it goes out of scope.
        QTemporaryDir dir;
        qv::setExportFolder(dir.path());
        logged("frmA", "cmdSave_Click", 5, "WS1", day(2));
        logged("frmB", "Load", 6, "WS2", day(1));
        frmSystemErrorLog f;
        f.cmdExcel->click();
        // The export folder is a global setting, so it is reset before the first check. A failing
        // check leaves the function and would otherwise pass the temporary folder on to later
        // tests.
        qv::setExportFolder({});

        QCOMPARE(qv::openedDocuments().size(), 1);
        const xlsxtest::Sheet s = xlsxtest::readSheet(qv::openedDocuments().first());
        // A title would take merged cells at the top; without one the headings are in row 1 and
        // the entries start in row 2.
        QVERIFY(s.merged.isEmpty()); // no title
        QCOMPARE(s.text["B1"], QStringLiteral("Date/Time"));
        QCOMPARE(s.text["C1"], QStringLiteral("Module Name"));
        QVERIFY(s.bold["C1"]);
        // The entries keep the order of the grid, so frmA of 2 March comes before frmB of 1 March,
        // and the date is exported as the text the grid shows.
        QCOMPARE(s.text["B2"], QStringLiteral("02/03/2024 10:00:00"));
        QCOMPARE(s.text["C2"], QStringLiteral("frmA"));
        QCOMPARE(s.text["D2"], QStringLiteral("cmdSave_Click"));
        QCOMPARE(s.text["E2"], QStringLiteral("5"));
        QCOMPARE(s.text["I2"], QStringLiteral("WS1"));
        QCOMPARE(s.text["C3"], QStringLiteral("frmB"));
        // Two entries fill rows 2 and 3, so anything in row 4 would be a line too many.
        QVERIFY(!s.text.contains("C4"));
        // The notice about the export must be gone once the file is written.
        QVERIFY(f.lblExcelInfo->isHidden());
    }
};

QV_TEST(TestErrorLogScreen)
#include "tst_errorlogscreen.moc"
