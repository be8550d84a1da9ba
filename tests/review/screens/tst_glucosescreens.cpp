// The glucose tolerance screens offscreen: the patients of a day, the days of a
// name, one set's results and the queued report.
#include "../ReviewFixture.h"
#include "frame/core/Colours.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "review/Abnormals.h"
#include "review/GlucoseSeries.h"
#include "review/screens/GlucoseScreens.h"
#include "support/OpenScreen.h"
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace reviewtest;

namespace tst_glucosescreens {

// The screens are set to this date explicitly, so the tests do not depend on the day they are run.
const QDate Run(2024, 3, 12);

// Both sexes share the range 3 to 7.8, so 2.5 is low, 6 is within it and 12 is high. One decimal
// place makes a stored 5 show as 5.0. The tests below expect these figures, so a change here
// changes their flags and texts.
void definition(const QString& code)
{
    db::insert(db::Cnxn(0), "BioTestDefinitions",
               {{"Code", code},        {"ShortName", code}, {"LongName", code},   {"SampleType", "S"},
                {"DP", 1},             {"InUse", 1},        {"AgeFromDays", 0},   {"AgeToDays", 43830},
                {"MaleLow", 3},        {"MaleHigh", 7.8},   {"FemaleLow", 3},     {"FemaleHigh", 7.8},
                {"PlausibleLow", 0},   {"PlausibleHigh", 100}, {"PrintPriority", 1}, {"Printable", 1},
                {"Category", ""}});
}

// A sample of the run day taken at the hour given.
void sample(qint64 id, const QString& name, const QDate& dob, int hour = 9, const QString& chart = {})
{
    // The hour sets when the sample was taken, at a quarter past: 8 becomes 08:15, the time the
    // result lists show. An invalid date of birth is stored as null, which makes the patient
    // without one.
    db::insert(db::Cnxn(0), "Demographics",
               {{"SampleID", id},
                {"PatName", name},
                {"DoB", dob.isValid() ? QVariant(QDateTime(dob, QTime(0, 0))) : db::nullDateTime()},
                {"Chart", chart},
                {"Sex", "F"},
                {"Ward", "Ward 7"},
                {"Clinician", "DR WHO"},
                {"GP", "DR GP"},
                {"RunDate", QDateTime(Run, QTime(0, 0))},
                {"SampleDate", QDateTime(Run, QTime(hour, 15))},
                {"TimeTaken", QDateTime(Run, QTime(hour, 15))}});
}

// All results share the run time 11:00, so it cannot tell the points of a set apart; the times the
// screens show come from sample().
void result(qint64 id, const QString& code, const QString& value)
{
    db::insert(db::Cnxn(0), "BioResults",
               {{"SampleID", id},
                {"Code", code},
                {"Result", value},
                {"SampleType", "S"},
                {"RunDate", QDateTime(Run, QTime(0, 0))},
                {"RunTime", QDateTime(Run, QTime(11, 0))}});
}

// Row 0 is the heading and is left out. A list not yet filled gives one empty string for its blank
// row, while a search without a hit gives "None Found" in column 0.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// A count, and not a yes or no, lets a test notice when a second click queues the same report
// again.
int queued(const QString& letter)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE Department = ?"), {letter}).toInt();
}

// Tests open one of the two screens or none, so each is checked for being loaded before it is
// unloaded.
template <class T>
void unloadIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace tst_glucosescreens

namespace gl = tst_glucosescreens;

