/*
 * Loads, shows and writes the coagulation results of one sample, along with its outstanding
 * requests, its warfarin text and its comment edits. Loading matches each result with a definition
 * for the patient's age to get range, flag and colour, and keeps the row's values as they were
 * read. Saving and deleting hand those values back as conditions of the write, so a row changed at
 * another workstation in between raises a refusal. SaveCoag, AddManualCoag and DeleteCoagRows
 * commit only after their last write.
 */
#include "results/CoagEntry.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include "results/EntryDepartments.h"
#include "results/ChemistryView.h"
#include "results/ChemistryStore.h"
#include "results/ResultSupport.h"
#include "results/basCoagulation.h"
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

namespace coagentry {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace coagentry

// Codes shown without a range or flag.
bool withoutRange(const QString& code)
{
    // Compared as whole texts after trimming, so "1" does not also catch "13".
    static const QStringList codes{QStringLiteral("1"),  QStringLiteral("13"), QStringLiteral("14"),
                                   QStringLiteral("27"), QStringLiteral("94"), QStringLiteral("95")};
    return codes.contains(code.trimmed().toUpper());
}

namespace coagentry {
// A null limit gives an empty text, not a zero: with no lower limit and an upper one of 12 the
// range reads " - 12".
QString limitText(const db::Field& f)
{
    return f.isNull() ? QString() : Format(f.toDouble()).trimmed();
}
} // namespace coagentry

// Rounds a numeric result to 0, 1 or 2 decimals: "12.34" with 1 gives "12.3". Text results, and
// any other number of decimals, come back as stored. The IsNumeric test must stay first, because
// CDbl takes numbers only.
QString byDecimals(const QString& result, int decimals)
{
    if (!IsNumeric(result))
        return result;
    switch (decimals) {
    case 0: return Format(CDbl(result), QStringLiteral("0"));
    case 1: return Format(CDbl(result), QStringLiteral("0.0"));
    case 2: return Format(CDbl(result), QStringLiteral("0.00"));
    default: return result;
    }
}

// Code "1" is shown with the unit "R" whatever unit its row holds.
QString shownUnits(const QString& code, const QString& units)
{
    if (code.trimmed() == QLatin1String("1"))
        return QStringLiteral("R");
    return UnitConv(units).toString();
}

} // namespace

int CoagAgeDays(const QString& dobText, const QDate& runDate)
{
    // The age in days, about 35 years, that holds when the birth date or the run date cannot be
    // used.
    int days = 12783;
    // A birth date counts only with at least ten characters, so "01/02/1985" is used and
    // "01/02/85" falls back to the default. The difference is taken without its sign. A child born
    // on the run date gets age 1, so the result is never 0.
    const QString dob = dobText.trimmed();
    if (dob.size() > 9 && IsDate(dob) && runDate.isValid())
        days = int(std::llabs(CDate(dob).date().daysTo(runDate)));
    return days == 0 ? 1 : days;
}

// The zero test is made on the rounded text, so a small result can turn into "Check" too: "0.04"
// gives "0.0" and thus "Check" with 1 decimal, but stays "0.04" with 2.
QString CoagShownResult(const QString& result, int decimals)
{
    const QString shown = byDecimals(result, decimals);
    if (shown == QLatin1String("0") || shown == QLatin1String("0.0") || shown == QLatin1String("0.00"))
        return QStringLiteral("Check");
    return shown;
}

