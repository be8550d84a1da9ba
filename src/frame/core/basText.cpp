/*
 * Reshapes patient names, comments and report text, builds a name search condition, and works out
 * the mean and standard deviation for control charts. The functions are independent and keep no
 * changing state between calls, so they need no set order. Most return a new value, but
 * RemoveLeadingCrLf and PadText also write to the string they are given. Where an index or a count
 * makes an answer impossible, the error is logged and an empty string or 0 is returned, so a
 * caller cannot tell that from a real empty or zero result.
 */
#include "frame/core/basText.h"
#include "frame/core/Colours.h"
#include "db/Sql.h"
#include "frame/core/modErrorHandler.h"
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace qv {

namespace {

namespace bastext {
const QString kModule = QStringLiteral("basLibrary");
} // namespace bastext

// Leading and trailing blanks removed (tabs and line breaks stay).
QString trimBlanks(const QString& s)
{
    // b and e close in on the kept part from both ends. The b < e tests stop them on text that is
    // all blanks, which yields an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// A hyphen or an apostrophe is not a break, so ProperCase turns "MARY-ANN" into "Mary-ann".
bool wordBreak(QChar c)
{
    switch (c.unicode()) {
    case 0: case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        return true;
    default:
        return false;
    }
}

} // namespace

QString ProperCase(const QString& s)
{
    QString out = s;
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The other letters are lowered, not left alone, so text typed in capitals is corrected
        // too.
        out[i] = start ? out[i].toUpper() : out[i].toLower();
        start = wordBreak(out[i]);
    }
    return out;
}

// ---- names ----

QString initial2upper(const QString& name)
{
    // Names containing MAC, MC or an apostrophe take the longer route below; the rest go to
    // ProperCase. "MCDONALD JOHN" becomes "McDonald John" and "O'BRIEN" becomes "O'Brien", while
    // "MACDONALD" becomes "Macdonald", since only M followed by c raises the next letter.
    const QString n = trimBlanks(name);
    if (n.isEmpty())
        return {};
    const QString up = n.toUpper();
    if (!up.contains(QLatin1String("MAC")) && !up.contains(QLatin1String("MC")) && !n.contains(QLatin1Char('\'')))
        return ProperCase(n);
    QString s = n.toLower();
    s[0] = s[0].toUpper();
    const qsizetype len = s.size();
    // i and i + 1 count from 1, as positions in the name
    for (qsizetype i = 1; i <= len - 1; ++i) {
        const QChar c = s[i - 1];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char('.'))
            s[i] = s[i].toUpper();
        // The name was lowered first, so a capital M here was raised by an earlier step and stands
        // at the start of a word or after an apostrophe or full stop. An "mc" inside a word is
        // therefore left alone.
        if (i > 1 && s[i - 2] == QLatin1Char('M') && c == QLatin1Char('c'))
            s[i] = s[i].toUpper();
    }
    return s;
}

QString ParseForeName(const QString& name)
{
    const QString n = trimBlanks(name.toUpper());
    if (n.contains(QLatin1String("B/O")) || n.contains(QLatin1String("BABY")))
        return {};
    // The first character is dropped before the blanks are trimmed, so a single-letter first word
    // vanishes whole: "J SMITH MARY" goes on as "SMITH MARY" and gives "MARY".
    QString s = trimBlanks(n.mid(1));
    qsizetype p = s.indexOf(QLatin1Char(' '));
    if (p < 0)
        return {};
    s = s.mid(p + 1);
    // If another blank follows, one more word is passed over: "SMITH JOHN" gives "JOHN" and "SMITH
    // JOHN PAUL" gives "PAUL".
    p = s.indexOf(QLatin1Char(' '));
    if (p >= 0)
        s = s.mid(p + 1);
    // What remains must be one word of two or more letters A to Z, so an initial, a hyphenated
    // name or several words give an empty result.
    static const QRegularExpression word(QStringLiteral("^[A-Z]{2,}$"));
    return word.match(s).hasMatch() ? s : QString();
}

// The part before the first blank, or the whole name if there is none. ForeName returns the rest:
// "Smith John Paul" splits into "Smith" and "John Paul".
QString SurName(const QString& name)
{
    const QString n = trimBlanks(name);
    const qsizetype p = n.indexOf(QLatin1Char(' '));
    return p < 0 ? n : n.left(p);
}

// Steps round a cycle of blank, Male, Female and blank again. The match is exact in case, and any
// other text is returned as it came.
QString NextSex(const QString& sex)
{
    const QString s = sex.trimmed();
    if (s.isEmpty())
        return QStringLiteral("Male");
    if (s == QLatin1String("Male"))
        return QStringLiteral("Female");
    if (s == QLatin1String("Female"))
        return QString();
    return sex;
}

