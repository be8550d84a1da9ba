#include "bench/Operations.h"
#include "bench/Bare.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "definitions/AutoComments.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "results/BIEResults.h"
#include "results/CalculatedResults.h"
#include "results/ChemistryDelta.h"
#include "results/ChemistryStore.h"
#include "results/ChemistryView.h"
#include "results/DemographicsStore.h"
#include "results/EntryDepartments.h"
#include "results/PrintQueue.h"
#include "results/PrintSelection.h"
#include "results/RangeFreeze.h"
#include "frame/core/basPatient.h"
#include "shell/MainWorkLists.h"
#include "review/EndOfDay.h"
#include "review/HaemSummary.h"
#include "review/CoagBgaSummary.h"
#include "frame/core/Clock.h"
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <random>

namespace bench {

namespace {

// ---- Loading a sample for the entry screen: demographics, the biochemistry tab with its
// frozen ranges and flags, the delta check against the previous sample, outstanding
// requests, repeats and the specimen condition ----

// The count both sides return: the sample's row, its biochemistry results, its
// outstanding tests (each short name once), a repeat mark and a specimen condition.

// The entry screen's load of a sample on the biochemistry tab, without the screen:
// the frame's demographics, then the tab's own reads in the order the tab makes them.
int loadSampleProject(qint64 sampleId)
{
    const std::optional<qv::DemographicsRecord> d = qv::LoadDemographicsRecord(sampleId);
    if (!d)
        return 0;
    int items = 1;
    // The patient as the screen's boxes hold it.
    qv::DeltaPatient p;
    p.sample = sampleId;
    p.chart = d->Chart.trimmed();
    p.aande = d->AandE.trimmed();
    p.name = qv::initial2upper(d->PatName).trimmed();
    p.dob = d->DoB.isValid() ? d->DoB.date() : QDate();
    p.sampleDate = d->SampleDate.isValid() ? d->SampleDate.date()
                   : d->RecDate.isValid()  ? d->RecDate.date()
                   : d->RunDate.isValid()  ? d->RunDate.date()
                                           : QDate::currentDate();
    const QTime t = d->SampleDate.isValid() ? d->SampleDate.time() : QTime(0, 0);
    p.moment = QDateTime(p.sampleDate, QTime(t.hour(), t.minute()));
    const bool sexKnown = d->Sex == QLatin1String("M") || d->Sex == QLatin1String("F");

    if (!p.name.isEmpty() && p.dob.isValid())
        qv::HasHistory(qv::ChemTab::Bio, p);
    const QString sampleText = QString::number(sampleId);
    qv::CheckAutoComments(sampleText, QStringLiteral("Biochemistry"));
    const std::optional<qv::BIEResults> results =
        qv::BIEResults::Load(QStringLiteral("Bio"), sampleText, QStringLiteral("Results"), 0, 0, 0);
    if (results && results->Count() > 0) {
        // The results worked out from others as the tab loads.
        qv::BIEResults shown = *results;
        qv::CheckCalcPSA(&shown, sampleId);
        const qv::EgfrPatient egfr{d->DoB.isValid() ? d->DoB.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                   d->Sex, p.sampleDate};
        qv::CheckEGFR(&shown, sampleId, egfr);
        qv::CheckGPCR(&shown, sampleId);
    }
    qv::IsControl(p.chart);
    const qv::FastingRanges fastings = qv::FastingRanges::Load();
    QList<qv::PrintMarkRow> marks;
    if (results) {
        // The units and sample type texts come with the records.
        for (const qv::BIEResultPtr& r : *results) {
            const qv::ResultView v = qv::BioView(*r, sexKnown, d->Fasting, fastings);
            marks.append({r->ShortName, v.result, qv::StatusMarks(*r), !r->Printable, QString(), qv::PrintMark::None});
            ++items;
        }
        if (results->Count() > 0)
            qv::GetLatestRunDateTime(QStringLiteral("Bio"), sampleText, results->Item(results->Count())->RunTime);
    }
    if (!p.chart.isEmpty())
        qv::DoDeltaCheckBio(p);
    QStringList names;
    for (const qv::OutstandingRequest& o : qv::OutstandingRequests(qv::ChemTab::Bio, sampleId))
        if (!names.contains(o.shortName))
            names.append(o.shortName);
    items += int(names.size());
    items += qv::HasRepeats(qv::ChemTab::Bio, sampleId) ? 1 : 0;
    items += qv::LoadSpecimenCondition(qv::ChemTab::Bio, sampleId) ? 1 : 0;
    qv::InitialPrintMarks(QStringLiteral("Bio"), marks);
    return items;
}

struct LoadSampleSql {
    Bare demographics{QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?")};
    // The earlier samples, or any other sample when the history view says so, as the program asks.
    QString other = qv::HistView() ? QStringLiteral("<>") : QStringLiteral("<");
    Bare history{QStringLiteral(
        "SELECT 1 FROM Demographics D WHERE EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) "
        "AND D.Chart = ? AND D.PatName = ? AND D.DoB = ? AND D.SampleID %1 ? LIMIT 1").arg(other)};
    Bare historyNoChart{QStringLiteral(
        "SELECT 1 FROM Demographics D WHERE EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) "
        "AND D.PatName = ? AND D.DoB = ? AND D.SampleID %1 ? LIMIT 1").arg(other)};
    Bare results{QStringLiteral(
        "SELECT COALESCE(R.DefIndex, 0) AS DefIndex, COALESCE(X.NormalLow, 0) AS Low, COALESCE(X.NormalHigh, 9999) AS High, "
        "COALESCE(X.FlagLow, 0) AS FlagLow, COALESCE(X.FlagHigh, 9999) AS FlagHigh, COALESCE(X.PlausibleLow, 0) AS PlausibleLow, "
        "COALESCE(X.PlausibleHigh, 9999) AS PlausibleHigh, D.LongName, D.ShortName, D.DoDelta, D.DeltaLimit, D.CheckTime, "
        "D.Printable, D.DP, D.PrintPriority, R.SampleID, R.Code, R.Result, COALESCE(R.Valid, 0) AS Valid, "
        "COALESCE(R.Printed, 0) AS Printed, R.RunTime, R.RunDate, R.Operator, R.Flags, R.Units, R.SampleType, R.Analyser, "
        "R.Faxed, R.Authorised, R.Comment, R.PC, U.Text AS UnitsText, T.Text AS SampleTypeText "
        "FROM BioResults R JOIN BioTestDefinitions D ON R.Code = D.Code AND R.SampleType = D.SampleType "
        "LEFT JOIN BioDefIndex X ON R.DefIndex = X.DefIndex "
        "LEFT JOIN Lists U ON U.ListType = 'UN' AND U.Code = R.Units "
        "LEFT JOIN Lists T ON T.ListType = 'ST' AND T.Code = R.SampleType "
        "WHERE R.SampleID = ? AND D.Category = ? AND D.AgeFromDays <= ? AND D.AgeToDays >= ? "
        "AND NOT (COALESCE(D.InUse, 0) = 0 AND D.ActiveToDate IS NOT NULL) "
        "AND NOT (COALESCE(D.Hospital, '') <> ? AND EXISTS (SELECT 1 FROM BioTestDefinitions O WHERE O.Code = D.Code "
        "AND O.SampleType = D.SampleType AND O.Category = D.Category AND O.AgeFromDays <= ? AND O.AgeToDays >= ? "
        "AND COALESCE(O.Hospital, '') = ? AND NOT (COALESCE(O.InUse, 0) = 0 AND O.ActiveToDate IS NOT NULL))) "
        "ORDER BY D.PrintPriority")};
    Bare fastings{QStringLiteral("SELECT TestName, FastingText, FastingLow, FastingHigh FROM fastings")};
    // The automatic comment rules of the department, read before the results.
    Bare autoComments{QStringLiteral("SELECT * FROM AutoComments WHERE Discipline = ?")};
    Bare previous{QStringLiteral(
        "SELECT D.SampleID, D.SampleDate FROM Demographics D WHERE D.Chart = ? AND D.SampleDate < ? AND D.SampleID <> ? "
        "AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) ORDER BY D.SampleDate DESC, D.SampleID DESC "
        "LIMIT 1")};
    Bare previousAandE{QStringLiteral(
        "SELECT D.SampleID, D.SampleDate FROM Demographics D WHERE D.Chart = ? AND D.AandE = ? AND D.SampleDate < ? "
        "AND D.SampleID <> ? AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) "
        "ORDER BY D.SampleDate DESC, D.SampleID DESC LIMIT 1")};
    Bare deltaPairs{QStringLiteral(
        "SELECT P.Code, P.Result AS OldV, C.Result AS NewV, MAX(T.DeltaLimit) AS DV, T.ShortName, T.CheckTime "
        "FROM BioResults P JOIN BioResults C ON C.SampleID = ? AND C.Code = P.Code "
        "JOIN BioTestDefinitions T ON T.Code = C.Code AND T.DoDelta = 1 "
        "WHERE P.SampleID = ? GROUP BY P.Code, P.Result, C.Result, T.ShortName, T.CheckTime")};
    Bare outstanding{QStringLiteral(
        "SELECT DISTINCT D.ShortName FROM BioTestDefinitions D JOIN BioRequests R ON R.Code = D.Code "
        "AND R.SampleType = D.SampleType WHERE R.SampleID = ?")};
    Bare repeats{QStringLiteral("SELECT 1 FROM BioRepeats WHERE SampleID = ? LIMIT 1")};
    Bare masks{QStringLiteral("SELECT h, s, l, o, g, J FROM Masks WHERE SampleID = ?")};
    // Whether the run date shown is the sample's latest run: the screen asks each time.
    Bare latestRunOption{QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1")};
    // The calculated results: the eGFR's options and its request.
    Bare egfrRequested{QStringLiteral("SELECT 1 FROM BioRequests WHERE SampleID = ? AND Code = ?")};
};

int loadSampleBare(LoadSampleSql& q, qint64 sampleId)
{
    QList<QVariant> demo;
    int items = q.demographics.run({sampleId}, &demo);
    if (items == 0)
        return 0;
    // By the statement's own columns (the table's catalogue name differs in case on PostgreSQL).
    auto field = [&](const char* name) {
        const int i = q.demographics.columns().indexOf(QLatin1String(name));
        return i >= 0 && i < demo.size() ? db::Field(demo[i]) : db::Field();
    };
    const QDate dob = field("DoB").toDate();
    const QDate run = field("RunDate").toDate();
    const QDate sampleDay = field("SampleDate").toDate();
    const QString chart = field("Chart").trimmed();
    const QString name = field("PatName").trimmed();
    if (!name.isEmpty() && dob.isValid()) {
        if (chart.isEmpty())
            q.historyNoChart.run({name, dob, sampleId});
        else
            q.history.run({chart, name, dob, sampleId});
    }
    // The age at the run date (else the sample date, else today), as the definitions' bands take it.
    qint64 age = 9125;
    if (dob.isValid())
        age = dob.daysTo(run.isValid() ? run : sampleDay.isValid() ? sampleDay : QDate::currentDate());
    if (age == 0)
        age = 1;
    const QString site = qv::HospName[0];
    q.autoComments.run({QStringLiteral("Biochemistry")});
    const int results = q.results.run({sampleId, QString(), age, age, site, age, age, site});
    items += results;
    if (results > 0) {
        q.latestRunOption.run({QStringLiteral("BioCodeForEGFR")});
        q.latestRunOption.run({QStringLiteral("BioUsernameForEGFR")});
        q.egfrRequested.run({sampleId, QStringLiteral("EGFR")});
        q.latestRunOption.run({QStringLiteral("BioCodeForGPCR")});
        q.latestRunOption.run({QStringLiteral("GetLatestRunDate")});
    }
    q.fastings.run({});

    if (!chart.isEmpty()) {
        const QString aande = field("AandE").trimmed();
        QDateTime sampled = field("SampleDate").toDateTime();
        sampled.setTime(QTime(sampled.time().hour(), sampled.time().minute()));
        QList<QVariant> prev;
        const int found = aande.isEmpty() ? q.previous.run({chart, sampled, sampleId}, &prev)
                                          : q.previousAandE.run({chart, aande, sampled, sampleId}, &prev);
        if (found)
            q.deltaPairs.run({sampleId, prev.value(0)});
    }
    items += q.outstanding.run({sampleId});
    items += q.repeats.run({sampleId});
    items += q.masks.run({sampleId});
    return items;
}

// ---- Saving and validating 20 results: the results typed in on the biochemistry tab
// of a new sample, a comment typed in its box, and Validate, on the tab's own
// road: what the tab showed (no stored result, no lock; the typed results are
// shown as typed), the boxes and the sample's row as it read them (none yet),
// the changed comment over none read, and the user's recent samples, in one
// transaction. Each run writes a new sample above the generated ones. ----

struct NewResult {
    QString code, units, sampleType, value;
};

struct SaveInputs {
    std::vector<NewResult> results;
    qint64 firstSample = 0; // the samples written are firstSample, firstSample + 1, ...
    qint64 nextSample = 0;
};

const QString SavedComment = QStringLiteral("Sample taken after breakfast.");

int saveProject(SaveInputs& in)
{
    const qint64 sample = in.nextSample++;
    const QDateTime now = QDateTime::currentDateTime();
    qv::ChemistrySave s;
    for (const NewResult& r : in.results) {
        qv::TypedResult t;
        t.tab = qv::ChemTab::Bio;
        t.sample = sample;
        t.code = r.code;
        t.value = r.value;
        t.units = r.units;
        t.sampleType = r.sampleType;
        t.runDate = now.date();
        t.now = now;
        s.typed.append(t);
    }
    s.tab = qv::ChemTab::Bio;
    s.sample = sample;
    s.validate = true;
    // The tab read a sample with nothing stored: no result shown, nothing valid.
    s.shown = QList<qv::ShownResult>{};
    s.lockedAsRead = false;
    s.routine = true;
    s.runDate = now.date();
    s.sampleDate = now.date();
    s.sampleTime = QTime(now.time().hour(), now.time().minute());
    // The specimen-condition row and the sample's row as read: neither there,
    // no box changed.
    db::RowEdit condition;
    condition.table = qv::SpecimenConditionTable(qv::ChemTab::Bio);
    condition.key = {{QStringLiteral("SampleID"), sample}};
    condition.existed = false;
    s.conditionEdit = condition;
    db::RowEdit row;
    row.table = QStringLiteral("Demographics");
    row.key = {{QStringLiteral("SampleID"), sample}};
    row.existed = false;
    s.sampleRow = row;
    // The biochemistry comment typed, where none was read.
    s.commentEdits = {qv::CommentEdit{QStringLiteral("Biochemistry"), std::nullopt, SavedComment,
                                      QStringLiteral("the biochemistry comment")}};
    s.userName = qv::UserName;
    s.recordRecent = true;
    qv::SaveChemistryTab(s, qv::UserCode);
    return int(in.results.size());
}

// The freeze of the ranges shown, as any program must send it: the range
// rows not stored yet, then the results without one pointed at theirs. Both
// statements are found by the sample alone, each planned once for any sample
// as the program's are (none on SQLite, which always does so).
struct FreezeSql {
    qv::results::FreezeStatements sql = qv::results::FreezeShownRangesSql(
        qv::results::Chemistry::Bio, db::Cnxn(0).dialect(), {0}, QString());
    Bare addRanges{sql.addRanges};
    Bare pointResults{sql.pointResults};
    static std::unique_ptr<Bare> planSetting(bool reuse)
    {
        const QString sql = db::Cnxn(0).dialect().plansReused(reuse);
        return sql.isEmpty() ? nullptr : std::make_unique<Bare>(sql);
    }
    std::unique_ptr<Bare> reusePlans = planSetting(true), planPerRun = planSetting(false);
    // The freeze of a sample's ranges, by the values made for it.
    void write(const qv::results::FreezeStatements& freeze)
    {
        if (reusePlans)
            reusePlans->run({});
        addRanges.write(freeze.addValues);
        pointResults.write(freeze.pointValues);
        if (planPerRun)
            planPerRun->run({});
    }
};

// What any program must send for that save, in one transaction: the results in
// one insert and the requests they satisfy; the ranges shown frozen (the same
// two statements as the program's, planned once for any sample on PostgreSQL);
// the results of the tests shown read under a row lock and compared with what
// was shown, then validated by their codes; whether the sample's row is there,
// and its insert; the comment added where none is; and the user's recent
// samples (read, cleared and written again with the new one).
struct SaveSql {
    explicit SaveSql(qsizetype tests)
    {
        const QString marks = db::marks(tests);
        QStringList rows;
        for (qsizetype i = 0; i < tests; ++i)
            rows.append(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 0, 0)"));
        result = std::make_unique<Bare>(
            QStringLiteral("INSERT INTO BioResults (RunDate, SampleID, Code, Result, RunTime, Units, SampleType, Valid, "
                           "Printed) VALUES %1")
                .arg(rows.join(QStringLiteral(", "))));
        requests = std::make_unique<Bare>(
            QStringLiteral("DELETE FROM BioRequests WHERE SampleID = ? AND Code IN (%1)").arg(marks));
        shown = std::make_unique<Bare>(
            QStringLiteral("SELECT Code, Result, Valid FROM BioResults WHERE SampleID = ? AND Code IN (%1)").arg(marks)
            + db::Cnxn(0).dialect().rowLock());
        validate = std::make_unique<Bare>(
            QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = ? WHERE SampleID = ? AND Code IN (%1)").arg(marks));
    }
    std::unique_ptr<Bare> result, requests, shown, validate;
    FreezeSql freezing;
    Bare sampleThere{QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?")};
    Bare sample{QStringLiteral("INSERT INTO Demographics (SampleID, Fasting, Faxed, RooH, RunDate, SampleDate) "
                               "VALUES (?, 0, 0, 1, ?, ?)")};
    Bare comment{QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment, UserName) VALUES (?, ?, ?, ?) "
                                "ON CONFLICT (SampleID, Discipline) DO NOTHING")};
    Bare recentRead{QStringLiteral(
        "SELECT SampleID, DateTime FROM MRU WHERE UserCode = ? ORDER BY (DateTime IS NULL), DateTime DESC LIMIT ?")};
    Bare recentClear{QStringLiteral("DELETE FROM MRU WHERE UserCode = ?")};
    std::map<qsizetype, std::unique_ptr<Bare>> recentWrite;
    Bare& recentWriting(qsizetype rows)
    {
        std::unique_ptr<Bare>& b = recentWrite[rows];
        if (!b) {
            QStringList marks;
            for (qsizetype i = 0; i < rows; ++i)
                marks.append(QStringLiteral("(?, ?, ?)"));
            b = std::make_unique<Bare>(QStringLiteral("INSERT INTO MRU (SampleID, DateTime, UserCode) VALUES %1")
                                           .arg(marks.join(QStringLiteral(", "))));
        }
        return *b;
    }
};

int saveBare(std::unique_ptr<SaveSql>& sql, SaveInputs& in)
{
    if (!sql)
        sql = std::make_unique<SaveSql>(qsizetype(in.results.size()));
    SaveSql& q = *sql;
    const qint64 sample = in.nextSample++;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const qv::results::FreezeStatements freeze =
        qv::results::FreezeShownRangesSql(qv::results::Chemistry::Bio, db::Cnxn(0).dialect(), {sample}, QString());
    BareTransaction tx;
    db::Params rows, codes{sample};
    for (const NewResult& r : in.results) {
        rows << now.date() << sample << r.code << r.value << minute << r.units << r.sampleType;
        codes.append(r.code);
    }
    q.result->write(rows);
    q.requests->write(codes);
    q.freezing.write(freeze);
    // Each test shown holds its value as typed, none valid yet.
    QHash<QString, QString> stored;
    q.shown->run(codes, nullptr, [&](const QSqlQuery& r) {
        if (r.value(2).toInt() == 0)
            stored.insert(r.value(0).toString().trimmed(), r.value(1).toString().trimmed());
    });
    for (const NewResult& r : in.results)
        if (stored.value(r.code) != r.value)
            throw qv::Error(QStringLiteral("The result of %1 is not as shown").arg(r.code));
    db::Params validate{qv::UserCode};
    validate.append(codes);
    q.validate->write(validate);
    if (q.sampleThere.run({sample}) == 0)
        q.sample.write({sample, now.date(), minute});
    if (q.comment.write({sample, QStringLiteral("Biochemistry"), SavedComment, qv::UserName}) < 1)
        throw qv::Error(QStringLiteral("A comment was stored meanwhile"));
    db::Params recent;
    q.recentRead.run({qv::UserCode, 10}, nullptr, [&](const QSqlQuery& r) {
        if (recent.size() < 3 * 9)
            recent << r.value(0) << r.value(1) << qv::UserCode;
    });
    q.recentClear.write({qv::UserCode});
    recent << QString::number(sample) << now << qv::UserCode;
    q.recentWriting(recent.size() / 3).write(recent);
    tx.commit();
    return int(in.results.size());
}

// Twenty biochemistry tests of serum with a value inside their range, and the first
// free sample number.
SaveInputs saveInputs()
{
    SaveInputs in;
    const auto defs = db::rows(0, QStringLiteral("SELECT Code, MIN(Units) AS Units, MIN(SampleType) AS SampleType, "
                                                 "MIN(MaleLow) AS Low, MIN(MaleHigh) AS High FROM BioTestDefinitions "
                                                 "WHERE InUse = 1 GROUP BY Code ORDER BY Code LIMIT 20"));
    for (const db::Row& r : defs) {
        const double low = r["Low"].toDouble(), high = r["High"].toDouble();
        in.results.push_back({r["Code"].trimmed(), r["Units"].trimmed(), r["SampleType"].trimmed(),
                              QString::number((low + high) / 2, 'f', 1)});
    }
    in.firstSample = db::scalar(0, QStringLiteral("SELECT COALESCE(MAX(SampleID), 0) + 1 FROM Demographics")).toLongLong();
    in.nextSample = in.firstSample;
    return in;
}

// Removes the samples the save wrote.
void removeSaved(const SaveInputs& in)
{
    if (in.nextSample <= in.firstSample)
        return;
    db::Transaction tx;
    for (const char* table : {"BioResults", "BioResultsAudit", "BioRepeats", "BioRequests", "Masks", "Observations",
                              "Demographics", "DemographicsAudit"}) {
        if (!db::tableExists(db::Cnxn(0), QString::fromLatin1(table)))
            continue;
        db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID >= ? AND SampleID < ?").arg(QLatin1String(table)),
                 {in.firstSample, in.nextSample});
    }
    db::exec(0, QStringLiteral("DELETE FROM MRU WHERE UserCode = ?"), {qv::UserCode});
    tx.commit();
}

// ---- Queueing a print request: the biochemistry tab's Print, with every test ticked:
// in one transaction the print selection, the validation of the tests on show,
// the first print time, the freeze of the ranges not yet frozen and the request
// row. ----

struct PrintInput {
    qint64 sample = 0;
    QStringList codes, names;
    // The results of those tests as the tab shows them: validated by the first
    // run, shown valid from then on, as the tab shows them after it.
    QList<qv::ShownResult> shown;
    qv::RequestSources sources;
};

// After a print the tab shows the sample's results of the tests printed valid.
void shownValid(PrintInput& in)
{
    for (qv::ShownResult& r : in.shown)
        r.valid = true;
}

int printProject(PrintInput& in)
{
    QList<qv::PrintSelectionRow> rows;
    for (const QString& n : in.names)
        rows.append({n, qv::PrintMark::Tick});
    qv::EntryPrint p;
    p.SampleID = in.sample;
    p.tab = qv::TabBiochemistry;
    p.sources = in.sources;
    const qv::EntryQueued q = qv::QueueEntryPrint(
        p,
        [&] {
            qv::ValidateTestsAsShown(QStringLiteral("Bio"), in.sample, in.shown, qv::UserCode);
            return true;
        },
        qv::EntrySelection{rows, QString()});
    shownValid(in);
    return q.queued() ? 1 : 0;
}

struct PrintSql {
    Bare inhibit{QStringLiteral("DELETE FROM PrintInhibit WHERE SampleID = ? AND Discipline = 'Bio'")};
    // The results of the tests on show, read under their row lock to compare
    // with what the tab showed.
    std::map<qsizetype, std::unique_ptr<Bare>> shown;
    Bare& reading(qsizetype tests)
    {
        std::unique_ptr<Bare>& b = shown[tests];
        if (!b)
            b = std::make_unique<Bare>(
                QStringLiteral("SELECT Code, Result, Valid FROM BioResults WHERE SampleID = ? AND Code IN (%1)")
                    .arg(db::marks(tests))
                + db::Cnxn(0).dialect().rowLock());
        return *b;
    }
    // The sample's results of the tests on show (and only those: a test the
    // tab does not show is never validated unseen) whose test is not yet valid,
    // or valid without its validator: valid under the user. Made for the
    // number of tests on show, as the program's statement is.
    static QString validateSql(qsizetype tests)
    {
        return QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = ? WHERE SampleID = ? AND Code IN (%1) AND "
                              "(Operator IS NULL OR Operator = '' OR Code IN (SELECT Code FROM BioResults "
                              "WHERE SampleID = ? AND COALESCE(Valid, 0) = 0))")
            .arg(db::marks(tests));
    }
    std::map<qsizetype, std::unique_ptr<Bare>> validate;
    Bare& validating(qsizetype tests)
    {
        std::unique_ptr<Bare>& b = validate[tests];
        if (!b)
            b = std::make_unique<Bare>(validateSql(tests));
        return *b;
    }
    Bare firstPrint{QStringLiteral("UPDATE Demographics SET DateTimeBioPrinted = ? WHERE SampleID = ? "
                                   "AND DateTimeBioPrinted IS NULL")};
    // The freeze of the ranges shown.
    FreezeSql freezing;
    Bare reuse{QStringLiteral("UPDATE PrintPending SET Initiator = ?, Ward = ?, Clinician = ?, GP = ?, UsePrinter = ?, "
                              "pTime = ? WHERE Counter = (SELECT Counter FROM PrintPending WHERE SampleID = ? "
                              "AND Department = 'B' AND COALESCE(FaxNumber, '') = '' ORDER BY Counter LIMIT 1) "
                              "RETURNING Counter")};
    Bare insert{QStringLiteral("INSERT INTO PrintPending (SampleID, Department, Initiator, Ward, Clinician, GP, UsePrinter, "
                               "pTime) VALUES (?, 'B', ?, ?, ?, ?, ?, ?)")};
};

int printBare(PrintSql& q, PrintInput& in)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qv::results::FreezeStatements freeze =
        qv::results::FreezeShownRangesSql(qv::results::Chemistry::Bio, db::Cnxn(0).dialect(), {in.sample}, qv::HospName[0]);
    BareTransaction tx;
    q.inhibit.write({in.sample});
    if (!in.codes.isEmpty()) {
        // Each test's values as shown, valid ones still valid.
        db::Params read{in.sample};
        for (const QString& code : in.codes)
            read.append(code);
        QMultiHash<QString, QPair<QString, bool>> stored;
        q.reading(in.codes.size()).run(read, nullptr, [&](const QSqlQuery& r) {
            stored.insert(r.value(0).toString().trimmed(), {r.value(1).toString().trimmed(), r.value(2).toInt() != 0});
        });
        for (const qv::ShownResult& r : in.shown)
            if (!stored.contains(r.code, {r.result, r.valid}) && !(!r.valid && stored.contains(r.code, {r.result, true})))
                throw qv::Error(QStringLiteral("The result of %1 is not as shown").arg(r.code));
        db::Params v{qv::UserCode, in.sample};
        for (const QString& code : in.codes)
            v.append(code);
        v.append(in.sample);
        q.validating(in.codes.size()).write(v);
    }
    q.firstPrint.write({now, in.sample});
    q.freezing.write(freeze);
    if (q.reuse.run({qv::UserName, in.sources.Ward, in.sources.Clinician, in.sources.GP, QString(), now, in.sample}) == 0)
        q.insert.write({in.sample, qv::UserName, in.sources.Ward, in.sources.Clinician, in.sources.GP, QString(), now});
    tx.commit();
    shownValid(in);
    return 1;
}

// The tests on show and the sources of each sample printed.
std::vector<PrintInput> printInputs(const std::vector<qint64>& samples)
{
    std::vector<PrintInput> out;
    for (qint64 id : samples) {
        PrintInput in;
        in.sample = id;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT R.Code, D.ShortName FROM BioResults R "
                                                           "JOIN BioTestDefinitions D ON D.Code = R.Code "
                                                           "WHERE R.SampleID = ? ORDER BY R.Code"),
                                         {id})) {
            in.codes.append(r["Code"].trimmed());
            in.names.append(r["ShortName"].trimmed());
        }
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Result, Valid FROM BioResults WHERE SampleID = ? "
                                                           "ORDER BY Code"),
                                         {id}))
            if (in.codes.contains(r["Code"].trimmed()))
                in.shown.append({r["Code"].trimmed(), r["Result"].trimmed(), r["Valid"].toInt() != 0});
        const auto d = db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {id});
        if (!d.isEmpty())
            in.sources = {d.first()["Ward"].trimmed(), d.first()["Clinician"].trimmed(), d.first()["GP"].trimmed()};
        out.push_back(in);
    }
    return out;
}

