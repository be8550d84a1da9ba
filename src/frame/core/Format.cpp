/*
 * Turns numbers, dates, times and texts into display text by a pattern, and reads numbers and
 * dates back from text. The Format overloads sort a value by its type: numbers go through Decimal,
 * where rounding works on decimal digits, and dates and times go through formatParts, while a text
 * is first read as one or the other. Patterns are split into tokens and kept in caches that belong
 * to one thread, so no lock is needed. A pattern of plain places takes a shortcut, formatFixed,
 * which must give the same text as the token walk in formatSection. The readers come in two kinds:
 * those that want the whole text to be a number or a date, and Val, which takes the number a text
 * starts with and gives 0 when there is none.
 */
#include "frame/core/Format.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <cctype>
#include <charconv>
#include <string_view>
#include <cmath>
#include <limits>
#include <optional>

namespace qv {

namespace {

// What a pattern is taken apart into, kept per thread in the caller's cache:
// a screen formats its values with the same few patterns. A cache that grows
// past 256 patterns starts again.
template <typename T, typename Make>
const T& takenApart(QHash<QString, T>& cache, const QString& pattern, Make make)
{
    auto it = cache.constFind(pattern);
    if (it != cache.cend())
        return *it;
    // The size is tested before the new entry goes in, and a full cache is emptied as a whole. No
    // record of use is kept, so a pattern still in use is simply parsed again the next time.
    if (cache.size() > 256)
        cache.clear();
    return *cache.insert(pattern, make(pattern));
}

// ---- a number as decimal digits ----
//
// value = 0.d1d2...dn x 10^point (digits without leading or trailing zeros;
// empty digits is zero). Doubles are taken at 15 significant digits, so that
// 2.675 or 1.005 round as the decimal numbers they were typed as.
struct Decimal {
    bool negative = false;
    QString digits;
    // Where the decimal point stands, counted from the left of digits. 12.5 is "125" with point 2,
    // 1200 is "12" with point 4, and 0.005 is "5" with point -2.
    int point = 0;

    bool isZero() const { return digits.isEmpty(); }

    // NaN and the infinities come out as zero here, so a caller that must tell them apart tests
    // isfinite first, as Format and RoundHalfEven do.
    static Decimal of(double v)
    {
        Decimal d;
        if (!std::isfinite(v) || v == 0.0)
            return d;
        d.negative = v < 0;
        // Fifteen significant digits, d.dddddddddddddde+XX, correctly rounded.
        char buf[40];
        // Precision 14 counts the digits after the point, which with the one before it makes
        // fifteen. The double nearest 2.675 lies slightly below it, but is written as
        // 2.67500000000000e+00 and so becomes the digits 2675.
        const std::to_chars_result r =
            std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
        const std::string_view s(buf, std::size_t(r.ptr - buf));
        const std::size_t e = s.find('e');
        d.digits.reserve(15);
        d.digits.append(QLatin1Char(s[0]));
        // The text starts with one digit and a point, so the other digits begin at index 2 and end
        // just before the "e".
        d.digits.append(QLatin1StringView(s.data() + 2, qsizetype(e - 2)));
        int exponent = 0;
        // Starts behind the "e" and its sign, because from_chars does not accept a leading plus;
        // the sign is applied afterwards.
        std::from_chars(s.data() + e + 2, s.data() + s.size(), exponent);
        if (s[e + 1] == '-')
            exponent = -exponent;
        // The text has one digit before the point, while Decimal has its point in front of the
        // first digit, so the power is one higher: 2.675e+00 gets point 1.
        d.point = exponent + 1;
        d.trim();
        return d;
    }

    // Integers keep all their digits, up to nineteen, instead of the fifteen that a double is cut
    // to.
    static Decimal of(qint64 v)
    {
        Decimal d;
        if (v == 0)
            return d;
        d.negative = v < 0;
        // Negating in unsigned arithmetic also works for the lowest qint64, whose magnitude does
        // not fit in a qint64.
        const quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v);
        d.digits = QString::number(a);
        // Taken before trim, which drops trailing zeros without moving the point: 1200 has point 4
        // and keeps it when the digits shrink to "12".
        d.point = int(d.digits.size());
        d.trim();
        return d;
    }

    // Restores the rule that digits neither start nor end with "0". A leading zero that goes
    // lowers point by one, a trailing one leaves it alone, and zero ends up as empty digits with
    // point 0. round and isZero depend on this.
    void trim()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        point -= int(lead);
        qsizetype n = digits.size();
        while (n > 0 && digits[n - 1] == QLatin1Char('0'))
            --n;
        digits.truncate(n);
        if (digits.isEmpty())
            point = 0;
    }

