#pragma once
// The sample's row of Demographics as the general entry screen reads and
// writes it: one row per sample (key SampleID). The screen stores what it
// shows with one insert-or-update; validation and the urgent mark are single
// updates of the row.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QList>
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

// What the general entry screen stores.
struct DemographicsEntry {
    qint64 SampleID = 0;
    QString Chart, AandE, PatName;
    QDate DoB;               // invalid: stored as NULL
    QString Age, Sex;        // Sex: one upper-case letter or ""
    QString Addr0, Addr1, Ward, Clinician, GP, ClDetails, Hospital, Category;
    QDateTime SampleDate, RecDate;
    QDate RunDate;
    bool RooH = true;
    bool Fasting = false;
    bool Urgent = false;
};

// Column widths the screen cuts what is typed to before writing.
inline constexpr int DemographicsSourceWidth = 50;   // Ward, Clinician, GP
inline constexpr int DemographicsClDetailsWidth = 30;

// What an entry screen read of the sample's row, to tell at save time whether
// another workstation changed it meanwhile: whether the row existed and every
// column the screen's save changes on it (not who saved or validated last). A
// screen that writes some of them itself through another save (a result tab's
// dates and fasting mark, the category, the urgent mark) reads it again after.
struct DemographicsStamp {
    bool exists = false;
    QList<QVariant> values;
    bool operator==(const DemographicsStamp&) const = default;
};
DemographicsStamp ReadDemographicsStamp(qint64 sampleId);

// Inserts the row, or updates the sample's row when it exists. An insert also
// sets FAXed 0, DateTimeDemographics and RecordDateTime to the server's time
// and Operator to the user; an update leaves those, Valid and the columns of
// other departments as they are. UserName becomes the user either way.
// With `loaded`, the row must still be as read then (checked and written in one
// transaction, the row held meanwhile); a screen that read no row only adds one,
// and finding one stored meanwhile (another workstation's first save) is a change
// too: else nothing is written and db::ConcurrencyError is raised.
void SaveDemographicsRecord(const DemographicsEntry& e, const QString& user, const DemographicsStamp* loaded = nullptr);

// Sets Valid (1 or 0) and UserName on the sample's row; false when there is none.
bool SetDemographicsValid(qint64 sampleId, bool valid, const QString& user);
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
