// Every printout of the microbiology reference and urinalysis screens printed
// alone and again after a landscape document in small type, as a user prints
// one after another: the same pages both times, each row on one line.
#include "MicroBatchFixture.h"
#include "UrinalysisFixture.h"
#include "UrineBatchFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "microbatch/screens/frmIQ200Worklist.h"
#include "microbatch/screens/frmMicroLists.h"
#include "microbatch/screens/frmMicroSites.h"
#include "support/OpenScreen.h"
#include "support/PrintInARow.h"
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace tst_printoutsinarow {

// The screen is shown and activated before it is handed back, so it is ready to print. The shared
// pointer is the only owner here: a case's print function has to capture it by value, or the
// screen is destroyed when the set-up lambda returns.
template <class T>
std::shared_ptr<T> opened()
{
    auto f = std::make_shared<T>();
    f->show();
    f->activate();
    return f;
}

// The list is static, built on the first call and shared by the data function and the test, so the
// row names and the cases they stand for cannot drift apart. The lambdas only describe the set-up;
// their database rows are written when a lambda is called.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the list of sites",
         [] {
             microbatchtest::addSite("EAR", "Ear", 1, "2");
             microbatchtest::addSite("SW", "Swab of a site whose name runs past the number's column", 2, "4");
             auto f = opened<frmMicroSites>();
             return std::function<void()>([f] { f->cmdPrint->click(); });
         },
         {"List of Sites.", "EAR Ear 2", "SW Swab of a site whose name runs past the number's column 4"},
         {"Swab of a site whose name runs past the number's column"}},
        {"a microbiology list",
         [] {
             microbatchtest::addListRow("WP", "TV", "Trichomonas", 1);
             // Built by hand instead of through opened(), because the list has to be chosen before
             // the screen is shown.
             auto f = std::make_shared<frmMicroLists>();
             f->choose(4);
             f->show();
             f->activate();
             return std::function<void()>([f] { f->cmdPrint->click(); });
         },
         {"List of Wet Preps.", "TV Trichomonas"}},
        {"the urine work list",
         [] {
             urinebatchtest::useOffset();
             HospName[0] = QStringLiteral("VELMOOR GENERAL");
             // A nine-digit sample with results of several words.
             urinalysistest::addAdult(240512345);
             urinalysistest::addCount(240512345, QStringLiteral("WBC"), QStringLiteral("30 cells"));
             urinalysistest::addCount(240512345, QStringLiteral("BACT"), QStringLiteral("Moderate numbers seen"));
             // This screen is held by reference, not by a shared pointer, so the print function
             // works only while the instance stays loaded; cleanup() unloads it.
             auto& f = qvtest::openScreen<frmIQ200Worklist>();
             f.calFrom->setDate(urinalysistest::runAt(0, 0).date());
             f.calTo->setDate(urinalysistest::runAt(0, 0).date());
             f.cmdSearch->click();
             return std::function<void()>([&f] { f.cmdPrint->click(); });
         },
         {"IQ200 WorkList Report"},
         {"240512345", "30 cells", "Moderate numbers seen"}},
    };
    return all;
}

class TestMicroBatchPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The work list case overwrites this global, so it is kept here and put back in cleanup().
        m_site = HospName[0];
    }
    void cleanup()
    {
        if (Screen::isLoaded<frmIQ200Worklist>())
            Screen::instance<frmIQ200Worklist>().unload();
        HospName[0] = m_site;
    }

    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }

private:
    QString m_site;
};

QV_TEST(TestMicroBatchPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
