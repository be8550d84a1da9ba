// Names, the O-surname search, comments, fields, report columns
// and the control chart statistics.
#include "db/Sql.h"
#include "frame/core/CellsState.h"
#include "frame/core/basText.h"
#include "support/TestSupport.h"
#include <QTest>

// Most of these functions turn one text into another, so the tests are tables of input and
// expected output. The database comes in where a bad argument has to be logged and where the
// search condition is run against real rows.
class TestText : public QObject {
    Q_OBJECT
private slots:
    // The tests that expect an exact number of log entries, or read the first one, need ErrorLog
    // to start empty.
    void init() { qvtest::clean(); }

    // A letter is raised at the start of a word, after an apostrophe and after a leading Mc. Mac
    // and a hyphen do not raise the next letter, and the mc inside JIMCO is left alone.
    void initial2upper_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("out");
        QTest::newRow("apostrophe, blanks around") << "  mary o'brien  " << "Mary O'Brien";
        QTest::newRow("plain") << "JOHN SMITH" << "John Smith";
        QTest::newRow("O'") << "O'NEILL" << "O'Neill";
        QTest::newRow("Mc") << "MCDONALD" << "McDonald";
        QTest::newRow("Mac") << "MACDONALD" << "Macdonald";
        QTest::newRow("Mc with forename") << "mcdonald ronald" << "McDonald Ronald";
        QTest::newRow("Mc after a title") << "DR. MCCOY" << "Dr. McCoy";
        QTest::newRow("mc inside a word") << "JIMCO ANN" << "Jimco Ann";
        QTest::newRow("hyphen") << "SMITH-JONES ANNE" << "Smith-jones Anne";
        QTest::newRow("point without Mc") << "st. john" << "St. John";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
    }
    void initial2upper()
    {
        QFETCH(QString, name);
        QFETCH(QString, out);
        QCOMPARE(qv::initial2upper(name), out);
    }

    // The last word is the forename, given in capitals. The result is empty when that word is a
    // single letter or has a hyphen, when there is just one word, or when the name is that of a
    // baby.
    void parseForeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("out");
        QTest::newRow("one forename") << "SMITH JOHN" << "JOHN";
        QTest::newRow("lower case") << "smith john" << "JOHN";
        QTest::newRow("O prefix") << "O NEILL MARY" << "MARY";
        QTest::newRow("initial") << "SMITH J" << "";
        QTest::newRow("baby") << "BABY SMITH" << "";
        QTest::newRow("baby of") << "SMITH B/O MARY" << "";
        QTest::newRow("second forename") << "SMITH JOHN PAUL" << "PAUL";
        QTest::newRow("two-word surname") << "VAN DYKE JOHN" << "JOHN";
        QTest::newRow("surname alone") << "SMITH" << "";
        QTest::newRow("hyphenated") << "SMITH JO-ANNE" << "";
        QTest::newRow("empty") << "" << "";
    }
    void parseForeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, out);
        QCOMPARE(qv::ParseForeName(name), out);
    }

    // Outer blanks are ignored but case is not, so "male" is returned as it came instead of moving
    // on.
    void sexCyclesThroughBlankMaleFemale()
    {
        QCOMPARE(qv::NextSex(""), QStringLiteral("Male"));
        QCOMPARE(qv::NextSex("  "), QStringLiteral("Male"));
        QCOMPARE(qv::NextSex("Male "), QStringLiteral("Female"));
        QCOMPARE(qv::NextSex("Female"), QString());
        QCOMPARE(qv::NextSex("male"), QStringLiteral("male")); // not one of the three: kept
    }

    // The outer blanks go first, then the first blank divides the name: one word before it,
    // everything after it as the forename. Extra blanks between the two are dropped.
    void surnameAndForename()
    {
        QCOMPARE(qv::SurName("SMITH JOHN PAUL"), QStringLiteral("SMITH"));
        QCOMPARE(qv::ForeName("SMITH JOHN PAUL"), QStringLiteral("JOHN PAUL"));
        QCOMPARE(qv::SurName("  SMITH  "), QStringLiteral("SMITH"));
        QCOMPARE(qv::ForeName("  SMITH  "), QString());
        QCOMPARE(qv::ForeName("SMITH  JOHN"), QStringLiteral("JOHN"));
        QCOMPARE(qv::SurName(""), QString());
    }

    // The condition keeps the SQL and its values apart, with the name in the values alone. Mode 0
    // matches the whole name, 1 its beginning and 2 its end, so the percent sign goes nowhere,
    // last or first.
    void irishNamesAreBoundNotSpliced()
    {
        const qv::SqlCondition c = qv::SearchForIrishNames(" ONEILL ", 1);
        QCOMPARE(c.params, (QList<QVariant>{"ONEILL%", "O'NEILL%", "O NEILL%"}));
        // The leading blank matters: the search below appends the condition directly to the word
        // WHERE.
        QVERIFY(c.sql.startsWith(' '));
        // One placeholder for each of the three spellings; a different number would not fit the
        // bound values.
        QCOMPARE(c.sql.count('?'), 3);
        QVERIFY(!c.sql.contains("NEILL"));
        QCOMPARE(qv::SearchForIrishNames("SMITH", 2).params, (QList<QVariant>{"%SMITH"}));
        // The spelling typed comes first, then the other two. A name without the O prefix, like
        // SMITH above, gives a single value.
        QCOMPARE(qv::SearchForIrishNames("O'BRIEN", 0).params, (QList<QVariant>{"O'BRIEN", "O BRIEN", "OBRIEN"}));
    }

    void irishNamesSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("found");
        // Listed in the order the query returns them, as the comparison includes the order.
        const QStringList neills{"O NEILL ANN", "O'NEILL MARY", "ONEILL JOHN"};
        QTest::newRow("run together") << "ONEILL" << 1 << neills;
        QTest::newRow("apostrophe, lower case") << "o'neill" << 1 << neills;
        QTest::newRow("blank") << "O NEILL" << 1 << neills;
        QTest::newRow("exact") << "O NEILL MARY" << 0 << QStringList{"O'NEILL MARY"};
        QTest::newRow("ending with") << "NEILL PAT" << 2 << QStringList{"NEILL PAT"};
        QTest::newRow("other name") << "NEILL" << 1 << QStringList{"NEILL PAT"};
        // As a wildcard, the underscore would also find JONESXA.
        QTest::newRow("underscore is a letter") << "JONES_" << 1 << QStringList{"JONES_A"};
        // As a wildcard, the percent sign would find "100 PERCENT"; taken literally, it finds
        // nothing.
        QTest::newRow("percent is a letter") << "100%" << 1 << QStringList{};
    }
    void irishNamesSearch()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QStringList, found);
        db::Connection& c = qvtest::conn();
        db::exec(c, "DROP TABLE IF EXISTS NameSearch");
        // The column type comes from the dialect of the connection, so the statement is not tied
        // to one database.
        db::exec(c, "CREATE TEMP TABLE NameSearch (PatName " + c.dialect().typeText(true) + ")");
        for (const char* n : {"O'NEILL MARY", "ONEILL JOHN", "O NEILL ANN", "NEILL PAT", "O'BRIEN SEAN", "JONES_A",
                              "JONESXA", "100 PERCENT"})
            db::exec(c, "INSERT INTO NameSearch (PatName) VALUES (?)", {QString::fromUtf8(n)});
        const qv::SqlCondition cond = qv::SearchForIrishNames(name, mode);
        QStringList got;
        for (const db::Row& r : db::rows(c, "SELECT PatName FROM NameSearch WHERE" + cond.sql + " ORDER BY PatName",
                                         cond.params))
            got << r["PatName"].toString();
        // Dropped before the comparison, because a failing QCOMPARE leaves the function at once
        // and would skip it.
        db::exec(c, "DROP TABLE NameSearch");
        QCOMPARE(got, found);
    }

    // Any run of breaks becomes one CR LF, and a lone CR or LF counts as a break. A run at the
    // start disappears, while one at the end shrinks to a single break.
    void splitComm_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("three breaks") << "Line one\r\n\r\n\r\nLine two" << "Line one\r\nLine two";
        QTest::newRow("leading run") << "\r\n\nText" << "Text";
        QTest::newRow("bare line feeds") << "A\nB\rC" << "A\r\nB\r\nC";
        QTest::newRow("trailing run") << "A\r\n\r\n" << "A\r\n";
        QTest::newRow("breaks only") << "\r\n\r\n" << "";
        QTest::newRow("empty") << "" << "";
    }
    void splitComm()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(qv::Split_Comm(in), out);
    }

    // Only whole CR LF pairs at the start are removed, as many as there are. A lone CR or a pair
    // in reverse order is left alone.
    void removeLeadingCrLf_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two breaks") << "\r\n\r\nWord" << "Word";
        QTest::newRow("inner break stays") << "\r\nA\r\nB" << "A\r\nB";
        QTest::newRow("reversed pair stays") << "\n\rWord" << "\n\rWord";
        QTest::newRow("one character") << "\r" << "\r";
        QTest::newRow("breaks only") << "\r\n\r\n" << "";
        QTest::newRow("empty") << "" << "";
    }
    void removeLeadingCrLf()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The function changes its argument as well as returning the result, and both must be the
        // same.
        QString arg = in;
        QCOMPARE(qv::RemoveLeadingCrLf(arg), out);
        QCOMPARE(arg, out);
    }

    void fields()
    {
        QCOMPARE(qv::GetSplitValue("a|b|c", 1), QStringLiteral("b"));
        QCOMPARE(qv::GetSplitValue("abc", 0), QStringLiteral("abc"));
        QCOMPARE(qv::GetSplitValue("a||c", 1), QString());
        // An empty text has one empty field, so index 0 is in range and logs nothing.
        QCOMPARE(qv::GetSplitValue("", 0), QString());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        // Past the last field the result is empty, just as for an empty field; the log entry is
        // the one difference.
        QCOMPARE(qv::GetSplitValue("a|b", 2), QString());
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("GetSplitValue"));

        QCOMPARE(qv::GetLastWord("one two three"), QStringLiteral("three"));
        QCOMPARE(qv::GetLastWord("word"), QStringLiteral("word"));
        // The last word is whatever follows the last blank, so a trailing blank gives an empty
        // text.
        QCOMPARE(qv::GetLastWord("ends "), QString());
        QCOMPARE(qv::GetLastWord("   "), QString());
        QCOMPARE(qv::GetLastWord(""), QString());
    }

    // The width does not include the separator added at the end. The argument is changed to the
    // padded text as well, except when the text was too long and had to be cut.
    void padText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("arg"); // the argument afterwards
        QTest::newRow("cut") << "ABCDEFG" << 4 << 0 << "ABCD|" << "ABCDEFG";
        QTest::newRow("left") << "AB" << 5 << 0 << "AB   |" << "AB   |";
        // Three blanks are left over: one goes before the text and two after it.
        QTest::newRow("centre, odd blank after") << "AB" << 5 << 1 << " AB  |" << " AB  |";
        QTest::newRow("centre, even") << "AB" << 6 << 1 << "  AB  |" << "  AB  |";
        QTest::newRow("right") << "AB" << 5 << 2 << "   AB|" << "   AB|";
        // An unknown alignment adds no blanks at all, just the separator.
        QTest::newRow("other alignment") << "AB" << 5 << 7 << "AB|" << "AB|";
        QTest::newRow("exact width") << "ABCD" << 4 << 0 << "ABCD|" << "ABCD|";
        QTest::newRow("empty") << "" << 3 << 0 << "   |" << "   |";
    }
    void padText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, align);
        QFETCH(QString, out);
        QFETCH(QString, arg);
        QCOMPARE(qv::PadText(text, width, "|", align), out);
        QCOMPARE(text, arg);
    }

    // Typed cells kept as one text come back whole, whatever they hold.
    void cellsStateGivesEveryCellBack_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("no rows") << QList<QStringList>{};
        QTest::newRow("a text with a tab stays one cell")
            << QList<QStringList>{{QStringLiteral("94"), QStringLiteral("Vit\tD"), QStringLiteral("45")}};
        QTest::newRow("a text with a line end stays in its row")
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Pos\r\nsee note")}, {QStringLiteral("2"), QStringLiteral("Neg")}};
        QTest::newRow("digits, colons and semicolons in a text")
            << QList<QStringList>{{QStringLiteral("3;4:"), QStringLiteral("12:5;")}};
        // A row with two empty cells and a row with no cells are different things, and both have
        // to survive.
        QTest::newRow("empty cells and an empty row")
            << QList<QStringList>{{QString(), QString()}, {}, {QStringLiteral("x")}};
    }
    void cellsStateGivesEveryCellBack()
    {
        QFETCH(QList<QStringList>, rows);
        // Only the way there and back is fixed, not the saved format itself.
        QCOMPARE(qv::CellsOfState(qv::CellsState(rows)), rows);
    }

    void chartStatistics()
    {
        const QList<float> v{2, 4, 4, 4, 5, 5, 7, 9};
        QCOMPARE(qv::calcmean(v), 5.0);
        // The squared distances from the mean 5 add up to 32. Divided by 7, one less than the
        // number of values, the root is 2.138; dividing by 8 would give 2.
        QVERIFY(qAbs(qv::calcsd(v) - 2.1380899) < 1e-6);
        // 0.1 has no exact binary form, so rounding must not leave a tiny remainder for equal
        // values.
        QCOMPARE(qv::calcsd({0.1f, 0.1f, 0.1f}), 0.0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        // one value: the deviation divides by zero
        QCOMPARE(qv::calcsd({3.5f}), 0.0);
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("calcsd"));
        // No values give 0, so the division by their number has to be avoided.
        QCOMPARE(qv::calcmean({}), 0.0);
    }
};

QV_TEST(TestText)
#include "tst_text.moc"
