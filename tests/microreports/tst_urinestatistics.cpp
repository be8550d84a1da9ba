// The microbiology bench's counts for a period: urine work per requester,
// the faeces totals, the fluid statistics, and the list of waiting faeces and
// urine requests.
#include "MicroReportFixture.h"
#include "db/StatementCount.h"
#include "db/TextAsTyped.h"
#include "microreports/MicroStatistics.h"
#include <QTest>

using namespace microreporttest;

namespace {

namespace tst_urinestatistics {

// Both days belong to the period. The helper on() builds days of the same month, so on(1) to on(7)
// lie inside it and on(8) or on(9) lie after it.
const QDate From(2026, 3, 1);
const QDate To(2026, 3, 7);

// A microbiology sample of a site run at a time, sent by a clinician, ward and GP.
void run(int typed, const QString& site, const QDateTime& when, const QString& clinician = QStringLiteral("Dr Byrne"),
         const QString& ward = QStringLiteral("Ward 1"), const QString& gp = QStringLiteral("Dr Nolan"))
{
    // The helpers below key their rows by stored(typed) as well, so the demographics, site and
    // result rows of one typed number belong to the same sample.
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, RunDate, Clinician, Ward, GP) VALUES (?, ?, ?, ?, ?, ?)",
             {stored(typed), QStringLiteral("Mary Walsh"), when, clinician, ward, gp});
    if (!site.isEmpty())
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, ?)", {stored(typed), site});
}

// Nine in the morning is well inside a day. A test gives the hour only where it matters: on(7, 14)
// is the afternoon of the To day, which a comparison with the bare date To, meaning its midnight,
// would lose.
QDateTime on(int day, int hour = 9, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
}

// The sensitivity has a RunDate of its own, apart from that of the sample, so a test can put the
// sample inside the period and its sensitivity outside.
void sensitivity(int typed, int isolate, const QString& antibiotic, const QDateTime& when)
{
    db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RunDate) VALUES (?, ?, ?, ?)",
             {stored(typed), isolate, antibiotic, when});
}

// The insert gives no date, so whether an isolate falls in a period depends on its sample. Several
// isolates may be added to one sample by changing the number.
void isolate(int typed, int number)
{
    db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, ?, 'E. coli')",
             {stored(typed), number});
}

// Only the columns in the values are named in the insert; the others keep the table's default. The
// caller's list is copied first, because SampleID has to be added to it.
void faeces(int typed, const db::Values& values)
{
    db::Values v = values;
    v.prepend({QStringLiteral("SampleID"), stored(typed)});
    db::insert(db::Cnxn(0), QStringLiteral("Faeces"), v);
}

// The pointer leads into the caller's list, so that list must outlive it and stay unchanged; do
// not pass a temporary. The comparison is case-sensitive, and an unknown source gives null, which
// the caller has to check before reading counts.
const qv::UrineStatsRow* rowOf(const QList<qv::UrineStatsRow>& rows, const QString& source)
{
    for (const qv::UrineStatsRow& r : rows)
        if (r.source == source)
            return &r;
    return nullptr;
}

} // namespace tst_urinestatistics

} // namespace


