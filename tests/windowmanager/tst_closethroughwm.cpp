// The leave question on a workstation's display, with its window manager:
// on every screen of the main window that keeps what it loaded (its guard
// watches a record or a part), and on the windows a sample screen opens (the
// blood culture's), something typed and the screen left by Escape; then,
// while the question is up, the screen clicked and closed through the window
// manager (its close box). Both wait for the
// answer: the screen stays on view, the question is answered (the answer
// that stays, after which the typing is still there and still a change), the
// screen then leaves by the answer that gives the typing
// up, and it opens again. The program runs on its own display with a
// window manager (under_wm.sh beside this file); the offscreen display of the
// other rooms has none, and its closes never take the window manager's road.
#include "EscapeConventions.h"
#include "ExampleSite.h"
#include "SampleScreens.h"
#include "ScreenWalk.h"
#include "app/ScreenTable.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

using namespace qv;
using apptest::escapeDropsTyping;
using apptest::boxText;

namespace tst_closethroughwm {

// Sees the window manager's close reach a window of the program.
class CloseSeen : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close && qobject_cast<QWindow*>(watched) && e->spontaneous())
            seen = true;
        return false;
    }
    bool seen = false;
};

// Asks the window manager to close the window, as its close box does, and
// waits until the program has had the close.
void closeThroughWindowManager(QWidget& w)
{
    CloseSeen eye;
    qApp->installEventFilter(&eye);
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(w.winId())});
    const QDeadlineTimer limit(5000);
    while (!eye.seen && !limit.hasExpired())
        QTest::qWait(10);
    qApp->removeEventFilter(&eye);
    QTest::qWait(50);
}

// A press and release of the mouse in the middle of the window, from the
// display's own pointer.
void clickThroughDisplay(QWidget& w)
{
    const QPoint at = w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(150);
}

// Changes a box as a user would; true when the screen's guard then sees a change.
bool typeInto(Screen& s, QWidget* w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->isReadOnly() || !e->inputMask().isEmpty())
            return false;
        e->setText(e->text() == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->isReadOnly())
            return false;
        p->setPlainText(p->toPlainText() + QStringLiteral(" Q"));
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->isReadOnly())
            return false;
        t->setPlainText(t->toPlainText() + QStringLiteral(" Q"));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(c->currentText() + QStringLiteral("Q"));
        else if (c->count() > 1)
            c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        else
            return false;
    } else if (auto* k = qobject_cast<QAbstractButton*>(w); k && k->isCheckable()) {
        k->setChecked(!k->isChecked());
    } else {
        return false;
    }
    return s.leaveGuard().changed();
}

// Something typed into a box the guard watches (a record's), else into any box
// of the screen the guard then sees changed: the box typed into, or none.
QWidget* typeSomething(Screen& s)
{
    for (EditRecord* r : s.leaveGuard().records())
        for (const EditRecord::Box& b : r->boxes())
            if (typeInto(s, b.widget))
                return b.widget;
    for (QWidget* w : s.findChildren<QWidget*>())
        if (w->window() == &s && typeInto(s, w))
            return w;
    return nullptr;
}

// The button of the question that stays with the typing (Cancel, else No),
// and the one that gives it up (No beside Cancel, else Yes).
QPushButton* answerButton(fvqxMsgBox& box, bool stay)
{
    auto shown = [&box](long code) {
        QPushButton* b = box.b[code];
        return b && b->isVisible() ? b : nullptr;
    };
    if (QPushButton* cancel = shown(vbCancel))
        return stay ? cancel : shown(vbNo);
    return stay ? shown(vbNo) : shown(vbYes);
}

// Runs a round on a screen shown modally, then leaves it giving up what the
// round typed. A screen lost while its modal show runs is ended here, so that
// the test goes on to the next one.
void roundThenLeave(Screen& s, const std::function<void(Screen&)>& round)
{
    QPointer<Screen> alive(&s);
    round(s);
    if (!alive)
        return;
    BoxHook::reset();
    for (int k = 0; k < 4; ++k)
        BoxHook::push(vbNo);
    alive->leaveGuard().drop();
    alive->unload();
    if (alive && !alive->isUnloaded()) {
        alive->show();
        alive->hideScreen();
    }
    BoxHook::reset();
}

