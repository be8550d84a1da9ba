// The benchmark's operations around a patient: the patient search, the
// all-department result viewer, the cumulative biochemistry history and the
// test order screen's save; each through the program's widget-free code in the
// order its screen calls it, beside the bare statements that fetch the same rows.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Catalogue.h"
#include "db/Soundex.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include <QSet>
#include "history/Cumulative.h"
#include "history/CumulativeCoag.h"
#include "history/CumulativeHaem.h"
#include "history/PatientSearch.h"
#include "history/ResultViewer.h"
#include "orders/OrderStore.h"
#include <QDateTime>
#include <memory>
#include <random>

namespace bench {

namespace {

using namespace qv::history;

// The one format for dates of birth handed about as text: shownDate writes it, and the bare
// functions parse it back. Changing it in one place alone would make those parses fail.
const QString ShownDate = QStringLiteral("dd/MM/yyyy");

// ---- The patient search: the laboratory's samples, then the patient feed, on the
// working site, at most 20 rows of each ----

enum class SearchKind { Surname, SurnameSound, Chart, DoB };

// Runs the same criteria twice, once per source, and adds up the rows found. Both output lists are
// added each time, so the sum needs no check on which of them a source fills.
int searchProject(SearchKind kind, const QString& text)
{
    SearchCriteria c;
    c.records = QStringLiteral("20");
    c.text = text;
    switch (kind) {
    case SearchKind::Surname: c.searchFor = SearchFor::Name; c.how = NameMatch::Leading; break;
    case SearchKind::SurnameSound: c.searchFor = SearchFor::Name; c.soundex = true; break;
    case SearchKind::Chart: c.searchFor = SearchFor::Chart; break;
    case SearchKind::DoB: c.searchFor = SearchFor::DoB; break;
    }
    int rows = 0;
    for (SearchSource source : {SearchSource::Historic, SearchSource::Download}) {
        c.source = source;
        const SearchOutcome out = RunSearch(c);
        rows += int(out.historic.size() + out.download.size());
    }
    return rows;
}

struct SearchSql {
    // The conditions take one parameter each, except the date of birth, which takes two as the
    // bounds of one day. The feed flag changes nothing but the spelling of that column. searchBare
    // has to bind the values in the same number and order.
    static QString where(SearchKind kind, bool feed)
    {
        switch (kind) {
        case SearchKind::Surname:
            // On the server through the lower-cased name, which its name index holds.
            return db::Cnxn(0).dialect().likeCaseBlind(QStringLiteral("PatName"));
        case SearchKind::SurnameSound: return QStringLiteral("soundex(replace(PatName, '''', '')) = soundex(?)");
        case SearchKind::Chart: return QStringLiteral("Chart = ?");
        case SearchKind::DoB: return feed ? QStringLiteral("Dob >= ? AND Dob < ?") : QStringLiteral("DoB >= ? AND DoB < ?");
        }
        return {};
    }
    static QString samplesSql(SearchKind k)
    {
        const QString one = QStringLiteral("SELECT SampleID, AandE, PatName, Chart, RunDate, SampleDate, GP, HYear, Clinician, "
                                           "Ward, Addr0, Addr1, Age, Sex, Hospital, DoB FROM Demographics WHERE %1 "
                                           "ORDER BY SampleDate DESC NULLS LAST, SampleID DESC LIMIT 20");
        // Each branch is sorted and cut to 20 by itself, and the outer query sorts the at most 40
        // rows again and keeps 20. This gives the right rows, since a sample among the newest 20
        // overall is also among the newest 20 of its branch. The result has three marks: the
        // stored sound, then the name once per branch.
        if (k != SearchKind::SurnameSound)
            return one.arg(where(k, false));
        // The samples keep the sound of the name; the rows without it are worked out.
        return QStringLiteral("SELECT * FROM (SELECT * FROM (%1) s UNION ALL SELECT * FROM (%2) n) f "
                              "ORDER BY SampleDate DESC NULLS LAST, SampleID DESC LIMIT 20")
            .arg(one.arg(QStringLiteral("PatSound = ? AND ") + where(k, false)),
                 one.arg(QStringLiteral("PatSound IS NULL AND ") + where(k, false)));
    }
    explicit SearchSql(SearchKind k)
        : kind(k),
          samples(samplesSql(k)),
          feed(QStringLiteral("SELECT Chart, PatName, Dob, Sex, Address0, Address1, Ward, Clinician FROM PatientIFs "
                              "WHERE %1 ORDER BY DateTimeAmended DESC NULLS LAST LIMIT 20")
                   .arg(where(k, true)))
    {
    }
    SearchKind kind;
    Bare samples, feed;
    // Each sample's department marks: its comments and its results.
    Bare comments{QStringLiteral("SELECT Discipline FROM Observations WHERE SampleID = ? AND Discipline IN "
                                 "('MicroGeneral', 'BloodGas', 'Immunology', 'Endocrinology', 'Biochemistry', "
                                 "'Haematology', 'Semen', 'Histology', 'Cytology', 'Coagulation')")};
    // Seven scalar subqueries give one row for a sample, with zero where a department has no
    // results. Each has its own mark, so the sample number is bound seven times.
    Bare counts{QStringLiteral("SELECT (SELECT COUNT(*) FROM HaemResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM BioResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM CoagResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM EndResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM ImmResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM BgaResults WHERE SampleID = ?), "
                               "(SELECT COUNT(*) FROM ExtResults WHERE SampleID = ?)")};
};

int searchBare(SearchSql& q, const QString& text)
{
    db::Params params;
    switch (q.kind) {
    // The added percent sign makes this a leading match, the twin of NameMatch::Leading in
    // searchProject.
    case SearchKind::Surname: params << QString(db::likeLiteral(text.trimmed()) + QLatin1Char('%')); break;
    case SearchKind::SurnameSound: params << QString(text.trimmed()).replace(QLatin1Char('\''), QLatin1Char(' ')); break;
    case SearchKind::Chart: params << text.trimmed().toUpper(); break;
    case SearchKind::DoB: {
        // A day is searched as a half-open range: 01/02/2024 becomes from 1 February 00:00 up to
        // but not including 2 February 00:00, so a stored time of day does not hide a row.
        const QDate day = QDate::fromString(text, ShownDate);
        params << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(1), QTime(0, 0));
        break;
    }
    }
    // The samples statement of a sound search has three marks where the feed's has one, so it gets
    // its own list: the computed sound for PatSound, then the name for each of the two branches.
    // The other kinds bind the same values to both statements.
    db::Params sampleParams = params;
    if (q.kind == SearchKind::SurnameSound)
        sampleParams = {db::nameSound(params.first().toString()), params.first(), params.first()};
    std::vector<qint64> found;
    // The sample numbers are collected first and the marks read afterwards, two statements for
    // each of at most 20 samples. Their rows are left out of the count, which stays samples plus
    // feed rows as in searchProject.
    int rows = q.samples.run(sampleParams, nullptr, [&](const QSqlQuery& r) { found.push_back(r.value(0).toLongLong()); });
    for (qint64 id : found) {
        q.comments.run({id});
        q.counts.run({id, id, id, id, id, id, id});
    }
    rows += q.feed.run(params);
    return rows;
}

// ---- The result viewer opened on one sample of a patient: the patient's samples,
// the cumulative buttons, then every department's list, the haematology panel and
// the comments ----

struct ViewerInput {
    qint64 sample = 0;
    QString chart, name, dob; // as the search grid hands them over
};

// Counts what the viewer would list: the patient's samples, the rows of each department switched
// on, one for a haematology panel and the comments. viewerBare adds up the same things in the same
// order, so a change to the count here needs the same change there.
int viewerProject(const ViewerInput& in)
{
    const int site = ViewerSiteFor(qv::HospName[0]);
    const ViewerPatient patient{in.chart, in.name, in.dob};
    const QList<ViewerSample> samples = PatientSamples(site, patient);
    int items = int(samples.size());
    // The pointer leads into the samples list, which is const and lives until the function
    // returns, so it stays valid for all the department calls below. The list must not be changed
    // or copied away in between.
    const ViewerSample* shown = nullptr;
    for (const ViewerSample& s : samples)
        if (s.SampleID == in.sample)
            shown = &s;
    // The answer is not used or counted; the call is made because the screen makes it. Its twin is
    // the offered statement, which viewerBare runs at the same point, also without counting.
    CumulativeOffered(samples);
    // Without the opened sample among the patient's own there are no dates, sex or age to give the
    // department lists, so the count ends with the samples.
    if (!shown)
        return items;
    const bool validOnly = ValidatedOnly(qv::UserMemberOf);
    const bool secretary = qv::UserMemberOf == QLatin1String("Secretarys");
    if (qv::DEPTBIO())
        items += int(BioList(site, in.sample, validOnly, secretary, shown->runDate, shown).rows.size());
    if (qv::DEPTCOAG())
        items += int(CoagList(site, in.sample, validOnly, shown->dob, shown->runDate, shown->sex, shown).rows.size());
    // The panel counts as one item when found, however many parameters it shows, because the bare
    // twin reads it as a single row.
    if (qv::DEPTHAEM())
        items += LoadViewerHaem(site, in.sample, validOnly, shown->sex, shown->dob, shown->sampleDate, shown).found ? 1 : 0;
    if (qv::DEPTIMM())
        items += int(ImmList(site, in.sample, validOnly, secretary, shown->runDate, shown).rows.size());
    if (qv::DEPTBGA())
        items += int(BgaList(site, in.sample, shown).rows.size());
    // The loaded comments are tested before use, so a sample for which nothing is returned adds
    // nothing. The discipline names have to match those written into the comments statement of
    // ViewerSql.
    if (const auto obs = qv::Observations::Load(double(in.sample),
                                                {QStringLiteral("Biochemistry"), QStringLiteral("Demographic"),
                                                 QStringLiteral("Haematology"), QStringLiteral("Coagulation"),
                                                 QStringLiteral("Immunology"), QStringLiteral("Endocrinology"),
                                                 QStringLiteral("BloodGas")},
                                                site))
        items += int(obs->Count());
    if (qv::DEPTEND())
        items += int(EndList(site, in.sample, validOnly, shown->runDate, shown).rows.size());
    return items;
}

// The results of a department with their definitions for the patient's age, one
// definition per result (the working site's where two sites hold the band).
QString resultsSql(const char* prefix, bool current)
{
    // A definition counts as retired when it is out of use and also has an end date; one out of
    // use without an end date is still taken. The alias is left open because the same test is
    // needed on the chosen definition and on its rival.
    const QString retired = QStringLiteral(" AND NOT (COALESCE(%1.InUse, 0) = 0 AND %1.ActiveToDate IS NOT NULL)");
    // The inner join leaves out results without a fitting definition, while the left join keeps
    // those without stored ranges. The last condition drops another site's definition when this
    // site has one for the same code, sample type, category and age. The rival is tested for
    // retirement too, so a retired local definition does not push out a live one. Eight values are
    // bound: sample, category, age twice, site, age twice, site.
    return QStringLiteral(
               "SELECT R.SampleID, R.Code, R.Result, R.Valid, R.Printed, R.RunTime, R.Units, R.SampleType, R.Analyser, "
               "R.Comment, D.LongName, D.ShortName, D.DP, X.NormalLow, X.NormalHigh, X.FlagLow, X.FlagHigh, "
               "X.PlausibleLow, X.PlausibleHigh FROM %1Results R JOIN %1TestDefinitions D ON R.Code = D.Code "
               "AND R.SampleType = D.SampleType LEFT JOIN %1DefIndex X ON R.DefIndex = X.DefIndex "
               "WHERE R.SampleID = ? AND D.Category = ? AND D.AgeFromDays <= ? AND D.AgeToDays >= ?%2 "
               "AND NOT (COALESCE(D.Hospital, '') <> ? AND EXISTS (SELECT 1 FROM %1TestDefinitions O WHERE O.Code = D.Code "
               "AND O.SampleType = D.SampleType AND O.Category = D.Category AND O.AgeFromDays <= ? AND O.AgeToDays >= ? "
               "AND COALESCE(O.Hospital, '') = ?%3)) ORDER BY D.PrintPriority NULLS LAST, R.Code")
        .arg(QLatin1String(prefix), current ? retired.arg(QStringLiteral("D")) : QString(),
             current ? retired.arg(QStringLiteral("O")) : QString());
}

struct ViewerSql {
    // The callback in viewerBare reads this by position: column 4 is RunDate and column 5 is
    // SampleDate. Columns put in before them would shift the dates.
    Bare samples{QStringLiteral("SELECT SampleID, PatName, DoB, Age, RunDate, SampleDate, Ward, GP, Clinician, Hospital, "
                                "Sex, Addr0, Addr1, Fasting FROM Demographics WHERE Chart = ? AND PatName = ? AND DoB = ? "
                                "ORDER BY SampleDate NULLS FIRST, SampleID")};
    // One row that says, for six departments, how many of the patient's samples have results.
    // EXISTS makes a sample with thirty results count once.
    Bare offered{QStringLiteral(
        "SELECT SUM(CASE WHEN EXISTS (SELECT 1 FROM BioResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM HaemResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM CoagResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM ImmResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM EndResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM BgaResults r WHERE r.SampleID = d.SampleID) THEN 1 ELSE 0 END) "
        "FROM Demographics d WHERE d.Chart = ? AND d.PatName = ? AND d.DoB = ?")};
    Bare bio{resultsSql("Bio", true)}, imm{resultsSql("Imm", true)}, end{resultsSql("End", true)};
    // Blood gas passes false, so its definitions are joined without the test for retired ones that
    // the other three departments have.
    Bare bga{resultsSql("Bga", false)};
    // Every coagulation result of the sample (a code without a definition is
    // listed as stored), then the definitions of their codes in the patient's
    // age band.
    Bare coag{QStringLiteral("SELECT DISTINCT * FROM CoagResults WHERE SampleID = ? "
                             "ORDER BY Code, Units NULLS FIRST, RunTime NULLS FIRST")};
    std::map<qsizetype, std::unique_ptr<Bare>> coagBands; // by the number of codes
    // The IN lists need as many marks as there are codes, so a statement is built the first time a
    // number of codes is met and used again after that: two samples with three codes each share
    // one. The list stands in the text twice, so the codes are bound twice, followed by the age
    // twice. The returned reference stays valid when more entries are added, since a map does not
    // move its elements.
    Bare& coagBandsOf(qsizetype codes)
    {
        std::unique_ptr<Bare>& b = coagBands[codes];
        if (!b)
            b = std::make_unique<Bare>(
                QStringLiteral("SELECT Code, TestName, DP, MaleLow, MaleHigh, FemaleLow, FemaleHigh, AgeFromDays, "
                               "AgeToDays, Units FROM CoagTestDefinitions WHERE (Code IN (%1) OR TestName IN (%1)) "
                               "AND AgeFromDays <= ? AND AgeToDays >= ?")
                    .arg(db::marks(codes)));
        return *b;
    }
    Bare haem{QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?")};
    // Within an analyte the bands come with the latest starting age first, and for equal starts
    // the one that ends earliest, so the narrowest of those comes first.
    Bare haemRanges{QStringLiteral("SELECT AnalyteName, MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh "
                                   "FROM HaemTestDefinitions WHERE AgeFromDays <= ? AND AgeToDays >= ? "
                                   "ORDER BY AnalyteName, AgeFromDays DESC, AgeToDays")};
    Bare differential{QStringLiteral("SELECT * FROM Differentials WHERE RunNumber = ? AND prndiff = 1")};
    Bare masks{QStringLiteral("SELECT H, S, L, O, G, J FROM Masks WHERE SampleID = ?")};
    // The seven disciplines are the ones viewerProject asks of Observations::Load; the two lists
    // have to be kept alike for the comment counts to agree.
    Bare comments{QStringLiteral("SELECT SampleID, Discipline, Comment, DateTimeOfRecord, UserName FROM Observations "
                                 "WHERE SampleID = ? AND Discipline IN ('Biochemistry', 'Demographic', 'Haematology', "
                                 "'Coagulation', 'Immunology', 'Endocrinology', 'BloodGas') ORDER BY Discipline")};
};

// Walks the departments in the order of viewerProject, under the same switches. Ages and codes
// needed by later statements are taken from the rows of earlier ones, so the samples statement has
// to run first.
int viewerBare(ViewerSql& q, const ViewerInput& in)
{
    const QDate dob = QDate::fromString(in.dob, ShownDate);
    // The order is chart, name, date of birth, as the marks stand in both the samples and the
    // offered statement. The cumulative statements further down take the name before the chart.
    const db::Params patient{in.chart, in.name, QDateTime(dob, QTime(0, 0))};
    QDate run, taken;
    int items = q.samples.run(patient, nullptr, [&](const QSqlQuery& r) {
        if (r.value(0).toLongLong() == in.sample) {
            run = r.value(4).toDate();
            taken = r.value(5).toDate();
        }
    });
    q.offered.run(patient);
    // Both dates are still unset when the opened sample was not among the rows, which is the case
    // where viewerProject stops after the samples. A sample that was found but carries neither
    // date ends here as well.
    if (!run.isValid() && !taken.isValid())
        return items;
    const QString site = qv::HospName[0];
    // The age in days at the run date, or today when there is none, and at least 1: a sample run
    // on the day of birth gives 0 and is raised to 1, one run thirty days later gives 30. An
    // unreadable date of birth gives the fixed 9125.
    const qint64 age = dob.isValid() ? qMax<qint64>(1, qAbs(dob.daysTo(run.isValid() ? run : QDate::currentDate()))) : 9125;
    if (qv::DEPTBIO()) {
        items += q.bio.run({in.sample, QString(), age, age, site, age, age, site});
        q.masks.run({in.sample}); // the specimen conditions that hide results
    }
    if (qv::DEPTCOAG()) {
        db::Params codes;
        // The codes are gathered while the rows are counted, because the definitions are looked up
        // by the codes actually met. A code stored twice is gathered twice, which the IN list
        // tolerates.
        items += q.coag.run({in.sample}, nullptr,
                            [&](const QSqlQuery& r) { codes << r.value(QStringLiteral("Code")).toString().trimmed(); });
        // No results means no codes and an empty IN list, so the second statement is skipped.
        // Three codes bind eight values: the three codes, the same three again, then the age
        // twice. The age here needs both dates; if either is missing the fixed 12783 is used, not
        // today's date.
        if (!codes.isEmpty()) {
            const qint64 coagAge = dob.isValid() && run.isValid() ? qMax<qint64>(1, qAbs(dob.daysTo(run))) : 12783;
            q.coagBandsOf(codes.size()).run(codes + codes + db::Params{coagAge, coagAge});
        }
    }
    if (qv::DEPTHAEM()) {
        // Ranges and differential are read only after a haematology row has been found, so a
        // sample without one costs a single statement here.
        const int found = q.haem.run({in.sample});
        if (found) {
            // Haematology measures the age to the sample date, where the other departments use the
            // run date, and takes the difference as it is, without the lower limit of 1.
            const qint64 days = dob.isValid() ? dob.daysTo(taken.isValid() ? taken : QDate::currentDate()) : 9125;
            q.haemRanges.run({days, days});
            q.differential.run({in.sample});
        }
        items += found ? 1 : 0;
    }
    if (qv::DEPTIMM())
        items += q.imm.run({in.sample, QStringLiteral("Default"), age, age, site, age, age, site});
    if (qv::DEPTBGA())
        items += q.bga.run({in.sample, QString(), age, age, site, age, age, site});
    items += q.comments.run({in.sample});
    if (qv::DEPTEND())
        items += q.end.run({in.sample, QStringLiteral("Default"), age, age, site, age, age, site});
    return items;
}

// ---- The cumulative biochemistry history of a long-stay patient: the samples, the
// tests, every sample's results with their ranges, and the chart of the first test ----

struct CumulativeInput {
    QString chart, name, dob, sex;
};

// Turns the plain texts into the key that all four histories take. Fields not set here, such as
// the site that the coagulation history passes on, keep the defaults of CumulativeKey.
CumulativeKey cumulativePatient(const CumulativeInput& in)
{
    CumulativeKey p;
    p.chart = in.chart;
    p.name = in.name;
    p.dob = in.dob;
    p.sex = in.sex;
    return p;
}

// The history's date range as the screen opens: the last five years.
QDate historyFrom() { return QDate::currentDate().addYears(-5); }

// Builds the grid in steps that depend on each other: the samples give the columns, the tests give
// the rows, and fillBioResults then fills the cells. The count is samples plus filled cells, so 30
// samples with 400 results in the grid give 430.
int cumulativeProject(const CumulativeInput& in)
{
    const CumulativeKey p = cumulativePatient(in);
    CumulativeGrid grid;
    grid.samples = bioSamples(p, historyFrom(), QDate::currentDate(), 0);
    if (grid.samples.isEmpty())
        return 0;
    // The rows go in with empty ranges and no cells. They have to be there before fillBioResults
    // is called, which is handed the grid with its rows.
    for (const CumulativeTest& t : bioTests(p))
        grid.rows << CumulativeRow{t.code, t.shortName, QString(), QString(), {}};
    fillBioResults(grid, p, qv::UserMemberOf);
    int items = int(grid.samples.size());
    for (const CumulativeRow& row : grid.rows)
        for (const CumulativeCell& cell : row.cells)
            items += cell.isSet ? 1 : 0;
    // The chart of the first row over the whole range.
    if (!grid.rows.isEmpty()) {
        // One chart column per sample; value(c) gives an empty cell where the row has none at that
        // column, so a short row does no harm. The last sample's date is passed ahead of the
        // first's because the samples run from newest to oldest. The chart adds to the time and
        // not to the count.
        QList<ChartColumn> columns;
        for (int c = 0; c < grid.samples.size(); ++c)
            columns << ChartColumn{grid.samples[c].sampleDate.date(), grid.rows.first().cells.value(c).text};
        buildChart(columns, grid.samples.last().sampleDate.date(), grid.samples.first().sampleDate.date(), 7000, 3000);
    }
    return items;
}

struct CumulativeSql {
    // EXISTS keeps a sample to one row however many results it has, so the row count is the number
    // of columns of the grid. The earliest run time comes from a subquery for the same reason.
    Bare samples{QStringLiteral(
        "SELECT D.SampleID, D.SampleDate, (SELECT MIN(Q.RunTime) FROM BioResults Q WHERE Q.SampleID = D.SampleID) "
        "FROM Demographics D WHERE D.Chart = ? AND D.PatName = ? AND D.DoB = ? AND D.SampleDate >= ? AND D.SampleDate < ? "
        "AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) "
        "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC")};
    // Grouping lists each test once over all the patient's samples. The rows are fetched but not
    // counted, since cumulativeProject does not count its tests either.
    Bare tests{QStringLiteral(
        "SELECT T.PrintPriority, T.ShortName, T.Code FROM BioResults R JOIN BioTestDefinitions T ON T.Code = R.Code "
        "JOIN Demographics D ON D.SampleID = R.SampleID WHERE D.Chart = ? AND D.PatName = ? AND D.DoB = ? "
        "GROUP BY T.PrintPriority, T.ShortName, T.Code")};
    // Every result of the patient's samples with each definition of its code; the
    // age band is chosen per sample as the rows come.
    Bare results{QStringLiteral(
        "SELECT R.SampleID, R.Code, R.Result, R.Valid, T.ShortName, T.DP, T.PlausibleLow, T.PlausibleHigh, T.MaleLow, "
        "T.MaleHigh, T.AgeFromDays, T.AgeToDays FROM Demographics D JOIN BioResults R ON R.SampleID = D.SampleID "
        "JOIN BioTestDefinitions T ON T.Code = R.Code WHERE D.Chart = ? AND D.PatName = ? AND D.DoB = ? "
        "AND D.SampleDate >= ? AND D.SampleDate < ? AND NOT (COALESCE(T.InUse, 0) = 0 AND T.ActiveToDate IS NOT NULL) "
        "ORDER BY R.SampleID, R.Code, CASE WHEN T.SampleType = R.SampleType THEN 0 ELSE 1 END")};
    Bare amendedOption{QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1")};
};

int cumulativeBare(CumulativeSql& q, const CumulativeInput& in)
{
    const QDate dob = QDate::fromString(in.dob, ShownDate);
    // The upper bound is midnight at the start of tomorrow and is excluded by the statement, so
    // samples taken today are still in the range at whatever hour.
    const QDateTime from(historyFrom(), QTime(0, 0)), to(QDate::currentDate().addDays(1), QTime(0, 0));
    // The results statement does not return the sample date, so the dates are kept here by sample
    // number for working out the age at each sample.
    std::map<qint64, QDate> taken;
    int items = q.samples.run({in.chart, in.name, QDateTime(dob, QTime(0, 0)), from, to}, nullptr, [&](const QSqlQuery& r) {
        taken[r.value(0).toLongLong()] = r.value(1).toDate();
    });
    if (items == 0)
        return 0;
    q.tests.run({in.chart, in.name, QDateTime(dob, QTime(0, 0))});
    q.amendedOption.run({QStringLiteral("EnableAmendedTest")});
    // These remember the last result counted, so that further definitions of the same code are
    // passed over. This works because the rows are sorted by sample, then code, with definitions
    // of the result's own sample type first.
    qint64 lastSample = -1;
    QString lastCode;
    q.results.run({in.chart, in.name, QDateTime(dob, QTime(0, 0)), from, to}, nullptr, [&](const QSqlQuery& r) {
        const qint64 sample = r.value(0).toLongLong();
        const auto at = taken.find(sample);
        // A result whose sample was not in the first read has no date to take an age from and is
        // left out.
        if (at == taken.end())
            return;
        // The age at this sample picks the definition. For an age of 7000 days, a band of 0 to
        // 6570 is passed over and one of 6571 to 43800 is taken. If either date is missing the age
        // is the fixed 7300.
        const qint64 age = dob.isValid() && at->second.isValid() ? dob.daysTo(at->second) : 7300;
        if (r.value(10).toLongLong() > age || r.value(11).toLongLong() < age)
            return;
        const QString code = r.value(1).toString();
        if (sample == lastSample && code.compare(lastCode, Qt::CaseInsensitive) == 0)
            return;
        // Set only after a row has passed both tests. Were it set earlier, a definition of the
        // wrong age band would block the fitting one that follows for the same code.
        lastSample = sample;
        lastCode = code;
        ++items;
    });
    return items;
}

// ---- The cumulative haematology history of a long-stay patient: the samples with a
// count, then the grid of their 23 parameters, flagged and marked where amended ----

int haemCumulativeProject(const CumulativeInput& in)
{
    const CumulativeKey p = cumulativePatient(in);
    CumulativeGrid grid;
    grid.samples = haemSamples(p, historyFrom(), QDate::currentDate(), 0);
    if (grid.samples.isEmpty())
        return 0;
    // Unlike the biochemistry history, no rows are prepared here: fillHaemResults supplies them
    // itself. Whether unvalidated counts are shown is decided from the user's group and the
    // CUMSHOW setting.
    fillHaemResults(grid, p, seesUnvalidatedHaem(qv::UserMemberOf, qv::CUMSHOW()));
    // Each sample, and each column that shows its row.
    int items = int(grid.samples.size());
    // Looks at the first row alone, so a column adds one and not one per parameter. That matches
    // the bare road, which adds one for a HaemResults row. Should the grid have no rows, value(0)
    // gives an empty one and nothing is added.
    for (int c = 0; c < grid.samples.size(); ++c)
        items += grid.rows.value(0).cells.value(c).isSet ? 1 : 0;
    return items;
}

struct HaemCumulativeSql {
    // The condition shared by the samples and the rows statement, so both cover the same patient
    // and range and can take one parameter list. It is static so that the member initialisers can
    // call it. The range is on RunDate, where the biochemistry twin uses SampleDate.
    static QString patient()
    {
        return QStringLiteral("D.PatName = ? AND D.Chart = ? AND D.DoB >= ? AND D.DoB < ? AND D.RunDate >= ? "
                              "AND D.RunDate < ?");
    }
    Bare samples{QStringLiteral("SELECT D.SampleID, D.SampleDate, (SELECT MIN(Q.RunDateTime) FROM HaemResults Q "
                                "WHERE Q.SampleID = D.SampleID) FROM Demographics D WHERE ") +
                 patient() +
                 QStringLiteral(" AND EXISTS (SELECT 1 FROM HaemResults R WHERE R.SampleID = D.SampleID) "
                                "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC")};
    // Fetches all the patient's counts in one statement rather than one per sample, so the number
    // of statements does not grow with the length of the stay.
    Bare rows{QStringLiteral("SELECT H.* FROM Demographics D JOIN HaemResults H ON H.SampleID = D.SampleID WHERE ") +
              patient()};
    // The whole table is read once for the history, with no parameters, because the samples of
    // five years can fall into different age bands.
    Bare definitions{QStringLiteral("SELECT * FROM HaemTestDefinitions")};
    Bare amendedOption{QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1")};
};

int haemCumulativeBare(HaemCumulativeSql& q, const CumulativeInput& in)
{
    const QDate dob = QDate::fromString(in.dob, ShownDate);
    // Six values in the order of the marks in patient(): name, chart, the day of birth as a
    // half-open range, then the run dates from five years ago up to the start of tomorrow. Name
    // and chart are both text, so swapping them would raise no error and just find nothing.
    const db::Params patient{in.name,
                             in.chart,
                             QDateTime(dob, QTime(0, 0)),
                             QDateTime(dob.addDays(1), QTime(0, 0)),
                             QDateTime(historyFrom(), QTime(0, 0)),
                             QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))};
    int items = q.samples.run(patient);
    if (items == 0)
        return 0;
    q.definitions.run({});
    q.amendedOption.run({QStringLiteral("EnableAmendedTest")});
    // The rows are added to the samples, so 30 samples with one count each give 60, the same total
    // as haemCumulativeProject reaches with all its columns shown.
    items += q.rows.run(patient);
    return items;
}

// ---- The cumulative coagulation history of a long-stay patient: the samples, the
// tests met, and the grid of their results, flagged and marked where amended ----

int coagCumulativeProject(const CumulativeInput& in)
{
    const CumulativeKey p = cumulativePatient(in);
    CumulativeGrid grid;
    grid.samples = coagSamples(p, historyFrom(), QDate::currentDate(), 0);
    if (grid.samples.isEmpty())
        return 0;
    // The list starts empty and addCoagTests collects the tests met in the samples. It has to be
    // complete before fillCoagResults, which takes it to lay out the grid.
    QStringList tests;
    addCoagTests(tests, grid.samples, p.site);
    fillCoagResults(grid, p, tests, qv::CUMSHOW());
    // The samples alone are counted here, so coagCumulativeBare must not add its result rows.
    return int(grid.samples.size());
}

struct CoagCumulativeSql {
    static QString patient()
    {
        return QStringLiteral("D.PatName = ? AND D.Chart = ? AND D.DoB >= ? AND D.DoB < ? AND D.RunDate >= ? "
                              "AND D.RunDate < ?");
    }
    Bare samples{QStringLiteral("SELECT D.SampleID, D.SampleDate, D.RunDate, D.Sex, (SELECT MIN(Q.RunTime) FROM "
                                "CoagResults Q WHERE Q.SampleID = D.SampleID) FROM Demographics D WHERE ") +
                 patient() +
                 QStringLiteral(" AND EXISTS (SELECT 1 FROM CoagResults R WHERE R.SampleID = D.SampleID) "
                                "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC")};
    // The results come without their definitions, which are read whole by a separate statement.
    // This way a code with several definitions does not repeat its result, and one with none is
    // still fetched.
    Bare results{QStringLiteral("SELECT R.SampleID, R.Code, R.Units, R.Result, R.Valid, R.RunTime FROM Demographics D "
                                "JOIN CoagResults R ON R.SampleID = D.SampleID WHERE ") +
                 patient() + QStringLiteral(" ORDER BY R.SampleID, R.Code, R.Units")};
    Bare definitions{QStringLiteral("SELECT * FROM CoagTestDefinitions")};
    Bare amendedOption{QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1")};
};

int coagCumulativeBare(CoagCumulativeSql& q, const CumulativeInput& in)
{
    const QDate dob = QDate::fromString(in.dob, ShownDate);
    const db::Params patient{in.name,
                             in.chart,
                             QDateTime(dob, QTime(0, 0)),
                             QDateTime(dob.addDays(1), QTime(0, 0)),
                             QDateTime(historyFrom(), QTime(0, 0)),
                             QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))};
    const int items = q.samples.run(patient);
    if (items == 0)
        return 0;
    q.definitions.run({});
    q.amendedOption.run({QStringLiteral("EnableAmendedTest")});
    // The rows are read for their cost and left out of the returned number, which is the count of
    // samples on both roads.
    q.results.run(patient);
    return items;
}

// ---- The cumulative immunology history of a long-stay patient: the samples, the
// tests with their ranges, and the grid flagged at each sample's age ----

int immCumulativeProject(const CumulativeInput& in)
{
    const CumulativeKey p = cumulativePatient(in);
    CumulativeGrid grid;
    // No dates are passed, unlike the other three histories: this one covers all the patient's
    // immunology samples. ImmCumulativeSql leaves out the date condition to match.
    grid.samples = immSamples(p, 0);
    if (grid.samples.isEmpty())
        return 0;
    // The rows with their ranges have to be in the grid before it is handed to fillImmResults.
    grid.rows = immTestRows(p);
    // The user's colours are the screen's paint; the benchmark runs without one.
    fillImmResults(grid, p, HighLowColours{});
    return int(grid.samples.size());
}

struct ImmCumulativeSql {
    // Four marks and no date range, so the parameter list of the haematology and coagulation
    // twins, which has six values, does not fit here.
    static QString patient() { return QStringLiteral("D.PatName = ? AND D.Chart = ? AND D.DoB >= ? AND D.DoB < ?"); }
    Bare samples{QStringLiteral("SELECT D.SampleID, D.SampleDate, D.Sex, (SELECT MIN(Q.RunTime) FROM ImmResults Q "
                                "WHERE Q.SampleID = D.SampleID) FROM Demographics D WHERE ") +
                 patient() +
                 QStringLiteral(" AND EXISTS (SELECT 1 FROM ImmResults R WHERE R.SampleID = D.SampleID) "
                                "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC")};
    // EXISTS returns a definition once however many results use its code. All the age bands of a
    // code come back, since one history can run across several of them.
    Bare tests{QStringLiteral("SELECT T.PrintPriority, T.LongName, T.Code, T.SampleType, T.AgeFromDays, T.AgeToDays, "
                              "T.FemaleLow, T.FemaleHigh, T.MaleLow, T.MaleHigh FROM ImmTestDefinitions T WHERE EXISTS "
                              "(SELECT 1 FROM ImmResults R JOIN Demographics D ON D.SampleID = R.SampleID WHERE ") +
               patient() + QStringLiteral(" AND R.Code = T.Code)")};
    // A result is repeated for each age band of its test, as the age is not part of the join. The
    // row count is therefore no count of results, and immCumulativeBare does not use it.
    Bare results{QStringLiteral("SELECT R.SampleID, R.Result, R.Valid, R.Code, R.SampleType, T.DP, T.PlausibleLow, "
                                "T.PlausibleHigh, T.MaleLow, T.MaleHigh, T.AgeFromDays, T.AgeToDays FROM Demographics D "
                                "JOIN ImmResults R ON R.SampleID = D.SampleID JOIN ImmTestDefinitions T "
                                "ON T.Code = R.Code AND T.SampleType = R.SampleType WHERE ") +
                 patient() + QStringLiteral(" ORDER BY R.SampleID, R.Code, R.SampleType")};
    Bare amendedOption{QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1")};
};

int immCumulativeBare(ImmCumulativeSql& q, const CumulativeInput& in)
{
    const QDate dob = QDate::fromString(in.dob, ShownDate);
    const db::Params patient{in.name, in.chart, QDateTime(dob, QTime(0, 0)), QDateTime(dob.addDays(1), QTime(0, 0))};
    const int items = q.samples.run(patient);
    if (items == 0)
        return 0;
    q.tests.run(patient);
    q.amendedOption.run({QStringLiteral("EnableAmendedTest")});
    q.results.run(patient);
    return items;
}

// ---- Saving an order of ten biochemistry tests on the test order screen, with its
// comments; each run orders for a new sample above the generated ones ----

struct OrderInputs {
    QStringList names; // long names, as the serum list shows them
    // The samples used so far are those from firstSample up to but not including nextSample.
    // firstSample stays as it was set; nextSample moves on by one with each order and tells
    // removeOrders where to stop.
    qint64 firstSample = 0, nextSample = 0;
};

OrderInputs orderInputs()
{
    OrderInputs in;
    // Grouping by code gives one name per test even when it has several definitions, and the sort
    // makes the choice of ten the same each time. Fewer than ten names leave the operation with no
    // inputs.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT MIN(LongName) AS LongName, Code FROM BioTestDefinitions "
                                                       "WHERE InUse = 1 AND LongName <> '' "
                                                       "GROUP BY Code ORDER BY Code LIMIT 10")))
        in.names << r["LongName"].trimmed();
    // The first free number below the semen offset, or below 9e15 when no offset is set. Without
    // that bound a sample numbered above the offset would push the orders into its range. A
    // highest sample of 5120 gives 5121, and an empty table gives 1.
    in.firstSample = db::scalar(0, QStringLiteral("SELECT COALESCE(MAX(SampleID), 0) + 1 FROM Demographics WHERE SampleID < ?"),
                                {qint64(qv::SEMENOFFSET() > 0 ? qv::SEMENOFFSET() : 9e15)})
                         .toLongLong();
    in.nextSample = in.firstSample;
    return in;
}

