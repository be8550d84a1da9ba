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
#include "frame/core/EditRows.h"
#include "microbatch/MicroGridRows.h"
#include <QHash>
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
// An organism as listed and its row's values as read (column folded -> value).
struct StoredOrganism {
    Organism shown;
    QHash<QString, QVariant> read;
};

// The group's organisms of every site in ListOrder (empty values as empty text).
QList<Organism> LoadOrganisms(const QString& group);
QList<StoredOrganism> ReadOrganisms(const QString& group);

// The organisms of one group as the organisms screen lists them, without its
// widget: each grid row's cells (Code, Name, ShortName, ReportName, Site,
// MystriaName) and, for a row read from the table, its values as read.
// "Changed" is computed against them, never marked; the save writes only what
// changed, each row over its values as read:
// - a row read: only the short, report and Mystria names and the code that
//   differ (each over its value as read, the row found by its group, name and
//   site as read); ListOrder (its place, 1 for the first, blank rows counted)
//   only when the user put the rows in another order;
// - a row added: inserted while the group still has no organism of that name
//   (an empty site stored as "Generic"), below the stored rows unless the
//   user reordered them; added under a name read in the group, it is written
//   over that row instead, at its own place (a name listed twice: the lower
//   row prevails);
// - a row read and taken off the grid: deleted while still as read.
// A heading sort is only a view: it is not saved.
class OrganismGrid {
public:
    enum Column { Code, Name, ShortName, ReportName, Site, MystriaName, Columns };

    void load(const QString& group, const QList<StoredOrganism>& rows);
    const QString& group() const { return m_group; }
    int count() const { return m_rows.count(); }
    // The cells of a row, in column order.
    QStringList at(int i) const { return m_rows.at(i).mid(0, Columns); }
    QString cell(int i, int col) const { return col < Columns ? m_rows.cell(i, col) : QString(); }

    // Goes to the end (below the blank row of an empty group too).
    void append(const Organism& o);
    // Takes the row off; an only row leaves one blank row.
    void remove(int i);
    void setCell(int i, int col, const QString& text);
    void mark(int i) { m_rows.mark(i); }
    int marked() const { return m_rows.marked(); }
    int moveUp(int i) { return m_rows.moveUp(i); }
    int moveDown(int i) { return m_rows.moveDown(i); }
    void sortBy(int col);
    // The rows back as read (the changes given up).
    void revert() { load(m_group, m_read); }
    // After a save refused because another workstation changed the group
    // meanwhile: the rows as stored now (`stored`, as ReadOrganisms reads
    // them) become the rows read, and the user's changes go back on top: a
    // cell the user changed keeps its typing, every other cell takes the
    // stored value; organisms added here stay added (one stored meanwhile under
    // the same name is then written over knowingly); rows stored meanwhile
    // join the grid; a row taken off stays off (the next Save deletes it as
    // stored now). A row the user changed that was deleted elsewhere stays, as
    // an organism added, so the typing is not lost and a second Save puts it
    // back; an untouched row deleted elsewhere leaves. Rows put in another
    // order keep it; otherwise the stored order shows, the rows added below.
    void retake(const QList<StoredOrganism>& stored);

    bool changed() const;
    // The writes a save makes (table Organisms), in the grid's order.
    QList<db::RowEdit> edits() const;
    // The rows read and taken off: the key and the values as read that a
    // delete finds them by.
    QList<std::pair<db::Values, db::Values>> deletes() const;

private:
    QString rowKey(int i) const { return m_rows.cell(i, Columns); }
    QStringList baseOrderNow() const;
    std::function<QString(const QString&)> stateOf(int i) const;

    QString m_group;
    QList<StoredOrganism> m_read;
    MicroGridRows m_rows{Columns + 1}; // the last cell: the row's key ("" for the blank row)
    EditRows m_stored;                 // the rows read, by key
    QStringList m_baseOrder;           // the keys of the rows read, in the order a save keeps
    int m_added = 0;
};

// Writes what the grid changed since it was read (OrganismGrid::edits and
// deletes) in one transaction. Raises db::ChangedElsewhere, storing nothing,
// when a row was changed or deleted at another workstation meanwhile, or an
// organism added here was stored there first.
void SaveOrganismEdits(const OrganismGrid& grid);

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

} // namespace qv
