#pragma once
// The workstation's beep, where a control refuses a key or a scan is not
// understood. Every beep is counted, so tests can tell that one came.
namespace qv {

void Beep();
// Beeps since the last reset (tests; the test support resets it per test).
int beepCount();
void resetBeepCount();

} // namespace qv
