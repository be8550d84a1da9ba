#pragma once
// The recent-case list of the histology, cytology and semen entry screens.
// A case is chosen from it by a click on an entry, which passes the screen's
// guard; keys choose nothing: every key pressed in the list or among its open
// entries is swallowed (a key would otherwise load case after case as the
// user types), and so is the wheel turned over the closed list. Tab, Shift+Tab
// and Escape still leave the list, as they leave any box.
class QComboBox;

namespace qv {

void ChooseByClickOnly(QComboBox* list);

} // namespace qv
