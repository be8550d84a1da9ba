#pragma once
// Haematology (HaemTestDefinitions) and coagulation (CoagTestDefinitions)
// definitions: one row per analyte or test, age band and site. Their screens
// show this site's bands and save at every change, without versions.
//
// Every haematology save stamps UPDATEs ("HaemTest" and the time) for the
// programs outside that share the database. A coagulation test added here also
// gets its Coagtranslation row (the analyser's code), read only outside.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// ---- haematology ----

// The analytes with rows at the site, by name.
QStringList HaemAnalytes(int site = 0);
// The analyte's bands at the site, in AgeToDays order (an empty end reads 0).
AgeBands HaemBands(const QString& analyte, int site = 0);
std::optional<db::Row> HaemBandRow(const QString& analyte, const AgeBand& band, int site = 0);

struct HaemDetails {
    bool doDelta = false;
    QString deltaValue, maleLow, maleHigh, femaleLow, femaleHigh, plausibleLow, plausibleHigh;
    QString checkTime; // empty saves 1
    QString printFormat;
    bool viewOnWard = false;
};
// The band's row at the site (added when missing; an empty range limit is 0,
// an empty plausible limit none, the delta value the number its text begins
// with), the decimals and View on Ward of every row of the analyte at the
// site, and one change stamp; one transaction. Without a band only the stamp
// is written; a range limit that is not a number writes nothing (false).
bool SaveHaemDetails(const QString& analyte, const std::optional<AgeBand>& band, const HaemDetails& d, int site = 0);
// The edits of the analyte shown, each column over the value the screen
// loaded: the band's ranges and delta rule on the band's row alone, the
// decimals and View on Ward on every row of the analyte at the site, checked
// against the row shown; then one change stamp; one transaction. Nothing
// changed: nothing written, no stamp. Raises db::ChangedElsewhere when the row
// shown no longer holds what was loaded.
void SaveHaemEdits(const QString& analyte, const db::RowEdit& band, const db::RowEdit& analyteWide, int site = 0);
// Why the details cannot be saved as shown ("abc is not a number": a range
// limit or the delta value), or "" when they can.
QString HaemDetailsRefusal(const HaemDetails& d);

// ---- coagulation ----

// Every test name once, in the order of its first row by print priority (all sites).
QStringList CoagTestNames();
// The test's bands at the site, in AgeToDays order.
AgeBands CoagBands(const QString& testName, int site = 0);
std::optional<db::Row> CoagBandRow(const QString& testName, const AgeBand& band, int site = 0);

struct CoagDetails {
    QString maleLow, maleHigh, femaleLow, femaleHigh;
    QString flagMaleLow, flagMaleHigh, flagFemaleLow, flagFemaleHigh;
    QString plausibleLow, plausibleHigh;
    QString checkTime; // empty saves 1
    QString code;      // the code box
    bool doDelta = false;
    QString deltaLimit;
    int dp = 0;
    QString units;
    bool printable = false, inUse = false;
    QString barCode, printPriority;
};
// The band's ranges on this site's row (an empty plausible limit is none, other
// empty limits 0; a limit that is not a number writes nothing at all, false),
// then the specifics on every row of the test's own code and name (all bands
// and sites): never on another test that an older database keeps on the same
// code. A code box that differs from the
// test's own code, or a delta limit or print priority that is not a number,
// writes no specifics (false); one transaction.
bool SaveCoagDetails(const QString& testName, const std::optional<AgeBand>& band, const QString& ownCode,
                     const CoagDetails& d, int site = 0);
// The edits of the test shown, each column over the value the screen loaded:
// the band's ranges on the band's row alone, the specifics (when they changed)
// on every row of the test's own code and name, checked against the row
// shown; one transaction. Raises db::ChangedElsewhere when a row shown no
// longer holds what was loaded; nothing is written then.
void SaveCoagEdits(const QString& testName, const QString& ownCode, const db::RowEdit& band,
                   const db::RowEdit& specifics, int site = 0);
// Why the details cannot be saved as shown ("abc is not a number": a limit,
// the delta limit or the print priority), or "" when they can.
QString CoagDetailsRefusal(const CoagDetails& d);

// The checks of a new coagulation test in the screen's order; "" when it may be
// added. A code already in use is refused whatever the units.
QString CheckNewCoagTest(const QString& code, const QString& testName, const QString& units);
// One all-ages definition row with its defaults and its Coagtranslation row, in
// one transaction; false, with nothing written, when a row of the code is
// stored (another workstation may have added it since the screen's check).
bool AddCoagTest(const QString& code, const QString& testName, const QString& units, const QString& analyserCode,
                 int site = 0);

} // namespace qv