// What the box hook does with the first screen shown modally, once: `ran`
// set, the boxes queued for its opening dropped, then `take` run on it.
BoxHook::Action firstScreen(bool& ran, const std::function<void(Screen&)>& take)
{
    return [&ran, take](QDialog& d) {
        auto* s = qobject_cast<Screen*>(&d);
        if (!s || ran)
            return;
        ran = true;
        BoxHook::reset();
        take(*s);
    };
}

// Opens the screen of a main window item (a sample screen on its first
// example sample) and runs a round on it while it is shown modally.
bool onScreen(const QString& item, const std::function<void(Screen&)>& round, const QString& sampleTyped = {})
{
    bool ran = false;
    BoxHook::reset();
    for (int i = 0; i < 6; ++i)
        BoxHook::pushAction(firstScreen(ran, [&](Screen& s) {
            const QString sample = sampleTyped.isEmpty() ? apptest::exampleSamples(s).value(0) : sampleTyped;
            if (!sample.isEmpty())
                apptest::loadSample(s, sample);
            roundThenLeave(s, round);
        }));
    openScreen(item);
    if (!ran) {
        // A screen shown beside the others.
        // Taken first: a round may put a window away for good.
        QList<QPointer<Screen>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<Screen*>(w))
                open.append(s);
        for (const QPointer<Screen>& s : open)
            if (s && s->isVisible() && !ran && !qobject_cast<fvqxMsgBox*>(s.data())) {
                ran = true;
                QPointer<Screen> alive(s);
                round(*alive);
                if (alive && alive->isVisible()) {
                    alive->leaveGuard().drop();
                    alive->unload();
                }
            }
    }
    BoxHook::reset();
    return ran;
}

// A screen a sample screen opens through a button of its own (a window of a
// section), besides the main window's items: its item, the example sample
// it is opened on and the button.
struct SectionDoor {
    QString item;
    QString sample;
    QString button;
};
const QList<SectionDoor> doors = {
    // The culture and sensitivities of the example blood culture.
    {QStringLiteral("mnuEditMicrobiology"), QStringLiteral("4"), QStringLiteral("cmdBloodCulture_0")},
};

// Runs a round on the screen behind a door.
bool throughDoor(const SectionDoor& door, const std::function<void(Screen&)>& round)
{
    bool ran = false;
    onScreen(
        door.item,
        [&](Screen& outer) {
            QPushButton* b = outer.findChild<QPushButton*>(door.button);
            if (!b)
                return;
            // The tab page that holds the button.
            for (QWidget* p = b; p && p != &outer; p = p->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                    tabs->setCurrentWidget(p);
            QApplication::processEvents();
            BoxHook::reset();
            BoxHook::pushAction(firstScreen(ran, [&](Screen& s) { roundThenLeave(s, round); }));
            if (b->isVisible() && b->isEnabled())
                b->click();
            BoxHook::reset();
        },
        door.sample);
    return ran;
}

} // namespace tst_closethroughwm
using namespace tst_closethroughwm;

class TestCloseThroughWindowManager : public QObject {
    Q_OBJECT
private slots:
    // Nobody sits at this display: a box the test does not answer is not
    // shown, as on the offscreen display.
    void initTestCase() { BoxHook::setNoPerson(true); }
    void init() { apptest::openSiteWithScreens(); }
    void cleanupTestCase() { clearScreenOpeners(); }

