#pragma once
// The main window's menu tree: every menu and item in menu order with its
// control name, its caption as designed (with its "&" access-key marker) and
// its state before anybody logs on. Control arrays are named name_index
// ("msearchmore_0"). An item marked Screen opens a screen through the screen
// table (shell/ScreenRegistry.h) and stays disabled while the table has no
// opener for it; the main window carries out the other items itself or they
// do nothing.
#include <QList>

namespace qv {

enum MainMenuFlag : unsigned {
    mmHidden = 1,     // hidden at design
    mmDisabled = 2,   // disabled at design
    mmSeparator = 4,  // a separator line stands before it
    mmScreen = 8,     // opens a screen
};

struct MainMenuRow {
    int depth;           // 0 a menu of the menu bar, 1 its items, 2 a submenu's items...
    const char* name;    // the control's name
    const char* caption; // as designed, "&" markers included ("&&" is a plain "&")
    unsigned flags;
};

// Rows in menu order; a row followed by deeper rows is a submenu.
const QList<MainMenuRow>& MainMenuRows();

} // namespace qv
