/*
 * Stores, validates, withdraws, marks and deletes the results of the biochemistry, endocrinology,
 * immunology and blood gas tabs, and reads the lists and definitions those tabs need. Table names
 * are built from the tab's prefix or taken from fixed lists, so one routine serves several
 * departments. Where the caller passes what the screen showed, the stored rows are compared with
 * it inside the transaction that changes them, and a difference raises db::ChangedElsewhere before
 * the commit. Whenever a biochemistry creatinine is typed or deleted here, FollowCreatinine runs
 * in the same transaction so that the automatic eGFR agrees with it.
 */
#include "results/ChemistryStore.h"
#include <optional>
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Observations.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/BIEResults.h"
#include "results/CalculatedResults.h"
#include "results/RangeFreeze.h"
#include "results/ResultSupport.h"
#include "results/basBiochemistry.h"
#include "results/basBloodGas.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include <QSet>

namespace qv {

namespace {

namespace chemistrystore {
const QString kModule = QStringLiteral("ChemistryStore");
} // namespace chemistrystore

// Declared ahead because storeTyped uses both before their definitions.
QString resultsTable(ChemTab t);
QString requestsTable(ChemTab t);

namespace chemistrystore {
// The unvalidated, unprinted rows of results typed in, in one statement, and
// the requests they satisfy (blood gas: the sample's ForBGA mark instead).
void storeTyped(db::Connection& c, ChemTab tab, qint64 sample, const QList<TypedResult>& typed)
{
    if (typed.isEmpty())
        return;
    QList<db::Params> rows;
    // The sample number comes first so that the same list can serve the delete of the requests
    // below.
    db::Params codes{sample};
    for (const TypedResult& r : typed) {
        // The whole batch goes into one table and clears the requests of one sample, so a result
        // meant for another tab or sample stops the save.
        if (r.tab != tab || r.sample != sample)
            fail(QStringLiteral("A result typed for another tab or sample"));
        const QDateTime now = r.now.isValid() ? r.now : QDateTime::currentDateTime();
        // The run time is cut to the minute: 10:42:37 is stored as 10:42:00. The two zeros at the
        // end are Valid and Printed.
        rows.append({r.runDate, r.sample, r.code, r.value, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())),
                     r.units, r.sampleType, 0, 0});
        codes.append(r.code);
    }
    // The columns must stay in the order in which the values were appended above.
    db::insertRows(c, resultsTable(tab),
                   {QStringLiteral("RunDate"), QStringLiteral("SampleID"), QStringLiteral("Code"), QStringLiteral("Result"),
                    QStringLiteral("RunTime"), QStringLiteral("Units"), QStringLiteral("SampleType"), QStringLiteral("Valid"),
                    QStringLiteral("Printed")},
                   rows);
    // One mark fewer than the values in the list, because the first value is the sample number: a
    // sample and three codes make four values and three marks.
    if (tab == ChemTab::Bga)
        db::exec(c, QStringLiteral("UPDATE Demographics SET ForBGA = 1 WHERE SampleID = ?"), {sample});
    else
        db::exec(c, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Code IN (%2)")
                        .arg(requestsTable(tab), db::marks(codes.size() - 1)),
                 codes);
    // Comes after the insert because the eGFR is worked out from the creatinine now stored, and
    // runs once however many results were typed.
    if (tab == ChemTab::Bio
        && std::any_of(typed.begin(), typed.end(), [](const TypedResult& r) { return IsEgfrCreatinine(r.code); }))
        FollowCreatinine(c, sample);
}
} // namespace chemistrystore

QString resultsTable(ChemTab t)
{
    return ChemPrefix(t) + QStringLiteral("Results");
}

QString definitionsTable(ChemTab t)
{
    return ChemPrefix(t) + QStringLiteral("TestDefinitions");
}

QString requestsTable(ChemTab t)
{
    return ChemPrefix(t) + QStringLiteral("Requests");
}

// Biochemistry's table carries no prefix, so the names are listed here instead of being built like
// the others. Blood gas has no such table and raises, which also holds for the functions that load
// a condition through this one.
QString masksTable(ChemTab t)
{
    switch (t) {
    case ChemTab::Bio: return QStringLiteral("Masks");
    case ChemTab::End: return QStringLiteral("EndMasks");
    case ChemTab::Imm: return QStringLiteral("ImmMasks");
    case ChemTab::Bga: break;
    }
    fail(QStringLiteral("The blood gas tab has no specimen condition"));
}

// This order is shared by the index into SpecimenCondition, the captions and the column lists of
// the statements: 0 is h, "Haemolysed", and 5 is J, "Icteric". Changing it in one place only would
// store a box under another box's column.
const char* const kConditionColumns[6] = {"h", "s", "l", "o", "g", "J"};

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    // A count of 0 gives an empty text, and IN () is not valid SQL, so callers return or skip the
    // statement when their list is empty.
    QStringList q;
    for (qsizetype i = 0; i < n; ++i)
        q.append(QStringLiteral("?"));
    return q.join(QStringLiteral(", "));
}

// The sample's Demographics row: the columns a tab's save writes, the row added when missing.
void writeSampleRow(db::Connection& c, qint64 sample, bool fasting, bool routine, const QDate& runDate,
                    const QDateTime& sampleDate, bool keepRunDate, bool bloodGas)
{
    if (db::exists(c, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {sample})) {
        // With keepRunDate a run date already stored stays and only an empty one is filled. Both
        // forms hold exactly one mark in the same position, so the values are the same either way.
        db::exec(c,
                 QStringLiteral("UPDATE Demographics SET Fasting = ?, Faxed = 0, RooH = ?, SampleDate = ?, RunDate = %1 "
                                "WHERE SampleID = ?")
                     .arg(keepRunDate ? QStringLiteral("COALESCE(RunDate, ?)") : QStringLiteral("?")),
                 {fasting, routine, sampleDate, runDate, sample});
        return;
    }
    db::Values v{{"SampleID", sample},   {"Fasting", fasting},        {"Faxed", 0},
                 {"RooH", routine},      {"RunDate", runDate},        {"SampleDate", sampleDate}};
    // Matters only when the row is added; an existing row keeps its ForESR.
    if (bloodGas)
        v.append({"ForESR", 0});
    db::insert(c, QStringLiteral("Demographics"), v);
}

// The guarded form: only the columns the user changed, each over the value
// the tab read; Faxed and the run date go with a change only. A row the tab
// read absent is added while still absent (as the plain form adds it); one
// stored meanwhile takes the changes only while those columns are still empty.
bool writeSampleEdit(db::Connection& c, const db::RowEdit& e, qint64 sample, bool fasting, bool routine,
                     const QDate& runDate, const QDateTime& sampleDate, bool keepRunDate, bool bloodGas)
{
    // What the tab read and what is stored now are two different questions. The plain insert is
    // right only when the row was missing then and is missing still.
    if (!e.existed && !db::exists(c, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {sample})) {
        writeSampleRow(c, sample, fasting, routine, runDate, sampleDate, keepRunDate, bloodGas);
        return true;
    }
    db::RowEdit edit = e;
    // The row exists by now even if the tab read none, so the edit has to go out as a change of an
    // existing row, guarded by the values the tab loaded.
    edit.existed = true;
    db::Values stamps{{QStringLiteral("Faxed"), 0}};
    if (!keepRunDate)
        stamps.append({QStringLiteral("RunDate"), runDate});
    // When no change is written the run date below is left alone too, and the false travels up as
    // the result of the save.
    if (!db::writeEdit(c, edit, stamps))
        return false;
    // Filled only while empty. As one of the stamps above it would replace a run date already
    // stored.
    if (keepRunDate)
        db::exec(c, QStringLiteral("UPDATE Demographics SET RunDate = ? WHERE SampleID = ? AND RunDate IS NULL"),
                 {runDate, sample});
    return true;
}

