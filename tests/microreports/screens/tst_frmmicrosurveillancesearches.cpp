// The surveillance screen offscreen: the period presets on a fixed clock, Start
// with and without sites, the Other Counts totals and colours, the collapse of
// a site group and the spreadsheet export of a tab.
#include "../SurveillanceFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "microreports/screens/frmMicroSurveillanceComments.h"
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "frame/widgets/GridRoutines.h"
#include "support/OpenScreen.h"
#include "support/XlsxRead.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>

using namespace surveillancetest;

namespace {

namespace tst_frmmicrosurveillancesearches {

// The reference stays good until cleanup() unloads the screen. Samples and lists a test needs at
// load must be stored before this call.
qv::frmMicroSurveillanceSearches& openSearch()
{
    return qvtest::openScreen<qv::frmMicroSurveillanceSearches>();
}

// Sets the selection of each listed site both ways, so an earlier choice is dropped and an empty
// list clears it. It also sets the period to March 2026; a test that wants other dates must set
// them after this call.
void choose(qv::frmMicroSurveillanceSearches& f, const QStringList& sites)
{
    for (int k = 0; k < f.lstSites->count(); ++k)
        f.lstSites->item(k)->setSelected(sites.contains(f.lstSites->item(k)->text()));
    f.dtFrom->setDate(QDate(2026, 3, 1));
    f.dtTo->setDate(QDate(2026, 3, 31));
}

// Gives one string for each row with the cells joined by bars, headings included, which is why
// callers skip the first one or two rows with mid(). Hidden rows and columns are included too,
// since only texts are read.
QStringList dump(const qv::FlexGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns the most recently written workbook, or an empty string when the folder has none. An
// export test can therefore compare the result before and after its click.
QString newestExport()
{
    QDir dir(qv::exportFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

// A row of the Other Counts grid: the counts not named are 0, the total theirs.
QString countsRow(const QString& site, const QString& age, const QString& sex, const QMap<int, int>& counts)
{
    QStringList cells{site, age, sex};
    int total = 0;
    // Columns 3 to 17 are the fifteen counts and column 18 their sum. With {{12, 2}, {13, 2}} the
    // cells at 12 and 13 read 2, the other thirteen read 0 and the last reads 4.
    for (int c = 3; c <= 17; ++c) {
        cells << QString::number(counts.value(c));
        total += counts.value(c);
    }
    cells << QString::number(total);
    return cells.join(QLatin1Char('|'));
}

// Stores a sample of the given day in March 2026 with one resistant isolate and a urine result.
// The age band follows from dob and that day: born on 1 January 1980 gives 46 on 10 March, so
// 45-60. The site is left to the default of addSample, which the tests find under Urine.
void culture(int typed, int day, const QString& sex, const QDate& dob)
{
    addSample({.typed = typed, .sampleDate = QDateTime(QDate(2026, 3, day), QTime(9, 0)),
            .dob = QDateTime(dob, QTime(0, 0)), .sex = sex});
    addIsolate(typed, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
    addSensitivity(typed, 1, QStringLiteral("AMP"), QStringLiteral("R"));
    addUrine(typed, QStringLiteral("10|0|0"), QStringLiteral("2"));
}

} // namespace tst_frmmicrosurveillancesearches

} // namespace

using namespace tst_frmmicrosurveillancesearches;

// The tests share one database and one screen instance, so init() and cleanup() must bring both
// back to a known state. The usual path is to store samples, open the screen, choose sites and
// period, press Start through cmdRecalc, and then read the grids.
class TestFrmMicroSurveillanceSearches : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetSurveillance();
        // The name is a global that one test replaces, so it is set before each test. The ward
        // tests insert a hospital with this same text and hang their wards on its code.
        qv::HospName[0] = QStringLiteral("Pellbrook");
    }
    void cleanup()
    {
        // Only the preset test holds the clock. Releasing it here also covers a check that failed
        // halfway through.
        qv::Clock::setManual(false);
        if (qv::Screen::isLoaded<qv::frmMicroSurveillanceSearches>())
            qv::Screen::instance<qv::frmMicroSurveillanceSearches>().unload();
    }

    void presetsOnAFixedClock_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // February lies in the first quarter, so the quarter before it is in the previous year and
        // the year must go back with it.
        QTest::newRow("last full quarter in February: the last quarter of the year before")
            << QDate(2026, 2, 15) << 4 << QDate(2025, 10, 1) << QDate(2025, 12, 31);
        QTest::newRow("last full quarter on 31 May: the first quarter")
            << QDate(2026, 5, 31) << 4 << QDate(2026, 1, 1) << QDate(2026, 3, 31);
        // The day must not be carried over when going back a month: there is no 31 February, and
        // the period ends on the 28th in 2026.
        QTest::newRow("last full month on 31 March: February")
            << QDate(2026, 3, 31) << 2 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("year to date") << QDate(2026, 5, 31) << 5 << QDate(2026, 1, 1) << QDate(2026, 5, 31);
    }
    void presetsOnAFixedClock()
    {
        QFETCH(QDate, today);
        QFETCH(int, preset);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The clock is set before the screen opens, because the screen fills its from date with
        // today while loading.
        qv::Clock::setManual(true);
        qv::Clock::setNow(QDateTime(today, QTime(10, 0)));
        auto& f = openSearch();
        QCOMPARE(f.dtFrom->date(), today);
        f.optBetween[preset]->click();
        QCOMPARE(f.dtFrom->date(), from);
        QCOMPARE(f.dtTo->date(), to);
    }

