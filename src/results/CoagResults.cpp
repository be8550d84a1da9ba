/*
 * Loads, stores, deletes and marks the coagulation result rows of a sample, and keeps loaded
 * records in a list addressed from 1. A load reads the rows, then the patient's age and the
 * definitions of all their codes, matches the two in memory by code and age band, and sorts by
 * print priority. A save checks the widths of the whole list before it writes anything, then
 * stores each record in a transaction of its own. Most public methods run their body inside
 * `trap`, so a failure ends that body and the caller gets whatever the result variable held by
 * then, such as a null record or no list.
 */
#include "results/CoagResults.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "results/ResultSupport.h"
#include <algorithm>

namespace qv {

using namespace results;

namespace {

namespace coagresults {
const QString kModule = QStringLiteral("CoagResults");
// The widths the laboratory's coagulation result rows hold.
constexpr int ResultWidth = 6;
constexpr int CodeWidth = 4;

// The text is appended straight after "SampleID = ?", so each clause has to begin with " AND".
// COALESCE makes a NULL mark count as 0; without it a row with NULL in Valid would match neither
// the valid nor the unvalidated filter. A pair not listed, such as (0, 0) or (2, 2), gives no
// clause and so every row.
QString filterClause(int valid, int printed)
{
    if (valid == 1 && printed == 2)
        return QStringLiteral(" AND COALESCE(Valid, 0) <> 0 AND COALESCE(Printed, 0) = 0");
    if (valid == 1 && printed == 0)
        return QStringLiteral(" AND COALESCE(Valid, 0) <> 0");
    if (valid == 2 && printed == 0)
        return QStringLiteral(" AND COALESCE(Valid, 0) = 0");
    return {};
}

// A column that gives no valid date becomes an empty text, which `dateValue` turns back into NULL
// when such a record is saved.
QString dateText(const db::Field& f, const char* pattern)
{
    const QDateTime dt = f.toDateTime();
    return dt.isValid() ? Format(dt, QLatin1String(pattern)) : QString();
}

// The definition rows of every code among the results, in one read, each age
// band in the order a result's own read would rank them after its patient's
// band: youngest band first.
QList<db::Row> definitionsOf(db::Connection& c, const QList<db::Row>& results)
{
    QStringList codes;
    for (const db::Row& r : results)
        if (!codes.contains(r["Code"].toString()))
            codes << r["Code"].toString();
    // Without codes the IN lists below would have no members, so the read is skipped.
    if (codes.isEmpty())
        return {};
    db::Params keys;
    for (const QString& code : codes)
        keys << code;
    // The list of marks stands in the statement twice, once for Code and once for TestName, so the
    // keys are bound twice: three codes give six values.
    return db::rows(c,
                    QStringLiteral("SELECT Code, TestName, AgeFromDays, AgeToDays, PrintPriority, CheckTime, DoDelta, "
                                   "DeltaLimit FROM CoagTestDefinitions WHERE Code IN (%1) OR TestName IN (%1) "
                                   "ORDER BY AgeFromDays, AgeToDays")
                        .arg(db::marks(codes.size())),
                    keys + keys);
}

// A result's definition among those read: found by its code (or, on old rows,
// its test name), the band that holds the patient's age, else the youngest
// band of the test; none for a code the laboratory has not defined.
const db::Row* bandFor(const QList<db::Row>& bands, const QString& code, int ageDays)
{
    // The rows come ordered by AgeFromDays, so the first one that matches the code is kept as the
    // fallback. With bands 0 to 30 and 31 to 50000, an age of 12783 passes over the first and
    // returns the second; an age of 60000 fits neither and returns the first. A band with a NULL
    // limit can only be that fallback. The pointer returned points into `bands`, which must
    // outlive it.
    const db::Row* youngest = nullptr;
    for (const db::Row& d : bands) {
        // As the read matched the rows: without regard to case.
        const QString key = db::boundKey(code);
        // A NULL column is ruled out first, so that it cannot match a result whose code is empty.
        const auto is = [&key](const db::Field& f) { return !f.isNull() && db::boundKey(f.toString()) == key; };
        if (!is(d["Code"]) && !is(d["TestName"]))
            continue;
        const db::Field& from = d["AgeFromDays"];
        const db::Field& to = d["AgeToDays"];
        if (!from.isNull() && !to.isNull() && from.toLongLong() <= ageDays && to.toLongLong() >= ageDays)
            return &d;
        if (!youngest)
            youngest = &d;
    }
    return youngest;
}
} // namespace coagresults

// For the calls that change rows: a text that is no sample number raises an error while the
// parameters are still being built, so the statement is never run.
qint64 requireSample(const QString& text)
{
    const std::optional<qint64> n = sampleNumber(text);
    if (!n)
        fail(QStringLiteral("Type mismatch"));
    return *n;
}

// A date typed or loaded as text, or NULL for an empty one.
QVariant dateValue(const QString& text, bool toMinute)
{
    if (text.trimmed().isEmpty())
        return db::nullDateTime();
    if (!IsDate(text))
        fail(QStringLiteral("Type mismatch"));
    QDateTime dt = CDate(text);
    if (!toMinute)
        return dt.date();
    // Seconds are dropped, so 14:35:50 is stored as 14:35, the precision `Load` shows.
    dt.setTime(QTime(dt.time().hour(), dt.time().minute()));
    return dt;
}

} // namespace

// The list holds the shared pointer and not a copy: a change made through the returned record is
// seen in the list too.
CoagResultPtr CoagResults::Add(CoagResultPtr record)
{
    m_items.append(record);
    return record;
}

CoagResultPtr CoagResults::Item(int position) const
{
    CoagResultPtr found;
    trap(coagresults::kModule, QStringLiteral("Item"), [&] {
        if (position < 1 || position > m_items.size())
            fail(QStringLiteral("Subscript out of range"));
        found = m_items.at(position - 1);
    });
    return found;
}

void CoagResults::Remove(int position)
{
    trap(coagresults::kModule, QStringLiteral("Remove"), [&] {
        if (position < 1 || position > m_items.size())
            fail(QStringLiteral("Invalid procedure call or argument"));
        // The records behind the removed one move up by one position, so a loop that removes
        // several has to run from the last position to the first.
        m_items.removeAt(position - 1);
    });
}

// The list is handed over as the last step, so a load that fails midway returns nothing and not a
// partial list. A `return` inside the trapped body leaves only that body; a text that is no sample
// number therefore ends as no result, without an error being raised.
std::optional<CoagResults> CoagResults::Load(const QString& SampleID, int ValidFilter, int PrintedFilter,
                                             const QString& UnitsMatching, int site)
{
    Q_UNUSED(UnitsMatching)
    std::optional<CoagResults> out;
    trap(coagresults::kModule, QStringLiteral("Load"), [&] {
        const std::optional<qint64> sample = sampleNumber(SampleID);
        if (!sample)
            return;
        db::Connection& c = db::Cnxn(site);
        // Identical rows (an analyser that sent a result twice) show once.
        const auto rs = db::rows(c,
                                 QStringLiteral("SELECT DISTINCT * FROM CoagResults WHERE SampleID = ?%1 "
                                                "ORDER BY Code, Units NULLS FIRST, RunTime NULLS FIRST")
                                     .arg(coagresults::filterClause(ValidFilter, PrintedFilter)),
                                 {*sample});
        struct Loaded {
            CoagResultPtr rec;
            std::optional<qint64> priority;
        };
        QList<Loaded> loaded;
        // The patient's age picks the definitions' band (read only for a sample with results).
        const Patient pt = rs.isEmpty() ? Patient{} : patientOf(c, *sample);
        const QList<db::Row> bands = coagresults::definitionsOf(c, rs);
        for (const db::Row& r : rs) {
            const db::Row* d = coagresults::bandFor(bands, r["Code"].toString(), pt.ageDays);
            auto rec = std::make_shared<CoagResult>();
            rec->SampleID = r["SampleID"].toString();
            rec->Code = r["Code"].toString();
            rec->Result = r["Result"].toString();
            rec->Units = r["Units"].toString();
            rec->Analyser = r["Analyser"].toString();
            rec->Rundate = coagresults::dateText(r["RunDate"], "dd/mm/yyyy");
            rec->RunTime = coagresults::dateText(r["RunTime"], "dd/mm/yyyy hh:mm");
            rec->Printed = r["Printed"].toBool();
            rec->Valid = r["Valid"].toBool();
            if (!d) {
                // A code the laboratory has not defined (or no longer does) is
                // still a stored result: listed last, without a delta check.
                rec->Defined = false;
                // The same values a definition with empty DeltaLimit and CheckTime columns gets
                // below; DoDelta keeps its default of false.
                rec->DeltaLimit = 9999;
                rec->CheckTime = 1;
                loaded.append({rec, std::nullopt});
                continue;
            }
            rec->DoDelta = (*d)["DoDelta"].toBool();
            rec->DeltaLimit = (*d)["DeltaLimit"].isEmpty() ? 9999 : (*d)["DeltaLimit"].toDouble();
            rec->CheckTime = (*d)["CheckTime"].isEmpty() ? 1 : (*d)["CheckTime"].toInt();
            loaded.append({rec, (*d)["PrintPriority"].isEmpty()
                                    ? std::nullopt
                                    : std::optional<qint64>((*d)["PrintPriority"].toLongLong())});
        }
        // Print order; a test without a print priority comes last.
        std::stable_sort(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) {
            // Priorities 5, none and 2 come out as 2, 5, none. Two records without a priority
            // compare as equal, and the stable sort then leaves them, like records of equal
            // priority, in the order of the read: code, units, run time.
            if (a.priority.has_value() != b.priority.has_value())
                return a.priority.has_value();
            return a.priority.has_value() && *a.priority < *b.priority;
        });
        CoagResults list;
        for (const Loaded& l : loaded)
            list.Add(l.rec);
        if (list.Count() > 0)
            out = std::move(list);
    });
    return out;
}