    void roadsWhileAskedWaitForTheAnswer()
    {
        QStringList faults;
        QStringList walked;
        QString name;
        bool asked = false;
        const auto round = [&](Screen& s) {
            name = s.objectName();
            // A person types once the screen is up and filled: its first
            // activation, whether the window manager's or the show's own.
            (void)QTest::qWaitFor([&s] { return s.activationCount() > 0; }, 2000);
            LeaveGuard* guard = s.leaveGuardIfAny();
            if (!guard || !guard->watchesAnything())
                return;
            QPointer<QWidget> typedBox = typeSomething(s);
            if (!typedBox)
                return;
            const QString typed = boxText(typedBox);
            QPointer<Screen> alive(&s);
            bool lostWhileAsked = false;
            BoxHook::pushAction([&](QDialog& d) {
                auto* box = qobject_cast<fvqxMsgBox*>(&d);
                if (!box || !alive)
                    return;
                asked = true;
                clickThroughDisplay(*alive);
                if (alive)
                    closeThroughWindowManager(*alive);
                lostWhileAsked = !alive || !alive->isVisible();
                // A screen put away under its question is shown again, so
                // that its modal show can end and the test go on.
                if (alive && lostWhileAsked)
                    alive->show();
                if (box->isVisible())
                    if (QPushButton* b = answerButton(*box, true))
                        b->click();
            });
            s.activateWindow();
            QWidget* at = s.focusWidget() && s.focusWidget()->isVisible() ? s.focusWidget() : &s;
            QTest::keyClick(at, Qt::Key_Escape);
            QApplication::processEvents();
            BoxHook::reset();
            if (!asked)
                return;
            walked.append(name);
            if (lostWhileAsked)
                faults.append(QStringLiteral("%1: gone from view while its question was up").arg(name));
            if (!alive || !alive->isVisible() || alive->isUnloaded()) {
                faults.append(QStringLiteral("%1: not on view after the answer that stays").arg(name));
                return;
            }
            // The answer that stays leaves the screen as it was, the typing
            // with it, still a change to ask about (unless the box is one
            // whose typing Escape gives up by convention).
            const QString boxName = name + QLatin1Char('.') + (typedBox ? typedBox->objectName() : QString());
            if (!escapeDropsTyping.contains(boxName)) {
                if (!typedBox || boxText(typedBox) != typed)
                    faults.append(QStringLiteral("%1: typed \"%2\", after the answer that stays shows \"%3\"")
                                      .arg(boxName, typed, typedBox ? boxText(typedBox) : QStringLiteral("(box gone)")));
                if (!alive->leaveGuard().changed())
                    faults.append(QStringLiteral("%1: after the answer that stays, nothing is a change").arg(boxName));
            }
            // The answer that gives the typing up leaves.
            BoxHook::pushAction([](QDialog& d) {
                if (auto* box = qobject_cast<fvqxMsgBox*>(&d))
                    if (QPushButton* b = answerButton(*box, false))
                        b->click();
            });
            alive->unload();
            QApplication::processEvents();
            BoxHook::reset();
            if (alive && alive->isVisible())
                faults.append(QStringLiteral("%1: still on view after the answer that leaves").arg(name));
        };
        for (const QString& item : screenOpenerItems()) {
            asked = false;
            onScreen(item, round);
            // Opened again, as the user goes back to it.
            if (asked && !onScreen(item, [](Screen&) {}))
                faults.append(QStringLiteral("%1: does not open again").arg(name));
        }
        for (const SectionDoor& door : doors) {
            asked = false;
            throughDoor(door, round);
            if (!asked)
                faults.append(QStringLiteral("%1 of %2: nothing typed was asked about").arg(door.button, door.item));
            else if (!throughDoor(door, [](Screen&) {}))
                faults.append(QStringLiteral("%1: does not open again").arg(name));
        }
        qInfo("%s", qPrintable(QStringLiteral("%1 screens asked: %2").arg(walked.size()).arg(walked.join(QLatin1Char(' ')))));
        for (const QString& f : faults)
            qInfo("%s", qPrintable(f));
        QVERIFY(walked.contains(QStringLiteral("frmWardList")));
        QVERIFY(walked.contains(QStringLiteral("frmEditBloodCulture")));
        QVERIFY(walked.size() > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }
};

QV_TEST(TestCloseThroughWindowManager)
#include "tst_closethroughwm.moc"
