#include "histology/BenchWork.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "histology/CaseNumbers.h"
#include <QHash>
#include <limits>

namespace qv {

namespace {

int wholeCount(const db::Field& f)
{
    const QVariant& v = f.value();
    if ((v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) && !v.isNull()) {
        const qint64 n = v.toLongLong();
        return n > 0 && n <= std::numeric_limits<int>::max() ? int(n) : 0;
    }
    bool ok = false;
    const int n = f.toString().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

namespace benchwork {

// A block of a case as the day's reads find it again (the year as the
// database compares it).
struct BlockKey {
    qint64 stored;
    QString year;
    int specimen;
    int block;
    bool operator==(const BlockKey&) const = default;
};

size_t qHash(const BlockKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.stored, k.year, k.specimen, k.block);
}

BlockKey blockKey(qint64 stored, const QString& year, int specimen, int block)
{
    return {stored, db::boundKey(year), specimen, block};
}

BlockKey blockKeyOf(const db::Row& r)
{
    return blockKey(r[0].toLongLong(), r[1].toString(), r[2].toInt(), r[3].toInt());
}

// FindLetter of a stored specimen index, without writing a whole number out as a text first.
QString letterOf(const db::Field& specimen)
{
    static const QString letters[6] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                       QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    const QVariant& v = specimen.value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        if (v.isNull())
            break;
        const qint64 i = v.toLongLong();
        return i >= 0 && i <= 5 ? letters[i] : QString();
    }
    default:
        break;
    }
    return FindLetter(specimen.toString());
}

// A specimen of the day as the list lays it out.
struct Specimen {
    qint64 stored;
    QString year;
    QString type;
    int specimen;
    QString letter;
    int blocks;
};

// What the block view of the list shows of a block: its count, check mark and comment.
struct Block {
    QString pieces;
    bool checked;
    QString comment;
};

// The rows of a table of the day's specimens' blocks: one read for the day,
// through the specimens' run dates (a specimen's key is unique, so no row is
// read twice).
QString ofTheDay(const char* table)
{
    return QStringLiteral(" FROM HistoSpecimen S JOIN %1 X ON X.SampleID = S.SampleID AND X.HYear = S.HYear "
                          "AND X.Specimen = S.Specimen WHERE S.Rundate >= ? AND S.Rundate < ?")
        .arg(QLatin1String(table));
}

} // namespace benchwork

QString FindLetter(const QString& specimen)
{
    bool ok = false;
    const int i = specimen.trimmed().toInt(&ok);
    return ok && i >= 0 && i <= 5 ? QString(QChar('A' + i)) : QString();
}

QString NextCorrectMark(const QString& mark)
{
    const QString m = mark.trimmed();
    if (m.isEmpty())
        return QStringLiteral("Y");
    if (m == QLatin1String("Y"))
        return QStringLiteral("N");
    if (m == QLatin1String("N"))
        return QString();
    return mark;
}

