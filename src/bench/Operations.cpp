#include "bench/Operations.h"
#include "db/Sql.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <random>

namespace bench {

namespace {

// A statement prepared once on the working site and run many times: the least a
// fetch can cost through the database driver.
class Bare {
public:
    explicit Bare(const QString& sql) : m_q(db::Cnxn(0).database()), m_sql(sql)
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql))
            throw db::SqlError(m_q.lastError().text(), sql, 0);
    }
    // Runs with the given values; returns the number of rows, every value read.
    int run(const db::Params& params, QList<QVariant>* first = nullptr)
    {
        const db::Dialect& d = db::Cnxn(0).dialect();
        for (int i = 0; i < params.size(); ++i)
            m_q.bindValue(i, db::bindable(d, params[i]));
        if (!m_q.exec())
            throw db::SqlError(m_q.lastError().text(), m_sql, 0);
        const int columns = m_q.record().count();
        int rows = 0;
        while (m_q.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = m_q.value(c);
                if (first && rows == 0)
                    first->append(v);
            }
            ++rows;
        }
        m_q.finish();
        return rows;
    }

private:
    QSqlQuery m_q;
    QString m_sql;
};

// ---- Loading a sample for the entry screen: demographics, the biochemistry tab with
// frozen ranges, the delta check against the previous sample, outstanding requests ----

