// The microbiology change history: the audit trail from the database's audit
// copies, the options each viewer offers, the older archive's entered-by
// line and change lines, and the isolate and sensitivity grids.
#include "MicroReportFixture.h"
#include "db/Connection.h"
#include "db/StatementCount.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "microreports/ArchiveChanges.h"
#include "microreports/ChangeHistory.h"
#include <QHash>
#include <QTest>

using namespace microreporttest;

namespace {

namespace tst_changehistory {

// Builds small histories in a test database and checks what the two history readers make of them.
// One reader walks the audit copies that updates and deletes leave, so its tests change rows under
// a named user. The other walks archive tables, whose rows the tests mostly insert by hand.
// Samples go in under stored(n) or, for semen, under n plus the offset set here. Audit calls take
// the number as typed, archive and grid calls the stored one, and swapping them reads a different
// sample. Reports are mostly compared as plain text joined from the writer's runs.
constexpr qint64 SemenOffset = 50000000;

// Times share one fixed day, so at(10) prints as 02/03/2026 10:00:00 in the audit trail and
// expected texts can be written out in full.
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute));
}

// Changes made by a user, dated afterwards so that the order is the test's.
void changeAs(const QString& user, const QString& sql, const db::Params& params)
{
    // The name goes on connection 0, the one the statement below runs on, and ends up in
    // ArchivedBy of the copies. It must be set before the statement, since dateCopies and the
    // expected "Ann Changed" lines find the copies by it.
    db::Cnxn(0).setAuditUser(user);
    db::exec(0, sql, params);
    // Cleared again so that plain inserts later in a test are not put down to this user.
    db::Cnxn(0).setAuditUser(QString());
}

// Gives every copy the user left in the table the same time. Changes that must sort apart
// therefore need a different user each, as with Ann, Bob and Cy. The table name is put into the
// text because a bound parameter cannot stand for an identifier.
void dateCopies(const QString& auditTable, const QString& user, const QDateTime& when)
{
    db::exec(0, QStringLiteral("UPDATE %1 SET ArchiveDateTime = ? WHERE ArchivedBy = ?").arg(auditTable), {when, user});
}

// Takes the option's index and the number as the user types it, without any offset: rows inserted
// under stored(1) are asked for with 1, and LoadAudit works out the stored number, with the semen
// flag deciding which kind of sample is meant.
QString audit(int option, int typed, bool semen = false)
{
    qv::ReportWriter w;
    qv::LoadAudit(w, option, QString::number(typed), semen);
    return qv::PlainText(w.runs());
}

// Matches a run's whole text, spaces and line breaks included, and returns the first match. The
// pointer leads into the caller's list, so it is good only while that list lives, and it is null
// when nothing matches, which is why callers test it before reading the fields.
const qv::ReportRun* runWith(const QList<qv::ReportRun>& runs, const QString& text)
{
    for (const qv::ReportRun& r : runs)
        if (r.text == text)
            return &r;
    return nullptr;
}

// The Do... writers share one signature, so a single helper can run whichever is passed in. Unlike
// audit, it expects the stored number, with the offset already added.
QString archive(void (*writer)(qv::ReportWriter&, qint64), qint64 storedNumber)
{
    qv::ReportWriter w;
    writer(w, storedNumber);
    return qv::PlainText(w.runs());
}

// In this pattern nn stands for minutes, as mm is taken by the month: at(9) gives "02/03/26
// 09:00:00", with a two-digit year where the audit trail prints four.
QString heading(const QDateTime& t)
{
    return qv::Format(t, QStringLiteral("dd/mm/yy hh:nn:ss"));
}

} // namespace tst_changehistory

} // namespace

