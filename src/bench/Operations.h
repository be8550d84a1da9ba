#pragma once
// The operations of the main road that the benchmark measures, each with its
// bare-SQL twin. They run on the working site (db::Cnxn(0)).
#include "bench/Harness.h"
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

std::vector<Operation> operations(const Inputs& in);

} // namespace bench
