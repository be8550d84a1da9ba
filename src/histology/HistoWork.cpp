/*
 * Carries the laboratory work on a case, its specimens with their blocks and stains, between
 * memory, three tables and a text form. LoadHistoWork rebuilds a HistoWork from the rows of one
 * sample and year, and SaveHistoWork replaces those rows as a whole after HistoWorkRefusal has
 * found nothing to object to. HistoWorkState and HistoWorkFromState are a matching pair that must
 * change together. Specimens are numbered from 0 both in memory and in the tables, but blocks and
 * stain positions from 1 in the tables only.
 */
#include "histology/HistoWork.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include <algorithm>
#include <QDataStream>
#include <QIODevice>
#include <QSet>

namespace qv {

namespace {

// Gives none for text such as "2.5" or "3 pcs", for a number beyond the range of int, and also for
// empty text. A caller that allows an empty box must test for that itself.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

QString NextWorkStatus(const QString& status)
{
    static const QStringList cycle{QString(), QStringLiteral("Cut Up"), QStringLiteral("Stain"),
                                   QStringLiteral("Specials"), QStringLiteral("Completed")};
    // The match is exact, so a status outside the cycle, even one differing only in case, is
    // returned unchanged. From "Completed", (4 + 1) % 5 = 0 leads back to the empty status.
    const qsizetype i = cycle.indexOf(status);
    if (i < 0)
        return status;
    return cycle.at((i + 1) % cycle.size());
}

QStringList NatureOfSpecimenEntries(bool histology)
{
    QStringList out;
    for (const QString& t : ListTexts(QStringLiteral("NA"), false))
        out.append(ProperCase(t.trimmed()));
    // Other departments keep the list's own order with the blank entry last; for histology the
    // blank is sorted in with the rest and so comes first.
    if (!histology)
        return out << QString();
    out.append(QString());
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

QString HistoWorkState(const HistoWork& w)
{
    // The fields go out in a fixed order without names, each list preceded by its length so the
    // reader knows where it ends. Lengths are cast to qint32 because the reader takes four bytes;
    // a wider size type would shift everything after it. Base64 keeps the binary data plain text.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << w.runDate << w.status;
    for (const HistoSpecimenWork& s : w.specimens) {
        out << s.nature << qint32(s.frozenSections) << s.remark << qint32(s.blocks.size());
        for (const HistoBlockWork& b : s.blocks)
            out << b.pieces << b.piecesComment;
        out << qint32(s.stains.size());
        for (const HistoStainWork& st : s.stains)
            out << st.name << st.results << st.comments;
    }
    return QString::fromLatin1(bytes.toBase64());
}

HistoWork HistoWorkFromState(const QString& state)
{
    HistoWork w;
    const QByteArray bytes = QByteArray::fromBase64(state.toLatin1());
    QDataStream in(bytes);
    in >> w.runDate >> w.status;
    for (HistoSpecimenWork& s : w.specimens) {
        qint32 fs = 0, blocks = 0, stains = 0;
        in >> s.nature >> fs >> s.remark >> blocks;
        s.frozenSections = fs;
        // The stream's status is tested along with the count, so a count larger than the data left
        // stops at the first failed read instead of running on.
        for (qint32 b = 0; b < blocks && in.status() == QDataStream::Ok; ++b) {
            HistoBlockWork block;
            in >> block.pieces >> block.piecesComment;
            s.blocks.append(block);
        }
        in >> stains;
        for (qint32 k = 0; k < stains && in.status() == QDataStream::Ok; ++k) {
            HistoStainWork st;
            in >> st.name >> st.results >> st.comments;
            s.stains.append(st);
        }
    }
    return w;
}

// The three reads must stay in this order: the specimen row sets how many blocks there are, and
// block and stain rows are accepted only within that number.
HistoWork LoadHistoWork(qint64 stored, const QString& year)
{
    HistoWork w;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM HistoSpecimen WHERE SampleID = ? AND HYear = ? "
                                                       "ORDER BY Specimen"),
                                     {stored, year})) {
        const int i = r["Specimen"].toInt();
        if (i < 0 || i > 5)
            continue;
        // Run date and status belong to the whole work but are stored on each specimen row; with
        // rows in specimen order, the last one read decides.
        if (!r["Rundate"].isNull())
            w.runDate = r["Rundate"].toDateTime().date();
        w.status = r["Status"].trimmed();
        HistoSpecimenWork& s = w.specimens[size_t(i)];
        s.nature = r["Type"].trimmed();
        s.frozenSections = r["FS"].toInt();
        s.remark = r["Remark"].trimmed();
        s.blocks = QList<HistoBlockWork>(r["Blocks"].toInt());
    }
    // Blocks belong to their own specimen, so two specimens of one nature keep theirs.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM HistoBlock WHERE SampleID = ? AND HYear = ? "
                                                       "ORDER BY Specimen, Block"),
                                     {stored, year})) {
        const int i = r["Specimen"].toInt(), b = r["Block"].toInt();
        if (i < 0 || i > 5)
            continue;
        HistoSpecimenWork& s = w.specimens[size_t(i)];
        if (b < 1 || b > s.blocks.size())
            continue;
        // A null stays an empty box, distinct from a stored 0.
        s.blocks[b - 1].pieces = r["Pieces"].isNull() ? QString() : QString::number(r["Pieces"].toInt());
        s.blocks[b - 1].piecesComment = r["PiComm"].trimmed();
    }
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM HistoStain WHERE SampleID = ? AND HYear = ? "
                                                       "ORDER BY Specimen, Grid, Block"),
                                     {stored, year})) {
        const int i = r["Specimen"].toInt(), b = r["Block"].toInt(), g = r["Grid"].toInt();
        if (i < 0 || i > 5)
            continue;
        HistoSpecimenWork& s = w.specimens[size_t(i)];
        if (b < 1 || b > s.blocks.size() || g < 1)
            continue;
        // Grid is the stain's place in the list, counted from 1. If the first row read has Grid 3,
        // two empty stains are put before it so that it keeps its place.
        while (s.stains.size() < g)
            s.stains.append(HistoStainWork{});
        HistoStainWork& st = s.stains[g - 1];
        st.name = r["Stain"].toString();
        // Both lists grow together to one entry per block, so b - 1 is a valid index in each and a
        // block without a stain row shows empty text.
        while (st.results.size() < s.blocks.size()) {
            st.results.append(QString());
            st.comments.append(QString());
        }
        st.results[b - 1] = r["Result"].trimmed();
        st.comments[b - 1] = r["ResComm"].trimmed();
    }
    return w;
}

