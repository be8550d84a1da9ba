// The endocrinology and blood gas histories: filled sample by sample from the
// result collections, on the site of the opening sample.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/frmFullBga.h"
#include "history/screens/frmFullEnd.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include "LoggedErrors.h"
#include <QTest>

using namespace cumtest;
using qv::frmFullBga;
using qv::frmFullEnd;

namespace tst_collectionhistories {

// Checks the endocrinology and blood gas histories from the database through to the grid, the
// chart and the printout. Each test writes its definitions, samples and results first and only
// then calls open, since the assertions read what the screen loaded on opening; a test that
// changes a setting halfway unloads the screen and opens it again. The add helpers take fixed
// ranges and ages, so the expected texts follow from those values. Each test ends in cleanup,
// which also fails it for logged errors. Sample dates and expected dates both count from kToday,
// read once when the program starts.
const QDate kToday = QDate::currentDate();

// Writes the demographics row that gives a sample its column. A patient without a valid birth date
// is stored with a null date, not a made-up one, which the tests of undated patients depend on.
// SampleDate carries the time of day while RunDate is midnight of the same day. The Category
// 'Default' is the text later expected in row 3 of the sample's column.
void addEndSample(qint64 id, const QDate& day, const Patient& p = Patient(), int site = 0, const QTime& at = QTime(9, 0))
{
    db::exec(site,
             "INSERT INTO Demographics (SampleID, PatName, DoB, Chart, Sex, SampleDate, RunDate, Category) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, 'Default')",
             {id, p.name, p.dob.isValid() ? QVariant(QDateTime(p.dob, QTime(0, 0))) : db::nullDateTime(), p.chart, p.sex,
              QDateTime(day, at), QDateTime(day, QTime(0, 0))});
}

// RunTime is today at 11:30 even for a sample of an earlier day, so a test that needs samples on
// different days must date them through addEndSample. The sample type 'S' matches the one
// addEndDefinition writes.
void addEnd(qint64 id, const QString& code, const QString& result, bool valid = true,
            const QString& analyser = QString(), int site = 0)
{
    db::exec(site,
             "INSERT INTO EndResults (SampleID, Code, Result, Valid, Analyser, SampleType, RunTime) "
             "VALUES (?, ?, ?, ?, ?, 'S', ?)",
             {id, code, result, valid ? 1 : 0, analyser, QDateTime(kToday, QTime(11, 30))});
}

// The range depends on sex: 1 to 10 for men and 2 to 8 for women. The default patient is female,
// so the tests expect 2 to 8. The age band starts at day 0 and by default ends at 43830 days,
// which is 120 years of 365.25 days; a test that wants a later start has to update the row
// afterwards.
void addEndDefinition(const QString& code, const QString& shortName, const QString& longName, int dp = 1,
                      const QString& hospital = QStringLiteral("Pellbrook"), int ageTo = 43830, int site = 0)
{
    db::exec(site,
             "INSERT INTO EndTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
             "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, Hospital, Category, InUse) "
             "VALUES (?, ?, ?, ?, 0, ?, 1, 10, 2, 8, 0, 9999, 1, 'S', ?, 'Default', 1)",
             {code, shortName, longName, dp, ageTo, hospital});
}

// Both sexes get the range 7.35 to 7.45 and two decimals, whatever the code, so a pO2 defined here
// is judged by pH limits too. The code doubles as the short name.
void addBgaDefinition(const QString& code, const QString& longName, const QString& type = QStringLiteral("S"))
{
    db::exec(0,
             "INSERT INTO BgaTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
             "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, Hospital, InUse, Category) "
             "VALUES (?, ?, ?, 2, 0, 43830, 7.35, 7.45, 7.35, 7.45, 0, 9999, 1, ?, 'Pellbrook', 1, '')",
             {code, code, longName, type});
}

// The result goes in as validated; a test of unvalidated ones must update the row afterwards. The
// run time is passed separately from the sample's own time because the blood gas grid can give one
// sample several columns.
void addBga(qint64 id, const QString& code, const QString& result, const QDateTime& run,
            const QString& type = QStringLiteral("S"))
{
    db::exec(0,
             "INSERT INTO BgaResults (SampleID, Code, Result, Valid, SampleType, RunTime) VALUES (?, ?, ?, 1, ?, ?)",
             {id, code, result, type, run});
}

// T has to be named at each call, since no argument could tell the compiler which screen is meant.
// The text tn picks the site: "0" by default, "1" for the test that uses a second site.
template <class T>
T& open(const Patient& p = Patient(), const QString& tn = QStringLiteral("0"))
{
    return openHistory<T>(p, tn, QString());
}

// The grid row whose first column reads the text; -1 when none.
int rowNamed(qv::FlexGrid* g, const QString& name)
{
    // The search starts at row 0, so heading rows are searched as well and the first match wins.
    // Callers that guard the result therefore ask for a row beyond the headings or at least above
    // 0.
    for (int r = 0; r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == name)
            return r;
    return -1;
}

// Qt Test runs init before and cleanup after each test function, and again for each row of its
// _data function, so no test may count on rows or screens left by another.
class TestCollectionHistories : public QObject {
    Q_OBJECT
private slots:
    void init() { startScreenTest(); }
    void cleanup()
    {
        // An error that a screen only logged fails the test here, even when all its comparisons
        // passed.
        const QString errors = historytest::loggedErrors();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        unloadScreens<frmFullEnd, frmFullBga>();
    }

