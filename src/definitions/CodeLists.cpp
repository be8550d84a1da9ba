#include "definitions/CodeLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include <QSet>
#include <algorithm>

namespace qv {

std::optional<ListColours> ParseListColours(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return std::nullopt;
    // A pair that is not two numbers has no colours of its own, as the entry
    // screens read it (button face on black): read as black on black, the
    // editor would hide the item and a colour chosen for it would store the
    // other half as black.
    const StoredColour back = StoredColour::fromText(parts[0].trimmed());
    const StoredColour fore = StoredColour::fromText(parts[1].trimmed());
    if (!back.isNumber() || !fore.isNumber())
        return std::nullopt;
    return ListColours{long(back.value()), long(fore.value())};
}

QString ComposeListColours(const ListColours& c)
{
    return StoredColour::fromValue(qint32(c.back)).text() + QLatin1Char('|')
           + StoredColour::fromValue(qint32(c.fore)).text();
}

QList<CodeListItem> LoadCodeList(const QString& listType, bool withColours)
{
    QList<CodeListItem> out;
    const auto rows = db::rows(0,
                               "SELECT Code, Text, ListOrder, \"Default\", InUse FROM Lists WHERE ListType = ? "
                               "ORDER BY COALESCE(ListOrder, 0), Code",
                               {listType});
    for (const db::Row& r : rows) {
        CodeListItem item{r["Code"].trimmed(), r["Text"].trimmed(), std::nullopt};
        if (withColours)
            item.Colours = ParseListColours(r["Default"].toString());
        item.stored = CodeListItem::Read{r["Code"].value(), r["Text"].value(), r["ListOrder"].value(),
                                         r["Default"].value(), r["InUse"].value()};
        out.append(item);
    }
    return out;
}

void SaveCodeList(const QString& listType, const QList<CodeListItem>& rows, bool writeColours)
{
    db::Transaction t;
    int order = 0;
    for (const CodeListItem& item : rows) {
        ++order;
        if (item.Code.trimmed().isEmpty())
            continue;
        db::Values values{{"ListType", listType}, {"Code", item.Code}, {"Text", item.Text},
                          {"ListOrder", order}, {"InUse", 1}};
        QStringList update{"Text", "ListOrder", "InUse"};
        if (writeColours && item.Colours) {
            values.append({"Default", ComposeListColours(*item.Colours)});
            update.append("Default");
        }
        db::upsert(db::Cnxn(0), "Lists", {"ListType", "Code"}, values, update);
    }
    t.commit();
}

void SaveCodeList(const QString& listType, const CodeListGrid& grid, bool writeColours)
{
    const QList<db::RowEdit> edits = grid.edits(listType, writeColours);
    db::saveEdits(db::Cnxn(0), edits);
}

QString FiledUnderText(const QString& listType)
{
    if (listType == QLatin1String("OR"))
        return QStringLiteral("Its organisms and antibiotic panels");
    if (listType == QLatin1String("SI"))
        return QStringLiteral("Its samples, antibiotic panels and tab set-up");
    if (listType == QLatin1String("HO"))
        return QStringLiteral("Its samples");
    return {};
}

QString RenameRefusal(const QString& listType, const QString& oldText, const QString& newText)
{
    if (listType != QLatin1String("HO"))
        return {};
    // The entry screens find the site's hospital code by the name its
    // configuration gives (as the database compares names: case aside).
    const QString site = HospName[0].trimmed();
    if (site.isEmpty() || oldText.trimmed().compare(site, Qt::CaseInsensitive) != 0
        || newText.trimmed().compare(site, Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("%1 is this site's own hospital and cannot be renamed: its GPs, clinicians and wards are "
                          "found by that name in the site's configuration.")
        .arg(oldText.trimmed());
}

QString ReplaceTextQuestion(const QString& listType, const QString& code, const QString& oldText,
                            const QString& newText, const QString& verb)
{
    const QString filed = FiledUnderText(listType);
    return QStringLiteral("%1 is the code of %2. ").arg(code, oldText)
           + (filed.isEmpty() ? QString() : QStringLiteral("%1 stay under %2. ").arg(filed, oldText))
           + QStringLiteral("%1 %2?").arg(verb, newText);
}

void DeleteListItem(const QString& listType, const QString& code)
{
    db::exec(0, "DELETE FROM Lists WHERE ListType = ? AND Code = ?", {listType, code});
}

void DeleteListItem(const QString& listType, const CodeListItem& item)
{
    if (!item.stored) {
        DeleteListItem(listType, item.Code);
        return;
    }
    db::deleteLoaded(db::Cnxn(0), QStringLiteral("Lists"),
                     {{QStringLiteral("ListType"), listType}, {QStringLiteral("Code"), item.stored->code}},
                     {{QStringLiteral("Text"), item.stored->text}});
}

// ---- the grid ----

void CodeListGrid::load(const QList<CodeListItem>& rows)
{
    m_rows = rows;
    for (auto& r : m_rows)
        r.Marked = false;
    if (m_rows.isEmpty())
        m_rows.append(CodeListItem{});
    m_loaded.clear();
    m_baseOrder.clear();
    for (const CodeListItem& r : m_rows)
        if (!r.Code.isEmpty()) {
            m_loaded.append(r);
            m_baseOrder.append(r.Code.toUpper());
        }
    m_nextDescending = true;
}

namespace {

// The row a code stands as last in the grid (its lower row prevails).
struct Placed {
    const CodeListItem* item;
    int place; // 1 for the first row, blank rows counted
};

QString upperCode(const QString& code) { return code.trimmed().toUpper(); }

} // namespace

bool CodeListGrid::changed() const { return !edits(QString(), true).isEmpty(); }

QList<db::RowEdit> CodeListGrid::edits(const QString& listType, bool writeColours) const
{
    QHash<QString, Placed> last;
    QStringList order; // codes in the grid's order, each once, at its last row
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString code = upperCode(m_rows[i].Code);
        if (code.isEmpty())
            continue;
        last.insert(code, {&m_rows[i], i + 1});
        order.removeAll(code);
        order.append(code);
    }
    QHash<QString, const CodeListItem*> loaded;
    for (const CodeListItem& r : m_loaded)
        loaded.insert(upperCode(r.Code), &r);

    // The loaded rows still listed, in the grid's order and in the order
    // they were loaded: another order is saved as the rows' places.
    QStringList nowOrder, baseOrder;
    for (const QString& c : order)
        if (loaded.contains(c))
            nowOrder.append(c);
    for (const QString& c : m_baseOrder)
        if (last.contains(c) && loaded.contains(c) && !baseOrder.contains(c))
            baseOrder.append(c);
    const bool reordered = nowOrder != baseOrder;

    int highest = 0;
    for (const CodeListItem& r : m_loaded)
        if (r.stored)
            highest = std::max(highest, r.stored->order.toInt());
    int added = 0;

    QList<db::RowEdit> out;
    for (const QString& code : order) {
        const Placed p = last.value(code);
        const CodeListItem& now = *p.item;
        const CodeListItem* was = loaded.value(code, nullptr);
        if (!was) {
            ++added;
            db::RowEdit e{QStringLiteral("Lists"), {{QStringLiteral("ListType"), listType}, {QStringLiteral("Code"), code}}};
            e.existed = false;
            e.set(QStringLiteral("Text"), QVariant(), now.Text);
            e.set(QStringLiteral("ListOrder"), QVariant(), reordered ? p.place : std::max(p.place, highest + added));
            e.set(QStringLiteral("InUse"), QVariant(), 1);
            if (writeColours && now.Colours)
                e.set(QStringLiteral("Default"), QVariant(), ComposeListColours(*now.Colours));
            out.append(e);
            continue;
        }
        const CodeListItem::Read stored = was->stored.value_or(CodeListItem::Read{was->Code, was->Text, QVariant(), QVariant()});
        db::RowEdit e{QStringLiteral("Lists"), {{QStringLiteral("ListType"), listType}, {QStringLiteral("Code"), stored.code}}};
        if (now.Text.trimmed() != was->Text.trimmed())
            e.set(QStringLiteral("Text"), stored.text, now.Text.trimmed());
        // Added again, a code takes the place of the row added.
        if ((reordered || now.added) && (stored.order.isNull() || stored.order.toInt() != p.place))
            e.set(QStringLiteral("ListOrder"), stored.order, p.place);
        if (writeColours && now.Colours && now.Colours != was->Colours)
            e.set(QStringLiteral("Default"), stored.colours, ComposeListColours(*now.Colours));
        if (now.Number != was->Number)
            e.set(QStringLiteral("Default"), stored.colours, now.Number);
        // Added again over its stored row: the user wants it listed.
        if (now.added && stored.inUse.isValid() && stored.inUse.toInt() != 1)
            e.set(QStringLiteral("InUse"), stored.inUse, 1);
        if (e.changed())
            out.append(e);
    }
    return out;
}

void CodeListGrid::dropLeadingBlank()
{
    if (m_rows.size() > 1 && m_rows.first().isBlank())
        m_rows.removeFirst();
}

bool CodeListGrid::add(QString& code, QString& text, std::optional<ListColours> colours)
{
    code = code.trimmed().toUpper();
    text = text.trimmed();
    if (code.isEmpty() || text.isEmpty())
        return false;
    if (m_rules.replaceSameCode) {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i)
            if (m_rows[i].Code.compare(code, Qt::CaseInsensitive) == 0)
                takeOut(i);
    }
    CodeListItem item{code, text, colours};
    item.added = true;
    m_rows.append(item);
    if (!m_rules.blankStaysOnAdd)
        dropLeadingBlank();
    return true;
}

void CodeListGrid::mark(int i)
{
    for (auto& r : m_rows)
        r.Marked = false;
    if (i >= 0 && i < m_rows.size())
        m_rows[i].Marked = true;
}

int CodeListGrid::marked() const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Marked)
            return i;
    return -1;
}

