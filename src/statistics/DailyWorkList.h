#pragma once
// The daily work list: for one discipline, one day and a window of time on
// that day, the samples that still have work outstanding, one row per sample
// with its outstanding tests. Reads Demographics with the discipline's request
// rows (a request is outstanding until its Programmed is 2), result rows or
// case reports; writes nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qv::statistics {

// As the screen's option buttons list them.
enum class WorkDiscipline {
    Biochemistry,
    Haematology,
    Coagulation,
    External,
    Endocrinology,
    Immunology,
    BloodGas,
    Histology,
    Cytology,
    Microbiology,
    Semen
};

// "Biochemistry", ... "Semen Analysis", as the option buttons read.
QString WorkDisciplineCaption(WorkDiscipline d);
// "Quorvane - Daily Biochemistry Worklist", "Quorvane - Daily External Outstanding".
QString WorkListCaption(WorkDiscipline d);

struct WorkListRow {
    QString shown; // the number as its entry screen shows it
    QString PatName;
    QString Chart;
    QString GP;
    QString Ward;
    QString Clinician;
    QString Tests; // the outstanding tests' names joined by ", "
    // The grid's seven cells in column order.
    QStringList cells() const;
};

// The list of the day, ordered by sample:
//  - requests (biochemistry, coagulation, endocrinology, immunology, blood
//    gas): samples run in the window with a request not yet programmed, each
//    test named once per request (not once per age band of its definition);
//  - External: referred tests sent on the day (the whole day, whatever the
//    window) still without a result;
//  - Haematology and Semen: samples run in the window whose count (RBC,
//    Motility) is still empty; semen numbers less SEMENOFFSET;
//  - Histology and Cytology: cases run in the window whose report is not yet
//    validated, shown as year "/" case number and "H" or "C";
//  - Microbiology: nothing (the choice is never offered).
// The window runs from the From time to the end of the To time's second.
QList<WorkListRow> ReadWorkList(WorkDiscipline d, const QDate& day, const QTime& from, const QTime& to);

// A typed "hh:mm:ss" read as a time; invalid when it is none.
QTime WorkListTime(const QString& typed);

// A field of a printed line, at a character column (1 = the left edge).
struct PrintField {
    int column;
    QString text;
};
// The printed fields of a grid row (row 0 the heading): number at 1, name at
// 17 (its first 17 characters), chart at 35 (trimmed), GP at 43 (16), ward at
// 65 (17), clinician at 85, tests at 110.
QList<PrintField> WorkListPrintFields(const QStringList& cells);

} // namespace qv::statistics
