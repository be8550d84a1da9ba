// The surveillance search: which samples and records make the General lines,
// what each line shows, the Other Counts by site, age group and sex, and the
// site groups of the C & S counts grid.
#include "SurveillanceFixture.h"
#include <QScopeGuard>
#include <QTest>

using namespace surveillancetest;
using microreports::SurveillanceResult;

namespace {

namespace tst_surveillance {

// Column of the General grid by its heading.
int col(const QString& heading)
{
    const auto& cols = microreports::GeneralColumns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].heading == heading)
            return c;
    // An unknown heading gives -1. Helpers such as numbers() use the result directly as an index,
    // so the heading must match one of GeneralColumns() letter for letter.
    return -1;
}

// Keeps the order of the lines, so comparing the result checks the sorting as well as the
// selection. A sample with several lines appears several times.
QStringList numbers(const microreports::GeneralSearch& s)
{
    QStringList out;
    for (const auto& line : s.lines)
        out << line.cells[col(QStringLiteral("laboratory Number"))];
    return out;
}

// The antibiotic cells of a line as "code=RSI/Result".
QStringList antibiotics(const microreports::GeneralSearch& s, int line)
{
    // The line holds pairs of column and text for its filled antibiotics only, not a cell for
    // every code, so the code has to be worked out from the column number.
    QStringList out;
    const auto& cells = s.lines[line].antibiotics;
    for (qsizetype i = 0; i < cells.size(); i += 2) {
        // Each code's two cells side by side: S/I/R, then the result.
        const int column = cells[i].first;
        QString pair = QStringLiteral("?");
        // A pair is accepted only if the next entry is the neighbouring column and the first one
        // sits at an even distance from the fixed columns. Otherwise "?" remains in the text and
        // the comparison fails instead of showing a wrong pairing.
        if (i + 1 < cells.size() && cells[i + 1].first == column + 1 && (column - microreports::GeneralFixedColumns) % 2 == 0)
            pair = cells[i].second + QLatin1Char('/') + cells[i + 1].second;
        // Two columns belong to each code. With 70 fixed columns, columns 70 and 71 give index 0
        // and column 72 gives index 1.
        out << s.antibioticCodes[(column - microreports::GeneralFixedColumns) / 2] + QLatin1Char('=') + pair;
    }
    return out;
}

} // namespace tst_surveillance

} // namespace

using namespace tst_surveillance;