QString HistoWorkRefusal(const HistoWork& work)
{
    // Only specimens in use are checked, the same ones SaveHistoWork writes. The first fault found
    // is reported: i = 1 and b = 0 read "Specimen B, block 1".
    for (int i = 0; i < 6; ++i) {
        const HistoSpecimenWork& s = work.specimens[size_t(i)];
        if (!s.inUse())
            continue;
        for (int b = 0; b < s.blocks.size(); ++b) {
            const QString p = s.blocks[b].pieces.trimmed();
            if (!p.isEmpty() && !wholeNumber(p))
                return QStringLiteral("Specimen %1, block %2: pieces must be a whole number.")
                    .arg(QChar('A' + i))
                    .arg(b + 1);
        }
    }
    return {};
}

void SaveHistoWork(qint64 stored, const QString& year, HistoWork& work, const QDate& today)
{
    // Checked before the transaction starts and any row is deleted.
    const QString refusal = HistoWorkRefusal(work);
    if (!refusal.isEmpty())
        fail(refusal);
    // Set in the caller's object too, which is why the work is not passed as const.
    if (!work.runDate.isValid())
        work.runDate = today;
    db::Transaction t(0);
    // The bench's confirmation of a block's pieces, kept while the block is unchanged.
    QSet<QString> checked;
    // Must be read before the deletes below, which remove the confirmations with their rows. Block
    // 2 of specimen 0, "Skin" with 3 pieces, gives "0|2|SKIN|3"; changing the pieces to 4 or the
    // nature gives another key, and the confirmation lapses.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Specimen, Block, Type, Pieces FROM HistoBlock "
                                                       "WHERE SampleID = ? AND HYear = ? AND Checked <> 0"),
                                     {stored, year}))
        checked.insert(QStringLiteral("%1|%2|%3|%4")
                           .arg(r["Specimen"].toInt())
                           .arg(r["Block"].toInt())
                           .arg(r["Type"].trimmed().toUpper(),
                                r["Pieces"].isNull() ? QString() : QString::number(r["Pieces"].toInt())));
    // Everything for the sample and year goes first, so specimens, blocks and stains taken out of
    // the work leave no rows behind.
    for (const char* table : {"HistoSpecimen", "HistoBlock", "HistoStain"})
        db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND HYear = ?").arg(QLatin1String(table)),
                 {stored, year});
    for (int i = 0; i < 6; ++i) {
        const HistoSpecimenWork& s = work.specimens[size_t(i)];
        if (!s.inUse())
            continue;
        const QString nature = s.nature.trimmed();
        db::insert(db::Cnxn(0), QStringLiteral("HistoSpecimen"),
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Specimen"), i},
                    {QStringLiteral("Type"), nature},
                    {QStringLiteral("Blocks"), s.blocks.isEmpty() ? QVariant(db::nullInt()) : QVariant(int(s.blocks.size()))},
                    {QStringLiteral("Rundate"), work.runDate.startOfDay()},
                    {QStringLiteral("Remark"), s.remark},
                    {QStringLiteral("HYear"), year},
                    {QStringLiteral("Status"), work.status},
                    {QStringLiteral("FS"), s.frozenSections > 0 ? QVariant(s.frozenSections) : QVariant(db::nullInt())}});
        for (int b = 0; b < s.blocks.size(); ++b) {
            const QString pieces = s.blocks[b].pieces.trimmed();
            const std::optional<int> n = wholeNumber(pieces); // none for an empty box
            // Must be built exactly like the keys above, with the block counted from 1 and the
            // nature trimmed and upper-cased, or no confirmation would be found again.
            const QString key = QStringLiteral("%1|%2|%3|%4")
                                    .arg(i)
                                    .arg(b + 1)
                                    .arg(nature.toUpper(), n ? QString::number(*n) : QString());
            db::insert(db::Cnxn(0), QStringLiteral("HistoBlock"),
                       {{QStringLiteral("SampleID"), stored},
                        {QStringLiteral("Specimen"), i},
                        {QStringLiteral("Block"), b + 1},
                        {QStringLiteral("Pieces"), n ? QVariant(*n) : QVariant(db::nullInt())},
                        {QStringLiteral("Type"), nature},
                        {QStringLiteral("HYear"), year},
                        {QStringLiteral("PiComm"), s.blocks[b].piecesComment},
                        {QStringLiteral("Checked"), checked.contains(key) ? 1 : 0}});
        }
        // Stains are stored per block: a specimen without blocks stores none.
        for (int b = 0; b < s.blocks.size(); ++b)
            for (int k = 0; k < s.stains.size(); ++k) {
                // One row per block and stain: 2 blocks and 3 stains make 6 rows, the name
                // repeated in each. value(b) gives empty text where a stain has fewer results than
                // the specimen has blocks.
                const HistoStainWork& st = s.stains[k];
                db::insert(db::Cnxn(0), QStringLiteral("HistoStain"),
                           {{QStringLiteral("SampleID"), stored},
                            {QStringLiteral("Stain"), st.name},
                            {QStringLiteral("Result"), st.results.value(b)},
                            {QStringLiteral("Block"), b + 1},
                            {QStringLiteral("Grid"), k + 1},
                            {QStringLiteral("Specimen"), i},
                            {QStringLiteral("HYear"), year},
                            {QStringLiteral("ResComm"), st.comments.value(b)}});
            }
    }
    // Comes after the last insert, so the deletes and the new rows take effect together.
    t.commit();
}

} // namespace qv
