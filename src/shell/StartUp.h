#pragma once
// The program's start-up, widget-free: what the main window's load runs before
// it shows anything.
#include <QString>
#include <functional>

namespace qv {

// Set while the program runs under a debugger session that asked for it; the
// program itself always clears it at start-up.
inline bool InIDE = false;
void CheckIDE();

// Claims this workstation's single copy of the program (a lock file in the
// user's runtime folder, named after the program file). False when another copy
// holds it; the claim lasts until the program ends. `lockFile` is for tests.
bool ClaimSingleInstance(const QString& lockFile = {});
QString SingleInstanceLockFile();
// Gives the claim up (tests).
void ReleaseSingleInstance();

// The start-up in its order: refuse a second copy (false: end at once, with no
// message), connect the sites, create missing tables, load the options, bring
// the working site's database up to date. Every failure after the first step is reported or
// logged by the step itself, and the start-up goes on.
bool StartUp();

// The tables that the results screens load at start-up (the haematology
// interpretation thresholds, the quality-control material names) belong to
// areas above the frame: the program sets them here before StartUp runs.
void setStartUpLoaders(std::function<void()> loaders);

} // namespace qv
