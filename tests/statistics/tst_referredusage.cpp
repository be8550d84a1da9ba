// Referred tests per source and analyte, and the biochemistry workload per
// category of requester and per GP: the counts and the rows their screens show.
#include "StatisticsFixture.h"
#include "frame/core/basOptions.h"
#include "statistics/BiochemistryUsage.h"
#include "statistics/ExternalStatistics.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;
using namespace statisticstest;

namespace referredusagetest {

// The sent date defaults to SQL null, so tests that count by the sample's run date can leave it
// out. Only the request counts, which go by the date sent, pass one. The sample itself has to be
// added separately with the same number.
void referred(qint64 id, const QString& analyte, const QVariant& sent = db::nullDateTime())
{
    db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (?, ?, ?)", {id, analyte, sent});
}

// Gives an analyte a definition. A referred test whose analyte has none is still counted in the
// request lists, but under an empty name.
void definition(const QString& analyte)
{
    db::exec(0, "INSERT INTO ExternalDefinitions (AnalyteName) VALUES (?)", {analyte});
}

// A biochemistry sample with `tests` results.
void bioSample(qint64 id, const QDateTime& run, const QString& clinician, const QString& ward, const QString& gp,
               int tests)
{
    sample({id, run, clinician, ward, gp});
    // The codes run T0, T1, T2 and so on, so each result is a different test of the sample. With 0
    // tests only the sample is added, which is how the tests make a sample that the biochemistry
    // counts must pass over.
    for (int i = 0; i < tests; ++i)
        result("BioResults", id, QStringLiteral("T%1").arg(i), run);
}

// Both days belong to the period in full: the tests below expect a sample run on 31 March at 15:00
// to count and one run at midnight on 1 April to be left out.
const Period March{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Turns each row into one text so that a whole grid can be compared at once. Empty cells stay
// visible between the bars: a blank row of four cells reads "|||".
QStringList joined(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out.append(r.join(QLatin1Char('|')));
    return out;
}

} // namespace referredusagetest

namespace rut = referredusagetest;


// Qt calls init before each test function and again before each data row, so the tests can reuse
// sample numbers such as 1 and none may rely on rows another one added.
class TestReferredUsage : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void noSampleInThePeriodLeavesBothGridsEmpty()
    {
        // The sample has a referred test and its source is asked for by name, so only its run
        // date, one day before the period, can keep the grids empty. Not even a Total row is
        // expected.
        sample({1, at(2026, 2, 28), "Dr Who"});
        rut::referred(1, "B12");
        QVERIFY(ExternalBySourceRows(CountExternalBySource(SourceKind::Clinicians, rut::March, {"Dr Who"}, {})).isEmpty());
        QVERIFY(ExternalByAnalyteRows(CountExternalByAnalyte(rut::March, {})).isEmpty());
    }

    void sourcesOfThePeriodOnceEachWhateverTheirCase()
    {
        sample({1, at(2026, 3, 2), "Dr Who"});
        // Differs from sample 1 in letter case and by a trailing blank, and runs in the afternoon
        // of the last day. It must be found and then merge with Dr Who.
        sample({2, at(2026, 3, 31, 15), "DR WHO "});
        sample({3, at(2026, 3, 3), "Dr Adams"});
        sample({4, at(2026, 3, 4), ""});
        // Midnight on 1 April is the first moment outside the period, so Dr Later must not appear.
        sample({5, at(2026, 4, 1, 0), "Dr Later"});
        const QStringList sources = ExternalSources(SourceKind::Clinicians, rut::March);
        QCOMPARE(sources.size(), 3);
        QCOMPARE(sources.first(), QString()); // the empty source first, once
        QCOMPARE(sources[1], QStringLiteral("Dr Adams"));
        // Either spelling may be the one kept, hence the upper-casing. That does not remove a
        // trailing blank, so the comparison also shows that the name comes back trimmed.
        QCOMPARE(sources[2].toUpper(), QStringLiteral("DR WHO"));
    }

