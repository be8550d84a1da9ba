// Text pasted into a box loses its control characters before any handler
// reads it; what the program itself puts there stays as it is.
#include "frame/widgets/TypedText.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace tst_typedtext {

// A window of the boxes a screen holds, shown as a screen shows them.
struct Boxes {
    // The boxes are members, so they exist before this body runs. The guard therefore has to reach
    // boxes made before its first call, and it is called again with each further Boxes.
    Boxes()
    {
        qv::guardTypedText();
        auto* v = new QVBoxLayout(&window);
        // Without this the combo has no inner line edit and box("combo") would return null.
        combo.setEditable(true);
        for (QWidget* w : std::initializer_list<QWidget*>{&line, &combo, &plain, &rich})
            v->addWidget(w);
        window.show();
    }
    // Gives the widget that takes the keys, which for the combo is its inner line edit. A kind
    // outside the three names tested falls through to the rich-text box.
    QWidget* box(const QString& kind)
    {
        if (kind == "line")
            return &line;
        if (kind == "combo")
            return combo.lineEdit();
        return kind == "plain" ? static_cast<QWidget*>(&plain) : &rich;
    }
    QString text(const QString& kind)
    {
        if (kind == "line")
            return line.text();
        if (kind == "combo")
            return combo.currentText();
        return kind == "plain" ? plain.toPlainText() : rich.toPlainText();
    }
    // The window is made first and goes last, after the boxes it holds.
    QWidget window;
    QLineEdit line{&window};
    QComboBox combo{&window};
    QPlainTextEdit plain{&window};
    QTextEdit rich{&window};
};

} // namespace tst_typedtext

class TestTypedText : public QObject {
    Q_OBJECT
private slots:
    void pastedControlCharactersGo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // Built from a QChar because a NUL written inside a C literal would end the text there.
        const QString nul(QChar(0));
        QTest::newRow("a NUL in a single-line box") << "line" << "SMITH" + nul << "SMITH";
        QTest::newRow("a NUL inside a name") << "line" << "SM" + nul + "ITH" << "SMITH";
        QTest::newRow("tab, bell and line break in a single-line box") << "line" << "A\tB\aC\nD" << "ABCD";
        // The DEL ends its own literal: a hex escape takes in following hex digits, so a B
        // straight after it would be read as part of the number.
        QTest::newRow("DEL and a C1 control") << "line" << QStringLiteral("A\x7f") + QChar(0x85) + "B" << "AB";
        QTest::newRow("an editable combo's box") << "combo" << "Ward" + nul + "A" << "WardA";
        // The NUL and U+0001 go while the tab and the line break stay, so a multi-line box keeps
        // two characters that a single-line one drops.
        QTest::newRow("a multi-line box keeps tabs and line breaks") << "plain" << "A\tB\nC" + nul + "D\x01"
                                                                     << "A\tB\nCD";
        QTest::newRow("a rich-text box") << "rich" << "Note" + nul << "Note";
        QTest::newRow("plain text passes unchanged") << "line" << QString::fromUtf8("Ó Súilleabháin") << QString::fromUtf8("Ó Súilleabháin");
    }
    void pastedControlCharactersGo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        tst_typedtext::Boxes b;
        QApplication::clipboard()->setText(pasted);
        QWidget* box = b.box(kind);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(b.text(kind), kept);
    }

    // The caret starts at 1 and two of the three pasted characters survive, so it must end at 1 +
    // 2 = 3. Counting the dropped NUL would put it at 4, after the B.
    void theCaretStaysAfterThePastedText()
    {
        tst_typedtext::Boxes b;
        b.line.setText(QStringLiteral("AB"));
        b.line.setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
        b.line.setFocus();
        QTest::keyClick(&b.line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(b.line.text(), QStringLiteral("AxyB"));
        QCOMPARE(b.line.cursorPosition(), 3);
    }

    // U+0001 is lost when pasted but must survive here, so the guard has to act on input and not
    // on every change of a box's text.
    void textTheProgramPutsInStays()
    {
        tst_typedtext::Boxes b;
        const QString stored = QStringLiteral("A") + QChar(1) + QStringLiteral("B");
        b.line.setText(stored);
        b.plain.setPlainText(stored);
        QCOMPARE(b.line.text(), stored);
        QCOMPARE(b.plain.toPlainText(), stored);
    }
};

QV_TEST(TestTypedText)
#include "tst_typedtext.moc"
