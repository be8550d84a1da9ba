#pragma once
// Small helpers of edit records (frame/widgets/EditRecord.h) that several
// screens share: an editable list bound, a first save's whole row, a sample
// screen's date of birth and sex boxes.
#include "frame/widgets/EditRecord.h"

class QComboBox;

namespace qv {

// Binds an editable list box: typing keeps within the rule's width, a longer
// stored or chosen text is shown whole.
void BindList(EditRecord& r, QComboBox* box, const QString& column, const BoxRule& rule, const QString& label = {});

// The edit of the record's row: its changed columns over their loaded
// values; a row not stored when loaded (`whole`: to be stored now) takes
// every bound column as the boxes show it, since a first save stores what is
// shown.
db::RowEdit RowEditOf(const EditRecord& r, bool whole = false);

// The bound columns of a record loaded stored that nobody typed into, each
// with its value as read: what a validation holds in its WHERE
// (db::RowEdit::unchanged), so that only what was shown is validated.
// Nothing for a record loaded absent.
db::Values UntouchedAsRead(const EditRecord& r);

// Whether the box of that name (bound, watched or the screen's own, by its
// objectName or custom name) differs from its state at load.
bool BoxNamedChanged(const EditRecord& r, const QString& name);

// A record's boxes that differ from their state at load, by name.
QStringList ChangedBoxNames(const EditRecord& r);

// The rule of a date of birth shown as dd/mm/yyyy: compared as a date, stored
// as the day (NULL when empty); a text that is no date is refused.
BoxRule BirthDateRule();

// The rule of a sex box showing "Male", "Female" or "" and storing the first
// letter.
BoxRule SexRule();

// The rule of the Routine / Out of Hours pair as one flag: a sample stored
// without one shows what the clock says.
BoxRule RoutineRule();

// The rule of a run date shown as a day: stored as that day's start, NULL
// when empty.
BoxRule RunDateRule();

} // namespace qv
