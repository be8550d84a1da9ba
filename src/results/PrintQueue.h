#pragma once
// The print queue. Reports are not printed by this program: a screen that wants
// a report printed or faxed writes one request row into PrintPending, and the
// printing program (not ours) composes the report that the row's department
// letter names, prints or faxes it. Nothing here deletes a row: a request
// either overwrites a row of the same sample and letter that its reuse rule
// matches, or adds one.
//
// Every writer goes through QueuePrintRequest. Two rules hold for all of them:
//   - the row looked for carries the letter that is written (an immunology
//     print written as "J" reuses the pending "J" row);
//   - print rows (no fax number) are reused only by print requests and fax
//     rows only by fax requests, so a print never takes over a pending fax
//     and a fax never turns a pending print into a fax.
#include "results/PrintSelection.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

struct ShownResult; // results/ChemistryStore.h

// ---- department letters (the kind of report the printing program composes) ----
namespace PrintLetter {
inline const QString Haem = QStringLiteral("H");             // haematology
inline const QString Bio = QStringLiteral("B");              // biochemistry
inline const QString Coag = QStringLiteral("C");             // coagulation
inline const QString CoagAll = QStringLiteral("D");          // coagulation, all results of the sample
inline const QString End = QStringLiteral("E");              // endocrinology
inline const QString Imm = QStringLiteral("I");              // immunology
inline const QString ImmReal = QStringLiteral("J");          // immunology with option REALIMM
inline const QString Allergy = QStringLiteral("W");          // immunology with allergy tests
inline const QString BloodGas = QStringLiteral("Q");         // blood gas (entry screen)
inline const QString BloodGasRoutine = QStringLiteral("G");  // blood gas (print routine), glucose tolerance
inline const QString GlucoseSeries = QStringLiteral("S");
inline const QString CreatClearUrine = QStringLiteral("R");
inline const QString CreatClearSerum = QStringLiteral("T");
inline const QString External = QStringLiteral("X");         // referred tests
inline const QString MicroReferred = QStringLiteral("V");    // referred microbiology tests
inline const QString Unvalidated = QStringLiteral("K");      // unvalidated report
inline const QString CombinedFax = QStringLiteral("M");      // haematology, coagulation and biochemistry in one fax
inline const QString Micro = QStringLiteral("N");
inline const QString Semen = QStringLiteral("Z");
inline const QString Histology = QStringLiteral("P");
inline const QString Cytology = QStringLiteral("Y");
} // namespace PrintLetter

// True for one of the letters above.
bool IsDepartmentLetter(const QString& letter);

// ---- the request row ----

// Where pTime comes from.
enum class PrintTime {
    Keep,        // not written: a reused row keeps its time, a new row has none
    Workstation, // the workstation's clock (qv::Clock), to the second
    Server,      // the database server's clock
    Given,       // PrintRequest::pTime as given
};

// One request. Columns left unset (std::nullopt) are not written: a reused row
// keeps what it had, a new row has NULL there.
struct PrintRequest {
    qint64 SampleID = 0;    // the stored number (with the department offset where there is one)
    QString Department;     // the letter written (and looked for)
    std::optional<QString> Initiator;
    std::optional<QString> Ward;
    std::optional<QString> Clinician;
    std::optional<QString> GP;
    std::optional<QString> UsePrinter;
    std::optional<QString> FaxNumber;
    std::optional<int> NoOfCopies;
    std::optional<QString> FinalInterim;
    std::optional<QString> PrintAction;
    std::optional<QString> Hyear;
    std::optional<int> UseConnection;
    PrintTime time = PrintTime::Workstation;
    QDateTime pTime;        // with PrintTime::Given
};

// Which existing row of the same sample and letter a request overwrites.
enum class PrintReuse {
    PrintRow,            // a print row (FaxNumber empty or NULL)
    PrintRowSameAction,  // a print row with the same PrintAction (NULL reads as empty)
    PrintRowSameTime,    // a print row with pTime in the same second, and the same Hyear
                         // when the request sets one (needs a workstation or given time)
    SameFax,             // a fax row with the request's fax number
    AnyFax,              // any fax row (FaxNumber not empty); its number is replaced
    NewRow,              // none: always add a row
};

struct QueuedRequest {
    qint64 Counter = 0;  // the row written
    bool reused = false; // an existing row was overwritten
};

