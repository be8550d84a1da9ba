#pragma once
// The print selection of the general entry screen's chemistry and coagulation
// tabs: each result row carries a mark, print the test (green tick) or leave it
// off the report (red cross). At each print the crossed-out tests of the tab
// are stored as PrintInhibit rows, which the printing program reads.
#include <QList>
#include <QString>

namespace qv {

enum class PrintMark { None, Tick, Cross };

// The discipline of a tab's PrintInhibit rows: tab 2 "Bio", 3 "Coa", 4 "End",
// 6 "Imm"; empty for the tabs without a print selection.
QString InhibitDiscipline(int tab);

// One result row of the tab's grid: the test as shown (column 0) and its mark.
struct PrintSelectionRow {
    QString Parameter;
    PrintMark mark = PrintMark::None;
};

struct PrintSelectionOutcome {
    bool print = true;  // something is left to print
    QString message;    // what to tell the user when nothing is ("Nothing to print")
};

// Rewrites the sample's PrintInhibit rows of the tab's discipline (one per
// crossed-out row), in one transaction, and tells whether anything is left to
// print: a ticked row, or a comment that is not blank. Tabs without a print
// selection store nothing and always print. Raises on a failure (the earlier
// rows stay, and the caller queues nothing).
PrintSelectionOutcome SavePrintInhibit(qint64 SampleID, int tab, const QList<PrintSelectionRow>& rows,
                                       const QString& comment);

// A row as the tab's loader has filled it, for the marks it starts with.
struct PrintMarkRow {
    QString test;            // column 0
    QString result;          // column 1
    QString status;          // "V", "P" marks (column 6)
    bool redPrintCell = false; // biochemistry: the test is not printable
    QString longName;        // immunology: the test's long name
    PrintMark mark = PrintMark::None; // the mark it already has
};

// The marks a freshly loaded tab starts with (discipline "Bio", "Coa", "End",
// "Imm"): a test already printed ("P" in its status) is crossed out, any other
// ticked; on biochemistry a test that is not printable is crossed out; on
// immunology only rows without a mark are set, and a negative allergy screen
// (a test with "X" whose result is "NEGATIVE") crosses out the single
// allergens of its panel (IPanels of type "AL" of this site). Nothing changes
// when the first row has no test.
QList<PrintMark> InitialPrintMarks(const QString& discipline, const QList<PrintMarkRow>& rows, int site = 0);

} // namespace qv
