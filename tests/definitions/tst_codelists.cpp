// The code lists: the grid the editors keep their edits in, and the save that
// writes it.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/TextAsTyped.h"
#include "definitions/CodeLists.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QTest>

using qv::CodeListGrid;
using qv::CodeListItem;

namespace {

// A row of Lists as the table holds it, read without LoadCodeList so that the checks do not lean
// on the code under test. The colours are the raw text of the Default column, empty when it is
// null.
struct StoredItem {
    QString code, text;
    int order;
    QString colours;
};

namespace tst_codelists {
// Sorted by place and then code, so rows sharing a ListOrder still come back in a fixed order.
// Default is an SQL keyword and has to stay in quotes.
QList<StoredItem> stored(const QString& type)
{
    QList<StoredItem> out;
    for (const db::Row& r : db::rows(0, "SELECT Code, Text, ListOrder, \"Default\" FROM Lists WHERE ListType = ? "
                                        "ORDER BY ListOrder, Code",
                                     {type}))
        out.append({r["Code"].toString(), r["Text"].toString(), r["ListOrder"].toInt(), r["Default"].toString()});
    return out;
}
} // namespace tst_codelists

// Stores a row in use. Without colours the Default column is null, which the checks later see as
// an empty string.
void addRow(const QString& type, const QString& code, const QString& text, int order,
            const QVariant& colours = db::nullText())
{
    db::insert(qvtest::conn(), "Lists",
               {{"ListType", type}, {"Code", code}, {"Text", text}, {"ListOrder", order}, {"InUse", 1},
                {"Default", colours}});
}

namespace tst_codelists {
// The codes in the order the grid holds them, which is also the order a save numbers them in.
QStringList codes(const CodeListGrid& g)
{
    QStringList out;
    for (const CodeListItem& i : g.rows())
        out.append(i.Code);
    return out;
}
} // namespace tst_codelists

} // namespace

