#pragma once
// The queries of the error log screen: the filter lists, the newest rows with
// at most one filter, and the removal of rows by their identifier.
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The columns a filter may apply to.
enum class ErrorLogFilter { None, Module, Procedure, Machine };

// The distinct values of the filter's column, sorted; blanks left out.
QStringList ErrorLogFilterValues(ErrorLogFilter column);

// At most maxRecords rows of ErrorLog, newest first; with a filter, only the
// rows whose column equals the value.
QList<db::Row> ReadErrorLog(int maxRecords, ErrorLogFilter column = ErrorLogFilter::None,
                            const QString& value = QString());

// Removes the rows with these identifiers (empty ones are passed over), all
// or none; returns the number removed.
int DeleteErrorLogRows(const QStringList& guids);

} // namespace qv
