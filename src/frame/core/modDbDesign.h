#pragma once
// Schema upkeep of the working site's database. At every start the database gets
// the columns, option rows and tables that this version of the program needs, each
// added only when missing; nothing that exists is changed. Every step has its own
// error trap: a failing step is logged (module "modDbDesign") and the next one runs.
//
// The columns and tables come from the schema declaration (db/schema), so an older
// database ends up with the same definitions as a new one.
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// One column the upkeep adds when missing.
struct UpkeepColumn {
    QString table;
    QString column;
};

// The column steps in the order the upkeep runs them.
const QList<UpkeepColumn>& UpkeepColumns();
// The option rows made when missing (empty contents, user "System").
const QStringList& UpkeepOptions();
// The tables created at start-up when missing, in order; and those that their
// screens create when they open.
const QStringList& UpkeepTables();
const QStringList& ScreenTables();

// One search index the upkeep adds when missing (declared in the schema).
struct UpkeepIndex {
    QString table;
    QStringList columns;
    QString tag; // a partial index's name after its columns
};
const QList<UpkeepIndex>& UpkeepIndexes();

// Creates every missing table of the working site's database (the embedded
// database is created whole on its first start); a failure is logged.
void CreateMissingTables();
// The start-up upkeep, on the working site (Cnxn(0)) only: the first 56 column
// steps, the option rows, the remaining column steps, the start-up tables, the
// search indexes, then the plain passwords of the audit copies.
void RunSchemaUpkeep() noexcept;

// Replaces the plain passwords an older version left in the audit copies
// (UsersAudit, and OptionsAudit's rows of OPTPASS and PRINTALL) by their hashes.
// Part of the upkeep: on the server only the schema's owner may change an audit
// copy, so it runs where the upkeep runs (quorvane-setup --owner).
void HashPlainAuditPasswords() noexcept;

// Whether the working site's login may change the schema (db::mayChangeSchema);
// false after an error.
bool MayChangeSchema() noexcept;
// The part of the upkeep that is data, for a login that may not change the
// schema: the option rows. When tables or columns of this version are missing,
// the administrator is told once, in the error log and by a message, to run
// quorvane-setup on the database as its owner.
void RunDataUpkeep() noexcept;
// The declared tables and columns (audit copies included) the working site lacks,
// as "table" or "table.column"; read in one statement.
QStringList MissingSchemaParts();

// Adds the declared column to the table when the table lacks it; true when it was added.
bool EnsureColumnExists(const QString& table, const QString& column) noexcept;
// Creates the declared index of the table's columns when the database lacks it
// (the table must exist); true when the statement ran.
bool EnsureIndexExists(const QString& table, const QStringList& columns, const QString& tag = {}) noexcept;
// Adds an Options row (Description, Contents, UserName "System") when no row has that
// Description; true when the statement ran, whether or not a row was added.
bool EnsureOptionExists(const QString& Description, const QString& Contents) noexcept;
// True when the working site has the table; false when not or after an error.
bool IsTableInDatabase(const QString& table) noexcept;

// Table creators: each creates its table when it is missing.
void CheckPrintingRulesInDb() noexcept;
void CheckUnauthorisedReportsInDb() noexcept;
void CheckBioDefIndexInDb() noexcept;
void CheckEndDefIndexInDb() noexcept;
void CheckImmDefIndexInDb() noexcept;
void CheckCorvexCommunicationInDb() noexcept;
void CheckCorvexConnectionConfigInDb() noexcept;
void CheckCorvexMappingInDb() noexcept;
void CheckDisablePrintingInDb() noexcept;
// Replaces the print-suppression key of (Department, GPCode) by (Department,
// GPCode, Type) on an older database.
void UpkeepDisablePrintingKey() noexcept;
// Keeps one row of an antibiotic doubled in a list of a site's panel and makes
// the panel's key, on an older database.
void UpkeepPanelKey() noexcept;
void CheckBiomnisRequestsInDb() noexcept;
// Called by the screens that use these tables, when they open.
void CheckAutoCommentsInDb() noexcept;
void CheckPatientNotepadInDb() noexcept;
void CheckAnalyserTestCodeMappingInDb() noexcept;

// The consultant release list: true when the sample's row of the department is with
// the consultant (Status 0); true when the sample has any row of the department.
// Both are false for a sample number that is not a number, and after an error.
bool SampleRelasedtoConsultant(const QString& SampleID, const QString& Department) noexcept;
bool SampleAddedtoConsultantList(const QString& SampleID, const QString& Department) noexcept;

} // namespace qv
