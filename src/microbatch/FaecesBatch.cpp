/*
 * Lists faeces samples section by section for batch entry and saves the results and validation
 * ticks typed there. A section names its result columns in Faeces and the letter its validation is
 * logged under, and the queries are built from it. Loading keeps each raw stored value beside the
 * parsed cell, so that a save can tell whether another workstation changed it. SaveFaecesBatch
 * does its reads and checks inside one transaction, gathers the results of all sections into one
 * edit per sample, and writes Faeces at the end.
 */
#include "microbatch/FaecesBatch.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/InParts.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/PrintValidLog.h"
#include <QHash>

namespace qv {

namespace FaecesBatchFile {

// A cell without a colour is stored as "0", so a stored result has its three parts whatever was
// set.
QString storedColour(const StoredColour& c)
{
    return c.isEmpty() ? QStringLiteral("0") : c.text();
}

// Column names come from the fixed sections only.
const QStringList& knownColumns()
{
    // Column names cannot be bound as parameters and are pasted into the SQL text, so a name has
    // to be in this list before it is used. storedSinceRead also selects the columns in this
    // order.
    static const QStringList known{QStringLiteral("Rota"), QStringLiteral("Adeno"), QStringLiteral("ToxinAB"),
                                   QStringLiteral("HPylori"), QStringLiteral("OB0"), QStringLiteral("OB1"),
                                   QStringLiteral("OB2"), QStringLiteral("Cryptosporidium")};
    return known;
}

bool knownColumn(const QString& column)
{
    return knownColumns().contains(column);
}

// The Faeces rows stored since they were read absent, for the samples whose
// results the save writes: the result columns as stored now, read held to
// the end of the save.
QHash<qint64, QHash<QString, QVariant>> storedSinceRead(db::Connection& c,
                                                        const QList<FaecesSectionEdits>& sections)
{
    // A sample may be edited in several sections, so its number is added once. Edits that had a
    // row when read are left out: their loaded values serve for the comparison instead.
    QList<qint64> absent;
    for (const FaecesSectionEdits& se : sections)
        for (const FaecesBatchEdit& e : se.edits)
            if (!e.hasRow && !e.results.isEmpty() && !absent.contains(e.sampleId))
                absent << e.sampleId;
    QHash<qint64, QHash<QString, QVariant>> out;
    db::inParts(absent, [&](const db::Params& params, const QString& marks) {
        const QString sql = QStringLiteral("SELECT SampleID, %1 FROM Faeces WHERE SampleID IN (%2)")
                                .arg(knownColumns().join(QStringLiteral(", ")), marks) +
                            c.dialect().rowLock();
        for (const db::Row& r : db::rows(c, sql, params)) {
            QHash<QString, QVariant>& stored = out[r[0].toLongLong()];
            // Field 0 is SampleID, so column k stands at 1 + k: ToxinAB, with k = 2, is r[3].
            for (int k = 0; k < knownColumns().size(); ++k)
                stored.insert(knownColumns()[k], r[1 + k].value());
        }
    });
    return out;
}

// The refusal's one read: which of the held columns no longer hold their
// values as listed (all of them when the row is gone).
QStringList differing(db::Connection& c, qint64 sampleId, const QList<QPair<QString, QVariant>>& listed,
                      const QStringList& held)
{
    // Builds one 0 or 1 per held column, 1 meaning it no longer matches. The comparisons add their
    // parameters as they are appended, so the sample number, whose mark comes last, must be added
    // last. asked records which column each answer belongs to, since listed columns that are not
    // held are skipped.
    QString sql = QStringLiteral("SELECT ");
    db::Params params;
    QStringList asked;
    for (const auto& [column, value] : listed) {
        if (!held.contains(column))
            continue;
        if (!asked.isEmpty())
            sql += QStringLiteral(", ");
        sql += QStringLiteral("CASE WHEN ");
        db::appendSameAsLoaded(c.dialect(), column, value, sql, params);
        sql += QStringLiteral(" THEN 0 ELSE 1 END");
        asked << column;
    }
    sql += QStringLiteral(" FROM Faeces WHERE SampleID = ?");
    params << sampleId;
    const QList<db::Row> found = db::rows(c, sql, params);
    if (found.isEmpty())
        return held;
    QStringList out;
    for (int i = 0; i < asked.size(); ++i)
        if (found.first()[i].toInt() != 0)
            out << asked[i];
    // If no column differs by the time of this second read, all held ones are named, so the
    // refusal does not come with an empty list.
    return out.isEmpty() ? held : out;
}

} // namespace FaecesBatchFile

const FaecesSection& FaecesSectionOf(const QString& letter)
{
    // In each entry the letter is matched with PrintValidLog.Department, the second text is what
    // UpdatePrintValidLog is given, and the rest are the Faeces columns. A new column must also be
    // added to knownColumns(), or loading the section returns nothing.
    static const QHash<QString, FaecesSection> sections{
        {QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("ROTAADENO"), {QStringLiteral("Rota"), QStringLiteral("Adeno")}}},
        {QStringLiteral("G"), {QStringLiteral("G"), QStringLiteral("CDIFF"), {QStringLiteral("ToxinAB")}}},
        {QStringLiteral("Y"), {QStringLiteral("Y"), QStringLiteral("HPYLORI"), {QStringLiteral("HPylori")}}},
        {QStringLiteral("F"), {QStringLiteral("F"), QStringLiteral("FOB"),
                               {QStringLiteral("OB0"), QStringLiteral("OB1"), QStringLiteral("OB2")}}},
        {QStringLiteral("O"), {QStringLiteral("O"), QStringLiteral("OP"), {QStringLiteral("Cryptosporidium")}}}};
    // An unknown letter gets this empty section. Being static, it can be returned by reference
    // like the others.
    static const FaecesSection none;
    const auto it = sections.constFind(letter);
    return it == sections.constEnd() ? none : *it;
}

