/*
 * Loads, checks and saves a semen sample, whose data lie in Demographics, SemenResults, a pair of
 * GenericResults rows and the comments, all under the stored number. A save carries edits that
 * hold the values as loaded next to the new ones, so a row changed at another workstation raises
 * db::ChangedElsewhere instead of being overwritten. SaveSemenSample runs in one transaction:
 * first the validation lock, then the writes, last the print request. The entry checks are
 * separate functions that the save does not call, so the caller has to run them beforehand.
 */
#include "histology/SemenStore.h"
#include "db/Soundex.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/SystemOptionUpdate.h"
#include "histology/CaseStore.h"
#include "results/PrintQueue.h"
#include <cmath>

namespace qv {

namespace {

// The two TestName values that make up a morphology. The report's queries spell them out as
// literals, so a change here must be made there too.
const QString MorphResult = QStringLiteral("SemenMorphResult");
const QString MorphDescription = QStringLiteral("SemenMorphDescription");
// The position in this list is the position in SemenResult::Motility; reordering it would show and
// save percentages under the wrong heading.
const char* const MotilityColumns[5] = {"MotilityPro", "MotilityNonPro", "MotilityNonMotile", "Motility",
                                        "MotilitySlow"};

} // namespace

qint64 SemenOffset()
{
    // Rounded rather than cast, since a cast would cut a value just below a whole number down by
    // one and shift every sample number.
    return qint64(std::llround(SEMENOFFSET()));
}

qint64 SemenStoredNumber(qint64 typed)
{
    return typed + SemenOffset();
}

QString SemenMorphologyTitleOption()
{
    return GetOptionSetting(QStringLiteral("SemenMorphologyTitle"), AbnormalFormsTitle);
}

void SaveSemenMorphologyTitleOption(const QString& title, const QString& read)
{
    // The default must be the one SemenMorphologyTitleOption reads with; otherwise an option never
    // stored would differ from what the screen read.
    SaveShownOptionSetting(QStringLiteral("SemenMorphologyTitle"), title, read, AbnormalFormsTitle);
}

QString NextMorphologyTitle(const QString& title)
{
    // Any text other than the abnormal title leads to the abnormal title, so an unknown title is
    // back in the cycle after one step.
    return title == AbnormalFormsTitle ? NormalFormsTitle : AbnormalFormsTitle;
}

SemenRows LoadSemenRows(qint64 stored)
{
    // Whole rows are kept, with their nulls, and a missing row is an empty optional, which differs
    // from a row whose columns are empty.
    SemenRows r;
    const auto first = [](const QList<db::Row>& rows) -> std::optional<db::Row> {
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    };
    r.demographics = first(db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {stored}));
    r.results = first(db::rows(0, QStringLiteral("SELECT * FROM SemenResults WHERE SampleID = ?"), {stored}));
    for (const db::Row& m : db::rows(0, QStringLiteral("SELECT * FROM GenericResults WHERE SampleID = ? AND TestName IN (?, ?)"),
                                     {stored, MorphResult, MorphDescription})) {
        if (m["TestName"].trimmed().compare(MorphResult, Qt::CaseInsensitive) == 0)
            r.morphologyValue = m;
        else
            r.morphologyTitle = m;
    }
    const QHash<QString, db::Row> comments =
        LoadCommentRows(stored, {QStringLiteral("Semen"), QStringLiteral("Demographic")});
    // The map is looked up in lower case although the disciplines are requested in proper case.
    if (comments.contains(QStringLiteral("semen")))
        r.semenComment = comments.value(QStringLiteral("semen"));
    if (comments.contains(QStringLiteral("demographic")))
        r.demographicComment = comments.value(QStringLiteral("demographic"));
    return r;
}

