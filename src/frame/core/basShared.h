#pragma once
// Questions every screen asks of the reference tables, each user's recently
// used samples, the writes and checks on a sample's rows that several
// departments share, and the single-user locks of the microbiology batch-entry
// screens.
//
// Every procedure logs its own failures (module "basShared") and then gives
// its empty answer: "", false, or a box filled as far as it got. Reads and
// writes run on the working site unless a site is named.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace qv {

// ---- code lists (table Lists) ----

// The trimmed Code of the entry of that type whose Text is the text; "" when
// there is none.
QString ListCodeFor(const QString& ListType, const QString& Text);
// The trimmed Text of the entry of that type and code; "" when there is none.
QString ListText(const QString& ListType, const QString& Code);
// True when an entry of that type in use has that text, and the text is not blank.
bool IsItemInList(const QString& Text, const QString& ListType);
// The texts of a type in list order: every entry, or only those in use.
QStringList ListTexts(const QString& ListType, bool inUseOnly);

// ---- requesting sources and other look-ups ----

// The trimmed Text of the clinician with that code (trimmed, any case); "?"
// when there is none or the read fails, and unasked for a code longer than
// SourceWidth.
QString ClinName(const QString& Code);
// What the user typed into a GP (Kind "GP") or clinician (Kind "Clin") box,
// matched without regard to case against the code, then the text, of the
// in-use entries of the hospital (a name of list "HO"): the stored Text of the
// first entry in list order that matches either; "" when none does, for a
// blank entry, one longer than SourceWidth, or another kind.
QString QueryKnown(const QString& Kind, const QString& Typed, const QString& Hospital);
// The first address line of the in-use GP of that name; "" at once for a blank
// name or "GP" (any case), and when there is none.
QString AddressOfGP(const QString& GPName);
// The line under a sample screen's patient: "<address 0> <address 1> : <ward> :
// <GP>:<GP's address> <clinician>" (the address lines trimmed).
QString AddressWardGPLine(const QString& Addr0, const QString& Addr1, const QString& Ward, const QString& GP,
                          const QString& Clinician);
// The fax number of the ward or GP (Table "Wards" or "GPs") of that name; ""
// when it has none.
QString IsFaxable(const QString& Table, const QString& Name);
// The user's name in proper case; "" when there is no such code.
QString TechNameFor(const QString& Code);
// The laboratory a referred test goes to: Hospital of the test's definition in
// the department's dictionary ("Bio", "Imm", "End"...); "" when none.
QString GetHospitalName(const QString& Code, const QString& Department);
// The inter-laboratory link's translation of a value (compared without regard
// to case); "" when there is none.
QString GetCorvexMapping(const QString& MappingType, const QString& TargetHospital, const QString& SourceValue);
// True when the specimen site's microbiology set-up has the tab: 1 Urine,
// 2 UrIdent, 3 Faeces, 4 CS, 5 FOB, 6 Rota, 7 RS, 8 RSV, 9 Fluids, 10 cDiff,
// 11 OP, 12 BC, 13 HPylori. A blank site gives false; another tab number is
// logged and gives false.
bool TabExistsForSite(const QString& Site, int Tab);

// The in-use GPs and wards of a hospital, as the phone log lists them: GP texts
// in list order without an entry equal to the one before, ward texts trimmed.
struct GPsAndWards {
    QStringList gps;
    QStringList wards;
};
GPsAndWards GPsWardLists(const QString& Hospital);
// The in-use GPs, clinicians and wards of a hospital, each text once, in list
// order (entries without an order first); ward texts trimmed.
struct SourceLists {
    QStringList gps;
    QStringList clinicians;
    QStringList wards;
};
SourceLists GPsClinWardLists(const QString& Hospital);

// ---- recently used samples (table MRU): ten per user ----

// The logged-on user's ten most recently opened samples, newest first.
QStringList ReadMRU();
// Records that the logged-on user opened the sample: a listed sample gets the
// present time; another replaces the oldest of ten. The workstation's time.
void RecordMRU(const QString& SampleID);

// ---- a sample's shared rows ----

