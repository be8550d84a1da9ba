// The benchmark's operation of the statistics by source: a month of
// biochemistry tests per GP at one hospital, through the program's widget-free
// count beside the bare statements that read the same figures.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "statistics/SourceStatistics.h"
#include <QSet>
#include <QSqlQuery>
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

struct BareSourceStatistics {
    Bare tests{QStringLiteral("SELECT Code, COALESCE(MIN(PrintPriority), 0) FROM BioTestDefinitions WHERE InUse = 1 "
                              "GROUP BY Code ORDER BY COALESCE(MIN(PrintPriority), 0), Code")};
    Bare counts{QStringLiteral("SELECT TRIM(r.Code), TRIM(d.GP), COUNT(*) FROM BioResults r "
                               "JOIN Demographics d ON d.SampleID = r.SampleID "
                               "WHERE COALESCE(d.Hospital, '') = ? AND d.RunDate >= ? AND d.RunDate < ? "
                               "GROUP BY TRIM(d.GP), TRIM(r.Code) ORDER BY UPPER(TRIM(d.GP)), MIN(d.SampleID)")};
    Bare names{QStringLiteral("SELECT Code, ShortName FROM BioTestDefinitions WHERE InUse = 1")};
};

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
    auto bare = std::make_shared<std::unique_ptr<BareSourceStatistics>>();
    op.bare = [hospital, month, bare](int) {
        if (!*bare)
            *bare = std::make_unique<BareSourceStatistics>();
        (*bare)->tests.run({});
        // The program shows a row per source, whatever its case or blanks.
        QSet<QString> sources;
        (*bare)->counts.run({hospital, month.start(), month.end()}, nullptr, [&](const QSqlQuery& q) {
            if (!q.value(1).toString().trimmed().isEmpty())
                sources.insert(q.value(1).toString().trimmed().toUpper());
        });
        (*bare)->names.run({});
        return int(sources.size());
    };
    op.note = QStringLiteral("last full month, the busiest hospital: the tests in use, one grouped count, their names");
    op.target = {1000, 0, 0};
    ops.push_back(op);
    return ops;
}

} // namespace bench
