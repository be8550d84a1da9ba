/*
 * Queues microbiology reports for print or fax, keeps the consultant-list state of a sample and
 * prepares comments for storing. LoadReleaseState gives a screen the state it shows; the status
 * shown can come back in MicroRelease, where StoreMicroRelease compares it with the stored one
 * before it writes or queues anything. A status of -1 means no list row or a NULL status, in the
 * reads as well as in the message text. PrintResultUrnWin converts a typed sample number, while
 * the database functions taking `stored` expect the stored one.
 */
#include "micro/MicroRequests.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basSharedRows.h"
#include "micro/MicroSample.h"
#include <QRegularExpression>

namespace qv::micro {

QueuedRequest QueueMicroPrint(qint64 stored, const QString& action, const MicroRequestSources& sources,
                              const QString& printer, int copies, bool interim, const QString& user)
{
    PrintRequest r;
    r.SampleID = stored;
    r.Department = PrintLetter::Micro;
    r.Initiator = user;
    r.Ward = sources.ward;
    r.Clinician = sources.clinician;
    r.GP = sources.gp;
    r.UsePrinter = printer;
    r.NoOfCopies = copies;
    // The condition covers both tests before the choice is made: a SaveTemp action is marked "I"
    // even when `interim` is false.
    r.FinalInterim = interim || action == MicroAction::SaveTemp ? QStringLiteral("I") : QStringLiteral("F");
    r.PrintAction = action;
    r.time = PrintTime::Workstation;
    return QueuePrintRequest(r, PrintReuse::PrintRowSameAction);
}

// Sets no copies, action or interim mark, so those keep the defaults of PrintRequest. "Fax" stands
// in the printer's place and the number travels separately.
QueuedRequest QueueMicroFax(qint64 stored, const QString& faxNumber, const MicroRequestSources& sources,
                            const QString& user)
{
    PrintRequest r;
    r.SampleID = stored;
    r.Department = PrintLetter::Micro;
    r.Initiator = user;
    r.Ward = sources.ward;
    r.Clinician = sources.clinician;
    r.GP = sources.gp;
    r.UsePrinter = QStringLiteral("Fax");
    r.FaxNumber = faxNumber;
    r.time = PrintTime::Keep;
    return QueuePrintRequest(r, PrintReuse::AnyFax);
}

void PrintResultUrnWin(const QString& typedSampleID)
{
    trap(QStringLiteral("basMicro"), QStringLiteral("PrintResultUrnWin"), [&] {
        const qint64 stored = StoredMicroNumber(typedSampleID);
        if (stored == 0)
            return;
        QueueDepartmentReport(stored, PrintLetter::Micro);
    });
}

// When several departments list the sample, the first by department name gives the status.
int ConsultantStatus(qint64 stored)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Status FROM ConsultantList WHERE SampleID = ? ORDER BY Department"), {stored});
    if (rows.isEmpty())
        return -1;
    const db::Field status = rows.first()[0];
    return status.isNull() ? -1 : status.toInt();
}

bool ReleasedToResultsService(qint64 stored)
{
    return ReleasedToResultsServiceMark(
        db::scalar(0, QStringLiteral("SELECT ForMicro FROM Demographics WHERE SampleID = ?"), {stored}).toString());
}

// Text that is no number converts to 0 and counts as not released: " 2 " is released, while "",
// "x" and "3" are not.
bool ReleasedToResultsServiceMark(const QString& forMicro)
{
    const int state = forMicro.trimmed().toInt();
    return state == 1 || state == 2;
}

// Keeps the two flags in step with the status, so change the status through here. 0 sets
// withConsultant, 1 and 3 set releasedToWard, and 2 or -1 clear both.
void SetConsultantStatus(ReleaseState& s, int status)
{
    s.consultantStatus = status;
    s.withConsultant = status == 0;
    s.releasedToWard = status == 1 || status == 3;
}

// A caller that already knows the results-service mark passes it and saves the query on
// Demographics.
ReleaseState LoadReleaseState(qint64 stored, std::optional<bool> resultsService)
{
    ReleaseState s;
    s.resultsService = resultsService ? *resultsService : ReleasedToResultsService(stored);
    SetConsultantStatus(s, ConsultantStatus(stored));
    return s;
}

QString ReleaseStatusChangedText(const QString& sample, int statusNow)
{
    QString what;
    switch (statusNow) {
    case 0: what = QStringLiteral("sent to the consultant"); break;
    case 1: what = QStringLiteral("authorised by the consultant"); break;
    case 2: what = QStringLiteral("returned to the laboratory"); break;
    case 3: what = QStringLiteral("released to the ward"); break;
    case -1: what = QStringLiteral("taken off the consultant list"); break;
    default: what = QStringLiteral("given another consultant-list status"); break;
    }
    return QStringLiteral("The report of sample %1 was %2 at another workstation after you opened it. Nothing was "
                          "released.")
        .arg(sample, what);
}