    void sourcesWithReferredTestsAndTheirRatio()
    {
        sample({1, at(2026, 3, 2), "Dr Who"});
        rut::referred(1, "B12");
        rut::referred(1, "Folate");
        sample({2, at(2026, 3, 3), "Dr Who"});
        rut::referred(2, "B12");
        sample({3, at(2026, 3, 4), "Dr No"}); // listed, but without rut::referred tests: no row
        sample({4, at(2026, 3, 5), "Dr Adams"});
        rut::referred(4, "Vit D");
        // The counting takes its sources from this list, as the screen's flow does: first the
        // names found in the period, then the counts for them. Dr No is on the list and still gets
        // no row.
        const QStringList list = ExternalSources(SourceKind::Clinicians, rut::March);
        const ExternalBySource c = CountExternalBySource(SourceKind::Clinicians, rut::March, list, {});
        // The cells are source, samples, tests and tests per sample. Dr Who has 3 tests on 2
        // samples, 1.50. The total is 4 tests on 3 samples, 1.33, so Dr No's sample without
        // referred tests is not in the 3.
        QCOMPARE(rut::joined(ExternalBySourceRows(c)),
                 (QStringList{"Dr Adams|1|1|1.00", "Dr Who|2|3|1.50", "|||", "Total|3|4|1.33"}));
    }

    void nothingReferredLeavesTheTotalAlone()
    {
        sample({1, at(2026, 3, 2), "Dr Who"});
        // Here the period does hold a sample, so the blank row and the Total row appear, with
        // empty cells in place of zeros. With no sample in the period there would be no rows at
        // all.
        const ExternalBySource c = CountExternalBySource(SourceKind::Clinicians, rut::March, {"Dr Who"}, {});
        QCOMPARE(rut::joined(ExternalBySourceRows(c)), (QStringList{"|||", "Total|||"}));
    }

    // The samples counted are those run in the period, not those numbered
    // between its first and last sample.
    void onlyTheSamplesRunInThePeriodCount()
    {
        sample({10, at(2026, 3, 1), "Dr Who"});
        rut::referred(10, "B12");
        sample({11, at(2026, 1, 5), "Dr Who"}); // numbered inside, run before
        rut::referred(11, "B12");
        sample({12, at(2026, 3, 31, 23), "Dr Who"});
        rut::referred(12, "B12");
        // Samples 10 and 12 are the first and last of the period and 11 lies between them by
        // number only. Selecting by a range of numbers would give 3 samples and 3 tests where 2
        // and 2 are expected.
        const ExternalBySource c = CountExternalBySource(SourceKind::Clinicians, rut::March, {"Dr Who"}, {});
        QCOMPARE(rut::joined(ExternalBySourceRows(c)).first(), QStringLiteral("Dr Who|2|2|1.00"));
        QCOMPARE(rut::joined(ExternalByAnalyteRows(CountExternalByAnalyte(rut::March, {}))), (QStringList{"B12|2", "Total|2"}));
    }

    void theSitesLowestNumberLeavesOutTheSamplesBelowIt()
    {
        // Without the option saved there is no limit at all, which is different from a limit of 0.
        QVERIFY(!ExternalMinSampleID());
        qv::SaveOptionSetting(QStringLiteral("EXTSTATSMINSAMPLEID"), QStringLiteral("800000"));
        // The fallback of -1 makes a missing setting fail the comparison, where reading an empty
        // optional directly would be undefined.
        QCOMPARE(ExternalMinSampleID().value_or(-1), qint64(800000));
        // This number equals the limit and the next sample is one above it. Only 800001 is counted
        // below, so the limit itself is left out too.
        sample({800000, at(2026, 3, 2), "Dr Who"});
        rut::referred(800000, "B12");
        sample({800001, at(2026, 3, 2), "Dr Who"});
        rut::referred(800001, "B12");
        const ExternalBySource c =
            CountExternalBySource(SourceKind::Clinicians, rut::March, {"Dr Who"}, ExternalMinSampleID());
        QCOMPARE(rut::joined(ExternalBySourceRows(c)).first(), QStringLiteral("Dr Who|1|1|1.00"));
        QCOMPARE(rut::joined(ExternalByAnalyteRows(CountExternalByAnalyte(rut::March, ExternalMinSampleID()))),
                 (QStringList{"B12|1", "Total|1"}));
        // No sample above it: as if the period were empty.
        QVERIFY(ExternalByAnalyteRows(CountExternalByAnalyte(rut::March, 900000)).isEmpty());
    }

