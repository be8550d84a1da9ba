#pragma once
// The printer behind the printouts: text printed line by line at a position in
// twips (1/1440 inch) from the top left of the printable area, in a font of a
// name, size, weight and colour, at character columns, with new pages,
// orientation, pictures and formatted text documents.
//
//   auto& p = qv::Printer();          // the program's current printer
//   p.setFontName("Courier New");     // a metric-compatible monospace font
//   p.setFontSize(12);
//   p.printLine("List of Wards.");
//   p.tab(20); p.print("From "); p.printLine(from);
//   p.endDoc();
//
// A print routine starts with newDocument(), which puts the printer in the
// state every document starts from (portrait, the printer's own paper, Arial
// 10 pt regular, black, no page heading), and sets only what its printout has
// otherwise. Printing starts with the first output and ends with endDoc, which
// puts the printer back in that state; so does killDoc. Where there is no
// printer (and in tests) the document is written as a PDF file into
// pdfFolder().
//
// A document is laid out first and goes to the paper at endDoc: a text may
// carry pagesMark(), which prints as the number of pages the document came to.
// Text is printed at the size it is given: a text that runs past the page's
// right edge goes on at the next line from the column where it began (broken
// at a blank where there is one; from the left edge only where that column
// cannot hold its longest word), so nothing is lost to the paper and no line
// makes the document smaller. A rule (one mark repeated, "-----") stops at the
// edge, and a text set right or centred in blanks that reach past the edge
// ends at the edge. printRow never cuts a cell: where a text reaches the next
// cell's column, the cells after it move right; roomFor gives the columns of
// a whole list the room of its longest texts, turning the page where the
// list needs it, so that its columns stay in line and each row one line.
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace qv {

class LinePrinter {
public:
    enum Orientation { Portrait = 1, Landscape = 2 };

    // A cell of a printed row: its character column (1 = the left edge) and text.
    struct Cell {
        int column;
        QString text;
    };
    // How printRow takes its texts: a data row's lose their trailing blanks; a
    // heading row's (a grid's headings, padded with blanks) are trimmed.
    enum class Cells { Data, Heading };

    LinePrinter();
    ~LinePrinter();
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    // --- which printer
    QString deviceName() const { return m_device; }
    // Makes the named printer this one's device; raises an error when no
    // printer of that name is installed or a document is being printed.
    // The choice holds for the document being started or printed:
    // newDocument goes back to the default printer unless a printer was
    // chosen since the last document ended (a label printer never stays
    // behind for the next list).
    void setDevice(const QString& name);
    // The workstation's default printer (or the PDF writer when there is none).
    void useDefault();

    // --- the document
    // Throws away a document not ended and puts the printer in the state
    // every document starts from, on the default printer unless one was
    // chosen for this document (setDevice since the last document ended); a
    // print routine begins with it.
    LinePrinter& newDocument();

    // --- font and colour
    void setFontName(const QString& name);
    QString fontName() const { return m_fontName; }
    void setFontSize(double points) { m_fontSize = points > 0 ? points : m_fontSize; }
    double fontSize() const { return m_fontSize; }
    void setFontBold(bool on) { m_bold = on; }
    void setFontItalic(bool on) { m_italic = on; }
    void setFontUnderline(bool on) { m_underline = on; }
    bool fontBold() const { return m_bold; }
    bool fontItalic() const { return m_italic; }
    bool fontUnderline() const { return m_underline; }
    void setForeColor(const QColor& c) { m_colour = c; }
    QColor foreColor() const { return m_colour; }
    // The family actually used for a font name ("Courier New" -> Liberation Mono).
    static QString familyFor(const QString& name);

    // --- page
    void setOrientation(Orientation o);
    Orientation orientation() const { return m_orientation; }
    double scaleWidth() const;   // printable width in twips
    double scaleHeight() const;  // printable height in twips (the page height)
    int page() const { return m_page; }
    // Paper of this document only (a label, say), in millimetres, with the
    // margin all round.
    void setPaperSize(const QSizeF& millimetres, double marginMillimetres);
    // Never starts a new page by itself: what runs past the page's foot (or
    // edge) is printed smaller, with the rest, so that the document stays one
    // page (a label). For this document only.
    void setOnePage(bool on) { m_onePage = on; }
    // Printed again at the top of every page the printer starts by itself
    // because the last one is full, in the fonts it sets; the text being
    // printed then goes on below it at its own column and in its own font. For
    // this document only.
    void setPageHeading(std::function<void()> heading) { m_heading = std::move(heading); }
    // In a printed text: the number of pages of the whole document.
    static QString pagesMark();

    // --- position (twips)
    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    void setCurrentX(double twips) { m_x = twips; }
    void setCurrentY(double twips) { m_y = twips; }
    double textWidth(const QString& text) const;
    double textHeight(const QString& text = QStringLiteral("X")) const;
    // Width of one character column (the average character of the font).
    double columnWidth() const;

    // --- output
    // Prints at the current position and stays on the line ("Print x;").
    void print(const QString& text);
    // Prints and ends the line.
    void printLine(const QString& text = QString());
    void endLine();
    // Moves to character column n (1 = the left edge); past it already, to the
    // next line first.
    void tab(int column);
    // Prints a row of cells, each at its column, and ends the line. No cell
    // is cut (a laboratory number, a test's name or a result printed in part
    // reads as another): where a text reaches the next cell's column, that
    // cell starts one blank after it and the ones after it move on too (the
    // last cell runs on as print does). Cells come in the order of their
    // columns. A text the layout itself cuts ("the first 25 characters") is
    // cut by the caller.
    void printRow(const QList<Cell>& cells, Cells kind = Cells::Data);
    // The same for texts printed at the columns given, one to one.
    void printRow(const QList<int>& columns, const QStringList& texts, Cells kind = Cells::Data);
    // The columns of a list printed with printRow, in the current font: each
    // starts at its own column or, where the longest text of the column before
    // it (bold or not) would reach it, one blank after that text. Where the
    // widened row then runs past a portrait page and nothing is printed yet,
    // the document turns landscape. Rows hold texts in the order of the
    // columns.
    QList<int> roomFor(const QList<int>& columns, const QList<QStringList>& rows);
    // Prints a list at the columns roomFor gives it, the first `headings`
    // rows as a heading row.
    void printTable(const QList<int>& columns, const QList<QStringList>& rows, int headings = 1);
    void newPage();
    // The next `lines` lines at the current size stay on one page: where they
    // do not fit under the current position the printer starts the next page
    // first (with its heading), so that a list's closing lines never stand
    // alone on a page of their own.
    void keepTogether(int lines);
    // Draws a picture at a position, in a size (twips; <= 0: its own size).
    void paintPicture(const QImage& picture, double x, double y, double width = 0, double height = 0);
    // Prints a formatted text document from the current position, over as
    // many pages as it needs.
    void printDocument(const QTextDocument& doc);
    // Ends the document: it goes to the printer (or the PDF file).
    void endDoc();
    // Throws the document away.
    void killDoc();
    bool isPrinting() const { return m_started; }

    // The PDF file of the last document written as a file.
    QString lastDocument() const { return m_lastFile; }
    // Called with each PDF file once it is written (tests read every printout).
    static void setPdfWritten(std::function<void(const QString& file)> written);

    // --- the workstation's printers
    static QStringList installedPrinters();
    static QString defaultPrinterName();
    // Tests stand in a list of printers; setDevice fails for those in `failing`.
    static void setTestPrinters(const QStringList& names, const QString& defaultName = QString(),
                                const QStringList& failing = QStringList());
    static void clearTestPrinters();
    // PDF instead of the printer (on by default where nobody is at the
    // workstation, and wherever no printer is installed).
    static void setForcePdf(bool on);
    static bool writesPdf();
    static QString pdfFolder();
    static void setPdfFolder(const QString& folder);
    // PDF files written, oldest first (for tests).
    static QStringList pdfFiles();

private:
    // One page as laid out: what is drawn on it, in device dots from the top
    // left of the printable area, and how far right and down it reaches.
    struct LaidPage {
        QPageLayout layout;
        std::vector<std::function<void(QPainter&, int pages)>> draws;
        double right = 0, bottom = 0;
    };

    void start();
    QPrinter* device() const;
    void applyPaper() const;
    void ensureRoom(double lineTwips);
    void startPage();
    void reach(double right, double bottom);
    QFont currentFont() const;
    double toDevice(double twips) const;
    double toTwips(double dots) const;
    void drawText(const QString& text);
    void drawPiece(const QString& text);
    int fittingLength(const QString& text, double roomTwips) const;
    void paintPages();
    void clearDocument();
    void cleanState();

    QString m_device;
    // The clean state's values are set in cleanState().
    QString m_fontName;
    double m_fontSize = 10;
    bool m_bold = false, m_italic = false, m_underline = false;
    QColor m_colour;
    Orientation m_orientation = Portrait;
    double m_x = 0, m_y = 0;
    int m_page = 1;
    bool m_pageUsed = false;
    bool m_started = false;
    bool m_onePage = false;
    bool m_inHeading = false;
    bool m_deviceChosen = false; // setDevice since the last document ended
    QSizeF m_paper;       // millimetres; empty: the printer's own
    double m_paperMargin = 0;
    std::function<void()> m_heading;
    std::vector<LaidPage> m_pages;
    mutable std::unique_ptr<QPrinter> m_printer;
    QString m_file;
    QString m_lastFile;
};

// The program's current printer.
LinePrinter& Printer();

} // namespace qv
