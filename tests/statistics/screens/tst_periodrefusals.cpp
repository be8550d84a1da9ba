// Every statistics screen that counts over a period refuses the same periods
// the same way: a To day before the From day, or a To day beyond a year from
// today, is answered with a message and nothing is read.
#include "../StatisticsFixture.h"
#include "db/StatementCount.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/Periods.h"
#include "statistics/screens/frmBiochemistryUsage.h"
#include "statistics/screens/frmCoagSourceTotals.h"
#include "statistics/screens/frmExternalStats.h"
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "statistics/screens/frmStatSources.h"
#include "statistics/screens/frmStatisticsCollection.h"
#include "statistics/screens/frmSuperStats.h"
#include "statistics/screens/frmTotHaem.h"
#include "statistics/screens/frmTotalTests.h"
#include "statistics/screens/frmTotals.h"
#include "frame/widgets/LinePrinter.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include <QLocale>
#include <QRadioButton>
#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace tst_periodrefusals {

// The fixture sets the clock to this day, and the text of TooFar is worked out from it by hand, so
// changing it means changing that text too.
const QDate Today(2026, 3, 20);

// A screen opened as its menu opens it, its two period pickers, and what the
// user presses to count.
struct Counting {
    // Stays null when open() does not know the name, which the tests check before they touch the
    // pickers. The struct owns nothing: cleanup() unloads the screen.
    qv::Screen* screen = nullptr;
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    // A function rather than a button, because one screen counts from a toolbar action and another
    // through a direct call of calculate().
    std::function<void()> start;
};

// Covers the screens that count from a push button. The lambda copies the button pointer, not the
// local parameter, so it can still be called after this function has returned.
template <class T>
Counting button(T& f, QDateEdit* from, QDateEdit* to, QPushButton* start)
{
    return {&f, from, to, [start] { start->click(); }};
}

// Each statistics screen that takes a period, by its name.
Counting open(const QString& name)
{
    using namespace qv;
    // The department goes in through the callback given to openScreen, not by an assignment after
    // the screen has been opened.
    if (name == "frmTotals") {
        auto& f = qvtest::openScreen<frmTotals>([](frmTotals& s) { s.TotDept = QStringLiteral("Bio"); });
        return button(f, f.calFrom, f.calTo, f.bReCalc);
    }
    if (name == "frmTotHaem") {
        auto& f = qvtest::openScreen<frmTotHaem>();
        return button(f, f.calFrom, f.calTo, f.cmdRecalc);
    }
    if (name == "frmCoagSourceTotals") {
        auto& f = qvtest::openScreen<frmCoagSourceTotals>();
        return button(f, f.calFromDate, f.calToDate, f.bRecalc);
    }
    if (name == "frmBioTotalTests") {
        auto& f = qvtest::openScreen<frmBioTotalTests>();
        return button(f, f.dtFrom, f.dtTo, f.start);
    }
    if (name == "frmImmTotalTests") {
        auto& f = qvtest::openScreen<frmImmTotalTests>();
        return button(f, f.dtFrom, f.dtTo, f.start);
    }
    if (name == "frmEndTotalTests") {
        auto& f = qvtest::openScreen<frmEndTotalTests>();
        return button(f, f.dtFrom, f.dtTo, f.start);
    }
    if (name == "frmCoagTotalTests") {
        auto& f = qvtest::openScreen<frmCoagTotalTests>();
        // This screen counts from a toolbar action. A disabled QAction ignores trigger(), so the
        // lambda enables it before each press.
        QAction* start = f.Toolbar1_1;
        return {&f, f.dtFrom, f.dtTo, [start] { start->setEnabled(true); start->trigger(); }};
    }
    if (name == "frmStatSources") {
        auto& f = qvtest::openScreen<frmStatSources>();
        return button(f, f.dtFrom, f.dtTo, f.bCalc);
    }
    if (name == "frmGPClinWard") {
        auto& f = qvtest::openScreen<frmGPClinWard>();
        return button(f, f.dtFrom, f.dtTo, f.cmdStart);
    }
    if (name == "frmBiochemistryUsage") {
        auto& f = qvtest::openScreen<frmBiochemistryUsage>();
        return button(f, f.calFromDate, f.calToDate, f.Bstart);
    }
    if (name == "frmExternalStats") {
        auto& f = qvtest::openScreen<frmExternalStats>();
        return button(f, f.dtFrom, f.dtTo, f.breCalc);
    }
    if (name == "frmNotValidatedPrinted") {
        auto& f = qvtest::openScreen<frmNotValidatedPrinted>();
        return button(f, f.dtFrom, f.dtTo, f.cmdRefresh);
    }
    if (name == "frmGPStats") {
        auto& f = qvtest::openScreen<frmGPStats>(
            [](frmGPStats& s) { s.setLaboratoryTotals(Today, Today, 0, 0, QStringLiteral("0")); });
        // The count is called directly, with no widget in between. The lambda keeps a pointer
        // because capturing f by value would ask for a copy of the screen.
        frmGPStats* gp = &f;
        return {&f, f.calFromDate, f.calToDate, [gp] { gp->calculate(); }};
    }
    if (name == "frmExtStats") {
        auto& f = qvtest::openScreen<frmExtStats>();
        return button(f, f.calFrom, f.calTo, f.cmdStart);
    }
    if (name == "frmSuperStats") {
        auto& f = qvtest::openScreen<frmSuperStats>();
        return button(f, f.dtFrom, f.dtTo, f.cmdStart);
    }
    if (name == "frmStatisticsCollection") {
        auto& f = qvtest::openScreen<frmStatisticsCollection>();
        // The site is chosen first, and then the loop selects whatever definitions the list holds
        // at that point, so the count has something to work on.
        f.lstSites_Click(0);
        for (int i = 0; i < f.lstDefinitions->count(); ++i)
            f.lstDefinitions->item(i)->setSelected(true);
        return button(f, f.dtFrom, f.dtTo, f.cmdRecalc);
    }
    // An unknown name gives null pointers and an empty start. The caller's QVERIFY2 then fails
    // with the name instead of running into a null picker.
    return {};
}

