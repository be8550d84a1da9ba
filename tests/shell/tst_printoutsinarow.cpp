// The main window's printout, the immunology samples not printed, printed
// alone and again after a landscape document in small type: the same pages.
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "shell/frmMain.h"
#include "support/PrintInARow.h"
#include "support/TestSupport.h"
#include <QListWidget>
#include <QTest>

namespace tst_printoutsinarow {

const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the immunology samples not printed",
         [] {
             auto w = std::make_shared<frmMain>();
             // Nine-digit laboratory numbers, as the list holds them.
             w->lstImmNotPrinted->addItems({QStringLiteral("240512345"), QStringLiteral("240512346")});
             return std::function<void()>([w] {
                 qv::BoxHook::push(qv::vbYes);
                 w->lstImmNotPrinted_Click();
             });
         },
         {"240512345", "240512346"},
         {"240512345", "240512346"}},
    };
    return all;
}

class TestShellPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::InitOptions();
        qv::InitUserOpts();
    }

    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestShellPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
