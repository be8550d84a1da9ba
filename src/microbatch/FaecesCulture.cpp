/*
 * Loads the culture and lactose work lists, steps a clicked cell to its next value and writes the
 * grids back to Faeces. LactoseCells spreads the stored texts over grid cells and LactoseValues
 * packs them again; loading and saving both depend on the two mirroring each other. Each save runs
 * in one transaction, but they treat a conflict differently: SaveCultureBatch skips the sample,
 * answers its number and carries on, while SaveLactoseBatch throws at the first refused row. Rows
 * therefore have to bring back what was listed, since that is what the saves compare with.
 */
#include "microbatch/FaecesCulture.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/InParts.h"
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "microbatch/BatchKit.h"
#include "db/Transaction.h"

namespace qv {

namespace FaecesCultureFile {

// Gives the UPDATE that follows a row to find. Only SampleID is handed over, as key and as value,
// so no result column is named here.
void addFaecesRow(qint64 sampleId)
{
    db::upsert(db::Cnxn(0), QStringLiteral("Faeces"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), sampleId}}, {QStringLiteral("SampleID")});
}

// The word a stored O157 letter is listed as.
QString resultWord(const QString& stored)
{
    // Anything but exactly "P" or "N" becomes empty. The save compares through this same mapping,
    // so listed and stored results meet as words, not letters.
    return stored == QLatin1String("P")   ? QStringLiteral("Positive")
           : stored == QLatin1String("N") ? QStringLiteral("Negative")
                                          : QString();
}



// SampleID, Screen, lact, urea, purity, Valid.
LactoseBatchRow lactoseRow(const db::Row& r)
{
    // Screen and purity are numbers and may be trimmed; lact and urea may not, because the
    // position of a character is its group. Trimming " P   " would move the reading from group 2
    // to group 1. The untouched values go along for the save to compare with.
    return {r[0].toLongLong(), LactoseCells(r[1].trimmed(), r[2].toString(), r[3].toString(), r[4].trimmed()),
            r[1].value(), r[2].value(), r[3].value(), r[4].value(), r[5].value()};
}

} // namespace FaecesCultureFile

QList<CultureBatchRow> LoadColi0157Batch()
{
    QList<CultureBatchRow> out;
    // The left joins keep a request that has no Faeces or PrintValidLog row yet, and COALESCE
    // makes the missing values count as not validated and not reported. A stored "P" gets no
    // report text from the save, so such a sample stays listed until it is validated or a report
    // is stored.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT r.SampleID, f.pc0157 FROM FaecalRequests r "
                                    "LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = 'D' "
                                    "LEFT JOIN Faeces f ON f.SampleID = r.SampleID "
                                    "WHERE r.Coli0157 = 1 AND COALESCE(p.Valid, 0) = 0 "
                                    "AND COALESCE(TRIM(f.pc0157report), '') = '' ORDER BY r.SampleID"))) {
        // `listed` stays empty here. Rows handed to SaveCultureBatch need it set to the result
        // first shown, or a sample listed as "Positive" would be taken for one changed elsewhere.
        out.append({r[0].toLongLong(), FaecesCultureFile::resultWord(r[1].trimmed()), {}});
    }
    return out;
}

QList<CultureBatchRow> LoadCampBatch()
{
    QList<CultureBatchRow> out;
    // The inner join lists only samples that already have a Faeces row. The query admits only a
    // blank camp, so the result shown starts empty.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT r.SampleID FROM FaecalRequests r JOIN Faeces f ON f.SampleID = r.SampleID "
                                    "WHERE r.Campylobacter = 1 AND COALESCE(f.Valid, 0) = 0 "
                                    "AND COALESCE(TRIM(f.camp), '') = '' ORDER BY r.SampleID")))
        out.append({r[0].toLongLong(), QString(), QString()});
    return out;
}

// Goes by the first three letters, so the loaded words join the same cycle as the short ones:
// "Negative" gives "Pos", then empty, then "Neg". The save takes only the first letter, so both
// forms store alike.
QString NextCultureResult(const QString& shown)
{
    if (shown.startsWith(QLatin1String("Neg")))
        return QStringLiteral("Pos");
    if (shown.startsWith(QLatin1String("Pos")))
        return QString();
    if (shown.isEmpty())
        return QStringLiteral("Neg");
    return shown;
}

