#pragma once
// Coagulation: the dictionary of CoagTestDefinitions, the presence test, the
// display form of units and the flags of a coagulation result. Codes are short
// numeric texts; old result rows may hold the test name, and the look-ups by
// code accept either where they say so. Failures are logged under "basCoagulation".
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

QString CoagCodeFor(const QString& TestName);        // test in use; "???" when none
QString CoagNameFor(const QString& Code);            // the code itself when unknown
QString CoagUnitsFor(const QString& Code);           // test in use; "???" when none
// Units of the test name as shown: the stored micro-sign form "ÆG/ML" as "ug/mL"; "???" when none.
QString ACoagUnitsFor(const QString& TestName);
// Decimals of the test by code or test name; 1 when unknown.
int CoagPrintFormat(const QString& CodeOrName);
bool AreCoagResultsPresent(const QString& SampleID);

// The names, decimals and in-use marks of a list's codes, read in one
// statement for the whole list: each answer is the one CoagNameFor,
// CoagPrintFormat or the code's definition would give by itself.
class CoagCodeFacts {
public:
    explicit CoagCodeFacts(const QStringList& codes);
    QString name(const QString& code) const;           // as CoagNameFor
    int printFormat(const QString& codeOrName) const;  // as CoagPrintFormat
    // Whether the code's first definition row is marked in use (false without one).
    bool inUse(const QString& code) const;

private:
    QList<QList<QVariant>> m_rows; // Code, TestName, DP, InUse
};

// Units as shown: an empty text gives an unset value; "ug/ml" for the stored
// micro-sign form of micrograms per millilitre (any case); "" for "INR";
// otherwise the trimmed text.
QVariant UnitConv(const QString& Units);

// The flag of a result against the definition of the code (or test name) for
// the age band: "X" outside the plausible range, "H" above, "L" below the
// sex's limits, else "". A result behind ">" (Greater) or "<" (Less) is compared
// without its sign and never with the plausible range. "" for a zero result
// without a sign and where no definition holds the age.
QString InterpCoag(const QString& Sex, const QString& Code, const QString& Result, int AgeInDays, bool Greater,
                   bool Less);
// The same flag against a definition row already read (its MaleLow, MaleHigh,
// FemaleLow, FemaleHigh, PlausibleLow and PlausibleHigh), for a list whose
// definitions are read together.
QString CoagFlagAgainst(const db::Row& Definition, const QString& Sex, const QString& Result, bool Greater, bool Less);

// "CL" when low is above the value; "CH" when high is not 0 and the value is above it.
QString InterC(float Value, float Low, float High);

} // namespace qv
