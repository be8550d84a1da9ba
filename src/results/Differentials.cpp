/*
 * Tallies the cells of a blood film by key press, and loads and stores that tally with the
 * laboratory's default keys and names. The table of fifteen rows is what the functions pass
 * between them: LoadDifferentialTitles or LoadDifferential fills it, DiffCounter::press adds to it
 * and SaveDifferential writes it out. Counts and absolutes are held as text, so sums go through
 * Val, and a count in a named row that is no plain number is refused before anything is stored.
 * Counting and saving both take the absolute from DiffAbsolute, so a stored absolute follows the
 * white cell count given to the save.
 */
#include "results/Differentials.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Format.h"
#include <cmath>

namespace qv {

// Rows 6 to 14 start without a name and all rows without a key, so press counts nothing until keys
// are loaded or set.
DiffTable DefaultDiffTable()
{
    DiffTable t;
    const char* names[] = {"Neutrophils", "Lymphocytes", "Monocytes", "Eosinophils", "Basophils", "Lucocytes"};
    for (int i = 0; i < 6; ++i)
        t[size_t(i)].cell = QString::fromLatin1(names[i]);
    return t;
}

qint64 DiffCounter::sum() const
{
    // Fractions are added before rounding: three counts of 33.4 make 100.2 and so 100, where
    // rounding each one first would give 99.
    double s = 0;
    for (const DiffRow& r : rows)
        s += Val(r.count);
    return qint64(std::llround(s));
}

DiffCounter::Press DiffCounter::press(const QString& key, const QString& wbc)
{
    // Cleared first, so that a full or ignored press does not repeat the signal of the press that
    // reached 100.
    reachedHundred = false;
    // The counts on show, however they came (a stored differential, counts
    // typed by hand), never go past 100 cells.
    total = sum();
    if (total >= 100)
        return Press::Full;
    const QString k = key.toUpper();
    Press p = Press::Ignored;
    for (DiffRow& r : rows) {
        // An empty key would otherwise match the first row that has no key.
        if (k.isEmpty() || r.key.trimmed().toUpper() != k)
            continue;
        // A word typed over the count is no count to add to: the press leaves
        // it for the user, as the save refuses it.
        const QString count = r.count.trimmed();
        if (!count.isEmpty() && !IsPlainNumber(count))
            break;
        // An empty count becomes 1, and a fraction is dropped before the cell is added: 12.7
        // becomes 13. Only this row's absolute is worked out again; the other rows keep theirs
        // even when the white cell count has changed since.
        const qint64 n = qint64(Val(r.count)) + 1;
        r.count = QString::number(n);
        r.absolute = DiffAbsolute(r.count, wbc);
        p = Press::Counted;
        break;
    }
    total = sum();
    reachedHundred = total == 100;
    return p;
}

void DiffCounter::clearCounts()
{
    for (DiffRow& r : rows) {
        r.count.clear();
        r.absolute.clear();
    }
    total = 0;
    reachedHundred = false;
}

DiffTable LoadDifferentialTitles(DiffTable t)
{
    for (DiffRow& r : t) {
        r.count.clear();
        r.absolute.clear();
    }
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM DifferentialTitles LIMIT 1"));
    // With no defaults stored, the table passed in keeps its own keys and names.
    if (rs.isEmpty())
        return t;
    const db::Row& r = rs.first();
    for (int i = 0; i < DiffRows; ++i) {
        t[size_t(i)].key = r[QStringLiteral("K%1").arg(i)].trimmed();
        // Rows 0 to 4 keep the names of the table passed in; only their keys come from the
        // database.
        if (i >= 5)
            t[size_t(i)].cell = r[QStringLiteral("C%1").arg(i)].trimmed();
    }
    return t;
}

std::optional<DifferentialCount> LoadDifferential(qint64 sample, const DiffTable& titles)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM Differentials WHERE RunNumber = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    DifferentialCount d;
    d.rows = titles;
    d.print = r["prndiff"].toBool();
    d.operatorCode = r["Operator"].trimmed();
    // A stored 0 comes back as an empty text, so saving the loaded table again stores that count
    // as NULL.
    auto shown = [](const db::Field& f) { return f.toDouble() == 0 ? QString() : f.trimmed(); };
    for (int i = 0; i < DiffRows; ++i) {
        DiffRow& row = d.rows[size_t(i)];
        row.key = r[QStringLiteral("Key%1").arg(i)].trimmed();
        row.cell = r[QStringLiteral("Wording%1").arg(i)].trimmed();
        row.count = shown(r[QStringLiteral("P%1").arg(i)]);
        row.absolute = shown(r[QStringLiteral("A%1").arg(i)]);
    }
    return d;
}

