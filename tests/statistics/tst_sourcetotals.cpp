// The workload counts per requesting source: department totals, haematology
// totals and coagulation source totals, and the rows their screens show.
#include "StatisticsFixture.h"
#include "db/Catalogue.h"
#include "frame/core/Globals.h"
#include "statistics/SourceTotals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;
using namespace statisticstest;

namespace {

// The WBC is a variant because three cases matter: a value, an empty text and SQL null. Only a
// value counts as an FBC. The ESR is a number whose default of 0 stands for not requested.
void haem(qint64 id, const QDateTime& run, const QVariant& wbc, int esr = 0, const QVariant& retp = db::nullText())
{
    db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, WBC, cESR, RetP) VALUES (?, ?, ?, ?, ?, ?)",
             {id, run, run, wbc, esr, retp});
}

// The code doubles as the test's name. Calling this twice for one code gives the test two age
// bands, which means two definition rows for a single test.
void coagDefinition(const QString& code, int fromDays, int toDays)
{
    db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, AgeFromDays, AgeToDays) VALUES (?, ?, ?, ?)",
             {code, code, fromDays, toDays});
}

} // namespace

// All tests work on the hospitals and sources that init lays out. The site is Pellbrook, with two
// clinicians and its GPs, while Ashdown supplies a source that must stay out of Pellbrook's rows.
class TestSourceTotals : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The site is deliberately the second hospital in list order. If it still comes first in
        // Hospitals(), that is because it is the site.
        qv::HospName[0] = QStringLiteral("Pellbrook");
        hospital("1", QStringLiteral("Ashdown"), 1);
        hospital("2", QStringLiteral("Pellbrook"), 2);
        source("Clinicians", "DW", QStringLiteral("Dr Who"), "2");
        source("Clinicians", "DN", QStringLiteral("Dr No"), "2");
        source("Clinicians", "DX", QStringLiteral("Dr Ash"), "1");
        // The trailing blank makes this a second spelling of the GP added last. The three are also
        // added out of list order, so that neither the order nor the merging can come about by
        // chance.
        source("GPs", "G2", QStringLiteral("Dr Green "), "2", 2);
        source("GPs", "G1", QStringLiteral("Dr Brown"), "2", 1);
        source("GPs", "G3", QStringLiteral("Dr Green"), "2", 3);
    }

    void hospitalsStartWithTheSite()
    {
        QCOMPARE(Hospitals(), (QStringList{"Pellbrook", "Ashdown"}));
        // Clinicians come sorted by name, although Dr Who was added first. Dr Ash belongs to
        // Ashdown and is not listed.
        QCOMPARE(SourceNames(SourceKind::Clinicians, QStringLiteral("Pellbrook")), (QStringList{"Dr No", "Dr Who"}));
        // GPs in list order, each trimmed text once.
        QCOMPARE(SourceNamesInListOrder(SourceKind::GPs, QStringLiteral("Pellbrook")),
                 (QStringList{"Dr Brown", "Dr Green"}));
    }

    // Six results count over a period that starts in one month and ends in the next. Dr Who has
    // samples in both months and must still end up as a single row.
    void departmentTotalsAddASourcesMonths()
    {
        sample({1, at(2026, 1, 20), "Dr Who"});
        result("BioResults", 1, "NA", at(2026, 1, 20));
        result("BioResults", 1, "K", at(2026, 1, 20));
        sample({2, at(2026, 2, 3), "Dr Who"});
        result("BioResults", 2, "NA", at(2026, 2, 3));
        sample({3, at(2026, 2, 4), "Dr No"});
        result("BioResults", 3, "NA", at(2026, 2, 4));
        // Another hospital's sample and a source not on the list: in the total only.
        sample({4, at(2026, 2, 5), "Dr Ash", {}, {}, QStringLiteral("Ashdown")});
        result("BioResults", 4, "NA", at(2026, 2, 5));
        sample({5, at(2026, 2, 5), "Dr Stranger"});
        result("BioResults", 5, "NA", at(2026, 2, 5));
        // Another department's result is not counted.
        result("EndResults", 1, "TSH", at(2026, 1, 20));

        QList<int> steps;
        const DepartmentTotals t = CountDepartmentTotals(
            QStringLiteral("Bio"), SourceKind::Clinicians, QStringLiteral("Pellbrook"),
            {QDate(2026, 1, 15), QDate(2026, 2, 28)}, [&](int v, int max) { steps << v * 100 / max; });
        // The callback gets the step reached and the number of steps. Steps 1, 2 and 3 of 3 give
        // 33, 66 and 100 in whole-number division.
        QCOMPARE(steps, (QList<int>{33, 66, 100}));
        QCOMPARE(t.sources.size(), 2);
        QCOMPARE(t.sources[0].source, QStringLiteral("Dr Who"));
        QCOMPARE(t.sources[0].samples, 2);
        QCOMPARE(t.sources[0].tests, 3);
        // Dr Who's 2 samples and Dr No's 1, plus those of Dr Ash and Dr Stranger, who have no row
        // of their own.
        QCOMPARE(t.deptSamples, 5);
        QCOMPARE(t.deptTests, 6);
        const QList<QStringList> rows = DepartmentTotalsRows(t);
        // The constant is one larger than the number of closing rows returned here: two sources
        // and four closing rows make six.
        QCOMPARE(rows.size(), t.sources.size() + DepartmentTotalsClosingRows - 1);
        // 2 of 5 samples are 40.00 percent, 3 of 6 tests are 50.00 percent, and 3 tests on 2
        // samples give 1.50.
        QCOMPARE(rows[0], (QStringList{"Dr Who", "2", "40.00", "3", "50.00", "1.50"}));
        QCOMPARE(rows[1], (QStringList{"Dr No", "1", "20.00", "1", "16.67", "1.00"}));
        // Sub Total covers only the sources listed above it, 3 of 5 samples and 4 of 6 tests. The
        // Total row takes in the whole department and leaves its share cells empty.
        QCOMPARE(rows[3], (QStringList{"Sub Total", "3", "60.00", "4", "66.67", "1.33"}));
        QCOMPARE(rows[5], (QStringList{"Total", "5", "", "6", "", "1.20"}));
    }

    // One source is one row, however each month's samples write its name.
    void aSourceWrittenDifferentlyInTwoMonthsIsOneRow()
    {
        sample({1, at(2026, 1, 20), "Dr Who"});
        result("BioResults", 1, "NA", at(2026, 1, 20));
        sample({2, at(2026, 2, 3), "DR WHO"});
        result("BioResults", 2, "NA", at(2026, 2, 3));
        result("BioResults", 2, "K", at(2026, 2, 3));
        const DepartmentTotals t = CountDepartmentTotals(QStringLiteral("Bio"), SourceKind::Clinicians,
                                                         QStringLiteral("Pellbrook"), {QDate(2026, 1, 1), QDate(2026, 2, 28)});
        QCOMPARE(t.sources.size(), 1);
        // The row keeps the January spelling, and February's sample and two tests are added to it.
        QCOMPARE(t.sources[0].source, QStringLiteral("Dr Who"));
        QCOMPARE(t.sources[0].samples, 2);
        QCOMPARE(t.sources[0].tests, 3);
    }

    void departmentTotalsOfAnEmptyPeriod()
    {
        const DepartmentTotals t = CountDepartmentTotals(QStringLiteral("Imm"), SourceKind::Clinicians,
                                                         QStringLiteral("Pellbrook"), {QDate(2026, 1, 1), QDate(2026, 1, 31)});
        const QList<QStringList> rows = DepartmentTotalsRows(t);
        QCOMPARE(rows.size(), 4);
        // Nothing counted shows as empty cells, not as zeros, and no share or ratio is worked out
        // from a total of 0.
        QCOMPARE(rows[1].join('|'), QStringLiteral("Sub Total|||||"));
        QCOMPARE(rows[3].join('|'), QStringLiteral("Total|||||"));
        // A text that is not simply a department word must raise an exception, not return totals.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 CountDepartmentTotals(QStringLiteral("Haem; DROP"), SourceKind::Clinicians,
                                                       QStringLiteral("Pellbrook"), {QDate(2026, 1, 1), QDate(2026, 1, 2)}));
    }

    void haematologyRequestTotals()
    {
        // Taken before counting and compared again at the end, so a work table left behind by the
        // count would be noticed.
        const QStringList tablesBefore = db::tableNames(qvtest::conn());
        haem(1, at(2026, 3, 1), QStringLiteral("6.1"), 1, QStringLiteral("1.2"));
        haem(2, at(2026, 3, 2), QStringLiteral(""), 1);
        haem(3, at(2026, 3, 2), db::nullText());
        haem(4, at(2026, 3, 10, 14), QStringLiteral("5.0")); // on the To day, in the afternoon
        haem(5, at(2026, 3, 11, 0), QStringLiteral("5.0"));  // the day after
        sample({1, at(2026, 3, 1), "Dr Who"});
        sample({2, at(2026, 3, 2), "Dr Who", {}, {}, QStringLiteral("Ashdown")});
        sample({4, at(2026, 3, 10), "Dr No"});
        const HaemTotals t =
            CountHaemTotals(SourceKind::Clinicians, QStringLiteral("Pellbrook"), {QDate(2026, 3, 1), QDate(2026, 3, 10)});
        // Samples 1 and 4 have a WBC. Sample 2 has an empty text, sample 3 a null, and sample 5
        // ran at midnight after the period.
        QCOMPARE(t.requests.fbc, 2);
        QCOMPARE(t.requests.esr, 2); // both hospitals
        QCOMPARE(t.requests.retics, 1);
        QCOMPARE(t.total, 2);
        // Samples 1 and 4 belong to Pellbrook. Sample 2 is Ashdown's, which is why Dr Who has 1 in
        // the rows although two samples carry the name.
        QCOMPARE(t.hospitalSamples, 2);
        QCOMPARE(HaemTotalsRows(t),
                 (QList<QStringList>{{"Dr Who", "1"}, {"Dr No", "1"}, {"Total", "2"}}));
        QCOMPARE(db::tableNames(qvtest::conn()), tablesBefore);
    }

    // Samples are counted per source, and a source's tests only when they ran at the same time as
    // their sample. Unlike in the department totals, names that differ in case stay separate rows.
    void coagulationSourceTotals()
    {
        coagDefinition("PT", 0, 365);
        // PT now has two definition rows, but each PT result must still count once. Counting per
        // definition row would give Dr Who 5 tests where 3 are expected.
        coagDefinition("PT", 366, 43000); // a second age band of the same test
        coagDefinition("APTT", 0, 43000);
        // Dr Who: three tests over two samples; Dr No: one test over two.
        sample({1, at(2026, 4, 1), "Dr Who"});
        result("CoagResults", 1, "PT", at(2026, 4, 1));
        result("CoagResults", 1, "APTT", at(2026, 4, 1));
        sample({2, at(2026, 4, 30, 14), "Dr Who"}); // run at 14:00 on the To day
        result("CoagResults", 2, "PT", at(2026, 4, 30, 14));
        result("CoagResults", 2, "XX", at(2026, 4, 30, 14)); // no definition
        sample({3, at(2026, 4, 2), "Dr No"});
        result("CoagResults", 3, "PT", at(2026, 4, 2));
        sample({4, at(2026, 4, 2), "Dr No"});
        result("CoagResults", 4, "PT", at(2026, 4, 3)); // run at another time than the sample
        sample({5, at(2026, 4, 2), ""});                // no clinician: in the totals only
        result("CoagResults", 5, "APTT", at(2026, 4, 2));
        sample({6, at(2026, 4, 3), "dr who"});
        result("CoagResults", 6, "PT", at(2026, 4, 3));

        const CoagSourceTotals t = CountCoagSourceTotals(SourceKind::Clinicians, {QDate(2026, 4, 1), QDate(2026, 4, 30)});
        // Dr No has 1 test on 2 samples, shown as .50 without a leading zero. Total Samples adds
        // the one without a clinician, 5 + 1 = 6. Total Tests is 7: the 5 above, that sample's
        // APTT, and the PT of sample 4, which counts here though not for Dr No. XX has no
        // definition and is counted nowhere.
        QCOMPARE(CoagSourceTotalsRows(t),
                 (QList<QStringList>{{"Dr Who", "2", "3", "1.50"},
                                     {"Dr No", "2", "1", ".50"},
                                     {"dr who", "1", "1", "1.00"},
                                     {"", "", "", ""},
                                     {"Total above", "5", "5", "1.00"},
                                     {"", "", "", ""},
                                     {"Total Samples", "6", "", ""},
                                     {"Total Tests", "", "7", ""}}));
    }

    void coagulationWithoutSamplesOrSources()
    {
        const Period april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
        // Without any sample in the period there are no rows at all, not even the closing ones.
        QVERIFY(CoagSourceTotalsRows(CountCoagSourceTotals(SourceKind::Wards, april)).isEmpty());
        coagDefinition("PT", 0, 43000);
        sample({1, at(2026, 4, 1), "Dr Who"});
        result("CoagResults", 1, "PT", at(2026, 4, 1));
        const QList<QStringList> rows = CoagSourceTotalsRows(CountCoagSourceTotals(SourceKind::Wards, april));
        // The sample has a clinician but no ward, so counting by ward finds no source and only the
        // closing rows remain. The constant is again one larger than their number.
        QCOMPARE(rows.size(), CoagSourceTotalsClosingRows - 1);
        QCOMPARE(rows[1].join('|'), QStringLiteral("Total above|||"));
        // The sample still counts in the overall total, while Total above has no sources to add up
        // and stays empty.
        QCOMPARE(rows[3].join('|'), QStringLiteral("Total Samples|1||"));
    }
};

QV_TEST(TestSourceTotals)
#include "tst_sourcetotals.moc"
