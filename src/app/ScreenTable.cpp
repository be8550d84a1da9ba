// The screen table: one row per item of the main window that opens a screen,
// keyed by the item's control name. An item without a row is shown disabled.
// Rows open a screen modally (modal<frmX>()) or beside the others
// (modeless<frmX>()); an area's buttons that open another area's screens are
// wired here too, into that area's table of openers.
// The main window runs its own checks (groups, password gates, batch-screen
// locks) before it calls a row. Rows set a screen's public properties first,
// then show it modally:
//
//   row("mnuCommentList_3", [](const QString&) {
//       auto& f = Screen::instance<frmComments>();
//       f.optType[3]->setChecked(true);
//       f.showModal();
//   });
//
// "grdUrg" receives the urgent sample's number; the main window sets the
// user's default tab to the clicked department around the call.
#include "app/ScreenTable.h"
#include "shell/OptionScreens.h"
#include "frame/widgets/Printers.h"
#include "shell/frmMaintenance.h"
#include "shell/frmManager.h"
#include "shell/frmSystemErrorLog.h"
#include "definitions/screens/frmComments.h"
#include "definitions/screens/frmHospital.h"
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/frmGps.h"
#include "definitions/screens/frmWardList.h"
#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/frmAddCat.h"
#include "definitions/screens/frmAddNewTest.h"
#include "definitions/screens/frmBioDefaults.h"
#include "definitions/screens/DeptTestListScreens.h"
#include "definitions/screens/frmBioRanges.h"
#include "definitions/screens/frmAutoGenerateComments.h"
#include "definitions/screens/StockScreens.h"
#include "definitions/screens/frmSetSources.h"
#include "definitions/screens/frmTestCodeMapping.h"
#include "definitions/screens/frmLists.h"
#include "definitions/screens/frmListsGeneric.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "histology/screens/frmSemenReport.h"
#include "histology/screens/frmFrozen.h"
#include "histology/screens/frmHiCyReport.h"
#include "histology/screens/frmHistList.h"
#include "histology/screens/frmHistoCytoReport.h"
#include "histology/screens/frmHistoStats.h"
#include "histology/screens/frmMissing.h"
#include "histology/screens/frmNcri.h"
#include "histology/screens/frmHistoWork.h"
#include "history/SearchDoors.h"
#include "history/ViewerDoors.h"
#include "results/screens/frmEditAll.h"
#include "results/screens/frmBio2Imm.h"
#include "results/screens/frmViewRepeats.h"
#include "micro/screens/FaecesWorksheetSection.h"
#include "micro/screens/FluidSiteScreens.h"
#include "micro/screens/frmMicroOrders.h"
#include "micro/screens/MicroExternalScreens.h"
#include "micro/screens/MicroOrderScreens.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "history/screens/frmPatHistoryMicro.h"
#include "history/screens/frmPatHistoryNew.h"
#include "history/screens/frmFullBga.h"
#include "history/screens/frmFullBio.h"
#include "history/screens/frmFullHaem.h"
#include "history/screens/frmFullCoag.h"
#include "history/screens/frmFullExt.h"
#include "history/screens/frmFullEnd.h"
#include "history/screens/frmFullImm.h"
#include "history/screens/frmCopyTo.h"
#include "history/screens/frmPatientNotePad.h"
#include "history/screens/frmPhoneLog.h"
#include "history/screens/frmPhoneLogHistory.h"
#include "history/screens/frmRFT.h"
#include "history/screens/frmViewResults.h"
#include "history/screens/SampleSideViews.h"
#include "history/ViewerDoors.h"
#include "orders/screens/AllergyScreens.h"
#include "orders/screens/ExternalScreens.h"
#include "orders/screens/PanelScreens.h"
#include "orders/screens/frmBarCodes.h"
#include "orders/screens/frmNewOrder.h"
#include "orders/screens/frmPrintBarcodeLabel.h"
#include "orders/screens/PhoresisScreens.h"
#include "orders/screens/ReferralScreens.h"
#include "results/screens/EditAllChemistry.h"
#include "frame/core/Format.h"
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include "frame/widgets/Screen.h"
#include "shell/ScreenRegistry.h"

