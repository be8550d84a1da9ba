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
    qv::Clock::setManual(true);
    qv::Clock::setNow(QDateTime(day, QTime(17, 0)));
    return qvtest::openScreen<T>();
}

// A daily summary of the day, filled.
template <class T>
T& filledOn(const QDate& day)
{
    T& f = openedOn<T>(day);
    f.FillG();
    return f;
}

std::function<void()> clicking(QAbstractButton* button)
{
    return [button] { button->click(); };
}

void haemRow(qint64 sample)
{
    addPatient(sample, QStringLiteral("PATIENT %1").arg(sample));
    db::exec(0, "INSERT INTO HaemResults (SampleID, RunDateTime, RunDate, Hgb, ESR, cFilm, MonoSpot) "
                "VALUES (?, ?, ?, '12.34', '7', 1, 'Neg')",
             {sample, QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(0, 0))});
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
    sodium();
    qv::frmAbnormals& f = openedOn<qv::frmAbnormals>(Day);
    const int i = f.lAnalyte->findText(QStringLiteral("Sodium"));
    f.lAnalyte->setCurrentIndex(i);
    emit f.lAnalyte->activated(i);
    return f;
}

const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the haematology summary",
         [] {
             haemRow(1);
             auto& f = filledOn<qv::frmHaemSummary>(Day);
             return clicking(f.bPrint);
         },
         {"Lab # Chart DoB Name Clinician GP WBC RBC Hgb MCV Pla ESR Film IM",
          "1 01/05/70 PATIENT 1 DR WHO DR GP 12.3 7 Yes Neg"}},
        {"the blood film summary",
         [] {
             haemRow(2);
             auto& f = filledOn<qv::frmHaemBSummary>(Day);
             return clicking(f.bPrint);
         }},
        {"the coagulation summary",
         [] {
             db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP) VALUES ('INR', 'INR', 's', 2)");
             runPatient(101);
             db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime, Valid) "
                         "VALUES (101, 'INR', '1.234', 's', ?, ?, 0)",
                      {QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(9, 0))});
             auto& f = filledOn<qv::frmCoagSummary>(Day);
             return clicking(f.tbButtons[3]);
         },
         {"Coagulation - Summary 12/03/2024"}},
        {"the blood gas summary",
         [] {
             runPatient(101);
             db::exec(0, "INSERT INTO BgaResults (SampleID, Code, Result, RunDate, RunTime, Valid) "
                         "VALUES (101, 'PH', '7.41', ?, ?, 0)",
                      {QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(10, 0))});
             auto& f = filledOn<qv::frmBGSummary>(Day);
             return clicking(f.cmdPrint);
         },
         {"Lab # DoB Name Clinician Ph PCO2 PO2 HCO3 BE"}},
        {"the abnormal results list",
         [] {
             qv::frmAbnormals& f = sodiumPicked();
             return clicking(f.bPrintList);
         },
         {"Abnormal Report for Sodium"}},
        {"the abnormal results count",
         [] {
             qv::frmAbnormals& f = sodiumPicked();
             return clicking(f.bPrintReports);
         },
         {"Abnormal Report for Sodium", "High Low"}},
        {"the end of day listing",
         [] {
             addTest(EodDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Na"));
             addPatient(101, QStringLiteral("ANNE"));
             addResult(EodDept::Biochemistry, 101, QStringLiteral("NA"), QStringLiteral("140"), QDateTime(Day, QTime(9, 0)));
             auto& f = openedOn<qv::frmDayEndCommon>(Day);
             return clicking(f.bprint);
         },
         {"End of day report for 12/Mar/2024"}},
        {"the external end of day report",
         [] {
             addPatient(101, QStringLiteral("ANNE"));
             db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (101, 'Vitamin D', ?)",
                      {QDateTime(Day, QTime(11, 30))});
             auto& f = openedOn<qv::frmEndDayExtCommon>(Day);
             f.cmdStart->click();
             return clicking(f.breport);
         },
         {"External End of Day report for 12/Mar/2024"}},
        {"the ESR and monospot list",
         [] {
             addPatient(1, QStringLiteral("ANNE"));
             db::exec(0, "UPDATE Demographics SET RunDate = ? WHERE SampleID = 1", {QDateTime(Day, QTime(0, 0))});
             db::exec(0, "INSERT INTO HaemResults (SampleID, Valid, ESR, cMonospot) VALUES (1, 0, '30', 1)");
             auto& f = openedOn<qv::frmAsot>(Day);
             f.optView[0]->click();
             return clicking(f.cmdPrint);
         }},
        {"a control chart",
         [] {
             qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
             qctest::feedRow(QStringLiteral("QCB1"));
             qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
             auto& f = qvtest::openScreen<qv::frmQCparent>([](qv::frmQCparent& p) { p.optBio->click(); });
             f.calFromDate->setDate(qctest::From);
             f.calToDate->setDate(qctest::To);
             f.tname->setText(QStringLiteral("QCB1"));
             f.lstpara->setCurrentIndex(f.lstpara->findText(QStringLiteral("Sodium")));
             f.lstpara_Click();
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
        qv::HospName[0] = QStringLiteral("Example General Hospital");
    }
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

    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestReviewPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