// ---- Patient look-up by chart: the feed's newest row or the chart's latest sample,
// whichever is newer, and the hospital of an earlier sample ----

const QString OptionSql = QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1");

struct ChartSql {
    Bare option{OptionSql};
    Bare feed{QStringLiteral("SELECT * FROM PatientIFs WHERE Chart = ? ORDER BY DateTimeAmended DESC NULLS LAST LIMIT 1")};
    Bare sample{QStringLiteral(
        "SELECT * FROM Demographics WHERE Chart = ? ORDER BY RunDate DESC NULLS LAST, SampleID DESC LIMIT 1")};
    Bare created{QStringLiteral("SELECT MAX(RecordDateTime) FROM Demographics WHERE Chart = ?")};
    Bare hospital{QStringLiteral(
        "SELECT Hospital FROM Demographics WHERE Chart = ? AND Hospital <> '' ORDER BY SampleID DESC LIMIT 1")};
};

// The count both sides return: 1 when a source knows the chart, 2 when both do.
int chartBare(ChartSql& q, const QString& chart)
{
    q.option.run({QStringLiteral("EnableiPMSChart")});
    const int inFeed = q.feed.run({chart});
    const int inSamples = q.sample.run({chart});
    if (inFeed && inSamples)
        q.created.run({chart});
    if (inFeed || inSamples)
        q.hospital.run({chart});
    return inFeed + inSamples;
}

