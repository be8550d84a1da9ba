#include "frame/widgets/LinePrinter.h"
#include "db/SqlError.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/core/PrivateFiles.h"
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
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

} // namespace

LinePrinter& Printer()
{
    static LinePrinter p;
    return p;
}

LinePrinter::LinePrinter()
{
    m_device = defaultPrinterName();
}

LinePrinter::~LinePrinter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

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
    if (m_painter)
        return;
    device();
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        m_file = newPdfPath();
        if (!PreparePrivateFile(m_file))
            fail(QStringLiteral("The printout file %1 could not be made").arg(m_file));
        m_printer->setOutputFileName(m_file);
    } else {
        m_file.clear();
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        fail(QStringLiteral("The printer %1 could not be started").arg(m_device));
    }
    m_pageUsed = false;
}

void LinePrinter::ensureRoom(double lineTwips)
{
    start();
    if (m_pageUsed && m_y + lineTwips > scaleHeight())
        newPage();
}

void LinePrinter::drawText(const QString& text)
{
    const QFont f = currentFont();
    ensureRoom(textHeight());
    m_painter->setFont(f);
    m_painter->setPen(m_colour);
    const QFontMetricsF fm(f, m_printer.get());
    m_painter->drawText(QPointF(toDevice(m_x), toDevice(m_y) + fm.ascent()), text);
    m_x += toTwips(fm.horizontalAdvance(text));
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

void LinePrinter::newPage()
{
    start();
    if (!m_printer->newPage())
        fail(QStringLiteral("The printer could not start a new page"));
    ++m_page;
    m_x = 0;
    m_y = 0;
    m_pageUsed = false;
}

void LinePrinter::paintPicture(const QImage& picture, double x, double y, double width, double height)
{
    start();
    const double w = width > 0 ? width : picture.width() * 1440.0 / qMax(1.0, picture.dotsPerMeterX() * 0.0254);
    const double h = height > 0 ? height : picture.height() * 1440.0 / qMax(1.0, picture.dotsPerMeterY() * 0.0254);
    m_painter->drawImage(QRectF(toDevice(x), toDevice(y), toDevice(w), toDevice(h)), picture);
    m_pageUsed = true;
}

void LinePrinter::printDocument(const QTextDocument& source)
{
    start();
    std::unique_ptr<QTextDocument> doc(source.clone());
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
            m_painter->save();
            m_painter->translate(0, shift);
            doc->drawContents(m_painter.get(), QRectF(0, line.top(), width, line.height()));
            m_painter->restore();
            m_pageUsed = true;
            bottom = line.bottom() + shift;
        }
    }
    m_y = toTwips(bottom);
    m_x = 0;
}

void LinePrinter::endDoc()
{
    if (m_painter) {
        m_painter->end();
        if (!m_file.isEmpty()) {
            m_lastFile = m_file;
            g_pdfFiles.append(m_file);
        }
    }
    m_painter.reset();
    m_printer.reset();
    m_file.clear();
    m_page = 1;
    m_x = 0;
    m_y = 0;
    m_pageUsed = false;
}

void LinePrinter::killDoc()
{
    if (m_painter) {
        m_printer->abort();
        m_painter->end();
        if (!m_file.isEmpty())
            QFile::remove(m_file);
    }
    m_painter.reset();
    m_printer.reset();
    m_file.clear();
    m_page = 1;
    m_x = 0;
    m_y = 0;
    m_pageUsed = false;
}

} // namespace qv
