#pragma once
// The sample's row of Demographics as the general entry screen reads and
// writes it: one row per sample (key SampleID). The screen writes only the
// columns the user changed, over the values it loaded; validation and the
// urgent mark are single updates of the row.
#include "db/GuardedWrite.h"
#include "frame/core/CommentEdits.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QList>
#include <functional>
#include <optional>

namespace qv {

// The columns the general entry screen shows.
struct DemographicsRecord {
    qint64 SampleID = 0;
    QString Chart, AandE, PatName;
    QDateTime DoB;           // invalid when not given
    QString Age, Sex;        // Sex: "M", "F" or ""
    QString Addr0, Addr1, Ward, Clinician, GP, ClDetails, Hospital, Category;
    QDateTime SampleDate, RecDate, RunDate; // invalid when not given
    std::optional<bool> RooH; // not given: the screen keeps its own choice
    bool Fasting = false;
    int Urgent = 0;
    bool Valid = false;
    QString UserName;
    QString HYear; // the case year of a histology or cytology case (trimmed)
};

// The sample's row, or nothing when the sample has none.
std::optional<DemographicsRecord> LoadDemographicsRecord(qint64 sampleId);

// Column widths the screen cuts what is typed to before writing.
inline constexpr int DemographicsSourceWidth = 50;   // Ward, Clinician, GP
inline constexpr int DemographicsClDetailsWidth = 30;

// The sample's row as stored (names and texts as read, nothing trimmed), or
// nothing when the sample has none: what the screen's edit record loads.
std::optional<db::Row> LoadDemographicsRow(qint64 sampleId);

// ---- comments a validation closes ----
// A comment box of the entry screen that closes while its department's
// results are validated, as its tab read the lock: the biochemistry and
// haematology comments while a result of the sample is valid, the
// immunology and coagulation comments while every one is.
struct CommentLock {
    QString discipline; // as the comment is stored: "Biochemistry", "Haematology", "Immunology", "Coagulation"
    bool lockedAsRead = false;
};

// What the general entry screen's demographics save stores, in one
// transaction: the row's changed columns over the values the screen loaded
// (db::writeEdit), the comments changed, and the print log's "D" line.
struct DemographicsSave {
    qint64 sample = 0;
    // The row edit. A row loaded absent holds every column as shown (the
    // sample's first save); it is added only while still absent.
    db::RowEdit row;
    QString user;
    bool fasting = false; // a new row's fasting mark (the chemistry tabs own it after)
    QList<QPair<QString, QString>> comments; // discipline, text: only those changed
    // The comments changed with the rows they were loaded from: when given,
    // each is written over its row as loaded (WriteComment) instead of
    // `comments`, so a comment stored meanwhile elsewhere is refused.
    QList<CommentEdit> commentEdits;
    // The locks of those comments as their tabs read them (CheckCommentLocks).
    QList<CommentLock> commentLocks;
};
// An existing row takes the changed columns, UserName (and PatSound with a
// changed name) and nothing else, so a column another workstation changed
// meanwhile stays, and one this save changed too is refused
// (db::ChangedElsewhere). A new row also takes FAXed 0, Operator and the
// server's time in DateTimeDemographics and RecordDateTime, which the printing
// program and the feed read; DateTimeDemographics is also set, the first time
// only, by any save that stored something. Nothing changed: no statement.
// A comment a validation closes (LockedComments) is left out, the patient's
// details stored all the same: the disciplines of those left out are
// returned, for their boxes to stay typed.
// Raises on any failure; nothing of the save is kept then.
QStringList SaveDemographicsEdit(const DemographicsSave& s);

// The disciplines of the changed comments of `edits` whose lock was set when
// their tab read it, or is set now. A comment whose tab read no lock (no
// entry in `locks`) is open. Run it inside the transaction that writes them.
QStringList LockedComments(db::Connection& c, qint64 sample, const QList<CommentEdit>& edits,
                           const QList<CommentLock>& locks);
// Refuses the save when a comment of `edits` is locked (LockedComments):
// db::ChangedElsewhere with Valid as the lock taken, so that nothing is
// written over a validated report.
void CheckCommentLocks(db::Connection& c, qint64 sample, const QList<CommentEdit>& edits,
                       const QList<CommentLock>& locks);
// Writes the entry screen's changed comments (WriteComments) in one
// transaction, after CheckCommentLocks: all of them or none. `with` (a write
// that goes with the comments) runs in the same transaction, also when no
// comment changed.
void WriteEntryComments(qint64 sample, const QList<CommentEdit>& edits, const QString& user,
                        const QList<CommentLock>& locks, const std::function<void()>& with = {});

// Sets Valid (1 or 0) and UserName on the sample's row; false when there is none.
bool SetDemographicsValid(qint64 sampleId, bool valid, const QString& user);
// Validates the sample's row as the user saw it: Valid = 1 and UserName,
// only while each column of `shown` (column and value as read) still holds
// that value, so details another workstation changed since they were shown
// are never validated unseen (db::ChangedElsewhere naming them, nothing
// written). False when the sample has no row.
bool ValidateDemographicsAsShown(qint64 sampleId, const db::Values& shown, const QString& user);
// Clears the sample's urgent mark.
void ClearDemographicsUrgent(qint64 sampleId);

// What a time box ("__:__", blanks shown as "_") holds: nothing typed, a
// time, or something that is not one (a part-typed "12:3_", or "25:00"),
// which the save refuses with "Invalid Time" rather than store as no time.
struct TypedTime {
    bool empty = true; // no digit typed
    QTime time;        // the time typed; invalid when it is not a time
    bool invalid() const { return !empty && !time.isValid(); }
};
TypedTime ReadTimeBox(const QString& shown);

// The order of the sample, received and run dates (taken by day): the
// refusal the demographic saves show, or an empty text when they are in order.
QString DateOrderRefusal(const QDate& sampleDate, const QDate& recDate, const QDate& runDate);

} // namespace qv