// The specimen-condition row from the boxes the user changed (see ChemistrySave).
void writeConditionEdit(db::Connection& c, ChemTab tab, qint64 sample, const db::RowEdit& e,
                        const SpecimenCondition& now, const QDate& runDate)
{
    if (!e.changed())
        return;
    const QString masks = masksTable(tab);
    const bool bio = tab == ChemTab::Bio;
    // With no box ticked the row is removed rather than kept with six cleared boxes. If the tab
    // read no row there is nothing to remove.
    if (std::none_of(now.begin(), now.end(), [](bool b) { return b; })) {
        if (!e.existed)
            return;
        // The delete is given the whole row as loaded, the unchanged boxes as well as the earlier
        // values of the changed ones, because it would take away boxes the user never touched. The
        // update further down guards only the changed boxes.
        db::Values loaded = e.unchanged;
        for (const db::ColumnChange& ch : e.changes)
            loaded.append({ch.column, ch.loaded});
        db::deleteLoaded(c, masks, e.key, loaded);
        return;
    }
    // A box ticked or cleared elsewhere meanwhile stays: only the boxes changed here are guarded.
    db::RowEdit boxes = e;
    boxes.unchanged.clear();
    if (!e.existed) {
        db::writeEdit(c, boxes, {}, {{QStringLiteral("Rundate"), runDate}});
        return;
    }
    // Biochemistry keeps a run date already stored and fills an empty one in the statement below;
    // the other tabs take the new run date with each change. SaveChemistryTab keeps the same rule
    // in its unguarded form.
    db::writeEdit(c, boxes, bio ? db::Values{} : db::Values{{QStringLiteral("Rundate"), runDate}});
    if (bio)
        db::exec(c, QStringLiteral("UPDATE %1 SET Rundate = ? WHERE SampleID = ? AND Rundate IS NULL").arg(masks),
                 {runDate, sample});
}

namespace chemistrystore {
const QString kValid = QStringLiteral("Valid");

// The codes of the rows shown, each once as the statements compare them
// (case folded), in order.
QStringList codesOf(const QList<ShownResult>& shown)
{
    QStringList list;
    QSet<QString> keys;
    for (const ShownResult& r : shown)
        if (!r.code.trimmed().isEmpty() && !keys.contains(db::boundKey(r.code))) {
            keys.insert(db::boundKey(r.code));
            list.append(r.code.trimmed());
        }
    return list;
}

} // namespace chemistrystore

QDateTime sampleMoment(const QDate& date, const QTime& time)
{
    // Seconds are dropped, so 09:15:48 becomes 09:15, and a missing time counts as midnight.
    return QDateTime(date, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0));
}

} // namespace

// An index outside 0 to 5 gives an empty text instead of reading past the array.
QString SpecimenConditionCaption(int index)
{
    static const char* const captions[6] = {"Haemolysed", "Slightly Haemolysed", "Lipaemic",
                                            "Old Sample", "Grossly Haemolysed", "Icteric"};
    return index >= 0 && index < 6 ? QString::fromLatin1(captions[index]) : QString();
}

// No value means that the sample has no row, which callers can tell from a row with all six boxes
// cleared.
std::optional<SpecimenCondition> LoadSpecimenCondition(ChemTab tab, qint64 sample)
{
    const auto rs = db::rows(0, QStringLiteral("SELECT h, s, l, o, g, J FROM %1 WHERE SampleID = ?").arg(masksTable(tab)),
                             {sample});
    if (rs.isEmpty())
        return std::nullopt;
    SpecimenCondition m{};
    // The columns are read by position, so the SELECT list has to follow the order of
    // kConditionColumns.
    for (int i = 0; i < 6; ++i)
        m[size_t(i)] = rs.first()[i].toBool();
    return m;
}

