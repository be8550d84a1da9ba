// The composed microbiology report: the header, the urine, faeces, single-test
// and fluid sections, the two-column block, the comments, and a section that
// fails while the rest is still written.
#include "MicroReportFixture.h"
#include "db/schema/Schema.h"
#include "frame/core/Observations.h"
#include "frame/widgets/LinePrinter.h"
#include "microreports/MicroReport.h"
#include "support/PdfText.h"
#include <QTest>
#include <QTextDocument>

using namespace microreporttest;

namespace {

namespace tst_microreport {

using Links = QList<QPair<int, int>>;

// Goes through the whole composer, so a test using it checks a section in its place in the full
// report. The tests that call one Fill function directly see that section alone, with no header
// before it. The sample is named by its typed number, which stored() turns into the key the tables
// use.
QString report(int typed)
{
    return qv::ComposeMicroReport(stored(typed)).plainText();
}

// The run that holds the text, and its look.
qv::ReportRun runWith(const QList<qv::ReportRun>& runs, const QString& text)
{
    // The first match in writing order wins, and the text must lie within one run: words split
    // over two runs with different looks are not found.
    for (const qv::ReportRun& r : runs)
        if (r.text.contains(text))
            return r;
    // No match gives a default-constructed run, not an error.
    return {};
}

// Inserts the sample's urine row or, if it has one, changes just this column, so a test can call
// it several times and build up one row. The column name is put in with arg() because SQL cannot
// bind an identifier. The value is bound twice, once for the insert and once for the update.
void urine(int typed, const QString& column, const QString& value)
{
    db::exec(0, QStringLiteral("INSERT INTO Urine (SampleID, %1) VALUES (?, ?) ON CONFLICT (SampleID) DO UPDATE SET %1 = ?")
                    .arg(column),
             {stored(typed), value, value});
}

// A plain insert: each call adds one more analyser row for the sample, unlike urine(), which keeps
// to a single row.
void iq200(int typed, const QString& shortName, const QString& longName, const QString& result)
{
    db::exec(0, "INSERT INTO IQ200 (SampleID, ShortName, LongName, Result) VALUES (?, ?, ?, ?)",
             {stored(typed), shortName, longName, result});
}

} // namespace tst_microreport

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads the columns with QFETCH by exact name and
// type. Because the class has Q_OBJECT and is defined in a .cpp, the .moc include at the end is
// needed for it to link.
class TestMicroReport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test and again before each data row, so the rows of one
    // table do not build on each other.
    void init() { reset(); }