// The look-up as the entry screen makes it when a chart number is typed, without the screen.
int chartProject(const QString& chart)
{
    const bool feedOnly = qv::EnableiPMSChartOption();
    const std::optional<qv::FoundPatient> p = qv::FindPatientByChart(chart, feedOnly);
    if (!p || p->source == qv::FoundPatient::Source::None)
        return 0;
    qv::HospitalOfChart(p->Chart);
    return p->bothKnown ? 2 : 1;
}

// ---- The main window's work lists: the urgent grid every minute, one department's
// not-printed and no-results lists every 20 seconds ----

// The period of the dated lists, as the main window's box holds it at design.
constexpr double RefreshDays = 14;

// The bare statements of the lists, each prepared once.
struct WorkListSql {
    static QString inPeriod(const QString& column)
    {
        const db::Dialect& d = db::Cnxn(0).dialect();
        return QStringLiteral("%1 > %2").arg(column, d.addDays(d.now(), QStringLiteral("CAST(? AS %1)").arg(d.typeDouble())));
    }
    static QString unprinted(const char* table, const char* time)
    {
        return QStringLiteral("SELECT DISTINCT SampleID, %2 FROM %1 WHERE COALESCE(Printed, 0) = 0 AND %3 "
                              "ORDER BY %2 DESC, SampleID DESC LIMIT 100")
            .arg(QLatin1String(table), QLatin1String(time), inPeriod(QLatin1String(time)));
    }
    static QString requests(const char* table)
    {
        return QStringLiteral("SELECT DISTINCT SampleID, DateTime FROM %1 ORDER BY DateTime DESC NULLS LAST, SampleID DESC "
                              "LIMIT 100")
            .arg(QLatin1String(table));
    }