// Returns the row as stored, without turning the boxes into true or false. SampleID is the first
// column here, so h stands at position 1 and not at 0.
std::optional<db::Row> LoadSpecimenConditionRow(ChemTab tab, qint64 sample)
{
    const auto rs = db::rows(0, QStringLiteral("SELECT SampleID, h, s, l, o, g, J FROM %1 WHERE SampleID = ?")
                                    .arg(masksTable(tab)),
                             {sample});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

QStringList SpecimenConditionColumns()
{
    QStringList out;
    for (const char* col : kConditionColumns)
        out.append(QString::fromLatin1(col));
    return out;
}

QString SpecimenConditionTable(ChemTab tab)
{
    return masksTable(tab);
}

// A sample without a Demographics row comes back with its number alone and is not marked as
// existing. The other fields keep the values as read, without conversion.
ChemistrySampleRow LoadChemistrySampleRow(qint64 sample)
{
    ChemistrySampleRow r;
    r.sample = sample;
    const auto rs = db::rows(
        0, QStringLiteral("SELECT Fasting, SampleDate, RooH, Category, ForBGA, Valid FROM Demographics WHERE SampleID = ?"),
        {sample});
    if (rs.isEmpty())
        return r;
    r.existed = true;
    r.fasting = rs.first()["Fasting"].value();
    r.sampleDate = rs.first()["SampleDate"].value();
    r.rooH = rs.first()["RooH"].value();
    r.category = rs.first()["Category"].value();
    r.forBga = rs.first()["ForBGA"].value();
    r.valid = rs.first()["Valid"].value();
    return r;
}

// The order of the steps matters: locks are checked first, typed results are stored, the shown
// ranges are frozen, and only then are results validated or withdrawn, so a result typed with the
// save can be validated by it. Everything shares one transaction. The return value tells whether
// the Demographics row was written, so false does not mean that the results were not stored; for
// sample 0 nothing is done at all.
bool SaveChemistryTab(const ChemistrySave& s, const QString& userCode)
{
    if (s.sample == 0)
        return false;
    if (s.tab == ChemTab::Bga)
        fail(QStringLiteral("The blood gas tab is saved by SaveBloodGas"));
    db::Connection& c = db::Cnxn(0);
    const QString results = resultsTable(s.tab);
    const bool bio = s.tab == ChemTab::Bio;

    db::Transaction tx(c);
    // lockedAsRead is optional: without a value no lock is checked, and with one its content is
    // the state the tab read. Validating and withdrawing change that state themselves, so they
    // pass by this check.
    if (s.lockedAsRead && !s.validate && !s.withdraw) {
        // The tab's boxes close while its results are valid (biochemistry:
        // any one; immunology: every one): nothing of this save goes onto a
        // validated report, whether it was so when read or became so at
        // another workstation since.
        const db::Values key{{QStringLiteral("SampleID"), s.sample}};
        if (*s.lockedAsRead || results::sampleResultsValid(c, results, s.sample, s.tab == ChemTab::Imm))
            throw db::ChangedElsewhere(results, key, {chemistrystore::kValid}, QString(), __LINE__, {chemistrystore::kValid});
    }
    // The other tabs' comments saved with this one are checked as their own saves check them.
    CheckCommentLocks(c, s.sample, s.commentEdits, s.commentLocks);
    // Stored ahead of the hold and the validation below, so that both reach the new rows as well.
    chemistrystore::storeTyped(c, s.tab, s.sample, s.typed);
    // Holding the rows keeps them as they are between the comparison with the screen and the
    // update.
    if (s.validate || s.withdraw)
        results::holdSampleRows(c, results, s.sample);
    // The ranges the results were shown with are kept from the save on.
    results::FreezeShownRanges(results::chemistry(ChemPrefix(s.tab)), {s.sample}, 0, s.category);
    // With the shown rows given, only their codes are validated, and only where they are not valid
    // yet. Without them the next branch validates every row of the sample and puts this user on
    // rows that were already valid.
    if (s.validate && s.shown) {
        // The results typed with the save are on the screen too, as typed.
        QList<ShownResult> shown = *s.shown;
        // Listed as not valid, which is how storeTyped wrote them. The list also decides which
        // codes are validated, so a typed code left out here would stay unvalidated.
        for (const TypedResult& t : s.typed)
            shown.append({t.code, t.value.trimmed(), false});
        CheckResultsAsShown(c, results, s.sample, shown);
        // A result already valid keeps who validated it.
        const QStringList list = chemistrystore::codesOf(shown);
        if (!list.isEmpty()) {
            db::Params p{userCode, s.sample};
            for (const QString& code : list)
                p.append(code);
            // COALESCE makes a null Valid count as not valid; a bare Valid <> 1 is not true for
            // null and would pass such a row over.
            db::exec(c, QStringLiteral("UPDATE %1 SET Valid = 1, Operator = ? WHERE SampleID = ? AND Code IN (%2) "
                                       "AND COALESCE(Valid, 0) <> 1")
                            .arg(results, placeholders(list.size())),
                     p);
        }
    } else if (s.validate) {
        db::exec(c, QStringLiteral("UPDATE %1 SET Valid = 1, Operator = ? WHERE SampleID = ?").arg(results),
                 {userCode, s.sample});
    } else if (s.withdraw) {
        // Immunology records in Operator who withdrew the results, while the other departments
        // keep the user already there. HealthLink is cleared in both cases.
        if (s.tab == ChemTab::Imm)
            db::exec(c, QStringLiteral("UPDATE %1 SET Valid = 0, HealthLink = 0, Operator = ? WHERE SampleID = ?").arg(results),
                     {userCode, s.sample});
        else
            db::exec(c, QStringLiteral("UPDATE %1 SET Valid = 0, HealthLink = 0 WHERE SampleID = ?").arg(results),
                     {s.sample});
    }

    const QString masks = masksTable(s.tab);
    const bool any = std::any_of(s.condition.begin(), s.condition.end(), [](bool b) { return b; });
    // With an edit only what the user changed is written, guarded by the loaded values. Without
    // one the boxes replace whatever is stored: the row is deleted when none is ticked, updated
    // when it exists and added otherwise.
    if (s.conditionEdit) {
        writeConditionEdit(c, s.tab, s.sample, *s.conditionEdit, s.condition, s.runDate);
    } else if (!any) {
        db::exec(c, QStringLiteral("DELETE FROM %1 WHERE SampleID = ?").arg(masks), {s.sample});
    } else if (db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ?").arg(masks), {s.sample})) {
        // The six boxes come in index order, which is the column order of the statement, followed
        // by the run date and the sample.
        db::Params p;
        for (bool b : s.condition)
            p.append(b);
        p.append(s.runDate);
        p.append(s.sample);
        db::exec(c,
                 QStringLiteral("UPDATE %1 SET h = ?, s = ?, l = ?, o = ?, g = ?, J = ?, Rundate = %2 WHERE SampleID = ?")
                     .arg(masks, bio ? QStringLiteral("COALESCE(Rundate, ?)") : QStringLiteral("?")),
                 p);
    } else {
        db::Values v{{"SampleID", s.sample}, {"Rundate", s.runDate}};
        for (int i = 0; i < 6; ++i)
            v.append({QString::fromLatin1(kConditionColumns[i]), s.condition[size_t(i)]});
        db::insert(c, masks, v);
    }

    const QDateTime moment = sampleMoment(s.sampleDate, s.sampleTime);
    // Stays true on the plain path, which writes the row without comparing anything.
    bool sampleRowWritten = true;
    // The flag bio is passed as keepRunDate: biochemistry keeps a run date already stored,
    // endocrinology and immunology replace it.
    if (s.sampleRow)
        sampleRowWritten = writeSampleEdit(c, *s.sampleRow, s.sample, s.fasting, s.routine, s.runDate, moment, bio, false);
    else
        writeSampleRow(c, s.sample, s.fasting, s.routine, s.runDate, moment, bio, false);
    for (const CommentEdit& e : s.commentEdits)
        WriteComment(c, s.sample, e, s.userName);
    // Save reports a failure by its return value, so it is turned into an error here; otherwise
    // the commit would be reached with the comments missing.
    if (s.comments && Observations::Save(QString::number(s.sample), true, *s.comments) != 0)
        fail(QStringLiteral("The comments were not stored"));
    if (s.recordRecent)
        RecordMRU(QString::number(s.sample));
    tx.commit();
    return sampleRowWritten;
}

// Follows the course of SaveChemistryTab without typed results, specimen condition or withdrawal.
// Both flags given to the Demographics row are true, so a run date already stored is kept and a
// newly added row gets ForESR 0. The return value again speaks of that row only.
bool SaveBloodGas(const BloodGasSave& s, const QString& userCode)
{
    if (s.sample == 0)
        return false;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    CheckCommentLocks(c, s.sample, s.commentEdits, s.commentLocks);
    // A save that does not validate leaves the results' validity alone, so it does not need to
    // hold them.
    if (s.validate)
        results::holdSampleRows(c, QStringLiteral("BgaResults"), s.sample);
    results::FreezeShownRanges(results::Chemistry::Bga, {s.sample});
    if (s.validate)
        ValidateShownBloodGas(c, s.sample, s.shown, userCode, false);
    const QDateTime moment = sampleMoment(s.sampleDate, s.sampleTime);
    bool sampleRowWritten = true;
    if (s.sampleRow)
        sampleRowWritten = writeSampleEdit(c, *s.sampleRow, s.sample, s.fasting, s.routine, s.runDate, moment, true, true);
    else
        writeSampleRow(c, s.sample, s.fasting, s.routine, s.runDate, moment, true, true);
    for (const CommentEdit& e : s.commentEdits)
        WriteComment(c, s.sample, e, s.userName);
    tx.commit();
    return sampleRowWritten;
}

// Goes by code alone and compares no values, so a caller that knows what the screen showed has to
// check it first. With onlyNotValid, rows already valid are left out and keep their Operator;
// without it they are written again under this user.
void ValidateShownBloodGas(db::Connection& c, qint64 sample, const QStringList& shownCodes, const QString& userCode,
                           bool onlyNotValid)
{
    QStringList list;
    for (const QString& code : shownCodes)
        if (!code.trimmed().isEmpty() && !list.contains(code.trimmed()))
            list.append(code.trimmed());
    if (list.isEmpty() || sample == 0)
        return;
    db::Params p{userCode, sample};
    for (const QString& code : list)
        p.append(code);
    // The extra condition carries no mark, so the values are the same with and without it.
    db::exec(c,
             QStringLiteral("UPDATE BgaResults SET Valid = 1, Operator = ? WHERE SampleID = ? AND Code IN (%1)%2")
                 .arg(placeholders(list.size()), onlyNotValid ? QStringLiteral(" AND COALESCE(Valid, 0) <> 1") : QString()),
             p);
}

// Compares first and then passes the codes on with the flag fixed to true, so a row already valid
// keeps its user in either case. The onlyNotValid given here decides only how a validation made
// elsewhere is taken: left as it is, or raised as a lock.
void ValidateShownBloodGas(db::Connection& c, qint64 sample, const QList<ShownResult>& shown, const QString& userCode,
                           bool onlyNotValid)
{
    if (shown.isEmpty() || sample == 0)
        return;
    // A transaction is opened only when the caller has none. One is needed because the row locks
    // of the comparison must last until the update is done.
    std::optional<db::Transaction> tx;
    if (c.transactionDepth() == 0)
        tx.emplace(c);
    // The print validates only what is not valid yet; the tab's validation
    // and save take a validation made elsewhere meanwhile as a lock, and a
    // result shown valid keeps who validated it.
    CheckResultsAsShown(c, QStringLiteral("BgaResults"), sample, shown,
                        onlyNotValid ? ValidatedMeanwhile::Leave : ValidatedMeanwhile::Lock);
    ValidateShownBloodGas(c, sample, chemistrystore::codesOf(shown), userCode, true);
    if (tx)
        tx->commit();
}

namespace {
namespace chemistrystore {
// The sample's blood gas mark, set over the mark shown and not into details
// validated elsewhere since they were shown not validated. The statement
// holds both; only a refusal reads the row again, to say which it was.
void markForBga(db::Connection& c, qint64 sample, const BloodGasSampleShown& shown)
{
    const QString table = QStringLiteral("Demographics");
    const db::Values key{{QStringLiteral("SampleID"), sample}};
    QString sql = QStringLiteral("UPDATE Demographics SET ForBGA = 1 WHERE SampleID = ? AND ");
    db::Params p{sample};
    // Adds the comparison of ForBGA with the mark shown, and its value, to the statement, so the
    // test and the write are one step.
    db::appendSameAsLoaded(c.dialect(), QStringLiteral("ForBGA"), shown.forBga, sql, p);
    if (!shown.validated)
        sql += QStringLiteral(" AND COALESCE(Valid, 0) = 0");
    // No row written can mean several things, sorted out below: the row is gone, it was validated,
    // it is already marked, or its mark is another than the one shown.
    if (db::exec(c, sql, p) > 0)
        return;
    const QList<db::Row> now = db::rows(c, QStringLiteral("SELECT ForBGA, Valid FROM Demographics WHERE SampleID = ?"), {sample});
    // Gone meanwhile: no details to mark, as for a sample without them.
    if (now.isEmpty())
        return;
    // Asked before the mark, so that details both validated and marked since are still refused.
    if (!shown.validated && db::lockValueSet(now.first()[kValid].value()))
        throw db::ChangedElsewhere(table, key, {kValid}, sql, __LINE__, {kValid});
    // Marked meanwhile (this screen's own added result, or elsewhere): the
    // mark this validation sets is there.
    if (now.first()["ForBGA"].toInt() == 1)
        return;
    throw db::ChangedElsewhere(table, key, {QStringLiteral("ForBGA")}, sql, __LINE__);
}

// One body for both public functions. Shown is either a list of codes or a list of results as
// shown, and its type picks the overload of ValidateShownBloodGas; only the second kind is
// compared with the stored values.
template <typename Shown>
void validateBloodGas(qint64 sample, const Shown& shown, const QString& userCode,
                      const std::optional<BloodGasSampleShown>& sampleShown)
{
    if (sample == 0)
        return;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    results::holdSampleRows(c, QStringLiteral("BgaResults"), sample);
    results::FreezeShownRanges(results::Chemistry::Bga, {sample});
    ValidateShownBloodGas(c, sample, shown, userCode, false);
    // The mark is guarded only when the sample's details were read and existed. Otherwise the
    // plain update sets it, and changes nothing for a sample without a Demographics row.
    if (sampleShown && sampleShown->existed)
        markForBga(c, sample, *sampleShown);
    else
        db::exec(c, QStringLiteral("UPDATE Demographics SET ForBGA = 1 WHERE SampleID = ?"), {sample});
    tx.commit();
}
} // namespace chemistrystore
} // namespace

void ValidateBloodGasAsShown(qint64 sample, const QList<ShownResult>& shown, const QString& userCode,
                             const std::optional<BloodGasSampleShown>& sampleShown)
{
    chemistrystore::validateBloodGas(sample, shown, userCode, sampleShown);
}

// With codes only there is nothing to compare, so their rows are validated whatever values they
// hold now, and rows already valid take this user.
void ValidateBloodGas(qint64 sample, const QStringList& shownCodes, const QString& userCode)
{
    chemistrystore::validateBloodGas(sample, shownCodes, userCode, std::nullopt);
}

// Has to run inside the caller's transaction, since the lock taken by the read must last until the
// caller's own update. It writes nothing: it either returns or raises. Codes not in the shown list
// are not looked at, so a new test stored elsewhere does not stop the caller.
void CheckResultsAsShown(db::Connection& c, const QString& table, qint64 sample, const QList<ShownResult>& shown,
                         ValidatedMeanwhile meanwhile)
{
    const QStringList codes = chemistrystore::codesOf(shown);
    if (codes.isEmpty())
        return;
    db::Params p{sample};
    for (const QString& code : codes)
        p.append(code);
    const QList<db::Row> stored =
        db::rows(c, QStringLiteral("SELECT Code, Result, Valid FROM %1 WHERE SampleID = ? AND Code IN (%2)")
                        .arg(table, placeholders(codes.size()))
                        + c.dialect().rowLock(),
                 p);
    // Per code, the values shown and the values stored must be the same
    // (duplicates counted): a value changed, a row added or deleted elsewhere
    // names its code. So does a result shown valid and withdrawn elsewhere
    // since (to be amended there): it is not validated again unseen. One
    // shown not valid and validated elsewhere since is that workstation's
    // validation: a validation of the tab does not take it over.
    QStringList changed;
    bool lockTaken = false;
    // The rows of a code are those the statement found for it: the code as
    // it compares it, case folded.
    for (const QString& code : codes) {
        const QString key = db::boundKey(code);
        QStringList was, now;
        int validShown = 0, validNow = 0;
        for (const ShownResult& r : shown)
            if (db::boundKey(r.code) == key) {
                was.append(r.result.trimmed());
                validShown += r.valid ? 1 : 0;
            }
        for (const db::Row& r : stored)
            if (db::boundKey(r["Code"].toString()) == key) {
                now.append(r["Result"].trimmed());
                validNow += db::lockValueSet(r[chemistrystore::kValid].value()) ? 1 : 0;
            }
        // Sorted because screen and table may list the rows differently: 5 and 7 match 7 and 5,
        // while 5 and 5 do not match a single 5.
        was.sort();
        now.sort();
        // For one row with an unchanged value: shown valid and now withdrawn counts 0 against 1
        // and is a change; shown not valid and now valid counts 1 against 0 and is a lock, or is
        // ignored under Leave.
        if (was != now || validNow < validShown)
            changed.append(code);
        else if (validNow > validShown && meanwhile == ValidatedMeanwhile::Lock)
            lockTaken = true;
    }
    // Changed values are reported ahead of a lock, and all their codes are named at once.
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), sample}}, changed, QString(), __LINE__);
    if (lockTaken)
        throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), sample}}, {chemistrystore::kValid}, QString(),
                                   __LINE__, {chemistrystore::kValid});
}