// The order both roads save: the test names on the serum of the next sample.
qv::orders::OrderSelection serumOrder(OrderInputs& in)
{
    qv::orders::OrderSelection s;
    // The number is taken and moved on in one step. The project and bare closures of an operation
    // share one OrderInputs, so their runs do not meet on the same sample.
    s.sample = in.nextSample++;
    s.longNames = true;
    s.serum = true;
    s.serumTests = in.names;
    return s;
}

// Saves with the biochemistry mark and a ready comment, without loading what is stored first. A
// failed save returns 0 rather than the number of tests, so it shows in the count.
int orderProject(OrderInputs& in)
{
    const qv::orders::OrderSelection s = serumOrder(in);
    qv::orders::ChangeMarks marks;
    marks.bio = true;
    qv::orders::OrderComments comments;
    comments.bio = QStringLiteral("Ordered by the benchmark");
    const qv::orders::SaveOutcome out = qv::orders::SaveOrder(s, marks, &comments, s.sample);
    return out.ok() ? int(in.names.size()) : 0;
}

// The order screen's own road: the sample's comments read as the screen
// loads them, then the order saved with the biochemistry comment box changed
// over the comment it showed (none yet: stored only while still absent).
int orderRoadProject(OrderInputs& in)
{
    const qv::orders::OrderSelection s = serumOrder(in);
    qv::orders::ChangeMarks marks;
    marks.bio = true;
    // Loading comes before the edit, so that the save is handed the comments as they were shown
    // together with the change. Filling the comment first would have it overwritten by the load.
    qv::orders::OrderComments comments = qv::orders::LoadOrderComments(s.sample);
    comments.bio = QStringLiteral("Ordered by the benchmark");
    // Only the biochemistry box is marked as changed, so the comment stored is the one that the
    // bare twin writes with its guarded insert.
    comments.bioChanged = true;
    comments.endChanged = false;
    const qv::orders::SaveOutcome out = qv::orders::SaveOrder(s, marks, &comments, s.sample);
    return out.ok() ? int(in.names.size()) : 0;
}

