#pragma once
// Blood gas definitions (BgaTestDefinitions): one row per test, sample type,
// age band and site. Ranges and plausible limits are written when their box
// is left, the common details on "Update"; a new test is added with safe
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

// The limits typed on a band (normal and flag ranges): the changed columns of
// `shown` (the row shown, by its rowguid) over their loaded values. A band kept
// only at another site (`atSite` false) is first copied to the working site,
// while that site still has no row of it and the row shown is as loaded, and
// the changes go onto the copy. Raises db::ChangedElsewhere otherwise.
void SaveBgaBandEdit(const QString& longName, const QString& sampleType, const AgeBand& band,
                     const db::RowEdit& shown, bool atSite, int site = 0);
// Whether a band row shown is the working site's own.
bool BgaRowAtSite(const db::Row& row, int site = 0);
// Whether the site keeps a row of the test (any band or sample type): the rows
// its plausible range and common details go to. A test kept only at other
// sites has none until a limit typed on a band copies one here.
bool BgaTestAtSite(const QString& longName, int site = 0);
// The plausible range typed, checked against the row shown: every row of the
// name at the site.
void SaveBgaPlausibleEdit(const QString& longName, const db::RowEdit& shown, int site = 0);
// In use or End of day clicked, checked against the row shown: the changed
// switch goes to every row of the code (all sample types, bands and sites), in
// one transaction. Raises db::ChangedElsewhere when the row shown no longer
// holds what it showed; nothing is written then.
void SaveBgaSwitchEdit(const QString& code, const db::RowEdit& shown, int site = 0);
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