namespace FaecesBatchFile {

// SampleID, Valid, whether a Faeces row is stored, then the section's columns.
FaecesBatchRow rowOf(const FaecesSection& s, const db::Row& r)
{
    FaecesBatchRow row;
    row.sampleId = r[0].toLongLong();
    row.validated = r[1].toBool();
    row.hasRow = r[2].toBool();
    for (int i = 0; i < s.columns.size(); ++i) {
        // The raw value is kept untrimmed and unparsed because the save compares it with the
        // database; the cell below is for display and editing. Without a Faeces row it stays a
        // null QVariant.
        row.stored << (row.hasRow ? r[3 + i].value() : QVariant());
        ColouredCell c = ColouredCell::parse(r[3 + i].trimmed());
        c.text = c.text.trimmed();
        row.results << c;
    }
    return row;
}

} // namespace FaecesBatchFile

QList<FaecesBatchRow> LoadFaecesBatch(const FaecesSection& s, const BatchWindow& window, BatchSelection selection)
{
    // Unresulted needs at least one of the section's tests requested and all its columns blank;
    // unvalidated needs at least one column filled. A sample with Rota filled and Adeno blank is
    // therefore listed as unvalidated, not as unresulted. The unvalidated list does not look at
    // the request flags, though the sample must have a FaecalRequests row.
    QStringList results, flags, empty;
    for (const QString& c : s.columns) {
        if (!FaecesBatchFile::knownColumn(c))
            return {};
        results << QStringLiteral("f.") + c;
        flags << QStringLiteral("r.%1 = 1").arg(c);
        empty << QStringLiteral("COALESCE(TRIM(f.%1), '') = ''").arg(c);
    }
    const QString head = QStringLiteral("SELECT r.SampleID, COALESCE(p.Valid, 0) AS Valid, "
                                        "CASE WHEN f.SampleID IS NULL THEN 0 ELSE 1 END AS HasRow, ") +
                         results.join(QStringLiteral(", "));
    // A left join, so that a sample with no log row for the section stays in the list and counts
    // as not validated through COALESCE.
    const QString valid = QStringLiteral("LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = ? ");
    const QString window_ = QStringLiteral("r.DateTimeOfRecord >= ? AND r.DateTimeOfRecord < ? ");
    const QString sql =
        selection == BatchSelection::Unresulted
            ? QString(head + QStringLiteral(" FROM FaecalRequests r ") + valid +
                  QStringLiteral("LEFT JOIN Faeces f ON f.SampleID = r.SampleID WHERE ") + window_ +
                  QStringLiteral("AND (") + flags.join(QStringLiteral(" OR ")) +
                  QStringLiteral(") AND COALESCE(p.Valid, 0) = 0 AND ") + empty.join(QStringLiteral(" AND ")) +
                  QStringLiteral(" ORDER BY r.SampleID"))
            : QString(head + QStringLiteral(" FROM Faeces f JOIN FaecalRequests r ON r.SampleID = f.SampleID ") +
                      valid + QStringLiteral("WHERE ") + window_ +
                      QStringLiteral("AND COALESCE(p.Valid, 0) = 0 AND NOT (") + empty.join(QStringLiteral(" AND ")) +
                      QStringLiteral(") ORDER BY r.SampleID"));
    QList<FaecesBatchRow> out;
    // Both statements have the section letter's mark in the join, ahead of the two window marks,
    // so one parameter list fits either.
    for (const db::Row& r : db::rows(0, sql, {s.letter, window.from(), window.before()}))
        out << FaecesBatchFile::rowOf(s, r);
    return out;
}