// The chosen names' definitions, then the requests, the sample and the comment.
struct OrderSql {
    // Makes one mark per name, so three names give "?, ?, ?", and the statement has to be run with
    // exactly that many. Grouping by code brings several definitions of a test down to one row, so
    // that a test is not ordered twice.
    explicit OrderSql(qsizetype names)
        : definitions(QStringLiteral("SELECT Code, MIN(Analyser), MIN(Hospital) FROM BioTestDefinitions "
                                     "WHERE InUse = 1 AND LongName IN (%1) GROUP BY Code")
                          .arg(QStringList(names, QStringLiteral("?")).join(QStringLiteral(", "))))
    {
    }
    Bare definitions;
    // Eight columns but seven values to bind, as Programmed is written as a plain 0. That is also
    // the value by which writeOrderRows recognises a waiting request.
    Bare request{QStringLiteral("INSERT INTO BioRequests (SampleID, Code, DateTime, SampleType, Programmed, AnalyserID, "
                                "GBottle, Hospital) VALUES (?, ?, ?, ?, 0, ?, ?, ?)")};
    // An order marked for a glucose bottle (the screen's default) marks the
    // site's glucose tests as taken in it.
    Bare glucose{QStringLiteral("SELECT Contents FROM Options WHERE Description LIKE ? ESCAPE '\\'")};
    // The order screen orders for a sample that may already hold requests and
    // demographics: the sample's waiting requests are read so that none is
    // ordered twice, and its demographics row is written over when it exists.
    Bare waiting{QStringLiteral("SELECT Code, SampleType, Programmed FROM BioRequests WHERE SampleID = ?")};
    // The conflict clause relies on SampleID being unique in Demographics. An existing row has
    // these four fields replaced and keeps its others, such as name and chart.
    Bare sample{QStringLiteral("INSERT INTO Demographics (SampleID, Fasting, RunDate, Urgent, UserName) VALUES (?, 0, ?, 0, ?)"
                               " ON CONFLICT (SampleID) DO UPDATE SET Fasting = excluded.Fasting, RunDate = excluded.RunDate,"
                               " Urgent = excluded.Urgent, UserName = excluded.UserName")};
    // Has to run before the plain insert below it: sample and discipline are unique together, so a
    // comment already there would make that insert fail.
    Bare comments{QStringLiteral("DELETE FROM Observations WHERE SampleID = ? AND Discipline IN ('Biochemistry', 'Endocrinology')")};
    Bare comment{QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment, DateTimeOfRecord, UserName) "
                                "VALUES (?, 'Biochemistry', ?, ?, ?)")};
    // The order screen's road: the comments as the screen shows them, and the
    // changed one stored only while the sample still has none.
    Bare shownComments{QStringLiteral("SELECT * FROM Observations WHERE SampleID = ? AND Discipline IN (?, ?)")};
    // Adds the comment or does nothing, without an error in either case. The number of rows
    // written is what tells orderRoadBare which of the two happened.
    Bare guardedComment{QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment, UserName) "
                                       "VALUES (?, 'Biochemistry', ?, ?) ON CONFLICT (SampleID, Discipline) DO NOTHING")};
};

