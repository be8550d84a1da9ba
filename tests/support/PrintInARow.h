#pragma once
// A printout printed alone and again after another document that left the
// printer turned, in small bold red type on other paper: a routine that takes
// anything from the printer's last document prints different pages.
//
//   QStringList d = qvtest::differencesAfterAnotherDocument([&] { screen.cmdPrint->click(); });
//   QVERIFY2(d.isEmpty(), qPrintable(d.join('\n')));
#include "frame/core/Clock.h"
#include "frame/widgets/LinePrinter.h"
#include "support/PdfText.h"
#include <QSizeF>
#include <QStringList>
#include <QTest>
#include <functional>

namespace qvtest {

// What the other document leaves set: what the last routine set and a routine
// that stopped before its first line (nothing to print) set again.
inline void leavePrinterLikeAnotherDocument()
{
    qv::LinePrinter& p = qv::Printer();
    p.setOrientation(qv::LinePrinter::Landscape);
    p.setPaperSize(QSizeF(100, 50), 10);
    p.setFontName(QStringLiteral("Times New Roman"));
    p.setFontSize(4);
    p.setFontBold(true);
    p.setFontItalic(true);
    p.setFontUnderline(true);
    p.setForeColor(Qt::red);
}

// The PDF files `print` writes.
inline QStringList printedBy(const std::function<void()>& print)
{
    const qsizetype before = qv::LinePrinter::pdfFiles().size();
    print();
    return qv::LinePrinter::pdfFiles().mid(before);
}

// The differences between the printout `print` makes alone and the one it
// makes after a landscape document ending in 4 pt type (empty: the same
// pages); "nothing was printed" when it prints nothing. The clock stands still
// meanwhile, so a printed time is the same in both.
inline QStringList differencesAfterAnotherDocument(const std::function<void()>& print)
{
    struct StillClock {
        bool was = qv::Clock::isManual();
        StillClock() { qv::Clock::setManual(true); }
        ~StillClock() { qv::Clock::setManual(was); }
    } still;
    qv::Printer().killDoc();
    const QStringList alone = printedBy(print);
    if (alone.isEmpty())
        return {QStringLiteral("nothing was printed")};
    qv::LinePrinter& p = qv::Printer();
    p.newDocument();
    p.setOrientation(qv::LinePrinter::Landscape);
    p.setFontName(QStringLiteral("Courier New"));
    p.setFontSize(8);
    p.printLine(QStringLiteral("Another document"));
    p.setFontSize(4); // a closing rule, as the cumulative reports end
    p.setFontBold(true);
    p.print(QString(120, QLatin1Char('-')));
    p.endDoc();
    leavePrinterLikeAnotherDocument();
    const QStringList after = printedBy(print);
    if (after.size() != alone.size())
        return {QStringLiteral("%1 documents alone, %2 after another").arg(alone.size()).arg(after.size())};
    QStringList out;
    for (qsizetype k = 0; k < alone.size(); ++k)
        for (const QString& d : printoutDifferences(pdfPages(alone[k]), pdfPages(after[k])))
            out << (alone.size() > 1 ? QStringLiteral("document %1: %2").arg(k + 1).arg(d) : d);
    return out;
}

} // namespace qvtest

namespace qvtest {

// One printout of a room's table: how to set it up (it gives back the action
// that prints it), the lines that must each stand on one line and the values
// of its fixture that must each be printed whole (laboratory numbers, names of
// tests, results).
struct PrintoutCase {
    const char* name;
    std::function<std::function<void()>()> prepare;
    QStringList lines = {};
    QStringList values = {};
};

// The faults of the last printout `print` made, with the case's lines held to
// one line each, and its differences from the same printout made after
// another document.
inline QStringList printoutInARowFaults(const PrintoutCase& c)
{
    const std::function<void()> print = c.prepare();
    const qsizetype before = qv::LinePrinter::pdfFiles().size();
    QStringList out = differencesAfterAnotherDocument(print);
    // The documents of the second printing (a printout may be several): after
    // those of the first and the other document between them.
    const QStringList printed = qv::LinePrinter::pdfFiles().mid(before);
    const QStringList files = printed.mid(printed.size() - (printed.size() - 1) / 2);
    if (out.isEmpty() && !files.isEmpty()) {
        PrintoutRules rules;
        rules.lines = c.lines;
        rules.values = c.values;
        QList<PdfPage> pages;
        for (const QString& f : files)
            pages += pdfPages(f);
        rules.pagesInFile = files.size() == 1 && pages.size() > 1;
        if (!pages.isEmpty() && qMax(pages.first().size.width(), pages.first().size.height()) < 800) {
            rules.margin = labelMargin;
            rules.smallestFont = 0; // a label's own tests hold it to its sizes
        }
        out = printoutFaults(pages, rules);
        if (!out.isEmpty() && !pages.isEmpty())
            out << QStringLiteral("the first page reads:") << pages.first().lines().mid(0, 40);
    }
    return out;
}

// A row of a room's table for each of its printouts, named by it.
inline void addPrintoutRows(const QList<PrintoutCase>& cases)
{
    QTest::addColumn<int>("k");
    for (qsizetype k = 0; k < cases.size(); ++k)
        QTest::newRow(cases[k].name) << int(k);
}

} // namespace qvtest

// The check of one row made by addPrintoutRows.
#define QV_VERIFY_PRINTOUT_IN_A_ROW(cases)                                                                      \
    do {                                                                                                        \
        QFETCH(int, k);                                                                                         \
        const QStringList printoutFaults_ = qvtest::printoutInARowFaults((cases)[k]);                           \
        QVERIFY2(printoutFaults_.isEmpty(), qPrintable(printoutFaults_.join(QLatin1Char('\n'))));               \
    } while (false)
