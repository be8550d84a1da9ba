#pragma once
// The queries of the error log screen: the filter lists, the newest rows with
// at most one filter, and the removal of the rows the list showed.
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
// rows whose column equals the value. Each row also holds its EventCounter.
QList<db::Row> ReadErrorLog(int maxRecords, ErrorLogFilter column = ErrorLogFilter::None,
                            const QString& value = QString());

// An error row as the list showed it: its identifier and, as read, every
// column the logger rewrites when the same error occurs again (the count, the
// time of the latest occurrence, the statement, the description, the user and
// the workstation).
struct ErrorLogRowShown {
    QString guid;
    db::Values asRead;
};

// The row of ReadErrorLog as shown, kept until the user deletes it.
ErrorLogRowShown ErrorLogRowAsShown(const db::Row& row);

// Removes the rows shown, all or none, each only while it still holds what the
// list showed: a row whose error occurred again since (or that was otherwise
// changed) raises db::ChangedElsewhere with that row's Guid as its key, and
// nothing is removed. A row deleted meanwhile (at another workstation) is
// passed over: what the user asked for has happened to it, and a new
// occurrence of its error is a row of its own that stays. Rows without an
// identifier (the "No Entries" line) are passed over too. One guarded delete a
// row, and a read only of the rows it did not find. Returns the number removed.
int DeleteErrorLogRows(const QList<ErrorLogRowShown>& rows);

} // namespace qv
