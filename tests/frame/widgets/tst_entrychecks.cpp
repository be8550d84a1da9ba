// Checks of the sample entry screens when a patient's details are typed: the
// completeness test, names and sexes, chart or casualty number.
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basLibrary.h"
#include "frame/widgets/frmDemogCheck.h"
#include "frame/widgets/basLibraryScreen.h"
#include "support/TestSupport.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using qv::BoxHook;

namespace {

// Removing the row before inserting leaves one row of that Description, so the helper can be
// called with either value and the last call decides. The switch is stored as the text 1 or 0.
void sexNamesLookup(bool on)
{
    db::exec(0, "DELETE FROM Options WHERE Description = 'EnableSexNamesLookup'");
    db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('EnableSexNamesLookup', ?)",
             {on ? "1" : "0"});
}

// The lookup uses the forename as it is stored, which is why the callers pass capitals such as
// MARY or DECLAN. The result is the stored letter (M, F or X), not the word shown on the screen.
QString sexOf(const QString& forename)
{
    return db::scalar(0, "SELECT Sex FROM SexNames WHERE Name = ?", {forename}).toString();
}

// The address is the same for each patient, so the conflict dialog is expected to show "Main
// Street Dranwick" for a row made here. A date of birth that is not known is passed as
// db::nullDateTime(), and leaving out the amendment time stores a null one.
void addPatient(const QString& chart, const QString& aandE, const QString& name, const QVariant& dob,
                const QDateTime& amended = {})
{
    db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Dob, Address0, Address1, DateTimeAmended) "
                "VALUES (?, ?, ?, ?, 'MAIN STREET', 'DRANWICK', ?)",
             {chart, aandE, name, dob, amended.isValid() ? QVariant(amended) : db::nullDateTime()});
}

} // namespace

