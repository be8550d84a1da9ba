// The patient search without its screen: conditions, the sites searched, the
// department marks of an earlier sample, the chart correction and the copy.
#include "HistoryFixture.h"
#include "db/Soundex.h"
#include "db/Transaction.h"
#include "frame/core/CaseNumbers.h"
#include "frame/core/Observations.h"
#include "history/PatientSearch.h"
#include <QElapsedTimer>
#include <QTest>

using namespace historytest;
using namespace qv::history;

namespace {

// Builds the criteria for a name search. Fields not set here keep the defaults of SearchCriteria,
// so a test that wants a birth date, the patient feed, other sites or a records count sets it on
// the returned value before calling RunSearch.
SearchCriteria byName(const QString& text, NameMatch how = NameMatch::Leading, bool soundex = false)
{
    SearchCriteria c;
    c.text = text;
    c.how = how;
    c.soundex = soundex;
    return c;
}

// Keeps the order of the outcome, so a compared list also checks newest first. The site is
// dropped: the same number found on two sites looks alike here, and tests with a second site read
// the rows themselves where that matters.
QList<qint64> foundSamples(const SearchOutcome& out)
{
    QList<qint64> ids;
    for (const HistoricRow& r : out.historic)
        ids << r.sampleID;
    return ids;
}

} // namespace

