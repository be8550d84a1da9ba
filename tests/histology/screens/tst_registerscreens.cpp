// The histology list editor, the yearly report's printout and export, and the
// missing-number and count screens.
#include "results/EntryFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmHistList.h"
#include "histology/screens/frmHistoCytoReport.h"
#include "histology/screens/frmHistoStats.h"
#include "histology/screens/frmMissing.h"
#include "histology/screens/frmNcri.h"
#include "support/TestSupport.h"
#include "support/XlsxRead.h"
#include "support/PdfText.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

using namespace entrytest;

namespace {

namespace tst_registerscreens {
// The caller owns the form, which is destroyed when the test's scope ends. It is shown and
// activated first, as the tests check which of its parts are visible.
template <class T>
std::unique_ptr<T> open()
{
    auto f = std::make_unique<T>();
    f->show();
    f->activate();
    return f;
}
} // namespace tst_registerscreens

// Starts at row 1 because row 0 holds the headings. An empty list still has one blank row, so it
// gives {""} and not an empty list.
QStringList codes(const qv::frmHistList& f)
{
    QStringList out;
    for (int r = 1; r < f.g->rows(); ++r)
        out << f.g->textMatrix(r, 0);
    return out;
}

// Goes through the form's own boxes and button, so the form's checks and its tidying of the code
// apply: " he " arrives in the grid as "HE". Nothing reaches the database until Save is clicked.
void add(qv::frmHistList& f, const QString& code, const QString& text)
{
    f.tCode->setText(code);
    f.tText->setText(text);
    f.bAdd->click();
}

// Cases 1 to count, all run on 1 February 2026 but one second apart: case 1 at 9:00:01, case 75 at
// 9:01:15. The highest number is therefore the newest run, which gives the tests a known order.
void yearCases(int count)
{
    for (int n = 1; n <= count; ++n) {
        const qint64 stored = qv::StoredCaseNumber(n, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, RunDate) VALUES (?, '2026', ?, ?)",
                 {stored, QStringLiteral("Patient %1").arg(n), QDateTime(QDate(2026, 2, 1), QTime(9, 0)).addSecs(n)});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'x')", {stored});
    }
}

} // namespace