// The tests pick patients by row number in a list sorted by name: O'TEST MARY is row 1, SINGLE SUE
// row 2 and the two SMITH ANN rows 3 and 4. A patient added in init() with two results can shift
// these rows and break tests that look unrelated.
class TestGlucoseScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // A result becomes a point of a glucose set through its code, so the codes passed to
        // result() below have to match these four settings.
        qv::BIOCODEFORFASTGLUCOSE.setAll(QStringLiteral("GLF"));
        qv::BIOCODEFORGLUCOSE1.setAll(QStringLiteral("GL1"));
        qv::BIOCODEFORGLUCOSE2.setAll(QStringLiteral("GL2"));
        qv::BIOCODEFORGLUCOSE2P.setAll(QStringLiteral("GL2P"));
        for (const char* code : {"GLF", "GL1", "GL2"})
            gl::definition(QLatin1String(code));
        // Two patients of one name, told apart by their dates of birth.
        gl::sample(1, QStringLiteral("SMITH ANN"), QDate(1970, 5, 1), 8);
        gl::result(1, QStringLiteral("GLF"), QStringLiteral("5"));
        gl::sample(2, QStringLiteral("SMITH ANN"), QDate(1970, 5, 1), 10);
        // 12 lies above the upper limit of 7.8, so this point is the one that patientsOfTheDay
        // expects flagged and coloured.
        gl::result(2, QStringLiteral("GL1"), QStringLiteral("12"));
        gl::sample(3, QStringLiteral("SMITH ANN"), QDate(1980, 1, 1), 8);
        gl::result(3, QStringLiteral("GLF"), QStringLiteral("4"));
        gl::sample(4, QStringLiteral("SMITH ANN"), QDate(1980, 1, 1), 10);
        gl::result(4, QStringLiteral("GL1"), QStringLiteral("6.4"));
        // A fasting result only.
        gl::sample(5, QStringLiteral("JONES BOB"), QDate(1960, 1, 1));
        // One result does not make a set, so this patient must be missing from the day's list.
        gl::result(5, QStringLiteral("GLF"), QStringLiteral("5"));
        // One sample carrying two points.
        gl::sample(6, QStringLiteral("SINGLE SUE"), QDate(1965, 1, 1));
        gl::result(6, QStringLiteral("GLF"), QStringLiteral("5"));
        // Both points share one sample and one time. The day's list counts results and shows the
        // patient; the search by name counts samples and does not.
        gl::result(6, QStringLiteral("GL1"), QStringLiteral("7"));
        // A name with an apostrophe, on the plasma code of point 2.
        gl::sample(7, QStringLiteral("O'TEST MARY"), QDate(1975, 2, 2), 8);
        gl::result(7, QStringLiteral("GLF"), QStringLiteral("4.5"));
        gl::sample(8, QStringLiteral("O'TEST MARY"), QDate(1975, 2, 2), 11);
        gl::result(8, QStringLiteral("GL2P"), QStringLiteral("6"));
        // A patient without a date of birth and a namesake with one: one result each.
        gl::sample(9, QStringLiteral("NODOB PAT"), QDate());
        gl::result(9, QStringLiteral("GLF"), QStringLiteral("5"));
        gl::sample(10, QStringLiteral("NODOB PAT"), QDate(1990, 1, 1));
        // Matched by name alone, samples 9 and 10 would make two results and put NODOB PAT on the
        // day's list.
        gl::result(10, QStringLiteral("GL1"), QStringLiteral("9"));
    }
    void cleanup()
    {
        gl::unloadIfLoaded<qv::frmGlucose>();
        gl::unloadIfLoaded<qv::frmGluByName>();
    }

    // The H/L column flags a result against its range as the abnormal list
    // counts it: a number, or a result beyond the measuring range; any other
    // text has no flag.
    void theHLColumnFlagsAsTheAbnormalListCounts_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("flag");
        QTest::newRow("a high number") << "12" << "H";
        QTest::newRow("a low number") << "2.5" << "L";
        // A number inside the range gives a single space, while text that cannot be judged gives
        // an empty string. The comparison is exact, so the two must not be swapped.
        QTest::newRow("a number within range") << "6" << " ";
        // This word and the next begin with the letters of the flags, so a check of the first
        // letter alone would go wrong on them.
        QTest::newRow("Haemolysed is no high result") << "Haemolysed" << "";
        QTest::newRow("Lipaemic is no low result") << "Lipaemic" << "";
        QTest::newRow("above the measuring range is high") << ">27.8" << "H";
        QTest::newRow("below the measuring range is low") << "<1.1" << "L";
    }
    void theHLColumnFlagsAsTheAbnormalListCounts()
    {
        QFETCH(QString, result);
        QFETCH(QString, flag);
        // The change is made before the screen opens. It replaces the 7 of sample 6's second
        // point, which becomes row 2 of the set.
        db::exec(0, "UPDATE BioResults SET Result = ? WHERE SampleID = 6 AND Code = 'GL1'", {result});
        auto& f = qvtest::openScreen<qv::frmGlucose>([](qv::frmGlucose& s) { s.dtRun->setDate(gl::Run); });
        // This guards the row number used next: if the order of the list changed, the test would
        // fail here and not on another patient's flag.
        QCOMPARE(f.gNames->textMatrix(2, 0), QStringLiteral("SINGLE SUE"));
        f.gNames->setRow(2);
        // Setting the row only moves the selection; the click signal, sent by hand, is what shows
        // the patient's set.
        emit f.gNames->clicked();
        QCOMPARE(f.g->textMatrix(2, 3), flag);
        const bool painted = flag == QLatin1String("H") || flag == QLatin1String("L");
        // A cell without a colour of its own returns an invalid colour, so this proves both that H
        // and L are painted and that the other cases are not.
        QCOMPARE(f.g->cellBackColor(2, 3).isValid(), painted);
        // The abnormal list, judging against the same range, agrees.
        const qv::review::RangeMark mark = qv::review::markOutsideRange(result, 3, 7.8);
        // Comparing the two conditions for equality checks both directions: "12" must be Over, and
        // "Haemolysed" must be neither Over nor Under.
        QCOMPARE(mark == qv::review::RangeMark::Over, flag == QLatin1String("H"));
        QCOMPARE(mark == qv::review::RangeMark::Under, flag == QLatin1String("L"));
    }

    void patientsOfTheDay()
    {
        auto& f = qvtest::openScreen<qv::frmGlucose>([](qv::frmGlucose& s) { s.dtRun->setDate(gl::Run); });
        // Results are counted: one sample with two points lists its patient; a
        // patient without a date of birth takes no namesake's result.
        QCOMPARE(gl::column(f.gNames, 0), (QStringList{"O'TEST MARY", "SINGLE SUE", "SMITH ANN", "SMITH ANN"}));
        // The dates of birth tell the two SMITH ANN rows apart: 1970 on row 3 and 1980 on row 4.
        QCOMPARE(gl::column(f.gNames, 1), (QStringList{"02/02/1975", "01/01/1965", "01/05/1970", "01/01/1980"}));

        f.gNames->setRow(3);
        emit f.gNames->clicked();
        QCOMPARE(f.lblName->text(), QStringLiteral("SMITH ANN"));
        QCOMPARE(f.ldob->text(), QStringLiteral("01/05/1970"));
        QCOMPARE(f.lward->text(), QStringLiteral("Ward 7"));
        // The two samples of the patient born in 1970 and no others: matched by name alone, the
        // set would hold 1 to 4.
        QCOMPARE(gl::column(f.g, 0), (QStringList{"1", "2"}));
        QCOMPARE(gl::column(f.g, 1), (QStringList{"12/03/2024 08:15", "12/03/2024 10:15"}));
        QCOMPARE(gl::column(f.g, 2), (QStringList{"5.0", "12.0"}));
        QCOMPARE(gl::column(f.g, 3), (QStringList{" ", "H"}));
        QCOMPARE(f.g->cellBackColor(2, 3), qv::colourFromStored(255));
        QCOMPARE(f.g->cellForeColor(2, 3), qv::colourFromStored(65535));

        // The namesake's set stays apart.
        f.gNames->setRow(4);
        emit f.gNames->clicked();
        QCOMPARE(gl::column(f.g, 0), (QStringList{"3", "4"}));
        QCOMPARE(gl::column(f.g, 2), (QStringList{"4.0", "6.4"}));

        // Another run date clears the shown patient, name included.
        f.dtRun->setDate(gl::Run.addDays(1));
        QCOMPARE(f.lblName->text(), QString());
        QCOMPARE(f.lchart->text(), QString());
        // No results exist for 13 March, so the list falls back to its message.
        QCOMPARE(gl::column(f.gNames, 0), QStringList{"None Found"});
    }

    void daysOfAName()
    {
        auto& f = qvtest::openScreen<qv::frmGluByName>([](qv::frmGluByName& s) {
            s.dtFrom->setDate(gl::Run.addDays(-60));
            s.dtTo->setDate(gl::Run);
        });
        // The screen opens ready for the name the user comes with.
        f.activateWindow();
        // A widget has the focus only while its window is active, so the check below has to wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(f.tName->hasFocus());
        QCOMPARE(f.dtFrom->date(), gl::Run.addDays(-60));
        f.tName->setText(QStringLiteral("SING"));
        QCOMPARE(gl::column(f.gName, 1), QStringList{QString()}); // four letters do not search
        // The fifth letter starts the search without a button. "None Found" in column 0 proves
        // that it ran, since a list never searched is blank there as well.
        f.tName->setText(QStringLiteral("SINGL"));
        // The search ran: one sample with two points is one sample, not a day.
        QCOMPARE(gl::column(f.gName, 0), QStringList{"None Found"});
        QCOMPARE(gl::column(f.gName, 1), QStringList{QString()});
        f.tName->setText(QStringLiteral("SMITH"));
        // The two SMITH ANN patients share the name and the day, so this list gives them one row;
        // dates of birth do not split it.
        QCOMPARE(gl::column(f.gName, 0), QStringList{"12/03/24"});
        QCOMPARE(gl::column(f.gName, 1), QStringList{"SMITH ANN"});

        f.tName->setText(QStringLiteral("O'"));
        QCOMPARE(gl::column(f.gName, 1), QStringList{"SMITH ANN"}); // not searched yet
        // The button searches from two letters, where typing alone needs five. The apostrophe also
        // has to reach the query as part of the name.
        f.iFind->click();
        QCOMPARE(gl::column(f.gName, 1), QStringList{"O'TEST MARY"});
        f.gName->setRow(1);
        emit f.gName->clicked();
        // The sample was seeded without a chart number, so the label stays empty.
        QCOMPARE(f.lchart->text(), QString());
        QCOMPARE(f.ldob->text(), QStringLiteral("02/02/1975"));
        QCOMPARE(gl::column(f.g, 0), (QStringList{"7", "8"}));
        // The day is already shown in the list of names, so this screen gives the time alone,
        // unlike the list on the other screen.
        QCOMPARE(gl::column(f.g, 1), (QStringList{"08:15", "11:15"}));
        QCOMPARE(gl::column(f.g, 2), (QStringList{"4.5", "6.0"}));

        f.tName->setText(QStringLiteral("x"));
        // The earlier hit staying in the list shows that no search ran.
        f.iFind->click(); // one letter does not search
        QCOMPARE(gl::column(f.gName, 1), QStringList{"O'TEST MARY"});
    }

    // Enter in the name box searches as the find button does: two letters
    // are enough, one is not.
    void enterInTheNameBoxSearches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two letters and Enter search") << "O'" << QStringList{"O'TEST MARY"};
        // A search for "O" would have found O'TEST MARY, so the blank row shows that none was
        // made.
        QTest::newRow("one letter and Enter does not") << "O" << QStringList{QString()};
    }
    void enterInTheNameBoxSearches()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        auto& f = qvtest::openScreen<qv::frmGluByName>([](qv::frmGluByName& s) {
            s.dtFrom->setDate(gl::Run.addDays(-60));
            s.dtTo->setDate(gl::Run);
        });
        f.tName->setFocus();
        QTest::keyClicks(f.tName, typed);
        QTest::keyClick(f.tName, Qt::Key_Return);
        QCOMPARE(gl::column(f.gName, 1), names);
        // Enter must search and leave the screen open.
        QVERIFY(f.isVisible());
    }

    // A sample without a time taken leads a name's set on either database,
    // as the oldest of the day.
    void aSampleWithoutATimeTakenLeadsTheSet()
    {
        // Sample 8 was taken at 11:15, after sample 7 at 08:15, so with its time it would come
        // second. Databases differ in whether nulls sort first or last, so the order has to be
        // fixed by the query or the code behind it.
        db::exec(0, QStringLiteral("UPDATE Demographics SET TimeTaken = NULL WHERE SampleID = 8"));
        QStringList samples;
        for (const qv::review::GlucoseResultRow& r :
             qv::review::glucoseSetByName({QStringLiteral("O'TEST MARY"), gl::Run}).rows)
            samples << r.sampleId;
        QCOMPARE(samples, (QStringList{"8", "7"}));
    }

    void queueingTheReport()
    {
        qv::BoxHook::setRecording(true);
        auto& f = qvtest::openScreen<qv::frmGlucose>([](qv::frmGlucose& s) { s.dtRun->setDate(gl::Run); });
        // The answer is queued before the click that brings up the box.
        qv::BoxHook::push(qv::vbOK);
        f.bPrintGTT->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Nothing to do!\nSELECT a Name to Print."));
        QCOMPARE(gl::queued(QStringLiteral("G")), 0);

        f.gNames->setRow(3);
        emit f.gNames->clicked();
        f.bPrintGTT->click();
        // The second click finds the report already waiting and must not add another row, so the
        // count stays at 1.
        f.bPrintGTT->click();
        QCOMPARE(gl::queued(QStringLiteral("G")), 1);
        // The series is queued under its own letter, so the waiting G report does not block it.
        f.bPrintSeries->click();
        QCOMPARE(gl::queued(QStringLiteral("S")), 1);
        const db::Row row = db::rows(0, QStringLiteral("SELECT SampleID, Initiator, Ward, Clinician, GP, pTime "
                                                       "FROM PrintPending WHERE Department = 'G'"))
                                .first();
        // The set holds samples 1 and 2, and the report is queued under the first of them.
        QCOMPARE(row["SampleID"].toLongLong(), 1);
        QCOMPARE(row["Initiator"].toString(), qv::UserName);
        QCOMPARE(row["Ward"].toString(), QStringLiteral("Ward 7"));
        QCOMPARE(row["GP"].toString(), QStringLiteral("DR GP"));
        QVERIFY(row["pTime"].isNull());
    }
};

QV_TEST(TestGlucoseScreens)
#include "tst_glucosescreens.moc"
