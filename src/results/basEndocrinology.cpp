/*
 * Looks up endocrinology tests in EndTestDefinitions, one at a time or for a whole list, and puts
 * results into words. The two forms of look-up share their miss text and procedure names, so a
 * change to one should be matched in the other. QuickInterpEnd grades a result through the shared
 * ladder, and TranslateEndResultVirology replaces the numeric index of certain codes with a word.
 */
#include "results/basEndocrinology.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace basendocrinology {
const QString kModule = QStringLiteral("basEndocrinology");
const QString kMiss = QStringLiteral("???");

QString definition(const char* procedure, const char* column, const char* where, const db::Params& params)
{
    // Without an InUse condition from the caller, a retired test still answers when no current one
    // matches; the sort merely prefers the current row.
    return firstText(basendocrinology::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM EndTestDefinitions WHERE %2 "
                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, basendocrinology::kMiss);
}

// Takes the single column to search by rather than a condition, since the keys of the whole list
// are handed over together.
results::DefinitionTexts definitions(const char* procedure, const char* column, const char* by, const QStringList& keys)
{
    return results::DefinitionTexts(basendocrinology::kModule, QLatin1String(procedure),
                                    QStringLiteral("EndTestDefinitions"), {QLatin1String(by)}, QLatin1String(column),
                                    keys, basendocrinology::kMiss);
}
} // namespace basendocrinology

} // namespace

QString EndShortNameFor(const QString& Code)
{
    return basendocrinology::definition("EndShortNameFor", "ShortName", "Code = ?", {Code});
}

QString EndLongNameFor(const QString& Code)
{
    return basendocrinology::definition("EndLongNameFor", "LongName", "Code = ?", {Code});
}

QString eCodeForShortName(const QString& ShortName)
{
    return basendocrinology::definition("eCodeForShortName", "Code", "ShortName = ?", {ShortName});
}

results::DefinitionTexts EndShortNamesFor(const QStringList& Codes)
{
    return basendocrinology::definitions("EndShortNameFor", "ShortName", "Code", Codes);
}

results::DefinitionTexts EndLongNamesFor(const QStringList& Codes)
{
    return basendocrinology::definitions("EndLongNameFor", "LongName", "Code", Codes);
}

results::DefinitionTexts eCodesForShortNames(const QStringList& ShortNames)
{
    return basendocrinology::definitions("eCodeForShortName", "Code", "ShortName", ShortNames);
}

QString eCodeForLongName(const QString& LongName)
{
    return basendocrinology::definition("eCodeForLongName", "Code", "LongName = ? AND InUse = 1", {LongName});
}

QString eAnylForCode(const QString& Code)
{
    return basendocrinology::definition("eAnylForCode", "Analyser", "Code = ? AND InUse = 1", {Code});
}

QString eAnylForLong(const QString& Code)
{
    // The key is the code, as in eAnylForCode(), but this reads the AnalyserID column and accepts
    // tests not in use.
    return basendocrinology::definition("eAnylForLong", "AnalyserID", "Code = ?", {Code});
}

bool AreEndResultsPresent(const QString& SampleID)
{
    return resultsPresent(basendocrinology::kModule, QStringLiteral("AreEndResultsPresent"), QStringLiteral("EndResults"), SampleID);
}

QString Check_End(const QString& ShortName, const QString& Units, const QString& SampleTypeText)
{
    return checkEntry(basendocrinology::kModule, QStringLiteral("Check_End"), QStringLiteral("EndTestDefinitions"), ShortName, Units,
                      SampleTypeText);
}

QString QuickInterpEnd(const BIEResult& br)
{
    QString out;
    trap(basendocrinology::kModule, QStringLiteral("QuickInterpEnd"), [&] {
        const QString& r = br.Result;
        // A word ("Haemolysed"), or a sign with no number after it, is read
        // against no range: it would be "Low " as 0.
        if (r.startsWith(QLatin1Char('>')) || r.startsWith(QLatin1Char('<'))) {
            // The number is read after the sign, so ">100" is graded as 100, while ">" alone
            // leaves the answer empty.
            const std::optional<double> n = leadingNumber(r.mid(1));
            if (!n)
                return;
            out = ladder(*n, br);
            // Four blanks are the ladder's answer for a value in range. They are cleared only for
            // a result behind a sign; a plain number in range keeps them, so callers must expect
            // both forms.
            if (out == QLatin1String("    "))
                out.clear();
            return;
        }
        // A plain result with no number at its start is not graded and gives an empty text.
        if (const std::optional<double> n = leadingNumber(r))
            out = ladder(*n, br);
    });
    return out;
}

QString TranslateEndResultVirology(const QString& Code, QString& Result)
{
    trap(basendocrinology::kModule, QStringLiteral("TranslateEndResultVirology"), [&] {
        // The trimmed copy serves the tests alone. When no rule applies, Result keeps its own
        // text, blanks included.
        const QString r = Result.trimmed();
        if (r == QLatin1String("Negative") || r == QLatin1String("Positive") || r == QLatin1String("Inconclusive *"))
            return;
        if (!IsNumeric(r))
            return;
        const double v = CDbl(r);
        const QString code = Code.trimmed();
        const QString negative = QStringLiteral("Negative");
        const QString inconclusive = QStringLiteral("Inconclusive *");
        // The bounds belong to the upper word: exactly 1 is "Inconclusive *" for 106 and 841, 10
        // is "Positive" for 118, and 0.9 is "Inconclusive *" for 817.
        if (code == QLatin1String("106") || code == QLatin1String("841"))
            Result = v < 1 ? negative : inconclusive;
        else if (code == QLatin1String("118"))
            Result = v < 10 ? negative : QStringLiteral("Positive");
        else if (code == QLatin1String("126")) {
            // This code runs the other way, with the higher index negative: 2.5 gives "Negative"
            // and 0.4 gives "Inconclusive *". Values below 0, above 3 or between 1 and 1.001 match
            // neither branch and stay numbers.
            if (v >= 1.001 && v <= 3)
                Result = negative;
            else if (v >= 0 && v <= 1)
                Result = inconclusive;
        } else if (code == QLatin1String("817"))
            Result = v < 0.9 ? negative : inconclusive;
    });
    // The word goes out twice, through the reference and as the return value, so the caller's own
    // text is overwritten.
    return Result;
}

} // namespace qv
