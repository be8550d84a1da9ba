#include "results/basExternals.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace basexternals {
const QString kModule = QStringLiteral("basExternals");

QString definition(const char* procedure, const char* column, const char* where, const db::Params& params,
                   const QString& miss)
{
    // Among several matching rows the lowest EntryNum wins; no in-use mark is considered here.
    // Column and condition are spliced into the SQL and must stay literals.
    return firstText(basexternals::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM ExternalDefinitions WHERE %2 ORDER BY EntryNum LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, miss);
}
} // namespace basexternals

} // namespace

QString eNumber2Name(const QString& QlnCode, const QString& Department)
{
    return basexternals::definition("eNumber2Name", "AnalyteName", "QlnCode = ? AND Department = ?", {QlnCode, Department},
                      QStringLiteral("???"));
}

QString eName2SendTo(const QString& AnalyteName, const QString& Department)
{
    // A blank department drops the condition instead of being searched for as a value. The lowest
    // EntryNum of that analyte in the whole table then decides.
    if (Department.trimmed().isEmpty())
        return basexternals::definition("eName2SendTo", "SendTo", "AnalyteName = ?", {AnalyteName}, AnalyteName);
    return basexternals::definition("eName2SendTo", "SendTo", "AnalyteName = ? AND Department = ?", {AnalyteName, Department},
                      AnalyteName);
}

QString eName2Units(const QString& AnalyteName, const QString& Department)
{
    return basexternals::definition("eName2Units", "Units", "AnalyteName = ? AND Department = ?", {AnalyteName, Department}, QString());
}

QString eName2Normal(const QString& AnalyteName, const QString& Department)
{
    return basexternals::definition("eName2Normal", "NormalRange", "AnalyteName = ? AND Department = ?", {AnalyteName, Department},
                      QString());
}

bool AreExtResultsPresent(const QString& SampleID)
{
    return resultsPresent(basexternals::kModule, QStringLiteral("AreExtResultsPresent"), QStringLiteral("ExtResults"), SampleID);
}

} // namespace qv
