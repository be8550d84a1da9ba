// The microbiology lists of a month for infection control and the laboratory's
// counts: the isolate report and the site statistics, through the program's
// own reads and as the bare statements that fetch the same rows.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "frame/core/basOptions.h"
#include "microreports/IsolateReport.h"
#include "microreports/MicroSiteStatistics.h"
#include <cmath>
#include <memory>

namespace bench {

namespace microreportoperations {

// Both statements take the same two values, the start and the end of the period, and are kept for
// the whole benchmark, so the runs reuse them.
struct IsolateSql {
    // The patterns match from the start of the name, so anything may follow the listed words. A
    // sample with two listed organisms gives two rows.
    Bare isolates{QStringLiteral(
        "SELECT D.RunDate, D.SampleID, D.Chart, D.PatName, D.DoB, D.Addr0, D.Ward, D.Clinician, D.GP, I.OrganismName "
        "FROM Demographics D JOIN Isolates I ON I.SampleID = D.SampleID "
        "WHERE D.RunDate >= ? AND D.RunDate < ? AND (I.OrganismName LIKE 'VRE%' OR I.OrganismName LIKE 'ESBL%' "
        "OR I.OrganismName LIKE 'Staphylococcus aureus (MRSA)%' OR I.OrganismName LIKE 'Salmonella%' "
        "OR I.OrganismName LIKE 'Shigella%' OR I.OrganismName LIKE 'Campylobacter%' OR I.OrganismName LIKE 'E.coli0%' "
        "OR I.OrganismName LIKE 'EPEC%' OR I.OrganismName LIKE 'C.diff%') ORDER BY D.RunDate, D.SampleID")};
    // Takes a field that is exactly P or that starts with P and a bar: 'P|N' counts, 'PN' does
    // not.
    Bare toxins{QStringLiteral(
        "SELECT D.RunDate, D.SampleID, D.Chart, D.PatName, D.DoB, D.Addr0, D.Ward, D.Clinician, D.GP "
        "FROM Demographics D JOIN Faeces F ON F.SampleID = D.SampleID "
        "WHERE D.RunDate >= ? AND D.RunDate < ? AND (F.ToxinAB = 'P' OR F.ToxinAB LIKE 'P|%')")};
};

struct SiteSql {
    // The ward is compared trimmed and in capitals, so ' gp ' counts as GP. Blank wards are
    // dropped by the WHERE, or they would land in the second sum. The values bind in the order
    // offset, start, end.
    Bare sites{QStringLiteral(
        "SELECT M.Site, SUM(CASE WHEN UPPER(TRIM(D.Ward)) = 'GP' THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN UPPER(TRIM(D.Ward)) = 'GP' THEN 0 ELSE 1 END) "
        "FROM Demographics D JOIN MicroSiteDetails M ON M.SampleID = D.SampleID "
        "WHERE D.SampleID > ? AND D.RunDate >= ? AND D.RunDate < ? AND COALESCE(TRIM(D.Ward), '') <> '' "
        "GROUP BY M.Site")};
};

// The last month up to today, as the isolate report opens.
struct Month {
    // addMonths keeps to real days: from 31 March it gives the last day of February.
    QDate from = QDate::currentDate().addMonths(-1);
    QDate to = QDate::currentDate();
    QDateTime start() const { return QDateTime(from, QTime(0, 0)); }
    // Midnight after the last day, to be compared with "<": with 15 May as the last day, a run at
    // 23:59 that day still counts and one at 00:00 on 16 May does not.
    QDateTime end() const { return QDateTime(to.addDays(1), QTime(0, 0)); }
};

} // namespace microreportoperations

std::vector<Operation> microReportOperations()
{
    using namespace microreportoperations;
    std::vector<Operation> ops;
    // Copied into both sides' functions, so they read the same days even when the benchmark runs
    // past midnight.
    const Month month;
    {
        // Shared, because the operation is copied into the list and its copies must use the same
        // statements.
        auto sql = std::make_shared<IsolateSql>();
        Operation op;
        op.name = QStringLiteral("Microbiology: isolate report of a month");
        op.inputs = 1;
        op.project = [month](int) { return int(qv::IsolateReportRows(month.from, month.to).size()); };
        op.bare = [month, sql](int) {
            // The two row counts are added, so a sample with both a listed organism and a positive
            // toxin counts twice.
            return sql->isolates.run({month.start(), month.end()}) + sql->toxins.run({month.start(), month.end()});
        };
        op.target = {1000, 0, 1.5};
        op.note = QStringLiteral("the alert organisms and positive toxins of the last month");
        ops.push_back(op);
    }
    {
        auto sql = std::make_shared<SiteSql>();
        // Read once while the list is built and rounded to a whole number, so that it is bound as
        // an integer like the sample numbers.
        const qint64 offset = qint64(std::llround(qv::MICROOFFSET()));
        Operation op;
        op.name = QStringLiteral("Microbiology: site statistics of a month");
        op.inputs = 1;
        op.project = [month](int) { return int(qv::MicroSiteStatistics(month.from, month.to).size()); };
        op.bare = [month, sql, offset](int) { return sql->sites.run({offset, month.start(), month.end()}); };
        op.target = {1000, 0, 1.5};
        op.note = QStringLiteral("the samples of each site from GPs and wards over the last month");
        ops.push_back(op);
    }
    return ops;
}

} // namespace bench
