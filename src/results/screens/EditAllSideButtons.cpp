// The general entry screen's side buttons: the screens of other areas opened
// for the sample on show (through EntrySideScreens), the outside document
// viewer, the cumulative history and the inter-laboratory link's resend. Each
// button whose screen is not set up is disabled. A button for the sample on
// show does nothing while no sample is shown: nothing is opened, read or
// stored for a sample number 0.
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/basDates.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "results/DemographicsStore.h"
#include "results/EntrySideButtons.h"
#include "results/SampleNumber.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace qv {

namespace {

namespace editallsidebuttons {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallsidebuttons

QPushButton* reportsButton(const QString& name)
{
    auto* b = new QPushButton(QStringLiteral("Reports"));
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setToolTip(QStringLiteral("View Printed && Faxed Reports"));
    return b;
}

} // namespace

const std::function<void(const HistoryPatient&)>& EntrySideScreens::history(int tab)
{
    static const std::function<void(const HistoryPatient&)> none;
    switch (tab) {
    case TabHaematology: return fullHaem;
    case TabBiochemistry: return fullBio;
    case TabCoagulation: return fullCoag;
    case TabEndocrinology: return fullEnd;
    case TabBloodGas: return fullBga;
    case TabImmunology: return fullImm;
    case TabExternals: return fullExt;
    default: return none;
    }
}

void frmEditAll::buildSideControls()
{
    cmdViewHaemRep = reportsButton(QStringLiteral("cmdViewHaemRep"));
    cmdViewBioReps = reportsButton(QStringLiteral("cmdViewBioReps"));
    cmdViewCoagRep = reportsButton(QStringLiteral("cmdViewCoagRep"));
    cmdViewReports = reportsButton(QStringLiteral("cmdViewReports"));
    cmdViewImmRep = reportsButton(QStringLiteral("cmdViewImmRep"));
    cmdViewExtReport = reportsButton(QStringLiteral("cmdViewExtReport"));
}

void frmEditAll::connectSideHandlers()
{
    using S = EntrySideScreens;
    enableForOpener(bOrderTests, S::newOrder);
    enableForOpener(cmdPatientNotePad[0], S::patientNotePad);
    enableForOpener(cmdPatientNotePad[1], S::printBarcodeLabel);
    enableForOpener(cmdPhone, S::phoneLog);
    enableForOpener(cmdCopyTo, S::copyTo);
    enableForOpener(cmdAudit, S::audit);
    enableForOpener(bViewBB, S::viewBB);
    connect(bOrderTests, &QPushButton::clicked, this, [this] { bOrderTests_Click(); });
    connect(cmdPatientNotePad[0], &QPushButton::clicked, this, [this] { cmdPatientNotePad_Click(0); });
    connect(cmdPatientNotePad[1], &QPushButton::clicked, this, [this] { cmdPatientNotePad_Click(1); });
    connect(cmdPhone, &QPushButton::clicked, this, [this] { cmdPhone_Click(); });
    connect(cmdCopyTo, &QPushButton::clicked, this, [this] { cmdCopyTo_Click(); });
    connect(cmdAudit, &QPushButton::clicked, this, [this] { cmdAudit_Click(); });
    connect(bViewBB, &QPushButton::clicked, this, [this] { bViewBB_Click(); });
    connect(cmdDartViewer, &QPushButton::clicked, this, [this] { cmdDartViewer_Click(); });
    connect(bHistory, &QPushButton::clicked, this, [this] { bHistory_Click(); });
    connect(cmdResend, &QPushButton::clicked, this, [this] { cmdResend_Click(); });
    const std::array<std::pair<QPushButton*, QString>, 6> reports{{{cmdViewHaemRep, QStringLiteral("H")},
                                                                   {cmdViewBioReps, QStringLiteral("B")},
                                                                   {cmdViewCoagRep, QStringLiteral("C")},
                                                                   {cmdViewReports, QStringLiteral("E")},
                                                                   {cmdViewImmRep, QStringLiteral("I")},
                                                                   {cmdViewExtReport, QStringLiteral("X")}}};
    for (const auto& [b, dept] : reports) {
        enableForOpener(b, S::printedReports);
        connect(b, &QPushButton::clicked, this, [this, dept = dept] { ViewPrintedReports(dept); });
    }
}

// ------------------------------------------------------------------ other areas' screens

void frmEditAll::bOrderTests_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("bOrderTests_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        // Tests are ordered on the details as stored: a save refused by its
        // checks keeps the typed details and opens nothing.
        if (demographicsChanged() && iMsg(QStringLiteral("Save Demographics!"), vbYesNo) == vbYes
            && !cmdSaveDemographics_Click())
            return;
        const qint64 n = sampleID();
        if (n <= 0)
            return;
        txtSampleID->setText(QString::number(n));
        if (!callOpener(EntrySideScreens::newOrder, n))
            return;
        // The order screen stores the biochemistry and endocrinology comments
        // it shows: the boxes take them as stored, the typing kept.
        commentsStoredElsewhereTaken();
        for (int tab : {TabEndocrinology, TabImmunology, TabBiochemistry, TabCoagulation})
            if (EditAllTab* t = departmentTab(tab); t && DepartmentSwitchedOn(tab))
                trap(editallsidebuttons::kModule, QStringLiteral("reloadOutstanding"), [&] { t->reloadOutstanding(); });
        // The details as stored now (the order screen may have changed them),
        // with what was typed and not saved (the answer No) kept on show.
        if (!demographicsChanged()) {
            LoadDemographics();
            return;
        }
        const std::optional<db::Row> now = LoadDemographicsRow(sampleID());
        m_demo->reloadKeepingTyped(now.value_or(db::Row()), now.has_value(), [this] { LoadDemographics(); });
        setDemographicsSaveEnabled(demographicsChanged() && !m_demo->locked());
    });
}

