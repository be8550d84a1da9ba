// The surveillance counts by site, organism group, sex and age band, the
// working grids' rows (isolates, faeces results, antibiotic pairs), the grids
// that no run fills and the comments view's tabs.
#include "SurveillanceFixture.h"
#include "db/Transaction.h"
#include <QScopeGuard>
#include <QTest>

using namespace surveillancetest;
using microreports::SurveillanceResult;

namespace {

namespace tst_surveillanceworking {

// Each count line becomes one text with bars between its cells, so a whole grid compares in one
// QCOMPARE. Blank cells stay visible as neighbouring bars.
QStringList countLines(const QList<microreports::IsolateCountLine>& lines)
{
    QStringList out;
    for (const auto& line : lines)
        out << line.cells().join(QLatin1Char('|'));
    return out;
}

// A patient of the given sex and date of birth with one isolate of the group.
void isolateOf(int typed, const QString& group, const QVariant& sex, const QVariant& dob,
               const QString& site = QStringLiteral("Urine"))
{
    addSample({.typed = typed, .site = site, .dob = dob, .sex = sex});
    // The organism is named after its group, "Coliforms sp." for Coliforms, and is the sample's
    // isolate number 1. A null dob or an unusual sex goes into the sample as given, so callers can
    // make patients the counts must pass over.
    addIsolate(typed, 1, group, group + QStringLiteral(" sp."));
}

// The working rows, General lines and Other Counts as their shown texts.
QStringList shownRows(const QList<microreports::WorkingRow>& rows)
{
    QStringList out;
    // The '#' keeps the isolate cells, the result cells and the organism apart, so a value that
    // slips from one list into the next changes the text. The comments mark is not taken from the
    // cells but from the row's own flag, hence the suffix.
    for (const auto& w : rows)
        out << w.isolateLine().join(QLatin1Char('|')) + QLatin1Char('#') + w.resultLine().join(QLatin1Char('|')) +
                   QLatin1Char('#') + w.organism + (w.hasComments ? QStringLiteral("#marked") : QString());
    return out;
}

// Puts a General search into texts that compare line by line. The first entry holds the antibiotic
// codes joined by commas, so the list is one longer than the search has lines and has one entry
// even when nothing was found. Callers that check its size count on this.
QStringList shownLines(const microreports::GeneralSearch& s)
{
    QStringList out{s.antibioticCodes.join(QLatin1Char(','))};
    for (const auto& line : s.lines) {
        QString text = line.cells.join(QLatin1Char('|'));
        // The antibiotics lie flat, two entries to each. Entries i and i + 1 give "#a=b/c": a and
        // b are the first entry's two values, c the second value of the next. Testing i + 1
        // against the size keeps the read inside the list.
        for (qsizetype i = 0; i + 1 < line.antibiotics.size(); i += 2)
            text += QStringLiteral("#%1=%2/%3")
                        .arg(line.antibiotics[i].first)
                        .arg(line.antibiotics[i].second, line.antibiotics[i + 1].second);
        // With an odd length the loop above leaves the last entry unread. The mark brings it into
        // the comparison, where it would otherwise go unnoticed.
        if (line.antibiotics.size() % 2 != 0)
            text += QStringLiteral("#odd");
        out << text + (line.toGPClinician ? QStringLiteral("#copied") : QString());
    }
    return out;
}

// Site, age group and sex are joined by bars and the counts by commas, so the labels and the
// numbers of a row cannot run into each other.
QStringList shownOther(const QList<microreports::OtherCountsRow>& rows)
{
    QStringList out;
    for (const auto& r : rows) {
        QStringList counts;
        for (qint64 c : r.counts)
            counts << QString::number(c);
        out << r.site + QLatin1Char('|') + r.ageGroup + QLatin1Char('|') + r.sex + QLatin1Char('|') +
                   counts.join(QLatin1Char(','));
    }
    return out;
}

// Midnight of the given day, returned as a QVariant so that it fits the same parameter as the null
// QVariant used for a patient without a date of birth.
QVariant born(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Both dates are the same in each row made here, so only the sample number and the organism can
// part one group of rows from the next. The default result and S/I/R are empty, as for an isolate
// without sensitivities.
microreports::SpreadRow spreadRow(const QString& number, const QString& organism, const QString& code,
                                  const QString& result = {}, const QString& rsi = {})
{
    return {QStringLiteral("10 Mar 2026"), QStringLiteral("10 Mar 2026"), number, organism, code, result, rsi};
}

} // namespace tst_surveillanceworking

} // namespace

using namespace tst_surveillanceworking;

// Qt Test runs each private slot as a test, and one ending in _data supplies the rows for the slot
// of the same name. The tests fill the database through the fixture, ask microreports for a grid
// and compare it with expected texts. Only the pair spreading and column position tests work on
// values alone.
class TestSurveillanceWorking : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test and before each data row of a test. The tests number
    // their samples from 1 again and compare whole grids, so samples left over from the previous
    // row would break them.
    void init() { resetSurveillance(); }

    // ---- counts ----

