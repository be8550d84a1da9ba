/*
 * Holds the editable lists of GPs, clinicians and wards, works out what the user changed and
 * writes only that. A loader returns the cells to show and, beside them, the values as stored; the
 * grid keeps both, and an origin ties each shown row to its loaded one through moves, sorts and
 * edits. The grid's edits are computed from that difference and written in one transaction, after
 * which saved makes the written state the new baseline. When the stored rows are read again,
 * retake carries the user's typing over to them. The departments whose printing is suppressed are
 * stored separately.
 */
#include "definitions/SourceLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/RetakeRows.h"
#include "frame/core/basText.h"
#include <algorithm>

namespace qv {

namespace {

const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");

QString yesNo(bool on) { return on ? Yes : No; }
// The comparison is exact: any text other than "Yes" is stored as 0.
int isYes(const QString& cell) { return cell == Yes ? 1 : 0; }

// Keys are lower-cased here and again in storedAt, so a column is found however the engine spells
// its name.
StoredSource storedValues(const db::Row& r)
{
    StoredSource out;
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.name(i).toLower(), r[i].value());
    return out;
}

// A stored value by its column's name, as the engine spells it or not.
QVariant storedAt(const StoredSource& s, const QString& column, const QVariant& otherwise = {})
{
    return s.value(column.toLower(), otherwise);
}

// The three functions below are the store steps of the table descriptions: each turns a cell's
// text into the value to write.
QVariant asIs(const QString& cell) { return cell; }
QVariant properCased(const QString& cell) { return initial2upper(cell); }
QVariant yesAsOne(const QString& cell) { return isYes(cell); }

QString joinName(const QString& title, const QString& foreName, const QString& surName)
{
    // Both blanks are put in whatever the parts hold, so a title and surname without a forename
    // have two blanks between them.
    return title + QLatin1Char(' ') + foreName + QLatin1Char(' ') + surName;
}

} // namespace

// ---- the grid ----

void SourceListGrid::load(const QList<SourceRow>& given, const QList<StoredSource>& storedGiven)
{
    // Copies: the rows may be this grid's own.
    const QList<SourceRow> rows = given;
    // Copied before the members are cleared, or a caller passing this grid's own lists would lose
    // them.
    const QList<StoredSource> stored = storedGiven;
    m_rows.clear();
    m_origin.clear();
    m_loaded.clear();
    m_readded.clear();
    m_takenOut = -1;
    m_takenOutAsLoaded.reset();
    for (int i = 0; i < rows.size(); ++i) {
        SourceRow r = rows[i];
        // Every row gets exactly m_columns cells, which lets the other methods index cells without
        // checking the width.
        r.resize(m_columns);
        m_rows.append(r);
        // The origin is the row's index in m_loaded; -1 stands for a row that is not stored. A row
        // given without stored values gets an empty map.
        m_origin.append(int(m_loaded.size()));
        m_loaded.append({r, stored.value(i)});
    }
    // The grid is never without a row: an empty list shows one blank row, which has no origin.
    if (m_rows.isEmpty()) {
        m_rows.append(blankRow());
        m_origin.append(-1);
    }
    m_marked = -1;
    // The first sort after a load is therefore descending.
    m_nextDescending = true;
}

QString SourceListGrid::cell(int r, int c) const
{
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_columns)
        return {};
    return m_rows[r][c];
}

void SourceListGrid::setCell(int r, int c, const QString& text)
{
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_columns)
        return;
    m_rows[r][c] = text;
}

void SourceListGrid::toggle(int r, int c, const QString& from, const QString& to, const QString& otherwise)
{
    // With "Yes", "No", "Yes" a cell flips between the two words, and any other text becomes
    // "Yes". Outside the grid the read gives an empty text and the write does nothing.
    setCell(r, c, cell(r, c) == from ? to : otherwise);
}