struct LoadSampleSql {
    Bare demographics{QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?")};
    Bare results{QStringLiteral(
        "SELECT COALESCE(R.DefIndex, 0) AS DefIndex, COALESCE(X.NormalLow, 0) AS Low, COALESCE(X.NormalHigh, 9999) AS High, "
        "COALESCE(X.FlagLow, 0) AS FlagLow, COALESCE(X.FlagHigh, 9999) AS FlagHigh, COALESCE(X.PlausibleLow, 0) AS PlausibleLow, "
        "COALESCE(X.PlausibleHigh, 9999) AS PlausibleHigh, D.LongName, D.ShortName, D.DoDelta, D.DeltaLimit, D.CheckTime, "
        "D.Printable, D.DP, D.PrintPriority, R.SampleID, R.Code, R.Result, COALESCE(R.Valid, 0) AS Valid, "
        "COALESCE(R.Printed, 0) AS Printed, R.RunTime, R.RunDate, R.Operator, R.Flags, R.Units, R.SampleType, R.Analyser, "
        "R.Faxed, R.Authorised, R.Comment, R.PC "
        "FROM BioResults R JOIN BioTestDefinitions D ON R.Code = D.Code AND R.SampleType = D.SampleType "
        "LEFT JOIN BioDefIndex X ON R.DefIndex = X.DefIndex "
        "WHERE R.SampleID = ? AND D.Category = ? AND D.AgeFromDays <= ? AND D.AgeToDays >= ? "
        "ORDER BY D.PrintPriority")};
    Bare previous{QStringLiteral(
        "SELECT D.SampleID, D.SampleDate FROM Demographics D WHERE D.Chart = ? AND D.SampleDate < ? "
        "AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) ORDER BY D.SampleDate DESC LIMIT 1")};
    Bare previousAandE{QStringLiteral(
        "SELECT D.SampleID, D.SampleDate FROM Demographics D WHERE D.Chart = ? AND D.AandE = ? AND D.SampleDate < ? "
        "AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) ORDER BY D.SampleDate DESC LIMIT 1")};
    Bare deltaPairs{QStringLiteral(
        "SELECT P.Code, P.Result AS OldV, C.Result AS NewV, MAX(T.DeltaLimit) AS DV, T.ShortName, T.CheckTime "
        "FROM BioResults P JOIN BioResults C ON C.SampleID = ? AND C.Code = P.Code "
        "JOIN BioTestDefinitions T ON T.Code = C.Code AND T.DoDelta = 1 "
        "WHERE P.SampleID = ? GROUP BY P.Code, P.Result, C.Result, T.ShortName, T.CheckTime")};
    Bare outstanding{QStringLiteral(
        "SELECT DISTINCT D.ShortName FROM BioTestDefinitions D JOIN BioRequests R ON R.Code = D.Code "
        "AND R.SampleType = D.SampleType WHERE R.SampleID = ?")};
    Bare repeats{QStringLiteral("SELECT 1 FROM BioRepeats WHERE SampleID = ? LIMIT 1")};
    Bare masks{QStringLiteral("SELECT * FROM Masks WHERE SampleID = ?")};
    QSqlRecord demographicsColumns = db::Cnxn(0).database().record(QStringLiteral("Demographics"));
};

int loadSampleBare(LoadSampleSql& q, qint64 sampleId)
{
    QList<QVariant> demo;
    int items = q.demographics.run({sampleId}, &demo);
    if (items == 0)
        return 0;
    auto field = [&](const char* name) {
        const int i = q.demographicsColumns.indexOf(QLatin1String(name));
        return i >= 0 && i < demo.size() ? db::Field(demo[i]) : db::Field();
    };
    const QDate dob = field("DoB").toDate();
    const QDate run = field("RunDate").toDate();
    qint64 age = 9125;
    if (dob.isValid() && run.isValid())
        age = std::max<qint64>(1, dob.daysTo(run));
    items += q.results.run({sampleId, QString(), age, age});

    const QString chart = field("Chart").trimmed();
    if (!chart.isEmpty()) {
        const QString aande = field("AandE").trimmed();
        const QDateTime sampled = field("SampleDate").toDateTime();
        QList<QVariant> prev;
        const int found = aande.isEmpty() ? q.previous.run({chart, sampled}, &prev)
                                          : q.previousAandE.run({chart, aande, sampled}, &prev);
        if (found)
            items += q.deltaPairs.run({sampleId, prev.value(0)});
    }
    items += q.outstanding.run({sampleId});
    items += q.repeats.run({sampleId});
    items += q.masks.run({sampleId});
    return items;
}

// ---- Patient look-up by chart: the feed row or the latest sample, whichever is newer ----

const QString OptionSql = QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1");
const QString FeedAmendedSql = QStringLiteral("SELECT DateTimeAmended FROM PatientIFs WHERE Chart = ?");
const QString LatestRecordSql =
    QStringLiteral("SELECT RecordDateTime FROM Demographics WHERE Chart = ? ORDER BY RecordDateTime DESC LIMIT 1");
const QString FeedRowSql = QStringLiteral("SELECT Chart, PatName, Sex, DoB, Clinician, Ward, '' AS GP, '' AS Age, Entity, "
                                          "Address0 AS Addr0, Address1 AS Addr1 FROM PatientIFs WHERE Chart = ?");
const QString SampleRowSql = QStringLiteral("SELECT Chart, PatName, Sex, DoB, Clinician, Ward, GP, Age, '' AS Entity, Addr0, "
                                            "Addr1 FROM Demographics WHERE Chart = ? ORDER BY RunDate DESC LIMIT 1");
const QString HospitalSql = QStringLiteral("SELECT Hospital FROM Demographics WHERE Chart = ? AND Hospital <> '' LIMIT 1");

// The feed is taken when its last change falls in a later minute than the newest sample's record.
bool feedIsNewer(const db::Field& amended, const db::Field& latest)
{
    if (amended.isNull())
        return false;
    if (latest.isNull())
        return true;
    const qint64 a = amended.toDateTime().toSecsSinceEpoch() / 60, l = latest.toDateTime().toSecsSinceEpoch() / 60;
    return l - a < 0;
}

struct ChartSql {
    Bare option{OptionSql};
    Bare amended{FeedAmendedSql};
    Bare latest{LatestRecordSql};
    Bare feed{FeedRowSql};
    Bare sample{SampleRowSql};
    Bare hospital{HospitalSql};
};

int chartBare(ChartSql& q, const QString& chart)
{
    int items = q.option.run({QStringLiteral("EnableiPMSChart")});
    QList<QVariant> amended, latest;
    const bool inFeed = q.amended.run({chart}, &amended) > 0;
    const bool inSamples = q.latest.run({chart}, &latest) > 0;
    int rows = 0;
    if (inFeed && (!inSamples || feedIsNewer(db::Field(amended.value(0)), db::Field(latest.value(0)))))
        rows = q.feed.run({chart});
    else if (inSamples)
        rows = q.sample.run({chart});
    items += rows;
    if (rows)
        items += q.hospital.run({chart});
    return items;
}

// For now the project side of the look-up runs the same statements through the
// project's database layer; it becomes the entry screen's chart look-up once that is in.
int chartThroughDbLayer(const QString& chart)
{
    int items = db::rows(0, OptionSql, {QStringLiteral("EnableiPMSChart")}).size();
    const auto amended = db::rows(0, FeedAmendedSql, {chart});
    const auto latest = db::rows(0, LatestRecordSql, {chart});
    int rows = 0;
    if (!amended.isEmpty() && (latest.isEmpty() || feedIsNewer(amended.first()[0], latest.first()[0])))
        rows = db::rows(0, FeedRowSql, {chart}).size();
    else if (!latest.isEmpty())
        rows = db::rows(0, SampleRowSql, {chart}).size();
    items += rows;
    if (rows)
        items += db::rows(0, HospitalSql, {chart}).size();
    return items;
}

} // namespace

