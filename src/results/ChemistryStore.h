#pragma once
// What the chemistry tabs of the general entry screen read and write besides
// loading the result records (BIEResults): results typed in, deleted, marked
// and commented; the save, validation and withdrawal of a tab with its
// specimen condition and the sample's row; outstanding requests; split views;
// control materials; the add rows' test lists; duplicate rows.
//
// Everything runs on the working site. Writes that belong together run in one
// transaction; a failure raises (the screen's error trap logs it) and leaves
// everything as it was. Rows are found by the test code, never by a short name
// that two tests may share.
#include "db/GuardedWrite.h"
#include "frame/core/CommentEdits.h"
#include "results/ChemistryView.h"
#include "results/DemographicsStore.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

// ---- specimen condition (Masks, EndMasks, ImmMasks) ----
// Haemolysed, Slightly Haemolysed, Lipaemic, Old Sample, Grossly Haemolysed,
// Icteric: the columns h, s, l, o, g, J.
using SpecimenCondition = std::array<bool, 6>;
QString SpecimenConditionCaption(int index);
// The sample's row of the tab's table (biochemistry, endocrinology,
// immunology); nothing when there is none.
std::optional<SpecimenCondition> LoadSpecimenCondition(ChemTab tab, qint64 sample);
// The same row as stored (SampleID, h, s, l, o, g, J), for a tab that keeps
// what it loaded; nothing when there is none.
std::optional<db::Row> LoadSpecimenConditionRow(ChemTab tab, qint64 sample);
// The columns of the specimen-condition boxes, in box order.
QStringList SpecimenConditionColumns();
// The table of the tab's specimen condition ("Masks", "EndMasks", "ImmMasks").
QString SpecimenConditionTable(ChemTab tab);

// ---- the sample's row, as the chemistry saves read and write it ----
// The Demographics columns a chemistry tab's save writes, as stored when the
// tab read the sample: whether the row was there, Fasting, SampleDate, RooH
// and (the endocrinology category box) Category.
struct ChemistrySampleRow {
    qint64 sample = 0;
    bool existed = false;
    QVariant fasting, sampleDate, rooH, category; // as read (null when the row has none)
    QVariant forBga, valid;                        // the blood gas mark, the details' validation
};
ChemistrySampleRow LoadChemistrySampleRow(qint64 sample);

// ---- results typed in ----
struct TypedResult {
    ChemTab tab = ChemTab::Bio;
    qint64 sample = 0;
    QString code;
    QString value;
    QString units;
    QString sampleType;  // the code of list "ST"
    QDate runDate;
    QDateTime now;       // the run time (to the minute)
};

// ---- what a tab showed ----
// A result row as a tab showed it: its code, its value as read (trimmed, as
// the loads read it) and whether it was valid. A validation or a write of the
// row goes only while the row is still as shown.
struct ShownResult {
    QString code;
    QString result;
    bool valid = false;
    // The phone and check mark shown, for a write of the mark (read with the
    // value, so the click goes only over the mark it cycled from).
    std::optional<QString> mark = std::nullopt;
};