// Qt Test finds the tests through the private slots, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending.
class TestUrineStatistics : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row. The tests
    // rely on this, since they use the same low sample numbers over and over.
    void init() { reset(); }

    // ---- urine statistics ----

    void urineSamplesCountTheWholeToDay_data()
    {
        using namespace tst_urinestatistics;
        // The column names and types must agree with the QFETCH lines of the test, which look them
        // up by name at run time.
        QTest::addColumn<QDateTime>("runAt");
        QTest::addColumn<bool>("counted");
        QTest::newRow("first second of the From day") << QDateTime(From, QTime(0, 0)) << true;
        QTest::newRow("last second of the To day") << QDateTime(To, QTime(23, 59, 59)) << true;
        // A period that ended at 23:59 without seconds would pass the other rows but lose this
        // one.
        QTest::newRow("half a minute before midnight on the To day") << QDateTime(To, QTime(23, 59, 30)) << true;
        // The upper bound is the next midnight, itself left out: 7 March 23:59:59 counts and 8
        // March 00:00:00 does not.
        QTest::newRow("the midnight after the To day") << QDateTime(To.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("the evening before the From day") << QDateTime(From.addDays(-1), QTime(23, 59, 59)) << false;
    }
    void urineSamplesCountTheWholeToDay()
    {
        using namespace tst_urinestatistics;
        QFETCH(QDateTime, runAt);
        QFETCH(bool, counted);
        tst_urinestatistics::run(1, QStringLiteral("Urine"), runAt);
        // A second sample of another site at the same moment shows that the site is checked.
        // Without that check the count inside the period would be 2, not 1.
        tst_urinestatistics::run(2, QStringLiteral("Faeces"), runAt);
        QCOMPARE(qv::CountUrineSamples(From, To), counted ? 1 : 0);
    }

    // Dr Byrne has samples 1, 2 and 3: one with sensitivities, two with a pregnancy result and one
    // with a RedSub result, hence 1, 2 and 1 below. Dr Kelly's samples 4, 5 and 6 each miss a
    // count for a different reason.
    void urineStatisticsCountEachSourcesWork()
    {
        using namespace tst_urinestatistics;
        run(1, QStringLiteral("Urine"), on(2), QStringLiteral("Dr Byrne"));
        sensitivity(1, 1, QStringLiteral("AMP"), on(3));
        sensitivity(1, 2, QStringLiteral("GEN"), on(3)); // two sensitivities, one culture
        run(2, QStringLiteral("Urine"), on(2), QStringLiteral("Dr Byrne"));
        db::exec(0, "INSERT INTO Urine (SampleID, Pregnancy) VALUES (?, 'Negative')", {stored(2)});
        generic(2, QStringLiteral("RedSub"), QStringLiteral("Negative"));
        run(3, QStringLiteral("Urine"), on(4), QStringLiteral("dr byrne")); // the same clinician, cased otherwise
        db::exec(0, "INSERT INTO Urine (SampleID, Pregnancy) VALUES (?, 'Positive')", {stored(3)});
        run(4, QStringLiteral("Urine"), on(4), QStringLiteral("Dr Kelly"));
        db::exec(0, "INSERT INTO Urine (SampleID, Pregnancy) VALUES (?, '')", {stored(4)}); // no pregnancy test
        run(5, QStringLiteral("Wound"), on(4), QStringLiteral("Dr Kelly"));
        sensitivity(5, 1, QStringLiteral("AMP"), on(4)); // not a urine
        run(6, QStringLiteral("Urine"), on(4), QStringLiteral("Dr Kelly"));
        sensitivity(6, 1, QStringLiteral("AMP"), on(9)); // tested after the period
        // With no clinician this sample gets no row in the statistics, yet it still counts as a
        // urine sample in the total at the end.
        run(7, QStringLiteral("Urine"), on(5), QString());

        const QList<qv::UrineStatsRow> rows = qv::CountUrineStats(qv::UrineStatsSource::Clinicians, From, To);
        // The two spellings of Byrne share one row, and Dr Kelly has a row although all three
        // counts are zero. Dropping such rows is left to RemoveBlankRows.
        QCOMPARE(rows.size(), 2);
        const qv::UrineStatsRow* byrne = rowOf(rows, QStringLiteral("Dr Byrne"));
        // Either spelling may name the merged row, so both are accepted. The lookup is repeated
        // because rowOf() itself distinguishes case.
        QVERIFY(byrne || rowOf(rows, QStringLiteral("dr byrne")));
        if (!byrne)
            byrne = rowOf(rows, QStringLiteral("dr byrne"));
        QCOMPARE(byrne->cultures, 1);
        QCOMPARE(byrne->pregnancy, 2);
        QCOMPARE(byrne->redSub, 1);
        const qv::UrineStatsRow* kelly = rowOf(rows, QStringLiteral("Dr Kelly"));
        QVERIFY(kelly);
        // Sample 6 was run inside the period but its sensitivity is dated the 9th, so the date of
        // the sensitivity decides whether a culture counts.
        QCOMPARE(kelly->cultures, 0);
        QCOMPARE(kelly->pregnancy, 0);
        QCOMPARE(kelly->redSub, 0);
        // Samples 1, 2, 3, 4, 6 and 7 make six; sample 5 is a wound.
        QCOMPARE(qv::CountUrineSamples(From, To), 6);
    }

    void urineStatisticsTakeTheChosenSourceColumn_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("expected");
        // The numbers are cast to UrineStatsSource in the test, so they must follow the values of
        // that enumeration. The expected names are the defaults of run().
        QTest::newRow("clinicians") << 0 << QStringLiteral("Dr Byrne");
        QTest::newRow("wards") << 1 << QStringLiteral("Ward 1");
        QTest::newRow("GPs") << 2 << QStringLiteral("Dr Nolan");
    }
    void urineStatisticsTakeTheChosenSourceColumn()
    {
        using namespace tst_urinestatistics;
        QFETCH(int, source);
        QFETCH(QString, expected);
        tst_urinestatistics::run(1, QStringLiteral("Urine"), tst_urinestatistics::on(2));
        generic(1, QStringLiteral("RedSub"), QStringLiteral("Positive"));
        const QList<qv::UrineStatsRow> rows = qv::CountUrineStats(qv::UrineStatsSource(source), From, To);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].source, expected);
        QCOMPARE(rows[0].redSub, 1);
    }

    // Thirty clinicians with one sample each would need at least thirty statements if each were
    // queried separately. The fixed figure of four shows that the work does not grow with the
    // sources.
    void urineStatisticsReadInFourStatementsWhateverTheSources()
    {
        using namespace tst_urinestatistics;
        for (int i = 1; i <= 30; ++i)
            tst_urinestatistics::run(i, QStringLiteral("Urine"), tst_urinestatistics::on(2),
                                     QStringLiteral("Dr %1").arg(i));
        db::countStatements(true);
        // The counter may already hold a figure, so only the difference across the call is used.
        const qint64 before = db::statementCount().statements;
        int passes = 0;
        const QList<qv::UrineStatsRow> rows = qv::CountUrineStats(qv::UrineStatsSource::Clinicians, From, To,
                                                                  [&](int, int) { ++passes; });
        const qint64 statements = db::statementCount().statements - before;
        // Counting is switched off before the comparisons, because a failing QCOMPARE leaves the
        // function at once and would leave it on for the tests that follow.
        db::countStatements(false);
        QCOMPARE(rows.size(), 30);
        QCOMPARE(statements, 4);
        // Only a lower limit is set for the progress calls, so the number of steps may grow
        // without breaking the test.
        QVERIFY(passes >= 3);
    }

    void gridRowsPutTheTotalFirst()
    {
        // The total row adds up each column: 2 + 3 = 5, 1 + 0 = 1 and 0 + 4 = 4. The sources
        // follow in the order given.
        const QList<QStringList> g = qv::UrineStatsGridRows(
            {{QStringLiteral("Dr Byrne"), 2, 1, 0}, {QStringLiteral("Dr Kelly"), 3, 0, 4}});
        QCOMPARE(g.size(), 3);
        QCOMPARE(g[0], (QStringList{"Total of Below", "5", "1", "4"}));
        QCOMPARE(g[1], (QStringList{"Dr Byrne", "2", "1", "0"}));
        // With no sources there is no total of zeros but one row of four empty cells.
        QCOMPARE(qv::UrineStatsGridRows({}), (QList<QStringList>{{"", "", "", ""}}));
    }

    void removeBlanksLeavesRowsWithACount_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<QStringList>>("kept");
        const QStringList total{"Total of Below", "1", "0", "0"};
        const QStringList zeroTotal{"Total of Below", "0", "0", "0"};
        const QStringList busy{"Dr Byrne", "1", "0", "0"};
        const QStringList idle{"Dr Kelly", "0", "0", "0"};
        const QStringList idle2{"Dr Nolan", "0", "0", "0"};
        QTest::newRow("a source with three zero counts goes")
            << QList<QStringList>{total, idle, busy, idle2} << QList<QStringList>{total, busy};
        // The total row gets no special treatment: with three zeros it is dropped like a source,
        // even when a busy row stays.
        QTest::newRow("a zero total row goes too") << QList<QStringList>{zeroTotal, idle, busy}
                                                   << QList<QStringList>{busy};
        // The grid never becomes empty. When all the rows would go, one row of empty cells is
        // left, the same as UrineStatsGridRows gives for no sources.
        QTest::newRow("all zero keeps one row, emptied")
            << QList<QStringList>{zeroTotal, idle, idle2} << QList<QStringList>{{"", "", "", ""}};
        // An empty cell is not a zero count, so this row is neither removed nor changed.
        QTest::newRow("a blank grid stays as it is") << QList<QStringList>{{"", "", "", ""}}
                                                     << QList<QStringList>{{"", "", "", ""}};
    }
    void removeBlanksLeavesRowsWithACount()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<QStringList>, kept);
        QCOMPARE(qv::RemoveBlankRows(rows), kept);
    }

    void printedTexts()
    {
        QCOMPARE(qv::UrineStatsPeriodLine(QDate(2026, 3, 1), QDate(2026, 3, 7)),
                 QStringLiteral("01/March/2026 to 07/March/2026"));
        // The printed source has a fixed width of 29: "Dr Byrne" with its 8 characters is filled
        // up by 21, and a name of 35 loses its last 6.
        QCOMPARE(qv::UrineStatsPrintedSource(QStringLiteral("Dr Byrne")).size(), 29);
        QCOMPARE(qv::UrineStatsPrintedSource(QString(35, QLatin1Char('x'))), QString(29, QLatin1Char('x')));
    }

    // ---- faeces totals ----

    void faecesTotalsCountEachLabel()
    {
        using namespace tst_urinestatistics;
        run(1, QStringLiteral("Faeces"), on(2));
        // A finding counts whatever its result, so the negative ones here are counted like the
        // positive one. The empty OP0 is not a finding, but OP1 makes this an ova and parasites
        // sample.
        faeces(1, {{"OB0", "Positive"}, {"OB1", "Negative"}, {"OP0", ""}, {"OP1", "Not seen"}, {"ToxinAB", "Negative"},
                   {"Rota", "Negative"}, {"HPylori", "Negative"}});
        isolate(1, 1);
        isolate(1, 2);
        isolate(1, 3);
        run(2, QStringLiteral("Faeces"), on(7, 14)); // the To day in the afternoon
        faeces(2, {{"OB2", "Negative"}, {"OP0", "Seen"}, {"OP2", "Seen"}, {"Adeno", "Negative"},
                   {"Cryptosporidium", "Negative"}, {"GiardiaLambila", "Negative"}});
        generic(2, QStringLiteral("RedSub"), QStringLiteral("Positive"));
        run(3, QStringLiteral("Faeces"), on(8)); // after the period
        faeces(3, {{"OB0", "Positive"}});
        isolate(3, 1);
        run(4, QStringLiteral("Urine"), on(3));
        isolate(4, 1); // cultured, but no faeces row

        const qv::FaecesTotals t = qv::CountFaecesTotals(From, To);
        // Samples 1 and 2 only: sample 3 was run on the 8th and sample 4 has no Faeces row.
        QCOMPARE(t.total, 2);
        QCOMPARE(t.occultBlood[0], 1);
        QCOMPARE(t.occultBlood[1], 1);
        QCOMPARE(t.occultBlood[2], 1);
        QCOMPARE(t.cDiff, 1);
        // Samples are counted here, not columns: OP1 of sample 1 and OP0 and OP2 of sample 2 are
        // three findings but give 2.
        QCOMPARE(t.ovaParasites, 2);
        QCOMPARE(t.rota, 1);
        QCOMPARE(t.adeno, 1);
        QCOMPARE(t.crypto, 1);
        QCOMPARE(t.giardia, 1);
        QCOMPARE(t.hPylori, 1);
        QCOMPARE(t.redSub, 1);
        // The three isolates of sample 1 count as one cultured sample. Sample 3 is outside the
        // period and sample 4 is no faeces.
        QCOMPARE(t.cultured, 1);
    }

    // A finding stored as blanks only (by another program) is no finding.
    void faecesFindingsOfBlanksOnlyAreNotCounted()
    {
        using namespace tst_urinestatistics;
        run(1, QStringLiteral("Faeces"), on(2));
        const QVariant blanks = db::asTyped(QStringLiteral("   "));
        faeces(1, {{"OB0", blanks}, {"OP0", blanks}, {"OP1", blanks}, {"ToxinAB", blanks}, {"Rota", blanks},
                   {"HPylori", blanks}});
        const qv::FaecesTotals t = qv::CountFaecesTotals(From, To);
        // The sample stays in the total although none of its findings count, since the total goes
        // by the row and not by its contents.
        QCOMPARE(t.total, 1);
        QCOMPARE(t.occultBlood[0], 0);
        QCOMPARE(t.ovaParasites, 0);
        QCOMPARE(t.cDiff, 0);
        QCOMPARE(t.rota, 0);
        QCOMPARE(t.hPylori, 0);
    }

    // ---- fluid statistics ----

    void fluidStatisticsLandInTheirLabels()
    {
        using namespace tst_urinestatistics;
        // Each entry becomes a sample of its own, numbered from 1 to 8. The lower-case "negative"
        // must count with "Negative", which is why Legionella has two negatives below.
        const struct {
            const char* test;
            const char* result;
        } results[] = {{"FungalElements", "Seen"},       {"FungalElements", "Not Seen"}, {"FungalElements", "Not Seen"},
                       {"PneumococcalAT", "Positive"},   {"PneumococcalAT", "Negative"}, {"LegionellaAT", "Positive"},
                       {"LegionellaAT", "Negative"},     {"LegionellaAT", "negative"}};
        int n = 0;
        for (const auto& r : results) {
            ++n;
            // The first entry, the only "Seen" inside the period, is put on the afternoon of the
            // To day; if that afternoon were lost, fungalSeen would be 0.
            run(n, QStringLiteral("CSF"), n == 1 ? on(7, 14) : on(3));
            generic(n, QString::fromLatin1(r.test), QString::fromLatin1(r.result));
        }
        // Number 20 keeps clear of the samples made in the loop. Run a day too late, it would
        // raise fungalSeen to 2 if it were counted.
        run(20, QStringLiteral("CSF"), on(8));
        generic(20, QStringLiteral("FungalElements"), QStringLiteral("Seen"));

        const qv::FluidStats s = qv::CountFluidStats(From, To);
        QCOMPARE(s.fungalSeen, 1);
        QCOMPARE(s.fungalNotSeen, 2);
        QCOMPARE(s.pneumococcalPositive, 1);
        QCOMPARE(s.pneumococcalNegative, 1);
        QCOMPARE(s.legionellaPositive, 1);
        QCOMPARE(s.legionellaNegative, 2);
    }

    // ---- outstanding requests ----

    void outstandingListsFaecalRowsThenUrineRows()
    {
        using namespace tst_urinestatistics;
        run(5, QStringLiteral("Faeces"), on(2));
        // The three occult blood flags give a single "Occult Blood" in the details, and the PCR
        // flag of 0 gives no text.
        db::exec(0, "INSERT INTO FaecalRequests (SampleID, cS, OB0, OB1, OB2, Campylobacter, PCR) VALUES (?, 1, 1, 1, 1, -1, 0)",
                 {stored(5)});
        // A flag of -1 counts as requested just as 1 does, while NULL does not. Sample 5 now waits
        // in both tables and must be listed twice.
        db::exec(0, "INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (?, 1, NULL, -1)", {stored(5)});
        db::exec(0, "INSERT INTO FaecalRequests (SampleID, ToxinAB, OP, Rota, Adeno, HPylori, Coli0157, ssScreen, GDH, PCR) "
                    "VALUES (?, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
                 {stored(9)}); // no demographics
        db::exec(0, "INSERT INTO UrineRequests (SampleID, Pregnancy) VALUES (?, 1)", {stored(2)});

        const QList<qv::OutstandingMicroRow> rows = qv::OutstandingMicroRequests();
        // Faecal rows come first, then urine rows, each group by sample number: 5, 9, then 2, 5.
        // The urine request of sample 5 was inserted before that of sample 2, so the order is not
        // that of entry.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].sampleId, 5);
        QCOMPARE(rows[0].patientName, QStringLiteral("Mary Walsh"));
        QCOMPARE(rows[0].details, QStringLiteral("Faeces - C & S Occult Blood "));
        QCOMPARE(rows[1].sampleId, 9);
        // A request without demographics is still listed, with an empty name.
        QCOMPARE(rows[1].patientName, QString());
        QCOMPARE(rows[1].details,
                 QStringLiteral("Faeces - C. Difficile O/P Rota Adeno H.Pylori Coli 0157 S/S Screen GDH PCR "));
        QCOMPARE(rows[2].sampleId, 2);
        QCOMPARE(rows[2].details, QStringLiteral("Urine - Pregnancy "));
        QCOMPARE(rows[3].sampleId, 5);
        // The texts are compared to the last character: the other labels are followed by a blank,
        // but "Red Sub" is not.
        QCOMPARE(rows[3].details, QStringLiteral("Urine - C & S Red Sub"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class, or its meta-object code would be missing.
QV_TEST(TestUrineStatistics)
#include "tst_urinestatistics.moc"
