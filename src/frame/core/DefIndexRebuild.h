#pragma once
// The definition-index rebuild: results and repeats of biochemistry,
// endocrinology and immunology that have no frozen reference ranges get the
// ranges of the second definition tables (<Dept>TestDefinitions2), frozen as a
// row of <Dept>DefIndex that the result points to by DefIndex.
#include "frame/core/DefIndex.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace qv {

// The six values that identify a frozen range row.

// The general laboratory samples (SampleID below semenOffset) whose RunDate
// falls on one of the days from..to.
QList<qint64> DefIndexRebuildSamples(const QDate& from, const QDate& to, double semenOffset);


// Gives the sample's rows of <discipline>Results (or Repeats) whose DefIndex is
// empty or 0 the frozen ranges of their definition (category as given; none
// for "Bio"), by the patient's age on the run date and sex. A sample without a
// date of birth or sex is left as it is. Runs in one transaction: on a failure
// nothing of the sample's table changes and the failure is raised. Returns the
// number of test codes given a DefIndex.
int FreezeSampleRanges(const QString& discipline, qint64 sampleId, bool repeats,
                       const QString& category = QStringLiteral("Default"));

} // namespace qv