void SourceListGrid::append(const SourceRow& row)
{
    SourceRow r = row;
    r.resize(m_columns);
    int origin = -1;
    // A row taken out for editing and added back under the same code gets its origin again, so
    // that edits updates the stored row instead of inserting a second one.
    if (m_takenOut >= 0
        && m_loaded[m_takenOut].cells[m_codeColumn].trimmed().compare(r[m_codeColumn].trimmed(), Qt::CaseInsensitive) == 0) {
        origin = m_takenOut;
        m_readded.append(origin);
        // Set when the stored row changed while this one was out. Cells the user left alone take
        // the newer stored text: a fax taken out as "1", stored elsewhere as "2" and added back as
        // "1" becomes "2". Without this the old text would look like typing.
        if (m_takenOutAsLoaded)
            for (int c = 0; c < m_columns; ++c)
                if (r[c] == m_takenOutAsLoaded->value(c))
                    r[c] = m_loaded[origin].cells[c];
    }
    // Forgotten after any append, matching or not: only the next row added can be the one taken
    // out.
    m_takenOut = -1;
    m_takenOutAsLoaded.reset();
    m_rows.append(r);
    m_origin.append(origin);
    // Drops the blank row of an empty list once another row follows it. Rows and origins shrink
    // together and the mark moves up with its row; a mark on the dropped row becomes -1.
    if (m_rows.size() > 1 && m_rows.first().first().isEmpty()) {
        m_rows.removeFirst();
        m_origin.removeFirst();
        if (m_marked >= 0)
            --m_marked;
    }
}

int SourceListGrid::find(const QString& code) const
{
    // As the database compares codes: outer blanks and case aside, so a code
    // stored with blanks around it is found and not listed a second time.
    const QString wanted = code.trimmed().toCaseFolded();
    // The first match wins. A blank code matches the first row without a code, so callers must
    // rule that out where it matters.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_codeColumn < m_rows[i].size() && m_rows[i][m_codeColumn].trimmed().toCaseFolded() == wanted)
            return i;
    return -1;
}

// Finds rows that hold something worth keeping but have no code to store it under. Word columns
// are left out because they can be filled without typing: "Yes" there alone is nothing to lose, a
// phone number in another column is.
QList<int> SourceListGrid::codelessRows(const QList<int>& wordColumns) const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const SourceRow& row = m_rows[i];
        if (m_codeColumn < row.size() && !row[m_codeColumn].trimmed().isEmpty())
            continue;
        for (int c = 0; c < row.size(); ++c)
            if (c != m_codeColumn && !wordColumns.contains(c) && !row[c].trimmed().isEmpty()) {
                out.append(i);
                break;
            }
    }
    return out;
}

bool SourceListGrid::unsavable(int i) const
{
    // A stored row without a code left as it was is no loss.
    const int o = m_origin.value(i, -1);
    if (o >= 0 && m_rows[i] == m_loaded[o].cells)
        return false;
    // A grid of this single row lets codelessRows decide, so both apply the same rule.
    SourceListGrid one(m_columns, m_codeColumn);
    one.m_rows = {m_rows[i]};
    return !one.codelessRows(m_wordColumns).isEmpty();
}

QList<int> SourceListGrid::unsavedRows() const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (unsavable(i))
            out.append(i);
    return out;
}

void SourceListGrid::mark(int i)
{
    // An index outside the grid clears the mark.
    m_marked = (i >= 0 && i < m_rows.size()) ? i : -1;
}

int SourceListGrid::moveUp(int i)
{
    // The first row cannot go up; -1 tells the caller that nothing moved.
    if (i <= 0 || i >= m_rows.size())
        return -1;
    m_rows.swapItemsAt(i, i - 1);
    // The origins must be swapped with the rows, or the edits of one row would be written to the
    // other's record.
    m_origin.swapItemsAt(i, i - 1);
    m_marked = i - 1;
    return i - 1;
}

int SourceListGrid::moveDown(int i)
{
    // The last row cannot go down; otherwise this mirrors moveUp, with the mark following the row.
    if (i < 0 || i >= m_rows.size() - 1)
        return -1;
    m_rows.swapItemsAt(i, i + 1);
    m_origin.swapItemsAt(i, i + 1);
    m_marked = i + 1;
    return i + 1;
}