int CodeListGrid::moveUp(int i)
{
    if (i <= 0 || i >= m_rows.size())
        return -1;
    m_rows.swapItemsAt(i, i - 1);
    return i - 1;
}

int CodeListGrid::moveDown(int i)
{
    if (i < 0 || i >= m_rows.size() - 1)
        return -1;
    m_rows.swapItemsAt(i, i + 1);
    return i + 1;
}

CodeListItem CodeListGrid::takeOut(int i)
{
    if (i < 0 || i >= m_rows.size())
        return {};
    CodeListItem item = m_rows.takeAt(i);
    if (m_rows.isEmpty())
        m_rows.append(CodeListItem{});
    return item;
}

void CodeListGrid::revert()
{
    m_rows = m_loaded;
    if (m_rows.isEmpty())
        m_rows.append(CodeListItem{});
    m_baseOrder.clear();
    for (const CodeListItem& r : m_rows)
        if (!r.Code.isEmpty())
            m_baseOrder.append(r.Code.toUpper());
}

void CodeListGrid::retake(const QList<CodeListItem>& stored)
{
    QHash<QString, const CodeListItem*> was;
    for (const CodeListItem& r : m_loaded)
        was.insert(upperCode(r.Code), &r);
    QHash<QString, const CodeListItem*> now;
    for (const CodeListItem& r : stored)
        if (!upperCode(r.Code).isEmpty())
            now.insert(upperCode(r.Code), &r);

    // Whether the user put the loaded rows in another order, as edits() sees
    // it: each code at its last row.
    QStringList gridOrder, baseOrder;
    for (const CodeListItem& r : m_rows) {
        const QString code = upperCode(r.Code);
        if (was.contains(code)) {
            gridOrder.removeAll(code);
            gridOrder.append(code);
        }
    }
    for (const QString& c : m_baseOrder)
        if (gridOrder.contains(c) && !baseOrder.contains(c))
            baseOrder.append(c);
    const bool reordered = gridOrder != baseOrder;

    // Each grid row over the row stored now: the cells the user changed stay.
    QList<CodeListItem> merged;
    QSet<QString> kept; // codes stored now, shown in their stored place unless reordered
    QSet<QString> orphans; // changed here, deleted elsewhere: shown where they stood
    for (const CodeListItem& r : m_rows) {
        const QString code = upperCode(r.Code);
        if (code.isEmpty()) {
            merged.append(r);
            continue;
        }
        const CodeListItem* before = was.value(code, nullptr);
        const CodeListItem* after = now.value(code, nullptr);
        const bool textTyped = !before || r.Text.trimmed() != before->Text.trimmed();
        const bool coloursTyped = !before || r.Colours != before->Colours;
        const bool numberTyped = !before || r.Number != before->Number;
        CodeListItem item = r;
        if (after) {
            item = *after;
            item.Marked = r.Marked;
            item.added = r.added;
            if (textTyped)
                item.Text = r.Text;
            if (coloursTyped)
                item.Colours = r.Colours;
            if (numberTyped)
                item.Number = r.Number;
            kept.insert(code);
        } else if (r.added || !before || textTyped || coloursTyped || numberTyped) {
            // Typed here, or changed here and deleted elsewhere: it stays, to be
            // stored again by the next Save.
            if (!r.added && before)
                orphans.insert(code);
            item.added = true;
            item.stored.reset();
        } else {
            continue; // untouched here and deleted elsewhere
        }
        merged.append(item);
    }
    // A row the user took out and left out stays out, as before the save.
    QSet<QString> listed;
    for (const CodeListItem& r : m_rows)
        listed.insert(upperCode(r.Code));
    for (const CodeListItem& r : m_loaded)
        listed.insert(upperCode(r.Code));
    QList<CodeListItem> fresh; // stored meanwhile
    for (const CodeListItem& r : stored)
        if (!listed.contains(upperCode(r.Code)))
            fresh.append(r);

    QList<CodeListItem> rows;
    if (reordered) {
        rows = merged + fresh;
    } else {
        // The stored order, then the rows typed here in their order.
        QHash<QString, CodeListItem> inPlace;
        QList<CodeListItem> typed;
        QList<std::pair<QString, CodeListItem>> afterRow; // an orphan and the code above it
        QString above;
        bool leadingBlank = false;
        for (const CodeListItem& r : merged) {
            const QString code = upperCode(r.Code);
            if (code.isEmpty())
                leadingBlank = leadingBlank || (typed.isEmpty() && inPlace.isEmpty());
            else if (orphans.contains(code) && !r.Code.isEmpty() && r.added && !now.contains(code))
                afterRow.append({above, r});
            else if (kept.contains(code))
                inPlace.insert(code, r); // a code listed twice: its lower row prevails, as a save takes it
            else
                typed.append(r);
            if (!code.isEmpty())
                above = code;
        }
        for (const CodeListItem& r : stored) {
            const QString code = upperCode(r.Code);
            if (inPlace.contains(code))
                rows.append(inPlace.take(code));
            else if (!listed.contains(code))
                rows.append(r);
        }
        for (const auto& [code, r] : afterRow) {
            // Below the row it stood under (the top when it stood first).
            qsizetype at = code.isEmpty() ? 0 : rows.size();
            for (qsizetype k = 0; k < rows.size(); ++k)
                if (!code.isEmpty() && upperCode(rows[k].Code) == code)
                    at = k + 1;
            rows.insert(at, r);
        }
        // An empty list's blank row stays above the rows added where the rules keep it.
        if (rows.isEmpty() && leadingBlank && m_rules.blankStaysOnAdd)
            rows.append(CodeListItem{});
        rows += typed;
    }
    if (rows.isEmpty())
        rows.append(CodeListItem{});

    m_loaded.clear();
    m_baseOrder.clear();
    for (const CodeListItem& r : stored)
        if (!upperCode(r.Code).isEmpty()) {
            m_loaded.append(r);
            m_baseOrder.append(upperCode(r.Code));
        }
    m_rows = rows;
}

