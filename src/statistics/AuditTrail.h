#pragma once
// The result audit trail of one sample and one chemistry or coagulation
// results table: which tests were changed or deleted, the change history of a
// test field by field, and the restore of a deleted test from its audit copy.
// The audit copies (`<Table>Audit`: every column of the table, then
// `ArchivedBy` and `ArchiveDateTime`) are filled by the database's triggers;
// this code reads them and writes only a restored result row. Table names come
// from the fixed list below, column names from the declared schema; sample
// numbers, codes and times are bound. Every function raises on a failed read;
// what was written to the pane before stays.
#include "db/Sql.h"
#include "statistics/AuditWriter.h"
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::statistics {

// The results table of a name given in any case: `BioResults`, `EndResults`,
// `ImmResults`, `CoagResults` or `BgaResults` (as the entry screen hands it
// over); "" for any other text.
QString AuditedResultTable(const QString& tableName);
// The department word whose test definitions list the table's tests: "Bio",
// "End", "Imm" or "Coag"; "" for any other table (blood gas among them), which
// then lists nothing.
QString AuditDepartmentWord(const QString& tableName);

// The sample box's number: the value the text begins with, 0 for text that is
// not a number.
qint64 AuditSampleValue(const QString& typed);

// A stored value as the viewers show and compare it: dates in the general
// form, NULL told apart from an empty text (a NULL shows nothing, an empty
// text "<Blank>"); compared trimmed, NULL as empty.
struct AuditValue {
    bool null = true;
    QString text; // trimmed
};
// The value of a column of a row read from a declared table (or its audit
// copy); a column the row lacks is NULL.
AuditValue AuditValueOf(const db::Row& row, const QString& tableName, const QString& column);
// The declared columns of a table or an audit copy, in table order; raises
// for a table that is not declared.
QStringList DeclaredColumns(const QString& tableName);
// The columns the audit screens tell the changes of: the declared ones but
// DefIndex, the number of the frozen range row a validation or print request
// sets; that is no one's edit of the result, and the range it points at is
// what the result shows.
QStringList ShownAuditColumns(const QString& tableName);

// A test's state, painted green, blue or red.
enum class AuditState { NoChanges, ChangesMade, Deletion };
qint32 AuditStateColour(AuditState state);

struct AuditTest {
    QString name; // ShortName; for coagulation the test's name from its code
    QString code;
    AuditState state = AuditState::NoChanges;
};

// The tests of the department's definitions that have a current result row or
// an audit row of the sample, by short name (coagulation by code); one read.
QList<AuditTest> AuditTests(const QString& tableName, qint64 sample);

// Applies the audit markup's tags ("<BOLD 1>", "<COLOUR RED>", "<SIZE 14>",
// "<UNDERLINE 0>"...) to what is written next. Only the code's own tag texts
// come here: stored values are written as they stand, never read as markup.
void WriteMarkup(AuditWriter& w, const QString& tags);

// The history of one test: the heading, then for every column the changes
// newest first ("No Changes Made." without audit rows, "No Changes made" when
// none differs). A test without a current row goes to LoadNoCurrentRecord.
void LoadAudit(AuditWriter& pane, const QString& tableName, qint64 sample, const AuditTest& test);
// A deleted test: each column whose value is not the same in every audit row
// (every column when there is one), one line per audit row newest first with
// its "{Retrieve record dd/MM/yyyy HH:nn:ss}" link.
void LoadNoCurrentRecord(AuditWriter& pane, const QString& tableName, qint64 sample, const AuditTest& test);

// The text of a link as the pane shows it between its braces.
QString RetrieveText(const QDateTime& archived);

// What a restore did.
enum class RestoreOutcome {
    Restored,
    AlreadyOnSample,  // the sample has a row of the code again (restored elsewhere, or entered again): kept
    SampleRemoved,    // the sample's Demographics row is gone (removed by maintenance): nothing written
    NothingToRestore, // no audit row of the sample and code at that second
};
inline const QString SampleRemovedMessage =
    QStringLiteral("Sample %1 no longer exists.\nThe result cannot be restored.");
inline const QString AlreadyRestoredMessage =
    QStringLiteral("This result is already back on sample %1: it was restored or entered again.");

// Puts back the link's audit row (its sample and code, archived at its
// second): the table's restored columns, in one transaction that holds the
// sample's code, only while the sample exists and has no row of the code.
RestoreOutcome RestoreDeletedResult(const QString& tableName, const AuditLink& link);

} // namespace qv::statistics
