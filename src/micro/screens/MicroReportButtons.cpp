// The microbiology sample screen's report requests (print, fax, label), the
// release to consultant, ward and results service, the sample comments with
// their pick lists, and the side buttons with their indicators.
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/UserStore.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basSharedRows.h"
#include "frame/core/modDbDesign.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basLibraryScreen.h"
#include "micro/basMicro.h"
#include "micro/MicroRequests.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "micro/screens/frmValidateAll.h"
#include "results/EntrySideButtons.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace MicroReportButtonsFile {

constexpr long vbCyan = 0xFFFF00;
constexpr long CopyToColour = 8421631;
const QString ConsultantReview =
    QStringLiteral("This report is being reviewed by consultant and cannot be released to the ward as a final report.");

QPushButton* reportButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A control's back colour; the stored colour number is kept on the control
// ("backColour") for what looks at the screen, never read back as state.
void paint(QWidget* w, long colour)
{
    w->setProperty("backColour", qlonglong(colour));
    if (colour == vbButtonFace)
        w->setStyleSheet(QString());
    else
        w->setStyleSheet(QStringLiteral("background-color: %1").arg(colourFromStored(colour).name()));
}

void setBold(QWidget* w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

QPlainTextEdit* commentEdit(const QString& name)
{
    auto* e = new QPlainTextEdit;
    e->setObjectName(name);
    e->setMaximumHeight(60);
    return e;
}

} // namespace MicroReportButtonsFile

namespace MicroReportButtonsFile {
struct TitleList {
    const char* caption;
    const char* type;
    const char* name;
    const char* names;
};
const TitleList TitleLists[8] = {
    {"&FOB", "OccultBlood", "Occult Blood Entry", "Occult Blood Entries"},
    {"H.Pylori", "HPylori", "H. Pylori Entry", "H. Pylori Entries"},
    {"C. Diff &Culture", "CDiffCulture", "C. Diff Culture Entry", "C. Diff Culture Entries"},
    {"C. Diff &ToxinAB", "CDiffToxinAB", "C. Diff Toxin A/B Entry", "C. Diff Toxin A/B Entries"},
    {"&Rota", "Rota", "Rota Virus Entry", "Rota Virus Entries"},
    {"&Adeno", "Adeno", "Adeno Virus Entry", "Adeno Virus Entries"},
    {"&RSV", "RSV", "RSV Entry", "RSV Entries"},
    {"&Cryptosporidium", "Crypto", "Cryptosporidium Entry", "Cryptosporidium Entries"},
};
} // namespace MicroReportButtonsFile

// ------------------------------------------------------------------ controls

void frmEditMicrobiologyNew::buildReportControls()
{
    bPrint = MicroReportButtonsFile::reportButton(QStringLiteral("bPrint"), QStringLiteral("&Print"));
    bFAX_0 = MicroReportButtonsFile::reportButton(QStringLiteral("bFAX_0"), QStringLiteral("FAX"));
    lblInterim = MicroReportButtonsFile::reportButton(QStringLiteral("lblInterim"), QStringLiteral("I"));
    lblInterim->setToolTip(QStringLiteral("Print Interim Report"));
    lblFinal = MicroReportButtonsFile::reportButton(QStringLiteral("lblFinal"), QStringLiteral("F"));
    lblFinal->setToolTip(QStringLiteral("Print Final Report"));
    cmdSetPrinter = MicroReportButtonsFile::reportButton(QStringLiteral("cmdSetPrinter"), QStringLiteral("Printer"));
    cmdSetPrinter->setToolTip(QStringLiteral("Printer Selected Automatically"));
    cmdPrintBarcode = MicroReportButtonsFile::reportButton(QStringLiteral("cmdPrintBarcode"), QStringLiteral("Label"));
    cmdReleaseReport = MicroReportButtonsFile::reportButton(QStringLiteral("cmdReleaseReport"),
                                                            QStringLiteral("Release to Consultant"));
    cmdReleasetoWard =
        MicroReportButtonsFile::reportButton(QStringLiteral("cmdReleasetoWard"), QStringLiteral("Release to Ward/GP"));
    cmdHealthLink = MicroReportButtonsFile::reportButton(QStringLiteral("cmdHealthLink"), QString());
    cmdHealthLink->setVisible(false);
    cmdAddToConsultantList = MicroReportButtonsFile::reportButton(QStringLiteral("cmdAddToConsultantList"),
                                                                  QStringLiteral("Remove from  Consultant List"));
    cmdAddToConsultantList->setVisible(false);
    cmbConsultantVal = new QComboBox;
    cmbConsultantVal->setObjectName(QStringLiteral("cmbConsultantVal"));
    cmbConsultantVal->setVisible(false);
    mnuConsultantList =
        MicroReportButtonsFile::reportButton(QStringLiteral("mnuConsultantList"), QStringLiteral("&Consultant List"));

    lblCells = new QLabel;
    lblCells->setObjectName(QStringLiteral("lblCells"));
    txtUrineComment = MicroReportButtonsFile::commentEdit(QStringLiteral("txtUrineComment"));
    txtFluidComment = MicroReportButtonsFile::commentEdit(QStringLiteral("txtFluidComment"));
    txtMSC = MicroReportButtonsFile::commentEdit(QStringLiteral("txtMSC"));
    txtCDiffMSC = MicroReportButtonsFile::commentEdit(QStringLiteral("txtCDiffMSC"));
    txtConC = MicroReportButtonsFile::commentEdit(QStringLiteral("txtConC"));
    const char* const pickNames[2][2] = {{"cmdMSC", "cmbMSC"}, {"cmdConC", "cmbConC"}};
    for (int i = 0; i < 2; ++i) {
        cmdComment[size_t(i)] =
            MicroReportButtonsFile::reportButton(QLatin1String(pickNames[i][0]), QStringLiteral("..."));
        cmdComment[size_t(i)]->setToolTip(QStringLiteral("Choose a comment from a list"));
        cmbComment[size_t(i)] = new QComboBox;
        cmbComment[size_t(i)]->setObjectName(QLatin1String(pickNames[i][1]));
        cmbComment[size_t(i)]->setEditable(true);
        cmbComment[size_t(i)]->setVisible(false);
    }

    cmdPhone = MicroReportButtonsFile::reportButton(QStringLiteral("cmdPhone"), QStringLiteral("Phone Results"));
    cmdPhone->setToolTip(QStringLiteral("Phone Results"));
    cmdCopyTo = MicroReportButtonsFile::reportButton(QStringLiteral("cmdCopyTo"), QStringLiteral("cc"));
    cmdPatientNotePad =
        MicroReportButtonsFile::reportButton(QStringLiteral("cmdPatientNotePad"), QStringLiteral("Note Pad"));
    bHistory = MicroReportButtonsFile::reportButton(QStringLiteral("bHistory"), QStringLiteral("&History"));
    cmdDartViewer = MicroReportButtonsFile::reportButton(QStringLiteral("cmdDartViewer"), QStringLiteral("Documents"));
    cmdArchive = MicroReportButtonsFile::reportButton(QStringLiteral("cmdArchive"), QStringLiteral("Archived Entries"));
    cmdViewReports = MicroReportButtonsFile::reportButton(QStringLiteral("cmdViewReports"), QStringLiteral("Reports"));
    cmdViewReports->setToolTip(QStringLiteral("View Printed && Faxed Reports"));
    cmdViewExternal =
        MicroReportButtonsFile::reportButton(QStringLiteral("cmdViewExternal"), QStringLiteral("View/Edit Externals"));
    mnuListsTitles = new QToolButton;
    mnuListsTitles->setObjectName(QStringLiteral("mnuListsTitles"));
    mnuListsTitles->setText(QStringLiteral("&Titles"));
    mnuListsTitles->setPopupMode(QToolButton::InstantPopup);
    auto* titles = new QMenu(mnuListsTitles);
    for (int i = 0; i < 8; ++i)
        titles->addAction(QLatin1String(MicroReportButtonsFile::TitleLists[i].caption), this,
                          [this, i] { mnuListsTitlesSub_Click(i); });
    titles->addAction(QStringLiteral("OP Co&mments"));
    mnuListsTitles->setMenu(titles);
    mnuListsTitles->setEnabled(bool(MicroSideScreens::colourList));
}

