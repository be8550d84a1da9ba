#pragma once
// Answers for modal boxes and screens when no person is there to give them.
//
// Every message box, input box and modal screen is shown through runModal().
// Tests queue the answers in order; each modal box or screen takes the next:
//
//   qv::BoxHook::push(qv::vbYes);        // the next iMsg returns vbYes
//   qv::BoxHook::push("4711");           // the next iBOX/iTIME/fvqxDBox returns "4711"
//   qv::BoxHook::pushClosed();           // the next box is closed with no button
//   qv::BoxHook::pushCancel();           // the next input box is cancelled
//   qv::BoxHook::pushAction([](QDialog& d) { ... });  // the next box or screen is
//                                        // shown for real and the action drives it
//
// What was shown is kept for asserting, BoxHook::shown(), BoxHook::last(), once a
// test has asked for it (setRecording); the program itself keeps nothing. The
// answer typed into a masked box (a password) is never kept.
//
// With nobody at the workstation (tests, the offscreen platform) a box or screen
// with no queued answer is not shown: a box gives what closing it gives (0 or an
// empty text), a screen returns at once, and the box is recorded as unanswered.
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

struct ShownBox {
    QString kind;     // "iMsg", "iBOX", "iTIME", "fvqxDBox" or a screen's name
    QString text;     // the message or prompt
    QString caption;
    long flags = 0;   // iMsg flags; 1 for a password box
    QVariant answer;  // what the box returned; never kept for a password box
    bool answered = false; // false: nothing was queued and nobody was there
};

class BoxHook {
public:
    using Action = std::function<void(QDialog&)>;

    static void push(long code);
    static void push(const QString& text);
    static void push(const char* text) { push(QString::fromUtf8(text)); }
    static void pushClosed();
    // "Cancel" pressed: for a box, the same as closing it.
    static void pushCancel() { pushClosed(); }
    static void pushAction(Action action);

    // Answers still waiting.
    static int pending();
    // Everything shown since the last reset, oldest first.
    static const QList<ShownBox>& shown();
    // The last box shown (an empty record when none).
    static ShownBox last();
    // The texts of the boxes shown, for a quick comparison.
    static QStringList texts();
    // Forgets queued answers and the record.
    static void reset();
    // Keep a record of the boxes shown (off until a test turns it on).
    static void setRecording(bool on);
    static bool recording();
    // False when the last box went unanswered because nobody was there (kept
    // whether or not the record is).
    static bool lastAnswered();

    // Nobody at the workstation: boxes never wait for a person. On by default on
    // the offscreen and minimal platforms.
    static bool noPerson();
    static void setNoPerson(bool on);

    // --- for the boxes themselves ---
    struct Answer {
        enum class Kind { None, Code, Text, Closed, Action } kind = Kind::None;
        long code = 0;
        QString text;
        Action action;
    };
    // The next answer (Kind::None when nothing is queued).
    static Answer take();
    // The kind of the next answer, left in the queue.
    static Answer::Kind nextKind();
    static void record(const ShownBox& box);
    // The last record, for a box to complete (null when none).
    static ShownBox* lastRecord();
};

// Shows the dialog modally and returns QDialog's result. A queued action runs
// once the dialog is on view; a dialog the action leaves open is then closed.
// With no action queued and nobody there, the dialog is not shown and 0 is
// returned. `kind`, `text` and `caption` go into the record of shown boxes
// (kind defaults to the dialog's objectName).
int runModal(QDialog& dialog, const QString& kind = {}, const QString& text = {}, const QString& caption = {});

// Whether a message or input box (iMsg, iBOX, iTIME) is on view, other than
// `except`: a screen's road taken meanwhile (its close box) waits for the
// answer, as the box is modal.
bool aBoxIsUp(const QWidget* except = nullptr);

} // namespace qv
