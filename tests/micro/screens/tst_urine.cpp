// The urine tab of the microbiology sample screen: coloured counts, the
// pregnancy result and its comments, code expansion, the analyser's results
// and the two deletes.
#include "MicroScreenFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "micro/screens/UrineSection.h"
#include "support/RefuseWrites.h"
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_urineFile {

// Hands back a reference to the section that belongs to the form, so a test keeps its form alive
// for as long as it uses the result.
qv::UrineSection& urine(frmEditMicrobiologyNew& f)
{
    return sectionOf<qv::UrineSection>(f, qv::micro::TabUrine);
}

// Adds an entry in use to one of the code lists. The order argument decides its place, and two
// entries may share the same order.
void addList(const QString& type, const QString& code, const QString& text, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), code}, {QStringLiteral("Text"), text},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// Reads back one stored column for a sample. The column name is put into the SQL text because a
// name cannot be a bound parameter; the id is bound. toString turns NULL into an empty string, so
// tests that must tell cleared from empty read the whole row instead.
QString urineColumn(qint64 id, const QString& column)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT %1 FROM Urine WHERE SampleID = ?").arg(column), {id})
        .toString();
}

// The table is an argument because IQ200 and IQ200Repeats take the same four columns.
void addIQ200(const QString& table, qint64 id, const QString& code, const QString& name, const QString& result)
{
    db::insert(qvtest::conn(), table,
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("TestCode"), code},
                {QStringLiteral("LongName"), name}, {QStringLiteral("Result"), result}});
}

