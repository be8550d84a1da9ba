// The schema upkeep at start-up: an older database gets the columns, option rows
// and tables it lacks; a database that has them is left as it is; a failing step is
// logged and the others still run.
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Passwords.h"
#include "frame/core/modDbDesign.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace db;

namespace {

// Separate bits that createOlderDatabase tests one at a time, so they can be joined: NoWorksheet |
// DisablePrintingBlocked is 5. Complete sets no bit, and then just the tables touchedByUpkeep
// accepts are made; Whole lifts that limit.
enum Older { Complete = 0, NoWorksheet = 1, NoScreenTables = 2, DisablePrintingBlocked = 4, Whole = 8 };

// The tables the upkeep works on, with the error log and the options.
bool touchedByUpkeep(const QString& table)
{
    // These names are matched in their exact letter case, unlike the column list below, so the
    // caller passes the name as the schema declares it.
    if (table == QLatin1String("ErrorLog") || table == QLatin1String("Options") || qv::ScreenTables().contains(table))
        return true;
    // A table also counts when the list names only its audit copy: an entry for FaecesAudit would
    // be enough to bring in Faeces.
    for (const qv::UpkeepColumn& u : qv::UpkeepColumns())
        if (u.table.compare(table, Qt::CaseInsensitive) == 0 || u.table.compare(table + "Audit", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An older database: the tables the upkeep works on (every table with Whole) but
// not those it creates, without the columns it adds (and their indexes).
void createOlderDatabase(Connection& c, int variant)
{
    // The old database is built in one transaction, so its tables, indexes and the blocking object
    // take effect together at the commit.
    Transaction tx(c);
    for (const QString& s : schema::supportStatements(c))
        exec(c, s);
    for (const schema::Table& declared : schema::tables()) {
        // A table the upkeep creates is left out whatever the variant, even with Whole.
        // missingAuditCopyIsCreatedWithItsTriggers counts on this when it expects one table more
        // than UpkeepTables() holds.
        if (qv::UpkeepTables().contains(declared.name) || (!(variant & Whole) && !touchedByUpkeep(declared.name)))
            continue;
        if ((variant & NoScreenTables) && qv::ScreenTables().contains(declared.name))
            continue;
        // Without this table the upkeep has nothing to add the worksheet columns to, which gives
        // failingStepIsLoggedAndTheOthersRun its failing steps.
        if ((variant & NoWorksheet) && declared.name == QLatin1String("FaecesWorksheet"))
            continue;
        // The columns are cut from a copy. The declared table has to stay whole, because the later
        // columns are taken from it by the upkeep and the tests compare the result with it.
        schema::Table t = declared;
        for (const qv::UpkeepColumn& u : qv::UpkeepColumns()) {
            if (u.table.compare(t.name, Qt::CaseInsensitive) != 0)
                continue;
            t.columns.removeIf([&](const schema::Column& col) { return col.name.compare(u.column, Qt::CaseInsensitive) == 0; });
            // An index goes as a whole when just one of its columns is removed, since it could not
            // be created over a column the table lacks. missingSearchIndexIsAdded therefore treats
            // such an index as missing from the start.
            t.indexes.removeIf([&](const schema::Index& ix) {
                return ix.columns.contains(u.column, Qt::CaseInsensitive);
            });
        }
        for (const QString& s : schema::createStatements(c.dialect(), t))
            exec(c, s);
    }
    // SQLite keeps tables and views under one set of names, so a view is enough to block the
    // table. In PostgreSQL a composite type shares its names with the tables of the schema and
    // blocks it in the same way.
    if (variant & DisablePrintingBlocked) {
        // Something else holds the name, so the table cannot be created.
        exec(c, c.dialect().isSQLite() ? QStringLiteral("CREATE VIEW DisablePrinting AS SELECT 1 AS x")
                                       : QStringLiteral("CREATE TYPE DisablePrinting AS (x integer)"));
    }
    tx.commit();
}

// Every table with its columns, and the option rows.
QStringList snapshot(Connection& c)
{
    QStringList out;
    // One entry a table, with its column names in the order columns() gives them. Indexes, column
    // types and the rows of tables other than Options do not show, so two equal snapshots say
    // nothing about those.
    for (const QString& t : tableNames(c))
        out.append(t.toLower() + QLatin1Char(':') + columns(c, t).join(QLatin1Char(',')).toLower());
    // One entry an option row, such as "option:MicrobiologyEColi0157Comment=Keep me/Ann", sorted
    // so that two snapshots can be compared as lists.
    for (const Row& r : rows(c, "SELECT Description, Contents, UserName FROM Options ORDER BY Description"))
        out.append(QStringLiteral("option:%1=%2/%3").arg(r[0].toString(), r[1].toString(), r[2].toString()));
    return out;
}

// The names of a table's indexes, in lower case.
QStringList indexNames(Connection& c, const QString& table)
{
    QStringList out;
    // Each engine has its own catalogue of indexes. PostgreSQL folds unquoted names to lower case,
    // so lowering the wanted name is enough there; SQLite keeps the spelling of the CREATE
    // statement, so both sides are lowered.
    const QString sql = c.dialect().isSQLite()
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)")
                            : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                             "AND tablename = lower(?)");
    // The names come back in lower case and callers search the list with an exact match, so they
    // have to ask for a lower-case name.
    for (const Row& r : rows(c, sql, {table}))
        out.append(r[0].toString().toLower());
    return out;
}

// One line for each row of the error log, as in "EnsureColumnExists x6: " and the description. The
// upkeep logs a failed step instead of throwing it, so an empty text here is how the tests know
// that a run went through.
QString errors(Connection& c)
{
    QStringList out;
    for (const Row& r : rows(c, "SELECT ProcedureName, EventCounter, ErrorDescription FROM ErrorLog ORDER BY ProcedureName"))
        out.append(QStringLiteral("%1 x%2: %3").arg(r[0].toString(), r[1].toString(), r[2].toString()));
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Tests that need an older database make a scratch one and put it in the place of the working
// site, because the upkeep functions take no connection and work on that site. Cnxn(0) is asked
// for only after the swap. The inner braces end the swap before the scratch database is dropped,
// an order to keep in new tests. The other tests use the ordinary test database.
class TestSchemaUpkeep : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so the rows do not build on each other's records.
    void init() { qvtest::clean(); }

    void olderDatabaseIsBroughtUpToDateOnce()
    {
        const SiteConfig older = qvtest::createScratch(QStringLiteral("older"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, Complete);
            exec(c, "INSERT INTO Options (Description, Contents, UserName) VALUES ('MicrobiologyEColi0157Comment', 'Keep me', 'Ann')");
            // Makes sure the database really is an older one; with the column already there, the
            // checks after the upkeep would prove nothing.
            QVERIFY(!columnExists(c, "Faeces", "GDH"));
            // Stored while the table still lacks the columns the upkeep adds, so only the sample
            // number is given. The end of the test reads this row again to see what its new time
            // column holds.
            exec(c, "INSERT INTO ConsultantList (SampleID) VALUES (20000000)");

            qv::RunSchemaUpkeep();
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
            for (const qv::UpkeepColumn& u : qv::UpkeepColumns())
                QVERIFY2(columnExists(c, u.table, u.column), qPrintable(u.table + "." + u.column));
            for (const QString& t : qv::UpkeepTables()) {
                QVERIFY2(tableExists(c, t), qPrintable(t));
                // Only the number of columns is compared with the declaration. Each name in
                // UpkeepTables() has to be a declared table, since the result of find is used
                // directly.
                QCOMPARE(columns(c, t).size(), schema::find(t)->columns.size());
            }
            // A row that exists keeps its text; the missing ones are made empty, by "System".
            QCOMPARE(scalar(c, "SELECT Contents FROM Options WHERE Description = 'MicrobiologyEColi0157Comment'").toString(),
                     QStringLiteral("Keep me"));
            QCOMPARE(scalar(c, "SELECT UserName FROM Options WHERE Description = 'MicrobiologyEColi0157Comment'").toString(),
                     QStringLiteral("Ann"));
            // Exactly one row for each key: none is missing, and the row stored before the upkeep
            // has not been doubled.
            for (const QString& key : qv::UpkeepOptions())
                QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Options WHERE Description = ?", {key}).toInt(), 1);
            QCOMPARE(scalar(c, "SELECT UserName FROM Options WHERE Description = 'MicrobiologyCDiffGDHNegativeComment'").toString(),
                     QStringLiteral("System"));
            QVERIFY(scalar(c, "SELECT Contents FROM Options WHERE Description = 'MicrobiologyCDiffGDHNegativeComment'").isEmpty());

            // A second start changes nothing and logs nothing.
            const QStringList before = snapshot(c);
            // The upkeep runs at each start, so it has to recognise its own work. Adding a column
            // or an option row again would show in the snapshot or in the log.
            qv::RunSchemaUpkeep();
            QCOMPARE(snapshot(c), before);
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));

            // Added columns behave as declared: the audit copy keeps their old values,
            // and the database fills the time of a new consultant-list row.
            c.setAuditUser(QStringLiteral("Tech"));
            exec(c, "INSERT INTO Faeces (SampleID, GDH, Rota) VALUES (20000001, 'Positive', 'N')");
            // Only GDH changes, yet the audit row has to hold the whole earlier row: GDH
            // 'Positive' and the untouched Rota 'N', under the name given to setAuditUser.
            exec(c, "UPDATE Faeces SET GDH = 'Negative' WHERE SampleID = 20000001");
            // value(0) gives an empty Row when the audit copy has none, so a missing audit row
            // fails in the comparisons below.
            const Row a = rows(c, "SELECT GDH, Rota, ArchivedBy FROM FaecesAudit").value(0);
            QCOMPARE(a["GDH"].toString(), QStringLiteral("Positive"));
            QCOMPARE(a["Rota"].toString(), QStringLiteral("N"));
            QCOMPARE(a["ArchivedBy"].toString(), QStringLiteral("Tech"));
            exec(c, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (20000001, 'Micro', 0)");
            QVERIFY(scalar(c, "SELECT DateTimeOfRecord FROM ConsultantList WHERE SampleID = 20000001").toDateTime().isValid());
            // A row stored before the column came has no time of record: none is made up for it.
            QVERIFY(scalar(c, "SELECT DateTimeOfRecord FROM ConsultantList WHERE SampleID = 20000000").isNull());
            // The audit user belongs to the connection and stays set until changed, so the name is
            // taken off again when the checks are done.
            c.setAuditUser(QString());
        }
        qvtest::dropScratch(older);
    }

    void failingStepIsLoggedAndTheOthersRun()
    {
        const SiteConfig older = qvtest::createScratch(QStringLiteral("broken"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, NoWorksheet | DisablePrintingBlocked);
            // Two different kinds of step fail here: adding columns to a table that is absent, and
            // creating a table whose name is taken. The error log is among the tables
            // createOlderDatabase makes, so both failures have a place to be written.
            qv::RunSchemaUpkeep();
            // The six worksheet columns fail one by one, on one log row.
            QCOMPARE(scalar(c, "SELECT EventCounter FROM ErrorLog WHERE ProcedureName = 'EnsureColumnExists'").toInt(), 6);
            QVERIFY(scalar(c, "SELECT SQLStatement FROM ErrorLog WHERE ProcedureName = 'EnsureColumnExists'")
                        .toString()
                        .contains(QLatin1String("FaecesWorksheet")));
            QVERIFY(exists(c, "SELECT 1 FROM ErrorLog WHERE ModuleName = 'modDbDesign' AND ProcedureName = 'CheckDisablePrintingInDb'"));
            // The steps after them still ran.
            QVERIFY(columnExists(c, "Faeces", "GDH"));
            // These two come from other steps than the failing ones: a column on another table,
            // and a whole new table.
            QVERIFY(columnExists(c, "ExternalDefinitions", "BiomnisCode"));
            QVERIFY(tableExists(c, "BiomnisRequests"));
        }
        qvtest::dropScratch(older);
    }

    void tableThatCannotBeMadeLeavesTheOthersMade()
    {
        // At start-up an older database gets every missing table; one whose name is
        // taken by another object is logged, and the rest are still made.
        const SiteConfig older = qvtest::createScratch(QStringLiteral("blocked"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, DisablePrintingBlocked);
            // Confirms that there is a table to make; without Whole most of the schema may be
            // absent, but this test needs at least one sure case.
            QVERIFY(!tableExists(c, "HMRU"));
            qv::CreateMissingTables();
            for (const schema::Table& t : schema::tables())
                if (t.name != QLatin1String("DisablePrinting"))
                    QVERIFY2(tableExists(c, t.name), qPrintable(t.name));
            const auto logged = rows(c, "SELECT ModuleName, ProcedureName, EventCounter FROM ErrorLog");
            // One row in all: the blocked table is logged once, and no other table failed along
            // with it.
            QCOMPARE(logged.size(), 1);
            QCOMPARE(logged[0]["ModuleName"].toString(), QStringLiteral("modDbDesign"));
            QCOMPARE(logged[0]["ProcedureName"].toString(), QStringLiteral("CreateMissingTables"));
            QCOMPARE(logged[0]["EventCounter"].toInt(), 1);
        }
        qvtest::dropScratch(older);
    }

    void screenCreatorsMakeTheirTablesWhenMissing()
    {
        const SiteConfig older = qvtest::createScratch(QStringLiteral("screens"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, NoScreenTables);
            // The first pass makes the tables and the second finds them there. The log is read
            // after both, so a creator that tried to make its table again would be caught.
            for (int pass = 0; pass < 2; ++pass) {
                qv::CheckAutoCommentsInDb();
                qv::CheckPatientNotepadInDb();
                qv::CheckAnalyserTestCodeMappingInDb();
            }
            // The three creators together have to cover the whole of ScreenTables(); a table added
            // to that list needs a creator called above.
            for (const QString& t : qv::ScreenTables())
                QVERIFY2(tableExists(c, t), qPrintable(t));
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
            // The note pad's time is the server's.
            exec(c, "INSERT INTO PatientNotePad (SampleID, Comment, UserName) VALUES (5, 'Phoned ward', 'Ann')");
            QVERIFY(scalar(c, "SELECT DateTimeofRecord FROM PatientNotePad").toDateTime().isValid());
        }
        qvtest::dropScratch(older);
    }

    void missingAuditCopyIsCreatedWithItsTriggers()
    {
        const SiteConfig older = qvtest::createScratch(QStringLiteral("noaudit"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, Whole);
            exec(c, "DROP TABLE ObservationsAudit");
            // createMissing returns how many tables it made: the dropped audit copy, and those of
            // UpkeepTables(), which createOlderDatabase leaves out.
            QCOMPARE(schema::createMissing(c), 1 + qv::UpkeepTables().size());
            c.setAuditUser(QStringLiteral("Tech"));
            exec(c, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (1, 'Demographic', 'Old')");
            // The test writes to Observations alone, so 'Old' can reach the new audit copy only
            // through the triggers.
            exec(c, "UPDATE Observations SET Comment = 'New' WHERE SampleID = 1");
            QCOMPARE(scalar(c, "SELECT Comment FROM ObservationsAudit WHERE ArchivedBy = 'Tech'").toString(), QStringLiteral("Old"));
            c.setAuditUser(QString());
        }
        qvtest::dropScratch(older);
    }

    void missingSearchIndexIsAdded()
    {
        const SiteConfig older = qvtest::createScratch(QStringLiteral("noindex"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, Whole);
            // An empty list would let both loops below pass without checking a single index.
            QVERIFY(!qv::UpkeepIndexes().isEmpty());
            QList<QPair<QString, QString>> dropped; // table, index
            for (const qv::UpkeepIndex& u : qv::UpkeepIndexes()) {
                // On the server such an entry goes on: any_of over no columns is false, so the
                // index has to be there, is dropped and is expected back.
                if (c.dialect().isSQLite() && u.columns.isEmpty())
                    continue; // an expression index, made on the shared server only
                // A partial index is named after its columns and its tag.
                const QString name = db::schema::indexName(u.table, u.columns, u.tag);
                // An index over a column the upkeep adds is missing with its column.
                if (std::any_of(u.columns.begin(), u.columns.end(),
                                [&](const QString& col) { return !db::columnExists(c, u.table, col); })) {
                    QVERIFY2(!indexNames(c, u.table).contains(name), qPrintable(name));
                    // Nothing is dropped in this case, but the index is noted with the others, so
                    // that the check after the upkeep asks for it too.
                    dropped.append({u.table, name});
                    continue;
                }
                // The index has to exist under the computed name before it is dropped. This also
                // shows that indexName and the schema's own statements agree on the name.
                QVERIFY2(indexNames(c, u.table).contains(name), qPrintable(name));
                exec(c, QStringLiteral("DROP INDEX %1").arg(name));
                dropped.append({u.table, name});
            }
            qv::RunSchemaUpkeep();
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
            for (const auto& [table, name] : dropped)
                QVERIFY2(indexNames(c, table).contains(name), qPrintable(name));
            // Once there, a second start leaves it alone.
            qv::RunSchemaUpkeep();
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
            // An index the schema does not declare is refused and logged.
            QVERIFY(!qv::EnsureIndexExists(QStringLiteral("Demographics"), {QStringLiteral("Ward")}));
            // The log was empty just before, so this entry can only come from the refused call.
            QVERIFY(errors(c).contains(QStringLiteral("EnsureIndexExists")));
        }
        qvtest::dropScratch(older);
    }

    void aColumnAddedToAnAuditedTableIsKeptByItsAuditCopy()
    {
        // An older database's audit copies lack the columns the upkeep adds to
        // their tables: after the upkeep the audit copy keeps the old value of an
        // added column too, and nothing of this version is left missing.
        const SiteConfig older = qvtest::createScratch(QStringLiteral("auditcols"));
        {
            qvtest::WorkingSiteSwap swap(older);
            QVERIFY(swap.ok());
            Connection& c = Cnxn(0);
            createOlderDatabase(c, Whole);
            QVERIFY(!columnExists(c, "ConsultantListAudit", "Status"));
            qv::RunSchemaUpkeep();
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
            // Looks beyond the single column tested here: the older database, built with Whole,
            // has to match the declared schema in full after one run.
            QCOMPARE(qv::MissingSchemaParts(), QStringList());
            c.setAuditUser(QStringLiteral("Tech"));
            exec(c, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (20000001, 'Micro', '0')");
            // Status goes from '0' to '1', and the audit copy has to show '0'. This needs both the
            // added column in the audit copy and triggers that know of it.
            exec(c, "UPDATE ConsultantList SET Status = '1' WHERE SampleID = 20000001");
            QCOMPARE(scalar(c, "SELECT Status FROM ConsultantListAudit WHERE ArchivedBy = 'Tech'").toString(), QStringLiteral("0"));
            c.setAuditUser(QString());
            // A second start changes nothing.
            const QStringList before = snapshot(c);
            qv::RunSchemaUpkeep();
            QCOMPARE(snapshot(c), before);
            QVERIFY2(errors(c).isEmpty(), qPrintable(errors(c)));
        }
        qvtest::dropScratch(older);
    }

    void aDoubledPanelRowWithItsOwnSettingsIsNeverRemoved_data()
    {
        QTest::addColumn<QString>("secondIf"); // the second row's reporting criterion
        QTest::addColumn<int>("left");         // rows of the antibiotic left
        // The first row always has "R". ListOrder is 1 and 2 in both cases, so a different place
        // in the list does not count as a setting of its own; only the criterion decides here.
        QTest::newRow("the same settings: one row kept, the key made") << "R" << 1;
        QTest::newRow("other settings: both rows kept, the laboratory told") << "S" << 2;
    }
    void aDoubledPanelRowWithItsOwnSettingsIsNeverRemoved()
    {
        Connection& c = Cnxn(0);
        // The key would refuse the second of two equal rows, so it has to go first. DROP INDEX
        // without IF EXISTS needs it to be there, and both branches below end with the key in
        // place again for the next data row.
        exec(c, "DROP INDEX ux_abdefinitions_site_organismgroup_prisec_antibioticname");
        QFETCH(QString, secondIf);
        QFETCH(int, left);
        const QString insert = QStringLiteral(
            "INSERT INTO ABDefinitions (Site, OrganismGroup, PriSec, AntibioticName, ListOrder, AutoReport, AutoReportIf, "
            "AutoPriority) VALUES ('Wound', 'Staphylococci', 'P', 'Oxacillin', ?, 1, ?, 2)");
        exec(c, insert, {1, QStringLiteral("R")});
        exec(c, insert, {2, secondIf});
        qv::UpkeepPanelKey();
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM ABDefinitions WHERE AntibioticName = 'Oxacillin'").toInt(), left);
        // The row first in the list is the one that stays, with its criterion unchanged, whether
        // or not the second is removed.
        QCOMPARE(scalar(c, "SELECT AutoReportIf FROM ABDefinitions WHERE ListOrder = 1").toString(), QStringLiteral("R"));
        const QString told = errors(c);
        if (left == 1) {
            QVERIFY2(told.isEmpty(), qPrintable(told));
            QVERIFY(indexNames(c, "ABDefinitions").contains("ux_abdefinitions_site_organismgroup_prisec_antibioticname"));
        } else {
            // The message has to name the antibiotic, the panel and the site, so that the
            // laboratory can find the two rows and decide between them.
            QVERIFY2(told.contains("UpkeepPanelKey") && told.contains("Oxacillin in the Staphylococci panel of Wound"),
                     qPrintable(told));
            // While both rows stand the key cannot be made, so the upkeep leaves it out and keeps
            // the data.
            QVERIFY(!indexNames(c, "ABDefinitions").contains("ux_abdefinitions_site_organismgroup_prisec_antibioticname"));
            // Put right in the panel: the next start makes the key.
            exec(c, "DELETE FROM ABDefinitions WHERE ListOrder = 2");
            qv::UpkeepPanelKey();
            QVERIFY(indexNames(c, "ABDefinitions").contains("ux_abdefinitions_site_organismgroup_prisec_antibioticname"));
        }
    }

    void newDatabaseNeedsNoUpkeep()
    {
        const QStringList before = snapshot(Cnxn(0));
        qv::RunSchemaUpkeep();
        QStringList after = snapshot(Cnxn(0));
        // Only the three option rows are added.
        QCOMPARE(after.size(), before.size() + qv::UpkeepOptions().size());
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // Plain passwords an older version left in the audit copies are hashed by the
    // upkeep (on the server: as the owner, by setup); nothing else is touched.
    void plainPasswordsOfTheAuditCopiesAreHashed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("description"); // empty for UsersAudit
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hashed");
        QTest::newRow("a user's earlier password") << "UsersAudit" << QString() << "OLDER1" << true;
        QTest::newRow("the options password") << "OptionsAudit" << "OPTPASS" << "MANAGER" << true;
        // The leading space and the small letters both belong to the case: the description has to
        // be recognised as a password option in spite of them.
        QTest::newRow("the printed-flag password, any letter case") << "OptionsAudit" << " printall" << "print" << true;
        QTest::newRow("an option that is no password") << "OptionsAudit" << "HAEMAN1" << "Sysmex" << false;
        QTest::newRow("an empty password") << "UsersAudit" << QString() << "" << false;
        // Only the beginning of an encoded Argon2id hash, yet it has to be left alone. Hashing a
        // hash again would make the real password fail to verify.
        QTest::newRow("a password hashed already") << "UsersAudit" << QString() << "$argon2id$v=19$kept" << false;
    }
    void plainPasswordsOfTheAuditCopiesAreHashed()
    {
        QFETCH(QString, table);
        QFETCH(QString, description);
        QFETCH(QString, stored);
        QFETCH(bool, hashed);
        // The two audit tables keep the password in different columns, PassWord and Contents, so
        // the insert and the later read both depend on this.
        const bool users = table == QLatin1String("UsersAudit");
        if (users)
            exec(0, "INSERT INTO UsersAudit (Name, PassWord) VALUES ('Ann Lee', ?)", {stored});
        else
            exec(0, "INSERT INTO OptionsAudit (OptionID, Description, Contents) VALUES (4, ?, ?)", {description, stored});
        qv::HashPlainAuditPasswords();
        // No condition is needed in these queries, because the test stores a single row in the
        // table after init has cleaned up.
        const QString read = users ? QStringLiteral("SELECT PassWord FROM UsersAudit")
                                   : QStringLiteral("SELECT Contents FROM OptionsAudit");
        const QString now = scalar(0, read).toString();
        if (hashed) {
            QVERIFY2(qv::IsHashedPassword(now), qPrintable(now));
            // Argon2 hashes carry a salt, so the result cannot be compared with a fixed text; it
            // is checked by verifying the original password against it.
            QVERIFY(qv::VerifyPassword(stored, now));
        } else {
            QCOMPARE(now, stored);
        }
        // A second run changes nothing.
        qv::HashPlainAuditPasswords();
        // The text has to be the same to the letter. Hashing the stored value a second time would
        // show here as a different text.
        QCOMPARE(scalar(0, read).toString(), now);
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void consultantList_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("withConsultant");
        QTest::addColumn<bool>("onList");
        // Status 0 counts as being with the consultant, and such a sample is on the list as well,
        // so both answers are true.
        QTest::newRow("with the consultant") << "20000010" << "Micro" << true << true;
        // Status 1 takes the sample from the consultant but not off the list: the first answer
        // turns false, the second stays true.
        QTest::newRow("authorised") << "20000011" << "Micro" << false << true;
        // The sample number is on the list, but under Micro, so the department has to match too.
        QTest::newRow("other department") << "20000010" << "Haem" << false << false;
        QTest::newRow("not on the list") << "20000099" << "Micro" << false << false;
        // The apostrophe would break a statement that had the text pasted into it. Both answers
        // have to be plain false, and the check on the error log at the end shows that no
        // statement failed.
        QTest::newRow("not a number") << "2000'0010" << "Micro" << false << false;
    }

    void consultantList()
    {
        QFETCH(QString, sample);
        QFETCH(QString, department);
        QFETCH(bool, withConsultant);
        QFETCH(bool, onList);
        // The two rows differ in sample number and status only, so each data row above gets its
        // answer from the status, the department or the lack of a row.
        exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (20000010, 'Micro', 0)");
        exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (20000011, 'Micro', 1)");
        QCOMPARE(qv::SampleRelasedtoConsultant(sample, department), withConsultant);
        QCOMPARE(qv::SampleAddedtoConsultantList(sample, department), onList);
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output has to be included
// below, after the class.
QV_TEST(TestSchemaUpkeep)
#include "tst_upkeep.moc"