// Qt Test runs init before each test function and again before each data row, so a row starts from
// a reset database and can reuse sample 1. A function ending in _data supplies the rows for the
// function of the same name without that ending.
class TestChangeHistory : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // The code under test must use the same offset as the rows inserted here: typed semen
        // number 7 is then looked for at 50000007, where the tests put it.
        qv::SEMENOFFSET.setAll(double(tst_changehistory::SemenOffset));
    }

    // ---- the audit trail ----

    void auditWalksCopiesNewestFirst()
    {
        using namespace tst_changehistory;
        // The row starts at C and three updates take it to B, A and X. Each update leaves a copy
        // of the value it replaced, so the copies hold C, B and A while the table holds X.
        db::exec(0, "INSERT INTO Urine (SampleID, WCC) VALUES (?, 'C')", {stored(1)});
        changeAs("Ann", "UPDATE Urine SET WCC = 'B' WHERE SampleID = ?", {stored(1)});
        changeAs("Bob", "UPDATE Urine SET WCC = 'A' WHERE SampleID = ?", {stored(1)});
        changeAs("Cy", "UPDATE Urine SET WCC = 'X' WHERE SampleID = ?", {stored(1)});
        // The updates run within moments of each other, so their own times could not fix the
        // order. Spaced an hour apart, the copies sort as 12:00, 11:00, 10:00 and the printed
        // times are known.
        dateCopies("UrineAudit", "Ann", at(10));
        dateCopies("UrineAudit", "Bob", at(11));
        dateCopies("UrineAudit", "Cy", at(12));

        qv::ReportWriter w;
        qv::LoadAudit(w, 2, "1", false);
        const QString text = qv::PlainText(w.runs());
        QVERIFY(text.startsWith("SampleID: 1\nAudit Trail for Urine\n\n"));
        // Takes everything after the first WCC heading to the end of the report, so the comparison
        // also proves that no other column follows. The newest copy, A, is set against the current
        // X, then B against the newer copy A, then C against B. The user and time on a line are
        // those of the copy holding the old value.
        QCOMPARE(text.section("WCC    \n", 1),
                 QString("02/03/2026 12:00:00 Cy Changed A to X\n"
                         "02/03/2026 11:00:00 Bob Changed B to A\n"
                         "02/03/2026 10:00:00 Ann Changed C to B\n\n"));
        QCOMPARE(text.count(" Changed "), 3);
        QVERIFY(!text.contains("No Changes Made."));
        // The old value bold green, the newer bold black, the user red, the heading blue.
        const qv::ReportRun* old = runWith(w.runs(), "A");
        // "A" is written twice, as the old value in "A to X" and as the newer one in "B to A".
        // With the newest change first, the first match is the old value, hence green.
        QVERIFY(old && old->bold && old->colour == qv::vbGreen);
        const qv::ReportRun* user = runWith(w.runs(), "Cy");
        QVERIFY(user && !user->bold && user->colour == qv::vbRed);
        // The four spaces and the line break belong to the heading's own run, so the lookup has to
        // include them.
        const qv::ReportRun* column = runWith(w.runs(), "WCC    \n");
        QVERIFY(column && column->bold && column->colour == qv::vbBlue && column->size == 12);
        const qv::ReportRun* table = runWith(w.runs(), "Urine\n\n");
        QVERIFY(table && table->underline && table->colour == qv::vbRed && table->size == 16);
    }

    // A stored result may carry colours behind bars, as in "5|255|0". The rows fix which part is
    // printed and which part counts as a change.
    void auditReadsValuesLeftOfTheBar_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("line");
        // The stored texts differ, so a change is reported although both sides print as 5: the
        // comparison takes in the colours, the printing stops at the first bar.
        QTest::newRow("a colour-only change reads the same both sides") << "5|255|0" << "5|0|0" << "Changed 5 to 5\n";
        QTest::newRow("a value with its colours shows the value alone") << "Few|255|0" << "Many" << "Changed Few to Many\n";
        QTest::newRow("a value cleared reads blank") << "Few" << "" << "Changed Few to <Blank> \n";
        // The blank is written as "<Blank> " with a space of its own, and " to " adds another,
        // which gives the two spaces before "to".
        QTest::newRow("a value first given reads blank before") << "" << "Few" << "Changed <Blank>  to Few\n";
    }
    void auditReadsValuesLeftOfTheBar()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, line);
        // The first value goes in with the row, and the update then pushes it into a copy. That
        // makes "before" the old side of the line and "after" the current row.
        db::exec(0, "INSERT INTO Urine (SampleID, Bacteria) VALUES (?, ?)", {stored(1), before});
        tst_changehistory::changeAs("Ann", "UPDATE Urine SET Bacteria = ? WHERE SampleID = ?", {after, stored(1)});
        const QString text = tst_changehistory::audit(2, 1);
        QVERIFY2(text.contains("Bacteria    \n"), qPrintable(text));
        // The expected line ends in a line break, so anything printed after the new value, such as
        // its colours, would fail the match.
        QVERIFY2(text.contains("Ann" + QString(" ") + line), qPrintable(text));
    }

    // Three ways to have nothing to list: no copies gives "No Changes Made.", no current row gives
    // "No Current Record found.", and copies that match the newer values leave just the table's
    // heading with neither message.
    void auditWithoutChanges_data()
    {
        QTest::addColumn<bool>("currentRow");
        QTest::addColumn<bool>("copies");
        QTest::addColumn<QString>("ends");
        QTest::newRow("a current row without copies") << true << false << "Urine\n\nNo Changes Made.\n";
        QTest::newRow("copies of a deleted row only") << false << true << "Urine\n\nNo Current Record found.\n";
        QTest::newRow("copies equal to the newer values") << true << true << "Urine\n\n";
    }
    void auditWithoutChanges()
    {
        QFETCH(bool, currentRow);
        QFETCH(bool, copies);
        QFETCH(QString, ends);
        db::exec(0, "INSERT INTO Urine (SampleID, WCC) VALUES (?, '5')", {stored(1)});
        // Writing 5 over 5 still leaves a copy, so this case has something to walk but no
        // difference to report.
        if (copies)
            tst_changehistory::changeAs("Ann", "UPDATE Urine SET WCC = '5' WHERE SampleID = ?", {stored(1)});
        // In the deleted case the update above is skipped, so the copy comes from the delete
        // itself.
        if (!currentRow)
            tst_changehistory::changeAs("Ann", "DELETE FROM Urine WHERE SampleID = ?", {stored(1)});
        const QString text = tst_changehistory::audit(2, 1);
        QVERIFY2(text.endsWith(ends), qPrintable(text));
        QVERIFY(!text.contains(" Changed "));
    }

    // A number of blanks alone leaves the writer without a single run, not even the "SampleID:"
    // heading.
    void auditEmptyNumberWritesNothing()
    {
        qv::ReportWriter w;
        qv::LoadAudit(w, 2, "  ", false);
        QVERIFY(w.runs().isEmpty());
    }

    // When a table holds several rows for a sample, the column heading names the row in brackets,
    // here by its organism, and each copy is compared with the current row of its own isolate.
    void auditHeadsEachRowWithItsQualifier()
    {
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName, Qualifier) VALUES (?, 1, 'E. coli', 'Heavy')",
                 {stored(1)});
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName, Qualifier) VALUES (?, 2, 'S. aureus', 'Light')",
                 {stored(1)});
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName, Qualifier) VALUES (?, 3, 'Proteus', 'Light')",
                 {stored(1)});
        // One statement changes isolates 1 and 2 and leaves a copy for each. Isolate 3 is left
        // out, so its history consists of the delete below.
        tst_changehistory::changeAs("Ann", "UPDATE Isolates SET Qualifier = 'Scanty' WHERE SampleID = ? AND IsolateNumber < 3",
                                    {stored(1)});
        // A deleted isolate's copies are not shown.
        tst_changehistory::changeAs("Ann", "DELETE FROM Isolates WHERE SampleID = ? AND IsolateNumber = 3", {stored(1)});
        const QString text = tst_changehistory::audit(4, 1);
        QVERIFY2(text.contains("Qualifier    (E. coli)\n") && text.contains("Ann Changed Heavy to Scanty\n"), qPrintable(text));
        QVERIFY(text.contains("Qualifier    (S. aureus)\n") && text.contains("Ann Changed Light to Scanty\n"));
        QVERIFY(text.indexOf("(E. coli)") < text.indexOf("(S. aureus)"));
        QVERIFY(!text.contains("Proteus"));
        // One change for each of the two remaining isolates: a copy matched to the wrong isolate,
        // or one from the deleted isolate, would alter the count or the lines above.
        QCOMPARE(text.count(" Changed "), 2);
    }

    // Both rows share the code AMP and differ in isolate number alone, so the key has to use both.
    // Matched on the code by itself, isolate 2's copy could be set against isolate 1's row, which
    // still reads S, and the change from S to R would be lost or put under the wrong heading.
    void auditKeysAreMatchedAsTheDatabaseCompares()
    {
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) VALUES (?, 1, 'AMP', "
                    "'Ampicillin', 'S')",
                 {stored(1)});
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) VALUES (?, 2, 'AMP', "
                    "'Ampicillin', 'S')",
                 {stored(1)});
        tst_changehistory::changeAs("Ann", "UPDATE Sensitivities SET RSI = 'R' WHERE SampleID = ? AND IsolateNumber = 2",
                                    {stored(1)});
        const QString text = tst_changehistory::audit(5, 1);
        // The heading joins the antibiotic's name and the isolate number with two spaces.
        QVERIFY2(text.contains("RSI    (Ampicillin  2)\n"), qPrintable(text));
        QVERIFY(!text.contains("(Ampicillin  1)"));
        QCOMPARE(text.count(" Changed "), 1);
    }

    // A state's place in the list is the option number LoadAudit takes: 0 is Faeces and 2 is
    // Urine. Copies give Changes, a current row without copies gives Rows, and neither gives
    // Disabled.
    void auditOptionsShowWhatTheSampleHas()
    {
        db::exec(0, "INSERT INTO Urine (SampleID, WCC) VALUES (?, '5')", {stored(1)});
        db::exec(0, "INSERT INTO Faeces (SampleID, OB0) VALUES (?, 'N')", {stored(1)});
        tst_changehistory::changeAs("Ann", "UPDATE Faeces SET OB0 = 'P' WHERE SampleID = ?", {stored(1)});
        const QList<qv::HistoryOptionState> s = qv::AuditOptionStates("1", false);
        QCOMPARE(s.size(), qv::AuditOptionCount);
        QCOMPARE(s[0], qv::HistoryOptionState::Changes);
        QCOMPARE(s[2], qv::HistoryOptionState::Rows);
        // With 0 and 2 checked above, these are the remaining indexes up to 11, for which the
        // sample has no data.
        for (int i : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            QCOMPARE(s[i], qv::HistoryOptionState::Disabled);
    }

    // Opened from the semen screen, every option reads the semen number, not
    // the microbiology sample of the same typed number.
    void auditOfASemenSampleReadsTheSemenNumber()
    {
        using namespace tst_changehistory;
        // This is 50000007, while stored(7) is the microbiology sample with the same typed number.
        // Both exist below, so reading the wrong one shows up in the text.
        const qint64 semen = 7 + SemenOffset;
        db::exec(0, "INSERT INTO Demographics (SampleID, Ward) VALUES (?, 'Ward 1')", {semen});
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume) VALUES (?, '2.0')", {semen});
        // This row is left unchanged on purpose: from the microbiology side option 9 must then
        // read Rows and "No Changes Made.", not the semen sample's change of ward.
        db::exec(0, "INSERT INTO Demographics (SampleID, Ward) VALUES (?, 'Micro Ward')", {stored(7)});
        changeAs("Ann", "UPDATE Demographics SET Ward = 'Ward 2' WHERE SampleID = ?", {semen});
        changeAs("Ann", "UPDATE SemenResults SET Volume = '3.0' WHERE SampleID = ?", {semen});

        const QList<qv::HistoryOptionState> s = qv::AuditOptionStates("7", true);
        QCOMPARE(s[9], qv::HistoryOptionState::Changes);
        QCOMPARE(s[11], qv::HistoryOptionState::Changes);
        QVERIFY(audit(9, 7, true).contains("Ann Changed Ward 1 to Ward 2\n"));
        QVERIFY(audit(11, 7, true).contains("Ann Changed 2.0 to 3.0\n"));
        // From the microbiology side the same typed number is the microbiology sample.
        QCOMPARE(qv::AuditOptionStates("7", false)[9], qv::HistoryOptionState::Rows);
        QVERIFY(audit(9, 7, false).endsWith("No Changes Made.\n"));
        // "Semen" always takes the semen offset.
        QVERIFY(audit(11, 7, false).contains("Ann Changed 2.0 to 3.0\n"));
    }

    // Maps a table name to its option number without regard to case, and gives -1 for a name not
    // on the list.
    void auditTableByName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("option");
        QTest::newRow("a listed table") << "Urine" << 2;
        QTest::newRow("a listed table in other case") << "semenresults" << 11;
        QTest::newRow("a table outside the list") << "Users" << -1;
        // The name is compared whole, so text that merely begins with a listed table's name still
        // gives -1.
        QTest::newRow("text that is no table") << "Urine; DELETE FROM Urine" << -1;
    }
    void auditTableByName()
    {
        QFETCH(QString, table);
        // QTEST compares the result with the current data row's "option" column, so no separate
        // fetch is needed.
        QTEST(qv::AuditOptionOfTable(table), "option");
    }

    // Many rows and copies are read in the same two statements as one.
    void auditReadsInTwoStatements()
    {
        // Four isolates updated twice give eight copies. A reader that queried once per row or per
        // copy would go well past two statements.
        for (int n = 1; n <= 4; ++n)
            db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, ?, 'E. coli')", {stored(1), n});
        tst_changehistory::changeAs("Ann", "UPDATE Isolates SET Qualifier = 'Heavy' WHERE SampleID = ?", {stored(1)});
        tst_changehistory::changeAs("Bob", "UPDATE Isolates SET Qualifier = 'Light' WHERE SampleID = ?", {stored(1)});
        db::countStatements(true);
        // The count is taken before and after and subtracted, so whatever was counted earlier does
        // not matter.
        const qint64 before = db::statementCount().statements;
        const QString text = tst_changehistory::audit(4, 1);
        const qint64 audit = db::statementCount().statements - before;
        qv::ReportWriter w;
        const qint64 beforeArchive = db::statementCount().statements;
        qv::DoIsolates(w, stored(1));
        const qint64 archive = db::statementCount().statements - beforeArchive;
        // Counting is switched off before the checks because a failing QCOMPARE leaves the
        // function at once and would otherwise leave it on for later tests.
        db::countStatements(false);
        // Each of the four isolates goes from blank to Heavy and from Heavy to Light, so 4 x 2 = 8
        // changes. This shows that the two statements really fetched everything.
        QCOMPARE(text.count(" Changed "), 8);
        QCOMPARE(audit, 2);
        QCOMPARE(archive, 2);
    }

    // ---- the older archive ----

    void archiveOptionsFollowTheDepartment()
    {
        using namespace tst_changehistory;
        // The semen number 50000003 also gets rows in faeces, urine and demographics tables, to
        // show that having rows is not enough: the department decides what is offered.
        const qint64 semen = 3 + SemenOffset;
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume) VALUES (?, '2.0')", {semen});
        db::exec(0, "INSERT INTO Demographics (SampleID) VALUES (?)", {semen});
        db::exec(0, "INSERT INTO FaecesArc (SampleID) VALUES (?)", {semen});
        db::exec(0, "INSERT INTO Urine (SampleID) VALUES (?)", {semen});
        db::exec(0, "INSERT INTO Demographics (SampleID) VALUES (?)", {stored(3)});
        db::exec(0, "INSERT INTO GenericResultsArc (SampleID, TestName) VALUES (?, 'RSV')", {stored(3)});
        db::exec(0, "INSERT INTO SemenResults (SampleID) VALUES (?)", {stored(3)});

        using S = qv::HistoryOptionState;
        QList<S> s = qv::ArchiveOptionStates(semen, qv::ArchiveDepartment::Semen);
        // Indexes 0 to 10 cover all but the semen results, so the rows in FaecesArc and Urine do
        // not enable their options here.
        for (int i = 0; i < 11; ++i)
            QCOMPARE(s[i], S::Disabled); // Demographics without archive rows too
        QCOMPARE(s[11], S::Rows);
        db::exec(0, "INSERT INTO ArcDemographics (SampleID) VALUES (?)", {semen});
        s = qv::ArchiveOptionStates(semen, qv::ArchiveDepartment::Semen);
        // For semen, demographics open once an archive row exists; the current row alone left the
        // option disabled above.
        QCOMPARE(s[9], S::Changes);

        s = qv::ArchiveOptionStates(stored(3), qv::ArchiveDepartment::Micro);
        // An archive row is enough for Changes: the sample has no current generic result.
        QCOMPARE(s[3], S::Changes);
        QCOMPARE(s[9], S::Rows);
        QCOMPARE(s[11], S::Disabled); // never offered for microbiology
        // The FaecesArc row belongs to the semen number, so it does not count for microbiology
        // sample 3.
        QCOMPARE(s[0], S::Disabled);
    }

    void demographicsChangesNewestFirst()
    {
        using namespace tst_changehistory;
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward) VALUES (?, 'Mary Walsh', 'Ward 4')", {stored(1)});
        const char* wards[] = {"Ward 1", "Ward 2", "Ward 3"};
        // An archive row holds the values as they were before a change, with the time and operator
        // of that change. Ward 1, 2 and 3 go in at 9:00, 10:00 and 11:00, and the current row has
        // Ward 4.
        for (int i = 0; i < 3; ++i)
            db::exec(0, "INSERT INTO ArcDemographics (SampleID, PatName, Ward, Valid, Pregnant, PenicillinAllergy, "
                        "DateTimeOfArchive, ArchiveOperator) VALUES (?, 'Mary Walsh', ?, 0, 0, 0, ?, ?)",
                     {stored(1), QString(wards[i]), at(9 + i), QString("Op%1").arg(i + 1)});
        const QString text = archive(qv::DoDemographics, stored(1));
        // The 11:00 row is compared with the current one, giving Ward 3 to Ward 4 by Op3, and each
        // older row with the next newer. The name is the same throughout and gets no line, and the
        // exact match rules out any other text.
        QCOMPARE(text, heading(at(11)) + "\nWard changed from Ward 3 to Ward 4 by Op3\n\n" + heading(at(10)) +
                           "\nWard changed from Ward 2 to Ward 3 by Op2\n\n" + heading(at(9)) +
                           "\nWard changed from Ward 1 to Ward 2 by Op1\n\n");
    }

    // The writers head an archive row differently, so the rows pin down each form: what stands in
    // for a missing time, whether a colon follows, and whether the change starts on a new line.
    void archiveRowHeadings_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insertCurrent");
        QTest::addColumn<QString>("insertArchive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("demographics without a time")
            << "ArcDemographics" << "INSERT INTO Demographics (SampleID, Ward) VALUES (?, 'B')"
            << "INSERT INTO ArcDemographics (SampleID, Ward, Valid, Pregnant, PenicillinAllergy, ArchiveOperator) VALUES (?, 'A', 0, 0, 0, 'Op')"
            << "Archive Time not known.\nWard changed from A to B by Op\n\n";
        // Without a time this writer leaves the place before the colon empty, where demographics
        // print a sentence instead.
        QTest::newRow("site details without a time")
            << "MicroSiteDetailsArc" << "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, 'Urine')"
            << "INSERT INTO MicroSiteDetailsArc (SampleID, Site, ArchivedBy) VALUES (?, 'Sputum', 'Ann')"
            << " : \nSite changed from Sputum to Urine by Ann\n\n";
        // The archive row is inserted without a user, which is why the line ends in "by <BLANK>".
        QTest::newRow("comments begin on the heading's line")
            << "CommentsArc" << "INSERT INTO Comments (SampleID, MicroCS) VALUES (?, 'Heavy growth')"
            << "INSERT INTO CommentsArc (SampleID, MicroCS, DateTimeOfArchive) VALUES (?, 'No growth', '2026-03-02 09:00:00')"
            << "02/03/26 09:00:00 Culture Comment changed from No growth to Heavy growth by <BLANK>\n\n";
        QTest::newRow("urine requests decode the tick")
            << "UrineRequestsArc" << "INSERT INTO UrineRequests (SampleID, CS) VALUES (?, 1)"
            << "INSERT INTO UrineRequestsArc (SampleID, CS, ArchivedBy, ArchiveDateTime) VALUES (?, 0, 'Ann', '2026-03-02 09:00:00')"
            << "02/03/26 09:00:00 : \nC & S changed from Not Selected to Selected by Ann\n\n";
    }
    void archiveRowHeadings()
    {
        QFETCH(QString, table);
        QFETCH(QString, insertCurrent);
        QFETCH(QString, insertArchive);
        QFETCH(QString, expected);
        // Both statements from the data row have one placeholder, for the sample number.
        db::exec(0, insertCurrent, {stored(1)});
        db::exec(0, insertArchive, {stored(1)});
        // The last branch takes any table not named before it, so a data row for a further table
        // needs a branch of its own or it runs the urine requests writer.
        void (*writer)(qv::ReportWriter&, qint64) = table == "ArcDemographics"       ? qv::DoDemographics
                                                    : table == "MicroSiteDetailsArc" ? qv::DoSiteDetails
                                                    : table == "CommentsArc"         ? qv::DoComments
                                                                                     : qv::DoUrineRequests;
        const QString text = tst_changehistory::archive(writer, stored(1));
        QVERIFY2(text.endsWith(expected) || text == expected, qPrintable(text));
    }

    void faecesLineNamesWhoEnteredTheOldValue()
    {
        db::exec(0, "INSERT INTO Faeces (SampleID, Rota) VALUES (?, 'P')", {stored(1)});
        // The archive row carries two names: UserName entered the old value and ArchivedBy
        // replaced it. The line uses both, and decodes N and P to Negative and Positive.
        db::exec(0, "INSERT INTO FaecesArc (SampleID, Rota, UserName, ArchivedBy, ArchiveDateTime) VALUES (?, 'N', 'Ann', "
                    "'Bob', ?)",
                 {stored(1), tst_changehistory::at(9)});
        const QString text = tst_changehistory::archive(qv::DoFaeces, stored(1));
        QVERIFY2(text.contains("Rota Virus : Ann entered Negative. Changed to Positive by Bob\n"), qPrintable(text));
    }

    // A row deleted since it was archived is walked against "<BLANK>", so
    // that its removal shows, whichever option the row belongs to.
    void withoutACurrentRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // A QVariant, because some columns are given text and the request columns a number, 1 or
        // -1.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        // No UserName is inserted, so the name before "entered" is empty and two spaces remain.
        QTest::newRow("a deleted faeces row shows its removal")
            << "Faeces" << "Rota" << QVariant("N") << "Rota Virus :  entered Negative. Changed to <BLANK> by Ann\n";
        QTest::newRow("deleted site details show their removal")
            << "MicroSiteDetails" << "Site" << QVariant("Wound") << " : \nSite changed from Wound to <BLANK> by Ann\n";
        QTest::newRow("a deleted faecal request shows its removal")
            << "FaecalRequests" << "OP" << QVariant(1) << "Ova/Parasites changed from Selected to <BLANK> by Ann\n";
        // Culture/sensitivity, s/s screen and Campylobacter were stored as -1
        // by the older order screen and are stored as 1 now: either is "Selected".
        QTest::newRow("a deleted culture/sensitivity request stored as 1")
            << "FaecalRequests" << "cS" << QVariant(1) << "Culture/Sensitivity changed from Selected to <BLANK> by Ann\n";
        QTest::newRow("a deleted s/s screen request stored as -1")
            << "FaecalRequests" << "ssScreen" << QVariant(-1) << "s/s Screen changed from Selected to <BLANK> by Ann\n";
        QTest::newRow("a deleted Campylobacter request stored as 1")
            << "FaecalRequests" << "Campylobacter" << QVariant(1) << "Campylobacter changed from Selected to <BLANK> by Ann\n";
        QTest::newRow("a deleted urine request shows its removal")
            << "UrineRequests" << "CS" << QVariant(1) << "C & S changed from Selected to <BLANK> by Ann\n";
        QTest::newRow("a deleted semen row shows its removal")
            << "SemenResults" << "Volume" << QVariant("N") << "Volume changed from N to <BLANK> by Ann\n";
        // Tables with several isolates put the isolate number in the heading, so the insert has to
        // supply one.
        QTest::newRow("identification walks against blanks")
            << "UrineIdent" << "Gram" << QVariant("N") << " : Isolate 1\nGram Stain changed from N to <BLANK> by Ann\n";
        QTest::newRow("a removed isolate shows its removal")
            << "Isolates" << "OrganismName" << QVariant("N") << " : Isolate 1\nOrganism Name changed from N to <BLANK> by Ann\n";
    }
    void withoutACurrentRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        // The isolate column is called Isolate in one table and IsolateNumber in the other; the
        // remaining tables are inserted without one.
        const QString number = table == "UrineIdent" ? ", Isolate" : table == "Isolates" ? ", IsolateNumber" : "";
        // %3 and %4 must be filled or left empty together, or columns and values no longer match.
        // For Isolates the text becomes INSERT INTO IsolatesArc (SampleID, OrganismName,
        // ArchivedBy, ArchiveDateTime, IsolateNumber) VALUES (?, ?, 'Ann', ?, 1). No current row
        // is inserted.
        db::exec(0, QString("INSERT INTO %1Arc (SampleID, %2, ArchivedBy, ArchiveDateTime%3) VALUES (?, ?, 'Ann', ?%4)")
                        .arg(table, column, number, number.isEmpty() ? "" : ", 1"),
                 {stored(1), value, tst_changehistory::at(9)});
        // Every table named in the data rows needs an entry: value() returns a null pointer for a
        // missing key, and archive would then call it.
        const QHash<QString, void (*)(qv::ReportWriter&, qint64)> writers{
            {"Faeces", qv::DoFaeces},           {"MicroSiteDetails", qv::DoSiteDetails},
            {"FaecalRequests", qv::DoFaecalRequests}, {"UrineRequests", qv::DoUrineRequests},
            {"SemenResults", qv::DoSemen},      {"UrineIdent", qv::DoIdent},
            {"Isolates", qv::DoIsolates}};
        const QString text = tst_changehistory::archive(writers.value(table), stored(1));
        QVERIFY2(text.contains(written), qPrintable(text));
    }

    // A blood culture keeps isolates 5 and 6: their changes are as much history
    // as those of the first four.
    void changesOfEveryIsolateNumber_data()
    {
        QTest::addColumn<bool>("sensitivity");
        QTest::newRow("a blood culture's isolate 6") << false;
        QTest::newRow("a sensitivity of isolate 6") << true;
    }
    void changesOfEveryIsolateNumber()
    {
        using namespace tst_changehistory;
        QFETCH(bool, sensitivity);
        if (sensitivity) {
            // No Antibiotics row is inserted, so the change line falls back on the code AMP as the
            // name.
            db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI) VALUES (?, 6, 'AMP', 'S')",
                     {stored(1)});
            db::exec(0, "INSERT INTO SensitivitiesArc (SampleID, IsolateNumber, AntibioticCode, RSI, ArchivedBy, ArchiveDateTime) "
                        "VALUES (?, 6, 'AMP', 'R', 'Ann', ?)",
                     {stored(1), at(9)});
        } else {
            db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, 6, 'Escherichia coli')",
                     {stored(1)});
            db::exec(0, "INSERT INTO IsolatesArc (SampleID, IsolateNumber, OrganismName, ArchivedBy, ArchiveDateTime) "
                        "VALUES (?, 6, 'Klebsiella', 'Ann', ?)",
                     {stored(1), at(9)});
        }
        const QString text = archive(sensitivity ? qv::DoSensitivities : qv::DoIsolates, stored(1));
        QVERIFY2(text.contains(sensitivity ? "AMP changed from Resistant to Sensitive by Ann\n"
                                           : " : Isolate 6\nOrganism Name changed from Klebsiella to Escherichia coli by Ann\n"),
                 qPrintable(text));
    }

    // Generic results differ from the other writers in listing an archive row even when its value
    // equals the current one.
    void genericResultsWriteEveryArchiveRow()
    {
        using namespace tst_changehistory;
        generic(1, "RSV", "Negative");
        db::exec(0, "INSERT INTO GenericResultsArc (SampleID, TestName, Result, ArchivedBy, ArchiveDateTime) VALUES (?, 'RSV', "
                    "'Negative', 'Ann', ?)",
                 {stored(1), at(9)});
        // Flu gets an archive row but no current result, which is where the two forms of the
        // writer part ways.
        db::exec(0, "INSERT INTO GenericResultsArc (SampleID, TestName, Result, ArchivedBy, ArchiveDateTime) VALUES (?, 'Flu', "
                    "'Positive', 'Bob', ?)",
                 {stored(1), at(9)});
        const QString text = archive(qv::DoGeneric, stored(1));
        // Written although unchanged; a test without a current row against a blank.
        QVERIFY2(text.contains("RSV changed from Negative to Negative by Ann\n"), qPrintable(text));
        QVERIFY(text.contains("Flu changed from Positive to <BLANK> by Bob\n"));
        // The semen form skips the test without a current row.
        const QString semen = archive(qv::DoGenericSemen, stored(1));
        // The semen form is given the same stored number, so the difference in output comes from
        // the writer and not from the data.
        QVERIFY(semen.contains("RSV changed"));
        QVERIFY(!semen.contains("Flu"));
    }

    void sensitivitiesDecodeResultsAndNameTheAntibiotic()
    {
        using namespace tst_changehistory;
        // Only AMP has a name on file; ZZZ and GEN are printed by their codes.
        db::exec(0, "INSERT INTO Antibiotics (Code, AntibioticName) VALUES ('AMP', 'Ampicillin')");
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI) VALUES (?, 1, 'AMP', 'S')",
                 {stored(1)});
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI) VALUES (?, 1, 'ZZZ', 'S')",
                 {stored(1)});
        const std::pair<const char*, const char*> rows[] = {{"AMP", "R"}, {"ZZZ", "X"}, {"GEN", "I"}};
        for (const auto& [code, rsi] : rows)
            db::exec(0, "INSERT INTO SensitivitiesArc (SampleID, IsolateNumber, AntibioticCode, RSI, ArchivedBy, ArchiveDateTime) "
                        "VALUES (?, 1, ?, ?, 'Ann', ?)",
                     {stored(1), QString(code), QString(rsi), at(9)});
        const QString text = archive(qv::DoSensitivities, stored(1));
        QVERIFY2(text.contains("Ampicillin changed from Resistant to Sensitive by Ann\n"), qPrintable(text));
        QVERIFY(text.contains("ZZZ changed from <Unknown> to Sensitive by Ann\n"));
        // Archived without a current row: compared with a blank result.
        QVERIFY(text.contains("GEN changed from Intermediate to <BLANK> by Ann\n"));
    }

    // Blanks around the letter are ignored, and an empty result reads differently from a letter
    // that is not known.
    void decodeRSI_data()
    {
        QTest::addColumn<QString>("rsi");
        QTest::addColumn<QString>("reads");
        QTest::newRow("R") << "R" << "Resistant";
        QTest::newRow("S") << "S" << "Sensitive";
        QTest::newRow("I with blanks") << " I " << "Intermediate";
        QTest::newRow("blank") << "" << "<BLANK>";
        QTest::newRow("another letter") << "X" << "<Unknown>";
    }
    void decodeRSI()
    {
        QFETCH(QString, rsi);
        QTEST(qv::DecodeRSI(rsi), "reads");
    }

    void enteredBy_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("fromArchive");
        QTest::addColumn<QString>("expected");
        // The names come out in the reverse of the order in which the test inserts them.
        QTest::newRow("generic results of three users") << 3 << false << "Multiple original entries :- Cy, Bob, Ann\n\n";
        // "Old" is dated 9:00 and "New" 10:00, yet "New" is inserted first, so the time and not
        // the order of insertion must pick the entry.
        QTest::newRow("the oldest archive row") << 3 << true << "Original Entry by Old\n\n";
        QTest::newRow("a current row without a user") << 0 << false << "Original Entry by \n\n";
        // Sensitivities store a user code, so AB has to be looked up in Users to give the name.
        QTest::newRow("sensitivities name the user of the code") << 5 << false << "Original Entry by Ann Byrne\n\n";
        // The urine row does have a user, so the empty text comes from the option and not from
        // missing data.
        QTest::newRow("urine opens the audit viewer instead") << 2 << false << "";
    }
    void enteredBy()
    {
        QFETCH(int, option);
        QFETCH(bool, fromArchive);
        QFETCH(QString, expected);
        // Each user gets a test of their own, TAnn, TBob and TCy, so the sample has three current
        // results. All the rows below are inserted for every data row, and the option picks which
        // are read.
        for (const char* user : {"Ann", "Bob", "Cy"})
            db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, UserName) VALUES (?, ?, ?)",
                     {stored(1), QString(QString("T") + QString::fromLatin1(user)), QString::fromLatin1(user)});
        db::exec(0, "INSERT INTO GenericResultsArc (SampleID, TestName, UserName, ArchiveDateTime) VALUES (?, 'T', 'New', ?)",
                 {stored(1), tst_changehistory::at(10)});
        db::exec(0, "INSERT INTO GenericResultsArc (SampleID, TestName, UserName, ArchiveDateTime) VALUES (?, 'T', 'Old', ?)",
                 {stored(1), tst_changehistory::at(9)});
        db::exec(0, "INSERT INTO Faeces (SampleID) VALUES (?)", {stored(1)});
        db::exec(0, "INSERT INTO Urine (SampleID, UserName) VALUES (?, 'Ann')", {stored(1)});
        db::exec(0, "INSERT INTO Users (Name, Code) VALUES ('Ann Byrne', 'AB')");
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, UserCode) VALUES (?, 1, 'AMP', 'AB')",
                 {stored(1)});
        qv::ReportWriter w;
        // The state chooses the source: Changes reads the archive rows, Rows the current ones.
        // Option 3 gives "Old" or the three users accordingly.
        qv::WriteEnteredBy(w, option, fromArchive ? qv::HistoryOptionState::Changes : qv::HistoryOptionState::Rows, stored(1));
        QCOMPARE(qv::PlainText(w.runs()), expected);
    }

    // ---- isolate and sensitivity grids ----

    void isolateGridsReadEachTable()
    {
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismGroup, OrganismName) VALUES (?, 1, 'Gram neg', "
                    "'E. coli')",
                 {stored(1)});
        tst_changehistory::changeAs("Ann", "UPDATE Isolates SET OrganismName = 'Proteus' WHERE SampleID = ?", {stored(1)});
        // The columns are isolate number, group, organism and qualifier. The qualifier was not
        // given and reads as an empty text.
        QCOMPARE(qv::IsolateHistoryRows(stored(1), qv::HistoryGrid::Current),
                 (QList<QStringList>{{"1", "Gram neg", "Proteus", ""}}));
        QVERIFY(qv::IsolateHistoryRows(stored(1), qv::HistoryGrid::Repeats).isEmpty());
        const QList<QStringList> arc = qv::IsolateHistoryRows(stored(1), qv::HistoryGrid::Archive);
        QCOMPARE(arc.size(), 1);
        // The archive grid keeps the organism from before the update and adds the user and a time.
        // The time is set when the update runs, so the check below asks only that it is filled.
        QCOMPARE(arc.first().mid(0, 5), (QStringList{"1", "Gram neg", "E. coli", "", "Ann"}));
        QVERIFY(!arc.first()[5].isEmpty());
    }

    void sensitivityGridShowsTheUser()
    {
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI, Valid) VALUES (?, 1, 'AMP', 'R', 1)",
                 {stored(1)});
        const QList<QStringList> rows = qv::SensitivityHistoryRows(stored(1), qv::HistoryGrid::Current);
        QCOMPARE(rows.size(), 1);
        // The checks below go by position, so a column added or moved in the grid shifts them: 7
        // is the result and 11 the valid flag, which reads as "1".
        QCOMPARE(rows.first().size(), 13);
        QCOMPARE(rows.first()[1], QString("AMP"));
        QCOMPARE(rows.first()[7], QString("R"));
        QCOMPARE(rows.first()[8], QString()); // no user: an empty "User Code"
        QCOMPARE(rows.first()[11], QString("1"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc file has to be included
// after it; without that its meta-object, through which Qt Test finds the slots, would be missing
// at link time.
QV_TEST(TestChangeHistory)
#include "tst_changehistory.moc"
