#pragma once
// Immunology: the dictionary of ImmTestDefinitions ("???" when nothing matches),
// the presence test and entry check, the quick interpretation and the
// specimen-condition test. Failures are logged under "basImmunology".
#include "results/BIEResults.h"
#include "results/ResultSupport.h"
#include <QString>

namespace qv {

QString ImmShortNameFor(const QString& Code);
QString ImmLongNameFor(const QString& Code);
QString ICodeForShortName(const QString& ShortName); // tests in use
QString iCodeForLongName(const QString& LongName);   // tests in use
QString GetImmUnit(const QString& Code);             // "" when unknown
// The same look-ups for a whole list, each in one statement.
results::DefinitionTexts ImmShortNamesFor(const QStringList& Codes);
results::DefinitionTexts ImmLongNamesFor(const QStringList& Codes);

bool AreImmResultsPresent(const QString& SampleID);
QString Check_Imm(const QString& ShortName, const QString& Units, const QString& SampleTypeText);

// The ladder of QuickInterpBio on a numeric result; a result that is not a
// number gives "" with an empty sign, and with a sign is laddered without its
// "<" and ">".
QString QuickInterpImm(const BIEResult& br, const QString& Sign = {});

// True when a condition of the sample's Masks row (the biochemistry one) is set
// on a definition of the code with the record's long name.
bool ImmTestAffected(const BIEResult& br);

} // namespace qv
