#pragma once
// Blood gas: the dictionary of BgaTestDefinitions ("???" when nothing matches)
// and the presence test. Failures are logged under "basBloodGas".
#include <QString>

namespace qv {

QString BgaCodeForShortName(const QString& ShortName);
QString LongNameforBgaCode(const QString& Code);
bool AreBgaResultsPresent(const QString& SampleID);

} // namespace qv
