// The whole schema on both engines: every table the laboratory's programs use,
// the audit copies the database fills itself, and the value forms that stored
// rows and outside programs use.
#include "AuditedRow.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "support/TestSupport.h"
#include <QSet>
#include <QTest>

using namespace db;

namespace {

// Every table of a new database. A table that goes missing from the declaration
// (or is renamed) breaks the screens and outside programs that use it.
const QStringList& expectedTables()
{
    // Built once, on the first call, and shared by later callers. An audited table needs two names
    // here, its own and the one ending in Audit, because the count at the end of
    // everyTableIsCreatedWithItsColumns compares this list's size with the declaration. A name
    // entered twice would upset that count.
    static const QStringList names{
        "ABDefinitions", "AnalyserTestCodeMapping", "Antibiotics", "ArcBgaRepeats", "ArcBgaResults",
        "ArcBioRepeats", "ArcCoagRepeats", "ArcCoagResults", "ArcDemographics", "ArcEndRepeats", "ArcExtResults",
        "ArcFaecesWorksheet", "ArcHaemRepeats", "ArcHaemResults", "ArcImmRepeats", "AssociatedIDs", "AutoComments",
        "BactOrders", "BarCodeControl", "BgaDefIndex", "BgaRepeats", "BgaRepeatsAudit", "BgaRequests", "BgaResults", "BgaResultsAudit",
        "BgaTestDefinitions", "BioDefIndex", "BiomnisRequests", "BioRepeats", "BioRepeatsAudit", "BioRequests", "BioResults",
        "BioResultsAudit", "BioTestDefinitions", "BioTestDefinitions2", "BioTestDefinitionsArc",
        "BloodCultureRequests", "BloodCultureResults", "Categorys", "Clinicians", "CoagControls", "CoagRepeats", "CoagRepeatsAudit",
        "CoagRequests", "CoagResults", "CoagResultsAudit", "CoagTestDefinitions", "Coagtranslation", "Comments", "CommentsAudit",
        "CommentsArc", "ConsultantList", "Controls", "CorvexCommunication", "CorvexConnectionConfig",
        "CorvexMapping", "Creatinine", "CSFResults", "CytoResults", "CytoResultsAudit", "Demographics", "DemographicsAudit",
        "Differentials", "DifferentialTitles", "DisablePrinting", "EndDefIndex", "EndMasks", "EndPanels",
        "EndRepeats", "EndRepeatsAudit", "EndRequests", "EndResults", "EndResultsAudit", "EndTestDefinitions", "EndTestDefinitions2",
        "EndTestDefinitionsArc", "EResults", "ErrorLog", "etc", "ExtAddress", "ExternalDefinitions", "ExtPanels",
        "ExtResults", "ExtResultsAudit", "FaecalRequests", "FaecalRequestsArc", "FaecalRequestsAudit", "Faeces", "FaecesArc",
        "FaecesAudit", "FaecesWorksheet", "fastings", "ForcedABReport", "GenericResults", "GenericResultsArc",
        "GenericResultsAudit", "GPs", "HaemCondition", "HaemFlags", "HaemFlagsRep", "HaemRepeats", "HaemRepeatsAudit", "HaemRequests",
        "HaemResults", "HaemResultsAudit", "HaemTestDefinitions", "HaePanels", "HaeRequests", "HbA1c", "HistoBlock", "HistoResults", "HistoResultsAudit",
        "HistoSpecimen", "HistoStain", "HMRU", "ImmDefIndex", "ImmMasks", "ImmRepeats", "ImmRepeatsAudit", "ImmRequests", "ImmResults",
        "ImmResultsAudit", "ImmTestDefinitions", "ImmTestDefinitions2", "ImmTestDefinitionsArc",
        "InstalledPrinters", "interp", "IPanels", "IQ200", "IQ200Repeats", "IQ200Requests", "IQ200TestDefinitions",
        "Isolates", "IsolatesArc", "IsolatesAudit", "IsolatesRepeats", "Lists", "LockStatus", "LoggedOnUsers",
        "Masks", "MicRequests", "MicroExternalResults", "MicroExternals", "MicroExtLabName", "MicroPanels",
        "MicroRequests", "MicroSetup", "MicroSiteDetails", "MicroSiteDetailsArc", "MicroSiteDetailsAudit", "MRU",
        "Observations", "ObservationsAudit", "Options", "OptionsAudit", "Organisms", "Panels", "PatientIFs", "PatientNotePad",
        "PhoneLog", "PhoresisRequests", "printers", "PrintingRules", "PrintInhibit", "PrintPending",
        "PrintValidLog", "PrintValidLogArc", "PrintValidLogAudit", "QuillonRequests", "QuillonResults", "RemisolPatientDetails",
        "Reports", "ReportsAudit", "SampleIds", "SchemaIdentity", "SemenResults", "SemenResultsArc", "SemenResultsAudit", "SendCopyTo",
        "Sensitivities", "SensitivitiesArc", "SensitivitiesAudit", "SensitivitiesRepeats", "SexNames",
        "SourcePanels", "UnauthorisedReports", "UPDATEs", "Urine", "UrineArc", "UrineAudit", "UrineIdent",
        "UrineIdentArc", "UrineIdentAudit", "UrineRequests", "UrineRequestsArc", "UrineRequestsAudit", "Users",
        "UsersAudit", "UwamRanges", "ViewedReports", "Wards",
        // The audit copies of the tables of results, reports, specimens and notes
        // that had none before.
        "BloodCultureResultsAudit", "ConsultantListAudit", "CreatinineAudit", "CSFResultsAudit", "DifferentialsAudit",
        "EndMasksAudit", "EResultsAudit", "etcAudit", "FaecesWorksheetAudit", "ForcedABReportAudit", "HaemConditionAudit",
        "HbA1cAudit", "HistoBlockAudit", "HistoSpecimenAudit", "HistoStainAudit", "ImmMasksAudit", "IQ200Audit",
        "IQ200RepeatsAudit", "IsolatesRepeatsAudit", "MasksAudit", "MicroExternalResultsAudit", "MicroExternalsAudit",
        "PatientNotePadAudit", "PhoneLogAudit", "PrintInhibitAudit", "SendCopyToAudit", "SensitivitiesRepeatsAudit",
        // Those of the tables the referral link and the printing program write.
        "QuillonResultsAudit", "UnauthorisedReportsAudit",
    };
    return names;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows with which its
// namesake is then run, once per row. Tests share connection 0, so none may count on rows or an
// audit user left by another.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before each test and before each data row. The tests need empty tables:
    // several count a whole audit copy or read a table with no WHERE clause.
    void init() { qvtest::clean(); }

    // Checks in both directions: each listed name must exist in the database and in the
    // declaration, and then the totals must agree, which leaves no room for a declared table that
    // the list lacks.
    void everyTableIsCreatedWithItsColumns()
    {
        const QStringList present = tableNames(Cnxn(0));
        // Case is ignored because the engines report names differently: PostgreSQL folds an
        // unquoted ABDefinitions to abdefinitions, while SQLite keeps the spelling it was created
        // with.
        auto has = [&](const QString& n) {
            for (const QString& p : present)
                if (p.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        for (const QString& n : expectedTables()) {
            QVERIFY2(has(n), qPrintable(n + " is missing"));
            // The lookup has to answer for the audit copies too, since the list names them beside
            // their tables.
            const schema::Table* t = schema::find(n);
            // A failed QVERIFY2 returns from the test, so the null pointer never reaches the loop
            // over t->columns below.
            QVERIFY2(t, qPrintable(n + " is not declared"));
            QStringList cols;
            for (const QString& c : columns(Cnxn(0), n))
                cols.append(c.toLower());
            // This goes one way: a declared column must be in the database, but an extra column in
            // the database passes here.
            for (const schema::Column& c : t->columns)
                QVERIFY2(cols.contains(c.name.toLower()), qPrintable(n + "." + c.name + " is missing"));
        }
        // And nothing is declared that the list does not know.
        int declared = 0;
        // An audited table counts twice because its copy is listed as well: Users and UsersAudit
        // together add 2, a table without a copy adds 1.
        for (const schema::Table& t : schema::tables())
            declared += t.audited ? 2 : 1;
        QCOMPARE(declared, int(expectedTables().size()));
    }

    // A report un-validated, edited and validated again, a referred result, a
    // repeat run and an option keep every earlier text, with who changed it.
    void earlierTextsAreKept_data()
    {
        // The four parts of a row hang together: the single placeholder of the insert must fill
        // the named column, as the test later updates and reads that column to follow the text.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("insert");
        QTest::newRow("histology report") << "HistoResults" << "historeport"
                                          << "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (1, '2026', ?)";
        QTest::newRow("cytology report") << "CytoResults" << "cytoreport"
                                         << "INSERT INTO CytoResults (SampleID, Hyear, cytoreport) VALUES (1, '2026', ?)";
        QTest::newRow("referred result") << "ExtResults" << "Result"
                                         << "INSERT INTO ExtResults (SampleID, Analyte, Result) VALUES (1, 'VITD', ?)";
        QTest::newRow("biochemistry repeat") << "BioRepeats" << "Result"
                                             << "INSERT INTO BioRepeats (SampleID, Code, Result) VALUES (1, 'NA', ?)";
        QTest::newRow("coagulation repeat") << "CoagRepeats" << "Result"
                                            << "INSERT INTO CoagRepeats (SampleID, Code, Result) VALUES (1, 'PT', ?)";
        QTest::newRow("haematology repeat") << "HaemRepeats" << "WBC"
                                            << "INSERT INTO HaemRepeats (SampleID, WBC) VALUES (1, ?)";
        QTest::newRow("option") << "Options" << "Contents"
                                << "INSERT INTO Options (Description, Contents) VALUES ('DEPTHISTO', ?)";
    }
    // One row is written as "first", then updated to "second" and "third". Each update should
    // leave the text it replaced in the audit copy, so the copy ends with "first" and "second" and
    // the live row with "third".
    void earlierTextsAreKept()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, insert);
        // The insert comes before the audit user is set and must leave no copy; otherwise the
        // count of two below would be three.
        exec(Cnxn(0), insert, {QStringLiteral("first")});
        // The name belongs to the connection and is not part of the statements, so it has to be
        // set before the updates whose copies should carry it.
        Cnxn(0).setAuditUser(QStringLiteral("Mary Byrne"));
        // There is no WHERE clause because the table holds just the row inserted above, so one
        // update makes one copy.
        for (const char* text : {"second", "third"})
            exec(Cnxn(0), QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column), {QString::fromLatin1(text)});
        // Cleared so that later statements on this shared connection are not put down to this
        // user.
        Cnxn(0).setAuditUser({});
        // Both updates can fall in the same instant, so the text itself breaks a tie in the time:
        // "first" sorts before "second", which is also the order they were written in.
        const QList<Row> copies =
            rows(Cnxn(0), QStringLiteral("SELECT %2, ArchivedBy FROM %1Audit ORDER BY ArchiveDateTime, %2").arg(table, column));
        // The size is checked before the rows are indexed; with fewer than two copies the test
        // ends here instead of reading past the list.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[0][0].toString(), QStringLiteral("first"));
        QCOMPARE(copies[1][0].toString(), QStringLiteral("second"));
        QCOMPARE(copies[1][1].toString(), QStringLiteral("Mary Byrne"));
        QCOMPARE(scalar(Cnxn(0), QStringLiteral("SELECT %2 FROM %1").arg(table, column)).toString(), QStringLiteral("third"));
    }