QWidget* frmEditMicrobiologyNew::buildSideButtons()
{
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("fraSideButtons"));
    auto* v = new QVBoxLayout(side);
    v->setContentsMargins(0, 0, 0, 0);
    auto* copies = new QHBoxLayout;
    copies->addWidget(lblInterim);
    copies->addWidget(lblFinal);
    v->addLayout(copies);
    for (QWidget* w : std::initializer_list<QWidget*>{
             bPrint, bFAX_0, cmdSetPrinter, cmdPrintBarcode, cmdReleaseReport, cmdReleasetoWard, cmdHealthLink,
             cmdAddToConsultantList, cmbConsultantVal, mnuConsultantList, cmdPhone, cmdCopyTo, cmdPatientNotePad,
             bHistory, cmdDartViewer, cmdArchive, cmdViewReports, cmdViewExternal})
        v->addWidget(w);
    v->addStretch();
    return side;
}

void frmEditMicrobiologyNew::connectReportHandlers()
{
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bFAX_0, &QPushButton::clicked, this, [this] { bFAX_Click(); });
    connect(lblInterim, &QPushButton::clicked, this, [this] { lblInterim_Click(); });
    connect(lblFinal, &QPushButton::clicked, this, [this] { lblFinal_Click(); });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(cmdPrintBarcode, &QPushButton::clicked, this, [this] { cmdPrintBarcode_Click(); });
    connect(cmdReleaseReport, &QPushButton::clicked, this, [this] { cmdReleaseReport_Click(); });
    connect(cmdReleasetoWard, &QPushButton::clicked, this, [this] { cmdReleasetoWard_Click(); });
    connect(cmdHealthLink, &QPushButton::clicked, this, [this] { cmdHealthLink_Click(); });
    connect(cmdAddToConsultantList, &QPushButton::clicked, this, [this] { cmdAddToConsultantList_Click(); });
    connect(cmbConsultantVal, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbConsultantVal_Click(); });
    enableForOpener(mnuConsultantList, MicroSideScreens::consultantList);
    connect(mnuConsultantList, &QPushButton::clicked, this, [this] { mnuConsultantList_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(cmdComment[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdComment_Click(i); });
        connect(cmbComment[size_t(i)], qOverload<int>(&QComboBox::activated), this, [this, i](int) {
            cmbComment_Click(i);
        });
        cmbComment[size_t(i)]->installEventFilter(this);
    }
    for (QPlainTextEdit* box : {txtUrineComment, txtFluidComment, txtMSC, txtCDiffMSC, txtConC})
        box->installEventFilter(this);
    enableForOpener(cmdPhone, MicroSideScreens::phoneLog);
    connect(cmdPhone, &QPushButton::clicked, this, [this] { cmdPhone_Click(); });
    enableForOpener(cmdCopyTo, MicroSideScreens::copyTo);
    connect(cmdCopyTo, &QPushButton::clicked, this, [this] { cmdCopyTo_Click(); });
    enableForOpener(cmdPatientNotePad, MicroSideScreens::patientNotePad);
    connect(cmdPatientNotePad, &QPushButton::clicked, this, [this] { cmdPatientNotePad_Click(); });
    enableForOpener(bHistory, MicroSideScreens::historyReport);
    connect(bHistory, &QPushButton::clicked, this, [this] { bHistory_Click(); });
    connect(cmdDartViewer, &QPushButton::clicked, this, [this] { cmdDartViewer_Click(); });
    enableForOpener(cmdArchive, MicroSideScreens::auditMicro);
    connect(cmdArchive, &QPushButton::clicked, this, [this] { cmdArchive_Click(); });
    enableForOpener(cmdViewReports, MicroSideScreens::printedReports);
    connect(cmdViewReports, &QPushButton::clicked, this, [this] { cmdViewReports_Click(); });
    enableForOpener(cmdPrintBarcode, MicroSideScreens::printBarcodeLabel);
    enableForOpener(cmdViewExternal, MicroSideScreens::externals);
    connect(cmdViewExternal, &QPushButton::clicked, this, [this] { cmdViewExternal_Click(); });
}

MicroRequestSources frmEditMicrobiologyNew::requestSources() const
{
    return {cmbWard->currentText(), cmbClinician->currentText(), cmbGP->currentText()};
}

// ------------------------------------------------------------------ requests

bool frmEditMicrobiologyNew::PrintThis(const QString& action)
{
    bool queued = false;
    trap(MicroScreenModule, QStringLiteral("PrintThis"), [&] {
        resetInactivity();
        pBar->setValue(pBar->minimum());
        GetSampleIDWithOffset();
        if (SampleIDWithOffset == 0 || !CheckTimes())
            return;
        SaveDemographics();
        QueueMicroPrint(SampleIDWithOffset, action, requestSources(), PrintToPrinter,
                        // A report queued for no copies would never be printed.
                        qMax(1, txtNoCopies->text().trimmed().toInt()), m_interim, UserName);
        queued = true;
    });
    return queued;
}

