#pragma once
// The microbiology specimen sites and, for each, the test tabs the
// microbiology entry screen shows.
//
// A site is a row of Lists with ListType "SI": its code, its text, its number
// of antibiotics to report in [Default] and its place in ListOrder. The text is
// the key the antibiotic panels, MicroSetup and a sample's site details hold,
// so deleting a site leaves their rows alone: the same text added again finds
// them. The sites screen keeps its edits in a CodeListGrid (the number in
// CodeListItem::Number) until Save.
//
// MicroSetup holds one row per site text with a 0/1 column per tab; a site
// without a row shows the culture and sensitivities tab alone.
#include "definitions/CodeLists.h"
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

// The sites in ListOrder, the number as stored (empty values as empty text).
QList<CodeListItem> LoadMicroSites();
// Every row with a code, ListOrder its place from the top (1 for the first),
// [Default] its number, InUse 1. A code listed twice writes one row: the lower
// row's text, number and place remain, which is how a site is renamed. One
// transaction: raises and stores nothing when a statement fails.
void SaveMicroSites(const QList<CodeListItem>& rows);
// Removes the site's rows at once.
void DeleteMicroSite(const QString& code);
// The site texts in ListOrder, for choosing a site.
QStringList MicroSiteTexts();

// The laboratory's default number of antibiotics to report: option
// "DefaultABs" written (added when missing) and DEFAULTABS set at once. False
// when the write failed (logged; the default stays).
bool SetDefaultAntibiotics(int number);

// The entry screen's tabs 1 to 13 in the order of MicroSetup's columns.
constexpr int MicroTabCount = 13;
using MicroTabs = std::array<bool, MicroTabCount>;

// The site's row; nothing when it has none.
std::optional<MicroTabs> LoadMicroSetup(const QString& site);
// Writes all thirteen columns of the site's row, adding it when missing.
void SaveMicroSetup(const QString& site, const MicroTabs& tabs);

} // namespace qv
