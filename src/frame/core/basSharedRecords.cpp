// Writes and checks on a sample's rows that several departments share, and the
// single-user locks of the batch-entry screens.
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/AppInfo.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basSharedRows.h"
#include <QHash>
#include <QPair>

namespace qv {

namespace {

namespace bassharedrecords {
// Handed to trap with the routine's name, so that a failure caught there is reported under this
// module.
const QString Module = QStringLiteral("basShared");

// A sample number given as text; anything else is refused as the old server
// refused it (into the caller's error trap).
qint64 sampleNumber(const QString& text)
{
    // The text is read as a whole number first, because a qint64 keeps every digit, while a double
    // is exact only up to 2^53. The detour through CDbl serves numeric text that toLongLong
    // refuses, such as a number with a decimal part. Blank text fails the first reading too.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    if (IsNumeric(text))
        return CLng(CDbl(text));
    // fail raises and does not come back, which is why no return follows it.
    fail(QStringLiteral("Type mismatch: \"%1\" is not a sample number").arg(text));
}
} // namespace bassharedrecords

// The result table of a general laboratory department, by its prefix, from the
// tables the schema declares; never a name made from the argument.
const db::schema::Table& resultTable(const QString& prefix)
{
    // The name looked up is built from the spelling in this list, so " haem " finds HaemResults.
    // The callers splice the table's name into SQL, where a name cannot be bound as a value; a
    // prefix that is not listed, or whose table is not declared, ends in fail.
    static const QStringList prefixes{QStringLiteral("Bio"), QStringLiteral("Imm"), QStringLiteral("End"),
                                      QStringLiteral("Bga"), QStringLiteral("Coag"), QStringLiteral("Haem")};
    for (const QString& p : prefixes)
        if (p.compare(prefix.trimmed(), Qt::CaseInsensitive) == 0)
            if (const db::schema::Table* t = db::schema::find(p + QStringLiteral("Results")))
                return *t;
    fail(QStringLiteral("There is no result table for the department %1").arg(prefix));
}

// The switch for the four amended-result checks below. A missing option counts as "0", and the
// setting is compared as text, so "1" and " 1 " turn it on while "true" or "01" do not.
bool amendedTestEnabled()
{
    return GetOptionSetting(QStringLiteral("EnableAmendedTest"), QStringLiteral("0")).trimmed() ==
           QLatin1String("1");
}

// A column compared as the old server compared it: as text, trimmed, without
// regard to case.
QString comparable(const db::Dialect& d, const QString& expr)
{
    // The cast comes first because trim and upper work on text and the column may be numeric.
    // "Neg" and " NEG " therefore compare equal, but "5.1" and "5.10" do not. A NULL stays NULL,
    // and NULL <> x is not true in SQL, so a missing value on either side does not count as a
    // change.
    return QStringLiteral("upper(trim(%1))").arg(d.castText(expr));
}

} // namespace

// The trapped form for screens: text that is not a sample number, or a failed write, ends in the
// trap and the caller gets no result to test. It works on site 0, the default of ReleaseMicroRow.
void ReleaseMicro(const QString& SampleID, long ReleaseState)
{
    trap(bassharedrecords::Module, QStringLiteral("ReleaseMicro"),
         [&] { ReleaseMicroRow(bassharedrecords::sampleNumber(SampleID), ReleaseState); });
}

// State and time are set in one UPDATE, so neither can change without the other. A sample without
// a Demographics row matches nothing, and no row is added for it.
void ReleaseMicroRow(qint64 SampleID, long ReleaseState, int site)
{
    // The dialect must come from the site that runs the statement, because d.now() is spliced in
    // as that engine's own expression for the current time and not bound as a value.
    const db::Dialect& d = db::Cnxn(site).dialect();
    db::exec(site,
             QStringLiteral("UPDATE Demographics SET ForMicro = ?, MicroHealthLinkReleaseTime = %1 "
                            "WHERE SampleID = ?")
                 .arg(d.now()),
             {qint64(ReleaseState), SampleID});
}

// The trapped form, on site 0. The signed-in user is read from the global UserName at the moment
// of the call, whereas UpdateConsultantListRow takes the user from its caller.
void UpdateConsultantList(const QString& SampleID, const QString& Department, long Status, long Ack, long ConAck)
{
    trap(bassharedrecords::Module, QStringLiteral("UpdateConsultantList"), [&] {
        UpdateConsultantListRow(bassharedrecords::sampleNumber(SampleID), Department, Status, Ack, ConAck, UserName);
    });
}

void UpdateConsultantListRow(qint64 SampleID, const QString& Department, long Status, long Ack, long ConAck,
                             const QString& user, int site)
{
    // SampleID alone is the key, so the department is ordinary data: a call for one department
    // followed by a call for another leaves a single row carrying the second department, with its
    // status and acknowledgements.
    db::upsert(db::Cnxn(site), QStringLiteral("ConsultantList"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), SampleID},
                {QStringLiteral("Department"), Department},
                {QStringLiteral("Status"), qint64(Status)},
                {QStringLiteral("Username"), user},
                {QStringLiteral("Ack"), qint64(Ack)},
                {QStringLiteral("ConAck"), qint64(ConAck)}});
}

