// The immunology history and the paraprotein history with their printouts.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "db/StatementCount.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/frmFullImm.h"
#include "history/screens/frmFullParaImm.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include "LoggedErrors.h"
#include <QTest>

using namespace cumtest;
using qv::frmFullImm;
using qv::frmFullParaImm;

namespace tst_immunologyhistories {

// Opens the immunology and paraprotein histories on stored results and checks their grids and the
// text of their PDF printouts. The add helpers fill the tables, open shows the screen for a
// patient, and the expectations then read grid cells or click a print button. In both grids a row
// is a test, starting at row 4, and a column is a sample, starting at column 4 for immunology and
// column 3 for paraprotein. Options, definitions and results go in before the screen is opened.
// The date is read once at start-up and serves both the stored and the expected values.
const QDate kToday = QDate::currentDate();

// One row of ImmTestDefinitions. Code and name come first because the tests brace-initialise them
// by position; the other fields keep their defaults unless a test changes them.
struct ImmDefinition {
    QString code;
    QString name;
    QString type = QStringLiteral("S");
    // Ages in days, both ends included by the bands used here; 43830 days is 120 years of 365.25
    // days, so the default covers any age.
    int ageFrom = 0, ageTo = 43830;
    // The limits differ by sex so that a range shows which pair was used: the default patient gets
    // 2 to 8, not 1 to 10.
    double femaleLow = 2, femaleHigh = 8, maleLow = 1, maleHigh = 10;
    // A result above this is shown as asterisks: 500 against a limit of 100 becomes "*****".
    double plausibleHigh = 1000;
    // Decimals of the shown result: 11 appears as "11.0" with 1.
    int dp = 0;
    int priority = 1;
    // When false, the range cell of the test stays blank in the paraprotein grid.
    bool prnRR = true;
};

// The short name is made from the code, "IGG" giving "IGG short", so an expectation can tell which
// of the two names a screen or printout uses. Hospital, category, lower plausible limit and InUse
// are the same for each row written here.
void addImmDefinition(const ImmDefinition& d)
{
    // The values are bound by position: the statement takes the male limits before the female
    // ones, the reverse of their order in the struct.
    db::exec(0,
             "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
             "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, Hospital, Category, PrnRR, "
             "InUse) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 'Pellbrook', 'Default', ?, 1)",
             {d.code, QString(d.code + QStringLiteral(" short")), d.name, d.dp, d.ageFrom, d.ageTo, d.maleLow, d.maleHigh,
              d.femaleLow, d.femaleHigh, d.plausibleHigh, d.priority, d.type, d.prnRR ? 1 : 0});
}

// RunTime is today at 11:00 whatever the date of the sample, so a test that depends on age or
// order has to set the sample's date.
void addImm(qint64 id, const QString& code, const QString& result, bool valid = true,
            const QString& type = QStringLiteral("S"))
{
    db::exec(0,
             "INSERT INTO ImmResults (SampleID, Code, Result, Valid, SampleType, RunTime) VALUES (?, ?, ?, ?, ?, ?)",
             {id, code, result, valid ? 1 : 0, type, QDateTime(kToday, QTime(11, 0))});
}

// SampleDate and RunDate get the same value, so the expected order and cut-off do not depend on
// which of them the history reads.
void addParaSample(qint64 id, const QDateTime& runDate, const Patient& p = Patient())
{
    db::exec(0,
             "INSERT INTO Demographics (SampleID, PatName, DoB, Chart, Sex, SampleDate, RunDate) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, p.name, QDateTime(p.dob, QTime(0, 0)), p.chart, p.sex, runDate, runDate});
}

template <class T>
T& open(const Patient& p = Patient())
{
    return openHistory<T>(p);
}

// Gives the first match or -1. The search starts at row 4 because the rows above hold the headings
// and the empty row, so a heading text is not mistaken for a test.
int rowNamed(qv::FlexGrid* g, int col, const QString& name, int from = 4)
{
    for (int r = from; r < g->rows(); ++r)
        if (g->textMatrix(r, col) == name)
            return r;
    return -1;
}

class TestImmunologyHistories : public QObject {
    Q_OBJECT
private slots:
    void init() { startScreenTest(); }
    void cleanup()
    {
        // An error logged by a screen fails the test here even if its grid expectations all held.
        const QString errors = historytest::loggedErrors();
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        unloadScreens<frmFullParaImm, frmFullImm>();
    }

    // ---- immunology ----

    void rangesMarksAndSampleTypes()
    {
        ImmDefinition igg{QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")};
        igg.femaleLow = 7;
        igg.femaleHigh = 16;
        // Puts the 500 stored below beyond the plausible limit, while 12 and 3 stay within it.
        igg.plausibleHigh = 100;
        addImmDefinition(igg);
        // The same code and name with another sample type: the grid must give it a row of its own.
        ImmDefinition urine = igg;
        urine.type = QStringLiteral("U");
        addImmDefinition(urine);
        // Defined but given no result, to show that a definition alone does not keep a row in the
        // grid.
        ImmDefinition never{QStringLiteral("C3"), QStringLiteral("Complement C3")};
        addImmDefinition(never);
        addSample(1, QDateTime(kToday, QTime(9, 0)));
        addSample(2, QDateTime(kToday.addDays(-1), QTime(9, 0)));
        // Stored as not valid, which adds " NV" to the shown text; the urine result below is valid
        // and stays plain.
        addImm(1, QStringLiteral("IGG"), QStringLiteral("12"), false);
        addImm(1, QStringLiteral("IGG"), QStringLiteral("3"), true, QStringLiteral("U"));
        addImm(2, QStringLiteral("IGG"), QStringLiteral("500"), false);
        historytest::logOn(QStringLiteral("Secretarys"));
        auto& f = open<frmFullImm>();
        // Four fixed columns and two samples.
        QCOMPARE(f.g->cols(), 6);
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("2"));
        // Both rows carry the same test name, so they are told apart by the sample type in column
        // 2.
        const int serum = rowNamed(f.g, 2, QStringLiteral("S"));
        const int urineRow = rowNamed(f.g, 2, QStringLiteral("U"));
        QVERIFY(serum >= 4 && urineRow >= 4);
        QCOMPARE(f.g->textMatrix(serum, 1), QStringLiteral("Immunoglobulin G"));
        QCOMPARE(f.g->textMatrix(serum, 3), QStringLiteral("7-16"));
        QCOMPARE(f.g->textMatrix(serum, 4), QStringLiteral("12 NV"));
        // Sample 2 is the older one and stands in column 5. Its 500 exceeds 100, giving the
        // asterisks, and it is not valid, giving " NV".
        QCOMPARE(f.g->textMatrix(serum, 5), QStringLiteral("***** NV"));
        QCOMPARE(f.g->textMatrix(urineRow, 4), QStringLiteral("3"));
        // A cell that is no number shows its text as a tip.
        QCOMPARE(f.g->cellToolTip(serum, 5), QStringLiteral("***** NV"));
        QCOMPARE(f.g->cellToolTip(urineRow, 4), QString());
        QCOMPARE(f.g->fixedCols(), 4);
        // The urine test was not done on sample 2, so its cell is empty.
        QCOMPARE(f.g->textMatrix(urineRow, 5), QString());
        // The test without a result is gone; row 3 stays empty under the headings.
        QCOMPARE(rowNamed(f.g, 1, QStringLiteral("Complement C3")), -1);
        // Four rows above the tests and two test rows; a row left over for C3 would make seven.
        QCOMPARE(f.g->rows(), 6);
        QCOMPARE(f.g->textMatrix(3, 4), QString());
        QCOMPARE(f.g->textMatrix(2, 3), QStringLiteral("Ref Ranges"));
    }

    // One value, 2, is stored for the same patient at two ages. Each cell must be judged by the
    // band for the age at its sample, so the value is high in one column and normal in the other.
    void eachSampleFlaggedAtItsOwnAge()
    {
        Patient child;
        child.dob = kToday.addYears(-20);
        ImmDefinition young{QStringLiteral("IGA"), QStringLiteral("Immunoglobulin A")};
        young.ageTo = 3650;
        young.femaleLow = 0.1;
        young.femaleHigh = 1;
        addImmDefinition(young);
        // The bands join without gap or overlap: up to 3650 days the range is 0.1 to 1, from 3651
        // days it is 1 to 4.
        ImmDefinition adult = young;
        adult.ageFrom = 3651;
        adult.ageTo = 43830;
        adult.femaleLow = 1;
        adult.femaleHigh = 4;
        addImmDefinition(adult);
        addSample(1, QDateTime(kToday, QTime(9, 0)), child);
        // Dated on the fifth birthday, about 1826 days old and so in the younger band. Its result
        // has today's RunTime, so the age cannot be taken from there.
        addSample(2, QDateTime(child.dob.addYears(5), QTime(9, 0)), child);
        addImm(1, QStringLiteral("IGA"), QStringLiteral("2"));
        addImm(2, QStringLiteral("IGA"), QStringLiteral("2"));
        auto& f = open<frmFullImm>(child);
        // The range column is today's band; the old sample is high for a five-year-old.
        QCOMPARE(f.g->textMatrix(4, 3), QStringLiteral("1-4"));
        // Column 5 is the old sample: 2 is above the younger band's limit of 1. The colour setting
        // is stored as text and has to be converted before it compares with a cell colour.
        QCOMPARE(f.g->cellBackColor(4, 5), qv::StoredColour::fromText(qv::HIGHBACK()).toQColor());
        // At 20 years the same 2 lies within 1 to 4, so this cell must not have the high colour.
        QVERIFY(f.g->cellBackColor(4, 4) != qv::StoredColour::fromText(qv::HIGHBACK()).toQColor());
    }

    void countChoiceRebuildsTheGridAndPrints()
    {
        addImmDefinition({QStringLiteral("IGM"), QStringLiteral("Immunoglobulin M")});
        // Sample i is i days old and has the result i, so the newest comes first and a cell's
        // value tells which sample stands in its column.
        for (int i = 1; i <= 12; ++i) {
            addSample(i, QDateTime(kToday.addDays(-i), QTime(9, 0)));
            addImm(i, QStringLiteral("IGM"), QString::number(i));
        }
        auto& f = open<frmFullImm>();
        // Four fixed columns and all twelve samples.
        QCOMPARE(f.g->cols(), 16);
        // Setting the text is enough to rebuild the grid; nothing else is clicked.
        f.cmbResultCount->setEditText(QStringLiteral("First 10"));
        QCOMPARE(f.g->cols(), 14);
        // Column 13 is the tenth sample column, so the last one kept is sample 10 with the result
        // 10.
        QCOMPARE(f.g->textMatrix(4, 13), QStringLiteral("10"));
        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        f.bPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Immunology Report")), qPrintable(text));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Immunology Report");
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QStringList ids;
        // Takes the first line of sample numbers, splits it at the column bars and drops blank
        // cells, so padding does not matter.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("SAMPLE ID"))) {
                for (const QString& c : line.split(QLatin1Char('|')))
                    if (!c.trimmed().isEmpty())
                        ids << c.trimmed();
                break;
            }
        // Five numbers and no sixth: the printout follows the count chosen on the screen.
        QCOMPARE(ids, (QStringList{"SAMPLE ID", "1", "2", "3", "4", "5"}));
        // The frame print: one page for the current and previous samples.
        const int before = int(qv::LinePrinter::pdfFiles().size());
        f.cmdPrint->click();
        QCOMPARE(int(qv::LinePrinter::pdfFiles().size()), before + 1);
        QVERIFY(qvtest::pdfText(qv::Printer().lastDocument()).contains(QStringLiteral("Page 1 of 1")));
        QCOMPARE(qvtest::printoutFaults(qv::Printer().lastDocument()), QStringList());
    }

