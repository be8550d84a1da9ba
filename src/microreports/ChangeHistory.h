#pragma once
// Who changed which stored value of a microbiology or semen sample, from what
// to what: the audit copies that the database keeps of twelve tables
// (`<Table>Audit`, filled by trigger with ArchivedBy and ArchiveDateTime), and
// the current, repeat and audit rows of a sample's isolates and sensitivities.
// Read only. Table and column names come from the fixed list below and the
// declared schema; sample numbers and keys are bound.
#include "microreports/ReportWriter.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// What a department option of the history viewers offers for a sample:
// nothing (disabled), rows without changes (black) or changes (red).
enum class HistoryOptionState { Disabled, Rows, Changes };

// The stored number of a typed number (a box without a number counts as 0)
// plus a department offset.
qint64 StoredHistoryNumber(const QString& typed, double offset);

// ---- the audit viewer ----

// The twelve options, in index order: "Faeces", "Site Details", "Urine",
// "Generic", "Isolates", "Sensitivities", "Urine Requests", "Faecal
// Requests", "Identification", "Demographics", "Comments", "Semen".
constexpr int AuditOptionCount = 12;
QString AuditOptionCaption(int option);
// The table an option shows (`Faeces` ... `SemenResults`).
QString AuditOptionTable(int option);
// The option of a table name (any case); -1 for a table not in the list.
int AuditOptionOfTable(const QString& table);
// The offset an option's sample is stored with: SEMENOFFSET for "Semen", and
// for every option of a sample opened from the semen screen; else MICROOFFSET.
double AuditOffset(int option, bool semenSample);

// Each option's state for the typed number (one read): red where the audit
// table has copies of the sample, black where only the table has rows.
QList<HistoryOptionState> AuditOptionStates(const QString& typed, bool semenSample);

// Writes the audit trail of one option's table for the typed number: the
// heading, then for every current row and column the changes, newest copy
// first (copy A under the current value X gives "A to X", the older copy B
// "B to A"), each headed by the column name and the row's qualifier; "No
// Current Record found." without a current row, "No Changes Made." when no
// current row has a copy. Copies of deleted rows are not shown. An empty
// typed number writes nothing. Raises on a failed read.
void LoadAudit(ReportWriter& w, int option, const QString& typed, bool semenSample);

// ---- isolate and sensitivity histories ----

enum class HistoryGrid { Current, Repeats, Archive };

// The rows of one grid for a stored number, each as the grid's cells: the
// isolates' IsolateNumber, OrganismGroup, OrganismName, Qualifier (the
// archive adds ArchivedBy and ArchiveDateTime), from Isolates,
// IsolatesRepeats or IsolatesAudit.
QList<QStringList> IsolateHistoryRows(qint64 stored, HistoryGrid grid);
// The same for Sensitivities, SensitivitiesRepeats and SensitivitiesAudit:
// IsolateNumber, AntibioticCode, Result, Report, CPOFlag, Rundate,
// RunDateTime, RSI, UserName, Forced, Secondary, Valid, AuthoriserCode.
QList<QStringList> SensitivityHistoryRows(qint64 stored, HistoryGrid grid);

// The grids' heading texts, as laid out on the screens.
QString IsolateHistoryHeadings(HistoryGrid grid);
QString SensitivityHistoryHeadings(HistoryGrid grid);

} // namespace qv
