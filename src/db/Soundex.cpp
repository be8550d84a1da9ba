#include "db/Soundex.h"

namespace db {

static char soundexDigit(QChar c)
{
    switch (c.toUpper().unicode()) {
    case 'B': case 'F': case 'P': case 'V': return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    case 'H': case 'W': return 'h';
    default: return '0'; // vowels and Y
    }
}

QString soundex(const QString& text)
{
    QString out;
    char last = 0;
    // Accented letters count as their plain letter (Ó Súilleabháin sounds as
    // O Suilleabhain): decomposed, the accents are marks that are passed over.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (QChar c : decomposed) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            continue;
        const char d = soundexDigit(c);
        if (out.isEmpty()) {
            out.append(QChar(u));
            last = d;
            continue;
        }
        if (d == 'h')
            continue; // H and W keep the previous code
        if (d != '0' && d != last)
            out.append(QLatin1Char(d));
        last = d;
        if (out.size() == 4)
            break;
    }
    if (out.isEmpty())
        return out;
    while (out.size() < 4)
        out.append(QLatin1Char('0'));
    return out;
}

} // namespace db
