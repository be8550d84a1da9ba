#pragma once
// The data generator of the benchmark: fills a new database with a year of a
// mid-size hospital laboratory. At scale 1.0: 300,000 patients in the
// patient-administration feed, 1,000,000 samples in Demographics spread over the
// year before `until`, about 10,000,000 biochemistry results with the
// endocrinology, immunology and blood gas results in proportion, their repeats,
// the outstanding requests of recent samples and the frozen ranges the results
// point to, 300 long-stay patients with 100 to 300 samples each, and in their
// own number ranges (the offset options are set) the microbiology samples with
// their cultures and sensitivities, histology and cytology cases and semen
// samples. Definitions are the example data set's plus a fuller biochemistry,
// endocrinology, immunology and blood gas catalogue.
//
// The same seed, scale and `until` give the same data on either engine.
#include "db/Connection.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace bench {

struct GenerateOptions {
    double scale = 1.0;   // 1.0 = the full volume; 0.001 = a thousand samples
    quint64 seed = 1;
    QDateTime until;      // the end of the year of samples; invalid = now
};

struct TableCount {
    QString table;
    qint64 rows = 0;
};

struct GenerateReport {
    QList<TableCount> counts;
    QList<QPair<QString, double>> phases; // name, seconds
};

using Progress = std::function<void(const QString&)>;

// The numbers of patients and samples a scale gives (at least one of each).
qint64 patientsFor(double scale);
qint64 samplesFor(double scale);

// Fills a database that has every table and no rows of its own: raises qv::Error
// (having written nothing) when it holds patients, samples or definitions already.
// Raises db::SqlError when the database refuses a row; the database is then
// incomplete and should be made again.
GenerateReport generate(db::Connection& c, const GenerateOptions& options, const Progress& progress = {});

} // namespace bench