// ---- save and validation ----
struct ChemistrySave {
    ChemTab tab = ChemTab::Bio;   // Bio, End or Imm
    qint64 sample = 0;
    bool validate = false;        // the results shown become valid under the user's code
    bool withdraw = false;        // every result becomes unvalidated and is sent again (validate wins)
    // The results on the tab, each as shown: validation takes only these, so
    // a result the tab cannot show (no definition for the patient, another
    // category or sample type, another split) is never validated unseen, and
    // only while each still holds the value shown. A result of those tests
    // changed, added or deleted at another workstation meanwhile raises
    // db::ChangedElsewhere (its codes in `columns`) and nothing of the save is
    // kept. Unset: every result of the sample (a caller that shows no tab).
    std::optional<QList<ShownResult>> shown;
    // The tab's lock as read, where its boxes close on it (biochemistry: a
    // result of the sample valid closes the specimen condition, the fasting
    // label and the comment; immunology: every result valid closes its
    // comment). A save that neither validates nor withdraws is refused while
    // the lock is set, whether set when read or since (db::ChangedElsewhere
    // with Valid as the lock taken), and nothing is written. Unset: no lock
    // (a caller that read none).
    std::optional<bool> lockedAsRead;
    SpecimenCondition condition{};
    bool fasting = false;
    bool routine = false;         // the "Routine" option of the sample
    QDate runDate;
    QDate sampleDate;
    QTime sampleTime;             // invalid: the sample date alone
    // Results typed in and not stored yet: stored first, as AddTypedResult does
    // (each of this tab and sample).
    QList<TypedResult> typed;
    // The sample's comments, discipline and text, stored over the old ones
    // with the save when given (a caller that showed none).
    std::optional<QList<QPair<QString, QString>>> comments;
    // A screen that showed the comments gives the boxes the user changed, each
    // written over the comment as it read it (WriteComment; a new one records
    // `userName`): a comment changed, stored or deleted at another workstation
    // meanwhile raises db::ChangedElsewhere and nothing of the save is kept.
    QList<CommentEdit> commentEdits;
    // The locks of the other tabs' comments among them, as read
    // (CheckCommentLocks): checked before anything is written.
    QList<CommentLock> commentLocks;
    QString userName;
    bool recordRecent = false;    // the sample goes to the top of the user's recent samples
    // The category the tab loaded its results with (endocrinology and
    // immunology); the ranges shown are frozen with the save.
    QString category;
    // A tab that keeps what it loaded gives the edits of what the user
    // changed, each over the values it read:
    // - the specimen-condition boxes changed, each over its loaded value (the
    //   other boxes' loaded values in `unchanged`, which guard only the
    //   delete); a row loaded absent is added with every box as shown, the
    //   row is deleted, while every box is still as loaded, when all are clear;
    // - the Demographics columns changed (Fasting, SampleDate, RooH); the run
    //   date and Faxed go only with a change; a row loaded absent is added
    //   with what the tab shows while it is still absent.
    // Nothing changed, nothing written; a row changed elsewhere raises
    // db::ChangedElsewhere and nothing of the save is kept. Unset: the row is
    // written from `condition` and the fields above (a caller that loaded none).
    std::optional<db::RowEdit> conditionEdit;
    std::optional<db::RowEdit> sampleRow;
};
// The typed results, the ranges of the results not yet frozen (as the tab
// shows them, results::FreezeShownRanges), validation or its withdrawal, the specimen-condition row
// (written when a box is ticked, deleted when none is), the sample's
// Demographics row (added when missing), the comments and the recent samples,
// in one transaction: one commit. Biochemistry keeps a run date already
// stored; endocrinology and immunology write it every time. A withdrawal on
// immunology makes the withdrawing user the operator. Nothing for sample 0.
// True when the sample's Demographics row was written.
bool SaveChemistryTab(const ChemistrySave& s, const QString& userCode);

// The blood gas save: the ranges not yet frozen are frozen; with validate
// the sample's rows of the tests the tab shows become valid under the user's
// code; then the sample's Demographics row (added with
// ForESR 0 when missing). Nothing for sample 0.
struct BloodGasSave {
    qint64 sample = 0;
    bool validate = false;
    // The results on the tab, each as shown: a result it cannot show is never
    // validated unseen, nor one changed meanwhile (as ChemistrySave::shown).
    QList<ShownResult> shown;
    bool fasting = false;
    bool routine = false;
    QDate runDate;
    QDate sampleDate;
    QTime sampleTime;
    // The Demographics columns changed, as ChemistrySave::sampleRow.
    std::optional<db::RowEdit> sampleRow;
    // The comment boxes changed, each over the comment as read, stored in the
    // same transaction (as ChemistrySave::commentEdits), by `userName`, after
    // their locks were checked (CheckCommentLocks).
    QList<CommentEdit> commentEdits;
    QList<CommentLock> commentLocks;
    QString userName;
};
// True when the sample's Demographics row was written.
bool SaveBloodGas(const BloodGasSave& s, const QString& userCode);
// The sample's Demographics row as the blood gas tab showed it: its ForBGA
// mark as read and whether the patient details were shown validated.
struct BloodGasSampleShown {
    bool existed = false;
    QVariant forBga;
    bool validated = false;
};
// The blood gas validate button: the sample's rows of the tests the tab shows
// valid under the user's code, and the sample's ForBGA mark; a result changed
// meanwhile refuses the lot (as ChemistrySave::shown). Given the sample's row
// as shown, the mark goes only over the mark shown, and not into details
// validated at another workstation since they were shown not validated
// (Valid as the lock taken): refused, nothing is validated.
void ValidateBloodGasAsShown(qint64 sample, const QList<ShownResult>& shown, const QString& userCode,
                             const std::optional<BloodGasSampleShown>& sampleShown = std::nullopt);
