// The audit screens as a user works them, with audit rows made by the
// database's triggers: the result audit trail and its restore of a deleted
// test, the demographics audit view, the archive view, and the log of what
// the wards viewed.
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/Settings.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/AuditTrail.h"
#include "statistics/screens/frmArchive.h"
#include "statistics/screens/frmArchiveNew.h"
#include "statistics/screens/frmAudit.h"
#include "statistics/screens/frmViewWards.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <tuple>

namespace tstauditscreens {

using qv::statistics::AuditState;

// The expected pane texts and messages below spell this number out as 4711, so changing it means
// changing them too.
constexpr qint64 Sample = 4711;

// Gives a chemistry code the name the audit list shows for it, so that NA is listed as Sodium.
void definition(const QString& code, const QString& shortName)
{
    db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName) VALUES (?, ?)", {code, shortName});
}

// Units, operator, validity and run time are fixed here because restoreLink checks that the same
// values stand in the row afterwards. RunDate is held at midnight and RunTime carries the time of
// day.
void bioResult(const QString& code, const QString& result)
{
    db::exec(0,
             "INSERT INTO BioResults (SampleID, Code, Result, Units, Operator, Valid, RunTime, RunDate) "
             "VALUES (?, ?, ?, 'mmol/L', 'AB', 1, ?, ?)",
             {Sample, code, result, QDateTime(QDate(2026, 3, 2), QTime(9, 15)), QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
}

// The sample's demographics: a result is restored only under a sample that exists.
void onFile(qint64 sample = Sample)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'Ann Patient')", {sample});
}

// A change made by a named user: the trigger copies the row as it was.
void asUser(const QString& user, const QString& sql, const db::Params& params)
{
    // The user is set on the connection before the statement because the trigger records the name
    // as ArchivedBy, and is cleared afterwards so that later statements on the connection are not
    // credited to the same person.
    db::Cnxn(0).setAuditUser(user);
    db::exec(0, sql, params);
    db::Cnxn(0).setAuditUser(QString());
}

// The table and sample are set in the callback, and the tests read the list as soon as this
// returns. Rows the list should show must therefore be in the database before the call.
qv::frmAudit& openAudit(const QString& table = QStringLiteral("BioResults"), const QString& sample = QString::number(Sample))
{
    return qvtest::openScreen<qv::frmAudit>([&](qv::frmAudit& f) {
        f.setTableName(table);
        f.setSampleID(sample);
    });
}

QString paneText(const qv::frmAudit& f)
{
    return f.rtb->toPlainText();
}

// A point of the pane's viewport inside the character at a position of its
// text, scrolled into view.
QPoint pointAt(QTextEdit* pane, int position)
{
    // Scrolling comes before cursorRect because the rectangle is in viewport coordinates and would
    // be out of date after a scroll. It marks the caret in front of the character, so 2 pixels to
    // the right of its left edge falls on the character itself.
    QTextCursor c(pane->document());
    c.setPosition(position);
    pane->setTextCursor(c);
    pane->ensureCursorVisible();
    const QRect r = pane->cursorRect(c);
    return QPoint(r.left() + 2, r.center().y());
}

// The position of the first link's text ("Retrieve record ...") below a column's heading.
int linkOf(QTextEdit* pane, const QString& column)
{
    // The newline in the search ties it to a heading that ends its line, so a value or a longer
    // word that starts with the column's name is passed over.
    const QString text = pane->toPlainText();
    const int heading = text.indexOf(column + QLatin1Char('\n'));
    // Adding 1 steps over the opening brace, so the position is that of the R in Retrieve and
    // position - 1 is the brace. Where no link is found, indexOf gives -1 and the result is 0, the
    // start of the text.
    return text.indexOf(QStringLiteral("{Retrieve record "), heading) + 1;
}

// The letter is stored as the chart as well as the discipline, so the grid's chart column tells
// which disciplines were listed.
void viewed(const QString& letter, const QDateTime& at)
{
    db::exec(0, "INSERT INTO ViewedReports (DateTime, Chart, SampleID, Name, Viewer, Discipline) VALUES (?, ?, 1, 'Ward Patient', 'Nurse', ?)",
             {at, letter, letter});
}

