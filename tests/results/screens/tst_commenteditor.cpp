// The comment editor of a result: F2 on the code before the caret, and the
// comment handed back by Save or Exit.
#include "db/Sql.h"
#include "results/screens/frmComment.h"
#include "support/TestSupport.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

class TestCommentEditor : public QObject {
    Q_OBJECT
private slots:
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
        editor.cmdExit->click();
        QCOMPARE(editor.Comment(), QString("Given"));

        qv::frmComment second;
        second.setComment("Given");
        second.txtComment->setPlainText("Edited");
        second.cmdSave->click();
        QCOMPARE(second.Comment(), QString("Edited"));
    }
};

QV_TEST(TestCommentEditor)
#include "tst_commenteditor.moc"