std::optional<SemenResult> LoadSemenResult(qint64 stored)
{
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM SemenResults WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    SemenResult s;
    s.Volume = r["Volume"].trimmed();
    s.SemenCount = r["SemenCount"].trimmed();
    s.Consistency = r["Consistency"].trimmed();
    s.SpecimenType = r["SpecimenType"].trimmed();
    // Tests for null, not for empty text: a column holding an empty string counts as entered.
    bool any = !r["Volume"].isNull() || !r["SemenCount"].isNull() || !r["Consistency"].isNull() ||
               !r["SpecimenType"].isNull();
    for (int i = 0; i < 5; ++i) {
        s.Motility[i] = r[QLatin1String(MotilityColumns[i])].trimmed();
        any = any || !r[QLatin1String(MotilityColumns[i])].isNull();
    }
    s.Valid = r["Valid"].toInt() == 1;
    // The row exists but none of its nine result columns holds a value: the analysis is requested
    // and still to be done. OrderSemenAnalysis starts a sample with such a bare row.
    s.ordered = !any;
    return s;
}

SemenMorphology LoadSemenMorphology(qint64 stored)
{
    SemenMorphology m;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? "
                                                       "AND TestName IN (?, ?)"),
                                     {stored, MorphResult, MorphDescription})) {
        if (r["TestName"].trimmed().compare(MorphResult, Qt::CaseInsensitive) == 0)
            m.value = r["Result"].toString();
        else
            m.title = r["Result"].toString();
    }
    return m;
}

SemenComments LoadSemenComments(qint64 stored)
{
    SemenComments c;
    // When no comments are loaded, both texts stay empty.
    if (const auto obs = Observations::Load(double(stored), {QStringLiteral("Semen"), QStringLiteral("Demographic")}))
        for (const Observation& o : *obs) {
            if (o.Discipline.compare(QLatin1String("Semen"), Qt::CaseInsensitive) == 0)
                c.semen = o.Comment;
            else if (o.Discipline.compare(QLatin1String("Demographic"), Qt::CaseInsensitive) == 0)
                c.demographic = o.Comment;
        }
    return c;
}

QDateTime SemenDateTime(const QDate& date, const QString& time)
{
    if (!date.isValid())
        return {};
    // A time that is not complete and valid falls back to midnight, which the sample list shows as
    // the date alone. "14:30" is kept; an empty time gives 00:00.
    if (ClassifyTime(time) == TimeBoxState::Valid)
        return QDateTime(date, QTime::fromString(time.trimmed(), QStringLiteral("hh:mm")));
    return date.startOfDay();
}

namespace semenstore {

// One row of the morphology pair: written when absent or changed, over the
// value loaded.
void writeMorphologyRow(db::Connection& c, qint64 stored, const QString& testName, const std::optional<db::Row>& loaded,
                        const QString& now, const QString& user)
{
    // Nothing is written for an untouched value. A row that was not loaded passes this test, so it
    // is created even for an empty text and the pair stays complete.
    if (loaded && (*loaded)["Result"].toString() == now.trimmed())
        return;
    // Names are matched without regard to case on loading, so the key uses the spelling found in
    // the row; the constant could miss a row stored as "semenmorphresult".
    db::RowEdit e{QStringLiteral("GenericResults"),
                  {{QStringLiteral("SampleID"), stored},
                   {QStringLiteral("TestName"), loaded ? (*loaded)["TestName"].toString() : testName}}};
    e.existed = loaded.has_value();
    e.set(QStringLiteral("Result"), loaded ? (*loaded)["Result"].value() : QVariant(), now);
    db::writeEdit(c, e, {{QStringLiteral("UserName"), user}});
}

void writeMorphology(db::Connection& c, qint64 stored, const SemenMorphologyEdit& m, const QString& user)
{
    try {
        // A title means nothing without a value, so clearing the value removes both rows. Only
        // rows that were loaded are deleted, each against the Result it had then.
        if (m.nowValue.trimmed().isEmpty()) {
            for (const std::optional<db::Row>& row : {m.value, m.title})
                if (row)
                    db::deleteLoaded(c, QStringLiteral("GenericResults"),
                                     {{QStringLiteral("SampleID"), stored}, {QStringLiteral("TestName"), (*row)["TestName"].toString()}},
                                     {{QStringLiteral("Result"), (*row)["Result"].value()}});
            return;
        }
        writeMorphologyRow(c, stored, MorphResult, m.value, m.nowValue, user);
        writeMorphologyRow(c, stored, MorphDescription, m.title, m.nowTitle, user);
    } catch (const db::ChangedElsewhere& e) {
        // The conflict is passed on under the name Morphology, since the column name Result would
        // not tell the user which entry is meant.
        RefuseAs(e, {QStringLiteral("Morphology")});
    }
}

// A validated analysis closes its results, its morphology, both comments and
// the requester and date details beside them (the patient's identity stays
// open): none of them is written while the results are validated, as read or
// since. The validation and un-validation change the mark themselves.
void holdAnalysisLock(db::Connection& c, const SemenSave& s)
{
    const QStringList& closed = SemenDetailsClosedByAnalysis();
    // Without this exit a validated analysis could never be un-validated, because the lock would
    // refuse the very change that lifts it.
    if (s.results.change(QStringLiteral("Valid")))
        return;
    bool closes = s.results.changed() || s.morphology || !s.comments.isEmpty();
    // Of the demographics only the closed columns count: correcting the name on a validated sample
    // passes, changing its ward does not.
    for (const db::ColumnChange& ch : s.demographics.changes)
        closes = closes || closed.contains(ch.column, Qt::CaseInsensitive);
    if (!closes)
        return;
    const db::Values key{{QStringLiteral("SampleID"), s.stored}};
    // Two looks at the mark: first as the screen loaded it, then, if it was open, as it stands
    // now. The second catches a validation made elsewhere after loading, and needs to run inside
    // the save's transaction.
    QStringList locks = s.results.locksAsLoaded();
    if (locks.isEmpty()
        && db::lockValueSet(
            db::scalar(c, QStringLiteral("SELECT Valid FROM SemenResults WHERE SampleID = ?"), {s.stored}).value()))
        locks.append(QStringLiteral("Valid"));
    if (!locks.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("SemenResults"), key, locks, QString(), __LINE__, locks);
}

} // namespace semenstore