struct OrderTest {
    QString code, analyser, hospital;
};

// The definitions of the tests ordered, read before the save as the screen does.
std::vector<OrderTest> orderTests(OrderSql& q, const OrderInputs& in)
{
    std::vector<OrderTest> tests;
    // The names are bound in list order to the marks that OrderSql made from the same list's size.
    db::Params names(in.names.cbegin(), in.names.cend());
    q.definitions.run(names, nullptr, [&](const QSqlQuery& r) {
        tests.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    });
    return tests;
}

// The requests not already waiting and the sample's row, inside the save's
// transaction.
void writeOrderRows(OrderSql& q, qint64 sample, const QDateTime& now, const std::vector<OrderTest>& tests)
{
    // Requests already waiting, keyed by code and sample type together, so the same test waiting
    // on another type of specimen does not stop this one. Requests with Programmed other than 0
    // are not held back.
    QSet<QString> held;
    q.waiting.run({sample}, nullptr, [&](const QSqlQuery& r) {
        if (r.value(2).toInt() == 0)
            held.insert(r.value(0).toString() + QLatin1Char('|') + r.value(1).toString());
    });
    // The codes are kept trimmed and in capitals, and the test's code is treated the same way
    // before the lookup, so an option stored as " glu " still matches GLU.
    QSet<QString> glucose;
    q.glucose.run({db::likeStarts(QStringLiteral("GlucoseCode"))}, nullptr,
                  [&](const QSqlQuery& r) { glucose.insert(r.value(0).toString().trimmed().toUpper()); });
    for (const OrderTest& t : tests)
        if (!held.contains(t.code + QLatin1Char('|') + qv::BioST()))
            q.request.write({sample, t.code, now, qv::BioST(), t.analyser,
                             glucose.contains(t.code.trimmed().toUpper()) ? 1 : 0, t.hospital});
    // Written even when all the tests were already waiting, so the sample has its demographics row
    // after any order.
    q.sample.write({sample, now.date(), qv::UserName});
}