// Sets the microbiology release state (0, 1, 2) and the release time (the
// server's) on the sample's Demographics row.
void ReleaseMicro(const QString& SampleID, long ReleaseState);
// Adds the sample to the consultant list or updates its row, with the
// logged-on user.
void UpdateConsultantList(const QString& SampleID, const QString& Department, long Status, long Ack, long ConAck);
// Deletes the sample's stored report pages of the department letter on that
// site: Which 1 from Reports, 0 from UnauthorisedReports; any other does nothing.
void RemoveReport(const QString& Site, const QString& SampleID, const QString& Dept, int Which);
// Stamps the first time a report was queued: letter "H", "B", "C" (any case)
// DateTimeHaemPrinted, DateTimeBioPrinted, DateTimeCoagPrinted, "D"
// DateTimeDemographics, only while the column is empty; the workstation's time.
// Other letters do nothing.
void LogTimeOfPrinting(const QString& SampleID, const QString& Dept);
// Copies the sample's HaemResults row, as it is, into ArcHaemResults.
void ArchiveHaem(const QString& SampleID);
// The same copy on the working site, raising a failure instead of logging it,
// for a caller whose own change must not go ahead without the copy.
void ArchiveHaemRow(qint64 SampleID);
// With option EnableAmendedTest "1": true when an archive copy of the sample's
// haematology row differs in that column (trimmed, any case) from the row.
// site: the site index of the sample's database (0 the working site).
bool IsHaemResultAmended(qint64 SampleID, const QString& Column, int site = 0);
// The same question for many samples and columns at once, in a bounded number of
// statements (the option read once): the columns (as asked) found amended, by
// sample. Empty when the option is off; a failure is logged and marks nothing.
QHash<qint64, QSet<QString>> AmendedHaemColumns(const QList<qint64>& SampleIDs, const QStringList& Columns,
                                                int site = 0);
// With option EnableAmendedTest "1": true when an audit copy of the test's
// result differs (trimmed, any case) from the current result of the
// department ("Bio", "Imm", "End", "Bga", "Coag"). Shown plays no part.
bool IsResultAmended(const QString& Department, qint64 SampleID, const QString& Code, const QString& Shown,
                     int site = 0);
// The same for many samples at once, in one statement: the amended tests of the
// samples as pairs of sample and code (the code case-folded); empty while the
// option is off.
QSet<QPair<qint64, QString>> AmendedResults(const QString& Department, const QList<qint64>& SampleIDs, int site = 0);
// With option GetLatestRunDate a number other than 0: the latest run time of
// the sample's results of the department ("" when none); otherwise RunTime.
QString GetLatestRunDateTime(const QString& Department, const QString& SampleID, const QString& RunTime);
// True when the phone log has a call about the sample.
bool CheckPhoneLog(const QString& SampleID);

// The workstation's computer name; "" when the system does not give one.
QString vbGetComputerName();

// ---- single-user locks of the batch-entry screens ----
// Keys: "OPTBATCHENTRYOCCULTBLOOD", "OPTBATCHENTRYOVA", "OPTBATCHENTRYERA".
// A lock is an Options row: Contents = the holding workstation, UserName = its
// user. Taking one is atomic: of two workstations asking at once, exactly one
// gets it. A lock left by a crash can be taken back by the same user on the
// same workstation.

// Takes the lock for this workstation and the logged-on user. False (and
// nothing written) when another workstation or user holds it.
bool MarkBatchEntryOccultBloodOpen4Use(const QString& Key);
// The user holding the lock; "" when it is free. ownLockIsFree: a lock held by
// this workstation and the logged-on user (only left by a crash, since the
// program runs once per workstation) counts as free.
QString getBatchOccultOpenStatus(const QString& Key, bool ownLockIsFree = false);
// Releases the lock if this workstation holds it; a lock held by another
// workstation stays.
void delBatchEntryOpenStatus(const QString& Key);

// The same on a given connection for a given workstation and user (the
// procedures above use the working site, this computer and the logged-on user).
bool takeBatchLock(db::Connection& c, const QString& Key, const QString& Machine, const QString& User);
QString batchLockHolder(db::Connection& c, const QString& Key, const QString& Machine = {}, const QString& User = {});
void releaseBatchLock(db::Connection& c, const QString& Key, const QString& Machine, const QString& User);

} // namespace qv
