// The stored printed reports of a sample: gathering pages into printings,
// the list, pages, notes, the move to immunology and the re-print.
#include "HistoryFixture.h"
#include "support/PdfText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "history/StoredReports.h"
#include "history/screens/frmRFT.h"
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include "LoggedErrors.h"
#include <QTest>
#include <QTextEdit>

using namespace historytest;
using namespace qv::history;
using qv::frmRFT;

namespace tst_frmrft {

// A fixed day keeps the times, and the "02/03/26" shown in the list, the same on every run.
const QDate kDay(2026, 3, 2);

QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(kDay, QTime(h, m, s, ms));
}

// Page numbers are stored from 0, although the screen counts pages from 1. Notes is left out of
// the insert and so stays NULL, which notesOfAPrinting counts on.
void addPage(qint64 sample, const QString& dept, const QDateTime& when, int page, const QString& text,
             const QString& status = QStringLiteral("OK"))
{
    db::exec(0,
             "INSERT INTO Reports (SampleID, Dept, PrintTime, PageNumber, Report, Status, Initiator, Printer) "
             "VALUES (?, ?, ?, ?, ?, ?, 'Tester', 'Lab1')",
             {sample, dept, when, page, text, status});
}

// The sample and department are set in the callback so that the screen has them when it gathers
// and lists the printings on opening.
frmRFT& open(qint64 sample, const QString& dept)
{
    return openScreen<frmRFT>([&](frmRFT& f) {
        f.SampleID = sample;
        f.Dept = dept;
    });
}

