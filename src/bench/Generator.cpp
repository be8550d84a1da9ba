/*
 * Fills an empty database with a year of made-up laboratory data, the same again for the same
 * seed, scale and end time. The definitions go in first and are read back into a catalogue in
 * memory; patients are then built as a list, and one walk over the samples in number order hands
 * each to a set of table plans that turn it into rows for the bulk loader. The other departments
 * and the control materials follow, and indexes, numbering and statistics come last. Random draws
 * come from separate streams keyed by the seed, a stream number and an index, so a change to one
 * stream leaves the others' data as they were. The shared context points at the catalogue and the
 * patients, which must therefore be complete before the sample walk and outlive it.
 */
#include "bench/Generator.h"
#include "bench/BulkLoad.h"
#include "db/Catalogue.h"
#include "db/Soundex.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/CaseNumbers.h"
#include "frame/core/ExampleData.h"
#include "frame/core/basText.h"
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

namespace {

// ---- Random numbers: the same stream for the same seed on every machine ----

quint64 splitmix(quint64& x)
{
    // The SplitMix64 step. The caller's variable is itself moved on by a fixed odd constant, so
    // repeated calls on one variable give successive words; the unsigned arithmetic is meant to
    // wrap.
    quint64 z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Turns a seed, a stream number and an index into the seed of one stream. With the first two
// fixed, different indexes give different results, as the odd multiplication, the exclusive-or and
// the final step can all be undone. A new kind of draw needs a stream number not yet in use (1 to
// 4, 6 to 8, 11 to 14 and 20 to 27 are taken), or two tables would draw the same numbers.
quint64 mix(quint64 a, quint64 b, quint64 c = 0)
{
    // The multiplication binds before the exclusive-or: a is multiplied first and b is then folded
    // into the product.
    quint64 x = a * 0x100000001b3ULL ^ b;
    splitmix(x);
    x ^= c * 0xff51afd7ed558ccdULL;
    return splitmix(x);
}

// The xoshiro256** generator, written out here because the distributions of the standard library
// may differ from one implementation to another. An instance holds its whole state, so two of them
// never disturb each other's sequence.
class Rng {
public:
    explicit Rng(quint64 seed)
    {
        // The seed is a copy that splitmix moves on, so the four words come from four different
        // states and cannot all be zero. That matters: from an all-zero state this generator would
        // return nothing but zeros.
        for (quint64& w : m_s)
            w = splitmix(seed);
    }
    quint64 next()
    {
        // The result is taken from the state as it stands before the update below. The order of
        // the following exclusive-ors is part of the algorithm; swapping any two gives another
        // sequence and so another database for the same seed.
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // Keeps the top 53 bits and divides by 2 to the 53rd, which a double holds exactly. The result
    // is at least 0 and stays below 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // A whole number from 0 to n - 1: a draw of 0.5 with n = 20 gives 10. For n of 1 or less it
    // returns 0 without taking a draw, so a range that shrinks to one value moves the rest of its
    // stream along by one.
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64(uniform() * double(n)); }
    bool chance(double p) { return uniform() < p; }
    // A standard normal deviate by the Box-Muller method. It takes two draws and uses just the
    // cosine half, so a call keeps no spare value and costs the same number of draws each time.
    double normal()
    {
        double u1 = uniform();
        // uniform() can return exactly 0, whose logarithm is minus infinity; the floor keeps the
        // deviate finite.
        if (u1 < 1e-300)
            u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * uniform());
    }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(qint64(v.size())))]; }

private:
    // k must lie between 1 and 63, since shifting a 64-bit word by 64 is undefined; the calls here
    // use 7 and 45.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    quint64 m_s[4];
};

// ---- Time: seconds of local wall-clock time from the start of the Julian day count ----

using Stamp = qint64;
// Days are taken as 86400 seconds throughout, with no clock changes. Dividing a stamp by this
// gives the Julian day and the remainder gives the second of that day, which the code below relies
// on in many places.
constexpr qint64 Day = 86400;

// Takes the date and time fields as they read, whatever zone they carry, and drops the
// milliseconds.
Stamp stampOf(const QDateTime& dt)
{
    return dt.date().toJulianDay() * Day + dt.time().msecsSinceStartOfDay() / 1000;
}

// The inverse of stampOf, as text for the loader. A remainder of 45296 seconds prints as 12:34:56.
// Stamps are expected to be positive, as a negative remainder would give negative hours.
std::string stampText(Stamp s)
{
    int y, m, d;
    QDate::fromJulianDay(s / Day).getDate(&y, &m, &d);
    const int sec = int(s % Day);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, sec / 3600, sec / 60 % 60, sec % 60);
    return buf;
}

// A day alone is written as its midnight, so date columns receive the same text form as the
// timestamps.
std::string dateText(qint64 jd) { return stampText(jd * Day); }

std::string toStd(const QString& s) { return s.toStdString(); }

// The age as the entry screen writes it ("54Yr", "3M", "12D").
std::string ageText(qint64 d)
{
    // Single precision is enough here: the value is compared with 1 and then cut to whole years.
    const float y = float(d) / 365.25f;
    char buf[24];
    // The comparison is strict and the figures are cut, not rounded. So 366 days read "1Yr", 365
    // days still read "11M" (365 / 30.43 is 11.99), 30 days read "30D" and 31 days read "1M".
    if (y > 1)
        std::snprintf(buf, sizeof buf, "%lldYr", qint64(y));
    else if (d < 30.43)
        std::snprintf(buf, sizeof buf, "%lldD", d);
    else
        std::snprintf(buf, sizeof buf, "%lldM", qint64(double(d) / 30.43));
    return buf;
}

// ---- The catalogue ----

constexpr int Newborn = 28;
// The last day of childhood, a little under 18 years. Bands include both ends, so the adult band
// has to begin at Child + 1 or one day of age would match two bands.
constexpr int Child = 6574;
// 120 years of 365.25 days, above the oldest patient made here, so a band that ends here covers
// every adult.
constexpr int Oldest = 43830;

// The values serve as indexes into Depts, the catalogue's arrays and a sample's runs. A new
// department goes before DeptCount and needs its row in Depts at the same position.
enum Dept { Bio, End, Imm, Bga, DeptCount };

// What differs between the departments whose tables share one layout.
struct DeptNames {
    // Put before a suffix to name a table: "Bio" and "Results" give BioResults.
    const char* prefix;
    // addDefinitions writes this value and readCatalogue selects by it, so the two must use the
    // same one or the added tests would not be found.
    const char* category; // of its definitions and of the load
    const char* sampleType;
};
// In the order of Dept, since the enum value is the index.
constexpr DeptNames Depts[DeptCount] = {{"Bio", "", "S"}, {"End", "Default", "S"}, {"Imm", "Default", "S"}, {"Bga", "", "A"}};

QString table(Dept d, const char* suffix) { return QLatin1String(Depts[d].prefix) + QLatin1String(suffix); }

// One age band of a test with its normal range by sex. Ages are in days, both ends included.
struct Band {
    int from, to;
    double maleLow, maleHigh, femaleLow, femaleHigh;
};

// Tests the generator adds to the example data set's.
struct ExtraTest {
    Dept dept;
    const char* code;
    const char* shortName;
    const char* longName;
    const char* units;
    int decimals;
    // Generated values are held within these limits, apart from the rare one that is made
    // implausible on purpose.
    double plausibleLow, plausibleHigh;
    // One definition row is written per band. A sample of a patient whose age falls in no band
    // drops the test, so the bands should meet without a gap.
    std::vector<Band> bands;
};

// Built on the first call and kept. A test is known by department and code together: HCO3 stands
// here once for Bio and once for Bga, with different ranges and decimals.
const std::vector<ExtraTest>& extraTests()
{
    static const std::vector<ExtraTest> tests{
        {Bio, "CL", "Cl", "Chloride", "mmol/L", 0, 50, 150, {{0, Oldest, 95, 108, 95, 108}}},
        {Bio, "HCO3", "Bicarb", "Bicarbonate", "mmol/L", 0, 2, 60, {{0, Oldest, 22, 29, 22, 29}}},
        {Bio, "TBIL", "T.Bili", "Total Bilirubin", "umol/L", 0, 0, 1000, {{0, Newborn, 0, 200, 0, 200}, {Newborn + 1, Oldest, 0, 21, 0, 21}}},
        {Bio, "ALP", "ALP", "Alkaline Phosphatase", "U/L", 0, 0, 5000, {{0, Child, 100, 390, 100, 390}, {Child + 1, Oldest, 30, 130, 30, 130}}},
        {Bio, "ALT", "ALT", "Alanine Aminotransferase", "U/L", 0, 0, 10000, {{0, Child, 0, 40, 0, 40}, {Child + 1, Oldest, 0, 45, 0, 35}}},
        {Bio, "AST", "AST", "Aspartate Aminotransferase", "U/L", 0, 0, 10000, {{0, Oldest, 0, 40, 0, 40}}},
        {Bio, "GGT", "GGT", "Gamma Glutamyl Transferase", "U/L", 0, 0, 5000, {{0, Child, 0, 40, 0, 40}, {Child + 1, Oldest, 0, 55, 0, 38}}},
        {Bio, "ALB", "Alb", "Albumin", "g/L", 0, 5, 70, {{0, Child, 30, 50, 30, 50}, {Child + 1, Oldest, 35, 50, 35, 50}}},
        {Bio, "TP", "T.Prot", "Total Protein", "g/L", 0, 20, 150, {{0, Child, 55, 80, 55, 80}, {Child + 1, Oldest, 60, 80, 60, 80}}},
        {Bio, "CA", "Ca", "Calcium", "mmol/L", 2, 0.5, 5, {{0, Child, 2.2, 2.7, 2.2, 2.7}, {Child + 1, Oldest, 2.2, 2.6, 2.2, 2.6}}},
        {Bio, "PHOS", "Phos", "Phosphate", "mmol/L", 2, 0.1, 6, {{0, Child, 1.0, 1.8, 1.0, 1.8}, {Child + 1, Oldest, 0.8, 1.5, 0.8, 1.5}}},
        {Bio, "MG", "Mg", "Magnesium", "mmol/L", 2, 0.1, 5, {{0, Oldest, 0.7, 1.0, 0.7, 1.0}}},
        {Bio, "URATE", "Urate", "Urate", "umol/L", 0, 20, 2000, {{0, Child, 120, 330, 120, 330}, {Child + 1, Oldest, 200, 430, 140, 360}}},
        {Bio, "CHOL", "Chol", "Cholesterol", "mmol/L", 1, 0.5, 30, {{0, Oldest, 0, 5.0, 0, 5.0}}},
        {Bio, "TRIG", "Trig", "Triglyceride", "mmol/L", 1, 0.1, 100, {{0, Oldest, 0, 1.7, 0, 1.7}}},
        {Bio, "HDL", "HDL", "HDL Cholesterol", "mmol/L", 2, 0.1, 10, {{0, Oldest, 1.0, 2.2, 1.2, 2.6}}},
        {Bio, "LDL", "LDL", "LDL Cholesterol", "mmol/L", 1, 0.1, 20, {{0, Oldest, 0, 3.0, 0, 3.0}}},
        {Bio, "CK", "CK", "Creatine Kinase", "U/L", 0, 0, 100000, {{0, Child, 0, 250, 0, 250}, {Child + 1, Oldest, 40, 320, 25, 200}}},
        {Bio, "AMY", "Amyl", "Amylase", "U/L", 0, 0, 10000, {{0, Oldest, 28, 100, 28, 100}}},
        {Bio, "LDH", "LDH", "Lactate Dehydrogenase", "U/L", 0, 0, 10000, {{0, Child, 120, 300, 120, 300}, {Child + 1, Oldest, 135, 225, 135, 225}}},
        {Bio, "IRON", "Iron", "Iron", "umol/L", 0, 0, 150, {{0, Oldest, 11, 28, 7, 26}}},
        {Bio, "FERR", "Ferr", "Ferritin", "ug/L", 0, 0, 100000, {{0, Child, 7, 140, 7, 140}, {Child + 1, Oldest, 30, 400, 13, 150}}},
        {End, "FT3", "FT3", "Free Triiodothyronine", "pmol/L", 1, 0, 100, {{0, Oldest, 3.1, 6.8, 3.1, 6.8}}},
        {End, "CORT", "Cort", "Cortisol", "nmol/L", 0, 0, 5000, {{0, Oldest, 133, 537, 133, 537}}},
        {End, "B12", "B12", "Vitamin B12", "ng/L", 0, 0, 10000, {{0, Oldest, 197, 771, 197, 771}}},
        {End, "FOL", "Folate", "Folate", "ug/L", 1, 0, 100, {{0, Oldest, 3.9, 26.8, 3.9, 26.8}}},
        {Imm, "C3", "C3", "Complement C3", "g/L", 2, 0, 10, {{0, Oldest, 0.9, 1.8, 0.9, 1.8}}},
        {Imm, "C4", "C4", "Complement C4", "g/L", 2, 0, 5, {{0, Oldest, 0.1, 0.4, 0.1, 0.4}}},
        {Imm, "RF", "RF", "Rheumatoid Factor", "IU/mL", 0, 0, 5000, {{0, Oldest, 0, 14, 0, 14}}},
        {Bga, "HCO3", "HCO3", "Bicarbonate", "mmol/L", 1, 0, 60, {{0, Oldest, 22, 26, 22, 26}}},
        {Bga, "BE", "BE", "Base Excess", "mmol/L", 1, -30, 30, {{0, Oldest, -2, 2, -2, 2}}},
        {Bga, "O2SAT", "O2Sat", "Oxygen Saturation", "%", 1, 0, 100, {{0, Oldest, 95, 100, 95, 100}}},
        {Bga, "LACT", "Lact", "Lactate", "mmol/L", 1, 0, 30, {{0, Oldest, 0.5, 2.2, 0.5, 2.2}}},
    };
    return tests;
}

// Delta checks: the limit of a change worth showing and the days within which it counts.
struct DeltaRule {
    // A rule is applied to the definition rows of its department whose code matches, whatever
    // their age band.
    Dept dept;
    const char* code;
    double limit;
    // Stored in CheckTime, the column that holds 1 for a test without a rule.
    int days;
};
// Some codes belong to the tests listed above and others, such as NA and K, do not. A rule whose
// code the database lacks simply updates no row.
const DeltaRule DeltaRules[] = {{Bio, "NA", 8, 30},  {Bio, "K", 1.0, 30},   {Bio, "UREA", 6, 30},  {Bio, "CREA", 40, 30},
                                {Bio, "CA", 0.3, 30}, {Bio, "ALB", 8, 30},  {Bio, "GLU", 6, 30},   {End, "TSH", 3, 90},
                                {End, "FT4", 6, 90},  {Imm, "CRP", 50, 14}, {Bga, "PH", 0.1, 2},   {Bga, "PCO2", 2, 2}};

namespace generator {
// Ranges amended during the year: results frozen before the change keep these limits.
struct Amendment {
    // Department and code select the test; both are needed, as codes repeat between departments.
    Dept dept;
    const char* code;
    // Counted back from the last day of the data. Results run on the day of the change itself
    // already take the new range.
    int daysAgo;
    // The old ranges by age. They replace the test's current bands as a whole for earlier runs, so
    // they have to cover the same ages.
    std::vector<Band> before;
};
} // namespace generator
const std::vector<generator::Amendment>& amendments()
{
    // For ALP a man's sample run more than 120 days before the end is frozen with 40 to 129, a
    // later one with the current 30 to 130. The values themselves are drawn in the same way on
    // both sides of the change.
    static const std::vector<generator::Amendment> a{
        {Bio, "CREA", 200, {{0, Newborn, 27, 81, 27, 81}, {Newborn + 1, Child, 15, 60, 15, 60}, {Child + 1, Oldest, 62, 106, 44, 80}}},
        {Bio, "ALP", 120, {{0, Child, 100, 390, 100, 390}, {Child + 1, Oldest, 40, 129, 35, 104}}},
    };
    return a;
}

