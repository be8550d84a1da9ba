#pragma once
// How the chemistry tabs of the general entry screen show a result: the
// result in the test's decimals, the reference range, the flag and the colours
// of the row; and the small texts of their grids (analyser names, alarm texts,
// phone and check marks, tool tips) and comment boxes (comment codes).
// Nothing here is stored: flags and colours are worked out at every display.
#include "results/BIEResults.h"
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// The chemistry tabs, by the prefix of their tables.
enum class ChemTab { Bio, End, Bga, Imm };
// "Bio", "End", "Bga" or "Imm".
QString ChemPrefix(ChemTab t);
// The entry screen's tab of the department (2, 4, 5, 6).
int ChemTabIndex(ChemTab t);

// The user's colours a row is painted in.
enum class RowColour { None, High, Low, Implausible };

struct ResultView {
    QString result;  // column 1
    QString range;   // column 3
    QString flag;    // column 4 (shown)
    RowColour colour = RowColour::None;
};

// A limit as the ranges show it: the shortest decimal text of its
// single-precision value (5.60 gives "5.6").
QString ShortestSingle(double v);
// The record's normal limits joined by " - ".
QString RangeText(const BIEResult& r);
// Limits that say nothing: 0 - 0, 0 - 999 or 0 - 9999.
bool OpenRange(const BIEResult& r);

// A result in the biochemistry grid's decimals: 0 "######" (zero shows
// nothing), 1 "###0.0", 2 "##0.00", 3 "#0.000", any other "0.000"; text as stored.
QString BioResultText(const QString& result, int printFormat);
// The other grids: 0 "0", 1 "0.0", 2 "0.00", 3 "0.000", any other "0.000".
QString ChemResultText(const QString& result, int printFormat);

// Fasting ranges of glucose, cholesterol and triglyceride (table fastings,
// rows "GLU", "CHO", "TRI").
// An empty limit is no limit on that side.
struct FastingRange {
    QString text;
    std::optional<double> low;
    std::optional<double> high;
};
struct FastingRanges {
    std::optional<FastingRange> glu, cho, tri;
    // The rows of the working site; none when the read fails (logged).
    static FastingRanges Load();
};

// A patient result row of the biochemistry grid. sexKnown: the sex box is
// filled; fasting: the tab's label reads "Fasting Sample". Glucose,
// cholesterol and triglyceride are the codes of the options BIOCODEFORGLUCOSE,
// BIOCODEFORGLUCOSEP, BIOCODEFORCHOL, BIOCODEFORCHOLP, BIOCODEFORTRIG,
// BIOCODEFORTRIGP.
ResultView BioView(const BIEResult& r, bool sexKnown, bool fasting, const FastingRanges& fastings);
// An endocrinology row; the result is shown as the record holds it (a
// virology index translated by the caller). Virology rows are never coloured.
ResultView EndView(const BIEResult& r, bool sexKnown);
// An immunology row. realImm: option REALIMM ("L"/"H" flags instead of
// "N"/"E"/"I"). A text result holding "Pos" is painted as a high result
// without showing a flag.
ResultView ImmView(const BIEResult& r, bool sexKnown, bool realImm);
// A blood gas row.
ResultView BgaView(const BIEResult& r, bool sexKnown);

// A result of a quality-control run: numbers up to 1 "0.00", up to 10 "0.0",
// larger ones in general form; text as stored.
QString ControlResultText(const QString& result);

// The analyser's name in the biochemistry grid: "4" "Immuno", "A" "Bio (A)",
// "B" "Bio (B)", "P1" option BION1, "P2" option BION2, else "General".
QString AnalyserDisplayName(const QString& analyser);
// What an analyser alarm code of the biochemistry grid means ("Unknown Error"
// for a code not listed; codes compared exactly).
QString AlarmText(const QString& code);
// The "V" and "P" marks of a row: "V" or a blank, then "P" or a blank.
QString StatusMarks(const BIEResult& r);

// The phone and check mark after a click: "" -> "P" -> "C" -> "PC" -> "".
// A value not in the cycle becomes "" (otherStays false) or stays as it is.
QString NextPhoneMark(const QString& mark, bool otherStays);
// The pregnancy-test value after a click: "" -> "Neg" -> "Pos" -> "WKPos" ->
// "STPos" -> "Equiv" -> ""; any other text stays.
QString NextPregnancyValue(const QString& value);

// Tool tips of the grid cells (the grid's own tip when empty).
QString PhoneMarkTip(const QString& mark); // "Phoned", "Checked", "Checked & Phoned" or ""

// ---- comment codes (F2 in the comment boxes) ----
// A code's text of the comment list, "" when the code has none.
using CodeLookup = std::function<QString(const QString& code)>;
struct CodeExpansion {
    QString text;   // the box's new text
    int caret = -1; // where the caret goes; -1: to the end
};
// F2 in a comment box replaces the code typed before the caret by its text.
// What the user typed after the code always stays (a code is often expanded
// in the middle of a comment), and the caret goes after the text put in.
// The comment with [from, from + length) replaced by `replacement`:
CodeExpansion ReplaceCommentCode(const QString& text, int from, int length, const QString& replacement);
// A code F2 tries: `length` characters from `back` characters before the
// caret (fewer where the text ends sooner).
struct CodeTry {
    int back;
    int length;
};
// The one expansion every comment's F2 goes through: the first try whose
// characters name a code is replaced by the code's text (ReplaceCommentCode);
// nothing when none does. Characters with a blank at either end name no
// code: the look-up would match them trimmed, and the blank the user typed
// before a two-letter code would go with them ("Patient AC").
std::optional<CodeExpansion> ExpandFirstCode(const QString& text, int caret, std::initializer_list<CodeTry> tries,
                                             const CodeLookup& lookup);
// Biochemistry comment: nothing (nullopt) when the trimmed text is empty or
// fewer than 3 characters stand before the caret. Otherwise the two, else the
// three characters before the caret are replaced by their text; failing both,
// the character before the caret and the one after it, when they are a code.
std::optional<CodeExpansion> ExpandBioComment(const QString& text, int caret, const CodeLookup& lookup);
// Blood gas comment: the two characters before the caret, upper-cased, or
// their text; nothing with fewer than 2 characters in all or before the caret.
std::optional<CodeExpansion> ExpandBgaComment(const QString& text, int caret, const CodeLookup& lookup);
// Immunology comment (and the comment editor): the three characters before the
// caret, upper-cased, or their text; nothing when the trimmed text is shorter
// than 2 characters or fewer than 3 stand before the caret.
std::optional<CodeExpansion> ExpandImmComment(const QString& text, int caret, const CodeLookup& lookup);
// Endocrinology comment: the longest code of 3, 2 or 1 characters before the
// caret is replaced by its text (`ExpandFirstCode`: the blank before a
// two-letter code stays); with none, the text stays as it is.
// Nothing when the trimmed text or the part before the caret is shorter than 3.
std::optional<CodeExpansion> ExpandEndComment(const QString& text, int caret, const CodeLookup& lookup);
// Demographic comment: the code typed just before the caret, tried as the two
// characters before it with the one after it, the two before it, or the one
// before it (a candidate with a blank at either end names none); nothing when
// the comment is shorter than 2 characters or no code is found.
std::optional<CodeExpansion> ExpandDemographicComment(const QString& text, int caret, const CodeLookup& lookup);

} // namespace qv