    // Keeps `decimals` places after the point (negative: before it).
    void round(int decimals, bool halfEven)
    {
        // The index of the first digit to drop. 2.675 to two places has point 1, so cut is 3:
        // "267" stays and the "5" decides, giving 2.68 when halves go up.
        const int cut = point + decimals;
        if (cut >= digits.size())
            return;
        // The first digit lies more than one place below the last place kept, so the value cannot
        // round up to it: 0.004 to one place has point -2 and cut -1, and becomes zero. With cut 0
        // the first digit itself still decides, so 0.05 to one place can become 0.1.
        if (cut < 0) {
            digits.clear();
            point = 0;
            return;
        }
        QString keep = digits.left(cut);
        const QChar c = digits[cut];
        const bool restNonZero = cut + 1 < digits.size(); // digits carry no trailing zeros
        bool up;
        if (halfEven) {
            // An empty keep counts as an even zero, so 0.5 to no places gives 0 in half-even mode,
            // while 1.5 gives 2.
            const bool lastOdd = !keep.isEmpty() && (keep.back().digitValue() % 2) == 1;
            up = c > QLatin1Char('5') || (c == QLatin1Char('5') && (restNonZero || lastOdd));
        } else {
            up = c >= QLatin1Char('5');
        }
        if (up) {
            // Carries through the nines from the right. If none of the digits can take the carry,
            // a new "1" goes in front and the point moves: 9.99 to one place keeps "99", which
            // turns into "100" with point 2, that is 10.0.
            qsizetype i = keep.size() - 1;
            while (i >= 0 && keep[i] == QLatin1Char('9')) {
                keep[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                keep[i] = QChar(keep[i].unicode() + 1);
            } else {
                keep.prepend(QLatin1Char('1'));
                ++point;
            }
        }
        digits = keep;
        const int p = point;
        // The carry can leave trailing zeros, and rounding down can expose some, so the digits
        // must be trimmed again before the next use.
        trim();
        if (!digits.isEmpty())
            point = p;
    }

    // The digits before the point ("" when below 1).
    QString intPart() const
    {
        if (point <= 0)
            return {};
        QString s = digits.left(point);
        // Puts back the trailing zeros that trim removed: "12" with point 4 reads as "1200".
        while (s.size() < point)
            s.append(QLatin1Char('0'));
        return s;
    }

    // The first n digits after the point.
    QString fracPart(int n) const
    {
        QString s;
        s.reserve(n);
        for (int i = 0; i < n; ++i) {
            // The index is negative for the zeros between the point and the first digit: 0.005 has
            // point -2, so three places read the indexes -2, -1 and 0 and give "005".
            const int idx = point + i;
            s.append(idx >= 0 && idx < digits.size() ? digits[idx] : QLatin1Char('0'));
        }
        return s;
    }

    // Every digit after the point.
    QString fracAll() const { return fracPart(std::max(0, int(digits.size()) - point)); }

    double toDouble() const
    {
        if (digits.isEmpty())
            return 0.0;
        // Writes the number as 0.digits with a power of ten and has it parsed, which finds the
        // nearest double in one step. Scaling by powers of ten in floating point would bring back
        // the errors that the decimal digits avoid.
        const QString s = (negative ? QStringLiteral("-0.") : QStringLiteral("0.")) + digits + QLatin1Char('e') +
                          QString::number(point);
        return s.toDouble();
    }

    // The general form: up to 15 significant digits, no trailing zeros.
    QString general() const
    {
        if (digits.isEmpty())
            return QStringLiteral("0");
        QString s;
        // Plain notation covers up to 15 whole digits and small values down to point -4. So
        // 0.00001 (point -4) is written out, 0.000001 (point -5) becomes "1E-06", and 1 followed
        // by fifteen zeros (point 16) becomes "1E+15".
        if (point > 15 || point < -4) {
            s = digits.left(1);
            if (digits.size() > 1)
                s += QLatin1Char('.') + digits.mid(1);
            const int e = point - 1;
            s += QLatin1Char('E') + QLatin1Char(e < 0 ? '-' : '+') + QStringLiteral("%1").arg(std::abs(e), 2, 10, QLatin1Char('0'));
        } else {
            const QString i = intPart();
            const QString f = fracAll();
            s = i.isEmpty() ? QStringLiteral("0") : i;
            if (!f.isEmpty())
                s += QLatin1Char('.') + f;
        }
        return negative ? QLatin1Char('-') + s : s;
    }
};

// ---- number patterns ----

struct NumToken {
    enum Kind { Literal, Zero, Hash, Point, Comma, Percent, Exp } kind;
    QString text; // Literal: the text; Exp: "E+", "E-", "e+" or "e-"
};

// Splits a pattern into its sections at ";" outside quotes.
QStringList sections(const QString& pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // An escaped character is copied along with its backslash, so an escaped ";" does not
        // split and an escaped quote does not open a quotation. Quotes and backslashes stay in the
        // section because numTokens interprets them later.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last section is added even when it is empty, so the list has at least one entry and
    // formatNumber can use s[0] without a test.
    out << cur;
    return out;
}

// Reads one section of a number pattern into tokens. Characters without a meaning of their own
// become literals, so a unit written behind the places is shown as it stands.
QList<NumToken> numTokens(const QString& p)
{
    QList<NumToken> t;
    bool havePoint = false;
    bool inExp = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            // A quotation that is not closed runs to the end of the pattern.
            const qsizetype stop = end < 0 ? p.size() : end;
            t.append(NumToken{NumToken::Literal, p.mid(i + 1, stop - i - 1)});
            // Stands on the closing quote; the loop's own increment steps past it.
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                t.append(NumToken{NumToken::Literal, QString(p[++i])});
        } else if (c == QLatin1Char('0')) {
            t.append(NumToken{NumToken::Zero, {}});
        } else if (c == QLatin1Char('#')) {
            t.append(NumToken{NumToken::Hash, {}});
        } else if (c == QLatin1Char('.') && !havePoint && !inExp) {
            // The first point before an exponent is the decimal point; a later one falls through
            // to the literals.
            havePoint = true;
            t.append(NumToken{NumToken::Point, {}});
        } else if (c == QLatin1Char(',')) {
            t.append(NumToken{NumToken::Comma, {}});
        } else if (c == QLatin1Char('%')) {
            t.append(NumToken{NumToken::Percent, {}});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !inExp && i + 2 < p.size() &&
                   (p[i + 1] == QLatin1Char('+') || p[i + 1] == QLatin1Char('-')) &&
                   (p[i + 2] == QLatin1Char('0') || p[i + 2] == QLatin1Char('#'))) {
            // "E" or "e" starts an exponent only with a sign and a digit place behind it;
            // otherwise it is text. The places that follow are read as ordinary tokens and are
            // told apart by their position after this one.
            inExp = true;
            t.append(NumToken{NumToken::Exp, p.mid(i, 2)});
            ++i;
        } else {
            t.append(NumToken{NumToken::Literal, QString(c)});
        }
    }
    return t;
}

// The tokens of a pattern section: a list or report formats thousands of
// values with the same few patterns, each read once (per thread).
const QList<NumToken>& cachedNumTokens(const QString& section)
{
    thread_local QHash<QString, QList<NumToken>> cache;
    return takenApart(cache, section, numTokens);
}

