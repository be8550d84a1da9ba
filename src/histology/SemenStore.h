#pragma once
// One semen analysis per sample: the sample's Demographics row, its results
// (SemenResults), the morphology pair of GenericResults ("SemenMorphResult",
// "SemenMorphDescription"), its comments ("Semen", "Demographic") and its "Z"
// print request. A sample is stored under the typed number plus SEMENOFFSET.
#include "frame/core/CommentEdits.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// The stored number of a typed semen number (64-bit).
qint64 SemenStoredNumber(qint64 typed);
qint64 SemenOffset();

inline const QString AspermiaCount = QStringLiteral("Aspermatazoa/None Seen");
inline const QString AbnormalFormsTitle = QStringLiteral("% Abnormal Forms");
inline const QString NormalFormsTitle = QStringLiteral("% Normal Forms");
// The morphology title option, "% Abnormal Forms" when not set.
QString SemenMorphologyTitleOption();
// Over the option as the screen read it (SemenMorphologyTitleOption): one
// set at another workstation meanwhile raises db::ChangedElsewhere, nothing written.
void SaveSemenMorphologyTitleOption(const QString& title, const QString& read);
// The morphology title after a click on it.
QString NextMorphologyTitle(const QString& title);

// ---- the rows of a sample as the screen loads them ----

// Each row as read; none where the sample has none: the Demographics row,
// the results, the morphology pair of GenericResults and the two comments.
struct SemenRows {
    std::optional<db::Row> demographics, results;
    std::optional<db::Row> morphologyValue, morphologyTitle;
    std::optional<db::Row> semenComment, demographicComment;
};
// Four statements.
SemenRows LoadSemenRows(qint64 stored);

// ---- results, as the report and the tests read them ----

struct SemenResult {
    QString Volume, SemenCount, Consistency, SpecimenType;
    QString Motility[5]; // progressive, non-progressive, non motile, motile, slow progressive
    bool Valid = false;
    bool ordered = false; // a row without any result (an ordered analysis)
};
std::optional<SemenResult> LoadSemenResult(qint64 stored);

struct SemenMorphology {
    QString value; // "" when none is stored
    QString title; // the stored title, "" when none
};
SemenMorphology LoadSemenMorphology(qint64 stored);

struct SemenComments {
    QString semen, demographic;
};
SemenComments LoadSemenComments(qint64 stored);

// ---- an action's writes ----

// The morphology as loaded (each row, none when absent) and as the boxes hold
// it now: a value with its title stores both rows, an empty value deletes them.
struct SemenMorphologyEdit {
    std::optional<db::Row> value, title;
    QString nowValue, nowTitle;
};

// What one button stores: only what changed, each row over the values this
// workstation loaded (db::writeEdit), all in one transaction: a row changed
// elsewhere meanwhile raises db::ChangedElsewhere, a failure raises, and in
// both cases nothing of the action is kept.
struct SemenSave {
    qint64 stored = 0;
    QString user;
    QString hospital; // the working site's name, stored as Hospital on a changed row
    // The Demographics row: its changed columns (Valid among them when the
    // action validates); a row not yet stored is inserted with every column as
    // shown. The stamps go only onto a row that had a change.
    db::RowEdit demographics;
    // The results row likewise (Valid among the changes of a validation),
    // with its lock (Valid as read): while the results are validated, as
    // read or since, nothing the validation closes is written (the results,
    // the morphology, the comments, the requester and the dates; the
    // patient's identity stays open), and the whole action is refused
    // (db::ChangedElsewhere with Valid among its locks taken).
    db::RowEdit results;
    std::optional<SemenMorphologyEdit> morphology;
    QList<CommentEdit> comments;
    // The "Z" request after the rest (ward, clinician and GP as shown).
    bool print = false;
    QString printer, ward, clinician, gp;
};
void SaveSemenSample(const SemenSave& s);
// The Demographics columns a validated analysis closes: the requester and
// the dates (the patient's identity stays open).
const QStringList& SemenDetailsClosedByAnalysis();

// The stored sample date: the date with the typed time when it is valid.
QDateTime SemenDateTime(const QDate& date, const QString& time);

// ---- checks before an action ----

enum class SemenAction { Save, SaveHold, Validate, Print, PrintHold };
struct SemenCheckInput {
    QString number, name, ward, gp;
    bool foreignHospital = false;
    QDate runDate, sampleDate;
};
// The first failing check that ends the action with a message ("Must have Lab
// Number." ...); "" when the action may go on. The sex question and the
// foreign-hospital confirmation are asked by the screen (see the two below).
QString SemenActionRefusal(SemenAction a, const SemenCheckInput& in);
bool AsksSex(SemenAction a);
bool ConfirmsHospital(SemenAction a);

// ---- others ----

// Adds an empty results row (an ordered analysis) when the sample has none.
void OrderSemenAnalysis(qint64 stored);
// The nearest sample with results below (next false) or above the stored
// number; nothing when there is none.
std::optional<qint64> AdjacentSemenSample(qint64 stored, bool next);
// True when an earlier sample of that patient name has results.
bool HasEarlierSemen(const QString& name, qint64 stored);
// True when the audit copies hold a row of the sample.
bool HasSemenAudit(qint64 stored);

} // namespace qv