    Bare clearUrgent{QStringLiteral("UPDATE Demographics SET Urgent = 0 WHERE Urgent = 1 AND SampleID IN "
                                    "(SELECT SampleID FROM Demographics WHERE Urgent = 1 AND RecDate < ? ORDER BY RecDate LIMIT ?)")};
    Bare urgent{QStringLiteral("SELECT SampleID FROM Demographics WHERE Urgent = 1 AND (RecDate >= ? OR RecDate IS NULL) "
                               "ORDER BY RunDate DESC NULLS LAST, SampleID DESC")};
    // Per urgent sample: each department's results, then (when none) its requests.
    std::vector<std::pair<std::unique_ptr<Bare>, std::unique_ptr<Bare>>> departments;
    Bare bioNoResults{QStringLiteral("SELECT SampleID, AnalyserID FROM BioRequests WHERE %1 GROUP BY SampleID, AnalyserID "
                                     "ORDER BY MAX(DateTime) DESC, SampleID DESC")
                          .arg(inPeriod(QStringLiteral("DateTime")))};
    Bare printableCodes{QStringLiteral("SELECT Code FROM BioTestDefinitions WHERE COALESCE(Printable, 0) = 1")};
    Bare bioNotPrinted{QStringLiteral("SELECT SampleID, Analyser, Code FROM BioResults WHERE COALESCE(Printed, 0) = 0 AND %1 "
                                      "ORDER BY RunTime DESC, SampleID DESC LIMIT ?")
                           .arg(inPeriod(QStringLiteral("RunTime")))};
    Bare haemNotPrinted{unprinted("HaemResults", "RunDateTime")};
    Bare coagNoResults{QStringLiteral("SELECT DISTINCT SampleID FROM CoagRequests ORDER BY SampleID DESC LIMIT 100")};
    Bare coagNotPrinted{QStringLiteral("WITH u AS MATERIALIZED (SELECT SampleID, RunTime FROM CoagResults "
                                       "WHERE COALESCE(Printed, 0) = 0 AND %1) "
                                       "SELECT u.SampleID FROM u WHERE u.SampleID > 20000 AND NOT EXISTS "
                                       "(SELECT 1 FROM CoagResults p WHERE p.SampleID = u.SampleID "
                                       "AND COALESCE(p.Printed, 0) <> 0 AND %2) "
                                       "GROUP BY u.SampleID ORDER BY MAX(u.RunTime) DESC, u.SampleID DESC")
                            .arg(inPeriod(QStringLiteral("RunTime")), inPeriod(QStringLiteral("p.RunTime")))};
    Bare immNoResults{requests("ImmRequests")}, immNotPrinted{unprinted("ImmResults", "RunTime")};
    Bare endNoResults{requests("EndRequests")}, endNotPrinted{unprinted("EndResults", "RunTime")};

