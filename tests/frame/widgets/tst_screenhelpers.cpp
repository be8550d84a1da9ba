// The screen halves of the date and report-text helpers: the date boxes
// marked when their sequence is wrong, and formatted pieces of a report box.
#include "frame/widgets/basDatesScreen.h"
#include "frame/widgets/basTextScreen.h"
#include "support/TestSupport.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

// Runs two screen helpers on widgets built in the test itself. The first test gives SetDatesColour
// a form of named boxes, changes one date or time per step and checks that the marking follows
// both ways. The second appends two pieces with AddFormattedText and reads the character formats
// back by position. init() cleans up before each of them.
class TestScreenHelpers : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void setDatesColour()
    {
        QWidget frm;
        // frm owns the boxes made here. SetDatesColour is handed only frm, so the object names
        // tell it which box is which.
        auto date = [&](const char* name, QDate d) {
            auto* e = new QDateEdit(d, &frm);
            e->setObjectName(QLatin1String(name));
            return e;
        };
        auto* sample = date("dtSampleDate", QDate(2024, 3, 1));
        date("dtRecDate", QDate(2024, 3, 1));
        date("dtRunDate", QDate(2024, 3, 2));
        auto time = [&](const char* name) {
            auto* e = new QLineEdit(&frm);
            e->setObjectName(QLatin1String(name));
            e->setInputMask(QStringLiteral("99:99"));
            return e;
        };
        auto* sampleTime = time("tSampleTime");
        auto* recTime = time("tRecTime");
        auto* fra = new QGroupBox(QStringLiteral("Sample Date"), &frm);
        fra->setObjectName(QStringLiteral("fraDate"));
        QList<QWidget*> marked{fra};
        for (const char* name : {"lblDate_0", "lblDate_1"}) {
            auto* l = new QLabel(&frm);
            l->setObjectName(QLatin1String(name));
            marked << l;
        }
        auto* err = new QLabel(QStringLiteral("Date Sequence Error"), &frm);
        err->setObjectName(QStringLiteral("lblDateError"));
        // A child reports isVisible() only while its parent is shown; without this the error label
        // would fail each check(true).
        frm.show();

        auto check = [&](bool error) {
            qv::SetDatesColour(&frm);
            for (QWidget* w : marked) {
                QCOMPARE(w->font().bold(), error);
                QCOMPARE(w->palette().color(QPalette::WindowText) == QColor(255, 0, 0), error);
            }
            QCOMPARE(err->isVisible(), error);
        };
        check(false);
        sample->setDate(QDate(2024, 3, 2)); // after the received date
        check(true);
        sample->setDate(QDate(2024, 3, 1));
        check(false);
        // Sample and received dates are equal again, so the times decide: received at 10:00 is
        // before the sample of 10:15.
        sampleTime->setText(QStringLiteral("10:15"));
        recTime->setText(QStringLiteral("10:00"));
        check(true);
        // Under the mask a cleared box still reads ":", not an empty string.
        recTime->clear(); // an empty time box leaves the times out
        check(false);
    }

    void addFormattedText()
    {
        QTextEdit box;
        // The last argument is a colour number with red in its lowest byte, so 255 is pure red.
        qv::AddFormattedText(&box, "Title\r\n", 12, true, false, true, 255);
        qv::AddFormattedText(&box, "body", 10, false, true, false, 0);
        box.insertPlainText(" more"); // keeps the last attributes
        QCOMPARE(box.toPlainText(), QStringLiteral("Title\nbody more"));
        auto formatAt = [&](int pos) {
            QTextCursor c(box.document());
            // charFormat() describes the character before the cursor, hence one position further.
            c.setPosition(pos + 1);
            return c.charFormat();
        };
        const QTextCharFormat title = formatAt(0);
        QCOMPARE(title.fontWeight(), int(QFont::Bold));
        QVERIFY(title.fontUnderline());
        QCOMPARE(title.fontPointSize(), 12.0);
        QCOMPARE(title.foreground().color(), QColor(255, 0, 0));
        // The "\r\n" takes one position: "Title" fills 0 to 4, the break is 5, "body" starts at 6,
        // and 12 is the "o" of "more".
        const QTextCharFormat body = formatAt(6);
        QCOMPARE(body.fontWeight(), int(QFont::Normal));
        QVERIFY(body.fontItalic());
        QCOMPARE(body.fontPointSize(), 10.0);
        QCOMPARE(body.foreground().color(), QColor(0, 0, 0));
        QCOMPARE(formatAt(12).fontItalic(), true);
    }
};

QV_TEST(TestScreenHelpers)
#include "tst_screenhelpers.moc"
