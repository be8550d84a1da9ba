#pragma once
// A plain message box (caption "Quorvane", an OK button), for the few messages
// that come before or outside the screen toolkit: the start-up's failures and
// the date-format guard. Tests divert the messages to a hook.
#include <QString>
#include <functional>

namespace qv {

void PlainMessage(const QString& text);

// While a hook is set, messages go to it and no box is shown. Returns the hook
// that was set before; an empty hook shows boxes again.
using PlainMessageHook = std::function<void(const QString&)>;
PlainMessageHook setPlainMessageHook(PlainMessageHook hook);

} // namespace qv
