#pragma once
// The histology department's own code lists and its registers: the year's
// cases, the cancer-registry extract, gaps in the case numbers with the cases
// not validated or without report text, and the cases counted per source.
#include "histology/CaseNumbers.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct CodeListItem;

// ---- list editor ----

// Writes the rows in their order: ListOrder 1..n by position, the code and
// text of each; an existing row of that type and code keeps its InUse, a new
// one gets 1. Rows without code are skipped (their place still counts). One
// transaction: raises and stores nothing when a write fails.
void SaveHistoList(const QString& listType, const QList<CodeListItem>& rows);

// ---- yearly report ----

// The case years of the department's report table, highest first.
QStringList CaseYears(CaseDept d);

struct YearlyCase {
    qint64 caseNumber = 0; // with the report row's own year
    QString name;
    QDate dob;
    QString chart;
    QDateTime sampleDate;
};
// Every case of the department with a report row whose run date lies in the
// year, newest run first.
QList<YearlyCase> YearlyCases(CaseDept d, const QString& year);

// ---- cancer-registry extract ----

struct NcriCase {
    QString label;   // "2026/123/H"
    QString name;
    QString dob;     // dd/MMM/yyyy, or "" when not a date
    QString sex;
    QString address;
    QString hospital;
    QString chart;
    QString gp;
    QString clinician;
    QString sampleDate; // dd/MMM/yyyy, or ""
    QString report;
};
// The flagged histology cases, then the flagged cytology cases, whose sample
// date lies in the whole-day range.
QList<NcriCase> NcriCases(const QDate& from, const QDate& to);
// The details panel's text of a row.
QString NcriDetails(const NcriCase& c);

// ---- missing case numbers ----

struct MissingAudit {
    int total = 0;      // cases registered in the year
    QStringList lines;  // "Missing between 6 and 9", "Erroneous entries: 4 and 4"
    QStringList notValid;   // labels, or stored numbers of cases without report row
    QStringList incomplete; // labels of cases whose report has no text
};
// The audit of one department's year: its cases are the stored numbers of
// that year strictly between the department's offset (CaseOffset) and the
// offset plus 9999999.
MissingAudit RunMissingAudit(CaseDept d, const QString& year);

// ---- counts by source ----

enum class CountSource { Wards, Clinicians, GPs };

// The trimmed names of the sources of that kind at the site code.
QStringList SourceNames(CountSource s, const QString& hospitalCode);

struct SourceCount {
    QString source;
    qint64 count = 0;
};
struct SourceCounts {
    QList<SourceCount> rows; // sources with at least one case, in list order
    qint64 totalAbove = 0;   // the sum of the rows
    qint64 totalRecords = 0; // every case of the site in the range
};
// Cases with a report row of the department run in the whole-day range at the
// hospital, per source name (compared as the database compares texts; a name
// listed twice is counted once).
SourceCounts CountCasesBySource(CaseDept d, CountSource s, const QStringList& sources, const QString& hospital,
                                const QDate& from, const QDate& to);

} // namespace qv
