// The directly printed histology report: how the report text is cut into
// lines, which lines are bold, and the pages and documents printed.
#include "results/EntryFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/HistoPrintout.h"
#include "histology/screens/HistoPrintout.h"
#include "support/PdfText.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::LinePrinter;

namespace {

// Asks the pdfinfo tool for the page count and reads the number after the six characters of
// "Pages:". If the tool is missing, gives no such line or does not finish within a minute, the
// result is 0, so a comparison with a real page count fails instead of passing unnoticed.
int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Stores a case with everything the printed heading is checked for. The sex is stored as 'F' and
// expected in print as "Female". The clinician can be replaced to try long names.
void addCase(qint64 id, const QString& report, const QString& clinician = QStringLiteral("Dr Who"))
{
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Sex, Ward, Clinician, Chart) "
                "VALUES (?, '2026', 'Ann Byrne', 'F', 'Ward A', ?, 'P123')",
             {id, clinician});
    db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, NatureOfSpecimen) VALUES (?, '2026', ?, 'Skin')",
             {id, report});
}

QString numbered(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("Line %1").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

class TestHistoPrintout : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Each test gets an empty folder of its own; assigning the new one deletes the folder of
        // the test before.
        m_dir = std::make_unique<QTemporaryDir>();
        LinePrinter::setPdfFolder(m_dir->path());
        qv::Printer().killDoc();
        qv::Printer().useDefault();
        // The site name is a global that longNamesStayOnThePage overwrites, so it is set again
        // before every test.
        qv::HospName[0] = QStringLiteral("Pellbrook");
    }
    // The folder setting is static and outlives this object, whereas the last temporary folder is
    // deleted with it, so the setting is cleared at the end.
    void cleanupTestCase() { LinePrinter::setPdfFolder({}); }

    void cutLines_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("lines");
        const QString a89 = QString(89, 'a');
        const QString a90 = QString(90, 'a');
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("trailing breaks and spaces go") << "Benign. \r\n\r\n  " << QStringList{"Benign."};
        QTest::newRow("carriage return and line feed") << "One\r\nTwo" << QStringList{"One", "Two"};
        QTest::newRow("line feed alone") << "One\nTwo" << QStringList{"One", "Two"};
        QTest::newRow("empty line kept") << "One\r\n\r\nTwo" << QStringList{"One", "", "Two"};
        // A break as the 90th character ends the line there.
        QTest::newRow("break at character 90") << a89 + "\r\nnext" << QStringList{a89, "next"};
        // As the 91st it does not: the line is cut at its last space.
        QTest::newRow("break at character 91")
            << "word " + QString(85, 'b') + "\r\nnext" << QStringList{"word ", QString(85, 'b'), "next"};
        QTest::newRow("91 characters are one line") << QString(91, 'c') << QStringList{QString(91, 'c')};
        // 101 characters with the only space at position 61: the first line is 61 characters long,
        // space included, and the 40 left over form the second.
        QTest::newRow("a long line cut after its last space")
            << QString(60, 'd') + " " + QString(40, 'e') << QStringList{QString(60, 'd') + " ", QString(40, 'e')};
        // With no space to cut at, lines are filled to 91 characters: 91 + 91 + 18 = 200.
        QTest::newRow("200 characters without a space")
            << QString(200, 'f') << QStringList{QString(91, 'f'), QString(91, 'f'), QString(18, 'f')};
    }
    void cutLines()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, lines);
        QCOMPARE(qv::CutReportLines(report), lines);
    }

    void headingLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bold");
        // The rows mix upper and lower case and text after the heading, so a match must ignore
        // case and look at how the line begins, not at the whole line.
        QTest::newRow("supplementary report with a colon") << "Supplementary Report: see below" << true;
        QTest::newRow("supplementary report without") << "SUPPLEMENTARY REPORT" << true;
        QTest::newRow("comments") << "COMMENTS" << true;
        QTest::newRow("gross examination") << "Gross examination: two pieces" << true;
        QTest::newRow("a signature") << "DR A MURRAY, Consultant" << true;
        QTest::newRow("ordinary text") << "The sections show skin." << false;
        QTest::newRow("heading word later in the line") << "See comment above" << false;
    }
    void headingLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, bold);
        // The signatures are handed in as a list, in capitals, so this test needs no stored
        // option.
        QCOMPARE(qv::IsReportHeadingLine(line, {QStringLiteral("DR A MURRAY")}), bold);
    }

    void signaturesFromTheOption()
    {
        // The names are stored in mixed case with a space after the semicolon; they must come back
        // trimmed, in capitals and in the stored order.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('HistoSignatures', 'Dr A Murray; DR B Nolan')");
        QCOMPARE(qv::PathologistSignatures(), (QStringList{"DR A MURRAY", "DR B NOLAN"}));
    }

    void emptyReportIsOneHeadingPage()
    {
        // The result row exists but has no text, which still prints a page. With no row at all, as
        // in noReportPrintsNothing, no document is made.
        addCase(10000017, QString());
        // Documents are counted from this point, so any already in the list do not matter.
        const qsizetype before = LinePrinter::pdfFiles().size();
        qv::PrintResultHisto(QStringLiteral("10000017"));
        QCOMPARE(LinePrinter::pdfFiles().size(), before + 1);
        const QString pdf = LinePrinter::pdfFiles().last();
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = qvtest::pdfText(pdf);
        // simplified() turns each run of spaces and line breaks into one space, so the title is
        // found however the PDF text is spaced.
        QVERIFY(text.simplified().contains(QStringLiteral("Pellbrook Histopathology Laboratory")));
        QVERIFY(text.contains(QStringLiteral("Lab #: 10000017")));
        QVERIFY(text.contains(QStringLiteral("Ann Byrne")));
        QVERIFY(text.contains(QStringLiteral("Female")));
        QVERIFY(text.contains(QStringLiteral("Nature of Specimen [A]: Skin")));
        // A report that fits on one page carries no page number.
        QVERIFY(!text.contains(QStringLiteral("Page ")));
    }

    void pagesAreDocuments()
    {
        // A page takes 56 report lines, so 57 is the smallest report that needs a second one.
        addCase(10000018, numbered(57));
        const qsizetype before = LinePrinter::pdfFiles().size();
        qv::PrintResultHisto(QStringLiteral("10000018"));
        const QStringList files = LinePrinter::pdfFiles().mid(before);
        QCOMPARE(files.size(), 2);
        const QString first = qvtest::pdfText(files[0]);
        const QString second = qvtest::pdfText(files[1]);
        QCOMPARE(pdfPages(files[0]), 1);
        QVERIFY(first.contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(first.contains(QStringLiteral("Line 56")));
        QVERIFY(!first.contains(QStringLiteral("Line 57")));
        QVERIFY(second.contains(QStringLiteral("Page 2 of 2")));
        QVERIFY(second.contains(QStringLiteral("Line 57")));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Pellbrook Histopathology Laboratory");
        // Each file holds one page but is marked as one of two, so its page numbers are not to be
        // judged against the number of pages in the file.
        rules.pagesInFile = false;
        for (const QString& file : files) {
            const QStringList faults = qvtest::printoutFaults(file, rules);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    // The heading's right-hand column and the title hold long names whole,
    // inside the margin, with the report under them.
    void longNamesStayOnThePage_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("clinician");
        QTest::newRow("a consultant of 30 characters") << "Pellbrook" << "Dr Example Physician Abernathy";
        QTest::newRow("a long site name") << "Example General Hospital of the Midlands" << "Dr Example Surgeon";
    }
    void longNamesStayOnThePage()
    {
        QFETCH(QString, site);
        QFETCH(QString, clinician);
        qv::HospName[0] = site;
        // 300 letters without a space are cut at the full 91 characters, giving lines of 91, 91,
        // 91 and 27. The letter w is a wide one, which makes these lines a hard test of the right
        // margin. The short sentence after them shows that the report goes on to its end.
        addCase(10000020, QString(300, 'w') + QStringLiteral("\r\nThe sections show skin."), clinician);
        qv::PrintResultHisto(QStringLiteral("10000020"));
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(LinePrinter::pdfFiles().last());
        QCOMPARE(pages.size(), 1);
        qvtest::PrintoutRules rules;
        rules.heading = site + QStringLiteral(" Histopathology Laboratory");
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QString text = pages[0].text();
        QVERIFY(text.contains(QStringLiteral("The sections show skin.")));
        // The consultant's name, wrapped or not, stands under itself, right of
        // its label: never at the margin, where it would read as the patient's.
        const qvtest::PdfWord* cons = nullptr;
        for (const qvtest::PdfWord& w : pages[0].words)
            if (w.text == QStringLiteral("Cons:"))
                cons = &w;
        // Leaves the test here if the label was not printed, before the pointer is used below.
        QVERIFY(cons);
        // Collects the words to the right of the label, from just above its top to three label
        // heights down, which leaves room for a wrapped name. With a label at top 100, height 10
        // and right edge 50, a word is kept if its top lies between 98 and 130 and its left edge
        // is beyond 50.
        qvtest::PdfPage beside{pages[0].size, {}};
        for (const qvtest::PdfWord& w : pages[0].words)
            if (w.box.top() > cons->box.top() - 2 && w.box.top() < cons->box.top() + 3 * cons->box.height() &&
                w.box.left() > cons->box.right())
                beside.words << w;
        // Joining the lines with a space makes a wrapped name read as one again. Only the start is
        // compared, since other words of the heading may fall within the same band.
        const QString printed = beside.lines().join(QLatin1Char(' '));
        QVERIFY2(printed.startsWith(clinician), qPrintable(printed));

    }

    void noReportPrintsNothing()
    {
        const qsizetype before = LinePrinter::pdfFiles().size();
        // No case is stored under this number, and the call must return without starting a
        // document.
        qv::PrintResultHisto(QStringLiteral("10000019"));
        QCOMPARE(LinePrinter::pdfFiles().size(), before);
    }

private:
    // Kept as a member so that the folder lasts through the whole test, including the reading back
    // of the PDF files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QV_TEST(TestHistoPrintout)
#include "tst_histoprintout.moc"
