#pragma once
// Opens a screen in a test as a user finds it.
#include "frame/core/Clock.h"
#include "frame/widgets/Screen.h"
#include <QDateTime>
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

// The screen opened with the clock standing still at `now`.
template <class T>
T& openAt(const QDateTime& now)
{
    qv::Clock::setManual(true);
    qv::Clock::setNow(now);
    return openScreen<T>();
}

// Unloads the screen if a case left it open.
template <class T>
void closeIfOpen()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace qvtest