// Reads the given samples again whatever their date, results or validation, in the order given. A
// sample without a FaecalRequests row gives no row, so the answer can be shorter than the list
// asked for.
QList<FaecesBatchRow> ReadFaecesRows(const FaecesSection& s, const QList<qint64>& samples)
{
    QStringList results;
    for (const QString& c : s.columns) {
        if (!FaecesBatchFile::knownColumn(c))
            return {};
        results << QStringLiteral("f.") + c;
    }
    const QString sql = QStringLiteral("SELECT r.SampleID, COALESCE(p.Valid, 0) AS Valid, "
                                       "CASE WHEN f.SampleID IS NULL THEN 0 ELSE 1 END AS HasRow, ") +
                        results.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM FaecalRequests r LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID "
                                       "AND p.Department = ? LEFT JOIN Faeces f ON f.SampleID = r.SampleID "
                                       "WHERE r.SampleID = ?");
    QList<FaecesBatchRow> out;
    for (const qint64 id : samples)
        for (const db::Row& r : db::rows(0, sql, {s.letter, id}))
            out << FaecesBatchFile::rowOf(s, r);
    return out;
}

// Joins text, fore colour and back colour with bars: "Negative" without colours becomes
// "Negative|0|0". Blank text gives a null string and drops the colours, so a cleared cell does not
// leave "|0|0" behind to count as a result.
QString StoredFaecesResult(const ColouredCell& cell)
{
    if (cell.text.trimmed().isEmpty())
        return QString();
    return cell.text + QLatin1Char('|') + FaecesBatchFile::storedColour(cell.fore) + QLatin1Char('|') +
           FaecesBatchFile::storedColour(cell.back);
}

