#pragma once
// The error logger: one ErrorLog row per module, procedure, line, program name
// and version, counting repeats. It never raises and never shows anything.
// Called while a transaction is open on the working connection, it writes the row
// once that transaction has ended, so a rollback does not take the row away.
#include <QString>

namespace qv {

void LogError(const QString& ModuleName, const QString& ProcedureName, int ErrorLineNumber,
              const QString& ErrorDescription, const QString& SQLStatement = {}, const QString& EventDesc = {}) noexcept;

// Routes the database layer's own reports (RecClose) to LogError.
void installErrorLogger();

} // namespace qv
