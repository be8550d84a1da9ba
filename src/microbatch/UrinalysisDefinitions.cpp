/*
 * Reads two tables for editing grids and works out what a save of each grid would write. Each load
 * gives the rows as text and, when asked, fills an `EditRows` with the values as the driver gave
 * them; the two are tied by the row's position in the returned list, written as text, which is
 * also the `origin` of its `ListedRow`. An empty origin marks a row added on the screen. The edit,
 * refusal and retake functions therefore need the `EditRows` of the load their rows came from.
 * Comparing and key matching are left to the shared `Listed...` functions, which get each table's
 * columns, rules and key function; the edits go back to the caller and nothing is written here.
 */
#include "microbatch/UrinalysisDefinitions.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv {

namespace UrinalysisDefinitionsFile {
// The order is also the order of the grid's cells: `cellsOf` numbers the columns by it,
// `IQ200DefinitionCells` lists its values in it, and `definitionKey` takes cells 0 and 1 as code
// and host code. A column moved here has to move in those places too.
const QStringList DefinitionColumns{
    QStringLiteral("Code"),     QStringLiteral("HostCode"),  QStringLiteral("SampleType"),
    QStringLiteral("LongName"), QStringLiteral("ShortName"), QStringLiteral("PrintPriority"),
    QStringLiteral("DP"),       QStringLiteral("Units"),     QStringLiteral("Category"),
    QStringLiteral("Printable"), QStringLiteral("KnownToAnalyser"), QStringLiteral("InUse"),
    QStringLiteral("Analyser")};

// The first three are the key that `rangeKey` reads by cell number; `RetakeUwamRanges` builds its
// cells in this same order.
const QStringList RangeColumns{QStringLiteral("test"), QStringLiteral("Low"), QStringLiteral("High"),
                               QStringLiteral("symbol")};

// A switch: "Yes" when the stored value reads as true; stored 1 or 0.
BoxRule switchRule()
{
    BoxRule r = BoxRule::flag();
    r.showWith([](const QVariant& v) {
        // Null, blank, "0" and "false" in any case are off and any other value is on, so 1, -1 and
        // "true" all show as "Yes". The test for "false" is needed because a boolean QVariant
        // turns into that word, not into "0".
        const QString t = v.isNull() ? QString() : v.toString().trimmed();
        const bool on = !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        return on ? QStringLiteral("Yes") : QStringLiteral("No");
    });
    // Only the exact word "Yes" (blanks around it aside) stores 1; "yes" or an empty cell stores
    // 0.
    r.storeWith([](const QString& state, QString*) { return QVariant(state.trimmed() == QLatin1String("Yes") ? 1 : 0); });
    // States are compared as on or off, not as text, so an empty cell and "No" are equal.
    r.compareWith([](const QString& a, const QString& b) {
        return (a.trimmed() == QLatin1String("Yes")) == (b.trimmed() == QLatin1String("Yes"));
    });
    return r;
}

QList<QPair<QString, BoxRule>> definitionRules()
{
    QList<QPair<QString, BoxRule>> out;
    // One rule for each column, under the column's own name; a switch missing from this test would
    // be shown and compared as plain text.
    for (const QString& c : DefinitionColumns) {
        const bool isSwitch = c == QLatin1String("Printable") || c == QLatin1String("KnownToAnalyser")
                              || c == QLatin1String("InUse");
        out.append({c, isSwitch ? switchRule() : BoxRule::text()});
    }
    return out;
}

CellColumns cellsOf(const QStringList& columns)
{
    CellColumns out;
    // The cell number of a column is its place in the list, so the caller's list must be in grid
    // order.
    for (int i = 0; i < columns.size(); ++i)
        out.append({columns[i], i});
    return out;
}

// The key under which a definition added on the screen is inserted.
db::Values definitionKey(const QStringList& cells)
{
    // `value()` gives an empty string for a cell that is not there, so a short row yields an empty
    // key part and no access out of range. The key is trimmed, which makes "RBC " and "RBC" the
    // same code.
    return db::Values{{QStringLiteral("Code"), cells.value(0).trimmed()},
                      {QStringLiteral("HostCode"), cells.value(1).trimmed()}};
}

db::Values rangeKey(const QStringList& cells)
{
    return db::Values{{QStringLiteral("test"), cells.value(0).trimmed()},
                      {QStringLiteral("Low"), cells.value(1).trimmed()},
                      {QStringLiteral("High"), cells.value(2).trimmed()}};
}

QString definitionListed(const QStringList& cells)
{
    return QStringLiteral("%1 with host code %2 is already in the list.")
        .arg(cells.value(0).trimmed(), cells.value(1).trimmed());
}

QString rangeListed(const QStringList& cells)
{
    return QStringLiteral("%1 from %2 to %3 is already in the list.")
        .arg(cells.value(0).trimmed(), cells.value(1).trimmed(), cells.value(2).trimmed());
}

// Lists ordered as the code-list screens keep them.
const QString ByListOrder = QStringLiteral(" ORDER BY (ListOrder IS NOT NULL), ListOrder, Text, Code");
} // namespace UrinalysisDefinitionsFile

