/*
 * Lists and stores two kinds of batch over a range of sample numbers: panel results entered
 * against outstanding requests, and one HIV result per number. The listing functions run first and
 * hand back what is stored. The saves then write through writeListed against that listing, so a
 * row changed in between makes the whole batch fail. Both saves open one transaction, take the
 * same batch lock, read the server's clock once and go through the entries in order.
 */
#include "review/ImmunologyBatch.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/basOptions.h"
#include "results/RangeFreeze.h"
#include <QHash>

namespace qv::review {

namespace immunologybatch {

// Position of a code in the panel's column order, whatever its case or surrounding blanks: "gpc "
// gives 3. A code outside the panel gives -1, which must be tested before it is used as an index
// into a row's cells.
int codeIndex(const QString& code)
{
    return int(autoimmuneCodes().indexOf(code.trimmed().toUpper()));
}

// Writes one result over its row as listed (or adds it while still absent);
// a row changed elsewhere is named by its sample and code.
void writeListed(db::Connection& c, const db::RowEdit& e, const db::Values& stamps, const QString& name)
{
    // The exception is thrown again with its table, key, statement and locks kept and only the
    // changed names replaced by `name`: in a batch the user needs to know which sample was
    // refused, not which column.
    try {
        db::writeEdit(c, e, stamps);
    } catch (const db::ChangedElsewhere& changed) {
        throw db::ChangedElsewhere(e.table, e.key, {name}, changed.sql(), __LINE__, changed.locksTaken());
    }
}

// The server's date (midnight) and time now, read once for a whole batch.
std::pair<QVariant, QVariant> serverTodayNow(db::Connection& c)
{
    // Both values come from one statement, and a save calls this once, so a batch that runs past
    // midnight still carries one run date.
    const db::Row r = db::rows(c, QStringLiteral("SELECT %1 AS Today, %2 AS Now")
                                      .arg(c.dialect().today(), c.dialect().now()))
                          .first();
    return {r["Today"].toDateTime(), r["Now"].toDateTime()};
}

// Shared by saveAutoimmune and saveHiv, so the two kinds of batch exclude each other as well as
// their own kind.
const QString kBatchLock = QStringLiteral("ImmResults batch");

} // namespace immunologybatch

using namespace immunologybatch;

const QStringList& autoimmuneCodes()
{
    // A code's position here is its index into AutoimmuneRow::cells, which has room for four. A
    // fifth code needs a larger array there, or its cell would lie past the end.
    static const QStringList codes{QStringLiteral("ANA"), QStringLiteral("ASMA"), QStringLiteral("AMA"),
                                   QStringLiteral("GPC")};
    return codes;
}

QList<AutoimmuneRow> autoimmuneRows(qint64 from, qint64 to)
{
    const QStringList& codes = autoimmuneCodes();
    // The two range ends are bound first and the codes after them, in the order of the place
    // markers in both statements below.
    db::Params range{from, to};
    db::Params withCodes = range;
    for (const QString& c : codes)
        withCodes << c;
    const QString marks = db::marks(codes.size());

    QList<AutoimmuneRow> out;
    // Sample number to position in `out`. Positions stay good while the list grows, where pointers
    // to its rows might not.
    QHash<qint64, qsizetype> at;
    // The left join keeps a request whose sample has no demographics; its name is then blank.
    const QList<db::Row> requests =
        db::rows(0,
                 QStringLiteral("SELECT r.SampleID, r.Code, d.PatName FROM ImmRequests r "
                                "LEFT JOIN Demographics d ON d.SampleID = r.SampleID "
                                "WHERE r.SampleID BETWEEN ? AND ? AND r.Code IN (%1) ORDER BY r.SampleID")
                     .arg(marks),
                 withCodes);
    for (const db::Row& r : requests) {
        const qint64 id = r["SampleID"].toLongLong();
        // A sample with ANA and GPC on order is read as two rows: the first adds it to the list
        // and marks cell 0, the second finds it in `at` and marks cell 3.
        if (!at.contains(id)) {
            at.insert(id, out.size());
            AutoimmuneRow row;
            row.sampleId = id;
            row.name = r["PatName"].trimmed();
            out.append(row);
        }
        const int i = codeIndex(r["Code"].toString());
        if (i >= 0)
            out[at.value(id)].cells[size_t(i)].requested = true;
    }
    if (out.isEmpty())
        return out;

    const QList<db::Row> results =
        db::rows(0,
                 QStringLiteral("SELECT SampleID, Code, Result, Valid FROM ImmResults "
                                "WHERE SampleID BETWEEN ? AND ? AND Code IN (%1)")
                     .arg(marks),
                 withCodes);
    for (const db::Row& r : results) {
        const auto found = at.constFind(r["SampleID"].toLongLong());
        const int i = codeIndex(r["Code"].toString());
        // The results are read for the whole range, so those of samples without a panel request
        // turn up here and are passed over.
        if (found == at.cend() || i < 0)
            continue;
        AutoimmuneCell& cell = out[*found].cells[size_t(i)];
        cell.result = r["Result"].toString();
        cell.valid = r["Valid"].toInt() != 0;
        cell.hasRow = true;
        // The raw values are kept beside the display text because a null result and an empty one
        // look alike as text, and the save compares with what was read.
        cell.resultRead = r["Result"].value();
        cell.validRead = r["Valid"].value();
    }
    return out;
}

std::optional<QString> immunologyResultText(const QString& code)
{
    const QList<db::Row> found = db::rows(
        0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'IR' AND Code = ?"), {code.trimmed()});
    // No entry is told apart from an entry whose text is blank, which returns an empty string.
    if (found.isEmpty())
        return std::nullopt;
    return found.first()["Text"].trimmed();
}

AutoimmuneSaved saveAutoimmune(const QList<AutoimmuneEntry>& entries, const QString& userCode)
{
    AutoimmuneSaved saved;
    db::Transaction t;
    db::Connection& c = t.connection();
    db::holdUntilCommit(c, kBatchLock);
    const auto [today, now] = serverTodayNow(c);
    for (const AutoimmuneEntry& e : entries) {
        // A blank entry is no deletion: the stored result and the request both stay.
        if (e.result.trimmed().isEmpty())
            continue;
        const QString code = e.code.trimmed().toUpper();
        db::RowEdit edit{QStringLiteral("ImmResults"), {{QStringLiteral("SampleID"), e.sampleId}, {QStringLiteral("Code"), code}}};
        edit.existed = e.listed.hasRow;
        edit.changes = {{QStringLiteral("Result"), e.listed.resultRead, e.result}};
        // A result validated since it was listed is not the batch's to change
        // (refused as validated); one listed validated is entered again
        // unvalidated, as the batch does, while it is still as listed.
        // A result stored meanwhile where none was listed is a change, named.
        if (db::lockValueSet(e.listed.validRead))
            edit.unchanged = {{QStringLiteral("Valid"), e.listed.validRead}};
        else if (e.listed.hasRow)
            edit.lock = {{QStringLiteral("Valid"), e.listed.validRead}};
        writeListed(c, edit,
                    {{QStringLiteral("Valid"), 0},
                     {QStringLiteral("Printed"), 0},
                     {QStringLiteral("Operator"), userCode},
                     {QStringLiteral("SampleType"), QStringLiteral("S")},
                     {QStringLiteral("RunDate"), today},
                     {QStringLiteral("RunTime"), now}},
                    QStringLiteral("%1 %2").arg(e.sampleId).arg(code));
        // Same transaction as the result, so a request goes only if its result is stored.
        // autoimmuneRows lists by request, so a sample with none left drops off the next list.
        db::exec(c, QStringLiteral("DELETE FROM ImmRequests WHERE SampleID = ? AND Code = ?"), {e.sampleId, code});
        ++saved.stored;
    }
    t.commit();
    return saved;
}

QString hivNoCode()
{
    return QStringLiteral("No HIV test code is set (option HIVCODE): nothing can be entered.");
}

QString hivRangeRefusal(const std::optional<qint64>& from, const std::optional<qint64>& to)
{
    // Tested first, because the checks below read both numbers.
    if (!from || !to)
        return QStringLiteral("Number must be Numeric");
    // Equal numbers are refused too, so the shortest range is two numbers. Both ends count: 1 to
    // 1000 is 1000 numbers and passes, 1 to 1001 is refused.
    if (*to <= *from)
        return QStringLiteral("From must be less than to !");
    if (*to - *from + 1 > kHivBatchMost)
        return QStringLiteral("At most %1 numbers can be entered at once.").arg(kHivBatchMost);
    if (HIVCODE().trimmed().isEmpty())
        return hivNoCode();
    return QString();
}

QList<HivRow> hivRows(qint64 from, qint64 to)
{
    QList<HivRow> out;
    // Checked again here because a row is created for each number and then found by its offset
    // from `from`.
    if (to < from || to - from + 1 > kHivBatchMost)
        fail(QStringLiteral("HIV batch range %1 to %2 refused").arg(from).arg(to));
    // Rows are added without gaps, so number n sits at n - from: in a list from 5000, sample 5003
    // is row 3. Both loops below rely on this.
    for (qint64 n = from; n <= to; ++n) {
        HivRow r;
        r.sampleId = n;
        out.append(r);
    }
    for (const db::Row& d : db::rows(
             0, QStringLiteral("SELECT SampleID, Chart, PatName FROM Demographics WHERE SampleID BETWEEN ? AND ?"),
             {from, to})) {
        HivRow& r = out[qsizetype(d["SampleID"].toLongLong() - from)];
        r.chart = d["Chart"].trimmed();
        r.name = d["PatName"].trimmed();
        r.hasDemographics = true;
    }
    const QString code = HIVCODE().trimmed();
    // Without a code the numbers and patients are still listed, with no stored results.
    if (code.isEmpty())
        return out;
    for (const db::Row& s : db::rows(
             0, QStringLiteral("SELECT SampleID, Result FROM ImmResults WHERE SampleID BETWEEN ? AND ? AND Code = ?"),
             {from, to, code}))
        out[qsizetype(s["SampleID"].toLongLong() - from)].stored = s["Result"].toString();
    return out;
}

HivSaved saveHiv(const QList<HivEntry>& entries, const QString& userCode)
{
    // Read and tested before the transaction opens, so an unset option raises with nothing begun.
    const QString code = HIVCODE().trimmed();
    if (code.isEmpty())
        fail(hivNoCode());
    HivSaved saved;
    db::Transaction t;
    db::Connection& c = t.connection();
    db::holdUntilCommit(c, kBatchLock);
    const QVariant today = serverTodayNow(c).first;
    for (const HivEntry& e : entries) {
        // A number without demographics is reported back and does not stop the others from being
        // stored.
        if (!db::exists(c, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {e.sampleId})) {
            saved.noDemographics << e.sampleId;
            continue;
        }
        // Listed without a result: added only while there is still none.
        db::RowEdit edit{QStringLiteral("ImmResults"), {{QStringLiteral("SampleID"), e.sampleId}, {QStringLiteral("Code"), code}}};
        edit.existed = false;
        edit.changes = {{QStringLiteral("Result"), QVariant(), e.result}};
        writeListed(c, edit,
                    {{QStringLiteral("Valid"), 1},
                     {QStringLiteral("Printed"), 0},
                     {QStringLiteral("Operator"), userCode},
                     {QStringLiteral("SampleType"), QStringLiteral("S")},
                     {QStringLiteral("RunDate"), today}},
                    QString::number(e.sampleId));
        saved.stored << e.sampleId;
    }
    // The results stored valid keep the ranges of today's definitions.
    results::FreezeShownRanges(results::Chemistry::Imm, saved.stored);
    // Committed only after the ranges are frozen, so a failure there leaves no result stored.
    t.commit();
    return saved;
}

} // namespace qv::review
