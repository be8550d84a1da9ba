// The screen table's rows of orders, referred tests, panels, barcodes and
// electrophoresis.
#include "app/ScreenTableAreas.h"
#include "history/SearchDoors.h"
#include "results/screens/frmEditAll.h"
#include "micro/screens/MicroExternalScreens.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "orders/screens/AllergyScreens.h"
#include "orders/screens/ExternalScreens.h"
#include "orders/screens/PanelScreens.h"
#include "orders/screens/frmBarCodes.h"
#include "orders/screens/frmNewOrder.h"
#include "orders/screens/frmPrintBarcodeLabel.h"
#include "orders/screens/PhoresisScreens.h"
#include "orders/screens/ReferralScreens.h"
#include "results/screens/EditAllChemistry.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QComboBox>

namespace qv {

namespace {

// The referred-test order screen with what every caller gives it (the entry
// screen adds its sources).
template <class Order>
frmAddToTests& addToTestsFor(const Order& o)
{
    auto& f = Screen::instance<frmAddToTests>();
    f.sex = o.sex;
    f.SampleID = o.SampleID;
    f.ClinDetails = o.ClinDetails;
    f.SampleDate = o.SampleDate;
    f.SampleTime = o.SampleTime;
    f.Department = o.Department;
    return f;
}

} // namespace

void registerOrdersScreens()
{
    // The referred tests still without a result, a block at a time.
    row("mnuBatchExt", [](const QString&) {
        auto& f = Screen::instance<frmExternalBatch>();
        f.Form_Load();
        f.showModal();
    });


    // What the referral link returned for a sample marked in the patient search.
    history::SearchDoors::viewQuillon = [](const QString& runNumber) {
        auto& f = Screen::instance<frmViewQuillon>();
        f.setSampleID(runNumber);
        f.showModal();
    };

    // ---- Order
    row("morder", [](const QString&) {
        auto& f = Screen::instance<frmNewOrder>();
        f.FromEdit = false;
        f.showModal();
    });
    EntrySideScreens::newOrder = [](qint64 sample) {
        auto& f = Screen::instance<frmNewOrder>();
        f.FromEdit = true;
        f.SampleID = QString::number(sample);
        f.showModal();
    };

    // Referred tests ordered from the entry screen.
    EntrySideScreens::addToTests = [](const ReferredTestOrder& o) {
        auto& f = addToTestsFor(o);
        f.Ward = o.Ward;
        f.Clinician = o.Clinician;
        f.GP = o.GP;
        f.Form_Load();
        f.showModal();
    };
    // The entry screen's tube label and electrophoresis order and comments.
    EntrySideScreens::printBarcodeLabel = [](const BarcodeLabelFields& l) {
        auto& f = Screen::instance<frmPrintBarcodeLabel>();
        f.setLabel({l.lblDepartment, l.lblSampleID, l.lblPatName, l.lblSampledate, l.lblAgeSexDoB});
        f.Form_Load();
        f.showModal();
    };

    frmEditMicroExternals::addToTests = [](const MicroReferredOrder& o) {
        auto& f = addToTestsFor(o);
        f.Form_Load();
        f.showModal();
    };

    MicroSideScreens::printBarcodeLabel = [](const MicroLabelFields& l) {
        auto& f = Screen::instance<frmPrintBarcodeLabel>();
        f.setLabel({l.lblDepartment, l.lblSampleID, l.lblPatName, l.lblSampleDate, l.lblAgeSexDoB});
        f.Form_Load();
        f.showModal();
    };
    ChemistrySideScreens::orderPhoresis = [](frmEditAll& e) {
        auto& f = Screen::instance<frmOrderPhoresis>();
        orders::PhoresisPatient p;
        p.name = e.txtName->text();
        p.chart = e.txtChart->text();
        p.aandE = e.txtAandE->text();
        p.dob = e.txtDoB->text();
        p.age = e.txtAge->text();
        p.sex = e.txtSex->text();
        p.clinician = e.cmbClinician->currentText();
        p.sampleDate = e.dtSampleDate->date();
        f.setPatient(p);
        f.setSample(e.txtSampleID->text());
        f.Form_Load();
        f.showModal();
    };

    ChemistrySideScreens::phoresisComments = [](frmEditAll& e) {
        auto& f = Screen::instance<frmPhoresisComments>();
        f.SampleID = e.txtSampleID->text().trimmed();
        f.Form_Load();
        f.showModal();
    };

    // The panel editors of each department, the panel barcodes and the allergy editors.
    for (const auto& [item, department] : {std::pair<const char*, const char*>{"mPanels", "Biochemistry"},
                                           {"mnuEndPanels", "Endocrinology"},
                                           {"mnuImmPanel", "Immunology"}})
        row(item, [department = QString::fromLatin1(department)](const QString&) {
            auto& f = Screen::instance<frmPanels>();
            f.Department = department;
            f.Form_Load();
            f.showModal();
        });
    row("mPanelBarCodes", modal<frmPanelsBarcodeSelection>());
    row("mnuAllergyPanels", modal<frmAllergyPanels>());
    row("mnuAllergyMethods", modal<frmAllergyMethods>());

    // The control barcodes of the order screen, from the biochemistry and the haematology defaults.
    row("mBarCode", modal<frmBarCodes>());
    row("mBarCodesH", modal<frmBarCodes>());

    // Referred tests: the referral laboratories, the dictionary and the panels, general and microbiology.
    row("mnuAddExtTest", [](const QString&) {
        auto& f = Screen::instance<frmAddress>();
        f.Form_Load();
        f.showModal();
    });
    row("mnuMicroExtAddress", [](const QString&) {
        auto& f = Screen::instance<frmAddress>();
        f.Form_Load();
        f.showModal();
    });
    for (const auto& [item, department] : {std::pair<const char*, const char*>{"mnuAddTest", "General"},
                                           {"mnuMicroAddTest", "Micro"}})
        row(item, [department = QString::fromLatin1(department)](const QString&) {
            auto& f = Screen::instance<frmExtTests>();
            f.Department = department;
            f.Form_Load();
            f.showModal();
        });
    for (const auto& [item, department] : {std::pair<const char*, const char*>{"mnuExtAddPanel", "General"},
                                           {"mnuMicroAddPanel", "Micro"}})
        row(item, [department = QString::fromLatin1(department)](const QString&) {
            auto& f = Screen::instance<frmExtPanels>();
            f.Department = department;
            f.Form_Load();
            f.showModal();
        });

    // ---- Statistics
    row("mnuOut", [](const QString&) {
        auto& f = Screen::instance<frmExtOut>();
        f.Form_Load();
        f.showModal();
    });

}

} // namespace qv