void frmEditMicrobiologyNew::bPrint_Click()
{
    trap(MicroScreenModule, QStringLiteral("bPrint_Click"), [&] {
        GetSampleIDWithOffset();
        if (!m_interim && SampleRelasedtoConsultant(QString::number(SampleIDWithOffset), QStringLiteral("Micro"))) {
            iMsg(MicroReportButtonsFile::ConsultantReview, vbInformation);
            return;
        }
        if (!EntriesOK(txtSampleID->text(), txtName->text(), txtSex->text(), cmbWard->currentText(),
                       cmbGP->currentText()))
            return;
        if (!m_demoValid) {
            if (iMsg(QStringLiteral("Demographics are not validated. Do you want to validate now?"),
                     vbYesNo + vbQuestion) != vbYes)
                return;
            ValidateDemographics(true);
        }
        if (!SaveMicro())
            return; // nothing is printed over results that were not stored
        auto& confirm = Screen::instance<frmValidateAll>();
        confirm.SampleIDToValidate = SampleIDWithOffset;
        confirm.BloodCultureTabShown = SSTab1->isTabVisible(TabBloodCulture);
        confirm.showModal();
        // A request that was not queued keeps the sample on show: what the
        // confirmation validated is this workstation's own, shown as the log
        // holds it.
        if (!PrintThis(MicroAction::Print)) {
            showSectionStateAgain(currentTab());
            return;
        }
        txtSampleID->setText(QString::number(typedNumber() + 1));
        LoadAllDetails();
    });
}

void frmEditMicrobiologyNew::bFAX_Click()
{
    trap(MicroScreenModule, QStringLiteral("bFAX_Click"), [&] {
        resetInactivity();
        pBar->setValue(pBar->minimum());
        if (SexMissing(txtSex->text()) && iMsg(PrintMessages::SexQuestion, vbYesNo + vbQuestion) == vbYes)
            return;
        GetSampleIDWithOffset();
        const QString refusal =
            SourceRefusal(SampleIDWithOffset == 0 ? QString() : txtSampleID->text(), cmbWard->currentText(),
                          cmbGP->currentText());
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbCritical);
            return;
        }
        const QString proposed = DefaultFaxNumber(cmbWard->currentText(), cmbGP->currentText(),
                                                  ListCodeFor(QStringLiteral("HO"), cmbHospital->currentText()));
        const FaxNumberCheck check = CheckFaxNumber(iBOX(PrintMessages::FaxPrompt, QStringLiteral("Quorvane"), proposed));
        if (!check.ok) {
            iMsg(check.message, vbExclamation);
            return;
        }
        SaveDemographics();
        QueueMicroFax(SampleIDWithOffset, check.number, requestSources(), UserName);
    });
}

void frmEditMicrobiologyNew::lblInterim_Click()
{
    m_interim = true;
    MicroReportButtonsFile::paint(lblInterim, vbGreen);
    MicroReportButtonsFile::setBold(lblInterim, true);
    MicroReportButtonsFile::paint(lblFinal, vbButtonFace);
    MicroReportButtonsFile::setBold(lblFinal, false);
}

void frmEditMicrobiologyNew::lblFinal_Click()
{
    m_interim = false;
    MicroReportButtonsFile::paint(lblFinal, vbGreen);
    MicroReportButtonsFile::setBold(lblFinal, true);
    MicroReportButtonsFile::paint(lblInterim, vbButtonFace);
    MicroReportButtonsFile::setBold(lblInterim, false);
}

void frmEditMicrobiologyNew::cmdSetPrinter_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdSetPrinter_Click"), [&] {
        resetInactivity();
        ChooseForcedPrinter(PrintToPrinter);
        if (!PrintToPrinter.isEmpty()) {
            MicroReportButtonsFile::paint(cmdSetPrinter, vbRed);
            cmdSetPrinter->setToolTip(QStringLiteral("Print Forced to ") + PrintToPrinter);
        } else {
            MicroReportButtonsFile::paint(cmdSetPrinter, vbButtonFace);
            cmdSetPrinter->setToolTip(QStringLiteral("Printer Selected Automatically"));
        }
    });
}

void frmEditMicrobiologyNew::cmdPrintBarcode_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdPrintBarcode_Click"), [&] {
        GetSampleIDWithOffset();
        if (txtSampleID->text().trimmed().isEmpty() || txtName->text().trimmed().isEmpty())
            return;
        MicroLabelFields l;
        l.lblDepartment = QStringLiteral("Microbiology");
        l.lblSampleID = txtSampleID->text();
        l.lblPatName = txtName->text();
        const QTime t = QTime::fromString(tSampleTime->text().trimmed(), QStringLiteral("HH:mm"));
        l.lblSampleDate = Format(QDateTime(dtSampleDate->date(), t.isValid() ? t : QTime(0, 0)),
                                 QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        // The age box ends in its unit ("45Yr", "3M"): the label carries the number only.
        l.lblAgeSexDoB = BarcodeAgeSexDoB(txtAge->text(), txtSex->text(),
                                          QDate::fromString(txtDoB->text().trimmed(), QStringLiteral("dd/MM/yyyy")));
        callOpener(MicroSideScreens::printBarcodeLabel, l);
    });
}

// ------------------------------------------------------------------ release

void frmEditMicrobiologyNew::paintRelease()
{
    MicroReportButtonsFile::paint(cmdReleaseReport,
                                  m_release.withConsultant ? MicroReportButtonsFile::vbCyan : vbButtonFace);
    cmdReleaseReport->setText(m_release.withConsultant ? QStringLiteral("Release To Consultant")
                                                       : QStringLiteral("Release to Consultant"));
    MicroReportButtonsFile::paint(cmdReleasetoWard, m_release.releasedToWard ? vbGreen : vbButtonFace);
}

void frmEditMicrobiologyNew::CheckReportReleasetoWard()
{
    trap(MicroScreenModule, QStringLiteral("CheckReportReleasetoWard"), [&] {
        SetConsultantStatus(m_release, -1);
        paintRelease();
        // The sample's own results-service state, so that a release acts on
        // this sample and not on whatever the previous one was.
        m_release = LoadReleaseState(SampleIDWithOffset, m_releasedAtLoad);
        paintRelease();
    });
}

void frmEditMicrobiologyNew::cmdReleaseReport_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdReleaseReport_Click"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        if (SampleIDWithOffset == 0)
            return;
        if (!releaseStatusAsShown(cmdReleaseReport->text()))
            return;
        // The release ends on the next sample: entries not yet stored are
        // asked about first, before the confirmation validates any section
        // and before the consultant's copy is queued from what is stored.
        if (!askToSaveChanges())
            return;
        // A sample time refused: nothing is sent to the consultant, rather
        // than a report put on the consultant's list with its pages removed
        // and no copy queued to replace them.
        if (!CheckTimes())
            return;
        auto& confirm = Screen::instance<frmValidateAll>();
        confirm.SampleIDToValidate = SampleIDWithOffset;
        confirm.BloodCultureTabShown = SSTab1->isTabVisible(TabBloodCulture);
        confirm.showModal();
        // The question fits the report as it stands after the confirmation.
        if (!releaseStatusAsShown(cmdReleaseReport->text())) {
            showSectionStateAgain(currentTab());
            return;
        }
        const bool release = !withConsultant() || iMsg(QStringLiteral("Do you want to re-release report to Consultant"),
                                                       vbYesNo + vbQuestion, QStringLiteral("Quorvane"),
                                                       WarningColour) == vbYes;
        if (release) {
            // The status, the held pages and the consultant's copy in their
            // place go together or not at all; a failure (told) stays on the
            // sample, shown as it stands.
            MicroRelease r;
            r.status = 0;
            r.replacesHeldPages = true;
            r.action = MicroAction::SaveTemp;
            if (!storeRelease(cmdReleaseReport->text(), r)) {
                // What the confirmation validated is shown as the log holds it.
                showSectionStateAgain(currentTab());
                return;
            }
        }
        txtSampleID->setText(QString::number(typedNumber() + 1));
        LoadAllDetails();
    });
}

