// Every printout of the history screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading line on one line.
#include "CumulativeFixture.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/frmFullBio.h"
#include "history/screens/frmFullCoag.h"
#include "history/screens/frmFullExt.h"
#include "history/screens/frmFullHaem.h"
#include "history/screens/frmFullImm.h"
#include "history/screens/frmFullParaImm.h"
#include "history/screens/frmRFT.h"
#include "support/PrintInARow.h"
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace cumtest;

namespace tst_printoutsinarow {

// Holds one table of printout cases and gives it to the shared check that prints each case alone
// and after another document. A case has a title, a setup function, the heading lines and, for
// some, further texts expected in the print. The setup stores the rows it needs, opens the screen
// and returns a function that clicks the print button, so printing can be repeated without storing
// anything again. Several setups use the same sample numbers and test codes, so each depends on
// running in a test row of its own, between init and cleanup.
const QDate Today = QDate::currentDate();

// The returned function keeps a reference to the screen, so it may be called only while that
// screen is loaded. Callers name T themselves where the button belongs to CumulativeHistory,
// because the derived screen and the base class's button would otherwise give two different types
// for T.
template <class T>
std::function<void()> clicking(T& f, QPushButton* T::*button)
{
    return [&f, button] { (f.*button)->click(); };
}

void immunology()
{
    db::exec(0, "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, "
                "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, Hospital, "
                "Category, PrnRR, InUse) VALUES ('IGG', 'IGG short', 'Immunoglobulin G', 1, 0, 43830, 1, 10, 2, 8, 0, "
                "1000, 1, 'S', 'Pellbrook', 'Default', 1, 1)");
    // Samples 1 to 3 are one to three days old, with the results 11, 12 and 13.
    for (int i = 1; i <= 3; ++i) {
        addSample(i, QDateTime(Today.addDays(-i), QTime(9, 0)));
        db::exec(0, "INSERT INTO ImmResults (SampleID, Code, Result, Valid, SampleType, RunTime) "
                    "VALUES (?, 'IGG', ?, 1, 'S', ?)",
                 {i, QString::number(10 + i), QDateTime(Today, QTime(11, 0))});
    }
}

// The long fixture: nine-digit samples, a name of 30 characters, three tests
// sharing their first 14 characters, results of several words.
const QList<qint64> LongSamples{240512345, 240512346};
// Used both to store the samples and to open the history; the two must agree, or the history would
// not find the samples. Fields not set here keep the default patient's values.
Patient longPatient()
{
    Patient p;
    p.name = QStringLiteral("KOWALCZYK-WISNIEWSKA Dominique");
    p.chart = QStringLiteral("MRN00123456");
    return p;
}
// The names differ only in their last letter, so a name cut short in print could not be told from
// the other two. The same list fills the definitions and serves as expected text.
const QStringList Immunoglobulins{"Immunoglobulin G", "Immunoglobulin A", "Immunoglobulin M"};

void immunoglobulins()
{
    const QStringList codes{"IGG", "IGA", "IGM"};
    // Code, name and priority go together by the index k, so IGG, IGA and IGM get the priorities
    // 1, 2 and 3. The full name is stored as both short and long name, so the expected text is the
    // same whichever one a printout uses.
    for (int k = 0; k < 3; ++k)
        db::exec(0, "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, DP, AgeFromDays, AgeToDays, MaleLow, "
                    "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, SampleType, "
                    "Hospital, Category, PrnRR, InUse) VALUES (?, ?, ?, 1, 0, 43830, 1, 10, 2, 8, 0, 1000, ?, 'S', "
                    "'Pellbrook', 'Default', 1, 1)",
                 {codes[k], Immunoglobulins[k], Immunoglobulins[k], k + 1});
    for (int i = 0; i < LongSamples.size(); ++i) {
        // The first number is yesterday's sample and the second the day before's.
        addSample(LongSamples[i], QDateTime(Today.addDays(-1 - i), QTime(9, 0)), longPatient());
        // Only IGA, at index 1, gets the result of two words; the other two get 101.1. The
        // expected line for Immunoglobulin A depends on this.
        for (int k = 0; k < 3; ++k)
            db::exec(0, "INSERT INTO ImmResults (SampleID, Code, Result, Valid, SampleType, RunTime) "
                        "VALUES (?, ?, ?, 1, 'S', ?)",
                     {LongSamples[i], codes[k], k == 1 ? QStringLiteral("Weakly positive") : QStringLiteral("101.1"),
                      QDateTime(Today, QTime(11, 0))});
    }
}

const QList<qvtest::PrintoutCase>& cases()
{
    // Built on the first call and then kept, so both slots work on the same list. The setups are
    // only stored here; none runs until its case is tested.
    static const QList<qvtest::PrintoutCase> all{
        {"the cumulative biochemistry report",
         [] {
             addSample(1, QDateTime(Today, QTime(9, 0)));
             addDefinition(def(QStringLiteral("NA"), QStringLiteral("Sodium")));
             addBio(1, QStringLiteral("NA"), QStringLiteral("140"));
             return clicking<qv::CumulativeHistory>(openHistory<qv::frmFullBio>(), &qv::CumulativeHistory::cmdPrint);
         },
         {"Cumulative Biochemistry Report", "Patient Name: Mary Byrne"}},
        {"the cumulative haematology report",
         [] {
             addSample(1, QDateTime(Today, QTime(9, 0)));
             db::exec(0, "INSERT INTO HaemResults (SampleID, WBC, Plt, Valid, RunDateTime) VALUES (1, '7.5', '200', 1, ?)",
                      {QDateTime(Today, QTime(10, 30))});
             return clicking<qv::CumulativeHistory>(openHistory<qv::frmFullHaem>(),
                                                    &qv::CumulativeHistory::cmdPrint);
         },
         {"Cumulative Report from Haematology Dept.", "Name : Mary Byrne"}},
        {"the cumulative coagulation report",
         [] {
             // The code 'PT' and the units 'secs' must match those of the result stored below.
             db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP, InUse, AgeFromDays, AgeToDays, "
                         "MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, Hospital) "
                         "VALUES ('PT', 'PT', 'secs', 1, 1, 0, 43830, 10, 14, 10, 14, 0, 100, 1, 'Pellbrook')");
             addSample(1, QDateTime(Today, QTime(9, 0)));
             db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Units, Result, Valid, RunDate, RunTime) "
                         "VALUES (1, 'PT', 'secs', '12', 1, ?, ?)",
                      {Today, QDateTime(Today, QTime(10, 0))});
             return clicking<qv::CumulativeHistory>(openHistory<qv::frmFullCoag>(Patient(), QString()),
                                                    &qv::CumulativeHistory::cmdPrint);
         },
         {"Cumulative Coagulation Report"}},
        {"the cumulative immunology report",
         [] {
             // The history is opened for longPatient because these samples are stored under that
             // name and chart number.
             immunoglobulins();
             return clicking<qv::frmFullImm>(openHistory<qv::frmFullImm>(longPatient()), &qv::frmFullImm::bPrint);
         },
         {"Cumulative Immunology Report", "SAMPLE ID ... 240512345"},
         Immunoglobulins + QStringList{"Weakly positive", "KOWALCZYK-WISNIEWSKA Dominique", "240512346"}},
        {"the immunology history's own print",
         [] {
             // The same data as the case before, printed with cmdPrint instead of bPrint; this
             // print is also expected to show the chart number.
             immunoglobulins();
             return clicking<qv::CumulativeHistory>(openHistory<qv::frmFullImm>(longPatient()),
                                                    &qv::CumulativeHistory::cmdPrint);
         },
         {"Cumulative Immunology Report", "Immunoglobulin G ... 101.1", "Immunoglobulin A ... Weakly positive"},
         Immunoglobulins + QStringList{"Weakly positive", "KOWALCZYK-WISNIEWSKA Dominique", "MRN00123456"}},
        {"the paraprotein report",
         [] {
             // The option makes IGG a test of the paraprotein history, so it is set before the
             // screen is opened.
             setOption(QStringLiteral("IMMIGG"), QStringLiteral("IGG"));
             immunology();
             return clicking<qv::frmFullParaImm>(openHistory<qv::frmFullParaImm>(), &qv::frmFullParaImm::bPrint);
         },
         {"Cumulative Report from Immunology Department Pellbrook"}},
        {"the referred tests history",
         [] {
             for (int i = 0; i < LongSamples.size(); ++i) {
                 // Both samples are taken at 14:30, today and yesterday, so one expected time fits
                 // both.
                 addSample(LongSamples[i], QDateTime(Today.addDays(-i), QTime(14, 30)), longPatient());
                 // One statement adds two results to the same sample, which is why its number is
                 // bound twice. The second test name begins with the whole of the first, so a
                 // shortened name could pass for the other test.
                 db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, Result, OrderList) VALUES "
                             "(?, 'Anti-Mullerian Hormone', 'Equivocal - repeat', 1), "
                             "(?, 'Anti-Mullerian Hormone Ratio', 'Weakly positive', 2)",
                          {LongSamples[i], LongSamples[i]});
             }
             return clicking<qv::CumulativeHistory>(openHistory<qv::frmFullExt>(longPatient(), QString()),
                                                    &qv::CumulativeHistory::cmdPrint);
         },
         {"Cumulative Report from External Tests.", "----End of Report----",
          "Anti-Mullerian Hormone ... Equivocal - repeat"},
         {"Anti-Mullerian Hormone", "Anti-Mullerian Hormone Ratio", "Equivocal - repeat", "Weakly positive",
          "SAMPLE DATE", "KOWALCZYK-WISNIEWSKA Dominique", "14:30", "240512345", "240512346"}},
        {"a stored report printed again",
         [] {
             // The stored report is found by sample number and department, so 11 and 'P' must be
             // the values set on the screen below. Its text has two lines, of which the first is
             // the expected heading.
             db::exec(0, "INSERT INTO Reports (SampleID, Dept, PrintTime, PageNumber, Report, Status, Initiator, "
                         "Printer) VALUES (11, 'P', ?, 0, ?, 'OK', 'Tester', 'Lab1')",
                      {QDateTime(Today, QTime(17, 0)), QStringLiteral("HISTOLOGY REPORT\nLine two")});
             auto& f = historytest::openScreen<qv::frmRFT>([](qv::frmRFT& s) {
                 s.SampleID = 11;
                 s.Dept = QStringLiteral("P");
             });
             // frmRFT is handed over as its own type, with its own cmdPrint, not as a
             // CumulativeHistory.
             return clicking<qv::frmRFT>(f, &qv::frmRFT::cmdPrint);
         },
         {"HISTOLOGY REPORT"}},
    };
    return all;
}

class TestHistoryPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init() { startScreenTest(); }
    void cleanup()
    {
        // Names each screen type the cases open; a case with a new type needs it added here. The
        // click functions refer to these screens and are of no use after this.
        unloadScreens<qv::frmFullBio, qv::frmFullHaem, qv::frmFullCoag, qv::frmFullImm, qv::frmFullParaImm,
                      qv::frmFullExt, qv::frmRFT>();
    }

    // Both slots take the list from cases(), so the rows made here and the cases tested below
    // cannot differ.
    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestHistoryPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
