// The widget-free culture code: isolates, identification tests, panels and
// stored sensitivities, and the antibiotic reporting rules.
#include "MicroFixture.h"
#include "support/RefuseWrites.h"
#include "db/SqlError.h"
#include "micro/CultureStore.h"
#include "micro/Isolates.h"
#include "micro/ReportingRules.h"
#include "micro/Sensitivities.h"
#include "db/Transaction.h"
#include "frame/core/modDbDesign.h"
#include <QTest>
#include <atomic>
#include <latch>
#include <thread>

using namespace microtest;
using namespace qv::micro;

namespace tst_cultureFile {

// The tests store their rows under this sample. Sample + 1 serves once as a foreign sample whose
// rows must not be read.
constexpr qint64 Sample = 10000123;

// Adds an antibiotic to the laboratory's list. A permission that is not given is stored as null,
// which differs from 0: null forbids nothing, while 0 excludes the antibiotic for that patient
// category. So Amoxicillin added with allowChild 0 comes out crossed for a child, and Gentamicin
// added without it does not.
void addAntibiotic(const QString& name, const QString& code, int order, const QVariant& allowChild = {},
                   const QVariant& allowPregnant = {})
{
    db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
               {{QStringLiteral("AntibioticName"), name},
                {QStringLiteral("Code"), code},
                {QStringLiteral("ListOrder"), order},
                {QStringLiteral("AllowIfChild"), allowChild.isValid() ? allowChild : db::nullInt()},
                {QStringLiteral("AllowIfPregnant"), allowPregnant.isValid() ? allowPregnant : db::nullInt()}});
}

// Adds one row to a panel, on the primary list ("P") unless "S" is passed. By default the row has
// no automatic report, no trigger and priority 0. Site and group are stored as spelled, so a test
// can mix cases and check that the look-up ignores them.
void addPanelRow(const QString& site, const QString& group, const QString& name, int order,
                 const QString& priSec = QStringLiteral("P"), int autoReport = 0, const QString& autoIf = {},
                 int priority = 0)
{
    db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
               {{QStringLiteral("Site"), site},
                {QStringLiteral("OrganismGroup"), group},
                {QStringLiteral("AntibioticName"), name},
                {QStringLiteral("ListOrder"), order},
                {QStringLiteral("PriSec"), priSec},
                {QStringLiteral("AutoReport"), autoReport},
                {QStringLiteral("AutoReportIf"), autoIf},
                {QStringLiteral("AutoPriority"), priority}});
}

// Builds a grid row in memory, with no database behind it. The automatic report is on with trigger
// "S" in each such row, so a result of "S" meets it and "R" does not. A priority or order of 0
// becomes an empty text, which the rules take as having none: panelRow("Forced", Tick, 0, 0) has
// neither.
AbRow panelRow(const QString& name, ReportMark mark, int priority, int order, const QString& rsi = {},
               const QString& cpo = {})
{
    AbRow r;
    r.name = name;
    r.report = mark;
    r.rsi = rsi;
    r.cpo = cpo;
    r.autoReport = QStringLiteral("1");
    r.autoReportIf = QStringLiteral("S");
    r.autoPriority = priority ? QString::number(priority) : QString();
    r.listOrder = order ? QString::number(order) : QString();
    return r;
}

// Counts the ticked rows, the number that ApplyReportLimit holds at 23.
int ticks(const AbRows& rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const AbRow& r) { return r.report == ReportMark::Tick; }));
}

// Returns the first row with exactly this name, or null when there is none. The pointer points
// into the list passed in, so it must not outlive that list's rows.
const AbRow* find(const AbRows& rows, const QString& name)
{
    for (const AbRow& r : rows)
        if (r.name == name)
            return &r;
    return nullptr;
}

// A stored sensitivity as the culture tab or an analyser leaves it.
void addStored(int isolate, const QString& code, const QString& name, const QString& rsi, const QVariant& report,
               int forced = 0, int secondary = 0)
{
    // The report mark is a QVariant so that null can be stored beside 0 and 1: null loads as
    // undecided, 0 as a cross and 1 as a tick. The fixed run time and the user "Bench" let a test
    // see whether a later save rewrote the row.
    db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
               {{QStringLiteral("SampleID"), Sample},
                {QStringLiteral("IsolateNumber"), isolate},
                {QStringLiteral("AntibioticCode"), code},
                {QStringLiteral("Antibiotic"), name},
                {QStringLiteral("RSI"), rsi},
                {QStringLiteral("Report"), report},
                {QStringLiteral("Forced"), forced},
                {QStringLiteral("Secondary"), secondary},
                {QStringLiteral("RunDateTime"), QDateTime(QDate(2026, 3, 4), QTime(10, 20))},
                {QStringLiteral("UserName"), QStringLiteral("Bench")}});
}

// Every field of a grid's rows, one text per row, so that a difference names the row.
QStringList shown(const AbRows& rows)
{
    // The mark goes in as its number and the two flags as words, so an empty last field means the
    // row is not secondary.
    QStringList out;
    for (const AbRow& r : rows)
        out << QStringList{r.name, r.rsi, r.cpo, r.result, r.dateTime, r.user,
                           QString::number(int(r.report)), r.autoReport, r.autoReportIf, r.autoPriority, r.listOrder,
                           r.forced ? QStringLiteral("forced") : QString(),
                           r.secondary ? QStringLiteral("secondary") : QString()}
                   .join(QLatin1Char('|'));
    return out;
}

// A grid of the culture tab: isolate 1 a Staphylococcus aureus resistant to
// oxacillin, isolate 2 emptied.
CultureGrid staphGrid()
{
    CultureGrid grid;
    grid.sample = Sample;
    CultureIsolate& staph = grid.isolates[1];
    staph.entry.group = QStringLiteral("Staphylococci");
    staph.entry.organism = QStringLiteral("Staphylococcus aureus");
    staph.entry.qualifier = QStringLiteral("Heavy growth");
    AbRow oxa;
    oxa.name = QStringLiteral("Oxacillin");
    oxa.rsi = QStringLiteral("R");
    oxa.report = ReportMark::Tick;
    staph.rows << oxa;
    // The empty entry is there on purpose. An isolate that is in the grid but empty is deleted
    // from the store when the grid is saved, while one the grid does not carry at all, such as
    // isolate 3 in the save tests, is left alone.
    grid.isolates[2] = {};
    return grid;
}

// Gives the rows' names in grid order, with the flags behind them. An antibiotic can stand in a
// grid more than once, as a panel row and as a forced or secondary one, and the suffix tells these
// apart.
QStringList names(const AbRows& rows)
{
    QStringList out;
    for (const AbRow& r : rows)
        out << r.name + (r.forced ? QStringLiteral(" (forced)") : QString()) +
                   (r.secondary ? QStringLiteral(" (secondary)") : QString());
    return out;
}