// The results-service release of the sample toggles: released samples are
// withdrawn, others released as interim or final after the chosen marker.
// The state changes only once stored.
bool frmEditMicrobiologyNew::toggleResultsService(const QString& caption)
{
    const qint64 stored = shownSample();
    const bool release = !m_release.resultsService;
    if (!writeOrTell(MicroScreenModule, QStringLiteral("ReleaseMicro"), caption,
                     [&] { ReleaseMicroRow(stored, release ? (m_interim ? 1 : 2) : 0); }))
        return false;
    m_release.resultsService = release;
    return true;
}

bool frmEditMicrobiologyNew::releaseStatusAsShown(const QString& caption, bool tell)
{
    // A status that cannot be read releases nothing, and says so.
    int now = -1;
    if (!writeOrTell(MicroScreenModule, QStringLiteral("ConsultantStatus"), caption,
                     [&] { now = ConsultantStatus(shownSample()); }))
        return false;
    if (now == m_release.consultantStatus)
        return true;
    if (tell)
        iMsg(ReleaseStatusChangedText(txtSampleID->text(), now), vbExclamation);
    SetConsultantStatus(m_release, now);
    paintRelease();
    return false;
}

bool frmEditMicrobiologyNew::storeRelease(const QString& caption, MicroRelease r)
{
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return false;
    MicroReleaseOutcome done;
    const auto write = [&] { done = StoreMicroRelease(SampleIDWithOffset, r); };
    r.user = UserName;
    r.statusAsShown = m_release.consultantStatus;
    if (r.action) {
        resetInactivity();
        pBar->setValue(pBar->minimum());
        if (!CheckTimes())
            return false;
        r.sources = requestSources();
        r.printer = PrintToPrinter;
        // A report queued for no copies would never be printed.
        r.copies = qMax(1, txtNoCopies->text().trimmed().toInt());
        r.interim = m_interim;
        // The details on show are stored with the request, as with any
        // request: a refusal is told in its own sentence.
        if (!SaveDemographics(write, NotDoneText(caption)))
            return false;
    } else if (!writeOrTell(MicroScreenModule, QStringLiteral("StoreMicroRelease"), caption, write)) {
        return false;
    }
    if (!done.stored) {
        iMsg(ReleaseStatusChangedText(txtSampleID->text(), done.statusNow), vbExclamation);
        SetConsultantStatus(m_release, done.statusNow);
        paintRelease();
        return false;
    }
    // The status this release wrote is the status shown from now on.
    SetConsultantStatus(m_release, done.statusNow);
    paintRelease();
    return true;
}

void frmEditMicrobiologyNew::cmdReleasetoWard_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdReleasetoWard_Click"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        if (SampleIDWithOffset == 0)
            return;
        const QString number = QString::number(SampleIDWithOffset);
        const bool gp = cmbWard->currentText() == QLatin1String("GP");
        // Every refusal comes before anything is written.
        if (!releaseStatusAsShown(cmdReleasetoWard->text()))
            return;
        if (gp && withConsultant()) {
            iMsg(QStringLiteral("Report is released to consultant, cannot be released to healthlink until authorised"));
            return;
        }
        if (!m_interim && SampleRelasedtoConsultant(number, QStringLiteral("Micro"))) {
            iMsg(MicroReportButtonsFile::ConsultantReview, vbInformation);
            return;
        }
        // The confirmation may validate the section on show, and the ward's
        // copy is composed from what is stored: entries not yet stored are
        // asked about first.
        if (!askToSaveChanges())
            return;
        // The sample time question of a release: refused, nothing is released.
        if (!CheckTimes())
            return;
        if (gp && !toggleResultsService(cmdReleasetoWard->text()))
            return;
        auto& confirm = Screen::instance<frmValidateAll>();
        confirm.SampleIDToValidate = SampleIDWithOffset;
        confirm.BloodCultureTabShown = SSTab1->isTabVisible(TabBloodCulture);
        confirm.showModal();
        // The screen stays on the sample: what the confirmation validated is
        // this workstation's own validation, shown as the log now holds it.
        showSectionStateAgain(currentTab());
        // The question fits the report as it stands after the confirmation.
        if (!releaseStatusAsShown(cmdReleasetoWard->text()))
            return;
        MicroRelease r;
        r.action = MicroAction::SaveFinal;
        if (releasedToWard()) {
            if (iMsg(QStringLiteral("Do you want to rerelease report to ward\n\n*** Do you need to  release this "
                                    "report to Consultants Queue? ***"),
                     vbYesNo + vbQuestion, QStringLiteral("Quorvane"), WarningColour) == vbYes)
                storeRelease(cmdReleasetoWard->text(), r);
        } else {
            // The request and the status together; shown as released to the
            // ward only when both are stored.
            r.status = 3;
            storeRelease(cmdReleasetoWard->text(), r);
        }
    });
}

void frmEditMicrobiologyNew::cmdHealthLink_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdHealthLink_Click"), [&] {
        if (withConsultant()) {
            iMsg(QStringLiteral("Report is released to consultant, cannot be released to healthlink until authorised"));
            return;
        }
        toggleResultsService(QStringLiteral("Release to the results service"));
    });
}

void frmEditMicrobiologyNew::cmdAddToConsultantList_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdAddToConsultantList_Click"), [&] {
        GetSampleIDWithOffset();
        if (SampleIDWithOffset == 0)
            return;
        // The caption and colours change only once the list is changed; the
        // row and the held pages go together.
        const qint64 stored = SampleIDWithOffset;
        const QString caption = cmdAddToConsultantList->text().simplified();
        if (!m_onConsultantList) {
            if (!writeOrTell(MicroScreenModule, QStringLiteral("cmdAddToConsultantList_Click"), caption,
                             [&] { AddToConsultantList(stored, UserName); }))
                return;
            m_onConsultantList = true;
            cmdAddToConsultantList->setText(QStringLiteral("Remove from Consultant List"));
            // The screen's own write is the status shown from now on.
            SetConsultantStatus(m_release, 0);
            paintRelease();
        } else {
            const bool held = withConsultant();
            if (!writeOrTell(MicroScreenModule, QStringLiteral("cmdAddToConsultantList_Click"), caption,
                             [&] { TakeOffConsultantList(stored, held); }))
                return;
            m_onConsultantList = false;
            cmdAddToConsultantList->setText(QStringLiteral("Add to Consultant List"));
            SetConsultantStatus(m_release, -1);
            paintRelease();
        }
    });
}

