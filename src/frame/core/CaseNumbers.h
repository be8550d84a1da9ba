#pragma once
// Histology and cytology case numbers are stored in the one sample-number
// space as the case number plus the department offset plus 1000 times the
// case year written backwards (2005 gives 5002).
#include <QString>

namespace qv {

// The year text's last character, then its 3rd, 2nd and 1st: 2026 gives
// "6202"; other lengths give what those positions hold ("26" gives "662",
// "20261" gives "1202").
QString Swap_Year(const QString& year);

// The number the reversed year stands for in a stored case number: the
// leading digits of Swap_Year read as a number ("0102" gives 102, "" 0).
qint64 SwappedYearValue(const QString& year);

} // namespace qv
