/*
 * Looks up immunology test definitions and grades a result for quick reading. The look-ups by code
 * or name build their statement in one local helper and differ in column, condition and miss text;
 * the list look-ups go through a second helper that yields a DefinitionTexts. The presence test,
 * entry check and condition test pass this module's table names to shared result functions.
 * QuickInterpImm picks the number from the record it is given and hands it to the ladder.
 */
#include "results/basImmunology.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace basimmunology {
const QString kModule = QStringLiteral("basImmunology");
const QString kMiss = QStringLiteral("???");

// Column and condition are pasted into the statement, so they must be constants of the code; the
// value sought travels in params. Rows in use sort first, so a retired definition answers when no
// row in use matches.
QString definition(const char* procedure, const char* column, const char* where, const db::Params& params,
                   const QString& miss = basimmunology::kMiss)
{
    return firstText(basimmunology::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM ImmTestDefinitions WHERE %2 "
                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, miss);
}

// The list look-ups pass the name of their single counterpart as procedure and share its miss
// text.
results::DefinitionTexts definitions(const char* procedure, const char* column, const QStringList& codes)
{
    return results::DefinitionTexts(basimmunology::kModule, QLatin1String(procedure), QStringLiteral("ImmTestDefinitions"),
                                    {QStringLiteral("Code")}, QLatin1String(column), codes, basimmunology::kMiss);
}
} // namespace basimmunology

} // namespace

QString ImmShortNameFor(const QString& Code)
{
    return basimmunology::definition("ImmShortNameFor", "ShortName", "Code = ?", {Code});
}

QString ImmLongNameFor(const QString& Code)
{
    return basimmunology::definition("ImmLongNameFor", "LongName", "Code = ?", {Code});
}

results::DefinitionTexts ImmShortNamesFor(const QStringList& Codes)
{
    return basimmunology::definitions("ImmShortNameFor", "ShortName", Codes);
}

results::DefinitionTexts ImmLongNamesFor(const QStringList& Codes)
{
    return basimmunology::definitions("ImmLongNameFor", "LongName", Codes);
}

QString ICodeForShortName(const QString& ShortName)
{
    return basimmunology::definition("ICodeForShortName", "Code", "ShortName = ? AND InUse = 1", {ShortName});
}

QString iCodeForLongName(const QString& LongName)
{
    return basimmunology::definition("iCodeForLongName", "Code", "LongName = ? AND InUse = 1", {LongName});
}

QString GetImmUnit(const QString& Code)
{
    return basimmunology::definition("GetImmUnit", "Units", "Code = ?", {Code}, QString());
}

bool AreImmResultsPresent(const QString& SampleID)
{
    return resultsPresent(basimmunology::kModule, QStringLiteral("AreImmResultsPresent"), QStringLiteral("ImmResults"), SampleID);
}

QString Check_Imm(const QString& ShortName, const QString& Units, const QString& SampleTypeText)
{
    return checkEntry(basimmunology::kModule, QStringLiteral("Check_Imm"), QStringLiteral("ImmTestDefinitions"), ShortName, Units,
                      SampleTypeText);
}

QString QuickInterpImm(const BIEResult& br, const QString& Sign)
{
    QString out;
    trap(basimmunology::kModule, QStringLiteral("QuickInterpImm"), [&] {
        // A numeric result is laddered whatever the sign is; the sign matters for other texts.
        if (IsNumeric(br.Result)) {
            out = ladder(CDbl(br.Result), br);
            return;
        }
        if (Sign.isEmpty())
            return;
        // The sign is tested for being present, not for its direction: "<0.35" with a sign becomes
        // "0.35" and is laddered as 0.35.
        QString rest = br.Result;
        rest.remove(QLatin1Char('<'));
        rest.remove(QLatin1Char('>'));
        // A sign with a word or nothing after it is read against no range.
        if (const std::optional<double> n = leadingNumber(rest))
            out = ladder(*n, br);
    });
    return out;
}

bool ImmTestAffected(const BIEResult& br)
{
    return conditionsAffect(basimmunology::kModule, QStringLiteral("ImmTestAffected"), QStringLiteral("ImmTestDefinitions"), br,
                            br.LongName.trimmed());
}

} // namespace qv
