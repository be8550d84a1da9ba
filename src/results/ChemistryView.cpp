/*
 * Turns stored chemistry results into what the entry tabs show: the result text, the reference
 * range, a flag and a row colour. The four view functions follow one path: the text is formatted
 * by the row's print format, a number is compared in single precision with the row's limits, and
 * the colour is then picked from the flag. They differ in how they treat open ranges, signed text
 * and fasting. BioView also needs the fasting ranges, which FastingRanges::Load reads beforehand.
 * The rest covers status and phone marks, alarm texts and the expansion of a code typed at the
 * caret of a comment. No function keeps state between calls.
 */
#include "results/ChemistryView.h"
#include "db/Sql.h"
#include "definitions/DeptTestLists.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/basOptions.h"
#include <algorithm>
#include <charconv>

namespace qv {

namespace {

namespace chemistryview {
// Both sides of a comparison must pass through here. A result of 5.1 narrowed to single precision
// is slightly less than the double 5.1, so narrowing one side alone would flag a result lying
// exactly on its low limit.
float single(double v)
{
    return static_cast<float>(v);
}

bool sameCode(const QString& code, const QString& optionCode)
{
    const QString o = optionCode.trimmed().toUpper();
    // An option left blank matches nothing; otherwise a row with a blank code would count as
    // glucose, cholesterol or triglyceride.
    return !o.isEmpty() && code.trimmed().toUpper() == o;
}
} // namespace chemistryview

RowColour colourOf(const QString& flag)
{
    if (flag == QLatin1String("H"))
        return RowColour::High;
    if (flag == QLatin1String("L"))
        return RowColour::Low;
    if (flag == QLatin1String("X"))
        return RowColour::Implausible;
    // "FL" and "FH" from rangeFlag end here too: the flag is shown, but the row keeps its plain
    // colour.
    return RowColour::None;
}

// "FL" below the flag low or "FH" above the flag high, replaced by "L" below
// the low or "H" above the high.
QString rangeFlag(float v, const BIEResult& r)
{
    QString flag;
    if (v < chemistryview::single(r.FlagLow))
        flag = QStringLiteral("FL");
    else if (v > chemistryview::single(r.FlagHigh))
        flag = QStringLiteral("FH");
    // This second pair must run last, because it overwrites the first. With a low of 3 and a flag
    // low of 4, a result of 3.5 stays "FL" while 2.5 becomes "L". A result equal to a limit is
    // inside it.
    if (v < chemistryview::single(r.Low))
        flag = QStringLiteral("L");
    else if (v > chemistryview::single(r.High))
        flag = QStringLiteral("H");
    return flag;
}

// The plausible limits themselves still count as plausible. The views test this before the
// reference range, so "X" takes the place of "L" or "H".
bool implausible(float v, const BIEResult& r)
{
    return v > chemistryview::single(r.PlausibleHigh) || v < chemistryview::single(r.PlausibleLow);
}

// "L" when the low limit exceeds the number, "H" when the high limit is below it.
QString signedFlag(float n, const BIEResult& r)
{
    // Takes the number that stood behind a "<" or ">" sign. With limits 5 to 10, 4 gives "L", 12
    // gives "H", and 5 or 10 gives no flag.
    if (chemistryview::single(r.Low) > n)
        return QStringLiteral("L");
    if (chemistryview::single(r.High) < n)
        return QStringLiteral("H");
    return QString();
}

// Both styles give the same number of decimals and differ in the placeholders before the point. A
// print format outside 0 to 3 falls back to three decimals.
QString decimalsPattern(int printFormat, bool bio)
{
    switch (printFormat) {
    case 0: return bio ? QStringLiteral("######") : QStringLiteral("0");
    case 1: return bio ? QStringLiteral("###0.0") : QStringLiteral("0.0");
    case 2: return bio ? QStringLiteral("##0.00") : QStringLiteral("0.00");
    case 3: return bio ? QStringLiteral("#0.000") : QStringLiteral("0.000");
    default: return QStringLiteral("0.000");
    }
}

} // namespace

QString ChemPrefix(ChemTab t)
{
    switch (t) {
    case ChemTab::Bio: return QStringLiteral("Bio");
    case ChemTab::End: return QStringLiteral("End");
    case ChemTab::Bga: return QStringLiteral("Bga");
    case ChemTab::Imm: return QStringLiteral("Imm");
    }
    return {};
}

int ChemTabIndex(ChemTab t)
{
    switch (t) {
    case ChemTab::Bio: return 2;
    case ChemTab::End: return 4;
    case ChemTab::Bga: return 5;
    case ChemTab::Imm: return 6;
    }
    // Reached for a value without a case above; 0 is not the index of a tab.
    return 0;
}

// Keeps the noise of a widened single out of the range text: a limit held as 0.10000000149011612
// is written as "0.1".
QString ShortestSingle(double v)
{
    char buf[64];
    // The shortest digits that read back as the same single-precision value,
    // written without an exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, chemistryview::single(v), std::chars_format::fixed);
    if (res.ec != std::errc())
        return Format(v);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString RangeText(const BIEResult& r)
{
    return ShortestSingle(r.Low) + QStringLiteral(" - ") + ShortestSingle(r.High);
}

// A low of 0 with a high of 0, 999 or 9999 means that no real range is set. These whole numbers
// are exact in single precision, so comparing with == is reliable. A range of 0 to 99 is a real
// one.
bool OpenRange(const BIEResult& r)
{
    const float lo = chemistryview::single(r.Low), hi = chemistryview::single(r.High);
    return lo == 0 && (hi == 0 || hi == 999 || hi == 9999);
}

QString BioResultText(const QString& result, int printFormat)
{
    // Text such as "<5" or "Neg" has to leave before CDbl and is shown as stored.
    if (!IsNumeric(result))
        return result;
    return Format(CDbl(result), decimalsPattern(printFormat, true));
}

QString ChemResultText(const QString& result, int printFormat)
{
    if (!IsNumeric(result))
        return result;
    return Format(CDbl(result), decimalsPattern(printFormat, false));
}

FastingRanges FastingRanges::Load()
{
    FastingRanges out;
    trap(QStringLiteral("ChemistryView"), QStringLiteral("FastingRanges"), [&] {
        // The rows the fasting ranges screen shows and saves, by its rule.
        const auto rows = LoadFastingRows();
        // A missing limit stays unset instead of turning into 0, since a high of 0 would make
        // BioView flag each positive fasting result "H".
        const auto limit = [](const db::Field& v) {
            return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
        };
        // The order must match the rows of LoadFastingRows: glucose, cholesterol, triglyceride. A
        // fourth row would index past this array. A row that is absent leaves its range unset, and
        // BioView then shows neither range nor flag for that fasting test.
        std::optional<FastingRange>* ranges[] = {&out.glu, &out.cho, &out.tri};
        for (size_t i = 0; i < rows.size(); ++i)
            if (const auto& r = rows[i])
                *ranges[i] = FastingRange{(*r)["FastingText"].trimmed(), limit((*r)["FastingLow"]), limit((*r)["FastingHigh"])};
    });
    return out;
}

// The first branch that fits decides both range and flag, so the order of the branches matters.
ResultView BioView(const BIEResult& r, bool sexKnown, bool fasting, const FastingRanges& fastings)
{
    ResultView v;
    v.result = BioResultText(r.Result, r.Printformat);
    const bool numeric = IsNumeric(r.Result);
    // The 0 for a text result is a filler; the branches that read x require a numeric result.
    const float x = numeric ? chemistryview::single(CDbl(r.Result)) : 0.0f;

    const bool glucose = chemistryview::sameCode(r.Code, BIOCODEFORGLUCOSE()) || chemistryview::sameCode(r.Code, BIOCODEFORGLUCOSEP());
    const bool chol = chemistryview::sameCode(r.Code, BIOCODEFORCHOL()) || chemistryview::sameCode(r.Code, BIOCODEFORCHOLP());
    const bool trig = chemistryview::sameCode(r.Code, BIOCODEFORTRIG()) || chemistryview::sameCode(r.Code, BIOCODEFORTRIGP());

    if (!sexKnown || r.Code.trimmed().toUpper() == QLatin1String("418")) {
        // no range, no flag
    } else if (numeric && implausible(x, r)) {
        // Tested before fasting, so an implausible fasting glucose shows the row's ordinary range
        // and not the fasting text.
        v.range = RangeText(r);
        v.flag = QStringLiteral("X");
    } else if (numeric && !(glucose || chol || trig)) {
        // An open range hides the flag as well as the text. The non-fasting glucose, cholesterol
        // and triglyceride branch below has no such test and shows its range as it is.
        if (!OpenRange(r)) {
            v.range = RangeText(r);
            v.flag = rangeFlag(x, r);
        }
    } else if (numeric && !fasting) {
        v.range = RangeText(r);
        v.flag = rangeFlag(x, r);
    } else if (numeric) {
        // Fasting samples are judged by the fasting limits in place of the row's own, without "FL"
        // or "FH". With a fasting high of 6, a result of 6.4 gives "H"; a limit that is not set is
        // skipped.
        const std::optional<FastingRange>& f = glucose ? fastings.glu : chol ? fastings.cho : fastings.tri;
        if (f) {
            v.range = f->text;
            if (f->high && x > chemistryview::single(*f->high))
                v.flag = QStringLiteral("H");
            else if (f->low && x < chemistryview::single(*f->low))
                v.flag = QStringLiteral("L");
        }
    } else if (r.Result.contains(QLatin1Char('>')) || r.Result.contains(QLatin1Char('<'))) {
        // The sign may stand anywhere in the text, and ">" wins if both occur. Removing it turns
        // "<5" into "5", which leadingNumber can read.
        const QChar sign = r.Result.contains(QLatin1Char('>')) ? QLatin1Char('>') : QLatin1Char('<');
        QString rest = r.Result;
        rest.remove(sign);
        v.range = RangeText(r);
        // A sign with no number after it is flagged by nothing, never as 0.
        if (const std::optional<double> n = leadingNumber(rest))
            v.flag = signedFlag(chemistryview::single(*n), r);
    } else if (!OpenRange(r)) {
        // Other text, such as a worded result, gets its range for reference but no flag.
        v.range = RangeText(r);
    }
    v.colour = colourOf(v.flag);
    return v;
}

// Differs from BioView in showing the range without asking OpenRange, in giving no "FL" or "FH",
// and in accepting a sign only at the start of the trimmed text.
ResultView EndView(const BIEResult& r, bool sexKnown)
{
    ResultView v;
    v.result = ChemResultText(r.Result, r.Printformat);
    if (sexKnown) {
        v.range = RangeText(r);
        const QString t = r.Result.trimmed();
        if (IsNumeric(t)) {
            const float x = chemistryview::single(CDbl(t));
            if (implausible(x, r))
                v.flag = QStringLiteral("X");
            else if (x < chemistryview::single(r.Low))
                v.flag = QStringLiteral("L");
            else if (x > chemistryview::single(r.High))
                v.flag = QStringLiteral("H");
        } else if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('>'))) {
            if (const std::optional<double> n = leadingNumber(t.mid(1)))
                v.flag = signedFlag(chemistryview::single(*n), r);
        }
    }
    // Rows from this analyser keep their flag but are not coloured.
    if (r.Analyser.trimmed().compare(QLatin1String("VIROLOGY"), Qt::CaseInsensitive) != 0)
        v.colour = colourOf(v.flag);
    return v;
}