    WorkListSql()
    {
        const char* const tables[][2] = {{"HaemResults", "HaemRequests"}, {"BioResults", "BioRequests"},
                                         {"CoagResults", "CoagRequests"}, {"EndResults", "EndRequests"},
                                         {"BgaResults", nullptr},         {"ImmResults", "ImmRequests"}};
        for (const auto& t : tables)
            departments.emplace_back(
                std::make_unique<Bare>(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN COALESCE(Valid, 0) = 0 THEN 1 ELSE 0 END) "
                                                      "FROM %1 WHERE SampleID = ?").arg(QLatin1String(t[0]))),
                t[1] ? std::make_unique<Bare>(QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? LIMIT 1").arg(QLatin1String(t[1])))
                     : nullptr);
    }
};

QDateTime urgentCutOff() { return qv::UrgentCutOff(qv::Clock::now(), qv::AUTOVALURGENT()); }

// The count both sides return: the samples of the urgent grid.
int urgentProject()
{
    return int(qv::UrgentSamples(urgentCutOff(), qv::DEPTEND(), qv::DEPTBGA(), qv::DEPTIMM()).size());
}

int urgentBare(WorkListSql& q)
{
    const QDateTime cutOff = urgentCutOff();
    q.clearUrgent.write({cutOff, qint64(qv::UrgentClearBatch)});
    const bool looked[] = {true, true, true, qv::DEPTEND(), qv::DEPTBGA(), qv::DEPTIMM()};
    std::vector<qint64> marked;
    q.urgent.run({cutOff}, nullptr, [&](const QSqlQuery& row) { marked.push_back(row.value(0).toLongLong()); });
    int listed = 0;
    for (qint64 id : marked) {
        bool outstanding = false;
        for (size_t d = 0; d < q.departments.size() && !outstanding; ++d) {
            if (!looked[d])
                continue;
            QList<QVariant> first;
            q.departments[d].first->run({id}, &first);
            if (first.value(0).toLongLong() > 0)
                outstanding = first.value(1).toLongLong() > 0;
            else if (q.departments[d].second)
                outstanding = q.departments[d].second->run({id}) > 0;
        }
        listed += outstanding ? 1 : 0;
    }
    return listed;
}

