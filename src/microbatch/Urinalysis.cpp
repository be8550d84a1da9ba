#include "microbatch/Urinalysis.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "micro/LockStatus.h"
#include "micro/MicroSample.h"
#include "micro/PrintValidLog.h"
#include "microbatch/BatchKit.h"
#include <algorithm>
#include <QHash>
#include <QMap>

namespace qv {

namespace UrinalysisFile {

// The counts whose limits decide the work list, and how their names are
// matched: the analyser writes "WBC" in either case, the other two as given.
struct CountLimit {
    const char* name;
    Qt::CaseSensitivity matching;
    double limit;
};
constexpr CountLimit Limits[] = {{"WBC", Qt::CaseInsensitive, 25}, {"BACT", Qt::CaseSensitive, 2},
                                 {"PC", Qt::CaseSensitive, 8500}};

// The full result of the count's first row; empty when the sample has none
// (a count never measured is not printed as a nought).
QString countText(const IQ200Candidate& s, const CountLimit& limit)
{
    for (const IQ200Count& c : s.counts)
        if (c.ShortName.compare(QLatin1String(limit.name), limit.matching) == 0)
            return c.Result;
    return QString();
}

// Whole years from the date of birth to the run: a birthday counts from its
// day, so a child is a child until the day it turns 16 (days / 365 would
// make it 16 a few days early, one day for every leap day lived).
qint64 wholeYears(const QDate& dob, const QDate& at)
{
    if (at < dob)
        return -wholeYears(at, dob);
    qint64 years = at.year() - dob.year();
    if (at.month() < dob.month() || (at.month() == dob.month() && at.day() < dob.day()))
        --years;
    return years;
}

// The sample followed by the runs (counters) the rows shown belong to, each
// once, as a statement over `SampleID = ? AND Counter IN (...)` binds them.
db::Params runsOf(qint64 stored, const QList<IQ200RepeatRow>& shown)
{
    db::Params params{stored};
    for (const IQ200RepeatRow& r : shown)
        if (params.indexOf(QVariant(r.Counter), 1) < 0)
            params.append(r.Counter);
    return params;
}

} // namespace UrinalysisFile

QStringList IQ200WorkListWards()
{
    const QString text = GetOptionSetting(QLatin1String(IQ200WorkListWardsOption), QString());
    QStringList wards;
    for (const QString& w : text.split(QLatin1Char('|')))
        if (!w.isEmpty())
            wards.append(w);
    if (wards.isEmpty())
        wards = {QStringLiteral("OHIU"), QStringLiteral("ROHDU"), QStringLiteral("Oncology OPD"),
                 QStringLiteral("Ante-natal Clinic"), QStringLiteral("Haematology OPD")};
    return wards;
}

bool IQ200LeadingNumber(const QString& result, double* value)
{
    const qsizetype blank = result.indexOf(QLatin1Char(' '));
    const QString lead = blank >= 1 ? result.left(blank) : result;
    if (!IsNumeric(lead))
        return false;
    *value = CDbl(lead);
    return true;
}

WorkListing IQ200Listing(const IQ200Candidate& sample, const QStringList& wards)
{
    using UrinalysisFile::Limits;
    bool above = wards.contains(sample.ward, Qt::CaseSensitive);
    above = above || sample.age.isEmpty() || sample.age.toLongLong() < 16;
    above = above || sample.pregnant;
    bool counted = false;
    for (const IQ200Count& c : sample.counts)
        for (const auto& limit : Limits) {
            if (c.ShortName.compare(QLatin1String(limit.name), limit.matching) != 0)
                continue;
            double v = 0;
            if (!IQ200LeadingNumber(c.Result, &v))
                continue;
            counted = true;
            above = above || v > limit.limit;
        }
    if (above)
        return WorkListing::WithCounts;
    return counted ? WorkListing::WithoutCounts : WorkListing::NotListed;
}

QList<IQ200WorkListLine> LoadIQ200WorkList(const QDateTime& from, const QDateTime& to, WorkListShow show)
{
    using namespace UrinalysisFile;
    const QStringList wards = IQ200WorkListWards();
    QString shown;
    db::Params params{from, to.addSecs(60)};
    if (show != WorkListShow::All) {
        shown = QStringLiteral(" AND c.WorkListPrinted = ?");
        params.append(show == WorkListShow::New ? 0 : 1);
    }
    // The window is picked on any row of the sample; every row of a picked
    // sample then counts, whenever it was recorded.
    const QString sql =
        QStringLiteral("SELECT i.SampleID, i.TestCode, i.ShortName, i.Result, i.DateTimeOfRecord, "
                       "d.DoB, "
                       "COALESCE(d.Pregnant, 0) AS Pregnant, d.Ward "
                       "FROM IQ200 i JOIN Demographics d ON d.SampleID = i.SampleID "
                       "WHERE i.SampleID IN (SELECT c.SampleID FROM IQ200 c JOIN Demographics cd ON cd.SampleID = "
                       "c.SampleID WHERE c.DateTimeOfRecord >= ? AND c.DateTimeOfRecord < ? AND cd.Valid = 1%1) "
                       "ORDER BY i.SampleID")
            .arg(shown);

    QMap<qint64, IQ200Candidate> samples;
    QHash<qint64, QList<IQ200RowRead>> read;
    for (const db::Row& r : db::rows(0, sql, params)) {
        const qint64 id = r["SampleID"].toLongLong();
        read[id].append({r["TestCode"].value(), r["ShortName"].value(), r["Result"].value(),
                         r["DateTimeOfRecord"].value()});
        IQ200Candidate& s = samples[id];
        s.SampleID = id;
        s.counts.append({r["ShortName"].toString(), r["Result"].toString()});
        const QDateTime when = r["DateTimeOfRecord"].toDateTime();
        if (s.counts.size() == 1 || (when.isValid() && (!s.firstRun.isValid() || when < s.firstRun))) {
            s.firstRun = when;
            const QDate dob = r["DoB"].toDateTime().date();
            s.age = dob.isValid() && when.isValid() ? QString::number(wholeYears(dob, when.date())) : QString();
            s.pregnant = r["Pregnant"].toBool();
            s.ward = r["Ward"].toString();
        }
    }

    const qint64 offset = MicroOffset();
    QList<IQ200WorkListLine> out;
    for (const IQ200Candidate& s : samples) {
        const WorkListing listing = IQ200Listing(s, wards);
        if (listing == WorkListing::NotListed)
            continue;
        IQ200WorkListLine line;
        line.SampleID = s.SampleID;
        line.sampleNumber = QString::number(s.SampleID - offset);
        line.runDate = s.firstRun.isValid() ? Format(s.firstRun, QStringLiteral("dd/mm/yyyy")) : QString();
        if (listing == WorkListing::WithCounts) {
            line.WBC = countText(s, Limits[0]);
            line.BACT = countText(s, Limits[1]);
            line.PC = countText(s, Limits[2]);
        }
        line.age = s.age;
        line.pregnant = s.pregnant ? QStringLiteral("Yes") : QStringLiteral("No");
        line.ward = s.ward;
        line.rowsRead = read.value(s.SampleID);
        out.append(line);
    }
    return out;
}

void MarkIQ200WorkListed(const QList<IQ200WorkListLine>& lines)
{
    db::Transaction t;
    db::Connection& c = t.connection();
    for (const IQ200WorkListLine& line : lines) {
        if (line.rowsRead.isEmpty())
            continue;
        QString sql = QStringLiteral("UPDATE IQ200 SET WorkListPrinted = 1 WHERE SampleID = ? AND (");
        db::Params params{line.SampleID};
        for (qsizetype k = 0; k < line.rowsRead.size(); ++k) {
            const IQ200RowRead& r = line.rowsRead[k];
            sql += k ? QStringLiteral(" OR (") : QStringLiteral("(");
            const std::pair<const char*, const QVariant*> columns[] = {
                {"TestCode", &r.TestCode}, {"ShortName", &r.ShortName}, {"Result", &r.Result},
                {"DateTimeOfRecord", &r.DateTimeOfRecord}};
            bool first = true;
            for (const auto& [column, value] : columns) {
                if (!first)
                    sql += QStringLiteral(" AND ");
                first = false;
                db::appendSameAsLoaded(c.dialect(), QLatin1String(column), *value, sql, params);
            }
            sql += QLatin1Char(')');
        }
        sql += QLatin1Char(')');
        db::exec(c, sql, params);
    }
    t.commit();
}

// ---- repeat runs

QString IQ200RepeatRow::runText() const
{
    return DateTimeOfRecord.isValid() ? Format(DateTimeOfRecord, QStringLiteral("dd/mm/yy hh:nn")) : QString();
}

QList<IQ200RepeatRow> LoadIQ200Repeats(qint64 stored)
{
    QList<IQ200RepeatRow> out;
    for (const db::Row& r :
         db::rows(0, "SELECT TestCode, LongName, Result, DateTimeOfRecord, Counter FROM IQ200Repeats "
                     "WHERE SampleID = ? AND COALESCE(Result, '') <> '[none]' "
                     "ORDER BY (DateTimeOfRecord IS NOT NULL), DateTimeOfRecord, Counter, TestCode",
                  {stored}))
        out.append(IQ200RepeatRow{r["TestCode"].toString(), r["LongName"].toString(), r["Result"].toString(),
                                  r["DateTimeOfRecord"].toDateTime(), r["Counter"].toLongLong()});
    return out;
}

bool UrineResultsClosed(qint64 stored)
{
    return IsMicroValid(stored, micro::TabUrine) || IsSectionLocked(stored, micro::TabUrine);
}

void CopyIQ200RepeatRun(qint64 stored, const QList<IQ200RepeatRow>& shown)
{
    const db::Params params = UrinalysisFile::runsOf(stored, shown);
    if (params.size() < 2)
        return;
    static const QString columns =
        QStringLiteral("SampleID, TestCode, ShortName, LongName, Range, Result, Unit, WorkListPrinted, "
                       "DateTimeOfRecord, Validated, ValidatedBy, Printed, PrintedBy");
    const QString run = QStringLiteral("SampleID = ? AND Counter IN (%1)").arg(db::marks(params.size() - 1));
    db::Transaction t;
    // The analyser's counts are printed with the urine results: never
    // replaced once those are validated or locked.
    CheckSectionAsRead(SectionAsRead{stored, micro::TabUrine, GetMicroSection(micro::TabUrine)},
                       SectionWrite::Results);
    // The run as it stands now must be the run shown, row for row (each row
    // compared field by field: a code or result holding a tab stays whole).
    const auto rowText = [](const QString& code, const QString& result, qint64 counter) {
        return QStringList{code, result, QString::number(counter)};
    };
    QList<QStringList> now, asShown;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT TestCode, Result, Counter FROM IQ200Repeats WHERE %1 AND "
                                                    "COALESCE(Result, '') <> '[none]'")
                                             .arg(run)
                                         + t.connection().dialect().rowLock(),
                                     params))
        now.append(rowText(r["TestCode"].toString(), r["Result"].toString(), r["Counter"].toLongLong()));
    for (const IQ200RepeatRow& r : shown)
        asShown.append(rowText(r.TestCode, r.Result, r.Counter));
    std::sort(now.begin(), now.end());
    std::sort(asShown.begin(), asShown.end());
    if (now != asShown)
        throw db::ChangedElsewhere(QStringLiteral("IQ200Repeats"), {{QStringLiteral("SampleID"), stored}}, {},
                                   QString(), 0);
    db::exec(0, QStringLiteral("DELETE FROM IQ200 WHERE SampleID = ?"), {stored});
    db::exec(0, QStringLiteral("INSERT INTO IQ200 (%1) SELECT %1 FROM IQ200Repeats WHERE %2").arg(columns, run), params);
    db::exec(0, QStringLiteral("DELETE FROM IQ200Repeats WHERE %1").arg(run), params);
    t.commit();
}

void DeleteIQ200Repeats(qint64 stored, const QList<IQ200RepeatRow>& shown)
{
    // The runs listed go whole (their rows without a result with them); a run
    // stored after the list was read stays.
    const db::Params params = UrinalysisFile::runsOf(stored, shown);
    if (params.size() < 2)
        return;
    db::exec(0, QStringLiteral("DELETE FROM IQ200Repeats WHERE SampleID = ? AND Counter IN (%1)").arg(db::marks(params.size() - 1)),
             params);
}

} // namespace qv