// Checks one result before a click changes it, and like CheckResultsAsShown needs the caller's
// transaction to keep the lock. Where a code has several rows, one row that still holds the shown
// value is enough; CheckResultsAsShown compares the whole set instead.
void HoldResultAsShown(db::Connection& c, const QString& table, qint64 sample, const ShownResult& r)
{
    const db::Values key{{QStringLiteral("SampleID"), sample}, {QStringLiteral("Code"), r.code}};
    // The mark, when it is what the click writes, is read with the value.
    const QList<db::Row> now =
        db::rows(c, QStringLiteral("SELECT Result, Valid%1 FROM %2 WHERE SampleID = ? AND Code = ?")
                            .arg(r.mark ? QStringLiteral(", PC") : QString(), table)
                        + c.dialect().rowLock(),
                 {sample, r.code});
    if (now.isEmpty())
        throw db::ChangedElsewhere(table, key, {}, QString(), __LINE__);
    // One valid row of the code is enough to count as validated, and that stops the click unless
    // the result was shown valid.
    const bool validNow =
        std::any_of(now.begin(), now.end(), [](const db::Row& row) { return db::lockValueSet(row[chemistrystore::kValid].value()); });
    if (validNow && !r.valid)
        throw db::ChangedElsewhere(table, key, {chemistrystore::kValid}, QString(), __LINE__, {chemistrystore::kValid});
    if (std::none_of(now.begin(), now.end(), [&](const db::Row& row) { return row["Result"].trimmed() == r.result.trimmed(); }))
        throw db::ChangedElsewhere(table, key, {r.code}, QString(), __LINE__);
    // Value and mark must agree on the same row; a row with the value and another with the mark do
    // not make a match.
    if (r.mark && std::none_of(now.begin(), now.end(), [&](const db::Row& row) {
            return row["Result"].trimmed() == r.result.trimmed() && row["PC"].trimmed() == r.mark->trimmed();
        }))
        throw db::ChangedElsewhere(table, key, {QStringLiteral("PC")}, QString(), __LINE__);
}

