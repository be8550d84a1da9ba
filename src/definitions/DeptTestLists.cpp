/*
 * Loads the per-department test lists as screen lines and saves edits back onto the rows those
 * lines came from. The saves of limits, splits, priorities and biochemistry lines test what was
 * listed and throw db::ChangedElsewhere when no row matches, so they need lines as their own load
 * returned them. After a refusal, MovesOverStoredOrder and PodpuOverStored lay the user's changes
 * over a fresh load. Queries on the definition tables share one condition for current rows; the
 * fasting ranges sit in a table of their own and are matched by folded name.
 */
#include "definitions/DeptTestLists.h"
#include "db/Dialect.h"
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "definitions/DefinitionEdits.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

namespace {

namespace depttestlists {
// COALESCE and IS NOT NULL keep this condition from ever being NULL, so no row drops out by
// accident. InUse NULL with a date set counts as retired; InUse 0 without a date is still current.
const QString kCurrent = QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
} // namespace depttestlists

QString limitText(const db::Field& f)
{
    return LimitText(f.value());
}

std::pair<QString, QString> limitColumns(LimitKind kind)
{
    if (kind == LimitKind::Plausible)
        return {QStringLiteral("PlausibleLow"), QStringLiteral("PlausibleHigh")};
    return {QStringLiteral("AutoValLow"), QStringLiteral("AutoValHigh")};
}

} // namespace

