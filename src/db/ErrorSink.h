#pragma once
// Where the database layer reports a failure it handles itself (RecClose on a
// closed recordset). The frame installs LogError here at start-up.
#include <QString>
#include <functional>

namespace db {

using ErrorSink = std::function<void(const QString& module, const QString& procedure, int line,
                                     const QString& description, const QString& sql)>;
void setErrorSink(ErrorSink sink);
void reportError(const QString& module, const QString& procedure, int line, const QString& description,
                 const QString& sql);

} // namespace db
