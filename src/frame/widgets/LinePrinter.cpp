#include "frame/widgets/LinePrinter.h"
#include "db/SqlError.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/Clock.h"
#include "frame/core/PrivateFiles.h"
#include "frame/core/basText.h"
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <optional>

namespace qv {

namespace {

struct TestPrinters {
    QStringList names;
    QString defaultName;
    QStringList failing;
};
std::optional<TestPrinters> g_test;
std::optional<bool> g_forcePdf;
QString g_pdfFolder;
QStringList g_pdfFiles;
std::function<void(const QString&)> g_pdfWritten;

// Stands in a text for the page count until the document's pages are known;
// measured as three digits.
const QString PagesMark = QStringLiteral("\uE000");

const QMarginsF PdfMargins(4.2, 4.2, 4.2, 4.2); // millimetres, like a laser printer's own

QPageLayout pdfLayout(LinePrinter::Orientation o)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       o == LinePrinter::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, PdfMargins,
                       QPageLayout::Millimeter);
}

QString newPdfPath()
{
    QDir().mkpath(LinePrinter::pdfFolder());
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path;
    for (int k = 1;; ++k) {
        path = QDir(LinePrinter::pdfFolder()).filePath(QStringLiteral("Quorvane printout %1-%2.pdf").arg(stamp).arg(k));
        if (!QFile::exists(path) && !g_pdfFiles.contains(path))
            break;
    }
    return path;
}

// A PDF written to its end: it closes with its end-of-file line.
bool wholePdf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(qMax<qint64>(0, f.size() - 64));
    return f.readAll().contains("%%EOF");
}

// Why a printout file could not be written, as the user is told it.
QString unwrittenFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QStorageInfo disk(folder);
    QString why;
    if (disk.isValid() && disk.isReadOnly())
        why = QStringLiteral("the disk holding %1 is read-only").arg(folder);
    else if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
        why = QStringLiteral("the disk holding %1 is full").arg(folder);
    else if (!QFileInfo(folder).isWritable())
        why = QStringLiteral("the folder %1 cannot be written to").arg(folder);
    else
        why = QStringLiteral("the file %1 was left incomplete").arg(path);
    return QStringLiteral("The printout could not be written: ") + why;
}

// The user is told why the printout is not there, and the routine stops.
[[noreturn]] void failUnwritten(const QString& path)
{
    const QString why = unwrittenFile(path);
    iMsg(why, vbExclamation);
    fail(why);
}

} // namespace

LinePrinter& Printer()
{
    static LinePrinter p;
    return p;
}

LinePrinter::LinePrinter()
{
    m_device = defaultPrinterName();
    cleanState();
}

// The one state every document starts from; a routine sets what its printout
// has otherwise, and nothing it set reaches the next document.
void LinePrinter::cleanState()
{
    m_orientation = Portrait;
    m_paper = QSizeF();
    m_paperMargin = 0;
    m_fontName = QStringLiteral("Arial");
    m_fontSize = 10;
    m_bold = false;
    m_italic = false;
    m_underline = false;
    m_colour = Qt::black;
    m_onePage = false;
    m_heading = nullptr;
}

LinePrinter& LinePrinter::newDocument()
{
    // A printer chosen for a document that never ended goes with it.
    if (m_started)
        m_deviceChosen = false;
    clearDocument();
    if (!m_deviceChosen && m_device != defaultPrinterName()) {
        m_device = defaultPrinterName();
        m_printer.reset();
    }
    return *this;
}

LinePrinter::~LinePrinter() = default;

QString LinePrinter::pagesMark() { return PagesMark; }

void LinePrinter::setPdfWritten(std::function<void(const QString&)> written) { g_pdfWritten = std::move(written); }

// ------------------------------------------------------------ printers

QStringList LinePrinter::installedPrinters()
{
    if (g_test)
        return g_test->names;
    return QPrinterInfo::availablePrinterNames();
}

