#pragma once
// The program's screen table: what each item of the main window opens.
#include "shell/ScreenRegistry.h"
#include "frame/widgets/Screen.h"

namespace qv {

// Fills the main window's screen registry (shell/ScreenRegistry.h), the areas'
// tables of openers and the start-up loaders of the areas. Called once, before
// the main window loads.
void RegisterScreens();

// Openers of the one instance of a screen, with nothing to set first: shown
// modally (the opener returns when the screen is closed or hidden), or
// modeless, beside the others (the opener returns at once).
template <class T>
ScreenOpener modal()
{
    return [](const QString&) { Screen::instance<T>().showModal(); };
}
template <class T>
ScreenOpener modeless()
{
    return [](const QString&) { Screen::instance<T>().showModeless(); };
}

} // namespace qv