    // The tables already exist when this runs, so the number of things made must be 0. Anything
    // higher would mean that creation does not recognise its own work and would repeat it on a
    // database in use.
    void secondCreationCreatesNothing()
    {
        QCOMPARE(schema::createMissing(Cnxn(0)), 0);
    }

    void columnNamesAreOnePerName()
    {
        // Spellings differ between programs (RunDate, Rundate): one column per name.
        for (const schema::Table& t : schema::tables()) {
            // A new set for each table: the same column name in two tables is fine, twice in one
            // table is not.
            QSet<QString> seen;
            for (const schema::Column& c : t.columns) {
                // Both engines match unquoted column names without regard to case, so two
                // spellings that differ only in case would clash when the table is created.
                const QString k = c.name.toLower();
                QVERIFY2(!seen.contains(k), qPrintable(t.name + "." + c.name + " is declared twice"));
                seen.insert(k);
            }
        }
    }

    void sampleNumbersAreIndexed()
    {
        // Screens find rows by sample number everywhere: every table (audit copies
        // included) that holds one has a key or an index led by it. The recently used
        // lists are read per user.
        QList<schema::Table> all = schema::tables();
        // A copy of the declared list, so appending the audit tables below does not disturb the
        // list being walked. They are derived from their base tables and have to be added by hand
        // to be checked.
        for (const schema::Table& t : schema::tables())
            if (t.audited)
                all.append(schema::auditTable(t));
        for (const schema::Table& t : all) {
            if (!t.hasColumn("SampleID") || t.name == QLatin1String("MRU") || t.name == QLatin1String("HMRU"))
                continue;
            // Only the leading column counts: a key on SampleID and then Code finds a sample's
            // rows directly, one on Code and then SampleID does not. The isEmpty test guards
            // first() on a table without a key.
            bool led = !t.primaryKey.isEmpty() && t.primaryKey.first().compare("SampleID", Qt::CaseInsensitive) == 0;
            // One suitable index is enough, and a key that already leads with the sample number
            // keeps led true whatever the indexes are.
            for (const schema::Index& ix : t.indexes)
                led = led || (!ix.columns.isEmpty() && ix.columns.first().compare("SampleID", Qt::CaseInsensitive) == 0);
            QVERIFY2(led, qPrintable(t.name));
        }
    }

