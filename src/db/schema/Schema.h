#pragma once
// The one declaration of every table of the system: columns, types, defaults,
// keys, indexes and audit copies. A new database is created whole from it on
// either engine; the schema upkeep at start-up adds what an older database lacks.
//
// Names are written exactly as the laboratory's database spells them and stay
// unquoted in SQL, so that both engines compare them without regard to case.
// Text columns compare without regard to case on both engines (citext on
// PostgreSQL, the program's folding collation on SQLite, db::TextCollation)
// unless declared with textCS.
#include "db/Dialect.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace db::schema {

enum class Type { Integer, BigInt, Double, Text, TextCS, DateTime, Bytes, Identity, Guid };

struct Column {
    QString name;
    Type type = Type::Text;
    bool notNull = false;
    enum class Default { None, Value, Now, Guid } defaultKind = Default::None;
    QVariant defaultValue;
};

struct Index {
    QStringList columns;
    bool unique = false;
    // A partial index: only the rows meeting `where` (SQL over the table's own
    // columns, the same text on both engines), named with `tag` after its columns.
    QString where;
    QString tag;
    // An index over an expression instead of columns (named by its tag), made on
    // the shared server only: on SQLite it would call a function that only this
    // program registers, and other programs writing the table could not.
    QString expression;
    bool serverOnly = false;
};

struct Table {
    QString name;
    QString area;
    QList<Column> columns;
    QStringList primaryKey;
    QList<Index> indexes;
    bool audited = false;

    // Builders: each adds a column; notNull()/def*() apply to the last one added.
    Table& integer(const QString& n) { return add(n, Type::Integer); }
    Table& bigint(const QString& n) { return add(n, Type::BigInt); }
    Table& real(const QString& n) { return add(n, Type::Double); }
    Table& text(const QString& n) { return add(n, Type::Text); }
    Table& textCS(const QString& n) { return add(n, Type::TextCS); }
    Table& dateTime(const QString& n) { return add(n, Type::DateTime); }
    Table& bytes(const QString& n) { return add(n, Type::Bytes); }
    Table& identity(const QString& n); // 64-bit key filled by the database; also the primary key
    Table& guid(const QString& n);     // text filled with a new unique identifier on insert
    Table& notNull();
    Table& def(const QVariant& v);     // a constant default
    Table& defNow();                   // the server's local time on insert
    Table& key(const QStringList& cols);    // primary key
    Table& unique(const QStringList& cols); // unique index
    Table& index(const QStringList& cols);  // search index
    // A search index of the rows meeting `where` only; a query uses it when its
    // WHERE holds the same condition word for word.
    Table& partialIndex(const QStringList& cols, const QString& tag, const QString& where);
    // A server-only index over `expression`; a query uses it when it holds the same
    // expression word for word.
    Table& serverExpressionIndex(const QString& tag, const QString& expression);
    Table& audit();                    // keep <name>Audit filled by trigger
    Table& addColumns(const QList<Column>& cols); // columns taken from another table

    const Column* column(const QString& n) const;
    bool hasColumn(const QString& n) const { return column(n) != nullptr; }

private:
    Table& add(const QString& n, Type t);
};

// The columns of a table declared earlier in `declared`, as they are (for a table of
// the same shape, such as a repeat table).
QList<Column> columnsOf(const QList<Table>& declared, const QString& table);
// The same columns as an archive copy holds them: no defaults, no NOT NULL, and an
// identity or unique identifier as a plain value.
QList<Column> archiveColumnsOf(const QList<Table>& declared, const QString& table);

// Every table, in declaration order (audit copies are not listed; see auditTable).
const QList<Table>& tables();
// A table by name without regard to case, the audit copies included; null when unknown.
const Table* find(const QString& name);
// The audit copy of an audited table: its columns, then ArchivedBy and ArchiveDateTime.
Table auditTable(const Table& t);

// The SQL that creates one table with its indexes (and, when audited, its audit
// copy and triggers) on the given engine.
QStringList createStatements(const Dialect& d, const Table& t);
// The statement that creates one declared index of a table when it does not exist;
// empty for a server-only index on SQLite.
QString createIndexStatement(const Dialect& d, const Table& t, const Index& ix);
// The name a declared plain index of the table gets from its columns, then its
// tag (a long name is cut and ends in a hash of the whole).
QString indexName(const QString& table, const QStringList& columns, const QString& tag);
// The column clause of one column ("Name type DEFAULT ...").
QString columnDefinition(const Dialect& d, const Column& c);
// The statements that add one declared column to an existing table of an older
// database. The column accepts NULL (existing rows have no value); on SQLite, which
// cannot add a column whose default is the time, a trigger fills it on insert.
QStringList addColumnStatements(const Dialect& d, const Table& t, const Column& c);
// The functions the schema relies on (soundex, the audit trigger and the owner's
// password functions, citext on PostgreSQL), for the connection's schema.
QStringList supportStatements(Connection& c);
// Remakes the audit triggers of an audited table so that they copy every column the
// table and its audit copy have in common (after columns were added to an older
// database). Needed on SQLite only, whose triggers name the columns; a no-op elsewhere.
void refreshAuditTriggers(Connection& c, const Table& t);

// An SQLite file made before the program's folding collation had a name of its
// own declares its text columns NOCASE, with indexes ordered by the program's
// folding, which SQLite's own tools read as ASCII only: their check reports
// rows missing, their VACUUM or REINDEX reorders the indexes and the program's
// look-ups then miss rows. The file's declarations move to the program's
// collation (the stored rows are not touched) and every text index is built
// again by it, so that it holds whatever a tool did meanwhile. A file without
// a NOCASE declaration, and the server, are left as they are. Returns whether
// the file was brought over.
bool bringTextCollationOver(Connection& c);

// The mark of a database this program made: a row of MarkTable naming the
// schema (MarkName) and its version. A database is taken for the laboratory's by
// it, never by a table name another program may use as well (see
// qv::WhatTheTablesAre). createMissing writes it.
inline constexpr const char* MarkTable = "SchemaIdentity";
inline constexpr const char* MarkName = "Quorvane laboratory database";
inline constexpr int MarkVersion = 1;
// Writes the mark when the database lacks it, naming the program that wrote it.
void writeMark(Connection& c);

// Creates every table that is missing (and the audit copy of an existing audited
// table that lacks one), with the support functions, and writes the mark, in one
// transaction. Called only on a database found empty or the laboratory's. Returns
// the number of tables created.
int createMissing(Connection& c);
// The same for one declared table, without a transaction of its own (the support
// functions must exist): the table when it is missing, else its missing audit copy.
// Returns the number of tables created.
int createMissingTable(Connection& c, const Table& t);

// Area declarations (one function per area; each appends its tables).
void declareFrameTables(QList<Table>& out);
void declareResultsTables(QList<Table>& out);
void declareMicroTables(QList<Table>& out);
void declareOrdersTables(QList<Table>& out);
void declareHistologyTables(QList<Table>& out);
void declareHistoryTables(QList<Table>& out);
void declareMicroReportsTables(QList<Table>& out);
void declareDefinitionsTables(QList<Table>& out);
void declareReviewTables(QList<Table>& out);
void declareMicroBatchTables(QList<Table>& out);
void declareStatisticsTables(QList<Table>& out);


} // namespace db::schema