CoagShown LoadCoagulationLines(const CoagPatient& p)
{
    // Sample 0 gives an empty answer. When the results cannot be loaded, there are no lines, but
    // the stored and repeats marks are already set.
    CoagShown out;
    const qint64 sample = p.delta.sample;
    if (sample == 0)
        return out;
    const int age = CoagAgeDays(p.dobText, p.runDate);
    out.stored = db::exists(0, QStringLiteral("SELECT 1 FROM CoagResults WHERE SampleID = ?"), {sample});
    out.repeats = db::exists(0, QStringLiteral("SELECT 1 FROM CoagRepeats WHERE SampleID = ?"), {sample});
    const QString sex = db::scalar(0, QStringLiteral("SELECT Sex FROM Demographics WHERE SampleID = ?"), {sample})
                            .toString()
                            .trimmed()
                            .toUpper();
    // The sex on the screen only decides whether ranges and flags are shown at all. Which limits
    // apply comes from the sex stored in Demographics, read above.
    const bool screenSex = !p.screenSex.trimmed().isEmpty();
    const bool dranwick = SiteIs(QStringLiteral("Dranwick"));
    const bool delta = !p.delta.name.trimmed().isEmpty() && p.delta.dob.isValid();
    const std::optional<CoagResults> results = CoagResults::Load(QString::number(sample), 0, 0);
    if (!results)
        return out;
    // The rows as read, for a save over them.
    const QList<db::Row> asRead = db::rows(
        0, QStringLiteral("SELECT Code, Units, Result, Valid FROM CoagResults WHERE SampleID = ?"), {sample});
    // The definitions of the patient's age band, the names and the decimals of
    // every test shown, each read once for all of them.
    QStringList codes;
    for (const CoagResultPtr& r : *results)
        codes << r->Code.trimmed();
    const CoagCodeFacts facts(codes);
    db::Params keys;
    for (const QString& code : codes)
        keys << code;
    // The codes are bound twice, once for each IN list, then the age twice for the two ends of the
    // band; the order of the parameters must follow the question marks. The sort order decides
    // which band the loop below meets first.
    const QList<db::Row> bands =
        db::rows(0,
                 QStringLiteral("SELECT Code, TestName, InUse, MaleLow, MaleHigh, FemaleLow, FemaleHigh, "
                                "PlausibleLow, PlausibleHigh FROM CoagTestDefinitions WHERE (Code IN (%1) OR TestName IN (%1)) "
                                "AND AgeFromDays <= ? AND AgeToDays >= ? ORDER BY AgeFromDays, AgeToDays")
                     .arg(db::marks(codes.size())),
                 keys + keys + db::Params{age, age});
    // The patient's earlier results of the tests compared, read together.
    EarlierResults earlier;
    if (delta) {
        QStringList compared;
        // Only tests marked for a delta check are looked up, so earlier.of() can only answer for
        // these.
        for (const CoagResultPtr& r : *results)
            if (r->DoDelta)
                compared << r->Code.trimmed();
        earlier = DoDeltaChecksCoag(compared, p.delta);
    }
    for (const CoagResultPtr& r : *results) {
        // Set again for each result, also for one left out further down, so the last result read
        // decides the text.
        out.runText = r->Rundate + QLatin1Char(' ') + (IsDate(r->RunTime) ? Format(CDate(r->RunTime), QStringLiteral("hh:mm")) : QString());
        const QString code = r->Code.trimmed();
        // Found among the bands as the read matched them, whatever the case.
        const QString key = db::boundKey(code);
        // A result without a definition for the patient's age is still shown,
        // by its code and without a range or flag: what the tab validates is
        // what it shows.
        // The flag takes the band's definition marked in use before any other.
        const db::Row* d = nullptr;
        // d is the first definition that matches by code or by test name; flagBy is the first
        // matching one with InUse 1. The search therefore goes on after d is found and stops only
        // at flagBy.
        const db::Row* flagBy = nullptr;
        for (const db::Row& b : bands)
            if ((!b["Code"].isNull() && db::boundKey(b["Code"].toString()) == key) ||
                (!b["TestName"].isNull() && db::boundKey(b["TestName"].toString()) == key)) {
                if (!d)
                    d = &b;
                if (!b["InUse"].isNull() && b["InUse"].toInt() == 1) {
                    flagBy = &b;
                    break;
                }
            }
        if (!flagBy)
            flagBy = d;
        // Only a definition that exists can hide a test; a result without one passes on and is
        // listed.
        if (d && !(*d)["InUse"].toBool() && !dranwick)
            continue;
        CoagLine l;
        l.record = *r;
        // Keeps the column values exactly as read, including nulls and blanks around the code,
        // since SaveCoag uses them as key and conditions. Units are compared as well, so that two
        // rows of one code are told apart.
        for (const db::Row& raw : asRead)
            if (raw["Code"].toString() == r->Code && raw["Units"].toString() == r->Units) {
                l.storedCode = raw["Code"].value();
                l.storedUnits = raw["Units"].value();
                l.storedResult = raw["Result"].value();
                l.storedValid = raw["Valid"].value();
                break;
            }
        l.name = facts.name(code);
        // Without a definition the stored text is shown trimmed, so a "0" stays "0" here and does
        // not become "Check".
        l.result = d ? CoagShownResult(r->Result, facts.printFormat(code)) : r->Result.trimmed();
        l.units = shownUnits(code, r->Units);
        // When the stored sex is neither M nor F, the range runs from the female low to the male
        // high: with 10 - 20 for men and 8 - 18 for women it reads "8 - 20".
        if (d && screenSex && !withoutRange(code)) {
            if (sex == QLatin1String("M"))
                l.range = coagentry::limitText((*d)["MaleLow"]) + QStringLiteral(" - ") + coagentry::limitText((*d)["MaleHigh"]);
            else if (sex == QLatin1String("F"))
                l.range = coagentry::limitText((*d)["FemaleLow"]) + QStringLiteral(" - ") + coagentry::limitText((*d)["FemaleHigh"]);
            else
                l.range = coagentry::limitText((*d)["FemaleLow"]) + QStringLiteral(" - ") + coagentry::limitText((*d)["MaleHigh"]);
            // flagBy is set whenever d is, so it can be dereferenced here. The flag is worked out
            // from the stored result, not from the rounded text shown.
            l.flag = CoagFlagAgainst(*flagBy, sex, r->Result, r->Result.contains(QLatin1Char('>')),
                                     r->Result.contains(QLatin1Char('<')));
        }
        l.valid = r->Valid;
        l.printed = r->Printed;
        l.analyser = r->Analyser;
        // Only the first letter of the flag counts for the colour; an empty flag gives none.
        const QString first = l.flag.left(1);
        l.colour = first == QLatin1String("X")   ? CoagColour::Implausible
                   : first == QLatin1String("H") ? CoagColour::High
                   : first == QLatin1String("L") ? CoagColour::Low
                                                 : CoagColour::None;
        // Comes after the flag's colour because "Check" takes precedence over it.
        if (l.result == QLatin1String("Check"))
            l.colour = CoagColour::Check;
        if (delta && r->DoDelta) {
            if (const std::optional<EarlierResult> e = earlier.of(code)) {
                // A result without a number ("Clotted", "<") has no change to report.
                const double before = Val(e->result);
                // A change is reported when the earlier sample is at most CheckTime days older and
                // the difference is greater than DeltaLimit, not equal to it: with a limit of 3,
                // going from 12 to 15 is silent and going to 15.5 is reported. An earlier result
                // that is zero, or has no number and so reads as zero, is not compared.
                const std::optional<double> now = leadingNumber(r->Result);
                if (now && e->sampleDate.date().daysTo(p.delta.sampleDate) <= r->CheckTime && before != 0
                    && std::abs(before - *now) > r->DeltaLimit)
                    out.deltaLines += DeltaLine(e->sampleDate.date(), e->sample, l.name, e->result);
            }
        }
        out.lines.append(l);
    }
    return out;
}

