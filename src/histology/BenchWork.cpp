#include "histology/BenchWork.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "histology/CaseNumbers.h"
#include <QHash>

namespace qv {

namespace {

int wholeCount(const db::Field& f)
{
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
    // Case and specimen order, so a case is one group whatever order the rows were stored in.
    const QList<db::Row> specimens =
        db::rows(0, QStringLiteral("SELECT SampleID, HYear, Specimen, Type, Blocks FROM HistoSpecimen "
                                   "WHERE Rundate >= ? AND Rundate < ? ORDER BY SampleID, HYear, Specimen"),
                 {runDate.startOfDay(), runDate.addDays(1).startOfDay()});
    const db::Params day{runDate.startOfDay(), runDate.addDays(1).startOfDay()};
    // The day's blocks or stains, read once for the list.
    QHash<benchwork::BlockKey, db::Row> blocks;
    QHash<benchwork::BlockKey, QStringList> stains;
    if (!specimens.isEmpty() && view == BenchView::Stain) {
        for (const db::Row& st : db::rows(0, QStringLiteral("SELECT X.SampleID, X.HYear, X.Specimen, X.Block, X.Stain") +
                                                 benchwork::ofTheDay("HistoStain") +
                                                 QStringLiteral(" ORDER BY X.SampleID, X.HYear, X.Specimen, X.Block, X.Grid"),
                                          day))
            stains[benchwork::blockKeyOf(st)].append(st["Stain"].trimmed());
    } else if (!specimens.isEmpty()) {
        for (const db::Row& k : db::rows(0, QStringLiteral("SELECT X.SampleID, X.HYear, X.Specimen, X.Block, X.Pieces, "
                                                           "X.PiComm, X.Checked") +
                                                benchwork::ofTheDay("HistoBlock"),
                                         day))
            blocks.insert(benchwork::blockKeyOf(k), k);
    }
    bool started = false;
    qint64 lastSample = 0;
    QString lastYear, lastType;
    for (const db::Row& s : specimens) {
        const qint64 stored = s["SampleID"].toLongLong();
        const QString year = s["HYear"].trimmed();
        const QString type = s["Type"].trimmed();
        const int specimen = s["Specimen"].toInt();
        const QString letter = FindLetter(s["Specimen"].toString());
        const bool newCase = !started || stored != lastSample || year != lastYear;
        const bool newGroup = newCase || type != lastType;
        if (newGroup && started && newCase)
            out.append(BenchRow{}); // an empty row between cases
        started = true;
        lastSample = stored;
        lastYear = year;
        lastType = type;
        BenchRow head;
        if (newGroup) {
            head.caseCell = view == BenchView::Pieces
                                ? CaseLabel(year, CaseNumberOf(stored, year, CaseDept::Histology), CaseDept::Histology)
                                : QString::number(stored);
            head.specimenCell = type;
        }
        const int blockCount = wholeCount(s["Blocks"]);
        const QString yearKey = db::boundKey(year);
        if (view == BenchView::Stain) {
            head.blockCell = letter;
            head.groupStart = true;
            out.append(head);
            for (int b = 1; b <= blockCount; ++b)
                for (const QString& stain : stains.value(benchwork::BlockKey{stored, yearKey, specimen, b})) {
                    BenchRow r;
                    r.specimenCell = QStringLiteral("Block Number");
                    r.blockCell = QString::number(b);
                    r.detailCell = stain;
                    out.append(r);
                }
            continue;
        }
        for (int b = 1; b <= blockCount; ++b) {
            BenchRow r = b == 1 ? head : BenchRow{};
            r.groupStart = !r.caseCell.isEmpty();
            const auto block = blocks.constFind(benchwork::BlockKey{stored, yearKey, specimen, b});
            if (block != blocks.constEnd()) {
                const db::Row& k = *block;
                r.blockCell = letter + QString::number(b);
                r.detailCell = k["Pieces"].isNull() ? QString() : QString::number(k["Pieces"].toInt());
                r.correct = k["Checked"].toInt() == 1 ? QStringLiteral("Y") : QStringLiteral("N");
                r.comment = k["PiComm"].trimmed();
                r.stored = stored;
                r.year = year;
                r.type = type;
                r.specimen = specimen;
                r.block = b;
            }
            out.append(r);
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
