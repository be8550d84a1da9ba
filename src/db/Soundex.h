#pragma once
#include <QString>

namespace db {

// The four-character American soundex code (first letter, three digits; H and W
// do not separate letters of one code, vowels do). Accented letters count as
// their plain letter. Empty for a text without letters.
// The same algorithm is installed as the SQL function soundex on both engines.
QString soundex(const QString& text);

} // namespace db
