// The cumulative histories side by side, as the laboratory knows each member:
// the result count each starts at, what the date-range refresh does with a
// From after the To, and what a count text none of the offered ones shows.
#include "CumulativeFixture.h"
#include "db/StatementCount.h"
#include "frame/widgets/BoxHook.h"
#include "history/Cumulative.h"
#include "history/screens/frmFullBga.h"
#include "history/screens/frmFullBio.h"
#include "history/screens/frmFullCoag.h"
#include "history/screens/frmFullEnd.h"
#include "history/screens/frmFullExt.h"
#include "history/screens/frmFullHaem.h"
#include "history/screens/frmFullImm.h"
#include "history/screens/frmFullParaImm.h"
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace cumtest;

namespace tst_historymembers {

// Runs the same checks over several cumulative history screens by naming each screen with a
// string. A _data slot lists the screen names with the expected values, openMember turns a name
// into the screen type for openHistory, and the test then works through the common
// CumulativeHistory reference. Two tests also look the name up with cumulativeMember and compare
// that entry with the expected value and with what the open screen does. Samples have to be stored
// before the screen is opened, because the grid is read straight afterwards.
qv::CumulativeHistory& openMember(const QString& screen)
{
    if (screen == QLatin1String("frmFullBio"))
        return openHistory<qv::frmFullBio>();
    if (screen == QLatin1String("frmFullImm"))
        return openHistory<qv::frmFullImm>();
    if (screen == QLatin1String("frmFullParaImm"))
        return openHistory<qv::frmFullParaImm>();
    if (screen == QLatin1String("frmFullEnd"))
        return openHistory<qv::frmFullEnd>();
    if (screen == QLatin1String("frmFullExt"))
        return openHistory<qv::frmFullExt>();
    if (screen == QLatin1String("frmFullHaem"))
        return openHistory<qv::frmFullHaem>();
    if (screen == QLatin1String("frmFullCoag"))
        return openHistory<qv::frmFullCoag>();
    // frmFullBga has no comparison of its own, so a name that matches nothing above ends here too;
    // the tables must spell the names exactly.
    return openHistory<qv::frmFullBga>();
}

// One sample of the patient today in each department the tables below look at.
void samplesOfEveryDepartment()
{
    const QDateTime today(QDate::currentDate(), QTime(9, 0));
    // Each sample gets a result in one department: 1 biochemistry, 2 endocrinology, 3 haematology,
    // 4 coagulation, 5 immunology. A history showing one sample has therefore left the other four
    // out.
    for (qint64 id = 1; id <= 5; ++id)
        addSample(id, today);
    addBio(1, QStringLiteral("NA"), QStringLiteral("140"), true, today);
    db::exec(0, "INSERT INTO EndResults (SampleID, Code, Result, Valid, RunTime, SampleType) VALUES (2, 'TSH', '2', 1, ?, 'S')",
             {today});
    db::exec(0, "INSERT INTO HaemResults (SampleID, WBC, Valid, RunDateTime) VALUES (3, '7.5', 1, ?)", {today});
    // The result below refers to this definition by code '5' and units 'secs', so both must agree.
    // The age band of 43830 days is 120 years of 365.25 days.
    db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP, InUse, AgeFromDays, AgeToDays, MaleLow, "
                "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, Hospital) "
                "VALUES ('5', 'PT', 'secs', 1, 1, 0, 43830, 10, 14, 10, 14, 0, 100, 1, 'Pellbrook')");
    db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Units, Result, Valid, RunDate, RunTime) "
                "VALUES (4, '5', 'secs', '12', 1, ?, ?)",
             {today.date(), today});
    db::exec(0, "INSERT INTO ImmResults (SampleID, Code, Result, Valid, RunTime, SampleType) VALUES (5, 'IGG', '9', 1, ?, 'S')",
             {today});
}

} // namespace tst_historymembers

class TestHistoryMembers : public QObject {
    Q_OBJECT
private slots:
    void init() { startScreenTest(); }
    void cleanup()
    {
        // The same eight types openMember can open; a type added there belongs here as well, or
        // its screen stays loaded into the next row.
        unloadScreens<qv::frmFullBio, qv::frmFullImm, qv::frmFullParaImm, qv::frmFullEnd, qv::frmFullExt,
                      qv::frmFullHaem, qv::frmFullCoag, qv::frmFullBga>();
        // The refresh test compares the whole list of box texts, so messages must not carry over
        // from one row to the next.
        qv::BoxHook::reset();
    }