QString ForeName(const QString& name)
{
    const QString n = trimBlanks(name);
    const qsizetype p = n.indexOf(QLatin1Char(' '));
    return p < 0 ? QString() : trimBlanks(n.mid(p + 1));
}

SqlCondition SearchForIrishNames(const QString& name, int mode)
{
    const QString t = trimBlanks(name);
    // Mode 1 matches names that begin with the form, mode 2 names that end with it, and any other
    // mode the whole name. The wildcard is added after likeLiteral has run, so it keeps its
    // meaning.
    auto pattern = [mode](const QString& form) -> QString {
        const QString lit = db::likeLiteral(form);
        if (mode == 1)
            return lit + QLatin1Char('%');
        if (mode == 2)
            return QLatin1Char('%') + lit;
        return lit;
    };
    static const QString like = QStringLiteral("PatName LIKE ? ESCAPE '\\'");
    SqlCondition c;
    // A name starting with O is searched in three spellings: "O'Brien", "O Brien" and "OBrien"
    // each produce the other two. Any name starting with O is treated so, and "Oliver" also looks
    // for "O'liver" and "O liver".
    if (t.startsWith(QLatin1Char('O'), Qt::CaseInsensitive)) {
        QStringList forms{t};
        const QChar second = t.size() > 1 ? t[1] : QChar();
        if (second == QLatin1Char('\'')) {
            QString blank = t, joined = t;
            blank[1] = QLatin1Char(' ');
            joined.remove(1, 1);
            forms << blank << joined;
        } else if (second == QLatin1Char(' ')) {
            QString quote = t, joined = t;
            quote[1] = QLatin1Char('\'');
            joined.remove(1, 1);
            forms << quote << joined;
        } else {
            forms << QStringLiteral("O'") + t.mid(1) << QStringLiteral("O ") + t.mid(1);
        }
        // Three placeholders match the three forms that each branch above supplies. The brackets
        // keep the ORs together when the caller joins the condition to others with AND.
        c.sql = QStringLiteral(" (") + like + QStringLiteral(" OR ") + like + QStringLiteral(" OR ") + like +
                QLatin1Char(')');
        for (const QString& f : forms)
            c.params << pattern(f);
    } else {
        c.sql = QLatin1Char(' ') + like;
        c.params << pattern(t);
    }
    return c;
}

// ---- comments and fields ----

QString Split_Comm(const QString& comment)
{
    // A run of line-end characters is remembered and written as one CR LF when the next ordinary
    // character arrives. Runs at the start are dropped and one at the end is kept:
    // "\n\nA\r\n\r\nB\n" becomes "A\r\nB\r\n".
    QString out;
    out.reserve(comment.size());
    bool inRun = false;
    for (QChar ch : comment) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            inRun = true;
            continue;
        }
        if (inRun && !out.isEmpty())
            out += QStringLiteral("\r\n");
        inRun = false;
        out += ch;
    }
    if (inRun && !out.isEmpty())
        out += QStringLiteral("\r\n");
    return out;
}

QString RemoveLeadingCrLf(QString& comment)
{
    // Whole CR LF pairs are taken off, from the caller's own string; a lone CR or LF stays. A
    // string shorter than two characters cannot hold a pair.
    if (comment.size() > 1) {
        qsizetype n = 0;
        while (comment.mid(n, 2) == QLatin1String("\r\n"))
            n += 2;
        comment.remove(0, n);
    }
    return comment;
}

// The index counts from 0, so index 1 of "a|b|c" is "b". Empty text returns empty without logging
// an error, whatever the index.
QString GetSplitValue(const QString& text, int index)
{
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(QLatin1Char('|'));
    if (index < 0 || index >= parts.size()) {
        LogError(bastext::kModule, QStringLiteral("GetSplitValue"), 0, QStringLiteral("Subscript out of range"));
        return {};
    }
    return parts[index];
}

QString GetLastWord(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Text that ends in a blank gives an empty string, because the split leaves an empty last
    // part.
    return text.split(QLatin1Char(' ')).last();
}

// ---- report text ----

QList<ReportRun> RunsForPaper(QList<ReportRun> runs)
{
    // The list came by value, so the recolouring for paper does not reach the caller's runs.
    for (ReportRun& r : runs)
        if (r.colour == qint32(vbGreen))
            r.colour = qint32(ReportGreen);
    return runs;
}