// With realImm the flags are "L" and "H"; without it a number is graded "N", "E" or "I". The flag
// shown and the flag that picks the colour can differ, which is why they are held apart.
ResultView ImmView(const BIEResult& r, bool sexKnown, bool realImm)
{
    ResultView v;
    v.result = ChemResultText(r.Result, r.Printformat);
    const QString t = r.Result.trimmed();
    const bool numeric = IsNumeric(t);
    // A positive text result is painted as a high one, its flag not shown.
    QString kept = !numeric && r.Result.contains(QLatin1String("Pos")) ? QStringLiteral("N") : QString();
    QString set;
    if (sexKnown && !OpenRange(r)) {
        // PrnRR governs the range text alone; the flag below is worked out either way.
        if (r.PrnRR)
            v.range = RangeText(r);
        if (numeric) {
            // Example with limits 5 to 10 and realImm off: 4 gives "N", 7 gives "E" and 12 gives
            // "I". With realImm on, the same results give "L", no flag and "H".
            const float x = chemistryview::single(CDbl(t));
            if (implausible(x, r))
                set = QStringLiteral("X");
            else if (realImm)
                set = x < chemistryview::single(r.Low) ? QStringLiteral("L") : x > chemistryview::single(r.High) ? QStringLiteral("H") : QString();
            else
                set = x < chemistryview::single(r.Low) ? QStringLiteral("N") : x > chemistryview::single(r.High) ? QStringLiteral("I") : QStringLiteral("E");
        } else if (realImm && (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('>')))) {
            // The number behind the sign against the row's own limits.
            if (const std::optional<double> n = leadingNumber(t.mid(1)))
                set = signedFlag(chemistryview::single(*n), r);
        }
    }
    v.flag = set;
    // The positive-text mark counts only when the limits gave no flag. It was set outside the sex
    // and range test, so a "Pos" result is coloured even when the patient's sex is unknown.
    const QString flag = set.isEmpty() ? kept : set;
    // colourOf cannot serve here: "N" shares the high colour and "E" the low one, while "I" is
    // left uncoloured.
    if (flag == QLatin1String("N") || flag == QLatin1String("H"))
        v.colour = RowColour::High;
    else if (flag == QLatin1String("E") || flag == QLatin1String("L"))
        v.colour = RowColour::Low;
    else if (flag == QLatin1String("X"))
        v.colour = RowColour::Implausible;
    return v;
}