// The same for a caller that shows no values (the tests by code only).
void ValidateBloodGas(qint64 sample, const QStringList& shownCodes, const QString& userCode);
// The sample's blood gas rows of the tests shown become valid under the user's
// code (with `onlyNotValid`, rows already valid are left as they are). Every
// blood gas validation goes through it: a row without a definition for the
// patient is not on the tab, and is never validated unseen. Given the rows as
// shown, only while they are still so (else db::ChangedElsewhere, nothing
// validated); then a result already valid keeps who validated it, and
// `onlyNotValid` (a print) leaves one validated elsewhere meanwhile, which
// the tab's validation and save take as a lock (CheckResultsAsShown).
void ValidateShownBloodGas(db::Connection& c, qint64 sample, const QStringList& shownCodes, const QString& userCode,
                           bool onlyNotValid);
void ValidateShownBloodGas(db::Connection& c, qint64 sample, const QList<ShownResult>& shown, const QString& userCode,
                           bool onlyNotValid);

// The validation of a print (a prepare step of QueueEntryPrint, whose request
// freezes the chemistry ranges in the same transaction): the sample's rows of
// the listed codes in the
// department's result table ("Bio", "End", "Imm") that are not all valid
// become valid under the user, then rows of those codes without an operator
// get the user. Nothing for an empty list.
void ValidateTests(const QString& department, qint64 sample, const QStringList& codes, const QString& userCode);
// The same for the rows a tab shows, each only while it holds the value shown:
// a result of those tests changed, added or deleted at another workstation
// meanwhile raises db::ChangedElsewhere (its codes in `columns`) and nothing
// is validated. Coagulation ("Coag") validates so too, its user in UserName.
void ValidateTestsAsShown(const QString& department, qint64 sample, const QList<ShownResult>& shown, const QString& userCode);

// What a validation does with a result the tab showed not valid and another
// workstation validated since: the validate and save roads take it as a lock
// (nothing of theirs goes over it); a print, which validates only what is not
// valid yet, leaves it with who validated it.
enum class ValidatedMeanwhile { Lock, Leave };
// Inside the caller's transaction, under the rows' lock: raises
// db::ChangedElsewhere (the codes in `columns`) unless the sample's rows of the
// shown tests in the result table are those shown, each with its value, and
// those shown valid are still valid (not withdrawn elsewhere meanwhile); with
// ValidatedMeanwhile::Lock, one shown not valid and valid now raises it with
// Valid as the lock taken. The validation is read with the values: no
// statement of its own.
void CheckResultsAsShown(db::Connection& c, const QString& table, qint64 sample, const QList<ShownResult>& shown,
                         ValidatedMeanwhile meanwhile = ValidatedMeanwhile::Lock);
// Inside the caller's transaction, under the row's lock: raises
// db::ChangedElsewhere unless the sample's result row of the code is as shown:
// gone names nothing, another value names the code, valid now though shown
// not valid has Valid as the lock taken, a mark given and changed names PC.
void HoldResultAsShown(db::Connection& c, const QString& table, qint64 sample, const ShownResult& shown);

// The sample has a valid result in the tab's table (the biochemistry tab's lock).
bool AnyResultValid(ChemTab tab, qint64 sample);

// ---- results typed in, marked, commented, deleted ----
// The writes of one result row below take the row as the tab showed it
// (`asShown`): a row changed, deleted or validated at another workstation
// since (validated while it was not shown valid) raises db::ChangedElsewhere
// (Valid as the lock taken for a validation) and nothing is written.
//
// Inserts the unvalidated, unprinted row and, in the same transaction, removes
// the request it satisfies (blood gas: marks the sample's ForBGA instead). A
// biochemistry creatinine moves the automatic eGFR with it (FollowCreatinine).
// False, and nothing written, when the sample already holds a result of the
// code (stored elsewhere since the tab was read).
bool AddTypedResult(const TypedResult& r);
// The bad-sample result: valid and printed under the user's code. Given the
// result as the tab typed or showed it, only while the row still holds it
// and is not validated meanwhile (as the writes above).
void MarkResultValidPrinted(ChemTab tab, qint64 sample, const QString& code, const QString& userCode,
                            const std::optional<ShownResult>& asShown = std::nullopt);
// Deletes the sample's result row of the code (its repeats stay); a
// biochemistry creatinine takes the automatic eGFR with it (FollowCreatinine),
// in one transaction.
void DeleteResult(ChemTab tab, qint64 sample, const QString& code,
                  const std::optional<ShownResult>& asShown = std::nullopt);
// Stores the phone and check mark of the sample's result of the code.
void SetPhoneMark(ChemTab tab, qint64 sample, const QString& code, const QString& mark,
                  const std::optional<ShownResult>& asShown = std::nullopt);
