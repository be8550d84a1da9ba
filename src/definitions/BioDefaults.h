#pragma once
// The biochemistry parameters of one test name and sample type: its age bands
// and, per band, the normal and flag ranges; for the name as a whole the
// plausible range, masks, print, delta and analyser attributes.
//
// Every write goes by the keys of the test (long name, sample type, band
// bounds, working site, or the code) and leaves retired versions (InUse 0
// with ActiveToDate set) as they are.
#include "db/GuardedWrite.h"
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

// Whether a band row shown is the working site's own (a band kept only at
// another site is shown from that site's row, and its limits are not this
// site's to change).
bool BioRowAtSite(const db::Row& row, int site = 0);
// Said when a limit is typed on such a band.
QString BioBandElsewhereMessage(const QString& hospital);

// The flag boxes in the screen's order: male high, male low, female high,
// female low.
struct FlagRange {
    QString maleHigh, maleLow, femaleHigh, femaleLow;
};
// A female limit typed sets the male limit of the same side too.
FlagRange TypeFlagLimit(FlagRange range, int box, const QString& text);

// A typed plausible limit as stored: the number shown; an emptied box is no
// limit (NULL, read as 0 and 9999), where 0 would mark every result
// implausible. A text that is not a number gives an invalid QVariant and
// `refusal` says why.
QVariant PlausibleLimitOf(const QString& text, QString* refusal = nullptr);

// The edits of the band shown (the limits typed into its normal and flag
// boxes): its row alone, found by its rowguid, each changed column written
// over its loaded value.
void SaveBioBandEdit(const db::RowEdit& band, int site = 0);
// The edits of the test's common details, plausible limits or Immulite code,
// checked against the row shown: the changed columns go to every current row
// of the name at the site (every band, sample type and analyser).
void SaveBioTestEdit(const BioTestKey& key, const db::RowEdit& shown);
// Whether the site keeps a current row of the test's name: the rows those
// edits go to (a test kept only at other sites has none).
bool BioTestAtSite(const BioTestKey& key);
// "Update": the edits of the band shown and of the first band, each checked
// against its row and written to every current row of the name at the site,
// in one transaction.
void SaveBioCommonDetails(const BioTestKey& key, const QList<db::RowEdit>& shown);
// In use, End of day or Printable, checked against the row shown: every
// current row of the code (every band, sample type and site).
void SaveBioCodeEdit(const QString& code, const db::RowEdit& shown, int site = 0);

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

// The bar code after the scan box: Cancel keeps the old one.
inline QString ScannedBarCode(const QString& old, const std::optional<QString>& answer)
{
    return answer ? *answer : old;
}

} // namespace qv