QString LinePrinter::defaultPrinterName()
{
    if (g_test)
        return g_test->defaultName;
    return QPrinterInfo::defaultPrinterName();
}

void LinePrinter::setTestPrinters(const QStringList& names, const QString& defaultName, const QStringList& failing)
{
    g_test = TestPrinters{names, defaultName, failing};
}

void LinePrinter::clearTestPrinters() { g_test.reset(); }

void LinePrinter::setForcePdf(bool on) { g_forcePdf = on; }

bool LinePrinter::writesPdf()
{
    if (g_forcePdf)
        return *g_forcePdf || installedPrinters().isEmpty();
    return BoxHook::noPerson() || g_test || installedPrinters().isEmpty();
}

QString LinePrinter::pdfFolder()
{
    if (!g_pdfFolder.isEmpty())
        return g_pdfFolder;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs + QStringLiteral("/Quorvane printouts");
}

void LinePrinter::setPdfFolder(const QString& folder) { g_pdfFolder = folder; }

QStringList LinePrinter::pdfFiles() { return g_pdfFiles; }

void LinePrinter::setDevice(const QString& name)
{
    if (isPrinting())
        fail(QStringLiteral("The printer is in use"));
    const QStringList names = installedPrinters();
    QString found;
    for (const QString& n : names)
        if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            found = n;
    if (found.isEmpty())
        fail(QStringLiteral("No printer named %1").arg(name));
    if (g_test && g_test->failing.contains(found, Qt::CaseInsensitive))
        fail(QStringLiteral("The printer %1 does not answer").arg(found));
    m_device = found;
    m_deviceChosen = true;
    m_printer.reset();
}

void LinePrinter::useDefault()
{
    if (isPrinting())
        fail(QStringLiteral("The printer is in use"));
    m_device = defaultPrinterName();
    m_printer.reset();
}

// ------------------------------------------------------------ fonts

