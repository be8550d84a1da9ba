// The faeces culture worksheet: saving with its archive copy, the history per
// organism, the medium lists and the tabs a faecal order shows.
#include "MicroScreenFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "micro/FaecesWorksheet.h"
#include "micro/screens/FaecesWorksheetSection.h"
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_faecesworksheetFile {

qv::FaecesWorksheetSection& sheet(frmEditMicrobiologyNew& f)
{
    return sectionOf<qv::FaecesWorksheetSection>(f, qv::micro::TabFaeces);
}

// Writes straight to the archive table instead of going through a save, so a test can choose the
// time and operator of each version. Only Day111 is filled; the other day columns of such a row
// stay unset.
void addArchive(qint64 id, const QDateTime& at, const QString& xld, const QString& who)
{
    db::insert(qvtest::conn(), QStringLiteral("ArcFaecesWorksheet"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("TimeOfRecord"), at},
                {QStringLiteral("Operator"), who}, {QStringLiteral("Day111"), xld}});
}

// Starts at row 1 to leave out the heading row. Empty cells still get their separator, so
// "Current|C|||Cat" is a five-column row whose third and fourth cells are empty.
QStringList gridRows(qv::FlexGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Qt Test runs each private slot as a test of its own, with init() before it. The slot ending in
// _data supplies the rows for the test of the same name.
class TestFaecesWorksheet : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // faecalOrderTabs relies on this list: 5, 6, 10, 11 and 13 are the tabs it expects back
        // for a sample without an order.
        startWithSite(QStringLiteral("F"), QStringLiteral("Faeces"), {3, 5, 6, 10, 11, 13});
    }

    // Each save keeps the version it replaces, so the history has it.
    void saveArchivesTheOldRow()
    {
        addSiteDetails(10000001, QStringLiteral("Faeces"));
        auto f = openScreen();
        // The short number typed here opens the sample stored as 10000001; the other tests pair
        // their numbers the same way.
        loadSample(*f, QStringLiteral("1"));
        qv::FaecesWorksheetSection& s = sheet(*f);
        // load() returns false as long as the sample has no worksheet row, which is how the test
        // tells that the empty save below wrote nothing.
        QVERIFY(!s.load());
        s.save(); // nothing typed: nothing written
        QVERIFY(!s.load());
        s.cell(QStringLiteral("Day111"))->setEditText(QStringLiteral("Shigella"));
        s.save(); // the first row: nothing to archive
        QVERIFY(s.load());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ArcFaecesWorksheet"), {}), 0);
        s.cell(QStringLiteral("Day111"))->setEditText(QStringLiteral("Salmonella"));
        s.save();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ArcFaecesWorksheet WHERE SampleID = 10000001"), {}), 1);
        // No load() comes between the second save and this read, so the save itself has to refresh
        // the history grid.
        const QStringList history = gridRows(s.grdDay[0]);
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0], QStringLiteral("Current|Salmonella|||Tester"));
        // Only the end is compared, because the row starts with the time of archiving, which
        // depends on when the test runs.
        QVERIFY2(history[1].endsWith(QLatin1String("|Shigella|||Tester")), qPrintable(history[1]));
        f->FillNamesForTab(qv::micro::TabFaeces);
        QCOMPARE(f->txtWhoSaved->text(), QStringLiteral("Saved By Tester"));
    }

    // Save && Hold writes only the cells typed into, each over the value
    // read: a cell changed elsewhere meanwhile stays; the same cell changed
    // there refuses the save in one sentence, the typing stays on show, and
    // a second save writes it knowingly.
    void saveOverACellChangedElsewhere_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        // Salmonella was read and Shigella typed into Day111 while Day112 became LF elsewhere.
        // Writing only the typed cell gives "Shigella|LF"; writing the whole row back would lose
        // the LF.
        QTest::newRow("another cell changed elsewhere stays")
            << "UPDATE FaecesWorksheet SET Day112 = 'LF'" << false << "Shigella|LF";
        QTest::newRow("the same cell changed elsewhere is refused, the typing kept")
            << "UPDATE FaecesWorksheet SET Day111 = 'NLF'" << true << "NLF|";
    }
    void saveOverACellChangedElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("FaecesWorksheet"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("Operator"), QStringLiteral("Cat")},
                    {QStringLiteral("Day111"), QStringLiteral("Salmonella")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFaeces);
        qv::FaecesWorksheetSection& s = sheet(*f);
        QCOMPARE(s.cell(QStringLiteral("Day111"))->currentText(), QStringLiteral("Salmonella"));
        // Filling the cells from the database must not count as typing.
        QVERIFY(!s.hasChanges());
        s.cell(QStringLiteral("Day111"))->setEditText(QStringLiteral("Shigella"));
        QVERIFY(s.hasChanges());
        f->markResultsChanged();
        // This has to run after the sample is loaded and before the save. Any earlier, the screen
        // would read the new value and there would be no conflict to detect.
        db::exec(qvtest::conn(), meanwhile);
        // The answer is queued before the click, since the message box is raised during the save.
        qv::BoxHook::push(qv::vbOK);
        f->cmdSaveHold_Click();
        // In SQL, joining NULL to a text gives NULL, so COALESCE keeps an unset Day112 from
        // blanking the whole result.
        const QString now = QStringLiteral(
            "SELECT COALESCE(Day111, '') || '|' || COALESCE(Day112, '') FROM FaecesWorksheet WHERE SampleID = 10000004");
        QCOMPARE(db::scalar(qvtest::conn(), now).toString(), stored);
        if (!refused)
            return;
        QVERIFY2(qv::BoxHook::texts().join(QLatin1Char('\n')).contains(QLatin1String("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('\n'))));
        QCOMPARE(s.cell(QStringLiteral("Day111"))->currentText(), QStringLiteral("Shigella"));
        f->markResultsChanged();
        f->cmdSaveHold_Click();
        QCOMPARE(db::scalar(qvtest::conn(), now).toString(), QStringLiteral("Shigella|"));
    }

    // Cell C over archived A, A, B (newest first): C, A, B.
    void historyListsEachChangeOnce()
    {
        addSiteDetails(10000002, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("FaecesWorksheet"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("Operator"), QStringLiteral("Cat")},
                    {QStringLiteral("Day111"), QStringLiteral("C")}, {QStringLiteral("Day112"), QStringLiteral("X2")}});
        const QDateTime t(QDate(2026, 3, 4), QTime(10, 0));
        // The offsets give 10:05:00, 10:03:20 and 10:01:40. The two A versions are neighbours with
        // the same value, so they share one line, which carries the newer time, 10:05; B shows as
        // 10:01.
        addArchive(10000002, t.addSecs(300), QStringLiteral("A"), QStringLiteral("Ann"));
        addArchive(10000002, t.addSecs(200), QStringLiteral("A"), QStringLiteral("Ann"));
        addArchive(10000002, t.addSecs(100), QStringLiteral("B"), QStringLiteral("Bob"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        qv::FaecesWorksheetSection& s = sheet(*f);
        QCOMPARE(gridRows(s.grdDay[0]), (QStringList{QStringLiteral("Current|C|||Cat"), QStringLiteral("04/03 10:05|A|||Ann"),
                                                     QStringLiteral("04/03 10:01|B|||Bob")}));
        QCOMPARE(s.grdDay[1]->rows(), 2); // no day-2 value: one empty row
        // The grid now follows Day112. The archived rows have no value there, so only the current
        // X2 is listed.
        s.udHistoricalFaecesView->setValue(2);
        QCOMPARE(gridRows(s.grdDay[0]), (QStringList{QStringLiteral("Current|X2|||Cat")}));
    }

    void mediumListReloadKeepsTexts()
    {
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("FaecesDCA")}, {QStringLiteral("Code"), QStringLiteral("N")},
                    {QStringLiteral("Text"), QStringLiteral("NLF")}, {QStringLiteral("ListOrder"), 1}});
        addSiteDetails(10000003, QStringLiteral("Faeces"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        qv::FaecesWorksheetSection& s = sheet(*f);
        // Day241 and Day121 both take their entries from the FaecesDCA list, so one reload has to
        // reach both.
        QCOMPARE(s.cell(QStringLiteral("Day241"))->count(), 1);
        // This text matches no list entry, so it survives the refill only if the reload preserves
        // what was typed.
        s.cell(QStringLiteral("Day121"))->setEditText(QStringLiteral("Typed"));
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("FaecesDCA")}, {QStringLiteral("Code"), QStringLiteral("L")},
                    {QStringLiteral("Text"), QStringLiteral("LF")}, {QStringLiteral("ListOrder"), 2}});
        s.LoadMediumList(QStringLiteral("FaecesDCA"));
        QCOMPARE(s.cell(QStringLiteral("Day121"))->count(), 2);
        QCOMPARE(s.cell(QStringLiteral("Day241"))->count(), 2);
        QCOMPARE(s.cell(QStringLiteral("Day121"))->currentText(), QStringLiteral("Typed"));
    }

    void faecalOrderTabs()
    {
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        addSiteDetails(10000005, QStringLiteral("Faeces"));
        // Only sample 10000004 gets an order; 10000005 is the contrast.
        db::insert(qvtest::conn(), QStringLiteral("FaecalRequests"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("HPylori"), 1}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        for (int t : {5, 6, 7, 10, 11})
            QVERIFY2(!f->SSTab1->isTabVisible(t), qPrintable(QString::number(t)));
        QVERIFY(f->SSTab1->isTabVisible(13));
        // The same screen is reused, so tabs hidden for the first sample must be shown again.
        loadSample(*f, QStringLiteral("5")); // no order: the site's tabs
        for (int t : {5, 6, 10, 11, 13})
            QVERIFY(f->SSTab1->isTabVisible(t));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included at the
// end, after the full class definition.
QV_TEST(TestFaecesWorksheet)

} // namespace tst_faecesworksheetFile

#include "tst_faecesworksheet.moc"
