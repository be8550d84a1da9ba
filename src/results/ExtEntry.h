#pragma once
// What the entry screen's referred-tests tab shows and stores: the sample's
// ExtResults rows in their order, its nine free-text fields (etc), the save of
// the grid and fields with or without (un)validation, a deletion, and whether
// the referral link holds results for the sample.
#include "db/Sql.h"
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QString>
#include <array>
#include <optional>

namespace qv {

// One line of the grid as shown: sent date "dd/mmm/yyyy hh:mm:ss", returned
// date "dd/mmm/yyyy" (each empty when not stored).
struct ExtLine {
    QString analyte, result, normalRange, units, sendTo, sentDate, retDate, sapCode;
    bool valid = false;
    // A line read from its stored row: the row's key and the columns the tab
    // edits as read, and as shown then. Such a line is written only where it
    // changed, over what was read.
    bool read = false;
    QVariant storedAnalyte, storedResult, storedSapCode, storedRetDate, storedValid;
    QString shownResult, shownSapCode, shownRetDate;
};

using EtcFields = std::array<QString, 9>;
using EtcRead = std::array<QVariant, 9>;

QList<ExtLine> LoadExtLines(qint64 sample);
// The nine fields of the sample's etc row; nothing when it has none.
std::optional<EtcFields> LoadEtc(qint64 sample);
// The sample's etc row as stored (SampleID, etc0 .. etc8), nothing when it has none.
std::optional<db::Row> LoadEtcRow(qint64 sample);
// The sample has rows in the referral link's results.
bool HasLinkResults(qint64 sample);

struct ExtSave {
    qint64 sample = 0;
    QList<ExtLine> lines;       // as in the grid, in grid order
    EtcFields etc;
    // The etc row as the tab read it (etcKnown): then only the fields that
    // differ from etcShown are written, over what was read (none read: the
    // row is added while still absent).
    bool etcKnown = false;
    std::optional<EtcRead> etcRead;
    EtcFields etcShown;
    // The fields close while every referred test is valid: whether they were
    // so when read. A change of them is refused while every test is valid,
    // whether so when read or since (Valid as the lock taken).
    bool etcLockedAsRead = false;
    // Every row of the sample valid under userCode; given `linesAsRead` (the
    // lines are the tab's, as it read them), only while the rows are those
    // read, each with the result read (else db::ChangedElsewhere naming the
    // tests, nothing stored). Otherwise a line read not valid is
    // written only while still not valid: one validated at another
    // workstation meanwhile refuses the save (Valid as the lock taken).
    bool validate = false;
    bool linesAsRead = false;
    bool unvalidate = false;    // every row not valid and to be sent again
    QString userCode, userName;
    QDateTime now;
};

// Stores the tab in one transaction: the (un)validation, then each line with
// a test name, keyed by sample and analyte. A line read from its row is
// written only when its result, returned date or code changed, those columns
// over the values read, with the save time and user (a result entered at
// another workstation meanwhile refuses the save: db::ChangedElsewhere, nothing
// stored). Any other line is one upsert (order by line, save time, user name;
// a returned date that is a date, else NULL; a sent date that is a date, else
// the save time for a new row while a stored row keeps its own). Then the etc
// row. Returns the lines with their dates rewritten as stored.
QList<ExtLine> SaveExtern(const ExtSave& s);

// Deletes the sample's rows of the analyte.
void DeleteExtTest(qint64 sample, const QString& analyte);
// Deletes a line read from its row only while its result and validation are
// as read (a result entered at another workstation meanwhile refuses:
// db::ChangedElsewhere; validated there since, with Valid as the lock taken).
void DeleteExtLine(qint64 sample, const ExtLine& line);

} // namespace qv
