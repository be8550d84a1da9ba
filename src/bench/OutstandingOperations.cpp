// The benchmark's operations of the outstanding-work lists: the unvalidated
// list of the last week, every discipline one after another, through the
// program's widget-free read beside the bare statements that fetch the same
// samples.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "statistics/UnvalidatedLists.h"
#include <QDateTime>
#include <memory>

namespace bench {

namespace outstandingoperations {

using qv::statistics::ListDiscipline;

// Both roads count on this number: outstandingOperations casts 0 to 6 to ListDiscipline, and
// BareLists sizes its table with it. A discipline added to the lists needs a new row in that table
// and a higher count here, or the two roads would read different work.
constexpr int Disciplines = 7;

// The week up to the last biochemistry run day.
qv::statistics::Period lastWeek()
{
    // With no biochemistry results the maximum is null and the default period is returned. Its
    // from date is not valid, which outstandingOperations turns into zero inputs.
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunTime) FROM BioResults"));
    if (last.isNull())
        return {};
    const QDate to = last.toDateTime().date();
    // Both ends belong to the week, so six days are taken off, not seven: a last run day of 14
    // March gives 8 to 14 March.
    return {to.addDays(-6), to};
}

// The statements of the program's read, written out.
struct BareLists {
    std::vector<std::unique_ptr<Bare>> lists;
    BareLists()
    {
        // A null definitions pointer means the discipline's results are listed without a check on
        // a printable definition. The date column differs between the tables, so it is named per
        // row.
        struct Table {
            const char* results;
            const char* definitions;
            const char* date;
        };
        const Table tables[Disciplines] = {{"BioResults", "BioTestDefinitions", "RunTime"},
                                           {"HaemResults", nullptr, "RunDate"},
                                           {"CoagResults", "CoagTestDefinitions", "RunDate"},
                                           {"ExtResults", nullptr, "RetDate"},
                                           {"EndResults", "EndTestDefinitions", "RunDate"},
                                           {"ImmResults", "ImmTestDefinitions", "RunDate"},
                                           {"BgaResults", "BgaTestDefinitions", "RunDate"}};
        for (const Table& t : tables) {
            // EXISTS rather than a join, because a code can have several definitions and a join
            // would repeat the result for each. The text begins with AND so that it can be dropped
            // behind the other conditions, or left out as an empty string.
            const QString printable =
                t.definitions
                    ? QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 T WHERE T.Code = R.Code AND T.Printable = 1)")
                          .arg(QLatin1String(t.definitions))
                    : QString();
            // The inner DISTINCT brings a sample with five unvalidated results down to one row, so
            // the row count is a count of samples. The join then leaves out samples that have no
            // demographics row.
            lists.push_back(std::make_unique<Bare>(
                QStringLiteral("SELECT S.SampleID, D.PatName, D.Chart, D.GP, D.Ward, D.Clinician "
                               "FROM (SELECT DISTINCT R.SampleID FROM %1 R "
                               "WHERE R.%2 >= ? AND R.%2 < ? AND R.Valid = 0%3) S "
                               "JOIN Demographics D ON D.SampleID = S.SampleID ORDER BY S.SampleID")
                    .arg(QLatin1String(t.results), QLatin1String(t.date), printable)));
        }
    }
};

} // namespace outstandingoperations

std::vector<Operation> outstandingOperations()
{
    using namespace outstandingoperations;
    const qv::statistics::Period week = lastWeek();
    std::vector<Operation> ops;
    Operation op;
    op.name = QStringLiteral("Unvalidated list of a week, every discipline");
    op.inputs = week.from.isValid() ? 1 : 0;
    op.project = [week](int) {
        int samples = 0;
        for (int d = 0; d < Disciplines; ++d)
            samples += int(qv::statistics::ReadNotValidatedPrinted(ListDiscipline(d),
                                                                   qv::statistics::ListState::NotValidated, week)
                               .size());
        return samples;
    };
    // The closure holds a shared pointer to an empty holder, so the seven statements are built at
    // the first bare run and kept for later ones, even if the closure is copied.
    auto bare = std::make_shared<std::unique_ptr<BareLists>>();
    op.bare = [week, bare](int) {
        if (!*bare)
            *bare = std::make_unique<BareLists>();
        int samples = 0;
        // The period's start and end are bound to the two date marks in that order, the start
        // included and the end excluded by the statement.
        for (auto& list : (*bare)->lists)
            samples += list->run({week.start(), week.end()});
        return samples;
    };
    op.note = QStringLiteral("the seven disciplines' lists of samples not validated, the week up to the last run day");
    op.target = {1000, 0, 1.5};
    ops.push_back(op);
    return ops;
}

} // namespace bench
