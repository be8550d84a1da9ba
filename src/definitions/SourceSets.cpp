/*
 * Reads and changes two kinds of stored data: named sets of sources, and the codes an analyser
 * uses for the laboratory's tests. A set has no record of its own: it is the SourcePanels rows
 * that share a type and a name, so it appears with its first member and is gone with its last.
 * Changes to a set find its rows by the name the caller read, and requireReached turns a write
 * that reached no row into db::ChangedElsewhere. For the mapping, the lines from LoadMappingLines
 * go back to SaveMapping carrying the code as read, which decides whether each is skipped,
 * deleted, updated or inserted.
 */
#include "definitions/SourceSets.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include <QHash>

namespace qv {

QStringList SourceNames(const QString& kind)
{
    // The table name goes into the SQL as text, so it comes only from these three literals. An
    // unknown kind gives an empty list without a query.
    const QString table = kind == QLatin1String("W")   ? QStringLiteral("Wards")
                          : kind == QLatin1String("C") ? QStringLiteral("Clinicians")
                          : kind == QLatin1String("G") ? QStringLiteral("GPs")
                                                       : QString();
    if (table.isEmpty())
        return {};
    // A GP row with a null ListOrder sorts as 0, ahead of the rows with a positive place; Text
    // decides between equal places.
    const QString order = kind == QLatin1String("G") ? QStringLiteral("COALESCE(ListOrder, 0), Text") : QStringLiteral("Text");
    const QString hospital = ListCodeFor(QStringLiteral("HO"), HospName[0]);
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM %1 WHERE HospitalCode = ? ORDER BY %2").arg(table, order),
                                     {hospital}))
        out << r["Text"].trimmed();
    return out;
}

// Groups the rows of one query in memory. Sets come in the order of their first row and take their
// spelling from it: rows (A, x), (B, y), (a, z) give A with x and z, then B with y.
QList<SourceSet> LoadSourceSets(const QString& kind)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT SourcePanelName, Content FROM SourcePanels WHERE SourcePanelType = ? "
                                   "ORDER BY COALESCE(ListOrder, 0), SourcePanelName, Content"),
                 {kind});
    QList<SourceSet> out;
    // Each set once, whatever its members are called: a set named like a
    // member of another ("Ward 3" in "Medical") is still counted by the
    // statistics, so it is still shown.
    QStringList listed; // set names so far, case folded as the rows are grouped
    for (const db::Row& r : rows) {
        const QString name = r["SourcePanelName"].toString();
        if (listed.contains(name.toUpper()))
            continue;
        SourceSet set{name, {}};
        listed << name.toUpper();
        // All rows are scanned again because a set's rows need not be adjacent: ListOrder sorts
        // before the name.
        for (const db::Row& m : rows)
            if (m["SourcePanelName"].toString().compare(name, Qt::CaseInsensitive) == 0)
                set.members << m["Content"].toString();
        out << set;
    }
    return out;
}

// A set renamed or removed at another workstation since the list was read
// has no rows under the name read: the write reaches nothing and is refused,
// never reported as done.
static void requireReached(qint64 rows, const QString& kind, const QString& name, const QString& sql, int line)
{
    // Any count above 0 passes, as a set normally has several rows and a write may reach them all.
    if (rows == 0)
        throw db::ChangedElsewhere(QStringLiteral("SourcePanels"),
                                   {{QStringLiteral("SourcePanelType"), kind}, {QStringLiteral("SourcePanelName"), name}},
                                   {}, sql, line);
}

