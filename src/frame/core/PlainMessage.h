#pragma once
// A plain message (caption "Quorvane", an OK button), for the few messages
// that come before or outside the screen toolkit: the start-up's failures and
// the date-format guard. The program shows them in a box (the screen toolkit's
// ShowPlainMessagesInBoxes, called by main); a command-line tool writes them
// to the terminal. Tests divert the messages to a hook.
#include <QString>
#include <functional>

namespace qv {

void PlainMessage(const QString& text);

// While a hook is set, messages go to it and no box is shown. Returns the hook
// that was set before; an empty hook shows boxes again.
using PlainMessageHook = std::function<void(const QString&)>;
PlainMessageHook setPlainMessageHook(PlainMessageHook hook);

// How a message is shown when no hook is set; without one it goes to the
// terminal (standard error).
void setPlainMessagePresenter(PlainMessageHook presenter);

} // namespace qv
