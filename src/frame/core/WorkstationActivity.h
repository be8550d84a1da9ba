#pragma once
// Signs of someone working at the workstation (the mouse pointer, the window
// in front, the keyboard) and whether a host answers a ping. Nothing in the
// program calls them yet: the inactivity log-off counts on the main window
// itself.
//
//   if (qv::KeyboardChanged() || qv::GetCursorX() != lastX) ...   // someone is there
//   if (!qv::Ping(QStringLiteral("labserver"))) ...               // the server does not answer
#include <QByteArray>
#include <QString>

class QWindow;

namespace qv {

// The mouse pointer's position on the screen, or within the window when one
// is given. 0 when the program has no screen.
int GetCursorX(const QWindow* window = nullptr);
int GetCursorY(const QWindow* window = nullptr);

// The title of the window in front, at most 255 characters. The desktop shows
// the program only its own windows: empty while another program is in front.
QString GetForegroundTitle();

// True when the keyboard's state differs from the one kept at the last call,
// which is then kept instead; the first call after the start is true. The
// state the program can read is that of the modifier keys (Shift, Ctrl, Alt,
// Meta, and the keypad and group switches).
bool KeyboardChanged();
// The same comparison on a state given, its bytes kept as decimal numbers one
// after another (what KeyboardChanged reads passes through here).
bool KeyboardStateChanged(const QByteArray& state);
// Forgets the kept state, as at the start.
void ForgetKeyboardState();

// True when the host (a name, taken at its first IPv4 address, or an IPv4
// address) answered one echo request of 32 letters "A" within two seconds. A
// name that cannot be resolved, a host that does not answer, or an answer that
// is not an echo reply (a router's "unreachable") is false. A workstation that
// may not send echo requests (the system allows them only to some groups)
// gets false too.
bool Ping(const QString& host);

} // namespace qv