// Each test stores samples and their records through the fixture's helpers, builds a query,
// changes the fields it is about and compares the result of the microreports reads. The sample's
// typed number identifies it in the lines, and cells are found by heading through col().
class TestSurveillance : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSurveillance(); }

    void generalLayoutKeepsTheLaboratoryHeadings()
    {
        // The headings are compared exactly as they stand, because col() finds columns by the same
        // text. A changed spelling or a shifted position breaks these checks first.
        const auto& cols = microreports::GeneralColumns();
        QCOMPARE(cols.size(), microreports::GeneralFixedColumns);
        QCOMPARE(cols[3].heading, QStringLiteral("laboratory Number"));
        QCOMPARE(cols[27].heading, QStringLiteral("Glocose mmol/L"));
        QCOMPARE(cols[28].heading, QStringLiteral("Proteing/L"));
        QCOMPARE(cols[32].heading, QStringLiteral("Crypo"));
        QCOMPARE(cols[36].width, 3680);
        QCOMPARE(cols[69].heading, QStringLiteral("BATScreenComment"));
        // Every antibiotic adds two columns to the fixed ones: 70 + 2 * 65 = 200, and 70 + 2 * 70
        // = 210.
        QCOMPARE(microreports::GeneralColumnCount(65), 200);
        QCOMPARE(microreports::GeneralColumnCount(70), 210);
    }

    // The stored sample is one the default query would find, so the empty results come from the
    // empty site list. No site chosen means nothing, not every site.
    void noSiteChosenReadsNothing()
    {
        addSample({});
        QVERIFY(general(query({})).lines.isEmpty());
        QVERIFY(microreports::OtherCounts(query({})).isEmpty());
    }

    // The two sites differ only by the apostrophe. Each search must find its own sample alone, so
    // the apostrophe can neither break the search nor be dropped from it.
    void siteIsMatchedExactlyWithItsApostrophe()
    {
        addSample({.typed = 1, .site = QStringLiteral("St Mary's")});
        addSample({.typed = 2, .site = QStringLiteral("St Marys")});
        QCOMPARE(numbers(general(query({QStringLiteral("St Mary's")}))), QStringList{"1"});
        QCOMPARE(numbers(general(query({QStringLiteral("St Marys")}))), QStringList{"2"});
    }

    // A year is read another way than a month (from the sites' samples rather
    // than from the period's), so both are checked at both ends, by every read.
    void periodTakesWholeDays_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDateTime>("taken");
        QTest::addColumn<bool>("listed");
        // Both periods end on 31 March 2026, the end that query() sets; the test changes only the
        // start. That is why 1 April 2026 is the day after the period in both groups.
        const QDate month(2026, 3, 1), year(2025, 4, 1);
        QTest::newRow("first day at midnight") << month << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << true;
        QTest::newRow("last day half a minute before midnight")
            << month << QDateTime(QDate(2026, 3, 31), QTime(23, 59, 30)) << true;
        QTest::newRow("day after the period") << month << QDateTime(QDate(2026, 4, 1), QTime(0, 0)) << false;
        QTest::newRow("day before the period") << month << QDateTime(QDate(2026, 2, 28), QTime(23, 59)) << false;
        QTest::newRow("year: first day at midnight") << year << QDateTime(year, QTime(0, 0)) << true;
        QTest::newRow("year: last day half a minute before midnight")
            << year << QDateTime(QDate(2026, 3, 31), QTime(23, 59, 30)) << true;
        QTest::newRow("year: day after the period") << year << QDateTime(QDate(2026, 4, 1), QTime(0, 0)) << false;
        QTest::newRow("year: day before the period") << year << QDateTime(QDate(2025, 3, 31), QTime(23, 59)) << false;
    }
    // One sample gets an isolate, a faeces result and a log entry, so each of the five reads has
    // something to find. They must all agree whether the sample lies in the period, because the
    // tabs are read separately.
    void periodTakesWholeDays()
    {
        QFETCH(QDate, from);
        QFETCH(QDateTime, taken);
        QFETCH(bool, listed);
        addSample({.sampleDate = taken});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addFaeces(1, QStringLiteral("Negative"));
        addLog(1, QStringLiteral("A"), taken);
        microreports::SurveillanceQuery q = query();
        q.from = from;
        const int expected = listed ? 1 : 0;
        QCOMPARE(general(q).lines.size(), expected);
        QCOMPARE(microreports::OtherCounts(q).size(), expected);
        // The isolate counts are checked only for being empty or not, while the other reads must
        // give exactly one row for a sample in the period.
        QCOMPARE(microreports::IsolateCounts(q).isEmpty(), !listed);
        QCOMPARE(microreports::WorkingIsolateRows(q, double(microreporttest::Offset)).size(), expected);
        QCOMPARE(microreports::WorkingFaecesRows(q, double(microreporttest::Offset)).size(), expected);
    }

    // Two Coliforms isolates are tested against overlapping antibiotics: AMP for both, GEN only
    // for the first, CIP only for the second. This shows both the merging of different codes and
    // the clash on the same one.
    void isolatesOfOneGroupShareALineUnlessFluCovid()
    {
        addSample({});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addIsolate(1, 2, QStringLiteral("Coliforms"), QStringLiteral("Klebsiella"));
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("S"));
        addSensitivity(1, 2, QStringLiteral("AMP"), QStringLiteral("S"), QStringLiteral("12"));
        addSensitivity(1, 2, QStringLiteral("CIP"), QStringLiteral("I"));

        auto q = query();
        const auto shared = general(q);
        QCOMPARE(shared.lines.size(), 1);
        // The codes come out sorted, although CIP was added last. The order matters because
        // antibiotics() turns a column number into a code through this list.
        QCOMPARE(shared.antibioticCodes, (QStringList{"AMP", "CIP", "GEN"}));
        // The shared line keeps the name of its first isolate, even though its AMP result comes
        // from the second.
        QCOMPARE(shared.lines[0].cells[col(QStringLiteral("Organism Name"))], QStringLiteral("E. coli"));
        // The later isolate wins where both were tested against one antibiotic.
        QCOMPARE(antibiotics(shared, 0), (QStringList{"AMP=S/12", "CIP=I/", "GEN=S/"}));

        q.fluCovid = true;
        const auto each = general(q);
        QCOMPARE(each.lines.size(), 4);
        QCOMPARE(each.lines[2].cells[col(QStringLiteral("Organism Name"))], QStringLiteral("Klebsiella"));
        QCOMPARE(antibiotics(each, 1), QStringList{"GEN=S/"});
    }

    // Only neighbouring isolates of one group share a line. Proteus is in Coliforms like E. coli,
    // but the Staphylococci isolate stands between them, so there are three lines and not two.
    void groupsOfOneSampleMakeTheirOwnLines()
    {
        addSample({});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addIsolate(1, 2, QStringLiteral("Staphylococci"), QStringLiteral("S. aureus"));
        addIsolate(1, 3, QStringLiteral("Coliforms"), QStringLiteral("Proteus"));
        const auto s = general(query());
        QStringList organisms;
        for (const auto& line : s.lines)
            organisms << line.cells[col(QStringLiteral("Organism Name"))];
        QCOMPARE(organisms, (QStringList{"E. coli", "S. aureus", "Proteus"}));
    }

    void resultTypeChoosesTheSamples_data()
    {
        // The numbers are cast to SurveillanceResult in the test: 0 takes all samples, 1 the
        // positive and 2 the negative ones.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("all: every sample, with or without isolates") << 0 << QStringList{"1", "2", "3", "4"};
        QTest::newRow("positive: logged samples with an isolate not negative") << 1 << QStringList{"1"};
        QTest::newRow("negative: logged samples' negative results only") << 2 << QStringList{"2"};
    }
    // Sample 1 is logged with a real isolate, sample 2 is logged with a negative result, sample 3
    // is logged without isolates, and sample 4 has an isolate but no log entry. Samples 3 and 4
    // therefore appear only when all are asked for.
    void resultTypeChoosesTheSamples()
    {
        QFETCH(int, type);
        QFETCH(QStringList, listed);
        // Listed latest first.
        for (int k = 1; k <= 4; ++k)
            addSample({.typed = k, .sampleDate = QDateTime(QDate(2026, 3, 20 - k), QTime(9, 0))});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addIsolate(2, 1, QStringLiteral("Negative Results"), QStringLiteral("No growth"));
        addIsolate(4, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        // Sample 4 is left out on purpose: its isolate would make it positive, and only the
        // missing log entry keeps it from that list.
        for (int k : {1, 2, 3})
            addLog(k, QStringLiteral("D"), QDateTime(QDate(2026, 3, 21), QTime(10, 0)));
        auto q = query();
        q.result = SurveillanceResult(type);
        QCOMPARE(numbers(general(q)), listed);
    }

    // Joining the sample to its two log entries must not double the line. The later entry supplies
    // the validation date, 12 March rather than 11 March.
    void sampleLoggedInTwoSectionsIsListedOnce()
    {
        addSample({});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"));
        addLog(1, QStringLiteral("A"), QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
        addLog(1, QStringLiteral("D"), QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
        for (int type : {0, 1}) {
            auto q = query();
            q.result = SurveillanceResult(type);
            // This gives one line per antibiotic, and the sample has only one. A second line could
            // then come only from the second log entry.
            q.fluCovid = true;
            const auto s = general(q);
            QCOMPARE(s.lines.size(), 1);
            QCOMPARE(s.lines[0].cells[col(QStringLiteral("Date Validated"))], QStringLiteral("12 Mar 2026"));
        }
    }

    // A month, and a year on one core, look each chart up in the sample's row;
    // a year on several cores reads the feed in one go: each gives the chart's
    // newest row, a row without its time counting as the oldest.
    void phoneComesFromTheChartsNewestFeedRow_data()
    {
        // The period and the thread setting together choose the way the phone is read, so all four
        // combinations are run against the same expected numbers.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("threads");
        QTest::newRow("a month") << QDate(2026, 3, 1) << true;
        QTest::newRow("a year") << QDate(2025, 4, 1) << true;
        QTest::newRow("a month, one core") << QDate(2026, 3, 1) << false;
        QTest::newRow("a year, one core") << QDate(2025, 4, 1) << false;
    }

    void phoneComesFromTheChartsNewestFeedRow()
    {
        QFETCH(QDate, from);
        QFETCH(bool, threads);
        microreports::SetSurveillanceThreads(threads);
        // The setting outlives this test function. QCOMPARE returns from the function on failure,
        // so the guard is needed to restore the default on that path too.
        const auto asTheCoresAllow = qScopeGuard([] { microreports::SetSurveillanceThreads(std::nullopt); });
        addSample({.typed = 1, .chart = QStringLiteral("C100")});
        addSample({.typed = 2, .chart = QString()});
        addSample({.typed = 3, .chart = QStringLiteral("C300")});
        addSample({.typed = 4, .chart = QStringLiteral("C400")});
        // A chart with quotes and a backslash is matched as it stands.
        addSample({.typed = 5, .chart = QStringLiteral("o'b\"5\\")});
        // The feed has the chart in capitals and the sample has it in small letters, so the match
        // must ignore case as well as keep the quotes and the backslash.
        addFeedRow(QStringLiteral("O'B\"5\\"), QStringLiteral("0877777777"), QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        addFeedRow(QStringLiteral("C100"), QStringLiteral("0871111111"), QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        // Newer than the row above and written with a small c. It must win, so both spellings have
        // to be treated as one chart before the newest row is chosen.
        addFeedRow(QStringLiteral("c100"), QStringLiteral("0872222222"), QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
        // A feed row without a chart must not be matched to sample 2, which has no chart either;
        // its phone stays empty.
        addFeedRow(QString(), QStringLiteral("0873333333"), QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        addFeedRow(QStringLiteral("C300"), QStringLiteral("0874444444"), QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        // Added after the dated C300 row, so choosing the last row stored, or sorting a missing
        // time as newest, would give the wrong number.
        addFeedRow(QStringLiteral("C300"), QStringLiteral("0875555555"), QDateTime());
        addFeedRow(QStringLiteral("C400"), QStringLiteral("0876666666"), QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        // The newest C400 row has no phone. The result is an empty phone and not the older
        // 0876666666, because the row is chosen by its time alone.
        addFeedRow(QStringLiteral("C400"), QString(), QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
        auto q = query();
        q.from = from;
        // The General search alone, and the screen's Start, which reads a long
        // period's numbers beside its sample rows.
        for (const auto& s : {general(q), microreports::ReadSurveillanceTabs(q, double(microreporttest::Offset)).general}) {
            QCOMPARE(s.lines.size(), 5);
            // The phones are gathered by laboratory number, so the check does not depend on the
            // order of the lines.
            QMap<QString, QString> phone;
            for (const auto& line : s.lines)
                phone[line.cells[col(QStringLiteral("laboratory Number"))]] = line.cells.value(col(QStringLiteral("Phone")));
            QCOMPARE(phone.value("1"), QStringLiteral("0872222222"));
            QCOMPARE(phone.value("2"), QString());
            QCOMPARE(phone.value("3"), QStringLiteral("0874444444"));
            QCOMPARE(phone.value("4"), QString());
            QCOMPARE(phone.value("5"), QStringLiteral("0877777777"));
        }
    }

    // Sample 1 has no comment rows and must still be listed with two empty cells. Sample 2 has
    // three comment rows and must still give only one line.
    void sampleWithoutCommentsIsListed()
    {
        addSample({.typed = 1});
        addSample({.typed = 2});
        addComment(2, QStringLiteral("MicroCS"), QStringLiteral("Scientist note"));
        addComment(2, QStringLiteral("MicroConsultant"), QStringLiteral("Consultant note"));
        // This kind of comment has no cell to go to. It must not appear in either of the two
        // checked columns.
        addComment(2, QStringLiteral("MicroGeneral"), QStringLiteral("Not shown"));
        const auto s = general(query());
        QCOMPARE(s.lines.size(), 2);
        QMap<QString, QStringList> notes;
        for (const auto& line : s.lines)
            notes[line.cells[col(QStringLiteral("laboratory Number"))]] =
                QStringList{line.cells[col(QStringLiteral("Scientist Comments"))],
                            line.cells[col(QStringLiteral("Consultant Comments"))]};
        QCOMPARE(notes.value("1"), (QStringList{"", ""}));
        QCOMPARE(notes.value("2"), (QStringList{"Scientist note", "Consultant note"}));
    }

    // Values from the urine, faeces, CSF and generic results meet in one line. Stored texts such
    // as "25|0|255" are cut at the first bar, so the cell shows 25.
    void lineShowsFirstFieldsAndGenericResults()
    {
        addSample({});
        addUrine(1, QStringLiteral("25|0|255"), QStringLiteral("3"));
        addFaeces(1, QStringLiteral("Positive|255|0"));
        // Written directly to the table, so the sample number has to go through stored() to belong
        // to the sample added above.
        db::exec(0, "INSERT INTO CSFResults (SampleID, WCC0, Appearance0) VALUES (?, '12', 'Clear')", {stored(1)});
        microreporttest::generic(1, QStringLiteral("CSFHaem4"), QStringLiteral("7"));
        microreporttest::generic(1, QStringLiteral("BATScreenComment"), QStringLiteral("Done"));
        // A generic result whose name is not among the columns. It must neither fail the search
        // nor add a second line.
        microreporttest::generic(1, QStringLiteral("RSV"), QStringLiteral("Not a column"));
        const auto s = general(query());
        QCOMPARE(s.lines.size(), 1);
        const QStringList& c = s.lines[0].cells;
        QCOMPARE(c[col(QStringLiteral("Sample Date"))], QStringLiteral("10 Mar 2026"));
        QCOMPARE(c[col(QStringLiteral("DOB"))], QStringLiteral("01/06/1980"));
        QCOMPARE(c[col(QStringLiteral("WCC"))], QStringLiteral("25"));
        // The second urine value fills two columns, Cell Count and RCC/CMM. The column WCC takes
        // the first urine value, while WCC/CMM comes from the CSF row.
        QCOMPARE(c[col(QStringLiteral("Cell Count"))], QStringLiteral("3"));
        QCOMPARE(c[col(QStringLiteral("RCC/CMM"))], QStringLiteral("3"));
        QCOMPARE(c[col(QStringLiteral("Rota"))], QStringLiteral("Positive"));
        QCOMPARE(c[col(QStringLiteral("WCC/CMM"))], QStringLiteral("12"));
        QCOMPARE(c[col(QStringLiteral("Appearance"))], QStringLiteral("Clear"));
        QCOMPARE(c[col(QStringLiteral("WCC2"))], QStringLiteral("7"));
        QCOMPARE(c[col(QStringLiteral("BATScreenComment"))], QStringLiteral("Done"));
        QCOMPARE(c[col(QStringLiteral("Site"))], QStringLiteral("Urine"));
    }

    void gpClinicianTabTakesTheChosenLines_data()
    {
        // The numbers are cast to SurveillanceCopy: -1 is no option, 0 GP, 1 clinician and 2 ward.
        // The ward text matters only for the last one.
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("no option: nothing") << -1 << QString() << QStringList{};
        QTest::newRow("GP: lines with a GP") << 0 << QString() << QStringList{"1"};
        QTest::newRow("Clinician: lines with a clinician") << 1 << QString() << QStringList{"2"};
        QTest::newRow("Ward: lines of the chosen ward") << 2 << QStringLiteral("Ward 3") << QStringList{"1", "2"};
    }
    void gpClinicianTabTakesTheChosenLines()
    {
        QFETCH(int, copy);
        QFETCH(QString, ward);
        QFETCH(QStringList, copied);
        // Sample 1 has a GP but no clinician, sample 2 a clinician but no GP, and sample 3 has
        // neither and lies in another ward. Each option thus picks a different set, and the
        // falling dates fix the order of the lines.
        addSample({.typed = 1, .sampleDate = QDateTime(QDate(2026, 3, 12), QTime(9, 0)), .clinician = QString()});
        addSample({.typed = 2, .sampleDate = QDateTime(QDate(2026, 3, 11), QTime(9, 0)), .gp = QString()});
        addSample({.typed = 3, .sampleDate = QDateTime(QDate(2026, 3, 10), QTime(9, 0)), .gp = QString(),
                .clinician = QString(), .ward = QStringLiteral("Ward 4")});
        auto q = query();
        q.copy = microreports::SurveillanceCopy(copy);
        q.ward = ward;
        QStringList got;
        // The choice only flags lines; the General list itself still holds all three samples.
        for (const auto& line : general(q).lines)
            if (line.toGPClinician)
                got << line.cells[col(QStringLiteral("laboratory Number"))];
        QCOMPARE(got, copied);
    }

    void ageGroupByWholeYearsOnTheCalendar_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("on");
        QTest::addColumn<QString>("group");
        // The reference day for most rows. Born on 11 March 2021 a child is still 4 on this day;
        // born on 10 March 2021 it is 5 and moves to the next group.
        const QDate on(2026, 3, 10);
        QTest::newRow("4 years") << QDate(2021, 6, 1) << on << "0-4";
        QTest::newRow("day before the 5th birthday") << QDate(2021, 3, 11) << on << "0-4";
        QTest::newRow("5th birthday") << QDate(2021, 3, 10) << on << "5-14";
        QTest::newRow("14 years") << QDate(2011, 6, 1) << on << "5-14";
        QTest::newRow("15 years") << QDate(2011, 1, 1) << on << "15-44";
        QTest::newRow("45 years") << QDate(1981, 1, 1) << on << "45-60";
        // A person of 60 still belongs to "45-60". The group "60+" begins at the 61st birthday, as
        // the next row shows.
        QTest::newRow("60 years") << QDate(1965, 6, 1) << on << "45-60";
        QTest::newRow("61st birthday") << QDate(1965, 3, 10) << on << "60+";
        QTest::newRow("born on 29 February, a year later on 28 February") << QDate(2024, 2, 29) << QDate(2025, 2, 28)
                                                                          << "0-4";
        QTest::newRow("born on the sample day") << on << on << "0-4";
        // Without a usable date of birth the group is empty. Counting such a sample as age 0 would
        // swell the youngest group.
        QTest::newRow("no date of birth") << QDate() << on << "";
        QTest::newRow("born after the sample") << QDate(2026, 3, 11) << on << "";
    }
    void ageGroupByWholeYearsOnTheCalendar()
    {
        QFETCH(QDate, dob);
        QFETCH(QDate, on);
        QFETCH(QString, group);
        QCOMPARE(microreports::AgeGroup(dob, on), group);
    }

    void otherCountsGroupBySiteAgeAndSex()
    {
        const QDateTime on(QDate(2026, 3, 10), QTime(9, 0));
        // The sample day is 10 March 2026, so this patient turns 61 that day and falls in "60+".
        // The next one, born in June 1965, is still 60 and falls in "45-60".
        addSample({.typed = 1, .site = QStringLiteral("Urine"), .dob = QDateTime(QDate(1965, 3, 10), QTime(0, 0)), .sex = QStringLiteral("M")});
        addSample({.typed = 2, .site = QStringLiteral("Urine"), .dob = QDateTime(QDate(1965, 6, 10), QTime(0, 0)), .sex = QStringLiteral("M")});
        // A null sex here and an empty one in the next sample both become "U", so samples 3 and 4
        // share one row.
        addSample({.typed = 3, .site = QStringLiteral("Faeces"), .dob = QDateTime(QDate(2021, 6, 1), QTime(0, 0)), .sex = QVariant()});
        addSample({.typed = 4, .site = QStringLiteral("Faeces"), .dob = QDateTime(QDate(2021, 6, 1), QTime(0, 0)), .sex = QString()});
        addSample({.typed = 5, .site = QStringLiteral("Faeces"), .dob = QVariant(), .sex = QStringLiteral("F")});
        // Negative results count as well: the columns count tests carried out, not positive
        // findings.
        addFaeces(3, QStringLiteral("Negative"), QStringLiteral("Negative"));
        // RSV and RedSub rows of one sample count it once in each faeces column.
        microreporttest::generic(3, QStringLiteral("RSV"), QStringLiteral("Negative"));
        microreporttest::generic(3, QStringLiteral("RedSub"), QStringLiteral("Positive"));
        // The faeces row totals 4 from Rota, Adeno, RSub and RSV, so this result adds nothing to
        // it.
        microreporttest::generic(3, QStringLiteral("FluidGram"), QStringLiteral("Seen"));
        addUrine(1, QStringLiteral("10"), QStringLiteral("2"));
        addUrine(2, QStringLiteral("12"), QStringLiteral("2"));

        const auto rows = microreports::OtherCounts(query({QStringLiteral("Urine"), QStringLiteral("Faeces")}));
        QStringList keys;
        for (const auto& r : rows)
            keys << r.site + QLatin1Char('/') + r.ageGroup + QLatin1Char('/') + r.sex;
        // Sites are in alphabetical order, not in the order of the query. Within Faeces the group
        // without an age comes after "0-4".
        QCOMPARE(keys, (QStringList{"Faeces/0-4/U", "Faeces//F", "Urine/45-60/M", "Urine/60+/M"}));
        const auto& faecal = rows[0];
        QCOMPARE(faecal.counts[0], qint64(1)); // Rota
        QCOMPARE(faecal.counts[1], qint64(1)); // Adeno
        QCOMPARE(faecal.counts[13], qint64(1)); // RSub
        QCOMPARE(faecal.counts[14], qint64(1)); // RSV
        QCOMPARE(faecal.total(), qint64(4));
        // Row 2 is sample 2 and row 3 is sample 1, since "45-60" sorts before "60+". Each has one
        // urine sample, and the totals add their RCC counts to 2.
        QCOMPARE(rows[2].counts[9], qint64(1)); // WCC
        QCOMPARE(rows[3].counts[10], qint64(1)); // RCC
        QCOMPARE(microreports::OtherCountsTotals(rows).counts[10], qint64(2));
    }

    // A signed 16-bit number ends at 32767. The sum 30000 + 30000 passes it, 40000 passes it
    // within a single row, and the grand total of 100000 also passes the unsigned limit of 65535.
    void otherCountsTotalsPassThe16BitLimit()
    {
        microreports::OtherCountsRow a, b;
        a.counts[0] = 30000;
        b.counts[0] = 30000;
        b.counts[5] = 40000;
        const auto t = microreports::OtherCountsTotals({a, b});
        QCOMPARE(t.site, QStringLiteral("Totals"));
        QCOMPARE(t.counts[0], qint64(60000));
        QCOMPARE(t.total(), qint64(100000));
    }

    // A result is a first and a last row. Where first is greater than last, the range is empty and
    // there is nothing under the chosen row.
    void siteGroupsOfTheCountsGrid_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Two heading rows, then "Urine" with two rows under it, then "Faeces" alone.
        QTest::newRow("a site's rows up to the next site") << 2 << 3 << 4;
        QTest::newRow("a site's rows up to the end") << 5 << 6 << 6;
        QTest::newRow("a row under a site: nothing") << 3 << 4 << 3;
        QTest::newRow("heading row: nothing") << 1 << 2 << 1;
        QTest::newRow("last row with a site: nothing") << 7 << 8 << 7;
    }
    void siteGroupsOfTheCountsGrid()
    {
        // The row counts from 0 over the whole grid, heading rows included, so the first site
        // stands at row 2.
        QFETCH(int, row);
        QFETCH(int, first);
        QFETCH(int, last);
        // Only the first column is needed: a filled cell starts a site and the empty cells below
        // belong to it. Urine at 2 owns rows 3 and 4, Faeces at 5 owns row 6, and Blood at 7 has
        // nothing below it.
        const QStringList column0 = {"Laboratory", "Test Preformed", "Urine", "", "", "Faeces", "", "Blood"};
        // For an empty range only first > last is checked, not the exact numbers, so any empty
        // pair is accepted. A range with rows must match both ends.
        const auto got = microreports::SiteGroupRows(column0, row);
        if (first > last)
            QVERIFY(got.first > got.second);
        else
            QCOMPARE(got, std::make_pair(first, last));
    }
};

QV_TEST(TestSurveillance)
#include "tst_surveillance.moc"
