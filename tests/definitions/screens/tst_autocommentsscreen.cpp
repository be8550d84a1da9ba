// The rule editor as a user works it: a new rule saved and listed first, the
// result-comment limit, deleting the marked rule only, and both exports.
#include "db/Sql.h"
#include "definitions/screens/frmAutoGenerateComments.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include "support/XlsxRead.h"
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace {

namespace tst_autocommentsscreen {
// Stores one test with S as sample type and in use. The short name doubles as the long name; the
// screen's list is searched by it, so the test with code "NA" is found as "Na".
void definition(const QString& code, const QString& shortName)
{
    db::insert(qvtest::conn(), "BioTestDefinitions",
               {{"Code", code}, {"ShortName", shortName}, {"LongName", shortName}, {"SampleType", "S"}, {"InUse", 1}});
}

// Stores a rule through AddAutoCommentRule instead of the screen, so a test can start with rules
// already there. All of them are "Greater than" rules for Biochemistry, dated over the whole of
// 2026. Type 1 is a result comment, the value the screen stores when optResultComment is checked;
// the default 0 is exported as "Generic".
void rule(const QString& parameter, const QString& v0, const QString& comment, int type = 0)
{
    AutoCommentRule a;
    a.discipline = "Biochemistry";
    a.parameter = parameter;
    a.criteria = "Greater than";
    a.value0 = v0;
    a.comment = comment;
    a.dateStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    a.dateEnd = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    a.commentType = type;
    AddAutoCommentRule(a);
}
} // namespace tst_autocommentsscreen

// Opens the editor for Biochemistry and chooses the test by its exact short name. A name that
// isn't in the list fails nothing here: the screen comes back with no test chosen by this helper.
std::unique_ptr<frmAutoGenerateComments> openOn(const QString& test)
{
    auto f = openScreen<frmAutoGenerateComments>([](frmAutoGenerateComments& s) { s.Discipline = "Biochemistry"; });
    const auto found = f->lstParameter->findItems(test, Qt::MatchExactly);
    if (!found.isEmpty()) {
        f->lstParameter->setCurrentItem(found.first());
        // Changing the current item from code sends no click, so the click handler is called
        // directly.
        f->lstParameter_Click();
    }
    return f;
}

namespace tst_autocommentsscreen {
// Reads one grid column from top to bottom. Row 0 holds the headings and is skipped, so a grid
// without rules gives an empty list.
QStringList column(const FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}
} // namespace tst_autocommentsscreen

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot of the same name.
class TestAutoCommentsScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and again before every data row, so neither rules nor recorded boxes
    // carry over from one to the next.
    void init()
    {
        qvtest::clean();
        BoxHook::reset();
        tst_autocommentsscreen::definition("K", "K");
        tst_autocommentsscreen::definition("NA", "Na");
    }

    void newRuleIsSavedAndListedFirst()
    {
        tst_autocommentsscreen::rule("K", "6", "Older rule");
        auto f = openOn("K");
        QCOMPARE(f->lblDiscipline->text(), QString("Biochemistry"));
        // The two tests stored by init.
        QCOMPARE(f->lstParameter->count(), 2);
        QCOMPARE(tst_autocommentsscreen::column(f->g, 3), QStringList{"Older rule"});
        QVERIFY(!f->cmdSave->isEnabled());
        f->cmbCriteria->setCurrentText("Between");
        f->txtValue0->setText("5");
        // The second bound is deliberately not a number: the rule is still saved, and its third
        // column is expected to be empty below.
        f->txtValue1->setText("abc");
        QTest::keyClicks(f->txtComment, "Check the sample");
        QVERIFY(f->cmdSave->isEnabled());
        f->cmdSave->click();
        QVERIFY(!f->cmdSave->isEnabled());
        QCOMPARE(tst_autocommentsscreen::column(f->g, 3), (QStringList{"Check the sample", "Older rule"}));
        QCOMPARE(tst_autocommentsscreen::column(f->g, 0).first(), QString("Between"));
        QCOMPARE(f->g->textMatrix(1, 1), QString("5"));
        QVERIFY(f->g->textMatrix(1, 2).isEmpty());
        QVERIFY(f->txtComment->toPlainText().isEmpty());
        // The new rule is stored without a place, its ListOrder being null, while the older one
        // has place 1; the grid still lists the new one first.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT ListOrder FROM AutoComments WHERE Comment = 'Older rule'").toInt(), 1);
        QVERIFY(db::scalar(qvtest::conn(), "SELECT ListOrder FROM AutoComments WHERE Comment = 'Check the sample'").isNull());
    }

    void textRuleAndResultComment()
    {
        auto f = openOn("Na");
        QFocusEvent focus(QEvent::FocusIn);
        // Sending the focus event directly switches the screen to text mode without depending on
        // which window is active.
        QApplication::sendEvent(f->txtText, &focus);
        QVERIFY(!f->numericMode());
        QTest::keyClicks(f->txtText, "Pos");
        const QString long200(200, QChar('x'));
        f->txtComment->setPlainText(long200);
        // The option is checked after the 200 characters are in, so this covers cutting a text
        // already typed down to 95, not just limiting further typing.
        f->optResultComment->setChecked(true);
        QCOMPARE(f->txtComment->toPlainText().size(), 95);
        QCOMPARE(f->lblMaximum->text(), QString("(Maximum 95 characters)"));
        f->cmdSave->click();
        // The three columns are joined so that one comparison covers them. "Starts with" was never
        // picked here: it is the criterion the screen holds in text mode.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Criteria || '/' || Value0 || '/' || CommentType FROM AutoComments").toString(),
                 QString("Starts with/Pos/1"));
        QCOMPARE(f->g->cellBackColor(1, 3), QColor(Qt::green));
    }

    void emptyCommentSavesNothing()
    {
        auto f = openOn("K");
        // The handler is called directly because Save is disabled while nothing is typed, and
        // click() on a disabled button does nothing.
        f->cmdSave_Click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AutoComments").toInt(), 0);
        QVERIFY(f->txtComment->styleSheet().contains("red"));
    }

    void deleteRemovesOnlyTheMarkedRule()
    {
        // Both rules have the same comment and differ only in the value, so a delete that matched
        // on the comment would remove both.
        tst_autocommentsscreen::rule("K", "6", "High");
        tst_autocommentsscreen::rule("K", "7", "High");
        auto f = openOn("K");
        QCOMPARE(f->g->rows(), 3);
        QVERIFY(!f->cmdDelete->isEnabled());
        // The order of the two rules is not assumed: the row showing 7 is looked up, and 6 must be
        // the one left.
        const int marked = f->g->textMatrix(1, 1) == "7" ? 1 : 2;
        f->g->clickCell(marked, 0);
        QVERIFY(f->cmdDelete->isEnabled());
        f->cmdDelete->click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Value0 FROM AutoComments").toString(), QString("6"));
        QCOMPARE(tst_autocommentsscreen::column(f->g, 1), QStringList{"6"});
    }

    // A move stores the order shown only over the places read with the list:
    // a rule moved at another workstation since is not moved back; told once,
    // the order moved stays on show, and a second move stores it knowingly.
    void aMoveOverAMoveElsewhereIsRefused()
    {
        for (const char* v : {"6", "7", "8"})
            tst_autocommentsscreen::rule("K", v, QStringLiteral("Above %1").arg(QLatin1String(v)));
        // Gives the rules places 1 to 3 in order of value: place 1 goes to "6", 2 to "7" and 3 to
        // "8".
        for (int place = 1; place <= 3; ++place)
            db::exec(qvtest::conn(), "UPDATE AutoComments SET ListOrder = ? WHERE Value0 = ?", {place, QString::number(place + 5)});
        auto f = openOn("K");
        QCOMPARE(tst_autocommentsscreen::column(f->g, 1), (QStringList{"6", "7", "8"}));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Place 0 puts "8" first in the table, so the stored order is 8, 6, 7 while the screen
        // still shows 6, 7, 8.
        db::exec(other, "UPDATE AutoComments SET ListOrder = 0 WHERE Value0 = '8'");
        // Reads the order from the table, apart from the grid, since the two are meant to differ
        // after the refused move.
        auto stored = [] {
            QStringList out;
            for (const db::Row& r : db::rows(qvtest::conn(), "SELECT Value0 FROM AutoComments ORDER BY ListOrder"))
                out << r[0].toString();
            return out;
        };
        f->g->clickCell(1, 0);
        // Cleared just before the move so that the count of one box below belongs to this move
        // alone.
        BoxHook::reset();
        QTest::mouseClick(f->cmdMoveDown, Qt::LeftButton);
        QCOMPARE(stored(), (QStringList{"8", "6", "7"}));
        QCOMPARE(BoxHook::shown().size(), 1);
        QVERIFY2(BoxHook::last().text.contains("at another workstation"), qPrintable(BoxHook::last().text));
        QCOMPARE(tst_autocommentsscreen::column(f->g, 1), (QStringList{"7", "6", "8"}));
        // No row is clicked again: the mark has followed "6" to row 2, so this move takes it from
        // 7, 6, 8 to 7, 8, 6.
        QTest::mouseClick(f->cmdMoveDown, Qt::LeftButton);
        QCOMPARE(tst_autocommentsscreen::column(f->g, 1), (QStringList{"7", "8", "6"}));
        QCOMPARE(stored(), (QStringList{"7", "8", "6"}));
    }

    // A rule that cannot be deleted (the rules' table held or gone) is told
    // once, and the list stays as stored.
    void aDeleteThatFailsIsTold()
    {
        tst_autocommentsscreen::rule("K", "6", "High");
        tst_autocommentsscreen::rule("K", "7", "High");
        auto f = openOn("K");
        f->g->clickCell(1, 0);
        BoxHook::reset();
        // With the table renamed, the delete statement fails. The name is put back straight after
        // the click, because the count below reads the same table.
        db::exec(qvtest::conn(), "ALTER TABLE AutoComments RENAME TO AutoCommentsAway");
        f->cmdDelete->click();
        db::exec(qvtest::conn(), "ALTER TABLE AutoCommentsAway RENAME TO AutoComments");
        QCOMPARE(BoxHook::texts(), QStringList{"\"Delete\" could not be done. Nothing was changed."});
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AutoComments").toInt(), 2);
        // The heading row and both rules.
        QCOMPARE(f->g->rows(), 3);
    }

    void exportsReadBack()
    {
        setExportFolder(qvtest::tempDir());
        tst_autocommentsscreen::rule("K", "6", "Potassium high", 1);
        tst_autocommentsscreen::rule("Na", "150", "Sodium high");
        auto f = openOn("K");
        // Documents are counted from here, so earlier exports in the same run do not matter.
        const int before = int(openedDocuments().size());
        f->cmdExcel->click();
        QCOMPARE(int(openedDocuments().size()), before + 1);
        xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text.value("A1"), QString("List of Auto Generated Comment  for K"));
        QVERIFY(s.text.values().contains("Potassium high"));

        f->cmdExcelAll->click();
        QCOMPARE(int(openedDocuments().size()), before + 2);
        s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text.value("A1"), QString("List of Auto Generated Comment  for All Tests"));
        const QStringList texts = s.text.values();
        // One rule of each type was stored, so both type names must appear in the sheet for all
        // tests.
        QVERIFY(texts.contains("Result") && texts.contains("Generic"));
        QVERIFY(texts.contains("Sodium high") && texts.contains("Potassium high"));

        // A test without rules has nothing to export.
        f = openOn("Na");
        db::exec(qvtest::conn(), "DELETE FROM AutoComments");
        // The rules were deleted behind the screen's back, so the grid is filled again before the
        // export; until then it was loaded with the sodium rule.
        f->FillG();
        f->cmdExcel->click();
        QCOMPARE(BoxHook::last().text, QString("Nothing to export"));
    }

    // A rule typed and not saved is asked about on leaving with the
    // laboratory's question, "Cancel without Saving?": No keeps the screen and
    // the rule, Yes gives the rule up and closes; only "&Save" stores it.
    void closingWithAnUnsavedRuleAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saved");
        QTest::newRow("No keeps the screen") << int(vbNo) << false << 0;
        QTest::newRow("Yes gives the rule up") << int(vbYes) << true << 0;
    }
    void closingWithAnUnsavedRuleAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, saved);
        auto f = openOn("K");
        QTest::keyClicks(f->txtComment, "x");
        // The answer is queued before the screen is closed, as the question comes up inside
        // unload().
        BoxHook::push(answer);
        QCOMPARE(f->unload(), closed);
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QCOMPARE(f->txtComment->toPlainText(), closed ? QString() : QString("x"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AutoComments WHERE Parameter = 'K' AND Comment = 'x'").toInt(),
                 saved);
    }

    // Another test chosen with a rule typed goes through the same question:
    // No stays on the test with the rule, Yes shows the other test with an
    // empty rule, the rule given up. A rule typed and typed back, or saved,
    // asks nothing.
    void anotherTestWithARuleTypedAsks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("saved");
        QTest::newRow("No stays") << "High" << int(vbNo) << 1 << "K" << "High" << 0;
        QTest::newRow("Yes moves on, the rule given up") << "High" << int(vbYes) << 1 << "Na" << "" << 0;
        // The queued Yes is not used in this row, since no question is expected.
        QTest::newRow("typed and typed back asks nothing") << "" << int(vbYes) << 0 << "Na" << "" << 0;
    }
    void anotherTestWithARuleTypedAsks()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(QString, shown);
        QFETCH(QString, comment);
        QFETCH(int, saved);
        auto f = openOn("K");
        QTest::keyClicks(f->txtComment, "High");
        if (typed.isEmpty())
            f->txtComment->clear();
        const qsizetype before = BoxHook::shown().size();
        BoxHook::push(answer);
        const auto na = f->lstParameter->findItems("Na", Qt::MatchExactly);
        QVERIFY(!na.isEmpty());
        // This already moves the selection to "Na", so after a No the click handler has to set it
        // back to "K".
        f->lstParameter->setCurrentItem(na.first());
        f->lstParameter_Click();
        QCOMPARE(BoxHook::shown().size() - before, qsizetype(questions));
        QCOMPARE(f->lstParameter->currentItem()->text(), shown);
        QCOMPARE(f->txtComment->toPlainText(), comment);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM AutoComments WHERE Parameter = 'K'").toInt(), saved);
        // Nothing is left to ask about once the rule is saved or given up.
        if (shown != QLatin1String("K")) {
            // The screen now shows "Na" with an empty rule, so closing it must add no further box.
            const qsizetype after = BoxHook::shown().size();
            QVERIFY(f->unload());
            QCOMPARE(BoxHook::shown().size(), after);
        }
    }
};

QV_TEST(TestAutoCommentsScreen)
#include "tst_autocommentsscreen.moc"