    // Names that differ only in case stay separate analytes here, whereas the list of sources
    // merges them. The blank analyte gets no row but is counted: 1 + 1 + 2 named tests and 1
    // unnamed give the Total of 5.
    void analytesCountedExactlyAndTheUnnamedInTheTotalOnly()
    {
        sample({1, at(2026, 3, 2), "Dr Who"});
        rut::referred(1, "B12");
        rut::referred(1, " ");
        sample({2, at(2026, 3, 3), "Dr No"});
        rut::referred(2, "b12");
        rut::referred(2, "Folate");
        // A sample without a clinician still counts, because this grid does not look at the
        // source. It supplies the second Folate.
        sample({3, at(2026, 3, 4), {}});
        rut::referred(3, "Folate");
        QCOMPARE(rut::joined(ExternalByAnalyteRows(CountExternalByAnalyte(rut::March, {}))),
                 (QStringList{"B12|1", "b12|1", "Folate|2", "Total|5"}));
    }

    // The date a test was sent decides whether it counts, not the run date of its sample. Sample 4
    // ran on 3 March, but its test was sent at midnight on 1 April and appears nowhere.
    void requestsPerSourceAndTestOverWholeDays()
    {
        rut::definition("B12");
        rut::definition("Folate");
        sample({1, at(2026, 3, 2), "Dr Who", "GP"});
        rut::referred(1, "B12", at(2026, 3, 31, 15)); // on the To day after midnight
        rut::referred(1, "Folate", at(2026, 3, 2));
        sample({2, at(2026, 3, 3), "Dr Adams", "Ward 3"});
        rut::referred(2, "B12", at(2026, 3, 3));
        rut::referred(2, "Mystery", at(2026, 3, 3)); // no rut::definition
        sample({3, at(2026, 3, 3), "", "Ward 3"});
        rut::referred(3, "B12", at(2026, 3, 3)); // no clinician: no row
        sample({4, at(2026, 3, 3), "Dr Adams", "Ward 3"});
        rut::referred(4, "B12", at(2026, 4, 1, 0)); // sent after the period
        // Mystery has no definition, so it shows as Dr Adams with an empty test name and a count
        // of 1.
        QCOMPARE(rut::joined(CountExternalRequests(SourceKind::Clinicians, rut::March)),
                 (QStringList{"Dr Adams||1", "Dr Adams|B12|1", "Dr Who|B12|1", "Dr Who|Folate|1"}));
        // The B12 of sample 3 has no clinician and is missing here as well: the 2 are those of Dr
        // Who and Dr Adams.
        QCOMPARE(rut::joined(CountExternalRequestTotals(SourceKind::Clinicians, rut::March)),
                 (QStringList{"|1", "B12|2", "Folate|1"}));
        // A ward named GP is listed per source but left out of the totals.
        QCOMPARE(rut::joined(CountExternalRequests(SourceKind::Wards, rut::March)),
                 (QStringList{"GP|B12|1", "GP|Folate|1", "Ward 3||1", "Ward 3|B12|2"}));
        // Without the ward GP, B12 falls from 3 to the 2 of Ward 3, and Folate, asked for only by
        // GP, loses its row.
        QCOMPARE(rut::joined(CountExternalRequestTotals(SourceKind::Wards, rut::March)), (QStringList{"|1", "B12|2"}));
    }

