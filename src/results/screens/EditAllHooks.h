#pragma once
// Small event hooks of the entry screens: a function that sees a control's
// events before the control does (key presses, clicks, loss of focus).
#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <functional>

namespace qv {

class EventHook : public QObject {
public:
    // fn returns true to swallow the event.
    using Fn = std::function<bool(QEvent*)>;
    EventHook(QObject* target, Fn fn) : QObject(target), m_fn(std::move(fn)) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return m_fn(e); }

private:
    Fn m_fn;
};

// Runs fn whenever the control loses the focus to another control of its
// window (not when the window itself loses the focus or a menu opens).
inline void onLostFocus(QObject* control, std::function<void()> fn)
{
    new EventHook(control, [fn = std::move(fn)](QEvent* e) {
        if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                fn();
        }
        return false;
    });
}

// Runs fn on a left click on the control (labels and pictures).
inline void onClick(QObject* control, std::function<void()> fn)
{
    new EventHook(control, [fn = std::move(fn)](QEvent* e) {
        if (e->type() == QEvent::MouseButtonRelease) {
            fn();
            return true;
        }
        return false;
    });
}

// Puts a comment box's caret where a code expansion says (-1: at the end).
inline void placeCaret(QPlainTextEdit* box, int caret)
{
    if (caret < 0) {
        box->moveCursor(QTextCursor::End);
        return;
    }
    QTextCursor c = box->textCursor();
    c.setPosition(std::min(caret, int(box->toPlainText().size())));
    box->setTextCursor(c);
}

} // namespace qv