namespace {
namespace chemistrystore {
// The results table of a department a validation names, from this fixed list
// only, with the column that takes the validating user.
struct ValidatedTable {
    QString table;
    // Holds for the three chemistry tables; coagulation names its own column below.
    QString user = QStringLiteral("Operator");
};

// Coagulation is accepted only where the caller allows it: ValidateTestsAsShown does,
// ValidateTests does not and raises for "COAG". The department may come in either case and with
// blanks around it.
ValidatedTable validatedTable(const QString& department, bool coagulation)
{
    const QString d = department.trimmed().toUpper();
    if (d == QLatin1String("BIO"))
        return {QStringLiteral("BioResults")};
    if (d == QLatin1String("END"))
        return {QStringLiteral("EndResults")};
    if (d == QLatin1String("IMM"))
        return {QStringLiteral("ImmResults")};
    if (coagulation && d == QLatin1String("COAG"))
        return {QStringLiteral("CoagResults"), QStringLiteral("UserName")};
    fail(QStringLiteral("No department \"%1\"").arg(department));
}

// One statement under the lock of the sample's rows: a code not yet valid
// becomes valid under the user; a valid one without its user gets the user.
// Rows that stay the same are not written.
void validateCodes(db::Connection& c, const ValidatedTable& t, qint64 sample, const QStringList& codes,
                   const QString& userCode)
{
    // The values follow the marks: the user, the sample, the codes, and the sample once more for
    // the inner SELECT.
    db::Params p{userCode, sample};
    for (const QString& code : codes)
        p.append(code);
    p.append(sample);
    // A row valid under a user matches neither condition and is left alone. A valid row without a
    // user matches the first, and a row not valid matches through the inner SELECT. That SELECT
    // goes by code, so when one of two rows of a code is not valid, both are written with the new
    // user.
    db::exec(c,
             QStringLiteral("UPDATE %1 SET Valid = 1, %2 = ? WHERE SampleID = ? AND Code IN (%3) AND (%2 IS NULL OR %2 = '' "
                            "OR Code IN (SELECT Code FROM %1 WHERE SampleID = ? AND COALESCE(Valid, 0) = 0))")
                 .arg(t.table, t.user, placeholders(codes.size())),
             p);
}
} // namespace chemistrystore
} // namespace

// Validates by code without comparing values. The department is looked up before the list is
// examined, so an unknown one raises even when there is nothing to validate; ValidateTestsAsShown
// returns first in that case.
void ValidateTests(const QString& department, qint64 sample, const QStringList& codes, const QString& userCode)
{
    const chemistrystore::ValidatedTable t = chemistrystore::validatedTable(department, false);
    QStringList list;
    for (const QString& code : codes)
        if (!code.trimmed().isEmpty() && !list.contains(code.trimmed()))
            list.append(code.trimmed());
    if (list.isEmpty() || sample == 0)
        return;
    db::Connection& c = db::Cnxn(0);
    // Inside the print request's transaction no savepoint of its own is needed.
    std::optional<db::Transaction> tx;
    if (c.transactionDepth() == 0)
        tx.emplace(c);
    // validateCodes relies on this hold: its statement reads Valid and writes it for the same
    // rows.
    results::holdSampleRows(c, t.table, sample);
    chemistrystore::validateCodes(c, t, sample, list, userCode);
    // Commits only a transaction opened here; inside another one the outer commit decides.
    if (tx)
        tx->commit();
}

void ValidateTestsAsShown(const QString& department, qint64 sample, const QList<ShownResult>& shown, const QString& userCode)
{
    const QStringList codes = chemistrystore::codesOf(shown);
    if (codes.isEmpty() || sample == 0)
        return;
    const chemistrystore::ValidatedTable t = chemistrystore::validatedTable(department, true);
    db::Connection& c = db::Cnxn(0);
    std::optional<db::Transaction> tx;
    if (c.transactionDepth() == 0)
        tx.emplace(c);
    results::holdSampleRows(c, t.table, sample);
    // Under Leave, a result validated elsewhere with the same value does not stop the rest, and
    // validateCodes then keeps the user it was validated under. A changed value still raises, and
    // nothing is validated.
    CheckResultsAsShown(c, t.table, sample, shown, ValidatedMeanwhile::Leave);
    chemistrystore::validateCodes(c, t, sample, codes, userCode);
    if (tx)
        tx->commit();
}