    // The kind is held as a number and cast to SourceKind in the test: 0 is clinicians, 1 wards
    // and 2 GPs. The title's second line depends on the totals flag, while the caption depends on
    // the kind alone.
    void exportTitlesAndCaptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("caption");
        QTest::newRow("requests from clinicians") << 0 << false << "List of Requests from Clinicians"
                                                  << "Total from all Clinicians";
        QTest::newRow("totals from wards") << 1 << true << "Total Requests from all Wards"
                                           << "Total from all Wards";
        QTest::newRow("GPs written GP's in the title") << 2 << false << "List of Requests from GP's"
                                                       << "Total from all GPs";
    }
    void exportTitlesAndCaptions()
    {
        QFETCH(int, kind);
        QFETCH(bool, totals);
        QFETCH(QString, second);
        QFETCH(QString, caption);
        // Each line ends with a carriage return, so splitting three lines gives a fourth, empty
        // part.
        const QStringList lines = ExternalExportTitle(SourceKind(kind), totals, rut::March).split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 4); // three lines, each ended
        QCOMPARE(lines[0], QStringLiteral("External Statistics"));
        QCOMPARE(lines[1], second);
        // Only the words around the two dates are checked, so the test does not depend on how the
        // dates are written.
        QVERIFY(lines[2].startsWith(QStringLiteral("Between ")));
        QVERIFY(lines[2].contains(QStringLiteral(" and ")));
        QCOMPARE(ExternalTotalsCaption(SourceKind(kind)), caption);
    }

    // ---- biochemistry usage

    void categoryOfARequester_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("category");
        QTest::newRow("ward GP is the GPs'") << "GP" << "G.P.";
        QTest::newRow("ward gp in other letters") << " gp " << "G.P.";
        QTest::newRow("a ward holding OPD is out patients") << "Medical OPD" << "Out Patients";
        QTest::newRow("a ward with GP in its name is not the GPs'") << "GP Unit" << "Misc.";
        QTest::newRow("any other ward is miscellaneous") << "Ward 3" << "Misc.";
        QTest::newRow("no ward is miscellaneous") << "" << "Misc.";
    }
    void categoryOfARequester()
    {
        QFETCH(QString, ward);
        QFETCH(QString, category);
        // The clinician is the same in every data row, so the category can only follow from the
        // ward. GP must be the whole ward name, in any case and with blanks around it, while OPD
        // may stand anywhere in the name.
        QCOMPARE(UsageCategoryCaption(UsageCategoryRow(QStringLiteral("Dr Who"), ward)), category);
    }

    void usageCountsSamplesAndTheirResults()
    {
        rut::bioSample(1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green", 3);
        rut::bioSample(2, at(2026, 3, 31, 23), "Dr Who", "Ward 3", {}, 1);
        rut::bioSample(3, at(2026, 2, 3), "Dr Who", "Ward 3", {}, 1); // before the period
        rut::bioSample(4, at(2026, 3, 4), "Dr No", "Ward 3", {}, 0);  // no biochemistry result
        rut::bioSample(5, at(2026, 3, 5), "Dr No", "Medical OPD", {}, 2);
        rut::bioSample(6, at(2026, 3, 6), "Dr No", "ward 3 ", {}, 2);
        Counterbs counts;
        // A leftover record that must be gone after counting. Together with the second pass of the
        // loop it shows that CountBiochemistryUsage starts afresh: if it added to what was there,
        // the second pass would find 8 samples where 4 are expected.
        counts.Add(QStringLiteral("Old"), QStringLiteral("Record"), QStringLiteral("S"));
        for (int twice = 0; twice < 2; ++twice) {
            CountBiochemistryUsage({QDate(2026, 2, 10), QDate(2026, 3, 31)}, counts);
            const UsageAnalysis a = AnalyseUsage(counts);
            // Samples 1, 2, 5 and 6 count. Their results are 3 + 1 + 2 + 2 = 8, which makes 2.00
            // tests per sample.
            QCOMPARE(a.samples, 4);
            QCOMPARE(a.tests, 8);
            QCOMPARE(a.testsPerSample, QStringLiteral("2.00"));
            QCOMPARE(a.rows.size(), UsageCategoryCount);
            // One of 4 samples is 25 percent, 3 of 8 tests are 37.5 percent, and 3 tests on 1
            // sample give 3.00.
            QCOMPARE(a.rows[3].join(QLatin1Char('|')), QStringLiteral("1|25||3|37.5||3.00")); // G.P.
            QCOMPARE(a.rows[6].join(QLatin1Char('|')), QStringLiteral("1|25||2|25||2.00"));   // Out Patients
            QCOMPARE(a.rows[9].join(QLatin1Char('|')), QStringLiteral("2|50||3|37.5||1.50")); // Misc.
            // A category without samples keeps its counts and its ratio empty but shows shares of
            // 0, because there is a total to take a share of. Compare
            // noSampleLeavesTheSharesEmpty.
            QCOMPARE(a.rows[0].join(QLatin1Char('|')), QStringLiteral("|0|||0||"));               // Medical
        }
    }

    void sharesAreRoundedPlainNumbers()
    {
        Counterbs counts;
        // The last argument is an amount, so one call stands for several samples (S) or tests (T).
        // That sets the totals directly, 4 samples and 3 tests, without any database rows.
        counts.Add({}, QStringLiteral("GP"), QStringLiteral("S"), 2);
        counts.Add({}, QStringLiteral("Ward"), QStringLiteral("S"), 2);
        counts.Add({}, QStringLiteral("GP"), QStringLiteral("T"), 1);
        counts.Add({}, QStringLiteral("OPD"), QStringLiteral("T"), 2);
        const UsageAnalysis a = AnalyseUsage(counts);
        QCOMPARE(a.rows[3][1], QStringLiteral("50")); // 2 of 4 samples
        QCOMPARE(a.rows[3][4], QStringLiteral("33.3")); // 1 of 3 tests
        QCOMPARE(a.rows[6][4], QStringLiteral("66.7"));
    }

    // With totals of 0 there is nothing to divide by, so every cell is empty text, including the
    // shares that show 0 when other categories have samples.
    void noSampleLeavesTheSharesEmpty()
    {
        Counterbs counts;
        CountBiochemistryUsage(rut::March, counts);
        const UsageAnalysis a = AnalyseUsage(counts);
        QCOMPARE(a.samples, 0);
        QCOMPARE(a.tests, 0);
        QCOMPARE(a.testsPerSample, QString());
        for (const QStringList& r : a.rows)
            QCOMPARE(r.join(QString()), QString());
    }

    // The last two arguments of GPWorkloadRows are the laboratory's tests and samples. For Dr
    // Brown, 4 of the GPs' 8 tests are 50.0%, 1 of their 3 samples is 33.3%, 4 of the laboratory's
    // 10 tests are 40.0% and 1 of its 4 samples is 25.0%.
    void gpWorkloadWithItsShares()
    {
        rut::bioSample(1, at(2026, 3, 2), "Dr Who", "GP", "Dr Green", 3);
        rut::bioSample(2, at(2026, 3, 3), "Dr Who", "GP", "Dr Green", 1);
        rut::bioSample(3, at(2026, 3, 4), "Dr Who", "GP", "Dr Brown", 4);
        rut::bioSample(4, at(2026, 3, 5), "Dr Who", "GP", "Dr Grey", 0); // no biochemistry: no row
        rut::bioSample(5, at(2026, 3, 5), "Dr Who", "Ward", "", 2);       // no GP: in no row
        const QList<GPWorkload> gps = CountGPWorkload(rut::March);
        QCOMPARE(gps.size(), 2);
        QCOMPARE(rut::joined(GPWorkloadRows(gps, 10, 4)),
                 (QStringList{"Dr Brown|4|1|4.0|50.0%|33.3%|40.0%|25.0%",
                              "Dr Green|4|2|2.0|50.0%|66.7%|40.0%|50.0%",
                              "Totals|8|3|2.7|100.0%|100.0%|80.0%|75.0%"}));
        // Without the laboratory's figures its shares stay empty.
        QCOMPARE(GPWorkloadRows(gps, 0, 0).last().join(QLatin1Char('|')),
                 QStringLiteral("Totals|8|3|2.7|100.0%|100.0%||"));
        // Without any GP there is no Totals row either, even when the laboratory's figures are
        // given.
        QVERIFY(GPWorkloadRows({}, 10, 4).isEmpty());
    }
};

QV_TEST(TestReferredUsage)
#include "tst_referredusage.moc"
