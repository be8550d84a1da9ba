#include "definitions/CodeLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Colours.h"
#include <algorithm>

namespace qv {

std::optional<ListColours> ParseListColours(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return std::nullopt;
    return ListColours{long(StoredColour::fromText(parts[0].trimmed()).value()),
                       long(StoredColour::fromText(parts[1].trimmed()).value())};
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
                               "SELECT Code, Text, \"Default\" FROM Lists WHERE ListType = ? "
                               "ORDER BY COALESCE(ListOrder, 0), Code",
                               {listType});
    for (const db::Row& r : rows) {
        CodeListItem item{r["Code"].trimmed(), r["Text"].trimmed(), std::nullopt};
        if (withColours)
            item.Colours = ParseListColours(r["Default"].toString());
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

void DeleteListItem(const QString& listType, const QString& code)
{
    db::exec(0, "DELETE FROM Lists WHERE ListType = ? AND Code = ?", {listType, code});
}

// ---- the grid ----

void CodeListGrid::load(const QList<CodeListItem>& rows)
{
    m_rows = rows;
    for (auto& r : m_rows)
        r.Marked = false;
    if (m_rows.isEmpty())
        m_rows.append(CodeListItem{});
    m_changed = false;
    m_nextDescending = true;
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
    m_rows.append(CodeListItem{code, text, colours});
    if (!m_rules.blankStaysOnAdd)
        dropLeadingBlank();
    m_changed = true;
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
    m_changed = true;
    return i - 1;
}

int CodeListGrid::moveDown(int i)
{
    if (i < 0 || i >= m_rows.size() - 1)
        return -1;
    m_rows.swapItemsAt(i, i + 1);
    m_changed = true;
    return i + 1;
}

CodeListItem CodeListGrid::takeOut(int i)
{
    if (i < 0 || i >= m_rows.size())
        return {};
    CodeListItem item = m_rows.takeAt(i);
    if (m_rows.isEmpty())
        m_rows.append(CodeListItem{});
    m_changed = true;
    return item;
}

void CodeListGrid::setNumber(int i, const QString& number)
{
    if (i < 0 || i >= m_rows.size())
        return;
    m_rows[i].Number = number;
    m_changed = true;
}

void CodeListGrid::drop(int i)
{
    const bool was = m_changed;
    takeOut(i);
    m_changed = was;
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
    if (m_rules.sortChanges)
        m_changed = true;
}

} // namespace qv
