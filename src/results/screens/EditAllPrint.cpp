// The general entry screen's print requests: Print, Print && Hold, Fax, the
// Re-Print buttons, the Unvalidated Report, the forced printer and the
// "Select for Printing" buttons. Reports are not printed here: each request is
// a row of the print queue (results/PrintQueue.h) that the printing program
// reads.
//
// A print stores, in this order, the demographics, the print selection and the
// tab's own results (EditAllTab::saveForPrint, in the request's transaction);
// when any of them fails nothing is queued and the sample stays on show.
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/PrintSelection.h"
#include "results/screens/EditAllChemistry.h"
#include "frame/widgets/LeaveGuard.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/basLibraryScreen.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace qv {

namespace {

namespace editallprint {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallprint

// Told when a request could not be stored (the failure itself is in the error log).
const QString kNotQueued = QStringLiteral("The request could not be stored. Nothing was queued.");

// The tabs of the print selection frames, by index.
constexpr std::array<int, 4> kSelectionTab{TabImmunology, TabBiochemistry, TabCoagulation, TabEndocrinology};

// The tabs of the Re-Print buttons bImmRePrint(0..2).
constexpr std::array<int, 3> kReprintTab{TabEndocrinology, TabImmunology, TabBloodGas};

// Queues a request whose road saves the tab first: a result changed at
// another workstation is told in one sentence, the typing kept; any other
// failure queues nothing and says so. False when nothing was queued.
bool queueOrTell(const QString& procedure, EditAllTab* t, qint64 sample, const std::function<void()>& queue)
{
    return SaveOrTell(
        editallprint::kModule, procedure, t ? t->savedName() : QStringLiteral("results"), QString::number(sample), queue,
        [&] {
            if (t)
                t->showStoredUnderTyped();
        },
        {}, kNotQueued);
}

// Holds what the tab's save takes as loaded while a request's transaction is
// open: released (run) only once the request returned with the tab's part
// stored; a request that raised or rolled back drops it, the typing unsaved.
class HeldTakes {
public:
    explicit HeldTakes(frmEditAll& f) : m_f(f) { m_f.holdTakes(); }
    ~HeldTakes() { m_f.releaseTakes(false); }
    HeldTakes(const HeldTakes&) = delete;
    HeldTakes& operator=(const HeldTakes&) = delete;
    // The tab's part of the request, noting whether it stored.
    bool prepare(const std::function<bool()>& save)
    {
        m_prepared = save();
        return m_prepared;
    }
    // The request returned: its transaction committed when the tab's part ran and stored.
    void release() { m_f.releaseTakes(m_prepared); }

private:
    frmEditAll& m_f;
    bool m_prepared = false;
};

QPushButton* selectButton(const QString& name, const QString& glyph, const QString& colour, const QString& tip)
{
    auto* b = new QPushButton(glyph);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(colour));
    b->setFixedWidth(32);
    return b;
}

} // namespace

// ------------------------------------------------------------------ controls

void frmEditAll::buildPrintControls()
{
    for (size_t i = 0; i < fraSelectPrint.size(); ++i) {
        auto* frame = new QGroupBox(QStringLiteral("Select for Printing"));
        frame->setObjectName(QStringLiteral("fraSelectPrint_%1").arg(i));
        cmdGreenTick[i] = selectButton(QStringLiteral("cmdGreenTick_%1").arg(i), QString::fromUtf8("\u2714"),
                                       QStringLiteral("green"), QStringLiteral("Print every test"));
        cmdRedCross[i] = selectButton(QStringLiteral("cmdRedCross_%1").arg(i), QString::fromUtf8("\u2718"),
                                      QStringLiteral("red"), QStringLiteral("Print no test"));
        auto* h = new QHBoxLayout(frame);
        h->addWidget(cmdGreenTick[i]);
        h->addWidget(cmdRedCross[i]);
        h->addStretch();
        fraSelectPrint[i] = frame;
    }
    cmdUnvalPrint = new QPushButton(QStringLiteral("Unvalidated Report"));
    cmdUnvalPrint->setObjectName(QStringLiteral("cmdUnvalPrint"));
    cmdUnvalPrint->setAutoDefault(false);
    cmdUnvalPrint->setToolTip(QStringLiteral("View Unvalidated Print Outs"));
}

void frmEditAll::connectPrintHandlers()
{
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPrintHold, &QPushButton::clicked, this, [this] { cmdPrintHold_Click(); });
    connect(bFAX, &QPushButton::clicked, this, [this] { bFAX_Click(); });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(cmdUnvalPrint, &QPushButton::clicked, this, [this] { cmdUnvalPrint_Click(); });
    for (int i = 0; i < int(fraSelectPrint.size()); ++i) {
        connect(cmdGreenTick[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdGreenTick_Click(i); });
        connect(cmdRedCross[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdRedCross_Click(i); });
    }
}

// ------------------------------------------------------------------ shared steps

RequestSources frmEditAll::requestSources() const
{
    return {cmbWard->currentText(), cmbClinician->currentText(), cmbGP->currentText()};
}

