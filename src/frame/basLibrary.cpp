/*
 * Trims outer spaces and doubles single quotes in a text; an exception is logged and gives an
 * empty text, as noexcept lets none out.
 */
#include "frame/basLibrary.h"
#include "frame/modErrorHandler.h"

namespace qv {

QString AddTicks(const QString& text) noexcept
{
    try {
        // For "  it's " b stops at 2 and e at 6, which gives "it''s"; a text of spaces only ends
        // with b equal to e and comes out empty.
        qsizetype b = 0, e = text.size();
        while (b < e && text[b] == QLatin1Char(' '))
            ++b;
        while (e > b && text[e - 1] == QLatin1Char(' '))
            --e;
        QString s = text.mid(b, e - b);
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return s;
    } catch (...) {
        LogError(QStringLiteral("basLibrary"), QStringLiteral("AddTicks"), 0, QStringLiteral("AddTicks failed"));
        return {};
    }
}

} // namespace qv
