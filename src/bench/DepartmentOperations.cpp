// The benchmark's operations of the microbiology and histology benches: loading
// a microbiology sample for its entry screen, saving a culture with two isolates
// and their sensitivities, and loading a histology case; each through the
// program's widget-free code in the order its screen calls it, beside the bare
// statements that fetch the same rows.
#include "bench/Bare.h"
#include "bench/Operations.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "histology/CaseNumbers.h"
#include "histology/BenchWork.h"
#include "histology/CaseStore.h"
#include "histology/HistoRegisters.h"
#include "statistics/SourceTotals.h"
#include "statistics/TestTotals.h"
#include "history/MicroSiteHistory.h"
#include "histology/HistoWork.h"
#include "micro/CultureStore.h"
#include "micro/FaecesWorksheet.h"
#include "micro/FluidResults.h"
#include "micro/Isolates.h"
#include "micro/Sensitivities.h"
#include "micro/LockStatus.h"
#include "micro/MicroDemographics.h"
#include "micro/MicroRequests.h"
#include "micro/MicroResultRows.h"
#include "micro/MicroSample.h"
#include "micro/MicroSite.h"
#include "micro/basMicro.h"
#include <QDateTime>
#include <algorithm>
#include <QHash>
#include <memory>
#include <optional>
#include <random>