// Stores the comment of the sample's result of the code (biochemistry: its
// first 100 characters); the results service sends the row again. Given the
// comment the tab showed (`shown`, as read), it is written only over that:
// one changed at another workstation since, or the result deleted there,
// raises db::ChangedElsewhere and nothing is written.
void SetResultComment(ChemTab tab, qint64 sample, const QString& code, const QString& comment,
                      const std::optional<QString>& shown = std::nullopt,
                      const std::optional<ShownResult>& asShown = std::nullopt);
// Stores the sample's category (the endocrinology category box); "Default"
// is stored as no category. Written over the category as read (`loaded`):
// one changed at another workstation since raises db::ChangedElsewhere; the
// same category, no statement. False when nothing was written.
bool SetSampleCategory(qint64 sample, const QString& category, const QVariant& loaded);

// The sample type of the sample's first result in the department's result
// table ("Bio", "End", "Imm", "Bga"); "" when it has none.
QString GetSampleType(const QString& department, const QString& sampleId);

// True when the sample has rows in the department's repeat table.
bool HasRepeats(ChemTab tab, qint64 sample);

// ---- outstanding requests ----
struct OutstandingRequest {
    QString shortName;
    QString code;
};
// Biochemistry: the tests whose definition matches a request's code and sample
// type, each once. Endocrinology and immunology: one row per request row, by
// the short name of its code.
QList<OutstandingRequest> OutstandingRequests(ChemTab tab, qint64 sample);
// Deletes the sample's requests of the code.
void RemoveRequest(ChemTab tab, qint64 sample, const QString& code);
// Deletes every request of the sample in the department.
void RemoveAllRequests(ChemTab tab, qint64 sample);

// ---- split views ----
// The codes of the tests of split 1 or 2 (Bio, End, Imm), in print order.
QStringList SplitCodes(ChemTab tab, int split);

// ---- control materials ----
// True when the trimmed chart number is the name of a control material
// (ControlNames, compared in upper case); false for a blank one.
bool IsControl(const QString& chart);
// The two-standard-deviation limits of the material's test; nothing unless
// both mean and 1sd are stored.
struct ControlLimits {
    double low = 0;
    double high = 0;
};
std::optional<ControlLimits> ControlLimitsFor(const QString& controlName, const QString& code);
// The limits of every test of the material, by test code as the database
// compares it (db::boundKey), in one read (a control run shows them all).
QHash<QString, ControlLimits> ControlLimitsOf(const QString& controlName);

// ---- definitions ----
// A column of the department's definition of the test for the patient's age
// band (category ignored for Bio and Bga): "" when none. Age as the result
// load takes it (the run date, 9125 days when the date of birth is unknown).
QString GetAnyFieldFromTestDefinitions(const QString& column, const QString& code, qint64 sample,
                                       ChemTab tab, const QString& category);
// True when the test of the code belongs to this site (the definition's
// Hospital, trimmed, equals HospName, any case).
bool TestOfThisSite(ChemTab tab, const QString& code, qint64 sample, const QString& category);

// The short names of the add row's test list for a sample type text (list
// "ST"): biochemistry every in-use definition whose sample type's text begins
// with it, in print order (a name with two print orders twice); endocrinology
// the type's code, in print order; immunology of this site only, by name;
// blood gas the type's first letter, by name. The last three each name once.
QStringList TestList(ChemTab tab, const QString& sampleTypeText);
// The units of the test of a short name; "" when none.
QString UnitsForTest(ChemTab tab, const QString& shortName);
// The code of a short name in the department's dictionary ("???" when none).
QString CodeForShort(ChemTab tab, const QString& shortName);

// ---- duplicates ----
// One result row as the tab shows it.
struct ShownRun {
    QString code;
    QString result;
    QDateTime runTime; // to the minute; invalid when the row has none
    bool valid = false;
};
// Of the rows shown, per code with two or more: biochemistry removes the
// earliest (the automatic eGFR follows the creatinine kept), the others all
// but the latest; one transaction. Each row goes only while it still holds
// what was shown (result, run time, validation): one changed or validated at
// another workstation meanwhile refuses the lot (db::ChangedElsewhere;
// locksTaken names Valid for a row validated meanwhile). Rows stored after
// the tab was read are not touched.
void RemoveDuplicates(ChemTab tab, qint64 sample, const QList<ShownRun>& shown);

// ---- immunology ----
// True when a test of the long names is an allergy test.
bool AnyAllergyTest(const QStringList& longNames);
// True when the sample has a biochemistry result of one of the protein codes
// (options BIOCODEFORALB, BIOCODEFORUPROT, BIOCODEFORGLOB, BIOCODEFOR24UPROT,
// BIOCODEFORTPROT, BIOCODEFOR24VOL).
bool HasBioProteinResults(qint64 sample);

} // namespace qv