// With setStored false the insert may start a new set, so nothing is looked up first.
void AddSourceMember(const QString& kind, const QString& set, const QString& content, bool setStored)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // A stored set renamed or removed elsewhere meanwhile is not made again
    // under the name read.
    if (setStored) {
        // The check runs in the insert's transaction and asks for the dialect's row lock, so that
        // the set found is still there when the member is added.
        const QString sql =
            QStringLiteral("SELECT 1 FROM SourcePanels WHERE SourcePanelType = ? AND SourcePanelName = ?") +
            c.dialect().rowLock();
        requireReached(db::exists(c, sql, {kind, set}) ? 1 : 0, kind, set, sql, __LINE__);
    }
    // Place 999 sorts a new member after those with lower places; several added this way share it
    // and fall in order of set name, then Content.
    db::insert(c, QStringLiteral("SourcePanels"),
               {{QStringLiteral("SourcePanelName"), set},
                {QStringLiteral("SourcePanelType"), kind},
                {QStringLiteral("Content"), content},
                {QStringLiteral("ListOrder"), 999}});
    tx.commit();
}

// One UPDATE moves every member to the new name; their Content and ListOrder stay as they are.
void RenameSourceSet(const QString& kind, const QString& oldName, const QString& newName)
{
    const QString sql =
        QStringLiteral("UPDATE SourcePanels SET SourcePanelName = ? WHERE SourcePanelType = ? AND SourcePanelName = ?");
    requireReached(db::exec(0, sql, {newName, kind, oldName}), kind, oldName, sql, __LINE__);
}

void RemoveSourceSet(const QString& kind, const QString& name)
{
    const QString sql = QStringLiteral("DELETE FROM SourcePanels WHERE SourcePanelType = ? AND SourcePanelName = ?");
    requireReached(db::exec(0, sql, {kind, name}), kind, name, sql, __LINE__);
}

// Taking out the last member also ends the set, since LoadSourceSets builds sets from rows alone.
// A refusal names the set, not the member.
void RemoveSourceMember(const QString& kind, const QString& set, const QString& content)
{
    const QString sql =
        QStringLiteral("DELETE FROM SourcePanels WHERE SourcePanelType = ? AND SourcePanelName = ? AND Content = ?");
    requireReached(db::exec(0, sql, {kind, set, content}), kind, set, sql, __LINE__);
}

// ---- analyser test-code mapping ----

bool MappingDepartment(const QString& discipline, QString* definitionTable, QString* analyserListType)
{
    // Case and outer blanks don't matter: " bio " is taken as BIO.
    const QString d = discipline.trimmed().toUpper();
    const char* table = d == QLatin1String("BIO")    ? "BioTestDefinitions"
                        : d == QLatin1String("END")  ? "EndTestDefinitions"
                        : d == QLatin1String("HAEM") ? "HaemTestDefinitions"
                                                     : nullptr;
    // On false the output arguments are left untouched. Either pointer may be null when the caller
    // doesn't need that value.
    if (!table)
        return false;
    if (definitionTable)
        *definitionTable = QLatin1String(table);
    if (analyserListType)
        *analyserListType = d == QLatin1String("BIO")   ? QStringLiteral("BioAnalysers")
                            : d == QLatin1String("END") ? QStringLiteral("EndAnalysers")
                                                        : QStringLiteral("HaemAnalysers");
    return true;
}

// Gives a line for each test, mapped or not: the analyser and department conditions stand in the
// join, as in a WHERE clause they would drop the unmapped tests. Those come first, through NULLS
// FIRST. The analyser code is put into each line twice, once to be edited and once as read, for
// SaveMapping to compare.
QList<MappingLine> LoadMappingLines(const QString& discipline, const QString& analyser)
{
    QString table;
    if (!MappingDepartment(discipline, &table, nullptr))
        fail(QStringLiteral("No test definitions for \"%1\"").arg(discipline));
    QList<MappingLine> out;
    for (const db::Row& r : db::rows(
             0,
             QStringLiteral("SELECT DISTINCT D.Code, D.LongName, D.ShortName, M.EquipmentAnalyserCode FROM %1 D "
                            "LEFT JOIN AnalyserTestCodeMapping M ON D.Code = M.QuorvaneTestCode AND M.AnalyserName = ? "
                            "AND M.Department = ? "
                            "ORDER BY 4 NULLS FIRST, 1, 2, 3")
                 .arg(table),
             {analyser, discipline.trimmed().toUpper()}))
        out << MappingLine{r["Code"].toString(), r["LongName"].toString(), r["ShortName"].toString(),
                           r["EquipmentAnalyserCode"].toString(), 0, r["EquipmentAnalyserCode"].toString()};
    return out;
}