// One section of a number pattern applied to the magnitude of a value.
QString formatSection(Decimal d, const QString& section, bool withMinus)
{
    // Works in two passes over the tokens: the first counts the places, so that the value can be
    // rounded and scaled to them, and the second writes the text. The Decimal is a copy, so it can
    // be changed freely.
    const QList<NumToken>& t = cachedNumTokens(section);
    int intPH = 0, decPH = 0, expPH = 0, expZeros = 0;
    bool afterPoint = false, afterExp = false, percent = false, grouping = false;
    qsizetype firstInt = -1, lastInt = -1, pointAt = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto k = t[i].kind;
        if (k == NumToken::Zero || k == NumToken::Hash) {
            if (afterExp) {
                ++expPH;
                if (k == NumToken::Zero)
                    ++expZeros;
            } else if (afterPoint) {
                ++decPH;
            } else {
                ++intPH;
                if (firstInt < 0)
                    firstInt = i;
                lastInt = i;
            }
        } else if (k == NumToken::Point) {
            afterPoint = true;
            pointAt = i;
        } else if (k == NumToken::Exp) {
            afterExp = true;
        } else if (k == NumToken::Percent) {
            percent = true;
        }
    }
    // A comma asks for thousands separators only when it stands between two whole-number places,
    // as in "#,##0". In another position it is dropped from the output and has no effect.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i].kind == NumToken::Comma && firstInt >= 0 && i > firstInt && i < lastInt)
            grouping = true;

    // From here on the magnitude alone counts; withMinus says whether a sign is written, since a
    // section for negative values brings its own marks.
    d.negative = false;
    // Moving the point two places multiplies by 100, so 0.125 shows as 12.5 with "0.0%". Zero is
    // left alone, because intPart would fill a raised point with zeros.
    if (percent && !d.isZero())
        d.point += 2;

    int exponent = 0;
    if (afterExp && !d.isZero()) {
        // Puts as many digits before the point as the pattern has whole places. 12345 with
        // "0.00E+00" has point 5 and one whole place, so the exponent is 4, the point becomes 1,
        // and rounding leaves "1.23E+04". This must come before the rounding, which counts places
        // from the new point.
        exponent = d.point - intPH;
        d.point = intPH;
        d.round(decPH, false);
        if (d.point > intPH) { // 9.99 rounded up to 10.0
            exponent += d.point - intPH;
            d.point = intPH;
        }
    } else {
        d.round(decPH, false);
    }
    // Tested after rounding, so that a small negative value shows no sign: -0.04 with "#,##0.0"
    // gives "0.0" and not "-0.0".
    if (d.isZero())
        withMinus = false;

    const QString intDigits = d.intPart();
    const QString frac = d.fracPart(decPH);
    int lastShown = -1; // the last decimal place shown: a "0" place or a significant digit
    if (pointAt >= 0) {
        int place = 0;
        // Finds how far the decimals run. 1.25 with "0.0##" has the places "250": the "0" place
        // counts, the 5 counts, and the last "#" falls on a zero, so the output stops after 1.25.
        // Zeros in front of a shown digit stay, as in 1.205 with "0.0##".
        for (qsizetype i = pointAt + 1; i < t.size() && t[i].kind != NumToken::Exp; ++i) {
            if (t[i].kind != NumToken::Zero && t[i].kind != NumToken::Hash)
                continue;
            if (t[i].kind == NumToken::Zero || frac[place] != QLatin1Char('0'))
                lastShown = place;
            ++place;
        }
    }

    QString out;
    if (withMinus)
        out += QLatin1Char('-');
    int intSeen = 0, decSeen = 0, expSeen = 0;
    bool inExpPart = false;
    const int L = int(intDigits.size());
    QString expText;
    // Padded to the number of "0" places in the exponent, but not cut when the exponent is longer.
    if (afterExp)
        expText = QString::number(std::abs(exponent)).rightJustified(expZeros, QLatin1Char('0'));
    for (qsizetype i = 0; i < t.size(); ++i) {
        const NumToken& k = t[i];
        switch (k.kind) {
        case NumToken::Literal:
            out += k.text;
            break;
        case NumToken::Percent:
            out += QLatin1Char('%');
            break;
        // The separators are inserted with the digits at the first whole place, so the comma
        // itself writes nothing.
        case NumToken::Comma:
            break;
        case NumToken::Point:
            // Without whole places there is no token to carry the digits before the point, so they
            // are written here: 12.5 with ".0#" gives "12.5". The point is written even when no
            // decimals follow, so 3 with "0.##" gives "3.".
            if (intPH == 0)
                out += intDigits;
            out += QLatin1Char('.');
            break;
        case NumToken::Exp:
            inExpPart = true;
            out += k.text.left(1);
            // A minus is shown with either form of the exponent, a plus only when the pattern says
            // "E+" or "e+".
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (k.text[1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            break;
        case NumToken::Zero:
        case NumToken::Hash:
            if (inExpPart) {
                // The first exponent place writes the whole exponent; the others just count as
                // used.
                if (expSeen++ == 0)
                    out += expText;
            } else if (i < pointAt || pointAt < 0) {
                if (grouping) {
                    // With grouping, the first whole place writes the complete number and the
                    // later ones write nothing, because the separators depend on the full length.
                    if (intSeen == 0) {
                        int minWidth = 0, n = 0;
                        for (qsizetype j = 0; j < t.size() && (j < pointAt || pointAt < 0); ++j) {
                            if (t[j].kind == NumToken::Exp)
                                break;
                            if (t[j].kind == NumToken::Zero || t[j].kind == NumToken::Hash) {
                                // The width runs from the first "0" place to the last whole place.
                                // "#,##0" gives 1, so 0 still shows as "0"; "0,000" gives 4, so 12
                                // shows as "0,012".
                                if (t[j].kind == NumToken::Zero && minWidth == 0)
                                    minWidth = intPH - n;
                                ++n;
                            }
                        }
                        QString s = intDigits.rightJustified(minWidth, QLatin1Char('0'));
                        // Goes from the right to the left, so an inserted comma does not shift the
                        // positions still to come: 1234567 gets a comma at 4, then at 1.
                        for (qsizetype g = s.size() - 3; g > 0; g -= 3)
                            s.insert(g, QLatin1Char(','));
                        out += s;
                    }
                } else {
                    // Digits that exceed the places go out in front of the first one, so a number
                    // is not cut: 12345 with "00-00" gives "123-45".
                    if (intSeen == 0 && L > intPH)
                        out += intDigits.left(L - intPH);
                    // Digits are matched to places from the right. 7 with "00-00" finds a digit
                    // only for the last place; the others are "0" places and are filled, giving
                    // "00-07".
                    const int j = intPH - 1 - intSeen; // places from the right
                    if (j < L)
                        out += intDigits[L - 1 - j];
                    else if (k.kind == NumToken::Zero)
                        out += QLatin1Char('0');
                }
                ++intSeen;
            } else {
                // Places beyond the last one shown write nothing, which drops the trailing zeros
                // of "#" places.
                if (decSeen <= lastShown)
                    out += frac[decSeen];
                ++decSeen;
            }
            break;
        }
    }
    return out;
}

// The sections of a pattern, each pattern split once (per thread), as its tokens are.
const QStringList& cachedSections(const QString& pattern)
{
    thread_local QHash<QString, QStringList> cache;
    return takenApart(cache, pattern, sections);
}

// A fixed-point pattern of one section with nothing but places: "#" places,
// then "0" places, then perhaps a point and "0" places ("#0.0", "###",
// "0.00"). Lists format most of their numbers with such a pattern; it is laid
// out here without the general walk over the tokens, to the same text.
struct FixedPattern {
    // The other fields describe the pattern only when this is true; a pattern that fails halfway
    // leaves counts that mean nothing.
    bool fixed = false;
    int zeros = 0;    // the "0" places before the point
    bool point = false;
    int decimals = 0; // the "0" places after it
};

// The "#" places are skipped without counting: they pad nothing, and the whole digits are written
// in full however many places there are.
FixedPattern fixedPatternOf(const QString& pattern)
{
    FixedPattern f;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n && pattern[i] == QLatin1Char('#'))
        ++i;
    while (i < n && pattern[i] == QLatin1Char('0')) {
        ++f.zeros;
        ++i;
    }
    if (i < n && pattern[i] == QLatin1Char('.')) {
        f.point = true;
        ++i;
        while (i < n && pattern[i] == QLatin1Char('0')) {
            ++f.decimals;
            ++i;
        }
    }
    // The pattern qualifies only if the walk reached its end, so "0#", "#,##0" or "0.0#" go to the
    // general way. An empty pattern is refused, because it asks for the general number form.
    f.fixed = i == n && n > 0;
    return f;
}

