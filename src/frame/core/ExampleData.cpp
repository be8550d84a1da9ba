/*
 * Fills a laboratory database with an invented hospital: its lists and sources, test definitions,
 * patients, and samples with results for the departments. loadExampleData writes the ground work
 * and loadExampleSamples the options, further tests and samples. The second needs the rows of the
 * first, because it switches tests on by code and refers to wards, clinicians and charts by their
 * text. Each load runs its helpers on one connection inside one transaction. The helpers insert
 * without looking for rows already there, so a load is meant to run once. Sample numbers are
 * fixed, while sample dates are counted back from today.
 */
#include "frame/core/ExampleData.h"
#include "db/Soundex.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/CaseNumbers.h"
#include "frame/core/DepartmentOffsets.h"
#include "db/SqlError.h"
#include "frame/core/basDates.h"
#include "frame/core/basText.h"
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <tuple>

namespace qv {

namespace {

// This text goes into the Hospital column of definitions, samples and requests, and is the value
// of the installation entries. The "HO" row of addLists spells it out again, so a change of name
// must be made in both places.
const QString Site = QStringLiteral("Example General Hospital");
// The same code as the "HO" row of addLists. Wards, clinicians and GPs carry it as HospitalCode,
// which ties them to that hospital.
const QString SiteCode = QStringLiteral("E");
// The patient feed's code of the example hospital; the installation setting
// "Entity" + this code names the site, so a look-up keeps the example hospital.
const QString FeedEntity = QStringLiteral("EX");

// A name as the entry screens store it once its box has been left, so that
// leaving the box of an example patient changes nothing.
QString storedName(const char* feedName)
{
    // The comma goes before the capitals are set, so "EXAMPLE, ANNE" and "EXAMPLE ANNE" give the
    // same stored name.
    return initial2upper(QString::fromUtf8(feedName).remove(QLatin1Char(',')));
}

// The departments' offsets, in the laboratory's order: semen numbers above
// SEMENOFFSET and not above MICROOFFSET, microbiology up to the histology
// numbers, histology (whose case year adds at most 9,999,000) up to cytology.
constexpr qint64 SemenOffset = 10000000;
// Typed number 1 is stored as 20000001. The constants are added when samples are written and are
// also saved as options by addOptions, so both follow from one value.
constexpr qint64 MicroOffset = 20000000;
// With the largest year part and case 1, a histology number is 30,000,000 + 9,999,000 + 1 =
// 39,999,001, still below the first cytology number.
constexpr qint64 HistoOffset = 30000000;
// The highest band. Cytology uses the same year part as histology, so case 1 of a year exists in
// both departments and the offset alone keeps the two numbers apart.
constexpr qint64 CytoOffset = 40000000;

// Age bands in days: newborn, child, adult.
constexpr int Newborn = 28;
// 18 x 365.25 is 6574.5, cut to whole days. Bands that follow one another start at the previous
// end plus one, so the usual three are 0 to 28, 29 to 6574 and 6575 to 43830, with no gap and no
// overlap.
constexpr int Child = 6574; // eighteen years
// 120 x 365.25 days. The last band of each test ends here, so every age up to 120 years finds a
// range.
constexpr int Oldest = 43830;

// One age band of a test. Both day limits belong to the band. A test whose range does not depend
// on sex repeats the same pair of limits. The tables below fill the fields by position, so their
// order must not change.
struct Range {
    int fromDays, toDays;
    double maleLow, maleHigh, femaleLow, femaleHigh;
};

// One test of the chemistry layout, filled by position like Range. The plausible limits belong to
// the test as a whole and are repeated in the row of each of its bands.
struct Test {
    const char* code;
    const char* shortName;
    const char* longName;
    const char* units;
    int decimals;
    double plausibleLow, plausibleHigh;
    // Each band becomes a definition row of its own, so a test with an empty list would not be
    // written at all.
    QList<Range> bands;
};

// Biochemistry, endocrinology, immunology and blood gas share the definition layout.
void addChemistry(db::Connection& c, const QString& table, const QString& sampleType, const QString& category,
                  const QList<Test>& tests, int priority = 1)
{
    // Writes one row per test and age band. Sodium with three bands gives three rows with priority
    // 1, then potassium three rows with priority 2.
    for (const Test& t : tests) {
        for (const Range& r : t.bands) {
            // The flag limits are copies of the normal range, so a result is flagged as soon as it
            // leaves that range. Analyser "A" is the one listed under "BioAnalysers";
            // addDefinitions replaces it afterwards for endocrinology and immunology.
            db::Values v{{"Code", t.code},
                         {"ShortName", t.shortName},
                         {"LongName", t.longName},
                         {"Units", t.units},
                         {"SampleType", sampleType},
                         {"Analyser", "A"},
                         {"DP", t.decimals},
                         {"InUse", 1},
                         {"AgeFromDays", r.fromDays},
                         {"AgeToDays", r.toDays},
                         {"MaleLow", r.maleLow},
                         {"MaleHigh", r.maleHigh},
                         {"FemaleLow", r.femaleLow},
                         {"FemaleHigh", r.femaleHigh},
                         {"FlagMaleLow", r.maleLow},
                         {"FlagMaleHigh", r.maleHigh},
                         {"FlagFemaleLow", r.femaleLow},
                         {"FlagFemaleHigh", r.femaleHigh},
                         {"PlausibleLow", t.plausibleLow},
                         {"PlausibleHigh", t.plausibleHigh},
                         {"PrintPriority", priority},
                         {"DoDelta", 0},
                         {"CheckTime", 1},
                         {"Printable", 1},
                         {"KnownToAnalyser", 1},
                         {"Hospital", Site},
                         {"Category", category}};
            db::insert(c, table, v);
        }
        // Raised after the bands, not within them, so that the rows of one test share a print
        // position whatever the patient's age.
        ++priority;
    }
}

// Writes the choice lists the other rows lean on: the sample types and units named in the
// definitions, the hospital code of the sources and the example analyser.
void addLists(db::Connection& c)
{
    struct Item {
        const char* type;
        const char* code;
        const char* text;
    };
    // The codes "S" and "U" are the sample types that addChemistry is given, and the unit texts
    // are spelled as in the definitions. Change a text here and the definitions that use it must
    // change too.
    static const Item items[] = {
        {"HO", "E", "Example General Hospital"},
        {"ST", "S", "Serum"},
        {"ST", "PL", "Plasma"},
        {"ST", "U", "Urine"},
        {"ST", "A", "Arterial Blood"},
        {"ST", "B", "Whole Blood"},
        {"UN", "MMOL", "mmol/L"},
        {"UN", "UMOL", "umol/L"},
        {"UN", "PMOL", "pmol/L"},
        {"UN", "MU", "mU/L"},
        {"UN", "GL", "g/L"},
        {"UN", "GDL", "g/dL"},
        {"UN", "MGL", "mg/L"},
        {"UN", "KPA", "kPa"},
        {"UN", "SECS", "secs"},
        {"UN", "E9L", "x10^9/L"},
        {"UN", "E12L", "x10^12/L"},
        {"UN", "FL", "fL"},
        {"UN", "LL", "L/L"},
        {"CD", "EX1", "Example clinical details"},
        // The analyser of the example chemistry tests, so the parameter screens list them.
        {"BioAnalysers", "A", "Example Analyser"},
    };
    // The order runs on through the list types instead of restarting: the hospital gets 1, the
    // sample types 2 to 6, the units 7 to 19. What counts is the order within a type, which this
    // keeps.
    int order = 1;
    for (const Item& i : items)
        db::insert(c, "Lists", {{"ListType", i.type}, {"Code", i.code}, {"Text", i.text}, {"ListOrder", order++}, {"InUse", 1}});
    // The category that the endocrinology and immunology definitions carry. Biochemistry, blood
    // gas and coagulation leave theirs empty.
    db::insert(c, "Categorys", {{"Cat", "Default"}, {"ListOrder", 1}});
}

// Samples and feed patients store the Text of a ward or clinician, not its code, so these texts
// must stay the same as those in the patient and sample tables below.
void addSources(db::Connection& c)
{
    int order = 1;
    // std::pair deduces plain character pointers from the literals. That gives the elements one
    // common type, which a braced list in a range loop needs although the texts differ in length.
    for (const auto& [code, text] : {std::pair{"EXA", "Example Ward A"}, std::pair{"EXB", "Example Ward B"},
                                     std::pair{"EXC", "Example Day Ward"}})
        db::insert(c, "Wards", {{"Code", code}, {"Text", text}, {"HospitalCode", SiteCode}, {"InUse", 1}, {"ListOrder", order++}});
    // The order restarts because clinicians are a table of their own; the same holds for the GPs
    // below.
    order = 1;
    for (const auto& [code, text] : {std::pair{"EXP", "Dr Example Physician"}, std::pair{"EXS", "Dr Example Surgeon"}})
        db::insert(c, "Clinicians",
                   {{"Code", code}, {"Text", text}, {"HospitalCode", SiteCode}, {"InUse", 1}, {"ListOrder", order++}});
    order = 1;
    for (const auto& [code, text] : {std::pair{"EXG", "Dr Example Practitioner"}, std::pair{"EXF", "Dr Example Family"}})
        db::insert(c, "GPs",
                   {{"Code", code},
                    {"Text", text},
                    {"HospitalCode", SiteCode},
                    {"InUse", 1},
                    {"ListOrder", order++},
                    {"Addr0", "Example Health Centre"},
                    {"Addr1", "Example Road"}});
}

// Writes the ranges of each department. The order matters within it: the analyser codes are
// corrected by an update that has to follow the inserts of addChemistry.
void addDefinitions(db::Connection& c)
{
    // Ranges: newborn, child, adult (male low and high, female low and high).
    addChemistry(c, "BioTestDefinitions", "S", QString(),
                 {{"NA", "Na", "Sodium", "mmol/L", 0, 100, 200,
                   {{0, Newborn, 130, 145, 130, 145}, {Newborn + 1, Child, 133, 145, 133, 145}, {Child + 1, Oldest, 135, 145, 135, 145}}},
                  {"K", "K", "Potassium", "mmol/L", 1, 1, 10,
                   {{0, Newborn, 3.4, 6.0, 3.4, 6.0}, {Newborn + 1, Child, 3.4, 5.5, 3.4, 5.5}, {Child + 1, Oldest, 3.5, 5.3, 3.5, 5.3}}},
                  {"UREA", "Urea", "Urea", "mmol/L", 1, 0, 100,
                   {{0, Newborn, 0.8, 5.5, 0.8, 5.5}, {Newborn + 1, Child, 2.5, 6.5, 2.5, 6.5}, {Child + 1, Oldest, 2.5, 7.8, 2.5, 7.8}}},
                  {"CREA", "Creat", "Creatinine", "umol/L", 0, 5, 3000,
                   {{0, Newborn, 27, 81, 27, 81}, {Newborn + 1, Child, 15, 60, 15, 60}, {Child + 1, Oldest, 59, 104, 45, 84}}},
                  {"GLU", "Gluc", "Glucose", "mmol/L", 1, 0, 60,
                   {{0, Newborn, 2.6, 6.0, 2.6, 6.0}, {Newborn + 1, Child, 3.5, 7.8, 3.5, 7.8}, {Child + 1, Oldest, 3.5, 7.8, 3.5, 7.8}}}});
    // Prolactin has two bands, as the first runs from birth to 18 years, and its adult limits
    // differ by sex: 86 to 324 for men, 102 to 496 for women.
    addChemistry(c, "EndTestDefinitions", "S", QStringLiteral("Default"),
                 {{"TSH", "TSH", "Thyroid Stimulating Hormone", "mU/L", 2, 0, 500,
                   {{0, Newborn, 0.7, 15.2, 0.7, 15.2}, {Newborn + 1, Child, 0.7, 6.0, 0.7, 6.0}, {Child + 1, Oldest, 0.27, 4.2, 0.27, 4.2}}},
                  {"FT4", "FT4", "Free Thyroxine", "pmol/L", 1, 0, 200,
                   {{0, Newborn, 12, 30, 12, 30}, {Newborn + 1, Child, 12, 25, 12, 25}, {Child + 1, Oldest, 12, 22, 12, 22}}},
                  {"PRL", "Prol", "Prolactin", "mU/L", 0, 0, 100000,
                   {{0, Child, 60, 400, 60, 400}, {Child + 1, Oldest, 86, 324, 102, 496}}}});
    // Two bands, child and adult, are enough here, and C-reactive protein has a single one, 0 to 5
    // at any age.
    addChemistry(c, "ImmTestDefinitions", "S", QStringLiteral("Default"),
                 {{"IGG", "IgG", "Immunoglobulin G", "g/L", 1, 0, 100,
                   {{0, Child, 3.0, 12.0, 3.0, 12.0}, {Child + 1, Oldest, 6.0, 16.0, 6.0, 16.0}}},
                  {"IGA", "IgA", "Immunoglobulin A", "g/L", 2, 0, 50,
                   {{0, Child, 0.1, 2.5, 0.1, 2.5}, {Child + 1, Oldest, 0.8, 4.0, 0.8, 4.0}}},
                  {"IGM", "IgM", "Immunoglobulin M", "g/L", 2, 0, 50,
                   {{0, Child, 0.2, 1.8, 0.2, 1.8}, {Child + 1, Oldest, 0.5, 2.0, 0.5, 2.5}}},
                  {"CRP", "CRP", "C-Reactive Protein", "mg/L", 0, 0, 1000, {{0, Oldest, 0, 5, 0, 5}}}});
    // The immunology screen offers the analyser codes "1", "2", "3", "" and "ImmunoCAP";
    // the endocrinology one names its first analyser by option EndAn1 ("Olympus" is "A")
    // and opens on its fixed "ADM": the example's tests are there, so its ranges show
    // as the screen opens.
    db::exec(c, "UPDATE ImmTestDefinitions SET Analyser = '1'");
    // Neither update has a WHERE clause, so each rewrites its whole table, replacing the "A" that
    // addChemistry wrote. Tests added to these tables after this point would keep "A".
    db::exec(c, "UPDATE EndTestDefinitions SET Analyser = 'ADM'");
    // Names the first endocrinology analyser, which the screen looks up by this option as
    // described above.
    db::insert(c, "Options", {{"Description", "EndAn1"}, {"Contents", "Olympus"}});
    // Blood gases as the laboratory's programs keep them, under serum: the
    // parameter screen opens on serum and the entry screen offers it first.
    addChemistry(c, "BgaTestDefinitions", "S", QString(),
                 {{"PH", "pH", "pH", "", 2, 6.5, 8.0, {{0, Oldest, 7.35, 7.45, 7.35, 7.45}}},
                  {"PCO2", "pCO2", "Partial Pressure of Carbon Dioxide", "kPa", 1, 1, 25,
                   {{0, Oldest, 4.7, 6.0, 4.7, 6.0}}},
                  {"PO2", "pO2", "Partial Pressure of Oxygen", "kPa", 1, 1, 80, {{0, Oldest, 11.0, 13.0, 11.0, 13.0}}}});

    // Coagulation codes are digits; the test name stands beside them. Code 1
    // is the laboratory's ratio: shown with unit "R" and without a range.
    struct Coag {
        // Kept as text although it is a digit. The results of sample 6 and the limits of the
        // coagulation control refer to tests by this code, not by name.
        const char* code;
        const char* name;
        const char* units;
        int decimals;
        QList<Range> bands;
    };
    // Code 1 has a range in its row even though the screens show it without one. Its unit is left
    // empty here, and the result of sample 6 leaves it empty as well.
    const QList<Coag> coag{{"1", "INR", "", 2, {{0, Oldest, 0.8, 1.2, 0.8, 1.2}}},
                           {"2", "PT", "secs", 1, {{0, Child, 11.0, 15.0, 11.0, 15.0}, {Child + 1, Oldest, 11.0, 14.0, 11.0, 14.0}}},
                           {"3", "APTT", "secs", 1, {{0, Child, 28.0, 40.0, 28.0, 40.0}, {Child + 1, Oldest, 25.0, 35.0, 25.0, 35.0}}},
                           {"4", "Fibrinogen", "g/L", 1, {{0, Oldest, 1.5, 4.0, 1.5, 4.0}}}};
    // Starts again at 1 because coagulation tests stand in a table of their own.
    int priority = 1;
    for (const Coag& t : coag) {
        // Coag has no plausible limits, so the rows all take 0 to 999. The name serves as both
        // test name and short name.
        for (const Range& r : t.bands)
            db::insert(c, "CoagTestDefinitions",
                       {{"Code", t.code},
                        {"TestName", t.name},
                        {"ShortName", t.name},
                        {"Units", t.units},
                        {"DP", t.decimals},
                        {"InUse", 1},
                        {"AgeFromDays", r.fromDays},
                        {"AgeToDays", r.toDays},
                        {"MaleLow", r.maleLow},
                        {"MaleHigh", r.maleHigh},
                        {"FemaleLow", r.femaleLow},
                        {"FemaleHigh", r.femaleHigh},
                        {"FlagMaleLow", r.maleLow},
                        {"FlagMaleHigh", r.maleHigh},
                        {"FlagFemaleLow", r.femaleLow},
                        {"FlagFemaleHigh", r.femaleHigh},
                        {"PlausibleLow", 0},
                        {"PlausibleHigh", 999},
                        {"PrintPriority", priority},
                        {"CheckTime", 1},
                        {"DoDelta", 0},
                        {"Printable", 1},
                        {"Hospital", Site},
                        {"Category", ""}});
        // As in addChemistry, the position moves on once per test: INR 1, PT 2, APTT 3, fibrinogen
        // 4, however many bands each has.
        ++priority;
    }

    // Haematology analytes are the names of the HaemResults columns they range.
    struct Haem {
        // Written as analyte name, code and short name alike. It must match the column addSamples
        // and addHistory fill, down to the letter case used here, or the range would not be found
        // for the result.
        const char* analyte;
        const char* longName;
        // Text, unlike the whole number of the other departments, because it goes into Printformat
        // rather than DP.
        const char* decimals;
        // There is no lower counterpart: the plausible minimum is written as 0 for each analyte.
        double plausibleHigh;
        QList<Range> bands;
    };
    // Haematocrit is held as a fraction, not a percentage, hence the plausible maximum of 1 and
    // ranges such as 0.40 to 0.54. Results must be given the same way; sample 5 has 0.34.
    const QList<Haem> haem{
        {"WBC", "White Cell Count", "1", 500,
         {{0, Newborn, 9.0, 30.0, 9.0, 30.0}, {Newborn + 1, Child, 5.0, 15.0, 5.0, 15.0}, {Child + 1, Oldest, 4.0, 11.0, 4.0, 11.0}}},
        {"RBC", "Red Cell Count", "2", 15,
         {{0, Newborn, 4.0, 6.6, 4.0, 6.6}, {Newborn + 1, Child, 3.9, 5.3, 3.9, 5.3}, {Child + 1, Oldest, 4.5, 6.5, 3.8, 5.8}}},
        {"Hgb", "Haemoglobin", "1", 30,
         {{0, Newborn, 14.0, 22.0, 14.0, 22.0}, {Newborn + 1, Child, 11.0, 14.5, 11.0, 14.5}, {Child + 1, Oldest, 13.0, 18.0, 11.5, 16.5}}},
        {"Hct", "Haematocrit", "2", 1,
         {{0, Newborn, 0.45, 0.65, 0.45, 0.65}, {Newborn + 1, Child, 0.33, 0.45, 0.33, 0.45}, {Child + 1, Oldest, 0.40, 0.54, 0.37, 0.47}}},
        {"MCV", "Mean Cell Volume", "0", 200,
         {{0, Newborn, 95, 121, 95, 121}, {Newborn + 1, Child, 75, 95, 75, 95}, {Child + 1, Oldest, 76, 96, 76, 96}}},
        {"Plt", "Platelet Count", "0", 3000,
         {{0, Newborn, 150, 450, 150, 450}, {Newborn + 1, Child, 150, 450, 150, 450}, {Child + 1, Oldest, 150, 400, 150, 400}}}};
    // The rows carry no print priority and no flag limits, two differences from the chemistry and
    // coagulation layouts.
    for (const Haem& t : haem)
        for (const Range& r : t.bands)
            db::insert(c, "HaemTestDefinitions",
                       {{"AnalyteName", t.analyte},
                        {"Code", t.analyte},
                        {"LongName", t.longName},
                        {"ShortName", t.analyte},
                        {"AgeFromDays", r.fromDays},
                        {"AgeToDays", r.toDays},
                        {"MaleLow", r.maleLow},
                        {"MaleHigh", r.maleHigh},
                        {"FemaleLow", r.femaleLow},
                        {"FemaleHigh", r.femaleHigh},
                        {"PlausibleLow", 0},
                        {"PlausibleHigh", t.plausibleHigh},
                        {"Printformat", t.decimals},
                        {"DoDelta", 0},
                        {"CheckTime", 1},
                        {"vward", 1},
                        {"InUse", 1},
                        {"Hospital", Site}});
}

// Writes the patients as the feed would deliver them: names in capitals, without storedName, and
// marked with the feed's entity code. The samples of these patients repeat chart, name, birth date
// and sex, and the two must agree.
void addPatients(db::Connection& c)
{
    struct Patient {
        const char* chart;
        const char* mrn;
        const char* aande;
        const char* name;
        QDate dob;
        const char* sex;
        const char* address0;
        const char* ward;
        const char* clinician;
    };
    // The third patient is always six years old on the day of loading, so her results fall in the
    // child band (29 to 6574 days) however late the example is installed. The others have fixed
    // birth dates and are adults.
    const QList<Patient> patients{
        {"EX100001", "M100001", "AE100001", "EXAMPLE ANNE", QDate(1958, 3, 14), "F", "1 Example Street", "Example Ward A",
         "Dr Example Physician"},
        {"EX100002", "M100002", "AE100002", "EXAMPLE BRIAN", QDate(1984, 11, 2), "M", "2 Example Street", "Example Ward B",
         "Dr Example Surgeon"},
        {"EX100003", "M100003", "AE100003", "EXAMPLE CIARA", QDate::currentDate().addYears(-6), "F", "3 Example Street",
         "Example Day Ward", "Dr Example Physician"},
        {"EX100004", "M100004", "AE100004", "SAMPLE-EXAMPLE DECLAN", QDate(1941, 7, 30), "M", "4 Example Street",
         "Example Ward A", "Dr Example Surgeon"},
    };
    // Read once, so that the four rows carry the same time of amendment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Patient& p : patients)
        db::insert(c, "PatientIFs",
                   {{"Chart", p.chart},
                    {"Mrn", p.mrn},
                    {"AandE", p.aande},
                    {"PatName", p.name},
                    {"Dob", p.dob},
                    {"Sex", p.sex},
                    {"Address0", p.address0},
                    {"Address1", "Exampletown"},
                    {"Ward", p.ward},
                    {"Clinician", p.clinician},
                    {"Entity", FeedEntity},
                    {"DateTimeAmended", now}});
}

// Every department switched on, each with its own band of stored numbers,
// the feed's ward and clinician taken with a patient looked up by chart, and
// serum as the sample type of the order screen's biochemistry lists. The
// options a laboratory sets to reach the rest of the program: immunology
// flagged by its ranges, the bad-sample list, the urinalysis work list, the
// order screen's long names, and the codes of the glucose tolerance test and
// of the 24-hour urine.
void addOptions(db::Connection& c)
{
    // A switch counts as on when its Contents is the text "1". Each name gets a row of its own in
    // Options.
    for (const char* o : {"DEPTHAEM", "DEPTBIO", "DEPTCOAG", "DEPTEND", "DEPTIMM", "DEPTBGA", "DEPTEXT", "DEPTMICRO",
                          "DEPTSEMEN", "DEPTHISTO", "DEPTCYTO", "DEMOSHOW", "REALIMM", "BADRES", "SHOWIQ200"})
        db::insert(c, "Options", {{"Description", o}, {"Contents", "1"}});
    // The offsets are saved from the constants that also build the stored sample numbers. If the
    // two differed, the screens would look for typed number 1 somewhere other than 20000001.
    for (const auto& [o, offset] : {std::pair{"MICROOFFSET", MicroOffset}, std::pair{"SEMENOFFSET", SemenOffset},
                                    std::pair{"HISTOOFFSET", HistoOffset}, std::pair{"CYTOOFFSET", CytoOffset}})
        db::insert(c, "Options", {{"Description", o}, {"Contents", QString::number(offset)}});
    // The values are test codes that addSiteTests defines, apart from the first two, which are the
    // sample type and the choice of long names. An option and its definition must be changed
    // together, and the results in addReviewSamples with them.
    for (const auto& [o, value] :
         {std::pair{"BioST", "S"}, std::pair{"LongOrShortBioNames", "Long"},
          std::pair{"BIOCODEFORFASTGLUCOSE", "GTTF"}, std::pair{"BIOCODEFORGLUCOSE1", "GTT1"},
          std::pair{"BIOCODEFORGLUCOSE2", "GTT2"}, std::pair{"BIOCODEFORUCREAT", "UCRE"},
          std::pair{"BIOCODEFOR24UCREAT", "24UCRE"}, std::pair{"BIOCODEFORUUREA", "UUREA"},
          std::pair{"BIOCODEFOR24UUREA", "24UUREA"}, std::pair{"BIOCODEFORUNA", "UNA"},
          std::pair{"BIOCODEFOR24UNA", "24UNA"}, std::pair{"BIOCODEFORUK", "UK"}, std::pair{"BIOCODEFOR24UK", "24UK"},
          std::pair{"BIOCODEFOR24VOL", "24VOL"}})
        db::insert(c, "Options", {{"Description", o}, {"Contents", value}});
}

// The tests of the glucose tolerance test and of the 24-hour urine (the
// collection period is code 887, as the urine screen reads it), and the
// end-of-day switches of the tests a laboratory reviews at the end of a day.
void addSiteTests(db::Connection& c)
{
    // Starts well above the 21 positions addLists uses, so the added units come after the existing
    // ones.
    int order = 100;
    // The code is the unit in capitals: "mmol/24h" gives "MMOL/24H" and "mL" gives "ML". The
    // definitions below use the text, not the code.
    for (const char* units : {"mmol/24h", "mL", "hours"})
        db::insert(c, "Lists", {{"ListType", "UN"}, {"Code", QString::fromLatin1(units).toUpper()}, {"Text", units},
                                {"ListOrder", order++}, {"InUse", 1}});
    // Priorities 10 to 12 place the tolerance test after the five routine tests, which hold 1 to
    // 5. The three differ in their upper limits: 6.0 fasting, 11.0 after one hour, 7.8 after two.
    addChemistry(c, "BioTestDefinitions", "S", QString(),
                 {{"GTTF", "FGluc", "Fasting Glucose", "mmol/L", 1, 0, 60, {{0, Oldest, 3.5, 6.0, 3.5, 6.0}}},
                  {"GTT1", "Gluc 1h", "Glucose 1 Hour", "mmol/L", 1, 0, 60, {{0, Oldest, 3.5, 11.0, 3.5, 11.0}}},
                  {"GTT2", "Gluc 2h", "Glucose 2 Hour", "mmol/L", 1, 0, 60, {{0, Oldest, 3.5, 7.8, 3.5, 7.8}}}},
                 10);
    // Sample type "U", priorities 20 to 29. Creatinine per 24 hours is the one with limits by sex
    // (9 to 18 for men, 7 to 14 for women). The collection period has 24 as both limits, so any
    // other number of hours lies outside its range.
    addChemistry(c, "BioTestDefinitions", "U", QString(),
                 {{"UCRE", "UCreat", "Urine Creatinine", "mmol/L", 1, 0, 100, {{0, Oldest, 3.0, 20.0, 3.0, 20.0}}},
                  {"UUREA", "UUrea", "Urine Urea", "mmol/L", 0, 0, 2000, {{0, Oldest, 100, 500, 100, 500}}},
                  {"UNA", "UNa", "Urine Sodium", "mmol/L", 0, 0, 500, {{0, Oldest, 20, 220, 20, 220}}},
                  {"UK", "UK", "Urine Potassium", "mmol/L", 0, 0, 300, {{0, Oldest, 25, 125, 25, 125}}},
                  {"24UCRE", "24h UCreat", "Urine Creatinine per 24 Hours", "mmol/24h", 1, 0, 100,
                   {{0, Oldest, 9, 18, 7, 14}}},
                  {"24UUREA", "24h UUrea", "Urine Urea per 24 Hours", "mmol/24h", 0, 0, 3000, {{0, Oldest, 250, 600, 250, 600}}},
                  {"24UNA", "24h UNa", "Urine Sodium per 24 Hours", "mmol/24h", 0, 0, 1000, {{0, Oldest, 40, 220, 40, 220}}},
                  {"24UK", "24h UK", "Urine Potassium per 24 Hours", "mmol/24h", 0, 0, 500, {{0, Oldest, 25, 125, 25, 125}}},
                  {"24VOL", "24h Vol", "Urine Volume per 24 Hours", "mL", 0, 0, 10000, {{0, Oldest, 800, 2500, 800, 2500}}},
                  {"887", "Hours", "Collection Period", "hours", 0, 0, 48, {{0, Oldest, 24, 24, 24, 24}}}},
                 20);
    // Works on rows that addDefinitions wrote, which is why loadExampleData has to run first;
    // without them the update matches nothing. A code covers the rows of all its age bands.
    // Prolactin is left out. The code lists bring their own quotes, ready for the IN clause.
    for (const auto& [table, codes] :
         {std::pair{"BioTestDefinitions", "'NA', 'K', 'UREA', 'CREA', 'GLU'"},
          std::pair{"EndTestDefinitions", "'TSH', 'FT4'"}, std::pair{"ImmTestDefinitions", "'IGG', 'IGA', 'IGM', 'CRP'"}})
        db::exec(c, QStringLiteral("UPDATE %1 SET Eod = 1 WHERE Code IN (%2)").arg(QLatin1String(table), QLatin1String(codes)));
}

// What a Demographics row needs to know of a patient. The texts are pointers, not copies, so they
// must point at something that outlives the struct; here they are literals.
struct SamplePatient {
    const char* chart;
    const char* name;
    QDate dob;
    const char* sex;
    const char* ward;
    const char* clinician;
};

// The charts are those of addPatients, and the details repeat that patient's row, so that a
// look-up by chart returns what the sample already shows.
const SamplePatient Anne{"EX100001", "EXAMPLE ANNE", QDate(1958, 3, 14), "F", "Example Ward A", "Dr Example Physician"};
const SamplePatient Brian{"EX100002", "EXAMPLE BRIAN", QDate(1984, 11, 2), "M", "Example Ward B", "Dr Example Surgeon"};
// Six years back from the day the program started, by the same rule as her row in addPatients.
const SamplePatient Ciara{"EX100003", "EXAMPLE CIARA", QDate::currentDate().addYears(-6), "F", "Example Day Ward",
                          "Dr Example Physician"};
const SamplePatient Declan{"EX100004", "SAMPLE-EXAMPLE DECLAN", QDate(1941, 7, 30), "M", "Example Ward A",
                     "Dr Example Surgeon"};

// Writes the Demographics row that a sample of any department needs. The number is the stored one,
// with the department's offset already added by the caller. Receipt and recording are set an hour
// after taking, so 08:30 gives 09:30. Further columns come in through the last parameter.
void addSampleRow(db::Connection& c, qint64 stored, const SamplePatient& p, const QDateTime& taken, db::Values more = {})
{
    // The sound code is made from the stored name, not the feed's, so that it fits the PatName
    // beside it. RunDate is midnight of the day of taking, with no time of day.
    db::Values v{{"SampleID", stored},
                 {"Chart", p.chart},
                 {"PatName", storedName(p.name)},
                 {"PatSound", db::nameSound(storedName(p.name))},
                 {"DoB", QDateTime(p.dob, QTime(0, 0))},
                 {"Sex", p.sex},
                 {"Ward", p.ward},
                 {"Clinician", p.clinician},
                 {"GP", ""},
                 {"Hospital", Site},
                 {"SampleDate", taken},
                 {"RecDate", taken.addSecs(3600)},
                 {"RunDate", QDateTime(taken.date(), QTime(0, 0))},
                 {"RecordDateTime", taken.addSecs(3600)},
                 // As the entry screens store them: the age at the run date, and
                 // the time of the first save, which the statistics select by.
                 {"Age", CalcAge(p.dob.toString(QStringLiteral("dd/MM/yyyy")),
                                 taken.date().toString(QStringLiteral("dd/MM/yyyy")))},
                 {"DateTimeDemographics", taken.addSecs(3600)}};
    // Callers use this for columns missing above, such as HYear, TimeTaken, ClDetails or Valid. A
    // column that is already in the list should not be passed again.
    v.append(more);
    db::insert(c, "Demographics", v);
}

// A few samples of the example patients, each with results of one department,
// so the entry screen, the histories and the viewers have something to show.
void addSamples(db::Connection& c)
{
    // Read once and used for all dates below, so the samples keep their distance from each other.
    const QDate today = QDate::currentDate();
    // A sample with its patient's details and its results in one department. The table name
    // decides where the results go, which lets one loop serve four departments whose result tables
    // share their columns.
    struct Sample {
        qint64 id;
        const char* chart;
        const char* name;
        QDate dob;
        const char* sex;
        const char* ward;
        const char* clinician;
        int daysAgo;
        const char* table;
        const char* sampleType;
        QList<std::tuple<const char*, const char*, const char*>> results; // code, result, units
    };
    // The numbers lie below SemenOffset and are stored without an offset. Some results are outside
    // their range on purpose of display: potassium 5.9 against an adult limit of 5.3, C-reactive
    // protein 48 against 5, pH 7.31 against a lower limit of 7.35.
    const QList<Sample> samples{
        {1, "EX100001", "EXAMPLE ANNE", QDate(1958, 3, 14), "F", "Example Ward A", "Dr Example Physician", 2,
         "BioResults", "S", {{"NA", "139", "mmol/L"}, {"K", "5.9", "mmol/L"}, {"UREA", "6.1", "mmol/L"}, {"CREA", "92", "umol/L"}, {"GLU", "5.2", "mmol/L"}}},
        {2, "EX100002", "EXAMPLE BRIAN", QDate(1984, 11, 2), "M", "Example Ward B", "Dr Example Surgeon", 1,
         "EndResults", "S", {{"TSH", "2.10", "mU/L"}, {"FT4", "14.5", "pmol/L"}}},
        {3, "EX100004", "SAMPLE-EXAMPLE DECLAN", QDate(1941, 7, 30), "M", "Example Ward A", "Dr Example Surgeon", 1,
         "ImmResults", "S", {{"IGG", "11.2", "g/L"}, {"IGA", "2.10", "g/L"}, {"IGM", "0.90", "g/L"}, {"CRP", "48", "mg/L"}}},
        {4, "EX100004", "SAMPLE-EXAMPLE DECLAN", QDate(1941, 7, 30), "M", "Example Ward A", "Dr Example Surgeon", 0,
         "BgaResults", "S", {{"PH", "7.31", ""}, {"PCO2", "6.4", "kPa"}, {"PO2", "9.8", "kPa"}}},
    };
    // Picks the patient's part out of a Sample. It sets the time of taking to 08:30, and the loop
    // below works out the same moment again for the run times, so the two must be changed
    // together.
    auto addDemographics = [&](const Sample& s) {
        addSampleRow(c, s.id, {s.chart, s.name, s.dob, s.sex, s.ward, s.clinician},
                     QDateTime(today.addDays(-s.daysAgo), QTime(8, 30)));
    };
    for (const Sample& s : samples) {
        const QDateTime taken(today.addDays(-s.daysAgo), QTime(8, 30));
        addDemographics(s);
        // One row per result. The run time is two hours after taking, 10:30, thus an hour after
        // receipt. Valid and Printed are 0, so the results still wait for validation.
        for (const auto& [code, value, units] : s.results)
            db::insert(c, s.table,
                       {{"SampleID", s.id},
                        {"Code", code},
                        {"Result", value},
                        {"Units", units},
                        {"SampleType", s.sampleType},
                        {"RunDate", QDateTime(taken.date(), QTime(0, 0))},
                        {"RunTime", taken.addSecs(7200)},
                        {"Valid", 0},
                        {"Printed", 0}});
    }

    // A full blood count and a clotting screen of the first patient.
    const Sample haem{5, "EX100001", "EXAMPLE ANNE", QDate(1958, 3, 14), "F", "Example Ward A", "Dr Example Physician",
                      1, "HaemResults", "B", {}};
    // Haematology stays outside the loop above because its table has one row per sample with a
    // column per analyte, not a row per result. Its result list is therefore empty.
    addDemographics(haem);
    // Yesterday at 10:30, two hours after the sample was taken at 08:30. It is fixed here rather
    // than derived, and coagulation uses it too, so it has to follow the days given in both
    // samples.
    const QDateTime haemRun(today.addDays(-1), QTime(10, 30));
    // Haemoglobin 10.9 lies below the woman's limit of 11.5, while white cells 12.4 and platelets
    // 412 lie above 11.0 and 400, so the sample shows flags in both directions.
    db::insert(c, "HaemResults",
               {{"SampleID", haem.id},
                {"WBC", "12.4"},
                {"RBC", "4.21"},
                {"Hgb", "10.9"},
                {"Hct", "0.34"},
                {"MCV", "81"},
                {"Plt", "412"},
                {"Valid", 0},
                {"Printed", 0},
                {"RunDate", QDateTime(haemRun.date(), QTime(0, 0))},
                {"RunDateTime", haemRun}});
    const Sample coag{6, "EX100001", "EXAMPLE ANNE", QDate(1958, 3, 14), "F", "Example Ward A", "Dr Example Physician",
                      1, "CoagResults", "B", {{"2", "13.2", "secs"}, {"3", "38.1", "secs"}, {"1", "1.15", ""}}};
    // The results that follow use the coagulation codes: 2 is PT, 3 is APTT and 1 is INR. The APTT
    // of 38.1 is above the adult limit of 35.0.
    addDemographics(coag);
    for (const auto& [code, value, units] : coag.results)
        db::insert(c, "CoagResults",
                   {{"SampleID", coag.id},
                    {"Code", code},
                    {"Result", value},
                    {"Units", units},
                    {"RunDate", QDateTime(haemRun.date(), QTime(0, 0))},
                    {"RunTime", haemRun},
                    {"Valid", 0},
                    {"Printed", 0}});
}

// Two more samples of the first patient, a fortnight and a month back, with
// biochemistry and a blood count each, so that her cumulative histories have
// three samples to show.
void addHistory(db::Connection& c)
{
    const QDate today = QDate::currentDate();
    // With the samples of addSamples these form a course over time: potassium 4.6, 5.1, 5.9 and
    // platelets 298, 355, 412, while haemoglobin falls 12.2, 11.4, 10.9. The last values come from
    // samples 1 and 5.
    const struct {
        qint64 id;
        int daysAgo;
        const char *na, *k, *urea, *crea, *wbc, *hgb, *plt;
    } earlier[] = {{7, 30, "141", "4.6", "5.2", "84", "7.1", "12.2", "298"},
                   {8, 14, "137", "5.1", "7.4", "101", "9.8", "11.4", "355"}};
    for (const auto& e : earlier) {
        const QDateTime taken(today.addDays(-e.daysAgo), QTime(8, 30));
        const QDateTime run = taken.addSecs(7200);
        // One Demographics row serves both departments here, whereas the recent biochemistry and
        // blood count are separate samples, 1 and 5.
        addSampleRow(c, e.id, Anne, taken);
        // Glucose is left out, so the history has a gap for it at the two earlier dates. The rows
        // are marked valid and printed, as finished older work.
        for (const auto& [code, value, units] : {std::tuple{"NA", e.na, "mmol/L"}, std::tuple{"K", e.k, "mmol/L"},
                                                 std::tuple{"UREA", e.urea, "mmol/L"}, std::tuple{"CREA", e.crea, "umol/L"}})
            db::insert(c, "BioResults",
                       {{"SampleID", e.id},
                        {"Code", code},
                        {"Result", value},
                        {"Units", units},
                        {"SampleType", "S"},
                        {"RunDate", QDateTime(taken.date(), QTime(0, 0))},
                        {"RunTime", run},
                        {"Valid", 1},
                        {"Printed", 1}});
        // Three of the six analytes are written; the red cell count, haematocrit and cell volume
        // are not set for these samples.
        db::insert(c, "HaemResults",
                   {{"SampleID", e.id},
                    {"WBC", e.wbc},
                    {"Hgb", e.hgb},
                    {"Plt", e.plt},
                    {"Valid", 1},
                    {"Printed", 1},
                    {"RunDate", QDateTime(taken.date(), QTime(0, 0))},
                    {"RunDateTime", run}});
    }
}

// Microbiology: a urine and a wound swab, each with a culture and its
// sensitivities, a faeces sample, a blood culture and a urine run on the
// urinalysis analyser; the lists their screens offer, and the sites the
// infection surveillance searches.
void addMicrobiology(db::Connection& c)
{
    // The order runs through the three list types. The sites stand in two of them, "SI" and
    // "MicroSS", with the same codes and texts, so a new site has to be added to both.
    int order = 1;
    for (const auto& [type, code, text] :
         {std::tuple{"SI", "U", "Urine"}, std::tuple{"SI", "W", "Wound"}, std::tuple{"SI", "F", "Faeces"},
          std::tuple{"SI", "BC", "Blood Culture"}, std::tuple{"OR", "COL", "Coliforms"},
          std::tuple{"OR", "STA", "Staphylococci"}, std::tuple{"MicroSS", "U", "Urine"},
          std::tuple{"MicroSS", "W", "Wound"}, std::tuple{"MicroSS", "F", "Faeces"},
          std::tuple{"MicroSS", "BC", "Blood Culture"}})
        db::insert(c, "Lists", {{"ListType", type}, {"Code", code}, {"Text", text}, {"ListOrder", order++}, {"InUse", 1}});
    // The tabs of each site: urine, identification and culture; culture; the
    // faeces worksheet, culture and rota/adeno; culture and the bottles.
    static const char* const tabs[] = {"Urine", "UrIdent", "Faeces", "cS", "FOB", "Rota", "RS",
                                       "RSV",   "Fluids",  "CDiff",  "OP", "BC",  "HPylori"};
    // The numbers are positions in the tab list, counted from 1. For "Blood Culture", 4 is "cS"
    // and 12 is "BC"; for "Faeces", 3, 4 and 6 are "Faeces", "cS" and "Rota".
    for (const auto& [site, shown] : {std::pair{"Urine", QList<int>{1, 2, 4}}, std::pair{"Wound", QList<int>{2, 4}},
                                      std::pair{"Faeces", QList<int>{3, 4, 6}},
                                      std::pair{"Blood Culture", QList<int>{4, 12}}}) {
        db::Values v{{"Site", site}};
        // Sets each of the 13 tab columns to 1 or 0, so none is left without a value. The bound
        // must equal the length of the tab list, and t - 1 turns the position into an index.
        for (int t = 1; t <= 13; ++t)
            v.append({QLatin1String(tabs[t - 1]), shown.contains(t) ? 1 : 0});
        db::insert(c, "MicroSetup", v);
    }
    order = 1;
    for (const auto& [name, code] : {std::pair{"Amoxicillin", "AMO"}, std::pair{"Gentamicin", "GEN"},
                                     std::pair{"Nitrofurantoin", "NIT"}, std::pair{"Flucloxacillin", "FLU"},
                                     std::pair{"Penicillin", "PEN"}, std::pair{"Vancomycin", "VAN"}})
        db::insert(c, "Antibiotics", {{"AntibioticName", name}, {"Code", code}, {"ReportName", name}, {"ListOrder", order++}});
    // The panels name an antibiotic by its full name and a group by its text, so both must match
    // the rows in Antibiotics and the "OR" list. The order runs on from the first group to the
    // second: 1 to 3, then 4 to 6.
    order = 1;
    for (const auto& [group, name] : {std::pair{"Coliforms", "Amoxicillin"}, std::pair{"Coliforms", "Gentamicin"},
                                      std::pair{"Coliforms", "Nitrofurantoin"}, std::pair{"Staphylococci", "Flucloxacillin"},
                                      std::pair{"Staphylococci", "Penicillin"}, std::pair{"Staphylococci", "Vancomycin"}})
        db::insert(c, "ABDefinitions",
                   {{"Site", "Generic"}, {"OrganismGroup", group}, {"AntibioticName", name}, {"ListOrder", order++},
                    {"PriSec", "P"}});
    // The code is the first three letters in capitals, "ESC" and "STA". Another organism whose
    // name starts with the same letters would get the same code.
    for (const auto& [name, group] : {std::pair{"Escherichia coli", "Coliforms"},
                                      std::pair{"Staphylococcus aureus", "Staphylococci"}})
        db::insert(c, "Organisms", {{"Name", name}, {"Code", QString::fromLatin1(name).left(3).toUpper()},
                                    {"GroupName", group}, {"ShortName", name}, {"ReportName", name}});

    const QDate today = QDate::currentDate();
    // A culture with one isolate. The number is the typed one, without offset, and the patient
    // points at one of the constants above, which live as long as the program.
    struct Culture {
        qint64 number;
        const SamplePatient* patient;
        const char* site;
        const char* group;
        const char* organism;
        QList<std::tuple<const char*, const char*, const char*>> sensitivities; // code, name, R/S/I
    };
    // Number 3 is skipped because the faeces sample below takes it; number 5 is the child's urine.
    const Culture cultures[] = {
        {1, &Anne, "Urine", "Coliforms", "Escherichia coli",
         {{"AMO", "Amoxicillin", "R"}, {"GEN", "Gentamicin", "S"}, {"NIT", "Nitrofurantoin", "S"}}},
        {2, &Declan, "Wound", "Staphylococci", "Staphylococcus aureus",
         {{"FLU", "Flucloxacillin", "S"}, {"PEN", "Penicillin", "R"}, {"VAN", "Vancomycin", "S"}}},
        {4, &Declan, "Blood Culture", "Staphylococci", "Staphylococcus aureus",
         {{"FLU", "Flucloxacillin", "S"}, {"PEN", "Penicillin", "R"}, {"VAN", "Vancomycin", "S"}}},
    };
    for (const Culture& k : cultures) {
        // The tables written in this loop use the stored number: culture 1 becomes 20000001.
        const qint64 stored = MicroOffset + k.number;
        const QDateTime taken(today.addDays(-2), QTime(9, 0));
        addSampleRow(c, stored, *k.patient, taken);
        db::insert(c, "MicroSiteDetails", {{"SampleID", stored}, {"Site", k.site}});
        // Compares the text itself; comparing the bare pointers would compare addresses. The
        // microscopy row belongs to the urine site alone.
        if (QLatin1String(k.site) == QLatin1String("Urine"))
            db::insert(c, "Urine", {{"SampleID", stored}, {"WCC", "120"}, {"RCC", "5"}, {"Bacteria", "+++"}});
        // Sample number and isolate number 1 together link this row to the sensitivities below, so
        // a second isolate would need its own number in both tables.
        db::insert(c, "Isolates",
                   {{"SampleID", stored}, {"IsolateNumber", 1}, {"OrganismGroup", k.group}, {"OrganismName", k.organism}});
        // The plates are dated yesterday at 11:00, a day after the sample was taken.
        for (const auto& [code, name, rsi] : k.sensitivities)
            db::insert(c, "Sensitivities",
                       {{"SampleID", stored},
                        {"IsolateNumber", 1},
                        {"AntibioticCode", code},
                        {"Antibiotic", name},
                        {"Organism", k.organism},
                        {"RSI", rsi},
                        {"Report", 1},
                        {"RunDate", QDateTime(today.addDays(-1), QTime(0, 0))},
                        {"RunDateTime", QDateTime(today.addDays(-1), QTime(11, 0))}});
    }

    // The blood culture's request (by its typed number, as the screen keeps it)
    // and the readings the bottle instrument wrote: the aerobic bottle positive
    // after fourteen hours, the anaerobic one negative to date.
    const qint64 blood = MicroOffset + 4;
    // Holds 4 where the results below hold 20000004, because the request table keeps the typed
    // number. It is dated half an hour after the sample was taken.
    db::insert(c, "BloodCultureRequests", {{"SampleID", qint64(4)}, {"RequestedDateTime", QDateTime(today.addDays(-2), QTime(9, 30))},
                                           {"RequestedBy", "Example"}, {"Programmed", 1}});
    // The hours give both the time to detection and the reading time, counted from the taking at
    // 09:00: 14 hours lead to 23:00 that day, 24 hours to 09:00 the next.
    for (const auto& [bottle, type, result, hours] : {std::tuple{"1", "BSA", "+", 14.0}, std::tuple{"2", "BSN", "*", 24.0}})
        db::insert(c, "BloodCultureResults",
                   {{"SampleID", blood}, {"BottleNumber", bottle}, {"TypeOfTest", type}, {"Result", result},
                    {"RunDateTime", QDateTime(today.addDays(-2), QTime(9, 0)).addSecs(qint64(hours * 3600))},
                    {"TTD", hours}, {"Valid", 0}});

    // A faeces sample for culture and rota/adeno, its first day's plates read.
    const qint64 faeces = MicroOffset + 3;
    // Times below are counted from here: the request is recorded at 10:00 and the worksheet at
    // 15:00.
    const QDateTime faecesTaken(today.addDays(-1), QTime(9, 0));
    addSampleRow(c, faeces, Brian, faecesTaken);
    db::insert(c, "MicroSiteDetails", {{"SampleID", faeces}, {"Site", "Faeces"}});
    // The requested tests match the tabs that MicroSetup shows for faeces, culture and rota, so
    // each request has a tab to be answered on.
    db::insert(c, "FaecalRequests", {{"SampleID", faeces}, {"cS", 1}, {"Rota", 1}, {"Adeno", 1},
                                     {"DateTimeOfRecord", faecesTaken.addSecs(3600)}});
    db::insert(c, "FaecesWorksheet", {{"SampleID", faeces}, {"TimeOfRecord", faecesTaken.addSecs(6 * 3600)},
                                      {"Day111", "NLF"}, {"Day121", "NLF"}, {"Day131", "LF"}});

    // A child's urine on the urinalysis analyser, its details validated, so it
    // stands on the work list of microscopy.
    const qint64 urine = MicroOffset + 5;
    const QDateTime urineTaken(today.addDays(-1), QTime(10, 0));
    // Valid is set on the Demographics row itself, through the extra columns; the other samples
    // leave it out.
    addSampleRow(c, urine, Ciara, urineTaken, {{"Valid", 1}});
    db::insert(c, "MicroSiteDetails", {{"SampleID", urine}, {"Site", "Urine"}});
    db::insert(c, "UrineRequests", {{"SampleID", urine}, {"CS", 1}, {"DateTimeOfRecord", urineTaken.addSecs(3600)}});
    // Run this morning, so the work list of the day shows it.
    const QDateTime urineRun = std::min(QDateTime::currentDateTime(), QDateTime(today, QTime(7, 0)));
    // The rows share one run time, seven this morning or the present moment if that is earlier. A
    // load at 05:00 thus writes 05:00 and no time lies in the future.
    for (const auto& [code, name, result, unit] :
         {std::tuple{"WBC", "White Blood Cells", "48", "/uL"}, std::tuple{"RBC", "Red Blood Cells", "6", "/uL"},
          std::tuple{"BACT", "Bacteria", "12", "/uL"}, std::tuple{"PC", "Particle Count", "9120", "/uL"}})
        db::insert(c, "IQ200", {{"SampleID", urine}, {"TestCode", code}, {"LongName", name}, {"ShortName", code},
                                {"Result", result}, {"Unit", unit}, {"WorkListPrinted", 0},
                                {"DateTimeOfRecord", urineRun}});
}

// A histology and a cytology case of this year, and a semen sample.
void addCellularPathology(db::Connection& c)
{
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    // The factor leaves three digits for the case number. If the year's value were 6202, histology
    // case 1 would be 30,000,000 + 6,202,000 + 1 = 36202001.
    const qint64 yearPart = SwappedYearValue(year) * 1000;
    const QDateTime taken(today.addDays(-3), QTime(10, 0));

    const qint64 histo = HistoOffset + yearPart + 1;
    // The year is also stored as text, here and in the result rows, next to the number it is part
    // of. Both come from the same variable and must stay so.
    addSampleRow(c, histo, Brian, taken, {{"HYear", year}});
    db::insert(c, "HistoResults",
               {{"SampleID", histo}, {"Hyear", year}, {"NatureOfSpecimen", "Skin lesion, left forearm"}});
    // The case has a single specimen, numbered from 0, with two blocks.
    db::insert(c, "HistoSpecimen",
               {{"SampleID", histo}, {"HYear", year}, {"Specimen", 0}, {"Type", "Skin"}, {"Blocks", 2},
                {"Rundate", QDateTime(taken.date(), QTime(0, 0))}});

    // The same year part and case number as the histology case, kept apart by the offset.
    const qint64 cyto = CytoOffset + yearPart + 1;
    addSampleRow(c, cyto, Anne, taken, {{"HYear", year}});
    db::insert(c, "CytoResults", {{"SampleID", cyto}, {"Hyear", year}, {"NatureOfSpecimen", "Fine needle aspirate"}});

    // Semen numbers have no year part, so this is simply 10000001.
    const qint64 semen = SemenOffset + 1;
    addSampleRow(c, semen, Brian, taken);
    // The three motility figures are percentages of one count and add up to 100: 40 + 15 + 45.
    db::insert(c, "SemenResults",
               {{"SampleID", semen}, {"Volume", "3.2"}, {"SemenCount", "45"}, {"MotilityPro", "40"},
                {"MotilityNonPro", "15"}, {"MotilityNonMotile", "45"}, {"Consistency", "Normal"},
                {"SpecimenType", "Fertility"}});
}

// What the rest of the program shows on a new site: a glucose tolerance test
// and a 24-hour urine, a biochemistry request without its result, two
// microbiology sections saved and not yet validated, and a biochemistry and a
// coagulation control material (registered in the feed as the control chart
// screen registers one, with target limits) run on each of the last six days.
void addReviewSamples(db::Connection& c)
{
    const QDate today = QDate::currentDate();
    // Writes one biochemistry result. The flag sets Valid and Printed together, so a result from
    // here is either finished or still open, never validated but unprinted.
    auto addBio = [&](qint64 id, const char* code, const char* value, const char* units, const char* type,
                      const QDateTime& run, bool valid) {
        db::insert(c, "BioResults",
                   {{"SampleID", id},
                    {"Code", code},
                    {"Result", value},
                    {"Units", units},
                    {"SampleType", type},
                    {"RunDate", QDateTime(run.date(), QTime(0, 0))},
                    {"RunTime", run},
                    {"Valid", valid ? 1 : 0},
                    {"Printed", valid ? 1 : 0}});
    };

    // Fasting, one hour and two hours after the glucose drink.
    const struct {
        // Numbers 11 to 15 are used in this part and the controls start at 101, clear of 1 to 8 in
        // addSamples and addHistory.
        qint64 id;
        int hour;
        const char* code;
        const char* value;
    } tolerance[] = {{11, 8, "GTTF", "5.4"}, {12, 9, "GTT1", "10.2"}, {13, 10, "GTT2", "8.1"}};
    // Three samples, one per time point, each with a single result. The two-hour value of 8.1 is
    // above its limit of 7.8; the other two are within range.
    for (const auto& t : tolerance) {
        const QDateTime taken(today, QTime(t.hour, 0));
        // The time of taking is passed again as TimeTaken, since the hour is what tells the three
        // samples of one day apart.
        addSampleRow(c, t.id, Brian, taken, {{"TimeTaken", taken}});
        // Received an hour after it is taken, run half an hour later.
        addBio(t.id, t.code, t.value, "mmol/L", "S", taken.addSecs(5400), false);
    }

    const QDateTime collected(today.addDays(-1), QTime(9, 0));
    addSampleRow(c, 14, Declan, collected, {{"ClDetails", "24-hour urine collection"}});
    // Concentrations, volume and hours are entered, but no row for the amounts per 24 hours. For
    // creatinine, 8.4 mmol/L in 1.650 L over 24 hours comes to 13.86 mmol, within the man's range
    // of 9 to 18.
    for (const auto& [code, value, units] :
         {std::tuple{"UCRE", "8.4", "mmol/L"}, std::tuple{"UUREA", "310", "mmol/L"}, std::tuple{"UNA", "95", "mmol/L"},
          std::tuple{"UK", "42", "mmol/L"}, std::tuple{"24VOL", "1650", "mL"}, std::tuple{"887", "24", "hours"}})
        addBio(14, code, value, units, "U", collected.addSecs(7200), false);

    const QDateTime requested(today, QTime(7, 45));
    addSampleRow(c, 15, Brian, requested);
    // Requests without a row in BioResults, and with Programmed 0, so sample 15 stays outstanding.
    // The requests are dated ten minutes after the sample.
    for (const char* code : {"NA", "K", "UREA"})
        db::insert(c, "BioRequests", {{"SampleID", 15}, {"Code", code}, {"AnalyserID", "A"}, {"SampleType", "S"},
                                      {"DateTime", requested.addSecs(600)}, {"Hospital", Site}, {"Programmed", 0}});

    // The log uses stored numbers, so the offset is added. The rows belong to cultures 1 and 2 of
    // addMicrobiology, the urine and the wound.
    for (const auto& [number, section] : {std::pair{qint64(1), "U"}, std::pair{qint64(1), "D"}, std::pair{qint64(2), "D"}})
        db::insert(c, "PrintValidLog", {{"SampleID", MicroOffset + number}, {"Department", section}, {"Valid", 0},
                                        {"Printed", 0}});

    // A control material is treated like a patient: its chart names it in the feed, in the limits
    // table as ControlName, and on the samples of its runs.
    struct Material {
        const char* chart;
        const char* name;
        const char* limits; // Controls or CoagControls
        QList<std::tuple<const char*, double, double>> targets; // code, mean, 1 SD
        qint64 firstSample;
    };
    // The first sample numbers leave room for ten runs before the two materials would meet; six
    // are used, 101 to 106 and 111 to 116.
    const Material materials[] = {
        {"QCB1", "EXAMPLE BIOCHEMISTRY CONTROL", "Controls", {{"K", 4.2, 0.1}, {"NA", 140, 2}}, 101},
        {"QCC1", "EXAMPLE COAGULATION CONTROL", "CoagControls", {{"2", 12.5, 0.4}}, 111},
    };
    // The details the materials share, with chart and name left empty for the loop to fill. Birth
    // date, sex and ward repeat those of the PatientIFs row below and must agree with it.
    const SamplePatient laboratory{"", "", QDate(1900, 1, 1), "M", "Laboratory", ""};
    for (const Material& m : materials) {
        db::insert(c, "PatientIFs", {{"Chart", m.chart}, {"PatName", m.name}, {"Dob", QDate(1900, 1, 1)},
                                     {"Address0", QString(QStringLiteral("Laboratory @ ") + initial2upper(Site))},
                                     {"Sex", "M"}, {"Ward", "Laboratory"}});
        // One row per parameter, with the mean and one standard deviation. The results below are
        // computed from the same figures, so they stay near the target when it is changed.
        for (const auto& [code, mean, sd] : m.targets)
            db::insert(c, m.limits, {{"ControlName", m.chart}, {"Parameter", code}, {"mean", mean}, {"1sd", sd}});
        // Six runs, one a day, the values a little about the target.
        static const double drift[] = {-1.0, 0.5, 1.5, -0.5, 0.0, 1.0};
        // Day 0 is five days ago and day 5 is today. The count must not exceed the six drift
        // values that day indexes.
        for (int day = 0; day < 6; ++day) {
            const qint64 id = m.firstSample + day;
            const QDateTime run(today.addDays(day - 5), QTime(7, 30));
            // A copy, so that the chart and name of one material do not stay in the shared
            // template.
            SamplePatient material = laboratory;
            material.chart = m.chart;
            material.name = m.name;
            // Registered (received) as the run starts, an hour after it is
            // made up; its results ten minutes later.
            addSampleRow(c, id, material, run.addSecs(-3600));
            for (const auto& [code, mean, sd] : m.targets) {
                // The mean plus a number of standard deviations, at most 1.5 either way. On day 0
                // potassium is 4.2 - 0.1 = 4.1; on day 2 sodium is 140 + 1.5 x 2 = 143, written
                // without decimals as its definition asks.
                const QString value = QString::number(mean + drift[day] * sd, 'f', code == QLatin1String("NA") ? 0 : 1);
                // The limits table also tells the department, and so where the results go. The
                // text from qPrintable lives until the end of the statement, which is long enough
                // because addBio does its insert before it returns.
                if (QLatin1String(m.limits) == QLatin1String("Controls"))
                    addBio(id, code, qPrintable(value), "mmol/L", "S", run.addSecs(600), true);
                else
                    db::insert(c, "CoagResults", {{"SampleID", id}, {"Code", code}, {"Result", value}, {"Units", "secs"},
                                                  {"RunDate", QDateTime(run.date(), QTime(0, 0))},
                                                  {"RunTime", run.addSecs(600)}, {"Valid", 1}, {"Printed", 1}});
            }
        }
    }

    // The manager who may run the infection surveillance searches.
    db::insert(c, "Lists", {{"ListType", "SSUsers"}, {"Code", "EXM"}, {"Text", ExampleManagerName()},
                            {"ListOrder", 1}, {"InUse", 1}});
}

} // namespace

QString ExampleSiteName() { return Site; }

// The single source of this name: addReviewSamples puts it into the "SSUsers" list, so a user
// created under it is found there.
QString ExampleManagerName() { return QStringLiteral("Example Manager"); }

// Returns name and value pairs for the caller to store; nothing is written here. The first name is
// "Entity" joined to the feed code, "EntityEX", matching the Entity of the feed patients.
QList<QPair<QString, QString>> ExampleInstallationEntries()
{
    return {{QStringLiteral("Entity") + FeedEntity, Site}, {QStringLiteral("StatisticsCollectionSite"), Site}};
}

// Loads the part that must exist before any sample. The commit comes last, so an exception in one
// of the steps leaves it unreached.
void loadExampleData(db::Connection& c)
{
    db::Transaction tx(c);
    addLists(c);
    addSources(c);
    addDefinitions(c);
    addPatients(c);
    tx.commit();
}

// Runs after loadExampleData, whose definitions addSiteTests updates. Within it addReviewSamples
// follows addMicrobiology, because its validation log refers to the cultures written there.
void loadExampleSamples(db::Connection& c)
{
    // Checks the example's own four offsets, not those stored in the database. An empty text means
    // that the bands do not clash; the check comes before the transaction, so a clash ends the
    // load before anything is written.
    DepartmentOffsets offsets;
    offsets.semen = SemenOffset;
    offsets.micro = MicroOffset;
    offsets.histo = HistoOffset;
    offsets.cyto = CytoOffset;
    if (const QString clash = offsets.clash(); !clash.isEmpty())
        fail(clash);
    // Opened on the connection the helpers receive, so their inserts and updates belong to it and
    // take effect together at the commit.
    db::Transaction tx(c);
    addOptions(c);
    addSiteTests(c);
    addSamples(c);
    addHistory(c);
    addMicrobiology(c);
    addCellularPathology(c);
    addReviewSamples(c);
    tx.commit();
}

} // namespace qv
