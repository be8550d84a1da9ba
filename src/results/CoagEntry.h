#pragma once
// What the entry screen's coagulation tab shows and stores: the lines of the
// sample's results (name, result by the test's decimals, units as shown,
// range, flag and colour for the patient's age and sex, marks, analyser, delta
// lines), the save of the grid, manual results, deletions, open requests, the
// previous sample's results and the comment codes.
#include "frame/core/CommentEdits.h"
#include "results/ChemistryDelta.h"
#include "results/CoagResults.h"
#include "results/DemographicsStore.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// The patient as the entry screen shows it.
struct CoagPatient {
    DeltaPatient delta;  // sample, chart, names, date of birth, sample date and time
    QString dobText;     // the date of birth box as typed
    QString screenSex;   // the sex box (no ranges or flags when empty)
    QDate runDate;       // the run date picker
};

enum class CoagColour { None, Low, High, Implausible, Check };

// One line of the grid, with the stored row it came from.
struct CoagLine {
    QString name, result, units, range, flag, analyser;
    bool valid = false, printed = false;
    CoagColour colour = CoagColour::None;
    CoagResult record; // as stored: code, units, result
    // The stored row's key and values as read, for a save over them.
    QVariant storedCode, storedUnits, storedResult, storedValid;
    // A valid result opened to a new value with the user's password.
    bool opened = false;
};

struct CoagShown {
    QList<CoagLine> lines;
    bool stored = false;      // the sample has CoagResults rows
    bool repeats = false;     // and CoagRepeats rows
    QString runText;          // the last line's run date and "hh:mm"
    QString deltaLines;       // "dd/mm/yyyy (sample) name value" lines, each ended by "\r"
};

// The age in days the ranges are read for: the days between the run date and a
// date of birth of more than nine characters, else 12783; never 0.
int CoagAgeDays(const QString& dobText, const QDate& runDate);

// The result as shown: by the test's decimals (0, 1 or 2; any other as stored),
// "Check" for a result that then reads 0.
QString CoagShownResult(const QString& result, int decimals);

// The lines of the sample's results, in print order: a result without a
// definition for the age (or one not in use, unless the site is treated as
// Dranwick) is not shown.
CoagShown LoadCoagulationLines(const CoagPatient& p);

// A grid line at save time: the stored row it shows (its code, units, result
// and validation as read), the result it was shown with and the result it
// holds now.
struct CoagSaveLine {
    QVariant storedCode, storedUnits, storedResult, storedValid;
    QString shownResult, result;
    // Read valid and opened with the password: a result typed goes over the
    // validation. Otherwise the validation as read is the row's lock.
    bool opened = false;
};

// What a save does to the validation of the rows: a plain save keeps it (a
// validation stored at another workstation stays), a validation marks every
// line valid, the un-validate button (with its password) withdraws it.
enum class CoagMark { Keep, Validate, Withdraw };

struct CoagSave {
    qint64 sample = 0;
    QList<CoagSaveLine> lines;
    CoagMark mark = CoagMark::Keep;
    QString userCode;
    // The warfarin dose of the sample's haematology row: written when the box
    // changed and is not blank, over the dose read (none: no row then).
    bool warfarinChanged = false;
    QString warfarin;
    std::optional<QVariant> warfarinRead;
    // The comment boxes changed, each written over the comment as read
    // (WriteComment, a new one under `userName`), after the locks of the
    // closed ones were checked (CheckCommentLocks) before anything is written.
    QList<CommentEdit> commentEdits;
    QList<CommentLock> commentLocks;
    QString userName;
};

// Stores the grid in one transaction: each line whose result the user changed,
// or whose validation the save marks, is written over its stored row as read
// (the result typed; Valid; who saved; to be sent again unless validated);
// what was validated is the result listed. Lines nothing changed are not
// written, so a result, validation or code stored at another workstation
// stays. The shown forms ("Check", rounded results) never replace what is
// stored. A row's validation as read is its lock (db::RowEdit::lock): a
// result typed on a row validated at another workstation meanwhile, or read
// valid and not opened with the password, is refused, also by a second save.
// The un-validate button withdraws the validations and writes nothing else.
// The comments go in the same transaction.
// Raises db::ChangedElsewhere, storing nothing, when a row written is no
// longer as read (changed, validated or deleted elsewhere), or a comment is
// (changed elsewhere, or closed by a validation).
void SaveCoag(const CoagSave& s);

// A result typed on the tab, stored at once ("Manual", not valid, not
// printed); the bad-sample code (option COAGBAD) is stored valid and printed
// under the user. Nothing is written when the sample already holds a result of
// the test (stored elsewhere since the tab was read).
struct CoagManual {
    qint64 sample = 0;
    QString testName, result, units, userCode;
    QDate runDate;
    QDateTime now;
};
enum class CoagAdded { Stored, BadSample, AlreadyStored };
CoagAdded AddManualCoag(const CoagManual& m);

// Deletes the sample's rows of a test in every unit.
void DeleteCoagTest(qint64 sample, const QString& code);
// The rows of a test as read (code, units, result and validation), deleted in
// one transaction only while each still holds what was read: a result stored
// at another workstation meanwhile refuses the deletion (db::ChangedElsewhere,
// nothing deleted), and one validated there since is that workstation's lock
// (Valid as the lock taken).
struct CoagReadRow {
    QVariant code, units, result, valid;
};
void DeleteCoagRows(qint64 sample, const QList<CoagReadRow>& rows);

// Open requests: the test names with their codes; removal of one code or all.
struct CoagRequest {
    QString name, code;
};
QList<CoagRequest> OutstandingCoag(qint64 sample);
void RemoveCoagRequest(qint64 sample, const QString& code);
void RemoveAllCoagRequests(qint64 sample);

// The results of the patient's previous coagulation sample: name, result by
// the test's decimals, units as shown; the caption "dd/mm/yy Result for chart"
// or "No Previous Coag Details".
struct PreviousCoag {
    QString caption;
    QList<QStringList> rows;
};
PreviousCoag LoadPreviousCoag(const DeltaPatient& p);

// The warfarin dose stored on the sample's haematology row ("" when none).
QString StoredWarfarin(qint64 sample);
// The same as read (nullopt: the sample has no haematology row).
std::optional<QVariant> StoredWarfarinValue(qint64 sample);

// F2 in the coagulation comment, as the haematology comment's
// (`ExpandFirstCode`): the three, else the two characters ending at the
// caret, else the two starting before it, are replaced by their text (a
// candidate with a blank at either end names none); what followed them stays
// and the caret goes after the text. Without a code the text stays. Nothing
// when the trimmed comment is empty or fewer than three characters stand
// before the caret.
struct CoagCommentExpansion {
    QString text;
    int caret = -1;
};
std::optional<CoagCommentExpansion> ExpandCoagComment(const QString& text, int caret,
                                                     const std::function<QString(const QString&)>& lookup);

} // namespace qv