void frmEditMicrobiologyNew::cmbConsultantVal_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmbConsultantVal_Click"), [&] {
        if (TypedMicroNumber(cmbConsultantVal->currentText()) == 0)
            return;
        // Another sample from the consultant's list: unsaved edits are asked
        // about first, as on every other road to another sample.
        if (!askToSaveChanges())
            return;
        txtSampleID->setText(QString::number(TypedMicroNumber(cmbConsultantVal->currentText())));
        LoadAllDetails();
        setResultButtons(false);
        setDemographicButtons(false);
    });
}

void frmEditMicrobiologyNew::FillForConsultantValidation()
{
    trap(MicroScreenModule, QStringLiteral("FillForConsultantValidation"), [&] {
        m_onConsultantList = false;
        cmdAddToConsultantList->setText(QStringLiteral("Add to Consultant List"));
        cmbConsultantVal->clear();
        const qint64 offset = qint64(MICROOFFSET());
        for (const qint64 stored : ConsultantListSamples()) {
            const qint64 typed = stored - offset;
            cmbConsultantVal->addItem(QString::number(typed));
            if (typed == typedNumber())
                m_onConsultantList = true;
        }
        if (m_onConsultantList)
            cmdAddToConsultantList->setText(QStringLiteral("Remove from Consultant List"));
    });
}

void frmEditMicrobiologyNew::mnuConsultantList_Click()
{
    if (!callOpener(MicroSideScreens::consultantList))
        return;
    // The list stores the consultant's comment of any sample, this one's too:
    // the comments as stored are taken as loaded, the typing kept.
    if (SampleIDWithOffset != 0)
        reloadCommentsKeepingTyped(QString());
}

// The re-release of a report already with the consultant or on the ward,
// after one of its sections is validated.
void frmEditMicrobiologyNew::ReleaseOnValidate()
{
    // The question follows the status the release buttons showed, read again
    // first: a report authorised, returned or released at another
    // workstation since is told of and not released again from what was shown.
    const bool askedAsShown = withConsultant() || releasedToWard();
    const int statusShown = m_release.consultantStatus;
    if (!releaseStatusAsShown(QStringLiteral("Re-release report"), false)) {
        if (m_release.consultantStatus != statusShown && (askedAsShown || withConsultant() || releasedToWard()))
            iMsg(ReleaseStatusChangedText(txtSampleID->text(), m_release.consultantStatus), vbExclamation);
        return;
    }
    // Each answer's writes go together or not at all; a failure is told.
    MicroRelease r;
    if (withConsultant()) {
        if (iMsg(QStringLiteral("Do you want to re-release report to Consultant"), vbYesNo + vbQuestion,
                 QStringLiteral("Quorvane"), WarningColour) == vbYes) {
            // The consultant's pages go only when a new copy is queued in
            // their place (a refused sample time queues none).
            r.replacesHeldPages = true;
            r.action = MicroAction::SaveTemp;
            storeRelease(QStringLiteral("Re-release report to Consultant"), r);
        } else {
            r.status = 2;
            r.replacesHeldPages = true;
            storeRelease(QStringLiteral("Return report to the laboratory"), r);
        }
    } else if (releasedToWard()) {
        if (iMsg(QStringLiteral("Do you want to re-release report to ward?"), vbYesNo) == vbYes) {
            r.action = MicroAction::SaveFinal;
            storeRelease(QStringLiteral("Re-release report to ward"), r);
        } else {
            r.status = 2;
            r.action = MicroAction::SaveBlank;
            storeRelease(QStringLiteral("Return report to the laboratory"), r);
        }
    }
}

// ------------------------------------------------------------------ comments

namespace MicroReportButtonsFile {

// A comment box of the sample: its discipline (as new rows are stored), the
// text it shows when empty, and its name in a refusal.
struct CommentBox {
    QPlainTextEdit* box;
    QString discipline;
    QString placeholder;
    QString label;
    bool demographic;
    // The result tab whose validation frame holds the box (0: the
    // demographics'); only the urine comment is also closed by its section's lock.
    int tab;
};

QList<CommentBox> commentBoxes(const frmEditMicrobiologyNew& f)
{
    return {{f.txtDemographicComment, QStringLiteral("Demographic"), {}, QStringLiteral("Demographic Comment"), true,
             TabDemographics},
            {f.txtUrineComment, QStringLiteral("MicroGeneral"), {}, QStringLiteral("Urine Comment"), false, TabUrine},
            {f.txtFluidComment, QStringLiteral("CSFFluid"), {}, QStringLiteral("Fluid Comment"), false, TabFluids},
            {f.txtMSC, QStringLiteral("MicroCS"), MscPlaceholder, QStringLiteral("Medical Scientist Comment"), false,
             TabCS},
            {f.txtCDiffMSC, QStringLiteral("MICROCDIFF"), {}, QStringLiteral("C. difficile Comment"), false, TabCDiff},
            {f.txtConC, QStringLiteral("MicroConsultant"), ConsultantPlaceholder, QStringLiteral("Consultant Comment"),
             false, TabCS}};
}

// The record's state of a comment box (bound by the box's name).
bool boxChanged(const EditRecord& r, const CommentBox& c)
{
    return BoxNamedChanged(r, c.box->objectName());
}

QString stateAtLoad(const EditRecord& r, const CommentBox& c)
{
    for (const EditRecord::Box& b : r.boxes())
        if (b.name == c.box->objectName())
            return b.atLoad;
    return {};
}

// A box shows its comment, or its placeholder when there is none.
void showComment(const CommentBox& c, const QString& text)
{
    c.box->setPlainText(text.trimmed().isEmpty() && !c.placeholder.isEmpty() ? c.placeholder : text);
}

} // namespace MicroReportButtonsFile

void frmEditMicrobiologyNew::buildCommentRecord()
{
    if (m_comments)
        return;
    // Each box's state is what a save would store from it (a placeholder
    // is no comment), so a box only looked at, or emptied back to its
    // placeholder, is not changed.
    m_comments = new EditRecord(this, QStringLiteral("Comments"));
    for (const auto& c : MicroReportButtonsFile::commentBoxes(*this))
        m_comments->bindCustom(
            c.box->objectName(), [c] { return CommentToStore(c.box->toPlainText(), c.placeholder); },
            [c](const QString& shown) { MicroReportButtonsFile::showComment(c, shown); }, QString(),
            BoxRule::lines(), c.label);
    // Validated details close the demographic comment among them; the other
    // comments stay open (holdDemographicCommentLock keeps their Valid).
    m_comments->lockWith(QStringLiteral("Valid"), QStringLiteral("validated"), {txtDemographicComment->objectName()});
}

