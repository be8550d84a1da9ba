/*
 * Turns the stored antibiotic dictionary into grid rows, and the edited grid back into edits of
 * single columns. LoadAntibiotics can fill an EditRows with the raw values; AntibioticEdits later
 * compares the grid with it, and SaveAntibioticEdits writes the outcome. When the dictionary was
 * changed elsewhere, RetakeAntibiotics lays the grid over a fresh load so the save can be tried
 * again. Loaded rows are known by the antibiotic's name as stored, and the cell positions set by
 * AntibioticCells are relied on by the rest.
 */
#include "microbatch/Antibiotics.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

namespace AntibioticsFile {
// Only a stored 0 excludes.
bool allowed(const db::Field& f)
{
    return f.isEmpty() || f.toString().trimmed() != QLatin1String("0");
}

// A restriction: ticked (allowed) unless 0 is stored; stored 1 or 0.
BoxRule restriction()
{
    // Must agree with allowed(): null, blank or "1" shows as "1", and "0" shows as "0" even with
    // blanks round it. If the two differed, a box nobody touched could look edited against its
    // loaded value.
    BoxRule r = BoxRule::flag();
    r.showWith([](const QVariant& v) {
        const QString t = v.isNull() ? QString() : v.toString().trimmed();
        return t == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
    });
    return r;
}

QList<QPair<QString, BoxRule>> columns()
{
    return {{QStringLiteral("Code"), BoxRule::text()},
            {QStringLiteral("AllowIfPregnant"), restriction()},
            {QStringLiteral("AllowIfOutPatient"), restriction()},
            {QStringLiteral("AllowIfChild"), restriction()},
            {QStringLiteral("AllowIfPenAll"), restriction()},
            {QStringLiteral("ReportName"), BoxRule::text()},
            {QStringLiteral("MystriaName"), BoxRule::text()}};
}

// Each number is a position in the list AntibioticCells builds, so the two must change together.
// Position 1, the name, is absent because it is the row's key and is read with cells.value(1).
CellColumns cellColumns()
{
    return {{QStringLiteral("Code"), 0},          {QStringLiteral("AllowIfPregnant"), 2},
            {QStringLiteral("AllowIfOutPatient"), 3}, {QStringLiteral("AllowIfChild"), 4},
            {QStringLiteral("AllowIfPenAll"), 5},  {QStringLiteral("ReportName"), 6},
            {QStringLiteral("MystriaName"), 7}};
}
} // namespace AntibioticsFile

QString AntibioticsLoadedKey(const Antibiotic& a)
{
    return a.AntibioticName;
}

QStringList AntibioticCells(const Antibiotic& a)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {a.Code, a.AntibioticName, flag(a.AllowIfPregnant), flag(a.AllowIfOutPatient), flag(a.AllowIfChild),
            flag(a.AllowIfPenAll), a.ReportName, a.MystriaName};
}

QList<Antibiotic> LoadAntibiotics(EditRows* loaded)
{
    using namespace AntibioticsFile;
    if (loaded) {
        loaded->clear();
        loaded->setColumns(columns());
    }
    QList<Antibiotic> out;
    // A null ListOrder sorts as 0, ahead of rows numbered from 1; the name settles ties.
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, AntibioticName, AllowIfPregnant, AllowIfOutPatient, AllowIfChild, "
                                     "AllowIfPenAll, ReportName, MystriaName, ListOrder FROM Antibiotics "
                                     "ORDER BY COALESCE(ListOrder, 0), AntibioticName")) {
        out.append(Antibiotic{r["Code"].toString(), r["AntibioticName"].toString(),
                              allowed(r["AllowIfPregnant"]), allowed(r["AllowIfOutPatient"]),
                              allowed(r["AllowIfChild"]), allowed(r["AllowIfPenAll"]), r["ReportName"].toString(),
                              r["MystriaName"].toString()});
        if (loaded) {
            // Raw values are kept, nulls included, because the struct has already turned nulls
            // into empty text or true. ListOrder has no field in the struct, yet AntibioticEdits
            // needs it to number the rows.
            QHash<QString, QVariant> values;
            for (const char* c : {"Code", "AllowIfPregnant", "AllowIfOutPatient", "AllowIfChild", "AllowIfPenAll",
                                  "ReportName", "MystriaName", "ListOrder"})
                values.insert(QString::fromLatin1(c), r[QString::fromLatin1(c)].value());
            loaded->add(AntibioticsLoadedKey(out.last()), {{QStringLiteral("AntibioticName"), r["AntibioticName"].value()}},
                        values);
        }
    }
    return out;
}

// Compares just the loaded rows still in the grid, so adding or removing rows is no reordering.
// With A, B, C loaded, a grid of A, a new row, C gives A, C on both sides and false; a grid of C,
// A gives C, A against A, C and true.
bool AntibioticsReordered(const EditRows& loaded, const QList<ListedRow>& rows)
{
    QStringList now, base;
    for (const ListedRow& r : rows)
        if (!r.origin.isEmpty() && loaded.has(r.origin) && !now.contains(r.origin))
            now.append(r.origin);
    for (const QString& k : loaded.keys())
        if (now.contains(k))
            base.append(k);
    return now != base;
}

