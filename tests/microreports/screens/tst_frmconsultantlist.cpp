// The consultant release list and the laboratory's consultant list, driven
// as the consultant and the laboratory use them.
#include "../ConsultantFixture.h"
#include "db/Connection.h"
#include "frame/core/Clock.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "microreports/screens/frmConsultantListView.h"
#include "support/TestSupport.h"
#include <QApplication>
#include "microreports/screens/frmLabConsultantList.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <tuple>

using namespace consultanttest;
using qv::frmConsultantListView;
using qv::frmLabConsultantList;

namespace {
namespace tst_frmconsultantlist {

// The lists are filled as the screen opens, so a case stores its rows before calling this. Rows
// changed afterwards play another workstation: the screen goes on showing what it read until
// something makes it read again.
frmConsultantListView& openView()
{
    return qvtest::openScreen<frmConsultantListView>();
}

frmLabConsultantList& openLab()
{
    return qvtest::openScreen<frmLabConsultantList>();
}

void closeAll()
{
    if (qv::Screen::isLoaded<frmConsultantListView>()) {
        // A case that left a comment typed gives it up.
        qv::Screen::instance<frmConsultantListView>().leaveGuard().drop();
        // The typed comment has to be dropped before this, or closing could bring up the question
        // about saving it in the middle of the cleanup.
        qv::Screen::instance<frmConsultantListView>().unload();
    }
    if (qv::Screen::isLoaded<frmLabConsultantList>())
        qv::Screen::instance<frmLabConsultantList>().unload();
}

// Starts at row 1 because row 0 holds the headings. A list without samples keeps one blank row, so
// cases expect a single empty string for it and not an empty list.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// The pages carry different report numbers, such as A77, B77 and C77, and print times of 9:10,
// 9:11 and 9:12, yet the screen is expected to show them as one report of three pages.
void threePages(int typed, int site = 0)
{
    page(typed, "A" + QString::number(typed), 1, QStringLiteral("page one of %1").arg(typed), 10, site);
    page(typed, "B" + QString::number(typed), 2, QStringLiteral("page two of %1").arg(typed), 11, site);
    page(typed, "C" + QString::number(typed), 3, QStringLiteral("page three of %1").arg(typed), 12, site);
}

} // namespace tst_frmconsultantlist
} // namespace

using namespace tst_frmconsultantlist;

// Drives the two screens through their own widgets and checks both what they show and what the
// tables hold afterwards. Box answers are pushed before the press that raises the question, and
// the clock is set by hand where a wait for new pages is involved. In ConsultantList, Status 0 is
// with the consultant, 1 authorised, 2 returned to the laboratory and 3 released by it; Ack is the
// laboratory's mark and ConAck the consultant's.
class TestFrmConsultantList : public QObject {
    Q_OBJECT
private slots:
    // Logs on as a member of Microbiologists, who may authorise; the case about a user who may not
    // logs on again under another group.
    void init() { resetAs(); }
    // Qt Test runs this after a failed case too, so an open screen or a clock under manual control
    // is not handed on to the next case.
    void cleanup()
    {
        closeAll();
        qv::Clock::setManual(false);
    }

    // Sites 1 and 2 have no hospital name here, which hides their tabs altogether. The next case
    // shows the other state, a named site whose connection is closed: visible but disabled.
    void aOneSiteLaboratorySeesOneTab()
    {
        held(77);
        frmConsultantListView& f = openView();
        QCOMPARE(f.SSTab1->tabText(0), QStringLiteral("Pellbrook"));
        QVERIFY(f.SSTab1->isTabEnabled(0));
        QVERIFY(f.SSTab1->isTabVisible(0));
        for (int site : {1, 2})
            QVERIFY(!f.SSTab1->isTabVisible(site));
        QCOMPARE(column(f.tabs[0].ready, 0), QStringList{"77"});
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Consultant List "));
    }

    void aConfiguredSiteThatCannotBeReachedSaysSo()
    {
        qv::HospName[2] = "Farview";
        // Closed before the screen opens, because the tab's caption and state are checked straight
        // after opening.
        db::Cnxn(2).close();
        frmConsultantListView& f = openView();
        QVERIFY(f.SSTab1->isTabVisible(2));
        QCOMPARE(f.SSTab1->tabText(2), QStringLiteral("Connection Failed"));
        QVERIFY(!f.SSTab1->isTabEnabled(2));
        QVERIFY(!f.SSTab1->isTabVisible(1));
        qv::HospName[2].clear();
    }

