// The database layer on both engines: bound values, recordsets, optimistic
// updates, transactions, text comparison, soundex, audit copies, catalogue.
#include "db/Beside.h"
#include "db/Catalogue.h"
#include "db/Recordset.h"
#include "db/Soundex.h"
#include "db/StatementCount.h"
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace db;

// Drives the layer through connection 0, which is set up for one engine per run, so the same
// checks hold the two engines to the same answers. A typical slot writes with exec() and bound
// values, then reads back through scalar(), rows() or a Recordset, so the writing half of the
// layer is checked by the reading half. Slots ending in _data fill a table that Qt Test feeds row
// by row to the slot of the same name. Many slots count whole tables and so need the fresh start
// from init(). Slots about locks, lost connections or removed files open connections of their own,
// and those that suit one engine skip on the other.
class TestDb : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every slot and again before every data row. Without it, checks
    // such as "COUNT(*) FROM Users is 1" would also count what earlier rows inserted.
    void init() { qvtest::clean(); }

    void hostileTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("O'Neill");
        QTest::newRow("injection") << QStringLiteral("x'); DROP TABLE Users; --");
        QTest::newRow("backslash and quotes") << QStringLiteral("a\\b\"c''d");
        QTest::newRow("non-ascii") << QStringLiteral("Ó Súilleabháin");
    }
    void hostileTextRoundTrips()
    {
        QFETCH(QString, text);
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {text, "X1"});
        // The row is looked up by its plain Code, so a text damaged on the way in shows up as a
        // difference in Name and not as a row that isn't found.
        QCOMPARE(scalar(0, "SELECT Name FROM Users WHERE Code = ?", {"X1"}).toString(), text);
        // Had the "injection" text been spliced into the statement instead of bound, Users would
        // be gone by now.
        QVERIFY(tableExists(Cnxn(0), "Users"));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 1);
    }

    void boundTextLosesOnlyOuterSpaces()
    {
        // Only spaces are cut when a text is bound: the two on each side of O'Neill go, while the
        // tab and the newline around A stay.
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"  O'Neill  ", "\tA\n"});
        Recordset rs;
        RecOpenServer(0, rs, "SELECT Name, Code FROM Users");
        // Fields are found whatever the case of the name: "name" and "CODE" are asked for where
        // the statement says Name and Code.
        QCOMPARE(rs["name"].toString(), QStringLiteral("O'Neill"));
        QCOMPARE(rs["CODE"].toString(), QStringLiteral("\tA\n"));
    }

    // A text stored as typed (a report's layout) keeps its blanks; an empty
    // one is the empty text, never NULL.
    void aTextBoundAsTypedKeepsItsBlanks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks around a word") << QStringLiteral(" Smear ") << QStringLiteral(" Smear ");
        QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral("   ");
        // A null QString is the case at risk, because it could easily be bound as NULL.
        QTest::newRow("nothing typed") << QString() << QString();
    }
    void aTextBoundAsTypedKeepsItsBlanks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {asTyped(typed), "X1"});
        QCOMPARE(scalar(0, "SELECT Name FROM Users WHERE Code = ?", {"X1"}).toString(), stored);
        // QString() equals an empty string in QCOMPARE, so the comparison above can't tell NULL
        // from empty text; this line does.
        QVERIFY(!scalar(0, "SELECT Name FROM Users WHERE Code = ?", {"X1"}).isNull());
        // The same text bound without asTyped() takes the ordinary path and loses its outer
        // blanks: " Smear " is stored as "Smear", and three blanks as the empty text.
        exec(0, "UPDATE Users SET Name = ? WHERE Code = ?", {typed, "X1"});
        QCOMPARE(scalar(0, "SELECT Name FROM Users WHERE Code = ?", {"X1"}).toString(), typed.trimmed());
    }

    void textComparesWithoutCase()
    {
        exec(0, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {"MicroCDiff", "1"});
        // SQLite's built-in case folding covers ASCII letters only, so the accented Ó is what
        // shows that comparison, and upper() further down, reach beyond ASCII on both engines.
        exec(0, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {QStringLiteral("Ólaf"), "2"});
        QCOMPARE(scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {"MICROCDIFF"}).toString(), QStringLiteral("1"));
        QCOMPARE(scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {QStringLiteral("óLAF")}).toString(),
                 QStringLiteral("2"));
        // The C++ literal '\\' is one backslash in the SQL. The ESCAPE clause has to accompany the
        // patterns from likeStarts() and likeContains(), whose escaped signs would otherwise not
        // be read as plain characters on both engines.
        QCOMPARE(scalar(0, "SELECT Contents FROM Options WHERE Description LIKE ? ESCAPE '\\'", {likeStarts("microc")}).toString(),
                 QStringLiteral("1"));
        QCOMPARE(scalar(0, "SELECT Contents FROM Options WHERE upper(Description) = ?", {QStringLiteral("ÓLAF")}).toString(),
                 QStringLiteral("2"));
        // % and _ typed by a user match themselves only.
        exec(0, "INSERT INTO Options (Description, Contents) VALUES (?, ?)", {"100%_done", "3"});
        // Unescaped, the pattern would be %%_% and match every text of at least one character,
        // giving 3. Escaped, it finds just "100%_done".
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Options WHERE Description LIKE ? ESCAPE '\\'", {likeContains("%_")}).toInt(), 1);
    }

    void soundexIsOneAlgorithm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("Robert") << "Robert" << "R163";
        QTest::newRow("Rupert") << "Rupert" << "R163";
        // H does not part two letters of one code: s and c are both 2 and count once, then r gives
        // 6 and f gives 1, hence A261. Treating h like a vowel would give A226.
        QTest::newRow("Ashcraft") << "Ashcraft" << "A261";
        // A vowel does part them: c and z merge into one 2, but k after the a counts again, so m,
        // cz, k give 5, 2, 2.
        QTest::newRow("Tymczak") << "Tymczak" << "T522";
        // The first letter's own code takes part in the merging: P and f are both 1, so f is
        // dropped and s, t, r give 236.
        QTest::newRow("Pfister") << "Pfister" << "P236";
        QTest::newRow("O'Brien") << "O'Brien" << "O165";
        // Short codes are filled up with zeros to four characters, while a text without letters
        // gives the empty text and not zeros.
        QTest::newRow("Lee") << "Lee" << "L000";
        QTest::newRow("no letters") << "123" << "";
        QTest::newRow("lower case") << "ashcraft" << "A261";
        QTest::newRow("blanks, signs and digits passed over") << "  o'b-r1ien, x" << "O165";
        QTest::newRow("long name cut at four") << "Washington Irving" << "W252";
        // Accented letters count as their base letters and the blank does not end the name: O,
        // then S is 2, ll is 4 and b is 1.
        QTest::newRow("accented letters") << "Ó Súilleabháin" << "O241";
        QTest::newRow("accented first letter") << "Šmith" << "S530";
    }
    void soundexIsOneAlgorithm()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(soundex(name), code);
        // The function inside the database has to agree with the program's, since codes from
        // either side may be compared.
        QCOMPARE(scalar(0, "SELECT soundex(?)", {name}).toString(), code);
    }

    // Plain ASCII texts are coded by the database from their bytes: the same code
    // as the program's for every short text over letters of each group, vowels,
    // H, W and Y in both cases, blanks, apostrophes, digits and signs.
    void soundexOfShortTextsIsTheProgramsCode()
    {
        // 17 characters, so the loop below builds 1 + 17 + 289 + 4,913 = 5,220 texts of up to
        // three characters.
        const QString alphabet = QStringLiteral("AbHwYeRtLmNsC' 1-");
        // The empty text is both the seed that the one-character texts grow from and a case to be
        // checked itself.
        QStringList texts{QString()};
        for (int length = 1; length <= 3; ++length) {
            // The loop walks a copy because it appends to texts as it goes. The length test picks
            // out the texts of the round before; without it, shorter ones would be extended again
            // and give duplicates.
            const QStringList shorter = texts;
            for (const QString& t : shorter)
                if (t.size() == length - 1)
                    for (QChar c : alphabet)
                        texts << t + c;
        }
        // It is never committed: the loop only reads, so the rollback at the end of the scope
        // loses nothing.
        Transaction tx(Cnxn(0)); // one transaction: the server answers faster
        for (const QString& t : texts)
            QCOMPARE(scalar(0, "SELECT soundex(?)", {t}).toString(), soundex(t));
    }

    void emptyClientRecordsetIsAtEnd()
    {
        Recordset rs;
        // No row matches, yet the recordset is open and knows its columns. Callers therefore test
        // eof() before reading, because reading a field without a current row raises qv::Error.
        RecOpenClient(0, rs, "SELECT * FROM Users WHERE Name = ?", {"nobody"});
        QVERIFY(rs.isOpen());
        QVERIFY(rs.eof());
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(rs.hasField("MemberOf"));
        QVERIFY_THROWS_EXCEPTION(qv::Error, rs["Name"]);
    }

    void recordsetMovesAndTellsNullFromEmpty()
    {
        // A null QString is bound as the empty text and only nullText() as NULL. Ordered by name,
        // Ann's row holds the empty text and Bob's the NULL.
        exec(0, "INSERT INTO Users (Name, Code, MemberOf) VALUES (?, ?, ?)", {"Ann", "A", QString()});
        exec(0, "INSERT INTO Users (Name, Code, MemberOf) VALUES (?, ?, ?)", {"Bob", "B", nullText()});
        Recordset rs;
        RecOpenClient(0, rs, "SELECT * FROM Users ORDER BY Name");
        QCOMPARE(rs.recordCount(), 2);
        QVERIFY(!rs["MemberOf"].isNull());
        // isEmpty() alone would not settle it; the isNull() check before it shows that Ann's value
        // is a real, empty text.
        QVERIFY(rs["MemberOf"].isEmpty());
        rs.moveNext();
        QVERIFY(rs["MemberOf"].isNull());
        rs.moveNext();
        QVERIFY(rs.eof());
        // Running off the end is not final: moveFirst() makes the first row current again.
        rs.moveFirst();
        QCOMPARE(rs["Name"].toString(), QStringLiteral("Ann"));
        rs.moveLast();
        QCOMPARE(rs["Name"].toString(), QStringLiteral("Bob"));
        // From the last of two rows, the first step back reaches Ann and the second goes before
        // her, which is where bof() turns true.
        rs.movePrevious();
        rs.movePrevious();
        QVERIFY(rs.bof());
    }

    void addNewAndUpdateInPlace()
    {
        Recordset rs;
        // A query that finds nothing is enough to add through: addNew() needs the columns, not a
        // row.
        RecOpenServer(0, rs, "SELECT * FROM Users WHERE Name = ?", {"Cara"});
        QVERIFY(rs.eof());
        rs.addNew();
        rs.setValue("Name", "Cara");
        rs.setValue("Code", "CC");
        rs.setValue("PassDate", QDate(2024, 2, 29));
        // After addNew(), update() inserts, then leaves the recordset on the stored row with the
        // values the database filled in. InUse was not set here and still reads 1.
        rs.update();
        QCOMPARE(rs["InUse"].toInt(), 1); // the default came back
        // The same recordset goes on to change the row it has just added, without being opened
        // again; this update() must hit that row and not insert a second one.
        rs.setValue("Code", "CD");
        rs.update();
        QCOMPARE(scalar(0, "SELECT Code FROM Users WHERE Name = ?", {"cara"}).toString(), QStringLiteral("CD"));
        QCOMPARE(scalar(0, "SELECT PassDate FROM Users WHERE Name = ?", {"cara"}).toDate(), QDate(2024, 2, 29));
    }

    void secondUpdateOfOneRowFails()
    {
        exec(0, "INSERT INTO Users (Name, Code, LogOffDelay) VALUES (?, ?, ?)", {"Dan", "D", 5});
        Connection other;
        QVERIFY(qvtest::openSecond(other));
        Recordset a, b;
        // Both recordsets have to read the row while LogOffDelay is still 5, before either writes.
        // Opening b after a.update() would give it the new row and leave nothing to clash.
        RecOpenServer(0, a, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        RecOpen(other, b, "SELECT * FROM Users WHERE Name = ?", {"Dan"});
        a.setValue("LogOffDelay", 10);
        a.update();
        b.setValue("LogOffDelay", 20);
        // b still rests on the row as it was before a's write, so its update is refused, and the
        // 10 stored by a is not overwritten with 20.
        QVERIFY_THROWS_EXCEPTION(ConcurrencyError, b.update());
        QCOMPARE(scalar(0, "SELECT LogOffDelay FROM Users WHERE Name = ?", {"Dan"}).toInt(), 10);
        other.close();
    }

    // The embedded file removed (its folder deleted) or replaced from outside
    // while a workstation has it open: the open handle still takes writes and
    // reads them back, and they would be lost with it. A save is refused with
    // the file's name instead of being reported saved.
    void aSaveIntoARemovedFileIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("folder removed, a single write") << "folder" << false;
        QTest::newRow("folder removed, inside a transaction") << "folder" << true;
        QTest::newRow("another file put in its place, a single write") << "replaced" << false;
        QTest::newRow("another file put in its place, inside a transaction") << "replaced" << true;
    }
    void aSaveIntoARemovedFileIsRefused()
    {
        QFETCH(QString, what);
        QFETCH(bool, inTransaction);
        if (qvtest::engine() != Engine::SQLite)
            QSKIP("the server keeps no file of the workstation's");
        // The flag flips the lowest bit of the hash, so the two data rows that share one kind of
        // removal still get different folders.
        const QString folder = qvtest::tempDir() + QStringLiteral("/gone-") + QString::number(qHash(what) ^ inTransaction);
        // Clears what an earlier run that broke off may have left, since CREATE TABLE below fails
        // if the table is already there.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        SiteConfig sc = qvtest::config();
        // Only the path differs from the ordinary test configuration, so connection 0 and its file
        // are left out of this.
        sc.path = folder + QStringLiteral("/site.db");
        Connection c;
        QVERIFY(c.open(sc));
        exec(c, "CREATE TABLE Kept (Name TEXT)");
        exec(c, "INSERT INTO Kept (Name) VALUES (?)", {"before"});
        const auto takeAway = [&] {
            if (what == QLatin1String("folder")) {
                QVERIFY(QDir(folder).removeRecursively());
            } else {
                // In the "replaced" case the open handle stays with the renamed file, while an
                // empty file takes over the path. Checking merely that something exists at the
                // path would not notice this.
                QVERIFY(QFile::rename(sc.path, sc.path + QStringLiteral(".old")));
                QFile other(sc.path);
                QVERIFY(other.open(QIODevice::WriteOnly));
            }
        };
        const QString said = QStringLiteral("The database file %1 is no longer there; nothing was saved").arg(sc.path);
        if (inTransaction) {
            Transaction tx(c);
            // This insert is accepted because the file is still in place. The file goes
            // afterwards, so the refusal has to come from commit().
            exec(c, "INSERT INTO Kept (Name) VALUES (?)", {"after"});
            takeAway();
            try {
                tx.commit();
                QFAIL("the commit was reported done");
            } catch (const SqlError& e) {
                QCOMPARE(e.description(), said);
            }
            // tx is still in scope here, so it is the refused commit, not the destructor, that has
            // ended the transaction and brought the depth back to 0.
            QCOMPARE(c.transactionDepth(), 0);
        } else {
            takeAway();
            try {
                // Outside a transaction there is no commit() to refuse, so exec() itself has to
                // raise the error.
                exec(c, "INSERT INTO Kept (Name) VALUES (?)", {"after"});
                QFAIL("the write was reported done");
            } catch (const SqlError& e) {
                QCOMPARE(e.description(), said);
            }
        }
        // Nothing of the refused save is read back either.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Kept WHERE Name = 'after'").toInt(), 0);
        c.close();
        QDir(folder).removeRecursively();
    }

    // A workstation stopped inside a transaction holds a row: another one's write to
    // it fails after the lock wait instead of waiting for as long as the first is stopped.
    void aWriteWaitingForALockFailsInTime()
    {
        if (qvtest::engine() != Engine::PostgreSQL)
            QSKIP("SQLite's busy time-out is the driver's own");
        exec(0, "INSERT INTO Users (Name, Code, LogOffDelay) VALUES (?, ?, ?)", {"Fay", "F", 5});
        Connection other;
        QVERIFY(qvtest::openSecond(other));
        {
            // Never committed, it holds the lock on Fay's row throughout the wait and gives it up
            // by rolling back at the end of the block, before the second connection is closed.
            Transaction frozen(Cnxn(0));
            exec(0, "UPDATE Users SET LogOffDelay = ? WHERE Name = ?", {6, "Fay"});
            // Started after the first update, so that only the wait of the second connection is
            // measured.
            QElapsedTimer waited;
            waited.start();
            QVERIFY_THROWS_EXCEPTION(SqlError, exec(other, "UPDATE Users SET LogOffDelay = ? WHERE Name = ?", {7, "Fay"}));
            // The wait is ten seconds.
            QVERIFY2(waited.elapsed() >= 9500 && waited.elapsed() < 15000,
                     qPrintable(QString::number(waited.elapsed())));
        }
        other.close();
    }

    // A transaction open when the connection is lost fails whole: nothing of it
    // is stored, and the connection is opened again only once it has ended. A
    // connection closed on purpose stays closed.
    void aLostConnectionIsNotOpenedAgainInsideATransaction()
    {
        if (qvtest::engine() != Engine::PostgreSQL)
            QSKIP("needs a server");
        // Both are extra connections: one is about to be cut off by the server, and connection 0,
        // which the other tests use, must not be the one.
        Connection mine, other;
        QVERIFY(qvtest::openSecond(mine));
        QVERIFY(qvtest::openSecond(other));
        {
            Transaction tx(mine);
            exec(mine, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"Gus", "G"});
            // The number of the server process behind this connection; it has to be read while the
            // connection is still alive.
            const qint64 pid = scalar(mine, "SELECT pg_backend_pid()").toLongLong();
            scalar(other, "SELECT pg_terminate_backend(?)", {pid});
            // pg_terminate_backend() only sends a signal, so the process may live a little longer.
            // The loop waits until it is gone from pg_stat_activity, for at most 100 times 20 ms,
            // or two seconds.
            for (int i = 0; i < 100 && exists(other, "SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid}); ++i)
                QTest::qWait(20);
            // The first statement after the loss reports it as such. Were the connection quietly
            // opened again here, Hal would be stored without Gus, half of one transaction.
            QVERIFY_THROWS_EXCEPTION(ConnectionLostError, exec(mine, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"Hal", "H"}));
            // Still inside the lost transaction, so even a harmless read has to fail and not bring
            // the connection back.
            QVERIFY_THROWS_EXCEPTION(SqlError, scalar(mine, "SELECT 1"));
        }
        // With the block left, the same Connection works again without an explicit open. Gus went
        // with the server's session and Hal was never accepted.
        QCOMPARE(scalar(mine, "SELECT COUNT(*) FROM Users WHERE Name IN ('Gus', 'Hal')").toInt(), 0);
        mine.close();
        // Here the connection was closed by close(), not lost, so the statement must fail without
        // opening it again.
        QVERIFY_THROWS_EXCEPTION(SqlError, scalar(mine, "SELECT 1"));
        QVERIFY(!mine.isOpen());
        other.close();
    }

    void timesRoundTripInLocalTime()
    {
        const QDateTime t(QDate(2001, 5, 4), QTime(13, 45, 10));
        exec(0, "INSERT INTO Users (Name, PassDate) VALUES (?, ?)", {"Eve", t});
        QCOMPARE(scalar(0, "SELECT PassDate FROM Users WHERE Name = ?", {"Eve"}).toDateTime(), t);
        // Whole-day ranges: a time late in the day stays inside.
        exec(0, "UPDATE Users SET PassDate = ? WHERE Name = ?", {QDateTime(QDate(2001, 5, 4), QTime(23, 59, 30)), "Eve"});
        // The range includes its start and excludes its end: 23:59:30 on 4 May is before 5 May at
        // midnight and is counted. An upper bound of "<= 4 May" would miss it.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users WHERE PassDate >= ? AND PassDate < ?",
                        {QDate(2001, 5, 4), QDate(2001, 5, 5)}).toInt(), 1);
        // The server's time is local like ours.
        const QDateTime server = scalar(0, "SELECT " + Cnxn(0).dialect().now()).toDateTime();
        // Two minutes allow for clocks that differ a little, while a server answering in another
        // time zone would be off by a half hour or more and fail.
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void timestampTextsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 25, 7));
        QTest::newRow("stored form") << QStringLiteral("2024-03-05 14:25:07") << t;
        QTest::newRow("with T") << QStringLiteral("2024-03-05T14:25:07") << t;
        QTest::newRow("blanks around") << QStringLiteral(" 2024-03-05 14:25:07 ") << t;
        QTest::newRow("milliseconds") << QStringLiteral("2024-03-05 14:25:07.250")
                                      << QDateTime(QDate(2024, 3, 5), QTime(14, 25, 7, 250));
        // A date without a time reads as midnight at the start of that day.
        QTest::newRow("date only") << QStringLiteral("2024-03-05") << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        // Texts in the right form but with impossible numbers are expected as a default QDateTime,
        // which is invalid; they must not roll over to 1 March.
        QTest::newRow("no such day") << QStringLiteral("2024-02-30 10:00:00") << QDateTime();
        QTest::newRow("no such hour") << QStringLiteral("2024-02-03 25:00:00") << QDateTime();
        QTest::newRow("letters") << QStringLiteral("2024-0a-05 14:25:07") << QDateTime();
        QTest::newRow("other form") << QStringLiteral("05/03/2024 14:25:07") << QDateTime();
    }
    // Dates kept as text (SQLite) read back as local times; anything else is no date.
    void timestampTextsRead()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // The Field is made straight from a text, so this checks the conversion alone, without
        // either database.
        const QDateTime got = Field(QVariant(text)).toDateTime();
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(got, expected);
            // QDateTime compares instants, so a value held in UTC could equal the expected one;
            // the time spec has to be checked on its own.
            QCOMPARE(got.timeSpec(), Qt::LocalTime);
        }
    }

    // A wall-clock time the clock skips (Europe/Dublin, 29 March 2026, 01:00 to
    // 01:59), as an outside program writes it, is read on both engines as the
    // first instant after the skipped hour, never as no time; the hour that
    // comes twice in autumn reads as it stands.
    void aTimeTheClockSkipsReadsAsTheInstantAfter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("read");
        const QDate spring(2026, 3, 29);
        // All three times within the skipped hour collapse to 02:00; the minutes past one are not
        // carried over to 02:30.
        QTest::newRow("in the skipped hour") << "2026-03-29 01:30:00" << QDateTime(spring, QTime(2, 0));
        QTest::newRow("its first second") << "2026-03-29 01:00:00" << QDateTime(spring, QTime(2, 0));
        QTest::newRow("its last second") << "2026-03-29 01:59:59" << QDateTime(spring, QTime(2, 0));
        QTest::newRow("just before it") << "2026-03-29 00:59:59" << QDateTime(spring, QTime(0, 59, 59));
        QTest::newRow("just after it") << "2026-03-29 02:00:00" << QDateTime(spring, QTime(2, 0));
        QTest::newRow("the autumn hour") << "2026-10-25 01:30:00" << QDateTime(QDate(2026, 10, 25), QTime(1, 30));
    }
    void aTimeTheClockSkipsReadsAsTheInstantAfter()
    {
        // Qt calls a local time that the clock skips invalid, which serves here to find out
        // whether the machine's zone has the gap at all.
        if (QDateTime(QDate(2026, 3, 29), QTime(1, 30)).isValid())
            QSKIP("The workstation's clock skips no hour that night (TZ=Europe/Dublin, as test.sh sets it)");
        QFETCH(QString, stored);
        QFETCH(QDateTime, read);
        // The time is bound as a text because a QDateTime could not carry a wall-clock time that
        // doesn't exist in this zone.
        exec(0, "INSERT INTO Users (Name, PassDate) VALUES (?, ?)", {"Ida", stored});
        // The column is read twice, once in the type the driver returns and once cast to text,
        // since Field converts the two in different ways and both must land on the same instant.
        const QString sql = QStringLiteral("SELECT PassDate, %1 AS AsText FROM Users WHERE Name = ?")
                                .arg(Cnxn(0).dialect().castText(QStringLiteral("PassDate")));
        const Row r = rows(0, sql, {"Ida"}).value(0);
        for (const char* column : {"PassDate", "AsText"}) {
            const Field& f = r[QLatin1String(column)];
            QVERIFY2(f.toDateTime().isValid(), column);
            QCOMPARE(f.toDateTime(), read);
            // The date and the pair of date and time must follow the corrected instant too: a
            // stored 01:30 gives 29 March and 02:00 from each accessor.
            QCOMPARE(f.toDate(), read.date());
            QCOMPARE(f.toDateAndTime(), std::make_pair(read.date(), read.time()));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        try {
            Transaction tx;
            exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Fay"});
            {
                Transaction inner;
                exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Gus"});
            } // inner rolled back
            // The missing table raises an error that skips the commit, so Fay's row is rolled back
            // while the exception leaves the block.
            exec(0, "INSERT INTO NoSuchTable (x) VALUES (1)");
            tx.commit();
        } catch (const SqlError& e) {
            QVERIFY(e.sql().contains("NoSuchTable"));
        }
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 0);
        {
            Transaction tx;
            exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Fay"});
            {
                // Given up without a commit, the inner transaction takes only its own insert with
                // it. The outer one can still commit, which leaves Fay as the single row.
                Transaction inner;
                exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Gus"});
            }
            tx.commit();
        }
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 1);
    }

    // A part joined to the transaction around it sends nothing of its own; when
    // it fails and the failure is caught, the rest is not stored alone.
    void aJoinedPartStandsOrFallsWithTheWhole_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("statements");
        // The four are the begin, the two inserts and the commit; a savepoint for the joined part
        // would have added to them.
        QTest::newRow("committed: stored with the rest, no savepoint")
            << "committed" << true << QStringList{"Fay", "Gus"} << 4;
        // The begin and the two inserts make three, as no commit is sent; the rollback does not
        // enter the count.
        QTest::newRow("failed and caught: nothing stored, the commit raises")
            << "failed" << false << QStringList{} << 3;
        // Begin, Fay's insert, the savepoint, Gus's insert and the commit make five.
        QTest::newRow("failed inside a savepoint given up: the rest is stored")
            << "failed in savepoint" << true << QStringList{"Fay"} << 5;
        QTest::newRow("alone: a transaction of its own")
            << "alone" << true << QStringList{"Gus"} << 3;
    }
    void aJoinedPartStandsOrFallsWithTheWhole()
    {
        QFETCH(QString, part);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, stored);
        QFETCH(int, statements);
        const auto joined = [&](bool fail) {
            // With a transaction already open this becomes part of it; with none open, as in the
            // "alone" case, it begins and commits one itself.
            Transaction j(Cnxn(0), Nesting::Join);
            exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Gus"});
            if (fail)
                throw qv::Error("refused");
            j.commit();
        };
        countStatements(true);
        // Taken as a starting point because the counter need not stand at zero; only the
        // difference is compared.
        const qint64 before = statementCount().statements;
        bool committed = true;
        if (part == "alone") {
            joined(false);
        } else {
            try {
                Transaction tx;
                exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Fay"});
                try {
                    if (part == "failed in savepoint") {
                        // When joined() throws, this is unwound uncommitted and rolls back to its
                        // savepoint. That undoes the failed part completely, so tx is free to
                        // commit Fay.
                        Transaction step;
                        joined(true);
                    } else {
                        joined(part == "failed");
                    }
                } catch (const qv::Error&) {
                }
                // After a joined part has failed with no savepoint around it, this raises instead
                // of storing Fay without Gus, and committed turns false.
                tx.commit();
            } catch (const qv::Error&) {
                committed = false;
            }
        }
        // Read before the checking queries below, which would otherwise be counted as well.
        const qint64 sent = statementCount().statements - before;
        countStatements(false);
        QCOMPARE(committed, outerCommits);
        QCOMPARE(sent, qint64(statements));
        QStringList names;
        for (const Row& r : rows(0, "SELECT Name FROM Users ORDER BY Name"))
            names << r["Name"].toString();
        QCOMPARE(names, stored);
        // The connection is fit for the next transaction.
        Transaction next;
        exec(0, "INSERT INTO Users (Name) VALUES (?)", {"Hal"});
        next.commit();
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users WHERE Name = 'Hal'").toInt(), 1);
    }

    void upsertAndInsertReturning()
    {
        upsert(Cnxn(0), "Users", {"Name"}, {{"Name", "Hal"}, {"Code", "H1"}});
        // The key is compared without case, so "HAL" meets the stored "Hal": the row is updated to
        // H2 and no second one appears.
        upsert(Cnxn(0), "Users", {"Name"}, {{"Name", "HAL"}, {"Code", "H2"}});
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 1);
        QCOMPARE(scalar(0, "SELECT Code FROM Users").toString(), QStringLiteral("H2"));
        // The generated OptionID comes back from the insert itself. Nothing else inserts in
        // between, so the second is exactly one higher.
        const qint64 a = insertReturning(Cnxn(0), "Options", {{"Description", "A"}}, "OptionID").toLongLong();
        const qint64 b = insertReturning(Cnxn(0), "Options", {{"Description", "B"}}, "OptionID").toLongLong();
        QVERIFY(a > 0);
        QCOMPARE(b, a + 1);
    }

    // Lists of rows: spread over several statements where they carry many
    // values, typed values and NULLs kept; a stored key is updated in the columns
    // asked for only; a row of the wrong width is refused before anything is written.
    void rowListsInsertAndUpdate()
    {
        const QStringList cols{"SampleID", "IsolateNumber", "AntibioticCode", "RSI", "RunDateTime", "UserName"};
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30));
        QList<Params> list;
        // The codes run from A000 to A399, with the number padded to three digits so that each key
        // is distinct and of equal length.
        for (int i = 0; i < 400; ++i) // 2,400 values
            list << Params{qint64(7), 1, QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), "S", at, "Ann"};
        list << Params{qint64(7), 2, "X", nullText(), nullDateTime(), "Ann"};
        // The result adds up the rows of all the statements sent: 400 plus the one with NULLs.
        QCOMPARE(insertRows(Cnxn(0), "Sensitivities", cols, list), qint64(401));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Sensitivities WHERE SampleID = 7").toInt(), 401);
        // A399 is the last of the large group, so it shows that values stay with their own row and
        // column when the list is spread over statements.
        QCOMPARE(scalar(0, "SELECT RunDateTime FROM Sensitivities WHERE AntibioticCode = 'A399'").toDateTime(), at);
        QVERIFY(scalar(0, "SELECT RSI FROM Sensitivities WHERE AntibioticCode = 'X'").isNull());
        QVERIFY(scalar(0, "SELECT RunDateTime FROM Sensitivities WHERE AntibioticCode = 'X'").isNull());

        // The first two keys are already stored and the third is new, so one call has to update
        // and insert.
        const QList<Params> changes{{qint64(7), 1, "A000", "R", at.addDays(1), "Bob"},
                                    {qint64(7), 2, "X", "I", at, "Bob"},
                                    {qint64(7), 2, "Y", "S", at, "Bob"}};
        // The last argument names the columns that a stored row may change: A000 gets R but keeps
        // Ann and its old time, though the list says Bob and a day later. Y is inserted whole,
        // with Bob.
        upsertRows(Cnxn(0), "Sensitivities", {"SampleID", "IsolateNumber", "AntibioticCode"}, cols, changes, {"RSI"});
        const auto got = rows(0, "SELECT AntibioticCode, RSI, UserName, RunDateTime FROM Sensitivities "
                                 "WHERE SampleID = 7 AND (IsolateNumber = 2 OR AntibioticCode = 'A000') "
                                 "ORDER BY AntibioticCode");
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0]["RSI"].toString(), QStringLiteral("R"));
        QCOMPARE(got[0]["UserName"].toString(), QStringLiteral("Ann"));
        QCOMPARE(got[0]["RunDateTime"].toDateTime(), at);
        QCOMPARE(got[1]["RSI"].toString(), QStringLiteral("I"));
        QCOMPARE(got[2]["AntibioticCode"].toString(), QStringLiteral("Y"));
        QCOMPARE(got[2]["UserName"].toString(), QStringLiteral("Bob"));

        // The second row has two values for six columns. The first row is sound, but it must not
        // be stored either, hence the count of 0 for sample 8.
        QVERIFY_THROWS_EXCEPTION(SqlError, insertRows(Cnxn(0), "Sensitivities", cols,
                                                      {Params{qint64(8), 1, "Z", "S", at, "Ann"}, Params{qint64(8), 1}}));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Sensitivities WHERE SampleID = 8").toInt(), 0);
        // An empty list is allowed and reports 0 rows; it must not end up as an INSERT without
        // values.
        QCOMPARE(insertRows(Cnxn(0), "Sensitivities", cols, {}), qint64(0));
    }

    void auditCopyKeepsTheOldRow()
    {
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"Ivy", "I1"});
        // Set before the two writes that make audit copies, since ArchivedBy is taken from it. The
        // insert above leaves no copy.
        Cnxn(0).setAuditUser("Manager One");
        exec(0, "UPDATE Users SET Code = ? WHERE Name = ?", {"I2", "Ivy"});
        exec(0, "DELETE FROM Users WHERE Name = ?", {"Ivy"});
        const auto rs = rows(0, "SELECT Code, ArchivedBy, ArchiveDateTime FROM UsersAudit ORDER BY Code");
        // One copy from the update and one from the delete, each holding the row as it was before:
        // I1 first, then I2.
        QCOMPARE(rs.size(), 2);
        QCOMPARE(rs[0]["Code"].toString(), QStringLiteral("I1"));
        QCOMPARE(rs[1]["Code"].toString(), QStringLiteral("I2"));
        QCOMPARE(rs[0]["ArchivedBy"].toString(), QStringLiteral("Manager One"));
        QVERIFY(rs[0]["ArchiveDateTime"].toDateTime().isValid());
    }

    void catalogueKnowsTablesAndColumns()
    {
        QVERIFY(tableExists(Cnxn(0), "errorlog"));
        QVERIFY(!tableExists(Cnxn(0), "NoSuchTable"));
        const QStringList cols = columns(Cnxn(0), "Users");
        // Lowered before comparing because PostgreSQL folds unquoted names to lower case, while
        // SQLite keeps them as written.
        QCOMPARE(cols.first().toLower(), QStringLiteral("name"));
        QVERIFY(columnExists(Cnxn(0), "Users", "PASSDATE"));
        QVERIFY(!columnExists(Cnxn(0), "Users", "Nothing"));
    }

    // A read is kept prepared with its column names; a column added to the table
    // since is read with the rest.
    void aKeptReadSeesAColumnAddedSince()
    {
        exec(0, "CREATE TEMP TABLE KeptRead (K INTEGER, A TEXT)");
        exec(0, "INSERT INTO KeptRead (K, A) VALUES (?, ?)", {1, "one"});
        // One text is used for both reads, so that the second meets the statement kept from the
        // first. SELECT * leaves the list of columns to the table.
        const QString sql = QStringLiteral("SELECT * FROM KeptRead WHERE K = ?");
        QCOMPARE(rows(0, sql, {1}).first()["A"].toString(), QStringLiteral("one"));
        // PostgreSQL refuses to run a prepared statement whose result columns have changed, so the
        // kept read has to be prepared afresh, not merely given new names.
        exec(0, "ALTER TABLE KeptRead ADD COLUMN Extra TEXT");
        exec(0, "UPDATE KeptRead SET Extra = ? WHERE K = ?", {"more", 1});
        const auto again = rows(0, sql, {1});
        // K, A and Extra; names kept from the first read would give two.
        QCOMPARE(again.first().count(), 3);
        QCOMPARE(again.first()["Extra"].toString(), QStringLiteral("more"));
        QCOMPARE(again.first()["A"].toString(), QStringLiteral("one"));
        exec(0, "DROP TABLE KeptRead");
    }

    void aReadBesideRunsOnAConnectionOfItsOwn()
    {
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {QStringLiteral("Ólaf"), "A1"});
        countStatements(true);
        const qint64 before = statementCount().statements;
        {
            // It sees what is committed, with the site's own text comparison,
            // and not what a transaction of the caller has yet to commit.
            Transaction tx;
            // Gus matches the search below through "b2", as codes compare without case. He is
            // missing from the result only because his row isn't committed yet.
            exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"Gus", "B2"});
            Beside<QStringList> names(0, [](Connection& c) {
                QStringList out;
                forEach(c, "SELECT Name FROM Users WHERE Name = ? OR Code = ? ORDER BY Name",
                        {QStringLiteral("óLAF"), "b2"}, [&](const Row& r) {
                            out << r[0].toString();
                            return true;
                        });
                return out;
            });
            QCOMPARE(names.get(), QStringList{QStringLiteral("Ólaf")});
        }
        // The begin, the insert and the read beside make three, so statements sent on the other
        // connection are counted too.
        QVERIFY(statementCount().statements - before >= 3);
        countStatements(false);

        // What the read raises is raised again by get().
        Beside<int> failing(0, [](Connection& c) { return scalar(c, "SELECT x FROM NoSuchTable").toInt(); });
        try {
            failing.get();
            QFAIL("no error raised");
        } catch (const SqlError& e) {
            QVERIFY(e.sql().contains("NoSuchTable"));
        }
    }

    // The connection of a read beside is kept for the next one (a temporary
    // table lives as long as the connection that made it), sees what was
    // committed since, and goes when the site's own connection is opened
    // again or a read on it fails.
    void aConnectionBesideIsKeptTillItsSiteCloses()
    {
        const auto makeTable = [] {
            Beside<bool>(0, [](Connection& c) {
                exec(c, "CREATE TEMP TABLE BesideKept (N INTEGER)");
                return true;
            }).get();
        };
        // Tells whether the connection is still the same one: another connection does not see the
        // temporary table, and its error is turned into false.
        const auto tableKept = [] {
            return Beside<bool>(0, [](Connection& c) {
                       try {
                           scalar(c, "SELECT COUNT(*) FROM BesideKept");
                           return true;
                       } catch (const SqlError&) {
                           return false;
                       }
                   }).get();
        };
        const auto users = [] {
            return Beside<int>(0, [](Connection& c) { return scalar(c, "SELECT COUNT(*) FROM Users").toInt(); }).get();
        };
        makeTable();
        QVERIFY(tableKept());
        // At least one and not exactly one, as earlier reads may have left further connections
        // behind.
        QVERIFY(beside::keptConnections() >= 1);
        const int before = users();
        exec(0, "INSERT INTO Users (Name, Code) VALUES (?, ?)", {"Kept", "K1"});
        // The kept connection must not hold on to an old view of the data: the row committed a
        // moment ago raises its count by one.
        QCOMPARE(users(), before + 1);
        QVERIFY(tableKept());

        {
            // Opens the site's connection again with the same configuration. Even so, the
            // connections kept beside the former one must be gone at once.
            qvtest::WorkingSiteSwap again(Cnxn(0).config());
            QVERIFY(again.ok());
            QCOMPARE(beside::keptConnections(), 0);
            QVERIFY(!tableKept());
        }

        // The table has to be made again, as the earlier one went with its connection; CREATE
        // would fail if that connection were still in use.
        makeTable();
        // This time the error leaves the function given to Beside, and that is what must cost the
        // connection its place.
        QVERIFY_THROWS_EXCEPTION(SqlError, Beside<int>(0, [](Connection& c) {
                                               return scalar(c, "SELECT x FROM NoSuchTable").toInt();
                                           }).get());
        QVERIFY(!tableKept());
    }

    void refusedStatementCarriesItsText()
    {
        try {
            exec(0, "SELECT nothing FROM Nowhere WHERE x = ?", {1});
            QFAIL("no error raised");
        } catch (const SqlError& e) {
            // The error carries the statement as it was written, with its question mark and
            // without the bound value.
            QCOMPARE(e.sql(), QStringLiteral("SELECT nothing FROM Nowhere WHERE x = ?"));
            QVERIFY(e.line() > 0);
            QVERIFY(!e.description().isEmpty());
        }
    }

    // A key already stored is told apart from every other refusal on both
    // engines; a guarded write that meets one gives up only its own step, and
    // the caller's transaction reads on and commits its other work.
    void aTakenKeyIsToldApartFromOtherRefusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a primary key taken") << "INSERT INTO Lists (ListType, Code, Text) VALUES ('ST', 'SE', 'Again')"
                                             << true;
        // Keys ignore case like every other comparison of text, so 'st', 'se' clashes with the
        // stored 'ST', 'SE'.
        QTest::newRow("a primary key taken in another letter case")
            << "INSERT INTO Lists (ListType, Code, Text) VALUES ('st', 'se', 'Again')" << true;
        QTest::newRow("a unique key taken") << "INSERT INTO Controls (ControlName, Parameter) VALUES ('QC1', 'NA')" << true;
        // A missing value breaks a constraint as well, so both engines report it in the same
        // family of errors as a taken key; testing for the family alone would confuse the two.
        QTest::newRow("a missing value is not") << "INSERT INTO Clinicians (Code, HospitalCode) VALUES (NULL, 'E')"
                                                << false;
        QTest::newRow("a missing table is not") << "INSERT INTO NoSuchTable (Code) VALUES ('x')" << false;
    }
    void aTakenKeyIsToldApartFromOtherRefusals()
    {
        QFETCH(QString, sql);
        QFETCH(bool, taken);
        // These two rows are what the first three statements of the data table collide with.
        exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('ST', 'SE', 'Serum')");
        exec(0, "INSERT INTO Controls (ControlName, Parameter) VALUES ('QC1', 'NA')");
        try {
            exec(0, sql);
            QFAIL("no error raised");
        } catch (const UniqueViolation&) {
            QVERIFY(taken);
        } catch (const SqlError& e) {
            QVERIFY2(!taken, qPrintable(e.description()));
        }

        Transaction tx;
        // Work done before the guarded write. On PostgreSQL a failed statement blocks the rest of
        // its transaction unless a savepoint is rolled back, so this row survives only if the
        // guard confines the failure.
        exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('ST', 'PL', 'Plasma')");
        bool written = false;
        const auto write = [&] { exec(0, sql); };
        // A taken key comes back as false, without an exception; any other refusal passes through
        // the guard to the caller.
        if (taken)
            written = writeUnlessTaken(Cnxn(0), write);
        else
            QVERIFY_THROWS_EXCEPTION(SqlError, writeUnlessTaken(Cnxn(0), write));
        QVERIFY(!written);
        if (!taken)
            return; // the caller's transaction is spoilt, as by any failure
        // Serum and Plasma. That the count can be read at all shows the transaction is still
        // usable after the refused write.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Lists").toInt(), 2);
        tx.commit();
        QCOMPARE(scalar(0, "SELECT Text FROM Lists WHERE Code = 'PL'").toString(), QStringLiteral("Plasma"));
    }
};

// The moc output is included after this because a Q_OBJECT class declared in a .cpp file needs it
// compiled into the same file.
QV_TEST(TestDb)
#include "tst_db.moc"