Inputs pickInputs(int count, quint64 seed)
{
    Inputs in;
    const auto range = db::rows(0, QStringLiteral("SELECT MIN(SampleID), MAX(SampleID) FROM Demographics"));
    if (range.isEmpty() || range.first()[0].isNull())
        return in;
    const qint64 lo = range.first()[0].toLongLong(), hi = range.first()[1].toLongLong();
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<qint64> pick(lo, hi);
    for (int attempt = 0; attempt < count * 50 && int(in.samples.size()) < count; ++attempt) {
        const qint64 id = pick(rng);
        if (std::find(in.samples.begin(), in.samples.end(), id) != in.samples.end())
            continue;
        if (!db::exists(0, QStringLiteral("SELECT 1 FROM BioResults WHERE SampleID = ?"), {id}))
            continue;
        const QString chart = db::scalar(0, QStringLiteral("SELECT Chart FROM Demographics WHERE SampleID = ?"), {id}).trimmed();
        in.samples.push_back(id);
        if (!chart.isEmpty())
            in.charts.push_back(chart);
    }
    return in;
}

std::vector<Operation> operations(const Inputs& in)
{
    std::vector<Operation> ops;

    {
        auto sql = std::make_shared<LoadSampleSql>();
        Operation op;
        op.name = QStringLiteral("Load a sample for the entry screen");
        op.inputs = int(in.samples.size());
        op.bare = [sql, samples = in.samples](int i) { return loadSampleBare(*sql, samples[size_t(i)]); };
        // Slot: the entry screen's load of a sample (demographics, the biochemistry tab
        // through the result records with their frozen ranges, flags, delta lines and
        // outstanding tests), without the screen.
        op.project = nullptr;
        op.pending = QStringLiteral("the project side waits for the result records and the entry screen's load");
        op.target = {20, 50, 1.5};
        ops.push_back(op);
    }
    {
        Operation op;
        op.name = QStringLiteral("Save and validate 20 results");
        op.inputs = 0;
        // Slot: the chemistry tab's save and validate of 20 results, and its bare twin.
        op.pending = QStringLiteral("waits for the chemistry tabs' save and validate");
        op.target = {50, 0, 0};
        ops.push_back(op);
    }
    {
        auto sql = std::make_shared<ChartSql>();
        Operation op;
        op.name = QStringLiteral("Patient look-up by chart");
        op.inputs = int(in.charts.size());
        op.bare = [sql, charts = in.charts](int i) { return chartBare(*sql, charts[size_t(i)]); };
        op.project = [charts = in.charts](int i) { return chartThroughDbLayer(charts[size_t(i)]); };
        op.note = QStringLiteral("the project side runs the look-up's statements through the database layer until the "
                                 "entry screen's chart look-up is in");
        op.target = {5, 0, 0};
        ops.push_back(op);
    }
    {
        Operation op;
        op.name = QStringLiteral("Queue a print request");
        op.inputs = 0;
        // Slot: the print queue's request for a sample, and its bare twin.
        op.pending = QStringLiteral("waits for the print queue module");
        ops.push_back(op);
    }
    return ops;
}

} // namespace bench