// Tests that mostly store samples or feed rows, call RunSearch and compare what comes back. Site 0
// is the laboratory's own database; tests that need another open a SecondSite, which is site 1.
// Expected lists are in display order, newest sample first and the higher number first within a
// day.
class TestPatientSearch : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well as each test, so sample numbers, options and department
    // settings from one row are not meant to reach the next.
    void init() { reset(); }

    void refusedSearchTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("per cent") << "Smi%" << true;
        QTest::newRow("underscore") << "S_ith" << true;
        // An apostrophe is accepted inside a name but not as the whole text.
        QTest::newRow("lone apostrophe") << "'" << true;
        QTest::newRow("apostrophe after O") << "O'Brien" << false;
        QTest::newRow("plain name") << "Smith" << false;
    }
    void refusedSearchTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        const SearchOutcome out = RunSearch(byName(text));
        // Both directions are checked: an accepted text must leave the refusal empty, and a
        // refused one must carry this very message and not some other.
        QCOMPARE(out.refusal, refused ? InvalidCriteriaMessage : QString());
    }

    // A text longer than any stored name is refused at once, on every engine,
    // with and without sound, rather than compared on each site's server.
    void aTooLongSearchTextIsRefusedAtOnce_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("soundex");
        QTest::addColumn<bool>("refused");
        // The limit itself is still accepted; one character more is the first length refused.
        QTest::newRow("the widest name") << SearchTextWidth << false << false;
        QTest::newRow("one more") << SearchTextWidth + 1 << false << true;
        QTest::newRow("forty thousand characters") << 40000 << false << true;
        QTest::newRow("forty thousand characters by sound") << 40000 << true << true;
    }
    void aTooLongSearchTextIsRefusedAtOnce()
    {
        QFETCH(int, length);
        QFETCH(bool, soundex);
        QFETCH(bool, refused);
        QElapsedTimer took;
        took.start();
        // The text is a run of the letter a, which holds no wildcard, so its length is the only
        // ground for a refusal.
        const SearchOutcome out = RunSearch(byName(QString(length, QLatin1Char('a')), NameMatch::Trailing, soundex));
        QCOMPARE(!out.refusal.isEmpty(), refused);
        // Time is checked for refused texts only, since an accepted one goes on to search the
        // database. The message must also contain the limit, so the user can see how long a text
        // may be.
        if (refused) {
            QVERIFY(out.refusal.contains(QString::number(SearchTextWidth)));
            QVERIFY(took.elapsed() < 100);
        }
    }

    // The forms of an O surname find one another, with and without sound.
    void irishNamesFindOneAnother_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("soundex");
        // Crosses the three spellings with both ways of searching, giving six rows. The suffix
        // keeps the row names distinct in the test output.
        for (bool sx : {false, true}) {
            const char* how = sx ? " by sound" : " by letters";
            QTest::newRow(qPrintable(QStringLiteral("O'Brien") + how)) << "O'Brien" << sx;
            QTest::newRow(qPrintable(QStringLiteral("O Brien") + how)) << "O Brien" << sx;
            QTest::newRow(qPrintable(QStringLiteral("OBrien") + how)) << "OBrien" << sx;
        }
        // The accented surname is tried by sound only; matching by letters makes no promise here
        // about accents.
        QTest::newRow("no accents typed, accents stored") << "O Suilleabhain" << true;
        QTest::newRow("accents typed, none stored") << "Ó Súilleabháin" << true;
    }
    void irishNamesFindOneAnother()
    {
        QFETCH(QString, typed);
        QFETCH(bool, soundex);
        // Samples 1 to 3 are one surname in three spellings, 4 and 5 are another with and without
        // accents, and 6 is a stranger that none of the searches may return.
        addSample({.id = 1, .name = QStringLiteral("O'BRIEN MARY")});
        addSample({.id = 2, .name = QStringLiteral("O BRIEN MARY")});
        addSample({.id = 3, .name = QStringLiteral("OBRIEN MARY")});
        addSample({.id = 4, .name = QStringLiteral("Ó SÚILLEABHÁIN SEÁN")});
        addSample({.id = 5, .name = QStringLiteral("O SUILLEABHAIN PADRAIG")});
        addSample({.id = 6, .name = QStringLiteral("SMITH JOHN")});
        SearchCriteria c = byName(typed, NameMatch::Leading, soundex);
        const QList<qint64> ids = foundSamples(RunSearch(c));
        // The typed text decides which group must be found. Membership is checked instead of a
        // whole list, because the order of the samples plays no part in this test.
        if (typed.contains(QStringLiteral("Brien"))) {
            QVERIFY2(ids.contains(1) && ids.contains(2) && ids.contains(3), qPrintable(typed));
        } else {
            QVERIFY(ids.contains(4) && ids.contains(5));
        }
        QVERIFY(!ids.contains(6));
    }

    void accentsSoundAsTheirLetters()
    {
        // The first check compares two spellings within the program. The second gives the accented
        // form to the database and the plain form to the program, so the two codes agree only if
        // both treat accents alike.
        QCOMPARE(db::soundex(QStringLiteral("Súilleabháin")), db::soundex(QStringLiteral("Suilleabhain")));
        // The database's soundex gives the program's code.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT soundex(?)"), {QStringLiteral("Ó Súilleabháin")}).toString(),
                 db::soundex(QStringLiteral("O Suilleabhain")));
    }

    void searchBySoundUsesTheServersIndex()
    {
        // The index holds the sound of the name without apostrophes: the search must
        // ask for the same expression, or the server reads every stored name.
        if (db::Cnxn(0).dialect().isSQLite())
            QSKIP("the sound index is made on the shared server only");
        const auto cond = SearchCondition(byName(QStringLiteral("O'Brien"), NameMatch::Leading, true));
        QVERIFY(cond);
        // SET LOCAL lasts only until its transaction ends. Without an open transaction the setting
        // would be gone before the EXPLAIN; with one it cannot leak into later tests.
        db::Transaction tx(db::Cnxn(0));
        // On a small table the planner would rather read all rows than use an index. With
        // sequential scans discouraged, an index missing from the plan means that the condition
        // does not fit the index.
        db::exec(0, QStringLiteral("SET LOCAL enable_seqscan = off"));
        // A plan cannot be asked for a prepared statement: the one typed name is
        // written into this test's query instead.
        QCOMPARE(cond->params.size(), 1);
        // The replace changes each question mark in the condition, hence the check for exactly one
        // parameter before it. The literal put in has no apostrophe, so it needs no doubling.
        QString where = cond->sql;
        where.replace(QLatin1Char('?'), QStringLiteral("'O Brien'"));
        // The patient feed is searched by sound as well.
        for (const char* table : {"Demographics", "PatientIFs"}) {
            // EXPLAIN returns its plan as several rows of text; they are collected so that the
            // index name can be sought in the whole plan, and so that a failure prints all of it.
            QStringList plan;
            for (const db::Row& r :
                 db::rows(0, QStringLiteral("EXPLAIN SELECT 1 FROM %1 WHERE").arg(QLatin1String(table)) + where))
                plan << r[0].toString();
            // PostgreSQL folds unquoted names to lower case, so the table name is lowered to build
            // the index name, as in ix_demographics_soundex.
            QVERIFY2(plan.join(QLatin1Char('\n')).contains(QStringLiteral("ix_%1_soundex").arg(QString::fromLatin1(table).toLower())),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        }
    }

    void searchByNameStartUsesTheServersIndex()
    {
        // A LIKE on the case-blind name column reads every row on the server; the
        // search asks through the lower-cased name, which the name index holds.
        if (db::Cnxn(0).dialect().isSQLite())
            QSKIP("the name index is made on the shared server only");
        // The name is stored in mixed case and typed in capitals below, so the search must ignore
        // case before the choice of index is looked at.
        addSample({.id = 1, .name = QStringLiteral("Smith John"), .sampleDate = QDate(2024, 1, 1)});
        QCOMPARE(foundSamples(RunSearch(byName(QStringLiteral("SMITH")))), QList<qint64>{1});
        // Enough other names, counted by the server, that a plan reading every
        // name costs what it does at a laboratory: with a row or two the planner
        // may as well read the name and birth date index whole.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName) SELECT g, 'Name ' || g FROM generate_series(2, 3001) g");
        // Numbering can start at 1 here because the charts are fresh; the samples above start at 2
        // because Smith John holds number 1.
        db::exec(0, "INSERT INTO PatientIFs (Chart, PatName) SELECT 'C' || g, 'Name ' || g FROM generate_series(1, 3000) g");
        // The planner works from stored statistics. Without ANALYZE it might still plan for a
        // nearly empty table and the 3000 added names would not count.
        db::exec(0, "ANALYZE Demographics");
        db::exec(0, "ANALYZE PatientIFs");
        for (const char* table : {"Demographics", "PatientIFs"}) {
            // The transaction is made inside the loop, so each table gets its own and SET LOCAL
            // has to be given again for each.
            db::Transaction tx(db::Cnxn(0));
            db::exec(0, QStringLiteral("SET LOCAL enable_seqscan = off"));
            QStringList plan;
            // This condition is written out here, not taken from SearchCondition. If the search
            // changes how it lowers or casts the name, this text has to change with it, or the
            // test will go on checking the old form.
            for (const db::Row& r : db::rows(0, QStringLiteral("EXPLAIN SELECT 1 FROM %1 WHERE lower(CAST(PatName AS text)) "
                                                               "LIKE lower('SMITH%') ESCAPE '\\'")
                                                    .arg(QLatin1String(table))))
                plan << r[0].toString();
            QVERIFY2(plan.join(QLatin1Char('\n')).contains(QStringLiteral("ix_%1_namelike").arg(QString::fromLatin1(table).toLower())),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        }
    }

    // A search by sound finds every stored name of that sound, however the name
    // begins, from the laboratory's samples and from the patient feed alike, newest
    // first. Names written by other programs may begin with a blank ("#" below),
    // an apostrophe, a digit, a sign or an accented letter, or be in lower case.
    void soundSearchFindsEveryNameOfTheSound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withDoB");
        QTest::newRow("plain name") << "Smith John" << false;
        QTest::newRow("typed in lower case") << "smith" << false;
        QTest::newRow("typed with an apostrophe") << "O'Sullivan" << false;
        QTest::newRow("accents typed") << "Ó Súilleabháin" << false;
        QTest::newRow("accented first letter typed") << "Šmith" << false;
        QTest::newRow("first letter A") << "Adams" << false;
        QTest::newRow("first letter Z") << "Zoe" << false;
        QTest::newRow("kelvin sign stored") << "Kelly" << false;
        // Digits have no sound of their own, yet the text is not refused: the search must return
        // the stored names whose code equals that of the typed text.
        QTest::newRow("no letters typed") << "123" << false;
        QTest::newRow("another alphabet's letter stored first") << "Greek" << false;
        QTest::newRow("with a date of birth") << "Smith" << true;
    }
    void soundSearchFindsEveryNameOfTheSound()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withDoB);
        // The position in this list matters. Name i becomes sample i + 1 and chart C(i + 1), and i
        // also sets the birth date and sample date, so a name inserted in the middle shifts those
        // of all the names after it.
        const QStringList stored{
            "SMITH JOHN", "smith john", "#SMITH JOHN", "##SMYTH", "'SMITH", "1 SMITH", "ŠMITH", "ſMITH", "[SMITH",
            "~SMITH",     "ÆSMITH",     "SNEATH",      "SCHMIDT", "JONES",  "O'SULLIVAN", "Ó SÚILLEABHÁIN",
            "OSULLIVAN",  "ÓSULLIVAN",  "ADAMS",       "adams",   "ÁDAMS",  "ZOE",        "zoe",    "{ZOE",
            "\u212AELLY", "KELLY",      "CELLY",       "12345",   "",       "'",          "Ζ GREEK"};
        const QDate born(1970, 5, 1), other(1980, 5, 1);
        for (int i = 0; i < stored.size(); ++i) {
            // Every third name, at i = 2, 5, 8 and so on, gets the other birth date, so a search
            // with a birth date has names of the right sound to leave out.
            const QDate dob = i % 3 == 2 ? other : born;
            // "#" stands for a blank, which a bound text would lose.
            db::exec(0,
                     QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, SampleDate) "
                                    "VALUES (?, replace(?, '#', ' '), ?, ?)"),
                     {i + 1, stored[i], QDateTime(dob, QTime(0, 0)), QDateTime(QDate(2024, 1, 1).addDays(i % 5), QTime(9, 0))});
            // Feed rows get a day of their own each, while the sample dates above repeat after
            // five days. The feed order is therefore plain descending i, and only the samples have
            // ties within a day.
            db::exec(0,
                     QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, Dob, DateTimeAmended) "
                                    "VALUES (?, replace(?, '#', ' '), ?, ?)"),
                     {QStringLiteral("C%1").arg(i + 1), stored[i], QDateTime(dob, QTime(0, 0)),
                      QDateTime(QDate(2024, 1, 1).addDays(i), QTime(9, 0))});
        }
        // Works out the expected sound as the search does, with apostrophes removed first. The
        // name is taken by value because replace() changes it.
        auto soundOf = [](QString name) { return db::soundex(name.replace(QLatin1Char('\''), QString())); };
        const QString sound = soundOf(typed);
        QList<qint64> samples;
        QStringList charts;
        // Later names were amended later, so walking down from the last gives the charts newest
        // first.
        for (int i = stored.size() - 1; i >= 0; --i)
            if (soundOf(QString(stored[i]).replace(QLatin1Char('#'), QLatin1Char(' '))) == sound &&
                (!withDoB || i % 3 != 2))
                charts << QStringLiteral("C%1").arg(i + 1);
        // Walks the five sample days from the latest back, and within a day from the highest
        // number down. Samples 1 and 6, from i = 0 and i = 5, both fall on 1 January 2024, so 6 is
        // expected before 1.
        for (int day = 4; day >= 0; --day)
            for (int i = stored.size() - 1; i >= 0; --i)
                if (i % 5 == day && soundOf(QString(stored[i]).replace(QLatin1Char('#'), QLatin1Char(' '))) == sound &&
                    (!withDoB || i % 3 != 2))
                    samples << i + 1;
        // Two empty lists would compare equal, so a row whose sound matched nothing would pass
        // without testing the search.
        QVERIFY(!samples.isEmpty());

        SearchCriteria c = byName(typed, NameMatch::Leading, true);
        // More than the 31 names stored, so the records limit cannot cut the list.
        c.records = QStringLiteral("100");
        if (withDoB) {
            c.searchFor = SearchFor::NameDoB;
            c.dob = QStringLiteral("01/05/1970");
        }
        QCOMPARE(foundSamples(RunSearch(c)), samples);
        // Only the source changes; the same text, sound and birth date now go to the patient feed,
        // which must give the matching charts.
        c.source = SearchSource::Download;
        QStringList found;
        for (const DownloadRow& r : RunSearch(c).download)
            found << r.chart;
        QCOMPARE(found, charts);
    }

    // Samples our saves wrote keep the sound of the name and are read through its
    // index; samples another program wrote have none and are still found by the
    // name itself. Both come in one list, newest first, as many as asked.
    void soundSearchReadsTheStoredSound()
    {
        // One sample to store, with its day counted from 1 January 2024. The saved flag decides
        // whether the test writes the sound beside the name.
        struct Stored {
            qint64 id;
            const char* name;
            bool saved; // false: written by another program, without the sound
            int day;
        };
        // Saved and unsaved samples alternate by day, so a search that put one kind after the
        // other would show the wrong order. Samples 5 and 7 share day 5, and Jones is there to be
        // left out.
        const Stored rows[] = {
            {1, "SMITH JOHN", true, 1},  {2, "SMYTH JOHN", false, 2}, {3, "SMITH JON", true, 3},
            {4, "SMITHE JOHN", false, 4}, {5, "SMYTHE JON", true, 5},  {6, "JONES MARY", true, 6},
            {7, "SMITH JOHN", true, 5},
        };
        for (const Stored& r : rows) {
            const QString name = QString::fromLatin1(r.name);
            addSample({.id = r.id, .name = name, .sampleDate = QDate(2024, 1, 1).addDays(r.day)});
            // The sound is written in a second step for the saved samples only; the others stay as
            // addSample leaves them and can be found only through the name.
            if (r.saved)
                db::exec(0, QStringLiteral("UPDATE Demographics SET PatSound = ? WHERE SampleID = ?"),
                         {db::nameSound(name), r.id});
        }

        struct Case {
            const char* records;
            QList<qint64> found;
        };
        // With a limit of 3 the answer is 7, 5, 4: two samples with a stored sound and one
        // without. The limit must therefore apply to the merged list, not to one kind alone. With
        // a limit of 1, sample 7 beats 5 on the same day by its higher number.
        for (const Case& k : {Case{"100", {7, 5, 4, 3, 2, 1}}, Case{"3", {7, 5, 4}}, Case{"1", {7}}}) {
            SearchCriteria c = byName(QStringLiteral("Smith John"), NameMatch::Leading, true);
            c.records = QString::fromLatin1(k.records);
            QCOMPARE(foundSamples(RunSearch(c)), k.found);
        }
    }

    // On a long table a search by sound reads the newest rows first and turns to
    // every name of the sound's letter only when those do not give the rows
    // wanted: either way the rows are the newest of that sound, in order.
    void soundSearchOnALongTable()
    {
        const int count = 45000; // more than the newest rows read first
        const db::Dialect& d = db::Cnxn(0).dialect();
        // The same rule as the SQL CASE below, written for the program so that the expected rows
        // can be worked out without asking the database. The two must be changed together.
        auto nameOf = [](int i) {
            // Gives 450 Smiths spread evenly over the 45000 rows, the newest being the last row.
            if (i % 100 == 0)
                return QStringLiteral("SMITH JOHN");
            // Gives nine rows: 17, 5017 and so on up to 40017.
            if (i % 5000 == 17)
                return QStringLiteral("WALSH EVE");
            // These three lie among the oldest rows, where reading only the newest would miss
            // them.
            if (i == 3 || i == 11 || i == 29)
                return QStringLiteral("QUIGLEY ANN");
            return QStringLiteral("JONES MARY");
        };
        const QString name = QStringLiteral("CASE WHEN i % 100 = 0 THEN 'SMITH JOHN' WHEN i % 5000 = 17 THEN 'WALSH EVE' "
                                            "WHEN i IN (3, 11, 29) THEN 'QUIGLEY ANN' ELSE 'JONES MARY' END");
        // A recursive query makes the numbers 1 to count inside the database, so one statement
        // fills a table instead of 45000 inserts. Its question mark comes first in the full
        // statement, which is why count precedes the date in the parameters.
        const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
        // The bound date is cast to the dialect's own type, because a bare parameter within date
        // arithmetic does not tell the database its type.
        const QString base = QStringLiteral("CAST(? AS %1)").arg(d.typeDateTime());
        const QDateTime first(QDate(2000, 1, 1), QTime(9, 0));
        // Two samples a day, so that the newest rows end within a day.
        db::exec(0, numbers + QStringLiteral("INSERT INTO Demographics (SampleID, PatName, SampleDate) SELECT i, %1, %2 FROM n")
                                  .arg(name, d.addDays(base, QStringLiteral("i / 2"))),
                 {count, first});
        // One feed row a day, so the amendment date alone settles the order here.
        db::exec(0, numbers + QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, DateTimeAmended) "
                                             "SELECT 'C' || CAST(i AS %1), %2, %3 FROM n")
                                  .arg(d.typeText(false), name, d.addDays(base, QStringLiteral("i"))),
                 {count, first});

        struct Case {
            const char* typed;
            int records;
        };
        // The cases differ in where the rows lie. Twenty Smiths are found between rows 45000 and
        // 43100; a thousand are asked for but only 450 exist; the nine Walshes are thinly spread;
        // the Quigleys are all old; and Xavier must give an empty list.
        for (const Case& k : {Case{"Smith John", 20}, Case{"Smith John", 1000}, Case{"Walsh Eve", 20},
                              Case{"Quigley Ann", 20}, Case{"Xavier", 20}}) {
            const QString typed = QString::fromLatin1(k.typed);
            QList<qint64> samples;
            QStringList charts;
            // Counts down from the newest row and stops at the limit. Sample dates do not fall as
            // i grows and ties go to the higher number, so descending i is the right order for
            // samples and feed alike.
            for (int i = count; i >= 1 && samples.size() < k.records; --i)
                if (db::soundex(nameOf(i)) == db::soundex(typed)) {
                    samples << i;
                    charts << QStringLiteral("C%1").arg(i);
                }
            SearchCriteria c = byName(typed, NameMatch::Leading, true);
            c.records = QString::number(k.records);
            const QString which = typed + QStringLiteral(", %1 records").arg(k.records);
            // The lists are compared by hand so that a failure names the case; a plain comparison
            // inside this loop would not say which typed name it belonged to.
            QVERIFY2(foundSamples(RunSearch(c)) == samples, qPrintable(which));
            c.source = SearchSource::Download;
            QStringList found;
            for (const DownloadRow& r : RunSearch(c).download)
                found << r.chart;
            QVERIFY2(found == charts, qPrintable(which));
        }
    }

    // The ranges of names a sound can have, which the search reads on SQLite in
    // place of every name, hold every name of that sound whatever character the
    // name begins with (each character of Unicode is tried as a name of its own),
    // and no name twice.
    void soundRangesHoldEveryNameOfTheSound()
    {
        if (!db::Cnxn(0).dialect().isSQLite())
            QSKIP("the ranges serve SQLite only: the server reads its index on the sound");
        // The range conditions are run against this table, so its name column is called PatName.
        // It is declared NOCASE because the collation decides which names fall between two bounds.
        db::exec(0, QStringLiteral("CREATE TEMP TABLE SoundNames (PatName TEXT COLLATE NOCASE, Sound TEXT)"));
        // A failed check returns from the test at once. The destructor drops the table on that
        // path too; otherwise it would remain on the connection and the next CREATE of that name
        // would fail.
        struct Drop {
            ~Drop() { db::exec(0, QStringLiteral("DROP TABLE temp.SoundNames")); }
        } drop;
        // 1114111 is hexadecimal 10FFFF, the last Unicode code point. Each number becomes a name
        // of one character, stored with the sound the database gives it.
        db::exec(0, QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1114111) "
                                   "INSERT INTO SoundNames (PatName, Sound) SELECT char(n), soundex(char(n)) FROM c"));
        // The loop below makes one query for each first letter; the index lets each read its own
        // part of the million names.
        db::exec(0, QStringLiteral("CREATE INDEX temp.SoundNamesBySound ON SoundNames (Sound)"));
        // How many of the ranges hold the name.
        auto holding = [](const QList<qv::SqlCondition>& ranges, db::Params& params) {
            QStringList in;
            for (const qv::SqlCondition& r : ranges) {
                in << QStringLiteral("(CASE WHEN%1 THEN 1 ELSE 0 END)").arg(r.sql);
                // The parameters are added in the same order as the terms, since question marks
                // are bound by position.
                params += r.params;
            }
            return in.join(QStringLiteral(" + "));
        };
        // The empty sound for names without a letter, then A000 to Z000: 27 sounds in all.
        QStringList sounds{QString()};
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            sounds << QString(QLatin1Char(letter)) + QStringLiteral("000");
        for (const QString& sound : sounds) {
            // The names whose sound has that first letter ("" sorts before "A").
            const QString first = sound.left(1);
            // The bounds for M are M and N, so all sounds from M up to but not including N are
            // read. The empty sound takes what sorts before A. These two must come first in the
            // list, because their question marks stand ahead of those that holding() adds.
            db::Params params{first, first.isEmpty() ? QStringLiteral("A") : QString(QChar(first.at(0).unicode() + 1))};
            const QString held = holding(SoundInitialRanges(sound), params);
            QStringList missed;
            // Selects the names that are not held exactly once and lists them as code points,
            // since many of the characters could not be read in a failure message.
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PatName FROM SoundNames WHERE Sound >= ? AND Sound < ? "
                                                               "AND %1 <> 1").arg(held),
                                             params))
                missed << QStringLiteral("U+%1").arg(r[0].toString().toUcs4().value(0), 4, 16, QLatin1Char('0'));
            QVERIFY2(missed.isEmpty(), qPrintable(sound + QStringLiteral(": ") + missed.join(QLatin1Char(' '))));
        }
        // A name that begins with a letter lies in its own letter's range only.
        for (const auto& [sound, held] : {std::pair{"M000", 1}, std::pair{"N000", 0}, std::pair{"", 0}}) {
            db::Params params;
            const QString in = holding(SoundInitialRanges(QString::fromLatin1(sound)), params);
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM SoundNames WHERE PatName = 'm'").arg(in), params).toInt(), held);
        }
    }

    void nameMatching_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("found");
        // The way of matching travels as an int in the data table and is cast back to NameMatch in
        // the test.
        QTest::newRow("exact") << int(NameMatch::Exact) << "smith john" << QList<qint64>{1};
        // SMITHERS begins with SMITH too, so both are found, and sample 2 comes first with its
        // February date. The exact search above must leave it out.
        QTest::newRow("leading") << int(NameMatch::Leading) << "SMITH" << QList<qint64>{2, 1};
        QTest::newRow("leading, typed in lower case") << int(NameMatch::Leading) << "smith" << QList<qint64>{2, 1};
        // Treated as a wildcard, the underscore would match the blank in SMITH JOHN and the E in
        // SMITHERS. The text is refused instead, so no rows come back.
        QTest::newRow("leading, an underscore is refused") << int(NameMatch::Leading) << "SMITH_" << QList<qint64>{};
        QTest::newRow("trailing") << int(NameMatch::Trailing) << "JOHN" << QList<qint64>{3, 1};
    }
    void nameMatching()
    {
        QFETCH(int, how);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, found);
        addSample({.id = 1, .name = QStringLiteral("SMITH JOHN"), .sampleDate = QDate(2024, 1, 1)});
        addSample({.id = 2, .name = QStringLiteral("SMITHERS ANN"), .sampleDate = QDate(2024, 2, 1)});
        addSample({.id = 3, .name = QStringLiteral("JONES JOHN"), .sampleDate = QDate(2024, 3, 1)});
        QCOMPARE(foundSamples(RunSearch(byName(typed, NameMatch(how)))),
                 (how == int(NameMatch::Trailing) ? QList<qint64>{3, 1} : found));
    }

    // Dates of birth are whole days; six digits are a past date.
    void dateOfBirthSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QList<qint64>>("found");
        // The digits are read as day, month and two-digit year: 010203 is 1 February 2003, the
        // same day as the typed date in the next row.
        QTest::newRow("six digits") << "010203" << false << QList<qint64>{1};
        QTest::newRow("a date typed") << "01/02/2003" << false << QList<qint64>{1};
        // Read in this century, 99 would be 2099. A birth date cannot lie ahead, so it becomes 1
        // February 1999 and finds sample 2.
        QTest::newRow("six digits of a future date go back a century") << "010299" << false << QList<qint64>{2};
        QTest::newRow("no such day") << "31/02/2001" << true << QList<qint64>{};
    }
    void dateOfBirthSearch()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QList<qint64>, found);
        addSample({.id = 1, .name = QStringLiteral("A B"), .dob = QDate(2003, 2, 1)});
        addSample({.id = 2, .name = QStringLiteral("C D"), .dob = QDate(1999, 2, 1)});
        // Born late on the day still counts.
        db::exec(0, QStringLiteral("UPDATE Demographics SET DoB = ? WHERE SampleID = 1"),
                 {QDateTime(QDate(2003, 2, 1), QTime(23, 59, 30))});
        SearchCriteria c;
        // In a search by birth date alone the date goes in the main text field; the separate dob
        // field is used when a name is searched as well.
        c.searchFor = SearchFor::DoB;
        c.text = typed;
        const SearchOutcome out = RunSearch(c);
        QCOMPARE(out.refusal, refused ? QStringLiteral("Invalid Date") : QString());
        QCOMPARE(foundSamples(out), found);
    }

    void dateOfBirthWindow()
    {
        // A window of two years about 1 May 1970 runs to 1 May 1972, which sample 2 meets exactly
        // and so must be included. Sample 4 lies a day inside the lower end and sample 3 a year
        // past the upper end.
        addSample({.id = 1, .name = QStringLiteral("KELLY ANN"), .dob = QDate(1970, 5, 1)});
        addSample({.id = 2, .name = QStringLiteral("KELLY ANN"), .dob = QDate(1972, 5, 1)});
        addSample({.id = 3, .name = QStringLiteral("KELLY ANN"), .dob = QDate(1973, 5, 1)});
        addSample({.id = 4, .name = QStringLiteral("KELLY ANN"), .dob = QDate(1968, 5, 2)});
        SearchCriteria c = byName(QStringLiteral("KELLY"));
        c.searchFor = SearchFor::NameDoB;
        c.dob = QStringLiteral("01/05/1970");
        c.dobWindowYears = 2;
        QCOMPARE(foundSamples(RunSearch(c)), (QList<qint64>{4, 2, 1}));
        // A window of nought means the typed day itself, not a search without a birth date.
        c.dobWindowYears = 0;
        QCOMPARE(foundSamples(RunSearch(c)), (QList<qint64>{1}));
    }

    void chartSearchAndRecordsLimit()
    {
        for (int i = 1; i <= 3; ++i)
            addSample({.id = i, .name = QStringLiteral("X Y"), .chart = QStringLiteral("AB123"),
                       .sampleDate = QDate(2024, 1, i)});
        SearchCriteria c;
        c.searchFor = SearchFor::Chart;
        // The chart is typed in lower case and stored in capitals, so this also checks that charts
        // are matched without regard to case.
        c.text = QStringLiteral("ab123");
        c.records = QStringLiteral("2");
        QCOMPARE(foundSamples(RunSearch(c)), (QList<qint64>{3, 2}));
        // A count that cannot be read falls back to 20, which is more than the three samples
        // stored, so all of them return.
        c.records = QStringLiteral("abc");
        QCOMPARE(foundSamples(RunSearch(c)), (QList<qint64>{3, 2, 1}));
    }

    // A records count that is no count must not make the patient look new:
    // the search runs with the screen's own 20.
    void recordsCountThatIsNoCount_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<int>("limit");
        QTest::newRow("letters") << "abc" << 20;
        // Taken literally, a limit of nought would return no rows, and the patient would seem to
        // have no earlier samples.
        QTest::newRow("nought") << "0" << 20;
        QTest::newRow("below nought") << "-1" << 20;
        QTest::newRow("empty") << "" << 20;
        QTest::newRow("a count") << "5" << 5;
    }
    void recordsCountThatIsNoCount()
    {
        QFETCH(QString, records);
        QFETCH(int, limit);
        // The limit is checked by itself first; the search after it shows that RunSearch really
        // uses that fallback.
        QCOMPARE(RecordsLimit(records), limit);
        addSample({.id = 1, .name = QStringLiteral("X Y"), .chart = QStringLiteral("AB1")});
        SearchCriteria c;
        c.searchFor = SearchFor::Chart;
        c.text = QStringLiteral("AB1");
        c.records = records;
        const SearchOutcome found = RunSearch(c);
        QCOMPARE(foundSamples(found), QList<qint64>{1});
        QVERIFY(!found.noPreviousDetails);
    }

    void downloadNewestAmendmentFirst()
    {
        // The two feed rows differ only in chart and amendment day, so their order can come from
        // the date alone. The name and address are stored in capitals to show that the result
        // gives them in mixed case.
        for (int i = 1; i <= 2; ++i)
            db::exec(0,
                     QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, Dob, Sex, Address0, Ward, "
                                    "DateTimeAmended) VALUES (?, 'BROWN TOM', ?, 'M', '2 HIGH ST', 'WARD B', ?)"),
                     {QStringLiteral("C%1").arg(i), QDateTime(QDate(1960, 1, 1), QTime(0, 0)),
                      QDateTime(QDate(2024, 1, i), QTime(10, 0))});
        SearchCriteria c = byName(QStringLiteral("brown"));
        c.source = SearchSource::Download;
        const SearchOutcome out = RunSearch(c);
        QCOMPARE(out.download.size(), 2);
        QCOMPARE(out.download[0].chart, QStringLiteral("C2"));
        QCOMPARE(out.download[0].name, QStringLiteral("Brown Tom"));
        QCOMPARE(out.download[0].dob, QStringLiteral("01/01/1960"));
        QCOMPARE(out.download[0].addr0, QStringLiteral("2 High St"));
        QCOMPARE(out.download[0].siteName, QStringLiteral("Pellbrook"));
    }

    // Each site's rows come from that site, with its own comments and counts.
    void otherSitesKeepTheirOwnDetails()
    {
        // The second site belongs to this test and closes with the object at the end, so it is
        // declared first and checked before anything is written to site 1.
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // Sample number and chart are the same on both sites. If comments or results were looked
        // up by number alone, without the site, the marks of the two rows would mix.
        addSample({.id = 500, .name = QStringLiteral("WALSH EVE"), .chart = QStringLiteral("12345")});
        addSample({.id = 500, .name = QStringLiteral("WALSH EVE"), .chart = QStringLiteral("12345"),
                   .hospital = QStringLiteral("Dranmore")},
                  1);
        addSample({.id = 501, .name = QStringLiteral("WALSH EVE"), .chart = QStringLiteral("A123"),
                   .hospital = QStringLiteral("Dranmore")},
                  1);
        // The biochemistry comment is stored on site 0, the haematology comment and the
        // coagulation result on site 1, so each row has marks that the other must not show.
        addComment(500, QStringLiteral("Biochemistry"), 0);
        addComment(500, QStringLiteral("Haematology"), 1);
        addResult(QStringLiteral("CoagResults"), 500, 1);

        SearchCriteria c = byName(QStringLiteral("walsh"));
        // Although the second site is open, it is not searched until the criteria ask for other
        // sites.
        QCOMPARE(RunSearch(c).historic.size(), 1);
        c.otherSites = true;
        const SearchOutcome out = RunSearch(c);
        // The own site's row comes first, then those of site 1 with the higher number ahead.
        QCOMPARE(out.historic.size(), 3);
        const HistoricRow& here = out.historic[0];
        QCOMPARE(here.site, 0);
        QCOMPARE(here.siteName, QStringLiteral("Pellbrook"));
        QCOMPARE(here.chart, QStringLiteral("12345"));
        QVERIFY(here.marks[DeptBio].comment && !here.marks[DeptHaem].comment && !here.marks[DeptCoag].red);
        QCOMPARE(out.historic[1].sampleID, 501); // newest number first on a day
        QCOMPARE(out.historic[1].chart, QStringLiteral("A123"));
        const HistoricRow& there = out.historic[2];
        QCOMPARE(there.site, 1);
        QCOMPARE(there.siteName, QStringLiteral("Dranmore"));
        // A chart of digits alone from the other site is shown with a letter in front, while A123,
        // which has one already, is shown unchanged. The stored chart keeps its plain form, which
        // is what a later look-up or copy needs.
        QCOMPARE(there.chart, QStringLiteral("D12345"));
        QCOMPARE(there.storedChart, QStringLiteral("12345"));
        QVERIFY(!there.marks[DeptBio].comment && there.marks[DeptHaem].comment && there.marks[DeptCoag].red);
    }

    // A site that fails is named; the sites after it are still searched.
    void failingSiteIsNamedAndPassedOver()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        addSample({.id = 7, .name = QStringLiteral("HAYES JO")}, 1);
        qv::MaxHospIndex = 2; // site 2 is not open: passed over
        // Renaming the table makes the search on site 0 fail in the database while the connection
        // itself stays open.
        db::exec(0, QStringLiteral("ALTER TABLE Demographics RENAME TO DemographicsAway"));
        SearchCriteria c = byName(QStringLiteral("hayes"));
        c.otherSites = true;
        const SearchOutcome out = RunSearch(c);
        // The name is put back before the first check, because a failed QCOMPARE leaves the
        // function and the tests after it would find no Demographics table.
        db::exec(0, QStringLiteral("ALTER TABLE DemographicsAway RENAME TO Demographics"));
        // Only the site whose search failed is named; site 2, which was not open, is not reported.
        QCOMPARE(out.failedSites, QStringList{QStringLiteral("Pellbrook")});
        QCOMPARE(foundSamples(out), QList<qint64>{7});
        // A row was found on site 1, so the failure on site 0 must not make the patient look new.
        QVERIFY(!out.noPreviousDetails);
    }

    void departmentMarks_data()
    {
        QTest::addColumn<QString>("table");      // results held ("" none)
        QTest::addColumn<QString>("discipline"); // comment held ("" none)
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("comment");
        // Coagulation differs from the others: its comment alone also turns the cell red, while a
        // biochemistry comment alone does not.
        QTest::newRow("coagulation comment only: red C") << "" << "Coagulation" << int(DeptCoag) << true << true;
        QTest::newRow("biochemistry comment only: plain C") << "" << "Biochemistry" << int(DeptBio) << false << true;
        QTest::newRow("biochemistry results") << "BioResults" << "" << int(DeptBio) << true << false;
        // The discipline is stored here in lower case and must still be recognised.
        QTest::newRow("haematology results and comment") << "HaemResults" << "haematology" << int(DeptHaem) << true
                                                         << true;
        QTest::newRow("endocrinology results") << "EndResults" << "" << int(DeptEnd) << true << false;
        QTest::newRow("immunology comment") << "" << "Immunology" << int(DeptImm) << false << true;
        QTest::newRow("blood gas results") << "BgaResults" << "BloodGas" << int(DeptBga) << true << true;
        QTest::newRow("referred tests") << "ExtResults" << "" << int(DeptExt) << true << false;
    }
    void departmentMarks()
    {
        QFETCH(QString, table);
        QFETCH(QString, discipline);
        QFETCH(int, column);
        QFETCH(bool, red);
        QFETCH(bool, comment);
        // These four departments are switched on for all sites before the search; the other
        // columns tested here need no setting.
        qv::DEPTEND.setAll(true);
        qv::DEPTIMM.setAll(true);
        qv::DEPTBGA.setAll(true);
        qv::DEPTEXT.setAll(true);
        addSample({.id = 42, .name = QStringLiteral("LEE AMY")});
        if (!table.isEmpty())
            addResult(table, 42);
        if (!discipline.isEmpty())
            addComment(42, discipline);
        const SearchOutcome out = RunSearch(byName(QStringLiteral("lee")));
        QCOMPARE(out.historic.size(), 1);
        const HistoricRow& r = out.historic[0];
        // All departments are checked, not just the expected one, so a mark that lands in a second
        // column fails as well.
        for (int c = 0; c < DepartmentCount; ++c) {
            const DepartmentMark& m = r.marks[size_t(c)];
            QCOMPARE(m.red, c == column && red);
            QCOMPARE(m.comment, c == column && comment);
        }
        QCOMPARE(r.runNumber, QStringLiteral("42"));
    }

    // The marks of many rows are read together, each row from its own site: every
    // row gets what its own sample holds, as when it is marked alone.
    void marksReadTogetherEqualEachSampleAlone()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        qv::DEPTEND.setAll(true);
        qv::DEPTIMM.setAll(true);
        qv::DEPTBGA.setAll(true);
        qv::DEPTEXT.setAll(true);
        // With this offset sample 500007 counts as a microbiology sample, number 7; the other
        // numbers lie below it.
        qv::MICROOFFSET.setAll(500000);
        // What one sample holds on its site, and the departments expected to be red or to show a
        // comment. The expected marks are written out, so the joint and the single reading cannot
        // agree on a wrong answer unnoticed.
        struct Held {
            int site;
            qint64 id;
            QStringList tables;
            QList<QPair<QString, QString>> comments; // discipline, comment as stored
            QList<int> red, commented;               // the departments marked
        };
        const QString line = QStringLiteral("A comment");
        // The entries mix sites, several results on one sample and comments in other letter cases.
        // The comment that begins with line breaks but goes on with a word still counts as one.
        const QList<Held> held{
            {0, 101, {"BioResults", "HaemResults"}, {{"Biochemistry", line}}, {DeptBio, DeptHaem}, {DeptBio}},
            {0, 102, {"CoagResults"}, {}, {DeptCoag}, {}},
            {0, 103, {}, {{"coagulation", line}, {"IMMUNOLOGY", line}}, {DeptCoag}, {DeptCoag, DeptImm}},
            {0, 104, {"EndResults", "ImmResults", "BgaResults", "ExtResults"},
             {{"BloodGas", line}, {"Endocrinology", "\r\n\r\nseen"}}, {DeptEnd, DeptImm, DeptBga, DeptExt},
             {DeptBga, DeptEnd}},
            // Line breaks alone are no comment; a discipline without a cell marks nothing.
            {0, 105, {}, {{"Haematology", "\r\n"}, {"Demographic", line}}, {}, {}},
            {0, 500007, {}, {{"MicroGeneral", line}}, {DeptMicro}, {DeptMicro}},
            // The same number on another site holds other things.
            {1, 101, {"ImmResults"}, {{"Haematology", line}}, {DeptImm}, {DeptHaem}},
            {1, 106, {"BioResults"}, {}, {DeptBio}, {}},
        };
        QList<HistoricRow> rows;
        for (const Held& h : held) {
            addSample({.id = h.id, .name = QStringLiteral("DALY ROSE")}, h.site);
            for (const QString& t : h.tables)
                addResult(t, h.id, h.site);
            for (const auto& [discipline, comment] : h.comments)
                db::exec(h.site, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
                         {h.id, discipline, comment});
            HistoricRow r;
            r.site = h.site;
            r.sampleID = h.id;
            r.runNumber = QString::number(h.id);
            rows << r;
        }
        rows << rows[0]; // a row twice is marked twice alike
        // Fills in the marks and run numbers in the list itself, so the same rows are read again
        // below.
        MarkDepartments(rows);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // There are eight entries and nine rows; the modulo leads the repeated last row, index
            // 8, back to entry 0.
            const Held& h = held[i % held.size()];
            const QString which = QStringLiteral("site %1 sample %2").arg(h.site).arg(h.id);
            QList<HistoricRow> alone{rows[i]};
            // The copy has its marks cleared, so whatever it shows afterwards comes from being
            // marked alone and not from the joint reading.
            alone[0].marks = {};
            MarkDepartments(alone);
            for (int d = 0; d < DepartmentCount; ++d) {
                const DepartmentMark& m = rows[i].marks[size_t(d)];
                QVERIFY2(m.red == h.red.contains(d), qPrintable(which + QStringLiteral(" red %1").arg(d)));
                QVERIFY2(m.comment == h.commented.contains(d), qPrintable(which + QStringLiteral(" comment %1").arg(d)));
                QVERIFY2(m.red == alone[0].marks[size_t(d)].red && m.comment == alone[0].marks[size_t(d)].comment,
                         qPrintable(which + QStringLiteral(" alone %1").arg(d)));
            }
            QCOMPARE(rows[i].runNumber, alone[0].runNumber);
        }
        // Row 5 is sample 500007, shown without the offset of 500000.
        QCOMPARE(rows[5].runNumber, QStringLiteral("7"));
    }

    // A long list of rows (more records asked for than one read takes) is read in
    // groups; every row still gets its own sample's marks.
    void marksOfManyRows()
    {
        const int count = 1100;
        {
            // One transaction around the inserts saves a commit for each of them. The block ends
            // before the search, so the samples are committed by then.
            db::Transaction tx(db::Cnxn(0));
            for (int id = 1; id <= count; ++id) {
                addSample({.id = id, .name = QStringLiteral("NOLAN SEAN"), .sampleDate = QDate(2020, 1, 1).addDays(id)});
                // Results go to multiples of 7 and comments to multiples of 11. Sample 77 has
                // both, 7 and 11 have one each and 1 has neither, so a mark given to the wrong row
                // shows up.
                if (id % 7 == 0)
                    addResult(QStringLiteral("BioResults"), id);
                if (id % 11 == 0)
                    addComment(id, QStringLiteral("Biochemistry"));
            }
            tx.commit();
        }
        SearchCriteria c = byName(QStringLiteral("nolan"));
        // The limit is above the 1100 samples; with the default of 20 the list would be too short
        // to need more than one group.
        c.records = QStringLiteral("2000");
        const SearchOutcome out = RunSearch(c);
        QCOMPARE(out.historic.size(), count);
        for (const HistoricRow& r : out.historic) {
            QVERIFY2(r.marks[DeptBio].red == (r.sampleID % 7 == 0), qPrintable(QString::number(r.sampleID)));
            QVERIFY2(r.marks[DeptBio].comment == (r.sampleID % 11 == 0), qPrintable(QString::number(r.sampleID)));
        }
    }

    // Departments with their own numbering show the number the laboratory knows.
    void numberedDepartments_data()
    {
        QTest::addColumn<qlonglong>("stored");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("column"); // -1 none
        QTest::addColumn<QString>("samp");
        // A plain sample shows its stored number unchanged and gets no department, whatever its
        // first digit.
        QTest::newRow("general sample starting 2") << 2345LL << "" << "2345" << -1 << "";
        // The stored number less the offset is the run number: 500123 - 500000 = 123. The samp
        // field keeps the stored number.
        QTest::newRow("microbiology") << 500123LL << "" << "123" << int(DeptMicro) << "500123";
        QTest::newRow("semen") << 300077LL << "" << "77" << int(DeptSemen) << "";
        // The year is stored with its digits reversed: 2005 becomes 5002, and 1000000 + 5002 *
        // 1000 + 123 = 6002123. Showing it means taking the case number back out and joining it to
        // the year and the letter.
        QTest::newRow("histology 2005 case 123") << (1000000LL + 1000LL * 5002 + 123) << "2005" << "2005/123/H"
                                                 << int(DeptHisto) << "6002123";
        // 2010 reversed is 0102, which counts as 102, so the number is 20000000 + 102000 + 9 =
        // 20102009. The leading nought is lost in the stored number.
        QTest::newRow("cytology 2010 case 9") << (20000000LL + 1000LL * 102 + 9) << "2010" << "2010/9/C"
                                              << int(DeptCyto) << "20102009";
    }
    void numberedDepartments()
    {
        QFETCH(qlonglong, stored);
        QFETCH(QString, year);
        QFETCH(QString, run);
        QFETCH(int, column);
        QFETCH(QString, samp);
        // The offsets rise from semen through microbiology and histology to cytology, so a number
        // belongs to the range it falls in: 300077 lies past the semen offset and below the
        // microbiology one.
        qv::SEMENOFFSET.setAll(300000);
        qv::MICROOFFSET.setAll(500000);
        qv::HISTOOFFSET.setAll(1000000);
        qv::CYTOOFFSET.setAll(20000000);
        qv::DEPTSEMEN.setAll(true);
        qv::DEPTHISTO.setAll(true);
        qv::DEPTCYTO.setAll(true);
        addSample({.id = stored, .name = QStringLiteral("RYAN TIM"), .hyear = year});
        const SearchOutcome out = RunSearch(byName(QStringLiteral("ryan")));
        QCOMPARE(out.historic.size(), 1);
        const HistoricRow& r = out.historic[0];
        QCOMPARE(r.runNumber, run);
        QCOMPARE(r.samp, samp);
        // Only the four departments with their own numbering are checked. A column of -1 equals
        // none of them, so the general sample must leave all four unmarked.
        for (int c : {int(DeptMicro), int(DeptSemen), int(DeptHisto), int(DeptCyto)})
            QCOMPARE(r.marks[size_t(c)].red, c == column);
    }

    void microbiologyWithoutOffsetMarksNothing()
    {
        // No offset is set in this test. An unset offset must not be read as a range starting at
        // nought, which would take in this number and any other.
        addSample({.id = 20000123, .name = QStringLiteral("RYAN TIM")});
        const SearchOutcome out = RunSearch(byName(QStringLiteral("ryan")));
        QVERIFY(!out.historic[0].marks[DeptMicro].red);
        QCOMPARE(out.historic[0].runNumber, QStringLiteral("20000123"));
    }

    void swapYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("2026") << "2026" << "6202" << 6202LL;
        // The text keeps its leading nought; the value drops it.
        QTest::newRow("2010") << "2010" << "0102" << 102LL;
        // The results for odd lengths agree with joining the last, third, second and first
        // characters. For 26 that is 6, nothing, 6 and 2, giving 662; for 20261 it is 1, 2, 0 and
        // 2, giving 1202.
        QTest::newRow("two characters") << "26" << "662" << 662LL;
        QTest::newRow("five characters") << "20261" << "1202" << 1202LL;
        QTest::newRow("empty") << "" << "" << 0LL;
    }
    void swapYear()
    {
        QFETCH(QString, year);
        QFETCH(QString, swapped);
        QFETCH(qlonglong, value);
        QCOMPARE(qv::Swap_Year(year), swapped);
        QCOMPARE(qv::SwappedYearValue(year), qint64(value));
    }

    void ageFromDateOfBirthWhenNoneStored()
    {
        // 2024 is a leap year: nine days from 20 to 29 February and one more to 1 March make the
        // 10D expected. No age is stored, so it must come from the two dates.
        addSample({.id = 1, .name = QStringLiteral("NEW BABY"), .dob = QDate(2024, 2, 20),
                   .sampleDate = QDate(2024, 3, 1)});
        const SearchOutcome out = RunSearch(byName(QStringLiteral("new")));
        QCOMPARE(out.historic[0].age, QStringLiteral("10D"));
        // The sample date in this list has a two-digit year, unlike the birth dates.
        QCOMPARE(out.historic[0].sampleDate, QStringLiteral("01/03/24"));
    }

    // The chart change touches the row's own site and that patient only.
    void chartChangeOnTheRowsSite()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // Three samples of one patient on site 1. Around them stand a namesake with another birth
        // date on the same site and the same patient on site 0, both of which must keep their
        // charts.
        for (int i = 1; i <= 3; ++i)
            addSample({.id = i, .name = QStringLiteral("BYRNE JOE"), .chart = QStringLiteral("111")}, 1);
        addSample({.id = 4, .name = QStringLiteral("BYRNE JOE"), .dob = QDate(1980, 1, 1),
                   .chart = QStringLiteral("222")},
                  1);
        addSample({.id = 1, .name = QStringLiteral("BYRNE JOE"), .chart = QStringLiteral("111")}, 0);
        // The count uses the same name and birth date as the change below, so it tells beforehand
        // how many samples will be changed. The name is given in mixed case and still matches the
        // stored capitals.
        QCOMPARE(ChartSampleCount(1, QStringLiteral("Byrne Joe"), QDate(1970, 5, 1)), 3);
        // A blank chart is turned down and nothing is changed; the count of three in the next
        // check shows that the samples could still be found.
        QCOMPARE(ChangeChart(1, QStringLiteral("Byrne Joe"), QDate(1970, 5, 1), QStringLiteral(" ")), 0);
        QCOMPARE(ChangeChart(1, QStringLiteral("Byrne Joe"), QDate(1970, 5, 1), QStringLiteral("999")), 3);
        QCOMPARE(db::scalar(1, QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE Chart = '999'")).toInt(), 3);
        QCOMPARE(db::scalar(1, QStringLiteral("SELECT Chart FROM Demographics WHERE SampleID = 4")).toString(),
                 QStringLiteral("222"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Chart FROM Demographics WHERE SampleID = 1")).toString(),
                 QStringLiteral("111"));
        // The names holding the word lookup are refused in either letter case, while an ordinary
        // one is allowed.
        QVERIFY(!MayChangeChart(QStringLiteral("LOOKUP")));
        QVERIFY(!MayChangeChart(QStringLiteral("HistoLookUp")));
        QVERIFY(MayChangeChart(QStringLiteral("Users")));
    }

    void copyFromAnEarlierSample_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("iPMS");
        QTest::addColumn<bool>("demoShow");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("gp");
        QTest::addColumn<QString>("copiedSex");    // "-" left as it is
        QTest::addColumn<QString>("copiedChart");  // "-" left as it is
        QTest::addColumn<QString>("copiedWard");   // "-" not written
        QTest::newRow("M") << "M" << "0" << false << "Ward A" << "" << "Male" << "AB1" << "-";
        QTest::newRow("F") << "f" << "0" << false << "Ward A" << "" << "Female" << "AB1" << "-";
        QTest::newRow("other sex kept") << "U" << "0" << false << "Ward A" << "" << "-" << "AB1" << "-";
        // A blank sex is left alone and not guessed from the first name.
        QTest::newRow("blank sex, no name look-up") << "" << "0" << false << "Ward A" << "" << "-" << "AB1" << "-";
        // With the chart option on, the chart field is left as it is while the sex is still
        // copied.
        QTest::newRow("feed charts kept") << "M" << "1" << false << "Ward A" << "" << "Male" << "-" << "-";
        // With demoShow on and no ward stored, a GP makes the ward read GP. In the rows above
        // demoShow is off, and even a filled ward is not copied.
        QTest::newRow("GP without ward") << "M" << "0" << true << "" << "DR GP" << "Male" << "AB1" << "GP";
        QTest::newRow("ward shown") << "M" << "0" << true << "WARD B" << "DR GP" << "Male" << "AB1" << "Ward B";
    }
    void copyFromAnEarlierSample()
    {
        QFETCH(QString, sex);
        QFETCH(QString, iPMS);
        QFETCH(bool, demoShow);
        QFETCH(QString, ward);
        QFETCH(QString, gp);
        QFETCH(QString, copiedSex);
        QFETCH(QString, copiedChart);
        QFETCH(QString, copiedWard);
        // The option is read from the database, so it has to be stored before CopyFromHistoric is
        // called.
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('EnableiPMSChart', ?)"), {iPMS});
        qv::DEMOSHOW.setAll(demoShow);
        HistoricRow r;
        r.name = QStringLiteral("Ryan Tim");
        // The stored and the shown chart differ on purpose: the copy must take AB1, not the form
        // with the letter in front that is meant for the screen.
        r.storedChart = QStringLiteral("AB1");
        r.chart = QStringLiteral("PAB1");
        r.sex = sex;
        r.ward = ward;
        r.gp = gp;
        r.dob = QStringLiteral("01/05/1970");
        const CopiedPatient p = CopyFromHistoric(r);
        // An empty optional means that the field on the screen is to be left alone. The dash
        // stands for that here, so it cannot be confused with a copied empty text.
        QCOMPARE(p.sex.value_or(QStringLiteral("-")), copiedSex);
        QCOMPARE(p.chart.value_or(QStringLiteral("-")), copiedChart);
        QCOMPARE(p.ward.value_or(QStringLiteral("-")), copiedWard);
        QCOMPARE(p.name, QStringLiteral("Ryan Tim"));
    }
};

QV_TEST(TestPatientSearch)
#include "tst_patientsearch.moc"
