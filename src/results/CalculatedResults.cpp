/*
 * Works out results from other results of the same sample, finds a neighbouring sample that
 * belongs with a glucose, and copies biochemistry rows to immunology or endocrinology. The Check
 * functions search the list the caller has loaded, store what they compute and append a matching
 * record to that list, so it need not be loaded again. The eGFR and the Gest. PCR go through
 * storeComputed, which also clears the request; the plain ratios go through BIEResults::Save.
 * FollowCreatinine works from the tables alone, on the caller's connection. It and the copies run
 * outside trap, so their database errors reach the caller.
 */
#include "results/CalculatedResults.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/DefIndex.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/basOptions.h"
#include "db/GuardedWrite.h"
#include "results/ChemistryStore.h"
#include "results/RangeFreeze.h"
#include "results/ResultSupport.h"
#include "results/basBiochemistry.h"
#include <cmath>

namespace qv {

using namespace results;

namespace {

namespace calculatedresults {
const QString kModule = QStringLiteral("frmEditAll");
// BioResults.Authorised of an eGFR the system worked out from the creatinine.
// Nothing else in the laboratory writes that column, and unlike the operator
// the mark survives the validation of the sample.
const int kAutomaticEgfr = 1;
// Goes into both the stored row and the record added to the list, so the two show the same units.
const QString kEgfrUnits = QStringLiteral("ml/min/1.73m2");
} // namespace calculatedresults

// The form in which codes are compared in memory: " egfr" and "EGFR" are the same code. The SQL
// statements get the code as it stands, not in this form.
QString norm(const QString& code)
{
    return code.trimmed().toUpper();
}

namespace calculatedresults {
bool sameCode(const QString& a, const QString& b)
{
    return norm(a) == norm(b);
}
} // namespace calculatedresults

// Sees only the rows that were loaded into the list; a row the list does not show is caught later,
// by storeComputed.
bool holds(const BIEResults& results, const QString& code)
{
    for (const BIEResultPtr& r : results)
        if (r && calculatedresults::sameCode(r->Code, code))
            return true;
    return false;
}

// The eGFR and the Gest. PCR are first computed only on request. storeComputed deletes the request
// row, so a later call stops here unless the code is requested again.
bool requested(db::Connection& c, qint64 sample, const QString& code)
{
    return db::exists(c, QStringLiteral("SELECT 1 FROM BioRequests WHERE SampleID = ? AND Code = ?"), {sample, code});
}

// The run date of a record: its own when it reads as a date, else the day of its run time.
QVariant runDateOf(const BIEResult& r)
{
    if (IsDate(r.Rundate))
        return CDate(r.Rundate).date();
    if (IsDate(r.RunTime))
        return CDate(r.RunTime).date();
    return db::nullDateTime();
}

// A run time that does not read as a date is stored as NULL, not as some default moment.
QVariant runTimeOf(const BIEResult& r)
{
    return IsDate(r.RunTime) ? QVariant(CDate(r.RunTime)) : db::nullDateTime();
}

// A computed result as it is stored.
struct ComputedRow {
    QString code, result, units, sampleType;
    QVariant runDate, runTime;
    // Written to the table as 1 or 0, while the list record from computedRecord holds -1 or 0.
    bool valid = false;
    QVariant op;                 // the eGFR's operator; NULL for the Gest. PCR
    bool automaticEgfr = false;  // carries the mark by which a creatinine change finds it
};

// The computed row takes the sample type and run times of the result it came from. The mark stays
// false here; CheckEGFR sets it afterwards.
ComputedRow computedFrom(const QString& code, const BIEResult& from, const QString& result, const QString& units,
                         bool valid, const QVariant& op)
{
    return {code, result, units, from.SampleType, runDateOf(from), runTimeOf(from), valid, op, false};
}

// The sample's one BioResults row of a computed code, updated when it exists
// (the table has no unique key: the code is held while it is looked for).
// A changed value goes out again, on paper and to the results service.
// A row stored validated (another workstation's, or one the tab did not show)
// is never written over by a computed value: it stays as validated, nothing
// is written, the request stays, and false is answered. Only the automatic
// eGFR following its own creatinine (`followsCreatinine`) is worked out again
// over its validation: the creatinine's change passed that result's lock.
bool storeComputed(db::Connection& c, qint64 sample, const ComputedRow& row, bool followsCreatinine = false)
{
    // Update, insert, request deletion and range freeze are committed together. FollowCreatinine
    // calls this with its own transaction already open on the same connection.
    db::Transaction tx(c);
    holdResultCode(c, Chemistry::Bio, sample, row.code);
    const QString mark = row.automaticEgfr ? QStringLiteral(", Authorised = ?") : QString();
    // The order must follow the placeholders of the UPDATE: eight column values, then the mark if
    // there is one, then sample and code. That makes 11 values for an automatic eGFR and 10 for
    // any other row.
    db::Params values{row.runDate, row.runTime, row.result, row.units, row.valid ? 1 : 0, row.op, QString(),
                      row.sampleType};
    if (row.automaticEgfr)
        values << calculatedresults::kAutomaticEgfr;
    values << sample << row.code;
    // The validation test is part of the UPDATE itself, so no validation can slip in between a
    // check and the write. COALESCE lets a row whose Valid is NULL count as unvalidated.
    const qint64 changed = db::exec(
        c,
        QStringLiteral("UPDATE BioResults SET RunDate = ?, RunTime = ?, Result = ?, Units = ?, Printed = 0, Valid = ?, "
                       "Operator = ?, Faxed = 0, HealthLink = 0, Analyser = ?, SampleType = ?%1 "
                       "WHERE SampleID = ? AND Code = ?%2")
            .arg(mark, followsCreatinine ? QString() : QStringLiteral(" AND COALESCE(Valid, 0) = 0")),
        values);
    // No row changed means either that there is none or that the one there is validated; the query
    // below tells the two apart. When following the creatinine the UPDATE has no validation
    // condition, so zero can only mean there is no row, and the insert follows at once.
    if (changed == 0) {
        if (!followsCreatinine
            && db::exists(c, QStringLiteral("SELECT 1 FROM BioResults WHERE SampleID = ? AND Code = ?"), {sample, row.code}))
            return false;
        db::Values insert{{"SampleID", sample},
                          {"RunDate", row.runDate},
                          {"RunTime", row.runTime},
                          {"Code", row.code},
                          {"Result", row.result},
                          {"Units", row.units},
                          {"Printed", 0},
                          {"Valid", row.valid ? 1 : 0},
                          {"Operator", row.op},
                          {"Faxed", 0},
                          {"Analyser", QString()},
                          {"SampleType", row.sampleType}};
        if (row.automaticEgfr)
            insert.append({QStringLiteral("Authorised"), calculatedresults::kAutomaticEgfr});
        db::insert(c, QStringLiteral("BioResults"), insert);
    }
    db::exec(c, QStringLiteral("DELETE FROM BioRequests WHERE SampleID = ? AND Code = ?"), {sample, row.code});
    // A row stored as validated gets its reference range frozen in the same transaction; an
    // unvalidated one is left without that step here.
    if (row.valid)
        FreezeShownRanges(Chemistry::Bio, {sample});
    tx.commit();
    return true;
}

// The list's counterpart of the row just stored, so it must be given the same values. An empty run
// date is filled with the day of the run time. A run date that is present but unreadable is kept
// as text here, whereas runDateOf passes over it. Limits and DefIndex keep their defaults.
BIEResultPtr computedRecord(qint64 sample, const QString& code, const BIEResult& from, const QString& result,
                            const QString& units, bool valid, const QString& longName)
{
    auto rec = std::make_shared<BIEResult>();
    rec->SampleID = QString::number(sample);
    rec->Code = code;
    rec->Rundate = from.Rundate.isEmpty() && IsDate(from.RunTime) ? Format(CDate(from.RunTime), QStringLiteral("dd/mm/yyyy"))
                                                                  : from.Rundate;
    rec->RunTime = from.RunTime;
    rec->Result = result;
    rec->Units = units;
    rec->Printed = 0;
    rec->Valid = valid ? -1 : 0;
    rec->SampleType = from.SampleType;
    rec->LongName = longName;
    return rec;
}

// A ratio of two results stored alone as a new result of the department, when
// the sample holds none of the ratio's code yet (a stored ratio of any value,
// "0.00" too, counts: computing it again would only add repeats).
struct RatioCodes {
    QString dept, numerator, denominator, ratio;
    QString shortName, sampleType, units;
    int printFormat = 0;
};

// Needs both inputs in the list and the ratio in neither the list nor the result table. A blank
// code for any of the three switches the ratio off.
void checkRatio(const QString& procedure, BIEResults* results, qint64 sample, const RatioCodes& k)
{
    trap(calculatedresults::kModule, procedure, [&] {
        if (!results || k.numerator.trimmed().isEmpty() || k.denominator.trimmed().isEmpty()
            || k.ratio.trimmed().isEmpty())
            return;
        BIEResultPtr numerator;
        double top = 0, bottom = 0;
        bool haveRatio = false;
        // The loop runs to the end, so when a code occurs more than once its last value counts.
        // The ratio's code may come at any position, which is why the decision waits until after
        // the loop.
        for (const BIEResultPtr& r : *results) {
            if (!r)
                continue;
            if (calculatedresults::sameCode(r->Code, k.numerator)) {
                numerator = r;
                top = Val(r->Result);
            } else if (calculatedresults::sameCode(r->Code, k.denominator)) {
                bottom = Val(r->Result);
            } else if (calculatedresults::sameCode(r->Code, k.ratio)) {
                haveRatio = true;
            }
        }
        // A denominator that was not found leaves bottom at 0, so the product covers a missing
        // denominator as well as a zero on either side, and the division below never meets 0.
        if (haveRatio || !numerator || top * bottom == 0)
            return;
        const Chemistry dept = chemistry(k.dept);
        // The list may have been loaded with a filter and not show a stored ratio. Without this
        // query Save would put the new one in the repeat table.
        if (db::exists(0, QStringLiteral("SELECT 1 FROM %1Results WHERE SampleID = ? AND Code = ?").arg(prefix(dept)),
                       {sample, k.ratio}))
            return;
        // The division is done in single precision and the text always has two decimals: 1.2 over
        // 4.8 gives "0.25", and 5.2 over 1.3 gives "4.00".
        const float ratio = static_cast<float>(top) / static_cast<float>(bottom);
        auto rec = std::make_shared<BIEResult>();
        rec->SampleID = QString::number(sample);
        rec->Code = k.ratio;
        rec->Rundate = numerator->Rundate;
        rec->RunTime = numerator->RunTime;
        rec->Result = Format(double(ratio), QStringLiteral("#0.00"));
        rec->Units = k.units;
        rec->ShortName = k.shortName;
        rec->SampleType = k.sampleType;
        rec->Printformat = k.printFormat;
        rec->Printed = 0;
        rec->Valid = 0;
        BIEResults one;
        one.Add(rec);
        // The record joins the list only once it is stored, so the screen never shows a ratio the
        // table does not hold.
        if (BIEResults::Save(k.dept, one))
            results->Add(rec);
    });
}

// The three departments use the same codes; only the department, and with it the tables read and
// written, differs. The empty strings are the short name, sample type and units, in the order of
// RatioCodes.
RatioCodes psaCodes(const QString& dept)
{
    return {dept, QStringLiteral("FPS"), QStringLiteral("PSA"), QStringLiteral("FPR"), QString(), QString(), QString(), 0};
}

// A number written as the old conversion to text did: no trailing zeros.
QString plainNumber(double v)
{
    // Fifteen significant digits in the 'g' form: 12.50 becomes "12.5" and 30 becomes "30".
    return QString::number(v, 'g', 15);
}

} // namespace

// Completed years: someone born on 10 March has one year less on 9 March than on 10 March. An
// invalid date, or a day before the birth, gives 0, which calculateEGFR treats as under one year.
int yearsOld(const QDate& dob, const QDate& at)
{
    if (!dob.isValid() || !at.isValid() || at < dob)
        return 0;
    int years = at.year() - dob.year();
    if (at.month() < dob.month() || (at.month() == dob.month() && at.day() < dob.day()))
        --years;
    return years;
}

// Two misses are told apart for the caller, no date of birth and under one year. Other unusable
// input is raised inside trap, before any text is set.
EgfrValue calculateEGFR(const QString& creatinine, const EgfrPatient& patient)
{
    EgfrValue out;
    trap(calculatedresults::kModule, QStringLiteral("calculateEGFR"), [&] {
        if (patient.dob.trimmed().isEmpty()) {
            out.miss = EgfrValue::Miss::NoDateOfBirth;
            return;
        }
        if (!IsDate(patient.dob))
            qv::fail(QStringLiteral("Type mismatch"));
        // The age is the one at the day of the sample, so working out an old sample again gives
        // the same value. Today's date stands in only when the sample has none.
        const QDate at = patient.sampleDate.isValid() ? patient.sampleDate : QDate::currentDate();
        const int age = yearsOld(CDate(patient.dob).date(), at);
        // Age 0 must not reach the formula: 0 raised to a negative power is infinite.
        if (age < 1) {
            out.miss = EgfrValue::Miss::UnderOneYear;
            return;
        }
        const double cr = CDbl(creatinine.trimmed());
        // Zero would make the power below infinite, and a negative base with a fractional exponent
        // gives no number at all.
        if (cr <= 0)
            qv::fail(QStringLiteral("Division by zero"));
        // A creatinine of 88.4 at age 50 gives 175 * 1 * 0.452 = 79.1, rounded to 79. For a sex
        // beginning with F it becomes 79 * 0.742 = 58.6, so 59. The value is rounded before the
        // factor and again after it; merging the two steps could change the last digit.
        qint64 value = CLng(175.0 * std::pow(cr / 88.4, -1.154) * std::pow(double(age), -0.203));
        if (patient.sex.trimmed().startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
            value = CLng(double(value) * 0.742);
        // The limit is tested on the rounded value: 60 is given as "60", 61 as ">60".
        out.text = value <= 60 ? QString::number(value) : QStringLiteral(">60");
        out.miss = EgfrValue::Miss::None;
    });
    return out;
}

// True only when a row was written; the list then holds the new record too. A missing request,
// creatinine or date of birth leaves list and tables as they were.
bool CheckEGFR(BIEResults* results, qint64 sample, const EgfrPatient& patient)
{
    bool stored = false;
    trap(calculatedresults::kModule, QStringLiteral("CheckEGFR"), [&] {
        if (!results)
            return;
        const QString code = GetOptionSetting(QStringLiteral("BioCodeForEGFR"), QStringLiteral("EGFR")).trimmed();
        const QString op = GetOptionSetting(QStringLiteral("BioUsernameForEGFR"), QString()).trimmed();
        // The tests in memory come first, so the request table is asked only when the list has no
        // eGFR yet.
        if (code.isEmpty() || holds(*results, code) || !requested(db::Cnxn(0), sample, code))
            return;
        BIEResultPtr creatinine;
        for (const BIEResultPtr& r : *results)
            if (r && (norm(r->Code) == QLatin1String("234") || norm(r->Code) == QLatin1String("741"))) {
                // The first creatinine in list order is taken. FollowCreatinine sorts its query by
                // print priority to arrive at the same one, so the two choices must change
                // together.
                creatinine = r;
                break;
            }
        if (!creatinine)
            return;
        const EgfrValue v = calculateEGFR(creatinine->Result, patient);
        // Nothing computed: the request stays until an eGFR can be stored.
        if (!v.ok())
            return;
        // The operator option also decides validation: with a name set the eGFR is stored as
        // validated under that name, with none it waits as unvalidated.
        ComputedRow row = computedFrom(code, *creatinine, v.text, calculatedresults::kEgfrUnits, !op.isEmpty(), op);
        row.automaticEgfr = true;
        // False means a validated eGFR is already stored that the list did not show; adding a
        // record would then show a value the table does not hold.
        if (!storeComputed(db::Cnxn(0), sample, row))
            return;
        stored = true;
        results->Add(computedRecord(sample, code, *creatinine, v.text, calculatedresults::kEgfrUnits, !op.isEmpty(),
                                    QStringLiteral("eGFR")));
    });
    return stored;
}

// The same two codes are also written out in CheckEGFR and in the query of FollowCreatinine; a
// change to them has to be made in all three places.
bool IsEgfrCreatinine(const QString& code)
{
    const QString c = norm(code);
    return c == QLatin1String("234") || c == QLatin1String("741");
}

// Brings the stored eGFR into line with the creatinine now in the table, so the creatinine's own
// change must already be written on this connection. It computes a requested eGFR, works out an
// automatic one again, or withdraws it and restores the request when no value can be had.
void FollowCreatinine(db::Connection& c, qint64 sample)
{
    const QString code = GetOptionSetting(QStringLiteral("BioCodeForEGFR"), QStringLiteral("EGFR")).trimmed();
    const QString op = GetOptionSetting(QStringLiteral("BioUsernameForEGFR"), QString()).trimmed();
    if (code.isEmpty() || sample <= 0)
        return;
    db::Transaction tx(c);
    // The code is held before the eGFR is read, so the decision below still fits the row when it
    // is written.
    holdResultCode(c, Chemistry::Bio, sample, code);
    const QList<db::Row> egfr = db::rows(
        c, QStringLiteral("SELECT Authorised, Operator, SampleType FROM BioResults WHERE SampleID = ? AND Code = ?"),
        {sample, code});
    if (egfr.isEmpty()) {
        if (!requested(c, sample, code))
            return;
    } else {
        // Rows stored before the mark know their origin by the option's operator alone.
        const db::Row& e = egfr.first();
        const bool automatic = e["Authorised"].toLongLong() == calculatedresults::kAutomaticEgfr
                               || (!op.isEmpty() && e["Operator"].trimmed().compare(op, Qt::CaseInsensitive) == 0);
        // An eGFR that did not come from this calculation is left alone, and so are several rows
        // of the code, where it is not clear which one follows the creatinine. Nothing has been
        // written up to this point.
        if (egfr.size() > 1 || !automatic)
            return;
    }
    // The creatinine the tab's load would take: the first in print order.
    const QList<db::Row> creatinine = db::rows(
        c,
        QStringLiteral("SELECT R.Result, R.RunDate, R.RunTime, R.SampleType FROM BioResults R "
                       "WHERE R.SampleID = ? AND R.Code IN (?, ?) "
                       "ORDER BY (SELECT MIN(D.PrintPriority) FROM BioTestDefinitions D WHERE D.Code = R.Code) "
                       "NULLS LAST, R.Code, R.RunTime NULLS FIRST LIMIT 1"),
        {sample, QStringLiteral("234"), QStringLiteral("741")});
    EgfrValue value;
    if (!creatinine.isEmpty()) {
        const QList<db::Row> who = db::rows(
            c, QStringLiteral("SELECT DoB, Sex, SampleDate FROM Demographics WHERE SampleID = ?"), {sample});
        EgfrPatient patient;
        // Without a demographics row the date of birth stays empty, and calculateEGFR then gives
        // no value.
        if (!who.isEmpty()) {
            const db::Row& w = who.first();
            if (!w["DoB"].isNull())
                patient.dob = Format(w["DoB"].toDateTime().date(), QStringLiteral("dd/mm/yyyy"));
            patient.sex = w["Sex"].trimmed();
            if (!w["SampleDate"].isNull())
                patient.sampleDate = w["SampleDate"].toDateTime().date();
        }
        value = calculateEGFR(creatinine.first()["Result"].toString(), patient);
    }
    if (value.ok()) {
        const db::Row& cr = creatinine.first();
        const QDateTime runTime = cr["RunTime"].isNull() ? QDateTime() : cr["RunTime"].toDateTime();
        ComputedRow row;
        row.code = code;
        row.result = value.text;
        row.units = calculatedresults::kEgfrUnits;
        row.sampleType = cr["SampleType"].toString();
        // The same choice as runDateOf, made on columns instead of text: the run date, else the
        // day of the run time, else NULL.
        row.runDate = !cr["RunDate"].isNull() ? QVariant(cr["RunDate"].toDateTime().date())
                      : runTime.isValid()     ? QVariant(runTime.date())
                                              : db::nullDateTime();
        row.runTime = runTime.isValid() ? QVariant(runTime) : db::nullDateTime();
        row.valid = !op.isEmpty();
        row.op = op;
        row.automaticEgfr = true;
        // The answer can be ignored: with followsCreatinine set, storeComputed never refuses
        // because of a validated row. It updates the row, or inserts one when only a request was
        // there.
        storeComputed(c, sample, row, true);
    } else if (!egfr.isEmpty()) {
        // No creatinine to work from: the eGFR is owed again, and the next
        // creatinine brings it back.
        db::exec(c, QStringLiteral("DELETE FROM BioResults WHERE SampleID = ? AND Code = ?"), {sample, code});
        // A request may still be standing, and this test avoids adding a second one. The sample
        // type comes from the eGFR row as read before it was deleted.
        if (!requested(c, sample, code))
            db::insert(c, QStringLiteral("BioRequests"),
                       {{"SampleID", sample},
                        {"Code", code},
                        {"SampleType", egfr.first()["SampleType"].toString()},
                        {"DateTime", Clock::now()},
                        {"Programmed", 0}});
    }
    tx.commit();
}

std::optional<QString> CalculateGPCR(const QString& divisor, const QString& dividend)
{
    std::optional<QString> out;
    trap(calculatedresults::kModule, QStringLiteral("CalculateGPCR"), [&] {
        // A protein or creatinine given as a word ("Haemolysed", "<5") gives
        // no ratio, never one of 0.
        const std::optional<double> top = leadingNumber(dividend);
        const std::optional<double> bottom = leadingNumber(divisor);
        if (!top || !bottom)
            return;
        if (*bottom == 0)
            qv::fail(QStringLiteral("Division by zero"));
        // An exact half goes to the even digit: 0.125 becomes "0.12" and 0.375 becomes "0.38".
        out = plainNumber(RoundHalfEven(*top * 1000.0 / *bottom, 2));
    });
    return out;
}

// Unlike the eGFR, this result is stored unvalidated, without operator or mark, and
// FollowCreatinine does not touch it when one of its inputs changes later.
bool CheckGPCR(BIEResults* results, qint64 sample)
{
    bool stored = false;
    trap(calculatedresults::kModule, QStringLiteral("CheckGPCR"), [&] {
        if (!results)
            return;
        const QString code = GetOptionSetting(QStringLiteral("BioCodeForGPCR"), QStringLiteral("972")).trimmed();
        if (code.isEmpty() || holds(*results, code))
            return;
        BIEResultPtr dividend, divisor;
        // There is no break, so with several rows of a code the last one in the list is used,
        // where CheckEGFR takes the first.
        for (const BIEResultPtr& r : *results) {
            if (!r)
                continue;
            if (norm(r->Code) == QLatin1String("123"))
                dividend = r;
            else if (norm(r->Code) == QLatin1String("691"))
                divisor = r;
        }
        if (!dividend || !divisor || !requested(db::Cnxn(0), sample, code))
            return;
        // A divisor of 0 gives no ratio: nothing is stored and the request stays.
        const std::optional<QString> ratio = CalculateGPCR(divisor->Result, dividend->Result);
        if (!ratio)
            return;
        // Sample type and run times are those of the dividend. A refusal, because a validated row
        // exists, leaves both the list and the request untouched.
        if (!storeComputed(db::Cnxn(0), sample,
                           computedFrom(code, *dividend, *ratio, QStringLiteral("mg/mmol"), false, db::nullText())))
            return;
        stored = true;
        results->Add(computedRecord(sample, code, *dividend, *ratio, QStringLiteral("mg/mmol"), false,
                                    QStringLiteral("Gest. PCR")));
    });
    return stored;
}

void CheckCalcPSA(BIEResults* results, qint64 sample)
{
    checkRatio(QStringLiteral("CheckCalcPSA"), results, sample,
               psaCodes(QStringLiteral("Bio")));
}

void CheckCalcIPSA(BIEResults* results, qint64 sample)
{
    checkRatio(QStringLiteral("CheckCalcIPSA"), results, sample,
               psaCodes(QStringLiteral("Imm")));
}

void CheckCalcEPSA(BIEResults* results, qint64 sample)
{
    checkRatio(QStringLiteral("CheckCalcEPSA"), results, sample,
               psaCodes(QStringLiteral("End")));
}

// The three codes come from options, and a blank one turns the check off in checkRatio. The print
// format of 1 does not shorten the stored text, which has two decimals like every ratio made
// there.
void CheckCholHDL(BIEResults* results, qint64 sample)
{
    checkRatio(QStringLiteral("CheckCholHDL"), results, sample,
               {QStringLiteral("Bio"), BIOCODEFORCHOL(), BIOCODEFORHDL(), BIOCODEFORCHOLHDLRATIO(),
                QStringLiteral("C/H R"), QStringLiteral("S"), QStringLiteral("Ratio"), 1});
}

// Only the sample numbers just below and just above are considered, and only under the same
// patient name. For sample 1001 holding a glucose alone, 1000 and 1002 are tried, and a match on
// 1000 gives the caption "Associated Results 1000". With no match the link is returned as
// constructed.
AssociatedSample CheckAssGlucose(const BIEResults* results, qint64 sample, const QString& patientName)
{
    AssociatedSample link;
    trap(calculatedresults::kModule, QStringLiteral("CheckAssGlucose"), [&] {
        const QString glucose = BIOCODEFORGLUCOSE().trimmed();
        if (!results || results->Count() == 0 || glucose.isEmpty() || patientName.trimmed().isEmpty())
            return;
        // A glucose alone points to the neighbour with the other results; any
        // other sample points to the neighbour with the glucose.
        const bool glucoseAlone = results->Count() == 1 && results->Item(1) && calculatedresults::sameCode(results->Item(1)->Code, glucose);
        // With "<>" the neighbour needs at least one result other than glucose and may have a
        // glucose as well; with "=" it must have the glucose. When both neighbours qualify, the
        // ordering picks the lower number.
        const QString sql = QStringLiteral(
                                "SELECT d.SampleID FROM Demographics d WHERE d.SampleID IN (?, ?) AND d.PatName = ? "
                                "AND EXISTS (SELECT 1 FROM BioResults b WHERE b.SampleID = d.SampleID AND b.Code %1 ?) "
                                "ORDER BY d.SampleID LIMIT 1")
                                .arg(glucoseAlone ? QStringLiteral("<>") : QStringLiteral("="));
        const db::Field found = db::scalar(0, sql, {sample - 1, sample + 1, patientName, glucose});
        if (found.isNull() || found.toString().isEmpty())
            return;
        link.sample = found.toLongLong();
        link.caption = (glucoseAlone ? QStringLiteral("Associated Results ") : QStringLiteral("Associated Glucose "))
                       + QString::number(link.sample);
    });
    return link;
}

namespace {

// The sample's biochemistry row the screen listed: of the rows of its code,
// one holding the value listed with the validation listed; nothing when
// another workstation changed, withdrew or deleted it meanwhile.
std::optional<db::Row> rowAsListed(const QList<db::Row>& stored, const ShownResult& listed)
{
    // Value and validation must both match: a result validated since the screen was filled no
    // longer counts as the one listed, even with the same value.
    for (const db::Row& r : stored)
        if (r["Result"].trimmed() == listed.result.trimmed() && db::lockValueSet(r["Valid"].value()) == listed.valid)
            return r;
    return std::nullopt;
}

// Works in two passes: every listed row is first found again and locked, and only when all are
// unchanged is anything inserted.
void copyBio(Chemistry target, qint64 sample, const QList<ShownResult>& shown)
{
    db::Connection& c = db::Cnxn(0);
    const QString pre = prefix(target);
    // One copy, all or nothing: a second Copy after a failure would put the
    // rows already copied on the report again.
    db::Transaction tx(c);
    QList<db::Row> listed;
    QStringList changed;
    for (const ShownResult& s : shown) {
        // The lock clause keeps the row from being changed between this comparison and the commit.
        const QList<db::Row> stored = db::rows(
            c, QStringLiteral("SELECT * FROM BioResults WHERE SampleID = ? AND Code = ?") + c.dialect().rowLock(),
            {sample, s.code});
        if (const std::optional<db::Row> b = rowAsListed(stored, s))
            listed.append(*b);
        else if (!changed.contains(s.code))
            changed.append(s.code);
    }
    // Raised after the whole list has been checked, so the error names every changed code, each
    // once, and not just the first one met.
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("BioResults"), {{QStringLiteral("SampleID"), sample}}, changed, QString(),
                                   __LINE__);
    for (const db::Row& b : listed) {
        const QString code = b["Code"].trimmed();
        // Held before the result table is searched, so two copies at once cannot both find it
        // empty and both store a first result.
        holdResultCode(c, target, sample, code);
        // The copy keeps its validation and operator but starts as unprinted. Its run date is the
        // day of the run time; the source row's own RunDate is not read.
        db::Values values{{"SampleID", sample},
                          {"Code", code},
                          {"Result", b["Result"].toString()},
                          {"Valid", b["Valid"].toBool() ? 1 : 0},
                          {"Printed", 0},
                          {"RunTime", b["RunTime"].isNull() ? db::nullDateTime() : QVariant(b["RunTime"].toDateTime())},
                          {"RunDate", b["RunTime"].isNull() ? db::nullDateTime()
                                                            : QVariant(b["RunTime"].toDateTime().date())},
                          {"Operator", b["Operator"].toString()},
                          {"Units", b["Units"].toString()},
                          {"SampleType", b["SampleType"].toString()}};
        if (target == Chemistry::End) {
            // The frozen range of the biochemistry row travels with it.
            qint64 index = 0;
            // 0 means no frozen range yet, and it stays so when the biochemistry row has none or
            // its range row is not found.
            const qint64 bioIndex = b["DefIndex"].toLongLong();
            if (bioIndex > 0) {
                const QList<db::Row> range =
                    db::rows(c, QStringLiteral("SELECT * FROM BioDefIndex WHERE DefIndex = ?"), {bioIndex});
                if (!range.isEmpty()) {
                    const db::Row& r = range.first();
                    FrozenRanges limits;
                    limits.NormalLow = r["NormalLow"].toDouble();
                    limits.NormalHigh = r["NormalHigh"].toDouble();
                    limits.FlagLow = r["FlagLow"].toDouble();
                    limits.FlagHigh = r["FlagHigh"].toDouble();
                    limits.PlausibleLow = r["PlausibleLow"].toDouble();
                    limits.PlausibleHigh = r["PlausibleHigh"].toDouble();
                    // Each department numbers its ranges in its own table, so the biochemistry
                    // number would point at an unrelated range here. The limits themselves are
                    // looked up, or added, among the endocrinology ranges.
                    index = FindOrAddDefIndex(QStringLiteral("End"), limits, c);
                }
            }
            values.append({QStringLiteral("DefIndex"), QVariant(index)});
        }
        // Asked afresh for every row, so it sees the inserts made earlier in this copy: of two
        // listed rows of one code, the first can become the result and the second then goes to the
        // repeats.
        const bool exists = db::exists(
            c, QStringLiteral("SELECT 1 FROM %1Results WHERE SampleID = ? AND Code = ?").arg(pre), {sample, code});
        db::insert(c, pre + (exists ? QStringLiteral("Repeats") : QStringLiteral("Results")), values);
    }
    tx.commit();
}

} // namespace

// Either every listed row is copied or none is; a row changed elsewhere is raised to the caller as
// ChangedElsewhere.
void CopyBioToImm(qint64 sample, const QList<ShownResult>& shown)
{
    copyBio(Chemistry::Imm, sample, shown);
}

// As for immunology, except that the frozen range of each row is carried over as well.
void CopyBioToEnd(qint64 sample, const QList<ShownResult>& shown)
{
    copyBio(Chemistry::End, sample, shown);
}

} // namespace qv
