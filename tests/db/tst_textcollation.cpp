// The embedded file as SQLite's own tools see it. Its text columns compare
// case-blind beyond ASCII under the program's own collation: a tool without
// it (the command-line shell, another program) finds nothing wrong that is
// not, and cannot reorder the text indexes by its ASCII-only NOCASE, which
// would hide rows from the program's look-ups. An older file declaring NOCASE
// is brought over by the upkeep.
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqliteFunctions.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/ExampleData.h"
#include "support/TestSupport.h"
#include <QTest>
#include <sqlite3.h>

using namespace db;

namespace tst_textcollation {

// The file opened as SQLite's own shell opens it: no collation and no function
// of the program's.
class PlainSqlite {
public:
    explicit PlainSqlite(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_h, 10000);
    }
    // The program's loadable extension loaded as the shell's ".load" loads
    // it: by file, its entry point found from the file's name. Empty when
    // loaded, else SQLite's message.
    QString load(const QString& extension)
    {
        sqlite3_db_config(m_h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
        char* message = nullptr;
        if (sqlite3_load_extension(m_h, extension.toUtf8().constData(), nullptr, &message) == SQLITE_OK)
            return QString();
        const QString why = message ? QString::fromUtf8(message) : QStringLiteral("not loaded");
        sqlite3_free(message);
        return why;
    }
    ~PlainSqlite() { sqlite3_close(m_h); }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;
    // The first column of every row, one a line; "refused: <message>" when
    // the statement fails.
    QString run(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        QStringList out;
        int rc = sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_OK)
            return QStringLiteral("refused: ") + QString::fromUtf8(sqlite3_errmsg(m_h));
        return out.join(QLatin1Char('\n'));
    }

private:
    sqlite3* m_h = nullptr;
};

// The extension as the build leaves it beside the program, without the file
// ending, as the README's ".load" names it.
QString extensionFile()
{
    QString file = QStringLiteral(QV_SQLITE_EXTENSION_FILE);
    return file.left(file.lastIndexOf(QLatin1Char('.')));
}

// One patient's three samples, her name typed three ways, among neighbours
// whose names sort between them once case is told apart; their numbers from
// `first` on.
void storePatients(Connection& c, qint64 first = 1)
{
    const QDate dob(1961, 3, 14);
    const QList<std::pair<qint64, QString>> samples = {
        {1, QStringLiteral("Ó Súilleabháin, Seán")}, {2, QStringLiteral("ó súilleabháin, seán")},
        {3, QStringLiteral("Ó SÚILLEABHÁIN, SEÁN")}, {4, QStringLiteral("O Sullivan, Sean")},
        {5, QStringLiteral("Ó Sé, Áine")},             {6, QStringLiteral("ó sé, áine")},
        {7, QStringLiteral("Óg, Éamon")},               {8, QStringLiteral("Zed, Ann")},
        {9, QStringLiteral("Úna, Bríd")},               {10, QStringLiteral("ú, b")},
    };
    Transaction tx(c);
    for (const auto& [id, name] : samples)
        exec(c, "INSERT INTO Demographics (SampleID, PatName, DoB) VALUES (?, ?, ?)", {id + first - 1, name, dob});
    tx.commit();
}

int samplesOfSean(Connection& c, const QString& typed)
{
    return scalar(c, "SELECT COUNT(*) FROM Demographics WHERE PatName = ? AND DoB = ?", {typed, QDate(1961, 3, 14)})
        .toInt();
}

const QString seanTyped[] = {QStringLiteral("ó súilleabháin, seán"), QStringLiteral("Ó SÚILLEABHÁIN, SEÁN")};

// The file declares its text columns NOCASE again, as files made before the
// program's collation had its name did.
void makeOlder(Connection& c)
{
    Transaction tx(c);
    const qint64 version = scalar(c, "PRAGMA schema_version").toLongLong();
    exec(c, "PRAGMA writable_schema = ON");
    const QString own = QStringLiteral("COLLATE ") + QLatin1String(TextCollation);
    exec(c, "UPDATE sqlite_master SET sql = replace(sql, ?, 'COLLATE NOCASE') WHERE instr(sql, ?) > 0", {own, own});
    exec(c, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    exec(c, "PRAGMA writable_schema = OFF");
    tx.commit();
}

} // namespace tst_textcollation

using namespace tst_textcollation;

