/*
 * Keeps one replaceable callback in a function-local static and passes failures to it; while none
 * is set, reports are dropped.
 */
#include "db/ErrorSink.h"

namespace db {

static ErrorSink& sink()
{
    static ErrorSink s;
    return s;
}

void setErrorSink(ErrorSink s)
{
    sink() = std::move(s);
}

void reportError(const QString& module, const QString& procedure, int line, const QString& description,
                 const QString& sql)
{
    if (sink())
        sink()(module, procedure, line, description, sql);
}

} // namespace db