QList<db::RowEdit> AntibioticEdits(const EditRows& loaded, const QList<ListedRow>& rows)
{
    using namespace AntibioticsFile;
    QList<db::RowEdit> out = ListedRowEdits(loaded, QStringLiteral("Antibiotics"), cellColumns(), rows,
                                            [](const QStringList& cells) {
                                                return db::Values{{QStringLiteral("AntibioticName"), cells.value(1).trimmed()}};
                                            });
    const bool reordered = AntibioticsReordered(loaded, rows);
    int highest = 0;
    for (const QString& k : loaded.keys())
        highest = std::max(highest, loaded.loaded(k, QStringLiteral("ListOrder")).toInt());
    int added = 0;
    for (int i = 0; i < rows.size(); ++i) {
        db::RowEdit& e = out[i];
        const int place = i + 1;
        if (rows[i].cells.value(1).trimmed().isEmpty()) {
            e.changes.clear(); // the blank row of an empty list keeps its place only
            continue;
        }
        if (!e.existed) {
            ++added;
            // Without a reorder the stored rows keep their numbers, which may have gaps, so an
            // added row goes above the largest. With five stored rows, highest 9 and rows added at
            // places 6 and 7, these get 10 and 11; after a reorder they get 6 and 7.
            e.set(QStringLiteral("ListOrder"), QVariant(), reordered ? place : std::max(place, highest + added));
            for (const char* c : {"ReportName", "MystriaName"})
                if (!e.change(QLatin1String(c)))
                    e.set(QLatin1String(c), QVariant(), QString());
            continue;
        }
        const QVariant stored = loaded.loaded(rows[i].origin, QStringLiteral("ListOrder"));
        // Moving C before B in A, B, C numbered 1, 2, 3 writes C as 2 and B as 3; A already has
        // its number and gets no change.
        if (reordered && (stored.isNull() || stored.toInt() != place))
            e.set(QStringLiteral("ListOrder"), stored, place);
    }
    return out;
}

QList<ListedRow> RetakeAntibiotics(const EditRows& loaded, const QList<ListedRow>& rows,
                                   const QList<Antibiotic>& stored)
{
    QList<ListedRow> storedRows;
    for (const Antibiotic& a : stored)
        storedRows.append({AntibioticCells(a), AntibioticsLoadedKey(a)});
    // Both sides are trimmed and case-folded, so a name that differs only in case or outer blanks
    // is still the same antibiotic.
    const ListedIdentity identity{[](const QString& key) { return key.trimmed().toCaseFolded(); },
                                  [](const QStringList& cells) { return cells.value(1).trimmed().toCaseFolded(); }};
    return RetakeListedRows(loaded, AntibioticsFile::cellColumns(), rows, storedRows, identity,
                            AntibioticsReordered(loaded, rows));
}

AntibioticCodeTaken::AntibioticCodeTaken(const QString& c, const QString& b)
    : std::runtime_error("antibiotic code already used"), code(c), by(b)
{
}

QString AntibioticCodeTaken::text() const
{
    // The two-argument arg() fills both places in one pass, so a code that itself contains "%2" is
    // shown as typed.
    return QStringLiteral("Code %1 is already used by %2. Nothing was saved; your entries are still on the screen.")
        .arg(code, by);
}

void SaveAntibioticEdits(const QList<db::RowEdit>& edits)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    // Two workstations giving two antibiotics one code at once: the later
    // waits here and then finds the code taken.
    db::holdUntilCommit(c, QStringLiteral("Antibiotics.Code"));
    const auto folded = [](const QVariant& v) { return v.toString().trimmed().toCaseFolded(); };
    QHash<QString, QString> holder; // code as compared -> name
    QSet<QString> recoded;          // the antibiotics whose codes the edits replace
    // Antibiotics being recoded are left out of holder, so two can swap codes in one save: with A
    // going from X1 to X2 and B from X2 to X1, neither old code counts as held.
    for (const db::RowEdit& e : edits)
        if (e.change(QStringLiteral("Code")))
            for (const auto& k : e.key)
                if (k.first == QLatin1String("AntibioticName"))
                    recoded.insert(folded(k.second));
    for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Code, AntibioticName FROM Antibiotics")))
        if (!recoded.contains(folded(r["AntibioticName"].value())) && !r["Code"].trimmed().isEmpty())
            holder.insert(folded(r["Code"].value()), r["AntibioticName"].trimmed());
    // Checked before the first write. An empty code is passed over, so several antibiotics may
    // have none.
    for (const db::RowEdit& e : edits)
        if (const db::ColumnChange* code = e.change(QStringLiteral("Code")))
            if (const QString k = folded(code->now); !k.isEmpty() && holder.contains(k))
                throw AntibioticCodeTaken(code->now.toString().trimmed(), holder.value(k));
    SaveListedEdits(edits);
    t.commit();
}

qint64 SensitivitiesUnderCode(const QString& code)
{
    // A blank code would otherwise count the results stored with a blank code.
    if (code.trimmed().isEmpty())
        return 0;
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE UPPER(TRIM(AntibioticCode)) = ?"),
                      {code.trimmed().toUpper()})
        .toLongLong();
}

} // namespace qv
