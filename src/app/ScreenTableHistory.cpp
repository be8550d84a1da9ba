// The screen table's rows of the patient search, the cumulative histories and the
// records beside a sample, wherever they are opened from.
#include "app/ScreenTableAreas.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "history/SearchDoors.h"
#include "history/ViewerDoors.h"
#include "results/screens/frmEditAll.h"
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
#include "results/screens/EditAllChemistry.h"
#include <QPlainTextEdit>

namespace qv {

namespace screentablehistory {

// A cumulative history opened by the entry screen's History buttons, on the
// patient shown there; some departments' histories take no sex or A and E
// number.
template <class T>
void historyFromEntry(const HistoryPatient& h, bool withSex = true, bool withAandE = true)
{
    auto& f = Screen::instance<T>();
    f.setPatient(h.lblChart, h.lblName, h.lblDoB, withSex ? h.lblSex : QString(), withAandE ? h.lblAandE : QString(),
                 h.Tn);
    f.showModal();
}

// A cumulative history opened from the result viewer or the patient search, on
// the site they read.
template <class T, class Patient>
void historyOnSite(const Patient& p, int site, bool withSex = true)
{
    auto& f = Screen::instance<T>();
    f.setPatient(p.chart, p.name, p.dob, withSex ? p.sex : QString(), QString(), QString::number(site));
    f.showModal();
}

} // namespace screentablehistory

namespace {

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
            m_f.commentAppended(box, [text](const QString&) { return text; });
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

// The microbiology screen's demographic comment box, for the phone log.
class MicroPhoneBoxes : public PhoneCommentBoxes {
public:
    explicit MicroPhoneBoxes(frmEditMicrobiologyNew& f) : m_f(f) {}
    std::optional<QString> phoneComment(int index) const override
    {
        if (index == 6)
            return m_f.txtDemographicComment->toPlainText();
        return std::nullopt;
    }
    void setPhoneComment(int index, const QString& text) override
    {
        if (index == 6)
            m_f.reloadCommentsKeepingTyped(QStringLiteral("Demographic"), [text](const QString&) { return text; });
    }

private:
    frmEditMicrobiologyNew& m_f;
};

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
    f.setSample(stored);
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

void registerHistoryScreens()
{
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
    EntrySideScreens::fullBio = [](const HistoryPatient& h) { screentablehistory::historyFromEntry<frmFullBio>(h); };
    // The result viewer's cumulative buttons.
    history::ViewerDoors::cumulative[history::VdHaem] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullHaem>(p, site);
    };
    EntrySideScreens::fullHaem = [](const HistoryPatient& h) { screentablehistory::historyFromEntry<frmFullHaem>(h); };
    history::ViewerDoors::cumulative[history::VdCoag] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullCoag>(p, site);
    };
    EntrySideScreens::fullCoag = [](const HistoryPatient& h) { screentablehistory::historyFromEntry<frmFullCoag>(h); };
    history::SearchDoors::fullExt = [](const history::SearchPatient& p, int site) {
        screentablehistory::historyOnSite<frmFullExt>(p, site);
    };
    EntrySideScreens::fullExt = [](const HistoryPatient& h) { screentablehistory::historyFromEntry<frmFullExt>(h); };
    // The recent samples of the site chosen on the microbiology entry screen.
    // The microbiology screen's doors to the patient search and the records beside a sample.
    MicroSideScreens::patientSearch = [](PatientLookupScreen& caller, const QString& text, bool byDoB) {
        auto* micro = dynamic_cast<frmEditMicrobiologyNew*>(&caller);
        return frmPatHistoryNew::SearchFromEntry(caller, byDoB ? 2 : 0, text, micro && micro->demographicsValidated());
    };
    MicroSideScreens::phoneLog = [](qint64 stored, const QString& caller, const QString& gp, const QString& wardOrGP) {
        std::optional<MicroPhoneBoxes> boxes;
        if (Screen::isLoaded<frmEditMicrobiologyNew>())
            boxes.emplace(Screen::instance<frmEditMicrobiologyNew>());
        openPhoneLog(stored, caller, gp, wardOrGP, boxes ? &*boxes : nullptr);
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
    // The histology and cytology screen's doors to the same three.
    HistologySideScreens::patientSearch = [](frmEditHisto& f, const QString& searchFor, const QString& text) {
        return frmPatHistoryNew::SearchFromEntry(f, searchFor == QLatin1String("Name") ? 0 : 2, text,
                                                 f.demographicsValidated());
    };
    HistologySideScreens::copyTo = [](frmEditHisto& f, qint64 stored, const QString& original) {
        openCopyTo(&f, f.cmbHospital->currentText(), original, stored);
    };
    HistologySideScreens::storedReports = openStoredReports;
    EntrySideScreens::fullEnd = [](const HistoryPatient& h) {
        screentablehistory::historyFromEntry<frmFullEnd>(h, false, false);
    };
    EntrySideScreens::fullImm = [](const HistoryPatient& h) {
        screentablehistory::historyFromEntry<frmFullImm>(h, true, false);
    };
    EntrySideScreens::fullBga = [](const HistoryPatient& h) {
        screentablehistory::historyFromEntry<frmFullBga>(h, false, false);
    };
    // The viewer's cumulative histories, on the site it reads.
    history::ViewerDoors::cumulative[0] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullBio>(p, site);
    };
    history::ViewerDoors::cumulative[3] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullEnd>(p, site, false);
    };
    history::ViewerDoors::cumulative[4] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullBga>(p, site, false);
    };
    history::ViewerDoors::cumulative[5] = [](const history::CumulativePatient& p, int site) {
        screentablehistory::historyOnSite<frmFullImm>(p, site);
    };
    // The all-department result viewer of a sample marked in the patient search.
    history::SearchDoors::viewResults = [](const QString& runNumber, const history::SearchPatient& p,
                                           const QString& siteName) {
        auto& f = Screen::instance<frmViewResults>();
        f.setSample(runNumber);
        f.setPatient(p.chart, p.name, p.dob, siteName);
        f.showModal();
    };
    // The analyser graphs, the HbA1c full data and the transfusion record.
    auto haemGraphs = [](const QString& sampleID, int site) {
        auto& f = Screen::instance<frmHaemGraphs>();
        f.SampleID = sampleID;
        f.Site = site;
        f.showModal();
    };
    history::ViewerDoors::haemGraphs = haemGraphs;
    EntrySideScreens::haemGraphs = [haemGraphs](const QString& sampleID) { haemGraphs(sampleID, 0); };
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
        f.setChart(chart);
        f.showModal();
    };
    SemenSideScreens::viewBB = EntrySideScreens::viewBB;
}

} // namespace qv
