#pragma once
// Printouts read back from the PDF the line printer writes in tests: the text
// as pdftotext lays it out, the words of each page with their places, the
// faults a reader would see on paper (printoutFaults) and what differs between
// two printings of one printout (printoutDifferences).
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
    // The type size the word is printed in, in points, from its box: a box
    // runs from the font's ascent to its descent, 1.107 (Liberation Serif) to
    // 1.164 (DejaVu Sans) of the size in the fonts printouts use; taken at
    // 1.10, a word is never found smaller than it is.
    double pointSize() const { return box.height() / 1.10; }
    // A rule drawn with characters ("-----", "====="): a line, not text.
    bool isRule() const
    {
        if (text.isEmpty())
            return false;
        for (const QChar c : text)
            if (!QStringLiteral("-_=*~|+").contains(c))
                return false;
        return true;
    }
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
// A label's patient lines are printed at 6 pt.
constexpr double labelSmallestFont = 6;

struct PrintoutRules {
    // Printed on every page (whitespace as one space); empty: not checked.
    QString heading;
    // The margin the printer cannot print in, all round, in points (the line
    // printer's PDF on A4: 4.2 mm; labels: labelMargin).
    double margin = 4.2 * 72.0 / 25.4;
    // "Page N of M" counts the pages of this file (false where every page is
    // a document of its own).
    bool pagesInFile = true;
    // The smallest type a reader is given, in points: 7 where the printout's
    // own description gives no smaller size (a label's is 6). Rules drawn with
    // characters are lines and are not held to it.
    double smallestFont = 7;
    // Lines whose words stand on one baseline wherever they are printed (a
    // column heading line, a row): each is found on one line of a page, its
    // words whole (a cell run into the next reads as another word); a word
    // "..." stands for any words between.
    QStringList lines;
    // Texts the printout holds in full (a laboratory number, a chart, a test's
    // name, a result, a date): each is found, word for word and whole, on one
    // line of a page; cut short or run into the next cell, it is not.
    QStringList values;
};

