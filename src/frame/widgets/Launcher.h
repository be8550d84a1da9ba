#pragma once
// Outside programs that a screen opens (the document viewer, the referral
// viewer): not ours, installed beside the program on some workstations.
//
// Each is named by a key of the installation file ([Installation] in
// Installation.INI) that holds the program's path, so an installation points at
// its own copy. The program is started with the arguments given, as a list and
// never through a shell; nothing else is added to them, and above all no login
// or password: an outside program that needs the database reads its own
// settings.
//
//   qv::LaunchOutsideProgram({"DocumentViewer", "document viewer"}, {"--sample", "4711"});
#include <QString>
#include <QStringList>

namespace qv {

struct OutsideProgram {
    QString settingKey; // the installation setting holding the path
    QString title;      // how the user knows it ("document viewer")
};

// The program's path from the installation setting; "" when none is set.
QString OutsideProgramPath(const OutsideProgram& program);

// Starts the program. A program that is not set up, is not there or does not
// start gives the user a message naming it and a row in the error log, and
// false.
bool LaunchOutsideProgram(const OutsideProgram& program, const QStringList& arguments);

// The message for a program that cannot be started.
QString OutsideProgramMissingMessage(const OutsideProgram& program);

} // namespace qv
