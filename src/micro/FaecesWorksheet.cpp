/*
 * Reads, saves and archives a grid of culture results held as one row per sample, lists its
 * history, and reads which test tabs a faecal order calls for. WorksheetCells supplies the column
 * names from which the load, save and archive statements are built, while the history picks its
 * own subset for one organism. A screen loads a row, shows its texts and hands the same row back
 * to SaveWorksheet, which writes just the differences. WorksheetHistory then lists the stored row
 * ahead of the archive copies that those saves leave behind.
 */
#include "micro/FaecesWorksheet.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"

namespace qv::micro {

// The counts are 4 x 3 + 5 x 3 + 6 = 33. A name added here must exist as a column in both
// FaecesWorksheet and ArcFaecesWorksheet, because the save copies these columns from one to the
// other.
QStringList WorksheetCells()
{
    QStringList out;
    for (int plate = 1; plate <= 4; ++plate)
        for (int org = 1; org <= 3; ++org)
            out << QStringLiteral("Day1%1%2").arg(plate).arg(org);
    for (int plate = 1; plate <= 5; ++plate)
        for (int org = 1; org <= 3; ++org)
            out << QStringLiteral("Day2%1%2").arg(plate).arg(org);
    for (int pos = 1; pos <= 6; ++pos)
        out << QStringLiteral("Day3%1").arg(pos);
    return out;
}

// Takes the day from the fourth character and the plate from the fifth: Day223 is day 2, plate 2,
// so FaecesCROMO. The organism digit plays no part. The plate indexes the lists directly, so the
// name has to be one that WorksheetCells produces; the empty first entry lets plate 1 sit at index
// 1.
QString WorksheetMediumList(const QString& cell)
{
    const int day = cell.mid(3, 1).toInt();
    const int plate = cell.mid(4, 1).toInt();
    if (day == 1) {
        static const char* const lists[] = {"", "FaecesXLD", "FaecesDCA", "FaecesSMAC", "FaecesSTEC1"};
        return QLatin1String(lists[plate]);
    }
    if (day == 2) {
        static const char* const lists[] = {"", "FaecesXLD", "FaecesCROMO", "FaecesCAMP", "FaecesDCA", "FaecesSTEC2"};
        return QLatin1String(lists[plate]);
    }
    // A day 3 name has a position where the others have a plate, so Day33 gives FaecesCAMP and
    // Day34 gives FaecesCROMO.
    return plate <= 3 ? QStringLiteral("FaecesCAMP") : QStringLiteral("FaecesCROMO");
}

std::optional<LoadedValues> LoadWorksheetRow(qint64 stored)
{
    const QStringList cells = WorksheetCells();
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT %1 FROM FaecesWorksheet WHERE SampleID = ?").arg(cells.join(QStringLiteral(", "))),
                 {stored});
    // No row and a row of empty cells are different answers: SaveWorksheet treats the first as a
    // row to add and the second as a row to change.
    if (rows.isEmpty())
        return std::nullopt;
    LoadedValues out;
    // Columns are matched to names by position, so the SELECT and this loop must use the same cell
    // list.
    for (int i = 0; i < cells.size(); ++i)
        out.insert(cells[i], rows.first()[i].value());
    return out;
}

QHash<QString, QString> WorksheetTexts(const LoadedValues& row)
{
    QHash<QString, QString> out;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        out.insert(it.key(), it.value().isNull() ? QString() : it.value().toString());
    return out;
}

std::optional<QHash<QString, QString>> LoadWorksheet(qint64 stored)
{
    const std::optional<LoadedValues> row = LoadWorksheetRow(stored);
    if (!row)
        return std::nullopt;
    return WorksheetTexts(*row);
}

std::optional<LoadedValues> SaveWorksheet(qint64 stored, const QHash<QString, QString>& changed,
                                          const std::optional<LoadedValues>& loaded, const QString& user,
                                          const QDateTime& now)
{
    db::RowEdit edit{QStringLiteral("FaecesWorksheet"), {{QStringLiteral("SampleID"), stored}}};
    // Whether a row was there at load time decides between changing and adding, and also whether
    // there is anything to archive.
    edit.existed = loaded.has_value();
    LoadedValues after = loaded.value_or(LoadedValues());
    // In the cells' own order, so that the statement reads the same each time.
    for (const QString& cell : WorksheetCells()) {
        const auto typed = changed.constFind(cell);
        if (typed == changed.cend())
            continue;
        const QVariant before = after.value(cell);
        // Outer spaces do not count as a change: "NG " typed over "NG" is skipped. When the texts
        // do differ, the typed text is stored untrimmed.
        if ((before.isNull() ? QString() : before.toString()).trimmed() == typed->trimmed())
            continue;
        edit.set(cell, before, *typed);
        after.insert(cell, *typed);
    }
    // Returning here keeps an unchanged save from adding an archive copy that is identical to the
    // stored row.
    if (!edit.changed())
        return loaded;
    const QString columns =
        QStringLiteral("SampleID, TimeOfRecord, Operator, ") + WorksheetCells().join(QStringLiteral(", "));
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    // The copy has to be made before writeEdit, which replaces the values being archived. Both
    // share the transaction, so a refused write takes its archive copy with it.
    if (edit.existed)
        db::exec(c,
                 QStringLiteral("INSERT INTO ArcFaecesWorksheet (%1) SELECT %1 FROM FaecesWorksheet WHERE SampleID = ?")
                     .arg(columns),
                 {stored});
    // The time is cut to whole seconds, so 10:15:42.730 is stored as 10:15:42.
    db::writeEdit(c, edit,
                  {{QStringLiteral("TimeOfRecord"),
                    QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))},
                   {QStringLiteral("Operator"), user}});
    t.commit();
    return after;
}

