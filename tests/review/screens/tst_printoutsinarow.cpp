// Every printout of the review screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading and row on one line.
#include "AbnormalsFixture.h"
#include "QualityControlFixture.h"
#include "ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "review/screens/AbnormalsScreens.h"
#include "review/screens/CoagBgaSummaryScreens.h"
#include "review/screens/EndOfDayScreens.h"
#include "review/screens/HaemSummaryScreens.h"
#include "review/screens/ManualHaemScreens.h"
#include "review/screens/QualityControlScreens.h"
#include "review/screens/frmEndDayExtCommon.h"
#include "support/OpenScreen.h"
#include "support/PrintInARow.h"
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace reviewtest;
using namespace qv::review;

namespace tst_printoutsinarow {

using qvtest::closeIfOpen;

// The screen opened on the day.
template <class T>
T& openedOn(const QDate& day)
{
    // The clock is set before the screen opens, so the screen starts on the given day. Five in the
    // afternoon is later than every run time the fixtures use.
    qv::Clock::setManual(true);
    qv::Clock::setNow(QDateTime(day, QTime(17, 0)));
    return qvtest::openScreen<T>();
}

// A daily summary of the day, filled.
template <class T>
T& filledOn(const QDate& day)
{
    // FillG is called directly, so the grid already has its rows when the caller takes the print
    // button.
    T& f = openedOn<T>(day);
    f.FillG();
    return f;
}

// Keeps only the pointer to the button, so the screen has to stay open until the last print;
// cleanup closes it afterwards.
std::function<void()> clicking(QAbstractButton* button)
{
    return [button] { button->click(); };
}

// The long fixture every list is printed with: nine-digit samples, charts of
// eleven characters, names, clinicians and GPs of 30 characters.
const qint64 First = 240512345;
const QString LongName = QStringLiteral("KOWALCZYK-WISNIEWSKA Dominique");
const QString LongClinician = QStringLiteral("DR ANNE-MARIE O'SULLIVAN-FITZP");
const QString LongGp = QStringLiteral("DR BARTHOLOMEW MONTGOMERY-SMYT");
// The ward has 30 characters as well, which makes a row too wide unless the printout cuts its
// columns.
const QString LongWard = QStringLiteral("Cardiothoracic Surgical Ward 7");

// Keeps the last eight digits, padded with zeros: 240512345 gives 40512345 and so MRN40512345,
// eleven characters.
QString chartOf(qint64 sample) { return QStringLiteral("MRN%1").arg(sample % 100000000, 8, 10, QLatin1Char('0')); }

// The update completes the row addPatient made: the run date set to midnight of Day, by which the
// summaries find it, and the long chart number.
void longPatient(qint64 sample)
{
    addPatient(sample, LongName, LongWard, LongClinician, LongGp);
    db::exec(0, "UPDATE Demographics SET RunDate = ?, Chart = ? WHERE SampleID = ?",
             {QDateTime(Day, QTime(0, 0)), chartOf(sample), sample});
}

void haemRow(qint64 sample)
{
    longPatient(sample);
    db::exec(0, "INSERT INTO HaemResults (SampleID, RunDateTime, RunDate, WBC, Hgb, ESR, cFilm, MonoSpot) "
                "VALUES (?, ?, ?, '101.1', '12.34', '7', 1, 'Neg')",
             {sample, QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(0, 0))});
}

// Two results of the sample run on the day at `at`, into a results table of
// the fixed list of this file.
void twoResults(const char* table, qint64 sample, const QStringList& codes, const QStringList& values, QTime at)
{
    // RunDate holds the bare day and RunTime the day with its hour. Codes and values are paired by
    // position, so both lists need two entries.
    const QDateTime day(Day, QTime(0, 0)), time(Day, at);
    for (int k = 0; k < 2; ++k)
        db::exec(0,
                 QStringLiteral("INSERT INTO %1 (SampleID, Code, Result, Units, RunDate, RunTime, Valid) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0)")
                     .arg(QLatin1String(table)),
                 {sample, codes[k], values[k], QStringLiteral("s"), day, time});
}

// Each sample's row on one line, from its number to its last value.
QStringList rowsOf(const QList<qint64>& samples, const QString& last)
{
    // For sample 240512345 and "101.1 1.23" this gives "240512345 ... 101.1 1.23", the dots
    // standing for the columns between.
    QStringList out;
    for (qint64 s : samples)
        out << QStringLiteral("%1 ... %2").arg(s).arg(last);
    return out;
}

