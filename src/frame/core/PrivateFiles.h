#pragma once
// Files written on a workstation that hold patients' details or the
// installation's secrets (printouts, spreadsheet exports, the errors kept
// locally, an SQLite database) are readable by their owner only, whatever the
// session's umask: another user of the same computer must not read them.
#include <QFileDevice>
#include <QString>

namespace qv {

inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// An SQLite database shared by the members of the file's group.
inline constexpr QFileDevice::Permissions OwnerAndGroup = OwnerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

// Makes the file (empty) when it is missing, never readable by others even for a
// moment, and gives an existing one `permissions`. False when it cannot.
bool PreparePrivateFile(const QString& path, QFileDevice::Permissions permissions = OwnerOnly);
// Makes the folder (and those above it) when it is missing and makes it its
// owner's only. False when it cannot.
bool PreparePrivateFolder(const QString& path);

} // namespace qv