// False means that the code is already stored; the transaction then ends without a commit and the
// existing row stays as it is. On success the request for the test is cleared as well, or the
// blood gas mark set, by storeTyped.
bool AddTypedResult(const TypedResult& r)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // The tab checked its own list; another workstation or an analyser may
    // have stored the test since, and a second row would leave two results.
    results::holdResultCode(c, results::chemistry(ChemPrefix(r.tab)), r.sample, r.code);
    if (db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Code = ?").arg(resultsTable(r.tab)),
                   {r.sample, r.code}))
        return false;
    chemistrystore::storeTyped(c, r.tab, r.sample, {r});
    tx.commit();
    return true;
}

bool AnyResultValid(ChemTab tab, qint64 sample)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Valid = 1").arg(resultsTable(tab)), {sample});
}

// Validates and marks as printed in one step, for each row the code has on the sample. The ranges
// are frozen before the commit, so the mark and the ranges it was shown with are stored together.
// Without asShown nothing is compared.
void MarkResultValidPrinted(ChemTab tab, qint64 sample, const QString& code, const QString& userCode,
                            const std::optional<ShownResult>& asShown)
{
    db::Transaction tx;
    if (asShown)
        HoldResultAsShown(tx.connection(), resultsTable(tab), sample, *asShown);
    db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 1, Printed = 1, Operator = ? WHERE SampleID = ? AND Code = ?")
                    .arg(resultsTable(tab)),
             {userCode, sample, code});
    results::FreezeShownRanges(results::chemistry(ChemPrefix(tab)), {sample});
    tx.commit();
}

// Takes away every row of the code on the sample, not just one run; RemoveDuplicates is the
// function that works run by run.
void DeleteResult(ChemTab tab, qint64 sample, const QString& code, const std::optional<ShownResult>& asShown)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    if (asShown)
        HoldResultAsShown(c, resultsTable(tab), sample, *asShown);
    db::exec(c, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Code = ?").arg(resultsTable(tab)), {sample, code});
    // Has to follow the delete: once no creatinine is left, the automatic eGFR is deleted and its
    // request put back.
    if (tab == ChemTab::Bio && IsEgfrCreatinine(code))
        FollowCreatinine(c, sample);
    tx.commit();
}

// The mark goes onto each row of the code. When asShown carries the earlier mark,
// HoldResultAsShown compares PC too, so a mark set elsewhere since is not written over.
void SetPhoneMark(ChemTab tab, qint64 sample, const QString& code, const QString& mark,
                  const std::optional<ShownResult>& asShown)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    if (asShown)
        HoldResultAsShown(c, resultsTable(tab), sample, *asShown);
    db::exec(c, QStringLiteral("UPDATE %1 SET PC = ? WHERE SampleID = ? AND Code = ?").arg(resultsTable(tab)),
             {mark, sample, code});
    tx.commit();
}

void SetResultComment(ChemTab tab, qint64 sample, const QString& code, const QString& comment,
                      const std::optional<QString>& shown, const std::optional<ShownResult>& asShown)
{
    // Biochemistry keeps the first 100 characters: of a comment of 130 the last 30 are not stored.
    const QString stored = tab == ChemTab::Bio ? comment.left(100) : comment;
    const QString table = resultsTable(tab);
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    if (asShown)
        HoldResultAsShown(c, table, sample, *asShown);
    // This guard is separate from asShown: asShown protects the result the comment belongs to,
    // shown protects the earlier comment. Either can be given without the other.
    if (shown) {
        // The tab shows the comment trimmed: compared so, under the row's lock.
        const QList<db::Row> now =
            db::rows(c, QStringLiteral("SELECT Comment FROM %1 WHERE SampleID = ? AND Code = ?").arg(table)
                            + c.dialect().rowLock(),
                     {sample, code});
        if (now.isEmpty() || now.first()["Comment"].trimmed() != shown->trimmed())
            throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), sample}, {QStringLiteral("Code"), code}},
                                       {QStringLiteral("Comment")}, QString(), __LINE__);
    }
    db::exec(c, QStringLiteral("UPDATE %1 SET Comment = ? WHERE SampleID = ? AND Code = ?").arg(table),
             {stored, sample, code});
    tx.commit();
}

// Returns true only when the change was taken to the database; a category equal to the loaded one,
// or a sample without a Demographics row, gives false.
bool SetSampleCategory(qint64 sample, const QString& category, const QVariant& loaded)
{
    // "Default", in any case, stands for no category and is stored as an empty text.
    const QString cat = category.trimmed().compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : category;
    // A null category reads as an empty text, so choosing "Default" for a sample that never had a
    // category writes nothing.
    if (loaded.toString() == cat)
        return false;
    db::RowEdit e;
    e.table = QStringLiteral("Demographics");
    e.key = {{QStringLiteral("SampleID"), sample}};
    e.set(QStringLiteral("Category"), loaded, cat);
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // A sample without a row has nothing to take the category (as before).
    if (!db::exists(c, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {sample}))
        return false;
    db::writeEdit(c, e);
    tx.commit();
    return true;
}

// A failure inside the trap does not reach the caller: the type simply stays empty, as it does for
// a sample number that cannot be read or a sample without results.
QString GetSampleType(const QString& department, const QString& sampleId)
{
    QString type;
    trap(chemistrystore::kModule, QStringLiteral("GetSampleType"), [&] {
        const std::optional<qint64> n = results::sampleNumber(sampleId);
        if (!n)
            return;
        const QString table = results::prefix(results::chemistry(department)) + QStringLiteral("Results");
        // Takes the type of the earliest run, a row without a run time coming before the rest; the
        // code settles equal times, so the answer does not vary between calls.
        type = db::scalar(0,
                          QStringLiteral("SELECT SampleType FROM %1 WHERE SampleID = ? "
                                         "ORDER BY RunTime NULLS FIRST, Code LIMIT 1")
                              .arg(table),
                          {*n})
                   .trimmed();
    });
    return type;
}

bool HasRepeats(ChemTab tab, qint64 sample)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM %1Repeats WHERE SampleID = ?").arg(ChemPrefix(tab)), {sample});
}

// Biochemistry joins the requests to the definitions, so a request whose code and sample type have
// no definition is not listed. Blood gas gives an empty list. Endocrinology and immunology list
// their requests in the order they were made.
QList<OutstandingRequest> OutstandingRequests(ChemTab tab, qint64 sample)
{
    QList<OutstandingRequest> out;
    if (tab == ChemTab::Bio) {
        const auto rs = db::rows(0, QStringLiteral("SELECT DISTINCT D.ShortName, D.Code FROM BioTestDefinitions D "
                                                   "JOIN BioRequests R ON R.Code = D.Code AND R.SampleType = D.SampleType "
                                                   "WHERE R.SampleID = ? ORDER BY D.ShortName, D.Code"),
                                 {sample});
        QStringList seen;
        for (const db::Row& r : rs) {
            const QString name = r["ShortName"].trimmed();
            // DISTINCT works on the pair of name and code, so a name shared by two codes arrives
            // twice; the lower code is listed and the other dropped.
            if (seen.contains(name))
                continue;
            seen.append(name);
            out.append({name, r["Code"].trimmed()});
        }
        return out;
    }
    if (tab == ChemTab::Bga)
        return out;
    const auto rs = db::rows(0, QStringLiteral("SELECT Code FROM %1 WHERE SampleID = ? ORDER BY DateTime, Code")
                                    .arg(requestsTable(tab)),
                             {sample});
    QStringList codes;
    for (const db::Row& r : rs)
        codes << r["Code"].trimmed();
    // The short names in one read, however many tests are requested.
    const results::DefinitionTexts names = tab == ChemTab::End ? EndShortNamesFor(codes) : ImmShortNamesFor(codes);
    for (const QString& code : codes)
        out.append({names.text(code), code});
    return out;
}

