// The line printer (to PDF, read back with poppler) and the printer screens.
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basText.h"
#include "frame/widgets/basTextScreen.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <functional>

using qv::BoxHook;
using qv::LinePrinter;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages of a PDF as pictures (pdftoppm), counted.
int pagesOf(const QString& pdf, const QString& dir)
{
    const QString prefix = dir + "/page";
    run("pdftoppm", {"-png", "-r", "20", pdf, prefix});
    return int(QDir(dir).entryList({"page*.png"}, QDir::Files).size());
}

// A PDF drawn by hand on A4, to show the printout check a fault: `draw` gets
// the painter, the printer (for new pages) and the dots of a point.
void drawnPdf(const QString& pdf, const std::function<void(QPainter&, QPrinter&, double dot)>& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    painter.setFont(QFont("Liberation Sans", 10));
    draw(painter, printer, printer.resolution() / 72.0);
}

class EntryScreen : public QWidget, public qv::PrinterForcing {
public:
    QString forced = "unchanged";
    QString remembered;
    QString PrintToPrinter() const override { return forced; }
    void setPrintToPrinter(const QString& p) override { forced = p; }
    void rememberForcedPrinter(const QString& p) override { remembered = p; }
};

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        m_dir = std::make_unique<QTemporaryDir>();
        LinePrinter::setPdfFolder(m_dir->path());
        LinePrinter::clearTestPrinters();
        qv::Printer().killDoc();
        qv::Printer().useDefault();
        qv::Printer().setOrientation(LinePrinter::Portrait);
    }
    void cleanupTestCase()
    {
        LinePrinter::clearTestPrinters();
        LinePrinter::setPdfFolder({});
    }

    void twoPagePrintoutToPdf()
    {
        QVERIFY(LinePrinter::writesPdf());
        auto& p = qv::Printer();
        p.setFontName("Courier New");
        p.setFontSize(12);
        p.setFontBold(true);
        p.printLine("List of Wards. (Velmoor)");
        p.setFontBold(false);
        p.printLine();
        p.print("WARD1");
        p.tab(20);
        p.printLine("Medical Ward");
        QCOMPARE(p.page(), 1);
        p.newPage();
        QCOMPARE(p.page(), 2);
        QCOMPARE(p.currentY(), 0.0);
        p.printLine("Second page");
        p.endDoc();
        QCOMPARE(p.page(), 1);

        const QString pdf = p.lastDocument();
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(LinePrinter::pdfFiles().last(), pdf);
        QCOMPARE(pagesOf(pdf, m_dir->path()), 2);
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.contains("List of Wards. (Velmoor)"));
        QVERIFY(text.contains("Second page"));
        // "Courier New" prints in the metric-compatible monospace font.
        QVERIFY(run("pdffonts", {pdf}).contains("LiberationMono"));
        // Column 20 of a fixed-pitch line: 19 characters in.
        const QString line = text.split('\n').filter("Medical Ward").value(0);
        QCOMPARE(line.indexOf("Medical Ward") - line.indexOf("WARD1"), 19);
    }

    void positionsInTwips()
    {
        auto& p = qv::Printer();
        p.setFontName("Courier New");
        p.setFontSize(12);
        // 12 point Courier: 7.2 points, 144 twips, to a character.
        QVERIFY(qAbs(p.columnWidth() - 144.0) < 1.0);
        p.tab(20);
        QVERIFY(qAbs(p.currentX() - 19 * 144.0) < 1.0);
        p.print("abc");
        QVERIFY(qAbs(p.currentX() - 22 * 144.0) < 3.0);
        const double y = p.currentY();
        p.tab(5); // already past column 5: the next line
        QVERIFY(p.currentY() > y);
        QVERIFY(qAbs(p.currentX() - 4 * 144.0) < 1.0);
        QVERIFY(qAbs(p.textWidth("0123456789") - 1440.0) < 5.0);

        // Lines that run past the page start a new one by themselves.
        const double lines = p.scaleHeight() / p.textHeight();
        for (int k = 0; k < int(lines) + 5; ++k)
            p.printLine(QString::number(k));
        QCOMPARE(p.page(), 2);
        p.endDoc();
        QCOMPARE(pagesOf(p.lastDocument(), m_dir->path()), 2);
    }

    // Every document starts from the same printer: what a routine set, or
    // set and then printed nothing, reaches no other document, and a
    // document left unfinished is thrown away by the next.
    void everyDocumentStartsFromTheCleanPrinter_data()
    {
        QTest::addColumn<bool>("ended"); // the last document ended, or stopped before its first line
        QTest::newRow("after a landscape document in small red type") << true;
        QTest::newRow("after a routine that set the printer and printed nothing") << false;
    }
    void everyDocumentStartsFromTheCleanPrinter()
    {
        QFETCH(bool, ended);
        auto& p = qv::Printer();
        const double portraitWidth = p.scaleWidth();
        QVERIFY(p.scaleHeight() > portraitWidth);
        p.newDocument();
        p.setOrientation(LinePrinter::Landscape);
        QVERIFY(p.scaleWidth() > p.scaleHeight());
        p.setPaperSize(QSizeF(100, 50), 5);
        p.setFontName("Times New Roman");
        p.setFontSize(4);
        p.setFontBold(true);
        p.setFontItalic(true);
        p.setFontUnderline(true);
        p.setForeColor(Qt::red);
        if (ended) {
            p.printLine(QString(40, '-')); // a rule closes it
            p.endDoc();
        }
        QCOMPARE(p.newDocument().orientation(), LinePrinter::Portrait);
        QCOMPARE(p.scaleWidth(), portraitWidth);
        QCOMPARE(p.fontName(), QStringLiteral("Arial"));
        QCOMPARE(p.fontSize(), 10.0);
        QVERIFY(!p.fontBold() && !p.fontItalic() && !p.fontUnderline());
        QCOMPARE(p.foreColor(), QColor(Qt::black));
        p.printLine("Portrait");
        p.endDoc();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(p.lastDocument());
        QCOMPARE(pages.size(), 1);
        QVERIFY(qAbs(pages[0].size.width() - 595.3) < 1);
        QVERIFY(qAbs(pages[0].words[0].pointSize() - 10) < 0.6);
        QVERIFY2(run("pdffonts", {p.lastDocument()}).contains("LiberationSans"), qPrintable(run("pdffonts", {p.lastDocument()})));

        // A document stopped half-way is not carried into the next.
        p.printLine("Half a work list");
        p.newDocument().printLine("Ward List");
        p.endDoc();
        QCOMPARE(qvtest::pdfPages(p.lastDocument()).value(0).text(), QStringLiteral("Ward List"));
    }

    void formattedDocumentAndPicture()
    {
        QTextDocument doc;
        QString html = "<p style='font-family:\"Liberation Mono\"'><b>Report</b></p>";
        for (int k = 0; k < 150; ++k)
            html += QStringLiteral("<p>Line %1 of the report <i>in italics</i></p>").arg(k);
        doc.setHtml(html);
        auto& p = qv::Printer();
        p.printLine("Heading before the document");
        QImage pic(40, 20, QImage::Format_RGB32);
        pic.fill(Qt::red);
        p.paintPicture(pic, 0, p.currentY(), 1440, 720);
        p.printDocument(doc);
        QVERIFY(p.page() >= 2);
        p.printLine("After the document");
        p.endDoc();
        const QString text = run("pdftotext", {p.lastDocument(), "-"});
        QVERIFY(text.contains("Heading before the document"));
        // Every line once: none is cut at a page end or repeated on the next page.
        for (int k = 0; k < 150; ++k)
            QCOMPARE(text.count(QStringLiteral("Line %1 of the report").arg(k)), 1);
        QVERIFY(text.contains("After the document"));
        QVERIFY(pagesOf(p.lastDocument(), m_dir->path()) >= 2);
    }

    void formattedPiecesOnALine()
    {
        auto& p = qv::Printer();
        p.setFontName("Courier New");
        // A piece that stays on the line, then one that ends it.
        qv::PrintFormattedText("Name : ", 14, true, false, false, 0, qv::PrintEnd::SameLine);
        const double y = p.currentY();
        QVERIFY(p.currentX() > 0);
        QCOMPARE(p.fontSize(), 14.0);
        QVERIFY(p.fontBold());
        qv::PrintFormattedText("Smith", 10, false, true, true, 255, qv::PrintEnd::EndLine);
        QCOMPARE(p.currentX(), 0.0);
        QVERIFY(p.currentY() > y);
        // The printer keeps the last settings, in the font name it had.
        QCOMPARE(p.fontName(), QStringLiteral("Courier New"));
        QVERIFY(!p.fontBold() && p.fontItalic() && p.fontUnderline());
        QCOMPARE(p.foreColor(), QColor(255, 0, 0));
        qv::PrintFormattedText("Next line", 10, false, false, false, 0, qv::PrintEnd::EndLine);
        QCOMPARE(p.foreColor(), QColor(0, 0, 0));
        p.endDoc();

        const QStringList lines = run("pdftotext", {"-layout", p.lastDocument(), "-"}).split('\n');
        const QStringList name = lines.filter("Name :");
        QCOMPARE(name.size(), 1);
        QVERIFY2(QRegularExpression("Name :\\s+Smith").match(name.first()).hasMatch(), qPrintable(name.first()));
        QVERIFY(!name.first().contains("Next line"));
        QCOMPARE(lines.filter("Next line").size(), 1);
        const QString fonts = run("pdffonts", {p.lastDocument()});
        QVERIFY2(fonts.contains("LiberationMono-Bold") && fonts.contains("LiberationMono-Italic"), qPrintable(fonts));
    }

    // "Page N of M" is counted from the pages the document came to, and a
    // heading given for the page is printed again on every page the printer
    // starts by itself; the line being printed goes on below it at its own
    // column and in its own font.
    void pageCountAndHeadingOnEveryPage()
    {
        auto& p = qv::Printer();
        p.setFontName("Courier New");
        const auto heading = [&] {
            p.setFontSize(14);
            p.setFontBold(true);
            p.printLine("Ward List");
            p.setFontSize(8);
            p.setFontBold(false);
            p.printLine(QString("Page %1 of %2").arg(p.page()).arg(LinePrinter::pagesMark()));
        };
        heading();
        p.setPageHeading(heading);
        p.setFontSize(10);
        for (int k = 1; k <= 150; ++k) {
            p.setFontItalic(true);
            p.tab(20);
            p.printLine(QString("Row %1").arg(k));
        }
        QCOMPARE(p.page(), 3);
        p.endDoc();

        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(p.lastDocument());
        QCOMPARE(pages.size(), 3);
        qvtest::PrintoutRules rules;
        rules.heading = "Ward List";
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(pages[2].text().contains("Page 3 of 3"));
        QVERIFY(pages[2].text().contains("Row 150"));
        // Every row at column 20, the first of a page too.
        for (const qvtest::PdfPage& page : pages)
            for (const qvtest::PdfWord& w : page.words)
                if (w.text == "Row")
                    QVERIFY2(qAbs(w.box.left() - pages[0].words.value(0).box.left() - 19 * 6.0) < 0.5,
                             qPrintable(QString::number(w.box.left())));
        const QString fonts = run("pdffonts", {p.lastDocument()});
        QVERIFY(fonts.contains("LiberationMono-Italic") && fonts.contains("LiberationMono-Bold"));
        // The heading lasts for its document only.
        p.printLine("Next document");
        p.endDoc();
        QVERIFY(!qvtest::pdfText(p.lastDocument()).contains("Ward List"));
    }

    // A line too long for the page goes on at the next line from the column
    // where its text began, in its own type: no line makes the document
    // smaller. A rule stops at the edge.
    void aLineTooLongGoesOnAtItsColumn()
    {
        auto& p = qv::Printer().newDocument();
        p.setFontName("Courier New");
        p.setFontSize(12);
        p.printLine("Code");
        QString comment;
        for (int k = 1; comment.size() < 270; ++k)
            comment += QStringLiteral("word%1 ").arg(k);
        p.print("A1");
        p.tab(20);
        p.printLine(comment);
        p.print("TSH1");
        p.tab(100); // past the page's edge: the next line, from the left
        p.printLine("Farley Regional Reference Laboratory Services");
        p.printLine(QString(500, '-'));
        p.endDoc();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(p.lastDocument());
        QCOMPARE(pages.size(), 1);
        const QStringList faults = qvtest::printoutFaults(pages);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QStringList lines = pages[0].lines();
        double codeLeft = 0;
        QMap<int, double> lefts; // the comment's lines: the left of each
        for (const qvtest::PdfWord& w : pages[0].words) {
            QVERIFY2(qAbs(w.pointSize() - 12) < 0.6 || w.isRule(), qPrintable(w.text));
            if (w.text == "Code")
                codeLeft = w.box.left();
            if (w.text.startsWith("word")) {
                const int line = qRound(w.box.bottom());
                lefts[line] = lefts.contains(line) ? qMin(lefts[line], w.box.left()) : w.box.left();
            }
        }
        QVERIFY2(lefts.size() >= 4, qPrintable(lines.join('\n'))); // 270 characters on 79 columns
        for (double left : lefts)
            QVERIFY(qAbs(left - codeLeft - 19 * 7.2) < 0.5);
        QVERIFY(lines.join(' ').contains(comment.trimmed())); // every word, none cut
        QVERIFY(lines.contains("TSH1"));
        QVERIFY(lines.contains("Farley Regional Reference Laboratory Services"));
        // The rule reaches the edge and no further.
        const QStringList rule = lines.filter(QRegularExpression("^-+$"));
        QCOMPARE(rule.size(), 1);
        QVERIFY(rule[0].size() > 70 && rule[0].size() < 500);
    }

    // A row of cells stays one line and no cell is cut: a text that reaches
    // the next cell's column moves the cells after it right, a blank apart; a
    // heading's padding is dropped; the last cell runs on.
    void aRowOfCellsStaysOneLine_data()
    {
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        const int data = int(LinePrinter::Cells::Data), heading = int(LinePrinter::Cells::Heading);
        QTest::newRow("a name longer than its column moves the next cells right")
            << QList<int>{1, 21, 26} << QStringList{"DR A VERY LONG NAME OF A GENERAL PRACTITIONER", "12", "3"} << data
            << "DR A VERY LONG NAME OF A GENERAL PRACTITIONER 12 3";
        QTest::newRow("padded headings keep to their columns")
            << QList<int>{1, 8, 16} << QStringList{"In Use      ", " Code   ", "  Name                  "} << heading
            << "In Use Code Name";
        QTest::newRow("a laboratory number filling its column keeps a blank before the chart")
            << QList<int>{1, 10, 18} << QStringList{"240512345", "MRN00123456", "Anne"} << data
            << "240512345 MRN00123456 Anne";
        QTest::newRow("a heading longer than its column is whole")
            << QList<int>{1, 5, 10} << QStringList{"Specimen", "Chart", "Name"} << heading << "Specimen Chart Name";
        QTest::newRow("the last cell runs on") << QList<int>{1, 21, 26}
                                               << QStringList{"X", "Y", "a long last cell is not cut"} << data
                                               << "X Y a long last cell is not cut";
    }
    void aRowOfCellsStaysOneLine()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, texts);
        QFETCH(int, kind);
        QFETCH(QString, line);
        auto& p = qv::Printer().newDocument();
        p.setFontName("Courier New");
        p.printRow(columns, texts, LinePrinter::Cells(kind));
        p.printRow(columns, {"next", "row"});
        p.endDoc();
        const QStringList lines = qvtest::pdfPages(p.lastDocument()).value(0).lines();
        QCOMPARE(lines, (QStringList{line, "next row"}));
        qvtest::PrintoutRules rules;
        rules.values = texts;
        for (QString& v : rules.values)
            v = v.trimmed();
        const QStringList faults = qvtest::printoutFaults(p.lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // A list's columns make room for its longest texts, so its columns stay
    // in line down the page; a list too wide for a portrait page turns the
    // page, one that fits stays portrait.
    void aListsColumnsMakeRoomForItsLongestTexts_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("three immunoglobulins in a proportional font")
            << "Arial" << QStringList{"Immunoglobulin G", "Immunoglobulin A", "Immunoglobulin M"} << false;
        QTest::newRow("a name of 30 characters in a fixed font")
            << "Courier New" << QStringList{"Anne-Marie O'Sullivan-Fitzpat", "Li"} << false;
        QTest::newRow("names too long for a portrait page turn it")
            << "Courier New" << QStringList{QString(80, 'N') + " Surname", "Li"} << true;
    }
    void aListsColumnsMakeRoomForItsLongestTexts()
    {
        QFETCH(QString, font);
        QFETCH(QStringList, names);
        QFETCH(bool, landscape);
        auto& p = qv::Printer().newDocument();
        p.setFontName(font);
        QList<QStringList> rows{{"Test", "Result", "Unit"}};
        for (const QString& n : names)
            rows << QStringList{n, "Weakly positive", "g/L"};
        const QList<int> columns = p.roomFor(QList<int>{1, 10, 20}, rows);
        for (int r = 0; r < rows.size(); ++r)
            p.printRow(columns, rows[r], r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        p.endDoc();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(p.lastDocument());
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].size.width() > pages[0].size.height(), landscape);
        qvtest::PrintoutRules rules;
        rules.values = names + QStringList{"Weakly positive"};
        for (const QStringList& row : rows.mid(1))
            rules.lines << row.join(' ');
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n') + '\n' + pages[0].lines().join('\n')));
        // Every "Weakly" and every "g/L" starts at one place.
        QMap<QString, QList<double>> lefts;
        for (const qvtest::PdfWord& w : pages[0].words)
            lefts[w.text] << w.box.left();
        for (const QString& word : {QStringLiteral("Weakly"), QStringLiteral("g/L")}) {
            QCOMPARE(lefts[word].size(), names.size());
            for (double x : lefts[word])
                QVERIFY2(qAbs(x - lefts[word].first()) < 0.5, qPrintable(word));
        }
    }

    // A document that names no printer goes to the default one, whatever the
    // document before chose: a list after a label never goes to the label
    // roll. A printer chosen for a document holds for it.
    void aDocumentThatNamesNoPrinterPrintsOnTheDefault()
    {
        LinePrinter::setTestPrinters({"LABELS", "OFFICE"}, "OFFICE");
        auto& p = qv::Printer().newDocument();
        p.setDevice("LABELS");
        p.setPaperSize(QSizeF(57, 32), 2);
        p.printLine("240512345");
        p.endDoc();
        QCOMPARE(p.deviceName(), QStringLiteral("LABELS"));
        qv::Printer().newDocument();
        QCOMPARE(p.deviceName(), QStringLiteral("OFFICE"));
        p.printLine("A list");
        p.endDoc();

        // Chosen after the clean start of a routine, the printer is kept by the
        // routine's own clean start (a cumulative report's printer box).
        qv::Printer().newDocument();
        p.setDevice("LABELS");
        qv::Printer().newDocument();
        QCOMPARE(p.deviceName(), QStringLiteral("LABELS"));
        p.printLine("A report");
        p.endDoc();
        // A routine that chose a printer and stopped before its first line
        // leaves no choice behind either.
        p.setDevice("LABELS");
        p.killDoc();
        qv::Printer().newDocument();
        QCOMPARE(p.deviceName(), QStringLiteral("OFFICE"));
    }

    // A printout written to a file on a full disk is not reported as made:
    // the user is told why and no cut file is left.
    void aPrintoutOnAFullDiskIsReportedAndLeavesNoFile()
    {
        const QString folder = m_dir->path() + "/full";
        QDir().mkpath(folder);
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", folder});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("a small disk cannot be mounted here (mounting needs root)");
        struct Unmount {
            QString folder;
            ~Unmount() { QProcess::execute("umount", {folder}); }
        } unmount{folder};
        LinePrinter::setPdfFolder(folder);
        const qsizetype before = LinePrinter::pdfFiles().size();
        auto& p = qv::Printer().newDocument();
        for (int page = 0; page < 30; ++page) {
            for (int k = 0; k < 40; ++k)
                p.printLine(QString("Sample %1 line %2 ").arg(page).arg(k) + QString(60, QChar('A' + k % 26)));
            p.newPage();
        }
        QVERIFY_THROWS_EXCEPTION(qv::Error, p.endDoc());
        LinePrinter::setPdfFolder(m_dir->path());
        QCOMPARE(BoxHook::last().text, "The printout could not be written: the disk holding " + folder + " is full");
        QCOMPARE(LinePrinter::pdfFiles().size(), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QVERIFY(!p.isPrinting());
    }

    // A label: its own paper for one document, kept to one page whatever it
    // holds; the next document is back on A4.
    void labelPaperForOneDocument()
    {
        auto& p = qv::Printer();
        p.setPaperSize(QSizeF(57, 32), 2);
        p.setOnePage(true);
        QVERIFY2(qAbs(p.scaleWidth() - 53 / 25.4 * 1440) < 20, qPrintable(QString::number(p.scaleWidth())));
        p.setFontName("Courier New");
        p.setFontSize(8);
        for (int k = 1; k <= 12; ++k)
            p.printLine(QString("Label line %1").arg(k));
        QCOMPARE(p.page(), 1);
        p.endDoc();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(p.lastDocument());
        QCOMPARE(pages.size(), 1);
        QVERIFY(qAbs(pages[0].size.width() - 57 / 25.4 * 72) < 1);
        QVERIFY(qAbs(pages[0].size.height() - 32 / 25.4 * 72) < 1);
        qvtest::PrintoutRules rules;
        rules.margin = qvtest::labelMargin;
        rules.smallestFont = qvtest::labelSmallestFont;
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(pages[0].text().contains("Label line 12"));

        p.printLine("On A4 again");
        p.endDoc();
        QVERIFY(qAbs(qvtest::pdfPages(p.lastDocument()).value(0).size.width() - 595.3) < 1);
    }

    // The check tests use on every printout finds what a reader would: a word
    // past the printable edge, a page count that is not the pages', a page
    // without its heading or its count.
    void printoutCheckFindsFaults()
    {
        const QString pdf = m_dir->path() + "/faulty.pdf";
        drawnPdf(pdf, [](QPainter& painter, QPrinter& printer, double dot) {
            painter.drawText(QPointF(40 * dot, 40 * dot), "Ward List Page 1 of 2");
            painter.drawText(QPointF(560 * dot, 100 * dot), "Overhanging");
            printer.newPage();
            painter.drawText(QPointF(40 * dot, 40 * dot), "Ward List");
            painter.drawText(QPointF(40 * dot, 60 * dot), "A second page without its count");
            printer.newPage();
            painter.drawText(QPointF(40 * dot, 40 * dot), "Page 3 of 3");
        });
        qvtest::PrintoutRules rules;
        rules.heading = "Ward List";
        const QStringList faults = qvtest::printoutFaults(pdf, rules);
        QCOMPARE(faults.size(), 4);
        QVERIFY2(faults[0].startsWith("page 1: \"Overhan"), qPrintable(faults[0]));
        QCOMPARE(faults[1], QString("page 1 of 3 reads \"Page 1 of 2\""));
        QCOMPARE(faults[2], QString("page 3 lacks its heading \"Ward List\""));
        QCOMPARE(faults[3], QString("1 of the 3 pages carry no page count"));
    }

    // The check also finds what shows only when documents are printed in a
    // row or lists grow: type below the smallest allowed (a rule of dashes is
    // a line, not text), a page turned the other way, a line of the page
    // before above the top margin, a heading line whose words stand on two
    // lines; and two printings of one printout are told apart.
    void printoutCheckFindsSmallTypeTurnedPagesAndBrokenLines()
    {
        const QString pdf = m_dir->path() + "/faulty.pdf";
        drawnPdf(pdf, [](QPainter& painter, QPrinter& printer, double dot) {
            painter.drawText(QPointF(40 * dot, 40 * dot), "Code In Use");
            painter.setFont(QFont("Liberation Mono", 4));
            painter.drawText(QPointF(40 * dot, 60 * dot), "----------");
            painter.setFont(QFont("Liberation Sans", 5));
            painter.drawText(QPointF(40 * dot, 80 * dot), "tiny");
            printer.setPageOrientation(QPageLayout::Landscape);
            printer.newPage();
            painter.setFont(QFont("Liberation Sans", 10));
            painter.drawText(QPointF(40 * dot, 10 * dot), "Overflow");
            painter.drawText(QPointF(40 * dot, 40 * dot), "Code");
            painter.drawText(QPointF(40 * dot, 54 * dot), "In Use");
        });
        qvtest::PrintoutRules rules;
        rules.lines = {"Code In Use"};
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(pdf);
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QCOMPARE(faults.size(), 4);
        QVERIFY2(faults[0].startsWith("page 1: \"tiny\" is printed at 5."), qPrintable(faults[0]));
        QVERIFY2(faults[1].startsWith("page 2: \"Overflow\" lies above the top margin"), qPrintable(faults[1]));
        QCOMPARE(faults[2], QString("page 2 is landscape where page 1 is portrait"));
        QCOMPARE(faults[3], QString("page 2: \"Code In Use\" is broken over lines"));

        QCOMPARE(qvtest::printoutDifferences(pages, pages), QStringList());
        QList<qvtest::PdfPage> moved = pages;
        moved[1].words[1].box.translate(0, 2);
        QCOMPARE(qvtest::printoutDifferences(pages, moved).size(), 1);
        QVERIFY(qvtest::printoutDifferences(pages, pages.mid(0, 1)).value(0).startsWith("2 pages, then 1"));
    }

    // The check also finds a value of the fixture printed in part (a
    // laboratory number cut to its column, three tests cut to one name) or
    // run into the next cell, and a row whose cells touch.
    void printoutCheckFindsCutAndTouchingValues()
    {
        const QString pdf = m_dir->path() + "/faulty.pdf";
        drawnPdf(pdf, [](QPainter& painter, QPrinter&, double dot) {
            painter.drawText(QPointF(40 * dot, 40 * dot), "240512 MRN0 Immunogl");
            painter.drawText(QPointF(40 * dot, 60 * dot), "KOWALCZYK Dominic 2101/05/1950 DR GP101.1 101.1");
            painter.drawText(QPointF(40 * dot, 80 * dot), "Weakly positive");
        });
        qvtest::PrintoutRules rules;
        rules.values = {"240512345", "Immunoglobulin G", "Weakly positive", "101.1"};
        rules.lines = {"KOWALCZYK Dominic 21 01/05/1950"};
        const QStringList faults = qvtest::printoutFaults(pdf, rules);
        QCOMPARE(faults, (QStringList{"\"240512345\" is not printed in full on one line",
                                      "\"Immunoglobulin G\" is not printed in full on one line",
                                      "no line reads \"KOWALCZYK Dominic 21 01/05/1950\""}));
        rules.values = {"DR GP"};
        rules.lines = {"DR GP 101.1"};
        QCOMPARE(qvtest::printoutFaults(pdf, rules), (QStringList{"\"DR GP\" is not printed in full on one line",
                                                                  "no line reads \"DR GP 101.1\""}));
    }

    void printerChosenByName()
    {
        LinePrinter::setTestPrinters({"LAB1", "WARD"}, "WARD");
        auto& p = qv::Printer();
        p.useDefault();
        QCOMPARE(p.deviceName(), QStringLiteral("WARD"));
        p.setDevice("lab1");
        QCOMPARE(p.deviceName(), QStringLiteral("LAB1"));
        QVERIFY_THROWS_EXCEPTION(qv::Error, p.setDevice("NOWHERE"));
        QCOMPARE(p.deviceName(), QStringLiteral("LAB1"));
        p.printLine("x");
        QVERIFY_THROWS_EXCEPTION(qv::Error, p.setDevice("WARD")); // not during a document
        p.endDoc();
    }

    void checkPrintersKeepsTheCurrentPrinter()
    {
        LinePrinter::setTestPrinters({"LAB1", "OFFICE", "WARD"}, "WARD", {"OFFICE"});
        qv::Printer().setDevice("LAB1");
        qv::frmPrinters f;
        QCOMPARE(f.lblDefaultPrinter->text(), QStringLiteral("LAB1"));
        QCOMPARE(f.lstAvailable->count(), 3);
        BoxHook::push(qv::vbOK);
        f.cmdCheck->click();
        QCOMPARE(qv::Printer().deviceName(), QStringLiteral("LAB1"));
        QCOMPARE(BoxHook::texts(), QStringList{"problem with OFFICE"});
    }

    void printerListSavesByLogicalName()
    {
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"HAEM", "OLDPRINTER"});
        qv::frmPrinters f;
        f.activate();
        QCOMPARE(f.grdPrinters->rows(), 2);
        QCOMPARE(f.grdPrinters->textMatrix(1, 0), QStringLiteral("HAEM"));
        QVERIFY(!f.cmdSave->isEnabled());

        f.txtMappedTo->setText(" haem ");
        f.txtPrinterName->setText("newprinter");
        f.cmdAdd->click();
        QVERIFY(f.cmdSave->isEnabled());
        QCOMPARE(f.txtMappedTo->text(), QString());
        f.txtMappedTo->setText("BIO");
        f.txtPrinterName->setText(""); // both are needed
        f.cmdAdd->click();
        QCOMPARE(f.grdPrinters->rows(), 3);
        f.cmdSave->click();
        QVERIFY(!f.cmdSave->isEnabled());
        const auto rows = db::rows(0, "SELECT MappedTo, PrinterName FROM printers");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["PrinterName"].toString(), QStringLiteral("NEWPRINTER"));
        QCOMPARE(f.grdPrinters->rows(), 2);
    }

    // A logical name added while listed (stored, or added before) is one
    // mapping: the lower row's printer is saved, never refused as changed at
    // another workstation.
    void aNameAddedAgainIsOneMapping_data()
    {
        QTest::addColumn<QStringList>("adds");  // name|printer, added in turn
        QTest::addColumn<QStringList>("after"); // name|printer, stored
        QTest::newRow("a stored name added again in another case")
            << QStringList{" haem |lab1"} << QStringList{"HAEM|LAB1"};
        QTest::newRow("a new name added twice: the lower row's printer")
            << QStringList{"MICRO|LAB2", "micro|LAB3"} << QStringList{"HAEM|OLD", "MICRO|LAB3"};
    }
    void aNameAddedAgainIsOneMapping()
    {
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"HAEM", "OLD"});
        qv::frmPrinters f;
        f.activate();
        QFETCH(QStringList, adds);
        for (const QString& a : adds) {
            f.txtMappedTo->setText(a.section('|', 0, 0));
            f.txtPrinterName->setText(a.section('|', 1));
            f.cmdAdd->click();
        }
        BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        for (const auto& box : BoxHook::shown())
            QVERIFY2(!box.text.contains("another workstation"), qPrintable(box.text));
        QVERIFY(!f.cmdSave->isEnabled());
        QStringList after;
        for (const db::Row& r : db::rows(0, "SELECT MappedTo, PrinterName FROM printers ORDER BY MappedTo"))
            after.append(r[0].toString() + '|' + r[1].toString());
        QTEST(after, "after");
    }

    void emptyListSavesNoBlankMapping()
    {
        qv::frmPrinters f;
        f.activate();
        QCOMPARE(f.grdPrinters->rows(), 2); // the one empty row
        f.txtMappedTo->setText("micro");
        f.txtPrinterName->setText("lab2");
        f.cmdAdd->click();
        f.cmdSave->click();
        const auto rows = db::rows(0, "SELECT MappedTo, PrinterName FROM printers");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["MappedTo"].toString(), QStringLiteral("MICRO"));
    }

    void aRefusedSaveIsToldAndKeepsTheEdits()
    {
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"HAEM", "OLD"});
        qv::frmPrinters f;
        f.activate();
        f.txtMappedTo->setText("MICRO");
        f.txtPrinterName->setText("LAB2");
        f.cmdAdd->click();
        f.txtMappedTo->setText("HAEM");
        f.txtPrinterName->setText("LAB1");
        f.cmdAdd->click();
        {
            RefuseWrites refuse("printers", "INSERT");
            BoxHook::push(qv::vbOK);
            f.cmdSave->click();
        }
        QCOMPARE(BoxHook::last().text, QStringLiteral("The printers could not be saved. Nothing was changed."));
        const auto rows = db::rows(0, "SELECT MappedTo, PrinterName FROM printers");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["PrinterName"].toString(), QStringLiteral("OLD"));
        // Still to be saved: the list keeps what was added and leaving asks.
        QVERIFY(f.cmdSave->isEnabled());
        QCOMPARE(f.grdPrinters->rows(), 4);
        f.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = ?", {"HAEM"}).toString(),
                 QStringLiteral("LAB1"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM printers").toInt(), 2);
    }

    void editingAPrinterName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<long>("confirm"); // 0: not asked
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("saveEnabled");
        QTest::newRow("blanks change nothing") << "   " << 0L << "OLD" << false;
        QTest::newRow("confirmed") << "NEW" << qv::vbYes << "NEW" << true;
        QTest::newRow("refused") << "NEW" << qv::vbNo << "OLD" << false;
    }
    void editingAPrinterName()
    {
        QFETCH(QString, typed);
        QFETCH(long, confirm);
        QFETCH(QString, cell);
        QFETCH(bool, saveEnabled);
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"HAEM", "OLD"});
        qv::frmPrinters f;
        f.resize(820, 480);
        f.activate();
        BoxHook::push(typed);
        if (confirm)
            BoxHook::push(confirm);
        f.grdPrinters->clickCell(1, 1);
        QCOMPARE(BoxHook::shown().at(0).text, QStringLiteral("PROCEED WITH CAUTION\n\nNew Printer Name?"));
        if (confirm)
            QCOMPARE(BoxHook::last().text, QStringLiteral("Change \nOLD\nto\nNEW"));
        QCOMPARE(f.grdPrinters->textMatrix(1, 1), cell);
        QCOMPARE(f.cmdSave->isEnabled(), saveEnabled);
        // The logical name is not edited this way.
        const int before = BoxHook::shown().size();
        f.grdPrinters->clickCell(1, 0);
        QCOMPARE(BoxHook::shown().size(), before);
    }

    // A save writes only the printer name edited, over the name read: an
    // untouched row keeps what it holds (even a lower-case name), and a row
    // changed or deleted at another workstation meanwhile refuses the save
    // in one sentence, the edit still on show.
    void printerListSavesOnlyTheChange_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        QTest::newRow("a row edited") << "";
        QTest::newRow("a row changed meanwhile elsewhere") << "changed";
        QTest::newRow("a row deleted meanwhile") << "deleted";
    }
    void printerListSavesOnlyTheChange()
    {
        QFETCH(QString, meanwhile);
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"BIO", db::asTyped("lab1 ")});
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"HAEM", "OLD"});
        qv::frmPrinters f;
        f.resize(820, 480);
        f.show();
        f.activate();
        QCOMPARE(f.grdPrinters->textMatrix(2, 0), QStringLiteral("HAEM"));
        BoxHook::push(QStringLiteral("new"));
        BoxHook::push(qv::vbYes);
        f.grdPrinters->clickCell(2, 1);
        QVERIFY(f.cmdSave->isEnabled());
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "changed")
            db::exec(other, "UPDATE printers SET PrinterName = 'ELSEWHERE' WHERE MappedTo = 'HAEM'");
        else if (meanwhile == "deleted")
            db::exec(other, "DELETE FROM printers WHERE MappedTo = 'HAEM'");
        const qsizetype asked = BoxHook::shown().size();
        BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        // The untouched row is never written, whatever happens to the other.
        QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'BIO'").toString(),
                 QStringLiteral("lab1 "));
        if (meanwhile.isEmpty()) {
            QCOMPARE(BoxHook::shown().size(), asked);
            QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'HAEM'").toString(),
                     QStringLiteral("NEW"));
            QVERIFY(!f.cmdSave->isEnabled());
            QVERIFY(f.unload()); // nothing left to save: no question
            QCOMPARE(BoxHook::shown().size(), asked);
            return;
        }
        QVERIFY2(BoxHook::last().text.startsWith("The printer list was changed at another workstation after you opened it"),
                 qPrintable(BoxHook::last().text));
        if (meanwhile == "changed")
            QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'HAEM'").toString(),
                     QStringLiteral("ELSEWHERE"));
        else
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM printers WHERE MappedTo = 'HAEM'").toInt(), 0);
        // The list read again with the edit on top: a second Save writes knowingly.
        QCOMPARE(f.grdPrinters->textMatrix(2, 0), QStringLiteral("HAEM"));
        QCOMPARE(f.grdPrinters->textMatrix(2, 1), QStringLiteral("NEW"));
        QVERIFY(f.cmdSave->isEnabled());
        BoxHook::push(qv::vbNo);
        QVERIFY(!f.unload());
        QCOMPARE(BoxHook::last().text, QStringLiteral("Cancel without saving?"));
        f.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'HAEM'").toString(),
                 QStringLiteral("NEW"));
        QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'BIO'").toString(),
                 QStringLiteral("lab1 "));
        QVERIFY(!f.cmdSave->isEnabled());
    }

    // A logical name typed in the add boxes and not added is typed work too;
    // a name added here and stored at another workstation first is refused.
    void printerAddBoxesAndANameStoredElsewhereFirst()
    {
        qv::frmPrinters f;
        f.show();
        f.activate();
        f.txtMappedTo->setText("MICRO");
        BoxHook::push(qv::vbNo);
        QVERIFY(!f.unload());
        QCOMPARE(BoxHook::last().text, QStringLiteral("Cancel without saving?"));
        f.txtPrinterName->setText("LAB2");
        f.cmdAdd->click();
        db::exec(0, "INSERT INTO printers (MappedTo, PrinterName) VALUES (?, ?)", {"MICRO", "THEIRS"});
        BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation after you opened it"),
                 qPrintable(BoxHook::last().text));
        QCOMPARE(db::scalar(0, "SELECT PrinterName FROM printers WHERE MappedTo = 'MICRO'").toString(),
                 QStringLiteral("THEIRS"));
        BoxHook::push(qv::vbYes);
        QVERIFY(f.unload());
    }

    void copyAndLeaving()
    {
        LinePrinter::setTestPrinters({"LAB1", "WARD"}, "WARD");
        qv::frmPrinters f;
        BoxHook::push(qv::vbOK);
        QTest::mouseClick(f.lblCopy, Qt::LeftButton);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Make a SELECTion from the available printers."));
        QCOMPARE(BoxHook::last().flags, qv::vbInformation);
        f.lstAvailable->item(1)->setSelected(true);
        QTest::mouseClick(f.lblCopy, Qt::LeftButton);
        QCOMPARE(f.txtPrinterName->text(), QStringLiteral("WARD"));
        QVERIFY(f.lstAvailable->selectedItems().isEmpty());

        f.txtMappedTo->setText("X");
        f.cmdAdd->click();
        BoxHook::push(qv::vbNo);
        QVERIFY(!f.unload());
        QCOMPARE(BoxHook::last().text, QStringLiteral("Cancel without saving?"));
        BoxHook::push(qv::vbYes);
        QVERIFY(f.unload());
    }

    void forcedPrinterChoice_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("forced");
        QTest::newRow("automatic") << 0 << "Automatic Selection";
        QTest::newRow("empty line") << 1 << "";
        QTest::newRow("a laboratory printer") << 2 << "HAEMLASER";
    }
    void forcedPrinterChoice()
    {
        QFETCH(int, row);
        QFETCH(QString, forced);
        db::exec(0, "INSERT INTO InstalledPrinters (PrinterName, Location) VALUES (?, ?)", {"WARDPRINTER", "Ward"});
        db::exec(0, "INSERT INTO InstalledPrinters (PrinterName, Location) VALUES (?, ?)", {"HAEMLASER", "Lab"});
        EntryScreen caller;
        auto& f = qv::Screen::instance<qv::frmForcePrinter>();
        f.f = &caller;
        BoxHook::pushAction([&](QDialog& d) {
            auto& s = static_cast<qv::frmForcePrinter&>(d);
            QCOMPARE(s.windowTitle(), QStringLiteral("Quorvane - Printer Options"));
            QCOMPARE(s.lstPrinters->count(), 3);
            QCOMPARE(s.lstPrinters->item(0)->text(), QStringLiteral("Automatic Selection"));
            s.lstPrinters->setCurrentRow(row);
            s.cmdSave->click();
        });
        f.showModal();
        QCOMPARE(caller.forced, forced);
        QCOMPARE(caller.remembered, forced);
        QVERIFY(!qv::Screen::isLoaded<qv::frmForcePrinter>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Exit changes nothing.
        auto& again = qv::Screen::instance<qv::frmForcePrinter>();
        again.f = &caller;
        caller.forced = "kept";
        BoxHook::pushAction([](QDialog& d) { static_cast<qv::frmForcePrinter&>(d).cmdExit->click(); });
        again.showModal();
        QCOMPARE(caller.forced, QStringLiteral("kept"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QV_TEST(TestPrinting)
#include "tst_printing.moc"
