#pragma once
// The coagulation and blood gas daily summaries: one row per sample of a day
// with its main results, and their block validation. Reads Demographics,
// CoagResults with CoagTestDefinitions, BgaResults with BgaTestDefinitions;
// validation writes `Valid` and the user on Demographics and CoagResults, and
// `Valid` and `Operator` on the day's BgaResults rows, nothing else.
#include "review/HaemSummary.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::review {

// ---- coagulation ----

QStringList coagSummaryHeadings();
// "Run #" the sample, "Name" column 3, "Clinician" column 4, "Chart" column 1.
int coagSortColumn(SummarySort sort);

// The display pattern of a coagulation result by its definition's decimals
// (0 "###0", 1 "##0.0", 2 "#0.00", 3 "0.000"); empty for any other: the
// stored text is shown.
QString coagPattern(int dp);

// The day's coagulation summary: the samples whose Demographics `RunDate` is
// the day and that have CoagResults rows, of the ward given (any case; "All"
// or empty: every ward), by sample. Each row: sample, chart, date of birth
// (dd/MM/yyyy), name, clinician, ward, GP, then PT, INR, APTT, D-dimer and
// fibrinogen, each the result of the test of that name (the definition's
// `TestName`, trimmed, any case; the definition found by code, and by units
// too when `matchUnits`) through its decimals' pattern; a later result of one
// column replaces an earlier one. Three statements, and one more for every
// further 400 samples of the day. Raises on failure.
// `listed`, when given, receives each listed sample's shown rows as read.
QList<QStringList> readCoagSummary(const QDate& day, const QString& ward, bool matchUnits,
                                   SummaryListing* listed = nullptr);

// The wards of the hospital (its list code) by name, for the ward box.
QStringList coagSummaryWards(const QString& hospitalCode);

// "Validate" on the coagulation summary, per sample in order, each committed at
// once: Demographics not yet valid get `Valid` 1 and `UserName` = userName;
// the sample's CoagResults rows the list shows (a test with a column, found
// by code, and units with matchUnits, as readCoagSummary finds it) `Valid` 1
// and `UserName` = userCode; any other row stays as it was. A text that is
// no sample number runs nothing. With `listed` (the listing the screen read),
// a sample whose shown rows are no longer as listed (a result changed, added
// or deleted at another workstation since) raises db::ChangedElsewhere and
// nothing of it is validated; the samples before it stay validated. A
// sample validated here is kept in `listed` as validated: the list's own
// validation is what it loaded.
void validateCoagSummary(const QStringList& samples, const QString& userName, const QString& userCode,
                         bool matchUnits, SummaryListing* listed = nullptr);

// "Coagulation - Summary " and the listed day.
QString coagSummaryTitle(const QDate& listedDay);

// The printed line of one coagulation row (heading or data): sample 1, chart
// 11, date of birth 23, name 34 (27 characters), clinician 62 (24), ward 87
// (19), GP 107 (14), Pt 122, INR 131, Appt 140, D-Dimer 149; data cells
// trimmed; "Fib" not printed. A sample, chart, date or result longer than its
// room moves the fields after it right: the row stays one line.
QStringList coagSummaryLines(const QStringList& cells, bool heading);

// ---- blood gas ----

// The grid's twelve columns, the last without heading.
QStringList bgaSummaryHeadings();
// The seven values, in column order from column 4.
QStringList bgaValueNames();
// "Run #" the sample, "Name" column 2, "Clinician" column 3.
int bgaSortColumn(SummarySort sort);

// The day's blood gas summary: one row per sample with BgaResults rows whose
// `RunDate` is the day, by sample: sample, then date of birth (dd/MM/yy), name
// and clinician of its Demographics row of the same run date (empty without),
// then pH, PCO2, PO2, HCO3, BE, O2SAT and TotCO2. A value is the result of the
// day's row whose code, or its definition's short name, is the value's name (any
// case), or, where a row carries the value's own column, that column. Two
// statements. Raises on failure.
QList<QStringList> readBgaSummary(const QDate& day, SummaryListing* listed = nullptr);

// "Validate Selected Rows" on the blood gas summary, per sample in order, each
// committed at once: every BgaResults row of the sample run on the day gets
// `Valid` 1 and `Operator` = userCode. A sample without rows that day is
// passed over. With `listed`, a sample whose rows of the day are no longer
// as listed raises db::ChangedElsewhere, as on the coagulation summary, and a
// sample validated here is kept in `listed` as validated.
void validateBgaSummary(const QStringList& samples, const QDate& day, const QString& userCode,
                        SummaryListing* listed = nullptr);

// "Blood Gas - Summary " and the listed day.
QString bgaSummaryTitle(const QDate& listedDay);

// One blood gas line in two sizes: `large` (sample 1, date of birth 11, name
// 21 cut to 16, clinician 38 cut to 14, pH at 53 six wide) printed at size
// 10, then `small`: two blanks and the values from PCO2 on, five characters
// and a blank each (a longer value whole; on the heading PCO2 to BE only),
// printed at size 8.
struct BgaLine {
    QStringList large; // the size-10 part, one line
    QString small;
};
BgaLine bgaSummaryLine(const QStringList& cells, bool heading);

} // namespace qv::review
