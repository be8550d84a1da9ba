// Every printout of the microbiology reporting screens printed alone and
// again after a landscape document in small type, as a user prints one after
// another: the same pages both times, each heading on one line.
#include "../ConsultantFixture.h"
#include "../MicroStatisticsFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/LinePrinter.h"
#include "microreports/screens/frmArchiveMicro.h"
#include "microreports/screens/frmAuditMicro.h"
#include "microreports/screens/frmIsolateReport.h"
#include "microreports/screens/frmLabConsultantList.h"
#include "microreports/screens/frmMicroStatsGeneral.h"
#include "microreports/screens/frmUrineStats.h"
#include "support/OpenScreen.h"
#include "support/PrintInARow.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace microreporttest;

namespace tst_printoutsinarow {

// Does nothing when the screen is not loaded; each printout case opens only its own screen, while
// cleanup() names them all.
template <class T>
void close()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Returns the press of the button as a function to be called later, so the same printout can be
// made more than once from one prepared screen. The screen is held by reference, so it must stay
// loaded for as long as the function is used.
template <class T>
std::function<void()> clicking(T& f, QPushButton* T::*button)
{
    return [&f, button] { (f.*button)->click(); };
}

// Nine-digit sample numbers as the user types them.
constexpr int Held = 240512345, Urine = 240512346, Audited = 240512347, Archived = 240512348, Isolated = 240512349;

// Worked out once when the program starts, so the stored samples, the date boxes and the date
// expected on the isolate report all agree on one day.
const QDateTime Yesterday(qv::Clock::now().date().addDays(-1), QTime(10, 0));

// Each case has a name, a preparation that stores its data, opens the screen and returns the print
// action, and then the texts looked for in the printout. The preparations are only stored when the
// list is built; their database work is done when one of them is called.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the consultant's work list",
         [] {
             // The long patient name puts pressure on the width of its column, where a font left
             // over from another document would show.
             consultanttest::held(Held, 0, 0, 2, 0, "Bartholomew Fitzgerald-Donnelly");
             return clicking(qvtest::openScreen<qv::frmLabConsultantList>(), &qv::frmLabConsultantList::cmdPrint);
         },
         {"Micro Worklist"},
         {"240512345"}},
        {"the urine statistics",
         [] {
             // The clinician's name has 35 characters, but the text looked for stops after the
             // letter z, at 29. The check therefore does not depend on the six digits at the end
             // being printed.
             db::exec(0, "INSERT INTO Demographics (SampleID, PatName, RunDate, Clinician, Ward) "
                         "VALUES (?, 'Mary Walsh', ?, 'Dr Abcdefghijklmnopqrstuvwxyz123456', 'Ward 4')",
                      {stored(Urine), Yesterday});
             db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, 'Urine')", {stored(Urine)});
             generic(Urine, QStringLiteral("RedSub"), QStringLiteral("Negative"));
             auto& f = qvtest::openScreen<qv::frmUrineStats>();
             // Both ends of the period are set to the sample's own day.
             f.dtFrom->setDate(Yesterday.date());
             f.dtTo->setDate(Yesterday.date());
             return clicking(f, &qv::frmUrineStats::cmdPrint);
         },
         {"Urine Statistics.", "Source C & S Preg Red Sub"},
         {"Dr Abcdefghijklmnopqrstuvwxyz"}},
        {"the microbiology audit trail",
         [] {
             db::exec(0, "INSERT INTO Urine (SampleID, WCC) VALUES (?, '5')", {stored(Audited)});
             // Set between the insert and the update, so that the trail has a change made under a
             // user's name.
             db::Cnxn(0).setAuditUser("Ann");
             db::exec(0, "UPDATE Urine SET WCC = '50' WHERE SampleID = ?", {stored(Audited)});
             db::Cnxn(0).setAuditUser(QString());
             auto& f = qvtest::openScreen<qv::frmAuditMicro>();
             f.txtSampleID->setText(QString::number(Audited));
             f.cmdStart->click();
             // The trail has to be on the screen before the button can print it, so the sample is
             // started and its urine option chosen first.
             f.optDept[2]->click();
             return clicking(f, &qv::frmAuditMicro::cmdPrint);
         },
         {"Audit Trail for Urine"},
         {"240512347"}},
        {"the microbiology archive",
         [] {
             db::exec(0, "INSERT INTO Demographics (SampleID, Ward, Operator) VALUES (?, 'Ward 2', 'Bob')", {stored(Archived)});
             // The older version has Ward 1 and the current row Ward 2, which gives the one change
             // that the expected line describes.
             db::exec(0, "INSERT INTO ArcDemographics (SampleID, Ward, Valid, Pregnant, PenicillinAllergy, Operator, "
                         "DateTimeOfArchive, ArchiveOperator) VALUES (?, 'Ward 1', 0, 0, 0, 'Ann', ?, 'Bob')",
                      {stored(Archived), QDateTime(QDate(2026, 3, 2), QTime(9, 30))});
             auto& f = qvtest::openScreen<qv::frmArchiveMicro>();
             f.txtSampleID->setText(QString::number(Archived));
             f.cmdStart->click();
             // Called directly instead of through a mouse click, as the lines are written when the
             // mouse button is released.
             f.optDept_MouseUp(9);
             return clicking(f, &qv::frmArchiveMicro::bPrint);
         },
         {"Ward changed from Ward 1 to Ward 2 by Bob"},
         {"02/03/26 09:30:00"}},
        {"the isolate report",
         [] {
             // The report is expected to show this number both plain and with a C in front, so
             // both forms are looked for.
             microstatisticstest::add({.typed = Isolated, .run = Yesterday, .dob = QDate(1950, 4, 7)});
             microstatisticstest::isolate(Isolated, 1, QStringLiteral("Staphylococcus aureus (MRSA)"));
             return clicking(qvtest::openScreen<qv::frmIsolateReport>(), &qv::frmIsolateReport::cmdPrint);
         },
         {"Isolate Report"},
         {"240512349", "C240512349", Yesterday.toString(QStringLiteral("dd/MM/yy"))}},
        {"the microbiology statistics",
         [] {
             microstatisticstest::add({.typed = 1, .run = Yesterday, .ward = "GP", .gp = "Dr Byrne", .site = "Urine"});
             auto& f = qvtest::openScreen<qv::frmMicroStatsGeneral>();
             // The table is filled by the search, so it has to run before the print action is
             // returned.
             f.cmdSearch->click();
             return clicking(f, &qv::frmMicroStatsGeneral::bprint);
         },
         {"Microbiology Statistics"}},
    };
    return all;
}

class TestMicroReportPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    // The offset option is set after the reset, because the general statistics stay empty without
    // an offset.
    void init()
    {
        consultanttest::resetAs();
        microstatisticstest::offsetOption(QString::number(microreporttest::Offset));
    }
    // Closing the screens between rows makes the next case open its screen afresh, with its own
    // data.
    void cleanup()
    {
        close<qv::frmLabConsultantList>();
        close<qv::frmUrineStats>();
        close<qv::frmAuditMicro>();
        close<qv::frmArchiveMicro>();
        close<qv::frmIsolateReport>();
        close<qv::frmMicroStatsGeneral>();
    }

    // The rows and the test body take the same static list from cases(), so a case added there is
    // run without any change here.
    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestMicroReportPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
