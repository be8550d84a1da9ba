#pragma once
// The program's screen table: what each item of the main window opens.

namespace qv {

// Fills the main window's screen registry (frame/ScreenTable.h) and the
// start-up loaders of the areas. Called once, before the main window loads.
void RegisterScreens();

} // namespace qv