// No definitions are read here, so Defined, DoDelta, DeltaLimit and CheckTime keep their defaults
// and say nothing about the test. RunTime serves only to order the rows and stays empty in the
// records, as does Analyser.
std::optional<CoagResults> CoagResults::LoadRepeats(const QString& SampleID, int ValidFilter, int PrintedFilter,
                                                    const QString& UnitsMatching)
{
    Q_UNUSED(UnitsMatching)
    std::optional<CoagResults> out;
    trap(coagresults::kModule, QStringLiteral("LoadRepeats"), [&] {
        const std::optional<qint64> sample = sampleNumber(SampleID);
        if (!sample)
            return;
        const auto rs = db::rows(0,
                                 QStringLiteral("SELECT SampleID, Code, Result, Units, RunDate, Printed, Valid "
                                                "FROM CoagRepeats WHERE SampleID = ?%1 "
                                                "ORDER BY Code, Units NULLS FIRST, RunTime NULLS FIRST, RunDate NULLS FIRST")
                                     .arg(coagresults::filterClause(ValidFilter, PrintedFilter)),
                                 {*sample});
        CoagResults list;
        for (const db::Row& r : rs) {
            auto rec = std::make_shared<CoagResult>();
            rec->SampleID = r["SampleID"].toString();
            rec->Code = r["Code"].toString();
            rec->Result = r["Result"].toString();
            rec->Units = r["Units"].toString();
            rec->Rundate = coagresults::dateText(r["RunDate"], "dd/mm/yyyy");
            rec->Printed = r["Printed"].toBool();
            rec->Valid = r["Valid"].toBool();
            list.Add(rec);
        }
        if (list.Count() > 0)
            out = std::move(list);
    });
    return out;
}