// Writes one request on the given site's connection, in one transaction: the
// ranges of the sample's results of the departments the letter reports are
// frozen where they are not yet (results::FrozenDepartmentsOfLetter), then the
// first matching row (lowest Counter) is overwritten, else a row is added.
// A fax rule needs a fax number; a print rule takes none. Raises on a failure
// (nothing is written then).
// Every request that may reuse a row holds the lock of its sample and letter
// (db::holdUntilCommit) until its transaction ends.
QueuedRequest QueuePrintRequest(const PrintRequest& request, PrintReuse reuse, int site = 0);
QString PrintRequestLock(qint64 sampleId, const QString& letter);

// ---- department print routines ----
// Queue the department's report of one sample (its ward, GP and clinician from
// the sample's Demographics row, empty without one; the user as initiator; the
// time now). They show nothing, mark nothing printed and stamp no print time;
// a failure is logged under the routine's module and name, and nothing is
// written. PrintResultImmWin always writes "I", whatever option REALIMM says.
void PrintResultHaemWin(qint64 SampleID);  // H
void PrintResultBioWin(qint64 SampleID);   // B
void PrintResultCWin(qint64 SampleID);     // C
void PrintResultEndWin(qint64 SampleID);   // E
void PrintResultImmWin(qint64 SampleID);   // I
void PrintResultBGA(qint64 SampleID);      // G

// The form they share, for other departments' routines (a microbiology
// routine passes the stored number and "N", and reuses only a pending "N" row
// without a print action); raises on a failure.
QueuedRequest QueueDepartmentReport(qint64 storedSampleID, const QString& letter, int site = 0);

// ---- the general entry screen's requests ----
// Tabs of the entry screen: 0 demographics, 1 haematology, 2 biochemistry,
// 3 coagulation, 4 endocrinology, 5 blood gas, 6 immunology, 7 externals.

// The tab's own letter ("" on tab 0 and any other number).
QString TabLetter(int tab);
// The letter a print or print-and-hold writes: "I" becomes "W" for an allergy
// report, else "J" with option REALIMM.
QString PrintLetterForTab(int tab, bool isAllergy);
// The letter a fax writes: none on tabs 0 and 7; "M" on tabs 1 to 3 with option
// FAXCOM; "J" for "I" with option REALIMM.
QString FaxLetterForTab(int tab);

// The sample's sources as the screen shows them.
struct RequestSources {
    QString Ward;
    QString Clinician;
    QString GP;
};

// A print (hold = false: then the screen moves on) or print-and-hold request.
struct EntryPrint {
    qint64 SampleID = 0;
    int tab = 0;
    bool isAllergy = false;    // an allergy test is selected for printing (immunology)
    RequestSources sources;
    QString printer;           // the screen's forced printer, empty for automatic
    bool hold = false;
};

// The tab's print selection and its comment box, stored with the request
// (SavePrintInhibit).
struct EntrySelection {
    QList<PrintSelectionRow> rows;
    QString comment;
};

// What a request did.
struct EntryQueued {
    QString letter;            // the letter written; empty when nothing was queued
    QString message;           // why nothing was queued, to tell the user ("Nothing to print")
    bool queued() const { return !letter.isEmpty(); }
};

// Saving and validating what the request prints; false (or raising) queues nothing.
using PrepareStep = std::function<bool()>;

// Print and print-and-hold. In one transaction: the print selection when given
// (when it leaves nothing to print, it alone is stored and `message` says
// so), `prepare` (the tab's save and validation),
// then on the haematology tab the result row marked printed, on the
// coagulation tab (print only) the results marked not printed, on tabs 1 to 3
// the department's first print time, and the request (print row of the written
// letter; user, sources, forced printer; pTime the workstation's time for a
// print, the server's for print-and-hold). Nothing on tab 0.
EntryQueued QueueEntryPrint(const EntryPrint& p, const PrepareStep& prepare = {},
                            const std::optional<EntrySelection>& selection = std::nullopt);

// The blood gas tab's validation before a print or print-and-hold: the
// sample's rows of the tests the tab shows not yet valid become valid under
// the user's code. A prepare step: the request that follows in the same
// transaction freezes the ranges.
void ValidateBloodGasForPrint(qint64 SampleID, const QStringList& shownCodes, const QString& userCode);
// The same for the rows the tab shows, each only while it holds the value
// shown (else db::ChangedElsewhere, nothing validated).
void ValidateBloodGasForPrintAsShown(qint64 SampleID, const QList<ShownResult>& shown, const QString& userCode);

