#pragma once
// Ending the program from inside a screen (the old End statement): every
// running event loop stops, modal screens included, and main() returns.
// Tests put a handler in place and see the request instead.
#include <functional>

namespace qv {

void requestExit(int code = 0);
// True once an end was requested (main() and the main window look at it).
bool exitRequested();

using ExitHandler = std::function<void(int code)>;
// Replaces what an end request does; an empty handler restores the default.
// Returns the handler set before.
ExitHandler setExitHandler(ExitHandler handler);
// Forgets an earlier request (tests).
void clearExitRequest();

} // namespace qv
