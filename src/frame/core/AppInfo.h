#pragma once
// The program's name and version as the error log and the about box show them.
#include <QString>

namespace qv {

QString appName();           // the program file's name without its extension
QString appVersionText();    // major-minor-revision, for example 1-0-0
QString appVersionDotted();  // 1.0.0
int appVersionMajor();
int appVersionMinor();
int appVersionRevision();
QString machineName();       // the workstation's computer name

// Tests stand in for a newer program version.
void overrideAppVersion(const QString& versionText);

} // namespace qv