// How a test's values fall: around the middle of the range, or (for tests whose
// values cannot go below 0) around `centre` with a long tail upwards; values
// under `lessThan` read "<lessThan".
struct Model {
    // Matched by code alone, without the department, so a code used by two departments would take
    // the same model in both.
    const char* code;
    double centre; // 0: the middle of the range
    // The value is centre * exp(spread * z). For TBIL, with centre 9 and spread 0.6, a deviate of
    // 1 gives 16.4 and a deviate of -2 gives 2.7.
    double spread; // log-normal spread for one unit of the normal deviate
    // 0 means that values are printed as they are. With 3 for TBIL, the 2.7 of a low deviate is
    // stored as the text "<3".
    double lessThan;
};
// Tests left out of this list take the middle of their range, or the fallback that readCatalogue
// sets for a range reaching down to 0.
const Model Models[] = {
    {"TBIL", 9, 0.6, 3}, {"ALP", 80, 0.35, 0}, {"ALT", 22, 0.6, 0}, {"AST", 22, 0.5, 0},  {"GGT", 28, 0.8, 0},
    {"CK", 110, 0.7, 0}, {"AMY", 55, 0.45, 0}, {"FERR", 100, 0.9, 0}, {"CHOL", 4.8, 0.3, 0}, {"TRIG", 1.3, 0.6, 0},
    {"LDL", 2.8, 0.35, 0}, {"GLU", 5.5, 0.25, 0}, {"UREA", 5.0, 0.4, 0}, {"TSH", 1.6, 0.7, 0}, {"PRL", 200, 0.5, 0},
    {"CRP", 4, 1.3, 5},  {"IGA", 1.8, 0.4, 0}, {"IGM", 1.0, 0.4, 0}, {"RF", 8, 0.8, 10},  {"B12", 400, 0.45, 0},
    {"FOL", 9, 0.5, 0},  {"CORT", 300, 0.5, 0}, {"LACT", 1.2, 0.5, 0}, {"PO2", 10, 0.35, 0},
};

// Request panels: the tests of a panel are asked for together.
struct Panel {
    // A panel belongs to one department, so a request across departments is made of several
    // panels.
    Dept dept;
    // Drawn for each panel on its own, so the chances of a department need not add up to 1 and a
    // sample can have several panels or none.
    double chance;
    std::vector<const char*> codes;
};
// A code may stand in more than one panel, as ALB and ALP do; addTests keeps the first and drops
// the repeat. Codes absent from the catalogue are left out when it is read.
const std::vector<Panel>& panels()
{
    static const std::vector<Panel> p{
        {Bio, 0.88, {"NA", "K", "UREA", "CREA", "CL", "HCO3"}},
        {Bio, 0.55, {"TBIL", "ALP", "ALT", "GGT", "ALB", "TP"}},
        {Bio, 0.25, {"CA", "PHOS", "ALB", "ALP"}},
        {Bio, 0.30, {"GLU"}},
        {Bio, 0.12, {"MG"}},
        {Bio, 0.07, {"URATE"}},
        {Bio, 0.08, {"CK"}},
        {Bio, 0.06, {"AMY"}},
        {Bio, 0.08, {"AST"}},
        {Bio, 0.05, {"LDH"}},
        {Bio, 0.12, {"CHOL", "TRIG", "HDL", "LDL"}},
        {Bio, 0.08, {"IRON", "FERR"}},
        {End, 0.85, {"TSH", "FT4"}},
        {End, 0.15, {"FT3"}},
        {End, 0.05, {"PRL"}},
        {End, 0.06, {"CORT"}},
        {End, 0.25, {"B12", "FOL"}},
        {Imm, 0.75, {"CRP"}},
        {Imm, 0.25, {"IGG", "IGA", "IGM"}},
        {Imm, 0.12, {"C3", "C4"}},
        {Imm, 0.15, {"RF"}},
        {Bga, 1.00, {"PH", "PCO2", "PO2", "HCO3", "BE", "O2SAT"}},
        {Bga, 0.60, {"LACT"}},
    };
    return p;
}
// The admission profile: one sample in ten asks for all of these at once.
const std::vector<const char*> AdmissionProfile{"NA", "K", "UREA", "CREA", "CL", "HCO3", "TBIL", "ALP", "ALT", "GGT", "ALB",
                                                "TP", "CA", "PHOS", "GLU", "MG", "CK", "AMY", "AST", "LDH", "URATE"};
// Tests that run high in the patients with kidney disease among the frequent attenders.
const std::vector<const char*> RenalTests{"UREA", "CREA", "K", "PHOS"};

// An entry listed twice, such as WARD, comes up twice as often. Changing the length of a name list
// alters which names a seed gives, but not the draws that follow, since a pick costs one draw
// whatever the length.
const char* const Surnames[] = {
    "MURPHY", "KELLY", "BYRNE", "RYAN", "WALSH", "OBRIEN", "DOYLE", "MCCARTHY", "GALLAGHER", "DOHERTY", "KENNEDY", "LYNCH",
    "MURRAY", "QUINN", "MOORE", "MCLOUGHLIN", "CARROLL", "CONNOLLY", "DALY", "CONNELL", "WILSON", "DUNNE", "BRENNAN", "BURKE",
    "COLLINS", "CAMPBELL", "CLARKE", "JOHNSTON", "HUGHES", "FARRELL", "FITZGERALD", "BROWN", "MARTIN", "MAGUIRE", "NOLAN",
    "FLYNN", "THOMPSON", "CALLAGHAN", "BOYLE", "HEALY", "SHEA", "WHITE", "SWEENEY", "HAYES", "KAVANAGH", "POWER", "MCGRATH",
    "MORAN", "BRADY", "STEWART", "CASEY", "FOLEY", "FITZPATRICK", "LEARY", "MCDONNELL", "MCMAHON", "DONNELLY", "REGAN",
    "DONOVAN", "BURNS", "FLANAGAN", "MULLAN", "BARRY", "KANE", "ROBINSON", "CUNNINGHAM", "GRIFFIN", "KENNY", "SHEEHAN", "WARD",
    "WHELAN", "LYONS", "REILLY", "SULLIVAN", "SMITH", "TAYLOR", "JONES", "WILLIAMS", "DAVIES", "EVANS", "THOMAS", "ROBERTS",
    "WALKER", "WRIGHT", "GREEN", "HALL", "WOOD", "HARRIS", "LEWIS", "JACKSON", "CLARKSON", "TURNER", "HILL", "COOPER", "WARD",
    "MORRIS", "KING", "BAKER", "HARRISON", "MORGAN", "PATEL", "ALLEN", "YOUNG", "MITCHELL", "PHILLIPS", "BELL", "PARKER",
    "BENNETT", "COOK", "SHAW", "HOLMES", "PRICE", "GRAY", "ELLIS", "ADAMS", "MARSHALL", "OWEN", "LLOYD", "SCOTT", "REID",
    "MACDONALD", "FRASER", "ROSS", "GRANT", "KOWALSKI", "NOWAK", "SILVA", "FERREIRA", "NGUYEN", "KHAN", "ALI", "SINGH", "CHEN",
    "NEVILLE", "TIERNEY", "HARTE", "COSTELLO", "DEVLIN", "GAVIN", "HORGAN", "KEANE", "LARKIN", "MADDEN", "NAUGHTON", "PHELAN"};
const char* const MaleNames[] = {
    "JOHN", "MICHAEL", "PATRICK", "JAMES", "THOMAS", "DAVID", "SEAN", "DANIEL", "PAUL", "JOSEPH", "MARK", "BRIAN", "KEVIN",
    "PETER", "DECLAN", "CIARAN", "CONOR", "EOIN", "NIALL", "LIAM", "AIDAN", "GERARD", "MARTIN", "DENIS", "FRANCIS", "ANTHONY",
    "CHRISTOPHER", "STEPHEN", "ROBERT", "WILLIAM", "RICHARD", "EDWARD", "HUGH", "PHILIP", "SIMON", "ADAM", "JACK", "NOAH",
    "OISIN", "TADHG", "DARRAGH", "CATHAL", "RONAN", "COLM", "DERMOT", "FERGAL", "KIERAN", "BARRY", "ALAN", "TOMASZ", "PIOTR",
    "ANDREI", "MOHAMMED", "RAJ", "LUCAS", "MATEO", "ARTHUR", "GEORGE", "HARRY", "OLIVER"};
const char* const FemaleNames[] = {
    "MARY", "ANNE", "MARGARET", "CATHERINE", "BRIDGET", "ELIZABETH", "PATRICIA", "SIOBHAN", "AOIFE", "NIAMH", "SINEAD",
    "CIARA", "ORLA", "EMMA", "SARAH", "LAURA", "RACHEL", "CLAIRE", "FIONA", "DEIRDRE", "EILEEN", "KATHLEEN", "NORA", "JOAN",
    "HELEN", "JULIE", "KAREN", "LISA", "AISLING", "GRAINNE", "MAEVE", "ROISIN", "CAOIMHE", "SAOIRSE", "GRACE", "SOPHIE",
    "CHLOE", "EMILY", "HANNAH", "LUCY", "AMY", "JESSICA", "REBECCA", "ALICE", "ROSE", "TERESA", "MONICA", "AGNIESZKA", "ANNA",
    "OLGA", "FATIMA", "PRIYA", "MEI", "ISABELLA", "MIA", "AVA", "ELLA", "ZOE", "MAIRE", "UNA"};
const char* const Streets[] = {"Main Street", "Church Road", "Station Road", "Mill Lane", "Park Avenue", "Green Road",
                               "Bridge Street", "High Street", "Castle View", "Orchard Drive", "Meadow Close", "River Walk",
                               "Hill Crescent", "Abbey Court", "Harbour Road", "Chapel Lane", "Oak Park", "Willow Grove"};
const char* const Towns[] = {"Exampletown", "Ashvale", "Brookmere", "Carrowfield", "Dunhallow", "Elmbridge", "Fernhill",
                             "Glenmore", "Hollybrook", "Kilbarran", "Lismara", "Northgate", "Rathmoy", "Westfield"};
// Picked by a random draw in some tables and by a hash of the sample number in others.
const char* const Operators[] = {"AM", "BK", "CD", "DF", "EG", "FH", "GJ", "HL"};

// Takes the array by reference so that its length is known at compile time; a pick costs one draw
// of the stream.
template <class T, size_t N>
const T& pickFrom(Rng& r, const T (&a)[N])
{
    return a[size_t(r.below(qint64(N)))];
}

// The pick by hash: it takes no draw, so tables written this way do not disturb any stream.
template <class T, size_t N>
const T& pickFrom(const T (&a)[N], quint64 h)
{
    return a[size_t(h % N)];
}

// Samples taken per hour of the day (relative).
constexpr double HourWeights[24] = {1, 1, 1, 1, 1, 1.5, 3, 6, 12, 14, 14, 12, 9, 8, 8, 7, 6, 4, 3, 3, 2, 2, 1.5, 1};

// ---- Definitions as the database holds them ----

struct Limits {
    // The order of these six is relied on by the brace initialisers in readCatalogue, which fill
    // them by position.
    double normalLow, normalHigh, flagLow, flagHigh, plausibleLow, plausibleHigh;
    // Compares the numbers exactly. This makes Limits usable as a map key, so that equal ranges
    // share one frozen row.
    auto key() const { return std::tie(normalLow, normalHigh, flagLow, flagHigh, plausibleLow, plausibleHigh); }
    bool operator<(const Limits& o) const { return key() < o.key(); }
};

// A band as read back from the database, with both sexes' limits complete: missing flag and
// plausible limits have been filled in.
struct DefBand {
    int from, to;
    Limits male, female;
};

// A test with its bands and how its values are drawn. Samples refer to it by its position in the
// catalogue, so the order of the tests must not change once the catalogue has been read.
struct TestDef {
    QString code;
    // Held as ready text because the row writer takes these for each result, up to millions of
    // times.
    std::string codeText, units, sampleType;
    int decimals = 0;
    std::vector<DefBand> bands;
    // Value model
    double centre = 0, spread = 0, lessThan = 0;
    // Set for Bio tests alone; raises the value in patients marked renal.
    bool renal = false;
    // Frozen range ids: per band, male and female; and before an amendment.
    std::vector<std::array<qint64, 2>> frozen;
    // Runs parallel to bandsBefore, as frozen does to bands: the same index gives the band and its
    // two ids, male first.
    std::vector<std::array<qint64, 2>> frozenBefore;
    std::vector<DefBand> bandsBefore;
    // 0 for a test whose range never changed.
    qint64 amendedJd = 0; // results run before this day keep bandsBefore
};

// The definitions as the generator needs them, filled once by readCatalogue and read from then on.
struct Catalogue {
    std::vector<TestDef> tests[DeptCount];
    // Keyed by the limits and giving the id. The ids run from 1 without gaps, so the size is also
    // the highest id in use.
    std::map<Limits, qint64> frozen[DeptCount]; // the rows of each definition-index table
    // panelTests, panelDept and panelChance are parallel; an index means the same panel in each.
    std::vector<std::vector<int>> panelTests;   // per panel(), the test indexes present
    std::vector<Dept> panelDept;
    std::vector<double> panelChance;
    std::vector<int> admission;                 // Bio test indexes of the admission profile
};

// A null limit takes the default, while a stored 0 is kept as a real limit.
double orDefault(const db::Field& f, double d) { return f.isNull() ? d : f.toDouble(); }

// Gives the id of a range and adds the range when it is new. Many tests, bands and sexes can share
// one id if their limits are equal.
qint64 freeze(Catalogue& cat, Dept d, const Limits& l)
{
    auto& m = cat.frozen[d];
    auto it = m.find(l);
    if (it != m.end())
        return it->second;
    // Worked out before the insertion, so the first range gets 1. That leaves 0 free, which
    // frozenIndex returns for no range.
    const qint64 id = qint64(m.size()) + 1;
    m.emplace(l, id);
    return id;
}

// Adds the generator's tests to the example definitions in one transaction. It has to run before
// readCatalogue, which picks its tests from these tables.
void addDefinitions(db::Connection& c, const QString& site)
{
    db::Transaction tx(c);
    // Units the added tests use, for the unit picker.
    int order = db::scalar(c, QStringLiteral("SELECT COALESCE(MAX(ListOrder), 0) FROM Lists")).toInt();
    // The new units are listed after those already there, because order starts from the highest
    // ListOrder found.
    for (const auto& [code, text] : {std::pair{"UL", "U/L"}, std::pair{"UGL", "ug/L"}, std::pair{"NGL", "ng/L"},
                                     std::pair{"NMOL", "nmol/L"}, std::pair{"IUML", "IU/mL"}, std::pair{"PCT", "%"}})
        db::insert(c, QStringLiteral("Lists"),
                   {{"ListType", "UN"}, {"Code", code}, {"Text", text}, {"ListOrder", ++order}, {"InUse", 1}});

    for (const ExtraTest& t : extraTests()) {
        const QString defs = table(t.dept, "TestDefinitions");
        // Read once per test and not per band, so all bands of a test get the same priority.
        // readCatalogue sorts by priority and code and needs a test's rows next to each other.
        const int priority = db::scalar(c, QStringLiteral("SELECT COALESCE(MAX(PrintPriority), 0) + 1 FROM %1").arg(defs)).toInt();
        for (const Band& b : t.bands) {
            // The flag limits are set equal to the normal limits. Delta checking starts switched
            // off and is turned on below for the tests that have a rule.
            db::insert(c, defs,
                       {{"Code", t.code},
                        {"ShortName", t.shortName},
                        {"LongName", t.longName},
                        {"Units", t.units},
                        {"SampleType", Depts[t.dept].sampleType},
                        {"Analyser", "A"},
                        {"DP", t.decimals},
                        {"InUse", 1},
                        {"AgeFromDays", b.from},
                        {"AgeToDays", b.to},
                        {"MaleLow", b.maleLow},
                        {"MaleHigh", b.maleHigh},
                        {"FemaleLow", b.femaleLow},
                        {"FemaleHigh", b.femaleHigh},
                        {"FlagMaleLow", b.maleLow},
                        {"FlagMaleHigh", b.maleHigh},
                        {"FlagFemaleLow", b.femaleLow},
                        {"FlagFemaleHigh", b.femaleHigh},
                        {"PlausibleLow", t.plausibleLow},
                        {"PlausibleHigh", t.plausibleHigh},
                        {"PrintPriority", priority},
                        {"DoDelta", 0},
                        {"CheckTime", 1},
                        {"Printable", 1},
                        {"KnownToAnalyser", 1},
                        {"Hospital", site},
                        {"Category", QString::fromLatin1(Depts[t.dept].category)}});
        }
    }
    // Comes after the insertions, since some rules apply to rows just added. The update reaches
    // every age band of the code.
    for (const DeltaRule& r : DeltaRules)
        db::exec(c, QStringLiteral("UPDATE %1 SET DoDelta = 1, DeltaLimit = ?, CheckTime = ? WHERE Code = ?")
                        .arg(table(r.dept, "TestDefinitions")),
                 {r.limit, r.days, QString::fromLatin1(r.code)});
    // The units, the definitions and the delta rules become visible together.
    tx.commit();
}