// Hands the row to the caller for editing and remembers its origin for append. Taking out deletes
// nothing: edits looks only at rows in the grid, so a row not added back stays stored as it was. A
// second take-out replaces the first one's memory.
SourceRow SourceListGrid::takeOut(int i)
{
    if (i < 0 || i >= m_rows.size())
        return blankRow();
    SourceRow r = m_rows.takeAt(i);
    m_takenOut = m_origin.takeAt(i);
    m_takenOutAsLoaded.reset();
    // The row no longer stands at the end; append enters it again if it comes back.
    m_readded.removeAll(m_takenOut);
    if (m_rows.isEmpty()) {
        m_rows.append(blankRow());
        m_origin.append(-1);
    }
    m_marked = -1;
    return r;
}

void SourceListGrid::sortBy(int col)
{
    if (col < 0 || col >= m_columns)
        return;
    // The direction turns with each sort, whichever column is chosen.
    const bool descending = m_nextDescending;
    m_nextDescending = !m_nextDescending;
    QList<int> index(m_rows.size());
    for (int i = 0; i < index.size(); ++i)
        index[i] = i;
    // Sorting indexes lets rows and origins be rearranged alike. Cells compare as text, so "10"
    // comes before "9" when ascending, and equal cells keep their present order.
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        const int c = m_rows[a][col].compare(m_rows[b][col], Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
    QList<SourceRow> rows;
    QList<int> origin;
    for (int i : index) {
        rows.append(m_rows[i]);
        origin.append(m_origin[i]);
    }
    m_rows = rows;
    m_origin = origin;
    // A sort puts every stored row where the user sees it: none counts as
    // added back at the end any more.
    m_readded.clear();
    m_marked = -1;
}

bool SourceListGrid::reordered() const
{
    // The stored rows in the grid, other than those added back at the end,
    // in the order shown and in the order loaded.
    QList<int> shown, loaded;
    for (int o : m_origin)
        if (o >= 0 && !m_readded.contains(o))
            shown.append(o);
    loaded = shown;
    // Origins are numbered in load order, so sorting them restores it. Shown 0, 2, 1 differs from
    // 0, 1, 2 and counts as reordered; 0, 2 with row 1 taken out does not.
    std::sort(loaded.begin(), loaded.end());
    return shown != loaded;
}

bool SourceListGrid::changed() const
{
    if (reordered())
        return true;
    for (int i = 0; i < m_rows.size(); ++i) {
        const int o = m_origin[i];
        // A row added, or the blank row of an empty list clicked into.
        if (o >= 0 ? m_rows[i] != m_loaded[o].cells : m_rows[i] != blankRow())
            return true;
        // Content without a code counts as a change although edits cannot write it.
        if (unsavable(i))
            return true;
    }
    return false;
}

// Added rows go, and rows taken out return. Going through load also clears the mark, the taken-out
// row and the sort direction.
void SourceListGrid::revert()
{
    QList<Loaded> loaded = m_loaded;
    QList<SourceRow> rows;
    QList<StoredSource> stored;
    for (const Loaded& l : loaded) {
        rows.append(l.cells);
        stored.append(l.stored);
    }
    load(rows, stored);
}

// Gives one edit for each row that differs from what was loaded, to be written by SaveSourceEdits.
// Rows without a code are skipped but still use up a place, so positions can have gaps. The grid
// itself is not changed; saved does that once the edits are written.
QList<db::RowEdit> SourceListGrid::edits(const SourceTable& t, const QString& hospitalCode) const
{
    const bool moved = reordered();
    int highest = 0;
    // The highest stored position over all loaded rows, those taken out included, so that new rows
    // do not land on a position still in use.
    for (const Loaded& l : m_loaded)
        highest = std::max(highest, storedAt(l.stored, QStringLiteral("ListOrder")).toInt());
    int below = 0;
    QList<db::RowEdit> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const SourceRow& now = m_rows[i];
        const QString code = now[m_codeColumn].trimmed().toUpper();
        if (code.isEmpty())
            continue;
        const int place = i + 1;
        const int o = m_origin[i];
        if (o < 0) {
            // existed is cleared to mark a row that has no stored record yet; its changes carry a
            // null old value.
            db::RowEdit e{t.table, {{QStringLiteral("Code"), code}, {QStringLiteral("HospitalCode"), hospitalCode}}};
            e.existed = false;
            for (const SourceTable::Column& c : t.columns)
                e.set(c.column, QVariant(), c.store(now[c.cell]));
            // With no reordering the row goes below every stored one: with stored positions 1, 2
            // and 7, a row added fourth gets max(4, 7 + 1) = 8 and the next one 9. After a
            // reordering the places are numbered afresh, so it takes its own.
            e.set(QStringLiteral("ListOrder"), QVariant(), moved ? place : std::max(place, highest + ++below));
            out.append(e);
            continue;
        }
        const Loaded& was = m_loaded[o];
        // The key is the code as stored, blanks and case included, not the tidied one from the
        // cell, so that it names the loaded record.
        const QVariant storedCode = storedAt(was.stored, QStringLiteral("Code"), was.cells[m_codeColumn]);
        db::RowEdit e{t.table, {{QStringLiteral("Code"), storedCode}, {QStringLiteral("HospitalCode"), hospitalCode}}};
        // Cells are compared with cells, not with stored values, because loading changes how some
        // look. A ward rule stored as null is shown as "Yes"; left alone, it stays null and is not
        // written as 1.
        for (const SourceTable::Column& c : t.columns)
            if (now[c.cell] != was.cells[c.cell])
                e.set(c.column, storedAt(was.stored, c.column), c.store(now[c.cell]));
        const QVariant order = storedAt(was.stored, QStringLiteral("ListOrder"));
        if (moved) {
            // Only rows whose position really differs are written: with 1, 2, 3 and the last two
            // swapped, the first row gets no edit.
            if (order.isNull() || order.toInt() != place)
                e.set(QStringLiteral("ListOrder"), order, place);
        } else if (m_readded.contains(o)) {
            // Added back at the end as the user sees it, below every other row.
            e.set(QStringLiteral("ListOrder"), order, highest + ++below);
        }
        if (e.changed())
            out.append(e);
    }
    return out;
}

