#pragma once
// One semen analysis per sample: the sample's Demographics row, its results
// (SemenResults), the morphology pair of GenericResults ("SemenMorphResult",
// "SemenMorphDescription"), its comments ("Semen", "Demographic") and its "Z"
// print request. A sample is stored under the typed number plus SEMENOFFSET.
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
void SaveSemenMorphologyTitleOption(const QString& title);
// The morphology title after a click on it.
QString NextMorphologyTitle(const QString& title);

// ---- the sample's Demographics row ----

struct SemenDemographics {
    std::optional<bool> RooH; // none: not stored
    QDate RunDate;
    QDate SampleDate;
    QString SampleTime; // "hh:mm", or "" when none (also midnight)
    QDate RecDate;
    QString RecTime;
    QString Chart, AandE, PatName, Addr0, Addr1;
    QString Sex;     // as the box shows it: "Male", "Female" or ""
    QString DoB;     // dd/MM/yyyy, or ""
    QString Age, Ward, Clinician, GP, ClDetails, Hospital;
    bool Valid = false;
};
std::optional<SemenDemographics> LoadSemenDemographics(qint64 stored);

// ---- results ----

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

// What one button stores. Each part that is set is written, in one
// transaction: a failure raises and leaves every row as it was.
struct SemenSave {
    qint64 stored = 0;
    QString user;
    // The Demographics row with the screen's entries; Valid written only for
    // mode 0 (cleared) or 1 (set).
    std::optional<SemenDemographics> demographics;
    int demographicsMode = 4;
    // The results, stored with this validation mark; keepValid leaves a
    // validated row validated.
    std::optional<SemenResult> results;
    bool keepValid = false;
    std::optional<QString> morphologyValue, morphologyTitle;
    std::optional<SemenComments> comments;
    // The "Z" request after the rest (ward, clinician, GP, printer).
    bool print = false;
    QString printer;
    QString hospital; // the working site's name, stored as Hospital
};
void SaveSemenSample(const SemenSave& s);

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
