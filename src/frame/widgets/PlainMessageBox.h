#pragma once
// Shows the plain messages of frame/core/PlainMessage.h in a message box
// (caption "Quorvane", an OK button) while a screen can be shown; a program
// without screens still writes them to the terminal.
namespace qv {

void ShowPlainMessagesInBoxes();

} // namespace qv