namespace bench {

// Reads the whole result, shuffles it with a generator seeded by the caller and keeps the first
// `count` rows; a shorter result is kept whole. The same seed repeats the same choice only while
// the rows arrive in the same order, which is why the queries passed in carry an ORDER BY.
std::vector<db::Row> pickRows(const QString& sql, int count, quint64 seed, const db::Params& params)
{
    QList<db::Row> all = db::rows(0, sql, params);
    std::vector<db::Row> rows(all.begin(), all.end());
    std::mt19937_64 rng(seed);
    std::shuffle(rows.begin(), rows.end(), rng);
    if (int(rows.size()) > count)
        rows.resize(size_t(count));
    return rows;
}

namespace {

// ---- Loading a histology case: demographics and comments, the copies, the
// report (its validation mark from the demographics as read) and the bench work ----

struct CaseInput {
    qint64 stored = 0;
    QString year;
};

// Runs the loads of a case and counts what they found: 1 for the demographics, 1 for the report,
// and 1 plus its blocks for each specimen in use. A case with both records and two specimens of 1
// and 3 blocks gives 1 + 1 + 2 + 4 = 8. Specimens not in use add nothing.
int histoProject(const CaseInput& in)
{
    int items = 0;
    const qv::CaseRows rows = qv::LoadCaseRows(in.stored);
    if (rows.demographics)
        items += 1;
    // The answer is dropped, here and for the validity below: the calls are made because the
    // screen makes them, and their time belongs to the load.
    qv::HasCopyRecipients(in.stored);
    qv::CaseValidityOf(rows.demographics, in.stored, in.year);
    if (qv::LoadHistoReport(in.stored, in.year))
        items += 1;
    const qv::HistoWork work = qv::LoadHistoWork(in.stored, in.year);
    for (const qv::HistoSpecimenWork& s : work.specimens)
        if (s.inUse())
            items += 1 + int(s.blocks.size());
    return items;
}

// The statements of the bare twin. One instance is shared by all inputs of the operation, so a
// statement object is reused from case to case.
struct HistoSql {
    Bare demographics{QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?")};
    // LIMIT 1, because the question is only whether a copy recipient exists.
    Bare copies{QStringLiteral("SELECT 1 FROM SendCopyTo WHERE SampleID = ? LIMIT 1")};
    Bare comments{QStringLiteral("SELECT Discipline, Comment FROM Observations WHERE SampleID = ? "
                                 "AND Discipline IN ('Demographic', 'Histology', 'Cytology')")};
    Bare report{QStringLiteral("SELECT * FROM HistoResults WHERE SampleID = ? AND Hyear = ?")};
    Bare specimens{QStringLiteral("SELECT * FROM HistoSpecimen WHERE SampleID = ? AND HYear = ? ORDER BY Specimen")};
    Bare blocks{QStringLiteral("SELECT * FROM HistoBlock WHERE SampleID = ? AND HYear = ? ORDER BY Specimen, Block")};
    Bare stains{QStringLiteral("SELECT * FROM HistoStain WHERE SampleID = ? AND HYear = ?")};
};

// Adds up what the demographics, report, specimen and block statements return, to mirror the count
// of histoProject. Copies, comments and stains are read for their cost and left out of the sum.
int histoBare(HistoSql& q, const CaseInput& in)
{
    int items = q.demographics.run({in.stored});
    q.copies.run({in.stored});
    q.comments.run({in.stored});
    items += q.report.run({in.stored, in.year});
    // A specimen counts when it has a nature, with each of its blocks.
    items += q.specimens.run({in.stored, in.year}, nullptr, {});
    items += q.blocks.run({in.stored, in.year});
    q.stains.run({in.stored, in.year});
    return items;
}

// ---- Loading a microbiology sample: demographics and site, the tabs of the site,
// every section's data, the comments, and the marks of the screen's buttons ----

struct MicroInput {
    qint64 stored = 0;
    QString typed;
};

// A section of the screen and what it reads to know whether it holds data.
struct MicroSectionRead {
    // Index into the tabs that TabsForSite returns, and the key for the section's lock and its
    // print-validation letter.
    int tab;
    // Not read for the worksheet, identification and culture tabs: microProject calls a loader of
    // their own before it looks at the table name.
    const char* table;
    QStringList columns; // empty: whether the table has a row of the sample
};

// Built once, on the first call. Five tabs share the Faeces table and differ in their columns, so
// a site that shows them all has that table asked five times, once for each tab's own columns.
const std::vector<MicroSectionRead>& microSections()
{
    using namespace qv::micro;
    static const std::vector<MicroSectionRead> s{
        {TabUrine, "Urine", {"Pregnancy", "Bacteria", "WCC", "RCC", "HCGLevel", "Crystals", "Casts", "Misc0", "Misc1", "Misc2"}},
        {TabFOB, "Faeces", {"OB0", "OB1", "OB2"}},
        {TabRotaAdeno, "Faeces", {"Rota", "Adeno"}},
        {TabCDiff, "Faeces", {"ToxinAB", "CDiffCulture", "GDH", "PCR", "GDHDetail", "PCRDetail"}},
        {TabOP, "Faeces", {"Cryptosporidium", "GiardiaLambila", "OP0", "OP1", "OP2"}},
        {TabFaeces, "FaecesWorksheet", {}},
        {TabHPylori, "Faeces", {"HPylori"}},
        {TabBloodCulture, "BloodCultureResults", {}},
        {TabIdentification, "UrineIdent", {}},
        {TabCS, "Isolates", {}},
    };
    return s;
}

// Loads the sample as the screen does and returns how many parts hold data: 1 for the
// demographics, 1 for the site, and 1 for each shown section that has something. A sample with
// both records, a urine result and a culture gives 4. The site decides which sections are asked at
// all, so it has to be read before them.
int microProject(const MicroInput& in)
{
    using namespace qv::micro;
    int items = 0;
    const auto demographics = LoadMicroDemographics(in.stored);
    if (demographics)
        ++items;
    QString site;
    // Without a site record the name stays empty, and the tabs are then those TabsForSite gives
    // for an empty site.
    if (const auto s = LoadMicroSiteDetails(in.stored)) {
        site = s->Site;
        ++items;
    }
    qv::IsObservaOrdered(in.typed);
    const auto shown = TabsForSite(site);
    FaecalOrderTabs(in.stored);
    // The name-and-value tabs: the in-house order of a fluid, the stored tests.
    if (shown[TabFluids]) {
        LoadInHouseOrder(in.stored);
        LoadGenericResults(in.stored);
    }
    // The stored tests are loaded again for each of these tabs that is shown, on top of the load
    // for the fluids tab. A site showing all three would read them three times, where the bare
    // twin reads them once.
    for (int tab : {TabRSV, TabRedSub})
        if (shown[size_t(tab)])
            LoadGenericResults(in.stored);
    // The locks and the print-validation log of every section, each read at
    // the first section that asks.
    std::optional<QHash<int, bool>> locks;
    // The first call reads the locks of the whole sample and later calls look them up in the hash;
    // a tab that is not in it counts as unlocked. The callers below drop the answer, since it is
    // the read that matters here.
    auto lockOf = [&](int tab) {
        if (!locks)
            locks = qv::SectionLocks(in.stored);
        return locks->value(tab);
    };
    std::optional<PrintValidLogRows> log;
    // Returns a reference into `log`, so the rows are loaded once and not copied at each use.
    auto printValidLog = [&]() -> const PrintValidLogRows& {
        if (!log)
            log = LoadPrintValidLog(in.stored);
        return *log;
    };
    for (const MicroSectionRead& s : microSections()) {
        // A section the site does not show costs no read and adds nothing to the count.
        if (!shown[size_t(s.tab)])
            continue;
        bool has = false;
        if (s.tab == TabFaeces)
            has = LoadWorksheet(in.stored).has_value();
        else if (s.tab == TabIdentification)
            has = !LoadIdent(in.stored, 1, 4).isEmpty();
        else if (s.tab == TabCS) {
            // The culture tab: the isolates, then the four grids (the site's
            // panels, the "Generic" ones where it has none, with the stored
            // results, forced and secondary rows) and their pick lists.
            const auto isolates = LoadIsolates(in.stored, 1, 4);
            has = !isolates.isEmpty();
            IsCystic(in.stored);
            QMap<int, QString> groups;
            // An isolate that is not stored gives a default one with an empty group, so the map
            // has the keys 1 to 4 whatever the sample holds.
            for (int n = 1; n <= 4; ++n)
                groups.insert(n, isolates.value(n).group);
            const auto grids = LoadSensitivityGrids(in.stored, groups, site, true);
            const QStringList antibiotics = AntibioticsInListOrder();
            for (int n = 1; n <= 4; ++n)
                PickList(grids.value(n).rows, antibiotics);
            // Asked even when there are no isolates. The lookup further down, for a culture that
            // has some, then finds the locks already read.
            lockOf(s.tab);
        }
        else if (s.columns.isEmpty())
            has = qv::IsAnyRecordPresent(QLatin1String(s.table), in.stored);
        else
            has = !ReadSampleColumns(QLatin1String(s.table), in.stored, s.columns).isEmpty();
        // An empty section ends here, before its lock and its print-validation marks are looked
        // up.
        if (!has)
            continue;
        ++items;
        // The faeces worksheet and the blood cultures have no lock of their own.
        if (s.tab != TabFaeces && s.tab != TabBloodCulture)
            lockOf(s.tab);
        // A tab with a null letter has no entry to look for in the print-validation log.
        if (!microTab(s.tab).letter.isNull())
            printValidLog().marks(microTab(s.tab).letter);
    }
    qv::Observations::Load(double(in.stored), {QStringLiteral("MicroGeneral"), QStringLiteral("Demographic"),
                                               QStringLiteral("MicroCS"), QStringLiteral("MicroConsultant"),
                                               QStringLiteral("CSFFluid"), QStringLiteral("MicroCDiff")});
    // When no section above asked for the log, this call is the one that loads it, so the read
    // happens for every sample.
    printValidLog().rows();
    // The results-service state came with the demographics.
    ConsultantStatus(in.stored);
    qv::LoadSampleButtonMarks(in.stored);
    return items;
}

// The statements of the bare twin, one instance for all samples of the operation. Those with LIMIT
// 1 answer whether a section holds data; the others fetch whole rows.
struct MicroSql {
    Bare demographics{QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?")};
    Bare site{QStringLiteral("SELECT * FROM MicroSiteDetails WHERE SampleID = ?")};
    Bare setup{QStringLiteral("SELECT * FROM MicroSetup WHERE Site = ?")};
    Bare urine{QStringLiteral("SELECT * FROM Urine WHERE SampleID = ?")};
    Bare faeces{QStringLiteral("SELECT * FROM Faeces WHERE SampleID = ?")};
    Bare worksheet{QStringLiteral("SELECT * FROM FaecesWorksheet WHERE SampleID = ?")};
    Bare bottles{QStringLiteral("SELECT 1 FROM BloodCultureResults WHERE SampleID = ? LIMIT 1")};
    Bare generic{QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ?")};
    Bare ident{QStringLiteral("SELECT 1 FROM UrineIdent WHERE SampleID = ? LIMIT 1")};
    // Gives the culture section at most one row to count, however many isolates are stored. The
    // isolates themselves come from the next statement, whose result is not counted.
    Bare isolates{QStringLiteral("SELECT 1 FROM Isolates WHERE SampleID = ? LIMIT 1")};
    Bare cultureIsolates{QStringLiteral("SELECT * FROM Isolates WHERE SampleID = ? AND IsolateNumber BETWEEN 1 AND 4")};
    Bare sensitivities{QStringLiteral("SELECT * FROM Sensitivities WHERE SampleID = ?")};
    Bare antibiotics{QStringLiteral("SELECT AntibioticName FROM Antibiotics ORDER BY ListOrder")};
    Bare comments{QStringLiteral("SELECT Discipline, Comment FROM Observations WHERE SampleID = ? AND Discipline IN "
                                 "('MicroGeneral', 'Demographic', 'MicroCS', 'MicroConsultant', 'CSFFluid', 'MicroCDiff')")};
    Bare printValid{QStringLiteral("SELECT Department, Valid, Printed FROM PrintValidLog WHERE SampleID = ?")};
    Bare locks{QStringLiteral("SELECT * FROM LockStatus WHERE SampleID = ?")};
    // Four counts in one round trip. Each subselect has its own placeholder, so the sample number
    // is bound four times.
    Bare marks{QStringLiteral("SELECT (SELECT COUNT(*) FROM MicroExternalResults WHERE SampleID = ?), "
                              "(SELECT COUNT(*) FROM PhoneLog WHERE SampleID = ?), "
                              "(SELECT COUNT(*) FROM SendCopyTo WHERE SampleID = ?), "
                              "(SELECT COUNT(*) FROM PatientNotePad WHERE SampleID = ?)")};
};

// Reads the same tables as microProject with one statement each, whatever the site. The sum takes
// in the demographics, the site, urine, blood cultures, identification and isolates; the remaining
// reads are made for their cost alone.
int microBare(MicroSql& q, const MicroInput& in)
{
    int items = q.demographics.run({in.stored});
    QList<QVariant> site;
    items += q.site.run({in.stored}, &site);
    // The column is found by name because the statement selects *. An empty row or an unknown
    // column gives an invalid QVariant, hence an empty name, and the setup query still runs with
    // it.
    const QString siteName = site.value(q.site.columns().indexOf(QStringLiteral("Site"))).toString();
    q.setup.run({siteName});
    // Each section's table once, whichever tabs the site shows.
    items += q.urine.run({in.stored});
    q.faeces.run({in.stored});
    q.worksheet.run({in.stored});
    q.generic.run({in.stored});
    items += q.bottles.run({in.stored});
    items += q.ident.run({in.stored});
    items += q.isolates.run({in.stored});
    q.cultureIsolates.run({in.stored});
    q.sensitivities.run({in.stored});
    q.antibiotics.run({});
    q.comments.run({in.stored});
    q.printValid.run({in.stored});
    q.locks.run({in.stored});
    q.marks.run({in.stored, in.stored, in.stored, in.stored});
    return items;
}

// ---- Saving a culture: two isolates with their sensitivities, written as the
// culture tab stores them (in one transaction), on a sample of the year that has
// none; the rows are removed afterwards ----

struct CultureInputs {
    std::vector<qint64> samples;
    // Position of the next save. Both twins hold the same CultureInputs, so they advance one
    // counter and take turns through the samples.
    size_t next = 0;
    // At most six pairs, to match the six placeholders of CultureSql::codes.
    std::vector<std::pair<QString, QString>> antibiotics; // code, name
    // One entry for each save, so a sample used twice is listed twice. The list tells
    // cultureProject what to clear first and removeCultures what to delete at the end.
    std::vector<qint64> written;
};

CultureInputs cultureInputs(int count, quint64 seed)
{
    CultureInputs in;
    // Samples that already have isolates are kept out, because removeCultures later deletes every
    // isolate of the samples written to and would take real cultures with it.
    for (const db::Row& r : pickRows(QStringLiteral("SELECT M.SampleID FROM MicroSiteDetails M WHERE M.Site = 'Urine' "
                                                    "AND NOT EXISTS (SELECT 1 FROM Isolates I WHERE I.SampleID = M.SampleID) "
                                                    "ORDER BY M.SampleID"),
                                     count, seed))
        in.samples.push_back(r[0].toLongLong());
    // Six antibiotics of the site's list, by name as the grid shows them.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, AntibioticName FROM Antibiotics "
                                                       "WHERE Code <> '' AND AntibioticName <> '' ORDER BY Code LIMIT 6")))
        in.antibiotics.push_back({r[0].trimmed(), r[1].trimmed()});
    return in;
}

// The site of the samples the culture save writes to.
const QString CultureSite = QStringLiteral("Urine");

// Group and organism of isolates 1 and 2, found at index n - 1. Both twins take them from here, so
// they store the same cultures.
const char* const CultureOrganisms[][2] = {{"Enterobacteriaceae", "Escherichia coli"},
                                           {"Streptococci", "Enterococcus faecalis"}};

// The culture tab's save: the site's own copy of the groups' "Generic" panels
// where it has none, isolates 1 and 2 stored (3 and 4 empty), each isolate's
// sensitivities, the MRSA naming rule, in one transaction.
int cultureProject(CultureInputs& in)
{
    using namespace qv::micro;
    // Also keeps the remainder below from dividing by zero.
    if (in.samples.empty())
        return 0;
    // Goes round the list: with three samples, the saves use index 0, 1, 2 and then 0 again.
    const qint64 sample = in.samples[in.next++ % in.samples.size()];
    // A sample saved before in this run (by either twin) goes back to no
    // culture first, in the save's transaction as the bare twin clears it,
    // so that the save below finds the sample as the tab read it.
    db::Transaction tx;
    if (std::find(in.written.begin(), in.written.end(), sample) != in.written.end()) {
        db::exec(0, QStringLiteral("DELETE FROM Isolates WHERE SampleID = ?"), {sample});
        db::exec(0, QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ?"), {sample});
    }
    // Noted before the save, so that removeCultures covers the sample even if the save raises an
    // error. Deleting a sample that has no rows does no harm.
    in.written.push_back(sample);
    int rows = 0;
    CultureGrid grid;
    grid.sample = sample;
    grid.panelSite = CultureSite;
    // As the tab read the sample: no isolate and no sensitivity stored.
    grid.asRead = true;
    for (int n = 1; n <= 4; ++n) {
        // Taken before the check on n, so that the grid has isolates 3 and 4 too, left empty as
        // the tab would hand them over.
        CultureIsolate& isolate = grid.isolates[n];
        if (n > 2)
            continue;
        isolate.entry.group = QLatin1String(CultureOrganisms[n - 1][0]);
        isolate.entry.organism = QLatin1String(CultureOrganisms[n - 1][1]);
        isolate.entry.qualifier = QStringLiteral(">10^5 cfu/ml");
        // One for the isolate, and one for each sensitivity in the loop below. With six
        // antibiotics the two isolates give 2 + 2 * 6 = 14, the same as cultureBare counts.
        ++rows;
        for (const auto& [code, name] : in.antibiotics) {
            AbRow r;
            r.name = name;
            r.rsi = QStringLiteral("S");
            isolate.rows << r;
            ++rows;
        }
    }
    SaveCulture(grid, CultureValidation::Keep, qv::UserName);
    tx.commit();
    return rows;
}

// The statements of the bare save, shared by all its runs. Their placeholders are filled by
// position in cultureBare, so a change to a column list here needs the same change there.
struct CultureSql {
    Bare clearIsolates{QStringLiteral("DELETE FROM Isolates WHERE SampleID = ?")};
    Bare clearSensitivities{QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ?")};
    Bare isolate{QStringLiteral("INSERT INTO Isolates (SampleID, IsolateNumber, OrganismGroup, OrganismName, Qualifier, "
                                "UserName, Valid) VALUES (?, ?, ?, ?, ?, ?, 0)")};
    Bare sensitivity{QStringLiteral("INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, "
                                    "Organism, RSI, Report, RunDate, RunDateTime, UserName, Valid) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0)")};
    // The read that the MRSA naming rule needs, sent after the isolates are inserted so that it
    // sees the new names.
    Bare mrsa{QStringLiteral("SELECT IsolateNumber, OrganismName FROM Isolates WHERE SampleID = ?")};
    // The grid shows the antibiotics by name: their codes are read once.
    Bare codes{QStringLiteral("SELECT AntibioticName, Code FROM Antibiotics WHERE AntibioticName IN (?, ?, ?, ?, ?, ?)")};
    // Copies the "Generic" panel rows under the site's name, for the given groups the site has no
    // panel of. The site is bound twice: first as the value to insert, last in the NOT EXISTS
    // test. Once a group has been copied, the test holds it back and later runs insert nothing for
    // it; ON CONFLICT skips a row that exists already.
    Bare copyPanels{QStringLiteral("INSERT INTO ABDefinitions (AntibioticName, OrganismGroup, Site, ListOrder, PriSec, "
                                   "AutoReport, AutoReportIf, AutoPriority) SELECT g.AntibioticName, g.OrganismGroup, ?, "
                                   "g.ListOrder, g.PriSec, g.AutoReport, g.AutoReportIf, g.AutoPriority "
                                   "FROM ABDefinitions g WHERE g.Site = 'Generic' AND g.OrganismGroup IN (?, ?, ?, ?) "
                                   "AND NOT EXISTS (SELECT 1 FROM ABDefinitions d WHERE d.Site = ? "
                                   "AND d.OrganismGroup = g.OrganismGroup) ON CONFLICT DO NOTHING")};
};

// Writes the same two isolates and sensitivities as cultureProject, in one transaction and in
// statements prepared beforehand. The sample comes from the shared counter, so successive calls
// work on different samples as long as the list has more than one.
int cultureBare(CultureSql& q, CultureInputs& in)
{
    if (in.samples.empty())
        return 0;
    const qint64 sample = in.samples[in.next++ % in.samples.size()];
    in.written.push_back(sample);
    // Taken once, so that all sensitivities of a save carry the same run date and time.
    const QDateTime now = QDateTime::currentDateTime();
    const auto& organisms = CultureOrganisms;
    int rows = 0;
    BareTransaction tx;
    // The two null strings fill the places of isolates 3 and 4, which have no group.
    q.copyPanels.write({CultureSite, QLatin1String(organisms[0][0]), QLatin1String(organisms[1][0]), QString(), QString(),
                        CultureSite});
    db::Params names;
    // The statement has six placeholders, so it needs exactly six names. departmentOperations
    // gives the operation no inputs when fewer antibiotics were found.
    for (const auto& [code, name] : in.antibiotics)
        names << name;
    QHash<QString, QString> codeOf;
    q.codes.run(names, nullptr, [&](const QSqlQuery& r) { codeOf.insert(r.value(0).toString(), r.value(1).toString()); });
    // Cleared on every run, where cultureProject clears only samples it finds in `written`.
    // Without this a second round through the list would insert isolates 1 and 2 of a sample
    // again.
    q.clearIsolates.write({sample});
    q.clearSensitivities.write({sample});
    for (int i = 1; i <= 2; ++i) {
        q.isolate.write({sample, i, QLatin1String(organisms[i - 1][0]), QLatin1String(organisms[i - 1][1]),
                         QStringLiteral(">10^5 cfu/ml"), qv::UserName});
        ++rows;
        for (const auto& [code, name] : in.antibiotics) {
            // Falls back on the code read by cultureInputs when the name was not found, for
            // instance because the stored name has blanks around it that were trimmed off.
            q.sensitivity.write({sample, i, codeOf.value(name, code), name, QLatin1String(organisms[i - 1][1]),
                                 QStringLiteral("S"), now.date(), now, qv::UserName});
            ++rows;
        }
    }
    q.mrsa.run({sample});
    tx.commit();
    return rows;
}

// Deletes what the saves of both twins left, in one transaction. A sample listed more than once is
// simply deleted again, which then affects no rows.
void removeCultures(const CultureInputs& in)
{
    db::Transaction tx;
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // fixed list here, while the sample number is bound.
    for (qint64 sample : in.written)
        for (const char* table : {"Isolates", "Sensitivities", "PrintValidLog"})
            db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ?").arg(QLatin1String(table)), {sample});
    tx.commit();
}

// ---- The histology bench's work list of one run date, in the pieces view (each
// block with its pieces) and the stain view (each block's stains) ----

int benchWorkProject(const QDate& day, qv::BenchView view)
{
    int items = 0;
    // The list is made of screen rows, and not all of them count. The pieces view counts rows that
    // carry a stored sample number, the stain view counts rows whose specimen cell reads "Block
    // Number"; the rest pass uncounted.
    for (const qv::BenchRow& r : qv::BenchWorkRows(day, view))
        items += view == qv::BenchView::Pieces ? (r.stored != 0 ? 1 : 0)
                                               : (r.specimenCell == QLatin1String("Block Number") ? 1 : 0);
    return items;
}

// The run date stands in HistoSpecimen, so the block and stain statements join to it to find the
// rows of the day. A specimen without blocks or stains drops out of those joins.
struct BenchWorkSql {
    Bare specimens{QStringLiteral("SELECT SampleID, HYear, Specimen, Type, Blocks FROM HistoSpecimen "
                                  "WHERE Rundate >= ? AND Rundate < ? ORDER BY SampleID, HYear, Specimen")};
    Bare blocks{QStringLiteral("SELECT S.SampleID, S.HYear, S.Specimen, B.Block, B.Pieces, B.PiComm, B.Checked "
                               "FROM HistoSpecimen S JOIN HistoBlock B ON B.SampleID = S.SampleID AND B.HYear = S.HYear "
                               "AND B.Specimen = S.Specimen WHERE S.Rundate >= ? AND S.Rundate < ? "
                               "ORDER BY S.SampleID, S.HYear, S.Specimen, B.Block")};
    Bare stains{QStringLiteral("SELECT S.SampleID, S.HYear, S.Specimen, T.Block, T.Stain "
                               "FROM HistoSpecimen S JOIN HistoStain T ON T.SampleID = S.SampleID AND T.HYear = S.HYear "
                               "AND T.Specimen = S.Specimen WHERE S.Rundate >= ? AND S.Rundate < ? "
                               "ORDER BY S.SampleID, S.HYear, S.Specimen, T.Block, T.Grid")};
};

int benchWorkBare(BenchWorkSql& q, const QDate& day, qv::BenchView view)
{
    // Midnight of the day up to, but not including, midnight of the next. A specimen run at 23:59
    // is in the range, and one at 00:00 of the following day is not.
    const db::Params range{QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
    // A day without specimens can have no blocks or stains to join, so the second statement is
    // spared.
    if (q.specimens.run(range) == 0)
        return 0;
    return view == qv::BenchView::Pieces ? q.blocks.run(range) : q.stains.run(range);
}

// ---- The histology yearly register: the cases run in the year, newest first ----

struct RegisterSql {
    // MATERIALIZED has the database work out the year's cases first and join the results to that
    // list, instead of merging both into one plan. The inner join leaves out a case that has no
    // HistoResults row.
    Bare cases{QStringLiteral("WITH c AS MATERIALIZED (SELECT SampleID, RunDate, PatName, DoB, Chart, SampleDate "
                              "FROM Demographics WHERE COALESCE(HYear, '') <> '' AND HYear <> '' AND RunDate >= ? AND RunDate < ?) "
                              "SELECT c.SampleID, r.Hyear, c.PatName, CAST(c.DoB AS text), c.Chart, "
                              "CAST(c.SampleDate AS text) FROM c JOIN HistoResults r ON r.SampleID = c.SampleID "
                              "ORDER BY c.RunDate DESC, c.SampleID DESC")};
};

// ---- The microbiology site history: the samples of a site of the last days with
// the organisms grown ----

struct SiteHistorySql {
    // The comparison with the site is written by the dialect of connection 0, so that connection
    // is needed when this struct is made. The query gives one row for each named isolate, and its
    // order keeps the rows of a sample together, which siteHistoryBare relies on for its count.
    Bare samples{QStringLiteral("SELECT d.SampleID, d.SampleDate, m.Site, i.OrganismName FROM Demographics d "
                                "JOIN MicroSiteDetails m ON m.SampleID = d.SampleID "
                                "JOIN Isolates i ON i.SampleID = d.SampleID "
                                "WHERE d.SampleDate >= ? AND %1 "
                                "AND COALESCE(TRIM(i.OrganismName), '') <> '' "
                                "ORDER BY d.SampleDate DESC, d.SampleID DESC, i.IsolateNumber")
                     .arg(db::Cnxn(0).dialect().likeCaseBlind(QStringLiteral("m.Site")))};
};

// Counts samples, not rows, by watching the sample number change: rows for samples 7, 7 and 5 give
// 2. This works because the query returns the isolates of a sample next to each other.
int siteHistoryBare(SiteHistorySql& q, const QString& site, int days)
{
    qint64 last = -1;
    int samples = 0;
    // The period begins at midnight, `days` days before today, and has no upper end.
    q.samples.run({QDateTime(QDate::currentDate().addDays(-days), QTime(0, 0)), db::likeStarts(site)}, nullptr,
                  [&](const QSqlQuery& r) {
                      const qint64 id = r.value(0).toLongLong();
                      if (id != last)
                          ++samples;
                      last = id;
                  });
    return samples;
}

// ---- The biochemistry department totals of a month: the samples and tests of
// each clinician of the working site's hospital, and the department's totals ----

struct DepartmentTotalsSql {
    // One row for each clinician, with the tests counted by a subselect per sample. The EXISTS
    // test leaves out samples without a biochemistry result, so they do not add to TotSamples. The
    // hospital is bound twice: once to find its clinicians, once to match the hospital on the
    // demographics.
    Bare sources{QStringLiteral(
        "SELECT d.Clinician AS Src, SUM((SELECT COUNT(*) FROM BioResults r WHERE r.SampleID = d.SampleID)) AS TotTests, "
        "COUNT(*) AS TotSamples FROM Demographics d "
        "WHERE d.Clinician IN (SELECT s.Text FROM Clinicians s JOIN Lists l ON s.HospitalCode = l.Code "
        "WHERE l.ListType = 'HO' AND l.Text = ?) AND d.RunDate >= ? AND d.RunDate < ? AND d.Hospital = ? "
        "AND EXISTS (SELECT 1 FROM BioResults e WHERE e.SampleID = d.SampleID) "
        "GROUP BY d.Clinician ORDER BY MIN(d.RunDate), MIN(d.SampleID)")};
    // Goes by the run time of the results and takes no account of the hospital or the clinician,
    // so it can exceed the sum of the rows above.
    Bare totals{QStringLiteral("SELECT COUNT(DISTINCT SampleID), COUNT(*) FROM BioResults "
                               "WHERE RunTime >= ? AND RunTime < ?")};
};

// Returns the number of clinicians, to set against the number of sources the project side returns.
// The totals are read for their cost. Both statements take the month's end as exclusive.
int departmentTotalsBare(DepartmentTotalsSql& q, const QString& hospital, const qv::statistics::Period& month)
{
    const int sources = q.sources.run({hospital, month.start(), month.end(), hospital});
    q.totals.run({month.start(), month.end()});
    return sources;
}

} // namespace

// Builds the operations one block at a time. The inputs are read from the database here, before
// anything is run, so it must be open and filled. The lambdas hold inputs and statements through
// shared pointers, which keeps them alive after this function returns and shared between copies of
// an Operation. Different offsets on the seed give the blocks independent choices.
std::vector<Operation> departmentOperations(int count, quint64 seed)
{
    std::vector<Operation> ops;
    {
        auto cases = std::make_shared<std::vector<CaseInput>>();
        for (const db::Row& r : pickRows(QStringLiteral("SELECT SampleID, Hyear FROM HistoResults ORDER BY SampleID"), count,
                                         seed)) {
            CaseInput c;
            c.stored = r[0].toLongLong();
            c.year = r[1].trimmed();
            cases->push_back(c);
        }
        auto sql = std::make_shared<HistoSql>();
        Operation op;
        op.name = QStringLiteral("Histology: load a case");
        op.inputs = int(cases->size());
        // The index is not checked, so i has to stay below `inputs`.
        op.project = [cases](int i) { return histoProject((*cases)[size_t(i)]); };
        op.bare = [cases, sql](int i) { return histoBare(*sql, (*cases)[size_t(i)]); };
        op.target = {20, 50, 1.5};
        ops.push_back(op);
    }
    {
        auto days = std::make_shared<std::vector<QDate>>();
        // One date for each specimen picked, not for each distinct date: a busy day is likelier to
        // be chosen and can come up more than once.
        for (const db::Row& r : pickRows(QStringLiteral("SELECT Rundate FROM HistoSpecimen WHERE Rundate IS NOT NULL "
                                                        "ORDER BY SampleID, HYear, Specimen"),
                                         count, seed + 3))
            days->push_back(r[0].toDate());
        auto sql = std::make_shared<BenchWorkSql>();
        // Both views use the same dates and the same statements, so their figures can be compared
        // with each other.
        for (qv::BenchView view : {qv::BenchView::Pieces, qv::BenchView::Stain}) {
            Operation op;
            op.name = view == qv::BenchView::Pieces ? QStringLiteral("Histology: bench work list, pieces")
                                                    : QStringLiteral("Histology: bench work list, stains");
            op.inputs = int(days->size());
            op.project = [days, view](int i) { return benchWorkProject((*days)[size_t(i)], view); };
            op.bare = [days, sql, view](int i) { return benchWorkBare(*sql, (*days)[size_t(i)], view); };
            op.target = {100, 0, 1.5};
            op.note = QStringLiteral("every specimen of one run date with its blocks, or with its blocks' stains");
            ops.push_back(op);
        }
    }
    {
        // Fixed when the list is built, so both twins ask for the same year even if the run passes
        // midnight on New Year's Eve.
        const int year = QDate::currentDate().year();
        auto sql = std::make_shared<RegisterSql>();
        Operation op;
        op.name = QStringLiteral("Histology: yearly register");
        op.inputs = 1;
        op.project = [year](int) { return int(qv::YearlyCases(qv::CaseDept::Histology, QString::number(year)).size()); };
        op.bare = [year, sql](int) {
            // From 1 January up to, but not including, 1 January of the next year, so the last day
            // counts to its end.
            return sql->cases.run({QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
        };
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("the histology cases run this year, newest first");
        ops.push_back(op);
    }
    {
        const QStringList hospitals = qv::statistics::Hospitals();
        // With no hospitals the name is empty; the operation is still listed, and both sides are
        // asked for that empty name.
        const QString hospital = hospitals.isEmpty() ? QString() : hospitals.first();
        const qv::statistics::Period month = qv::statistics::PresetPeriod(2, QDate::currentDate());
        auto sql = std::make_shared<DepartmentTotalsSql>();
        Operation op;
        op.name = QStringLiteral("Statistics: biochemistry department totals of a month");
        op.inputs = 1;
        op.project = [hospital, month](int) {
            return int(qv::statistics::CountDepartmentTotals(QStringLiteral("Bio"),
                                                             qv::statistics::SourceKind::Clinicians, hospital, month)
                           .sources.size());
        };
        op.bare = [hospital, month, sql](int) { return departmentTotalsBare(*sql, hospital, month); };
        op.target = {1000, 0, 1.5};
        op.note = QStringLiteral("last full month, clinicians of the working site's hospital, and the department's totals");
        ops.push_back(op);
    }
    {
        const qv::statistics::Period month = qv::statistics::PresetPeriod(2, QDate::currentDate());
        auto codes = std::make_shared<Bare>(QStringLiteral(
            "SELECT Code, COUNT(*) FROM BioResults WHERE RunTime >= ? AND RunTime < ? GROUP BY Code"));
        // Made for its `totals` statement; the statement for the clinicians is not run in this
        // operation.
        auto totals = std::make_shared<DepartmentTotalsSql>();
        Operation op;
        op.name = QStringLiteral("Statistics: biochemistry total tests of a month");
        op.inputs = 1;
        op.project = [month](int) {
            return int(qv::statistics::CountTestTotals(qv::statistics::TestTotalsDept::Bio, month).rows.size());
        };
        // Returns the number of distinct codes, which answers to the number of rows on the project
        // side.
        op.bare = [month, codes, totals](int) {
            const int n = codes->run({month.start(), month.end()});
            totals->totals.run({month.start(), month.end()});
            return n;
        };
        // The screen also names each listed test through its definition, which the bare reads leave out.
        op.target = {1000, 0, 0};
        op.note = QStringLiteral("last full month, every analyser: the tests per code, the samples and the tests");
        ops.push_back(op);
    }
    {
        auto sql = std::make_shared<SiteHistorySql>();
        const QString site = QStringLiteral("Urine");
        // Being constexpr, it can be used in the lambdas below without being captured.
        constexpr int days = 90;
        Operation op;
        op.name = QStringLiteral("Microbiology: site history");
        op.inputs = 1;
        op.project = [site](int) { return int(qv::history::MicroSiteHistory(site, days, QDate::currentDate()).size()); };
        op.bare = [site, sql](int) { return siteHistoryBare(*sql, site, days); };
        op.target = {100, 0, 1.5};
        op.note = QStringLiteral("the urines of the last 90 days that grew something, with their organisms");
        ops.push_back(op);
    }
    {
        auto samples = std::make_shared<std::vector<MicroInput>>();
        const qint64 offset = qint64(qv::MICROOFFSET());
        for (const db::Row& r : pickRows(QStringLiteral("SELECT SampleID FROM MicroSiteDetails ORDER BY SampleID"), count,
                                         seed + 1)) {
            const qint64 stored = r[0].toLongLong();
            // The typed number is the stored one less the offset: with an offset of 1000, stored
            // 1042 becomes "42". microProject needs both forms.
            samples->push_back({stored, QString::number(stored - offset)});
        }
        auto sql = std::make_shared<MicroSql>();
        Operation op;
        op.name = QStringLiteral("Microbiology: load a sample");
        op.inputs = int(samples->size());
        op.project = [samples](int i) { return microProject((*samples)[size_t(i)]); };
        op.bare = [samples, sql](int i) { return microBare(*sql, (*samples)[size_t(i)]); };
        op.target = {20, 50, 1.5};
        op.note = QStringLiteral("demographics, site, every section the site shows, comments and the buttons' marks");
        ops.push_back(op);
    }
    {
        // Shared by the project, bare and finish functions, so that the counter and the list of
        // written samples cover the saves of both twins.
        auto data = std::make_shared<CultureInputs>(cultureInputs(count, seed + 2));
        auto sql = std::make_shared<CultureSql>();
        Operation op;
        op.name = QStringLiteral("Microbiology: save a culture of 2 isolates");
        // One input is enough, because each save takes its sample from the shared counter and
        // ignores the index. It is 0 when there is no sample to write to, or when five or fewer
        // antibiotics would leave placeholders of the codes statement unfilled.
        op.inputs = data->samples.empty() || data->antibiotics.size() < 6 ? 0 : 1;
        op.project = [data](int) { return cultureProject(*data); };
        op.bare = [data, sql](int) { return cultureBare(*sql, *data); };
        // Has to come after the last save of either twin: samples written later would keep their
        // test cultures.
        op.finish = [data] { removeCultures(*data); };
        op.target = {50, 0, 1.5};
        op.note = QStringLiteral("the culture tab's save of two isolates with six sensitivities each, in one transaction; "
                                 "removed afterwards");
        ops.push_back(op);
    }
    return ops;
}

} // namespace bench