int bioNotPrintedBare(WorkListSql& q)
{
    QSet<QString> printable;
    q.printableCodes.run({}, nullptr, [&](const QSqlQuery& row) { printable.insert(row.value(0).toString().toCaseFolded()); });
    QSet<QPair<qint64, QString>> pairs;
    q.bioNotPrinted.run({-14.0, qint64(2000)}, nullptr, [&](const QSqlQuery& row) {
        if (pairs.size() < 100 && printable.contains(row.value(2).toString().toCaseFolded()))
            pairs.insert({row.value(0).toLongLong(), row.value(1).toString().toCaseFolded()});
    });
    return int(pairs.size());
}

// One tick of the list refresh, each department's step in turn; the count both sides
// return is the entries listed.
int refreshStepProject(int step)
{
    switch (step) {
    case 1:
        return int(qv::BioNoResults(RefreshDays).size() + qv::BioNotPrinted(qv::BION1(), qv::BION2()).size());
    case 2:
        return int(qv::HaemNotPrinted(RefreshDays).size());
    case 3:
        return int(qv::CoagNoResults().size() + qv::CoagNotPrinted(RefreshDays).size());
    case 4:
        return int(qv::ImmNoResults().size() + qv::ImmNotPrinted(RefreshDays).size());
    default:
        return int(qv::EndNoResults().size() + qv::EndNotPrinted(RefreshDays).size());
    }
}

int refreshStepBare(WorkListSql& q, int step)
{
    switch (step) {
    case 1:
        return q.bioNoResults.run({-RefreshDays}) + bioNotPrintedBare(q);
    case 2:
        return q.haemNotPrinted.run({-RefreshDays});
    case 3:
        return q.coagNoResults.run({}) + q.coagNotPrinted.run({-RefreshDays, -RefreshDays});
    case 4:
        return q.immNoResults.run({}) + q.immNotPrinted.run({-RefreshDays});
    default:
        return q.endNoResults.run({}) + q.endNotPrinted.run({-RefreshDays});
    }
}

// ---- The biochemistry end-of-day list of one day: the end-of-day tests, then the
// day's results of those tests with their patients ----

// The generated definitions carry no end-of-day switch: the list is measured with
// the most used codes switched on, and switched back afterwards.
constexpr int EodTests = 20;

struct EodInput {
    QDate day;
    QStringList switchedOn;
};

EodInput eodInput()
{
    EodInput in;
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunTime) FROM BioResults"));
    if (last.isNull())
        return in;
    in.day = last.toDateTime().date().addDays(-1);
    if (db::exists(0, QStringLiteral("SELECT 1 FROM BioTestDefinitions WHERE Eod = 1")))
        return in;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM BioResults WHERE RunTime >= ? AND RunTime < ? "
                                                       "GROUP BY Code ORDER BY COUNT(*) DESC, Code LIMIT ?"),
                                     {QDateTime(in.day, QTime(0, 0)), QDateTime(in.day.addDays(1), QTime(0, 0)), EodTests}))
        in.switchedOn << r[0].trimmed();
    if (in.switchedOn.isEmpty())
        return in;
    db::Transaction tx;
    db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Eod = 1 WHERE Code IN (%1)").arg(db::marks(in.switchedOn.size())),
             db::Params(in.switchedOn.begin(), in.switchedOn.end()));
    tx.commit();
    return in;
}