// Builds the catalogue in three steps: rows are grouped into tests, each test gets its value model
// and frozen ids, and panel codes are turned into test indexes. The order matters, as the ids need
// complete bands and the indexes need the finished lists.
Catalogue readCatalogue(db::Connection& c, qint64 untilJd)
{
    Catalogue cat;
    for (int d = 0; d < DeptCount; ++d) {
        const Dept dept = Dept(d);
        // The sort keeps the bands of a test together and in order of age; the grouping below
        // depends on it. It also fixes the test indexes and frozen ids, so the same definitions
        // give the same numbers each time.
        const auto rows = db::rows(
            c, QStringLiteral("SELECT Code, Units, DP, SampleType, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, "
                              "FemaleHigh, FlagMaleLow, FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh, PlausibleLow, "
                              "PlausibleHigh FROM %1 WHERE InUse = 1 AND Category = ? ORDER BY PrintPriority, Code, AgeFromDays")
                   .arg(table(dept, "TestDefinitions")),
            {QString::fromLatin1(Depts[d].category)});
        auto& tests = cat.tests[d];
        for (const db::Row& r : rows) {
            const QString code = r["Code"].trimmed();
            // A row opens a new test when its code differs, ignoring case, from that of the test
            // before. Units, sample type and decimals are thus taken from the test's first band.
            if (tests.empty() || tests.back().code.compare(code, Qt::CaseInsensitive) != 0) {
                TestDef t;
                t.code = code;
                t.codeText = toStd(code);
                t.units = toStd(r["Units"].trimmed());
                t.sampleType = toStd(r["SampleType"].trimmed());
                t.decimals = r["DP"].toInt();
                tests.push_back(t);
            }
            // The limits assumed for a definition that states no plausible range.
            const double pl = orDefault(r["PlausibleLow"], 0), ph = orDefault(r["PlausibleHigh"], 9999);
            DefBand b;
            b.from = r["AgeFromDays"].toInt();
            b.to = r["AgeToDays"].toInt();
            const double ml = r["MaleLow"].toDouble(), mh = r["MaleHigh"].toDouble();
            const double fl = r["FemaleLow"].toDouble(), fh = r["FemaleHigh"].toDouble();
            // A flag limit left null falls back to the normal limit of the same sex.
            b.male = {ml, mh, orDefault(r["FlagMaleLow"], ml), orDefault(r["FlagMaleHigh"], mh), pl, ph};
            b.female = {fl, fh, orDefault(r["FlagFemaleLow"], fl), orDefault(r["FlagFemaleHigh"], fh), pl, ph};
            tests.back().bands.push_back(b);
        }
        // A second pass, as the steps below look at a test's bands as a whole and must not run
        // while rows are still being added.
        for (TestDef& t : tests) {
            // Copies the model whose code matches. A test without one keeps centre and spread at
            // 0, which the next step and valueFor read as no model.
            for (const Model& m : Models)
                if (t.code.compare(QLatin1String(m.code), Qt::CaseInsensitive) == 0) {
                    t.centre = m.centre;
                    t.spread = m.spread;
                    t.lessThan = m.lessThan;
                }
            // Judged by the last band, the oldest ages, and its male limits. A test with 0 to 10
            // there gets centre 5 and spread 0.8, so a deviate of 1 gives 5 * e^0.8, about 11.1.
            if (t.centre == 0 && !t.bands.empty() && t.bands.back().male.normalLow <= 0 && t.bands.back().male.normalHigh > 0) {
                t.centre = t.bands.back().male.normalHigh / 2; // a range from 0: a long tail upwards
                t.spread = 0.8;
            }
            t.renal = dept == Bio && std::any_of(RenalTests.begin(), RenalTests.end(), [&](const char* c) {
                          return t.code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
                      });
            // Freezes the current ranges of both sexes for each band; the result has one entry per
            // band, in the same order.
            for (const DefBand& b : t.bands)
                t.frozen.push_back({freeze(cat, dept, b.male), freeze(cat, dept, b.female)});
            for (const generator::Amendment& a : amendments()) {
                if (a.dept != dept || t.code.compare(QLatin1String(a.code), Qt::CaseInsensitive) != 0)
                    continue;
                // With the end of the data on day D and daysAgo 200, runs before D - 200 take the
                // old bands.
                t.amendedJd = untilJd - a.daysAgo;
                // An amendment states no plausible limits, so those of the first current band are
                // used. A test here has at least one band, since it is created together with its
                // first row.
                const double pl = t.bands.front().male.plausibleLow, ph = t.bands.front().male.plausibleHigh;
                for (const Band& old : a.before) {
                    // The old flag limits are taken to equal the old normal limits.
                    DefBand b{old.from, old.to, {old.maleLow, old.maleHigh, old.maleLow, old.maleHigh, pl, ph},
                              {old.femaleLow, old.femaleHigh, old.femaleLow, old.femaleHigh, pl, ph}};
                    t.bandsBefore.push_back(b);
                    // An old range equal to a current one gets the same id, as freeze compares
                    // nothing but the limits.
                    t.frozenBefore.push_back({freeze(cat, dept, b.male), freeze(cat, dept, b.female)});
                }
            }
        }
    }
    // Gives the position of a code in its department's list, ignoring case, or -1 when the
    // department has no such test.
    auto indexOf = [&](Dept d, const char* code) {
        const auto& tests = cat.tests[d];
        for (size_t i = 0; i < tests.size(); ++i)
            if (tests[i].code.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (const Panel& p : panels()) {
        std::vector<int> idx;
        for (const char* code : p.codes)
            if (int i = indexOf(p.dept, code); i >= 0)
                idx.push_back(i);
        // Stored even when no code was found, which keeps the three panel vectors in step. A
        // sample that draws an empty panel loses it again in makeSample, where a run without tests
        // is dropped.
        cat.panelTests.push_back(idx);
        cat.panelDept.push_back(p.dept);
        cat.panelChance.push_back(p.chance);
    }
    for (const char* code : AdmissionProfile)
        if (int i = indexOf(Bio, code); i >= 0)
            cat.admission.push_back(i);
    return cat;
}

// ---- Patients ----

struct Patient {
    // Kept as text ready to write. dob must agree with dobJd, which the age calculations use, so
    // whoever changes one has to rebuild the other.
    std::string chart, mrn, aande, name, dob, sex, address0, address1, amended;
    std::string sound; // of the name, as the samples keep it
    qint64 dobJd = 0;
    bool male = false;
    // renal is set for half of the frequent attenders and, separately, for half of the long-stay
    // patients.
    bool frequent = false, renal = false;
    bool longStay = false; // a renal or oncology in-patient with 100 to 300 samples over the year
    // A raw number, not an index: it is reduced by the length of the GP list when a row is
    // written, so a patient has the same GP on every sample.
    int gp = 0;
};

// One long-stay patient in a thousand: at the full volume 300 of them.
bool isLongStay(qint64 i) { return i % 1000 == 3; }

// Makes the patients in order, each on a stream keyed by its index. Patient 12 is therefore drawn
// alike in a small and a large database, as long as the seed and the end time are the same.
std::vector<Patient> makePatients(qint64 count, quint64 seed, qint64 untilJd, Stamp until)
{
    std::vector<Patient> out(static_cast<size_t>(count));
    // The same figure as the context's frequentPool. makeSample picks frequent attenders by
    // computing their index from that pool, so the two must be worked out alike.
    const qint64 frequent = std::max<qint64>(1, count / 20);
    for (qint64 i = 0; i < count; ++i) {
        Rng r(mix(seed, 1, quint64(i)));
        Patient& p = out[size_t(i)];
        p.chart = std::to_string(2000000 + i);
        p.mrn = "M" + p.chart;
        // Just about a third have such a number; for the others the string stays empty and is
        // written as null.
        if (r.chance(0.35))
            p.aande = "AE" + std::to_string(5000000 + i);
        p.male = r.chance(0.48);
        p.sex = p.male ? "M" : "F";
        p.name = std::string(pickFrom(r, Surnames)) + ", " + (p.male ? pickFrom(r, MaleNames) : pickFrom(r, FemaleNames));
        p.sound = db::nameSound(QString::fromStdString(p.name)).toStdString();
        // Ages: a few born during the year, some children, mostly adults and the old.
        const double u = r.uniform();
        // The age bands by share: 2 in a hundred under one year, 10 from 1 to 18, 25 from 18 to
        // 45, 40 from 45 to 70 and 23 from 70 to 98.
        double years;
        if (u < 0.02)
            years = r.uniform(); // born within the year
        else if (u < 0.12)
            years = 1 + r.uniform() * 17;
        else if (u < 0.37)
            years = 18 + r.uniform() * 27;
        else if (u < 0.77)
            years = 45 + r.uniform() * 25;
        else
            years = 70 + r.uniform() * 28;
        // The extra day puts every birth before the last day of the data, even when the drawn age
        // is cut to 0 days.
        p.dobJd = untilJd - qint64(years * 365.25) - 1;
        p.dob = dateText(p.dobJd);
        p.address0 = std::to_string(1 + r.below(120)) + " " + pickFrom(r, Streets);
        p.address1 = pickFrom(r, Towns);
        // Drawn without looking at the GP list, so its length does not affect the patients.
        p.gp = int(r.below(1 << 16));
        // Between one day and about 701 days before the end, so no record was amended in the
        // future.
        p.amended = stampText(until - Day - r.below(700 * Day));
        // Patients 7, 27, 47 and so on. With 30 patients the pool is 30 / 20 = 1, so 7 counts and
        // 27 does not.
        p.frequent = i % 20 == 7 && i / 20 < frequent;
        // Every other one: patient 7 (7 / 20 is 0) is renal, patient 27 is not, patient 47 is.
        p.renal = p.frequent && (i / 20) % 2 == 0;
        p.longStay = isLongStay(i);
        // Long-stay indexes end in 003 and can't also be frequent ones, whose index leaves 7 when
        // divided by 20. The draw for a new age is made for minors only, and it can't shift
        // anything since nothing follows it on this stream.
        if (p.longStay) {
            // Adults; every other one renal (the others oncology).
            if (p.dobJd > untilJd - 18 * 365)
                p.dobJd = untilJd - (30 + r.below(50)) * 365 - 1;
            // Rebuilt because the birth day may just have been moved.
            p.dob = dateText(p.dobJd);
            p.renal = (i / 1000) % 2 == 0;
        }
    }
    return out;
}

// The counts of a full blood count: column, mean, spread, decimals.
struct HaemCount {
    // The name is used as the database column, so it must match the haematology tables.
    const char* column;
    double mean, sd;
    int decimals;
};
// The order here is the order of the values in a HaemRun and of the count columns in both
// haematology tables. They are all built by looping over this list, so an entry added here reaches
// each of them.
constexpr HaemCount HaemCounts[] = {
    {"WBC", 7.5, 2.2, 1},  {"RBC", 4.6, 0.5, 2},   {"Hgb", 13.5, 1.7, 1}, {"Hct", 0.41, 0.05, 3},
    {"MCV", 89, 6, 1},     {"MCH", 29.5, 2.2, 1},  {"MCHC", 33, 1.2, 1},  {"Plt", 260, 70, 0},
    {"NeutA", 4.6, 1.8, 2}, {"LymA", 2.1, 0.7, 2}, {"MonoA", 0.55, 0.2, 2}, {"EosA", 0.2, 0.12, 2},
    {"BasA", 0.04, 0.03, 2},
};
constexpr int HaemCountCount = int(sizeof HaemCounts / sizeof HaemCounts[0]);

// The coagulation screen: code, units, mean, spread, decimals; the first two on every screen.
struct CoagTest {
    // The code and the units are written together on results and requests alike.
    const char* code;
    const char* units;
    double mean, sd;
    int decimals;
};
// makeSample refers to these by position: 0 and 1 are on every screen, 2 and 3 are added by
// chance. Changing the order changes which tests are the standard pair.
constexpr CoagTest CoagTests[] = {
    {"PT", "secs", 12.5, 1.5, 1}, {"APTT", "secs", 30, 4, 1}, {"INR", "", 1.1, 0.4, 2}, {"FIB", "g/L", 3.2, 0.8, 1}};

// ---- Samples ----

struct DeptRun {
    // One department's work on a sample. The vectors from tests to repeatValues are parallel, one
    // entry per test, and are filled together in makeSample.
    bool present = false;
    std::vector<int> tests;      // test indexes in the department's catalogue
    std::vector<std::string> values;
    // Decides between two tables: a test with a result goes to the results, one without goes to
    // the requests.
    std::vector<char> resulted;  // 0: requested, no result yet
    std::vector<char> repeated;
    std::vector<std::string> repeatValues;
    Stamp run = 0;
    // printed implies valid, and valid implies frozen. frozen says whether the result rows carry
    // the id of their range.
    bool valid = false, printed = false, frozen = false;
    std::string runText, runDate, repeatRunText, operatorCode;
};

// The haematology full blood count (one wide row) and the coagulation screen of a sample.
struct HaemRun {
    // repeated and flagged are set just for a resulted count, so the tables of repeats and flags
    // hold no sample that is still waiting.
    bool present = false, resulted = false, valid = false, printed = false, repeated = false, flagged = false;
    Stamp run = 0, repeatRun = 0;
    // repeatValues stays empty unless the count was repeated.
    std::vector<std::string> values, repeatValues; // in the order of HaemCounts
    std::string operatorCode;
};

// tests, resulted and values are parallel, as in a department's run.
struct CoagRun {
    bool present = false, valid = false, printed = false;
    Stamp run = 0;
    std::vector<int> tests;     // indexes in CoagTests
    std::vector<char> resulted;
    std::vector<std::string> values;
};

// Everything one sample's rows are made from. makeSample fills it completely before any table sees
// it, so the tables agree with each other on times, patient and state.
struct Sample {
    qint64 id = 0;
    // The position in the patient list, not a chart number.
    int patient = 0;
    Stamp taken = 0, received = 0;
    // The day of receipt. It stands for the run day in the age and in the choice between old and
    // amended ranges, even if the analysis ends after midnight.
    qint64 runJd = 0;
    bool urgent = false, fasting = false, routine = false, bloodGas = false, gpSample = false, validDemographics = false;
    // Raw numbers, reduced by the length of the ward and clinician lists on writing.
    int ward = 0, clinician = 0;
    std::string operatorCode;
    int mask = -1; // the specimen condition column set, or -1
    DeptRun runs[DeptCount];
    HaemRun haem;
    CoagRun coag;
    bool urgentMarked = false; // the mark is still set: received too recently for the main window to have cleared it
};

// What the sample walk needs to know. It owns neither the catalogue nor the patients, and
// generate() fills it in stages.
struct Context {
    const Catalogue* cat;
    const std::vector<Patient>* patients;
    quint64 seed;
    Stamp until;
    qint64 untilJd;
    // How many frequent attenders there are; the k-th has index k * 20 + 7.
    qint64 frequentPool;
    // The long-stay patients and the running sum of their samples' shares.
    std::vector<int> longStay;
    // Parallel to longStay: entry k is the total of the shares up to and including patient k, so
    // the last entry is the sum of all.
    std::vector<qint64> longStayUpTo;
    double longStayChance = 0;
};

// Adds a panel's tests to a run, in the order first asked for and without duplicates.
void addTests(DeptRun& run, const std::vector<int>& tests)
{
    // Set even when the list is empty, so present alone does not prove that there are tests;
    // makeSample clears it for a run left without any.
    run.present = true;
    for (int t : tests)
        if (std::find(run.tests.begin(), run.tests.end(), t) == run.tests.end())
            run.tests.push_back(t);
}

std::string formatValue(const TestDef& t, double v)
{
    char buf[48];
    // The comparison uses the value before rounding. A TBIL of 2.7 is stored as "<3" although it
    // would round to 3.
    if (t.lessThan > 0 && v < t.lessThan) {
        std::snprintf(buf, sizeof buf, "<%g", t.lessThan);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*f", t.decimals, v);
    return buf;
}

// A value of the test for the patient: the patient's own level plus the day's variation.
double valueFor(const Context& cx, const TestDef& t, const DefBand& band, const Patient& p, int patientIndex, Dept d, int test,
                Rng& r)
{
    // Seeded without the sample, so it gives the same first deviate each time for this patient and
    // test: the patient's own level. The three parts of the key stay apart as long as a department
    // has fewer than 256 tests.
    Rng own(mix(cx.seed, 2, quint64(patientIndex) * 4096 + quint64(d) * 256 + quint64(test)));
    // The two parts together have a standard deviation of about 0.65. A patient's results thus lie
    // closer to each other than to those of other patients.
    double z = 0.55 * own.normal() + 0.35 * r.normal();
    // Shifts the whole level upwards. For UREA, with spread 0.4, it multiplies the value by
    // e^0.64, about 1.9.
    if (p.renal && t.renal)
        z += 1.6;
    const Limits& l = p.male ? band.male : band.female;
    // Without a model, a deviate of 1 is the upper normal limit. Chloride, with 95 to 108, gives
    // 101.5 for 0 and 108 for 1.
    double v;
    if (t.spread > 0)
        v = t.centre * std::exp(t.spread * z);
    else
        v = (l.normalLow + l.normalHigh) / 2 + (l.normalHigh - l.normalLow) / 2 * z;
    // One value in two thousand is put a fifth above the plausible limit, such as 180 for a
    // chloride whose limit is 150. The others are held inside the limits, so the long tails can't
    // pass them by accident.
    if (r.chance(0.0005))
        v = l.plausibleHigh * 1.2; // an implausible value
    else
        v = std::clamp(v, l.plausibleLow, l.plausibleHigh);
    return v;
}

// Returns the first band holding the age, both ends included, or null if there is none. The
// pointer is into the vector passed in.
const DefBand* bandFor(const std::vector<DefBand>& bands, qint64 age)
{
    for (const DefBand& b : bands)
        if (b.from <= age && b.to >= age)
            return &b;
    return nullptr;
}

// Fills in one sample from its own stream, keyed by its index. The order of the draws is part of
// the data: a draw added in the middle changes everything after it in the same sample, though no
// other sample.
void makeSample(const Context& cx, qint64 index, qint64 id, Stamp taken, Sample& s)
{
    const Catalogue& cat = *cx.cat;
    const auto& patients = *cx.patients;
    Rng r(mix(cx.seed, 3, quint64(index)));
    // The caller passes the same object each time; without the reset the tests of the last sample
    // would stay in it.
    s = Sample{};
    s.id = id;
    s.taken = taken;
    // Ten minutes to just under two hours after the sample was taken.
    s.received = taken + 600 + r.below(100 * 60);
    // Keeps receipt inside the period. The run times below are cut in the same way, so that
    // nothing is dated after the end of the data.
    if (s.received >= cx.until)
        s.received = cx.until - 1;
    s.runJd = s.received / Day;

    // The patient: three samples in ten come from the frequent attenders.
    const qint64 count = qint64(patients.size());
    // Tries again when the patient drawn was not yet born. After fifty failures the last one
    // stands, and the age is then raised to one day further down.
    for (int tries = 0; tries < 50; ++tries) {
        // The product gives the index of a frequent attender: 0 gives patient 7, 1 gives patient
        // 27.
        if (cx.frequentPool > 0 && r.chance(0.3))
            s.patient = int(r.below(cx.frequentPool) * 20 + 7);
        else
            s.patient = int(r.below(count));
        // Matters for tiny databases: with 3 patients the pool still counts 1 and its formula
        // gives 7, which is brought back to 2.
        if (s.patient >= count)
            s.patient = int(count - 1);
        if (patients[size_t(s.patient)].dobJd <= taken / Day)
            break;
    }
    {
        // A share of the samples goes to the long-stay patients, each in proportion to
        // its 100 to 300 samples; on a stream of its own, so that the rest stays as it was.
        Rng ls(mix(cx.seed, 7, quint64(index)));
        // The patient already drawn is replaced, not skipped, so the main stream has taken the
        // same draws either way.
        if (!cx.longStay.empty() && ls.chance(cx.longStayChance)) {
            // Draws a point on the running sum and takes the first patient whose sum lies above
            // it. With sums of 150 and 400, points 0 to 149 give the first patient and 150 to 399
            // the second, in proportion to their shares.
            const qint64 at = ls.below(cx.longStayUpTo.back());
            const size_t k = size_t(std::upper_bound(cx.longStayUpTo.begin(), cx.longStayUpTo.end(), at) -
                                    cx.longStayUpTo.begin());
            if (patients[size_t(cx.longStay[k])].dobJd <= taken / Day)
                s.patient = cx.longStay[k];
        }
    }
    const Patient& p = patients[size_t(s.patient)];

    const int secOfDay = int(s.received % Day);
    const int weekday = QDate::fromJulianDay(s.runJd).dayOfWeek();
    // Received on Monday to Friday from 08:00 up to, not including, 18:00. Qt numbers Monday as 1.
    s.routine = weekday <= 5 && secOfDay >= 8 * 3600 && secOfDay < 18 * 3600;
    // One sample in 25 during routine hours, one in four outside them.
    s.urgent = r.chance(s.routine ? 0.04 : 0.25);
    // The draw comes first so that it is made in either case; with the operands swapped, samples
    // out of hours would take one draw fewer.
    s.gpSample = r.chance(0.4) && s.routine;
    s.ward = int(r.below(1 << 16));
    s.clinician = int(r.below(1 << 16));
    s.operatorCode = pickFrom(r, Operators);
    const double hours = double(cx.until - s.received) / 3600.0;
    // Demographics count as checked once the sample has been in for over eight hours.
    s.validDemographics = hours > 8;

    s.bloodGas = r.chance(0.06);
    // A blood gas sample considers the Bga panels alone, any other sample the rest. A skipped
    // panel takes no draw.
    for (size_t i = 0; i < cat.panelTests.size(); ++i) {
        const Dept d = cat.panelDept[i];
        if ((d == Bga) != s.bloodGas)
            continue;
        if (r.chance(cat.panelChance[i]))
            addTests(s.runs[d], cat.panelTests[i]);
    }
    if (!s.bloodGas) {
        // Biochemistry on nine chemistry samples in ten, endocrinology and immunology on fewer.
        const bool bio = r.chance(0.90), end = r.chance(0.12), imm = r.chance(0.10);
        // Removes the panels drawn above for a department that gets no work on this sample. The
        // admission profile is added to what is already asked for, and addTests drops the repeats.
        if (!bio)
            s.runs[Bio] = DeptRun{};
        else if (r.chance(0.10))
            addTests(s.runs[Bio], cat.admission);
        if (!end)
            s.runs[End] = DeptRun{};
        if (!imm)
            s.runs[Imm] = DeptRun{};
        // Reached when the three departments were all removed or had no panel drawn. The first End
        // panel is then given, so that the sample is not left without work.
        if (!s.runs[Bio].present && !s.runs[End].present && !s.runs[Imm].present && !cat.panelTests.empty()) {
            for (size_t i = 0; i < cat.panelTests.size(); ++i)
                if (cat.panelDept[i] == End) {
                    addTests(s.runs[End], cat.panelTests[i]);
                    break;
                }
        }
        // The chance is drawn only for samples with biochemistry, as fasting has no meaning here
        // without it.
        s.fasting = s.runs[Bio].present && r.chance(0.04);
        if (s.runs[Bio].present && r.chance(0.02))
            s.mask = int(r.below(6));
    }

    // On the day of birth the age would be 0; 1 is used instead. frozenIndex follows the same
    // rule, so the range it finds is the one used for the value.
    qint64 age = s.runJd - p.dobJd;
    if (age <= 0)
        age = 1;
    for (int d = 0; d < DeptCount; ++d) {
        DeptRun& run = s.runs[d];
        if (!run.present)
            continue;
        const auto& tests = cat.tests[d];
        // Tests without a band for the patient's age are not offered.
        std::vector<int> kept;
        // After this each remaining test has a band, which the loop over the values relies on when
        // it dereferences the pointer.
        for (int t : run.tests)
            if (bandFor(tests[size_t(t)].bands, age))
                kept.push_back(t);
        run.tests = kept;
        if (run.tests.empty()) {
            run.present = false;
            continue;
        }
        // Blood gases are run within 2 to 12 minutes of receipt, other work within 20 minutes to 2
        // hours.
        run.run = s.received + (d == Bga ? 120 + r.below(600) : 1200 + r.below(100 * 60));
        if (run.run >= cx.until)
            run.run = cx.until - 1;
        run.runText = stampText(run.run);
        run.runDate = dateText(run.run / Day);
        // Hours between the run and the end of the data. The state of the work follows from it:
        // the older the run, the more of it is finished.
        const double h = double(cx.until - run.run) / 3600.0;
        // A blood gas is validated at once or within two hours.
        if (d == Bga) {
            run.valid = h > 2 || r.chance(0.5);
            run.printed = run.valid && h > 2;
            run.frozen = run.valid || r.chance(0.5);
        } else if (h > 48) {
            run.valid = true;
            run.printed = r.chance(0.99);
            run.frozen = true;
        } else if (h > 8) {
            run.valid = r.chance(0.75);
            run.printed = run.valid && r.chance(0.85);
            run.frozen = run.valid || r.chance(0.5);
        } else {
            run.valid = false;
            run.printed = false;
            run.frozen = r.chance(0.3);
        }
        run.operatorCode = pickFrom(r, Operators);
        // A recent run has about half of its results still to come. Blood gases are left out, so
        // they have a result for every test.
        const bool recent = h <= 8 && d != Bga;
        // An older run is complete, except that in three of a thousand one test is still waiting.
        // That leaves a few old requests among the results.
        const bool lostTube = !recent && d != Bga && r.chance(0.003);
        const int lost = lostTube ? int(r.below(qint64(run.tests.size()))) : -1;
        // Half an hour to two hours after the first run, and one time for the whole run however
        // many of its tests are repeated.
        run.repeatRunText = stampText(std::min(run.run + 1800 + r.below(5400), cx.until - 1));
        for (size_t i = 0; i < run.tests.size(); ++i) {
            const int t = run.tests[i];
            const TestDef& def = tests[size_t(t)];
            const DefBand* band = bandFor(def.bands, age);
            const bool resulted = recent ? r.chance(0.5) : int(i) != lost;
            run.resulted.push_back(resulted);
            // Drawn and stored even for a test with no result yet, so the vectors stay parallel;
            // the results table checks resulted before it uses the value.
            run.values.push_back(formatValue(def, valueFor(cx, def, *band, p, s.patient, Dept(d), t, r)));
            // Three results in a hundred are repeated. The second value shares the patient's own
            // level with the first and differs by the day's variation.
            const bool repeat = resulted && r.chance(0.03);
            run.repeated.push_back(repeat);
            run.repeatValues.push_back(repeat ? formatValue(def, valueFor(cx, def, *band, p, s.patient, Dept(d), t, r))
                                              : std::string());
        }
    }

    // Haematology and coagulation, on a stream of their own so that the other
    // departments' data stay as they were: a full blood count on about half the
    // samples, a coagulation screen on one in eight, resulted, validated and
    // printed on the same clock as the other departments.
    Rng hr(mix(cx.seed, 6, quint64(index)));
    // Sets both marks by the age of the run, with the thresholds used above, and returns that age
    // in hours for the caller to decide on the result.
    auto settle = [&](Stamp run, bool& valid, bool& printed) {
        const double h = double(cx.until - run) / 3600.0;
        if (h > 48) {
            valid = true;
            printed = hr.chance(0.99);
        } else if (h > 8) {
            valid = hr.chance(0.75);
            printed = valid && hr.chance(0.85);
        } else {
            valid = false;
            printed = false;
        }
        return h;
    };
    // Works for haematology and coagulation entries alike, as both have mean, sd and decimals. The
    // floor is needed for small counts: BasA, with mean 0.04 and spread 0.03, would be -0.02 at a
    // deviate of -2.
    auto countValue = [&](const auto& def) {
        const double v = std::max(0.0, def.mean + def.sd * hr.normal());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", def.decimals, v);
        return std::string(buf);
    };
    if (!s.bloodGas && hr.chance(0.45)) {
        HaemRun& h = s.haem;
        h.present = true;
        // Ten to seventy minutes after receipt, cut at the end of the period.
        h.run = std::min(s.received + 600 + hr.below(3600), cx.until - 1);
        const double hours = settle(h.run, h.valid, h.printed);
        // A count over eight hours old has its result. Of the newer ones, seven in ten have.
        h.resulted = hours > 8 || hr.chance(0.7);
        h.operatorCode = pickFrom(hr, Operators);
        // All counts are drawn whether or not the result is in; a count is one row and so is
        // resulted as a whole.
        for (const HaemCount& c : HaemCounts)
            h.values.push_back(countValue(c));
        h.repeated = h.resulted && hr.chance(0.03);
        h.repeatRun = std::min(h.run + 1800, cx.until - 1);
        // A repeat has a full second set of values, not just those that changed.
        if (h.repeated)
            for (const HaemCount& c : HaemCounts)
                h.repeatValues.push_back(countValue(c));
        h.flagged = h.resulted && hr.chance(0.1);
    }
    if (!s.bloodGas && hr.chance(0.125)) {
        CoagRun& c = s.coag;
        c.present = true;
        c.run = std::min(s.received + 900 + hr.below(5400), cx.until - 1);
        const double hours = settle(c.run, c.valid, c.printed);
        // Positions in CoagTests: the first two on every screen, the third on four in ten, the
        // fourth on one in five.
        c.tests = {0, 1};
        if (hr.chance(0.4))
            c.tests.push_back(2);
        if (hr.chance(0.2))
            c.tests.push_back(3);
        for (int t : c.tests) {
            // Decided per test, so a recent screen can have one result in and another still
            // waiting.
            c.resulted.push_back(hours > 8 || hr.chance(0.5));
            c.values.push_back(countValue(CoagTests[t]));
        }
    }
    // The main window clears an urgent mark once the sample has been in longer than
    // its cut-off (about an hour and a half); a day's marks are left, as after a night
    // without the main window open.
    s.urgentMarked = s.urgent && cx.until - s.received <= Day;
}

// The frozen range of a result: the band of the patient's age and sex, as it stood
// on the day of the run.
qint64 frozenIndex(const TestDef& t, const Patient& p, const Sample& s)
{
    // The same age as in makeSample, from the day of receipt and at least 1, so that both look in
    // the same band.
    qint64 age = s.runJd - p.dobJd;
    if (age <= 0)
        age = 1;
    // The first test is for amendments at all, since amendedJd is 0 without one.
    const bool before = t.amendedJd && s.runJd < t.amendedJd;
    // The bands and the ids are switched together; an index from one pair would be meaningless in
    // the other.
    const auto& bands = before ? t.bandsBefore : t.bands;
    const auto& ids = before ? t.frozenBefore : t.frozen;
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].from <= age && bands[i].to >= age)
            return ids[i][p.male ? 0 : 1];
    // No band for this age; emitResult writes such a result with a null DefIndex.
    return 0;
}

// Walks the year's samples in order of their numbers, calling fn for each.
void forEachSample(const Context& cx, qint64 total, qint64 firstId, const std::function<void(const Sample&)>& fn)
{
    // The hours' share of a day's samples, and its running sum.
    double hourSum[25] = {0};
    // hourSum[h] is the total weight before hour h, and hourSum[24] the weight of the whole day,
    // 122.
    for (int h = 0; h < 24; ++h)
        hourSum[h + 1] = hourSum[h] + HourWeights[h];
    // The share of a day's samples taken before the given second, counted evenly within the hour.
    // At noon it is 67.5 / 122, about 0.55.
    auto dayShareBefore = [&](int secOfDay) {
        const int h = secOfDay / 3600;
        return (hourSum[h] + HourWeights[h] * double(secOfDay % 3600) / 3600.0) / hourSum[24];
    };
    // The inverse of the function above. A share of 0.5 has target 61, which falls in hour 11
    // (55.5 to 67.5); (61 - 55.5) / 12 of that hour has passed, so the time is 11:27:30.
    auto timeAtShare = [&](double share) {
        const double target = share * hourSum[24];
        int h = 0;
        while (h < 23 && hourSum[h + 1] < target)
            ++h;
        const double within = HourWeights[h] > 0 ? (target - hourSum[h]) / HourWeights[h] : 0;
        // Held just below a full hour, so that rounding can't push the time into the next hour or,
        // at the end, into the next day.
        return int(h * 3600 + std::clamp(within, 0.0, 0.9999) * 3600);
    };

    // Each day of the year before `until` (the first and last in part), weekends quieter.
    const Stamp from = cx.until - 365 * Day;
    // 365 days back from a moment within a day touch 366 calendar days.
    const qint64 firstJd = from / Day, lastJd = cx.untilJd;
    std::vector<double> lo, hi, weight;
    double totalWeight = 0;
    for (qint64 jd = firstJd; jd <= lastJd; ++jd) {
        // The first day starts and the last day ends at the time of day of the end, so together
        // they make up about one day.
        const double a = jd == firstJd ? dayShareBefore(int(from % Day)) : 0.0;
        const double b = jd == lastJd ? dayShareBefore(int(cx.until % Day)) : 1.0;
        // The weight is the part of the day covered, cut to 0.45 on Saturdays and Sundays.
        const double w = (b - a) * (QDate::fromJulianDay(jd).dayOfWeek() >= 6 ? 0.45 : 1.0);
        lo.push_back(a);
        hi.push_back(b);
        weight.push_back(w);
        totalWeight += w;
    }
    Sample s;
    qint64 index = 0;
    double cumulative = 0;
    std::vector<Stamp> times;
    for (size_t day = 0; day < weight.size(); ++day) {
        // Rounds the running total rather than the day's own number, so the rounding errors don't
        // add up: where one day ends, the next begins.
        const qint64 before = qint64(std::llround(double(total) * cumulative / totalWeight));
        cumulative += weight[day];
        // Set to the total on the last day, so the days add up to exactly the number asked for
        // whatever the floating-point sum comes to.
        const qint64 upTo = day + 1 == weight.size() ? total : qint64(std::llround(double(total) * cumulative / totalWeight));
        const qint64 n = upTo - before;
        // Keyed by the calendar day, so the times of one day do not depend on how many samples the
        // days before had.
        Rng r(mix(cx.seed, 4, quint64(firstJd + qint64(day))));
        times.clear();
        const qint64 jd = firstJd + qint64(day);
        for (qint64 i = 0; i < n; ++i)
            times.push_back(jd * Day + timeAtShare(lo[day] + (hi[day] - lo[day]) * r.uniform()));
        // Sorted so that the sample numbers given below rise with the time taken.
        std::sort(times.begin(), times.end());
        for (Stamp t : times) {
            // The index, not the number, selects the sample's stream. The object is reused from
            // one sample to the next, so fn must not keep the reference.
            makeSample(cx, index, firstId + index, t, s);
            fn(s);
            ++index;
        }
    }
}

// ---- Rows of each table ----

struct Lookups {
    // The site and the source names as the rows hold them. An empty list is allowed: the writers
    // test for it before dividing by its length.
    QString site;
    std::vector<std::string> wards, clinicians, gps;
    std::string siteText;
};

using Emit = std::function<void(const Sample&, RowWriter&)>;

// A table and how one sample is written to it. The function adds no row, one or several, depending
// on the sample.
struct TablePlan {
    QString table;
    // The values must be added in this order, one per column, before end(); the pairing is by
    // position alone.
    QStringList columns;
    Emit write;
};

// The tests the laboratory refers out, with the laboratory each goes to.
struct ReferredTest {
    // The range is held twice: as the text printed with the result and as the two numbers the
    // value is drawn from.
    const char* analyte;
    const char* units;
    const char* range;
    double low, high;
    const char* sendTo;
    const char* department;
};
const ReferredTest ReferredTests[] = {
    {"Vitamin D", "nmol/L", "50 - 125", 50, 125, "Reference Laboratory", "Biochemistry"},
    {"Copper", "umol/L", "11 - 24", 11, 24, "Trace Elements Unit", "Biochemistry"},
    {"Zinc", "umol/L", "11 - 18", 11, 18, "Trace Elements Unit", "Biochemistry"},
    {"Selenium", "umol/L", "0.9 - 1.7", 0.9, 1.7, "Trace Elements Unit", "Biochemistry"},
    {"Homocysteine", "umol/L", "5 - 15", 5, 15, "Reference Laboratory", "Biochemistry"},
    {"ACE", "U/L", "8 - 52", 8, 52, "Reference Laboratory", "Biochemistry"},
    {"Anti-TPO", "IU/mL", "0 - 34", 0, 34, "Immunology Unit", "Immunology"},
    {"Tissue Transglutaminase", "U/mL", "0 - 7", 0, 7, "Immunology Unit", "Immunology"},
};

// Shared by the results, the repeats and the control samples. A change here has to be followed in
// emitResult and in the control samples' rows, which both add the fourteen values by position.
const QStringList ResultColumns{"SampleID", "Code", "Result", "Units", "SampleType", "RunDate", "RunTime", "Analyser",
                                "Valid", "Printed", "Faxed", "Operator", "DefIndex", "HealthLink"};

// Writes one row for ResultColumns. Results and repeats share it, so their columns can't drift
// apart.
void emitResult(RowWriter& w, const Sample& s, const DeptRun& run, const TestDef& t, const std::string& value,
                const std::string& runText, bool repeat, qint64 defIndex)
{
    w.add(s.id).add(t.codeText).add(value).add(t.units).add(t.sampleType).add(run.runDate).add(runText).add("A");
    // A repeat stays unvalidated and unprinted even when its run is validated, since its value was
    // not the one reported.
    const bool valid = run.valid && !repeat;
    w.add(valid ? 1 : 0).add(run.printed && !repeat ? 1 : 0).add(0);
    // The operator is known only for a validated result.
    if (valid)
        w.add(run.operatorCode);
    else
        w.null();
    // 0 means no frozen range and becomes null, as no row of the index table has that number.
    if (defIndex > 0)
        w.add(defIndex);
    else
        w.null();
    // The last column follows the printed mark.
    w.add(run.printed && !repeat ? 1 : 0).end();
}

// Lists the tables written from a sample. The functions hold references to the context, the
// lookups and what the context points at, so these must stay in place while the plans are used.
std::vector<TablePlan> plans(const Context& cx, const Lookups& lk)
{
    const Catalogue& cat = *cx.cat;
    const auto& patients = *cx.patients;
    std::vector<TablePlan> out;

    out.push_back({QStringLiteral("Demographics"),
                   {"SampleID", "Chart", "AandE", "PatName", "DoB", "Age", "Sex", "Addr0", "Addr1", "Ward", "Clinician", "GP",
                    "Hospital", "ClDetails", "SampleDate", "RecDate", "RunDate", "RooH", "Urgent", "Fasting", "Category",
                    "Valid", "UserName", "Operator", "ForBGA", "DateTimeDemographics", "RecordDateTime", "sampledatetime",
                    "MRN", "PatSound"},
                   [&cx, &lk, &patients](const Sample& s, RowWriter& w) {
                       const Patient& p = patients[size_t(s.patient)];
                       w.add(s.id).add(p.chart);
                       if (p.aande.empty())
                           w.null();
                       else
                           w.add(p.aande);
                       w.add(p.name).add(p.dob).add(ageText(std::max<qint64>(0, s.runJd - p.dobJd))).add(p.sex);
                       w.add(p.address0).add(p.address1);
                       // A GP's sample has "GP" as its ward and no clinician; both branches add
                       // exactly two values, which keeps the later columns in place.
                       if (s.gpSample || lk.wards.empty())
                           w.add("GP").add("");
                       else
                           w.add(lk.wards[size_t(s.ward) % lk.wards.size()])
                               .add(lk.clinicians.empty() ? std::string() : lk.clinicians[size_t(s.clinician) % lk.clinicians.size()]);
                       w.add(lk.gps.empty() ? std::string() : lk.gps[size_t(p.gp) % lk.gps.size()]);
                       w.add(lk.siteText);
                       // Just the urgent samples carry clinical details.
                       if (s.urgent)
                           w.add("Example clinical details");
                       else
                           w.null();
                       const std::string taken = stampText(s.taken);
                       const std::string received = stampText(s.received);
                       w.add(taken).add(received).add(dateText(s.runJd));
                       // The column takes urgentMarked, not urgent: an older sample was urgent but
                       // its mark has been cleared. The clinical details above still go by urgent.
                       w.add(s.routine ? 1 : 0).add(s.urgentMarked ? 1 : 0).add(s.fasting ? 1 : 0).add("Default");
                       w.add(s.validDemographics ? 1 : 0).add(s.operatorCode).add(s.operatorCode);
                       // The demographics are entered five minutes after receipt, at the latest
                       // one second before the end of the data.
                       w.add(s.bloodGas ? 1 : 0).add(stampText(std::min(s.received + 300, cx.until - 1))).add(received).add(taken);
                       w.add(p.mrn).add(p.sound).end();
                   }});

    for (int d = 0; d < DeptCount; ++d) {
        const Dept dept = Dept(d);
        // The department is captured by value, since the loop variable changes before the
        // functions are called.
        out.push_back({table(dept, "Results"), ResultColumns, [&cat, &patients, d](const Sample& s, RowWriter& w) {
                           const DeptRun& run = s.runs[d];
                           if (!run.present)
                               return;
                           const Patient& p = patients[size_t(s.patient)];
                           for (size_t i = 0; i < run.tests.size(); ++i) {
                               // A test still waiting is written by the requests plan instead, so
                               // a test appears in one of the two tables and not in both.
                               if (!run.resulted[i])
                                   continue;
                               const TestDef& t = cat.tests[d][size_t(run.tests[i])];
                               // The range is looked up only when the run has been frozen;
                               // otherwise 0 leaves the column null.
                               emitResult(w, s, run, t, run.values[i], run.runText, false, run.frozen ? frozenIndex(t, p, s) : 0);
                           }
                       }});
        // A repeat also has its first result in the results table, with the same range but an
        // earlier run time.
        out.push_back({table(dept, "Repeats"), ResultColumns, [&cat, &patients, d](const Sample& s, RowWriter& w) {
                           const DeptRun& run = s.runs[d];
                           if (!run.present)
                               return;
                           const Patient& p = patients[size_t(s.patient)];
                           for (size_t i = 0; i < run.tests.size(); ++i) {
                               if (!run.repeated[i])
                                   continue;
                               const TestDef& t = cat.tests[d][size_t(run.tests[i])];
                               emitResult(w, s, run, t, run.repeatValues[i], run.repeatRunText, true,
                                          run.frozen ? frozenIndex(t, p, s) : 0);
                           }
                       }});
    }

    // Requests not yet resulted.
    auto requests = [&cat, &cx, &lk](int d) {
        // Returns the writer for one department, so that three tables share the choice of tests
        // and differ in the order of columns.
        return [&cat, &cx, &lk, d](const Sample& s, RowWriter& w) {
            const DeptRun& run = s.runs[d];
            if (!run.present)
                return;
            const std::string when = stampText(s.received);
            for (size_t i = 0; i < run.tests.size(); ++i) {
                if (run.resulted[i])
                    continue;
                const TestDef& t = cat.tests[d][size_t(run.tests[i])];
                // A request counts as sent to the analyser once the sample has been in for over an
                // hour.
                const int programmed = cx.until - s.received > 3600 ? 1 : 0;
                // BioRequests has its columns in another order than the other two tables, so the
                // values are added in two ways. Each must match the column list of its plan below.
                if (d == Bio)
                    w.add(s.id).add(t.codeText).add("A").add(t.sampleType).add(when).add(lk.siteText).add(programmed).end();
                else
                    w.add(s.id).add(t.codeText).add(when).add(lk.siteText).add(programmed).add(t.sampleType).add("A").end();
            }
        };
    };
    out.push_back({QStringLiteral("BioRequests"),
                   {"SampleID", "Code", "AnalyserID", "SampleType", "DateTime", "Hospital", "Programmed"},
                   requests(Bio)});
    // Blood gases have no plan here: makeSample gives each of their tests a result, so none would
    // be waiting.
    for (Dept d : {End, Imm})
        out.push_back({table(d, "Requests"),
                       {"SampleID", "Code", "DateTime", "Hospital", "Programmed", "SampleType", "AnalyserID"},
                       requests(d)});

    // Seven fixed columns, then one per entry of HaemCounts; haemRow adds its values in that same
    // order.
    QStringList haemColumns{"SampleID", "RunDate", "RunDateTime", "Valid", "Printed", "Operator", "Analyser"};
    for (const HaemCount& c : HaemCounts)
        haemColumns << QLatin1String(c.column);
    // Used for the counts and their repeats. It captures nothing and is copied into both plans, so
    // it outlives this function.
    auto haemRow = [](const Sample& s, RowWriter& w, const std::vector<std::string>& values, Stamp run, bool repeat) {
        const HaemRun& h = s.haem;
        w.add(s.id).add(dateText(run / Day)).add(stampText(run));
        w.add(h.valid && !repeat ? 1 : 0).add(h.printed && !repeat ? 1 : 0);
        if (h.valid && !repeat)
            w.add(h.operatorCode);
        else
            w.null();
        w.add("A");
        for (const std::string& v : values)
            w.add(v);
        w.end();
    };
    // A count without a result has no row here; it is written to HaemRequests instead.
    out.push_back({QStringLiteral("HaemResults"), haemColumns, [haemRow](const Sample& s, RowWriter& w) {
                       if (s.haem.present && s.haem.resulted)
                           haemRow(s, w, s.haem.values, s.haem.run, false);
                   }});
    out.push_back({QStringLiteral("HaemRepeats"), haemColumns, [haemRow](const Sample& s, RowWriter& w) {
                       if (s.haem.present && s.haem.repeated)
                           haemRow(s, w, s.haem.repeatValues, s.haem.repeatRun, true);
                   }});
    out.push_back({QStringLiteral("HaemFlags"), {"SampleID", "Flags", "FlagType", "DateTime"}, [](const Sample& s, RowWriter& w) {
                       if (!s.haem.flagged)
                           return;
                       static const char* const flags[][2] = {
                           {"Blasts?", "WBC"}, {"Left Shift?", "WBC"}, {"RBC Agglutination?", "RBC"}, {"PLT Clumps?", "PLT"}};
                       // The flag follows from the sample number and takes no draw: a number
                       // divisible by 4 gives the first entry.
                       const auto& f = flags[size_t(s.id) % 4];
                       w.add(s.id).add(f[0]).add(f[1]).add(stampText(s.haem.run)).end();
                   }});
    // One request stands for the whole count, as it is resulted in one go.
    out.push_back({QStringLiteral("HaemRequests"), {"SampleID", "Code", "AnalyserID"}, [](const Sample& s, RowWriter& w) {
                       if (s.haem.present && !s.haem.resulted)
                           w.add(s.id).add("FBC").add("A").end();
                   }});
    out.push_back({QStringLiteral("CoagResults"),
                   {"SampleID", "Code", "Result", "RunDate", "RunTime", "Printed", "Valid", "Units", "Analyser", "UserName"},
                   [](const Sample& s, RowWriter& w) {
                       const CoagRun& c = s.coag;
                       if (!c.present)
                           return;
                       // One row per test, so a screen that is half done has rows in both the
                       // results and the requests.
                       for (size_t i = 0; i < c.tests.size(); ++i) {
                           if (!c.resulted[i])
                               continue;
                           const CoagTest& t = CoagTests[c.tests[i]];
                           w.add(s.id).add(t.code).add(c.values[i]).add(dateText(c.run / Day)).add(stampText(c.run));
                           w.add(c.printed ? 1 : 0).add(c.valid ? 1 : 0).add(t.units).add("A").add(s.operatorCode).end();
                       }
                   }});
    out.push_back({QStringLiteral("CoagRequests"), {"SampleID", "Code", "Units", "Programmed", "AnalyserID"},
                   [&cx](const Sample& s, RowWriter& w) {
                       const CoagRun& c = s.coag;
                       if (!c.present)
                           return;
                       for (size_t i = 0; i < c.tests.size(); ++i)
                           if (!c.resulted[i])
                               w.add(s.id).add(CoagTests[c.tests[i]].code).add(CoagTests[c.tests[i]].units)
                                   .add(cx.until - s.received > 3600 ? 1 : 0).add("A").end();
                   }});

    // Phone calls about a result (one sample in fifty) and copies of the report to a
    // second ward or doctor (one in thirty), decided by the sample number so that the
    // other tables stay as they were.
    out.push_back({QStringLiteral("PhoneLog"),
                   {"SampleID", "DateTime", "PhonedTo", "PhonedBy", "Comment", "Discipline", "Title", "PersonName"},
                   [&lk](const Sample& s, RowWriter& w) {
                       const quint64 h = mix(quint64(s.id), 11);
                       // The remainder picks the sample and the quotient h / 50 the ward. h itself
                       // is a multiple of 50 here, so taken modulo thirty wards it could reach
                       // only three of them.
                       if (h % 50 != 0 || !s.runs[Bio].present)
                           return;
                       w.add(s.id).add(stampText(s.runs[Bio].run + 1800));
                       w.add(lk.wards.empty() ? std::string("GP") : lk.wards[size_t(h / 50) % lk.wards.size()]);
                       w.add(s.operatorCode).add("Result phoned").add("Biochemistry").add("Dr").add("Duty doctor").end();
                   }});
    out.push_back({QStringLiteral("SendCopyTo"), {"SampleID", "Ward", "Clinician", "GP", "Device", "Destination"},
                   [&lk](const Sample& s, RowWriter& w) {
                       const quint64 h = mix(quint64(s.id), 12);
                       // Chosen by another hash than the phone calls, so that the two don't fall
                       // on the same samples.
                       if (h % 30 != 0)
                           return;
                       w.add(s.id).add(lk.wards.empty() ? std::string() : lk.wards[size_t(h / 30) % lk.wards.size()]);
                       w.add(lk.clinicians.empty() ? std::string() : lk.clinicians[size_t(h / 7) % lk.clinicians.size()]);
                       w.add("").add("Printer").add("Ward").end();
                   }});

    // Tests referred to outside laboratories: a long-stay patient's sample one time in
    // four, any other one in sixty, decided by the sample number so that the other
    // tables stay as they were. A result comes back a week after the sample; the
    // last week's are still out.
    out.push_back({QStringLiteral("ExtResults"),
                   {"SampleID", "Analyte", "OrderList", "Valid", "UserName", "Result", "NormalRange", "Units", "SendTo",
                    "SentDate", "RetDate", "Department", "SaveTime"},
                   [&cx, &patients](const Sample& s, RowWriter& w) {
                       const quint64 h = mix(quint64(s.id), 14);
                       if (h % (patients[size_t(s.patient)].longStay ? 4 : 60) != 0)
                           return;
                       Rng r(mix(cx.seed, 24, quint64(s.id)));
                       const Stamp back = s.received + 7 * Day;
                       // Without a result the row stands as sent: value and return date are null
                       // and the row is not valid.
                       const bool returned = back < cx.until;
                       const int first = int(r.below(qint64(std::size(ReferredTests)))), n = 1 + int(r.below(2));
                       for (int k = 0; k < n; ++k) {
                           // The second test, if any, is the next in the list, wrapping round at
                           // the end, so a sample never has the same test twice.
                           const ReferredTest& t = ReferredTests[size_t(first + k) % std::size(ReferredTests)];
                           w.add(s.id).add(t.analyte).add(k + 1).add(returned ? 1 : 0).add(s.operatorCode);
                           if (returned) {
                               char value[32];
                               // Runs from the lower limit to 1.4 times the width of the range
                               // above it. Vitamin D, with 50 to 125, gives 50 to 155, so about
                               // two results in seven are high and none is low.
                               std::snprintf(value, sizeof value, "%.1f", t.low + (t.high - t.low) * 1.4 * r.uniform());
                               w.add(value);
                           } else {
                               w.null();
                           }
                           w.add(t.range).add(t.units).add(t.sendTo).add(stampText(s.received + 3600));
                           if (returned)
                               w.add(stampText(back));
                           else
                               w.null();
                           w.add(t.department).add(stampText(returned ? back : s.received + 3600)).end();
                       }
                   }});

    out.push_back({QStringLiteral("Masks"),
                   {"SampleID", "Rundate", "h", "s", "l", "o", "g", "J"},
                   [](const Sample& s, RowWriter& w) {
                       if (s.mask < 0)
                           return;
                       w.add(s.id).add(dateText(s.runJd));
                       // Sets the one column whose position equals the mask. The six values match
                       // the columns after the date, and makeSample draws the mask from 0 to 5.
                       for (int i = 0; i < 6; ++i)
                           w.add(i == s.mask ? 1 : 0);
                       w.end();
                   }});
    return out;
}

// ---- Microbiology, histology, cytology and semen: numbered from their offsets ----

// The offsets the generated database sets: routine samples stay below the semen
// numbers, semen below microbiology, microbiology below histology, histology below
// cytology.
constexpr qint64 SemenOffset = 5000000, MicroOffset = 10000000, HistoOffset = 20000000, CytoOffset = 30000000;

// The samples of a year at the full volume.
constexpr qint64 MicroPerYear = 120000, HistoPerYear = 15000, CytoPerYear = 8000, SemenPerYear = 1500;

// Repeated entries weight the draw: five of the sixteen are urine, two faeces and two blood
// cultures. Code that loops over this list meets those sites several times.
const char* const MicroSites[] = {"Urine", "Urine", "Urine", "Urine", "Urine", "Faeces", "Faeces", "Blood Culture",
                                  "Blood Culture", "Sputum", "Wound Swab", "Throat Swab", "High Vaginal Swab",
                                  "Nasal Swab MRSA", "CSF", "Eye Swab"};
// The group and the name of each organism, in that order.
const char* const Organisms[][2] = {{"Enterobacteriaceae", "Escherichia coli"},
                                    {"Enterobacteriaceae", "Klebsiella pneumoniae"},
                                    {"Enterobacteriaceae", "Proteus mirabilis"},
                                    {"Staphylococci", "Staphylococcus aureus"},
                                    {"Streptococci", "Enterococcus faecalis"},
                                    {"Streptococci", "Streptococcus pyogenes"},
                                    {"Non-fermenters", "Pseudomonas aeruginosa"},
                                    {"Staphylococci", "Coagulase-negative staphylococcus"}};
// The code and the name. The order matters, as a culture is tested against a run of neighbouring
// entries.
const char* const AntibioticPanel[][2] = {{"AMP", "Amoxicillin"},     {"AUG", "Co-amoxiclav"},  {"CIP", "Ciprofloxacin"},
                                          {"GEN", "Gentamicin"},      {"NIT", "Nitrofurantoin"}, {"TRI", "Trimethoprim"},
                                          {"CXM", "Cefuroxime"},      {"MER", "Meropenem"},     {"FLU", "Flucloxacillin"},
                                          {"ERY", "Erythromycin"},    {"VAN", "Vancomycin"},    {"TAZ", "Piperacillin/tazobactam"}};
const char* const HistoSpecimens[] = {"Skin biopsy", "Colon biopsy", "Gallbladder", "Appendix", "Endometrial curettings",
                                      "Breast core biopsy", "Prostate chips", "Lymph node", "Gastric biopsy", "Polyp"};

const char* const HistoSpecialStains[] = {"PAS", "Giemsa", "Ziehl-Neelsen", "Reticulin", "Masson Trichrome", "Congo Red"};

// The case year as the case screen keeps it.
std::string yearText(qint64 jd) { return std::to_string(QDate::fromJulianDay(jd).year()); }

// The little that the departments with their own numbers need of a sample; the rest is derived
// from the number when a row is written.
struct DeptSample {
    qint64 id = 0;
    int patient = 0;
    Stamp taken = 0, received = 0;
    // Empty for microbiology and semen, and then written as null.
    std::string year; // the case year (histology, cytology)
};

// The samples of one department over the year, in order of their numbers; a case
// department numbers its cases afresh each year.
std::vector<DeptSample> deptSamples(const Context& cx, qint64 count, qint64 offset, bool cases, quint64 stream)
{
    std::vector<DeptSample> out(static_cast<size_t>(count));
    // The last key tells the departments apart; two calls with the same one would give the same
    // times and patients.
    Rng r(mix(cx.seed, 20, stream));
    const Stamp from = cx.until - 365 * Day;
    std::vector<Stamp> times;
    // All times are drawn first and sorted, so that numbers rise with the time taken. They end two
    // hours before the end of the data, which leaves room for receipt.
    for (qint64 i = 0; i < count; ++i)
        times.push_back(from + Stamp(r.uniform() * double(365 * Day - 7200)));
    std::sort(times.begin(), times.end());
    const qint64 patients = qint64(cx.patients->size());
    // Cases are counted per year of receipt. Samples come in order of taking, so
    // around the new year a late-received one may belong to the year before the
    // previous sample's: each year keeps its own count, or numbers would repeat.
    std::map<std::string, qint64> inYear;
    for (qint64 i = 0; i < count; ++i) {
        DeptSample& d = out[size_t(i)];
        d.taken = times[size_t(i)];
        // Half an hour to four and a half hours later, so samples taken close together may be
        // received in another order.
        d.received = std::min(d.taken + 1800 + r.below(4 * 3600), cx.until - 1);
        // Redraws a patient not yet born when the sample was taken, and keeps the last after
        // twenty tries.
        for (int tries = 0; tries < 20; ++tries) {
            d.patient = int(r.below(patients));
            if ((*cx.patients)[size_t(d.patient)].dobJd <= d.taken / Day)
                break;
        }
        if (cases) {
            const std::string y = yearText(d.received / Day);
            d.year = y;
            // A year not yet in the map starts from 0, so its first case is number 1. The year of
            // receipt is also what goes into the year column.
            d.id = offset + qv::SwappedYearValue(QString::fromStdString(y)) * 1000 + ++inYear[y];
        } else {
            d.id = offset + i + 1;
        }
    }
    return out;
}

// The rows for these twenty-five columns are written in two places, deptDemographics and the
// control samples, and both add the values by position.
const QStringList DeptDemographicsColumns{"SampleID", "Chart", "PatName", "DoB", "Age", "Sex", "Addr0", "Addr1", "Ward",
                                          "Clinician", "GP", "Hospital", "SampleDate", "RecDate", "RunDate", "RooH",
                                          "Urgent", "Valid", "UserName", "Operator", "RecordDateTime", "HYear",
                                          "histovalid", "cytovalid", "PatSound"};

// Writes the demographics of a sample from its own number. The wards, clinicians and operators
// come from a hash of that number and take no draw from the caller's stream.
void deptDemographics(RowWriter& w, const Context& cx, const Lookups& lk, const DeptSample& d, bool histoValid,
                      bool cytoValid)
{
    const Patient& p = (*cx.patients)[size_t(d.patient)];
    const qint64 runJd = d.received / Day;
    w.add(d.id).add(p.chart).add(p.name).add(p.dob).add(ageText(std::max<qint64>(0, runJd - p.dobJd))).add(p.sex);
    w.add(p.address0).add(p.address1);
    const quint64 h = mix(quint64(d.id), 13);
    // One in three comes from a GP. h / 3 is used for the ward because the remainder has already
    // been spent on that choice.
    w.add(lk.wards.empty() || h % 3 == 0 ? std::string("GP") : lk.wards[size_t(h / 3) % lk.wards.size()]);
    w.add(lk.clinicians.empty() ? std::string() : lk.clinicians[size_t(h / 7) % lk.clinicians.size()]);
    w.add(lk.gps.empty() ? std::string() : lk.gps[size_t(p.gp) % lk.gps.size()]).add(lk.siteText);
    w.add(stampText(d.taken)).add(stampText(d.received)).add(dateText(runJd));
    // The same hash gives the same operator for both columns. The mark before them says that the
    // demographics were checked, after eight hours.
    w.add(1).add(0).add(cx.until - d.received > 8 * 3600 ? 1 : 0).add(pickFrom(Operators, h)).add(pickFrom(Operators, h));
    w.add(stampText(d.received));
    if (d.year.empty())
        w.null();
    else
        w.add(d.year);
    w.add(histoValid ? 1 : 0).add(cytoValid ? 1 : 0).add(p.sound).end();
}

// ---- Sources the statistics group by ----

// The example data set has three wards, two clinicians and two GPs; the
// statistics of a year group by far more. The generated site gets thirty wards,
// forty clinicians and eighty GPs (the example ones among them) and a few
// source sets of each kind.
void addSources(db::Connection& c)
{
    const char* const wardKinds[] = {"Medical", "Surgical", "Orthopaedic", "Cardiology", "Renal",
                                     "Oncology", "Maternity", "Paediatric", "Care of the Elderly", "Respiratory"};
    const char* const surnames[] = {"Byrne", "Walsh", "Ryan", "O'Brien", "Kelly", "Murphy", "Doyle", "Lynch", "Dunne",
                                    "Nolan", "Brennan", "Quinn", "Burke", "Collins", "Daly", "Farrell", "Foley",
                                    "Hayes", "Kennedy", "Moran"};
    const char initials[] = "ABCDEFGHJKLMNPRSTW";
    // The highest order in use, so that new entries follow the example ones in the lists.
    auto listOrderAfter = [&](const char* t) {
        return db::scalar(c, QStringLiteral("SELECT COALESCE(MAX(ListOrder), 0) FROM %1").arg(QLatin1String(t))).toLongLong();
    };
    qint64 order = listOrderAfter("Wards");
    QStringList medical, surgical;
    for (int k = 0; k < 10; ++k)
        for (int n = 1; n <= 3; ++n) {
            // Stops after 27 wards. The code counts on through the kinds: k = 2 with n = 1 is W07,
            // Orthopaedic 1.
            if (k * 3 + n > 27)
                break;
            const QString text = QStringLiteral("%1 %2").arg(QLatin1String(wardKinds[k])).arg(n);
            db::exec(c, QStringLiteral("INSERT INTO Wards (Code, Text, HospitalCode, InUse, ListOrder) VALUES (?, ?, 'E', 1, ?)"),
                     {QStringLiteral("W%1").arg(k * 3 + n, 2, 10, QChar('0')), text, ++order});
            // Collects the names for the source sets below, which hold texts and not codes.
            if (k == 1 || k == 2)
                surgical << text;
            else if (k == 0 || k == 3 || k == 4 || k == 9)
                medical << text;
        }
    QStringList clinicians;
    order = listOrderAfter("Clinicians");
    for (int i = 0; i < 38; ++i) {
        // Initials repeat after 18 and surnames after 20, so a pair would return only after 180
        // doctors and the 38 made here differ.
        const QString text = QStringLiteral("Dr %1. %2").arg(QChar(initials[i % 18])).arg(QLatin1String(surnames[i % 20]));
        db::exec(c, QStringLiteral("INSERT INTO Clinicians (Code, Text, HospitalCode, InUse, ListOrder) VALUES (?, ?, 'E', 1, ?)"),
                 {QStringLiteral("C%1").arg(i + 1, 2, 10, QChar('0')), text, ++order});
        clinicians << text;
    }
    QStringList gps;
    order = listOrderAfter("GPs");
    // The steps of 7 and 3 pair initials and surnames differently from the clinicians. Three
    // doctors in a row share a practice, which makes 26 practices.
    for (int i = 0; i < 78; ++i) {
        const QString text =
            QStringLiteral("Dr %1. %2").arg(QChar(initials[(i * 7) % 18])).arg(QLatin1String(surnames[(i * 3 + 1) % 20]));
        // Two doctors of a name are told apart by their practice's number.
        const QString name = text + QStringLiteral(" (%1)").arg(i / 3 + 1);
        db::exec(c, QStringLiteral("INSERT INTO GPs (Code, Text, HospitalCode, InUse, ListOrder, Practice) "
                                   "VALUES (?, ?, 'E', 1, ?, ?)"),
                 {QStringLiteral("G%1").arg(i + 1, 2, 10, QChar('0')), name, ++order,
                  QStringLiteral("Practice %1").arg(i / 3 + 1)});
        gps << name;
    }
    // Writes one row per member, numbered from 1 within the set. The members are the added sources
    // alone.
    auto set = [&](const char* kind, const QString& name, const QStringList& members) {
        qint64 n = 0;
        for (const QString& m : members)
            db::exec(c, QStringLiteral("INSERT INTO SourcePanels (SourcePanelName, SourcePanelType, Content, ListOrder) "
                                       "VALUES (?, ?, ?, ?)"),
                     {name, QLatin1String(kind), m, ++n});
    };
    set("W", QStringLiteral("Medical wards"), medical);
    set("W", QStringLiteral("Surgical wards"), surgical);
    set("C", QStringLiteral("Physicians"), clinicians.mid(0, 12));
    set("C", QStringLiteral("Surgeons"), clinicians.mid(12, 12));
    set("G", QStringLiteral("North practices"), gps.mid(0, 24));
    set("G", QStringLiteral("South practices"), gps.mid(24, 24));
}

// ---- Control materials ----

// The materials the analysers run each morning, registered as the control
// chart screen registers them: biochemistry at three levels on twelve tests,
// coagulation at two on the screen's four tests.
struct ControlMaterial {
    // Serves as the patient's chart number, as the sample's chart and as the name under which the
    // targets are kept, which ties the three together.
    const char* chart;
    const char* name;
    // A test with a usual value of 100 has targets of 60, 100 and 170 on the three chemistry
    // levels.
    double level; // of the test's usual value
    bool coag;
};
// The position decides the time slot of the morning run and is part of the stream's key, day * 8 +
// position. With more than eight materials two days would share streams.
constexpr ControlMaterial ControlMaterials[] = {{"QCBLOW", "Chemistry control level 1", 0.6, false},
                                                {"QCBNORM", "Chemistry control level 2", 1.0, false},
                                                {"QCBHIGH", "Chemistry control level 3", 1.7, false},
                                                {"QCCNORM", "Coagulation control normal", 1.0, true},
                                                {"QCCABN", "Coagulation control abnormal", 2.2, true}};
constexpr int ControlBioTests = 12;

// The usual value of a biochemistry test: its centre, else the middle of its
// first band's range.
double usualValue(const TestDef& t)
{
    // Used for the targets and again for the results of the control samples, so both start from
    // the same figure.
    if (t.centre > 0)
        return t.centre;
    if (t.bands.empty())
        return 1;
    const Limits& l = t.bands.front().male;
    const double mid = (l.normalLow + l.normalHigh) / 2;
    // Never returns 0 or less, which would give a target without any spread.
    return mid > 0 ? mid : 1;
}

// The biochemistry tests the materials are run on: the first twelve with a value.
std::vector<int> controlTests(const Catalogue& cat)
{
    // In the order of the catalogue and the same at each call. Tests with a lower reporting limit
    // are passed over, because a result such as "<3" is text and can't be set against a target.
    std::vector<int> out;
    for (size_t i = 0; i < cat.tests[Bio].size() && int(out.size()) < ControlBioTests; ++i)
        if (cat.tests[Bio][i].lessThan <= 0)
            out.push_back(int(i));
    return out;
}

// The target values the limits screens keep for each material and test.
void addControlLimits(db::Connection& c, const Catalogue& cat)
{
    const std::vector<int> tests = controlTests(cat);
    for (const ControlMaterial& m : ControlMaterials) {
        if (m.coag) {
            // A spread of 4 percent here and of 3 percent for biochemistry. generate() draws the
            // control results with these same figures, so they scatter round the target as the
            // chart expects. The column name starts with a digit and must be quoted.
            for (const CoagTest& t : CoagTests)
                db::exec(c, QStringLiteral("INSERT INTO CoagControls (ControlName, Parameter, mean, \"1sd\") VALUES (?, ?, ?, ?)"),
                         {QLatin1String(m.chart), QLatin1String(t.code), t.mean * m.level, t.mean * m.level * 0.04});
            continue;
        }
        for (int i : tests) {
            const TestDef& t = cat.tests[Bio][size_t(i)];
            // Each level has its own target, and its spread grows with it.
            const double mean = usualValue(t) * m.level;
            db::exec(c, QStringLiteral("INSERT INTO Controls (ControlName, Parameter, mean, \"1sd\") VALUES (?, ?, ?, ?)"),
                     {QLatin1String(m.chart), t.code, mean, mean * 0.03});
        }
    }
}

bool holdsData(db::Connection& c)
{
    // One row in any of these tables is enough to say yes; the query stops at the first.
    for (const char* t : {"PatientIFs", "Demographics", "BioResults", "BioTestDefinitions"})
        if (db::exists(c, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(t))))
            return true;
    return false;
}