QList<qint64> SaveCultureBatch(const QList<CultureBatchRow>& coli0157, const QList<CultureBatchRow>& camp)
{
    QList<qint64> kept;
    db::Transaction t;
    for (const CultureBatchRow& r : coli0157) {
        // A blank result is passed over, not written as an empty value, so clearing a cell leaves
        // the stored result alone.
        if (r.result.trimmed().isEmpty())
            continue;
        // A negative and a positive from two workstations would leave a
        // "P" beside the "Not Isolated" report: the first stored stays.
        // The rows read are held to the end of the save, so a validation
        // given meanwhile at another workstation waits for it or is seen.
        const QString lock = t.connection().dialect().rowLock();
        const QString stored =
            db::scalar(0, QStringLiteral("SELECT pc0157 FROM Faeces WHERE SampleID = ?") + lock, {r.sampleId}).trimmed();
        const bool validNow = db::lockValueSet(
            db::scalar(0, QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND Department = 'D'") + lock,
                       {r.sampleId})
                .value());
        // With `listed` empty and "N" stored meanwhile, "Negative" differs from "" and the sample
        // is kept. The remaining samples are still saved.
        if (FaecesCultureFile::resultWord(stored) != r.listed || validNow) {
            kept << r.sampleId;
            continue;
        }
        FaecesCultureFile::addFaecesRow(r.sampleId);
        const QString letter = r.result.left(1);
        // The negative writes its report text in the same statement, which also takes the sample
        // off LoadColi0157Batch. A positive leaves the report column as it is.
        if (letter == QLatin1String("N"))
            db::exec(0, QStringLiteral("UPDATE Faeces SET pc0157 = ?, pc0157report = ? WHERE SampleID = ?"),
                     {letter, QStringLiteral("E Coli 0157 Not Isolated"), r.sampleId});
        else
            db::exec(0, QStringLiteral("UPDATE Faeces SET pc0157 = ? WHERE SampleID = ?"), {letter, r.sampleId});
    }
    for (const CultureBatchRow& r : camp) {
        if (r.result.trimmed().isEmpty())
            continue;
        // The row is read under a lock so that the test below still holds when the update runs.
        const QList<db::Row> now =
            db::rows(0, QStringLiteral("SELECT Valid, camp FROM Faeces WHERE SampleID = ?") +
                            t.connection().dialect().rowLock(),
                     {r.sampleId});
        // The emptiness test has to come first, as first() needs a non-empty list. Without a row
        // there is nothing to conflict with. `listed` is not consulted: the list holds only blank
        // camps, so any stored value must be newer.
        if (!now.isEmpty() && (db::lockValueSet(now.first()[0].value()) || !now.first()[1].trimmed().isEmpty())) {
            kept << r.sampleId;
            continue;
        }
        FaecesCultureFile::addFaecesRow(r.sampleId);
        const QString letter = r.result.left(1);
        if (letter == QLatin1String("N"))
            db::exec(0, QStringLiteral("UPDATE Faeces SET camp = ?, CampCulture = ? WHERE SampleID = ?"),
                     {letter, QStringLiteral("Not Isolated"), r.sampleId});
        else
            db::exec(0, QStringLiteral("UPDATE Faeces SET camp = ? WHERE SampleID = ?"), {letter, r.sampleId});
    }
    t.commit();
    return kept;
}

QList<LactoseBatchRow> LoadLactoseBatch()
{
    QList<LactoseBatchRow> out;
    // The brackets around the OR matter: AND binds tighter, so without them a validated row with a
    // positive selenite would be listed too.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID, Screen, lact, urea, purity, Valid FROM Faeces "
                                                       "WHERE COALESCE(Valid, 0) = 0 AND (TRIM(Pc) = 'P' OR "
                                                       "TRIM(selenite) = 'P') ORDER BY SampleID")))
        out.append(FaecesCultureFile::lactoseRow(r));
    return out;
}

QList<LactoseBatchRow> ReadLactoseRows(const QList<qint64>& samples)
{
    QList<LactoseBatchRow> out;
    // A sample whose row is gone yields no entry, so the answer can be shorter than `samples` and
    // must be matched by sampleId, not by position.
    db::inParts(samples, [&](const db::Params& params, const QString& marks) {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID, Screen, lact, urea, purity, Valid FROM "
                                                           "Faeces WHERE SampleID IN (%1) ORDER BY SampleID")
                                                .arg(marks),
                                         params))
            out.append(FaecesCultureFile::lactoseRow(r));
    });
    return out;
}

// Bit k of the numbers and character k of the texts both belong to group k+1. Screen "5" is binary
// 101, so groups 1 and 3 show "Up"; lact "PN" shows "Pos" in group 1, "Neg" in group 2 and blanks
// after.
QStringList LactoseCells(const QString& screen, const QString& lact, const QString& urea, const QString& purity)
{
    // toLongLong answers 0 for an empty or non-numeric text, which leaves every cell of that kind
    // blank.
    const qint64 screenBits = screen.toLongLong();
    const qint64 purityBits = purity.toLongLong();
    auto reading = [](const QString& five, int k) {
        // A text shorter than five characters is allowed: the missing ones become a null QChar,
        // which matches neither letter.
        const QChar c = k < five.size() ? five[k] : QChar();
        return c == QLatin1Char('P') ? QStringLiteral("Pos") : c == QLatin1Char('N') ? QStringLiteral("Neg") : QString();
    };
    QStringList cells;
    for (int k = 0; k < LactoseGroups; ++k) {
        cells << ((screenBits >> k) & 1 ? QStringLiteral("Up") : QString());
        cells << reading(lact, k) << reading(urea, k);
        cells << ((purityBits >> k) & 1 ? QStringLiteral("OK") : QString());
    }
    return cells;
}