// Tests the culture code without a screen, from single rules to whole saves. The first slots call
// the reporting rules on rows built in memory; the later ones store antibiotics, panels and
// sensitivities, load them into grids, save them through SaveSensitivityRows or SaveCulture and
// read the tables back. A slot with a _data partner runs once for each row of that table. The
// helpers above write raw rows, so a test can store values that a save through the tested code
// would not leave.
class TestCulture : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so tests can count whole tables and add the same
    // antibiotics again without meeting rows from an earlier run.
    void init() { reset(); }

    void childByCalendarYear_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<bool>("child");
        const QDate today(2026, 6, 15);
        // The age is the difference of the years, and below 15 is a child. Someone born on
        // 31/12/2011 is still 14 in June 2026 but counts as 2026 - 2011 = 15 and is no child;
        // someone born a day later counts as 14 and is one for the whole of 2026.
        QTest::newRow("December 15 years ago") << QStringLiteral("31/12/2011") << false;
        QTest::newRow("January 14 years ago") << QStringLiteral("01/01/2012") << true;
        QTest::newRow("December 14 years ago") << QStringLiteral("31/12/2012") << true;
        // A date of birth that is missing or cannot be read makes the patient no child, so no
        // antibiotic is excluded on account of age.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a date") << QStringLiteral("unknown") << false;
        Q_UNUSED(today);
    }
    void childByCalendarYear()
    {
        QFETCH(QString, dob);
        QFETCH(bool, child);
        QCOMPARE(IsChild(dob, QDate(2026, 6, 15)), child);
        // Any day of the year gives the same answer.
        QCOMPARE(IsChild(dob, QDate(2026, 1, 1)), child);
    }

    void exclusionFlags_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<bool>("pregnant");
        QTest::addColumn<QVariant>("allowChild");
        QTest::addColumn<QVariant>("allowPregnant");
        QTest::addColumn<QString>("flag");
        // An empty permission excludes nothing; it takes a stored 0.
        QTest::newRow("child, empty permission") << true << false << QVariant() << QVariant(0) << "";
        QTest::newRow("child, allowed") << true << false << QVariant(1) << QVariant() << "";
        QTest::newRow("child, forbidden") << true << false << QVariant(0) << QVariant() << "C";
        // Both permissions are refused here, yet a row carries one letter: the child's is looked
        // at first and wins over the pregnancy's.
        QTest::newRow("child first") << true << true << QVariant(0) << QVariant(0) << "C";
        QTest::newRow("pregnant, forbidden") << false << true << QVariant(1) << QVariant(0) << "P";
        // The refusals count only for a patient in the category. An adult who is not pregnant gets
        // no flag, whatever the two columns hold.
        QTest::newRow("adult, forbidden for children") << false << false << QVariant(0) << QVariant(0) << "";
    }
    void exclusionFlags()
    {
        QFETCH(bool, child);
        QFETCH(bool, pregnant);
        QFETCH(QVariant, allowChild);
        QFETCH(QVariant, allowPregnant);
        QFETCH(QString, flag);
        PatientCategories p;
        p.child = child;
        p.pregnant = pregnant;
        // The last argument stays empty in each data row, so these cases cover the child and
        // pregnancy permissions alone.
        QCOMPARE(ExclusionFlag(p, allowChild, allowPregnant, QVariant()), flag);
    }

    void tooManyTicksCrossTheHighestPriority()
    {
        AbRows rows;
        // The 22 rows, "Forced" and "Top" make 24 ticks, one above the limit of 23. A higher
        // number is a weaker claim to be reported, so "Top" with 99 is crossed. "Forced" has no
        // priority and is not a candidate while a row with one is left.
        for (int i = 1; i <= 22; ++i)
            rows << panelRow(QStringLiteral("AB%1").arg(i), ReportMark::Tick, i, i);
        rows << panelRow(QStringLiteral("Forced"), ReportMark::Tick, 0, 0);
        rows << panelRow(QStringLiteral("Top"), ReportMark::Tick, 99, 23);
        // The return value tells whether rows had to be crossed. It is true here and false in the
        // tests that fill up or change nothing.
        QVERIFY(ApplyReportLimit(rows));
        QCOMPARE(ticks(rows), 23);
        QCOMPARE(find(rows, QStringLiteral("Top"))->report, ReportMark::Cross);
        QCOMPARE(find(rows, QStringLiteral("Forced"))->report, ReportMark::Tick);
        // List order afterwards, rows without one first.
        QCOMPARE(rows.first().name, QStringLiteral("Forced"));
        QCOMPARE(rows.last().name, QStringLiteral("Top"));

        // With only rows without a priority left to cross, they go.
        AbRows plain;
        for (int i = 1; i <= 24; ++i)
            plain << panelRow(QStringLiteral("P%1").arg(i), ReportMark::Tick, 0, i);
        // P6 is now the one row with a priority among 24 ticked rows. It is crossed although 3 is
        // a low number, and the 23 rows without a priority keep their ticks: a row with a priority
        // goes before those without.
        plain[5].autoPriority = QStringLiteral("3");
        QVERIFY(ApplyReportLimit(plain));
        QCOMPARE(find(plain, QStringLiteral("P6"))->report, ReportMark::Cross);
        QCOMPARE(ticks(plain), 23);
    }

    void fillUpTicksOnlyUndecidedRows()
    {
        AbRows rows;
        // With 22 ticks there is one place left under the limit of 23, and the rows added below
        // compete for it.
        for (int i = 1; i <= 22; ++i)
            rows << panelRow(QStringLiteral("AB%1").arg(i), ReportMark::Tick, 50, i);
        // Crossed for a child, lower priority: must stay crossed.
        rows << panelRow(QStringLiteral("ChildBan"), ReportMark::Cross, 1, 30, QStringLiteral("S"), QStringLiteral("C"));
        // A cross is a decision already made. Priority 2 would beat "Open" with 5, but the fill-up
        // looks only at rows without a mark.
        rows << panelRow(QStringLiteral("UserCross"), ReportMark::Cross, 2, 31, QStringLiteral("S"));
        // Both open rows meet their trigger, and the lower number wins the single place: 5 is
        // ticked and 6 stays undecided.
        rows << panelRow(QStringLiteral("Open"), ReportMark::None, 5, 32, QStringLiteral("S"));
        rows << panelRow(QStringLiteral("OpenToo"), ReportMark::None, 6, 33, QStringLiteral("S"));
        // The result "R" does not meet the trigger "S", and the row has no priority either, so it
        // is no candidate.
        rows << panelRow(QStringLiteral("NoMatch"), ReportMark::None, 0, 34, QStringLiteral("R"));
        // Filling up is not reported as a change of the user's ticks: the result is true only when
        // ticks were taken away.
        QVERIFY(!ApplyReportLimit(rows));
        QCOMPARE(find(rows, QStringLiteral("ChildBan"))->report, ReportMark::Cross);
        QCOMPARE(find(rows, QStringLiteral("UserCross"))->report, ReportMark::Cross);
        QCOMPARE(find(rows, QStringLiteral("Open"))->report, ReportMark::Tick);
        QCOMPARE(find(rows, QStringLiteral("OpenToo"))->report, ReportMark::None);
        QCOMPARE(find(rows, QStringLiteral("NoMatch"))->report, ReportMark::None);
        QCOMPARE(ticks(rows), 23);
    }

    void exactlyTwentyThreeIsLeftAlone()
    {
        AbRows rows;
        // Priority and list order run against the row order: AB1 has priority 29 and order 23,
        // AB23 has 7 and 1. If the rows were sorted although the count is already right, the
        // comparison of names below would show it.
        for (int i = 1; i <= 23; ++i)
            rows << panelRow(QStringLiteral("AB%1").arg(i), ReportMark::Tick, 30 - i, 24 - i);
        // This row has the best priority and meets its trigger, yet stays undecided because the 23
        // places are taken.
        rows << panelRow(QStringLiteral("Open"), ReportMark::None, 1, 50, QStringLiteral("S"));
        const AbRows before = rows;
        QVERIFY(!ApplyReportLimit(rows));
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, before[i].name);
            QCOMPARE(rows[i].report, before[i].report);
        }
        // A single row is left alone whatever it shows.
        AbRows one{panelRow(QStringLiteral("Only"), ReportMark::None, 1, 1, QStringLiteral("S"))};
        QVERIFY(!ApplyReportLimit(one));
        QCOMPARE(one.first().report, ReportMark::None);
    }

    // An antibiotic excluded for the patient is never reported by the
    // automatic rule: where the rule would hold, the user is asked instead.
    void excludedRowsAreNeverReportedUnasked_data()
    {
        QTest::addColumn<QString>("cpo");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("rsi");
        QTest::addColumn<bool>("autoReport");
        QTest::addColumn<bool>("ask");
        const int none = int(ReportMark::None), cross = int(ReportMark::Cross);
        // The trigger is the "S" that panelRow() sets. A plain row is reported when it is
        // undecided and its result meets the trigger; an excluded row under the same conditions
        // gives the question instead. The two answers are never both true, and both are false for
        // a crossed row or another result.
        QTest::newRow("plain row, trigger met") << "" << none << "S" << true << false;
        QTest::newRow("plain row, other result") << "" << none << "R" << false << false;
        QTest::newRow("plain row, already crossed") << "" << cross << "S" << false << false;
        QTest::newRow("child row, trigger met") << "C" << none << "S" << false << true;
        QTest::newRow("pregnant row, trigger met") << "P" << none << "S" << false << true;
        QTest::newRow("child row, other result") << "C" << none << "R" << false << false;
        QTest::newRow("child row, crossed") << "C" << cross << "S" << false << false;
    }
    void excludedRowsAreNeverReportedUnasked()
    {
        QFETCH(QString, cpo);
        QFETCH(int, mark);
        QFETCH(QString, rsi);
        QFETCH(bool, autoReport);
        QFETCH(bool, ask);
        // The mark travels through the data table as an int and is turned back into a ReportMark
        // here.
        const AbRow r = panelRow(QStringLiteral("Gentamicin"), ReportMark(mark), 1, 1, rsi, cpo);
        QCOMPARE(AutoReportAB(r), autoReport);
        QCOMPARE(AutoReportAwaitsQuestion(r), ask);
    }

    // The fill-up to 23 passes over an undecided excluded row however well it
    // matches its panel.
    void fillUpLeavesAnExcludedRowAlone()
    {
        AbRows rows;
        // Of the two rows this one has the better priority, 1 against 2, and there is plenty of
        // room below 23. Its "C" alone keeps it from being ticked.
        rows << panelRow(QStringLiteral("ChildOpen"), ReportMark::None, 1, 1, QStringLiteral("S"), QStringLiteral("C"));
        rows << panelRow(QStringLiteral("Open"), ReportMark::None, 2, 2, QStringLiteral("S"));
        // The fill-up also works on a grid with far fewer than 23 rows: it ticks what qualifies
        // and does not need to reach the limit.
        QVERIFY(!ApplyReportLimit(rows));
        QCOMPARE(find(rows, QStringLiteral("ChildOpen"))->report, ReportMark::None);
        QCOMPARE(find(rows, QStringLiteral("Open"))->report, ReportMark::Tick);
    }

    // "Set all R" and "Report all" tick the rows without an exclusion and
    // leave the excluded ones crossed, named for one question; a row already
    // ticked stays ticked and is not asked about again.
    void blockReportHoldsBackExcludedRows_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("marks"); // after the block, before the answer
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QString>("question");
        // The six letters follow the rows built in the test. Amoxicillin and Oxacillin have no
        // exclusion and are ticked, Oxacillin in spite of its cross. Gentamicin, Tetracycline and
        // Ciprofloxacin are held back as rows 2, 3 and 5. Doxycycline keeps the tick it had and is
        // not in the list.
        QTest::newRow("Set all R") << int(BlockReport::SetAllResistant) << "T T X X T X"
                                   << QList<int>{2, 3, 5}
                                   << "Report Gentamicin, Tetracycline on a Child and Ciprofloxacin for "
                                      "Pregnant Patient?";
        // "Report all" passes over rows without a result. Oxacillin therefore stays unticked, and
        // Tetracycline is not asked about although it is excluded, which leaves rows 2 and 5 for
        // the question.
        QTest::newRow("Report all") << int(BlockReport::ReportAll) << "T X X X T X" << QList<int>{2, 5}
                                    << "Report Gentamicin on a Child and Ciprofloxacin for Pregnant Patient?";
        // This variant takes rows without a result as well, so Oxacillin is ticked and
        // Tetracycline comes into the question, the same marks as with "Set all R" but with the
        // results left as they are.
        QTest::newRow("Report all of the blood-culture screen") << int(BlockReport::ReportEveryRow)
                                                                << "T T X X T X" << QList<int>{2, 3, 5}
                                                                << "Report Gentamicin, Tetracycline on a Child and "
                                                                   "Ciprofloxacin for Pregnant Patient?";
    }
    void blockReportHoldsBackExcludedRows()
    {
        QFETCH(int, block);
        QFETCH(QString, marks);
        QFETCH(QList<int>, asked);
        QFETCH(QString, question);
        AbRows rows;
        rows << panelRow(QStringLiteral("Amoxicillin"), ReportMark::None, 1, 1, QStringLiteral("S"));
        // Oxacillin and Tetracycline have an empty result, which is what separates ReportAll from
        // the two other choices.
        rows << panelRow(QStringLiteral("Oxacillin"), ReportMark::Cross, 2, 2);
        rows << panelRow(QStringLiteral("Gentamicin"), ReportMark::Cross, 3, 3, QStringLiteral("I"), QStringLiteral("C"));
        rows << panelRow(QStringLiteral("Tetracycline"), ReportMark::None, 4, 4, QString(), QStringLiteral("C"));
        rows << panelRow(QStringLiteral("Doxycycline"), ReportMark::Tick, 5, 5, QStringLiteral("S"),
                         QStringLiteral("C")); // answered Yes before
        rows << panelRow(QStringLiteral("Ciprofloxacin"), ReportMark::None, 6, 6, QStringLiteral("R"),
                         QStringLiteral("P"));
        // The returned numbers are row positions in the grid. They are handed straight to
        // ExcludedReportQuestion, so the rows must not be sorted or removed between the two calls.
        const QList<int> held = ApplyBlockReport(rows, BlockReport(block));
        QCOMPARE(held, asked);
        QStringList shownMarks;
        // X stands for any mark but a tick, so it covers an undecided row as well as a crossed
        // one.
        for (const AbRow& r : rows)
            shownMarks << (r.report == ReportMark::Tick ? QStringLiteral("T") : QStringLiteral("X"));
        QCOMPARE(shownMarks.join(' '), marks);
        // The question gathers the names by category, children first and pregnancy second, with
        // commas inside a category and "and" between the two.
        QCOMPARE(ExcludedReportQuestion(rows, held), question);
        // Setting all to R changes the result of each row, also of those held back from reporting.
        if (BlockReport(block) == BlockReport::SetAllResistant)
            for (const AbRow& r : rows)
                QCOMPARE(r.rsi, QStringLiteral("R"));
    }

    void oxacillinLink_data()
    {
        QTest::addColumn<QString>("rsi");
        QTest::addColumn<QString>("antibiotic");
        QTest::addColumn<QString>("organism");
        QTest::addColumn<QString>("after");
        // The link swaps between these two spellings and no others. With oxacillin at R the plain
        // name gains "(MRSA)"; with S or an empty result the marked name loses it again, so a
        // corrected result takes the name back.
        const QString sa = QStringLiteral("Staphylococcus aureus");
        const QString mrsa = QStringLiteral("Staphylococcus aureus (MRSA)");
        QTest::newRow("R renames") << "R" << "Oxacillin" << sa << mrsa;
        QTest::newRow("any case of the antibiotic") << "R" << "OXACILLIN" << sa << mrsa;
        QTest::newRow("S renames back") << "S" << "Oxacillin" << mrsa << sa;
        QTest::newRow("empty renames back") << "" << "oxacillin" << mrsa << sa;
        // The organism must match to the letter, unlike the antibiotic, whose case does not
        // matter. A name typed in another case is returned as it came.
        QTest::newRow("other spelling stays") << "R" << "Oxacillin" << "staphylococcus aureus"
                                             << "staphylococcus aureus";
        // A resistant result of another antibiotic has no effect on the name.
        QTest::newRow("other antibiotic") << "R" << "Penicillin" << sa << sa;
    }
    void oxacillinLink()
    {
        QFETCH(QString, rsi);
        QFETCH(QString, antibiotic);
        QFETCH(QString, organism);
        QFETCH(QString, after);
        QCOMPARE(OxacillinLink(rsi, antibiotic, organism), after);
    }

    void gentamicinReminder()
    {
        AbRow gent = panelRow(QStringLiteral("Gentamicin"), ReportMark::None, 0, 1);
        AbRow amox = panelRow(QStringLiteral("Amoxicillin"), ReportMark::Tick, 0, 2);
        // The reminder is due when the ward is one of the children's wards, in any case, some grid
        // holds an antibiotic and none has gentamicin ticked. An undecided gentamicin row does not
        // count as reported.
        QVERIFY(GentamicinReminderDue(QStringLiteral("paediatrics"), {AbRows{gent, amox}}));
        // The second ward, and a grid without any gentamicin row. The empty first grid does not
        // stop the reminder, because one grid with an antibiotic is enough.
        QVERIFY(GentamicinReminderDue(QStringLiteral("Special Care Baby Unit"), {AbRows{}, AbRows{amox}}));
        // One ticked gentamicin answers for the whole sample, even though it stands in another
        // grid than the amoxicillin.
        gent.report = ReportMark::Tick;
        QVERIFY(!GentamicinReminderDue(QStringLiteral("PAEDIATRICS"), {AbRows{amox}, AbRows{gent}}));
        QVERIFY(!GentamicinReminderDue(QStringLiteral("Ward A"), {AbRows{amox}}));
        // No antibiotic in any grid: nothing to ask.
        QVERIFY(!GentamicinReminderDue(QStringLiteral("PAEDIATRICS"), {AbRows{}, AbRows{}}));
    }

    void identificationCycles_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        // A click steps the ZN box from empty to none seen, to seen and back to empty. A text
        // outside the cycle is cleared, whereas the other boxes leave such a text alone.
        QTest::newRow("ZN empty") << "ZN" << "" << "No acid fast bacilli seen";
        QTest::newRow("ZN none seen") << "ZN" << "No acid fast bacilli seen" << "Acid fast bacilli seen";
        QTest::newRow("ZN seen") << "ZN" << "Acid fast bacilli seen" << "";
        QTest::newRow("ZN other") << "ZN" << "typed" << "";
        // Indole goes from empty to Pending, Positive, Negative and back to empty. It compares
        // exactly, so "pending" in small letters is taken as foreign text and stays.
        QTest::newRow("indole empty") << "Indole" << "" << "Pending";
        QTest::newRow("indole pending") << "Indole" << "Pending" << "Positive";
        QTest::newRow("indole positive") << "Indole" << "Positive" << "Negative";
        QTest::newRow("indole negative") << "Indole" << "Negative" << "";
        QTest::newRow("indole other") << "Indole" << "pending" << "pending";
        // The boxes behind ClickMe trim the text and ignore case, so two blanks count as empty and
        // " pending " as Pending.
        QTest::newRow("Coa empty") << "Coa" << "  " << "Pending";
        // The order differs from indole's: after Pending comes Negative, then Positive, then
        // empty.
        QTest::newRow("Coa pending, any case") << "Coa" << " pending " << "Negative";
        QTest::newRow("Cat negative") << "Cat" << "Negative" << "Positive";
        QTest::newRow("Oxi positive") << "Oxi" << "Positive" << "";
        // This tag has a cycle of its own, Pending, Done, empty, without a positive or negative
        // step.
        QTest::newRow("Rei pending") << "Rei" << "Pending" << "Done";
        QTest::newRow("Rei done") << "Rei" << "DONE" << "";
        // A tag that ClickMe does not know has no step after Pending, so the text stays where it
        // is.
        QTest::newRow("unknown tag stays pending") << "Xyz" << "Pending" << "Pending";
        QTest::newRow("other text stays") << "Coa" << "weak" << "weak";
    }
    void identificationCycles()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, next);
        // NextZN and NextIndole know their cycle from their name. The remaining boxes share
        // ClickMe, which needs the tag as well to choose the step.
        const QString got = box == QLatin1String("ZN")       ? NextZN(text)
                            : box == QLatin1String("Indole") ? NextIndole(text)
                                                              : ClickMe(text, box);
        QCOMPARE(got, next);
    }

    void identificationRowsFollowTheirTests()
    {
        IdentEntry e;
        e.gram = QStringLiteral("Gram positive cocci");
        e.notes = QStringLiteral("  clusters  ");
        // Saved under isolate 2 and read over the range 1 to 4, so the keys of the result show
        // both that the row is found and that isolates without one get no entry.
        SaveIdent(Sample, 2, e, qv::UserName);
        auto loaded = LoadIdent(Sample, 1, 4);
        QCOMPARE(loaded.keys(), QList<int>{2});
        QCOMPARE(loaded[2].gram, e.gram);
        // The notes are trimmed on their way through the store, while the text between the outer
        // blanks is kept.
        QCOMPARE(loaded[2].notes, QStringLiteral("clusters"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineIdent WHERE UserName = ?"), {qv::UserName}), 1);

        // A row of blanks is deleted.
        IdentEntry blanks;
        blanks.gram = QStringLiteral("   ");
        blanks.notes = QStringLiteral(" ");
        // saveable() treats fields of nothing but blanks as empty. SaveIdent with such an entry
        // removes the stored row, so emptying the boxes and saving is how an identification is
        // deleted.
        QVERIFY(!blanks.saveable());
        SaveIdent(Sample, 2, blanks, qv::UserName);
        QVERIFY(LoadIdent(Sample, 1, 4).isEmpty());
    }

    void isolateSaveKeepsOtherRanges()
    {
        // Isolate 5 has the same organism and the same resistant oxacillin as isolate 1 gets
        // below. It would qualify for the MRSA name too, so it would give away a rename that
        // ignored the range.
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 5},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus aureus")}});
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 5},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("OXA")}, {QStringLiteral("RSI"), QStringLiteral("R")}});
        IsolateEntry e{QStringLiteral("Staphylococci"), QStringLiteral("Staphylococcus aureus"), QString(), true};
        // The isolate is stored before its sensitivity, and both must be there before
        // AdjustOrganism, which finds the resistant oxacillin in the stored rows.
        SaveIsolate(Sample, 1, e, qv::UserName);
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("OXA")}, {QStringLiteral("RSI"), QStringLiteral("R")}});
        // Saving an empty entry for an isolate that has no row does nothing, and a screen can save
        // its whole range this way.
        for (int n = 2; n <= 4; ++n)
            SaveIsolate(Sample, n, {}, qv::UserName);
        // Returns the numbers of the isolates it renamed, here isolate 1 alone, so that the caller
        // can tell the user.
        QCOMPARE(AdjustOrganism(Sample, 1, 4), QList<int>{1});

        const auto shown = LoadIsolates(Sample, 1, 4);
        QCOMPARE(shown.keys(), QList<int>{1});
        QVERIFY(shown[1].nonReportable);
        QCOMPARE(shown[1].organism, QStringLiteral("Staphylococcus aureus (MRSA)"));
        // Isolate 5 (blood-culture screen) is neither shown, renamed nor deleted.
        QCOMPARE(LoadIsolates(Sample, 5, 6)[5].organism, QStringLiteral("Staphylococcus aureus"));

        // Emptying the group deletes the isolate and its sensitivities.
        SaveIsolate(Sample, 1, {}, qv::UserName);
        QVERIFY(!IsolateStored(Sample, 1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = 1"),
                       {Sample}),
                 0);
        // The one row left is isolate 5's, which lies outside the isolate that was emptied.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ?"), {Sample}), 1);
    }

    void organismListsAndComment()
    {
        // Adds an organism for one site. The same organism can stand in the table once for each
        // site, as Escherichia coli does below.
        auto addOrganism = [](const QString& name, const QString& code, const QString& group, const QString& site,
                              int order) {
            db::insert(qvtest::conn(), QStringLiteral("Organisms"),
                       {{QStringLiteral("Name"), name}, {QStringLiteral("Code"), code},
                        {QStringLiteral("GroupName"), group}, {QStringLiteral("Site"), site},
                        {QStringLiteral("ListOrder"), order}});
        };
        addOrganism(QStringLiteral("No growth"), QStringLiteral("NG"), QStringLiteral("Negative Results"),
                    QStringLiteral("Wound"), 1);
        addOrganism(QStringLiteral("Sterile"), QStringLiteral("ST"), QStringLiteral("Negative Results"),
                    QStringLiteral("Urine"), 1);
        addOrganism(QStringLiteral("Escherichia coli"), QStringLiteral("EC"), QStringLiteral("Coliforms"),
                    QStringLiteral("Wound"), 1);
        addOrganism(QStringLiteral("Escherichia coli"), QStringLiteral("EC"), QStringLiteral("Coliforms"),
                    QStringLiteral("Urine"), 1);
        // The negative results are listed by site: "Sterile" belongs to Urine and is not offered
        // for Wound.
        QCOMPARE(OrganismNames(QStringLiteral("Negative Results"), QStringLiteral("Wound")),
                 QStringList{QStringLiteral("No growth")});
        // Other groups are listed whatever the site. No row has the site Blood, yet the name is
        // found, and the two rows for Wound and Urine give it once.
        QCOMPARE(OrganismNames(QStringLiteral("Coliforms"), QStringLiteral("Blood")),
                 QStringList{QStringLiteral("Escherichia coli")});
        QCOMPARE(OrganismNameForCode(QStringLiteral("ST")), QStringLiteral("Sterile"));
        // A code that no organism has gives an empty name, not the code itself as
        // AntibioticNameFor does.
        QVERIFY(OrganismNameForCode(QStringLiteral("zz")).isEmpty());

        const QString opt = QStringLiteral("Notify public health.");
        // The comment is due when the option holds a text, the organism is named as here and the
        // comment does not contain that text yet.
        QVERIFY(EColiCommentDue(opt, QStringLiteral("E. coli O157"), QStringLiteral("Seen.")));
        // The text already stands at the end of the comment, so a second save does not add it
        // again.
        QVERIFY(!EColiCommentDue(opt, QStringLiteral("E. coli O157"), QStringLiteral("Seen. Notify public health.")));
        // An empty option switches the comment off. It has to be tested by itself, since an empty
        // text counts as contained in any comment.
        QVERIFY(!EColiCommentDue(QString(), QStringLiteral("E. coli O157"), QString()));
        QVERIFY(!EColiCommentDue(opt, QStringLiteral("Escherichia COLI"), QString()));
    }

    void panelsFallBackToGenericAndCopyAtLoad()
    {
        // The 0 forbids Amoxicillin for children, and the patient below is one.
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 1, 0);
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 2);
        addAntibiotic(QStringLiteral("Nitrofurantoin"), QStringLiteral("NIT"), 3);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        // Gentamicin has the automatic report on and an empty trigger. That plays no part while
        // the panel is built and ticks the row when the stored grid is loaded.
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 2,
                    QStringLiteral("P"), 1, QString(), 1);
        PanelRules rules;
        rules.patient.child = true;
        // The site has no panel of its own, so the Generic one is used. The list at the end holds
        // the antibiotics already in the grid; "None" is a placeholder and is dropped, which is
        // why three rows come back and not four.
        AbRows grid = PrimaryPanel(QStringLiteral("Coliforms"), QStringLiteral("Wound"), rules,
                                   {QStringLiteral("None"), QStringLiteral("Nitrofurantoin")});
        QCOMPARE(grid.size(), 3);
        QCOMPARE(grid[0].cpo, QStringLiteral("C"));
        QCOMPARE(grid[0].report, ReportMark::Cross);
        // Building the panel does not run the automatic report, so the row waits undecided.
        QCOMPARE(grid[1].report, ReportMark::None);
        // A current antibiotic outside the panel is kept as a forced row.
        QCOMPARE(grid[2].name, QStringLiteral("Nitrofurantoin"));
        QVERIFY(grid[2].forced);
        QCOMPARE(grid[2].report, ReportMark::Tick);
        // The pick list offers the antibiotics that are not in the grid yet. All three are, so
        // nothing is left.
        QCOMPARE(PickList(grid), QStringList());

        SaveSensitivityRows(Sample, 1, grid, QStringLiteral("Escherichia coli"), qv::UserName);
        // Copied twice to show that the second call finds the site's own rows and adds none: two
        // rows, not four.
        CopyGenericPanel(QStringLiteral("Wound"), QStringLiteral("Coliforms"));
        CopyGenericPanel(QStringLiteral("Wound"), QStringLiteral("Coliforms"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {}), 2);

        bool found = false;
        // The panel now comes from the copied Wound rows. The true asks for the automatic report,
        // and found tells whether a panel was there at all, which an empty grid alone would not.
        const AbRows loaded =
            LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), true, &found);
        QVERIFY(found);
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded[0].report, ReportMark::Cross);
        QCOMPARE(loaded[0].cpo, QStringLiteral("C"));
        // Stored undecided with an empty trigger: the automatic report ticks it.
        QCOMPARE(loaded[1].report, ReportMark::Tick);
        QCOMPARE(loaded[2].name, QStringLiteral("Nitrofurantoin"));
        QVERIFY(loaded[2].forced);
        QCOMPARE(loaded[2].report, ReportMark::Tick);
        // The forced row was stored by the save above, so it comes back with that user.
        QCOMPARE(loaded[2].user, qv::UserName);

        // No panel anywhere: an empty grid, current antibiotics not added.
        QVERIFY(PrimaryPanel(QStringLiteral("Fungi"), QStringLiteral("Wound"), rules, {QStringLiteral("Gentamicin")})
                    .isEmpty());
    }

    // A stored undecided row excluded for the patient loads unticked; its
    // neighbour with the same result and panel is ticked by the rule.
    void storedExcludedRowLoadsUnticked()
    {
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 1);
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 2);
        // One number serves as list order and as priority. The two rows differ in nothing else, so
        // the exclusion set below is the only reason for a different outcome.
        for (const auto& [name, order] : {std::pair{QStringLiteral("Gentamicin"), 1}, {QStringLiteral("Amoxicillin"), 2}})
            addPanelRow(QStringLiteral("Wound"), QStringLiteral("Coliforms"), name, order, QStringLiteral("P"), 1,
                        QStringLiteral("S"), order);
        addStored(1, QStringLiteral("GEN"), QStringLiteral("Gentamicin"), QStringLiteral("S"), db::nullInt());
        addStored(1, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("S"), db::nullInt());
        // The load is given no patient. It has to take the exclusion from the flag stored with the
        // row, which addStored() leaves out and this statement adds.
        db::exec(0, QStringLiteral("UPDATE Sensitivities SET CPOFlag = 'C' WHERE AntibioticCode = 'GEN'"));
        const AbRows loaded = LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), true);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(find(loaded, QStringLiteral("Gentamicin"))->cpo, QStringLiteral("C"));
        // The result is "S" and meets the trigger, but the flag keeps the row undecided, so the
        // user is still to be asked.
        QCOMPARE(find(loaded, QStringLiteral("Gentamicin"))->report, ReportMark::None);
        QCOMPARE(find(loaded, QStringLiteral("Amoxicillin"))->report, ReportMark::Tick);
    }

    // The culture tab reads its four grids together: each must be what a read
    // of that isolate alone gives, and no isolate may take another's rows.
    void gridsReadTogetherMatchEachIsolateAlone()
    {
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 1);
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 2);
        addAntibiotic(QStringLiteral("Ciprofloxacin"), QStringLiteral("CIP"), 3);
        addAntibiotic(QStringLiteral("Vancomycin"), QStringLiteral("VAN"), 4);
        addAntibiotic(QStringLiteral("Linezolid"), QStringLiteral("LZD"), 5);
        addAntibiotic(QStringLiteral("Tigecycline"), QStringLiteral("TIG"), 6);
        const QString site = QStringLiteral("Wound");
        // Two antibiotics share a place in the list: they come by name.
        addPanelRow(site, QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        addPanelRow(site, QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 2, QStringLiteral("P"), 1, QString(), 1);
        // Ciprofloxacin has the same place, 2, as Gentamicin and is added after it, so only the
        // sorting by name can bring it first.
        addPanelRow(site, QStringLiteral("Coliforms"), QStringLiteral("Ciprofloxacin"), 2);
        addPanelRow(site, QStringLiteral("Coliforms"), QStringLiteral("Linezolid"), 9, QStringLiteral("S"));
        addPanelRow(site, QStringLiteral("Staphylococci"), QStringLiteral("Vancomycin"), 1);
        addPanelRow(site, QStringLiteral("Staphylococci"), QStringLiteral("Gentamicin"), 2);
        // The site has Staphylococci rows of its own, so this Generic row must not appear in the
        // grid of isolate 2.
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Staphylococci"), QStringLiteral("Tigecycline"), 1);

        // Isolate 1: a ticked result, one stored under another case of the
        // name, an undecided one, a forced row, a secondary row and a row
        // marked both ways.
        addStored(1, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("R"), 1);
        // Stored with an empty result and a null mark. The panel row has an empty trigger, so the
        // automatic report applies to it.
        addStored(1, QStringLiteral("GEN"), QStringLiteral("GENTAMICIN"), QString(), db::nullInt());
        addStored(1, QStringLiteral("TIG"), QStringLiteral("Tigecycline"), QStringLiteral("S"), 0, 1, 0);
        addStored(1, QStringLiteral("LZD"), QStringLiteral("Linezolid"), QStringLiteral("S"), db::nullInt(), 0, 1);
        // Marked forced and secondary at once, this result shows up in both parts of the grid.
        addStored(1, QStringLiteral("VAN"), QStringLiteral("Vancomycin"), QStringLiteral("I"), 1, 1, 1);
        // Isolate 2 (its group typed in another case): a result of its panel and a forced row.
        addStored(2, QStringLiteral("VAN"), QStringLiteral("Vancomycin"), QStringLiteral("S"), 1);
        // Linezolid is secondary in the Coliforms panel only. For isolate 2 it comes into the grid
        // because it is stored as forced.
        addStored(2, QStringLiteral("LZD"), QStringLiteral("Linezolid"), QStringLiteral("R"), 0, 1, 0);
        // Isolate 3 has no group: no panel, but its forced row stays.
        addStored(3, QStringLiteral("TIG"), QStringLiteral("Tigecycline"), QStringLiteral("R"), 1, 1, 0);
        // Isolate 4 (the group of isolate 1): a forced row of a panel
        // antibiotic is not its panel row's result.
        addStored(4, QStringLiteral("CIP"), QStringLiteral("Ciprofloxacin"), QStringLiteral("I"), db::nullInt());
        addStored(4, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("S"), 1, 1, 0);
        // Isolate 5 and another sample are not read.
        addStored(5, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("S"), 1, 1, 0);
        // The same isolate number under another sample. If the sample were left out of the read,
        // this "R" would appear for Ciprofloxacin in isolate 1.
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Sample + 1}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("CIP")},
                    {QStringLiteral("Antibiotic"), QStringLiteral("Ciprofloxacin")}, {QStringLiteral("RSI"), QStringLiteral("R")},
                    {QStringLiteral("Forced"), 1}});

        const QMap<int, QString> groups{{1, QStringLiteral("Coliforms")},
                                        {2, QStringLiteral("staphylococci")},
                                        {3, QString()},
                                        {4, QStringLiteral("Coliforms")}};
        // One call reads the stored rows and panels of all the isolates in the map. Only isolates
        // named in the map get a grid, so isolate 5 has none.
        const QMap<int, IsolateGrid> grids = LoadSensitivityGrids(Sample, groups, site, true);
        QCOMPARE(grids.keys(), (QList<int>{1, 2, 3, 4}));
        // The antibiotic list is read once and passed to PickList for each grid. The form without
        // it must give the same answer.
        const QStringList antibiotics = AntibioticsInListOrder();
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            bool found = false;
            const AbRows alone = LoadSensitivities(Sample, it.key(), it.value(), site, true, &found);
            // The comparison covers each field of each row and their order, so a value taken from
            // a neighbouring isolate would show up here.
            QCOMPARE(shown(grids[it.key()].rows), shown(alone));
            QCOMPARE(grids[it.key()].panelFound, found);
            QCOMPARE(PickList(grids[it.key()].rows, antibiotics), PickList(alone));
        }

        // A grid is put together in three parts: the panel, the forced rows and the secondary
        // rows. The forced and secondary parts follow the antibiotic list, so Vancomycin (4)
        // stands before Tigecycline (6) in one and before Linezolid (5) in the other.
        QCOMPARE(names(grids[1].rows),
                 (QStringList{QStringLiteral("Amoxicillin"), QStringLiteral("Ciprofloxacin"), QStringLiteral("Gentamicin"),
                              QStringLiteral("Vancomycin (forced)"), QStringLiteral("Tigecycline (forced)"),
                              QStringLiteral("Vancomycin (secondary)"), QStringLiteral("Linezolid (secondary)")}));
        const AbRows& one = grids[1].rows;
        QCOMPARE(one[0].rsi, QStringLiteral("R"));
        QCOMPARE(one[0].report, ReportMark::Tick);
        // The run time is shown as day, month and two-digit year: 4 March 2026 at 10:20.
        QCOMPARE(one[0].dateTime, QStringLiteral("04/03/26 10:20"));
        QCOMPARE(one[0].user, QStringLiteral("Bench"));
        // Isolate 1 has no result for Ciprofloxacin. Isolate 4 and the other sample do, and
        // neither may fill this row.
        QVERIFY(one[1].rsi.isEmpty());
        // Stored under another case of its name: still the panel row's result,
        // undecided and ticked by the automatic report.
        QCOMPARE(one[2].user, QStringLiteral("Bench"));
        QCOMPARE(one[2].report, ReportMark::Tick);
        QCOMPARE(one[2].autoPriority, QStringLiteral("1"));
        QCOMPARE(one[3].rsi, QStringLiteral("I"));
        QCOMPARE(one[5].rsi, QStringLiteral("I"));
        // The stored marks come through unchanged for rows outside the panel: 0 is a cross, and
        // null stays undecided in the row below.
        QCOMPARE(one[4].report, ReportMark::Cross);
        QCOMPARE(one[6].report, ReportMark::None);
        QVERIFY(grids[1].panelFound);
        QCOMPARE(PickList(one, antibiotics), QStringList());

        // The group was typed in small letters and still finds the site's panel.
        QCOMPARE(names(grids[2].rows), (QStringList{QStringLiteral("Vancomycin"), QStringLiteral("Gentamicin"),
                                                    QStringLiteral("Linezolid (forced)")}));
        QCOMPARE(grids[2].rows[0].rsi, QStringLiteral("S"));
        QCOMPARE(grids[2].rows[2].rsi, QStringLiteral("R"));
        // What is offered is the list of six without the three antibiotics in the grid, still in
        // list order.
        QCOMPARE(PickList(grids[2].rows, antibiotics),
                 (QStringList{QStringLiteral("Amoxicillin"), QStringLiteral("Ciprofloxacin"), QStringLiteral("Tigecycline")}));

        QCOMPARE(names(grids[3].rows), QStringList{QStringLiteral("Tigecycline (forced)")});
        // Without a group there is no panel to find, but that does not drop the forced row. A
        // caller must not take a false panelFound to mean an empty grid.
        QVERIFY(!grids[3].panelFound);

        QCOMPARE(names(grids[4].rows), (QStringList{QStringLiteral("Amoxicillin"), QStringLiteral("Ciprofloxacin"),
                                                    QStringLiteral("Gentamicin"), QStringLiteral("Amoxicillin (forced)")}));
        // Amoxicillin stands in this grid twice. Its stored result is a forced one and belongs to
        // the forced row, so the panel row stays blank.
        QVERIFY(grids[4].rows[0].rsi.isEmpty());
        QCOMPARE(grids[4].rows[1].rsi, QStringLiteral("I"));
        QCOMPARE(grids[4].rows[3].rsi, QStringLiteral("S"));

        // A grid read alone or among others: the same order whichever isolates come with it.
        QCOMPARE(shown(LoadSensitivityGrids(Sample, {{4, QStringLiteral("COLIFORMS")}, {1, QStringLiteral("Coliforms")}},
                                            site, true)[1].rows),
                 shown(one));
        // With no isolates asked for, the result is an empty map.
        QVERIFY(LoadSensitivityGrids(Sample, {}, site, true).isEmpty());
        // The blood-culture screen loads without the automatic report.
        QCOMPARE(LoadSensitivityGrids(Sample, groups, site, false)[1].rows[2].report, ReportMark::None);
    }

    // A site's panel of a group is its own rows while it has any, else the
    // "Generic" rows: until a save copies them, a load shows what it shows
    // after the copy.
    void siteShowsTheGenericPanelUntilItHasItsOwn_data()
    {
        QTest::addColumn<QStringList>("siteRows"); // name:P or name:S of the site "Wound"
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no row of the group: the Generic panel")
            << QStringList{} << QStringList{"Amoxicillin", "Gentamicin"};
        QTest::newRow("its own primary rows") << QStringList{"Vancomycin:P"} << QStringList{"Vancomycin"};
        // One row on the secondary list is enough to count as the site's own panel. The Generic
        // primary rows are then no longer borrowed, and the primary panel is empty.
        QTest::newRow("only secondary rows of its own: no primary panel")
            << QStringList{"Linezolid:S"} << QStringList{};
    }
    void siteShowsTheGenericPanelUntilItHasItsOwn()
    {
        QFETCH(QStringList, siteRows);
        QFETCH(QStringList, shown);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        // Site and group in other cases than the row above: both rows must count as one Generic
        // panel.
        addPanelRow(QStringLiteral("GENERIC"), QStringLiteral("coliforms"), QStringLiteral("Gentamicin"), 2);
        // A secondary row and, below it, a row of another group. Neither may get into the primary
        // list that the test expects.
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Tigecycline"), 3,
                    QStringLiteral("S"));
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Staphylococci"), QStringLiteral("Vancomycin"), 1);
        // Each entry is split at the colon into the antibiotic and its list, so "Linezolid:S"
        // becomes a secondary row. The site is written as WOUND and looked up as Wound.
        for (const QString& r : siteRows)
            addPanelRow(QStringLiteral("WOUND"), QStringLiteral("Coliforms"), r.section(QLatin1Char(':'), 0, 0), 1,
                        r.section(QLatin1Char(':'), 1));
        // This result is neither forced nor validated, so it is seen only while Gentamicin is on
        // the panel. With the site's own Vancomycin panel it does not appear.
        addStored(1, QStringLiteral("GEN"), QStringLiteral("Gentamicin"), QStringLiteral("S"), 1);
        bool found = false;
        const AbRows before = LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), true, &found);
        QCOMPARE(names(before), shown);
        QCOMPARE(found, !shown.isEmpty());
        // Where the site has rows already this copies nothing; where it has none, the load below
        // reads the copies instead of the Generic rows.
        CopyGenericPanels(QStringLiteral("Wound"), {QStringLiteral("Coliforms")});
        // The helper is named with its namespace because the local list fetched under the name
        // "shown" hides it here.
        QCOMPARE(tst_cultureFile::shown(
                     LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), true)),
                 tst_cultureFile::shown(before));
    }

    // The panel and the isolate's plain results are read apart and put
    // together as the database joins them: a result under another case of the
    // name, two results of one name each with the panel row of that name (a
    // list of a panel holds an antibiotic once), forced rows left to their own
    // place, in list order then name then code.
    void panelRowsMeetTheirResultsAsTheDatabaseJoinsThem()
    {
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 2,
                    QStringLiteral("P"), 0, QString(), 1);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Ciprofloxacin"), 2);
        // Inserted directly because addPanelRow() would fill in a list order. This row has none,
        // and its place must still agree with the database's sorting.
        db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
                   {{QStringLiteral("Site"), QStringLiteral("Generic")}, {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")},
                    {QStringLiteral("AntibioticName"), QStringLiteral("Linezolid")}, {QStringLiteral("PriSec"), QStringLiteral("P")}});
        // A second gentamicin result with its own code and another spelling. Both belong to the
        // one panel row, which therefore appears twice, once with "R" and once with "S".
        addStored(1, QStringLiteral("GNT"), QStringLiteral("gentamicin"), QStringLiteral("R"), 0);
        addStored(1, QStringLiteral("GEN"), QStringLiteral("Gentamicin"), QStringLiteral("S"), 1);
        addStored(1, QStringLiteral("CIP"), QStringLiteral("Ciprofloxacin"), QStringLiteral("I"), 1, 1, 0);
        // A result of isolate 2, which would fill the Amoxicillin row if the isolate were not
        // compared.
        addStored(2, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("R"), 1);

        // The database's own join of the panel with the isolate's plain results.
        QStringList joined;
        // The query is the measure for the load. It uses the Generic panel directly, because the
        // site Wound has no rows and falls back to it, and leaves out forced and secondary results
        // in the join condition, so a panel row without a plain result is kept.
        for (const db::Row& r :
             db::rows(0,
                      QStringLiteral("SELECT d.AntibioticName, s.RSI, COALESCE(d.AutoPriority, 0) FROM ABDefinitions d "
                                     "LEFT JOIN Sensitivities s ON s.Antibiotic = d.AntibioticName AND s.SampleID = ? "
                                     "AND s.IsolateNumber = 1 AND COALESCE(s.Forced, 0) = 0 AND COALESCE(s.Secondary, 0) = 0 "
                                     "WHERE d.Site = 'Generic' AND d.OrganismGroup = 'Coliforms' AND d.PriSec = 'P' "
                                     "ORDER BY d.ListOrder, d.AntibioticName, s.AntibioticCode"),
                      {Sample}))
            joined << r[0].trimmed() + QLatin1Char('|') + r[1].toString() + QLatin1Char('|') + r[2].toString();
        QStringList loaded;
        for (const AbRow& r : LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), false))
            loaded << r.name + QLatin1Char('|') + r.rsi + QLatin1Char('|') + r.autoPriority;
        // Amoxicillin, Ciprofloxacin and Linezolid without a result, and Gentamicin once for each
        // of its two. The forced Ciprofloxacin result does not fill the panel row.
        QCOMPARE(loaded.size(), 5);
        // Rows equal in list order, name and code may come in either order.
        auto byResult = [](const QStringList& rows) {
            QStringList out;
            for (const QString& r : rows)
                out << r.section(QLatin1Char('|'), 0, 0).toCaseFolded() + QLatin1Char('|') + r.section(QLatin1Char('|'), 1, 1);
            return out;
        };
        // Two comparisons are made. The first keeps the order and looks at name and result only;
        // the second, after sorting, takes in the priority as well.
        QCOMPARE(byResult(loaded), byResult(joined));
        loaded.sort();
        joined.sort();
        QCOMPARE(loaded, joined);
    }

    // The culture tab copies the "Generic" panels of its four groups at once:
    // each group the site has no row for, once, whatever the case it is named in.
    void genericPanelsCopiedOncePerGroup_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("siteHas");
        QTest::addColumn<int>("copied");
        // Both Coliforms rows are copied, the primary and the secondary one, as a panel is copied
        // whole.
        QTest::newRow("one group") << QStringList{QStringLiteral("Coliforms")} << QString() << 2;
        // Two rows for Coliforms and one for Staphylococci make 3. The same group in capitals must
        // not add its two again, and the empty name is passed over.
        QTest::newRow("two groups, one twice in two cases")
            << QStringList{QStringLiteral("Coliforms"), QStringLiteral("Staphylococci"), QStringLiteral("COLIFORMS"), QString()}
            << QString() << 3;
        // The site's own row is stored as "coliforms" and still keeps the Generic Coliforms away,
        // so only the one Staphylococci row comes.
        QTest::newRow("the site has one of the groups")
            << QStringList{QStringLiteral("Coliforms"), QStringLiteral("Staphylococci")} << QStringLiteral("coliforms") << 1;
        QTest::newRow("no group") << QStringList{QString(), QString()} << QString() << 0;
        // Fungi has a panel, but at the site Urine. Only Generic rows are a source for copies.
        QTest::newRow("a group without a generic panel") << QStringList{QStringLiteral("Fungi")} << QString() << 0;
    }
    void genericPanelsCopiedOncePerGroup()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, siteHas);
        QFETCH(int, copied);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 2,
                    QStringLiteral("S"), 1, QStringLiteral("S"), 3);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Staphylococci"), QStringLiteral("Vancomycin"), 1);
        addPanelRow(QStringLiteral("Urine"), QStringLiteral("Fungi"), QStringLiteral("Fluconazole"), 1);
        if (!siteHas.isEmpty())
            addPanelRow(QStringLiteral("Wound"), siteHas, QStringLiteral("Cefalexin"), 1);
        // The number is taken before and after, because in one case the site starts with a row of
        // its own.
        const auto atSite = [] {
            return count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {});
        };
        const qint64 before = atSite();
        CopyGenericPanels(QStringLiteral("Wound"), groups);
        QCOMPARE(atSite() - before, qint64(copied));
        // A second load copies nothing.
        CopyGenericPanels(QStringLiteral("Wound"), groups);
        QCOMPARE(atSite() - before, qint64(copied));
        // A copied row keeps the generic row's values and group name.
        if (siteHas.isEmpty() && groups.contains(QStringLiteral("Coliforms"))) {
            // Read by column position, in the order of the SELECT. The values differ from
            // addPanelRow()'s defaults, so a column forgotten in the copy would show.
            const db::Row r = row(QStringLiteral("SELECT OrganismGroup, ListOrder, PriSec, AutoReport, AutoReportIf, "
                                                 "AutoPriority FROM ABDefinitions WHERE Site = 'Wound' AND "
                                                 "AntibioticName = 'Gentamicin'"),
                                  {});
            QCOMPARE(r[0].toString(), QStringLiteral("Coliforms"));
            QCOMPARE(r[1].toInt(), 2);
            QCOMPARE(r[2].toString(), QStringLiteral("S"));
            QCOMPARE(r[3].toInt(), 1);
            QCOMPARE(r[4].toString(), QStringLiteral("S"));
            QCOMPARE(r[5].toInt(), 3);
        }
    }

    // The codes of a whole grid are read at once and agree with AntibioticCodeFor.
    void gridRowsTakeTheirAntibioticCodes()
    {
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 1);
        // The stored code has blanks around it, and a save has to write it trimmed as "AMK".
        addAntibiotic(QStringLiteral("Amikacin"), QStringLiteral(" AMK "), 2);
        // An antibiotic that is listed but has no code is treated like one that is not listed.
        addAntibiotic(QStringLiteral("Mystery A"), QString(), 3);
        AbRows grid;
        // Five names give three stored rows: Gentamicin and Amikacin under their codes, the two
        // without a code together in one, and none for the empty name.
        for (const char* name : {"gentamicin", "Amikacin", "Mystery A", "Not Listed", ""}) {
            AbRow r;
            r.name = QLatin1String(name);
            r.rsi = QStringLiteral("S");
            grid << r;
        }
        SaveSensitivityRows(Sample, 1, grid, QStringLiteral("Escherichia coli"), qv::UserName);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ?"), {Sample}), 3);
        for (const char* name : {"gentamicin", "Amikacin"}) {
            const db::Row r = row(QStringLiteral("SELECT AntibioticCode FROM Sensitivities WHERE SampleID = ? AND Antibiotic = ?"),
                                  {Sample, QLatin1String(name)});
            // The grid's save and the single look-up must agree, or a later save would write the
            // same antibiotic under a second code.
            QCOMPARE(r[0].toString(), AntibioticCodeFor(QLatin1String(name)));
        }
        QCOMPARE(AntibioticCodeFor(QStringLiteral("gentamicin")), QStringLiteral("GEN"));
        QCOMPARE(AntibioticCodeFor(QStringLiteral("Amikacin")), QStringLiteral("AMK"));
        // The two without a code share the "???" row: the last one written stands.
        QCOMPARE(row(QStringLiteral("SELECT Antibiotic FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = '?\?\?'"),
                     {Sample})[0].toString(),
                 QStringLiteral("Not Listed"));
    }

    void savedRowsKeepCreationAndValidation()
    {
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 1);
        addAntibiotic(QStringLiteral("Mystery A"), QString(), 2);
        addAntibiotic(QStringLiteral("Mystery B"), QStringLiteral(" "), 3);
        AbRow gent;
        gent.name = QStringLiteral("Gentamicin");
        gent.rsi = QStringLiteral("S");
        gent.report = ReportMark::Tick;
        SaveSensitivityRows(Sample, 1, {gent}, QStringLiteral("Escherichia coli"), qv::UserName);
        // The name is changed behind the code's back so that the second save can be seen to keep
        // it.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET UserName = 'Earlier'"));
        gent.rsi = QStringLiteral("R");
        // An undecided mark is stored as null, not as 0, which would load as a cross.
        gent.report = ReportMark::None;
        SaveSensitivityRows(Sample, 1, {gent}, QStringLiteral("Escherichia coli"), qv::UserName);
        db::Row r = row(QStringLiteral("SELECT * FROM Sensitivities WHERE SampleID = ?"), {Sample});
        QCOMPARE(r[QStringLiteral("RSI")].toString(), QStringLiteral("R"));
        QVERIFY(r[QStringLiteral("Report")].isNull());
        // The result was changed by another user, yet the row keeps the name it had: a plain save
        // updates the result and leaves the row's creator.
        QCOMPARE(r[QStringLiteral("UserName")].toString(), QStringLiteral("Earlier"));
        QCOMPARE(r[QStringLiteral("AntibioticCode")].toString(), QStringLiteral("GEN"));

        MarkSensitivitiesValid(Sample, true, QStringLiteral("Validator"));
        // Marked and withdrawn in turn. The withdrawal has to clear the authoriser along with the
        // mark, or the row would name someone for a result that is not valid.
        MarkSensitivitiesValid(Sample, false, QStringLiteral("Validator"));
        r = row(QStringLiteral("SELECT * FROM Sensitivities WHERE SampleID = ?"), {Sample});
        QCOMPARE(r[QStringLiteral("Valid")].toInt(), 0);
        QVERIFY(r[QStringLiteral("AuthoriserCode")].trimmed().isEmpty());

        // Two antibiotics without a code would share the "???" row.
        AbRow a, b;
        a.name = QStringLiteral("Mystery A");
        b.name = QStringLiteral("Mystery B");
        QCOMPARE(SharedUnknownCodes({gent, a}), QStringList());
        // From two on, all that would share the row are named. The missing code of A and the blank
        // one of B count alike, and Gentamicin between them is left out.
        QCOMPARE(SharedUnknownCodes({a, gent, b}), (QStringList{QStringLiteral("Mystery A"), QStringLiteral("Mystery B")}));

        // Hand-set report marks: one row per sample, antibiotic and isolate.
        SetAsForced(Sample, 2, QStringLiteral("Gentamicin"), true);
        // The second call finds the row of the first and changes its mark, which leaves one row
        // with Report 0.
        SetAsForced(Sample, 2, QStringLiteral("Gentamicin"), false);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE Report = 0"), {}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport"), {}), 1);
    }

    // A save writes only what the user changed: rows written by the analyser
    // link (Forced and Secondary blank) and saved again as loaded leave no
    // audit copy, and a changed result keeps its blanks beside the change.
    void aSaveWritesOnlyWhatChanged()
    {
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 1);
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 2);
        addPanelRow(QStringLiteral("Urine"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        addPanelRow(QStringLiteral("Urine"), QStringLiteral("Coliforms"), QStringLiteral("Gentamicin"), 2);
        // The rows are inserted without Forced, Secondary and CPOFlag, so these are null.
        // addStored() would write 0 into the first two and hide the case.
        for (const auto& [code, name, rsi] : {std::tuple{"AMO", "Amoxicillin", "R"}, std::tuple{"GEN", "Gentamicin", "S"}})
            db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                       {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 1},
                        {QStringLiteral("AntibioticCode"), QString::fromLatin1(code)},
                        {QStringLiteral("Antibiotic"), QString::fromLatin1(name)},
                        {QStringLiteral("Organism"), QStringLiteral("Escherichia coli")},
                        {QStringLiteral("RSI"), QString::fromLatin1(rsi)}, {QStringLiteral("Report"), 1}});
        // Counts the audit copies. A stored row that is written again leaves one, so an unchanged
        // count means that nothing was written.
        const auto audited = [] { return count(QStringLiteral("SELECT COUNT(*) FROM SensitivitiesAudit"), {}); };
        const int before = audited();

        // Loaded without the automatic report, so the grid holds the stored marks and nothing the
        // rules added.
        AbRows grid = LoadSensitivities(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Urine"), false);
        QCOMPARE(grid.size(), 2);
        SaveSensitivityRows(Sample, 1, grid, QStringLiteral("Escherichia coli"), qv::UserName);
        QCOMPARE(audited(), before);

        // Row 1 is Gentamicin by its list order. Its change from "S" to "R" must give one audit
        // copy and not two, so Amoxicillin is not written along with it.
        grid[1].rsi = QStringLiteral("R");
        SaveSensitivityRows(Sample, 1, grid, QStringLiteral("Escherichia coli"), qv::UserName);
        QCOMPARE(audited(), before + 1);
        const db::Row gen = row(QStringLiteral("SELECT * FROM Sensitivities WHERE AntibioticCode = 'GEN'"), {});
        QCOMPARE(gen[QStringLiteral("RSI")].toString(), QStringLiteral("R"));
        // The grid holds a plain false for these flags. The save must not take null against false
        // for a difference and write a 0.
        QVERIFY(gen[QStringLiteral("Forced")].isNull() && gen[QStringLiteral("Secondary")].isNull());
        QVERIFY(gen[QStringLiteral("CPOFlag")].isNull());
        // A row the user marked forced is a change.
        grid[0].forced = true;
        SaveSensitivityRows(Sample, 1, grid, QStringLiteral("Escherichia coli"), qv::UserName);
        QCOMPARE(row(QStringLiteral("SELECT Forced FROM Sensitivities WHERE AntibioticCode = 'AMO'"), {})[0].toInt(), 1);
    }

    void secondaryPanelAndPickedRows()
    {
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 1);
        // The 0 stands in the pregnancy column, and the child's permission is left empty.
        addAntibiotic(QStringLiteral("Colistin"), QStringLiteral("COL"), 2, QVariant(), 0);
        addAntibiotic(QStringLiteral("Tigecycline"), QStringLiteral("TIG"), 3);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1,
                    QStringLiteral("S"));
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Coliforms"), QStringLiteral("Colistin"), 2,
                    QStringLiteral("S"));
        AbRow amox;
        amox.name = QStringLiteral("Amoxicillin");
        PanelRules rules;
        rules.patient.pregnant = true;
        // The last argument is the grid as it stands. Amoxicillin is on the secondary panel but in
        // the grid already, so Colistin alone comes back, and only the new rows are returned.
        const AbRows added = SecondaryPanel(Sample, 1, QStringLiteral("Coliforms"), QStringLiteral("Wound"), rules, {amox});
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].name, QStringLiteral("Colistin"));
        QVERIFY(added[0].secondary);
        // The patient's exclusions apply to secondary rows as they do to the primary panel:
        // flagged and crossed from the start.
        QCOMPARE(added[0].cpo, QStringLiteral("P"));
        QCOMPARE(added[0].report, ReportMark::Cross);

        AbRow tig;
        tig.name = QStringLiteral("Tigecycline");
        tig.rsi = QStringLiteral("I");
        tig.forced = true;
        tig.report = ReportMark::Cross;
        SaveSensitivityRows(Sample, 3, {tig}, QString(), qv::UserName);
        // When an antibiotic is picked into a grid again, its stored values come back with it, so
        // the result, the mark and the forced flag are not lost.
        const AbRow picked = PickedRow(Sample, 3, QStringLiteral("Tigecycline"));
        QVERIFY(picked.forced);
        QCOMPARE(picked.rsi, QStringLiteral("I"));
        QCOMPARE(picked.report, ReportMark::Cross);
        // The map holds the rows as they were read. The deletion takes its antibiotic out of the
        // map too, so that the caller's picture stays in step with the table.
        QHash<QString, LoadedValues> read = StoredSensitivityRows(Sample, 3);
        DeleteSensitivities(Sample, 3, {QStringLiteral("Tigecycline")}, read);
        QVERIFY(read.isEmpty());
        // Without a stored row the picked one comes back with a blank result.
        QVERIFY(PickedRow(Sample, 3, QStringLiteral("Tigecycline")).rsi.isEmpty());
    }

    // The validation choice decides the sensitivities' marks and whether the
    // MRSA name is given; the isolates and grid are stored whichever it is.
    void cultureSaveFollowsTheValidationChoice_data()
    {
        QTest::addColumn<CultureValidation>("choice");
        // The mark and authoriser here are those of the rows counted in the test. Keep finds
        // isolate 3's row under "Earlier", Validate finds isolate 1's under "Validator", and
        // Withdraw finds both, without mark or name, so the count is 1, 1 and 2.
        QTest::addColumn<int>("valid");
        QTest::addColumn<QString>("authoriser");
        QTest::addColumn<QString>("organism");
        QTest::newRow("a plain save keeps the stored validation and names the MRSA")
            << CultureValidation::Keep << 1 << QStringLiteral("Earlier")
            << QStringLiteral("Staphylococcus aureus (MRSA)");
        QTest::newRow("validation marks the sensitivities shown valid under the user")
            << CultureValidation::Validate << 1 << QStringLiteral("Validator")
            << QStringLiteral("Staphylococcus aureus");
        QTest::newRow("withdrawal leaves no sensitivity valid and no authoriser")
            << CultureValidation::Withdraw << 0 << QString() << QStringLiteral("Staphylococcus aureus");
    }
    void cultureSaveFollowsTheValidationChoice()
    {
        QFETCH(CultureValidation, choice);
        QFETCH(int, valid);
        QFETCH(QString, authoriser);
        QFETCH(QString, organism);
        addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
        // Isolate 2 will be emptied by the grid and isolate 3 is not in it, so the two stored rows
        // should meet different ends.
        addStored(2, QStringLiteral("OXA"), QStringLiteral("Oxacillin"), QStringLiteral("S"), 1);
        addStored(3, QStringLiteral("OXA"), QStringLiteral("Oxacillin"), QStringLiteral("S"), 1);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Earlier'"));
        SaveIsolate(Sample, 2, {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false},
                    QStringLiteral("Earlier"));

        // The grid stores isolate 1 with a resistant oxacillin and an empty isolate 2. The
        // returned list holds the isolates renamed on the way, which happens only with Keep.
        const QList<int> renamed = SaveCulture(staphGrid(), choice, QStringLiteral("Validator"));

        QCOMPARE(renamed, choice == CultureValidation::Keep ? QList<int>{1} : QList<int>{});
        QCOMPARE(LoadIsolates(Sample, 1, 4).keys(), QList<int>{1}); // the emptied isolate is gone
        // One isolate row is left for the sample, so the query needs no isolate number.
        const db::Row isolate = row(QStringLiteral("SELECT * FROM Isolates WHERE SampleID = ?"), {Sample});
        QCOMPARE(isolate[QStringLiteral("OrganismName")].toString(), organism);
        QCOMPARE(isolate[QStringLiteral("Qualifier")].toString(), QStringLiteral("Heavy growth"));
        QCOMPARE(isolate[QStringLiteral("UserName")].toString(), QStringLiteral("Validator"));
        // Isolate 1's new row and isolate 3's stored one: isolate 2's went with it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ?"), {Sample}), 2);
        // Isolate 3, which the grid does not carry, keeps its validation
        // unless it is withdrawn.
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND COALESCE(Valid, 0) = ? "
                                 "AND COALESCE(AuthoriserCode, '') = ?"),
                  {Sample, valid, authoriser}),
            choice == CultureValidation::Withdraw ? 2 : 1);
        // The count above does not say which isolate it found. This shows that a validation leaves
        // the authoriser of a row the grid does not carry.
        if (choice == CultureValidation::Validate)
            QCOMPARE(row(QStringLiteral("SELECT AuthoriserCode FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = 3"),
                         {Sample})[0]
                         .toString(),
                     QStringLiteral("Earlier"));
        QCOMPARE(row(QStringLiteral("SELECT UserName FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = 1"),
                     {Sample})[0]
                     .toString(),
                 QStringLiteral("Validator"));
    }

    // A validated result whose antibiotic left the panel since is still
    // printed when it belongs to the isolate's present organism: the grid
    // shows it after the panel. A validation marks valid exactly what the
    // grids show, never a result the validator could not see (one never
    // validated off the panel, one left from an earlier organism, another
    // isolate's), which the report would then print.
    void gridShowsAndValidatesWhatTheReportPrints_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a result of the panel is shown and validated") << QStringLiteral("AMO") << true;
        QTest::newRow("a validated result of the present organism off the panel is shown and validated")
            << QStringLiteral("GEN") << true;
        // CIP was stored for Klebsiella pneumoniae while the isolate is now Escherichia coli. The
        // organism table puts both in Coliforms, so the result still belongs to the present group.
        QTest::newRow("a validated result of another organism of the present group is shown and validated")
            << QStringLiteral("CIP") << true;
        QTest::newRow("a result off the panel never validated stays hidden and unvalidated")
            << QStringLiteral("TOB") << false;
        QTest::newRow("a result left from an earlier organism stays hidden and unvalidated")
            << QStringLiteral("VAN") << false;
        QTest::newRow("another isolate's result stays unvalidated") << QStringLiteral("TIG") << false;
    }
    void gridShowsAndValidatesWhatTheReportPrints()
    {
        QFETCH(QString, code);
        QFETCH(bool, shown);
        addAntibiotic(QStringLiteral("Amoxicillin"), QStringLiteral("AMO"), 1);
        addAntibiotic(QStringLiteral("Ciprofloxacin"), QStringLiteral("CIP"), 2);
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 3);
        addAntibiotic(QStringLiteral("Tobramycin"), QStringLiteral("TOB"), 4);
        addAntibiotic(QStringLiteral("Vancomycin"), QStringLiteral("VAN"), 5);
        addAntibiotic(QStringLiteral("Tigecycline"), QStringLiteral("TIG"), 6);
        // Amoxicillin is the whole panel. Whatever else shows up in the grid got there by its
        // validation and its organism.
        addPanelRow(QStringLiteral("Wound"), QStringLiteral("Coliforms"), QStringLiteral("Amoxicillin"), 1);
        // Without this row nothing would tie Klebsiella to the Coliforms group, and the CIP result
        // could not be told from one of a foreign organism.
        db::insert(qvtest::conn(), QStringLiteral("Organisms"),
                   {{QStringLiteral("Name"), QStringLiteral("Klebsiella pneumoniae")},
                    {QStringLiteral("GroupName"), QStringLiteral("Coliforms")}});
        SaveIsolate(Sample, 1, {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false},
                    QStringLiteral("Earlier"));
        // Stores a result through addStored() and then sets what that helper leaves out: the
        // organism, the validation and its authoriser. The result, mark and user are the same for
        // each row, so only organism, validation, panel and isolate decide.
        auto store = [](int isolate, const QString& c, const QString& name, const QString& organism, int valid) {
            addStored(isolate, c, name, QStringLiteral("S"), 1);
            db::exec(qvtest::conn(),
                     QStringLiteral("UPDATE Sensitivities SET Organism = ?, Valid = ?, AuthoriserCode = ? "
                                    "WHERE IsolateNumber = ? AND AntibioticCode = ?"),
                     {organism, valid, valid ? QStringLiteral("Earlier") : QString(), isolate, c});
        };
        store(1, QStringLiteral("AMO"), QStringLiteral("Amoxicillin"), QStringLiteral("Escherichia coli"), 0);
        store(1, QStringLiteral("GEN"), QStringLiteral("Gentamicin"), QStringLiteral("Escherichia coli"), 1);
        store(1, QStringLiteral("CIP"), QStringLiteral("Ciprofloxacin"), QStringLiteral("Klebsiella pneumoniae"), 1);
        // The same organism as GEN and also off the panel; the missing validation is the one
        // difference between them.
        store(1, QStringLiteral("TOB"), QStringLiteral("Tobramycin"), QStringLiteral("Escherichia coli"), 0);
        store(1, QStringLiteral("VAN"), QStringLiteral("Vancomycin"), QStringLiteral("Staphylococcus aureus"), 0);
        store(5, QStringLiteral("TIG"), QStringLiteral("Tigecycline"), QStringLiteral("Escherichia coli"), 0);

        const QMap<int, QString> groups{{1, QStringLiteral("Coliforms")}};
        const QMap<int, IsolateGrid> grids = LoadSensitivityGrids(Sample, groups, QStringLiteral("Wound"), true);
        const QString name = AntibioticNameFor(code);
        const AbRow* r = find(grids[1].rows, name);
        // find() gives null for a hidden result, so its presence is compared with the expectation
        // before the row is looked into.
        QCOMPARE(r != nullptr, shown);
        if (r) {
            QCOMPARE(r->rsi, QStringLiteral("S"));
            QCOMPARE(r->report, ReportMark::Tick);
        }

        // The grid is put together as after a load: the entry and rows to save stand beside what
        // was read, in loaded and loadedRows. asRead says that these are filled, so the save can
        // compare with them.
        CultureGrid grid;
        grid.sample = Sample;
        // The site is needed for the save to know which panel the grid was shown with.
        grid.panelSite = QStringLiteral("Wound");
        CultureIsolate& isolate = grid.isolates[1];
        isolate.entry = LoadIsolates(Sample, 1, 1).value(1);
        isolate.loaded = LoadIsolateRows(Sample, 1, 1).value(1);
        isolate.rows = grids[1].rows;
        isolate.loadedRows = grids[1].stored;
        grid.asRead = true;
        // Grid and save belong together here. The rows validated are those that the load above put
        // into the grid, so a result missing there must keep its old state.
        SaveCulture(grid, CultureValidation::Validate, QStringLiteral("Validator"));

        const db::Row stored = row(QStringLiteral("SELECT Valid, AuthoriserCode, UserName, RSI, Antibiotic "
                                                  "FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = ?"),
                                   {Sample, code});
        // For a hidden result both mark and authoriser stay empty, as these rows were stored
        // without a validation.
        QCOMPARE(stored[QStringLiteral("Valid")].toInt(), shown ? 1 : 0);
        QCOMPARE(stored[QStringLiteral("AuthoriserCode")].trimmed(), shown ? QStringLiteral("Validator") : QString());
        // Shown as stored: validating rewrites no result.
        QCOMPARE(stored[QStringLiteral("UserName")].toString(), QStringLiteral("Bench"));
        QCOMPARE(stored[QStringLiteral("RSI")].toString(), QStringLiteral("S"));
        QCOMPARE(stored[QStringLiteral("Antibiotic")].toString(), name);
    }

    // What the user refused to delete stays, and the blood-culture screen,
    // which shows no qualifier, keeps the stored one and records its user on
    // a sensitivity saved again.
    void cultureSaveKeepsWhatTheScreenDoesNotOwn()
    {
        addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
        SaveIsolate(Sample, 1, {QStringLiteral("Staphylococci"), QStringLiteral("Staphylococcus aureus"),
                                QStringLiteral("Scanty"), false},
                    QStringLiteral("Earlier"));
        SaveIsolate(Sample, 2, {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false},
                    QStringLiteral("Earlier"));
        addStored(1, QStringLiteral("OXA"), QStringLiteral("Oxacillin"), QStringLiteral("S"), 1);
        // addStored() writes "Bench"; another name makes the change of user at the end visible on
        // its own.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET UserName = 'Earlier'"));
        CultureGrid grid = staphGrid();
        // The flag alters three things checked below: the qualifier is not taken from the grid,
        // the MRSA name is not given by the save, and the saved sensitivity records the user.
        grid.bloodCulture = true;
        // An empty qualifier as the screen would hand it over. In a plain save this would be a
        // change and would clear "Scanty".
        grid.isolates[1].entry.qualifier.clear();
        // The entry of isolate 2 is empty, which would delete it. keepStored stands for the user's
        // refusal and overrides that.
        grid.isolates[2].keepStored = true;

        // Isolate 1 has a resistant oxacillin and the choice is Keep, which renames in a plain
        // save. The list is empty because of the blood-culture flag.
        QCOMPARE(SaveCulture(grid, CultureValidation::Keep, QStringLiteral("Validator")), QList<int>{});

        const auto stored = LoadIsolates(Sample, 1, 4);
        QCOMPARE(stored.keys(), (QList<int>{1, 2}));
        QCOMPARE(stored[1].qualifier, QStringLiteral("Scanty"));
        QCOMPARE(stored[1].organism, QStringLiteral("Staphylococcus aureus")); // renamed when the screen loads
        QCOMPARE(stored[2].organism, QStringLiteral("Escherichia coli"));
        QCOMPARE(row(QStringLiteral("SELECT UserName FROM Sensitivities WHERE SampleID = ?"), {Sample})[0].toString(),
                 QStringLiteral("Validator"));
    }

    // A save writes an isolate only when the user changed it: one saved as
    // it stands keeps its row (saver, time) and leaves no audit copy.
    void cultureSaveWritesOnlyChangedIsolates_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing changed: no row written") << QString() << false;
        // Texts are compared without their outer blanks, so the padded organism below counts as
        // the stored one.
        QTest::newRow("blanks around a stored text are no change") << QStringLiteral("blanks") << false;
        QTest::newRow("another organism is written") << QStringLiteral("organism") << true;
        QTest::newRow("another qualifier is written") << QStringLiteral("qualifier") << true;
        QTest::newRow("marked non-reportable is written") << QStringLiteral("nonReportable") << true;
    }
    void cultureSaveWritesOnlyChangedIsolates()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
        // Stored as the laboratory's older rows hold it: no non-reportable mark at all.
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus aureus")},
                    {QStringLiteral("Qualifier"), QStringLiteral("Heavy growth")},
                    {QStringLiteral("UserName"), QStringLiteral("Earlier")}});
        addStored(1, QStringLiteral("OXA"), QStringLiteral("Oxacillin"), QStringLiteral("S"), 1);
        CultureGrid grid = staphGrid();
        // Isolate 2 is taken out so that the audit count speaks of isolate 1 alone.
        grid.isolates.remove(2);
        // The rows are loaded rather than taken from staphGrid(), whose resistant oxacillin would
        // be a change in itself.
        grid.isolates[1].rows = LoadSensitivities(Sample, 1, QStringLiteral("Staphylococci"), QStringLiteral("Wound"), false);
        // A reference into the grid, so each branch below edits the entry that will be saved. For
        // an empty change the entry stays as staphGrid() made it, which equals the stored row.
        IsolateEntry& e = grid.isolates[1].entry;
        if (change == QLatin1String("blanks"))
            e.organism = QStringLiteral(" Staphylococcus aureus ");
        else if (change == QLatin1String("organism"))
            e.organism = QStringLiteral("Staphylococcus epidermidis");
        else if (change == QLatin1String("qualifier"))
            e.qualifier = QStringLiteral("Scanty");
        else if (change == QLatin1String("nonReportable"))
            e.nonReportable = true;
        const qint64 auditBefore = count(QStringLiteral("SELECT COUNT(*) FROM IsolatesAudit"), {});

        SaveCulture(grid, CultureValidation::Keep, QStringLiteral("Validator"));

        // A changed isolate leaves one audit copy of its former row; an unchanged one leaves none,
        // because no update reaches the table.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IsolatesAudit"), {}) - auditBefore, qint64(written ? 1 : 0));
        const db::Row isolate = row(QStringLiteral("SELECT * FROM Isolates WHERE SampleID = ?"), {Sample});
        // For an isolate the saver is replaced on a change, unlike a sensitivity in a plain save,
        // which keeps its first user.
        QCOMPARE(isolate[QStringLiteral("UserName")].toString(),
                 written ? QStringLiteral("Validator") : QStringLiteral("Earlier"));
        // A column nobody changed keeps its blank, written or not.
        QCOMPARE(isolate[QStringLiteral("NonReportable")].isNull(), change != QLatin1String("nonReportable"));
        // Nor is an unchanged sensitivity written again.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SensitivitiesAudit"), {}), qint64(0));
    }

    // Two workstations saving a site's first culture at once both find the
    // site without a panel of its own: the site still gets one copy.
    void firstSavesAtOnceCopyThePanelOnce()
    {
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Staphylococci"), QStringLiteral("Oxacillin"), 1);
        addPanelRow(QStringLiteral("Generic"), QStringLiteral("Staphylococci"), QStringLiteral("Gentamicin"), 2);
        // Holds the main thread back until the other one has copied but not yet committed. Without
        // it either thread might finish before the other began, and nothing would overlap.
        std::latch copied(1);
        // The thread reports through this flag because QVERIFY inside the lambda would only leave
        // the lambda. The flag is checked on the test's own thread after the join.
        std::atomic<bool> opened{true};
        std::thread other([&] {
            // The thread opens a connection of its own. The two copies must run in separate
            // transactions, as they would from two workstations.
            db::Connection c;
            if (!qvtest::openSecond(c)) {
                opened = false;
                // Counted down on failure as well, or the main thread would wait for ever.
                copied.count_down();
                return;
            }
            {
                db::Transaction tx(c);
                CopyGenericPanels(QStringLiteral("Wound"), {QStringLiteral("Staphylococci")}, c);
                copied.count_down();
                // Keeps the transaction open for 300 ms, so that the copy on the main thread
                // starts while these rows are written but not committed.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                tx.commit();
            }
            c.close();
        });
        copied.wait();
        {
            db::Transaction tx;
            // This copy cannot see the uncommitted rows, so it may also take the site for one
            // without a panel. Both copies must come through without an error, and the rows must
            // be there once.
            CopyGenericPanels(QStringLiteral("Wound"), {QStringLiteral("Staphylococci")});
            tx.commit();
        }
        // Joined before the first check. A failed QVERIFY returns from the slot, and destroying a
        // thread that is still joinable ends the program.
        other.join();
        QVERIFY(opened);
        // Two rows are one copy of the Generic panel; four would mean that both savers copied it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ABDefinitions WHERE Site = 'Wound'"), {}), qint64(2));
        QCOMPARE(names(LoadSensitivities(Sample, 1, QStringLiteral("Staphylococci"), QStringLiteral("Wound"), false)),
                 (QStringList{QStringLiteral("Oxacillin"), QStringLiteral("Gentamicin")}));
    }

    // An older database without the panel's key, whose site panel was copied
    // twice: the upkeep keeps one row of each antibiotic and makes the key.
    void upkeepKeepsOneRowOfADoubledPanel()
    {
        db::Connection& c = qvtest::conn();
        // The key has to go first, since it would refuse the second copy of each row.
        db::exec(c, QStringLiteral("DROP INDEX ux_abdefinitions_site_organismgroup_prisec_antibioticname"));
        // The doubles are of two kinds: Oxacillin with list orders 1 and 2, and Gentamicin with
        // order 2 both times. The upkeep has to settle on one row even where the copies are alike.
        for (int copy = 0; copy < 2; ++copy) {
            addPanelRow(QStringLiteral("Wound"), QStringLiteral("Staphylococci"), QStringLiteral("Oxacillin"), 1 + copy);
            addPanelRow(QStringLiteral("Wound"), QStringLiteral("Staphylococci"), QStringLiteral("Gentamicin"), 2);
        }
        addPanelRow(QStringLiteral("Wound"), QStringLiteral("Staphylococci"), QStringLiteral("Gentamicin"), 3,
                    QStringLiteral("S")); // the other list: no double
        // The same group and antibiotic at another site is no double either, since the site is
        // part of the key.
        addPanelRow(QStringLiteral("Urine"), QStringLiteral("Staphylococci"), QStringLiteral("Oxacillin"), 1);
        qv::UpkeepPanelKey();
        qv::UpkeepPanelKey(); // a second start changes nothing
        // The upkeep reports trouble in the error log, so an empty log shows that both runs went
        // through.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog"), {}), qint64(0));
        QStringList left;
        for (const db::Row& r : db::rows(c, QStringLiteral("SELECT Site, PriSec, AntibioticName, ListOrder FROM ABDefinitions "
                                                           "ORDER BY Site, PriSec, AntibioticName")))
            left << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(QLatin1Char(' '));
        // Six rows have become four. Of the two Oxacillin rows the one with list order 1 is kept,
        // the lower place.
        QCOMPARE(left, (QStringList{QStringLiteral("Urine P Oxacillin 1"), QStringLiteral("Wound P Gentamicin 2"),
                                    QStringLiteral("Wound P Oxacillin 1"), QStringLiteral("Wound S Gentamicin 3")}));
        // The key holds from now on.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, addPanelRow(QStringLiteral("WOUND"), QStringLiteral("staphylococci"),
                                                           QStringLiteral("OXACILLIN"), 4));
    }

    // A grid that fails half-way leaves the isolates as they were.
    void cultureSaveIsOneTransaction()
    {
        addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
        // Isolate 2 is stored beforehand because the grid empties it: a save that was not undone
        // would have deleted it and added isolate 1.
        SaveIsolate(Sample, 2, {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false},
                    QStringLiteral("Earlier"));
        {
            // Refusing inserts into Sensitivities hits the save when it comes to store the
            // oxacillin row. The block ends before the checks, so the reads below run without the
            // refusal.
            RefuseWrites refuse(QStringLiteral("Sensitivities"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(
                db::SqlError, SaveCulture(staphGrid(), CultureValidation::Validate, QStringLiteral("Validator")));
        }
        const auto stored = LoadIsolates(Sample, 1, 4);
        // Isolate 2 is back and isolate 1 is absent, so both the deletion and the insertion were
        // rolled back with the failed row.
        QCOMPARE(stored.keys(), QList<int>{2});
        QCOMPARE(stored[2].organism, QStringLiteral("Escherichia coli"));
    }

    void lookUps()
    {
        // Codes may be stored with blanks around them, and the look-up gives them trimmed.
        addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral(" GEN "), 1);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Antibiotics SET ReportName = 'Gent'"));
        QCOMPARE(AntibioticCodeFor(QStringLiteral("Gentamicin")), QStringLiteral("GEN"));
        QCOMPARE(AntibioticCodeFor(QStringLiteral("Unknown")), QStringLiteral("???"));
        QCOMPARE(AntibioticNameFor(QStringLiteral("XYZ")), QStringLiteral("XYZ"));
        QCOMPARE(AntibioticRerportNameFor(QStringLiteral("XYZ")), QStringLiteral("XYZ"));
    }
};

QV_TEST(TestCulture)

} // namespace tst_cultureFile

#include "tst_culture.moc"
