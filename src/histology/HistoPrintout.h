#pragma once
// The histology report printed straight to the workstation's printer: the
// report text cut into lines of at most 91 characters, 56 lines a page, each
// page under the case's heading. What the report lines and pages are is
// worked out here; the printing itself is in screens/HistoPrintout.cpp.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

inline constexpr int HistoLinesPerPage = 56;
inline constexpr int HistoLinesPerA5Page = 23;

// The report text cut into printed lines: trailing spaces and line breaks go;
// a line break within the first 90 characters ends a line; otherwise fewer
// than 92 characters left are the last line, and a longer stretch is cut
// after its last space among the first 91 characters (the space stays), or
// after the 91st character when there is none.
QStringList CutReportLines(const QString& report);

// The pages the lines need (at least one).
int ReportPages(int lines, int linesPerPage = HistoLinesPerPage);

// The pathologists' signature lines, upper-case prefixes from the option
// HistoSignatures (separated by ";").
QStringList PathologistSignatures();

// A line printed in bold: it begins (upper-cased) with a section heading of
// the report or with a pathologist's signature.
bool IsReportHeadingLine(const QString& line, const QStringList& signatures);

// What the printout shows of a case: its report row with its demographics.
struct HistoPrintCase {
    QString historeport;
    std::array<QString, 4> nature; // specimens A to D
    QString PatName, Clinician, Addr0, Addr1, Sex, GP, Chart, Ward;
    QDateTime DoB, RunDate, TimeTaken;
};
// Nothing when the case has no report row or no demographics.
std::optional<HistoPrintCase> LoadHistoPrintCase(qint64 SampleID);

// The heading's texts: "Male", "Female" or nothing; the date of birth as
// dd/mm/yyyy or nothing; the date received and the time taken.
QString SexWord(const QString& sex);
QString PrintedDoB(const QDateTime& dob);
QString PrintedReceived(const HistoPrintCase& c);

} // namespace qv