// The fourteen screens that go through both refusals. A screen added here also needs a branch in
// open() and its type in the unloadAll() list of cleanup(), or it would stay loaded for the next
// row.
const QStringList& screenNames()
{
    static const QStringList names{"frmTotals",       "frmTotHaem",          "frmCoagSourceTotals", "frmBioTotalTests",
                                   "frmImmTotalTests", "frmEndTotalTests",   "frmCoagTotalTests",   "frmStatSources",
                                   "frmGPClinWard",   "frmBiochemistryUsage", "frmExternalStats",   "frmExtStats",
                                   "frmSuperStats",   "frmStatisticsCollection"};
    return names;
}

// Folds over the types from left to right, and instance() is reached only for a screen that is
// loaded. Both arms of the conditional are made void so that their types agree, whatever unload()
// returns.
template <class... T>
void unloadAll()
{
    ((qv::Screen::isLoaded<T>() ? void(qv::Screen::instance<T>().unload()) : void()), ...);
}

// What prints the figures of a screen open(name) opened; empty for a screen
// without a printout of a period.
std::function<void()> printOf(const QString& name)
{
    using namespace qv;
    // Each printing lambda looks its screen up when it is called, not when it is made, so open()
    // must have run for the same name and the screen must still be loaded.
    if (name == "frmTotals")
        return [] { Screen::instance<frmTotals>().bprint->click(); };
    if (name == "frmTotHaem")
        return [] { Screen::instance<frmTotHaem>().cmdPrint->click(); };
    if (name == "frmCoagSourceTotals")
        return [] { Screen::instance<frmCoagSourceTotals>().bprint->click(); };
    // The three total-tests screens that print are called through Print_Click() itself rather than
    // through a button.
    if (name == "frmBioTotalTests")
        return [] { Screen::instance<frmBioTotalTests>().Print_Click(); };
    if (name == "frmImmTotalTests")
        return [] { Screen::instance<frmImmTotalTests>().Print_Click(); };
    if (name == "frmCoagTotalTests")
        return [] { Screen::instance<frmCoagTotalTests>().Print_Click(); };
    if (name == "frmExternalStats")
        return [] { Screen::instance<frmExternalStats>().cmdPrint->click(); };
    if (name == "frmNotValidatedPrinted")
        return [] { Screen::instance<frmNotValidatedPrinted>().bprint->click(); };
    if (name == "frmGPStats")
        return [] { Screen::instance<frmGPStats>().bPrint->click(); };
    // Calling an empty std::function throws std::bad_function_call, so the rows of
    // aPrintoutNamesThePeriodCounted_data() must keep to the names handled above.
    return {};
}