QStringList IQ200DefinitionCells(const IQ200TestDefinition& d)
{
    // The same two words `switchRule` shows and stores; another spelling here would read back as
    // off.
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); };
    return {d.Code,  d.HostCode, d.SampleType, d.LongName,          d.ShortName,         d.PrintPriority, d.DP,
            d.Units, d.Category, yesNo(d.Printable), yesNo(d.KnownToAnalyser), yesNo(d.InUse), d.Analyser};
}

QList<IQ200TestDefinition> LoadIQ200TestDefinitions(EditRows* loaded)
{
    using namespace UrinalysisDefinitionsFile;
    if (loaded) {
        // Names start again at "0" on each load, so rows kept from an earlier read would share
        // names with the new ones.
        loaded->clear();
        loaded->setColumns(definitionRules());
    }
    QList<IQ200TestDefinition> out;
    // With no key in the table, identical rows cannot be told apart; DISTINCT brings them as one.
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT Code, HostCode, SampleType, LongName, ShortName, "
                                        "PrintPriority, DP, Units, Category, Printable, KnownToAnalyser, InUse, "
                                        "Analyser FROM IQ200TestDefinitions ORDER BY Code, HostCode, LongName")) {
        // The values follow the order in which the struct declares its members. Nearly all are
        // strings, so two swapped lines would still compile.
        IQ200TestDefinition d{r["Code"].trimmed(),     r["HostCode"].trimmed(),  r["SampleType"].trimmed(),
                              r["LongName"].trimmed(), r["ShortName"].trimmed(), r["PrintPriority"].trimmed(),
                              r["DP"].trimmed(),       r["Units"].trimmed(),     r["Category"].trimmed(),
                              r["Printable"].toBool(), r["KnownToAnalyser"].toBool(), r["InUse"].toBool(),
                              r["Analyser"].trimmed()};
        // Rows that differ only in blanks around a text show once, as the
        // trimmed texts do.
        if (out.contains(d))
            continue;
        // Keeps the untrimmed driver values, since the row is found again by what it holds and not
        // by what the grid shows. A twin skipped above gets no entry, which keeps both lists in
        // step.
        if (loaded) {
            QHash<QString, QVariant> values;
            for (const QString& c : DefinitionColumns)
                values.insert(c, r[c].value());
            // `out.size()` is the index this definition is about to get, so this must run before
            // the append. With three rows read and the second a twin of the first, the names given
            // are "0" and "1".
            loaded->add(QString::number(out.size()),
                        {{QStringLiteral("Code"), r["Code"].value()}, {QStringLiteral("HostCode"), r["HostCode"].value()}},
                        values);
        }
        out.append(d);
    }
    return out;
}

