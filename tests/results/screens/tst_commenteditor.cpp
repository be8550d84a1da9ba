// The comment editor of a result: F2 on the code before the caret, and the
// comment handed back by Save or Exit.
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/frmComment.h"
#include "support/TestSupport.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace qv;

// Drives a real comment editor through its widgets, with message box answers queued in BoxHook
// beforehand and the boxes shown read back from it afterwards. Each test builds its own editor,
// sets the discipline where it matters, loads a starting text with setComment, then types or
// clicks. The result is read in two places: txtComment holds what is on show, while Comment()
// holds what the caller would get.
class TestCommentEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again for each data row, so each case
    // starts with this one list entry. The code is stored in upper case while the test types
    // "abc", so the lookup has to cope with case.
    void init()
    {
        qvtest::clean();
        db::insert(qvtest::conn(), "Lists",
                   {{"ListType", "IM"}, {"Code", "ABC"}, {"Text", "Antibodies found"}, {"ListOrder", 1}, {"InUse", 1}});
    }

    void f2OnTheCodeBeforeTheCaret_data()
    {
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("after");
        // All three rows run with the same list entry stored, so only the discipline decides
        // between the list text and the plain upper-cased code.
        QTest::newRow("immunology expands") << "IMM" << "xx Antibodies found yy";
        QTest::newRow("biochemistry upper-cases") << "BIO" << "xx ABC yy";
        QTest::newRow("endocrinology upper-cases") << "END" << "xx ABC yy";
    }
    void f2OnTheCodeBeforeTheCaret()
    {
        qv::frmComment editor;
        QFETCH(QString, discipline);
        editor.Discipline = discipline;
        editor.setComment("xx abc yy");
        QTextCursor c = editor.txtComment->textCursor();
        // "xx " and "abc" are three characters each, so position 6 is right after the code and
        // before " yy".
        c.setPosition(6);
        editor.txtComment->setTextCursor(c);
        QTest::keyClick(editor.txtComment, Qt::Key_F2);
        QTEST(editor.txtComment->toPlainText(), "after");
        // The caret stands after the replacement, before the kept text.
        QCOMPARE(editor.txtComment->toPlainText().mid(editor.txtComment->textCursor().position()), QString(" yy"));
    }

    void exitKeepsTheGivenTextAndSaveHandsBackTheEdit()
    {
        qv::frmComment editor;
        editor.Discipline = "IMM";
        editor.setComment("Given");
        editor.txtComment->setPlainText("Edited");
        // The answer is queued before the click because the question is raised and answered inside
        // it.
        BoxHook::push(vbYes);
        editor.cmdExit->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QCOMPARE(editor.Comment(), QString("Given"));

        qv::frmComment second;
        second.setComment("Given");
        second.txtComment->setPlainText("Edited");
        second.cmdSave->click();
        QCOMPARE(second.Comment(), QString("Edited"));
    }

    // Every road off the editor with a typed comment asks first; No keeps
    // the typing on show, and a comment left as given asks nothing.
    void leavingATypedCommentAsks_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed"); // empty: the comment left as given
        QTest::newRow("Exit") << "exit" << "Edited";
        QTest::newRow("Escape") << "escape" << "Edited";
        QTest::newRow("the close box") << "close" << "Edited";
        QTest::newRow("Escape with the comment as given asks nothing") << "escape" << "";
    }
    void leavingATypedCommentAsks()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        qv::frmComment editor;
        editor.Discipline = "BIO";
        editor.setComment("Given");
        editor.show();
        if (!typed.isEmpty())
            editor.txtComment->setPlainText(typed);
        // Kept as a lambda so the same road can be taken twice, first answered No, then Yes.
        const auto leave = [&] {
            if (road == QLatin1String("exit"))
                editor.cmdExit->click();
            else if (road == QLatin1String("escape"))
                QTest::keyClick(&editor, Qt::Key_Escape);
            else
                editor.close();
        };
        // Empties the record so that the check for no boxes sees only what leaving raises.
        BoxHook::reset();
        if (typed.isEmpty()) {
            leave();
            QVERIFY(BoxHook::shown().isEmpty());
            QVERIFY(!editor.isVisible());
            return;
        }
        BoxHook::push(vbNo);
        leave();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.txtComment->toPlainText(), typed);
        // Leaving again must still work after a No, and Yes must then drop the typing: Comment()
        // gives "Given", not "Edited".
        BoxHook::push(vbYes);
        leave();
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.Comment(), QString("Given"));
        BoxHook::reset();
    }
};

QV_TEST(TestCommentEditor)
#include "tst_commenteditor.moc"