// The screens are worked through their own widgets, and the outcome is read from the grid, the
// database, the last printout, the opened workbook or the boxes shown. An answer to a question
// must be pushed to BoxHook before the step that asks it, since the box is answered while that
// step runs.
class TestRegisterScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Set after reset() and before a test stores its first case, because missingScreen builds
        // its numbers on the histology offset and the form must work with the same one.
        qv::HISTOOFFSET.setAll(30000000);
        qv::CYTOOFFSET.setAll(40000000);
    }

    // One form is carried through the whole test, so each part starts from the rows and the stored
    // order the part before it left behind.
    void listEditor()
    {
        auto f = tst_registerscreens::open<qv::frmHistList>();
        QCOMPARE(f->g->rows(), 2); // no type chosen
        f->o_MouseUp(0);
        QCOMPARE(f->FrameAdd->title(), QStringLiteral("Add New Histology Stain"));
        // An add without a code and one with only blanks for text are both refused: the list keeps
        // its single blank row and there is nothing to save.
        add(*f, "", "Haematoxylin");
        add(*f, "pas", "  ");
        QCOMPARE(codes(*f), (QStringList{""}));
        QVERIFY(f->bSave->isHidden());
        // The code is trimmed and put in capitals, and the first row added takes the place of the
        // blank one, so no "" is left in the codes.
        add(*f, " he ", "H&E");
        add(*f, "pas", "Periodic acid");
        add(*f, "gram", "Gram");
        QCOMPARE(codes(*f), (QStringList{"HE", "PAS", "GRAM"}));
        // Whether Save is visible is how the form shows that it has unsaved changes; the other
        // list tests rely on this too.
        QVERIFY(!f->bSave->isHidden());

        // Moves at the ends change nothing.
        f->g->clickCell(1, 0);
        // Yellow marks the chosen row. The colour must travel with the row when it moves, which is
        // checked again at row 2 after GRAM has gone up.
        QCOMPARE(f->g->cellBackColor(1, 1), QColor(255, 255, 0));
        f->bMoveUp->click();
        QCOMPARE(codes(*f), (QStringList{"HE", "PAS", "GRAM"}));
        f->g->clickCell(3, 0);
        f->bMoveDown->click();
        QCOMPARE(codes(*f), (QStringList{"HE", "PAS", "GRAM"}));
        // GRAM is still chosen at row 3, so it changes places with PAS at row 2.
        f->bMoveUp->click();
        QCOMPARE(codes(*f), (QStringList{"HE", "GRAM", "PAS"}));
        QCOMPARE(f->g->cellBackColor(2, 0), QColor(255, 255, 0));
        f->bSave->click();
        QVERIFY(f->bSave->isHidden());
        // The order stored is the row's place in the grid, counted from 1: HE 1, GRAM 2, PAS 3.
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Lists WHERE ListType = 'SH' AND Code = 'GRAM'").toInt(), 2);
        QCOMPARE(codes(*f), (QStringList{"HE", "GRAM", "PAS"}));

        // A new text moves the row to the end; a new code adds a row and keeps the old.
        f->g->clickCell(1, 1);
        // A double click fills the two boxes from the row. Doing that is no change yet, so Save
        // stays hidden until Add is clicked.
        f->g->doubleClickCell(1, 1);
        QCOMPARE(f->tCode->text(), QStringLiteral("HE"));
        QVERIFY(f->bSave->isHidden());
        f->tText->setText("Haematoxylin and eosin");
        f->bAdd->click();
        // With HE gone to the end the grid reads GRAM, PAS, HE, so row 1 is now GRAM.
        f->g->clickCell(1, 1);
        f->g->doubleClickCell(1, 1);
        f->tCode->setText("GR");
        f->bAdd->click();
        // Save numbers the rows in the grid, PAS 1, HE 2 and GR 3, and does not delete the stored
        // GRAM, which still has 2 from the first save. Read back by order, GRAM and HE share the 2
        // and stand between PAS and GR.
        f->bSave->click();
        // The old GRAM row keeps its place; the others take 1, 2, 3.
        QCOMPARE(codes(*f), (QStringList{"PAS", "GRAM", "HE", "GR"}));
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE Code = 'HE'").toString(), QStringLiteral("Haematoxylin and eosin"));

        // Unsaved changes: No keeps the screen.
        add(*f, "x", "Extra");
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        // The texts are kept in the order shown, so finding the question at index 0 also proves
        // that the refused adds, the moves and the saves before it raised no box.
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Cancel without Saving?"));
        qv::BoxHook::push(qv::vbYes);
        QVERIFY(f->unload());
    }

    // The printout lists the rows on show, saved or not, under the list's title.
    void listEditorPrintsTheRowsShown_data()
    {
        // The option is an index into the form's list buttons and also into the list types SH, NA
        // and PH in the test, so the two must stay in the same order.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("title");
        QTest::newRow("stains") << 0 << "List of Histology Stains";
        QTest::newRow("natures of specimen") << 1 << "List of Nature of Specimens";
        QTest::newRow("report phrases") << 2 << "List of Histology Autotext";
    }
    void listEditorPrintsTheRowsShown()
    {
        QFETCH(int, option);
        QFETCH(QString, title);
        const QString type = QStringList{"SH", "NA", "PH"}.at(option);
        // Stored with InUse 0, and still expected on paper: the printout does not leave out
        // entries that are not in use.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES (?, 'ZN', 'Ziehl-Neelsen', 1, 0)",
                 {type});
        auto f = tst_registerscreens::open<qv::frmHistList>();
        f->o[option]->click();
        add(*f, "gms", "Grocott methenamine silver");
        f->bPrint->click();
        qvtest::PrintoutRules rules;
        rules.heading = title;
        rules.lines = {"ZN Ziehl-Neelsen", "GMS Grocott ... silver"};
        const QList<qvtest::PdfPage> printed = qvtest::pdfPages(qv::Printer().lastDocument());
        const QStringList faults = qvtest::printoutFaults(printed, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(!f->bSave->isHidden()); // printing saves nothing
        // Only the row inserted above is stored; GMS exists in the grid alone.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists").toInt(), 1);
        // GMS is still unsaved, so closing asks, and the Yes lets the form go.
        qv::BoxHook::push(qv::vbYes);
        QVERIFY(f->unload());
    }

    // A page holds 75 rows or fewer, as many as its paper takes with the
    // heading and the footer; every page has both, and its count is of the
    // pages printed.
    void yearlyReportPrintsPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // The counts pin down how many rows fit. 75 rows need a second page, so one page takes
        // fewer than 75; 150 rows fit on three, so the fullest of them has at least 50.
        QTest::newRow("one row, one page") << 1 << 1;
        QTest::newRow("75 rows run past an A4 page") << 75 << 2;
        QTest::newRow("76 rows still two") << 76 << 2;
        QTest::newRow("150 rows") << 150 << 3;
    }
    void yearlyReportPrintsPages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        yearCases(rows);
        auto f = tst_registerscreens::open<qv::frmHistoCytoReport>();
        // The cases share one year, so the box offers one entry however many rows there are.
        QCOMPARE(f->cmbYear->count(), 1);
        // A typed key leaves no year chosen, which is why the index is set again before the
        // search.
        QTest::keyClicks(f->cmbYear, "2");
        QCOMPARE(f->cmbYear->currentIndex(), -1); // typed keys are discarded
        f->cmbYear->setCurrentIndex(0);
        f->cmdSearch->click();
        QCOMPARE(f->resultRows(), rows);
        // The last case stored has the latest run time, so with 75 rows the first one shows case
        // 75.
        QCOMPARE(f->g->textMatrix(1, 1), QString::number(rows)); // newest run first
        f->cmdPrint->click();
        const QString pdf = qv::Printer().lastDocument();
        const QList<qvtest::PdfPage> printed = qvtest::pdfPages(pdf);
        QCOMPARE(printed.size(), pages);
        qvtest::PrintoutRules rules;
        rules.heading = "Histology Yearly Report Year Ending 31/12/2026";
        const QStringList faults = qvtest::printoutFaults(printed, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        int printedRows = 0;
        // Pages are indexed from 0 but numbered from 1 on paper, hence k + 1 in the footer looked
        // for.
        for (int k = 0; k < pages; ++k) {
            const QString text = printed[k].text();
            QVERIFY2(text.contains(QString("Page %1 Of %2").arg(k + 1).arg(pages)), qPrintable(text.left(300)));
            // The blanks are left open in the pattern because the headings are padded to the width
            // of their columns.
            QVERIFY2(text.contains(QRegularExpression("\\|\\s*Sample ID\\s*\\|\\s*Patient Name")), qPrintable(text.mid(300, 900)));
            QCOMPARE(text.count("Printed by"), 1);
            // The digits in the pattern matter: the column heading "Patient Name" is on each page
            // too and must not be counted as a row.
            const int onPage = int(text.count(QRegularExpression("Patient \\d+")));
            QVERIFY2(onPage <= 75, qPrintable(QString::number(onPage)));
            printedRows += onPage;
        }
        // Adding up the pages catches a row lost or printed twice where one page ends and the next
        // begins.
        QCOMPARE(printedRows, rows);
        QVERIFY(f->cmdPrint->isEnabled());
        // A heading click sorts: descending first, then ascending.
        f->g->clickCell(0, 1);
        QCOMPARE(f->g->textMatrix(1, 1), QString::number(rows));
        f->g->clickCell(0, 1);
        QCOMPARE(f->g->textMatrix(1, 1), QStringLiteral("1"));
    }

    // The dates read day first; a heading click sorts them as dates.
    void yearlyReportSortsDatesAsDates_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("names"); // patient numbers top to bottom
        // Patient 1 was born in 1950, patient 3 in 1960 and patient 2 has no date. Youngest first
        // gives 3, 1, 2, and the second click 1, 3, 2: the missing date stays last in both
        // directions.
        QTest::newRow("DoB: youngest first, one without a date last") << 3 << 1 << "312";
        QTest::newRow("DoB: eldest first on the second click") << 3 << 2 << "132";
        // The samples are of 3 January, 2 March and 1 February for patients 1, 2 and 3, so latest
        // first is 2, 3, 1. Sorted as text, the leading days 03, 02 and 01 would give 1, 2, 3.
        QTest::newRow("Sample Date: latest first") << 5 << 1 << "231";
        QTest::newRow("Sample Date: earliest first on the second click") << 5 << 2 << "132";
    }
    void yearlyReportSortsDatesAsDates()
    {
        QFETCH(int, col);
        QFETCH(int, clicks);
        QFETCH(QString, names);
        yearCases(3);
        // Days falling as the months rise: 3 Jan, 2 Mar, 1 Feb.
        const QList<std::pair<QVariant, QDateTime>> dates{
            {QDateTime(QDate(1950, 1, 3), QTime(0, 0)), QDateTime(QDate(2026, 1, 3), QTime(9, 0))},
            {QVariant(), QDateTime(QDate(2026, 3, 2), QTime(9, 0))},
            {QDateTime(QDate(1960, 3, 2), QTime(0, 0)), QDateTime(QDate(2026, 2, 1), QTime(9, 0))},
        };
        // The name identifies the case to change. RunDate is left alone, so the search for 2026
        // still finds all three.
        for (int n = 1; n <= 3; ++n)
            db::exec(0, "UPDATE Demographics SET DoB = ?, SampleDate = ? WHERE PatName = ?",
                     {dates[n - 1].first, dates[n - 1].second, QStringLiteral("Patient %1").arg(n)});
        auto f = tst_registerscreens::open<qv::frmHistoCytoReport>();
        f->cmbYear->setCurrentIndex(0);
        f->cmdSearch->click();
        for (int i = 0; i < clicks; ++i)
            f->g->clickCell(0, col);
        // Collects the last digit of each name from top to bottom. This works because there are
        // fewer than ten patients.
        QString shown;
        for (int r = 1; r < f->g->rows(); ++r)
            shown += f->g->textMatrix(r, 2).right(1);
        QCOMPARE(shown, names);
    }

    void yearlyReportEmptyAndExport()
    {
        auto f = tst_registerscreens::open<qv::frmHistoCytoReport>();
        // No case was stored when the form opened, so there is no year to choose and the search
        // only asks for one.
        f->cmdSearch->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Please select year first"));
        yearCases(1);
        // The years were read when the form opened, before this case existed, and have to be read
        // again.
        f->PopulateYear();
        f->cmbYear->setCurrentIndex(0);
        // The years offered belong to the chosen department: there is no cytology case, so the box
        // empties. Going back to histology fills it again, and the year must be chosen anew.
        f->optCytoSamples->click();
        QCOMPARE(f->cmbYear->count(), 0);
        f->optHistoSamples->click();
        f->cmbYear->setCurrentIndex(0);
        // HYear stays 2026 and only the run date moves to 2025, yet the case is no longer found:
        // the report goes by the run date.
        db::exec(0, "UPDATE Demographics SET RunDate = ?", {QDateTime(QDate(2025, 6, 1), QTime(0, 0))});
        f->cmdSearch->click();
        QCOMPARE(f->resultRows(), 0);
        // Earlier boxes stay in the list, so their number is noted and only those shown after it
        // are compared.
        const int shown = int(qv::BoxHook::texts().size());
        f->cmdPrint->click();
        f->cmdExcel->click();
        QCOMPARE(qv::BoxHook::texts().mid(shown), (QStringList{"Nothing to print", "Nothing to export"}));

        db::exec(0, "UPDATE Demographics SET RunDate = ?", {QDateTime(QDate(2026, 6, 1), QTime(0, 0))});
        f->cmdSearch->click();
        QCOMPARE(f->resultRows(), 1);
        // Counted before the export, because documents opened earlier may still be listed; the
        // export must add exactly one, and that one is read.
        const int before = int(qv::openedDocuments().size());
        f->cmdExcel->click();
        QCOMPARE(qv::openedDocuments().size(), before + 1);
        const xlsxtest::Sheet s = xlsxtest::readSheet(qv::openedDocuments().last());
        QVERIFY(s.merged.size() >= 2);
        // key() looks a cell up by its text and gives an empty string if no cell has it. The cells
        // found are then used to ask whether both titles are bold.
        const QString first = s.text.key("Histology Yearly Report"), second = s.text.key("Year Ending 31/12/2026");
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(s.bold.value(first) && s.bold.value(second));
        const QStringList values = s.text.values();
        QVERIFY(values.contains("Patient 1"));
    }

    // A case's number, chart and dates are printed whole, as the list shows
    // them; only the name gives up room on paper.
    void yearlyReportPrintsValuesWhole_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QDateTime>("sampleDate");
        QTest::addColumn<int>("caseNumber");
        // The two rows strain different columns: the first gives the sample date a time of day to
        // show, the second has a chart number of 17 characters.
        QTest::newRow("a sample taken at a time of day") << "P123456" << QDateTime(QDate(2026, 2, 3), QTime(9, 30)) << 12;
        QTest::newRow("a chart longer than its column") << "MRN-2026-00123456" << QDateTime(QDate(2026, 2, 3), QTime(0, 0))
                                                        << 12;
    }
    void yearlyReportPrintsValuesWhole()
    {
        QFETCH(QString, chart);
        QFETCH(QDateTime, sampleDate);
        QFETCH(int, caseNumber);
        const qint64 stored = qv::StoredCaseNumber(caseNumber, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, DoB, Chart, RunDate, SampleDate) "
                    "VALUES (?, '2026', ?, ?, ?, ?, ?)",
                 {stored, QStringLiteral("Bartholomew Fitzgerald-O'Shaughnessy-Montgomery"),
                  QDateTime(QDate(1950, 6, 7), QTime(0, 0)), chart, QDateTime(QDate(2026, 2, 4), QTime(9, 0)), sampleDate});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'x')", {stored});
        auto f = tst_registerscreens::open<qv::frmHistoCytoReport>();
        f->cmbYear->setCurrentIndex(0);
        f->cmdSearch->click();
        QCOMPARE(f->resultRows(), 1);
        // The grid shows the short case number, 12, and not the long number it is stored under.
        QCOMPARE(f->g->textMatrix(1, 1), QString::number(caseNumber));
        f->cmdPrint->click();
        qvtest::PrintoutRules rules;
        rules.heading = "Histology Yearly Report Year Ending 31/12/2026";
        const QList<qvtest::PdfPage> printed = qvtest::pdfPages(qv::Printer().lastDocument());
        const QStringList faults = qvtest::printoutFaults(printed, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // Each between its column's bars, as the list shows it.
        const QString text = printed.value(0).text();
        // Column 2, the name, is left out because it may be shortened. The expected text is read
        // from the grid and escaped, so that its characters are matched as they stand, and the
        // bars on both sides prove that nothing was cut off or ran into the next column.
        for (int c : {1, 3, 4, 5}) {
            const QString shown = f->g->textMatrix(1, c);
            QVERIFY2(text.contains(QRegularExpression("\\|\\s*" + QRegularExpression::escape(shown) + "\\s*\\|")),
                     qPrintable(shown + " in " + text.right(300)));
        }
    }

    // The printout and the sheet are titled by the department and year the
    // rows on show were searched for, not by a department chosen since.
    void yearlyReportTitledByItsRows()
    {
        yearCases(1);
        auto f = tst_registerscreens::open<qv::frmHistoCytoReport>();
        f->cmbYear->setCurrentIndex(0);
        f->cmdSearch->click();
        QCOMPARE(f->resultRows(), 1);
        // Changing the department does not search again, so the histology rows stay. It does read
        // the years again, and with no cytology case that leaves the box empty: neither the
        // department nor the year in the titles can come from the buttons and box as they now
        // stand.
        f->optCytoSamples->click();
        f->cmdPrint->click();
        const QString printed = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(printed.contains("Histology Yearly Report") && !printed.contains("Cytology"), qPrintable(printed));
        QVERIFY(printed.contains("Year Ending 31/12/2026"));
        f->cmdExcel->click();
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(qv::openedDocuments().last());
        QVERIFY(!sheet.text.key("Histology Yearly Report").isEmpty());
        QVERIFY(!sheet.text.key("Year Ending 31/12/2026").isEmpty());
    }

    // The right button shows the details of the row under the pointer, even
    // while another row is chosen.
    void ncriDetailsOfTheRowClicked()
    {
        // The cases differ in name, day and report text, so details taken from the wrong row would
        // be noticed. Both days, 12 and 13 March, lie within the dates searched.
        for (int n : {12, 13}) {
            const qint64 stored = qv::StoredCaseNumber(n, "2026", qv::CaseDept::Histology);
            db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, SampleDate) VALUES (?, '2026', ?, ?)",
                     {stored, n == 12 ? QStringLiteral("Ann Murphy") : QStringLiteral("John Kelly"),
                      QDateTime(QDate(2026, 3, n), QTime(9, 0))});
            db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, ncri) VALUES (?, '2026', ?, 1)",
                     {stored, QStringLiteral("Report of %1").arg(n)});
        }
        auto f = tst_registerscreens::open<qv::frmNcri>();
        f->dtFrom->setDate(QDate(2026, 3, 1));
        f->dtTo->setDate(QDate(2026, 3, 31));
        f->cmdStart->click();
        // Row 1 is chosen first with the left button, so a form that showed the chosen row and not
        // the clicked one would give Ann Murphy.
        f->grdNcri->clickCell(1, 1);
        f->grdNcri->clickCell(2, 1, Qt::RightButton);
        const QString details = f->txtReport->toPlainText();
        QVERIFY2(details.startsWith("Lab No. : 2026/13/H") && details.contains("John Kelly") &&
                     !details.contains("Ann Murphy"),
                 qPrintable(details));
        QVERIFY(details.endsWith("Report of 13"));
        // The right click also moves the choice to the row it shows.
        QCOMPARE(f->grdNcri->row(), 2);
    }

    // Another list, or the same list clicked again, is not read over rows
    // added and not saved without a question; No keeps them and the list
    // they belong to.
    void listEditorAsksBeforeAnotherList_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("natures"); // stored rows of the nature list after Save
        QTest::addColumn<int>("clicked"); // the list option clicked after the add
        // The natures are on show with SKIN unsaved when the option is clicked. No leaves SKIN to
        // be saved, so one nature is stored in the end; Yes drops it and none is.
        QTest::newRow("No keeps the natures typed") << qv::vbNo << QStringList{"SKIN"} << 1 << 0;
        QTest::newRow("Yes shows the stains, the natures dropped") << qv::vbYes << QStringList{"HE"} << 0 << 0;
        QTest::newRow("the natures clicked again: No keeps them") << qv::vbNo << QStringList{"SKIN"} << 1 << 1;
        // No nature is stored, so reading the list again leaves just the blank row.
        QTest::newRow("the natures clicked again: Yes reads them again") << qv::vbYes << QStringList{""} << 0 << 1;
    }
    void listEditorAsksBeforeAnotherList()
    {
        QFETCH(long, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, natures);
        QFETCH(int, clicked);
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SH', 'HE', 'H&E', 1, 1)");
        auto f = tst_registerscreens::open<qv::frmHistList>();
        // Nothing is unsaved yet, so this first choice asks nothing and the question after the
        // second click is the first box.
        f->o[1]->click();
        add(*f, "skin", "Skin punch");
        qv::BoxHook::push(answer);
        f->o[clicked]->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Cancel without Saving?"));
        QCOMPARE(codes(*f), shown);
        // Only a Yes on the way to the other list changes the type. No stays with the natures, and
        // clicking the natures again ends there with either answer.
        QCOMPARE(f->listType(), answer == qv::vbNo || clicked == 1 ? QStringLiteral("NA") : QStringLiteral("SH"));
        // Save is visible only where the answer was No. After a Yes there is nothing left to
        // write.
        if (!f->bSave->isHidden())
            f->bSave->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'NA'").toInt(), natures);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'SH'").toInt(), 1);
    }

    // A save writes only the row changed, over what was read: the untouched
    // row keeps its text, blanks and all; a row changed or deleted at another
    // workstation meanwhile refuses the save in one sentence, the edit still
    // on show and asked about.
    void listEditorSavesOnlyTheChange_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        QTest::newRow("a row edited") << "";
        QTest::newRow("a row changed meanwhile elsewhere") << "changed";
        QTest::newRow("a row deleted meanwhile") << "deleted";
    }
    void listEditorSavesOnlyTheChange()
    {
        QFETCH(QString, meanwhile);
        // The blank at the end of the text is deliberate: a save that wrote this untouched row
        // again in tidied form would lose it, and the check after the save would fail.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SH', 'HE', 'H&E ', 1, 1)");
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('SH', 'PAS', 'Periodic', 2, 1)");
        auto f = tst_registerscreens::open<qv::frmHistList>();
        f->o[0]->click();
        f->g->clickCell(2, 1);
        f->g->doubleClickCell(2, 1);
        QCOMPARE(f->tCode->text(), QStringLiteral("PAS"));
        f->tText->setText("Periodic acid-Schiff");
        f->bAdd->click();
        QVERIFY(!f->bSave->isHidden());
        // A second connection stands for the other workstation. Its change comes after the form
        // has read the row and before Save, which is the moment the form has to notice.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "changed")
            db::exec(other, "UPDATE Lists SET Text = 'Theirs' WHERE ListType = 'SH' AND Code = 'PAS'");
        else if (meanwhile == "deleted")
            db::exec(other, "DELETE FROM Lists WHERE ListType = 'SH' AND Code = 'PAS'");
        // Answers the refusal in the two rows with a clash. In the plain edit no box comes up, as
        // the empty list of boxes shows.
        qv::BoxHook::push(qv::vbOK);
        f->bSave->click();
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'SH' AND Code = 'HE'").toString(), QStringLiteral("H&E "));
        // Without a clash the edit is stored, nothing is left unsaved and the form closes without
        // a question, so the rest of the test does not apply.
        if (meanwhile.isEmpty()) {
            QVERIFY(qv::BoxHook::shown().isEmpty());
            QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'SH' AND Code = 'PAS'").toString(),
                     QStringLiteral("Periodic acid-Schiff"));
            QVERIFY(f->bSave->isHidden());
            QVERIFY(f->unload());
            QVERIFY(qv::BoxHook::shown().isEmpty());
            return;
        }
        QVERIFY2(qv::BoxHook::last().text.startsWith("The list was changed at another workstation after you opened it"),
                 qPrintable(qv::BoxHook::last().text));
        // Looks for the new text and not for the code, so one check serves both the changed and
        // the deleted row.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'SH' AND Text = 'Periodic acid-Schiff'").toInt(), 0);
        QCOMPARE(codes(*f), (QStringList{"HE", "PAS"}));
        // The refused edit still counts as unsaved, so closing asks; No keeps the form open for
        // the second Save.
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        // The grid now shows what is stored under the edit: a second Save
        // writes it knowingly.
        const qsizetype asked = qv::BoxHook::shown().size();
        QVERIFY(!f->bSave->isHidden());
        f->bSave->click();
        QCOMPARE(qv::BoxHook::shown().size(), asked);
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'SH' AND Code = 'PAS'").toString(),
                 QStringLiteral("Periodic acid-Schiff"));
    }

    void ncriScreen()
    {
        auto f = tst_registerscreens::open<qv::frmNcri>();
        f->dtFrom->setDate(QDate(2026, 3, 1));
        f->dtTo->setDate(QDate(2026, 3, 31));
        // A search that finds nothing leaves the heading and one blank row, hence two rows.
        f->cmdStart->click();
        QCOMPARE(f->grdNcri->rows(), 2);
        QCOMPARE(f->grdNcri->textMatrix(1, 0), QString());
        const qint64 stored = qv::StoredCaseNumber(123, "2026", qv::CaseDept::Histology);
        // Taken half a minute before midnight on the last day asked for: the search must include
        // that day to its end and not stop at its first moment.
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, SampleDate, Addr0) "
                    "VALUES (?, '2026', 'Ann Byrne', ?, '1 Main St')",
                 {stored, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 30))});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, ncri) VALUES (?, '2026', 'Carcinoma', 1)",
                 {stored});
        f->cmdStart->click();
        // Still two rows, because the case found takes the place of the blank one.
        QCOMPARE(f->grdNcri->rows(), 2);
        QCOMPARE(f->grdNcri->textMatrix(1, 0), QStringLiteral("2026/123/H"));
        QCOMPARE(f->grdNcri->rowHeight(1), 4000);
        f->grdNcri->clickCell(1, 2, Qt::RightButton);
        QVERIFY(f->fraReport->isVisible());
        QVERIFY(f->txtReport->toPlainText().startsWith("Lab No. : 2026/123/H"));
        // This button sets both dates to one and the same day.
        f->oBetween[6]->click();
        QCOMPARE(f->dtFrom->date(), f->dtTo->date());
    }

    void missingScreen()
    {
        auto f = tst_registerscreens::open<qv::frmMissing>();
        f->tYear->setText("2026");
        // With no case stored for the year, the search writes its opening line and nothing more,
        // and both lists keep a blank row.
        f->bStart->click();
        QCOMPARE(f->tInfo->toPlainText(), QStringLiteral("Searching....\n"));
        QCOMPARE(qv::frmMissing::column(f->g), (QStringList{""}));
        QCOMPARE(qv::frmMissing::column(f->gIncomp), (QStringList{""}));
        // Department offset plus year part is what a case number is added to, so base + 5 is case
        // 5 of 2026.
        const qint64 base = qv::CaseOffset(qv::CaseDept::Histology) + qv::YearPart("2026");
        for (int n : {5, 6, 9})
            db::exec(0, "INSERT INTO Demographics (SampleID, HYear) VALUES (?, '2026')", {base + n});
        // Of the numbers 5, 6 and 9 three are found, 5 and 6 follow on, and the gap that holds 7
        // and 8 is reported by the cases on either side of it.
        f->bStart->click();
        QVERIFY(f->tInfo->toPlainText().contains("Total Records found = 3"));
        QVERIFY(f->tInfo->toPlainText().contains("Missing between 6 and 9"));
        QCOMPARE(qv::frmMissing::column(f->g).size(), 3);
        QVERIFY(f->g->isVisible());
    }

    // The year's arrows step from the year typed in the box.
    void missingYearArrowsStepFromTheYearTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("steps"); // up (+) or down (-)
        QTest::addColumn<QString>("shown");
        QTest::newRow("a year typed, one up") << "2020" << 1 << "2021";
        QTest::newRow("a year typed, two down") << "2020" << -2 << "2018";
        // An empty text means that nothing is typed and the box keeps the year it opened with. The
        // expected year is worked out from the program's own clock, not written in.
        QTest::newRow("the year as opened, one down")
            << "" << -1 << QString::number(qv::Clock::now().date().year() - 1);
    }
    void missingYearArrowsStepFromTheYearTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, steps);
        QFETCH(QString, shown);
        auto f = tst_registerscreens::open<qv::frmMissing>();
        if (!typed.isEmpty()) {
            // Selected first so that the typed year replaces the one in the box and is not added
            // to it.
            f->tYear->selectAll();
            QTest::keyClicks(f->tYear, typed);
        }
        f->udYear->stepBy(steps);
        QCOMPARE(f->tYear->text(), shown);
    }

    void countScreens()
    {
        addSources(); // site code "P" for "Pellbrook"
        qv::IniFile ini;
        // Loaded before the change so that the file's other entries are saved back with it. This
        // has to happen before the form opens, as the site name is looked for on it straight away.
        ini.load(qv::InstallationFile());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("SiteVelmoor"), QStringLiteral("Pellbrook"));
        QVERIFY(ini.save(qv::InstallationFile()));
        auto f = tst_registerscreens::open<qv::frmCytoStats>();
        QCOMPARE(f->h[0]->text(), QStringLiteral("Pellbrook"));
        QCOMPARE(f->s.size(), 2);
        QCOMPARE(f->List1->count(), 1);
        // The second button changes what the list offers, and Dr Who becomes its first entry.
        f->s[1]->click();
        QCOMPARE(f->List1->item(0)->text(), QStringLiteral("Dr Who"));
        f->bStart->click();
        // With nothing to count the grid has its heading, a blank row and the total, which reads 0
        // and is not left empty.
        QCOMPARE(f->g->rows(), 3);
        QCOMPARE(f->g->textMatrix(1, 0), QString());
        QCOMPARE(f->g->textMatrix(2, 0), QStringLiteral("Total Above"));
        QCOMPARE(f->g->textMatrix(2, 1), QStringLiteral("0"));
        // The file would outlast the test, so it is removed to keep this site name out of the
        // tests that follow.
        QFile::remove(qv::InstallationFile());
    }
};

QV_TEST(TestRegisterScreens)
#include "tst_registerscreens.moc"
