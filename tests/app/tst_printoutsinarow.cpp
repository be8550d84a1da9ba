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

// The long fixture: nine-digit laboratory numbers, a name, ward and
// consultant of 30 characters each.
const qint64 WorkSample = 240512345;
const qint64 CaseSample = 106202345;
const QString LongName = QStringLiteral("KOWALCZYK-WISNIEWSKA Dominique");
const QString LongWard = QStringLiteral("Cardiothoracic Surgical Ward 7");
const QString LongClinician = QStringLiteral("DR ANNE-MARIE O'SULLIVAN-FITZP");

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
        // The day's work: a sample with a test of every kind requested, three
        // of them alike in their first 14 characters.
        db::exec(0, "INSERT INTO Demographics (SampleID, RunDate, PatName, Chart) VALUES (?, ?, ?, 'MRN00512345')",
                 {WorkSample, today, LongName});
        const QList<std::pair<const char*, const char*>> tests{
            {"NA", "Sodium"},           {"K", "Potassium"},         {"UREA", "Urea"},
            {"CREA", "Creatinine"},     {"IGA", "Immunoglobulin A"}, {"IGG", "Immunoglobulin G"},
            {"IGM", "Immunoglobulin M"}, {"GLU", "Glucose"}};
        QStringList shown;
        for (const auto& [code, name] : tests) {
            db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES (?, ?, ?, 1)",
                     {QLatin1String(code), QLatin1String(name), QLatin1String(name)});
            db::exec(0, "INSERT INTO BioRequests (SampleID, Code, Programmed) VALUES (?, ?, 0)",
                     {WorkSample, QLatin1String(code)});
            shown << QLatin1String(name);
        }
        QStringList report;
        for (int i = 1; i <= lines; ++i)
            report << QStringLiteral("Line %1 of the microscopic description").arg(i);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Sex, Ward, Clinician, Chart) "
                    "VALUES (?, '2026', ?, 'F', ?, ?, 'MRN06202345')",
                 {CaseSample, LongName, LongWard, LongClinician});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, NatureOfSpecimen) "
                    "VALUES (?, '2026', ?, 'Skin')",
                 {CaseSample, report.join(QStringLiteral("\r\n"))});

        auto& daily = qvtest::openScreen<qv::frmDaily>();
        daily.optBio->click();
        daily.bprint->click();
        const QList<qvtest::PdfPage> workList = qvtest::pdfPages(qv::Printer().lastDocument());
        QVERIFY(!workList.isEmpty() && workList[0].size.width() > workList[0].size.height());
        qvtest::PrintoutRules listed;
        // The tests are listed by name, one after another with a comma, going
        // on under themselves past the page's edge: each name whole.
        shown.sort();
        for (qsizetype k = 0; k + 1 < shown.size(); ++k)
            shown[k] += QLatin1Char(',');
        listed.values = QStringList{QString::number(WorkSample), QStringLiteral("MRN00512345")} + shown;
        const QStringList listFaults = qvtest::printoutFaults(workList, listed);
        QVERIFY2(listFaults.isEmpty(), qPrintable((listFaults + workList[0].lines()).join(QLatin1Char('\n'))));

        const qsizetype before = qv::LinePrinter::pdfFiles().size();
        qv::PrintResultHisto(QString::number(CaseSample));
        QList<qvtest::PdfPage> printed;
        for (const QString& file : qv::LinePrinter::pdfFiles().mid(before))
            printed += qvtest::pdfPages(file);
        QCOMPARE(printed.size(), sheets);
        QString all;
        for (int k = 0; k < printed.size(); ++k) {
            const qvtest::PdfPage& sheet = printed[k];
            QVERIFY2(sheet.size.height() > sheet.size.width(), qPrintable(QString::number(k + 1)));
            const QString text = sheet.text();
            qvtest::PrintoutRules sheetRules;
            sheetRules.pagesInFile = false;
            // The consultant, too long for the page's edge, goes on under
            // itself where a space parts it: each part whole.
            sheetRules.values = {QStringLiteral("Lab #: %1").arg(CaseSample), LongName, LongWard,
                                 QStringLiteral("MRN06202345"), QStringLiteral("Cons: DR ANNE-MARIE"),
                                 QStringLiteral("O'SULLIVAN-FITZP")};
            const QStringList faults = qvtest::printoutFaults(QList<qvtest::PdfPage>{sheet}, sheetRules);
            QVERIFY2(faults.isEmpty(), qPrintable((faults + sheet.lines().mid(0, 8)).join(QLatin1Char('\n'))));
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