std::vector<std::string> texts(db::Connection& c, const QString& sql)
{
    // Keeps the order of the query, which the writers rely on to give a number the same name each
    // time.
    std::vector<std::string> out;
    for (const db::Row& r : db::rows(c, sql))
        out.push_back(toStd(r[0].trimmed()));
    return out;
}

} // namespace

// 300,000 patients at scale 1. A scale of 0.001 gives 300 patients and 1,000 samples, and even the
// smallest gives one of each.
qint64 patientsFor(double scale) { return std::max<qint64>(1, std::llround(300000.0 * scale)); }
qint64 samplesFor(double scale) { return std::max<qint64>(1, std::llround(1000000.0 * scale)); }

// Runs the whole generation. The definitions and lookups are written by ordinary statements before
// the bulk load begins; the tables with many rows go through the loader and are indexed
// afterwards.
GenerateReport generate(db::Connection& c, const GenerateOptions& options, const Progress& progress)
{
    // The caller may pass no progress function; calling an empty one would throw.
    auto say = [&](const QString& s) {
        if (progress)
            progress(s);
    };
    // Written as a negation so that a scale that is not a number is refused too, since any
    // comparison with it is false.
    if (!(options.scale > 0) || options.scale > 100)
        throw qv::Error(QStringLiteral("The scale must be above 0 and at most 100."));
    // Checked before anything is written, because the sample numbers start from fixed values and
    // would meet those already there.
    if (holdsData(c))
        throw qv::Error(QStringLiteral("The database holds patients, samples or tests already: generate into a new database."));

    GenerateReport report;
    QElapsedTimer phase;
    // Records the seconds since the previous phase ended, so the phases follow each other without
    // a gap and waiting is counted in the phase just named.
    auto endPhase = [&](const QString& name) {
        report.phases.append({name, phase.elapsed() / 1000.0});
        phase.restart();
    };
    phase.start();

    // Without an end time the data run up to now, so two runs with the same seed then differ; a
    // repeatable database needs it given.
    const QDateTime until = options.until.isValid() ? options.until : QDateTime::currentDateTime();
    Context cx;
    cx.seed = options.seed;
    cx.until = stampOf(until);
    cx.untilJd = cx.until / Day;

    // Definitions, site, wards and clinicians: the example data set, then the generator's tests.
    say(QStringLiteral("Definitions"));
    // The order is fixed: the added tests and sources follow the example ones in their lists, and
    // the catalogue is read once both are in place.
    qv::loadExampleData(c);
    addDefinitions(c, qv::ExampleSiteName());
    addSources(c);
    // From here on the catalogue does not change. All frozen ids have been given out, so results
    // can refer to them before the index tables are written.
    const Catalogue cat = readCatalogue(c, cx.untilJd);
    addControlLimits(c, cat);
    Lookups lk;
    lk.site = qv::ExampleSiteName();
    lk.siteText = toStd(lk.site);
    // Read after addSources, so the added names are included. The sort fixes which name a raw ward
    // number leads to.
    lk.wards = texts(c, QStringLiteral("SELECT Text FROM Wards WHERE InUse = 1 ORDER BY ListOrder"));
    lk.clinicians = texts(c, QStringLiteral("SELECT Text FROM Clinicians WHERE InUse = 1 ORDER BY ListOrder"));
    lk.gps = texts(c, QStringLiteral("SELECT Text FROM GPs WHERE InUse = 1 ORDER BY ListOrder"));
    cx.cat = &cat;
    const std::string lab = "Laboratory @ " + toStd(qv::initial2upper(lk.site));
    endPhase(QStringLiteral("definitions"));

    const qint64 patientCount = patientsFor(options.scale);
    const qint64 sampleCount = samplesFor(options.scale);
    const std::vector<Patient> patients = makePatients(patientCount, options.seed, cx.untilJd, cx.until);
    cx.patients = &patients;
    // Must stay the same expression as in makePatients, or the formula in makeSample would point
    // at patients not marked as frequent.
    cx.frequentPool = std::max<qint64>(1, patientCount / 20);
    for (qint64 i = 0; i < patientCount; ++i) {
        if (!patients[size_t(i)].longStay)
            continue;
        // A stream of its own for the shares, 100 to 300 for each patient, so that the patients'
        // own draws stay untouched.
        Rng r(mix(options.seed, 8, quint64(i)));
        cx.longStay.push_back(int(i));
        cx.longStayUpTo.push_back((cx.longStayUpTo.empty() ? 0 : cx.longStayUpTo.back()) + 100 + r.below(201));
    }
    if (!cx.longStay.empty())
        cx.longStayChance = std::min(0.5, double(cx.longStayUpTo.back()) / double(sampleCount));
    // At full volume the samples are numbered 1000001 to 2000000; the control samples go on from
    // there.
    const qint64 firstId = 1000001;

    // Made once the context and the lookups are complete, as the plans refer to them.
    const std::vector<TablePlan> perSample = plans(cx, lk);
    // Names every table that the loader opens below. The same list is used at the end to refresh
    // the statistics, so a table added to the load belongs here too.
    QStringList bulkTables{QStringLiteral("PatientIFs")};
    for (const TablePlan& t : perSample)
        bulkTables.append(t.table);
    for (int d = 0; d < DeptCount; ++d)
        bulkTables.append(table(Dept(d), "DefIndex"));
    bulkTables << QStringLiteral("MicroSiteDetails") << QStringLiteral("Urine") << QStringLiteral("Isolates")
               << QStringLiteral("Sensitivities") << QStringLiteral("BloodCultureResults") << QStringLiteral("HistoResults")
               << QStringLiteral("HistoSpecimen") << QStringLiteral("HistoBlock") << QStringLiteral("HistoStain") << QStringLiteral("CytoResults")
               << QStringLiteral("PrintValidLog") << QStringLiteral("ConsultantList") << QStringLiteral("Observations")
               << QStringLiteral("UrineRequests") << QStringLiteral("FaecalRequests");

    // The tabs the microbiology sample screen shows for each site of the generated
    // samples; each site is on the list of specimen sites the report knows.
    qint64 siteOrder = 0, listOrder = 0;
    // Some sites stand in the list several times. The checks and the deletion before the insertion
    // keep them to one row each.
    for (const char* site : MicroSites) {
        if (!db::exists(c, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = 'SI' AND Code = ?"), {QLatin1String(site)}))
            db::exec(c, QStringLiteral("INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SI', ?, ?, ?, 1)"),
                     {QLatin1String(site), QLatin1String(site), ++siteOrder});
        // ... and on the surveillance screen's list of sites.
        if (!db::exists(c, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = 'MicroSS' AND Code = ?"), {QLatin1String(site)}))
            db::exec(c, QStringLiteral("INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('MicroSS', ?, ?, ?, 1)"),
                     {QLatin1String(site), QLatin1String(site), ++listOrder});
        const std::string name = site;
        // Decides which tabs are switched on; a site that is none of these four gets cS alone.
        const bool urine = name == "Urine", faeces = name == "Faeces", blood = name == "Blood Culture",
                   csf = name == "CSF";
        db::exec(c, QStringLiteral("DELETE FROM MicroSetup WHERE Site = ?"), {QLatin1String(site)});
        // The eleven values fill the placeholders in order; cS is 1 for every site, and RS and RSV
        // are 0.
        db::exec(c, QStringLiteral("INSERT INTO MicroSetup (Site, Urine, UrIdent, Faeces, cS, FOB, Rota, RS, RSV, Fluids, CDiff, "
                                   "OP, BC, HPylori) VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, ?, ?, ?, ?, ?)"),
                 {QLatin1String(site), int(urine), int(urine), int(faeces), int(faeces), int(faeces), int(csf), int(faeces),
                  int(faeces), int(blood), int(faeces)});
    }

    // The antibiotics of the generated sensitivities, where the site's list lacks them.
    for (size_t i = 0; i < std::size(AntibioticPanel); ++i) {
        // An antibiotic already on the list keeps its own name and settings.
        if (db::exists(c, QStringLiteral("SELECT 1 FROM Antibiotics WHERE Code = ?"), {QLatin1String(AntibioticPanel[i][0])}))
            continue;
        db::exec(c, QStringLiteral("INSERT INTO Antibiotics (AntibioticName, Code, ReportName, ListOrder, AllowIfChild, "
                                   "AllowIfPregnant, AllowIfOutPatient, AllowIfPenAll) VALUES (?, ?, ?, ?, 1, 1, 1, 1)"),
                 {QLatin1String(AntibioticPanel[i][1]), QLatin1String(AntibioticPanel[i][0]),
                  QLatin1String(AntibioticPanel[i][1]), qint64(100 + i)});
    }

    // The number ranges of the departments that keep their own numbering.
    for (const auto& [name, value] : {std::pair{"SEMENOFFSET", SemenOffset}, std::pair{"MICROOFFSET", MicroOffset},
                                      std::pair{"HISTOOFFSET", HistoOffset}, std::pair{"CYTOOFFSET", CytoOffset}}) {
        // Replaces whatever the example data set holds, so that exactly one row per offset
        // remains.
        db::exec(c, QStringLiteral("DELETE FROM Options WHERE Description = ?"), {QLatin1String(name)});
        db::exec(c, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, ?)"),
                 {QLatin1String(name), QString::number(value)});
    }

    // The departments the data covers are switched on, as at the laboratory:
    // the screens and lists read what each department holds.
    for (const char* name : {"DEPTHAEM", "DEPTBIO", "DEPTCOAG", "DEPTEND", "DEPTIMM", "DEPTBGA", "DEPTMICRO", "DEPTHISTO",
                             "DEPTCYTO", "DEPTSEMEN"}) {
        // Deleted first so that a switch already there is not stored twice.
        db::exec(c, QStringLiteral("DELETE FROM Options WHERE Description = ?"), {QLatin1String(name)});
        db::exec(c, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, '1')"), {QLatin1String(name)});
    }

    BulkLoader loader(c);
    // Comes after the last ordinary insertion into the setup tables; from here to endBulk the rows
    // go through the loader.
    loader.beginBulk(bulkTables);
    auto count = [&](const QString& t, qint64 n) { report.counts.append({t, n}); };

    say(QStringLiteral("PatientIFs: %1 patients").arg(patientCount));
    {
        auto w = loader.open(QStringLiteral("PatientIFs"),
                             {"Chart", "AandE", "PatName", "Dob", "Address0", "Address1", "Mrn", "Sex", "Ward", "Clinician",
                              "Entity", "DateTimeAmended"});
        for (const Patient& p : patients) {
            w->add(p.chart);
            if (p.aande.empty())
                w->null();
            else
                w->add(p.aande);
            w->add(p.name).add(p.dob).add(p.address0).add(p.address1).add(p.mrn).add(p.sex);
            // Patients have neither ward nor clinician of their own here; those belong to the
            // samples.
            w->null().null().add("01").add(p.amended).end();
        }
        // The control materials, as the control chart screen registers them.
        for (const ControlMaterial& m : ControlMaterials)
            w->add(m.chart).null().add(m.name).add(dateText(QDate(1900, 1, 1).toJulianDay())).add(lab).null().null().add("M").add("Laboratory").null()
                .add("01").add(stampText(cx.until - 365 * Day)).end();
        // Called before rows() is read, so that the count covers all that was written.
        w->finish();
        count(QStringLiteral("PatientIFs"), w->rows());
    }
    endPhase(QStringLiteral("patients"));

    // Frozen ranges.
    for (int d = 0; d < DeptCount; ++d) {
        const QString t = table(Dept(d), "DefIndex");
        auto w = loader.open(t, {"DefIndex", "NormalLow", "NormalHigh", "FlagLow", "FlagHigh", "PlausibleLow", "PlausibleHigh",
                                 "AutoValLow", "AutoValHigh"});
        // The map is sorted by limits, so the pairs are copied and sorted by id to write the rows
        // in the order of their numbers.
        std::vector<std::pair<qint64, Limits>> rows;
        for (const auto& [l, id] : cat.frozen[d])
            rows.push_back({id, l});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The last two values set the widest limits for automatic validation, the same for each
        // range.
        for (const auto& [id, l] : rows)
            w->add(id).add(l.normalLow).add(l.normalHigh).add(l.flagLow).add(l.flagHigh).add(l.plausibleLow)
                .add(l.plausibleHigh).add(0.0).add(9999.0).end();
        w->finish();
        count(t, w->rows());
    }

    // Samples: one walk writing every table (on PostgreSQL, one copy per table at once).
    say(QStringLiteral("Samples: %1 from %2 to %3").arg(sampleCount).arg(QString::fromStdString(stampText(cx.until - 365 * Day)),
                                                                            QString::fromStdString(stampText(cx.until))));
    {
        // Parallel to perSample: writer i belongs to plan i. They stay open together because each
        // sample is written to all its tables before the next is made.
        std::vector<std::unique_ptr<RowWriter>> writers;
        for (const TablePlan& t : perSample)
            writers.push_back(loader.open(t.table, t.columns));
        qint64 n = 0;
        forEachSample(cx, sampleCount, firstId, [&](const Sample& s) {
            // The sample exists only during this call, so a year of any size needs no more memory
            // than one sample.
            for (size_t i = 0; i < perSample.size(); ++i)
                perSample[i].write(s, *writers[i]);
            if (++n % 100000 == 0)
                say(QStringLiteral("  %1 samples").arg(n));
        });
        // Finished one after the other when the walk is over; the Demographics, BioResults and
        // CoagResults tables are opened anew further down.
        for (size_t i = 0; i < perSample.size(); ++i) {
            writers[i]->finish();
            count(perSample[i].table, writers[i]->rows());
        }
    }
    endPhase(QStringLiteral("samples and results"));

    // Microbiology, histology, cytology and semen samples, each from its offset.
    say(QStringLiteral("Microbiology, histology, cytology and semen samples"));
    {
        // At least one sample per department, however small the scale.
        auto scaled = [&](qint64 perYear) { return std::max<qint64>(1, std::llround(double(perYear) * options.scale)); };
        // One writer for all departments and for the control samples, separate from the routine
        // one because its columns differ.
        auto demo = loader.open(QStringLiteral("Demographics"), DeptDemographicsColumns);
        auto sites = loader.open(QStringLiteral("MicroSiteDetails"), {"SampleID", "Site", "SiteDetails", "UserName"});
        auto urine = loader.open(QStringLiteral("Urine"), {"SampleID", "WCC", "RCC", "Bacteria", "Crystals", "Casts", "pH",
                                                           "Protein", "Glucose", "BloodHb", "UserName", "Valid", "Printed"});
        auto isolates = loader.open(QStringLiteral("Isolates"), {"SampleID", "IsolateNumber", "OrganismGroup", "OrganismName",
                                                                 "Qualifier", "UserName", "RecordDateTime", "Valid"});
        auto sens = loader.open(QStringLiteral("Sensitivities"),
                                {"SampleID", "IsolateNumber", "AntibioticCode", "Antibiotic", "Organism", "RSI", "Report",
                                 "RunDate", "RunDateTime", "UserName", "Valid"});
        auto bottles = loader.open(QStringLiteral("BloodCultureResults"),
                                   {"SampleID", "BottleNumber", "TypeOfTest", "Result", "RunDateTime", "TTD", "Valid"});
        auto validLog = loader.open(QStringLiteral("PrintValidLog"), {"SampleID", "Department", "Valid", "ValidatedBy",
                                                                      "ValidatedDateTime", "Printed", "PrintedBy",
                                                                      "PrintedDateTime"});
        auto consultant = loader.open(QStringLiteral("ConsultantList"),
                                      {"SampleID", "Department", "Status", "Username", "Ack", "ConAck", "DateTimeOfRecord"});
        auto comments = loader.open(QStringLiteral("Observations"),
                                    {"SampleID", "Discipline", "Comment", "UserName", "DateTimeOfRecord"});
        auto urineRequests = loader.open(QStringLiteral("UrineRequests"),
                                         {"SampleID", "CS", "Pregnancy", "RedSub", "UserName", "DateTimeOfRecord"});
        auto faecalRequests = loader.open(QStringLiteral("FaecalRequests"),
                                          {"SampleID", "cS", "ToxinAB", "Rota", "Adeno", "OP", "GDH", "PCR", "UserName",
                                           "DateTimeOfRecord"});
        // Microbiology counts straight on from its offset. The last argument picks the stream,
        // which must differ from those of the other departments.
        for (const DeptSample& d : deptSamples(cx, scaled(MicroPerYear), MicroOffset, false, 1)) {
            Rng r(mix(options.seed, 21, quint64(d.id)));
            const std::string site = pickFrom(r, MicroSites);
            // Cultures over three days old are finished; this one mark decides validation,
            // printing and whether the request is still open.
            const bool old = cx.until - d.received > 72 * 3600;
            const std::string who = pickFrom(r, Operators);
            deptDemographics(*demo, cx, lk, d, false, false);
            sites->add(d.id).add(site).add("").add(who).end();
            // 18 to 30 hours after receipt, the time a culture is read, cut at the end of the
            // data.
            const Stamp run = std::min(d.received + 18 * 3600 + r.below(12 * 3600), cx.until - 1);
            // The report: validated and printed once its culture is read, a comment
            // on one in eight, and one in twenty-five sent to the consultant (the
            // last two days' still with them). Drawn apart, so that the other
            // tables stay as they were.
            {
                Rng rr(mix(options.seed, 26, quint64(d.id)));
                if (old) {
                    // One to seven hours after the culture was read. Being over 72 hours old, such
                    // a sample was read after 30 hours at most, so the validation and the printing
                    // ten minutes later lie in the past.
                    const Stamp valid = run + 3600 + rr.below(6 * 3600);
                    const std::string by = pickFrom(rr, Operators);
                    // The log tells urine reports from all others by this letter.
                    const char* section = site == "Urine" ? "U" : "D";
                    validLog->add(d.id).add(section).add(1).add(by).add(stampText(valid)).add(1).add(by)
                        .add(stampText(valid + 600)).end();
                }
                // The requests of the last three days' urines and faeces are still out.
                if (!old && site == "Urine")
                    urineRequests->add(d.id).add(1).add(rr.chance(0.05) ? 1 : 0).add(0).add(who)
                        .add(stampText(d.received)).end();
                // The values stand for the columns in order: the first test is always asked for,
                // the next four by chance, the last two not at all.
                if (!old && site == "Faeces")
                    faecalRequests->add(d.id).add(1).add(rr.chance(0.3) ? 1 : 0).add(rr.chance(0.2) ? 1 : 0)
                        .add(rr.chance(0.2) ? 1 : 0).add(rr.chance(0.3) ? 1 : 0).add(0).add(0).add(who)
                        .add(stampText(d.received)).end();
                if (rr.chance(0.125))
                    comments->add(d.id).add("MicroCS").add("Please repeat if symptoms persist.").add(who)
                        .add(stampText(run)).end();
                if (rr.chance(0.04)) {
                    const bool recent = cx.until - run < 2 * Day;
                    // Those of the last two days have status 0. Of the older ones nine in ten have
                    // 1, and the rest is split evenly between 2 and 3.
                    const int status = recent ? 0 : rr.chance(0.9) ? 1 : rr.chance(0.5) ? 2 : 3;
                    consultant->add(d.id).add("Micro").add(status).add(pickFrom(rr, Operators)).add(status == 2 ? 1 : 0)
                        .add(0).add(stampText(run + 1800)).end();
                    // Half of those with status 1 also get a consultant's comment, an hour and a
                    // half after the record.
                    if (status == 1 && rr.chance(0.5))
                        comments->add(d.id).add("MicroConsultant").add("Discussed with the ward; treat as per sensitivities.")
                            .add(pickFrom(rr, Operators)).add(stampText(run + 7200)).end();
                }
            }
            if (site == "Urine")
                urine->add(d.id).add(std::to_string(r.below(200))).add(std::to_string(r.below(50)))
                    .add(r.chance(0.3) ? "+" : "Nil").add("Nil").add("Nil").add("6.0").add("Nil").add("Nil").add("Nil")
                    .add(who).add(old ? 1 : 0).add(old ? 1 : 0).end();
            // Two rows per blood culture, one for each bottle, with results drawn separately, so
            // one may be positive without the other.
            if (site == "Blood Culture")
                for (int b = 1; b <= 2; ++b)
                    bottles->add(d.id).add(std::to_string(b)).add(b == 1 ? "Aerobic" : "Anaerobic")
                        .add(r.chance(0.1) ? "Positive" : "No Growth").add(stampText(run)).add(double(r.below(120)))
                        .add(old ? 1 : 0).end();
            // A culture grows in a third of the samples (fewer blood cultures), one or two organisms.
            const double grows = site == "Blood Culture" ? 0.1 : site == "Faeces" ? 0.05 : 0.35;
            // A CSF grows nothing here. Samples without growth are done at this point, as what
            // follows is about isolates.
            if (site == "CSF" || !r.chance(grows))
                continue;
            const int count = r.chance(0.25) ? 2 : 1;
            for (int i = 1; i <= count; ++i) {
                // An isolate number joins the organism with its sensitivities, so both rows must
                // use the same i.
                const auto& o = pickFrom(r, Organisms);
                isolates->add(d.id).add(i).add(o[0]).add(o[1]).add(r.chance(0.5) ? ">10^5 cfu/ml" : "Heavy growth")
                    .add(who).add(stampText(run)).add(old ? 1 : 0).end();
                const int first = int(r.below(4)), n = 6 + int(r.below(5));
                // Six to ten neighbouring entries, starting at one of the first four. The second
                // limit is needed: a start at 3 with 10 entries would run to 13, past the 12 in
                // the list.
                for (int a = first; a < first + n && a < int(std::size(AntibioticPanel)); ++a) {
                    const double u = r.uniform();
                    // Seven in ten are S, two R and one I. The first four antibiotics tested are
                    // marked for the report.
                    sens->add(d.id).add(i).add(AntibioticPanel[a][0]).add(AntibioticPanel[a][1]).add(o[1])
                        .add(u < 0.7 ? "S" : u < 0.9 ? "R" : "I").add(a < first + 4 ? 1 : 0).add(dateText(run / Day))
                        .add(stampText(run)).add(who).add(old ? 1 : 0).end();
                }
            }
        }
        auto histo = loader.open(QStringLiteral("HistoResults"),
                                 {"SampleID", "Hyear", "NatureOfSpecimen", "natureofspecimenB", "historeport", "ValidDate",
                                  "UserName"});
        auto specimens = loader.open(QStringLiteral("HistoSpecimen"),
                                     {"SampleID", "Specimen", "Type", "Blocks", "Rundate", "HYear", "Status", "FS"});
        auto blocks = loader.open(QStringLiteral("HistoBlock"), {"SampleID", "Specimen", "Block", "Pieces", "Type", "HYear"});
        auto stains = loader.open(QStringLiteral("HistoStain"),
                                  {"SampleID", "Specimen", "Block", "Grid", "Stain", "Result", "HYear"});
        for (const DeptSample& d : deptSamples(cx, scaled(HistoPerYear), HistoOffset, true, 2)) {
            Rng r(mix(options.seed, 22, quint64(d.id)));
            // Cases over five days old are reported. The report is dated four days after receipt,
            // so it can't lie in the future.
            const bool reported = cx.until - d.received > 5 * Day;
            deptDemographics(*demo, cx, lk, d, reported, false);
            const int n = 1 + int(r.below(3));
            // The case row has room for two specimens, though a case can have three; the second
            // stays empty when there is just one.
            std::string natures[2];
            for (int sp = 1; sp <= n; ++sp) {
                const std::string type = pickFrom(r, HistoSpecimens);
                if (sp <= 2)
                    natures[sp - 1] = type;
                const int b = 1 + int(r.below(4));
                // The number of blocks is stated here and must equal the number of block rows
                // written next.
                specimens->add(d.id).add(sp).add(type).add(b).add(dateText(d.received / Day + 1)).add(d.year)
                    .add(reported ? "Reported" : "Processing").add(0).end();
                for (int k = 1; k <= b; ++k)
                    blocks->add(d.id).add(sp).add(k).add(1 + int(r.below(3))).add("B").add(d.year).end();
                // Every block is stained H&E; a specimen in four also has a special stain on
                // each block (drawn apart, so that the specimens and blocks stay as they were).
                Rng sr(mix(options.seed, 25, quint64(d.id) * 8 + quint64(sp)));
                const char* special = sr.chance(0.25) ? pickFrom(sr, HistoSpecialStains) : nullptr;
                // Grid 1 is the common stain, grid 2 the special one. special is null without a
                // special stain, but the loop then stops at grid 1 and never uses it.
                for (int g = 1; g <= (special ? 2 : 1); ++g)
                    for (int k = 1; k <= b; ++k) {
                        stains->add(d.id).add(sp).add(k).add(g).add(g == 1 ? "H&E" : special);
                        if (reported)
                            stains->add("Done");
                        else
                            stains->null();
                        stains->add(d.year).end();
                    }
            }
            // Written after the specimens, since their names are collected in the loop above.
            histo->add(d.id).add(d.year).add(natures[0]).add(natures[1]);
            if (reported)
                histo->add("Sections show the features of the specimen described. No malignancy seen.")
                    .add(stampText(d.received + 4 * Day)).add(pickFrom(r, Operators)).end();
            else
                histo->null().null().null().end();
        }
        auto cyto = loader.open(QStringLiteral("CytoResults"),
                                {"SampleID", "Hyear", "NatureOfSpecimen", "cytoreport", "ValidDate", "UserName"});
        for (const DeptSample& d : deptSamples(cx, scaled(CytoPerYear), CytoOffset, true, 3)) {
            Rng r(mix(options.seed, 23, quint64(d.id)));
            // Reported after three days, with the report dated two days after receipt, and the
            // same mark sets the case's validation in the demographics.
            const bool reported = cx.until - d.received > 3 * Day;
            deptDemographics(*demo, cx, lk, d, false, reported);
            cyto->add(d.id).add(d.year).add(r.chance(0.5) ? "Cervical smear" : "Fine needle aspirate");
            if (reported)
                cyto->add("Negative for intraepithelial lesion.").add(stampText(d.received + 2 * Day))
                    .add(pickFrom(r, Operators)).end();
            else
                cyto->null().null().null().end();
        }
        // Semen samples have demographics alone, with no result rows.
        for (const DeptSample& d : deptSamples(cx, scaled(SemenPerYear), SemenOffset, false, 4))
            deptDemographics(*demo, cx, lk, d, false, false);
        // The control samples: each material run once on most mornings, numbered
        // after the routine samples, with results round its target that drift a
        // little over the year and now and then stray.
        {
            // Opened after the sample walk has finished its own writer for this table; the rows
            // are added to those already there.
            auto bio = loader.open(QStringLiteral("BioResults"), ResultColumns);
            auto coag = loader.open(QStringLiteral("CoagResults"), {"SampleID", "Code", "Result", "RunDate", "RunTime",
                                                                     "Printed", "Valid", "Units", "Analyser", "UserName"});
            // The same tests as in addControlLimits, so each result has a target to be set
            // against.
            const std::vector<int> tests = controlTests(cat);
            // Raised before use, so the first control sample is two past the last routine one.
            // This must stay below the numbers of the semen samples.
            qint64 id = firstId + sampleCount;
            const qint64 firstDay = cx.untilJd - 364;
            for (qint64 day = firstDay; day <= cx.untilJd; ++day)
                for (size_t m = 0; m < std::size(ControlMaterials); ++m) {
                    const ControlMaterial& mat = ControlMaterials[m];
                    // Each material has its own stream for each day, so a day left out does not
                    // change the results of the next.
                    Rng r(mix(options.seed, 27, quint64(day) * 8 + m));
                    // The materials run ten minutes apart from eight o'clock, with up to ten
                    // minutes' delay. Their times can't cross, so the numbers rise with the time.
                    const Stamp run = day * Day + 8 * 3600 + Stamp(m) * 600 + r.below(600);
                    // One run in ten is left out, and so is one due after the end of the data.
                    // This stands before the number is taken, so the numbers have no gaps.
                    if (r.chance(0.1) || run >= cx.until)
                        continue;
                    ++id;
                    const std::string when = stampText(run);
                    const std::string who = pickFrom(r, Operators);
                    // Follows DeptDemographicsColumns by position. Chart and name are those the
                    // material was registered with above, which is how its samples are found.
                    demo->add(id).add(mat.chart).add(mat.name).add(dateText(QDate(1900, 1, 1).toJulianDay())).add("")
                        .add("M").add(lab).add("").add("Laboratory").add("").add("").add(lk.siteText).add(when).add(when)
                        .add(dateText(day)).add(1).add(0).add(1).add(who).add(who).add(when).null().add(0).add(0).add("")
                        .end();
                    // A slow swing of 2 percent either way, which takes about 250 days to come
                    // round. It acts on all tests and materials alike.
                    const double drift = 1 + 0.02 * std::sin(double(day - firstDay) / 40.0);
                    // With a mean of 12.5, a spread of 0.04 and no drift, a deviate of 1 gives
                    // 13.0. Two results in a hundred have their deviate enlarged two and a half
                    // times, which can carry them past the control limits.
                    auto value = [&](double mean, double cv) {
                        double z = r.normal();
                        if (r.chance(0.02))
                            z *= 2.5;
                        return mean * drift * (1 + cv * z);
                    };
                    if (mat.coag) {
                        for (const CoagTest& t : CoagTests) {
                            char buf[32];
                            std::snprintf(buf, sizeof buf, "%.*f", t.decimals, std::max(0.0, value(t.mean * mat.level, 0.04)));
                            // Valid but not printed, as no report goes out for a control.
                            coag->add(id).add(t.code).add(buf).add(dateText(day)).add(when).add(0).add(1).add(t.units)
                                .add("A").add(who).end();
                        }
                        continue;
                    }
                    for (int i : tests) {
                        const TestDef& t = cat.tests[Bio][size_t(i)];
                        // None of these tests has a lower reporting limit, so the text is a plain
                        // number. Its rounding to the test's decimals comes last, after drift and
                        // scatter.
                        const std::string v = formatValue(t, std::max(0.0, value(usualValue(t) * mat.level, 0.03)));
                        // Control results carry no frozen range: they are compared with the
                        // targets and not with a patient's limits.
                        bio->add(id).add(t.codeText).add(v).add(t.units).add(t.sampleType).add(dateText(day)).add(when)
                            .add("A").add(1).add(0).add(0).add(who).null().add(0).end();
                    }
                }
            // Both must be finished here, since the list of writers below does not include them.
            bio->finish();
            coag->finish();
            count(QStringLiteral("BioResults (control samples)"), bio->rows());
            count(QStringLiteral("CoagResults (control samples)"), coag->rows());
        }
        // Finishes every other writer before endBulk; one forgotten here would still hold its
        // table open when the indexes are made.
        for (RowWriter* w : {demo.get(), sites.get(), urine.get(), isolates.get(), sens.get(), bottles.get(), histo.get(),
                             specimens.get(), blocks.get(), stains.get(), cyto.get(), validLog.get(), consultant.get(),
                             comments.get(), urineRequests.get(), faecalRequests.get()})
            w->finish();
        // Counted under its own label, because the report already has an entry for the routine
        // samples of the same table.
        count(QStringLiteral("Demographics (other departments)"), demo->rows());
        count(QStringLiteral("MicroSiteDetails"), sites->rows());
        count(QStringLiteral("Urine"), urine->rows());
        count(QStringLiteral("Isolates"), isolates->rows());
        count(QStringLiteral("Sensitivities"), sens->rows());
        count(QStringLiteral("BloodCultureResults"), bottles->rows());
        count(QStringLiteral("HistoResults"), histo->rows());
        count(QStringLiteral("HistoSpecimen"), specimens->rows());
        count(QStringLiteral("HistoBlock"), blocks->rows());
        count(QStringLiteral("HistoStain"), stains->rows());
        count(QStringLiteral("CytoResults"), cyto->rows());
        count(QStringLiteral("PrintValidLog"), validLog->rows());
        count(QStringLiteral("ConsultantList"), consultant->rows());
        count(QStringLiteral("Observations"), comments->rows());
        count(QStringLiteral("UrineRequests"), urineRequests->rows());
        count(QStringLiteral("FaecalRequests"), faecalRequests->rows());
    }
    endPhase(QStringLiteral("other departments"));

    say(QStringLiteral("Indexes"));
    // Needs all rows in place. Each statement it runs is passed on as progress, as this phase can
    // take long on a large database.
    loader.endBulk([&](const QString& sql) { say(QStringLiteral("  ") + sql); });
    // The next frozen range the entry screen adds follows the generated ones.
    for (int d = 0; d < DeptCount; ++d)
        if (!cat.frozen[d].empty())
            db::numberingFollows(c, table(Dept(d), "DefIndex"), QStringLiteral("DefIndex"), qint64(cat.frozen[d].size()));
    // Comes last, so that the statistics describe the full tables; the query planner would
    // otherwise go by what it knew before the load.
    for (const QString& t : bulkTables)
        db::refreshStatistics(c, t);
    endPhase(QStringLiteral("indexes"));
    return report;
}

} // namespace bench