// The words of a text as a reader tells them apart.
inline QStringList wordsOf(const QString& text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Whether the words of `wanted` stand one after another, each whole, among
// `words`; a word "..." stands for any words between (a row's first and last
// cells on one line: "240512345 ... Neg").
inline bool wordsStandIn(const QStringList& words, const QStringList& wanted, qsizetype from = 0)
{
    const qsizetype gap = wanted.indexOf(QStringLiteral("..."));
    const QStringList run = gap < 0 ? wanted : wanted.mid(0, gap);
    for (qsizetype k = from; k + run.size() <= words.size(); ++k) {
        qsizetype n = 0;
        while (n < run.size() && words[k + n] == run[n])
            ++n;
        if (n < run.size())
            continue;
        if (gap < 0 || wordsStandIn(words, wanted.mid(gap + 1), k + n))
            return true;
    }
    return false;
}

// What a reader would find wrong with a printout: a word lying outside the
// page's printable area (above its top margin: a line of the page before), type
// smaller than the smallest the rules allow, pages turned different ways, a
// "Page N of M" that is not this page of the pages the document has (or a page
// without it where others carry it), a page without its heading, one of the
// rules' lines broken over more than one line or run into another word, one
// of its values not printed whole. Empty: none.
inline QStringList printoutFaults(const QList<PdfPage>& pages, const PrintoutRules& rules = {})
{
    if (pages.isEmpty())
        return {QStringLiteral("the printout cannot be read")};
    constexpr double slack = 1.5; // glyph boxes reach a little past the line
    static const QRegularExpression count(QStringLiteral("Page\\s+(\\d+)\\s+of\\s+(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString heading = rules.heading.simplified();
    const auto landscape = [](const PdfPage& page) { return page.size.width() > page.size.height(); };
    QStringList faults;
    int counted = 0;
    QStringList linesFound;
    QStringList valuesFound;
    for (int k = 0; k < pages.size(); ++k) {
        const PdfPage& page = pages[k];
        const QRectF printable = QRectF(QPointF(0, 0), page.size)
                                     .adjusted(rules.margin - slack, rules.margin - slack, slack - rules.margin,
                                               slack - rules.margin);
        const PdfWord* smallest = nullptr;
        for (const PdfWord& w : page.words) {
            if (w.box.top() < printable.top())
                faults << QStringLiteral("page %1: \"%2\" lies above the top margin (at %3 of %4)")
                              .arg(k + 1)
                              .arg(w.text)
                              .arg(w.box.top())
                              .arg(rules.margin);
            else if (!printable.contains(w.box))
                faults << QStringLiteral("page %1: \"%2\" lies outside the printable area (%3,%4 to %5,%6 on %7 x %8)")
                              .arg(k + 1)
                              .arg(w.text)
                              .arg(w.box.left())
                              .arg(w.box.top())
                              .arg(w.box.right())
                              .arg(w.box.bottom())
                              .arg(page.size.width())
                              .arg(page.size.height());
            if (!w.isRule() && (!smallest || w.pointSize() < smallest->pointSize()))
                smallest = &w;
        }
        if (smallest && smallest->pointSize() < rules.smallestFont - 0.05)
            faults << QStringLiteral("page %1: \"%2\" is printed at %3 pt, below %4 pt")
                          .arg(k + 1)
                          .arg(smallest->text)
                          .arg(smallest->pointSize(), 0, 'f', 1)
                          .arg(rules.smallestFont);
        if (landscape(page) != landscape(pages.first()))
            faults << QStringLiteral("page %1 is %2 where page 1 is %3")
                          .arg(k + 1)
                          .arg(landscape(page) ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                          .arg(landscape(pages.first()) ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        QStringList lines = page.lines();
        for (QString& line : lines)
            line.replace(spaces, QStringLiteral(" "));
        const QString text = lines.join(QLatin1Char(' '));
        QList<QStringList> lineWords;
        for (const QString& line : lines)
            lineWords << wordsOf(line);
        const auto onOneLine = [&](const QString& wanted) {
            const QStringList w = wordsOf(wanted);
            for (const QStringList& words : lineWords)
                if (wordsStandIn(words, w))
                    return true;
            return false;
        };
        for (const QString& value : rules.values)
            if (onOneLine(value))
                valuesFound << value;
        if (!heading.isEmpty() && !text.contains(heading))
            faults << QStringLiteral("page %1 lacks its heading \"%2\"").arg(k + 1).arg(heading);
        for (const QString& wanted : rules.lines) {
            const QString w = wanted.simplified();
            if (onOneLine(w))
                linesFound << wanted;
            else if (text.contains(w))
                faults << QStringLiteral("page %1: \"%2\" is broken over lines").arg(k + 1).arg(w);
        }
        const QRegularExpressionMatch m = count.match(text);
        if (!m.hasMatch())
            continue;
        ++counted;
        if (rules.pagesInFile && (m.captured(1).toInt() != k + 1 || m.captured(2).toInt() != pages.size()))
            faults << QStringLiteral("page %1 of %2 reads \"%3\"").arg(k + 1).arg(pages.size()).arg(m.captured(0));
    }
    if (counted > 0 && counted < pages.size())
        faults << QStringLiteral("%1 of the %2 pages carry no page count").arg(pages.size() - counted).arg(pages.size());
    for (const QString& value : rules.values)
        if (!valuesFound.contains(value))
            faults << QStringLiteral("\"%1\" is not printed in full on one line").arg(value.simplified());
    for (const QString& wanted : rules.lines)
        if (!linesFound.contains(wanted) &&
            !faults.join(QLatin1Char('\n')).contains(QStringLiteral("\"%1\" is broken").arg(wanted.simplified())))
            faults << QStringLiteral("no line reads \"%1\"").arg(wanted.simplified());
    return faults;
}

inline QStringList printoutFaults(const QString& pdf, const PrintoutRules& rules = {})
{
    return printoutFaults(pdfPages(pdf), rules);
}

// What differs between two printings of one printout: the number of pages, a
// page's size, a word or its place (to a tenth of a point). Empty: the same
// pages.
inline QStringList printoutDifferences(const QList<PdfPage>& first, const QList<PdfPage>& second)
{
    if (first.size() != second.size())
        return {QStringLiteral("%1 pages, then %2").arg(first.size()).arg(second.size())};
    const auto place = [](const QRectF& r) {
        return QStringLiteral("%1,%2 %3 high").arg(r.left(), 0, 'f', 1).arg(r.top(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
    };
    QStringList out;
    for (qsizetype k = 0; k < first.size(); ++k) {
        const PdfPage& a = first[k];
        const PdfPage& b = second[k];
        if (qAbs(a.size.width() - b.size.width()) > 0.1 || qAbs(a.size.height() - b.size.height()) > 0.1) {
            out << QStringLiteral("page %1: %2 x %3, then %4 x %5")
                       .arg(k + 1)
                       .arg(a.size.width())
                       .arg(a.size.height())
                       .arg(b.size.width())
                       .arg(b.size.height());
            continue;
        }
        for (qsizetype w = 0; w < qMax(a.words.size(), b.words.size()); ++w) {
            const PdfWord x = a.words.value(w);
            const PdfWord y = b.words.value(w);
            const QRectF d(x.box.topLeft() - y.box.topLeft(), x.box.size() - y.box.size());
            if (x.text != y.text || qAbs(d.left()) > 0.1 || qAbs(d.top()) > 0.1 || qAbs(d.width()) > 0.1 ||
                qAbs(d.height()) > 0.1) {
                out << QStringLiteral("page %1: \"%2\" at %3, then \"%4\" at %5")
                           .arg(k + 1)
                           .arg(x.text, place(x.box), y.text, place(y.box));
                break; // the rest of the page follows it
            }
        }
    }
    return out;
}

} // namespace qvtest