// The twin of orderProject. The definitions are read before the transaction is opened, so that it
// covers no more than the reads and writes of the order itself.
int orderBare(OrderSql& q, OrderInputs& in)
{
    const qint64 sample = in.nextSample++;
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<OrderTest> tests = orderTests(q, in);
    // One commit for the whole order, as the screen's save.
    BareTransaction tx;
    writeOrderRows(q, sample, now, tests);
    // Clears both the biochemistry and the endocrinology comment, then stores the new one, so what
    // the sample had before is replaced whatever it was.
    q.comments.write({sample});
    q.comment.write({sample, QStringLiteral("Ordered by the benchmark"), now, qv::UserName});
    tx.commit();
    return int(tests.size());
}

int orderRoadBare(OrderSql& q, OrderInputs& in)
{
    const qint64 sample = in.nextSample++;
    const QDateTime now = QDateTime::currentDateTime();
    // Stands for the screen loading its comments, so it comes before the transaction, as the load
    // comes before SaveOrder in orderRoadProject. The rows are not used.
    q.shownComments.run({sample, QStringLiteral("Biochemistry"), QStringLiteral("Endocrinology")});
    const std::vector<OrderTest> tests = orderTests(q, in);
    BareTransaction tx;
    writeOrderRows(q, sample, now, tests);
    // One row means the comment was still absent and has been stored. If one was already there, 0
    // is written and the function returns 0, although the requests and the demographics row are
    // committed all the same.
    const int stored = q.guardedComment.write({sample, QStringLiteral("Ordered by the benchmark"), qv::UserName});
    tx.commit();
    return stored == 1 ? int(tests.size()) : 0;
}