// A signed result such as "<5" gets its range but no flag here, unlike in the other three views.
// Numbers can also show "FL" or "FH".
ResultView BgaView(const BIEResult& r, bool sexKnown)
{
    ResultView v;
    v.result = ChemResultText(r.Result, r.Printformat);
    if (sexKnown) {
        v.range = RangeText(r);
        const QString t = r.Result.trimmed();
        if (IsNumeric(t)) {
            const float x = chemistryview::single(CDbl(t));
            v.flag = implausible(x, r) ? QStringLiteral("X") : rangeFlag(x, r);
        }
    }
    v.colour = colourOf(v.flag);
    return v;
}

QString ControlResultText(const QString& result)
{
    if (!IsNumeric(result))
        return result;
    const double v = CDbl(result);
    // The decimals shrink as the value grows: 0.5 is shown as "0.50" and 7 as "7.0", while a value
    // above 10 is formatted without a pattern. Negative values fall in the first group.
    if (v <= 1)
        return Format(v, QStringLiteral("0.00"));
    if (v <= 10)
        return Format(v, QStringLiteral("0.0"));
    return Format(v);
}

QString AnalyserDisplayName(const QString& analyser)
{
    const QString a = analyser.trimmed();
    if (a == QLatin1String("4"))
        return QStringLiteral("Immuno");
    if (a == QLatin1String("A"))
        return QStringLiteral("Bio (A)");
    if (a == QLatin1String("B"))
        return QStringLiteral("Bio (B)");
    // The names for P1 and P2 come from the option settings. Codes are matched by exact case, and
    // a blank or unlisted one becomes "General".
    if (a == QLatin1String("P1"))
        return BION1();
    if (a == QLatin1String("P2"))
        return BION2();
    return QStringLiteral("General");
}

