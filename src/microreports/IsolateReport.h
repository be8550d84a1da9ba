#pragma once
// The isolate report for infection control: the microbiology samples of a
// range of run dates in which an alert organism was isolated (VRE, ESBL, MRSA,
// Salmonella, Shigella, Campylobacter, E. coli O types, EPEC, C. difficile), or
// whose faeces toxin A/B is positive, one row per isolate with the patient and
// the requester. Read from Demographics, Isolates and Faeces; nothing is
// written and nothing of it is stored.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv {

// The organism columns of the report, in the order their tests are tried.
constexpr int IsolateColumnCount = 9;
// Their headings: "VRE", "ESBL", "MRSA", "Salm", "Shig", "Camp", "E.coli0*",
// "EPEC", "C.diff".
QString IsolateColumnHeading(int column);
// The column of an organism name: the first whose upper-case prefix ("VRE",
// "ESBL", "STAPH", "SALM", "SHIG", "CAMP", "E.COLI0", "EPEC", "C.DIFF") begins
// the upper-cased name; -1 for none.
int IsolateColumnOf(const QString& organismName);
// The column a positive toxin A/B marks (C.diff).
constexpr int ToxinColumn = 8;

// One row of the report: a sample with one isolate (or its positive toxin).
struct IsolateReportRow {
    QDate RunDate;
    qint64 SampleID = 0; // as typed, without the microbiology offset
    QString Chart;
    QString PatName;
    QDate DoB; // invalid when there is none
    QString Addr0;
    QString Ward;
    QString Clinician;
    QString GP;
    std::array<bool, IsolateColumnCount> marks{};
};

// The rows of the run dates from `from` to `to`, whole days: the isolates in
// run-date order (a sample with two alert isolates gives two rows), then the
// positive toxins, each marked on the first row of its sample or, without one,
// on a row of its own. A toxin is positive when its result (the first field of
// a stored "result|fore|back") is "P". Two statements; raises on a failed read.
QList<IsolateReportRow> IsolateReportRows(const QDate& from, const QDate& to);

// The printed heading line and one printed row, in the widths of the
// printout; `cells` are the 18 grid texts of a row (dates "dd/mm/yyyy", which
// print as "dd/MM/yy"). The widths come from the whole list
// (`IsolatePrintWidths`): the laboratory number and chart columns widen to the
// longest of the list, names and addresses are cut to the report's widths.
QList<int> IsolatePrintWidths(const QList<QStringList>& rows);
QString IsolatePrintHeading(const QList<int>& widths);
QString IsolatePrintLine(const QStringList& cells, const QList<int>& widths);

} // namespace qv
