/*
 * Turns result texts into numbers by checking the form first and converting only after, so a word
 * yields no number instead of 0.
 */
#include "frame/core/ResultNumbers.h"
#include "frame/core/Format.h"
#include <QRegularExpression>

namespace qv {

std::optional<double> chartNumber(const QString& shown)
{
    QString t = shown.trimmed();
    // Only one sign comes off: ">12.0" gives 12, while "<" leaves nothing and gives none.
    if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('>')))
        t = t.mid(1).trimmed();
    // A hexadecimal "&H.." is no result a laboratory reports.
    if (t.isEmpty() || t.startsWith(QLatin1Char('&')) || !IsNumeric(t))
        return std::nullopt;
    return CDbl(t);
}

std::optional<double> leadingNumber(const QString& text)
{
    // A sign or point alone does not match: "-.5" does, "-." does not.
    static const QRegularExpression startsWithNumber(QStringLiteral("^\\s*[+-]?\\s*(\\d|\\.\\d)"));
    if (!startsWithNumber.match(text).hasMatch())
        return std::nullopt;
    return Val(text);
}

std::optional<double> haemFlagNumber(const QString& value)
{
    const qsizetype gt = value.indexOf(QLatin1Char('>'));
    return leadingNumber(gt >= 0 ? value.mid(gt + 1) : value);
}

} // namespace qv
