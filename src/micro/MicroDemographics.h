#pragma once
// The Demographics row of a microbiology sample as the microbiology sample
// screen reads and writes it (keyed by the stored number). The screen writes
// only its own columns: Urgent, Fasting, Category, the print stamps and the
// release columns are never touched. Valid and UserName are written by
// validation only; DateTimeDemographics is stamped by the first save and kept.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include "db/Sql.h"
#include "frame/core/CommentEdits.h"
#include "micro/MicroSite.h"
#include "micro/PrintValidLog.h"
#include <functional>
#include <optional>

namespace qv::micro {

// The clinical details are kept to this many characters; the screen's box
// takes no more, so what is stored is what was shown.
inline constexpr int MicroClDetailsWidth = 50;

// What the screen shows (texts as in their boxes).
struct MicroDemographics {
    QString Chart, AandE, PatName;
    QDate DoB;                  // invalid: no date of birth
    QString Age, Sex;           // Sex: "Male", "Female", a letter or ""
    QString Addr0, Addr1, Ward, Clinician, GP, ClDetails, Hospital;
    QDate SampleDate, RecDate, RunDate;
    QTime SampleTime, RecTime;  // invalid: the box holds no valid time
    bool Routine = true;
    bool Pregnant = false, PenicillinAllergy = false;
};

// The stored row as the screen loads it.
struct StoredMicroDemographics {
    db::Row row;              // as read, for a save over what was loaded
    MicroDemographics shown;  // SampleTime/RecTime invalid when stored at 00:00
    QDateTime SampleDateTime, RecDateTime, RunDateTime, DoBDateTime;
    std::optional<bool> RooH; // null: the screen keeps its own choice
    QString Sex;              // as stored
    bool Valid = false;
    QString UserName;
    QDateTime DateTimeDemographics;
    bool releasedToResultsService = false; // as ReleasedToResultsService answers
};

std::optional<StoredMicroDemographics> LoadMicroDemographics(qint64 storedId);

// True when there is no row or a shown value differs from it (texts trimmed;
// times only when the box holds a valid time).
bool MicroDemographicsChanged(const MicroDemographics& shown, const std::optional<StoredMicroDemographics>& stored);

// A stored patient detail that the save would overwrite and that the
// laboratory asks to confirm (options MicroConfirmChangeName, ...DoB,
// ...Chart, ...Ward, ...Clinician at "True", their default).
struct ConfirmChange {
    QString field;     // "Name", "DoB", "Chart", "Ward", "Clinician"
    QString stored;    // as stored (DoB "dd/mm/yyyy", name trimmed)
    QString shown;
};
// The changes to confirm, in the order they are asked: only a stored value
// that is not blank and differs from the shown one other than in letter case
// or surrounding blanks.
QList<ConfirmChange> ChangesToConfirm(const MicroDemographics& shown, const StoredMicroDemographics& stored);

// Inserts or updates the sample's row with the screen's columns (Ward,
// Clinician, GP and ClDetails cut to 50 characters, Operator to 20), and then
// stamps DateTimeDemographics when it is still empty. The received time is
// the present time when the box holds none.
void SaveMicroDemographics(qint64 storedId, const MicroDemographics& d, const QString& user,
                           const QDateTime& now = QDateTime::currentDateTime());

// An edit of the sample's demographics: the row as loaded (none: the sample
// had none), the boxes as shown right after the load and as shown now.
struct MicroDemographicsEdit {
    std::optional<db::Row> loaded;
    MicroDemographics atLoad;
    MicroDemographics now;
};
// Writes the columns whose boxes changed since the load, each only over the
// value loaded (a typed ward, clinician, GP or clinical details cut to 50,
// as the boxes take them; an untouched one, also a longer one stored by
// another program, is left as it is), Operator only with them. A sample
// without a row gets one with every column as shown. Raises
// db::ChangedElsewhere naming the columns when another workstation changed
// one of them meanwhile, or with Valid among its locks taken when the row was
// validated when read or since. True when something was written.
// Whether two showings of the demographics would store the same columns.
bool SameMicroDemographics(const MicroDemographics& a, const MicroDemographics& b);
// The row read again for another reason than a refusal of the demographics'
// own save: `stored`, but each column still typed (`typed.now` differs from
// the boxes as first loaded, `typed.atLoad`, and as painted from `stored`,
// `atLoadNow`) keeps the value it was typed over (`typed.loaded`), so a
// change another workstation made to it is refused by the save of the typing.
db::Row MicroDemographicsTypedOver(const MicroDemographicsEdit& typed, const db::Row& stored,
                                   const MicroDemographics& atLoadNow);
// `asLoaded`, when given, receives the row the record holds as loaded after
// the save: the columns written as the save's transaction stored them, every
// other column as it was read at the load (never read again, so that a change
// made meanwhile at another workstation to a box still showing the old text
// is refused, not written over, by a later save).
bool SaveMicroDemographicsEdit(qint64 storedId, const MicroDemographicsEdit& e, const QString& user,
                               const QDateTime& now, std::optional<db::Row>* asLoaded = nullptr);

// The demographics tab's save: the site details (as SaveMicroSiteDetails,
// over `siteLoaded`) and, when given, the demographics edit, together.
void SaveMicroSampleDetails(qint64 storedId, const std::optional<MicroSiteRecord>& siteLoaded, const QString& site,
                            const QString& siteDetails,
                            const QStringList& antibiotics, const std::optional<MicroDemographicsEdit>& demographics,
                            const QString& user, const QDateTime& now, std::optional<db::Row>* asLoaded = nullptr);

// What one button of the sample screen writes of a sample besides its
// results: the comments that changed (each over the comment loaded) and,
// when `details` is set, the site details and the demographics.
struct MicroSampleWrites {
    qint64 stored = 0;
    QString user;
    QDateTime now;
    QList<CommentEdit> comments;
    bool details = false;
    QString site, siteDetails;
    QStringList antibiotics;
    // The site row as the screen loaded it (none: no row then).
    std::optional<MicroSiteRecord> siteLoaded;
    std::optional<MicroDemographicsEdit> demographics;
    // The result section the button writes, as the screen read it: checked
    // before anything is written (CheckSectionAsRead), so nothing of the
    // button's work is stored over a section validated or locked meanwhile.
    std::optional<SectionAsRead> section;
    SectionWrite sectionWrite = SectionWrite::Results;
    // The sections the comments written stand in (the medical scientist's
    // and consultant's comments in the culture's, the urine comment in the
    // urine's), as the screen read them: a comment is written into no section
    // validated since, nor locked where the lock closes its box, as the
    // section's own results are not.
    QList<SectionAsRead> commentSections;
};

// Writes them and then runs `results` (the result section's own writes, or
// a validation's) in one transaction: a failure at any statement keeps
// nothing of the button's work. A comment changed elsewhere meanwhile raises
// db::ChangedElsewhere.
// `demographicsAsLoaded`, when given and the demographics are written,
// receives their row as loaded after the save (see SaveMicroDemographicsEdit).
void SaveMicroSample(const MicroSampleWrites& w, const std::function<void()>& results = {},
                     std::optional<db::Row>* demographicsAsLoaded = nullptr);

// The demographic comment pick list (Lists type "DE") in list order, then by code.
QStringList DemographicCommentTexts();
// The text of the ward in use at the hospital (by code) whose text or code
// is the typed one, trimmed; empty when none is (unasked for a text longer
// than SourceWidth).
QString WardInUse(const QString& hospitalCode, const QString& typed);

// Sets Valid and UserName of the sample's row; false when there is none.
// `asLoaded` (the row as the screen loaded it) takes the two columns as
// written: the validation road's own write is the lock as loaded.
bool SetMicroDemographicsValid(qint64 storedId, bool valid, const QString& user,
                               std::optional<db::Row>* asLoaded = nullptr);
// Validates the sample's row as the user saw it: Valid = 1 and UserName, only
// while each column whose box is as loaded (`e`: the row as read, the boxes
// at load and now) still holds the value read, so details another
// workstation changed since are never validated unseen
// (db::ChangedElsewhere naming them, nothing written). False when the
// sample has no row.
bool ValidateMicroDemographicsAsShown(qint64 storedId, const MicroDemographicsEdit& e, const QString& user,
                                      const QDateTime& now);

// The patient of a chart or A and E number in the patient feed, as the
// screen's look-up shows it: a doubled single quote in the name or the first
// address line is shown as one (the feed's own row stays as it is).
struct FeedPatient {
    QString Chart, PatName, DoB, Sex, Addr0, Addr1, Ward, Clinician; // DoB "dd/mm/yyyy" or ""
};
// kind: "CHART" or "AandE"; nothing, unasked, for a number longer than its
// column's width (ChartWidth, AandEWidth).
std::optional<FeedPatient> FindFeedPatient(const QString& kind, const QString& number);

} // namespace qv::micro
