/*
 * Reads and writes the Demographics row of a sample, together with the comments saved along with
 * it, and checks the dates and times typed for it. `SaveDemographicsEdit` inserts a first row or
 * writes the changed columns, then the comments, and commits last. Validated results close the
 * comment of their department, which `LockedComments` works out. The demographics save leaves
 * closed comments out and returns their disciplines, while `WriteEntryComments` goes through
 * `CheckCommentLocks`, which raises `db::ChangedElsewhere` before anything is written.
 */
#include "results/DemographicsStore.h"
#include "db/Soundex.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Observations.h"
#include "frame/core/basShared.h"
#include "results/ResultSupport.h"

namespace qv {

namespace demographicsstore {

QDateTime dateTimeOf(const db::Field& f)
{
    return f.isNull() ? QDateTime() : f.toDateTime();
}

} // namespace demographicsstore

using demographicsstore::dateTimeOf;

// Texts are trimmed except the two address lines, which keep their blanks as stored. An empty RooH
// leaves the record's default in place and is not read as false. Any Valid other than 0 counts as
// valid, while Urgent keeps its number.
std::optional<DemographicsRecord> LoadDemographicsRecord(qint64 sampleId)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    DemographicsRecord d;
    d.SampleID = r["SampleID"].toLongLong();
    d.Chart = r["Chart"].trimmed();
    d.AandE = r["AandE"].trimmed();
    d.PatName = r["PatName"].trimmed();
    d.DoB = dateTimeOf(r["DoB"]);
    d.Age = r["Age"].trimmed();
    d.Sex = r["Sex"].trimmed();
    d.Addr0 = r["Addr0"].toString();
    d.Addr1 = r["Addr1"].toString();
    d.Ward = r["Ward"].trimmed();
    d.Clinician = r["Clinician"].trimmed();
    d.GP = r["GP"].trimmed();
    d.ClDetails = r["ClDetails"].trimmed();
    d.Hospital = r["Hospital"].trimmed();
    d.Category = r["Category"].trimmed();
    d.SampleDate = dateTimeOf(r["SampleDate"]);
    d.RecDate = dateTimeOf(r["RecDate"]);
    d.RunDate = dateTimeOf(r["RunDate"]);
    if (!r["RooH"].isEmpty())
        d.RooH = r["RooH"].toBool();
    d.Fasting = r["Fasting"].toBool();
    d.Urgent = r["Urgent"].toInt();
    d.Valid = r["Valid"].toInt() != 0;
    d.UserName = r["UserName"].trimmed();
    d.HYear = r["HYear"].trimmed();
    return d;
}

// Hands back the row as stored, untrimmed and with its NULLs, where `LoadDemographicsRecord`
// converts the values.
std::optional<db::Row> LoadDemographicsRow(qint64 sampleId)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

namespace demographicsstore {

// The sample's first save: the row as shown, added only while still absent.
// Another workstation's first save stored meanwhile (its insert still open, or
// committed) is a change made elsewhere: this one adds nothing.
void insertFirst(db::Connection& c, const DemographicsSave& s)
{
    // This is an SQL expression placed in the statement and not a bound value, so the database
    // works out the time.
    const QString now = c.dialect().now();
    QStringList cols{QStringLiteral("SampleID")}, marks{QStringLiteral("?")};
    db::Params params{s.sample};
    // Keeps columns, marks and parameters in step. The two stamps below go round it, because they
    // add a column and an expression but no parameter.
    auto add = [&](const QString& column, const QVariant& value) {
        cols.append(column);
        marks.append(QStringLiteral("?"));
        params.append(value);
    };
    // SampleID already heads the column list, and a column named twice would make the insert fail.
    // Fasting is added below only when it is not among the changes, for the same reason.
    for (const db::ColumnChange& ch : s.row.changes)
        if (ch.column.compare(QLatin1String("SampleID"), Qt::CaseInsensitive) != 0)
            add(ch.column, ch.now);
    const db::ColumnChange* name = s.row.change(QStringLiteral("PatName"));
    add(QStringLiteral("PatSound"), db::nameSound(name ? name->now.toString() : QString()));
    if (!s.row.change(QStringLiteral("Fasting")))
        add(QStringLiteral("Fasting"), s.fasting);
    add(QStringLiteral("FAXed"), 0);
    add(QStringLiteral("UserName"), s.user);
    add(QStringLiteral("Operator"), s.user);
    for (const QString& stamp : {QStringLiteral("DateTimeDemographics"), QStringLiteral("RecordDateTime")}) {
        cols.append(stamp);
        marks.append(now);
    }
    const QString sql = QStringLiteral("INSERT INTO Demographics (") + cols.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                        + QStringLiteral(") ON CONFLICT (SampleID) DO NOTHING");
    // With DO NOTHING a row that already exists raises no error; a count of 0 inserted rows is the
    // only sign of it.
    if (db::exec(c, sql, params) == 0)
        throw db::ChangedElsewhere(QStringLiteral("Demographics"), s.row.key, s.row.columns(), sql, __LINE__);
}

} // namespace demographicsstore

