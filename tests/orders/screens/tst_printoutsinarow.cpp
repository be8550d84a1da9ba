// Every printout of the ordering screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading and row on one line.
#include "OrderFixture.h"
#include "frame/widgets/LinePrinter.h"
#include "orders/screens/ExternalScreens.h"
#include "orders/screens/frmPrintBarcodeLabel.h"
#include "support/PrintInARow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace ordertest;
using namespace qv;

namespace tst_printoutsinarow {

// The returned callback holds the shared_ptr by value, so the screen outlives the set-up lambda
// that built it. The button member is read only when the callback runs, through the raw pointer
// because shared_ptr has no ->* operator.
template <class T>
std::function<void()> clicking(std::shared_ptr<T> f, QPushButton* T::*button)
{
    return [f, button] { (f.get()->*button)->click(); };
}

// Built once on first use. The data slot and the test slot both take this same list, so the row
// names and the cases cannot drift apart.
const QList<qvtest::PrintoutCase>& cases()
{
    static const QList<qvtest::PrintoutCase> all{
        {"the tube label",
         [] {
             LinePrinter::setTestPrinters({"Lab Office", "ZEBRA-BIO"}, "Lab Office");
             // The option names the second of the two test printers, so the printer list has to be
             // in place before the label is printed.
             option("BarcodePrinterBiochemistry", "ZEBRA-BIO");
             auto f = std::make_shared<frmPrintBarcodeLabel>();
             f->setLabel({"Biochemistry", "240512345", "KOWALCZYK-WISNIEWSKA Dominique", "02/05/2024 09:15:00",
                          "A/S/DOB: 45 F 19790131"});
             f->Form_Load();
             f->show();
             return clicking(f, &frmPrintBarcodeLabel::cmdPrint);
         },
         {}, {"240512345"}},
        {"the referred tests",
         [] {
             addExternal("TSH1", "Thyroid Stimulating Hormone Receptor Ab", "Farley Regional Reference Laboratory",
                         "General", {{"InUse", 1}, {"NormalRange", "0.00 - 1.75 IU/L"}, {"Units", "IU/L"}});
             auto f = std::make_shared<frmExtTests>();
             f->Department = "General";
             f->Form_Load();
             f->show();
             f->activate();
             return clicking(f, &frmExtTests::cmdPrint);
         },
         {"Code Test Name Normal Range Units Address Send To Comment InUse",
          "TSH1 Thyroid Stimulating Hormone Receptor Ab 0.00 - 1.75 IU/L IU/L Farley ... Yes"},
         {"Thyroid Stimulating Hormone Receptor Ab", "0.00 - 1.75 IU/L"}},
        {"the referral laboratories' addresses",
         [] {
             auto f = std::make_shared<frmAddress>();
             f->Form_Load();
             f->show();
             f->txtCode->setText("FRRL");
             f->txtAddr[0]->setText("Farley Regional Reference Laboratory Services");
             f->txtAddr[1]->setText("Unit 4, Meadowbank Business Park");
             f->txtPhone->setText("+353 1 555 0199");
             // The row to print is entered through the screen's own fields and Add button, so it
             // must be added before the print callback is handed back.
             f->cmdAdd->click();
             return clicking(f, &frmAddress::cmdPrint);
         },
         {"Code Send to Address (1) Address (2) Address (3) Phone FAX", "FRRL Farley ... +353 1 555 0199"},
         {"+353 1 555 0199"}},
    };
    return all;
}

// QtTest runs init and cleanup around every data row, so each case starts from a reset fixture and
// its set-up lambda has to create whatever it prints.
class TestOrderPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup()
    {
        // Without this the printers set by the tube label case would still be in force for the
        // cases after it.
        LinePrinter::clearTestPrinters();
        Printer().useDefault();
    }

    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }
};

QV_TEST(TestOrderPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