// The checks of print-and-hold, fax and the unvalidated report: the sex
// question, then a missing number, ward or GP.
bool frmEditAll::printChecks(bool entriesOK)
{
    const qint64 n = sampleID();
    if (n > 0)
        txtSampleID->setText(QString::number(n));
    const QString number = n > 0 ? QString::number(n) : QString();
    if (entriesOK)
        return EntriesOK(number, txtName->text(), txtSex->text(), cmbWard->currentText(), cmbGP->currentText());
    if (SexMissing(txtSex->text()) && iMsg(PrintMessages::SexQuestion, vbYesNo + vbQuestion) == vbYes)
        return false;
    const QString refusal = SourceRefusal(number, cmbWard->currentText(), cmbGP->currentText());
    if (!refusal.isEmpty()) {
        iMsg(refusal, vbCritical);
        return false;
    }
    return true;
}

// The question before a request on demographics not yet validated: No stops,
// Yes validates them. The print buttons ask only with option DEMOVAL; the
// re-prints whenever the demographics are not validated.
bool frmEditAll::validateDemographicsFirst(const QString& question, bool onlyWithOption)
{
    if ((onlyWithOption && !DEMOVAL()) || m_demoValid)
        return true;
    if (iMsg(question, onlyWithOption ? vbYesNo + vbQuestion : vbYesNo) != vbYes)
        return false;
    return ValidateDemographics(true);
}

void frmEditAll::reloadTab(int tab)
{
    EditAllTab* t = departmentTab(tab);
    if (!t)
        return;
    t->markClean();
    trap(editallprint::kModule, QStringLiteral("TabLoad"), [&] { t->load(); });
    setTabLoaded(tab, true);
}

QString frmEditAll::printComment(int tab) const
{
    switch (tab) {
    case TabBiochemistry: return txtBioComment->toPlainText();
    case TabCoagulation: return txtCoagComment->toPlainText();
    case TabEndocrinology: return txtImmComment[0]->toPlainText();
    case TabImmunology: return txtImmComment[1]->toPlainText();
    default: return QString();
    }
}

// Print (hold false: then on to the next sample) and print-and-hold, after their checks.
void frmEditAll::printRequest(bool hold)
{
    if (!validateDemographicsFirst(PrintMessages::ValidateDemographics, true))
        return;
    if (!SaveDemographics())
        return;
    setDemographicsSaveEnabled(false);
    const qint64 n = sampleID();
    const int tab = currentTab();
    EditAllTab* t = departmentTab(tab);
    EntryPrint p;
    p.SampleID = n;
    p.tab = tab;
    p.isAllergy = t && t->isAllergy();
    p.sources = requestSources();
    p.printer = PrintToPrinter;
    p.hold = hold;
    // The print selection goes with the request, in its transaction.
    const EntrySelection selection{t ? t->printSelection() : QList<PrintSelectionRow>(), printComment(tab)};
    EntryQueued queued;
    if (!queueOrTell(hold ? QStringLiteral("cmdPrintHold_Click") : QStringLiteral("cmdPrint_Click"), t, n, [&] {
            HeldTakes held(*this);
            queued = QueueEntryPrint(
                p, [&] { return held.prepare([&] { return !t || t->saveForPrint(hold); }); }, selection);
            held.release();
        }))
        return;
    if (!queued.message.isEmpty())
        iMsg(queued.message, vbInformation);
    if (!queued.queued())
        return;
    if (hold) {
        reloadTab(tab);
        return;
    }
    // The tab's changes went with the request.
    if (t)
        t->markClean();
    if (!askToSaveChanges(false))
        return;
    txtSampleID->setText(QString::number(n + 1));
    LoadAllDetails();
    markAllClean();
}

// ------------------------------------------------------------------ print, print-and-hold, fax

void frmEditAll::cmdPrint_Click()
{
    trap(editallprint::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        resetInactivity();
        if (printChecks(true))
            printRequest(false);
    });
}

void frmEditAll::cmdPrintHold_Click()
{
    trap(editallprint::kModule, QStringLiteral("cmdPrintHold_Click"), [&] {
        resetInactivity();
        if (sampleID() == 0)
            return;
        if (printChecks(false))
            printRequest(true);
    });
}

void frmEditAll::bFAX_Click()
{
    trap(editallprint::kModule, QStringLiteral("bFAX_Click"), [&] {
        resetInactivity();
        const int tab = currentTab();
        EditAllTab* t = departmentTab(tab);
        if (tab == TabHaematology && !(t && t->isValidated())) {
            iMsg(PrintMessages::HaemNotValidated);
            return;
        }
        if (!printChecks(false))
            return;
        const QString offered = DefaultFaxNumber(cmbWard->currentText(), cmbGP->currentText(),
                                                 ListCodeFor(QStringLiteral("HO"), cmbHospital->currentText()));
        const FaxNumberCheck number = CheckFaxNumber(iBOX(PrintMessages::FaxPrompt, QStringLiteral("Quorvane"), offered));
        if (!number.ok) {
            iMsg(number.message, vbExclamation);
            return;
        }
        if (!SaveDemographics())
            return;
        setDemographicsSaveEnabled(false);
        EntryFax fax;
        fax.SampleID = sampleID();
        fax.tab = tab;
        fax.faxNumber = number.number;
        fax.sources = requestSources();
        fax.printer = PrintToPrinter;
        EntryQueued queued;
        if (!queueOrTell(QStringLiteral("bFAX_Click"), t, fax.SampleID,
                         [&] {
                             HeldTakes held(*this);
                             queued = QueueEntryFax(
                                 fax, [&] { return held.prepare([&] { return !t || t->saveForFax(); }); });
                             held.release();
                         }))
            return;
        if (queued.queued() && t)
            t->markClean();
    });
}

