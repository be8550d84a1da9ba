/*
 * Feeds queued answers to modal dialogs and keeps track of what was asked. The push functions add
 * at the back of one queue and take() removes from the front; runModal() takes one answer for each
 * dialog, then shows the dialog or returns without it, and passes the outcome to record(). All
 * state is static, so it carries over between dialogs; reset() clears the queue and the record but
 * not the flags.
 */
#include "frame/widgets/BoxHook.h"
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <optional>

namespace qv {

namespace {
std::deque<BoxHook::Answer>& queue()
{
    static std::deque<BoxHook::Answer> q;
    return q;
}
QList<ShownBox>& record_()
{
    static QList<ShownBox> r;
    return r;
}
// Empty until noPerson() first asks the platform; a value from setNoPerson() stops that question
// from being asked.
std::optional<bool> g_noPerson;
bool g_recording = false;
bool g_lastAnswered = true;
} // namespace

void BoxHook::push(long code)
{
    Answer a;
    a.kind = Answer::Kind::Code;
    a.code = code;
    queue().push_back(a);
}

void BoxHook::push(const QString& text)
{
    Answer a;
    a.kind = Answer::Kind::Text;
    a.text = text;
    queue().push_back(a);
}

void BoxHook::pushClosed()
{
    Answer a;
    a.kind = Answer::Kind::Closed;
    queue().push_back(a);
}

void BoxHook::pushAction(Action action)
{
    Answer a;
    a.kind = Answer::Kind::Action;
    a.action = std::move(action);
    queue().push_back(a);
}

int BoxHook::pending() { return int(queue().size()); }

const QList<ShownBox>& BoxHook::shown() { return record_(); }

ShownBox BoxHook::last() { return record_().isEmpty() ? ShownBox{} : record_().last(); }

QStringList BoxHook::texts()
{
    QStringList out;
    for (const auto& b : record_())
        out.append(b.text);
    return out;
}

void BoxHook::reset()
{
    queue().clear();
    record_().clear();
}

bool BoxHook::noPerson()
{
    if (!g_noPerson) {
        const QString p = QGuiApplication::platformName();
        g_noPerson = p == QLatin1String("offscreen") || p == QLatin1String("minimal");
    }
    return *g_noPerson;
}

void BoxHook::setNoPerson(bool on) { g_noPerson = on; }

BoxHook::Answer BoxHook::take()
{
    if (queue().empty())
        return {};
    Answer a = queue().front();
    queue().pop_front();
    return a;
}

BoxHook::Answer::Kind BoxHook::nextKind()
{
    return queue().empty() ? Answer::Kind::None : queue().front().kind;
}

void BoxHook::record(const ShownBox& box)
{
    // The warning and the lastAnswered flag come before the recording test, so both work with
    // recording off.
    if (!box.answered && noPerson())
        qWarning("Unanswered modal box %s: %s", qPrintable(box.kind), qPrintable(box.text));
    g_lastAnswered = box.answered;
    if (!g_recording)
        return;
    record_().append(box);
}

ShownBox* BoxHook::lastRecord()
{
    // The pointer leads into the list, so use it before the next record() or reset().
    return !g_recording || record_().isEmpty() ? nullptr : &record_().last();
}

void BoxHook::setRecording(bool on)
{
    g_recording = on;
    if (!on)
        record_().clear();
}

bool BoxHook::recording()
{
    return g_recording;
}

bool BoxHook::lastAnswered()
{
    return g_lastAnswered;
}

namespace boxhook {
QList<QPointer<QDialog>>& boxesUp()
{
    static QList<QPointer<QDialog>> up;
    return up;
}

// The box on view while it lives.
struct BoxUp {
    BoxUp(QDialog& d, const QString& kind) : box(&d)
    {
        on = kind == QLatin1String("iMsg") || kind == QLatin1String("iBOX") || kind == QLatin1String("iTIME");
        if (on)
            boxesUp().append(box);
    }
    ~BoxUp()
    {
        if (on)
            boxesUp().removeOne(box);
        // Entries whose dialog has been destroyed have turned null and are dropped here.
        boxesUp().removeAll(nullptr);
    }
    QPointer<QDialog> box;
    bool on = false;
};
} // namespace boxhook

bool aBoxIsUp(const QWidget* except)
{
    for (const QPointer<QDialog>& d : boxhook::boxesUp())
        if (d && d.data() != except)
            return true;
    return false;
}

int runModal(QDialog& dialog, const QString& kind, const QString& text, const QString& caption)
{
    ShownBox rec;
    rec.kind = kind.isEmpty() ? dialog.objectName() : kind;
    rec.text = text;
    rec.caption = caption.isEmpty() ? dialog.windowTitle() : caption;

    // Taken before anything is shown, so a nested dialog opened by an action gets the following
    // answer.
    BoxHook::Answer a = BoxHook::take();
    if (a.kind == BoxHook::Answer::Kind::Action) {
        QPointer<QDialog> d(&dialog);
        BoxHook::Action act = a.action;
        // The zero timer fires in the event loop that exec() starts, so the action finds the
        // dialog on view; with the dialog as context it is dropped if the dialog dies first.
        QTimer::singleShot(0, &dialog, [d, act] {
            // Let the window become active first, as it would for a person.
            QApplication::processEvents();
            if (!d)
                return;
            act(*d);
            // The action may have deleted the dialog, hence the second check of d; one left open
            // would keep exec() from returning.
            if (d && d->isVisible()) {
                qWarning("A test action left the modal box %s open; it is closed", qPrintable(d->objectName()));
                d->done(QDialog::Rejected);
            }
        });
        int r = 0;
        {
            // The inner scope takes the dialog off the list as soon as exec() returns, before the
            // record is written.
            const boxhook::BoxUp up(dialog, rec.kind);
            r = dialog.exec();
        }
        rec.answered = true;
        rec.answer = r;
        BoxHook::record(rec);
        return r;
    }
    if (a.kind != BoxHook::Answer::Kind::None) {
        // A value answer belongs to a box that reads it itself; a screen has none.
        qWarning("A queued answer was given to %s, which takes only actions", qPrintable(rec.kind));
        // Marked as answered although the dialog is refused, so record() gives no second warning.
        rec.answered = true;
        BoxHook::record(rec);
        return QDialog::Rejected;
    }
    if (BoxHook::noPerson()) {
        // rec.answered is still false here, which makes record() warn and lastAnswered() return
        // false.
        BoxHook::record(rec);
        return QDialog::Rejected;
    }
    int r = 0;
    {
        const boxhook::BoxUp up(dialog, rec.kind);
        r = dialog.exec();
    }
    rec.answered = true;
    rec.answer = r;
    BoxHook::record(rec);
    return r;
}

} // namespace qv