QList<db::RowEdit> IQ200DefinitionEdits(const EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    // The result has one edit for each listed row at the same index, and the loop below relies on
    // that.
    QList<db::RowEdit> out = ListedRowEdits(loaded, QStringLiteral("IQ200TestDefinitions"), cellsOf(DefinitionColumns),
                                            rows, definitionKey);
    for (int i = 0; i < rows.size(); ++i) {
        // "No" counts as blank because the switches of an untouched row show it: an added row of
        // empty texts and three times "No" has nothing to store.
        bool blank = true;
        for (const QString& c : rows[i].cells)
            blank = blank && (c.trimmed().isEmpty() || c == QLatin1String("No"));
        // Only an added row is dropped this way; a stored row whose cells were emptied has an
        // origin and keeps its changes. The changes are cleared and the edit stays in the list, so
        // that edits and rows still match by index.
        if (blank && rows[i].origin.isEmpty())
            out[i].changes.clear();
    }
    return out;
}

QList<ListedRow> RetakeIQ200TestDefinitions(EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    // Read into a separate `EditRows`, because the merge below still needs the old values in
    // `loaded` to tell what the user changed.
    EditRows now;
    QList<ListedRow> stored;
    // The texts and the values as read come from one load, so the number given as origin below
    // names the same row in `now`.
    const QList<IQ200TestDefinition> defs = LoadIQ200TestDefinitions(&now);
    for (int i = 0; i < defs.size(); ++i)
        stored.append(ListedRow{IQ200DefinitionCells(defs[i]), QString::number(i)});
    QList<ListedRow> out = RetakeListedRows(loaded, cellsOf(DefinitionColumns), rows, now, stored, definitionKey);
    // Replaced only after the merge; if the load throws, `loaded` still belongs to the rows on the
    // screen.
    loaded = now;
    return out;
}

QString IQ200DefinitionAddRefusal(const EditRows& loaded, const QList<ListedRow>& rows, const QStringList& cells)
{
    using namespace UrinalysisDefinitionsFile;
    // The candidate is tried on a copy, as the last row and with no origin, just as it would stand
    // once added; the grid's own rows are untouched.
    const QList<ListedRow> with = QList<ListedRow>(rows) << ListedRow{cells, QString()};
    const int at = int(with.size()) - 1;
    if (ListedKeyTwin(with, IQ200DefinitionEdits(loaded, with), at, definitionKey) < 0)
        return {};
    return definitionListed(cells);
}

QString IQ200DefinitionsRepeated(const EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    // A negative index means that no added row repeats another; otherwise it points into `rows`,
    // whose cells give the words of the message.
    const int at = ListedRowAddedTwice(rows, IQ200DefinitionEdits(loaded, rows), definitionKey);
    return at < 0 ? QString() : definitionListed(rows[at].cells);
}

QString IQ200DefinitionChoices::sampleTypeCode(const QString& text) const
{
    // The comparison is exact, case included, against texts trimmed on loading; a text with blanks
    // around it finds no code.
    for (const auto& [code, name] : sampleTypes)
        if (name == text)
            return code;
    return QString();
}

IQ200DefinitionChoices LoadIQ200DefinitionChoices()
{
    using UrinalysisDefinitionsFile::ByListOrder;
    IQ200DefinitionChoices out;
    // Both lists come from one statement, mixed in one order, and splitting them keeps that order
    // within each. `ListOrder IS NOT NULL` is 0 for entries without a position, so those come
    // first.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT ListType, Code, Text FROM Lists WHERE ListType IN (?, ?)") + ByListOrder,
                  {QStringLiteral("ST"), QStringLiteral("UN")})) {
        // Compared without case because a database may match "st" to "ST" in the condition above;
        // an exact test would then put such a sample type among the units.
        if (r["ListType"].trimmed().compare(QLatin1String("ST"), Qt::CaseInsensitive) == 0)
            out.sampleTypes.append({r["Code"].trimmed(), r["Text"].trimmed()});
        else
            out.units.append(r["Text"].trimmed());
    }
    for (const db::Row& r : db::rows(0, "SELECT Cat FROM Categorys ORDER BY (ListOrder IS NOT NULL), ListOrder, Cat"))
        out.categories.append(r["Cat"].trimmed());
    return out;
}