void frmEditMicrobiologyNew::LoadComments()
{
    using MicroReportButtonsFile::commentBoxes;
    const bool wasLoading = m_loading;
    m_loading = true;
    buildCommentRecord();
    m_commentRows.clear();
    m_comments->clear();
    for (const auto& c : commentBoxes(*this))
        MicroReportButtonsFile::showComment(c, QString());
    trap(MicroScreenModule, QStringLiteral("LoadComments"), [&] {
        if (txtSampleID->text().trimmed().isEmpty() || SampleIDWithOffset == 0)
            return;
        QStringList disciplines;
        for (const auto& c : commentBoxes(*this))
            disciplines.append(c.discipline);
        m_commentRows = LoadCommentRows(SampleIDWithOffset, disciplines);
        for (const auto& c : commentBoxes(*this))
            if (const auto it = m_commentRows.constFind(c.discipline.toLower()); it != m_commentRows.cend())
                MicroReportButtonsFile::showComment(c, ShownLines((*it)["Comment"].toString()));
        m_comments->takeState();
    });
    holdDemographicCommentLock();
    m_loading = wasLoading;
}

void frmEditMicrobiologyNew::reloadCommentsKeepingTyped(const QString& written,
                                                        const std::function<QString(const QString&)>& typedWith,
                                                        bool refused)
{
    using MicroReportButtonsFile::commentBoxes;
    if (!m_comments || !m_comments->loadedOnce()) {
        LoadComments();
        return;
    }
    const bool wasLoading = m_loading;
    m_loading = true;
    trap(MicroScreenModule, QStringLiteral("LoadComments"), [&] {
        QStringList disciplines;
        for (const auto& c : commentBoxes(*this))
            disciplines.append(c.discipline);
        QHash<QString, db::Row> rows = LoadCommentRows(SampleIDWithOffset, disciplines);
        // The boxes typed into beside the road, with the comments they were
        // typed over.
        QList<MicroReportButtonsFile::CommentBox> typedBeside;
        for (const auto& c : commentBoxes(*this))
            if (c.discipline.compare(written, Qt::CaseInsensitive) != 0 && MicroReportButtonsFile::boxChanged(*m_comments, c))
                typedBeside.append(c);
        // The comment the road wrote: a box typed into shows the typing with
        // the road's text after it (still to be saved), or, where the road
        // wrote the box's own text, the comment as stored; the others keep
        // their typing over the stored comment.
        QList<QPair<MicroReportButtonsFile::CommentBox, QString>> typedLater;
        for (const auto& c : commentBoxes(*this))
            if (c.discipline.compare(written, Qt::CaseInsensitive) == 0 && MicroReportButtonsFile::boxChanged(*m_comments, c)) {
                const QString typed = CommentToStore(c.box->toPlainText(), c.placeholder);
                MicroReportButtonsFile::showComment(c, MicroReportButtonsFile::stateAtLoad(*m_comments, c));
                if (typedWith)
                    typedLater.append({c, typedWith(typed)});
            }
        m_comments->reloadKeepingTyped(db::Row(), true, [&] {
            for (const auto& c : commentBoxes(*this)) {
                const auto it = rows.constFind(c.discipline.toLower());
                MicroReportButtonsFile::showComment(c, it == rows.cend() ? QString()
                                                                         : ShownLines((*it)["Comment"].toString()));
            }
        });
        for (const auto& [c, text] : typedLater)
            MicroReportButtonsFile::showComment(c, text);
        // Not a refusal: what is still typed stays over the comment it was
        // typed over, so a comment changed at another workstation meanwhile
        // is refused by the save of the typing, not written over.
        if (!refused)
            for (const auto& c : std::as_const(typedBeside)) {
                if (!MicroReportButtonsFile::boxChanged(*m_comments, c))
                    continue;
                const QString key = c.discipline.toLower();
                if (const auto it = m_commentRows.constFind(key); it != m_commentRows.cend())
                    rows.insert(key, *it);
                else
                    rows.remove(key);
            }
        m_commentRows = rows;
    });
    holdDemographicCommentLock();
    m_loading = wasLoading;
}

std::optional<SectionAsRead> frmEditMicrobiologyNew::commentSectionAsRead(const QString& discipline) const
{
    for (const auto& c : MicroReportButtonsFile::commentBoxes(*this))
        if (c.tab != TabDemographics && c.discipline.compare(discipline, Qt::CaseInsensitive) == 0) {
            SectionAsRead s = sectionAsRead(c.tab);
            s.lockCloses = c.tab == TabUrine;
            return s;
        }
    return std::nullopt;
}

bool frmEditMicrobiologyNew::storeRuleComment(const QString& discipline, const QString& text)
{
    const qint64 stored = shownSample();
    if (stored == 0)
        return false;
    QString label = discipline;
    for (const auto& c : MicroReportButtonsFile::commentBoxes(*this))
        if (c.discipline.compare(discipline, Qt::CaseInsensitive) == 0)
            label = c.label;
    const auto it = m_commentRows.constFind(discipline.toLower());
    const CommentEdit edit{discipline, it == m_commentRows.cend() ? std::nullopt : std::optional<db::Row>(*it), text,
                           label};
    // Not into a section validated at another workstation since it was shown.
    const std::optional<SectionAsRead> section = commentSectionAsRead(discipline);
    if (!SaveOrTell(MicroScreenModule, QStringLiteral("StoreRuleComment"), QStringLiteral("comment"),
                    txtSampleID->text(),
                    [&] { StoreSectionResults(section, [&] { WriteComments(stored, {edit}, UserName); }); },
                    [&] {
                        reloadCommentsKeepingTyped(QString(), {}, true);
                        if (section)
                            showSectionStateAgain(section->tab);
                    },
                    {m_comments, m_sectionLocks}))
        return false;
    reloadCommentsKeepingTyped(discipline);
    return true;
}

bool frmEditMicrobiologyNew::appendRuleComment(const QString& discipline, const QString& text, const QString& what)
{
    const qint64 stored = shownSample();
    if (stored == 0)
        return false;
    // Without a word on a failure the box would be taken for one that needs
    // no adding; a section validated at another workstation since it was
    // shown takes no comment, told in the lock's sentence.
    const QString notAdded =
        QStringLiteral("The %1 comment could not be added to the comment of sample %2.").arg(what, txtSampleID->text());
    const std::optional<SectionAsRead> section = commentSectionAsRead(discipline);
    if (!SaveOrTell(
            MicroScreenModule, QStringLiteral("AppendRuleComment"), QStringLiteral("comment"), txtSampleID->text(),
            [&] {
                StoreSectionResults(section, [&] {
                    if (Observations::Save(QString::number(stored), false, {{discipline, text}}) != 0)
                        fail(notAdded);
                });
            },
            [&] {
                if (section)
                    showSectionStateAgain(section->tab);
            },
            {m_sectionLocks}, notAdded))
        return false;
    reloadCommentsKeepingTyped(discipline, [text](const QString& typed) {
        return typed.trimmed().isEmpty() ? text : typed + QLatin1Char(' ') + text;
    });
    return true;
}

void frmEditMicrobiologyNew::SaveComments()
{
    trap(MicroScreenModule, QStringLiteral("SaveComments"), [&] {
        if (const std::optional<MicroSampleWrites> w = sampleWrites(false))
            writeSample(*w, QStringLiteral("SaveComments"));
    });
}