// ------------------------------------------------------------------ re-prints and the unvalidated report

void frmEditAll::bImmRePrint_Click(int index)
{
    trap(editallprint::kModule, QStringLiteral("bImmRePrint_Click"), [&] {
        resetInactivity();
        if (index < 0 || index >= int(kReprintTab.size()))
            return;
        if (index == 2 && sampleID() == 0)
            return;
        if (!printChecks(true))
            return;
        if (!validateDemographicsFirst(PrintMessages::ValidateDemographicsReprint, false))
            return;
        const int tab = kReprintTab[size_t(index)];
        // Only the blood gas re-print shows its tab again afterwards, so only
        // there are the tab's own changes asked about first; the endocrinology
        // and immunology re-prints leave what is typed on their tabs alone.
        const bool reload = tab == TabBloodGas;
        if (EditAllTab* t = departmentTab(tab); t && reload)
            for (const EditAllTab::PendingSave& p : t->pendingSaves())
                if (iMsg(p.message + QStringLiteral("\nSave?"), vbYesNo + vbQuestion) == vbYes && !p.save())
                    return;
        if (!SaveDemographics())
            return;
        setDemographicsSaveEnabled(false);
        // The blood gas re-print validates the results on show, each only
        // while it holds the value shown.
        QList<ShownResult> shown;
        if (const auto* chemistry = dynamic_cast<const ChemistryTab*>(departmentTab(tab)))
            shown = chemistry->shownResults();
        if (!queueOrTell(QStringLiteral("bImmRePrint_Click"), departmentTab(tab), sampleID(), [&] {
                QueueChemistryReprintAsShown(index, sampleID(), requestSources(), PrintToPrinter, shown);
            }))
            return;
        if (reload)
            reloadTab(tab);
    });
}

void frmEditAll::bReprint_Click()
{
    trap(editallprint::kModule, QStringLiteral("bReprint_Click"), [&] {
        resetInactivity();
        if (!printChecks(true))
            return;
        if (!validateDemographicsFirst(PrintMessages::ValidateDemographicsReprint, false))
            return;
        if (EditAllTab* t = departmentTab(TabBiochemistry))
            for (const EditAllTab::PendingSave& p : t->pendingSaves())
                if (iMsg(p.message + QStringLiteral("\nSave?"), vbYesNo + vbQuestion) == vbYes && !p.save())
                    return;
        if (!SaveDemographics())
            return;
        setDemographicsSaveEnabled(false);
        if (!trap(editallprint::kModule, QStringLiteral("bReprint_Click"),
                  [&] { QueueBioReprint(sampleID(), requestSources(), PrintToPrinter); })) {
            iMsg(kNotQueued, vbExclamation);
            return;
        }
        reloadTab(TabBiochemistry);
    });
}

void frmEditAll::cmdUnvalPrint_Click()
{
    trap(editallprint::kModule, QStringLiteral("cmdUnvalPrint_Click"), [&] {
        resetInactivity();
        if (sampleID() == 0)
            return;
        if (!printChecks(false))
            return;
        if (!trap(editallprint::kModule, QStringLiteral("cmdUnvalPrint_Click"),
                  [&] { QueueUnvalidatedReport(sampleID(), requestSources(), PrintToPrinter); }))
            iMsg(kNotQueued, vbExclamation);
    });
}

// ------------------------------------------------------------------ printer and print selection

void frmEditAll::cmdSetPrinter_Click()
{
    trap(editallprint::kModule, QStringLiteral("cmdSetPrinter_Click"), [&] {
        resetInactivity();
        ChooseForcedPrinter(PrintToPrinter);
        showForcedPrinter();
    });
}

void frmEditAll::showForcedPrinter()
{
    ShowForcedPrinter(cmdSetPrinter, PrintToPrinter);
}

void frmEditAll::cmdGreenTick_Click(int index)
{
    trap(editallprint::kModule, QStringLiteral("cmdGreenTick_Click"), [&] {
        resetInactivity();
        if (index >= 0 && index < int(kSelectionTab.size()))
            if (EditAllTab* t = departmentTab(kSelectionTab[size_t(index)]))
                t->setPrintMarks(PrintMark::Tick);
    });
}

void frmEditAll::cmdRedCross_Click(int index)
{
    trap(editallprint::kModule, QStringLiteral("cmdRedCross_Click"), [&] {
        resetInactivity();
        if (index >= 0 && index < int(kSelectionTab.size()))
            if (EditAllTab* t = departmentTab(kSelectionTab[size_t(index)]))
                t->setPrintMarks(PrintMark::Cross);
    });
}

} // namespace qv
