/*
 * Reverses a case year by character position and reads the result's leading digits as a number.
 */
#include "frame/core/CaseNumbers.h"

namespace qv {

QString Swap_Year(const QString& year)
{
    QString out;
    if (!year.isEmpty())
        out += year.back();
    for (int pos : {2, 1, 0})
        if (pos < year.size())
            out += year.at(pos);
    return out;
}

qint64 SwappedYearValue(const QString& year)
{
    const QString s = Swap_Year(year);
    qint64 v = 0;
    for (QChar c : s) {
        // Reading stops at the first non-digit: "2x26" swaps to "62x2" and gives 62.
        if (!c.isDigit())
            break;
        v = v * 10 + c.digitValue();
    }
    return v;
}

} // namespace qv
