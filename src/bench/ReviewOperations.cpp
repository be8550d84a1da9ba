// The review lists of a month: the abnormal list of one biochemistry test and
// the bad-sample list of haematology, each beside its bare statement.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Dialect.h"
#include "review/Abnormals.h"
#include "review/BadResults.h"
#include <memory>

namespace bench {

namespace ReviewOperationsFile {

// The month up to the last run day, and the test run most often on that day
// (the longest list a scientist can ask for).
struct MonthInput {
    // Both days count as part of the month. They stay invalid when BioResults has no run time to
    // start from, and the haematology operation tests for that.
    QDate from, to;
    QString longName;
    QString code;
};

// Returns as soon as a step finds nothing, so a result can be partly filled: no dates at all, or
// dates without a test. Each operation therefore checks the field it depends on.
MonthInput monthInput()
{
    MonthInput in;
    // MAX over an empty table gives one row holding NULL, so isNull is the test for a table
    // without results.
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunTime) FROM BioResults"));
    if (last.isNull())
        return in;
    in.to = last.toDateTime().date();
    // addMonths keeps within the shorter month, so 31 March goes back to the last day of February.
    in.from = in.to.addMonths(-1);
    // The count covers the last run day alone, not the month. Ordering by code after the count
    // settles ties, so the same data gives the same test on each run.
    const QList<db::Row> busiest = db::rows(
        0,
        QStringLiteral("SELECT R.Code FROM BioResults R WHERE R.RunTime >= ? AND R.RunTime < ? AND EXISTS "
                       "(SELECT 1 FROM BioTestDefinitions T WHERE T.Code = R.Code AND T.InUse = 1) "
                       "GROUP BY R.Code ORDER BY COUNT(*) DESC, R.Code LIMIT 1"),
        {in.to.startOfDay(), in.to.addDays(1).startOfDay()});
    if (busiest.isEmpty())
        return in;
    in.code = busiest.first()[QStringLiteral("Code")].trimmed();
    in.longName = db::scalar(0, QStringLiteral("SELECT LongName FROM BioTestDefinitions WHERE Code = ? AND InUse = 1"),
                             {in.code})
                      .trimmed();
    return in;
}

} // namespace ReviewOperationsFile

std::vector<Operation> reviewOperations()
{
    using ReviewOperationsFile::MonthInput;
    std::vector<Operation> ops;
    // The input is read once, while the list is built, and stays outside the timed runs. The
    // lambdas outlive this function, so they share ownership of it.
    auto month = std::make_shared<MonthInput>(ReviewOperationsFile::monthInput());
    {
        Operation op;
        op.name = QStringLiteral("Biochemistry abnormal list of a test over a month");
        op.inputs = month->longName.isEmpty() ? 0 : 1;
        op.project = [month](int) {
            // The look-up of the test is part of each timed run; the bare side matches it with its
            // definitions statement.
            const auto test = qv::review::readAbnormalTest(qv::review::AbnDept::Biochemistry, month->longName);
            const QList<qv::review::AbnRow> rows = qv::review::readAbnormalResults(
                qv::review::AbnDept::Biochemistry, test->code, test->dp, month->from, month->to);
            // The screen marks every row after the read.
            for (const qv::review::AbnRow& r : rows)
                static_cast<void>(qv::review::markOutsideRange(r.result, 2, 100));
            return int(rows.size());
        };
        // What the list must read to judge each result by its patient's own
        // range: the test's definitions, and each result with its frozen range
        // and its patient's sex and age at the run date.
        struct AbnormalSql {
            // Selected by code, while the program's side starts from the long name of the same
            // test.
            Bare definitions{QStringLiteral(
                "SELECT Code, SampleType, Category, Hospital, AgeFromDays, AgeToDays, LongName, ShortName, DoDelta, "
                "DeltaLimit, CheckTime, Printable, DP, PrintPriority, MaleLow, MaleHigh, FemaleLow, FemaleHigh, "
                "FlagMaleLow, FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh, PlausibleLow, PlausibleHigh "
                "FROM BioTestDefinitions D WHERE NOT (COALESCE(D.InUse, 0) = 0 AND D.ActiveToDate IS NOT NULL) "
                "AND D.Code = ?")};
            // The %1 becomes the dialect's own expression for the days between birth and run date.
            // That expression carries a placeholder, which stands before those of the WHERE clause
            // and so is bound first.
            Bare results{QStringLiteral(
                "SELECT R.SampleID, R.Result, R.RunTime, R.SampleType, COALESCE(R.DefIndex, 0), "
                "COALESCE(X.NormalLow, 0), COALESCE(X.NormalHigh, 9999), COALESCE(X.FlagLow, 0), "
                "COALESCE(X.FlagHigh, 9999), (SELECT P.Sex FROM Demographics P WHERE P.SampleID = R.SampleID), "
                "(SELECT %1 FROM Demographics P WHERE P.SampleID = R.SampleID) "
                "FROM BioResults R LEFT JOIN BioDefIndex X ON X.DefIndex = R.DefIndex "
                "WHERE R.Code = ? AND R.RunTime >= ? AND R.RunTime < ? ORDER BY R.RunTime, R.SampleID")
                             .arg(db::Cnxn(0).dialect().daysBetween(
                                 QStringLiteral("P.DoB"), QStringLiteral("COALESCE(P.RunDate, P.SampleDate, ?)")))};
        };
        auto bare = std::make_shared<AbnormalSql>();
        op.bare = [month, bare](int) {
            // This row count is dropped; the returned figure is the number of results, to stand
            // against rows.size() on the other side.
            bare->definitions.run({month->code});
            // Today's date fills the placeholder inside the age expression. The end is exclusive,
            // so a last day of 31 May is bound as 1 June 00:00 and the whole of the 31st is read.
            return bare->results.run({QDate::currentDate().startOfDay(), month->code, month->from.startOfDay(),
                                      month->to.addDays(1).startOfDay()});
        };
        op.note = QStringLiteral("the month up to the last run day, of the test run most often on that day");
        op.target = {1000, 0, 1.5};
        ops.push_back(op);
    }
    {
        Operation op;
        op.name = QStringLiteral("Bad-sample list of haematology over a month");
        // This list needs dates but no test, so it can run even where no test was found for the
        // abnormal list.
        op.inputs = month->to.isValid() ? 1 : 0;
        op.project = [month](int) {
            return int(qv::review::readBadResults(qv::review::BadDept::Haematology, month->from, month->to, QString())
                           .size());
        };
        // The discipline's placeholder sits in the join, ahead of the dates, and is bound first.
        // The left join keeps bad samples that have no comment.
        auto bare = std::make_shared<Bare>(
            QStringLiteral("SELECT R.SampleID, D.PatName, D.Ward, D.Clinician, D.GP, O.Comment "
                           "FROM HaemResults R INNER JOIN Demographics D ON D.SampleID = R.SampleID "
                           "LEFT JOIN Observations O ON O.SampleID = R.SampleID AND O.Discipline = ? "
                           "WHERE R.cbad = 1 AND R.RunDateTime >= ? AND R.RunDateTime < ? "
                           "ORDER BY R.RunDateTime, R.SampleID"));
        op.bare = [month, bare](int) {
            return bare->run({QStringLiteral("Haematology"), month->from.startOfDay(), month->to.addDays(1).startOfDay()});
        };
        op.note = QStringLiteral("the same month; the generated year marks no sample bad, so this is the search of the month's haematology rows for the flag");
        op.target = {1000, 0, 1.5};
        ops.push_back(op);
    }
    return ops;
}

} // namespace bench