const FixedPattern& cachedFixedPattern(const QString& pattern)
{
    thread_local QHash<QString, FixedPattern> cache;
    return takenApart(cache, pattern, fixedPatternOf);
}

// A number by a fixed-point pattern, as formatSection lays it out: rounded half
// up to the decimal places, the whole digits padded to the "0" places, every
// decimal place shown.
QString formatFixed(Decimal d, const FixedPattern& f)
{
    // Changes a copy of the value. The result has to match formatSection, so a change in rounding
    // or sign there is needed here too. -3.456 with "00.0" rounds to the digits 35 with point 1
    // and gives "-03.5".
    d.round(f.decimals, false);
    // Read after rounding, so a value that rounds to zero loses its minus.
    const bool minus = d.negative && !d.isZero();
    const QString whole = d.intPart();
    QString out;
    out.reserve(qsizetype(minus) + std::max<qsizetype>(whole.size(), f.zeros) + qsizetype(f.point) + f.decimals);
    if (minus)
        out += QLatin1Char('-');
    for (qsizetype k = whole.size(); k < f.zeros; ++k)
        out += QLatin1Char('0');
    out += whole;
    if (f.point)
        out += QLatin1Char('.');
    for (int k = 0; k < f.decimals; ++k) {
        // As in fracPart, an index outside the digits stands for a zero before the first digit or
        // behind the last one.
        const int idx = d.point + k;
        out += idx >= 0 && idx < d.digits.size() ? d.digits[idx] : QLatin1Char('0');
    }
    return out;
}

// A plain decimal text ("7.35", "-12", " 140 ") as the Decimal its value gives,
// read from the digits themselves: a double holds fifteen significant digits
// exactly, so up to fifteen the digits are those Decimal::of finds. Nothing for
// any other text.
std::optional<Decimal> plainDecimal(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].isSpace())
        ++b;
    while (e > b && text[e - 1].isSpace())
        --e;
    // Bounds the number of digits stored below, so they fit in the 48 places of the buffer.
    if (e - b > 40)
        return std::nullopt;
    Decimal d;
    qsizetype i = b;
    const bool negative = i < e && text[i] == QLatin1Char('-');
    if (negative)
        ++i;
    char16_t digits[48];
    int count = 0, point = -1, before = 0, after = 0;
    for (; i < e; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            digits[count++] = ch;
            ++(point < 0 ? before : after);
        } else if (ch == u'.' && point < 0) {
            // The number of digits read before the point, which is also the index in the buffer
            // where the decimals begin. It stays -1 when the text has no point.
            point = count;
        } else {
            return std::nullopt;
        }
    }
    // A point needs a digit on both sides here; texts such as ".5" or "5." are left to
    // numericText, which accepts them.
    if (before == 0 || (point >= 0 && after == 0))
        return std::nullopt;
    int first = 0, last = count;
    while (first < count && digits[first] == u'0')
        ++first;
    while (last > first && digits[last - 1] == u'0')
        --last;
    if (first == last)
        return d; // zero, without a sign
    // More digits than a double carries would be rounded to fifteen by Decimal::of, so such a text
    // takes the general way to give the same result.
    if (last - first > 15)
        return std::nullopt;
    d.negative = negative;
    d.digits = QString(reinterpret_cast<const QChar*>(digits + first), last - first);
    // Leading zeros that were skipped are taken off the point. "007.350" has 3 digits before the
    // point and 2 leading zeros, giving "735" with point 1; "0.05" gives "5" with point -1.
    d.point = (point < 0 ? count : point) - first;
    return d;
}

// Chooses the section by the sign of the value before rounding: the first for positive values, the
// second for negative ones, the third for zero. A negative value in its own section gets no minus,
// so -5 with "0;(0)" gives "(5)". Without such a section, or when it is empty, the first is used
// with a minus.
QString formatNumber(const Decimal& d, const QString& pattern)
{
    if (pattern.isEmpty())
        return d.general();
    if (const FixedPattern& f = cachedFixedPattern(pattern); f.fixed)
        return formatFixed(d, f);
    const QStringList& s = cachedSections(pattern);
    if (d.negative && !d.isZero()) {
        if (s.size() >= 2 && !s[1].isEmpty())
            return formatSection(d, s[1], false);
        return formatSection(d, s[0], true);
    }
    if (d.isZero() && s.size() >= 3 && !s[2].isEmpty())
        return formatSection(d, s[2], false);
    return formatSection(d, s[0], false);
}

// ---- date patterns ----

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Monday comes first, to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for Sunday.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// These letters count as date letters even inside an unquoted word, so a unit such as "mmol" makes
// scanPattern report letters. The digit places beside it are what keeps such a pattern a number
// pattern.
bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 't':
        return true;
    default:
        return false;
    }
}

// What a pattern holds outside quotes: date letters, digit places ("0", "#").
void scanPattern(const QString& p, bool& letters, bool& digits)
{
    letters = digits = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            // Stands on the closing quote, or at the end when there is none, and the loop moves on
            // from there.
            i = end < 0 ? p.size() : end;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            digits = true;
        } else if (isDateLetter(c)) {
            letters = true;
        }
    }
}

// A pattern for dates alone: date letters and no digit places.
bool isDatePattern(const QString& p)
{
    bool letters, digits;
    scanPattern(p, letters, digits);
    // A pattern that has both, such as "0.0 mmol", is not for dates alone; Format for texts
    // decides by what the text holds.
    return letters && !digits;
}

struct DateToken {
    enum Kind { Literal, Day, Day2, DayName, DayNameLong, ShortDate, LongDate, Month, Month2, MonthName, MonthNameLong,
                Year2, Year4, DayOfYear, Hour, Hour2, Minute, Minute2, Second, Second2, Weekday, Week, Quarter,
                LongTime, AmPm } kind;
    QString text; // Literal text; AmPm: the marker as written
};