const QStringList& SemenDetailsClosedByAnalysis()
{
    // Adding a column here closes it on every validated analysis. Name, date of birth, sex and
    // chart are left out on purpose of the rule that identity stays open.
    static const QStringList closed{QStringLiteral("Ward"),     QStringLiteral("Clinician"), QStringLiteral("GP"),
                                    QStringLiteral("Addr0"),    QStringLiteral("Addr1"),     QStringLiteral("ClDetails"),
                                    QStringLiteral("SampleDate"), QStringLiteral("RecDate"), QStringLiteral("RunDate"),
                                    QStringLiteral("RooH")};
    return closed;
}

void SaveSemenSample(const SemenSave& s)
{
    // Nothing changed: nothing is sent.
    if (!s.demographics.changed() && !s.results.changed() && !s.morphology && s.comments.isEmpty() && !s.print)
        return;
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(0);
    // Must come before the first write, so that a refused save has changed nothing.
    semenstore::holdAnalysisLock(c, s);
    for (const CommentEdit& e : s.comments)
        WriteComment(c, s.stored, e, s.user);
    if (s.demographics.changed()) {
        db::Values stamps{{QStringLiteral("Hospital"), s.hospital}};
        // The sound code is derived from the name and is rewritten only together with it, so the
        // two stay in step.
        if (const db::ColumnChange* name = s.demographics.change(QStringLiteral("PatName")))
            stamps.append({QStringLiteral("PatSound"), db::nameSound(name->now.toString().trimmed())});
        db::writeEdit(c, s.demographics, stamps,
                      {{QStringLiteral("Fasting"), 0}, {QStringLiteral("Faxed"), 0}});
        // The demographics time, once.
        QDateTime now = Clock::now();
        // Cuts the fraction of a second: 10:15:42.873 is stored as 10:15:42.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        // Runs after the demographics are written, so that a row created by this save is there to
        // be stamped. The null test keeps the time of the first save through later ones.
        db::exec(0, QStringLiteral("UPDATE Demographics SET DateTimeDemographics = ? WHERE SampleID = ? "
                                   "AND DateTimeDemographics IS NULL"),
                 {now, s.stored});
    }
    if (s.results.changed())
        db::writeEdit(c, s.results, {{QStringLiteral("UserName"), s.user}});
    if (s.morphology)
        semenstore::writeMorphology(c, s.stored, *s.morphology, s.user);
    // Queued inside the transaction, so a save that fails leaves no request behind. A print with
    // no edits also gets here, as the early return above lets it through.
    if (s.print) {
        PrintRequest p;
        p.SampleID = s.stored;
        p.Department = QStringLiteral("Z");
        p.Ward = s.ward;
        p.Clinician = s.clinician;
        p.GP = s.gp;
        p.Initiator = s.user;
        p.UsePrinter = s.printer;
        p.time = PrintTime::Keep;
        QueuePrintRequest(p, PrintReuse::PrintRow);
    }
    t.commit();
}