// Gives two entries for each sample, its number and then its chart, so a printout that cuts either
// one short is noticed.
QStringList samplesAndCharts(const QList<qint64>& samples)
{
    QStringList out;
    for (qint64 s : samples)
        out << QString::number(s) << chartOf(s);
    return out;
}

void runPatient(qint64 sample)
{
    addPatient(sample, QStringLiteral("ANNE"));
    db::exec(0, "UPDATE Demographics SET RunDate = ?, Chart = ? WHERE SampleID = ?",
             {QDateTime(Day, QTime(0, 0)), QStringLiteral("C%1").arg(sample), sample});
}

void sodium()
{
    addAbnTest(AbnDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Sodium"), 1, 0, 2, 100, 10);
    addAbnResult(AbnDept::Biochemistry, 101, QStringLiteral("NA"), QStringLiteral(">500"), QDateTime(Day, QTime(8, 0)));
}

qv::frmAbnormals& sodiumPicked()
{
    // The test and its result are stored before the screen opens, so that Sodium is there to be
    // found in the analyte list.
    sodium();
    qv::frmAbnormals& f = openedOn<qv::frmAbnormals>(Day);
    const int i = f.lAnalyte->findText(QStringLiteral("Sodium"));
    f.lAnalyte->setCurrentIndex(i);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted here to make the screen react.
    emit f.lAnalyte->activated(i);
    return f;
}

// A case is a name, a function that fills the tables, opens the screen and hands back the print
// action, then the texts expected on one line each, then further texts to be found. The function
// runs only when its case does, after init has emptied the tables. A new screen also needs its
// line in cleanup.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the haematology summary",
         [] {
             // Hgb is stored as 12.34 and expected as 12.3, and the film flag 1 as Yes, so the row
             // ends "101.1 12.3 7 Yes Neg".
             haemRow(First);
             haemRow(First + 1);
             auto& f = filledOn<qv::frmHaemSummary>(Day);
             return clicking(f.bPrint);
         },
         QStringList{"Lab # Chart DoB Name Clinician GP WBC RBC Hgb MCV Pla ESR Film IM"} +
             rowsOf({First, First + 1}, "101.1 12.3 7 Yes Neg"),
         samplesAndCharts({First, First + 1}) + QStringList{"01/05/70"}},
        {"the blood film summary",
         [] {
             // The same rows as for the haematology summary, but here the line ends with the ward,
             // of which Cardiothorac, the first twelve letters, is expected.
             haemRow(First);
             haemRow(First + 1);
             auto& f = filledOn<qv::frmHaemBSummary>(Day);
             return clicking(f.bPrint);
         },
         rowsOf({First, First + 1}, "Cardiothorac"),
         samplesAndCharts({First, First + 1})},
        {"the coagulation summary",
         [] {
             // The decimal places decide what is printed: INR with 2 turns 1.234 into 1.23, and PT
             // with 1 leaves 101.1. PT is expected ahead of INR, although INR is stored first.
             db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP) VALUES ('INR', 'INR', 's', 2)");
             db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP) VALUES ('PT', 'PT', 's', 1)");
             for (qint64 sample : {First, First + 1}) {
                 longPatient(sample);
                 twoResults("CoagResults", sample, {"INR", "PT"}, {"1.234", "101.1"}, QTime(9, 0));
             }
             auto& f = filledOn<qv::frmCoagSummary>(Day);
             return clicking(f.tbButtons[3]);
         },
         QStringList{"Coagulation - Summary 12/03/2024"} + rowsOf({First, First + 1}, "101.1 1.23"),
         samplesAndCharts({First, First + 1}) + QStringList{"01/05/1970"}},
        {"the blood gas summary",
         [] {
             for (qint64 sample : {First, First + 1}) {
                 longPatient(sample);
                 // Only PH and PO2 have results, so 101.12 follows 7.41 directly in the expected
                 // row, with the PCO2 column between them empty.
                 twoResults("BgaResults", sample, {"PH", "PO2"}, {"7.41", "101.12"}, QTime(10, 0));
             }
             auto& f = filledOn<qv::frmBGSummary>(Day);
             return clicking(f.cmdPrint);
         },
         QStringList{"Lab # DoB Name Clinician Ph PCO2 PO2 HCO3 BE"} + rowsOf({First, First + 1}, "7.41 101.12"),
         QStringList{QString::number(First), QString::number(First + 1), "01/05/70"}},
        {"the abnormal results list",
         [] {
             qv::frmAbnormals& f = sodiumPicked();
             return clicking(f.bPrintList);
         },
         {"Abnormal Report for Sodium"}},
        {"the abnormal results count",
         [] {
             // The same list as in the case before, printed through the screen's other button,
             // which gives the High and Low counts.
             qv::frmAbnormals& f = sodiumPicked();
             return clicking(f.bPrintReports);
         },
         {"Abnormal Report for Sodium", "High Low"}},
        {"the end of day listing",
         [] {
             addTest(EodDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Na"));
             addTest(EodDept::Biochemistry, QStringLiteral("K"), QStringLiteral("K"));
             addTest(EodDept::Biochemistry, QStringLiteral("CL"), QStringLiteral("Cl"));
             for (qint64 sample : {First, First + 1}) {
                 // The GP is short here, so the row is expected to end with the whole of "DR GP"
                 // and the three results. The long name is expected in full.
                 addPatient(sample, LongName, LongWard, LongClinician, QStringLiteral("DR GP"));
                 for (const char* code : {"NA", "K", "CL"})
                     addResult(EodDept::Biochemistry, sample, QLatin1String(code), QStringLiteral("101.1"),
                               QDateTime(Day, QTime(9, 0)));
             }
             auto& f = openedOn<qv::frmDayEndCommon>(Day);
             return clicking(f.bprint);
         },
         QStringList{"End of day report for 12/Mar/2024"} + rowsOf({First, First + 1}, "DR GP 101.1 101.1 101.1"),
         {QString::number(First), LongName, "01/05/1970"}},
        {"the external end of day report",
         [] {
             addPatient(101, QStringLiteral("ANNE"));
             db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (101, 'Vitamin D', ?)",
                      {QDateTime(Day, QTime(11, 30))});
             auto& f = openedOn<qv::frmEndDayExtCommon>(Day);
             // Start has to be clicked before the report button, so that the report has the day's
             // external results to print.
             f.cmdStart->click();
             return clicking(f.breport);
         },
         {"External End of Day report for 12/Mar/2024"}},
        {"the ESR and monospot list",
         [] {
             // One sample number of eight digits and one of nine, so both widths have to fit the
             // same column. The long name is expected cut to 25 characters, "KOWALCZYK-WISNIEWSKA
             // Domi".
             for (qint64 sample : {qint64(24051234), First}) {
                 longPatient(sample);
                 db::exec(0, "INSERT INTO HaemResults (SampleID, Valid, ESR, cESR, cMonospot) VALUES (?, 0, '101', 1, 1)",
                          {sample});
             }
             auto& f = openedOn<qv::frmAsot>(Day);
             f.optView[0]->click();
             return clicking(f.cmdPrint);
         },
         QStringList{"Specimen ... IM"} + rowsOf({24051234, First}, "101"),
         samplesAndCharts({24051234, First}) + QStringList{"KOWALCZYK-WISNIEWSKA Domi"}},
        {"a control chart",
         [] {
             qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
             qctest::feedRow(QStringLiteral("QCB1"));
             qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
             // Biochemistry is chosen through the function handed to openScreen; dates, control
             // and parameter follow, and only then is the chart asked for.
             auto& f = qvtest::openScreen<qv::frmQCparent>([](qv::frmQCparent& p) { p.optBio->click(); });
             f.calFromDate->setDate(qctest::From);
             f.calToDate->setDate(qctest::To);
             f.tname->setText(QStringLiteral("QCB1"));
             f.lstpara->setCurrentIndex(f.lstpara->findText(QStringLiteral("Sodium")));
             // Called directly, once everything the chart depends on has been set.
             f.lstpara_Click();
             // value(0) gives a null pointer when no chart window was opened. The action then
             // prints nothing instead of crashing, which is why it tests the pointer first.
             qv::frcControl* c = f.chartWindows().value(0);
             return std::function<void()>([c] {
                 if (c)
                     c->cmdPrint->click();
             });
         }},
    };
    return all;
}

class TestReviewPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Set again after each reset, so every case prints under the same hospital name.
        qv::HospName[0] = QStringLiteral("Example General Hospital");
    }
    // Names every screen the cases can open, as only one of them is open after a case and the
    // others are passed over. The clock is released last, when no screen is left.
    void cleanup()
    {
        closeIfOpen<qv::frmHaemSummary>();
        closeIfOpen<qv::frmHaemBSummary>();
        closeIfOpen<qv::frmCoagSummary>();
        closeIfOpen<qv::frmBGSummary>();
        closeIfOpen<qv::frmAbnormals>();
        closeIfOpen<qv::frmDayEndCommon>();
        closeIfOpen<qv::frmEndDayExtCommon>();
        closeIfOpen<qv::frmAsot>();
        closeIfOpen<qv::frmQCparent>();
        qv::Clock::setManual(false);
    }

    // The rows and the check are both built from cases(), so a case added there is run without any
    // change here.
    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestReviewPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
