#pragma once
// Printouts read back from the PDF the line printer writes in tests: the text
// as pdftotext lays it out, the words of each page with their places, and the
// faults a reader would see on paper (printoutFaults).
#include <QProcess>
#include <algorithm>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qvtest {

inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfWord {
    QRectF box; // points from the page's top left
    QString text;
};

struct PdfPage {
    QSizeF size; // points
    QList<PdfWord> words;
    // The page's lines from the top, each of its words from the left, one
    // space apart.
    QStringList lines() const
    {
        QList<PdfWord> sorted = words;
        std::sort(sorted.begin(), sorted.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.bottom() < b.box.bottom(); });
        QStringList out;
        for (qsizetype k = 0; k < sorted.size();) {
            // Words whose feet lie within two points stand on one line.
            qsizetype end = k + 1;
            while (end < sorted.size() && sorted[end].box.bottom() - sorted[k].box.bottom() < 2)
                ++end;
            QList<PdfWord> line = sorted.mid(k, end - k);
            std::sort(line.begin(), line.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
            QStringList t;
            for (const PdfWord& w : line)
                t << w.text;
            out << t.join(QLatin1Char(' '));
            k = end;
        }
        return out;
    }
    // The page's lines one space apart.
    QString text() const { return lines().join(QLatin1Char(' ')); }
};

// Every page of a PDF with its words (pdftotext -bbox); empty when it cannot
// be read.
inline QList<PdfPage> pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                       "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append(PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            QString word = m.captured(7);
            word.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            pages.last().words.append(PdfWord{QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                     QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                                              word});
        }
    }
    return pages;
}

// The margin of a label's page, in points (2 mm).
constexpr double labelMargin = 2.0 * 72.0 / 25.4;

struct PrintoutRules {
    // Printed on every page (whitespace as one space); empty: not checked.
    QString heading;
    // The margin the printer cannot print in, all round, in points (the line
    // printer's PDF on A4: 4.2 mm; labels: labelMargin).
    double margin = 4.2 * 72.0 / 25.4;
    // "Page N of M" counts the pages of this file (false where every page is
    // a document of its own).
    bool pagesInFile = true;
};

// What a reader would find wrong with a printout: a word lying outside the
// page's printable area, a "Page N of M" that is not this page of the pages
// the document has (or a page without it where others carry it), a page
// without its heading. Empty: none.
inline QStringList printoutFaults(const QList<PdfPage>& pages, const PrintoutRules& rules = {})
{
    if (pages.isEmpty())
        return {QStringLiteral("the printout cannot be read")};
    constexpr double slack = 1.5; // glyph boxes reach a little past the line
    static const QRegularExpression count(QStringLiteral("Page\\s+(\\d+)\\s+of\\s+(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString heading = rules.heading.simplified();
    QStringList faults;
    int counted = 0;
    for (int k = 0; k < pages.size(); ++k) {
        const PdfPage& page = pages[k];
        const QRectF printable = QRectF(QPointF(0, 0), page.size)
                                     .adjusted(rules.margin - slack, rules.margin - slack, slack - rules.margin,
                                               slack - rules.margin);
        for (const PdfWord& w : page.words)
            if (!printable.contains(w.box))
                faults << QStringLiteral("page %1: \"%2\" lies outside the printable area (%3,%4 to %5,%6 on %7 x %8)")
                              .arg(k + 1)
                              .arg(w.text)
                              .arg(w.box.left())
                              .arg(w.box.top())
                              .arg(w.box.right())
                              .arg(w.box.bottom())
                              .arg(page.size.width())
                              .arg(page.size.height());
        const QString text = page.text().replace(spaces, QStringLiteral(" "));
        if (!heading.isEmpty() && !text.contains(heading))
            faults << QStringLiteral("page %1 lacks its heading \"%2\"").arg(k + 1).arg(heading);
        const QRegularExpressionMatch m = count.match(text);
        if (!m.hasMatch())
            continue;
        ++counted;
        if (rules.pagesInFile && (m.captured(1).toInt() != k + 1 || m.captured(2).toInt() != pages.size()))
            faults << QStringLiteral("page %1 of %2 reads \"%3\"").arg(k + 1).arg(pages.size()).arg(m.captured(0));
    }
    if (counted > 0 && counted < pages.size())
        faults << QStringLiteral("%1 of the %2 pages carry no page count").arg(pages.size() - counted).arg(pages.size());
    return faults;
}

inline QStringList printoutFaults(const QString& pdf, const PrintoutRules& rules = {})
{
    return printoutFaults(pdfPages(pdf), rules);
}

} // namespace qvtest