// The name is built from the matched literal and not from the caller's text, so "bio" gives
// "BioTestDefinitions". Callers splice the result straight into SQL.
QString DeptDefinitionTable(const QString& prefix)
{
    for (const char* p : {"Bio", "Imm", "End"})
        if (prefix.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return QLatin1String(p) + QStringLiteral("TestDefinitions");
    fail(QStringLiteral("No department table for \"%1\"").arg(prefix));
}

// ---- plausible and auto-validation limits ----

QList<LimitRow> LoadLimitRows(const QString& prefix, LimitKind kind, bool perVariant)
{
    const auto [low, high] = limitColumns(kind);
    // Sorted by position: priority, short name, low, high. The collapsed listing relies on this,
    // as the first row met for a name wins: with one name at priorities 5 and 2, the limits of
    // priority 2 are listed.
    const QString sql = QStringLiteral("SELECT %1 ShortName, COALESCE(PrintPriority, 0) AS PP, %2 AS Lo, %3 AS Hi "
                                       "FROM %4 WHERE %5 ORDER BY 2, 1, 3, 4")
                            .arg(perVariant ? QStringLiteral("DISTINCT") : QString(), low, high,
                                 DeptDefinitionTable(prefix), depttestlists::kCurrent);
    QList<LimitRow> out;
    QSet<QString> seen;
    for (const db::Row& r : db::rows(0, sql)) {
        LimitRow row{r["ShortName"].toString(), r["PP"].toInt(), limitText(r["Lo"]), limitText(r["Hi"]),
                     r["Lo"].value(), r["Hi"].value()};
        if (!perVariant) {
            const QString key = row.shortName.trimmed().toUpper();
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        out << row;
    }
    return out;
}

QString LimitText(const QVariant& stored)
{
    const db::Field f(stored);
    return f.isNull() ? QString() : Format(f.toDouble());
}

// The result has two layers: nullopt means the text was refused, while an optional holding a null
// double means the limit is cleared. Blanks give NULL, "1.5" gives 1.5, "1,500" gives nullopt.
std::optional<QVariant> LimitValue(const QString& text)
{
    if (text.trimmed().isEmpty())
        return db::nullDouble();
    // Digits with one point, as the laboratory writes them: "1,500" meant as
    // 1.5 would otherwise be stored as a thousand times the limit.
    if (!IsPlainNumber(text))
        return std::nullopt;
    return QVariant(CDbl(text));
}

bool SaveLimitEdit(const QString& prefix, LimitKind kind, const LimitRow& shown, bool perVariant, bool high,
                   const QString& answer)
{
    const auto value = LimitValue(answer);
    if (!value)
        return false;
    const auto [lowColumn, highColumn] = limitColumns(kind);
    const QString table = DeptDefinitionTable(prefix);
    db::Connection& c = db::Cnxn(0);
    // The check sits in the UPDATE's own WHERE, so one statement both verifies and writes. Every
    // condition appended below must add its values in the same order as its placeholders.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ShortName = ? AND %3")
                      .arg(table, high ? highColumn : lowColumn, depttestlists::kCurrent);
    db::Params params{*value, shown.shortName};
    if (perVariant) {
        sql += QStringLiteral(" AND COALESCE(PrintPriority, 0) = ?");
        params << shown.printPriority;
    }
    sql += QStringLiteral(" AND ");
    // Both limits are compared although only one is written: with variants at 2 to 10 and 2 to 12,
    // a new low for the first leaves the second alone.
    db::appendSameAsLoaded(c.dialect(), lowColumn, shown.lowStored, sql, params);
    sql += QStringLiteral(" AND ");
    db::appendSameAsLoaded(c.dialect(), highColumn, shown.highStored, sql, params);
    if (db::exec(c, sql, params) < 1)
        throw db::ChangedElsewhere(table, {{QStringLiteral("ShortName"), shown.shortName}}, {lowColumn, highColumn}, sql,
                                   __LINE__);
    return true;
}

// ---- splits ----

QList<SplitRow> LoadSplitRows(const QString& prefix)
{
    QList<SplitRow> out;
    // List texts by folded sample type, so that ListText runs once per type and not once per row.
    QHash<QString, QString> texts;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT LongName, SampleType, SplitList FROM %1 WHERE %2")
                                            .arg(DeptDefinitionTable(prefix), depttestlists::kCurrent))) {
        SplitRow row;
        row.longName = r["LongName"].toString();
        row.sampleType = r["SampleType"].toString();
        const int split = r["SplitList"].toInt();
        // Any other number, 7 for example, reads as 0. SaveSplit repeats this folding in its
        // condition, and the two have to stay alike.
        row.split = split == 1 || split == 2 ? split : 0;
        const QString key = row.sampleType.trimmed().toUpper();
        if (!texts.contains(key))
            texts.insert(key, ListText(QStringLiteral("ST"), row.sampleType));
        row.sampleText = texts.value(key);
        // The same test may come twice in one grid when its split was a
        // number outside the views.
        const bool twice = std::any_of(out.cbegin(), out.cend(), [&](const SplitRow& o) {
            return o.split == row.split && o.longName == row.longName && o.sampleType == row.sampleType;
        });
        if (!twice)
            out << row;
    }
    // The sort is done here because the sample text comes from ListText and not from the query.
    // Names differing only in case compare equal and fall through to the next criterion.
    std::stable_sort(out.begin(), out.end(), [](const SplitRow& a, const SplitRow& b) {
        const int byName = a.longName.compare(b.longName, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        const int byType = a.sampleText.compare(b.sampleText, Qt::CaseInsensitive);
        if (byType != 0)
            return byType < 0;
        return a.split < b.split;
    });
    return out;
}

void SaveSplit(const QString& prefix, const QString& longName, const QString& sampleType, int shown, int split)
{
    const QString table = DeptDefinitionTable(prefix);
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // A split the lists do not know was shown with the tests in none.
    db::Params params{longName, sampleType};
    QString inShown;
    if (shown == 1 || shown == 2) {
        inShown = QStringLiteral("SplitList = ?");
        params << shown;
    } else {
        // COALESCE is needed because NULL NOT IN (1, 2) is itself NULL in SQL, which would leave
        // rows without a split unmatched.
        inShown = QStringLiteral("COALESCE(SplitList, 0) NOT IN (1, 2)");
    }
    const QString check = QStringLiteral("SELECT 1 FROM %1 WHERE LongName = ? AND SampleType = ? AND %2 AND %3")
                              .arg(table, depttestlists::kCurrent, inShown);
    if (!db::exists(c, check, params))
        throw db::ChangedElsewhere(table, {{QStringLiteral("LongName"), longName}, {QStringLiteral("SampleType"), sampleType}},
                                   {}, check, __LINE__);
    // The split shown is deliberately absent from this condition: once the check found one row
    // still in it, every current row of the name and type moves, including those in another split.
    db::exec(c,
             QStringLiteral("UPDATE %1 SET SplitList = ? WHERE LongName = ? AND SampleType = ? AND %2")
                 .arg(table, depttestlists::kCurrent),
             {split, longName, sampleType});
    tx.commit();
}

// ---- fasting ranges ----

QString FastingText(const QString& low, const QString& high)
{
    return QStringLiteral("( ") + low + QStringLiteral(" - ") + high + QStringLiteral(" )");
}

int FastingIndex(const QString& storedName)
{
    const QString key = db::boundKey(storedName);
    for (size_t i = 0; i < FastingNames.size(); ++i)
        if (key == db::boundKey(FastingNames[i]))
            return int(i);
    return -1;
}

FastingSet LoadFastings()
{
    FastingSet out;
    const auto rows = LoadFastingRows();
    // A name without a stored row keeps its default boxes, all empty.
    for (size_t i = 0; i < rows.size(); ++i)
        if (const auto& r = rows[i])
            out[i] = {limitText((*r)["FastingLow"]), limitText((*r)["FastingHigh"]), (*r)["FastingText"].toString()};
    return out;
}

std::array<std::optional<db::Row>, 3> LoadFastingRows()
{
    // The table's key compares the names folded, so only a spelling with
    // outer blanks can stand beside another: the first in order is the range.
    std::array<std::optional<db::Row>, 3> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM fastings ORDER BY TestName"))) {
        const int i = FastingIndex(r["TestName"].toString());
        // The first row per name is kept, which makes the query's ORDER BY decide between two
        // spellings. SaveFastings picks its row by the same order, so both work on the same one.
        if (i >= 0 && !out[size_t(i)])
            out[size_t(i)] = r;
    }
    return out;
}