// Call this after the edits have been written, with the list this grid gave and no change to the
// grid in between: rows are matched to their edits by code.
void SourceListGrid::saved(const QList<db::RowEdit>& written)
{
    // Each written row's stored values are now what it wrote.
    QHash<QString, const db::RowEdit*> byCode;
    // The map points into the caller's list, which has to outlive this method's use of it.
    for (const db::RowEdit& e : written)
        for (const auto& [k, v] : e.key)
            if (k == QLatin1String("Code"))
                byCode.insert(v.toString().trimmed().toUpper(), &e);
    QList<SourceRow> rows;
    QList<StoredSource> stored;
    QList<int> unsaved; // grid rows that stay as they were loaded (or added)
    for (int i = 0; i < m_rows.size(); ++i) {
        const int o = m_origin[i];
        const QString code = m_rows[i][m_codeColumn].trimmed().toUpper();
        const db::RowEdit* e = code.isEmpty() ? nullptr : byCode.value(code, nullptr);
        if (!e && o < 0 && !code.isEmpty())
            continue; // cannot happen: an added row with a code is always written
        // A row without a code holding more than words stays to be given
        // one; the blank row with toggled words is saved as it stands: nothing.
        if (code.isEmpty() && unsavable(i)) {
            unsaved.append(i);
            continue;
        }
        // Starts from the loaded values so that columns the edit did not touch keep theirs; the
        // key and the written changes are then laid over them.
        StoredSource s = o >= 0 ? m_loaded[o].stored : StoredSource{};
        if (e) {
            for (const auto& [k, v] : e->key)
                s.insert(k.toLower(), v);
            for (const db::ColumnChange& c : e->changes)
                s.insert(c.column.toLower(), c.now);
        }
        rows.append(m_rows[i]);
        stored.append(s);
    }
    const int marked = m_marked;
    QList<SourceRow> all = m_rows;
    // Rows taken out and not added back stay stored as loaded.
    QList<int> takenOrigins;
    // These go behind the shown rows, so the indexes of the rows in the grid run from 0 without a
    // gap.
    for (int o = 0; o < m_loaded.size(); ++o)
        if (!m_origin.contains(o)) {
            takenOrigins.append(o);
            rows.append(m_loaded[o].cells);
            stored.append(m_loaded[o].stored);
        }
    // load resets these members, so they are held here and put back afterwards.
    const int takenOut = m_takenOut;
    const std::optional<SourceRow> takenOutAsLoaded = m_takenOutAsLoaded;
    const bool nextDescending = m_nextDescending;
    load(rows, stored);
    // The grid shows the rows as before: loaded rows in place, unsaved ones kept.
    const int shown = int(rows.size() - takenOrigins.size());
    QList<SourceRow> gridRows;
    QList<int> origin;
    int next = 0;
    for (int i = 0; i < all.size(); ++i) {
        if (unsaved.contains(i)) {
            gridRows.append(all[i]);
            origin.append(-1);
        } else {
            // load has taken the saved rows in grid order, so the next one belongs to this place;
            // rows still unsaved are slotted in between with no origin.
            gridRows.append(m_rows[next]);
            origin.append(next);
            ++next;
        }
    }
    Q_ASSERT(next == shown);
    if (gridRows.isEmpty()) {
        gridRows.append(blankRow());
        origin.append(-1);
    }
    m_rows = gridRows;
    m_origin = origin;
    if (takenOut >= 0) {
        // The taken-out row has a new index behind the shown ones: with three saved rows in the
        // grid and one row out, it is 3.
        m_takenOut = shown + int(takenOrigins.indexOf(takenOut));
        m_takenOutAsLoaded = takenOutAsLoaded;
    }
    m_marked = marked;
    m_nextDescending = nextDescending;
}