QString AlarmText(const QString& code)
{
    static const QList<QPair<const char*, const char*>> texts{
        {"AE", "ADC Error"},
        {"AH", "Initial Absorbance High"},
        {"BH", "Blank Absorbance High"},
        {"BL", "Blank Absorbance Low"},
        {"BN", "Blank Mean Deviation"},
        {"BO", "Blank Maximum Deviation"},
        {"DH", "Dynamic Range High"},
        {"DL", "Dynamic range Low"},
        {"DR", "Reference Drift (ISE)"},
        {"EA", "Erratic ADC (ISE)"},
        {"HR", "Reaction Absorbance High"},
        {"IR", "Initial Absorbance High"},
        {"IT", "Iteration Tolerance"},
        {"LR", "Reaction Absorbance Low"},
        {"NT", "Noise Threshold"},
        {"OH", "ORDAC High"},
        {"OL", "ORDAC Low"},
        {"OT", "Outliers Threshold"},
        {"RH", "Reaction Rate High"},
        {"RL", "Reaction Rate Low"},
        {"RN", "Reaction Mean Deviation"},
        {"RO", "Reaction Maximum Deviation"},
        {"SD", "Substrate Depleted"},
        {"SH", "Blank Rate High"},
        {"SL", "Blank Rate Low"},
        {"TM", "Temperature"},
    };
    // The code must match exactly, in capitals and without blanks around it, or the text is
    // "Unknown Error".
    for (const auto& [c, t] : texts)
        if (code == QLatin1String(c))
            return QString::fromLatin1(t);
    return QStringLiteral("Unknown Error");
}

