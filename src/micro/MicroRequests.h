#pragma once
// What the microbiology sample screen writes when a report leaves the
// laboratory, without a widget: the "N" print and fax requests of the print
// queue, the release state read back from the consultant list and from the
// sample's results-service column, and the sample comments' rules.
#include "results/PrintQueue.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::micro {

// ---- print and fax requests ----

// The print actions of a request row.
namespace MicroAction {
inline const QString Print = QString();                  // the Print button
inline const QString SaveTemp = QStringLiteral("SaveTemp");   // to the consultant; always interim
inline const QString SaveFinal = QStringLiteral("SaveFinal"); // to the ward or GP
inline const QString SaveBlank = QStringLiteral("SaveBlank"); // a released report validated again, not re-released
} // namespace MicroAction

struct MicroRequestSources {
    QString ward, clinician, gp;
};

// A print request of the sample (stored number): reuses the sample's "N" print
// row of the same action, else adds one; user, sources, forced printer,
// copies, "I" for interim (and always for SaveTemp) else "F", the time now.
QueuedRequest QueueMicroPrint(qint64 stored, const QString& action, const MicroRequestSources& sources,
                              const QString& printer, int copies, bool interim, const QString& user);
// A fax request: reuses the sample's "N" fax row (whatever its number), else
// adds one; user, sources, "Fax" as printer and the number. No time, copies,
// kind or action.
QueuedRequest QueueMicroFax(qint64 stored, const QString& faxNumber, const MicroRequestSources& sources,
                            const QString& user);
// The batch printing's request for a sample not on show (the typed number):
// its print row, sources from its demographics. Never takes over a fax row.
// A failure is logged; nothing is written then.
void PrintResultUrnWin(const QString& typedSampleID);

// ---- release state ----

// The status of the sample's first consultant-list row (any department); -1 without one.
int ConsultantStatus(qint64 stored);
// The sample is released to the results service (ForMicro 1 or 2).
bool ReleasedToResultsService(qint64 stored);
// The same from a ForMicro value already read (as text).
bool ReleasedToResultsServiceMark(const QString& forMicro);

// Where the sample's report stands, as the sample screen's release buttons show it.
struct ReleaseState {
    bool withConsultant = false; // awaiting the consultant (consultant status 0)
    bool releasedToWard = false; // released to the ward or GP (consultant status 1 or 3)
    bool resultsService = false; // released to the results service
    int consultantStatus = -1;   // the consultant-list status read (ConsultantStatus); -1 none
};
// The release state of a consultant-list status (-1: not on the list).
void SetConsultantStatus(ReleaseState& s, int status);

// "The report of sample N was authorised by the consultant at another
// workstation after you opened it. Nothing was released." for the status now.
QString ReleaseStatusChangedText(const QString& sample, int statusNow);
// The sample's release state; resultsService, when given, is the release
// already read with the sample's demographics and is not read again.
ReleaseState LoadReleaseState(qint64 stored, std::optional<bool> resultsService = std::nullopt);

// One release of the sample's report (to the consultant, to the ward, or
// back to the laboratory): every write in one transaction, all or none.
struct MicroRelease {
    // The consultant-list status written ("Micro", the user, both
    // acknowledgements 0); none: the list is left as it is.
    std::optional<int> status;
    // Only while the sample is on the consultant list for "Micro" (after the
    // status): its held pages (unauthorised "N" pages of the working site)
    // removed, and the request below queued in their place.
    bool replacesHeldPages = false;
    // The print request queued, by its action; none: nothing is queued.
    std::optional<QString> action;
    MicroRequestSources sources;
    QString printer;
    int copies = 1;
    bool interim = false;
    QString user;
    // The consultant-list status the release was decided from, as the screen
    // read it (-1: not on the list): read again first inside the transaction,
    // and the release refused, nothing written, when it is another now (a
    // report authorised or returned at the consultant's screen meanwhile is
    // not sent back nor queued to the ward from what was shown). None: not checked.
    std::optional<int> statusAsShown;
};
struct MicroReleaseOutcome {
    bool stored = false; // false: refused, the status is no longer the one shown
    bool listed = false; // on the consultant list for "Micro" afterwards
    int statusNow = -1;  // the status read inside the transaction
};
// Writes the release in one transaction. Raises on a failure, nothing written then.
MicroReleaseOutcome StoreMicroRelease(qint64 stored, const MicroRelease& r);

// The consultant list as kept by hand: the sample added (awaiting the
// consultant, with the user) or taken off it, and the samples on it in
// number order.
void AddToConsultantList(qint64 stored, const QString& user);
void RemoveFromConsultantList(qint64 stored);
// Taken off the list by hand, and (when held) its held pages removed with it,
// in one transaction.
void TakeOffConsultantList(qint64 stored, bool heldPagesGo);
QList<qint64> ConsultantListSamples();

// ---- comments ----

inline const QString MscPlaceholder = QStringLiteral("Medical Scientist Comments");
inline const QString ConsultantPlaceholder = QStringLiteral("Consultant Comments");
// The text a comment box stores: trimmed; the box's placeholder counts as empty.
QString CommentToStore(const QString& shown, const QString& placeholder = {});
// The demographic comment marks a cystic fibrosis patient (any case).
bool MentionsCysticFibrosis(const QString& comment);
// The comment without the words "Cystic Fibrosis Patient" (any case), the
// rest kept and tidied of doubled blanks.
QString WithoutCysticFibrosis(const QString& comment);
// The "BA" list entry whose code was typed into a pick list, else the typed text.
QString CommentForCode(const QString& typed);
// The texts of list "BA" in list order.
QStringList CommentPickList();

} // namespace qv::micro