std::optional<QString> FastingRefusal(const FastingSet& set)
{
    static const char* const captions[] = {"Glucose", "Cholesterol", "Triglyceride"};
    for (size_t i = 0; i < set.size(); ++i) {
        const QString name = QLatin1String(captions[i]);
        const QString low = set[i].low.trimmed();
        const QString high = set[i].high.trimmed();
        if (!low.isEmpty() && !IsPlainNumber(low))
            return name + QStringLiteral(" Low is not a number.");
        if (!high.isEmpty() && !IsPlainNumber(high))
            return name + QStringLiteral(" High is not a number.");
        // Reached only when both texts passed the number test, so CDbl gets nothing else. The
        // comparison is numeric, since as text "10" would sort below "9". Equal limits are
        // accepted; low 5.6 with high 3.9 is refused.
        if (!low.isEmpty() && !high.isEmpty() && CDbl(high) < CDbl(low))
            return name + QStringLiteral(" High is below Low.");
    }
    return std::nullopt;
}

std::optional<QString> SaveFastings(const FastingSet& set)
{
    // This has to come before the transaction: the conversion in `limit` relies on every non-empty
    // text having passed the number test. A returned text means nothing was stored, and nullopt
    // means success.
    if (const auto refusal = FastingRefusal(set))
        return refusal;
    const std::array<QString, 3> codes = {BIOCODEFORGLUCOSE(), BIOCODEFORCHOL(), BIOCODEFORTRIG()};
    db::Transaction t(0);
    for (size_t i = 0; i < set.size(); ++i) {
        // An empty limit is no limit: the entry screen then flags nothing on that side.
        const auto limit = [](const QString& text) {
            return text.trimmed().isEmpty() ? db::nullDouble() : QVariant(CDbl(text.trimmed()));
        };
        const db::Params values = {FastingNames[i], limit(set[i].low), limit(set[i].high), set[i].text, codes[i]};
        // The subquery narrows the match to one row. Matching on upper(trim(TestName)) directly
        // could reach two spellings at once and give both the same name. The row found is also
        // renamed to the plain form, so "cho " becomes "CHO".
        const qint64 n = db::exec(0,
                                  QStringLiteral("UPDATE fastings SET TestName = ?, FastingLow = ?, FastingHigh = ?, "
                                                 "FastingText = ?, Code = ? WHERE TestName = (SELECT TestName FROM "
                                                 "fastings WHERE upper(trim(TestName)) = ? ORDER BY TestName LIMIT 1)"),
                                  db::Params(values) << FastingNames[i]);
        if (n == 0)
            db::insert(db::Cnxn(0), QStringLiteral("fastings"),
                       {{QStringLiteral("TestName"), values[0]},
                        {QStringLiteral("FastingLow"), values[1]},
                        {QStringLiteral("FastingHigh"), values[2]},
                        {QStringLiteral("FastingText"), values[3]},
                        {QStringLiteral("Code"), values[4]}});
    }
    t.commit();
    return std::nullopt;
}