const QString Reversed = QStringLiteral("Wrong date selection. From date cannot be greater than To date");
// Today is 20/03/2026, and one year on gives the last To day that is accepted, 20/03/2027.
const QString TooFar = QStringLiteral("Wrong date selection. To date cannot be later than 20/03/2027");

} // namespace tst_periodrefusals

namespace tpr = tst_periodrefusals;

// Qt Test runs init() and cleanup() around each data row, not once for each function, so every row
// opens its screen anew on a newly prepared database.
class TestPeriodRefusals : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::Clock::setManual(true);
        // With the clock held at ten in the morning of Today, the limit of a year ahead falls on
        // the same day whenever the tests are run.
        qv::Clock::setNow(QDateTime(tpr::Today, QTime(10, 0)));
        statisticstest::hospital("1", QStringLiteral("Ashdown"), 1);
        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, PrintPriority, InUse) VALUES "
                    "('NA', 'Na', 'Sodium', 1, 1)");
    }
    void cleanup()
    {
        // cleanup() also runs after a test that stopped at a failed check, so what a test switched
        // on is switched off here in either case.
        db::countStatements(false);
        using namespace qv;
        // Names every type that open() can open, including the two that screenNames() leaves out.
        // The screens go before the clock is released, so none of them is still loaded when the
        // real date returns.
        tpr::unloadAll<frmTotals, frmTotHaem, frmCoagSourceTotals, frmBioTotalTests, frmImmTotalTests, frmEndTotalTests,
                       frmCoagTotalTests, frmStatSources, frmGPClinWard, frmBiochemistryUsage, frmExternalStats,
                       frmExtStats, frmSuperStats, frmStatisticsCollection, frmNotValidatedPrinted, frmGPStats>();
        qv::Clock::setManual(false);
    }

    void theRuleOfAPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one day") << tpr::Today << tpr::Today << "";
        QTest::newRow("thirty years back to today") << tpr::Today.addYears(-30) << tpr::Today << "";
        // This row and the one two below it mark the edge: 20/03/2027 is still accepted, and
        // 21/03/2027 is the first To day refused.
        QTest::newRow("To a year from today") << tpr::Today << tpr::Today.addYears(1) << "";
        QTest::newRow("To before From") << tpr::Today << tpr::Today.addDays(-1) << tpr::Reversed;
        QTest::newRow("To a day beyond a year from today") << tpr::Today << tpr::Today.addYears(1).addDays(1) << tpr::TooFar;
        QTest::newRow("To in the year 9999") << tpr::Today << QDate(9999, 12, 31) << tpr::TooFar;
    }
    void theRuleOfAPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, refusal);
        // The rule is handed its own today as an argument, so these rows test it without a screen
        // and without reading the clock.
        QCOMPARE(qv::statistics::PeriodRefusal({from, to}, tpr::Today), refusal);
    }

    // Every screen, both refusals: the message, and not one statement sent.
    void everyStatisticsScreenRefusesAPeriodItCannotCount_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("refusal");
        // Two rows for each of the fourteen screens, 28 in all. The screen is part of the row
        // name, so a failure shows which one let a period through.
        for (const QString& name : tpr::screenNames()) {
            QTest::newRow(qPrintable(name + QStringLiteral(": To before From")))
                << name << QDate(2026, 3, 2) << QDate(2026, 3, 1) << tpr::Reversed;
            // From lies before To here, so only the limit of a year ahead can refuse this period.
            QTest::newRow(qPrintable(name + QStringLiteral(": To in 9999")))
                << name << QDate(2026, 3, 1) << QDate(9999, 12, 31) << tpr::TooFar;
        }
    }
    void everyStatisticsScreenRefusesAPeriodItCannotCount()
    {
        QFETCH(QString, screen);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, refusal);
        const tpr::Counting c = tpr::open(screen);
        QVERIFY2(c.screen, qPrintable(screen));
        // The dates are set before boxes and statements are counted, so whatever opening the
        // screen or moving a picker causes is not charged to the press.
        c.from->setDate(from);
        c.to->setDate(to);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        db::countStatements(true);
        // Only the difference across the press is used, so the counter need not stand at nought
        // beforehand.
        const qint64 before = db::statementCount().statements;
        c.start();
        const qint64 sent = db::statementCount().statements - before;
        db::countStatements(false);
        // Comparing the whole list demands exactly one box: a second message after the refusal
        // would fail as well.
        QCOMPARE(qv::BoxHook::texts(), QStringList{refusal});
        QCOMPARE(sent, 0);
    }

    // A count pressed again and again while the database does not answer says
    // so at every press: empty figures are not a finding, and the error log
    // tells a fault of the database only once in ten minutes.
    void aCountDuringAnOutageIsToldAtEveryPress_data()
    {
        QTest::addColumn<QString>("screen");
        // The two screens missing from screenNames() join here, which makes sixteen rows.
        for (const QString& name : tpr::screenNames() + QStringList{"frmNotValidatedPrinted", "frmGPStats"})
            QTest::newRow(qPrintable(name)) << name;
    }
    void aCountDuringAnOutageIsToldAtEveryPress()
    {
        QFETCH(QString, screen);
        const tpr::Counting c = tpr::open(screen);
        QVERIFY2(c.screen, qPrintable(screen));
        // 13/03/2026 to 20/03/2026 is a period the rule accepts, so the press gets past the
        // refusal and on to the database.
        c.from->setDate(tpr::Today.addDays(-7));
        c.to->setDate(tpr::Today);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // Counts the matching messages since the last reset. The loop compares the number before
        // and after a press, so one press may give several messages and still counts once as told.
        const auto told = [] {
            int n = 0;
            for (const QString& text : qv::BoxHook::texts())
                n += text.contains(QStringLiteral(" could not be read from the database")) ? 1 : 0;
            return n;
        };
        // Closed only now, because the screen was opened and its dates set while the database
        // still answered.
        db::Cnxn(0).close();
        // Silent presses are collected instead of checked inside the loop: a failed QVERIFY
        // returns at once and would leave the connection closed for the tests that follow.
        QStringList untold;
        for (int press = 1; press <= 3; ++press) {
            const int before = told();
            c.start();
            if (told() == before)
                untold << QString::number(press);
        }
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        // Removed so that anything this outage left in the file does not reach a later test.
        QFile::remove(qv::KeptErrorsFile());
        QVERIFY2(untold.isEmpty(), qPrintable(QStringLiteral("presses not told: ") + untold.join(QLatin1Char(' '))));
    }

    // A printout names the period its figures were counted (or its list was
    // filled) for, not days chosen in the pickers since without counting again.
    void aPrintoutNamesThePeriodCounted_data()
    {
        QTest::addColumn<QString>("screen");
        // These nine names are the ones printOf() has a branch for.
        for (const char* name : {"frmTotals", "frmTotHaem", "frmCoagSourceTotals", "frmBioTotalTests", "frmImmTotalTests",
                                 "frmCoagTotalTests", "frmExternalStats", "frmNotValidatedPrinted", "frmGPStats"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aPrintoutNamesThePeriodCounted()
    {
        QFETCH(QString, screen);
        const tpr::Counting c = tpr::open(screen);
        QVERIFY2(c.screen, qPrintable(screen));
        // This screen has an option to be chosen before it counts, so the first one is checked
        // ahead of start().
        if (screen == QLatin1String("frmTotHaem"))
            qv::Screen::instance<qv::frmTotHaem>().o[0]->setChecked(true);
        const QDate countedTo(2026, 3, 10), movedTo(2026, 2, 27);
        c.from->setDate(QDate(2026, 3, 1));
        c.to->setDate(countedTo);
        c.start();
        // The pickers move to February without another count, so a printout that read them now
        // would name 27/02/2026 instead of 10/03/2026.
        c.from->setDate(QDate(2026, 2, 1));
        c.to->setDate(movedTo);
        tpr::printOf(screen)();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        // Accepts the day in either of two Format patterns or in the short form of the locale, so
        // the test does not tie a screen to one way of writing it.
        auto names = [&text](const QDate& d) {
            return text.contains(qv::Format(d, QStringLiteral("dd/mmm/yyyy"))) ||
                   text.contains(qv::Format(d, QStringLiteral("dd/mmmm/yyyy"))) ||
                   text.contains(QLocale().toString(d, QLocale::ShortFormat));
        };
        QVERIFY2(names(countedTo), qPrintable(text));
        // This check means something only after the one before it: an empty or unreadable document
        // would lack the moved day too.
        QVERIFY2(!names(movedTo), qPrintable(text));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the class
// it refers to.
QV_TEST(TestPeriodRefusals)
#include "tst_periodrefusals.moc"
