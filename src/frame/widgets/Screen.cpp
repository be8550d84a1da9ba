#include "frame/widgets/Screen.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/TypedText.h"
#include "frame/core/Globals.h"
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

namespace qv {

namespace {

const char* const EnterPressesProperty = "qvEnterPresses";
const char* const EnterLeavesProperty = "qvEnterLeaves";
const char* const KeepsEscapeProperty = "qvKeepsEscape";

// The keyboard habits of every screen, seen before any control's own key
// handling: Enter (or keypad Enter) presses a focused push button as the space
// bar does, and Tab and Shift+Tab always move the focus to the next or
// previous enabled control, so that no control keeps it. Hidden and disabled
// controls (those of a hidden tab page among them) are never visited.
// Escape is the screen's, whichever control has the focus (a box that cycles
// its value by keys or a list that takes typed letters must not keep it), but
// for an editor laid over a grid that Escape puts away. No push button
// becomes the one Enter presses from a box unless its screen makes it so
// (setDefault): Enter typed after a number must never save.
class KeyHabits : public QObject {
public:
    explicit KeyHabits(Screen* screen) : QObject(screen), m_screen(screen) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto* b = qobject_cast<QPushButton*>(watched); b && b->window() == m_screen && !b->isDefault())
                b->setAutoDefault(false);
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // The screen's own focus control, whether or not the window system
        // has made the screen the active window yet.
        if (!w || w->window() != m_screen || m_screen->focusWidget() != w)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier && !keepsEscape(w)) {
            static_cast<QDialog*>(m_screen)->reject();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->isEnabled() && b->isVisible()) {
                b->click();
                return true;
            }
            if (auto* b = qobject_cast<QAbstractButton*>(w->property(EnterPressesProperty).value<QObject*>())) {
                if (b->isEnabled() && b->isVisible())
                    b->click();
                return true;
            }
            // A barcode scanner ends the number it reads with Enter: the
            // number box is left as by Tab, which loads the sample or case.
            if (isNumberBox(w) || w->property(EnterLeavesProperty).toBool())
                return m_screen->moveFocus(true);
            return false;
        }
        if (const int step = pageStep(k->key(), mods, qobject_cast<QTabBar*>(w) != nullptr); step != 0)
            return turnPage(w, step);
        const bool tab = k->key() == Qt::Key_Tab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
        const bool backtab = k->key() == Qt::Key_Backtab && (mods == Qt::ShiftModifier || mods == Qt::NoModifier);
        if (tab || backtab)
            return m_screen->moveFocus(tab && !(mods & Qt::ShiftModifier));
        return false;
    }

private:
    static bool keepsEscape(const QWidget* w)
    {
        for (; w && !w->isWindow(); w = w->parentWidget())
            if (w->property(KeepsEscapeProperty).toBool())
                return true;
        return false;
    }

    static bool isNumberBox(const QWidget* w)
    {
        return qobject_cast<const QLineEdit*>(w)
               && (w->objectName() == QLatin1String("txtSampleID") || w->objectName() == QLatin1String("tSampleID"));
    }

    // The keys that turn the pages of a tab widget: +1 next, -1 previous, 0 none.
    static int pageStep(int key, Qt::KeyboardModifiers mods, bool onTabBar)
    {
        if (mods == Qt::ControlModifier && (key == Qt::Key_Tab || key == Qt::Key_PageDown))
            return 1;
        if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) && (key == Qt::Key_Backtab || key == Qt::Key_Tab))
            || (mods == Qt::ControlModifier && (key == Qt::Key_PageUp || key == Qt::Key_Backtab)))
            return -1;
        if (onTabBar && mods == Qt::NoModifier && (key == Qt::Key_Right || key == Qt::Key_Down))
            return 1;
        if (onTabBar && mods == Qt::NoModifier && (key == Qt::Key_Left || key == Qt::Key_Up))
            return -1;
        return 0;
    }

    // Turns to the next shown and enabled page of the tab bar the widget is on
    // or in; a hidden page is never shown by a key. False when no tab widget
    // holds the widget (the key goes on as usual).
    bool turnPage(QWidget* w, int step)
    {
        QTabBar* bar = qobject_cast<QTabBar*>(w);
        for (QWidget* p = w; !bar && p && p != m_screen; p = p->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(p))
                bar = t->tabBar();
        if (!bar || bar->count() == 0)
            return false;
        const int n = bar->count();
        for (int i = 1; i < n; ++i) {
            const int k = ((bar->currentIndex() + step * i) % n + n) % n;
            if (bar->isTabVisible(k) && bar->isTabEnabled(k)) {
                bar->setCurrentIndex(k);
                break;
            }
        }
        return true;
    }

    Screen* m_screen;
};

