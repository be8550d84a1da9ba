#pragma once
// The repeat results of a sample (runs after the first, kept in the repeat
// tables): the rows the repeat viewers list, copying a chosen repeat into the
// main result, and deleting every repeat of the sample. Departments "Bio",
// "Bga", "End", "Imm" and "Coag".
#include "results/BIEResults.h"
#include "results/CoagResults.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// One listed repeat: what the grid shows, and the stored repeat it stands for.
struct RepeatRow {
    QString test, result, units;
    QString code, storedUnits, storedResult;
    QDateTime runTime; // to the minute, as loaded; invalid when none
};

// The chemistry repeats of the sample: biochemistry and blood gas only for the
// tests in `shownTests` (the short names on the entry screen's tab), results
// as stored; endocrinology and immunology every repeat of the category, a
// number with the test's decimals (0, 1, 2, else three).
QList<RepeatRow> ChemistryRepeatRows(const QString& dept, qint64 sample, const QStringList& shownTests,
                                     const QString& category = {}, const QString& runDate = {});
// The coagulation repeats of tests whose definition is in use.
QList<RepeatRow> CoagRepeatRows(qint64 sample, bool matchUnits);

// The sample's main result of the repeat's test is validated (biochemistry,
// blood gas, endocrinology and immunology by code; coagulation by code and units).
bool MainResultValidated(const QString& dept, qint64 sample, const RepeatRow& r);

// Copies the repeats into the main result, all in one transaction:
//  - "Bio", "Coag": the result, units, today's run date and the time now on the
//    main row of code and units (added when missing), not valid, not printed;
//    the repeats of that code and units are deleted.
//  - "Bga", "End", "Imm": the whole repeat row, column by column, onto the main
//    row of the code (added when missing). Blood gas and endocrinology then
//    delete the repeats of the code with that result, immunology the copied
//    repeat alone.
// A biochemistry creatinine moves the automatic eGFR with it in its
// transaction (FollowCreatinine).
// A repeat no longer stored as listed (deleted or copied at another
// workstation), or a main result validated at another workstation since the
// repeat was highlighted (db::ChangedElsewhere, locksTaken naming Valid),
// fails the copy: nothing of it is written.
void CopyRepeatsToMain(const QString& dept, qint64 sample, const QList<RepeatRow>& rows, const QDateTime& now);

// Deletes the listed repeats of the sample, one stored row for each, in one
// transaction; a repeat stored since the list was read stays. A listed repeat
// no longer stored as listed refuses the lot (db::ChangedElsewhere).
void DeleteAllRepeats(const QString& dept, qint64 sample, const QList<RepeatRow>& rows);

// ---- toxicology ----

struct ToxicologyTest {
    QString code, shortName, longName;
};
// Biochemistry tests of sample type "T", each code once, in print order.
QList<ToxicologyTest> ToxicologyTests();
// Stores one result per test (sample type "T", not valid, not printed) and
// deletes its request, in one transaction. A test the sample already holds a
// result of (stored at another workstation after the screen was filled, or not
// on the tab the screen checked) stores nothing at all: its codes come back.
QStringList SaveToxicology(qint64 sample, const QList<QPair<QString, QString>>& codeAndResult, const QDate& runDate,
                           const QDateTime& now);

} // namespace qv
