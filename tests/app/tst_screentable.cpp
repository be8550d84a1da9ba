// The program's screen table: every row names an item of the main window,
// and the log-on wired through it logs a user on for real.
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Globals.h"
#include "shell/MainMenuTree.h"
#include "frame/core/Passwords.h"
#include "shell/ScreenRegistry.h"
#include "frame/core/basOptions.h"
#include "shell/frmMain.h"
#include "shell/frmManager.h"
#include "shell/StartUp.h"
#include "results/screens/frmEditAll.h"
#include "histology/screens/frmHiCyReport.h"
#include "history/SearchDoors.h"
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/frmLists.h"
#include "definitions/screens/frmListsGeneric.h"
#include "micro/screens/frmEditBloodCulture.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "orders/screens/AllergyScreens.h"
#include "histology/screens/frmEditSemen.h"
#include "microreports/screens/frmAuditMicro.h"
#include "microreports/screens/frmConsultantListView.h"
#include "microreports/screens/frmLabConsultantList.h"
#include <QGroupBox>
#include <QRadioButton>
#include "support/TestSupport.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// Checks the screen table in both directions against the main menu, then goes through its openers
// and through the doors other screens call. A test usually queues a BoxHook action first, because
// a modal opener returns only when its dialog is closed; the action reads the dialog and closes
// it, and the test then compares what was copied out with BoxHook's record of the last dialog.
// Every case depends on init having emptied and refilled the table. User name, user group and
// InIDE are globals shared with the screens, so tests set them directly or through the log-on.
void addUser(const QString& name, const QString& code, const QString& group, const QString& password)
{
    // The password goes in hashed while the log-on test types it plain. The LogOffDelay of 0 is
    // what that test's progress bar maximum of 10 rests on.
    db::insert(db::Cnxn(0), QStringLiteral("Users"),
               {{QStringLiteral("Name"), name},
                {QStringLiteral("Code"), code},
                {QStringLiteral("MemberOf"), group},
                {QStringLiteral("PassWord"), HashPassword(password)},
                {QStringLiteral("InUse"), 1},
                {QStringLiteral("LogOffDelay"), 0},
                {QStringLiteral("ListOrder"), 1}});
}

// A screen of no area, for the ways the table opens screens.
class frmOpenedByTable : public Screen {
    Q_OBJECT
public:
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

} // namespace