QList<qint64> SaveFaecesBatch(const QList<FaecesSectionEdits>& sections, const QString& user, const QDateTime& now)
{
    // Samples whose typed results were not written because the section was validated meanwhile;
    // the caller gets them back.
    QList<qint64> kept;
    // One edit of the Faeces row a sample: the sections of one screen share it.
    QList<db::RowEdit> rows;
    // Maps a sample to its index in rows. An index stays good when rows grows, where a pointer or
    // reference might not.
    QHash<qint64, qsizetype> rowOf;
    db::Transaction t;
    db::Connection& c = t.connection();
    const QHash<qint64, QHash<QString, QVariant>> storedSince = FaecesBatchFile::storedSinceRead(c, sections);
    for (const FaecesSectionEdits& se : sections) {
        for (const FaecesBatchEdit& e : se.edits) {
            // A sample validated in the section meanwhile keeps its stored results,
            // and who validated it (the log row held to the end of the save).
            const bool validNow = db::lockValueSet(
                db::scalar(c,
                           QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND Department = ?") +
                               c.dialect().rowLock(),
                           {e.sampleId, se.section.letter})
                    .value());
            // A tick validates what was listed: the section's columns not
            // written here must still hold their values as read.
            if (e.validation && *e.validation && !validNow && e.hasRow) {
                // Builds one query that finds the row only if every held column still has its
                // listed value. Columns written by this same edit are left out, as their loaded
                // values go into the row edit. With Rota and Adeno listed and Adeno written, Rota
                // alone is checked.
                QString sql = QStringLiteral("SELECT 1 FROM Faeces WHERE SampleID = ?");
                db::Params params{e.sampleId};
                QStringList held;
                for (const auto& [column, value] : e.listed) {
                    bool written = false;
                    for (const auto& r : e.results)
                        written = written || r.first.compare(column, Qt::CaseInsensitive) == 0;
                    if (written || !FaecesBatchFile::knownColumn(column))
                        continue;
                    sql += QStringLiteral(" AND ");
                    db::appendSameAsLoaded(c.dialect(), column, value, sql, params);
                    held << column;
                }
                // No match means a value changed or the row is gone; either way the tick would
                // validate something the user did not see.
                if (!held.isEmpty() && !db::exists(c, sql, params))
                    throw db::ChangedElsewhere(QStringLiteral("Faeces"), {{QStringLiteral("SampleID"), e.sampleId}},
                                               FaecesBatchFile::differing(c, e.sampleId, e.listed, held), sql,
                                               __LINE__);
            }
            // A sample can be validated in more than one section, hence the check for duplicates.
            // A tick without results does not put it here.
            if (!e.results.isEmpty() && validNow && !kept.contains(e.sampleId))
                kept << e.sampleId;
            if (!e.results.isEmpty() && !validNow) {
                // A row read absent and stored since (by the sample screen or
                // another batch): the section's results stored there are what
                // another workstation changed; with none, the section still
                // shows what was listed and is written over as it is now.
                const auto since = storedSince.constFind(e.sampleId);
                if (since != storedSince.constEnd()) {
                    QStringList elsewhere;
                    for (const QString& column : se.section.columns)
                        if (!since->value(column).toString().trimmed().isEmpty())
                            elsewhere << column;
                    if (!elsewhere.isEmpty())
                        throw db::ChangedElsewhere(QStringLiteral("Faeces"),
                                                   {{QStringLiteral("SampleID"), e.sampleId}}, elsewhere, QString(),
                                                   __LINE__);
                }
                if (!rowOf.contains(e.sampleId)) {
                    rowOf.insert(e.sampleId, rows.size());
                    // A row stored since the read counts as existing, so it is updated and not
                    // inserted a second time.
                    rows.append(db::RowEdit{QStringLiteral("Faeces"), {{QStringLiteral("SampleID"), e.sampleId}},
                                            e.hasRow || since != storedSince.constEnd()});
                }
                db::RowEdit& edit = rows[rowOf.value(e.sampleId)];
                for (qsizetype k = 0; k < e.results.size(); ++k) {
                    const auto& [column, cell] = e.results[k];
                    // The value to compare against is the one just read if the row appeared
                    // meanwhile, otherwise the one loaded with the list. loaded is matched to
                    // results by index, so both lists must keep the same order.
                    if (FaecesBatchFile::knownColumn(column))
                        edit.set(column, since != storedSince.constEnd() ? since->value(column) : e.loaded.value(k),
                                 StoredFaecesResult(cell));
                }
            }
            // Logged only when the tick differs from what is stored, so a sample already validated
            // keeps who validated it. Clearing a tick does not let results of the same edit
            // through: validNow was read before.
            if (e.validation && *e.validation != validNow)
                UpdatePrintValidLog(e.sampleId, se.section.section, *e.validation ? LogSet : LogClear, LogClear,
                                    user, now);
        }
    }
    // Written after the loops, so a refusal for any sample comes before the first change to
    // Faeces. A sample edited in sections A and F has one edit here, with up to five columns.
    db::writeEdits(t.connection(), rows, {{QStringLiteral("UserName"), user}});
    t.commit();
    return kept;
}

} // namespace qv
