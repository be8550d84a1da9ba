// The benchmark's operation of the statistics by source: a month of
// biochemistry tests per GP at one hospital, through the program's widget-free
// count beside the same statements replayed on the driver.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "statistics/SourceStatistics.h"
#include <memory>

namespace bench {

namespace sourcestatisticsoperations {

// The hospital with the most samples in the month, as its button keeps it.
QString busiestHospital(const qv::statistics::Period& month)
{
    return db::scalar(0, QStringLiteral("SELECT Hospital FROM Demographics WHERE RunDate >= ? AND RunDate < ? "
                                        "AND Hospital IS NOT NULL GROUP BY Hospital ORDER BY COUNT(*) DESC LIMIT 1"),
                      {month.start(), month.end()})
        .toString();
}

} // namespace sourcestatisticsoperations

std::vector<Operation> sourceStatisticsOperations()
{
    using namespace sourcestatisticsoperations;
    const qv::statistics::Period month = qv::statistics::PresetPeriod(2, QDate::currentDate());
    const QString hospital = busiestHospital(month);
    std::vector<Operation> ops;
    Operation op;
    op.name = QStringLiteral("Statistics: biochemistry tests per GP of a month");
    op.inputs = 1;
    op.project = [hospital, month](int) {
        qv::statistics::SuperStatsRequest r;
        r.hospital = hospital;
        r.deptWord = QStringLiteral("Bio");
        r.group = qv::statistics::SuperGroup::Gp;
        r.period = month;
        return int(qv::statistics::CountSuperStats(r).sources.size());
    };
    // The bare side replays the statements the count sent, recorded at its first
    // run (in the warm-up), so the ratio is the program's own work over the driver's.
    auto replay = std::make_shared<Replay>();
    op.bare = [replay, project = op.project](int i) {
        if (replay->inputs() == 0) {
            const qint64 sent = bareStatements();
            replay->record([&] { return project(0); });
            bareStatements() = sent;
        }
        return replay->run(i);
    };
    op.note = QStringLiteral("last full month, the busiest hospital: the tests in use, one grouped count, their names");
    op.target = {1000, 0, 1.5};
    ops.push_back(op);
    return ops;
}

} // namespace bench
