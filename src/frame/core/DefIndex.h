#pragma once
// The frozen reference ranges: rows of BioDefIndex, ImmDefIndex, EndDefIndex
// and BgaDefIndex that result rows point at by their DefIndex.
#include "db/Connection.h"
#include <QString>

namespace qv {

struct FrozenRanges {
    double NormalLow = 0, NormalHigh = 9999;
    double FlagLow = 0, FlagHigh = 9999;
    double PlausibleLow = 0, PlausibleHigh = 9999;
};

// A limit as the frozen range tables hold it: seven significant digits (the
// precision of the single-precision columns the ranges were kept in), so that
// equal limits are found again by equality on either engine, whoever froze them.
double frozenLimit(double value);

// The DefIndex of the row of <discipline>DefIndex with exactly these six
// values, each taken to seven significant digits; a new row (automatic
// validation 0 to 9999) when there is none, its number taken from the insert
// itself. Of equal rows (two workstations froze the same limits at once) the
// lowest number is taken, so every later freeze agrees.
// discipline: "Bio", "End", "Imm" or "Bga".
qint64 FindOrAddDefIndex(const QString& discipline, const FrozenRanges& ranges, db::Connection& c = db::Cnxn(0));

} // namespace qv
