// The saves that write a changed value over a stored row, as the screens that
// keep what they loaded write them: only the changed columns, over the values
// read (a row changed elsewhere meanwhile is refused). A coagulation result
// typed over the stored one, and a histology report changed on its case, each
// beside the bare statements any program must send for the same change. Each
// run writes the other of two values over the one the run before left, so
// every run changes the row; the first values are put back afterwards.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "histology/CaseNumbers.h"
#include "histology/CaseStore.h"
#include "results/CoagEntry.h"
#include <QDateTime>
#include <memory>
#include <random>

namespace bench {

namespace EditSaveOperationsFile {

// Rows of a statement picked at random with the seed, at most `count`.
std::vector<db::Row> picked(const QString& sql, const db::Params& params, int count, quint64 seed)
{
    return pickRows(sql, count, seed, params);
}

// The other of a stored value's two values.
QString otherValue(const QString& first, const QString& current, const QString& changed)
{
    return current == first ? changed : first;
}

// ---- A coagulation result typed over the stored one, validation kept ----

struct CoagEdit {
    qint64 sample = 0;
    QVariant code, units, valid; // as read
    QString first, changed, current;
    bool reopened = false; // validated: opened for the runs, validated again after
};

std::vector<CoagEdit> coagEdits(int count, quint64 seed)
{
    std::vector<CoagEdit> out;
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunTime) FROM CoagResults"));
    if (last.isNull())
        return out;
    // The results of the last week not yet validated, as the tab shows a
    // recent sample; a week without any takes validated ones, opened for the
    // runs (a validated result is never written over) and validated again after.
    const QString head = QStringLiteral(
        "SELECT SampleID, Code, Units, Valid, Result FROM CoagResults "
        "WHERE RunTime >= ? AND Units IS NOT NULL AND Valid IS NOT NULL AND Result IS NOT NULL AND Result <> '' ");
    const db::Params since{last.toDateTime().addDays(-7)};
    std::vector<db::Row> rows =
        picked(head + QStringLiteral("AND Valid = 0 ORDER BY SampleID, Code"), since, count, seed);
    if (rows.empty())
        rows = picked(head + QStringLiteral("ORDER BY SampleID, Code"), since, count, seed);
    for (const db::Row& r : rows) {
        CoagEdit in;
        in.sample = r[0].toLongLong();
        in.code = r[1].value();
        in.units = r[2].value();
        in.valid = r[3].value();
        in.reopened = r[3].toInt() != 0;
        if (in.reopened) {
            db::exec(0, QStringLiteral("UPDATE CoagResults SET Valid = 0 WHERE SampleID = ? AND Code = ? AND Units = ?"),
                     {in.sample, in.code, in.units});
            in.valid = 0;
        }
        in.first = r[4].toString();
        in.changed = QString::number(qv::Val(in.first) + 1, 'f', 1);
        if (in.changed == in.first)
            in.changed = in.first + QStringLiteral("0");
        in.current = in.first;
        out.push_back(in);
    }
    return out;
}

int coagProject(CoagEdit& in)
{
    const QString next = otherValue(in.first, in.current, in.changed);
    qv::CoagSave s;
    s.sample = in.sample;
    s.userCode = qv::UserCode;
    qv::CoagSaveLine l;
    l.storedCode = in.code;
    l.storedUnits = in.units;
    l.storedResult = in.current;
    l.storedValid = in.valid;
    l.shownResult = in.current;
    l.result = next;
    s.lines << l;
    qv::SaveCoag(s);
    in.current = next;
    return 1;
}

struct CoagEditSql {
    // The result over the one read, its units and validation as read; who
    // saved, and to be sent again.
    Bare update{QStringLiteral("UPDATE CoagResults SET Result = ?, UserName = ?, HealthLink = 0 "
                               "WHERE SampleID = ? AND Code = ? AND Result = ? AND Units = ? AND Valid = ?")};
};

int coagBare(CoagEditSql& q, CoagEdit& in)
{
    const QString next = otherValue(in.first, in.current, in.changed);
    BareTransaction tx;
    const int written = q.update.write({next, qv::UserCode, in.sample, in.code, in.current, in.units, in.valid});
    tx.commit();
    if (written != 1)
        return 0;
    in.current = next;
    return 1;
}

void restoreCoag(const std::vector<CoagEdit>& inputs)
{
    db::Transaction tx;
    for (const CoagEdit& in : inputs)
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Result = ?, Valid = ? WHERE SampleID = ? AND Code = ? AND Units = ?"),
                 {in.first, in.reopened ? 1 : 0, in.sample, in.code, in.units});
    tx.commit();
}

