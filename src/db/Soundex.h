#pragma once
#include <QString>

namespace db {

// The four-character American soundex code (first letter, three digits; H and W
// do not separate letters of one code, vowels do). Accented letters count as
// their plain letter. Empty for a text without letters.
// The same algorithm is installed as the SQL function soundex on both engines.
QString soundex(const QString& text);

// The same code of a text known to be ASCII (every byte below 128), written to
// code without a terminating zero; returns its length (0 or 4). The SQLite
// function takes this way for most names, which are plain ASCII.
int soundexOfAscii(const char* text, qsizetype size, char* code);

// The sound of a patient's name as Demographics.PatSound keeps it: the code of the
// name with its apostrophes taken out, as the search by sound has always read it
// (the SQL soundex(replace(PatName, '''', ''))).
QString nameSound(const QString& name);

} // namespace db