// Splits a date pattern into runs of the same letter, without regard to case; the length of a run
// selects the form. A second pass then settles which "m" runs mean minutes.
QList<DateToken> dateTokens(const QString& p)
{
    QList<DateToken> t;
    auto run = [&](qsizetype i) {
        const QChar c = p[i].toLower();
        qsizetype n = 0;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        return int(n);
    };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        // A character outside ASCII becomes 0, so that narrowing it to char cannot make it look
        // like a pattern letter.
        const char l = char(c.toLower().unicode() < 128 ? c.toLower().unicode() : 0);
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            t.append(DateToken{DateToken::Literal, p.mid(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                t.append(DateToken{DateToken::Literal, QString(p[i + 1])});
            i += 2;
            continue;
        }
        if (l == 'a') {
            for (const char* m : {"am/pm", "ampm", "a/p"}) {
                const QString mk = QLatin1String(m);
                if (p.mid(i, mk.size()).compare(mk, Qt::CaseInsensitive) == 0) {
                    // Keeps the marker as written, since its length and the case of its letters
                    // decide the output.
                    t.append(DateToken{DateToken::AmPm, p.mid(i, mk.size())});
                    i += mk.size();
                    goto next;
                }
            }
            t.append(DateToken{DateToken::Literal, QString(c)});
            ++i;
            continue;
        }
        {
            const int n = run(i);
            DateToken::Kind k = DateToken::Literal;
            // A run is used up as a whole unless a case below sets less, so "hhh" is one token and
            // shows the same as "hh".
            int used = n;
            switch (l) {
            case 'd':
                k = n == 1 ? DateToken::Day : n == 2 ? DateToken::Day2 : n == 3 ? DateToken::DayName
                  : n == 4 ? DateToken::DayNameLong : n == 5 ? DateToken::ShortDate : DateToken::LongDate;
                break;
            case 'm':
                k = n == 1 ? DateToken::Month : n == 2 ? DateToken::Month2 : n == 3 ? DateToken::MonthName
                                                                                    : DateToken::MonthNameLong;
                break;
            case 'y':
                k = n == 1 ? DateToken::DayOfYear : n < 4 ? DateToken::Year2 : DateToken::Year4;
                break;
            case 'h':
                k = n == 1 ? DateToken::Hour : DateToken::Hour2;
                break;
            case 'n':
                k = n == 1 ? DateToken::Minute : DateToken::Minute2;
                break;
            case 's':
                k = n == 1 ? DateToken::Second : DateToken::Second2;
                break;
            case 'w':
                k = n == 1 ? DateToken::Weekday : DateToken::Week;
                break;
            case 'q':
                k = DateToken::Quarter;
                // Quarter letters are taken one at a time, so "qq" writes the quarter twice.
                used = 1;
                break;
            case 't':
                // A run shorter than five falls back to literal text. From a longer run five
                // letters are used, and the rest is read as a new run.
                if (n >= 5) {
                    k = DateToken::LongTime;
                    used = 5;
                }
                break;
            default:
                break;
            }
            if (k == DateToken::Literal) {
                t.append(DateToken{DateToken::Literal, QString(c)});
                ++i;
            } else {
                t.append(DateToken{k, {}});
                i += used;
            }
        }
    next:;
    }
    // "m" and "mm" after an hour, or before seconds, are minutes.
    auto isHour = [](DateToken::Kind k) { return k == DateToken::Hour || k == DateToken::Hour2; };
    auto isSecond = [](DateToken::Kind k) { return k == DateToken::Second || k == DateToken::Second2; };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != DateToken::Month && t[i].kind != DateToken::Month2)
            continue;
        // Looks for the nearest token that is not literal on both sides. In "dd/mm/yyyy hh:mm:ss"
        // the first "mm" stands between day and year and stays a month; the second follows an hour
        // and becomes minutes.
        qsizetype b = i - 1;
        while (b >= 0 && t[b].kind == DateToken::Literal)
            --b;
        qsizetype a = i + 1;
        while (a < t.size() && t[a].kind == DateToken::Literal)
            ++a;
        if ((b >= 0 && isHour(t[b].kind)) || (a < t.size() && isSecond(t[a].kind)))
            t[i].kind = t[i].kind == DateToken::Month ? DateToken::Minute : DateToken::Minute2;
    }
    return t;
}

