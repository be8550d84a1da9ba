#include "db/Soundex.h"

namespace db {

namespace {

char soundexDigit(char16_t upper)
{
    switch (upper) {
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

// The code built one upper-cased character at a time; characters other than
// A to Z are passed over.
class Coder {
public:
    // False once the code is whole.
    bool add(char16_t u)
    {
        if (u < 'A' || u > 'Z')
            return true;
        const char d = soundexDigit(u);
        if (m_size == 0) {
            m_code[m_size++] = char(u);
            m_last = d;
            return true;
        }
        if (d == 'h')
            return true; // H and W keep the previous code
        if (d != '0' && d != m_last)
            m_code[m_size++] = d;
        m_last = d;
        return m_size < 4;
    }
    // The code's length: 0 for a text without letters, else 4.
    int finish(char* code)
    {
        if (m_size == 0)
            return 0;
        while (m_size < 4)
            m_code[m_size++] = '0';
        for (int i = 0; i < 4; ++i)
            code[i] = m_code[i];
        return 4;
    }

private:
    char m_code[4] = {};
    int m_size = 0;
    char m_last = 0;
};

} // namespace

QString soundex(const QString& text)
{
    Coder coder;
    // Accented letters count as their plain letter (Ó Súilleabháin sounds as
    // O Suilleabhain): decomposed, the accents are marks that are passed over.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (QChar c : decomposed)
        if (!coder.add(c.toUpper().unicode()))
            break;
    char code[4];
    return QString::fromLatin1(code, coder.finish(code));
}

int soundexOfAscii(const char* text, qsizetype size, char* code)
{
    // ASCII text is its own decomposition, and its upper case is ASCII.
    Coder coder;
    for (qsizetype i = 0; i < size; ++i) {
        char16_t c = char16_t(static_cast<unsigned char>(text[i]));
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 'a' + 'A');
        if (!coder.add(c))
            break;
    }
    return coder.finish(code);
}

QString nameSound(const QString& name)
{
    QString plain = name;
    plain.remove(QLatin1Char('\''));
    return soundex(plain);
}

} // namespace db