// The order of steps matters: read the status under the lock, compare, write the new status, look
// up the listing, remove held pages, queue the print, commit. On a mismatch it returns with
// `stored` still false and the present status in statusNow, which ReleaseStatusChangedText can put
// into words.
MicroReleaseOutcome StoreMicroRelease(qint64 stored, const MicroRelease& r)
{
    MicroReleaseOutcome out;
    db::Transaction t;
    // The status the question and the write were decided from, held until
    // the release is stored where the server locks rows.
    const QList<db::Row> now = db::rows(
        t.connection(),
        QStringLiteral("SELECT Status FROM ConsultantList WHERE SampleID = ?") + t.connection().dialect().rowLock(),
        {stored});
    out.statusNow = now.isEmpty() || now.first()[0].isNull() ? -1 : now.first()[0].toInt();
    // Without statusAsShown the comparison is skipped. With 0 shown and 1 stored now, the function
    // leaves here, before anything has been written.
    if (r.statusAsShown && *r.statusAsShown != out.statusNow)
        return out;
    if (r.status)
        UpdateConsultantListRow(stored, QStringLiteral("Micro"), *r.status, 0, 0, r.user);
    // Asked after the status write, so the answer reflects the row as that write leaves it.
    const bool listed = db::exists(
        t.connection(), QStringLiteral("SELECT 1 FROM ConsultantList WHERE SampleID = ? AND Department = 'Micro'"),
        {stored});
    // Held pages are replaced only while the sample is on the list for Micro. If it is not,
    // neither the removal nor the print below happens, though the transaction still commits; a
    // release that replaces no pages is queued whether listed or not.
    if (r.replacesHeldPages && listed)
        RemoveReportRows(0, stored, PrintLetter::Micro, 0);
    if (r.action && (!r.replacesHeldPages || listed))
        QueueMicroPrint(stored, *r.action, r.sources, r.printer, r.copies, r.interim, r.user);
    t.commit();
    out.stored = true;
    out.listed = listed;
    if (r.status)
        out.statusNow = *r.status;
    return out;
}

// The row is matched by SampleID alone, so a sample already listed has its row set back to status
// 0 instead of gaining a second one.
void AddToConsultantList(qint64 stored, const QString& user)
{
    db::upsert(db::Cnxn(0), QStringLiteral("ConsultantList"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), stored},
                {QStringLiteral("Department"), QStringLiteral("Micro")},
                {QStringLiteral("Status"), 0},
                {QStringLiteral("Username"), user}});
}

// Has no department condition: the sample's rows of every department go.
void RemoveFromConsultantList(qint64 stored)
{
    db::exec(0, QStringLiteral("DELETE FROM ConsultantList WHERE SampleID = ?"), {stored});
}

// One transaction covers both deletes, so held pages cannot be left behind for a sample that is no
// longer listed.
void TakeOffConsultantList(qint64 stored, bool heldPagesGo)
{
    db::Transaction t;
    RemoveFromConsultantList(stored);
    if (heldPagesGo)
        RemoveReportRows(0, stored, PrintLetter::Micro, 0);
    t.commit();
}

// A sample listed by several departments appears once for each row.
QList<qint64> ConsultantListSamples()
{
    QList<qint64> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID FROM ConsultantList ORDER BY SampleID")))
        out << r[0].toString().toLongLong();
    return out;
}

// A box still showing its placeholder is stored as empty. Only the shown text is trimmed, so the
// placeholder has to be passed without surrounding blanks to match.
QString CommentToStore(const QString& shown, const QString& placeholder)
{
    const QString t = shown.trimmed();
    return !placeholder.isEmpty() && t == placeholder ? QString() : t;
}

bool MentionsCysticFibrosis(const QString& comment)
{
    return comment.toUpper().contains(QLatin1String("CYSTIC FIBROSIS PATIENT"));
}

// Removing the phrase can leave two blanks side by side, which the second step joins: "Known
// cystic fibrosis patient on antibiotics" becomes "Known on antibiotics". Line breaks inside the
// comment stay.
QString WithoutCysticFibrosis(const QString& comment)
{
    QString out = comment;
    out.remove(QRegularExpression(QStringLiteral("cystic fibrosis patient"), QRegularExpression::CaseInsensitiveOption));
    out.replace(QRegularExpression(QStringLiteral("[ \\t]{2,}")), QStringLiteral(" "));
    return out.trimmed();
}

// Text that matches no code comes back as typed, so free comments can pass through here too.
QString CommentForCode(const QString& typed)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'BA' AND Code = ?"), {typed});
    return rows.isEmpty() ? typed : rows.first()[0].toString();
}

QStringList CommentPickList()
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'BA' ORDER BY ListOrder"), {}))
        out << r[0].toString();
    return out;
}

} // namespace qv::micro
