/*
 * Lists the repeat runs of a sample for the viewers, moves chosen ones into the main result table,
 * deletes them, and enters toxicology results. A RepeatRow links the steps: the two list functions
 * fill it with the text to show and with the code, units, result and run time as loaded, and the
 * copy and delete functions look the stored row up again by those values. Each writing function
 * works in one transaction on connection 0 and gives up the whole batch by throwing or by leaving
 * without commit. A repeat that can no longer be found is reported as ChangedElsewhere rather than
 * skipped.
 */
#include "results/RepeatViewers.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Format.h"
#include "results/CalculatedResults.h"
#include "results/ResultSupport.h"
#include "results/basCoagulation.h"
#include <QHash>
#include <QSet>

namespace qv {

using namespace results;

namespace {

// The fixed table names of a department ("Bio", "Bga", "End", "Imm", "Coag").
struct Tables {
    QString results, repeats;
    bool coag = false;
};

// Coagulation has to be tested before chemistry() is called, because chemistry() knows only the
// four chemistry departments and fails on any other name. The name is compared without outer
// blanks and without regard to case, as chemistry() does.
Tables tablesOf(const QString& dept)
{
    if (dept.trimmed().compare(QLatin1String("Coag"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("CoagResults"), QStringLiteral("CoagRepeats"), true};
    const QString pre = prefix(chemistry(dept));
    return {pre + QStringLiteral("Results"), pre + QStringLiteral("Repeats"), false};
}

// Text that is not a number, such as a comment in place of a value, passes through unchanged. A
// number is rounded for display only: "4.27" with 1 decimal becomes "4.3". Any count other than 0,
// 1 or 2, even a negative one, gives three decimals.
QString withDecimals(const QString& result, int decimals)
{
    if (!IsNumeric(result))
        return result;
    const char* pattern = decimals == 0 ? "0" : decimals == 1 ? "0.0" : decimals == 2 ? "0.00" : "0.000";
    return Format(CDbl(result), QLatin1String(pattern));
}

// The row of that identity, one of several equal repeat rows.
QString rowOfIdentity(const db::Connection& c)
{
    return c.dialect().rowIdentity() + QStringLiteral(" = ") + c.dialect().boundRowIdentity();
}

// Copies the repeat row of that identity, column by column, onto the main row of the code.
void copyWholeRow(db::Connection& c, const Tables& t, qint64 sample, const QString& code, const QVariant& id)
{
    const db::schema::Table* from = db::schema::find(t.repeats);
    const db::schema::Table* to = db::schema::find(t.results);
    if (!from || !to)
        fail(QStringLiteral("%1 is not declared").arg(t.repeats));
    // Only columns declared in both tables are copied, so a column that just one of them has does
    // not break the statement. The same list serves the target and the SELECT, which keeps each
    // value under its own column.
    QStringList cols;
    for (const db::schema::Column& col : from->columns)
        if (to->hasColumn(col.name))
            cols.append(db::ident(col.name));
    const QString list = cols.join(QStringLiteral(", "));
    const QString pick = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(list, t.repeats, rowOfIdentity(c));
    // The values follow the order of the marks in the finished text: the identity belongs to the
    // inner SELECT, which stands in the SET part ahead of the sample and code of the WHERE.
    const qint64 n = db::exec(c,
                              QStringLiteral("UPDATE %1 SET (%2) = (%3) WHERE SampleID = ? AND Code = ?")
                                  .arg(t.results, list, pick),
                              {id, sample, code});
    // No main row of this code was there to overwrite, so the repeat becomes a new one. The row
    // takes its sample and code from the copied columns, which is why only the identity is bound
    // here.
    if (n == 0)
        db::exec(c, QStringLiteral("INSERT INTO %1 (%2) %3").arg(t.results, list, pick), {id});
}

// The main result of the repeat's test (biochemistry and coagulation: of its
// units too) was not validated when the viewer let the repeat be highlighted.
// One validated at another workstation since keeps its values: the copy is
// refused in the lock's words.
void refuseValidatedMain(db::Connection& c, const Tables& t, bool byUnits, qint64 sample, const RepeatRow& r,
                         const QString& units)
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Code = ?").arg(t.results);
    db::Params params{sample, r.code};
    if (byUnits) {
        sql += QStringLiteral(" AND COALESCE(Units, '') = ?");
        params.append(units);
    }
    sql += QStringLiteral(" AND COALESCE(Valid, 0) <> 0");
    // The Valid column is named both as the changed column and as the lock taken, so a caller can
    // tell this refusal from a repeat that has merely gone.
    if (db::exists(c, sql, params))
        throw db::ChangedElsewhere(t.results, {{QStringLiteral("SampleID"), sample}, {QStringLiteral("Code"), r.code}},
                                   {QStringLiteral("Valid")}, sql, __LINE__, {QStringLiteral("Valid")});
}

// A listed repeat deleted, copied or changed at another workstation since
// the list was read no longer stands behind the result shown.
[[noreturn]] void goneMeanwhile(const Tables& t, qint64 sample, const RepeatRow& r)
{
    throw db::ChangedElsewhere(t.repeats, {{QStringLiteral("SampleID"), sample}, {QStringLiteral("Code"), r.code}},
                               {QStringLiteral("Result")}, QString(), __LINE__);
}

// The stored repeat a listed row stands for: its code, units and result as
// listed and, where the list read one, the minute of its run.
QString listedRepeat(const RepeatRow& r, bool byMinute, db::Params& params)
{
    // Listed as read less its outer blanks.
    params << r.code << r.storedUnits.trimmed() << r.storedResult.trimmed();
    // Adds its values to params in the order of its marks, so the caller must already have put in
    // the values of any marks that come before this text. Blanks are trimmed and NULL is read as
    // empty on the stored side too, otherwise a row stored with NULL units would not be found
    // again from the empty text in the list.
    QString sql = QStringLiteral("Code = ? AND TRIM(COALESCE(Units, '')) = ? AND TRIM(COALESCE(Result, '')) = ?");
    if (!byMinute)
        return sql;
    // A comparison with NULL is never true in SQL, so a repeat listed without a run time needs its
    // own test.
    if (!r.runTime.isValid())
        return sql + QStringLiteral(" AND RunTime IS NULL");
    // The listed time is held to the minute while the stored one may carry seconds. A half-open
    // range covers them: 10:15 matches 10:15:00 up to but not including 10:16:00.
    params << r.runTime << r.runTime.addSecs(60);
    return sql + QStringLiteral(" AND RunTime >= ? AND RunTime < ?");
}

} // namespace

// The category is passed to the load only for endocrinology and immunology; biochemistry and blood
// gas are narrowed by the tests shown on the screen instead. A load that returns nothing gives an
// empty list.
QList<RepeatRow> ChemistryRepeatRows(const QString& dept, qint64 sample, const QStringList& shownTests,
                                     const QString& category, const QString& runDate)
{
    QList<RepeatRow> out;
    const Chemistry d = chemistry(dept);
    const bool onlyShown = d == Chemistry::Bio || d == Chemistry::Bga;
    const std::optional<BIEResults> loaded =
        BIEResults::Load(prefix(d), QString::number(sample), QStringLiteral("Repeats"), 0, 0, 0,
                         onlyShown ? QString() : category, runDate);
    if (!loaded)
        return out;
    for (const BIEResultPtr& r : *loaded) {
        if (onlyShown && !shownTests.contains(r->ShortName))
            continue;
        RepeatRow row;
        row.test = r->ShortName;
        row.result = onlyShown ? r->Result.trimmed() : withDecimals(r->Result, r->Printformat);
        row.units = r->Units;
        // The stored values are kept beside the display text because the display may be rounded or
        // trimmed. Matching on "4.3" would miss a row stored as "4.27", and the copy must write
        // the stored result.
        row.code = r->Code;
        row.storedUnits = r->Units;
        row.storedResult = r->Result;
        if (IsDate(r->RunTime))
            row.runTime = CDate(r->RunTime);
        out.append(row);
    }
    return out;
}

// Codes are collected first so that CoagCodeFacts is built once for the whole list rather than
// once per row. The run time is left invalid, so later matching of these rows must not ask for the
// minute.
QList<RepeatRow> CoagRepeatRows(qint64 sample, bool matchUnits)
{
    QList<RepeatRow> out;
    const std::optional<CoagResults> loaded = CoagResults::LoadRepeats(
        QString::number(sample), 0, 0, matchUnits ? QStringLiteral("True") : QStringLiteral("False"));
    if (!loaded)
        return out;
    QStringList codes;
    for (const CoagResultPtr& r : *loaded)
        codes << r->Code.trimmed();
    const CoagCodeFacts facts(codes);
    for (const CoagResultPtr& r : *loaded) {
        if (!facts.inUse(r->Code))
            continue;
        out.append({facts.name(r->Code.trimmed()), r->Result, r->Units, r->Code, r->Units, r->Result, QDateTime()});
    }
    return out;
}

// This is a plain read outside any transaction, so its answer can be out of date by the time the
// user acts on it. CopyRepeatsToMain therefore checks again through refuseValidatedMain before it
// writes.
bool MainResultValidated(const QString& dept, qint64 sample, const RepeatRow& r)
{
    const Tables t = tablesOf(dept);
    if (t.coag)
        return db::exists(0,
                          QStringLiteral("SELECT 1 FROM CoagResults WHERE SampleID = ? AND Code = ? "
                                         "AND COALESCE(Units, '') = ? AND COALESCE(Valid, 0) <> 0"),
                          {sample, r.code, r.storedUnits});
    return db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Code = ? AND COALESCE(Valid, 0) <> 0").arg(t.results),
                      {sample, r.code});
}

void CopyRepeatsToMain(const QString& dept, qint64 sample, const QList<RepeatRow>& rows, const QDateTime& now)
{
    const Tables t = tablesOf(dept);
    // True for the departments that write a fixed set of columns, false for those that copy the
    // whole row. The coagulation test comes first so that chemistry() is not called with a name it
    // would fail on.
    const bool chosenColumns = t.coag || chemistry(dept) == Chemistry::Bio;
    db::Connection& c = db::Cnxn(0);
    // Run times are written without seconds: 10:15:42 is stored as 10:15:00.
    QDateTime minute = now;
    minute.setTime(QTime(now.time().hour(), now.time().minute()));
    // The highlighted repeats are copied together or not at all.
    db::Transaction tx(c);
    for (const RepeatRow& r : rows) {
        // The hold is taken before the validation check and lasts until commit, so other code that
        // takes the same hold for this sample and test cannot slip in between the check and the
        // write.
        if (!t.coag)
            holdResultCode(c, chemistry(dept), sample, r.code);
        refuseValidatedMain(c, t, chosenColumns, sample, r, t.coag ? r.storedUnits : r.storedUnits.trimmed());
        if (chosenColumns) {
            const QString units = t.coag ? r.storedUnits : r.storedUnits.trimmed();
            db::Params listed{sample};
            const QString match = listedRepeat(r, false, listed);
            // The repeat must still be stored as listed before the main row is touched. The minute
            // is left out of the match here because coagulation rows carry none and the delete
            // below goes by code and units alone.
            if (!db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND %2").arg(t.repeats, match), listed))
                goneMeanwhile(t, sample, r);
            const qint64 n = db::exec(c,
                                      QStringLiteral("UPDATE %1 SET Code = ?, Printed = 0, Valid = 0, Result = ?, "
                                                     "RunDate = ?, RunTime = ?, SampleID = ?, Units = ? "
                                                     "WHERE SampleID = ? AND Code = ? AND COALESCE(Units, '') = ?")
                                          .arg(t.results),
                                      {r.code, r.storedResult, now.date(), minute, sample, units, sample, r.code, units});
            // Nothing was updated, so the sample has no main row with this code and these units
            // yet.
            if (n == 0)
                db::insert(c, t.results,
                           {{"SampleID", sample},
                            {"Code", r.code},
                            {"Result", r.storedResult},
                            {"Units", units},
                            {"RunDate", now.date()},
                            {"RunTime", minute},
                            {"Printed", 0},
                            {"Valid", 0}});
            db::exec(c, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Code = ? AND TRIM(COALESCE(Units, '')) = ?")
                            .arg(t.repeats),
                     {sample, r.code, units.trimmed()});
        } else {
            // The highlighted repeat itself: by code, units, result and the minute of its run.
            db::Params match{sample};
            const QString listed = listedRepeat(r, true, match);
            // Equal repeats can match more than once; ordering by identity and taking the first
            // picks one definite row. That identity then drives both the copy and, for immunology,
            // the delete.
            const db::Field id = db::scalar(
                c,
                QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ? AND %3 ORDER BY %1 LIMIT 1")
                    .arg(c.dialect().readRowIdentity(), t.repeats, listed),
                match);
            if (id.isNull() || !id.value().isValid())
                goneMeanwhile(t, sample, r);
            const QVariant identity = c.dialect().rowIdentityValue(id.value());
            // The copy must come before the delete, since it reads the repeat row from the table.
            copyWholeRow(c, t, sample, r.code, identity);
            if (chemistry(dept) == Chemistry::Imm)
                db::exec(c, QStringLiteral("DELETE FROM ImmRepeats WHERE %1").arg(rowOfIdentity(c)), {identity});
            else
                db::exec(c,
                         QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Code = ? AND TRIM(COALESCE(Result, '')) = ?")
                             .arg(t.repeats),
                         {sample, r.code, r.storedResult.trimmed()});
        }
        // Runs after the main creatinine is written and before commit, so the calculated result
        // follows the new value and is dropped with it if a later repeat in the list fails.
        if (!t.coag && chemistry(dept) == Chemistry::Bio && IsEgfrCreatinine(r.code))
            FollowCreatinine(c, sample);
    }
    tx.commit();
}

void DeleteAllRepeats(const QString& dept, qint64 sample, const QList<RepeatRow>& rows)
{
    const Tables t = tablesOf(dept);
    db::Connection& c = db::Cnxn(0);
    const QString id = c.dialect().rowIdentity();
    db::Transaction tx(c);
    // Each listed repeat removes one stored row of its own (two equal runs
    // are two rows); a repeat stored after the list was read stays.
    for (const RepeatRow& r : rows) {
        db::Params params{sample};
        // Chemistry rows are matched with their run minute. Coagulation rows have no run time in
        // the list, and asking for one would turn into a test for RunTime IS NULL.
        const QString match = listedRepeat(r, !t.coag, params);
        // The sample is bound twice, once for the outer DELETE and once for the inner SELECT, so
        // the outer one goes in front of the values already gathered.
        params.prepend(sample);
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND %2 = (SELECT %2 FROM %1 WHERE SampleID = ? "
                                           "AND %3 ORDER BY %2 LIMIT 1)")
                                .arg(t.repeats, id, match);
        // With two equal runs listed, the first pass removes the row of lowest identity and the
        // second pass removes the other. A pass that finds no row throws, and the deletions before
        // it are not committed.
        if (db::exec(c, sql, params) == 0)
            goneMeanwhile(t, sample, r);
    }
    tx.commit();
}

// Grouping by code folds the age bands together, and MIN picks one name and the lowest print
// priority among them. Codes of equal priority are listed in code order.
QList<ToxicologyTest> ToxicologyTests()
{
    QList<ToxicologyTest> out;
    // A test with several age bands is listed once.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, MIN(ShortName) AS ShortName, MIN(LongName) AS LongName, "
                                                       "MIN(PrintPriority) AS P FROM BioTestDefinitions "
                                                       "WHERE SampleType = 'T' GROUP BY Code ORDER BY P, Code")))
        out.append({r["Code"].toString(), r["ShortName"].toString(), r["LongName"].toString()});
    return out;
}

