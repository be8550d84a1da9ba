#pragma once
// The updater check: an installation rolls out a new program by dropping the
// new program file into the program folder. While option CHANGE is set, every
// activation of the main window looks for a program file there whose version
// is newer than the running program's and, when there is one, starts the
// updater ("Fernstart", with the argument "Quorvane") and ends.
//
// Versions are read from the program files themselves (the version stamp the
// build writes into every program file), never guessed from their names, so
// an older copy left in the folder ("Quorvane_old") never hands over again.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include "frame/core/ProgramStarter.h"

namespace qv {

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
    auto operator<=>(const ProgramVersion&) const = default;
    QString text() const; // "1.2.3"
};

// The running program's version (as the about box shows it).
ProgramVersion RunningProgramVersion();
// The version stamped into a program file; nullopt when the file has none or
// cannot be read.
std::optional<ProgramVersion> ProgramFileVersion(const QString& path);
// The text of the stamp for a version (what the build writes; for tests).
QByteArray ProgramVersionStamp(const ProgramVersion& v);

// The folder of the running program (tests point it elsewhere).
QString ProgramFolder();
void setProgramFolder(const QString& folder);

// The full path of the newest program file of the program folder whose name
// begins with AppName (without regard to case) and whose version is newer
// than the running program's; empty when there is none. The running program's
// own file is never a candidate. A failure (an unreadable folder) is logged
// and gives an empty text.
QString CheckNewEXE(const QString& AppName);

// Starts the updater of the program folder with the argument "Quorvane".
// False (logged) when it is missing or does not start. The program is started
// through StartProgram (frame/core/ProgramStarter.h), where tests stand in.
bool StartUpdater();

} // namespace qv