void RemoveRequest(ChemTab tab, qint64 sample, const QString& code)
{
    db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Code = ?").arg(requestsTable(tab)), {sample, code});
}

void RemoveAllRequests(ChemTab tab, qint64 sample)
{
    db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ?").arg(requestsTable(tab)), {sample});
}

// Only splits 1 and 2 exist here; any other number, and the blood gas tab, gives an empty list.
QStringList SplitCodes(ChemTab tab, int split)
{
    QStringList codes;
    if (tab == ChemTab::Bga || (split != 1 && split != 2))
        return codes;
    // A code with several definition rows takes one place, by its lowest priority: rows with 4 and
    // 9 put it at 4. The code orders equal priorities.
    const auto rs = db::rows(0, QStringLiteral("SELECT Code, MIN(PrintPriority) AS P FROM %1 WHERE SplitList = ? "
                                               "GROUP BY Code ORDER BY P, Code")
                                    .arg(definitionsTable(tab)),
                             {split});
    for (const db::Row& r : rs)
        codes.append(r["Code"].trimmed());
    return codes;
}

// Compares the chart number with the configured control names, ignoring case and surrounding
// blanks. A blank chart is not a control, and blank entries in the list are passed over.
bool IsControl(const QString& chart)
{
    const QString c = chart.trimmed().toUpper();
    if (c.isEmpty())
        return false;
    for (const QString& name : ControlNames)
        if (!name.trimmed().isEmpty() && name.trimmed().toUpper() == c)
            return true;
    return false;
}

// Reads the limits of all the control's tests to return one, so a caller with many codes does
// better to keep the map from ControlLimitsOf.
std::optional<ControlLimits> ControlLimitsFor(const QString& controlName, const QString& code)
{
    const QHash<QString, ControlLimits> all = ControlLimitsOf(controlName);
    const auto it = all.constFind(db::boundKey(code));
    if (it == all.constEnd())
        return std::nullopt;
    return *it;
}

QHash<QString, ControlLimits> ControlLimitsOf(const QString& controlName)
{
    QHash<QString, ControlLimits> out;
    QSet<QString> seen;
    const auto rs = db::rows(0, QStringLiteral("SELECT Parameter, mean, \"1sd\" AS sd FROM Controls WHERE ControlName = ?"),
                             {controlName.trimmed()});
    for (const db::Row& r : rs) {
        // A test's first row holds its limits, or has none; the test is its
        // code as the database compares it.
        const QString code = db::boundKey(r["Parameter"].toString());
        if (seen.contains(code))
            continue;
        // Noted before the limits are examined, so a first row without them settles the matter and
        // a later row of the same test cannot supply them.
        seen.insert(code);
        if (r["mean"].isEmpty() || r["sd"].isEmpty())
            continue;
        const double mean = r["mean"].toDouble();
        const double sd = r["sd"].toDouble();
        // The limits lie two standard deviations either side of the mean: a mean of 100 with 5
        // gives 90 to 110.
        out.insert(code, ControlLimits{mean - 2 * sd, mean + 2 * sd});
    }
    return out;
}