void SaveFastingEdits(const std::array<db::RowEdit, 3>& edits)
{
    // Position i ties an edit to its code, so the edits must arrive in the order glucose,
    // cholesterol, triglyceride.
    const std::array<QString, 3> codes = {BIOCODEFORGLUCOSE(), BIOCODEFORCHOL(), BIOCODEFORTRIG()};
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    for (size_t i = 0; i < edits.size(); ++i) {
        // A name stored with outer blanks (by an outside program) is found
        // as stored: bound plainly it would lose them and match no row.
        // The refusal names the row by the key the screen gave.
        db::RowEdit e = edits[i];
        for (auto& [column, value] : e.key)
            if (column.compare(QLatin1String("TestName"), Qt::CaseInsensitive) == 0 && value.typeId() == QMetaType::QString)
                value = db::asTyped(value.toString());
        try {
            db::writeEdit(c, e, {{QStringLiteral("Code"), codes[i]}});
        } catch (const db::ChangedElsewhere& x) {
            // Only the key is replaced; the other details of the refusal pass through. The throw
            // leaves the loop before t.commit(), so edits already made for earlier names are not
            // committed.
            throw db::ChangedElsewhere(x.table(), edits[i].key, x.columns(), x.sql(), x.line(), x.locksTaken());
        }
    }
    t.commit();
}

// ---- print priorities ----

QList<PriorityRow> LoadPriorityRows(const QString& prefix)
{
    // Priority is part of DISTINCT, so a code and analyser held at two priorities gives two lines.
    // SavePriorities counts on that: it finds a line's rows by code, analyser and the priority
    // listed.
    QList<PriorityRow> out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT Code, LongName, ShortName, Analyser, COALESCE(PrintPriority, 0) AS PP "
                                    "FROM %1 WHERE %2 ORDER BY 5, 1, 2, 3, 4")
                         .arg(DeptDefinitionTable(prefix), depttestlists::kCurrent)))
        out << PriorityRow{r["Code"].toString(), r["LongName"].toString(), r["ShortName"].toString(),
                           r["Analyser"].toString(), r["PP"].toInt()};
    return out;
}

// With a count of 12, " 12 " passes while "0", "13" and "2.5" are refused. An empty list refuses
// every position.
std::optional<QString> PriorityPositionRefusal(const QString& typed, int count)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > count)
        return QStringLiteral("Print priority should be in between 1 and ") + QString::number(count);
    return std::nullopt;
}

