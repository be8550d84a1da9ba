#pragma once
// The writes and reads of the option screens: the system option list (rows
// without a user name), the filtered option editor, the user's own rows, the
// tab-order rows and the change stamp.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// ---- values as the option grids show them

// "1" shows as "True", "0" as "False", anything else trimmed.
QString OptionDisplayValue(const QString& contents);
// The reverse: "True" is stored as 1, "False" as 0, anything else as it is.
QString OptionStoredValue(const QString& display);

// What is stored for a value typed for the key: a switch (IsSwitchOption)
// takes "True" and "False" in any case as 1 and 0; other keys as typed.
QString TypedOptionValue(const QString& key, const QString& typed);
// Empty when the key's reader takes the typed value; otherwise the message
// naming the values it takes (a switch: True, False, 1 or 0).
QString RefusedOptionValue(const QString& key, const QString& typed);
// The message to show after the key was changed when the change shows only
// once the program is started again (the department switches, the
// urinalysis work list of SHOWIQ200), else empty.
QString RestartNote(const QString& key);


// True for a key each user keeps a row of his own of: the logged-on user's
// keys (TOOLTIP, the colours, ...) and the tab-order rows ("form.control"),
// any case, blanks around ignored. A write of such a key by one user leaves
// the other users' rows theirs.
bool IsUsersOwnOptionKey(const QString& key);

// ---- system options (rows without a user name)

struct OptionLine {
    QString key;    // upper-cased and trimmed
    QString value;  // as OptionDisplayValue shows it
};
// Every row without a user name, by key.
QList<OptionLine> ReadSystemOptions();

// Empty when the department offsets (SEMENOFFSET, MICROOFFSET, HISTOOFFSET,
// CYTOOFFSET) still keep the departments' numbers apart with these lines
// written over the stored ones (DepartmentOffsets::clash); otherwise the
// message naming the two departments. Reads nothing when no line is an offset.
QString RefusedOffsets(const QList<OptionLine>& lines);

// Writes the lines given (the changed ones) to the system rows of their keys,
// found by key without regard to case or surrounding blanks: the key is stored
// upper-cased and trimmed, the value as OptionStoredValue gives it (a switch
// as TypedOptionValue gives it; the stored password form for a password key). Users' rows of the same keys are not
// touched. One transaction: all lines or none (the failure is raised).
void UpdateSystemOptions(const QList<OptionLine>& changed);

// Adds or sets a system row (no user name) of the key, with the contents as
// TypedOptionValue gives them.
void AddSystemOption(const QString& key, const QString& contents);
// Adds or sets the key's row of every user, one per name in Users (contents
// as TypedOptionValue gives them).
void AddOptionForEveryUser(const QString& key, const QString& contents);

// One change stamp in UPDATEs ("Option" and the current time to the minute),
// for programs that share the database.
void StampOptionChange();

// ---- the filtered option editor

// Rows of Options with the filters that apply: by type, by category (the
// category filter orders by ListOrder).
QList<db::Row> ReadOptionsFiltered(bool byType, const QString& type, bool byCategory, const QString& category);
// One row of the editor whose cells the user changed.
struct OptionRowEdit {
    qint64 optionId = 0;     // the row shown, as read
    QString key;             // names the row in a refusal
    db::ColumnChanges changes; // Contents (in its stored form), Details, OptType, optCategory: as read and now
    int listOrder = 0;       // the row's place in the grid
};
// Writes each edited row's changed columns to the row it was read from, by its
// OptionID, each only while it still holds the value read, with the editor's
// name (a user's own row of a key each user keeps keeps its user's name) and
// the row's place as ListOrder: other rows of the same key (other
// users' own settings) keep theirs. A row changed or removed meanwhile at
// another workstation raises db::ChangedElsewhere naming its key, and nothing
// is written. One transaction: all rows or none.
void UpdateOptionRows(const QList<OptionRowEdit>& rows, const QString& editor);

// The distinct types and categories in use, sorted.
QStringList OptionTypes();
QStringList OptionCategories();

// ---- the logged-on user's own rows

// The user's rows, by key (key trimmed, value as OptionDisplayValue shows it).
QList<OptionLine> ReadUserOptions(const QString& userName);
// Writes the lines to the user's rows of those keys only, in one transaction.
void UpdateUserOptions(const QString& userName, const QList<OptionLine>& lines);
// Replaces the user's row of the key (delete, then insert) with the value.
void ReplaceUserOption(const QString& userName, const QString& key, const QString& contents);
// Sets the user's row of the key, adding one when there is none.
void SetUserOption(const QString& userName, const QString& key, const QString& contents);

// ---- the tab order of a screen (rows "<form>.<control>" of the user)

struct TabOrderRow {
    QString form;
    QString control;
    int position = 0;
};
// The user's tab-order rows of the form, by stored position.
QList<TabOrderRow> ReadTabOrder(const QString& userName, const QString& form);
// Rewrites the user's rows of the controls in this order (position 0 for the
// first) and SETFOC with the first control's name, in one transaction.
void SaveTabOrder(const QString& userName, const QList<QPair<QString, QString>>& formAndControl);

// The part of a key before its first point (part 1) or after it (part 2).
QString Link(const QString& key, int part);

} // namespace qv