// Works in two passes over the list, widths first and writes second. Both skip null records and
// codes that are not numeric by the same condition, which has to stay the same in both, or a
// record could be written unchecked.
QString CoagResults::Save(const CoagResults& records)
{
    QString refusal;
    trap(coagresults::kModule, QStringLiteral("Save"), [&] {
        // A numeric result is stored in the form `Format` gives it. Both passes use this function,
        // so the length checked is the length written.
        auto storedResult = [](const CoagResult& rec) {
            return IsNumeric(rec.Result) ? Format(CDbl(rec.Result)) : rec.Result;
        };
        // A result cut to fit would be another number: nothing is stored then.
        for (const CoagResultPtr& rec : records) {
            if (!rec || !IsNumeric(rec->Code))
                continue;
            if (rec->Code.trimmed().size() > coagresults::CodeWidth)
                refusal = QStringLiteral("The test code \"%1\" is longer than %2 characters: nothing was stored.")
                              .arg(rec->Code.trimmed())
                              .arg(coagresults::CodeWidth);
            else if (storedResult(*rec).size() > coagresults::ResultWidth)
                refusal = QStringLiteral("The result \"%1\" of test %2 is longer than %3 characters: nothing was stored.")
                              .arg(rec->Result, rec->Code.trimmed())
                              .arg(coagresults::ResultWidth);
            // The first record that does not fit decides the message, and the body ends before the
            // first write.
            if (!refusal.isEmpty())
                return;
        }
        db::Connection& c = db::Cnxn(0);
        for (const CoagResultPtr& rec : records) {
            if (!rec || !IsNumeric(rec->Code))
                continue;
            const qint64 sample = CLng(Val(rec->SampleID));
            const QString code = rec->Code.trimmed();
            const QString result = storedResult(*rec);
            // Both dates are converted before the transaction opens, so a text that is no date
            // raises its error before this record has written anything.
            const QVariant runDate = dateValue(rec->Rundate, false);
            const QVariant runTime = dateValue(rec->RunTime, true);

            db::Transaction tx(c);
            // Decides the table: the first result of a code and unit goes to CoagResults, a
            // further one to CoagRepeats, and the same code in another unit is a first result
            // again. As records are stored one by one, two of the same code and unit in one list
            // give one row in each table. A stored NULL unit counts as an empty one.
            const bool exists = db::exists(
                c, QStringLiteral("SELECT 1 FROM CoagResults WHERE SampleID = ? AND Code = ? AND COALESCE(Units, '') = ?"),
                {sample, code, rec->Units});
            db::insert(c, exists ? QStringLiteral("CoagRepeats") : QStringLiteral("CoagResults"),
                       {{"SampleID", sample},
                        {"RunDate", runDate},
                        {"RunTime", runTime},
                        {"Code", code},
                        {"Result", result},
                        {"Printed", rec->Printed ? 1 : 0},
                        {"Valid", rec->Valid ? 1 : 0},
                        {"Units", rec->Units}});
            // The request is removed in the transaction that stores the result, for a repeat as
            // well, so neither change is kept without the other.
            db::exec(c, QStringLiteral("DELETE FROM CoagRequests WHERE SampleID = ? AND Code = ? AND COALESCE(Units, '') = ?"),
                     {sample, code, rec->Units});
            tx.commit();
        }
    });
    return refusal;
}

// Rows in CoagRepeats stay, and so do rows of the same code in another unit. Empty `Units` also
// matches rows whose unit is NULL.
void CoagResults::DELETE(const QString& SampleID, const QString& Code, const QString& Units)
{
    trap(coagresults::kModule, QStringLiteral("DELETE"), [&] {
        db::exec(0, QStringLiteral("DELETE FROM CoagResults WHERE SampleID = ? AND Code = ? AND COALESCE(Units, '') = ?"),
                 {requireSample(SampleID), Code, Units});
    });
}

// The rows are marked whether they are valid or not; CoagRepeats rows keep their own mark.
void CoagResults::LogAsPrinted(int site, const QString& SampleID)
{
    trap(coagresults::kModule, QStringLiteral("LogAsPrinted"), [&] {
        db::exec(site, QStringLiteral("UPDATE CoagResults SET Printed = 1 WHERE SampleID = ?"), {requireSample(SampleID)});
    });
}

} // namespace qv