QString StatusMarks(const BIEResult& r)
{
    // The result is two characters wide whatever the state, so each mark keeps its column: printed
    // but not valid gives a blank and then "P".
    return QString(r.Valid != 0 ? QLatin1Char('V') : QLatin1Char(' ')) + (r.Printed != 0 ? QLatin1Char('P') : QLatin1Char(' '));
}

// One step of the cycle none, "P", "C", "PC" and back to none. otherStays decides whether a mark
// outside the cycle is kept or cleared.
QString NextPhoneMark(const QString& mark, bool otherStays)
{
    if (mark.isEmpty())
        return QStringLiteral("P");
    if (mark == QLatin1String("P"))
        return QStringLiteral("C");
    if (mark == QLatin1String("C"))
        return QStringLiteral("PC");
    if (mark == QLatin1String("PC"))
        return QString();
    return otherStays ? mark : QString();
}

QString NextPregnancyValue(const QString& value)
{
    static const QStringList cycle{QString(), QStringLiteral("Neg"), QStringLiteral("Pos"), QStringLiteral("WKPos"),
                                   QStringLiteral("STPos"), QStringLiteral("Equiv")};
    // Case is ignored, so "NEG" moves on to "Pos", and the remainder takes "Equiv" back to empty.
    // A value outside the cycle is returned unchanged, so it is not overwritten.
    for (qsizetype i = 0; i < cycle.size(); ++i)
        if (value.compare(cycle[i], Qt::CaseInsensitive) == 0)
            return cycle[(i + 1) % cycle.size()];
    return value;
}

QString PhoneMarkTip(const QString& mark)
{
    if (mark == QLatin1String("P"))
        return QStringLiteral("Phoned");
    if (mark == QLatin1String("C"))
        return QStringLiteral("Checked");
    if (mark == QLatin1String("PC"))
        return QStringLiteral("Checked & Phoned");
    return QString();
}

// The new caret stands right behind the replacement: in "ab XY cd", replacing 2 characters at 3
// with "Xyz" gives "ab Xyz cd" and caret 6. `from` must not be negative, because left() would then
// return the whole text.
CodeExpansion ReplaceCommentCode(const QString& text, int from, int length, const QString& replacement)
{
    const QString head = text.left(from) + replacement;
    return CodeExpansion{head + text.mid(from + length), int(head.size())};
}

