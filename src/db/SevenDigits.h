#pragma once
// A number rounded to seven significant digits inside a statement, on either
// engine: the precision the frozen reference ranges are kept in.
#include "db/Dialect.h"
#include <QString>

namespace db {

// The expression's value as the decimal text of its first seven significant
// digits reads (the value qv::frozenLimit gives in the program), as a double.
QString sevenDigits(const Dialect& d, const QString& expr);

} // namespace db
