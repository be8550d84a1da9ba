#pragma once
// Biochemistry: the dictionary of the department's tests (BioTestDefinitions),
// the presence test and entry check, the quality-control material names, and
// the rules that turn a result into a mark for display. Look-ups give "???"
// when no definition matches (texts trimmed, NULL as ""). Every procedure logs
// its failure under "basBiochemistry" and returns its miss value.
#include "results/BIEResults.h"
#include "results/ResultSupport.h"
#include <QString>
#include <QStringList>
#include <array>
#include <QSet>

namespace qv {

// ---- dictionary ----
QString CodeForShortName(const QString& ShortName);
QString CodeForLongName(const QString& LongName);
QString LongNameforCode(const QString& Code);
QString TestCode2LongName(const QString& Code);
QString ShortNameFor(const QString& Code);
// The key may be a short or a long name.
QString BioLongNameFor(const QString& Name);
QString BioShortNameFor(const QString& Name);
// LongNameforCode and BioLongNameFor for a whole list, each in one statement.
results::DefinitionTexts LongNamesforCodes(const QStringList& Codes);
results::DefinitionTexts BioLongNamesFor(const QStringList& Names);
// The analyser of the test; "" when unknown.
QString BioAnalyserIDForCode(const QString& Code);
// Decimals of the test (of the definition with that DefIndex when it is above 0); 0 when unknown.
int BioPrintFormat(const QString& Code, qint64 DefIndex = 0);

// True when BioResults holds a row of the sample; false for an empty number.
bool AreBioResultsPresent(const QString& SampleID);

// "" when a test typed by hand fits its definition; else the first item that
// does not: "Test Name", "Sample Type" (the text's code of list "ST") or "Units".
QString Check_Bio(const QString& ShortName, const QString& Units, const QString& SampleTypeText);

// Sets Valid and Printed on the BioResults rows of the sample and code that
// still hold the result as printed (`PrintedResult`, compared trimmed): a
// result changed since it was printed is not marked valid unseen. True when a
// row was marked.
bool LogBioAsPrinted(const QString& SampleID, const QString& Code, const QString& PrintedResult);

// ---- quality-control materials ----
// The distinct names of table Controls; always at least one element (a single
// empty name when there are none). A sample whose chart number equals one of
// them, compared in upper case, is a control run.
inline QStringList ControlNames{QString()};
// Refills ControlNames (at start-up, and after a new control material is named).
void GetControlNames();

// ---- interpretation ----
// Against the record's frozen ranges, compared in single precision: "***" outside
// the plausible range, "Low " below the normal low, "High" above the normal high,
// else four blanks. With an empty sign a result that is not a number comes back
// as it is; with "<" or ">" that sign is removed first.
QString QuickInterpBio(const BIEResult& br, const QString& Sign = {});
// Against the definitions of the code (of DefIndex when not 0) for the age band:
// "Low ", "High", "*** " (implausible), four blanks; "" with no row in band.
QString QuickInterpBioRes(const QString& Code, const QString& Result, int AgeInDays, const QString& Sex, qint64 DefIndex);
// "H", "L", "X" or ""; fasting glucose, cholesterol and triglyceride use their fasting ranges.
QString CheckBioFlag(const QString& Code, double Value, int AgeInDays, const QString& Sex, qint64 DefIndex,
                     const QString& Fasting);
// The range text "low - high" of the age band, or the fasting text.
QString CheckBioNR(const QString& Code, int AgeInDays, const QString& Sex, qint64 DefIndex, const QString& Fasting);
// The DefIndex of the in-use definition for the age band (0 for an unknown sex or none).
qint64 GetDefIndex(const QString& Code, int AgeInDays, const QString& Sex);

// True when a specimen condition of the sample (its Masks row) affects the test.
bool TestAffected(const BIEResult& br);
// The codes of every test a sample's specimen conditions affect, in one read
// (for a list of results); ask it with IsAffected, which compares codes as the
// database does.
QSet<QString> AffectedTests(const QString& SampleID);
bool IsAffected(const QSet<QString>& affected, const QString& Code);
bool TestAffectedNew(const BIEResult& br);

// The comment for the specimen conditions: 0 haemolysed, 1 slightly haemolysed,
// 2 lipaemic, 3 old, 4 grossly haemolysed, 5 icteric.
QString TextFor(const std::array<bool, 6>& Conditions);

} // namespace qv
