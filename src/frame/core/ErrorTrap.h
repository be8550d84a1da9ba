#pragma once
// The error trap every handler uses: the body runs; a failure is logged with
// the module, procedure, line, description and SQL text, and the handler ends.
// No failure ends the program.
//
//   void frmEditAll::cmdSave_Click() {
//       qv::trap("frmEditAll", "cmdSave_Click", [&] { ... });
//   }
#include "db/SqlError.h"
#include "frame/core/modErrorHandler.h"
#include <exception>

namespace qv {

// Returns true when the body ran to its end.
template <class F>
bool trap(const QString& module, const QString& procedure, F&& body, const QString& eventDesc = {}) noexcept
{
    try {
        body();
        return true;
    } catch (const Error& e) {
        LogError(module, procedure, e.line(), e.description(), e.sql(), eventDesc);
    } catch (const std::exception& e) {
        LogError(module, procedure, 0, QString::fromLocal8Bit(e.what()), {}, eventDesc);
    } catch (...) {
        LogError(module, procedure, 0, QStringLiteral("Unknown error"), {}, eventDesc);
    }
    return false;
}

} // namespace qv