// Replaces the baseline with freshly read rows and keeps the user's work. The old baseline, the
// new rows and the grid are handed to RetakeRows, and the rows it returns become the grid. Mark
// and taken-out row are carried over by code, because their indexes mean nothing in the new lists.
void SourceListGrid::retake(const QList<SourceRow>& givenRows, const QList<StoredSource>& givenStored)
{
    // Copies: the rows may be this grid's own.
    const QList<SourceRow> storedRows = givenRows;
    const QList<StoredSource> stored = givenStored;
    // Old and new rows are matched by this tidied code; the cell serves where no stored value was
    // given.
    const auto codeOf = [this](const SourceRow& cells, const StoredSource& s) {
        return storedAt(s, QStringLiteral("Code"), cells.value(m_codeColumn)).toString().trimmed().toUpper();
    };
    RetakeInput in;
    for (const Loaded& l : m_loaded)
        in.loadedIds.append(codeOf(l.cells, l.stored));
    for (int i = 0; i < storedRows.size(); ++i) {
        SourceRow r = storedRows[i];
        r.resize(m_columns);
        in.storedCells.append(r);
        in.storedIds.append(codeOf(r, stored.value(i)));
    }
    for (int i = 0; i < m_rows.size(); ++i)
        in.grid.append({m_rows[i], m_origin[i], m_origin[i] >= 0 && m_readded.contains(m_origin[i])});
    in.idOf = [this](const QStringList& cells) { return cells.value(m_codeColumn).trimmed().toUpper(); };
    // May be asked only about a row with an origin, since that origin indexes m_loaded directly.
    in.typed = [this](int row, int column) {
        return m_rows[row].value(column) != m_loaded[m_origin[row]].cells.value(column);
    };
    // A row without a code holding only words (toggles, "Click To View") is
    // the blank row of an empty list.
    in.isBlank = [this](const QStringList& cells) {
        SourceListGrid one(m_columns, m_codeColumn);
        one.m_rows = {cells};
        return cells.value(m_codeColumn).trimmed().isEmpty() && one.codelessRows(m_wordColumns).isEmpty();
    };
    in.reordered = reordered();
    // Has to run before load below: the functions given to it read this grid's present rows and
    // baseline.
    const QList<RetakenRow> rows = RetakeRows(in);

    const QString markedCode = m_marked >= 0 ? cell(m_marked, m_codeColumn).trimmed().toUpper() : QString();
    const QString takenOutCode = m_takenOut >= 0 ? in.loadedIds.value(m_takenOut) : QString();
    // An earlier baseline is kept through repeated retakes, because the user is still editing the
    // cells as they stood when the row was taken out.
    const std::optional<SourceRow> takenOutAsLoaded =
        m_takenOutAsLoaded ? m_takenOutAsLoaded
                           : (m_takenOut >= 0 ? std::optional<SourceRow>(m_loaded[m_takenOut].cells) : std::nullopt);
    const bool nextDescending = m_nextDescending;
    // Sets the new baseline; the rows it puts in the grid are replaced at once by the merged ones.
    load(storedRows, stored);
    m_rows.clear();
    m_origin.clear();
    for (const RetakenRow& r : rows) {
        SourceRow cells = r.cells;
        cells.resize(m_columns);
        m_rows.append(cells);
        // load keeps the order given, so an index into the stored rows is also one into m_loaded.
        m_origin.append(r.stored);
        if (r.stored >= 0 && r.placedAtEnd)
            m_readded.append(r.stored);
    }
    if (m_rows.isEmpty()) {
        m_rows.append(blankRow());
        m_origin.append(-1);
    }
    // The row taken out for editing, still stored and not back in the grid,
    // is that stored row again when it is added back.
    if (!takenOutCode.isEmpty())
        for (int o = 0; o < in.storedIds.size(); ++o)
            if (in.storedIds[o] == takenOutCode && !m_origin.contains(o)) {
                m_takenOut = o;
                // Needed only when the stored row differs from what the user took out; otherwise
                // append has no cell to bring up to date.
                if (takenOutAsLoaded != m_loaded[o].cells)
                    m_takenOutAsLoaded = takenOutAsLoaded;
            }
    // A blank code is not looked up, since find would settle on any row without a code.
    m_marked = markedCode.isEmpty() ? -1 : find(markedCode);
    m_nextDescending = nextDescending;
}