    // The result count each member opens on is the laboratory's for it.
    void resultCountStartsAsEachMemberKnowsIt_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("start");
        QTest::newRow("biochemistry starts at All") << "frmFullBio" << "All";
        QTest::newRow("immunology starts at All") << "frmFullImm" << "All";
        QTest::newRow("paraprotein starts at First 5") << "frmFullParaImm" << "First 5";
        QTest::newRow("endocrinology starts at All") << "frmFullEnd" << "All";
        QTest::newRow("external tests start at All") << "frmFullExt" << "All";
        // The comparison is case sensitive: haematology spells it "ALL" where the others have
        // "All".
        QTest::newRow("haematology starts at ALL") << "frmFullHaem" << "ALL";
        QTest::newRow("coagulation starts at All") << "frmFullCoag" << "All";
        QTest::newRow("blood gas starts at All") << "frmFullBga" << "All";
    }
    void resultCountStartsAsEachMemberKnowsIt()
    {
        QFETCH(QString, screen);
        QFETCH(QString, start);
        // The member entry is checked before the screen, so a failure tells whether the entry or
        // the opened combo box is off. For paraprotein both must read "First 5".
        QCOMPARE(QString::fromLatin1(qv::history::cumulativeMember(screen)->startCount), start);
        QCOMPARE(tst_historymembers::openMember(screen).cmbResultCount->currentText(), start);
    }

    // The biochemistry refresh refuses a From after the To and keeps what it
    // showed; the members without the check search the empty range and show
    // no samples, without a message.
    void refreshWithFromAfterTo_data()
    {
        QTest::addColumn<QString>("screen");
        // One flag decides three expectations: the checksDateOrder setting, the message and the
        // number of samples left.
        QTest::addColumn<bool>("refused");
        QTest::newRow("biochemistry refuses and keeps its samples") << "frmFullBio" << true;
        QTest::newRow("endocrinology shows no samples") << "frmFullEnd" << false;
        QTest::newRow("haematology shows no samples") << "frmFullHaem" << false;
        QTest::newRow("coagulation shows no samples") << "frmFullCoag" << false;
    }
    void refreshWithFromAfterTo()
    {
        QFETCH(QString, screen);
        QFETCH(bool, refused);
        tst_historymembers::samplesOfEveryDepartment();
        qv::CumulativeHistory& f = tst_historymembers::openMember(screen);
        // The baseline: without one sample before the refresh, neither 0 nor 1 afterwards would
        // say what the refresh did.
        QCOMPARE(int(f.grid().samples.size()), 1);
        QCOMPARE(qv::history::cumulativeMember(screen)->checksDateOrder, refused);
        // From is tomorrow and To is today, the smallest reversal. Today's sample at 09:00 lies
        // before From, so a search of this range finds nothing.
        f.dtFrom->setDate(QDate::currentDate().addDays(1));
        f.dtTo->setDate(QDate::currentDate());
        f.cmdRefresh->click();
        // The whole list is compared: a refusal shows exactly one box, and the other members show
        // none.
        QCOMPARE(qv::BoxHook::texts(), refused ? QStringList{QStringLiteral("From cannot be greater than To date")}
                                               : QStringList());
        QCOMPARE(int(f.grid().samples.size()), refused ? 1 : 0);
    }

    // A count text none of the offered ones: the endocrinology and immunology
    // histories show no samples; the others fill nothing and keep the grid.
    void unknownResultCount_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("samples");
        QTest::newRow("endocrinology shows no samples") << "frmFullEnd" << 0;
        QTest::newRow("immunology shows no samples") << "frmFullImm" << 0;
        QTest::newRow("biochemistry keeps its samples") << "frmFullBio" << 1;
        QTest::newRow("haematology keeps its samples") << "frmFullHaem" << 1;
    }
    void unknownResultCount()
    {
        QFETCH(QString, screen);
        QFETCH(int, samples);
        tst_historymembers::samplesOfEveryDepartment();
        qv::CumulativeHistory& f = tst_historymembers::openMember(screen);
        QCOMPARE(int(f.grid().samples.size()), 1);
        // No refresh is clicked after this, so the change of text alone has to make the screen
        // react. "Five" is close to "First 5" but is not one of the choices.
        f.cmbResultCount->setEditText(QStringLiteral("Five"));
        QCOMPARE(int(f.grid().samples.size()), samples);
    }

    // A history only reads: opening it, on the samples it shows, writes
    // nothing to the patient's records.
    void openingWritesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char* screen : {"frmFullBio", "frmFullImm", "frmFullParaImm", "frmFullEnd", "frmFullExt",
                                   "frmFullHaem", "frmFullCoag", "frmFullBga"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void openingWritesNothing()
    {
        QFETCH(QString, screen);
        // The fixture's own INSERTs run before recording starts, so they are not taken for writes
        // of the screen.
        tst_historymembers::samplesOfEveryDepartment();
        QStringList writes;
        int statements = 0;
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            ++statements;
            // The first word in capitals decides: "insert into X" gives INSERT and is kept, while
            // a SELECT is only counted.
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE"))
                writes << sql;
        });
        tst_historymembers::openMember(screen);
        // The recorder refers to writes and statements by reference, so it is removed before these
        // locals go out of scope.
        db::recordStatements({});
        // An empty list of writes means something only if the recorder saw the screen's statements
        // at all.
        QVERIFY(statements > 0);
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join(QLatin1Char('\n'))));
    }
};

QV_TEST(TestHistoryMembers)
#include "tst_historymembers.moc"
