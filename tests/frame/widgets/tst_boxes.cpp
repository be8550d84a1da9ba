// Message, input and time boxes, the pickers, the test hook and the screen base.
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QScopeGuard>
#include <QCalendarWidget>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using qv::BoxHook;

namespace {

// Presses a key as a person would: on the widget that has the focus.
void press(QDialog& d, Qt::Key key)
{
    // When no control of the dialog has the focus, the key goes to the dialog itself.
    QWidget* w = d.focusWidget() ? d.focusWidget() : &d;
    QTest::keyClick(w, key);
}

// The index into b is the code the button returns, 1 to 7, so captions come in the order of codes
// and not as placed on the box. The dialog must be on screen, since isVisible() is false before
// that.
QStringList visibleButtons(qv::fvqxMsgBox& box)
{
    QStringList out;
    for (int k = 1; k <= 7; ++k)
        if (box.b[k]->isVisible())
            out.append(box.b[k]->text());
    return out;
}

// Takes every key its control is given.
class SwallowKeys : public QObject {
public:
    // Returning true ends the key press here, before the watched control sees it. Other events
    // pass through.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::KeyPress; }
};

// A screen that counts its activations and unloads and can refuse to be closed, so the tests can
// see which of the form events ran.
class frmIdle : public qv::Screen {
    Q_OBJECT
public:
    frmIdle()
    {
        bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("pBar"));
    }
    QProgressBar* bar;
    bool refuse = false;
    int unloads = 0;
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
    // False keeps the screen open: unload() then returns false and Form_Unload() does not run.
    bool Form_QueryUnload() override { return !refuse; }
    void Form_Unload() override { ++unloads; }
};

} // namespace