class TestScreenTable : public QObject {
    Q_OBJECT
private slots:
    // Runs before each case and each data row. The openers are cleared before they are registered,
    // so rows a test adds for itself, such as testModal, do not stay in the table for the next
    // one.
    void init()
    {
        qvtest::clean();
        InitOptions();
        InitUserOpts();
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    // Goes from the table to the menu: a row whose name is neither a screen item of the menu nor a
    // listed door fails, and the message is that name. The next test goes the other way.
    void everyRowNamesAnItemThatOpensAScreen()
    {
        frmMain w;
        QSet<QString> screenItems;
        for (const MainMenuRow& r : MainMenuRows())
            if (r.flags & mmScreen)
                screenItems.insert(QLatin1String(r.name));
        // Names allowed in the table without a menu row flagged mmScreen, such as a grid, a button
        // or the window's double-click. A new opener that hangs on no such menu item has to be
        // added here.
        const QStringList doors{QStringLiteral("grdUrg"), QStringLiteral("Image1"), QStringLiteral("cmdUnvalidated"), QStringLiteral("cmdConsultantList"),
                                QStringLiteral("cmdMicroSurveillanceSearches"), QStringLiteral("mLogOn"),
                                QStringLiteral("Form_DblClick")};
        const QStringList rows = screenOpenerItems();
        // With an empty table the loop below would check nothing and pass.
        QVERIFY(!rows.isEmpty());
        for (const QString& item : rows)
            QVERIFY2(screenItems.contains(item) || doors.contains(item), qPrintable(item));
    }

    // Every menu item that opens a screen has its screen: none is left disabled
    // for want of one.
    void everyItemThatOpensAScreenHasItsRow()
    {
        const QStringList rows = screenOpenerItems();
        // The missing names are gathered first, so one failure lists them all instead of stopping
        // at the first.
        QStringList without;
        for (const MainMenuRow& r : MainMenuRows())
            if ((r.flags & mmScreen) && !rows.contains(QLatin1String(r.name)))
                without << QLatin1String(r.name);
        QVERIFY2(without.isEmpty(), qPrintable(without.join(QStringLiteral(", "))));
    }

    // The delta set-up opens only for the developer's runs.
    void deltaScreenOnlyByDoubleClickWhileInIDE()
    {
        frmMain w;
        QStringList seen;
        // Notes which screen came up and unloads it at once, so that the double-click can return.
        const auto record = [&](QDialog& d) {
            seen.append(d.objectName());
            static_cast<Screen&>(d).unload();
        };
        BoxHook::pushAction(record);
        QTest::mouseDClick(&w, Qt::LeftButton);
        QVERIFY(seen.isEmpty());
        // The first double-click opened nothing, so its action is still queued. It is dropped
        // here, leaving exactly one for the second double-click.
        BoxHook::reset();
        InIDE = true;
        BoxHook::pushAction(record);
        QTest::mouseDClick(&w, Qt::LeftButton);
        // Put back before the comparison, because a failing QCOMPARE returns from the test and
        // would leave the global set for later cases.
        InIDE = false;
        BoxHook::reset();
        QCOMPARE(seen, QStringList{QStringLiteral("frmDelta")});
    }

    void logOnThroughTheLogOnScreen()
    {
        addUser(QStringLiteral("Admin"), QStringLiteral("AD"), QStringLiteral("Administrators"), QStringLiteral("root99"));
        addUser(QStringLiteral("Mary Byrne"), QStringLiteral("MB"), QStringLiteral("Managers"), QStringLiteral("secret1"));
        frmMain w;
        // Plays the user at the log-on dialog. It must be queued before the menu item is chosen,
        // since the dialog comes up inside that call.
        BoxHook::pushAction([](QDialog& d) {
            auto& f = static_cast<frmManager&>(d);
            QVERIFY(f.LookUp && f.Operator && f.Manager && f.Secretary && f.Administrator && f.HistoLookUp && f.Microbiologists);
            f.cmbUserName->setEditText(QStringLiteral("Mary Byrne"));
            // Typed in capitals although the stored password was hashed from "secret1": the log-on
            // is expected to succeed whatever the case of the letters.
            f.txtPassword->setText(QStringLiteral("SECRET1"));
            f.cmdOK->click();
        });
        QVERIFY(w.choose(QStringLiteral("mLogOn")));
        QCOMPARE(UserName, QStringLiteral("Mary Byrne"));
        QCOMPARE(UserMemberOf, QStringLiteral("Managers"));
        QVERIFY(w.itemEnabled(QStringLiteral("mnuArc")));
        QVERIFY(w.reachable(QStringLiteral("mLogOff")));
        QCOMPARE(w.pb->maximum(), 10); // no log-off delay: ten seconds
        // The log-on must also leave its row in the database, not only set the globals.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT UserName FROM LoggedOnUsers")).toString(), QStringLiteral("Mary Byrne"));
        // instance() makes the screen when there is none, so isLoaded is asked first; otherwise
        // the tidying up could itself load a log-on screen.
        if (Screen::isLoaded<frmManager>())
            Screen::instance<frmManager>().unload();
    }

    void itemsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("screen");
        QTest::newRow("printers") << "mPrinters" << "frmPrinters";
        QTest::newRow("error log") << "mshowerror" << "frmSystemErrorLog";
        // frmOptions here and frmOption two rows below are different screens, told apart by a
        // single letter.
        QTest::newRow("document control numbers") << "mnuDocumentControl" << "frmOptions";
        QTest::newRow("maintenance") << "mnuMain" << "frmMaintenance";
        QTest::newRow("system options") << "mnuOptions" << "frmOption";
        QTest::newRow("general entry") << "mEditAll" << "frmEditAll";
    }
    void itemsOpenTheirScreens()
    {
        QFETCH(QString, item);
        QFETCH(QString, screen);
        frmMain w;
        // These three globals and EnableMenus stand in for a log-on, so the test needs no user row
        // and no password dialog.
        UserName = QStringLiteral("Mary Byrne");
        UserCode = QStringLiteral("MB");
        UserMemberOf = QStringLiteral("Managers");
        w.EnableMenus(true);
        QVERIFY(w.reachable(item));
        QVERIFY(w.choose(item));
        // No options password is set: a manager is not asked for one.
        QCOMPARE(BoxHook::shown().size(), 1);
        QCOMPARE(BoxHook::last().kind, screen);
    }

