// The cumulative histories without their screens: the count choice, the
// sample headings, the flag rules, the biochemistry reads and cells, the
// chart's point table and the page split of the printout.
#include "CumulativeFixture.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "history/Cumulative.h"
#include <QTest>

using namespace cumtest;
using namespace qv::history;

namespace {

// Builds the key that the reads search by from a fixture patient. Called without an argument it
// matches samples that were added without a patient. The date of birth travels as dd/MM/yyyy text,
// and an invalid date becomes an empty string. Site and ignoreChart keep the defaults of
// CumulativeKey, so a test that needs other values sets them on the returned copy.
CumulativeKey keyOf(const Patient& p = Patient())
{
    CumulativeKey k;
    k.name = p.name;
    k.dob = p.dob.isValid() ? p.dob.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    k.chart = p.chart;
    k.sex = p.sex;
    return k;
}

// Keeps the order of the samples, so comparing the result with a list checks both which samples
// were found and that they came newest first.
QList<qint64> ids(const QList<CumulativeSample>& samples)
{
    QList<qint64> out;
    for (const CumulativeSample& s : samples)
        out << s.sampleId;
    return out;
}

// These bounds are wide enough to take in each sample date used in this file, so the range plays
// no part except in the test that passes its own dates. A sample dated outside them would drop out
// of filledGrid without a message.
const QDate kFrom(2000, 1, 1);
const QDate kTo(2030, 1, 1);

// Puts a grid together in the order the fill needs: samples first, as they are the columns, then
// one row for each test, then the results. Rows start with an empty range and no cells, and
// fillBioResults supplies both. The group decides whether results not yet validated are shown, and
// the limit of 0 asks for all samples.
CumulativeGrid filledGrid(const CumulativeKey& p, const QString& group)
{
    CumulativeGrid g;
    g.samples = bioSamples(p, kFrom, kTo, 0);
    for (const CumulativeTest& t : bioTests(p))
        g.rows << CumulativeRow{t.code, t.shortName, QString(), {}};
    fillBioResults(g, p, group);
    return g;
}

} // namespace