QString LinePrinter::familyFor(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0 ||
        n.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (n.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        n.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (n.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return n;
}

void LinePrinter::setFontName(const QString& name)
{
    if (!name.trimmed().isEmpty())
        m_fontName = name.trimmed();
}

QFont LinePrinter::currentFont() const
{
    QFont f(familyFor(m_fontName));
    if (f.family() == QLatin1String("Liberation Mono"))
        f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(m_fontSize);
    f.setBold(m_bold);
    f.setItalic(m_italic);
    f.setUnderline(m_underline);
    return f;
}

// ------------------------------------------------------------ geometry

void LinePrinter::setOrientation(Orientation o)
{
    m_orientation = o;
    if (m_printer) // during a document, from the next page on
        m_printer->setPageOrientation(o == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void LinePrinter::setPaperSize(const QSizeF& millimetres, double marginMillimetres)
{
    if (millimetres.width() <= 0 || millimetres.height() <= 0)
        return;
    m_paper = millimetres;
    m_paperMargin = qMax(0.0, marginMillimetres);
    if (m_printer)
        applyPaper();
    if (m_started && !m_pages.empty() && !m_pageUsed)
        m_pages.back().layout = m_printer->pageLayout();
}

void LinePrinter::applyPaper() const
{
    if (m_paper.isEmpty())
        return;
    const QPageSize size(m_paper, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch);
    const QMarginsF margins(m_paperMargin, m_paperMargin, m_paperMargin, m_paperMargin);
    m_printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Millimeter));
}

double LinePrinter::scaleWidth() const
{
    return device()->pageLayout().paintRect(QPageLayout::Point).width() * 20.0;
}

double LinePrinter::scaleHeight() const
{
    return device()->pageLayout().paintRect(QPageLayout::Point).height() * 20.0;
}

double LinePrinter::toDevice(double twips) const
{
    return twips * device()->resolution() / 1440.0;
}

double LinePrinter::toTwips(double dots) const
{
    return dots * 1440.0 / device()->resolution();
}

QPrinter* LinePrinter::device() const
{
    if (!m_printer) {
        if (writesPdf() || m_device.isEmpty()) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setPageLayout(pdfLayout(m_orientation));
        } else {
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(m_device), QPrinter::HighResolution);
            m_printer->setPageOrientation(m_orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
        m_printer->setDocName(QStringLiteral("Quorvane"));
        applyPaper();
    }
    return m_printer.get();
}

double LinePrinter::textWidth(const QString& text) const
{
    const QFontMetricsF fm(currentFont(), device());
    return toTwips(fm.horizontalAdvance(text));
}

double LinePrinter::textHeight(const QString&) const
{
    const QFontMetricsF fm(currentFont(), device());
    return toTwips(fm.height());
}

double LinePrinter::columnWidth() const
{
    const QFontMetricsF fm(currentFont(), device());
    return toTwips(fm.averageCharWidth());
}

// ------------------------------------------------------------ output

void LinePrinter::start()
{
    if (m_started)
        return;
    device();
    m_file = m_printer->outputFormat() == QPrinter::PdfFormat ? newPdfPath() : QString();
    m_started = true;
    m_pages.clear();
    startPage();
}

void LinePrinter::startPage()
{
    m_pages.push_back(LaidPage{m_printer->pageLayout(), {}, 0, 0});
    m_pageUsed = false;
}

void LinePrinter::reach(double right, double bottom)
{
    LaidPage& page = m_pages.back();
    page.right = qMax(page.right, right);
    page.bottom = qMax(page.bottom, bottom);
}

void LinePrinter::ensureRoom(double lineTwips)
{
    start();
    if (!m_pageUsed || m_onePage || m_inHeading || m_y + lineTwips <= scaleHeight())
        return;
    const double x = m_x;
    newPage();
    if (m_heading) {
        const QString name = m_fontName;
        const double size = m_fontSize;
        const bool bold = m_bold, italic = m_italic, underline = m_underline;
        const QColor colour = m_colour;
        m_inHeading = true;
        m_heading();
        m_inHeading = false;
        if (m_x > 0)
            endLine();
        m_fontName = name;
        m_fontSize = size;
        m_bold = bold;
        m_italic = italic;
        m_underline = underline;
        m_colour = colour;
    }
    m_x = x;
}

namespace {

// A text measured as it will print: the page count as three digits.
QString measuredText(const QString& text)
{
    QString measured = text;
    return measured.replace(PagesMark, QStringLiteral("999"));
}

// Spaces at the end of a padded text put nothing on the paper.
QString inkedText(const QString& text)
{
    qsizetype inked = text.size();
    while (inked > 0 && text.at(inked - 1).isSpace())
        --inked;
    return text.left(inked);
}

// A rule drawn with characters: one mark repeated ("-----", "=====").
bool isRule(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 2 || !QStringLiteral("-_=*~").contains(t.at(0)))
        return false;
    for (const QChar c : t)
        if (c != t.at(0))
            return false;
    return true;
}

} // namespace

// The number of characters of text whose ink fits in room (at least none).
int LinePrinter::fittingLength(const QString& text, double roomTwips) const
{
    const QFontMetricsF fm(currentFont(), m_printer.get());
    const double room = toDevice(roomTwips);
    const auto fits = [&](qsizetype n) {
        return fm.horizontalAdvance(measuredText(inkedText(text.left(n)))) <= room + 0.5; // half a dot of rounding
    };
    if (fits(text.size()))
        return int(text.size());
    qsizetype low = 0, high = text.size(); // fits(low), !fits(high)
    while (high - low > 1) {
        const qsizetype mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return int(low);
}

// A text that runs past the right edge goes on at the next line from the
// column where it began, broken at its last blank that fits (at the edge where
// a word is wider than the room); a column too near the edge to hold a word
// goes on from the left edge. A rule stops at the edge, and a text whose
// blanks in front of it push it past the edge ends at the edge.
void LinePrinter::drawText(const QString& text)
{
    ensureRoom(textHeight());
    const double width = scaleWidth();
    // A value goes on under itself (a consultant's name under the
    // consultant's, never under the patient's) wherever its room holds its
    // longest word; only a column too near the edge for that goes on from the
    // left edge.
    double longestWord = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = qMax(longestWord, textWidth(measuredText(word)));
    const double column = m_x < width * 0.8 || m_x + longestWord <= width ? m_x : 0;
    QString rest = text;
    while (!rest.isEmpty()) {
        const int fits = fittingLength(rest, width - m_x);
        if (fits >= rest.size()) {
            drawPiece(rest);
            return;
        }
        if (isRule(rest)) {
            drawPiece(rest.left(fits));
            return;
        }
        // A text set right or centred in blanks that reach past the edge ends
        // at the edge instead, on its line.
        qsizetype lead = 0;
        while (lead < rest.size() && rest.at(lead).isSpace())
            ++lead;
        if (lead > 0 && lead < rest.size() && fittingLength(rest.mid(lead), width - m_x) == rest.size() - lead) {
            const QFontMetricsF fm(currentFont(), m_printer.get());
            m_x = width - toTwips(fm.horizontalAdvance(measuredText(inkedText(rest.mid(lead)))));
            drawPiece(rest.mid(lead));
            return;
        }
        int cut = fits;
        if (cut < rest.size() && !rest.at(cut).isSpace()) {
            const int blank = int(rest.left(cut).lastIndexOf(QLatin1Char(' ')));
            if (blank > 0)
                cut = blank;
            else if (m_x > column)
                cut = 0; // the word starts on the next line
            else if (cut == 0)
                cut = 1; // never stand still
        }
        if (cut > 0)
            drawPiece(inkedText(rest.left(cut)));
        rest = rest.mid(cut);
        while (!rest.isEmpty() && rest.at(0).isSpace())
            rest.remove(0, 1);
        if (rest.isEmpty())
            return;
        endLine();
        ensureRoom(textHeight());
        m_x = column;
    }
}

void LinePrinter::drawPiece(const QString& text)
{
    const QFont f = currentFont();
    const QFontMetricsF fm(f, m_printer.get());
    const QPointF at(toDevice(m_x), toDevice(m_y) + fm.ascent());
    const QColor colour = m_colour;
    m_pages.back().draws.push_back([f, colour, at, text](QPainter& painter, int pages) {
        painter.setFont(f);
        painter.setPen(colour);
        QString t = text;
        painter.drawText(at, t.replace(PagesMark, QString::number(pages)));
    });
    const QString measured = measuredText(text);
    reach(at.x() + fm.horizontalAdvance(inkedText(measured)), toDevice(m_y) + fm.height());
    m_x += toTwips(fm.horizontalAdvance(measured));
    m_pageUsed = true;
}

void LinePrinter::print(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (int k = 0; k < lines.size(); ++k) {
        if (!lines[k].isEmpty())
            drawText(lines[k]);
        if (k + 1 < lines.size())
            endLine();
    }
}

void LinePrinter::printLine(const QString& text)
{
    print(text);
    endLine();
}

void LinePrinter::endLine()
{
    start();
    m_pageUsed = true;
    m_y += textHeight();
    m_x = 0;
}

void LinePrinter::tab(int column)
{
    const double target = qMax(0, column - 1) * columnWidth();
    if (m_x > target + 0.5)
        endLine();
    m_x = target;
}

void LinePrinter::keepTogether(int lines)
{
    const double x = m_x;
    m_x = 0;
    ensureRoom(lines * textHeight());
    m_x = x;
}

void LinePrinter::printRow(const QList<Cell>& cells, Cells kind)
{
    double inkEnd = -1; // where the ink of the row's last printed cell ends
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QString text = kind == Cells::Heading ? cells[k].text.trimmed() : inkedText(cells[k].text);
        if (k == 0) {
            tab(cells[k].column);
        } else {
            start();
            m_x = qMax(0, cells[k].column - 1) * columnWidth();
            // A blank stays between a cell and the next, whatever the column.
            if (inkEnd >= 0)
                m_x = qMax(m_x, inkEnd + textWidth(QStringLiteral(" ")));
        }
        if (text.isEmpty())
            continue;
        print(text);
        inkEnd = m_x;
    }
    endLine();
}

void LinePrinter::printTable(const QList<int>& columns, const QList<QStringList>& rows, int headings)
{
    const QList<int> at = roomFor(columns, rows);
    for (qsizetype r = 0; r < rows.size(); ++r)
        printRow(at, rows[r], r < headings ? Cells::Heading : Cells::Data);
}

QList<int> LinePrinter::roomFor(const QList<int>& columns, const QList<QStringList>& rows)
{
    const double column = columnWidth();
    QList<double> widths(columns.size(), 0.0);
    const bool bold = m_bold;
    for (const bool b : {false, true}) {
        m_bold = b;
        for (const QStringList& row : rows)
            for (qsizetype k = 0; k < widths.size() && k < row.size(); ++k)
                widths[k] = qMax(widths[k], textWidth(inkedText(row[k]).trimmed()) / column);
    }
    m_bold = bold;
    const QList<int> out = roomyColumns(columns, widths);
    // Turned landscape where a cell but the last would pass the portrait
    // page's edge, or the last would start where a text goes on from the
    // left edge.
    if (m_orientation == Portrait && (!m_started || (m_page == 1 && !m_pageUsed)) && !out.isEmpty()) {
        double reach = 0;
        for (qsizetype k = 0; k + 1 < out.size(); ++k)
            reach = qMax(reach, (out[k] - 1 + widths[k]) * column);
        const double lastStart = (out.last() - 1) * column;
        if (reach > scaleWidth() || lastStart > scaleWidth() * 0.8) {
            setOrientation(Landscape);
            if (m_started)
                m_pages.back().layout = device()->pageLayout();
        }
    }
    return out;
}

void LinePrinter::printRow(const QList<int>& columns, const QStringList& texts, Cells kind)
{
    QList<Cell> cells;
    for (qsizetype k = 0; k < columns.size() && k < texts.size(); ++k)
        cells.append(Cell{columns[k], texts[k]});
    printRow(cells, kind);
}

void LinePrinter::newPage()
{
    start();
    ++m_page;
    m_x = 0;
    m_y = 0;
    startPage();
}

void LinePrinter::paintPicture(const QImage& picture, double x, double y, double width, double height)
{
    start();
    const double w = width > 0 ? width : picture.width() * 1440.0 / qMax(1.0, picture.dotsPerMeterX() * 0.0254);
    const double h = height > 0 ? height : picture.height() * 1440.0 / qMax(1.0, picture.dotsPerMeterY() * 0.0254);
    const QRectF at(toDevice(x), toDevice(y), toDevice(w), toDevice(h));
    m_pages.back().draws.push_back([picture, at](QPainter& painter, int) { painter.drawImage(at, picture); });
    reach(at.right(), at.bottom());
    m_pageUsed = true;
}

void LinePrinter::printDocument(const QTextDocument& source)
{
    start();
    std::shared_ptr<QTextDocument> doc(source.clone());
    doc->documentLayout()->setPaintDevice(m_printer.get());
    doc->setDocumentMargin(0);
    const double width = toDevice(scaleWidth());
    const double pageHeight = toDevice(scaleHeight());
    doc->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    (void)layout->documentSize(); // lays the document out

    // Line by line from the current position; a line that does not fit goes
    // to the top of a new page.
    double shift = toDevice(m_y); // page position of document position 0
    double bottom = shift;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        const QPointF origin = layout->blockBoundingRect(b).topLeft();
        for (int k = 0; k < tl->lineCount(); ++k) {
            const QRectF line = tl->lineAt(k).rect().translated(origin);
            if (line.top() + shift + line.height() > pageHeight && (m_pageUsed || line.top() + shift > 0)) {
                newPage();
                shift = -line.top();
            }
            // The clip leaves out the lines above and below that only touch
            // this one: the last line of a page is not drawn again above the
            // next page's first.
            const QRectF clip(0, line.top() + 0.5, width, line.height() - 1);
            m_pages.back().draws.push_back([doc, shift, clip](QPainter& painter, int) {
                painter.save();
                painter.translate(0, shift);
                doc->drawContents(&painter, clip);
                painter.restore();
            });
            const QRectF inked = tl->lineAt(k).naturalTextRect().translated(origin);
            reach(inked.right(), line.bottom() + shift);
            m_pageUsed = true;
            bottom = line.bottom() + shift;
        }
    }
    m_y = toTwips(bottom);
    m_x = 0;
}

