#pragma once
// What the user types or pastes into a text box loses its control characters
// (NUL and the others below a blank, DEL and the C1 set) before any handler
// reads it: a NUL pasted from a spreadsheet or a badly set-up scanner would
// otherwise reach a statement, where the server refuses the whole look-up or
// save. One watcher for the whole program does it, so no screen has to: in a
// single-line box (editable combo boxes' boxes among them, date and number
// spinners aside) every character of that kind goes; in a multi-line box a
// paste or a drop keeps its tabs and line breaks and loses the rest. Text the
// program puts into a box itself is left as it is.
#include <QString>

namespace qv {

// Starts the watcher once for the application; later calls do nothing.
// Every screen calls it as it is made.
void guardTypedText();

// The text without its control characters; `keepLayout` keeps tabs and line
// breaks (a multi-line box).
QString withoutControlCharacters(const QString& text, bool keepLayout = false);

} // namespace qv
