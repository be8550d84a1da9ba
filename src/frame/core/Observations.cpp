/*
 * Reads and writes free-text comments keyed by sample number and discipline, and keeps those read
 * in a list counted from 1. Load fetches the disciplines asked for in one query and collects the
 * comments that still have text. Save turns the sample text into a number, then deletes or upserts
 * one row per pair inside a single transaction. Both work inside trap, so a failure reaches the
 * caller as a missing collection or -1.
 */
#include "frame/core/Observations.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basText.h"

namespace qv {

namespace {

namespace observations {
const QString Module = QStringLiteral("Observations");
} // namespace observations

// Callers subtract 1 after this check: with three items, 0 and 4 both fail, and an empty
// collection refuses every index.
void checkIndex(long index, long count)
{
    if (index < 1 || index > count)
        fail(QStringLiteral("Observation %1 of %2: subscript out of range").arg(index).arg(count));
}

namespace observations {
qint64 sampleNumber(const QString& text)
{
    // Whole numbers are parsed directly because a double is exact only up to 2^53; text such as
    // "12.0" fails here and goes through CDbl.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    if (IsNumeric(text))
        return CLng(CDbl(text));
    fail(QStringLiteral("Type mismatch: \"%1\" is not a sample number").arg(text));
}
} // namespace observations

// A comment as it is stored: blanks trimmed, leading line breaks removed;
// empty when nothing but blanks and line breaks is left.
QString storedForm(const QString& comment)
{
    // Only blanks are trimmed at the ends, as the old quoting did; tabs and line
    // breaks stay.
    QString t = comment;
    // b and e bound a half-open range: "  ab " ends with b = 2 and e = 4, and blanks alone end
    // with b == e, which gives an empty text.
    qsizetype b = 0, e = t.size();
    while (b < e && t[b] == QLatin1Char(' '))
        ++b;
    while (e > b && t[e - 1] == QLatin1Char(' '))
        --e;
    t = t.mid(b, e - b);
    RemoveLeadingCrLf(t);
    if (t.trimmed().isEmpty())
        return {};
    return t;
}

} // namespace

// The reference points into the list, so a later Add or Remove may invalidate it.
Observation& Observations::Add(const Observation& ob)
{
    m_items.append(ob);
    return m_items.last();
}

Observation& Observations::Item(long index)
{
    checkIndex(index, Count());
    return m_items[index - 1];
}

const Observation& Observations::Item(long index) const
{
    checkIndex(index, Count());
    return m_items[index - 1];
}

void Observations::Remove(long index)
{
    checkIndex(index, Count());
    m_items.removeAt(index - 1);
}

std::optional<Observations> Observations::Load(double SampleID, const QStringList& Disciplines, int site)
{
    Observations result;
    trap(observations::Module, QStringLiteral("Load"), [&] {
        // Leaves the lambda only; the empty result then becomes nullopt below. Without it the
        // query would hold "IN ()", which PostgreSQL rejects.
        if (Disciplines.isEmpty())
            return;
        QStringList marks;
        db::Params params{qint64(qRound64(SampleID))};
        for (const QString& d : Disciplines) {
            marks.append(QStringLiteral("?"));
            params.append(d);
        }
        const QString sql =
            QStringLiteral("SELECT SampleID, Discipline, Comment, DateTimeOfRecord, UserName FROM Observations "
                           "WHERE SampleID = ? AND Discipline IN (%1) ORDER BY Discipline")
                .arg(marks.join(QStringLiteral(", ")));
        for (const db::Row& r : db::rows(site, sql, params)) {
            Observation ob;
            ob.SampleID = r[QStringLiteral("SampleID")].toDouble();
            ob.Discipline = r[QStringLiteral("Discipline")].toString();
            QString comment = r[QStringLiteral("Comment")].toString();
            ob.Comment = RemoveLeadingCrLf(comment);
            const QDateTime when = r[QStringLiteral("DateTimeOfRecord")].toDateTime();
            ob.DateTimeOfRecord = when.isValid() ? Format(when, QStringLiteral("dd/MM/yyyy HH:nn:ss")) : QString();
            ob.UserName = r[QStringLiteral("UserName")].toString();
            // Tested after the line breaks are removed, so a row holding nothing else is left out.
            if (!ob.Comment.isEmpty())
                result.Add(ob);
        }
    });
    if (result.Count() == 0)
        return std::nullopt;
    return result;
}

long Observations::Save(const QString& SampleID, bool OverWrite, const QList<QPair<QString, QString>>& Pairs,
                        int site)
{
    const bool saved = trap(observations::Module, QStringLiteral("Save"), [&] {
        const qint64 sample = observations::sampleNumber(SampleID);
        // Appending: after one blank, or alone when nothing is stored.
        const QString update =
            OverWrite ? QStringLiteral("excluded.Comment")
                      : QStringLiteral("CASE WHEN Observations.Comment IS NULL OR trim(Observations.Comment) = '' "
                                       "THEN excluded.Comment ELSE Observations.Comment || ' ' || excluded.Comment END");
        db::Transaction tx(site);
        for (const auto& [discipline, comment] : Pairs) {
            const QString t = storedForm(comment);
            // An empty comment deletes the row even when OverWrite is false.
            if (t.isEmpty()) {
                db::exec(site, QStringLiteral("DELETE FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                         {sample, discipline});
                continue;
            }
            // On conflict only Comment is set, so the first writer's UserName stays. Appending "B"
            // to a stored "A" gives "A B", and a discipline listed twice in Pairs appends twice.
            db::exec(site,
                     QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment, UserName) "
                                    "VALUES (?, ?, ?, ?) ON CONFLICT (SampleID, Discipline) DO UPDATE SET Comment = %1")
                         .arg(update),
                     {sample, discipline, t, UserName});
        }
        tx.commit();
    });
    return saved ? 0 : -1;
}

} // namespace qv
