// The benchmark's infection-surveillance operation: the General search of the
// last full month over every specimen site, through the program's search beside
// the bare statements that fetch the same rows.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "microreports/Surveillance.h"
#include <QHash>
#include <QSet>
#include <memory>

namespace bench {

namespace surveillanceoperations {

// The isolates and generics statements are built with exactly this many sample placeholders, so
// each run must bind this many ids, whatever the number of samples left.
constexpr int SamplesPerRead = 400;

// Holds the three statements of the General search, built once and run again by generalBare. The
// samples statement has one placeholder per site, so the site list it is run with must be as long
// as the count given here.
struct SurveillanceSql {
    explicit SurveillanceSql(int sites)
        : samples(QStringLiteral(
                      "SELECT D.SampleID, D.SampleDate, D.RecDate, D.Chart, D.PatName, D.DoB, D.Age, "
                      "D.Sex, D.Addr0, D.GP, D.Ward, D.Clinician, M.Site, M.SiteDetails, U.WCC, U.RCC, U.Glucose, "
                      "U.Protein, U.Crystals, C.WCC0, C.Appearance0, F.Gram, F.Rota, F.Adeno, F.Cryptosporidium, "
                      "F.GiardiaLambila, F.GDH, F.ToxinAB, F.PCR, OC.Comment, OK.Comment, "
                      "(SELECT V.ValidatedDateTime FROM PrintValidLog V WHERE V.SampleID = D.SampleID "
                      "AND V.Department IN ('D', 'A') ORDER BY V.Department DESC LIMIT 1), "
                      "(SELECT PF.PatMobile FROM PatientIFs PF WHERE PF.Chart = D.Chart AND D.Chart <> '' "
                      "ORDER BY PF.DateTimeAmended DESC NULLS LAST LIMIT 1) "
                      "FROM MicroSiteDetails M JOIN Demographics D ON D.SampleID = M.SampleID "
                      "LEFT JOIN Urine U ON U.SampleID = D.SampleID LEFT JOIN Faeces F ON F.SampleID = D.SampleID "
                      "LEFT JOIN CSFResults C ON C.SampleID = D.SampleID "
                      "LEFT JOIN Observations OC ON OC.SampleID = D.SampleID AND OC.Discipline = 'MicroCS' "
                      "LEFT JOIN Observations OK ON OK.SampleID = D.SampleID AND OK.Discipline = 'MicroConsultant' "
                      "WHERE M.SampleID IN (SELECT SampleID FROM Demographics WHERE SampleDate >= ? AND SampleDate < ?) "
                      "AND M.Site IN (%1) ORDER BY D.SampleDate DESC, D.SampleID")
                      .arg(db::marks(sites))),
          isolates(QStringLiteral("SELECT I.SampleID, I.OrganismGroup, S.AntibioticCode, S.RSI, S.Result "
                                  "FROM Isolates I LEFT JOIN Sensitivities S "
                                  "ON S.SampleID = I.SampleID AND S.IsolateNumber = I.IsolateNumber "
                                  "WHERE I.SampleID IN (%1) ORDER BY I.SampleID, I.IsolateNumber, S.AntibioticCode")
                       .arg(db::marks(SamplesPerRead))),
          generics(QStringLiteral("SELECT SampleID, TestName, Result FROM GenericResults "
                                  "WHERE SampleID IN (%1) AND TestName IN (%2)")
                       .arg(db::marks(SamplesPerRead), db::marks(GenericNames.size())))
    {
    }
    // The constructor sizes the generics statement from this list and generalBare binds the names
    // from it, so a name added here reaches both. With 33 names, one generics run binds 400 ids
    // and then 33 names.
    static inline const QStringList GenericNames = {
        "FluidAppearance0", "FluidAppearance1", "FluidGram",     "FluidGram(2)",   "FluidZN",      "FluidLeishmans",
        "FluidWetPrep",     "FluidCrystals",    "CSFHaem0",      "CSFHaem1",       "CSFHaem2",     "CSFHaem3",
        "CSFHaem4",         "CSFHaem5",         "CSFHaem6",      "CSFHaem7",       "CSFHaem8",     "CSFHaem9",
        "CSFHaem10",        "CSFHaem11",        "FluidGlucose",  "FluidProtein",   "FluidAlbumin", "FluidGlobulin",
        "FluidLDH",         "FluidAmylase",     "CSFGlucose",    "CSFProtein",     "FungalElements",
        "PneumococcalAT",   "LegionellaAT",     "BATScreen",     "BATScreenComment"};
    Bare samples, isolates, generics;
};

// The lines of the General tab: one per sample and organism group.
int generalBare(SurveillanceSql& q, const microreports::SurveillanceQuery& s)
{
    // The end of the period is exclusive in the statement, hence the extra day. The two dates come
    // first because their placeholders precede the site list.
    db::Params where{QVariant(s.from), QVariant(s.to.addDays(1))};
    for (const QString& site : s.sites)
        where << site;
    // Keeps the order of the rows and any repeats: a sample that comes back on two rows, for
    // instance with two sites, is in the list twice and adds its lines twice.
    QList<qint64> ids;
    q.samples.run(where, nullptr, [&](const QSqlQuery& r) { ids << r.value(0).toLongLong(); });
    db::Params names;
    for (const QString& n : SurveillanceSql::GenericNames)
        names << n;
    // For each sample, its organism groups in the order of its isolates. A sample without isolates
    // gets no entry.
    QHash<qint64, QStringList> groups;
    // With no samples the loop is skipped and the result is 0, so ids.size() - 1 below is not
    // reached with an empty list.
    for (qsizetype first = 0; first < ids.size(); first += SamplesPerRead) {
        db::Params chunk;
        // The last chunk is filled up by repeating the last id, as the number of placeholders is
        // fixed. With 950 ids the third chunk holds ids 800 to 949 and then 250 copies of number
        // 949; repeats inside an IN list bring no extra rows.
        for (qsizetype k = first; k < first + SamplesPerRead; ++k)
            chunk << ids[std::min(k, ids.size() - 1)];
        q.isolates.run(chunk, nullptr, [&](const QSqlQuery& r) {
            QStringList& g = groups[r.value(0).toLongLong()];
            const QString group = r.value(1).toString();
            // An isolate comes back once per sensitivity, and the statement's order keeps those
            // rows together, so comparing with the last group is enough to drop the repeats. Rows
            // of groups A, A, B, A leave A, B, A, which is three lines.
            if (g.isEmpty() || g.last() != group)
                g << group;
        });
        // These rows add no lines; they are fetched because the search needs them too. The ids go
        // before the names, as in the statement.
        q.generics.run(chunk + names);
    }
    int lines = 0;
    for (qint64 id : ids) {
        const auto it = groups.constFind(id);
        // A sample without isolates still takes one line. Three samples with two groups, none and
        // one group make 2 + 1 + 1 = 4 lines.
        lines += it == groups.cend() ? 1 : int(it->size());
    }
    return lines;
}

// The C & S counts: the period's isolate rows of the sites, two lines per site
// and organism group.
int countsBare(Bare& isolates, const microreports::SurveillanceQuery& s)
{
    // The period is bound twice, once for the inner choice of samples and once for the outer
    // condition on SampleDate, before the sites.
    db::Params where{QVariant(s.from), QVariant(s.to.addDays(1)), QVariant(s.from), QVariant(s.to.addDays(1))};
    for (const QString& site : s.sites)
        where << site;
    // Site and group are trimmed and case-folded, so spellings that differ in case or outer spaces
    // count as one. The line feed between them keeps the pair AB and C apart from A and BC.
    QSet<QString> groups;
    isolates.run(where, nullptr, [&](const QSqlQuery& r) {
        groups.insert(r.value(0).toString().trimmed().toCaseFolded() + QLatin1Char('\n') +
                      r.value(1).toString().trimmed().toCaseFolded());
    });
    // Three different pairs of site and group give 6, whatever number of isolates stands behind
    // them.
    return 2 * int(groups.size());
}

// The working grids: a row per isolate and antibiotic, and one per faeces result
// of a sample validated in section A.
int workingBare(Bare& isolates, Bare& faeces, const microreports::SurveillanceQuery& s)
{
    // One list serves both statements, because each takes the period twice and then the sites. A
    // change to the placeholders of one must be made in the other, or the lists split.
    db::Params where{QVariant(s.from), QVariant(s.to.addDays(1)), QVariant(s.from), QVariant(s.to.addDays(1))};
    for (const QString& site : s.sites)
        where << site;
    // The isolates statement joins sensitivities with a left join, so an isolate without any still
    // counts as one row.
    int rows = isolates.run(where);
    faeces.run(where, nullptr, [&](const QSqlQuery& r) {
        // Columns 0 to 13 are SharedColumns and 14 is the validation time, so 15 to 22 are the
        // eight faeces results. A sample with three of them filled adds 3 rows.
        for (int k = 15; k < 23; ++k)
            rows += r.value(k).isNull() ? 0 : 1;
    });
    return rows;
}

// Fourteen columns, which both working statements put first. Adding or removing one here shifts
// the faeces columns that workingBare reads by number.
const QString SharedColumns = QStringLiteral(
    "D.SampleID, D.SampleDate, D.RecDate, D.Chart, D.PatName, D.DoB, D.Age, D.Sex, D.Addr0, D.GP, D.Ward,"
    " D.Clinician, M.Site, M.SiteDetails");

} // namespace surveillanceoperations

std::vector<Operation> surveillanceOperations()
{
    using namespace surveillanceoperations;
    std::vector<Operation> ops;
    // One query object is shared by the lambdas of all three operations. Its sites must be
    // complete before the statements below are built, and must not change afterwards, since the
    // placeholders are counted from them.
    auto query = std::make_shared<microreports::SurveillanceQuery>();
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Site FROM MicroSiteDetails WHERE Site <> '' "
                                                       "ORDER BY Site")))
        query->sites << r[0].toString();
    // Stepping from the first of this month gives a whole month whatever its length: in mid-March,
    // from is 1 February and to is the last day of February.
    const QDate firstOfThis(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    query->from = firstOfThis.addMonths(-1);
    query->to = firstOfThis.addDays(-1);
    auto sql = std::make_shared<SurveillanceSql>(int(query->sites.size()));
    Operation op;
    op.name = QStringLiteral("Microbiology: surveillance General search of a month");
    op.inputs = query->sites.isEmpty() ? 0 : 1;
    op.project = [query](int) {
        return int(microreports::RunGeneralSearch(*query, qv::MICROOFFSET()).lines.size());
    };
    // The statements live in the shared object, not in the lambda, so copies of the operation use
    // the same ones.
    op.bare = [query, sql](int) { return generalBare(*sql, *query); };
    // No ratio: the program writes every cell's text of the lines, the bare side only fetches.
    op.target = {1000, 0, 0};
    op.note = QStringLiteral("the last full month over every specimen site: one line per sample and organism group "
                             "with its 70 cells and antibiotic cells");
    ops.push_back(op);
    // Without sites the statements below would have no placeholders in their IN lists, so the list
    // ends with the General operation, marked as having no input.
    if (query->sites.isEmpty())
        return ops;

    // countsBare reads columns 0 and 1, so site and group must stay first; sex, birth and sample
    // date are fetched but not looked at. The rows need no order because they go into a set.
    auto counts = std::make_shared<Bare>(
        QStringLiteral("SELECT M.Site, I.OrganismGroup, D.Sex, D.DoB, D.SampleDate FROM Demographics D"
                       " JOIN Isolates I ON I.SampleID = D.SampleID"
                       " JOIN MicroSiteDetails M ON M.SampleID = D.SampleID"
                       " WHERE D.SampleID IN (SELECT SampleID FROM Demographics WHERE SampleDate >= ? AND SampleDate < ?)"
                       " AND D.SampleDate >= ? AND D.SampleDate < ? AND M.Site IN (%1)")
            .arg(db::marks(query->sites.size())));
    Operation c;
    c.name = QStringLiteral("Microbiology: surveillance C & S counts of a month");
    c.inputs = op.inputs;
    c.project = [query](int) { return int(microreports::IsolateCounts(*query).size()); };
    c.bare = [query, counts](int) { return countsBare(*counts, *query); };
    c.target = {1000, 0, 1.5};
    c.note = QStringLiteral("isolates of the last full month per site, organism group, sex and age band");
    ops.push_back(c);

    // The validation entry is joined with a left join, so isolates of samples not validated in
    // section D are read as well.
    auto isolates = std::make_shared<Bare>(
        QStringLiteral("SELECT %1, I.OrganismGroup, I.OrganismName, I.Qualifier, S.Result, S.AntibioticCode, S.RSI,"
                       " U.WCC, P.ValidatedDateTime, OC.Comment, OK.Comment FROM Demographics D"
                       " JOIN Isolates I ON I.SampleID = D.SampleID"
                       " JOIN MicroSiteDetails M ON M.SampleID = D.SampleID"
                       " LEFT JOIN PrintValidLog P ON P.SampleID = I.SampleID AND P.Department = 'D'"
                       " LEFT JOIN Urine U ON U.SampleID = I.SampleID"
                       " LEFT JOIN Sensitivities S ON S.SampleID = I.SampleID AND S.IsolateNumber = I.IsolateNumber"
                       " LEFT JOIN Observations OC ON OC.SampleID = I.SampleID AND OC.Discipline = 'MicroCS'"
                       " LEFT JOIN Observations OK ON OK.SampleID = I.SampleID AND OK.Discipline = 'MicroConsultant'"
                       " WHERE D.SampleID IN (SELECT SampleID FROM Demographics WHERE SampleDate >= ? AND SampleDate < ?)"
                       " AND D.SampleDate >= ? AND D.SampleDate < ? AND M.Site IN (%2)"
                       " ORDER BY D.SampleDate DESC, I.SampleID, M.Site, I.IsolateNumber, S.AntibioticCode")
            .arg(SharedColumns, db::marks(query->sites.size())));
    // The validation entry is an inner join here, unlike in the isolates statement: a sample
    // without an entry in section A gives no row.
    auto faeces = std::make_shared<Bare>(
        QStringLiteral("SELECT %1, P.ValidatedDateTime, F.Rota, F.Adeno, F.Cryptosporidium, F.GiardiaLambila,"
                       " F.GDHDetail, F.ToxinAB, F.PCR, F.PCRDetail FROM MicroSiteDetails M"
                       " JOIN Demographics D ON D.SampleID = M.SampleID JOIN Faeces F ON F.SampleID = M.SampleID"
                       " JOIN PrintValidLog P ON P.SampleID = M.SampleID AND P.Department = 'A'"
                       " WHERE D.SampleID IN (SELECT SampleID FROM Demographics WHERE SampleDate >= ? AND SampleDate < ?)"
                       " AND D.SampleDate >= ? AND D.SampleDate < ? AND M.Site IN (%2)"
                       " ORDER BY D.SampleDate DESC, D.SampleID")
            .arg(SharedColumns, db::marks(query->sites.size())));
    Operation w;
    w.name = QStringLiteral("Microbiology: surveillance working grids of a month");
    w.inputs = op.inputs;
    // Both grids are added into one figure, as workingBare adds its isolate rows and its filled
    // faeces results.
    w.project = [query](int) {
        return int(microreports::WorkingIsolateRows(*query, qv::MICROOFFSET()).size() +
                   microreports::WorkingFaecesRows(*query, qv::MICROOFFSET()).size());
    };
    w.bare = [query, isolates, faeces](int) { return workingBare(*isolates, *faeces, *query); };
    w.target = {1000, 0, 1.5};
    w.note = QStringLiteral("the isolate and faeces rows of the hidden working grids, with their cells");
    ops.push_back(w);
    return ops;
}

} // namespace bench