void removeOrders(const OrderInputs& in)
{
    // No order was made, so the range is empty and the tables are left alone.
    if (in.nextSample <= in.firstSample)
        return;
    db::Transaction tx;
    for (const char* table : {"BioRequests", "EndRequests", "ImmRequests", "RemisolPatientDetails", "Observations",
                              "Demographics", "DemographicsAudit"}) {
        // A table that the site does not have is passed over; a DELETE on it would fail and stop
        // the removal from the others.
        if (!db::tableExists(db::Cnxn(0), QString::fromLatin1(table)))
            continue;
        // Rows are deleted by number alone: a first sample of 5121 and a next of 5131 remove 5121
        // to 5130. The range must therefore hold nothing but the benchmark's own orders.
        db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID >= ? AND SampleID < ?").arg(QLatin1String(table)),
                 {in.firstSample, in.nextSample});
    }
    tx.commit();
}

// A null or unreadable date becomes an empty text rather than an invalid date's output.
QString shownDate(const db::Field& f)
{
    const QDate d = f.toDate();
    return d.isValid() ? d.toString(ShownDate) : QString();
}

} // namespace

PatientInputs pickPatientInputs(const Inputs& in, int count, quint64 seed)
{
    PatientInputs out;
    for (qint64 id : in.samples) {
        const auto rows = db::rows(0, QStringLiteral("SELECT Chart, PatName, DoB, Sex FROM Demographics WHERE SampleID = ?"),
                                   {id});
        // The searches and the viewer look patients up by chart and date of birth, so a sample
        // lacking either is passed over and the next one tried. Fewer than count patients can
        // therefore come back.
        if (rows.isEmpty() || rows.first()["Chart"].trimmed().isEmpty() || rows.first()["DoB"].isNull())
            continue;
        const db::Row& r = rows.first();
        PatientRef p;
        p.sample = id;
        p.chart = r["Chart"].trimmed();
        p.name = r["PatName"].trimmed();
        p.dob = shownDate(r["DoB"]);
        p.sex = r["Sex"].trimmed();
        // Patients are kept in the order of the picked samples and not compared with each other,
        // so one with two picked samples appears twice, each time with a different sample.
        out.patients.push_back(p);
        if (int(out.patients.size()) >= count)
            break;
    }
    // The long-stay patients: the most samples of the year, picked at random among them
    // (the control materials, registered on the laboratory's own ward, are no patients).
    std::vector<PatientRef> longStay;
    // Grouped by chart alone, with name, date of birth and sex each taken as a minimum. Where a
    // chart's samples differ in them, the histories find just those samples that match the values
    // taken here. A chart with 100 samples is in, one with 99 is not. The sort gives the shuffle a
    // fixed starting order, without which the seed would not settle the choice.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Chart, MIN(PatName) AS PatName, MIN(DoB) AS DoB, MIN(Sex) AS Sex, "
                                                       "COUNT(*) AS N FROM Demographics WHERE Chart IS NOT NULL "
                                                       "AND COALESCE(Ward, '') <> 'Laboratory' "
                                                       "GROUP BY Chart HAVING COUNT(*) >= 100 ORDER BY Chart"))) {
        PatientRef p;
        p.chart = r["Chart"].trimmed();
        p.name = r["PatName"].trimmed();
        p.dob = shownDate(r["DoB"]);
        p.sex = r["Sex"].trimmed();
        longStay.push_back(p);
    }
    std::mt19937_64 rng(seed);
    // The whole list is shuffled and then cut to count, so each patient has the same chance. The
    // same seed and data give the same patients as long as the standard library is the same.
    std::shuffle(longStay.begin(), longStay.end(), rng);
    if (int(longStay.size()) > count)
        longStay.resize(size_t(count));
    out.longStay = longStay;
    return out;
}