// Moves column starts to the right where the text before them needs the room, never to the left.
// Starts 0, 10, 20 with widths 12 and 3 become 0, 13, 20. Each step uses the start already moved,
// so a shift carries on to later columns when needed. A missing width counts as 0.
QList<int> roomyColumns(const QList<int>& columns, const QList<double>& widths)
{
    QList<int> out = columns;
    for (qsizetype k = 1; k < out.size(); ++k) {
        const double longest = widths.value(k - 1);
        if (longest <= 0) { // an empty column: the next is never left of it
            out[k] = std::max(out[k], out[k - 1]);
            continue;
        }
        // One blank between the longest text and the next column.
        const int needed = out[k - 1] + int(std::ceil(longest - 1e-6)) + 1;
        out[k] = std::max(out[k], needed);
    }
    return out;
}

QList<int> roomyColumns(const QList<int>& columns, const QList<QStringList>& rows)
{
    QList<double> widths(columns.size(), 0.0);
    for (const QStringList& row : rows)
        for (qsizetype k = 0; k < widths.size() && k < row.size(); ++k) {
            // Blanks at the end of a cell are not counted, so padded cells do not widen their
            // column. Cells beyond the known columns are ignored.
            qsizetype inked = row[k].size();
            while (inked > 0 && row[k].at(inked - 1).isSpace())
                --inked;
            widths[k] = std::max(widths[k], double(inked));
        }
    return roomyColumns(columns, widths);
}

QString PadText(QString& text, int width, const QString& suffix, int align)
{
    const int w = std::max(0, width);
    // Text that is too long is cut to the width and returned with the suffix, while the caller's
    // string stays as it was; in the other case the padded text is written back as well.
    if (text.size() > w)
        return text.left(w) + suffix;
    const int n = w - int(text.size());
    QString s = text;
    if (n > 0) {
        switch (align) {
        case 0:
            s = text + QString(n, QLatin1Char(' '));
            break;
        case 1:
            // An odd blank goes to the right: "abc" in width 8 gets two blanks before and three
            // after.
            s = QString(n / 2, QLatin1Char(' ')) + text + QString(n - n / 2, QLatin1Char(' '));
            break;
        case 2:
            s = QString(n, QLatin1Char(' ')) + text;
            break;
        default:
            break;
        }
    }
    text = s + suffix;
    return text;
}

// Returns exactly n lines: surplus lines are dropped and missing ones are added empty. The width
// must be at least 1, since every pass has to shorten rest for the loop to end.
QStringList FillCommentLines(const QString& text, int n, int width)
{
    QStringList lines;
    QString rest = text.trimmed();
    rest.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]")), QStringLiteral(" "));
    rest.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" "));
    while (rest.size() > width) {
        // Breaks at the last blank within the width and drops that blank: "hello world again" at
        // width 10 gives "hello", "world" and "again". A word with no such blank is cut at the
        // width.
        const qsizetype space = rest.left(width).lastIndexOf(QLatin1Char(' '));
        if (space > 0) {
            lines.append(rest.left(space));
            rest = rest.mid(space + 1);
        } else {
            lines.append(rest.left(width));
            rest = rest.mid(width);
        }
    }
    if (!rest.isEmpty())
        lines.append(rest);
    while (lines.size() > n)
        lines.removeLast();
    while (lines.size() < n)
        lines.append(QString());
    return lines;
}

QString PlainText(const QList<ReportRun>& runs)
{
    QString out;
    for (const ReportRun& r : runs)
        out += r.text;
    return out;
}

// ---- control chart statistics ----

double calcmean(const QList<float>& values)
{
    if (values.isEmpty()) {
        LogError(bastext::kModule, QStringLiteral("calcmean"), 0, QStringLiteral("Division by zero"));
        return 0;
    }
    // Summed as double, so adding many floats loses less precision.
    double sum = 0;
    for (float v : values)
        sum += v;
    return sum / double(values.size());
}

double calcsd(const QList<float>& values)
{
    const qsizetype n = values.size();
    // The divisor is n - 1, so at least two values are needed. For 2, 4 and 6 the mean is 4, the
    // squares add up to 8, and the result is the root of 8 / 2, which is 2.
    if (n < 2) {
        LogError(bastext::kModule, QStringLiteral("calcsd"), 0, QStringLiteral("Division by zero"));
        return 0;
    }
    // Two passes: the squares are taken about the mean, so the sum never comes
    // out below zero, as the difference of two large sums can.
    double sum = 0;
    for (float v : values)
        sum += v;
    const double mean = sum / double(n);
    double squares = 0;
    for (float v : values)
        squares += (double(v) - mean) * (double(v) - mean);
    return std::sqrt(squares / double(n - 1));
}

} // namespace qv
