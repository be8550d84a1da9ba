// The urine tab's "View Repeat" opens the urinalysis repeat viewer on the
// sample it was given, through the door the screen table fills.
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "micro/screens/UrineSection.h"
#include "microbatch/screens/frmViewIQ200Repeat.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace tst_urinalysisdoor {

// Stores one repeat result, calls the function that the urine tab holds for its repeats, and
// checks that the viewer opens on that sample and shows the result. RegisterScreens in init fills
// that function, so it has to run before the test. The queued action copies the sample number and
// a grid cell out of the viewer before unloading it.
class TestUrinalysisDoor : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    void viewRepeatOpensTheViewerOnTheStoredNumber()
    {
        // Checked first, as calling a door that was never filled could not open anything.
        QVERIFY(bool(UrineSection::viewRepeats));
        db::insert(qvtest::conn(), QStringLiteral("IQ200Repeats"),
                   {{QStringLiteral("SampleID"), qint64(1000042)}, {QStringLiteral("TestCode"), QStringLiteral("WBC")},
                    {QStringLiteral("Result"), QStringLiteral("12")}, {QStringLiteral("Counter"), 1},
                    {QStringLiteral("DateTimeOfRecord"), QDateTime(QDate(2026, 3, 10), QTime(9, 15))}});
        qint64 opened = 0;
        QString result;
        BoxHook::pushAction([&](QDialog& d) {
            auto& f = static_cast<frmViewIQ200Repeat&>(d);
            opened = f.SampleID;
            // Row 1 is the stored repeat, and column 2 must hold its result, 12.
            result = f.g->textMatrix(1, 2);
            f.unload();
        });
        UrineSection::viewRepeats(1000042);
        QCOMPARE(BoxHook::last().kind, QStringLiteral("frmViewIQ200Repeat"));
        QCOMPARE(opened, qint64(1000042));
        QCOMPARE(result, QStringLiteral("12"));
    }
};

} // namespace tst_urinalysisdoor

using tst_urinalysisdoor::TestUrinalysisDoor;
QV_TEST(TestUrinalysisDoor)
#include "tst_urinalysisdoor.moc"
