// The site history screen as a microbiologist uses it: the list built when it
// shows, a click on a lab number opening that patient's report.
#include "MicroSiteFixture.h"
#include "frame/widgets/FlexGrid.h"
#include "history/SearchDoors.h"
#include "history/screens/frmPatHistoryMicro.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace historytest;
using qv::frmPatHistoryMicro;

namespace tst_frmpathistorymicro {

// The site is set in the callback given to openScreen, not on the returned screen, because the
// list is built when the screen shows and StrSite must hold its value by then.
frmPatHistoryMicro& screen(const QString& site)
{
    return openScreen<frmPatHistoryMicro>([&](frmPatHistoryMicro& f) { f.StrSite = site; });
}

class TestFrmPatHistoryMicro : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        opened.clear();
        // The door is replaced by a recorder, so a test sees which patient was passed on and no
        // report screen is opened. The lambda captures this, which is why cleanup clears the door
        // again.
        qv::history::SearchDoors::microReport = [this](const qv::history::SearchPatient& p) { opened << p; };
    }
    void cleanup()
    {
        qv::history::SearchDoors::microReport = nullptr;
        // exitUnloads has already closed the screen by the time this runs, so it is unloaded here
        // only if still loaded.
        if (qv::Screen::isLoaded<frmPatHistoryMicro>())
            qv::Screen::instance<frmPatHistoryMicro>().unload();
    }

    void listsTheSiteNewestFirstWithTheFirstRowSelected()
    {
        addMicroSample(1001, 5, QStringLiteral("Urine"), {QStringLiteral("E. coli")});
        addMicroSample(1002, 0, QStringLiteral("Urine MSU"),
                       {QStringLiteral("E. coli"), QStringLiteral("Proteus mirabilis")}, QTime(0, 0));
        // The sputum sample holds the same organism as the others but its site does not match
        // "Uri", so it must stay off the list.
        addMicroSample(1003, 0, QStringLiteral("Sputum"), {QStringLiteral("E. coli")});
        frmPatHistoryMicro& f = screen(QStringLiteral("Uri"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Search"));
        QCOMPARE(f.bCancel->text(), QStringLiteral("Exit"));
        QCOMPARE(f.lblInfo->text(), QStringLiteral("Click Lab Number to view report"));
        QCOMPARE(f.g->textMatrix(0, 0), QStringLiteral("Sample Date"));
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("Lab Number"));
        // The count includes the heading row: one heading plus samples 1002 and 1001 makes 3.
        QCOMPARE(f.g->rows(), 3);
        const QDate today = qv::Clock::now().date();
        QCOMPARE(f.g->textMatrix(1, 0), today.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("Urine MSU"));
        QCOMPARE(f.g->textMatrix(1, 2), QStringLiteral("E. coli, Proteus mirabilis"));
        QCOMPARE(f.g->textMatrix(1, 3), QStringLiteral("1002"));
        QCOMPARE(f.g->textMatrix(2, 3), QStringLiteral("1001"));
        QCOMPARE(f.g->row(), 1);
        QCOMPARE(f.g->rowSel(), 1);
        QCOMPARE(f.g->colSel(), 3);
        // A later activation (after a box or the report closed) keeps the list.
        db::exec(0, QStringLiteral("DELETE FROM Isolates"));
        f.activate();
        QCOMPARE(f.g->rows(), 3);
    }

    // No sample is added here, so the grid keeps its heading and one blank row, two rows in total.
    // Clicking the blank Lab Number cell must not reach the door.
    void nothingFoundLeavesTheEmptyRowThatOpensNothing()
    {
        frmPatHistoryMicro& f = screen(QStringLiteral("U_ine"));
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->textMatrix(1, 3), QString());
        f.g->clickCell(1, 3);
        QVERIFY(opened.isEmpty());
    }

    // Sample 1002 is dated today and 1001 a day earlier, so 1001 (M42) is on row 2. Its first
    // three columns and the Lab Number heading in row 0 are clicked first and must open nothing;
    // then its lab number opens exactly one report.
    void onlyTheLabNumberOpensThePatientsReport()
    {
        addMicroSample(1001, 1, QStringLiteral("Urine"), {QStringLiteral("E. coli")}, QTime(9, 0),
                       QStringLiteral("M42"), QStringLiteral("Doe Jane"));
        addMicroSample(1002, 0, QStringLiteral("Urine"), {QStringLiteral("Candida")}, QTime(9, 0),
                       QStringLiteral("M43"), QStringLiteral("Roe Ann"));
        frmPatHistoryMicro& f = screen(QStringLiteral("Urine"));
        for (int col : {0, 1, 2})
            f.g->clickCell(2, col);
        f.g->clickCell(0, 3);
        QVERIFY(opened.isEmpty());
        f.g->clickCell(2, 3);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].chart, QStringLiteral("M42"));
        QCOMPARE(opened[0].name, QStringLiteral("Doe Jane"));
        // The date of birth and sex are not passed to addMicroSample above, so these two values
        // come from the fixture's defaults.
        QCOMPARE(opened[0].dob, QStringLiteral("01/05/1970"));
        QCOMPARE(opened[0].sex, QStringLiteral("F"));
    }

    void exitUnloads()
    {
        frmPatHistoryMicro& f = screen(QStringLiteral("Urine"));
        f.bCancel->click();
        QVERIFY(!qv::Screen::isLoaded<frmPatHistoryMicro>());
    }

private:
    QList<qv::history::SearchPatient> opened;
};

QV_TEST(TestFrmPatHistoryMicro)

} // namespace tst_frmpathistorymicro

#include "tst_frmpathistorymicro.moc"
