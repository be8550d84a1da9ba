// A histology report printed straight after the daily work list, as a
// secretary prints one after the other: every sheet of the report is an
// upright A4 page that names the patient and the laboratory number, however
// the work list left the printer.
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/screens/HistoPrintout.h"
#include "statistics/screens/frmDaily.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace tst_printoutsinarow {

class TestHistologyReportAfterTheWorkList : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        m_site = qv::HospName[0];
        qv::HospName[0] = QStringLiteral("Pellbrook");
    }
    void cleanup()
    {
        if (qv::Screen::isLoaded<qv::frmDaily>())
            qv::Screen::instance<qv::frmDaily>().unload();
        qv::HospName[0] = m_site;
    }

    void everySheetIsUprightAndNamesThePatient_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("sheets");
        QTest::newRow("a report of 50 lines on one sheet") << 50 << 1;
        QTest::newRow("a report of 120 lines on three sheets") << 120 << 3;
    }
    void everySheetIsUprightAndNamesThePatient()
    {
        QFETCH(int, lines);
        QFETCH(int, sheets);
        const QDateTime today(QDate::currentDate(), QTime(9, 0));
        // The day's work: a sample with a test of every kind requested.
        db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, PatName, Chart) VALUES (50, ?, 'Work Patient', 'C50')",
                 {today});
        for (const char* name : {"Sodium", "Potassium", "Urea", "Creatinine", "Chloride", "Bicarbonate", "Glucose",
                                 "Calcium", "Phosphate", "Magnesium"}) {
            db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES (?, ?, ?, 1)",
                     {QLatin1String(name).left(4), QLatin1String(name), QLatin1String(name)});
            db::exec(0, "INSERT INTO BioRequests (SampleID, Code, Programmed) VALUES (50, ?, 0)",
                     {QLatin1String(name).left(4)});
        }
        QStringList report;
        for (int i = 1; i <= lines; ++i)
            report << QStringLiteral("Line %1 of the microscopic description").arg(i);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Sex, Ward, Clinician, Chart) "
                    "VALUES (10000020, '2026', 'Ann Byrne', 'F', 'Ward A', 'Dr Who', 'P123')");
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, NatureOfSpecimen) "
                    "VALUES (10000020, '2026', ?, 'Skin')",
                 {report.join(QStringLiteral("\r\n"))});

        auto& daily = qvtest::openScreen<qv::frmDaily>();
        daily.optBio->click();
        daily.bprint->click();
        const QList<qvtest::PdfPage> workList = qvtest::pdfPages(qv::Printer().lastDocument());
        QVERIFY(!workList.isEmpty() && workList[0].size.width() > workList[0].size.height());

        const qsizetype before = qv::LinePrinter::pdfFiles().size();
        qv::PrintResultHisto(QStringLiteral("10000020"));
        QList<qvtest::PdfPage> printed;
        for (const QString& file : qv::LinePrinter::pdfFiles().mid(before))
            printed += qvtest::pdfPages(file);
        QCOMPARE(printed.size(), sheets);
        QString all;
        for (int k = 0; k < printed.size(); ++k) {
            const qvtest::PdfPage& sheet = printed[k];
            QVERIFY2(sheet.size.height() > sheet.size.width(), qPrintable(QString::number(k + 1)));
            const QString text = sheet.text();
            QVERIFY2(text.contains(QStringLiteral("Ann Byrne")) && text.contains(QStringLiteral("Lab #: 10000020")),
                     qPrintable(text.left(300)));
            if (sheets > 1)
                QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(k + 1).arg(sheets)));
            all += text + QLatin1Char(' ');
        }
        for (int i = 1; i <= lines; ++i)
            QVERIFY(all.contains(QStringLiteral("Line %1 of the microscopic description").arg(i)));
    }

private:
    QString m_site;
};

QV_TEST(TestHistologyReportAfterTheWorkList)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