// A fax request. The number must have passed CheckFaxNumber.
struct EntryFax {
    qint64 SampleID = 0;
    int tab = 0;
    QString faxNumber;
    RequestSources sources;
    QString printer;           // the forced printer, written on the combined fax "M"
};

// In one transaction: `prepare` (the department's save; on the biochemistry
// tab with validation), then the request: the fax row of the letter and number
// (user, sources, fax number, pTime now; UsePrinter "Fax" on a department
// fax, the forced printer on the combined fax "M"); a department fax of tabs 1
// to 3 stamps the first print time, the combined fax does not. Nothing on tabs
// 0 and 7. A failed prepare step queues nothing.
EntryQueued QueueEntryFax(const EntryFax& f, const PrepareStep& prepare = {});

// The Re-Print buttons. Each marks the department's results valid and not
// printed, so the printing program prints them again, and queues the report on
// a print row of the letter (user, sources, forced printer), in one transaction.
//  - biochemistry: the valid rows except the bad-sample code (option BIOBAD);
//    first biochemistry print time stamped; pTime now.
//  - index 0 endocrinology ("E") and 1 immunology ("I", "J" with REALIMM): the
//    valid rows; pTime left as it was.
//  - index 2 blood gas ("Q"): every row of the tests the tab shows
//    (`bloodGasCodes`), valid or not; pTime now.
EntryQueued QueueBioReprint(qint64 SampleID, const RequestSources& sources, const QString& printer);
EntryQueued QueueChemistryReprint(int index, qint64 SampleID, const RequestSources& sources, const QString& printer,
                                  const QStringList& bloodGasCodes = {});
// The same with the blood gas rows as the tab shows them: validated only
// while each holds the value shown (else db::ChangedElsewhere, nothing queued).
EntryQueued QueueChemistryReprintAsShown(int index, qint64 SampleID, const RequestSources& sources,
                                         const QString& printer, const QList<ShownResult>& bloodGas);

// "Unvalidated Report" ("K"): user, sources, forced printer, pTime now. Marks nothing.
EntryQueued QueueUnvalidatedReport(qint64 SampleID, const RequestSources& sources, const QString& printer);

// Coagulation "Print All" ("D"): the request (user, sources, forced printer;
// pTime left as it was) after the prepare step, which validates the results the
// tab shows; the sample's valid results are marked printed, and a result not
// validated by it (one the tab does not show) stays as it was.
EntryQueued QueueCoagPrintAll(qint64 SampleID, const RequestSources& sources, const QString& printer,
                              const PrepareStep& prepare = {});

// ---- checks and messages of the request buttons ----
namespace PrintMessages {
inline const QString SexQuestion = QStringLiteral("Sex not entered.\nDo you want to enter sex now?");
inline const QString NoLabNumber = QStringLiteral("Must have Lab Number.");
inline const QString NoWard = QStringLiteral("Must have Ward entry.");
inline const QString NoWardOrGP = QStringLiteral("Must have Ward or GP entry.");
inline const QString ValidateDemographics = QStringLiteral("Do you wish to validate demographics?");
inline const QString ValidateDemographicsReprint = QStringLiteral("Do you wish to validate demographics !");
inline const QString HaemNotValidated = QStringLiteral("Haematology not Validated");
inline const QString FaxPrompt = QStringLiteral("Faxnumber ");
inline const QString NoFaxNumber = QStringLiteral("No Fax Number Entered!\nFax Cancelled!");
inline const QString BadFaxNumber = QStringLiteral("Incorrect Fax Number Entered!\nFax Cancelled!");
inline const QString NothingToPrint = QStringLiteral("Nothing to print");
} // namespace PrintMessages

// The sex question is due (the trimmed sex is empty); a Yes stops the request.
bool SexMissing(const QString& sex);
// The refusal of print-and-hold, fax, re-print and unvalidated report for a
// missing number, ward, or GP of ward "GP" (any case); empty when none.
QString SourceRefusal(const QString& sampleText, const QString& ward, const QString& gp);

// The typed fax number, trimmed, or the message that refuses it: empty, not a
// number, or three characters or fewer.
struct FaxNumberCheck {
    bool ok = false;
    QString number;
    QString message;
};
FaxNumberCheck CheckFaxNumber(const QString& typed);

// The number offered in the fax prompt: the GP's fax for ward "GP" (a GP in
// use), else the ward's, of the given hospital code; empty when none.
QString DefaultFaxNumber(const QString& ward, const QString& gp, const QString& hospitalCode, int site = 0);

} // namespace qv