    // After a heading click the highlight stays on the sample whose report is
    // on show, and every action takes that sample, not the one now standing
    // where it stood.
    // Run Date and Sample Date read day first; a heading click sorts them
    // as dates, not as text.
    void datesSortAsDates_data()
    {
        // The heading is the grid column to click, 1 for Run Date and 2 for Sample Date. The first
        // click sorts descending and the second ascending.
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("numbers"); // top to bottom
        // By date, 2 March, 1 February and 3 January give 72, 73, 71. Sorted as text with the day
        // first, 03/01 would lead and the order would be 71, 72, 73, so the two ways cannot be
        // mistaken for each other.
        QTest::newRow("Run Date: latest first") << 1 << 1 << QStringList{"72", "73", "71"};
        QTest::newRow("Run Date: earliest first on the second click") << 1 << 2 << QStringList{"71", "73", "72"};
        QTest::newRow("Sample Date: latest first, one without a date last") << 2 << 1 << QStringList{"73", "71", "72"};
        // Sample 72 has no sample date and stays at the bottom in both directions, so the
        // ascending order is not simply the descending one reversed.
        QTest::newRow("Sample Date: earliest first, one without a date last") << 2 << 2 << QStringList{"71", "73", "72"};
    }
    void datesSortAsDates()
    {
        QFETCH(int, heading);
        QFETCH(int, clicks);
        QFETCH(QStringList, numbers);
        qv::Clock::setManual(true);
        // Run dates 3 Jan, 2 Mar, 1 Feb (days falling as the months rise);
        // sample dates 3 Jan, none, 2 Mar.
        const QList<std::tuple<int, QDateTime, QVariant>> samples{
            {71, QDateTime(QDate(2026, 1, 3), QTime(0, 0)), QDateTime(QDate(2026, 1, 3), QTime(9, 0))},
            {72, QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QVariant()},
            {73, QDateTime(QDate(2026, 2, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(9, 0))},
        };
        int minute = 0;
        for (const auto& [typed, run, sampled] : samples) {
            // Each sample is sent one minute after the one before. The row gets fixed run and
            // sample dates from held, so the update after it has to put in the dates under test.
            held(typed, 0, 0, 1, minute++);
            db::exec(0, "UPDATE Demographics SET RunDate = ?, SampleDate = ? WHERE SampleID = ?", {run, sampled, stored(typed)});
        }
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        for (int i = 0; i < clicks; ++i)
            t.ready->clickCell(0, heading);
        QCOMPARE(column(t.ready, 0), numbers);
    }

    void everyActionTakesTheShownSampleAfterASort_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<QString>("action");
        const char* headings[] = {"SampleID", "Run Date", "Sample Date"};
        // Three headings with four actions each give twelve rows, named after the button and the
        // column.
        for (int h = 0; h < 3; ++h)
            for (const char* a : {"Authorise Report", "Revert to Lab", "Acknowledge", "Save"})
                QTest::newRow(qPrintable(QStringLiteral("%1 after sorting by %2").arg(a, headings[h]))) << h << QString(a);
    }
    void everyActionTakesTheShownSampleAfterASort()
    {
        QFETCH(int, heading);
        QFETCH(QString, action);
        qv::Clock::setManual(true);
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        // Sample 77 keeps the 2 March dates from held, so with 3 March, and with the higher
        // number, 78 comes first in a descending sort by any of the three headings.
        db::exec(0, "UPDATE Demographics SET RunDate = ?, SampleDate = ? WHERE SampleID = ?",
                 {QDateTime(QDate(2026, 3, 3), QTime(0, 0)), QDateTime(QDate(2026, 3, 3), QTime(9, 0)), stored(78)});
        page(77, "A77", 1, "report of 77");
        page(78, "A78", 1, "report of 78");
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        // Before the sort 77 is in row 1 and on show. The click moves it to row 2, and current
        // row, highlight and report have to go with it.
        QCOMPARE(t.report->toPlainText(), QStringLiteral("report of 77"));
        t.ready->clickCell(0, heading);
        QCOMPARE(column(t.ready, 0), (QStringList{"78", "77"}));
        QCOMPARE(t.ready->row(), 2);
        QCOMPARE(t.ready->cellBackColor(2, 1), QColor(255, 255, 0));
        // An invalid colour means that none was set on the cell, so the highlight has left row 1,
        // where 78 now stands.
        QVERIFY(!t.ready->cellBackColor(1, 1).isValid());
        QCOMPARE(t.report->toPlainText(), QStringLiteral("report of 77"));

        t.comment->setPlainText("Seen by the consultant");
        QPushButton* button = action == "Authorise Report" ? t.authorise
                              : action == "Revert to Lab"  ? t.revert
                              : action == "Acknowledge"    ? t.acknowledge
                                                           : t.save;
        // Ties the button to the name in the data row; without it, a wrong name would quietly fall
        // through to Save.
        QCOMPARE(button->text(), action);
        // An action other than Save reads the lists again: the comment typed
        // is asked about first, and No gives it up.
        if (action != "Save")
            qv::BoxHook::push(qv::vbNo);
        button->click();
        if (action != "Save")
            QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The consultant's comment has changed. Save?"));
        const auto statusOf = [](int typed) {
            return count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(typed)});
        };
        const auto conAckOf = [](int typed) {
            return count(0, "SELECT ConAck FROM ConsultantList WHERE SampleID = ?", {stored(typed)});
        };
        // Authorising gives status 1 and reverting 2; Acknowledge and Save leave 0, and the next
        // checks look for their own effect in ConAck and in the stored comment.
        QCOMPARE(statusOf(77), action == "Authorise Report" ? 1 : action == "Revert to Lab" ? 2 : 0);
        QCOMPARE(conAckOf(77), action == "Acknowledge" ? 1 : 0);
        QCOMPARE(qv::ConsultantComment(stored(77), 0),
                 action == "Save" ? QStringLiteral("Seen by the consultant") : QString());
        // Sample 78 now stands where 77 stood when it was chosen. An action that went by row
        // position would show here as a changed status, mark or comment, a print request or a lost
        // page.
        QCOMPARE(statusOf(78), 0);
        QCOMPARE(conAckOf(78), 0);
        QVERIFY(qv::ConsultantComment(stored(78), 0).isEmpty());
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", {stored(78)}), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM UnauthorisedReports WHERE Sampleid = ?", {stored(78)}), 1);
    }

    // A comment typed and not saved is asked about at every road off its
    // sample: Cancel stays with the typing and takes no road, No gives it up
    // and takes the road; opened and left untyped, nothing is asked.
    void aTypedCommentIsAskedAboutOnEveryRoad_data()
    {
        // An answer of 0 means that no box is expected and none is prepared. Four roads with three
        // situations each give twelve rows.
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<long>("answer");
        for (const char* road : {"another row", "Refresh", "Authorise Report", "Escape"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, nothing typed").arg(road))) << road << false << 0L;
            QTest::newRow(qPrintable(QStringLiteral("%1, Cancel stays").arg(road))) << road << true << long(qv::vbCancel);
            QTest::newRow(qPrintable(QStringLiteral("%1, No gives the comment up").arg(road))) << road << true << long(qv::vbNo);
        }
    }
    void aTypedCommentIsAskedAboutOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(bool, typed);
        QFETCH(long, answer);
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        page(77, "A77", 1, "report of 77");
        frmConsultantListView& f = openView();
        // Escape may close and destroy the screen, so the later check asks this pointer before it
        // touches the screen again.
        QPointer<frmConsultantListView> alive(&f);
        auto& t = f.tabs[0];
        if (typed)
            t.comment->setPlainText("Discuss with the ward");
        if (answer)
            qv::BoxHook::push(answer);
        if (road == "another row")
            t.ready->clickCell(2, 1);
        else if (road == "Refresh")
            t.refresh->click();
        else if (road == "Authorise Report")
            t.authorise->click();
        else
            QTest::keyClick(t.comment, Qt::Key_Escape);
        // Lets events queued by the press run before the result is looked at.
        QApplication::processEvents();
        const bool stayed = answer == qv::vbCancel;
        QCOMPARE(qv::BoxHook::shown().size(), typed ? 1 : 0);
        if (typed)
            QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The consultant's comment has changed. Save?"));
        // The status becomes 1 when the road is Authorise Report and the user did not cancel,
        // which includes the row where nothing was typed.
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}),
                 road == "Authorise Report" && !stayed ? 1 : 0);
        // For Escape the screen itself is the evidence: gone or hidden unless Cancel was chosen.
        // The order of the test matters, since isVisible may be called only while the pointer is
        // still set.
        if (road == "Escape")
            QCOMPARE(!alive || !alive->isVisible(), !stayed);
        else
            QCOMPARE(t.comment->toPlainText(), stayed ? QStringLiteral("Discuss with the ward") : QString());
        // Holds for every row: Cancel keeps the text on screen only, No discards it, and with
        // nothing typed there is nothing to store.
        QVERIFY(qv::ConsultantComment(stored(77), 0).isEmpty());
    }

    // A comment stored at another workstation after this one showed the
    // sample is not written over: Save says so in one sentence and keeps the
    // typing; a second Save writes knowingly.
    void aCommentStoredElsewhereMeanwhileIsNotWrittenOver()
    {
        // With the clock held, the wait begun by the second Save cannot run on before it is
        // checked.
        qv::Clock::setManual(true);
        held(77);
        page(77, "A77", 1, "report of 77");
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        t.comment->setPlainText("Mine");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Written through a second connection after the screen has shown the sample without a
        // comment, so the stored text no longer matches what the screen read.
        db::exec(other, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'MicroConsultant', 'Theirs')",
                 {stored(77)});
        qv::BoxHook::push(qv::vbOK);
        t.save->click();
        QVERIFY2(qv::BoxHook::last().text.startsWith(
                     "The consultant's comment of sample 77 was changed at another workstation after you opened it"),
                 qPrintable(qv::BoxHook::last().text));
        QCOMPARE(qv::ConsultantComment(stored(77), 0), QStringLiteral("Theirs"));
        // The refused Save must stop before it queues a print request or starts to wait, not only
        // before it writes the comment.
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(t.comment->toPlainText(), QStringLiteral("Mine"));
        QVERIFY(!f.waiting());
        t.save->click();
        QCOMPARE(qv::ConsultantComment(stored(77), 0), QStringLiteral("Mine"));
        QVERIFY(f.waiting());
    }

    // Moving by key has to do all that a click does: change the report, the highlight and the
    // number in shown. Authorising afterwards proves it, since 78 gets status 1 and 77 keeps 0.
    void theArrowKeysShowTheReportTheActionsTake()
    {
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        page(78, "A78", 1, "report of 78");
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        t.ready->setFocus();
        QTest::keyClick(t.ready, Qt::Key_Down);
        QCOMPARE(t.report->toPlainText(), QStringLiteral("report of 78"));
        QCOMPARE(t.shown, stored(78));
        QCOMPARE(t.ready->cellBackColor(2, 1), QColor(255, 255, 0));
        QVERIFY(!t.ready->cellBackColor(1, 1).isValid());
        t.authorise->click();
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(78)}), 1);
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}), 0);
    }

    void openingShowsTheFirstSamplesReport()
    {
        // Three statuses decide the list: 77 with 0 and 78 with a null status are both shown as
        // with the consultant, while 79 with 1 is already authorised and left out.
        held(77, 0, 0, 1, 0);
        held(78, -1, 0, 1, 5);
        held(79, 1);
        threePages(77);
        page(78, "A78", 1, "older", 0);
        frmConsultantListView& f = openView();
        const auto& t = f.tabs[0];
        QCOMPARE(column(t.ready, 0), (QStringList{"77", "78"}));
        // Column 8 is green here, where 77 has pages. In the case that clicks a row, 77 has none
        // and the same cell is red.
        QCOMPARE(t.ready->cellBackColor(1, 8), QColor(0, 255, 0));
        QCOMPARE(t.ready->cellBackColor(1, 1), QColor(255, 255, 0));
        QCOMPARE(t.pages->text(), QStringLiteral("Page 1 of 3"));
        QCOMPARE(t.report->toPlainText(), QStringLiteral("page one of 77"));
        // The number kept in shown is the stored one, the typed number plus the offset, not the
        // text in the grid.
        QCOMPARE(t.shown, stored(77));
    }

    void pagingStaysWithinTheReport_data()
    {
        // The numbers are places in the tab's move buttons: 0 is next, 1 last, 2 previous and 3
        // first.
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QString>("counter");
        QTest::newRow("< on the first page changes nothing") << QList<int>{2} << "Page 1 of 3";
        QTest::newRow("> moves on") << QList<int>{0} << "Page 2 of 3";
        QTest::newRow(">> goes to the last page") << QList<int>{1} << "Page 3 of 3";
        // Two presses, last and then next: the second has nowhere to go and must leave the counter
        // at 3 of 3.
        QTest::newRow("> on the last page stays") << QList<int>{1, 0} << "Page 3 of 3";
        QTest::newRow("<< back to the first") << QList<int>{1, 3} << "Page 1 of 3";
        QTest::newRow("< from the last page") << QList<int>{1, 2} << "Page 2 of 3";
    }
    void pagingStaysWithinTheReport()
    {
        QFETCH(QList<int>, presses);
        QFETCH(QString, counter);
        held(77);
        threePages(77);
        frmConsultantListView& f = openView();
        for (int i : presses)
            f.tabs[0].move[size_t(i)]->click();
        QCOMPARE(f.tabs[0].pages->text(), counter);
        const QStringList words{"one", "two", "three"};
        // The page number is the sixth character of the counter, so "Page 3 of 3" gives 3 and,
        // less one, picks "three". The text is checked as well because a counter could move
        // without its page.
        QCOMPARE(f.tabs[0].report->toPlainText(), "page " + words[counter.mid(5, 1).toInt() - 1] + " of 77");
    }

    void eachTabPagesItsOwnReport()
    {
        // The second database has to exist before rows are written to site 1 and before the screen
        // opens a tab for it.
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        qv::HospName[1] = "Dranmore";
        held(77);
        threePages(77);
        held(88, 0, 1);
        threePages(88, 1);
        frmConsultantListView& f = openView();
        QCOMPARE(f.SSTab1->tabText(1), QStringLiteral("Dranmore"));
        QCOMPARE(f.tabs[1].report->toPlainText(), QStringLiteral("page one of 88"));
        // Works in tab 1 first and then pages tab 0 to its end. If the two shared a page position
        // or a current sample, tab 1 would no longer be at page one of 88.
        f.tabs[1].ready->clickCell(1, 1);
        f.tabs[0].move[1]->click();
        QCOMPARE(f.tabs[0].report->toPlainText(), QStringLiteral("page three of 77"));
        QCOMPARE(f.tabs[1].report->toPlainText(), QStringLiteral("page one of 88"));
        QCOMPARE(f.tabs[1].pages->text(), QStringLiteral("Page 1 of 3"));
    }

    void clickingARowShowsItsReportAndComment()
    {
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        page(78, "A78", 1, "report of 78");
        // The consultant's comments are Observations rows of the discipline MicroConsultant, the
        // same ones ConsultantComment reads back.
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'MicroConsultant', 'See me')",
                 {stored(78)});
        db::exec(0, "UPDATE ConsultantList SET ConAck = 1 WHERE SampleID = ?", {stored(78)});
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        QVERIFY(t.report->toPlainText().isEmpty());
        QCOMPARE(t.ready->cellBackColor(1, 8), QColor(255, 0, 0));
        // Acknowledge follows the sample on show: enabled for 77, whose ConAck is 0, and disabled
        // once the click brings up 78, whose ConAck was set to 1.
        QVERIFY(t.acknowledge->isEnabled());
        t.ready->clickCell(2, 1);
        QCOMPARE(t.report->toPlainText(), QStringLiteral("report of 78"));
        QCOMPARE(t.comment->toPlainText(), QStringLiteral("See me"));
        QCOMPARE(t.ready->cellBackColor(2, 1), QColor(255, 255, 0));
        QVERIFY(!t.ready->cellBackColor(1, 1).isValid());
        QVERIFY(!t.acknowledge->isEnabled());
        // A heading click sorts, descending first; the report stays.
        t.ready->clickCell(0, 0);
        QCOMPARE(column(t.ready, 0), (QStringList{"78", "77"}));
        t.ready->clickCell(0, 0);
        QCOMPARE(column(t.ready, 0), (QStringList{"77", "78"}));
        QCOMPARE(t.report->toPlainText(), QStringLiteral("report of 78"));
    }

    void authorisingTakesTheSampleOffTheList()
    {
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        frmConsultantListView& f = openView();
        f.tabs[0].authorise->click();
        QCOMPARE(column(f.tabs[0].ready, 0), QStringList{"78"});
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}), 1);
        // Authorising does two things, the new status and one PrintSaveFinal request for the
        // printing program, and both are checked.
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending WHERE PrintAction = 'PrintSaveFinal'"), 1);
    }

    void aUserWhoMayNotAuthoriseIsTold()
    {
        // Replaces the log-on made by init before the screen is opened. The refusal must leave the
        // status at 0 and queue nothing.
        qvtest::logOnTester("Users");
        held(77);
        frmConsultantListView& f = openView();
        f.tabs[0].authorise->click();
        QCOMPARE(qv::BoxHook::last().text, qv::NotAllowedToAuthorise);
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
    }

    void aSampleAuthorisedElsewhereIsNotAuthorisedAgain()
    {
        held(77);
        frmConsultantListView& f = openView();
        // Changed after opening, so the grid still offers 77 although it has gone back to the
        // laboratory. Authorise has to look at the stored status and must not turn the 2 into 1.
        db::exec(0, "UPDATE ConsultantList SET Status = 2 WHERE SampleID = ?", {stored(77)});
        f.tabs[0].authorise->click();
        QCOMPARE(qv::BoxHook::last().text, qv::NoLongerWithConsultant);
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}), 2);
        QCOMPARE(column(f.tabs[0].ready, 0), QStringList{""});
        // Nothing is on show any more, so Save has nothing to act on.
        f.tabs[0].save->click();
        QVERIFY(!f.waiting());
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
    }

    void revertAndAcknowledgeRefillTheLists()
    {
        held(77, 0, 0, 1, 0);
        held(78, 0, 0, 1, 5);
        frmConsultantListView& f = openView();
        // Acknowledging refills the lists but leaves 77 on them and on show, which is why the
        // revert that follows acts on 77 and not on 78.
        f.tabs[0].acknowledge->click();
        QVERIFY(qv::ConsultantAcknowledged(stored(77), 0));
        f.tabs[0].revert->click();
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(77)}), 2);
        QCOMPARE(column(f.tabs[0].ready, 0), QStringList{"78"});
        // Sets the laboratory's own mark directly. The reverted sample then turns up in the ack
        // list, and only after Refresh.
        db::exec(0, "UPDATE ConsultantList SET Ack = 1 WHERE SampleID = ?", {stored(77)});
        f.tabs[0].refresh->click();
        QCOMPARE(column(f.tabs[0].ack, 0), QStringList{"77"});
    }

    // The case plays the printing program. Save stores the comment, queues a SaveTemp request,
    // clears the report and locks the tabs; the screen then waits until a new page for the sample
    // is in the table.
    void savingWaitsForTheNewPages()
    {
        qv::Clock::setManual(true);
        held(77);
        threePages(77);
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        t.comment->setPlainText("Repeat the culture");
        t.save->click();
        QVERIFY(f.waiting());
        QVERIFY(!f.frmeRefreshing->isHidden());
        QVERIFY(!f.SSTab1->isEnabled());
        QVERIFY(t.report->toPlainText().isEmpty());
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending WHERE PrintAction = 'SaveTemp'"), 1);
        QCOMPARE(qv::ConsultantComment(stored(77), 0), QStringLiteral("Repeat the culture"));
        // Two seconds without a page must not end the wait. The page is added next, and one more
        // second is enough for the screen to find it.
        qv::Clock::advance(2000);
        QVERIFY(f.waiting());
        page(77, "D77", 1, "page with the comment", 30);
        qv::Clock::advance(1000);
        QVERIFY(!f.waiting());
        QVERIFY(f.frmeRefreshing->isHidden());
        QVERIFY(f.SSTab1->isEnabled());
        QCOMPARE(t.report->toPlainText(), QStringLiteral("page with the comment"));
        // One page, not four: the three pages shown before the Save no longer belong to the
        // report.
        QCOMPARE(t.pages->text(), QStringLiteral("Page 1 of 1"));
    }

    void cancelAndClosingEndTheWait()
    {
        qv::Clock::setManual(true);
        held(77);
        frmConsultantListView& f = openView();
        // With no comment typed and none stored, Save asks nothing and goes straight to waiting.
        f.tabs[0].save->click();
        QVERIFY(f.waiting());
        f.btnCancel->click();
        QVERIFY(!f.waiting());
        QVERIFY(f.SSTab1->isEnabled());
        f.tabs[0].save->click();
        QVERIFY(f.waiting());
        // Closing may destroy the screen, so a destroyed one and one that has stopped waiting are
        // both accepted.
        QPointer<frmConsultantListView> p = &f;
        f.bCancel->click();
        QVERIFY(!p || !p->waiting());
        // Moves the clock on after the closing, so a timer still running for the screen would fire
        // here, within the case.
        qv::Clock::advance(5000);
    }

    void aCommentForAReportThatLeftTheConsultantIsRefused()
    {
        qv::Clock::setManual(true);
        held(77);
        page(77, "A77", 1, "page");
        frmConsultantListView& f = openView();
        // The status changes between opening and saving. Save has to notice it before it does
        // anything, so no comment is stored, nothing is queued and the page already rendered
        // stays.
        db::exec(0, "UPDATE ConsultantList SET Status = 1 WHERE SampleID = ?", {stored(77)});
        f.tabs[0].comment->setPlainText("Too late");
        f.tabs[0].save->click();
        QCOMPARE(qv::BoxHook::last().text, qv::NoLongerWithConsultant);
        QVERIFY(!f.waiting());
        QVERIFY(qv::ConsultantComment(stored(77), 0).isEmpty());
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM UnauthorisedReports"), 1);
        QCOMPARE(column(f.tabs[0].ready, 0), QStringList{""});
    }

    // After Cancel the comment box stands empty; a second Save asks before
    // the stored comment is deleted.
    void aSaveAfterCancelAsksBeforeDeletingTheComment_data()
    {
        QTest::addColumn<long>("answer");
        // This column shares its name with the function that adds the offset, which is why the
        // body writes consultanttest::stored in full once the column has been fetched.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("renders");
        QTest::newRow("No keeps the comment and queues nothing more") << long(qv::vbNo) << "Repeat the culture" << qint64(1);
        // The count stays at 1 after Yes too, because the request left by the first Save is used
        // again and no second one is added.
        QTest::newRow("Yes deletes it and renders again") << long(qv::vbYes) << "" << qint64(1);
    }
    void aSaveAfterCancelAsksBeforeDeletingTheComment()
    {
        QFETCH(long, answer);
        QFETCH(QString, stored);
        QFETCH(qint64, renders);
        qv::Clock::setManual(true);
        held(77);
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        t.comment->setPlainText("Repeat the culture");
        t.save->click();
        f.btnCancel->click();
        QVERIFY(t.comment->toPlainText().isEmpty());
        // Emptied so that a time found afterwards can come only from the second Save: none after
        // No, one after Yes.
        db::exec(0, "UPDATE PrintPending SET pTime = NULL");
        qv::BoxHook::push(answer);
        t.save->click();
        QCOMPARE(qv::BoxHook::last().text, qv::DeleteConsultantComment);
        QCOMPARE(qv::ConsultantComment(consultanttest::stored(77), 0), stored);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending WHERE PrintAction = 'SaveTemp'"), renders);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending WHERE pTime IS NOT NULL"), answer == qv::vbYes ? 1 : 0);
        QCOMPARE(f.waiting(), answer == qv::vbYes);
    }

    // The entry is matched without regard to case but added in the list's own spelling, so "repeat
    // culture." becomes "Repeat culture." after the text already there. An entry that matches
    // nothing adds nothing and leaves the comment alone.
    void commentPickListAppendsTheChosenText()
    {
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder) VALUES ('ConsComment', 'RC', 'Repeat culture.', 1)");
        held(77);
        frmConsultantListView& f = openView();
        auto& t = f.tabs[0];
        t.comment->setPlainText("Note: ");
        t.pickButton->click();
        QVERIFY(t.pick->isVisible());
        t.pick->setEditText("repeat culture.");
        // Called directly with the tab's index, so the case does not depend on real focus changes.
        f.cmbConC_LostFocus(0);
        QCOMPARE(t.comment->toPlainText(), QStringLiteral("Note: Repeat culture."));
        QVERIFY(!t.pick->isVisible());
        t.pickButton->click();
        t.pick->setEditText("nothing like it");
        f.cmbConC_LostFocus(0);
        QCOMPARE(t.comment->toPlainText(), QStringLiteral("Note: Repeat culture."));
    }

    void viewerIsGivenTheNumberAsSixDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("started");
        QTest::newRow("three digits get three leading zeros") << "123" << QStringList{"000123"};
        QTest::newRow("a non-numeric entry starts nothing") << "12a" << QStringList{};
        QTest::newRow("an empty entry starts nothing") << "" << QStringList{};
    }
    void viewerIsGivenTheNumberAsSixDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, started);
        // Creates an empty file so that the configured viewer path names something that exists; it
        // is not run, since the starter below takes the call.
        const QString program = qvtest::tempDir() + "/viewer";
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qv::IniFile ini;
        ini.load(qv::InstallationFile());
        ini.setValue("Installation", "DocumentViewerPath", program);
        QVERIFY(ini.save(qv::InstallationFile()));
        QStringList got;
        // Records the arguments and reports a successful start. It holds a reference to got, so it
        // has to be removed before this case ends.
        qv::setProgramStarter([&](const QString& path, const QStringList& args) {
            if (path == program)
                got << args;
            return true;
        });
        frmConsultantListView& f = openView();
        f.txtDartSampleID->setText(typed);
        f.cmdDartViewer->click();
        qv::setProgramStarter({});
        // Takes the viewer setting away again, since the file would outlive the case.
        QFile::remove(qv::InstallationFile());
        QCOMPARE(got, started);
    }

    // ---- the laboratory's list

    void labListOpensOnSamplesWithTheConsultantOfTenDays()
    {
        // Only 30 meets both conditions of the opening filter: 31 is recent but already
        // authorised, and 32 is with the consultant but was sent 11 days ago, outside the ten
        // days.
        held(30, 0, 0, 2);
        held(31, 1, 0, 2, 1);
        held(32, 0, 0, 11);
        frmLabConsultantList& f = openLab();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane --- Microbiology Samples for Consultant Review"));
        QCOMPARE(column(f.grdSID, 0), QStringList{"30"});
        QCOMPARE(column(f.grdSID, 8), QStringList{"With Consultant"});
        QVERIFY(!f.cmdRemove->isEnabled());
        // A click on the row of a sample with the consultant is what enables Remove; opening the
        // list alone does not.
        f.grdSID->clickCell(1, 4);
        QVERIFY(f.cmdRemove->isEnabled());
        qv::BoxHook::push(qv::vbYes);
        f.cmdRemove->click();
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList WHERE SampleID = ?", {stored(30)}), 0);
        QCOMPARE(column(f.grdSID, 0), QStringList{""});
        QVERIFY(!f.cmdRemove->isEnabled());
    }

    // A removal said Yes to that fails (the list held at another
    // workstation) is told; the sample stays with the consultant and listed.
    void aRemovalThatFailsSaysSo()
    {
        held(30, 0, 0, 2);
        frmLabConsultantList& f = openLab();
        f.grdSID->clickCell(1, 4);
        // Renaming the table makes the removal's statement fail. It gets its name back before the
        // checks, which read the same table.
        db::exec(0, "ALTER TABLE ConsultantList RENAME TO ConsultantListAway");
        qv::BoxHook::push(qv::vbYes);
        f.cmdRemove->click();
        db::exec(0, "ALTER TABLE ConsultantListAway RENAME TO ConsultantList");
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("\"Remove\" could not be done. Nothing was changed."));
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList WHERE SampleID = ?", {stored(30)}), 1);
        QCOMPARE(column(f.grdSID, 0), QStringList{"30"});
    }

    // An action whose write fails (a table taken away) is told once and
    // leaves the sample as it was, still listed as it was.
    void aConsultantActionThatFailsSaysSo_data()
    {
        // Actions 0 to 2 are buttons on the consultant's screen and 3 is the click on the
        // laboratory's ACK column. The caption is the name the message is expected to give the
        // action.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("caption");
        // The table taken away holds the pages and not the status, so a status change made before
        // the failure would have to be undone for the later checks to pass.
        QTest::newRow("Authorise Report") << 0 << "UnauthorisedReports" << "Authorise Report";
        QTest::newRow("Revert to Lab") << 1 << "UnauthorisedReports" << "Revert to Lab";
        QTest::newRow("Acknowledge") << 2 << "ConsultantList" << "Acknowledge";
        QTest::newRow("the laboratory's acknowledgement") << 3 << "ConsultantList"
                                                           << "Mark sampleID 32 acknowledged";
    }
    void aConsultantActionThatFailsSaysSo()
    {
        QFETCH(int, action);
        QFETCH(QString, away);
        QFETCH(QString, caption);
        // The laboratory's mark is set on returned samples, so this action needs one with status
        // 2; the consultant's buttons need status 0.
        const int typed = action == 3 ? 32 : 77;
        held(typed, action == 3 ? 2 : 0);
        page(typed, "A" + QString::number(typed), 1, "page");
        qv::FlexGrid* list = nullptr;
        int col = 0;
        if (action == 3) {
            frmLabConsultantList& f = openLab();
            f.optStatus[2]->setChecked(true);
            f.cmdApplyFilter->click();
            list = f.grdSID;
            col = 9;
        } else {
            list = openView().tabs[0].ready;
        }
        QCOMPARE(column(list, 0), QStringList{QString::number(typed)});
        // Forgets boxes from the opening, so the later comparison shows that the failed action
        // raised exactly one.
        qv::BoxHook::reset();
        db::exec(0, QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(away));
        if (action == 3)
            list->clickCell(1, 9);
        else {
            frmConsultantListView& f = qv::Screen::instance<frmConsultantListView>();
            (action == 0 ? f.tabs[0].authorise : action == 1 ? f.tabs[0].revert : f.tabs[0].acknowledge)->click();
        }
        db::exec(0, QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(away));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(caption)});
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(typed)}), action == 3 ? 2 : 0);
        // The sum is 0 only if neither the laboratory's mark nor the consultant's was set, which
        // covers both acknowledging actions with one query.
        QCOMPARE(count(0, "SELECT Ack + ConAck FROM ConsultantList WHERE SampleID = ?", {stored(typed)}), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM UnauthorisedReports"), 1);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(column(list, 0), QStringList{QString::number(typed)});
        if (action == 3)
            QCOMPARE(column(list, col), QStringList{"No"});
    }

    void twoAckClicksRestoreTheStoredValue()
    {
        held(32, 2);
        frmLabConsultantList& f = openLab();
        // Option 2 filters for returned samples, and the choice takes effect when Apply is
        // pressed.
        f.optStatus[2]->setChecked(true);
        f.cmdApplyFilter->click();
        QCOMPARE(column(f.grdSID, 9), QStringList{"No"});
        f.grdSID->clickCell(1, 9);
        QCOMPARE(column(f.grdSID, 9), QStringList{"Yes"});
        QCOMPARE(count(0, "SELECT Ack FROM ConsultantList WHERE SampleID = ?", {stored(32)}), 1);
        f.grdSID->clickCell(1, 9);
        QCOMPARE(count(0, "SELECT Ack FROM ConsultantList WHERE SampleID = ?", {stored(32)}), 0);
        // Clicking a returned sample must not enable Remove, which is for samples still with the
        // consultant.
        QVERIFY(!f.cmdRemove->isEnabled());
    }

    void clickingTheNumberOfAReturnedSampleAsksFirst()
    {
        held(32, 2);
        page(32, "A32", 1, "page");
        frmLabConsultantList& f = openLab();
        // Option 3 lists samples of every status used in these cases, so a returned one is on it.
        f.optStatus[3]->setChecked(true);
        f.cmdApplyFilter->click();
        qv::BoxHook::push(qv::vbNo);
        f.grdSID->clickCell(1, 0);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Are You Sure you want to delete sampleID 32"));
        QCOMPARE(column(f.grdSID, 0), QStringList{"32"});
        qv::BoxHook::push(qv::vbYes);
        f.grdSID->clickCell(1, 0);
        // After Yes the consultant-list row and the rendered pages go together; after No, just
        // before, the sample was still listed.
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList"), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM UnauthorisedReports"), 0);
        QCOMPARE(column(f.grdSID, 0), QStringList{""});
    }

    // The list shows the samples as read; another workstation may authorise,
    // return or release one before the laboratory acts on it.
    void anActionOnASampleMovedOnElsewhereChangesNothing_data()
    {
        // Both numbers are ConsultantList statuses. The pairs cover each laboratory action,
        // Remove, the number click and ACK, against a status that no longer allows it.
        QTest::addColumn<int>("shown");     // status when the list was read
        QTest::addColumn<int>("meanwhile"); // status another workstation set
        QTest::addColumn<int>("col");       // -1: Remove after clicking the row
        QTest::newRow("Remove keeps a sample the consultant authorised meanwhile") << 0 << 1 << -1;
        QTest::newRow("Remove keeps a sample the consultant returned meanwhile") << 0 << 2 << -1;
        QTest::newRow("the number click keeps a returned sample the lab released meanwhile") << 2 << 3 << 0;
        QTest::newRow("the number click keeps a returned sample sent back to the consultant") << 2 << 0 << 0;
        QTest::newRow("ACK is not set on a returned sample the lab released meanwhile") << 2 << 3 << 9;
    }
    void anActionOnASampleMovedOnElsewhereChangesNothing()
    {
        QFETCH(int, shown);
        QFETCH(int, meanwhile);
        QFETCH(int, col);
        held(40, shown);
        page(40, "A40", 1, "page");
        frmLabConsultantList& f = openLab();
        // Filtering by all statuses keeps the sample listed after the other workstation's change,
        // so the new status text can be read from the refreshed list.
        f.optStatus[3]->setChecked(true);
        f.cmdApplyFilter->click();
        QCOMPARE(column(f.grdSID, 0), QStringList{"40"});
        db::exec(0, "UPDATE ConsultantList SET Status = ? WHERE SampleID = ?", {qint64(meanwhile), stored(40)});
        qv::BoxHook::setRecording(true);
        if (col < 0) {
            f.grdSID->clickCell(1, 4);
            qv::BoxHook::push(qv::vbYes);
            f.cmdRemove->click();
        } else {
            // Only the number click asks for confirmation. ACK asks nothing, so an answer pushed
            // for it would be left over.
            if (col == 0)
                qv::BoxHook::push(qv::vbYes);
            f.grdSID->clickCell(1, col);
        }
        // The other workstation's status stands, no mark is set and the page is kept; the message
        // and the refreshed row then tell the user why.
        QCOMPARE(count(0, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(40)}), meanwhile);
        QCOMPARE(count(0, "SELECT Ack FROM ConsultantList WHERE SampleID = ?", {stored(40)}), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM UnauthorisedReports WHERE SampleID = ?", {stored(40)}), 1);
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("Sample 40 was changed at another workstation; nothing was done and the list has been "
                                "read again."));
        QCOMPARE(column(f.grdSID, 8), QStringList{qv::ConsultantStatusText(meanwhile)});
        QCOMPARE(column(f.grdSID, 9), QStringList{"No"});
    }

    void removeTakesOnlyASampleShownWithTheConsultant()
    {
        held(41, 0, 0, 1, 0);
        held(42, 2, 0, 1, 5);
        frmLabConsultantList& f = openLab();
        f.optStatus[3]->setChecked(true);
        f.cmdApplyFilter->click();
        QCOMPARE(column(f.grdSID, 0), (QStringList{"41", "42"}));
        // Enables Remove on 41, which is with the consultant. Moving the row afterwards leaves the
        // button pressed for 42, and it must go by the current row and not by its earlier state.
        f.grdSID->clickCell(1, 4);
        QVERIFY(f.cmdRemove->isEnabled());
        // The arrow keys take the current row to the returned sample.
        f.grdSID->setRow(2);
        qv::BoxHook::setRecording(true);
        // The number of boxes before the press; an equal number after it shows that Remove did not
        // even ask.
        const int asked = int(qv::BoxHook::shown().size());
        f.cmdRemove->click();
        QCOMPARE(int(qv::BoxHook::shown().size()), asked);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList"), 2);
        QVERIFY(!f.cmdRemove->isEnabled());
    }

    void worklistPrintsTheListAcrossThePage()
    {
        held(30, 0, 0, 2, 0, "Bartholomew Fitzgerald-Donnelly");
        frmLabConsultantList& f = openLab();
        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains("Micro Worklist"), qPrintable(text));
        // The name has 31 characters and the print keeps 26, ending in "Don". The next check makes
        // sure that no further letter is printed.
        QVERIFY(text.contains("Bartholomew Fitzgerald-Don"));
        QVERIFY(!text.contains("Fitzgerald-Donn"));
        // The status is checked as well because it comes late in the row, where a page too narrow
        // for the list would lose it.
        QVERIFY(text.contains("With Consultant"));
    }
};

QV_TEST(TestFrmConsultantList)
#include "tst_frmconsultantlist.moc"
