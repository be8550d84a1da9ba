#pragma once
// The write of a definition screen's edit that reaches more rows than the one
// shown: a test's common details go to every band of the test at the site, a
// switch to every row of the code. Only the columns the user changed are
// written, and only while the row the screen shows still holds what it
// loaded; the rows the rule reaches take the new values of those columns and
// keep every other column as it is.
#include "db/GuardedWrite.h"

namespace qv {

// The rows an edit reaches: a condition on the edit's table and its values.
struct FanOut {
    QString where;
    db::Params params;
};

// Checks that the row shown (found by `shown.key`) still holds the loaded
// value of each changed column, then writes the changed columns onto every
// row of `to`, in one transaction. Raises db::ChangedElsewhere when the row
// shown changed or is gone, or when `to` holds no row (a screen offers an edit
// only where its rows are: they went meanwhile); nothing is written then.
// Nothing changed: no statement, false.
bool WriteFannedOut(db::Connection& c, const db::RowEdit& shown, const FanOut& to);

// Whether `to` holds a row of `table`: whether an edit fanned out there would
// be stored.
bool FanOutHasRows(db::Connection& c, const QString& table, const FanOut& to);

} // namespace qv
