/*
 * Lists urine samples with their microscopy results and saves what was entered for them. Every
 * read goes through one column list and `rowOf`, which gives a row the parsed results for the
 * screen and the seven raw values for the save. The save compares the shown results with the
 * listed ones to find the changed columns, and hands over the raw values as what the database
 * should still hold. Changes and validations of a whole batch share one transaction, and a sample
 * changed elsewhere ends it with `db::ChangedElsewhere`.
 */
#include "microbatch/UrineBatch.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/InParts.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basShared.h"
#include "micro/PrintValidLog.h"
#include <QHash>

namespace qv {

namespace UrineBatchFile {

// Null and blank both count as empty, and so does a sample with no `Urine` row, whose columns the
// outer join gives as null. Without COALESCE the comparison with null would not be true and those
// samples would be missing from the unresulted list. `LoadUrineBatch` also uses the condition
// negated, hence its brackets there.
const QString ResultsEmpty = QStringLiteral(
    "COALESCE(TRIM(u.WCC), '') = '' AND COALESCE(TRIM(u.RCC), '') = '' AND COALESCE(TRIM(u.Crystals), '') = '' AND "
    "COALESCE(TRIM(u.Casts), '') = '' AND COALESCE(TRIM(u.Misc0), '') = '' AND COALESCE(TRIM(u.Misc1), '') = '' AND "
    "COALESCE(TRIM(u.Misc2), '') = ''");

// Trimmed twice: once around the stored value, and once around the text after the colours are
// split off, where a value such as "5 |0|0" leaves a blank.
ColouredCell readColoured(const QString& stored)
{
    ColouredCell c = ColouredCell::parse(stored.trimmed());
    c.text = c.text.trimmed();
    return c;
}

// A colour that is not set is written as "0", so the stored value keeps its three parts.
QString storedColour(const StoredColour& c)
{
    return c.isEmpty() ? QStringLiteral("0") : c.text();
}

// SampleID, WCC to Misc2, Valid, HasRow.
UrineBatchRow rowOf(const db::Row& r)
{
    // Reads by position, so it depends on the column order of `RowColumns`: 0 is the sample, 1 to
    // 7 the results, 8 the validation, 9 whether a `Urine` row exists.
    UrineBatchRow row;
    row.sampleId = r[0].toLongLong();
    row.results.wcc = readColoured(r[1].toString());
    row.results.rcc = readColoured(r[2].toString());
    row.results.crystals = r[3].trimmed();
    row.results.casts = r[4].trimmed();
    for (int i = 0; i < 3; ++i)
        row.results.misc[size_t(i)] = r[5 + i].trimmed();
    row.validated = r[8].toBool();
    row.hasRow = r[9].toBool();
    // The untrimmed values, kept for the save to compare with the database; the parsed results
    // above could not serve, having lost their blanks. Without a row these are seven nulls, so the
    // list has the same length either way.
    for (int i = 0; i < 7; ++i)
        row.stored << (row.hasRow ? r[1 + i].value() : QVariant());
    return row;
}

// The seven results in their stored form, in the order of UrineResultColumns.
QStringList storedForms(const UrineMicroscopy& m)
{
    // A blank result becomes a null string, so clearing a cell with blanks and emptying it are the
    // same; other text is kept as typed.
    auto plain = [](const QString& s) { return s.trimmed().isEmpty() ? QString() : s; };
    return {StoredUrineColoured(m.wcc), StoredUrineColoured(m.rcc), plain(m.crystals), plain(m.casts),
            plain(m.misc[0]), plain(m.misc[1]), plain(m.misc[2])};
}

// The Urine rows stored since they were listed absent, for the samples whose
// results the save writes or validates: each one's seven results as stored
// now, read held to the end of the save.
QHash<qint64, QList<QVariant>> storedSinceListed(db::Connection& c, const QList<UrineBatchEdit>& edits)
{
    // Samples listed with a row are left out, since their values as read are already in
    // `listed.stored`; an edit that only takes a sample out of the batch needs no results either.
    QList<qint64> absent;
    for (const UrineBatchEdit& e : edits)
        if ((e.results || e.validate) && !e.listed.hasRow)
            absent << e.sampleId;
    QHash<qint64, QList<QVariant>> out;
    // Runs on the caller's connection, so the row lock belongs to the save's transaction. A sample
    // that is not in the result still had no row when this was read.
    db::inParts(absent, [&](const db::Params& params, const QString& marks) {
        const QString sql = QStringLiteral("SELECT SampleID, WCC, RCC, Crystals, Casts, Misc0, Misc1, Misc2 FROM "
                                           "Urine WHERE SampleID IN (%1)")
                                .arg(marks) +
                            c.dialect().rowLock();
        for (const db::Row& r : db::rows(c, sql, params)) {
            QList<QVariant> stored;
            // Column 0 is the sample number, hence the shift by one; the list ends up in the order
            // of `UrineResultColumns`.
            for (int k = 0; k < 7; ++k)
                stored << r[1 + k].value();
            out.insert(r[0].toLongLong(), stored);
        }
    });
    return out;
}

// The statements that follow must name their tables r, u and p. A sample without a row in the
// validation log counts as not validated, and HasRow tells a missing `Urine` row from one whose
// results are all null.
const QString RowColumns = QStringLiteral(
    "SELECT r.SampleID, u.WCC, u.RCC, u.Crystals, u.Casts, u.Misc0, u.Misc1, u.Misc2, COALESCE(p.Valid, 0) AS Valid, "
    "CASE WHEN u.SampleID IS NULL THEN 0 ELSE 1 END AS HasRow ");

} // namespace UrineBatchFile

const QStringList& UrineResultColumns()
{
    // The position in this list ties everything together: `storedForms`, the raw values of a row
    // and those of `storedSinceListed` all use it, and the save walks them with one index.
    static const QStringList columns{QStringLiteral("WCC"),   QStringLiteral("RCC"),   QStringLiteral("Crystals"),
                                     QStringLiteral("Casts"), QStringLiteral("Misc0"), QStringLiteral("Misc1"),
                                     QStringLiteral("Misc2")};
    return columns;
}

QList<UrineBatchRow> ReadUrineRows(const QList<qint64>& samples)
{
    QList<UrineBatchRow> out;
    // Samples with no `UrineRequests` row do not come back, so the result can be shorter than the
    // list asked for. The sort holds within each part only.
    db::inParts(samples, [&](const db::Params& params, const QString& marks) {
        const QString sql = UrineBatchFile::RowColumns +
                            QStringLiteral("FROM UrineRequests r LEFT JOIN Urine u ON u.SampleID = r.SampleID "
                                           "LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = "
                                           "'U' WHERE r.SampleID IN (%1) ORDER BY r.SampleID")
                                .arg(marks);
        for (const db::Row& r : db::rows(0, sql, params))
            out << UrineBatchFile::rowOf(r);
    });
    return out;
}

QList<UrineBatchRow> LoadUrineBatch(const BatchWindow& window, BatchSelection selection)
{
    const QString& columns = UrineBatchFile::RowColumns;
    const QString validJoin =
        QStringLiteral("LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = 'U' ");
    // The start is included and the end is not, so windows that follow each other share no sample.
    const QString inWindow = QStringLiteral("r.DateTimeOfRecord >= ? AND r.DateTimeOfRecord < ? ");
    // Unresulted samples start from the requests, with `Urine` joined loosely, so that one without
    // a row is found; validation is read but does not exclude them. The other choice needs a
    // `Urine` row with at least one result and no validation. Both branches take the same two
    // parameters in the same order.
    const QString sql =
        selection == BatchSelection::Unresulted
            ? columns + QStringLiteral("FROM UrineRequests r LEFT JOIN Urine u ON u.SampleID = r.SampleID ") +
                  validJoin + QStringLiteral("WHERE ") + inWindow + QStringLiteral("AND ") +
                  UrineBatchFile::ResultsEmpty + QStringLiteral(" ORDER BY r.SampleID")
            : columns + QStringLiteral("FROM Urine u JOIN UrineRequests r ON r.SampleID = u.SampleID ") + validJoin +
                  QStringLiteral("WHERE ") + inWindow + QStringLiteral("AND COALESCE(p.Valid, 0) = 0 AND NOT (") +
                  UrineBatchFile::ResultsEmpty + QStringLiteral(") ORDER BY r.SampleID");
    QList<UrineBatchRow> out;
    for (const db::Row& r : db::rows(0, sql, {window.from(), window.before()}))
        out.append(UrineBatchFile::rowOf(r));
    return out;
}

QString StoredUrineColoured(const ColouredCell& cell)
{
    // Without text the colours are dropped as well, so an emptied cell is stored as empty and not
    // as "|0|0", which the tests for empty results would take for a result. The text "5" without
    // colours gives "5|0|0".
    if (cell.text.trimmed().isEmpty())
        return QString();
    return cell.text + QLatin1Char('|') + UrineBatchFile::storedColour(cell.fore) + QLatin1Char('|') +
           UrineBatchFile::storedColour(cell.back);
}

bool SameUrineResults(const UrineMicroscopy& a, const UrineMicroscopy& b)
{
    auto plain = [](const QString& s) { return s.trimmed(); };
    // Comparing stored forms makes a change of colour alone count as a difference, while two cells
    // without text are equal whatever their colours.
    return StoredUrineColoured(a.wcc) == StoredUrineColoured(b.wcc) &&
           StoredUrineColoured(a.rcc) == StoredUrineColoured(b.rcc) && plain(a.crystals) == plain(b.crystals) &&
           plain(a.casts) == plain(b.casts) && plain(a.misc[0]) == plain(b.misc[0]) &&
           plain(a.misc[1]) == plain(b.misc[1]) && plain(a.misc[2]) == plain(b.misc[2]);
}

UrineMicroscopy UrineRetaken(const UrineMicroscopy& shown, const UrineMicroscopy& listed, const UrineMicroscopy& now)
{
    auto plain = [](const QString& s) { return s.trimmed(); };
    // Starts from what is stored now and puts back only what the user changed since the listing.
    // With WCC listed as 5 and now 8, a cell still showing 5 becomes 8, but one the user set to 6
    // stays 6. A coloured cell is taken whole, so a change of colour alone brings the shown text
    // with it.
    UrineMicroscopy out = now;
    if (StoredUrineColoured(shown.wcc) != StoredUrineColoured(listed.wcc))
        out.wcc = shown.wcc;
    if (StoredUrineColoured(shown.rcc) != StoredUrineColoured(listed.rcc))
        out.rcc = shown.rcc;
    if (plain(shown.crystals) != plain(listed.crystals))
        out.crystals = shown.crystals;
    if (plain(shown.casts) != plain(listed.casts))
        out.casts = shown.casts;
    for (size_t k = 0; k < 3; ++k)
        if (plain(shown.misc[k]) != plain(listed.misc[k]))
            out.misc[k] = shown.misc[k];
    return out;
}

QString UrineBatchRefusal(const QList<UrineBatchEdit>& edits)
{
    // Goes by the validation as listed and reads no sample's present state; `SaveUrineBatch`
    // checks that again. The message shows the sample number without the offset.
    for (const UrineBatchEdit& e : edits)
        if (e.results && e.listed.validated)
            return QStringLiteral("Sample %1 was validated when the list was read: its results cannot be changed "
                                  "here while it stays validated. Nothing was saved; your entries are still on the "
                                  "screen.")
                .arg(e.sampleId - MicroOffset());
    return {};
}

void SaveUrineBatch(const QList<UrineBatchEdit>& edits, const QString& user, const QDateTime& now)
{
    db::Transaction t;
    QList<db::RowEdit> rows;
    // Read before the loop, so one look covers all samples, and held by the row lock while the
    // edits are prepared.
    const QHash<qint64, QList<QVariant>> storedSince = UrineBatchFile::storedSinceListed(t.connection(), edits);
    for (const UrineBatchEdit& e : edits) {
        // Taken before this edit sets its own validation, so results and a tick for the same
        // sample can be saved together.
        const bool validNow = ValidStatus4MicroDept(e.sampleId, QStringLiteral("U"));
        // Results are never written into a validated section: the batch has
        // no road to take a validation back, and a report validated (perhaps
        // printed) must not change under it.
        if (e.results && validNow)
            throw db::ChangedElsewhere(QStringLiteral("PrintValidLog"), {{QStringLiteral("SampleID"), e.sampleId}},
                                       {QStringLiteral("Valid")}, QString(), 0, {QStringLiteral("Valid")});
        db::RowEdit row{QStringLiteral("Urine"), {{QStringLiteral("SampleID"), e.sampleId}}, e.listed.hasRow};
        QList<QVariant> stored = e.listed.stored;
        // A row listed without results and stored since: the results stored
        // there are what another workstation changed; a row holding none (a
        // log-in's) still shows what was listed and is written over as it is.
        if (const auto since = storedSince.constFind(e.sampleId); since != storedSince.constEnd()) {
            // Names just the columns that now hold text, for the exception to report.
            QStringList elsewhere;
            for (qsizetype k = 0; k < UrineResultColumns().size(); ++k)
                if (!since->value(k).toString().trimmed().isEmpty())
                    elsewhere << UrineResultColumns()[k];
            if (!elsewhere.isEmpty())
                throw db::ChangedElsewhere(QStringLiteral("Urine"), {{QStringLiteral("SampleID"), e.sampleId}},
                                           elsewhere, QString(), __LINE__);
            // The row exists by now, so the edit has to change it and not insert a second one. The
            // values just read replace the listed nulls, because a row may hold empty strings
            // where null was listed.
            row.existed = true;
            stored = *since;
        }
        // Shown is compared with listed in the same form, not with the raw value: a raw "Nil " was
        // trimmed on reading and would look like a change nobody made. Without entered results the
        // two lists are the same and no column is set.
        const QStringList listed = UrineBatchFile::storedForms(e.listed.results);
        const QStringList shown = e.results ? UrineBatchFile::storedForms(*e.results) : listed;
        for (qsizetype k = 0; k < UrineResultColumns().size(); ++k) {
            // Goes with changed and unchanged columns alike, as the value the user's view was
            // based on.
            const QVariant asRead = stored.value(k);
            if (shown[k] != listed[k])
                row.set(UrineResultColumns()[k], asRead, shown[k]);
            else if (e.validate)
                row.unchanged.append({UrineResultColumns()[k], asRead});
        }
        // A tick validates the results the user saw: none changed meanwhile.
        if (e.validate && !validNow && !row.changed())
            db::checkAsLoaded(t.connection(), row);
        // A row with nothing to change is not passed on; for a tick on a sample not yet validated,
        // the check above has already compared its values.
        if (row.changed())
            rows.append(row);
        // Independent of results and validation: an edit may do nothing but this.
        if (e.takeOut)
            db::exec(0, QStringLiteral("UPDATE UrineRequests SET DoNotDisplayInBatchEntry = 1 WHERE SampleID = ?"),
                     {e.sampleId});
        // A sample validated elsewhere since it was listed keeps who validated it.
        if (e.validate && !ValidStatus4MicroDept(e.sampleId, QStringLiteral("U")))
            UpdatePrintValidLog(e.sampleId, QStringLiteral("URINE"), LogSet, LogClear, user, now);
    }
    // Results are written after the loop, once every sample has passed its checks, with the user's
    // name added to the rows.
    db::writeEdits(t.connection(), rows, {{QStringLiteral("UserName"), user}});
    // Comes last, so an exception for any sample means that nothing of the batch is committed, the
    // validations set in the loop included.
    t.commit();
}

} // namespace qv
