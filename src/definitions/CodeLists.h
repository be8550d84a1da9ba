#pragma once
// The laboratory's short code lists (sample types, units, analysers, comment
// codes, hospitals...): rows of Lists, one per list type and code. Every list
// editor keeps its edits in a grid (CodeListGrid) until the user saves; the
// grid keeps the rows as it loaded them, and the save writes only what changed
// since, each row over the values loaded, in one transaction (SaveCodeList),
// so a failure or a row changed at another workstation stores nothing.
//
// A colour list carries its value's back and text colours in Lists.[Default]
// as "back|fore" (signed decimal colour numbers, black stored as 1); other
// lists never write that column, so a row keeps its own.
#include "db/GuardedWrite.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

struct ListColours {
    long back = 0;
    long fore = 0;
    bool operator==(const ListColours&) const = default;
};

// "back|fore"; nothing when the stored value has no bar or a part that is no
// whole number.
std::optional<ListColours> ParseListColours(const QString& stored);
QString ComposeListColours(const ListColours& c);

struct CodeListItem {
    QString Code;
    QString Text;
    std::optional<ListColours> Colours; // colour lists only; none: [Default] is left alone
    bool Marked = false;                // the yellow mark of the row clicked last
    QString Number{};                   // specimen sites: the antibiotics to report ([Default])
    // The row as read (LoadCodeList), for a save over what was loaded.
    struct Read {
        QVariant code, text, order, colours;
        QVariant inUse{}; // invalid when not read
    };
    std::optional<Read> stored{};
    bool added = false; // put in the grid by add(), not read
    bool isBlank() const { return Code.isEmpty() && Text.isEmpty(); }
};

// The rows of a list type in list order (code and text trimmed); with
// colours, each row's pair from [Default].
QList<CodeListItem> LoadCodeList(const QString& listType, bool withColours = false);

// Writes every row with a code: one row per type and code, ListOrder = the
// row's place in the grid (1 for the first, blank rows counted), InUse 1; a
// code that stands twice is written twice, so the lower row prevails. With
// writeColours the rows' colour pairs go into [Default]. One transaction:
// raises and stores nothing when a statement fails.
void SaveCodeList(const QString& listType, const QList<CodeListItem>& rows, bool writeColours = false);

class CodeListGrid;
// Writes what the grid changed since it loaded (CodeListGrid::edits), each row
// over its values as loaded, in one transaction. Raises db::ChangedElsewhere,
// storing nothing, when a row was changed or deleted at another workstation
// meanwhile, or a code added here was stored there first.
void SaveCodeList(const QString& listType, const CodeListGrid& grid, bool writeColours = false);

// Removes the row of the type and code at once.
void DeleteListItem(const QString& listType, const QString& code);
// Removes the row as the grid read it, at once: a row renamed (its text
// changed) or removed at another workstation since raises
// db::ChangedElsewhere and is left alone, as the user was asked about the text
// read. A row not read from the list goes by its code.
void DeleteListItem(const QString& listType, const CodeListItem& item);

// What other tables file under the texts of a list and keep under an
// entry's old text when that text is replaced: "Its organisms and antibiotic
// panels" (organism groups, "OR"), "Its samples, antibiotic panels and tab
// set-up" (specimen sites, "SI"), "Its samples" (hospitals, "HO"); empty for
// a list nothing is filed under.
QString FiledUnderText(const QString& listType);
// Why an entry's text may not be replaced at all (empty when it may): the
// hospital whose name is the site's own (HospName[0]), by which the entry
// screens find the site's GPs, clinicians and wards.
QString RenameRefusal(const QString& listType, const QString& oldText, const QString& newText);
// The question before a code added again replaces its entry's text at Save,
// saying what stays under the old text: "<code> is the code of <old>. [Its
// ... stay under <old>. ]<verb> <new>?" (verb "Replace it with" or
// "Rename it to").
QString ReplaceTextQuestion(const QString& listType, const QString& code, const QString& oldText,
                            const QString& newText, const QString& verb = QStringLiteral("Replace it with"));

// How the grid of one list editor behaves.
struct CodeListRules {
    bool blankStaysOnAdd = false; // the blank row of an empty list stays above new rows
    bool sortChanges = false;     // a heading sort counts as a change to save
    bool replaceSameCode = false; // adding a code already present takes the old row out first
};

// The grid of a list editor without its widget.
class CodeListGrid {
public:
    using Rules = CodeListRules;
    CodeListGrid() = default;
    explicit CodeListGrid(Rules rules) : m_rules(rules) {}

    // The rows read from the database; an empty list is one blank row.
    void load(const QList<CodeListItem>& rows);
    const QList<CodeListItem>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const CodeListItem& at(int i) const { return m_rows.at(i); }

    // Trims the code (upper-cased) and the text, writing them back; false
    // when either is empty. Otherwise the row goes to the end.
    bool add(QString& code, QString& text, std::optional<ListColours> colours = std::nullopt);
    // Marks the row (clearing the earlier mark); -1 clears it.
    void mark(int i);
    int marked() const;
    // Moves a row one place; its new index, or -1 at the top / bottom.
    int moveUp(int i);
    int moveDown(int i);
    // Takes a row out for editing; an only row leaves one blank row. The
    // stored row stays: taking out alone is no change to save.
    CodeListItem takeOut(int i);
    // The rows back as loaded (the changes given up).
    void revert();
    // After a save refused because another workstation changed the list
    // meanwhile: the rows as stored now (`stored`, as LoadCodeList reads them)
    // become the rows loaded, and the user's changes go back on top: a text,
    // colours or number the user changed stays, every other cell takes the
    // stored value; rows added stay added (a code stored meanwhile is then
    // written over knowingly); rows stored meanwhile join the grid. A row the
    // user changed that was deleted elsewhere stays, as a row added, so the
    // typing is not lost and a second Save puts it back; an untouched row
    // deleted elsewhere leaves. Rows the user put in another order keep that
    // order; otherwise the stored order shows, the rows added below it.
    void retake(const QList<CodeListItem>& stored);
    // Sets a row's number (specimen sites); counts as a change.
    void setNumber(int i, const QString& number);
    // Takes a row off without counting it as a change (a delete stored at once).
    void drop(int i);
    // Sorts by a column (0 code, 1 text, 2 number): descending at the first sort after
    // loading, then ascending, alternately. Unless the rules say a sort is a
    // change, the sorted order is only a view: it is not saved.
    void sortBy(int col);

    // Whether the rows differ from those loaded in what a save writes: a text,
    // colours or number changed, a code added, or the loaded rows in another
    // order. Computed, never marked.
    bool changed() const;
    // The writes a save makes (table Lists): each loaded row changed, with
    // only its changed columns over their values as read (Text; ListOrder when
    // the rows were put in another order; [Default] with writeColours); each
    // code added, to be inserted while still absent (InUse 1). A code that
    // stands twice is written as its lower row; a stored code added again is
    // put back in use.
    QList<db::RowEdit> edits(const QString& listType, bool writeColours) const;

private:
    void dropLeadingBlank();
    // The codes of the loaded rows in their loaded order (a view sort takes
    // its order instead).
    QStringList m_baseOrder;
    QList<CodeListItem> m_loaded;

    Rules m_rules;
    QList<CodeListItem> m_rows;
    bool m_nextDescending = true;
};

} // namespace qv