// Works in two passes: first one line is chosen per test code, then each chosen line is written if
// its code changed. Loaded "K1" and typed "K2" updates only a row still holding K1; loaded empty
// and typed "K2" fills a row without a code or inserts one.
void SaveMapping(const QString& discipline, const QString& analyser, const QList<MappingLine>& lines)
{
    const QString department = discipline.trimmed().toUpper();
    const QDateTime now = Clock::now();
    // A test shown on two lines (two names of one code) has one mapping row:
    // the line the user typed into wins over the one left as loaded.
    QList<QString> codes;
    // Test code key to index in lines; codes keeps the order of first appearance, which a QHash
    // does not.
    QHash<QString, qsizetype> chosen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = db::boundKey(lines[i].code);
        const auto at = chosen.constFind(key);
        if (at == chosen.cend())
            codes << key;
        if (at == chosen.cend() || lines[i].edited >= lines[*at].edited)
            chosen.insert(key, i);
    }
    db::Connection& c = db::Cnxn(0);
    const QString table = QStringLiteral("AnalyserTestCodeMapping");
    const QString keyWhere = QStringLiteral("AnalyserName = ? AND QuorvaneTestCode = ? AND Department = ?");
    db::Transaction tx(c);
    for (const QString& key : codes) {
        const MappingLine& l = lines[chosen.value(key)];
        const QString typed = l.analyserCode.trimmed();
        const bool hadCode = !l.loadedCode.trimmed().isEmpty();
        // Both sides are trimmed, so blanks added around a code are no change.
        if (typed == l.loadedCode.trimmed())
            continue;
        const db::Values rowKey{{QStringLiteral("AnalyserName"), analyser},
                                {QStringLiteral("QuorvaneTestCode"), l.code},
                                {QStringLiteral("Department"), department}};
        // Must stay in the order of the placeholders in keyWhere.
        const db::Params keyParams{analyser, l.code, department};
        if (typed.isEmpty()) {
            db::deleteLoaded(c, table, rowKey, {{QStringLiteral("EquipmentAnalyserCode"), l.loadedCode}});
            continue;
        }
        QString sql = QStringLiteral("UPDATE AnalyserTestCodeMapping SET EquipmentAnalyserCode = ?, TestName = ?, "
                                     "DateTimeOfRecord = ? WHERE %1 AND ")
                          .arg(keyWhere);
        // The values follow the placeholders: SET first, then the key. The SQL so far ends in AND,
        // so exactly one of the branches below has to complete it, and a value it binds comes
        // last.
        db::Params params = db::Params{typed, l.longName, now} + keyParams;
        if (hadCode)
            db::appendSameAsLoaded(c.dialect(), QStringLiteral("EquipmentAnalyserCode"), l.loadedCode, sql, params);
        else
            sql += QStringLiteral("COALESCE(EquipmentAnalyserCode, '') = ''");
        if (db::exec(c, sql, params) > 0)
            continue;
        // No row holds the code read: one with another code, stored
        // meanwhile or changed since, is never written over.
        if (hadCode || db::exists(c, QStringLiteral("SELECT 1 FROM AnalyserTestCodeMapping WHERE %1").arg(keyWhere), keyParams))
            throw db::ChangedElsewhere(table, rowKey, {QStringLiteral("EquipmentAnalyserCode")}, sql, __LINE__);
        // Reached only when no code was loaded and the key has no row at all.
        db::insert(c, table,
                   {{QStringLiteral("AnalyserName"), analyser},
                    {QStringLiteral("QuorvaneTestCode"), l.code},
                    {QStringLiteral("Department"), department},
                    {QStringLiteral("EquipmentAnalyserCode"), typed},
                    {QStringLiteral("TestName"), l.longName},
                    {QStringLiteral("DateTimeOfRecord"), now}});
    }
    // An exception on any line leaves before this point, so the lines are stored together or not
    // at all.
    tx.commit();
}

} // namespace qv
