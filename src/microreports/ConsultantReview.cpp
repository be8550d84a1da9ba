/*
 * Carries held microbiology reports through the consultant's review and gives the laboratory its
 * view of them, with ConsultantList as the shared state. The lists are joined reads turned into
 * display rows. The consultant's actions first update or lock the sample's list row while its
 * status is 0 or null, and touch held pages, comment or print queue after that, so an action that
 * comes too late returns NoLongerThere before its follow-up steps. Writes that belong together
 * share one db::Transaction and need its commit as the last step. No function here inserts a list
 * row; one must already exist.
 */
#include "microreports/ConsultantReview.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basSharedRows.h"
#include "frame/core/basText.h"
#include "results/PrintQueue.h"
#include <cmath>

namespace qv {

namespace consultantreview {

// Sample numbers are whole numbers, so the offset is rounded to the nearest integer once here; a
// plain cast would cut a fraction off instead.
qint64 offset()
{
    return qint64(std::llround(MICROOFFSET()));
}

// An absent or unreadable date becomes an empty cell, where ConsultantSampleDate writes "Not
// Specified".
QString dayText(const db::Field& f)
{
    const QDateTime d = f.toDateTime();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The columns both consultant lists show, with the readiness of the pages.
const QString kListSelect = QStringLiteral(
    "SELECT d.SampleID, d.SampleDate, d.RunDate, d.PatName, d.DoB, d.Age, d.Sex, d.Addr0, "
    "CASE WHEN EXISTS (SELECT 1 FROM UnauthorisedReports u WHERE u.Sampleid = d.SampleID) THEN 1 ELSE 0 END "
    "AS Ready FROM Demographics d JOIN ConsultantList c ON c.SampleID = d.SampleID ");

// `where` is pasted into the SQL as it stands with nothing bound, so callers must pass fixed text
// that starts with WHERE and uses the aliases c and d. The inner join drops a list row that has no
// Demographics row. Readiness comes from EXISTS, so a sample with several pages still gives one
// row.
QList<ConsultantSample> readList(int site, const QString& where)
{
    QList<ConsultantSample> out;
    for (const db::Row& r :
         db::rows(site, kListSelect + where + QStringLiteral(" ORDER BY c.DateTimeOfRecord, d.SampleID"))) {
        ConsultantSample s;
        s.stored = r["SampleID"].toLongLong();
        s.number = ConsultantTypedNumber(s.stored);
        s.runDate = dayText(r["RunDate"]);
        s.sampleDate = ConsultantSampleDate(r["SampleDate"].toDateTime());
        s.PatName = r["PatName"].toString();
        s.DoB = dayText(r["DoB"]);
        s.Age = r["Age"].toString();
        s.Sex = r["Sex"].toString();
        s.Addr0 = r["Addr0"].toString();
        s.ready = r["Ready"].toBool();
        // The date texts cannot be sorted: as text "05/01/2024" comes before "31/12/2023",
        // although it is the later day. The values are kept beside them for that.
        s.runAt = r["RunDate"].toDateTime();
        s.sampledAt = r["SampleDate"].toDateTime();
        s.born = r["DoB"].toDateTime();
        out.append(s);
    }
    return out;
}

} // namespace consultantreview

QString ConsultantSampleDate(const QDateTime& d)
{
    // A sample taken exactly at midnight looks the same as one stored with a date alone: 00:00 on
    // 5 March 2024 gives "05/03/2024", while 14:30 gives "05/03/2024 14:30".
    if (!d.isValid())
        return QStringLiteral("Not Specified");
    return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                   : d.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString ConsultantTypedNumber(qint64 stored)
{
    // The comparison is strict, so a number equal to the offset stays as it is. With an offset of
    // 1000, 1005 gives "5" and 1000 gives "1000".
    const qint64 offset = consultantreview::offset();
    return QString::number(stored > offset ? stored - offset : stored);
}

QList<ConsultantSample> ConsultantReadyList(int site)
{
    return consultantreview::readList(site, QStringLiteral("WHERE COALESCE(c.Status, 0) = 0"));
}

// On the working site a sample reaches this list when RevertToLab has set status 2 and SetLabAck
// has then set Ack; SetLabAck with false takes it out again.
QList<ConsultantSample> ConsultantAckList(int site)
{
    return consultantreview::readList(site, QStringLiteral("WHERE COALESCE(c.Status, 0) = 2 AND COALESCE(c.Ack, 0) = 1"));
}

// The same test as the Ready column of the lists, for one sample and without needing a
// ConsultantList or Demographics row.
bool IsReportReady(qint64 stored, int site)
{
    return db::exists(site, QStringLiteral("SELECT 1 FROM UnauthorisedReports WHERE Sampleid = ?"), {stored});
}

// The inner query picks the row with the latest PrintTime, rows without a time last, and the outer
// one takes the rows whose RepNo has the same tail: if that row is "A123", a page "B123" belongs
// to it and "A122" does not. Both queries need the sample number, hence it is bound twice. Without
// pages the list is empty.
QList<ConsultantPage> NewestReportPages(qint64 stored, int site)
{
    // The printing program numbers the reports of one rendering alike after
    // their first letter, so every page of the newest rendering is shown.
    const QString sql = QStringLiteral(
        "SELECT PageNumber, Report FROM UnauthorisedReports WHERE Sampleid = ? AND substr(trim(RepNo), 2) = "
        "(SELECT substr(trim(RepNo), 2) FROM UnauthorisedReports WHERE Sampleid = ? "
        "ORDER BY CASE WHEN PrintTime IS NULL THEN 1 ELSE 0 END, PrintTime DESC LIMIT 1) "
        "ORDER BY PageNumber");
    QList<ConsultantPage> out;
    for (const db::Row& r : db::rows(site, sql, {stored, stored}))
        out.append({r["PageNumber"].toInt(), r["Report"].toString()});
    return out;
}

QString ConsultantComment(qint64 stored, int site)
{
    // The loop returns at its first pass: the first loaded observation is the comment, and an
    // empty or failed load falls through to "".
    if (auto obs = Observations::Load(double(stored), {ConsultantDiscipline}, site))
        for (const Observation& ob : *obs)
            return ob.Comment;
    return {};
}

bool ConsultantAcknowledged(qint64 stored, int site)
{
    // The status is not looked at. RevertToLab leaves ConAck alone, so an acknowledgement given
    // before the return still reads as true afterwards.
    return db::scalar(site, QStringLiteral("SELECT ConAck FROM ConsultantList WHERE SampleID = ?"), {stored}).toBool();
}

bool MayAuthoriseConsultantReport(const QString& user)
{
    // Users is read on the working site whichever site the sample is on. The group is trimmed and
    // compared without case, so " managers " passes; a name without a row matches neither group.
    const QString group =
        db::scalar(0, QStringLiteral("SELECT MemberOf FROM Users WHERE Name = ?"), {user}).toString().trimmed();
    return group.compare(QStringLiteral("Managers"), Qt::CaseInsensitive) == 0 ||
           group.compare(QStringLiteral("Microbiologists"), Qt::CaseInsensitive) == 0;
}

// The order matters: the conditional update comes first and decides whether the sample is still
// there to authorise, so a refusal leaves before pages or queue are touched. The commit comes
// last, which ties the page removal and the final request to the status change.
ConsultantOutcome AuthenticateConsultantList(int site, qint64 stored, const QString& user)
{
    if (stored <= 0)
        return ConsultantOutcome::NoSample;
    if (!MayAuthoriseConsultantReport(user))
        return ConsultantOutcome::NotAllowed;
    db::Transaction tx(site);
    // Only a report still with the consultant is authorised: of two
    // workstations authorising one sample, the second changes nothing and
    // queues no second final report.
    if (db::exec(site,
                 QStringLiteral("UPDATE ConsultantList SET Status = ?, Username = ? "
                                "WHERE SampleID = ? AND COALESCE(Status, 0) = 0"),
                 {qint64(ConsultantListStatus::Authorised), user, stored}) == 0)
        return ConsultantOutcome::NoLongerThere;
    db::exec(site, QStringLiteral("UPDATE Demographics SET UserName = ? WHERE SampleID = ?"), {user, stored});
    RemoveReportRows(site, stored, PrintLetter::Micro, 0);
    PrintThis(PrintActionFinal, stored, site, user);
    // Only the working site's samples go to the results service from here.
    if (site == 0)
        ReleaseMicroRow(stored, 1, 0);
    tx.commit();
    return ConsultantOutcome::Done;
}

// Uses the same status condition as AuthenticateConsultantList, so once one of the two has moved
// the sample off status 0, the other matches no row. The consultant's comment is kept and nothing
// is queued.
ConsultantOutcome RevertToLab(int site, qint64 stored)
{
    if (stored <= 0)
        return ConsultantOutcome::NoSample;
    db::Transaction tx(site);
    if (db::exec(site,
                 QStringLiteral("UPDATE ConsultantList SET Status = ? WHERE SampleID = ? AND COALESCE(Status, 0) = 0"),
                 {qint64(ConsultantListStatus::ReturnedToLab), stored}) == 0)
        return ConsultantOutcome::NoLongerThere;
    RemoveReportRows(site, stored, PrintLetter::Micro, 0);
    tx.commit();
    return ConsultantOutcome::Done;
}

// Test and write are one statement, so the status cannot change between them and no explicit
// transaction is opened.
ConsultantOutcome ConAck(int site, qint64 stored)
{
    if (stored <= 0)
        return ConsultantOutcome::NoSample;
    // The acknowledgement is of the report on the consultant's list: one
    // authorised or returned meanwhile is no longer there to acknowledge.
    if (db::exec(site,
                 QStringLiteral("UPDATE ConsultantList SET ConAck = 1 WHERE SampleID = ? AND COALESCE(Status, 0) = 0"),
                 {stored}) == 0)
        return ConsultantOutcome::NoLongerThere;
    return ConsultantOutcome::Done;
}

void PrintThis(const QString& action, qint64 stored, int site, const QString& user)
{
    // Read on the caller's site, and inside its transaction when called from the actions above. A
    // sample without a Demographics row is still queued, with ward, clinician and GP empty.
    const QList<db::Row> demog =
        db::rows(site, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {stored});
    PrintRequest p;
    p.SampleID = stored;
    p.Department = PrintLetter::Micro;
    p.Initiator = user;
    p.Ward = demog.isEmpty() ? QString() : demog.first()["Ward"].toString();
    p.Clinician = demog.isEmpty() ? QString() : demog.first()["Clinician"].toString();
    p.GP = demog.isEmpty() ? QString() : demog.first()["GP"].toString();
    p.UsePrinter = QString();
    p.NoOfCopies = 1;
    // Every action other than "SaveTemp" is marked final, so a new interim action must be added to
    // this test.
    p.FinalInterim = action == PrintActionSaveTemp ? QStringLiteral("I") : QStringLiteral("F");
    p.PrintAction = action;
    p.time = PrintTime::Workstation;
    QueuePrintRequest(p, PrintReuse::PrintRowSameAction, site);
}

// The consultant's comment as ConsultantComment reads it, its row locked
// until the save's transaction ends.
static QString lockedConsultantComment(int site, qint64 stored)
{
    const db::Field comment =
        db::scalar(site,
                   QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?") +
                       db::Cnxn(site).dialect().rowLock(),
                   {stored, ConsultantDiscipline});
    // A missing row or null comment reads as "", which equals an empty comment loaded by the
    // screen, so a first comment can be saved without a false conflict.
    QString text = comment.isNull() ? QString() : comment.toString();
    return RemoveLeadingCrLf(text);
}

// The steps build on each other: lock the list row, compare the stored comment with `loaded`,
// store, drop the old pages, queue a new rendering. Without `loaded` the comparison is skipped and
// the stored comment is replaced whatever it holds.
ConsultantOutcome SaveConsultantComment(int site, qint64 stored, const QString& comment, const QString& user,
                                        const std::optional<QString>& loaded)
{
    if (stored <= 0)
        return ConsultantOutcome::NoSample;
    db::Transaction tx(site);
    // As for Authorise and Revert: a report another workstation authorised or
    // returned meanwhile takes no comment and no render behind its final print.
    if (!db::exists(site,
                    QStringLiteral("SELECT 1 FROM ConsultantList WHERE SampleID = ? AND COALESCE(Status, 0) = 0") +
                        db::Cnxn(site).dialect().rowLock(),
                    {stored}))
        return ConsultantOutcome::NoLongerThere;
    // Read under the sample's lock and the comment row's own: two consultants
    // saving one sample follow each other, and a comment written meanwhile by
    // any other road waits for this save or is found by the check.
    if (loaded && lockedConsultantComment(site, stored) != *loaded)
        throw db::ChangedElsewhere(QStringLiteral("Observations"), {{QStringLiteral("SampleID"), stored}},
                                   {QStringLiteral("Comment")}, QString(), __LINE__);
    // A nonzero result must not reach the commit, or the report would be rendered again without
    // the new comment.
    if (Observations::Save(QString::number(stored), true, {{ConsultantDiscipline, comment}}, site) != 0)
        fail(QStringLiteral("The consultant's comment on %1 was not stored").arg(stored));
    // The old pages show the former comment. If the sample has no others, the lists show it as not
    // ready until new pages are rendered.
    RemoveReportRows(site, stored, PrintLetter::Micro, 0);
    PrintThis(PrintActionSaveTemp, stored, site, user);
    tx.commit();
    return ConsultantOutcome::Done;
}

// ---------------------------------------------------------------- the laboratory's list

QString ConsultantStatusText(int status)
{
    switch (status) {
    case ConsultantListStatus::WithConsultant: return QStringLiteral("With Consultant");
    case ConsultantListStatus::Authorised:
    case ConsultantListStatus::ReleasedByLab: return QStringLiteral("Released to Ward");
    case ConsultantListStatus::ReturnedToLab: return QStringLiteral("In Lab for Review");
    default: return {};
    }
}

QList<LabConsultantRow> LabConsultantList(const QDateTime& from, const QDateTime& to, LabConsultantFilter filter)
{
    // Cuts both limits to whole seconds: 10:15:30.750 is bound as 10:15:30.
    auto toSecond = [](QDateTime d) {
        d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
        return d;
    };
    QString sql = QStringLiteral(
        "SELECT d.SampleID, d.SampleDate, d.RunDate, d.PatName, d.DoB, d.Age, d.Sex, "
        "COALESCE(c.Status, 0) AS Status, COALESCE(c.Ack, 0) AS Ack, COALESCE(c.ConAck, 0) AS ConAck, "
        "m.Site, m.SiteDetails FROM ConsultantList c JOIN Demographics d ON d.SampleID = c.SampleID "
        "JOIN MicroSiteDetails m ON m.SampleID = c.SampleID "
        "WHERE c.DateTimeOfRecord >= ? AND c.DateTimeOfRecord <= ?");
    db::Params params{toSecond(from), toSecond(to)};
    // -1 means no status condition, since 0 is a real status. The filter's numbers are not status
    // numbers (ReleasedByLab is 4 as a filter and 3 as a status), so they are mapped one by one
    // and never cast.
    int status = -1;
    switch (filter) {
    case LabConsultantFilter::WithConsultant: status = ConsultantListStatus::WithConsultant; break;
    case LabConsultantFilter::ReleasedByConsultant: status = ConsultantListStatus::Authorised; break;
    case LabConsultantFilter::InLabForReview: status = ConsultantListStatus::ReturnedToLab; break;
    case LabConsultantFilter::ReleasedByLab: status = ConsultantListStatus::ReleasedByLab; break;
    case LabConsultantFilter::All: break;
    }
    if (status >= 0) {
        sql += QStringLiteral(" AND COALESCE(c.Status, 0) = ?");
        // Parameters are bound by position: from, to, then the status, in the order their question
        // marks stand in the SQL.
        params.append(qint64(status));
    }
    sql += QStringLiteral(" ORDER BY c.DateTimeOfRecord, c.SampleID");
    const qint64 offset = consultantreview::offset();
    QList<LabConsultantRow> out;
    for (const db::Row& r : db::rows(0, sql, params)) {
        LabConsultantRow row;
        row.stored = r["SampleID"].toLongLong();
        row.number = ConsultantTypedNumber(row.stored);
        if (row.stored > offset)
            row.siteDetail = r["Site"].toString() + QLatin1Char(' ') + r["SiteDetails"].toString();
        row.runDate = consultantreview::dayText(r["RunDate"]);
        row.sampleDate = ConsultantSampleDate(r["SampleDate"].toDateTime());
        row.PatName = r["PatName"].toString();
        row.DoB = consultantreview::dayText(r["DoB"]);
        row.Age = r["Age"].toString();
        row.Sex = r["Sex"].toString();
        row.status = r["Status"].toInt();
        row.ack = r["Ack"].toBool();
        row.conAck = r["ConAck"].toBool();
        out.append(row);
    }
    return out;
}

bool SetLabAck(qint64 stored, bool ack)
{
    return db::exec(0, QStringLiteral("UPDATE ConsultantList SET Ack = ? WHERE SampleID = ? AND COALESCE(Status, 0) = ?"),
                    {qint64(ack ? 1 : 0), stored, qint64(ConsultantListStatus::ReturnedToLab)}) > 0;
}

// The caller passes the status its list showed. If that was 0 and the consultant has authorised
// since, the row holds 1, the delete matches nothing and the held pages stay.
bool RemoveFromConsultantReview(qint64 stored, int status)
{
    db::Transaction tx(0);
    if (db::exec(0, QStringLiteral("DELETE FROM ConsultantList WHERE SampleID = ? AND COALESCE(Status, 0) = ?"),
                 {stored, qint64(status)}) == 0)
        return false;
    RemoveReportRows(0, stored, PrintLetter::Micro, 0);
    tx.commit();
    return true;
}

QStringList MicroWorklistLines(const QList<LabConsultantRow>& rows)
{
    // Column 0 is centred; the others start at the left of their width.
    static constexpr int widths[] = {12, 20, 11, 16, 26, 11, 6, 5, 18};
    auto line = [](const QStringList& cells) {
        QString out = QStringLiteral("|");
        for (int c = 0; c < 9; ++c) {
            QString cell = cells.value(c);
            out += PadText(cell, widths[c], QStringLiteral("|"), c == 0 ? 1 : 0);
        }
        return out;
    };
    QStringList out{line({QStringLiteral("SampleID"), QStringLiteral("Site Detail"), QStringLiteral("Run Date"),
                          QStringLiteral("Sample Date"), QStringLiteral("Pat Name"), QStringLiteral("DOB"),
                          QStringLiteral("Age"), QStringLiteral("Sex"), QStringLiteral("Status")})};
    for (const LabConsultantRow& r : rows)
        out << line({r.number, r.siteDetail, r.runDate, r.sampleDate, r.PatName, r.DoB, r.Age, r.Sex, r.statusText()});
    return out;
}

} // namespace qv
