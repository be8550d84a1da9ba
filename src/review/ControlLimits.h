#pragma once
// Control limits: per control material and test, the target mean and one
// standard deviation, in `Controls` (biochemistry; the entry screen shows mean
// +/- 2 SD beside a control sample's results) and `CoagControls`
// (coagulation). A material is named once and gets one row per test in use;
// each value is written as it is typed. A value not typed is NULL, which the
// entry screen reads as "no limits". Every function raises on a database
// failure.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

enum class LimitsDept { Bio, Coag };

// The material names, trimmed, in name order.
QStringList controlMaterialNames(LimitsDept dept);

// One test of a material.
struct LimitRow {
    QString code;                // `Parameter`
    QString name;                // biochemistry the long name ("???" unknown), coagulation the test name (else the code)
    std::optional<double> mean;
    std::optional<double> sd;    // `1sd`
};
// The material's tests in code order. One statement.
QList<LimitRow> readLimits(LimitsDept dept, const QString& material);

// Names a new material as biochemistry keeps it (upper case) or coagulation
// (as typed); trimmed.
QString materialName(LimitsDept dept, const QString& typed);

struct NewMaterial {
    enum Outcome {
        Made,        // one row per test in use
        NoName,      // an empty name: nothing to do
        Exists,      // a material of that name, in any letter case: `name` is its stored spelling
        NoTestInUse, // no row to make: the material would not be listed
    };
    Outcome outcome = NoName;
    QString name;
};

// Adds the material (its name as materialName gives it) with one row per code
// of a definition in use, unless a material of that name exists already in any
// letter case. One transaction.
NewMaterial createControlMaterial(LimitsDept dept, const QString& typed);
// Why a New made no material, for the user; empty when it made one or had no
// name.
QString newMaterialRefusal(LimitsDept dept, const NewMaterial& made);

enum class LimitColumn { Mean, Sd };

// True for a cell's text that is a number or the start of one as it is typed
// ("1.", "-", ".5"): digits, at most one point, a minus sign only first. A key
// that would make anything else is refused, so no letter is stored as 0.
bool limitTextAccepted(const QString& text);
// Said when a key is refused.
QString limitTextRefusal();

// The value a cell's text stands for: none for a text without a digit (an
// empty cell, a lone "-" or "."), else its number.
std::optional<double> cellValue(const QString& text);

// Writes one value of the material's test (the row added when missing).
void saveLimit(LimitsDept dept, const QString& material, const QString& code, LimitColumn column,
               std::optional<double> value);
// Writes one value typed into a cell over the value this workstation read (or
// last wrote) there: a value another workstation changed meanwhile, or the
// row it removed, raises db::ChangedElsewhere and nothing is written.
void typeLimit(LimitsDept dept, const QString& material, const QString& code, LimitColumn column,
               std::optional<double> loaded, std::optional<double> value);

// Writes the copied means and SDs onto the material as its grid shows it
// (`shown`: each test's code with the mean and SD the grid was drawn with or
// last wrote), test by test by code: a test the grid does not list, or the
// block does not hold, keeps its values. Each value is written only over the
// value shown: one changed at another workstation since the grid was drawn,
// or a test's row removed there, raises db::ChangedElsewhere (its key names
// the test, its columns the values) and nothing is written. One transaction.
void pasteLimits(LimitsDept dept, const QString& material, const QList<LimitRow>& shown,
                 const QList<LimitRow>& copied);

// The one sentence of a paste refused so (`changed`: "Albumin mean", ...):
// the grid then shows the material as stored and the copied values are still
// held for another Paste.
QString pasteRefusal(const QString& material, const QStringList& changed);

} // namespace qv::review