// The inactivity count's eye on the whole program: mouse and key activity on
// the screen or its controls sets the count back. An object of its own, so
// that the screen's own eventFilter (for its controls) never sees every
// event of the program before the key habits do.
class IdleWatch : public QObject {
public:
    explicit IdleWatch(Screen* screen) : QObject(screen), m_screen(screen) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == m_screen)
                m_screen->inactivity().reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    Screen* m_screen;
};

} // namespace

void Screen::enterPresses(QWidget* box, QAbstractButton* button)
{
    box->setProperty(EnterPressesProperty, QVariant::fromValue<QObject*>(button));
}

void Screen::enterLeaves(QWidget* box)
{
    box->setProperty(EnterLeavesProperty, true);
}

void Screen::keepsEscape(QWidget* editor)
{
    editor->setProperty(KeepsEscapeProperty, true);
}

bool Screen::moveFocus(bool forward)
{
    return focusNextPrevChild(forward);
}

Screen::Screen(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    guardTypedText();
    qApp->installEventFilter(new KeyHabits(this));
    m_idleWatch = new IdleWatch(this);
    connect(&m_idle, &InactivityCount::ticked, this, [this](int n) {
        if (m_idleBar)
            m_idleBar->setValue(qMin(n, m_idleBar->maximum()));
    });
    connect(&m_idle, &InactivityCount::expired, this, [this] {
        m_closedByInactivity = true;
        m_forceUnload = true;
        unload();
    });
}

Screen::~Screen()
{
    qApp->removeEventFilter(m_idleWatch);
}

void Screen::nameFromClass()
{
    if (!objectName().isEmpty())
        return;
    QString n = QString::fromLatin1(metaObject()->className());
    const qsizetype k = n.lastIndexOf(QLatin1String("::"));
    if (k >= 0)
        n = n.mid(k + 2);
    setObjectName(n);
}

int Screen::showModal()
{
    nameFromClass();
    m_unloaded = false;
    using K = BoxHook::Answer::Kind;
    const K k = BoxHook::nextKind();
    if (k == K::Code || k == K::Text || k == K::Closed) {
        const BoxHook::Answer a = BoxHook::take();
        ShownBox rec;
        rec.kind = objectName();
        rec.caption = windowTitle();
        rec.answered = true;
        rec.answer = a.kind == K::Code ? QVariant(qlonglong(a.code)) : QVariant(a.text);
        if (!answerFromHook(a.code, a.text, a.kind == K::Closed))
            qWarning("A queued answer was given to %s, which takes only actions", qPrintable(objectName()));
        BoxHook::record(rec);
        return a.kind == K::Closed ? QDialog::Rejected : QDialog::Accepted;
    }
    return runModal(*this, objectName(), {}, windowTitle());
}

void Screen::showModeless()
{
    nameFromClass();
    m_unloaded = false;
    setModal(false);
    show();
    raise();
    activateWindow();
}

void Screen::hideScreen()
{
    done(QDialog::Accepted);
}

LeaveGuard& Screen::leaveGuard()
{
    if (!m_guard)
        m_guard = new LeaveGuard(this);
    return *m_guard;
}

LeaveGuard* Screen::leaveGuardIfAny() const
{
    return m_guard;
}

bool Screen::leave()
{
    if (m_guard && !m_guard->mayLeave())
        return false;
    hideScreen();
    return true;
}

bool Screen::unload()
{
    if (m_unloaded)
        return true;
    return close();
}

void Screen::closeEvent(QCloseEvent* e)
{
    if (m_unloading) {
        e->accept();
        return;
    }
    // A close asked for while a question is up (the close box pressed over
    // "Cancel without Saving?") waits for its answer: the road that asked
    // goes on by it.
    if (closeWaits()) {
        e->ignore();
        return;
    }
    if (!m_forceUnload) {
        m_askingToClose = true;
        const bool stay = (m_guard && !m_guard->mayLeave()) || !Form_QueryUnload();
        m_askingToClose = false;
        if (stay) {
            e->ignore();
            return;
        }
    }
    m_unloading = true;
    m_idle.stop();
    qApp->removeEventFilter(m_idleWatch);
    Form_Unload();
    m_unloaded = true;
    QDialog::done(QDialog::Rejected);
    m_unloading = false;
    m_forceUnload = false;
    e->accept();
    if (m_deleteOnUnload)
        deleteLater();
}