qint64 DifferentialTotal(const DiffTable& t)
{
    double s = 0;
    for (const DiffRow& r : t)
        s += Val(r.count.trimmed());
    return qint64(std::llround(s));
}

QString DiffAbsolute(const QString& count, const QString& wbc)
{
    // Without a white cell count there is no absolute: 0.0 would read as none
    // of the cells; nor of a count that is no number.
    if (!IsPlainNumber(count.trimmed()) || !IsNumeric(wbc.trimmed()))
        return QString();
    // A count of 45 with a white cell count of 8.2 gives 3.69, returned as "3.7".
    return Format(Val(count.trimmed()) * CDbl(wbc.trimmed()) / 100.0, QStringLiteral("0.0"));
}

QString DiffCountRefusal(const DiffTable& t)
{
    // A word in a row without a name is let through, because SaveDifferential stores such a row as
    // NULLs whatever its count holds.
    for (const DiffRow& r : t) {
        const QString count = r.count.trimmed();
        if (!r.cell.trimmed().isEmpty() && !count.isEmpty() && !IsPlainNumber(count))
            return QStringLiteral("%1 is not a number.").arg(count);
    }
    return QString();
}

void SaveDifferential(qint64 sample, const DiffTable& t, const QString& wbc, bool print, bool saveTitles,
                      const QString& user)
{
    // A count that is a word is never stored as 0 cells.
    if (const QString why = DiffCountRefusal(t); !why.isEmpty())
        qv::fail(why);
    // The defaults and the sample's count are written together from here, and only the commit at
    // the end keeps them.
    db::Transaction tx;
    if (saveTitles) {
        db::Values v;
        for (int i = 0; i < DiffRows; ++i)
            v.append({QStringLiteral("K%1").arg(i), t[size_t(i)].key});
        for (int i = 5; i < DiffRows; ++i)
            v.append({QStringLiteral("C%1").arg(i), t[size_t(i)].cell});
        // One row for the laboratory, without a key: the row there is, or a new one.
        if (db::exists(tx.connection(), QStringLiteral("SELECT 1 FROM DifferentialTitles"))) {
            QStringList sets;
            db::Params params;
            for (const auto& [col, value] : v) {
                sets.append(col + QStringLiteral(" = ?"));
                params.append(value);
            }
            db::exec(tx.connection(), QStringLiteral("UPDATE DifferentialTitles SET %1").arg(sets.join(QStringLiteral(", "))),
                     params);
        } else {
            db::insert(tx.connection(), QStringLiteral("DifferentialTitles"), v);
        }
    }
    // The old row goes before the new one is added, so no column of the earlier count survives and
    // LoadDifferential, which reads the first row only, finds this one.
    db::exec(tx.connection(), QStringLiteral("DELETE FROM Differentials WHERE RunNumber = ?"), {sample});
    db::Values row{{QStringLiteral("RunNumber"), sample}};
    for (int i = 0; i < DiffRows; ++i) {
        const DiffRow& r = t[size_t(i)];
        const bool named = !r.cell.trimmed().isEmpty();
        // A count typed over a counted one keeps no absolute of the old count.
        const bool counted = named && !r.count.trimmed().isEmpty();
        const QString absolute = counted ? DiffAbsolute(r.count, wbc) : QString();
        row.append({QStringLiteral("Key%1").arg(i), named ? QVariant(r.key) : db::nullText()});
        row.append({QStringLiteral("Wording%1").arg(i), named ? QVariant(r.cell) : db::nullText()});
        row.append({QStringLiteral("P%1").arg(i), counted ? QVariant(Val(r.count.trimmed())) : db::nullDouble()});
        // The absolute is stored from its rounded text, so 3.69 goes in as 3.7, the same figure
        // press puts in the row.
        row.append({QStringLiteral("A%1").arg(i),
                    absolute.isEmpty() ? db::nullDouble() : QVariant(Val(absolute))});
    }
    row.append({QStringLiteral("prndiff"), print ? 1 : 0});
    row.append({QStringLiteral("Operator"), user});
    db::insert(tx.connection(), QStringLiteral("Differentials"), row);
    tx.commit();
}

} // namespace qv