    // ---- endocrinology ----

    void unvalidatedResultsByGroupAndOption_data()
    {
        // Each row pairs a user group and the CUMSHOW option with the text expected for one
        // unvalidated result.
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("cumshow");
        QTest::addColumn<QString>("shown");
        QTest::newRow("users see the value marked") << "Users" << false << "4.0(NV)";
        // Empty is the expected cell, not a missing column: the test still reads the test name in
        // row 4 and the category above the value.
        QTest::newRow("secretaries see validated only") << "Secretarys" << false << "";
        QTest::newRow("CUMSHOW: NV for everyone") << "Managers" << true << "NV";
    }
    void unvalidatedResultsByGroupAndOption()
    {
        QFETCH(QString, group);
        QFETCH(bool, cumshow);
        QFETCH(QString, shown);
        // The option and the logon below must both be in place before the screen opens, because
        // they decide how the cells are written.
        if (cumshow)
            setOption(QStringLiteral("CUMSHOW"), QStringLiteral("1"));
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("Thyroid Stimulating Hormone"));
        addEndSample(1, kToday);
        // With one decimal the stored 4 becomes 4.0, and the mark is added to that formatted text,
        // giving "4.0(NV)".
        addEnd(1, QStringLiteral("TSH"), QStringLiteral("4"), false);
        historytest::logOn(group);
        auto& f = open<frmFullEnd>();
        // Rows 0 to 3 are headings, so the only test sits in row 4; columns 0 to 2 hold name,
        // sample type and range, so the first sample is column 3.
        QCOMPARE(f.g->textMatrix(4, 0), QStringLiteral("Thyroid Stimulating Hormone"));
        QCOMPARE(f.g->textMatrix(4, 3), shown);
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("S/T"));
        QCOMPARE(f.g->textMatrix(3, 3), QStringLiteral("Default"));
        QCOMPARE(f.g->textMatrix(4, 2), QStringLiteral("2 - 8"));
    }

    // A result is coloured below its range only by a number: a word, or a
    // "<" with no number after it, is no 0 below the low.
    void endocrinologyColoursOnlyNumbers_data()
    {
        // The low limit is 2 for the female default patient. Both "1" and "<1" count as 1 and fall
        // below it; a word read as 0 would fall below it too, which the last two rows rule out.
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("low");
        QTest::newRow("a number below the low") << "1" << true;
        QTest::newRow("less than a number below the low") << "<1" << true;
        QTest::newRow("a word") << "Haemolysed" << false;
        QTest::newRow("a lone less than") << "<" << false;
    }
    void endocrinologyColoursOnlyNumbers()
    {
        QFETCH(QString, result);
        QFETCH(bool, low);
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("Thyroid Stimulating Hormone"));
        addEndSample(1, kToday);
        addEnd(1, QStringLiteral("TSH"), result);
        auto& f = open<frmFullEnd>();
        // An empty cell would be white as well, so the colour says something only once the cell is
        // known to hold the result.
        QVERIFY(!f.g->textMatrix(4, 3).isEmpty());
        // The expected colour is fetched from the user's settings instead of being written out, so
        // the test holds whatever colours are set.
        const qv::history::HighLowColours c = qv::history::HighLowColours::ofUser();
        QCOMPARE(f.g->cellBackColor(4, 3), low ? c.lowBack : QColor(255, 255, 255));
    }

    void decimalsVirologyAndMissingDefinitions()
    {
        addEndDefinition(QStringLiteral("FT4"), QStringLiteral("FT4"), QStringLiteral("Free T4"), 2);
        addEndDefinition(QStringLiteral("HCG"), QStringLiteral("hCG"), QStringLiteral("Human CG"), 0);
        addEndDefinition(QStringLiteral("106"), QStringLiteral("HBsAg"), QStringLiteral("Hepatitis B surface antigen"), 2);
        // A definition only for infants: the adult's row has no name, the value still shows.
        addEndDefinition(QStringLiteral("NEO"), QStringLiteral("Neo"), QStringLiteral("Neonatal"), 1,
                         QStringLiteral("Pellbrook"), 100);
        addEndSample(1, kToday);
        addEnd(1, QStringLiteral("FT4"), QStringLiteral("5.456"));
        addEnd(1, QStringLiteral("HCG"), QStringLiteral("<2"));
        // For a result with the analyser "virology" the grid shows a word in place of the number:
        // 0.5 is expected as "Negative". Its row is also found under the short name HBsAg, where
        // the other rows go by their long names.
        addEnd(1, QStringLiteral("106"), QStringLiteral("0.5"), true, QStringLiteral("virology"));
        addEnd(1, QStringLiteral("NEO"), QStringLiteral("7.25"));
        auto& f = open<frmFullEnd>();
        QCOMPARE(f.g->textMatrix(rowNamed(f.g, QStringLiteral("Free T4")), 3), QStringLiteral("5.46"));
        // A result with a leading "<" keeps its sign, even where the definition allows no
        // decimals.
        QCOMPARE(f.g->textMatrix(rowNamed(f.g, QStringLiteral("Human CG")), 3), QStringLiteral("<2"));
        const int virology = rowNamed(f.g, QStringLiteral("HBsAg"));
        QVERIFY(virology > 0);
        QCOMPARE(f.g->textMatrix(virology, 3), QStringLiteral("Negative"));
        // A text result carries no tip here (the immunology histories give one).
        QCOMPARE(f.g->cellToolTip(virology, 3), QString());
        QCOMPARE(f.g->fixedRows(), 4);
        QCOMPARE(f.g->fixedCols(), 3);
        // The neonatal row has no name to search for, so it is found as the row with an empty
        // first column. The loop starts at 4 to pass over the headings, which may be empty there
        // as well.
        int neo = -1;
        for (int r = 4; r < f.g->rows(); ++r)
            if (f.g->textMatrix(r, 0).isEmpty())
                neo = r;
        QVERIFY(neo >= 4);
        // 7.25 lies exactly halfway between two one-decimal values and must go up to 7.3; rounding
        // halves to the even digit would give 7.2.
        QCOMPARE(f.g->textMatrix(neo, 3), QStringLiteral("7.3"));
    }

    void hospitalFilterAndBrenlow()
    {
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH long"));
        addEndDefinition(QStringLiteral("PTH"), QStringLiteral("PTH"), QStringLiteral("PTH long"), 1,
                         QStringLiteral("Elsewhere"));
        addEndSample(1, kToday);
        addEnd(1, QStringLiteral("TSH"), QStringLiteral("1"));
        addEnd(1, QStringLiteral("PTH"), QStringLiteral("2"));
        {
            auto& f = open<frmFullEnd>();
            // Four heading rows and TSH make 5. The PTH definition belongs to another hospital,
            // and its result gets no row at all, unlike a definition of the wrong age, which
            // leaves a row without a name.
            QCOMPARE(f.g->rows(), 5);
            // The screen is unloaded so that the next open builds the grid again under the changed
            // hospital name.
            f.unload();
        }
        qv::HospName[0] = QStringLiteral("Brenlow");
        auto& f = open<frmFullEnd>();
        // Neither definition is registered for Brenlow, yet both rows appear, so under this name
        // the hospital of a definition does not filter.
        QCOMPARE(f.g->rows(), 6);
        QVERIFY(rowNamed(f.g, QStringLiteral("PTH long")) > 0);
    }

    void chartSpanAndRangeReset()
    {
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH long"));
        // Samples 10 to 12 are taken today at 8, 9 and 10 o'clock; with sample 20 from three days
        // ago there are four sample columns after the three fixed ones, hence 7.
        for (int i = 0; i < 3; ++i) {
            addEndSample(10 + i, kToday, Patient(), 0, QTime(8 + i, 0));
            addEnd(10 + i, QStringLiteral("TSH"), QString::number(i + 1));
        }
        addEndSample(20, kToday.addDays(-3));
        addEnd(20, QStringLiteral("TSH"), QStringLiteral("5"));
        auto& f = open<frmFullEnd>();
        // The range opens 7300 days back, which is 20 times 365.
        QCOMPARE(f.dtFrom->date(), kToday.addDays(-7300));
        QCOMPARE(f.g->cols(), 7);
        // Three samples of one day: nothing drawn.
        f.cmbPlotFrom->setCurrentIndex(2);
        f.cmbPlotTo->setCurrentIndex(0);
        // Clicking a result cell chooses the test to plot. The Go button below plots that same
        // test again over the new span without another click.
        f.g->clickCell(4, 3);
        QVERIFY(!f.chartTable().drawn());
        // A span of 3 days is drawn; no test label.
        f.cmbPlotFrom->setCurrentIndex(3);
        f.cmdGo->click();
        QVERIFY(f.chartTable().drawn());
        // The label stays empty although a chart is drawn; the blood gas screen does fill its own.
        QCOMPARE(f.lblTest->text(), QString());
        // A chosen range lasts until the next activation; no date-order check.
        f.dtFrom->setDate(kToday.addDays(-1));
        f.cmdRefresh->click();
        // From yesterday onwards only the three samples of today remain: 3 fixed columns and 3
        // samples.
        QCOMPARE(f.g->cols(), 6);
        // A From date of tomorrow must pass without a message box, where the biochemistry history
        // refuses a From later than To.
        f.dtFrom->setDate(kToday.addDays(1));
        f.cmdRefresh->click();
        QVERIFY(qv::BoxHook::shown().isEmpty());
        // Activation puts the default range back and reloads, so the sample of three days ago
        // returns as the seventh column.
        f.activate();
        QCOMPARE(f.dtFrom->date(), kToday.addDays(-7300));
        QCOMPARE(f.g->cols(), 7);
    }

    void printHoldsTheFiveNewest()
    {
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH long"));
        // Sample i is i days old, so sample 6 is the oldest and the one the printout has to leave
        // out.
        for (int i = 1; i <= 6; ++i) {
            addEndSample(i, kToday.addDays(-i));
            addEnd(i, QStringLiteral("TSH"), QString::number(i));
        }
        auto& f = open<frmFullEnd>();
        f.bPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Endocrinology Report")), qPrintable(text));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Endocrinology Report");
        // The checker returns a list of layout faults, empty when the printout keeps the rules;
        // joining them puts each fault into the failure message.
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(!text.contains(QStringLiteral("Chart:")));
        QStringList ids;
        // Cells in the extracted text are separated by a bar. Only the first SAMPLE ID line is
        // read, so a heading repeated on a later page could not double the list.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("SAMPLE ID"))) {
                for (const QString& c : line.split(QLatin1Char('|')))
                    if (!c.trimmed().isEmpty())
                        ids << c.trimmed();
                break;
            }
        QCOMPARE(ids, (QStringList{"SAMPLE ID", "1", "2", "3", "4", "5"}));
        QVERIFY(text.contains(QStringLiteral("S/T")));
    }

    void undatedPatientAndTheSiteOfTn()
    {
        // The two patients differ in nothing but the birth date, so finding only sample 1 shows
        // that a missing date matches samples stored without one and not those of the dated
        // namesake.
        Patient undated;
        undated.dob = QDate();
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH long"));
        addEndSample(1, kToday, undated);
        addEndSample(2, kToday, Patient());
        addEnd(1, QStringLiteral("TSH"), QStringLiteral("3"));
        addEnd(2, QStringLiteral("TSH"), QStringLiteral("4"));
        {
            auto& f = open<frmFullEnd>(undated);
            QCOMPARE(f.g->cols(), 4);
            QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("1"));
            f.unload();
        }
        // Site 1 needs its own definition, sample and result, because nothing written to site 0 is
        // read there. The definition's hospital has to equal HospName[1], or the test would get no
        // row.
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        qv::HospName[1] = QStringLiteral("Dranmore");
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH at site 1"), 2,
                         QStringLiteral("Dranmore"), 43830, 1);
        addEndSample(7, kToday, Patient(), 1);
        addEnd(7, QStringLiteral("TSH"), QStringLiteral("9"), true, QString(), 1);
        auto& f = open<frmFullEnd>(Patient(), QStringLiteral("1"));
        // Sample 2 belongs to the same patient but lies at site 0, so sample 7 is the only column.
        QCOMPARE(f.g->cols(), 4);
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("7"));
        QCOMPARE(f.g->textMatrix(4, 0), QStringLiteral("TSH at site 1"));
        // Two decimals come from the definition at site 1; the one at site 0 has a single decimal
        // and would give 9.0.
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("9.00"));
    }

    // The test rows take the band of the patient's age today; a patient
    // without a date of birth is taken for an adult, not a newborn.
    void endocrinologyBandOfTheAgeToday_data()
    {
        // The bands are 0 to 28 days and 29 to 43830 days. Ten days falls in the first; a missing
        // birth date must not be counted as age 0, which would fall there as well.
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QString>("row");
        QTest::newRow("no date of birth: an adult's band") << QDate() << "TSH adult";
        QTest::newRow("a newborn") << kToday.addDays(-10) << "TSH newborn";
        QTest::newRow("an adult") << QDate(1970, 5, 1) << "TSH adult";
    }
    void endocrinologyBandOfTheAgeToday()
    {
        QFETCH(QDate, dob);
        QFETCH(QString, row);
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH newborn"), 1,
                         QStringLiteral("Pellbrook"), 28);
        addEndDefinition(QStringLiteral("TSH"), QStringLiteral("TSH"), QStringLiteral("TSH adult"));
        // The helper starts each band at day 0, so without this update both definitions would
        // cover a newborn.
        db::exec(0, "UPDATE EndTestDefinitions SET AgeFromDays = 29 WHERE LongName = 'TSH adult'");
        Patient p;
        p.dob = dob;
        addEndSample(1, kToday, p);
        addEnd(1, QStringLiteral("TSH"), QStringLiteral("3"));
        auto& f = open<frmFullEnd>(p);
        QCOMPARE(f.g->textMatrix(4, 0), row);
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("3.0"));
    }

    // ---- blood gas ----

    void bloodGasColumnsAndEntries()
    {
        addBgaDefinition(QStringLiteral("PH"), QStringLiteral("pH"));
        addBgaDefinition(QStringLiteral("PO2"), QStringLiteral("pO2"));
        Patient other;
        other.name = QStringLiteral("Mary Smith"); // same chart, another name
        addSample(1, QDateTime(kToday, QTime(10, 0)));
        addSample(2, QDateTime(kToday.addDays(-1), QTime(9, 0)), other);
        addBga(1, QStringLiteral("PH"), QStringLiteral("7.4"), QDateTime(kToday, QTime(10, 2)));
        // This result has no sample type of its own; the S expected in its row further down
        // matches the definition.
        addBga(1, QStringLiteral("PO2"), QStringLiteral("12.5"), QDateTime(kToday, QTime(10, 15)), QString());
        addBga(2, QStringLiteral("PH"), QStringLiteral("7.1"), QDateTime(kToday.addDays(-1), QTime(9, 5)));
        auto& f = open<frmFullBga>();
        // Sample 1 was run at 10:02 and at 10:15 and takes two columns, sample 2 takes one: with
        // the three fixed columns that makes 6. Sample 2 is included although its name differs,
        // since the chart number agrees.
        QCOMPARE(f.g->cols(), 6);
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("1"));
        QCOMPARE(f.g->textMatrix(0, 4), QStringLiteral("1"));
        QCOMPARE(f.g->textMatrix(0, 5), QStringLiteral("2"));
        // The row headed RUN TIME shows 10:00, the time of the sample, and not 10:02, the time of
        // the result.
        QCOMPARE(f.g->textMatrix(2, 3), QStringLiteral("10:00"));
        QCOMPARE(f.sex->text(), QStringLiteral("F"));
        const int ph = rowNamed(f.g, QStringLiteral("pH"));
        const int po2 = rowNamed(f.g, QStringLiteral("pO2"));
        QVERIFY(ph >= 3 && po2 >= 3);
        QCOMPARE(f.g->textMatrix(po2, 1), QStringLiteral("S"));
        QCOMPARE(f.g->fixedRows(), 3);
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("RUN TIME"));
        QCOMPARE(f.g->textMatrix(2, 2), QStringLiteral("Ref Ranges"));
        // Both columns of sample 1 hold all its results.
        QCOMPARE(f.g->textMatrix(ph, 3), QStringLiteral("7.40"));
        QCOMPARE(f.g->textMatrix(ph, 4), QStringLiteral("7.40"));
        QCOMPARE(f.g->textMatrix(po2, 4), QStringLiteral("12.50"));
        // 7.1 is below the low: blue with yellow text.
        QCOMPARE(f.g->cellBackColor(ph, 5), QColor(0, 0, 255));
        f.g->clickCell(ph, 3);
        f.cmbPlotFrom->setCurrentIndex(2);
        f.cmdGo->click();
        QCOMPARE(f.lblTest->text(), QStringLiteral("pH"));
    }

    // A sample of the same name and birth date under another chart number is
    // another patient's; one without a chart number is taken as this one's.
    void bloodGasSameNameOtherChart_data()
    {
        QTest::addColumn<QString>("chart");
        // The count includes the three fixed columns: 4 means that only sample 1 is shown, 5 that
        // the second sample is taken in too.
        QTest::addColumn<int>("columns");
        QTest::newRow("another chart: another patient") << "C200" << 4;
        QTest::newRow("no chart: taken by name and birth date") << "" << 5;
        QTest::newRow("the same chart") << "C100" << 5;
    }
    void bloodGasSameNameOtherChart()
    {
        QFETCH(QString, chart);
        QFETCH(int, columns);
        addBgaDefinition(QStringLiteral("PH"), QStringLiteral("pH"));
        Patient other;
        other.chart = chart;
        addSample(1, QDateTime(kToday, QTime(10, 0)));
        addSample(2, QDateTime(kToday.addDays(-1), QTime(9, 0)), other);
        addBga(1, QStringLiteral("PH"), QStringLiteral("7.4"), QDateTime(kToday, QTime(10, 2)));
        addBga(2, QStringLiteral("PH"), QStringLiteral("7.1"), QDateTime(kToday.addDays(-1), QTime(9, 5)));
        auto& f = open<frmFullBga>();
        QCOMPARE(f.g->cols(), columns);
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("1"));
    }

    // An unvalidated blood gas result is marked as the endocrinology one is.
    void bloodGasUnvalidatedMarked_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("cumshow");
        QTest::addColumn<QString>("shown");
        // The blood gas definition has two decimals, so 7.1 is shown as 7.10 before the mark is
        // added.
        QTest::newRow("users see the value marked") << "Users" << false << "7.10(NV)";
        QTest::newRow("secretaries see validated only") << "Secretarys" << false << "";
        QTest::newRow("CUMSHOW: NV for everyone") << "Managers" << true << "NV";
    }
    void bloodGasUnvalidatedMarked()
    {
        QFETCH(QString, group);
        QFETCH(bool, cumshow);
        QFETCH(QString, shown);
        if (cumshow)
            setOption(QStringLiteral("CUMSHOW"), QStringLiteral("1"));
        addBgaDefinition(QStringLiteral("PH"), QStringLiteral("pH"));
        addSample(1, QDateTime(kToday, QTime(10, 0)));
        addBga(1, QStringLiteral("PH"), QStringLiteral("7.1"), QDateTime(kToday, QTime(10, 2)));
        // The helper stores results as validated, so the flag is cleared here. The statement has
        // no WHERE, which is enough while the table holds this one result.
        db::exec(0, "UPDATE BgaResults SET Valid = 0");
        historytest::logOn(group);
        auto& f = open<frmFullBga>();
        const int ph = rowNamed(f.g, QStringLiteral("pH"));
        // When nothing should be shown, a grid without the row or without a sample column is right
        // as well, and there is no cell to read. If both are present, the test goes on and expects
        // the cell to be empty.
        if (shown.isEmpty() && (ph < 0 || f.g->cols() <= 3))
            return;
        QVERIFY(ph >= 3);
        QCOMPARE(f.g->textMatrix(ph, 3), shown);
    }

    void bloodGasFirstFiveRows()
    {
        addBgaDefinition(QStringLiteral("PH"), QStringLiteral("pH"));
        for (int i = 1; i <= 7; ++i) {
            addSample(i, QDateTime(kToday.addDays(-i), QTime(10, 0)));
            addBga(i, QStringLiteral("PH"), QStringLiteral("7.4"), QDateTime(kToday.addDays(-i), QTime(10, 2)));
        }
        auto& f = open<frmFullBga>();
        QCOMPARE(f.g->cols(), 10);
        // Changing the text of the count box is enough to refill the grid; no refresh is clicked.
        // Five of the seven samples stay, and the last column is sample 5, from five days ago.
        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        QCOMPARE(f.g->cols(), 8);
        QCOMPARE(f.g->textMatrix(0, 7), QStringLiteral("5"));
    }
};

QV_TEST(TestCollectionHistories)

} // namespace tst_collectionhistories

#include "tst_collectionhistories.moc"