class TestTextCollation : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // What SQLite's own shell does to the file after names with fadas were
    // stored in mixed case: it finds the file sound or refuses for want of the
    // program's collation; it never reports rows missing, and never leaves
    // the program's look-up short of a sample.
    void sqlitesOwnToolsFindNothingWrongAndReorderNothing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("integrity check") << "PRAGMA integrity_check";
        QTest::newRow("quick check") << "PRAGMA quick_check";
        QTest::newRow("vacuum") << "VACUUM";
        QTest::newRow("reindex") << "REINDEX";
        QTest::newRow("an outside program's insert")
            << "INSERT INTO Demographics (SampleID, PatName) VALUES (99, 'Ó Súilleabháin, Seán')";
    }
    void sqlitesOwnToolsFindNothingWrongAndReorderNothing()
    {
        QFETCH(QString, statement);
        if (qvtest::engine() != Engine::SQLite)
            QSKIP("the server has no file for another tool to open");
        Connection& c = qvtest::conn();
        storePatients(c);
        {
            PlainSqlite shell(qvtest::config().path);
            const QString answer = shell.run(statement);
            QVERIFY2(answer.isEmpty() || answer == QLatin1String("ok")
                         || answer == QStringLiteral("refused: no such collation sequence: ") + QLatin1String(TextCollation),
                     qPrintable(answer));
        }
        for (const QString& typed : seanTyped)
            QCOMPARE(samplesOfSean(c, typed), 3);
        QCOMPARE(scalar(c, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    // The example file opened by SQLite's own shell with the program's
    // extension loaded: it reads what the program reads, finds the file sound,
    // and a name it stores or looks up compares as the program compares it,
    // fadas and case alike, so its writes leave the indexes in the program's
    // order.
    void sqlitesOwnToolsReadCheckAndWriteTheFileWithTheExtension()
    {
        if (qvtest::engine() != Engine::SQLite)
            QSKIP("the server has no file for another tool to open");
        Connection& c = qvtest::conn();
        qv::loadExampleData(c);
        qv::loadExampleSamples(c);
        storePatients(c, 9001);
        const QString ordered = QStringLiteral("SELECT PatName FROM Demographics ORDER BY PatName, SampleID");
        const auto listed = [&] {
            QStringList names;
            for (const Row& r : rows(c, ordered))
                names << r[0].toString();
            return names.join(QLatin1Char('\n'));
        };

        PlainSqlite shell(qvtest::config().path);
        QCOMPARE(shell.load(extensionFile()), QString());
        QCOMPARE(shell.run("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(shell.run("SELECT COUNT(*) FROM Options"), scalar(c, "SELECT COUNT(*) FROM Options").toString());
        QCOMPARE(shell.run(ordered), listed());
        // A look-up by name typed otherwise finds what the program's finds.
        for (const QString& typed : seanTyped)
            QCOMPARE(shell.run(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE PatName = '%1' AND DoB = '1961-03-14 00:00:00'")
                                   .arg(typed)),
                     QString::number(samplesOfSean(c, typed)));
        QCOMPARE(shell.run("SELECT COUNT(*) FROM Demographics WHERE PatName LIKE 'ó sú%'"),
                 scalar(c, "SELECT COUNT(*) FROM Demographics WHERE PatName LIKE ?", {QStringLiteral("Ó SÚ%")}).toString());

        // What the shell stores, the program finds typed any way, and the
        // other way round; an audited table takes the shell's row too.
        QCOMPARE(shell.run("INSERT INTO Demographics (SampleID, PatName, DoB) "
                           "VALUES (9099, 'Ó SÚILLEABHÁIN, SEÁN', '1961-03-14 00:00:00')"),
                 QString());
        QCOMPARE(shell.run("INSERT INTO Options (Description, Contents) VALUES ('ÉTIQUETTE', '1')"), QString());
        for (const QString& typed : seanTyped)
            QCOMPARE(samplesOfSean(c, typed), 4);
        QCOMPARE(scalar(c, "SELECT Contents FROM Options WHERE Description = ?", {QStringLiteral("étiquette")}).toString(),
                 QStringLiteral("1"));
        exec(c, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, ?)", {qint64(9100), QStringLiteral("Ní Bhriain, Órla")});
        QCOMPARE(shell.run("SELECT SampleID FROM Demographics WHERE PatName = 'NÍ BHRIAIN, ÓRLA'"), QStringLiteral("9100"));
        QCOMPARE(shell.run(ordered), listed());
        QCOMPARE(shell.run("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(scalar(c, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    // An older file, its text indexes reordered by the shell's VACUUM: the
    // upkeep moves its declarations to the program's collation and builds the
    // indexes again, and a second run finds nothing to do.
    void anOlderFileIsBroughtOverByTheUpkeep()
    {
        if (qvtest::engine() != Engine::SQLite)
            QSKIP("the server's text columns are citext");
        const SiteConfig sc = qvtest::createScratch(QStringLiteral("older_collation"));
        {
            Connection c;
            QVERIFY(c.open(sc));
            schema::createMissing(c);
            makeOlder(c);
            storePatients(c);
            {
                PlainSqlite shell(sc.path);
                // The shell takes NOCASE for ASCII only: the program's order is damage to it.
                QVERIFY(shell.run("PRAGMA integrity_check") != QLatin1String("ok"));
                QCOMPARE(shell.run("VACUUM"), QString());
            }
            QVERIFY(scalar(c, "PRAGMA integrity_check").toString() != QLatin1String("ok"));

            QVERIFY(schema::bringTextCollationOver(c));
            QCOMPARE(scalar(c, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            for (const QString& typed : seanTyped)
                QCOMPARE(samplesOfSean(c, typed), 3);
            QCOMPARE(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE instr(sql, 'COLLATE NOCASE') > 0").toInt(), 0);
            QVERIFY(!schema::bringTextCollationOver(c));
            {
                PlainSqlite shell(sc.path);
                QCOMPARE(shell.run("PRAGMA integrity_check"),
                         QStringLiteral("refused: no such collation sequence: ") + QLatin1String(TextCollation));
            }
        }
        // Another connection, opened afresh, reads the brought-over file.
        Connection again;
        QVERIFY(again.open(sc));
        QCOMPARE(samplesOfSean(again, seanTyped[0]), 3);
        again.close();
        qvtest::dropScratch(sc);
    }
};

QV_TEST(TestTextCollation)
#include "tst_textcollation.moc"