// ---- the tables ----

const SourceTable& GPTable()
{
    // Pairs each cell with its column and the function that makes the stored value. Code,
    // HospitalCode and ListOrder are absent because edits sets them itself, and the Printing cell
    // because it only holds a caption.
    static const SourceTable t{QStringLiteral("GPs"),
                               {{gp::InUse, QStringLiteral("InUse"), yesAsOne},
                                {gp::Name, QStringLiteral("Text"), asIs},
                                {gp::Addr0, QStringLiteral("Addr0"), properCased},
                                {gp::Addr1, QStringLiteral("Addr1"), properCased},
                                {gp::Title, QStringLiteral("Title"), properCased},
                                {gp::ForeName, QStringLiteral("ForeName"), properCased},
                                {gp::SurName, QStringLiteral("SurName"), properCased},
                                {gp::Phone, QStringLiteral("Phone"), asIs},
                                {gp::Fax, QStringLiteral("Fax"), asIs},
                                {gp::Practice, QStringLiteral("Practice"), asIs},
                                {gp::Compiled, QStringLiteral("Compiled"),
                                 [](const QString& cell) -> QVariant { return cell == QLatin1String("Compiled") ? 1 : 0; }},
                                {gp::HealthLink, QStringLiteral("HealthLink"), yesAsOne},
                                {gp::MCNumber, QStringLiteral("MCNumber"), asIs}}};
    return t;
}

const SourceTable& ClinicianTable()
{
    // Unlike a GP's, a clinician's full name passes through properCased when stored.
    static const SourceTable t{QStringLiteral("Clinicians"),
                               {{clin::InUse, QStringLiteral("InUse"), yesAsOne},
                                {clin::Title, QStringLiteral("Title"), properCased},
                                {clin::ForeName, QStringLiteral("ForeName"), properCased},
                                {clin::SurName, QStringLiteral("SurName"), properCased},
                                {clin::Name, QStringLiteral("Text"), properCased},
                                {clin::Ward, QStringLiteral("Ward"), asIs}}};
    return t;
}

const SourceTable& WardTable()
{
    // Both rule columns are stored as 1 or 0 from their "Yes" or "No" cell.
    static const SourceTable t{QStringLiteral("Wards"),
                               {{ward::InUse, QStringLiteral("InUse"), yesAsOne},
                                {ward::Name, QStringLiteral("Text"), asIs},
                                {ward::Fax, QStringLiteral("Fax"), asIs},
                                {ward::PrinterAddress, QStringLiteral("PrinterAddress"), asIs},
                                {ward::WardRule, QStringLiteral("WardRuleForUWam"), yesAsOne},
                                {ward::PregnancyRule, QStringLiteral("Uwamruleforpregnenecy"), yesAsOne}}};
    return t;
}

