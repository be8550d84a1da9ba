// The benchmark's operation of the running means: the latest 500 results of the
// busiest biochemistry test, through the program's read beside the bare
// statement that fetches the same rows.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "review/RunningMeans.h"
#include <memory>

namespace bench {

namespace runningmeanoperations {

struct BusiestTest {
    QString code, longName;
};

// The biochemistry test with the most results that a definition names.
BusiestTest busiestTest()
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT r.Code, COUNT(*) AS n FROM BioResults r "
                                   "WHERE EXISTS (SELECT 1 FROM BioTestDefinitions t WHERE t.Code = r.Code "
                                   "AND t.LongName <> '' AND t.InUse = 1) "
                                   "GROUP BY r.Code ORDER BY n DESC LIMIT 1"));
    if (rows.isEmpty())
        return {};
    const QString code = rows.first()["Code"].toString();
    const QString name = db::scalar(0,
                                    QStringLiteral("SELECT LongName FROM BioTestDefinitions WHERE Code = ? "
                                                   "AND LongName <> '' AND InUse = 1 LIMIT 1"),
                                    {code})
                             .toString();
    return {code, name};
}

} // namespace runningmeanoperations

std::vector<Operation> runningMeanOperations()
{
    using namespace runningmeanoperations;
    const BusiestTest test = busiestTest();
    std::vector<Operation> ops;
    Operation op;
    op.name = QStringLiteral("Running means of a biochemistry test, 500 results");
    op.inputs = test.longName.isEmpty() ? 0 : 1;
    // Both sides count the results that carry a value.
    op.project = [test](int) {
        const QList<double> values =
            qv::review::rmLatestValues(qv::review::RmDept::Bio, test.longName, qv::review::kRmMaxPoints);
        static_cast<void>(qv::review::rmChart(values));
        return int(values.size());
    };
    auto bare = std::make_shared<std::unique_ptr<Bare>>();
    op.bare = [test, bare](int) {
        if (!*bare)
            *bare = std::make_unique<Bare>(
                QStringLiteral("SELECT Result FROM BioResults WHERE Code = ? AND Result <> '' "
                               "AND RunTime IS NOT NULL ORDER BY RunTime DESC LIMIT ?"));
        int valued = 0;
        (*bare)->run({test.code, qv::review::kRmMaxPoints}, nullptr, [&](const QSqlQuery& q) {
            if (qv::review::rmLeadingNumber(q.value(0).toString()))
                ++valued;
        });
        return valued;
    };
    op.note = QStringLiteral("the biochemistry test with the most results, by long name; the code's look-up, then "
                             "its latest 500 results through the code and run-time index");
    op.target = {1000, 0, 1.5};
    ops.push_back(op);
    return ops;
}

} // namespace bench
