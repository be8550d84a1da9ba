// The benchmark's operation of the microbiology statistics: the urine
// statistics of a month per clinician, through the program's widget-free
// counts beside the bare statements that read the same figures.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "microreports/MicroStatistics.h"
#include <QDateTime>
#include <memory>

namespace bench {

namespace microstatisticsoperations {

// The month up to the last microbiology sample's run day.
std::pair<QDate, QDate> lastMonth()
{
    // MAX without a GROUP BY returns one row even when no sample matches, with a null in it, so
    // the test below is for null and not for a missing row.
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(d.RunDate) FROM Demographics d "
                                                        "JOIN MicroSiteDetails m ON m.SampleID = d.SampleID"));
    if (last.isNull())
        return {};
    const QDate to = last.toDateTime().date();
    // Both days belong to the month: 15 May gives 16 April to 15 May. For 31 March, addMonths
    // stops at the last day of February and the extra day makes it 1 March.
    return {to.addMonths(-1).addDays(1), to};
}

// The period's end is exclusive in each statement. Where a site or test name is asked for, it is
// bound before the two dates.
struct BareUrineStats {
    Bare total{QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails m JOIN Demographics d ON d.SampleID = m.SampleID "
                              "WHERE m.Site = ? AND d.RunDate >= ? AND d.RunDate < ?")};
    // Blank clinicians are left out here, while the grouped counts below keep a group for them.
    Bare sources{QStringLiteral("SELECT DISTINCT d.Clinician FROM Demographics d WHERE d.RunDate >= ? AND d.RunDate < ? "
                                "AND COALESCE(TRIM(d.Clinician), '') <> '' ORDER BY d.Clinician")};
    // A sample has a row per sensitivity, so DISTINCT counts it once. The period is taken on the
    // sensitivity's own run date, not on that of the demographics as in the other statements.
    Bare cultures{QStringLiteral("SELECT d.Clinician, COUNT(DISTINCT s.SampleID) FROM Sensitivities s "
                                 "JOIN MicroSiteDetails m ON m.SampleID = s.SampleID "
                                 "JOIN Demographics d ON d.SampleID = s.SampleID "
                                 "WHERE m.Site = ? AND s.RunDate >= ? AND s.RunDate < ? GROUP BY d.Clinician")};
    Bare pregnancy{QStringLiteral("SELECT d.Clinician, COUNT(*) FROM Urine u JOIN Demographics d ON d.SampleID = u.SampleID "
                                  "WHERE COALESCE(TRIM(u.Pregnancy), '') <> '' AND d.RunDate >= ? AND d.RunDate < ? "
                                  "GROUP BY d.Clinician")};
    Bare redSub{QStringLiteral("SELECT d.Clinician, COUNT(*) FROM GenericResults g "
                               "JOIN Demographics d ON d.SampleID = g.SampleID "
                               "WHERE g.TestName = ? AND d.RunDate >= ? AND d.RunDate < ? GROUP BY d.Clinician")};
};

} // namespace microstatisticsoperations

std::vector<Operation> microStatisticsOperations()
{
    using namespace microstatisticsoperations;
    // Asks the database while the list is built, so both sides work on one fixed period.
    const auto [from, to] = lastMonth();
    std::vector<Operation> ops;
    Operation op;
    op.name = QStringLiteral("Urine statistics of a month, per clinician");
    // Without a microbiology sample the dates are invalid, and the operation is left with no
    // input.
    op.inputs = from.isValid() ? 1 : 0;
    op.project = [from, to](int) {
        // The total is not used here. It is counted because the bare side reads it too, and
        // leaving it out would make the two sides do different work.
        qv::CountUrineSamples(from, to);
        return int(qv::CountUrineStats(qv::UrineStatsSource::Clinicians, from, to).size());
    };
    // The outer pointer is shared by the copies of the function, the inner one stays empty until
    // the first bare run. The statements are therefore made only if the operation is run, and then
    // once.
    auto bare = std::make_shared<std::unique_ptr<BareUrineStats>>();
    op.bare = [from, to, bare](int) {
        if (!*bare)
            *bare = std::make_unique<BareUrineStats>();
        // Midnight to midnight, with a day added so that the whole last day is inside the
        // exclusive end.
        const QVariant start = from.startOfDay(), end = to.addDays(1).startOfDay();
        const QString urine = QStringLiteral("Urine");
        (*bare)->total.run({urine, start, end});
        // Only the number of clinicians is handed back; the other statements run for the time they
        // take.
        const int sources = (*bare)->sources.run({start, end});
        (*bare)->cultures.run({urine, start, end});
        (*bare)->pregnancy.run({start, end});
        (*bare)->redSub.run({QStringLiteral("RedSub"), start, end});
        return sources;
    };
    op.note = QStringLiteral("the month up to the last microbiology run day: the urine total, the clinicians, "
                             "then one grouped count per column");
    op.target = {1000, 0, 1.5};
    ops.push_back(op);
    return ops;
}

} // namespace bench
