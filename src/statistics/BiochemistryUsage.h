#pragma once
// How the biochemistry workload of a period splits by requester: the samples
// with biochemistry results and their results, counted per clinician and ward
// in the counting records (Counterbs), laid out in ten categories of
// requesting source; and the same workload per GP with each GP's share. Only
// reads; a failure at the database raises db::SqlError.
#include "statistics/Counters.h"
#include "statistics/Periods.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::statistics {

// The ten categories, as the usage screen labels its rows 1 to 10.
constexpr int UsageCategoryCount = 10;
QString UsageCategoryCaption(int row);
// The category row (1 to 10) of a clinician and ward: "G.P." for the ward
// "GP", "Out Patients" for a ward whose name holds "OPD", "Misc." for any
// other.
int UsageCategoryRow(const QString& clinician, const QString& ward);

// Empties the records, then counts each sample run on the period's whole days
// that has a biochemistry result: one "S" and one "T" per result for its
// clinician and ward. `progress` hears the start (0 of 1) and the end (1 of 1).
void CountBiochemistryUsage(const Period& p, Counterbs& counts,
                            const std::function<void(int value, int maximum)>& progress = {});

struct UsageAnalysis {
    // Rows 1 to 10 of the grid, seven cells each: samples, share, spacer,
    // tests, share, spacer, tests per sample.
    QList<QStringList> rows;
    qint64 samples = 0;
    qint64 tests = 0;
    QString testsPerSample; // "0.00", empty without samples or tests
};

// The records laid out in the ten categories: a category without a record
// leaves its counts empty; shares of all samples and tests to one decimal,
// shown as plain numbers (50, 33.3), empty when there is nothing to share.
UsageAnalysis AnalyseUsage(const Counterbs& counts);

// ---- the GP workload

struct GPWorkload {
    QString gp;
    qint64 samples = 0;
    qint64 tests = 0;
};

// Each GP (name not empty) with samples run on the period's whole days that
// have biochemistry results, in name order; a GP without one has no row.
QList<GPWorkload> CountGPWorkload(const Period& p);

// The grid rows below the heading: a row per GP and "Totals", eight cells:
// name, tests, samples, tests per sample, shares of the GPs' tests and
// samples ("0.0%"), and of the laboratory's (`labTests`, `labSamples`), the
// last two empty when the laboratory's figure is 0. No row without GPs.
QList<QStringList> GPWorkloadRows(const QList<GPWorkload>& gps, qint64 labTests, qint64 labSamples);

} // namespace qv::statistics