QList<PriorityRow> MovesOverStoredOrder(const QList<PriorityRow>& listed, const QList<PriorityRow>& shown,
                                        const QList<PriorityRow>& storedNow)
{
    // Priority is left out of the key, so a line is still recognised after its priority changed
    // elsewhere. The separator keeps neighbouring fields apart: "A", "B1" and "AB", "1" give
    // different keys.
    auto lineKey = [](const PriorityRow& r) {
        return QStringList{r.code, r.analyser, r.longName, r.shortName}.join(QChar(0x1f));
    };
    // The longest run of lines common to the listed and the shown order:
    // the lines off it are the ones the user moved.
    const qsizetype n = listed.size(), m = shown.size();
    // run[i][j] is the length of the longest common run from listed[i] and shown[j] onward. It is
    // filled from the end because each cell reads the next row and column; the extra zero row and
    // column stand for a list that is used up.
    QList<QList<int>> run(n + 1, QList<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            run[i][j] = lineKey(listed[i]) == lineKey(shown[j]) ? run[i + 1][j + 1] + 1
                                                                : std::max(run[i + 1][j], run[i][j + 1]);
    QSet<QString> kept;
    // Follows the table forward to collect one longest run. With A B C listed and C A B shown, the
    // walk passes over C and keeps A and B, so C is the line that was moved.
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (lineKey(listed[i]) == lineKey(shown[j])) {
            kept.insert(lineKey(shown[j]));
            ++i;
            ++j;
        } else if (run[i + 1][j] >= run[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    QHash<QString, PriorityRow> stored;
    for (const PriorityRow& r : storedNow)
        stored.insert(lineKey(r), r);
    QSet<QString> moved;
    for (const PriorityRow& r : shown)
        if (!kept.contains(lineKey(r)))
            moved.insert(lineKey(r));
    QList<PriorityRow> out;
    // Lines stored meanwhile are not in `moved`, so they stay here in their stored order.
    for (const PriorityRow& r : storedNow)
        if (!moved.contains(lineKey(r)))
            out.append(r);
    // Places are filled in ascending order, so a later insertion does not shift an earlier one. If
    // C was moved to the front and A B C D is stored now, `out` holds A B D and becomes C A B D.
    // The std::min covers a list now shorter than the place.
    for (qsizetype j = 0; j < m; ++j) {
        const QString key = lineKey(shown[j]);
        if (moved.contains(key) && stored.contains(key))
            out.insert(std::min(j, out.size()), stored.value(key));
    }
    return out;
}

void SavePriorities(const QString& prefix, const QList<PriorityRow>& rows)
{
    const QString table = DeptDefinitionTable(prefix);
    db::Connection& c = db::Cnxn(0);
    const db::Dialect& d = c.dialect();
    const QString find = QStringLiteral("SELECT %3 FROM %1 WHERE Code = ? AND COALESCE(Analyser, '') = ? "
                                        "AND COALESCE(PrintPriority, 0) = ? AND %2%4")
                             .arg(table, depttestlists::kCurrent, d.readRowIdentity(), d.rowLock());
    const QString write =
        QStringLiteral("UPDATE %1 SET PrintPriority = ? WHERE %2 = %3").arg(table, d.rowIdentity(), d.boundRowIdentity());
    db::Transaction t(c);
    // Every line's rows are found before any is written: a line moved to the
    // priority another line still holds would otherwise find that line's
    // rows as well and take them along.
    QList<QPair<int, QList<QVariant>>> moves;
    QSet<QString> written;
    for (int i = 0; i < rows.size(); ++i) {
        const PriorityRow& r = rows[i];
        // A line already at its place is not written; a code and analyser
        // listed twice with one priority (two names) took its place with the
        // first line.
        const QString key = r.code + QLatin1Char('\t') + r.analyser.trimmed() + QLatin1Char('\t')
                            + QString::number(r.printPriority);
        if (r.printPriority == i + 1 || written.contains(key))
            continue;
        written.insert(key);
        QList<QVariant> ids;
        for (const db::Row& found : db::rows(c, find, {r.code, r.analyser.trimmed(), r.printPriority}))
            ids << d.rowIdentityValue(found[0].value());
        if (ids.isEmpty())
            throw db::ChangedElsewhere(table, {{QStringLiteral("Code"), r.code}}, {QStringLiteral("PrintPriority")}, find,
                                       __LINE__);
        moves.append({i + 1, ids});
    }
    for (const auto& [priority, ids] : moves)
        for (const QVariant& id : ids)
            db::exec(c, write, {priority, id});
    t.commit();
}

// ---- biochemistry print order, decimals and units ----

QList<PodpuRow> LoadPodpuRows()
{
    QList<PodpuRow> out;
    // PrintPriority is read twice: PP, with NULL as 0, serves sorting and comparing, while the raw
    // value is kept for the guarded write, which has to know a stored NULL from a 0.
    for (const db::Row& r : db::rows(
             0, QStringLiteral("SELECT DISTINCT ShortName, PrintPriority, COALESCE(PrintPriority, 0) AS PP, DP, Units "
                               "FROM BioTestDefinitions WHERE %1 ORDER BY 3, 1, 4, 5")
                    .arg(depttestlists::kCurrent))) {
        // The save writes by short name: a second line of a short name (bands
        // with other decimals or units) would be stored over the first, so
        // each short name is listed once, as its first line reads.
        const QString key = r["ShortName"].trimmed().toUpper();
        const auto first = std::find_if(out.begin(), out.end(),
                                        [&](const PodpuRow& o) { return o.shortName.trimmed().toUpper() == key; });
        if (first != out.end()) {
            // Once set, the flag stays set. For a name with rows at 3 and 7 the line reads 3, and
            // the row at 7 sets it.
            first->priorityMixed = first->priorityMixed || r["PP"].toInt() != db::Field(first->storedPriority).toInt();
            continue;
        }
        out << PodpuRow{r["ShortName"].toString(),
                        r["DP"].isNull() ? QString() : QString::number(r["DP"].toInt()),
                        r["Units"].toString(),
                        r["DP"].value(),
                        r["Units"].value(),
                        r["PrintPriority"].value()};
    }
    return out;
}

QString NextDecimals(const QString& dp)
{
    bool ok = false;
    const int n = dp.trimmed().toInt(&ok);
    if (!ok || n < 0 || n >= 4)
        return QStringLiteral("0");
    return QString::number(n + 1);
}

namespace {
namespace depttestlists {

// Must render DP exactly as LoadPodpuRows does; otherwise an untouched line would look edited and
// be written.
QString podpuDecimalsAsRead(const PodpuRow& r)
{
    return r.storedDp.isNull() ? QString() : QString::number(db::Field(r.storedDp).toInt());
}

// Compares names by position only, so edited decimals or units do not count as a move. Lists of
// different length do.
bool podpuOrderMoved(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown)
{
    if (listed.size() != shown.size())
        return true;
    for (qsizetype i = 0; i < listed.size(); ++i)
        if (listed[i].shortName != shown[i].shortName)
            return true;
    return false;
}

} // namespace depttestlists
} // namespace

QList<db::RowEdit> PodpuEdits(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown)
{
    const bool moved = depttestlists::podpuOrderMoved(listed, shown);
    QList<db::RowEdit> out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const PodpuRow& r = shown[i];
        db::RowEdit e{QStringLiteral("BioTestDefinitions"), {{QStringLiteral("ShortName"), r.shortName}}};
        if (r.dp != depttestlists::podpuDecimalsAsRead(r))
            e.set(QStringLiteral("DP"), r.storedDp, int(Val(r.dp)));
        if (r.units != r.storedUnits.toString())
            e.set(QStringLiteral("Units"), r.storedUnits, r.units);
        const int place = int(i + 1);
        // Without a move the stored numbers stay, gaps included. With A, B, C stored at 1, 2, 3
        // and shown as B, A, C, B gets 1 and A gets 2, while C at 3 has no edit unless its rows
        // are mixed.
        if (moved && (r.storedPriority.isNull() || db::Field(r.storedPriority).toInt() != place || r.priorityMixed))
            e.set(QStringLiteral("PrintPriority"), r.storedPriority, place);
        if (e.changed())
            out.append(e);
    }
    return out;
}

void SavePodpu(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown)
{
    const QList<db::RowEdit> edits = PodpuEdits(listed, shown);
    if (edits.isEmpty())
        return;
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    for (const db::RowEdit& e : edits) {
        // PodpuEdits gives each edit a single key column, the short name, so the first key value
        // is the one this condition needs.
        const FanOut rows{QStringLiteral("ShortName = ? AND %1").arg(depttestlists::kCurrent), {e.key.first().second}};
        // The line read came from the current rows: a retired version still
        // holding the values read must not pass for it.
        QString check = QStringLiteral("SELECT 1 FROM BioTestDefinitions WHERE ") + rows.where;
        db::Params params = rows.params;
        for (const db::ColumnChange& ch : e.changes) {
            check += QStringLiteral(" AND ");
            db::appendSameAsLoaded(c.dialect(), ch.column, ch.loaded, check, params);
        }
        // WriteFannedOut checks again, but by short name alone; this check adds the current-row
        // condition. All edits share the outer transaction, so a refusal on a later line throws
        // before t.commit().
        if (!db::exists(c, check, params))
            throw db::ChangedElsewhere(e.table, e.key, e.columns(), check, __LINE__);
        WriteFannedOut(c, e, rows);
    }
    t.commit();
}

QList<PodpuRow> PodpuOverStored(const QList<PodpuRow>& listed, const QList<PodpuRow>& shown,
                                const QList<PodpuRow>& storedNow)
{
    auto nameKey = [](const QString& name) { return name.trimmed().toUpper(); };
    QHash<QString, PodpuRow> typed;
    for (const PodpuRow& r : shown)
        typed.insert(nameKey(r.shortName), r);
    // Takes the fresh line by copy and replaces only the texts the user changed. The stored values
    // remain those just read, so the next save is checked against them and untouched fields show
    // what the other workstation wrote.
    auto withTyping = [&](PodpuRow now) {
        const auto it = typed.constFind(nameKey(now.shortName));
        if (it != typed.constEnd()) {
            if (it->dp != depttestlists::podpuDecimalsAsRead(*it))
                now.dp = it->dp;
            if (it->units != it->storedUnits.toString())
                now.units = it->units;
        }
        return now;
    };
    QList<PodpuRow> out;
    if (!depttestlists::podpuOrderMoved(listed, shown)) {
        for (const PodpuRow& r : storedNow)
            out.append(withTyping(r));
        return out;
    }
    QHash<QString, qsizetype> storedAt;
    for (qsizetype i = 0; i < storedNow.size(); ++i)
        storedAt.insert(nameKey(storedNow[i].shortName), i);
    QSet<QString> placed;
    // The user's order leads here, and names no longer stored are passed over.
    for (const PodpuRow& r : shown) {
        const auto it = storedAt.constFind(nameKey(r.shortName));
        if (it == storedAt.constEnd())
            continue;
        out.append(withTyping(storedNow[*it]));
        placed.insert(it.key());
    }
    // Names the user never saw go in at their stored index. With B, A shown and A, N, B stored
    // now, `out` is B, A and N enters at 1, giving B, N, A.
    for (qsizetype i = 0; i < storedNow.size(); ++i)
        if (!placed.contains(nameKey(storedNow[i].shortName)))
            out.insert(std::min(i, out.size()), withTyping(storedNow[i]));
    return out;
}

} // namespace qv
