#pragma once
// A screen's read that fails says so on the screen, at every press.
//
// A search or a count over a period (the surveillance search's Start, the
// statistics screens' Start) that fails at the database leaves its lists
// empty, which reads as "nothing found". The error log tells a fault of the
// database itself once in ten minutes, and an ordinary failure not at all, so
// such a read gives its own sentence each time it fails:
//
//   readOrTell(kModule, QStringLiteral("cmdStart_Click"), QStringLiteral("The site counts"), [&] { ... });
#include "frame/core/ErrorTrap.h"
#include <QString>
#include <utility>

namespace qv {

// "<what> could not be read from the database: ..." in a message box.
void TellFailedRead(const QString& what);

// Runs the read inside the error trap; when it fails, the failure is logged
// and told. Returns true when the read ran to its end.
template <class F>
bool readOrTell(const QString& module, const QString& procedure, const QString& what, F&& read)
{
    if (trap(module, procedure, std::forward<F>(read)))
        return true;
    TellFailedRead(what);
    return false;
}

} // namespace qv
