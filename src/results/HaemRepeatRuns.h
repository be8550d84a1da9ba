#pragma once
// The runs of a haematology sample side by side (the current result of
// HaemResults and the repeat runs of HaemRepeats) and the changes the repeats
// viewer makes: a repeat's values put in place of the current result (swap,
// move) and a repeat deleted, each with its flag rows, each in one
// transaction. Runs are found by their bound run time, flag rows by the run's
// minute. The columns shown come from the code list "HaemRepeatTests"; a code
// that is not a column of HaemResults shows nothing and is never written.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qv {

struct HaemRepeatColumn {
    QString code;    // the HaemResults column (as listed)
    QString heading; // the list row's text
    bool inUse = true;
    bool known = false; // a declared column of HaemResults
};
// The list rows of type "HaemRepeatTests" in list order.
QList<HaemRepeatColumn> HaemRepeatColumns();

struct HaemRun {
    qint64 sample = 0;
    QDateTime runDateTime;
    bool repeat = false;
    QString mark;                     // "Y" when flags exist for the run
    QString analyser;                 // the run's Analyser column
    QHash<QString, QVariant> values;  // lower-cased column -> value as read
    QVariant validAsRead;             // the run's validation as read
    QString text(const QString& column) const;
};
// The current run (when there is a row) and the repeats by run time.
QList<HaemRun> LoadHaemRuns(qint64 sample, const QList<HaemRepeatColumn>& columns);

// What a swap or move carries: every listed value but the ESR, and/or the ESR.
struct HaemCarry {
    bool fbc = false;
    bool esr = false;
};
// Copies the carried values of `from` into the row `target` of `table`
// ("HaemResults" or "HaemRepeats"), found by its sample and run time (an
// empty value as NULL), while that row holds the carried values as read and,
// the sample's row, its validation as read (db::ChangedElsewhere otherwise,
// locksTaken naming Valid for a sample validated meanwhile; a sample read
// validated is refused without a statement). A swap or move refused so leaves
// both runs and their flags as they were.
void UpdateHaem(const QString& table, const HaemRun& from, const HaemRun& target,
                const QList<HaemRepeatColumn>& columns, const HaemCarry& carry);
// The current result and the repeat exchange their carried values, and the
// current flags and the repeat's flags change places.
void SwapHaemRuns(const HaemRun& current, const HaemRun& repeat, const QList<HaemRepeatColumn>& columns,
                  const HaemCarry& carry);
// The repeat's carried values go to the current result; the repeat row is
// deleted (only while it holds the values shown); a flagged repeat's flags
// replace the current ones.
void MoveHaemRepeat(const HaemRun& current, const HaemRun& repeat, const QList<HaemRepeatColumn>& columns,
                    const HaemCarry& carry);
// The repeat row, while it holds the values shown, and its flag rows deleted.
void DeleteHaemRepeat(const HaemRun& repeat);

} // namespace qv
