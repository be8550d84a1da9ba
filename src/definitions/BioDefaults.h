#pragma once
// The biochemistry parameters of one test name and sample type: its age bands
// and, per band, the normal and flag ranges; for the name as a whole the
// plausible range, masks, print, delta and analyser attributes.
//
// Every write goes by the keys of the test (long name, sample type, band
// bounds, working site, or the code) and leaves retired versions (InUse 0
// with ActiveToDate set) as they are.
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

inline const QString SelectAgeRangeMessage = QStringLiteral("SELECT Age Range");
inline const QString PickATestMessage = QStringLiteral("Please pick a Test!");
inline const QString WrongInputMessage = QStringLiteral("Wrong input");

struct BioTestKey {
    QString longName;
    QString sampleType; // the sample type's code
    int site = 0;       // the working site (Hospital = its name)
};

// The test list of a sample type and analyser code: one entry per distinct
// long name and print priority, in print-priority order.
QStringList BioTestNames(const QString& sampleType, const QString& analyser, int site = 0);

// The bands of a test name and sample type (any analyser, site or category),
// in AgeFromDays order; a missing start reads 0, a missing end 43830.
AgeBands BioTestBands(const BioTestKey& key);

// The row of one band, when there is one.
std::optional<db::Row> BioBandRow(const BioTestKey& key, const AgeBand& band);

// The normal range of one band at the working site. An empty text writes 0; a
// text that is not a number writes nothing and gives false.
bool SaveBioNormals(const BioTestKey& key, const AgeBand& band, const QString& maleLow, const QString& maleHigh,
                    const QString& femaleLow, const QString& femaleHigh);

// The flag boxes in the screen's order: male high, male low, female high,
// female low.
struct FlagRange {
    QString maleHigh, maleLow, femaleHigh, femaleLow;
};
// A female limit typed sets the male limit of the same side too.
FlagRange TypeFlagLimit(FlagRange range, int box, const QString& text);
// The flag range of one band at the working site; false (nothing written)
// when a box holds text that is not a number.
bool SaveBioFlags(const BioTestKey& key, const AgeBand& band, const FlagRange& range);

// A typed plausible limit as stored: the number the text begins with (0 when
// none); an emptied box is no limit (NULL, read as 0 and 9999), where 0 would
// mark every result implausible.
QVariant PlausibleLimitOf(const QString& text);
// The plausible limit of every band and sample type of the name at the site.
void SaveBioPlausible(const BioTestKey& key, bool high, const QString& text);

// In use, End of day or Printable of every row of the code.
enum class BioCodeSwitch { InUse, EndOfDay, Printable };
void SaveBioSwitch(const QString& code, BioCodeSwitch which, bool on, int site = 0);

// The Immulite code (trimmed) of every row of the name at the site.
void SaveBioImmunoCode(const BioTestKey& key, const QString& text);

// The attributes saved together by "Update".
struct BioCommonDetails {
    bool h = false, s = false, l = false, o = false, g = false, j = false;
    bool known = false;
    QString priority, dp, deltaLimit; // the numbers the texts begin with
    bool doDelta = false;
    QString units, barCode;
    QString checkTime; // empty saves 1
    bool showLessThan = false, showMoreThan = false;
};
void SaveBioCommonDetails(const BioTestKey& key, const BioCommonDetails& d);

// The bar code after the scan box: Cancel keeps the old one.
inline QString ScannedBarCode(const QString& old, const std::optional<QString>& answer)
{
    return answer ? *answer : old;
}

} // namespace qv