    void changedAndDeletedRowsGoToTheAuditCopy_data()
    {
        // The test builds its WHERE clause from the table's name, so an insert for a table other
        // than Users must use SampleID 1001, or the update and delete would match nothing.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert"); // the first value of `value` is 'A1'
        QTest::addColumn<QString>("value");  // the column changed to 'A2', then deleted with its row
        QTest::newRow("Users") << "Users" << "INSERT INTO Users (Name, Code) VALUES ('Ann Lee', 'A1')" << "Code";
        QTest::newRow("BioResults") << "BioResults"
                                    << "INSERT INTO BioResults (SampleID, Code, Result) VALUES (1001, 'NA', 'A1')"
                                    << "Result";
        QTest::newRow("HaemResults") << "HaemResults" << "INSERT INTO HaemResults (SampleID, Hgb) VALUES (1001, 'A1')"
                                     << "Hgb";
        QTest::newRow("Comments") << "Comments" << "INSERT INTO Comments (SampleID, Biochemistry) VALUES (1001, 'A1')"
                                  << "Biochemistry";
        // The printing program's pages keep their history; what it reads and writes is unchanged.
        QTest::newRow("Reports") << "Reports"
                                 << "INSERT INTO Reports (SampleID, Dept, PageNumber, Report) VALUES (1001, 'B', 1, 'A1')"
                                 << "Report";
        QTest::newRow("PrintValidLog")
            << "PrintValidLog" << "INSERT INTO PrintValidLog (SampleID, Department, ValidatedBy) VALUES (1001, 'D', 'A1')"
            << "ValidatedBy";
    }

