#pragma once
// Blood gas definitions (BgaTestDefinitions): one row per test, sample type,
// age band and site. Ranges and plausible limits are written as they are
// typed, the common details on "Update"; a new test is added with safe
// defaults. Blood gas rows always carry the empty category.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include "definitions/BioDefaults.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Serum reads SampleType "S", Urine "U", CSF/Other any other code.
enum class BgaSample { Serum, Urine, Other };

// The test names of the sample condition in print-priority order.
QStringList BgaTestNames(BgaSample sample);

// The bands of a test (every site) in AgeFromDays order (a missing start reads
// 0, a missing end 43870), and the sample type of the rows shown: the one
// writes and the age-band editor use ("C" when no row is shown under CSF/Other).
struct BgaBandList {
    AgeBands bands;
    QString sampleType;
};
BgaBandList BgaBands(const QString& longName, BgaSample sample);
// The first row of the band under the sample condition (any site).
std::optional<db::Row> BgaBandRow(const QString& longName, BgaSample sample, const AgeBand& band);

// The normal or flag range of one band at the working site; false (nothing
// written) when a box holds text that is not a number; an empty box writes 0.
bool SaveBgaNormals(const QString& longName, const QString& sampleType, const AgeBand& band, const QStringList& limits,
                    int site = 0);
bool SaveBgaFlags(const QString& longName, const QString& sampleType, const AgeBand& band, const FlagRange& r,
                  int site = 0);
// Every row of the name at the site: the number typed (an empty box: no
// limit). A text that is not a number writes nothing: false, and `refusal`
// says why.
bool SaveBgaPlausible(const QString& longName, bool high, const QString& text, int site = 0,
                      QString* refusal = nullptr);
// In use or End of day of every row of the code (all sites).
void SaveBgaSwitch(const QString& code, bool endOfDay, bool on);
// "Update": the changed columns of the row shown, checked against it, written
// to every row of the name at the site.
void SaveBgaCommonDetails(const QString& longName, const db::RowEdit& shown, int site = 0);

// The checks of a new test in the screen's order (units are asked for by the
// screen): "" when it may be added.
QString CheckNewBgaTest(const QString& sampleTypeText, const QString& code, const QString& shortName,
                        const QString& longName);
// True when a row of any sample type or site has the code.
bool BgaCodeUsed(const QString& code);
// Adds the test; false, with nothing written, when a row of the code is stored
// (another workstation may have added it since the screen's check: two adding
// one code at once follow each other, and the second finds the first's).
bool AddBgaTest(const QString& sampleTypeCode, const QString& code, const QString& shortName, const QString& longName,
                const QString& units, int site = 0);
// Every test once: long name (trimmed), code and whether it is in use.
struct BgaListedTest {
    QString longName, code;
    bool inUse = true;
};
QList<BgaListedTest> BgaTests();

} // namespace qv