QStringList SaveDemographicsEdit(const DemographicsSave& s)
{
    // The empty list is also the answer when no comment was locked, so the caller cannot tell from
    // it that nothing was saved.
    if (s.sample <= 0)
        return {};
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // A row that existed and has no changes is not written at all, but its comments are still
    // handled below.
    if (!s.row.existed) {
        demographicsstore::insertFirst(c, s);
    } else if (s.row.changed()) {
        db::Values stamps{{QStringLiteral("UserName"), s.user}};
        // The sound follows the name it was made from.
        if (const db::ColumnChange* name = s.row.change(QStringLiteral("PatName")))
            stamps.append({QStringLiteral("PatSound"), db::nameSound(name->now.toString())});
        db::writeEdit(c, s.row, stamps);
    }
    // With edits for Biochemistry and Coagulation and only the latter closed, the Biochemistry
    // comment is written and "Coagulation" returned. The size of this list also decides below
    // whether any edit was stored: two edits with both locked count as none.
    QStringList locked;
    if (!s.commentEdits.isEmpty()) {
        locked = LockedComments(c, s.sample, s.commentEdits, s.commentLocks);
        QList<CommentEdit> open = s.commentEdits;
        // The exact comparison is enough, since `LockedComments` returns each discipline spelled
        // as in the edit.
        open.removeIf([&](const CommentEdit& e) { return locked.contains(e.discipline); });
        WriteComments(s.sample, open, s.user);
    } else if (!s.comments.isEmpty() && Observations::Save(QString::number(s.sample), true, s.comments) != 0) {
        fail(QStringLiteral("The comments were not stored"));
    }
    // The first time the details were stored, for the printing program: a
    // save that stored nothing is no such time.
    if (!s.row.existed || s.row.changed() || !s.comments.isEmpty() || s.commentEdits.size() > locked.size())
        LogTimeOfPrinting(QString::number(s.sample), QStringLiteral("D"));
    tx.commit();
    return locked;
}

// Writes without comparing the row with what was read, unlike `ValidateDemographicsAsShown`. False
// means the sample has no row.
bool SetDemographicsValid(qint64 sampleId, bool valid, const QString& user)
{
    return db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = ?, UserName = ? WHERE SampleID = ?"),
                    {valid ? 1 : 0, user, sampleId})
           > 0;
}

bool ValidateDemographicsAsShown(qint64 sampleId, const db::Values& shown, const QString& user)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    const QList<db::Row> rs =
        db::rows(c, QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rs.isEmpty())
        return false;
    // The Valid just read in this transaction is given as the old value, so a mark set since the
    // screen was loaded does not count as a difference. The values shown go along as unchanged
    // columns, which ties the validation to what the user saw.
    db::RowEdit e;
    e.table = QStringLiteral("Demographics");
    e.key = {{QStringLiteral("SampleID"), sampleId}};
    // Validated meanwhile elsewhere is no reason to refuse: the row ends validated either way.
    e.set(QStringLiteral("Valid"), rs.first()["Valid"].value(), 1);
    e.unchanged = shown;
    db::writeEdit(c, e, {{QStringLiteral("UserName"), user}});
    tx.commit();
    return true;
}

void ClearDemographicsUrgent(qint64 sampleId)
{
    db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 0 WHERE SampleID = ?"), {sampleId});
}

// Returns the first rule broken, or an empty text when the order is sample, received, run. Equal
// dates pass. A sample of 3 May received on 2 May and run on 4 May passes the first two tests and
// is refused by the third.
QString DateOrderRefusal(const QDate& sampleDate, const QDate& recDate, const QDate& runDate)
{
    if (runDate < sampleDate)
        return QStringLiteral("Sample Date After Run Date. Please Amend!");
    if (runDate < recDate)
        return QStringLiteral("Rec. Date After Run Date. Please Amend!");
    if (recDate < sampleDate)
        return QStringLiteral("Sample Date After Rec. Date. Please Amend!");
    return {};
}

