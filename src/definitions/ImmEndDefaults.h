#pragma once
// The immunology and endocrinology parameters of one test: its rows in
// ImmTestDefinitions or EndTestDefinitions per sample type, category, band
// and site (immunology also per analyser). Every box of their screens writes
// at once; the first band's values come from the "Default" category's row with
// the chosen category's ranges over them.
//
// Retired versions (InUse 0 with ActiveToDate set) are never read or written.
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

// What a row added for the working site carries beside its keys.
struct ImmEndNewRow {
    bool h = false, s = false, l = false, o = false, g = false, j = false;
    QString shortName, code, immunoCode;
};
// The normal range of one band at the working site; false (nothing written)
// when no test is named or a box holds text that is not a number; an empty box
// is no limit (NULL). A missing row for the site is added first, with the print, end of
// day and analyser switches of the test's other rows.
bool SaveImmEndNormals(const ImmEndKey& key, const AgeBand& band, const QStringList& limits, const ImmEndNewRow& added);
// The flag range of one band at the working site, alike.
bool SaveImmEndFlags(const ImmEndKey& key, const AgeBand& band, const FlagRange& range, const ImmEndNewRow& added);
// Immunology: every row of the code at the site in the category;
// endocrinology: every row of the name at the site in the category.
// A text that is not a number writes nothing: false, and `refusal` says why.
bool SaveImmEndPlausible(const ImmEndKey& key, const QString& code, bool high, const QString& text,
                         QString* refusal = nullptr);

enum class ImmEndSwitch { InUse, Printable, ViewOnWard, EndOfDay, Immunohaem, PrintRefRange };
// InUse, Printable and ViewOnWard: every row of the code. EndOfDay,
// Immunohaem, PrintRefRange: every row of the name (immunology: with the analyser).
void SaveImmEndSwitch(const ImmEndKey& key, const QString& code, ImmEndSwitch which, bool on);
// The trimmed Immulite code at the site: immunology by code, endocrinology by name.
void SaveImmEndImmunoCode(const ImmEndKey& key, const QString& code, const QString& text);
// Every band row of the name, sample type, category and site (immunology: and analyser).
void SaveImmEndCommonDetails(const ImmEndKey& key, const BioCommonDetails& d, const QString& shortName);

} // namespace qv
