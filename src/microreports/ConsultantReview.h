#pragma once
// Consultant review of held microbiology reports. A sample sent to the
// consultant has its row in ConsultantList (Status: 0 or null with the
// consultant, 1 authorised, 2 returned to the laboratory, 3 released by the
// laboratory; Ack: the laboratory acknowledged a returned report; ConAck: the
// consultant acknowledged it), and the printing program renders its pages
// into UnauthorisedReports (Dept "N") for the consultant to read. The
// consultant's comment is the sample's Observations row of discipline
// "MicroConsultant".
//
// Every function works on one site's database (0 the working site, 1 and 2
// the further sites), raises on a failure and writes what belongs together in
// one transaction. Sample numbers are the stored numbers (with MICROOFFSET).
// DateTimeOfRecord is never written here: the table's default fills it.
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

namespace ConsultantListStatus {
constexpr int WithConsultant = 0;
constexpr int Authorised = 1;
constexpr int ReturnedToLab = 2;
constexpr int ReleasedByLab = 3;
} // namespace ConsultantListStatus

inline const QString ConsultantDiscipline = QStringLiteral("MicroConsultant");
inline const QString NotAllowedToAuthorise = QStringLiteral("You are not allow to authenticate.");
inline const QString NoLongerWithConsultant = QStringLiteral("This report is no longer with the consultant.");
inline const QString DeleteConsultantComment =
    QStringLiteral("The comment box is empty.\nDelete the comment stored for this sample?");

// The "Sample Date" cell of the consultant lists: "dd/MM/yyyy hh:mm", the date
// alone at midnight, "Not Specified" when there is none.
QString ConsultantSampleDate(const QDateTime& d);
// The number as the laboratory types it: less MICROOFFSET when above it.
QString ConsultantTypedNumber(qint64 stored);

// ---- the consultant's lists ----

// One row of the consultant's ready or acknowledged list.
struct ConsultantSample {
    qint64 stored = 0;
    QString number;     // as typed (ConsultantTypedNumber)
    QString runDate;    // Demographics.RunDate, "" when none
    QString sampleDate; // ConsultantSampleDate
    QString PatName, DoB, Age, Sex, Addr0;
    bool ready = false; // the sample has pages in UnauthorisedReports (any Dept)
    // The dates as values, for sorting the list by them (the texts read day first).
    QDateTime runAt, sampledAt, born;
};

// Samples with the consultant (status 0 or null), by the time they were sent;
// one read, the readiness with it.
QList<ConsultantSample> ConsultantReadyList(int site);
// Samples returned to the laboratory (status 2) that the laboratory
// acknowledged (Ack 1), by the time they were sent.
QList<ConsultantSample> ConsultantAckList(int site);
// True when the sample has any page in UnauthorisedReports on the site.
bool IsReportReady(qint64 stored, int site);

// ---- the report and the comment ----

struct ConsultantPage {
    int PageNumber = 0;
    QString Report;
};
// The pages of the sample's newest report, in page order: the rows whose
// RepNo without its first character equals that of the row with the latest
// PrintTime (rows without a time count as the oldest).
QList<ConsultantPage> NewestReportPages(qint64 stored, int site);
// The sample's consultant comment on the site; "" when none.
QString ConsultantComment(qint64 stored, int site);
// The consultant's acknowledgement of the sample; false without a row or value.
bool ConsultantAcknowledged(qint64 stored, int site);

// ---- the consultant's actions ----

enum class ConsultantOutcome {
    NoSample,      // nothing selected: nothing done
    NotAllowed,    // the user may not authorise: nothing done
    NoLongerThere, // the sample left status 0 meanwhile: nothing done
    Done,
};

// True when the user's Users row (on the working site) is of group Managers or
// Microbiologists.
bool MayAuthoriseConsultantReport(const QString& user);

// Authorises the sample: status 0 to 1 with the user, Demographics.UserName,
// the held pages removed, the final request ("PrintSaveFinal") queued and, on
// the working site, the sample released to the results service. One
// transaction on the site; only while the sample is still with the consultant.
ConsultantOutcome AuthenticateConsultantList(int site, qint64 stored, const QString& user);
// Returns the sample to the laboratory: status 0 to 2, held pages removed; one
// transaction, only while still with the consultant.
ConsultantOutcome RevertToLab(int site, qint64 stored);
// The consultant acknowledged the sample (ConAck 1), only while it is still
// with the consultant (status 0).
ConsultantOutcome ConAck(int site, qint64 stored);

// Queues the sample's report for the printing program on the site: "SaveTemp"
// renders the pages for review ("I"), "PrintSaveFinal" prints the authorised
// report ("F"). The sample's pending print row of the same action is reused.
void PrintThis(const QString& action, qint64 stored, int site, const QString& user);
inline const QString PrintActionSaveTemp = QStringLiteral("SaveTemp");
inline const QString PrintActionFinal = QStringLiteral("PrintSaveFinal");

// The consultant's "Save": the comment stored (an empty one deleted), the held
// pages removed and the report queued to be rendered again ("SaveTemp"); one
// transaction on the site, only while the sample is still with the consultant
// (a report authorised or returned meanwhile gets no comment and no render).
// `loaded`, when given, is the comment as the screen read it: a comment
// stored otherwise meanwhile at another workstation is not written over
// (db::ChangedElsewhere, nothing stored).
ConsultantOutcome SaveConsultantComment(int site, qint64 stored, const QString& comment, const QString& user,
                                        const std::optional<QString>& loaded = std::nullopt);

// ---- the laboratory's list ----

// Status filter of the laboratory list, as its option buttons are numbered.
enum class LabConsultantFilter { WithConsultant = 0, ReleasedByConsultant = 1, InLabForReview = 2, All = 3,
                                 ReleasedByLab = 4 };

// "With Consultant", "Released to Ward" (1 and 3), "In Lab for Review"; "" otherwise.
QString ConsultantStatusText(int status);

struct LabConsultantRow {
    qint64 stored = 0;
    QString number;     // as typed
    QString siteDetail; // "<Site> <SiteDetails>"; "" for a number not above MICROOFFSET
    QString runDate, sampleDate, PatName, DoB, Age, Sex;
    int status = 0; // null as 0
    bool ack = false;
    bool conAck = false;
    QString statusText() const { return ConsultantStatusText(status); }
};

// The working site's samples sent to the consultant between the two times
// (both included) with a MicroSiteDetails row, by the time they were sent.
QList<LabConsultantRow> LabConsultantList(const QDateTime& from, const QDateTime& to, LabConsultantFilter filter);
// The laboratory's acknowledgement of a returned report (Ack), only while the
// sample is still in the laboratory for review; false (nothing written) when
// it left that status or the list at another workstation meanwhile.
bool SetLabAck(qint64 stored, bool ack);
// Takes the sample off the consultant list: its row and its held pages, in one
// transaction on the working site, only while its status is still `status`
// (the one the list showed). False, nothing deleted, when the consultant
// authorised or returned it (or it was taken off) meanwhile.
bool RemoveFromConsultantReview(qint64 stored, int status);

// The "Micro Worklist" lines of the rows, the heading first: nine columns cut
// or padded and framed by "|", 135 characters each.
QStringList MicroWorklistLines(const QList<LabConsultantRow>& rows);

} // namespace qv
