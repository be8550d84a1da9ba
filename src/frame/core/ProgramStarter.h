#pragma once
// Starting another program of the workstation (the updater, the document and
// referral viewers). A program is started detached, by its path and a list of
// arguments, never through a shell, so no argument is read as a command.
// Tests stand in for the starting and see what would have been started.
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// Starts the program detached; false when it does not start.
bool StartProgram(const QString& program, const QStringList& arguments);

// Tests stand in for starting a program; the default starts it detached.
// Returns the starter that was set before.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

} // namespace qv
