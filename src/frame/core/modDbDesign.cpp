/*
 * Brings an existing database up to the declared schema: missing tables, columns, indexes, option
 * rows and the columns of audit copies. The lists name what to look at, while the definitions come
 * from the schema declaration, so a name that is not declared there ends its step with a logged
 * failure. RunSchemaUpkeep makes the changes in an order that matters, columns before the indexes
 * that use them, and each of its steps has a trap of its own so that the later ones still run.
 * RunDataUpkeep adds only option rows and reports what the schema lacks. Two lookups in
 * ConsultantList stand at the end.
 */
#include "frame/core/modDbDesign.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/Passwords.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/modErrorHandler.h"

namespace qv {

namespace {

namespace moddbdesign {
const QString Module = QStringLiteral("modDbDesign");
} // namespace moddbdesign

// The declared table, or a failure naming it (a step without a declaration is a
// fault of this program, logged like any other).
const db::schema::Table& declared(const QString& table)
{
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        fail(QStringLiteral("The schema declares no table %1").arg(table));
    return *t;
}

// The shared body of the Check...InDb creators. The procedure name is passed in so that a failure
// is logged under the creator that was called. The transaction is opened only when the table is
// missing, and the table's statements are committed together.
void createWhenMissing(const char* procedure, const QString& table) noexcept
{
    trap(moddbdesign::Module, QString::fromLatin1(procedure), [&] {
        if (IsTableInDatabase(table))
            return;
        db::Connection& c = db::Cnxn(0);
        db::Transaction tx(c);
        for (const QString& s : db::schema::createStatements(c.dialect(), declared(table)))
            db::exec(c, s);
        tx.commit();
    });
}

namespace moddbdesign {
// The audit copy of an audited table made before columns were added to its
// table lacks them: each gets the columns it lacks, so that a change keeps the
// old value of every column (and nothing of this version is left missing).
void upkeepAuditCopies() noexcept
{
    trap(moddbdesign::Module, QStringLiteral("UpkeepAuditCopies"), [&] {
        db::Connection& c = db::Cnxn(0);
        // One reading serves the whole pass. The entries have the form "table.column" in lower
        // case, which is why the declared names are lowered before they are compared.
        const QSet<QString> present = db::allColumns(c);
        QSet<QString> tables;
        for (const QString& tc : present)
            tables.insert(tc.section(QLatin1Char('.'), 0, 0));
        for (const db::schema::Table& t : db::schema::tables()) {
            const db::schema::Table copy = db::schema::auditTable(t);
            const QString name = copy.name.toLower();
            // A table is passed over when it is not audited, or when it or its copy is not in the
            // database: this step adds columns to copies that exist and makes no tables.
            if (!t.audited || !tables.contains(t.name.toLower()) || !tables.contains(name))
                continue;
            QList<db::schema::Column> missing;
            for (const db::schema::Column& col : copy.columns)
                if (!present.contains(name + QLatin1Char('.') + col.name.toLower()))
                    missing.append(col);
            if (missing.isEmpty())
                continue;
            // Each table on its own: one that cannot be changed is logged and the
            // others are still brought up to date.
            trap(moddbdesign::Module, QStringLiteral("UpkeepAuditCopies"), [&] {
                db::Transaction tx(c);
                for (const db::schema::Column& col : missing)
                    for (const QString& sql : db::schema::addColumnStatements(c.dialect(), copy, col))
                        db::exec(c, sql);
                tx.commit();
                // After the commit, because the triggers copy the columns that the table and its
                // copy share, and the new columns must be there to be counted among them.
                db::schema::refreshAuditTriggers(c, t);
            });
        }
    });
}

// Reads a sample number, with blanks around it allowed: " 123 " gives 123. Empty text, "12A" or a
// number too large for 64 bits gives false and leaves 0 in *n.
bool sampleNumber(const QString& text, qint64* n)
{
    bool ok = false;
    *n = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace moddbdesign

} // namespace

// The order is part of the contract: RunSchemaUpkeep handles the first 56 entries before the
// option rows and the others after them. An entry put in above the option rows mark moves that
// boundary, so BeforeOptions there must change with it. Each pair must also be declared in the
// schema, or its step fails and is logged.
const QList<UpkeepColumn>& UpkeepColumns()
{
    static const QList<UpkeepColumn> steps{
        {"BioTestDefinitionsArc", "ShowLessThan"},  // 1
        {"BioTestDefinitionsArc", "ShowMoreThan"},
        {"BioTestDefinitions", "ShowLessThan"},
        {"BioTestDefinitions", "ShowMoreThan"},
        {"ImmTestDefinitionsArc", "ShowLessThan"},  // 5
        {"ImmTestDefinitionsArc", "ShowMoreThan"},
        {"ImmTestDefinitions", "ShowLessThan"},
        {"ImmTestDefinitions", "ShowMoreThan"},
        {"EndTestDefinitionsArc", "ShowLessThan"},
        {"EndTestDefinitionsArc", "ShowMoreThan"},  // 10
        {"EndTestDefinitions", "ShowLessThan"},
        {"EndTestDefinitions", "ShowMoreThan"},
        {"ExternalDefinitions", "InUse"},
        {"Options", "Details"},
        {"Options", "optCategory"},                 // 15
        {"Options", "OptionName"},
        {"FaecesWorksheet", "Day141"},
        {"FaecesWorksheet", "Day142"},
        {"FaecesWorksheet", "Day143"},
        {"FaecesWorksheet", "Day251"},              // 20
        {"FaecesWorksheet", "Day252"},
        {"FaecesWorksheet", "Day253"},
        {"Faeces", "GDH"},
        {"Faeces", "PCR"},
        {"Faeces", "GiardiaLambila"},               // 25
        {"FaecesAudit", "GDH"},
        {"FaecesAudit", "PCR"},
        {"FaecesAudit", "GiardiaLambila"},
        {"AutoComments", "CommentType"},
        {"PhoneLog", "Title"},                      // 30
        {"PhoneLog", "PersonName"},
        {"Faeces", "GDHDetail"},
        {"Faeces", "PCRDetail"},
        {"FaecesAudit", "GDHDetail"},
        {"FaecesAudit", "PCRDetail"},               // 35
        {"FaecalRequests", "GDH"},
        {"FaecalRequests", "PCR"},
        {"FaecalRequestsAudit", "GDH"},
        {"FaecalRequestsAudit", "PCR"},
        {"ConsultantList", "Department"},           // 40
        {"ConsultantList", "Status"},
        {"ConsultantList", "Username"},
        {"ConsultantList", "DateTimeOfRecord"},
        {"PrintPending", "PrintAction"},
        {"EndResults", "DefIndex"},                 // 45
        {"EndRepeats", "DefIndex"},
        {"EndResultsAudit", "DefIndex"},
        {"ImmResults", "DefIndex"},
        {"ImmRepeats", "DefIndex"},
        {"ImmResultsAudit", "DefIndex"},            // 50
        {"QuillonResults", "Source"},
        {"QuillonResults", "Department"},
        {"QuillonResults", "TestName"},
        {"BioRequests", "Hospital"},
        {"EndRequests", "Hospital"},                // 55
        {"ImmRequests", "Hospital"},
        // The option rows come here.
        {"FaecalRequests", "GL"},
        {"Reports", "status"},
        {"EndTestDefinitions", "HealthlinkPanel"},
        {"ConsultantList", "ACK"},                  // 60
        {"ConsultantList", "ConAck"},
        {"ExternalDefinitions", "BiomnisCode"},
        {"Demographics", "PatSound"},
    };
    return steps;
}

// The option rows that must exist. Both upkeep runs add a missing one with empty contents and
// leave an existing one as it is.
const QStringList& UpkeepOptions()
{
    static const QStringList keys{QStringLiteral("MicrobiologyEColi0157Comment"),
                                  QStringLiteral("MicrobiologyCDiffPCRNegativeComment"),
                                  QStringLiteral("MicrobiologyCDiffGDHNegativeComment"),
                                  QStringLiteral("IQ200WORKLISTWARDS")};
    return keys;
}

// The tables whose creators RunSchemaUpkeep calls, in the same order. It calls them one by one and
// does not read this list, so a name added here alone creates nothing; the creator and its call
// are needed too.
const QStringList& UpkeepTables()
{
    static const QStringList names{
        QStringLiteral("PrintingRules"),       QStringLiteral("UnauthorisedReports"),    QStringLiteral("BioDefIndex"),
        QStringLiteral("EndDefIndex"),         QStringLiteral("ImmDefIndex"),            QStringLiteral("CorvexCommunication"),
        QStringLiteral("CorvexConnectionConfig"), QStringLiteral("CorvexMapping"),      QStringLiteral("DisablePrinting"),
        QStringLiteral("BiomnisRequests")};
    return names;
}

// The tables with creators here that RunSchemaUpkeep does not call.
const QStringList& ScreenTables()
{
    static const QStringList names{QStringLiteral("AutoComments"), QStringLiteral("PatientNotePad"),
                                   QStringLiteral("AnalyserTestCodeMapping")};
    return names;
}

// Each entry must match a declared index in both its columns, in their order, and its tag. The tag
// tells apart indexes on the same columns: HaemResults has RunDate, SampleID once as "unvalidated"
// and once as "unprinted". An entry without columns, such as "soundex", is found by its tag alone.
const QList<UpkeepIndex>& UpkeepIndexes()
{
    // The patient's samples by date: the previous sample of the delta checks.
    // The main window's work lists: the urgent marks still set and the results not
    // yet printed.
    static const QList<UpkeepIndex> indexes{
        {QStringLiteral("Demographics"), {QStringLiteral("Chart"), QStringLiteral("SampleDate")}, {}},
        {QStringLiteral("Demographics"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("urgent")},
        {QStringLiteral("BioResults"), {QStringLiteral("RunTime"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("HaemResults"), {QStringLiteral("RunDateTime"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("EndResults"), {QStringLiteral("RunTime"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("ImmResults"), {QStringLiteral("RunTime"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("CoagResults"), {QStringLiteral("RunTime"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("Demographics"), {}, QStringLiteral("soundex")},
        // The yearly registers of cases and the search by the stored sound of a name.
        {QStringLiteral("Demographics"),
         {QStringLiteral("RunDate"), QStringLiteral("SampleID"), QStringLiteral("HYear"), QStringLiteral("PatName"),
          QStringLiteral("DoB"), QStringLiteral("Chart"), QStringLiteral("SampleDate")},
         QStringLiteral("cases")},
        {QStringLiteral("Demographics"), {QStringLiteral("PatSound"), QStringLiteral("SampleDate"), QStringLiteral("SampleID")}, {}},
        // The unvalidated and unprinted lists of a period.
        {QStringLiteral("BioResults"), {QStringLiteral("RunTime"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("HaemResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("HaemResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("CoagResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("CoagResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("EndResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("EndResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("ImmResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("ImmResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        {QStringLiteral("BgaResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unvalidated")},
        {QStringLiteral("BgaResults"), {QStringLiteral("RunDate"), QStringLiteral("SampleID")}, QStringLiteral("unprinted")},
        // The turnaround statistics: the samples registered in a period and the
        // last result of each.
        {QStringLiteral("Demographics"), {QStringLiteral("DateTimeDemographics")}, {}},
        {QStringLiteral("BioResults"), {QStringLiteral("SampleID"), QStringLiteral("RunTime")}, {}},
        // The microbiology site history's search by the start of a site.
        {QStringLiteral("MicroSiteDetails"), {}, QStringLiteral("sitelike")},
        // The surveillance search: a period's samples by number, and the phone
        // number of each sample's chart from its newest feed row.
        {QStringLiteral("Demographics"), {QStringLiteral("SampleDate"), QStringLiteral("SampleID")}, {}},
        {QStringLiteral("PatientIFs"),
         {QStringLiteral("Chart"), QStringLiteral("DateTimeAmended"), QStringLiteral("PatMobile")},
         {}},
    };
    return indexes;
}

void CreateMissingTables()
{
    db::Connection& c = db::Cnxn(0);
    if (!c.isOpen())
        return;
    // All in one transaction, as a new database is made; should that fail, table by
    // table, so that one table that cannot be made (a name taken by another object
    // of an older database) is logged and the others are still made.
    try {
        db::schema::createMissing(c);
        return;
    } catch (...) {
    }
    const QString module = QStringLiteral("modDbDesign"), procedure = QStringLiteral("CreateMissingTables");
    // The support statements come before the tables and are committed by themselves. When they
    // fail, no table is tried one by one.
    const bool support = trap(module, procedure, [&] {
        db::Transaction tx(c);
        for (const QString& s : db::schema::supportStatements(c))
            db::exec(c, s);
        tx.commit();
    });
    if (!support)
        return;
    // A trap and a transaction for each table, so a failure undoes and logs that table only and
    // the loop goes on to the next.
    for (const db::schema::Table& t : db::schema::tables())
        trap(module, procedure, [&] {
            db::Transaction tx(c);
            db::schema::createMissingTable(c, t);
            tx.commit();
        });
    trap(module, procedure, [&] { db::schema::writeMark(c); });
}

void RunSchemaUpkeep() noexcept
{
    // First: until it has run, an SQLite tool that touched the file may have
    // reordered its text indexes.
    trap(moddbdesign::Module, QStringLiteral("BringTextCollationOver"),
         [] { db::schema::bringTextCollationOver(db::Cnxn(0)); });
    const QList<UpkeepColumn>& steps = UpkeepColumns();
    // The number of entries in UpkeepColumns above the mark for the option rows: steps[55] is
    // ImmRequests.Hospital, the last before them, and steps[56] is FaecalRequests.GL, the first
    // after.
    constexpr int BeforeOptions = 56;
    for (int i = 0; i < BeforeOptions; ++i)
        EnsureColumnExists(steps[i].table, steps[i].column);
    for (const QString& key : UpkeepOptions())
        EnsureOptionExists(key, QString());
    for (int i = BeforeOptions; i < steps.size(); ++i)
        EnsureColumnExists(steps[i].table, steps[i].column);
    // After both column passes, so that the triggers rebuilt for a copy find the new columns in
    // the audited table as well.
    moddbdesign::upkeepAuditCopies();
    // Each creator has its own trap, the disable-printing one included: a failed
    // CREATE is logged and the creators after it still run.
    CheckPrintingRulesInDb();
    CheckUnauthorisedReportsInDb();
    CheckBioDefIndexInDb();
    CheckEndDefIndexInDb();
    CheckImmDefIndexInDb();
    CheckCorvexCommunicationInDb();
    CheckCorvexConnectionConfigInDb();
    CheckCorvexMappingInDb();
    CheckDisablePrintingInDb();
    // The two key steps change existing tables. This one follows the creator of DisablePrinting,
    // so a table made a moment ago gets the same treatment as an old one.
    UpkeepDisablePrintingKey();
    UpkeepPanelKey();
    CheckBiomnisRequestsInDb();
    // After all the columns, because an index can only be made on columns that exist:
    // Demographics.PatSound is the last column added above and is part of one of these indexes.
    for (const UpkeepIndex& ix : UpkeepIndexes())
        EnsureIndexExists(ix.table, ix.columns, ix.tag);
    HashPlainAuditPasswords();
}

// Replaces the plain passwords in two audit tables with their hashes. Rows that already begin with
// the scheme tag are not selected, so a repeated run changes nothing more. Each table is committed
// by itself, but both share one trap: a failure in UsersAudit ends the run before OptionsAudit,
// and the next run takes up what is left.
void HashPlainAuditPasswords() noexcept
{
    trap(moddbdesign::Module, QStringLiteral("HashPlainAuditPasswords"), [&] {
        struct Copies {
            const char* table;
            const char* column;
            // Appended to the WHERE clause as it stands, so it is either empty or begins with "
            // AND". OptionsAudit holds other options too, and only the rows of the two named ones
            // may be changed.
            const char* rows; // which rows hold a password
        };
        static constexpr Copies copies[] = {
            {"UsersAudit", "PassWord", ""},
            {"OptionsAudit", "Contents", " AND UPPER(TRIM(Description)) IN ('OPTPASS', 'PRINTALL')"},
        };
        // A LIKE pattern for text that starts with the scheme tag. It is bound as a value, and NOT
        // LIKE then leaves out the rows already hashed.
        const QString hashed = QLatin1String(PasswordSchemeTag) + QLatin1Char('%');
        for (const Copies& c : copies) {
            const QString table = QLatin1String(c.table), column = QLatin1String(c.column), rows = QLatin1String(c.rows);
            if (!db::tableExists(db::Cnxn(0), table))
                continue;
            // Each row by its identity: the plain text is read here and never sent
            // back in a statement (a statement's values reach the server's log).
            const db::Dialect& d = db::Cnxn(0).dialect();
            // Reading and updating share this transaction, and the SELECT carries the dialect's
            // row lock where it has one, so the rows read are the rows rewritten.
            db::Transaction tx(db::Cnxn(0));
            // Hashes by plain text, for this table only. A password that stands in many audit rows
            // is hashed once, and all those rows receive the same hash.
            QHash<QString, QString> hashes;
            for (const db::Row& r :
                 db::rows(0, QStringLiteral("SELECT %4, %1 FROM %2 WHERE %1 IS NOT NULL AND TRIM(%1) <> '' "
                                            "AND %1 NOT LIKE ?%3%5")
                                 .arg(column, table, rows, d.readRowIdentity(), d.rowLock()),
                          {hashed})) {
                QString& hash = hashes[r[1].toString()];
                // Empty means that operator[] has just made the entry, so this is the first row
                // with that text.
                if (hash.isEmpty())
                    hash = HashPassword(r[1].toString());
                db::exec(0,
                         QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = %4")
                             .arg(table, column, d.rowIdentity(), d.boundRowIdentity()),
                         {hash, d.rowIdentityValue(r[0].value())});
            }
            tx.commit();
        }
    });
}

// Starts from false, so a question that fails is logged and counts as no permission to change the
// schema.
bool MayChangeSchema() noexcept
{
    bool may = false;
    trap(moddbdesign::Module, QStringLiteral("MayChangeSchema"), [&] { may = db::mayChangeSchema(db::Cnxn(0)); });
    return may;
}

// Compares the declared schema with the database and changes nothing. A missing table is listed
// once by its name, without its columns; a missing column of an existing table is listed as
// "Table.Column". There is no trap here: a database error goes to the caller, and RunDataUpkeep
// calls it inside its own.
QStringList MissingSchemaParts()
{
    const QSet<QString> present = db::allColumns(db::Cnxn(0));
    QSet<QString> tables;
    for (const QString& tc : present)
        tables.insert(tc.section(QLatin1Char('.'), 0, 0));
    QStringList missing;
    const auto check = [&](const db::schema::Table& t) {
        const QString name = t.name.toLower();
        if (!tables.contains(name)) {
            missing.append(t.name);
            return;
        }
        for (const db::schema::Column& c : t.columns)
            if (!present.contains(name + QLatin1Char('.') + c.name.toLower()))
                missing.append(t.name + QLatin1Char('.') + c.name);
    };
    for (const db::schema::Table& t : db::schema::tables()) {
        check(t);
        // The audit copy is checked like a table of its own, so a column missing in both is listed
        // twice, once under each name.
        if (t.audited)
            check(db::schema::auditTable(t));
    }
    return missing;
}

// The upkeep that leaves the structure alone: it adds the missing option rows, then compares the
// schema and, when parts are missing, logs one message and shows it. With a complete schema it
// ends silently.
void RunDataUpkeep() noexcept
{
    for (const QString& key : UpkeepOptions())
        EnsureOptionExists(key, QString());
    trap(moddbdesign::Module, QStringLiteral("RunDataUpkeep"), [&] {
        const QStringList missing = MissingSchemaParts();
        if (missing.isEmpty())
            return;
        // The message gives the full count but names at most five parts: with eight missing it
        // says 8 and lists the first five followed by ", ...". Without a hospital name the
        // connection's own description stands in for it.
        const QString text =
            QStringLiteral("The database of %1 lacks %2 table(s) or column(s) this version needs (%3). Only the owner "
                           "of its tables may add them: run quorvane-setup with --owner on that database.")
                .arg(HospName[0].isEmpty() ? db::Cnxn(0).config().describe() : HospName[0])
                .arg(missing.size())
                .arg(missing.mid(0, 5).join(QStringLiteral(", ")) + (missing.size() > 5 ? QStringLiteral(", ...") : QString()));
        LogError(moddbdesign::Module, QStringLiteral("RunDataUpkeep"), 0, text);
        PlainMessage(text);
    });
}

// True only when this call added the column. False covers both a column that was already there and
// a failure, which is logged, so it does not tell the caller that the column exists.
bool EnsureColumnExists(const QString& table, const QString& column) noexcept
{
    bool added = false;
    trap(moddbdesign::Module, QStringLiteral("EnsureColumnExists"), [&] {
        const db::schema::Table& t = declared(table);
        const db::schema::Column* col = t.column(column);
        if (!col)
            fail(QStringLiteral("The schema declares no column %1.%2").arg(table, column));
        db::Connection& c = db::Cnxn(0);
        if (db::columnExists(c, table, column))
            return;
        // A missing table makes the ALTER fail, which is logged with its text.
        db::Transaction tx(c);
        for (const QString& s : db::schema::addColumnStatements(c.dialect(), t, *col))
            db::exec(c, s);
        tx.commit();
        // Set after the commit and before the triggers are rebuilt: the column is there even if
        // the rebuilding fails, and the result still says so.
        added = true;
        // The audit triggers of an audited table copy the columns it shares with its copy.
        const QString base = t.name.endsWith(QLatin1String("Audit"), Qt::CaseInsensitive) ? t.name.chopped(5) : t.name;
        // The new column may be on either side: for FaecesAudit the last five letters are cut to
        // find Faeces, while Faeces is looked up as it is. Nothing is rebuilt when that table is
        // not declared or not audited.
        if (const db::schema::Table* b = db::schema::find(base); b && b->audited)
            db::schema::refreshAuditTriggers(c, *b);
    });
    return added;
}

// Looks up the declared index by columns and tag, without regard to case, and runs its statement.
// An index that is not declared is a failure; a table that is not in the database is not, and
// nothing is done for it.
bool EnsureIndexExists(const QString& table, const QStringList& columns, const QString& tag) noexcept
{
    return trap(moddbdesign::Module, QStringLiteral("EnsureIndexExists"), [&] {
        const db::schema::Table& t = declared(table);
        const auto ix = std::find_if(t.indexes.begin(), t.indexes.end(), [&](const db::schema::Index& i) {
            return i.columns.join(QLatin1Char(',')).compare(columns.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0
                && i.tag.compare(tag, Qt::CaseInsensitive) == 0;
        });
        if (ix == t.indexes.end())
            fail(QStringLiteral("The schema declares no index %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
        if (!IsTableInDatabase(t.name))
            return;
        // The statement can come back empty, and is then not sent.
        if (const QString sql = db::schema::createIndexStatement(db::Cnxn(0).dialect(), t, *ix); !sql.isEmpty())
            db::exec(0, sql);
    });
}

// The test and the insert are one statement, so no separate query is needed first. An existing row
// keeps its contents whatever is passed here, which is why the upkeep can run this with empty text
// at every start. Description is bound twice, once as the value and once for the test.
bool EnsureOptionExists(const QString& Description, const QString& Contents) noexcept
{
    return trap(moddbdesign::Module, QStringLiteral("EnsureOptionExists"), [&] {
        db::exec(0,
                 QStringLiteral("INSERT INTO Options (Description, Contents, UserName) SELECT ?, ?, 'System' "
                                "WHERE NOT EXISTS (SELECT 1 FROM Options WHERE Description = ?)"),
                 {Description, Contents, Description});
    });
}

// False also when the question itself fails. createWhenMissing then tries to create the table, and
// what comes of that is logged under its own name.
bool IsTableInDatabase(const QString& table) noexcept
{
    bool found = false;
    trap(moddbdesign::Module, QStringLiteral("IsTableInDatabase"), [&] { found = db::tableExists(db::Cnxn(0), table); });
    return found;
}

// This creator and the others like it differ only in the table and in the name used for the log;
// createWhenMissing does the work.
void CheckPrintingRulesInDb() noexcept { createWhenMissing("CheckPrintingRulesInDb", QStringLiteral("PrintingRules")); }
void CheckUnauthorisedReportsInDb() noexcept
{
    createWhenMissing("CheckUnauthorisedReportsInDb", QStringLiteral("UnauthorisedReports"));
}
void CheckBioDefIndexInDb() noexcept { createWhenMissing("CheckBioDefIndexInDb", QStringLiteral("BioDefIndex")); }
void CheckEndDefIndexInDb() noexcept { createWhenMissing("CheckEndDefIndexInDb", QStringLiteral("EndDefIndex")); }
void CheckImmDefIndexInDb() noexcept { createWhenMissing("CheckImmDefIndexInDb", QStringLiteral("ImmDefIndex")); }
void CheckCorvexCommunicationInDb() noexcept
{
    createWhenMissing("CheckCorvexCommunicationInDb", QStringLiteral("CorvexCommunication"));
}
void CheckCorvexConnectionConfigInDb() noexcept
{
    createWhenMissing("CheckCorvexConnectionConfigInDb", QStringLiteral("CorvexConnectionConfig"));
}
void CheckCorvexMappingInDb() noexcept { createWhenMissing("CheckCorvexMappingInDb", QStringLiteral("CorvexMapping")); }
void CheckDisablePrintingInDb() noexcept
{
    createWhenMissing("CheckDisablePrintingInDb", QStringLiteral("DisablePrinting"));
}
void UpkeepDisablePrintingKey() noexcept
{
    // Older databases kept one row per department and code, so a GP's list and a
    // ward's list of the same code shared them; the key now includes the Type. The
    // new index comes first, so the table is never without its key.
    trap(moddbdesign::Module, QStringLiteral("UpkeepDisablePrintingKey"), [&] {
        if (!IsTableInDatabase(QStringLiteral("DisablePrinting")))
            return;
        const db::schema::Table& t = declared(QStringLiteral("DisablePrinting"));
        // Every unique index declared for the table is made. If one fails, the failure leaves the
        // block before the DROP below, so the old key stays in force.
        for (const db::schema::Index& ix : t.indexes)
            if (ix.unique)
                db::exec(0, db::schema::createIndexStatement(db::Cnxn(0).dialect(), t, ix));
        // IF EXISTS lets this run at every start, also on databases that never had the old key or
        // have already lost it.
        db::exec(0, QStringLiteral("DROP INDEX IF EXISTS ux_disableprinting_department_gpcode"));
    });
}

void UpkeepPanelKey() noexcept
{
    // Older databases had no key on a panel row: two workstations saving a
    // site's first culture at once each copied the "Generic" panel, and the
    // site then offered every antibiotic twice. One row of each antibiotic in a
    // list is kept (the first in list order), then the key is made. A second
    // row whose reporting settings differ from the kept one's is never removed:
    // both stay, the laboratory is told which antibiotic to put right in the
    // panel, and the key waits for a later start.
    trap(moddbdesign::Module, QStringLiteral("UpkeepPanelKey"), [&] {
        if (!IsTableInDatabase(QStringLiteral("ABDefinitions")))
            return;
        db::Connection& c = db::Cnxn(0);
        const db::Dialect& d = c.dialect();
        const QString id = d.rowIdentity();
        // Covers the reading, the deletions and the new index, so no state with rows removed by
        // half is ever committed.
        db::Transaction tx(c);
        // Selects every row that has a twin: equal site, organism group, PriSec and antibiotic but
        // another row identity. Sorting on "ListOrder IS NULL" first puts the numbered rows before
        // those without a number, and the row identity settles ties. The loop below relies on this
        // order, because the first row it meets of each key is the one kept.
        const QList<db::Row> doubled = db::rows(
            c,
            QStringLiteral("SELECT %1 AS RowIdentity, p.Site, p.OrganismGroup, p.PriSec, p.AntibioticName, "
                           "p.AutoReport, p.AutoReportIf, p.AutoPriority "
                           "FROM ABDefinitions p WHERE EXISTS (SELECT 1 FROM ABDefinitions o WHERE o.Site = p.Site "
                           "AND o.OrganismGroup = p.OrganismGroup AND o.PriSec = p.PriSec "
                           "AND o.AntibioticName = p.AntibioticName AND o.%2 <> p.%2) "
                           "ORDER BY p.ListOrder IS NULL, p.ListOrder, p.%2%3")
                .arg(QStringLiteral("p.") + d.readRowIdentity(), id, d.rowLock()));
        // Columns 5 to 7 of the SELECT: AutoReport, AutoReportIf and AutoPriority. A null is
        // written as "(none)" so that it does not compare equal to an empty text. Changing the
        // column list of the SELECT means changing these numbers.
        const auto settings = [](const db::Row& r) {
            QStringList out;
            for (int i = 5; i <= 7; ++i)
                out.append(r[i].isNull() ? QStringLiteral("(none)") : r[i].toString());
            return out;
        };
        QHash<QString, QStringList> kept; // the kept row's settings, by its key
        QStringList differing;
        for (const db::Row& r : doubled) {
            // The four key values joined by a null character, so that neighbouring parts cannot
            // run together: "AB" with "C" and "A" with "BC" stay different keys.
            const QString key = QStringList{db::boundKey(r[1].toString()), db::boundKey(r[2].toString()),
                                            db::boundKey(r[3].toString()), db::boundKey(r[4].toString())}
                                    .join(QChar(0));
            // Three rows of one key show the cases: the first is kept and its settings remembered,
            // a second with the same settings is deleted, and a third with another AutoPriority
            // stays and is noted for the message. The comparison is with the kept row each time,
            // not with the row before.
            const auto k = kept.constFind(key);
            if (k == kept.constEnd())
                kept.insert(key, settings(r));
            else if (*k == settings(r))
                db::exec(c, QStringLiteral("DELETE FROM ABDefinitions WHERE %1 = %2").arg(id, d.boundRowIdentity()),
                         {d.rowIdentityValue(r[0].value())});
            else
                differing.append(QStringLiteral("%1 in the %2 panel of %3").arg(r[4].toString(), r[2].toString(), r[1].toString()));
        }
        // With differing twins left in the table a unique index could not be made, and the failed
        // statement would take the deletions with it.
        if (differing.isEmpty()) {
            const db::schema::Table& t = declared(QStringLiteral("ABDefinitions"));
            for (const db::schema::Index& ix : t.indexes)
                if (ix.unique)
                    db::exec(c, db::schema::createIndexStatement(d, t, ix));
        }
        // Committed before the failure below is raised, so the removal of the equal twins stands
        // even when other rows have to be reported.
        tx.commit();
        if (!differing.isEmpty()) {
            // Several differing rows of one antibiotic give the same text, which should stand in
            // the message once.
            differing.removeDuplicates();
            fail(QStringLiteral("An antibiotic stands twice in a panel with different reporting settings, so both rows "
                                "are kept: %1. Remove one of them in the antibiotic panels.")
                     .arg(differing.join(QStringLiteral("; "))));
        }
    });
}

void CheckBiomnisRequestsInDb() noexcept
{
    createWhenMissing("CheckBiomnisRequestsInDb", QStringLiteral("BiomnisRequests"));
}
// This creator and the two after it make the tables of ScreenTables and are not part of
// RunSchemaUpkeep.
void CheckAutoCommentsInDb() noexcept { createWhenMissing("CheckAutoCommentsInDb", QStringLiteral("AutoComments")); }
void CheckPatientNotepadInDb() noexcept
{
    createWhenMissing("CheckPatientNotepadInDb", QStringLiteral("PatientNotePad"));
}
void CheckAnalyserTestCodeMappingInDb() noexcept
{
    createWhenMissing("CheckAnalyserTestCodeMappingInDb", QStringLiteral("AnalyserTestCodeMapping"));
}

// True when ConsultantList has a row for this sample and department with Status 0. Text that is
// not a number gives false without a query. A database failure is logged and gives false as well,
// so false does not prove that there is no such row.
bool SampleRelasedtoConsultant(const QString& SampleID, const QString& Department) noexcept
{
    bool found = false;
    qint64 n = 0;
    if (!moddbdesign::sampleNumber(SampleID, &n))
        return false;
    trap(moddbdesign::Module, QStringLiteral("SampleRelasedtoConsultant"), [&] {
        found = db::exists(0, QStringLiteral("SELECT 1 FROM ConsultantList WHERE SampleID = ? AND Department = ? AND Status = 0"),
                           {n, Department});
    });
    return found;
}

// As above but whatever the Status: a sample whose only row has Status 1 gives true here and false
// in SampleRelasedtoConsultant.
bool SampleAddedtoConsultantList(const QString& SampleID, const QString& Department) noexcept
{
    bool found = false;
    qint64 n = 0;
    if (!moddbdesign::sampleNumber(SampleID, &n))
        return false;
    trap(moddbdesign::Module, QStringLiteral("SampleAddedtoConsultantList"), [&] {
        found = db::exists(0, QStringLiteral("SELECT 1 FROM ConsultantList WHERE SampleID = ? AND Department = ?"),
                           {n, Department});
    });
    return found;
}

} // namespace qv
