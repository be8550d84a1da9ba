/*
 * Saves a test's definitions as numbered versions, and reads and orders the in-use rows that an
 * editor lists. The four Save functions differ only in which rows they select and which columns
 * they set: each passes a writer to newVersion, which locks, numbers, copies, retires and switches
 * inside one transaction. The copies are known by their number range alone, so the base number
 * must be read under the lock and the writers must keep to the range they are given. The remaining
 * functions pack and unpack the LIH grades and load or store the print sequence.
 */
#include "definitions/VersionedDefinitions.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "definitions/DeptTestLists.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include <functional>
#include <optional>

namespace qv {

namespace {

// Columns the copy does not take from its old row.
bool setByCopy(const QString& column)
{
    // Case is ignored because PostgreSQL folds unquoted column names to lower case, while SQLite
    // keeps them as declared.
    for (const char* c : {"rowguid", "DefIndex", "InUse", "ActiveToDate"})
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString testWhere()
{
    // The five placeholders are filled by testParams in this same order; a change to one needs the
    // same change in the other. COALESCE lets an empty category or hospital match NULL as well.
    return QStringLiteral("LongName = ? AND Code = ? AND SampleType = ? AND COALESCE(Category, '') = ? "
                          "AND COALESCE(Hospital, '') = ? AND InUse = 1");
}

db::Params testParams(const VersionedTest& t)
{
    return {t.longName, t.code, t.sampleType, t.category.trimmed(), t.hospital.trimmed()};
}

// Retires the selected current rows and makes numbered copies of them
// current; then `write` sets the new values on the copies (DefIndex > n and
// <= last). Returns the number of copies.
int newVersion(const VersionedTest& t, const std::optional<int>& ageFromDays, bool oneNumber,
               const std::function<void(db::Connection& c, const QString& table, int n, int last)>& write)
{
    const QString table = DeptDefinitionTable(t.prefix);
    db::Connection& c = t.connection ? *t.connection : db::Cnxn(0);
    db::Transaction tx(c);
    // One save at a time takes numbers: SQLite's transaction is already a
    // write transaction; PostgreSQL holds a lock of the table's numbers.
    db::holdUntilCommit(c, QStringLiteral("quorvane DefIndex ") + table);
    // Read only once the hold is taken: two saves reading the same maximum would give their copies
    // the same numbers.
    const int n = NextDefIndex(t.prefix, &c);

    QString where = testWhere();
    db::Params params = testParams(t);
    // Without an age every band of the test is versioned; with one, a band whose AgeFromDays is
    // NULL counts as starting at 0.
    if (ageFromDays) {
        where += QStringLiteral(" AND COALESCE(AgeFromDays, 0) = ?");
        params << *ageFromDays;
    }
    QStringList copied;
    // The column list comes from the table itself, so a column added to it later is carried into
    // new versions without a change here.
    for (const QString& col : db::columns(c, table))
        if (!setByCopy(col))
            copied << db::ident(col);
    const QString cols = copied.join(QStringLiteral(", "));
    // ROW_NUMBER counts from 1 and is added to n. With a highest DefIndex of 39, n is 40 and three
    // age bands become 41, 42 and 43; 40 itself stays unused.
    const QString number = oneNumber ? QStringLiteral("1")
                                     : QStringLiteral("ROW_NUMBER() OVER (ORDER BY COALESCE(AgeFromDays, 0))");
    // The copies wait out of use until the old rows are retired.
    const qint64 k = db::exec(c,
                              QStringLiteral("INSERT INTO %1 (%2, DefIndex, InUse) SELECT %2, ? + %3, 0 FROM %1 WHERE %4")
                                  .arg(table, cols, number, where),
                              db::Params{n} + params);
    // No current row matched, so nothing was copied; the function leaves without a commit and the
    // caller gets 0.
    if (k == 0)
        return 0;
    // With one number every copy takes n + 1, however many rows were copied, so the range ends
    // there and not at n + k.
    const int last = oneNumber ? n + 1 : n + int(k);
    // Must come after the INSERT, which selects the rows by InUse = 1. Old rows that never had a
    // number are retired too, hence the test for NULL.
    db::exec(c,
             QStringLiteral("UPDATE %1 SET InUse = 0, ActiveToDate = ? WHERE %2 AND (DefIndex IS NULL OR DefIndex <= ?)")
                 .arg(table, where),
             db::Params{Clock::now()} + params + db::Params{n});
    // Since n lies above every earlier DefIndex, the range n + 1 to last holds the new copies and
    // no older row.
    db::exec(c, QStringLiteral("UPDATE %1 SET InUse = 1 WHERE DefIndex > ? AND DefIndex <= ?").arg(table), {n, last});
    // The new values go in before the commit, so a copy never becomes current for other
    // connections while it still holds the old values.
    write(c, table, n, last);
    tx.commit();
    return int(k);
}

double number(const QString& text) { return Val(text); }

int grade(const QString& text)
{
    // For "2+" only the "2" is read; a text without a plus is read whole.
    const int plus = text.indexOf(QLatin1Char('+'));
    return plus < 0 ? int(Val(text)) : int(Val(text.left(plus)));
}

} // namespace

int NextDefIndex(const QString& prefix, db::Connection* connection)
{
    const db::Field top = db::scalar(connection ? *connection : db::Cnxn(0), QStringLiteral("SELECT MAX(DefIndex) FROM %1").arg(DeptDefinitionTable(prefix)));
    // MAX is NULL for a table without numbered rows, which gives 0; a highest number of 41 gives
    // 42.
    return top.isNull() ? 0 : top.toInt() + 1;
}

int SaveCodesNew(const VersionedTest& test, const CodeValues& v)
{
    // The rows are found by the code in test, while v.code is written to the copies alone, so
    // after a change of code the earlier versions stay under the old one.
    return newVersion(test, std::nullopt, false, [&](db::Connection& c, const QString& table, int n, int last) {
        db::exec(c,
                 QStringLiteral("UPDATE %1 SET Code = ?, BarCode = ?, ImmunoCode = ?, Units = ?, Analyser = ?, DP = ?, "
                                "Printable = ?, KnownToAnalyser = ?, Eod = ? WHERE DefIndex > ? AND DefIndex <= ?")
                     .arg(table),
                 {v.code, v.barCode, v.immunoCode, v.units, v.analyser, int(number(v.dp)), int(v.printable),
                  int(v.known), int(v.eod), n, last});
    });
}

int SaveNormal(const VersionedTest& test, int ageFromDays, const NormalValues& v)
{
    // Only the band of this age is replaced; the test's other bands stay current under the numbers
    // they already have.
    return newVersion(test, ageFromDays, true, [&](db::Connection& c, const QString& table, int n, int last) {
        db::exec(c,
                 QStringLiteral("UPDATE %1 SET MaleLow = ?, MaleHigh = ?, FemaleLow = ?, FemaleHigh = ?, FlagMaleLow = ?, "
                                "FlagMaleHigh = ?, FlagFemaleLow = ?, FlagFemaleHigh = ? WHERE DefIndex > ? AND DefIndex <= ?")
                     .arg(table),
                 {number(v.maleLow), number(v.maleHigh), number(v.femaleLow), number(v.femaleHigh),
                  number(v.flagMaleLow), number(v.flagMaleHigh), number(v.flagFemaleLow), number(v.flagFemaleHigh), n,
                  last});
    });
}

int SavePlausible(const VersionedTest& test, const PlausibleValues& v)
{
    // Plausible, validation and delta limits are set alike on every age band, though each band's
    // copy has its own number.
    return newVersion(test, std::nullopt, false, [&](db::Connection& c, const QString& table, int n, int last) {
        db::exec(c,
                 QStringLiteral("UPDATE %1 SET PlausibleLow = ?, PlausibleHigh = ?, AutoValLow = ?, AutoValHigh = ?, "
                                "DeltaLimit = ?, DoDelta = ? WHERE DefIndex > ? AND DefIndex <= ?")
                     .arg(table),
                 {number(v.plausibleLow), number(v.plausibleHigh), number(v.autoValLow), number(v.autoValHigh),
                  number(v.deltaLimit), int(v.doDelta), n, last});
    });
}

int SaveMasks(const VersionedTest& test, const MaskValues& v)
{
    return newVersion(test, std::nullopt, false, [&](db::Connection& c, const QString& table, int n, int last) {
        db::exec(c, QStringLiteral("UPDATE %1 SET LIH = ?, O = ? WHERE DefIndex > ? AND DefIndex <= ?").arg(table),
                 {LihFromGrades(v.lipaemic, v.icteric, v.haemolysed), int(v.old), n, last});
    });
}

int LihFromGrades(const QString& lipaemic, const QString& icteric, const QString& haemolysed)
{
    // Grades 2+, 1+ and 3+ give 213. The icteric and haemolysed grades must stay below 10, or they
    // would run into the digit of the grade before them.
    return 100 * grade(lipaemic) + 10 * grade(icteric) + grade(haemolysed);
}

Grades GradesFromLih(int lih)
{
    Grades g;
    int v = lih;
    // 213 comes apart as "2+", "1+" and "3+". A zero digit leaves its grade empty: 103 gives "1+",
    // empty and "3+".
    if (v >= 100) {
        g.lipaemic = QString::number(v / 100) + QLatin1Char('+');
        v %= 100;
    }
    if (v > 9) {
        g.icteric = QString::number(v / 10) + QLatin1Char('+');
        v %= 10;
    }
    if (v > 0)
        g.haemolysed = QString::number(v) + QLatin1Char('+');
    return g;
}

QString NextGrade(const QString& grade)
{
    static const QStringList cycle = {QString(), QStringLiteral("1+"), QStringLiteral("2+"), QStringLiteral("3+"),
                                      QStringLiteral("4+"), QStringLiteral("5+")};
    // An unknown text gives -1 and is treated like the last grade: both go back to empty, from
    // which the next step is "1+".
    const int i = cycle.indexOf(grade.trimmed());
    if (i < 0 || i == cycle.size() - 1)
        return QString();
    return cycle[i + 1];
}

// ---- what the versioned editor lists ----

QList<db::Row> InUseDefinitionRows(const DefinitionSelection& s)
{
    return db::rows(0,
                    QStringLiteral("SELECT * FROM %1 WHERE InUse = 1 AND SampleType = ? AND COALESCE(Category, '') = ? "
                                   "AND COALESCE(Hospital, '') = ? ORDER BY COALESCE(PrintPriority, 0), "
                                   "COALESCE(AgeFromDays, 0), LongName")
                        .arg(DeptDefinitionTable(s.prefix)),
                    {s.sampleType, s.category.trimmed(), s.hospital.trimmed()});
}

QList<db::Row> FirstRowOfEach(const QList<db::Row>& rows, const QString& column)
{
    QList<db::Row> out;
    QStringList seen;
    // Values differing only in case or outer spaces count as one. The order of the input decides
    // which row stands for them, so rows should be sorted before they come here.
    for (const db::Row& r : rows) {
        const QString key = r[column].trimmed().toUpper();
        if (seen.contains(key))
            continue;
        seen << key;
        out << r;
    }
    return out;
}

QList<SequenceItem> LoadPrintSequence(const QString& prefix)
{
    QList<SequenceItem> out;
    // Grouping folds a test's age bands into one line. ORDER BY goes by position: the highest
    // priority, then short name, then long name.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT ShortName, LongName, MAX(COALESCE(PrintPriority, 0)) AS PP FROM %1 "
                                    "WHERE InUse = 1 GROUP BY ShortName, LongName ORDER BY 3, 1, 2")
                         .arg(DeptDefinitionTable(prefix))))
        out << SequenceItem{r["ShortName"].toString(), r["LongName"].toString()};
    return out;
}

void SavePrintSequence(const QString& prefix, const QList<SequenceItem>& items)
{
    // A row that is out of use but has no ActiveToDate is not a retired version, so it takes the
    // new priority too.
    const QString sql = QStringLiteral("UPDATE %1 SET PrintPriority = ? WHERE ShortName = ? "
                                       "AND NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)")
                            .arg(DeptDefinitionTable(prefix));
    db::Transaction tx(0);
    for (int i = 0; i < items.size(); ++i)
        db::exec(0, sql, {i + 1, items[i].shortName});
    tx.commit();
}

} // namespace qv