void RemoveReport(const QString& Site, const QString& SampleID, const QString& Dept, int Which)
{
    trap(bassharedrecords::Module, QStringLiteral("RemoveReport"), [&] {
        // Tested before the site and the sample number are read, so any other value of Which
        // returns quietly even when those two texts are unusable.
        if (Which != 0 && Which != 1)
            return;
        // Site arrives as text, so " 1 " becomes 1. Only its being a number is settled here; its
        // range is checked in RemoveReportRows.
        bool ok = false;
        const int site = Site.trimmed().toInt(&ok);
        if (!ok)
            fail(QStringLiteral("There is no site %1").arg(Site));
        RemoveReportRows(site, bassharedrecords::sampleNumber(SampleID), Dept, Which);
    });
}

// The raising form. Which is looked at first, so a value other than 0 or 1 returns before the site
// is checked. The table name is one of two literals because it is spliced into the statement.
void RemoveReportRows(int site, qint64 SampleID, const QString& Dept, int Which)
{
    QString table;
    if (Which == 1)
        table = QStringLiteral("Reports");
    else if (Which == 0)
        table = QStringLiteral("UnauthorisedReports");
    else
        return;
    // Valid sites run from 0 to MaxSites - 1. Any other is refused before the database is touched.
    if (site < 0 || site >= db::MaxSites)
        fail(QStringLiteral("There is no site %1").arg(site));
    // One statement removes every row the sample has for this Dept in the chosen table; rows of
    // other departments stay.
    db::exec(site, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Dept = ?").arg(table), {SampleID, Dept});
}

void LogTimeOfPrinting(const QString& SampleID, const QString& Dept)
{
    trap(bassharedrecords::Module, QStringLiteral("LogTimeOfPrinting"), [&] {
        QString column;
        // Only the first letter decides, in either case: "haem" and "H" both lead to
        // DateTimeHaemPrinted. An empty Dept gives a null character, which falls to the default
        // branch and returns before the sample number is even read.
        const QChar letter = Dept.isEmpty() ? QChar() : Dept.at(0).toUpper();
        switch (letter.unicode()) {
        case 'H': column = QStringLiteral("DateTimeHaemPrinted"); break;
        case 'B': column = QStringLiteral("DateTimeBioPrinted"); break;
        case 'C': column = QStringLiteral("DateTimeCoagPrinted"); break;
        case 'D': column = QStringLiteral("DateTimeDemographics"); break;
        default: return;
        }
        // Only the first time: a reprint keeps the first print's time.
        // The time to the second, as it has always been written.
        QDateTime now = Clock::now();
        // QTime built from three parts has zero milliseconds, so 10:15:42.730 is stored as
        // 10:15:42.000.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        // The IS NULL test sits in the same statement as the write, so there is no gap between
        // looking and setting. On a reprint the column is already filled, no row matches and
        // nothing changes.
        db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = ? WHERE SampleID = ? AND %1 IS NULL").arg(column),
                 {now, bassharedrecords::sampleNumber(SampleID)});
    });
}

// The trapped form of ArchiveHaemRow, for a caller that holds the sample number as text.
void ArchiveHaem(const QString& SampleID)
{
    trap(bassharedrecords::Module, QStringLiteral("ArchiveHaem"),
         [&] { ArchiveHaemRow(bassharedrecords::sampleNumber(SampleID)); });
}