std::optional<CodeExpansion> ExpandFirstCode(const QString& text, int caret, std::initializer_list<CodeTry> tries,
                                             const CodeLookup& lookup)
{
    const int p = std::clamp(caret, 0, int(text.size()));
    // Tries run in the order given and the first with an expansion wins, so callers control which
    // code length takes precedence. `back` is how far before the caret the code starts and
    // `length` how many characters it takes, which may reach past the caret.
    for (const CodeTry& t : tries) {
        const int from = p - t.back;
        if (from < 0 || t.length <= 0 || from >= text.size())
            continue;
        const QString code = text.mid(from, t.length);
        // A piece with a blank at either end is not a code. For "see HA" with the caret at 6, the
        // try {3, 3} reads " HA" and is skipped, while {2, 2} reads "HA" and is looked up.
        if (code != code.trimmed())
            continue;
        const QString expansion = lookup(code);
        // The piece's real size is used, not t.length, because mid() returns fewer characters at
        // the end of the text.
        if (!expansion.isEmpty())
            return ReplaceCommentCode(text, from, int(code.size()), expansion);
    }
    return std::nullopt;
}

std::optional<CodeExpansion> ExpandBioComment(const QString& text, int caret, const CodeLookup& lookup)
{
    const int p = std::clamp(caret, 0, int(text.size()));
    if (text.trimmed().isEmpty() || p < 3)
        return std::nullopt;
    if (auto e = ExpandFirstCode(text, p, {{2, 2}, {3, 3}, {1, 2}}, lookup))
        return e;
    // No code: the character before the caret and the one after it stay.
    return ReplaceCommentCode(text, p - 1, 2, text.mid(p - 1, 2));
}

std::optional<CodeExpansion> ExpandBgaComment(const QString& text, int caret, const CodeLookup& lookup)
{
    const int p = std::clamp(caret, 0, int(text.size()));
    if (text.size() < 2 || p < 2)
        return std::nullopt;
    const QString code = text.mid(p - 2, 2).toUpper();
    const auto e = ExpandFirstCode(text, p, {{2, 2}}, [&](const QString& c) { return lookup(c.toUpper()); });
    // Without an expansion the two characters are still rewritten in capitals: "see ha" becomes
    // "see HA" and the caret stays at 6.
    return e ? *e : ReplaceCommentCode(text, p - 2, 2, code);
}

std::optional<CodeExpansion> ExpandImmComment(const QString& text, int caret, const CodeLookup& lookup)
{
    const int p = std::clamp(caret, 0, int(text.size()));
    // The caret test keeps p - 3 from going negative below. As for blood gas, the code is looked
    // up in capitals and stays capitalised when nothing is found.
    if (text.trimmed().size() < 2 || p < 3)
        return std::nullopt;
    const QString code = text.mid(p - 3, 3).toUpper();
    const auto e = ExpandFirstCode(text, p, {{3, 3}}, [&](const QString& c) { return lookup(c.toUpper()); });
    return e ? *e : ReplaceCommentCode(text, p - 3, 3, code);
}

std::optional<CodeExpansion> ExpandEndComment(const QString& text, int caret, const CodeLookup& lookup)
{
    const int p = std::clamp(caret, 0, int(text.size()));
    if (text.trimmed().size() < 3 || p < 3)
        return std::nullopt;
    // The longest code goes first, so a one-letter code cannot take the last letter of a
    // three-letter one. The lookup gets the text in the case it was typed.
    if (auto e = ExpandFirstCode(text, p, {{3, 3}, {2, 2}, {1, 1}}, lookup))
        return e;
    // No match still returns a value, with the text and caret as they were; nullopt is kept for a
    // text or caret position that is too short.
    return CodeExpansion{text, p};
}

std::optional<CodeExpansion> ExpandDemographicComment(const QString& text, int caret, const CodeLookup& lookup)
{
    if (text.size() < 2)
        return std::nullopt;
    // The first try also takes the character after the caret: with "abc" and the caret at 2 it
    // looks up "abc", then "ab", then "b". No match gives nullopt. The caret needs no clamping
    // here, as ExpandFirstCode does it.
    return ExpandFirstCode(text, caret, {{2, 3}, {2, 2}, {1, 1}}, lookup);
}

} // namespace qv
