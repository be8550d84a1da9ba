#pragma once
// The operations of the main road that the benchmark measures, each with its
// bare-SQL twin. They run on the working site (db::Cnxn(0)).
#include "bench/Harness.h"
#include "db/Sql.h"
#include <QString>
#include <vector>

namespace bench {

// The inputs of one run: samples with biochemistry results, picked at random
// over the year, and their patients' chart numbers.
struct Inputs {
    std::vector<qint64> samples;
    std::vector<QString> charts;
};

Inputs pickInputs(int count, quint64 seed);

// Rows of a statement picked at random with the seed, each once, at most `count`.
std::vector<db::Row> pickRows(const QString& sql, int count, quint64 seed, const db::Params& params = {});

// Every operation measured: the entry screen's and main window's, then those of
// patientOperations and departmentOperations.
std::vector<Operation> operations(const Inputs& in);

// A patient as a screen is handed one: a sample of theirs, and the chart, name,
// date of birth ("dd/MM/yyyy") and sex their samples carry.
struct PatientRef {
    qint64 sample = 0;
    QString chart, name, dob, sex;
};

struct PatientInputs {
    std::vector<PatientRef> patients; // the patients of the picked samples
    std::vector<PatientRef> longStay; // patients with 100 samples or more in the year
};

PatientInputs pickPatientInputs(const Inputs& in, int count, quint64 seed);

// The patient search, the result viewer, the cumulative history and the order save.
std::vector<Operation> patientOperations(const PatientInputs& in);

// The histology case load, the microbiology sample load and the culture save, on
// `count` cases and samples picked with the seed.
std::vector<Operation> departmentOperations(int count, quint64 seed);

// The saves of a changed value over a stored row (a coagulation result, a
// histology report), on `count` rows picked with the seed.
std::vector<Operation> editSaveOperations(int count, quint64 seed);

// The unvalidated list of the last week, every discipline.
std::vector<Operation> outstandingOperations();
// The abnormal list of a biochemistry test and the bad-sample list, over a month.
std::vector<Operation> reviewOperations();
// The infection-surveillance General search of the last full month.
std::vector<Operation> surveillanceOperations();
// The isolate report and the microbiology site statistics of the last month.
std::vector<Operation> microReportOperations();

// The urine statistics of a month.
std::vector<Operation> microStatisticsOperations();

// The running means of the busiest biochemistry test, 500 results.
std::vector<Operation> runningMeanOperations();

// The abnormal results of a day, the microbiology report of cultured samples
// (`count` picked with the seed), the outstanding microbiology requests, a
// year's surveillance search, biochemistry totals per clinician and tests per
// GP, and a test's turnaround over a month.
std::vector<Operation> monthEndOperations(int count, quint64 seed);
// A month of biochemistry tests per GP of the statistics by source.
std::vector<Operation> sourceStatisticsOperations();
// The biochemistry usage count of the last full month.
std::vector<Operation> usageStatisticsOperations();

} // namespace bench