void SaveSourceEdits(const QList<db::RowEdit>& edits, const SaveProgress& progress)
{
    if (edits.isEmpty())
        return;
    // One transaction for the whole list: the commit comes after the last edit, so an exception
    // from any write leaves before it and no half-saved order remains.
    db::Transaction t;
    int place = 0;
    for (const db::RowEdit& e : edits) {
        // Progress is optional and counts from 1, reported before the row is written.
        if (progress)
            progress(++place);
        db::writeEdit(db::Cnxn(0), e);
    }
    t.commit();
}

// ---- GPs ----

QString ComposeGPName(const QString& title, const QString& foreName, const QString& surName)
{
    return joinName(title, foreName, surName);
}

// When a list is passed in stored, it gets one entry per returned row in the same order, which is
// how SourceListGrid::load pairs them. ListOrder is read for that list alone and has no cell. Rows
// without a position sort first, as 0, and equal positions go by code.
QList<SourceRow> LoadGPs(const QString& hospitalCode, QList<StoredSource>* stored)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, InUse, Text, Addr0, Addr1, Title, ForeName, SurName, Phone, Fax, "
                                     "Practice, Compiled, HealthLink, MCNumber, ListOrder FROM GPs WHERE HospitalCode = ? "
                                     "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(gp::Columns);
        row[gp::Code] = r["Code"].toString().trimmed();
        // Trimmed for showing only; the stored values keep the raw code, which edits needs for its
        // key.
        row[gp::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[gp::Name] = r["Text"].toString();
        row[gp::Addr0] = r["Addr0"].toString();
        row[gp::Addr1] = r["Addr1"].toString();
        row[gp::Title] = r["Title"].toString();
        row[gp::ForeName] = r["ForeName"].toString();
        row[gp::SurName] = r["SurName"].toString();
        row[gp::Phone] = r["Phone"].toString();
        row[gp::Fax] = r["Fax"].toString();
        row[gp::Practice] = r["Practice"].toString();
        // The same word is turned back into 1 by GPTable; "Full" becomes 0.
        row[gp::Compiled] = r["Compiled"].toBool() ? QStringLiteral("Compiled") : QStringLiteral("Full");
        row[gp::HealthLink] = yesNo(r["HealthLink"].toInt() == 1);
        row[gp::MCNumber] = r["MCNumber"].toString();
        row[gp::Printing] = QStringLiteral("Click To View");
        out.append(row);
        if (stored)
            stored->append(storedValues(r));
    }
    return out;
}

bool GPCodeExists(const QString& code, const QString& hospitalCode)
{
    // The same code at another hospital does not count.
    return db::exists(0, "SELECT 1 FROM GPs WHERE Code = ? AND HospitalCode = ?", {code, hospitalCode});
}

// ---- clinicians ----

QString ComposeClinicianName(const QString& title, const QString& foreName, const QString& surName)
{
    // Blanks around each part are dropped first, which ComposeGPName does not do.
    return joinName(title.trimmed(), foreName.trimmed(), surName.trimmed());
}

// Same contract as LoadGPs: stored values go side by side with the rows, positions first and code
// second.
QList<SourceRow> LoadClinicians(const QString& hospitalCode, QList<StoredSource>* stored)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT InUse, Code, Title, ForeName, SurName, Text, Ward, ListOrder FROM Clinicians "
                                     "WHERE HospitalCode = ? ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(clin::Columns);
        row[clin::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[clin::Code] = r["Code"].toString().trimmed();
        row[clin::Title] = r["Title"].toString();
        row[clin::ForeName] = r["ForeName"].toString();
        row[clin::SurName] = r["SurName"].toString();
        row[clin::Name] = r["Text"].toString();
        row[clin::Ward] = r["Ward"].toString();
        out.append(row);
        if (stored)
            stored->append(storedValues(r));
    }
    return out;
}

// ---- wards ----