// A printing is a group of pages with the same sample, department, status and print time. The
// tests write pages straight into Reports, open the screen or call gatherPrintings, and compare
// the list, the page shown and the stored rows.
class TestFrmRFT : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Re-prints are written as PDF files, and the folder is set to a temporary one so that
        // reprintWritesThePage can count them there.
        qv::LinePrinter::setPdfFolder(qvtest::tempDir());
    }
    void cleanup()
    {
        // An error that the screen logged fails the test here, even when its own checks passed.
        const QString errors = historytest::loggedErrors();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        if (qv::Screen::isLoaded<frmRFT>()) {
            // Unloading asks about changed notes, so a No is queued only when that question will
            // come. An answer queued without a question would be left over for a later box.
            if (qv::Screen::instance<frmRFT>().leaveGuard().changed())
                qv::BoxHook::push(qv::vbNo); // notes typed and not updated go
            qv::Screen::instance<frmRFT>().unload();
        }
    }

    void pagesGatherIntoPrintings()
    {
        addPage(1, "B", at(10, 0, 0), 0, "P0");
        addPage(1, "B", at(10, 0, 3), 0, "P3");
        addPage(1, "B", at(10, 0, 6), 0, "P6");
        // Taken from the newest page at 11 seconds, the pages at 6 and 3 are 5 and 8 seconds older
        // and join it. The page at 0 is 11 seconds older and starts a printing of its own.
        addPage(1, "B", at(10, 0, 11), 0, "P11");
        gatherPrintings(1, "B");
        const QList<Printing> list = printingsOf(1);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].printTime, at(10, 0, 11));
        QCOMPARE(list[1].printTime, at(10, 0, 0));
        // Gathering rewrites the stored times: the three joined pages now carry the time of the
        // newest one.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE PrintTime = ?", {at(10, 0, 11)}).toInt(), 3);
        QCOMPARE(pagesPerReport(1, list[0]), 3);
        QCOMPARE(pagesPerReport(1, list[1]), 1);
    }

    void statusAndDepartmentKeepPrintingsApart()
    {
        // These two pages are 5 seconds apart and would join by time alone; their different status
        // keeps them as two printings.
        addPage(2, "B", at(9, 0, 5), 0, "B new", "OK");
        addPage(2, "B", at(9, 0, 0), 0, "B old", "Faxed");
        addPage(3, "B", at(11, 0, 3), 0, "B page");
        addPage(3, "H", at(11, 0, 0), 0, "H page");
        gatherPrintings(2, "B");
        QCOMPARE(printingsOf(2).size(), 2);
        // The haematology page is 3 seconds older than the biochemistry one. Gathering for "B"
        // must neither join it nor change its stored time.
        gatherPrintings(3, "B");
        const QList<Printing> three = printingsOf(3);
        QCOMPARE(three.size(), 2);
        QCOMPARE(three[1].dept, QStringLiteral("H"));
        QCOMPARE(three[1].printTime, at(11, 0, 0));
        QCOMPARE(pagesPerReport(3, three[0]), 1);
        QCOMPARE(pagesPerReport(3, three[1]), 1);
    }

    // Pages as "status@second/page" of one sample's biochemistry at 10:00,
    // stored in the order given; the printings listed after gathering as
    // "status@second:pages".
    void pagesGatherUnderTheNewestPrintingOfTheirStatus_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("printings");
        QTest::newRow("a fax between two printed pages breaks no chain")
            << QStringList{"OK@11/0", "Faxed@9/0", "OK@6/1"} << QStringList{"OK@11:2", "Faxed@9:1"};
        // Each older page joins the newest one of its own status: Faxed 17 goes to Faxed 20, and
        // OK 15 to OK 20. The next row stores the pages in another order and must give the same
        // list, so the result does not depend on reading order.
        QTest::newRow("two statuses in one second, either read first")
            << QStringList{"OK@20/0", "Faxed@20/0", "Faxed@17/1", "OK@15/1"}
            << QStringList{"Faxed@20:2", "OK@20:2"};
        QTest::newRow("the same two statuses stored the other way round")
            << QStringList{"Faxed@20/0", "OK@20/0", "OK@15/1", "Faxed@17/1"}
            << QStringList{"Faxed@20:2", "OK@20:2"};
        // The distance is measured from the newest page, not from the neighbour. Second 6 is 5
        // away from 11 and joins, but second 1 is 10 away from 11 and stays apart although it is
        // only 5 from second 6.
        QTest::newRow("ten seconds after the newest page starts a printing")
            << QStringList{"OK@11/0", "OK@6/1", "OK@1/0"} << QStringList{"OK@11:2", "OK@1:1"};
    }
    void pagesGatherUnderTheNewestPrintingOfTheirStatus()
    {
        QFETCH(QStringList, pages);
        QFETCH(QStringList, printings);
        for (const QString& page : pages) {
            // "OK@11/0" is taken apart into status OK, second 11 and page number 0. The whole text
            // also serves as the page's content.
            const QString status = page.section('@', 0, 0);
            const int second = page.section('@', 1).section('/', 0, 0).toInt();
            const int number = page.section('/', 1).toInt();
            addPage(20, "B", at(10, 0, second), number, page, status);
        }
        // gatherPrintings is not called here, because opening the screen does the gathering.
        auto& f = open(20, "B");
        QStringList listed;
        for (const Printing& p : printingsOf(20))
            listed << QStringLiteral("%1@%2:%3").arg(p.status).arg(p.printTime.time().second()).arg(pagesPerReport(20, p));
        QCOMPARE(listed, printings);
        // The first printing listed is the one shown.
        QCOMPARE(f.grdPTimes->textMatrix(1, 3), printings.first().section('@', 0, 0));
        QCOMPARE(f.lblTotalPages->text(), printings.first().section(':', 1));
    }

    void sameSecondDepartmentsEachShowTheirOwnPage()
    {
        addPage(4, "B", at(12, 0, 0), 0, "Biochemistry page");
        addPage(4, "H", at(12, 0, 0), 0, "Haematology page");
        // Both departments printed in the same second, so the time alone cannot tell the two rows
        // apart and each must find its own single page. The rows may come in either order, so the
        // expected text is chosen by the department of the printing shown.
        auto& f = open(4, "B");
        QCOMPARE(f.grdPTimes->rows(), 3);
        for (int row : {1, 2}) {
            f.grdPTimes->clickCell(row, 0);
            QCOMPARE(f.lblTotalPages->text(), QStringLiteral("1"));
            const QString dept = f.currentPrinting()->dept;
            QCOMPARE(f.rtb->toPlainText(),
                     dept == QLatin1String("B") ? QStringLiteral("Biochemistry page") : QStringLiteral("Haematology page"));
            QCOMPARE(f.grdPTimes->cellBackColor(row, 0), QColor(255, 255, 0));
            // With rows 1 and 2, 3 - row is the other one. It must not be yellow, whether it has
            // no colour set or a different one.
            QVERIFY(!f.grdPTimes->cellBackColor(3 - row, 0).isValid() ||
                    f.grdPTimes->cellBackColor(3 - row, 0) != QColor(255, 255, 0));
        }
    }

    void pageStoredWithMillisecondsIsFound()
    {
        // The list shows whole seconds, but the stored time has 250 milliseconds. Looking the
        // pages up by the displayed time would find none, so the full time must be kept.
        addPage(5, "B", at(13, 0, 7, 250), 0, "first page");
        addPage(5, "B", at(13, 0, 7, 250), 1, "second page");
        auto& f = open(5, "B");
        QCOMPARE(f.grdPTimes->textMatrix(1, 0), QStringLiteral("02/03/26 13:00:07"));
        QCOMPARE(f.lblTotalPages->text(), QStringLiteral("2"));
        QCOMPARE(f.rtb->toPlainText(), QStringLiteral("first page"));
        // The page control counts from 1, so 2 shows the page stored with PageNumber 1.
        f.udPage->setValue(2);
        QCOMPARE(f.lblCurrentPage->text(), QStringLiteral("2"));
        QCOMPARE(f.rtb->toPlainText(), QStringLiteral("second page"));
    }

    void neverPrinted()
    {
        auto& f = open(6, "B");
        QVERIFY(f.fraPage->isHidden());
        QVERIFY(!f.lblInfo->isHidden());
        QCOMPARE(f.lblInfo->text(), QStringLiteral("Sample ID\n6\nNo Reports"));
    }

    void notesOfAPrinting()
    {
        addPage(7, "B", at(14, 0, 0), 0, "page one");
        addPage(7, "B", at(14, 0, 0), 1, "page two");
        addPage(7, "H", at(14, 0, 0), 0, "haem");
        auto& f = open(7, "B");
        f.grdPTimes->clickCell(1, 0);
        QVERIFY(!f.cmdUpdateNotes->isEnabled());
        f.txtNotes->setFocus();
        // A real keystroke is used to show that typing is what enables Update.
        QTest::keyClicks(f.txtNotes, QStringLiteral("x"));
        QVERIFY(f.cmdUpdateNotes->isEnabled());
        // The apostrophe would end a quoted SQL text early, so this also checks that the note is
        // stored as it was typed.
        f.txtNotes->setPlainText(QStringLiteral("Rang Dr O'Neill"));
        f.cmdUpdateNotes->click();
        // Either department may be on row 1, as both printed at 14:00:00. A note goes to each page
        // of its printing and to no other: two pages for biochemistry, one for haematology, with
        // the rest still NULL.
        const QString dept = f.currentPrinting()->dept;
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE Notes = ?", {QStringLiteral("Rang Dr O'Neill")}).toInt(),
                 dept == QLatin1String("B") ? 2 : 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE Notes IS NULL").toInt(),
                 dept == QLatin1String("B") ? 1 : 2);
    }

    // Notes typed and not updated are asked about before another printing or
    // page replaces them and on Exit; Yes updates the printing they were
    // typed on, whatever row was clicked; notes that no page took any more
    // are told, not shown as updated.
    void typedNotesAreAskedAboutBeforeTheyGo_data()
    {
        // The road is the way the notes are left. An answer of 0 means that no save question is
        // expected, and a rowAfter of -1 that the screen has closed.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QString>("notesBox");
        QTest::addColumn<int>("newestPagesWithNotes"); // of the 15:00 printing's two pages
        QTest::newRow("nothing typed, another printing: nothing asked") << "row" << "" << 0 << 2 << "" << 0;
        // Setting the text that was read from the database counts as no change, so the row changes
        // without a question.
        QTest::newRow("typed back as read: nothing asked") << "row" << "old" << 0 << 2 << "" << 0;
        QTest::newRow("typed, another printing, Cancel stays") << "row" << "Rang ward" << int(qv::vbCancel) << 1
                                                               << "Rang ward" << 0;
        QTest::newRow("typed, another printing, Yes updates the one typed on")
            << "row" << "Rang ward" << int(qv::vbYes) << 2 << "" << 2;
        QTest::newRow("typed, another page, No drops") << "page" << "Rang ward" << int(qv::vbNo) << 1 << "old" << 0;
        QTest::newRow("typed, Exit, Yes updates") << "Exit" << "Rang ward" << int(qv::vbYes) << -1 << "" << 2;
        QTest::newRow("typed, pages gone meanwhile, Update tells") << "gone" << "Rang ward" << 0 << 1 << "Rang ward"
                                                                   << 0;
        QTest::newRow("typed, notes changed elsewhere: told, then a second Update replaces them")
            << "elsewhere" << "Rang ward" << 0 << 1 << "Rang ward" << 2;
    }
    void typedNotesAreAskedAboutBeforeTheyGo()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, rowAfter);
        QFETCH(QString, notesBox);
        QFETCH(int, newestPagesWithNotes);
        // Row 1 is the 15:00 printing with two pages and the note "old"; row 2 is the 14:00
        // printing with one page and no note. A saved note must therefore reach two pages.
        addPage(13, "B", at(15, 0, 0), 0, "newest page one");
        addPage(13, "B", at(15, 0, 0), 1, "newest page two");
        addPage(13, "B", at(14, 0, 0), 0, "older page");
        db::exec(0, "UPDATE Reports SET Notes = 'old' WHERE PrintTime = ?", {at(15, 0, 0)});
        qv::BoxHook::setRecording(true);
        auto& f = open(13, "B");
        QCOMPARE(f.txtNotes->toPlainText(), QStringLiteral("old"));
        if (!typed.isEmpty())
            f.txtNotes->setPlainText(typed);
        // The boxes are counted from here, so that the checks below see just those caused by the
        // chosen road.
        const qsizetype before = qv::BoxHook::shown().size();
        // The question appears inside the click or page change that follows, so its answer has to
        // be waiting beforehand.
        if (answer)
            qv::BoxHook::push(answer);
        if (road == QLatin1String("row")) {
            f.grdPTimes->clickCell(2, 0);
        } else if (road == QLatin1String("page")) {
            f.udPage->setValue(2);
            QCOMPARE(f.lblCurrentPage->text(), answer == qv::vbCancel ? QStringLiteral("1") : QStringLiteral("2"));
        } else if (road == QLatin1String("Exit")) {
            f.cmdExit->click();
        } else if (road == QLatin1String("elsewhere")) {
            // The note is changed behind the screen's back. The first Update must notice this,
            // leave "By phone" on both pages and keep the typed text on screen.
            db::exec(0, "UPDATE Reports SET Notes = 'By phone' WHERE PrintTime = ?", {at(15, 0, 0)});
            qv::BoxHook::push(qv::vbOK);
            f.cmdUpdateNotes_Click();
            QCOMPARE(qv::BoxHook::last().text,
                     QStringLiteral("The report notes were changed at another workstation to \"By phone\". Yours are "
                                    "kept on screen; Update again to replace them."));
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE Notes = 'By phone'").toInt(), 2);
            // The user has now been told of the other note, so the second Update writes over it.
            // No further box may come: the count below allows one for this road.
            f.cmdUpdateNotes_Click();
        } else {
            // The pages vanish while the screen still lists them. Update then finds nothing to
            // write to and must say so, keeping the typed text in the box.
            db::exec(0, "DELETE FROM Reports WHERE PrintTime = ?", {at(15, 0, 0)});
            qv::BoxHook::push(qv::vbOK);
            f.cmdUpdateNotes_Click();
            QCOMPARE(qv::BoxHook::last().text,
                     QStringLiteral("The report notes were not updated: this printing is no longer stored."));
        }
        // One box is expected where a save question was answered or where Update reports a
        // problem, and none on the other roads.
        QCOMPARE(qv::BoxHook::shown().size() - before, qsizetype(answer || road == QLatin1String("gone") || road == QLatin1String("elsewhere") ? 1 : 0));
        if (answer)
            QCOMPARE(qv::BoxHook::shown()[before].text, QStringLiteral("The report notes have changed. Save?"));
        if (rowAfter < 0) {
            QVERIFY(f.isUnloaded());
        } else {
            QCOMPARE(f.grdPTimes->row(), rowAfter);
            QCOMPARE(f.txtNotes->toPlainText(), notesBox);
        }
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE Notes = 'Rang ward'").toInt(), newestPagesWithNotes);
    }

    void notesTypeNothingWithoutAPrinting()
    {
        // Sample 8 has no stored pages, so there is no printing a note could belong to. Keystrokes
        // are dropped and Update stays disabled.
        auto& f = open(8, "B");
        f.txtNotes->setFocus();
        QTest::keyClicks(f.txtNotes, QStringLiteral("abc"));
        QCOMPARE(f.txtNotes->toPlainText(), QString());
        QVERIFY(!f.cmdUpdateNotes->isEnabled());
    }

    void movingTheOnlyEndocrinologyPrinting()
    {
        // The option holds a comma-separated list of names; the space after the comma and the
        // small letter of "tester" must not matter.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('ReportMoveUsers', 'Someone, tester')");
        addPage(9, "E", at(15, 0, 0), 0, "endocrinology page");
        auto& f = open(9, "E");
        QVERIFY(!f.cmdMove->isHidden());
        // The first answer confirms the move and the second closes the message about its result.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f.cmdMove->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Report successfully moved"));
        QCOMPARE(db::scalar(0, "SELECT Dept FROM Reports WHERE SampleID = 9").toString(), QStringLiteral("I"));
        // Once its only printing has moved to "I", the grid keeps the heading and one blank row,
        // and the page text is cleared.
        QCOMPARE(f.grdPTimes->rows(), 2);
        QCOMPARE(f.grdPTimes->textMatrix(1, 0), QString());
        QCOMPARE(f.rtb->toPlainText(), QString());
        f.cmdMove->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No print time available. Report cannot be moved"));
    }

    void aMoveThatMovesNoPageSaysSoAndKeepsTheRow_data()
    {
        // Row 1 is the 16:00 biochemistry printing and row 2 the 15:00 endocrinology one. The
        // first case has pages that are not endocrinology, the second has lost them, and both must
        // end with the same message.
        QTest::addColumn<int>("row"); // newest first: biochemistry, then endocrinology
        QTest::addColumn<QString>("chosenDept");
        QTest::addColumn<bool>("pagesGone");
        QTest::newRow("a biochemistry printing has no endocrinology page") << 1 << "B" << false;
        QTest::newRow("the endocrinology pages went after the list was read") << 2 << "E" << true;
    }

    void aMoveThatMovesNoPageSaysSoAndKeepsTheRow()
    {
        QFETCH(int, row);
        QFETCH(QString, chosenDept);
        QFETCH(bool, pagesGone);
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('ReportMoveUsers', 'Tester')");
        addPage(12, "E", at(15, 0, 0), 0, "endocrinology page");
        addPage(12, "B", at(16, 0, 0), 0, "biochemistry page");
        auto& f = open(12, "E");
        QCOMPARE(f.grdPTimes->rows(), 3);
        f.grdPTimes->clickCell(row, 0);
        QCOMPARE(f.currentPrinting()->dept, chosenDept);
        // The pages are deleted after the screen has read its list, so the chosen row stands for a
        // printing that is no longer stored.
        if (pagesGone)
            db::exec(0, "DELETE FROM Reports WHERE Dept = 'E'");
        const QString shown = f.rtb->toPlainText();
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f.cmdMove->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No page of this printing could be moved."));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports WHERE Dept = 'I'").toInt(), 0);
        // Since nothing moved, the row, the chosen printing and the page on screen must all stay
        // as they were.
        QCOMPARE(f.grdPTimes->rows(), 3);
        QCOMPARE(f.currentPrinting()->dept, chosenDept);
        QCOMPARE(f.rtb->toPlainText(), shown);
    }

    void moveButtonShowsOnlyForListedUsersOnEndocrinology()
    {
        addPage(10, "B", at(16, 0, 0), 0, "page");
        {
            // The department the screen was opened for is "E", but no user is listed yet, so the
            // button is hidden.
            auto& f = open(10, "E");
            QVERIFY(f.cmdMove->isHidden()); // nobody listed
            f.unload();
        }
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('ReportMoveUsers', 'TESTER')");
        {
            // The user is now listed, but the screen is opened for biochemistry, so the button
            // stays hidden: both conditions are needed.
            auto& f = open(10, "B");
            QVERIFY(f.cmdMove->isHidden());
            f.unload();
        }
        // Names are compared whole and without regard to case: "tester" matches TESTER, while
        // "test" and an empty name do not.
        QVERIFY(mayMoveReports(QStringLiteral("tester")));
        QVERIFY(!mayMoveReports(QStringLiteral("test")));
        QVERIFY(!mayMoveReports(QString()));
    }

    void reprintWritesThePage()
    {
        addPage(11, "P", at(17, 0, 0), 0, "HISTOLOGY REPORT\nLine two");
        auto& f = open(11, "P");
        const int before = int(qv::LinePrinter::pdfFiles().size());
        // A re-print adds one PDF holding both lines of the stored page. The count of Reports at
        // the end stays 1, since a re-print is not stored as a new printing.
        f.cmdPrint->click();
        QCOMPARE(int(qv::LinePrinter::pdfFiles().size()), before + 1);
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("HISTOLOGY REPORT")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Line two")));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Reports").toInt(), 1);
    }
};

QV_TEST(TestFrmRFT)

} // namespace tst_frmrft

#include "tst_frmrft.moc"
