#pragma once
// The age bands of one test: rows of a department's definition table whose
// AgeFromDays..AgeToDays (whole days, both inclusive) follow one another
// without gap or overlap, from 0 to the top age (43830 days, 120 years).
//
// A band set is the test's rows of the working site (Hospital) that are not
// retired versions; a retired version is a row with InUse 0 and ActiveToDate
// set, and is never listed, changed or deleted. A test switched out of use
// (InUse 0 without ActiveToDate) is still a band set. Every change reads the
// set inside one transaction and writes each row found by its own identity,
// once, from its old bounds to its new ones (never found again by bounds the
// same change has just written into another row): when the bands are no
// longer those listed (another workstation changed them) nothing is written
// and BandsChanged is raised; a change that would leave a gap or an overlap
// between the bands writes nothing and raises BandsBroken.
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qv {

inline constexpr int TopAgeDays = 43830;

// The departments whose bands are kept, by the names the screens pass.
enum class BandDepartment { Biochemistry, Immunology, Endocrinology, BloodGas, Coagulation, Haematology };
// "Biochemistry", "Immunology", "Endocrinology", "Blood Gas", "Coagulation",
// "Haematology"; false for any other text.
bool BandDepartmentFromName(const QString& name, BandDepartment* out);

// What selects one test's bands.
struct BandSetKey {
    BandDepartment department = BandDepartment::Biochemistry;
    QString analyte;    // long name, coagulation test name or haematology analyte
    QString sampleType; // chemistry and blood gas
    QString category;   // biochemistry, endocrinology, blood gas (empty matches empty); immunology ("Default" when empty)
    QString analyser;   // immunology
    int site = 0;       // whose rows (Hospital = that site's name)
    // The band editor of one test version names the hospital and category
    // itself and does not key immunology on the analyser.
    std::optional<QString> hospital;
    bool byAnalyser = true;
};

struct AgeBand {
    int from = 0;
    int to = 0;
    bool operator==(const AgeBand&) const = default;
};
using AgeBands = QList<AgeBand>;

struct BandsChanged : std::runtime_error {
    BandsChanged() : std::runtime_error("The age bands were changed at another workstation") {}
};
inline const QString BandsChangedMessage =
    QStringLiteral("The age ranges were changed at another workstation. Nothing was saved; the ranges are shown again.");
struct BandsBroken : std::runtime_error {
    BandsBroken() : std::runtime_error("The age bands would be left with a gap or an overlap") {}
};
inline const QString BandsBrokenMessage = QStringLiteral(
    "The age ranges would be left with a gap or an overlap, so a patient's age would find no range or two. "
    "Nothing was saved; the ranges are shown again.");
// A set not keyed by analyser that holds the bands of more than one analyser,
// or a band stored twice: read as one run it would be moved, added to and
// removed from as if its rows followed one another, leaving each analyser's
// bands with gaps. Nothing is written to such a set here.
struct BandsRepeated : std::runtime_error {
    BandsRepeated() : std::runtime_error("The age bands are kept for more than one analyser or twice") {}
};
inline const QString BandsRepeatedMessage = QStringLiteral(
    "These age ranges are kept for more than one analyser, or a range is stored twice, so a change here would "
    "mix them and leave gaps. Nothing was changed.");
inline const QString BoundBelowStartMessage =
    QStringLiteral("The upper age of a range cannot be below its lower age.");

// ---- arithmetic, without the database ----
// Years x 365.25 + months x 30.42 + days to the nearest whole day (halves to
// even); haematology drops the fraction instead.
int DaysFromYmd(int years, int months, int days, bool dropFraction = false);
struct Ymd {
    int years = 0, months = 0, days = 0;
};
// Whole 365-day years and 30-day months: the band editor of one test version.
inline int DaysFrom365(int years, int months, int days) { return years * 365 + months * 30 + days; }
// The pickers' preset of a band's upper bound: 365-day years, 30-day months,
// the rest less 30.42 a month (it can come out negative).
Ymd YmdPreset(int days);
// The band's upper bound moved; each later band starts the day after the one
// before and is at least one day long. The first band's start never moves.
AgeBands MoveUpperBound(const AgeBands& bands, int index, int newTo);
// Whether the bands, in order, leave a day without a band or give a day two
// (each band starting the day after the one before, none ending before it starts).
bool BandsGapOrOverlap(const AgeBands& bands);

// ---- the band set in the database ----
// Bands in AgeFromDays order. Biochemistry and blood gas read a missing
// AgeFromDays as 0 and a missing AgeToDays as 43870.
AgeBands ListBands(const BandSetKey& key);
// Whether a set not keyed by analyser (the band editor of one test version)
// holds the bands of more than one analyser or one band twice; every change
// below then raises BandsRepeated and writes nothing. Always false for a set
// keyed by analyser.
bool BandsRepeat(const BandSetKey& key);
// Writes MoveUpperBound(listed, index, newTo). Raises BandsChanged when the
// set no longer holds the listed bands, BandsBroken when the moved bands
// would not follow on.
AgeBands SaveUpperBound(const BandSetKey& key, const AgeBands& listed, int index, int newTo);
// Appends a one-day band after the top band: a copy of its row (every value
// but rowguid, which the new row gets afresh). False when the set is empty;
// raises BandsRepeated for a set whose bands repeat.
bool AddBand(const BandSetKey& key);
// Removes a band other than the first; the band before it reaches to the
// removed band's end. Raises BandsChanged when the set changed since listing,
// BandsBroken when the bands left would not follow on.
void RemoveBand(const BandSetKey& key, const AgeBands& listed, int index);

} // namespace qv
