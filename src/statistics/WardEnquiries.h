#pragma once
// What the wards looked at in the ward result-enquiry program: its
// `ViewedReports` rows (one per page opened, log-on or log-off there), which
// that program writes and this system only reads, chosen by the boxes of the
// viewed-reports log and a period of whole days.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::statistics {

// The boxes in order: 0 "Haem", 1 "Bio", 2 "Coag", 3 "Log In/Out", 4 "All",
// 5 "End", 6 "Imm", 7 "Faeces", 8 "Urine".
constexpr int WardBoxCount = 9;
constexpr int WardBoxAll = 4;
using WardBoxes = std::array<bool, WardBoxCount>;
QString WardBoxCaption(int box);

// The discipline letters the ticked boxes select ("A" once for any of Haem,
// Bio and Coag), in letter order; empty with "All" ticked, whatever else is.
QStringList WardLetters(const WardBoxes& ticked);
// The text shown for a letter; "" for a letter without one.
QString WardDetails(const QString& letter);

// One event as the grid shows it: chart, time "dd/mm/yy hh:mm:ss", sample,
// name, date of birth, viewer, details; with the time and the date of birth
// as values, for sorting those columns as dates.
struct WardEnquiry {
    QStringList cells;
    QDateTime at;
    QDate dob;
};
// The rows between the From day at midnight and the end of the To day,
// newest first. None with no box ticked.
QList<WardEnquiry> ReadWardEnquiries(const WardBoxes& ticked, const QDate& from, const QDate& to);

// The first four boxes as kept per workstation ("StartUp", "Check"): "1" for
// a ticked box, "0" otherwise, in box order; "0000" when nothing is kept.
QString LoadWardChecks();
void SaveWardChecks(const WardBoxes& ticked);
// Ticks box n where character n+1 is "1"; a shorter text leaves the rest unticked.
WardBoxes WardBoxesOf(const QString& checks);

} // namespace qv::statistics