void SaveCoag(const CoagSave& s)
{
    if (s.sample == 0)
        return;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // The sample's rows are held and the comment locks checked before the first write.
    results::holdSampleRows(c, QStringLiteral("CoagResults"), s.sample);
    CheckCommentLocks(c, s.sample, s.commentEdits, s.commentLocks);
    for (const CoagSaveLine& l : s.lines) {
        // Without a stored code there is no key to find the row by.
        if (l.storedCode.toString().trimmed().isEmpty())
            continue;
        db::RowEdit e;
        e.table = QStringLiteral("CoagResults");
        // The key is the code as read, untrimmed; the units must still be those read.
        e.key = {{"SampleID", s.sample}, {"Code", l.storedCode}};
        e.unchanged = {{"Units", l.storedUnits}};
        // Withdrawing the validations writes nothing else: a result typed
        // meanwhile waits for the Save.
        const bool typed = s.mark != CoagMark::Withdraw && l.result.trimmed() != l.shownResult.trimmed();
        // Typed means different from the text shown, not from the stored value: a stored 12.34
        // shown as "12.3" and left alone is not written back rounded.
        if (typed)
            e.set(QStringLiteral("Result"), l.storedResult, l.result.trimmed());
        // Valid is written only where it really turns, so validating a row already validated
        // leaves that column alone.
        const bool valid = db::Field(l.storedValid).toBool();
        if (s.mark == CoagMark::Validate && !valid)
            e.set(QStringLiteral("Valid"), l.storedValid, 1);
        else if (s.mark == CoagMark::Withdraw && valid)
            e.set(QStringLiteral("Valid"), l.storedValid, 0);
        // A row with no typed result and no turned validation is skipped, so its user name and
        // HealthLink stay as they are.
        if (!e.changed())
            continue;
        // What is validated is the result that was listed; a result is
        // changed only on a row whose validation is as it was listed.
        if (!typed)
            e.unchanged.append({QStringLiteral("Result"), l.storedResult});
        // When this save does not turn Valid itself, the value read goes along as a condition: a
        // plain one for an opened line, a lock for the others.
        if (!e.change(QStringLiteral("Valid"))) {
            if (l.opened)
                e.unchanged.append({QStringLiteral("Valid"), l.storedValid});
            else
                e.lock.append({QStringLiteral("Valid"), l.storedValid});
        }
        // The stamps go only with a row that is being written. A plain save or a withdrawal sets
        // HealthLink back to 0; a validation leaves it alone.
        db::Values stamps{{"UserName", s.userCode}};
        if (s.mark != CoagMark::Validate)
            stamps.append({QStringLiteral("HealthLink"), 0});
        try {
            db::writeEdit(c, e, stamps);
        } catch (const db::ChangedElsewhere& x) {
            // A validation refused by one made at another workstation meanwhile says so.
            if (s.mark != CoagMark::Validate)
                throw;
            results::raiseValidationRefusal(c, x);
        }
    }
    const QString warfarin = s.warfarin.trimmed();
    // A blank text writes nothing, so clearing the box leaves the stored value in place.
    if (s.warfarinChanged && !warfarin.isEmpty()) {
        db::RowEdit w;
        w.table = QStringLiteral("HaemResults");
        w.key = {{"SampleID", s.sample}};
        // An empty optional means that no HaemResults row was read, which differs from a row whose
        // Warfarin is null; StoredWarfarinValue makes the same distinction.
        w.existed = s.warfarinRead.has_value();
        w.set(QStringLiteral("Warfarin"), s.warfarinRead.value_or(QVariant()), warfarin);
        db::writeEdit(c, w);
    }
    WriteComments(s.sample, s.commentEdits, s.userName);
    tx.commit();
}

