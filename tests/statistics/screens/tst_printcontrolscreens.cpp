// The print-control screens, offscreen: the master buttons.
#include "../OutstandingFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/MasterButtons.h"
#include "statistics/screens/frmUpdatePrinted.h"
#include "support/OpenScreen.h"
#include "support/TestSupport.h"
#include <QPushButton>
#include <QTest>

using namespace outstandingtest;

namespace tstprintcontrolscreens {

int count(const QString& sql)
{
    return db::scalar(0, sql).toInt();
}

QPushButton* masterButton(qv::frmUpdatePrinted& f, int index)
{
    QPushButton* const buttons[qv::statistics::MasterButtonCount] = {
        f.bHaem, f.bBio, f.bCoag, f.bImm, f.cmdSetEndo, f.bBGA, f.bRemoveBioRequests, f.bRemoveCoagRequests,
        f.bRemoveImmRequests, f.cmdRemoveEndo};
    return buttons[index];
}

} // namespace tstprintcontrolscreens

using namespace tstprintcontrolscreens;

class TestPrintControlScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::BoxHook::setRecording(true);
    }
    void cleanup()
    {
        if (qv::Screen::isLoaded<qv::frmUpdatePrinted>())
            qv::Screen::instance<qv::frmUpdatePrinted>().unload();
    }

    void eachMasterButtonAsksThenClosesOutItsTable_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("left");
        QTest::newRow("haematology printed") << 0 << "Set All Haematology Status to  Printed"
                                             << "SELECT COUNT(*) FROM HaemResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("biochemistry printed") << 1 << "Set All Biochemistry Status to  Printed"
                                              << "SELECT COUNT(*) FROM BioResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("coagulation printed") << 2 << "Set All Coagulation Status to  Printed"
                                             << "SELECT COUNT(*) FROM CoagResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("immunology printed") << 3 << "Set All Immunology Status to  Printed"
                                            << "SELECT COUNT(*) FROM ImmResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("endocrinology printed") << 4 << "Set All Endocrinology Status to  Printed"
                                               << "SELECT COUNT(*) FROM EndResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("blood gas printed") << 5 << "Set All Blood Gas Status to  Printed"
                                           << "SELECT COUNT(*) FROM BgaResults WHERE COALESCE(Printed, 0) = 0";
        QTest::newRow("biochemistry requests") << 6 << "Remove All Biochemistry Requests"
                                               << "SELECT COUNT(*) FROM BioRequests";
        QTest::newRow("coagulation requests") << 7 << "Remove All Coagulation Requests"
                                              << "SELECT COUNT(*) FROM CoagRequests";
        QTest::newRow("immunology requests") << 8 << "Remove All Immunology Requests"
                                             << "SELECT COUNT(*) FROM ImmRequests";
        QTest::newRow("endocrinology requests") << 9 << "Remove All Endocrinology Requests"
                                                << "SELECT COUNT(*) FROM EndRequests";
    }
    void eachMasterButtonAsksThenClosesOutItsTable()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QString, left);
        const QDateTime run = on(QDate(2026, 3, 10), 9);
        for (const char* t : {"BioResults", "CoagResults", "ImmResults", "EndResults", "BgaResults"}) {
            result(QLatin1String(t), 1, QStringLiteral("NA"), run, 0, 0);
            result(QLatin1String(t), 2, QStringLiteral("NA"), run, 1, QVariant());
            result(QLatin1String(t), 3, QStringLiteral("NA"), run, 1, 1);
        }
        db::exec(0, "INSERT INTO HaemResults (SampleID, Printed) VALUES (1, 0)");
        db::exec(0, "INSERT INTO HaemResults (SampleID, Printed) VALUES (2, NULL)");
        for (const char* t : {"BioRequests", "CoagRequests", "ImmRequests", "EndRequests"}) {
            request(QLatin1String(t), 1, QStringLiteral("NA"), 0);
            request(QLatin1String(t), 1, QStringLiteral("K"), 2);
        }
        const int before = count(left);
        QVERIFY(before > 0);

        auto& f = qvtest::openScreen<qv::frmUpdatePrinted>();
        QPushButton* b = masterButton(f, button);
        QCOMPARE(b->text(), caption);
        qv::BoxHook::push(qv::vbNo);
        b->click();
        QCOMPARE(qv::BoxHook::last().text, caption + QStringLiteral("?"));
        QCOMPARE(count(left), before);

        qv::BoxHook::push(qv::vbYes);
        b->click();
        QCOMPARE(count(left), 0);
        // The other departments are left as they were.
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests") + count("SELECT COUNT(*) FROM CoagRequests") +
                     count("SELECT COUNT(*) FROM ImmRequests") + count("SELECT COUNT(*) FROM EndRequests"),
                 button >= 6 ? 6 : 8);
        QCOMPARE(count("SELECT COUNT(*) FROM BioResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM CoagResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM ImmResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM EndResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM BgaResults WHERE Printed = 1") +
                     count("SELECT COUNT(*) FROM HaemResults WHERE Printed = 1"),
                 button < 6 ? 7 : 5);
        // A second time finds nothing left to change.
        QCOMPARE(qv::statistics::RunMasterButton(qv::statistics::MasterButton(button)), 0);
    }
};

QV_TEST(TestPrintControlScreens)
#include "tst_printcontrolscreens.moc"