LactoseStored LactoseValues(const QStringList& cells)
{
    LactoseStored s;
    int screen = 0, purity = 0;
    for (int k = 0; k < LactoseGroups; ++k) {
        // Group k starts at cell 4k, so the third group (k = 2) takes cells 8 to 11. value()
        // answers an empty text past the end, so a short list reads as blanks.
        const int at = k * LactoseCellsPerGroup;
        if (cells.value(at) == QLatin1String("Up"))
            screen |= 1 << k;
        // The space holds the group's place. With only group 2 set to "Pos" the text is " P   ",
        // always five characters long.
        s.lact += cells.value(at + 1).isEmpty() ? QStringLiteral(" ") : cells.value(at + 1).left(1);
        s.urea += cells.value(at + 2).isEmpty() ? QStringLiteral(" ") : cells.value(at + 2).left(1);
        if (cells.value(at + 3) == QLatin1String("OK"))
            purity |= 1 << k;
    }
    s.screen = QString::number(screen);
    s.purity = QString::number(purity);
    return s;
}

// Columns count from 1 here, while the offsets in LactoseValues count from 0. Lactose and urea go
// from empty to "Neg", "Pos" and back to empty; a column outside 1 to 4 keeps its text.
QString NextLactoseValue(int columnInGroup, const QString& shown)
{
    switch (columnInGroup) {
    case 1:
        return shown.isEmpty() ? QStringLiteral("Up") : QString();
    case 2:
    case 3:
        return shown.isEmpty() ? QStringLiteral("Neg") : shown == QLatin1String("Neg") ? QStringLiteral("Pos") : QString();
    case 4:
        return shown == QLatin1String("OK")    ? QStringLiteral("Con")
               : shown == QLatin1String("Con") ? QString()
               : shown.isEmpty()               ? QStringLiteral("OK")
                                               : shown;
    default:
        return shown;
    }
}

void SaveLactoseBatch(const QList<LactoseBatchRow>& rows)
{
    db::Transaction t;
    for (const LactoseBatchRow& r : rows) {
        // What the listed readings store, against what the shown ones store:
        // a column whose readings nobody changed is not written.
        const LactoseStored listed = LactoseValues(LactoseCells(r.screenRead.toString().trimmed(), r.lactRead.toString(),
                                                                r.ureaRead.toString(), r.purityRead.toString().trimmed()));
        // Both sides have passed through LactoseValues, so differences of form do not count as
        // changes: a NULL lact and five blanks compare equal, as do an empty Screen and "0".
        const LactoseStored now = LactoseValues(r.cells);
        // Each change pairs the raw value as read with the new text. The normalised `listed` would
        // not do as the old value, since the column may hold NULL where it has blanks.
        db::RowEdit e{QStringLiteral("Faeces"), {{QStringLiteral("SampleID"), r.sampleId}}};
        // A blank is a reading not taken: the five characters are stored as they stand.
        if (now.screen != listed.screen)
            e.changes.append({QStringLiteral("Screen"), r.screenRead, now.screen});
        if (now.lact != listed.lact)
            e.changes.append({QStringLiteral("lact"), r.lactRead, db::asTyped(now.lact)});
        if (now.urea != listed.urea)
            e.changes.append({QStringLiteral("urea"), r.ureaRead, db::asTyped(now.urea)});
        if (now.purity != listed.purity)
            e.changes.append({QStringLiteral("purity"), r.purityRead, now.purity});
        // A row validated since it was listed is no longer the batch's to
        // change: refused as validated, a second Save included.
        e.lock = {{QStringLiteral("Valid"), r.validRead}};
        try {
            db::writeEdit(t.connection(), e);
        } catch (const db::ChangedElsewhere& changed) {
            // The readings by the names the bench gives them.
            QStringList named;
            // Column names are matched without regard to case, and each word is named once.
            for (const QString& column : changed.columns()) {
                const QString word = column.compare(QLatin1String("lact"), Qt::CaseInsensitive) == 0
                                         ? QStringLiteral("lactose")
                                         : column.toLower();
                if (!named.contains(word))
                    named << word;
            }
            // Only the column names are replaced; table, key, statement and locks pass through.
            // Throwing here skips the commit, so rows already written in this loop are not stored
            // either.
            throw db::ChangedElsewhere(e.table, e.key, named, changed.sql(), __LINE__, changed.locksTaken());
        }
    }
    t.commit();
}

} // namespace qv