    // Where another hospital's definitions share the table, the site's own
    // give the range and the flag, whichever row was stored first.
    void theSitesOwnDefinitionRanges()
    {
        // Written directly because addImmDefinition stores 'Pellbrook' as the hospital. This row
        // goes in first with the range 20 to 30, where a result of 12 would be low; in the site's
        // own range of 7 to 16 it is normal.
        db::exec(0,
                 "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, "
                 "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, Hospital, "
                 "Category, PrnRR, InUse) VALUES ('IGG', 'IgG', 'Immunoglobulin G', 0, 0, 43830, 20, 30, 20, 30, 0, "
                 "1000, 1, 'S', 'Dranmore', 'Default', 1, 1)");
        ImmDefinition own{QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")};
        own.femaleLow = 7;
        own.femaleHigh = 16;
        addImmDefinition(own);
        addSample(1, QDateTime(kToday, QTime(9, 0)));
        addImm(1, QStringLiteral("IGG"), QStringLiteral("12"));
        auto& f = open<frmFullImm>();
        const int row = rowNamed(f.g, 1, QStringLiteral("Immunoglobulin G"));
        QVERIFY(row >= 4);
        QCOMPARE(f.g->textMatrix(row, 3), QStringLiteral("7-16"));
        // A low colour here would mean the flag was taken from the other hospital's limits
        // although the range column was right.
        QVERIFY(f.g->cellBackColor(row, 4) != qv::StoredColour::fromText(qv::LOWBACK()).toQColor());
        QCOMPARE(f.g->textMatrix(row, 4), QStringLiteral("12"));
    }

    // The "Print" report names each row by the test's short name, read for
    // all rows together; the frame print heads each column with its sample
    // and keeps two sample types of one test apart.
    void printoutsNameTheirRowsAndSamples()
    {
        addImmDefinition({QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")});
        ImmDefinition urine{QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")};
        urine.type = QStringLiteral("U");
        addImmDefinition(urine);
        addSample(1, QDateTime(kToday.addDays(-1), QTime(9, 0)));
        // A fixed date, so the printed form can be expected literally as 14/03/23 08:30.
        addSample(2, QDateTime(QDate(2023, 3, 14), QTime(8, 30)));
        addImm(1, QStringLiteral("IGG"), QStringLiteral("12"));
        addImm(1, QStringLiteral("IGG"), QStringLiteral("3"), true, QStringLiteral("U"));
        addImm(2, QStringLiteral("IGG"), QStringLiteral("11"));
        // Counts the statements of a single click as a difference, so the result does not depend
        // on what the counter held before.
        const auto statementsOfPrint = [](frmFullImm& f) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            f.bPrint->click();
            db::countStatements(false);
            return db::statementCount().statements - before;
        };
        auto* f = &open<frmFullImm>();
        f->bPrint->click(); // what a first printout reads once
        // The grid has two rows here, IGG in serum and IGG in urine.
        const qint64 twoRows = statementsOfPrint(*f);
        QVERIFY(qvtest::pdfText(qv::Printer().lastDocument()).contains(QStringLiteral("IGG short")));
        // The screen is unloaded so that opening it again reads the tests added below. That is why
        // f is a pointer, which can be set to the new screen.
        f->unload();
        for (const char* code : {"IGA", "IGM", "C3", "C4"}) {
            addImmDefinition({QLatin1String(code), QLatin1String(code)});
            addImm(1, QLatin1String(code), QStringLiteral("1"));
        }
        f = &open<frmFullImm>();
        // Six rows now take as many statements as two did; a lookup of the name for each row would
        // add four.
        QCOMPARE(statementsOfPrint(*f), twoRows);
        const QString report = qvtest::pdfText(qv::Printer().lastDocument());
        for (const char* name : {"IGA short", "IGM short", "C3 short", "C4 short"})
            QVERIFY2(report.contains(QLatin1String(name)), qPrintable(report));

        f->cmdPrint->click();
        const QString frame = qvtest::pdfText(qv::Printer().lastDocument());
        const QString dayBefore = qv::Format(kToday.addDays(-1), QStringLiteral("dd/mm/yy"));
        // The text is reduced to single spaces first, so the check does not depend on column
        // widths.
        QVERIFY2(frame.simplified().contains(QStringLiteral("SAMPLE ID 1 2")), qPrintable(frame));
        QVERIFY2(frame.contains(dayBefore + QStringLiteral(" 09:00")), qPrintable(frame));
        QVERIFY2(frame.contains(QStringLiteral("14/03/23 08:30")), qPrintable(frame));
        QVERIFY2(frame.contains(QStringLiteral("Immunoglobulin G (S)")) &&
                     frame.contains(QStringLiteral("Immunoglobulin G (U)")),
                 qPrintable(frame));
        QCOMPARE(qvtest::printoutFaults(qv::Printer().lastDocument()), QStringList());
    }

    // ---- paraprotein ----

    void paraproteinSamplesAndPrint()
    {
        // These options name the tests the paraprotein history shows. C4 is defined and has a
        // result below but is in neither option, so it gets no row.
        setOption(QStringLiteral("IMMIGG"), QStringLiteral("IGG"));
        setOption(QStringLiteral("IMMPROT"), QStringLiteral("TP"));
        ImmDefinition igg{QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")};
        // Total protein keeps priority 1 and so comes before IGG, although it is stored after it.
        igg.priority = 2;
        igg.dp = 1;
        addImmDefinition(igg);
        ImmDefinition tp{QStringLiteral("TP"), QStringLiteral("Total protein")};
        tp.prnRR = false;
        addImmDefinition(tp);
        addImmDefinition({QStringLiteral("C4"), QStringLiteral("Not configured")});
        Patient other;
        other.name = QStringLiteral("Mary Smith"); // the same chart under another name
        for (int i = 1; i <= 6; ++i) {
            // The sixth sample has the same chart number under another name and must still be
            // listed, so the chart alone is enough to match it.
            addParaSample(i, QDateTime(kToday.addDays(-i), QTime(10, 0)), i == 6 ? other : Patient());
            addImm(i, QStringLiteral("IGG"), QString::number(10 + i));
        }
        addImm(1, QStringLiteral("TP"), QStringLiteral("70"));
        addImm(1, QStringLiteral("C4"), QStringLiteral("1"));
        // Two samples a day apart mark the start of the history: under "ALL" the one of 2 May 2005
        // is listed and the one of 1 May is not.
        addParaSample(20, QDateTime(QDate(2005, 5, 1), QTime(0, 0)));
        addParaSample(21, QDateTime(QDate(2005, 5, 2), QTime(0, 0)));
        addImm(20, QStringLiteral("IGG"), QStringLiteral("9"));
        addImm(21, QStringLiteral("IGG"), QStringLiteral("9"));

        auto& f = open<frmFullParaImm>();
        QCOMPARE(f.cmbResultCount->currentText(), QStringLiteral("First 5"));
        // Three columns before the samples and the five of "First 5".
        QCOMPARE(f.g->cols(), 8);
        // Four rows above the tests, then total protein and IGG.
        QCOMPARE(f.g->rows(), 6);
        QCOMPARE(f.g->textMatrix(0, 2), QStringLiteral("Ref Ranges"));
        QCOMPARE(f.g->textMatrix(2, 0), QStringLiteral("SAMPLE TIME"));
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("S/T"));
        // By print priority: total protein first, without its range.
        QCOMPARE(f.g->textMatrix(4, 0), QStringLiteral("TP short"));
        QCOMPARE(f.g->textMatrix(4, 2), QString());
        QCOMPARE(f.g->textMatrix(5, 0), QStringLiteral("IGG short"));
        QCOMPARE(f.g->textMatrix(5, 2), QStringLiteral("2 - 8"));
        // Sample 1 has the result 10 + 1, shown with the one decimal of its definition.
        QCOMPARE(f.g->textMatrix(5, 3), QStringLiteral("11.0"));
        f.cmbResultCount->setEditText(QStringLiteral("ALL"));
        QStringList ids;
        for (int c = 3; c < f.g->cols(); ++c)
            ids << f.g->textMatrix(0, c);
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4", "5", "6", "21"}));

        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        f.bPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        // With IMMPHONE empty the heading ends with "  Phone : ".
        QVERIFY2(text.simplified().contains(QStringLiteral("Cumulative Report from Immunology Department Pellbrook Phone : Name :")),
                 qPrintable(text));
        // These ranges are not those of the definitions stored above, where IGG has 2 to 8.
        QVERIFY(text.contains(QStringLiteral("IgG (8 - 16), IgA (0.55 - 4), IgM (0.4 - 2.4)")));
        QVERIFY(text.contains(QStringLiteral("Name : Mary Byrne")));
        QStringList printedIds;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("SAMPLE ID"))) {
                // Splitting at single spaces also parts the headings, so "SAMPLE ID" and "Ref
                // Ranges" are two entries each in the expected list.
                printedIds = line.simplified().split(QLatin1Char(' '));
                break;
            }
        QCOMPARE(printedIds, (QStringList{"SAMPLE", "ID", "Ref", "Ranges", "1", "2", "3", "4", "5"}));
    }

    // The paraprotein history takes a sample of the same name and birth date
    // only when it has no chart number of its own.
    void paraproteinSameNameOtherChart_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QStringList>("samples");
        QTest::newRow("another chart: another patient") << "C200" << QStringList{"1"};
        QTest::newRow("no chart: taken by name and birth date") << "" << QStringList{"1", "2"};
    }
    void paraproteinSameNameOtherChart()
    {
        QFETCH(QString, chart);
        QFETCH(QStringList, samples);
        setOption(QStringLiteral("IMMIGG"), QStringLiteral("IGG"));
        addImmDefinition({QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")});
        // Name and birth date stay those of the default patient; only the chart number varies
        // between the rows.
        Patient other;
        other.chart = chart;
        addParaSample(1, QDateTime(kToday.addDays(-1), QTime(10, 0)));
        addParaSample(2, QDateTime(kToday.addDays(-2), QTime(10, 0)), other);
        addImm(1, QStringLiteral("IGG"), QStringLiteral("11"));
        addImm(2, QStringLiteral("IGG"), QStringLiteral("25"));
        auto& f = open<frmFullParaImm>();
        f.cmbResultCount->setEditText(QStringLiteral("ALL"));
        QStringList ids;
        // Row 0 holds the sample numbers, from column 3 on.
        for (int c = 3; c < f.g->cols(); ++c)
            ids << f.g->textMatrix(0, c);
        QCOMPARE(ids, samples);
    }

    void paraproteinOpenedFromImmunology()
    {
        setOption(QStringLiteral("IMMIGG"), QStringLiteral("IGG"));
        addImmDefinition({QStringLiteral("IGG"), QStringLiteral("Immunoglobulin G")});
        addSample(1, QDateTime(kToday, QTime(9, 0)));
        addImm(1, QStringLiteral("IGG"), QStringLiteral("11"));
        auto& f = open<frmFullImm>();
        // Queued before the click because the paraprotein screen opens and closes within it; the
        // action gets the dialog while the click is still running.
        qv::BoxHook::pushAction([](QDialog& d) {
            // The cast is not checked at run time: the action relies on the paraprotein screen
            // being the next dialog to open.
            auto& para = static_cast<frmFullParaImm&>(d);
            para.activate();
            QCOMPARE(para.lblName->text(), QStringLiteral("Mary Byrne"));
            QCOMPARE(para.Tn->text(), QStringLiteral("0"));
            QCOMPARE(para.g->textMatrix(0, 3), QStringLiteral("1"));
            // Closes the screen from inside the action, so that the click can return and the check
            // below finds it no longer loaded.
            para.unload();
        });
        f.cmdPara->click();
        QVERIFY(!qv::Screen::isLoaded<frmFullParaImm>());
    }
};

QV_TEST(TestImmunologyHistories)

} // namespace tst_immunologyhistories

#include "tst_immunologyhistories.moc"
