// The benchmark's operation of the biochemistry usage statistics: a month's
// biochemistry samples and results per clinician and ward, through the
// program's widget-free count beside the bare statement that reads the same
// figures.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "statistics/BiochemistryUsage.h"
#include <QDateTime>
#include <memory>

namespace bench {

std::vector<Operation> usageStatisticsOperations()
{
    const qv::statistics::Period month = qv::statistics::PresetPeriod(2, QDate::currentDate());
    std::vector<Operation> ops;
    Operation op;
    op.name = QStringLiteral("Statistics: biochemistry usage of a month");
    op.inputs = 1;
    op.project = [month](int) {
        qv::statistics::Counterbs counts;
        qv::statistics::CountBiochemistryUsage(month, counts);
        qv::statistics::AnalyseUsage(counts);
        return counts.Count();
    };
    auto bare = std::make_shared<std::unique_ptr<Bare>>();
    op.bare = [month, bare](int) {
        if (!*bare)
            *bare = std::make_unique<Bare>(QStringLiteral(
                "SELECT d.Clinician, d.Ward, COUNT(*), "
                "SUM((SELECT COUNT(*) FROM BioResults r WHERE r.SampleID = d.SampleID)) "
                "FROM Demographics d WHERE d.RunDate >= ? AND d.RunDate < ? "
                "AND EXISTS (SELECT 1 FROM BioResults e WHERE e.SampleID = d.SampleID) GROUP BY d.Clinician, d.Ward"));
        return (*bare)->run({month.start(), month.end()});
    };
    op.note = QStringLiteral("last full month: the samples with biochemistry results and their results, "
                             "per clinician and ward, laid out in the ten categories");
    op.target = {1000, 0, 1.5};
    ops.push_back(op);
    return ops;
}

} // namespace bench