    void ageBandsAreWholeYearsOnTheCalendar_data()
    {
        QTest::addColumn<QDate>("dob");
        // Bands run from 0 to 4. The -1 stands for an age that falls in no band, and such an
        // isolate is left out of the totals as well.
        QTest::addColumn<int>("band");
        // This date is written again in the test below and must also equal the sample date that
        // isolateOf leaves to the fixture, 10 March 2026. If one of them moves, the direct band
        // check and the grid check no longer speak of the same age.
        const QDate on(2026, 3, 10);
        QTest::newRow("on the day of birth") << on << 0;
        QTest::newRow("1459 days old") << on.addDays(-1459) << 0;
        // Four years of 365 days make 1460, but the four years up to 10 March 2026 hold 29
        // February 2024 and so 1461 days. Going back 1460 days gives 11 March 2022, an age of 3.
        // Dividing days by 365 would give 4.
        QTest::newRow("1460 days old is three years and 364 days, under 5") << on.addDays(-1460) << 0;
        QTest::newRow("the day before the fifth birthday") << QDate(2021, 3, 11) << 0;
        QTest::newRow("on the fifth birthday") << QDate(2021, 3, 10) << 1;
        QTest::newRow("the day before the fifteenth birthday") << QDate(2011, 3, 11) << 1;
        QTest::newRow("on the fifteenth birthday") << QDate(2011, 3, 10) << 2;
        QTest::newRow("on the 45th birthday") << QDate(1981, 3, 10) << 3;
        // 21900 is 60 times 365. The sixty years before the sample hold 15 leap days, so this
        // birth date is 25 March 1966 and the patient is still 59.
        QTest::newRow("21900 days old is still 59") << on.addDays(-21900) << 3;
        // The fourth band includes age 60 and the last one starts at 61, so these two rows fix the
        // edge from both sides. The column headed "60+" therefore does not hold a patient who is
        // exactly 60.
        QTest::newRow("on the sixtieth birthday, as the Other Counts tab") << QDate(1966, 3, 10) << 3;
        QTest::newRow("on the 61st birthday") << QDate(1965, 3, 10) << 4;
        // About 123 years: the last band has no upper limit, so even an unlikely age is counted
        // rather than dropped.
        QTest::newRow("45000 days old") << on.addDays(-45000) << 4;
        QTest::newRow("born after the sample") << on.addDays(1) << -1;
        QTest::newRow("no date of birth") << QDate() << -1;
    }
    void ageBandsAreWholeYearsOnTheCalendar()
    {
        QFETCH(QDate, dob);
        QFETCH(int, band);
        const QDate on(2026, 3, 10);
        QCOMPARE(microreports::CountsAgeBand(dob, on), band);
        // The same isolate counted on the grid: in that band's column, or nowhere.
        isolateOf(1, QStringLiteral("Coliforms"), QStringLiteral("F"),
                  dob.isValid() ? QVariant(QDateTime(dob, QTime(0, 0))) : QVariant());
        const auto lines = microreports::IsolateCounts(query());
        // One site with one group gives two lines, Male and then Female, even when the isolate
        // itself is not counted. The patient is a woman, so her band is on lines[1], while the
        // group's total stands on its first line, lines[0].
        QCOMPARE(lines.size(), 2);
        // All five bands are checked, not just the expected one, so an isolate counted in two
        // columns fails too. With band -1 no column matches and each must hold 0.
        for (int b = 0; b < 5; ++b)
            QCOMPARE(lines[1].bands[size_t(b)], b == band ? 1 : 0);
        QCOMPARE(lines[0].groupTotal, band >= 0 ? 1 : 0);
    }

    void countsAreIsolatesPerSiteGroupSexAndBand()
    {
        // Two isolates of one boy count twice; the woman of 70 in "60+".
        addSample({.typed = 1, .dob = born(2024, 1, 1), .sex = QStringLiteral("M")});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addIsolate(1, 2, QStringLiteral("Coliforms"), QStringLiteral("Klebsiella"));
        // Two sensitivities on one isolate must not count it twice. If the count ran over a join
        // with them, the boy's 2 would become 3.
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("S"));
        isolateOf(2, QStringLiteral("Coliforms"), QStringLiteral("F"), born(1956, 1, 1));
        // A lower-case "f" is counted as female: the patient, aged 26, appears as the 1 in the
        // third band of the Staph Female line.
        isolateOf(3, QStringLiteral("Staph"), QStringLiteral("f"), born(2000, 1, 1));
        // Neither a patient without a date of birth nor one of sex "U" is counted, but the group keeps its lines.
        isolateOf(4, QStringLiteral("Pseudomonas"), QStringLiteral("F"), QVariant());
        isolateOf(5, QStringLiteral("Pseudomonas"), QStringLiteral("U"), born(2000, 1, 1));
        // A site whose samples have no isolate gets no line.
        addSample({.typed = 6, .site = QStringLiteral("Faeces")});
        // Samples outside the period or of a site not chosen are not counted.
        addSample({.typed = 7, .sampleDate = QDateTime(QDate(2026, 4, 1), QTime(0, 0)), .sex = QStringLiteral("M")});
        addIsolate(7, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        isolateOf(8, QStringLiteral("Coliforms"), QStringLiteral("M"), born(2000, 1, 1), QStringLiteral("St Marys"));

        const auto lines = microreports::IsolateCounts(query({QStringLiteral("Urine"), QStringLiteral("Faeces")}));
        // After site, group and sex come the five bands, then the totals by sex, group and site. A
        // band of nothing is blank while a total shows 0. The group total stands only on the Male
        // line and the site total only on the site's first line. Coliforms make 2 + 1 = 3, and
        // with the one Staph isolate and no Pseudomonas, Urine comes to 4.
        QCOMPARE(countLines(lines), (QStringList{
                                        "Urine|Coliforms|Male|2|||||2|3|4",
                                        "||Female|||||1|1||",
                                        "|Pseudomonas|Male||||||0|0|",
                                        "||Female||||||0||",
                                        "|Staph|Male||||||0|1|",
                                        "||Female|||1|||1||",
                                    }));
    }

    void sitesComeInTheOrderChosen()
    {
        isolateOf(1, QStringLiteral("Coliforms"), QStringLiteral("M"), born(2000, 1, 1));
        isolateOf(2, QStringLiteral("Coliforms"), QStringLiteral("M"), born(2000, 1, 1), QStringLiteral("St Mary's"));
        // The query names the sites in the reverse of the order in which their samples were added
        // and of the alphabet, so neither of those orders can pass by chance. The apostrophe also
        // has to come through the query intact.
        const auto lines = microreports::IsolateCounts(query({QStringLiteral("St Mary's"), QStringLiteral("Urine")}));
        // Two sites with one group each and two sexes make four lines, so the second site begins
        // at index 2.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0].site, QStringLiteral("St Mary's"));
        QCOMPARE(lines[0].siteTotal, 1);
        QCOMPARE(lines[2].site, QStringLiteral("Urine"));
        // No site chosen means no lines, not a count over all sites.
        QVERIFY(microreports::IsolateCounts(query({})).isEmpty());
    }