    void loadShowsFourTabsAndTheSiteList()
    {
        auto& f = openSearch();
        QList<int> shown;
        for (int k = 0; k < f.tabResults->count(); ++k)
            if (f.tabResults->isTabVisible(k))
                shown << k;
        // The other tabs still exist but are not visible, so the index numbers used with
        // tabResults count them as well.
        QCOMPARE(shown, (QList<int>{1, 6, 7, 8}));
        QStringList sites;
        for (int k = 0; k < f.lstSites->count(); ++k)
            sites << f.lstSites->item(k)->text();
        // The names with and without the apostrophe are two separate entries and must not be
        // merged.
        QCOMPARE(sites, (QStringList{"Urine", "Faeces", "St Mary's", "St Marys"}));
        QVERIFY(!f.cmdFilterOrganisms->isEnabled());
        // The blanks inside the heading matter: the age heading test finds its column by this
        // exact text.
        QCOMPARE(f.g2->textMatrix(1, 6), QStringLiteral("45   -   60"));
    }

    // The age headings say what each column counts, as the Other Counts tab
    // does: 60 under "45   -   60", 61 under "60+".
    void ageHeadingsNameTheYearsCounted()
    {
        // Both samples are taken on the patient's birthday, so the two ages sit directly on either
        // side of the boundary between the bands.
        culture(1, 10, "M", QDate(1966, 3, 10)); // 60 on 10 March 2026
        culture(2, 10, "F", QDate(1965, 3, 10)); // 61 that day
        auto& f = openSearch();
        choose(f, {"Urine"});
        f.cmdRecalc->click();
        // The grid has two heading rows and the ages stand in the second, row 1. Looking the
        // column up by its heading ties the heading to the count below it, which a fixed column
        // number would not do.
        auto columnOf = [&](const QString& heading) {
            for (int c = 0; c < f.g2->cols(); ++c)
                if (f.g2->textMatrix(1, c) == heading)
                    return c;
            return -1;
        };
        // Both isolates are in the same group, so its male and female lines hold one patient each
        // and a count in the wrong band shows at once.
        QCOMPARE(f.g2->textMatrix(2, 2), QStringLiteral("Male"));
        QCOMPARE(f.g2->textMatrix(2, columnOf("45   -   60")), QStringLiteral("1"));
        QCOMPARE(f.g2->textMatrix(3, 2), QStringLiteral("Female"));
        QCOMPARE(f.g2->textMatrix(3, columnOf("60+")), QStringLiteral("1"));
        QVERIFY(f.g2->textMatrix(3, columnOf("45   -   60")).isEmpty());
        // The same two patients on the Other Counts tab: the same bands.
        QStringList groups;
        // The Totals row has no age band and is passed over.
        for (int r = 1; r < f.G7->rows(); ++r)
            if (!f.G7->textMatrix(r, 1).isEmpty())
                groups << f.G7->textMatrix(r, 1);
        QCOMPARE(groups, (QStringList{"45-60", "60+"}));
    }

    void startWithoutSiteLeavesHeadingsOnly()
    {
        QTemporaryDir folder;
        qv::setExportFolder(folder.path());
        culture(1, 10, "F", QDate(1980, 1, 1));
        auto& f = openSearch();
        f.cmdRecalc->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("No site is selected: select one or more sites and press Start again."));
        QVERIFY(f.cmdRecalc->isEnabled());
        // Start moves to the counts tab even when it has nothing to search for.
        QCOMPARE(f.tabResults->currentIndex(), 1);
        // One row means that the headings stay and no line follows them, not even the text for
        // nothing found.
        QCOMPARE(f.GeneralG->rows(), 1);
        QCOMPARE(f.GeneralG->textMatrix(0, 0), QStringLiteral("Sample Date"));
        QCOMPARE(f.GPClinician->rows(), 1);
        QVERIFY(f.G7->isHidden());
        f.tabResults->setCurrentIndex(7);
        f.cmdExcel->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No Results to export"));
        f.tabResults->setCurrentIndex(6);
        f.cmdExcel->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No Results to export"));
    }