QString WorksheetOperator(qint64 stored)
{
    return db::scalar(0, QStringLiteral("SELECT Operator FROM FaecesWorksheet WHERE SampleID = ?"), {stored}).toString();
}

namespace FaecesWorksheetFile {

// The organism's cells of each day, in the order the history shows them.
std::array<QStringList, 3> historyCells(int n)
{
    // For organism 2 the second day gives Day212, Day242, Day222 and Day232, so plate 4 comes
    // straight after plate 1. The third day gives Day32 and Day35, one position from each medium.
    return {QStringList{QStringLiteral("Day11%1").arg(n), QStringLiteral("Day12%1").arg(n),
                        QStringLiteral("Day13%1").arg(n)},
            QStringList{QStringLiteral("Day21%1").arg(n), QStringLiteral("Day24%1").arg(n),
                        QStringLiteral("Day22%1").arg(n), QStringLiteral("Day23%1").arg(n)},
            QStringList{QStringLiteral("Day3%1").arg(n), QStringLiteral("Day3%1").arg(n + 3)}};
}

} // namespace FaecesWorksheetFile

std::array<QList<HistoryLine>, 3> WorksheetHistory(qint64 stored, int organism)
{
    std::array<QList<HistoryLine>, 3> out;
    // An organism outside 1 to 3 is moved to the nearest bound, so the built column names exist.
    const int n = qBound(1, organism, 3);
    const auto cells = FaecesWorksheetFile::historyCells(n);
    QStringList all;
    for (const QStringList& c : cells)
        all += c;
    const QList<db::Row> current = db::rows(
        0, QStringLiteral("SELECT Operator, %1 FROM FaecesWorksheet WHERE SampleID = ?").arg(all.join(QStringLiteral(", "))),
        {stored});
    // Without a stored row the three lists stay empty and the archive is not read.
    if (current.isEmpty())
        return out;
    // Each day's cells as last listed, compared cell by cell: a result
    // holding a tab must not make two different days' entries look alike.
    std::array<QStringList, 3> last;
    // The day texts of a row whose cells start at column `first`.
    auto dayValues = [&](const db::Row& r, int first, int day) {
        // The days lie side by side with 3, 4 and 2 columns. Day index 2 therefore starts at 1 + 3
        // + 4 = 8 in the current row, where only the operator comes first, and at 9 in an archive
        // row, which also has the time.
        int col = first;
        for (int d = 0; d < day; ++d)
            col += int(cells[size_t(d)].size());
        QStringList v;
        for (int i = 0; i < cells[size_t(day)].size(); ++i)
            v << r[col + i].toString().trimmed();
        return v;
    };
    auto blank = [](const QStringList& v) {
        for (const QString& s : v)
            if (!s.isEmpty())
                return false;
        return true;
    };
    for (int day = 0; day < 3; ++day) {
        const QStringList v = dayValues(current.first(), 1, day);
        last[size_t(day)] = v;
        if (!blank(v))
            out[size_t(day)].append(QStringList{QStringLiteral("Current")} + v +
                                    QStringList{current.first()[0].toString()});
    }
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Operator, TimeOfRecord, %1 FROM ArcFaecesWorksheet WHERE SampleID = ? "
                                    "ORDER BY TimeOfRecord DESC")
                         .arg(all.join(QStringLiteral(", "))),
                  {stored})) {
        // Rows run from newest to oldest, and a day is listed only where its values differ from
        // the row before. With current A and archived A, B, blank, B, the lines are Current A, B
        // and B: the blank is not listed but resets the comparison, so the older B appears again.
        for (int day = 0; day < 3; ++day) {
            const QStringList v = dayValues(r, 2, day);
            if (blank(v)) {
                last[size_t(day)] = v;
                continue;
            }
            if (v == last[size_t(day)])
                continue;
            last[size_t(day)] = v;
            out[size_t(day)].append(QStringList{Format(r[1].toDateTime(), QStringLiteral("dd/mm hh:nn"))} + v +
                                    QStringList{r[0].toString()});
        }
    }
    return out;
}

std::optional<QHash<int, bool>> FaecalOrderTabs(qint64 stored)
{
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT COALESCE(OB0, 0), COALESCE(OB1, 0), COALESCE(OB2, 0), COALESCE(Rota, 0), "
                       "COALESCE(Adeno, 0), COALESCE(RedSub, 0), COALESCE(ToxinAB, 0), COALESCE(CDiff, 0), "
                       "COALESCE(GDH, 0), COALESCE(PCR, 0), COALESCE(OP, 0), COALESCE(Cryptosporidium, 0), "
                       "COALESCE(GL, 0), COALESCE(HPylori, 0) FROM FaecalRequests WHERE SampleID = ?"),
        {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    // The indexes follow the order of the SELECT list, so a column inserted there shifts every
    // test below it.
    auto on = [&](int i) { return r[i].toInt() != 0; };
    QHash<int, bool> out;
    // Several requests can share a tab: OB1 alone is enough to turn on tab 5. Each of the six tabs
    // gets an entry, true or false, once an order row exists.
    out.insert(5, on(0) || on(1) || on(2));
    out.insert(6, on(3) || on(4));
    out.insert(7, on(5));
    out.insert(10, on(6) || on(7) || on(8) || on(9));
    out.insert(11, on(10) || on(11) || on(12));
    out.insert(13, on(13));
    return out;
}

} // namespace qv::micro