// Has three outcomes: no digit at all leaves `empty` set; digits that do not form a time clear
// `empty` but leave the time invalid; "14:35" gives 14:35. A caller has to look at both fields to
// tell a blank box from a mistyped one.
TypedTime ReadTimeBox(const QString& shown)
{
    TypedTime t;
    for (const QChar c : shown)
        if (c.isDigit())
            t.empty = false;
    if (t.empty)
        return t;
    // Does not check the index itself; it may be called only after the length of five has been
    // confirmed.
    const auto digit = [&](int i) { return shown.at(i).isDigit() ? shown.at(i).digitValue() : -1; };
    if (shown.size() != 5 || shown.at(2) != QLatin1Char(':'))
        return t;
    const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0)
        return t;
    // Hours and minutes out of range need no test here: "25:10" gives an invalid QTime, the same
    // outcome as a wrong pattern.
    t.time = QTime(h1 * 10 + h2, m1 * 10 + m2);
    return t;
}

namespace demographicsstore {
// The departments whose comment a validation closes: the results table, and
// whether every result (else any one) valid closes it.
struct CommentLockRule {
    const char* discipline;
    const char* results;
    bool everyResult;
};
// A discipline without an entry here is never reported as locked, even when its lock was set as
// read, because `LockedComments` tests the rule first.
constexpr CommentLockRule kCommentLocks[] = {
    {"Biochemistry", "BioResults", false},
    {"Haematology", "HaemResults", false},
    {"Immunology", "ImmResults", true},
    {"Coagulation", "CoagResults", true},
};

} // namespace demographicsstore

// An edit counts as locked only if `locks` has an entry for its discipline; without one it is
// open. A lock already set when read settles the matter, otherwise the results are looked up now
// on the caller's connection, which catches a validation made since. A discipline is listed once,
// however many entries name it.
QStringList LockedComments(db::Connection& c, qint64 sample, const QList<CommentEdit>& edits,
                           const QList<CommentLock>& locks)
{
    QStringList out;
    for (const CommentEdit& e : edits)
        for (const CommentLock& l : locks) {
            if (l.discipline.compare(e.discipline, Qt::CaseInsensitive) != 0)
                continue;
            for (const demographicsstore::CommentLockRule& rule : demographicsstore::kCommentLocks)
                if (e.discipline.compare(QLatin1String(rule.discipline), Qt::CaseInsensitive) == 0
                    && (l.lockedAsRead
                        || results::sampleResultsValid(c, QString::fromLatin1(rule.results), sample, rule.everyResult))
                    && !out.contains(e.discipline))
                    out.append(e.discipline);
        }
    return out;
}

void CheckCommentLocks(db::Connection& c, qint64 sample, const QList<CommentEdit>& edits, const QList<CommentLock>& locks)
{
    const QStringList locked = LockedComments(c, sample, edits, locks);
    if (locked.isEmpty())
        return;
    QString table;
    for (const demographicsstore::CommentLockRule& rule : demographicsstore::kCommentLocks)
        if (locked.first().compare(QLatin1String(rule.discipline), Qt::CaseInsensitive) == 0)
            table = QString::fromLatin1(rule.results);
    const QString valid = QStringLiteral("Valid");
    // Only the first locked discipline is reported, under its results table and not as a comment,
    // with Valid named as the column that refused the write.
    throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), sample}}, {valid}, QString(), __LINE__, {valid});
}

// The locks are checked first, then the comments written, then `with` is run, all before the one
// commit, so an error in `with` keeps the comments from being committed here. `with` runs even
// when there are no edits; with neither, no transaction is opened.
void WriteEntryComments(qint64 sample, const QList<CommentEdit>& edits, const QString& user, const QList<CommentLock>& locks,
                        const std::function<void()>& with)
{
    if (edits.isEmpty() && !with)
        return;
    db::Transaction tx(db::Cnxn(0), db::Nesting::Join);
    if (!edits.isEmpty()) {
        CheckCommentLocks(tx.connection(), sample, edits, locks);
        WriteComments(sample, edits, user);
    }
    if (with)
        with();
    tx.commit();
}

} // namespace qv