    void siteMustBeASpecimenSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("composed");
        QTest::newRow("a listed site") << "Urine" << true;
        QTest::newRow("a listed site in other case") << "URINE" << true;
        QTest::newRow("a site missing from the list") << "Ear Swab" << false;
        // As an SQL LIKE pattern "Ur%" would match the listed "Urine", so this row shows that the
        // site is compared as plain text, though without regard to case.
        QTest::newRow("a site that is a pattern of a listed one") << "Ur%" << false;
    }
    void siteMustBeASpecimenSite()
    {
        QFETCH(QString, site);
        QFETCH(bool, composed);
        sample(1, site);
        tst_microreport::urine(1, "WCC", "12");
        const qv::MicroReport r = qv::ComposeMicroReport(stored(1));
        // The COMMENTS heading is written even when the sample has no comments, so it tells
        // whether a report was composed. For an unlisted site the text must be wholly empty, not a
        // report with some parts left out.
        QCOMPARE(r.plainText().contains("COMMENTS"), composed);
        QCOMPARE(r.plainText().isEmpty(), !composed);
    }

    void header()
    {
        // The 0 goes with the DEMOGRAPHICS NOT VALIDATED mark expected below. The statements that
        // follow are updates, so they rely on sample() having made the Demographics and
        // MicroSiteDetails rows.
        sample(1, "Urine", 0);
        db::exec(0, "UPDATE Demographics SET ClDetails = 'Dysuria' WHERE SampleID = ?", {stored(1)});
        db::exec(0, "UPDATE MicroSiteDetails SET PCA0 = 'Trimethoprim', PCA1 = 'Nitrofurantoin' WHERE SampleID = ?", {stored(1)});
        const qv::MicroReport r = qv::ComposeMicroReport(stored(1));
        QCOMPARE(r.clinicalDetails, QStringLiteral("Dysuria"));
        QVERIFY(r.plainText().startsWith(QString(20, ' ') + "DEMOGRAPHICS NOT VALIDATED\n"
                                         "Current Antibiotics:Trimethoprim Nitrofurantoin\n"
                                         "Clinical Details:Dysuria\n"));
        const qv::ReportRun mark = tst_microreport::runWith(r.runs, "DEMOGRAPHICS");
        QVERIFY(mark.bold && mark.underline);
        QCOMPARE(mark.colour, 255);
        // Label and value are separate runs: the value is bold while its label stays plain.
        QVERIFY(tst_microreport::runWith(r.runs, "Dysuria").bold);
        QVERIFY(!tst_microreport::runWith(r.runs, "Clinical Details:").bold);
        // Always the empty first line of the block, then the comments heading.
        QVERIFY(r.plainText().endsWith(QString(84, ' ') + "\nCOMMENTS\n"));
    }

    void associatedSamplesFollowLinksBothWays_data()
    {
        QTest::addColumn<tst_microreport::Links>("links");
        QTest::addColumn<QString>("line");
        QTest::newRow("no link, no line") << tst_microreport::Links{} << QString();
        // The pair {1, 2} becomes a row with SampleID 1 and AssID 2. The line starts with the
        // sample found through the link, and the sample asked for comes after it. Numbers print as
        // typed, though the rows hold what stored() returns.
        QTest::newRow("one link lists the other, then the sample") << tst_microreport::Links{{1, 2}}
                                                                   << "Associated Samples: 2 1 \n";
        // Sample 3 has no link to sample 1 and is reached through 2, so it comes last.
        QTest::newRow("a chain is followed to its end") << tst_microreport::Links{{1, 2}, {2, 3}}
                                                        << "Associated Samples: 2 1 3 \n";
        // Here sample 1 stands in the AssID column, so looking it up by SampleID alone would find
        // nothing.
        QTest::newRow("a link to the sample is followed back") << tst_microreport::Links{{4, 1}}
                                                               << "Associated Samples: 4 1 \n";
    }
    void associatedSamplesFollowLinksBothWays()
    {
        QFETCH(tst_microreport::Links, links);
        QFETCH(QString, line);
        for (const auto& [a, b] : links)
            db::exec(0, "INSERT INTO AssociatedIDs (SampleID, AssID) VALUES (?, ?)", {stored(a), stored(b)});
        // The line is built from the links alone: no sample is stored in this test.
        qv::ReportWriter w;
        qv::FillAssIDs(w, stored(1));
        QCOMPARE(qv::PlainText(w.runs()), line);
    }

    // Once the analyser has rows for the sample, they make up the microscopy section. Each stored
    // row stands for one case: a count that prints, a kind that is left out whatever its count, or
    // a count of none. RBC is deliberately absent from the rows, to bring out its default line.
    void analyserRowsReplaceTheUrineBlock()
    {
        sample(1, "Urine");
        tst_microreport::urine(1, "Pregnancy", "P");
        tst_microreport::urine(1, "HCGLevel", "25");
        tst_microreport::iq200(1, "WBC", "White Cells", "12 /uL");
        tst_microreport::iq200(1, "BACT", "Bacteria", "800 /uL");
        tst_microreport::iq200(1, "PC", "Particle Count", "3000 /uL");
        tst_microreport::iq200(1, "GRAN", "Granular Cast", "2 /uL");
        tst_microreport::iq200(1, "HYA", "Hyaline Cast", "0 /uL");
        tst_microreport::iq200(1, "SQEP", "Squamous Epithelial", "0 /uL");
        tst_microreport::iq200(1, "MUC", "Mucus", "[none]");
        const QString text = tst_microreport::report(1);
        // The name is padded to 26 and the result to 16 after an indent of 4. The stated return
        // type turns the sum into a QString at once. With QStringBuilder on, a deduced type could
        // refer to temporaries that are gone after the return.
        const auto row = [](const QString& name, const QString& result) -> QString {
            return "    " + name.leftJustified(26) + result.leftJustified(16) + "\n";
        };
        // The three rows are matched as one string, which fixes their order and shows that nothing
        // is printed between them. RBC was never stored, so its line is the default of 0 /uL.
        QVERIFY2(text.contains("MICROSCOPY\n" + row("White Cells", "12 /uL") + row("Granular Cast", "2 /uL") +
                               row("RBC", "0 /uL")),
                 qPrintable(text));
        // Bacteria and Particle Count have counts well above zero, so they are dropped for what
        // they are. The Hyaline Cast is dropped for its count of 0.
        QVERIFY(!text.contains("Bacteria"));
        QVERIFY(!text.contains("Particle"));
        QVERIFY(!text.contains("Hyaline"));
        // An epithelial row was met (at 0), so no default epithelial line.
        QVERIFY(!text.contains("Epithelial"));
        // "[none]" counts as nothing found, just as "0 /uL" does.
        QVERIFY(!text.contains("Mucus"));
        // The extra tests of the sample's urine row are reported beside the analyser's counts.
        QVERIFY2(text.contains("      Pregnancy Positive\n"), qPrintable(text));
        QVERIFY(text.contains("hCG: 25 mIU/mL"));
    }

    // What the analyser found reaches the report: a finding in words, a
    // result longer than its column; a count of none is left out.
    void analyserFindings_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("longName");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a cast in words") << "HYA" << "Hyaline Cast" << "Present" << true;
        QTest::newRow("a cast counted") << "HYA" << "Hyaline Cast" << "3 /lpf" << true;
        QTest::newRow("a cast of none") << "HYA" << "Hyaline Cast" << "0 /uL" << false;
        // This result has 21 characters for a column of 16, and the name in the next row has 35
        // for a column of 26. Both must print uncut.
        QTest::newRow("a result longer than its column") << "WBC" << "White Cells" << "Too numerous to count" << true;
        QTest::newRow("a name longer than its column")
            << "CAOX" << "Calcium Oxalate Monohydrate Crystal" << "4 /hpf" << true;
    }
    void analyserFindings()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, longName);
        QFETCH(QString, result);
        QFETCH(bool, reported);
        sample(1, "Urine");
        tst_microreport::iq200(1, shortName, longName, result);
        const QString text = tst_microreport::report(1);
        // The gap depends on the name: "Hyaline Cast" has 12 characters, so padding to 26 leaves
        // 14 blanks, while a name past 26 has no padding left. One or more blanks are therefore
        // accepted. Name and result are escaped so that they match literally.
        QCOMPARE(text.contains(longName + " " + result) || text.contains(QRegularExpression(
                                                               QRegularExpression::escape(longName) + " +" +
                                                               QRegularExpression::escape(result))),
                 reported);
    }

    void missingAnalyserCountsReadZero()
    {
        sample(1, "Urine");
        tst_microreport::iq200(1, "YST", "Yeast", "5 /uL");
        const QString text = tst_microreport::report(1);
        // Only a yeast row is stored, so all three of these lines must be supplied by the report
        // itself. An epithelial row, even at 0, would have stopped the third.
        for (const QString name : {"WBC", "RBC", "Epithelial Cells"})
            QVERIFY2(text.contains("    " + name.leftJustified(26) + QString("0 /uL").leftJustified(16) + "\n"), qPrintable(name));
    }

    void urineBlock_data()
    {
        QTest::addColumn<bool>("dipstick");
        QTest::addColumn<QString>("expected");
        // The heading fills 38 characters, while the microscopy cells below it are padded to 35.
        // The chemistry labels are right-aligned in 12, so their colons line up: "Ph" gets 10
        // blanks before it and "Urobilinogen" none.
        const QString head = "MICROSCOPY" + QString(28, ' ');
        QTest::newRow("without dipstick, microscopy alone")
            << false
            << head + "\n" + QString("     WCC: 12").leftJustified(35) + "\n" + QString("     RCC: ").leftJustified(35) + "\n" +
                   QString("   Casts: ").leftJustified(35) + "\n" + QString("Crystals: ").leftJustified(35) + "\n";
        // Microscopy has four lines and chemistry seven, so the last three have 35 blanks on the
        // left. A test without a result keeps its label with a blank after the colon.
        QTest::newRow("with dipstick, the chemistry beside it")
            << true
            << head + "Biochemistry\n" + QString("     WCC: 12").leftJustified(35) + "          Ph:6\n" +
                   QString("     RCC: ").leftJustified(35) + "     Protein: \n" + QString("   Casts: ").leftJustified(35) +
                   "     Glucose: \n" + QString("Crystals: ").leftJustified(35) + "     Ketones: \n" + QString(35, ' ') +
                   "Urobilinogen: \n" + QString(35, ' ') + "   Bilirubin: \n" + QString(35, ' ') + "    Blood Hb: \n";
    }
    void urineBlock()
    {
        QFETCH(bool, dipstick);
        QFETCH(QString, expected);
        // The setting is shared by the whole program, so each row sets it, to false as well as to
        // true, and does not depend on what ran before.
        qv::DIPSTICK.setAll(dipstick);
        sample(1, "Urine");
        validate(1, "U");
        // The stored value has parts divided by bars, and just the first, 12, reaches the report.
        tst_microreport::urine(1, "WCC", "12|255|65535");
        tst_microreport::urine(1, "pH", "6");
        const QString text = tst_microreport::report(1);
        QVERIFY2(text.contains(expected), qPrintable(text));
        // The comparison minds case, so a DEMOGRAPHICS NOT VALIDATED mark would not be taken for
        // this one.
        QVERIFY(!text.contains("Not Validated"));
    }

    void extraTests_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // The text whose run must be bold. For a pregnancy test that is the result, for the other
        // tests it is the label.
        QTest::addColumn<QString>("bold");
        QTest::newRow("pregnancy P reads Positive") << "Pregnancy" << "P" << "      Pregnancy Positive\n" << "Positive";
        QTest::newRow("pregnancy U reads Specimen Unsuitable") << "Pregnancy" << "U" << "      Pregnancy Specimen Unsuitable\n"
                                                               << "Specimen Unsuitable";
        QTest::newRow("an unknown pregnancy code prints as stored") << "Pregnancy" << "X" << "      Pregnancy X\n" << "X";
        // "25 mIU/mL" has 9 characters, so 11 blanks follow it before the line ends.
        QTest::newRow("hCG with its units in 20 characters")
            << "HCGLevel" << "25" << "         hCG: " + QString("25 mIU/mL").leftJustified(20) + "\n" << "hCG:";
        QTest::newRow("Bence Jones ends its line") << "BenceJones" << "Negative" << " Bence Jones Protein: Negative\n\n"
                                                   << "Bence Jones Protein:";
        QTest::newRow("specific gravity") << "SG" << "1.020" << QString(17, ' ') + "SG: 1.020\n" << "SG:";
    }
    void extraTests()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QFETCH(QString, bold);
        sample(1, "Urine");
        tst_microreport::urine(1, column, value);
        qv::ReportWriter w;
        qv::FillMicroscopy(w, stored(1));
        const QString text = qv::PlainText(w.runs());
        // The microscopy block is written first even though its own columns are empty, so the
        // extra test is what the section ends with.
        QVERIFY2(text.endsWith(line), qPrintable(text));
        QVERIFY(tst_microreport::runWith(w.runs(), bold).bold);
    }

    // The urine section's results, typed in or counted by the analyser, carry
    // the mark while the section is not validated.
    void unvalidatedUrineIsMarked_data()
    {
        QTest::addColumn<bool>("analyser");
        QTest::newRow("microscopy typed in") << false;
        QTest::newRow("the analyser's counts") << true;
    }
    void unvalidatedUrineIsMarked()
    {
        QFETCH(bool, analyser);
        sample(1, "Urine");
        if (analyser)
            tst_microreport::iq200(1, "GRAN", "Granular Cast", "2 /uL");
        else
            tst_microreport::urine(1, "Casts", "Granular");
        qv::ReportWriter w;
        qv::FillMicroscopy(w, stored(1));
        // FillMicroscopy is called alone so that the mark is the very first text and the first
        // run. "Granular" occurs in both the typed result and the analyser's name, so one search
        // serves both rows.
        QVERIFY(qv::PlainText(w.runs()).startsWith("Not Validated\nMICROSCOPY"));
        const qv::ReportRun mark = w.runs().first();
        QVERIFY(mark.bold);
        QCOMPARE(mark.colour, 255);
        // The mark's colour must not carry over to the results after it: the mark has 255, the
        // results go back to 0.
        QCOMPARE(tst_microreport::runWith(w.runs(), "Granular").colour, 0);
        validate(1, "U");
        // A new writer is needed because the first one still holds the runs with the mark.
        qv::ReportWriter again;
        qv::FillMicroscopy(again, stored(1));
        QVERIFY(qv::PlainText(again.runs()).startsWith("MICROSCOPY"));
    }

    void faeces_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no faecal request, no faeces section") << false << QString();
        // OB0 prints as number 1. OB1 has only a blank before its first bar, so it gets no line.
        // Occult blood is cut at the bar, but OP0 prints whole, as "None|x". "Ova and Parasites
        // (1):" is exactly 22 characters long, so it needs no padding.
        QTest::newRow("the worklist values in order")
            << true
            << "FAECES\n" + QString("Occult Blood (1):").leftJustified(22) + "Positive\n" +
                   QString("GDH:").leftJustified(22) + "Detected\n" + QString("Giardia Lambila").leftJustified(22) +
                   "Not Seen\n" + QString("Ova and Parasites (1):") + "None|x\n";
    }
    void faeces()
    {
        QFETCH(bool, request);
        QFETCH(QString, expected);
        sample(1, "Faeces");
        // The results below are stored in both cases. The request row alone decides whether the
        // section is written.
        if (request)
            db::exec(0, "INSERT INTO FaecalRequests (SampleID, OB0) VALUES (?, 1)", {stored(1)});
        db::exec(0, "INSERT INTO Faeces (SampleID, OB0, OB1, GDHDetail, GiardiaLambila, OP0) "
                    "VALUES (?, 'Positive|255|0', ' |0|0', 'Detected', 'Not Seen', 'None|x')",
                 {stored(1)});
        qv::ReportWriter w;
        qv::FillFaeces(w, stored(1));
        QCOMPARE(qv::PlainText(w.runs()), expected);
        if (request)
            QVERIFY(tst_microreport::report(1).contains(expected));
    }

    void singleTests()
    {
        sample(1, "Urine");
        generic(1, "RSV", "Negative");
        generic(1, "LegionellaAT", "Not Detected");
        generic(1, "FungalElements", "Seen");
        // Validating "V" leaves Legionella A/T and Fungal Elements marked. A marked test also ends
        // with one more empty line than the RSV report does.
        validate(1, "V");
        const QString text = tst_microreport::report(1);
        QVERIFY2(text.contains("RSV Report: Negative\n\n"), qPrintable(text));
        QVERIFY(text.contains("Legionella A/T Not Validated\nLegionella A/T Report: Not Detected\n\n\n"
                              "Fungal Elements Not Validated\nFungal Elements Report: Seen\n\n\n"));
        // A test with no stored result gets no line at all, not an empty one.
        QVERIFY(!text.contains("Pneumococcal"));
    }

    void fluidAndCsfCounts()
    {
        sample(1, "CSF");
        validate(1, "C");
        generic(1, "FluidAppearance1", "Clear");
        generic(1, "CSFGlucose", "3.1");
        generic(1, "CSFHAEM0", "5");
        // CSFHAEM1 is left out on purpose. Its place is filled with 10 blanks, so the 7 still
        // stands under specimen 3. Counting from 0, the headings 1, 2 and 3 are at positions 29,
        // 39 and 49, and the 5 and the 7 land on 29 and 49.
        generic(1, "CSFHAEM2", "7");
        qv::ReportWriter w;
        qv::FillFluidReport(w, stored(1), "CSF");
        const QString text = qv::PlainText(w.runs());
        const QString expected = "CSF Report:\n" + QString(14, ' ') + QString("Appearance").leftJustified(15) + "Clear \n\n" +
                                 QString(14, ' ') + QString("Glucose").leftJustified(15) + "3.1 mmol/L\n\n" +
                                 QString(12, ' ') + "Specimen         1         2         3             \n" +
                                 "                 RCC   " + QString(6, ' ') + QString("5").leftJustified(10) +
                                 QString(10, ' ') + QString("7").leftJustified(10) + "/cmm\n";
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        QVERIFY(tst_microreport::runWith(w.runs(), "Clear").bold);
        QVERIFY(tst_microreport::runWith(w.runs(), "Specimen").underline);

        // A count longer than its column is reported whole.
        generic(1, "CSFHAEM3", "12500 approx.");
        qv::ReportWriter again;
        qv::FillFluidReport(again, stored(1), "CSF");
        QVERIFY2(qv::PlainText(again.runs()).contains("12500 approx. "), qPrintable(qv::PlainText(again.runs())));
    }

    void fluidWithOnlyCellCounts()
    {
        sample(1, "CSF");
        // A single cell count is enough to bring out the section. With no appearance or glucose to
        // print, two empty lines stand between the heading and the table.
        generic(1, "CSFHAEM4", "120");
        qv::ReportWriter w;
        qv::FillFluidReport(w, stored(1), "CSF");
        QVERIFY(qv::PlainText(w.runs()).startsWith("Not Validated\nCSF Report:\n\n\n" + QString(12, ' ') + "Specimen"));
    }

    void blockColumns()
    {
        qv::ResultLines lines;
        // The first field names the look, the second holds the text. Both long texts are cut, not
        // wrapped: 50 characters become 46 plus a gap of 4, and 40 become 34.
        lines.CultureLines.append(qv::ResultLine{"BOLD10", QString(50, 'o')});
        lines.CultureLines.append(qv::ResultLine{"TITLE10", "Title"});
        lines.SusceptibilityLines.append(qv::ResultLine{"", QString(40, 's')});
        lines.SusceptibilityLines.append(qv::ResultLine{"", "x"});
        lines.SusceptibilityLines.append(qv::ResultLine{"BOLD10", "last"});
        qv::ReportWriter w;
        qv::PrintResultLines(w, lines);
        const QStringList printed = qv::PlainText(w.runs()).split('\n');
        // One empty first line, three rows because the longer column has three entries, and the
        // empty piece that split() gives after the last line break.
        QCOMPARE(printed.size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(printed[i].size(), 84);
        QCOMPARE(printed[1], QString(46, 'o') + "    " + QString(34, 's'));
        // The left column has run out by the third row, so 50 blanks hold its place and "last"
        // stays in the right column.
        QCOMPARE(printed[3], QString(50, ' ') + QString("last").leftJustified(34));
        const qv::ReportRun title = tst_microreport::runWith(w.runs(), "Title");
        QVERIFY(title.bold && title.underline);
        QCOMPARE(title.size, 10.0);
    }

    void commentLines_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("lines");
        // The blank is character 81, outside the first 80, so there is nowhere to break. The cut
        // falls after the 80 letters and the blank opens the next line.
        QTest::newRow("its only blank past 80 is cut hard at 80")
            << QString(80, 'a') + " b" << QStringList{QString(80, 'a'), QString(" b").leftJustified(80)};
        QTest::newRow("a line break re-wraps as one paragraph")
            << "Heavy growth\r\nof E. coli" << QStringList{QString("Heavy growth of E. coli").leftJustified(80)};
        // The blank is character 76 and the word after it would run past 80, so the line breaks
        // there and the blank is dropped.
        QTest::newRow("cut at the last blank within 80")
            << QString(75, 'a') + " bbbbbbbbb cc" << QStringList{QString(75, 'a').leftJustified(80), QString("bbbbbbbbb cc").leftJustified(80)};
        QStringList words, twelve;
        for (int i = 0; i < 12; ++i) {
            // Each word has 79 letters, so with the blank after it it fills one line of 80 and no
            // two words can share a line.
            words << QString(79, QChar('a' + i));
            twelve << words.last().leftJustified(80);
        }
        QTest::newRow("a comment of twelve lines is reported whole") << words.join(' ') << twelve;
    }
    void commentLines()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, lines);
        qv::Observations::Save(QString::number(stored(1)), true, {{"MicroCS", comment}});
        qv::ReportWriter w;
        qv::GetPrintLineComments(w, stored(1), "MicroCS");
        QCOMPARE(qv::PlainText(w.runs()), lines.join('\n') + '\n');
    }

    void commentsInSiteOrder()
    {
        sample(1, "Blood Culture");
        sample(2, "Urine");
        // Both samples get the same three comments, so any difference in the output comes from the
        // site. Blood Culture leaves the semen comment out, and Urine puts it before the
        // consultant's.
        for (int typed : {1, 2})
            qv::Observations::Save(QString::number(stored(typed)), true,
                                   {{"MicroConsultant", "consultant"}, {"Semen", "semen"}, {"Demographic", "demographic"}});
        const auto order = [](const QString& text) {
            QStringList words;
            // 9 is the length of the heading with its line break. Each line is trimmed because
            // comments are padded to 80.
            for (const QString& l : text.mid(text.indexOf("COMMENTS\n") + 9).split('\n', Qt::SkipEmptyParts))
                words << l.trimmed();
            return words;
        };
        QCOMPARE(order(tst_microreport::report(1)), (QStringList{"demographic", "consultant"}));
        QCOMPARE(order(tst_microreport::report(2)), (QStringList{"demographic", "semen", "consultant"}));
    }

    // An older database without the analyser table: the urine block is
    // written instead, the failure logged, and the report goes on.
    void aFailingSectionLeavesTheRest()
    {
        const db::SiteConfig scratch = qvtest::createScratch("microreport_noiq200");
        {
            // The swap lives in this inner block so that it ends before dropScratch() removes the
            // database it points to.
            qvtest::WorkingSiteSwap swap(scratch);
            QVERIFY(swap.ok());
            db::schema::createMissing(db::Cnxn(0));
            // The full schema is made first and this one table then taken away, so the analyser
            // section is the one that fails.
            db::exec(db::Cnxn(0), "DROP TABLE IQ200");
            // The new database needs its own site list. If Urine were not listed, the report would
            // be empty and the test would never reach the failing section.
            db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('SI', 'U', 'Urine')");
            sample(1, "Urine");
            tst_microreport::urine(1, "WCC", "12");
            const QString text = tst_microreport::report(1);
            QVERIFY2(text.contains("MICROSCOPY" + QString(28, ' ') + "\n     WCC: 12"), qPrintable(text));
            QVERIFY(text.endsWith("COMMENTS\n"));
            // Exactly one entry: the failure is logged, and logged once. The query reads the
            // scratch database, which is the working site here.
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'modNewMicro' AND ProcedureName = 'FillIQ200'").toInt(), 1);
        }
        qvtest::dropScratch(scratch);
    }

    void printedAsADocument()
    {
        sample(1, "Urine", 0);
        tst_microreport::urine(1, "WCC", "12");
        QTextDocument doc;
        qv::RenderReport(qv::ComposeMicroReport(stored(1)).runs, doc);
        // The columns are lined up with blanks, which works only in a fixed-pitch font.
        QCOMPARE(doc.defaultFont().family(), QStringLiteral("Courier New"));
        qv::LinePrinter& printer = qv::Printer();
        printer.printDocument(doc);
        // The job is closed before lastDocument() is read, since the text is taken from the
        // finished PDF.
        printer.endDoc();
        const QString text = qvtest::pdfText(printer.lastDocument());
        QVERIFY2(text.contains("DEMOGRAPHICS NOT VALIDATED"), qPrintable(text));
        QVERIFY(text.contains("WCC: 12"));
        QVERIFY(text.contains("COMMENTS"));
    }
};

QV_TEST(TestMicroReport)
#include "tst_microreport.moc"