// Each pair of slots is a table and its test: the _data slot lists the rows and the slot of the
// same name runs once for each of them. Boxes and dialogs are answered from BoxHook, so what a
// test expects to be asked must be queued before the call that asks it.
class TestEntryChecks : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each data row as well as before each test. The exact row counts in
    // SexNames and the single or double matches in PatientIFs depend on starting without rows from
    // the test before.
    void init() { qvtest::clean(); }

    // The five entries are passed by position. The answers are given to the boxes in the order
    // listed, and messages holds the texts in the order they must appear.
    void entriesOK_data()
    {
        QTest::addColumn<QStringList>("entries"); // sample, name, sex, ward, GP
        QTest::addColumn<QList<long>>("answers");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("messages");
        const QString sexQuestion = "Sex not entered.\nDo you want to enter sex now?";
        QTest::newRow("all there") << QStringList{"1001", "Smith John", "Male", "Medical 1", ""} << QList<long>{}
                                   << true << QStringList{};
        // A single blank counts as no sample number. Name, sex and ward are missing too, yet one
        // message is expected, so the check stops at the sample number.
        QTest::newRow("no sample number") << QStringList{" ", "", "", "", ""} << QList<long>{qv::vbOK} << false
                                          << QStringList{"Must have Lab Number."};
        // Yes means the user wants to go back and enter the sex, so the entries are not accepted
        // although nothing else is missing.
        QTest::newRow("no sex, go back to it")
            << QStringList{"1001", "Smith John", "", "Medical 1", ""} << QList<long>{qv::vbYes} << false
            << QStringList{sexQuestion};
        // Two blanks count as no sex, so the question is still asked. No lets the check go on, and
        // as the rest is filled in the answer is true.
        QTest::newRow("no sex, go on") << QStringList{"1001", "Smith John", "  ", "Medical 1", ""}
                                       << QList<long>{qv::vbNo} << true << QStringList{sexQuestion};
        // The order of the two answers shows the order of the checks: No to the sex question
        // first, then OK to the box about the name.
        QTest::newRow("no sex and no name")
            << QStringList{"1001", "", "", "Medical 1", ""} << QList<long>{qv::vbNo, qv::vbOK} << false
            << QStringList{sexQuestion, "Name not entered."};
        // A GP does not stand in for the ward: with Dr Kelly given and the ward blank the entries
        // are still refused.
        QTest::newRow("no ward") << QStringList{"1001", "Smith John", "Male", " ", "Dr Kelly"} << QList<long>{qv::vbOK}
                                 << false << QStringList{"Must have Ward entry."};
        // GP typed as the ward asks for a named GP as well, and a blank in that box counts as
        // none. The next row differs in the GP alone and passes.
        QTest::newRow("GP ward without GP") << QStringList{"1001", "Smith John", "Female", "GP", " "}
                                            << QList<long>{qv::vbOK} << false << QStringList{"Must have Ward or GP entry."};
        QTest::newRow("GP ward with GP") << QStringList{"1001", "Smith John", "Female", "GP", "Dr Kelly"}
                                         << QList<long>{} << true << QStringList{};
    }
    void entriesOK()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<long>, answers);
        QFETCH(bool, ok);
        QFETCH(QStringList, messages);
        for (long a : answers)
            BoxHook::push(a);
        QCOMPARE(qv::EntriesOK(entries[0], entries[1], entries[2], entries[3], entries[4]), ok);
        QCOMPARE(BoxHook::texts(), messages);
        // An answer left in the queue would mean that a box the row expects was not shown.
        QCOMPARE(BoxHook::pending(), 0);
        for (const qv::ShownBox& b : BoxHook::shown()) {
            QCOMPARE(b.caption, QStringLiteral("Quorvane"));
            // The sex question is the one text that starts with "Sex"; it offers Yes and No. The
            // other messages stop the user and have an OK button alone.
            const long want = b.text.startsWith("Sex") ? qv::vbYesNo + qv::vbQuestion : qv::vbOKOnly + qv::vbCritical;
            QCOMPARE(b.flags, want);
        }
    }

    void nameLostFocus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newSex");
        QTest::addColumn<QString>("learnt"); // forename=sex stored afterwards ("" none)
        // SexNames holds JOHN = M, MARY = F, ALEX = X.
        QTest::newRow("comma, lookup off") << "smith, john" << "" << false << "Smith John" << "" << "";
        // The comma goes, the words get capitals, and the forename JOHN is found as M, which fills
        // the empty sex with Male. JOHN=M here checks that the stored row is unchanged.
        QTest::newRow("comma, lookup on") << "smith, john" << "" << true << "Smith John" << "Male" << "JOHN=M";
        // The typed Male gives way to the stored F, and the row must still read F afterwards:
        // leaving the name box does not overwrite a forename already known.
        QTest::newRow("stored sex wins") << "BYRNE MARY" << "Male" << true << "Byrne Mary" << "Female" << "MARY=F";
        QTest::newRow("baby clears the sex") << "BABY SMITH" << "Female" << true << "Baby Smith" << "" << "";
        // A single letter is not taken as a forename, and the sex is cleared even with the lookup
        // off. Compare the last row, where a full forename with the lookup off leaves the sex
        // alone.
        QTest::newRow("no forename clears the sex") << "SMITH J" << "Male" << false << "Smith J" << "" << "";
        // X is neither M nor F, so it gives no sex to fill in. The typed Female stays and does not
        // replace the X.
        QTest::newRow("other stored sex leaves it") << "KEANE ALEX" << "Female" << true << "Keane Alex" << "Female"
                                                    << "ALEX=X";
        // PAUL is not among the three seeded names, so the typed Male is stored as M and the table
        // grows from three rows to four. The next row has no sex typed, so there is nothing to
        // learn.
        QTest::newRow("unknown forename learnt") << "KELLY PAUL" << "Male" << true << "Kelly Paul" << "Male"
                                                 << "PAUL=M";
        QTest::newRow("unknown forename, no sex") << "KELLY PAUL" << "" << true << "Kelly Paul" << "" << "";
        QTest::newRow("unknown forename, lookup off") << "KELLY PAUL" << "Male" << false << "Kelly Paul" << "Male"
                                                      << "";
    }
    void nameLostFocus()
    {
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(bool, lookup);
        QFETCH(QString, newName);
        QFETCH(QString, newSex);
        QFETCH(QString, learnt);
        for (const char* pair : {"JOHN=M", "MARY=F", "ALEX=X"}) {
            const QStringList p = QString::fromLatin1(pair).split('=');
            db::exec(0, "INSERT INTO SexNames (Name, Sex) VALUES (?, ?)", {p[0], p[1]});
        }
        sexNamesLookup(lookup);
        // Both arguments are changed in place, which is why the fetched variables themselves are
        // compared afterwards.
        qv::NameLostFocus(name, sex);
        QCOMPARE(name, newName);
        QCOMPARE(sex, newSex);
        // PAUL is the one forename a row can add. With learnt empty the count of three also proves
        // that nothing was stored.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM SexNames").toInt(), learnt.startsWith("PAUL") ? 4 : 3);
        if (!learnt.isEmpty()) {
            const QStringList p = learnt.split('=');
            QCOMPARE(sexOf(p[0]), p[1]);
        }
    }

    void sexLostFocus_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("mary"); // MARY's sex afterwards (stored M before)
        QTest::addColumn<int>("names");
        // The sex is recognised in small letters, and the count of 1 shows that MARY's row was
        // changed from M to F rather than a second one added.
        QTest::newRow("replaces an earlier sex") << "female" << "SMITH MARY" << true << "F" << 1;
        QTest::newRow("lookup off") << "Female" << "SMITH MARY" << false << "M" << 1;
        QTest::newRow("not male or female") << "Unknown" << "SMITH MARY" << true << "M" << 1;
        QTest::newRow("blank sex") << "  " << "SMITH MARY" << true << "M" << 1;
        // BABY SMITH yields no forename, so the typed Female has no name to be stored under and
        // the count stays at 1.
        QTest::newRow("no forename") << "Female" << "BABY SMITH" << true << "M" << 1;
        QTest::newRow("a new forename") << "Male" << "SMITH DECLAN" << true << "M" << 2;
    }
    void sexLostFocus()
    {
        QFETCH(QString, sex);
        QFETCH(QString, name);
        QFETCH(bool, lookup);
        QFETCH(QString, mary);
        QFETCH(int, names);
        db::exec(0, "INSERT INTO SexNames (Name, Sex) VALUES ('MARY', 'M')");
        sexNamesLookup(lookup);
        qv::SexLostFocus(sex, name);
        QCOMPARE(sexOf("MARY"), mary);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM SexNames").toInt(), names);
        // Two names are expected in the DECLAN row alone, so this is where the new forename's
        // letter is checked.
        if (names == 2)
            QCOMPARE(sexOf("DECLAN"), QStringLiteral("M"));
    }

    void oneMatchNeedsNoDialog()
    {
        addPatient("D100", "", "SMITH JOHN", QDate(1950, 1, 2));
        addPatient("D200", "AE555", "BYRNE MARY", db::nullDateTime());
        QCOMPARE(qv::CheckDemographics("AE555"), QStringLiteral("AandE"));
        // The small d still finds D100. The result names the column that matched, not the number,
        // and it is empty both for an unknown number and for an empty one.
        QCOMPARE(qv::CheckDemographics("d100"), QStringLiteral("CHART"));
        QCOMPARE(qv::CheckDemographics("X999"), QString());
        QCOMPARE(qv::CheckDemographics(""), QString());
        QVERIFY(BoxHook::shown().isEmpty());
    }

    void bothMatchAsksWhich_data()
    {
        // An empty button name stands for closing the window, which must give the same empty
        // column as pressing bNone.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("column");
        QTest::newRow("chart") << "bSelect_1" << "CHART";
        QTest::newRow("casualty") << "bSelect_2" << "AandE";
        QTest::newRow("none") << "bNone" << "";
        QTest::newRow("window closed") << "" << "";
    }
    void bothMatchAsksWhich()
    {
        QFETCH(QString, button);
        QFETCH(QString, column);
        addPatient("4711", "", "SMITH JOHN", QDate(1950, 1, 2));
        addPatient("", "4711", "O'NEILL MARY", db::nullDateTime());
        // The checks inside the action run only if the dialog opens. Without this flag a call that
        // showed no dialog could pass the rows that expect an empty column.
        bool checked = false;
        BoxHook::pushAction([&](QDialog& d) {
            // The cast is not checked at run time, so it relies on frmDemogCheck being the next
            // dialog shown.
            auto& f = static_cast<qv::frmDemogCheck&>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane 6 - Demographic Conflict"));
            QCOMPARE(f.Frame1[1]->title(), QStringLiteral("Chart"));
            // Qt reads a single & in a title as a shortcut mark, so the doubled one is what shows
            // as "A & E".
            QCOMPARE(f.Frame1[2]->title(), QStringLiteral("A && E"));
            QVERIFY(f.bSelect[1]->isVisible() && f.bSelect[2]->isVisible());
            QCOMPARE(f.lName[1]->text(), QStringLiteral("Smith John"));
            QCOMPARE(f.lDoB[1]->text(), QStringLiteral("02/01/1950"));
            QCOMPARE(f.lAddress[1]->text(), QStringLiteral("Main Street Dranwick"));
            QCOMPARE(f.lName[2]->text(), QStringLiteral("O'Neill Mary"));
            QCOMPARE(f.lDoB[2]->text(), QString());
            checked = true;
            if (button == "bSelect_1")
                f.grab().save(qvtest::artefactsDir() + "/frmDemogCheck.png");
            if (button.isEmpty())
                f.close();
            else
                f.findChild<QPushButton*>(button)->click();
        });
        QCOMPARE(qv::CheckDemographics("4711"), column);
        QVERIFY(checked);
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmDemogCheck"));
    }

    void oneColumnTwiceAsksToo()
    {
        // Two feed rows of one chart number: the dialog offers that column alone,
        // with the most recently amended row's details.
        addPatient("C7", "", "OLD NAME", QDate(1960, 5, 6), QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        // Both rows share chart C7 and differ in name and amendment time. The 2023 row must supply
        // the name shown.
        addPatient("C7", "", "NEW NAME", QDate(1960, 5, 6), QDateTime(QDate(2023, 1, 1), QTime(9, 0)));
        BoxHook::pushAction([](QDialog& d) {
            auto& f = static_cast<qv::frmDemogCheck&>(d);
            QVERIFY(f.bSelect[1]->isVisible());
            QVERIFY(!f.bSelect[2]->isVisible());
            QCOMPARE(f.lName[1]->text(), QStringLiteral("New Name"));
            f.bSelect[1]->click();
        });
        QCOMPARE(qv::CheckDemographics("C7"), QStringLiteral("CHART"));
    }
};

QV_TEST(TestEntryChecks)

#include "tst_entrychecks.moc"