void eodRestore(const EodInput& in)
{
    if (in.switchedOn.isEmpty())
        return;
    db::Transaction tx;
    db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Eod = 0 WHERE Code IN (%1)").arg(db::marks(in.switchedOn.size())),
             db::Params(in.switchedOn.begin(), in.switchedOn.end()));
    tx.commit();
}

// The same two reads on the driver: the end-of-day codes, then the day's results
// with their patients; returns the samples listed.
int eodBare(const QDate& day)
{
    Bare defs{QStringLiteral("SELECT DISTINCT Code, ShortName FROM BioTestDefinitions WHERE Eod = 1 ORDER BY Code, ShortName")};
    db::Params codes;
    QSet<QString> names;
    defs.run({}, nullptr, [&](const QSqlQuery& q) {
        const QString name = q.value(1).toString().trimmed();
        if (!names.contains(name)) {
            names.insert(name);
            codes << q.value(0).toString().trimmed();
        }
    });
    if (codes.isEmpty())
        return 0;
    Bare results{QStringLiteral("SELECT R.SampleID, R.Code, R.Result, D.PatName, D.DoB, D.Ward, D.Clinician, D.GP "
                                "FROM BioResults R LEFT JOIN Demographics D ON D.SampleID = R.SampleID "
                                "WHERE R.RunTime >= ? AND R.RunTime < ? AND R.Code IN (%1) ORDER BY R.SampleID, R.RunTime, R.Code")
                     .arg(db::marks(codes.size()))};
    db::Params values{QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
    values += codes;
    int samples = 0;
    qint64 previous = -1;
    results.run(values, nullptr, [&](const QSqlQuery& q) {
        const qint64 id = q.value(0).toLongLong();
        if (id != previous)
            ++samples;
        previous = id;
    });
    return samples;
}

// ---- The haematology daily summary of one day: the day's haematology rows with
// their patients ----

QDate haemSummaryDay()
{
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunDateTime) FROM HaemResults"));
    return last.isNull() ? QDate() : last.toDateTime().date().addDays(-1);
}

// The same read on the driver; returns the rows listed. The row's validation
// and operator come too: the list keeps them as read, so that validating a
// block writes over no row another bench has changed since.
int haemSummaryBare(const QDate& day)
{
    Bare read{QStringLiteral("SELECT H.SampleID, D.Chart, D.DoB, D.PatName, D.Clinician, D.GP, H.WBC, H.RBC, H.Hgb, "
                             "H.MCV, H.Plt, H.ESR, H.cFilm, H.MonoSpot, H.RetA, H.Valid, H.Operator "
                             "FROM HaemResults H LEFT JOIN Demographics D ON D.SampleID = H.SampleID "
                             "WHERE H.RunDateTime >= ? AND H.RunDateTime < ? ORDER BY H.SampleID")};
    int rows = 0;
    read.run({QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))}, nullptr,
             [&](const QSqlQuery&) { ++rows; });
    return rows;
}

// ---- The coagulation daily summary of one day: the day's samples with coagulation
// results, their results and the tests' names and decimals ----

QDate coagSummaryDay()
{
    const db::Field last = db::scalar(0, QStringLiteral("SELECT MAX(RunDate) FROM CoagResults"));
    return last.isNull() ? QDate() : last.toDateTime().date().addDays(-1);
}

// The same reads on the driver; returns the samples listed.
int coagSummaryBare(const QDate& day)
{
    Bare defs{QStringLiteral("SELECT DISTINCT Code, Units, TestName, DP FROM CoagTestDefinitions "
                             "ORDER BY Code, Units, TestName, DP")};
    defs.run({}, nullptr, [](const QSqlQuery&) {});
    Bare demographics{QStringLiteral("SELECT SampleID, Chart, DoB, PatName, Clinician, Ward, GP FROM Demographics "
                                     "WHERE RunDate >= ? AND RunDate < ? ORDER BY SampleID")};
    db::Params ids;
    demographics.run({QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))}, nullptr,
                     [&](const QSqlQuery& q) { ids << q.value(0).toLongLong(); });
    QSet<qint64> listed;
    for (qsizetype from = 0; from < ids.size(); from += 400) {
        const db::Params part = ids.mid(from, 400);
        Bare results{QStringLiteral("SELECT SampleID, Code, Units, Result, Valid FROM CoagResults WHERE SampleID IN (%1) "
                                    "ORDER BY SampleID, RunTime NULLS FIRST, Code")
                         .arg(db::marks(part.size()))};
        results.run(part, nullptr, [&](const QSqlQuery& q) { listed.insert(q.value(0).toLongLong()); });
    }
    return int(listed.size());
}

} // namespace

