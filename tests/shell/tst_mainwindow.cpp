// The main window: access by group and by department, the log-on record, the
// timers on the test clock, the updater check, the password gates, the about
// box and the exit.
#include "db/Sql.h"
#include "frame/core/AppInfo.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/core/ClockTimer.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Globals.h"
#include "shell/MainMenuTree.h"
#include "shell/MainWorkLists.h"
#include "frame/core/OptionPasswords.h"
#include "frame/core/Passwords.h"
#include "frame/core/ProgramEnd.h"
#include "shell/ScreenRegistry.h"
#include "frame/core/Settings.h"
#include "frame/widgets/basBoxes.h"
#include "shell/basNewEXE.h"
#include "frame/core/basOptions.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "frame/widgets/Screen.h"
#include "support/TestSupport.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace qv;

namespace {

// Who the stand-in log-on screen logs on next (an empty name: cancelled).
struct NextUser {
    // Becomes UserName and the name for the audit trail.
    QString name;
    // A name without a code opens no menus, and the window logs such a user off again;
    // logOffForgetsTheUser covers this case.
    QString code;
    QString group;
    // Minutes until the log-off for inactivity. The log-on screen's substitute also stores it in
    // seconds: 5 becomes 300.
    int delay = 5;
};
NextUser g_next;
QStringList g_opened;      // items whose screen was opened, in order
QStringList g_openedArgs;  // with their arguments
QString g_tabDuringOpen;   // DEFAULTTAB while the urgent sample's screen was open
// Counts the calls of the exit handler, which init() sets so that an exit does not end the test
// program.
int g_exits = 0;
// Program and arguments of every start that was asked for; nothing is really started.
QList<QPair<QString, QStringList>> g_started;

// Every item that opens a screen gets a stand-in that records the opening;
// the log-on screen's stand-in logs on g_next.
void standInScreens()
{
    // Begins from an empty table, because some tests install an opener that is empty or throws,
    // and it must not reach the next test.
    clearScreenOpeners();
    // The lambda keeps a QLatin1String, which is a pointer and a length and no copy of the text.
    // The names in the menu table must therefore stay in place as long as the openers are
    // installed.
    for (const MainMenuRow& r : MainMenuRows())
        if (r.flags & mmScreen)
            setScreenOpener(QLatin1String(r.name), [n = QLatin1String(r.name)](const QString& arg) {
                g_opened << n;
                g_openedArgs << arg;
            });
    // These doors are buttons and a picture outside the menu table, so the loop above does not
    // reach them.
    for (const char* door : {"cmdUnvalidated", "cmdConsultantList", "cmdMicroSurveillanceSearches", "Image1"})
        setScreenOpener(QLatin1String(door), [n = QLatin1String(door)](const QString& arg) {
            g_opened << n;
            g_openedArgs << arg;
        });
    // The window changes DEFAULTTAB just for the time the entry screen is open, so its value has
    // to be read inside the opener; afterwards it is back to the user's own.
    setScreenOpener(QStringLiteral("grdUrg"), [](const QString& arg) {
        g_opened << QStringLiteral("grdUrg");
        g_openedArgs << arg;
        g_tabDuringOpen = DEFAULTTAB;
    });
    // Set after the loop so that it replaces any recorder under the same name. It adds nothing to
    // g_opened, which lets tests compare that list exactly after a log-on.
    setScreenOpener(QStringLiteral("mLogOn"), [](const QString&) {
        // A cancelled log-on leaves every global as it was.
        if (g_next.name.isEmpty())
            return;
        UserName = g_next.name;
        UserCode = g_next.code;
        UserMemberOf = g_next.group;
        LogOffDelay = g_next.delay;
        LogOffDelaySecs = g_next.delay * 60;
        // Writes made from now on are put down to this user in the audit tables.
        // logOffForgetsTheUser checks that the window clears the name again.
        db::Cnxn(0).setAuditUser(g_next.name);
    });
}

namespace tst_mainwindow {
// Logs a user on through the menu item, so the window applies its own rules for the group. The
// code is made from the first two letters: "Mary Byrne" gets "MA". A failed QVERIFY leaves this
// helper and not the calling test, which goes on with its next line.
void logOn(frmMain& w, const QString& name, const QString& group, int delay = 5)
{
    g_next = {name, name.left(2).toUpper(), group, delay};
    QVERIFY(w.choose(QStringLiteral("mLogOn")));
}
} // namespace tst_mainwindow

// Reads the item's own state, whatever its parent menus are. For the question whether a user can
// get to an item, use reachable(): extDefaultOpensOnlyTheExternalDefaults has an enabled item
// under a Lists menu that is closed.
bool enabled(const frmMain& w, const char* item)
{
    return w.itemEnabled(QLatin1String(item));
}

// An item name that is not found counts as not visible, so take care with the spelling in checks
// that expect an item to be hidden.
bool visible(const frmMain& w, const char* item)
{
    const QAction* a = w.item(QLatin1String(item));
    return a && a->isVisible();
}

// Sets the department switches for every site. Switches changed while a window exists take effect
// on its menus when Check_Ax() runs or a user logs on, so tests mostly set them first.
void allDepartments(bool on)
{
    for (SiteOption<bool>* o : {&DEPTHAEM, &DEPTBIO, &DEPTCOAG, &DEPTEND, &DEPTBGA, &DEPTIMM, &DEPTEXT, &DEPTMICRO,
                                &DEPTSEMEN, &DEPTHISTO, &DEPTCYTO})
        o->setAll(on);
}

namespace tst_mainwindow {
// Adds an option row that names no user, unlike the AUTOREF row that the window writes for the
// user logged on.
void option(const QString& key, const QString& contents)
{
    db::insert(qvtest::conn(), QStringLiteral("Options"),
               {{QStringLiteral("Description"), key}, {QStringLiteral("Contents"), contents}});
}
} // namespace tst_mainwindow

// The machine name is looked up in capitals, as it is stored, and rows of other programs on the
// same machine are left out. The answer is empty both when there is no row and when the row has no
// name.
QString loggedOnUserOfThisMachine()
{
    return db::scalar(0, QStringLiteral("SELECT UserName FROM LoggedOnUsers WHERE MachineName = ? AND AppName = ?"),
                      {machineName().toUpper(), QStringLiteral("Quorvane")})
        .toString();
}

// Uses the real time, not the test clock. Advancing the test clock does not make these rows older.
QDateTime minutesAgo(int m)
{
    return QDateTime::currentDateTime().addSecs(-60 * m);
}

// Work waiting in every panel: haematology not printed (501), biochemistry
// (502) and endocrinology (503) without results, an urgent sample with a
// coagulation request (504).
void addWorkForEveryPanel()
{
    db::Connection& c = qvtest::conn();
    // Each panel gets a sample number of its own, so a number in the wrong panel is noticed.
    // Sample 504 is the exception: it belongs both in the urgent grid and among the coagulation
    // requests.
    db::insert(c, QStringLiteral("HaemResults"),
               {{QStringLiteral("SampleID"), 501}, {QStringLiteral("RunDateTime"), minutesAgo(30)}, {QStringLiteral("Printed"), 0}});
    db::insert(c, QStringLiteral("BioRequests"),
               {{QStringLiteral("SampleID"), 502}, {QStringLiteral("Code"), QStringLiteral("NA")},
                {QStringLiteral("AnalyserID"), QStringLiteral("A")}, {QStringLiteral("DateTime"), minutesAgo(30)}});
    db::insert(c, QStringLiteral("EndRequests"), {{QStringLiteral("SampleID"), 503}, {QStringLiteral("Code"), QStringLiteral("TSH")},
                                                 {QStringLiteral("DateTime"), minutesAgo(30)}});
    db::insert(c, QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), 504}, {QStringLiteral("RecDate"), minutesAgo(20)},
                {QStringLiteral("RunDate"), minutesAgo(20)}, {QStringLiteral("Urgent"), 1}});
    db::insert(c, QStringLiteral("CoagRequests"), {{QStringLiteral("SampleID"), 504}, {QStringLiteral("Code"), QStringLiteral("2")}});
}