// Copies the sample's present HaemResults row into ArcHaemResults and leaves the original as it
// is. Since it copies what is stored at the moment of the call, it has to run before new values
// are written if the old ones are to be kept. IsHaemResultAmended and AmendedHaemColumns compare
// against these copies.
void ArchiveHaemRow(qint64 SampleID)
{
    const db::schema::Table* haem = db::schema::find(QStringLiteral("HaemResults"));
    const db::schema::Table* arc = db::schema::find(QStringLiteral("ArcHaemResults"));
    if (!haem || !arc)
        fail(QStringLiteral("The haematology tables are not declared"));
    // Columns declared in both tables are copied. The same list serves the INSERT and the SELECT,
    // so each value lands under its own name even if the two tables declare their columns in a
    // different order.
    QStringList cols;
    for (const db::schema::Column& c : haem->columns)
        if (arc->hasColumn(c.name))
            cols.append(db::ident(c.name));
    const QString list = cols.join(QStringLiteral(", "));
    // rowguid takes its default: a new identifier for every copy.
    db::exec(0, QStringLiteral("INSERT INTO ArcHaemResults (%1) SELECT %1 FROM HaemResults WHERE SampleID = ?").arg(list),
             {SampleID});
}

// A column counts as amended when at least one archived copy differs from the present value. With
// copies 12.1 and 12.4 and a present value of 12.1, one copy differs and the answer is true,
// although the value has returned to where it began. The answer is false when the option is off or
// the check fails.
bool IsHaemResultAmended(qint64 SampleID, const QString& Column, int site)
{
    bool amended = false;
    trap(bassharedrecords::Module, QStringLiteral("IsHaemResultAmended"), [&] {
        if (!amendedTestEnabled())
            return;
        // A column name cannot be bound, so the name is looked up in the schema and the declared
        // spelling goes into the SQL, not the caller's text.
        const db::schema::Table* haem = db::schema::find(QStringLiteral("HaemResults"));
        const db::schema::Column* col = haem ? haem->column(Column.trimmed()) : nullptr;
        if (!col)
            fail(QStringLiteral("HaemResults has no column %1").arg(Column));
        const db::Dialect& d = db::Cnxn(site).dialect();
        const QString name = db::ident(col->name);
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM ArcHaemResults a JOIN HaemResults h ON h.SampleID = a.SampleID "
                           "WHERE a.SampleID = ? AND %1 <> %2")
                .arg(comparable(d, QStringLiteral("a.") + name), comparable(d, QStringLiteral("h.") + name));
        // The join yields one row for each archived copy that differs, so any count above zero
        // means amended.
        amended = db::scalar(site, sql, {SampleID}).toLongLong() > 0;
    });
    return amended;
}

// The same test as IsHaemResultAmended for many samples and columns in few reads. Samples without
// a difference are absent from the result, so a missing key means not amended. Column names come
// back exactly as the caller spelt them.
QHash<qint64, QSet<QString>> AmendedHaemColumns(const QList<qint64>& SampleIDs, const QStringList& Columns, int site)
{
    QHash<qint64, QSet<QString>> amended;
    trap(bassharedrecords::Module, QStringLiteral("IsHaemResultAmended"), [&] {
        if (SampleIDs.isEmpty() || Columns.isEmpty() || !amendedTestEnabled())
            return;
        const db::schema::Table* haem = db::schema::find(QStringLiteral("HaemResults"));
        const db::Dialect& d = db::Cnxn(site).dialect();
        // One expression is added for each entry of Columns, in the same order, because the result
        // is read back by position. An unknown column therefore fails instead of being skipped,
        // which would shift the ones after it.
        QStringList tests;
        for (const QString& asked : Columns) {
            const db::schema::Column* col = haem ? haem->column(asked.trimmed()) : nullptr;
            if (!col)
                fail(QStringLiteral("HaemResults has no column %1").arg(asked));
            const QString name = db::ident(col->name);
            // Grouped by sample, MAX gives 1 as soon as one archived copy differs. A comparison
            // with NULL falls to ELSE and gives 0.
            tests << QStringLiteral("MAX(CASE WHEN %1 <> %2 THEN 1 ELSE 0 END)")
                         .arg(comparable(d, QStringLiteral("a.") + name), comparable(d, QStringLiteral("h.") + name));
        }
        // Limits the values bound in one statement: 1200 samples are read as 500, 500 and 200. The
        // samples may be split freely, since each is judged by its own rows.
        constexpr qsizetype perRead = 500;
        for (qsizetype first = 0; first < SampleIDs.size(); first += perRead) {
            const QList<qint64> part = SampleIDs.mid(first, perRead);
            db::Params ids;
            for (qint64 id : part)
                ids.append(id);
            const QString sql = QStringLiteral("SELECT a.SampleID, %1 FROM ArcHaemResults a JOIN HaemResults h "
                                               "ON h.SampleID = a.SampleID WHERE a.SampleID IN (%2) GROUP BY a.SampleID")
                                    .arg(tests.join(QStringLiteral(", ")), db::marks(ids.size()));
            // Field 0 is the sample number, so the answer for Columns[i] is in field i + 1.
            for (const db::Row& r : db::rows(site, sql, ids))
                for (int i = 0; i < Columns.size(); ++i)
                    if (r[i + 1].toInt() != 0)
                        amended[r[0].toLongLong()].insert(Columns[i]);
        }
    });
    return amended;
}