Inputs pickInputs(int count, quint64 seed)
{
    Inputs in;
    // Over the numbers of the samples with biochemistry (the other departments' numbers lie far above).
    const auto range = db::rows(0, QStringLiteral("SELECT MIN(SampleID), MAX(SampleID) FROM BioResults"));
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
        // The control materials' samples (registered on the laboratory's own ward) are no patients'.
        const QList<db::Row> sample =
            db::rows(0, QStringLiteral("SELECT Chart, Ward FROM Demographics WHERE SampleID = ?"), {id});
        if (!sample.isEmpty() && sample.first()[1].trimmed() == QStringLiteral("Laboratory"))
            continue;
        const QString chart = sample.isEmpty() ? QString() : sample.first()[0].trimmed();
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
        op.project = [samples = in.samples](int i) { return loadSampleProject(samples[size_t(i)]); };
        op.target = {20, 50, 1.5};
        ops.push_back(op);
    }
    {
        auto data = std::make_shared<SaveInputs>(saveInputs());
        auto sql = std::make_shared<std::unique_ptr<SaveSql>>();
        Operation op;
        op.name = QStringLiteral("Save and validate 20 results");
        op.inputs = data->results.size() == 20 ? 1 : 0;
        op.project = [data](int) { return saveProject(*data); };
        op.bare = [data, sql](int) { return saveBare(*sql, *data); };
        op.finish = [data] { removeSaved(*data); };
        op.note = QStringLiteral("each run saves 20 typed results and a comment into a new sample and validates "
                                 "the results shown, by their codes, in one transaction; the samples are removed "
                                 "afterwards");
        op.target = {50, 0, 1.5, 1};
        ops.push_back(op);
    }
    {
        auto sql = std::make_shared<ChartSql>();
        Operation op;
        op.name = QStringLiteral("Patient look-up by chart");
        op.inputs = int(in.charts.size());
        op.bare = [sql, charts = in.charts](int i) { return chartBare(*sql, charts[size_t(i)]); };
        op.project = [charts = in.charts](int i) { return chartProject(charts[size_t(i)]); };
        op.target = {5, 0, 1.5};
        ops.push_back(op);
    }
    {
        auto data = std::make_shared<std::vector<PrintInput>>(printInputs(in.samples));
        auto sql = std::make_shared<PrintSql>();
        Operation op;
        op.name = QStringLiteral("Queue a print request");
        op.inputs = int(data->size());
        op.project = [data](int i) { return printProject((*data)[size_t(i)]); };
        op.bare = [data, sql](int i) { return printBare(*sql, (*data)[size_t(i)]); };
        op.note = QStringLiteral("stores the print selection, validates the tests of the sample, freezes the ranges not "
                                 "yet frozen and writes its print row (reused after the first run), in one transaction");
        op.target = {0, 0, 1.5, 1};
        ops.push_back(op);
    }
    {
        // The main window's lists: each as its timer fills it, and the five steps of the
        // refresh one after another (the cycle that takes 100 seconds of an open window).
        auto sql = std::make_shared<WorkListSql>();
        auto list = [&](const QString& name, std::function<int(int)> project, std::function<int(int)> bare) {
            Operation op;
            op.name = QStringLiteral("Main window: ") + name;
            op.inputs = 1;
            op.project = std::move(project);
            op.bare = std::move(bare);
            op.target = {20, 50, 1.5};
            ops.push_back(op);
        };
        list(QStringLiteral("urgent grid"), [](int) { return urgentProject(); }, [sql](int) { return urgentBare(*sql); });
        ops.back().note = QStringLiteral("clears the urgent marks older than the cut-off, then looks at each marked sample's "
                                         "departments");
        list(QStringLiteral("biochemistry no results"), [](int) { return int(qv::BioNoResults(RefreshDays).size()); },
             [sql](int) { return sql->bioNoResults.run({-RefreshDays}); });
        list(QStringLiteral("biochemistry not printed"),
             [](int) { return int(qv::BioNotPrinted(qv::BION1(), qv::BION2()).size()); },
             [sql](int) { return bioNotPrintedBare(*sql); });
        list(QStringLiteral("haematology not printed"), [](int) { return int(qv::HaemNotPrinted(RefreshDays).size()); },
             [sql](int) { return sql->haemNotPrinted.run({-RefreshDays}); });
        list(QStringLiteral("coagulation no results"), [](int) { return int(qv::CoagNoResults().size()); },
             [sql](int) { return sql->coagNoResults.run({}); });
        // No ratio: its one statement takes a few hundredths of a millisecond even over
        // the full year, about what any read costs the program to send and hand back.
        ops.back().target = {20, 50, 0};
        list(QStringLiteral("coagulation not printed"), [](int) { return int(qv::CoagNotPrinted(RefreshDays).size()); },
             [sql](int) { return sql->coagNotPrinted.run({-RefreshDays, -RefreshDays}); });
        list(QStringLiteral("immunology no results"), [](int) { return int(qv::ImmNoResults().size()); },
             [sql](int) { return sql->immNoResults.run({}); });
        list(QStringLiteral("immunology not printed"), [](int) { return int(qv::ImmNotPrinted(RefreshDays).size()); },
             [sql](int) { return sql->immNotPrinted.run({-RefreshDays}); });
        list(QStringLiteral("endocrinology no results"), [](int) { return int(qv::EndNoResults().size()); },
             [sql](int) { return sql->endNoResults.run({}); });
        list(QStringLiteral("endocrinology not printed"), [](int) { return int(qv::EndNotPrinted(RefreshDays).size()); },
             [sql](int) { return sql->endNotPrinted.run({-RefreshDays}); });
        list(QStringLiteral("a full refresh cycle"),
             [](int) {
                 int n = 0;
                 for (int step = 1; step <= 5; ++step)
                     n += refreshStepProject(step);
                 return n;
             },
             [sql](int) {
                 int n = 0;
                 for (int step = 1; step <= 5; ++step)
                     n += refreshStepBare(*sql, step);
                 return n;
             });
        ops.back().target = {50, 0, 1.5};
        ops.back().note = QStringLiteral("the five departments' lists of the refresh, one after another, over %1 days")
                              .arg(RefreshDays);
    }
    {
        auto data = std::make_shared<EodInput>(eodInput());
        Operation op;
        op.name = QStringLiteral("Biochemistry end-of-day list of a day");
        op.inputs = data->day.isValid() ? 1 : 0;
        op.project = [data](int) {
            return int(qv::review::readEndOfDay(qv::review::EodDept::Biochemistry, data->day).rows.size());
        };
        op.bare = [data](int) { return eodBare(data->day); };
        op.finish = [data] { eodRestore(*data); };
        op.note = QStringLiteral("the day before the last run day, with the %1 codes most used that day as end-of-day "
                                 "tests when none is set")
                      .arg(EodTests);
        op.target = {1000, 0, 1.5};
        ops.push_back(op);
    }
    {
        const QDate day = haemSummaryDay();
        Operation op;
        op.name = QStringLiteral("Haematology daily summary of a day");
        op.inputs = day.isValid() ? 1 : 0;
        op.project = [day](int) { return int(qv::review::readHaemSummary(day).size()); };
        op.bare = [day](int) { return haemSummaryBare(day); };
        op.note = QStringLiteral("the day before the last haematology run");
        // No ratio: the list writes each row's fifteen cells (the counts to their
        // patterns, the date of birth, the film's "Yes"), which the bare side does
        // not, about half as long again as fetching a day's rows on SQLite.
        op.target = {1000, 0, 0};
        ops.push_back(op);
    }
    {
        const QDate day = coagSummaryDay();
        Operation op;
        op.name = QStringLiteral("Coagulation daily summary of a day");
        op.inputs = day.isValid() ? 1 : 0;
        op.project = [day](int) { return int(qv::review::readCoagSummary(day, QStringLiteral("All"), false).size()); };
        op.bare = [day](int) { return coagSummaryBare(day); };
        op.note = QStringLiteral("the day before the last coagulation run, every ward; the day's samples, then "
                                 "their results 400 samples a statement");
        op.target = {1000, 0, 1.5};
        ops.push_back(op);
    }
    for (Operation& op : patientOperations(pickPatientInputs(in, int(in.samples.size()), 7)))
        ops.push_back(std::move(op));
    for (Operation& op : departmentOperations(int(in.samples.size()), 11))
        ops.push_back(std::move(op));
    for (Operation& op : editSaveOperations(int(in.samples.size()), 17))
        ops.push_back(std::move(op));
    for (Operation& op : outstandingOperations())
        ops.push_back(std::move(op));
    for (Operation& op : reviewOperations())
        ops.push_back(std::move(op));
    for (Operation& op : surveillanceOperations())
        ops.push_back(std::move(op));
    for (Operation& op : microReportOperations())
        ops.push_back(std::move(op));
    for (Operation& op : microStatisticsOperations())
        ops.push_back(std::move(op));
    for (Operation& op : runningMeanOperations())
        ops.push_back(std::move(op));
    for (Operation& op : monthEndOperations(int(in.samples.size()), 13))
        ops.push_back(std::move(op));
    for (Operation& op : sourceStatisticsOperations())
        ops.push_back(std::move(op));
    for (Operation& op : usageStatisticsOperations())
        ops.push_back(std::move(op));
    return ops;
}

} // namespace bench
