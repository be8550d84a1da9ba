#include "histology/BenchWork.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "histology/CaseNumbers.h"
#include <functional>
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
    QString storedYear; // the year as the specimen row holds it
    QString year;
    QString type;
    int specimen;
    QString letter;
    int blocks;
};

// What the list shows of a block of a specimen: in the block view its count,
// check mark and comment; in the stain view one of its stains.
struct Found {
    qsizetype specimen; // in the day's list
    int block;
    QString detail;
    bool checked;
    QString comment;
};

// The rows of a table of the day's specimens' blocks: one read for the day,
// through the specimens' run dates, in the order of the day's list of
// specimens (a specimen's key is unique, so no row is read twice). The
// specimen's own key is read, so that a row is matched to its specimen exactly.
QString ofTheDay(const char* columns, const char* table, const char* order)
{
    return QStringLiteral("SELECT S.SampleID, S.HYear, S.Specimen, X.Block, %1 FROM HistoSpecimen S JOIN %2 X "
                          "ON X.SampleID = S.SampleID AND X.HYear = S.HYear AND X.Specimen = S.Specimen "
                          "WHERE S.Rundate >= ? AND S.Rundate < ? ORDER BY S.SampleID, S.HYear, S.Specimen, X.Block%3")
        .arg(QLatin1String(columns), QLatin1String(table), QLatin1String(order));
}

// Reads the day's rows of a block table, each matched to its specimen by
// walking the list alongside (both in the same order). A row of a specimen
// saved since the list was read matches none and is passed over.
void readBlocks(const QString& sql, const db::Params& day, const QList<Specimen>& specimens,
                const std::function<void(qsizetype, const db::Row&)>& take)
{
    qsizetype at = 0;
    db::forEach(db::Cnxn(0), sql, day, [&](const db::Row& r) {
        const qint64 stored = r[0].toLongLong();
        const int specimen = r[2].toInt();
        for (qsizetype i = at; i < specimens.size(); ++i) {
            const Specimen& s = specimens[i];
            if (s.stored == stored && s.specimen == specimen && s.storedYear == r[1].toString()) {
                at = i;
                take(i, r);
                break;
            }
        }
        return true;
    });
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
    static const QString specimensSql = QStringLiteral(
        "SELECT SampleID, HYear, Specimen, Type, Blocks FROM HistoSpecimen "
        "WHERE Rundate >= ? AND Rundate < ? ORDER BY SampleID, HYear, Specimen");
    static const QString stainsSql = benchwork::ofTheDay("X.Stain", "HistoStain", ", X.Grid");
    static const QString blocksSql = benchwork::ofTheDay("X.Pieces, X.PiComm, X.Checked", "HistoBlock", "");
    static const QString blockNumber = QStringLiteral("Block Number");
    static const QString yes = QStringLiteral("Y"), no = QStringLiteral("N");

    QList<BenchRow> out;
    const db::Params day{runDate.startOfDay(), runDate.addDays(1).startOfDay()};
    // Case and specimen order, so a case is one group whatever order the rows were stored in.
    QList<benchwork::Specimen> specimens;
    db::forEach(db::Cnxn(0), specimensSql, day, [&](const db::Row& s) {
        const db::Field& specimen = s[2];
        const QString storedYear = s[1].toString();
        specimens.append({s[0].toLongLong(), storedYear, storedYear.trimmed(), s[3].trimmed(), specimen.toInt(),
                          benchwork::letterOf(specimen), wholeCount(s[4])});
        return true;
    });
    // The day's blocks or stains, read once for the list, in the list's order.
    QList<benchwork::Found> found;
    qsizetype blockCount = 0;
    for (const benchwork::Specimen& s : std::as_const(specimens))
        blockCount += s.blocks;
    found.reserve(blockCount);
    out.reserve(2 * specimens.size() + blockCount + 1);
    if (!specimens.isEmpty() && view == BenchView::Stain) {
        benchwork::readBlocks(stainsSql, day, specimens, [&](qsizetype i, const db::Row& st) {
            found.append({i, st[3].toInt(), st[4].trimmed(), false, QString()});
        });
    } else if (!specimens.isEmpty()) {
        benchwork::readBlocks(blocksSql, day, specimens, [&](qsizetype i, const db::Row& k) {
            const db::Field& pieces = k[4];
            found.append({i, k[3].toInt(), pieces.isNull() ? QString() : QString::number(pieces.toInt()),
                          k[6].toInt() != 0, k[5].trimmed()});
        });
    }
    qsizetype next = 0; // the first found row not yet laid out
    const benchwork::Specimen* last = nullptr;
    for (qsizetype i = 0; i < specimens.size(); ++i) {
        const benchwork::Specimen& s = specimens[i];
        const bool newCase = !last || s.stored != last->stored || s.year != last->year;
        const bool newGroup = newCase || s.type != last->type;
        if (newGroup && last && newCase)
            out.append(BenchRow{}); // an empty row between cases
        last = &s;
        // This specimen's rows, by block number.
        while (next < found.size() && found[next].specimen < i)
            ++next;
        qsizetype end = next;
        while (end < found.size() && found[end].specimen == i)
            ++end;
        BenchRow head;
        if (newGroup) {
            head.caseCell = view == BenchView::Pieces
                                ? CaseLabel(s.year, CaseNumberOf(s.stored, s.year, CaseDept::Histology), CaseDept::Histology)
                                : QString::number(s.stored);
            head.specimenCell = s.type;
        }
        qsizetype at = next;
        if (view == BenchView::Stain) {
            head.blockCell = s.letter;
            head.groupStart = true;
            out.append(std::move(head));
            for (int b = 1; b <= s.blocks; ++b) {
                while (at < end && found[at].block < b)
                    ++at;
                QString number;
                for (; at < end && found[at].block == b; ++at) {
                    if (number.isEmpty())
                        number = QString::number(b);
                    BenchRow r;
                    r.specimenCell = blockNumber;
                    r.blockCell = number;
                    r.detailCell = found[at].detail;
                    out.append(std::move(r));
                }
            }
            next = end;
            continue;
        }
        for (int b = 1; b <= s.blocks; ++b) {
            BenchRow r = b == 1 ? head : BenchRow{};
            r.groupStart = !r.caseCell.isEmpty();
            while (at < end && found[at].block < b)
                ++at;
            if (at < end && found[at].block == b) {
                const benchwork::Found& block = found[at];
                r.blockCell = s.letter + QString::number(b);
                r.detailCell = block.detail;
                r.correct = block.checked ? yes : no;
                r.loadedChecked = block.checked;
                r.comment = block.comment;
                r.stored = s.stored;
                r.year = s.year;
                r.type = s.type;
                r.specimen = s.specimen;
                r.block = b;
            }
            out.append(std::move(r));
        }
        next = end;
    }
    if (out.isEmpty())
        out.append(BenchRow{});
    return out;
}