// ---- A histology report changed on its case, not yet validated ----

struct ReportInput {
    qint64 stored = 0;
    QString year;
    QVariant validDate, userName; // as read
    QVariant first, current;      // the report as read (none yet on most), as the run before left it
    bool reopened = false;        // the case's histology mark was set: cleared for the runs, put back after
};

// The two reports the runs write in turn.
const QString ReportA = QStringLiteral("Sections show benign tissue.");
const QString ReportB = QStringLiteral("Sections show benign tissue.\r\nReviewed.");

QString nextReport(const QVariant& current)
{
    return current.toString() == ReportA ? ReportB : ReportA;
}

std::vector<ReportInput> reportInputs(int count, quint64 seed)
{
    std::vector<ReportInput> out;
    // The reports waiting for validation; a year that has none (a small
    // laboratory's) takes validated ones, whose case mark is cleared for the
    // runs (a validated report is never written over) and put back after.
    const QString head = QStringLiteral(
        "SELECT h.SampleID, h.Hyear, h.ValidDate, h.UserName, h.historeport, COALESCE(d.histovalid, 0) "
        "FROM HistoResults h LEFT JOIN Demographics d ON d.SampleID = h.SampleID AND d.HYear = h.Hyear ");
    std::vector<db::Row> rows = picked(head + QStringLiteral("WHERE h.ValidDate IS NULL AND COALESCE(d.histovalid, 0) = 0 "
                                                             "ORDER BY h.SampleID, h.Hyear"),
                                       {}, count, seed);
    if (rows.empty())
        rows = picked(head + QStringLiteral("ORDER BY h.SampleID, h.Hyear"), {}, count, seed);
    for (const db::Row& r : rows) {
        ReportInput in;
        in.stored = r[0].toLongLong();
        in.year = r[1].toString();
        in.validDate = r[2].value();
        in.userName = r[3].value();
        in.first = r[4].value();
        in.current = in.first;
        in.reopened = r[5].toInt() != 0;
        if (in.reopened)
            db::exec(0, QStringLiteral("UPDATE Demographics SET histovalid = 0 WHERE SampleID = ? AND HYear = ?"),
                     {in.stored, in.year});
        out.push_back(in);
    }
    return out;
}

// The case screen's report save: the changed report over the one read, the
// validation stamps held as read, and the case put at the top of the user's
// recent cases, in one transaction.
int reportProject(ReportInput& in)
{
    const QString next = nextReport(in.current);
    qv::CaseSave s;
    s.dept = qv::CaseDept::Histology;
    s.stored = in.stored;
    s.year = in.year;
    s.user = qv::UserName;
    s.userCode = qv::UserCode;
    s.recordRecent = true;
    s.histology = db::RowEdit{QStringLiteral("HistoResults"),
                              {{QStringLiteral("SampleID"), in.stored}, {QStringLiteral("Hyear"), in.year}}};
    s.histology.set(QStringLiteral("historeport"), in.current, next);
    s.histology.unchanged = {{QStringLiteral("ValidDate"), in.validDate}, {QStringLiteral("UserName"), in.userName}};
    qv::SaveCase(s);
    in.current = next;
    return 1;
}

struct ReportSql {
    // The report over the one read, its stamps as read, while the case's
    // histology mark is clear (its lock, carried in the update's condition).
    Bare report{QStringLiteral("UPDATE HistoResults SET historeport = ? WHERE SampleID = ? AND Hyear = ? "
                               "AND historeport IS NOT DISTINCT FROM ? AND ValidDate IS NOT DISTINCT FROM ? "
                               "AND UserName IS NOT DISTINCT FROM ? AND NOT EXISTS (SELECT 1 FROM Demographics "
                               "WHERE SampleID = ? AND HYear = ? AND COALESCE(histovalid, 0) <> 0)")};
    // The user's ten recent cases: the case's time renewed when listed, else
    // the list written again with the case first.
    Bare recent{QStringLiteral("SELECT SampleID, DateTime FROM HMRU WHERE UserCode = ? ORDER BY DateTime DESC LIMIT 10")};
    Bare renew{QStringLiteral("UPDATE HMRU SET DateTime = ? WHERE SampleID = ? AND UserCode = ?")};
    Bare clear{QStringLiteral("DELETE FROM HMRU WHERE UserCode = ?")};
    Bare add{QStringLiteral("INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES (?, ?, ?)")};
};

