#pragma once
// Event hooks of the microbiology screens.
#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace qv {

// Runs fn whenever the control loses the focus to another control of its
// window (not when the window itself loses the focus or a list drops down).
inline void onLostFocus(QObject* control, std::function<void()> fn)
{
    class Hook : public QObject {
    public:
        Hook(QObject* target, std::function<void()> f) : QObject(target), m_fn(std::move(f))
        {
            target->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut) {
                const auto reason = static_cast<QFocusEvent*>(e)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    m_fn();
            }
            return false;
        }

    private:
        std::function<void()> m_fn;
    };
    new Hook(control, std::move(fn));
}

// Runs fn when the control, while enabled, is clicked (the mouse button is
// released on it).
inline void onClick(QWidget* control, std::function<void()> fn)
{
    class Hook : public QObject {
    public:
        Hook(QWidget* target, std::function<void()> f) : QObject(target), m_fn(std::move(f))
        {
            target->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(o)->isEnabled())
                m_fn();
            return false;
        }

    private:
        std::function<void()> m_fn;
    };
    new Hook(control, std::move(fn));
}

} // namespace qv
