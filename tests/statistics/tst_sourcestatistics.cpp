// The statistics by source and the turnaround statistics: what each counts,
// how sources merge and tests get their columns, and the rules of the
// turnaround list.
#include "StatisticsFixture.h"
#include "db/Catalogue.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "statistics/SourceStatistics.h"
#include "statistics/TurnaroundStatistics.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;
using namespace statisticstest;

namespace tst_sourcestatistics {

// The tests fill this by position, so the order of the fields matters: a field added before the
// hospital would shift the values in the existing calls. The defaults describe a sample that
// bioRequest finds if its run date fits.
struct Registered {
    qint64 id;
    QDateTime runDate;
    QString gp{};
    QString hospital = QStringLiteral("Pellbrook General");
    // 1 marks a routine sample and 0 one taken out of hours. The haematology test depends on this
    // default, since it asks for routine samples only.
    QVariant rooh = 1;
    QString clinician{};
    QString ward{};
};

void registered(const Registered& s)
{
    db::exec(0,
             "INSERT INTO Demographics (SampleID, RunDate, GP, Clinician, Ward, Hospital, RooH) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {s.id, s.runDate, s.gp, s.clinician, s.ward, s.hospital, s.rooh});
}

// The one name serves as both short and long name. The statistics by source show the short name in
// their headings, while the turnaround tests look tests up by the long one, so these rows turn up
// in both.
void bioDefinition(const QString& code, const QString& shortName, int priority, int inUse = 1)
{
    db::exec(0,
             "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, PrintPriority, InUse) VALUES (?, ?, ?, ?, ?)",
             {code, shortName, shortName, priority, inUse});
}

// A request that matches the default hospital of Registered and groups by GP. Each test then
// changes only the field it is about, so a difference in the counts can be put down to that field.
SuperStatsRequest bioRequest(const QDate& from, const QDate& to)
{
    SuperStatsRequest r;
    r.hospital = QStringLiteral("Pellbrook General");
    r.deptWord = QStringLiteral("Bio");
    r.group = SuperGroup::Gp;
    r.period = {from, to};
    return r;
}

// The grid row whose first cell is the text; -1 when none is.
int rowOf(const QList<QStringList>& grid, const QString& first)
{
    // value(0) gives empty text for a row without cells, where indexing would fail. The comparison
    // is exact, so the name has to be given in the spelling the grid shows.
    for (int r = 0; r < grid.size(); ++r)
        if (grid[r].value(0) == first)
            return int(r);
    return -1;
}

// A sample registered for the turnaround list.
struct Tat {
    qint64 id;
    QDateTime registered;
    QDateTime received;
    QString gp{};
};

// The time received is stored as the run date as well, while the registration time goes into its
// own column. The tests set the two apart to show which of them a rule goes by.
void tatSample(const Tat& s)
{
    db::exec(0,
             "INSERT INTO Demographics (SampleID, DateTimeDemographics, RecDate, RunDate, GP, Sex) "
             "VALUES (?, ?, ?, ?, ?, 'F')",
             {s.id, s.registered, s.received, s.received, s.gp});
}

// The run moment goes into both the date and the time column. For the turnaround list it is the
// end of the interval that is measured.
void bioResult(qint64 id, const QString& code, const QString& result, const QDateTime& run)
{
    db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, RunDate, RunTime) VALUES (?, ?, ?, ?, ?)",
             {id, code, result, run, run});
}

// The 30 seconds are there on purpose: no moment falls on a full minute, so the tests also cover
// how seconds are treated.
QDateTime atMinute(int d, int h, int m)
{
    return QDateTime(QDate(2026, 5, d), QTime(h, m, 30));
}

} // namespace tst_sourcestatistics

namespace sst = tst_sourcestatistics;