QList<CommentEdit> frmEditMicrobiologyNew::commentEdits() const
{
    QList<CommentEdit> out;
    if (!m_comments)
        return out;
    for (const auto& c : MicroReportButtonsFile::commentBoxes(*this)) {
        if (!MicroReportButtonsFile::boxChanged(*m_comments, c))
            continue;
        // The culture comment is kept while its tab is not shown.
        if (c.box == txtMSC && !SSTab1->isTabVisible(TabCS))
            continue;
        const auto it = m_commentRows.constFind(c.discipline.toLower());
        out.append({c.discipline, it == m_commentRows.cend() ? std::nullopt : std::optional<db::Row>(*it),
                    CommentToStore(c.box->toPlainText(), c.placeholder), c.label});
    }
    return out;
}

bool frmEditMicrobiologyNew::commentsChanged(bool demographic) const
{
    if (!m_comments)
        return false;
    for (const auto& c : MicroReportButtonsFile::commentBoxes(*this))
        if (c.demographic == demographic && MicroReportButtonsFile::boxChanged(*m_comments, c))
            return true;
    return false;
}

std::optional<MicroSampleWrites> frmEditMicrobiologyNew::sampleWrites(bool details)
{
    if (txtSampleID->text().trimmed().isEmpty())
        return std::nullopt;
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return std::nullopt;
    const QString confirmKey =
        QString::number(SampleIDWithOffset) + QLatin1Char('|') + txtDemographicComment->toPlainText();
    // Asked once for a comment: the saves of one action do not ask again.
    if (MentionsCysticFibrosis(txtDemographicComment->toPlainText()) && confirmKey != m_cysticConfirmed) {
        if (iMsg(QStringLiteral("Confirmation Required.\nIs this is a Cystic Fibrosis Patient?"),
                 vbYesNo + vbQuestion, QStringLiteral("Quorvane"), WarningColour) == vbNo)
            // Only the mark goes; the rest of the comment stays.
            txtDemographicComment->setPlainText(WithoutCysticFibrosis(txtDemographicComment->toPlainText()));
        else {
            LogError(MicroScreenModule, QStringLiteral("SaveComments"), 70,
                     QStringLiteral("Cystic Fibrosis Confirmed by ") + UserName);
            m_cysticConfirmed = confirmKey;
        }
    }
    MicroSampleWrites w;
    w.stored = SampleIDWithOffset;
    w.user = UserName;
    w.now = Clock::now();
    w.comments = commentEdits();
    // Each comment carries the lock of the section it stands in, as read.
    for (const CommentEdit& e : w.comments)
        if (const auto s = commentSectionAsRead(e.discipline);
            s && std::none_of(w.commentSections.cbegin(), w.commentSections.cend(),
                              [&](const SectionAsRead& held) { return held.tab == s->tab; }))
            w.commentSections.append(*s);
    if (details)
        w.details = demographicsDetails(w);
    return w;
}

void frmEditMicrobiologyNew::takeWritesAsLoaded(const MicroSampleWrites& w,
                                                const std::optional<db::Row>& demographicsAsLoaded)
{
    // The demographics just written are the demographics loaded; the columns
    // not written keep their values as read, as the boxes keep their text.
    if (w.details)
        m_siteRow = MicroSiteAsSaved(w.siteLoaded, w.site, w.siteDetails, w.antibiotics);
    if (w.details && w.demographics) {
        m_demoRow = demographicsAsLoaded;
        m_demoAtLoad = w.demographics->now;
        if (m_demo)
            takeDemographicsRowAsLoaded();
    }
    if (!m_comments || w.comments.isEmpty())
        return;
    // The comments written are held as the save stored them; the others keep
    // their rows as read, as their boxes keep their text, so that a comment
    // changed meanwhile at another workstation is refused, not written over.
    for (const CommentEdit& e : w.comments) {
        const QString now = StoredComment(e.now);
        const QString key = e.discipline.toLower();
        if (now.isEmpty()) {
            m_commentRows.remove(key);
            continue;
        }
        const QString discipline = e.loaded ? (*e.loaded)["Discipline"].toString() : e.discipline;
        m_commentRows.insert(key, db::Row(QStringList{QStringLiteral("SampleID"), QStringLiteral("Discipline"),
                                                      QStringLiteral("Comment")},
                                          QList<QVariant>{w.stored, discipline, now}));
    }
    m_comments->takeState();
}

void frmEditMicrobiologyNew::FillMSandConsultantComment()
{
    trap(MicroScreenModule, QStringLiteral("FillMSandConsultantComment"), [&] {
        const QStringList texts = CommentPickList();
        for (QComboBox* c : cmbComment) {
            c->clear();
            c->addItems(texts);
            c->setCurrentIndex(-1);
        }
    });
}

void frmEditMicrobiologyNew::cmdComment_Click(int which)
{
    QComboBox* c = cmbComment[size_t(which)];
    if (c->count() == 0)
        FillMSandConsultantComment();
    c->setVisible(true);
    c->setFocus();
}

// A picked line is appended to the box as it stands, without a separator.
void frmEditMicrobiologyNew::cmbComment_Click(int which)
{
    QComboBox* c = cmbComment[size_t(which)];
    QPlainTextEdit* box = commentBox(which);
    const QString placeholder = which == 0 ? MscPlaceholder : ConsultantPlaceholder;
    QString text = box->toPlainText();
    if (text.trimmed() == placeholder)
        text.clear();
    box->setPlainText(text + c->currentText());
    box->moveCursor(QTextCursor::End);
    c->setVisible(false);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    box->setFocus();
    markResultsChanged();
}

