// Every printout of the histology screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading on one line.
#include "results/EntryFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/HistoPrintout.h"
#include "histology/screens/frmFrozen.h"
#include "histology/screens/frmHistList.h"
#include "histology/screens/frmHistoCytoReport.h"
#include "histology/screens/frmHistoWork.h"
#include "support/PrintInARow.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace entrytest;

namespace tst_printoutsinarow {

// The cases are stored under this date and the work list and the frozen section count are set to
// it, so their rows fall inside the period asked for.
const QDate Day(2026, 3, 2);

// The year here must stay the one written as HYear in the inserts below, or the number and the row
// would belong to different years.
qint64 stored(int n)
{
    return qv::StoredCaseNumber(n, QStringLiteral("2026"), qv::CaseDept::Histology);
}

// The form is shared, not uniquely owned, because the print action that captures it goes into a
// std::function, which needs a copyable closure. That capture also keeps the form alive after the
// setup has returned.
template <class T>
std::shared_ptr<T> opened()
{
    auto f = std::make_shared<T>();
    f->show();
    f->activate();
    return f;
}

// A case of the run date with one specimen of `blocks` blocks, each with a stain.
void caseWithBlocks(int n, int blocks)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, RunDate) VALUES (?, '2026', ?, ?)",
             {stored(n), QStringLiteral("Patient %1").arg(n), QDateTime(Day, QTime(9, 0))});
    db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'x')", {stored(n)});
    db::exec(0, "INSERT INTO HistoSpecimen (SampleID, Specimen, Type, Blocks, FS, Rundate, HYear) "
                "VALUES (?, 0, 'Skin', ?, 1, ?, '2026')",
             {stored(n), blocks, Day.startOfDay()});
    // Blocks count from 1, and as many are inserted as the specimen's Blocks column says:
    // caseWithBlocks(20, 3) gives blocks 1, 2 and 3, each of two pieces and with one H&E stain.
    for (int b = 1; b <= blocks; ++b) {
        db::exec(0, "INSERT INTO HistoBlock (SampleID, Specimen, Block, Pieces, Type, HYear, Checked) "
                    "VALUES (?, 0, ?, 2, 'Skin', '2026', 0)",
                 {stored(n), b});
        db::exec(0, "INSERT INTO HistoStain (SampleID, Stain, Block, Grid, Specimen, HYear) "
                    "VALUES (?, 'H&E', ?, 1, 0, '2026')",
                 {stored(n), b});
    }
}

// Stores the case and sets the form up at once, but leaves the printing to the function returned,
// which only clicks Print and can be run again without storing the case twice.
std::function<void()> workList(bool stains)
{
    caseWithBlocks(20, 3);
    auto f = opened<qv::frmHistoWork>();
    f->dtRunDate->setDate(Day);
    if (stains)
        f->opt[1]->click();
    return [f] { f->bPrint->click(); };
}

QString reportOf(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("Line %1 of the report").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

// Built on the first call and shared by the data function and the test, so both see the same
// entries. Building it stores nothing: a setup runs when it is called, and hands back the print
// action as a second step.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the histology report of two pages",
         [] {
             qv::HospName[0] = QStringLiteral("Pellbrook");
             // Name, ward and clinician are 30 characters each, so the heading has long values to
             // fit on its lines.
             db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Sex, Ward, Clinician, Chart) "
                         "VALUES (10000020, '2026', ?, 'F', ?, ?, 'MRN00123456')",
                      {QStringLiteral("Anne-Marie O'Sullivan-Fitzpatr"), QStringLiteral("Cardiothoracic Surgical Ward 7"),
                       QStringLiteral("Dr Example Physician Abernathy")});
             db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, NatureOfSpecimen) "
                         "VALUES (10000020, '2026', ?, 'Skin')",
                      {reportOf(70)});
             return std::function<void()>([] { qv::PrintResultHisto(QStringLiteral("10000020")); });
         },
         {"Pellbrook Histopathology Laboratory", "Lab #: 10000020"},
         {"Anne-Marie O'Sullivan-Fitzpatr", "MRN00123456"}},
        {"the bench work list of pieces", [] { return workList(false); }, {"Sample No Specimen Blocks Pieces Checked"}},
        {"the bench work list of stains", [] { return workList(true); }, {"Sample No Specimen Blocks Stain Checked"}},
        {"the frozen section count",
         [] {
             // One specimen with FS 1 and two blocks, which is where the 1 and the 2 in the
             // expected lines come from.
             caseWithBlocks(21, 2);
             auto f = opened<qv::frmFrozen>();
             f->CalFrom->setDate(Day);
             f->CalTo->setDate(Day);
             f->cmdCalc->click();
             return std::function<void()>([f] { f->cmdPrint->click(); });
         },
         {"No. of Frozen sections : 1", "No. of Blocks : 2"}},
        {"the yearly report",
         [] {
             // The case has to be stored before the form opens, so that its year is there to be
             // chosen at index 0.
             caseWithBlocks(22, 1);
             auto f = opened<qv::frmHistoCytoReport>();
             f->cmbYear->setCurrentIndex(0);
             f->cmdSearch->click();
             return std::function<void()>([f] { f->cmdPrint->click(); });
         },
         {"Histology Yearly Report", "|Sample ID |Patient Name"}},
        {"the list of stains",
         [] {
             auto f = opened<qv::frmHistList>();
             // A list must be chosen before Add. The row is printed from the grid without being
             // saved.
             f->o_MouseUp(0);
             f->tCode->setText("HE");
             f->tText->setText("Haematoxylin and eosin");
             f->bAdd->click();
             return std::function<void()>([f] { f->bPrint->click(); });
         },
         {"List of Histology Stains", "HE Haematoxylin and eosin"}},
    };
    return all;
}

class TestHistologyPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row, so both work lists can store the same case 20.
    void init() { reset(); }

    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestHistologyPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