CoagAdded AddManualCoag(const CoagManual& m)
{
    const QString code = CoagCodeFor(m.testName).trimmed();
    // With the option COAGBAD empty, no test counts as the bad-sample code.
    const bool bad = !COAGBAD().trimmed().isEmpty() && code.compare(COAGBAD().trimmed(), Qt::CaseInsensitive) == 0;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // Two workstations adding the test at once: the second finds the first's row.
    db::holdUntilCommit(c, QStringLiteral("quorvane results coag %1 %2").arg(m.sample).arg(code.toLower()));
    // This look-up must follow the hold above; made earlier, both workstations could find no row
    // and both insert one.
    if (db::exists(c, QStringLiteral("SELECT 1 FROM CoagResults WHERE SampleID = ? AND Code = ?"), {m.sample, code}))
        return CoagAdded::AlreadyStored;
    QDateTime now = m.now;
    // Drops the seconds: 10:42:37 is stored as 10:42:00.
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    // The row goes in unvalidated in either case; a bad-sample row is marked as printed at once,
    // and its validation follows below because it needs the row to exist.
    db::insert(c, QStringLiteral("CoagResults"),
               {{"RunDate", m.runDate.isValid() ? QVariant(m.runDate) : db::nullDateTime()},
                {"SampleID", m.sample},
                {"Code", code},
                {"Result", m.result.trimmed()},
                {"RunTime", now},
                {"Units", m.units},
                {"Valid", 0},
                {"Printed", bad ? 1 : 0},
                {"Analyser", QStringLiteral("Manual")}});
    // The bad-sample result is validated as typed, as every coagulation
    // validation of shown results is.
    if (bad)
        ValidateTestsAsShown(QStringLiteral("Coag"), m.sample, {{code, m.result.trimmed(), false}}, m.userCode);
    tx.commit();
    return bad ? CoagAdded::BadSample : CoagAdded::Stored;
}

void DeleteCoagTest(qint64 sample, const QString& code)
{
    // Goes by sample and code alone, whatever the row holds by now; DeleteCoagRows is the one that
    // compares with the values read.
    db::exec(0, QStringLiteral("DELETE FROM CoagResults WHERE SampleID = ? AND Code = ?"), {sample, code.trimmed()});
}