// A modal box blocks its caller, so a test queues an answer or an action in BoxHook first and then
// makes the call. An action gets the dialog while it is shown and works it like a person; a plain
// answer settles it without one. Answers are used up in the order queued, and cleanup() checks
// that none is left.
class TestBoxes : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        BoxHook::reset();
    }
    void cleanup()
    {
        // An answer left over means that a box the test expected did not come up.
        QCOMPARE(BoxHook::pending(), 0);
        // The clock setting is shared by all tests, so one that switched to manual must not leave
        // it so for the next.
        qv::Clock::setManual(false);
    }

    // The flags are sums: the low part picks the buttons, 32 the question icon, 256 or 512 the
    // second or third button as default. 292 is 256 + 32 + 4, Yes and No with a question icon and
    // the second default.
    void buttonsReturnTheirCodes_data()
    {
        QTest::addColumn<long>("flags");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<long>>("codes");
        QTest::addColumn<long>("escape"); // the cancelling choice
        QTest::addColumn<long>("enter");
        QTest::newRow("OK") << 0L << QStringList{"O. K."} << QList<long>{1} << 1L << 1L;
        QTest::newRow("OK Cancel") << 1L << QStringList{"O. K.", "&Cancel"} << QList<long>{1, 2} << 2L << 1L;
        QTest::newRow("Abort Retry Ignore") << 2L << QStringList{"&Abort", "&Retry", "&Ignore"}
                                            << QList<long>{3, 4, 5} << 3L << 3L;
        // Enter presses No here although no default is asked for in the flags; with 512 added, as
        // in the row for 515, it presses Cancel.
        QTest::newRow("Yes No Cancel") << 3L << QStringList{"&Cancel", "&Yes", "&No"} << QList<long>{6, 7, 2} << 2L
                                       << 7L;
        QTest::newRow("Yes No question") << 36L << QStringList{"&Yes", "&No"} << QList<long>{6, 7} << 7L << 7L;
        QTest::newRow("Retry Cancel") << 5L << QStringList{"&Cancel", "&Retry"} << QList<long>{4, 2} << 2L << 2L;
        QTest::newRow("Yes No, second default") << 292L << QStringList{"&Yes", "&No"} << QList<long>{6, 7} << 7L
                                                << 7L;
        QTest::newRow("Yes No Cancel, third default") << 515L << QStringList{"&Cancel", "&Yes", "&No"}
                                                      << QList<long>{6, 7, 2} << 2L << 2L;
        // 257 is 256 + 1: the same buttons as "OK Cancel", but Enter now gives 2 instead of 1.
        QTest::newRow("OK Cancel, second default") << 257L << QStringList{"O. K.", "&Cancel"} << QList<long>{1, 2}
                                                   << 2L << 2L;
    }
    void buttonsReturnTheirCodes()
    {
        QFETCH(long, flags);
        QFETCH(QStringList, captions);
        QFETCH(QList<long>, codes);
        QFETCH(long, escape);
        QFETCH(long, enter);

        // One box is opened for each code, since a click closes it. The code serves both as the
        // index of the button to click and as the expected result.
        for (long code : codes) {
            BoxHook::pushAction([&](QDialog& d) {
                auto& box = static_cast<qv::fvqxMsgBox&>(d);
                QStringList shown = visibleButtons(box);
                // Both lists are sorted because visibleButtons() goes by code while the table
                // lists some captions in another order. A comparison that fails in here leaves the
                // action, not the test function.
                shown.sort();
                QStringList want = captions;
                want.sort();
                QCOMPARE(shown, want);
                box.b[code]->click();
            });
            QCOMPARE(qv::iMsg("Question?", flags), code);
        }

        BoxHook::pushAction([](QDialog& d) { press(d, Qt::Key_Escape); });
        QCOMPARE(qv::iMsg("Escape?", flags), escape);

        BoxHook::pushAction([](QDialog& d) { press(d, Qt::Key_Return); });
        QCOMPARE(qv::iMsg("Enter?", flags), enter);

        // Closing the window gives 0, which is no button's code, so a caller can tell it from the
        // cancelling choice.
        BoxHook::pushAction([](QDialog& d) { d.close(); });
        QCOMPARE(qv::iMsg("Closed?", flags), 0L);
    }

    // The button Enter would press carries the focus mark from the start.
    void theFocusedButtonIsMarked()
    {
        bool marked = false;
        // The state is noted while the box is open and checked after the call, when the dialog is
        // no longer at hand.
        BoxHook::pushAction([&](QDialog& d) {
            auto& box = static_cast<qv::fvqxMsgBox&>(d);
            // The style draws the mark on the focused button of a window
            // that has seen keyboard focus moves.
            marked = box.focusWidget() == box.b[7] && box.testAttribute(Qt::WA_KeyboardFocusChange);
            // Clicks Yes while No has the focus: the answer is that of the button pressed, not of
            // the one marked.
            box.b[6]->click();
        });
        QCOMPARE(qv::iMsg("Sure?", qv::vbYesNo), qv::vbYes);
        QVERIFY(marked);
    }

    // The icons are indexed by their flag values, 16, 32, 48 and 64, and exactly the one asked for
    // may show. The look is checked in the action because it can be read just while the box is
    // open.
    void boxShowsIconColourFontAndCaption()
    {
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxMsgBox&>(d);
            QVERIFY(box.i[48]->isVisible());
            QVERIFY(!box.i[16]->isVisible() && !box.i[32]->isVisible() && !box.i[64]->isVisible());
            QCOMPARE(box.windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(box.palette().color(QPalette::Window), QColor(255, 0, 0));
            QCOMPARE(box.lblMessage->text(), QStringLiteral("Line one\nLine two"));
            QCOMPARE(box.lblMessage->font().pointSize(), 18);
            QCOMPARE(box.focusWidget(), box.b[1]);
            box.b[1]->click();
        });
        QCOMPARE(qv::iMsg("Line one\nLine two", qv::vbExclamation, "Warning", qv::WarningColour, 18), qv::vbOK);
        // The record outlives the box and keeps the flags as passed, 48, together with the answer
        // given.
        const qv::ShownBox r = BoxHook::last();
        QCOMPARE(r.kind, QStringLiteral("iMsg"));
        QCOMPARE(r.caption, QStringLiteral("Warning"));
        QCOMPARE(r.flags, 48L);
        QCOMPARE(r.answer.toLongLong(), 1LL);
    }

    void hookAnswersAndRecords()
    {
        // Three answers for three calls, taken in this order. A mix-up would give the number box
        // the answer meant for the question.
        BoxHook::push(qv::vbNo);
        BoxHook::push("4711");
        BoxHook::pushClosed();
        QCOMPARE(qv::iMsg("Delete?", qv::vbYesNo + qv::vbQuestion, "Quorvane"), qv::vbNo);
        QCOMPARE(qv::iBOX("Number?"), QStringLiteral("4711"));
        // A closed box gives an empty string, not the default text it was offered.
        QCOMPARE(qv::iBOX("Again?", "Quorvane", "default"), QString());
        QCOMPARE(BoxHook::texts(), (QStringList{"Delete?", "Number?", "Again?"}));
        QVERIFY(BoxHook::shown().at(0).answered);

        // Nothing queued and nobody there: the box is not shown and gives what closing gives.
        QVERIFY(BoxHook::noPerson());
        QCOMPARE(qv::iMsg("Nobody?", qv::vbYesNo), 0L);
        QCOMPARE(qv::iBOX("Nobody?"), QString());
        // Closing and not being answered return the same value to the caller; the record is what
        // tells them apart.
        QVERIFY(!BoxHook::last().answered);
    }

    void inputBoxReturnsTheTextAsTyped()
    {
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            QCOMPARE(box.txtInput->text(), QStringLiteral("def"));
            // The default text opens selected, so the first key typed replaces it. That is why the
            // result holds no "def", and the blanks around the typed text are kept.
            QCOMPARE(box.txtInput->selectedText(), QStringLiteral("def"));
            QTest::keyClicks(box.txtInput, "  typed ");
            press(d, Qt::Key_Return);
        });
        QCOMPARE(qv::iBOX("Prompt", "Quorvane", "def"), QStringLiteral("  typed "));

        BoxHook::pushAction([](QDialog& d) {
            QTest::keyClicks(static_cast<qv::fvqxInputBox&>(d).txtInput, "x");
            press(d, Qt::Key_Escape);
        });
        // Escape drops what was typed and does not fall back on the default either.
        QCOMPARE(qv::iBOX("Prompt", "Quorvane", "def"), QString());

        BoxHook::pushAction([](QDialog& d) { d.close(); });
        QCOMPARE(qv::iBOX("Prompt", "Quorvane", "def"), QString());
    }

    // The box that tells Cancel from an empty answer: shown for real (Cancel,
    // Escape, closed, O. K. on an emptied box) and answered through the hook.
    void inputBoxOrCancelTellsCancelFromEmpty()
    {
        using Answer = std::optional<QString>;
        // An Answer without a value means cancelled. The three roads out without O. K. all have to
        // give it, although a default text stood in the box.
        BoxHook::pushAction([](QDialog& d) { static_cast<qv::fvqxInputBox&>(d).cmdCancel->click(); });
        QCOMPARE(qv::iBOXOrCancel("Prompt", "Quorvane", "def"), Answer());
        BoxHook::pushAction([](QDialog& d) { press(d, Qt::Key_Escape); });
        QCOMPARE(qv::iBOXOrCancel("Prompt", "Quorvane", "def"), Answer());
        BoxHook::pushAction([](QDialog& d) { d.close(); });
        QCOMPARE(qv::iBOXOrCancel("Prompt", "Quorvane", "def"), Answer());
        // The box is emptied by hand and confirmed, so the result must hold a value, namely the
        // empty string.
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            box.txtInput->clear();
            box.cmdOK->click();
        });
        QCOMPARE(qv::iBOXOrCancel("Prompt", "Quorvane", "def"), Answer(QString()));
        BoxHook::pushAction([](QDialog& d) { static_cast<qv::fvqxInputBox&>(d).cmdOK->click(); });
        QCOMPARE(qv::iBOXOrCancel("Prompt", "Quorvane", "def"), Answer(QStringLiteral("def")));

        // The hook keeps the same distinction: pushCancel() gives no value, while a queued empty
        // string is an answer.
        BoxHook::pushCancel();
        QCOMPARE(qv::iBOXOrCancel("Prompt"), Answer());
        BoxHook::push("");
        QCOMPARE(qv::iBOXOrCancel("Prompt"), Answer(QString()));
        QCOMPARE(BoxHook::last().text, QStringLiteral("Prompt"));
        // Nobody there: the box counts as closed.
        QCOMPARE(qv::iBOXOrCancel("Nobody?"), Answer());
        QVERIFY(!BoxHook::last().answered);
    }

    void passwordBoxEchoesStarsOnce()
    {
        // The last argument of iBOX asks for a password. The text is shown as stars, but the
        // caller gets it in plain.
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            QTest::keyClicks(box.txtInput, "secret");
            QCOMPARE(box.txtInput->displayText(), QStringLiteral("******"));
            box.cmdOK->click();
        });
        QCOMPARE(qv::iBOX("Enter Password!", "Quorvane", "", true), QStringLiteral("secret"));
        // The record marks a password box with flag 1.
        QCOMPARE(BoxHook::last().flags, 1L);

        // The next box, opened without the password argument, must show its text again: the stars
        // do not carry over.
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            QTest::keyClicks(box.txtInput, "plain");
            QCOMPARE(box.txtInput->displayText(), QStringLiteral("plain"));
            box.cmdOK->click();
        });
        QCOMPARE(qv::iBOX("Name?"), QStringLiteral("plain"));
    }

    // A password typed or queued is returned to the caller and kept nowhere; and
    // unless a test asks, nothing that was shown is kept at all.
    void passwordAnswersAreNeverKept()
    {
        // The typed password goes to the first call and the queued one to the second, so both ways
        // of answering are covered.
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            QTest::keyClicks(box.txtInput, "typedsecret");
            box.cmdOK->click();
        });
        BoxHook::push("queuedsecret");
        QCOMPARE(qv::iBOX("Enter Password!", "Quorvane", "", true), QStringLiteral("typedsecret"));
        QCOMPARE(qv::iBOXOrCancel("Enter Password!", "Quorvane", "", true), std::optional<QString>(QStringLiteral("queuedsecret")));
        QCOMPARE(BoxHook::shown().size(), 2);
        for (const qv::ShownBox& b : BoxHook::shown()) {
            QCOMPARE(b.flags, 1L);
            QVERIFY(b.answered);
            // Both passwords contain "secret", so one check serves for either record. The record
            // still says that the box was answered.
            QVERIFY(!b.answer.toString().contains(QStringLiteral("secret")));
        }

        BoxHook::setRecording(false);
        // Recording is turned on again even when a failed comparison leaves the function early;
        // otherwise later tests would find no records.
        auto again = qScopeGuard([] { BoxHook::setRecording(true); });
        BoxHook::push("4711");
        QCOMPARE(qv::iBOX("Number?"), QStringLiteral("4711"));
        QVERIFY(BoxHook::shown().isEmpty());
        // Whether the last box was answered is known even without recording, while the list of
        // boxes stays empty.
        QVERIFY(BoxHook::lastAnswered());
        QCOMPARE(qv::iBOX("Nobody?"), QString());
        QVERIFY(!BoxHook::lastAnswered());
    }

    void timeBoxAlwaysOpensEmpty()
    {
        BoxHook::pushAction([](QDialog& d) {
            auto& box = static_cast<qv::frmvqxInputTime&>(d);
            // The third argument of iTIME, "09:00" below, does not appear in the box, which shows
            // the bare mask. The typed digits fill in around the colon, so "1435" gives "14:35".
            QCOMPARE(box.txtIP->displayText(), QStringLiteral("__:__"));
            QTest::keyClicks(box.txtIP, "1435");
            press(d, Qt::Key_Return);
        });
        QCOMPARE(qv::iTIME("Sample Time?", "Quorvane", "09:00"), QStringLiteral("14:35"));

        BoxHook::pushAction([](QDialog& d) { static_cast<qv::frmvqxInputTime&>(d).cmdOK->click(); });
        // O. K. on an untouched box returns the mask itself and not an empty string, so a caller
        // has to test for "__:__" as well.
        QCOMPARE(qv::iTIME("Received Time?"), QStringLiteral("__:__"));

        BoxHook::pushAction([](QDialog& d) {
            QTest::keyClicks(static_cast<qv::frmvqxInputTime&>(d).txtIP, "12");
            press(d, Qt::Key_Escape);
        });
        // Escape gives an empty string even with half a time typed.
        QCOMPARE(qv::iTIME("Received Time?"), QString());
    }

    // The function returns true when the change is refused. Of the three answers Cancel alone does
    // that; a closed box lets the change through like O. K.
    void confirmDemographicChange_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("refused");
        QTest::newRow("OK accepts") << qv::vbOK << false;
        QTest::newRow("Cancel refuses") << qv::vbCancel << true;
        QTest::newRow("closing accepts") << 0L << false;
    }
    void confirmDemographicChange()
    {
        QFETCH(long, answer);
        QFETCH(bool, refused);
        // 0 in the table stands for closing the box, which is queued through its own call.
        if (answer == 0)
            BoxHook::pushClosed();
        else
            BoxHook::push(answer);
        // The empty old value is shown as '<Blank>'. The last argument, "123", does not appear in
        // the text.
        QCOMPARE(qv::ConfirmDemographicChange("Ward", "", "Ward 7", "123"), refused);
        const qv::ShownBox r = BoxHook::last();
        QCOMPARE(r.text, QStringLiteral("Patients Ward has changed!\nWas '<Blank>'\nNow 'Ward 7'\n"
                                        "To accept this change, Press 'OK'"));
        QCOMPARE(r.caption, QStringLiteral("Critical Warning"));
        // 17 is 16 + 1: the icon of index 16 with the buttons O. K. and Cancel.
        QCOMPARE(r.flags, 17L);
    }

    void pickList()
    {
        qv::fvqxDBox box;
        box.setOptions({"mmol/L", "g/L", "U/L"});
        box.setPrompt("Select Units");
        // In list mode the choice is limited to the options. The second box below does not set the
        // mode, and there a text outside the options can be entered.
        box.setListOrCombo("List");
        BoxHook::pushAction([](QDialog& d) {
            auto& b = static_cast<qv::fvqxDBox&>(d);
            QCOMPARE(b.optOptions->count(), 3);
            QTest::keyClicks(b.optOptions, "zz"); // swallowed in list mode
            QCOMPARE(b.optOptions->currentText(), QStringLiteral("mmol/L"));
            b.optOptions->setCurrentIndex(1);
            b.bOK->click();
        });
        box.showModal();
        QCOMPARE(box.ReturnValue(), QStringLiteral("g/L"));

        qv::fvqxDBox free;
        free.setOptions({"a"});
        BoxHook::pushAction([](QDialog& d) {
            auto& b = static_cast<qv::fvqxDBox&>(d);
            // Typed text comes back without the blanks around it, unlike the input box, which
            // keeps them.
            b.optOptions->setEditText("  typed  ");
            b.bOK->click();
        });
        free.showModal();
        QCOMPARE(free.ReturnValue(), QStringLiteral("typed"));

        // The same box is shown again after it returned "typed"; Escape must clear that value and
        // not hand out the old one.
        BoxHook::pushAction([](QDialog& d) { press(d, Qt::Key_Escape); });
        free.showModal();
        QCOMPARE(free.ReturnValue(), QString());

        // A queued answer is trimmed like a typed one.
        BoxHook::push(" 7 ");
        free.showModal();
        QCOMPARE(free.ReturnValue(), QStringLiteral("7"));
        // Nothing is queued for this call, so it gives an empty string and not the "7" of the
        // showing before.
        QCOMPARE(free.dBOX("Enter number of items visible in 'GPs'"), QString());
    }

    // "Ok" opens up in the two rows with six digits and in no other. "010250" is also rewritten as
    // a full date, while "999999" stays as typed because it is none, yet is still accepted by the
    // button.
    void dateOfBirthPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("ok");
        QTest::newRow("six digits") << "010250" << "01/02/1950" << true;
        QTest::newRow("typed in full") << "01/02/1950" << "01/02/1950" << false;
        QTest::newRow("not a date") << "999999" << "999999" << true;
        QTest::newRow("short") << "0102" << "0102" << false;
    }
    void dateOfBirthPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, ok);
        qv::frmGetDoB f;
        QVERIFY(f.optFuzzy->isChecked());
        QCOMPARE(f.tolerance(), 1);
        // The text is typed key by key, so the box reacts to each digit as it would for a person.
        QTest::keyClicks(f.txtDoB, typed);
        QCOMPARE(f.txtDoB->text(), shown);
        QCOMPARE(f.cmdOK->isEnabled(), ok);
    }

    // A date of birth typed as "Ok" takes it is not dropped by another road
    // without a question: Yes searches with it, No gives it up (the search
    // goes back to names), Cancel stays. A date "Ok" would not take asks nothing.
    void dateOfBirthTypedAndLeftIsAskedAbout_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("stays");
        // In the rows with a question, Yes leaves the date in the box and reports no cancelling.
        // No empties the box, and Cancel keeps both the date and the window.
        QTest::newRow("Cancel, Yes searches with it") << "010250" << "Cancel" << long(qv::vbYes) << true << "01/02/1950"
                                                       << false << false;
        QTest::newRow("Escape, No gives it up") << "010250" << "Escape" << long(qv::vbNo) << true << "" << true << false;
        QTest::newRow("Escape, Cancel stays") << "010250" << "Escape" << long(qv::vbCancel) << true << "01/02/1950"
                                              << false << true;
        QTest::newRow("the close box, Yes searches with it")
            << "010250" << "close box" << long(qv::vbYes) << true << "01/02/1950" << false << false;
        // Giving up through the close box empties the date but does not send cancelled, unlike
        // Escape with the same answer two rows up.
        QTest::newRow("the close box, No gives it up") << "010250" << "close box" << long(qv::vbNo) << true << ""
                                                      << false << false;
        // The answer in this row is not queued, as no question is expected. The date is dropped at
        // once and the search is cancelled.
        QTest::newRow("typed in full: Ok would not take it, nothing asked")
            << "01/02/1950" << "Escape" << long(qv::vbYes) << false << "" << true << false;
        QTest::newRow("nothing typed, nothing asked") << "" << "Escape" << long(qv::vbYes) << false << "" << true << false;
    }
    void dateOfBirthTypedAndLeftIsAskedAbout()
    {
        QFETCH(QString, typed);
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, asked);
        QFETCH(QString, returned);
        QFETCH(bool, cancelled);
        QFETCH(bool, stays);
        qv::frmGetDoB f;
        f.show();
        bool wasCancelled = false;
        connect(&f, &qv::frmGetDoB::cancelled, this, [&] { wasCancelled = true; });
        QTest::keyClicks(f.txtDoB, typed);
        // Queued just when a question is due: an answer nobody takes would fail the check in
        // cleanup().
        if (asked)
            qv::BoxHook::push(answer);
        if (road == "Cancel")
            f.cmdCancel->click();
        else if (road == "Escape")
            QTest::keyClick(f.txtDoB, Qt::Key_Escape);
        else
            f.close();
        // The number of records shows whether the question came up, which the state of the window
        // alone would not tell.
        QCOMPARE(qv::BoxHook::shown().size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Search with the date of birth typed?"));
        QCOMPARE(f.isVisible(), stays);
        QCOMPARE(wasCancelled, cancelled);
        QCOMPARE(f.txtDoB->text(), returned);
        // The caller then unloads it: nothing more is asked.
        if (!stays) {
            // Unloading after the window has gone must not bring up the question a second time, so
            // the count stays the same.
            f.unload();
            QCOMPARE(qv::BoxHook::shown().size(), asked ? 1 : 0);
        }
    }

    void dateOfBirthOptions()
    {
        qv::frmGetDoB f;
        f.udWithin->setValue(3);
        QCOMPARE(f.lblYears->text(), QStringLiteral("Years"));
        QCOMPARE(f.tolerance(), 3);
        QVERIFY(f.lblSearch->font().bold());
        // An exact search has tolerance 0 whatever the years box says: it still holds 3 from
        // above. The label for the range is greyed and the search label loses its bold type.
        f.optExact->setChecked(true);
        QVERIFY(!f.lblWithin->isEnabled());
        QVERIFY(!f.lblSearch->font().bold());
        QCOMPARE(f.tolerance(), 0);
        bool cancelled = false;
        connect(&f, &qv::frmGetDoB::cancelled, this, [&] { cancelled = true; });
        // The full date is put in directly and no answer is queued. Cancel reports the cancelling
        // and empties the box.
        f.txtDoB->setText("01/02/1950");
        f.cmdCancel->click();
        QVERIFY(cancelled);
        QCOMPARE(f.txtDoB->text(), QString());
    }

    void cannedCommentAppendsWithoutBlank()
    {
        QLineEdit target;
        target.setText("See");
        auto& m = qv::Screen::instance<qv::frmMessages>();
        QCOMPARE(m.objectName(), QStringLiteral("frmMessages"));
        // T is the box that receives the picked comment, so it has to be set before a line is
        // clicked.
        m.T = &target;
        m.lstComm->addItems({"note", "other"});
        // The comment is joined on as it is, "See" and "note" giving "Seenote"; a blank between
        // them is up to the text already there. The pick also unloads the screen.
        m.lstComm_Click(0);
        QCOMPARE(target.text(), QStringLiteral("Seenote"));
        QVERIFY(m.isUnloaded());
        QVERIFY(!qv::Screen::isLoaded<qv::frmMessages>());
    }

    void pickedCannedCommentIsAppendedToTheScreensBox()
    {
        QPlainTextEdit box;
        box.setPlainText("Seen: ");
        QWidget owner;
        QStringList offered;
        // The action notes what the list offers and picks the second line. The comments arrive
        // trimmed, " first " as "first", and the blank in the result comes from "Seen: " itself.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& m = static_cast<qv::frmMessages&>(d);
            QCOMPARE(m.f, &owner);
            for (int i = 0; i < m.lstComm->count(); ++i)
                offered << m.lstComm->item(i)->text();
            m.lstComm_Click(1);
        });
        qv::PickCannedComment(&owner, &box, {" first ", "  second"});
        QCOMPARE(offered, QStringList({"first", "second"}));
        QCOMPARE(box.toPlainText(), QStringLiteral("Seen: second"));

        // Nothing picked: the box is left as it was.
        qv::PickCannedComment(&owner, &box, {"third"});
        QCOMPARE(box.toPlainText(), QStringLiteral("Seen: second"));
    }

    void enterDateKeepsItsValueOrTakesTheCalendar()
    {
        qv::frmEnterDate f;
        // The value must be set before activate(), which fills the calendar and the time from it.
        // The day comes first: 03/04/2021 is the third of April.
        f.DateVal = "03/04/2021 10:15";
        f.activate();
        QCOMPARE(f.cal->selectedDate(), QDate(2021, 4, 3));
        QCOMPARE(f.dtTime->time(), QTime(10, 15));
        // Changing the time writes DateVal at once and keeps the date part.
        f.dtTime->setTime(QTime(11, 30));
        QCOMPARE(f.DateVal, QStringLiteral("03/04/2021 11:30"));
    }

    void screenNamesAndDefaultInstance()
    {
        auto& a = qv::Screen::instance<frmIdle>();
        QCOMPARE(a.objectName(), QStringLiteral("frmIdle"));
        // Asking again gives the same object as long as it is loaded. The object is named after
        // its class without the test doing anything.
        QCOMPARE(&qv::Screen::instance<frmIdle>(), &a);
        a.unload();
        QVERIFY(!qv::Screen::isLoaded<frmIdle>());
        // After the unload the next request must give a usable screen and not the unloaded one.
        // Addresses are not compared, since memory may be used again.
        auto& b = qv::Screen::instance<frmIdle>();
        QVERIFY(!b.isUnloaded());
        b.unload();
        // Carries out deferred deletions now, as no event loop runs here that would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void unansweredScreenDoesNotBlock()
    {
        frmIdle s;
        // This screen is made by hand and not through instance(), so it is named by hand too; the
        // record takes its kind from that name.
        s.setObjectName("frmIdle");
        // Nothing is queued, so showModal() comes back at once with Rejected instead of waiting
        // for a person.
        QCOMPARE(s.showModal(), int(QDialog::Rejected));
        QVERIFY(!BoxHook::last().answered);
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmIdle"));
    }

    void inactivityClosesWithoutAsking()
    {
        // With the manual clock the minutes below pass through advance(), without waiting, and the
        // limit can be met to the millisecond.
        qv::Clock::setManual(true);
        qv::LogOffDelaySecs = 60;
        frmIdle s;
        s.refuse = true; // a person closing it would be asked and could refuse
        s.enableInactivityClose(s.bar);
        // An ordinary unload asks the screen, which refuses, so Form_Unload() has not run. The
        // same refusal must not hold up the closing at the end.
        QVERIFY(!s.unload());
        QCOMPARE(s.unloads, 0);
        s.activate();
        qv::Clock::advance(30'000);
        // The bar rises by one for each second without activity.
        QCOMPARE(s.bar->value(), 30);
        // Activity on the screen starts the count again.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The movement goes to a child control and must still count as activity on the screen.
        // Without the new start, 30 + 59 seconds would be past the limit of 60.
        QCoreApplication::sendEvent(s.bar, &move);
        QCOMPARE(s.inactivity().count(), 0);
        qv::Clock::advance(59'000);
        QVERIFY(!s.isUnloaded());
        // Leaving the window stops and clears the count.
        s.deactivate();
        // Twice the limit passes while the window is left, and the screen stays open.
        qv::Clock::advance(120'000);
        QVERIFY(!s.isUnloaded());
        s.activate();
        // The count begins at zero again after activate(): at 59,999 ms the screen is still there,
        // and one more millisecond makes the full 60 seconds.
        qv::Clock::advance(59'999);
        QVERIFY(!s.isUnloaded());
        qv::Clock::advance(1);
        QVERIFY(s.isUnloaded());
        QVERIFY(s.closedByInactivity());
        // The screen was not asked, but its own unload code still ran, and just once.
        QCOMPARE(s.unloads, 1);
    }

    void screenShownForRealGetsActivated()
    {
        frmIdle s;
        s.setObjectName("frmIdle");
        int seen = 0;
        BoxHook::pushAction([&](QDialog& d) {
            // The action runs after the screen has come up, so the activation must already be
            // counted here.
            seen = static_cast<frmIdle&>(d).activations;
            // Hiding ends the modal call with Accepted but keeps the screen loaded, so its
            // contents can still be read by the caller.
            static_cast<frmIdle&>(d).hideScreen();
        });
        QCOMPARE(s.showModal(), int(QDialog::Accepted));
        QCOMPARE(seen, 1);
        QVERIFY(!s.isUnloaded());
    }

    // Enter presses a focused push button (even one that is not a default);
    // Tab and Shift+Tab leave a control that swallows every key, and skip
    // disabled controls and those of a hidden page.
    void keyboardHabits()
    {
        qv::Screen s;
        auto* layout = new QVBoxLayout(&s);
        auto* first = new QLineEdit;
        auto* greedy = new QComboBox; // takes every key, as a list-only box may
        auto* off = new QLineEdit;
        auto* hiddenPage = new QWidget;
        auto* onHidden = new QLineEdit(hiddenPage);
        auto* button = new QPushButton(QStringLiteral("Add"));
        // The casts give all entries one type, without which the list in the loop would not
        // compile. The order added here is also the order Tab is expected to follow.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(greedy), static_cast<QWidget*>(off),
                           hiddenPage, static_cast<QWidget*>(button)})
            layout->addWidget(w);
        SwallowKeys swallow;
        greedy->installEventFilter(&swallow);
        off->setEnabled(false);
        hiddenPage->hide();
        // Without this the dialog itself would press the button on Enter, and the test would not
        // show that the screen does.
        button->setAutoDefault(false);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        s.show();
        s.activateWindow();
        // Focus is given in an active window only, so the test waits for that before it reads the
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(&s));

        first->setFocus();
        QStringList path;
        // Each round notes the class of the focused control and then presses Tab. Four rounds
        // visit first, greedy, button and first again, and the last Tab ends on greedy, where the
        // next check finds it.
        for (int i = 0; i < 4; ++i) {
            path.append(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "");
            press(s, Qt::Key_Tab);
        }
        QCOMPARE(path, (QStringList{"QLineEdit", "QComboBox", "QPushButton", "QLineEdit"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(greedy));
        QTest::keyClick(greedy, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(first));
        QVERIFY(!onHidden->hasFocus());

        // Return and the Enter of the number pad each count as one press, so two clicks are
        // expected; once the button is disabled the number must stay at two.
        button->setFocus();
        press(s, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks, 2);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicks, 2);
    }

    // Escape is the screen's from whatever control has the focus, but for an
    // editor laid over a grid that keeps it; Enter in a box presses only the
    // button the box names, or goes on as Tab when asked, and never a Save
    // the dialog would otherwise pick for itself.
    void escapeAndEnterFromABox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("habit"); // what the box asks for
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("movedOn");
        // This row and the next use the same key filter; they differ just in the call to
        // keepsEscape(), which decides whether the screen closes.
        QTest::newRow("Escape in a box that takes every key closes the screen")
            << int(Qt::Key_Escape) << "swallows keys" << true << "" << false;
        QTest::newRow("Escape in an editor that keeps it leaves the screen open")
            << int(Qt::Key_Escape) << "keeps Escape" << false << "" << false;
        // Both buttons are left with the dialog's automatic default, so without the screen's own
        // handling Enter could press one of them.
        QTest::newRow("Enter in a plain box presses no Save") << int(Qt::Key_Return) << "" << false << "" << false;
        QTest::newRow("Enter in a sample box presses its Start")
            << int(Qt::Key_Return) << "presses Start" << false << "Start" << false;
        QTest::newRow("Enter after a start number goes on to the next box")
            << int(Qt::Key_Return) << "leaves" << false << "" << true;
    }
    void escapeAndEnterFromABox()
    {
        QFETCH(int, key);
        QFETCH(QString, habit);
        QFETCH(bool, closed);
        QFETCH(QString, pressed);
        QFETCH(bool, movedOn);
        qv::Screen s;
        auto* layout = new QVBoxLayout(&s);
        // The second box follows the first in the layout, so it is where Enter has to lead when it
        // goes on as Tab.
        auto* box = new QLineEdit;
        auto* next = new QLineEdit;
        auto* save = new QPushButton(QStringLiteral("&Save"));
        auto* start = new QPushButton(QStringLiteral("Start"));
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(next), static_cast<QWidget*>(save),
                           static_cast<QWidget*>(start)})
            layout->addWidget(w);
        QString clicked;
        // Notes the caption without its shortcut mark, so "&Save" would appear as "Save". An empty
        // string means that neither button was pressed.
        for (QPushButton* b : {save, start})
            QObject::connect(b, &QPushButton::clicked, [&clicked, b] { clicked = b->text().remove(QLatin1Char('&')); });
        SwallowKeys swallow;
        // With the filter in place the box does not get the key itself, so closing on Escape has
        // to be the work of the screen.
        if (habit == QLatin1String("swallows keys") || habit == QLatin1String("keeps Escape"))
            box->installEventFilter(&swallow);
        if (habit == QLatin1String("keeps Escape"))
            qv::Screen::keepsEscape(box);
        else if (habit == QLatin1String("presses Start"))
            qv::Screen::enterPresses(box, start);
        else if (habit == QLatin1String("leaves"))
            qv::Screen::enterLeaves(box);
        s.show();
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        box->setFocus();
        // A number is typed first where the keys reach the box, so that Enter is pressed as after
        // a real entry.
        if (habit != QLatin1String("swallows keys") && habit != QLatin1String("keeps Escape"))
            QTest::keyClicks(box, QStringLiteral("1000"));
        QTest::keyClick(box, Qt::Key(key));
        // All three outcomes are checked in every row, so a key that does its own work and
        // something else besides is noticed too.
        QCOMPARE(s.isUnloaded(), closed);
        QCOMPARE(clicked, pressed);
        QCOMPARE(next->hasFocus(), movedOn);
    }
};

QV_TEST(TestBoxes)
#include "tst_boxes.moc"
