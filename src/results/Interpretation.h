#pragma once
// What the department modules share: the quick interpretation ladder, the
// entry check of a typed test and the specimen-condition tests.
#include "results/BIEResults.h"
#include <QString>

namespace qv::results {

// "***" above the plausible high or below the plausible low, "Low " below the
// normal low, "High" above the normal high, else four blanks; compared in
// single precision.
QString ladder(double v, const BIEResult& br);

// The entry check of Check_Bio, Check_End and Check_Imm on a definition table.
QString checkEntry(const QString& module, const QString& procedure, const QString& table, const QString& ShortName,
                   const QString& Units, const QString& SampleTypeText);

// The presence test of a department's result table.
bool resultsPresent(const QString& module, const QString& procedure, const QString& table, const QString& SampleID);

// True when one of the six conditions is set in both the sample's Masks row and
// a definition row of the record's code whose long name is LongName.
bool conditionsAffect(const QString& module, const QString& procedure, const QString& definitions,
                      const BIEResult& br, const QString& LongName);

} // namespace qv::results