// A column name cannot be bound as a value, so it is matched against the fixed list and the list's
// own spelling goes into the statement. A name outside the list raises.
QString GetAnyFieldFromTestDefinitions(const QString& column, const QString& code, qint64 sample, ChemTab tab,
                                       const QString& category)
{
    static const QStringList allowed{QStringLiteral("Hospital"), QStringLiteral("LongName"), QStringLiteral("ShortName"),
                                     QStringLiteral("Units"), QStringLiteral("Printable"), QStringLiteral("Analyser")};
    QString name;
    for (const QString& a : allowed)
        if (a.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            name = a;
    if (name.isEmpty())
        fail(QStringLiteral("No definition column \"%1\"").arg(column));
    // Biochemistry and blood gas definitions are read without a category, so the one passed in has
    // no effect for them.
    const QString cat = (tab == ChemTab::Bio || tab == ChemTab::Bga) ? QString() : category;
    const int age = results::patientOf(db::Cnxn(0), sample).ageDays;
    // Both ends of an age band belong to it: a band of 0 to 30 days takes in day 30. When several
    // rows fit, ordering by the column itself makes the choice the same each time.
    const db::Field f = db::scalar(0,
                                   QStringLiteral("SELECT %1 FROM %2 WHERE Code = ? AND Category = ? AND AgeFromDays <= ? "
                                                  "AND AgeToDays >= ? ORDER BY %1 LIMIT 1")
                                       .arg(name, definitionsTable(tab)),
                                   {code, cat, age, age});
    return f.trimmed();
}

// Chooses the definition by category and age in the same way as GetAnyFieldFromTestDefinitions,
// then asks whether a matching row names this hospital. Case and surrounding blanks are ignored on
// both sides.
bool TestOfThisSite(ChemTab tab, const QString& code, qint64 sample, const QString& category)
{
    const QString cat = (tab == ChemTab::Bio || tab == ChemTab::Bga) ? QString() : category;
    const int age = results::patientOf(db::Cnxn(0), sample).ageDays;
    return db::exists(0,
                      QStringLiteral("SELECT 1 FROM %1 WHERE Code = ? AND Category = ? AND AgeFromDays <= ? "
                                     "AND AgeToDays >= ? AND upper(trim(Hospital)) = ?")
                          .arg(definitionsTable(tab)),
                      {code, cat, age, age, HospName[0].trimmed().toUpper()});
}

// Each department finds its sample type differently. Biochemistry takes the list entries whose
// text starts with the given text, endocrinology and immunology turn the text into its list code,
// and blood gas uses the first letter of the text. Immunology also limits the tests to this
// hospital.
QStringList TestList(ChemTab tab, const QString& sampleTypeText)
{
    QStringList names;
    // Names are trimmed after the database has made them distinct, so two that differ only in
    // blanks would otherwise be listed twice.
    auto addOnce = [&](const QString& n) {
        if (!names.contains(n))
            names.append(n);
    };
    switch (tab) {
    case ChemTab::Bio: {
        const auto rs = db::rows(0, QStringLiteral("SELECT DISTINCT D.ShortName, D.PrintPriority FROM BioTestDefinitions D "
                                                   "JOIN Lists L ON D.SampleType = L.Code AND L.ListType = 'ST' "
                                                   "WHERE L.Text LIKE ? ESCAPE '\\' AND D.InUse = 1 "
                                                   "ORDER BY D.PrintPriority, D.ShortName"),
                                 {db::likeStarts(sampleTypeText)});
        for (const db::Row& r : rs)
            names.append(r["ShortName"].trimmed());
        break;
    }
    case ChemTab::End: {
        const auto rs = db::rows(0, QStringLiteral("SELECT ShortName, MIN(PrintPriority) AS P FROM EndTestDefinitions "
                                                   "WHERE InUse = 1 AND SampleType = ? GROUP BY ShortName ORDER BY P, ShortName"),
                                 {ListCodeFor(QStringLiteral("ST"), sampleTypeText)});
        for (const db::Row& r : rs)
            addOnce(r["ShortName"].trimmed());
        break;
    }
    case ChemTab::Imm: {
        const auto rs = db::rows(0, QStringLiteral("SELECT DISTINCT ShortName FROM ImmTestDefinitions WHERE InUse = 1 "
                                                   "AND SampleType = ? AND Hospital = ? ORDER BY ShortName"),
                                 {ListCodeFor(QStringLiteral("ST"), sampleTypeText), HospName[0]});
        for (const db::Row& r : rs)
            addOnce(r["ShortName"].trimmed());
        break;
    }
    case ChemTab::Bga: {
        const auto rs = db::rows(0, QStringLiteral("SELECT DISTINCT ShortName FROM BgaTestDefinitions WHERE InUse = 1 "
                                                   "AND SampleType = ? ORDER BY ShortName"),
                                 {sampleTypeText.trimmed().left(1)});
        for (const db::Row& r : rs)
            addOnce(r["ShortName"].trimmed());
        break;
    }
    }
    return names;
}

QString CodeForShort(ChemTab tab, const QString& shortName)
{
    switch (tab) {
    case ChemTab::Bio: return CodeForShortName(shortName);
    case ChemTab::End: return eCodeForShortName(shortName);
    case ChemTab::Imm: return ICodeForShortName(shortName);
    case ChemTab::Bga: return BgaCodeForShortName(shortName);
    }
    // Reached only by a value that is none of the four tabs.
    return QStringLiteral("???");
}

QString UnitsForTest(ChemTab tab, const QString& shortName)
{
    const QString code = CodeForShort(tab, shortName);
    // A definition in use sorts ahead of one that is not, and a null InUse counts as not in use,
    // so a retired definition supplies the units only when there is no other.
    return db::scalar(0, QStringLiteral("SELECT Units FROM %1 WHERE Code = ? ORDER BY COALESCE(InUse, 0) DESC LIMIT 1")
                             .arg(definitionsTable(tab)),
                      {code})
        .trimmed();
}

// Deletes the earliest runs of each code shown more than once. With runs at 08:00, 09:00 and
// 10:00, biochemistry loses only the 08:00 run in one call and keeps two, while the other tabs
// lose 08:00 and 09:00 and keep the latest. All codes share one transaction, so one run that is no
// longer as shown undoes the whole call.
void RemoveDuplicates(ChemTab tab, qint64 sample, const QList<ShownRun>& shown)
{
    db::Connection& c = db::Cnxn(0);
    const QString table = resultsTable(tab);
    // The row identity tells apart the equal rows of one code.
    const QString id = c.dialect().rowIdentity();
    // A code's rows are those its statement finds: the code case folded.
    QStringList codes;
    for (const ShownRun& r : shown)
        if (!r.code.isEmpty()
            && std::none_of(codes.begin(), codes.end(), [&](const QString& c) { return db::boundKey(c) == db::boundKey(r.code); }))
            codes.append(r.code);
    db::Transaction tx(c);
    for (const QString& code : codes) {
        QList<ShownRun> runs;
        for (const ShownRun& r : shown)
            if (db::boundKey(r.code) == db::boundKey(code))
                runs.append(r);
        if (runs.size() < 2)
            continue;
        // Earliest first, a row without a run time before any with one.
        std::stable_sort(runs.begin(), runs.end(), [](const ShownRun& x, const ShownRun& y) {
            // Two runs without a time count as equal, and the stable sort then leaves them in the
            // order shown.
            return !x.runTime.isValid() ? y.runTime.isValid() : y.runTime.isValid() && x.runTime < y.runTime;
        });
        const qsizetype remove = tab == ChemTab::Bio ? 1 : runs.size() - 1;
        for (qsizetype i = 0; i < remove; ++i) {
            const ShownRun& r = runs[i];
            // The stored result is compared trimmed, and a null one as an empty text, to match the
            // trimmed value from the screen.
            QString match = QStringLiteral("SampleID = ? AND Code = ? AND TRIM(COALESCE(Result, '')) = ?");
            db::Params params{sample, code, r.result.trimmed()};
            if (r.runTime.isValid()) {
                // The window covers the minute that starts at the shown time: a run shown as 10:42
                // finds a row stored at 10:42:37, but not one at 10:43:00.
                match += QStringLiteral(" AND RunTime >= ? AND RunTime < ?");
                params << r.runTime << r.runTime.addSecs(60);
            } else {
                match += QStringLiteral(" AND RunTime IS NULL");
            }
            // The row must also be as valid as it was shown, so a run validated since then is not
            // deleted.
            const QString shownValid = r.valid ? QStringLiteral(" AND COALESCE(Valid, 0) <> 0")
                                               : QStringLiteral(" AND COALESCE(Valid, 0) = 0");
            // The inner SELECT picks a single row by its identity, so of two rows alike in every
            // respect only one goes each time round.
            const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 WHERE %3%4 ORDER BY %2 LIMIT 1)")
                                    .arg(table, id, match, shownValid);
            if (db::exec(c, sql, params) > 0)
                continue;
            // Not as shown: validated meanwhile, or changed or removed.
            const bool validated = !r.valid
                && db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND COALESCE(Valid, 0) <> 0").arg(table, match),
                              params);
            // Leaves without reaching the commit, so runs already deleted for this or another code
            // are kept after all.
            throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), sample}, {QStringLiteral("Code"), code}},
                                       {validated ? QStringLiteral("Valid") : QStringLiteral("Result")}, sql, __LINE__,
                                       validated ? QStringList{QStringLiteral("Valid")} : QStringList());
        }
        // Runs once the code's runs are removed, so the eGFR is worked out from the creatinine
        // that remains. Codes with fewer than two runs have left the loop before this.
        if (tab == ChemTab::Bio && IsEgfrCreatinine(code))
            FollowCreatinine(c, sample);
    }
    tx.commit();
}

// One allergy test among the names is enough. Blank names are dropped, and if none is left the
// answer is false without a query.
bool AnyAllergyTest(const QStringList& longNames)
{
    QStringList names;
    for (const QString& n : longNames)
        if (!n.trimmed().isEmpty())
            names.append(n.trimmed());
    if (names.isEmpty())
        return false;
    db::Params p;
    for (const QString& n : names)
        p.append(n);
    return db::exists(0, QStringLiteral("SELECT 1 FROM ImmTestDefinitions WHERE IsAllergy = 1 AND LongName IN (%1)")
                             .arg(placeholders(names.size())),
                      p);
}

bool HasBioProteinResults(qint64 sample)
{
    // A code that is not set comes back blank and is left out, so that it cannot match a row by
    // accident. With none of the six set there is nothing to look for.
    QStringList codes;
    for (const QString& c : {BIOCODEFORALB(), BIOCODEFORUPROT(), BIOCODEFORGLOB(), BIOCODEFOR24UPROT(), BIOCODEFORTPROT(),
                             BIOCODEFOR24VOL()})
        if (!c.trimmed().isEmpty())
            codes.append(c.trimmed());
    if (codes.isEmpty())
        return false;
    db::Params p{sample};
    for (const QString& c : codes)
        p.append(c);
    return db::exists(0, QStringLiteral("SELECT 1 FROM BioResults WHERE SampleID = ? AND Code IN (%1)")
                             .arg(placeholders(codes.size())),
                      p);
}

} // namespace qv
