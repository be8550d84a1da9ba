#pragma once
// The earlier states of a sample's rows. The demographics audit view writes
// the current row of a table field by field and then every change its audit
// copy (`<Table>Audit`, filled by the database's triggers) recorded; the
// archive view reads a table's rows and its older archive copy ("Arc" and the
// table's name) column for column. Read only. Table names come from fixed
// lists, column names from the declared schema; sample numbers are bound.
// Every function raises on a failed read; what was written stays.
#include "statistics/AuditWriter.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::statistics {

// ---- the demographics audit view ----

// The tables the view reads: `Demographics` and the audited results tables
// of the entry screen, by a name in any case; "" for any other text.
QString ArchiveNewTable(const QString& tableName);

enum class ArchiveShow { All, OnlyChanges };

// The current row first ("Current Record entered by ... at ..."), its fields
// (every field, or the changed ones only), then "Audit Records:" and each
// changed field's changes, newest audit row first. Without a current row the
// newest audit row stands in for it; without any row "No Current Record
// found.". An empty sample text writes nothing; a text that is not a sample
// number finds no row.
void FillCurrent(AuditWriter& w, const QString& tableName, const QString& sampleText, ArchiveShow show);

// ---- the archive view ----

// The table choices, by option index (0, 2, 3, 6, 7, 8, 10 to 14); an index
// without an option gives "".
constexpr int ArchiveOptionCount = 15;
QString ArchiveOptionTable(int index);
QString ArchiveOptionCaption(int index);
// The options under "Repeats".
bool ArchiveOptionIsRepeat(int index);

struct ArchiveGrid {
    QStringList columns;     // the table's declared columns, in table order
    QList<QStringList> rows; // each row's values of those columns
};
struct ArchiveRows {
    ArchiveGrid current;
    ArchiveGrid archive;
};
// The sample's rows of an option's table and of its archive copy; both empty
// when the archive copy is missing from the database.
ArchiveRows ReadArchive(const QString& tableName, qint64 sample);

} // namespace qv::statistics