    void resultTypeChoosesTheGroups_data()
    {
        // The type is the number cast to SurveillanceResult: 0 for all, 1 for positive, 2 for
        // negative. The rows depend on those values, so renumbering the enum would change what
        // they test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("all") << 0 << QStringList{"Coliforms", "Negative Results"};
        QTest::newRow("positive leaves out the negatives") << 1 << QStringList{"Coliforms"};
        QTest::newRow("negative keeps only them") << 2 << QStringList{"Negative Results"};
    }
    void resultTypeChoosesTheGroups()
    {
        QFETCH(int, type);
        QFETCH(QStringList, groups);
        isolateOf(1, QStringLiteral("Coliforms"), QStringLiteral("M"), born(2000, 1, 1));
        isolateOf(2, QStringLiteral("Negative Results"), QStringLiteral("M"), born(2000, 1, 1));
        auto q = query();
        q.result = SurveillanceResult(type);
        QStringList found;
        // Each group has a Male and a Female line. Taking only the Male one lists each group once,
        // in grid order.
        for (const auto& line : microreports::IsolateCounts(q))
            if (line.male)
                found << line.group;
        QCOMPARE(found, groups);
    }

    // The counts and the working grids read alone (the benchmark's and any
    // caller's way) and made from the Start's one read of the period must
    // agree row for row, the spelling of a group first met included.
    void tabsReadAloneAgreeWithTheStartsOneRead_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("isolateRows");
        QTest::addColumn<int>("faecesRows");
        const QDate month(2026, 3, 1), year(2025, 4, 1);
        // The six rows are two for the E. coli with GEN and AMP, one each for Klebsiella, No
        // growth, the second E. coli and the S. aureus with CIP. Sample 3 gives the two faeces
        // rows, rota and toxin; sample 4 has a result but no validation and gives none. A positive
        // or negative filter removes the faeces rows altogether.
        QTest::newRow("a month, every result") << month << 0 << 6 << 2;
        QTest::newRow("a month, positive") << month << 1 << 5 << 0;
        QTest::newRow("a month, negative") << month << 2 << 1 << 0;
        // The longer period only adds sample 7, of 1 December 2025. Its one isolate without
        // sensitivities makes the seventh row.
        QTest::newRow("a year, every result") << year << 0 << 7 << 2;
        QTest::newRow("a year, positive") << year << 1 << 6 << 0;
    }
    void tabsReadAloneAgreeWithTheStartsOneRead()
    {
        QFETCH(QDate, from);
        QFETCH(int, type);
        QFETCH(int, isolateRows);
        QFETCH(int, faecesRows);
        const QDateTime march10(QDate(2026, 3, 10), QTime(9, 0));
        addSample({.typed = 1, .sampleDate = march10, .dob = born(2000, 1, 1), .sex = QStringLiteral("M")});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("S"));
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"), QStringLiteral("12"));
        // The group is spelled differently here and in sample 6. The counts show the spelling met
        // first, so this fails if the two ways of reading meet the isolates in a different order.
        addIsolate(1, 2, QStringLiteral("COLIFORMS"), QStringLiteral("Klebsiella"));
        addUrine(1, QStringLiteral("25|255|0"), QStringLiteral("3"));
        addLog(1, QStringLiteral("D"), march10.addDays(2));
        addComment(1, QStringLiteral("MicroCS"), QStringLiteral("Repeat"));
        // Newer, without a date of birth; another sample of the same moment after it by number.
        addSample({.typed = 2, .sampleDate = march10.addDays(5), .dob = QVariant()});
        addIsolate(2, 1, QStringLiteral("Negative Results"), QStringLiteral("No growth"));
        addComment(2, QStringLiteral("MicroConsultant"), QStringLiteral("Treat"));
        addLog(2, QStringLiteral("D"), march10.addDays(6));
        // This sample has the same date and time as sample 2, so the date alone cannot order them.
        // Both ways of reading must settle the tie alike for the row lists to agree.
        addSample({.typed = 6, .sampleDate = march10.addDays(5), .sex = QStringLiteral("m")});
        addIsolate(6, 1, QStringLiteral("coliforms"), QStringLiteral("E. coli"));
        // Faeces: validated in section A, and not.
        addSample({.typed = 3, .site = QStringLiteral("Faeces"), .sampleDate = march10.addDays(-1)});
        db::exec(0, "INSERT INTO Faeces (SampleID, Rota, ToxinAB) VALUES (?, 'Positive', 'P|255|0')", {stored(3)});
        addLog(3, QStringLiteral("A"), march10);
        addIsolate(3, 1, QStringLiteral("Staph"), QStringLiteral("S. aureus"));
        addSensitivity(3, 1, QStringLiteral("CIP"), QStringLiteral("I"));
        addSample({.typed = 4, .site = QStringLiteral("Faeces")});
        addFaeces(4, QStringLiteral("Negative"));
        // A site not chosen, and a sample of the year before the month.
        isolateOf(5, QStringLiteral("Coliforms"), QStringLiteral("F"), born(1990, 1, 1), QStringLiteral("St Marys"));
        addSample({.typed = 7, .sampleDate = QDateTime(QDate(2025, 12, 1), QTime(8, 0))});
        addIsolate(7, 1, QStringLiteral("Staph"), QStringLiteral("S. epidermidis"));

        auto q = query({QStringLiteral("Urine"), QStringLiteral("Faeces")});
        q.from = from;
        q.result = SurveillanceResult(type);
        // This read is kept whole and used for each comparison below, while ReadSurveillanceTabs
        // further down is given only the query and the offset. Agreement therefore covers the
        // reading as well as the making of the rows.
        const auto read = microreports::ReadSurveillance(q);
        const double offset = double(microreporttest::Offset);
        QCOMPARE(countLines(microreports::IsolateCounts(q)), countLines(microreports::IsolateCounts(*read, q)));
        const auto shown = shownRows;
        const QStringList alone = shown(microreports::WorkingIsolateRows(q, offset));
        // Comparing two ways of reading would also pass if both lost the same row. The fixed
        // number from the data row rules that out.
        QCOMPARE(alone.size(), isolateRows);
        QCOMPARE(alone, shown(microreports::WorkingIsolateRows(*read, q, offset)));
        const auto faeces = microreports::WorkingFaecesRows(q, offset);
        QCOMPARE(faeces.size(), faecesRows);
        QCOMPARE(faeces, microreports::WorkingFaecesRows(*read, q, offset));

        // The Start's tabs, made in one walk that lets go of the read as it goes.
        const microreports::SurveillanceTabs tabs = microreports::ReadSurveillanceTabs(q, offset);
        QCOMPARE(countLines(tabs.counts), countLines(microreports::IsolateCounts(*read, q)));
        QCOMPARE(shown(tabs.isolateRows), alone);
        QCOMPARE(tabs.faecesRows, faeces);
        const auto lines = shownLines;
        const QStringList general = lines(microreports::RunGeneralSearch(*read, q, offset));
        // The first text is the list of antibiotic codes, so more than one means that at least one
        // line was found. Otherwise two empty searches would count as agreement.
        QVERIFY(general.size() > 1);
        QCOMPARE(lines(tabs.general), general);
        QCOMPARE(shownOther(tabs.otherCounts), shownOther(microreports::OtherCounts(*read, q)));
    }

    // A year's Start over more samples than its read keeps in one block: the
    // tabs made while the read is let go of block by block (the General lines
    // and the other tabs each on a thread of their own) agree with those made
    // from the whole read, the texts and days a row shares with the row above
    // included. With thousands of rows the isolates are mostly in before the
    // last sample row, and the tabs then follow the rows as they come.
    void startOverManyBlocksAgreesWithTheWholeRead_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("threads");
        QTest::newRow("200 samples") << 200 << true;
        QTest::newRow("6,000 samples") << 6000 << true;
        // With one core each row is made into every tab as it is read, never kept.
        QTest::newRow("200 samples, one core") << 200 << false;
        QTest::newRow("6,000 samples, one core") << 6000 << false;
        QTest::newRow("fewer samples than a block, one core") << 20 << false;
    }

    void startOverManyBlocksAgreesWithTheWholeRead()
    {
        QFETCH(int, samples);
        QFETCH(bool, threads);
        microreports::SetSurveillanceThreads(threads);
        // A failing QCOMPARE returns from the function at once. The guard still puts the setting
        // back then, so a forced choice of threads does not reach the tests that follow.
        const auto asTheCoresAllow = qScopeGuard([] { microreports::SetSurveillanceThreads(std::nullopt); });
        const QDateTime first(QDate(2025, 6, 1), QTime(9, 0));
        // One transaction around the whole loop spares a commit for each of the many inserts. It
        // is committed before the first read, so both ways of reading find the same finished data.
        db::Transaction t(db::Cnxn(0));
        // The remainders mix the cases in a fixed way. Sample 30, for example, is a Faeces sample
        // of a woman with chart C3 on Ward 0, dated 11 June 2025, with a Staph isolate "Organism
        // 2", a GEN sensitivity, a log entry the day after and a faeces result.
        for (int k = 1; k <= samples; ++k) {
            const QString chart = QStringLiteral("C%1").arg(k % 9);
            // Whole-number division gives three neighbouring samples the same day (3, 4 and 5 fall
            // on 2 June 2025) and up to forty the same ward, which makes the repeated texts and
            // days. The day wraps after 300, so sample 900 is back on 1 June and the order of
            // dates is not the order of numbers. The last possible day is 27 March 2026.
            addSample({.typed = k, .site = k % 5 ? QStringLiteral("Urine") : QStringLiteral("Faeces"),
                       .sampleDate = first.addDays(k / 3 % 300),
                       .sex = k % 2 ? QStringLiteral("M") : QStringLiteral("F"),
                       .chart = chart,
                       .ward = QStringLiteral("Ward %1").arg(k / 40)});
            // One sample in four has no isolate. Each still needs its General line, which the size
            // check at the end confirms.
            if (k % 4 != 0)
                addIsolate(k, 1, k % 3 ? QStringLiteral("Coliforms") : QStringLiteral("Staph"),
                           QStringLiteral("Organism %1").arg(k % 7));
            if (k % 6 == 0)
                addSensitivity(k, 1, QStringLiteral("GEN"), QStringLiteral("S"));
            if (k % 10 == 0)
                addLog(k, QStringLiteral("D"), first.addDays(k / 3 % 300 + 1));
            // A multiple of 15 is also one of 5, so these results fall only on samples of the site
            // Faeces.
            if (k % 15 == 0)
                addFaeces(k, QStringLiteral("Negative"));
            // The first nine samples meet the charts C1 to C8 and C0 once each. Each chart thus
            // gets one feed row, and the later samples share it through their chart.
            if (k <= 9)
                addFeedRow(chart, QStringLiteral("08%1").arg(k), first);
        }
        t.commit();
        auto q = query({QStringLiteral("Urine"), QStringLiteral("Faeces")});
        q.from = QDate(2025, 4, 1);
        const double offset = double(microreporttest::Offset);
        const auto read = microreports::ReadSurveillance(q);
        const microreports::SurveillanceTabs tabs = microreports::ReadSurveillanceTabs(q, offset);
        const QStringList general = shownLines(microreports::RunGeneralSearch(*read, q, offset));
        // One line for each sample plus the leading text with the antibiotic codes. With 200
        // samples that is 201, so a block of samples lost in both ways of reading would still be
        // noticed here.
        QCOMPARE(general.size(), samples + 1);
        QCOMPARE(shownLines(tabs.general), general);
        QCOMPARE(shownRows(tabs.isolateRows), shownRows(microreports::WorkingIsolateRows(*read, q, offset)));
        QCOMPARE(tabs.faecesRows, microreports::WorkingFaecesRows(*read, q, offset));
        QCOMPARE(countLines(tabs.counts), countLines(microreports::IsolateCounts(*read, q)));
        QCOMPARE(shownOther(tabs.otherCounts), shownOther(microreports::OtherCounts(*read, q)));
    }

    // ---- the working grids ----

    void isolateRowsOnePerAntibiotic()
    {
        addSample({.typed = 1});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        for (const char* code : {"AMP", "CIP", "GEN"})
            addSensitivity(1, 1, QString::fromLatin1(code), QStringLiteral("S"), QStringLiteral("12"));
        addIsolate(1, 2, QStringLiteral("Staph"), QStringLiteral("S. aureus"));
        addUrine(1, QStringLiteral("25|255|0"), QStringLiteral("3"));
        addLog(1, QStringLiteral("D"), QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
        addSample({.typed = 2, .sampleDate = QDateTime(QDate(2026, 3, 9), QTime(9, 0))});
        addIsolate(2, 1, QStringLiteral("Staph"), QStringLiteral("S. aureus"));
        addUrine(2, QStringLiteral("30"), QString());
        addSample({.typed = 3, .sampleDate = QDateTime(QDate(2026, 3, 8), QTime(9, 0))});
        addIsolate(3, 1, QStringLiteral("Staph"), QStringLiteral("S. epidermidis"));

        const auto rows = microreports::WorkingIsolateRows(query(), double(microreporttest::Offset));
        // Rows 0 to 2 are the three antibiotics of the first E. coli and row 3 is the same
        // sample's S. aureus. Rows 4 and 5 are the isolates of samples 2 and 3, which are dated
        // one and two days earlier. The checks below pick rows by these positions.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].isolateLine(), (QStringList{"1", "Urine", "Coliforms", "E. coli", "Heavy growth", "12", "AMP",
                                                   "S", "10 Mar 2026", ""}));
        QCOMPARE(rows[2].isolateLine()[6], QStringLiteral("GEN"));
        // Without sensitivities: one row with empty result, antibiotic and RSI.
        QCOMPARE(rows[3].isolateLine().mid(3, 5), (QStringList{"S. aureus", "Heavy growth", "", "", ""}));
        const QStringList& r = rows[0].resultLine();
        QCOMPARE(r.size(), 27);
        QCOMPARE(r[0], QStringLiteral("10 Mar 2026"));
        // The third column is the day of the sample's log entry, 12 March, and not the sample date
        // that stands in the first.
        QCOMPARE(r[2], QStringLiteral("12 Mar 2026"));
        QCOMPARE(r[3], QStringLiteral("1"));
        // The two lines order these values differently: here the antibiotic comes before its
        // result, while the isolate line above has "12" before "AMP". Code that copies cells
        // between them by position must allow for this.
        QCOMPARE(r.mid(9, 3), (QStringList{"AMP", "12", "S"}));
        QCOMPARE(r.mid(15, 3), (QStringList{"Urine", "MSU", "E. coli"}));
        // The white cell count without its colours; one stored without bars as stored; none without a urine row.
        QCOMPARE(r[19], QStringLiteral("25"));
        QCOMPARE(rows[4].resultLine()[19], QStringLiteral("30"));
        QCOMPARE(rows[5].resultLine()[19], QString());
        QCOMPARE(r[20], QStringLiteral("Dr Kelly"));
        QCOMPARE(r[21], QStringLiteral("Heavy growth"));
        // Each organism is listed once, at its first row. S. aureus stands in rows 3 and 4, from
        // two samples, and appears a single time.
        QCOMPARE(microreports::FirstMetOrganisms(rows), (QStringList{"E. coli", "S. aureus", "S. epidermidis"}));
    }

    void commentsMarkTheSample_data()
    {
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marked");
        QTest::newRow("a scientist comment") << "MicroCS" << "Repeat" << true;
        QTest::newRow("a consultant comment") << "MicroConsultant" << "Treat" << true;
        QTest::newRow("a general comment only") << "MicroGeneral" << "Note" << false;
        // The empty text is a signal to the test to store two blanks by a direct insert. A comment
        // row then exists but must not mark the sample.
        QTest::newRow("a scientist comment of blanks") << "MicroCS" << "" << false;
    }
    void commentsMarkTheSample()
    {
        QFETCH(QString, discipline);
        QFETCH(QString, text);
        QFETCH(bool, marked);
        addSample({});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        if (text.isEmpty()) // stored as blanks by another program
            db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, '  ')",
                     {stored(1), discipline});
        else
            addComment(1, discipline, text);
        const auto rows = microreports::WorkingIsolateRows(query(), double(microreporttest::Offset));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].hasComments, marked);
        // The mark is kept twice, as the row's flag and as an "X" in column 22, and both must say
        // the same. The comment texts follow in columns 24 and 25.
        QCOMPARE(rows[0].resultLine()[22], marked ? QStringLiteral("X") : QString());
        if (discipline == QLatin1String("MicroCS") && marked)
            QCOMPARE(rows[0].resultLine()[24], QStringLiteral("Repeat"));
        if (discipline == QLatin1String("MicroConsultant"))
            QCOMPARE(rows[0].resultLine()[25], QStringLiteral("Treat"));
    }

    void resultTypeChoosesTheIsolateRows()
    {
        addSample({});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addIsolate(1, 2, QStringLiteral("Negative Results"), QStringLiteral("No growth"));
        auto q = query();
        // An offset of 0 is enough here, as only the number of rows and the organisms are looked
        // at, not the sample numbers shown.
        QCOMPARE(microreports::WorkingIsolateRows(q, 0).size(), 2);
        q.result = SurveillanceResult::Positive;
        auto rows = microreports::WorkingIsolateRows(q, 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].organism, QStringLiteral("E. coli"));
        q.result = SurveillanceResult::Negative;
        // The negative row is recognised by its group, "Negative Results". Its organism, "No
        // growth", is only what is shown.
        rows = microreports::WorkingIsolateRows(q, 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].organism, QStringLiteral("No growth"));
        QVERIFY(microreports::WorkingIsolateRows(query({}), 0).isEmpty());
    }

    void faecesResultsCountOnlyWithTheirSectionValidated()
    {
        addSample({.typed = 1, .site = QStringLiteral("Faeces")});
        db::exec(0, "INSERT INTO Faeces (SampleID, Rota, ToxinAB) VALUES (?, 'Positive', 'P|255|0')", {stored(1)});
        addLog(1, QStringLiteral("A"), QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
        addSample({.typed = 2, .site = QStringLiteral("Faeces")});
        addFaeces(2, QStringLiteral("Negative"));
        // Sample 2 has a log entry for section D only. Its rota result belongs to section A and so
        // must give no row.
        addLog(2, QStringLiteral("D"), QDateTime(QDate(2026, 3, 11), QTime(8, 0)));

        auto q = query({QStringLiteral("Faeces")});
        const auto rows = microreports::WorkingFaecesRows(q, double(microreporttest::Offset));
        // Both rows come from sample 1, one for each result it has, which is why the loop expects
        // number 1 in each. The antibiotic column, 9, stays empty.
        QCOMPARE(rows.size(), 2);
        for (const QStringList& r : rows) {
            QCOMPARE(r[3], QStringLiteral("1"));
            QCOMPARE(r[2], QStringLiteral("11 Mar 2026"));
            QCOMPARE(r[9], QString());
        }
        QCOMPARE(rows[0].mid(17, 2), (QStringList{"rota", "Positive"}));
        // A faeces row carries the test's name in the organism column, 17, and the result in the
        // next. The toxin is shown as stored, bars included, unlike the white cell count, which is
        // cut at its first bar.
        QCOMPARE(rows[1].mid(17, 2), (QStringList{"ToxinAB", "P|255|0"}));
        q.result = SurveillanceResult::Positive;
        // The rota result of sample 1 reads "Positive", and still a search for positives leaves it
        // out. The filter concerns isolates and does not look at the text of faeces results.
        QVERIFY(microreports::WorkingFaecesRows(q, 0).isEmpty());
    }

    void antibioticsSpreadIntoPairsOfTheGroupsFirstRow()
    {
        // SpreadAntibiotics writes the codes it places into this list, so the caller's headings
        // change. Each pair is an even column headed by the antibiotic and the odd column after it
        // for S/I/R, from 26 and 27 up to 196 and 197.
        QStringList headings = microreports::ResultsListHeadings();
        QCOMPARE(headings.size(), microreports::ResultsListColumns);
        QCOMPARE(headings[25], QStringLiteral("Consultant Comments"));
        QCOMPARE(headings[26], QString());
        QCOMPARE(headings[27], QStringLiteral("S/I/R"));
        QCOMPARE(headings[197], QStringLiteral("S/I/R"));
        const QList<microreports::SpreadRow> rows = {
            // An isolate without sensitivities spreads nothing and stays shown.
            spreadRow("1", "S. aureus", ""),
            spreadRow("1", "S. aureus", ""),
            spreadRow("2", "E. coli", "AMP", "12", "R"),
            spreadRow("2", "E. coli", "GEN", "", "S"),
            // Another patient's E. coli of the same day keeps a row of its own.
            spreadRow("3", "E. coli", "GEN", "8", "I"),
            spreadRow("3", "E. coli", "CIP", "", "S"),
        };
        // AMP takes the pair at 26 and GEN the one at 28. Row 3 writes its GEN on row 2, the first
        // of its group, and is hidden. Sample 3 starts again at row 4, finds GEN already at 28 and
        // gives CIP the pair at 30.
        const auto spread = microreports::SpreadAntibiotics(headings, rows);
        QCOMPARE(headings.mid(26, 6), (QStringList{"AMP", "S/I/R", "GEN", "S/I/R", "CIP", "S/I/R"}));
        QCOMPARE(spread.hidden, (QList<bool>{false, false, false, true, false, true}));
        QStringList cells;
        for (const auto& c : spread.cells)
            cells << QStringLiteral("%1:%2=%3").arg(c.row).arg(c.col).arg(c.text);
        // The empty results of GEN and CIP are still written next to their S, so a cell exists for
        // both halves of a pair.
        QCOMPARE(cells, (QStringList{"2:26=12", "2:27=R", "2:28=", "2:29=S", "4:28=8", "4:29=I", "4:30=", "4:31=S"}));
        // Three pairs are in use and their odd columns are already headed S/I/R, so the first
        // column without a heading is 26 + 3 * 2 = 32.
        QCOMPARE(microreports::FirstEmptyHeading(headings, microreports::FirstAntibioticPair, 197), 32);
    }

    void antibioticTakesTheFirstPairHeadedByItOrEmpty()
    {
        auto cellsOf = [](const microreports::AntibioticSpread& spread) {
            QStringList cells;
            for (const auto& c : spread.cells)
                cells << QStringLiteral("%1:%2=%3").arg(c.row).arg(c.col).arg(c.text);
            return cells;
        };
        // An empty pair before the one a code already heads is taken first.
        QStringList headings = microreports::ResultsListHeadings();
        // The pair at 26 stays empty while GEN heads the one at 28. The search goes from left to
        // right and stops at the first pair that is either empty or headed by the code, so GEN
        // ends up heading both pairs.
        headings[28] = QStringLiteral("GEN");
        auto spread = microreports::SpreadAntibiotics(headings, {spreadRow("1", "E. coli", "GEN", "8", "I"),
                                                                 spreadRow("2", "E. coli", "AMP", "12", "R"),
                                                                 spreadRow("3", "E. coli", "GEN", "4", "S")});
        // AMP passes 26 and 28, both now GEN, and takes 30. The later GEN row stops at 26 again,
        // so the pair at 28 is headed but receives nothing.
        QCOMPARE(headings.mid(26, 6), (QStringList{"GEN", "S/I/R", "GEN", "S/I/R", "AMP", "S/I/R"}));
        QCOMPARE(cellsOf(spread), (QStringList{"0:26=8", "0:27=I", "1:30=12", "1:31=R", "2:26=4", "2:27=S"}));

        // With every pair headed, a new code is spread nowhere.
        headings = microreports::ResultsListHeadings();
        // The step of 2 touches only the antibiotic half of each pair and leaves the S/I/R
        // headings alone. The headings run from X26 to X196, so a code in the rows below names the
        // column where it must land.
        for (int c = microreports::FirstAntibioticPair; c <= microreports::LastAntibioticPair; c += 2)
            headings[c] = QStringLiteral("X%1").arg(c);
        spread = microreports::SpreadAntibiotics(headings, {spreadRow("1", "E. coli", "NEW", "1", "R"),
                                                            spreadRow("2", "E. coli", "X196", "2", "S")});
        QCOMPARE(cellsOf(spread), (QStringList{"1:196=2", "1:197=S"}));
        QVERIFY(!headings.contains(QStringLiteral("NEW")));

        // A member row whose code found no pair keeps its result in sight: it
        // is not hidden under a first row that does not hold it.
        headings[microreports::LastAntibioticPair] = QString();
        spread = microreports::SpreadAntibiotics(headings, {spreadRow("4", "E. coli", "X26", "3", "R"),
                                                            spreadRow("4", "E. coli", "LAST", "4", "S"),
                                                            spreadRow("4", "E. coli", "NEW", "5", "S"),
                                                            spreadRow("4", "E. coli", "X28", "6", "I")});
        QCOMPARE(cellsOf(spread),
                 (QStringList{"0:26=3", "0:27=R", "0:196=4", "0:197=S", "0:28=6", "0:29=I"}));
        // LAST and X28 are written on row 0 and their own rows are hidden. NEW in row 2 stays
        // shown. The miss does not end the group: row 3 after it is still placed under row 0.
        QCOMPARE(spread.hidden, (QList<bool>{false, true, false, true}));
    }

    void antibioticsSpreadAsLaidMatchTheRowsReadOneByOne()
    {
        // The results list as a Start lays it: an isolate's rows share one list
        // of its texts, each with its own code, result and S/I/R; the faeces
        // rows follow. Spread from those lists, the groups, pairs and hidden
        // rows are those of the same rows read cell by cell.
        auto cellsOf = [](int sample, const QString& organism) {
            // As many cells as a result line has. Only the ones that decide the group are filled:
            // the two dates, the sample number in column 3 and the organism in column 17.
            QStringList cells(27);
            cells[0] = cells[1] = QStringLiteral("10 Mar 2026");
            cells[3] = QString::number(sample);
            cells[17] = organism;
            return cells;
        };
        auto working = [](const QStringList& cells, const QString& code, const QString& result, const QString& rsi) {
            microreports::WorkingRow w;
            w.resultCells = cells;
            // The row's own cells hold the code, result and S/I/R for columns 9 to 11, next to the
            // list it shares with its neighbours. A row without a code gets none, as for an
            // isolate without sensitivities.
            if (!code.isEmpty())
                w.ownResultCells = {{9, code}, {10, result}, {11, rsi}};
            return w;
        };
        // Qt lists share their data when copied, so the two rows made from coli2 point at the same
        // texts. coli3 and coli3Again are built separately and are equal only in what they hold. A
        // grouping that compared only the shared data would split sample 3's E. coli.
        const QStringList coli2 = cellsOf(2, QStringLiteral("E. coli"));
        const QStringList coli3 = cellsOf(3, QStringLiteral("E. coli"));
        // A second list of the same texts: grouped by what it holds.
        const QStringList coli3Again = cellsOf(3, QStringLiteral("E. coli"));
        const QList<microreports::WorkingRow> isolates = {
            working(cellsOf(1, QStringLiteral("S. aureus")), {}, {}, {}),
            working(coli2, QStringLiteral("AMP"), QStringLiteral("12"), QStringLiteral("R")),
            working(coli2, QStringLiteral("GEN"), {}, QStringLiteral("S")),
            working(coli3, QStringLiteral("GEN"), QStringLiteral("8"), QStringLiteral("I")),
            working(coli3Again, QStringLiteral("CIP"), {}, QStringLiteral("S")),
            working(cellsOf(3, QStringLiteral("Klebsiella")), QStringLiteral("AMP"), QStringLiteral("4"),
                    QStringLiteral("R")),
        };
        // Faeces rows, here shorter than the organism's column; a sample's
        // second row falls under its first like any other.
        const QList<QStringList> faeces = {{"10 Mar 2026", "10 Mar 2026", {}, "4"},
                                           {"10 Mar 2026", "10 Mar 2026", {}, "4"}};

        QList<microreports::SpreadRow> oneByOne;
        // Column 1 is passed before column 0 because that is the order of SpreadRow's two dates.
        // Reading through resultCell brings the shared list and the row's own cells together.
        for (const auto& w : isolates)
            oneByOne.append({w.resultCell(1), w.resultCell(0), w.resultCell(3), w.resultCell(17), w.resultCell(9),
                             w.resultCell(10), w.resultCell(11)});
        // The faeces lists have four cells. value() gives an empty text for a column past the end,
        // where the index operator must not be used.
        for (const auto& f : faeces)
            oneByOne.append({f.value(1), f.value(0), f.value(3), f.value(17), f.value(9), f.value(10), f.value(11)});
        QStringList expectedHeadings = microreports::ResultsListHeadings();
        const auto expected = microreports::SpreadAntibiotics(expectedHeadings, oneByOne);

        QStringList headings = microreports::ResultsListHeadings();
        QList<microreports::SpreadCell> cells;
        // This form reads the laid rows directly and hands each cell to the callback instead of
        // returning a list. The rows are numbered through, isolates 0 to 5 and then faeces 6 and
        // 7.
        const QList<bool> hidden = microreports::SpreadAntibiotics(
            headings, isolates, faeces, [&](int row, int col, const QString& text) { cells.append({row, col, text}); });
        QCOMPARE(headings, expectedHeadings);
        QCOMPARE(hidden, expected.hidden);
        // Row 2 falls under row 1 and row 4 under row 3. Row 5 has the same sample number as row 3
        // but another organism, so it starts a group. Row 7 falls under row 6 although neither has
        // a code. The fixed list is needed because the two forms could agree on a wrong answer.
        QCOMPARE(hidden, (QList<bool>{false, false, true, false, true, false, false, true}));
        auto text = [](const QList<microreports::SpreadCell>& list) {
            QStringList out;
            for (const auto& c : list)
                out << QStringLiteral("%1:%2=%3").arg(c.row).arg(c.col).arg(c.text);
            return out;
        };
        QCOMPARE(text(cells), text(expected.cells));
        QCOMPARE(text(cells), (QStringList{"1:26=12", "1:27=R", "1:28=", "1:29=S", "3:28=8", "3:29=I", "3:30=",
                                           "3:31=S", "5:26=4", "5:27=R"}));
    }

    // ---- grids that no run fills ----

    void realColPosIsTheLeftOfTheColumn_data()
    {
        // A width of 0 is a hidden column, and the expected left edge is the sum of the widths
        // before the column: 100 + 200 = 300 in the first row, 100 + 0 + 0 = 100 in the second.
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("left");
        QTest::newRow("after shown columns") << QList<int>{100, 200, 300} << 2 << 300;
        QTest::newRow("after hidden columns") << QList<int>{100, 0, 0, 50} << 3 << 100;
        QTest::newRow("column 0 has none") << QList<int>{100, 200} << 0 << -1;
        QTest::newRow("only hidden columns before it") << QList<int>{0, 0, 100} << 2 << -1;
    }
    void realColPosIsTheLeftOfTheColumn()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, col);
        QFETCH(int, left);
        // A position exists only when the widths before the column add up to more than 0. The -1
        // is put in by the test for "none" and cannot be mistaken for a sum of widths.
        QCOMPARE(microreports::RealColPos(widths, col).value_or(-1), left);
    }

    void sampleCountsOneRowPerSampleOfEverySite()
    {
        addSample({.typed = 1});
        addFaeces(1, QStringLiteral("Negative"), QStringLiteral("Negative"));
        addUrine(1, QStringLiteral("5"), QString());
        // Two of these three tests have a column of their own. "Other" has none and must not show
        // up in any count.
        for (const auto& [test, result] : QList<std::pair<QString, QString>>{
                 {"RedSub", "1"}, {"RSV", "Neg"}, {"Other", "x"}})
            db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, ?, ?)",
                     {stored(1), test, result});
        // A sample of a site not in any list is counted too.
        addSample({.typed = 2, .site = QStringLiteral("Sputum")});
        // No site is chosen, and this grid still reads the samples of both sites. The counts by
        // group and the working grids return nothing for the same query.
        auto q = query({});
        const auto rows = microreports::SampleCounts(q, double(microreporttest::Offset));
        QCOMPARE(rows.size(), 2);
        // The age is taken at the sample date: born on 1 June 1980, the patient is still 45 on 10
        // March 2026.
        QCOMPARE(rows[0].mid(0, 5), (QStringList{"1", "Mary Walsh", "F", "45Y", "10 Mar 2026"}));
        // Rota, Adeno, OBO ... then WCC, RCC, Crystals, Casts, RedSub, RSV: three generic
        // results multiply none of the counts.
        QCOMPARE(rows[0].mid(5), (QStringList{"1", "1", "0", "0", "0", "0", "0", "0", "0", "1", "1", "0", "0", "1", "1"}));
        QCOMPARE(rows[1][0], QStringLiteral("2"));
        q.result = SurveillanceResult::Negative;
        QVERIFY(microreports::SampleCounts(q, 0).isEmpty());
    }

    void listedSiteResultsReadEveryMicroSSSite()
    {
        addSample({.typed = 1, .site = QStringLiteral("Sputum")});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        // The record is set to another day than the sample's 10 March. The row expected below
        // begins with 05 Mar 2026, which shows that its date comes from the isolate's record.
        db::exec(0, "UPDATE Isolates SET RecordDateTime = ?", {QDateTime(QDate(2026, 3, 5), QTime(9, 0))});
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"));
        // The row shows the stored antibiotic name and not the code AMP, so the two are made
        // different here.
        db::exec(0, "UPDATE Sensitivities SET Antibiotic = 'Ampicillin'");
        auto found = microreports::ResultsOfListedSites(query({}), double(microreporttest::Offset));
        QVERIFY(found.rows.isEmpty()); // Sputum is in no list
        // InUse is 0, and the site is still read: a site taken out of use keeps its results in
        // this grid. The order number 9 puts it at the end, where the check below looks for it.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('MicroSS', 'SP', 'Sputum', 9, 0)");
        found = microreports::ResultsOfListedSites(query({}), double(microreporttest::Offset));
        QCOMPARE(found.sites.last(), QStringLiteral("Sputum"));
        QCOMPARE(found.rows.size(), 1);
        QCOMPARE(found.rows[0], (QStringList{"05 Mar 2026", "1", "C100", "01/06/1980", "F", "Dr Green", "Sputum",
                                             "Coliforms", "E. coli", "Heavy growth", "", "Ampicillin", "R"}));
        db::exec(0, "DELETE FROM Lists WHERE ListType = 'MicroSS'");
        // The sites come from the MicroSS list alone, so without its entries there is nothing to
        // read, even though the Sputum sample and its isolate are still stored.
        QVERIFY(microreports::ResultsOfListedSites(query({}), 0).sites.isEmpty());
    }

    // ---- the comments view ----

    void commentTabsMatchTheStoredWordExactly_data()
    {
        QTest::addColumn<QString>("discipline");
        // The index of the tab that must show the comment, or -1 when it belongs to none of them.
        QTest::addColumn<int>("tab");
        QTest::newRow("consultant") << "MicroConsultant" << 3;
        // This row and the next differ only in their capitals, and only the first finds tab 4. A
        // comparison that ignored case would fail the second.
        QTest::newRow("C. difficile stored in capitals") << "MICROCDIFF" << 4;
        QTest::newRow("C. difficile stored otherwise has no tab") << "MicroCDiff" << -1;
        QTest::newRow("demographic") << "Demographic" << 0;
        QTest::newRow("CSF and fluid") << "CSFFluid" << 5;
        QTest::newRow("a discipline of another department") << "Biochemistry" << -1;
    }
    void commentTabsMatchTheStoredWordExactly()
    {
        QFETCH(QString, discipline);
        QFETCH(int, tab);
        // The comment starts with a line break that the tab must not show. No sample is added,
        // because the comments are read by the stored sample number alone.
        addComment(1, discipline, QStringLiteral("\r\nSeen"));
        const auto texts = microreports::SurveillanceComments(stored(1));
        // The tabs that do not match must be empty, so a comment shown twice fails too. With -1 no
        // index matches, and all tabs have to be empty.
        for (int k = 0; k < microreports::CommentTabCount; ++k)
            QCOMPARE(texts[size_t(k)], k == tab ? QStringLiteral("Seen") : QString());
    }
};

QV_TEST(TestSurveillanceWorking)
#include "tst_surveillanceworking.moc"