void frmEditMicrobiologyNew::cmbComment_LostFocus(int which)
{
    QComboBox* c = cmbComment[size_t(which)];
    if (c->isHidden())
        return;
    QPlainTextEdit* box = commentBox(which);
    const QString placeholder = which == 0 ? MscPlaceholder : ConsultantPlaceholder;
    const QString typed = c->currentText();
    if (!typed.isEmpty()) {
        QString text = box->toPlainText();
        if (text.trimmed() == placeholder)
            text.clear();
        box->setPlainText(text + CommentForCode(typed));
    } else if (box->toPlainText().trimmed() == placeholder) {
        box->clear();
    }
    c->setVisible(false);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

// The comment boxes: the culture boxes hide their placeholder while they
// have the focus; every key marks the results unsaved. Leaving a pick list
// takes what was typed into it.
bool frmEditMicrobiologyNew::commentEvent(QObject* watched, QEvent* e)
{
    for (int i = 0; i < 2; ++i) {
        if (watched == cmbComment[size_t(i)] && e->type() == QEvent::FocusOut) {
            cmbComment_LostFocus(i);
            return false;
        }
        QPlainTextEdit* box = commentBox(i);
        if (watched != box)
            continue;
        const QString placeholder = i == 0 ? MscPlaceholder : ConsultantPlaceholder;
        if (e->type() == QEvent::FocusIn && box->toPlainText() == placeholder)
            box->clear();
        else if (e->type() == QEvent::FocusOut && box->toPlainText().trimmed().isEmpty())
            box->setPlainText(placeholder);
    }
    if (e->type() == QEvent::KeyRelease &&
        (watched == txtUrineComment || watched == txtFluidComment || watched == txtMSC || watched == txtCDiffMSC ||
         watched == txtConC))
        markResultsChanged();
    return false;
}

// ------------------------------------------------------------------ lists


void frmEditMicrobiologyNew::mnuListsTitlesSub_Click(int index)
{
    if (index < 0 || index >= 8 || !MicroSideScreens::colourList)
        return;
    const MicroReportButtonsFile::TitleList& t = MicroReportButtonsFile::TitleLists[index];
    MicroSideScreens::colourList(QLatin1String(t.type), QLatin1String(t.name), QLatin1String(t.names));
    for (int tab = 1; tab < MicroTabCount; ++tab)
        if (MicroSection* s = section(tab))
            s->listEdited(QLatin1String(t.type));
}

// ------------------------------------------------------------------ indicators and side buttons

void frmEditMicrobiologyNew::CheckExternals()
{
    trap(MicroScreenModule, QStringLiteral("CheckExternals"),
         [&] { showExternals(HasExternalResults(SampleIDWithOffset)); });
}

void frmEditMicrobiologyNew::CheckIfPhoned()
{
    trap(MicroScreenModule, QStringLiteral("CheckIfPhoned"),
         [&] { showPhoned(CheckPhoneLog(QString::number(SampleIDWithOffset))); });
}

void frmEditMicrobiologyNew::CheckCC()
{
    showCopies(false);
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    trap(MicroScreenModule, QStringLiteral("CheckCC"), [&] { showCopies(HasCopies(SampleIDWithOffset)); });
}

void frmEditMicrobiologyNew::CheckPatientNotePad()
{
    trap(MicroScreenModule, QStringLiteral("CheckPatientNotePad"),
         [&] { showNotePad(HasNotePad(SampleIDWithOffset)); });
}

// After a load the four marks come from one read; each button's own check
// reads its mark again when its side screen closes.
void frmEditMicrobiologyNew::CheckButtonMarks()
{
    showCopies(false);
    trap(MicroScreenModule, QStringLiteral("CheckButtonMarks"), [&] {
        const SampleButtonMarks marks = LoadSampleButtonMarks(SampleIDWithOffset);
        showExternals(marks.externals);
        showPhoned(marks.phoned);
        if (!txtSampleID->text().trimmed().isEmpty())
            showCopies(marks.copies);
        showNotePad(marks.notePad);
    });
}

void frmEditMicrobiologyNew::showExternals(bool has)
{
    MicroReportButtonsFile::paint(cmdViewExternal, has ? vbYellow : vbButtonFace);
}

void frmEditMicrobiologyNew::showPhoned(bool phoned)
{
    const QString caption = phoned ? QStringLiteral("Results Phoned") : QStringLiteral("Phone Results");
    cmdPhone->setText(caption);
    cmdPhone->setToolTip(caption);
    MicroReportButtonsFile::paint(cmdPhone, phoned ? vbYellow : vbButtonFace);
}

void frmEditMicrobiologyNew::showCopies(bool has)
{
    cmdCopyTo->setText(has ? QStringLiteral("++ cc ++") : QStringLiteral("cc"));
    MicroReportButtonsFile::setBold(cmdCopyTo, has);
    MicroReportButtonsFile::paint(cmdCopyTo, has ? MicroReportButtonsFile::CopyToColour : vbButtonFace);
}

void frmEditMicrobiologyNew::showNotePad(bool has)
{
    MicroReportButtonsFile::paint(cmdPatientNotePad, has ? vbGreen : vbButtonFace);
}

// The side buttons act on the sample on show: while none is shown they do
// nothing, so no screen opens for, and nothing is stored under, a number 0.
void frmEditMicrobiologyNew::cmdViewExternal_Click()
{
    resetInactivity();
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    callOpener(MicroSideScreens::externals, txtSampleID->text(), dtSampleDate->date());
    CheckExternals();
}

void frmEditMicrobiologyNew::cmdPhone_Click()
{
    resetInactivity();
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    const QString gp = cmbGP->currentText();
    if (!gp.isEmpty())
        callOpener(MicroSideScreens::phoneLog, SampleIDWithOffset, QStringLiteral("Micro"), gp, QStringLiteral("GP"));
    else
        callOpener(MicroSideScreens::phoneLog, SampleIDWithOffset, QStringLiteral("Micro"), cmbWard->currentText(),
                   QStringLiteral("Ward"));
    CheckIfPhoned();
}

void frmEditMicrobiologyNew::cmdCopyTo_Click()
{
    resetInactivity();
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    const QString original =
        QString(QString(cmbWard->currentText() + QStringLiteral(" ") + cmbClinician->currentText()).trimmed() +
                QStringLiteral(" ") + cmbGP->currentText())
            .trimmed();
    callOpener(MicroSideScreens::copyTo, static_cast<QWidget*>(this), original, SampleIDWithOffset);
    CheckCC();
}

void frmEditMicrobiologyNew::cmdPatientNotePad_Click()
{
    resetInactivity();
    // Only the microbiologists write the note pad from here.
    if (UserMemberOf != GroupMicrobiologists)
        return;
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    callOpener(MicroSideScreens::patientNotePad, txtSampleID->text(), QStringLiteral("Microbiology"));
}

void frmEditMicrobiologyNew::bHistory_Click()
{
    resetInactivity();
    pBar->setValue(pBar->minimum());
    MicroHistoryPatient p;
    p.PatChart = txtChart->text();
    p.PatName = txtName->text();
    p.PatDoB = txtDoB->text();
    p.PatSex = txtSex->text().left(1).trimmed();
    p.PatWard = cmbWard->currentText();
    p.PatClinician = cmbClinician->currentText();
    p.PatGP = cmbGP->currentText();
    callOpener(MicroSideScreens::historyReport, p);
}

void frmEditMicrobiologyNew::cmdDartViewer_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdDartViewer_Click"), [&] {
        resetInactivity();
        const QString path = DocumentViewerPath();
        // The number is the viewer's one argument; no shell is involved.
        GetSampleIDWithOffset();
        if (SampleIDWithOffset == 0)
            return;
        if (!StartProgram(path, {Format(typedNumber(), QStringLiteral("000000"))}))
            LogError(MicroScreenModule, QStringLiteral("cmdDartViewer_Click"), 0,
                     QStringLiteral("The document viewer %1 did not start").arg(path));
    });
}

void frmEditMicrobiologyNew::cmdArchive_Click()
{
    resetInactivity();
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    callOpener(MicroSideScreens::auditMicro, txtSampleID->text());
}

void frmEditMicrobiologyNew::cmdViewReports_Click()
{
    resetInactivity();
    GetSampleIDWithOffset();
    if (SampleIDWithOffset == 0)
        return;
    callOpener(MicroSideScreens::printedReports, SampleIDWithOffset, PrintLetter::Micro);
}

} // namespace qv
