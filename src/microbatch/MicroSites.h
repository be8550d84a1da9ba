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
#include "db/GuardedWrite.h"
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

// The sites in ListOrder, the number as stored (empty values as empty text),
// each with its row as read.
QList<CodeListItem> LoadMicroSites();
// Writes what the grid changed since it read the sites (CodeListGrid::edits),
// each row over its values as read, in one transaction: the text, the number
// ([Default]) and, when the user put the rows in another order, ListOrder (the
// row's place from the top, 1 for the first); a code added is inserted while
// still absent with its number, InUse 1. A code listed twice writes one row:
// the lower row's text, number and place, which is how a site is renamed.
// Raises db::ChangedElsewhere, storing nothing, when a site was changed or
// deleted at another workstation meanwhile or a code added here was stored
// there first; any other failure stores nothing either.
void SaveMicroSites(const CodeListGrid& grid);
// Removes the site's row at once while it is as read (its text and number);
// raises db::ChangedElsewhere when it was changed or deleted meanwhile.
void DeleteMicroSite(const CodeListItem& site);
// The site texts in ListOrder, for choosing a site.
QStringList MicroSiteTexts();

// The laboratory's default number of antibiotics to report: option
// "DefaultABs" written (added when missing) over the default held in
// DEFAULTABS, and DEFAULTABS set at once. False when the write failed (logged;
// the default stays). A default reset at another workstation meanwhile raises
// db::ChangedElsewhere, nothing written, and DEFAULTABS then holds the stored one.
bool SetDefaultAntibiotics(int number);

// The entry screen's tabs 1 to 13 in the order of MicroSetup's columns.
constexpr int MicroTabCount = 13;
using MicroTabs = std::array<bool, MicroTabCount>;

// The site's row; nothing when it has none.
std::optional<MicroTabs> LoadMicroSetup(const QString& site);
// The site's row as read (Site and the thirteen tab columns); nothing when it has none.
std::optional<db::Row> ReadMicroSetup(const QString& site);
// MicroSetup's tab columns, in the entry screen's tab order.
QString MicroTabColumn(int tab);
// Writes all thirteen columns of the site's row, adding it when missing.
void SaveMicroSetup(const QString& site, const MicroTabs& tabs);
// Writes the tab set-up screen's edit of a site's row: the ticks changed, over
// their values as read; a row read absent is inserted with all thirteen
// columns while still absent. Raises db::ChangedElsewhere when the row is not
// as read.
void SaveMicroSetupEdit(const db::RowEdit& edit, const MicroTabs& shown);

} // namespace qv