bool BenchMarkChanged(const BenchRow& r)
{
    return r.stored != 0 && (r.correct.trimmed() == QLatin1String("Y")) != r.loadedChecked;
}

void UpdateBenchChecks(const QList<BenchRow>& rows)
{
    db::Transaction t(0);
    for (const BenchRow& r : rows) {
        if (!BenchMarkChanged(r))
            continue;
        // Over the mark read: a block marked elsewhere meanwhile is not written over.
        const QString sql = QStringLiteral("UPDATE HistoBlock SET Checked = ? WHERE SampleID = ? AND HYear = ? "
                                           "AND Specimen = ? AND Block = ? "
                                           "AND (CASE WHEN Checked <> 0 THEN 1 ELSE 0 END) = ?");
        if (db::exec(0, sql, {r.loadedChecked ? 0 : 1, r.stored, r.year, r.specimen, r.block, r.loadedChecked ? 1 : 0})
            < 1) {
            const QString label = CaseLabel(r.year.trimmed(), CaseNumberOf(r.stored, r.year.trimmed(), CaseDept::Histology),
                                            CaseDept::Histology)
                                  + QLatin1Char(' ') + r.blockCell;
            throw db::ChangedElsewhere(QStringLiteral("HistoBlock"),
                                       {{QStringLiteral("SampleID"), r.stored}, {QStringLiteral("Block"), r.block}},
                                       {label}, sql, __LINE__);
        }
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
