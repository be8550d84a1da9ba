/*
 * Finds blood gas codes and long names in BgaTestDefinitions and tells whether a sample has blood
 * gas results. Both look-ups go through one helper that builds the statement, and no state is kept
 * between calls.
 */
#include "results/basBloodGas.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace basbloodgas {
const QString kModule = QStringLiteral("basBloodGas");

QString definition(const char* procedure, const char* column, const char* where, const db::Params& params)
{
    // The column and condition become part of the SQL, so they must be literals; values from a
    // caller belong in params. InUse = 1 sorts first, so a retired row answers when no current one
    // matches.
    return firstText(basbloodgas::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM BgaTestDefinitions WHERE %2 "
                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, QStringLiteral("???"));
}
} // namespace basbloodgas

} // namespace

QString BgaCodeForShortName(const QString& ShortName)
{
    return basbloodgas::definition("BgaCodeForShortName", "Code", "ShortName = ?", {ShortName});
}

QString LongNameforBgaCode(const QString& Code)
{
    return basbloodgas::definition("LongNameforBgaCode", "LongName", "Code = ?", {Code});
}

bool AreBgaResultsPresent(const QString& SampleID)
{
    return resultsPresent(basbloodgas::kModule, QStringLiteral("AreBgaResultsPresent"), QStringLiteral("BgaResults"), SampleID);
}

} // namespace qv