QList<BenchRow> BenchWorkRows(const QDate& runDate, BenchView view)
{
    QList<BenchRow> out;
    const db::Params day{runDate.startOfDay(), runDate.addDays(1).startOfDay()};
    // Case and specimen order, so a case is one group whatever order the rows were stored in.
    QList<benchwork::Specimen> specimens;
    db::forEach(db::Cnxn(0),
                QStringLiteral("SELECT SampleID, HYear, Specimen, Type, Blocks FROM HistoSpecimen "
                               "WHERE Rundate >= ? AND Rundate < ? ORDER BY SampleID, HYear, Specimen"),
                day, [&](const db::Row& s) {
                    const db::Field specimen = s[2];
                    specimens.append({s[0].toLongLong(), s[1].trimmed(), s[3].trimmed(), specimen.toInt(),
                                      benchwork::letterOf(specimen), wholeCount(s[4])});
                    return true;
                });
    // The day's blocks or stains, read once for the list.
    QHash<benchwork::BlockKey, benchwork::Block> blocks;
    QHash<benchwork::BlockKey, QStringList> stains;
    qsizetype blockCount = 0;
    for (const benchwork::Specimen& s : std::as_const(specimens))
        blockCount += s.blocks;
    if (view == BenchView::Stain)
        stains.reserve(blockCount);
    else
        blocks.reserve(blockCount);
    out.reserve(2 * specimens.size() + blockCount + 1);
    if (!specimens.isEmpty() && view == BenchView::Stain) {
        db::forEach(db::Cnxn(0),
                    QStringLiteral("SELECT X.SampleID, X.HYear, X.Specimen, X.Block, X.Stain") +
                        benchwork::ofTheDay("HistoStain") +
                        QStringLiteral(" ORDER BY X.SampleID, X.HYear, X.Specimen, X.Block, X.Grid"),
                    day, [&](const db::Row& st) {
                        stains[benchwork::blockKeyOf(st)].append(st[4].trimmed());
                        return true;
                    });
    } else if (!specimens.isEmpty()) {
        db::forEach(db::Cnxn(0),
                    QStringLiteral("SELECT X.SampleID, X.HYear, X.Specimen, X.Block, X.Pieces, X.PiComm, X.Checked") +
                        benchwork::ofTheDay("HistoBlock"),
                    day, [&](const db::Row& k) {
                        const db::Field pieces = k[4];
                        blocks.insert(benchwork::blockKeyOf(k),
                                      {pieces.isNull() ? QString() : QString::number(pieces.toInt()),
                                       k[6].toInt() == 1, k[5].trimmed()});
                        return true;
                    });
    }
    const benchwork::Specimen* last = nullptr;
    for (const benchwork::Specimen& s : std::as_const(specimens)) {
        const bool newCase = !last || s.stored != last->stored || s.year != last->year;
        const bool newGroup = newCase || s.type != last->type;
        if (newGroup && last && newCase)
            out.append(BenchRow{}); // an empty row between cases
        last = &s;
        BenchRow head;
        if (newGroup) {
            head.caseCell = view == BenchView::Pieces
                                ? CaseLabel(s.year, CaseNumberOf(s.stored, s.year, CaseDept::Histology), CaseDept::Histology)
                                : QString::number(s.stored);
            head.specimenCell = s.type;
        }
        const QString yearKey = db::boundKey(s.year);
        if (view == BenchView::Stain) {
            head.blockCell = s.letter;
            head.groupStart = true;
            out.append(std::move(head));
            for (int b = 1; b <= s.blocks; ++b) {
                const auto found = stains.constFind(benchwork::BlockKey{s.stored, yearKey, s.specimen, b});
                if (found == stains.cend())
                    continue;
                for (const QString& stain : *found) {
                    BenchRow r;
                    r.specimenCell = QStringLiteral("Block Number");
                    r.blockCell = QString::number(b);
                    r.detailCell = stain;
                    out.append(std::move(r));
                }
            }
            continue;
        }
        for (int b = 1; b <= s.blocks; ++b) {
            BenchRow r = b == 1 ? head : BenchRow{};
            r.groupStart = !r.caseCell.isEmpty();
            const auto block = blocks.constFind(benchwork::BlockKey{s.stored, yearKey, s.specimen, b});
            if (block != blocks.constEnd()) {
                r.blockCell = s.letter + QString::number(b);
                r.detailCell = block->pieces;
                r.correct = block->checked ? QStringLiteral("Y") : QStringLiteral("N");
                r.comment = block->comment;
                r.stored = s.stored;
                r.year = s.year;
                r.type = s.type;
                r.specimen = s.specimen;
                r.block = b;
            }
            out.append(std::move(r));
        }
    }
    if (out.isEmpty())
        out.append(BenchRow{});
    return out;
}

void UpdateBenchChecks(const QList<BenchRow>& rows)
{
    db::Transaction t(0);
    for (const BenchRow& r : rows) {
        if (r.stored == 0)
            continue;
        db::exec(0, QStringLiteral("UPDATE HistoBlock SET Checked = ? WHERE SampleID = ? AND HYear = ? "
                                   "AND Specimen = ? AND Block = ?"),
                 {r.correct.trimmed() == QLatin1String("Y") ? 1 : 0, r.stored, r.year, r.specimen, r.block});
    }
    t.commit();
}

FrozenCount CountFrozenSections(const QDate& from, const QDate& to)
{
    FrozenCount c;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT s.FS, s.Blocks FROM HistoSpecimen s JOIN Demographics d "
                                    "ON d.SampleID = s.SampleID WHERE d.RunDate >= ? AND d.RunDate < ?"),
                  {from.startOfDay(), to.addDays(1).startOfDay()})) {
        c.frozenSections += r["FS"].isNull() ? 0 : r["FS"].toLongLong();
        c.blocks += r["Blocks"].isNull() ? 0 : r["Blocks"].toLongLong();
    }
    return c;
}

} // namespace qv