namespace patientoperations {

// A cumulative history of each long-stay patient in turn, through the program
// and through its bare SQL twin.
template <class Sql, class Project, class Bare>
Operation longStayHistory(const PatientInputs& in, const QString& name, Project project, Bare bare, const QString& note)
{
    auto longStay = std::make_shared<std::vector<PatientRef>>(in.longStay);
    // One set of statements is built here and shared by all the bare runs of the operation. Within
    // this template the name Bare is the type of the twin function and hides the statement class
    // of that name.
    auto sql = std::make_shared<Sql>();
    // The index is not checked, so it has to lie between 0 and inputs - 1. The list is held by
    // shared pointer because the closures outlive this function and the caller's PatientInputs.
    auto input = [longStay](int i) {
        const PatientRef& p = (*longStay)[size_t(i)];
        return CumulativeInput{p.chart, p.name, p.dob, p.sex};
    };
    Operation op;
    op.name = name;
    op.inputs = int(longStay->size());
    op.project = [input, project](int i) { return project(input(i)); };
    op.bare = [input, sql, bare](int i) { return bare(*sql, input(i)); };
    op.target = {100, 0, 1.5};
    op.note = note;
    return op;
}

} // namespace patientoperations

std::vector<Operation> patientOperations(const PatientInputs& in)
{
    std::vector<Operation> ops;
    const auto patients = std::make_shared<std::vector<PatientRef>>(in.patients);
    {
        struct Kind {
            SearchKind kind;
            const char* name;
        };
        for (const Kind& k : {Kind{SearchKind::Surname, "Patient search: surname"},
                              Kind{SearchKind::SurnameSound, "Patient search: name by sound"},
                              Kind{SearchKind::Chart, "Patient search: chart"},
                              Kind{SearchKind::DoB, "Patient search: date of birth"}}) {
            auto sql = std::make_shared<SearchSql>(k.kind);
            // The kind is copied into the closure, since k belongs to the loop and is gone by the
            // time the operation runs. Both roads draw their text from this closure, so run i
            // searches for the same thing on each.
            auto text = [patients, kind = k.kind](int i) {
                const PatientRef& p = (*patients)[size_t(i)];
                switch (kind) {
                // The part before the first comma: "SURNAME,FORENAME" searches for SURNAME. A name
                // without a comma is used whole.
                case SearchKind::Surname: return p.name.section(QLatin1Char(','), 0, 0).trimmed();
                // The sound of a name is taken from the whole name as stored, forename included.
                case SearchKind::SurnameSound: return p.name;
                case SearchKind::Chart: return p.chart;
                case SearchKind::DoB: return p.dob;
                }
                return QString();
            };
            Operation op;
            op.name = QLatin1String(k.name);
            op.inputs = int(patients->size());
            op.project = [text, kind = k.kind](int i) { return searchProject(kind, text(i)); };
            op.bare = [text, sql](int i) { return searchBare(*sql, text(i)); };
            op.target = {100, 250, 1.5};
            op.note = k.kind == SearchKind::Surname ? QStringLiteral("each search reads the laboratory's samples, then the "
                                                                     "patient feed, at most 20 rows of each")
                                                    : QString();
            ops.push_back(op);
        }
    }
    {
        auto sql = std::make_shared<ViewerSql>();
        // Hands over the same four values to both roads, with the sample number deciding which of
        // the patient's samples is opened.
        auto input = [patients](int i) {
            const PatientRef& p = (*patients)[size_t(i)];
            return ViewerInput{p.sample, p.chart, p.name, p.dob};
        };
        Operation op;
        op.name = QStringLiteral("Result viewer: one sample of a patient");
        op.inputs = int(patients->size());
        op.project = [input](int i) { return viewerProject(input(i)); };
        op.bare = [input, sql](int i) { return viewerBare(*sql, input(i)); };
        op.target = {20, 50, 1.5};
        ops.push_back(op);
    }
    ops.push_back(patientoperations::longStayHistory<CumulativeSql>(in, QStringLiteral("Cumulative biochemistry of a long-stay patient"), cumulativeProject, cumulativeBare,
                                                                  QStringLiteral("the grid of every sample of the last five years with its ranges, and the chart of one test")));
    ops.push_back(patientoperations::longStayHistory<HaemCumulativeSql>(in, QStringLiteral("Cumulative haematology of a long-stay patient"), haemCumulativeProject, haemCumulativeBare,
                                                                  QStringLiteral("the grid of every count of the last five years, flagged, with the amended results marked")));
    ops.push_back(patientoperations::longStayHistory<CoagCumulativeSql>(in, QStringLiteral("Cumulative coagulation of a long-stay patient"), coagCumulativeProject, coagCumulativeBare,
                                                                  QStringLiteral("the tests met and the grid of every coagulation sample of the last five years, flagged")));
    ops.push_back(patientoperations::longStayHistory<ImmCumulativeSql>(in, QStringLiteral("Cumulative immunology of a long-stay patient"), immCumulativeProject, immCumulativeBare,
                                                                  QStringLiteral("the tests with their ranges and the grid of every immunology sample, flagged")));
    // The two order saves: the store's own, and the order screen's road.
    const auto orderOperation = [&](const QString& name, int (*project)(OrderInputs&),
                                    int (*bare)(OrderSql&, OrderInputs&), const QString& note) {
        // Both order operations are built before either has run, so they start from the same
        // sample number. The rows of the first have to be removed by its finish step before the
        // second runs; otherwise the second would meet waiting requests and a stored comment, and
        // its guarded insert would write nothing.
        auto data = std::make_shared<OrderInputs>(orderInputs());
        // Built from the size of the same name list that is bound later, so the marks and the
        // values agree.
        auto sql = std::make_shared<OrderSql>(data->names.size());
        Operation op;
        op.name = name;
        // One input when exactly ten names were found, else none, so the operation does not pass
        // off a shorter order as one of ten tests.
        op.inputs = data->names.size() == 10 ? 1 : 0;
        // The run index is ignored: what changes from run to run is the next sample number in the
        // shared data, which the function moves on.
        op.project = [data, project](int) { return project(*data); };
        op.bare = [data, sql, bare](int) { return bare(*sql, *data); };
        // Holds the same shared data as the two roads, so the range it removes covers the samples
        // ordered by both of them.
        op.finish = [data] { removeOrders(*data); };
        op.target = {50, 0, 1.5, 1};
        op.note = note;
        ops.push_back(op);
    };
    orderOperation(QStringLiteral("Save an order of 10 tests"), orderProject, orderBare,
                   QStringLiteral("each run orders ten serum tests (chosen by name) and a comment for a new sample in "
                                  "one transaction; removed afterwards"));
    orderOperation(QStringLiteral("Save an order of 10 tests on the order screen's road"), orderRoadProject,
                   orderRoadBare,
                   QStringLiteral("the sample's comments read as the order screen shows them, then ten serum tests "
                                  "ordered with the biochemistry comment box changed, written only over the comment "
                                  "shown (none: stored while still absent); a new sample each run, removed afterwards"));
    return ops;
}

} // namespace bench