class TestCodeLists : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row; several of them fill the same list types, so each
    // needs to start from empty lists.
    void init() { qvtest::clean(); }

    void addTrimsAndRefusesEmpty_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // Serves twice: as the result expected from add() and as the state expected from
        // changed(), since a refused row must leave the grid unchanged.
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("code upper-cased, both trimmed") << " ab1 " << "  Analyser one " << true << "AB1" << "Analyser one";
        QTest::newRow("empty code") << "   " << "Text" << false << "" << "Text";
        // A refused row is tidied all the same: "x" comes back as "X" although the blank text
        // stops it from being added.
        QTest::newRow("empty text") << "x" << " " << false << "X" << "";
    }
    void addTrimsAndRefusesEmpty()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        CodeListGrid g;
        g.load({});
        // add() takes both strings by reference and rewrites them, so the variables are compared
        // again after the call.
        QTEST(g.add(code, text), "added");
        QTEST(code, "codeAfter");
        QTEST(text, "textAfter");
        QTEST(g.changed(), "added");
    }

    // The generic editor keeps the blank row of an empty list above new rows, so
    // the first item is stored in place 2; the other editors drop it.
    void emptyListBlankRow_data()
    {
        QTest::addColumn<bool>("blankStays");
        QTest::addColumn<int>("order");
        QTest::newRow("generic editor") << true << 2;
        QTest::newRow("other editors") << false << 1;
    }
    void emptyListBlankRow()
    {
        QFETCH(bool, blankStays);
        // The first option decides whether the blank row of an empty list survives the first
        // add().
        CodeListGrid g({blankStays, false, false});
        g.load(qv::LoadCodeList("BioAnalysers"));
        // A list with no stored rows still shows one row, a blank one.
        QCOMPARE(g.count(), 1);
        QVERIFY(g.at(0).isBlank());
        QString code = "an1", text = "Analyser";
        QVERIFY(g.add(code, text));
        // The place stored is the row's position in the grid, counted from 1. With the blank row
        // kept, AN1 is second and gets 2, yet the blank row itself is not stored, so a single row
        // is found.
        qv::SaveCodeList("BioAnalysers", g.rows());
        const auto s = tst_codelists::stored("BioAnalysers");
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].code, QString("AN1"));
        QTEST(s[0].order, "order");
    }

    void saveWritesGridOrderAndLaterDuplicateWins()
    {
        addRow("UN", "MG", "mg/l", 1);
        addRow("UN", "GL", "g/l", 2);
        CodeListGrid g;
        g.load(qv::LoadCodeList("UN"));
        // The apostrophe checks that the text reaches the table as a value and not as part of the
        // SQL. The code is typed in lower case and matches the stored MG once add() has
        // upper-cased it.
        QString code = "mg", text = "O'Brien's mg";
        QVERIFY(g.add(code, text));
        // The grid was MG, GL, MG and is now GL, MG, MG.
        QCOMPARE(g.moveUp(1), 0); // g/l first
        qv::SaveCodeList("UN", g.rows());
        const auto s = tst_codelists::stored("UN");
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].code, QString("GL"));
        QCOMPARE(s[0].order, 1);
        QCOMPARE(s[1].code, QString("MG"));
        QCOMPARE(s[1].text, QString("O'Brien's mg"));
        // MG is written in place 2 and then again in place 3. Both go to the same row, so the
        // later text and the later place remain and no row is left holding 2.
        QCOMPARE(s[1].order, 3);
        QCOMPARE(db::scalar(0, "SELECT InUse FROM Lists WHERE ListType = 'UN' AND Code = 'MG'").toInt(), 1);
    }

    // The rows before the refused one were written already: all go back.
    void failedSaveStoresNothing()
    {
        addRow("BioAnalysers", "A1", "First", 1);
        addRow("BioAnalysers", "C3", "Third", 2);
        CodeListGrid g;
        g.load(qv::LoadCodeList("BioAnalysers"));
        // Swapping the two stored rows makes a half-done save visible: C3 and A1 come before B2 in
        // the grid, so without the rollback they would read back as C3, A1.
        QCOMPARE(g.moveDown(0), 1);
        QString code = "B2", text = "Second";
        QVERIFY(g.add(code, text));
        {
            // The inner block ends the refusal before the table is read back. Only the insert of
            // B2 is refused, so the failure comes at the last row.
            RefuseWrites refuse("Lists", "INSERT", "new.Code = 'B2'");
            QVERIFY_THROWS_EXCEPTION(db::SqlError, qv::SaveCodeList("BioAnalysers", g.rows()));
        }
        const auto s = tst_codelists::stored("BioAnalysers");
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].code, QString("A1"));
        QCOMPARE(s[1].code, QString("C3"));
    }

    void gridMovesSortsAndTakesOut()
    {
        CodeListGrid g;
        g.load({{"B", "beta", {}}, {"A", "alpha", {}}, {"C", "gamma", {}}});
        // Moving the first row up or the last row down returns -1 and does not count as a change.
        QCOMPARE(g.moveUp(0), -1);
        QCOMPARE(g.moveDown(2), -1);
        QVERIFY(!g.changed());
        g.mark(1);
        // The first sort runs downwards, and the next one, here on the text column, runs upwards.
        g.sortBy(0);
        QCOMPARE(tst_codelists::codes(g), (QStringList{"C", "B", "A"}));
        // The mark was set on row 1, which held A; after the sort A is in row 2.
        QCOMPARE(g.marked(), 2); // the mark travels with its row
        QVERIFY(!g.changed());   // a sort alone is not a change here
        g.sortBy(1);
        QCOMPARE(tst_codelists::codes(g), (QStringList{"A", "B", "C"}));

        CodeListGrid one;
        one.load({{"X", "only", {}}});
        // Taking out the last row leaves a blank one in its place, so the grid still has a row to
        // show.
        QCOMPARE(one.takeOut(0).Code, QString("X"));
        QCOMPARE(one.count(), 1);
        QVERIFY(one.at(0).isBlank());
        QVERIFY(!one.changed()); // taken out to edit: the stored row stays until it is added again
    }

    // The grid's save writes only what changed since the list was read, each
    // row over its values as read; another workstation's change meanwhile
    // refuses the save whole.
    void gridSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after"); // code:text:order of the stored rows
        // The blanks around Alpha are part of the stored text; they would be gone if the save
        // wrote that row back trimmed.
        QTest::newRow("nothing changed: nothing written")
            << "" << "" << false << QStringList{"A: Alpha :1", "B:Beta:2", "C:Gamma:3"};
        QTest::newRow("a text edited: that row's text only")
            << "text B" << "" << false << QStringList{"A: Alpha :1", "B:Bravo:2", "C:Gamma:3"};
        QTest::newRow("another row's text changed elsewhere is kept")
            << "text B" << "text C" << false << QStringList{"A: Alpha :1", "B:Bravo:2", "C:Other:3"};
        QTest::newRow("the same row changed elsewhere: refused")
            << "text B" << "text B" << true << QStringList{"A: Alpha :1", "B:Other:2", "C:Gamma:3"};
        QTest::newRow("the row deleted elsewhere: refused")
            << "text B" << "delete B" << true << QStringList{"A: Alpha :1", "C:Gamma:3"};
        // Only the places of B and C differ from what was read, so A's text, changed meanwhile,
        // neither causes a refusal nor is overwritten.
        QTest::newRow("moved: the places written, texts untouched")
            << "move C up" << "text A" << false << QStringList{"A:Other:1", "C:Gamma:2", "B:Beta:3"};
        // A code that was absent when the list was read must still be absent at the save. The
        // other workstation's D stays as it stored it.
        QTest::newRow("a code added, stored elsewhere first: refused")
            << "add D" << "add D" << true << QStringList{"A: Alpha :1", "B:Beta:2", "C:Gamma:3", "D:Other:4"};
        QTest::newRow("a code added: inserted after the others")
            << "add D" << "" << false << QStringList{"A: Alpha :1", "B:Beta:2", "C:Gamma:3", "D:Delta:4"};
        QTest::newRow("a row taken out and not added again stays")
            << "take out A" << "" << false << QStringList{"A: Alpha :1", "B:Beta:2", "C:Gamma:3"};
    }
    void gridSaveWritesOnlyWhatChanged()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        // A text stored with outer blanks by another program stays byte for byte.
        db::insert(qvtest::conn(), "Lists",
                   {{"ListType", "UN"}, {"Code", "A"}, {"Text", db::asTyped(" Alpha ")}, {"ListOrder", 1}, {"InUse", 1}});
        addRow("UN", "B", "Beta", 2);
        addRow("UN", "C", "Gamma", 3);
        // Switches A off, so the last check can tell whether a save puts an untouched row back in
        // use.
        db::exec(0, "UPDATE Lists SET InUse = 0 WHERE ListType = 'UN' AND Code = 'A'");
        CodeListGrid g;
        g.load(qv::LoadCodeList("UN"));
        QString code, text;
        if (edit == "text B") {
            // An edit is a take-out followed by an add. The new row lands at the bottom, giving A,
            // C, B, and one move up restores A, B, C, so that only the text differs.
            g.takeOut(1);
            code = "B", text = "Bravo";
            QVERIFY(g.add(code, text));
            QCOMPARE(g.moveUp(2), 1); // back in its place
        } else if (edit == "move C up") {
            QCOMPARE(g.moveUp(2), 1);
        } else if (edit == "add D") {
            code = "d", text = "Delta";
            QVERIFY(g.add(code, text));
        } else if (edit == "take out A") {
            // Left out of the grid without being added again, which is neither a change nor a
            // deletion.
            g.takeOut(0);
        }
        QCOMPARE(g.changed(), edit == "text B" || edit == "move C up" || edit == "add D");

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Runs after the grid was loaded, so the grid holds older values than the table. mid(5)
        // cuts off "text " and leaves the code.
        if (elsewhere.startsWith("text "))
            db::exec(other, "UPDATE Lists SET Text = 'Other' WHERE ListType = 'UN' AND Code = ?", {elsewhere.mid(5)});
        else if (elsewhere == "delete B")
            db::exec(other, "DELETE FROM Lists WHERE ListType = 'UN' AND Code = 'B'");
        else if (elsewhere == "add D")
            db::insert(other, "Lists", {{"ListType", "UN"}, {"Code", "D"}, {"Text", "Other"}, {"ListOrder", 4}, {"InUse", 1}});

        QFETCH(bool, refused);
        QStringList sent;
        // Collects the statements that are not a SELECT, so a save with nothing to write can be
        // shown to send none, rather than to write the same values again.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            if (!sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                sent.append(sql);
        });
        bool threw = false;
        try {
            // This form takes the grid itself and not g.rows(), because it needs the values as
            // read to compare with the stored ones.
            qv::SaveCodeList("UN", g, false);
        } catch (const db::ChangedElsewhere&) {
            threw = true;
        }
        // The recorder holds a reference to the local list sent, so it must be removed before the
        // test ends.
        db::recordStatements({});
        QCOMPARE(threw, refused);
        if (edit.isEmpty() || edit == "take out A")
            QVERIFY2(sent.isEmpty(), qPrintable(sent.join(" | ")));

        QStringList after;
        for (const auto& r : tst_codelists::stored("UN"))
            after.append(QString("%1:%2:%3").arg(r.code, r.text).arg(r.order));
        QTEST(after, "after");
        // An untouched row keeps its flag: only a code added is put in use.
        QCOMPARE(db::scalar(0, "SELECT InUse FROM Lists WHERE ListType = 'UN' AND Code = 'A'").toInt(), 0);
    }

    // A code added while listed (stored, or added before) is one row: the
    // save writes the lower row's text over it, or inserts it once, and is
    // never refused as changed at another workstation.
    void aCodeAddedAgainIsOneRow_data()
    {
        QTest::addColumn<QStringList>("adds"); // code|text, added in turn
        QTest::addColumn<QStringList>("after"); // code:text, stored
        QTest::newRow("a stored code added again: its text")
            << QStringList{"b|Bravo"} << QStringList{"A:Alpha", "B:Bravo"};
        QTest::newRow("a stored code added again in another case, with blanks")
            << QStringList{" b |Bravo"} << QStringList{"A:Alpha", "B:Bravo"};
        // Both D rows are new and share one code once "d" is upper-cased. The save has to insert
        // one row with the lower text, not run into its own first insert.
        QTest::newRow("a new code added twice: one row, the lower text")
            << QStringList{"D|Delta", "d|Dee"} << QStringList{"A:Alpha", "B:Beta", "D:Dee"};
    }
    void aCodeAddedAgainIsOneRow()
    {
        addRow("UN", "A", "Alpha", 1);
        addRow("UN", "B", "Beta", 2);
        CodeListGrid g;
        g.load(qv::LoadCodeList("UN"));
        QFETCH(QStringList, adds);
        for (const QString& a : adds) {
            // The code is the part before the first bar and the text is all that follows it; the
            // blanks in " b " are kept for add() to trim.
            QString code = a.section('|', 0, 0), text = a.section('|', 1);
            QVERIFY(g.add(code, text));
        }
        QVERIFY(g.changed());
        qv::SaveCodeList("UN", g, false); // a refusal would throw
        QStringList after;
        for (const auto& r : tst_codelists::stored("UN"))
            after.append(r.code + ':' + r.text);
        // Sorted by code here, so this test says nothing about the places the rows end up in.
        after.sort();
        QTEST(after, "after");
    }

    // After a refusal the grid takes the rows as stored now with the user's
    // changes on top: a second Save writes the typing knowingly and keeps
    // what the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<QStringList>("after"); // code:text:order:colours after the second Save
        // The colours were added back just as they were read, so that cell does not count as typed
        // and the other workstation's 1|255 survives beside the new text.
        QTest::newRow("a text typed over theirs; their colours kept")
            << "text A" << "text and colours A"
            << QStringList{"A:Apple:1:1|255", "B:Beta:2:0|1", "C:Gamma:3:"};
        // The row has to be inserted anew and goes behind the others, in place 4, with the text
        // typed and the colours first read.
        QTest::newRow("a row typed and deleted there is stored again")
            << "text A" << "delete A" << QStringList{"B:Beta:2:0|1", "C:Gamma:3:", "A:Apple:4:255|1"};
        QTest::newRow("an untouched row deleted there stays deleted")
            << "text A" << "text A, delete C" << QStringList{"A:Apple:1:255|1", "B:Beta:2:0|1"};
        QTest::newRow("a code added and stored there first is written over")
            << "add D" << "add D" << QStringList{"A:Alpha:1:255|1", "B:Beta:2:0|1", "C:Gamma:3:", "D:Delta:4:1|1"};
        // The other workstation put C in place 9, but the user's move decides: C gets 2 and B gets
        // 3. B's text was not edited here, so Other is kept.
        QTest::newRow("the user's order over theirs; their text kept")
            << "move C up" << "order C, text B"
            << QStringList{"A:Alpha:1:255|1", "C:Gamma:2:", "B:Other:3:0|1"};
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        addRow("WW", "A", "Alpha", 1, "255|1");
        addRow("WW", "B", "Beta", 2, "0|1");
        addRow("WW", "C", "Gamma", 3);
        CodeListGrid g;
        g.load(qv::LoadCodeList("WW", true));
        QString code, text;
        if (edit == "text A") {
            // The item taken out carries its colours, and they must be passed on to add() or the
            // edit would also change them.
            const CodeListItem a = g.takeOut(0);
            code = "A", text = "Apple";
            QVERIFY(g.add(code, text, a.Colours));
            // The edited row is at the bottom of B, C, A; two moves bring back A, B, C, so its
            // place is not a change either.
            QCOMPARE(g.moveUp(2), 1);
            QCOMPARE(g.moveUp(1), 0);
        } else if (edit == "add D") {
            code = "D", text = "Delta";
            QVERIFY(g.add(code, text, qv::ListColours{1, 1}));
        } else if (edit == "move C up") {
            QCOMPARE(g.moveUp(2), 1);
        }
        QVERIFY(g.changed());

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // The two conditions do not overlap: "text and colours A" does not begin with "text A",
        // while "text A, delete C" does and also meets the delete further down.
        if (elsewhere.startsWith("text A") || elsewhere == "text and colours A")
            db::exec(other, "UPDATE Lists SET Text = 'Other' WHERE ListType = 'WW' AND Code = 'A'");
        if (elsewhere == "text and colours A")
            db::exec(other, "UPDATE Lists SET \"Default\" = '1|255' WHERE ListType = 'WW' AND Code = 'A'");
        if (elsewhere == "delete A")
            db::exec(other, "DELETE FROM Lists WHERE ListType = 'WW' AND Code = 'A'");
        if (elsewhere.endsWith("delete C"))
            db::exec(other, "DELETE FROM Lists WHERE ListType = 'WW' AND Code = 'C'");
        // Stored switched off on purpose: the last check then proves that writing over this row
        // puts it in use.
        if (elsewhere == "add D")
            db::insert(other, "Lists", {{"ListType", "WW"}, {"Code", "D"}, {"Text", "Other"}, {"ListOrder", 4}, {"InUse", 0}});
        if (elsewhere == "order C, text B") {
            db::exec(other, "UPDATE Lists SET ListOrder = 9 WHERE ListType = 'WW' AND Code = 'C'");
            db::exec(other, "UPDATE Lists SET Text = 'Other' WHERE ListType = 'WW' AND Code = 'B'");
        }

        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveCodeList("WW", g, true));
        // The rows are read afresh after the refusal. retake() makes them the new basis for
        // comparison and lays the user's changes over them, so changed() stays true and the next
        // save no longer meets a difference.
        g.retake(qv::LoadCodeList("WW", true));
        QVERIFY(g.changed());
        qv::SaveCodeList("WW", g, true);

        QStringList after;
        for (const auto& r : tst_codelists::stored("WW"))
            after.append(QString("%1:%2:%3:%4").arg(r.code, r.text).arg(r.order).arg(r.colours));
        QTEST(after, "after");
        // The count of rows in use equals the count of stored rows, so none was left switched off.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'WW' AND InUse = 1").toInt(), after.size());
    }

    void colourPairs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasPair");
        QTest::addColumn<qlonglong>("back");
        QTest::addColumn<qlonglong>("fore");
        QTest::newRow("white on red") << "255|16777215" << true << 255LL << 16777215LL;
        // A negative number is a valid colour and must come back with its sign when the pair is
        // composed again.
        QTest::newRow("button face on black") << "-2147483633|1" << true << -2147483633LL << 1LL;
        // Read as the entry screens read it: never black on black.
        QTest::newRow("a part that is no number: no pair of its own") << "x|1" << false << 0LL << 0LL;
        QTest::newRow("an empty part: no pair of its own") << "255|" << false << 0LL << 0LL;
        QTest::newRow("no bar") << "255" << false << 0LL << 0LL;
        QTest::newRow("empty") << "" << false << 0LL << 0LL;
    }
    void colourPairs()
    {
        QFETCH(QString, stored);
        const auto c = qv::ParseListColours(stored);
        QTEST(c.has_value(), "hasPair");
        // Without a pair there is nothing to compare, and the zeros in those data rows are only
        // fillers.
        if (c) {
            QTEST(qlonglong(c->back), "back");
            QTEST(qlonglong(c->fore), "fore");
            // Composing the parsed pair must give the stored text back exactly, or saving an
            // unchanged row would alter it.
            QCOMPARE(qv::ComposeListColours(*c), stored);
        }
    }

    // A colour row loaded without a pair and saved unchanged keeps its
    // [Default] (the generic editor never writes it either).
    void rowsWithoutColoursKeepTheirDefault()
    {
        // This text is no colour pair, so the row loads without one although its Default is not
        // empty.
        addRow("WW", "N", "None seen", 1, "odd value");
        addRow("WW", "F", "Few", 2, "255|1");
        CodeListGrid g;
        g.load(qv::LoadCodeList("WW", true));
        QVERIFY(!g.at(0).Colours);
        QCOMPARE(g.at(1).Colours->back, 255L);
        // Saved once with colours and once without. The first may write F's pair but must pass
        // over N, which has none; the second must leave the Default of both rows alone.
        qv::SaveCodeList("WW", g.rows(), true);
        qv::SaveCodeList("WW", g.rows(), false);
        const auto s = tst_codelists::stored("WW");
        QCOMPARE(s[0].colours, QString("odd value"));
        QCOMPARE(s[1].colours, QString("255|1"));
    }
};

QV_TEST(TestCodeLists)
#include "tst_codelists.moc"
