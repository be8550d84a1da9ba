// The isolate report's rows and the site counts as the laboratory reads them:
// which column an organism marks, where a positive toxin goes, the whole run
// days of a period, and how samples count per site from GPs and wards.
#include "MicroStatisticsFixture.h"
#include "db/TextAsTyped.h"
#include "microreports/IsolateReport.h"
#include "microreports/MicroSiteStatistics.h"
#include <QTest>

using namespace microstatisticstest;

namespace {

namespace tst_microstatistics {

// Both dates belong to the period the tests ask for. Boundary cases are built from them, so the
// first midnight of From is inside and the midnight after To is outside. Samples added without a
// run time are expected inside this period too.
const QDate From(2026, 3, 1);
const QDate To(2026, 3, 31);

// Gives the marked columns in column order, so comparing the whole list also fails on a mark too
// many, not only on a missing one.
QStringList markedHeadings(const qv::IsolateReportRow& r)
{
    QStringList out;
    for (int c = 0; c < qv::IsolateColumnCount; ++c)
        if (r.marks[c])
            out << qv::IsolateColumnHeading(c);
    return out;
}

} // namespace tst_microstatistics

} // namespace

// Each test writes samples, isolates or toxins through the fixture's helpers and then reads them
// back with the report functions over From to To. The helpers take the number as typed, while SQL
// written here directly must use stored() to reach the same sample.
class TestMicroStatistics : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again before every data row. The offset
    // option has to be set each time, because siteStatisticsWithoutOffsetCountNothing leaves it at
    // 0 or empty.
    void init()
    {
        microreporttest::reset();
        offsetOption(QString::number(microreporttest::Offset));
    }

    // The stored names are longer than their headings or differ from them in case, so a match on
    // equal text would fail most of these rows. The star in "E.coli0*" is part of the heading as
    // it is compared.
    void organismMarksItsColumn_data()
    {
        QTest::addColumn<QString>("organism");
        QTest::addColumn<QString>("heading");
        QTest::newRow("MRSA by its full name") << "Staphylococcus aureus (MRSA)" << "MRSA";
        QTest::newRow("E. coli O type with its number") << "E.coli0157" << "E.coli0*";
        QTest::newRow("EPEC with its serotype") << "EPEC O111" << "EPEC";
        QTest::newRow("VRE with its species") << "VRE faecium" << "VRE";
        QTest::newRow("ESBL producer") << "ESBL Klebsiella" << "ESBL";
        QTest::newRow("Salmonella") << "Salmonella enteritidis" << "Salm";
        QTest::newRow("Shigella") << "Shigella sonnei" << "Shig";
        QTest::newRow("Campylobacter") << "Campylobacter jejuni" << "Camp";
        QTest::newRow("C. difficile isolate") << "C.difficile" << "C.diff";
        QTest::newRow("name stored in another case") << "salmonella typhi" << "Salm";
    }
    // The sample carries an alert organism and a plain Staphylococcus aureus. One row in the
    // result shows that the second isolate makes no row, and the single heading shows that it adds
    // no mark to the first.
    void organismMarksItsColumn()
    {
        QFETCH(QString, organism);
        QFETCH(QString, heading);
        add({});
        isolate(1, 1, organism);
        isolate(1, 2, QStringLiteral("Staphylococcus aureus")); // not an alert organism
        const auto rows = qv::IsolateReportRows(tst_microstatistics::From, tst_microstatistics::To);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(tst_microstatistics::markedHeadings(rows[0]), QStringList{heading});
        QCOMPARE(rows[0].SampleID, 1);
        QCOMPARE(rows[0].DoB, QDate(1950, 4, 7));
    }

    void rowsOfThePeriod()
    {
        // Whole days: a run in the afternoon of the To day is in, the next day is out.
        add({.typed = 1, .run = QDateTime(tst_microstatistics::To, QTime(15, 30))});
        add({.typed = 2, .run = QDateTime(tst_microstatistics::To.addDays(1), QTime(0, 0))});
        // Exactly midnight of the first day is still inside, while sample 4, one minute earlier,
        // is outside. The missing date of birth must not drop the sample.
        add({.typed = 3, .run = QDateTime(tst_microstatistics::From, QTime(0, 0)), .dob = QDate()});
        add({.typed = 4, .run = QDateTime(tst_microstatistics::From.addDays(-1), QTime(23, 59))});
        for (int s = 1; s <= 4; ++s)
            isolate(s, 1, QStringLiteral("VRE faecium"));
        isolate(3, 2, QStringLiteral("ESBL E. coli")); // two alert isolates: two rows
        const auto rows = qv::IsolateReportRows(tst_microstatistics::From, tst_microstatistics::To);
        QList<qint64> ids;
        for (const auto& r : rows)
            ids << r.SampleID;
        // Sample 3 ran on the first day and sample 1 on the last, so the rows follow the run time
        // and not the order in which the samples were added. Samples 2 and 4 are absent although
        // they have an alert isolate as well.
        QCOMPARE(ids, (QList<qint64>{3, 3, 1}));
        // The first row is sample 3: its missing date of birth has to arrive as an invalid QDate,
        // not as some substitute date.
        QVERIFY(!rows[0].DoB.isValid());
    }

    // A stored result may carry further fields after a bar. Only the part before the first bar
    // decides, and it must be "P" as a whole: "P|255|0" is listed, "Pending" is not.
    void positiveToxin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("listed");
        QTest::newRow("positive") << "P" << true;
        QTest::newRow("positive stored with its colours") << "P|255|0" << true;
        QTest::newRow("negative") << "N" << false;
        QTest::newRow("negative stored with its colours") << "N|0|0" << false;
        QTest::newRow("a result that only begins with P") << "Pending" << false;
    }
    void positiveToxin()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listed);
        // The toxin sample ran on 1 March, before the isolate sample of 20 March. Ordered by date
        // alone it would come first, so finding sample 2 in rows[0] shows that toxin rows are put
        // after the isolate rows.
        add({.typed = 1, .run = QDateTime(QDate(2026, 3, 1), QTime(9, 0))});
        toxin(1, stored);
        add({.typed = 2, .run = QDateTime(QDate(2026, 3, 20), QTime(9, 0))});
        isolate(2, 1, QStringLiteral("Campylobacter jejuni"));
        const auto rows = qv::IsolateReportRows(tst_microstatistics::From, tst_microstatistics::To);
        QCOMPARE(rows.size(), listed ? 2 : 1);
        QCOMPARE(rows[0].SampleID, 2); // the toxins come after the isolates
        // A negative toxin leaves a single row, so rows[1] may be read only when the toxin is
        // expected in the list.
        if (listed) {
            QCOMPARE(rows[1].SampleID, 1);
            QCOMPARE(tst_microstatistics::markedHeadings(rows[1]), QStringList{"C.diff"});
        }
    }

    // A positive toxin gets no row of its own when the sample already has an isolate row; two
    // samples therefore give two rows, not four. Sample 1 has its C.diff mark from the isolate
    // already, and sample 2 gains it beside Salm.
    void toxinOfASampleWithAnIsolateMarksItsRow()
    {
        add({});
        isolate(1, 1, QStringLiteral("C.difficile"));
        toxin(1, QStringLiteral("P|255|65535"));
        add({.typed = 2});
        isolate(2, 1, QStringLiteral("Salmonella"));
        toxin(2, QStringLiteral("P"));
        const auto rows = qv::IsolateReportRows(tst_microstatistics::From, tst_microstatistics::To);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(tst_microstatistics::markedHeadings(rows[0]), QStringList{"C.diff"});
        QCOMPARE(tst_microstatistics::markedHeadings(rows[1]), (QStringList{"Salm", "C.diff"}));
    }

    // The report's widths hold for names and addresses; a laboratory number or
    // chart longer than its column widens it for the whole list.
    void printedRowKeepsItsWidths()
    {
        // A row is nine text cells followed by nine mark cells, eighteen in all. Only the last
        // mark is set, so the printed line must reach the final column.
        QStringList cells{"02/03/2026", "123456789", "C1", "A name longer than fifteen", "07/04/1950",
                          "Main Street", "Ward 3", "Dr Kelly", "Dr Byrne"};
        for (int c = 0; c < 9; ++c)
            cells << (c == 8 ? "X" : "");
        QList<int> widths = qv::IsolatePrintWidths({cells});
        const QString line = qv::IsolatePrintLine(cells, widths);
        QVERIFY2(line.startsWith("02/03/26 123456789 C1       A name longer t 07/04/50 Main Street     Ward 3     "),
                 qPrintable(line));
        // Each text width includes one separating blank, for example 8 characters of date plus 1.
        // The text columns add up to 102, the first eight mark columns to 43, and the closing X
        // makes 146.
        QCOMPARE(line.size(), 9 + 10 + 9 + 16 + 9 + 16 + 11 * 3 + 4 + 5 * 5 + 9 + 5 + 1);
        QVERIFY(line.endsWith("X"));
        cells[4].clear();
        // The date of birth starts at 9 + 10 + 9 + 16 = 44. When it is empty, its nine places are
        // filled with blanks, otherwise everything after it would move left.
        QCOMPARE(qv::IsolatePrintLine(cells, widths).mid(44, 9), QString(9, ' '));
        QVERIFY(qv::IsolatePrintHeading(widths).startsWith("Date     Sample ID Chart    Name            Dob      "));

        QStringList longer = cells;
        // Eleven characters each, against room for nine in the number column and eight in the
        // chart column.
        longer[1] = "12345678901";
        longer[2] = "MRN00123456";
        // The widths are worked out from all rows together and then passed to the heading and to
        // every line. Widths taken per row would put the short row out of line with the long one.
        widths = qv::IsolatePrintWidths({cells, longer});
        const QString heading = qv::IsolatePrintHeading(widths);
        for (const QStringList& row : {cells, longer}) {
            const QString printed = qv::IsolatePrintLine(row, widths);
            QVERIFY2(printed.contains(row[1] + ' ') && printed.contains(row[2] + ' '), qPrintable(printed));
            // Every column still starts under its heading.
            QCOMPARE(printed.indexOf("A name longer t"), heading.indexOf("Name"));
        }
    }

    // Urine gets GP samples 1 and 2 and ward samples 3 and 8. Faeces keeps only sample 4, as 5 and
    // 6 have no ward, and Wound Swab has sample 7, which counts without a date of birth. Sample 9
    // falls after the period.
    void siteStatisticsCountGpAndWardSamples()
    {
        add({.typed = 1, .ward = "GP", .gp = "Dr Byrne", .site = "Urine"});
        add({.typed = 2, .ward = "gp", .gp = "", .site = "Urine"}); // a GP sample without a GP's name
        add({.typed = 3, .ward = "Ward 3", .site = "Urine"});
        add({.typed = 4, .ward = "Ward 5", .site = "Faeces"});
        add({.typed = 5, .ward = "", .site = "Faeces"}); // no ward: counted nowhere
        add({.typed = 6, .ward = QString(), .site = "Faeces"});
        add({.typed = 7, .ward = "GP", .site = "Wound Swab", .dob = QDate()});
        add({.typed = 8, .run = QDateTime(tst_microstatistics::To, QTime(23, 59, 30)), .ward = "Ward 3", .site = "urine"});
        add({.typed = 9, .run = QDateTime(tst_microstatistics::To.addDays(1), QTime(0, 0)), .site = "Urine"});
        // A general laboratory sample (below the offset) is not microbiology.
        db::exec(0, "INSERT INTO Demographics (SampleID, Ward, RunDate) VALUES (5, 'Ward 3', ?)",
                 {QDateTime(tst_microstatistics::From, QTime(9, 0))});
        // Written with the bare number 5, without the offset. If it were taken in, Urine would
        // show three ward samples instead of two.
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (5, 'Urine')");
        const auto sites = qv::MicroSiteStatistics(tst_microstatistics::From, tst_microstatistics::To);
        QCOMPARE(sites.size(), 3);
        QCOMPARE(sites[0].Site, QStringLiteral("Faeces"));
        QCOMPARE(sites[0].GP, 0);
        QCOMPARE(sites[0].Wards, 1);
        // "Urine" and "urine" form one row, and either spelling may stand for it, so the case is
        // levelled before comparing.
        QCOMPARE(sites[1].Site.toLower(), QStringLiteral("urine"));
        QCOMPARE(sites[1].GP, 2);
        QCOMPARE(sites[1].Wards, 2);
        QCOMPARE(sites[1].total(), 4);
        QCOMPARE(sites[2].Site, QStringLiteral("Wound Swab"));
        QCOMPARE(sites[2].GP, 1);
    }

    // Wards and sites as another program may have stored them, with outer
    // blanks: a ward of blanks only is no ward, "GP " is the GP, and a site
    // with a trailing blank is the site itself, one row with one total.
    void siteStatisticsReadStoredBlanksAsTheLaboratoryMeansThem_data()
    {
        // Sample 1 alone gives "Urine 0 1", meaning site, GP count, ward count. Each expected text
        // shows what the second sample adds to that: nothing, one GP sample or one ward sample.
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a ward of blanks only counts nowhere") << "   " << "Urine" << QStringList{"Urine 0 1"};
        QTest::newRow("a ward GP with a trailing blank is a GP sample") << "GP " << "Urine" << QStringList{"Urine 1 1"};
        QTest::newRow("a site with a trailing blank is the same site") << "Ward 4" << "Urine  "
                                                                      << QStringList{"Urine 0 2"};
    }
    void siteStatisticsReadStoredBlanksAsTheLaboratoryMeansThem()
    {
        QFETCH(QString, ward);
        QFETCH(QString, site);
        QFETCH(QStringList, shown);
        add({.typed = 1, .ward = "Ward 3", .site = "Urine"});
        add({.typed = 2});
        // The ward and site are overwritten in the tables after the sample is added, so that the
        // values with blanks are what the statistics read.
        db::exec(0, "UPDATE Demographics SET Ward = ? WHERE SampleID = ?", {db::asTyped(ward), stored(2)});
        db::exec(0, "UPDATE MicroSiteDetails SET Site = ? WHERE SampleID = ?", {db::asTyped(site), stored(2)});
        QStringList counted;
        // The site is trimmed for display only. Two separate groups would still give two entries
        // here and fail the comparison.
        for (const auto& r : qv::MicroSiteStatistics(tst_microstatistics::From, tst_microstatistics::To))
            counted << QStringLiteral("%1 %2 %3").arg(r.Site.trimmed()).arg(r.GP).arg(r.Wards);
        QCOMPARE(counted, shown);
    }

    void siteStatisticsWithoutOffsetCountNothing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("offset 0") << "0";
        QTest::newRow("offset empty") << "";
    }
    // A sample is present, so the empty result comes from the offset and not from an empty table.
    // An option of "0" and an empty one both read as offset 0.
    void siteStatisticsWithoutOffsetCountNothing()
    {
        QFETCH(QString, option);
        offsetOption(option);
        add({});
        QCOMPARE(qv::MicroStatisticsOffset(), 0);
        QVERIFY(qv::MicroSiteStatistics(tst_microstatistics::From, tst_microstatistics::To).isEmpty());
    }

    // "_" and "%" are wildcards in SQL LIKE. Matched as a pattern, "Ur%" would count samples 1 to
    // 5 and show 5 instead of 1. "Urine" and "URINE" do count as one site, and Blood Culture is
    // listed with 0 because its only sample is after the period.
    void siteCountMatchesTheWholeSite()
    {
        add({.typed = 1, .site = "Urine"});
        add({.typed = 2, .site = "URINE"});
        add({.typed = 3, .site = "Urine_2"});
        add({.typed = 4, .site = "Ur%"});
        add({.typed = 5, .run = QDateTime(tst_microstatistics::To, QTime(23, 59, 59, 500)), .site = "Urine_2"});
        add({.typed = 6, .run = QDateTime(tst_microstatistics::To.addDays(1), QTime(0, 0)), .site = "Blood Culture"});
        // The two long names differ only in their 61st character, so cutting them to 60 would
        // merge them into one site with two samples.
        const QString longSite = QString(60, 'S') + "1";
        add({.typed = 7, .site = longSite});
        add({.typed = 8, .site = QString(60, 'S') + "2"});
        const auto counts = qv::MicroSiteCounts(tst_microstatistics::From, tst_microstatistics::To);
        QStringList shown;
        for (const auto& c : counts)
            shown << QStringLiteral("%1=%2").arg(c.Site.toLower()).arg(c.Samples);
        QCOMPARE(shown, (QStringList{"blood culture=0", "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss1=1",
                                     "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss2=1", "ur%=1",
                                     "urine=2", "urine_2=2"}));
    }

    // The list of sites does not depend on the period: 2025 has no samples, yet both sites appear
    // with 0. Samples without a site form an entry of their own, which sorts first.
    void siteCountOfAnEmptyPeriodShowsEverySite()
    {
        add({.typed = 1, .site = "Urine"});
        add({.typed = 2, .site = QString()});
        const auto counts = qv::MicroSiteCounts(QDate(2025, 1, 1), QDate(2025, 1, 31));
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0].Site, QString());
        QCOMPARE(counts[0].Samples, 0);
        QCOMPARE(counts[1].Site, QStringLiteral("Urine"));
        QCOMPARE(counts[1].Samples, 0);
        // value(0) gives a default entry if the list is empty, so the check fails instead of
        // reading past the end.
        QVERIFY(qv::MicroSiteCounts(tst_microstatistics::From, tst_microstatistics::To).value(0).Samples == 1);
    }
};

QV_TEST(TestMicroStatistics)
#include "tst_microstatistics.moc"
