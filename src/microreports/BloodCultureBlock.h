#pragma once
// The blood-culture block of the microbiology report: the state of each
// culture bottle ("RESULT"), the Gram stains of the isolates ("GRAM STAIN"),
// the organism or no-growth line of each bottle ("CULTURE") and, when a
// bottle grew, the susceptibilities. Isolates 1 and 2 belong to bottle A
// (aerobic), 3 and 4 to bottle B (anaerobic), 5 and 6 to bottle C (FAN).
// Read only: BloodCultureResults, UrineIdent, PrintValidLog and the isolate
// table's tables.
#include "microreports/CultureBlock.h"
#include <QMap>
#include <array>

namespace qv {

enum class CultureBottle { Aerobic = 0, Anaerobic = 1, Fan = 2 };

// What the instrument's readings say of one bottle. The bottle is known by
// its instrument code from the bottle options (BcAerobicBottle "BSA",
// BcAnarobicBottle "BSN", BcFanBottle "BFA", any case).
struct BloodCultureBottle {
    bool exists = false;   // at least one reading
    bool positive = false; // any reading is "+"
    // Hours to detection as stored: of the positive reading when there is
    // one, else of the earliest; empty when that reading has none.
    QString interval;
};

// The bottles of a sample and the Gram stains of its isolates.
struct BloodCultureState {
    std::array<BloodCultureBottle, 3> bottles;
    bool gramRows = false;   // the sample has an identification row
    QMap<int, QString> gram; // Gram text by isolate number

    const BloodCultureBottle& bottle(CultureBottle b) const { return bottles[std::size_t(b)]; }
    bool anyPositive() const;
};

// The bottles' readings and the Gram stains of a stored number: two reads, and
// the bottle options once for each instrument code met.
// Raises on a database failure.
BloodCultureState LoadBloodCultureState(qint64 stored);

// "Bottle A", "Bottle B" or "Bottle C".
QString BottleName(CultureBottle b);
// The bottle of an isolate slot 1 to 6.
CultureBottle BottleOfSlot(int slot);

// The time to detection as the report words it: under 12 hours the hours
// (" hr(s)" in the result and Gram lines, " hour(s)" in the culture lines),
// 12 to under 24 "<1 day" or "0.5 day", from 24 the whole days (the hours
// rounded, halves to even, then divided by 24) and " day(s)". Empty for an
// empty interval.
QString BloodCultureIntervalText(const QString& interval, bool cultureLine);

// The lines of the block, from the loaded state.
void GetPrintLineBloodCultureOrganismResult(const BloodCultureState& s, ResultLines& lines);
void GetPrintLineBloodCultureBottle(const BloodCultureState& s, int slot, ResultLines& lines);
// The culture lines: an organism recorded for a slot is always reported, on
// any bottle and on one the instrument sent nothing for; a bottle without
// growth and without a recorded organism reads "No growth at".
void GetPrintLineBloodCultureOrganisms(const BloodCultureState& s, const IsolateTable& t, ResultLines& lines);

// The whole block of a blood-culture sample: "Not Validated" in bold red
// straight into the report when section "B" is not valid, then the lines.
// Raises on a database failure.
void PrepareSensitivitiesBloodCulture(ReportWriter& w, qint64 stored, const IsolateTable& t, ResultLines& lines);

} // namespace qv