QList<UwamRange> LoadUwamRanges(EditRows* loaded)
{
    using namespace UrinalysisDefinitionsFile;
    if (loaded) {
        loaded->clear();
        QList<QPair<QString, BoxRule>> rules;
        for (const QString& c : RangeColumns)
            rules.append({c, BoxRule::text()});
        loaded->setColumns(rules);
    }
    QList<UwamRange> out;
    // Unlike the definitions, ranges are neither trimmed nor thinned out: each stored row gives
    // one entry, twins included.
    for (const db::Row& r : db::rows(0, "SELECT test, Low, High, symbol FROM UwamRanges ORDER BY test, Low, High")) {
        if (loaded) {
            QHash<QString, QVariant> values;
            for (const QString& c : RangeColumns)
                values.insert(c, r[c].value());
            // Named before the append, so the name equals the index in `out`. The key holds test
            // and both limits, since one test may have several ranges.
            loaded->add(QString::number(out.size()),
                        {{QStringLiteral("test"), r["test"].value()}, {QStringLiteral("Low"), r["Low"].value()},
                         {QStringLiteral("High"), r["High"].value()}},
                        values);
        }
        out.append(UwamRange{r["test"].toString(), r["Low"].toString(), r["High"].toString(), r["symbol"].toString()});
    }
    return out;
}

QList<db::RowEdit> UwamRangeEdits(const EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    QList<db::RowEdit> out = ListedRowEdits(loaded, QStringLiteral("UwamRanges"), cellsOf(RangeColumns), rows, rangeKey);
    // A row added without a test writes nothing, whatever its other cells hold. A stored row whose
    // test was emptied keeps its edit.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].cells.value(0).trimmed().isEmpty() && rows[i].origin.isEmpty())
            out[i].changes.clear();
    return out;
}

QList<ListedRow> RetakeUwamRanges(EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    EditRows now;
    QList<ListedRow> stored;
    const QList<UwamRange> ranges = LoadUwamRanges(&now);
    for (int i = 0; i < ranges.size(); ++i) {
        const UwamRange& r = ranges[i];
        stored.append(ListedRow{{r.test, r.Low, r.High, r.symbol}, QString::number(i)});
    }
    // Takes the old `loaded` along with the new read, so the assignment below has to come after
    // it.
    QList<ListedRow> out = RetakeListedRows(loaded, cellsOf(RangeColumns), rows, now, stored, rangeKey);
    loaded = now;
    return out;
}

QString UwamRangeAddRefusal(const EditRows& loaded, const QList<ListedRow>& rows, const QStringList& cells)
{
    using namespace UrinalysisDefinitionsFile;
    // Tried as an added last row on a copy, as for the definitions; here the key is test, low and
    // high, so the same test with other limits is accepted.
    const QList<ListedRow> with = QList<ListedRow>(rows) << ListedRow{cells, QString()};
    const int at = int(with.size()) - 1;
    if (ListedKeyTwin(with, UwamRangeEdits(loaded, with), at, rangeKey) < 0)
        return {};
    return rangeListed(cells);
}

QString UwamRangesRepeated(const EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace UrinalysisDefinitionsFile;
    // The index is that of the row in `rows`, because `UwamRangeEdits` keeps one edit for each
    // row.
    const int at = ListedRowAddedTwice(rows, UwamRangeEdits(loaded, rows), rangeKey);
    return at < 0 ? QString() : rangeListed(rows[at].cells);
}

QString UwamRangesRefusal(const QList<UwamRange>& rows)
{
    // Stops at the first row at fault, so the user is told of one at a time.
    for (const UwamRange& r : rows) {
        if (r.test.trimmed().isEmpty())
            continue;
        if (r.Low.trimmed().isEmpty() || r.High.trimmed().isEmpty() || r.symbol.trimmed().isEmpty())
            return QStringLiteral("A range of %1 has no low value, high value or symbol.").arg(r.test.trimmed());
        bool lowOk = false, highOk = false;
        const double low = r.Low.trimmed().toDouble(&lowOk), high = r.High.trimmed().toDouble(&highOk);
        if (lowOk && highOk && low > high)
            return QStringLiteral("A range of %1 has its low value above its high value.").arg(r.test.trimmed());
    }
    return {};
}

} // namespace qv