// Qt Test runs the private slots as tests, apart from init and the slots ending in _data, which
// feed the slot of the same name. As the class sits in a .cpp file, its moc output has to be
// included at the end.
class TestUrine : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and again before each data row, so a test can count on its
    // samples being set up whatever ran earlier.
    void init()
    {
        startWithSite(QStringLiteral("U"), QStringLiteral("Urine"), {1, 4});
        // The screen takes the short number and the tables hold it with 10000000 added: sample "3"
        // on the screen is SampleID 10000003 in the queries.
        for (int id = 1; id <= 6; ++id)
            addSiteDetails(10000000 + id, QStringLiteral("Urine"));
    }

    void colouredCounts()
    {
        // A stored count is text, fore colour and back colour joined by bars. The red count has no
        // colours, so both stored forms are loaded here.
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("WCC"), QStringLiteral("12|255|65535")},
                    {QStringLiteral("RCC"), QStringLiteral("7")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("1"));
        qv::UrineSection& u = urine(*f);
        QCOMPARE(u.txtWCC->text(), QStringLiteral("12"));
        QCOMPARE(u.txtWCC->property("foreColour").toString(), QStringLiteral("255"));
        QCOMPARE(u.txtWCC->property("backColour").toString(), QStringLiteral("65535"));
        // Colours are stored as numbers with red in the lowest byte. 65535 is hex 00FFFF, so red
        // 255, green 255 and blue 0, which a style sheet writes as #ffff00.
        QVERIFY(u.txtWCC->styleSheet().contains(QLatin1String("#ffff00")));
        QCOMPARE(f->lblCells->text(), QStringLiteral("White Cells 12         Red Cells 7"));
        // Nothing was edited before this save, so the colours have to survive the trip through the
        // box, which itself shows just 12.
        u.save();
        QCOMPARE(urineColumn(10000001, QStringLiteral("WCC")), QStringLiteral("12|255|65535"));
        // A count nobody touched is left as stored, also one stored without colours.
        QCOMPARE(urineColumn(10000001, QStringLiteral("RCC")), QStringLiteral("7"));
        // A count typed is stored with its colours.
        QTest::keyClicks(u.txtRCC, "9");
        u.save();
        // Looks for the bar alone, so the test does not depend on which colours an edited count is
        // given.
        QVERIFY(urineColumn(10000001, QStringLiteral("RCC")).contains(QLatin1Char('|')));
    }

    // A typed count is stored as typed: the bar that separates a stored value
    // from its colours is not taken by the count boxes.
    void typedCountKeepsItsText_data()
    {
        // The first column is the object name findChild looks up and the second the database
        // column. The name must match exactly, because findChild returns null otherwise and the
        // test would go on to use that pointer.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("white cells") << QStringLiteral("txtWCC") << QStringLiteral("WCC");
        QTest::newRow("red cells") << QStringLiteral("txtRCC") << QStringLiteral("RCC");
    }
    void typedCountKeepsItsText()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        auto* e = f->findChild<QLineEdit*>(box);
        // If the bar were accepted, "5|6" would be stored ahead of the colours and read back as
        // the count 5 with 6 as its colour.
        QTest::keyClicks(e, "5|6");
        QCOMPARE(e->text(), QStringLiteral("56"));
        urine(*f).save();
        // Loading again straight after the save checks the whole round trip: the stored value
        // starts with "56|" and the box must still show 56 without the colour part.
        urine(*f).load();
        QCOMPARE(e->text(), QStringLiteral("56"));
        QVERIFY(urineColumn(10000003, column).startsWith(QLatin1String("56|")));
        // The box holds ten characters, typed or pasted, as the bar is kept out.
        e->clear();
        QTest::keyClicks(e, QString(30, QLatin1Char('7')));
        QCOMPARE(e->text(), QString(10, QLatin1Char('7')));
        e->clear();
        // Pasting does not go through key presses, so the limit has to hold in the box itself.
        // Fifteen characters go in and ten remain. This replaces whatever the clipboard held.
        QGuiApplication::clipboard()->setText(QStringLiteral("123456789012345"));
        e->paste();
        QCOMPARE(e->text().size(), 10);
    }

    // An urine tab saved with every box empty holds no result: nothing is written.
    void emptySaveIsNoResult()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        urine(*f).save();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine WHERE SampleID = 10000002"), {}), 0);
        // load answers false when there is no urine row for the sample, which confirms that the
        // empty save left nothing behind.
        QVERIFY(!urine(*f).load());
    }

    // A urine save that fails is neither validated nor taken as saved.
    void failedSaveIsNotValidated()
    {
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        f->SSTab1->setCurrentIndex(qv::micro::TabUrine);
        urine(*f).txtHCGLevel->setText(QStringLiteral("5"));
        {
            // Inserts into Urine fail while this object lives, and the closing brace ends that.
            // Refusing INSERT is enough because sample 2 has no urine row yet, so its first save
            // has to insert one.
            RefuseWrites refuse(QStringLiteral("Urine"), QStringLiteral("INSERT"));
            // Answers are queued before the click because the boxes open while the click handler
            // runs. They are used in order: No to the demographics question, then OK to the
            // failure message.
            qv::BoxHook::push(qv::vbNo); // demographics question
            qv::BoxHook::push(qv::vbOK);
            f->cmdValidateMicro_Click();
            // Counts the whole log, not just this sample, so a validation written under any number
            // would show up.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog"), {}), 0);
            QVERIFY(qv::BoxHook::texts().last().startsWith(QStringLiteral("The results could not be saved")));
            // "Save Details" keeps the sample and its edits.
            f->markResultsChanged();
            qv::BoxHook::push(qv::vbOK);
            f->cmdSaveMicro_Click();
            QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("The results could not be saved."));
            QCOMPARE(f->txtSampleID->text(), QStringLiteral("2"));
            QVERIFY(f->cmdSaveMicro->isEnabled());
            QCOMPARE(urine(*f).txtHCGLevel->text(), QStringLiteral("5"));
        }
        // Writes are allowed again here, and the 5 typed before the failures is what gets stored.
        // That shows the edit was held on the screen throughout.
        f->cmdSaveHold_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine WHERE SampleID = 10000002 AND HCGLevel = '5'"), {}), 1);
    }

    void pregnancy()
    {
        // The code is the first letter: P, N or E. The remainder is taken before the 1 is added,
        // so Positive and Negative (8 letters) both get order 2 and Equivocal (9 letters) gets 3.
        // With that tie, the tests must not rely on which of the first two comes first.
        for (const char* t : {"Positive", "Negative", "Equivocal"})
            addList(QStringLiteral("PG"), QLatin1String(t).left(1), QLatin1String(t), 1 + int(qstrlen(t)) % 7);
        qv::SaveOptionSetting(QStringLiteral("HCGLevelHIGH"), QStringLiteral("25"));
        // The row holds the list code, while the box is expected to show the text belonging to it.
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("Pregnancy"), QStringLiteral("E")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        qv::UrineSection& u = urine(*f);
        QCOMPARE(u.txtPregnancy->text(), QStringLiteral("Equivocal"));
        f->txtUrineComment->setPlainText(QStringLiteral("Seen. Please repeat specimen in 24-48 hours. Thanks."));
        // One click moves off Equivocal, which must take its repeat request out of the comment and
        // leave what the user wrote in front of it.
        u.txtPregnancy_Click();
        QVERIFY(!f->txtUrineComment->toPlainText().contains(QLatin1String("Please repeat")));
        QVERIFY(f->txtUrineComment->toPlainText().startsWith(QLatin1String("Seen.")));
        QVERIFY(f->cmdSaveMicro->isEnabled());
        // Onwards to "Positive": the high HCG level; onto "Equivocal": its comment.
        while (u.txtPregnancy->text() != QLatin1String("Positive"))
            u.txtPregnancy_Click();
        QCOMPARE(u.txtHCGLevel->text(), QStringLiteral("25"));
        // Emptied first so that the exact comparison below proves the sentence is added once and
        // with nothing around it.
        f->txtUrineComment->clear();
        while (u.txtPregnancy->text() != QLatin1String("Equivocal"))
            u.txtPregnancy_Click();
        QCOMPARE(f->txtUrineComment->toPlainText(), QStringLiteral("Please repeat specimen in 24-48 hours."));
        // Clicked round to the result loaded: not a change, the stored letter stays.
        u.save();
        QCOMPARE(urineColumn(10000003, QStringLiteral("Pregnancy")), QStringLiteral("E"));
        u.txtPregnancy_Click();
        u.save();
        // After a real change the full text shown is stored, not the letter. The column can
        // therefore hold either form, and loading has to cope with both.
        QCOMPARE(urineColumn(10000003, QStringLiteral("Pregnancy")), u.txtPregnancy->text());
        // Makes sure the click really moved on; a click without effect would leave Equivocal in
        // the box.
        QVERIFY(u.txtPregnancy->text() != QLatin1String("Equivocal"));
    }

    // The pregnancy list edited from the tab's Lists menu is cycled at once.
    void listsMenuReloadsPregnancy()
    {
        // Stands in for the list editor window. It adds its entry under whatever list type the
        // menu passes, so the text can turn up in the pregnancy box only if the menu item asked
        // for the pregnancy list.
        qv::MicroSideScreens::genericList = [](const QString& type, const QString&, const QString&) {
            addList(type, QStringLiteral("X"), QStringLiteral("Unsuitable"), 1);
        };
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        qv::UrineSection& u = urine(*f);
        u.mnuListsUrineSub_Click(7);
        // The hook is static and outlives this test. It is reset before the comparison, as a
        // failed QCOMPARE returns at once and would leave it set for later tests.
        qv::MicroSideScreens::genericList = nullptr;
        u.txtPregnancy_Click();
        QCOMPARE(u.txtPregnancy->text(), QStringLiteral("Unsuitable"));
    }

    void codeExpansion()
    {
        addList(QStringLiteral("CA"), QStringLiteral("GR"), QStringLiteral("Granular casts"), 1);
        addList(QStringLiteral("RR"), QStringLiteral("r1"), QStringLiteral("1-10"), 1);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        qv::UrineSection& u = urine(*f);
        // Typed in lower case against the stored code GR, so the lookup must ignore case.
        u.cmbCasts->setEditText(QStringLiteral("gr"));
        u.expandCode(u.cmbCasts);
        QCOMPARE(u.cmbCasts->currentText(), QStringLiteral("Granular casts"));
        // Text that matches no code is free text and has to stay as typed.
        u.cmbCasts->setEditText(QStringLiteral("odd"));
        u.expandCode(u.cmbCasts);
        QCOMPARE(u.cmbCasts->currentText(), QStringLiteral("odd"));
        u.txtRCC->setText(QStringLiteral("r1"));
        // The same call serves a line edit as well as a combo box, each looking in its own list:
        // CA for casts, RR for red cells.
        u.expandCode(u.txtRCC);
        QCOMPARE(u.txtRCC->text(), QStringLiteral("1-10"));
    }

    void analyserResults()
    {
        qv::SaveOptionSetting(QStringLiteral("SHOWIQ200"), QStringLiteral("1"));
        addIQ200(QStringLiteral("IQ200"), 10000005, QStringLiteral("RBC"), QStringLiteral("Red cells"), QStringLiteral("5"));
        addIQ200(QStringLiteral("IQ200"), 10000005, QStringLiteral("WBC"), QStringLiteral("White cells"),
                 QStringLiteral("12"));
        // A result of "[none]" is stored but not shown: the label below lists red and white cells
        // without bacteria, while the row still counts among the three in the table.
        addIQ200(QStringLiteral("IQ200"), 10000005, QStringLiteral("BAC"), QStringLiteral("Bacteria"),
                 QStringLiteral("[none]"));
        // A repeat is kept apart from the results. Its 4 does not appear in the label, but its
        // presence enables the repeats button.
        addIQ200(QStringLiteral("IQ200Repeats"), 10000005, QStringLiteral("RBC"), QStringLiteral("Red cells"),
                 QStringLiteral("4"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        qv::UrineSection& u = urine(*f);
        QVERIFY(u.IQ200ResultsPresent);
        QCOMPARE(f->lblCells->text(), QStringLiteral("Red Cells 5     White Cells 12     "));
        QVERIFY(u.cmdIQ200Repeats->isEnabled());

        // The delete asks for confirmation and then for a password. With a wrong one, all three
        // rows must remain.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("wrong");
        u.cmdDeleteIQ200_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200 WHERE SampleID = 10000005"), {}), 3);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        u.cmdDeleteIQ200_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200 WHERE SampleID = 10000005"), {}), 0);
        // The delete covers the results and not the repeats, which is why the repeats button is
        // still enabled afterwards.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200Repeats WHERE SampleID = 10000005"), {}), 1);
        QVERIFY(!u.IQ200ResultsPresent);
        QVERIFY(u.cmdIQ200Repeats->isEnabled());
    }

    // The analyser's results go only as shown: a result the analyser added
    // since, or the section validated at another workstation since, is
    // refused in one sentence and nothing is deleted.
    void analyserResultsGoOnlyAsShown_data()
    {
        // Holds the SQL that plays the other workstation; it runs after the sample is loaded and
        // before the delete.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::newRow("a result added since")
            << "INSERT INTO IQ200 (SampleID, TestCode, LongName, Result) VALUES (10000005, 'EPI', 'Epithelial', '3')"
            << "changed at another workstation after you opened it";
        QTest::newRow("section validated since")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000005, 'U', 1, 'Other')"
            << "validated at another workstation after you opened it";
    }
    void analyserResultsGoOnlyAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        qv::SaveOptionSetting(QStringLiteral("SHOWIQ200"), QStringLiteral("1"));
        addIQ200(QStringLiteral("IQ200"), 10000005, QStringLiteral("RBC"), QStringLiteral("Red cells"), QStringLiteral("5"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        db::exec(qvtest::conn(), meanwhile);
        // Counted after the other workstation's change, so the expected number includes it: 2 when
        // a result was added, 1 when the section was validated.
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM IQ200 WHERE SampleID = 10000005"), {});
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        urine(*f).cmdDeleteIQ200_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200 WHERE SampleID = 10000005"), {}), before);
        const QStringList told = qv::BoxHook::texts();
        // One sentence, after the question and the password.
        QCOMPARE(told.size(), 3);
        QVERIFY2(told.last().contains(said), qPrintable(told.last()));
    }

    void deleteMicroscopy()
    {
        // One row carries three kinds of result: pregnancy test, strip and microscopy. Deleting
        // the row would therefore lose too much, so the delete has to clear columns.
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("Pregnancy"), QStringLiteral("P")},
                    {QStringLiteral("HCGLevel"), QStringLiteral("250")}, {QStringLiteral("SG"), QStringLiteral("1.020")},
                    {QStringLiteral("WCC"), QStringLiteral("12|255|65535")},
                    {QStringLiteral("Crystals"), QStringLiteral("Urates")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("6"));
        qv::UrineSection& u = urine(*f);
        // Refusing the question brings up a message of its own, which uses the second answer.
        qv::BoxHook::push(qv::vbNo);
        qv::BoxHook::push(qv::vbOK);
        u.cmdDeleteMicroscopy_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Action cancelled"));
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("wrong");
        qv::BoxHook::push(qv::vbOK);
        u.cmdDeleteMicroscopy_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Incorrect Password"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine WHERE SampleID = 10000006"), {}), 1);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        u.cmdDeleteMicroscopy_Click();
        // The microscopy goes; the pregnancy test and the strip of the same
        // row are other results and stay.
        const db::Row r = row(QStringLiteral("SELECT * FROM Urine WHERE SampleID = 10000006"), {});
        // Tests for NULL, not for empty text, so a cleared finding looks the same as one never
        // entered.
        QVERIFY(r["WCC"].isNull() && r["Crystals"].isNull());
        QCOMPARE(r["Pregnancy"].toString(), QStringLiteral("P"));
        QCOMPARE(r["HCGLevel"].toString(), QStringLiteral("250"));
        QCOMPARE(r["SG"].toString(), QStringLiteral("1.020"));
        QCOMPARE(u.txtPregnancy->text(), QStringLiteral("Positive"));
        QCOMPARE(u.txtWCC->text(), QString());
    }

    // The microscopy goes only as shown: findings changed or the row
    // validated at another workstation since, or the section validated or
    // locked there since, are refused in one sentence and nothing is cleared;
    // a row validated when shown is no reason to refuse.
    void microscopyGoesOnlyAsShown_data()
    {
        // "before" runs ahead of opening the screen and "meanwhile" after loading, so the same
        // UPDATE of Valid is harmless in one place and a reason to refuse in the other. An empty
        // "said" means the delete must go through.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        const QString validated = QStringLiteral("validated at another workstation after you opened it");
        QTest::newRow("a finding changed since")
            << QString() << "UPDATE Urine SET Casts = 'Granular' WHERE SampleID = 10000006"
            << QStringLiteral("changed at another workstation after you opened it (Casts)");
        // The refusal names the changed column in brackets, here one that is not on view, so the
        // check has to compare the stored row and not just the visible boxes.
        QTest::newRow("a hidden finding changed since")
            << QString() << "UPDATE Urine SET Bacteria = 'Many' WHERE SampleID = 10000006"
            << QStringLiteral("changed at another workstation after you opened it (Bacteria)");
        QTest::newRow("row validated since")
            << QString() << "UPDATE Urine SET Valid = 1 WHERE SampleID = 10000006" << validated;
        QTest::newRow("section validated since")
            << QString()
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000006, 'U', 1, 'Other')"
            << validated;
        QTest::newRow("section locked since")
            << QString() << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (10000006, 1, 1)"
            << QStringLiteral("locked at another workstation after you opened it");
        QTest::newRow("row validated when shown: cleared")
            << "UPDATE Urine SET Valid = 1 WHERE SampleID = 10000006" << QString() << QString();
    }
    void microscopyGoesOnlyAsShown()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("Pregnancy"), QStringLiteral("P")},
                    {QStringLiteral("WCC"), QStringLiteral("12|255|65535")},
                    {QStringLiteral("Crystals"), QStringLiteral("Urates")}});
        if (!before.isEmpty())
            db::exec(qvtest::conn(), before);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("6"));
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), meanwhile);
        // Taken after the other workstation's change, so the later comparison shows that the
        // refused delete altered nothing and also left that change in place, such as Casts being
        // 'Granular'.
        const db::Row was = row(QStringLiteral("SELECT * FROM Urine WHERE SampleID = 10000006"), {});
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("secret");
        urine(*f).cmdDeleteMicroscopy_Click();
        const db::Row now = row(QStringLiteral("SELECT * FROM Urine WHERE SampleID = 10000006"), {});
        const QStringList told = qv::BoxHook::texts();
        // The case that must clear ends here, as the checks below are for refusals.
        if (said.isEmpty()) {
            QVERIFY(now["WCC"].isNull() && now["Crystals"].isNull());
            return;
        }
        // Casts, Bacteria and Valid are compared too, since a refused delete must not undo what
        // the other workstation wrote.
        for (const char* column : {"WCC", "Crystals", "Casts", "Bacteria", "Valid"})
            QCOMPARE(now[column].toString(), was[column].toString());
        // One sentence, after the question and the password.
        QCOMPARE(told.size(), 3);
        QVERIFY2(told.last().contains(said), qPrintable(told.last()));
    }
};

QV_TEST(TestUrine)

} // namespace tst_urineFile

#include "tst_urine.moc"
