#pragma once
// What the urine and faeces batch screens share: the window of days whose
// requests they list, the two selections, the typed-to-stored sample number,
// the export title and the check of a log-in range.
//
// Requests are picked by the request row's DateTimeOfRecord, which the
// database fills when the row is first inserted (the log-in screens never
// write it), so a batch lists the samples logged in on those days.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace qv {

// Whole days, both included: the first day from 00:00 up to the start of the
// day after the last one (a window whose first day lies after its last one
// selects nothing).
struct BatchWindow {
    QDate first, last;
    // The opening window of every batch screen: today minus 3 days to today.
    static BatchWindow lastFourDays(const QDate& today);
    QDateTime from() const { return QDateTime(first, QTime(0, 0)); }
    QDateTime before() const { return QDateTime(last.addDays(1), QTime(0, 0)); }
};

enum class BatchSelection { Unresulted, Unvalidated };

// The spreadsheet title of a batch grid: "Batch Entry", a carriage return,
// the section ("Urine", "Pregnancy"...), a blank, "Unresulted Sample
// Requests" or "Unvalidated Sample Results", and two carriage returns.
QString BatchExportTitle(const QString& section, BatchSelection selection);

// The microbiology offset as a whole number.
qint64 MicroOffset();

// ---- batch log-in

// A checked range of typed numbers, or the message that refused it.
struct LogInRange {
    qint64 first = 0, last = 0; // typed numbers
    QString refusal;            // empty when the range may be saved
    bool exclamation = false;   // the refusal shows the exclamation icon
    qint64 count() const { return last - first + 1; }
};

// The numbers of a range a log-in left as they were (typed numbers,
// ascending): samples whose demographics or any of whose sections are
// validated (their site and requests closed), and samples registered under a site of another kind
// (the log-in would change their site, and with it their tabs and report),
// each with that site.
struct LogInLeft {
    QList<qint64> validated;
    QList<QPair<qint64, QString>> otherSite;
    qint64 count() const { return validated.size() + otherSite.size(); }
};

// The checks of the log-in screens in order: both boxes filled, both numbers
// (their leading digits) above 0 and storable once offset, stop not below
// start, at most maxCount numbers (150 urine, 100 faeces).
LogInRange CheckLogInRange(const QString& start, const QString& stop, int maxCount);

// Above this many numbers the screens ask "Save n Numbers?".
inline constexpr int LogInAskAbove = 20;

} // namespace qv
