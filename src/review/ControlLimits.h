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

// Adds the material (its name as materialName gives it) with one row per code
// of a definition in use, unless a row of that name exists already; returns
// the name, empty for an empty one. One transaction.
QString createControlMaterial(LimitsDept dept, const QString& typed);

enum class LimitColumn { Mean, Sd };

// The value a cell's text stands for: none for an empty cell, else its leading
// number (0 when it has none).
std::optional<double> cellValue(const QString& text);

// Writes one value of the material's test (the row added when missing).
void saveLimit(LimitsDept dept, const QString& material, const QString& code, LimitColumn column,
               std::optional<double> value);

// Writes each given test's mean and SD onto the material, test by test: only
// the tests the material lists are written, the others keep their values. One
// transaction.
void pasteLimits(LimitsDept dept, const QString& material, const QList<LimitRow>& copied);

} // namespace qv::review
