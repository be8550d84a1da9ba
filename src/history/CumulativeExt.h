#pragma once
// The referred-test history without its screen: the patient's samples with
// referred tests, the analytes in the order they were ordered, and the results
// as returned ("Out Standing" while a test has not come back).
#include "history/Cumulative.h"
#include <QStringList>

namespace qv::history {

// The newest `limit` (0: all) samples with referred tests, newest sample date
// first; no date range. The run date is the sample's RunDate.
QList<CumulativeSample> extSamples(const CumulativeKey& p, int limit);

// Adds to `analytes` those of the samples not met yet, in the order met
// (samples newest first, within a sample in OrderList order).
void addExtAnalytes(QStringList& analytes, const QList<CumulativeSample>& samples, int site);

// A result as shown: "Out Standing" when blank, a number at two decimals or
// with the more decimals it was returned with, words as returned.
QString extResultText(const QString& result);

// Fills grid.rows (one per analyte) for grid.samples.
void fillExtResults(CumulativeGrid& grid, const CumulativeKey& p, const QStringList& analytes);

} // namespace qv::history