// n with at least `width` digits, leading zeros (dates and times format a
// great many of these: written out without the general formatter).
QString padded(int n, int width)
{
    // The buffer below holds four digits, so other numbers take the general formatter. The width
    // must not exceed 4 either; the callers pass 2 or 4.
    if (n < 0 || n > 9999)
        return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    QChar digits[4];
    int count = 0;
    do {
        // Fills the buffer from its right end, the lowest digit first. The loop runs at least
        // once, so 0 gives a digit as well.
        digits[3 - count++] = QChar(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count < width)
        digits[3 - count++] = QChar(u'0');
    return QString(digits + 4 - count, count);
}

QString two(int n)
{
    return padded(n, 2);
}

// A date and time by pattern, without building a QDateTime (which a local
// time makes slow): the formats only read the two parts.
QString formatParts(const QDate& d, const QTime& tm, const QString& pattern)
{
    if (pattern.isEmpty()) {
        // 30 December 1899 stands for "no date"; parseDateText and Format for a QTime use the same
        // day, so a time alone shows without a date. Midnight in turn counts as "no time" and
        // shows the date alone.
        const bool noDate = d == QDate(1899, 12, 30);
        const bool noTime = tm == QTime(0, 0);
        if (noDate && !noTime)
            return formatParts(d, tm, QStringLiteral("hh:mm:ss"));
        return formatParts(d, tm, noTime ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    // A screen formats the same few patterns over and over: each is parsed once.
    thread_local QHash<QString, QList<DateToken>> parsed;
    const QList<DateToken>& t = takenApart(parsed, pattern, dateTokens);
    // The marker can stand behind the hour it affects, so the whole pattern is searched before
    // anything is written.
    bool twelve = false;
    for (const DateToken& k : t)
        if (k.kind == DateToken::AmPm)
            twelve = true;
    auto hour = [&] {
        int h = tm.hour();
        if (twelve) {
            // Hours 0 and 12 both give 0 here and are shown as 12; 13 gives 1.
            h %= 12;
            if (h == 0)
                h = 12;
        }
        return h;
    };
    QString out;
    out.reserve(pattern.size() + 8);
    // Two or four digits written straight into the text.
    auto put2 = [&](int n) {
        // A negative number, such as the last two digits of a year before 1, would give wrong
        // characters below and goes to padded instead.
        if (n < 0 || n > 99) {
            out += two(n);
            return;
        }
        out += QChar(u'0' + n / 10);
        out += QChar(u'0' + n % 10);
    };
    for (const DateToken& k : t) {
        switch (k.kind) {
        case DateToken::Literal: out += k.text; break;
        case DateToken::Day: out += QString::number(d.day()); break;
        case DateToken::Day2: put2(d.day()); break;
        case DateToken::DayName: out += WeekdayName(d.dayOfWeek(), true); break;
        case DateToken::DayNameLong: out += WeekdayName(d.dayOfWeek()); break;
        case DateToken::ShortDate: out += formatParts(d, tm, QStringLiteral("dd/mm/yyyy")); break;
        case DateToken::LongDate: out += formatParts(d, tm, QStringLiteral("dd mmmm yyyy")); break;
        case DateToken::Month: out += QString::number(d.month()); break;
        case DateToken::Month2: put2(d.month()); break;
        case DateToken::MonthName: out += MonthName(d.month(), true); break;
        case DateToken::MonthNameLong: out += MonthName(d.month()); break;
        case DateToken::Year2: put2(d.year() % 100); break;
        case DateToken::Year4: out += padded(d.year(), 4); break;
        case DateToken::DayOfYear: out += QString::number(d.dayOfYear()); break;
        case DateToken::Hour: out += QString::number(hour()); break;
        case DateToken::Hour2: put2(hour()); break;
        case DateToken::Minute: out += QString::number(tm.minute()); break;
        case DateToken::Minute2: put2(tm.minute()); break;
        case DateToken::Second: out += QString::number(tm.second()); break;
        case DateToken::Second2: put2(tm.second()); break;
        case DateToken::Weekday: out += QString::number(d.dayOfWeek() % 7 + 1); break; // 1 Sunday
        // Weeks start on Sunday, and week 1 is the one that holds 1 January. The remainder is the
        // number of days between the Sunday before and 1 January: 2024 began on a Monday, so it is
        // 1, which makes 6 January (5 + 1) / 7 + 1 = 1 and Sunday 7 January (6 + 1) / 7 + 1 = 2.
        case DateToken::Week: out += QString::number((d.dayOfYear() - 1 + QDate(d.year(), 1, 1).dayOfWeek() % 7) / 7 + 1); break;
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
        case DateToken::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case DateToken::LongTime: out += formatParts(d, tm, QStringLiteral("hh:nn:ss")); break;
        case DateToken::AmPm: {
            const bool pm = tm.hour() >= 12;
            const QString& m = k.text;
            // Three characters can only be the "a/p" form, so one letter is taken from the marker
            // itself and keeps its case.
            if (m.size() == 3) // A/P
                out += pm ? m[2] : m[0];
            else {
                // For the longer markers the case of the first letter decides the case of both.
                const bool lower = m[0].isLower();
                QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
                out += lower ? s.toLower() : s;
            }
            break;
        }
        }
    }
    return out;
}

QString formatDate(const QDateTime& dt, const QString& pattern)
{
    if (!dt.isValid())
        return {};
    return formatParts(dt.date(), dt.time(), pattern);
}

// ---- dates read from text ----

int monthOf(const QString& word)
{
    // Gives 0 for a word that is no English month name, which parseDateText refuses. Full names,
    // their first three letters and "Sept" are known, in upper or lower case.
    if (word.size() < 3)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const QString full = QLatin1String(kMonths[m - 1]);
        if (word.compare(full, Qt::CaseInsensitive) == 0 || word.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return m;
    }
    if (word.compare(QLatin1String("Sept"), Qt::CaseInsensitive) == 0)
        return 9;
    return 0;
}

// Two-digit years below 30 belong to the 2000s and the others to the 1900s: "29" is 2029 and "30"
// is 1930. Longer years are taken as they stand.
int fullYear(const QString& y)
{
    const int n = y.toInt();
    if (y.size() == 2)
        return n < 30 ? 2000 + n : 1900 + n;
    return n;
}

bool parseTime(const QString& text, QTime& out)
{
    // Hours and minutes are required; seconds, a fraction of them and an AM or PM marker are
    // optional. A number without a colon is therefore not a time, even with a marker.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?(?:\s*([AaPp])\.?(?:[Mm]\.?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // The fraction is filled up on the right before it is read, so ".5" is 500 milliseconds and
    // not 5.
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    const QString ap = m.captured(5).toUpper();
    if (!ap.isEmpty()) {
        // With a marker an hour above 12 is refused. 12 AM becomes 0, 12 PM stays 12, and 3 PM
        // becomes 15.
        if (h > 12)
            return false;
        if (ap == QLatin1String("P") && h < 12)
            h += 12;
        else if (ap == QLatin1String("A") && h == 12)
            h = 0;
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    out = QTime(h, mi, s, ms);
    return out.isValid();
}

// Reads a date, a date and time, or a time; false when the text is none of these.
bool parseDateText(const QString& raw, QDate& date, QTime& time)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    // A bare time is tried first and gets the day that formatParts treats as no date.
    if (parseTime(text, time)) {
        date = QDate(1899, 12, 30);
        return true;
    }
    // Year first: the back reference asks for the same separator in both places, and a time may
    // follow after blanks or a "T".
    static const QRegularExpression ymd(
        QStringLiteral(R"(^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:(?:\s+|T)(.+))?$)"));
    // Otherwise the day comes first, and the month may be a number or a name. Day and month are
    // not swapped when they do not fit, so "04/13/2024" is no date.
    static const QRegularExpression dmy(QStringLiteral(
        R"(^(\d{1,2})\s*[-/.\s]\s*(\d{1,2}|[A-Za-z]{3,9})\s*[-/.\s]\s*(\d{2}|\d{4})(?:\s+(.+))?$)"));
    int y = 0, mo = 0, d = 0;
    QString rest;
    if (const auto m = ymd.match(text); m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        d = m.captured(4).toInt();
        rest = m.captured(5);
    } else if (const auto m2 = dmy.match(text); m2.hasMatch()) {
        d = m2.captured(1).toInt();
        const QString mt = m2.captured(2);
        mo = mt[0].isDigit() ? mt.toInt() : monthOf(mt);
        y = fullYear(m2.captured(3));
        rest = m2.captured(4);
    } else {
        return false;
    }
    // Month 0 is also what monthOf gives for an unknown name. Days and months that are too high
    // are left to QDate's own check below.
    if (y < 100 || mo < 1)
        return false;
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    // A date without a time means midnight. If a time follows that cannot be read, the whole text
    // is refused; date and time then already hold values, so callers must look at the result
    // first.
    time = QTime(0, 0);
    if (!rest.isEmpty() && !parseTime(rest.trimmed(), time))
        return false;
    return true;
}

// Accepts a text only if the whole of it is a number, apart from blanks around it. The value
// pointer may be null, as IsNumeric passes it, and is left untouched when the text is refused.
bool numericText(const QString& raw, double* value)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return false;
    // The common case first, without the patterns: plain decimals such as "140" or
    // "-4.25" (ASCII digits, at least one on each side of a point). The value is read
    // from the same text the general form below would build.
    {
        // A leading plus is not taken here and goes to the general pattern further down.
        qsizetype i = t[0] == QLatin1Char('-') ? 1 : 0;
        qsizetype before = 0, after = 0;
        bool point = false, plain = true;
        for (; i < t.size(); ++i) {
            const char16_t ch = t[i].unicode();
            if (ch >= u'0' && ch <= u'9')
                ++(point ? after : before);
            else if (ch == u'.' && !point)
                point = true;
            else {
                plain = false;
                break;
            }
        }
        // Beyond the range of a double (some 309 digits) is no number.
        if (plain && before > 0 && (!point || after > 0) && before <= 308) {
            if (value) {
                // ASCII alone: read in place, correctly rounded.
                char buf[64];
                double v = 0;
                bool read = false;
                // Texts too long for the buffer, or not read to their end, are converted by
                // QString instead.
                if (t.size() < qsizetype(sizeof buf)) {
                    for (qsizetype k = 0; k < t.size(); ++k)
                        buf[k] = char(t[k].unicode());
                    const std::from_chars_result r = std::from_chars(buf, buf + t.size(), v);
                    read = r.ec == std::errc() && r.ptr == buf + t.size();
                }
                *value = read ? v : point ? t.toDouble() : QString(t + QLatin1String(".0")).toDouble();
            }
            return true;
        }
    }
    // Up to four hex digits are read as a signed 16-bit number and more as a signed 32-bit one, so
    // "&HFFFF" is -1 and "&H0FFFF" is 65535. Octal numbers are taken as signed 32-bit whatever
    // their length.
    static const QRegularExpression hex(QStringLiteral(R"(^&[Hh]([0-9A-Fa-f]{1,8})$)"));
    static const QRegularExpression oct(QStringLiteral(R"(^&[Oo]([0-7]{1,11})$)"));
    if (const auto m = hex.match(t); m.hasMatch()) {
        if (value) {
            const qint64 n = m.captured(1).toLongLong(nullptr, 16);
            *value = m.captured(1).size() <= 4 ? double(qint16(n)) : double(qint32(quint32(n)));
        }
        return true;
    }
    if (const auto m = oct.match(t); m.hasMatch()) {
        if (value)
            *value = double(qint32(quint32(m.captured(1).toLongLong(nullptr, 8))));
        return true;
    }
    // Commas are accepted only as proper thousands groups: "1,234" is a number and "1,23" is not.
    // The exponent letter may be "d" as well as "e".
    static const QRegularExpression num(
        QStringLiteral(R"(^([+-]?)(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d*))?(?:[eEdD]([+-]?\d+))?$)"));
    const auto m = num.match(t);
    // The pattern allows both the whole and the decimal part to be empty, so a lone point, a sign
    // or an exponent alone has to be refused here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString s = m.captured(1) + m.captured(2).remove(QLatin1Char(',')) + QLatin1Char('.') + m.captured(3);
    if (s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('0');
    if (s.startsWith(QLatin1Char('.')) || s.startsWith(QLatin1String("-.")) || s.startsWith(QLatin1String("+.")))
        s.insert(s.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    if (!m.captured(4).isEmpty())
        s += QLatin1Char('e') + m.captured(4);
    // A number beyond the range of a double ("1e400") is no number: it would be
    // shown as nothing.
    const double v = s.toDouble();
    if (!std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

} // namespace

// ---- numbers ----

namespace {

// Val of a text without blanks that starts a plain decimal number ("12.5",
// "-3", "7.2 H" read as 7.2): the number read in place. Nothing for a text
// the general reading must take (blanks, "&H", an exponent, a long text).
std::optional<double> plainVal(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 60)
        return std::nullopt;
    const QChar* p = text.constData();
    // Val drops blanks inside a number, so "1 2" means 12; a text with blanks is left to the
    // general reading.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            return std::nullopt;
    }
    if (p[0] == QLatin1Char('&'))
        return std::nullopt;
    // Has room for the longest text let through, 60 characters, plus the "0" that may be put in
    // front.
    char buf[72];
    int len = 0;
    qsizetype i = 0;
    // The plus is left out, because from_chars does not accept one.
    if (p[0] == QLatin1Char('-') || p[0] == QLatin1Char('+')) {
        if (p[0] == QLatin1Char('-'))
            buf[len++] = '-';
        ++i;
    }
    const auto digit = [&](qsizetype k) { return k < n && p[k].unicode() >= u'0' && p[k].unicode() <= u'9'; };
    bool any = false;
    if (!digit(i))
        buf[len++] = '0'; // ".5" reads as 0.5
    while (digit(i)) {
        buf[len++] = char(p[i++].unicode());
        any = true;
    }
    if (i < n && p[i] == QLatin1Char('.')) {
        buf[len++] = '.';
        ++i;
        while (digit(i)) {
            buf[len++] = char(p[i++].unicode());
            any = true;
        }
    }
    // No digit was found, as in "abc", "-" or ".": that is a result of 0, not a case for the
    // general reading.
    if (!any)
        return 0.0;
    // An exponent letter may belong to the number, so the general reading decides. Other trailing
    // characters are ignored, and "7.2H" gives 7.2.
    if (i < n) {
        const char16_t c = p[i].unicode();
        if (c == u'e' || c == u'E' || c == u'd' || c == u'D')
            return std::nullopt;
    }
    double v = 0;
    const std::from_chars_result r = std::from_chars(buf, buf + len, v);
    if (r.ec != std::errc() || r.ptr != buf + len)
        return std::nullopt;
    return v;
}

} // namespace

// Reads as much of the start of a text as forms a number and ignores the rest, so "12 mg" gives
// 12. Unlike CDbl it does not fail on a text without a number, but returns 0.
double Val(const QString& text)
{
    if (const std::optional<double> v = plainVal(text))
        return *v;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar k = s[1].toUpper();
        const int base = k == QLatin1Char('H') ? 16 : k == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qsizetype n = 2;
            // Stops at the first character that is no digit of the base, and after 8 hex or 11
            // octal digits.
            while (n < s.size() && n < 2 + (base == 16 ? 8 : 11) &&
                   (base == 16 ? isxdigit(s[n].toLatin1()) : (s[n] >= QLatin1Char('0') && s[n] <= QLatin1Char('7'))))
                ++n;
            const QString digits = s.mid(2, n - 2);
            if (digits.isEmpty())
                return 0;
            const qint64 v = digits.toLongLong(nullptr, base);
            // The same widths as in numericText, so "&HFFFF" gives -1 here as well.
            if (base == 16 && digits.size() <= 4)
                return qint16(v);
            return qint32(quint32(v));
        }
        // An "&" followed by another letter starts no number.
        return 0;
    }
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        num += s[i++];
    bool any = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        num += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        num += s[i++];
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            num += s[i++];
            any = true;
        }
    }
    if (!any)
        return 0;
    // The exponent counts only if at least one digit follows: "2D3" gives 2000, while "5e" and
    // "5e+" give 5.
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            e += s[j++];
        qsizetype k = j;
        while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128)
            e += s[k++];
        if (k > j)
            num += e;
    }
    if (num.endsWith(QLatin1Char('.')))
        num += QLatin1Char('0');
    const qsizetype dot = num.indexOf(QLatin1Char('.'));
    // Puts a zero in front of a point that starts the number or follows its sign: ".5e2" is read
    // as 0.5e2.
    if (dot == 0 || (dot == 1 && !num[0].isDigit()))
        num.insert(dot, QLatin1Char('0'));
    bool ok = false;
    const double v = num.toDouble(&ok);
    // A number too large for a double, such as "1e400", gives 0.
    return ok ? v : 0.0;
}