QList<SourceRow> LoadWards(const QString& hospitalCode, QList<StoredSource>* stored)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT InUse, Code, Text, Fax, PrinterAddress, WardRuleForUWam, "
                                     "Uwamruleforpregnenecy, ListOrder FROM Wards WHERE HospitalCode = ? "
                                     "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(ward::Columns);
        row[ward::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[ward::Code] = r["Code"].toString().trimmed();
        // Trimming here does not cause a write by itself, because edits compares the grid's cells
        // with these trimmed ones.
        row[ward::Name] = r["Text"].toString().trimmed();
        row[ward::Fax] = r["Fax"].toString().trimmed();
        row[ward::PrinterAddress] = r["PrinterAddress"].toString().trimmed();
        row[ward::Printing] = QStringLiteral("Click To View");
        // A null ward rule counts as on, whereas a null pregnancy rule on the next line reads as
        // off.
        row[ward::WardRule] = yesNo(r["WardRuleForUWam"].isNull() || r["WardRuleForUWam"].toBool());
        row[ward::PregnancyRule] = yesNo(r["Uwamruleforpregnenecy"].toBool());
        out.append(row);
        if (stored)
            stored->append(storedValues(r));
    }
    return out;
}

QStringList WardNames(const QString& hospitalCode)
{
    QStringList out;
    // Same order as LoadWards, and wards not in use are included.
    for (const db::Row& r : db::rows(0, "SELECT Text FROM Wards WHERE HospitalCode = ? "
                                        "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode}))
        out.append(r["Text"].toString().trimmed());
    return out;
}

// ---- print suppression ----

const QStringList& PrintingDepartments()
{
    // SaveSuppressedDepartments walks this list, so rows stored for a department outside it are
    // left untouched.
    static const QStringList words{QStringLiteral("Haematology"),   QStringLiteral("Biochemistry"),
                                   QStringLiteral("Coagulation"),   QStringLiteral("Endocrinology"),
                                   QStringLiteral("Immunology"),    QStringLiteral("Externals"),
                                   QStringLiteral("Microbiology"),  QStringLiteral("Semen Analysis")};
    return words;
}

QStringList SuppressedDepartments(const QString& code, const QString& type)
{
    QStringList out;
    // A row's presence is what suppresses a department; saving deletes the row when the tick is
    // removed.
    for (const db::Row& r :
         db::rows(0, "SELECT Department FROM DisablePrinting WHERE GPCode = ? AND Type = ?", {code, type}))
        out.append(r["Department"].toString().trimmed());
    return out;
}

// Brings the stored rows in line with the ticks, touching only departments the user changed.
// Loaded with Haematology and saved with Haematology and Immunology ticked, the first only has its
// name refreshed, the second is stored and the other six are left alone. Without asLoaded every
// department is written or deleted.
void SaveSuppressedDepartments(const QString& code, const QString& name, const QString& type,
                               const QStringList& ticked, const std::optional<QStringList>& asLoaded)
{
    db::Transaction t;
    for (const QString& dept : PrintingDepartments()) {
        const bool on = ticked.contains(dept, Qt::CaseInsensitive);
        // A department the user left as it was read keeps what another
        // workstation made of it meanwhile; only its name follows the row.
        if (asLoaded && asLoaded->contains(dept, Qt::CaseInsensitive) == on) {
            // An update, not an upsert: if another workstation has removed the row meanwhile, it
            // is not brought back.
            if (on)
                db::exec(0, "UPDATE DisablePrinting SET GPName = ? WHERE Department = ? AND GPCode = ? AND Type = ?",
                         {name, dept, code, type});
            continue;
        }
        if (on)
            db::upsert(db::Cnxn(0), "DisablePrinting", {"Department", "GPCode", "Type"},
                       {{"Department", dept}, {"GPCode", code}, {"GPName", name}, {"Type", type}, {"Disable", 1}});
        else
            db::exec(0, "DELETE FROM DisablePrinting WHERE Department = ? AND GPCode = ? AND Type = ?",
                     {dept, code, type});
    }
    t.commit();
}

bool SourceOptionTrue(const QString& contents)
{
    // "true" in any case and any number other than 0 count as on, so "1" and "-1" do and "0" does
    // not.
    const QString t = contents.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // IsNumeric is asked first so that CDbl is given only text it has accepted.
    return IsNumeric(t) && CDbl(t) != 0;
}

} // namespace qv