namespace qv {

namespace {

void row(const char* item, ScreenOpener open)
{
    setScreenOpener(QLatin1String(item), std::move(open));
}

// A code list edited by the generic editor (or its colour form), named for it.
template <class T>
void listRow(const char* item, const char* type, const char* name, const char* names)
{
    row(item, [type, name, names](const QString&) {
        auto& f = Screen::instance<T>();
        f.ListType = QLatin1String(type);
        f.ListTypeName = QLatin1String(name);
        f.ListTypeNames = QLatin1String(names);
        f.showModal();
    });
}

// A new chemistry test of one department.
void newTestRow(const char* item, const char* department)
{
    row(item, [department](const QString&) {
        auto& f = Screen::instance<frmAddNewTest>();
        f.Department = QLatin1String(department);
        f.showModal();
    });
}

void commentListRow(int option)
{
    setScreenOpener(QStringLiteral("mnuCommentList_%1").arg(option), [option](const QString&) {
        auto& f = Screen::instance<frmComments>();
        f.optType[size_t(option)]->setChecked(true);
        f.showModal();
    });
}

// The general entry screen's department comment boxes, for the phone log.
class EditAllPhoneBoxes : public PhoneCommentBoxes {
public:
    explicit EditAllPhoneBoxes(frmEditAll& f) : m_f(f) {}
    std::optional<QString> phoneComment(int index) const override
    {
        if (QPlainTextEdit* box = boxFor(index))
            return box->toPlainText();
        return std::nullopt;
    }
    void setPhoneComment(int index, const QString& text) override
    {
        if (QPlainTextEdit* box = boxFor(index))
            box->setPlainText(text);
    }

private:
    QPlainTextEdit* boxFor(int index) const
    {
        switch (index) {
        case 0: return m_f.txtHaemComment;
        case 1: return m_f.txtBioComment;
        case 2: return m_f.txtCoagComment;
        case 3: return m_f.txtImmComment[1];
        case 4: return m_f.txtBGaComment;
        case 7: return m_f.txtImmComment[0];
        default: return nullptr;
        }
    }
    frmEditAll& m_f;
};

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

// The records beside a sample that the entry, microbiology and semen screens open.
void openPhoneLog(qint64 stored, const QString& caller, const QString& gp, const QString& wardOrGP,
                  history::PhoneCommentBoxes* boxes)
{
    auto& f = Screen::instance<frmPhoneLog>();
    f.SampleID = QString::number(stored);
    f.Caller = caller;
    f.GP = gp;
    f.WardOrGP = wardOrGP;
    f.Boxes = boxes;
    f.showModal();
    // The caller's boxes go out of reach once the call returns.
    if (Screen::isLoaded<frmPhoneLog>())
        Screen::instance<frmPhoneLog>().Boxes = nullptr;
}

void openCopyTo(QWidget* editScreen, const QString& hospital, const QString& original, qint64 stored)
{
    auto& f = Screen::instance<frmCopyTo>();
    f.EditScreen = editScreen;
    f.Hospital = hospital;
    f.lblOriginal->setText(original);
    f.lblSampleID->setText(QString::number(stored));
    f.showModal();
}

// The report pages the printing program stored for the sample.
void openStoredReports(qint64 stored, const QString& dept)
{
    auto& f = Screen::instance<frmRFT>();
    f.SampleID = stored;
    f.Dept = dept;
    f.showModal();
}

} // namespace

void RegisterScreens()
{
    // ---- File
    // The log-on screen offers every group.
    row("mLogOn", [](const QString&) {
        auto& f = Screen::instance<frmManager>();
        f.LookUp = f.Operator = f.Manager = f.Secretary = f.Administrator = f.HistoLookUp = f.Microbiologists = true;
        f.showModal();
    });
    row("mshowerror", modal<frmSystemErrorLog>());
    row("mnuMain", modal<frmMaintenance>()); // after the options password
    // ---- Edit
    row("mEditAll", modal<frmEditAll>());
    // An urgent sample: loaded as if its number had been typed, then shown.
    row("grdUrg", [](const QString& sampleId) {
        auto& f = Screen::instance<frmEditAll>();
        f.txtSampleID->setText(sampleId);
        f.txtSampleID_LostFocus();
        f.showModal();
    });
    row("mnuEditMicrobiology", modal<frmEditMicrobiologyNew>());
    // The referred tests still without a result, a block at a time.
    row("mnuBatchExt", [](const QString&) {
        auto& f = Screen::instance<frmExternalBatch>();
        f.Form_Load();
        f.showModal();
    });

    // ---- Search: Name, Chart, Date of Birth, Name && Date of Birth
    for (int i = 0; i < 4; ++i) {
        const QByteArray item = i < 3 ? QByteArray("msearchmore_") + QByteArray::number(i) : QByteArray("msearchmore1_3");
        row(item.constData(), [i](const QString&) {
            auto& f = Screen::instance<frmPatHistoryNew>();
            f.oFor[size_t(i)]->setChecked(true);
            f.oFor_Click(i);
            f.FromEdit = false;
            f.showModal();
        });
    }
    EntrySideScreens::patientSearch = [](frmEditAll& f, int searchFor, const QString& text) {
        return frmPatHistoryNew::SearchFromEntry(f, searchFor, text, f.demographicsValidated());
    };
    // The cumulative histories opened from the entry screen's History button.
    EntrySideScreens::fullBio = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullBio>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, h.lblSex, h.lblAandE, h.Tn);
        f.showModal();
    };
    // The result viewer's cumulative buttons.
    history::ViewerDoors::cumulative[history::VdHaem] = [](const history::CumulativePatient& p, int site) {
        auto& f = Screen::instance<frmFullHaem>();
        f.setPatient(p.chart, p.name, p.dob, p.sex, QString(), QString::number(site));
        f.showModal();
    };
    EntrySideScreens::fullHaem = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullHaem>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, h.lblSex, h.lblAandE, h.Tn);
        f.showModal();
    };
    history::ViewerDoors::cumulative[history::VdCoag] = [](const history::CumulativePatient& p, int site) {
        auto& f = Screen::instance<frmFullCoag>();
        f.setPatient(p.chart, p.name, p.dob, p.sex, QString(), QString::number(site));
        f.showModal();
    };
    EntrySideScreens::fullCoag = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullCoag>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, h.lblSex, h.lblAandE, h.Tn);
        f.showModal();
    };
    history::SearchDoors::fullExt = [](const history::SearchPatient& p, int site) {
        auto& f = Screen::instance<frmFullExt>();
        f.setPatient(p.chart, p.name, p.dob, p.sex, QString(), QString::number(site));
        f.showModal();
    };
    EntrySideScreens::fullExt = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullExt>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, h.lblSex, h.lblAandE, h.Tn);
        f.showModal();
    };
    // The recent samples of the site chosen on the microbiology entry screen.
    // The microbiology screen's doors to the patient search and the records beside a sample.
    MicroSideScreens::patientSearch = [](PatientLookupScreen& caller, const QString& text, bool byDoB) {
        auto* micro = dynamic_cast<frmEditMicrobiologyNew*>(&caller);
        return frmPatHistoryNew::SearchFromEntry(caller, byDoB ? 2 : 0, text, micro && micro->demographicsValidated());
    };
    MicroSideScreens::phoneLog = [](qint64 stored, const QString& caller, const QString& gp, const QString& wardOrGP) {
        openPhoneLog(stored, caller, gp, wardOrGP, nullptr);
    };
    MicroSideScreens::copyTo = [](QWidget* editScreen, const QString& original, qint64 stored) {
        auto* micro = qobject_cast<frmEditMicrobiologyNew*>(editScreen);
        openCopyTo(editScreen, micro ? micro->cmbHospital->currentText() : QString(), original, stored);
    };
    MicroSideScreens::patientNotePad = [](const QString& typed, const QString& caller) {
        auto& f = Screen::instance<frmPatientNotePad>();
        f.SampleID = typed;
        f.Caller = caller;
        f.showModal();
    };
    MicroSideScreens::printedReports = openStoredReports;
    MicroSideScreens::siteHistory = [](const QString& site) {
        auto& f = Screen::instance<frmPatHistoryMicro>();
        f.StrSite = site;
        f.showModal();
    };
    // Records beside a sample: the phone log, the notepad and the copy recipients.
    EntrySideScreens::phoneLog = [](qint64 sample, const QString& caller, const QString& gp, const QString& wardOrGP) {
        std::optional<EditAllPhoneBoxes> boxes;
        if (Screen::isLoaded<frmEditAll>())
            boxes.emplace(Screen::instance<frmEditAll>());
        openPhoneLog(sample, caller, gp, wardOrGP, boxes ? &*boxes : nullptr);
    };
    row("mnuPhoneLog", [](const QString&) {
        auto& f = Screen::instance<frmPhoneLogHistory>();
        f.SampleID.clear();
        f.showModal();
    });
    EntrySideScreens::patientNotePad = [](qint64 sample, const QString& caller) {
        auto& f = Screen::instance<frmPatientNotePad>();
        f.SampleID = QString::number(sample);
        f.Caller = caller;
        f.showModal();
    };
    EntrySideScreens::copyTo = [](QWidget* editScreen, const QString& original, qint64 sample) {
        auto* edit = qobject_cast<frmEditAll*>(editScreen);
        openCopyTo(editScreen, edit ? edit->cmbHospital->currentText() : QString(), original, sample);
    };
    // The report pages the printing program stored for the sample.
    EntrySideScreens::printedReports = openStoredReports;
    // The semen screen's doors to the patient search, copy recipients and stored reports.
    SemenSideScreens::patientSearch = [](frmEditSemen& f, const QString& searchFor, const QString& text) {
        return frmPatHistoryNew::SearchFromEntry(f, searchFor == QLatin1String("Name") ? 0 : 2, text, f.validated());
    };
    SemenSideScreens::copyTo = [](frmEditSemen& f, qint64 stored, const QString& original) {
        openCopyTo(&f, f.cmbHospital->currentText(), original, stored);
    };
    SemenSideScreens::storedReports = openStoredReports;
    EntrySideScreens::fullEnd = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullEnd>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, QString(), QString(), h.Tn);
        f.showModal();
    };
    EntrySideScreens::fullImm = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullImm>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, h.lblSex, QString(), h.Tn);
        f.showModal();
    };
    EntrySideScreens::fullBga = [](const HistoryPatient& h) {
        auto& f = Screen::instance<frmFullBga>();
        f.setPatient(h.lblChart, h.lblName, h.lblDoB, QString(), QString(), h.Tn);
        f.showModal();
    };
    // The viewer's cumulative histories, on the site it reads.
    auto viewerHistory = [](auto& f, const history::CumulativePatient& p, int site, bool withSex) {
        f.setPatient(p.chart, p.name, p.dob, withSex ? p.sex : QString(), QString(), QString::number(site));
        f.showModal();
    };
    history::ViewerDoors::cumulative[0] = [viewerHistory](const history::CumulativePatient& p, int site) {
        viewerHistory(Screen::instance<frmFullBio>(), p, site, true);
    };
    history::ViewerDoors::cumulative[3] = [viewerHistory](const history::CumulativePatient& p, int site) {
        viewerHistory(Screen::instance<frmFullEnd>(), p, site, false);
    };
    history::ViewerDoors::cumulative[4] = [viewerHistory](const history::CumulativePatient& p, int site) {
        viewerHistory(Screen::instance<frmFullBga>(), p, site, false);
    };
    history::ViewerDoors::cumulative[5] = [viewerHistory](const history::CumulativePatient& p, int site) {
        viewerHistory(Screen::instance<frmFullImm>(), p, site, true);
    };
    // The all-department result viewer of a sample marked in the patient search.
    history::SearchDoors::viewResults = [](const QString& runNumber, const history::SearchPatient& p,
                                           const QString& siteName) {
        auto& f = Screen::instance<frmViewResults>();
        f.lblSampleID->setText(runNumber);
        f.lblChart->setText(p.chart);
        f.lblName->setText(p.name);
        f.lblDoB->setText(p.dob);
        f.lblHosp->setText(siteName);
        f.showModal();
    };
    // The analyser graphs, the HbA1c full data and the transfusion record.
    auto haemGraphs = [](const QString& sampleID) {
        auto& f = Screen::instance<frmHaemGraphs>();
        f.SampleID = sampleID;
        f.showModal();
    };
    history::ViewerDoors::haemGraphs = haemGraphs;
    EntrySideScreens::haemGraphs = haemGraphs;
    ChemistrySideScreens::hba1cView = [](frmEditAll&, qint64 sample, const QString& result) {
        auto& f = Screen::instance<frmViewFullDataHBA>();
        f.SampleID = QString::number(sample);
        f.HbA1c = result;
        f.showModal();
    };
    EntrySideScreens::viewBB = [](const QString& chart) {
        if (chart.trimmed().isEmpty())
            return;
        auto& f = Screen::instance<frmViewBB>();
        f.lChart->setText(chart);
        f.showModal();
    };
    SemenSideScreens::viewBB = EntrySideScreens::viewBB;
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
        f.lblDepartment->setText(l.lblDepartment);
        f.lblSampleID->setText(l.lblSampleID);
        f.lblPatName->setText(l.lblPatName);
        f.lblSampleDate->setText(l.lblSampledate);
        f.lblAgeSexDoB->setText(l.lblAgeSexDoB);
        f.Form_Load();
        f.showModal();
    };
    MicroSideScreens::externals = [](const QString& typed, const QDate& sampleDate) {
        frmEditMicroExternals f;
        f.txtSampleID->setText(typed);
        f.lblSampleDate->setText(Format(sampleDate, QStringLiteral("dd/mm/yyyy")));
        f.showModal();
    };
    frmEditMicroExternals::addToTests = [](const MicroReferredOrder& o) {
        auto& f = addToTestsFor(o);
        f.Form_Load();
        f.showModal();
    };
    MicroScreenHooks::orderTests = [](const QString& typed) {
        auto& f = Screen::instance<frmMicroOrders>();
        f.txtSampleID->setText(typed);
        f.showModal();
    };
    MicroScreenHooks::orderFaeces = [](frmEditMicrobiologyNew& f) { OrderFaeces(f); };
    MicroScreenHooks::orderUrine = [](const QString& typed) { return OrderUrine(typed); };
    MicroSideScreens::colourList = [](const QString& type, const QString& name, const QString& names) {
        auto& f = Screen::instance<frmListsGenericColour>();
        f.ListType = type;
        f.ListTypeName = name;
        f.ListTypeNames = names;
        f.showModal();
    };
    MicroSideScreens::genericList = [](const QString& type, const QString& name, const QString& names) {
        auto& f = Screen::instance<frmListsGeneric>();
        f.ListType = type;
        f.ListTypeName = name;
        f.ListTypeNames = names;
        f.showModal();
    };
    MicroSideScreens::printBarcodeLabel = [](const MicroLabelFields& l) {
        auto& f = Screen::instance<frmPrintBarcodeLabel>();
        f.lblDepartment->setText(l.lblDepartment);
        f.lblSampleID->setText(l.lblSampleID);
        f.lblPatName->setText(l.lblPatName);
        f.lblSampleDate->setText(l.lblSampleDate);
        f.lblAgeSexDoB->setText(l.lblAgeSexDoB);
        f.Form_Load();
        f.showModal();
    };
    ChemistrySideScreens::orderPhoresis = [](frmEditAll& e) {
        auto& f = Screen::instance<frmOrderPhoresis>();
        f.lblName->setText(e.txtName->text());
        f.lblChart->setText(e.txtChart->text());
        f.lblAandE->setText(e.txtAandE->text());
        f.lblDoB->setText(e.txtDoB->text());
        f.lblAge->setText(e.txtAge->text());
        f.lblSex->setText(e.txtSex->text());
        f.lblClinician->setText(e.cmbClinician->currentText());
        f.lblSampleDate->setText(Format(e.dtSampleDate->date(), QStringLiteral("dd/mm/yyyy")));
        f.lblSampleID->setText(e.txtSampleID->text());
        f.Form_Load();
        f.showModal();
    };
    RegisterCalculatedResults();
    RegisterRepeatScreens();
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
    row("mnuOther", modal<frmEditHisto>());
    row("mEditSemen", modal<frmEditSemen>());
    // The semen samples of a patient marked in the patient search.
    history::SearchDoors::semenReport = [](const history::SearchPatient& p) {
        auto& f = Screen::instance<frmSemenReport>();
        f.setPatChart(p.chart);
        f.setPatName(p.name);
        f.setPatDoB(p.dob);
        f.setPatSex(p.sex);
        f.showModal();
    };
    row("MnuHistoWk", modal<frmHistoWork>());
    row("mnuFrozen", modal<frmFrozen>());
    row("mnuHisto", modal<frmHistList>());
    row("mnuHistoCytoYear", modal<frmHistoCytoReport>());
    row("mnuNCRI", modal<frmNcri>());
    row("mnuMissing", modal<frmMissing>());
    row("mnuHistoStat", modal<frmHistoStats>());
    row("mnuCytoStat", modal<frmCytoStats>());
    // The stored histology or cytology report of a case marked in the patient search.
    history::SearchDoors::hiCyReport = [](const QString& letter, const QString& stored, const QString& year,
                                          const QString& runNumber, const history::SearchPatient& p) {
        auto& f = Screen::instance<frmHiCyReport>();
        f.lblSampleID->setText(runNumber);
        f.lblChart->setText(p.chart);
        f.lblName->setText(p.name);
        f.lblDob->setText(p.dob);
        f.SampleID = stored;
        f.Load_Report(letter, stored, year);
        f.showModal();
    };
    // The control barcodes of the order screen, from the biochemistry and the haematology defaults.
    row("mBarCode", modal<frmBarCodes>());
    row("mBarCodesH", modal<frmBarCodes>());

    // ---- Lists
    row("mListHospitals", modal<frmHospital>());
    row("mGPs", modal<frmGps>());
    row("mClinicians", modal<frmClinicians>());
    row("mWards", modal<frmWardList>());
    row("mnuImmNorm", modal<frmImmDefaults>());
    row("mnuNormRanges", modal<frmEndDefaults>());
    row("mCoagDefinitions", modal<frmCoagDefinitions>());
    row("mAddCoagTest", modal<frmAddCoagTest>());
    row("mHaemDefinitions", modal<frmHaemDefinitions>());
    row("mnuBgaRanges", modal<frmBgaDefaults>());
    row("mnuAddBgaTest", modal<frmAddBgaCode>());
    for (int option : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16})
        commentListRow(option);
    listRow<frmListsGeneric>("mnuBioAnalysers_0", "BioAnalysers", "Biochemistry Analyser", "Biochemistry Analysers");
    newTestRow("mAddCode", "Biochemistry");
    row("mnormal", modal<frmBioDefaults>());
    // Each department's plausible ranges and split views, the fasting ranges and the print priorities.
    row("mBioPlausible", modal<frmBioPlausible>());
    row("mnuEndoPlausible", modal<frmEndPlausible>());
    row("mnuPlausiImm", modal<frmImmPlausible>());
    for (const auto& [item, disp] : {std::pair<const char*, const char*>{"mBioListSplits", "Bio"},
                                     {"mnuEndoSplits", "End"},
                                     {"mnuImmSplit", "Imm"}})
        row(item, [disp = QString::fromLatin1(disp)](const QString&) {
            auto& f = Screen::instance<frmBioSplitList>();
            f.Disp = disp;
            f.showModal();
        });
    row("mFasting", modal<frmFastings>());
    row("mnuPrintPriorities", modal<frmPrintPriorities>());
    // The versioned test-definition editor behind the hidden item "NewRange".
    row("mnuTestRange", modal<frmBioRanges>());
    // Source sets for the statistics, the analysers' test codes, the reagent screens.
    row("mSetSourceNames", modal<frmSetSources>());
    for (const auto& [item, discipline] : {std::pair<const char*, const char*>{"mnuBioAnalysers_1", "BIO"},
                                           {"mnuEndAnalysers_1", "END"},
                                           {"mnuHaeAnalysers_1", "HAEM"}})
        row(item, [discipline = QString::fromLatin1(discipline)](const QString&) {
            auto& f = Screen::instance<frmTestCodeMapping>();
            f.Discipline = discipline;
            f.showModal();
        });
    row("Form_DblClick", [](const QString&) {
        auto& f = Screen::instance<frmDelta>();
        f.Discipline = QStringLiteral("Bio");
        f.showModal();
    });
    row("mnuStock", modal<frmReagentLevel>());
    row("mnuAdReg", modal<frmReagentSet>());
    // The automatic comment rules of each department.
    for (const auto& [item, discipline] : {std::pair<const char*, const char*>{"mnuAutoComment_1", "Biochemistry"},
                                           {"mnuAutoComment_2", "Immunology"},
                                           {"mnuAutoComment_3", "Endocrinology"}})
        row(item, [discipline = QString::fromLatin1(discipline)](const QString&) {
            auto& f = Screen::instance<frmAutoGenerateComments>();
            f.Discipline = discipline;
            f.showModal();
        });
    newTestRow("mnuAddETest", "Endocrinology");
    newTestRow("mnuImmTest", "Immunology");
    row("mnuCatImm", modal<frmAddCat>());
    row("mnuImmCat", modal<frmAddCat>());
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
    listRow<frmListsGeneric>("mnuEndAnalysers_0", "EndAnalysers", "Endocrinology Analyser", "Endocrinology Analysers");
    listRow<frmListsGeneric>("mnuAxsymResults", "AxsymResults", "Axsym Result", "Axsym Results");
    listRow<frmListsGeneric>("mnuHaeAnalysers_0", "HaemAnalysers", "Haematology Analyser", "Haematology Analysers");
    listRow<frmListsGeneric>("mnuImmTestCodes", "IC", "Immulogy Test Code", "Immunology Test Codes");
    listRow<frmListsGeneric>("mnuMicroUrineSub_0", "BB", "Bacteria Entry", "Bacteria Entries");
    listRow<frmListsGenericColour>("mnuMicroUrineSub_1", "WW", "WCC Entry", "WCC Entries");
    listRow<frmListsGenericColour>("mnuMicroUrineSub_2", "RR", "RCC Entry", "RCC Entries");
    listRow<frmListsGeneric>("mnuMicroUrineSub_8", "PG", "Pregnancy Entry", "Pregnancy Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_0", "FaecesXLD", "XLD Entry", "XLD Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_1", "FaecesDCA", "DCA Entry", "DCA Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_2", "FaecesSMAC", "SMAC Entry", "SMAC Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_3", "FaecesCROMO", "CROMO Entry", "CROMO Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_4", "FaecesCAMP", "CAMP Entry", "CAMP Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_5", "FaecesSTEC1", "Day1 STEC Entry", "Day1 STEC Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_6", "FaecesSTEC2", "Day2 STEC Entry", "Day2 STEC Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_0", "OccultBlood", "Occult Blood Entry", "Occult Blood Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_1", "HPylori", "H. Pylori Entry", "H. Pylori Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_2", "CDiffCulture", "C. Diff Culture Entry",
                                   "C. Diff Culture Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_3", "CDiffToxinAB", "C. Diff Toxin A/B Entry",
                                   "C. Diff Toxin A/B Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_4", "CDiffGDH", "C. Diff GDH Entry", "C. Diff GDH Entries");
    listRow<frmListsGeneric>("mnuMicroTitlesSub_5", "CDiffGDHDetail", "C. Diff GDH Detail Entry",
                             "C. Diff GDH Detail Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_6", "CDiffPCR", "C. Diff PCR Entry", "C. Diff PCR Entries");
    listRow<frmListsGeneric>("mnuMicroTitlesSub_7", "CDiffPCRDetail", "C. Diff PCR Detail Entry",
                             "C. Diff PCR Detail Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_8", "Rota", "Rota Virus Entry", "Rota Virus Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_9", "Adeno", "Adeno Virus Entry", "Adeno Virus Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_10", "RSV", "RSV Entry", "RSV Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_11", "Crypto", "Cryptosporidium Entry", "Cryptosporidium Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_13", "Giardia", "Giardia Lamblia Entry", "Giardia Lamblia Entries");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_0", "FA", "Fluid Appearance", "Fluid Appearances");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_1", "CC", "Cell Count", "Cell Counts");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_2", "CG", "Gram Stain Result", "Gram Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_3", "FluidZN", "ZN Stain Result", "ZN Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_4", "CL", "Leishman's Stain Result", "Leishman's Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_5", "FW", "Wet Prep", "Wet Preps");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_6", "FC", "Crystal", "Crystals");
    row("mnuMicroFluidsSub_7", modal<frmMicroFluidSites>());
    row("mnuMicroGeneral", modal<frmMicroGeneral>());
    row("mnuMicroOrder", modal<frmMicroOrders>());
    listRow<frmListsGeneric>("mnuMicroCandSSub_1", "OR", "Organism Group", "Organism Groups");
    listRow<frmListsGeneric>("mnuSemenConsistencyList", "SemenConsistency", "Consistency", "Consistencies");
    listRow<frmListsGeneric>("mnuSemenVolumeList", "SemenVolume", "Semen Volume", "Semen Volumes");
    listRow<frmListsGeneric>("mnuSemenCountList", "SemenCount", "Semen Count", "Semen Counts");
    listRow<frmListsGeneric>("mnuSemenTypeList", "SemenSpecimenType", "Specimen Type", "Specimen Types");
    row("mnuMisc", modal<frmLists>());
    row("mGeneralLists", modal<frmLists>());
    row("mPrinters", modal<frmPrinters>());
    row("mnuDocumentControl", [](const QString&) { frmOptions::ShowDocumentControlNumbers(); });

    // ---- Statistics
    row("mnuOut", [](const QString&) {
        auto& f = Screen::instance<frmExtOut>();
        f.Form_Load();
        f.showModal();
    });

    // ---- Help
    row("mnuOptions", modal<frmOption>()); // after the options password; the switches apply after it closes
}

} // namespace qv
