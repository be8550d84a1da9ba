#pragma once
// The tests the laboratory referred to outside laboratories (ExtResults, one
// row per sample and referred test; their definitions ExternalDefinitions),
// counted per requesting source: for the samples run in a period, each
// source's samples with referred tests and those tests, and the tests per
// analyte; and for the tests sent in a period, the requests per source and
// test and per test over every source. Everything here only reads; a failure
// at the database raises db::SqlError.
#include "statistics/Periods.h"
#include "statistics/SourceTotals.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::statistics {

// ---- referred tests of the samples run in a period (frmExternalStats)

// The sources of the period's samples for the kind, in the column's order,
// trimmed, once each however their letters are cased; a sample without a
// source gives one empty entry.
QStringList ExternalSources(SourceKind kind, const Period& p);

// The lowest sample number the statistics consider (option
// EXTSTATSMINSAMPLEID): the samples numbered above it; none when the option is
// empty or not a number.
std::optional<qint64> ExternalMinSampleID();

struct ExternalSourceRow {
    QString source; // the list entry
    qint64 samples = 0;
    qint64 tests = 0;
};

struct ExternalBySource {
    bool anySample = false;          // a sample was run in the period at all
    QList<ExternalSourceRow> sources; // the entries with referred tests, in list order
};

// The samples run in the period (numbered above `minSampleID` when given)
// that have a referred test, per entry of `sources` (a sample's source equal
// to the entry, letters and trailing blanks aside), with their referred tests.
ExternalBySource CountExternalBySource(SourceKind kind, const Period& p, const QStringList& sources,
                                       std::optional<qint64> minSampleID);
// The grid rows below the heading: a row per source with its tests per
// sample, an empty row, and "Total" (with the sums and their ratio, or alone
// when nothing was counted). None when no sample was run in the period.
QList<QStringList> ExternalBySourceRows(const ExternalBySource& c);

struct ExternalByAnalyte {
    bool anySample = false;
    // Each analyte, trimmed and compared exactly (letter case counts), with its
    // referred tests, in the order first met over the samples by number.
    QList<std::pair<QString, qint64>> analytes;
};

// The referred tests of every sample run in the period (numbered above
// `minSampleID` when given), whatever its source.
ExternalByAnalyte CountExternalByAnalyte(const Period& p, std::optional<qint64> minSampleID);
// The grid rows below the heading: a row per named analyte, then "Total" with
// every test counted; tests without an analyte name count in the total alone.
// None when no sample was run in the period.
QList<QStringList> ExternalByAnalyteRows(const ExternalByAnalyte& c);

// ---- requests sent in a period (frmExtStats)

// The requests per source and test: tests sent over the whole days of the
// period, of samples whose source (of the kind) is not empty; a test without a
// definition is grouped under an empty name. Rows of source, test (up to 50
// characters) and count, ordered by source.
QList<QStringList> CountExternalRequests(SourceKind kind, const Period& p);
// The requests per test over every source of the kind, ordered by test; with
// wards, wards named "GP" are left out. Rows of test and count.
QList<QStringList> CountExternalRequestTotals(SourceKind kind, const Period& p);

// "Total from all Clinicians", "Total from all Wards", "Total from all GPs".
QString ExternalTotalsCaption(SourceKind kind);
// The spreadsheet titles, three lines: of the requests (`totals` false) or of
// the totals; the dates as the workstation writes short dates.
QString ExternalExportTitle(SourceKind kind, bool totals, const Period& p);

} // namespace qv::statistics