// Reads from row 1 down, since row 0 holds the headings.
QStringList gridColumn(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Does nothing for a screen that is not loaded, so cleanup can call it for all four screens
// whichever of them a test opened.
template <class T>
void close()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace tstauditscreens

namespace tas = tstauditscreens;

// Each test writes its rows, opens a screen over them, works it by clicks, keys or direct calls,
// and then checks the widgets, the recorded boxes or the database. The order matters in two
// places: rows are written before the screen opens unless the test is about a stale screen, and an
// answer is pushed to BoxHook before the click that raises the question.
class TestAuditScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // With recording on, a box takes its answer from those pushed and is kept for the checks,
        // so no test waits for a user.
        qv::BoxHook::setRecording(true);
        qv::LinePrinter::setPdfFolder(qvtest::tempDir());
        // frmViewWards stores its first four ticks when it unloads. Removing the setting lets the
        // next test open the screen with nothing ticked.
        qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("Check"));
    }
    void cleanup()
    {
        // The screens are unloaded first, so that an error logged while one closes is still
        // counted by the check at the end.
        tas::close<qv::frmAudit>();
        tas::close<qv::frmArchiveNew>();
        tas::close<qv::frmArchive>();
        tas::close<qv::frmViewWards>();
        // A test fails if it leaves a row in ErrorLog. One that provokes an error on purpose has
        // to check and delete the row itself, as aStaleRestoreIsRefusedAndSaysWhy does.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // ---- the result audit trail

    void sampleBoxThatIsNotANumberShowsZero()
    {
        // The only result belongs to sample 4711, so an empty list and pane show that "abc" was
        // not taken for that sample.
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "140");
        auto& f = tas::openAudit(QStringLiteral("BioResults"), QStringLiteral("abc"));
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("0"));
        QCOMPARE(f.ListView->count(), 0);
        QVERIFY(tas::paneText(f).isEmpty());
    }

    // Three tests reach three states: K has just its live row, NA a live row and an audit copy
    // from the update, and CL an audit copy without a live row.
    void testsArePaintedByState()
    {
        tas::definition("K", "Potassium");
        tas::definition("NA", "Sodium");
        tas::definition("CL", "Chloride");
        tas::definition("UR", "Urea"); // no row at all: not listed
        tas::bioResult("K", "4.0");
        tas::bioResult("NA", "140");
        tas::bioResult("CL", "100");
        tas::asUser("Ann", "UPDATE BioResults SET Result = '141' WHERE Code = 'NA'", {});
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code = 'CL'", {});
        auto& f = tas::openAudit();
        // The expected order is Chloride, Potassium, Sodium although the rows went in as K, NA,
        // CL. states() gives its entries in the order of the list.
        QCOMPARE(f.ListView->count(), 3);
        QCOMPARE(f.ListView->item(0)->text(), QStringLiteral("Chloride"));
        QCOMPARE(f.states(), (QList<qv::statistics::AuditState>{qv::statistics::AuditState::Deletion, qv::statistics::AuditState::NoChanges, qv::statistics::AuditState::ChangesMade}));
        QCOMPARE(f.ListView->item(0)->foreground().color(), QColor(Qt::red));
        QCOMPARE(f.ListView->item(1)->foreground().color(), QColor(0, 255, 0));
        QCOMPARE(f.ListView->item(2)->foreground().color(), QColor(Qt::blue));
        // The codes list runs row for row with the names, so the code of a chosen test is found by
        // its row number.
        QCOMPARE(f.ListViewCodes->item(2)->text(), QStringLiteral("NA"));
        // Typing in the list chooses nothing.
        QTest::keyClicks(f.ListView, "S");
        // A Qt item view by default jumps to the item that starts with the typed letter, which
        // would be Sodium in row 2. The current row has to stay 0.
        QCOMPARE(f.ListView->currentRow(), 0);

        // Another sample typed into the box is listed when the box is left.
        QApplication::setActiveWindow(&f);
        // Leaving the box is what lists the new sample, so the box takes the focus first and then
        // loses it to the list. Focus moves between widgets like this only in an active window.
        f.txtSampleID->setFocus();
        f.txtSampleID->setText(QStringLiteral("99"));
        f.ListView->setFocus();
        QCOMPARE(f.ListView->count(), 0);
        QCOMPARE(tas::paneText(f), QStringLiteral("No Record."));
    }

    void changeHistory_data()
    {
        QTest::addColumn<QStringList>("results"); // the Result values in turn, the first inserted
        QTest::addColumn<QString>("expected");
        QTest::newRow("a test never changed") << QStringList{"140"} << "Audit Trail for Sodium\n\nNo Changes Made.";
        // Writing 140 over 140 changes no value, yet the expected wording differs from that of an
        // untouched test: "made" with a small m and no full stop. Both texts are compared exactly.
        QTest::newRow("changes that left every value as it was")
            << QStringList{"140", "140"} << "Audit Trail for Sodium\n\nNo Changes made";
        // Three values make two updates: Ann turns the empty text into 5 and Bob turns 5 into 7.
        // Bob's line is expected on top, and the two spaces after <Blank> are part of the pane's
        // text.
        QTest::newRow("a value changed twice, newest first, empty as blank")
            << QStringList{"", "5", "7"}
            << "Audit Trail for Sodium\n\nResult\n@ Bob Changed 5 to 7\n@ Ann Changed <Blank>  to 5\n\n";
        // The value has to come out character for character. Were <SIZE 40> obeyed as a format,
        // its run would also exceed the limit of 16 checked at the end of changeHistory.
        QTest::newRow("a value holding markup is text")
            << QStringList{"<BOLD 1>x", "<SIZE 40>y"}
            << "Audit Trail for Sodium\n\nResult\n@ Ann Changed <BOLD 1>x to <SIZE 40>y\n\n";
    }
    void changeHistory()
    {
        QFETCH(QStringList, results);
        QFETCH(QString, expected);
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", results.first());
        // Update i is made by users[i - 1], so a data row can hold three values at most unless
        // names are added here.
        const QStringList users{"Ann", "Bob"};
        for (int i = 1; i < results.size(); ++i)
            tas::asUser(users[i - 1], "UPDATE BioResults SET Result = ? WHERE Code = 'NA'", {results[i]});
        auto& f = tas::openAudit();
        QString text = tas::paneText(f);
        // The archive times are those of the test run, so each one is replaced by @ before the
        // text is compared. DISTINCT is enough because replace changes every occurrence of a time
        // at once.
        for (const db::Row& r : db::rows(0, "SELECT DISTINCT ArchiveDateTime FROM BioResultsAudit"))
            text.replace(r[0].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), QStringLiteral("@"));
        QCOMPARE(text, expected);
        // Formats come from the code alone: no run is larger than the heading.
        for (const auto& r : f.pane().runs())
            QVERIFY(r.look.size <= 16);
    }

    // A test chosen in the list shows the audit of the sample whose tests are
    // listed, never of a number typed in the box since and not yet left.
    void aTestChosenShowsTheSampleListed()
    {
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "140");
        tas::asUser("Ann", "UPDATE BioResults SET Result = ? WHERE Code = 'NA'", {"141"});
        auto& f = tas::openAudit();
        const QString listed = tas::paneText(f);
        QVERIFY2(listed.contains("Ann Changed 140 to 141"), qPrintable(listed));
        // The box now reads 4712 but has not been left, so the list still belongs to 4711. Calling
        // LoadAudit directly stands for choosing a test at that moment, and the pane must come out
        // unchanged.
        f.txtSampleID->setText(QString::number(tas::Sample + 1));
        f.LoadAudit();
        QCOMPARE(tas::paneText(f), listed);
    }

    // With no live row left, the pane lists the columns of the archived copy: a heading, then the
    // indented value and a link that carries the archive time. The value here holds markup, which
    // has to appear as plain text.
    void deletedTestShowsItsColumnsWithLinks()
    {
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "<BOLD 1>x");
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code = 'NA'", {});
        auto& f = tas::openAudit();
        const QString text = tas::paneText(f);
        // The single DELETE made a single audit row, so its time is the one that stands in the
        // links.
        const QDateTime at = db::scalar(0, "SELECT ArchiveDateTime FROM BioResultsAudit").toDateTime();
        const QString link = QStringLiteral("{Retrieve record ") + at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + "}";
        QVERIFY2(text.startsWith(QStringLiteral("Audit Trail for Sodium\n\nSampleID\n   4711   ") + link + "\nCode\n   NA   "),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Result\n   <BOLD 1>x   ") + link), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ArchivedBy\n   Ann   ")));
        // Without its braces the link is "Retrieve record " with 16 characters and a date and time
        // with 19, which makes 35.
        QCOMPARE(link.size() - 2, 35);
    }

    void restoreLink_data()
    {
        QTest::addColumn<bool>("onTheLink");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("reentered");
        QTest::addColumn<QString>("stored"); // the sample's Result afterwards, "" for no row
        QTest::newRow("Yes puts the deleted test back") << true << qv::vbYes << false << "4.2";
        QTest::newRow("No leaves it deleted") << true << qv::vbNo << false << "";
        // The brace stands just outside the link, so a click there checks where the link begins.
        QTest::newRow("a click on the brace asks nothing") << false << qv::vbYes << false << "";
        // The row entered again holds 9.9 and the archived one 4.2, so the stored value tells
        // which of them survived.
        QTest::newRow("a test entered again is kept") << true << qv::vbYes << true << "9.9";
    }
    void restoreLink()
    {
        QFETCH(bool, onTheLink);
        QFETCH(long, answer);
        QFETCH(bool, reentered);
        QFETCH(QString, stored);
        tas::onFile();
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "4.2");
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code = 'NA'", {});
        auto& f = tas::openAudit();
        // The result is entered after the screen has opened, so the pane still offers its link
        // although a live row exists again.
        if (reentered)
            tas::bioResult("NA", "9.9");
        // A column's links all restore the whole row; the one under Result is used here. link + 4
        // falls inside the word Retrieve, link - 1 on the opening brace.
        const int link = tas::linkOf(f.rtb, QStringLiteral("Result"));
        qv::BoxHook::push(answer);
        QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {}, tas::pointAt(f.rtb, onTheLink ? link + 4 : link - 1));
        if (onTheLink) {
            const QDateTime at = db::scalar(0, "SELECT ArchiveDateTime FROM BioResultsAudit").toDateTime();
            // The first box is the question and repeats the link's text. When the test was entered
            // again, a second box follows with the refusal.
            QCOMPARE(qv::BoxHook::shown().first().text,
                     QStringLiteral("Retrieve record ") + at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            // A test entered again meanwhile is kept, and the user is told.
            QCOMPARE(qv::BoxHook::shown().size(), reentered ? 2 : 1);
        } else {
            // No question was raised, so the pushed Yes is still waiting. The reset drops it
            // before it can answer a box in another test.
            QCOMPARE(qv::BoxHook::shown().size(), 0);
            qv::BoxHook::reset();
        }
        // The other columns are read along with Result to show that a restore brings back the row
        // and not just its value.
        const QList<db::Row> rows = db::rows(0, "SELECT Result, Units, Operator, Valid, RunTime FROM BioResults WHERE SampleID = ?", {tas::Sample});
        // An empty expected value means that no live row may exist, so there are no columns left
        // to compare.
        if (stored.isEmpty()) {
            QCOMPARE(rows.size(), 0);
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Result"].toString(), stored);
        QCOMPARE(rows[0]["Units"].toString(), QStringLiteral("mmol/L"));
        QCOMPARE(rows[0]["Operator"].toString(), QStringLiteral("AB"));
        QCOMPARE(rows[0]["Valid"].toInt(), 1);
        QCOMPARE(rows[0]["RunTime"].toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
        // After the restore, NA has a live row and still has the audit copy of its deletion, so it
        // counts as changed and no longer as deleted.
        if (!reentered)
            QCOMPARE(f.states(), QList<qv::statistics::AuditState>{qv::statistics::AuditState::ChangesMade});
    }

    // A stored value that reads like a link is text: only the links the pane
    // writes restore.
    void valueLikeALinkRestoresNothing()
    {
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "{Retrieve record 01/01/2020 10:00:00}");
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code = 'NA'", {});
        auto& f = tas::openAudit();
        const QString text = f.rtb->toPlainText();
        // The year 2020 tells the stored value from the pane's own links, which carry the time of
        // this run. Adding 5 moves past the brace into the text of the value.
        const int value = text.indexOf(QStringLiteral("{Retrieve record 01/01/2020")) + 5;
        // Yes is queued in case a question does come up. None may, so the list of shown boxes has
        // to stay empty and the reset then drops the unused answer.
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {}, tas::pointAt(f.rtb, value));
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        qv::BoxHook::reset();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults").toInt(), 0);
    }

    // The pane follows the chosen test by key as by mouse, and each link
    // restores the test it stands under, whatever the list shows meanwhile.
    void eachLinkRestoresItsOwnTest_data()
    {
        // Left empty in the row with the stale pane, where the list is moved from code instead.
        QTest::addColumn<QString>("move"); // how Sodium is reached: "Down" or "click"
        QTest::addColumn<bool>("stalePane"); // Potassium's pane is left on show
        QTest::newRow("Down shows Sodium and its link restores Sodium") << "Down" << false;
        QTest::newRow("a click shows Sodium and its link restores Sodium") << "click" << false;
        QTest::newRow("Potassium's link restores Potassium while Sodium is chosen") << "" << true;
    }
    void eachLinkRestoresItsOwnTest()
    {
        QFETCH(QString, move);
        QFETCH(bool, stalePane);
        tas::onFile();
        tas::definition("K", "Potassium");
        tas::definition("NA", "Sodium");
        tas::bioResult("K", "4.2");
        tas::bioResult("NA", "140");
        // One statement deletes both tests, so their audit copies can carry the same archive time.
        // The time in a link is then not enough to tell Potassium from Sodium.
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code IN ('K', 'NA')", {});
        auto& f = tas::openAudit();
        QCOMPARE(f.ListView->currentRow(), 0);
        QVERIFY(tas::paneText(f).startsWith(QStringLiteral("Audit Trail for Potassium")));
        if (stalePane) {
            // The link of the pane on show, taken while the list moves on.
            const int link = tas::linkOf(f.rtb, QStringLiteral("Result"));
            // The point is taken while Potassium's pane is on show and is used again for the click
            // after the list has moved on.
            const QPoint at = tas::pointAt(f.rtb, link + 4);
            // Makes sure that the point really lies on a link, so that a click that missed is not
            // mistaken for a refused restore.
            const QString anchor = f.rtb->anchorAt(at);
            QVERIFY(!anchor.isEmpty());
            {
                // Blocking the list's signals moves the current row to Sodium without the pane
                // hearing of it, so Potassium's text and links stay on show.
                const QSignalBlocker quiet(f.ListView);
                f.ListView->setCurrentRow(1);
            }
            qv::BoxHook::push(qv::vbYes);
            QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {}, at);
            // 4.2 is Potassium's value and Sodium's was 140. Together with the count of 1 below,
            // this shows that the link's own test came back and the chosen one stayed deleted.
            QCOMPARE(db::scalar(0, "SELECT Result FROM BioResults WHERE SampleID = ?", {tas::Sample}).toString(),
                     QStringLiteral("4.2"));
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults").toInt(), 1);
            return;
        }
        if (move == "Down") {
            // The key goes to the list as it would from a user, so the window is made active and
            // the list given the focus first.
            QApplication::setActiveWindow(&f);
            f.ListView->setFocus();
            QTest::keyClick(f.ListView, Qt::Key_Down);
        } else {
            // visualItemRect is in viewport coordinates, which is why the click is sent to the
            // viewport and not to the list itself.
            QTest::mouseClick(f.ListView->viewport(), Qt::LeftButton, {},
                              f.ListView->visualItemRect(f.ListView->item(1)).center());
        }
        QCOMPARE(f.ListView->currentRow(), 1);
        // The pane must have followed the list before a link is looked up, or the click below
        // would test Potassium's link again.
        QVERIFY2(tas::paneText(f).startsWith(QStringLiteral("Audit Trail for Sodium")), qPrintable(tas::paneText(f)));
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {},
                          tas::pointAt(f.rtb, tas::linkOf(f.rtb, QStringLiteral("Result")) + 4));
        // One row with code NA shows that Sodium came back and that Potassium, deleted by the same
        // statement, did not.
        const QList<db::Row> rows = db::rows(0, "SELECT Code, Result FROM BioResults WHERE SampleID = ?", {tas::Sample});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Code"].toString(), QStringLiteral("NA"));
        QCOMPARE(rows[0]["Result"].toString(), QStringLiteral("140"));
    }

    // A restore asked for on a pane that no longer tells the truth writes
    // nothing and says why.
    void aStaleRestoreIsRefusedAndSaysWhy_data()
    {
        // Names the change made between opening the screen and clicking the link: "removed",
        // "restored" or "unreadable".
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows"); // BioResults rows of the sample afterwards
        QTest::newRow("the sample was removed by maintenance")
            << "removed" << "Sample 4711 no longer exists.\nThe result cannot be restored." << 0;
        QTest::newRow("another workstation restored it first")
            << "restored" << "This result is already back on sample 4711: it was restored or entered again." << 1;
        QTest::newRow("a restore that fails says so")
            << "unreadable" << "The result could not be restored to sample 4711. Nothing was changed." << 0;
    }
    void aStaleRestoreIsRefusedAndSaysWhy()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(int, rows);
        tas::onFile();
        tas::definition("NA", "Sodium");
        tas::bioResult("NA", "140");
        tas::asUser("Ann", "DELETE FROM BioResults WHERE Code = 'NA'", {});
        auto& f = tas::openAudit();
        // The point is worked out before the change below. The screen is not told of that change,
        // so the same link is still there when it is clicked.
        const QPoint at = tas::pointAt(f.rtb, tas::linkOf(f.rtb, QStringLiteral("Result")) + 4);
        if (meanwhile == "removed") {
            // Takes away the demographics row that a restore needs; the archived result itself is
            // still there.
            db::exec(0, "DELETE FROM Demographics WHERE SampleID = ?", {tas::Sample});
        } else if (meanwhile == "unreadable") {
            // With the audit table renamed, the restore cannot read the archived row and fails
            // with a database error.
            db::exec(0, "ALTER TABLE BioResultsAudit RENAME TO BioResultsAuditAway");
        } else {
            // A second connection plays the other workstation. It copies the archived row back, so
            // a live result exists that the open screen does not know of.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, "INSERT INTO BioResults (SampleID, Code, Result) SELECT SampleID, Code, Result "
                              "FROM BioResultsAudit WHERE SampleID = ?", {tas::Sample});
        }
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {}, at);
        // The table gets its name back for the checks and tests that follow. The failure must have
        // logged exactly one error, which is then deleted because cleanup requires an empty
        // ErrorLog.
        if (meanwhile == "unreadable") {
            db::exec(0, "ALTER TABLE BioResultsAuditAway RENAME TO BioResultsAudit");
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 1);
            db::exec(0, "DELETE FROM ErrorLog");
        }
        // The question comes up first and the explanation after it, so the explanation is the last
        // box shown.
        QCOMPARE(qv::BoxHook::last().text, message);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults WHERE SampleID = ?", {tas::Sample}).toInt(), rows);
        // The pane shows the test as it now stands: listed again, no links.
        if (rows == 1) {
            // The test has a live row again beside its audit copy, so it changes from deleted to
            // changed, and a changed test shows its history without restore links.
            QCOMPARE(f.states(), QList<qv::statistics::AuditState>{qv::statistics::AuditState::ChangesMade});
            QVERIFY(!tas::paneText(f).contains(QStringLiteral("{Retrieve record")));
        }
    }

    void coagulationTestsAreNamedFromTheirCode()
    {
        tas::onFile();
        // PT has code 1 and APTT code 2. The list is expected to show PT first, which is neither
        // the order of insertion nor that of the names.
        db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('2', 'APTT'), ('1', 'PT')");
        for (const char* code : {"2", "1"})
            db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Result) VALUES (?, ?, '12')", {tas::Sample, code});
        // Only PT is deleted, so the pane of the first test in the list offers the links that are
        // clicked below.
        tas::asUser("Ann", "DELETE FROM CoagResults WHERE Code = '1'", {});
        auto& f = tas::openAudit(QStringLiteral("CoagResults"));
        QCOMPARE(f.ListView->item(0)->text(), QStringLiteral("PT"));
        QCOMPARE(f.ListView->item(1)->text(), QStringLiteral("APTT"));
        QVERIFY(tas::paneText(f).startsWith(QStringLiteral("Audit Trail for PT\n\n")));
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(f.rtb->viewport(), Qt::LeftButton, {},
                          tas::pointAt(f.rtb, tas::linkOf(f.rtb, QStringLiteral("Result")) + 4));
        // The row must come back in CoagResults, which shows that the restore follows the table
        // the screen was opened with.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM CoagResults WHERE Code = '1'").toInt(), 1);
    }

    // ---- the demographics audit view

    void demographicsView_data()
    {
        // The number is an index into optShow, the pair of buttons that choose the view.
        QTest::addColumn<int>("show"); // 0 All, 1 Only Changes
        QTest::addColumn<bool>("withAudit");
        QTest::addColumn<QString>("expected"); // "@" for the header line
        // The operator and time come from the row that demographicsView inserts, so the two have
        // to be changed together.
        const QString heading = QStringLiteral("Current Record entered by AB at 01/03/2026 08:30:00\n\n");
        const QString rule = QStringLiteral("\n\n") + QString(40, '-') + QStringLiteral("\nAudit Records:\n");
        // Field names are padded to 20 characters and values to 25, so the expected texts are
        // built with the same widths.
        const QString name = QStringLiteral("PatName").leftJustified(20);
        QTest::newRow("only changes of a row never changed") << 1 << false << heading + rule + "No Changes Made";
        QTest::newRow("every field of a row never changed")
            << 0 << false << "@" + name + QStringLiteral("Ann Other").leftJustified(25) + "\n";
        QTest::newRow("only changes of a changed row")
            << 1 << true
            << heading + name + QStringLiteral("Ann Other").leftJustified(25) + " See below for changes\n" + rule
                   + "\nPatName\n@ Ann Changed Ann Smith to Ann Other\n\n";
    }
    void demographicsView()
    {
        QFETCH(int, show);
        QFETCH(bool, withAudit);
        QFETCH(QString, expected);
        // Both cases end with the current name Ann Other: one is inserted that way, the other
        // starts as Ann Smith and is updated.
        db::exec(0,
                 "INSERT INTO Demographics (SampleID, PatName, Operator, DateTimeDemographics) VALUES (?, ?, 'AB', ?)",
                 {tas::Sample, withAudit ? "Ann Smith" : "Ann Other", QDateTime(QDate(2026, 3, 1), QTime(8, 30))});
        if (withAudit)
            tas::asUser("Ann", "UPDATE Demographics SET PatName = 'Ann Other' WHERE SampleID = ?", {tas::Sample});
        auto& f = qvtest::openScreen<qv::frmArchiveNew>([](qv::frmArchiveNew& s) {
            s.setTableName(QStringLiteral("Demographics"));
            s.setSampleID(QString::number(tas::Sample));
        });
        // Only Changes is the choice on opening, so just the rows that want every field need a
        // click.
        QVERIFY(f.optShow[1]->isChecked());
        if (show == 0)
            QTest::mouseClick(f.optShow[0], Qt::LeftButton);
        QString text = f.rtb->toPlainText();
        if (withAudit) {
            const QDateTime at = db::scalar(0, "SELECT ArchiveDateTime FROM DemographicsAudit").toDateTime();
            text.replace(at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), QStringLiteral("@"));
        }
        // A text that starts with @ is looked for inside the pane without that sign, because the
        // view of all fields holds more lines than the one expected. Other texts have to match the
        // whole pane.
        if (expected.startsWith('@'))
            QVERIFY2(text.contains(expected.mid(1)), qPrintable(text));
        else
            QCOMPARE(text, expected);
    }

    void demographicsViewOrdersByKindNotTime()
    {
        // Writes the audit row directly instead of through the trigger, so that the test can
        // choose its archive time and who made it.
        auto audit = [](const QString& name, const QString& op, const QDateTime& at, const QVariant& ward) {
            db::exec(0,
                     "INSERT INTO DemographicsAudit (SampleID, PatName, Operator, Ward, ArchivedBy, ArchiveDateTime) "
                     "VALUES (?, ?, ?, ?, 'Ann', ?)",
                     {tas::Sample, name, op, ward, at});
        };
        // An audit row dated after the current row's stand-in time of old.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Operator, Ward, Clinician) VALUES (?, 'New', 'AB', 'W1', 'Dr X')",
                 {tas::Sample});
        // The archive time in 2031 is later than that of any live entry here, yet the live row has
        // to remain the current record. Clinician is not among the columns written, so it stays
        // NULL, while the ward is passed as an empty text.
        audit(QStringLiteral("Old"), QStringLiteral("ZZ"), QDateTime(QDate(2031, 1, 1), QTime(10, 0)), QString());
        auto& f = qvtest::openScreen<qv::frmArchiveNew>([](qv::frmArchiveNew& s) {
            s.setTableName(QStringLiteral("Demographics"));
            s.setSampleID(QString::number(tas::Sample));
        });
        QString text = f.rtb->toPlainText();
        // DateTimeDemographics was not filled in, so the heading says Unknown, followed by blanks,
        // where the date would stand.
        QVERIFY2(text.startsWith(QStringLiteral("Current Record entered by AB at Unknown            \n\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("01/01/2031 10:00:00 Ann Changed Old to New\n")), qPrintable(text));
        // An empty text shows as blank, a field that held nothing shows nothing.
        QVERIFY2(text.contains(QStringLiteral("Ann Changed <Blank>  to W1\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Ann Changed  to Dr X\n")), qPrintable(text));

        // Without a current row the newest audit row stands in for it.
        db::exec(0, "DELETE FROM Demographics");
        // The audit rows go as well, since the one from 2031 would otherwise be the newest and be
        // taken for the current record.
        db::exec(0, "DELETE FROM DemographicsAudit");
        audit(QStringLiteral("Older"), QStringLiteral("OL"), QDateTime(QDate(2026, 1, 1), QTime(9, 0)), "W1");
        audit(QStringLiteral("Newer"), QStringLiteral("NE"), QDateTime(QDate(2026, 2, 1), QTime(9, 0)), "W1");
        f.cmdStart->click();
        text = f.rtb->toPlainText();
        // NE is the operator of the February row, the newer of the two. The January row is then
        // shown as the change that led to it.
        QVERIFY2(text.startsWith(QStringLiteral("Current Record entered by NE at ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("01/01/2026 09:00:00 Ann Changed Older to Newer\n")), qPrintable(text));

        f.cmdPrint->click();
        // Printing goes to a PDF in the folder set by init, and the text is read back from the
        // last document.
        const QString printed = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(printed.contains(QStringLiteral("Audit Records:")), qPrintable(printed));

        // Sample 404 has neither a live nor an audit row, so there is nothing that could stand in
        // for the current record.
        f.txtSampleId->setText(QStringLiteral("404"));
        f.cmdStart->click();
        QCOMPARE(f.rtb->toPlainText(), QStringLiteral("No Current Record found.\n"));
    }

    // ---- the archive view

    void archiveRefusesABoxWithoutANumber_data()
    {
        QTest::addColumn<QString>("typed");
        // Says whether Start clears the box: it does for "abc" and "0", while 4711.7 stays as
        // typed.
        QTest::addColumn<bool>("emptied");
        QTest::newRow("text") << "abc" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("a number with a fraction finds no sample, not the one it would be cut to")
            << QString::number(tas::Sample) + ".7" << false;
    }
    void archiveRefusesABoxWithoutANumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, emptied);
        // Sample 4711 exists, so if 4711.7 were cut to a whole number its row would appear in the
        // grid.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'Ann')", {tas::Sample});
        auto& f = qvtest::openScreen<qv::frmArchive>();
        f.txtSampleId->setText(typed);
        f.cmdStart->click();
        QCOMPARE(f.txtSampleId->text(), emptied ? QString() : typed);
        // An empty heading and an empty first cell show that no table was read into the grid.
        QCOMPARE(f.grdArchive->textMatrix(0, 1), QString());
        QCOMPARE(f.grdArchive->textMatrix(1, 0), QString());
    }

    void archiveReadsTheChosenTableOnStart()
    {
        // The two names differ so that each grid can be told by its content: Ann in the live
        // table, Anne in the archive table.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'Ann')", {tas::Sample});
        db::exec(0, "INSERT INTO ArcDemographics (SampleID, PatName) VALUES (?, 'Anne')", {tas::Sample});
        auto& f = qvtest::openScreen<qv::frmArchive>();
        QCOMPARE(f.currentTable(), QStringLiteral("Demographics"));
        f.txtSampleId->setText(QString::number(tas::Sample));
        f.cmdStart->click();
        // Column 0 holds the row's label, so the table's columns start at 1.
        QCOMPARE(f.grdArchive->textMatrix(0, 1), QStringLiteral("SampleID"));
        QCOMPARE(f.grdArchive->textMatrix(0, 4), QStringLiteral("PatName"));
        // grdArchive shows the live row, labelled Current, while grdArc shows the archived one
        // without a label.
        QCOMPARE(tas::gridColumn(f.grdArchive, 0), QStringList{"Current"});
        QCOMPARE(f.grdArchive->textMatrix(1, 4), QStringLiteral("Ann"));
        QCOMPARE(tas::gridColumn(f.grdArc, 0), QStringList{""});
        QCOMPARE(f.grdArc->textMatrix(1, 4), QStringLiteral("Anne"));
        QCOMPARE(f.grdArchive->colWidth(4), 1000);
        // Columns beyond the declared ones have width 0 and so are hidden. With the label in
        // column 0, the declared ones fill 1 to named and the first hidden one is named + 1.
        const int named = int(qv::statistics::DeclaredColumns("Demographics").size());
        QCOMPARE(f.grdArchive->colWidth(named + 1), 0);

        // The grids scroll together.
        f.grdArchive->setLeftCol(5);
        QCOMPARE(f.grdArc->leftCol(), f.grdArchive->leftCol());

        // Another table changes nothing until Start.
        f.optCh[3]->click();
        // Ann is still on show because choosing a table does not read it; the grid changes when
        // Start is clicked.
        QCOMPARE(f.grdArchive->textMatrix(1, 4), QStringLiteral("Ann"));
        f.cmdStart->click();
        QCOMPARE(f.grdArchive->textMatrix(0, 2), QStringLiteral("Code"));
        // The sample has no rows in the newly chosen table, so the label Current is gone and a
        // single blank row is left.
        QCOMPARE(tas::gridColumn(f.grdArchive, 0), QStringList{""});
    }

    void archiveDepartmentButtonsOpenTheAuditTrail()
    {
        auto& f = qvtest::openScreen<qv::frmArchive>();
        f.txtSampleId->setText(QString::number(tas::Sample));
        QString typed;
        // Starts as true so that the last check fails if the action below is not run.
        bool listed = true;
        // The action runs on the audit screen that the button opens. What it reads is kept in
        // local variables because it unloads the screen before the checks are made.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& audit = static_cast<qv::frmAudit&>(d);
            typed = audit.txtSampleID->text();
            listed = audit.ListView->count() > 0;
            audit.unload();
        });
        f.cmdEndocrinology->click();
        QCOMPARE(qv::BoxHook::last().kind, QStringLiteral("frmAudit"));
        QCOMPARE(typed, QString::number(tas::Sample));
        // The sample has no results, so the number is passed on to the audit screen but its list
        // stays empty.
        QVERIFY(!listed);
    }

    // ---- the ward enquiries log

    void wardLogListsTheTickedBoxes_data()
    {
        // The numbers index optDept. As the row names show, 0 is Haem, 1 and 2 are Bio and Coag, 3
        // is Log In/Out, 4 All, 5 End, 6 Imm, 7 Faeces and 8 Urine.
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QString>("letters");
        QTest::newRow("Imm alone: its history and graphs") << QList<int>{6} << "IJ";
        QTest::newRow("End alone") << QList<int>{5} << "UV";
        QTest::newRow("Faeces alone") << QList<int>{7} << "Q";
        QTest::newRow("Urine alone") << QList<int>{8} << "P";
        QTest::newRow("Haem with the overview") << QList<int>{0} << "AFGHR";
        // Haem alone lists A as well, so A is the overview they share. With two boxes ticked that
        // ask for it, its events must still be listed once.
        QTest::newRow("Bio and Coag share the overview once") << QList<int>{1, 2} << "ABCDE";
        QTest::newRow("Log In/Out") << QList<int>{3} << "LMOX";
        QTest::newRow("All with Haem: every letter") << QList<int>{0, 4} << "ABCDEFGHIJLMOPQRSTUVXZ";
        QTest::newRow("no box") << QList<int>{} << "";
    }
    void wardLogListsTheTickedBoxes()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(QString, letters);
        // One event for each letter, a minute apart from 08:00 today, so they fall within the
        // dates the screen opens with.
        const QString all = QStringLiteral("ABCDEFGHIJLMOPQRSTUVXZ");
        for (int i = 0; i < all.size(); ++i)
            tas::viewed(all.mid(i, 1), QDateTime(QDate::currentDate(), QTime(8, 0).addSecs(60 * i)));
        auto& f = qvtest::openScreen<qv::frmViewWards>();
        // Each click refills the grid by itself; no refresh is asked for here.
        for (int b : boxes)
            f.optDept[size_t(b)]->click();
        QStringList charts = tas::gridColumn(f.g, 0);
        // An empty grid still has a blank row, which is dropped so that the row with no box
        // compares equal to an empty text.
        charts.removeAll(QString());
        // The grid is in order of time and the expected letters are in alphabetical order. Sorting
        // keeps duplicates, so an event listed twice would still show.
        std::sort(charts.begin(), charts.end());
        QCOMPARE(charts.join(QString()), letters);
        if (letters == QLatin1String("IJ")) {
            // Newest first, with the letter's text.
            QCOMPARE(f.g->textMatrix(1, 6), QStringLiteral("Immunology Graphs"));
            // J is at index 9 of the letters, so its event is at 08:09, one minute after that of
            // I, and comes first.
            QCOMPARE(f.g->textMatrix(1, 1), QDate::currentDate().toString(QStringLiteral("dd/MM/yy")) + " 08:09:00");
        }
    }

    void wardLogCoversWholeDays()
    {
        const QDate day(2026, 5, 4);
        // B and C lie on the first and last second of the two days asked for. D is one second too
        // late and E one second too early, so both must be missing.
        tas::viewed("B", QDateTime(day, QTime(0, 0)));
        tas::viewed("C", QDateTime(day.addDays(1), QTime(23, 59, 59)));
        tas::viewed("D", QDateTime(day.addDays(2), QTime(0, 0)));
        tas::viewed("E", QDateTime(day.addDays(-1), QTime(23, 59, 59)));
        auto& f = qvtest::openScreen<qv::frmViewWards>();
        f.optDept[4]->click();
        f.dtFrom->setDate(day);
        f.dtTo->setDate(day.addDays(1));
        f.cmdRefresh->click();
        QCOMPARE(tas::gridColumn(f.g, 0), (QStringList{"C", "B"}));
        // The heading sorts descending first, then ascending.
        f.g->clickCell(0, 0);
        // The grid already stood as C, B, so the second click, which turns it round, is what shows
        // that the heading sorts.
        QCOMPARE(tas::gridColumn(f.g, 0), (QStringList{"C", "B"}));
        f.g->clickCell(0, 0);
        QCOMPARE(tas::gridColumn(f.g, 0), (QStringList{"B", "C"}));
    }

    // The time and the date of birth read day first; a heading click sorts
    // them as dates, not as text.
    void wardLogSortsDatesAsDates_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("charts"); // top to bottom
        // Shown day first, the times begin 03/01, 02/03 and 01/02. Sorted downwards as text they
        // would read ABC; as dates, March, February and January give BCA.
        QTest::newRow("Date/Time: latest first on the first click") << 1 << 1 << "BCA";
        QTest::newRow("Date/Time: earliest first on the second") << 1 << 2 << "ACB";
        // C was born in 1960 and A in 1950. B has no date and is expected at the bottom in both
        // directions, so the second click does not simply reverse the first.
        QTest::newRow("Dob: youngest first, one without a date last") << 4 << 1 << "CAB";
        QTest::newRow("Dob: eldest first, one without a date last") << 4 << 2 << "ACB";
    }
    void wardLogSortsDatesAsDates()
    {
        QFETCH(int, col);
        QFETCH(int, clicks);
        QFETCH(QString, charts);
        // Times 3 Jan, 2 Mar, 1 Feb (days falling as the months rise); births
        // 3 Jan 1950, none, 2 Mar 1960.
        const QList<std::tuple<QString, QDateTime, QVariant>> events{
            {"A", QDateTime(QDate(2026, 1, 3), QTime(9, 0)), QDate(1950, 1, 3)},
            {"B", QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QVariant()},
            {"C", QDateTime(QDate(2026, 2, 1), QTime(9, 0)), QDate(1960, 3, 2)},
        };
        // A missing birth date is passed as an empty QVariant, the others as midnight of the day.
        for (const auto& [chart, at, dob] : events)
            db::exec(0, "INSERT INTO ViewedReports (DateTime, Chart, Name, Dob, Viewer, Discipline) VALUES (?, ?, 'Ward Patient', ?, 'Nurse', 'B')",
                     {at, chart, dob.isNull() ? QVariant() : QVariant(QDateTime(dob.toDate(), QTime(0, 0)))});
        auto& f = qvtest::openScreen<qv::frmViewWards>();
        f.optDept[4]->click();
        f.dtFrom->setDate(QDate(2026, 1, 1));
        f.dtTo->setDate(QDate(2026, 3, 31));
        f.cmdRefresh->click();
        for (int i = 0; i < clicks; ++i)
            f.g->clickCell(0, col);
        QCOMPARE(tas::gridColumn(f.g, 0).join(QString()), charts);
    }

    void wardLogKeepsTheFirstFourTicks_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("ticked"); // boxes 0 to 3 as ticked at opening
        QTest::newRow("nothing kept") << "" << "0000";
        // The stored text is read by position: the 1 is box 0, the 0 is box 1, and boxes 2 and 3,
        // which have no character, stay unticked.
        QTest::newRow("a stored 10 ticks Haem only") << "10" << "1000";
        QTest::newRow("all four") << "1111" << "1111";
    }
    void wardLogKeepsTheFirstFourTicks()
    {
        QFETCH(QString, kept);
        QFETCH(QString, ticked);
        // An empty entry stands for a setting that does not exist, so it is deleted and not saved
        // as an empty text.
        if (kept.isEmpty())
            qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("Check"));
        else
            qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("Check"), kept);
        auto& f = qvtest::openScreen<qv::frmViewWards>();
        QString shown;
        for (int i = 0; i < 4; ++i)
            shown += f.optDept[size_t(i)]->isChecked() ? '1' : '0';
        QCOMPARE(shown, ticked);
        // Boxes from 4 on are not kept, so they open unticked even when all four stored ones are
        // ticked.
        for (int i = 4; i < qv::statistics::WardBoxCount; ++i)
            QVERIFY(!f.optDept[size_t(i)]->isChecked());
        f.optDept[2]->click();
        f.optDept[5]->click();
        // The ticks are saved on unloading, so the screen has to be unloaded before the setting is
        // read.
        f.unload();
        QString expected = ticked;
        // The click turned box 2 round, so 1000 becomes 1010 and 1111 becomes 1101. Box 5 was
        // ticked too but leaves no trace in the stored text.
        expected[2] = ticked[2] == '1' ? '0' : '1';
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("Check")), expected);
    }
};

QV_TEST(TestAuditScreens)

#include "tst_auditscreens.moc"