// A file standing for a program file of the given version (no stamp: empty).
void programFile(const QString& folder, const QString& name, const QString& version, bool executable = true)
{
    // The version stamp is put between two blocks of 3000 bytes, so a reader that looks at just
    // the beginning or the end of the file will not find it. QVERIFY returns from this helper if
    // the file cannot be opened.
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    if (!version.isEmpty()) {
        // Parts left out of the version count as 0, since value() gives an empty text past the end
        // of the list: "2" would be stamped as 2.0.0.
        const QStringList p = version.split(QLatin1Char('.'));
        f.write(ProgramVersionStamp({p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt()}));
    }
    f.write(QByteArray(3000, 'y'));
    f.close();
    // On Unix a newly written file has no execute permission, so it has to be added for the file
    // to pass as a program.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// Runs the real main window against the test database, with everything that leaves the window
// replaced: screens record their opening, exits are counted, program starts are noted, boxes take
// queued answers and time moves by Clock::advance(). Most tests set options, build a window, log
// on and then read its controls. The options and the user are globals, so init() and cleanup()
// have to put them right around every test.
class TestMainWindow : public QObject {
    Q_OBJECT
    QString m_folder;

private slots:
    // The tables are cleaned before the options are read again, so a test does not start with the
    // switches its predecessor set.
    void init()
    {
        qvtest::clean();
        InitOptions();
        InitUserOpts();
        standInScreens();
        g_next = {};
        // The recorders are globals and would otherwise carry one data row's openings into the
        // next.
        g_opened.clear();
        g_openedArgs.clear();
        g_tabDuringOpen.clear();
        g_exits = 0;
        g_started.clear();
        clearExitRequest();
        // Without this handler the exit item and the updater check would end the test program
        // itself.
        setExitHandler([](int) { ++g_exits; });
        // Answers true, as for a program that did start, so the window carries on with handing
        // over.
        setProgramStarter([](const QString& program, const QStringList& args) {
            g_started.append({program, args});
            return true;
        });
        m_folder = qvtest::tempDir() + QStringLiteral("/programs");
        // Program files of an earlier data row must go, or the updater check would find them as
        // copies again.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        setProgramFolder(m_folder);
        // From here the timers stand still until a test advances the clock, so a test of an hour
        // takes no real time and its ticks can be counted.
        Clock::setManual(true);
    }
    // Qt Test runs this after a failed test too, so the handlers, the program folder and the real
    // clock come back whatever happened.
    void cleanup()
    {
        setExitHandler({});
        setProgramStarter({});
        setProgramFolder({});
        Clock::setManual(false);
        // The exit test closes the database, and the next init() needs it open to clean the
        // tables.
        if (!db::Cnxn(0).isOpen())
            QVERIFY(db::Cnxn(0).open(qvtest::config()));
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    // ---- access

    void designStateBeforeLogOn()
    {
        frmMain w;
        QVERIFY(w.reachable(QStringLiteral("mLogOn")));
        QVERIFY(w.reachable(QStringLiteral("exitmenu")));
        QVERIFY(w.reachable(QStringLiteral("mabout")));
        QVERIFY(w.reachable(QStringLiteral("mnuOptions")));
        for (const char* m : {"mEdit", "mOrd", "mnuBatch", "msearch", "mlists", "mreports", "mqc", "mPrint", "mS"})
            QVERIFY2(!enabled(w, m), m);
        for (const char* m : {"mshowerror", "mnuHosp", "mstock", "mnuStoCon", "mnuTest", "mnuTestRange"})
            QVERIFY2(!visible(w, m), m);
        // Patients' results wait for a log-on.
        QVERIFY(!w.reachable(QStringLiteral("mnuViewWards")));
        QVERIFY(!w.cmdUnvalidated->isEnabled());
        QVERIFY(!w.frmUrg->isEnabled());
    }

    // The print formatting rules shape every microbiology report: whoever
    // changes them is known, as for any other list of the laboratory.
    void printFormattingWaitsForALogOn()
    {
        frmMain w;
        QVERIFY(!w.reachable(QStringLiteral("mnuUserOpt")));
        // The same item is tried before, during and after a log-on, so the log-off is shown to
        // close it again.
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        QVERIFY(w.choose(QStringLiteral("mnuUserOpt")));
        QCOMPARE(g_opened, QStringList{QStringLiteral("mnuUserOpt")});
        QVERIFY(w.choose(QStringLiteral("mLogOff")));
        QVERIFY(!w.reachable(QStringLiteral("mnuUserOpt")));
    }

    // One row for each group, with the menus it opens. A true in "work" stands for six menus that
    // open and close together.
    void groupOutcome_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("gpclin");
        QTest::addColumn<bool>("ssUser");
        QTest::addColumn<bool>("work");   // Edit, Order, Batches, Reports, Q.C., Print
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<bool>("stats");
        QTest::addColumn<bool>("archive");  // Archive and Maintenance
        QTest::addColumn<bool>("errorLog"); // Show Error Log
        QTest::addColumn<bool>("consultant");
        QTest::addColumn<bool>("surveillance");
        QTest::newRow("Managers, in SSUsers") << "Managers" << false << true << true << true << true << true << true << true << true << true;
        // The group is written in small letters and must get the same menus as "Managers". Without
        // the SSUsers entry it loses the surveillance button alone.
        QTest::newRow("managers, not in SSUsers") << "managers" << false << false << true << true << true << true << true << true << true << false;
        QTest::newRow("Microbiologists") << "Microbiologists" << false << false << true << true << false << false << false << false << true << false;
        // GPCLIN opens Lists to a secretary. The next row, the same group without it, keeps Lists
        // closed, so the difference is due to the option.
        QTest::newRow("Secretarys with GPCLIN") << "Secretarys" << true << false << true << true << true << false << false << false << false << false;
        QTest::newRow("Secretarys") << "Secretarys" << false << false << true << true << false << false << false << false << false << false;
        QTest::newRow("Users") << "Users" << false << false << true << true << false << false << false << false << false << false;
        QTest::newRow("LookUp") << "LookUp" << false << false << true << true << false << false << false << false << false << false;
        // This group can search and nothing else; even Edit and Print stay closed.
        QTest::newRow("HistoLookUp") << "HistoLookUp" << false << false << false << true << false << false << false << false << false << false;
        // An administrator's log-on is over once user administration is left, so the window is
        // back in its state before log-on and there is nobody to log off.
        QTest::newRow("Administrators: the menus stay") << "Administrators" << false << false << false << false << false << false << false << false << false << false;
    }
    void groupOutcome()
    {
        QFETCH(QString, group);
        QFETCH(bool, gpclin);
        QFETCH(bool, ssUser);
        QFETCH(bool, work);
        QFETCH(bool, search);
        QFETCH(bool, lists);
        QFETCH(bool, stats);
        QFETCH(bool, archive);
        QFETCH(bool, errorLog);
        QFETCH(bool, consultant);
        QFETCH(bool, surveillance);
        // The list has to be filled before the log-on that reads it. Its Code is "MB" while
        // logOn() gives the user the code "MA", so the user is found by the name in Text and not
        // by the code.
        if (ssUser)
            db::insert(qvtest::conn(), QStringLiteral("Lists"),
                       {{QStringLiteral("ListType"), QStringLiteral("SSUsers")}, {QStringLiteral("Code"), QStringLiteral("MB")},
                        {QStringLiteral("Text"), QStringLiteral("Mary Byrne")}, {QStringLiteral("InUse"), 1}});
        GPCLIN.setAll(gpclin);
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), group);
        for (const char* m : {"mEdit", "mOrd", "mnuBatch", "mreports", "mqc", "mPrint"})
            QVERIFY2(enabled(w, m) == work, m);
        QCOMPARE(enabled(w, "msearch"), search);
        QCOMPARE(enabled(w, "mlists"), lists);
        QCOMPARE(enabled(w, "mS"), stats);
        QCOMPARE(enabled(w, "mnuArc"), archive);
        QCOMPARE(enabled(w, "mnuMain"), archive);
        QCOMPARE(visible(w, "mshowerror"), errorLog);
        // The window is not shown in this test, so isVisible() would be false for every button.
        // isHidden() tells whether the button itself was hidden.
        QCOMPARE(!w.cmdConsultantList->isHidden(), consultant);
        QCOMPARE(!w.cmdMicroSurveillanceSearches->isHidden(), surveillance);
        // A secretary's Lists opens without its Defaults, Comments and General.
        if (lists && group == QLatin1String("Secretarys")) {
            for (const char* m : {"mDefaults", "mComments", "mGeneralLists"})
                QVERIFY2(!w.reachable(QLatin1String(m)), m);
        }
        // Log Off can be reached exactly by those who are still logged on.
        const bool administrator = group == QLatin1String("Administrators");
        QCOMPARE(w.reachable(QStringLiteral("mLogOff")), !administrator);

        // After a log-off the next user starts from nothing.
        if (!administrator) {
            // A manager's rights must not be left behind for the next user, so the log-off is
            // checked for each group that stays logged on.
            QVERIFY(w.choose(QStringLiteral("mLogOff")));
            QVERIFY(UserName.isEmpty() && UserMemberOf.isEmpty());
            QVERIFY(!enabled(w, "mnuArc") && !enabled(w, "mnuMain") && !enabled(w, "mEdit"));
            QVERIFY(!visible(w, "mshowerror"));
            QVERIFY(w.reachable(QStringLiteral("mLogOn")));
        }
    }

    void extDefaultOpensOnlyTheExternalDefaults()
    {
        // Every department is on, so whatever stays closed is closed by EXTDEFAULT and the group,
        // not by a switch.
        EXTDEFAULT.setAll(true);
        allDepartments(true);
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Tom Kane"), QStringLiteral("Users"));
        // The items are enabled in themselves although Users have no Lists menu. The last check
        // therefore asks reachable(), which takes the closed parent into account.
        QVERIFY(enabled(w, "mDefaults") && enabled(w, "mnuExtDef"));
        QVERIFY(!enabled(w, "mDefaultsBio") && !enabled(w, "mnuEndoDef"));
        QVERIFY(!w.reachable(QStringLiteral("mnuAddExtTest"))); // Lists itself stays closed
    }

    // The department switches narrow what the user's own rules open, never
    // widen it: the options screen closing keeps a user to the external defaults.
    void optionsClosingKeepsTheUsersOwnLimits()
    {
        EXTDEFAULT.setAll(true);
        allDepartments(true);
        frmMain w;
        w.Check_Ax();
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        // The opener returns at once, so by the end of choose() the options screen has closed and
        // the window has applied the department switches again. With all of them on, that step
        // would open the other defaults if it did more than narrow.
        QVERIFY(w.choose(QStringLiteral("mnuOptions"))); // no options password: a manager goes in
        QVERIFY(g_opened.contains(QStringLiteral("mnuOptions")));
        for (const char* m : {"mDefaultsBio", "mDefaultsCoag", "mDefaultsHaem", "mnuImm", "mnuEndoDef"})
            QVERIFY2(!w.reachable(QLatin1String(m)), m);
        QVERIFY(w.reachable(QStringLiteral("mnuExtDef")));
        QVERIFY(w.reachable(QStringLiteral("mnuArc")));
    }

    // The department switch is found by a word in the item's caption. The ampersand that marks the
    // shortcut letter is part of the caption and can split a word.
    void departmentWordsInCaptions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("off");
        QTest::addColumn<bool>("enabledAfter");
        // The caption reads "Blood &Gas": the ampersand stands inside "Blood Gas", the words are
        // not found and the switch has no hold on the item. In "&Blood Gas" it stands in front,
        // and the item follows the switch.
        QTest::newRow("Blood &Gas matches no word") << "mnuBloodGa" << "DEPTBGA" << true;
        QTest::newRow("&Blood Gas comment list") << "mnuCommentList_1" << "DEPTBGA" << false;
        QTest::newRow("hidden Blood Gas summary") << "mnueodRpt_1" << "DEPTBGA" << false;
        // The ampersand splits "Coagulation" here, so the item stays enabled with the department
        // off, unlike the Coagulation statistics in the next row.
        QTest::newRow("Total For Coa&gulation matches no word") << "mnuStTotCoag" << "DEPTCOAG" << true;
        QTest::newRow("Coagulation statistics") << "mnuStCoag" << "DEPTCOAG" << false;
        // The caption contains words of two departments, and this pair of rows shows that Haem
        // decides: turning DEPTHAEM off closes the item, turning DEPTIMM off does not.
        QTest::newRow("Haem Immuno follows Haem") << "mnuHaemImm" << "DEPTHAEM" << false;
        QTest::newRow("Haem Immuno ignores Imm") << "mnuHaemImm" << "DEPTIMM" << true;
        QTest::newRow("AutoImmune Profile follows Imm") << "mnuImmAuto" << "DEPTIMM" << false;
        QTest::newRow("&Histology/Cytology follows Histology") << "mnurepHisto" << "DEPTHISTO" << false;
        QTest::newRow("&Histology/Cytology ignores Cyto") << "mnurepHisto" << "DEPTCYTO" << true;
        QTest::newRow("Micro Reports") << "mneMicroRep" << "DEPTMICRO" << false;
        QTest::newRow("Outstanding External") << "mnuOut" << "DEPTEXT" << false;
        QTest::newRow("Semen Analysis") << "mEditSemen" << "DEPTSEMEN" << false;
        // The caption does not contain "Immunology" in full, so the match must not ask for the
        // whole word.
        QTest::newRow("Immunolgy, as spelt") << "mnuCommentList_8" << "DEPTIMM" << false;
    }
    void departmentWordsInCaptions()
    {
        QFETCH(QString, item);
        QFETCH(QString, off);
        allDepartments(true);
        // Turns the name in the data row into its switch. A name not listed here gives a null
        // pointer in the next statement, so a row for a further department needs an entry in this
        // table.
        const QHash<QString, SiteOption<bool>*> sw{{"DEPTBGA", &DEPTBGA}, {"DEPTCOAG", &DEPTCOAG}, {"DEPTHAEM", &DEPTHAEM},
                                                   {"DEPTIMM", &DEPTIMM}, {"DEPTHISTO", &DEPTHISTO}, {"DEPTCYTO", &DEPTCYTO},
                                                   {"DEPTMICRO", &DEPTMICRO}, {"DEPTEXT", &DEPTEXT}, {"DEPTSEMEN", &DEPTSEMEN}};
        // The one switch is off and all others are on, so the item's state can be put down to it.
        sw.value(off)->setAll(false);
        frmMain w;
        w.Check_Ax();
        // Nobody is logged on, so the menus above are closed; itemEnabled() looks at the item
        // alone and still shows what the switch did.
        QTEST(w.itemEnabled(item), "enabledAfter");
        QVERIFY(w.Activated);
        // Switched on again (as after the options screen), the item follows.
        sw.value(off)->setAll(true);
        w.Check_Ax();
        QVERIFY(w.itemEnabled(item));
    }

    void checkAxNarrowsUrgentColumnsForTheRun()
    {
        allDepartments(true);
        DEPTBGA.setAll(false);
        URGENT.setAll(true);
        frmMain w;
        w.Check_Ax();
        // Column 5 belongs to blood gas and column 4 is its neighbour, which must keep its width.
        QCOMPARE(w.grdUrg->colWidth(5), 0);
        QVERIFY(w.grdUrg->colWidth(4) > 0);
        QVERIFY(!w.frmUrg->isHidden());
        DEPTBGA.setAll(true);
        w.Check_Ax();
        // Switching the department on again does not bring the column back in this window. The
        // urgent frame as a whole does follow its option, as the last check shows.
        QCOMPARE(w.grdUrg->colWidth(5), 0);
        URGENT.setAll(false);
        w.Check_Ax();
        QVERIFY(w.frmUrg->isHidden());
    }

    void itemsWithoutAScreenAreDisabled()
    {
        // An empty opener stands for an item that has no screen.
        setScreenOpener(QStringLiteral("mnuArchive"), {});
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        // The parent menu and the item beside it stay enabled: just the item without a screen is
        // closed, and choose() refuses it.
        QVERIFY(enabled(w, "mnuArc"));
        QVERIFY(!enabled(w, "mnuArchive"));
        QVERIFY(enabled(w, "mnuArchiveMicro"));
        QVERIFY(!w.choose(QStringLiteral("mnuArchive")));
        // With its screen in the table the item opens.
        setScreenOpener(QStringLiteral("mnuArchive"), [](const QString&) { g_opened << QStringLiteral("mnuArchive"); });
        // The item is tried again after a new log-on, at which the window sets its items anew.
        QVERIFY(w.choose(QStringLiteral("mLogOff")));
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        QVERIFY(w.choose(QStringLiteral("mnuArchive")));
        QCOMPARE(g_opened, QStringList{QStringLiteral("mnuArchive")});
    }

    // ---- log-on record

    void loggedOnUsersFollowsLogOnAndLogOff()
    {
        // Another workstation's row, and this workstation's row of another program.
        db::insert(qvtest::conn(), QStringLiteral("LoggedOnUsers"),
                   {{QStringLiteral("MachineName"), QStringLiteral("WARD-PC7")},
                    {QStringLiteral("UserName"), QStringLiteral("Sean Doyle")},
                    {QStringLiteral("AppName"), QStringLiteral("Quorvane")}});
        db::insert(qvtest::conn(), QStringLiteral("LoggedOnUsers"),
                   {{QStringLiteral("MachineName"), machineName().toUpper()},
                    {QStringLiteral("UserName"), QStringLiteral("Sean Doyle")},
                    {QStringLiteral("AppName"), QStringLiteral("WardEnquiry")}});
        // Both foreign rows carry the same name, so one count covers them. It is taken again at
        // the end, when this workstation's row has been written several times.
        const auto othersUnchanged = [] {
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM LoggedOnUsers WHERE UserName = ?"),
                                {QStringLiteral("Sean Doyle")})
                         .toInt(),
                     2);
        };
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        othersUnchanged();
        QCOMPARE(loggedOnUserOfThisMachine(), QStringLiteral("Mary Byrne"));
        QVERIFY(w.choose(QStringLiteral("mLogOff")));
        // Empty means that no user is recorded for this workstation any more; the helper does not
        // tell whether the row was removed or blanked.
        QCOMPARE(loggedOnUserOfThisMachine(), QString());
        // A cancelled log-on writes the row as well; still one row per machine.
        g_next = {};
        QVERIFY(w.choose(QStringLiteral("mLogOn")));
        tst_mainwindow::logOn(w, QStringLiteral("Tom Kane"), QStringLiteral("Administrators"));
        QCOMPARE(loggedOnUserOfThisMachine(), QStringLiteral("Tom Kane"));
        // Still one row for this workstation and program.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM LoggedOnUsers WHERE AppName = ?"),
                            {QStringLiteral("Quorvane")})
                     .toInt(),
                 2);
        othersUnchanged();
    }

    // ---- timers

    void inactivityLogsOff_data()
    {
        // Delay is the user's setting in minutes and seconds is what the window should make of it.
        // Zero or less must not mean an immediate log-off, nor none at all: it gives 10 seconds.
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("seconds");
        QTest::newRow("no delay: 10 seconds") << 0 << 10;
        QTest::newRow("negative delay: 10 seconds") << -3 << 10;
        QTest::newRow("one minute") << 1 << 60;
    }
    void inactivityLogsOff()
    {
        QFETCH(int, delay);
        QFETCH(int, seconds);
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"), delay);
        // The progress bar shows the seconds counted, so its maximum is the whole delay.
        QCOMPARE(w.pb->maximum(), seconds);
        w.activate();
        // Stops one second short of the limit. For the one-minute row the bar stands at 59 of 60
        // and the user is still logged on.
        Clock::advance(qint64(seconds - 1) * 1000);
        QCOMPARE(UserName, QStringLiteral("Mary Byrne"));
        QCOMPARE(w.pb->value(), seconds - 1);
        // Activity starts the count again.
        w.userActivity();
        // Another 59 seconds after the restart: 118 have passed altogether, so the user would be
        // gone if the activity had not set the count back to 0.
        Clock::advance(qint64(seconds - 1) * 1000);
        QVERIFY(w.reachable(QStringLiteral("mLogOff")));
        // Standing still while another window is active.
        w.deactivate();
        // A full minute passes while the window is inactive, and it must not be added to the 59
        // seconds counted.
        Clock::advance(60'000);
        QVERIFY(w.reachable(QStringLiteral("mLogOff")));
        w.activate();
        // One more second makes 60 and logs the user off. This also shows that the count was kept
        // while the window was inactive, not started again.
        Clock::advance(1000);
        QVERIFY(UserName.isEmpty());
        QVERIFY(!w.reachable(QStringLiteral("mLogOff")));
        QVERIFY(w.reachable(QStringLiteral("mLogOn")));
        QCOMPARE(w.pb->value(), 0);
        // The inactivity log-off leaves the log-on record as it was.
        QCOMPARE(loggedOnUserOfThisMachine(), QStringLiteral("Mary Byrne"));
    }

    // Whoever logs off, and however, a write made afterwards is put down to nobody.
    void logOffForgetsTheUser_data()
    {
        // Four ways for a log-on to end. In the first two the user is logged on and leaves; in the
        // last two the window ends the log-on by itself before choose() returns.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("how");
        QTest::newRow("log off from the menu") << QStringLiteral("Users") << QStringLiteral("menu");
        QTest::newRow("logged off for inactivity") << QStringLiteral("Users") << QStringLiteral("idle");
        QTest::newRow("administrator leaves user administration") << QStringLiteral("Administrators")
                                                                   << QStringLiteral("leave");
        // A user without a code gets no menus: nor does the user stay behind them.
        QTest::newRow("a log-on that opens no menus") << QStringLiteral("Managers") << QStringLiteral("nocode");
    }
    void logOffForgetsTheUser()
    {
        QFETCH(QString, group);
        QFETCH(QString, how);
        // The row is written before the log-on, so the update at the end is the one change that
        // leaves an audit copy.
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{QStringLiteral("SampleID"), 4711}, {QStringLiteral("Discipline"), QStringLiteral("Demographic")},
                    {QStringLiteral("Comment"), QStringLiteral("first")}});
        frmMain w;
        if (how == QLatin1String("nocode")) {
            // Set by hand because the logOn() helper makes a code from the name, and this row
            // needs an empty one.
            g_next = {QStringLiteral("Mary Byrne"), QString(), group, 1};
            QVERIFY(w.choose(QStringLiteral("mLogOn")));
        } else {
            tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), group, 1);
        }
        Screen chart; // a screen left open by the user
        // For the other two ways the log-off is already over at this point, so a screen opened now
        // would not be closed by it.
        if (how == QLatin1String("menu") || how == QLatin1String("idle"))
            chart.showModeless();
        if (how == QLatin1String("menu")) {
            QVERIFY(w.choose(QStringLiteral("mLogOff")));
        } else if (how == QLatin1String("idle")) {
            w.activate();
            // The delay given at log-on was one minute, so 60 seconds of the active window are
            // enough.
            Clock::advance(60'000);
        }
        QVERIFY(UserName.isEmpty() && UserCode.isEmpty() && UserMemberOf.isEmpty());
        QCOMPARE(LogOffDelaySecs, 0);
        QVERIFY(!chart.isVisible());
        QVERIFY(w.reachable(QStringLiteral("mLogOn")));
        // Changing the comment puts the old row into the audit table with the current audit user.
        // An empty ArchivedBy shows that the log-off cleared the name on the database connection
        // as well as the globals.
        db::exec(0, QStringLiteral("UPDATE Observations SET Comment = ? WHERE SampleID = ?"), {QStringLiteral("second"), 4711});
        const QList<db::Row> audit = db::rows(0, QStringLiteral("SELECT ArchivedBy FROM ObservationsAudit WHERE SampleID = ?"), {4711});
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.first()[0].toString(), QString());
    }

    void urgentGridEveryMinute()
    {
        URGENT.setAll(true);
        allDepartments(true);
        frmMain w;
        w.activate();
        // The log-on comes before the samples are added, because it fills the panels at once. In
        // this order the grid can learn of them from its timer alone.
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        db::Connection& c = qvtest::conn();
        for (qint64 id : {1001, 1002})
            db::insert(c, QStringLiteral("Demographics"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("RecDate"), minutesAgo(10)},
                        {QStringLiteral("RunDate"), minutesAgo(10)}, {QStringLiteral("Urgent"), 1}});
        db::insert(c, QStringLiteral("HaemRequests"), {{QStringLiteral("SampleID"), 1001}});
        // Sample 1002 has validated results and no open requests, so nothing is outstanding and it
        // must not be listed although it is urgent.
        db::insert(c, QStringLiteral("HaemResults"), {{QStringLiteral("SampleID"), 1002}, {QStringLiteral("Valid"), 1}});
        db::insert(c, QStringLiteral("BioResults"),
                   {{QStringLiteral("SampleID"), 1002}, {QStringLiteral("Code"), QStringLiteral("NA")}, {QStringLiteral("Valid"), 1}});

        // One second before the minute is up the grid is still empty.
        Clock::advance(59'000);
        QCOMPARE(w.grdUrg->textMatrix(1, 0), QString());
        Clock::advance(1000);
        // The heading and one sample, 1001. Its haematology cell is red because a request waits
        // without a result, and the biochemistry cell stays white because nothing was requested.
        QCOMPARE(w.grdUrg->rows(), 2);
        QCOMPARE(w.grdUrg->textMatrix(1, 0), QStringLiteral("1001"));
        QCOMPARE(w.grdUrg->cellBackColor(1, UrgHaem), QColor(255, 0, 0));
        QCOMPARE(w.grdUrg->cellBackColor(1, UrgBio), QColor(255, 255, 255));
        // The state is also kept as data in the cell, so code can read it without judging by the
        // colour.
        QCOMPARE(w.grdUrg->cellData(1, UrgHaem).toInt(), int(UrgentMark::Outstanding));
    }

    void urgentClickOpensTheEntryScreenOnTheDepartment()
    {
        URGENT.setAll(true);
        allDepartments(true);
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 1001}, {QStringLiteral("RecDate"), minutesAgo(5)}, {QStringLiteral("Urgent"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("EndRequests"),
                   {{QStringLiteral("SampleID"), 1001}, {QStringLiteral("Code"), QStringLiteral("TSH")}});
        // The user's own tab is "2", different from the "4" that belongs to endocrinology, so both
        // the change and the return can be seen.
        DEFAULTTAB.setAll(QStringLiteral("2"));
        frmMain w;
        // Calls the timer's handler directly, so this test does not depend on the clock.
        w.tmrUrgent_Timer();
        tst_mainwindow::logOn(w, QStringLiteral("Ann Roe"), QStringLiteral("HistoLookUp"));
        // This group may search but not see urgent samples: the click gives a message and opens
        // nothing.
        w.grdUrg->clickCell(1, UrgEnd);
        QCOMPARE(BoxHook::last().text, QStringLiteral("You are not allowed to view urgent samples"));
        QCOMPARE(g_opened, QStringList());
        QVERIFY(w.choose(QStringLiteral("mLogOff")));
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        // Row 0 is the heading and has no sample number to open.
        w.grdUrg->clickCell(0, UrgEnd); // the heading does nothing
        QVERIFY(g_opened.isEmpty());
        w.grdUrg->clickCell(1, UrgEnd);
        QCOMPARE(g_opened, QStringList{QStringLiteral("grdUrg")});
        QCOMPARE(g_openedArgs, QStringList{QStringLiteral("1001")});
        // The column clicked chooses the tab: endocrinology is tab "4" while the screen is open,
        // and the next check finds the user's "2" again.
        QCOMPARE(g_tabDuringOpen, QStringLiteral("4"));
        QCOMPARE(QString(DEFAULTTAB), QStringLiteral("2"));
        // An entry screen that fails to open leaves the user's own tab too.
        setScreenOpener(QStringLiteral("grdUrg"), [](const QString&) { throw std::runtime_error("no entry screen"); });
        w.grdUrg->clickCell(1, UrgEnd);
        QCOMPARE(QString(DEFAULTTAB), QStringLiteral("2"));
    }

    void hourlyOptionReload()
    {
        frmMain w;
        w.chkAutoRefresh->setChecked(true);
        w.activate();
        // The row is added after the window is built, so BADRES can become true by a reload and by
        // nothing else.
        tst_mainwindow::option(QStringLiteral("BADRES"), QStringLiteral("1"));
        // The timer ticks every 10 seconds, so 360 ticks are 3600 seconds, one hour. The reload
        // comes on the tick after that, when the count is already 360, and sets it back to 0.
        Clock::advance(360 * 10'000);
        QCOMPARE(w.OptionReloadTicks, 360);
        QVERIFY(!BADRES);
        Clock::advance(10'000); // the 361st tick
        QVERIFY(BADRES);
        QCOMPARE(w.OptionReloadTicks, 0);
    }

    void reloadWaitsForAutoRefresh()
    {
        frmMain w;
        w.activate();
        // More than an hour passes without Auto-Refresh: the reload timer is not running, so no
        // ticks are counted. The timer of the lists does run, as it also turns the activity
        // picture.
        Clock::advance(400 * 10'000);
        QCOMPARE(w.OptionReloadTicks, 0);
        QVERIFY(!w.timerChk->isActive());
        QVERIFY(w.tmrNotPrinted->isActive());
    }

    // A user who logs on sees every panel at once, not after five ticks and
    // not only with Auto-Refresh ticked: a Users user's first log-on has no
    // Auto-Refresh of their own yet.
    void logOnFillsEveryPanel_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::newRow("the first log-on of a Users user, nothing ticked") << false;
        QTest::newRow("a user whose Auto-Refresh is ticked") << true;
    }
    void logOnFillsEveryPanel()
    {
        QFETCH(bool, autoRefresh);
        allDepartments(true);
        URGENT.setAll(true);
        // The work is in the tables before the window exists, and the clock is not advanced in
        // this test. Whatever the panels show was put there by the log-on.
        addWorkForEveryPanel();
        frmMain w;
        w.chkAutoRefresh->setChecked(autoRefresh);
        w.activate();
        tst_mainwindow::logOn(w, QStringLiteral("Tom Kane"), QStringLiteral("Users"));
        // Row 0 is the heading; the first row has the analyser in column 0 and the sample number
        // in column 1.
        QCOMPARE(w.gBioNoResults->textMatrix(1, 1), QStringLiteral("502"));
        QCOMPARE(w.lstHaemNotPrinted->count(), 1);
        QCOMPARE(w.lstHaemNotPrinted->item(0)->text(), QStringLiteral("501"));
        QCOMPARE(w.lstEndNoResults->count(), 1);
        QCOMPARE(w.lstCoagNoResults->item(0)->text(), QStringLiteral("504"));
        QCOMPARE(w.grdUrg->textMatrix(1, 0), QStringLiteral("504"));
        QVERIFY(w.frmUrg->isEnabled());
    }

    // Log Off empties every panel, and nothing refills them until somebody
    // logs on again: a workstation nobody is logged on to shows no patient's work.
    void logOffEmptiesThePanels()
    {
        allDepartments(true);
        URGENT.setAll(true);
        addWorkForEveryPanel();
        frmMain w;
        w.chkAutoRefresh->setChecked(true);
        w.activate();
        tst_mainwindow::logOn(w, QStringLiteral("Tom Kane"), QStringLiteral("Users"));
        // Makes sure there was something to empty, as the check after the log-off would also pass
        // on panels that were not filled.
        QCOMPARE(w.lstHaemNotPrinted->count(), 1);
        QVERIFY(w.choose(QStringLiteral("mLogOff")));
        // Collects every text in the rows below the grid headings and in the lists, with the name
        // of its control, so a failure says which panel still shows what. Blank cells are passed
        // over, because an emptied grid may keep a blank row.
        const auto shownNumbers = [&w] {
            QStringList out;
            for (FlexGrid* g : {w.gBioNoResults, w.gBioNotPrinted, w.grdUrg})
                for (int r = g->fixedRows(); r < g->rows(); ++r)
                    for (int col = 0; col < g->cols(); ++col)
                        if (!g->textMatrix(r, col).trimmed().isEmpty())
                            out << g->objectName() + QLatin1Char(' ') + g->textMatrix(r, col);
            for (QListWidget* l : {w.lstHaemNotPrinted, w.lstCoagNoResults, w.lstCoagNotPrinted, w.lstImmNoResults,
                                   w.lstImmNotPrinted, w.lstEndNoResults, w.lstEndNotPrinted})
                for (int i = 0; i < l->count(); ++i)
                    out << l->objectName() + QLatin1Char(' ') + l->item(i)->text();
            return out;
        };
        QCOMPARE(shownNumbers(), QStringList());
        // Two minutes cover two turns of the urgent grid and six of the lists, with Auto-Refresh
        // still ticked, so nothing but the missing log-on keeps the panels empty.
        Clock::advance(120'000); // the refresh and the urgent grid's minute
        QCOMPARE(shownNumbers(), QStringList());
    }

    void listsRefreshOneDepartmentPerTick()
    {
        allDepartments(true);
        // Immunology is off while a request for it waits further down, so its list shows whether
        // the switch is respected.
        DEPTIMM.setAll(false);
        frmMain w;
        w.activate();
        // Logging on fills all panels at once, so the work is added afterwards and has to come in
        // by the ticks.
        tst_mainwindow::logOn(w, QStringLiteral("Tom Kane"), QStringLiteral("Users"));
        db::Connection& c = qvtest::conn();
        db::insert(c, QStringLiteral("HaemResults"),
                   {{QStringLiteral("SampleID"), 501}, {QStringLiteral("RunDateTime"), minutesAgo(30)}, {QStringLiteral("Printed"), 0}});
        db::insert(c, QStringLiteral("BioRequests"),
                   {{QStringLiteral("SampleID"), 502}, {QStringLiteral("Code"), QStringLiteral("NA")},
                    {QStringLiteral("AnalyserID"), QStringLiteral("A")}, {QStringLiteral("DateTime"), minutesAgo(30)}});
        db::insert(c, QStringLiteral("ImmRequests"), {{QStringLiteral("SampleID"), 503}, {QStringLiteral("Code"), QStringLiteral("IGG")}});
        w.chkAutoRefresh->setChecked(true);
        // A mark that any refresh of this list would wipe out.
        w.lstImmNoResults->addItem(QStringLiteral("left alone"));
        // One tick every 20 seconds. The first reads biochemistry and leaves haematology, whose
        // sample is waiting as well, for the second.
        Clock::advance(20'000);
        QCOMPARE(w.gBioNoResults->textMatrix(1, 0), QStringLiteral("Bio (A)"));
        QCOMPARE(w.gBioNoResults->textMatrix(1, 1), QStringLiteral("502"));
        QCOMPARE(w.lstHaemNotPrinted->count(), 0);
        Clock::advance(20'000);
        QCOMPARE(w.lstHaemNotPrinted->count(), 1);
        QCOMPARE(w.lstHaemNotPrinted->item(0)->text(), QStringLiteral("501"));
        Clock::advance(40'000); // steps 3 and 4: immunology is switched off
        QCOMPARE(w.lstImmNoResults->item(0)->text(), QStringLiteral("left alone"));
        // The fifth tick checks the date writing and goes on.
        Clock::advance(20'000);
        // After 100 seconds five ticks are done: the step stands at 5 and the picture has turned
        // once.
        QCOMPARE(w.ActivityFrame, 1);
        QCOMPARE(w.RefreshStep, 5);
        // The check of the date writing finds nothing wrong and does not end the program.
        QCOMPARE(g_exits, 0);
        // Without Auto-Refresh the picture turns and nothing is read.
        w.chkAutoRefresh->setChecked(false);
        Clock::advance(20'000);
        // The picture moves on to 2 while the step stays at 5, so the timer itself keeps running
        // without Auto-Refresh.
        QCOMPARE(w.ActivityFrame, 2);
        QCOMPARE(w.RefreshStep, 5);
    }

    void autoRefreshIsTheUsersOption()
    {
        frmMain w;
        // A mouse click is needed here: setChecked() does not send the clicked signal, so it
        // changes the box without acting as the user.
        QTest::mouseClick(w.chkAutoRefresh, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Options")).toInt(), 0); // nobody logged on
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        // Ticked by code first, so that the click takes the tick away and a "0" is stored under
        // the user's name.
        w.chkAutoRefresh->setChecked(true);
        QTest::mouseClick(w.chkAutoRefresh, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Contents FROM Options WHERE Description = ? AND UserName = ?"),
                            {QStringLiteral("AUTOREF"), QStringLiteral("Mary Byrne")})
                     .toString(),
                 QStringLiteral("0"));
        // The global option follows the click at once, without waiting for the next reload.
        QVERIFY(!AUTOREF);
        // The next activation ticks the box from the user's option.
        AUTOREF.setAll(true);
        // Works the other way round: the option is the source, and activation sets the box and
        // starts the reload timer.
        w.activate();
        QVERIFY(w.chkAutoRefresh->isChecked());
        QVERIFY(w.timerChk->isActive());
    }

    // ---- the updater check

    void updaterCheck_data()
    {
        // The last three columns are independent: whether a newer copy is found, whether the
        // updater takes over, and whether the window goes on with its own start.
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("handsOver");
        QTest::addColumn<bool>("activationGoesOn");
        // The versions are worked out from the running program, so the rows stay right when its
        // number changes. Newer is one revision higher: 3.2.5 would give 3.2.6. Older is 0.9.9, or
        // 0.0.0 if the program itself has that number, as nothing lies below it.
        const ProgramVersion me = RunningProgramVersion();
        const QString older = ProgramVersion{me.major, me.minor, me.revision}.text() == QLatin1String("0.0.0")
                                  ? QStringLiteral("0.0.0")
                                  : QStringLiteral("0.9.9");
        const QString newer = ProgramVersion{me.major, me.minor, me.revision + 1}.text();
        // The name would sort as a later copy, but the version inside the file decides.
        QTest::newRow("older leftover sorting after the name") << true << "Quorvane_old" << older << true << false << true;
        QTest::newRow("same version") << true << "Quorvane-copy" << me.text() << true << false << true;
        // The name fits, but a file without a stamp has no version to compare and is passed over.
        QTest::newRow("file without a version") << true << "QuorvaneNotes" << QString() << true << false << true;
        // Newer but with another beginning to its name, so it is not a copy of this program.
        QTest::newRow("other program") << true << "Fernstart2" << newer << true << false << true;
        QTest::newRow("newer copy") << true << "Quorvane2" << newer << true << true << false;
        QTest::newRow("newer copy, CHANGE off") << false << "Quorvane2" << newer << true << false << true;
        // Two things at once: capitals in the name do not matter, and without an updater to start
        // the program does not exit, yet the activation stops all the same.
        QTest::newRow("newer copy, no updater") << true << "QUORVANE-new" << newer << false << false << false;
    }
    void updaterCheck()
    {
        QFETCH(bool, change);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(bool, updater);
        QFETCH(bool, handsOver);
        QFETCH(bool, activationGoesOn);
        CHANGE.setAll(change);
        programFile(m_folder, name, version);
        // The updater needs no version stamp, as it is found by its name.
        if (updater)
            programFile(m_folder, QStringLiteral("Fernstart"), QString());
        frmMain w;
        w.activate();
        QCOMPARE(g_exits, handsOver ? 1 : 0);
        QCOMPARE(g_started.size(), handsOver ? 1 : 0);
        if (handsOver) {
            QCOMPARE(g_started.first().first, m_folder + QStringLiteral("/Fernstart"));
            // The updater is told by its argument which program it is to start again.
            QCOMPARE(g_started.first().second, QStringList{QStringLiteral("Quorvane")});
        }
        // With a newer copy around, the window does not finish its activation, so the urgent timer
        // must not run either.
        QCOMPARE(w.Activated, activationGoesOn);
        QCOMPARE(w.tmrUrgent->isActive(), activationGoesOn);
        // An older leftover is found again at every activation and never hands over.
        w.deactivate();
        w.activate();
        // The check is made at every activation, not just the first. The exit handler merely
        // counts, so the window is still there to find the newer copy a second time.
        QCOMPARE(g_exits, handsOver ? 2 : 0);
    }

    void programFilesCarryTheirVersion()
    {
        // The test program carries a stamp too, and reading it from the file on disk must give the
        // same version as the one built in.
        const std::optional<ProgramVersion> v = ProgramFileVersion(QCoreApplication::applicationFilePath());
        QVERIFY(v.has_value());
        QCOMPARE(v->text(), RunningProgramVersion().text());
        programFile(m_folder, QStringLiteral("plain"), QString());
        // A file without a stamp and a file that does not exist both give no version, so a caller
        // has one case to handle.
        QVERIFY(!ProgramFileVersion(m_folder + QStringLiteral("/plain")).has_value());
        QVERIFY(!ProgramFileVersion(m_folder + QStringLiteral("/missing")).has_value());
    }

    // ---- menu commands

    void batchScreensAreSingleUser_data()
    {
        // Each batch screen has an option row as its lock, with the computer and the user that
        // hold it. In the computer column "this" and "mine" both stand for the present
        // workstation; "mine" also makes Mary Byrne the holder, the other rows Tom Kane.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("message");
        QTest::newRow("free") << "mnuBatchOccult" << "" << "" << "";
        // A row whose computer is blank is a lock that was given back, so the screen opens.
        QTest::newRow("row with blank computer") << "mnuBatchOccult" << "OPTBATCHENTRYOCCULTBLOOD" << "" << "";
        QTest::newRow("occult blood held")
            << "mnuBatchOccult" << "OPTBATCHENTRYOCCULTBLOOD" << "LAB-PC"
            << "User - Tom Kane - has the Occult Blood Batch Entry screen already opened.\n"
               "Only one user can open the batch entry screen at a time.";
        // The same workstation but another user: the lock still holds.
        QTest::newRow("held by this workstation")
            << "mnuBatOva" << "OPTBATCHENTRYOVA" << "this"
            << "User - Tom Kane - has the Batch Entry screen already opened.\n"
               "Only one user can open the batch entry screen at a time.";
        // The lock belongs to one screen, so Ova being held does not keep ERA closed.
        QTest::newRow("another screen's lock") << "mnuBatERA" << "OPTBATCHENTRYOVA" << "LAB-PC" << "";
        // Computer and user are both the present ones, so the lock can be taken over; otherwise a
        // user would be shut out by their own crash.
        QTest::newRow("left by this user's crash here") << "mnuBatERA" << "OPTBATCHENTRYERA" << "mine" << "";
    }
    void batchScreensAreSingleUser()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, computer);
        QFETCH(QString, message);
        allDepartments(true);
        if (!key.isEmpty())
            db::insert(qvtest::conn(), QStringLiteral("Options"),
                       {{QStringLiteral("Description"), key},
                        {QStringLiteral("Contents"), computer == QLatin1String("this") || computer == QLatin1String("mine") ? machineName() : computer},
                        {QStringLiteral("UserName"), computer == QLatin1String("mine") ? QStringLiteral("Mary Byrne") : QStringLiteral("Tom Kane")}});
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        QVERIFY(w.choose(item));
        if (message.isEmpty()) {
            // An opened screen must come without any message, and in the other branch a refusal
            // without any opening.
            QCOMPARE(g_opened, QStringList{item});
            QVERIFY(BoxHook::shown().isEmpty());
        } else {
            QVERIFY(g_opened.isEmpty());
            QCOMPARE(BoxHook::last().text, message);
            QCOMPARE(BoxHook::last().caption, QStringLiteral("Quorvane"));
        }
    }

    void resetLastUsed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("a number") << "4711" << "4711" << "'Last Used' Number changed to 4711";
        // The text is stored unchanged, neither rounded nor cut to 123.
        QTest::newRow("a decimal, as typed") << "123.7" << "123.7" << "'Last Used' Number changed to 123.7";
        QTest::newRow("zero") << "0" << "55" << "'Last Used' Number not changed!";
        QTest::newRow("not a number") << "abc" << "55" << "'Last Used' Number not changed!";
        // Cancel and an empty answer are the same to the caller, and the old number stays.
        QTest::newRow("cancel") << "" << "55" << "'Last Used' Number not changed!";
    }
    void resetLastUsed()
    {
        QFETCH(QString, answer);
        // A known number to begin with, so "not changed" can be seen as 55.
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QStringLiteral("55"));
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Users"));
        // Two boxes follow one another: the question takes the answer and the message that reports
        // the outcome takes the OK.
        BoxHook::push(answer);
        BoxHook::push(vbOK);
        QVERIFY(w.choose(QStringLiteral("mResetLastUsed")));
        QCOMPARE(BoxHook::shown().first().text, QStringLiteral("Enter new 'Last Used' Number."));
        QCOMPARE(BoxHook::shown().first().answer.toString(), answer);
        QTEST(GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed")), "stored");
        QTEST(BoxHook::last().text, "message");
    }

    // ---- password gates

    void withoutAnOptionsPasswordOnlyManagersGetIn_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("opens");
        QTest::newRow("nobody logged on") << "" << false;
        QTest::newRow("Users") << "Users" << false;
        QTest::newRow("Secretarys") << "Secretarys" << false;
        QTest::newRow("Managers") << "Managers" << true;
        // An administrator works in user administration only, and is logged off on leaving it.
        QTest::newRow("Administrators") << "Administrators" << false;
    }
    void withoutAnOptionsPasswordOnlyManagersGetIn()
    {
        QFETCH(QString, group);
        QFETCH(bool, opens);
        // Blanks count as no password. Otherwise the gate would ask for one, and this test expects
        // no question at all.
        tst_mainwindow::option(QStringLiteral("OPTPASS"), QStringLiteral("   ")); // a blank row sets no password
        frmMain w;
        if (!group.isEmpty())
            tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), group);
        BoxHook::push(vbOK);
        // choose() succeeds in every row, because the item itself is open to all; the group is
        // checked after it, at the gate.
        QVERIFY(w.choose(QStringLiteral("mnuOptions")));
        // Nothing is asked: there is no password to check.
        for (const ShownBox& b : BoxHook::shown())
            QVERIFY(b.kind != QLatin1String("iBOX"));
        QCOMPARE(g_opened.contains(QStringLiteral("mnuOptions")), opens);
        // No password was asked: the refusal says what is needed instead.
        if (!opens)
            QCOMPARE(BoxHook::last().text,
                     QStringLiteral("Options and maintenance need a manager's or an administrator's log-on."));
        if (group == QLatin1String("Managers")) {
            // The same rule lets a manager into Maintenance without a question.
            QVERIFY(w.choose(QStringLiteral("mnuMain")));
            QVERIFY(g_opened.contains(QStringLiteral("mnuMain")));
        }
    }

    void optionsPasswordGate()
    {
        // The password is stored as a hash. It is typed below as "lab2024" and "LAB2024", and both
        // must fit, so case does not count.
        tst_mainwindow::option(QStringLiteral("OPTPASS"), HashPassword(QStringLiteral("Lab2024")));
        allDepartments(true);
        frmMain w;
        // Nobody logged on: the password alone opens the options.
        BoxHook::push("lab2024");
        // With a password set, no log-on is needed: knowing the password takes the place of the
        // group.
        QVERIFY(w.choose(QStringLiteral("mnuOptions")));
        QCOMPARE(BoxHook::shown().first().kind, QStringLiteral("iBOX"));
        QCOMPARE(BoxHook::shown().first().text, QStringLiteral("Enter Password!"));
        QCOMPARE(BoxHook::shown().first().flags, 1L); // echoes asterisks
        QCOMPARE(g_opened, QStringList{QStringLiteral("mnuOptions")});
        // An empty answer never opens them.
        BoxHook::reset();
        BoxHook::push("");
        BoxHook::push(vbOK);
        QVERIFY(w.choose(QStringLiteral("mnuOptions")));
        QCOMPARE(BoxHook::last().text, QStringLiteral("Incorrect password"));
        QCOMPARE(g_opened.size(), 1);
        // Maintenance, for a manager, with a wrong password.
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        BoxHook::reset();
        // The first wrong answer that counts. The empty one before it does not, and two more at
        // the options gate make three, so the count is shared by both items.
        BoxHook::push("wrong");
        BoxHook::push(vbOK);
        QVERIFY(w.choose(QStringLiteral("mnuMain")));
        QCOMPARE(BoxHook::last().text, QStringLiteral("Maintenance not available at this time!"));
        // Three wrong answers in a row shut the gate for a while.
        for (int i = 0; i < 2; ++i) {
            BoxHook::push("wrong");
            BoxHook::push(vbOK);
            QVERIFY(w.choose(QStringLiteral("mnuOptions")));
            QCOMPARE(BoxHook::last().text, QStringLiteral("Incorrect password"));
        }
        BoxHook::reset();
        BoxHook::push(vbOK);
        QVERIFY(w.choose(QStringLiteral("mnuOptions")));
        // One box in all: the refusal is shown in place of the question, not after it.
        QCOMPARE(BoxHook::shown().size(), 1);
        QCOMPARE(BoxHook::last().text, TooManyPasswordsMessage);
        // 300,000 ms are the five minutes of the lock. The manager's log-off delay is five minutes
        // too, but this test does not call activate() and the user stays logged on.
        Clock::advance(300'000);
        BoxHook::reset();
        BoxHook::push("LAB2024");
        QVERIFY(w.choose(QStringLiteral("mnuMain")));
        QVERIFY(g_opened.contains(QStringLiteral("mnuMain")));
    }

    void activityPictureGate()
    {
        tst_mainwindow::option(QStringLiteral("PRINTALL"), HashPassword(QStringLiteral("flags")));
        frmMain w;
        // An empty answer ends the matter without a message, so the question itself is the last
        // box shown.
        BoxHook::push("");
        w.Image1_Click();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Password?"));
        BoxHook::push("nope");
        w.Image1_Click();
        QVERIFY(g_opened.isEmpty());
        // The password was stored in small letters and is accepted in capitals.
        BoxHook::push("FLAGS");
        w.Image1_Click();
        // A single opening after three tries: the empty and the wrong answer opened nothing.
        QCOMPARE(g_opened, QStringList{QStringLiteral("Image1")});
    }

    // ---- about box and exit

    void aboutBoxDoorToSystemFunctions_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opens");
        // The modifiers travel through the data table as an int and are turned back into Qt's
        // flags at the call.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("manager, password") << "Managers" << ctrl << "Lab2024" << true << true;
        QTest::newRow("manager, wrong password") << "Managers" << ctrl << "guess" << true << false;
        // Ctrl has to be the one key held: with Shift added nothing is asked.
        QTest::newRow("manager, Ctrl+Shift") << "Managers" << int(Qt::ControlModifier | Qt::ShiftModifier) << "Lab2024" << false << false;
        QTest::newRow("manager, no Ctrl") << "Managers" << int(Qt::NoModifier) << "Lab2024" << false << false;
        // Someone who is not a manager sees no question and no refusal, so the box does not reveal
        // that there is a door.
        QTest::newRow("user: nothing at all") << "Users" << ctrl << "Lab2024" << false << false;
        QTest::newRow("nobody: nothing at all") << "" << ctrl << "Lab2024" << false << false;
    }
    void aboutBoxDoorToSystemFunctions()
    {
        QFETCH(QString, group);
        QFETCH(int, modifiers);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opens);
        tst_mainwindow::option(QStringLiteral("OPTPASS"), HashPassword(QStringLiteral("Lab2024")));
        // User and group are set directly, as the about box reads the globals and this test needs
        // no main window.
        UserName = group.isEmpty() ? QString() : QStringLiteral("Mary Byrne");
        UserMemberOf = group;
        frmAbout box;
        BoxHook::push(answer);
        box.Form_MouseDown(Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        QStringList kinds;
        for (const ShownBox& b : BoxHook::shown())
            kinds << b.kind;
        // BoxHook records questions and dialogs by their kind, so one list shows both whether the
        // password was asked and whether the screen opened.
        QCOMPARE(kinds.contains(QStringLiteral("iBOX")), asked);
        QCOMPARE(kinds.contains(QStringLiteral("frmSystemFunctions")), opens);
        // The label changes just when the door reacts; for everybody else it stays empty.
        QCOMPARE(box.lblCtrl->text(), asked ? QStringLiteral("You pressed the CTRL key.") : QString());
        if (!asked)
            QVERIFY(kinds.isEmpty());
    }

    // The about box's door asks for the options password within the main
    // window's limit on wrong answers to it: three in a row, at the door or at
    // the options gate, close both for five minutes; an empty answer is not
    // counted and the right one starts the count again.
    void aboutBoxDoorHasTheOptionsPasswordsLimit_data()
    {
        // Each entry is a place and an answer with a colon between them, carried out in order
        // before the door is tried with the right password.
        QTest::addColumn<QStringList>("answers"); // "door" or "gate", then the answer
        QTest::addColumn<bool>("closed");
        QTest::newRow("three wrong answers at the door close it")
            << QStringList{"door:guess", "door:guess", "door:guess"} << true;
        // Two wrong answers at the gate and one at the door make three, so the two places must
        // share one count.
        QTest::newRow("wrong answers at the options gate count at the door")
            << QStringList{"gate:guess", "gate:guess", "door:guess"} << true;
        // Two wrong answers and an empty one leave the count at 2, below the limit of three.
        QTest::newRow("an empty answer is not counted") << QStringList{"door:guess", "door:", "door:guess"} << false;
        // The right answer sets the count back to 0, so the wrong one after it is the first again,
        // not the third.
        QTest::newRow("the right password starts the count again")
            << QStringList{"door:guess", "door:guess", "door:Lab2024", "door:guess"} << false;
    }
    void aboutBoxDoorHasTheOptionsPasswordsLimit()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, closed);
        tst_mainwindow::option(QStringLiteral("OPTPASS"), HashPassword(QStringLiteral("Lab2024")));
        allDepartments(true);
        frmMain w;
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        // A Ctrl-click on the about box the main window opens; a wrong answer
        // is told "Incorrect password".
        auto door = [&w](const QString& answer, bool given = true) {
            BoxHook::pushAction([answer, given](QDialog& d) {
                if (given) {
                    BoxHook::push(answer);
                    // A refused answer brings up a second box, which needs its OK. The right
                    // password does not, and an answer too many would stay in the queue for a
                    // later box.
                    if (answer != QLatin1String("Lab2024"))
                        BoxHook::push(vbOK);
                }
                static_cast<frmAbout&>(d).Form_MouseDown(Qt::LeftButton, Qt::ControlModifier);
                // The about box has to be closed from inside the action, so that mabout_Click()
                // can return.
                static_cast<frmAbout&>(d).unload();
            });
            w.mabout_Click();
        };
        auto kinds = [] {
            QStringList out;
            for (const ShownBox& b : BoxHook::shown())
                out << b.kind;
            return out;
        };
        for (const QString& a : answers) {
            // Takes all that follows the first colon, so "door:" gives the empty answer.
            const QString answer = a.section(QLatin1Char(':'), 1);
            if (a.startsWith(QLatin1String("gate"))) {
                BoxHook::push(answer);
                BoxHook::push(vbOK);
                QVERIFY(w.choose(QStringLiteral("mnuOptions")));
            } else {
                door(answer);
            }
        }
        // The right password now: a closed door asks nothing and says why.
        BoxHook::reset();
        // Tries the right password in every row. With a closed door the answer is left out, since
        // it would stay in the queue.
        door(QStringLiteral("Lab2024"), !closed);
        QCOMPARE(BoxHook::texts().contains(QStringLiteral("Enter Password!")), !closed);
        QCOMPARE(BoxHook::texts().contains(TooManyPasswordsMessage), closed);
        QCOMPARE(kinds().contains(QStringLiteral("frmSystemFunctions")), !closed);
        if (closed) {
            // The options gate is closed too, and both open again five minutes on.
            BoxHook::reset();
            QVERIFY(w.choose(QStringLiteral("mnuOptions")));
            // The message is the whole list, so the gate did not ask for the password before
            // refusing.
            QCOMPARE(BoxHook::texts(), QStringList{TooManyPasswordsMessage});
            Clock::advance(300'000);
            BoxHook::reset();
            door(QStringLiteral("Lab2024"));
            QVERIFY(kinds().contains(QStringLiteral("frmSystemFunctions")));
        }
    }

    void aboutBoxShowsOurOwnSystemInformation()
    {
        HospName[0] = QStringLiteral("Velmoor");
        frmAbout box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About Quorvane"));
        QCOMPARE(box.lblVersion->text(), QStringLiteral("Version ") + appVersionDotted());
        QCOMPARE(box.cmdSysInfo->text(), QStringLiteral("&System Info..."));
        QVERIFY(box.Command1->isHidden());
        box.cmdSysInfo->click();
        const QString info = BoxHook::last().text;
        // Cleared before the text is checked, because a failing QVERIFY leaves the function at
        // once and the site's name would stay for later tests.
        HospName[0].clear();
        QVERIFY2(info.contains(QStringLiteral("Quorvane version ") + appVersionDotted()), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("Qt version ")));
        QVERIFY(info.contains(QStringLiteral("Working site: Velmoor")));
        // The text names the database engine in use, so the expected word depends on which one
        // this run is made with.
        QVERIFY(info.contains(qvtest::engine() == db::Engine::SQLite ? QStringLiteral("SQLite 3.") : QStringLiteral("PostgreSQL ")));
        // The information may be passed on, so no part of the connection settings with a password
        // may appear in it, in whatever case.
        QVERIFY(!info.contains(QStringLiteral("password"), Qt::CaseInsensitive));
    }

    void exitClosesTheSitesAndEnds()
    {
        frmMain w;
        w.show();
        QVERIFY(w.choose(QStringLiteral("exitmenu")));
        // The sites' connections must be closed before the program ends. cleanup() opens the first
        // one again for the next test.
        QVERIFY(!db::Cnxn(0).isOpen());
        // Exactly one exit: closing the window must not ask for a second.
        QCOMPARE(g_exits, 1);
        QVERIFY(!w.isVisible());
    }

    // ---- a picture of the window

    void screenshotAfterLogOn()
    {
        URGENT.setAll(true);
        allDepartments(true);
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 240017}, {QStringLiteral("RecDate"), minutesAgo(20)},
                    {QStringLiteral("RunDate"), minutesAgo(20)}, {QStringLiteral("Urgent"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("HaemRequests"), {{QStringLiteral("SampleID"), 240017}});
        db::insert(qvtest::conn(), QStringLiteral("CoagRequests"),
                   {{QStringLiteral("SampleID"), 240017}, {QStringLiteral("Code"), QStringLiteral("PT")}});
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"),
                   {{QStringLiteral("SampleID"), 240021}, {QStringLiteral("Code"), QStringLiteral("NA")},
                    {QStringLiteral("AnalyserID"), QStringLiteral("A")}, {QStringLiteral("DateTime"), minutesAgo(40)}});
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                   {{QStringLiteral("SampleID"), 240009}, {QStringLiteral("RunDateTime"), minutesAgo(90)}, {QStringLiteral("Printed"), 0}});
        frmMain w;
        // Shown so that the picture is taken of a window that has been laid out.
        w.show();
        tst_mainwindow::logOn(w, QStringLiteral("Mary Byrne"), QStringLiteral("Managers"));
        // Set after the log-on and before activate(), which ticks the Auto-Refresh box from this
        // option.
        AUTOREF.setAll(true); // the user's Auto-Refresh
        w.activate();
        // One minute brings one turn of the urgent grid and three of the lists, well below the
        // user's five-minute log-off.
        Clock::advance(60'000);
        QCOMPARE(w.lstHaemNotPrinted->count(), 1);
        QCOMPARE(w.grdUrg->textMatrix(1, 0), QStringLiteral("240017"));
        QCOMPARE(w.StatusPanel[2]->text(), QStringLiteral("Mary Byrne"));
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Quorvane - Laboratory Information System. Version ")));
        // The engine is part of the file name, so a run on SQLite and one on PostgreSQL do not
        // overwrite each other's picture.
        const QString file = qvtest::artefactsDir() + QStringLiteral("/frmMain-") + qvtest::engineName() + QStringLiteral(".png");
        QVERIFY(w.grab().save(file));
        QVERIFY(QFile::exists(file));
    }
};

// The generated .moc has to follow the class, because Q_OBJECT is used in a .cpp file.
QV_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