BarcodeLabelFields frmEditAll::barcodeLabelFields() const
{
    BarcodeLabelFields l;
    // The department by its name: the tab's caption gains arrows once the
    // sample holds results there, and the label printer is set per name.
    l.lblDepartment = PlainTabCaption(currentTab());
    l.lblSampleID = QString::number(sampleID());
    l.lblPatName = txtName->text().trimmed();
    const TypedTime t = ReadTimeBox(tSampleTime->displayText());
    l.lblSampledate = Format(QDateTime(dtSampleDate->date(), t.time.isValid() ? t.time : QTime(0, 0)),
                             QStringLiteral("dd/MM/yyyy HH:nn:ss"));
    const QString dob = txtDoB->text().trimmed();
    l.lblAgeSexDoB = BarcodeAgeSexDoB(txtAge->text(), txtSex->text(), IsDate(dob) ? CDate(dob).date() : QDate());
    return l;
}

void frmEditAll::cmdPatientNotePad_Click(int index)
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdPatientNotePad_Click"), [&] {
        resetInactivity();
        if (index == 0) {
            // The colour follows at the next load.
            if (sampleID() > 0)
                callOpener(EntrySideScreens::patientNotePad, sampleID(), QStringLiteral("General"));
            return;
        }
        if (sampleID() <= 0 || txtName->text().trimmed().isEmpty())
            return;
        callOpener(EntrySideScreens::printBarcodeLabel, barcodeLabelFields());
    });
}

void frmEditAll::cmdPhone_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdPhone_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        const QString gp = cmbGP->currentText();
        const bool toGP = !gp.trimmed().isEmpty();
        if (callOpener(EntrySideScreens::phoneLog, sampleID(), QStringLiteral("General"),
                       toGP ? gp : cmbWard->currentText(), toGP ? QStringLiteral("GP") : QStringLiteral("Ward")))
            CheckIfPhoned();
    });
}

void frmEditAll::cmdCopyTo_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdCopyTo_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        const QString original = QString(cmbWard->currentText() + QLatin1Char(' ') + cmbClinician->currentText()
                                         + QLatin1Char(' ') + cmbGP->currentText())
                                     .trimmed();
        if (callOpener(EntrySideScreens::copyTo, static_cast<QWidget*>(this), original, sampleID()))
            CheckCC();
    });
}

void frmEditAll::ViewPrintedReports(const QString& dept)
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdViewReports_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        callOpener(EntrySideScreens::printedReports, sampleID(), dept);
    });
}

void frmEditAll::cmdAudit_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdAudit_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        const int tab = currentTab();
        // The haematology and externals tabs have no audit here; the
        // demographics view only reads, so nothing is read again after it.
        const QString table = AuditTableOfTab(tab, false);
        if (table.isEmpty())
            return;
        if (!callOpener(EntrySideScreens::audit, table, sampleID()) || tab == TabDemographics)
            return;
        // The audit trail only reads: the tab shows the stored results again
        // with whatever was typed on it and not yet saved still on show.
        if (EditAllTab* t = departmentTab(tab)) {
            trap(editallsidebuttons::kModule, QStringLiteral("TabLoad"), [&] { t->showStoredUnderTyped(); });
            setTabLoaded(tab, true);
        }
    });
}

void frmEditAll::bViewBB_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("bViewBB_Click"), [&] {
        resetInactivity();
        const QString chart = txtChart->text().trimmed();
        if (!chart.isEmpty())
            callOpener(EntrySideScreens::viewBB, chart);
    });
}

// ------------------------------------------------------------------ document viewer

void frmEditAll::cmdDartViewer_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdDartViewer_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        const QString path = DocumentViewerPath();
        if (!QFileInfo(path).isFile()) {
            iMsg(DocumentViewerMissing, vbInformation);
            return;
        }
        // The sample number is the viewer's one argument; no shell is involved.
        if (!StartProgram(path, {QString::number(sampleID())}))
            LogError(editallsidebuttons::kModule, QStringLiteral("cmdDartViewer_Click"), 0,
                     QStringLiteral("The document viewer %1 did not start").arg(path));
    });
}

// ------------------------------------------------------------------ history

HistoryPatient frmEditAll::historyPatient(int tab) const
{
    HistoryPatient h;
    h.lblChart = txtChart->text();
    h.lblName = txtName->text();
    h.lblDoB = txtDoB->text();
    if (tab == TabBiochemistry)
        h.lblAandE = txtAandE->text();
    if (tab == TabHaematology || tab == TabBiochemistry || tab == TabImmunology)
        h.lblSex = txtSex->text();
    if (tab != TabBiochemistry)
        h.Tn = QStringLiteral("0");
    return h;
}

void frmEditAll::bHistory_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("bHistory_Click"), [&] {
        resetInactivity();
        const int tab = currentTab();
        callOpener(EntrySideScreens::history(tab), historyPatient(tab));
    });
}

// ------------------------------------------------------------------ link resend

void frmEditAll::cmdResend_Click()
{
    trap(editallsidebuttons::kModule, QStringLiteral("cmdResend_Click"), [&] {
        resetInactivity();
        if (sampleID() <= 0)
            return;
        const QString department = CorvexDepartmentOfTab(currentTab());
        if (department.isEmpty())
            return;
        CorvexResend(sampleID(), department);
        cmdResend->hide();
    });
}

} // namespace qv