bool IsNumeric(const QString& text)
{
    return numericText(text, nullptr);
}

// Accepts exactly what IsNumeric accepts, since both use numericText, and reports other texts
// through fail.
double CDbl(const QString& text)
{
    double v = 0;
    if (!numericText(text, &v))
        fail(QStringLiteral("Type mismatch"));
    return v;
}

double RoundHalfEven(double value, int decimals)
{
    // Returned unchanged, because Decimal would turn NaN or an infinity into zero.
    if (!std::isfinite(value))
        return value;
    Decimal d = Decimal::of(value);
    // Whether a value is a tie is judged by its decimal digits. 2.675 to two places gives 2.68 and
    // 2.665 gives 2.66, since the last digit kept must end up even. Format rounds halves up
    // instead, so the two can differ.
    d.round(decimals, true);
    return d.toDouble();
}

// Ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
qint64 CLng(double value)
{
    return qint64(RoundHalfEven(value, 0));
}

// ---- dates ----

bool IsDate(const QString& text)
{
    QDate d;
    QTime t;
    // A time inside the hour the clocks skip in spring is no time at all.
    return parseDateText(text, d, t) && !db::clockSkips(d, t);
}

// Tells a caller why IsDate said no: true for a text that reads as a date and time but falls in
// the skipped hour, false for a text that is no date at all.
bool IsSkippedTime(const QString& text)
{
    QDate d;
    QTime t;
    return parseDateText(text, d, t) && db::clockSkips(d, t);
}