// Returns the first rule broken, in this order, or an empty text when the action may go on.
QString SemenActionRefusal(SemenAction a, const SemenCheckInput& in)
{
    const bool print = a == SemenAction::Print || a == SemenAction::PrintHold;
    if (in.number.trimmed().isEmpty())
        return QStringLiteral("Must have Lab Number.");
    // Printing needs a ward in any case; the other actions ask for one only once a name is
    // entered, so a sample can be saved with its number alone.
    if (print || !in.name.trimmed().isEmpty()) {
        // Print alone takes a ward of blanks as entered.
        const bool noWard = a == SemenAction::Print ? in.ward.isEmpty() : in.ward.trimmed().isEmpty();
        if (noWard)
            return QStringLiteral("Must have Ward entry.");
        // The ward "GP" says that the request came from a practice, so it counts only together
        // with a GP.
        if (in.ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 &&
            (a == SemenAction::Print ? in.gp.isEmpty() : in.gp.trimmed().isEmpty()))
            return print ? QStringLiteral("Must have Ward or GP entry.") : QStringLiteral("Must have GP entry.");
    }
    // Checked on saving only, and only when both dates are known. A run on 3 May of a sample taken
    // on 4 May is refused; equal values pass.
    if ((a == SemenAction::Save || a == SemenAction::SaveHold) && in.runDate.isValid() && in.sampleDate.isValid() &&
        in.runDate < in.sampleDate)
        return QStringLiteral("Sample Date After Run Date. Please Amend!");
    return {};
}

bool AsksSex(SemenAction a)
{
    return a == SemenAction::Print || a == SemenAction::PrintHold;
}

bool ConfirmsHospital(SemenAction a)
{
    return a == SemenAction::Save || a == SemenAction::SaveHold || a == SemenAction::Validate;
}

void OrderSemenAnalysis(qint64 stored)
{
    // An existing row is left as it is, so ordering again cannot clear results already entered.
    if (db::exists(0, QStringLiteral("SELECT 1 FROM SemenResults WHERE SampleID = ?"), {stored}))
        return;
    db::insert(db::Cnxn(0), QStringLiteral("SemenResults"), {{QStringLiteral("SampleID"), stored}});
}

std::optional<qint64> AdjacentSemenSample(qint64 stored, bool next)
{
    // Goes by stored number and skips gaps; the starting number need not exist. With 105, 109 and
    // 112 stored, next from 107 is 109 and previous is 105. Past either end the result is empty.
    const db::Field f = db::scalar(
        0, next ? QStringLiteral("SELECT SampleID FROM SemenResults WHERE SampleID > ? ORDER BY SampleID LIMIT 1")
                : QStringLiteral("SELECT SampleID FROM SemenResults WHERE SampleID < ? ORDER BY SampleID DESC LIMIT 1"),
        {stored});
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

bool HasEarlierSemen(const QString& name, qint64 stored)
{
    // A blank name would link this sample to others that have no name.
    if (name.trimmed().isEmpty())
        return false;
    // Earlier means a lower sample number; the dates are not compared.
    return db::exists(0, QStringLiteral("SELECT 1 FROM Demographics d JOIN SemenResults s ON s.SampleID = d.SampleID "
                                        "WHERE d.PatName = ? AND d.SampleID < ?"),
                      {name, stored});
}

bool HasSemenAudit(qint64 stored)
{
    for (const QString& table : {QStringLiteral("SemenResultsAudit"), QStringLiteral("DemographicsAudit")})
        if (db::tableExists(db::Cnxn(0), table) &&
            db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ?").arg(table), {stored}))
            return true;
    return false;
}

} // namespace qv