// Checks the history functions by their return values, first the pure ones (texts, flags, page
// split, chart) and then those that read samples, definitions and results from the database. Where
// a slot has a partner ending in _data, Qt Test runs it once for each row of that table, and the
// column names there must equal the QFETCH names. The database tests write their own rows through
// the fixture, then read them back with keyOf and filledGrid.
class TestCumulative : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row. Many tests
    // reuse sample numbers 1 and 2 and the code NA, so they count on not meeting rows left by the
    // one before.
    void init() { historytest::reset(); }

    // The text may differ in case and have blanks around it, but a number has to be one of the
    // listed choices: "First 7" has the right form and is still refused.
    void resultCountTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit"); // -1: fills nothing
        QTest::newRow("first five") << "First 5" << 5;
        QTest::newRow("first fifty, any case") << "first 50" << 50;
        QTest::newRow("starting text All") << "All" << 0;
        QTest::newRow("blanks around") << "  ALL " << 0;
        QTest::newRow("a number not listed") << "First 7" << -1;
        QTest::newRow("typed nonsense") << "lots" << -1;
    }
    void resultCountTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        // An empty optional and a limit of 0 mean different things: 0 asks for all samples, while
        // no value means the text is no choice at all. The -1 stands for the empty optional so
        // that one int column can express both.
        const std::optional<int> got = resultCountLimit(text);
        QCOMPARE(got.has_value() ? *got : -1, limit);
    }

    // The newest sample is not counted as a previous one, so 3 samples give 2. With 8 samples the
    // maximum is 7, but the number shown at first stops at 6.
    void previousSamplesCount_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("maximum");
        QTest::newRow("one sample") << 1 << 0 << 0;
        QTest::newRow("three") << 3 << 2 << 2;
        QTest::newRow("eight: six shown, up to seven") << 8 << 6 << 7;
    }
    void previousSamplesCount()
    {
        QFETCH(int, samples);
        QFETCH(int, shown);
        QFETCH(int, maximum);
        QCOMPARE(previousCount(samples).shown, shown);
        QCOMPARE(previousCount(samples).maximum, maximum);
    }

    // A time of exactly midnight is taken as a sample without a time, so the heading has the date
    // alone. An invalid date and time gives an empty heading instead of some default date.
    void headingDates()
    {
        QCOMPARE(headingDateText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QStringLiteral("01/03/24"));
        QCOMPARE(headingDateText(QDateTime(QDate(2024, 3, 1), QTime(9, 5))), QStringLiteral("01/03/24 09:05"));
        QCOMPARE(headingDateText(QDateTime()), QString());
    }

    // A leading < or > is dropped and the number behind it is compared, so "<1.5" is judged as
    // 1.5. Text without a number must give no flag. If it were read as 0, ">Clotted" would fall
    // below the low of 2 and be flagged Low.
    void flagRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flag");
        QTest::newRow("within range") << "5" << int(CumulativeFlag::None);
        QTest::newRow("above high") << "12" << int(CumulativeFlag::High);
        QTest::newRow("below low") << "1" << int(CumulativeFlag::Low);
        QTest::newRow("above plausible wins over high") << "600" << int(CumulativeFlag::AbovePlausible);
        QTest::newRow("below plausible") << "-3" << int(CumulativeFlag::BelowPlausible);
        QTest::newRow("less than below the low") << "<1.5" << int(CumulativeFlag::Low);
        QTest::newRow("greater than beyond plausible") << ">700" << int(CumulativeFlag::AbovePlausible);
        QTest::newRow("greater than within range") << ">5" << int(CumulativeFlag::None);
        QTest::newRow("a word") << "Haemolysed" << int(CumulativeFlag::None);
        QTest::newRow("greater than before a word is no 0 below the low") << ">Clotted" << int(CumulativeFlag::None);
        QTest::newRow("a lone less than is no 0 below the low") << "<" << int(CumulativeFlag::None);
        QTest::newRow("empty") << "" << int(CumulativeFlag::None);
    }
    void flagRules()
    {
        QFETCH(QString, text);
        QFETCH(int, flag);
        // With these limits a value can break two rules at once: 600 is above both 10 and 500, and
        // -3 is below both 2 and 0. The plausible limits have to win in both cases, so they must
        // be tested before the ordinary range.
        Limits l;
        l.low = 2;
        l.high = 10;
        l.plausibleLow = 0;
        l.plausibleHigh = 500;
        QCOMPARE(int(flagOf(text, l)), flag);
    }

    void flagLooks()
    {
        // "<5" against a low of 10: blue with yellow text, kept; the legend shows.
        Limits l;
        l.low = 10;
        l.high = 20;
        const FlagLook low = bioFlagLook(flagOf(QStringLiteral("<5"), l));
        QCOMPARE(low.back, QColor(0, 0, 255));
        QCOMPARE(low.fore, QColor(255, 255, 0));
        QVERIFY(!low.implausible);
        QVERIFY(low.legend);
        QCOMPARE(bioFlagLook(CumulativeFlag::High).back, QColor(255, 0, 0));
        QVERIFY(bioFlagLook(CumulativeFlag::AbovePlausible).implausible);
        // An invalid QColor means the look sets no background. An implausible value is marked by
        // its implausible member and not by a colour, and it does not call for the legend either.
        QVERIFY(!bioFlagLook(CumulativeFlag::BelowPlausible).back.isValid());
        QVERIFY(!bioFlagLook(CumulativeFlag::AbovePlausible).legend);
    }

    // Only plain numbers are rounded or padded to the decimals of the test. Anything else passes
    // through unchanged, so "<2" at two places stays "<2" and does not become "<2.00", and a lone
    // "." is not turned into a number.
    void resultsAtDecimals_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("dp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two places") << "5.456" << 2 << "5.46";
        QTest::newRow("whole") << "5.5" << 0 << "6";
        QTest::newRow("padded") << "4" << 1 << "4.0";
        QTest::newRow("less than kept") << "<2" << 2 << "<2";
        QTest::newRow("plus kept") << "+" << 1 << "+";
        QTest::newRow("point kept") << "." << 1 << ".";
    }
    void resultsAtDecimals()
    {
        QFETCH(QString, stored);
        QFETCH(int, dp);
        QFETCH(QString, shown);
        QCOMPARE(resultAtDecimals(stored, dp), shown);
    }

    // A page's capacity depends on its place. A single page takes 27 rows, but once there are more
    // the first page takes 24, a middle page 27 and the last up to 30. So 54 rows fit on two pages
    // (24 + 30), and one more row makes three (24 + 27 + 4). The parts must add up to the number
    // of rows, or the printout would lose or repeat some.
    void pageSplit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("one row") << 1 << QList<int>{1};
        QTest::newRow("27 on one page") << 27 << QList<int>{27};
        QTest::newRow("28: 24 then 4") << 28 << QList<int>{24, 4};
        QTest::newRow("54: 24 then 30") << 54 << QList<int>{24, 30};
        QTest::newRow("55: three pages") << 55 << QList<int>{24, 27, 4};
        QTest::newRow("81: last page full") << 81 << QList<int>{24, 27, 30};
    }
    void pageSplit()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, pages);
        QCOMPARE(cumulativePageRows(rows), pages);
    }

    // Dates are given newest first, and the start is the oldest one no more than 364 days before
    // the newest. The sample 365 days back is left out. One date gives that date itself, and an
    // empty list gives an invalid date, which a caller has to check for.
    void defaultPlotStartIsWithinAYear()
    {
        const QDate newest(2025, 6, 1);
        QCOMPARE(defaultPlotFrom({newest, newest.addDays(-100), newest.addDays(-364), newest.addDays(-365)}),
                 newest.addDays(-364));
        QCOMPARE(defaultPlotFrom({newest}), newest);
        QVERIFY(!defaultPlotFrom({}).isValid());
    }

    // A chart column as a history fills it: the number of the cell as shown.
    static ChartColumn column(const QDate& date, const QString& cell)
    {
        // The number decides whether and where a point is drawn, while the cell text goes along so
        // that the tip can show a qualifier. The number is an empty optional when the cell holds
        // no number.
        return ChartColumn{date, qv::chartNumber(cell), cell};
    }

    // Follows a whole table through buildChart: one entry for each day, the choice between two
    // samples of one day, cells that are no number, and the pixel positions.
    void chartPoints()
    {
        const QDate to(2025, 1, 11), from(2025, 1, 1);
        // Newest first; two samples on 05/01, the older one holds 4.
        const QList<ChartColumn> cols{column(to, QStringLiteral("10")), column(QDate(2025, 1, 5), QStringLiteral("6")),
                                      column(QDate(2025, 1, 5), QStringLiteral("4")),
                                      column(QDate(2025, 1, 3), QStringLiteral("NV")),
                                      column(from, QStringLiteral("2"))};
        // The span of 10 days gives 11 entries, as both ends count, and an entry's index is its
        // number of days after From. Both samples of 5 January fall on index 4. Since the columns
        // come newest first, the older one is handled last and its 4 is the value that stays. The
        // first entry lies at x = 580 and the last at 580 + 10 * 900 = 9580.
        const ChartTable t = buildChart(cols, from, to, 10060, 2200);
        QCOMPARE(t.days, 10);
        QCOMPARE(t.points.size(), 11);
        QCOMPARE(t.points[10].value, 10.0f);
        QCOMPARE(t.points[4].value, 4.0f);
        QCOMPARE(t.points[4].date, QStringLiteral("05/Jan/2025"));
        // An empty date is the mark of a day without a point. The table has an entry for such a
        // day all the same, so code that walks the points must look at the date and not at the
        // value.
        QVERIFY(t.points[2].date.isEmpty()); // "NV" is no point
        QCOMPARE(t.points[0].value, 2.0f);
        QVERIFY(t.points[1].date.isEmpty());
        // Step (10060 - 1060) / 10 = 900; top 11.
        QCOMPARE(t.points[0].x, 580);
        QCOMPARE(t.points[10].x, 9580);
        QCOMPARE(t.points[10].y, 200);
        QCOMPARE(t.maxText, QStringLiteral("11"));
        QCOMPARE(t.meanText, QStringLiteral("5.5"));
    }

    // Blanks and one leading < or > are allowed, and what remains must be a number as a whole, so
    // "12 H" is refused. Nought counts as a real value, which is why the function answers with an
    // optional: returning 0 for "no number" would draw withheld results as points at nought.
    void numberOfAShownResult_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("isPoint");
        QTest::addColumn<double>("number");
        QTest::newRow("a number") << "12.5" << true << 12.5;
        QTest::newRow("nought is a number") << "0" << true << 0.0;
        QTest::newRow("above the reportable range, at its number") << ">12.0" << true << 12.0;
        QTest::newRow("below it, at its number") << " < 0.5" << true << 0.5;
        QTest::newRow("withheld on the biochemistry history") << "NV" << false << 0.0;
        QTest::newRow("withheld on the haematology history") << "Not" << false << 0.0;
        QTest::newRow("implausible, hidden") << "*****" << false << 0.0;
        QTest::newRow("a word") << "Positive" << false << 0.0;
        QTest::newRow("a number followed by words") << "12 H" << false << 0.0;
        QTest::newRow("a lone qualifier") << ">" << false << 0.0;
        QTest::newRow("an empty cell") << "" << false << 0.0;
    }
    void numberOfAShownResult()
    {
        QFETCH(QString, shown);
        QFETCH(bool, isPoint);
        QFETCH(double, number);
        const std::optional<double> n = qv::chartNumber(shown);
        QCOMPARE(n.has_value(), isPoint);
        // The optional may only be read when it holds a value. In the rows that expect no point,
        // the 0.0 in the number column is just a filler and is not compared.
        if (isPoint)
            QCOMPARE(*n, number);
    }

    // Columns on 11/01 (the To date), 09/01 and 06/01; the chart's points as
    // their tips, newest first.
    void chartPointsOfCells_data()
    {
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QStringList>("tips");
        // Only the newest cell changes from row to row, so these two tips are expected each time.
        // A newest cell without a number must neither remove them nor move them to another day.
        const QStringList older{QStringLiteral("09/Jan/2025 8"), QStringLiteral("06/Jan/2025 6")};
        QTest::newRow("a number at the To date") << "10" << QStringList{QStringLiteral("11/Jan/2025 10")} + older;
        QTest::newRow("a withheld result is no point, not 0") << "NV" << older;
        QTest::newRow("the haematology history's withheld result is no point") << "Not" << older;
        QTest::newRow("a word is no point") << "Negative" << older;
        // The tip is made of the qualifier and the number, not of the cell text as it stands, so
        // ">12.0" is shown as ">12".
        QTest::newRow("a qualified value at its number, tipped with its qualifier")
            << ">12.0" << QStringList{QStringLiteral("11/Jan/2025 >12")} + older;
        QTest::newRow("without a value at the To date the newest value stays at its own date") << "" << older;
        QTest::newRow("nought is a point") << "0" << QStringList{QStringLiteral("11/Jan/2025 0")} + older;
    }
    // Draws the three columns and collects the tips of the days that have a point. The scale is
    // checked as well: for ">12.0" the top is 12 * 1.1 = 13.2, while for "0" or "NV" the older 8
    // is the largest value and the top is 8.8.
    void chartPointsOfCells()
    {
        QFETCH(QString, newest);
        QFETCH(QStringList, tips);
        const QDate to(2025, 1, 11), from(2025, 1, 1);
        const QList<ChartColumn> cols{column(to, newest), column(QDate(2025, 1, 9), QStringLiteral("8")),
                                      column(QDate(2025, 1, 6), QStringLiteral("6"))};
        const ChartTable t = buildChart(cols, from, to, 10060, 2200);
        QVERIFY(t.drawn());
        QStringList drawn;
        // Runs from the To date at index days down to From at index 0, which gives the tips newest
        // first, as the expected lists are written. Days with an empty date are skipped because
        // they have no point.
        for (int i = t.days; i >= 0; --i)
            if (!t.points[i].date.isEmpty())
                drawn << chartTip(t, i);
        QCOMPARE(drawn, tips);
        // The newest point is where its own date lies: 09/01 is index 8.
        if (!qv::chartNumber(newest))
            QCOMPARE(t.points[8].x, 580 + 8 * 900);
        // The scale is set by the values drawn: 12 for ">12.0", else 8.
        QCOMPARE(t.top, (qv::chartNumber(newest) ? std::max(8.0, *qv::chartNumber(newest)) : 8.0) * 1.1);
    }

    // Each row is a reason for having no chart. If every value is nought, the top of the scale
    // would be 0 too, so there is nothing to scale against. The last row spans 2 days with a
    // minimum of 2, which shows that the span has to be greater than minDays, not just equal to
    // it.
    void chartDrawsNothing_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("minDays");
        QTest::newRow("From equal to To") << QDate(2025, 1, 1) << QDate(2025, 1, 1) << "5" << 0;
        QTest::newRow("reversed") << QDate(2025, 1, 3) << QDate(2025, 1, 1) << "5" << 0;
        QTest::newRow("no cell holds a number") << QDate(2025, 1, 1) << QDate(2025, 1, 3) << "NV" << 0;
        QTest::newRow("every value nought") << QDate(2025, 1, 1) << QDate(2025, 1, 3) << "0" << 0;
        QTest::newRow("span at the smallest refused") << QDate(2025, 1, 1) << QDate(2025, 1, 3) << "5" << 2;
    }
    void chartDrawsNothing()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, cell);
        QFETCH(int, minDays);
        // Both columns hold the same cell, so when that cell has no usable number the chart has
        // none at all. The dates are those of the plain range from 1 to 3 January, newest first.
        const QList<ChartColumn> cols{column(QDate(2025, 1, 3), cell), column(QDate(2025, 1, 1), cell)};
        QVERIFY(!buildChart(cols, from, to, 10060, 2200, minDays).drawn());
    }

    // The table is built by hand, without buildChart, so that the distances are round numbers and
    // ties can be set up exactly.
    void tooltipFindsTheNearestPoint()
    {
        ChartTable t;
        t.days = 4;
        t.points.resize(5);
        // Setting the date is what turns an entry into a point. The text is made with a fixed
        // leading 0, so it gives a proper day only for indexes up to 8. Index 4 becomes
        // 05/Jan/2025.
        auto put = [&](int i, int x, int y, float v) {
            t.points[i].x = x;
            t.points[i].y = y;
            t.points[i].value = v;
            t.points[i].date = QStringLiteral("0%1/Jan/2025").arg(i + 1);
        };
        put(0, 100, 100, 1);
        put(2, 300, 100, 3);
        put(4, 500, 100, 5);
        // Index 3 is a day without a point, nearer than any point: passed over.
        t.points[3].x = 400;
        t.points[3].y = 100;
        // With index 3 passed over, points 2 and 4 are both 100 away from x = 400, so this is a
        // tie as well and the lower index is expected.
        QCOMPARE(nearestPoint(t, 400, 100), 2);
        // Equally near 0 and 2: the lower index.
        QCOMPARE(nearestPoint(t, 200, 100), 0);
        // Both about 100.5 away, rounded to 100: a tie keeps the lower index.
        QCOMPARE(nearestPoint(t, 200, 110), 0);
        QCOMPARE(chartTip(t, 4), QStringLiteral("05/Jan/2025 5"));
        // A table without points answers -1, so the result must be checked before it is used as an
        // index into points.
        QCOMPARE(nearestPoint(ChartTable(), 0, 0), -1);
    }

    // Covers two lookups in the same list of entries. InList compares the text of a test with the
    // entries. GetRow looks for a key and returns the entry's index plus the first row of that
    // screen, or 0 when it is not found. For the paraprotein screen IGA has index 1 and the rows
    // start at 4, which gives 5.
    void hiddenListMatches_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("paraprotein: code, from row 4") << "frmFullParaImm" << QStringList{"IGG", "IGA"} << "IGA" << true
                                                       << "IGA" << 5;
        QTest::newRow("endocrinology: any case") << "frmFullEnd" << QStringList{"tsh", "FT4"} << "TSH" << true << "TSH"
                                                 << 4;
        QTest::newRow("external: analyte name, from row 3") << "frmFullExt" << QStringList{"Vitamin D"} << "Vitamin D"
                                                            << true << "Vitamin D" << 3;
        // InList needs code and units together, but GetRow goes by the code alone. "PT INR" is in
        // the list by its own entry, while the key "PT" already matches "PT s" at index 0 and so
        // gives row 3.
        QTest::newRow("coagulation: code and units, row by code")
            << "frmFullCoag" << QStringList{"PT s", "PT INR"} << "PT INR" << true << "PT" << 3;
        QTest::newRow("coagulation: other units not listed")
            << "frmFullCoag" << QStringList{"PT s"} << "PT INR" << false << "APTT" << 0;
        // Here the entry ends in a letter that the text lacks, and both lookups match on the code
        // in front of it. "PO2 A" has index 1 and the rows start at 3, which gives 4.
        QTest::newRow("blood gas: code and type letter") << "frmFullBga" << QStringList{"PH S", "PO2 A"} << "PO2" << true
                                                         << "PO2" << 4;
        QTest::newRow("empty list") << "frmFullImm" << QStringList{} << "IGG" << false << "IGG" << 0;
        // The entry "igg" differs from "IGG" only in case and is not found on this screen, whereas
        // frmFullEnd accepts "tsh" for "TSH".
        QTest::newRow("endocrinology: exact case elsewhere") << "frmFullParaImm" << QStringList{"igg"} << "IGG" << false
                                                             << "IGG" << 0;
    }
    void hiddenListMatches()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(bool, inList);
        QFETCH(QString, key);
        QFETCH(int, row);
        const CumulativeMember* m = cumulativeMember(screen);
        // An unknown screen name gives a null pointer. The check ends the test here, before the
        // lookups below dereference it.
        QVERIFY(m);
        QCOMPARE(InList(*m, entries, text), inList);
        QCOMPARE(GetRow(*m, entries, key), row);
    }

    // The same user group gets different answers on different screens, so the right belongs to the
    // member and the group together. Scientists see unvalidated results on frmFullEnd but not on
    // frmFullBio. The group name is accepted in lower case too, as "users" shows.
    void whoSeesUnvalidatedResults()
    {
        const CumulativeMember& bio = *cumulativeMember(QStringLiteral("frmFullBio"));
        const CumulativeMember& imm = *cumulativeMember(QStringLiteral("frmFullImm"));
        const CumulativeMember& end = *cumulativeMember(QStringLiteral("frmFullEnd"));
        const CumulativeMember& haem = *cumulativeMember(QStringLiteral("frmFullHaem"));
        QVERIFY(seesUnvalidated(bio, QStringLiteral("users")));
        QVERIFY(!seesUnvalidated(bio, QStringLiteral("Scientists")));
        QVERIFY(seesUnvalidated(end, QStringLiteral("Scientists")));
        QVERIFY(!seesUnvalidated(end, QStringLiteral("Secretarys")));
        QVERIFY(!seesUnvalidated(haem, QStringLiteral("LookUp")));
        QCOMPARE(QString::fromLatin1(cumulativeMember(QStringLiteral("frmFullParaImm"))->startCount),
                 QStringLiteral("First 5"));
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('CUMSHOW', '1')");
        // The options are loaded again after the insert so that CUMSHOW is in force for the checks
        // that follow. It does not work the same way everywhere: with it frmFullEnd refuses
        // Managers, while frmFullImm lets Secretarys in and frmFullBio lets Managers in.
        qv::LoadOptions();
        QVERIFY(!seesUnvalidated(end, QStringLiteral("Managers")));
        QVERIFY(seesUnvalidated(imm, QStringLiteral("Secretarys")));
        QVERIFY(seesUnvalidated(bio, QStringLiteral("Managers")));
        QVERIFY(!cumulativeMember(QStringLiteral("frmOther")));
    }

    // ---- reads on both engines ----

    void firstFiveOfTwelveAreTheNewest()
    {
        // Sample numbers rise with the dates, so the newest five of twelve are 12 down to 8. Each
        // sample also needs a result, because one without biochemistry is not listed.
        for (int i = 1; i <= 12; ++i) {
            addSample(i, QDateTime(QDate(2024, 1, i), QTime(9, 0)));
            addBio(i, QStringLiteral("NA"), QStringLiteral("140"));
        }
        QCOMPARE(ids(bioSamples(keyOf(), kFrom, kTo, 5)), (QList<qint64>{12, 11, 10, 9, 8}));
        QCOMPARE(bioSamples(keyOf(), kFrom, kTo, 0).size(), 12);
    }

    // Each sample differs from the default patient in one respect, so a wrong match shows up by
    // its number: 2 has another chart, 3 no date of birth, 4 another name, and 5 belongs to the
    // patient but has no result.
    void samplesMatchThePatient()
    {
        Patient other;
        other.chart = QStringLiteral("C999");
        Patient noDoB;
        noDoB.dob = QDate();
        Patient otherName;
        otherName.name = QStringLiteral("Ann Byrne");
        addSample(1, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        addSample(2, QDateTime(QDate(2024, 1, 2), QTime(9, 0)), other);
        addSample(3, QDateTime(QDate(2024, 1, 3), QTime(9, 0)), noDoB);
        addSample(4, QDateTime(QDate(2024, 1, 4), QTime(9, 0)), otherName);
        addSample(5, QDateTime(QDate(2024, 1, 5), QTime(9, 0))); // no biochemistry
        for (qint64 id : {1, 2, 3, 4})
            addBio(id, QStringLiteral("NA"), QStringLiteral("140"));

        QCOMPARE(ids(bioSamples(keyOf(), kFrom, kTo, 0)), (QList<qint64>{1}));
        // Ignoring the chart brings in sample 2, and the key with an empty chart below does the
        // same. Name and date of birth still have to match, which keeps samples 3 and 4 out.
        CumulativeKey ignoring = keyOf();
        ignoring.ignoreChart = true;
        QCOMPARE(ids(bioSamples(ignoring, kFrom, kTo, 0)), (QList<qint64>{2, 1}));
        CumulativeKey noChart = keyOf();
        noChart.chart.clear();
        QCOMPARE(ids(bioSamples(noChart, kFrom, kTo, 0)), (QList<qint64>{2, 1}));
        // Without a date of birth only the samples without one.
        CumulativeKey undated = keyOf(noDoB);
        // Text that is not a date is treated as a missing date of birth. It does not mean "any
        // date": the samples of the same patient that do have a date of birth stay out.
        undated.dob = QStringLiteral("not known");
        QCOMPARE(ids(bioSamples(undated, kFrom, kTo, 0)), (QList<qint64>{3}));
    }

    // The To date counts up to the end of its day: 23:59:30 on 1 January is in, and midnight at
    // the start of 2 January is out. All results were run on 2 January, outside the range, so
    // finding sample 1 also shows that the range goes by the sample date and not by the run date.
    void dateRangeTakesTheWholeToDay()
    {
        addSample(1, QDateTime(QDate(2024, 1, 1), QTime(23, 59, 30)));
        addSample(2, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        addSample(3, QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
        for (qint64 id : {1, 2, 3})
            addBio(id, QStringLiteral("NA"), QStringLiteral("140"), true, QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
        const QList<CumulativeSample> s = bioSamples(keyOf(), QDate(2024, 1, 1), QDate(2024, 1, 1), 0);
        QCOMPARE(ids(s), (QList<qint64>{1}));
        // Seconds are cut off and not rounded. Rounding 23:59:30 would move the heading to the
        // next day.
        QCOMPARE(s[0].sampleText(), QStringLiteral("01/01/24 23:59"));
        QCOMPARE(s[0].runText(), QStringLiteral("02/01/24 08:00"));
    }

    // Rows go by print priority and, where that is equal, by short name: Chloride and Potassium
    // both have 2 and come in that order between Sodium (1) and Glucose (3). bioTests takes no
    // dates, so the sample from 2020 still brings its test in. If the retired definition of K were
    // used, its name and priority 9 would add another row.
    void testRowsByPrintPriority()
    {
        addDefinition(def(QStringLiteral("K"), QStringLiteral("Potassium"), 2));
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium"), 1));
        addDefinition(def(QStringLiteral("CL"), QStringLiteral("Chloride"), 2));
        addDefinition(def(QStringLiteral("GLU"), QStringLiteral("Glucose"), 3));
        addSample(1, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        addSample(2, QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        for (const char* code : {"K", "NA", "CL"})
            addBio(1, QString::fromLatin1(code), QStringLiteral("5"));
        addBio(2, QStringLiteral("GLU"), QStringLiteral("5")); // outside any range shown: still a row
        // A retired version of a definition adds no row.
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, PrintPriority, InUse, ActiveToDate, AgeFromDays, "
                    "AgeToDays) VALUES ('K', 'Potassium (old)', 9, 0, ?, 0, 43830)",
                 {QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
        QStringList names;
        for (const CumulativeTest& t : bioTests(keyOf()))
            names << t.shortName;
        QCOMPARE(names, (QStringList{"Sodium", "Chloride", "Potassium", "Glucose"}));
    }

    // Sample 1 is the newer and therefore column 0. Its sodium is not validated and it has no
    // potassium, so one grid shows the decimals, the empty cell, the flag and the mark for
    // unvalidated columns.
    void cellsRangesAndMarks()
    {
        Definition na = def(QStringLiteral("NA"), QStringLiteral("Sodium"));
        na.dp = 2;
        addDefinition(na);
        addDefinition(def(QStringLiteral("K"), QStringLiteral("Potassium"), 2));
        addSample(1, QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        addSample(2, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        addBio(1, QStringLiteral("NA"), QStringLiteral("5.456"), false);
        addBio(2, QStringLiteral("NA"), QStringLiteral("3"));
        addBio(2, QStringLiteral("K"), QStringLiteral("12"));

        qv::UserMemberOf = QStringLiteral("Users");
        CumulativeGrid users = filledGrid(keyOf(), qv::UserMemberOf);
        QCOMPARE(users.rows.size(), 2);
        const CumulativeRow& sodium = users.rows[0];
        QCOMPARE(sodium.cells[0].text, QStringLiteral("5.46"));
        QCOMPARE(sodium.cells[1].text, QStringLiteral("3.00"));
        // There is one entry for each sample, in the order of the columns, and not one for each
        // cell. A single unvalidated result is enough to mark column 0.
        QCOMPARE(users.notValidated, (QVector<bool>{true, false}));
        QCOMPARE(sodium.range, QStringLiteral("2-8")); // female range
        QCOMPARE(users.rows[1].cells[0].text, QString());
        // The 12 lies above the female high of 8, and this one flagged cell is what makes the grid
        // ask for the legend.
        QCOMPARE(users.rows[1].cells[1].flag, CumulativeFlag::High);
        QVERIFY(users.legend);

        // The same data for a group without the right: the result is replaced by "NV", and the
        // column is then not marked as unvalidated. The mark goes with values that are shown, not
        // with those withheld.
        CumulativeGrid secretaries = filledGrid(keyOf(), QStringLiteral("Secretarys"));
        QCOMPARE(secretaries.rows[0].cells[0].text, QStringLiteral("NV"));
        QCOMPARE(secretaries.notValidated, (QVector<bool>{false, false}));
    }

    void amendedResultsAreUnderlined()
    {
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")));
        addDefinition(def(QStringLiteral("K"), QStringLiteral("Potassium"), 2));
        addSample(1, QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        addSample(2, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        addBio(1, QStringLiteral("NA"), QStringLiteral("5"));
        addBio(1, QStringLiteral("K"), QStringLiteral("4"));
        addBio(2, QStringLiteral("NA"), QStringLiteral("6"));
        // The database keeps the old result when a result changes.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Result = '7' WHERE SampleID = 2 AND Code = 'NA'"));
        // The row is deleted before it is inserted so that exactly one row holds this option,
        // whatever the table had before. LoadOptions is not called here or after the later update,
        // yet the next grid has to follow the new value.
        db::exec(0, QStringLiteral("DELETE FROM Options WHERE Description = 'EnableAmendedTest'"));
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('EnableAmendedTest', '1')"));
        const CumulativeGrid g = filledGrid(keyOf(), QStringLiteral("Users"));
        QCOMPARE(g.rows.size(), 2);
        // The rows are picked by code, so this test does not depend on the order in which bioTests
        // returns them.
        const CumulativeRow& sodium = g.rows[0].code == QLatin1String("NA") ? g.rows[0] : g.rows[1];
        const CumulativeRow& potassium = g.rows[0].code == QLatin1String("NA") ? g.rows[1] : g.rows[0];
        // Columns newest first: sample 1, then sample 2.
        QCOMPARE(sodium.cells[1].text, QStringLiteral("7.0"));
        // Only the cell whose stored result was changed is underlined, and it shows the present
        // value of 7, not the earlier 6. The other sample of the same test and the other test stay
        // plain.
        QVERIFY(sodium.cells[1].underline);
        QVERIFY(!sodium.cells[0].underline);
        QVERIFY(!potassium.cells[0].underline);
        db::exec(0, QStringLiteral("UPDATE Options SET Contents = '0' WHERE Description = 'EnableAmendedTest'"));
        // With the option off nothing is underlined.
        for (const CumulativeRow& row : filledGrid(keyOf(), QStringLiteral("Users")).rows)
            for (const CumulativeCell& cell : row.cells)
                QVERIFY(!cell.underline);
    }

    void rangesBySexAndAge_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("withDoB");
        QTest::addColumn<QString>("range");
        QTest::newRow("man, adult band") << "M" << true << "1-10";
        QTest::newRow("woman, adult band") << "F" << true << "2-8";
        // When the sex is not known, the range is the widest the two sexes allow: the female low
        // of 2 and the male high of 10.
        QTest::newRow("sex not known: female low, male high") << "U" << true << "2-10";
        QTest::newRow("no date of birth: the band of 7300 days") << "M" << false << "11-19";
    }
    void rangesBySexAndAge()
    {
        QFETCH(QString, sex);
        QFETCH(bool, withDoB);
        QFETCH(QString, range);
        // Age bands: 0-7299 and 7301-43830 days; 7300 days falls in its own band.
        Definition adult = def(QStringLiteral("NA"), QStringLiteral("Sodium"));
        // The three definitions share one code and leave no gap or overlap between their ages, so
        // exactly one fits any age up to 43830 days. The young band gets a low of 99 so that
        // picking it by mistake would be visible in the range.
        adult.ageFrom = 7301;
        addDefinition(adult);
        Definition young = def(QStringLiteral("NA"), QStringLiteral("Sodium"));
        young.ageTo = 7299;
        young.maleLow = young.femaleLow = 99;
        addDefinition(young);
        Definition at7300 = def(QStringLiteral("NA"), QStringLiteral("Sodium"));
        // This band is one day wide, so its range of 11-19 can only come from an age of exactly
        // 7300 days, which is the age assumed when there is no date of birth.
        at7300.ageFrom = at7300.ageTo = 7300;
        at7300.maleLow = at7300.femaleLow = 11;
        at7300.maleHigh = at7300.femaleHigh = 19;
        addDefinition(at7300);
        Patient p;
        p.sex = sex;
        if (!withDoB)
            p.dob = QDate();
        addSample(1, QDateTime(QDate(2024, 2, 1), QTime(9, 0)), p);
        addBio(1, QStringLiteral("NA"), QStringLiteral("5"));
        // A missing row makes value(0) below return an empty row, so the comparison fails with a
        // message where indexing would read past the end.
        const CumulativeGrid g = filledGrid(keyOf(p), QStringLiteral("Users"));
        QCOMPARE(g.rows.value(0).range, range);
    }

    // Where another hospital's definitions share the table, the site's own
    // give the range and the flag, whichever row was stored first.
    void theSitesOwnDefinitionRanges()
    {
        Definition other = def(QStringLiteral("NA"), QStringLiteral("Sodium"));
        other.femaleLow = 50;
        other.femaleHigh = 60;
        addDefinition(other);
        // This update has no condition and changes every definition in the table, so it must run
        // before the site's own one is added. The update after that relies on the new row having
        // no hospital yet.
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = 'Dranmore'");
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")));
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = ? WHERE Hospital IS NULL", {qv::HospName[0]});
        addSample(1, QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        addBio(1, QStringLiteral("NA"), QStringLiteral("5"));
        const CumulativeGrid g = filledGrid(keyOf(), QStringLiteral("Users"));
        // The other hospital's row was stored first. Taking the first match would give 50-60 and
        // flag the 5 as Low.
        QCOMPARE(g.rows.value(0).range, QStringLiteral("2-8"));
        QCOMPARE(g.rows.value(0).cells.value(0).flag, CumulativeFlag::None);
    }

    void rangeComesFromTheNewestSampleWithTheTest()
    {
        // A child band and an adult band: the newest sample was taken as an adult.
        Patient p;
        // Born on 1 January 2010, the patient is 1977 days old at the sample of 2015 and 5265 days
        // old at that of 2024. The bands meet at 5000 and 5001 days, so the two samples fall on
        // different sides.
        p.dob = QDate(2010, 1, 1);
        Definition child = def(QStringLiteral("ALP"), QStringLiteral("ALP"));
        child.ageTo = 5000;
        child.femaleLow = 100;
        child.femaleHigh = 400;
        addDefinition(child);
        Definition adult = def(QStringLiteral("ALP"), QStringLiteral("ALP"));
        adult.ageFrom = 5001;
        adult.femaleLow = 30;
        adult.femaleHigh = 130;
        addDefinition(adult);
        addSample(1, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), p);
        addSample(2, QDateTime(QDate(2015, 6, 1), QTime(9, 0)), p);
        addBio(1, QStringLiteral("ALP"), QStringLiteral("90"));
        addBio(2, QStringLiteral("ALP"), QStringLiteral("300"));
        const CumulativeGrid g = filledGrid(keyOf(p), QStringLiteral("Users"));
        QCOMPARE(g.rows[0].range, QStringLiteral("30-130"));
        // Each sample is flagged at its own age: 300 is within the child band.
        QCOMPARE(g.rows[0].cells[1].flag, CumulativeFlag::None);
    }

    // The number behind the > counts for the plausible limit: 600 is above 500, so the text is
    // replaced by asterisks even for Managers. A > with no number behind it has nothing to compare
    // and leaves an empty cell.
    void implausibleAndGreaterThanTexts()
    {
        Definition d = def(QStringLiteral("CRP"), QStringLiteral("CRP"));
        d.plausibleHigh = 500;
        addDefinition(d);
        addSample(1, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        addSample(2, QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        addBio(1, QStringLiteral("CRP"), QStringLiteral(">600"));
        addBio(2, QStringLiteral("CRP"), QStringLiteral(">"));
        const CumulativeGrid g = filledGrid(keyOf(), QStringLiteral("Managers"));
        QCOMPARE(g.rows[0].cells[0].text, QStringLiteral("*****"));
        QCOMPARE(g.rows[0].cells[1].text, QString()); // ">" alone is empty
    }

    // Definition, sample and result are all written to site 1, and the key carries the site that
    // every read uses. With the site set back to 0 the same patient has no samples, which shows
    // that the reads do not mix the two databases.
    void readsTheSiteOfTn()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")), 1);
        addSample(7, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), Patient(), 1);
        addBio(7, QStringLiteral("NA"), QStringLiteral("140"), true, QDateTime(), 1);
        CumulativeKey p = keyOf();
        // Only the text that names the second site gives 1. An empty text and one that is not a
        // number both fall back to site 0, as checked at the end.
        p.site = siteOfTn(QStringLiteral("1"));
        QCOMPARE(p.site, 1);
        const CumulativeGrid g = filledGrid(p, QStringLiteral("Users"));
        QCOMPARE(ids(g.samples), (QList<qint64>{7}));
        QCOMPARE(g.rows.value(0).cells.value(0).text, QStringLiteral("140.0"));
        p.site = 0;
        QVERIFY(bioSamples(p, kFrom, kTo, 0).isEmpty());
        QCOMPARE(siteOfTn(QString()), 0);
        QCOMPARE(siteOfTn(QStringLiteral("x")), 0);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after its
// definition, as the next line does.
QV_TEST(TestCumulative)
#include "tst_cumulative.moc"