    void urgentSampleOpensTheEntryScreenOnIt()
    {
        db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 4711}, {QStringLiteral("PatName"), QStringLiteral("MURPHY ANN")}});
        QString loaded;
        // The number is read while the screen is on show; the checks after the call then confirm
        // that the screen is still loaded with sample 4711.
        BoxHook::pushAction([&](QDialog& d) { loaded = static_cast<frmEditAll&>(d).txtSampleID->text(); });
        // The second argument is handed on to the opener as text. Here it is the sample number of
        // the urgent row, which the entry screen turns into the number 4711.
        QVERIFY(openScreen(QStringLiteral("grdUrg"), QStringLiteral("4711")));
        QCOMPARE(loaded, QStringLiteral("4711"));
        QCOMPARE(Screen::instance<frmEditAll>().shownSample(), 4711);
        Screen::instance<frmEditAll>().unload();
    }

    void consultantListsOpenFromTheirDoors()
    {
        QVERIFY(openScreen(QStringLiteral("cmdConsultantList"), QString()));
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmConsultantListView"));
        // The first list opens through the table by name, the second through a function that
        // another screen holds. That function is checked before it is called, as an unfilled one
        // has nothing to run.
        QVERIFY(MicroSideScreens::consultantList);
        MicroSideScreens::consultantList();
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmLabConsultantList"));
        if (Screen::isLoaded<frmConsultantListView>())
            Screen::instance<frmConsultantListView>().unload();
        if (Screen::isLoaded<frmLabConsultantList>())
            Screen::instance<frmLabConsultantList>().unload();
    }

    // A row opens its screen modally (the call returns when the screen is
    // closed) or beside the others (the call returns with the screen on show).
    void rowsOpenModallyOrModeless()
    {
        // Both rows open the same screen class, so the only difference under test is the way of
        // opening. The names belong to no real item, and the next init removes them.
        setScreenOpener(QStringLiteral("testModal"), modal<frmOpenedByTable>());
        setScreenOpener(QStringLiteral("testModeless"), modeless<frmOpenedByTable>());

        BoxHook::pushAction([](QDialog& d) {
            QVERIFY(d.isModal());
            QVERIFY(d.isVisible());
            // Hides the screen instead of unloading it: that is enough to end the modal call, and
            // the same instance can then be checked as loaded but not visible.
            static_cast<Screen&>(d).hideScreen();
        });
        QVERIFY(openScreen(QStringLiteral("testModal")));
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmOpenedByTable"));
        QVERIFY(!Screen::instance<frmOpenedByTable>().isVisible());
        Screen::instance<frmOpenedByTable>().unload();

        QVERIFY(openScreen(QStringLiteral("testModeless")));
        QVERIFY(Screen::isLoaded<frmOpenedByTable>());
        // The reference is good only until the unload below. Comparing its address with that of
        // instance() after the second opening shows that no second screen was made.
        auto& f = Screen::instance<frmOpenedByTable>();
        QVERIFY(f.isVisible());
        QVERIFY(!f.isModal());
        QCOMPARE(f.objectName(), QStringLiteral("frmOpenedByTable"));
        // Opened again while on show: the same screen, still on show.
        QVERIFY(openScreen(QStringLiteral("testModeless")));
        QCOMPARE(&Screen::instance<frmOpenedByTable>(), &f);
        QVERIFY(f.unload());
        QVERIFY(!Screen::isLoaded<frmOpenedByTable>());
    }

    // The buttons and menus of other screens that open a code-list editor
    // open it on their own list.
    void doorsOpenTheListEditorOnItsList_data()
    {
        // The door number picks the case in the test's switch, so a new row needs a case of its
        // own there. The type serves both as the list type stored and as the one the editor must
        // open on.
        QTest::addColumn<int>("door");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::newRow("coagulation Add New Unit: the units list") << 0 << "frmLists" << "UN" << "Add New ";
        QTest::newRow("blood culture: scientist comments")
            << 1 << "frmListsGeneric" << "MSComment" << "Add New Medical Scientist Comment";
        QTest::newRow("blood culture: consultant comments")
            << 2 << "frmListsGeneric" << "ConsComment" << "Add New Consultants Comment";
        QTest::newRow("microbiology: a list") << 3 << "frmListsGeneric" << "PG" << "Add New Pregnancy Entry";
        QTest::newRow("microbiology: a coloured list")
            << 4 << "frmListsGenericColour" << "OccultBlood" << "Add New Occult Blood Entry";
        QTest::newRow("allergy Add New Method: the conjugates") << 5 << "frmListsGeneric" << "Conjugate" << "Add New Conjugate";
    }
    void doorsOpenTheListEditorOnItsList()
    {
        QFETCH(int, door);
        QFETCH(QString, type);
        // A single entry is stored, under the expected type. An editor opened on another list
        // would not show exactly the one code X1.
        db::insert(db::Cnxn(0), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), QStringLiteral("X1")},
                    {QStringLiteral("Text"), QStringLiteral("Stored item")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("InUse"), 1}});
        QStringList codes;
        QString caption;
        QString openType;
        // Copies out all that is compared later, because the screen is unloaded at the end of the
        // action.
        BoxHook::pushAction([&](QDialog& d) {
            auto& s = static_cast<CodeListScreen&>(d);
            s.activate();
            for (int i = 0; i < s.model().count(); ++i)
                codes.append(s.model().at(i).Code);
            caption = s.fraAdd->title();
            // The editors tell their list in two ways. The generic ones carry its type in
            // ListType; frmLists has option buttons, and button 5 being checked counts as "UN".
            if (auto* g = qobject_cast<GenericListScreen*>(&d))
                openType = g->ListType;
            else if (auto* l = qobject_cast<frmLists*>(&d))
                openType = l->optList[5]->isChecked() ? QStringLiteral("UN") : QString();
            s.unload();
        });
        switch (door) {
        case 0: {
            frmAddCoagTest f;
            f.cmdAddUnit->click();
            break;
        }
        case 1:
        case 2:
            // Doors 1 and 2 are menu indexes 0 and 1: door 2 calls index 1 and must open the
            // ConsComment list.
            Screen::instance<frmEditBloodCulture>().mnuCommentList_Click(door - 1);
            Screen::instance<frmEditBloodCulture>().unload();
            break;
        case 3:
            // The arguments are the list type, the singular and the plural. The singular ends up
            // in the caption: "Pregnancy Entry" gives "Add New Pregnancy Entry".
            MicroSideScreens::genericList(QStringLiteral("PG"), QStringLiteral("Pregnancy Entry"),
                                          QStringLiteral("Pregnancy Entries"));
            break;
        case 4:
            MicroSideScreens::colourList(QStringLiteral("OccultBlood"), QStringLiteral("Occult Blood Entry"),
                                         QStringLiteral("Occult Blood Entries"));
            break;
        case 5: {
            frmAllergyMethods f;
            // A click on a disabled button does nothing, so this check tells a disabled button
            // apart from a door that opens the wrong screen.
            QVERIFY(f.cmdAddMethod->isEnabled());
            f.cmdAddMethod->click();
            break;
        }
        }
        // QTEST compares with the data column of that name, which is why screen and caption are
        // not fetched above.
        QTEST(BoxHook::last().kind, "screen");
        QCOMPARE(openType, type);
        QCOMPARE(codes, QStringList{QStringLiteral("X1")});
        QTEST(caption, "caption");
    }

    // A histology or cytology case marked in the patient search opens its
    // stored report, with the row's patient on the report's labels.
    void searchOpensTheStoredCaseReport()
    {
        QVERIFY(bool(history::SearchDoors::hiCyReport));
        QString chart;
        BoxHook::pushAction([&](QDialog& d) {
            auto& f = static_cast<frmHiCyReport&>(d);
            chart = f.lblChart->text();
            QCOMPARE(f.lblSampleID->text(), QStringLiteral("2026/12/H"));
            f.unload();
        });
        // The patient's chart, name, birth date and sex are passed in by the caller. This test
        // stores no patient, so the chart on the label shows that the row's values were used.
        history::SearchDoors::hiCyReport(QStringLiteral("H"), QStringLiteral("1602012"), QStringLiteral("2026"),
                                         QStringLiteral("2026/12/H"),
                                         {QStringLiteral("EX100001"), QStringLiteral("EXAMPLE, ANNE"),
                                          QStringLiteral("14/03/1958"), QStringLiteral("F")});
        QCOMPARE(chart, QStringLiteral("EX100001"));
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmHiCyReport"));
    }

    // The microbiology and semen screens' "Archived Entries" open the audit
    // viewer on their typed numbers; the semen one reads the semen sample.
    void archivedEntriesOpenTheAuditViewer_data()
    {
        QTest::addColumn<bool>("semen");
        QTest::newRow("from the microbiology screen") << false;
        QTest::newRow("from the semen screen") << true;
    }
    void archivedEntriesOpenTheAuditViewer()
    {
        QFETCH(bool, semen);
        QVERIFY(bool(MicroSideScreens::auditMicro) && bool(SemenSideScreens::auditMicro));
        QVERIFY(screenOpenerItems().contains(QStringLiteral("mnuArchiveMicro")));
        QString typed;
        // Starts as the opposite of what is expected, so the last comparison fails if the action
        // never ran. For the semen row it starts false and must become true.
        bool semenSample = !semen;
        BoxHook::pushAction([&](QDialog& d) {
            auto& f = static_cast<frmAuditMicro&>(d);
            typed = f.txtSampleID->text();
            semenSample = f.SemenSample;
            f.unload();
        });
        // The semen door takes a number and the microbiology door a text; both must arrive in the
        // viewer's box as "42".
        if (semen)
            SemenSideScreens::auditMicro(42);
        else
            MicroSideScreens::auditMicro(QStringLiteral("42"));
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmAuditMicro"));
        QCOMPARE(typed, QStringLiteral("42"));
        QCOMPARE(semenSample, semen);
    }
};

QV_TEST(TestScreenTable)
#include "tst_screentable.moc"
