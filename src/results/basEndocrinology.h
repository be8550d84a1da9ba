#pragma once
// Endocrinology: the dictionary of EndTestDefinitions ("???" when nothing
// matches), the presence test and entry check, the quick interpretation and the
// words for numeric virology indices. Failures are logged under "basEndocrinology".
#include "results/BIEResults.h"
#include "results/ResultSupport.h"
#include <QString>

namespace qv {

QString EndShortNameFor(const QString& Code);
QString EndLongNameFor(const QString& Code);
QString eCodeForShortName(const QString& ShortName);
QString eCodeForLongName(const QString& LongName);   // tests in use
QString eAnylForCode(const QString& Code);           // analyser of a test in use
QString eAnylForLong(const QString& Code);           // AnalyserID
// The same look-ups for a whole list, each in one statement.
results::DefinitionTexts EndShortNamesFor(const QStringList& Codes);
results::DefinitionTexts EndLongNamesFor(const QStringList& Codes);
results::DefinitionTexts eCodesForShortNames(const QStringList& ShortNames);

bool AreEndResultsPresent(const QString& SampleID);
QString Check_End(const QString& ShortName, const QString& Units, const QString& SampleTypeText);

// The ladder of QuickInterpBio; a result behind ">" or "<" is laddered on the
// rest and gives "" instead of four blanks when in range; any other result on
// the number it begins with (0 for a text).
QString QuickInterpEnd(const BIEResult& br);

// The display words of a numeric virology index of codes 106, 118, 126, 817 and
// 841 ("Negative", "Positive", "Inconclusive *"); put into Result and returned.
// Other codes, texts and words already translated come back unchanged.
QString TranslateEndResultVirology(const QString& Code, QString& Result);

} // namespace qv