void Screen::reject()
{
    // Escape presses the cancel button; without one, the screen's exit button;
    // a screen without either is unloaded (which still asks what it asks).
    if (m_cancel) {
        if (m_cancel->isVisible() && m_cancel->isEnabled())
            m_cancel->click();
        return;
    }
    static const char* const exitNames[] = {"cmdExit", "cmdCancel", "bCancel", "cmdClose", "bExit", "bClose", "cmdQuit"};
    for (const char* name : exitNames)
        for (QAbstractButton* b : findChildren<QAbstractButton*>(QLatin1String(name)))
            if (b->window() == this && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    unload();
}

void Screen::keepWithinScreen()
{
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display)
        return;
    const QRect free = display->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    if (frameGeometry().width() > free.width() || frameGeometry().height() > free.height())
        resize(size().boundedTo(free.size() - frameExtra));
    const QRect frame = frameGeometry();
    move(qBound(free.left(), frame.left(), free.right() - frame.width() + 1),
         qBound(free.top(), frame.top(), free.bottom() - frame.height() + 1));
}

void Screen::activate()
{
    m_active = true;
    ++m_activations;
    if (m_idleEnabled) {
        m_idle.reset();
        m_idle.start();
        qApp->installEventFilter(m_idleWatch);
    }
    Form_Activate();
}

void Screen::deactivate()
{
    m_active = false;
    if (m_idleEnabled) {
        m_idle.stop();
        m_idle.reset();
        qApp->removeEventFilter(m_idleWatch);
    }
    Form_Deactivate();
}

bool Screen::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Show:
        nameFromClass();
        // The window exists once shown (again after it was put away).
        if (QWindow* w = windowHandle())
            w->installEventFilter(this);
        // Before the dialog picks a button for Enter by itself (the key habits
        // also catch a button polished later).
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->window() == this && !b->isDefault())
                b->setAutoDefault(false);
        // A screen fills its boxes when it first becomes active. The window
        // manager may make it active only some time after it is shown, by
        // when something may already be typed: a fill then would put the
        // stored values over the typing and take them as what was loaded.
        // So the first activation comes with the show, once the screen is
        // up, whatever the window manager's pace.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && !m_unloaded && !m_active)
                    activate();
            },
            Qt::QueuedConnection);
        break;
    case QEvent::WindowActivate:
        // Not twice for one activation: the window manager's own may follow
        // the one that came with the show.
        if (!m_unloaded && !m_active)
            activate();
        break;
    case QEvent::WindowDeactivate:
        if (m_active)
            deactivate();
        break;
    case QEvent::Hide:
        // Put away without the window manager having made it active: the
        // activation that came with the show ends here, so that the next
        // show activates it again.
        if (m_active && !isActiveWindow())
            deactivate();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

void Screen::enableInactivityClose(QProgressBar* bar, int seconds)
{
    m_idleEnabled = true;
    m_idleBar = bar;
    const int limit = seconds >= 0 ? seconds : LogOffDelaySecs;
    m_idle.setLimit(limit);
    if (bar) {
        bar->setMaximum(qMax(1, limit));
        bar->setValue(0);
    }
    if (m_active) {
        m_idle.reset();
        m_idle.start();
        qApp->installEventFilter(m_idleWatch);
    }
}

void Screen::disableInactivityClose()
{
    if (!m_idleEnabled)
        return;
    m_idleEnabled = false;
    m_idle.stop();
    m_idle.reset();
    qApp->removeEventFilter(m_idleWatch);
}

void Screen::resetInactivity()
{
    m_idle.reset();
}

bool Screen::closeWaits() const
{
    return (m_askingToClose || aBoxIsUp(this)) && !m_forceUnload && !m_unloading;
}

bool Screen::eventFilter(QObject* watched, QEvent* e)
{
    // The window's own close (the window manager's close box, a second close
    // while the first one's question is up) is held back while a question is
    // up, before the toolkit sees it: the toolkit takes a close that comes
    // while the screen is already closing as done and puts the window away,
    // question or not, and the screen is left hidden with its modal show
    // still running.
    if (e->type() == QEvent::Close && watched == windowHandle() && closeWaits()) {
        e->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace qv

#include "moc_Screen.cpp"
