#pragma once
// The immunology and endocrinology parameters of one test: its rows in
// ImmTestDefinitions or EndTestDefinitions per sample type, category, band
// and site (immunology also per analyser). Each write takes only the columns
// the user changed, over the values the screen loaded; the first band's
// values come from the "Default" category's row with the chosen category's
// ranges over them.
//
// Retired versions (InUse 0 with ActiveToDate set) are never read or written.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include "definitions/BioDefaults.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

enum class ImmEndDepartment { Immunology, Endocrinology };

struct ImmEndKey {
    ImmEndDepartment department = ImmEndDepartment::Immunology;
    QString longName;
    QString sampleType; // the sample type's code
    QString category;   // as shown; the band list reads an empty one as "Default"
    QString analyser;   // immunology only: the rows' analyser code
    int site = 0;       // the working site (Hospital = its name)
};

// The immunology analyser codes of the five choices: "1", "2", "3", "", "ImmunoCAP".
QString ImmAnalyserCode(int choice);
// The endocrinology analyser code of a choice's caption: the first character
// ("A" for OLYMPUS, "I" for INTEGRA) for the first two, the whole caption for
// the third and the fourth ("ADM").
QString EndAnalyserCode(int choice, const QString& caption);

// The distinct test names of a sample type and analyser code (an empty code:
// the tests without analyser); immunology at the working site, endocrinology
// at any site; in name order.
QStringList ImmEndTestNames(ImmEndDepartment d, const QString& sampleType, const QString& analyser, int site = 0);
// The categories offered: "Default" first when none of them reads "DEFAULT".
QStringList ImmEndCategories();

// The bands of the test, sample type and category (immunology: and analyser),
// at any site, in AgeFromDays order.
AgeBands ImmEndBands(const ImmEndKey& key);
// The first band's row of the "Default" category (the working site's first),
// and the same band's row of the chosen category when that is not "Default".
std::optional<db::Row> ImmEndDefaultRow(const ImmEndKey& key, const AgeBand& band);
std::optional<db::Row> ImmEndCategoryRow(const ImmEndKey& key, const AgeBand& band);
// The selected band's row of the chosen category at the working site (endocrinology: any site).
std::optional<db::Row> ImmEndBandRow(const ImmEndKey& key, const AgeBand& band);

// The working site's row of a band in the chosen category (immunology: and
// analyser): the row a limit typed on the band goes to.
std::optional<db::Row> ImmEndSiteBandRow(const ImmEndKey& key, const AgeBand& band);

// A row of the department's definitions as stored now, by its rowguid: what a
// refused save shows under the typing. Nothing when it is gone.
std::optional<db::Row> ImmEndRowByGuid(const ImmEndKey& key, const QVariant& rowguid);

// What a row added for the working site carries beside its keys: the masks,
// names and Immulite code shown, and the test's common details as shown
// (`details`: column and value to store), which the site's other bands of the
// category carry too.
struct ImmEndNewRow {
    bool h = false, s = false, l = false, o = false, g = false, j = false;
    QString shortName, code, immunoCode;
    db::Values details;
};

// Which of the test's parts the working site keeps rows for, so that what is
// typed there is stored: the common details (every band of the name, sample
// type and category; immunology: and analyser), the plausible range and the
// Immulite code (by `code`: the test's code, or its name for endocrinology). A
// test or category kept only at other sites has none until a limit typed on a
// band adds the band here.
struct ImmEndSiteParts {
    bool common = false;
    bool plausible = false;
    bool immunoCode = false;
};
ImmEndSiteParts ImmEndRowsAtSite(const ImmEndKey& key, const QString& code);
// The limits typed on one band (normal and flag ranges): the changed columns
// over their loaded values on the working site's row, found by the edit's key
// (its rowguid). A band the site has no row for (the edit not `existed`) gets
// one, with the edit's limits, the print, end of day and analyser switches of
// the test's other rows and what `added` carries (its details where the edit
// has no value of its own), while the site still has none. False (nothing
// written) when no test is named or nothing changed. Raises
// db::ChangedElsewhere when the row is not as loaded.
bool SaveImmEndBandEdit(const ImmEndKey& key, const AgeBand& band, const db::RowEdit& edit, const ImmEndNewRow& added);
// The test's common details, each edit checked against the row it was loaded
// from: the changed columns go to every band row of the name, sample type,
// category and site (immunology: and analyser), in one transaction.
void SaveImmEndCommonEdits(const ImmEndKey& key, const QList<db::RowEdit>& shown);
// The plausible range, checked against the row shown: immunology every row of
// the code at the site in the category; endocrinology of the name.
void SaveImmEndPlausibleEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown);
// The Immulite code at the site: immunology by code, endocrinology by name.
void SaveImmEndImmunoCodeEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown);
// The switches changed, checked against the row shown: In use, Printable and
// View on Ward every row of the code; End of day, Immunohaem and Print Ref
// Range every row of the name (immunology: with the analyser).
void SaveImmEndSwitchEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown);

} // namespace qv
