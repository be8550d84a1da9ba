#pragma once
// Referred tests: the dictionary of ExternalDefinitions and the presence test
// of ExtResults. Failures are logged under "basExternals".
#include <QString>

namespace qv {

// The analyte of a referral code in a department; "???" when none.
QString eNumber2Name(const QString& QlnCode, const QString& Department);
// The referral laboratory of an analyte (in any department when Department is
// blank); the analyte name itself when none.
QString eName2SendTo(const QString& AnalyteName, const QString& Department);
QString eName2Units(const QString& AnalyteName, const QString& Department);  // "" when none
QString eName2Normal(const QString& AnalyteName, const QString& Department); // "" when none
bool AreExtResultsPresent(const QString& SampleID);

} // namespace qv
