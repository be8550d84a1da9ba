#pragma once
// Histology and cytology case numbers. The laboratory knows a case by its year,
// its number within the year and its department letter (H histology, C
// cytology); every department shares one sample-number space, so a case is
// stored under case number + department offset (HISTOOFFSET or CYTOOFFSET) +
// the year part (the year's characters read backwards, as a number, times
// 1000). The year itself is kept beside the number (Demographics.HYear and the
// Hyear of the histology and cytology tables), and a stored number is turned
// back into a case number with the row's own year.
#include "frame/core/CaseNumbers.h" // Swap_Year
#include <QString>
#include <optional>

namespace qv {

enum class CaseDept { Histology, Cytology };

// "H" or "C".
QString CaseLetter(CaseDept d);
// The department of a letter: "C" (any case) cytology, anything else histology.
CaseDept CaseDeptOf(const QString& letter);
// The department's offset option on the working site.
qint64 CaseOffset(CaseDept d);
// The report table of the department: "HistoResults" or "CytoResults".
QString CaseReportTable(CaseDept d);

// The reversed year's leading digits as a number, times 1000 (2026: 6202000,
// 2010: 102000, "": 0).
qint64 YearPart(const QString& year);
// The stored sample number of a case.
qint64 StoredCaseNumber(qint64 caseNumber, const QString& year, CaseDept d);
// The case number of a stored number, with the row's own year.
qint64 CaseNumberOf(qint64 stored, const QString& year, CaseDept d);

// Case labels: "2026/123H", "2026/123/H", and the recent-case key "2026H123".
QString CaseLabel(const QString& year, qint64 caseNumber, CaseDept d);
QString CaseLabelSlashed(const QString& year, qint64 caseNumber, CaseDept d);
QString CaseKey(const QString& year, qint64 caseNumber, CaseDept d);

// A recent-case key taken apart: the first four characters are the year, the
// fifth the letter, the rest the number ("2026C45": 2026, cytology, "45").
struct CaseKeyParts {
    QString year;
    CaseDept dept = CaseDept::Histology;
    QString number;
};
CaseKeyParts ParseCaseKey(const QString& key);

// What leaving the number box does with its text: nothing for a blank box;
// refused (the box is emptied) below 1 or above 2147483647; otherwise the
// whole number ("007" gives 7).
struct TypedCaseNumber {
    bool blank = false;
    std::optional<qint64> number; // empty and not blank: refused
};
TypedCaseNumber ParseTypedCaseNumber(const QString& text);

// The case before (next false) or after (next true) a case among the cases of
// the year that have a report row of the department; nothing when there is
// none. Never below 1.
std::optional<qint64> AdjacentCase(CaseDept table, const QString& year, qint64 caseNumber, bool next);

// The latest reported case of the department's table (latest year, highest
// number; while the letter on show is H only numbers below 40000000 count),
// its number taken with the offset of that letter; nothing when the table is
// empty.
struct CaseRef {
    QString year;
    qint64 number = 0;
};
std::optional<CaseRef> LastCase(CaseDept table, CaseDept letter);

// 1 when the case has a report row of that department, else 0 (also for case
// number 0 or an empty year).
int AreHistoResultsPresent(qint64 caseNumber, const QString& year);
int AreCytoResultsPresent(qint64 caseNumber, const QString& year);

} // namespace qv