void DeleteCoagRows(qint64 sample, const QList<CoagReadRow>& rows)
{
    // One transaction for all rows: a refusal on any of them leaves the function before the
    // commit.
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    for (const CoagReadRow& r : rows) {
        const db::Values key{{"SampleID", sample}, {"Code", r.code}};
        try {
            db::deleteLoaded(c, QStringLiteral("CoagResults"), key,
                             {{"Units", r.units}, {"Result", r.result}, {"Valid", r.valid}});
        } catch (const db::ChangedElsewhere& e) {
            // Only a refusal reads the row again: validated since it was read
            // is said as the lock it is, not as a change.
            const QList<db::Row> now =
                db::rows(c, QStringLiteral("SELECT Valid FROM CoagResults WHERE SampleID = ? AND Code = ?"), {sample, r.code});
            // True only if the row was not validated when read and is now. A row that has vanished
            // gives an empty list and so false, and the first refusal is passed on unchanged.
            const bool lockTaken =
                !db::lockValueSet(r.valid)
                && std::any_of(now.begin(), now.end(), [](const db::Row& x) { return db::lockValueSet(x["Valid"].value()); });
            if (!lockTaken)
                throw;
            // Names Valid as the changed column and as the lock, and keeps the statement and line
            // of the first refusal.
            throw db::ChangedElsewhere(QStringLiteral("CoagResults"), key, {QStringLiteral("Valid")}, e.sql(), e.line(),
                                       {QStringLiteral("Valid")});
        }
    }
    tx.commit();
}

QList<CoagRequest> OutstandingCoag(qint64 sample)
{
    QList<CoagRequest> out;
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT Code FROM CoagRequests WHERE SampleID = ?"), {sample});
    QStringList codes;
    for (const db::Row& r : rows)
        codes << r["Code"].toString().trimmed();
    const CoagCodeFacts facts(codes);
    for (const QString& code : codes)
        out.append({facts.name(code), code});
    return out;
}

void RemoveCoagRequest(qint64 sample, const QString& code)
{
    db::exec(0, QStringLiteral("DELETE FROM CoagRequests WHERE SampleID = ? AND Code = ?"), {sample, code});
}

void RemoveAllCoagRequests(qint64 sample)
{
    db::exec(0, QStringLiteral("DELETE FROM CoagRequests WHERE SampleID = ?"), {sample});
}

PreviousCoag LoadPreviousCoag(const DeltaPatient& p)
{
    PreviousCoag out;
    // This caption stays when there is no earlier sample or its results cannot be loaded.
    out.caption = QStringLiteral("No Previous Coag Details");
    const std::optional<EarlierSample> prev = PreviousSample(TabCoagulation, p);
    if (!prev)
        return out;
    const std::optional<CoagResults> results = CoagResults::Load(QString::number(prev->sample), 0, 0);
    if (!results)
        return out;
    QStringList codes;
    for (const CoagResultPtr& r : *results)
        codes << r->Code.trimmed();
    const CoagCodeFacts facts(codes);
    // Uses byDecimals and not CoagShownResult, so an earlier zero is shown as a number and not as
    // "Check".
    for (const CoagResultPtr& r : *results)
        out.rows.append({facts.name(r->Code.trimmed()), byDecimals(r->Result, facts.printFormat(r->Code.trimmed())),
                         UnitConv(r->Units).toString()});
    out.caption = Format(prev->runDate, QStringLiteral("dd/mm/yy")) + QStringLiteral(" Result for ") + p.chart;
    return out;
}

std::optional<QVariant> StoredWarfarinValue(qint64 sample)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT Warfarin FROM HaemResults WHERE SampleID = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first()["Warfarin"].value();
}

// A missing row and a null value both give an empty text; a caller that must tell them apart needs
// StoredWarfarinValue.
QString StoredWarfarin(qint64 sample)
{
    return db::scalar(0, QStringLiteral("SELECT Warfarin FROM HaemResults WHERE SampleID = ?"), {sample}).toString().trimmed();
}

std::optional<CoagCommentExpansion> ExpandCoagComment(const QString& text, int caret,
                                                     const std::function<QString(const QString&)>& lookup)
{
    // The caret is brought into the text before it is used. In "ABCDE" with the caret at 4 the
    // codes tried are "BCD", "CD" and then "DE", which reaches past the caret.
    const int p = std::clamp(caret, 0, int(text.size()));
    if (text.trimmed().isEmpty() || p < 3)
        return std::nullopt;
    // The haematology comment's tries: the three, the two ending at the
    // caret, the two starting before it.
    if (const auto e = ExpandFirstCode(text, p, {{3, 3}, {2, 2}, {1, 2}}, lookup))
        return CoagCommentExpansion{e->text, e->caret};
    // No code found returns the text unchanged with the caret in place, whereas nullopt above
    // means there was too little text to try.
    return CoagCommentExpansion{text, p};
}

} // namespace qv