// Compares the stored audit copies of one test with its stored present result. Shown takes no
// part, so the text on the screen does not affect the answer. As with the haematology check, one
// differing copy is enough, and an option that is off or a failed check gives false.
bool IsResultAmended(const QString& Department, qint64 SampleID, const QString& Code, const QString& Shown, int site)
{
    Q_UNUSED(Shown);
    bool amended = false;
    trap(bassharedrecords::Module, QStringLiteral("IsResultAmended"), [&] {
        if (!amendedTestEnabled())
            return;
        const db::schema::Table& t = resultTable(Department);
        // The query reads a second table named after the first, BioResults with BioResultsAudit
        // for instance, so a table not marked as audited is refused before any SQL is built.
        if (!t.audited)
            fail(QStringLiteral("%1 keeps no audit copies").arg(t.name));
        const db::Dialect& d = db::Cnxn(site).dialect();
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM %1Audit a JOIN %1 r ON r.SampleID = a.SampleID AND r.Code = a.Code "
                           "WHERE a.SampleID = ? AND a.Code = ? AND %2 <> %3")
                .arg(t.name, comparable(d, QStringLiteral("a.Result")), comparable(d, QStringLiteral("r.Result")));
        amended = db::scalar(site, sql, {SampleID, Code}).toLongLong() > 0;
    });
    return amended;
}

// The form of IsResultAmended for many samples, which answers for all their codes at once. The
// codes in the set are trimmed and case-folded, so a caller has to look up a code folded in the
// same way: " Na " is held as "na".
QSet<QPair<qint64, QString>> AmendedResults(const QString& Department, const QList<qint64>& SampleIDs, int site)
{
    QSet<QPair<qint64, QString>> amended;
    trap(bassharedrecords::Module, QStringLiteral("AmendedResults"), [&] {
        if (SampleIDs.isEmpty() || !amendedTestEnabled())
            return;
        const db::schema::Table& t = resultTable(Department);
        if (!t.audited)
            fail(QStringLiteral("%1 keeps no audit copies").arg(t.name));
        const db::Dialect& d = db::Cnxn(site).dialect();
        // Samples are asked for in parts, so that no statement carries more
        // values than an engine takes however many samples a caller hands in.
        constexpr qsizetype part = 500;
        // mid stops at the end of the list, so the last part may be shorter than the others.
        for (qsizetype from = 0; from < SampleIDs.size(); from += part) {
            db::Params params;
            QStringList marks;
            // Placeholders and values grow together, which keeps their numbers equal for a part of
            // any length.
            for (qint64 id : SampleIDs.mid(from, part)) {
                params << id;
                marks << QStringLiteral("?");
            }
            // DISTINCT folds several differing copies of one test into a single row. The four
            // texts go through one arg call, which replaces the markers in a single pass, so
            // nothing inside an inserted text is taken for a marker.
            const QString sql =
                QStringLiteral("SELECT DISTINCT a.SampleID, a.Code FROM %1Audit a JOIN %1 r ON r.SampleID = a.SampleID "
                               "AND r.Code = a.Code WHERE a.SampleID IN (%4) AND %2 <> %3")
                    .arg(t.name, comparable(d, QStringLiteral("a.Result")), comparable(d, QStringLiteral("r.Result")),
                         marks.join(QStringLiteral(", ")));
            for (const db::Row& r : db::rows(site, sql, params))
                amended.insert({r[0].toLongLong(), r[1].toString().trimmed().toCaseFolded()});
        }
    });
    return amended;
}