    // Follows one row through an insert, an update and a delete. The insert leaves no copy, the
    // update leaves the row with 'A1' and the delete leaves it with 'A2', under two different user
    // names.
    void changedAndDeletedRowsGoToTheAuditCopy()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, value);
        // Users is the one table here found by a person's name; the others are found by sample
        // number.
        const QString key = table == "Users" ? QStringLiteral("Name = 'Ann Lee'") : QStringLiteral("SampleID = 1001");
        exec(0, insert);
        // Taken before the first change, this shows both that the copy starts empty and that an
        // insert writes nothing to it.
        QCOMPARE(scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1Audit").arg(table)).toInt(), 0);
        // The second of slack on either side allows for times kept in whole seconds: a change at
        // 10:00:00.7 stored as 10:00:00 would otherwise seem to precede a start taken at
        // 10:00:00.5.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Two names are used so that the copies can be told apart. They also give a fixed order,
        // "Manager One" before "Manager Two", where the two archive times might be equal.
        Cnxn(0).setAuditUser(QStringLiteral("Manager One"));
        exec(0, QStringLiteral("UPDATE %1 SET %2 = 'A2' WHERE %3").arg(table, value, key));
        Cnxn(0).setAuditUser(QStringLiteral("Manager Two"));
        exec(0, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, key));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const auto rs = rows(0, QStringLiteral("SELECT %1, ArchivedBy, ArchiveDateTime FROM %2Audit ORDER BY ArchivedBy")
                                    .arg(value, table));
        QCOMPARE(rs.size(), 2);
        // The update keeps the row as it was; the delete keeps its last state.
        QCOMPARE(rs[0][value].toString(), QStringLiteral("A1"));
        QCOMPARE(rs[1][value].toString(), QStringLiteral("A2"));
        QCOMPARE(rs[0]["ArchivedBy"].toString(), QStringLiteral("Manager One"));
        QCOMPARE(rs[1]["ArchivedBy"].toString(), QStringLiteral("Manager Two"));
        for (const Row& r : rs) {
            const QDateTime at = r["ArchiveDateTime"].toDateTime();
            QVERIFY2(at >= before && at <= after, qPrintable(at.toString(Qt::ISODate)));
        }
        // Every column of the table is kept, the archiver and time after them.
        const QStringList base = columns(Cnxn(0), table), audit = columns(Cnxn(0), table + "Audit");
        // Exactly two columns more than the table, ArchivedBy and ArchiveDateTime. A column added
        // to the table but not to its copy fails here.
        QCOMPARE(audit.size(), base.size() + 2);
        // Order matters as well as presence: the copy's leading columns must match the table's,
        // position by position.
        QCOMPARE(audit.mid(0, base.size()), base);
    }

    // Every table declared audited, whatever it holds (results, reports, specimens,
    // notes), keeps the row as it was before each change and delete, with who
    // changed it and when; the same trigger on both engines.
    void everyAuditedTableKeepsItsHistory_data()
    {
        // The rows come from the declaration, so a table newly marked as audited is tested without
        // any change here.
        QTest::addColumn<QString>("table");
        for (const schema::Table& t : schema::tables())
            if (t.audited)
                QTest::newRow(qPrintable(t.name)) << t.name;
    }
    void everyAuditedTableKeepsItsHistory()
    {
        QFETCH(QString, table);
        // The helper supplies an insert with its values, a column to change, and that column's
        // value before and after. The pointer from find can be dereferenced because the name was
        // taken from the declared tables.
        const auditedrow::AuditedRow row = auditedrow::auditedRow(*schema::find(table));
        // Without a column name the statements below would not be valid SQL, so this stops first
        // with a plainer message.
        QVERIFY2(!row.column.isEmpty(), "no column to change");
        exec(0, row.insert, row.values);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Cnxn(0).setAuditUser(QStringLiteral("Manager One"));
        // The row is found by its old value, so the new value is bound first and the old one
        // second. The result of 1 proves that the change reached a single row before any copy is
        // looked for.
        QCOMPARE(exec(0, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, row.column),
                      {row.second, row.first}), 1);
        Cnxn(0).setAuditUser(QStringLiteral("Manager Two"));
        // Finds the row by the value the update has just written, so it depends on that step
        // having worked.
        QCOMPARE(exec(0, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, row.column), {row.second}), 1);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const auto rs = rows(0, QStringLiteral("SELECT %1, ArchivedBy, ArchiveDateTime FROM %2Audit ORDER BY ArchivedBy")
                                    .arg(row.column, table));
        QVERIFY2(!rs.isEmpty(), "no copy was kept");
        QCOMPARE(rs.size(), 2);
        // Compared as text, so the same check serves whatever type the changed column has.
        QCOMPARE(rs[0][0].toString(), row.first.toString());
        QCOMPARE(rs[0][1].toString(), QStringLiteral("Manager One"));
        QCOMPARE(rs[1][0].toString(), row.second.toString());
        QCOMPARE(rs[1][1].toString(), QStringLiteral("Manager Two"));
        for (const Row& r : rs) {
            const QDateTime at = r[2].toDateTime();
            QVERIFY2(at >= before && at <= after, qPrintable(at.toString(Qt::ISODate)));
        }
    }

    void legacyFlagForms_data()
    {
        // Held as a QVariant so that the number 1, the text '1' and the bool true are bound as
        // different types, as different programs would send them.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("reads");
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("number 0") << QVariant(0) << false;
        QTest::newRow("text '1'") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("text '0'") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("minus one") << QVariant(-1) << true;
        QTest::newRow("bool true") << QVariant(true) << true;
    }

    void legacyFlagForms()
    {
        // Flags are whole numbers; some programs write them as the text '1'/'0', old
        // rows hold -1 for true. Any non-zero value reads as set.
        QFETCH(QVariant, stored);
        QFETCH(bool, reads);
        // The same value goes into two columns because they are checked by different routes: cS as
        // converted in the program, Rota as compared inside a query.
        exec(0, "INSERT INTO FaecalRequests (SampleID, cS, Rota) VALUES (?, ?, ?)", {20000001, stored, stored});
        // value(0) gives an empty row when nothing was found, where indexing would read past the
        // end of the list.
        const Row r = rows(0, "SELECT cS, Rota FROM FaecalRequests WHERE SampleID = ?", {20000001}).value(0);
        QCOMPARE(r["cS"].toBool(), reads);
        // Queries test flags against numbers: a flag stored as text must compare as a number.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM FaecalRequests WHERE Rota <> 0").toInt(), reads ? 1 : 0);
    }

    void picturesAndCurvesKeepEveryByte()
    {
        // The analyser curves are one character per channel with codes 0 to 255, and the
        // picture is compressed data: both must come back byte for byte.
        QByteArray curve;
        // All 256 codes are used because the ends are the ones at risk: a zero byte would cut off
        // a text handled as a C string, and codes above 127 would be altered by a change of text
        // encoding.
        for (int i = 0; i < 256; ++i)
            curve.append(char(i));
        // qCompress puts the uncompressed length in four bytes before its data; 5000 is 00 00 13
        // 88 in hexadecimal, so the picture holds zero bytes right after its six leading digits.
        const QByteArray picture = QByteArray("000042") + qCompress(QByteArray(5000, 'x'));
        // WBC takes text such as ">100" because a result can carry a sign as well as a number.
        // Valid and Printed are left out on purpose, for the checks at the end.
        exec(0, "INSERT INTO HaemResults (SampleID, gRBC, Image, WBC) VALUES (?, ?, ?, ?)", {7, curve, picture, ">100"});
        const Row r = rows(0, "SELECT gRBC, Image, WBC, Valid, Printed FROM HaemResults WHERE SampleID = ?", {7}).value(0);
        QCOMPARE(r["gRBC"].toByteArray(), curve);
        QCOMPARE(r["Image"].toByteArray(), picture);
        QCOMPARE(r["WBC"].toString(), QStringLiteral(">100"));
        // Rows that analyser programs insert without the flags still read as not validated, not printed.
        QCOMPARE(r["Valid"].isNull(), false);
        // A null would also convert to 0, which is why the line before first rules it out.
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(r["Printed"].toInt(), 0);
    }

    void colouredValuesAndIdentifiersThatNeedQuoting()
    {
        // The bars are part of the stored text; the value must come back whole, not split or cut
        // at the first bar.
        exec(0, "INSERT INTO Faeces (SampleID, Rota) VALUES (?, ?)", {20000002, "Positive|255|65535"});
        QCOMPARE(scalar(0, "SELECT Rota FROM Faeces WHERE SampleID = ?", {20000002}).toString(),
                 QStringLiteral("Positive|255|65535"));
        // DEFAULT is a reserved word in SQL, so as a column name it works only when quoted, which
        // ident does for the engine in use.
        exec(0, QStringLiteral("INSERT INTO Lists (ListType, Code, Text, %1) VALUES ('OR', 'EC', 'E. coli', '255|0')")
                    .arg(ident("Default")));
        // Stored as 'OR' and 'EC' but looked up as 'or' and 'ec': comparisons on these columns
        // must ignore case on both engines.
        QCOMPARE(scalar(0, QStringLiteral("SELECT %1 FROM Lists WHERE ListType = 'or' AND Code = 'ec'").arg(ident("Default")))
                     .toString(),
                 QStringLiteral("255|0"));
        // A bare name may not begin with a digit, so 1sd needs quoting just as the reserved word
        // does.
        exec(0, QStringLiteral("INSERT INTO Controls (ControlName, Parameter, mean, %1) VALUES ('LOW', 'NA', 135, 2.5)")
                    .arg(ident("1sd")));
        QCOMPARE(scalar(0, QStringLiteral("SELECT %1 FROM Controls").arg(ident("1sd"))).toDouble(), 2.5);
    }

    // The inserts leave out the columns under test, as an outside program might, so the values
    // read back can come only from the database.
    void defaultsFillWhatTheDatabaseFills()
    {
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        exec(0, "INSERT INTO ConsultantList (SampleID, Department, Status) VALUES (?, 'Micro', 0)", {20000003});
        exec(0, "INSERT INTO BiomnisRequests (SampleID, TestCode) VALUES ('123', 'T1')");
        exec(0, "INSERT INTO ExternalDefinitions (AnalyteName, QlnCode, Department) VALUES ('Copper', 'CU', 'General')");
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        // The query doubles as the failure message, which shows which of the two tables got a
        // wrong time.
        for (const char* sql : {"SELECT DateTimeOfRecord FROM ConsultantList", "SELECT DateTimeOfRecord FROM BiomnisRequests"}) {
            const QDateTime at = scalar(0, sql).toDateTime();
            QVERIFY2(at >= before && at <= after, sql);
        }
        QCOMPARE(scalar(0, "SELECT InUse FROM ExternalDefinitions").toInt(), 1);
        // Asserts a positive number and no exact one, as the number given may depend on rows
        // inserted earlier.
        QVERIFY(scalar(0, "SELECT EntryNum FROM ExternalDefinitions").toLongLong() > 0);
    }
};

// The moc include below has to stay: a class with Q_OBJECT defined in a .cpp file gets its
// meta-object code that way, and without it the slots could not be found or the program linked.
QV_TEST(TestSchema)
#include "tst_schema.moc"