// The laid-out pages go to the paper at their own size; a one-page document
// (a label) that runs past its page is printed smaller to fit it.
void LinePrinter::paintPages()
{
    double scale = 1.0;
    if (m_onePage) {
        for (const LaidPage& page : m_pages) {
            const QRectF paper = page.layout.paintRectPixels(m_printer->resolution());
            if (page.right > paper.width())
                scale = qMin(scale, paper.width() / page.right);
            if (page.bottom > paper.height())
                scale = qMin(scale, paper.height() / page.bottom);
        }
    }
    const int pages = int(m_pages.size());
    m_printer->setPageLayout(m_pages.front().layout);
    if (!m_file.isEmpty()) {
        if (!PreparePrivateFile(m_file))
            failUnwritten(m_file);
        m_printer->setOutputFileName(m_file);
    }
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
        if (!m_file.isEmpty())
            failUnwritten(m_file);
        fail(QStringLiteral("The printer %1 could not be started").arg(m_device));
    }
    for (int k = 0; k < pages; ++k) {
        if (k > 0) {
            m_printer->setPageLayout(m_pages[size_t(k)].layout);
            if (!m_printer->newPage()) {
                painter.end();
                if (!m_file.isEmpty())
                    failUnwritten(m_file);
                fail(QStringLiteral("The printer could not start a new page"));
            }
        }
        painter.resetTransform();
        painter.scale(scale, scale);
        for (const auto& draw : m_pages[size_t(k)].draws)
            draw(painter, pages);
    }
    // A file cut short by a full disk opens as nothing: it is checked to its
    // last line before it is said to be made.
    if (!painter.end() || (!m_file.isEmpty() && !wholePdf(m_file))) {
        if (!m_file.isEmpty())
            failUnwritten(m_file);
        fail(QStringLiteral("The printer %1 did not take the printout").arg(m_device));
    }
}

void LinePrinter::clearDocument()
{
    m_pages.clear();
    m_printer.reset();
    m_file.clear();
    m_started = false;
    m_inHeading = false;
    cleanState();
    m_page = 1;
    m_x = 0;
    m_y = 0;
    m_pageUsed = false;
}

void LinePrinter::endDoc()
{
    m_deviceChosen = false;
    if (!m_started) {
        clearDocument();
        return;
    }
    const QString file = m_file;
    try {
        paintPages();
    } catch (...) {
        if (!file.isEmpty())
            QFile::remove(file);
        clearDocument();
        throw;
    }
    clearDocument();
    if (!file.isEmpty()) {
        m_lastFile = file;
        g_pdfFiles.append(file);
        if (g_pdfWritten)
            g_pdfWritten(file);
    }
}

void LinePrinter::killDoc()
{
    m_deviceChosen = false;
    clearDocument();
}

} // namespace qv
