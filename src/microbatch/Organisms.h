#pragma once
// The organism dictionary, the negative-result wordings of each site, and the
// microbiology code lists.
//
// Organisms holds both: an organism is a row of its group (the text of a Lists
// row of type "OR"), tied to a site or to "Generic"; a wording offered for a
// culture without growth is a row of the group "Negative Results" under the
// site's text. ListOrder is the place within the group (organisms) or within
// the group and site (wordings).
#include "definitions/CodeLists.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct Organism {
    QString Code;
    QString Name;
    QString ShortName;
    QString ReportName;
    QString Site;
    QString MystriaName;
    bool operator==(const Organism&) const = default;
};

// The organism groups' texts in ListOrder.
QStringList OrganismGroups();
// "Generic" and then the sites' texts in ListOrder.
QStringList OrganismSites();
// The group's organisms of every site in ListOrder (empty values as empty text).
QList<Organism> LoadOrganisms(const QString& group);
// Writes the group as listed, in one transaction: a row whose name is blank is
// skipped but keeps its place; a name already in the group (at any site)
// updates that row, else a row is added; an empty site is stored as "Generic";
// ListOrder is the row's place (1 for the first). Organisms of the group whose
// names are no longer listed are removed. Raises and stores nothing when a
// statement fails.
void SaveOrganisms(const QString& group, const QList<Organism>& rows);

inline const QString NegativeResultsGroup = QStringLiteral("Negative Results");

struct NegativeResult {
    QString Code;
    QString Name;
    bool operator==(const NegativeResult&) const = default;
};

// The site's wordings in ListOrder.
QList<NegativeResult> LoadNegativeResults(const QString& site);
// Every wording of any site, once each, in name order.
QStringList NegativeResultTexts();
// The wording of the code at the site, added or replacing the stored one; it
// goes to the end of the list (ListOrder 999). Code trimmed and upper-cased,
// text trimmed; false (nothing stored) when either is empty.
bool AddNegativeResult(const QString& site, QString code, QString text);
// Removes the site's wording of that code and text at once.
void DeleteNegativeResult(const QString& site, const QString& code, const QString& name);
// The site's wordings take the places of the listed names (1 for the first),
// in one transaction.
void SaveNegativeResultOrder(const QString& site, const QStringList& names);

// The microbiology code lists the code-list screen edits, by option (1 to 8).
struct MicroListType {
    const char* caption;
    const char* listType;
    const char* printedName;
};
constexpr int MicroListTypeCount = 8;
// Option 1 to 8; nothing outside that range.
const MicroListType* microListType(int option);
// "Add New " and the caption less its last letter.
QString MicroListAddCaption(int option);

// Writes a code list as the screen lists it (SaveCodeList): a code that stands
// twice is written once, with the lower row's text at the lower row's place.
void SaveMicroCodeList(const QString& listType, QList<CodeListItem> rows);

} // namespace qv