void CodeListGrid::setNumber(int i, const QString& number)
{
    if (i < 0 || i >= m_rows.size())
        return;
    m_rows[i].Number = number;
}

void CodeListGrid::drop(int i)
{
    if (i < 0 || i >= m_rows.size())
        return;
    const QString code = upperCode(m_rows[i].Code);
    takeOut(i);
    // Deleted from the table at once: no longer a row the save writes over.
    for (int k = int(m_loaded.size()) - 1; k >= 0; --k)
        if (upperCode(m_loaded[k].Code) == code)
            m_loaded.removeAt(k);
    m_baseOrder.removeAll(code);
}

void CodeListGrid::sortBy(int col)
{
    const bool descending = m_nextDescending;
    m_nextDescending = !m_nextDescending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const CodeListItem& a, const CodeListItem& b) {
        const auto cell = [col](const CodeListItem& r) -> const QString& {
            return col == 0 ? r.Code : col == 2 ? r.Number : r.Text;
        };
        const QString& x = cell(a);
        const QString& y = cell(b);
        const int c = x.compare(y, Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
    if (!m_rules.sortChanges) {
        // A view: the rows' stored order is what a save keeps.
        m_baseOrder.clear();
        for (const CodeListItem& r : m_rows)
            if (!r.Code.isEmpty() && !m_baseOrder.contains(r.Code.toUpper()))
                m_baseOrder.append(r.Code.toUpper());
    }
}

} // namespace qv