int reportBare(ReportSql& q, ReportInput& in)
{
    const QString next = nextReport(in.current);
    const QString key = qv::CaseKey(in.year, qv::CaseNumberOf(in.stored, in.year, qv::CaseDept::Histology),
                                    qv::CaseDept::Histology);
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    BareTransaction tx;
    const int written =
        q.report.write({next, in.stored, in.year, in.current, in.validDate, in.userName, in.stored, in.year});
    std::vector<std::pair<QString, QVariant>> kept;
    bool listed = false;
    q.recent.run({qv::UserCode}, nullptr, [&](const QSqlQuery& r) {
        kept.push_back({r.value(0).toString().trimmed(), r.value(1)});
        listed = listed || kept.back().first.compare(key, Qt::CaseInsensitive) == 0;
    });
    if (listed) {
        q.renew.write({now, key, qv::UserCode});
    } else {
        q.clear.write({qv::UserCode});
        for (size_t i = 0; i < kept.size() && i < 9; ++i)
            q.add.write({kept[i].first, kept[i].second, qv::UserCode});
        q.add.write({key, now, qv::UserCode});
    }
    tx.commit();
    if (written != 1)
        return 0;
    in.current = next;
    return 1;
}

void restoreCases(const std::vector<ReportInput>& inputs)
{
    db::Transaction tx;
    for (const ReportInput& in : inputs) {
        db::exec(0, QStringLiteral("UPDATE HistoResults SET historeport = ? WHERE SampleID = ? AND Hyear = ?"),
                 {in.first, in.stored, in.year});
        if (in.reopened)
            db::exec(0, QStringLiteral("UPDATE Demographics SET histovalid = 1 WHERE SampleID = ? AND HYear = ?"),
                     {in.stored, in.year});
    }
    db::exec(0, QStringLiteral("DELETE FROM HMRU WHERE UserCode = ?"), {qv::UserCode});
    tx.commit();
}

} // namespace EditSaveOperationsFile

std::vector<Operation> editSaveOperations(int count, quint64 seed)
{
    using namespace EditSaveOperationsFile;
    std::vector<Operation> ops;
    {
        auto inputs = std::make_shared<std::vector<CoagEdit>>(coagEdits(count, seed));
        auto sql = std::make_shared<CoagEditSql>();
        Operation op;
        op.name = QStringLiteral("Save a coagulation result typed over the stored one");
        op.inputs = int(inputs->size());
        op.project = [inputs](int i) { return coagProject((*inputs)[size_t(i)]); };
        op.bare = [inputs, sql](int i) { return coagBare(*sql, (*inputs)[size_t(i)]); };
        op.finish = [inputs] { restoreCoag(*inputs); };
        op.target = {50, 0, 1.5, 1};
        op.note = QStringLiteral("the coagulation tab's save of one result changed over the value read, its units and "
                                 "validation as read; each run writes the other of two values, the first put back "
                                 "afterwards");
        ops.push_back(op);
    }
    {
        // A few cases, each among the user's ten recent ones after its first
        // save, as a histologist goes back over the reports of the day.
        auto inputs = std::make_shared<std::vector<ReportInput>>(reportInputs(qMin(count, 5), seed + 1));
        auto sql = std::make_shared<ReportSql>();
        Operation op;
        op.name = QStringLiteral("Histology: save a changed report of a case");
        op.inputs = int(inputs->size());
        op.project = [inputs](int i) { return reportProject((*inputs)[size_t(i)]); };
        op.bare = [inputs, sql](int i) { return reportBare(*sql, (*inputs)[size_t(i)]); };
        op.finish = [inputs] { restoreCases(*inputs); };
        op.target = {50, 0, 1.5, 1};
        op.note = QStringLiteral("the case screen's save of a report not yet validated, changed over the one read with "
                                 "its validation as read, and the case at the top of the user's recent cases (five "
                                 "cases in turn, each among the ten recent ones); each run writes the other of two "
                                 "reports, the first put back afterwards");
        ops.push_back(op);
    }
    return ops;
}

} // namespace bench