// Returns the codes that already had a result; an empty list comes back when all were stored, and
// also for sample 0, for which nothing is attempted.
QStringList SaveToxicology(qint64 sample, const QList<QPair<QString, QString>>& codeAndResult, const QDate& runDate,
                           const QDateTime& now)
{
    QStringList stored;
    if (sample == 0)
        return stored;
    QDateTime minute = now;
    minute.setTime(QTime(now.time().hour(), now.time().minute()));
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    for (const auto& [code, result] : codeAndResult) {
        holdResultCode(c, Chemistry::Bio, sample, code);
        // A second result of a test would stand beside the first on the report.
        if (db::exists(c, QStringLiteral("SELECT 1 FROM BioResults WHERE SampleID = ? AND Code = ?"), {sample, code})) {
            // The loop goes on after a clash so that the caller gets all the clashing codes at
            // once. A code given twice in the list clashes with its own first insert, which the
            // same transaction can see.
            stored.append(code);
            continue;
        }
        db::insert(c, QStringLiteral("BioResults"),
                   {{"RunDate", runDate.isValid() ? QVariant(runDate) : db::nullDateTime()},
                    {"SampleID", sample},
                    {"Code", code},
                    {"Result", result},
                    {"RunTime", minute},
                    {"Units", QString()},
                    {"SampleType", QStringLiteral("T")},
                    {"Valid", 0},
                    {"Printed", 0}});
        db::exec(c, QStringLiteral("DELETE FROM BioRequests WHERE SampleID = ? AND Code = ?"), {sample, code});
    }
    // One clash is enough to leave without commit, which discards the results inserted and the
    // requests deleted for the other tests.
    if (stored.isEmpty())
        tx.commit();
    return stored;
}

} // namespace qv
