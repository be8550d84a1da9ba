#pragma once
// The departments of the general entry screen, one tab each, and the sample
// searches that move the screen from sample to sample. Table names come from
// the fixed table below, never from input.
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Tabs of the general entry screen (ssTabAll).
enum EntryTab : int {
    TabDemographics = 0,
    TabHaematology = 1,
    TabBiochemistry = 2,
    TabCoagulation = 3,
    TabEndocrinology = 4,
    TabBloodGas = 5,
    TabImmunology = 6,
    TabExternals = 7,
};
inline constexpr int EntryTabCount = 8;

struct EntryDepartment {
    int tab;
    QString caption;      // the tab's plain caption ("Blood Gas")
    QString prefix;       // "Haem", "Bio", "Coag", "End", "Bga", "Imm", "Ext"
    QString resultTable;  // prefix + "Results"
    QString requestTable; // the request table, empty when the department has none
};

// The department of a tab 1 to 7; nothing for tab 0 or any other number.
const EntryDepartment* DepartmentOfTab(int tab);
// The plain caption of a tab ("Demographics" for tab 0).
QString PlainTabCaption(int tab);
// The caption of a department tab whose sample has results: "<<Haematology>>".
QString MarkedTabCaption(int tab);
// The department's option (DEPTHAEM ... DEPTEXT) on the working site.
bool DepartmentSwitchedOn(int tab);
// True when the department's result table holds a row of the sample.
bool DepartmentHasResults(int tab, qint64 sampleId);

// What the previous and next arrows look for (the caption of lblResultOrRequest).
enum class SampleSearch { Results, Request, UnValid, Film };
QString SampleSearchCaption(SampleSearch s);
// The search a caption names; Results for any other text.
SampleSearch SampleSearchFromCaption(const QString& caption);
// The search after a click: Results, Request, UnValid, then Film on the
// haematology tab only, then Results again.
SampleSearch NextSampleSearch(SampleSearch s, int tab);

// The nearest sample number below (previous) or above the current one in the
// department's table that the search names; nothing when there is none.
// splitCodes (the chemistry tabs' split views) narrow the search to those test
// codes; empty means every test.
std::optional<qint64> RelevantSample(int tab, SampleSearch search, bool previous, qint64 current,
                                     const QStringList& splitCodes);

// The highest sample number in the department's result table ("Find Last
// Record"), narrowed to the split codes when given, and kept below 9000000
// when belowNineMillion is set.
std::optional<qint64> LastSampleOfDepartment(int tab, const QStringList& splitCodes, bool belowNineMillion);

} // namespace qv