    // A Start that finds no sample of the chosen sites says so on the General
    // tab; the site bar shows the configured sites only.
    void aStartFindingNothingSaysNoneFound()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        // Three names are set and two of them are empty, so only the first may appear on the site
        // bar.
        qv::HospName = {QStringLiteral("Only Site"), QString(), QString()};
        auto& f = openSearch();
        QStringList siteTabs;
        for (int k = 0; k < f.tabHospitals->count(); ++k)
            if (f.tabHospitals->isTabVisible(k))
                siteTabs << f.tabHospitals->tabText(k);
        QCOMPARE(siteTabs, QStringList{QStringLiteral("Only Site")});
        choose(f, {"Urine"});
        // The sample lies in March 2026. The period is moved a year back after choose(), which
        // would otherwise set it to March 2026 again.
        f.dtFrom->setDate(QDate(2025, 3, 1));
        f.dtTo->setDate(QDate(2025, 3, 31));
        f.cmdRecalc->click();
        QCOMPARE(f.GeneralG->textMatrix(1, 0), qv::NoneFound());
        // A site was chosen, so the message about a missing site must not appear: an empty result
        // and a missing choice are told apart.
        for (const auto& box : qv::BoxHook::shown())
            QVERIFY2(!box.text.startsWith(QLatin1String("No site")), qPrintable(box.text));
    }

    // A Start pressed again while the database does not answer says so every
    // time; empty grids alone would read as nothing found.
    void aStartDuringAnOutageIsToldAtEveryPress()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        // Recording keeps the texts of the boxes, so the three presses can be counted afterwards;
        // last() would show only one of them.
        qv::BoxHook::setRecording(true);
        // With the connection closed the reads behind Start fail, which stands for a database that
        // does not answer.
        db::Cnxn(0).close();
        for (int press = 0; press < 3; ++press)
            f.cmdRecalc->click();
        // The connection is opened again before the results are checked. A failed check returns at
        // once, and the tests that follow would then find the database closed.
        QVERIFY(db::Cnxn(0).open(qvtest::config()));
        QFile::remove(qv::KeptErrorsFile());
        int told = 0;
        for (const QString& text : qv::BoxHook::texts())
            told += text.startsWith(QStringLiteral("The surveillance search could not be read from the database")) ? 1 : 0;
        // One message for each press: an error already reported must not silence the next one.
        QCOMPARE(told, 3);
        QVERIFY(f.cmdRecalc->isEnabled());
    }

    void startTwiceGivesTheSameGrids()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        culture(2, 12, "M", QDate(2022, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        // Option 0 copies the lines to the GP/Clinician tab without choosing by ward, so both
        // samples arrive there.
        f.optGPClinician[0]->click();
        f.cmdRecalc->click();
        // The state after the first Start is what the second one must reproduce; a Start that
        // added to the grids instead of rebuilding them would double the lines.
        const QStringList general = dump(f.GeneralG), counts = dump(f.G7), copied = dump(f.GPClinician);
        QCOMPARE(f.GeneralG->rows(), 3);
        QCOMPARE(f.GeneralG->textMatrix(1, 3), QStringLiteral("2")); // latest first
        // The antibiotics follow the 70 fixed columns in pairs of code and result, so AMP takes
        // columns 70 and 71. No second antibiotic was tested, and column 72, where its pair would
        // begin, has width 0.
        QCOMPARE(f.GeneralG->textMatrix(0, 70), QStringLiteral("AMP"));
        QCOMPARE(f.GeneralG->textMatrix(0, 71), QStringLiteral("Result"));
        QCOMPARE(f.GeneralG->textMatrix(1, 70), QStringLiteral("R"));
        QCOMPARE(f.GeneralG->colWidth(70), 1000);
        QCOMPARE(f.GeneralG->colWidth(72), 0);
        QCOMPARE(f.GPClinician->rows(), 3);
        f.cmdRecalc->click();
        QCOMPARE(dump(f.GeneralG), general);
        QCOMPARE(dump(f.G7), counts);
        QCOMPARE(dump(f.GPClinician), copied);
    }

    void otherCountsTotalAndColourTheCounts()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        culture(2, 12, "F", QDate(1980, 1, 1));
        // An empty sex is counted under U, and a child born on 1 January 2022 is 4 on 12 March
        // 2026, the top of the band 0-4.
        culture(3, 12, "", QDate(2022, 1, 1));
        addSample({.typed = 4, .site = QStringLiteral("Faeces")});
        addFaeces(4, QStringLiteral("Negative"));
        auto& f = openSearch();
        choose(f, {"Urine", "Faeces"});
        f.cmdRecalc->click();
        QVERIFY(!f.G7->isHidden());
        // Rota is column 3, WCC 12, RCC 13.
        QCOMPARE(dump(f.G7).mid(1), (QStringList{countsRow("Faeces", "45-60", "F", {{3, 1}}),
                                                 countsRow("Urine", "0-4", "U", {{12, 1}, {13, 1}}),
                                                 countsRow("", "45-60", "F", {{12, 2}, {13, 2}}),
                                                 countsRow("Totals", "", "", {{3, 1}, {12, 3}, {13, 3}})}));
        // The Totals row comes last. In it a count above 0 is yellow and a 0 keeps the button
        // colour; the ordinary row checked below colours its count the same way.
        const int totals = f.G7->rows() - 1;
        QCOMPARE(f.G7->cellBackColor(totals, 3), QColor(255, 255, 0));
        QCOMPARE(f.G7->cellBackColor(totals, 4), qv::colourFromStored(qv::vbButtonFace));
        QCOMPARE(f.G7->cellBackColor(1, 3), QColor(255, 255, 0));

        // With this type chosen the grid stays visible and holds its headings only, unlike a Start
        // without a site, which hides it.
        f.optType[1]->click();
        f.cmdRecalc->click();
        QCOMPARE(f.G7->rows(), 1);
        QVERIFY(!f.G7->isHidden());
    }

    void siteNameInTheCountsGridCollapsesItsRows()
    {
        auto& f = openSearch();
        // The grid is laid out by hand: rows 0 and 1 are headings, Urine begins at row 2 and
        // Faeces at row 5. Rows 3 and 4, with an empty first cell, therefore belong to Urine.
        f.g2->setRows(6);
        for (const auto& [row, site] : QList<std::pair<int, QString>>{{2, "Urine"}, {5, "Faeces"}})
            f.g2->setTextMatrix(row, 0, site);
        // The click hides the rows below the site name up to the next row that names a site. The
        // named row itself must stay, or there would be nothing left to click to open the group
        // again.
        f.g2->clickCell(2, 0);
        QCOMPARE(f.g2->rowHeight(3), 0);
        QCOMPARE(f.g2->rowHeight(4), 0);
        QVERIFY(f.g2->rowHeight(5) > 0);
        // Only the site column reacts; a click beside it leaves the group collapsed.
        f.g2->clickCell(2, 1);
        QCOMPARE(f.g2->rowHeight(3), 0);
        f.g2->clickCell(2, 0);
        // The second click gives the rows a fixed height back.
        QCOMPARE(f.g2->rowHeight(3), 275);
        QCOMPARE(f.g2->rowHeight(4), 275);
    }

    void wardOptionFillsTheListsAndSteersTheCopiedLines()
    {
        QTemporaryDir folder;
        qv::setExportFolder(folder.path());
        // The hospital's text equals HospName[0], and its code P is the one the wards, GPs and
        // clinicians below carry.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('HO', 'P', 'Pellbrook', 1)");
        for (const char* table : {"Wards", "GPs", "Clinicians"})
            db::exec(0, QStringLiteral("INSERT INTO %1 (Code, Text, HospitalCode, InUse) VALUES ('W3', 'Ward 3', 'P', 1)")
                            .arg(QLatin1String(table)));
        culture(1, 10, "F", QDate(1980, 1, 1));
        // A second sample in the same period but in another ward shows that the ward narrows the
        // copied lines and not the General grid.
        addSample({.typed = 2, .sampleDate = QDateTime(QDate(2026, 3, 11), QTime(9, 0)), .ward = QStringLiteral("Ward 4")});
        auto& f = openSearch();
        // Option 0 leaves the ward box empty; option 2 fills all three boxes. The ward can only be
        // chosen after that.
        f.optGPClinician[0]->click();
        QCOMPARE(f.cmbWard->count(), 0);
        f.optGPClinician[2]->click();
        QCOMPARE(f.cmbWard->count(), 1);
        QCOMPARE(f.cmbGP->count(), 1);
        QCOMPARE(f.cmbClinician->count(), 1);
        f.cmbWard->setCurrentIndex(0);
        choose(f, {"Urine"});
        f.cmdRecalc->click();
        // General shows both samples, while the copy has its heading and the one line from Ward 3.
        QCOMPARE(f.GeneralG->rows(), 3);
        QCOMPARE(f.GPClinician->rows(), 2);
        QCOMPARE(f.GPClinician->textMatrix(1, 3), QStringLiteral("1"));
        // The copied lines carry no antibiotic cells.
        QCOMPARE(f.GPClinician->textMatrix(1, 70), QString());
        f.tabResults->setCurrentIndex(8);
        f.cmdExcel->click();
        const auto sheet = xlsxtest::readSheet(newestExport());
        QCOMPARE(sheet.text.value("A1"), QStringLiteral("General Results from Ward 3 "));
    }

    void generalExportSkipsHiddenColumnsUnderAMergedTitle()
    {
        QTemporaryDir folder;
        qv::setExportFolder(folder.path());
        culture(1, 10, "F", QDate(1980, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        f.cmdRecalc->click();
        f.tabResults->setCurrentIndex(7);
        // The folder is new, so this is empty. Comparing it with the name found after the click
        // shows that the export wrote a file.
        const QString before = newestExport();
        f.cmdExcel->click();
        const QString file = newestExport();
        QVERIFY(!file.isEmpty() && file != before);
        QVERIFY(f.txtExporting->isHidden());
        const auto sheet = xlsxtest::readSheet(file);
        // The title takes row 1 of the sheet and the headings row 2, so grid row 1 is found in
        // sheet row 3. Sheet columns count from A as grid column 0, which puts the laboratory
        // number in D and the first antibiotic, grid column 70, in BS.
        QCOMPARE(sheet.text.value("A1"), QStringLiteral("General Results from Micro Surveillance Searches "));
        // 70 fixed columns and one antibiotic pair: columns A to BT, nothing after.
        QCOMPARE(sheet.merged, QStringList{"A1:BT1"});
        QVERIFY(sheet.bold.value("A1"));
        QCOMPARE(sheet.text.value("A2"), QStringLiteral("Sample Date"));
        QVERIFY(sheet.bold.value("A2"));
        QCOMPARE(sheet.text.value("BS2"), QStringLiteral("AMP"));
        QCOMPARE(sheet.text.value("BS3"), QStringLiteral("R"));
        // BT is column 72, so BU would be the first of the hidden antibiotic columns.
        QVERIFY(!sheet.text.contains("BU2"));
        QCOMPARE(sheet.text.value("D3"), QStringLiteral("1"));
    }
    void startCountsIsolatesOnTheCountsTab()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        culture(2, 12, "M", QDate(2022, 1, 1));
        addIsolate(2, 2, QStringLiteral("Staph"), QStringLiteral("S. aureus"));
        // This sample has no isolate, so Faeces gets no rows in the counts grid although it is
        // chosen.
        addSample({.typed = 3, .site = QStringLiteral("Faeces")});
        auto& f = openSearch();
        choose(f, {"Urine", "Faeces"});
        f.cmdRecalc->click();
        QCOMPARE(f.tabResults->currentIndex(), 1);
        QVERIFY(f.fraCSProgressBar->isHidden());
        // After the ages, column 8 holds the total for the sex, column 9 that of the group and
        // column 10 that of the site, the last two on the first line they cover. Coliforms have 1
        // male and 1 female, so 2; with 1 Staph the site has 3. An age without isolates stays
        // blank, but a sex without any reads 0. A blank row closes the site.
        QCOMPARE(dump(f.g2).mid(2), (QStringList{"Urine|Coliforms|Male|1|||||1|2|3",
                                                 "||Female||||1||1||",
                                                 "|Staph|Male|1|||||1|1|",
                                                 "||Female||||||0||",
                                                 "||||||||||"}));
        f.cmdRecalc->click();
        // Two heading rows, four lines and the closing blank row make 7, also after a second
        // Start.
        QCOMPARE(f.g2->rows(), 7);
        // Without a site the grid keeps its headings.
        choose(f, {});
        f.cmdRecalc->click();
        QCOMPARE(f.g2->rows(), 2);
    }

    void startFillsTheWorkingGridsAndTheOrganismList()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("S"), QStringLiteral("14"));
        addComment(1, QStringLiteral("MicroConsultant"), QStringLiteral("Treat"));
        culture(2, 12, "M", QDate(2022, 1, 1));
        addIsolate(2, 2, QStringLiteral("Staph"), QStringLiteral("S. aureus"));
        // The same organism comes a second time in this sample and again in sample 1, so the
        // organism list has repeats to drop.
        addIsolate(2, 3, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addSample({.typed = 3, .site = QStringLiteral("Faeces")});
        db::exec(0, "INSERT INTO Faeces (SampleID, Rota, ToxinAB) VALUES (?, 'Positive', 'Negative')", {stored(3)});
        addLog(3, QStringLiteral("A"), QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
        auto& f = openSearch();
        // An entry from before Start must be gone afterwards, because the list is rebuilt and not
        // added to.
        f.lstOrganismGroup->addItem(QStringLiteral("Left over"));
        choose(f, {"Urine", "Faeces"});
        f.cmdRecalc->click();

        // g: sample 2 (three isolates, one tested), then sample 1 (two antibiotics).
        QVERIFY(!f.g->isHidden());
        // One heading, three rows for sample 2 and two for sample 1. An isolate without a tested
        // antibiotic still gets its row; a tested one gets a row for each antibiotic.
        QCOMPARE(f.g->rows(), 6);
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("2"));
        QCOMPARE(f.g->textMatrix(4, 6), QStringLiteral("AMP"));
        QCOMPARE(f.g->textMatrix(5, 6), QStringLiteral("GEN"));
        // Both rows of the commented sample carry the mark (the second shares the first's).
        for (int row : {4, 5}) {
            // The mark is both a colour and a flag in the cell's data, and the two must agree.
            QCOMPARE(f.g->cellBackColor(row, 9), QColor(128, 0, 0));
            QVERIFY(f.g->cellData(row, 9).toBool());
        }
        QVERIFY(f.g->cellBackColor(1, 9) != QColor(128, 0, 0));
        QVERIFY(!f.g->cellData(1, 9).toBool());
        QVERIFY(f.g->colWidth(3) > 100);
        // g3: the same five rows and the two faeces results, each once.
        QCOMPARE(f.g3->rows(), 8);
        QCOMPARE(f.g3->textMatrix(4, 22), QStringLiteral("X"));
        QCOMPARE(f.g3->textMatrix(4, 25), QStringLiteral("Treat"));
        QCOMPARE(f.g3->textMatrix(1, 19), QStringLiteral("10"));
        QCOMPARE(f.g3->textMatrix(6, 17), QStringLiteral("rota"));
        QCOMPARE(f.g3->textMatrix(7, 17), QStringLiteral("ToxinAB"));
        // After the sort sample 1's two antibiotics sit in its first row under their codes.
        QCOMPARE(f.g3->textMatrix(0, 26), QStringLiteral("AMP"));
        QCOMPARE(f.g3->textMatrix(0, 28), QStringLiteral("GEN"));
        QCOMPARE(f.g3->textMatrix(4, 27), QStringLiteral("R"));
        QCOMPARE(f.g3->textMatrix(4, 28), QStringLiteral("14"));
        QCOMPARE(f.g3->textMatrix(4, 29), QStringLiteral("S"));
        // The second row of sample 1 was folded into row 4. It is hidden with height 0 and not
        // removed, so the row count remains 8 and anything walking this grid must look at the row
        // heights.
        QCOMPARE(f.g3->rowHeight(5), 0);
        QVERIFY(f.g3->rowHeight(4) > 0);
        QVERIFY(f.g3->colWidth(29) > 0);
        // Two antibiotics fill columns 26 to 29. The pairs after them are unused and must not
        // show.
        QCOMPARE(f.g3->colWidth(30), 0);
        QCOMPARE(f.g3->colWidth(197), 0);
        // The organism list rebuilt: each name once, selected, in the order first met.
        QStringList organisms;
        for (int k = 0; k < f.lstOrganismGroup->count(); ++k) {
            organisms << f.lstOrganismGroup->item(k)->text();
            QVERIFY(f.lstOrganismGroup->item(k)->isSelected());
        }
        QCOMPARE(organisms, (QStringList{"E. coli", "S. aureus"}));
        QVERIFY(f.cmdRecalc->isEnabled());
    }

    // Each column of the isolate list is as wide as its widest text, heading
    // included, however many texts it holds and in whatever order: the
    // longest organism name stands between shorter ones, a name of wide
    // letters beside a longer one of narrow letters, and the widest of the
    // column is met neither first nor last.
    void eachIsolateColumnIsAsWideAsItsWidestText()
    {
        const QStringList organisms = {QStringLiteral("E. coli"), QStringLiteral("WWWWWWWW"),
                                       QStringLiteral("Streptococcus pneumoniae group illiterati"),
                                       QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
                                       QStringLiteral("Klebsiella pneumoniae"), QStringLiteral("MMMMMMMMMMMMMM")};
        // The list is sorted by sample date with the latest first, so the later entries of
        // organisms stand higher in the grid.
        for (int k = 0; k < organisms.size(); ++k) {
            addSample({.typed = k + 1, .sampleDate = QDateTime(QDate(2026, 3, 1 + k), QTime(9, 0)),
                       .sex = QStringLiteral("F")});
            // Group names and antibiotic codes alternate between long and short, so those columns
            // also meet their widest text in the middle of the list.
            addIsolate(k + 1, 1, QStringLiteral("Group %1").arg(k % 2 ? QStringLiteral("long name") : QString()),
                       organisms[k]);
            addSensitivity(k + 1, 1, k % 2 ? QStringLiteral("AMP") : QStringLiteral("GENTAMICIN"), QStringLiteral("S"));
        }
        auto& f = openSearch();
        choose(f, {"Urine", "Faeces"});
        f.cmdRecalc->click();
        QCOMPARE(f.g->rows(), organisms.size() + 1);
        // The text must be measured in the screen's own font, since the expected width depends on
        // it to the pixel.
        const QFontMetrics fm(f.font());
        for (int c = 0; c < f.g->cols(); ++c) {
            // The expected width is the widest text in twips plus a margin of 100, so an empty
            // column ends at 100. Row 0 is included because a heading can be wider than any text
            // below it.
            int widest = 100;
            for (int r = 0; r < f.g->rows(); ++r)
                widest = qMax(widest, fm.horizontalAdvance(f.g->textMatrix(r, c)) * qv::FlexGrid::TwipsPerPixel + 100);
            QCOMPARE(f.g->colWidth(c), widest);
        }
    }

    void doubleClickOnACommentMarkOpensTheComments()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        addComment(1, QStringLiteral("MicroConsultant"), QStringLiteral("Treat"));
        addComment(1, QStringLiteral("MICROCDIFF"), QStringLiteral("Toxin positive"));
        // One day earlier than sample 1, so the commented sample comes first: row 1 carries the
        // mark and row 2 does not.
        culture(2, 9, "F", QDate(1980, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        f.cmdRecalc->click();
        QCOMPARE(f.g->rows(), 3);
        QString sample;
        QStringList tabs;
        QString cdiff;
        // The action is queued before the double click and runs on the dialog that the click
        // opens. It copies what the checks need and closes the dialog itself. The cast relies on
        // the comments screen being the dialog that opens.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& view = static_cast<qv::frmMicroSurveillanceComments&>(d);
            sample = view.SampleID;
            for (int k = 0; k < view.tabComments->count(); ++k)
                if (view.tabComments->isTabVisible(k))
                    tabs << view.tabComments->tabText(k);
            cdiff = view.txtComments[4]->toPlainText();
            view.cmdExit->click();
        });
        // The user never sees the tab; the test brings it forward to reach the grid.
        f.tabResults->setTabVisible(0, true);
        f.tabResults->setCurrentIndex(0);
        // Other cells and unmarked samples open nothing.
        f.g->doubleClickCell(1, 3);
        f.g->doubleClickCell(2, 9);
        // The action still waits, which proves that neither of the two double clicks opened a
        // dialog.
        QCOMPARE(qv::BoxHook::pending(), 1);
        f.g->doubleClickCell(1, 9);
        QCOMPARE(qv::BoxHook::pending(), 0);
        // The dialog is given the stored number of the sample, not the typed one that the lists
        // show.
        QCOMPARE(sample, QString::number(stored(1)));
        // Only the kinds of comment that the sample has get a visible tab.
        QCOMPARE(tabs, (QStringList{"Consultant", "CDiff"}));
        QCOMPARE(cdiff, QStringLiteral("Toxin positive"));
    }

    void gridsThatNoRunFillsWorkWhenCalled()
    {
        culture(1, 10, "F", QDate(1980, 1, 1));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("S"));
        culture(2, 12, "M", QDate(2022, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        f.cmdRecalc->click();

        // The copy of what is shown of the results list, one row per shown row.
        f.SortG5();
        // The results list has three isolate rows, but the second antibiotic row of sample 1 is
        // hidden, so the copy holds the heading and two lines, and the total reads 2.
        QCOMPARE(f.g5->rows(), 3);
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("2"));
        QCOMPARE(f.g5->textMatrix(0, 3), QStringLiteral("laboratory Number"));
        QCOMPARE(f.g5->textMatrix(2, 3), QStringLiteral("1"));
        QCOMPARE(f.g5->colWidth(9), 0);

        // The organism filter on the copy: site 15, organism 17.
        f.g5->setTextMatrix(1, 15, QStringLiteral("Urine"));
        f.g5->setTextMatrix(1, 17, QStringLiteral("E. coli"));
        f.g5->setTextMatrix(2, 15, QStringLiteral("Urine"));
        f.g5->setTextMatrix(2, 17, QStringLiteral("Other"));
        // The only organism in the list is E. coli, and it is now deselected. Other is not in the
        // list at all and still passes; Faeces fails because that site is not selected.
        f.lstOrganismGroup->item(0)->setSelected(false);
        QVERIFY(!f.SiteAndOrganismEnabled(QStringLiteral("Urine"), QStringLiteral("E. coli")));
        QVERIFY(!f.SiteAndOrganismEnabled(QStringLiteral("Faeces"), QStringLiteral("Other")));
        QVERIFY(f.SiteAndOrganismEnabled(QStringLiteral("Urine"), QStringLiteral("Other")));
        // Changing the selection in code does not run the filter; releasing the mouse over the
        // list does.
        QTest::mouseRelease(f.lstOrganismGroup->viewport(), Qt::LeftButton);
        QCOMPARE(f.g5->rowHeight(1), 0);
        // A line that passes gets a fixed height back, one that fails gets 0, and the total counts
        // the lines still shown.
        QCOMPARE(f.g5->rowHeight(2), 240);
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("1"));

        // With nothing shown of the results list the copy holds its headings only.
        for (int r = 1; r < f.g3->rows(); ++r)
            f.g3->setRowHeight(r, 0);
        f.SortG5();
        QCOMPARE(f.g5->rows(), 1);
        QCOMPARE(f.txtResultTotal->text(), QStringLiteral("0"));

        // The per-sample counts take every site.
        addSample({.typed = 5, .site = QStringLiteral("Sputum")});
        f.FillG4();
        QVERIFY(!f.g4->isHidden());
        // A heading and three samples: the Sputum sample counts although only Urine is chosen.
        QCOMPARE(f.g4->rows(), 4);
        QCOMPARE(f.g4->textMatrix(0, 13), QStringLiteral("CD-Culture"));
        f.optType[2]->click();
        f.FillG4();
        QVERIFY(f.g4->isHidden());

        // A column with nothing before it has no position; the fault is logged.
        const qint64 logged = db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toLongLong();
        QVERIFY(!f.RealColPos(0, f.g3).has_value());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toLongLong(), logged + 1);
        // A column's position is the sum of the widths before it, so column 2 begins after columns
        // 0 and 1.
        QCOMPARE(f.RealColPos(2, f.g3).value_or(-1), f.g3->colWidth(0) + f.g3->colWidth(1));
    }


    // The GP/Clinician export is titled by the ward its lines were chosen by at
    // Start, not by whatever the ward box shows when it is exported.
    void gpClinicianExportNamesTheWardOfItsLines_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("title");
        QTest::newRow("ward lines: the ward chosen at Start") << 2 << QStringLiteral("General Results from Ward 3 ");
        // With no ward to name the title keeps the blanks on both sides of the empty name, hence
        // two at the end.
        QTest::newRow("GP lines: no ward named") << 0 << QStringLiteral("General Results from  ");
    }
    void gpClinicianExportNamesTheWardOfItsLines()
    {
        QFETCH(int, option);
        QFETCH(QString, title);
        QTemporaryDir folder;
        qv::setExportFolder(folder.path());
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('HO', 'P', 'Pellbrook', 1)");
        for (const char* ward : {"Ward 3", "Ward 4"})
            db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES (?, ?, 'P', 1)",
                     {QString::fromLatin1(ward).remove(QLatin1Char(' ')), QString::fromLatin1(ward)});
        culture(1, 10, "F", QDate(1980, 1, 1));
        auto& f = openSearch();
        // Option 2 fills the ward box, and only then can Ward 3 be picked. The option under test
        // is set last, so in the GP case the box still shows Ward 3 while the lines are not chosen
        // by it.
        f.optGPClinician[2]->click();
        f.cmbWard->setCurrentIndex(f.cmbWard->findText(QStringLiteral("Ward 3")));
        f.optGPClinician[option]->click();
        choose(f, {"Urine"});
        f.cmdRecalc->click();
        QCOMPARE(f.GPClinician->rows(), 2);
        // The box is changed after Start, so a title taken from it at export would wrongly read
        // Ward 4.
        f.cmbWard->setCurrentIndex(f.cmbWard->findText(QStringLiteral("Ward 4")));
        f.tabResults->setCurrentIndex(8);
        f.cmdExcel->click();
        QCOMPARE(xlsxtest::readSheet(newestExport()).text.value("A1"), title);
    }

    // A copy of the results list made again holds what the list shows now:
    // nothing of an earlier copy's antibiotics, headings or hidden rows.
    void aSecondCopyOfTheResultsListKeepsNothingOfTheFirst_data()
    {
        QTest::addColumn<bool>("sort");
        QTest::newRow("the sorted copy") << true;
        QTest::newRow("the plain copy") << false;
    }
    void aSecondCopyOfTheResultsListKeepsNothingOfTheFirst()
    {
        QFETCH(bool, sort);
        // Sample 1 has three antibiotics, so the first copy is wider than the second one will be.
        culture(1, 10, "F", QDate(1980, 1, 1));
        addSensitivity(1, 1, QStringLiteral("CIP"), QStringLiteral("S"));
        addSensitivity(1, 1, QStringLiteral("GEN"), QStringLiteral("I"));
        culture(2, 12, "M", QDate(2022, 1, 1));
        auto& f = openSearch();
        choose(f, {"Urine"});
        // Both ways of copying must pass the same checks; the flag selects which one runs.
        const auto copy = [&] {
            if (sort)
                f.SortG5();
            else
                f.Command_Click();
        };
        f.cmdRecalc->click();
        copy();
        // The organism filter hides a row of the copy.
        for (int r = 1; r < f.g5->rows(); ++r)
            f.g5->setRowHeight(r, 0);

        // Only AMP remains, so the second copy has fewer columns and anything left in the later
        // ones comes from the first.
        db::exec(0, "DELETE FROM Sensitivities WHERE AntibioticCode <> 'AMP'");
        f.cmdRecalc->click();
        copy();
        // What is shown of the results list, packed as the copy packs it.
        QStringList shown;
        for (int r = 0; r < f.g3->rows(); ++r) {
            // Hidden rows of the results list are not copied, so they have no place in the
            // expected lines.
            if (f.g3->rowHeight(r) <= 0)
                continue;
            QStringList cells;
            for (int c = 0; c < f.g3->cols(); ++c)
                if (f.g3->colWidth(c) > 0 || (sort && (c == 12 || c == 13)))
                    cells << f.g3->textMatrix(r, c);
            shown << cells.join(QLatin1Char('|'));
        }
        QStringList copied;
        for (int r = 0; r <= shown.size() - 1 && r < f.g5->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < f.g5->cols(); ++c)
                cells << f.g5->textMatrix(r, c);
            // The bars in the expected line give its number of cells: two bars are three cells.
            // The copy is cut to that width for the comparison, and the cells beyond it are
            // checked separately.
            copied << cells.mid(0, int(shown[r].count(QLatin1Char('|'))) + 1).join(QLatin1Char('|'));
            // A text here would be a heading or result left from the first copy, which the cut
            // comparison above could not see.
            for (int c = int(shown[r].count(QLatin1Char('|'))) + 1; c < f.g5->cols(); ++c)
                QVERIFY2(f.g5->textMatrix(r, c).isEmpty(), qPrintable(QStringLiteral("row %1 column %2: %3")
                                                                          .arg(r).arg(c).arg(f.g5->textMatrix(r, c))));
            // The rows hidden in the first copy must be visible again once the second is made.
            if (r > 0)
                QVERIFY(f.g5->rowHeight(r) != 0);
        }
        QCOMPARE(copied, shown);
    }

    void listedSitesFillAddsMissingSitesAndGroups()
    {
        addSample({.typed = 1, .site = QStringLiteral("Sputum")});
        addIsolate(1, 1, QStringLiteral("Coliforms"), QStringLiteral("E. coli"));
        addSensitivity(1, 1, QStringLiteral("AMP"), QStringLiteral("R"));
        // The isolates get a record time inside the March period that choose() sets, so FillG3
        // finds them whatever day the test runs on.
        db::exec(0, "UPDATE Isolates SET RecordDateTime = ?", {QDateTime(QDate(2026, 3, 5), QTime(9, 0))});
        auto& f = openSearch();
        choose(f, {"Urine"});
        // Inserted after the screen has loaded, so its site list does not have Sputum yet and
        // FillG3 has to add it.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES ('MicroSS', 'SP', 'Sputum', 9, 0)");
        f.FillG3();
        QCOMPARE(f.g3->rows(), 2);
        QCOMPARE(f.g3->textMatrix(1, 6), QStringLiteral("Sputum"));
        const auto sputum = f.lstSites->findItems(QStringLiteral("Sputum"), Qt::MatchExactly);
        QCOMPARE(sputum.size(), 1);
        // A site added this way arrives selected, while the state of the sites already listed,
        // such as Faeces, is left alone.
        QVERIFY(sputum[0]->isSelected());
        QVERIFY(!f.lstSites->findItems(QStringLiteral("Faeces"), Qt::MatchExactly)[0]->isSelected());
        QCOMPARE(f.lstOrganismGroup->findItems(QStringLiteral("Coliforms"), Qt::MatchExactly).size(), 1);
        // The second fill finds the site already in the list and must not add it again.
        f.FillG3();
        QCOMPARE(f.lstSites->findItems(QStringLiteral("Sputum"), Qt::MatchExactly).size(), 1);
        // A site or group written in another case is the entry already listed.
        addSample({.typed = 2, .site = QStringLiteral("sputum")});
        addIsolate(2, 1, QStringLiteral("coliforms"), QStringLiteral("E. coli"));
        addSensitivity(2, 1, QStringLiteral("AMP"), QStringLiteral("S"));
        // Repeated because the isolate just added has its own record time; without it only sample
        // 1 would be in the period.
        db::exec(0, "UPDATE Isolates SET RecordDateTime = ?", {QDateTime(QDate(2026, 3, 5), QTime(9, 0))});
        f.FillG3();
        QCOMPARE(f.g3->rows(), 3);
        // MatchFixedString ignores case, so one hit means that Sputum and sputum share a single
        // entry.
        QCOMPARE(f.lstSites->findItems(QStringLiteral("sputum"), Qt::MatchFixedString).size(), 1);
        QCOMPARE(f.lstOrganismGroup->findItems(QStringLiteral("coliforms"), Qt::MatchFixedString).size(), 1);
        // With no MicroSS rows nothing changes.
        db::exec(0, "DELETE FROM Lists WHERE ListType = 'MicroSS'");
        // Five rows serve as a marker: a fill that touched the grid would change their number.
        f.g3->setRows(5);
        f.FillG3();
        QCOMPARE(f.g3->rows(), 5);
    }
};

// The test class is declared in a source file and not a header, so the code generated for its
// Q_OBJECT must be included after it.
QV_TEST(TestFrmMicroSurveillanceSearches)
#include "tst_frmmicrosurveillancesearches.moc"
