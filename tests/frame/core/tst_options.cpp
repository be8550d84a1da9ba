// The options store: loading system and user options, single reads and writes.
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "db/schema/Schema.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"
#include <QFile>
#include <QTest>

namespace {

// The working site's value of a loaded key, as text ("true", "7300", "0.063").
QString valueOf(const QString& key)
{
// Each entry of the option lists becomes one if: when the key equals the entry's name, the value
// of its accessor is returned as text. The match is exact in case, so callers must pass the name
// as the list spells it.
#define QV_VALUE(name, kind, type, initial) \
    if (key == QLatin1String(#name))        \
        return QVariant::fromValue(qv::name()).toString();
    // The three lists are searched in turn and the first match returns. A key in none of them
    // gives the text below, which fails the comparison in the calling test.
    QV_SYSTEM_OPTIONS(QV_VALUE)
    QV_READ_OPTIONS(QV_VALUE)
    QV_USER_OPTIONS(QV_VALUE)
#undef QV_VALUE
    return QStringLiteral("(no such key)");
}

// Adds an Options row; '_' stands for a blank (bound texts lose their outer
// blanks; rows written by other programs may keep them).
void addOption(const QString& key, const QString& contents, const QVariant& order = db::nullInt(),
               const QString& user = {})
{
    // The database does the replacing, after the texts are bound, so "_1_" is stored as " 1 " with
    // its blanks intact. A real underscore in a key or its contents can therefore not be stored
    // through this helper. Without an order or a user the column is NULL.
    db::exec(0, "INSERT INTO Options (Description, Contents, ListOrder, UserName) VALUES (replace(?, '_', ' '), replace(?, '_', ' '), ?, ?)",
             {key, contents, order, user.isEmpty() ? db::nullText() : QVariant(user)});
}

// Counts the entries one procedure logged on the working site, so a test can tell a value that was
// quietly converted from one that was refused.
int loggedErrors(const QString& procedure)
{
    return db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'basOptions' AND ProcedureName = ?",
                      {procedure})
        .toInt();
}

} // namespace

// Most tests put rows into Options with addOption(), call a load and read the values through the
// accessors. The loaded values are globals that outlive a test, whereas the rows do not, so a test
// has to load again before it checks anything.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // LoadOptions covers the sites up to this index; 0 leaves just the working site.
        qv::MaxHospIndex = 0;
    }
    // Runs after a failed test as well. Some tests close site 0 or open site 1 and may stop
    // halfway; without this the next init() would find the wrong connections.
    void cleanup()
    {
        db::Cnxn(1).close();
        qv::MaxHospIndex = 0;
        if (!db::Cnxn(0).isOpen())
            QVERIFY(db::Cnxn(0).open(qvtest::config()));
    }

    void anEmptyTableGivesEveryDefault()
    {
        // Values left by an earlier load must not survive.
        addOption("DEPTHAEM", "1");
        // Two values that differ from their defaults, a flag and a text, are loaded first. After
        // the delete, the second load has to put them back to false and empty.
        addOption("BION1", "Analyser");
        qv::LoadOptions();
        // Shows that the first load took effect; otherwise the reset below would prove nothing.
        QVERIFY(qv::DEPTHAEM());
        db::exec(0, "DELETE FROM Options");

        qv::LoadOptions();
        for (const char* key : {"ALLOWCOPYDEMOGRAPHICS", "MicroANA", "BioMask", "HistView", "MicroSpecific", "BioValFore",
                                "RTFView", "PhoneLog"})
            QVERIFY2(valueOf(key) == "true", key);
        // This switch is on as -1, not 1, and it is on when no row exists.
        QCOMPARE(qv::MicroScreen(), -1);
        QCOMPARE(qv::BioST(), QString());
        // The value for a missing row. A row that is there but holds 0, a blank or no number gives
        // 0.042 instead, as conversions() shows.
        QCOMPARE(qv::AUTOVALURGENT(), 0.063);
        QCOMPARE(qv::WARDVAL(), 7300);
        QCOMPARE(qv::URCREAVAL(), 1);
        // Every other loaded key: false, empty or 0.
#define QV_CHECK(name, kind, type, initial) \
    if (QLatin1String(#name) != "AUTOVALURGENT" && QLatin1String(#name) != "WARDVAL" && QLatin1String(#name) != "URCREAVAL") \
        QVERIFY2(qv::name() == type(), #name);
        // The check is built from the list itself, so a key added to it is checked too. type()
        // gives false, 0 or empty text; the three keys left out have other defaults and are
        // compared above.
        QV_SYSTEM_OPTIONS(QV_CHECK)
#undef QV_CHECK
        QCOMPARE(loggedErrors("LoadOptions"), 0);
        // Reading left the table as it was.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 0);
    }

    void conversions_data()
    {
        // "contents" goes through addOption, so '_' is a blank; "loaded" is the text valueOf()
        // must give.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("loaded");
        // For a flag of this kind the text 1, after trimming, means true. The rows below show that
        // Y, True and -1 mean false, without an error being logged.
        QTest::newRow("flag 1 with blanks") << "DEPTHAEM" << "_1_" << "true";
        QTest::newRow("flag Y") << "DEPTHAEM" << "Y" << "false";
        QTest::newRow("flag True") << "DEPTHAEM" << "True" << "false";
        QTest::newRow("flag -1") << "DEPTHAEM" << "-1" << "false";
        QTest::newRow("flag empty") << "DEPTHAEM" << "" << "false";
        // Keys are matched without regard to case or outer blanks.
        QTest::newRow("key in lower case with blanks") << "_depthaem_" << "1" << "true";
        QTest::newRow("text trimmed") << "LONGORSHORTBIONAMES" << "_Short_" << "Short";
        // A lenient whole number: the number at the start is taken and the rest dropped.
        QTest::newRow("whole from leading number") << "DEFAULTABS" << "12 antibiotics" << "12";
        // A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
        QTest::newRow("whole half to even down") << "HISTOOFFSET" << "2.5" << "2";
        QTest::newRow("whole half to even up") << "HISTOOFFSET" << "3.5" << "4";
        // Lenient keys give 0 for text without a number. Strict ones, such as WARDVAL, refuse such
        // text and keep their default, as the next test shows.
        QTest::newRow("whole no number") << "CYTOOFFSET" << "abc" << "0";
        QTest::newRow("whole negative") << "CYTOOFFSET" << "_-7" << "-7";
        // The largest value a signed 16-bit number holds; 40000 is refused in the next test.
        QTest::newRow("small whole top") << "MAXSAMPLEURINEBATCHPRINTING" << "32767" << "32767";
        QTest::newRow("real leading number") << "MICROOFFSET" << "12.5 x" << "12.5";
        // Too big for 32 bits and not whole, so the offset has to be held as a double.
        QTest::newRow("real big offset") << "SEMENOFFSET" << "5000000000.5" << "5000000000.5";
        // A strict number still allows outer blanks, but not a word behind it: "12 digits" is
        // refused below.
        QTest::newRow("strict real") << "NUMLEN" << "_12_" << "12";
        QTest::newRow("strict whole") << "WARDVAL" << "365" << "365";
        QTest::newRow("strict whole half") << "HISTOSAMPS" << "4.5" << "4";
        // This kind of key takes the words True and false or a number, with any of the non-zero
        // numbers here being true. So -1 is true for it, though false for a flag such as DEPTHAEM.
        QTest::newRow("truth True") << "EXP" << "True" << "true";
        QTest::newRow("truth false") << "EXP" << "false" << "false";
        QTest::newRow("truth 1") << "EXP" << "1" << "true";
        QTest::newRow("truth -1") << "EXP" << "-1" << "true";
        QTest::newRow("truth 0") << "EXP" << "0" << "false";
        QTest::newRow("urgent age 0") << "AUTOVALURGENT" << "0" << "0.042";
        QTest::newRow("urgent age no number") << "AUTOVALURGENT" << "abc" << "0.042";
        QTest::newRow("urgent age blank") << "AUTOVALURGENT" << "" << "0.042";
        QTest::newRow("urgent age") << "AUTOVALURGENT" << "0.5" << "0.5";
    }
    void conversions()
    {
        QFETCH(QString, key);
        QFETCH(QString, contents);
        QFETCH(QString, loaded);
        addOption(key, contents);
        qv::LoadOptions();
        // Turns "_depthaem_" into "DEPTHAEM", the spelling valueOf() needs. This works because the
        // keys in this table are all named in capitals.
        QCOMPARE(valueOf(key.remove('_').toUpper()), loaded);
        // None of these rows may be logged, not even those that fall back to 0, false or 0.042.
        QCOMPARE(loggedErrors("LoadOptions"), 0);
    }

    void aBadValueKeepsItsDefaultAndLaterKeysLoad_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("contents");
        // "kept" is the value expected when the bad row is the key's sole row, which is the key's
        // default.
        QTest::addColumn<QString>("kept");
        QTest::newRow("WARDVAL empty") << "WARDVAL" << "" << "7300";
        QTest::newRow("WARDVAL word") << "WARDVAL" << "a year" << "7300";
        // A proper number, but beyond what the whole-number type can hold, so it is refused rather
        // than cut down.
        QTest::newRow("URCREAVAL too big") << "URCREAVAL" << "1E20" << "1";
        QTest::newRow("NUMLEN with a word") << "NUMLEN" << "12 digits" << "0";
        QTest::newRow("HISTOSAMPS blank") << "HISTOSAMPS" << "___" << "0";
        QTest::newRow("EXP yes") << "EXP" << "yes" << "false";
        QTest::newRow("small whole out of range") << "MAXSAMPLEURINEBATCHPRINTING" << "40000" << "0";
        // This key is lenient about words behind the number, yet a number beyond 32 bits is still
        // an error and not a quiet 0.
        QTest::newRow("whole out of range") << "DEFAULTABS" << "99999999999" << "0";
    }
    void aBadValueKeepsItsDefaultAndLaterKeysLoad()
    {
        QFETCH(QString, key);
        QFETCH(QString, contents);
        QFETCH(QString, kept);
        // Good rows stand on both sides of the bad one in reading order: 0 and 1 before it, 3 and
        // 4 after it. A load that stopped at the error would miss DEPTHAEM and BION1.
        addOption("DEPTBIO", "1", 1);
        addOption(key, contents, 2);
        addOption("DEPTHAEM", "1", 3);
        addOption("BION1", "Cobas", 4);
        addOption("WARDVAL", "30", 0); // read before the bad row
        qv::LoadOptions();
        QVERIFY(qv::DEPTBIO());
        QVERIFY(qv::DEPTHAEM());
        QCOMPARE(qv::BION1(), QStringLiteral("Cobas"));
        // For WARDVAL the good row of order 0 has already given 30. The bad row then changes
        // nothing, so 30 stays and the value does not fall back to 7300.
        QCOMPARE(valueOf(key), key == "WARDVAL" ? QStringLiteral("30") : kept);
        QCOMPARE(loggedErrors("LoadOptions"), 1);
        // The logged text must name the key, so that the bad row can be found.
        QVERIFY(db::exists(0, "SELECT 1 FROM ErrorLog WHERE ErrorDescription LIKE ?", {db::likeContains(key)}));

        // Alone, the bad row leaves the key at its value when absent.
        db::exec(0, "DELETE FROM Options WHERE ListOrder = 0");
        // WARDVAL's good row is gone now. The 30 from the first load must not linger: a load
        // starts again from the defaults.
        qv::LoadOptions();
        QCOMPARE(valueOf(key), kept);
    }

    void theRowReadLastWins()
    {
        // Added first but read last, because the order is 5. If rows were read as they were added,
        // one of the zeros below would win.
        addOption("URGENT", "1", 5);
        addOption("URGENT", "0", 2);
        addOption("URGENT", "0"); // no order: read first
        addOption("DEPTHAEM", "0", 1);
        addOption("DEPTHAEM", "1", 2, "Ann"); // a user's row of a system key counts too
        addOption("HAEMAN1", "CELLDYN", 3);
        // Also in another case, so both rows count as one key and ADVIA replaces CELLDYN.
        addOption("haeman1", "ADVIA", 3); // same order: the row added later
        qv::LoadOptions();
        QVERIFY(qv::URGENT());
        QVERIFY(qv::DEPTHAEM());
        QCOMPARE(qv::HAEMAN1(), QStringLiteral("ADVIA"));
    }

    void keysReadAtEachLoadAreNotTrimmed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("0") << "BioMask" << "0" << "false";
        // The stored text is " 1", which is not "1" here, so the result is false. The same blank
        // around DEPTHAEM's 1 does no harm, as that key is trimmed.
        QTest::newRow("blank then 1") << "BioMask" << "_1" << "false";
        // Blanks alone still count as no value, although the contents are otherwise taken as they
        // stand.
        QTest::newRow("blank only: the default") << "BioMask" << "___" << "true";
        QTest::newRow("empty: the default") << "PhoneLog" << "" << "true";
        QTest::newRow("MicroScreen off") << "MicroScreen" << "0" << "0";
        // A stored 1 loads as -1, the same value as when there is no row.
        QTest::newRow("MicroScreen on") << "MicroScreen" << "1" << "-1";
        QTest::newRow("sample type untrimmed") << "BioST" << "_SE_" << " SE ";
        QTest::newRow("key in another case") << "BIOMASK" << "0" << "false";
    }
    void keysReadAtEachLoadAreNotTrimmed()
    {
        QFETCH(QString, key);
        QFETCH(QString, contents);
        QFETCH(QString, loaded);
        addOption(key, contents);
        qv::LoadOptions();
        // These names are in mixed case, so capitals would not match in valueOf(). The one key
        // stored in another case is mapped back by hand.
        const QString name = key == "BIOMASK" ? QStringLiteral("BioMask") : key;
        QCOMPARE(valueOf(name), loaded);
    }

    void everySiteLoadsItsOwnRows()
    {
        const QString other = qvtest::tempDir() + "/other-site.db";
        // The reload test uses the same file name, so a file left behind would bring its old rows
        // along.
        QFile::remove(other);
        db::SiteConfig c;
        c.path = other;
        QVERIFY(db::Cnxn(1).open(c));
        // The new file has no tables; the inserts below need them.
        db::schema::createMissing(db::Cnxn(1));
        // Makes LoadOptions take in site 1 as well; cleanup() sets it back.
        qv::MaxHospIndex = 1;
        // Each site has a row the other lacks: DEPTHAEM here, WARDVAL on site 0. A load that mixed
        // the sites would show a value where a default belongs.
        db::exec(1, "INSERT INTO Options (Description, Contents) VALUES ('DEPTHAEM', '1')");
        // Contradicts the working site's row on purpose, so that the last check can tell which of
        // the two was read.
        db::exec(1, "INSERT INTO Options (Description, Contents) VALUES ('BioMask', '0')");
        addOption("BioMask", "1");
        addOption("WARDVAL", "100");
        qv::LoadOptions();
        QVERIFY(!qv::DEPTHAEM());
        QVERIFY(qv::DEPTHAEM(1));
        QCOMPARE(qv::WARDVAL(), 100);
        QCOMPARE(qv::WARDVAL(1), 7300);
        // Read on the working site for every site.
        QVERIFY(qv::BioMask(1));
    }

    void getOptionSetting_data()
    {
        // "row" tells whether a row is put in at all; the default passed in the test is 7.
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("result");
        QTest::newRow("no row") << false << "" << "7";
        QTest::newRow("blank row") << true << "___" << "7";
        QTest::newRow("null row") << true << "(null)" << "7";
        // The outer blanks come back too: the caller gets the contents untrimmed.
        QTest::newRow("as stored") << true << "_25_" << " 25 ";
    }
    void getOptionSetting()
    {
        QFETCH(bool, row);
        QFETCH(QString, contents);
        QFETCH(QString, result);
        if (row) {
            // "(null)" is a marker: the insert leaves Contents out, so the column is NULL and not
            // empty text.
            if (contents == "(null)")
                db::exec(0, "INSERT INTO Options (Description) VALUES ('ResultsPerPage')");
            else
                addOption("ResultsPerPage", contents);
        }
        // Asked for in lower case, though the row is stored as ResultsPerPage.
        QCOMPARE(qv::GetOptionSetting("resultsperpage", "7"), result);
        // Reading never writes.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), row ? 1 : 0);
    }

    void getOptionSettingGivesTheDefaultAfterAFailure()
    {
        addOption("PWDEXPIRYDAYS", "30");
        // With the connection closed the read fails. The caller gets its default of 45, not an
        // exception, although 30 is stored.
        db::Cnxn(0).close();
        QCOMPARE(qv::GetOptionSetting("PWDEXPIRYDAYS", "45"), QStringLiteral("45"));
        // Flags read with the default "1" stay on when the store cannot be read.
        qv::LoadOptions();
        QVERIFY(qv::RTFView());
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        // The row outlived the closed connection, so 30 is read again: the failed read left no
        // lasting 45 behind.
        QCOMPARE(qv::GetOptionSetting("PWDEXPIRYDAYS", "45"), QStringLiteral("30"));
    }

    void aReloadThatCannotReadKeepsTheLastValues_data()
    {
        QTest::addColumn<int>("site"); // the site whose store cannot be read
        QTest::newRow("the working site: every value as last loaded") << 0;
        QTest::newRow("a further site: its values as last loaded, the working site's reloaded") << 1;
    }
    void aReloadThatCannotReadKeepsTheLastValues()
    {
        // The hourly reload while a server restarts: the department switches and
        // the offsets added to typed sample numbers stay as loaded, never 0.
        QFETCH(int, site);
        const QString other = qvtest::tempDir() + "/other-site.db";
        QFile::remove(other);
        db::SiteConfig c;
        c.path = other;
        QVERIFY(db::Cnxn(1).open(c));
        db::schema::createMissing(db::Cnxn(1));
        qv::MaxHospIndex = 1;
        // Both values differ from their defaults, false and 0, so a reload that fell back to
        // defaults would show on either site.
        for (int s : {0, 1}) {
            db::exec(s, "INSERT INTO Options (Description, Contents) VALUES ('DEPTHAEM', '1')");
            db::exec(s, "INSERT INTO Options (Description, Contents) VALUES ('MICROOFFSET', '20000000')");
        }
        // This key is on by default, so here a fallback would show as true.
        addOption("BioMask", "0");
        qv::LoadOptions();
        QVERIFY(qv::DEPTHAEM(0) && qv::DEPTHAEM(1));
        QCOMPARE(qv::MICROOFFSET(1), 20000000.0);
        QVERIFY(!qv::BioMask(1));
        // Changes the site that can still be read, so the test can tell a true reload, 30000000,
        // from values simply left alone, 20000000.
        if (site == 1)
            db::exec(0, "UPDATE Options SET Contents = '30000000' WHERE Description = 'MICROOFFSET'");
        // Two kinds of failure: a closed connection for site 0, and for site 1 an open connection
        // whose table is gone.
        if (site == 0)
            db::Cnxn(0).close();
        else
            db::exec(1, "ALTER TABLE Options RENAME TO OptionsAway");

        qv::LoadOptions();
        QCOMPARE(qv::MICROOFFSET(0), site == 1 ? 30000000.0 : 20000000.0);
        QCOMPARE(qv::MICROOFFSET(1), 20000000.0);
        QVERIFY(qv::DEPTHAEM(0) && qv::DEPTHAEM(1));
        // Read on the working site for both, so it stays off whichever site fails.
        QVERIFY(!qv::BioMask(0) && !qv::BioMask(1));
        // loggedErrors() reads the log on site 0, which was closed during that load, so entries
        // are counted just for the failure of site 1.
        if (site == 0)
            QVERIFY(db::Cnxn(0).open(qvtest::config()));
        else
            QCOMPARE(loggedErrors("LoadOptions"), 1);
    }

    void saveOptionSetting()
    {
        // Three users hold a row of this key. It is not a key kept per user, so one plain write
        // changes all three.
        addOption("MicroConfirmChangeName", "True", 1, "Ann");
        addOption("MicroConfirmChangeName", "True", 2, "Bob");
        addOption("MicroConfirmChangeName", "True", 3, "Cy");
        QVERIFY(qv::SaveOptionSetting("MicroConfirmChangeName", "False"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Contents = 'False'").toInt(), 3);

        // No row exists yet, so this write inserts one, without a user name.
        QVERIFY(qv::SaveOptionSetting("GPCCListLength", "12"));
        const auto rs = db::rows(0, "SELECT * FROM Options WHERE Description = 'GPCCListLength'");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["Contents"].toString(), QStringLiteral("12"));
        QVERIFY(rs[0]["UserName"].isNull());
        QCOMPARE(qv::GetOptionSetting("GPCCListLength", "8"), QStringLiteral("12"));
    }

    void saveOptionSettingFull()
    {
        qv::UserName = "Ann";
        addOption("BION1", "Old", 4, "Bob");
        // BION1 exists, so its row is updated in place: Bob's row gets the new contents, order 9
        // and Ann as its user.
        QVERIFY(qv::SaveOptionSettingFull("BION1", "Cobas", "Name of analyser P1", "Biochemistry", "System", 9));
        // A new key is inserted. The negative order is kept as given and sorts this row first
        // below.
        QVERIFY(qv::SaveOptionSettingFull("NEWKEY", "x", "", "", "User", -3));
        const auto rs = db::rows(0, "SELECT * FROM Options ORDER BY ListOrder");
        QCOMPARE(rs.size(), 2);
        QCOMPARE(rs[0]["Description"].toString(), QStringLiteral("NEWKEY"));
        QCOMPARE(rs[0]["ListOrder"].toInt(), -3);
        QCOMPARE(rs[1]["Contents"].toString(), QStringLiteral("Cobas"));
        QCOMPARE(rs[1]["UserName"].toString(), QStringLiteral("Ann"));
        QCOMPARE(rs[1]["ListOrder"].toInt(), 9);
        QCOMPARE(rs[1]["OptType"].toString(), QStringLiteral("System"));
        QCOMPARE(rs[1]["Details"].toString(), QStringLiteral("Name of analyser P1"));
        QCOMPARE(rs[1]["optCategory"].toString(), QStringLiteral("Biochemistry"));
    }

    void aWriteOfOneKeyKeepsEveryUsersOwnRows_data()
    {
        QTest::addColumn<bool>("full"); // the system option screen's write, or the plain one
        QTest::addColumn<QString>("key");
        // For keys of this kind a row belongs to its user. Admin has no row yet, so the write has
        // to add a third one.
        QTest::newRow("the option screen's write of a user's colour") << true << "HIGHBACK";
        QTest::newRow("the option screen's write of a key typed in another case") << true << "_tooltip_";
        QTest::newRow("the option screen's write of a tab-order row") << true << "frmEditAll.txtSampleID";
        QTest::newRow("a plain write of a user's key") << false << "SETFOC";
    }
    void aWriteOfOneKeyKeepsEveryUsersOwnRows()
    {
        // Each user's own setting stays that user's: another user writing the
        // same key from the system option screen neither changes its value nor
        // takes it over under his own name.
        QFETCH(bool, full);
        QFETCH(QString, key);
        qv::UserName = "Admin";
        // Does what addOption does in SQL, so "_tooltip_" is stored as " tooltip ". The write
        // below then uses the trimmed key.
        const QString stored = QString(key).replace('_', ' ');
        addOption(key, "111", 1, "Ann");
        addOption(key, "222", 2, "Bob");
        QVERIFY(full ? qv::SaveOptionSettingFull(stored.trimmed(), "333", "", "", "User", 5)
                     : qv::SaveOptionSetting(stored.trimmed(), "333"));
        // The table holds rows of this one key, so the user name is enough to pick each row.
        for (const auto& [user, value] : {std::pair{"Ann", "111"}, std::pair{"Bob", "222"}})
            QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE UserName = ?", {QString::fromLatin1(user)}).toString(),
                     QString::fromLatin1(value));
        // The value written is there once, under the writer's name (the option
        // screen) or none (the plain write).
        const auto rs = db::rows(0, "SELECT UserName FROM Options WHERE Contents = '333'");
        QCOMPARE(rs.size(), 1);
        // A NULL user name reads as empty text, which is what the plain write must leave.
        QCOMPARE(rs[0][0].toString(), full ? QStringLiteral("Admin") : QString());
        QCOMPARE(loggedErrors("SaveOptionSetting"), 0);
    }

    void anEditOfOneUsersRowInTheOptionListKeepsItHis_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("owner"); // the row's user after the edit
        // The key decides who owns the row after an edit: a user's key keeps Ann, while a system
        // key goes to Admin.
        QTest::newRow("a user's colour stays the user's") << "HIGHBACK" << "Ann";
        QTest::newRow("a user's tab-order row stays the user's") << "frmEditAll.txtSampleID" << "Ann";
        QTest::newRow("a system key's row takes the editor's name") << "BION1" << "Admin";
    }
    void anEditOfOneUsersRowInTheOptionListKeepsItHis()
    {
        QFETCH(QString, key);
        QFETCH(QString, owner);
        addOption(key, "111", 1, "Ann");
        const qint64 id = db::scalar(0, "SELECT OptionID FROM Options").toLongLong();
        // One edited row: its id, its key, the changed column with old and new text, and the new
        // list order. The order goes from 1 to 4 in the same write.
        qv::UpdateOptionRows({{id, key, {{QStringLiteral("Contents"), QStringLiteral("111"), QStringLiteral("333")}}, 4}},
                             QStringLiteral("Admin"));
        const auto rs = db::rows(0, "SELECT Contents, UserName, ListOrder FROM Options");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0][0].toString(), QStringLiteral("333"));
        QCOMPARE(rs[0][1].toString(), owner);
        QCOMPARE(rs[0][2].toInt(), 4);
    }

    void userOptions()
    {
        qv::UserName = "Ann";
        // TOOLTIP is on by default, so the stored 0 has something to change.
        addOption("TOOLTIP", "0", 1, "Ann");
        addOption("SETFOC", "_txtName_", 2, "Ann");
        addOption("LOWBACK", "", 3, "Ann");   // empty: keeps the default colour
        // The text 0 is a real value and must not be taken for empty, which would bring back the
        // default of 255.
        addOption("HIGHBACK", "0", 4, "Ann"); // black
        addOption("GPCLIN", "1", 5, "Ann");
        addOption("EXTDEFAULT", "yes", 6, "Ann"); // bad: logged, keeps false
        addOption("AUTOREF", "1", 7, "Ann");
        addOption("defaulttab", "Haematology", 8, "Ann");
        addOption("FONT", "Arial", 1, "Bob");
        addOption("CLEARHAEM", "1", 1); // a system row: not the user's
        // Takes the user from qv::UserName, so the name has to be set before the call.
        qv::LoadUserOpts();
        QVERIFY(!qv::TOOLTIP());
        QCOMPARE(qv::SETFOC(), QStringLiteral("txtName"));
        QCOMPARE(qv::LOWBACK(), QStringLiteral("16711680"));
        QCOMPARE(qv::HIGHBACK(), QStringLiteral("0"));
        QVERIFY(qv::GPCLIN());
        QVERIFY(!qv::EXTDEFAULT());
        QVERIFY(qv::AUTOREF());
        QCOMPARE(qv::DEFAULTTAB(), QStringLiteral("Haematology"));
        QCOMPARE(qv::FONT(), QString());
        QVERIFY(!qv::CLEARHAEM());
        // Just EXTDEFAULT's "yes" is logged; the empty LOWBACK is passed over without an entry.
        QCOMPARE(loggedErrors("LoadUserOpts"), 1);

        // The next user gets the defaults, nothing of Ann's.
        qv::UserName = "Cy";
        // Cy has no rows at all, so whatever this load does not reset would still be Ann's.
        qv::LoadUserOpts();
        QVERIFY(qv::TOOLTIP());
        QCOMPARE(qv::SETFOC(), QString());
        QCOMPARE(qv::HIGHBACK(), QStringLiteral("255"));
        QCOMPARE(qv::PLASBACK(), QStringLiteral("65280"));
        QCOMPARE(qv::PLASFORE(), QStringLiteral("16777215"));
        QCOMPARE(qv::HIGHFORE(), QStringLiteral("65535"));
        QCOMPARE(qv::LOWFORE(), QStringLiteral("65535"));
        QVERIFY(!qv::GPCLIN());
        // The system load leaves the user's values alone.
        qv::UserName = "Ann";
        qv::LoadUserOpts();
        // Run after the user's load, as this order would lose Ann's values if the system load
        // reset them.
        qv::LoadOptions();
        QCOMPARE(qv::SETFOC(), QStringLiteral("txtName"));
    }
};

QV_TEST(TestOptions)
#include "tst_options.moc"