// Two groups of tests share this class and its init: the counts by source first, then the
// turnaround list. Each adds its own samples, and some add further test definitions next to the
// three that init provides.
class TestSourceStatistics : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // MICROOFFSET is a variable of the program, not a row in the database, and the
        // microbiology test changes it. It is therefore reset before every test.
        qv::MICROOFFSET.reset();
        // Sodium is added first but has the later print priority, so a grid showing Potassium
        // first proves the print order. OLD is not in use and must not get a column.
        sst::bioDefinition("NA", "Sodium", 2);
        sst::bioDefinition("K", "Potassium", 1);
        sst::bioDefinition("OLD", "Retired", 3, 0);
    }

    // Five samples over three months feed one grid. It shows which spellings count as the same GP,
    // which spelling is displayed, and that rows stand in the order in which the sources were
    // first met.
    void sourcesMergeByCaseAndBlanksAndKeepTheirFirstSpelling()
    {
        sst::registered({1, at(2026, 1, 10), QStringLiteral("Dr Who")});
        sst::bioResult(1, "NA", "140", at(2026, 1, 10));
        sst::registered({2, at(2026, 2, 10), QStringLiteral("DR WHO ")});
        sst::bioResult(2, "NA", "141", at(2026, 2, 10));
        sst::bioResult(2, "K", "4.1", at(2026, 2, 10));
        sst::registered({3, at(2026, 3, 10), QStringLiteral("Dr Ash")});
        sst::bioResult(3, "K", "4.0", at(2026, 3, 10));
        sst::registered({4, at(2026, 1, 12), QString()});
        sst::bioResult(4, "K", "3.9", at(2026, 1, 12));
        // In the same month as the first spelling, under a later number.
        db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, GP, Hospital, RooH) VALUES (5, ?, ' dr who', ?, 1)",
                 {at(2026, 1, 3), QStringLiteral("Pellbrook General")});
        // This sample ran a week before sample 1, yet the grid shows the name as sample 1 wrote
        // it. Within a month the lower sample number decides the spelling, not the earlier run
        // date.
        sst::bioResult(5, "K", "4.4", at(2026, 1, 3));

        const SuperStats s = CountSuperStats(sst::bioRequest(QDate(2026, 1, 1), QDate(2026, 3, 31)));
        const QList<QStringList> grid = SuperStatsGrid(s);
        // In use tests in print order, shown by their short names, then the totals.
        QCOMPARE(grid[0], (QStringList{"Gp Name", "Potassium", "Sodium", "Totals"}));
        // The sample without a GP is counted here. This row comes directly under the heading,
        // ahead of the named sources.
        QCOMPARE(grid[1], (QStringList{"Not Assigned", "1", "", "1"}));
        // Dr Ash was first met in March: below January's Dr Who, not sorted in.
        QCOMPARE(grid[2], (QStringList{"Dr Who", "2", "2", "4"}));
        // Dr Who's Potassium comes from samples 2 and 5 and the Sodium from samples 1 and 2, which
        // makes 4 in all. Dr Ash has only the Potassium of sample 3.
        QCOMPARE(grid[3], (QStringList{"Dr Ash", "1", "", "1"}));
        QCOMPARE(grid[4], (QStringList{"", "", "", ""}));
        // Potassium adds up to 1 + 2 + 1 = 4 and Sodium to 2, so the last cell is 6 both across
        // the row and down the column.
        QCOMPARE(grid[5], (QStringList{"TOTAL", "4", "2", "6"}));
    }

    void notAssignedIsPresentWithNothingCounted()
    {
        const QList<QStringList> grid = SuperStatsGrid(CountSuperStats(sst::bioRequest(QDate(2026, 1, 1), QDate(2026, 1, 31))));
        // The four rows are the heading, Not Assigned, a blank row and TOTAL. Test cells without a
        // count are empty in a source's row but 0 in the TOTAL row.
        QCOMPARE(grid.size(), 4);
        QCOMPARE(grid[1], (QStringList{"Not Assigned", "", "", "0"}));
        QCOMPARE(grid[3], (QStringList{"TOTAL", "0", "0", "0"}));
    }

    // The first column names the one field of the request that the test changes. An empty
    // expectation means that Dr Who has no row at all, not that the row shows 0.
    void countsKeepToTheRequest_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected"); // Dr Who's total
        QTest::newRow("hospital by its full text") << "" << "2";
        QTest::newRow("another hospital counts nothing") << "hospital" << "";
        QTest::newRow("routine leaves out of hours") << "routine" << "1";
        QTest::newRow("out of hours leaves routine") << "ooh" << "1";
        QTest::newRow("a chosen GP") << "gp" << "2";
        QTest::newRow("another GP counts nothing") << "othergp" << "";
        QTest::newRow("a GP with a quote is a value, not SQL") << "quote" << "";
        QTest::newRow("From after To counts nothing") << "reversed" << "";
    }
    void countsKeepToTheRequest()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        // One routine sample and one out of hours, each with one result: 2 without a restriction
        // on the time, and 1 under either restriction.
        sst::registered({1, at(2026, 4, 3), QStringLiteral("Dr Who"), QStringLiteral("Pellbrook General"), 1});
        sst::bioResult(1, "NA", "140", at(2026, 4, 3));
        sst::registered({2, at(2026, 4, 4), QStringLiteral("Dr Who"), QStringLiteral("Pellbrook General"), 0});
        sst::bioResult(2, "NA", "140", at(2026, 4, 4));
        SuperStatsRequest r = sst::bioRequest(QDate(2026, 4, 1), QDate(2026, 4, 30));
        if (change == "hospital")
            r.hospital = QStringLiteral("Ashdown");
        else if (change == "routine")
            r.when = WhenRun::Routine;
        else if (change == "ooh")
            r.when = WhenRun::OutOfHours;
        else if (change == "gp")
            r.gp = QStringLiteral("dr who");
        else if (change == "othergp")
            r.gp = QStringLiteral("Dr No");
        else if (change == "quote")
            r.gp = QStringLiteral("x' OR '1'='1");
        else if (change == "reversed")
            r.period = {QDate(2026, 4, 30), QDate(2026, 4, 1)};
        const QList<QStringList> grid = SuperStatsGrid(CountSuperStats(r));
        const int row = sst::rowOf(grid, QStringLiteral("Dr Who"));
        // Turns a missing row into empty text, so that absence can be compared like any other
        // result. It also keeps -1 from being used as an index.
        QCOMPARE(row < 0 ? QString() : grid[row].last(), expected);
    }

    // Haematology keeps its tests as columns of one result row, so the grid has a fixed set of
    // eight headings, unlike the other departments, whose headings depend on definitions or
    // results.
    void haematologyCountsEightColumnsWithoutAWorkTable()
    {
        sst::registered({1, at(2026, 5, 2), QStringLiteral("Dr Who")});
        // The Asot value is a single blank. It must count as no result, although the column is not
        // null.
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, ESR, tASOt) VALUES (1, ?, ?, '6.1', '12', ' ')",
                 {at(2026, 5, 2), at(2026, 5, 2)});
        sst::registered({2, at(2026, 5, 3), QStringLiteral("Dr Who")});
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, Malaria) VALUES (2, ?, ?, '5.0', 'Neg')",
                 {at(2026, 5, 3), at(2026, 5, 3)});
        SuperStatsRequest r = sst::bioRequest(QDate(2026, 5, 1), QDate(2026, 5, 31));
        r.deptWord = QStringLiteral("Haem");
        r.when = WhenRun::Routine;
        const QList<QStringList> grid = SuperStatsGrid(CountSuperStats(r));
        QCOMPARE(grid[0], (QStringList{"Gp Name", "FBC", "Retics", "Esr", "RF", "Malaria", "Monospot/IM", "Sickledex",
                                       "Asot", "Totals"}));
        // Haematology rows carry 0 where nothing was asked for; a blank is no value.
        QCOMPARE(grid[2], (QStringList{"Dr Who", "2", "0", "1", "0", "1", "0", "0", "0", "4"}));
        // The count must not leave a table of this name behind in the database.
        QVERIFY(!db::tableExists(db::Cnxn(0), QStringLiteral("CustomTable")));
    }

    void coagulationColumnsAreTheTestsWithResults()
    {
        // All three tests are defined and in use, but only PT ends up with a column. APTT has no
        // result at all.
        for (const char* code : {"PT", "APTT", "FIB"})
            db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, InUse) VALUES (?, ?, 1)",
                     {QString::fromLatin1(code), QStringLiteral("%1 time").arg(QLatin1String(code))});
        sst::registered({1, at(2026, 6, 2), QStringLiteral("Dr Who")});
        result("CoagResults", 1, "PT", at(2026, 6, 2));
        // FIB's only result is of a sample without a GP.
        sst::registered({2, at(2026, 6, 2), QString()});
        result("CoagResults", 2, "FIB", at(2026, 6, 2));
        SuperStatsRequest r = sst::bioRequest(QDate(2026, 6, 1), QDate(2026, 6, 30));
        r.deptWord = QStringLiteral("Coag");
        const QList<QStringList> grid = SuperStatsGrid(CountSuperStats(r));
        // The heading shows the test's name, not its code, which is why the definitions give the
        // two different texts.
        QCOMPARE(grid[0], (QStringList{"Gp Name", "PT time", "Totals"}));
        QCOMPARE(grid[sst::rowOf(grid, "Dr Who")], (QStringList{"Dr Who", "1", "1"}));
    }

    void microbiologyCountsSitesAboveTheOffset()
    {
        // Microbiology samples are told apart by their number. With an offset of 1000, sample 1001
        // belongs to microbiology, while sample 5 is passed over although it has a site too.
        qv::MICROOFFSET.setAll(1000);
        for (const char* site : {"Urine", "Faeces"})
            db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('SI', ?, ?)",
                     {QString::fromLatin1(site).left(2), QString::fromLatin1(site)});
        sst::registered({1001, at(2026, 7, 2), QStringLiteral("Dr Who")});
        // The leading blank is deliberate: the site must still be matched to Urine in the list.
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (1001, ' Urine')");
        sst::registered({5, at(2026, 7, 2), QStringLiteral("Dr Who")});
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (5, 'Urine')");
        SuperStatsRequest r = sst::bioRequest(QDate(2026, 7, 1), QDate(2026, 7, 31));
        r.deptWord = QStringLiteral("Micro");
        const QList<QStringList> grid = SuperStatsGrid(CountSuperStats(r));
        // Reset before the comparisons, because a failing QCOMPARE leaves the function at once and
        // would skip a reset placed after them.
        qv::MICROOFFSET.reset();
        // The columns come from the list of sites, so Faeces has one without any sample.
        // Coagulation differs in leaving such tests out.
        QCOMPARE(grid[0], (QStringList{"Gp Name", "Faeces", "Urine", "Totals"}));
        QCOMPARE(grid[sst::rowOf(grid, "Dr Who")], (QStringList{"Dr Who", "", "1", "1"}));
    }

    void hospitalsKeepTheirTextBehindAShortCaption()
    {
        hospital("1", QStringLiteral("ST. ELSEWHERE REGIONAL TEACHING HOSPITAL"));
        hospital("2", QStringLiteral("Ashdown"));
        // A name made only of blanks must not be offered, which leaves two hospitals of the three.
        hospital("3", QStringLiteral("  "));
        const QList<SuperStatsHospital> h = SuperStatsHospitals();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].text, QStringLiteral("Ashdown"));
        QCOMPARE(h[1].text, QStringLiteral("ST. ELSEWHERE REGIONAL TEACHING HOSPITAL"));
        // The caption is cut to 25 characters from a name of 40. The request compares the hospital
        // by its full text, so the uncut name has to be kept beside it.
        QCOMPARE(h[1].caption.size(), 25);
        QCOMPARE(GetSCode(QStringLiteral("NA"), QStringLiteral("Bio")), QStringLiteral("Sodium"));
        // A code that is not in use gives empty text, even though its definition exists.
        QCOMPARE(GetSCode(QStringLiteral("OLD"), QStringLiteral("Bio")), QString());
    }

    // ---- turnaround

    void aliasesOfTestNames_data()
    {
        // An alias drops every sign and is upper-cased, so Na+ and NA both become NA. On a clash
        // the fallback keeps the letter case of the name but still drops the signs before adding
        // 1, so Na- becomes Na1.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("aliases");
        QTest::newRow("only digits and letters, upper-cased") << QStringList{"Free T4 (pmol/L)"} << QStringList{"FREET4PMOLL"};
        QTest::newRow("a clash gets the name as written and 1") << QStringList{"Na+", "NA"} << QStringList{"NA", "NA1"};
        QTest::newRow("a third clash is not looked for again") << QStringList{"Na+", "Na", "Na-"}
                                                             << QStringList{"NA", "Na1", "Na1"};
    }
    void aliasesOfTestNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, aliases);
        QStringList got;
        // Each call is given the aliases handed out so far, so the result depends on the order of
        // the names: the first keeps the plain alias and later ones get the 1.
        for (const QString& n : names)
            got.append(TatAlias(n, got));
        QCOMPARE(got, aliases);
    }

    void testsWithoutACodeInUseGetNoColumn()
    {
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, LongName, InUse) VALUES ('NA', 'Na+', 1), ('NA2', 'NA', 1), "
                    "('VD', '25OH Vitamin D', 1), ('X', 'Withdrawn', 0)");
        // Withdrawn is not in use and is skipped without leaving a gap, so the entries after it
        // move up and NA is at index 1. The others keep the order asked for.
        const QList<TatTest> t = CreateTestArray(0, {"Na+", "Withdrawn", "NA", "25OH Vitamin D"});
        QCOMPARE(t.size(), 3);
        QCOMPARE(t[0].code, QStringLiteral("NA"));
        QCOMPARE(t[1].code, QStringLiteral("NA2"));
        QCOMPARE(t[1].alias, QStringLiteral("NA1"));
        QCOMPARE(t[2].alias, QStringLiteral("25OHVITAMIND"));
        // The list is sorted and includes the two tests in use from init. Withdrawn and Retired
        // are both missing.
        QCOMPARE(TatTestNames(0), (QStringList{"25OH Vitamin D", "NA", "Na+", "Potassium", "Sodium"}));
    }

    // For haematology a test's code has to be a column of HaemResults. A code that is none, such
    // as the one given to Drop, gets no place in the list.
    void haematologyCodesMustNameAColumn()
    {
        db::exec(0, "INSERT INTO HaemTestDefinitions (AnalyteName, Code, InUse) VALUES ('RDW', 'RDW', 1), "
                    "('Haemoglobin', 'Hgb', 1), ('Drop', 'WBC; DROP TABLE x', 1)");
        const QList<TatTest> t = CreateTestArray(3, {"RDW", "Drop", "Haemoglobin"});
        QCOMPARE(t.size(), 2);
        // The definition says RDW but the column is called RDWCV, so the code is translated on the
        // way.
        QCOMPARE(t[0].code, QStringLiteral("RDWCV"));
        QCOMPARE(t[1].code, QStringLiteral("Hgb"));
        sst::tatSample({7, sst::atMinute(1, 9, 0), sst::atMinute(1, 9, 0)});
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDateTime, RDWCV, Hgb) VALUES (7, ?, '13.1', '')",
                 {sst::atMinute(1, 9, 45)});
        const TatList l = ReadTurnaround(3, t, {}, {QDate(2026, 5, 1), QDate(2026, 5, 1)}, 1);
        QCOMPARE(l.rows.size(), 1);
        // One value is enough for the sample to be listed. The empty Hgb keeps its place, so the
        // results stay aligned with the tests asked for.
        QCOMPARE(l.rows[0].results, (QStringList{"13.1", ""}));
        QCOMPARE(l.rows[0].tat, std::optional<qint64>(45));
    }

    void turnaroundList_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("resultMinute"); // minutes after 09:00 on the day received
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("over");
        // Together with the next row this fixes the limit to the minute: exactly 60 minutes still
        // keeps to one hour, and 61 does not.
        QTest::newRow("60 minutes is within one hour") << "140" << 60 << true << false;
        QTest::newRow("61 minutes is over one hour") << "140" << 61 << true << true;
        QTest::newRow("a result that is no number is not listed") << "haemolysed" << 10 << false << false;
    }
    void turnaroundList()
    {
        QFETCH(QString, result);
        QFETCH(int, resultMinute);
        QFETCH(bool, listed);
        QFETCH(bool, over);
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, LongName, InUse) VALUES ('NA', 'Sodium', 1)");
        const QList<TatTest> t = CreateTestArray(0, {"Sodium"});
        // Seconds are not counted: 09:00:30 to 10:00:30 is 60 minutes on the clock.
        sst::tatSample({1, sst::atMinute(2, 8, 0), sst::atMinute(2, 9, 0)});
        sst::bioResult(1, "NA", result, sst::atMinute(2, 9, 0).addSecs(resultMinute * 60));
        // The limit comes as text, and a leading zero is accepted: "01" is one hour.
        const TatList l = ReadTurnaround(0, t, {}, {QDate(2026, 5, 2), QDate(2026, 5, 2)}, qv::statistics::TatLimitHours("01"));
        QCOMPARE(l.rows.size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(l.rows[0].tat, std::optional<qint64>(resultMinute));
            QCOMPARE(l.rows[0].over, over);
            // The list also counts its rows over the limit, besides the mark on each row.
            QCOMPARE(l.over, over ? 1 : 0);
        }
    }

    void turnaroundPeriodAndFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::newRow("the registration time decides the period, newest first") << "" << QList<qint64>{3, 1};
        QTest::newRow("a ticked GP with an empty combo keeps samples with a GP") << "any" << QList<qint64>{3};
        QTest::newRow("a chosen GP") << "Dr Who" << QList<qint64>{3};
        QTest::newRow("a GP with a quote is a value") << "x' OR ''='" << QList<qint64>{};
    }
    void turnaroundPeriodAndFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, listed);
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, LongName, InUse) VALUES ('NA', 'Sodium', 1)");
        const QList<TatTest> t = CreateTestArray(0, {"Sodium"});
        // Registered on the day asked for but received and run six days later, and it is still
        // listed. It has no GP, so only the unfiltered case expects it.
        sst::tatSample({1, sst::atMinute(3, 8, 0), sst::atMinute(9, 9, 0)});
        // Run on the day asked for, but registered the day before.
        sst::tatSample({2, sst::atMinute(2, 23, 0), sst::atMinute(3, 9, 0), QStringLiteral("Dr Who")});
        // The last minute of the day, with 30 seconds on top, still belongs to the period.
        sst::tatSample({3, sst::atMinute(3, 23, 59), sst::atMinute(3, 23, 59), QStringLiteral("Dr Who")});
        for (qint64 id : {1, 2, 3})
            sst::bioResult(id, "NA", "140", sst::atMinute(9, 10, 0));
        TatFilter f;
        // The filter has three states: no value means that GPs are not looked at, an empty text
        // asks for samples with some GP, and any other text asks for that GP.
        if (filter == "any")
            f.gp = QString();
        else if (!filter.isEmpty())
            f.gp = filter;
        const TatList l = ReadTurnaround(0, t, f, {QDate(2026, 5, 3), QDate(2026, 5, 3)}, 1);
        QList<qint64> got;
        for (const TatRow& r : l.rows)
            got.append(r.sampleId);
        // Compares the order as well. Sample 3 was registered at 23:59 and sample 1 at 8:00, so
        // the later one comes first.
        QCOMPARE(got, listed);
    }

    void limitMustBeAWholeNumber()
    {
        QCOMPARE(TatLimitHours(QStringLiteral("72")), 72);
        // A fraction is refused with an error, not rounded to 1 or 2 hours.
        QVERIFY_THROWS_EXCEPTION(qv::Error, TatLimitHours(QStringLiteral("1.5")));
    }
};

QV_TEST(TestSourceStatistics)
#include "tst_sourcestatistics.moc"