// An unreadable text gives an invalid QDateTime, which formatDate shows as empty text. The parts
// are taken as local time.
QDateTime CDate(const QString& text)
{
    QDate d;
    QTime t;
    if (!parseDateText(text, d, t))
        return {};
    return QDateTime(d, t);
}

// Months count from 1; other numbers give an empty text. The short form is the first three
// letters, which monthOf can read back.
QString MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        return {};
    const QString s = QLatin1String(kMonths[month - 1]);
    return abbreviate ? s.left(3) : s;
}

// Takes Qt's numbering, 1 for Monday to 7 for Sunday, which differs from the number that "w"
// writes in a date pattern, where Sunday is 1.
QString WeekdayName(int dayOfWeek, bool abbreviate)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    const QString s = QLatin1String(kDays[dayOfWeek - 1]);
    return abbreviate ? s.left(3) : s;
}

// ---- Format ----

QString Format(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return {};
    // A number is not turned into a date: with a pattern for dates alone it is shown in its
    // general form, so 12.5 with "dd/mm/yyyy" stays "12.5".
    if (!pattern.isEmpty() && isDatePattern(pattern))
        return Decimal::of(value).general();
    return formatNumber(Decimal::of(value), pattern);
}

QString Format(int value, const QString& pattern)
{
    return Format(qint64(value), pattern);
}

// Does not go through double, so that long identifiers keep the digits beyond the fifteenth when a
// pattern such as "0" is used.
QString Format(qint64 value, const QString& pattern)
{
    if (!pattern.isEmpty() && isDatePattern(pattern))
        return Decimal::of(value).general();
    return formatNumber(Decimal::of(value), pattern);
}

QString Format(const QDate& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    return formatParts(value, QTime(0, 0), pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern);
}

QString Format(const QDateTime& value, const QString& pattern)
{
    return formatDate(value, pattern);
}

QString Format(const QTime& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    return formatParts(QDate(1899, 12, 30), value, pattern);
}

QString Format(const QString& text, const QString& pattern)
{
    if (pattern.isEmpty())
        return text;
    // A fixed pattern holds only "#", "0" and a point, thus no date letters, so trying the number
    // first cannot take a text away from the date reading below.
    if (const FixedPattern& f = cachedFixedPattern(pattern); f.fixed)
        if (const std::optional<Decimal> d = plainDecimal(text))
            return formatFixed(*d, f);
    // A date text takes a pattern with date letters, where "0" is a literal
    // ("dd/mmm/yyyy 00:00:00"); a numeric text a number pattern.
    bool letters, digits;
    scanPattern(pattern, letters, digits);
    if (letters) {
        // The date reading comes first: "3/2/2024" with "dd/mmm/yyyy 00:00:00" gives "03/Feb/2024
        // 00:00:00". If it fails and the pattern has digit places, the text may still be a number,
        // so "5.25" with "0.0 mmol" gives "5.3 mmol".
        const QDateTime dt = CDate(text);
        if (dt.isValid())
            return formatDate(dt, pattern);
        if (!digits)
            return text;
    }
    double v = 0;
    if (numericText(text, &v))
        return Format(v, pattern);
    // A text that is neither a date nor a number is shown as it is, whatever the pattern.
    return text;
}

QString Format(const QVariant& value, const QString& pattern)
{
    // A null value is shown by the fourth section of a number pattern, if there is one, and as
    // empty text otherwise. The section is applied to zero, so its digit places would show zeros.
    if (!value.isValid() || value.isNull()) {
        const QStringList s = sections(pattern);
        if (!pattern.isEmpty() && !isDatePattern(pattern) && s.size() >= 4)
            return formatSection(Decimal{}, s[3], false);
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), pattern);
    case QMetaType::QTime:
        return Format(value.toTime(), pattern);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Format(value.toLongLong(), pattern);
    // The widest unsigned types may not fit in a qint64 and go through double, at fifteen
    // significant digits.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Format(value.toDouble(), pattern);
    case QMetaType::Bool:
        // True counts as -1, so the negative section of a pattern serves it and the zero section
        // serves false: with 0;"yes";"no" true gives "yes".
        return Format(qint64(value.toBool() ? -1 : 0), pattern);
    default:
        // Remaining types go by their text, which may again be read as a date or a number.
        return Format(value.toString(), pattern);
    }
}

} // namespace qv
