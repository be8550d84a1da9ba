#pragma once
// Opens a screen in a test as a user finds it.
#include "frame/widgets/Screen.h"
#include <functional>

namespace qvtest {

// The screen's one instance, given what its caller hands over (`prepare`),
// shown and active.
template <class T>
T& openScreen(const std::function<void(T&)>& prepare = {})
{
    auto& f = qv::Screen::instance<T>();
    if (prepare)
        prepare(f);
    f.show();
    f.activate();
    return f;
}

} // namespace qvtest