QString GetLatestRunDateTime(const QString& Department, const QString& SampleID, const QString& RunTime)
{
    // Starting from the caller's text means that RunTime comes back unchanged when the option is
    // off or the look-up fails.
    QString shown = RunTime;
    trap(bassharedrecords::Module, QStringLiteral("GetLatestRunDateTime"), [&] {
        const QString option = GetOptionSetting(QStringLiteral("GetLatestRunDate"), QStringLiteral("0"));
        // The option counts as on when it is numeric and not zero; blank or other text leaves it
        // off.
        if (!IsNumeric(option) || CDbl(option) == 0)
            return;
        const db::schema::Table& t = resultTable(Department);
        // The result tables do not all name the run time alike, so the schema decides which column
        // is read.
        const QString column = t.hasColumn(QStringLiteral("RunTime")) ? QStringLiteral("RunTime")
                                                                       : QStringLiteral("RunDateTime");
        // The latest run of the sample; runs without a time play no part.
        const db::Field latest = db::scalar(
            0, QStringLiteral("SELECT MAX(%1) FROM %2 WHERE SampleID = ?").arg(column, t.name), {bassharedrecords::sampleNumber(SampleID)});
        // MAX over no timed runs is NULL. The answer is then empty, not the RunTime that was
        // passed in.
        shown = latest.isNull() ? QString() : latest.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
    return shown;
}

bool CheckPhoneLog(const QString& SampleID)
{
    bool found = false;
    trap(bassharedrecords::Module, QStringLiteral("CheckPhoneLog"), [&] {
        // The number is taken with Val and not sampleNumber, so unreadable text does not raise the
        // type mismatch here. One matching row is enough, and its contents are not read.
        found = db::exists(0, QStringLiteral("SELECT 1 FROM PhoneLog WHERE SampleID = ?"), {qint64(Val(SampleID))});
    });
    return found;
}

// The name may come back empty; workstation supplies a substitute where a lock needs one.
QString vbGetComputerName()
{
    return machineName().trimmed();
}

// ---------------------------------------------------------------- batch-entry locks

namespace {

const QStringList& lockKeys()
{
    static const QStringList keys{QStringLiteral("OPTBATCHENTRYOCCULTBLOOD"), QStringLiteral("OPTBATCHENTRYOVA"),
                                  QStringLiteral("OPTBATCHENTRYERA")};
    return keys;
}

// Only the three lock rows may be written here, never another option.
QString lockKey(const QString& key)
{
    // Returns the listed spelling, so " optbatchentryova " becomes OPTBATCHENTRYOVA. The functions
    // below use that form in their queries and as the key of takenHere, where a different spelling
    // would be a different lock.
    for (const QString& k : lockKeys())
        if (k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    fail(QStringLiteral("%1 is not a batch-entry lock").arg(key));
}

// This workstation as a lock names it: never blank, or the lock would read as free.
QString workstation()
{
    const QString m = vbGetComputerName();
    return m.isEmpty() ? QStringLiteral("(unnamed workstation)") : m;
}

// Machine and user must both agree. The same user at another workstation is another holder, and so
// is another user at this workstation.
bool sameHolder(const db::Row& r, const QString& machine, const QString& user)
{
    return r[QStringLiteral("Contents")].trimmed().compare(machine.trimmed(), Qt::CaseInsensitive) == 0 &&
           r[QStringLiteral("UserName")].trimmed().compare(user.trimmed(), Qt::CaseInsensitive) == 0;
}

// The identity under which this program took each lock, so that it releases
// what it took even if the user changed meanwhile.
QHash<QString, QPair<QString, QString>>& takenHere()
{
    // Keyed by the spelling lockKey returns, with machine and user as the value. It lives as long
    // as the program runs and is not stored, so after a restart delBatchEntryOpenStatus falls back
    // on the identity of the moment.
    static QHash<QString, QPair<QString, QString>> taken;
    return taken;
}

} // namespace

// True means the lock is now held by Machine and User, also when they held it before, so taking it
// twice does no harm. A row with blank Contents counts as free.
bool takeBatchLock(db::Connection& c, const QString& Key, const QString& Machine, const QString& User)
{
    const QString key = lockKey(Key);
    // Takers queue one behind the other: SQLite's write transaction (BEGIN
    // IMMEDIATE) admits one writer at a time, and on PostgreSQL the advisory lock
    // of the key does the same until the transaction ends. So the row is read and
    // written by one taker at a time, and a missing row is added only once.
    db::Transaction tx(c);
    // Must stand after the transaction opens and before the read. If the row were read first, two
    // takers could both find it free and both write.
    db::holdUntilCommit(c, QStringLiteral("quorvane batch lock ") + key);
    const QList<db::Row> rows =
        db::rows(c, QStringLiteral("SELECT Contents, UserName FROM Options WHERE Description = ?"), {key});
    // All rows of the key are examined, and one held by someone else is enough to refuse.
    for (const db::Row& r : rows)
        if (!r[QStringLiteral("Contents")].trimmed().isEmpty() && !sameHolder(r, Machine, User))
            return false; // held elsewhere; the transaction rolls back
    // When rows exist, the UPDATE writes the same holder into all that share the key, so
    // duplicates cannot name different holders afterwards.
    if (rows.isEmpty())
        db::exec(c, QStringLiteral("INSERT INTO Options (Description, Contents, UserName) VALUES (?, ?, ?)"),
                 {key, Machine, User});
    else
        db::exec(c, QStringLiteral("UPDATE Options SET Description = ?, Contents = ?, UserName = ? WHERE Description = ?"),
                 {key, Machine, User, key});
    tx.commit();
    return true;
}

// Returns who holds the lock, or an empty string when it is free. Without a Machine every holder
// is reported; with one, a row held by that machine and user is passed over. The order by OptionID
// makes the answer steady when a key has several rows.
QString batchLockHolder(db::Connection& c, const QString& Key, const QString& Machine, const QString& User)
{
    const QString key = lockKey(Key);
    const QList<db::Row> rows = db::rows(
        c, QStringLiteral("SELECT Contents, UserName FROM Options WHERE Description = ? ORDER BY OptionID"), {key});
    for (const db::Row& r : rows) {
        const QString contents = r[QStringLiteral("Contents")].trimmed();
        if (contents.isEmpty())
            continue;
        if (!Machine.isEmpty() && sameHolder(r, Machine, User))
            continue;
        const QString user = r[QStringLiteral("UserName")].trimmed();
        // A held lock never reads as free, even without a user name.
        return user.isEmpty() ? contents : user;
    }
    return {};
}

// Releasing deletes the row instead of blanking it, and takeBatchLock adds it again when needed.
// Blank rows of the key go too, while a row that names another holder stays.
void releaseBatchLock(db::Connection& c, const QString& Key, const QString& Machine, const QString& User)
{
    const QString key = lockKey(Key);
    db::exec(c,
             QStringLiteral("DELETE FROM Options WHERE Description = ? AND (Contents IS NULL OR trim(Contents) = '' "
                            "OR (Contents = ? AND UserName = ?))"),
             {key, Machine, User});
}

bool MarkBatchEntryOccultBloodOpen4Use(const QString& Key)
{
    bool taken = false;
    trap(bassharedrecords::Module, QStringLiteral("MarkBatchEntryOccultBloodOpen4Use"), [&] {
        // Read once, so the name written in the row and the name remembered for the release are
        // the same.
        const QString machine = workstation();
        taken = takeBatchLock(db::Cnxn(0), Key, machine, UserName);
        // Remembered only after the lock was taken; a refused attempt leaves any earlier entry as
        // it was.
        if (taken)
            takenHere().insert(lockKey(Key), {machine, UserName});
    });
    return taken;
}

// With ownLockIsFree the caller's own lock reads as free, so a screen can ask whether someone else
// is in the way. Without it this workstation's own lock is reported as well.
QString getBatchOccultOpenStatus(const QString& Key, bool ownLockIsFree)
{
    QString holder;
    trap(bassharedrecords::Module, QStringLiteral("getBatchOccultOpenStatus"), [&] {
        holder = ownLockIsFree ? batchLockHolder(db::Cnxn(0), Key, workstation(), UserName)
                               : batchLockHolder(db::Cnxn(0), Key);
    });
    return holder;
}

void delBatchEntryOpenStatus(const QString& Key)
{
    trap(bassharedrecords::Module, QStringLiteral("delBatchEntryOpenStatus"), [&] {
        const QString key = lockKey(Key);
        // The remembered identity comes first: if A took the lock and B has signed in since, the
        // release still goes out under A. The present identity is used when this run of the
        // program holds no entry for the key.
        const QPair<QString, QString> who = takenHere().value(key, {workstation(), UserName});
        releaseBatchLock(db::Cnxn(0), key, who.first, who.second);
        // Forgotten after the release, so if the delete raises, the entry is still there for
        // another attempt.
        takenHere().remove(key);
    });
}

} // namespace qv
