#pragma once
// The base of every screen but the main window.
//
// A screen lives as one default instance, created on first use and gone after
// it unloads; the next use creates it afresh:
//
//   auto& f = qv::Screen::instance<frmForcePrinter>();
//   f.f = this;              // public properties first
//   f.showModal();           // then the modal show
//
// Handlers of the old forms map to virtual functions: Form_Activate (every time
// the screen becomes the active window, again after a box closes over it; the
// first time once it is shown, whether or not the window manager has made it
// active yet),
// Form_Deactivate, Form_QueryUnload (false keeps the screen open) and
// Form_Unload. Escape, from whichever control has the focus, presses the
// button named by setCancelButton, else the screen's own exit button (cmdExit,
// cmdCancel, bCancel, cmdClose...), else unloads the screen;
// Enter presses a focused push button (never one the screen did not make its
// default from a box), and Tab and Shift+Tab always move on to the next or
// previous enabled control, whatever a control does with its keys.
//
// Entry screens close themselves after the user's log-off delay without
// activity (enableInactivityClose): the count runs while the screen is the
// active window, mouse movement, key presses and clicks on the screen set it
// back to 0, and at the limit the screen unloads without saving or asking.
#include "frame/widgets/Inactivity.h"
#include <QDialog>
#include <QPointer>

#include <QAbstractButton> // the cancel button is held by a QPointer, which needs the whole class
class QProgressBar;

namespace qv {

class LeaveGuard;

class Screen : public QDialog {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    // Shows the screen modally (answered by the test hook where no person is
    // there) and returns when it is hidden or unloaded.
    int showModal();
    // Shows the screen beside the others (the user goes on working elsewhere)
    // and returns at once; a screen already on show comes to the front.
    void showModeless();
    // Ends a modal show and keeps the screen with its values; hides a modeless one.
    void hideScreen();
    // Unloads: Form_QueryUnload may refuse (false is returned); Form_Unload
    // runs, the screen closes, and a default instance is deleted.
    bool unload();
    bool isUnloaded() const { return m_unloaded; }
    // Deletes the screen after it unloads (default instances always do).
    void setDeleteOnUnload(bool on) { m_deleteOnUnload = on; }

    // The default instance of T (created when there is none).
    template <class T>
    static T& instance()
    {
        QPointer<T>& p = slot<T>();
        if (!p || p->isUnloaded()) {
            p = new T;
            p->setDeleteOnUnload(true);
            p->nameFromClass();
        }
        return *p;
    }
    template <class T>
    static bool isLoaded()
    {
        QPointer<T>& p = slot<T>();
        return p && !p->isUnloaded();
    }

    void setCancelButton(QAbstractButton* b) { m_cancel = b; }

    // The guard every road off the screen's records passes (LeaveGuard.h):
    // the screen's close (Escape, unload, the close box) asks it before
    // Form_QueryUnload; the inactivity close does not.
    LeaveGuard& leaveGuard();
    LeaveGuard* leaveGuardIfAny() const;
    // Hides the screen after its guard let it go (an Exit that hides): false
    // when the user stayed.
    bool leave();
    // Moves (and if need be shrinks) the window so that its frame lies within
    // the free area of its display, as after it has grown.
    void keepWithinScreen();

    // Activation as when the window becomes the active one (also run by the
    // window system's activation events).
    void activate();
    void deactivate();
    int activationCount() const { return m_activations; }

    // Inactivity close; seconds < 0 takes the user's log-off delay in seconds.
    void enableInactivityClose(QProgressBar* bar = nullptr, int seconds = -1);
    void disableInactivityClose();
    void resetInactivity();
    InactivityCount& inactivity() { return m_idle; }
    bool closedByInactivity() const { return m_closedByInactivity; }

    // objectName from the class name, when none is set.
    void nameFromClass();

    // Moves the focus to the next (or previous) enabled control, as Tab does.
    bool moveFocus(bool forward);

    // Key habits a control asks for. Enter in the box presses the button (a
    // sample number box and its "Start"); Enter leaves the box as Tab does (a
    // number typed or scanned before the next one); the editor laid over a
    // grid (and the controls within it) keeps Escape, which puts it away.
    static void enterPresses(QWidget* box, QAbstractButton* button);
    static void enterLeaves(QWidget* box);
    static void keepsEscape(QWidget* editor);

protected:
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual bool Form_QueryUnload() { return true; }
    virtual void Form_Unload() {}
    // A queued value answer (a code or a text, or "closed") given to this
    // screen by the test hook; return false when the screen takes none.
    virtual bool answerFromHook(long code, const QString& text, bool closed) { return false; }

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Whether a close asked for now waits for a question's answer.
    bool closeWaits() const;

    template <class T>
    static QPointer<T>& slot()
    {
        static QPointer<T> p;
        return p;
    }

    QPointer<LeaveGuard> m_guard;
    InactivityCount m_idle;
    QPointer<QProgressBar> m_idleBar;
    QPointer<QAbstractButton> m_cancel;
    QObject* m_idleWatch = nullptr;
    bool m_idleEnabled = false;
    bool m_active = false;
    bool m_unloaded = false;
    bool m_unloading = false;
    bool m_askingToClose = false;
    bool m_forceUnload = false;
    bool m_deleteOnUnload = false;
    bool m_closedByInactivity = false;
    int m_activations = 0;
};

} // namespace qv
